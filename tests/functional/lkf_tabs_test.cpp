// A structure file edited where a tab stands for a blank (between a keyword and its values, or
// between the values) reads as the plain file in every program that reads its own keywords
// from it: the same results to the last byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"

namespace {

namespace fs = std::filesystem;

// Every run of blanks after a line's first word a tab, and a tab at the line's end; the
// indent and the title line kept (its words are text, not values).
std::string tabbed(const std::string &text) {
    std::string out;
    for (const std::string &l : lkrn_test::lines_of(text)) {
        const std::size_t start = l.find_first_not_of(' ');
        if (start == std::string::npos || l.compare(start, 5, "Title") == 0 ||
            l.compare(start, 5, "TITLE") == 0) {
            out += l + "\n";
            continue;
        }
        std::string t = l.substr(0, start);
        for (std::size_t i = start; i < l.size();) {
            if (l[i] != ' ') {
                t += l[i++];
                continue;
            }
            t += '\t';
            i = l.find_first_not_of(' ', i);
            if (i == std::string::npos)
                break;
        }
        out += t + "\t\n";
    }
    return out;
}

TEST(LkfTabs, TabsWhereBlanksAreGiveThePlainResults) {
    struct Case {
        std::string program, fixture, extra;
        std::vector<std::string> inputs; // copied beside the file
        std::string code, result;
        std::string side_name = {}, side_text = {}; // a further keyword file, tabbed alike
    };
    const std::string data = LATKERN_TEST_DATA;
    const std::string sa = std::string(lkrn_test_paths::examples_dir()) + "/pbso4sa/";
    const Case cases[] = {
        // The distance limits and a bond-valence pair of the keywords.
        {QUEVALT_PATH,
         data + "/quevalt/lacamno3.lkf",
         "DMAX 2.2 2.8\nBVPAR Mn+3 1.760 0.37\n",
         {},
         "a",
         "a_sum.bvs"},
        // The cost, the observations' name and the VARY lines with their limits.
        {QUELLMARK_PATH,
         sa + "pbso4sa.lkf",
         "",
         {sa + "pbso4_fobs.hkl"},
         "pbso4sa",
         "pbso4sa_sol.lkf"},
        // The blocks of a pair-distribution job and their indented keywords.
        {PAIRON_PATH, data + "/pairon/nacl_xray.lkf", "", {}, "nacl", "nacl.xys"},
        // A restraints file named by the job.
        {QUELLMARK_PATH,
         data + "/quevalt/rutile.lkf",
         "OPTI dis-restr 1\nRESTR_FILE TiO_Restr.txt\nVARY XYZ O 0.2 0.4 0.01\nSIM_ANN\n"
         "TEMPARM 1.0 0.9 20\nALGOR_T 0 1 30 5 0.1\nSEEDVAL 123\n",
         {},
         "ru",
         "ru_sol.lkf",
         "TiO_Restr.txt",
         "DFIX 1.95 0.01 Ti O\n"},
    };
    lkrn_test::Scratch_Dir dir;
    int run_count = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string plain = lkrn_test::read_file(c.fixture) + c.extra;
        std::vector<std::string> results;
        for (const bool tabs : {false, true}) {
            const fs::path run = dir.path() / ("run" + std::to_string(run_count++));
            fs::create_directories(run);
            for (const std::string &f : c.inputs)
                fs::copy_file(f, run / fs::path(f).filename());
            lkrn_test::write_file(run / (c.code + ".lkf"), tabs ? tabbed(plain) : plain);
            if (!c.side_name.empty())
                lkrn_test::write_file(run / c.side_name, tabs ? tabbed(c.side_text) : c.side_text);
            const auto r = lkrn_test::run_process(c.program, {c.code}, run, "\n\n");
            EXPECT_EQ(r.status, 0) << r.out;
            ASSERT_TRUE(fs::exists(run / c.result)) << r.out;
            results.push_back(lkrn_test::read_file(run / c.result));
        }
        EXPECT_NE(tabbed(plain), plain);
        EXPECT_FALSE(results[0].empty());
        EXPECT_EQ(results[0], results[1]);
    }
}

} // namespace

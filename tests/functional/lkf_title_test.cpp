// The programs that read the library's structure files take a keyword only where it starts a
// line: a title that holds the word "cell" ("NaCl unit cell") reads as the same file titled
// "NaCl", down to the last byte of the results.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;

// The fixture with its TITLE lines (in any case) replaced by one naming the title given.
std::string retitled(const std::string &fixture, const std::string &title) {
    std::string out;
    for (const std::string &l : lkrn_test::lines_of(
             lkrn_test::read_file(std::string(LATKERN_TEST_DATA) + "/" + fixture))) {
        const std::size_t at = l.find_first_not_of(' ');
        const bool title_line = at != std::string::npos && l.size() >= at + 5 &&
                                (l.compare(at, 5, "TITLE") == 0 || l.compare(at, 5, "Title") == 0);
        out += (title_line ? l.substr(0, at) + "TITLE " + title : l) + "\n";
    }
    return out;
}

TEST(LkfTitles, TitleHoldingAKeywordReadsAsAnyOther) {
    struct Case {
        std::string program, fixture;
        std::vector<std::string> args;
        std::string result; // the file whose bytes must not depend on the title
    };
    const Case cases[] = {
        {QUEVALT_PATH, "quevalt/nacl.lkf", {"nacl"}, "nacl_sum.bvs"},
        {PAIRON_PATH, "pairon/nacl_xray.lkf", {"nacl"}, "nacl.xys"},
    };
    lkrn_test::Scratch_Dir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fixture);
        std::vector<std::string> results;
        for (const std::string title : {"NaCl", "NaCl unit cell"}) {
            const fs::path run = dir.path() / (fs::path(c.fixture).parent_path().string() + "_" +
                                               std::to_string(results.size()));
            fs::create_directories(run);
            lkrn_test::write_file(run / "nacl.lkf", retitled(c.fixture, title));
            const auto r = lkrn_test::run_process(c.program, c.args, run, "\n\n");
            EXPECT_EQ(r.out.find("Bad Cell Parameters"), std::string::npos) << r.out;
            ASSERT_TRUE(fs::exists(run / c.result)) << title << "\n" << r.out;
            results.push_back(lkrn_test::read_file(run / c.result));
        }
        EXPECT_FALSE(results[0].empty());
        EXPECT_EQ(results[0], results[1]);
    }
}

} // namespace

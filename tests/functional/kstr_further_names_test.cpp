// The names of a rigid group's TLS terms are words of up to 14 characters, the width the
// control file is written with: kstr reads them whole and writes them back whole, and refuses
// a longer one naming its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::run_process;
using lkrn_test::write_file;

namespace {

const fs::path Fn_Source_Tree = fs::path(LATKERN_TEST_DATA) / ".." / "..";

// The first word of each line of the block under its heading.
std::vector<std::string> fn_tls_names(const std::string &pcr, const std::string &heading,
                                      std::size_t count) {
    std::istringstream s(pcr.substr(pcr.find(heading)));
    std::string line;
    std::getline(s, line);
    std::vector<std::string> names;
    while (names.size() < count && std::getline(s, line)) {
        std::istringstream words(line);
        std::string w;
        words >> w;
        names.push_back(w);
    }
    return names;
}

TEST(KstrFurtherNames, TlsNamesUpToFourteenCharactersAreReadAndWrittenBackWhole) {
    struct Case {
        std::string t11, l22; // the refined terms
        bool read;
    };
    const std::vector<Case> cases{
        {"T11_RGB_A", "L22_RGB_A", true},
        {"T11_RIGID_SO", "L22_RIGID_SO", true},
        {"T11_RIGID_SO4A", "L22_RIGID_SO4A", true},
        {"T11_RGB1", "L22_RIGID_SO4_B", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t11 + " " + c.l22);
        lkrn_test::Scratch_Dir dir;
        std::string text = read_file(Fn_Source_Tree / "tests/data/rigid_bodies/pbso4n_tls.pcr");
        for (const auto &[from, to] :
             {std::pair<std::string, std::string>{"T11_RGB1          0.01000   221.00",
                                                  c.t11 + "  0.01000   221.00"},
              {"L22_RGB1          0.00000   251.00", c.l22 + "  0.00000   251.00"}}) {
            const auto at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        write_file(dir.path() / "tls.pcr", text);
        fs::copy_file(Fn_Source_Tree / "examples/pbso4n/PBSO4.CWN", dir.path() / "PBSO4.CWN");
        const auto run = run_process(KSTR_PATH, {"tls"}, dir.path());
        if (!c.read) {
            EXPECT_EQ(run.status, 1) << run.out;
            std::ostringstream at;
            at << " => Please check your input file at line: " << std::setw(6) << 103 << " !";
            EXPECT_NE(run.out.find(at.str()), std::string::npos) << run.out;
            continue;
        }
        EXPECT_EQ(run.status, 0) << run.out;
        if (run.status != 0)
            continue;
        const std::string back = read_file(dir.path() / "tls.pcr");
        std::vector<std::string> expected = fn_tls_names(text, "! TLS terms of the sulphate", 21);
        EXPECT_EQ(expected[0], c.t11);
        EXPECT_EQ(expected[7], c.l22);
        EXPECT_EQ(fn_tls_names(back, "! TLS parameters: ", 21), expected);
        // Written in the 14 columns before the value.
        for (const std::string &name : {c.t11, c.l22})
            EXPECT_NE(back.find("\n" + name + std::string(14 - name.size(), ' ') + "   "),
                      std::string::npos)
                << back;
    }
}

} // namespace

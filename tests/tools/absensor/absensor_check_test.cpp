// The space-group check through Check_Space_Groups on files, with the messages recorded.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "library/runtime/program_stop.h"
#include "tests/functional/process.h"
#include "tests/support/test_paths.h"
#include "tools/absensor/absensor_check.h"

namespace fs = std::filesystem;
using namespace lkrn_absensor;

namespace {

std::vector<std::string> read_lines(const fs::path &p) {
    std::ifstream f(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(f, l);)
        v.push_back(l);
    return v;
}

class AbsensorCheck : public ::testing::Test {
protected:
    fs::path dir;
    fs::path old;
    std::vector<std::string> errors, titled, info;
    void SetUp() override {
        old = fs::current_path();
        dir = fs::temp_directory_path() /
              ("absensor_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        Messages.error = [this](std::string_view t) { errors.emplace_back(t); };
        Messages.titled = [this](std::string_view t, std::string_view) { titled.emplace_back(t); };
        Messages.info_window = [this](std::string_view t, std::optional<int>) {
            info.emplace_back(t);
        };
    }
    void TearDown() override {
        Messages = {};
        fs::current_path(old);
        fs::remove_all(dir);
    }
    static fs::path data(std::string_view name) {
        return fs::path(LATKERN_TEST_DATA) / "absensor" / name;
    }
    // Rows of the result table: setting row of each IT number -> last column.
    static std::vector<std::pair<int, std::string>>
    table_rows(const std::vector<std::string> &spg) {
        std::vector<std::pair<int, std::string>> rows;
        bool in = false;
        int rules = 0;
        for (const auto &l : spg) {
            if (l.starts_with("     -----")) {
                in = ++rules == 2;
                continue;
            }
            if (in && l.size() >= 74)
                rows.emplace_back(std::stoi(l.substr(0, 10)), l.substr(29));
        }
        return rows;
    }
};

Absensor_Input single_crystal(std::string file, char system) {
    Absensor_Input s;
    s.code = "run";
    s.hkl_file = std::move(file);
    s.crystal_system = system;
    s.centring = 'Y';
    return s;
}

TEST_F(AbsensorCheck, NaClCubicSettingsAndAbsencesMatchCctbx) {
    Absensor_Input s = single_crystal(data("NaCl.hkl").string(), 'C');
    Check_Space_Groups(s);
    EXPECT_TRUE(errors.empty());
    // Reference: row, IT number, absences, from cctbx's is_sys_absent on the same good flags.
    std::multiset<std::pair<int, int>> expected;
    for (const auto &l : read_lines(data("nacl_cubic_cctbx.txt"))) {
        std::istringstream in(l);
        int row = 0, it = 0, nabs = 0;
        in >> row >> it >> nabs;
        expected.emplace(it, nabs);
    }
    const auto spg = read_lines("run.spg");
    std::multiset<std::pair<int, int>> got;
    const auto rows = table_rows(spg);
    for (const auto &[it, rest] : rows)
        got.emplace(it, std::stoi(rest.substr(rest.size() - 8)));
    EXPECT_EQ(got, expected);
    ASSERT_FALSE(rows.empty());
    bool fm3m = false;
    for (std::size_t k = 0; k < rows.size() && k < 15; ++k)
        fm3m |= rows[k].second.starts_with("F m -3 m");
    EXPECT_TRUE(fm3m);
    EXPECT_NE(std::find(spg.begin(), spg.end(), "    Number of Space Group tested:  59"),
              spg.end());
}

TEST_F(AbsensorCheck, SpgRowLayout) {
    // Monoclinic P 1 21/c 1 accepted from a hand list whose 0 k 0 with k odd are weak.
    std::ofstream f("mono.hkl");
    const int hkl[][3] = {{1, 0, 0}, {0, 1, 0}, {0, 2, 0}, {1, 1, 0}, {1, 1, 1},
                          {2, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 2, 3}, {2, 0, 0}};
    for (const auto &h : hkl) {
        const bool weak = (h[0] == 0 && h[2] == 0 && h[1] % 2) || (h[1] == 0 && h[2] % 2) ||
                          (h[0] == 0 && h[1] == 0 && h[2] % 2);
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", h[0], h[1], h[2],
                      weak ? 1.0 : 1000.0, 10.0);
        f << line;
    }
    f.close();
    Absensor_Input s = single_crystal("mono", 'M');
    s.centred_groups = false;
    Check_Space_Groups(s);
    EXPECT_EQ(s.hkl_file, "mono.hkl");
    const auto spg = read_lines("run.spg");
    const std::string row = std::string("        14") + std::string(19, ' ') + "P 1 21/c 1  " +
                            std::string(10, ' ') + "-P 2ybc        " + "       3";
    EXPECT_NE(std::find(spg.begin(), spg.end(), row), spg.end()) << row;
    EXPECT_NE(std::find(spg.begin(), spg.end(), "    Number of Space Group tested: 148"),
              spg.end());
    // Only primitive settings are tried with the centred groups off.
    for (const auto &[it, rest] : table_rows(spg))
        EXPECT_EQ(rest.substr(0, 1), "P") << rest;
}

TEST_F(AbsensorCheck, AllWeakEndsWithReMeasureAdvice) {
    std::ofstream f("weak.hkl");
    for (int i = 1; i <= 8; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", i, 0, 0, 30.0, 10.0);
        f << line;
    }
    f.close();
    Absensor_Input s = single_crystal("weak.hkl", 'O');
    EXPECT_THROW(Check_Space_Groups(s), lkrn_runtime::Program_Stop);
    ASSERT_EQ(titled.size(), 1u);
    EXPECT_EQ(titled[0], "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!");
    const auto spg = read_lines("run.spg");
    ASSERT_FALSE(spg.empty());
    // Every flag is its own test's, the first one's too.
    EXPECT_EQ(spg[spg.size() - 8], "       1   0   0     30.0000     10.0000   0");
    EXPECT_EQ(spg.back(), "       8   0   0     30.0000     10.0000   0");
}

// Strong reflections of every kind (all h, k, l from -2 to 2) break every reflection condition:
// the monoclinic groups left are those without one (International Tables: types 3, 6 and 10),
// in each of the three unique-axis settings, P 1 1 2 among them.
TEST_F(AbsensorCheck, MonoclinicListHoldsEveryUniqueAxisOfTheGroupsWithoutConditions) {
    std::ofstream f("mono.hkl");
    for (int h = -2; h <= 2; ++h)
        for (int k = -2; k <= 2; ++k)
            for (int l = -2; l <= 2; ++l) {
                if (h == 0 && k == 0 && l == 0)
                    continue;
                char line[64];
                std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", h, k, l, 500.0, 5.0);
                f << line;
            }
    f << "   0   0   0    0.00    0.00\n";
    f.close();
    Absensor_Input s = single_crystal("mono.hkl", 'M');
    Check_Space_Groups(s);
    const auto spg = read_lines("run.spg");
    std::set<std::string> listed;
    for (const auto &[row, symbol] : table_rows(spg))
        listed.insert(symbol.substr(0, symbol.find("  ")));
    const std::set<std::string> expected{"P 1 2 1", "P 1 1 2",   "P 2 1 1",   "P 1 m 1",  "P 1 1 m",
                                         "P m 1 1", "P 1 2/m 1", "P 1 1 2/m", "P 2/m 1 1"};
    EXPECT_EQ(listed, expected);
    // The SHELX end line is no reflection: 124 read, none of them 0 0 0.
    EXPECT_NE(std::find(spg.begin(), spg.end(), " => Number of good reflections  :   124"),
              spg.end());
    for (const auto &l : spg)
        EXPECT_NE(l.substr(0, 16), "       0   0   0");
}

TEST_F(AbsensorCheck, OrthorhombicReports247Settings) {
    std::ofstream f("ortho.hkl");
    for (int i = 1; i <= 12; ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%4d%4d%4d%8.2f%8.2f\n", i, i % 3, i % 5, 500.0, 5.0);
        f << line;
    }
    f.close();
    Absensor_Input s = single_crystal("ortho.hkl", 'O');
    Check_Space_Groups(s);
    const auto spg = read_lines("run.spg");
    EXPECT_NE(std::find(spg.begin(), spg.end(), "    Number of Space Group tested: 247"),
              spg.end());
    EXPECT_NE(std::find(info.begin(), info.end(), "    Number of Space Group tested: 247"),
              info.end());
}

// A reflection file that gives no reflection (empty, or unreadable from its first line): the
// message says so and the result of the last run is kept.
TEST_F(AbsensorCheck, FileWithoutReflectionsKeepsTheLastResult) {
    for (const char *text : {"", "no reflection here\n"}) {
        SCOPED_TRACE(text);
        errors.clear();
        std::ofstream("run.spg") << "last result\n";
        std::ofstream("empty.hkl") << text;
        for (int format : {0, 1}) {
            Absensor_Input s = single_crystal("empty.hkl", 'C');
            s.format = format;
            Check_Space_Groups(s);
        }
        EXPECT_EQ(errors, std::vector<std::string>(
                              2, "No reflection could be read from the file empty.hkl"));
        EXPECT_EQ(read_lines("run.spg"), std::vector<std::string>{"last result"});
        EXPECT_TRUE(titled.empty());
    }
}

// An index beyond the .spg file's four columns stops the check at its line, in every layout;
// one at the end of int wrapped round in the symmetry arithmetic. The last result stays.
TEST_F(AbsensorCheck, IndexBeyondTheColumnsStopsAtItsLine) {
    const std::tuple<int, bool, std::string, int> cases[] = {
        {0, false, "   1   0   0  500.00    5.00\n1000   1   1  500.00    5.00\n", 2},
        {1, false, "1 0 0 500 5\n0 1 0 500 5\n1 1 -2147483648 500 5\n", 3},
        {1, true,
         "PbSO4\n 6\n 1 0 1 4 29.4 1.3 16.4 0.04\n 2 0 0 2 30.1 1.2 20.9 0.04\n"
         " 2147483647 -2147483648 0 4 10.0 1.0 21.0 0.04\n",
         5},
    };
    for (const auto &[format, powder, text, line] : cases) {
        SCOPED_TRACE(text);
        errors.clear();
        std::ofstream("run.spg") << "last result\n";
        std::ofstream("big.hkl") << text;
        Absensor_Input s = single_crystal("big.hkl", 'O');
        s.centring = 'N';
        s.format = format;
        s.powder = powder;
        Check_Space_Groups(s);
        EXPECT_EQ(errors,
                  std::vector<std::string>{"An index beyond 999 in the reflection at line " +
                                           std::to_string(line) + " of the file big.hkl"});
        EXPECT_EQ(read_lines("run.spg"), std::vector<std::string>{"last result"});
    }
}

TEST_F(AbsensorCheck, MissingReflectionFileWritesNothing) {
    Absensor_Input s = single_crystal("none", 'C');
    Check_Space_Groups(s);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Sorry, not found the reflection file none.hkl");
    EXPECT_FALSE(fs::exists("run.spg"));
}

// Lists of every reflection up to index 4 made from known groups of each crystal system
// (lattices, glides and screws of every kind), absent ones unobserved: the settings accepted,
// each with its absences, are those that cctbx finds make no observed reflection absent, and
// the first listed explains every absence of the list.
TEST_F(AbsensorCheck, KnownGroupsOfEverySystemAreAcceptedAsCctbxSays) {
    if (!lkrn_test::references_installed("cctbx", dir))
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const auto made =
        lkrn_test::run_fixture_script("absensor_family_sweep.py", {dir.string()}, dir);
    ASSERT_EQ(made.status, 0) << made.out;
    int lists = 0;
    for (const auto &entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".ref")
            continue;
        ++lists;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const auto ref = read_lines(entry.path());
        ASSERT_FALSE(ref.empty());
        std::istringstream head(ref[0]);
        char system = ' ';
        int absent = 0;
        head >> system >> absent;
        std::multiset<std::pair<int, int>> expected;
        for (std::size_t k = 1; k < ref.size(); ++k) {
            std::istringstream in(ref[k]);
            int it = 0, nabs = 0;
            in >> it >> nabs;
            expected.emplace(it, nabs);
        }
        Absensor_Input s = single_crystal((dir / (name + ".hkl")).string(), system);
        s.code = name;
        Check_Space_Groups(s);
        EXPECT_TRUE(errors.empty());
        const auto rows = table_rows(read_lines(name + ".spg"));
        std::multiset<std::pair<int, int>> got;
        for (const auto &[it, rest] : rows)
            got.emplace(it, std::stoi(rest.substr(rest.size() - 8)));
        EXPECT_EQ(got, expected);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ(std::stoi(rows[0].second.substr(rows[0].second.size() - 8)), absent);
    }
    EXPECT_EQ(lists, 49);
}

} // namespace

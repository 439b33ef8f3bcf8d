// Reports in a setting the user types, against the points numpy moves from the database values
// (scripts/fixtures/make_tervolin_settings.py).
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/tervolin/tervolin_test_util.h"

namespace fs = std::filesystem;

namespace {

#ifdef TERVOLIN_PATH

std::string run(const std::string &answers) {
    const fs::path suite = fs::current_path() / "suite";
    if (!fs::exists(suite / "Docs")) {
        fs::create_directories(suite / "Docs");
        fs::create_symlink(tervolin_test::committed_database(),
                           suite / "Docs" / "magnetic_data.txt");
    }
    const auto r =
        lkrn_test::run_process(TERVOLIN_PATH, {}, fs::current_path(), "1\n" + answers + "\n0\n",
                               {"KESTRAND=" + suite.string()});
    EXPECT_EQ(r.status, 0);
    return r.out;
}

// The "Tr:" columns of the second report of the file.
std::vector<std::string> second_report_translations() {
    const std::string f = lkrn_test::read_file("tervolin_debug.txt");
    const std::size_t second =
        f.find(" Group Ordering Number", f.find(" Group Ordering Number") + 1);
    std::vector<std::string> out;
    if (second == std::string::npos)
        return out;
    for (const std::string &l : lkrn_test::lines_of(f.substr(second))) {
        const std::size_t p = l.find("  Tr:");
        if (p != std::string::npos)
            out.push_back(l.substr(p + 5));
    }
    return out;
}

// The fixture's rows of one group, listing, setting and direction.
std::vector<std::string> expected(const std::string &key) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/tervolin/settings.txt");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
        if (l.rfind(key + " ", 0) == 0)
            out.push_back(l.substr(key.size() + 1));
    return out;
}

// Every position of the groups of the fixture, in the settings it moves them to: type 1, 3
// and 4, centred, hexagonal, rhombohedral and cubic, BNS and OG listings, each setting
// typed as the direct one and as its inverse.
TEST(TervolinSetting, PositionsMoveWithTheSetting) {
    lkrn_test::Scratch_Dir dir;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/tervolin/settings.txt");
    std::vector<std::string> keys;
    for (std::string l; std::getline(in, l);) {
        std::istringstream words(l);
        std::string group, listing, setting, direction;
        words >> group >> listing >> setting >> direction;
        const std::string key = group + " " + listing + " " + setting + " " + direction;
        if (keys.empty() || keys.back() != key)
            keys.push_back(key);
    }
    ASSERT_GE(keys.size(), 26u);
    for (const std::string &key : keys) {
        SCOPED_TRACE(key);
        std::istringstream words(key);
        std::string group, listing, setting, direction;
        words >> group >> listing >> setting >> direction;
        const std::string option = listing == "OG" ? "3" : "5";
        const std::string out =
            run(option + "\n" + group + "\n" + setting + "\n" + direction + "\n\n");
        EXPECT_NE(out.find("non-standard setting \n"), std::string::npos);
        EXPECT_EQ(second_report_translations(), expected(key));
    }
}

// The setting is echoed as the one the positions stand in: typed as the inverse, (M; p)
// is echoed as (M^-1; -(M^T)^-1 p), worked by hand.
TEST(TervolinSetting, SettingEchoedAsTheDirectOne) {
    lkrn_test::Scratch_Dir dir;
    const std::vector<std::array<std::string, 3>> cases{
        {"a,b,c;0,0,1/2", "d", "a,b,c; 0,0,1/2"},
        {"a,b,c;0,0,1/2", "i", "a,b,c; 0,0,-1/2"},
        {"a,b,c;0,0,1/2", "D", "a,b,c; 0,0,-1/2"},
        {"a,b,c;0,0,0", "", "a,b,c; 0,0,0"},
        {"b,c,a;0,0,1/2", "d", "b,c,a; 0,0,1/2"},
        {"b,c,a;0,0,1/2", "inverse", "c,a,b; 0,-1/2,0"},
        {"c,a,b;1/4,1/2,0", "i", "b,c,a; 0,-1/4,-1/2"},
    };
    for (const auto &[setting, answer, echo] : cases) {
        SCOPED_TRACE(setting + " " + answer);
        const std::string out = run("5\n62.448\n" + setting + "\n" + answer + "\n\n");
        EXPECT_NE(out.find("   Common BNS/OG Description in non-standard setting \n"),
                  std::string::npos);
        EXPECT_NE(out.find("   The operators are transformed from the standard setting to: (" +
                           echo + ")\n"),
                  std::string::npos);
    }
}

TEST(TervolinSetting, SettingsThatAreRefusedOrIgnored) {
    lkrn_test::Scratch_Dir dir;
    std::string out = run("5\n62.448\n2a,b,c;0,0,0\n\n");
    EXPECT_NE(out.find(" => The transformation matrix should have a determinant equal to ONE!\n"),
              std::string::npos);
    EXPECT_TRUE(second_report_translations().empty());
    out = run("5\n62.448\na,b,c\n\n");
    EXPECT_EQ(out.find("non-standard"), std::string::npos);
    EXPECT_EQ(out.find("determinant"), std::string::npos);
    // A type-4 group in the OG description: only its OG header and positions.
    out = run("3\n74.11.660\na,b,c;0,0,1/2\nd\n\n");
    const std::string report = out.substr(out.rfind(" Group Ordering Number"));
    EXPECT_NE(report.find("   Opechowski-Guccione Description in a non-standard setting \n"),
              std::string::npos);
    EXPECT_NE(report.find("  Number of OG Wyckoff positions:  10\n"), std::string::npos);
    EXPECT_EQ(report.find("Belov"), std::string::npos);
}

// A setting in which the position or moment matrices of the listed description are not
// integer matrices is refused: rounded, they were positions of no group (123.339 in
// (a-b,a/2+b/2,c) listed (-y,2x,z)). By hand: 4z takes b' = (a+b)/2 to -a'/2, mx takes
// c' = a/2+c to c'-a' but the 8e site x,0,0 to x+z/2,0,0; the point operations -1 and 1 of
// P-1 and P_S-1 commute with every basis. A setting kept is echoed with its fractions.
TEST(TervolinSetting, SettingsWithoutIntegralPositionsAreRefused) {
    lkrn_test::Scratch_Dir dir;
    const std::string refused =
        " => The positions of the group are not integral in this setting: no listing!\n";
    struct Case {
        std::string option, group, setting, direction, echo; // echo empty: refused
    };
    const Case cases[] = {
        {"5", "123.339", "a-b,a/2+b/2,c;0,0,0", "d", ""},
        {"5", "123.339", "a-b,a/2+b/2,c;0,0,0", "i", ""},
        {"5", "63.457", "a,b,1/2a+c;0,0,0", "d", ""},
        {"5", "194.263", "a/2+b/2,-a+b,c;0,0,0", "d", ""},
        {"5", "221.92", "a/2+b/2,-a+b,c;0,0,1/2", "d", ""},
        {"3", "74.11.660", "a/2+b/2,-a+b,c;0,0,0", "d", ""},
        {"5", "2.4", "a/2+b/2,-a+b,c;0,0,1/4", "d", "a/2+b/2,-a+b,c; 0,0,1/4"},
        {"5", "2.7", "a/2+b/2,-a+b,c;0,0,0", "i", "a-b/2,a+b/2,c; 0,0,0"},
        {"5", "62.448", "-a,c,b;1/2,0,0", "d", "-a,c,b; 1/2,0,0"},
        {"3", "74.11.660", "-a,c,b;0,0,1/2", "d", "-a,c,b; 0,0,1/2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.group + " " + c.setting + " " + c.direction);
        const std::string out =
            run(c.option + "\n" + c.group + "\n" + c.setting + "\n" + c.direction + "\n\n");
        if (c.echo.empty()) {
            EXPECT_NE(out.find(refused), std::string::npos) << out;
            EXPECT_EQ(out.find("non-standard"), std::string::npos);
            EXPECT_TRUE(second_report_translations().empty());
        } else {
            EXPECT_EQ(out.find(refused), std::string::npos);
            EXPECT_NE(out.find("   The operators are transformed from the standard setting to: (" +
                               c.echo + ")\n"),
                      std::string::npos)
                << out;
            EXPECT_FALSE(second_report_translations().empty());
        }
    }
}

#endif

} // namespace

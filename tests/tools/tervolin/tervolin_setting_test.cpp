// Reports in a setting the user types, against numpy's transformation of the database values
// (scripts/fixtures/make_tervolin_settings.py).
#include <filesystem>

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

std::vector<std::string> expected(const std::string &setting, char direction) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/tervolin/pnma_settings.txt");
    std::vector<std::string> out;
    const std::string key = setting + " " + direction + " ";
    for (std::string l; std::getline(in, l);)
        if (l.rfind(key, 0) == 0)
            out.push_back(l.substr(key.size()));
    return out;
}

TEST(TervolinSetting, ConstantPartsMatchNumpy) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string setting, answer;
        char direction;
        std::string echo;
    };
    const std::vector<Case> cases{
        {"a,b,c;0,0,1/2", "d", 'd', "a,b,c; 0,0,1/2"},
        {"a,b,c;0,0,1/2", "i", 'i', "a,b,c; 0,0,-1/2"},
        {"a,b,c;0,0,1/2", "D", 'i', "a,b,c; 0,0,-1/2"},
        {"a,b,c;0,0,0", "", 'd', "a,b,c; 0,0,0"},
        {"b,c,a;0,0,1/2", "d", 'd', "b,c,a; 0,0,1/2"},
        {"b,c,a;0,0,1/2", "inverse", 'i', "c,a,b; 0,0,-1/2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting + " " + c.answer);
        const std::string out = run("5\n62.448\n" + c.setting + "\n" + c.answer + "\n\n");
        EXPECT_TRUE(out.find("   Common BNS/OG Description in non-standard setting \n") !=
                    std::string::npos);
        EXPECT_TRUE(
            out.find(
                std::string("   The operators are transformed from the standard setting to: ") +
                "(" + c.echo + ")\n") != std::string::npos)
            << out.substr(out.find("non-standard"), 300);
        const auto got = second_report_translations();
        EXPECT_EQ(got.size(), 20u);
        EXPECT_EQ(got, expected(c.setting, c.direction));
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

#endif

} // namespace

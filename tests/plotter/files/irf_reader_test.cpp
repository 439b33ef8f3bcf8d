// Instrumental resolution files as the fitting start dialogs read them: keywords in any case,
// the words of JOBT and GEOM, the fixed column of the geometry parameter, the lines of bare
// numbers and the tables' limits.
#include "plotter/files/irf_reader.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/plotter/kstr_runs.h"

namespace {

namespace p = lkrn_plotter;
namespace fs = std::filesystem;
using lkrn_test_support::scratch_root;

class Irf_Reader : public testing::Test {
protected:
    p::Irf_Data_Type irf;
    std::string message;

    static void TearDownTestSuite() { fs::remove_all(scratch_root() / "irf"); }
    static fs::path folder() { return scratch_root() / "irf"; }
    fs::path file(const std::string &name, const std::string &text) {
        const fs::path f = folder() / name;
        fs::create_directories(f.parent_path());
        std::ofstream(f) << text;
        return f;
    }
    const p::Irf_Data_Type &read(const fs::path &f, int expected_error = 0) {
        int error = -5;
        irf.title = "before";
        message = "before";
        p::Read_Irf_File(f.string(), irf, error, message);
        EXPECT_EQ(error, expected_error) << f;
        if (expected_error == 0) {
            EXPECT_EQ(message, "before") << f;
        }
        return irf;
    }
};

TEST_F(Irf_Reader, KeywordsWordsAndNumbers) {
    std::string t = "  Resolution of D1B   ireso 6\n";
    t += "! comment\n# comment\n\n";
    t += "wave 1.5406 1.5444 0.5\nWAVELENGTH 9 9 9\n";
    t += "JOBT neut\nGEOM DSP 2.5\nTHRG 5 0.05 120\nTOFRG 1000 5 20000\n";
    t += "D2TOF 7000.5 -1.25\nPROF 7 0.1 0.2 0.3\nRKK 0.25\nASYM 0.1 0.2\nCTHM 0.8\n";
    t += "TWOTH 90\nD2TOT 1 2 3 4\nSIGMA 1 2 3\nGAMMA 4 5 6\nALFBE 1 2 3 4\nALFBT 5 6 7 8\n";
    t += "0.1 0.2 0.3 comment\n1 2 3 4 5 6\n7\n";
    const auto &d = read(file("d1b.irf", t));
    EXPECT_EQ(d.title, "Resolution of D1B   ireso 6");
    EXPECT_EQ(d.ireso, 6);
    EXPECT_EQ(d.present[p::Irf_WAVE], 1);
    EXPECT_EQ(d.wave, (std::array<float, 3>{1.5406f, 1.5444f, 0.5f}));
    EXPECT_EQ(d.job, 3);
    EXPECT_EQ(d.present[p::Irf_JOBT], 1);
    EXPECT_EQ(d.geom, 4);
    EXPECT_FLOAT_EQ(d.geom_parameter, 2.5f);
    // THRG then TOFRG: the later range, both flags.
    EXPECT_EQ(d.range, (std::array<float, 3>{1000, 5, 20000}));
    EXPECT_EQ(d.present[p::Irf_THRG] + d.present[p::Irf_TOFRG], 2);
    EXPECT_EQ(d.d2tof, (std::array<float, 2>{7000.5f, -1.25f}));
    EXPECT_EQ(d.prof, 7);
    EXPECT_EQ(d.prof_values[2], 0.3f);
    EXPECT_EQ(d.rkk, 0.25f);
    EXPECT_EQ(d.asym[1], 0.2f);
    EXPECT_EQ(d.cthm, 0.8f);
    EXPECT_EQ(d.twoth, 90.0f);
    EXPECT_EQ(d.d2tot[3], 4.0f);
    EXPECT_EQ(d.sigma[0], 1.0f);
    EXPECT_EQ(d.gamma[2], 6.0f);
    EXPECT_EQ(d.alfbe[1], 2.0f);
    EXPECT_EQ(d.alfbt[3], 8.0f);
    for (int f = 0; f < p::Irf_Flag_Count; ++f)
        EXPECT_EQ(d.present[static_cast<std::size_t>(f)], 1) << f;
    EXPECT_EQ(d.three_count, 1);
    EXPECT_EQ(d.three[0], (std::array<float, 3>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(d.six_count, 1);
    EXPECT_EQ(d.six[0][5], 6.0f);
    EXPECT_EQ(d.single_number, 7);
}

TEST_F(Irf_Reader, CasesOfOneLine) {
    struct Case {
        std::string line;
        int job, geom;
        float parameter;
        int geom_flag;
    };
    const Case cases[] = {
        {"JOBT XRAY", 0, 0, 0, 0},        {"JOBT XR", 1, 0, 0, 0},
        {"JOBT xrc", 2, 0, 0, 0},         {"JOBT TOF", 5, 0, 0, 0},
        {"GEOM TRMF 3.0", 0, 6, 0, 1},    {"GEOM SYNC 1.5", 0, 3, 1.5f, 1},
        {"GEOM trmb 2.5", 0, 5, 2.5f, 1}, {"GEOM WHAT 1", 0, 0, 0, 1},
        {"GEOM brag", 0, 1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const auto &d = read(file("one.irf", "title\n" + c.line + "\n"));
        EXPECT_EQ(d.job, c.job);
        EXPECT_EQ(d.present[p::Irf_JOBT], c.job != 0);
        EXPECT_EQ(d.geom, c.geom);
        EXPECT_EQ(d.geom_parameter, c.parameter);
        EXPECT_EQ(d.present[p::Irf_GEOM], c.geom_flag);
    }
    // Without "ireso 6" only the first D2TOF value; a failing value leaves the flag off.
    auto d = read(file("tof.irf", "title\nD2TOF 7000.5 -1.25\nWAVE 1 x 3\n"));
    EXPECT_EQ(d.d2tof, (std::array<float, 2>{7000.5f, 0}));
    EXPECT_EQ(d.present[p::Irf_WAVE], 0);
    // 61 rows of three and 3 lines of six: the first 60 and 2 are kept.
    std::string t = "title\n";
    for (int i = 0; i < 61; ++i)
        t += std::to_string(i) + " 1 2\n";
    t += "1 1 1 1 1 1\n2 2 2 2 2 2\n3 3 3 3 3 3\n";
    d = read(file("many.irf", t));
    EXPECT_EQ(d.three_count, 60);
    EXPECT_EQ(d.three[59][0], 59.0f);
    EXPECT_EQ(d.six_count, 2);
    EXPECT_EQ(d.six[1][0], 2.0f);
    // A file of its first line only is valid and empty.
    d = read(file("empty.irf", "just a title\n"));
    EXPECT_EQ(d.title, "just a title");
}

// The numbers of a resolution row and of a table point are the floats nearest their texts, as
// the engine reads them (summed digit by digit in float, the row's U of 0.0123456 came a last
// bit off): values with the decimals the editor writes, of every magnitude of a real file.
TEST_F(Irf_Reader, TheNumbersOfALineAreTheFloatsTheEngineReads) {
    const char *rows[] = {
        "0.0123456 -0.0234567 0.0345678 0.0012345 0.0456789 0.0",
        "0.00312456 -0.00412378 0.00298765 0.0012345 0.0478912 0.0",
        "0.0000123456 -0.00000345678 0.00000098765 0.0 0.00045678 0.0",
        "     0.12877    -0.34568     0.31235     0.00000     0.00123     0.00000",
        "1234.56789 -987.654321 31.4159265 2.71828183 0.333333333 12345.6789",
    };
    const char *points[] = {"10.12345 0.0123456 0.00234567", "80.000123 0.0567891 0.0067891",
                            "       150.5000       0.123456       0.009877"};
    std::string t = "title ireso 1\n";
    for (const char *r : rows)
        t += std::string(r) + "\n";
    for (const char *q : points)
        t += std::string(q) + "\n";
    const auto &d = read(file("digits.irf", t));
    ASSERT_EQ(d.six_count, 2);
    ASSERT_EQ(d.three_count, 3);
    const auto expect = [](const char *line, const float *got, int n) {
        std::istringstream words(line);
        for (int k = 0; k < n; ++k) {
            std::string w;
            words >> w;
            EXPECT_EQ(got[k], std::strtof(w.c_str(), nullptr)) << line << ": " << w;
        }
    };
    for (int r = 0; r < 2; ++r)
        expect(rows[r], d.six[static_cast<std::size_t>(r)].data(), 6);
    for (int q = 0; q < 3; ++q)
        expect(points[q], d.three[static_cast<std::size_t>(q)].data(), 3);
    // Rows past the two kept, read alone.
    for (int r = 2; r < 5; ++r) {
        const auto &e = read(file("row.irf", std::string("title\n") + rows[r] + "\n"));
        expect(rows[r], e.six[0].data(), 6);
    }
}

TEST_F(Irf_Reader, NamesAndFailures) {
    const fs::path f = file("inst.irf", "title\nRKK 0.5\n");
    // Without a point the name gets ".irf" (a bare name: the test's folders hold points).
    const fs::path here = fs::current_path();
    fs::current_path(f.parent_path());
    EXPECT_EQ(read("inst").rkk, 0.5f);
    fs::current_path(here);
    // A point in the folder: the name as it stands, which is missing here.
    const fs::path dotted = folder() / "old.set" / "inst";
    file("old.set/inst.irf", "title\n");
    read(dotted, 1);
    EXPECT_EQ(message, "Error when openning the IRF File: " + dotted.string() + ".irf");
    const fs::path empty = file("e.irf", "");
    read(empty, 1);
    EXPECT_EQ(message, "Error reading IRF File: " + empty.string() + ".irf");
    // The record is emptied before anything is read.
    EXPECT_EQ(irf.title, "");
}

} // namespace

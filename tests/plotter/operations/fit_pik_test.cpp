// The .pik files of the single-peak fit: a CW model written then read back, the reader's
// line rules and limits, the file names and the parameter names.
#include "plotter/operations/fit_pik.h"

#include <cstdio>
#include <filesystem>
#include <utility>

#include "plotter/state/fit_model.h"
#include "tests/plotter/records_test.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::Records_Test;

// Fixture for tests that exchange state through the global Fit_Model, Fit_Vector and
// Fit_Conditions and through small files. A failing read leaves its text in message, so a test can
// check the exact wording after read() has returned false.
class Pik_Files : public Records_Test {
protected:
    void SetUp() override {
        Records_Test::SetUp();
        // Both globals outlive a test, so values, codes and cycle limits set by one test would
        // otherwise still be there in the next.
        p::Fit_Vector = {};
        p::Fit_Conditions = {};
    }
    // Reads text as a .pik file, keeping the reader's message.
    bool read(const std::string &text) {
        write_file("t.pik", text);
        // Starts as a failure, so read() returns true only if the reader itself sets status to 0.
        int status = -1;
        p::Read_Pik_File("t.pik", status, message);
        return status == 0;
    }
    std::string message;
};

// A CW file with n_bac background points, the given counts on its range line.
std::string cw_file(int n_bac, int n_peaks, int corr = 70) {
    std::string s = "PbSO4 test\n! Ang_init   Ang_fin  Nbac Npeak\n";
    // Range line: the two limits, the background and peak counts, the cycle limit (30), then
    // flags, with the correlation limit as the tenth number. Tests search for pieces of this text
    // to replace them, so its spacing matters.
    s += "29.1 30.2 " + std::to_string(n_bac) + " " + std::to_string(n_peaks) + " 30 0 1 0 0 " +
         std::to_string(corr) + " 0 5\n";
    // The wavelengths, then the Ka2 ratio and the two asymmetry parameters, each with its
    // refinement code; the six global parameters follow in the same form.
    s += "1.5405 1.5443\n0.5 0\n0.0 0\n0.0 0\n";
    for (int i = 0; i < 6; ++i)
        s += "0.01 1\n";
    // Points start at 29.2 and lie 0.001 apart, so two points end at 29.201. The range checks in
    // ReaderLimitsAndLineRules depend on these positions.
    for (int j = 0; j < n_bac; ++j)
        s += std::to_string(29.2 + 0.001 * j) + " 100 1\n";
    // Position, intensity and the two shifts, then the four codes in the same order.
    for (int k = 0; k < n_peaks; ++k)
        s += "29.64 2800 0.0 0.0 1 1 1 1\n";
    return s;
}

TEST_F(Pik_Files, CwModelWrittenThenReadGivesItBack) {
    auto &f = p::Fit_Model;
    auto &v = p::Fit_Vector;
    f.x_ini = 20.0f;
    f.x_fin = 35.0f;
    f.n_bac = 2;
    f.bg_points[0] = {20.0f, 0};
    f.bg_points[1] = {35.0f, 0};
    f.lambda = {1.5405f, 1.5443f};
    f.job = 1;
    p::Fit_Conditions.max_cycles = 30;
    p::Fit_Conditions.corr_limit_pct = 70;
    // Two backgrounds, nine shared parameters and four for one peak. The writer gets its peak
    // count from this total: (15 - 9 - 2) / 4 = 1, the 1 expected on the range line below.
    v.n_par = 2 + 9 + 4;
    for (int i = 0; i < v.n_par; ++i) {
        // Multiples of 0.125 are exact in binary and differ for each parameter, so a value read
        // into the wrong field shows up. The codes alternate: 0 for parameter 1, 1 for parameter
        // 2.
        v.value[i] = 0.125f * static_cast<float>(i + 1);
        v.code[i] = static_cast<std::int16_t>(i % 2);
    }
    // The dot in the directory must not be taken for the start of the extension. The limits appear
    // as tenths in four digits: 20.0 gives 0200.
    const std::string name = p::Cwl_Pik_File_Name("dir.x/PbSO4.xye");
    EXPECT_EQ(name, "dir.x/PbSO4-0200-0350.pik");
    const std::string file = "PbSO4-0200-0350.pik";
    // The trailing blanks of the title are there to be lost: it is compared without them after
    // reading.
    ASSERT_TRUE(p::Write_Cwl_Pik_File(17.43f, file, "PbSO4 title   "));
    const std::string text = read_file(file);
    EXPECT_NE(text.find("\n   20.0000   35.0000     2     1    30     0     0     0     0    70"
                        "     0     0\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\n    1.540500    1.544300  <=  Lambda1 & Lambda2\n"), std::string::npos);
    EXPECT_NE(text.find("\n!  Chi2 =      17.430000\n"), std::string::npos);

    // Emptied so that the model fields compared below can come only from the file. The vector is
    // kept, since it holds the expected values.
    f = {};
    int status = -1;
    p::Read_Pik_File(file, status, message);
    ASSERT_EQ(status, 0) << message;
    EXPECT_EQ(f.title, "PbSO4 title");
    EXPECT_FLOAT_EQ(f.lambda[0], 1.5405f);
    EXPECT_FLOAT_EQ(f.lambda[1], 1.5443f);
    EXPECT_FLOAT_EQ(f.x_ini, 20.0f);
    EXPECT_FLOAT_EQ(f.x_fin, 35.0f);
    // The model had job 1, but the range line checked above has zeros after the cycle limit, so 0
    // comes back.
    EXPECT_EQ(f.job, 0);
    EXPECT_EQ(f.inst, 0);
    EXPECT_EQ(f.cont, 0);
    EXPECT_EQ(f.n_bac, 2);
    EXPECT_EQ(f.n_peaks, 1);
    EXPECT_EQ(f.n_picked, 1);
    EXPECT_TRUE(f.pik_loaded);
    EXPECT_EQ(p::Fit_Conditions.max_cycles, 30);
    // These count from 1, as the parameters are numbered: ratio 1, asymmetry 2 and 3, globals 4 to
    // 9, backgrounds 10 and 11, peak 12 to 15.
    const auto value = [&](int i) { return v.value[i - 1]; };
    const auto code = [&](int i) { return static_cast<int>(v.code[i - 1]); };
    EXPECT_NEAR(f.ka2_ratio, value(1), 1e-6);
    EXPECT_EQ(f.ka2_ratio_code, code(1));
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(f.asym[i], value(2 + i), 1e-6);
        EXPECT_EQ(f.asym_code[i], code(2 + i));
    }
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(f.global_par[i], value(4 + i), 1e-6);
        EXPECT_EQ(f.global_code[i], code(4 + i));
    }
    for (int j = 0; j < 2; ++j) {
        EXPECT_NEAR(f.bg_points[j].y, value(10 + j), 1e-4);
        EXPECT_EQ(f.bg_code[j], code(10 + j));
    }
    const auto &pk = f.peaks[0];
    EXPECT_NEAR(pk.pos, value(12), 1e-6);
    EXPECT_NEAR(pk.intensity, value(13), 1e-3);
    EXPECT_NEAR(pk.shift_width, value(14), 1e-6);
    EXPECT_NEAR(pk.shift_eta, value(15), 1e-6);
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(pk.codes[q], code(12 + q));
    EXPECT_EQ(pk.in_fit, 1);
}

TEST_F(Pik_Files, WritersWriteOnlyThePeaksOfTheFit) {
    // Three peaks in the table, one left out: the vector holds two.
    auto &f = p::Fit_Model;
    f.n_bac = 2;
    f.n_peaks = 3;
    // Time of flight has six shared parameters and six per peak, so 20 parameters with two
    // backgrounds mean (20 - 2 - 6) / 6 = 2 peaks, whatever n_peaks says.
    p::Fit_Vector.n_par = 2 + 6 + 6 * 2;
    ASSERT_TRUE(p::Write_Tof_Pik_File(2.0f, "a.pik", "t"));
    const std::string text = read_file("a.pik");
    EXPECT_NE(text.find("\n         0.0000         0.0000     2     2"), std::string::npos) << text;
    EXPECT_NE(text.find("\n!  Chi2 =   0.200000E+01\n"), std::string::npos) << text;
}

TEST_F(Pik_Files, ReaderLimitsAndLineRules) {
    auto &f = p::Fit_Model;
    EXPECT_TRUE(read(cw_file(2, 1, 0)));
    // A correlation limit of 0 in the file is replaced by 50.
    EXPECT_EQ(p::Fit_Conditions.corr_limit_pct, 50);
    EXPECT_TRUE(read(cw_file(120, 1)));
    EXPECT_EQ(f.n_bg_points, 120);
    EXPECT_FALSE(read(cw_file(121, 1)));
    EXPECT_EQ(message, " => Error: too many background parameters ! ");
    EXPECT_FALSE(read(cw_file(2, 301)));
    EXPECT_EQ(message, " => Error: too many peak parameters ! ");
    // Negative counts (a damaged range line) would index the tables below their start.
    // Neither they nor counts beyond the tables stay in the model.
    struct Bad {
        int n_bac, n_peaks;
        const char *message;
    };
    const char *range = " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ";
    for (const Bad &b :
         {Bad{-1, 1, range}, Bad{2, -1, range}, Bad{-2147483647, 0, range}, Bad{0, -300, range},
          Bad{121, 1, " => Error: too many background parameters ! "},
          Bad{1, 2000000000, " => Error: too many peak parameters ! "}}) {
        // A good file first puts 3 and 2 in the model; the checks at the end of the loop find them
        // unchanged after the refusal.
        ASSERT_TRUE(read(cw_file(3, 2)));
        // The counts alone on the range line: no lines follow for them.
        std::string file = cw_file(0, 0);
        // The nine characters replaced are the upper limit, both zero counts and their blanks; the
        // limit is written back with the bad counts.
        file.replace(file.find("30.2 0 0 "), 9,
                     "30.2 " + std::to_string(b.n_bac) + " " + std::to_string(b.n_peaks) + " ");
        EXPECT_FALSE(read(file)) << b.n_bac << " " << b.n_peaks;
        EXPECT_EQ(message, b.message);
        EXPECT_EQ(f.n_bac, 3);
        EXPECT_EQ(f.n_peaks, 2);
    }

    // Comments before the title and after the kind line are skipped; the kind line is
    // used up even when it is a data line.
    std::string s = cw_file(2, 1);
    EXPECT_TRUE(read("!c\n" + s.insert(s.find("1.5405"), "! note\n")));
    EXPECT_FLOAT_EQ(f.lambda[0], 1.5405f);
    // The range line right after the title is lost: the wavelength line is then read as
    // the range line and fails.
    std::string direct = cw_file(2, 1);
    direct.erase(direct.find("! Ang_init"), direct.find("29.1") - direct.find("! Ang_init"));
    EXPECT_FALSE(read(direct));
    EXPECT_EQ(message, " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");

    // The range widens to the background points; without any there is nothing to widen.
    std::string wide = cw_file(2, 1);
    // The limits are reversed on purpose. The lower becomes min(29.3, 29.2) = 29.2 and the upper
    // max(29.1, 29.201) = 29.201.
    wide.replace(wide.find("29.1 30.2"), 9, "29.3 29.1");
    EXPECT_TRUE(read(wide));
    EXPECT_FLOAT_EQ(f.x_ini, 29.2f);
    EXPECT_FLOAT_EQ(f.x_fin, 29.201f);
    EXPECT_TRUE(read(cw_file(0, 1)));
    EXPECT_FLOAT_EQ(f.x_ini, 29.1f);
    EXPECT_EQ(f.n_bg_points, 0);

    std::string bad_peak = cw_file(2, 1);
    bad_peak.replace(bad_peak.find("29.64 2800"), 10, "29.64 xx");
    EXPECT_FALSE(read(bad_peak));
    EXPECT_EQ(message, " => Error at reading peak parameter: 29.64 xx 0.0 0.0 1 1 1 1");
    // Starts as success, so the -1 must come from the failed opening.
    int status = 0;
    p::Read_Pik_File("missing.pik", status, message);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(message, "ERROR opening the file: missing.pik");
}

TEST_F(Pik_Files, TofFileByItsKindLineAndItsNames) {
    // The kind line naming TOF selects this layout: one conversion factor in place of the
    // wavelengths, ratio and asymmetry, then six globals, and peaks with six values and six codes.
    // The 900 is the fifth global, index 4.
    const std::string tof = "LaB6\n!    TOF_init\n29400 30000 2 1 30 0 0 0 0 70 0 0\n22591.86\n"
                            "0.05 1\n0.03 1\n0 0\n0 0\n900 1\n0 0\n29400 10 1\n30000 10 1\n"
                            "29697 50000 0 0 0 0 1 1 0 0 0 0\n";
    EXPECT_TRUE(read(tof));
    EXPECT_FLOAT_EQ(p::Fit_Model.d_to_tof, 22591.86f);
    EXPECT_FLOAT_EQ(p::Fit_Model.global_par[4], 900.0f);

    EXPECT_EQ(p::Tof_Pik_File_Name("lab6.xye"), "lab6.pik");
    write_file("lab6.pik", "x");
    EXPECT_EQ(p::Tof_Pik_File_Name("lab6.xye"), "lab6_01.pik");
    // With the plain name and 01 to 99 all taken, the number grows to three digits.
    for (int n = 1; n <= 99; ++n) {
        char b[32];
        std::snprintf(b, sizeof b, "lab6_%02d.pik", n);
        write_file(b, "x");
    }
    EXPECT_EQ(p::Tof_Pik_File_Name("lab6.xye"), "lab6_100.pik");

    p::Fit_Model.x_ini = 12345.0f;
    p::Fit_Model.x_fin = 99999.0f;
    p::Fit_Model.n_bac = 1;
    p::Fit_Model.bg_points[0].x = 12345.0f;
    // A leading dot starts no extension, so the whole name is kept.
    EXPECT_EQ(p::Cwl_Pik_File_Name(".hidden"), ".hidden-12345-99999.pik");
}

TEST_F(Pik_Files, ParameterNames) {
    auto &v = p::Fit_Vector;
    // A leftover far beyond the 7 + 9 + 4 * 12 = 64 names set next; naming must blank it.
    v.name[2999] = "old";
    p::Set_Cwl_Parameter_Names(v, 7, 12);
    EXPECT_EQ(v.name[0], "Ka2/Ka1-ratio");
    EXPECT_EQ(v.name[8], "X-PV");
    EXPECT_EQ(v.name[9 + 6], "background_7");
    // Zero-based: backgrounds and shared parameters come first, then four slots for each of the 11
    // earlier peaks, giving 60.
    EXPECT_EQ(v.name[7 + 9 + 4 * 11], "Bragg_Pos_12");
    EXPECT_EQ(v.name[7 + 9 + 4 * 11 + 3], "Shf_EtaPV_12");
    EXPECT_EQ(v.name[2999], "");
    // Reuses the vector, so the time-of-flight names must overwrite the earlier ones. Peak 3
    // starts at 2 + 6 + 6 * 2 = 20.
    p::Set_Tof_Parameter_Names(v, 2, 3);
    EXPECT_EQ(v.name[5], "Global-eta");
    EXPECT_EQ(v.name[2 + 6 + 6 * 2], "TOF___Pos_3");
    EXPECT_EQ(v.name[2 + 6 + 6 * 2 + 4], "Shf__Beta_3");
}

} // namespace

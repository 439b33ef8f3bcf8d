// The profile-intensity reader (.spr), the profile terms C10/C11 by hand and the profile file
// (.prf) with its scales and formats; a .spr that kstr writes read point for point.
#include "tools/quellmark/quellmark.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/refcodes/refcodes.h"
#include "library/runtime/memory_check.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

namespace fs = std::filesystem;
using namespace lkrn_quellmark;
using lkrn_test::read_file;

struct Point {
    int nref1, nref2;
    float yobs, var, x;
    std::vector<float> cont;
};

std::string contribution_lines(const std::vector<float> &c) {
    std::string s;
    for (std::size_t i = 0; i < c.size(); i += 8) {
        s += std::string(24, ' ');
        for (std::size_t j = i; j < c.size() && j < i + 8; ++j) {
            char f[16];
            std::snprintf(f, sizeof f, "%12.4f", static_cast<double>(c[j]));
            s += f;
        }
        s += "\n";
    }
    return s;
}

// A .spr of the given points; header count and Neff as given.
void spr(const std::string &name, int count, int neff, const std::vector<Point> &points) {
    std::string s = "! Npoi  Neff x-unit\n" + std::to_string(count) + " " + std::to_string(neff) +
                    " 0\n! heads\n! heads\n";
    int k = 0;
    for (const Point &p : points) {
        ++k;
        s += std::to_string(k) + " " + std::to_string(10 * k) + " " + std::to_string(p.nref1) +
             " " + std::to_string(p.nref2) + " " + std::to_string(p.yobs) + " " +
             std::to_string(p.var) + " 0.0 1.5 " + std::to_string(p.x) + " 0 0\n" +
             contribution_lines(p.cont);
    }
    lkrn_test::write_file(name, s);
}

void reset(int nref) {
    Run_Data = Optimiser_Run{};
    Optimiser_Observations = Optimiser_Observations_Type{};
    Optimiser_Observations.Opt_Reflections.NRef = nref;
    Optimiser_Observations.Opt_Reflections.Ref.assign(static_cast<std::size_t>(nref), {});
}

std::vector<float> ramp(int n) {
    std::vector<float> v;
    for (int i = 1; i <= n; ++i)
        v.push_back(static_cast<float>(i) * 0.25f);
    return v;
}

TEST(QuellmarkProfile, ReaderContributionsAndLimits) {
    lkrn_test::Scratch_Dir dir;
    const auto &O = Optimiser_Observations;
    // 11 contributions on lines of eight and three; none when NRef2 < NRef1; a name without a
    // dot gains ".spr".
    reset(20);
    spr("run.spr", 2, 15, {{5, 15, 100.0f, 9.0f, 20.0f, ramp(11)}, {7, 6, 50.0f, 3.0f, 20.1f, {}}});
    Read_Profile_Intensities("run");
    ASSERT_FALSE(O.Err_Obs);
    EXPECT_EQ(O.Profile_File, "run.spr");
    ASSERT_EQ(O.Profile_NPoints, 2);
    const auto &p = O.Profile_Points[0];
    EXPECT_EQ(p.NCont, 11);
    EXPECT_EQ(p.Cont, ramp(11));
    EXPECT_FLOAT_EQ(p.X, 20.0f);
    EXPECT_FLOAT_EQ(p.Bckg, 1.5f);
    EXPECT_EQ(O.Profile_Points[1].NCont, 0);
    EXPECT_TRUE(O.Profile_Points[1].Cont.empty());
    EXPECT_FLOAT_EQ(O.Profile_Sum_Yobs, 150.0f);
    EXPECT_FLOAT_EQ(O.Profile_Mean_Var, 6.0f);
    EXPECT_EQ(O.Profile_Max_Ref, 15);

    // Profile_Max_Ref 100: the point using 101 ends the reading; the mean variance still
    // divides by the header's count, the rejected point's variance included.
    reset(200);
    Optimiser_Observations.Profile_Max_Ref = 100;
    spr("cut.dat", 5, 150,
        {{1, 2, 10.0f, 1.0f, 5.0f, {1, 2}},
         {99, 100, 20.0f, 2.0f, 5.1f, {3, 4}},
         {100, 101, 30.0f, 7.0f, 5.2f, {5, 6}},
         {101, 101, 40.0f, 8.0f, 5.3f, {7}}});
    Read_Profile_Intensities("cut.dat");
    EXPECT_EQ(O.Profile_NPoints, 2);
    EXPECT_FLOAT_EQ(O.Profile_Sum_Yobs, 30.0f);
    EXPECT_FLOAT_EQ(O.Profile_Mean_Var, 10.0f / 5.0f);

    // Neff beyond the reflections held: points stop at the end of the list.
    reset(3);
    spr("short.spr", 2, 50,
        {{1, 3, 1.0f, 1.0f, 1.0f, {1, 1, 1}}, {3, 4, 1.0f, 1.0f, 1.1f, {1, 1}}});
    Read_Profile_Intensities("short.spr");
    EXPECT_EQ(O.Profile_Max_Ref, 3);
    EXPECT_EQ(O.Profile_NPoints, 1);

    reset(3);
    Read_Profile_Intensities("none");
    EXPECT_TRUE(O.Err_Obs);
    EXPECT_EQ(O.Err_Obs_Mess, " Error reading the profile intensity file: none.spr");
}

// Counts the memory cannot hold (a damaged file) are refused naming the file and the line before
// anything is sized from them; the profile fields keep what they held.
TEST(QuellmarkProfile, CountsBeyondMemoryRefused) {
    lkrn_test::Scratch_Dir dir;
    // Whatever the machine: 8 GB of contributions are beyond a budget of 64 MB.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{64} << 20;
    const auto &O = Optimiser_Observations;
    struct Case {
        int count, nref1, nref2;
        const char *message;
    };
    const Case cases[] = {
        {2147483647, 1, 2, ", line 2: 2147483647 points, more than the memory holds"},
        {2000000000, 1, 2, ", line 2: 2000000000 points, more than the memory holds"},
        // NRef1 far below NRef2: 2^31 + 1 contributions, past any int, on the point's line.
        {2, -2147483647, 3, ", line 5: 2147483651 contributions, more than the memory holds"},
        {2, -2000000000, 3, ", line 5: 2000000004 contributions, more than the memory holds"},
    };
    for (const Case &c : cases) {
        reset(4);
        Optimiser_Observations.Profile_Max_Ref = 4;
        spr("huge.spr", c.count, 4, {{c.nref1, c.nref2, 10.0f, 1.0f, 5.0f, {}}});
        Read_Profile_Intensities("huge.spr");
        EXPECT_TRUE(O.Err_Obs) << c.message;
        EXPECT_EQ(O.Err_Obs_Mess,
                  std::string(" Error reading the profile intensity file: huge.spr") + c.message);
        if (c.count > 2) {
            EXPECT_TRUE(O.Profile_Points.empty()) << c.message;
        }
    }
    // Beyond the reflections the reading ends as before, its contributions not sized.
    reset(4);
    Optimiser_Observations.Profile_Max_Ref = 4;
    spr("beyond.spr", 2, 4,
        {{1, 2, 10.0f, 1.0f, 5.0f, {1, 2}}, {1, 2000000000, 9.0f, 1.0f, 5.1f, {}}});
    Read_Profile_Intensities("beyond.spr");
    EXPECT_FALSE(O.Err_Obs) << O.Err_Obs_Mess;
    EXPECT_EQ(O.Profile_NPoints, 1);
    EXPECT_TRUE(O.Profile_Points[1].Cont.empty());
}

// Three points, four reflections: Fc^2 = 1, 4, 1, 9; sums of contributions 3, 6, 9 against
// Yobs 4, 10, 22 give the scale 36/18 = 2 and Ycal 6, 12, 18 whatever scale came before.
TEST(QuellmarkProfile, ProfileTermsByHand) {
    lkrn_test::Scratch_Dir dir;
    reset(4);
    auto &O = Optimiser_Observations;
    const float fc[4] = {1, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        O.Opt_Reflections.Ref[static_cast<std::size_t>(i)].Fc = fc[i];
    spr("hand.spr", 3, 4,
        {{1, 2, 4.0f, 1.0f, 10.0f, {1.0f, 0.5f}},
         {2, 3, 10.0f, 4.0f, 10.1f, {1.0f, 2.0f}},
         {4, 4, 22.0f, 16.0f, 10.2f, {1.0f}}});
    Read_Profile_Intensities("hand.spr");
    ASSERT_EQ(O.Profile_NPoints, 3);
    lkrn_refcodes::Refinable_Vector.param_count = 1;
    struct Case {
        bool weighting;
        int scheme;
        float cost;
    };
    // R = 100 (2 + 2 + 4) / 36; chi2 over N - P = 2 with v = Var, the mean 7, and
    // 0.04 ((Yobs + 2 Ycal)/3)^2 + Var.
    for (const Case c : {Case{false, 0, 800.0f / 36.0f}, Case{true, 0, 3.0f},
                         Case{true, 1, 12.0f / 7.0f}, Case{true, 2, 1.4128947f}}) {
        O.Obs_Scale = 5.0f;
        Run_Data.Profile_Weighting = c.weighting;
        Run_Data.Profile_Weight_Scheme = c.scheme;
        EXPECT_NEAR(Cost_Powder_Profile(), c.cost, 1e-5f * c.cost) << c.scheme;
        EXPECT_FLOAT_EQ(O.Obs_Scale, 2.0f);
        EXPECT_FLOAT_EQ(O.Profile_Points[0].Ycal, 6.0f);
        EXPECT_FLOAT_EQ(O.Profile_Points[1].Ycal, 12.0f);
        EXPECT_FLOAT_EQ(O.Profile_Points[2].Ycal, 18.0f);
    }
    // N - P <= 0 divides by 1; all Fc 0 leaves nothing to fit.
    lkrn_refcodes::Refinable_Vector.param_count = 3;
    Run_Data.Profile_Weight_Scheme = 0;
    EXPECT_NEAR(Cost_Powder_Profile(), 6.0f, 1e-5f);
    for (auto &r : O.Opt_Reflections.Ref)
        r.Fc = 0.0f;
    EXPECT_EQ(Cost_Powder_Profile(), 0.0f);
    lkrn_refcodes::Refinable_Vector.param_count = 0;
}

std::vector<std::string> fields(const std::string &line) {
    std::vector<std::string> f;
    std::size_t at = 0;
    for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
        f.push_back(line.substr(at, tab - at));
    f.push_back(line.substr(at));
    return f;
}

TEST(QuellmarkProfile, ProfileFileScalesAndFormats) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        float ymax;
        const char *yobs; // the first point's Yobs as written
        int decimals;
    };
    for (const Case c : {Case{2.5e7f, " 250000.", 0}, Case{5000.0f, " 5000.00", 2},
                         Case{50.0f, " 50.0000", 4}, Case{100.0f, " 100.000", 3}}) {
        reset(1);
        auto &O = Optimiser_Observations;
        O.Obs_Wavelength = 1.5f;
        O.Opt_Reflections.Ref[0].H = {1, 0, 0};
        O.Opt_Reflections.Ref[0].S = 0.25f;
        O.Profile_Points.resize(2);
        O.Profile_Points[0].X = 10.0f;
        O.Profile_Points[0].Yobs = c.ymax;
        O.Profile_Points[0].Ycal = c.ymax / 2;
        O.Profile_Points[1].X = 10.1f;
        O.Profile_Points[1].Yobs = c.ymax / 4;
        O.Profile_NPoints = 2;
        Write_Optimiser_Prf("run ");
        const auto lines = lkrn_test::lines_of(read_file("run.prf"));
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0], " Observed and calculated profiles at the end of Quellmark");
        EXPECT_EQ(lines[1], "  1      2     1.50000     1.50000     0.00000     0.00000     "
                            "0.00000    0");
        EXPECT_EQ(lines[2], "     1     0     0");
        EXPECT_EQ(lines[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
        const auto f = fields(lines[4]);
        ASSERT_EQ(f.size(), 5u);
        EXPECT_EQ(f[0], "     10.0000");
        for (std::size_t i = 1; i < 5; ++i) {
            EXPECT_EQ(f[i].size(), 8u);
            EXPECT_EQ(f[i].size() - f[i].find('.') - 1, static_cast<std::size_t>(c.decimals))
                << c.ymax;
        }
        EXPECT_EQ(f[1], c.yobs); // 2.5e7 at sc = 0.01
        // Difference shifted by a quarter of the scaled maximum; Backg -0.25 sc Ymin.
        const float sc = c.ymax > 1e6f ? 0.01f : 1.0f;
        EXPECT_NEAR(std::stof(f[3]), sc * c.ymax / 2 - 0.25f * sc * c.ymax, 1e-3f * c.ymax * sc);
        EXPECT_NEAR(std::stof(f[4]), -0.25f * sc * c.ymax / 4, 1e-3f * c.ymax * sc);
        // 2theta of a reflection from lambda and sin(theta)/lambda: 2 asin(0.375).
        EXPECT_EQ(lines[6], "     44.0486\t        \t        \t        \t        \t       0\t"
                            "(  1  0  0)\t  0  1");
    }
    // An infinite maximum ends the scale search at 1.
    reset(0);
    auto &O = Optimiser_Observations;
    O.Profile_Points.resize(1);
    O.Profile_Points[0].Yobs = std::numeric_limits<float>::infinity();
    O.Profile_Points[0].Ycal = 5.0f;
    O.Profile_NPoints = 1;
    Write_Optimiser_Prf("inf");
    const auto lines = lkrn_test::lines_of(read_file("inf.prf"));
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(fields(lines[4])[2], "      5.");
}

// kstr's profile-matching run of the X-ray example (Ipr -1, Jbt 2) writes the .spr.
TEST(QuellmarkProfile, SprOfKstrReadsPointForPoint) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "pbso4x";
    fs::copy_file(example / "PBSO4.XRA", "PBSO4.XRA");
    std::istringstream pcr(read_file((example / "pbso4x.pcr").string()));
    std::string text, after;
    for (std::string line; std::getline(pcr, line);) {
        if (after == "!Ipr")
            line = "  -1   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
        else if (after == "!Nat")
            line.replace(line.find("0   0   0   0   0   0") + 8, 1, "2");
        else if (after == "!NCY")
            line = "  1  0.10  1.00  1.00  1.00  1.00";
        after = line.substr(0, 4);
        text += line + "\n";
    }
    lkrn_test::write_file("match.pcr", text);
    const auto run = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path(), "\n");
    ASSERT_EQ(run.status, 0) << run.out;
    ASSERT_TRUE(fs::exists("match.spr"));

    // The file as an independent parse sees it: count, Neff, then points and blocks.
    std::istringstream in(read_file("match.spr"));
    std::string line;
    std::getline(in, line);
    int count = 0, neff = 0;
    in >> count >> neff;
    std::getline(in, line);
    std::getline(in, line);
    std::getline(in, line);
    ASSERT_GT(count, 100);
    reset(neff);
    Read_Profile_Intensities("match.spr");
    const auto &O = Optimiser_Observations;
    ASSERT_EQ(O.Profile_NPoints, count);
    for (int k = 0; k < count; ++k) {
        const auto &p = O.Profile_Points[static_cast<std::size_t>(k)];
        int n, i, r1, r2;
        float y, v, yc, b, x;
        in >> n >> i >> r1 >> r2 >> y >> v >> yc >> b >> x;
        std::getline(in, line);
        ASSERT_EQ(p.NRef1, r1) << k;
        ASSERT_EQ(p.NRef2, r2) << k;
        EXPECT_FLOAT_EQ(p.Yobs, y);
        EXPECT_FLOAT_EQ(p.Var, v);
        EXPECT_FLOAT_EQ(p.Ycal, yc);
        EXPECT_FLOAT_EQ(p.Bckg, b);
        EXPECT_FLOAT_EQ(p.X, x);
        for (int j = 0; j < r2 - r1 + 1; ++j) {
            float c;
            in >> c;
            EXPECT_FLOAT_EQ(p.Cont[static_cast<std::size_t>(j)], c);
        }
        std::getline(in, line);
    }
}

} // namespace

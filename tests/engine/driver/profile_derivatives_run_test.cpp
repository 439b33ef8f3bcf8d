// The derivatives the least squares uses for the profile and instrument
// parameters (widths, mixing, both kinds of asymmetry, zero and displacements,
// cell, background, orientation, the TOF calibration and shape terms), after
// whole runs of the examples over several profile functions (CW X-ray, CW
// neutron, TOF), against central differences of the calculated pattern, peaks
// and background, with each parameter moved by +h and -h. Each comparison is
// the projection sum w D fd / sum w D^2 over the points: the profile ends at
// Wdt widths, and the points that cross that end as a width or a position
// moves (a jump of up to 20 counts at 12 widths from the strongest PbSO4
// X-ray peaks) would swamp a comparison of squares; such points are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/driver/cycle_background.h"
#include "engine/model/background_at_point.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/tof_peaks.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace wa = lkrn_work_arrays;
namespace t = lkrn_engine_tables;

namespace {

const fs::path Derivative_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

lkrn_profile_pass::Profile_Routines Derivative_Routines;
// Per point, the derivatives the point routine left in DERIV.
std::vector<std::vector<float>> Point_Derivatives;

void keeping_calc_yi(int i, int q, float x) {
    Derivative_Routines.Calc_Yi(i, q, x);
    const int n = lkrn_run_globals::Refined_Parameter_Count;
    auto &d = Point_Derivatives[static_cast<std::size_t>(i - 1)];
    d.assign(wa::Work_Arrays.DERIV.data(), wa::Work_Arrays.DERIV.data() + n);
}

// The calculated pattern, peaks and background, at the current values; the
// derivatives of every point with it.
std::vector<double> derivative_pass(bool tof) {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    lkrn_cycle_background::Evaluate_Background(1);
    const int np = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    Point_Derivatives.assign(static_cast<std::size_t>(np), {});
    Derivative_Routines =
        tof ? lkrn_profile_pass::Profile_Routines{lkrn_tof_peaks::Calc_Peaks_TOF,
                                                  lkrn_tof_peaks::Calc_Yi_TOF}
            : lkrn_profile_pass::CW_Routines(lkrn_phase_setup_tables::Calculation_Mode(1));
    int ng = 0, nl = 0;
    lkrn_profile_pass::Profile_Pass_TOF({Derivative_Routines.Calc_Peaks, keeping_calc_yi}, 1, ng,
                                        nl);
    std::vector<double> y(static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i)
        y[static_cast<std::size_t>(i)] =
            static_cast<double>(wa::Point_Arrays.YC(static_cast<std::size_t>(i), 0)) +
            lkrn_profile_background::Background_At_Point(i + 1, 1);
    return y;
}

struct Derivative_Slot {
    float *at;
    float m;
};

struct Derivative_Ratio {
    std::string slots; // "g" pattern slot, "p" phase slot
    double value;
};

// sum w D^2 / sum w D fd for every refined phase-profile and pattern
// parameter, by parameter number.
std::map<int, Derivative_Ratio> derivative_ratios(bool tof) {
    std::map<int, std::vector<Derivative_Slot>> slots;
    std::map<int, std::string> names;
    for (int s = 1; s <= t::Pattern_Slots; ++s) {
        const int n = t::Pattern_Globals.number(1, s);
        if (n > 0) {
            slots[n].push_back(
                {&t::Pattern_Globals.value(1, s), t::Pattern_Globals.multiplier(1, s)});
            names[n] += "g" + std::to_string(s) + " ";
        }
    }
    for (int s = 1; s <= t::Phase_Slots; ++s) {
        const int n = t::Phase_Param_Table.number(1, s, 1);
        if (n > 0) {
            slots[n].push_back(
                {&t::Phase_Param_Table.value(1, s, 1), t::Phase_Param_Table.multiplier(1, s, 1)});
            names[n] += "p" + std::to_string(s) + " ";
        }
    }
    derivative_pass(tof);
    const std::vector<std::vector<float>> analytic = Point_Derivatives;
    const auto &pa = wa::Point_Arrays;
    std::vector<double> largest(static_cast<std::size_t>(lkrn_run_globals::Refined_Parameter_Count),
                                0.0);
    for (const auto &row : analytic)
        for (std::size_t j = 0; j < row.size() && j < largest.size(); ++j)
            largest[j] = std::max(largest[j], std::fabs(static_cast<double>(row[j])));
    const int np = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    const int maxreflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    std::map<int, Derivative_Ratio> out;
    for (auto &entry : slots) {
        const int n = entry.first;
        std::vector<Derivative_Slot> &moved = entry.second;
        const float v0 = *moved[0].at;
        const bool metric = names[n].find("p6 ") != std::string::npos ||
                            names[n].find("p7 ") != std::string::npos ||
                            names[n].find("p8 ") != std::string::npos;
        // Positions hold about 7 digits: zero and displacement terms move by
        // a part of a microsecond or a thousandth of a degree; widths that
        // start at 0 by little enough to keep the widths positive.
        const bool position = names[n] == "g1 " || names[n] == "g2 " || names[n] == "g3 ";
        const float h = position && tof ? 0.5f
                        : position      ? 1e-3f
                        : metric        ? 1e-4f * std::fabs(v0)
                                        : std::max(2e-3f * std::fabs(v0), tof ? 1e-2f : 5e-6f);
        std::vector<float> keep;
        for (auto &m : moved)
            keep.push_back(*m.at);
        // The cycles carry the TOF calibration in effective copies.
        const float e1 = t::Dtt1_Effective[0], e2 = t::Dtt2_Effective[0];
        const float g2 = t::Pattern_Globals.value(1, 2), g3 = t::Pattern_Globals.value(1, 3);
        auto move = [&](float by) {
            for (std::size_t j = 0; j < moved.size(); ++j)
                *moved[j].at = keep[j] + moved[j].m * by;
            t::Dtt1_Effective[0] = e1 + (t::Pattern_Globals.value(1, 2) - g2);
            t::Dtt2_Effective[0] = e2 + (t::Pattern_Globals.value(1, 3) - g3);
        };
        move(h);
        const std::vector<double> up = derivative_pass(tof);
        move(-h);
        const std::vector<double> dn = derivative_pass(tof);
        move(0.0f);
        double sum = 0, dd = 0;
        for (int i = 0; i < np; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            const double var = pa.VAR(ii, 0);
            if (var <= 0 || pa.KR(ii, 0) == maxreflx)
                continue;
            const double d = (up[ii] - dn[ii]) / (2.0 * h);
            if (analytic[ii].empty())
                continue;
            const double a = analytic[ii][static_cast<std::size_t>(n - 1)];
            // A peak that ends at this point on one side of the step and not
            // on the other: a jump of the pattern, not a slope.
            if (std::fabs(d) > 5.0 * std::fabs(a) + 1e-3 * largest[static_cast<std::size_t>(n - 1)])
                continue;
            sum += d * a / var;
            dd += a * a / var;
        }
        out[n] = {names[n], dd / sum};
    }
    derivative_pass(tof);
    return out;
}

std::string derivative_text(const fs::path &f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// Figures: within 1 % for every parameter but the cell. The metric entries
// leave out the change of the widths, the asymmetry and the intensity factor
// with the angle: up to 1.5 % with Asy1..Asy4.
TEST(Profile_Derivatives_Run, DerivativesFollowTheCalculatedPattern) {
    struct Case {
        const char *dir, *code;
        std::vector<const char *> files;
        bool tof;
        std::vector<std::pair<std::string, std::string>> edits;
    };
    const std::vector<std::pair<std::string, std::string>> tof_edits = {
        {"     1.200    0.00 22591.860    0.00     0.000    0.00",
         "     1.200  111.00 22591.860    0.00     0.000  121.00"},
        {"      81.00       0.00       0.00", "      81.00     131.00     141.00"},
        {"      0.00     91.00      0.00", "    151.00     91.00      0.00"},
        {"1.053870    0.306885    0.051006\n        0.00        0.00        0.00        0.00",
         "1.053870    0.306885    0.051006\n        0.00        0.00        0.00      161.00"},
        {"      161.00        0.00        0.00", "      161.00      171.00      181.00"},
        {"      10    !Number", "      18    !Number"},
        {" 20  0.10  1.00  1.00  1.00  1.00", "  2  0.10  1.00  1.00  0.20  0.20"}};
    // Code 5 has no Y and code 7 no Shape1: the fourth asymmetry term takes
    // their number.
    auto xray_edits = [](int npr) {
        const std::string n = std::to_string(npr);
        const std::string asy4 = npr == 5 ? "271.00" : npr == 7 ? "361.00" : "381.00";
        std::vector<std::pair<std::string, std::string>> e = {
            {"   0   7  -5", "   0  " + n + "  -5"},
            {"   0   7    0      0      0", "   0  " + n + "    0      0      0"},
            {"  0.00000   11.0  0.00000    0.0  0.00000    0.0",
             "  0.00000   11.0  0.00000  321.0  0.00000  331.0"},
            {"     1.0000     0.00000   0.00000",
             npr == 6 ? "     1.0000     1.50000   0.00000" : "     1.0000     0.50000   0.00000"},
            {"   241.00000     0.000",
             npr == 7 ? "   241.00000     0.000" : "   241.00000   361.000"},
            {"      31    !Number", npr == 6 ? "      38    !Number" : "      37    !Number"},
            {" 20  0.10  1.00  1.00  1.00  1.00", "  2  0.10  1.00  1.00  0.20  0.20"},
            {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.01500  0.01500\n"
             "     0.00     0.00     0.00     0.00     0.00     0.00   311.00   311.00",
             "  0.05000  0.00000  0.05000  0.01000  0.02000  0.00500  0.00000  0.00000\n"
             "   311.00     0.00   341.00   351.00   371.00   " +
                 asy4 + "     0.00     0.00"}};
        if (npr == 5)
            e.push_back({"    261.000    271.000", "    261.000      0.000"});
        return e;
    };
    std::vector<Case> cases = {
        {"pbso4x", "pbso4x", {"PBSO4.XRA"}, false, {}},
        {"pbso4n", "pbso4n", {"PBSO4.CWN"}, false, {}},
        {"lab6tof", "lab6tof", {"PG3_17541.xye"}, true, {}},
        {"lab6tof", "lab6tof", {"PG3_17541.xye"}, true, tof_edits},
    };
    for (int npr : {5, 6, 7})
        cases.push_back({"pbso4x", "pbso4x", {"PBSO4.XRA"}, false, xray_edits(npr)});
    // The shipped X-ray run with U, V and GauSiz refined as well.
    cases.push_back({"pbso4x",
                     "pbso4x",
                     {"PBSO4.XRA"},
                     false,
                     {{"      0.000      0.000    251.000    261.000    271.000      0.000",
                       "    321.000    331.000    251.000    261.000    271.000    341.000"},
                      {"      31    !Number", "      34    !Number"},
                      {" 20  0.10  1.00  1.00  1.00  1.00", "  3  0.10  1.00  1.00  0.50  0.50"}}});
    // A polynomial background and a March-Dollase orientation.
    cases.push_back(
        {"pbso4x",
         "pbso4x",
         {"PBSO4.XRA"},
         false,
         {{"   0   7  -5   1   0   0", "   0   7   0   1   0   1"},
          {"       0.000       0.000       0.000       0.000       0.000       0.000\n"
           "        0.00        0.00        0.00        0.00        0.00        0.00\n!--",
           "!--"},
          {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.01500  0.01500\n"
           "     0.00",
           "  1.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.01500  0.01500\n"
           "   321.00"},
          {"      31    !Number", "      32    !Number"}}});
    // Neutron with Asy1 and Asy2 below 60 degrees.
    cases.push_back({"pbso4n",
                     "pbso4n",
                     {"PBSO4.CWN"},
                     false,
                     {{"0.0000  180.00    0.0000", "0.0000   60.00    0.0000"},
                      {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                       "     0.00     0.00     0.00     0.00",
                       "  0.00000  0.00000  0.05000  0.01000  0.00000  0.00000  0.00000  0.00000\n"
                       "     0.00     0.00   321.00   331.00"},
                      {"      31    !Number", "      33    !Number"}}});
    // The TOF calibration DIFC refined in place of the cell.
    cases.push_back(
        {"lab6tof",
         "lab6tof",
         {"PG3_17541.xye"},
         true,
         {{"     1.200    0.00 22591.860    0.00", "     1.200    0.00 22591.860  101.00"},
          {"  101.00000  101.00000  101.00000", "    0.00000    0.00000    0.00000"},
          {"   4.150000   4.150000   4.150000", "   4.156900   4.156900   4.156900"}}});
    for (const Case &c : cases) {
        lkrn_test::Scratch_Dir dir;
        for (const char *f : c.files)
            fs::copy_file(Derivative_Examples / c.dir / f, dir.path() / f);
        std::string text =
            derivative_text(Derivative_Examples / c.dir / (std::string(c.code) + ".pcr"));
        for (const auto &[a, b] : c.edits) {
            const auto at = text.find(a);
            ASSERT_NE(at, std::string::npos) << a;
            text.replace(at, a.size(), b);
        }
        std::ofstream(std::string(c.code) + ".pcr") << text;
        SCOPED_TRACE(std::string(c.code) + " case " + std::to_string(&c - cases.data()));
        ASSERT_EQ(lkrn_test::run_refinement(c.code), 0);
        // The written-back control file leaves the background kind signed.
        t::Nba[0] = std::abs(t::Nba[0]);
        lkrn_codewords::Decode_Codewords();
        const std::map<int, Derivative_Ratio> ratios = derivative_ratios(c.tof);
        EXPECT_GE(ratios.size(), 10u);
        for (const auto &[n, r] : ratios) {
            bool metric = false;
            for (const char *m : {"p6 ", "p7 ", "p8 ", "p9 ", "p10 ", "p11 "})
                metric = metric || r.slots.find(m) != std::string::npos;
            const double tol = metric ? 0.02 : 0.01;
            EXPECT_NEAR(r.value, 1.0, tol) << "parameter " << n << " slots " << r.slots;
        }
        wa::Deallocate_Work_Arrays();
    }
}

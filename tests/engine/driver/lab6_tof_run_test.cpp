// A whole time-of-flight run of the shipped LaB6 example (NIST SRM 660b on
// POWGEN, bank 1 of its instrument file, back-to-back exponentials on a
// pseudo-Voigt): scale, background, two widths and the cell refined from a
// start 0.17 % below the certified cell, on a copy in a scratch folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/profile_pass.h"
#include "engine/profiles/tof_peaks.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace g = lkrn_run_globals;
namespace fs = std::filesystem;
namespace rn = lkrn_runtime;

namespace {

const fs::path Lab6_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";

using lkrn_test::lines_of;

// The first number after head on each line that starts with it.
std::vector<float> values_after(const fs::path &file, const std::string &head) {
    std::vector<float> v;
    for (const std::string &line : lines_of(file))
        if (line.compare(0, head.size(), head) == 0) {
            std::istringstream s(line.substr(head.size()));
            float x = 0.0f;
            if (s >> x)
                v.push_back(x);
            else
                v.push_back(-1.0f); // a field of stars
        }
    return v;
}

// The numbers of the line after the first line that starts with head.
std::vector<float> line_after(const fs::path &file, const std::string &head) {
    const std::vector<std::string> lines = lines_of(file);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].compare(0, head.size(), head) == 0) {
            std::istringstream s(lines[i + 1]);
            std::vector<float> v;
            for (float x; s >> x;)
                v.push_back(x);
            return v;
        }
    return {};
}

int run_lab6(const std::string &code) {
    return lkrn_test::run_refinement(code);
}

} // namespace

// Certified cell of SRM 660b: 4.1569 A. With the instrument file's calibration
// (DIFC 22591.86, ZERO 1.2) the run ends at 4.15710 in ten cycles, Rwp 11.0 %
// (23 % with the file's widths, Sig-2 and Gam-1 fixed).
TEST(Lab6_Tof_Run, RefinesTheCellOfTheStandardFromTheInstrumentCalibration) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"lab6tof.pcr", "PG3_17541.xye"})
        fs::copy_file(Lab6_Example / f, dir.path() / f);
    ASSERT_EQ(run_lab6("lab6tof"), 0);
    // No warning of the second decoding, and every convergence line names
    // the parameter of its largest shift.
    int unconverged = 0;
    for (const auto &m : lkrn_test::Captured_Messages) {
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
        EXPECT_EQ(m.find("error after modifying codes"), std::string::npos) << m;
        const auto at = m.find("Conv. not yet reached -> [Max] Shift(");
        if (at != std::string::npos) {
            ++unconverged;
            EXPECT_NE(m[at + 37], ')') << m;
        }
    }
    EXPECT_GE(unconverged, 3);

    const std::vector<float> chi2 =
        values_after("lab6tof.out", " => Global user-weigthed Chi2 (Bragg contrib.): ");
    ASSERT_GE(chi2.size(), 3u);
    EXPECT_LT(chi2.back(), 0.1f * chi2.front());
    int converged = 0;
    for (const std::string &line : lines_of(fs::path("lab6tof.out")))
        converged += line.find("Convergence reached at this CYCLE") != std::string::npos;
    EXPECT_EQ(converged, 1);

    EXPECT_LT(lkrn_test::final_rwp("lab6tof.out"), 12.0f);

    // The written-back control file and the run's own table.
    const std::vector<float> cell = line_after("lab6tof.pcr", "!     a          b");
    ASSERT_GE(cell.size(), 3u);
    EXPECT_NEAR(cell[0], 4.1569f, 1.0e-4f * 4.1569f);
    EXPECT_FLOAT_EQ(cell[1], cell[0]);
    EXPECT_FLOAT_EQ(cell[2], cell[0]);

    // The end-of-run table partitions the observed counts with the peaks' own
    // shape: its Bragg R-factor is the last cycle's.
    const std::vector<float> rb_cycle = values_after("lab6tof.out", " =>    Bragg R-factor:");
    const std::vector<float> rb_final = values_after("lab6tof.sum", " => Bragg R-factor:");
    ASSERT_FALSE(rb_cycle.empty());
    ASSERT_EQ(rb_final.size(), 1u);
    EXPECT_GT(rb_final[0], 0.0f);
    EXPECT_LT(rb_final[0], 20.0f);
    EXPECT_NEAR(rb_final[0], rb_cycle.back(), 0.01f * rb_cycle.back() + 0.05f);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// The Lorentzian width Gam-1 started low from the shipped start: the shifts of cycle 2 raise
// Chi2, the step is halved back, and the run reaches the shipped fit, Gam-1 where the shipped
// run puts it.
TEST(Lab6_Tof_Run, GamOneStartedLowReachesTheShippedFit) {
    const std::string shipped = "    0.0000   10.7486    0.0000     0.000     0.000";
    bool rose = false;
    auto run_from = [&](const std::string &gam) {
        lkrn_test::Scratch_Dir dir;
        for (const char *f : {"lab6tof.pcr", "PG3_17541.xye"})
            fs::copy_file(Lab6_Example / f, dir.path() / f);
        std::ifstream in("lab6tof.pcr");
        std::stringstream text;
        text << in.rdbuf();
        std::string pcr = text.str();
        const auto at = pcr.find(shipped);
        EXPECT_NE(at, std::string::npos);
        if (at != std::string::npos)
            pcr.replace(at, shipped.size(), gam);
        std::ofstream("lab6tof.pcr") << pcr;
        EXPECT_EQ(run_lab6("lab6tof"), 0);
        rose = false;
        for (const auto &m : lkrn_test::Captured_Messages)
            rose = rose || m.find(" => Chi2 rose at cycle   3") != std::string::npos;
        const std::vector<float> g = line_after("lab6tof.pcr", "!    Gam-2     Gam-1");
        const float gam1 = g.size() > 1 ? g[1] : -1.0f;
        const float rwp = lkrn_test::final_rwp("lab6tof.out");
        lkrn_work_arrays::Deallocate_Work_Arrays();
        return std::pair{rwp, gam1};
    };
    const auto fit = run_from(shipped);
    for (const char *start : {"    0.0000    0.0000    0.0000     0.000     0.000",
                              "    0.0000    1.0000    0.0000     0.000     0.000"}) {
        SCOPED_TRACE(start);
        const auto from = run_from(start);
        EXPECT_TRUE(rose);
        EXPECT_NEAR(from.first, fit.first, 0.02f);
        EXPECT_NEAR(from.second, fit.second, 0.05f * fit.second);
    }
}

namespace {

namespace wa = lkrn_work_arrays;
namespace t = lkrn_engine_tables;

// The profile of the pattern at the current values, the normal matrix with it.
std::vector<float> tof_pass() {
    auto &w = wa::Work_Arrays;
    const int n = lkrn_run_globals::Refined_Parameter_Count;
    for (int j = 0; j < n; ++j) {
        w.VX(static_cast<std::size_t>(j)) = 0.0f;
        for (int i = 0; i < n; ++i)
            w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = 0.0f;
    }
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    int ng = 0, nl = 0;
    lkrn_profile_pass::Profile_Pass_TOF(
        {lkrn_tof_peaks::Calc_Peaks_TOF, lkrn_tof_peaks::Calc_Yi_TOF}, 1, ng, nl);
    const int np = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    std::vector<float> yc(static_cast<std::size_t>(np));
    for (int i = 0; i < np; ++i)
        yc[static_cast<std::size_t>(i)] = wa::Point_Arrays.YC(static_cast<std::size_t>(i), 0);
    return yc;
}

} // namespace

// The width columns of the normal matrix, sum w D^2 over the points, against
// central differences of the profile, after one cycle of the example with
// Sig-1 refined too. Where the Gaussian's erfc argument passed 26.5 its
// e^(-y^2) lost its digits and the derivatives of the rising edges were
// tens of times too large, so the widths could not converge.
TEST(Lab6_Tof_Run, WidthColumnsOfTheNormalMatrixAreThoseOfTheProfile) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Lab6_Example / "PG3_17541.xye", dir.path() / "PG3_17541.xye");
    std::ifstream in(Lab6_Example / "lab6tof.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    auto replace = [&](const std::string &a, const std::string &b) {
        const auto at = text.find(a);
        ASSERT_NE(at, std::string::npos) << a;
        text.replace(at, a.size(), b);
    };
    replace("      81.00       0.00", "      81.00     111.00");
    replace("      10    !Number", "      11    !Number");
    replace("\n 20  0.10", "\n  1  0.10");
    std::ofstream("widths.pcr") << text;
    ASSERT_EQ(run_lab6("widths"), 0);
    lkrn_codewords::Decode_Codewords();
    tof_pass();
    // Scale, Sig-2, Gam-1, Sig-1 by their numbers and slots.
    const int number[4] = {7, 8, 9, 11}, slot[4] = {1, 3, 47, 4};
    double normal[4];
    for (int j = 0; j < 4; ++j)
        normal[j] = wa::Work_Arrays.RJAC(static_cast<std::size_t>(number[j] - 1),
                                         static_cast<std::size_t>(number[j] - 1));
    const auto &pa = wa::Point_Arrays;
    for (int j = 0; j < 4; ++j) {
        float &v = t::Phase_Param_Table.value(1, slot[j], 1);
        const float v0 = v, h = std::max(0.01f * std::fabs(v0), 0.01f);
        v = v0 + h;
        const std::vector<float> up = tof_pass();
        v = v0 - h;
        const std::vector<float> down = tof_pass();
        v = v0;
        double sum = 0;
        for (std::size_t i = 0; i < up.size(); ++i) {
            const double var = pa.VAR(i, 0);
            if (var <= 0 || pa.KR(i, 0) == lkrn_run_dimensions::Run_Dimensions.MaxREFLX)
                continue;
            const double d = (static_cast<double>(up[i]) - down[i]) / (2.0 * h);
            sum += d * d / var;
        }
        EXPECT_NEAR(normal[j], sum, 1.0e-3 * sum) << "slot " << slot[j];
    }
    wa::Deallocate_Work_Arrays();
}

// The intensity factor d^4 follows the refined cell: started from cells 0.17 %
// below and 0.19 % above the certified one, the run refines the same scale
// (it used to keep the starting cell's factors, the scale off by (a/a0)^4,
// 1.4 % between the two).
TEST(Lab6_Tof_Run, RefinedScaleDoesNotDependOnTheStartingCell) {
    float scale[2] = {0.0f, 0.0f};
    const char *cells[2] = {"   4.150000   4.150000   4.150000",
                            "   4.165000   4.165000   4.165000"};
    for (int i = 0; i < 2; ++i) {
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Lab6_Example / "PG3_17541.xye", dir.path() / "PG3_17541.xye");
        std::ifstream in(Lab6_Example / "lab6tof.pcr");
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string start = "   4.150000   4.150000   4.150000";
        const auto at = text.find(start);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, start.size(), cells[i]);
        std::ofstream("cell.pcr") << text;
        ASSERT_EQ(run_lab6("cell"), 0);
        const std::vector<float> v = line_after("cell.pcr", "!  Scale");
        ASSERT_FALSE(v.empty());
        scale[i] = v[0];
        const std::vector<float> cell = line_after("cell.pcr", "!     a          b");
        ASSERT_FALSE(cell.empty());
        EXPECT_NEAR(cell[0], 4.1571f, 1.0e-4f);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
    EXPECT_NEAR(scale[0], scale[1], 1.0e-3f * scale[0]);
}

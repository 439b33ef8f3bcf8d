/*
 * Checks the file written for one phase's share of the calculated profile against hand values,
 * Gaussian peaks and the sum over the phases. The fixture's Plot_Scenario member is constructed
 * before SetUp runs, so the phase names and the file-opening role set there replace what its
 * constructor put in place. A test lays down a scan, adds peaks where it needs them, and calls
 * write, which runs the writer and reads phase<ph>.sub back. Settings that scan also makes, such
 * as the constant-step flag, have to be changed after it.
 */
#include "engine/output/phase_contributions.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace pc = lkrn_phase_contributions;
namespace t = lkrn_engine_tables;
using lkrn_test::gaussian;
using lkrn_test::Peak;
using lkrn_test::Plot_Scenario;

class PhaseContributions : public ::testing::Test {
protected:
    void SetUp() override {
        t::Nph = 3;
        for (std::size_t k = 0; k < 3; ++k)
            t::Phase_Header[k].Name = "Phase";
        t::Phase_Header[2].Name = "Fe2O3 hematite";
        // The run files' option 19 opens unit 23 on phase<ph>.sub here.
        auto roles = lkrn_front_end::installed_roles();
        // Only this role is exchanged; the others stay as Plot_Scenario installed them. Status
        // Replace starts the file afresh, so a second write of the same phase leaves none of the
        // earlier lines.
        roles.Open_Run_Files = [](int nopf, int, int ph) {
            ASSERT_EQ(nopf, 19);
            lkrn_runtime::Open_Options o;
            o.status = lkrn_runtime::Status::Replace;
            o.action = lkrn_runtime::Action::Write;
            lkrn_runtime::open_unit(23, "phase" + lkrn_runtime::int_text(ph) + ".sub", o);
        };
        lkrn_front_end::install_roles(roles);
    }
    // The writer must have closed unit 23 by the time the file is read back, which the check makes
    // sure of.
    std::vector<std::string> write(int p, int ph, bool alt = false) {
        pc::Write_Phase_Contributions(p, ph, alt);
        EXPECT_FALSE(lkrn_runtime::unit_opened(23));
        return sc.file_lines("phase" + lkrn_runtime::int_text(ph) + ".sub");
    }
    Plot_Scenario sc;
};

TEST_F(PhaseContributions, ConstantStepHeaderAndRoundedCounts) {
    sc.scan(1, 2, 10.0f, 0.05f);
    t::Thmax[0] = 120.0f;
    // The zero shift of 0.02 is taken off both ends of the range in the header: 10 becomes 9.98
    // and 120 becomes 119.98.
    t::Pattern_Globals.value(1, 1) = 0.02f;
    t::Ipr[0] = 3;
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // There are no reflections here, so the counts are the background alone. Halves round away
    // from zero: 2.5 to 3 and -2.5 to -3.
    pa.BK(0, 0) = 2.5f;
    pa.BK(1, 0) = -2.5f;
    const auto lines = write(1, 3);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "    9.9800  0.050000  119.9800   ! Phase No:   3 Fe2O3 hematite" +
                            std::string(16, ' '));
    EXPECT_EQ(lines[1], "       3      -3");
    EXPECT_EQ(lkrn_test::Captured_Messages.back(), " Contribution to Yi for phase: ");
}

// The bare contributions of the phases plus the background give YC back.
TEST_F(PhaseContributions, PhasesAndBackgroundAddUpToTheProfile) {
    t::Nph = 2;
    sc.scan(1, 120, 20.0f, 0.05f);
    t::Constant_Step[0] = 0;
    t::Ipr[0] = 2;
    sc.peaks(1, {{1, 21.0f, 0.2f, 40.0f}, {2, 21.3f, 0.3f, 70.0f}, {1, 23.5f, 0.25f, 20.0f}});
    auto &pa = lkrn_work_arrays::Point_Arrays;
    for (int i = 0; i < 120; ++i)
        pa.BK(i, 0) = 15.0f + 0.1f * static_cast<float>(i);
    const auto one = write(1, 1);
    // Phase 2 has to be written last, because the VAR check below compares with the phase written
    // last.
    const auto two = write(1, 2);
    ASSERT_EQ(one.size(), 121u);
    EXPECT_EQ(one[0], "! Phase No:   1 Phase" + std::string(25, ' '));
    for (int i = 0; i < 120; ++i) {
        float x1 = 0, v1 = 0, x2 = 0, v2 = 0;
        ASSERT_EQ(lkrn_runtime::read_fmt(one[i + 1], "(f14.6,f14.4)", {x1, v1}), 0);
        ASSERT_EQ(lkrn_runtime::read_fmt(two[i + 1], "(f14.6,f14.4)", {x2, v2}), 0);
        EXPECT_FLOAT_EQ(x1, pa.TXV(i, 0));
        EXPECT_NEAR(v1 + v2 + pa.BK(i, 0), pa.YC(i, 0) + pa.BK(i, 0), 1e-3) << i;
        EXPECT_NEAR(pa.VAR(i, 0), v2, 1e-4) << i; // the last phase written
    }
}

TEST_F(PhaseContributions, AlternateIntensitiesAbscissaeAndDataKinds) {
    t::Nph = 1;
    sc.scan(1, 3, 59.9f, 0.1f);
    t::Constant_Step[0] = 0;
    t::Ipr[0] = 2;
    sc.peaks(1, {{1, 60.0f, 0.2f, 10.0f}});
    auto &pa = lkrn_work_arrays::Point_Arrays;
    // The second intensity of reflection 1 sits at BK(MaxPOINT - MaxREFLX + 1).
    pa.BK(lkrn_test::Plot_MaxPOINT - lkrn_test::Plot_MaxREFLX, 0) = 30.0f;
    t::Pattern_Globals.value(1, 3) = 0.1f;
    auto lines = write(1, 1, true);
    ASSERT_EQ(lines.size(), 4u);
    float x = 0, v = 0;
    ASSERT_EQ(lkrn_runtime::read_fmt(lines[2], "(f14.6,f14.4)", {x, v}), 0);
    EXPECT_NEAR(x, 60.0 - 0.1 * 0.5, 2e-6); // sin(theta), not sin(2theta)
    // The peak itself moves by SySin sin(2theta).
    const double shift = 0.1 * std::sin(120.0 * M_PI / 180.0);
    // The shift is about 0.0866, where a Gaussian of width 0.2 is about 2.79: some 83.8 with the
    // alternate intensity 30, and 27.9 with the plain intensity 10 below.
    EXPECT_NEAR(v, 30.0 * gaussian(shift, 0.2), 5e-5 * v);
    lines = write(1, 1, false);
    ASSERT_EQ(lkrn_runtime::read_fmt(lines[2], "(f14.6,f14.4)", {x, v}), 0);
    EXPECT_NEAR(v, 10.0 * gaussian(shift, 0.2), 5e-5 * v);
    // Energy-dispersive data with their own abscissae: the header alone.
    t::Uni[0] = 2;
    lines = write(1, 1, false);
    EXPECT_EQ(lines.size(), 1u);
}

} // namespace

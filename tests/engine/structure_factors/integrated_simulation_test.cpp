// The simulations of integrated-intensity patterns: the single-crystal values
// against the least-squares pass, ICOD 0, untreated phase types, the
// observed-over-calculated factors of the flipping-ratio simulation, and the
// message lines of a calculation-only cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/form_factors/form_factors.h"
#include "engine/model/run_dimensions.h"
#include "engine/structure_factors/integrated_intensities.h"
#include "engine/structure_factors/integrated_simulation.h"
#include "library/runtime/units.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sim = lkrn_integrated_simulation;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

// Phase 1: one neutron atom at the origin (b 10, Biso 0) in P 1; reflection i
// (processing order, index MaxREFLX - i) is (1 0 0), (0 1 0), (0 0 1) with the
// metric chosen so that F2 = 100 exp(-2 ss) is f2[i] (Biso 1).
void phase(const std::array<float, 3> &f2, const std::array<float, 3> &fobs,
           const std::array<float, 3> &sig) {
    // clear_tables comes first because the settings below would be lost if it ran later. Tests
    // call this function again for each case, so that results stored by one case do not reach the
    // next.
    clear_tables();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.MaxREFLX = Max_Refl;
    d.MaxPOINT = 2 * Max_Refl;
    d.NPATT = 1;
    set_phase_group(1, "P 1");
    t::Nph = 1;
    t::Phase_Header[0].Nat = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    add_neutron_species(1, 1, 10.0f);
    // Occupancy 1 and an isotropic displacement of 1 give F = 10 exp(-ss) for the atom at the
    // origin. Its square, 100 exp(-2 ss), is the value the metric is solved from below.
    set_atom(1, {"A", "", {0, 0, 0}, 1, 1.0f, {}}, 1);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Nref_Int[0][0] = 3;
    t::Itypdata[0][0] = 0;
    t::N_Sigma[0][0] = 0;
    t::Sigma_Scaling[0][0] = 0;
    t::Weight_Factor[0][0] = 1;
    t::W_PAT[0] = 1;
    t::Iwg[0] = 0;
    t::Propagation_Vectors[0] = {};
    // The scale in slot 1 and the metric in slots 6 to 8 are written after this loop, which would
    // otherwise reset them to 0.
    for (int s = 1; s <= 40; ++s) {
        t::Phase_Param_Table.value(1, s, 1) = 0;
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
    }
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    auto &ra = wa::Reflection_Arrays;
    const std::array<std::array<int, 3>, 3> hkl{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    for (int i = 0; i < 3; ++i) {
        const auto ri = static_cast<std::size_t>(Max_Refl - 1 - i);
        const auto &m = hkl[static_cast<std::size_t>(i)];
        // Packs the indices in base 256 with an offset of 128, so negative indices stay
        // non-negative in their byte. An index must lie in -128 to 127. (1 0 0) gives 129 * 65536
        // + 128 * 256 + 128 = 8487040.
        ra.IREFS(ri, 0) = (m[0] + 128) * 65536 + (m[1] + 128) * 256 + (m[2] + 128);
        ra.IHKL(ri, 0) = 0;
        ra.ICOD(ri, 0) = 1;
        wa::Point_Arrays.IWW(ri, 0) = 0;
        ra.FOBS(ri, 0) = fobs[static_cast<std::size_t>(i)];
        ra.SIGM(ri, 0) = sig[static_cast<std::size_t>(i)];
        // -1 is a value that neither FF nor CORR takes in these tests. A later 0 or 1 therefore
        // proves that the simulation stored it.
        ra.FF(ri, 0) = -1.0f;
        ra.CORR(ri, 0) = -1.0f;
        // Solves F2 = 100 exp(-2 ss) for ss = (sin(theta)/lambda)^2. Since ss = 1 / (4 d^2), the
        // metric element of the axis is 4 ss: f2 = 90 gives ss = 0.0527 and 0.2107. An f2 of 100
        // or more would make the element zero or negative.
        const double ss =
            -0.5 * std::log(static_cast<double>(f2[static_cast<std::size_t>(i)]) / 100.0);
        t::Phase_Param_Table.value(1, 6 + i, 1) = static_cast<float>(4.0 * ss);
    }
    lkrn_run_globals::Integrated_Intensity_Pattern[0] = true;
}

// Calculated value of reflection i in processing order, using the same reversed row as phase().
float FF(int i) {
    return wa::Reflection_Arrays.FF(static_cast<std::size_t>(Max_Refl - 1 - i), 0);
}

// The reflection arrays, the message capture and the scratch directory are renewed for each test.
// TearDown resets the global switches that the tests set, since tests of other groups in the same
// program read them too.
class Simulation : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir_;
    void SetUp() override {
        allocate_arrays();
        lkrn_test::install_capture_roles();
    }
    void TearDown() override {
        t::Cry = 0;
        t::Itypdata[0][0] = 0;
        t::Int_Data_Type[0][0] = 0;
        t::Phase_Header[0].Jbt = 0;
        t::Hkl[0] = 0;
        // phase() marks pattern 1 as one of integrated intensities, and this takes the mark back.
        lkrn_run_globals::Integrated_Intensity_Pattern[0] = false;
        lkrn_run_globals::Cycle_Number = 0;
    }
};

TEST_F(Simulation, SingleCrystalValuesEqualThePassAndIncludeExcludedReflections) {
    phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
    // Row Max_Refl - 2 is reflection 1, counted from 0. The change must follow phase(), which sets
    // ICOD to 1.
    wa::Reflection_Arrays.ICOD(Max_Refl - 2, 0) = 0; // (0 1 0) excluded
    sim::Simulate_Single_Crystal(1);
    EXPECT_NEAR(FF(0), 90.0f, 1e-3f);
    EXPECT_NEAR(FF(1), 55.0f, 1e-3f); // evaluated although ICOD is 0
    EXPECT_NEAR(FF(2), 25.0f, 1e-3f);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(wa::Reflection_Arrays.CORR(static_cast<std::size_t>(Max_Refl - 1 - i), 0), 1.0f);
    // The simulated values are saved because the least-squares pass writes to the same FF array.
    // The comparison is exact, so both routes have to produce the same single-precision result.
    const float f0 = FF(0), f2 = FF(2);
    sfac::Calc_Integrated_Intensities(1, 1);
    EXPECT_EQ(FF(0), f0);
    EXPECT_EQ(FF(2), f2);
    EXPECT_EQ(FF(1), 0.0f); // the pass leaves ICOD 0 out
}

TEST_F(Simulation, UntreatedPhaseTypesStoreZeroAndSayWhich) {
    // The three types expect the same outcome: zeros in FF and one message for the phase. phase()
    // puts FF back to -1 before each, so a zero cannot stem from the previous type.
    for (int jbt : {15, -15, 2}) {
        phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
        t::Phase_Header[0].Jbt = jbt;
        lkrn_test::Captured_Messages.clear();
        sim::Simulate_Single_Crystal(1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(FF(i), 0.0f) << jbt;
        ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
        EXPECT_EQ(lkrn_test::Captured_Messages[0],
                  " => No single-crystal simulation for phase type Jbt = " +
                      lkrn_runtime::int_text(jbt) + ": FF = 0 for phase 1");
    }
}

TEST_F(Simulation, FlippingRatioFactorsAreObservedOverCalculatedSums) {
    // scale multiplies the calculated sum and factor is the expected quotient. ipow 1 declares
    // data with groups. The calculated values are 90, 55 and 25 in all the cases.
    struct Case {
        std::array<float, 3> fobs, sig;
        float nsig, scale, factor;
        int ipow = 0;
    };
    // Sums over the observations that pass FOBS >= N_Sigma * SIGM; a negative
    // FOBS carries its value on to the next observation where the data have groups.
    const Case cases[] = {
        {{180, 110, 50}, {1, 1, 1}, 0, 1.0f, 340.0f / 170.0f},
        {{180, 110, 50}, {1, 1, 1}, 0, 2.0f, 340.0f / 340.0f},
        {{-1, 290, 50}, {1, 1, 1}, 0, 1.0f, 340.0f / 170.0f, 1}, // group of (1 0 0) and (0 1 0)
        {{-1, 290, 50}, {1, 1, 1}, 0, 1.0f, 340.0f / 80.0f},     // no groups in iPow 0
        {{100, 110, 50}, {1, 1, 60}, 1, 1.0f, 210.0f / 145.0f},  // the last fails
        {{10, 10, 10}, {20, 20, 20}, 1, 1.0f, 0.0f},             // every one fails
    };
    // With groups, the rows -1 and 290 form one observation of 90 + 55, so the quotient is (290 +
    // 50) / 170 = 2. Without groups the first row drops out and leaves 340 / (55 + 25) = 4.25.
    // When no observation passes the limit the result is 0, not a division by zero.
    for (const auto &c : cases) {
        phase({90, 55, 25}, c.fobs, c.sig);
        t::N_Sigma[0][0] = c.nsig;
        t::Int_Data_Type[0][0] = c.ipow;
        t::Phase_Param_Table.value(1, 1, 1) = c.scale;
        sim::Flip_Ratio_Factors_Type f;
        // -5 is no possible quotient here, so an entry that still holds it was not written.
        f.fill(-5.0f);
        sim::Simulate_Flipping_Ratios(1, f);
        EXPECT_NEAR(f[0], c.factor, 1e-5f) << c.fobs[0] << " " << c.nsig;
        EXPECT_EQ(f[1], -5.0f); // phases not treated are left
    }
}

// In a calculation-only run (Cry 4) the computed ratios take the place of FOBS. The starting value
// 7 differs from the expected 1, so the replacement is visible.
TEST_F(Simulation, CalculationOnlyFlippingRatiosBecomeTheObservations) {
    // With q = 0 every flipping ratio is 1.
    for (float nsig : {0.0f, 3.0f}) {
        phase({90, 55, 25}, {7, 7, 7}, {0.5f, 0.5f, 0.5f});
        t::Phase_Header[0].Jbt = 10;
        t::Itypdata[0][0] = 2;
        t::Cry = 4;
        t::N_Sigma[0][0] = nsig;
        lkrn_form_factors::Flipping_Ratio_Settings = {};
        // One entry per row of the reflection arrays, since the reflections sit at the top rows up
        // to Max_Refl - 1. The table is global and is emptied at the end of each pass.
        lkrn_form_factors::Flipping_Ratio_Data[0].assign(Max_Refl, {});
        for (auto &d : lkrn_form_factors::Flipping_Ratio_Data[0])
            d.q = 0.0f;
        sim::Flip_Ratio_Factors_Type f{};
        sim::Simulate_Flipping_Ratios(1, f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(FF(i), 1.0f, 1e-6f);
            // Compared for exact equality, because FOBS should be a copy of FF and not a second
            // calculation.
            EXPECT_EQ(wa::Reflection_Arrays.FOBS(static_cast<std::size_t>(Max_Refl - 1 - i), 0),
                      FF(i));
            EXPECT_EQ(wa::Reflection_Arrays.CORR(static_cast<std::size_t>(Max_Refl - 1 - i), 0),
                      1.0f);
        }
        // 1 < 3 * 0.5: every reflection fails the test and the factor is 0.
        EXPECT_EQ(f[0], nsig == 0.0f ? 1.0f : 0.0f) << nsig;
        lkrn_form_factors::Flipping_Ratio_Data[0].clear();
    }
}

// Goes through the driver that loops over the patterns. It picks the message from the data kind,
// Itypdata 0 or 2, and then runs the matching simulation.
TEST_F(Simulation, CycleWritesTheLineOfTheDataKind) {
    phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
    t::Cry = 4;
    sim::Simulate_Integrated_Patterns();
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0], " Simulation of single crystal intensities");
    EXPECT_NEAR(FF(0), 90.0f, 1e-3f);
    // Flipping ratios: FOBS 7 is replaced by the calculated 1.
    t::Phase_Header[0].Jbt = 10;
    t::Itypdata[0][0] = 2;
    lkrn_form_factors::Flipping_Ratio_Data[0].assign(Max_Refl, {});
    // Without this the message of the first run would still be stored and the count of 1 would
    // fail.
    lkrn_test::Captured_Messages.clear();
    sim::Simulate_Integrated_Patterns();
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0], " Simulation of flipping ratios");
    lkrn_form_factors::Flipping_Ratio_Data[0].clear();
}

TEST_F(Simulation, DomainLineInTheFirstCycleOnly) {
    // A crystal-and-magnetic phase with a two-domain set: the nuclear
    // fundamental gets the domain line (magnetic part 0: no magnetic matrices).
    const std::string file = "sim_mdom.hkl";
    for (int cycle : {1, 2}) {
        phase({90, 55, 25}, {100, 50, 25}, {10, 5, 5});
        t::Phase_Header[0].Jbt = 10;
        // Slots count from 1, so slot 1 refers to element 0 of Magnetic_Domain_Set, which is
        // filled next.
        t::Phase_Commands[0].Domain_Set_Slot = 1;
        auto &set = t::Magnetic_Domain_Set[0];
        set = {};
        set.Num_Domains = 2;
        t::Hkl[0] = 10;
        lkrn_run_globals::Cycle_Number = cycle;
        lkrn_runtime::Open_Options o;
        o.status = lkrn_runtime::Status::Replace;
        // The test opens the unit in both cycles. An empty file in cycle 2 thus means that nothing
        // was written, not that the file was absent.
        lkrn_runtime::open_unit(sfac::Domain_Contribution_Unit, file, o);
        sim::Simulate_Single_Crystal(1);
        lkrn_runtime::close_unit(sfac::Domain_Contribution_Unit);
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        if (cycle == 1) {
            // One line for each of the three reflections. The magnetic columns are 0 and the first
            // line starts with the indices of (1 0 0).
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[0], "   1.00   0.00   0.00    0.0000    0.0000    0.0000");
        } else {
            EXPECT_TRUE(lines.empty());
        }
        // The intensity is the same in both cycles: writing the domain lines does not alter the
        // result.
        EXPECT_NEAR(FF(0), 90.0f, 1e-3f);
        std::filesystem::remove(file);
    }
    // Undoes the domain set in the global tables, which TearDown does not touch.
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    t::Magnetic_Domain_Set[0] = {};
}

} // namespace

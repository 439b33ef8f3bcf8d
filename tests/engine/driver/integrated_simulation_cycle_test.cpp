// A calculation-only run of integrated intensities (Cry 4) goes through the
// cycle loop: each cycle simulates the pattern, with its message line, and
// the cycle results follow.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../structure_factors/sf_support.h"
#include "engine/driver/refinement_cycles.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "library/runtime/text_units.h"
#include "tests/engine/driver/cycles_test_support.h"

namespace {

namespace ct = lkrn_cycles_test;
namespace rcyc = lkrn_refinement_cycles;
namespace wa = lkrn_work_arrays;
using namespace sf_test;

int results_calls = 0;

TEST(Integrated_Simulation_Cycle, CalculationOnlyRunSimulatesEachCycle) {
    // A run starts from the reset: the output and job codes of earlier runs
    // (a live plot, a pattern calculation) must not reach this one.
    lkrn_run_state::Reset_Run_State();
    allocate_arrays();
    clear_tables();
    ct::install_recording_roles();
    lkrn_runtime::open_text_unit(lkrn_run_globals::Listing_Unit);
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.MaxREFLX = Max_Refl;
    d.MaxPOINT = 2 * Max_Refl;
    d.NPATT = 1;
    d.NPTS[0] = 0;
    // One neutron atom in P 1 and one reflection (1 0 0) with F2 = 100 exp(-2 ss) = 90.
    set_phase_group(1, "P 1");
    t::Nph = 1;
    t::Phase_Header[0].Nat = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    add_neutron_species(1, 1, 10.0f);
    set_atom(1, {"A", "", {0, 0, 0}, 1, 1.0f, {}}, 1);
    t::Nref_Int[0][0] = 1;
    t::Itypdata[0][0] = 0;
    for (int s = 1; s <= 40; ++s)
        t::Phase_Param_Table.value(1, s, 1) = 0;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    t::Phase_Param_Table.value(1, 6, 1) = static_cast<float>(-2.0 * std::log(0.9));
    auto &ra = wa::Reflection_Arrays;
    ra.IREFS(Max_Refl - 1, 0) = 129 * 65536 + 128 * 256 + 128;
    ra.ICOD(Max_Refl - 1, 0) = 1;
    lkrn_run_globals::Integrated_Intensity_Pattern[0] = true;
    t::Pattern_Flag[0] = 1;
    t::Cry = 4;
    t::NCY = 1;
    t::Job[0] = 0; // a refinement job: a pattern calculation ends the cycle before its results
    auto routines = rcyc::Default_Cycle_Routines();
    results_calls = 0;
    routines.Write_Cycle_Results = [](int, int) { ++results_calls; };
    int abnormal = 0;
    lkrn_run_globals::Refined_Parameter_Count = 0;
    rcyc::Refinement_Cycles(abnormal, 0, &routines);
    EXPECT_EQ(abnormal, 0);
    int simulations = 0;
    for (const auto &m : ct::Messages) {
        EXPECT_EQ(m.rfind("STOP", 0), std::string::npos) << m;
        simulations += m == " Simulation of single crystal intensities";
    }
    EXPECT_EQ(simulations, 1);
    EXPECT_GE(results_calls, 1);
    EXPECT_NEAR(ra.FF(Max_Refl - 1, 0), 90.0f, 1e-3f);
    lkrn_run_globals::Integrated_Intensity_Pattern[0] = false;
    t::Cry = 0;
    t::NCY = 0;
    t::Nref_Int[0][0] = 0;
}

} // namespace

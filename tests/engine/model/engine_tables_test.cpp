// Slot tables: every (phase, pattern) run of slots is contiguous, patterns are
// whole blocks, and the reset gives the job fields their defaults.
#include "engine/model/engine_tables.h"

#include <gtest/gtest.h>

#include "engine/model/run_state.h"

namespace t = lkrn_engine_tables;

TEST(Engine_Tables, PhaseSlotsOfOnePatternAreContiguous) {
    using P = t::Phase_Param_Table_Type;
    EXPECT_EQ(P::index(1, 1, 1), 0u);
    EXPECT_EQ(P::index(3, 2, 5) - P::index(3, 1, 5), 1u);
    EXPECT_EQ(P::index(4, 1, 2) - P::index(3, t::Phase_Slots, 2), 1u);
    EXPECT_EQ(P::index(1, 1, 2), P::Entries_Per_Pattern);
    EXPECT_EQ(P::index(t::Max_Phases, t::Phase_Slots, t::Max_Patterns), P::Entries - 1);
    EXPECT_EQ(t::Atom_Param_Table_Type::index(5, 1), 4u); // atoms of all phases in one sequence
}

TEST(Engine_Tables, ResetGivesTheJobFieldsTheirDefaults) {
    t::Job.fill(0);
    t::Npr.fill(0);
    t::Nba[3] = 5;
    t::Nph = 2;
    lkrn_run_state::Reset_Run_State();
    EXPECT_EQ(t::Job[0], 2);
    EXPECT_EQ(t::Job[79], 2);
    EXPECT_EQ(t::Npr[79], 7);
    EXPECT_EQ(t::Nba[3], 0);
    EXPECT_EQ(t::Nph, 0);
    EXPECT_EQ(t::Lambda[0], (std::array<float, 2>{1.54056f, 1.54439f}));
    EXPECT_EQ(t::Lambda_Weight[0][1], 0.5f);
    EXPECT_EQ(t::Lambda[1][0], 0.0f);
    EXPECT_EQ(t::Lambda_Weight[79][1], 0.0f);
    EXPECT_EQ(t::Bkpos[79], 40.0f);
    EXPECT_EQ(t::Wdt[79], 8.0f);
    EXPECT_EQ(t::Cthm[79], 0.91f);
}

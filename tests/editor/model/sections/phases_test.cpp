/*
 * Covers the phase list of the editor: the kind entries, adding and deleting, storing one phase's
 * fields, and the contribution flag of a lone phase. Add and Delete take the current position and
 * return the one to show next, changing the count Nph on the way. Store_Phase keeps the held value
 * where the entry gives nothing usable.
 */
#include "editor/model/sections/phases.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Phases_Test = lkrn_test::Small_Model_Test;

TEST_F(Phases_Test, KindEntriesAndTheSymmetryModesKind) {
    const struct {
        int jbt, entry;
    } cases[] = {{0, 1}, {1, 2},   {-1, 3},   {2, 4},   {-2, 5},   {3, 6}, {-3, 7}, {4, 8},
                 {5, 9}, {10, 10}, {-10, 11}, {15, 12}, {-15, 13}, {6, 0}, {7, 0}};
    // Both directions are checked on each row. Jbt 6 and 7 have no entry and give 0, and entry 0
    // turns back into the fallback passed in, here 99.
    for (const auto &c : cases) {
        EXPECT_EQ(v::Phase_Kind_Entry(c.jbt), c.entry) << c.jbt;
        EXPECT_EQ(v::Phase_Kind_Jbt(c.entry, 99), c.entry == 0 ? 99 : c.jbt) << c.jbt;
    }
    EXPECT_EQ(v::Phase_Kind_Jbt(14, 99), 99);
}

// Delete of a middle phase moves the next one into its place; at sixteen Add does nothing.
TEST_F(Phases_Test, AddAndDeleteKeepTheOrderAndTheLimit) {
    for (int f = 1; f <= t::Max_Phases; ++f) {
        ASSERT_EQ(v::Phases_Add(f - 1), f);
        t::Phase_Header(f).Name = "phase " + std::to_string(f);
    }
    EXPECT_EQ(v::Phases_Add(t::Max_Phases), t::Max_Phases);
    EXPECT_EQ(t::Nph, t::Max_Phases);
    EXPECT_EQ(v::Phases_Delete(2), 2);
    EXPECT_EQ(t::Nph, t::Max_Phases - 1);
    EXPECT_EQ(t::Phase_Header(2).Name, "phase 3");
    // Deleting the last phase, 15, moves the position back to the new last one, 14.
    EXPECT_EQ(v::Phases_Delete(t::Nph), t::Max_Phases - 2);
    EXPECT_EQ(v::Phases_Delete(0), 0);
}

// The name is cut to 164 characters; no kind entry keeps the kind; the automatic weight
// coefficient is 0, one of the user that did not read keeps the one held.
TEST_F(Phases_Test, StoreKeepsWhatDidNotRead) {
    t::Nph = 1;
    auto &h = t::Phase_Header(1);
    // Jbt 6 has no list entry, so it loads as kind 0, which the store below must not write back as
    // a kind.
    h.Jbt = 6;
    h.ATZ = 250.0f;
    v::Phase_Entry e = v::Load_Phase(1);
    EXPECT_EQ(e.kind, 0);
    EXPECT_TRUE(e.atz_by_user);
    EXPECT_EQ(e.atz, 250.0f);
    e.name = std::string(200, 'x');
    e.atz.reset();
    v::Store_Phase(1, e);
    EXPECT_EQ(h.Name.size(), 164u);
    EXPECT_EQ(h.Jbt, 6);
    EXPECT_FLOAT_EQ(h.ATZ, 250.0f);
    v::Store_Phase(1, {"LaMnO3", 3, true, 12.5f});
    EXPECT_EQ(h.Jbt, -1);
    EXPECT_FLOAT_EQ(h.ATZ, 12.5f);
    // The typed 12.5 is ignored without the user flag. The 0 stored instead is what makes the next
    // load report an automatic coefficient.
    v::Store_Phase(1, {"LaMnO3", 3, false, 12.5f});
    EXPECT_FLOAT_EQ(h.ATZ, 0.0f);
    EXPECT_FALSE(v::Load_Phase(1).atz_by_user);
}

TEST_F(Phases_Test, OnePhaseInOnePatternContributes) {
    t::Nph = 1;
    // With two patterns the flag stays 0; it is set only once the count drops to one.
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    v::Single_Contribution();
    EXPECT_EQ(t::Phase_Pattern(1, 1).Contr, 0);
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    v::Single_Contribution();
    EXPECT_EQ(t::Phase_Pattern(1, 1).Contr, 1);
}

} // namespace

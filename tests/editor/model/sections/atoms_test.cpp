#include "editor/model/sections/atoms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Atoms_Section_Test = lkrn_test::Small_Model_Test;

v::Atom_Row row(const std::string &label, float x) {
    v::Atom_Row a;
    a.label = label;
    a.typ = "O";
    a.set(1, x, 0.0f);
    return a;
}

// Two phases: "A1", "A2" in the first, "B1" (x 0.75) in the second.
void two_phases() {
    t::Nph = 2;
    t::Phase_Header(1).Nat = 2;
    t::Phase_Header(2).Nat = 1;
    t::Atom(1) = "A1";
    t::Atom(2) = "A2";
    t::Atom(3) = "B1";
    t::Atom_Param_Table.value(3, 1) = 0.75f;
    t::Spc(3) = 4;
}

// The atoms of the later phase follow the change of count: a grown phase puts its new atom in
// between, a shrunk one hands the later phase nothing of its own.
TEST_F(Atoms_Section_Test, ACountChangeMovesTheLaterPhasesAtoms) {
    two_phases();
    ASSERT_TRUE(v::Store_Phase_Atoms(1, {row("A1", .1f), row("A2", .2f), row("A3", .3f)}, nullptr));
    EXPECT_EQ(t::Phase_Header(1).Nat, 3);
    EXPECT_EQ(t::Atom(3), "A3");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(3, 1), 0.3f);
    EXPECT_EQ(t::Spc(3), 0);
    EXPECT_EQ(t::Atom(4), "B1");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(4, 1), 0.75f);
    EXPECT_EQ(t::Spc(4), 4);

    ASSERT_TRUE(v::Store_Phase_Atoms(1, {row("A1", .1f)}, nullptr));
    EXPECT_EQ(t::Atom(2), "B1");
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(2, 1), 0.75f);
    EXPECT_EQ(t::Phase_Header(2).Nat, 1);
    // Slots a row does not give keep what the model holds.
    t::Atom_Param_Table.value(1, 2) = 0.5f;
    ASSERT_TRUE(v::Store_Phase_Atoms(1, {row("A1", .15f)}, nullptr));
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 2), 0.5f);
}

// The model holds 830 atoms over all phases: a count that would pass them stores nothing.
TEST_F(Atoms_Section_Test, CountsPastTheModelsAtomsAreRefused) {
    two_phases();
    t::Phase_Header(2).Nat = 827;
    EXPECT_EQ(v::Atoms_With_Count(1, 3), 830);
    EXPECT_EQ(v::Atoms_With_Count(1, 4), 831);
    EXPECT_FALSE(v::Store_Phase_Atoms(1, std::vector<v::Atom_Row>(4), nullptr));
    EXPECT_EQ(t::Phase_Header(1).Nat, 2);
    EXPECT_EQ(t::Atom(1), "A1");
    EXPECT_TRUE(v::Store_Phase_Atoms(1, std::vector<v::Atom_Row>(3), nullptr));
    EXPECT_EQ(t::Phase_Header(1).Nat, 3);
}

// A phase's shape records are replaced in place among the others', and every SASH atom's
// species is renumbered to its record over all phases.
TEST_F(Atoms_Section_Test, SashShapesReplacedInPlaceAndSpeciesRenumbered) {
    t::Nph = 2;
    t::Phase_Header(1).Nat = 1;
    t::Phase_Header(2).Nat = 1;
    for (int a : {1, 2}) {
        t::Typ(a) = "SASH";
        t::N_t(a) = 4;
    }
    t::Sash_Shape_Table.resize(2);
    t::Sash_Shape_Table[0].kind = "klj";
    t::Sash_Shape_Table[1].nterms = 7; // the second phase's
    v::Atom_Row plain = row("O1", .1f), sash = row("S1", .2f);
    sash.typ = "SASH";
    sash.n_t = 4;
    v::Sash_Rows shape;
    shape.kind = "ylmp";
    shape.nterms = 1;
    shape.matrix[0][1] = 2.0f; // row 1, column 2: the second of column-by-column storage
    ASSERT_TRUE(v::Store_Phase_Atoms(1, {plain, sash}, nullptr));
    EXPECT_EQ(v::Sash_Shapes_Before(3), 1);
    const std::vector<v::Sash_Rows> shapes{shape, shape};
    ASSERT_TRUE(v::Store_Phase_Atoms(1, {sash, sash}, &shapes));
    ASSERT_EQ(t::Sash_Shape_Table.size(), 3u);
    EXPECT_EQ(t::Sash_Count, 3);
    EXPECT_EQ(t::Sash_Shape_Table[0].kind, "ylmp");
    EXPECT_FLOAT_EQ(t::Sash_Shape_Table[0].frame[3], 2.0f);
    EXPECT_EQ(t::Sash_Shape_Table[1].nterms, 1);
    EXPECT_EQ(t::Sash_Shape_Table[2].nterms, 7);
    EXPECT_TRUE(v::Has_Sash_Shape(3));
    EXPECT_EQ(t::Spc(1), 1);
    EXPECT_EQ(t::Spc(2), 2);
    EXPECT_EQ(t::Spc(3), 3);
}

// The second phase's atoms follow the first's; a row past its stored atoms is a new one.
TEST_F(Atoms_Section_Test, EditedPhaseReadsItsOwnAtomsOnly) {
    two_phases();
    t::Mag(3) = 2;
    t::N_t(3) = 4;
    t::Atom_Param_Table.code(3, 1) = 21.0f;
    t::Atom(4) = "NEXT"; // beyond every phase
    t::Atom_Param_Table.value(4, 1) = 9.0f;
    EXPECT_EQ(v::Phase_Atom_Offset(1), 0);
    EXPECT_EQ(v::Phase_Atom_Offset(2), 2);
    const auto p = v::detail::Edited_Phase::Of(2);
    EXPECT_EQ(p.count(), 1);
    EXPECT_EQ(p.label(1), "B1");
    EXPECT_FLOAT_EQ(p.value(1, 1), 0.75f);
    EXPECT_FLOAT_EQ(p.code(1, 1), 21.0f);
    EXPECT_EQ(p.mag(1), 2);
    EXPECT_EQ(p.n_t(1), 4);
    EXPECT_EQ(p.spc(1), 4);
    EXPECT_FALSE(p.stored(2));
    EXPECT_EQ(p.label(2), "");
    EXPECT_FLOAT_EQ(p.value(2, 1), 0.0f);
    t::Phase_Header(2).Nat = -1;
    EXPECT_EQ(v::detail::Edited_Phase::Of(2).count(), 0);
}

// Each atom's further moment sets are stored with it, after the earlier phases' atoms; a count
// past the model's atoms stores neither.
TEST_F(Atoms_Section_Test, MomentSetsStoredWithTheirAtoms) {
    two_phases();
    v::Moment_Sets sets;
    sets.count = 2;
    sets.dep = {1, 2, 0, 0, 0, 0};
    sets.dvek = {3, 4, 0, 0, 0, 0};
    ASSERT_TRUE(v::Store_Moment_Set_Atoms(2, {row("B1", .5f), row("B2", .6f)}, {sets, {}}));
    EXPECT_EQ(lkrn_results_state::Displacement_Waves(3), 2);
    EXPECT_EQ(t::Dvek[2][1], 4);
    const auto p = v::detail::Edited_Phase::Of(2);
    const v::Moment_Sets again = v::Load_Moment_Sets(p, 1);
    EXPECT_EQ(again.count, 2);
    EXPECT_EQ(again.dep[1], 2);
    EXPECT_EQ(v::Load_Moment_Sets(p, 2).count, 0);
    EXPECT_EQ(v::Load_Moment_Sets(p, 3).count, 0);
    lkrn_results_state::Displacement_Waves(3) = 9; // more than a file holds
    EXPECT_EQ(v::Load_Moment_Sets(p, 1).count, v::Max_Moment_Sets);

    t::Phase_Header(1).Nat = 827;
    EXPECT_FALSE(
        v::Store_Moment_Set_Atoms(2, std::vector<v::Atom_Row>(4), std::vector<v::Moment_Sets>(4)));
    EXPECT_EQ(t::Dep[2][0], 1);
}

} // namespace

#include "editor/model/sections/symmetry_modes_atoms.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Symmetry_Modes_Atoms_Test = lkrn_test::Small_Model_Test;

t::Mode_Vector_Type vector(const char *atom, float vz) {
    t::Mode_Vector_Type r;
    r.Nm = 1;
    r.Atm = atom;
    r.Irrep = "GM1+";
    r.Vz = vz;
    r.Coeff = 1.0f;
    return r;
}

// No vectors, or a later modes phase with more vectors than the one before it, would not read
// back.
TEST_F(Symmetry_Modes_Atoms_Test, VectorCountsTheFileCannotHold) {
    t::Nph = 3;
    for (int f = 1; f <= 3; ++f)
        t::Phase_Header(f).Jbt = 6;
    t::Phase_Header(3).Jbt = 0;
    t::N_vector_modes(1) = 2;
    t::N_vector_modes(2) = 2;
    t::N_vector_modes(3) = 9; // not a modes phase: no bound
    EXPECT_EQ(v::Unreadable_Vector_Count(1, 0),
              "A symmetry-modes phase needs at least one polarisation vector");
    EXPECT_EQ(v::Unreadable_Vector_Count(2, 3), "The first phase must have the highest number of "
                                                "modes: phase 2 has more polarisation vectors "
                                                "than phase 1");
    EXPECT_EQ(v::Unreadable_Vector_Count(1, 1), "The first phase must have the highest number of "
                                                "modes: phase 2 has more polarisation vectors "
                                                "than phase 1");
    EXPECT_FALSE(v::Unreadable_Vector_Count(2, 2));
    EXPECT_FALSE(v::Unreadable_Vector_Count(1, 3));
}

// The table grows to hold more vectors and keeps the other phases'; the amplitudes set Furth
// and the phase's slots; a selection of modes is cut or padded to the new count.
TEST_F(Symmetry_Modes_Atoms_Test, StoreGrowsTheTableAndLoadsBack) {
    t::Nph = 2;
    v::Store_Symmetry_Modes(2, {vector("O2", 0.5f)}, {});
    v::Store_Symmetry_Modes(1, {vector("Pb", 0.1f), vector("S", 0.2f), vector("O1", 0.3f)},
                            {{"A1", 0.25f, 21.0f}, {"A2", -0.5f, 0.0f}});
    EXPECT_EQ(t::Mode_Vector_Table.rows, 3);
    EXPECT_EQ(t::Mode_Vector_Table.at(1, 2).Atm, "O2");
    EXPECT_EQ(t::N_vector_modes(1), 3);
    EXPECT_EQ(t::N_Amplitudes(1), 2);
    EXPECT_EQ(t::Phase_Header(1).Furth, 2);
    EXPECT_EQ(t::Phase_Slot_Count(1), t::Fixed_Phase_Slots + 2);

    const v::Symmetry_Modes s = v::Load_Symmetry_Modes(1);
    EXPECT_EQ(s.vector_count, 3);
    ASSERT_EQ(s.vectors.size(), 3u);
    EXPECT_EQ(s.vectors[2].Atm, "O1");
    EXPECT_FLOAT_EQ(s.vectors[2].Vz, 0.3f);
    ASSERT_EQ(s.modes.size(), 2u);
    EXPECT_EQ(s.modes[1].name, "A2");
    EXPECT_EQ(s.modes[0].code, 21.0f);
    EXPECT_EQ(v::Load_Symmetry_Modes(2).vectors.size(), 1u);

    t::Mode_Selection(1) = {1, 2};
    v::Store_Symmetry_Modes(1, s.vectors, {s.modes[0], s.modes[1], {"A3", 0, 0}});
    EXPECT_EQ(t::Mode_Selection(1), (std::vector<int>{1, 2, -1}));
    // A row is read over the stored mode at its place; past them it is new.
    ASSERT_TRUE(v::Stored_Mode(1, 3));
    EXPECT_EQ(v::Stored_Mode(1, 1)->code, 21.0f);
    EXPECT_EQ(v::Stored_Mode(1, 2)->value, -0.5f);
    EXPECT_FALSE(v::Stored_Mode(1, 4));
    EXPECT_FALSE(v::Stored_Mode(1, 0));
    v::Store_Symmetry_Modes(1, s.vectors, {});
    EXPECT_TRUE(t::Mode_Selection(1).empty());
    EXPECT_FALSE(v::Stored_Mode(1, 1));
    EXPECT_EQ(t::Phase_Header(1).Furth, 0);
}

} // namespace

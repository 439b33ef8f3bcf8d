/*
 * Checks how a phase's atom labels sort into free atoms and numbered rigid blocks, and which
 * stored atom a grid row starts from. Each test first fills the shared engine tables with the
 * phase count, the atoms per phase and the labels or atom values, because the calls under test are
 * given only phase and row numbers. Atom numbers count from 1 across the phases.
 */
#include "editor/model/sections/rigid_body_atoms.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Rigid_Body_Atoms_Test = lkrn_test::Small_Model_Test;

// Writes consecutive labels from atom `first` on; the index starts one lower because it is raised
// before each store.
void set_labels(int first, std::initializer_list<const char *> labels) {
    int a = first - 1;
    for (const char *l : labels)
        t::Atom(++a) = l;
}

// A block's numbers start at 1 and rise: O0 stays free, while S2 with no S1 before it fails,
// leaving Pb as the one free atom and no block.
TEST_F(Rigid_Body_Atoms_Test, LabelsMakeFreeAtomsAndBlocks) {
    t::Nph = 1;
    t::Phase_Header(1).Nat = 5;
    const struct {
        std::initializer_list<const char *> labels;
        bool ok;
        int free, blocks;
        const char *first_block;
    } cases[] = {{{"Pb", "S1", "S2", "S3", "S4"}, true, 1, 1, "S"},
                 {{"O0", "C1", "C2", "C3", "Fe"}, true, 2, 1, "C"},
                 {{"Pb", "Ca1", "Ca2", "S1", "S2"}, true, 1, 2, "Ca"},
                 {{"Pb", "S2", "S3", "S1", "O"}, false, 1, 0, ""}};
    for (const auto &c : cases) {
        set_labels(1, c.labels);
        std::vector<int> free_atoms;
        std::vector<v::Rigid_Block> blocks;
        EXPECT_EQ(v::Classify_Rigid_Atoms(1, free_atoms, blocks), c.ok);
        EXPECT_EQ(static_cast<int>(free_atoms.size()), c.free);
        ASSERT_EQ(static_cast<int>(blocks.size()), c.blocks);
        if (c.blocks > 0) {
            EXPECT_EQ(blocks[0].name, c.first_block);
        }
    }
}

// The atoms are numbered over all phases: those of phase 2 follow phase 1's.
TEST_F(Rigid_Body_Atoms_Test, AtomNumbersFollowTheEarlierPhases) {
    t::Nph = 2;
    t::Phase_Header(1).Nat = 2;
    t::Phase_Header(2).Nat = 3;
    set_labels(1, {"Pb", "S1", "O1", "O2", "Fe"});
    std::vector<int> free_atoms;
    std::vector<v::Rigid_Block> blocks;
    ASSERT_TRUE(v::Classify_Rigid_Atoms(2, free_atoms, blocks));
    // Phase 1 holds atoms 1 and 2, so O1, O2 and Fe are 3, 4 and 5.
    EXPECT_EQ(free_atoms, std::vector<int>{5});
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, "O");
    EXPECT_EQ(blocks[0].atoms, (std::vector<int>{3, 4}));
}

// A row read from the grids starts from the phase's atom at its position, the later phases'
// atoms after the earlier ones; a block's atoms are its name and their number.
TEST_F(Rigid_Body_Atoms_Test, RowsStartFromTheAtomAtTheirPosition) {
    t::Nph = 2;
    t::Phase_Header(1).Nat = 2;
    t::Phase_Header(2).Nat = 3;
    t::N_t(4) = 2;
    t::Spc(4) = 3;
    // Parameter 5 counts from 1 here and is codes[4] in the row.
    t::Atom_Param_Table.code(4, 5) = 21.0f;
    const v::Atom_Row second = v::Rigid_Row_Start(2, 2);
    EXPECT_EQ(second.n_t, 2);
    EXPECT_EQ(second.spc, 3);
    EXPECT_EQ(second.codes[4], 21.0f);
    EXPECT_FALSE(second.given[4]);
    // Phase 2 has three atoms, so position 4 gives a blank row.
    const v::Atom_Row past = v::Rigid_Row_Start(2, 4);
    EXPECT_EQ(past.spc, 0);
    EXPECT_EQ(past.codes[4], 0.0f);
    EXPECT_EQ(v::Rigid_Row_Start(1, 2).codes[4], 0.0f);
    EXPECT_EQ(v::Rigid_Block_Atom_Label("C", 2), "C2");
    // The name is trimmed and cut to three characters before the number is added.
    EXPECT_EQ(v::Rigid_Block_Atom_Label(" Cal ", 1), "Cal1");
    EXPECT_EQ(v::Rigid_Block_Atom_Label("Calx", 12), "Cal12");
    t::N_t(4) = 0;
    t::Spc(4) = 0;
    t::Atom_Param_Table.code(4, 5) = 0.0f;
    t::Nph = 0;
}

} // namespace

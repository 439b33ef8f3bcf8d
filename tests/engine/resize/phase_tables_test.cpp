/*
 * Checks Delete_Phase and Copy_Phase against the registry of phase and atom tables, and again
 * through the model's own accessors. The broad tests stamp every registered entry with its own
 * code, set the atom counts, make the call and then compare each entry with the one it should have
 * come from. Atoms of all phases lie one behind the other in shared tables, so the counts in
 * Phase_Header decide which atom slots move. Neither call changes Nph, and the tables are global,
 * so the fixture clears them after each test.
 */
#include "engine/resize/resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "tests/engine/support/capture_roles.h"

namespace tr = lkrn_table_registry;
namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace rd = lkrn_run_dimensions;

namespace {

// Code of entry e (0-based) of registered table k as stamped before the call.
std::uint32_t phase_code(std::size_t k, std::size_t e) {
    // Tables have at most 830 entries, so a band of 1000 per table keeps the codes apart: table 2,
    // entry 828 gives 3000 + 829 = 3829.
    return static_cast<std::uint32_t>(1000 * (k + 1) + e + 1);
}

// Tests call set_atoms after this, so that the resize call works with the counts of the test
// whatever a stamp puts into the phase headers.
void stamp_all(std::span<const tr::Model_Table> tables) {
    for (std::size_t k = 0; k < tables.size(); ++k)
        for (std::size_t e = 0; e < tables[k].entries; ++e)
            tables[k].stamp(e, phase_code(k, e));
}

// Every entry of every table holds the stamp of the entry source(table, e).
template <class F> void expect_all(std::span<const tr::Model_Table> tables, F &&source) {
    for (std::size_t k = 0; k < tables.size(); ++k) {
        const auto &table = tables[k];
        for (std::size_t e = 0; e < table.entries; ++e) {
            // The source is named by its entry number before the call, even if that entry has
            // itself been overwritten since.
            const std::size_t s = source(table, e);
            ASSERT_TRUE(table.holds(e, phase_code(k, s)))
                << table.name << " entry " << e + 1 << " should hold entry " << s + 1;
        }
    }
}

// Phases beyond the list get no atoms, so counts from an earlier case cannot shift the atom slots
// of this one.
void set_atoms(const std::vector<int> &nat) {
    for (std::size_t k = 0; k < t::Phase_Header.size(); ++k)
        t::Phase_Header[k].Nat = k < nat.size() ? nat[k] : 0;
    t::Nph = static_cast<int>(nat.size());
}
std::vector<int> atoms(std::size_t n) {
    std::vector<int> v;
    for (std::size_t k = 0; k < n; ++k)
        v.push_back(t::Phase_Header[k].Nat);
    return v;
}

class Phase_Tables_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        rd::Run_Dimensions = {};
    }
    void TearDown() override {
        // Back to a fresh process's tables for the tests that follow.
        for (const auto &table : tr::Pattern_Tables())
            table.clear();
        for (const auto &table : tr::Phase_Tables())
            table.clear();
        lkrn_run_state::Reset_Run_State();
        t::Nph = 0;
    }
};

} // namespace

TEST_F(Phase_Tables_Test, TheRegistryCoversTheModelsKindsOfTable) {
    // A few tables of each layout, so that a lost line shows at once.
    std::vector<std::string_view> names;
    for (const auto &table : tr::Phase_Tables())
        names.push_back(table.name);
    for (std::string_view want :
         {"Phase_Header", "Phase_Symmetry", "Phase_Cell_Type", "Phase_Pattern", "PO_Directions",
          "Phase_Param_Table.values", "Phase_Param_Numbers", "Kvec_Param_Table.codes",
          "Soft_Restraint_Table", "Atom_Param_Table.values", "Atom", "Typ", "Species_Index"})
        EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want;
    for (const auto &table : tr::Phase_Tables())
        EXPECT_EQ(table.entries, table.index == tr::Table_Index::Atom ? 830u : 16u) << table.name;
    for (const auto &table : tr::Pattern_Tables())
        EXPECT_EQ(table.entries, 80u) << table.name;
}

// Every element of every registered table: phase 2 of 4 leaves, the later
// phases move down by one, the later atoms over the two atoms of phase 2.
TEST_F(Phase_Tables_Test, DeletionMovesEveryElementOfEveryTable) {
    const auto tables = tr::Phase_Tables();
    stamp_all(tables);
    set_atoms({3, 2, 4, 1});
    lkrn_resize::Delete_Phase(2);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    // The last phase keeps its old count as well as appearing one place lower, since the vacated
    // slot is not cleared and Nph stays 4.
    EXPECT_EQ(atoms(4), (std::vector<int>{3, 4, 1, 1}));
    EXPECT_EQ(t::Nph, 4);
    expect_all(tables, [](const tr::Model_Table &table, std::size_t e) -> std::size_t {
        // Phase 2 owns atom entries 3 and 4, so entries 3 to 827 take the one two places on; 828
        // and 829 have nothing behind them and keep their own.
        if (table.index == tr::Table_Index::Atom)
            return e < 3 || e >= 828 ? e : e + 2;
        return e == 1 || e == 2 ? e + 1 : e;
    });
}

TEST_F(Phase_Tables_Test, DeletionAtomSlotsByPhase) {
    struct Case {
        std::vector<int> nat;
        int p;
        std::vector<int> nat_after;
        std::size_t first, last, shift; // slots first..last (1-based) take slot + shift
    };
    // The last slot moved is 830 minus the atoms removed: 827 for three, 828 for two, 826 for
    // four. The range 1 to 0 is empty and stands for no move.
    const std::vector<Case> cases = {
        {{3, 2, 4}, 1, {2, 4, 4}, 1, 827, 3},
        {{3, 2, 4}, 2, {3, 4, 4}, 4, 828, 2},
        {{3, 2, 4}, 3, {3, 2, 4}, 6, 826, 4}, // the last phase still moves the slots behind
        {{3, 0, 4}, 2, {3, 4, 4}, 1, 0, 0},   // no atoms: no slot moves
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.p);
        for (std::size_t a = 0; a < 830; ++a)
            t::Atom[a] = "A" + lkrn_runtime::int_text(static_cast<int>(a + 1));
        set_atoms(c.nat);
        lkrn_resize::Delete_Phase(c.p);
        EXPECT_EQ(atoms(c.nat.size()), c.nat_after);
        for (std::size_t a = 1; a <= 830; ++a) {
            const std::size_t from = a >= c.first && a <= c.last ? a + c.shift : a;
            ASSERT_EQ(t::Atom[a - 1], "A" + lkrn_runtime::int_text(static_cast<int>(from))) << a;
        }
    }
}

TEST_F(Phase_Tables_Test, DeletionGivesTheSpaceGroupStorageOfItsOwn) {
    set_atoms({1, 1, 1});
    t::Phase_Symmetry[1].Space_Group.SymOp.assign(8, {});
    t::Phase_Symmetry[2].Space_Group.SymOp.assign(4, {});
    t::Phase_Symmetry[2].Space_Group.SymOp[3].Tr = {0.5f, 0.0f, 0.25f};
    lkrn_resize::Delete_Phase(2);
    auto &moved = t::Phase_Symmetry[1].Space_Group.SymOp;
    auto &last = t::Phase_Symmetry[2].Space_Group.SymOp;
    ASSERT_EQ(moved.size(), 4u);
    // After the move both phases list the same four operators. Separate buffers are required, and
    // emptying one must leave the other intact.
    EXPECT_NE(moved.data(), last.data());
    moved.clear();
    moved.shrink_to_fit();
    ASSERT_EQ(last.size(), 4u);
    EXPECT_EQ(last[3].Tr[2], 0.25f);
}

TEST_F(Phase_Tables_Test, RefusalsChangeNothing) {
    struct Case {
        std::vector<int> nat;
        int which; // 1 delete, 2 copy
        int p;
        std::string message;
    };
    std::vector<int> sixteen(16, 1);
    std::vector<int> full = {800, 30};
    // The sixteen phases of 100 atoms break both limits, and the phase limit has to be reported
    // first. The 800 + 30 case fills all 830 atom slots, so its copy would need 30 more.
    const std::vector<Case> cases = {
        {{}, 1, 1, " => Error deleting Phase. None phase is defined at the moment!"},
        {{1, 1}, 1, 3, " => Error deleting Phase. There is no Phase#3"},
        {sixteen, 2, 1,
         " => Error copying the Phase. You already have the maximum number of phases allowed!"},
        {std::vector<int>(16, 100), 2, 1,
         " => Error copying the Phase. You already have the maximum number of phases allowed!"},
        {full, 2, 2,
         " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
        {{1, 1}, 2, 0, " => Error copying the Phase. There is no Phase#0"},
    };
    EXPECT_EQ(cases[0].message.size(), 62u);
    EXPECT_EQ(cases[2].message.size(), 83u);
    EXPECT_EQ(cases[4].message.size(), 78u);
    const auto tables = tr::Phase_Tables();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        stamp_all(tables);
        set_atoms(c.nat);
        lkrn_test::Captured_Messages.clear();
        if (c.which == 1)
            lkrn_resize::Delete_Phase(c.p);
        else
            lkrn_resize::Copy_Phase(c.p);
        EXPECT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{c.message});
        EXPECT_EQ(atoms(c.nat.size()), c.nat);
        // A refusal must come before the first write: every entry still has its own stamp.
        expect_all(tables, [](const tr::Model_Table &, std::size_t e) { return e; });
    }
}

// Phase p of 15 is appended as phase 16 in every table; its atoms behind the
// last atom, and the rest of the atom slots from the slots behind its atoms.
TEST_F(Phase_Tables_Test, CopyAppendsThePhaseAndItsAtoms) {
    const auto tables = tr::Phase_Tables();
    stamp_all(tables);
    std::vector<int> nat(15, 2);
    nat[2] = 5;
    // The total is 14 * 2 + 5 = 33, and two phases of two atoms precede phase 3.
    set_atoms(nat); // 33 atoms, phase 3 owns slots 5..9
    lkrn_resize::Copy_Phase(3);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(t::Phase_Header[15].Nat, 5);
    EXPECT_EQ(t::Nph, 15);
    expect_all(tables, [](const tr::Model_Table &table, std::size_t e) -> std::size_t {
        if (table.index == tr::Table_Index::Atom)
            return e < 33 ? e : e - 33 + 4;
        return e == 15 ? 2 : e;
    });
}

TEST_F(Phase_Tables_Test, CopyEndingAtTheLastAtomSlot) {
    // The counts add up to 815, and 15 more end exactly at slot 830, which is still allowed. Phase
    // 2 owns indices 800 to 814 and its copy 815 to 829.
    set_atoms({800, 15});
    t::Atom[814] = "LAST";
    t::Atom[800] = "FIRST";
    lkrn_resize::Copy_Phase(2);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(t::Atom[815], "FIRST");
    EXPECT_EQ(t::Atom[829], "LAST");
    EXPECT_EQ(t::Phase_Header[2].Nat, 15);
}

// The slot tables through the model's own index functions, independently of
// the registry's: a transposed layout in the registry shows here.
TEST_F(Phase_Tables_Test, SlotTablesMoveByTheModelsOwnIndex) {
    set_atoms({2, 3, 1});
    auto &pp = t::Phase_Param_Table;
    auto &ap = t::Atom_Param_Table;
    auto &kv = t::Kvec_Param_Table;
    // The highest slot and pattern are used because a swapped index order would put them somewhere
    // else.
    pp.value(3, 1800, 80) = 5.0f;
    pp.code(3, 7, 2) = 31.0f;
    t::Phase_Param_Numbers[pp.index(3, 1, 1)] = 12;
    ap.value(6, 64) = 7.0f;
    // Atom 3 is the first atom of phase 2, so this number must disappear with the phase; atom 6,
    // which takes its place, has 0 here.
    ap.param_number(3, 2) = 9;
    kv.value(3, 384, 3) = 0.5f;
    lkrn_resize::Delete_Phase(2);
    EXPECT_EQ(pp.value(2, 1800, 80), 5.0f);
    EXPECT_EQ(pp.code(2, 7, 2), 31.0f);
    EXPECT_EQ(t::Phase_Param_Numbers[pp.index(2, 1, 1)], 12);
    EXPECT_EQ(ap.value(3, 64), 7.0f); // atom 6 (phase 3) follows the two atoms of phase 1
    EXPECT_EQ(ap.param_number(3, 2), 0);
    EXPECT_EQ(kv.value(2, 384, 3), 0.5f);
    // The copy back behind the last phase.
    lkrn_resize::Copy_Phase(2);
    // Nph is still 3 after the deletion, so the copy of phase 2 lands in phase 4 and not in the
    // vacated phase 3.
    EXPECT_EQ(pp.value(4, 1800, 80), 5.0f);
    EXPECT_EQ(kv.value(4, 384, 3), 0.5f);
}

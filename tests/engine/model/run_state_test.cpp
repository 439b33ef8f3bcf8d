#include "engine/model/run_state.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/capture_roles.h"

namespace wa = lkrn_work_arrays;
namespace g = lkrn_run_globals;
namespace t = lkrn_engine_tables;

namespace {

class Reset_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        wa::Deallocate_Work_Arrays();
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_run_dimensions::Run_Dimensions.MaxPOINT = 300;
        lkrn_run_dimensions::Run_Dimensions.MaxREFLX = 200;
        lkrn_run_dimensions::Run_Dimensions.MaxPARAM = 20;
        lkrn_run_dimensions::Run_Dimensions.MaxOVERL = 10;
    }
    void TearDown() override { wa::Deallocate_Work_Arrays(); }

    // What a run leaves behind: every array and item written.
    static void dirty_everything() {
        auto &w = wa::Work_Arrays;
        w.NAMPAR.set(3, "Scale_ph1_pat1");
        w.VX(2) = 4.0f;
        w.VALX(0) = 1.0f;
        w.RJAC(3, 4) = 7.0f;
        w.VL_Ch(1) = 1;
        auto &r = wa::Reflection_Arrays;
        r.IREFS(5, 0) = 99;
        r.extraSXinfo.set(1, "twin 2");
        r.Code_ph.fill(3);
        r.REFS(1, 5, 0) = 2.0f;
        r.Mhv(2, 7) = {1.0f, 2.0f};
        r.WGHT(0).refine = true;
        r.WGHT(0).coefficients[0] = 5.0f;
        auto &p = wa::Point_Arrays;
        p.Y(10, 0) = 123.0f;
        p.VAR(10, 1) = 4.0f;
        p.KR(0, 0) = 77;
        t::Cry = 3;
        t::Nre = 40;
        // Within the run's patterns: the tables hold no entries beyond them.
        t::Phase_Param_Table.value(2, 6, lkrn_run_dimensions::Run_Dimensions.NPATT) = 5.43f;
        t::Phase_Param_Table.code(1, 1, 1) = 11.0f;
        t::Atom_Param_Table.value(4, 1) = 0.25f;
        t::Atom[3] = "Pb";
        t::Pattern_Globals.value(1, 1) = -0.05f;
        t::Phase_Slot_Count[1] = 140;
        g::Open_Error_Flag = true;
        g::Open_Error_Message = " => Error opening file: x.pcr Unit: 1";
        g::Integrated_Intensity_Pattern[0] = true;
        g::Refined_Parameter_Count = 12;
        g::Cycle_Number = 5;
    }
};

template <class T> bool all_equal(const wa::Work_Array<T> &a, const T &v) {
    for (const T &x : a.span())
        if (!(x == v))
            return false;
    return true;
}

} // namespace

TEST_F(Reset_Test, GivesTheStateOfAnEmptyControlFile) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    g::Run_File_Names[1] = "pbso4";
    g::Data_File_Extension[0] = ".dat";
    wa::Allocate_Work_Arrays();
    dirty_everything();
    const std::int64_t bytes = wa::Allocated_Bytes;
    lkrn_run_state::Reset_Run_State();

    const auto &w = wa::Work_Arrays;
    EXPECT_EQ(w.NAMPAR(3), std::string(20, ' '));
    EXPECT_TRUE(all_equal(w.VX, 0.0));
    EXPECT_TRUE(all_equal(w.VALX, 0.0f));
    EXPECT_TRUE(all_equal(w.VL_Ch, char{0}));
    EXPECT_EQ(w.RJAC(3, 4), 0.0f);
    const auto &r = wa::Reflection_Arrays;
    EXPECT_TRUE(all_equal(r.IREFS, 0));
    EXPECT_EQ(r.extraSXinfo(1), std::string(60, ' '));
    EXPECT_TRUE(all_equal(r.Code_ph, std::int8_t{1}));
    EXPECT_TRUE(all_equal(r.REFS, 0.0f));
    EXPECT_TRUE(all_equal(r.Mhv, std::complex<float>{}));
    // The weighting records keep what they hold: the reset does not write them.
    EXPECT_TRUE(r.WGHT(0).refine);
    EXPECT_FALSE(r.WGHT(1).refine);
    EXPECT_EQ(r.WGHT(1).coefficients[5], 0.33333334f);
    const auto &p = wa::Point_Arrays;
    EXPECT_TRUE(all_equal(p.Y, 0.0f));
    EXPECT_TRUE(all_equal(p.VAR, 0.0f));
    EXPECT_TRUE(all_equal(p.KR, 0));

    EXPECT_EQ(t::Cry, 0);
    EXPECT_EQ(t::Nre, 0);
    EXPECT_EQ(t::Phase_Param_Table.value(2, 6, 2), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.code(1, 1, 1), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 1, 1), 0.001f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 3, 1), 0.004133f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 4, 1), -0.007618f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 5, 1), 0.006255f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 15, 1), 0.018961f);
    EXPECT_EQ(t::Phase_Param_Table.value(1, 1, 2), 0.0f);
    EXPECT_EQ(t::Atom_Param_Table.value(4, 1), 0.0f);
    EXPECT_EQ(t::Atom[3], "");
    EXPECT_EQ(t::Pattern_Globals.value(1, 1), 0.0f);
    EXPECT_EQ(t::Phase_Slot_Count[1], 97);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(g::Open_Error_Message, "");
    EXPECT_FALSE(g::Integrated_Intensity_Pattern[0]);
    EXPECT_EQ(g::Refined_Parameter_Count, 0);
    EXPECT_EQ(g::Cycle_Number, 0);

    // What the head of the file gave, the names and the counter stay.
    EXPECT_EQ(lkrn_run_dimensions::Run_Dimensions.NPATT, 2);
    EXPECT_EQ(g::Run_File_Names[1], "pbso4");
    EXPECT_EQ(g::Data_File_Extension[0], ".dat");
    EXPECT_EQ(wa::Allocated_Bytes, bytes);
}

// A second control file in the same process starts exactly as the first.
TEST_F(Reset_Test, TwoRunsInOneProcessStartAlike) {
    auto storage_step = [] {
        wa::Deallocate_Work_Arrays();
        wa::Allocate_Work_Arrays();
        lkrn_run_state::Reset_Run_State();
    };
    storage_step();
    const std::vector<float> first_y(wa::Point_Arrays.Y.span().begin(),
                                     wa::Point_Arrays.Y.span().end());
    const std::vector<float> first_phase = t::Phase_Param_Table.values;
    const std::int64_t first_bytes = wa::Allocated_Bytes;
    dirty_everything();
    storage_step();
    EXPECT_EQ(
        std::vector<float>(wa::Point_Arrays.Y.span().begin(), wa::Point_Arrays.Y.span().end()),
        first_y);
    EXPECT_EQ(t::Phase_Param_Table.values, first_phase);
    EXPECT_EQ(wa::Allocated_Bytes, first_bytes);
    EXPECT_FALSE(wa::Reflection_Arrays.WGHT(0).refine); // fresh allocation defaults
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(t::Cry, 0);
}

// A run of three patterns, then one of a single pattern: the third pattern's
// phase parameters of the first run are gone.
TEST_F(Reset_Test, FewerPatternsThanTheRunBeforeStillClearsThem) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 3;
    wa::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
    t::Phase_Param_Table.value(16, 1800, 3) = 9.0f;
    t::Phase_Param_Table.code(4, 20, 2) = 31.0f;
    wa::Deallocate_Work_Arrays();
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    wa::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
    EXPECT_EQ(t::Phase_Param_Table.value(16, 1800, 3), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.code(4, 20, 2), 0.0f);
}

// An edit that writes a pattern beyond the run's (a pattern copied into slot 7) grows the
// tables; the next reset holds the run's one pattern again, and nothing of slot 7 comes back
// when it grows once more.
TEST_F(Reset_Test, TheResetHoldsOnlyTheRunsPatterns) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    wa::Allocate_Work_Arrays();
    lkrn_run_state::Reset_Run_State();
    t::Phase_Param_Table.value(2, 30, 7) = 5.0f;
    t::Phase_Param_Table.code(2, 30, 7) = 21.0f;
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(2, 30, 7)] = 2;
    ASSERT_EQ(t::Phase_Param_Table.patterns_held(), 7);
    lkrn_run_state::Reset_Run_State();
    EXPECT_EQ(t::Phase_Param_Table.patterns_held(), 1);
    EXPECT_EQ(t::Phase_Param_Numbers.size(), t::Phase_Param_Table.values.size());
    EXPECT_EQ(t::Phase_Param_Table.value(2, 30, 7), 0.0f);
    EXPECT_EQ(t::Phase_Param_Table.code(2, 30, 7), 0.0f);
    EXPECT_EQ(t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(2, 30, 7)], 0);
}

// The texts are blanked without writing them; setting one text later must
// leave every other one blank, as a written blank would.
TEST_F(Reset_Test, ATextSetAfterTheResetLeavesTheOthersBlank) {
    wa::Allocate_Work_Arrays();
    dirty_everything();
    lkrn_run_state::Reset_Run_State();
    auto &r = wa::Reflection_Arrays;
    r.extraSXinfo.set(2, "twin 1");
    EXPECT_EQ(r.extraSXinfo(2), "twin 1" + std::string(54, ' '));
    EXPECT_EQ(r.extraSXinfo(1), std::string(60, ' '));
    EXPECT_EQ(r.extraSXinfo(r.extraSXinfo.size() - 1), std::string(60, ' '));
}

// Every table the reset owns comes back empty, whether it is cleared as one block of
// plain values or record by record; the next control file sees nothing of this one. The
// resets before it are a series of runs: from the second on a reset keeps what it left, to
// pass over records still empty, and every stamp must still be seen.
TEST_F(Reset_Test, EveryRegisteredTableComesBackEmpty) {
    namespace tr = lkrn_table_registry;
    wa::Allocate_Work_Arrays();
    for (int run = 0; run < 3; ++run)
        lkrn_run_state::Reset_Run_State();
    // A stamp that an empty entry already holds (a flag stamped false) proves nothing.
    std::vector<bool> telling;
    std::uint32_t code = 11;
    for (const auto &list : {tr::Phase_Tables(), tr::Pattern_Tables()})
        for (const tr::Model_Table &table : list)
            if (table.cleared_by_reset)
                for (std::size_t e = 0; e < table.entries; ++e) {
                    telling.push_back(!table.holds(e, ++code));
                    table.stamp(e, code);
                }
    t::Species_Index[t::Max_Patterns - 1][t::Max_Atoms - 1] = {3, 4};
    auto &last = t::Phase_Symmetry[t::Max_Phases - 1];
    last.Space_Group.Wyckoff.Orbits[25].Orbit_Points[47] = "x,y,z";
    last.Symmetry_Lines.assign(3, "SYMM x,y,z");
    lkrn_run_state::Reset_Run_State();
    code = 11;
    std::size_t k = 0;
    for (const auto &list : {tr::Phase_Tables(), tr::Pattern_Tables()})
        for (const tr::Model_Table &table : list)
            if (table.cleared_by_reset) {
                for (std::size_t e = 0; e < table.entries; ++e) {
                    const bool kept = table.holds(e, ++code);
                    EXPECT_FALSE(telling[k++] && kept) << table.name << " entry " << e;
                }
            }
    EXPECT_GT(std::count(telling.begin(), telling.end(), true), 1000);
    EXPECT_EQ(t::Species_Index[t::Max_Patterns - 1][t::Max_Atoms - 1], (std::array<int, 2>{}));
    EXPECT_EQ(last.Space_Group.Wyckoff.Orbits[25].Orbit_Points[47], "");
    EXPECT_TRUE(last.Symmetry_Lines.empty());
    EXPECT_EQ(last.Sf_Factor_Int, 1);
}

#include "editor/model/sections/output.h"

#include <gtest/gtest.h>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "tests/engine/support/small_model.h"

namespace t = lkrn_engine_tables;
namespace v = lkrn_vosil;

namespace {

using Output_Test = lkrn_test::Small_Model_Test;

// The CIF wins over the summary; neither leaves what the pages stored. "COMM" marks the
// classical layout's title and goes with it.
TEST_F(Output_Test, OptionsAndTheClassicalTitle) {
    const struct {
        bool rpa, cif;
        int expected;
    } cases[] = {{true, false, 1}, {false, true, -1}, {true, true, -1}, {false, false, 2}};
    for (const auto &c : cases) {
        t::Rpa = 2;
        v::Store_Output_Options({1, false, c.rpa, c.cif, false});
        EXPECT_EQ(t::Rpa, c.expected) << c.rpa << c.cif;
    }
    t::Title = "PbSO4 title";
    v::Store_Output_Options({2, true, false, true, true});
    EXPECT_EQ(t::Pcr, 2);
    EXPECT_EQ(t::Sym, 1);
    EXPECT_TRUE(t::Single_Pattern_Layout);
    EXPECT_EQ(t::Title, "COMM PbSO4 title");
    const v::Output_Options o = v::Load_Output_Options();
    EXPECT_EQ(o.pcr, 2);
    EXPECT_TRUE(o.classical && o.cif && o.sym && !o.rpa);
    v::Store_Output_Options({1, true, false, false, false}); // marked once only
    EXPECT_EQ(t::Title, "COMM PbSO4 title");
    v::Store_Output_Options({0, false, false, false, false});
    EXPECT_EQ(t::Pcr, 1);
    EXPECT_FALSE(t::Single_Pattern_Layout);
    EXPECT_EQ(t::Title, " PbSO4 title");
    t::Single_Pattern_Layout = true; // as a fresh process has it
}

// A BVS phase loads its names and tolerance; stored, negative limits become 0, the names are
// fitted to 4 characters and counts above 16 are held there.
TEST_F(Output_Test, DistanceRows) {
    auto &h = t::Phase_Header(1);
    h.Jdi = 0;
    h.Bv_Calc = "BVS";
    h.N_cations = 20;
    h.N_anions = 1;
    h.Cation_Names[1] = "S+6";
    h.Tolerance = 20.0f;
    v::Distance_Row d = v::Load_Distance_Row(1);
    EXPECT_TRUE(d.bvs);
    EXPECT_FALSE(d.gc);
    EXPECT_FALSE(d.distances_set);
    EXPECT_EQ(d.nc, 16);
    EXPECT_EQ(d.cat[1], "S+6");
    EXPECT_TRUE(d.tolerance_set);

    d.gc = true;
    d.dist = -3.0f;
    d.angle = 2.8f;
    d.tolerance = -1.0f;
    d.nc = 3;
    d.cat[2] = "NA+1";
    d.an[0] = "O-2";
    v::Store_Distance_Row(1, d);
    EXPECT_EQ(h.Jdi, 3);
    EXPECT_EQ(h.Bv_Calc, "BVS");
    EXPECT_EQ(h.Max_dst, 0.0f);
    EXPECT_FLOAT_EQ(h.Max_Angle, 2.8f);
    EXPECT_EQ(h.Tolerance, 0.0f);
    EXPECT_EQ(h.N_cations, 3);
    EXPECT_EQ(h.Cation_Names[2], "NA+1");
    EXPECT_EQ(h.Anion_Names[0], "O-2 ");

    v::Store_Distance_Row(1, {});
    EXPECT_EQ(h.Jdi, 0);
    EXPECT_EQ(h.Bv_Calc, "   ");
    EXPECT_FALSE(v::Load_Distance_Row(1).bvs);
}

TEST_F(Output_Test, PhasesWithOutputsAnnounceTheirMoreLine) {
    t::Phase_Header(1).Jvi = 11;
    t::Phase_Header(2).Jdi = -1;
    t::Phase_Header(3).More = 0;
    v::Announce_Phase_Outputs(3);
    EXPECT_EQ(t::Phase_Header(1).More, 1);
    EXPECT_EQ(t::Phase_Header(2).More, 1);
    EXPECT_EQ(t::Phase_Header(3).More, 0);
}

} // namespace

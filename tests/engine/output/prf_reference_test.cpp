// Both layouts against files that gfortran wrote from the same values with the
// same record formats (scripts/fixtures/prf_reference.sh), byte for byte.
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/output/prf_fixed.h"
#include "engine/output/prf_tabbed.h"
#include "tests/engine/output/prf_scenario.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using lkrn_test::Prf_Scenario;
namespace t = lkrn_engine_tables;

std::string reference(const std::string &name) {
    // Binary mode keeps the stored line ends, which a comparison byte for byte needs. A file that
    // cannot be opened gives an empty string, so the test then fails on the comparison.
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/output/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The reference files were made from the values set in these tests, so a number changed here needs
// a new reference file. The fixture sets the header values and leaves Nph to the tests.
class PrfReference : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        Prf_Scenario::header();
    }
    Prf_Scenario sc;
};

TEST_F(PrfReference, FixedConstantWavelength) {
    std::vector<lkrn_test::Prf_Point> pts;
    // The 17 points make lines of 8, 8 and 1 values, and the last observed value, 18.5, is the
    // maximum passed to the writer.
    for (int i = 0; i < 17; ++i) {
        const float y = 10.5f + 0.5f * static_cast<float>(i);
        pts.push_back({10.0f + 0.05f * static_cast<float>(i), y, y - 0.25f, 0.0f});
    }
    sc.points(1, pts);
    sc.reflections(1, {{1, 1, 1, 1, 1, 12.345f, 1.0f, 1},
                       {1, 2, 0, 0, 1, 15.6789f},
                       {1, 1, -1, 2, 2, 20.5f, 1.0f, 1},
                       {2, 0, 0, 1, 1, 22.25f},
                       {2, -1, 2, 3, 1, 28.125f}});
    t::Nph = 2;
    // Phase 1 has one vector, (0.5, 0, 0.5), which matches the 1 passed as nvk_total. The second
    // component keeps the zero set by the scenario.
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(1, 1, 3) = 0.5f;
    t::Thmax[0] = 30.0f;
    t::Thmin[0] = 10.0f;
    t::Step[0] = 0.05f;
    t::Lambda[0] = {1.5406f, 1.5444f};
    t::Pattern_Globals.value(1, 1) = 0.0123f;
    t::Pattern_Globals.value(1, 2) = 0.1f;
    t::Pattern_Globals.value(1, 3) = -0.05f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 25.0f;
    t::Excluded_High[0][0] = 26.5f;
    lkrn_prf_fixed::Write_Prf_File(1, 1, 5, 0.0123f, 18.5f);
    EXPECT_EQ(sc.take(), reference("prf_fixed_cw.prf"));
}

TEST_F(PrfReference, FixedTimeOfFlightKeepsFieldWidths) {
    // The maximum 123456 leaves no room for decimals in seven characters, so 1001.5 and 4.25 lose
    // theirs as well.
    sc.points(1, {{1234.5f, 123456.0f, 120000.0f, 0.0f},
                  {1236.5f, 1000.0f, 1001.5f, 0.0f},
                  {1238.5f, 5.0f, 4.25f, 0.0f}});
    // 15000.3 with three decimals needs nine characters, one more than F8.3 has, while 8765.432
    // fits exactly.
    sc.reflections(1, {{1, 0, 0, 2, 1, 15000.3f}, {1, 1, 1, 1, 1, 8765.432f}});
    t::Nph = 1;
    t::Uni[0] = 1;
    t::Thmax[0] = 21234.5f;
    t::Thmin[0] = 1234.5f;
    t::Step[0] = 2.0f;
    t::Lambda[0] = {1.5406f, 0.0f};
    t::Pattern_Globals.value(1, 1) = -5.5f;
    lkrn_resolution_tables::Irf_Parameters[0].Zero_i = 1.25f;
    t::Pattern_Globals.value(1, 2) = 12345.678f;
    t::Pattern_Globals.value(1, 3) = -1.5f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 1000.0f;
    t::Excluded_High[0][0] = 123456.0f;
    lkrn_prf_fixed::Write_Prf_File(1, 0, 2, -5.5f, 123456.0f);
    EXPECT_EQ(sc.take(), reference("prf_fixed_tof.prf"));
}

TEST_F(PrfReference, FixedScaledIntensitiesAndEmptyLists) {
    // 2500000 is scaled by 0.1 to 250000, and 1234567 to 123456.7, which has to be rounded to a
    // whole number. With nref 0 and no region set, the lists of codes, positions and regions are
    // empty.
    sc.points(1, {{10.0f, 2500000.0f, 2400000.0f, 0.0f}, {11.0f, 1234567.0f, 1300000.0f, 0.0f}});
    t::Nph = 1;
    t::Thmax[0] = 11.0f;
    t::Thmin[0] = 10.0f;
    t::Step[0] = 1.0f;
    t::Lambda[0] = {1.5406f, 1.5444f};
    lkrn_prf_fixed::Write_Prf_File(1, 0, 0, 0.0f, 2500000.0f);
    EXPECT_EQ(sc.take(), reference("prf_fixed_scaled.prf"));
}

TEST_F(PrfReference, TabbedCode3) {
    // The third point, 20.1, lies inside the excluded region 20.08 to 20.12 set below.
    sc.points(1, {{20.0f, 40.0f, 38.0f, 10.0f},
                  {20.05f, 45.0f, 44.0f, 10.5f},
                  {20.1f, 38.5f, 39.0f, 11.0f},
                  {20.15f, 41.0f, 40.5f, 11.5f}});
    sc.reflections(1,
                   {{1, 1, 1, 0, 1, 20.03f}, {1, 2, 0, 0, 2, 20.12f}, {2, 1, -1, 2, 1, 21.3456f}});
    t::Nph = 2;
    t::Prf[0] = 3;
    t::Lambda[0] = {1.5406f, 1.5444f};
    t::Pattern_Globals.value(1, 1) = 0.0123f;
    t::Pattern_Globals.value(1, 2) = 0.02f;
    t::Pattern_Globals.value(1, 3) = -0.01f;
    // The zero of a phase adds to that of the pattern: 0.0123 + 0.001 = 0.0133 for phase 1 and
    // 0.0123 - 0.002 = 0.0103 for phase 2.
    t::Phase_Param_Table.value(1, 95, 1) = 0.001f;
    t::Phase_Param_Table.value(2, 95, 1) = -0.002f;
    t::Phase_Param_Table.value(2, 96, 1) = 0.005f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 20.08f;
    t::Excluded_High[0][0] = 20.12f;
    // The limits 10 and 50 are plain arguments and not the extremes of the data, whose largest
    // value is 45. The difference column is lowered by 0.25 x 50 = 12.5.
    lkrn_prf_tabbed::Write_Pattern_Columns(1, 3, 0, 10.0f, 50.0f);
    EXPECT_EQ(sc.take(), reference("prf_tabbed_3.prf"));
}

TEST_F(PrfReference, TabbedCodeMinus3TimeOfFlightScaled) {
    const float y[5] = {1.5e7f, 2.0e7f, 1.25e7f, 9.0e6f, 3.0e5f};
    const float yc[5] = {1.45e7f, 1.9e7f, 1.3e7f, 8.5e6f, 3.5e5f};
    const float bk[5] = {2.0e5f, 2.1e5f, 2.2e5f, 2.3e5f, 2.4e5f};
    std::vector<lkrn_test::Prf_Point> pts;
    for (int i = 0; i < 5; ++i)
        pts.push_back({5000.0f + 2.0f * static_cast<float>(i), y[i], yc[i], bk[i]});
    sc.points(1, pts);
    sc.reflections(1, {{1, 1, 1, 1, 1, 5001.5f, 1.2f},
                       {1, 2, 0, 0, 1, 5004.25f, 1.1f, 1},
                       {1, 2, 2, 0, 1, 5007.0f, 1.0f}});
    t::Nph = 1;
    t::Prf[0] = -3;
    t::Uni[0] = 1;
    // An Npr other than 10 gives corrected positions: the first becomes 5001.5 - 5.5 + 1.25 - 1.5
    // x 1.2 x 1.2 = 4995.09.
    t::Npr[0] = 9;
    t::Pattern_Globals.value(1, 1) = -5.5f;
    lkrn_resolution_tables::Irf_Parameters[0].Zero_i = 1.25f;
    t::Pattern_Globals.value(1, 2) = 12345.678f;
    t::Pattern_Globals.value(1, 3) = -1.5f;
    // 2.0e7 is scaled by 0.01 to 2.0e5. Three reflections fit beside five points, so three lines
    // hold both and two hold a point alone.
    lkrn_prf_tabbed::Write_Pattern_Columns(1, 3, 0, 2.0e5f, 2.0e7f);
    EXPECT_EQ(sc.take(), reference("prf_tabbed_m3.prf"));
    // The writer changes this global to 3 when the reflections outnumber the points; here it must
    // stay -3.
    EXPECT_EQ(t::Prf[0], -3);
}

} // namespace

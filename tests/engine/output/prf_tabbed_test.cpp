// The tabbed layout: header records, point and reflection lines, the scale,
// the side-by-side layout and its fallback, positions by data kind.
#include "engine/output/prf_tabbed.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "tests/engine/output/prf_scenario.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using lkrn_test::prf_lines;
using lkrn_test::Prf_Point;
using lkrn_test::Prf_Reflection;
using lkrn_test::Prf_Scenario;
namespace t = lkrn_engine_tables;

// Splits a line at TAB, as a spreadsheet does.
std::vector<std::string> cells(const std::string &line) {
    std::vector<std::string> c;
    std::size_t a = 0;
    for (;;) {
        // Empty cells are kept, so n tabs give n + 1 cells. The tests rely on this to tell the
        // kinds of line apart by their number of cells.
        const std::size_t b = line.find('\t', a);
        c.push_back(line.substr(a, b == std::string::npos ? std::string::npos : b - a));
        if (b == std::string::npos)
            return c;
        a = b + 1;
    }
}

// The layout code is the global Prf[0], which the writer itself may change from -3 to 3. SetUp
// gives 3, with points and reflections on separate lines; tests of the side-by-side layout set -3
// themselves.
class PrfTabbed : public ::testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        Prf_Scenario::header();
        t::Nph = 1;
        t::Prf[0] = 3;
    }
    std::vector<std::string> write(int nref, float ymin, float ymax, int nvk_total = 0) {
        lkrn_prf_tabbed::Write_Pattern_Columns(1, nref, nvk_total, ymin, ymax);
        return prf_lines(sc.take());
    }
    // HeaderRecords writes 2201 points, hence the larger room.
    Prf_Scenario sc{2300, 64};
};

TEST_F(PrfTabbed, HeaderRecords) {
    std::vector<Prf_Point> pts(2201, Prf_Point{10.0f, 1.0f, 1.0f, 1.0f});
    sc.points(1, pts);
    t::Lambda[0] = {1.5406f, 1.5444f};
    t::Pattern_Globals.value(1, 1) = 0.0123f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 0.0f;
    t::Excluded_High[0][0] = 9.5f;
    auto l = write(0, 1.0f, 1.0f);
    // The stored title begins with COMM, which is not written.
    EXPECT_EQ(l[0], "PbSO4 at room temperature    CELL:    8.48000   5.39700   6.95800   90.0000   "
                    "90.0000   90.0000   SPGR: P n m a                TEMP:    295.50");
    EXPECT_EQ(l[1], "  1   2201     1.54060     1.54440     0.01230     0.00000     0.00000    0");
    // The count and vector number of phase 1, then Nex. The region follows on its own line because
    // Nex is 1.
    EXPECT_EQ(l[2], "     0     0     1");
    EXPECT_EQ(l[3], "       0.00000       9.50000");
    EXPECT_EQ(l[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
    EXPECT_EQ(l.size(), 5u + 2201u);

    // Any other title is written whole; a data kind other than 0, 1, 2 has no
    // column titles.
    Prf_Scenario::header("COM PbSO4");
    t::Uni[0] = 10;
    l = write(0, 1.0f, 1.0f);
    EXPECT_EQ(l[0].substr(0, 17), "COM PbSO4    CELL");
    EXPECT_EQ(l[4].substr(0, 12), "     10.0000");
}

TEST_F(PrfTabbed, NinePhasesGiveTwoCountRecords) {
    t::Nph = 9;
    sc.reflections(1, {{9, 1, 0, 0, 1, 10.0f}, {2, 1, 0, 0, 1, 11.0f}});
    t::Phase_Header[8].Nvk = 1;
    t::Nex[0] = 0;
    const auto l = write(2, 1.0f, 1.0f, 1);
    // Eight counts, with the 1 of phase 2 in second place, and eight vector numbers fill the first
    // record. Phase 9 goes on the second with its count 1 and vector number 1, followed by Nex 0.
    EXPECT_EQ(l[2],
              "     0     1     0     0     0     0     0     0     0     0     0     0     0   "
              "  0     0     0");
    EXPECT_EQ(l[3], "     1     1     0");
    EXPECT_EQ(l[4], "   0.00000   0.00000   0.00000"); // phase 9's vector
}

TEST_F(PrfTabbed, PointAndReflectionLines) {
    sc.points(1, {{20.0f, 40.0f, 38.0f, 10.0f}});
    sc.reflections(1, {{1, 0, 0, 1, 1, 19.0f}});
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    // A literal code replaces the packed one, so the test does not lean on Pack_Hkl. The count in
    // NREF_PH stays with phase 1, so the tick shows that the phase is taken from the code.
    ra.IREFS(0, 0) = 293699458; // phase 2, 1 -1 2, wavelength 1
    ra.REFS(0, 1, 0) = 21.3456f;
    const auto l = write(1, 10.0f, 50.0f);
    // The difference is 40 - 38 - 0.25 x 50 = -10.5, lowered by a quarter of the maximum; the
    // background is 10 - 0.25 x 10 = 7.5, lowered by a quarter of the minimum.
    EXPECT_EQ(l[4], "     20.0000\t 40.0000\t 38.0000\t-10.5000\t  7.5000");
    // Four empty cells keep the tick in the sixth column. Phase 2 ticks one step below 0, and a
    // step is 50 / 16 cut to 3.
    EXPECT_EQ(
        l[5],
        "     21.3456\t        \t        \t        \t        \t      -3\t(  1 -1  2)\t  0  1");
}

TEST_F(PrfTabbed, NegativeCodeIsAPhaseAboveEight) {
    sc.reflections(1, {{1, 0, 0, 1, 1, 19.0f}});
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    ra.IREFS(0, 0) = -159481730;
    ra.REFS(0, 1, 0) = 30.0f;
    // ihkl is written before the wavelength number, so the last cell reads 2 and then 1.
    ra.IHKL(0, 0) = 2;
    const auto l = write(1, 10.0f, 50.0f);
    // m16 = 3: phase 9 ticks eight steps below phase 1.
    EXPECT_EQ(
        l.back(),
        "     30.0000\t        \t        \t        \t        \t     -24\t(  1 -1  2)\t  2  1");
}

TEST_F(PrfTabbed, ExcludedPointHasOnlyTheOffset) {
    sc.points(1, {{30.0f, 9.0e5f, 1.0e5f, 0.0f}, {31.0f, 9.0e5f, 1.0e5f, 0.0f}});
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 29.0f;
    t::Excluded_High[0][0] = 30.0f; // the limit itself is inside
    // The offset is 0.25 x 900000 = 225000. The point at 30 shows it alone; the point at 31 gives
    // 800000 - 225000 = 575000.
    const auto l = write(0, 0.0f, 9.0e5f);
    EXPECT_EQ(cells(l[5])[3], "-225000.");
    EXPECT_EQ(cells(l[6])[3], " 575000.");
}

// s, decimals and the offsets follow the scaled maximum M = s * ymax; a
// maximum that is not finite ends too, with s = 1, 0 decimals and no offset.
// Below 1 the maximum is scaled up by tens; below 16 the phases' ticks still
// step by 1, so that phase 2 stands apart from phase 1.
TEST_F(PrfTabbed, ScaleByMaximum) {
    // The tick step is the scaled maximum divided by 16 and cut to a whole number: 999999 / 16 =
    // 62499.9 gives 62499. The row with INFINITY has to stay last, because the check after the
    // loop reads the message it leaves.
    struct Case {
        float ymax;
        const char *yo, *diff, *tick;
    } cases[] = {
        {50.0f, " 50.0000", "-12.5000", "      -3"},
        {10.0f, " 10.0000", " -2.5000", "      -1"},     // m16 = 0 steps by 1
        {0.0025f, "  2.5000", " -0.6250", "      -1"},   // s = 1000, M = 2.5
        {0.5f, "  5.0000", " -1.2500", "      -1"},      // s = 10, M = 5
        {999999.0f, " 999999.", "-250000.", "  -62499"}, // s = 1, 0 decimals
        {1.0E6f, " 100000.", " -25000.", "   -6250"},    // s = 0.1, M = 1.0E5
        {2.0E7f, " 200000.", " -50000.", "  -12500"},    // s = 0.01, M = 2.0E5
        {1.0E9f, " 100000.", " -25000.", "   -6250"},    // s = 1.0E-4, M = 1.0E5
        {INFINITY, "   1000.", "      0.", "      -1"},
    };
    for (const Case &c : cases) {
        lkrn_test::Captured_Messages.clear();
        // The data stay finite even when the maximum passed is not, so that the row still has a
        // number to print.
        const float y = std::isfinite(c.ymax) ? c.ymax : 1000.0f;
        sc.points(1, {{10.0f, y, y, 0.0f}});
        t::Nph = 2;
        // reflections adds to the counts, so they go back to 0 before each row.
        for (int k = 1; k <= 2; ++k)
            lkrn_reflection_tables::phase_in_pattern(k, 1).NREF_PH = 0;
        sc.reflections(1, {{2, 1, 0, 0, 1, 10.0f}});
        const auto l = write(1, 0.0f, c.ymax);
        // Four header lines, one point and one reflection. The reflection belongs to phase 2 so
        // that its tick shows one step.
        ASSERT_EQ(l.size(), 6u) << c.ymax;
        EXPECT_EQ(cells(l[4])[1], c.yo) << c.ymax;
        EXPECT_EQ(cells(l[4])[3], c.diff) << c.ymax;
        EXPECT_EQ(cells(l[5])[5], c.tick) << c.ymax;
        EXPECT_EQ(lkrn_test::Captured_Messages.size(), std::isfinite(c.ymax) ? 0u : 1u);
    }
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => Pattern#1: the maximum intensity is not a finite number: the profile file is "
              "written unscaled");
}

// Code -3: reflections beside points while both last; more reflections (over
// the 16 phase slots) than points fall back to code 3 for the rest of the run.
TEST_F(PrfTabbed, SideBySideLayout) {
    // The writer compares the sum of the counts with the points: 10 + 2 = 12 against 11 falls
    // back, 10 against 10 does not. The count record has fields of five characters for code -3 and
    // of six for code 3.
    struct Case {
        int nref, npts, skipped;
        int combined, point_only, reflection_only;
        const char *counts;
        int prf_after;
    } cases[] = {
        {10, 10, 0, 10, 0, 0, "   10    0    0", -3},
        {10, 11, 0, 10, 1, 0, "   10    0    0", -3},
        {12, 10, 0, 0, 10, 12, "    12     0     0", 3},
        // Two reflections of a skipped phase (slot 3) count for the test only.
        {10, 11, 2, 10, 1, 0, "   10    0    0", 3},
    };
    for (const Case &c : cases) {
        // Set again for each row, since a fallback leaves 3 in the global.
        t::Prf[0] = -3;
        std::vector<Prf_Point> pts;
        for (int i = 0; i < c.npts; ++i)
            pts.push_back({10.0f + static_cast<float>(i), 5.0f, 4.0f, 1.0f});
        sc.points(1, pts);
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
        std::vector<Prf_Reflection> refs;
        for (int j = 0; j < c.nref; ++j)
            refs.push_back({1, j, 0, 0, 1, 10.5f + static_cast<float>(j)});
        sc.reflections(1, refs);
        // Nph is 1, so slot 3 lies beyond the phases in use, yet its count enters the sum.
        lkrn_reflection_tables::phase_in_pattern(3, 1).NREF_PH = c.skipped;
        const bool spills = c.nref + c.skipped > c.npts;
        const auto l = write(c.nref, 1.0f, 10.0f);
        EXPECT_EQ(t::Prf[0], c.prf_after) << c.nref << " " << c.npts << " " << c.skipped;
        if (c.skipped == 0) {
            EXPECT_EQ(l[2], c.counts);
        }
        int combined = 0, point_only = 0, reflection_only = 0;
        // Data lines begin at l[4]. Nine cells are five of a point and four of a reflection; five
        // are a point alone; eight are a reflection alone, with four empty cells after its
        // position.
        for (std::size_t i = 4; i < l.size(); ++i) {
            const auto cl = cells(l[i]);
            if (cl.size() == 9)
                ++combined;
            else if (cl.size() == 5)
                ++point_only;
            else if (cl.size() == 8)
                ++reflection_only;
        }
        // After a fallback, points and reflections have separate lines whatever the row says: 11
        // and 10 in the last row.
        EXPECT_EQ(combined, spills ? 0 : c.combined);
        EXPECT_EQ(point_only, spills ? c.npts : c.point_only);
        EXPECT_EQ(reflection_only, spills ? c.nref : c.reflection_only);
        lkrn_reflection_tables::phase_in_pattern(3, 1).NREF_PH = 0;
    }
}

TEST_F(PrfTabbed, CombinedLineAndTitles) {
    t::Prf[0] = -3;
    sc.points(1, {{20.0f, 40.0f, 38.0f, 10.0f}, {20.05f, 41.0f, 40.0f, 10.0f}});
    sc.reflections(1, {{1, 1, -1, 2, 2, 20.01f}});
    const auto l = write(1, 10.0f, 50.0f);
    EXPECT_EQ(l[2], "    1    0    0");
    // The reflection position needs a column of its own here, Bragg, since the first column holds
    // the abscissa of the point.
    EXPECT_EQ(l[3], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
    EXPECT_EQ(l[4],
              "     20.0000\t 40.0000\t 38.0000\t-10.5000\t  7.5000\t     20.0100\t       0\t(  "
              "1 -1  2)\t  0  2");
    // Once the reflections are used up, a line ends after the background with no empty cells
    // behind it. The difference is 41 - 40 - 12.5 = -11.5.
    EXPECT_EQ(l[5], "     20.0500\t 41.0000\t 40.0000\t-11.5000\t  7.5000");
}

// Positions: constant wavelength with the cos 2theta or the cos theta form;
// time of flight with Npr 10 raw, otherwise with the zero and Dtt2 d^2;
// energy with Dtt2 / d^2. Expected values by hand.
TEST_F(PrfTabbed, ReflectionPositionsByDataKind) {
    struct Case {
        int uni, npr;
        bool cos2t;
        float x, d;
        const char *P;
    } cases[] = {
        // z = 0.01 + 0.001, a = 0.1 - 0.01, b = 0.02 + 0.01:
        // 40 + 0.011 + 0.09 cos 40 + 0.03 sin 40 = 40.09923
        {0, 0, true, 40.0f, 1.0f, "     40.0992"},
        // 40 + 0.011 + 0.09 cos 20 + 0.03 sin 40 = 40.11486
        {0, 0, false, 40.0f, 1.0f, "     40.1149"},
        {1, 10, false, 12345.6f, 2.0f, "  12345.5996"},
        // 12345.6 (12345.5996 in single precision) - 5 + 1 - 0.5 x 4
        {1, 9, false, 12345.6f, 2.0f, "  12339.5996"},
        {2, 0, false, 35.0f, 2.0f, "     29.8750"}, // -5 - 0.5 / 4
    };
    for (const Case &c : cases) {
        t::Uni[0] = c.uni;
        t::Npr[0] = c.npr;
        t::Job_Ilo_Flag[0] = c.cos2t;
        const bool cw = c.uni == 0;
        t::Pattern_Globals.value(1, 1) = cw ? 0.01f : -5.0f;
        t::Pattern_Globals.value(1, 2) = 0.1f;
        t::Pattern_Globals.value(1, 3) = cw ? 0.02f : -0.5f;
        // Set for each data kind, but the expected values contain them for constant wavelength
        // alone: an added 0.001 would show in 29.8750.
        t::Phase_Param_Table.value(1, 95, 1) = 0.001f;
        t::Phase_Param_Table.value(1, 96, 1) = -0.01f;
        t::Phase_Param_Table.value(1, 97, 1) = 0.01f;
        // Zero_i is the + 1 in the corrected time-of-flight position. The energy row, 35 - 5 -
        // 0.125 = 29.875, goes without it.
        lkrn_resolution_tables::Irf_Parameters[0].Zero_i = 1.0f;
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
        sc.reflections(1, {{1, 1, 0, 0, 1, c.x, c.d}});
        const auto l = write(1, 1.0f, 10.0f);
        // No points are set, so the last line is the one reflection.
        EXPECT_EQ(cells(l.back())[0], c.P) << c.uni << " " << c.npr << " " << c.cos2t;
    }
}

// A spreadsheet's view: every line split at TAB, numbers read back within the
// printed precision (4 decimals below 100 ... 0 from 100000 of the scaled maximum).
TEST_F(PrfTabbed, ReadBackBySplittingAtTab) {
    // half_unit is half of the last printed digit: 85 prints with four decimals, while 4.0e6 is
    // scaled to 4.0e5 and prints with none.
    struct Case {
        int code, uni;
        float ymax, half_unit;
    } cases[] = {{3, 0, 85.0f, 0.00005f}, {-3, 1, 4.0e6f, 0.5f}};
    for (const Case &c : cases) {
        t::Prf[0] = c.code;
        t::Uni[0] = c.uni;
        std::vector<Prf_Point> pts;
        for (int i = 0; i < 40; ++i) {
            const float f = static_cast<float>(i);
            pts.push_back({1000.0f + 3.7f * f, c.ymax * (0.3f + 0.017f * f),
                           c.ymax * (0.29f + 0.0172f * f), c.ymax * 0.1f});
        }
        sc.points(1, pts);
        lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH = 0;
        std::vector<Prf_Reflection> refs;
        for (int j = 0; j < 7; ++j)
            refs.push_back(
                {1, j - 3, 2 * j, -j, 1, 1001.123f + 5.5f * static_cast<float>(j), 1.0f});
        sc.reflections(1, refs);
        // Repeats the writer's scale just for the rows here. A maximum of 1.0E7 or more, or one
        // below 1, would need further steps.
        const float s = c.ymax >= 1.0e6f ? 0.1f : 1.0f;
        const float M = s * c.ymax;
        const auto l = write(7, c.ymax * 0.1f, c.ymax);
        // With no vectors and no excluded regions, four header lines come before the data.
        std::size_t at = 4;
        int points_read = 0, refs_read = 0;
        for (; at < l.size(); ++at) {
            const auto cl = cells(l[at]);
            double v[5]{};
            const bool point_columns = cl.size() == 5 || cl.size() == 9;
            if (point_columns) {
                for (int k = 0; k < 5; ++k)
                    ASSERT_EQ(lkrn_runtime::read_list(cl[static_cast<std::size_t>(k)], {v[k]}), 0)
                        << l[at];
                // Lines are matched to the source values by their order, and the totals after the
                // loop catch a missing line.
                const Prf_Point &p = pts[static_cast<std::size_t>(points_read++)];
                EXPECT_NEAR(v[0], p.x, 0.00005);
                EXPECT_NEAR(v[1], s * p.y, c.half_unit);
                EXPECT_NEAR(v[2], s * p.yc, c.half_unit);
                // The factor 1.01 leaves room for the single-precision rounding of the expected
                // value, which is a difference of products.
                EXPECT_NEAR(v[3], s * (p.y - p.yc) - 0.25f * M, c.half_unit * 1.01);
                // This offset is a quarter of the scaled minimum, and the minimum passed equals
                // bk: 8.5 - 2.125 = 6.375 in the first row.
                EXPECT_NEAR(v[4], s * p.bk - 0.25f * s * c.ymax * 0.1f, c.half_unit * 1.01);
            }
            if (cl.size() == 8 || cl.size() == 9) {
                // b is the cell of the position: 5 behind the point columns, 0 on a line of its
                // own. There four empty cells follow it, so the tick is cell 5 and the indices
                // cell 6, against 6 and 7 on a combined line.
                const std::size_t b = cl.size() == 9 ? 5 : 0;
                double P = 0;
                // tick starts at 1, so the check for 0 cannot pass unless a value was read.
                int tick = 1, h = 0, k = 0, lx = 0;
                ASSERT_EQ(lkrn_runtime::read_list(cl[b], {P}), 0);
                ASSERT_EQ(lkrn_runtime::read_list(cl[b + (b ? 1 : 5)], {tick}), 0);
                const std::string hkl = cl[b + (b ? 2 : 6)];
                // The parentheses are cut off, since a list read expects bare numbers.
                ASSERT_EQ(lkrn_runtime::read_list(hkl.substr(1, hkl.size() - 2), {h, k, lx}), 0);
                const Prf_Reflection &r = refs[static_cast<std::size_t>(refs_read++)];
                // The zero shifts and other corrections keep the 0 set by the scenario, so the
                // written position equals the stored one.
                EXPECT_NEAR(P, r.position, 0.00005);
                EXPECT_EQ(tick, 0);
                EXPECT_EQ(h, r.h);
                EXPECT_EQ(k, r.k);
                EXPECT_EQ(lx, r.l);
            }
        }
        EXPECT_EQ(points_read, 40) << c.code;
        EXPECT_EQ(refs_read, 7) << c.code;
    }
}

} // namespace

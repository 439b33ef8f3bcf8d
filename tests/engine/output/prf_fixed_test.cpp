// The fixed-column layout: its records case by case, and every file read back
// with the formats of the pattern plotter's profile reader.
#include "engine/output/prf_fixed.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/output/prf_scenario.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using lkrn_test::prf_lines;
using lkrn_test::Prf_Point;
using lkrn_test::Prf_Scenario;
namespace t = lkrn_engine_tables;
namespace rn = lkrn_runtime;

// The tests fill the global tables and arrays that the writer reads, through t:: and the static
// helpers of sc, then run the writer and compare its text. The tables are shared by the whole
// process; the tests stay independent because sc clears them on construction and again on
// destruction.
class PrfFixed : public ::testing::Test {
protected:
    // sc is a member and so is constructed before SetUp runs. Its constructor clears the tables,
    // so the header values and Nph have to be set here or they would be lost.
    void SetUp() override {
        lkrn_test::install_capture_roles();
        Prf_Scenario::header();
        t::Nph = 1;
    }
    // Writes pattern 1 and returns its lines.
    std::vector<std::string> write(int nvk_total, int nref, float zero, float ymax) {
        // take also empties unit 17, so a test can call write twice and the second result holds no
        // lines of the first.
        lkrn_prf_fixed::Write_Prf_File(1, nvk_total, nref, zero, ymax);
        return prf_lines(sc.take());
    }
    // Room for 64 points and 64 reflections. The helpers do not check this limit, so a larger test
    // needs larger numbers here.
    Prf_Scenario sc{64, 64};
};

TEST_F(PrfFixed, HeaderRecords) {
    t::Pattern_Globals.value(1, 1) = 0.0123f;
    t::Thmax[0] = 120.0f;
    t::Thmin[0] = 10.0f;
    t::Step[0] = 0.05f;
    const auto l = write(0, 0, 0.0123f, 10.0f);
    EXPECT_EQ(l[1], "3111   1.0000   0.0123");
    // Thmax comes before Thmin, and the first four fields of eight characters follow each other
    // without separators.
    EXPECT_EQ(l[2], " 120.000  10.000 0.05000       8       0");
}

// Decimals from the maximum; 1.0E6 and more scaled by powers of 0.1 (up to
// 1.0E9, where the old loop's decimals no longer fit the field), below 1 by
// powers of 10 (1.0 itself is kept).
TEST_F(PrfFixed, IntensityFormatByMaximum) {
    // 2.0E7 takes two steps of 0.1 to 2.0E5 and prints without decimals; 0.0025 takes three steps
    // of 10 to 2.5, so 0.0022 prints as 2.2000. The pairs 99.99 and 100.0, and 999999.0 and 1.0E6,
    // stand on the two sides of a change of decimals or scale.
    struct Case {
        float ymax, y;
        const char *line;
    } cases[] = {{99.99f, 1.0f, " 1.0000"},     {100.0f, 1.0f, "  1.000"},
                 {9999.0f, 1.0f, "   1.00"},    {99999.0f, 1.0f, "    1.0"},
                 {123456.0f, 1.0f, "     1."},  {999999.0f, 999999.0f, "999999."},
                 {1.0E6f, 1.0E6f, "100000."},   {2.0E7f, 2.0E7f, "200000."},
                 {1.0E9f, 1.0E9f, "100000."},   {1.5E6f, 1.5E6f, "150000."},
                 {1.0f, 0.5f, " 0.5000"},       {0.5f, 0.25f, " 2.5000"},
                 {0.0025f, 0.0022f, " 2.2000"}, {3.0E-8f, 3.0E-8f, " 3.0000"}};
    for (const Case &c : cases) {
        // With one point the records are fixed: l[0] to l[3] are the header, l[4] the phase
        // counts, l[5] the observed and l[6] the calculated intensity. Both intensities get the
        // same value, so both must show the same text.
        sc.points(1, {{10.0f, c.y, c.y, 0.0f}});
        const auto l = write(0, 0, 0.0f, c.ymax);
        EXPECT_EQ(l[5], c.line) << c.ymax;
        EXPECT_EQ(l[6], c.line) << c.ymax;
    }
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
}

TEST_F(PrfFixed, NonFiniteMaximumWritesUnscaledWithAWarning) {
    sc.points(1, {{10.0f, 12.5f, 12.0f, 0.0f}});
    const auto l = write(0, 0, 0.0f, INFINITY);
    EXPECT_EQ(l[5], "    12."); // an exact tie goes to even, as gfortran writes it
    // ASSERT ends the test here if no message came, since the next line reads element 0.
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => Pattern#1: the maximum intensity is not a finite number: the profile file is "
              "written unscaled");
}

TEST_F(PrfFixed, SeventeenPointsMakeThreeLines) {
    std::vector<Prf_Point> pts;
    // The last value, 10.5 + 0.5 x 16 = 18.5, is the maximum passed below; it lies under 100 and
    // so keeps four decimals.
    for (int i = 0; i < 17; ++i)
        pts.push_back({0.0f, 10.5f + 0.5f * static_cast<float>(i), 1.0f, 0.0f});
    sc.points(1, pts);
    const auto l = write(0, 0, 0.0f, 18.5f);
    EXPECT_EQ(l[5], "10.5000 11.0000 11.5000 12.0000 12.5000 13.0000 13.5000 14.0000");
    EXPECT_EQ(l[6], "14.5000 15.0000 15.5000 16.0000 16.5000 17.0000 17.5000 18.0000");
    EXPECT_EQ(l[7], "18.5000");
    // The calculated list begins on a new record and does not fill up the line that holds 18.5000.
    // The eighth character is the blank between two fields.
    EXPECT_EQ(l[8].substr(0, 8), " 1.0000 ");
}

TEST_F(PrfFixed, PhaseCountLines) {
    t::Nph = 3;
    sc.reflections(1, {{1, 1, 0, 0, 1, 10.0f}, {1, 1, 1, 0, 1, 11.0f}, {3, 0, 0, 1, 1, 12.0f}});
    t::Phase_Header[1].Nvk = 2;
    auto l = write(0, 3, 0.0f, 1.0f);
    // The reflection counts of the three phases, 2 0 1, come first, then their numbers of vectors,
    // 0 2 0.
    EXPECT_EQ(l[4], "    2    0    1    0    2    0");

    t::Nph = 10;
    lkrn_reflection_tables::phase_in_pattern(10, 1).NREF_PH = 7;
    t::Phase_Header[9].Nvk = 1;
    l = write(0, 3, 0.0f, 1.0f);
    // Phases go in groups of eight: the counts of phases 1 to 8, then their vector numbers, which
    // puts the 2 of phase 2 in the tenth place. Phases 9 and 10 follow on a second line as 0 7 and
    // 0 1.
    EXPECT_EQ(l[4],
              "    2    0    1    0    0    0    0    0    0    2    0    0    0    0    0    0");
    EXPECT_EQ(l[5], "    0    7    0    1");
}

// Without vectors the file ends with the excluded regions, or with the Nex
// line; with vectors a phase without any writes no vector line.
TEST_F(PrfFixed, FileEnds) {
    sc.points(1, {{10.0f, 1.0f, 1.0f, 0.0f}});
    sc.reflections(1, {{1, 1, 0, 0, 1, 10.5f, 1.0f, 1}, {2, 0, 1, 0, 1, 11.5f, 1.0f, 0}});
    t::Nph = 2;
    auto l = write(0, 2, 0.0f, 1.0f);
    // Five lines up to the phase counts, one line each for observed, calculated, codes and
    // positions, and the Nex line make 10.
    ASSERT_EQ(l.size(), 10u);
    EXPECT_EQ(l.back(), "       0");

    t::Nex[0] = 2;
    t::Excluded_Low[0] = {0.0f, 150.0f};
    t::Excluded_High[0] = {5.0f, 180.0f};
    l = write(0, 2, 0.0f, 1.0f);
    ASSERT_EQ(l.size(), 12u);
    EXPECT_EQ(l[9], "       2");
    EXPECT_EQ(l[11], "  150.00  180.00");

    t::Phase_Header[1].Nvk = 1;
    t::Kvec_Param_Table.value(2, 1, 2) = 0.25f;
    // With nvk_total 1, the vector line of phase 2 and a line with the ihkl values, 1 and 0 in
    // reflection order, come after the excluded regions: 12 + 2 = 14 lines.
    l = write(1, 2, 0.0f, 1.0f);
    ASSERT_EQ(l.size(), 14u);
    EXPECT_EQ(l[12], "   0.00000   0.25000   0.00000");
    EXPECT_EQ(l[13], "  1  0");
}

// The plotter's reader: line 3 (2f8.3,f8.5,i8), line 4 (i3,i7,5f10.5),
// intensities (8(f7.0,1x)), codes (8i10), positions (10f8.3), excluded
// regions (2f8.2).
struct Read_Back {
    float thmax = 0, thmin = 0, step = 0;
    int eight = 0, nph = 0, npts = 0;
    float calib[5]{};
    std::vector<float> y, yc, pos;
    std::vector<int> codes;
    std::vector<float> excl;
};

// The reads have to follow the order of the file, since each one starts at the next record. The
// caller gives nref, count_lines and nex; count_lines is 1 for up to eight phases.
Read_Back read_back(const std::string &text, int nref, int count_lines, int nex) {
    Read_Back r;
    // A unit other than 17, which the scenario keeps open for the writer.
    constexpr int u = 18;
    EXPECT_EQ(rn::open_text_unit(u, text), 0);
    std::string rec;
    rn::read_record(u, rec);
    rn::read_record(u, rec);
    EXPECT_EQ(rn::read_fmt_unit(u, "(2f8.3,f8.5,i8)", {r.thmax, r.thmin, r.step, r.eight}), 0);
    EXPECT_EQ(rn::read_fmt_unit(
                  u, "(i3,i7,5f10.5)",
                  {r.nph, r.npts, r.calib[0], r.calib[1], r.calib[2], r.calib[3], r.calib[4]}),
              0);
    for (int i = 0; i < count_lines; ++i)
        rn::read_record(u, rec);
    r.y.resize(static_cast<std::size_t>(r.npts));
    r.yc.resize(static_cast<std::size_t>(r.npts));
    // After eight values the format starts again on the next record, so 21 points take three
    // records. F7.0 honours a decimal point in the field, so one format reads whatever number of
    // decimals was printed.
    EXPECT_EQ(rn::read_fmt_unit(u, "(8(f7.0,1x))", {std::span<float>(r.y)}), 0);
    EXPECT_EQ(rn::read_fmt_unit(u, "(8(f7.0,1x))", {std::span<float>(r.yc)}), 0);
    r.codes.resize(static_cast<std::size_t>(nref));
    r.pos.resize(static_cast<std::size_t>(nref));
    EXPECT_EQ(rn::read_fmt_unit(u, "(8i10)", {std::span<int>(r.codes)}), 0);
    EXPECT_EQ(rn::read_fmt_unit(u, "(10f8.3)", {std::span<float>(r.pos)}), 0);
    // Starts at -1 so that a read which stores nothing cannot pass for zero regions.
    int n = -1;
    EXPECT_EQ(rn::read_fmt_unit(u, "(i8)", {n}), 0);
    EXPECT_EQ(n, nex);
    r.excl.resize(static_cast<std::size_t>(2 * nex));
    for (int k = 0; k < nex; ++k)
        EXPECT_EQ(rn::read_fmt_unit(u, "(2f8.2)",
                                    {r.excl[static_cast<std::size_t>(2 * k)],
                                     r.excl[static_cast<std::size_t>(2 * k + 1)]}),
                  0);
    rn::close_unit(u);
    return r;
}

TEST_F(PrfFixed, ReadBackConstantWavelength) {
    std::vector<Prf_Point> pts;
    // The 21 points and 11 reflections run past one record in each list: 8 + 8 + 5 intensities, 8
    // + 3 codes and 10 + 1 positions.
    for (int i = 0; i < 21; ++i) {
        const float x = 5.0f + 0.02f * static_cast<float>(i);
        pts.push_back({x, 350.0f + 37.3f * static_cast<float>(i),
                       349.26f + 41.1f * static_cast<float>(i), 0.0f});
    }
    sc.points(1, pts);
    std::vector<lkrn_test::Prf_Reflection> refs;
    for (int j = 0; j < 11; ++j)
        refs.push_back(
            {1 + j % 3, j, -j, 2 * j - 7, 1 + j % 2, 5.0123f + 0.0371f * static_cast<float>(j)});
    sc.reflections(1, refs);
    t::Nph = 3;
    t::Thmax[0] = 5.4f;
    t::Thmin[0] = 5.0f;
    t::Step[0] = 0.02f;
    t::Lambda[0] = {1.5406f, 1.5444f};
    t::Pattern_Globals.value(1, 1) = -0.0321f;
    t::Pattern_Globals.value(1, 2) = 0.11f;
    t::Pattern_Globals.value(1, 3) = 0.0f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 0.0f;
    t::Excluded_High[0][0] = 4.99f;
    // The last calculated value, 349.26 + 41.1 x 20 = 1171.26, lies above the last observed one,
    // 350 + 37.3 x 20 = 1096, and so is the maximum of both columns.
    const float ymax = pts.back().yc;
    lkrn_prf_fixed::Write_Prf_File(1, 0, 11, -0.0321f, ymax);
    const Read_Back r = read_back(sc.take(), 11, 1, 1);
    EXPECT_FLOAT_EQ(r.thmax, 5.4f);
    EXPECT_FLOAT_EQ(r.step, 0.02f);
    EXPECT_EQ(r.eight, 8);
    EXPECT_EQ(r.nph, 3);
    EXPECT_EQ(r.npts, 21);
    EXPECT_NEAR(r.calib[2], -0.0321f, 5e-6);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        EXPECT_NEAR(r.y[i], pts[i].y, 0.0005f); // three decimals below 1000
        EXPECT_NEAR(r.yc[i], pts[i].yc, 0.0005f);
    }
    for (std::size_t j = 0; j < refs.size(); ++j) {
        EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(r.codes[j]).h, refs[j].h);
        EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(r.codes[j]).l, refs[j].l);
        EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(r.codes[j]).phase, refs[j].phase);
        EXPECT_NEAR(r.pos[j], refs[j].position, 0.0005f);
    }
    EXPECT_NEAR(r.excl[1], 4.99f, 0.005f);
}

// Time of flight beyond 10000: the reader's F8.3 takes the written point, so
// abscissae, Dtt1, positions and region limits come back within what was
// printed, where F8.3 alone would have written asterisks.
TEST_F(PrfFixed, ReadBackTimeOfFlightBeyondTenThousand) {
    sc.points(1, {{9000.0f, 1.0e6f, 0.9e6f, 0.0f}, {9010.0f, 1.5e7f, 1.4e7f, 0.0f}});
    sc.reflections(
        1, {{1, 1, 1, 1, 1, 9999.2f}, {1, 2, 0, 0, 1, 12345.678f}, {1, 2, 2, 0, 1, 987654.3f}});
    t::Uni[0] = 1;
    t::Thmax[0] = 110000.0f;
    t::Thmin[0] = 9000.0f;
    t::Step[0] = 10.0f;
    t::Pattern_Globals.value(1, 2) = 48000.5f;
    t::Nex[0] = 1;
    t::Excluded_Low[0][0] = 99999.0f;
    t::Excluded_High[0][0] = 1.0e6f;
    lkrn_prf_fixed::Write_Prf_File(1, 0, 3, 0.0f, 1.5e7f);
    const std::string text = sc.take();
    // Fortran fills a field with asterisks when the number does not fit, so one asterisk would
    // mean a lost value.
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
    const Read_Back r = read_back(text, 3, 1, 1);
    EXPECT_FLOAT_EQ(r.thmax, 110000.0f);
    EXPECT_FLOAT_EQ(r.thmin, 9000.0f);
    EXPECT_NEAR(r.calib[3], 48000.5f, 0.005f);
    // In eight characters 9999.2 keeps three decimals, 12345.678 two and 987654.3 one; each
    // tolerance is half of the last printed digit. The limit 1.0e6 below has no decimals left,
    // hence 0.5.
    EXPECT_NEAR(r.pos[0], 9999.2f, 0.0005f);
    EXPECT_NEAR(r.pos[1], 12345.68f, 0.005f);
    EXPECT_NEAR(r.pos[2], 987654.3f, 0.05f);
    EXPECT_NEAR(r.excl[0], 99999.0f, 0.005f);
    EXPECT_NEAR(r.excl[1], 1.0e6f, 0.5f);
    // s = 0.01: the scaled intensities are read back.
    EXPECT_FLOAT_EQ(r.y[1], 150000.0f);
    EXPECT_FLOAT_EQ(r.yc[0], 9000.0f);
}

} // namespace

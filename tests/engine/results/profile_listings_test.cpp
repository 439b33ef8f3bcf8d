// The profile parameter listings of one phase in one pattern: which blocks a
// phase gets by its Str and Irf, the domain fractions of an integrated phase
// and the summary blocks when the listing is off.
#include "engine/results/profile_listings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/results/results_test_support.h"

namespace {

using namespace results_test;
namespace prl = lkrn_profile_listings;

// Matches on the front of a line, because the numbers that follow a heading differ from case to
// case. A line shorter than head compares unequal, and an empty listing gives false.
bool starts(const std::vector<std::string> &lines, const std::string &head) {
    for (const auto &l : lines)
        if (l.compare(0, head.size(), head) == 0)
            return true;
    return false;
}

class Profile_Listings : public Results_Test {
protected:
    // Phase 1 gets a cubic cell of edge 5 and a scale factor of 1.5 in slot 1. set_phase_slot
    // takes the slot number from 1, while the shift and sigma tables count from 0, so index 0
    // belongs to slot 1. The base set-up has to come first, or it could undo these values.
    void SetUp() override {
        Results_Test::SetUp();
        t::Phase_Cell[0][0] = {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f};
        t::Phase_Cell_Type[0] = {};
        set_phase_slot(1, 1.5f);
        rs::Phase_Slot_Shift[0] = 0.01f;
        rs::Phase_Slot_Sigma[0] = 0.02f;
    }
};

// The heading and the listings append to the same units, so the heading must be written first for
// the line positions below to hold. Str 1 selects the size heading here and leaves out the strain
// one.
TEST_F(Profile_Listings, StrainModelAndIntegratedPhaseGetsBothBlocks) {
    t::Phase_Header[0].Str = 1;
    t::Phase_Pattern[0][0].Irf = 4;
    prl::Write_Profile_Heading(1, 1, true, true);
    prl::Write_Profile_Listings(1, 1, true, true);
    const auto l = unit_lines(7);
    ASSERT_GE(l.size(), 3u);
    EXPECT_EQ(l[1], " ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#  1");
    // Value, shift and sigma of slot 1, in that order, as set in SetUp.
    EXPECT_EQ(l[3], " => Overall scale factor:      1.500000000     0.010000000     0.020000000");
    EXPECT_TRUE(starts(l, " => Cell parameters: "));
    EXPECT_TRUE(has_line(l, "        5.000000    0.000000    0.000000"));
    EXPECT_TRUE(starts(l, " => Size   parameters (G,L): "));
    EXPECT_FALSE(starts(l, " => Strain parameters: "));
    EXPECT_TRUE(starts(l, " => Scale factors ( 1: 6): "));
    EXPECT_TRUE(starts(l, " => Extinction Parameters: "));
    EXPECT_TRUE(starts(l, " => Lambda/2 param: "));
    // An integrated phase has no cell or profile block in the summary.
    const auto s = unit_lines(8);
    EXPECT_EQ(s.size(), 2u);
}

// The fractions of domains 1 and 2 are in slots 2 and 3, and the last one is derived: 1 - 0.5 -
// 0.3 = 0.2. Its sigma combines the other two in quadrature: sqrt(0.03² + 0.04²) = 0.05.
TEST_F(Profile_Listings, ThreeDomainsGiveTheFirstGroupAndTheDerivedFraction) {
    t::Phase_Pattern[0][0].Irf = 4;
    t::Phase_Header[0].N_Domains = 3;
    set_phase_slot(2, 0.5f);
    set_phase_slot(3, 0.3f);
    rs::Phase_Slot_Sigma[1] = 0.03f;
    rs::Phase_Slot_Sigma[2] = 0.04f;
    prl::Write_Profile_Listings(1, 1, true, true);
    const auto l = unit_lines(7);
    // Zero stands for "heading not found", so the assertion after the loop stops the test before
    // any row is read relative to a wrong line.
    std::size_t at = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
        if (l[i] == " => Domain Fractions ( 1: 5): ")
            at = i;
    ASSERT_GT(at, 0u);
    ASSERT_GT(l.size(), at + 7);
    EXPECT_EQ(l[at + 1], "             0.500000        0.000000        0.030000");
    EXPECT_EQ(l[at + 2], "             0.300000        0.000000        0.040000");
    // The first group keeps its five rows even with three domains, so the fifth row exists and
    // begins with blanks. An empty line would fail here, since its substring is shorter than five
    // characters.
    EXPECT_EQ(l[at + 5].substr(0, 5), "     ");
    EXPECT_EQ(l[at + 6], "");
    EXPECT_EQ(l[at + 7], " => Domain Fraction  (  3):         0.200000        0.050000");
    EXPECT_FALSE(starts(l, " => Domain Fractions ( 6:11): "));
    // The derived fraction is also left in the module's own table, where index 2 is the third
    // domain.
    EXPECT_EQ(prl::Domain_Fractions.count, 3);
    EXPECT_FLOAT_EQ(prl::Domain_Fractions.value[2], 1.0f - 0.5f - 0.3f);
}

// The third argument switches unit 7 and the fourth unit 8, independently of each other. Rpa set
// to 1 adds the keyword records on unit 2.
TEST_F(Profile_Listings, ListingOffStillWritesTheSummaryBlocksAndRecords) {
    t::Rpa = 1;
    prl::Write_Profile_Heading(1, 1, false, true);
    prl::Write_Profile_Listings(1, 1, false, true);
    EXPECT_TRUE(unit_lines(7).empty());
    const auto s = unit_lines(8);
    ASSERT_GE(s.size(), 10u);
    EXPECT_EQ(s[1], " ==> PROFILE PARAMETERS FOR PATTERN#  1");
    EXPECT_EQ(s[3], " => Cell parameters      :");
    // Summary rows carry value and sigma without the shift, unlike the listing. The six cell rows
    // fill s[4] to s[9], which puts the blank separator at s[10] and the scale factor at s[11].
    EXPECT_EQ(s[4], "                              5.00000   0.00000");
    EXPECT_EQ(s[10], " ");
    EXPECT_EQ(s[11], " => overall scale factor :      1.500000000     0.020000000");
    EXPECT_TRUE(starts(s, " => Strain parameters    : "));
    const auto r = unit_lines(2);
    ASSERT_GE(r.size(), 4u);
    EXPECT_EQ(r[0], "CELL    5.00000   5.00000   5.00000  90.00000  90.00000  90.00000");
    EXPECT_EQ(r[2], "NNVK     0");
    EXPECT_EQ(r[3], "SCAL    1.500000000   0.020000000");
}

// Both amplitudes have the sigma 0.03, so they differ in size alone: 0.05 is about 1.7 sigma and
// gets the remark, 0.08 is about 2.7 sigma and does not.
TEST_F(Profile_Listings, AmplitudeRemarkOnlyBelowTheBound) {
    t::Phase_Header[0].Jbt = 6;
    t::Phase_Header[0].Furth = 2;
    set_phase_slot(98, 0.05f);
    set_phase_slot(99, 0.08f);
    rs::Phase_Slot_Sigma[97] = 0.03f;
    rs::Phase_Slot_Sigma[98] = 0.03f;
    prl::Write_Further_Parameters(1, 1, true, true);
    const auto s = unit_lines(8);
    ASSERT_GE(s.size(), 5u);
    EXPECT_EQ(s[1], " => Amplitudes of symmetry modes  ==>");
    EXPECT_NE(s[3].find(" => Amplitude candidate to be nullified"), std::string::npos);
    EXPECT_EQ(s[4].find("nullified"), std::string::npos);
    const auto l = unit_lines(7);
    ASSERT_GE(l.size(), 4u);
    EXPECT_EQ(l[2], " => Amplitudes of symmetry modes ==>");
}

} // namespace

namespace {

// Every layout of the blocks is written (a format the run-time layer refused
// would write nothing): time of flight with the split and gamma blocks, the
// second-wavelength widths, vectors, TLS lines, all domain and scale groups.
TEST_F(Profile_Listings, EveryLayoutIsWritten) {
    // The two lists hold line beginnings that must appear on unit 7 and unit 8. An empty summary
    // list checks nothing there, which suits the integrated cases (irf 4). Group headings follow
    // from the counts: 20 domains need the group 18:23 and a derived fraction numbered 20, and 24
    // scale factors end with the group 19:24.
    struct Case {
        int uni, str, npr, irf, ndom, nscale;
        std::vector<std::string> listing, summary;
    } cases[] = {
        {1,
         0,
         11,
         0,
         0,
         0,
         {" => T.O.F. extinct. parameter : ", " => T.O.F. FWHM: sig2,sig1,sig0: ",
          " => Strain parameters s2,s1,s0: ", " => SPLIT PV PARAMS. (UR,VR,WR,ET0R,XR): ",
          " => T.O.F. FWHM: GAM2,GAM1,GAM0: ", " => STRAIN PARAMETER  LSTR : ",
          " => U,V,W for Lambda(2): ", " => Absorption parameters: ", " => Propagation Vector  1"},
         {" => T.O.F. extinction    : ", " => Strain par. s2,s1,s0 : ",
          " => Split PV parameters (Ur,Vr,Wr,ETAr0,Xr): ", " => T.O.F. FWHM gam-2,1,0: ",
          " => Strain parameter LSTR: ", " => Propagation vectors [K]:", "    2"}},
        {1, 1, 9, 0, 0, 0, {" => Size   parameters z1,z0: "}, {" => Size parameters z1,z0: "}},
        {0,
         0,
         4,
         4,
         20,
         0,
         {" => Domain Fractions (12:17): ", " => Domain Fractions (18:23): ",
          " => Domain Fraction  ( 20): "},
         {}},
        {0, 0, 5, 4, 0, 24, {" => Scale factors (19:24): ", " => Extinction Parameters: "}, {}},
    };
    for (const Case &c : cases) {
        // Fresh units for each case keep a heading written by an earlier case from satisfying a
        // later one.
        lkrn_runtime::close_unit(7);
        lkrn_runtime::close_unit(8);
        lkrn_test::open_run_units();
        t::Uni[0] = c.uni;
        t::Second_Wavelength_Flag[0] = 1;
        auto &hd = t::Phase_Header[0];
        // SetUp does not run again between cases, so every field that a case varies is assigned
        // anew, including the zeros.
        hd.Str = c.str;
        hd.Jbt = 4;
        hd.Furth = 1;
        hd.N_Domains = c.ndom;
        hd.Nvk = c.irf == 4 ? 0 : 2;
        // The sigma and shift tables need one entry per propagation vector before the listing
        // reads them; two covers the largest Nvk used here.
        rs::Kvec_Sigma.assign(2, {});
        rs::Kvec_Shift.assign(2, {});
        auto &pp = t::Phase_Pattern[0][0];
        pp.Npr = c.npr;
        pp.Irf = c.irf;
        pp.Num_ScaleFact = c.nscale;
        prl::Write_Further_Parameters(1, 1, true, true);
        prl::Write_Profile_Listings(1, 1, true, true);
        const auto l = unit_lines(7), s = unit_lines(8);
        // Jbt 4 and Furth 1 are the same in all cases, so the TLS heading is expected whatever the
        // profile function.
        EXPECT_TRUE(starts(l, " => TLS parameters ==>")) << c.npr;
        for (const auto &h : c.listing)
            EXPECT_TRUE(starts(l, h)) << c.npr << " listing: " << h;
        for (const auto &h : c.summary)
            EXPECT_TRUE(starts(s, h)) << c.npr << " summary: " << h;
    }
    // These tables are global and outlive the test. The loop uses expectations that do not return
    // early, so a failed check still reaches this reset.
    t::Uni[0] = 0;
    t::Second_Wavelength_Flag[0] = 0;
}

} // namespace

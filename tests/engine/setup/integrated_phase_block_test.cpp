// The block of an integrated-intensity phase in a pattern: headings by Irf and
// Cry, the scale-factor groups, the domain fractions, the fixed scale of
// profile-matching phases and the transformation-matrix lines.
#include <string>
#include <vector>

#include "engine/model/phase_tables.h"
#include "engine/setup/integrated_phase_block.h"
#include "engine/setup/phase_profile.h"
#include "setup_test_support.h"

namespace {

namespace t = lkrn_engine_tables;
namespace sp = lkrn_setup_phases;

// Fixture with one contributing phase whose parameter values reveal their slots. The tests reach
// the block through Phase_Profile_Parameters or call it directly, then read the listing.
class Integrated_Phase : public lkrn_test::Setup_Test {
protected:
    void SetUp() override {
        prepare(100, 1);
        t::Nph = 1;
        t::Cry = 0;
        t::Phase_Header[0] = {};
        auto &pp = t::Phase_Pattern[0][0];
        pp = {};
        pp.Contr = 1;
        pp.Irf = 4;
        pp.Num_ScaleFact = 1;
        for (int k = 1; k <= 40; ++k)
            t::Phase_Param_Table.code(1, k, 1) = 0.0f;
        // The only non-zero code: it must turn up in the third extinction column, because those
        // columns start at slot 13.
        t::Phase_Param_Table.code(1, 15, 1) = 31.0f;
        t::Phase_Cell[0][0] = {5.0f, 6.0f, 7.0f, 90.0f, 91.0f, 92.0f};
        // Slot k holds k / 100, so any printed number names its slot: 0.2000E+00 can only come
        // from slot 20.
        for (int k = 1; k <= 40; ++k)
            t::Phase_Param_Table.value(1, k, 1) = 0.01f * k;
    }
    // Cry is global and the heading test leaves it at its last value, so it goes back to 0 for the
    // tests that follow.
    void TearDown() override {
        t::Cry = 0;
        Setup_Test::TearDown();
    }
    // Collects the listing lines that begin with the prefix; rfind with position 0 matches at the
    // start of the line only. It serves where the number of lines matters or where the rest of the
    // line is open.
    static std::vector<std::string> starting(const std::string &prefix) {
        std::vector<std::string> r;
        for (const auto &l : out())
            if (l.rfind(prefix, 0) == 0)
                r.push_back(l);
        return r;
    }
};

// The scale and cell heading appears for Irf 4, and also for Irf 0 when Cry is 4; Irf -4 gives the
// profile heading. The lines below the heading are the same in all three cases.
TEST_F(Integrated_Phase, HeadingsScaleGroupsAndTail) {
    struct Case {
        int irf, cry;
        const char *heading;
    } cases[] = {
        {4, 0, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1"},
        {0, 4, " =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:  1"},
        {-4, 0, " =>-------> PROFILE PARAMETERS FOR PATTERN:  1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.irf);
        open_listing();
        t::Phase_Pattern[0][0].Irf = c.irf;
        t::Cry = c.cry;
        // Scale factors are listed in groups of six, so seven open the second group (7:12) but not
        // the third (13:18).
        t::Phase_Pattern[0][0].Num_ScaleFact = 7;
        sp::Phase_Profile_Parameters(1, 1);
        const auto l = out();
        ASSERT_GE(l.size(), 2u);
        EXPECT_EQ(l[1], c.heading);
        EXPECT_EQ(starting(" => Scale factors ( 7:12) :").size(), 1u);
        EXPECT_TRUE(starting(" => Scale factors (13:18)").empty());
        // The second group prints all six of its slots, 20 to 25, even though only the seventh
        // factor is in use.
        EXPECT_TRUE(has(l, " => Scale factors ( 7:12) :  0.2000E+00  0.2100E+00  0.2200E+00"
                           "  0.2300E+00  0.2400E+00  0.2500E+00"));
        EXPECT_TRUE(has(l, " => Extinction  parameters:     0.1300    0.1400    0.1500    0.1600"
                           "    0.1700    0.1800    0.1900"));
        // The cell is taken from Phase_Cell: the parameter table holds only values up to 0.40.
        EXPECT_TRUE(has(l, " => Direct cell parameters:     5.0000    6.0000    7.0000   90.0000"
                           "   91.0000   92.0000"));
        EXPECT_TRUE(has(l, " => Lambda/2    parameters:     0.3500"));
        EXPECT_FALSE(has(l, " => Overall scale factor: "));
        // The codewords of the same block.
        EXPECT_TRUE(has(l, " ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern  1"));
        EXPECT_TRUE(has(l, " => Scale factors ( 7:12):    0.000   0.000   0.000   0.000   0.000"
                           "   0.000"));
        EXPECT_TRUE(has(l, " => Extinction parameters:    0.000   0.000  31.000   0.000   0.000"
                           "   0.000   0.000"));
    }
}

TEST_F(Integrated_Phase, DomainFractionsAndFixedScale) {
    t::Phase_Header[0].N_Domains = 1;
    // A single domain has no fraction to list, so the heading stands without numbers.
    sp::Integrated_Phase_Block(1, 1);
    EXPECT_EQ(starting(" => Domain Fractions"),
              std::vector<std::string>{" => Domain Fractions ( 1: 5): "});
    EXPECT_TRUE(has(out(), " => Scale factor :   0.1000E-01"));
    open_listing();
    t::Phase_Header[0].N_Domains = 9;
    sp::Integrated_Phase_Block(1, 1);
    // Nine domains list eight fractions, one fewer than the domains. They lie in slots 2 to 5, 12
    // and 20 to 22, which is why the values jump from 0.050 to 0.120 and then to 0.200.
    EXPECT_TRUE(has(out(), " => Domain Fractions ( 1: 6):    0.020   0.030   0.040   0.050"
                           "   0.120   0.200"));
    EXPECT_TRUE(has(out(), "                     ( 7:12):    0.210   0.220"));
    open_listing();
    // With 25 domains no fraction line is written at all, while the scale factor of slot 1 still
    // is.
    t::Phase_Header[0].N_Domains = 25;
    sp::Integrated_Phase_Block(1, 1);
    EXPECT_TRUE(starting(" => Domain Fractions").empty());
    EXPECT_TRUE(has(out(), " => Scale factor :   0.1000E-01"));

    // A profile-matching phase may not refine its scale.
    t::Phase_Header[0].N_Domains = 0;
    t::Phase_Header[0].Jbt = 2;
    // The code ends at 0 in both rounds, but the message is due only when there was a code to
    // remove: 11 brings it, 0 does not.
    for (float code : {11.0f, 0.0f}) {
        // Without this the message of the first round would still be found in the second.
        lkrn_test::Captured_Messages.clear();
        t::Phase_Param_Table.code(1, 1, 1) = code;
        sp::Phase_Profile_Parameters(1, 1);
        EXPECT_EQ(said(" Scale factor fixed for phase:"), code != 0.0f);
        EXPECT_EQ(t::Phase_Param_Table.code(1, 1, 1), 0.0f);
    }
}

TEST_F(Integrated_Phase, TransformationMatrixLines) {
    // Each row holds three matrix elements and then the shift; the 2, the 0.5 and the 0.25 make a
    // swapped row or column visible.
    t::Cell_Transformation[0] = {{{1, 0, 0, 0.5f}, {0, 2, 0, 0}, {0, 0, 1, 0.25f}}};
    // The sign of Jdi changes only the convention line, the numbers are the same for 2 and -2; for
    // 0 the expected listing stays empty.
    for (int jdi : {2, -2, 0}) {
        open_listing();
        t::Phase_Header[0].Jdi = jdi;
        sp::Transformation_Matrix_Lines(1);
        std::vector<std::string> expect;
        if (jdi != 0) {
            expect = {
                " => Transformation Matrix for Multiple Cell coordinate calculations: ",
                jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
                         : "    Transpose of International Tables convention :   "
                           "(a',b',c')t = M . (a, b, c)t  ",
                "     1.0     0.0     0.0     0.50000", "     0.0     2.0     0.0     0.00000",
                "     0.0     0.0     1.0     0.25000"};
        }
        EXPECT_EQ(out(), expect) << jdi;
    }
}

} // namespace

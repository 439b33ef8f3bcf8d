// The numerical profile table of profile code 8 and the parameter counts of
// the global searches.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/front_end/front_end.h"
#include "engine/profiles/peak_shape.h"
#include "engine/setup/numerical_profile.h"
#include "engine/setup/run_setup.h"
#include "library/foundation/string_util.h"
#include "tests/engine/setup/setup_test_support.h"

namespace lkrn_test {
namespace {

namespace ps = lkrn_peak_shape;
namespace rsetup = lkrn_run_setup;

// Kept at namespace scope so that the role below, a lambda without captures, can reach it.
int Shp_Opens = 0;

class Numerical_Profile : public Setup_Test {
protected:
    void SetUp() override {
        Setup_Test::SetUp();
        auto roles = capture_roles();
        // Counts the openings asked for with code 20 and then passes the call on, so the file is
        // really opened and read while the test watches how often.
        roles.Open_Run_Files = [](int nopf, int p, int q) {
            if (nopf == 20)
                ++Shp_Opens;
            lkrn_run_files::Open_Run_Files(nopf, p, q);
        };
        lkrn_front_end::install_roles(roles);
        Shp_Opens = 0;
        // The flag and the table are global. With the flag left true by an earlier test, the
        // loader would take the table as already read and skip the file.
        rsetup::Numerical_Profile_Read = false;
        ps::Numerical_Profile = {};
    }
    void TearDown() override {
        lkrn_runtime::close_unit(24);
        rsetup::Numerical_Profile_Read = false;
        ps::Numerical_Profile = {};
        Setup_Test::TearDown();
    }
    // A file of np points and ns shapes: row i has the abscissa i - 1 and the
    // pairs 10 j + i, -(10 j + i); the positions run over two lines.
    static std::string shp(int np, int ns) {
        std::string s = "numerical profile\n" + lkrn_runtime::int_text(np) + " " +
                        lkrn_runtime::int_text(ns) + "\n";
        for (int j = 1; j <= ns; ++j)
            s += lkrn_runtime::int_text(20 * j) + (j == 1 ? "\n" : " ");
        s += "\n";
        // The two values of a pair are split by a line break, so the reader has to carry on over
        // line ends inside a row. For i = 1 and one shape the row is "0 11", then "-11" on the
        // next line.
        for (int i = 1; i <= np; ++i) {
            s += lkrn_runtime::int_text(i - 1);
            for (int j = 1; j <= ns; ++j)
                s += " " + lkrn_runtime::int_text(10 * j + i) + "\n-" +
                     lkrn_runtime::int_text(10 * j + i);
            s += "\n";
        }
        return s;
    }
};

// Patterns 1 and 3 have profile code 8 and pattern 2 does not. One opening in total shows that
// pattern 3 reuses the table read for pattern 1.
TEST_F(Numerical_Profile, TableReadOnceForEveryCodeEightPattern) {
    write_file("run.shp", shp(150, 3));
    t::Npr[0] = 8;
    t::Npr[1] = 0;
    t::Npr[2] = 8;
    for (int p = 1; p <= 3; ++p)
        ASSERT_EQ(stop_of([p] { rsetup::Load_Numerical_Profile(p); }), "") << p;
    EXPECT_EQ(Shp_Opens, 1);
    EXPECT_TRUE(rsetup::Numerical_Profile_Read);
    EXPECT_FALSE(lkrn_runtime::unit_opened(24));
    const auto &np = ps::Numerical_Profile;
    EXPECT_EQ(np.NSHP_ABS, 150);
    EXPECT_EQ(np.NSHP_POS, 3);
    EXPECT_EQ(np.p[0], 20.0f);
    EXPECT_EQ(np.p[2], 60.0f);
    // The first index of S and S2 is the shape and the second the point, both from 0. Point 150
    // has abscissa 149, shape 3 at point 150 is 30 + 150 = 180, and S2 of shape 2 at point 5 is
    // -(20 + 5) = -25.
    EXPECT_EQ(np.t[149], 149.0f);
    EXPECT_EQ(np.S[0][0], 11.0f);
    EXPECT_EQ(np.S[2][149], 180.0f);
    EXPECT_EQ(np.S2[1][4], -25.0f);
    // The listing gets nothing from the read.
    EXPECT_TRUE(out().empty());
}

// No run.shp is written here, so the loader falls back to global.shp. The value checked belongs to
// shape 1 at point 2: -(10 + 2) = -12.
TEST_F(Numerical_Profile, GlobalFileWhenTheRunHasNone) {
    write_file("global.shp", shp(2, 1));
    t::Npr[0] = 8;
    ASSERT_EQ(stop_of([] { rsetup::Load_Numerical_Profile(1); }), "");
    EXPECT_EQ(ps::Numerical_Profile.S2[0][1], -12.0f);
}

TEST_F(Numerical_Profile, FaultsOfTheFileEndTheRun) {
    struct Case {
        std::string file, stop;
        bool present;
    };
    const Case cases[] = {
        {shp(151, 1), " => Too many points in numerical profile!", true},
        {shp(10, 26),
         " => The numerical profile file run.shp gives 26 shapes of 10 points: at most 25 shapes "
         "of 150 points fit the table",
         true},
        {"title\n2 1\n20\n0 1 1\nx 1 1\n",
         " => Error reading the numerical profile file run.shp at line 5: ", true},
        {"", "", false},
    };
    for (const Case &c : cases) {
        // The cases share one directory, so the file of the case before must go, or the case
        // without a file would find it.
        std::filesystem::remove("run.shp");
        if (c.present)
            write_file("run.shp", c.file);
        t::Npr[0] = 8;
        rsetup::Numerical_Profile_Read = false;
        ps::Numerical_Profile = {};
        const std::string stop = stop_of([] { rsetup::Load_Numerical_Profile(1); });
        // With neither file present the message names the global one, the last name tried.
        if (!c.present) {
            EXPECT_NE(stop.find("global.shp"), std::string::npos) << stop;
            continue;
        }
        // Compared over the expected length only, since the read error carries on after its colon
        // with text that is not fixed here.
        EXPECT_EQ(stop.substr(0, c.stop.size()), c.stop) << c.file.substr(0, 20);
        // 151 points stop before any point is read.
        EXPECT_EQ(ps::Numerical_Profile.t[0], 0.0f);
        // A failed load leaves the flag false and the unit closed, so a later call would try the
        // file again.
        EXPECT_FALSE(rsetup::Numerical_Profile_Read);
        EXPECT_FALSE(lkrn_runtime::unit_opened(24));
    }
}

// The count line goes to both listing and summary before a count of 0 stops the run, so the user
// sees it in either case. Cry 2 names the Montecarlo search and Cry 3 the Simulated Annealing.
TEST_F(Numerical_Profile, SearchCountsOnListingAndSummary) {
    struct Case {
        int cry, nre;
        std::string line, stop;
    };
    const Case cases[] = {
        {2, 0, " => Montecarlo search for a number of   0 parameters",
         "Montecarlo search for 0 parameters???"},
        {3, 0, " => Simulated Annealing for a number of   0 parameters",
         "Simulated Annealing for 0 parameters???"},
        {2, 12, " => Montecarlo search for a number of  12 parameters", ""},
        {3, 7, " => Simulated Annealing for a number of   7 parameters", ""},
    };
    for (const Case &c : cases) {
        open_listing();
        Captured_Messages.clear();
        t::Cry = c.cry;
        t::Nre = c.nre;
        EXPECT_EQ(stop_of([] { rsetup::Global_Search_Count(); }), c.stop) << c.cry;
        EXPECT_EQ(out(), std::vector<std::string>{c.line}) << c.cry;
        EXPECT_EQ(sum(), std::vector<std::string>{c.line}) << c.cry;
    }
    t::Cry = 0;
    t::Nre = 0;
}

// The set-up pass itself: the count line comes after the pattern headers (Cry 2)
// or after the linear restraints (Cry 3), and a search over nothing stops there.
TEST_F(Numerical_Profile, SetUpPassStopsASearchOverNothing) {
    lkrn_run_dimensions::Run_Dimensions.MaxPARAM = 20;
    lkrn_work_arrays::Work_Arrays.VALX.allocate({21, 1, 1});
    lkrn_string_utilities::FindFMT_State.error_code = 0;
    t::Nph = 0;
    t::Job[0] = 2;
    // Both kinds of search run through the same pass with no phases and no parameters, and differ
    // in the point at which the count is made.
    for (int cry : {2, 3}) {
        open_listing();
        Captured_Messages.clear();
        t::Cry = cry;
        t::Nre = 0;
        const std::string stop = stop_of([] { lkrn_run_setup::Run_Conditions_Setup(); });
        EXPECT_EQ(stop, cry == 2 ? "Montecarlo search for 0 parameters???"
                                 : "Simulated Annealing for 0 parameters???");
        const auto lines = out();
        ASSERT_FALSE(lines.empty());
        // The count is the last line of the listing, so the pass wrote nothing more before
        // stopping. The pattern heading looked for next shows that it had got past its start.
        EXPECT_EQ(lines.back(), cry == 2
                                    ? " => Montecarlo search for a number of   0 parameters"
                                    : " => Simulated Annealing for a number of   0 parameters");
        EXPECT_TRUE(has(lines, " ==> CONDITIONS OF THIS RUN FOR PATTERN No.:  1"));
    }
    t::Cry = 0;
    lkrn_work_arrays::Work_Arrays.VALX.release();
}

} // namespace
} // namespace lkrn_test

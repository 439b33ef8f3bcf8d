// Sums, averages and differences of loaded profiles: on the PbSO4 X-ray pattern with the
// variances checked against the file's own sigma column, the refusals and the full list.
#include "plotter/operations/sums.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>

#include "library/runtime/fixed_text.h"
#include "tests/plotter/records_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace p = lkrn_plotter;
using lkrn_test_support::Records_Test;

// Both the library reader in load_xye and the plain text reader in file_sigma open this one path,
// so the expected sigmas come from the same points as the loaded profile without passing through
// the library.
const std::string Xye = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye";

class Profile_Sums : public Records_Test {
protected:
    // The file's sigma column, read here as plain text.
    static std::vector<double> file_sigma() {
        // A file that does not open gives an empty vector; the size check against npts in the test
        // then stops it before any sigma is indexed.
        std::vector<double> s;
        std::FILE *f = std::fopen(Xye.c_str(), "r");
        char line[256];
        while (f && std::fgets(line, sizeof line, f)) {
            double x, y, e;
            // Lines that do not begin with three numbers, such as headings, are skipped, so the
            // index in s counts data points and not file lines.
            if (std::sscanf(line, "%lf %lf %lf", &x, &y, &e) == 3)
                s.push_back(e);
        }
        if (f)
            std::fclose(f);
        return s;
    }
    // Fills the first free slot, index nperfiles, and raises the count last. A failed read leaves
    // the count as it was, but the ASSERT returns only from this helper: the calling test runs on.
    static void load_xye(const std::string &name) {
        auto &l = p::Profile_List;
        lkrn_patterns::Read_Pattern(Xye, l.Profiles[l.nperfiles], "XYSIGMA");
        ASSERT_FALSE(lkrn_patterns::ERR_Patterns) << lkrn_patterns::ERR_Patterns_Mess;
        // As the plotter's loaders leave it.
        p::Resize_Profile_Arrays(l.Profiles[l.nperfiles]);
        l.ProfileInfos[l.nperfiles].file_name = name;
        // Difference_Of turns down a first profile of kind "PRF" or "MONO", so the kind is set
        // here for the difference test to go through.
        l.ProfileInfos[l.nperfiles].kind = "DATA";
        ++l.nperfiles;
    }
    // The variance of point j of profile i as its record holds it.
    static double variance(int i, std::size_t j) {
        // Profiles are numbered from 1 here, as in the calls to Sum_Profiles_Of and Difference_Of,
        // while points count from 0.
        const auto &q = p::Profile_List.Profiles[i - 1];
        // The cast comes before the product, so the square is formed in double and not rounded to
        // float.
        return q.sigma_is_variance ? q.sigma[j] : static_cast<double>(q.sigma[j]) * q.sigma[j];
    }
};

TEST_F(Profile_Sums, SumAverageAndDifferenceOfTheRealPattern) {
    load_xye("PBSO4_XRA.xye");
    load_xye("PBSO4_XRA.xye");
    const auto &l = p::Profile_List;
    const auto sigma = file_sigma();
    const auto &one = l.Profiles[0];
    ASSERT_EQ(static_cast<int>(sigma.size()), one.npts);
    // Both inputs are the same profile, so the sum has 2y and variance s² + s² = 2s², and the
    // average has y and 2s² / 4 = 0.5s². For a sigma of 3 that is 18 and 4.5.
    const struct {
        int mode;
        const char *kind, *title, *name;
        double y_factor, variance_factor;
    } cases[] = {{0, "SUMM", "Summation of profiles", "<summation>", 2, 2},
                 {1, "AVER", "Average of profiles", "<Average>", 1, 0.5}};
    for (const auto &c : cases) {
        // Starts as true, so the check below passes only if the call itself clears it.
        bool error = true;
        std::string message;
        p::Sum_Profiles_Of({1, 2}, c.mode, error, message);
        ASSERT_FALSE(error) << message;
        const int n = l.nperfiles;
        const auto &made = l.Profiles[n - 1];
        EXPECT_EQ(l.ProfileInfos[n - 1].kind, c.kind);
        EXPECT_EQ(lkrn_text::trim(made.title), c.title);
        EXPECT_EQ(l.ProfileInfos[n - 1].file_name, c.name);
        EXPECT_EQ(made.x, one.x);
        // The limits are gathered from the stored floats, which lets y_min and y_max be compared
        // exactly further down.
        float lo = made.y[0], hi = made.y[0];
        for (std::size_t j = 0; j < sigma.size(); ++j) {
            EXPECT_FLOAT_EQ(made.y[j], static_cast<float>(c.y_factor * one.y[j])) << j;
            EXPECT_NEAR(variance(n, j), c.variance_factor * sigma[j] * sigma[j],
                        1e-4 * sigma[j] * sigma[j])
                << j;
            lo = std::min(lo, made.y[j]);
            hi = std::max(hi, made.y[j]);
        }
        EXPECT_EQ(made.y_min, lo);
        EXPECT_EQ(made.y_max, hi);
    }
    // A profile less itself: zeros, with the variances of both.
    bool error = true;
    std::string message;
    p::Difference_Of(1, 1, error, message);
    ASSERT_FALSE(error) << message;
    const int n = l.nperfiles;
    // Two loaded profiles, the sum and the average from the loop, and this difference make five.
    ASSERT_EQ(n, 5);
    const auto &d = l.Profiles[n - 1];
    EXPECT_EQ(l.ProfileInfos[n - 1].kind, "DIFF");
    EXPECT_EQ(d.title, "Difference of profiles: PBSO4_XRA.xye - PBSO4_XRA.xye");
    EXPECT_EQ(l.ProfileInfos[n - 1].file_name, "<difference>");
    EXPECT_EQ(d.y_min, 0);
    EXPECT_EQ(d.y_max, 0);
    EXPECT_NEAR(variance(n, 100), 2 * sigma[100] * sigma[100], 1e-4 * sigma[100] * sigma[100]);
}

TEST_F(Profile_Sums, Refusals) {
    struct Case {
        const char *what;
        std::vector<int> chosen;
        std::function<void()> spoil;
        const char *message;
    };
    auto &l = p::Profile_List;
    // The chosen numbers count from 1 but the spoil steps index from 0: profiles 2 and 3 are
    // Profiles[1] and Profiles[2].
    const std::vector<Case> cases = {
        {"none", {}, [] {}, "ERROR: No profile selected to make sum/average"},
        {"one", {2}, [] {}, "ERROR: Only one profile selected to make sum/average"},
        {"other point count",
         {1, 2},
         [] {},
         "ERROR: The X step size of selected profiles are not equal"},
        {"a position a step of float off",
         {2, 3},
         [&l] { l.Profiles[2].x[7] = std::nextafter(l.Profiles[2].x[7], 100.0f); },
         "ERROR: The points of selected profiles are at different positions "},
        {"a NaN position",
         {2, 3},
         [&l] {
             // Both profiles get the NaN at the same point. NaN is unequal even to itself, so
             // matching NaN positions must still count as different.
             l.Profiles[1].x[3] = l.Profiles[2].x[3] = std::numeric_limits<float>::quiet_NaN();
         },
         "ERROR: The points of selected profiles are at different positions "},
        {"a full list",
         {2, 3},
         [&l] { l.nperfiles = p::Max_Profiles; },
         "The maximum number of profiles has been attained!"},
    };
    for (const Case &c : cases) {
        // Each case needs a fresh list, or the moved position, the NaN or the full count of one
        // would reach the next. The assignment is made in place, so l and the lambdas that
        // captured it still refer to this list.
        p::Profile_List = {};
        add_profile(30, 10, 1);
        add_profile(20, 10, 1);
        add_profile(20, 10, 1);
        c.spoil();
        // Taken after spoil, because the full list case changes the count itself. A refusal must
        // add no profile to it.
        const int before = l.nperfiles;
        bool error = false;
        std::string message;
        p::Sum_Profiles_Of(c.chosen, 0, error, message);
        EXPECT_TRUE(error) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(l.nperfiles, before) << c.what;
    }
    // The first chosen profile is the reference: 2 and 3 sum beside a longer profile 1.
    p::Profile_List = {};
    add_profile(30, 10, 1);
    add_profile(20, 10, 1);
    add_profile(20, 10, 1);
    bool error = true;
    std::string message;
    p::Sum_Profiles_Of({2, 3}, 0, error, message);
    EXPECT_FALSE(error) << message;
    // The three profiles fill indices 0 to 2, so the sum is appended at index 3.
    EXPECT_FLOAT_EQ(l.Profiles[3].y[19], 38);
    // Differences: refinement profiles and unequal points.
    struct Diff {
        const char *what;
        int a, b;
        const char *kind_a;
        const char *message;
    };
    const Diff diffs[] = {
        {"A of a refinement", 2, 3, "PRF", "Difference operation in PRF file is not permitted"},
        {"A of integrated intensities", 2, 3, "MONO",
         "Difference operation in PRF file is not permitted"},
        {"sizes", 1, 2, "DATA", "Size of selected profiles must be the same"},
    };
    for (const Diff &d : diffs) {
        // Only the kind of the first profile, A, is altered; the sizes row keeps "DATA" so that
        // the point count is what gets refused.
        l.ProfileInfos[d.a - 1].kind = d.kind_a;
        p::Difference_Of(d.a, d.b, error, message);
        EXPECT_TRUE(error) << d.what;
        EXPECT_EQ(message, d.message) << d.what;
        // Put back because profile 2 is A in the first two rows and B in the last.
        l.ProfileInfos[d.a - 1].kind = "DATA";
    }
    // Profiles 2 and 3 have equal sizes and kind "DATA" again, so this one shifted position is
    // what the call has left to refuse.
    l.Profiles[2].x[4] += 0.5f;
    p::Difference_Of(2, 3, error, message);
    EXPECT_EQ(message, "X arrays of each profiles are diferents");
    // Three added profiles and the one sum: none of the four refused differences left an entry
    // behind.
    EXPECT_EQ(l.nperfiles, 4);
}

// "Summation" from the menu: refinement rows cannot be ticked and "Selec. All" passes them.
} // namespace

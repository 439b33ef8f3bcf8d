/*
 * Checks how the lists of a Diffraction_Pattern are sized, refused and released. Allocation fills
 * the lists and raises their flags, and a refused count leaves the lists as they were. Release
 * takes a mode word that decides which lists go. Errors are reported through a global flag and
 * message that a successful allocation does not reset, so init_err_patterns has to run before a
 * check that expects success.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/memory_check.h"

namespace {

namespace lp = lkrn_patterns;

TEST(AllocateDiffractionPattern, ArraysFlagsAndZeroCount) {
    lp::Diffraction_Pattern p;
    lp::init_err_patterns();
    lp::Allocate_Diffraction_Pattern(p, 5);
    EXPECT_FALSE(lp::ERR_Patterns);
    for (const auto *a : {&p.x, &p.y, &p.sigma, &p.calculated, &p.background})
        EXPECT_EQ(*a, std::vector<float>(5, 0.0f));
    // status starts at 1 for each point, whereas the other lists start at 0.
    EXPECT_EQ(p.status, std::vector<int>(5, 1));
    EXPECT_EQ(p.contributions, std::vector<int>(5, 0));
    EXPECT_TRUE(p.y_in_use && p.y_allocated && p.calculated_in_use && p.calculated_allocated &&
                p.background_in_use && p.background_allocated && p.x_allocated && p.sigma_in_use &&
                p.sigma_allocated && p.status_allocated);

    // Index 2 still exists after shrinking to 3, so a plain resize would keep this 7 and fail the
    // check below.
    p.y[2] = 7;
    lp::Allocate_Diffraction_Pattern(p, 3); // a new length, all re-initialised
    EXPECT_EQ(p.y, std::vector<float>(3, 0.0f));

    lp::Allocate_Diffraction_Pattern(p, 0);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Attempt to allocate Diffraction_Pattern with 0-dimension");
    // npts drops to 0 while the lists keep their three elements, so after this refusal the list
    // sizes no longer tell the number of points.
    EXPECT_EQ(p.npts, 0);
    EXPECT_EQ(p.y.size(), 3u); // untouched
    // Success neither clears nor sets the pair.
    lp::Allocate_Diffraction_Pattern(p, 2);
    EXPECT_TRUE(lp::ERR_Patterns);
}

// A count the memory cannot hold sizes nothing, whatever the machine: under a budget of 1 MB,
// 40000 points (1.1 MB) are refused as 2^31 - 1 are, and the lists stay as they were.
TEST(AllocateDiffractionPattern, CountsBeyondMemory) {
    // The budget is a global shared with other tests in the process; the destructor restores it
    // even when a fatal assertion leaves the test early.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // The budget is 1048576 bytes. A point takes 28, four in each of seven lists, so 40000 points
    // need 1120000 and are refused.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{1} << 20;
    for (const int n : {2147483647, 40000}) {
        lp::Diffraction_Pattern p;
        // Sized to 3 first, so that there is something for the refused call to leave alone.
        lp::Allocate_Diffraction_Pattern(p, 3);
        lp::init_err_patterns();
        lp::Allocate_Diffraction_Pattern(p, n);
        EXPECT_TRUE(lp::ERR_Patterns) << n;
        EXPECT_EQ(lp::ERR_Patterns_Mess, " Attempt to allocate Diffraction_Pattern with " +
                                             std::to_string(n) +
                                             " points: more than the memory holds");
        EXPECT_EQ(p.y.size(), 3u) << n;
        EXPECT_EQ(p.status.size(), 3u) << n;
    }
    // 30000 points (840 kB) fit.
    lp::Diffraction_Pattern p;
    // The loop leaves the error flag set and a successful allocation would not clear it, so the
    // check below would fail without this call.
    lp::init_err_patterns();
    lp::Allocate_Diffraction_Pattern(p, 30000);
    EXPECT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    EXPECT_EQ(p.y.size(), 30000u);
}

TEST(DeallocateDiffractionPattern, ModesTable) {
    struct Case {
        const char *mode;
        bool calc, back, sigma, status;
    };
    // The flags tell what must survive. Lower case and trailing blanks do not matter, and the
    // whole word has to match: DATAX is not taken as DATA, and an unknown word such as PRF
    // releases nothing.
    const Case cases[] = {
        {"DATA", false, false, false, false}, {"DATAS", false, false, true, false},
        {"rietv", true, true, true, false},   {"GRAPH  ", false, false, true, true},
        {"PRF", true, true, true, true},      {"", true, true, true, true},
        {"DATAX", true, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        lp::Diffraction_Pattern p;
        lp::Allocate_Diffraction_Pattern(p, 4);
        lp::Deallocate_Diffraction_Pattern(p, c.mode);
        EXPECT_EQ(p.calculated_allocated && p.calculated_in_use && p.calculated.size() == 4,
                  c.calc);
        EXPECT_EQ(p.background_allocated && p.background_in_use && p.background.size() == 4,
                  c.back);
        EXPECT_EQ(p.sigma_allocated && p.sigma_in_use && p.sigma.size() == 4, c.sigma);
        EXPECT_EQ(p.status_allocated && p.status.size() == 4, c.status);
        // The combined checks above turn false as soon as one flag drops; this one makes sure the
        // list itself was emptied.
        EXPECT_EQ(p.calculated.empty(), !c.calc);
        // x, y and contributions survive every mode in the table.
        EXPECT_TRUE(p.x_allocated && p.y_allocated);
        EXPECT_EQ(p.x.size(), 4u);
        EXPECT_EQ(p.contributions.size(), 4u);
    }
    // A record without arrays: the named flags are cleared, nothing fails.
    lp::Diffraction_Pattern q;
    // Set by hand with no list behind it, to show that the flag is cleared even when there is
    // nothing to release.
    q.status_allocated = true;
    lp::Deallocate_Diffraction_Pattern(q, "RIETV");
    EXPECT_FALSE(q.status_allocated);
}

} // namespace

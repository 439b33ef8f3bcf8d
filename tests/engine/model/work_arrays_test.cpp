/*
 * Checks how the work arrays are sized from the run dimensions, counted in bytes, released, and
 * reported when an allocation fails. Arrays, dimensions, byte counter and allocation limit are all
 * global, so the fixture puts them back around each test. Dimensions, and the limit where a test
 * needs one, must be set before the call that allocates. A failed allocation ends in Program_Stop,
 * with the counter back at Static_Table_Bytes.
 */
#include "engine/model/work_arrays.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/model/run_dimensions.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/capture_roles.h"

namespace wa = lkrn_work_arrays;
namespace rd = lkrn_run_dimensions;

namespace {

class Work_Arrays_Test : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::install_capture_roles();
        wa::Deallocate_Work_Arrays();
        // Counter checks compare with this starting value, so it is set outright and does not
        // depend on what ran earlier in the process.
        wa::Allocated_Bytes = wa::Static_Table_Bytes;
        rd::Run_Dimensions = {};
    }
    void TearDown() override {
        wa::Deallocate_Work_Arrays();
        // Two tests lower the limit. Left low, it would make allocations in later tests fail.
        wa::detail::Allocation_Limit_Bytes = INT64_MAX;
    }
};

} // namespace

TEST_F(Work_Arrays_Test, ExtentsAndCounterAtTheDefaults) {
    wa::Allocate_Work_Arrays();
    EXPECT_EQ(wa::Allocated_Bytes, 110535272); // hand sum of the 53 arrays, K = 1
    // These references name the global objects themselves, so they can still be read after the
    // release below to see that the arrays are gone.
    const auto &w = wa::Work_Arrays;
    const auto &r = wa::Reflection_Arrays;
    const auto &p = wa::Point_Arrays;
    // One element more than the 500 parameters. With no parameters the same rule leaves a single
    // element.
    EXPECT_EQ(w.VALX.size(), 501u);
    EXPECT_EQ(w.RJAC.rows(), 500u);
    EXPECT_EQ(w.RJAC.cols(), 500u);
    EXPECT_EQ(w.DERSTO.extent(0), 2024u);
    EXPECT_EQ(w.DERSTO.extent(1), 500u);
    EXPECT_EQ(w.NAMPAR.size(), 500u);
    EXPECT_EQ(r.Code_ph.extent(1), 80u);
    EXPECT_EQ(r.REFS.extent(1), 6u);
    EXPECT_EQ(r.Mhv.extent(0), 3u);
    EXPECT_EQ(r.Mhv.extent(1), 20000u);
    EXPECT_EQ(p.VAR.extent(1), 2u); // two columns whatever K is
    EXPECT_EQ(p.Y.extent(1), 1u);
    EXPECT_EQ(p.TXV.extent(0), 70001u); // a row for the x beyond a full pattern
    for (const auto *a : {&w.TANN, &w.TANN2, &w.HSS, &w.DERSTO, &w.SOLUC})
        for (float v : a->span())
            ASSERT_EQ(v, 0.0f);
    for (char v : r.SPEC_REF.span())
        ASSERT_EQ(v, 0);
    wa::Deallocate_Work_Arrays();
    EXPECT_EQ(wa::Allocated_Bytes, wa::Static_Table_Bytes);
    EXPECT_FALSE(w.RJAC_allocated);
    EXPECT_FALSE(r.WGHT.allocated());
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
}

TEST_F(Work_Arrays_Test, WeightingRecordsStartAtTheirDefault) {
    rd::Run_Dimensions.NPATT = 3;
    wa::Allocate_Work_Arrays();
    const auto &wg = wa::Reflection_Arrays.WGHT;
    ASSERT_EQ(wg.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FALSE(wg(k).refine);
        EXPECT_EQ(wg(k).coefficients,
                  (std::array<float, 6>{0.2f, 0.0f, 0.0f, 0.0f, 0.0f, 0.33333334f}));
    }
    // VAR grows with the pattern count once it passes two; a single pattern still gets two
    // columns.
    EXPECT_EQ(wa::Point_Arrays.VAR.extent(1), 3u);
}

TEST_F(Work_Arrays_Test, NoParametersLeavesTheSingleElementZero) {
    rd::Run_Dimensions.MaxPARAM = 0;
    wa::Allocate_Work_Arrays();
    EXPECT_EQ(wa::Work_Arrays.VALX.size(), 1u);
    EXPECT_EQ(wa::Work_Arrays.SVALX.size(), 1u);
    EXPECT_EQ(wa::Work_Arrays.VX.size(), 0u);
    EXPECT_EQ(wa::Work_Arrays.RJAC.size(), 0u);
}

TEST_F(Work_Arrays_Test, ReleaseTwiceAndReleaseOfNothingAreSilent) {
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    wa::Deallocate_Work_Arrays();
    wa::Deallocate_Work_Arrays();
    EXPECT_EQ(wa::Allocated_Bytes, wa::Static_Table_Bytes);
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
}

TEST_F(Work_Arrays_Test, SecondAllocationWithoutReleaseIsAFailure) {
    wa::Allocate_Work_Arrays();
    EXPECT_THROW(wa::Allocate_Work_Arrays(), lkrn_runtime::Program_Stop);
    // NAMPAR is the first array to be allocated and is still held, so the second call fails there.
    // The stop then releases the first allocation as well, which the counter below confirms.
    ASSERT_GE(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => Error allocating NAMPAR                                                     ");
    EXPECT_EQ(wa::Allocated_Bytes, wa::Static_Table_Bytes);
}

// A million parameters: RJAC alone would take 4 TB. The 64-bit counter shows
// the static size plus arrays 1 to 14; everything is released and the run stops
// with a failure status.
TEST_F(Work_Arrays_Test, HugeParameterCountReportsRjacAndReleasesAll) {
    // One GiB leaves room for the roughly 170 MB allocated ahead of RJAC, but refuses RJAC without
    // asking the system for terabytes.
    wa::detail::Allocation_Limit_Bytes = std::int64_t{1} << 30;
    rd::Run_Dimensions.MaxPARAM = 1000000;
    // A plain try block is used because the status carried by the exception is checked, which
    // EXPECT_THROW alone would not do.
    try {
        wa::Allocate_Work_Arrays();
        FAIL() << "no stop";
    } catch (const lkrn_runtime::Program_Stop &s) {
        EXPECT_EQ(s.status, 1);
    }
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 3u);
    EXPECT_EQ(lkrn_text::trim_right(lkrn_test::Captured_Messages[0]), " => Error allocating RJAC");
    EXPECT_EQ(lkrn_test::Captured_Messages[1], "    Already allocated memory:  169726924 bytes");
    EXPECT_EQ(lkrn_test::Captured_Messages[2], "    Deallocation of memory and stop proceeds");
    EXPECT_EQ(wa::Allocated_Bytes, wa::Static_Table_Bytes);
    EXPECT_FALSE(wa::Work_Arrays.VALX.allocated());
    EXPECT_FALSE(wa::Work_Arrays.NAMPAR.allocated());
}

TEST_F(Work_Arrays_Test, AnnealingReshapeKeepsTwoColumns) {
    wa::Realloc_Y_SimAnneal(); // nothing allocated yet: just N x 2
    EXPECT_EQ(wa::Point_Arrays.Y.extent(1), 2u);
    // Two columns of 70001 four-byte floats add 560008 bytes.
    EXPECT_EQ(wa::Allocated_Bytes, wa::Static_Table_Bytes + 8 * 70001);
    // Y is released and the counter set back by hand, so that the full allocation below starts
    // with nothing held.
    wa::Point_Arrays.Y.release();
    wa::Allocated_Bytes = wa::Static_Table_Bytes;
    rd::Run_Dimensions.NPATT = 5;
    wa::Allocate_Work_Arrays();
    const std::int64_t before = wa::Allocated_Bytes;
    wa::Realloc_Y_SimAnneal();
    EXPECT_EQ(wa::Point_Arrays.Y.extent(1), 2u);
    // The five old columns, 1400020 bytes, are taken off and the two new ones, 560008 bytes,
    // added: a net drop of 840012.
    EXPECT_EQ(wa::Allocated_Bytes, before - 4 * 70001 * 5 + 8 * 70001);
}

TEST_F(Work_Arrays_Test, AnnealingReshapeFailureNamesItsArray) {
    wa::Allocate_Work_Arrays();
    // Lowered only after the full allocation has succeeded. The new Y needs 560008 bytes and the
    // limit is 559999.
    wa::detail::Allocation_Limit_Bytes = 8 * 70000 - 1; // the new Y cannot be had
    EXPECT_THROW(wa::Realloc_Y_SimAnneal(), lkrn_runtime::Program_Stop);
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 3u);
    EXPECT_EQ(lkrn_text::trim_right(lkrn_test::Captured_Messages[0]),
              " => Error allocating Y_SimAnneal");
    EXPECT_EQ(wa::Allocated_Bytes, wa::Static_Table_Bytes);
}

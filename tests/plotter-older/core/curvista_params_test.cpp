// The store: arrays to the dimensions, reallocation, freeing, and a failed allocation that
// reports, frees everything and stops the program.
#include "plotter-older/core/curvista_params.h"

#include <gtest/gtest.h>

#include "library/runtime/program_stop.h"
#include "tests/support/curvista_seam_stub.h"

namespace {

namespace cp = curvista_params;

// Checks how the global plot arrays are sized, laid out, reallocated and freed, and how a failed
// allocation ends. The arrays take their sizes from the Max_ variables at the moment
// allocate_arrays is called, so SetUp sets these first and TearDown frees the arrays for the next
// test.
class Store : public ::testing::Test {
protected:
    void SetUp() override {
        cp::Max_Patterns = 15;
        cp::Max_Points = 50000;
        cp::Max_Refl = 6000;
    }
    void TearDown() override {
        // Cleared first, or the forced failure would carry over into the next test's allocation.
        cp::detail::fail_allocation_of.clear();
        cp::deallocate_arrays();
    }
};

TEST_F(Store, ArraysTakeTheDimensionsAndStartAtZero) {
    cp::allocate_arrays();
    // 50000 points * 15 patterns = 750000 values.
    ASSERT_EQ(cp::X.size(), 750000u);
    ASSERT_EQ(cp::Y.size(), 750000u);
    EXPECT_EQ(cp::X.extent1(), 50000);
    EXPECT_EQ(cp::X.extent2(), 15);
    for (float v : cp::X.all())
        ASSERT_EQ(v, 0.0f);
    for (float v : cp::Y.all())
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(cp::H_ref.size(), 6000);
    EXPECT_EQ(cp::code.size(), 50000);
    EXPECT_EQ(cp::data_file.size(), 15);
    EXPECT_EQ(cp::vecteur_k.extent1(), 16);
    EXPECT_EQ(cp::vecteur_k.extent2(), 64);
    EXPECT_EQ(cp::version.size(), cp::Nb_Run_Entries);
    EXPECT_EQ(cp::user_progr_link(12), 0);
    EXPECT_TRUE(cp::user_progr_name(1).empty());
    // Point-major: the points of one pattern are contiguous.
    cp::X(3, 2) = 7.0f;
    // Indices in parentheses start at 1 and those in the column at 0, so point 3 is element 2.
    EXPECT_EQ(cp::X.column(2)[2], 7.0f);
    EXPECT_EQ(&cp::X(1, 2), &cp::X(50000, 1) + 1);
}

TEST_F(Store, AllocatingTwiceFreesAndReallocatesAndFreeingNothingIsHarmless) {
    cp::deallocate_arrays();
    cp::deallocate_arrays();
    EXPECT_FALSE(cp::X.allocated());
    cp::allocate_arrays();
    cp::X(1, 1) = 5.0f;
    cp::write_d_reflexion(3) = true;
    // A new dimension takes effect only at the next allocation: 20 * 15 = 300 values, with the old
    // 5 and true gone.
    cp::Max_Points = 20;
    cp::allocate_arrays();
    EXPECT_EQ(cp::X.size(), 300u);
    EXPECT_EQ(cp::X(1, 1), 0.0f);
    EXPECT_FALSE(cp::write_d_reflexion(3));
    EXPECT_EQ(cp::write_indices_reflexion.size(), 16);
    cp::allocate_tmp_arrays();
    cp::allocate_tmp_arrays();
    EXPECT_EQ(cp::tmp_int.size(), 20);
    EXPECT_EQ(cp::tmp_ALOW.size(), 100);
}

TEST_F(Store, AFailedAllocationReportsFreesAllAndStops) {
    lkrn_test_support::Curvista_Seam_Stub screen;
    screen.install();
    cp::allocate_arrays();
    // sigY is allocated separately here, yet the failure must free it too.
    cp::sigY.allocate(4, 2);
    cp::detail::fail_allocation_of = "H_ref";
    try {
        // The arrays already exist, so this call has old storage to release before it fails at
        // H_ref. The stop arrives as an exception, which lets the test look at the store
        // afterwards.
        cp::allocate_arrays();
        FAIL() << "no stop";
    } catch (const lkrn_runtime::Program_Stop &stop) {
        EXPECT_EQ(stop.status, 1);
    }
    ASSERT_EQ(screen.boxes.size(), 1u);
    EXPECT_EQ(screen.boxes[0].text,
              "! Problem to allocate memory for \"H_ref\" array: Program will be stop!");
    EXPECT_EQ(screen.boxes[0].title, "Curvista message: memory allocation: ");
    EXPECT_FALSE(cp::X.allocated());
    EXPECT_FALSE(cp::data_file.allocated());
    EXPECT_FALSE(cp::H_ref.allocated());
    EXPECT_FALSE(cp::user_file_name.allocated());
    EXPECT_FALSE(cp::sigY.allocated());
}

} // namespace

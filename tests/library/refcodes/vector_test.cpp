/*
 * Checks the shared Refinable_Vector through the library's own calls: allocation, removal of one
 * parameter, refusal of a number outside the range, and the printed listing. The tests that use
 * the vector begin with refcodes_test::fresh, fill slots through push and then look at the same
 * global that the library changes. The error flag and text are global as well, so they are reset
 * before each refused call.
 */
#include <gtest/gtest.h>

#include "library/refcodes/refcodes.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::capture;

// The count is raised first, so n is the one-based parameter number and n - 1 its slot; the caller
// must have allocated room for it. Fields are derived from value and n so that a moved entry can
// be recognised: a third push with value 3 gives limits 2, 4 and 0.03, condition 3, shift 0.3 and
// sigma 0.03.
void push(float value, const std::string &name, int owner) {
    auto &v = Refinable_Vector;
    const int n = ++v.param_count;
    v.value[n - 1] = value;
    v.name[n - 1] = name;
    v.limits[n - 1] = {value - 1, value + 1, 0.01f * static_cast<float>(n)};
    v.condition[n - 1] = n;
    v.owner[n - 1] = owner;
    v.shift[n - 1] = 0.1f * static_cast<float>(n);
    v.sigma[n - 1] = 0.01f * static_cast<float>(n);
}

TEST(RefinableVector, AllocationClearsAndKeepsCounts) {
    refcodes_test::fresh(4);
    push(1, "X_C1", 1);
    Refinable_Vector.constraint_count = 3;
    // Allocating over a vector in use wipes the slots but leaves the counts of 1 and 3, so
    // param_count alone does not show that a slot is filled.
    Allocate_Refinable_Vector(7);
    EXPECT_EQ(Refinable_Vector.capacity, 7);
    EXPECT_EQ(Refinable_Vector.param_count, 1);
    EXPECT_EQ(Refinable_Vector.constraint_count, 3);
    EXPECT_EQ(Refinable_Vector.value[0], 0.0f);
    EXPECT_EQ(Refinable_Vector.name[0], "");
    EXPECT_EQ(Refinable_Vector.shift[0], 0.0f);
    // A negative capacity is taken as zero rather than stored.
    for (int cap : {0, -5}) {
        Allocate_Refinable_Vector(cap);
        EXPECT_EQ(Refinable_Vector.capacity, 0);
        EXPECT_TRUE(Refinable_Vector.value.empty());
    }
}

TEST(RefinableVector, RemovalMovesDescriptionsButNotResults) {
    refcodes_test::fresh(6);
    for (int i = 1; i <= 4; ++i)
        push(static_cast<float>(i), "P" + std::to_string(i), 10 + i);
    // Removing number 2 drops slot 1: P3 moves from slot 2 to 1 and P4 from slot 3 to 2, with
    // their values, limits, owners and conditions.
    Remove_Refinable_Param(2);
    const auto &v = Refinable_Vector;
    EXPECT_EQ(v.param_count, 3);
    EXPECT_EQ(v.name[1], "P3");
    EXPECT_EQ(v.name[2], "P4");
    EXPECT_EQ(v.value[2], 4.0f);
    EXPECT_EQ(v.owner[1], 13);
    EXPECT_EQ(v.condition[1], 3);
    EXPECT_FLOAT_EQ(v.limits[1][2], 0.03f);
    // The slot freed at the end is blanked, so no second copy of P4 stays behind the count.
    EXPECT_EQ(v.name[3], "");
    EXPECT_EQ(v.value[3], 0.0f);
    EXPECT_EQ(v.owner[3], 0);
    EXPECT_FLOAT_EQ(v.shift[1], 0.2f); // results stay with the old numbering
    EXPECT_FLOAT_EQ(v.sigma[3], 0.04f);
    Remove_Refinable_Param(3); // the last one
    EXPECT_EQ(v.param_count, 2);
    EXPECT_EQ(v.name[2], "");
    EXPECT_EQ(v.name[1], "P3");
    EXPECT_FALSE(Codes_Error_Flag);
}

TEST(RefinableVector, RemovalOutsideTheParametersIsRefused) {
    refcodes_test::fresh(3);
    push(1, "A", 1);
    // With one parameter the valid range is 1..1, so 0 and 2 are its nearest neighbours on either
    // side.
    for (int k : {0, 2, -1}) {
        Reset_Codes_Error();
        Remove_Refinable_Param(k);
        EXPECT_TRUE(Codes_Error_Flag);
        EXPECT_EQ(Codes_Error_Text, "Parameter number " + std::to_string(k) +
                                        " outside the refinable parameters 1..1");
        EXPECT_EQ(Refinable_Vector.param_count, 1);
    }
}

TEST(RefinableVector, CountListing) {
    refcodes_test::fresh(3);
    // With no parameters not even the heading is printed.
    EXPECT_EQ(capture([](int u) { Write_Refinable_Count(u); }), "");
    push(0.25f, "X_C1", 1);
    push(-1.5f, "B11_ABCDEFGHIJKLMNOP", 12);
    // Each row holds number, name, value, lower and upper limit, step, condition and owner. For
    // the second push, -1.5 gives limits -2.5 and -0.5, step 0.02, condition 2 and owner 12; shift
    // and sigma are not listed.
    const std::string expected =
        " \n"
        " => Number of Refinable Parameters:     2\n"
        " \n"
        "     1     X_C1                       0.25000      -0.75000       1.25000       "
        "0.01000   1     1\n"
        "     2     B11_ABCDEFGHIJKLMNOP      -1.50000      -2.50000      -0.50000       "
        "0.02000   2    12\n";
    EXPECT_EQ(capture([](int u) { Write_Refinable_Count(u); }), expected);
}

TEST(RefinableVector, ResetClearsTheErrorState) {
    Codes_Error_Flag = true;
    Codes_Error_Text = "x";
    Reset_Codes_Error();
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "");
}

} // namespace

/*
 * Throws a Program_Stop built from a message alone; its default status must be nonzero.
 */
#include "library/runtime/program_stop.h"

#include <gtest/gtest.h>

TEST(ProgramStop, CarriesMessageAndNonZeroStatus) {
    try {
        throw lkrn_runtime::Program_Stop("stopped");
    } catch (const lkrn_runtime::Program_Stop &e) {
        EXPECT_STREQ(e.what(), "stopped");
        EXPECT_NE(e.status, 0);
    }
}

/*
 * Checks that engine calls made through lkrn_front_end reach the installed role functions, and
 * that a fatal stop still ends in a Program_Stop exception when the installed handler merely
 * returns.
 */
#include "engine/front_end/front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/runtime/program_stop.h"
#include "tests/engine/support/capture_roles.h"

// The engine relies on a fatal stop never returning, whatever the installed front end does.
TEST(Front_End, FatalStopNeverReturns) {
    auto roles = lkrn_test::capture_roles();
    std::vector<std::string> seen;
    roles.Stop_Warning = [&seen](std::string_view t, int) { seen.emplace_back(t); };
    lkrn_front_end::install_roles(roles);
    lkrn_front_end::Stop_Warning(" only a warning", 0);
    try {
        // The handler receives the text unchanged, while the exception carries it without outer
        // blanks: " => fatal  " becomes "=> fatal".
        lkrn_front_end::Stop_Warning(" => fatal  ", 1);
        FAIL() << "returned";
    } catch (const lkrn_runtime::Program_Stop &s) {
        EXPECT_EQ(s.status, 1);
        EXPECT_STREQ(s.what(), "=> fatal");
    }
    EXPECT_EQ(seen, (std::vector<std::string>{" only a warning", " => fatal  "}));
}

TEST(Front_End, RolesGoToTheInstalledTable) {
    lkrn_test::install_capture_roles();
    lkrn_test::Console_Replies = {"yy.dat"};
    lkrn_front_end::Write_Message("abc");
    std::string reply = "old";
    lkrn_front_end::Read_Console_Line(reply);
    EXPECT_EQ(reply, "yy.dat");
    lkrn_front_end::Read_Console_Line(reply);
    // Once the queued replies run out, the old text must be overwritten with an empty line.
    EXPECT_EQ(reply, "");
    EXPECT_EQ(lkrn_test::Captured_Messages, std::vector<std::string>{"abc"});
}

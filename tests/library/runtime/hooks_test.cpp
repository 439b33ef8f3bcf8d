/*
 * Exercises both outcomes for a callback that was never set: call_hook throws Program_Stop with
 * status 1, while show_message falls back to standard output. Callbacks that are set run normally,
 * and call_hook hands back their result.
 */
#include "library/runtime/hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "library/runtime/program_stop.h"

namespace rt = lkrn_runtime;

namespace {

TEST(Hooks, AnEmptyNeededHookStopsTheProgramNamingIt) {
    const std::function<int(int)> empty;
    try {
        rt::call_hook("Powdraw", "draw", empty, 1);
        FAIL() << "an empty hook was called as if it had done its work";
    } catch (const rt::Program_Stop &stop) {
        EXPECT_STREQ(stop.what(), "Powdraw: the hook draw is not installed");
        EXPECT_EQ(stop.status, 1);
    }
    const std::function<int(int)> add = [](int n) { return n + 1; };
    EXPECT_EQ(rt::call_hook("Powdraw", "draw", add, 41), 42);
}

TEST(Hooks, AMessageWithoutItsWindowGoesToTheConsoleLineByLine) {
    std::string shown;
    const std::function<void(std::string_view, int)> window = [&shown](std::string_view t, int) {
        shown = std::string(t);
    };
    ::testing::internal::CaptureStdout();
    // With a window set, the text goes there alone, so the captured standard output must stay
    // empty.
    rt::show_message(window, "first\nsecond", "first\nsecond", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shown, "first\nsecond");

    const std::function<void(std::string_view, int)> none;
    ::testing::internal::CaptureStdout();
    // The console text ends with a newline that the message itself does not have.
    rt::show_message(none, "first\nsecond", "first\nsecond", 2);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "first\nsecond\n");
}

} // namespace

/*
 * Checks both outcomes of calling a hook through curvista_hooks::call: an installed one gets its
 * arguments and its result comes back, while an empty one ends in a Program_Stop that carries the
 * hook's name and status 1.
 */
#include "plotter-older/core/hooks.h"

#include <gtest/gtest.h>

#include <string>

#include "library/runtime/program_stop.h"

namespace {

TEST(Hooks, AnInstalledHookGetsItsArgumentsAndGivesItsResult) {
    std::string seen;
    const std::function<int(std::string_view, int)> hook = [&seen](std::string_view s, int n) {
        seen = std::string(s);
        return n + 1;
    };
    EXPECT_EQ(curvista_hooks::call("count", hook, "prf", 41), 42);
    EXPECT_EQ(seen, "prf");
}

// An empty hook is a fault of the start-up, never a command that silently does nothing.
TEST(Hooks, AnEmptyHookStopsTheProgramNamingIt) {
    const std::function<void(std::string_view)> empty;
    try {
        curvista_hooks::call("modif_toolbar", empty, "prf");
        // Reached when nothing was thrown; without it a call that quietly returned would pass the
        // test.
        FAIL() << "an empty hook was called as if it had done its work";
    } catch (const lkrn_runtime::Program_Stop &stop) {
        EXPECT_STREQ(stop.what(), "Curvista: the hook modif_toolbar is not installed");
        EXPECT_EQ(stop.status, 1);
    }
}

} // namespace

// The Powdraw executable as a process of its own: it opens its main window and ends with
// status 0 when that window is closed.
#include <filesystem>

#include "tests/support/test_paths.h"
#include "tests/support/x_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(PowdrawProcess, OpensItsWindowAndEndsOnClose) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("powdraw_process_" + std::to_string(getpid()));
    fs::create_directories(dir);
    {
        lkrn_test_support::X_Program p(POWDRAW_PATH, {}, dir);
        const Window w = p.wait_for_window("Powder Pattern Calculator", 60s);
        ASSERT_NE(w, 0u) << "no window \"Powder Pattern Calculator\"";
        p.request_close(w);
        EXPECT_EQ(p.wait_for_exit(60s), std::optional<int>(0));
    }
    fs::remove_all(dir);
}

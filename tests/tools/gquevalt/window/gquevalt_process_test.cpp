// The gquevalt executable as a process of its own, on a job named on its command line: the
// job in a folder whose name holds a point opens without an error.
#include <filesystem>

#include "tests/support/test_paths.h"
#include "tests/support/x_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(GquevaltProcess, AJobInADottedFolderOpensFromTheCommandLine) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("gquevalt_process_" + std::to_string(getpid()));
    const fs::path job = dir / "run.1";
    fs::create_directories(job);
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "quevalt" / "hematite.lkf", job / "hem.lkf");
    // Each name opens run.1/hem.lkf, the folder the program runs in.
    for (const std::string &name :
         {(job / "hem.lkf").string(), std::string("../run.1/hem.lkf"),
          (job / "hem.v2.lkf").string(), std::string("../run.1/hem.structure"),
          std::string("./hem.lkf")}) {
        SCOPED_TRACE(name);
        lkrn_test_support::X_Program p(GQUEVALT_PATH, {name}, job);
        const Window w = p.wait_for_window("Quevalt GU-Interface", 60s);
        ASSERT_NE(w, 0u) << "no window \"Quevalt GU-Interface\"";
        EXPECT_EQ(p.wait_for_window("Error Message", 2s), 0u);
        p.request_close(w);
        EXPECT_EQ(p.wait_for_exit(60s), std::optional<int>(0));
    }
    fs::remove_all(dir);
}

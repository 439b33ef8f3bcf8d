// The gquevalt executable as a process of its own, on a job named on its command line: the
// job in a folder whose name holds a point opens without an error, from that folder or from
// another one.
#include <filesystem>
#include <fstream>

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

// Started from another folder on a job named with its folder (relative, absolute, a folder with
// points or blanks): the program works in the job's folder, where it reads, saves and runs
// {code}.lkf, and not on a file of the same name where it was started.
TEST(GquevaltProcess, AJobNamedWithItsFolderIsWorkedOnInThatFolder) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("gquevalt_elsewhere_" + std::to_string(getpid()));
    const fs::path from = dir / "elsewhere";
    fs::create_directories(from);
    const fs::path hematite = fs::path(LATKERN_TEST_DATA) / "quevalt" / "hematite.lkf";
    // Another job of the same name where the program starts.
    std::ofstream(from / "hem.lkf") << "Title another job\n";
    struct Case {
        std::string name;
        fs::path folder;
    };
    for (const Case &c :
         {Case{"../run.1/hem.lkf", dir / "run.1"},
          Case{(dir / "run.1" / "hem.lkf").string(), dir / "run.1"},
          Case{"../my jobs.v2/hem.lkf", dir / "my jobs.v2"},
          Case{"./sub.d/hem.lkf", from / "sub.d"}, Case{"sub.d/hem.lkf", from / "sub.d"}}) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.folder);
        fs::copy_file(hematite, c.folder / "hem.lkf", fs::copy_options::overwrite_existing);
        lkrn_test_support::X_Program p(GQUEVALT_PATH, {c.name}, from);
        const Window w = p.wait_for_window("Quevalt GU-Interface", 60s);
        ASSERT_NE(w, 0u) << "no window \"Quevalt GU-Interface\"";
        EXPECT_EQ(p.wait_for_window("Error Message", 2s), 0u);
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(
            fs::read_symlink("/proc/" + std::to_string(p.pid()) + "/cwd", ec), c.folder, ec));
        p.request_close(w);
        EXPECT_EQ(p.wait_for_exit(60s), std::optional<int>(0));
    }
    fs::remove_all(dir);
}

// The gorbisect executable as a process of its own, on a job named on its command line: the
// job in a folder whose name holds a point opens without an error, from that folder or from
// another one.
#include <filesystem>
#include <fstream>

#include "tests/support/test_paths.h"
#include "tests/support/x_program.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(GorbisectProcess, AJobInADottedFolderOpensFromTheCommandLine) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("gorbisect_process_" + std::to_string(getpid()));
    fs::create_directories(dir / "run.1");
    std::ofstream(dir / "run.1" / "job.smb")
        << "TITLE MnO\nSPGR F m -3 m\nKVEC 0.5 0.5 0.5 L\nATOM Mn1 Mn 0 0 0\n";
    // Each name opens run.1/job.smb, or (without an extension) opens nothing.
    for (const std::string &name :
         {std::string("run.1/job.smb"), std::string("./run.1/job.smb"),
          (dir / "run.1" / "job.smb").string(), "../" + dir.filename().string() + "/run.1/job.smb",
          std::string("run.1/job.v2.smb"), std::string("run.1/job.symmetry"),
          std::string("run.1/job")}) {
        SCOPED_TRACE(name);
        lkrn_test_support::X_Program p(GORBISECT_PATH, {name}, dir);
        const Window w = p.wait_for_window("Orbisect Gui Interface", 60s);
        ASSERT_NE(w, 0u) << "no window \"Orbisect Gui Interface\"";
        EXPECT_EQ(p.wait_for_window("Error Message", 2s), 0u);
        p.request_close(w);
        EXPECT_EQ(p.wait_for_exit(60s), std::optional<int>(0));
    }
    fs::remove_all(dir);
}

// Started from another folder on a job named with its folder (relative, absolute, a folder with
// points or blanks): the program works in the job's folder, where Save writes {code}.smb and
// orbisect runs on it, and not over a job of the same name where it was started.
TEST(GorbisectProcess, AJobNamedWithItsFolderIsWorkedOnInThatFolder) {
    const fs::path dir =
        fs::path(::testing::TempDir()) / ("gorbisect_elsewhere_" + std::to_string(getpid()));
    const fs::path from = dir / "elsewhere";
    fs::create_directories(from);
    std::ofstream(from / "job.smb") << "TITLE another job\nSPGR P 1\nKVEC 0 0 0 L\n";
    struct Case {
        std::string name;
        fs::path folder;
    };
    for (const Case &c : {Case{"../run.1/job.smb", dir / "run.1"},
                          Case{(dir / "run.1" / "job.smb").string(), dir / "run.1"},
                          Case{"../my jobs.v2/job.smb", dir / "my jobs.v2"},
                          Case{"./sub.d/job.smb", from / "sub.d"}}) {
        SCOPED_TRACE(c.name);
        fs::create_directories(c.folder);
        std::ofstream(c.folder / "job.smb")
            << "TITLE MnO\nSPGR F m -3 m\nKVEC 0.5 0.5 0.5 L\nATOM Mn1 Mn 0 0 0\n";
        lkrn_test_support::X_Program p(GORBISECT_PATH, {c.name}, from);
        const Window w = p.wait_for_window("Orbisect Gui Interface", 60s);
        ASSERT_NE(w, 0u) << "no window \"Orbisect Gui Interface\"";
        EXPECT_EQ(p.wait_for_window("Error Message", 2s), 0u);
        std::error_code ec;
        EXPECT_TRUE(fs::equivalent(
            fs::read_symlink("/proc/" + std::to_string(p.pid()) + "/cwd", ec), c.folder, ec));
        p.request_close(w);
        EXPECT_EQ(p.wait_for_exit(60s), std::optional<int>(0));
    }
    fs::remove_all(dir);
}

// Folders from the environment, the working folder of curvista.dir, the settings file it
// chooses, the array dimensions of the settings and the console modes of program entries.
#include "plotter-older/core/folders.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "plotter-older/core/curvista_params.h"
#include "tests/support/curvista_seam_stub.h"

namespace {

namespace cp = curvista_params;
namespace fs = std::filesystem;

// The variables a case sets, put back afterwards.
class Saved_Variable {
public:
    explicit Saved_Variable(const char *name) : name_(name) {
        if (const char *v = std::getenv(name))
            value_ = v;
    }
    ~Saved_Variable() {
        if (value_)
            setenv(name_, value_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char *name_;
    std::optional<std::string> value_;
};

class Folders : public ::testing::Test {
protected:
    Saved_Variable kestrand{"KESTRAND"}, curvista{"CURVISTA"}, home{"HOME"};
    lkrn_test_support::Curvista_Seam_Stub screen;
    fs::path root;

    void SetUp() override {
        screen.install();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::path(::testing::TempDir()) /
               (std::string("folders.") + info->name() + "." + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "suite");
        fs::create_directories(root / "data");
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path &file, const std::string &text) {
        std::ofstream(file) << text;
    }
};

TEST_F(Folders, SuiteFolderStandsInForAMissingCurvistaVariable) {
    setenv("KESTRAND", ((root / "suite").string() + "/").c_str(), 1);
    unsetenv("CURVISTA");
    curvista_folders::read_dimensions();
    EXPECT_EQ(cp::kestrand_directory, (root / "suite").string());
    EXPECT_EQ(cp::curvista_directory, (root / "suite").string());
    EXPECT_EQ(cp::kestrand_dir_file, (root / "suite/kestrand.dir").string());
    EXPECT_TRUE(cp::kestrand_env_set);
    EXPECT_TRUE(cp::curvista_env_set);
    EXPECT_TRUE(screen.boxes.empty());
    EXPECT_EQ(cp::setting_file, (root / "suite/curvista.set").string());
}

TEST_F(Folders, NoFolderAtAllIsSaidOnceAndStartUpGoesOn) {
    unsetenv("KESTRAND");
    unsetenv("CURVISTA");
    unsetenv("HOME");
    curvista_folders::read_dimensions();
    ASSERT_EQ(screen.boxes.size(), 1u);
    EXPECT_EQ(screen.boxes[0].text.substr(0, 40), " The CURVISTA/KESTRAND environment varia");
    EXPECT_EQ(screen.boxes[0].title, "Curvista message: ");
    EXPECT_TRUE(cp::curvista_directory.empty());
    EXPECT_EQ(cp::setting_file, "curvista.set");
    EXPECT_TRUE(cp::trinac_ini_file.empty());
}

TEST_F(Folders, TheDirectoryFileChoosesTheWorkingFolderAndItsSettings) {
    setenv("CURVISTA", (root / "suite").c_str(), 1);
    write(root / "suite/curvista.dir", "   " + (root / "data").string() + "   \nname.dat\n 1\n");
    write(root / "suite/curvista.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 3\n");
    // Not in the working folder yet: the plotter folder's settings.
    curvista_folders::read_dimensions();
    EXPECT_EQ(cp::working_directory, (root / "data").string() + "/");
    EXPECT_EQ(cp::setting_file, (root / "suite/curvista.set").string());
    EXPECT_EQ(cp::trinac_ini_file, (root / "suite/wtrinac04.ini").string());
    EXPECT_EQ(cp::Max_Patterns, 3);
    // One in the working folder wins.
    write(root / "data/curvista.set", "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 4\n");
    write(root / "data/wzerix90.ini", "");
    curvista_folders::read_dimensions();
    EXPECT_EQ(cp::setting_file, (root / "data/curvista.set").string());
    EXPECT_EQ(cp::treor_ini_file, (root / "data/wzerix90.ini").string());
    EXPECT_EQ(cp::Max_Patterns, 4);
}

TEST_F(Folders, DimensionsOfTheSettingsFile) {
    struct Case {
        const char *name;
        std::optional<std::string> text; // nothing: no settings file
        int patterns, points, reflections;
    } cases[] = {
        {"values, letters, nothing",
         "x\n[DIMENSIONS OF ARRAYS]\nMax_Patterns = 20 ! max. number of patterns\n"
         "Max_Points = abc\nMax_Refl =\n",
         20, 50000, 6000},
        {"no section", "[OPTIONS]\nwrite_log_file = Y\n", 15, 50000, 6000},
        {"no settings file", std::nullopt, 15, 15000, 6000},
        {"below one takes the default",
         "[DIMENSIONS OF ARRAYS]\nMax_Patterns = 0\nMax_Points = -5\nMax_Refl = 7\n", 15, 50000, 7},
        {"by position, no equals sign", "[dimensions of arrays]\n 30\n 40000 ! points\n 900\n", 30,
         40000, 900},
        {"section title in a comment", "! [DIMENSIONS OF ARRAYS]\nMax_Patterns = 20\n", 15, 50000,
         6000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        cp::setting_file = (root / "data/curvista.set").string();
        fs::remove(cp::setting_file);
        if (c.text)
            write(cp::setting_file, *c.text);
        curvista_folders::get_dimensions_arrays();
        EXPECT_EQ(cp::Max_Patterns, c.patterns);
        EXPECT_EQ(cp::Max_Points, c.points);
        EXPECT_EQ(cp::Max_Refl, c.reflections);
    }
}

TEST_F(Folders, ConsoleModeOfAProgramEntry) {
    cp::version.allocate(cp::Nb_Run_Entries);
    cp::nb_dos_arg.allocate(cp::Nb_Run_Entries);
    struct Case {
        const char *version;
        int before, after;
    } cases[] = {{"Windows", 2, 2}, {"win32 (3)", 1, 1}, {"W", 5, 5},    {"DOS (2)", 9, 2},
                 {"(7)", 9, 3},     {"v(0)", 9, 0},      {"v(x)", 9, 0}, {"2.0", 9, 0},
                 {"()", 9, 0},      {"", 9, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        cp::version(22) = c.version;
        cp::nb_dos_arg(22) = c.before;
        curvista_folders::windows_or_dos_version(22);
        EXPECT_EQ(cp::nb_dos_arg(22), c.after);
    }
    cp::version.free();
    cp::nb_dos_arg.free();
}

// Held by one test process at a time, machine-wide, from its look for no tks to the end of
// the tks it starts itself: two processes of one test (ctest's and a shuffled run, or two
// clones) would each see the other's.
class Tks_Lock {
public:
    Tks_Lock() {
        const char *path = "/tmp/latkern-folders-test-tks.lock";
        fd_ = ::open(path, O_RDONLY | O_CREAT | O_CLOEXEC, 0666);
        if (fd_ < 0) // made by another user, in a folder that lets none open it to create
            fd_ = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd_ >= 0)
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    Tks_Lock(const Tks_Lock &) = delete;
    Tks_Lock &operator=(const Tks_Lock &) = delete;
    ~Tks_Lock() {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_ = -1;
};

TEST_F(Folders, LauncherFolderIsTakenOnlyWhileTheLauncherRuns) {
    EXPECT_FALSE(curvista_folders::detail::process_running("no-such-program-here"));
    // This test's own process is found by its name, as the launcher would be.
    std::string self;
    std::getline(std::ifstream("/proc/self/comm"), self);
    EXPECT_TRUE(curvista_folders::detail::process_running(self.c_str()));
    cp::kestrand_directory = (root / "suite").string();
    write(root / "suite/tks.set", "x\n   LastDirectory = /home/user/run/\n");
    // No process named tks: the folder is kept. The machine is shared: another process of
    // this test holds its own tks for a moment (the lock keeps them apart), a user may run
    // one, so the call counts only when no tks ran just before it nor just after it,
    // awaited for up to a minute.
    const Tks_Lock lock;
    bool without_tks = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!without_tks && std::chrono::steady_clock::now() < until) {
        if (curvista_folders::detail::process_running("tks")) {
            usleep(10000);
            continue;
        }
        cp::working_directory = "/kept/";
        curvista_folders::get_tks_working_directory();
        without_tks = !curvista_folders::detail::process_running("tks");
    }
    ASSERT_TRUE(without_tks) << "a process named tks ran throughout a minute";
    EXPECT_EQ(cp::working_directory, "/kept/");

    // A process named tks: the folder after "LastDirectory =", left-adjusted.
    fs::copy_file("/bin/sleep", root / "tks");
    const std::string program = (root / "tks").string();
    char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>("30"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ), 0);
    for (int i = 0; i < 300 && !curvista_folders::detail::process_running("tks"); ++i)
        usleep(10000);
    curvista_folders::get_tks_working_directory();
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(cp::working_directory, "/home/user/run/");
}

} // namespace

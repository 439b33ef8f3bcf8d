// The main of every test program. Each test gets a new scratch folder as the temporary folder
// (TMPDIR, and TEST_TMPDIR for testing::TempDir()): tests run at once, by ctest or from two
// clones, never share a file there. Each also gets a scratch home folder (HOME, with the XDG
// folders below it): what a test or a program it starts keeps in the user's home (Qt's file
// dialog history in ~/.config/QtProject.conf, the suite folder ~/.kss) is the test's own, and
// the user's files are neither read nor changed. The folders are removed when the program ends, so
// that what a test keeps pointing at from an earlier one (a folder made once for a whole program)
// stays there meanwhile. Their names are short and of one length: many tests see the path in
// texts of a fixed width. A run in which no test matches the filter fails, so that a misspelt
// test name cannot pass. Standard input is the null device, see main.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "library/runtime/process.h"

namespace {

namespace fs = std::filesystem;

class Scratch_Folders : public testing::EmptyTestEventListener {
public:
    Scratch_Folders() {
        std::error_code ec;
        base_ = fs::temp_directory_path(ec);
        if (ec)
            base_ = "/tmp";
    }

    void OnTestStart(const testing::TestInfo &) override {
        const std::string temporary = make_folder();
        // Others may pass through it (a test runs a program as an unprivileged user in a
        // folder of its own below it) but not list it.
        ::chmod(temporary.c_str(), 0711);
        use_as_temporary_folder(temporary);
        use_as_home(make_folder());
    }
    void OnTestEnd(const testing::TestInfo &) override { use_as_temporary_folder(base_); }

    void remove_all() {
        for (const fs::path &dir : made_) {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
        made_.clear();
    }

private:
    std::string make_folder() {
        std::string pattern = (base_ / "lkXXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror(("cannot make a scratch folder " + pattern).c_str());
            std::exit(2);
        }
        made_.push_back(pattern);
        return pattern;
    }
    // Between tests HOME stays the last test's, which the program removes only as it ends:
    // the Qt settings path, fixed at its first use, points there.
    static void use_as_home(const fs::path &dir) {
        ::setenv("HOME", dir.c_str(), 1);
        for (const char *name :
             {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            ::unsetenv(name);
    }
    static void use_as_temporary_folder(const fs::path &dir) {
        ::setenv("TMPDIR", dir.c_str(), 1);
        ::setenv("TEST_TMPDIR", dir.c_str(), 1);
    }

    fs::path base_;
    std::vector<fs::path> made_;
};

// The programs a test starts inherit standard input, and kstr's closing prompts ("Press <Enter>
// ...") wait on it: from a terminal or an open pipe a run would hang until the timeout. Read
// from the null device, each prompt gets its end of file at once, as in a run without a console.
void read_nothing() {
    const int fd = ::open("/dev/null", O_RDONLY);
    if (fd < 0)
        return;
    if (fd != STDIN_FILENO) {
        ::dup2(fd, STDIN_FILENO);
        ::close(fd);
    }
}

} // namespace

int main(int argc, char **argv) {
    // Registered before any library's exit handlers, so that it runs after them: the leak check
    // at exit then sees no thread in its last moments.
    std::atexit(lkrn_runtime::wait_for_ending_threads);
    read_nothing();
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest &unit = *testing::UnitTest::GetInstance();
    auto *scratch = new Scratch_Folders;
    unit.listeners().Append(scratch);
    int status = RUN_ALL_TESTS();
    // Here, not at exit: a death test's child exits through the same handlers.
    scratch->remove_all();
    if (status == 0 && unit.test_to_run_count() == 0 && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "%s: no test matches the filter \"%s\"\n", argv[0],
                     GTEST_FLAG_GET(filter).c_str());
        status = 1;
    }
    return status;
}

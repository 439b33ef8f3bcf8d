// The end of every program: the stop, a failed allocation and the files a run could not
// write give the status and the last lines.
#include "library/runtime/program_main.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace rt = lkrn_runtime;
namespace fs = std::filesystem;

namespace {

struct Folder {
    fs::path dir = fs::path(testing::TempDir()) / "lkrn_program_main";
    Folder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Folder() { fs::remove_all(dir); }
};

std::string output_text(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ProgramMain, StatusOfEveryEnd) {
    Folder f;
    const std::string in = (f.dir / "job.dat").string(), out = (f.dir / "job.out").string();
    std::ofstream(in) << "1 2 3\n";
    std::ofstream(out) << "the old listing\n";
    (void)rt::take_write_failures();
    const std::vector<std::string> args{"job"};
    struct Case {
        const char *what;
        std::function<int()> body;
        int status;
        std::string line; // the last line on standard output, "" for none
    };
    const std::vector<Case> cases{
        {"normal end", [] { return 0; }, 0, ""},
        {"a stop", []() -> int { throw rt::Program_Stop("stop", 2); }, 2, ""},
        {"a stop with status 0", []() -> int { throw rt::Program_Stop("END", 0); }, 0, ""},
        // A failed allocation names the file being read.
        {"out of memory",
         [&]() -> int {
             rt::open_unit(50, in, {rt::Status::Old, rt::Action::Read});
             throw std::bad_alloc();
         },
         1, " => Not enough memory for the input " + in + ": the run stops"},
        // Else the command line.
        {"out of memory, nothing open", []() -> int { throw std::bad_alloc(); }, 1,
         " => Not enough memory for the input job: the run stops"},
        // A file left open whose records did not reach the disk, also after a stop.
        {"a lost file",
         [&]() -> int {
             rt::open_unit(51, out, {rt::Status::Replace, rt::Action::Write});
             rt::fail_next_write(ENOSPC);
             rt::write_record(51, "a new listing");
             throw rt::Program_Stop("END", 0);
         },
         1, " => Error writing file: " + out + " (No space left on device)"},
        // A file lost at each of its writes is named once.
        {"a file lost twice",
         [&]() -> int {
             for (int k = 0; k < 2; ++k) {
                 rt::open_unit(51, out, {rt::Status::Replace, rt::Action::Write});
                 rt::fail_next_write(ENOSPC);
                 rt::write_record(51, "a new listing");
                 rt::close_unit(51);
             }
             return 0;
         },
         1, " => Error writing file: " + out + " (No space left on device)"},
        // A result that could not even be created, the run going on after it.
        {"a file not created",
         [&]() -> int {
             const std::string folder = (f.dir / "taken").string();
             fs::create_directory(folder);
             const int st = rt::open_unit(52, folder, {rt::Status::Replace, rt::Action::Write});
             rt::note_write_failure(folder + "  ", st);
             return 0;
         },
         1,
         " => Error writing file: " + (f.dir / "taken").string() + " (Cannot open file '" +
             (f.dir / "taken").string() + "': Is a directory)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        const int status = rt::Run_Program(args, c.body);
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(shown, c.line.empty() ? "" : c.line + "\n");
        EXPECT_FALSE(rt::unit_opened(50));
        EXPECT_FALSE(rt::unit_opened(51));
        EXPECT_EQ(output_text(out), "the old listing\n");
    }
}

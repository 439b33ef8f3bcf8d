// Console messages: exact lines on the unit and on standard output.
#include "library/foundation/messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

using namespace lkrn_console_messages;
namespace rt = lkrn_runtime;

namespace {

// Tests run as parallel processes: every file name carries the process id.
std::string temp_path(const std::string &name) {
    return (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "_" + name))
        .string();
}

// A unit on a fresh file; lines() reads back what was written, "|" after each.
struct Unit_File {
    std::string path;
    int lun;
    explicit Unit_File(const char *name) : path(temp_path(name)), lun(rt::free_unit(200, 299)) {
        rt::Open_Options o;
        o.status = rt::Status::Replace;
        o.action = rt::Action::Write;
        EXPECT_EQ(rt::open_unit(lun, path, o), 0);
    }
    std::string lines() {
        rt::close_unit(lun);
        std::ifstream in(path);
        std::string all, l;
        while (std::getline(in, l))
            all += l + "|";
        std::filesystem::remove(path);
        return all;
    }
};

// Standard input that is not a terminal, holding the given text.
void stdin_from(const std::string &text) {
    const std::string path = temp_path("lkrn_msg_in.txt");
    std::ofstream(path) << text;
    ASSERT_NE(std::freopen(path.c_str(), "r", stdin), nullptr);
    // The open stream keeps the data; the name would otherwise stay behind in
    // the temporary folder after every run.
    std::filesystem::remove(path);
}

} // namespace

TEST(ConsoleMessages, InfoMessageKeepsTrailingBlanks) {
    Unit_File f("lkrn_msg_info.txt");
    Info_Message("done  ", f.lun);
    EXPECT_EQ(f.lines(), " => done  |");
}

TEST(ConsoleMessages, StandardOutputLines) {
    testing::internal::CaptureStdout();
    Write_Info_Text("=already marked  ");
    Write_Info_Text(" = second column");
    Write_Info_Text(" a word  ");
    Write_Info_Text("   ");
    Write_Text_Line("  text   ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "=already marked\n = second column\n => a word\n  \n  text\n");
}

TEST(ConsoleMessages, WaitMessageReadsOneLine) {
    stdin_from("first\nsecond\n");
    testing::internal::CaptureStdout();
    Wait_Message(" Press <cr> ");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " \n Press <cr> ");
    char buf[32] = {};
    ASSERT_NE(std::fgets(buf, sizeof buf, stdin), nullptr);
    EXPECT_STREQ(buf, "second\n");

    // Without a prompt: the blank line alone, and one line consumed.
    stdin_from("one\ntwo\n");
    testing::internal::CaptureStdout();
    Wait_Message();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " \n");
    ASSERT_NE(std::fgets(buf, sizeof buf, stdin), nullptr);
    EXPECT_STREQ(buf, "two\n");
}

TEST(ConsoleMessages, ErrorMessageLines) {
    Unit_File f("lkrn_msg_err.txt");
    Error_Message("bad value  ", f.lun);
    Error_Message("Zero norm of an orbital, nothing is calculated", f.lun, "Calc_Orbital  ");
    Error_Message("not fatal", f.lun, std::nullopt, false);
    EXPECT_EQ(f.lines(), " => Message Error: bad value| => Error in Subroutine: Calc_Orbital| => "
                         "Message Error: Zero norm of an orbital, nothing is calculated| => "
                         "Message Error: not fatal|");
}

TEST(ConsoleMessages, FatalErrorStopsWithNonZeroStatusWithoutWaiting) {
    // Standard input is a file here: the stop must not wait for it.
    stdin_from("");
    Unit_File f("lkrn_msg_fatal.txt");
    testing::internal::CaptureStdout();
    int status = 0;
    try {
        Error_Message("cannot go on", f.lun, "Read_Pcr", true);
    } catch (const rt::Program_Stop &stop) {
        status = stop.status;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n => Press <enter> to finish \n");
    EXPECT_NE(status, 0);
    EXPECT_EQ(f.lines(), " => Error in Subroutine: Read_Pcr| => Message Error: cannot go on| => "
                         "Fatal error: the program stops here.|");
}

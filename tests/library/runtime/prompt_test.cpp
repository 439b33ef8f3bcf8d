// Writes that leave the record open (prompts), their reply, and the flush of a unit,
// as gfortran's advance="no" transfers behave (scripts/fixtures/runtime_prompts.f90).
#include "library/runtime/units.h"

#include "library/runtime/format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace rt = lkrn_runtime;

namespace {

// Binary mode keeps the line ends as the unit stored them. A file that can't be opened comes back
// as an empty string, so it shows up only as a failed comparison.
std::string prompt_file_text(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(Prompt, OpenRecordContinuesAndEndsAtRewindAndClose) {
    const std::string path = testing::TempDir() + "prompt_file.txt";
    ASSERT_EQ(rt::open_unit(51, path, {rt::Status::Replace}), 0);
    ASSERT_EQ(rt::write_no_advance(51, "ab"), 0);
    // This goes on in the record left open above: "cd" and 5 in three columns make it "abcd  5",
    // and the advancing write of "ef" then ends it.
    ASSERT_EQ(rt::write_unit_no_advance(51, "(a,i3)", {"cd", 5}), 0);
    ASSERT_EQ(rt::write_unit(51, "(a)", {"ef"}), 0);
    ASSERT_EQ(rt::write_no_advance(51, "gh"), 0);
    EXPECT_EQ(rt::flush_unit(51), 0);
    // The rewind has to end the open record "gh" first; that is where the last line feed of the
    // file text below comes from.
    ASSERT_EQ(rt::rewind_unit(51), 0);
    std::string rec;
    ASSERT_EQ(rt::read_record(51, rec), 0);
    EXPECT_EQ(rec, "abcd  5ef");
    ASSERT_EQ(rt::close_unit(51), 0);
    EXPECT_EQ(prompt_file_text(path), "abcd  5ef\ngh\n");

    ASSERT_EQ(rt::open_unit(51, path, {rt::Status::Replace}), 0);
    ASSERT_EQ(rt::write_no_advance(51, "xy"), 0);
    ASSERT_EQ(rt::close_unit(51), 0);
    EXPECT_EQ(prompt_file_text(path), "xy\n");
    std::remove(path.c_str());
    EXPECT_EQ(rt::write_no_advance(51, "x"), rt::IOSTAT_BAD_UNIT);
    EXPECT_EQ(rt::flush_unit(51), rt::IOSTAT_BAD_UNIT);
}

// On the console the reply does not end the prompt's line: the next write continues it.
TEST(Prompt, ConsolePromptAndReply) {
    const std::string in = testing::TempDir() + "prompt_in.txt";
    const std::string out = testing::TempDir() + "prompt_out.txt";
    std::ofstream(in) << "abc\n";
    // The block runs in a child process, so the test program keeps its own stdin and stdout. The
    // child leaves through _Exit, which does not flush stdio, so flush_unit(6) must bring the text
    // out before it.
    EXPECT_EXIT(
        {
            if (!std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout))
                std::_Exit(2);
            std::string reply;
            int st = rt::write_no_advance(6, "  ==> Give the code of the files (xx for xx.pcr): ");
            st |= rt::read_record(5, reply);
            st |= rt::write_record(6, "got " + reply);
            st |= rt::flush_unit(6);
            std::_Exit(st == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EQ(prompt_file_text(out), "  ==> Give the code of the files (xx for xx.pcr): got abc\n");
    std::remove(in.c_str());
    std::remove(out.c_str());
}

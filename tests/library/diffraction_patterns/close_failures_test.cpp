// Failures of the file system, through the run-time's test hooks.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/files.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;
using pat_test::write_temp;

// Each hook is armed right before the call it is meant to fail, and the plain read further down
// has to succeed again. ERR_Patterns and its message are shared by the calls, so they are checked
// before the next call replaces them.
TEST(PatternFiles, CloseAndWriteFailures) {
    std::string ints;
    // The header promises (12 - 10) / 0.1 + 1 = 21 values, so the free-format read further down
    // finds a complete file.
    for (int i = 0; i < 21; ++i)
        ints += " 5";
    const auto path = write_temp("close.dat", "10 0.1 12\n" + ints + "\n");
    lp::Diffraction_Pattern p;
    lkrn_runtime::fail_next_close(EIO);
    lp::Read_Pattern(path, p, "GSAS"); // the reader's message is replaced
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Problems closing the data file: " + path);

    std::vector<lp::Diffraction_Pattern> pats(2);
    int count = 2;
    lkrn_runtime::fail_next_close(EIO);
    lp::Read_Multi_Patterns(path, pats, count);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Problems closing data file");
    // The second element is named after the file too, even though the call ended in an error.
    EXPECT_EQ(pats[1].file_name, "close.dat");

    lp::Read_Multi_Patterns(path + ".none", pats, count, "ISIS");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " The file " + path + ".none doesn't exist");
    // A folder passes the test for existence and fails at the opening, which gives a different
    // message from the missing path above.
    const auto dir = std::filesystem::path(path).parent_path().string();
    lp::Read_Multi_Patterns(dir, pats, count, "ISIS");
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error opening the file " + dir);

    // A write that fails leaves the old file as it was.
    lp::Read_Pattern(path, p);
    ASSERT_FALSE(lp::ERR_Patterns);
    const auto target = write_temp("keep.dat", "old\n");
    // The pattern is valid and the target exists, so the armed write is what makes this call fail.
    lkrn_runtime::fail_next_write(ENOSPC);
    lp::Write_Pattern_Free(target, p);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error writing the file: " + target);
    std::ifstream in(target);
    std::stringstream s;
    s << in.rdbuf();
    EXPECT_EQ(s.str(), "old\n");
}

} // namespace

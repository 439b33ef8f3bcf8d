// The principal menu and the console conventions, through tabulon_main.
#include <gtest/gtest.h>

#include "tests/tools/tabulon/tabulon_test_util.h"

namespace {

using tabulon_test::lines_of;
using tabulon_test::run_with_input;

const std::vector<std::string> Principal_Menu = {" ",
                                                 "     TABULON ",
                                                 " ",
                                                 "     Principal Menu ",
                                                 " ======================",
                                                 " ",
                                                 " ",
                                                 " [0] Exit",
                                                 " ",
                                                 " [1] Space Groups",
                                                 " [2] Reflections",
                                                 " [3] Atomistics Calculations",
                                                 " [4] Chemical Information",
                                                 " [5] Geometry calculations",
                                                 " "};

TEST(TabulonMain, EmptyAnswerShowsTheMenuOnceAndCloses) {
    const auto lines = lines_of(run_with_input("\n\n"));
    ASSERT_EQ(lines.size(), 17u);
    for (std::size_t i = 0; i < Principal_Menu.size(); ++i)
        EXPECT_EQ(lines[i], Principal_Menu[i]) << "line " << i + 1;
    EXPECT_EQ(lines[15], " OPTION:  ");
    EXPECT_EQ(lines[16], " => Press <enter> to close the program ...");
}

} // namespace

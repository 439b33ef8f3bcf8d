// The .pik file read as the window reads it: a failure shown in its box, a success silent.
#include "plotter/fitting/fit_pik_window.h"

#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
using Pik_Window = lkrn_test_support::Plotter_Test;

TEST_F(Pik_Window, AFailureIsShownInItsBox) {
    answer(1);
    bool error = false;
    p::Read_Pik_File("missing.pik", error);
    EXPECT_TRUE(error);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked().back().text, "ERROR opening the file: missing.pik");

    // The box shows the reader's message without its trailing blanks.
    write_file("short.pik", "title\n! Ang_init\n29.1 30.2 121 1 30 0 1 0 0 70 0 5\n1.54 1.54\n");
    answer(1);
    p::Read_Pik_File("short.pik", error);
    EXPECT_TRUE(error);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked().back().text, " => Error: too many background parameters !");

    // A negative peak count is refused as an unreadable range line, the peaks left untouched.
    write_file("negative.pik", "title\n! Ang_init\n29.1 30.2 0 -3 30 0 1 0 0 70 0 5\n1.54 1.54\n");
    answer(1);
    p::Read_Pik_File("negative.pik", error);
    EXPECT_TRUE(error);
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked().back().text,
              " => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc !");
}

} // namespace

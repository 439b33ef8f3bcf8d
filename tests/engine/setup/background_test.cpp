// Initial backgrounds: interpolation through points, the background file, the
// additional profiles and the Fourier-filtering size check.
#include <string>

#include "tests/engine/setup/setup_test_support.h"

namespace lkrn_test {
namespace {

namespace rsetup = lkrn_run_setup;
namespace g = lkrn_run_globals;

using Background = Setup_Test;

// The heights go to parameter slots 14 to 19 of pattern 1. The count's sign is kept apart from its
// size: -6 is stored as Nba 6 with sign -1.
void six_points(int nba) {
    const float x[] = {10, 30, 50, 70, 90, 110}, h[] = {100, 80, 60, 70, 50, 40};
    t::Nba[0] = std::abs(nba);
    t::Background_Sign[0] = nba < 0 ? -1 : 1;
    for (int k = 0; k < 6; ++k) {
        t::Background_Position[0][std::size_t(k)] = x[k];
        t::Pattern_Globals.value(1, 14 + k) = h[k];
    }
}

// Grid point i lies at x = 9 + i, and each value comes from its two neighbouring points: x = 45 is
// three quarters of the way from 30 to 50, so 80 - 0.75 * 20 = 65.
TEST_F(Background, LinearThroughPoints) {
    grid(10.0f, 1.0f, 110.0f);
    six_points(6);
    rsetup::Initial_Background(1);
    EXPECT_FLOAT_EQ(BK(1), 100.0f);
    EXPECT_FLOAT_EQ(BK(11), 90.0f);  // x = 20
    EXPECT_FLOAT_EQ(BK(36), 65.0f);  // x = 45
    EXPECT_FLOAT_EQ(BK(76), 55.0f);  // x = 85
    EXPECT_FLOAT_EQ(BK(100), 40.5f); // x = 109
    EXPECT_FLOAT_EQ(BK(101), 40.5f); // the last repeats the one before
}

TEST_F(Background, NaturalSplineThroughPoints) {
    // Values of scipy CubicSpline(bc_type="natural") through the same points.
    grid(10.0f, 1.0f, 110.0f);
    // The negative count is what picks the spline; positions and heights stay those of the linear
    // test.
    six_points(-6);
    rsetup::Initial_Background(1);
    EXPECT_NEAR(BK(11), 91.0407f, 1e-3f);
    EXPECT_NEAR(BK(36), 62.0081f, 1e-3f);
    EXPECT_NEAR(BK(76), 55.9510f, 1e-3f);
    EXPECT_NEAR(BK(101), 40.0f, 1e-3f); // no repeated last point
}

TEST_F(Background, FourierWindowTooLargeStops) {
    prepare(2048, 1);
    NPTS() = 1000;
    // The half decides the outcome: with 24 the sum would be 2 * 1024 = 2048, no more than the
    // 2048 prepared above, while 25 pushes the power of two to 4096.
    t::Fourier_Window[0] = 24.5f; // rounds to 25: n = 2050, M = 4096
    EXPECT_EQ(stop_of([] { rsetup::Fourier_Size_Check(1); }),
              " You should diminish your maximum 2Theta/TOF/En ! ");
    EXPECT_TRUE(said(" Power of 2 higher than 2*(NPTS+FWINDOW)-> M(2^k)= "));
    // The same points and window now fit, since 4096 is below 70000; an empty text from stop_of
    // means that no stop came.
    prepare(70000, 1);
    NPTS() = 1000;
    t::Fourier_Window[0] = 24.5f;
    EXPECT_EQ(stop_of([] { rsetup::Fourier_Size_Check(1); }), "");
}

TEST_F(Background, BackgroundFileEquallySpaced) {
    grid(1.0f, 1.0f, 4.0f);
    t::Nba[0] = 1;
    g::Run_File_Names[1] = "run";
    struct Case {
        std::string text, stop;
    } cases[] = {
        {"title\n1 2, 3\n4\n", ""},
        {"title\n1 2\n", " End of file *.BAC "},
        {"", " End of file *.BAC "},
        {"title\n1 2 x 4\n", " => Error in the background file run.bac, line 2: unreadable value"},
    };
    for (const Case &c : cases) {
        write_file("run.bac", c.text);
        EXPECT_EQ(stop_of([] { rsetup::Initial_Background(1); }), c.stop) << c.text;
    }
    // The last case left an unreadable file behind, so a good one is written before the values are
    // checked.
    write_file("run.bac", "title\n1 2, 3\n4\n");
    rsetup::Initial_Background(1);
    EXPECT_FLOAT_EQ(BK(3), 3.0f);
    EXPECT_FLOAT_EQ(BK(4), 4.0f);
}

TEST_F(Background, BackgroundFileOfFreeSteps) {
    grid(1.0f, 1.0f, 3.0f);
    // With these settings a line holds a position and a height, a note line is passed over, and a
    // fourth pair is refused on a grid of three points.
    t::Constant_Step[0] = 0;
    t::Nba[0] = 2;
    t::Background_Sign[0] = -1;
    struct Case {
        std::string text, stop;
    } cases[] = {
        {"title\n! note\n1 10\n  2 20\n3 30\n", ""},
        {"title\n1 10\n2 x\n", " => Error in the background file run.bac, line 3: a line that is "
                               "not two numbers"},
        {"title\n1 10\n2 20\n3 30\n4 40\n",
         " => Error in the background file run.bac, line 5: more values than the 3 points of the "
         "pattern"},
    };
    for (const Case &c : cases) {
        write_file("run.bac", c.text);
        EXPECT_EQ(stop_of([] { rsetup::Initial_Background(1); }), c.stop) << c.text;
    }
}

TEST_F(Background, AdditionalProfilesAreNamedInFull) {
    grid(1.0f, 1.0f, 3.0f);
    g::Run_File_Names[1] = "sample";
    t::MORE[0] = 2;
    t::Background_Profile_Count[0] = 10;
    // Only profile 1 has a code, which names its file; the others take the run name and their
    // number.
    t::Background_Profile_Codes[0][0] = "bk1";
    for (int k = 1; k <= 10; ++k) {
        const std::string name =
            k == 1 ? std::string("bk1.bac") : "sample_" + lkrn_runtime::int_text(k) + ".bac";
        // Profile k holds k at the first point and zero at the other two, so with unit factors the
        // sum there shows that each profile was added once.
        write_file(name, "t\n" + lkrn_runtime::int_text(k) + " 0 0\n");
        t::Pattern_Globals.value(1, 290 + k) = 1.0f;
    }
    const auto bytes = lkrn_work_arrays::Allocated_Bytes;
    rsetup::Read_Background_Profiles();
    EXPECT_EQ(lkrn_work_arrays::Allocated_Bytes, bytes + 4 * 3 * 10); // 3 points x 10 profiles
    EXPECT_TRUE(has(out(), "    Background profile #10 read from file: sample_10.bac"));
    t::Nba[0] = 0;
    t::Bkpos[0] = 1.0f;
    rsetup::Initial_Background(1);
    EXPECT_FLOAT_EQ(BK(1), 55.0f); // 1 + 2 + ... + 10
    EXPECT_FLOAT_EQ(BK(2), 0.0f);
    std::filesystem::remove("sample_3.bac");
    lkrn_setup_tables::Reset_Setup_Tables(); // gives the bytes back
    EXPECT_EQ(lkrn_work_arrays::Allocated_Bytes, bytes);
    EXPECT_EQ(stop_of([] { rsetup::Read_Background_Profiles(); }),
              " Error opening additional background file: sample_3.bac");
}

} // namespace
} // namespace lkrn_test

/*
 * Compares the text written by the numor listing routines with literal expectations. Each test
 * fills a record in memory and passes a writer to listing_text, which runs it on a freshly opened
 * unit and returns the content of the file. Text shared by several listings is built once as
 * constants. Edge cases alter the record that is already filled, so the order of the steps within
 * a test matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/raw_data/raw_data.h"
#include "library/runtime/units.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;

// Opens a scratch file on a free unit, lets the callback write to it and returns the text. The
// unit is closed before the file is read back, so the read sees a finished listing. The file name
// is the same for each call and the file starts out empty, so an earlier listing is not mixed in.
// The open is checked with EXPECT because ASSERT cannot be used in a function that returns a
// value.
std::string listing_text(const std::function<void(int)> &write) {
    const std::string path = raw_test::write_test_file("listing.txt", "");
    const int u = lkrn_runtime::free_unit();
    EXPECT_EQ(lkrn_runtime::open_unit(u, path), 0);
    write(u);
    lkrn_runtime::close_unit(u);
    return raw_test::read_file(path);
}

// Must stay above Opening_Tail: constants at namespace scope in one file are initialised in order
// of definition, and Opening_Tail copies this one.
const std::string Hyphens = " " + std::string(75, '-') + "\n";

// A template because the powder and single-crystal records are separate types that share these
// field names. The numbers differ from each other, so a writer that prints the wrong field shows
// up.
template <class Numor> void fill_common(Numor &n) {
    n.numor = 4321;
    n.instrument = "Q2";
    n.header = "UserName01   01-Jan-26";
    n.title = "Test crystal";
    n.scan_type = "omega";
    n.scan = {1.5f, 0.25f, 10.0f};
    n.setpoint_temp = 2.0f;
    n.regulated_temp = 2.5f;
    n.sample_temp = -3.0f;
    n.voltmeter = 0.125f;
    n.magnetic_field = 1.0f;
}

const std::string Opening_Tail = Hyphens + " \n" + "         HEADER: UserName01   01-Jan-26\n" +
                                 "          TITLE: Test crystal\n" + "      INTRUMENT: Q2\n";

TEST(NumorListings, PowderHeaderAndCounts) {
    Powder_Numor_Type n;
    fill_common(n);
    n.monitor = 1000;
    n.time = 60;
    n.frame_count = 1;
    n.pixel_count = 25;
    // With 25 cells the profile has two full rows of ten and a last row of five, which tests the
    // end of a short row.
    n.counts.assign(25, 1, 0);
    // Cell 0 holds 0.5 and must print as 1, cell 24 holds 24.5 and must print as 25; rounding
    // halves to even would give 0 and 24.
    for (std::size_t k = 0; k < 25; ++k)
        n.counts(k, 0) = static_cast<float>(k) + 0.5f; // halves away from zero
    EXPECT_EQ(listing_text([&](int u) { Write_Numor_Header(n, u); }),
              Hyphens + " ---  Header Information about the NUMOR:   4321 of instrument Q2\n" +
                  Opening_Tail +
                  "      SCAN_TYPE: omega\n"
                  "     SCAN_START:          1.500\n"
                  "     SCAN_STEP :          0.250\n"
                  "      MONITOR:       1000.000\n"
                  "    TIME(seg):         60.000\n"
                  "    Temp-SETPNT:          2.000 Kelvin\n"
                  "    Temp-REGUL.:          2.500 Kelvin\n"
                  "    Temp-SAMPLE:         -3.000 Kelvin\n"
                  " Magnetic Field:          1.000\n"
                  " \n");
    const std::string info = listing_text([&](int u) { Write_Powder_Numor_Info(n, u); });
    const std::string tail = "  Calc. angl. type:      0\n"
                             "  Principal  angle:      0\n"
                             "  Number of frames:      1\n"
                             "  Number of angles:      0\n"
                             "  Number of pixels:     25\n"
                             " \n"
                             "  Profile with all counts in detector: \n"
                             "       1       2       3       4       5       6       7       8"
                             "       9      10\n"
                             "      11      12      13      14      15      16      17      18"
                             "      19      20\n"
                             "      21      22      23      24      25\n";
    // Guards the subtraction below, which is unsigned and would wrap for a shorter listing and
    // make substr throw.
    ASSERT_GE(info.size(), tail.size());
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail);
    EXPECT_NE(info.find("    TIME(min):         60.000\n    Temp-SETPNT:"), std::string::npos);
    EXPECT_NE(info.find("      VOLTMETER:          0.125\n Magnetic Field:"), std::string::npos);
    // No counts (a header-only record): zeros, never a read outside the arrays.
    n.counts = {};
    const std::string empty = listing_text([&](int u) { Write_Powder_Numor_Info(n, u); });
    EXPECT_NE(empty.find("detector: \n       0       0"), std::string::npos);
}

TEST(NumorListings, SingleCrystal) {
    // Unit text used by the writers: the omega scan below prints it after the start value, while
    // the phi scan prints r.l.u. instead.
    Current_Instrm.angl_units = "deg";
    SXTAL_Numor_Type n;
    fill_common(n);
    n.scan_type = "phi";
    n.hmin = {1, 2, 3};
    n.hmax = {-1, 0.5f, 2};
    n.ub = {{{0.1f, 0.2f, 0.3f}, {0, 1, 0}, {-0.5f, 0, 0.25f}}};
    const std::string ub_block = " \n"
                                 "       ORIENTATION MATRIX  UB\n"
                                 " --------------------------------------\n"
                                 " \n"
                                 "     0.1000000   0.2000000   0.3000000\n"
                                 "     0.0000000   1.0000000   0.0000000\n"
                                 "    -0.5000000   0.0000000   0.2500000\n";
    EXPECT_EQ(listing_text([&](int u) { Write_SXTAL_Numor_Info(n, u); }),
              Hyphens + " ---  Information about the NUMOR:   4321 of instrument Q2\n" +
                  Opening_Tail +
                  "      SCAN_TYPE: phi\n"
                  "      HKL(Min.):    1.000   2.000   3.000\n"
                  "      HKL(Max.):   -1.000   0.500   2.000\n"
                  "     SCAN_START:          1.500 r.l.u.\n"
                  "     SCAN_STEP :          0.250 r.l.u.\n"
                  "     SCAN_WIDTH:         10.000 r.l.u.\n"
                  "    Temp-SETPNT:          2.000 Kelvin\n"
                  "    Temp-REGUL.:          2.500 Kelvin\n"
                  "    Temp-SAMPLE:         -3.000 Kelvin\n"
                  "      VOLTMETER:          0.125\n"
                  " Magnetic Field:          1.000\n" +
                  ub_block + " \n");

    // Frames: monitor, counts, angles 2 and 3, angle 1 and the summed counts rounded.
    n.scan_type = "omega";
    n.frame_count = 2;
    n.angle_count = 1; // rows 5 and 6 do not exist: 0
    n.pixel_count = 2;
    // Rows are quantities and columns are frames. Frame 1 is the column 1, 100, 7, 12.5, whose
    // last value prints as 13; the -12.5 of frame 2 prints as -13.
    n.frame_values = {{1, 2}, {100, 200}, {7, 8}, {12.5f, -12.5f}};
    // Rows are cells here, so the sum of a frame runs down a column: 1.25 + 1.25 = 2.5 prints as
    // 3, and 2 + 3 = 5.
    n.counts = {{1.25f, 2}, {1.25f, 3}};
    const std::string frames = listing_text([&](int u) { Write_SXTAL_Numor_Frames(n, u); });
    EXPECT_NE(frames.find("     SCAN_START:          1.500 deg\n"), std::string::npos);
    EXPECT_NE(frames.find("      ANGLE_PHI:          0.000 deg\n"), std::string::npos);
    EXPECT_NE(frames.find("  COUPLING_FACT:    0.000\n"), std::string::npos);
    const std::string tail = "  Profile with all counts in detector: \n"
                             "      100.00        7.00        0.00        0.00      13       3\n"
                             "      200.00        8.00        0.00        0.00     -13       5\n";
    ASSERT_GE(frames.size(), tail.size());
    EXPECT_EQ(frames.substr(frames.size() - tail.size()), tail);
    EXPECT_NE(frames.find(ub_block + " \n  Calc. angl. type:"), std::string::npos);
    n.frame_count = 0;
    const std::string none = listing_text([&](int u) { Write_SXTAL_Numor_Frames(n, u); });
    // The heading is 40 characters long with its newline, so the listing must end right after it
    // when there are no frames.
    EXPECT_EQ(none.substr(none.size() - 40), "  Profile with all counts in detector: \n");
}

} // namespace

/*
 * Tests reading powder numor files of the instruments R5K, R5M, R6K, T8 and R92 into a
 * Powder_Numor_Type. Many fixture values follow simple formulas, so single cells and frames can be
 * worked out by hand, and each format is also read with the header-only switch. Two further tests
 * cover bad input: headers announcing more data than the memory budget allows, and a table of
 * files and instrument names with the exact message expected. The reader reports through the
 * globals ERR_Numor and ERR_Numor_Mess, so a result has to be checked before the next read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/raw_data/raw_data.h"
#include "library/runtime/memory_check.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
using raw_test::data_path;

// Returns the record without checking the error, so the caller has to look at ERR_Numor before the
// next read.
Powder_Numor_Type read_powder(const std::string &file, const char *instrument,
                              bool header = false) {
    Powder_Numor_Type n;
    Read_Powder_Numor(data_path(file), instrument, n, header);
    return n;
}

TEST(PowderNumors, R5K) {
    const Powder_Numor_Type n = read_powder("r5k.num", "R5K");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.numor, 54321);
    EXPECT_EQ(n.instrument, "R5K");
    EXPECT_EQ(n.header, "UserName01   01-Jan-26 10:11:12");
    EXPECT_EQ(n.title, "Nickel powder 300K");
    EXPECT_EQ(n.scan_type, "2theta");
    EXPECT_EQ(n.principal_angle, 3);
    EXPECT_EQ(n.angle_count, 2);
    EXPECT_EQ(n.frame_count, 3);
    EXPECT_EQ(n.pixel_count, 25);
    EXPECT_FLOAT_EQ(n.wavelength, 2.52f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 300.0f);
    EXPECT_FLOAT_EQ(n.regulated_temp, 301.5f);
    EXPECT_FLOAT_EQ(n.sample_temp, 299.8f);
    EXPECT_FLOAT_EQ(n.voltmeter, 1.25f);
    EXPECT_FLOAT_EQ(n.magnetic_field, 0.5f);
    // Frames of 29 values: monitor, time, the two angles, 25 counts.
    ASSERT_EQ(n.frame_values.rows(), 4u);
    ASSERT_EQ(n.frame_values.cols(), 3u);
    for (int f = 1; f <= 3; ++f) {
        const auto c = static_cast<std::size_t>(f - 1);
        // Row 0 holds the time and row 1 the monitor, the reverse of their order in the file.
        EXPECT_FLOAT_EQ(n.frame_values(0, c), 60.0f + 0.01f * f);
        EXPECT_FLOAT_EQ(n.frame_values(1, c), 10000.0f + f);
        EXPECT_FLOAT_EQ(n.frame_values(2, c), 150.0f + 0.05f * (f - 1));
        EXPECT_EQ(n.frame_values(3, c), 0.0f); // the second angle is not kept
        // Frame f and cell k, both counted from one, hold 100 f + k: the last cell of frame 3 is
        // 325.
        EXPECT_EQ(n.counts(0, c), 100.0f * f + 1);
        EXPECT_EQ(n.counts(24, c), 100.0f * f + 25);
    }
    // Times add up, 60.01 + 60.02 + 60.03 = 180.06, while the monitor is the mean of 10001, 10002
    // and 10003.
    EXPECT_FLOAT_EQ(n.time, 180.06f);
    EXPECT_FLOAT_EQ(n.monitor, 10002.0f);

    // Lower case is accepted in the instrument name, and so is the leading blank further down. The
    // header-only switch must not stay set for the next read. The pixel count is known from the
    // header, but the monitor is 0 because it comes from the frames.
    const Powder_Numor_Type h = read_powder("r5k.num", "r5k", true);
    EXPECT_FALSE(ERR_Numor);
    EXPECT_FALSE(Numor_Header_Only);
    EXPECT_EQ(h.pixel_count, 25);
    EXPECT_TRUE(h.counts.empty());
    EXPECT_EQ(h.monitor, 0.0f);

    const Powder_Numor_Type e = read_powder("r5k_empty_counts.num", " R5K");
    EXPECT_FALSE(ERR_Numor);
    EXPECT_EQ(e.counts.rows(), 25u);
    EXPECT_EQ(e.counts(3, 2), 0.0f);
}

TEST(PowderNumors, R5MLayouts) {
    // L1: two F and two I blocks, numor one below 102577.
    Powder_Numor_Type n = read_powder("r5m_l1.num", "R5M");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.numor, 102576);
    EXPECT_EQ(n.principal_angle, 2);
    EXPECT_EQ(n.angle_calc_type, 4);
    EXPECT_EQ(n.angle_count, 2);
    EXPECT_EQ(n.pixel_count, 10);
    EXPECT_EQ(n.frame_count, 1);
    EXPECT_EQ(n.int_values[0], 1025);
    EXPECT_EQ(n.int_values[6], 1031);
    EXPECT_FLOAT_EQ(n.scan[0], 5.0f);
    EXPECT_FLOAT_EQ(n.scan[1], 0.2f);
    EXPECT_FLOAT_EQ(n.wavelength, 1.594f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 1.5f);
    EXPECT_FLOAT_EQ(n.sample_temp, 3.5f);
    EXPECT_FLOAT_EQ(n.voltmeter, 0.25f);
    EXPECT_FLOAT_EQ(n.magnetic_field, 0.125f);
    EXPECT_FLOAT_EQ(n.time, 120.0f);
    EXPECT_FLOAT_EQ(n.monitor, 500000.0f);
    ASSERT_EQ(n.frame_values.rows(), 6u);
    EXPECT_FLOAT_EQ(n.frame_values(2, 0), 123456.0f);
    EXPECT_FLOAT_EQ(n.frame_values(3, 0), 10.0f);
    EXPECT_FLOAT_EQ(n.frame_values(4, 0), 20.0f);
    EXPECT_EQ(n.counts(0, 0), 501.0f);
    EXPECT_EQ(n.counts(9, 0), 510.0f);
    // In this layout a header-only read still yields the monitor and an array of counts, filled
    // with zeros; in L2 below the array stays empty.
    n = read_powder("r5m_l1.num", "R5M", true);
    EXPECT_FLOAT_EQ(n.monitor, 500000.0f);
    EXPECT_EQ(n.counts(9, 0), 0.0f);

    // L2: one F block, I2 of 1603 values gives 1600 pixels; numor 102577 steps 0.1.
    n = read_powder("r5m_l2.num", "R5M");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.pixel_count, 1600);
    EXPECT_EQ(n.int_values[0], 42);
    EXPECT_FLOAT_EQ(n.monitor, 200000.0f);
    EXPECT_FLOAT_EQ(n.time, 30.0f);
    EXPECT_FLOAT_EQ(n.scan[0], 10.0f);
    EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 1.5f);
    EXPECT_EQ(n.counts(0, 0), 7.0f);
    // Cell k, counted from one, holds 7 k modulo 1000, so the last one is 11200 % 1000 = 200.
    EXPECT_EQ(n.counts(1599, 0), static_cast<float>((7 * 1600) % 1000));
    // The step depends on the numor: below 102577 it is 0.2 in this layout too.
    EXPECT_FLOAT_EQ(read_powder("r5m_l2_below.num", "R5M").scan[1], 0.2f);
    n = read_powder("r5m_l2.num", "R5M", true);
    EXPECT_EQ(n.pixel_count, 1600);
    EXPECT_TRUE(n.counts.empty());

    // L3: two F blocks and one I block.
    n = read_powder("r5m_l3.num", "R5M");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.pixel_count, 8);
    EXPECT_FLOAT_EQ(n.monitor, 100000.0f);
    EXPECT_FLOAT_EQ(n.time, 45.0f);
    EXPECT_FLOAT_EQ(n.scan[0], 4.0f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 10.5f);
    EXPECT_FLOAT_EQ(n.sample_temp, 12.5f);
    EXPECT_FLOAT_EQ(n.counts(7, 0), 80.0f);
}

TEST(PowderNumors, R6K) {
    Powder_Numor_Type n = read_powder("r6k.num", "R6K");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.title, "Magnetic phase 2K");
    EXPECT_EQ(n.scan_type, "2theta");
    EXPECT_EQ(n.principal_angle, 1);
    EXPECT_EQ(n.angle_calc_type, 5);
    EXPECT_EQ(n.frame_count, 2);
    EXPECT_EQ(n.pixel_count, 6);
    EXPECT_EQ(n.int_values[0], 1025);
    EXPECT_FLOAT_EQ(n.scan[0], 10.0f);
    EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
    EXPECT_FLOAT_EQ(n.scan[2], 5.0f);
    EXPECT_FLOAT_EQ(n.wavelength, 4.74f);
    ASSERT_EQ(n.frame_values.rows(), 5u);
    for (int f = 1; f <= 2; ++f) {
        const auto c = static_cast<std::size_t>(f - 1);
        EXPECT_FLOAT_EQ(n.frame_values(0, c), 1.0f * f);
        EXPECT_FLOAT_EQ(n.frame_values(1, c), 5000.0f + f);
        EXPECT_FLOAT_EQ(n.frame_values(2, c), 77.0f);
        EXPECT_FLOAT_EQ(n.frame_values(3, c), 20.0f + 0.001f * f);
        EXPECT_FLOAT_EQ(n.frame_values(4, c), 30.0f);
        EXPECT_EQ(n.counts(5, c), 10.0f * f + 6);
    }
    // Sum of the times 1 + 2 and mean of the monitors 5001 and 5002, as for R5K.
    EXPECT_FLOAT_EQ(n.time, 3.0f);
    EXPECT_FLOAT_EQ(n.monitor, 5001.5f);
    // Header only: frame 1's time and monitor, no counts.
    n = read_powder("r6k.num", "R6K", true);
    EXPECT_FLOAT_EQ(n.time, 1.0f);
    EXPECT_FLOAT_EQ(n.monitor, 5001.0f);
    EXPECT_EQ(n.counts(0, 0), 0.0f);
}

TEST(PowderNumors, T8) {
    Powder_Numor_Type n = read_powder("t8.num", "T8");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.numor, 8008);
    EXPECT_EQ(n.instrument, "T8");
    EXPECT_EQ(n.title, " Corundum standard");
    EXPECT_EQ(n.scan_type, "2Theta");
    EXPECT_EQ(n.frame_count, 9);
    EXPECT_EQ(n.pixel_count, 64);
    EXPECT_FLOAT_EQ(n.monitor, 20000.0f);
    EXPECT_FLOAT_EQ(n.time, 600.0f);
    EXPECT_FLOAT_EQ(n.wavelength, 2.4f);
    EXPECT_FLOAT_EQ(n.scan[0], 10.0f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 6.5f);
    EXPECT_FLOAT_EQ(n.regulated_temp, 5.5f);
    EXPECT_FLOAT_EQ(n.sample_temp, 4.5f);
    // The first twelve values in storage order: F1(2), F1(1), F1(11), F1(31..39).
    const float want[12] = {600, 20000, 10, 31.5, 32.5, 33.5, 34.5, 35.5, 36.5, 37.5, 38.5, 39.5};
    for (int e = 0; e < 12; ++e)
        EXPECT_FLOAT_EQ(n.frame_values.data()[e], want[e]) << e;
    // The array is stored column by column with nine rows, so (2, 1) is element 9 + 2 = 11, the
    // last of the twelve, and (3, 1) is the first one left at 0.
    EXPECT_FLOAT_EQ(n.frame_values(2, 1), 39.5f);
    EXPECT_EQ(n.frame_values(3, 1), 0.0f);
    ASSERT_EQ(n.counts.cols(), 9u);
    // Cell k of bank b, counted from one, holds 500 + 100 sin(k / 10) + 10 b, rounded: here 500 +
    // 9.98 + 10 gives 520, and the line below has k = 64 and b = 9.
    EXPECT_EQ(n.counts(0, 0), 520.0f);
    EXPECT_EQ(n.counts(63, 8), static_cast<float>(std::round(500 + 100 * std::sin(6.4) + 90)));
    n = read_powder("t8.num", "T8", true);
    EXPECT_EQ(n.counts(0, 0), 0.0f);
    EXPECT_FLOAT_EQ(n.frame_values(2, 0), 10.0f);
}

TEST(PowderNumors, R92) {
    Powder_Numor_Type n = read_powder("r92.num", "R92");
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_EQ(n.numor, 123456);
    EXPECT_EQ(n.instrument, "R92");
    EXPECT_EQ(n.header, "Smith_Exp1   12-Feb-26 08:00:00");
    EXPECT_EQ(n.title, "corundum--Al2O3");
    EXPECT_EQ(n.scan_type, "2theta");
    EXPECT_EQ(n.frame_count, 1);
    EXPECT_EQ(n.pixel_count, 1600);
    EXPECT_FLOAT_EQ(n.wavelength, 1.594f);
    EXPECT_FLOAT_EQ(n.monitor, 1.5e6f);
    EXPECT_FLOAT_EQ(n.time, 3600.0f);
    EXPECT_FLOAT_EQ(n.setpoint_temp, 295.0f);
    EXPECT_FLOAT_EQ(n.regulated_temp, 295.5f);
    EXPECT_FLOAT_EQ(n.sample_temp, 296.0f);
    EXPECT_FLOAT_EQ(n.scan[0], 0.05f);
    EXPECT_FLOAT_EQ(n.scan[1], 0.1f);
    // Cell k holds 1000 + (37 k) % 97: 1037 for the first and, with 59200 % 97 = 30, 1030 for the
    // last.
    EXPECT_EQ(n.counts(0, 0), 1000.0f + 37 % 97);
    EXPECT_EQ(n.counts(1599, 0), 1000.0f + (1600 * 37) % 97);
    n = read_powder("r92.num", "R92", true);
    EXPECT_FALSE(ERR_Numor);
    // A header-only read of this format leaves the pixel count and the step at 0, unlike R5K,
    // where the pixel count is filled.
    EXPECT_EQ(n.pixel_count, 0);
    EXPECT_EQ(n.scan[1], 0.0f);
    EXPECT_FLOAT_EQ(n.monitor, 1.5e6f);
}

// A damaged header whose pixels and frames the memory cannot hold is refused before anything is
// sized from it, as the single-crystal numors are, the header alone asked for as well.
TEST(PowderNumors, HeadersBeyondMemory) {
    // Restores the shared budget on the way out, also when the ASSERT in the loop leaves the test
    // early.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // 1e8 pixels of one frame are 400 MB, which this machine could give: a budget below it.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{64} << 20;
    struct Case {
        const char *fixture, *instrument;
        // Replacements in the fixture text, first occurrence each. Both strings of a pair have the
        // same length, because the numbers sit in columns of fixed width.
        std::vector<std::pair<std::string, std::string>> edits;
        bool header;
        const char *numbers;
    };
    // The first case multiplies out to about 1e14 cells, more than a 32-bit int can hold. The
    // header-only case has 6 pixels and about 1e7 frames, 240 MB of floats. In the last one the
    // eight digits fill their column and touch the 1023 before them, and must still be read as a
    // number of their own.
    const Case cases[] = {
        {"r5k.num",
         "R5K",
         {{"    1023      25", "    1023 9999999"}, {"1006       3", "1006 9999999"}},
         false,
         "9999999 pixels in 9999999 frames"},
        {"r5k.num",
         "R5K",
         {{"    1023      25", "    1023 9999999"}},
         false,
         "9999999 pixels in 3 frames"},
        {"r6k.num",
         "R6K",
         {{"    1023       6", "    1023 9999999"}, {"1006       2", "1006 9999999"}},
         false,
         "9999999 pixels in 9999999 frames"},
        {"r6k.num",
         "R6K",
         {{"1006       2", "1006 9999999"}, {"1003       1       2", "1003       1 9999999"}},
         true,
         "6 pixels in 9999999 frames"},
        {"r5m_l1.num",
         "R5M",
         {{"    1023      10", "    102399999999"}},
         false,
         "99999999 pixels in 1 frames"},
    };
    for (const Case &c : cases) {
        std::string text = raw_test::read_file(data_path(c.fixture));
        for (const auto &[from, to] : c.edits) {
            // A fixture that no longer holds the text stops the test here; replacing at npos would
            // throw.
            ASSERT_NE(text.find(from), std::string::npos) << c.fixture << ": " << from;
            text.replace(text.find(from), from.size(), to);
        }
        Powder_Numor_Type n;
        Read_Powder_Numor(raw_test::write_test_file(std::string("huge_") + c.fixture, text),
                          c.instrument, n, c.header);
        EXPECT_TRUE(ERR_Numor) << c.fixture;
        EXPECT_EQ(ERR_Numor_Mess,
                  std::string(" The frames of the numor are more than the memory holds: ") +
                      c.numbers)
            << c.fixture;
        // An empty array shows that the refusal came before the counts were sized.
        EXPECT_TRUE(n.counts.empty()) << c.fixture;
    }
}

TEST(PowderNumors, Failures) {
    const std::string missing = raw_test::write_temp("empty.num", "");
    struct Case {
        std::string file;
        const char *instrument;
        std::string mess;
    };
    // The messages are compared character by character, so the leading blanks, present in some and
    // absent in others, are part of what is expected. Good files with a wrong instrument sit
    // beside damaged files with the right one: R5KXY must be refused for r5k.num, so a name that
    // merely starts with a known one does not match.
    const Case cases[] = {
        {data_path("r5k.num.Z"), "R5K",
         " Numor file is compressed. Please uncompress the numor before to use this routine"},
        {data_path("r5k.num"), "R5KXY", " Not Implemented for the Powder Instrument name: R5KXY"},
        {data_path("r5k.num"), "D20", " Not Implemented for the Powder Instrument name: D20"},
        {missing, "R5K",
         " Problems trying to read the Numor for R5K Instrument in file " + missing},
        {missing, "R5M",
         " Problems trying to read the Numor for R5M Instrument in file " + missing},
        {missing, "R6K",
         " Problems trying to read the Numor for R6K Instrument in file " + missing},
        {missing, "T8", " Problems trying to read the Numor for T8 Instrument in file " + missing},
        {missing, "R92",
         " Problems trying to read the numor for R92 Instrument in file " + missing},
        {data_path("r92.num"), "R5K", "This numor does not correspond with R5K Format"},
        {data_path("r5k_other_instrument.num"), "R5K",
         "This numor does not correspond with R5K Format"},
        {data_path("r5k_bad_counts.num"), "R5K",
         "Counts problems in Numor format for R5K Instrument"},
        {data_path("r5k_bad_field.num"), "R5K", " Unreadable number in the F-Block at line 23"},
        {data_path("r5m_bad_layout.num"), "R5M", "This numor does not correspond with R5M Format"},
        {data_path("r5m_l1_no_frame.num"), "R5M",
         "Problem reading Time, Monitor, Counts, Angles parameters in Numor:102576"},
        {data_path("r5m_l1_bad_counts.num"), "R5M", "Problem reading Counts in Numor:102576"},
        {data_path("r6k_other_instrument.num"), "R6K",
         "This numor does not correspond to R6K Format"},
        {data_path("r6k_missing_frame.num"), "R6K",
         "Problem reading Time, Monitor, Counts, Angles parameters in Frame: 3 Numor:007001"},
        {data_path("t8_other_instrument.num"), "T8",
         "This numor does not correspond with T8 Format"},
        {data_path("t8_8banks.num"), "T8",
         "Problem reading Counts for Detector 9 for T8 Instrument"},
        {data_path("t8_no_real_blocks.num"), "T8", " A bad Block F-Type has been found"},
        {data_path("r92_bad_layout.num"), "R92",
         "This numor: " + data_path("r92_bad_layout.num") + " does not correspond with R92 Format"},
    };
    for (const Case &c : cases) {
        Powder_Numor_Type n;
        Read_Powder_Numor(c.file, c.instrument, n);
        EXPECT_TRUE(ERR_Numor) << c.file;
        // The expected text is cut at 150 characters, the most the stored message holds, because
        // the path inside some messages can make them longer.
        EXPECT_EQ(ERR_Numor_Mess, c.mess.substr(0, 150)) << c.file;
    }
    // A failed header block leaves no plausible header: the read stops at it.
    Powder_Numor_Type n;
    Read_Powder_Numor(data_path("r5k_bad_field.num"), "R5K", n);
    EXPECT_EQ(n.wavelength, 0.0f);
    EXPECT_TRUE(n.counts.empty());
    // Blank path or instrument: no error, a reset record.
    Read_Powder_Numor("", "R5K", n);
    EXPECT_FALSE(ERR_Numor);
    Read_Powder_Numor(data_path("r5k.num"), "   ", n);
    EXPECT_FALSE(ERR_Numor);
    // The same record was used for the reads above, so the zero comes from the reset and not from
    // a fresh object.
    EXPECT_EQ(n.numor, 0);
}

} // namespace

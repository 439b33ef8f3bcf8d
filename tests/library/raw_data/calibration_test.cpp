/*
 * Reads calibration files through Read_Calibration_File, one instrument layout per test, and
 * checks the record it fills. Each call takes a path, an instrument name and a fresh record, and
 * its outcome is judged from the shared globals ERR_Numor, ERR_Numor_Mess and Calibration_Read as
 * well as from the record. The efficiencies and active tables share zero-based (cell, detector)
 * indices, so detector 7 is column 6. The last two tests cover failing input, with small files
 * written during the test where the data directory has none.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "library/raw_data/raw_data.h"
#include "library/runtime/memory_check.h"
#include "tests/library/raw_data/raw_test_util.h"

namespace {

using namespace lkrn_raw_data;
using raw_test::data_path;

TEST(Calibration, R5K) {
    Detector_Calibration_Type c;
    Read_Calibration_File(data_path("r5k.cal"), "R5K", c);
    // Stops the test on a failed read, since the lookups below index tables that may then be
    // unfilled.
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_TRUE(Calibration_Read);
    EXPECT_EQ(c.instrument, "R5K");
    EXPECT_EQ(c.n_detectors, 25);
    EXPECT_EQ(c.n_points, 1);
    EXPECT_FLOAT_EQ(c.positions[0], 0.0f);
    // Detector 25 is at -144 + 0.24 = -143.76.
    EXPECT_FLOAT_EQ(c.positions[24], -6.0f * 24 + 0.24f);
    EXPECT_FLOAT_EQ(c.efficiencies(0, 0), 0.91f);
    // Detector 7 has efficiency -1: inactive, the others active.
    EXPECT_FLOAT_EQ(c.efficiencies(0, 6), -1.0f);
    for (int d = 0; d < 25; ++d)
        EXPECT_EQ(c.active(0, static_cast<std::size_t>(d)) != 0, d != 6) << d;
}

TEST(Calibration, R6K) {
    Detector_Calibration_Type c;
    // The name is given in lower case and must still select the R6K layout.
    Read_Calibration_File(data_path("r6k.cal"), "r6k", c);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_TRUE(Calibration_Read);
    EXPECT_EQ(c.n_detectors, 128);
    EXPECT_EQ(c.n_points, 128);
    EXPECT_FLOAT_EQ(c.positions[0], 0.5f);
    EXPECT_FLOAT_EQ(c.positions[127], 64.0f);
    // Zone (1, 128, 129, 256): detectors 1 and 2 whole, except the negative efficiency.
    for (std::size_t cell = 0; cell < 128; ++cell) {
        // Cell index 4 is off although its zone covers it, because its efficiency is negative
        // (-0.5, checked at the end of this test).
        EXPECT_EQ(c.active(cell, 0) != 0, cell != 4) << cell;
        EXPECT_TRUE(c.active(cell, 1)) << cell;
    }
    // Zone (3, 100, 140, 250): detector 3 cells 3..100, detector 4 cells 7..117.
    EXPECT_FALSE(c.active(1, 2));
    // Zone limits are one-based and inclusive, so cells 3..100 are indices 2..99. In detector 4
    // the cells run backwards: 140 is the 12th value, cell 129 - 12 = 117, and 250 is the 122nd,
    // cell 129 - 122 = 7. The lower limit thus gives the upper cell.
    EXPECT_TRUE(c.active(2, 2));
    EXPECT_TRUE(c.active(99, 2));
    EXPECT_FALSE(c.active(100, 2));
    EXPECT_FALSE(c.active(5, 3));
    EXPECT_TRUE(c.active(6, 3));
    EXPECT_TRUE(c.active(116, 3));
    EXPECT_FALSE(c.active(117, 3));
    // Detector 2, values 1..128 in the file: reverse cell order.
    EXPECT_FLOAT_EQ(c.efficiencies(0, 1), 128.0f);
    EXPECT_FLOAT_EQ(c.efficiencies(127, 1), 1.0f);
    EXPECT_FLOAT_EQ(c.efficiencies(4, 0), -0.5f);
}

TEST(Calibration, T8) {
    Detector_Calibration_Type c;
    Read_Calibration_File(data_path("t8.cal"), "T8", c);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_TRUE(Calibration_Read);
    EXPECT_EQ(c.n_detectors, 9);
    EXPECT_EQ(c.n_points, 64);
    // A comment and a blank line between the angle lines.
    for (int d = 0; d < 9; ++d)
        EXPECT_FLOAT_EQ(c.positions[static_cast<std::size_t>(d)], 0.01f * (d + 1));
    EXPECT_FLOAT_EQ(c.efficiencies(0, 0), 0.9f);
    EXPECT_FLOAT_EQ(c.efficiencies(4, 1), -1.0f);
    // A negative efficiency is kept in the table as read and also switches the cell off.
    EXPECT_FALSE(c.active(4, 1));
    EXPECT_FLOAT_EQ(c.efficiencies(63, 8), 1.1f);
    EXPECT_FLOAT_EQ(c.efficiencies(1, 0), 1.0f);
    EXPECT_TRUE(c.active(1, 0));
}

TEST(Calibration, R92) {
    Detector_Calibration_Type c;
    Read_Calibration_File(data_path("r92_3.cal"), "R92", c);
    ASSERT_FALSE(ERR_Numor) << ERR_Numor_Mess;
    EXPECT_TRUE(Calibration_Read);
    EXPECT_EQ(c.n_detectors, 3);
    EXPECT_EQ(c.n_points, 1);
    EXPECT_EQ(c.positions, (std::vector<float>{30.1f, 10.0f, 20.5f}));
    // One-based cell numbers by ascending position: 10.0 is cell 2, 20.5 is cell 3 and 30.1 is
    // cell 1. The positions themselves stay unsorted.
    EXPECT_EQ(R92_Cell_Order, (std::vector<int>{2, 3, 1}));
    EXPECT_FLOAT_EQ(c.efficiencies(0, 0), 0.5f);
    EXPECT_EQ(c.efficiencies(0, 1), 0.0f);
    EXPECT_EQ(c.efficiencies(0, 2), -1.0f);
    EXPECT_TRUE(c.active(0, 0));
    // For this instrument an efficiency of exactly zero makes a cell inactive, just as a negative
    // one does.
    EXPECT_FALSE(c.active(0, 1));
    EXPECT_FALSE(c.active(0, 2));
}

TEST(Calibration, Failures) {
    const std::string missing = data_path("no_such.cal");
    const std::string r5k24 = data_path("r5k_24.cal"), nocount = data_path("r92_no_count.cal"),
                      shortcal = data_path("r92_short.cal");
    const std::string r6k_positions = raw_test::write_temp("r6k_no_angles.cal", "zones\n");
    // Only two angles, yet the expected message is about zones: the missing zones section is
    // reported ahead of the short angle list.
    const std::string r6k_no_zones = raw_test::write_temp("r6k_no_zones.cal", "angles\n1 2\n");
    std::string angles = "angles\n";
    // 21 lines of 6 angles make 126, and the "7 8" added below completes the 128 needed. With a
    // valid zone line after them, the read gets as far as the efficiencies before it fails.
    for (int k = 0; k < 21; ++k)
        angles += "1 2 3 4 5 6\n";
    const std::string r6k_no_eff =
        raw_test::write_temp("r6k_no_eff.cal", angles + "7 8\nzones\n1 128 129 256\n");
    const std::string t8_no_eff = raw_test::write_temp("t8_no_eff.cal", "angles\n1 0.5\n");
    // The count of 3 is readable, so the failure comes from the "x" among the positions.
    const std::string r92_no_positions = raw_test::write_temp("r92_np.cal", "(3)\n1.0 x\n");
    // All 25 positions are present but only two efficiencies, so the positions step passes and the
    // next one fails.
    const std::string r5k_eff = raw_test::write_temp(
        "r5k_eff.cal",
        "x\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25\n1 2\n");
    struct Case {
        std::string file, instrument, mess;
    };
    // Each message names the step that failed, so a change in the order of the reader's checks can
    // change the message expected here.
    const Case cases[] = {
        {missing, "XYZ", " Problems reading Calibration File for XYZ Instrument"},
        {missing, "R5K", " Problems reading Calibration File for R5K Instrument"},
        {missing, "R6K", " Problems reading Calibration File for R6K Instrument"},
        {missing, "T8", " Problems reading Calibration File for T8 Instrument"},
        {missing, "R92", " Problems reading Calibration File: " + missing + ", for R92 Instrument"},
        {r5k24, "R5K", " Problems reading Positions of Detectors for R5K Instrument"},
        {r5k_eff, "R5K", " Problems reading Efficiency values for Detectors of R5K Instrument"},
        {r6k_positions, "R6K",
         " Problems reading Angles positions for Detectors in R6K Instrument"},
        {data_path("r6k_long_angles.cal"), "R6K",
         " Problems reading Angles positions for Detectors in R6K Instrument"},
        {r6k_no_zones, "R6K", " Problems reading Zones values for Detectors in R6K Instrument"},
        {data_path("r6k_bad_zone.cal"), "R6K",
         " Problems reading active zones for Detectors in R6K Instrument"},
        {r6k_no_eff, "R6K",
         " Problems reading Efficiencies values for Detectors in R6K Instrument"},
        {data_path("r6k_long_block.cal"), "R6K",
         " Problems reading Efficiencies values for Detectors in R6K Instrument"},
        {data_path("t8_three_numbers.cal"), "T8",
         " Problems reading Angles positions for Detectors in T8 Instrument"},
        {t8_no_eff, "T8", " Problems reading Efficiencies values for Detectors in T8 Instrument"},
        {data_path("t8_bad_detector.cal"), "T8",
         " Problems reading Efficiencies values for Detectors in T8 Instrument"},
        {data_path("t8_bad_cell.cal"), "T8",
         " Problems reading Efficiencies values for Detectors in T8 Instrument"},
        {nocount, "R92",
         " Problem reading the number of points of the R92 detector in calibration file: " +
             nocount},
        {r92_no_positions, "R92",
         " Problem reading cell positions of R92 detector in calibration file: " +
             r92_no_positions},
        {shortcal, "R92",
         " Problem reading efficiencies of R92 detector in calibration file: " + shortcal},
    };
    for (const Case &c : cases) {
        Detector_Calibration_Type calib;
        Read_Calibration_File(c.file, c.instrument, calib);
        EXPECT_TRUE(ERR_Numor) << c.file;
        EXPECT_FALSE(Calibration_Read) << c.file;
        // The stored message is cut at 150 characters, which matters for the R92 messages that end
        // in a file path. Shorter texts pass through substr unchanged.
        EXPECT_EQ(ERR_Numor_Mess, c.mess.substr(0, 150)) << c.file;
    }
}

// A cell count beyond what the memory holds (a damaged first line) sizes no table: the count is
// refused, whatever the memory of the machine, under a budget below its tables.
TEST(Calibration, R92CountBeyondMemory) {
    // Saves the global budget when constructed and puts it back when the test ends, even on an
    // early exit, so other tests don't run under the reduced limit. It has to be declared before
    // the budget is changed.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // 64 * 2^20 = 67108864 bytes.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{64} << 20;
    // 2000000000 still fits a signed 32-bit integer, so it is refused for its size and not as an
    // unreadable number. For 10000000 cells the float positions alone take 40000000 bytes, which
    // is below the budget; the limit is passed only when the other tables are counted too.
    for (const char *count : {"2000000000", "10000000"}) {
        const std::string file = raw_test::write_test_file(std::string("r92_") + count + ".cal",
                                                           std::string("Cells (") + count +
                                                               ")\n30.1 10.0 20.5\n2.0 0.0 -1.0\n");
        Detector_Calibration_Type calib;
        Read_Calibration_File(file, "R92", calib);
        EXPECT_TRUE(ERR_Numor) << count;
        EXPECT_FALSE(Calibration_Read) << count;
        // This is the message for a missing count, not the one for bad positions, although the
        // file holds values for only three cells: the count is refused first.
        EXPECT_EQ(ERR_Numor_Mess,
                  (" Problem reading the number of points of the R92 detector in calibration "
                   "file: " +
                   file)
                      .substr(0, 150))
            << count;
        // Shows that the refusal came before the positions were sized.
        EXPECT_TRUE(calib.positions.empty()) << count;
    }
}

} // namespace

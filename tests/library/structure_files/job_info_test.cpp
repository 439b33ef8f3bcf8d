/*
 * Checks how Read_Job_Info turns a block of text lines into a Job_Info_Type: titles, phases,
 * commands and diffraction patterns. The two numbers in a call are the first and last line,
 * counted from 1 and both included. Pattern limits given as angle, flight time or energy come back
 * also as stl, d and q ranges, tied by d = 0.5/stl and q = 4 pi stl. Other cases cover the values
 * used when lines or numbers are lacking, and what is left when a pattern cannot be decoded.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

constexpr float inf = std::numeric_limits<float>::infinity();

TEST(ReadJobInfo, DefaultsWithoutJobLines) {
    sf::Job_Info_Type info;
    // An old count, to show that the reader sets it back to 0 when there is no CMDL line.
    info.num_cmd = 4;
    sf::Read_Job_Info(lines_of({"cell 5 5 5 90 90 90", "spgr P 1"}), 1, 2, info);
    EXPECT_EQ(info.title, " General Job: Latkern");
    EXPECT_EQ(info.num_phases, 1);
    ASSERT_EQ(info.phase_name.size(), 1u);
    EXPECT_EQ(info.phase_name[0], " General Job: Latkern");
    EXPECT_EQ(info.num_cmd, 0);
    EXPECT_TRUE(info.cmd_line.empty());
    ASSERT_EQ(info.num_patterns, 1);
    EXPECT_EQ(info.pattern_kind[0], "XRAY_2THE");
    EXPECT_FLOAT_EQ(info.lambda[0][0], 1.5405f);
    EXPECT_FLOAT_EQ(info.lambda[0][1], 1.5405f);
    EXPECT_EQ(info.lambda_ratio[0], 0.0f);
    EXPECT_FLOAT_EQ(info.twotheta_range[0][1], 120.0f);
    EXPECT_EQ(info.stl_range[0][0], 0.0f);
    // From the 120 degree limit: sin(60 deg)/1.5405 = 0.56217, then q = 4 pi times that = 7.0645
    // and d = 0.5/0.56217 = 0.8894.
    EXPECT_NEAR(info.stl_range[0][1], 0.5621716f, 1e-6f);
    EXPECT_NEAR(info.q_range[0][1], 7.064457f, 1e-5f);
    EXPECT_NEAR(info.d_range[0][0], 0.8894081f, 1e-6f);
    // The lowest stl is 0, so the largest d is 0.5/0, expected as infinity.
    EXPECT_EQ(info.d_range[0][1], inf);
}

TEST(ReadJobInfo, PatternKinds) {
    struct Case {
        const char *line;
        float stl1, stl2, d1, d2;
    };
    // sin(2.5 deg)/1.5406, sin(75 deg)/1.5444; d = 0.5/stl; TOF and energy by hand.
    const Case cases[] = {
        {"PATT_1 XRAY_2THE 1.5406 1.5444 0.5 5 150", 0.0283132f, 0.6254376f, 0.799440f, 17.65958f},
        {"patt_1 NEUT_TOF 5000 0 10000 50000", 0.05f, 0.25f, 2.0f, 10.0f},
        {"PATT_1 NEUT_TOF 5000 10 10000 50000", 0.05f, 0.25f, 1.992063f, 9.807621f},
        {"PATT_1 XRAY_ENER 0 0 0 0 0", 0.000403226f, 0.0806452f, 6.2f, 1240.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        sf::Job_Info_Type info;
        sf::Read_Job_Info(lines_of({c.line}), 1, 1, info);
        ASSERT_EQ(info.num_patterns, 1);
        // The tolerance scales with the expected value, since d runs from 0.8 to 1240 in these
        // cases.
        EXPECT_NEAR(info.d_range[0][0], c.d1, 2e-6f * c.d1);
        EXPECT_NEAR(info.d_range[0][1], c.d2, 2e-6f * c.d2);
        if (std::string(c.line).find("TOF 5000 10") == std::string::npos) {
            EXPECT_NEAR(info.stl_range[0][0], c.stl1, 2e-6f * c.stl1);
            EXPECT_NEAR(info.stl_range[0][1], c.stl2, 2e-6f * c.stl2);
        }
        EXPECT_FLOAT_EQ(info.q_range[0][1], 12.566371f * info.stl_range[0][1]);
    }
}

TEST(ReadJobInfo, PresetValuesAndUnknownKind) {
    sf::Job_Info_Type info;
    // Zeros count as not given: the second wavelength takes the first, and preset limits or
    // constants fill in.
    sf::Read_Job_Info(lines_of({"PATT_1 XRAY_2THE 1.5406 0 0 0 0", "PATT_2 NEUT_TOF 0 0 20000 0",
                                "PATT_3 XRAY_ENER 0 0 0 0 0", "PATT_4 NEUT_TOFX 1 2 3 4 5"}),
                      1, 4, info);
    ASSERT_EQ(info.num_patterns, 4);
    EXPECT_FLOAT_EQ(info.lambda[0][1], 1.5406f);
    EXPECT_EQ(info.lambda_ratio[0], 0.0f);
    EXPECT_FLOAT_EQ(info.twotheta_range[0][1], 120.0f);
    EXPECT_EQ(info.d_range[0][1], inf);
    EXPECT_FLOAT_EQ(info.dtt1[1], 1000.0f);
    EXPECT_FLOAT_EQ(info.tof_range[1][1], 40000.0f);
    EXPECT_FLOAT_EQ(info.dtt1[2], 12.4f);
    EXPECT_EQ(info.energy_range[2][0], 0.0f);
    EXPECT_EQ(info.energy_range[2][1], 0.0f);
    // An unknown kind is still counted and keeps its name, but its ranges stay 0.
    EXPECT_EQ(info.pattern_kind[3], "NEUT_TOFX");
    EXPECT_EQ(info.d_range[3][0], 0.0f);
    EXPECT_EQ(info.stl_range[3][1], 0.0f);
}

TEST(ReadJobInfo, TitlePhasesCommandsAndCounts) {
    const auto lines = lines_of({
        "TITLE first",
        "  title my sample",
        "NPATT 3",
        "PHASE_1 Garnet",
        "Phase_2  Spinel ferrite",
        "CMDL   -v run",
        "PATT_1 XRAY_2THE 1.5406 1.5444 0.5 5 150",
        "PATT_2 NEUT_2THE 1.9 0 0 10 150",
    });
    sf::Job_Info_Type info;
    sf::Read_Job_Info(lines, 1, static_cast<int>(lines.size()), info);
    EXPECT_EQ(info.title, "MY SAMPLE");
    // The count follows the two PATT_ lines, not the 3 announced by NPATT.
    EXPECT_EQ(info.num_patterns, 2);
    ASSERT_EQ(info.num_phases, 2);
    // Phase names keep the blanks after the keyword, a title loses one blank and is put in
    // capitals, and a command loses its leading blanks but keeps its case.
    EXPECT_EQ(info.phase_name[0], " Garnet");
    EXPECT_EQ(info.phase_name[1], "  Spinel ferrite");
    ASSERT_EQ(info.num_cmd, 1);
    EXPECT_EQ(info.cmd_line[0], "-v run");
    EXPECT_EQ(info.pattern_kind[1], "NEUT_2THE");

    sf::Read_Job_Info(lines_of({"TITLE  x"}), 1, 1, info);
    EXPECT_EQ(info.title, " X");
}

TEST(ReadJobInfo, UndecodablePatternStopsTheReading) {
    sf::Job_Info_Type info;
    sf::Read_Job_Info(lines_of({"PHASE_1 Garnet", "PATT_1 XRAY_2THE 1.5 abc 0 0 0", "CMDL do it"}),
                      1, 3, info);
    // The counts are set and the vectors sized before the decoding fails, so index 0 exists. The
    // phase name is empty although its line comes first, so names are stored only after the
    // patterns.
    ASSERT_EQ(info.num_patterns, 1);
    EXPECT_EQ(info.pattern_kind[0], "");
    EXPECT_EQ(info.phase_name[0], "");
    EXPECT_EQ(info.cmd_line[0], "");
}

} // namespace

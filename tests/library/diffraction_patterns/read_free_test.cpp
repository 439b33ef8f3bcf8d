/*
 * Checks how Read_Pattern turns text files into a Diffraction_Pattern, and how the range line, the
 * path, the mode string and the sigma argument shape the result. The tests build small files as
 * strings, have write_temp put them on disk, read them back and inspect the pattern. Success or
 * failure travels through the shared ERR_Patterns flag and its message, which describe the latest
 * read, so they have to be looked at before the next Read_Pattern call. Intensities are plain
 * rising numbers, so the range in a header fixes how many points are expected.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "patterns_test_util.h"

namespace {

namespace lp = lkrn_patterns;
using pat_test::write_temp;

// Writes the counts base, base + 1 and so on, ten to a line. The closing newline ends a partial
// last line; when n is a multiple of ten it adds an empty line instead, so 300 counts end in a
// blank line the reader has to accept.
std::string intensities(int n, int base = 100) {
    std::string s;
    for (int i = 0; i < n; ++i)
        s += " " + std::to_string(base + i) + ((i % 10 == 9) ? "\n" : "");
    return s + "\n";
}

TEST(ReadPatternFree, HeaderCases) {
    struct Case {
        const char *name;
        std::string text;
        int npts;
        float first, last;
        const char *title, *variable;
        const char *error;
    };
    const std::string ten = intensities(300);
    // The expected count is (last - first) / step + 1: 10.0 / 0.05 + 1 = 201 for "a", 19000 / 5 +
    // 1 = 3801 for "g". Eleven points pass in "b", while the ten of "c" are refused with the
    // message for an unreadable range. Seven text lines before the range are accepted and the !
    // and # lines after them do not count, but an eighth text line is refused. In "i" a TSAMP
    // value that is no number does not stop the read.
    const Case cases[] = {
        {"a", "0.0 0.05 10.0\n" + ten, 201, 0, 10, "old", "2theta", nullptr},
        {"b", "# TITLE ignored\n10.0 0.1 11.0 Quartz 300K\n" + ten, 11, 10, 11, "Quartz 300K",
         "2theta", nullptr},
        {"c", "10.0 0.1 10.9\n" + ten, 0, 0, 0, "", "",
         " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end !"},
        {"d", "t1\nt2\nt3\nt4\nt5\nt6\nt7\n! c\n# c\n10 0.1 12\n" + ten, 21, 10, 12, "t1", "2theta",
         nullptr},
        {"e", "t1\nt2\nt3\nt4\nt5\nt6\nt7\nt8\n10 0.1 12\n" + ten, 0, 0, 0, "", "",
         " Error on Intensity file, Number of Comment lines was exceeded ( > 7) !"},
        {"f", "10 0.000001 12\n" + ten, 0, 0, 0, "", "",
         " Error in Intensity file, Step value was zero!"},
        {"g", "1000.0 5.0 20000.0\n" + intensities(3801), 3801, 1000, 20000, "old", "TOF", nullptr},
        {"h",
         "# Scattering variable: d-spacing\n# Legend_X d(A)\n1000.0 5.0 20000.0\n" +
             intensities(3801),
         3801, 1000, 20000, "old", "d-spacing", nullptr},
        {"i", "# TSAMP abc\n10 0.1 12\n" + ten, 21, 10, 12, "old", "2theta", nullptr},
        {"j", "BANK 1   21   3 CONST                         10.0    0.1\n" + ten, 21, 10, 12,
         "old", "2theta", nullptr},
        {"k", "10 0.1 12\n1 2 3\n", 0, 0, 0, "", "",
         " Error in Intensity file, Number of intensities values is wrong!!"},
        {"l", "only text\n", 0, 0, 0, "", "", " End of file *.dat"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = write_temp(std::string("free_") + c.name + ".dat", c.text);
        lp::Diffraction_Pattern p;
        // A file without a title of its own must leave the caller's title, so "old" is expected
        // back in those cases.
        p.title = "old";
        lp::Read_Pattern(path, p);
        // A refused file promises no points, so the loop moves on before x[0] and x[npts - 1] are
        // indexed.
        if (c.error) {
            EXPECT_TRUE(lp::ERR_Patterns);
            EXPECT_EQ(lp::ERR_Patterns_Mess, c.error);
            continue;
        }
        ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        EXPECT_EQ(p.npts, c.npts);
        EXPECT_FLOAT_EQ(p.x[0], c.first);
        // Floats near 20000 lie about 0.002 apart, so for the time-of-flight cases this tolerance
        // accepts only the exact end value.
        EXPECT_NEAR(p.x[p.npts - 1], c.last, 1e-3);
        EXPECT_EQ(p.title, c.title);
        EXPECT_EQ(p.scattering_variable, c.variable);
        EXPECT_EQ(p.instrument_label, "  0  - Free format");
        EXPECT_EQ(p.experiment_kind, "unknown");
        // Without deviations in the file, sigma holds the variance of a count, which is the count
        // itself.
        EXPECT_EQ(p.sigma[3], p.y[3]);
        EXPECT_TRUE(p.constant_step);
    }
}

TEST(ReadPatternFree, LegendsFollowTheRange) {
    lp::Diffraction_Pattern p;
    // Neither file names its variable, so the end of the range decides: 200 is taken as time of
    // flight, 150 below as an angle. The counts match the ranges, 180 / 1 + 1 = 181 and 130 / 1 +
    // 1 = 131.
    lp::Read_Pattern(write_temp("tof.dat", "20 1 200\n" + intensities(181)), p);
    ASSERT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(p.scattering_variable, "TOF");
    EXPECT_EQ(p.legend_x, "TOF(micro-seconds)");
    EXPECT_EQ(p.legend_y, "Intensity (arb. units)");
    lp::Diffraction_Pattern q;
    lp::Read_Pattern(write_temp("tth.dat", "20 1 150\n" + intensities(131)), q);
    EXPECT_EQ(q.scattering_variable, "2theta");
    EXPECT_EQ(q.legend_x, "2theta(degrees)");
}

TEST(ReadPattern, NamesFoldersAndOpenErrors) {
    // This has to be the folder write_temp writes into, since the paths read below are built from
    // it.
    const auto dir = std::filesystem::temp_directory_path() / "latkern_patterns_tests";
    // The subfolder must exist before a file is written there, as opening a file for writing does
    // not create its folder.
    std::filesystem::create_directories(dir / "runs");
    pat_test::write_temp("runs/a.dat", "10 0.1 12\n" + intensities(21));
    const std::string d = dir.string();
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(d + "/runs/a.dat", p);
    ASSERT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(p.file_name, "a.dat");
    EXPECT_EQ(p.file_folder, d + "/runs/");

    // A backslash splits as well (a file of that literal name exists here).
    pat_test::write_temp("runs\\b.dat", "10 0.1 12\n" + intensities(21));
    lp::Read_Pattern(d + "/runs\\b.dat", p);
    ASSERT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(p.file_name, "b.dat");
    // The backslash is reported as a forward slash, so the folder ends the same way as for the
    // first file.
    EXPECT_EQ(p.file_folder, d + "/runs/");

    pat_test::write_temp("bare.dat", "10 0.1 12\n" + intensities(21));
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    lp::Read_Pattern("bare.dat", p);
    // The working folder belongs to the whole process. It is put back before the assertions,
    // because a failing ASSERT leaves the test at once and later tests would then run inside the
    // temporary folder.
    std::filesystem::current_path(cwd);
    ASSERT_FALSE(lp::ERR_Patterns);
    EXPECT_EQ(p.file_name, "bare.dat");
    EXPECT_EQ(p.file_folder, "./");

    // Trailing blanks of the path are dropped before the lookup, which the message shows by naming
    // the file without them.
    lp::Read_Pattern(d + "/missing.dat  ", p);
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " The file " + d + "/missing.dat doesn't exist");
    lp::Read_Pattern(d, p); // a folder cannot be opened as a file
    EXPECT_TRUE(lp::ERR_Patterns);
    EXPECT_EQ(lp::ERR_Patterns_Mess, " Error opening the file: " + d);
}

TEST(ReadPattern, ModeTableLabels) {
    const auto path = write_temp("labels.dat", "10 0.1 12\n" + intensities(21));
    struct Case {
        const char *mode;
        const char *label, *kind;
        bool reader;
    };
    // The label keeps the mode as the caller typed it, so "r5m" stays in lower case, while the
    // lookup ignores case. ISIS ends up with the free-format label. Where reader is true the read
    // itself may fail on this file; label and kind are expected all the same.
    const Case cases[] = {
        {"r5m", "  3  - r5m", "neutrons_cw", true},
        {"NLS", "  4  - NLS", "xrays_cw", true},
        {"H63", "  5  - H63", "neutrons_cw", true},
        {"R6K", "  6  - R6K", "neutrons_cw", true},
        {"oldr5k", "  1  - oldr5k", "neutrons_cw", true},
        {"HRPT", "  8  - HRPT", "neutrons_cw", true},
        {"SOCABIM", "  9  - SOCABIM", "xrays_cw", true},
        {"TIMEVARIABLE", " 11  - TIMEVARIABLE", "xrays_cw", true},
        {"PANALYTICAL", " 13  - PANALYTICAL", "xrays_cw", false}, // .dat: nothing read
        {"FreeFormat", "  0  - Free format", "unknown", false},
        {"ISIS", "  0  - Free format", "unknown", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(path, p, c.mode);
        // The instrument readers' own verdicts on this file are tested with their formats.
        if (!c.reader) {
            EXPECT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
        }
        EXPECT_EQ(p.instrument_label, c.label);
        EXPECT_EQ(p.experiment_kind, c.kind);
    }
}

TEST(ReadPattern, GsasTofBankSelector) {
    // Only the eighth character picks the bank: the message names the bank wanted.
    const auto path = write_temp("one_bank.gsa", "title\nBANK 1 2 1 CONST 1000 5 0 0 STD\n"
                                                 "     1.0     2.0\n");
    struct Case {
        const char *mode, *bank;
    };
    // GSASTOF12 has "1" as its eighth character, so bank 1 is read and the "2" after it is
    // ignored. Banks 2 and 3 are not in the file; the message prints their number in two columns.
    for (const Case c : {Case{"GSASTOF2", " 2"}, Case{"gsastof3", " 3"}, Case{"GSASTOF12", ""}}) {
        SCOPED_TRACE(c.mode);
        lp::Diffraction_Pattern p;
        lp::Read_Pattern(path, p, c.mode);
        if (*c.bank) {
            EXPECT_TRUE(lp::ERR_Patterns);
            EXPECT_EQ(lp::ERR_Patterns_Mess,
                      std::string(" Error in Intensity file, BANK number: ") + c.bank +
                          " not found!");
        } else {
            EXPECT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess; // TOF1
            EXPECT_EQ(p.npts, 2);
            EXPECT_EQ(p.scattering_variable, "TOF");
            EXPECT_EQ(p.legend_x, "TOF(micro-seconds)");
            EXPECT_EQ(p.instrument_label, " 12  - GSASTOF12");
        }
    }
}

TEST(ReadPattern, SigTakesRootsOfVariancesOnly) {
    const auto path = write_temp("sig.dat", "10 0.1 12\n 4 9" + intensities(19));
    lp::Diffraction_Pattern p;
    lp::Read_Pattern(path, p, std::nullopt, nullptr, true);
    ASSERT_FALSE(lp::ERR_Patterns);
    // The flag asks for standard deviations, so the counts 4 and 9 give 2 and 3.
    EXPECT_FLOAT_EQ(p.sigma[0], 2.0f);
    EXPECT_FLOAT_EQ(p.sigma[1], 3.0f);
    EXPECT_FALSE(p.sigma_is_variance);
    // A reader that fails before allocating leaves the standard deviations alone.
    lp::Read_Pattern(write_temp("bad.gsa", "t\nno bank\n"), p, "GSAS", nullptr, true);
    EXPECT_TRUE(lp::ERR_Patterns);
    // Had the failed read taken roots again, the 2 kept from the first file would have become
    // 1.414.
    EXPECT_FLOAT_EQ(p.sigma[0], 2.0f);
    lp::Diffraction_Pattern q;
    lp::Read_Pattern(path, q);
    EXPECT_FLOAT_EQ(q.sigma[0], 4.0f);
    EXPECT_TRUE(q.sigma_is_variance);
}

} // namespace

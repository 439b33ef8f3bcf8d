// The dispatcher and the free-format reader on small files written by each test and on the
// real PbSO4 X-ray pattern, which the library's own X-Y-sigma reader reads too.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/diffraction_patterns/diffraction_patterns.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace cp = curvista_params;
namespace df = curvista_data_files;
namespace fs = std::filesystem;
using lkrn_test_support::Data_Files;

// n two-column points from 10 in steps of 0.05, Y = 100 + i.
std::string xy(int n, int first = 1, double x0 = 10.0) {
    std::string s;
    char line[64];
    // Numbering from first lets two calls join into one scan: xy(40, 61) carries on after xy(60)
    // at 10 + 0.05 * 60 = 13.0 with Y = 161.
    for (int i = first; i < first + n; ++i) {
        std::snprintf(line, sizeof line, "%.3f %d\n", x0 + 0.05 * (i - 1), 100 + i);
        s += line;
    }
    return s;
}

TEST_F(Data_Files, FreeFormatLayouts) {
    // The ok field is the expected result of the read; points is compared only when the read is
    // expected to succeed.
    struct Case {
        const char *what, *name;
        std::string text;
        int format, ok, points;
    };
    // The repeated line at 10.100 is dropped, so 3 + 2 points remain. A blank line ends two-column
    // data, yet in the one-column case it is passed over and all 10 numbers count. With arrays of
    // 200 points, 199 lines fit and 200 are refused, so one place has to stay free.
    const Case cases[] = {
        {"100 points to the end", "a.xy", xy(100), 1, 1, 100},
        {"blank line ends", "a.xy", xy(60) + "\n" + xy(40, 61), 1, 1, 60},
        {"a single number ends", "a.xy", xy(60) + "5.0\n" + xy(40, 61), 1, 1, 60},
        {"repeated X keeps the first", "a.xy", xy(3) + "10.100 999\n" + xy(2, 4), 1, 1, 5},
        {"comments, a tab and commas", "a.xy", "! c\n# d\n\n10.0\t5\n10.05,6\n", 1, 1, 2},
        {"title underlined", "a.xy", "my title\n----------\n" + xy(4), 1, 1, 4},
        {"one column", "a.dat", "5\n6\n\n7\n8\n9\n10\n11\n12\n13\n14\n", 1, 1, 10},
        {"header only", "a.xy", "my title\n----------\n", 1, 0, 0},
        {"unreadable line", "a.xy", xy(3) + "10.2 abc\n", 1, 0, 0},
        {"Max_Points lines", "a.xy", xy(200), 1, 0, 0},
        {"Max_Points - 1 lines", "a.xy", xy(199), 1, 1, 199},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from fresh arrays; patterns add up from one read to the next, and the
        // check for a single pattern would fail otherwise.
        store(15, 200, false);
        stub.boxes.clear();
        EXPECT_EQ(read(file(c.name, c.text), c.format), c.ok) << last_box();
        if (c.ok) {
            ASSERT_EQ(cp::NPAT, 1);
            EXPECT_EQ(cp::nombre_de_points(1), c.points);
            EXPECT_EQ(cp::data_file(1).legend, c.name);
        } else {
            // A refused file must leave both counters at zero, or a pattern without valid points
            // would be counted as held.
            EXPECT_EQ(cp::NPAT, 0);
            EXPECT_EQ(cp::nb_data_files, 0);
        }
    }
}

TEST_F(Data_Files, FreeFormatValuesAndSigmas) {
    // Repeated X: the first line's Y stays.
    ASSERT_TRUE(read(file("r.xy", "10.0 4\n10.0 99\n10.05 0\n"), 1));
    // Three lines give two points, since the second line repeats X = 10.0.
    EXPECT_EQ(cp::nombre_de_points(1), 2);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 4.0f);
    // Without a sigma column the deviation is the square root of the intensity, here sqrt(4) = 2,
    // and raw_sigma stays false to tell it from one that was read.
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 2.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 1.0f); // sqrt(0) is floored
    EXPECT_EQ(cp::KS_format(1), 10);
    EXPECT_FALSE(cp::raw_sigma(1));

    // One column: X is the point number.
    store(15, 200, false);
    ASSERT_TRUE(read(file("c.dat", "5\n6\n7\n"), 1));
    // The values 5, 6, 7 become Y at X = 1, 2, 3, hence 4 + i.
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FLOAT_EQ(cp::X(i, 1), static_cast<float>(i));
        EXPECT_FLOAT_EQ(cp::Y(i, 1), static_cast<float>(4 + i));
    }

    // Three columns: sigmas read, a zero one floored; as format 16 derived instead.
    const std::string three = file("s.xy", "10.0 16 3.0\n10.05 25 0.0\n10.1 36 -1e-6\n");
    store(15, 200, false);
    // Format 1 takes the third column as sigmas. Zero and the slightly negative -1e-6 both become
    // 1, so no point is left with a sigma that is zero or below.
    ASSERT_TRUE(read(three, 1));
    EXPECT_TRUE(cp::raw_sigma(1));
    EXPECT_EQ(cp::KS_format(1), 10);
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 3.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 1.0f);
    EXPECT_FLOAT_EQ(cp::sigY(3, 1), 1.0f);
    store(15, 200, false);
    // The same file under format 16 has its third column ignored: the sigmas are sqrt(16) = 4 and
    // sqrt(25) = 5 instead of 3 and the floored 1.
    ASSERT_TRUE(read(three, 16));
    EXPECT_FALSE(cp::raw_sigma(1));
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 4.0f);
    EXPECT_FLOAT_EQ(cp::sigY(2, 1), 5.0f);
    EXPECT_FALSE(cp::raw_data_read);
}

TEST_F(Data_Files, TooManyPointsNamesTheCount) {
    EXPECT_FALSE(read(file("big.xy", xy(200)), 1));
    // The box gives one more than the 200 lines written; a change in how points are counted shows
    // up in this number.
    EXPECT_EQ(last_box(), "! NPTS = 201. Please increase MaxPoints in \"curvista.set !");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message: ");
}

TEST_F(Data_Files, MultiColumnFiles) {
    const std::string five = file("m.dat", "10.0 1 2 3 4\n10.05 5 6 7 8\n10.1 9 10 11 12\n");
    // The first column is the common X and each further column becomes a pattern of its own, so
    // five columns give four patterns from one file.
    ASSERT_TRUE(read(five, 1));
    EXPECT_TRUE(df::is_multi_column_file);
    ASSERT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nb_data_files, 4);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // Legends number the columns of the file, where X is column 1, so pattern k is column k +
        // 1. The two blanks are part of the text.
        EXPECT_EQ(cp::data_file(k).legend, "column  " + std::to_string(k + 1));
        EXPECT_EQ(cp::nombre_de_points(k), 3);
        EXPECT_FLOAT_EQ(cp::X(3, k), 10.1f);
        // The second row holds 5 6 7 8 after X, which is 4 + k for pattern k.
        EXPECT_FLOAT_EQ(cp::Y(2, k), static_cast<float>(4 + k));
        EXPECT_FALSE(cp::sigma(k));
    }
    // The next file takes the last column's slot.
    ASSERT_TRUE(read(file("n.xy", xy(5)), 1));
    EXPECT_EQ(cp::NPAT, 4);
    EXPECT_EQ(cp::nombre_de_points(4), 5);
    EXPECT_EQ(cp::data_file(4).legend, "n.xy");
    // Pattern 3 still has its first value from the multi-column file, so only the last slot was
    // taken over.
    EXPECT_FLOAT_EQ(cp::Y(1, 3), 3.0f);

    // With room for three patterns the fourth intensity column is left out and the read still
    // succeeds; the last legend is then column 4.
    store(3, 200, false);
    ASSERT_TRUE(read(five, 1));
    EXPECT_EQ(cp::NPAT, 3);
    EXPECT_EQ(cp::data_file(3).legend, "column  4");
}

TEST_F(Data_Files, TimeOfFlightIsNotMixedWithAngles) {
    // The text holds nothing but numbers, so the abscissas alone make the reader take it for time
    // of flight.
    const std::string tof = file("t.xy", "1000.0 5\n1002.5 6\n");
    ASSERT_TRUE(read(file("a.xy", xy(5)), 1));
    EXPECT_FALSE(read(tof, 1));
    EXPECT_EQ(last_box(), "! Constant wavelength data cannot be mixed with time of flight data !");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message: " + tof);
    // The refused file is not counted and the angle pattern stays.
    EXPECT_EQ(cp::NPAT, 1);

    // With nothing held, the file refused above is accepted and sets the kind of data and the
    // legend of the X axis.
    store(15, 200, false);
    ASSERT_TRUE(read(tof, 1));
    EXPECT_TRUE(cp::data_tof);
    EXPECT_FALSE(cp::data_2theta);
    EXPECT_EQ(cp::x_legend_text, cp::legend_tof);
    EXPECT_FALSE(read(file("a.xy", xy(5)), 1)); // and angles after it
}

TEST_F(Data_Files, HeaderConventions) {
    // XYDATA: line 2 is the title, data from line 7, later past "!" lines.
    const std::string head = "XYDATA\nPbSO4 at 295 K\nc1\nc2\nc3\nc4\n";
    ASSERT_TRUE(read(file("x.xy", head + xy(3)), 1));
    EXPECT_EQ(cp::title_text, "PbSO4 at 295 K");
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 101.0f);
    store(15, 200, false);
    ASSERT_TRUE(read(file("x.xy", head + "! more\n! again\n" + xy(3)), 1));
    EXPECT_EQ(cp::nombre_de_points(1), 3);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);

    // .chi: three header lines and the count; a repeated X stops the file.
    const std::string chi = "t\nx\ny\n   3\n10.0 1\n10.05 2\n10.05 3\n";
    // In a .chi file a repeated X is an error, whereas the same points in a .xy file would lose
    // the repeated line and load. The refusal leaves no pattern, not even the two good points
    // before it.
    store(15, 200, false);
    EXPECT_FALSE(read(file("p.chi", chi), 1));
    EXPECT_EQ(last_box(), "!! Continuous points have same X =     10.05000 values !!");
    EXPECT_EQ(stub.boxes.back().title, "Curvista message:");
    EXPECT_EQ(cp::NPAT, 0);
    store(15, 200, false);
    ASSERT_TRUE(read(file("p.chi", "t\nx\ny\n   2\n10.0 1\n10.05 2\n"), 1));
    EXPECT_EQ(cp::nombre_de_points(1), 2);

    // Diffractometer and wavelength comment lines.
    store(15, 200, false);
    // The comment lines are skipped as data but searched for these two keywords; the wavelength is
    // kept for the pattern and also as the first general wavelength.
    ASSERT_TRUE(read(file("w.xy", "! Diffractometer: D2B\n! Wavelength = 1.594\n" + xy(2)), 1));
    EXPECT_EQ(cp::diffractometer(1), "D2B");
    EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), 1.594f);
    EXPECT_FLOAT_EQ(cp::wave[0], 1.594f);
}

TEST_F(Data_Files, DispatcherRefusals) {
    // Extensions of formats 9, 13 and 15: lower-cased, checked before any reading.
    struct Case {
        const char *name;
        int format;
        bool refused;
    };
    // The same extension is accepted for format 15 and refused for 13, so the check depends on the
    // pair. The upper-case name passes only because it is lower-cased first.
    for (const Case &c : {Case{"r.TXT", 15, false}, Case{"r.txt", 13, true}, Case{"r.asc", 9, true},
                          Case{"r.dat", 13, true}}) {
        SCOPED_TRACE(c.name);
        store(15, 200, false);
        stub.boxes.clear();
        EXPECT_EQ(read(file(c.name, xy(3)), c.format), !c.refused);
        // Comparing the two truth values checks both directions: the box appears for a refused
        // pair and is not the last one for an accepted pair.
        EXPECT_EQ(last_box() == "Extension and data file format not compatible", c.refused);
        EXPECT_EQ(cp::NPAT, c.refused ? 0 : 1);
    }

    // Comment lines only, and a missing file: nothing counted.
    store(15, 200, false);
    // One good pattern is held first, so the counters at the end show that the two failures
    // neither added to it nor removed it.
    ASSERT_TRUE(read(file("a.xy", xy(3)), 1));
    const std::string only = file("c.xy", "! one\n# two\n\n");
    EXPECT_FALSE(read(only, 1));
    EXPECT_EQ(last_box(), only + " file contains no data !!");
    EXPECT_FALSE(read((root / "none.xy").string(), 1));
    EXPECT_EQ(last_box(), "! ERROR OPENING THE " + (root / "none.xy").string() + " FILE !");
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nb_data_files, 1);
}

// Rule: a value no measurement gives (an abscissa, an intensity or a standard deviation that is
// not a finite number, "nan", "Infinity" or a number past the range of a real) refuses the file,
// naming the value, its point and the file, whatever reader took it; the patterns held stay.
// They were loaded, and a plot scaled to an infinite or undefined maximum.
TEST_F(Data_Files, ValuesNoMeasurementGivesAreRefused) {
    struct Case {
        const char *name, *text;
        int format;
        const char *why;
    };
    // The cases cover the three quantities over the free-format, GSAS and UXD readers. A real ends
    // near 3.4e38, so 1e39 and -1e40 turn into infinities while being read. In columns.xy the NaN
    // stands in the fourth column, which is pattern 3, and the box has to name the pattern as well
    // as the point.
    const Case cases[] = {
        {"y.xy", "10.0 100\n10.5 nan\n11.0 144\n", 1, "the intensity NaN of point 2"},
        {"s.xye", "10.0 100 10\n10.5 121 Infinity\n11.0 144 12\n", 1,
         "the standard deviation Infinity of point 2"},
        {"x.xye", "10.0 100 10\n10.5 121 11\n1e39 144 12\n", 1, "the abscissa Infinity of point 3"},
        {"one.xy", "100\n-1e40\n144\n", 1, "the intensity -Infinity of point 2"},
        {"columns.xy", "10 1 2 3 4\n11 1 2 NaN 4\n12 1 2 3 4\n", 1,
         "the intensity NaN of point 2 of pattern 3"},
        {"fxye.gsa", "t\nBANK 1 3 3 CONS 1000 5 0 0 FXYE\n1000 100 10\n1005 nan 11\n1010 144 12\n",
         11, "the intensity NaN of point 2"},
        {"esd.gsa",
         "t\nBANK 1 3 1 CONST 1000 5 0 0 ESD\n    100.     10.     NaN     11.    144.  "
         "   12.\n",
         11, "the intensity NaN of point 2"},
        {"scan.uxd",
         "_START=10\n_STEPSIZE=0.5\n_STEPTIME=1\n_2THETACOUNTS\n10 100\n10.5 nan\n11 144\n", 9,
         "the intensity NaN of point 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store(15, 200, true);
        // A multi-column file replaces the patterns held: none is held before it.
        const bool held = c.format != 1 || std::string(c.name) != "columns.xy";
        if (held)
            ASSERT_TRUE(read(file("held.xy", xy(3)), 1)) << last_box();
        stub.boxes.clear();
        const std::string path = file(c.name, c.text);
        EXPECT_FALSE(read(path, c.format));
        EXPECT_EQ(last_box(), "! " + std::string(c.why) + " in " + path +
                                  " is not a finite number: no measurement gives it !");
        EXPECT_EQ(cp::NPAT, held ? 1 : 0);
        // The held file must keep its own points: Y(2, 1) is 100 + 2, not a value from the refused
        // file.
        if (held) {
            EXPECT_EQ(cp::nombre_de_points(1), 3);
            EXPECT_FLOAT_EQ(cp::Y(2, 1), 102.0f);
        }
    }
    // Large finite values and negative intensities are measurements.
    store(15, 200, true);
    // 3e38 is just inside the range of a real, so the limit is finiteness and not size; the
    // intensity -5 is accepted too.
    ASSERT_TRUE(read(file("big.xye", "10.0 -5 1e30\n10.5 3e38 11\n11.0 144 12\n"), 1))
        << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 3);
}

// Rule: a read that fails leaves the patterns held as they were, points and sigmas, also when
// the file was one that replaces them (a multi-column file writes from pattern 1 on): its
// first lines stood in patterns 1 and 2 while the counters said these were still held.
TEST_F(Data_Files, AFailedReadLeavesTheHeldPatterns) {
    // Each file fails on its third line, after two good ones, so values have already been taken in
    // when the read stops.
    struct Case {
        const char *name, *text;
    };
    const Case cases[] = {
        {"cols.xy", "10 1 2 3\n11 5 6 7\n12 x 2 3\n"},
        {"cols_nan.xy", "10 1 2 3\n11 5 NaN 7\n12 1 2 3\n"},
        {"two.xy", "10 1\n11 5\n12 x\n"},
        {"three.xye", "10 1 1\n11 5 1\n12 x 1\n"},
    };
    // The sigma layout matters: with a single column for all patterns, even a file that would
    // become pattern 3 shares it with those held, and a failed three.xye could leave its sigmas of
    // 1 there.
    for (bool sigma_arrays : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (sigma_arrays ? " sigma columns" : " one column"));
            store(15, 200, sigma_arrays);
            ASSERT_TRUE(read(file("a.xye", "10 101 7\n10.05 102 8\n10.1 103 9\n"), 1));
            ASSERT_TRUE(read(file("b.xye", "10 201 4\n10.05 202 5\n"), 1));
            // The sigmas are copied after both reads instead of being expected as 7, 8, 9: with
            // one shared column, b.xye has written its own over them. The test asks that the
            // failed read changes nothing, whatever stood there.
            const std::vector<float> sigmas_1(cp::sigY.column(1).begin(),
                                              cp::sigY.column(1).begin() + 3);
            const bool sigma_1 = cp::sigma(1), raw_1 = cp::raw_sigma(1);
            ASSERT_TRUE(sigma_1 && raw_1);
            EXPECT_FALSE(read(file(c.name, c.text), 1));
            ASSERT_EQ(cp::NPAT, 2);
            // Pattern 1 keeps its own sigmas to be drawn and saved with.
            EXPECT_EQ(cp::sigma(1), sigma_1);
            EXPECT_EQ(cp::raw_sigma(1), raw_1);
            ASSERT_EQ(cp::nombre_de_points(1), 3);
            ASSERT_EQ(cp::nombre_de_points(2), 2);
            for (int i = 1; i <= 3; ++i) {
                EXPECT_FLOAT_EQ(cp::X(i, 1), 10.0f + 0.05f * (i - 1)) << i;
                EXPECT_FLOAT_EQ(cp::Y(i, 1), 100.0f + i) << i;
                EXPECT_FLOAT_EQ(cp::sigY(i, 1), sigmas_1[static_cast<std::size_t>(i - 1)]) << i;
            }
            for (int i = 1; i <= 2; ++i) {
                EXPECT_FLOAT_EQ(cp::Y(i, 2), 200.0f + i) << i;
                // Pattern 2 has sigmas of its own, 4 and 5, only when there is a column for each
                // pattern.
                if (sigma_arrays)
                    EXPECT_FLOAT_EQ(cp::sigY(i, 2), 3.0f + i) << i;
            }
        }
    }
}

TEST_F(Data_Files, SigmaColumnsAndWavelengths) {
    store(15, 200, true);
    // Writes four points with Y = 100 and sigmas base, base + 1 and so on. The square root of 100
    // is 10, so a value such as 33 can only come from the file.
    const auto three = [&](const char *name, int base) {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += std::to_string(10 + i) + " 100 " + std::to_string(base + i) + "\n";
        return file(name, s);
    };
    ASSERT_TRUE(read(three("a.xy", 10), 1));
    ASSERT_TRUE(read(three("b.xy", 20), 1));
    ASSERT_TRUE(read(three("c.xy", 30), 1));
    // Checked after all three reads, so a later file that wrote into an earlier pattern's column
    // would show here.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FLOAT_EQ(cp::sigY(i, 1), static_cast<float>(9 + i));
        EXPECT_FLOAT_EQ(cp::sigY(i, 2), static_cast<float>(19 + i));
        EXPECT_FLOAT_EQ(cp::sigY(i, 3), static_cast<float>(29 + i));
    }

    struct Case {
        const char *second;
        bool same;
    };
    // A difference of 0.0005 from 1.5406 still counts as the same wavelength and one of 0.0020
    // does not, so the tolerance lies between them. The common value is the first file's in both
    // cases.
    for (const Case &c : {Case{"1.5411", true}, Case{"1.5426", false}}) {
        store(15, 200, false);
        ASSERT_TRUE(read(file("w1.xy", "! Wavelength: 1.5406\n" + xy(3)), 1));
        ASSERT_TRUE(
            read(file("w2.xy", std::string("! Wavelength: ") + c.second + "\n" + xy(3)), 1));
        EXPECT_EQ(df::same_wavelength, c.same) << c.second;
        EXPECT_FLOAT_EQ(df::common_wavelength, 1.5406f);
    }
}

TEST_F(Data_Files, BufferFileAndSavedPatternOne) {
    cp::working_directory = root.string() + "/";
    // Quotes allow a blank in a name and the 3 after them is not part of it. The line "- - -" does
    // not end the list, but the single "-" does, so not.xy is not counted.
    const std::string buf =
        file("list.buf", "! list\nTITLE   PbSO4 series\n- - -\nCOMMENT two files\n"
                         "a.xy\n\"b c.xy\" 3\n-\nnot.xy\n");
    cp::data_file_name = buf;
    df::lecture_fichier_tampon();
    ASSERT_TRUE(cp::success_flag);
    // Neither listed file has been written yet at this point, so the list is read as names without
    // opening them.
    EXPECT_EQ(cp::nb_data_files, 2);
    EXPECT_EQ(cp::data_file(1).full_name, root.string() + "/a.xy");
    EXPECT_EQ(cp::data_file(2).full_name, root.string() + "/b c.xy");
    // The title kept is the COMMENT text, although a TITLE line comes before it.
    EXPECT_EQ(df::buffer_title, "two files");
    EXPECT_TRUE(cp::buffer_file_mode);

    // Pattern 1 comes back from its saved copy after another file replaced it.
    store(15, 200, false);
    ASSERT_TRUE(read(file("a.xy", xy(7)), 1));
    // The pattern in memory is spoiled on purpose, in its count, its first intensity and the
    // number of patterns, so the values checked below can only come from the saved copy.
    cp::nombre_de_points(1) = 2;
    cp::Y(1, 1) = -5;
    cp::NPAT = 3;
    df::get_data_file_features();
    EXPECT_EQ(cp::NPAT, 1);
    EXPECT_EQ(cp::nombre_de_points(1), 7);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 101.0f);
    EXPECT_EQ(cp::data_file(1).legend, "a.xy");
}

// Whole paths stand as given, with the working folder or without one; relative names go under it.
TEST_F(Data_Files, BufferFileNamesWithTheirWholePath) {
    const std::string dir = root.string();
    // The folder with its slash and without must give the same names, so the separator is added
    // only where it is missing; with no folder, relative names stay as written.
    for (const std::string &working : {dir + "/", dir, std::string()}) {
        SCOPED_TRACE("working folder [" + working + "]");
        cp::working_directory = working;
        cp::data_file_name = file("list.buf", "/data/run1.xy\n\"/data/run 2.xy\"\nsub/run3.xy\n"
                                              "run4.xy\n" +
                                                  dir + "/run5.xy\n");
        df::lecture_fichier_tampon();
        ASSERT_TRUE(cp::success_flag);
        ASSERT_EQ(cp::nb_data_files, 5);
        const std::string under = working.empty() ? "" : dir + "/";
        // The last name already lies in the working folder and must not get the folder a second
        // time.
        const std::string want[] = {"/data/run1.xy", "/data/run 2.xy", under + "sub/run3.xy",
                                    under + "run4.xy", dir + "/run5.xy"};
        for (int i = 1; i <= 5; ++i)
            EXPECT_EQ(cp::data_file(i).full_name, want[i - 1]) << i;
    }
}

// The real pattern: every point against the library's reader of the same file.
TEST_F(Data_Files, RealPbSO4AgreesWithTheLibrary) {
    // The pattern has 6000 points, far more than the 200 used by the small files.
    store(15, 50000, false);
    const std::string path = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye";
    ASSERT_TRUE(read(path, 1)) << last_box();
    ASSERT_EQ(cp::nombre_de_points(1), 6000);
    EXPECT_TRUE(cp::raw_sigma(1));
    EXPECT_FLOAT_EQ(cp::X(1, 1), 10.0f);
    EXPECT_FLOAT_EQ(cp::Y(1, 1), 179.0f);
    EXPECT_FLOAT_EQ(cp::sigY(1, 1), 13.3791f);
    EXPECT_FLOAT_EQ(cp::X(6000, 1), 159.975f);
    EXPECT_FLOAT_EQ(cp::sigY(6000, 1), 18.1108f);

    namespace lp = lkrn_patterns;
    lp::Diffraction_Pattern g;
    // The library is told the X-Y-sigma layout by name, while the plotter's reader finds the third
    // column itself under format 1.
    lp::Read_Pattern(path, g, "XYSIGMA");
    ASSERT_FALSE(lp::ERR_Patterns) << lp::ERR_Patterns_Mess;
    ASSERT_EQ(g.npts, 6000);
    for (int i = 0; i < g.npts; ++i) {
        // Pattern columns count from 1 and the library's arrays from 0, hence i + 1 on one side
        // only.
        ASSERT_NEAR(cp::X(i + 1, 1), g.x[i], 1e-4) << i;
        ASSERT_NEAR(cp::Y(i + 1, 1), g.y[i], 1e-4) << i;
        // The library holds variances in sigma, so the square root is needed before comparing with
        // the plotter's standard deviations.
        ASSERT_NEAR(cp::sigY(i + 1, 1), std::sqrt(g.sigma[i]), 1e-4) << i;
    }
}

} // namespace

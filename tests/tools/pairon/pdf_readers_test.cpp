// The observed-PDF readers and the numeric-table reader of the PDF module.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/tools/pairon/pairon_test_util.h"
#include "tools/pairon/pdf.h"

namespace pdf = lkrn_pdf;
using pairon_test::Data;

namespace {

// Runs the readers of the PDF module on fixture files and compares what they fill in with numbers
// worked by hand or with the file's own columns. A PDF_Pattern from of_file starts with just a
// file name, and a reader adds the points, their r range, the extremes of G and the sigmas. The
// status flag and the point count are asserted before points are indexed, as a short read would
// leave nothing to compare. Where messages are checked, a Console_Capture starts before the first
// read.
pdf::PDF_Pattern of_file(const std::string &name) {
    pdf::PDF_Pattern P;
    P.Filename = (Data / name).string();
    return P;
}

} // namespace

TEST(PdfReaders, ObservedFilesByTheirMarker) {
    struct Case {
        std::string file;
        float lo, hi;
        int count; // points kept
        float rmin, rmax;
        bool four; // sigma from the dG column
    };
    // The limits cut by r: 1.25 to 2.05 over obs_plain.gr keeps 1.3 to 2.0, 8 points with a step
    // of 0.7 / 7 = 0.1. An upper limit of 100 lies past the last r of these files.
    const std::vector<Case> cases{
        // 26 lines, marker on line 3: at most 26 - 3 - 6 = 17 points.
        {"obs_four.gr", 0.0f, 100.0f, 17, 1.0f, 2.6f, true},
        // 25 lines, marker on line 2: 25 - 2 - 4 = 19.
        {"obs_two.gr", 0.0f, 100.0f, 19, 1.0f, 2.8f, false},
        {"obs_plain.gr", 0.0f, 100.0f, 20, 1.0f, 2.9f, false},
        {"obs_plain.gr", 1.25f, 2.05f, 8, 1.3f, 2.0f, false},
        {"obs_five.gr", 0.0f, 10.0f, 5, 1.0f, 3.0f, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file + " " + std::to_string(c.lo));
        pdf::PDF_Pattern P = of_file(c.file);
        bool ok = false;
        pdf::Read_Observed_PDF(P, c.lo, c.hi, ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(P.npts, c.count);
        // Rmin and Rmax are the r of the first and last points kept, not the limits asked for: a
        // lower limit of 1.25 gives 1.3.
        EXPECT_EQ(P.Rmin, c.rmin);
        EXPECT_EQ(P.Rmax, c.rmax);
        // The step comes from the ends and the count, n points spanning n - 1 intervals: for
        // obs_five.gr (3.0 - 1.0) / 4 = 0.5.
        EXPECT_FLOAT_EQ(P.Rstep, (c.rmax - c.rmin) / static_cast<float>(c.count - 1));
        const auto cols = pairon_test::columns(Data / c.file, c.four ? 4 : 2);
        // The first point kept is the file's row with r = Rmin.
        std::size_t at = 0;
        // The tolerance lets 1.3f, about 5e-8 below 1.3, match the value in the file. Each rmin in
        // the table must be an r of its file, as nothing else ends the search.
        while (std::fabs(cols[0][at] - c.rmin) > 1e-6)
            ++at;
        double sum = 0;
        for (int k = 0; k < c.count; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            EXPECT_FLOAT_EQ(P.Gobs[i], static_cast<float>(cols[1][at + i]));
            sum += std::fabs(cols[1][at + i]);
            // Sigma is the fourth column here, while the column-file reader takes it from the
            // third. Files without it get a derived sigma, which the next test checks.
            if (c.four) {
                EXPECT_FLOAT_EQ(P.Sigma[i], static_cast<float>(cols[3][at + i]));
            }
        }
        EXPECT_NEAR(P.Sum_Abs_Gobs, sum, 1e-4);
    }
}

TEST(PdfReaders, DerivedSigmaSpansTheWholeWorkArray) {
    // Two columns: the offset uses the least and largest G of every entry, the zeros of the
    // entries never read included.
    pdf::PDF_Pattern P = of_file("obs_five.gr");
    bool ok = false;
    // The lower limit of 1.2 drops the point at r = 1.0, so 4 of the file's 5 points stay.
    pdf::Read_Observed_PDF(P, 1.2f, 10.0f, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(P.npts, 4);
    // y = 0 … 4: ymin 0, ymax 4.
    for (int k = 0; k < 4; ++k)
        EXPECT_FLOAT_EQ(P.Sigma[static_cast<std::size_t>(k)],
                        0.05f * (static_cast<float>(k + 1) + 0.01f * 4.0f));
    // Unlike the sigma offset, Gobs_Min and Gobs_Max cover just the points kept: the least is 1,
    // not the 0 of an unread entry.
    EXPECT_EQ(P.Gobs_Min, 1.0f);
    EXPECT_EQ(P.Gobs_Max, 4.0f);
}

TEST(PdfReaders, WithoutMarkerFromTheFirstLine) {
    pairon_test::Console_Capture console;
    pdf::PDF_Pattern P = of_file("obs_nomark.gr");
    bool ok = false;
    pdf::Read_Observed_PDF(P, 0.0f, 100.0f, ok);
    // A missing marker is no failure: the read succeeds and the console gets a warning.
    EXPECT_TRUE(ok);
    EXPECT_EQ(P.npts, 20);
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"", "    Warning: There is no end in the header!!!",
                                        "    Will try to read 2 colomns format from file "
                                        "beginning!!!",
                                        ""}));
}

TEST(PdfReaders, NothingReadLeavesTheRecord) {
    pairon_test::Console_Capture console;
    pdf::PDF_Pattern P = of_file("obs_five.gr");
    // Values that no read of this file would give, so that a record left alone can be told from
    // one written again.
    P.Rmin = 7.0f;
    P.Rmax = 8.0f;
    P.Rstep = 0.5f;
    bool ok = true;
    // The last r of the file is 3.0, so no point falls in 5 to 10. The count goes to 0 while the
    // range and step keep their earlier values.
    pdf::Read_Observed_PDF(P, 5.0f, 10.0f, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(P.npts, 0);
    EXPECT_EQ(P.Rmin, 7.0f);
    EXPECT_EQ(P.Rstep, 0.5f);
    // Just r = 3.0 lies between 2.9 and 3.1. One point is a valid read, but it spans no interval,
    // so the step becomes 0 and replaces the 0.5 set above.
    pdf::Read_Observed_PDF(P, 2.9f, 3.1f, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(P.npts, 1);
    EXPECT_EQ(P.Rstep, 0.0f);
    P.Filename = "no_such_file.gr";
    pdf::Read_Observed_PDF(P, 0.0f, 10.0f, ok);
    EXPECT_FALSE(ok);
    bool ok2 = true;
    pdf::Read_Observed_PDF_Columns(P, ok2);
    EXPECT_FALSE(ok2);
    std::array<int, 2> dims{};
    pdf::Dense_Matrix<float> table;
    pdf::Read_Numeric_Table("no_such_file.gr", table, std::nullopt, std::nullopt, dims, &ok2);
    EXPECT_FALSE(ok2);
    const auto out = console.lines();
    // One line from each of the three readers that were given the missing file.
    EXPECT_EQ(std::count(out.begin(), out.end(), " => Unable to open the file: no_such_file.gr"),
              3);
}

TEST(PdfReaders, ColumnFiles) {
    pairon_test::Console_Capture console;
    pdf::PDF_Pattern P = of_file("columns_four.dat");
    bool ok = false;
    pdf::Read_Observed_PDF_Columns(P, ok);
    ASSERT_TRUE(ok);
    const auto four = pairon_test::columns(Data / "columns_four.dat", 4);
    ASSERT_EQ(P.npts, 31);
    EXPECT_EQ(P.R.size(), 33u); // sized by the lines of the file
    for (std::size_t k = 0; k < 31; ++k) {
        EXPECT_FLOAT_EQ(P.Gobs[k], static_cast<float>(four[1][k]));
        EXPECT_FLOAT_EQ(P.Sigma[k], static_cast<float>(four[2][k]));
    }
    // A new record, so that no sigma of the four-column read can pass for a derived one.
    P = of_file("columns_two.dat");
    pdf::Read_Observed_PDF_Columns(P, ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(P.npts, 31);
    // The offset lies 1% of the G range below the least G, which keeps the argument of the root
    // positive: the lowest point gets sqrt(0.01 * range). The expected values use the G of
    // columns_four.dat, so both files must hold the same G.
    const float g0 = P.Gobs_Min - 0.01f * (P.Gobs_Max - P.Gobs_Min);
    for (std::size_t k = 0; k < 31; ++k)
        EXPECT_FLOAT_EQ(P.Sigma[k], std::sqrt(static_cast<float>(four[1][k]) - g0));
    P = of_file("columns_short.dat");
    pdf::Read_Observed_PDF_Columns(P, ok);
    // The flag was true after the read before, so the false comes from this one.
    EXPECT_FALSE(ok);
    const auto out = console.lines();
    EXPECT_EQ(out[0], " => Numer of lines read in the file '" +
                          (Data / "columns_four.dat").string() + "' :    33");
}

TEST(PdfReaders, NumericTables) {
    pairon_test::Console_Capture console;
    pdf::Dense_Matrix<float> t;
    std::array<int, 2> dims{};
    bool ok = false;
    const std::string comma = (Data / "table_comma.csv").string();
    pdf::Read_Numeric_Table(comma, t, ",", std::nullopt, dims, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(dims, (std::array<int, 2>{3, 3}));
    const float expected[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 8}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(t(i, j), expected[i][j]);
    // The header and leading lines are skipped from the top: the comment between the rows is
    // read as a row.
    const std::string inner = (Data / "table_inner.txt").string();
    pdf::Read_Numeric_Table(inner, t, std::nullopt, std::nullopt, dims, &ok);
    EXPECT_EQ(dims, (std::array<int, 2>{3, 2}));
    const float rows[3][2] = {{0, 0}, {3, 4}, {5, 6}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 2; ++j)
            EXPECT_EQ(t(i, j), rows[i][j]);
    // A comment character of the caller's: no data row is left.
    const std::string header = (Data / "obs_four.gr").string();
    pdf::Read_Numeric_Table(header, t, std::nullopt, std::nullopt, dims, &ok);
    EXPECT_TRUE(ok);
    lkrn_test::Scratch_Dir dir;
    // Written by its full path but read below by its bare name, which needs the scratch folder to
    // be the current one.
    lkrn_test::write_file(dir.path() / "x.txt", "%1 2\n%3 4\n");
    // With "%" as the comment character both lines are comments: no row is left, the flag turns
    // false and the row count is 0.
    pdf::Read_Numeric_Table("x.txt", t, std::nullopt, "%", dims, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(dims[0], 0);
    const auto out = console.lines();
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 2),
              (std::vector<std::string>{" => Finished reading the file '" + comma + "'",
                                        " => Finished reading the file '" + inner + "'"}));
    // The warning of the last read ends the output, between two blank lines.
    EXPECT_EQ(std::vector<std::string>(out.end() - 3, out.end()),
              (std::vector<std::string>{"", "  Warning: didn''t read everything!!!", ""}));
}

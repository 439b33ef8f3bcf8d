// The single-peak fit result (.ZLT) read back through the result-file entry, on files written
// in the fitting module's layout: five curves, one peak record a fitted peak.
#include <cmath>
#include <cstdint>
#include <string>

#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/data-files/data_files_test.h"

namespace {

namespace rt = lkrn_runtime;
namespace rfiles = curvista_result_files;
namespace cp = curvista_params;
namespace df = curvista_data_files;

// Fixture that plugs the single-peak reader into the result-file hook, so the tests go through the
// general entry and reach the reader only by way of that hook.
class Fit_Result : public lkrn_test_support::Data_Files {
protected:
    void SetUp() override {
        Data_Files::SetUp();
        // Room for 100 points a pattern, so the 500-point file can load only if the arrays grow.
        store(15, 100, false);
        rfiles::hooks().lecture_fichier_zlt = df::lecture_fichier_zlt;
    }
    void TearDown() override {
        // All the hooks go back to empty before the base class tears down, so no later test finds
        // this reader still installed.
        rfiles::hooks() = {};
        Data_Files::TearDown();
    }
    // N points from 20° by 0.02°, M peaks; line 5 as given.
    std::string zlt(int n, int m, const std::string &line5 = "") const {
        std::string t = " => TITLE: Fit of Si 111\n => Data file name: si.dat\n";
        t += rt::write_fmt("(a,i4)", {" => Instrm        : ", 1}) + "\n";
        t += rt::write_fmt("(a,2f9.5)", {" => Lambda(1&2)   : ", 1.5406f, 1.5444f}) + "\n";
        t += (line5.empty() ? rt::write_fmt("(a,i9)", {" => Numb.of.points: ", n}) : line5) + "\n";
        t += rt::write_fmt("(a,i9)", {" => Numb.of.peaks : ", m}) + "\n";
        t += "    2Theta     Yobs     Ycalc  Yobs-Ycal    Backg    Bragg     Posr  Intensity   "
             "FWHM    Eta\n";
        for (int i = 1; i <= n; ++i) {
            const float x = 20.0f + 0.02f * static_cast<float>(i - 1);
            const float yo = 100.0f + static_cast<float>(i), yc = yo - 1.5f;
            // The first min(n, m) rows carry a peak record after the point. Peak i stands at 21 +
            // 0.5 i with intensity 1000 i, so peak 12 is at 27.0 with 12000. With m above n the
            // file announces more peaks than it has rows to hold.
            if (i <= std::min(n, m))
                t += rt::write_fmt("(f10.4,4f10.2,f10.4,f10.2,1x,f10.2,2f8.4)",
                                   {x, yo, yc, yo - yc, 50.0f, 21.0f + 0.5f * static_cast<float>(i),
                                    -5.0f, 1000.0f * static_cast<float>(i), 0.1f, 0.5f}) +
                     "\n";
            else
                t += rt::write_fmt("(f10.4,4f10.2)", {x, yo, yc, yo - yc, 50.0f}) + "\n";
        }
        return t;
    }
    // The reader takes its input from globals and reports through one, so the path and format must
    // be set before the call; 1 means the file was read.
    int read_fit(const std::string &path) {
        cp::data_file_name = path;
        cp::current_format = 100;
        rfiles::lecture_rietveld_file();
        return cp::success_flag;
    }
};

TEST_F(Fit_Result, FiveHundredPointsTwelvePeaks) {
    ASSERT_EQ(read_fit(file("si_PF.ZLT", zlt(500, 12))), 1) << last_box();
    EXPECT_TRUE(stub.boxes.empty());
    // Curves 1-5 grown past the 100 points held.
    EXPECT_EQ(cp::Max_Points, 500);
    EXPECT_EQ(cp::NPAT, 5);
    for (int c = 1; c <= 4; ++c)
        EXPECT_EQ(cp::nombre_de_points(c), 500);
    EXPECT_EQ(cp::nombre_de_points(5), 12);
    ASSERT_EQ(df::Profile_parameter.size(), 12u);
    EXPECT_FLOAT_EQ(df::Profile_parameter[11].intensity, 12000.0f);
    EXPECT_FLOAT_EQ(df::Profile_parameter[0].fwhm, 0.1f);
    EXPECT_FLOAT_EQ(df::Profile_parameter[0].eta, 0.5f);
    // Curve 5 holds the peaks: the abscissa is the Bragg column and the ordinate the Posr column,
    // -5 in each peak row.
    EXPECT_FLOAT_EQ(cp::X(12, 5), 27.0f);
    EXPECT_FLOAT_EQ(cp::Y(12, 5), -5.0f);
    // Point 500 is at 20 + 0.02 * 499 = 29.98; the tolerance covers the four decimals written to
    // the file.
    EXPECT_NEAR(cp::X(500, 1), 29.98f, 1e-4);
    for (int c = 2; c <= 4; ++c)
        EXPECT_EQ(cp::X(500, c), cp::X(500, 1));
    // For point 500 the observed value is 100 + 500 = 600, the calculated one 598.5, their
    // difference 1.5 and the background 50, one to each of curves 1 to 4.
    EXPECT_FLOAT_EQ(cp::Y(500, 1), 600.0f);
    EXPECT_FLOAT_EQ(cp::Y(500, 2), 598.5f);
    EXPECT_FLOAT_EQ(cp::Y(500, 3), 1.5f);
    EXPECT_FLOAT_EQ(cp::Y(500, 4), 50.0f);
    EXPECT_EQ(cp::title_text, " => TITLE: Fit of Si 111");
    const char *legends[5] = {"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points", "Bragg_position"};
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(cp::data_file(c).legend, legends[c - 1]);
    EXPECT_TRUE(cp::zlt_file && cp::zlt_file_read && cp::rietveld_file_loaded);
}

TEST_F(Fit_Result, PointCountLineAndPeaksPastThePoints) {
    // The label before the colon differs from the usual one and the count is still read; the d.ZLT
    // case below keeps the usual label without its colon and is refused.
    ASSERT_EQ(read_fit(file("a.ZLT", zlt(20, 3, "points: 20"))), 1) << last_box();
    EXPECT_EQ(cp::nombre_de_points(1), 20);
    EXPECT_EQ(cp::nombre_de_points(5), 3);

    // More peaks than lines: only the peaks read are counted.
    cp::NPAT = cp::nb_data_files = 0;
    ASSERT_EQ(read_fit(file("b.ZLT", zlt(4, 9))), 1) << last_box();
    EXPECT_EQ(cp::nombre_de_points(5), 4);
    EXPECT_EQ(df::Profile_parameter.size(), 9u);

    // A single point is a fit result all the same.
    cp::NPAT = cp::nb_data_files = 0;
    EXPECT_EQ(read_fit(file("c.ZLT", zlt(1, 1))), 1) << last_box();

    cp::NPAT = cp::nb_data_files = 0;
    stub.boxes.clear();
    EXPECT_EQ(read_fit(file("d.ZLT", zlt(20, 3, " => Numb.of.points  20"))), 0);
    ASSERT_EQ(stub.boxes.size(), 2u);
    EXPECT_EQ(stub.boxes[0].text, "! Erroneous format !");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message: ");
    EXPECT_EQ(cp::NPAT, 0);
    EXPECT_EQ(cp::nb_data_files, 0);

    // Counts of points or peaks that no memory holds (a damaged line 5 or 6) size nothing: the
    // points are refused as an allocation that failed, the peaks as an unreadable line 6.
    struct Budget {
        std::uint64_t kept = lkrn_runtime::detail::Memory_Budget_Bytes;
        // Restoring in the destructor also covers a failed ASSERT, which returns from the test
        // early and would otherwise leave the small budget to the tests that follow.
        ~Budget() { lkrn_runtime::detail::Memory_Budget_Bytes = kept; }
    } budget;
    // 64 MiB is 67108864 bytes: about 13 bytes a point for 5000000 points over five curves, and
    // under 7 bytes a peak for 10000000 peaks.
    lkrn_runtime::detail::Memory_Budget_Bytes = std::uint64_t{64} << 20;
    struct Huge {
        std::string text;
        const char *box;
    };
    const Huge huge[] = {
        {zlt(4, 2, " => Numb.of.points: 2000000000"), " ! Error allocating X and Y arrays !"},
        {zlt(4, 2, " => Numb.of.points:   5000000"), " ! Error allocating X and Y arrays !"},
        {zlt(4, 2000000000), "Error reading line 6: number of peaks"},
        {zlt(4, 10000000), "Error reading line 6: number of peaks"},
    };
    for (const Huge &h : huge) {
        cp::NPAT = cp::nb_data_files = 0;
        stub.boxes.clear();
        // Taken before the read, since a refused count must not be left behind as the new array
        // size.
        const int points = cp::Max_Points;
        EXPECT_EQ(read_fit(file("huge.ZLT", h.text)), 0) << h.box;
        ASSERT_FALSE(stub.boxes.empty()) << h.box;
        EXPECT_EQ(stub.boxes[0].text, h.box);
        EXPECT_EQ(cp::Max_Points, points) << h.box;
        EXPECT_EQ(cp::NPAT, 0) << h.box;
    }

    // A file that ends before its points.
    std::string cut = zlt(20, 3);
    // Half the text ends among the point rows; cutting back to the last newline leaves whole
    // lines, so the read fails for missing points and not for a broken number.
    cut.resize(cut.size() / 2);
    cut.resize(cut.rfind('\n') + 1);
    EXPECT_EQ(read_fit(file("e.ZLT", cut)), 0);
    EXPECT_EQ(cp::NPAT, 0);
}

} // namespace

// Frame images, projections, intensity scales and reciprocal-space sections of the
// 2D-detector mode, against the numpy references of the fixture script and scipy-free
// hand values; the reciprocal-space grid against numpy's binning of the library's (h, k, l).
#include "tests/plotter/detector/detector_test.h"

#include <charconv>

#include "library/foundation/math_gen.h"
#include "library/runtime/units.h"
#include "plotter/drawing/plot_contour.h"
#include "plotter/state/plot_preferences.h"
#include "tests/functional/process.h"
#include "tests/support/unit_capture.h"

namespace lkrn_test_support {
namespace {

using Maps_Test = Detector_Test;

// The reference's outer index is the image's second index, so ref[j][i] is compared with img(i,
// j). The match is exact, with no tolerance. A failed ASSERT leaves only this helper, and the
// calling test carries on with its next statement.
void expect_image(const std::vector<std::vector<float>> &ref) {
    const auto &img = det::Detector_View.Detector_Image;
    ASSERT_EQ(ref.size(), img.cols());
    for (std::size_t j = 0; j < ref.size(); ++j) {
        // Each reference line is measured on its own, so a ragged or short line stops the
        // comparison before the inner loop can index past its end.
        ASSERT_EQ(ref[j].size(), img.rows());
        for (std::size_t i = 0; i < ref[j].size(); ++i)
            ASSERT_EQ(img(i, j), ref[j][i]) << "column " << i + 1 << " row " << j + 1;
    }
}

TEST_F(Maps_Test, FrameAndProjectionAreTheNumpyImages) {
    choose_instrument(3);
    read_range(1000, 1000);
    auto &v = det::Detector_View;
    // Frames count from 1, and the plot call below rebuilds Detector_Image from Cur_Frame and
    // Show_Projection. Both must be set before it, and the image must be checked before the next
    // plot replaces it.
    v.Cur_Frame = 1;
    det::Plot_Contour_Map();
    expect_image(read_image(fixtures() / "frame1_1000.txt"));
    EXPECT_EQ(lkrn_plotter::Plot_Preferences.contour_title,
              "2D contour plot, Numor:    1000  Frame:   1");
    EXPECT_TRUE(v.Image_Shown);
    // Without the reciprocal view the limits are 1-based pixel numbers, here the full 32 x 32
    // frame.
    EXPECT_EQ(det::Plot_Limits, (det::Limits{1, 32, 1, 32}));
    v.Show_Projection = true;
    det::Plot_Contour_Map();
    expect_image(read_image(fixtures() / "projection_1000.txt"));
    EXPECT_EQ(lkrn_plotter::Plot_Preferences.contour_title,
              "2D contour plot of projection for all frames");
}

// Scale 0 leaves values alone, even negative ones. Scale 1 is the natural logarithm floored at 0:
// e gives 1, while 0.5 (logarithm about -0.69), 0 and -3 all give 0. Scale 2 is the square root,
// with -3 giving 0 rather than NaN.
TEST_F(Maps_Test, IntensityScales) {
    const float e = std::exp(1.0f);
    lkrn_dense_matrix::Dense_Matrix<float> map(5, 1);
    struct Case {
        int scale;
        std::array<float, 5> in, out;
    };
    for (const Case &c :
         {Case{0, {0, 0.5f, e, 16, -3}, {0, 0.5f, e, 16, -3}},
          Case{1, {0, 0.5f, e, 1, -3}, {0, 0, 1, 0, 0}},
          Case{2, {0, 0.5f, e, 16, -3}, {0, std::sqrt(0.5f), std::sqrt(e), 4, 0}}}) {
        // The scaling works in place, so the map is refilled for each case; otherwise the second
        // scale would act on the output of the first.
        for (std::size_t k = 0; k < 5; ++k)
            map(k, 0) = c.in[k];
        det::Apply_Intensity_Scale(map, c.scale);
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(map(k, 0), c.out[k]) << "scale " << c.scale << " value " << k;
    }
}

TEST_F(Maps_Test, LimitsToIndexRanges) {
    auto &v = det::Detector_View;
    v.Detector_Image.assign(32, 32, 1.0f);
    int i1 = 0, i2 = 0, j1 = 0, j2 = 0;
    // Pixel limits go to the nearest index, with a half going up: 10.4 gives 10 and 20.5 gives 21.
    det::Frame_Index_Range(10.4f, 20.5f, 1, 32, i1, i2, j1, j2);
    EXPECT_EQ((std::array<int, 4>{i1, i2, j1, j2}), (std::array<int, 4>{10, 21, 1, 32}));
    // Reciprocal axes: a(j) < value <= a(j + 1) gives j.
    v.Recip_View = true;
    v.View_Along_L = true;
    v.H_Values = {0.0f, 0.5f, 1.0f, 1.5f};
    v.K_Values = {2.0f, 2.1f, 2.2f};
    v.Detector_Image.assign(4, 3, 1.0f);
    // Along L the first pair of limits is looked up in H_Values and the second in K_Values. On H,
    // 0.2 lies in (0, 0.5] and gives 1, and 1.0 lies in (0.5, 1.0] and gives 2, because the upper
    // edge belongs to the interval. On K, 1.9 lies below the first value 2.0 and still gives 1,
    // and 2.15 lies in (2.1, 2.2] and gives 2.
    det::Frame_Index_Range(0.2f, 1.0f, 1.9f, 2.15f, i1, i2, j1, j2);
    EXPECT_EQ((std::array<int, 4>{i1, i2, j1, j2}), (std::array<int, 4>{1, 2, 1, 2}));
}

TEST_F(Maps_Test, CustomFillClampsItsLevelsAndDrawsFlatImages) {
    auto &p = lkrn_plotter::Plot_Preferences;
    auto &v = det::Detector_View;
    v.Nx_Pixels = v.Ny_Pixels = 4;
    p.contour_type = 5;
    struct Case {
        int levels, granularity, levels_after, granularity_after;
    };
    // Low settings rise to 4 levels and granularity 3, and a granularity of 80 drops to 50. The
    // level count has no plain ceiling of 12: 15 becomes 12 in the first case, yet 20 stays 20 in
    // the last.
    for (const Case c : {Case{15, 80, 12, 50}, Case{2, 1, 4, 3}, Case{20, 30, 20, 30}}) {
        // Plotting writes the adjusted numbers back into the preferences, so both are set afresh
        // on each pass.
        p.contour_levels = c.levels;
        p.contour_granularity = c.granularity;
        v.Detector_Image.assign(4, 4, 7.0f); // flat: every level is 7
        det::Plot_Detector_Frame(1, 4, 1, 4);
        EXPECT_EQ(p.contour_levels, c.levels_after);
        EXPECT_EQ(p.contour_granularity, c.granularity_after);
        EXPECT_EQ(det::Get_Plot_Region(1).pg_zmin, 7.0f);
        EXPECT_EQ(det::Get_Plot_Region(1).pg_zmax, 7.0f);
    }
    const auto labels = lkrn_plotter::Contour_Key_Labels(12);
    EXPECT_EQ(labels.front(), "1 Min");
    EXPECT_EQ(labels[1], "2");
    EXPECT_EQ(labels[10], "11");
    EXPECT_EQ(labels.back(), "12 Max");
}

// A 2 x 3 x 4 grid whose cell (i, j, l) holds 100 i + 10 j + l.
void small_grid() {
    // The three digits of a value name its cell, so a swapped axis or an index off by one shows up
    // directly in the number. The 24 floats of Recip_Grid must equal NH * NK * NL, as grid(i, j,
    // l) addresses that storage with 1-based indices.
    auto &v = det::Detector_View;
    v.NH = 2, v.NK = 3, v.NL = 4;
    v.H_Values = {0.0f, 0.5f};
    v.K_Values = {1.0f, 1.25f, 1.5f};
    v.L_Values = {-1.0f, 0.0f, 1.0f, 2.0f};
    v.Recip_Grid.assign(24, 0.0f);
    for (int l = 1; l <= 4; ++l)
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 2; ++i)
                v.grid(i, j, l) = static_cast<float>(100 * i + 10 * j + l);
    v.Recip_View = true;
}

TEST_F(Maps_Test, SectionsAndProjectionsAlongEachAxis) {
    small_grid();
    auto &v = det::Detector_View;
    struct Case {
        char axis;
        bool projection;
        std::size_t columns, rows;
        det::Limits range;
        float first, last; // image (1, 1) and (columns, rows)
        const char *title;
        const char *x_label, *y_label;
    };
    // Cuts are taken at section 3. Along L that is l = 1.0, with corners (1, 1, 3) = 113 and (2,
    // 3, 3) = 233; along K it is k = 1.5, with corners (1, 3, 1) = 131 and (2, 3, 4) = 234.
    // Projections are sums, not means: along L the first pixel is 111 + 112 + 113 + 114 = 110 * 4
    // + 10.
    const Case cases[] = {
        {'L',
         false,
         2,
         3,
         {0, 0.5f, 1, 1.5f},
         113,
         233,
         "Reciprocal Space contour plot cut at qL:   1.000",
         " H-(r.l.u.)",
         " K-(r.l.u.)"},
        {'L',
         true,
         2,
         3,
         {0, 0.5f, 1, 1.5f},
         110 * 4 + 10,
         230 * 4 + 10,
         "Reciprocal Space contour plot projection along L:",
         " H-(r.l.u.)",
         " K-(r.l.u.)"},
        {'K',
         false,
         2,
         4,
         {0, 0.5f, -1, 2},
         131,
         234,
         "Reciprocal Space contour plot cut at qK:   1.500",
         " H-(r.l.u.)",
         " L-(r.l.u.)"},
        {'H',
         false,
         3,
         4,
         {1, 1.5f, -1, 2},
         0,
         0,
         "Reciprocal Space contour plot cut at qH:   0.000",
         " K-(r.l.u.)",
         " L-(r.l.u.)"},
        {'H',
         true,
         3,
         4,
         {1, 1.5f, -1, 2},
         111 + 211,
         134 + 234,
         "Reciprocal Space contour plot projection along H:",
         " K-(r.l.u.)",
         " L-(r.l.u.)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, c.axis) + (c.projection ? " projection" : " cut"));
        v.View_Along_L = c.axis == 'L';
        v.View_Along_K = c.axis == 'K';
        v.View_Along_H = c.axis == 'H';
        v.Show_Projection = c.projection;
        v.Cur_Frame = 3;
        det::Plot_Contour_Map();
        const auto &img = v.Detector_Image;
        // The image's first index runs along the horizontal axis, so rows() holds the number of
        // plotted columns.
        ASSERT_EQ(img.rows(), c.columns);
        ASSERT_EQ(img.cols(), c.rows);
        // The ranges run from the first to the last axis value, with no half-step margin around
        // the outer cells.
        EXPECT_EQ(v.Pixel_Range, c.range);
        EXPECT_EQ(det::Plot_Limits, c.range);
        EXPECT_EQ(v.Pixels_Per_Frame, static_cast<int>(c.columns * c.rows));
        EXPECT_EQ(lkrn_plotter::Plot_Preferences.contour_title, c.title);
        EXPECT_EQ(det::Frame_Axis_Labels(), (std::array<std::string, 2>{c.x_label, c.y_label}));
        // The cut along H has no pixel values to compare, as the grid has only two H sections; its
        // shape, ranges, title and labels are still checked.
        if (c.axis != 'H' || c.projection) {
            EXPECT_EQ(img(0, 0), c.first);
            EXPECT_EQ(img(c.columns - 1, c.rows - 1), c.last);
        }
    }
    // Along H, section 3 lies past the 2 sections: an empty map, not a read past the grid.
    v.View_Along_H = true, v.View_Along_L = v.View_Along_K = false;
    v.Show_Projection = false;
    v.Cur_Frame = 2;
    det::Plot_Contour_Map();
    // Section 2 along H starts at cell (2, 1, 1), hence 211.
    EXPECT_EQ(v.Detector_Image(0, 0), 211.0f);
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so the
// script bins the very values the library produced. It adds no terminating null, so the string is
// built from the end pointer.
std::string number(float x) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, x);
    return std::string(buf, r.ptr);
}

TEST_F(Maps_Test, ReciprocalGridIsTheMeanOfEachCell) {
    choose_instrument(3);
    read_range(1000, 1000);
    auto &v = det::Detector_View;
    v.View_Along_L = true;
    // WDialogPutOption acts on the currently selected dialog, so the panel has to be selected
    // first.
    w::WDialogSelect(det::Panel_Dialog);
    w::WDialogPutOption(det::ID_View_List, 2);
    const auto lines = capture([&](int unit) {
        // The listing is sent to the captured unit only while the view change builds the grid,
        // then goes back to unit 6 before the capture ends.
        det::Grid_Listing_Unit = unit;
        changed(det::ID_View_List);
        det::Grid_Listing_Unit = 6;
    });
    ASSERT_EQ(lines.size(), 6u);
    const char *labels[] = {
        "       h-min(r.l.u.) : ", "       h-max(r.l.u.) : ", "     h-range(r.l.u.) : ",
        "   Initial divisions : ", "     h-steps(r.l.u.) : ", "   h-steps(1/angstr) : "};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_EQ(lines[k].substr(0, std::strlen(labels[k]) + 1), std::string(" ") + labels[k]);
    ASSERT_GE(v.NL, 3);
    EXPECT_EQ(v.N_Frames, v.NL);
    EXPECT_EQ(static_cast<int>(v.H_Values.size()), v.NH);

    // Every pixel value with its (h, k, l) from the library, binned by numpy.
    const auto &num = v.Numor_List[0];
    // The steps come from the first two values of each axis, which takes the axes as evenly
    // spaced.
    const float sh = v.H_Values[1] - v.H_Values[0], sk = v.K_Values[1] - v.K_Values[0],
                sl = v.L_Values[1] - v.L_Values[0];
    const fs::path points = home / "points.txt", means = home / "means.txt";
    {
        // The inner scope closes the stream, so the whole file is on disk before the script reads
        // it. The first line holds origins, steps and cell counts; every later line is one pixel's
        // h, k, l and counts.
        std::ofstream out(points);
        out << number(v.H_Values[0]) << ' ' << number(v.K_Values[0]) << ' ' << number(v.L_Values[0])
            << ' ' << number(sh) << ' ' << number(sk) << ' ' << number(sl) << ' ' << v.NH << ' '
            << v.NK << ' ' << v.NL << '\n';
        for (int f = 1; f <= num.frame_count; ++f)
            for (int r = 1; r <= 32; ++r)
                for (int c = 1; c <= 32; ++c) {
                    // Pixel_HKL takes 1-based column, row and frame, while counts is 0-based with
                    // the column running fastest: column 20, row 11 is index 10 * 32 + 19 = 339.
                    const auto q = det::Pixel_HKL(c, r, f, num);
                    out << number(q[0]) << ' ' << number(q[1]) << ' ' << number(q[2]) << ' '
                        << num.counts(static_cast<std::size_t>((r - 1) * 32 + c - 1),
                                      static_cast<std::size_t>(f - 1))
                        << '\n';
                }
    }
    const fs::path script = fs::path(LATKERN_TEST_DATA).parent_path().parent_path() / "scripts" /
                            "fixtures" / "detector_checks.py";
    const auto run = lkrn_test::run_process(
        "/usr/bin/python3", {script.string(), "grid", points.string(), means.string()}, home);
    ASSERT_EQ(run.status, 0) << run.out;
    // Holds only the binned means, with empty cells left at 0. The neighbour averages below must
    // use these and not v.grid, where empty cells have already been filled in.
    std::vector<float> before(v.Recip_Grid.size(), 0.0f);
    // A separate flag is needed because a cell that did receive pixels can have a mean of 0.
    std::vector<char> filled(v.Recip_Grid.size(), 0);
    std::ifstream in(means);
    int ih = 0, ik = 0, il = 0;
    float mean = 0;
    int cells = 0;
    // Same layout as the grid, with h running fastest: in a 2 x 3 x 4 grid, (2, 3, 4) is 1 + 2 *
    // (2 + 3 * 3) = 23, the last element.
    auto at = [&](int i, int j, int l) {
        return static_cast<std::size_t>((i - 1) + v.NH * ((j - 1) + v.NK * (l - 1)));
    };
    while (in >> ih >> ik >> il >> mean) {
        // The tolerance is relative, so a mean of 0 has to match exactly.
        EXPECT_NEAR(v.grid(ih, ik, il), mean, 1e-4f * mean) << ih << " " << ik << " " << il;
        before[at(ih, ik, il)] = mean;
        filled[at(ih, ik, il)] = 1;
        ++cells;
    }
    // Guards against an empty or unreadable result file, with which the loop above would check
    // nothing.
    EXPECT_GT(cells, 50);
    // Empty cells: 0 on the border, the mean of the six neighbours inside.
    for (int l = 1; l <= v.NL; ++l)
        for (int k = 1; k <= v.NK; ++k)
            for (int h = 1; h <= v.NH; ++h) {
                if (filled[at(h, k, l)])
                    continue;
                const bool inside = h > 1 && h < v.NH && k > 1 && k < v.NK && l > 1 && l < v.NL;
                const float expect = inside ? (before[at(h - 1, k, l)] + before[at(h + 1, k, l)] +
                                               before[at(h, k - 1, l)] + before[at(h, k + 1, l)] +
                                               before[at(h, k, l - 1)] + before[at(h, k, l + 1)]) /
                                                  6.0f
                                            : 0.0f;
                EXPECT_NEAR(v.grid(h, k, l), expect, 1e-3f) << h << " " << k << " " << l;
            }

    // "^" goes to the spot's cell: pixel (20, 11) of frame 5.
    const auto q = det::Pixel_HKL(20, 11, 5, num);
    // Picks the nearest grid point, counted from 1: value 1.3 with start 1.0 and step 0.25 gives
    // nint(1.2) + 1 = 2.
    auto cell = [](float value, float start, float step) {
        return lkrn_math_general::nint((value - start) / step) + 1;
    };
    push(det::ID_Highest);
    EXPECT_EQ(v.Max_Grid_Index,
              (std::array<int, 3>{cell(q[0], v.H_Values[0], sh), cell(q[1], v.K_Values[0], sk),
                                  cell(q[2], v.L_Values[0], sl)}));
    // In the view along L the frame number is the L section, so the third index becomes the
    // current frame.
    EXPECT_EQ(v.Cur_Frame, v.Max_Grid_Index[2]);
    // "Contour Plot" in this view takes the same section.
    v.Cur_Frame = 1;
    command(det::Cmd_Contour_Plot);
    EXPECT_EQ(v.Cur_Frame, v.Max_Grid_Index[2]);
    EXPECT_LE(v.Cur_Frame, v.N_Frames);
}

TEST_F(Maps_Test, OneFrameNumorBuildsNoGrid) {
    choose_instrument(3);
    read_range(1000, 1000);
    auto &v = det::Detector_View;
    // Puts a known grid in place after the read, so that any rebuilding would show in its size or
    // values.
    small_grid();
    v.Numor_List[0].frame_count = 1;
    // With a single frame the call returns false and leaves the existing grid as it was, down to
    // the last cell (2, 3, 4) = 234.
    EXPECT_FALSE(det::Set_Reciprocal_Grid());
    EXPECT_EQ(v.NH, 2);
    EXPECT_EQ(v.Recip_Grid.size(), 24u);
    EXPECT_EQ(v.grid(2, 3, 4), 234.0f);
}

} // namespace
} // namespace lkrn_test_support

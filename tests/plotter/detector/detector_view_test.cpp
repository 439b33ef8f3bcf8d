// Curves, the UB-matrix dialog, the numor read-out, the pointer read-out, the mouse and
// the toolbar of the 2D-detector mode. The cross-section is checked against scipy.
#include "tests/plotter/detector/detector_test.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "gui-kit/w3d_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "plotter/detector/detector_ub.h"
#include "tests/functional/process.h"

namespace lkrn_test_support {
namespace {

using View_Test = Detector_Test;

// Fixture for tests that need a measurement on screen: before each one an instrument is chosen and
// numor 1000 is read, so Numor_List[0], the panel and a 32 x 32 picture exist. Tests on plain
// View_Test fill Detector_View themselves.
class Read_View_Test : public Detector_Test {
protected:
    void SetUp() override {
        Detector_Test::SetUp();
        choose_instrument(3);
        read_range(1000, 1000);
    }
};

// Overwrites one row of the numor's frame values and expects the curve to follow it, so row index
// 2 is the omega row. Scale 0 is linear, 1 is logarithm, 2 is square root.
TEST_F(Read_View_Test, OmegaCurveIsRowThreeOnTheScale) {
    auto &v = det::Detector_View;
    auto &fv = v.Numor_List[0].frame_values;
    const float e2 = std::exp(2.0f);
    // The first five values cover the edge cases: zero, one, a value with an exact logarithm, a
    // negative count and a perfect square. The 100 is the maximum that sets the upper limit
    // checked at the end.
    const float row3[8] = {0, 1, e2, -4, 16, 100, 2, 3};
    for (std::size_t f = 0; f < 8; ++f)
        fv(2, f) = row3[f];
    v.Display_Mode = 1;
    struct Case {
        int scale;
        std::array<float, 5> first;
    };
    // Values with no logarithm or root become 0 rather than NaN: -4 gives 0 on both curved scales,
    // and 0 gives 0 on the log scale.
    for (const Case &c : {Case{0, {0, 1, e2, -4, 16}}, Case{1, {0, 0, 2, 0, std::log(16.0f)}},
                          Case{2, {0, 1, std::exp(1.0f), 0, 4}}}) {
        v.Intensity_Scale = c.scale;
        // The scale is applied to the curve and not to frame_values, which is why the same row
        // serves all three passes.
        det::Compute_Scan_Curves();
        ASSERT_EQ(v.Omega_Curve.size(), 8u);
        for (std::size_t f = 0; f < 5; ++f)
            EXPECT_FLOAT_EQ(v.Omega_Curve[f], c.first[f]) << "scale " << c.scale << " frame " << f;
    }
    // The curve's limits are the mouse's.
    det::Plot_Scan_Curves();
    EXPECT_EQ(det::Plot_Limits[0], 1.0f);
    EXPECT_EQ(det::Plot_Limits[1], 8.0f);
    // The last pass left the square-root scale on, so the maximum of 100 stands at 10 and the
    // upper limit is 10 percent above it, 11. The x limits are the frame numbers 1 to 8.
    EXPECT_FLOAT_EQ(det::Plot_Limits[3], 1.1f * 10.0f);
}

TEST_F(Read_View_Test, CrossSectionIsScipysInterpolation) {
    auto &v = det::Detector_View;
    // The reference file holds frame 1, so that frame must be drawn before the cut is computed,
    // since the cut is interpolated in the displayed image.
    v.Cur_Frame = 1;
    det::Plot_Contour_Map();
    // The ends lie off the pixel centres, so the points need real interpolation in both directions
    // and not just a pixel look-up.
    const float a[2] = {3.5f, 4.25f}, b[2] = {27.0f, 20.0f};
    lkrn_dense_matrix::Dense_Matrix<float> p;
    lkrn_math_general::points_in_line2d(a, b, 50, p);
    const fs::path points = home / "cut.txt";
    {
        std::ofstream out(points);
        for (std::size_t i = 0; i < 50; ++i) {
            // The view and the script get the same 50 points. Eight decimals keep the rounding of
            // the text far below the tolerance of the comparison.
            v.Cut_Points[i] = {p(0, i), p(1, i)};
            out << lkrn_runtime::write_fmt("(2f14.8)", {p(0, i), p(1, i)}) << '\n';
        }
    }
    det::Compute_Scan_Curves();
    const fs::path script = fs::path(LATKERN_TEST_DATA).parent_path().parent_path() / "scripts" /
                            "fixtures" / "detector_checks.py";
    const auto run = lkrn_test::run_process(
        "/usr/bin/python3",
        {script.string(), "cut", (fixtures() / "frame1_1000.txt").string(), points.string()}, home);
    // A failed script ends the test here with its output, before its missing numbers could be
    // taken for wrong cut values.
    ASSERT_EQ(run.status, 0) << run.out;
    std::istringstream in(run.out);
    for (std::size_t i = 0; i < 50; ++i) {
        double ref = 0;
        ASSERT_TRUE(in >> ref);
        EXPECT_NEAR(v.Cut_Values[i], ref, 1e-3) << "point " << i + 1;
    }
}

// Fills the cut by hand first, to test the axis ranges alone, then computes a vertical cut from
// the image.
TEST_F(Read_View_Test, CrossSectionRangesAndAxes) {
    auto &v = det::Detector_View;
    const det::Limits frame = det::Plot_Limits;
    // Values from 100 to 200 give 90 to 220; the frame keeps its limits.
    for (std::size_t i = 0; i < 50; ++i) {
        // The points run along x from 1 to 25.5 at constant y, and the values rise evenly from 100
        // at i = 0 to 200 at i = 49.
        v.Cut_Points[i] = {1.0f + static_cast<float>(i) * 0.5f, 3.0f};
        v.Cut_Values[i] = 100.0f + static_cast<float>(i) * 100.0f / 49.0f;
    }
    // Marks the hand-made values as ready to draw. Calling Compute_Scan_Curves here would replace
    // them with values from the image.
    v.Cut_Computed = true;
    det::Plot_Scan_Curves();
    // The range is 0.9 times the minimum to 1.1 times the maximum. It belongs to plot region 3;
    // Plot_Limits must stay the frame's, because the mouse works in those.
    EXPECT_FLOAT_EQ(det::Get_Plot_Region(3).pg_ymin, 90.0f);
    EXPECT_FLOAT_EQ(det::Get_Plot_Region(3).pg_ymax, 220.0f);
    EXPECT_EQ(det::Plot_Limits, frame);
    // A vertical line is drawn against its y values.
    for (std::size_t i = 0; i < 50; ++i)
        v.Cut_Points[i] = {5.0f, 2.0f + static_cast<float>(i) * 0.5f};
    det::Compute_Scan_Curves();
    det::Plot_Scan_Curves();
    // With x fixed at 5 an x axis would have no length, so the region spans y instead: 2 to 2 + 49
    // * 0.5 = 26.5.
    EXPECT_EQ(det::Get_Plot_Region(3).pg_xmin, 2.0f);
    EXPECT_EQ(det::Get_Plot_Region(3).pg_xmax, 26.5f);
    // The first point (5, 2) is exactly a pixel centre, so it must give that pixel unchanged.
    // Pixel numbers start at 1 and matrix indices at 0, hence (4, 1).
    EXPECT_EQ(v.Cut_Values[0], v.Detector_Image(4, 1));
}

// The axes here are not pixel numbers, so the interpolation has to find its cell and its fractions
// from X_Pixels and Y_Pixels. No numor is read.
TEST_F(View_Test, CrossSectionFractionsOnReciprocalAxes) {
    auto &v = det::Detector_View;
    v.Instr_Name = "Q2";
    v.X_Pixels = {0.0f, 0.5f, 1.0f};
    v.Y_Pixels = {2.0f, 4.0f};
    v.Detector_Image.assign(3, 2, 0.0f);
    v.Detector_Image(0, 0) = 10, v.Detector_Image(1, 0) = 20, v.Detector_Image(2, 0) = 40;
    v.Detector_Image(0, 1) = 30, v.Detector_Image(1, 1) = 60, v.Detector_Image(2, 1) = 80;
    // x = 0.75 lies midway between 0.5 and 1.0, and y = 3 midway between 2 and 4. All four corners
    // 20, 40, 60 and 80 weigh a quarter, which gives 50. The points are all equal, so checking the
    // first is enough.
    for (auto &p : v.Cut_Points)
        p = {0.75f, 3.0f}; // halfway in both intervals
    det::Compute_Scan_Curves();
    EXPECT_FLOAT_EQ(v.Cut_Values[0], (20 + 40 + 60 + 80) / 4.0f);
    // Instruments without curves leave them as they are.
    v.Instr_Name = "Q58";
    // A value no interpolation of these positive counts could give, so any recomputation would
    // show.
    v.Cut_Values[0] = -1;
    det::Compute_Scan_Curves();
    EXPECT_EQ(v.Cut_Values[0], -1);
}

// The cases share one matrix and must run in this order: what a text fails to supply keeps its
// value from the case before.
TEST_F(View_Test, UbTextIsReadRowByRow) {
    auto &v = det::Detector_View;
    struct Case {
        const char *text;
        bool accepted;
        std::array<std::array<float, 3>, 3> ub;
    };
    // "2 3" replaces two numbers and keeps the 0 already in the third place; "x y z" leaves the
    // whole first row at 2 3 0. Windows line ends and trailing blank lines are accepted. The empty
    // text is refused and the matrix stays as it was.
    const Case cases[] = {
        {"1 0 0\n0 1 0\n0 0 1", true, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"2 3\r\n0.5 0.25 0.125\r\n0 0 -1", true, {{{2, 3, 0}, {0.5f, 0.25f, 0.125f}, {0, 0, -1}}}},
        {"x y z\n7 7 7\n1 2 3", true, {{{2, 3, 0}, {7, 7, 7}, {1, 2, 3}}}},
        {"0.1 0 0\n0 0.2 0\n0 0 0.3\n", true, {{{0.1f, 0, 0}, {0, 0.2f, 0}, {0, 0, 0.3f}}}},
        {"1 2 3\r\n4 5 6\r\n7 8 9\r\n\r\n  ", true, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
        {"", false, {{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text opens a message box, so its answer has to be queued before the call.
        if (!c.accepted)
            answer(1);
        v.User_UB_Set = false;
        EXPECT_EQ(det::Accept_UB_Text(c.text), c.accepted);
        EXPECT_EQ(v.User_UB_Set, c.accepted);
        EXPECT_EQ(v.User_UB, c.ub);
    }
    EXPECT_EQ(asked().back().title, "Information Message");
    EXPECT_EQ(asked().back().text, " Error reading the UB-Matrix");
    v.User_UB = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    v.User_UB_Set = true;
    // Each number takes ten characters with six decimals, rows are parted by a line break, and
    // none follows the last row.
    EXPECT_EQ(det::UB_Dialog_Text(), "  1.000000  0.000000  0.000000\n  0.000000  1.000000  "
                                     "0.000000\n  0.000000  0.000000  1.000000");
}

TEST_F(Read_View_Test, UbDialogSetsTheUsersMatrixForEveryNumor) {
    auto &v = det::Detector_View;
    // Pushing the button runs the dialog until it is closed, so the steps inside it must be
    // scheduled before the push.
    later([] {
        w::WDialogSelect(det::UB_Dialog);
        // The numor's matrix is shown first.
        std::string shown;
        w::WDialogGetString(det::ID_UB_Text, shown);
        // Thirty characters are the three ten-character numbers of the first row.
        EXPECT_EQ(shown.substr(0, 30), "  0.200000  0.010000  0.000000");
        w::WDialogPutString(det::ID_UB_Text, "1 0 0\n0 1 0\n0 0 1");
        QTest::mouseClick(qobject_cast<QPushButton *>(w::detail::field_widget(det::UB_Dialog, 1)),
                          Qt::LeftButton);
    });
    push(det::ID_Read_UB);
    EXPECT_TRUE(v.User_UB_Set);
    EXPECT_EQ(v.User_UB[1][1], 1.0f);
    push(det::ID_Next_Frame); // any numor or frame shown afterwards
    det::Show_Numor_Info();
    EXPECT_EQ(raw::Current_Orient.wave, 1.5f);
    // The inverse of the identity is the identity. The numor's own matrix, with 0.2 and 0.01 in
    // its first row, would fail these checks, while the wavelength still comes from the numor.
    EXPECT_NEAR(raw::Current_Orient.ub_inv.e[0][0], 1.0f, 1e-6f);
    EXPECT_NEAR(raw::Current_Orient.ub_inv.e[0][1], 0.0f, 1e-6f);
}

TEST_F(Read_View_Test, ReflectionTextsAndDetectorPresets) {
    auto &v = det::Detector_View;
    raw::SXTAL_Numor_Type n;
    n.scan_type = "q-scan";
    n.hmin = {1.0f, -2.0f, 3.25f};
    n.hmax = {1.5f, 2.5f, 3.5f};
    // A Q-scan shows both ends with one decimal; 3.25 is a tie in binary too and prints as 3.2.
    EXPECT_EQ(det::Reflection_Text(n), " => Q-scan: (  1.0 -2.0  3.2) --> (  1.5  2.5  3.5)");
    n.scan_type = "omega";
    n.hmin = {1.5f, -1.5f, 2.4f};
    // Other scans show only hmin, rounded to whole indices: 1.5 becomes 2 and -1.5 becomes -2,
    // where cutting off would give 1 and -1. The hmax set above is not printed.
    EXPECT_EQ(det::Reflection_Text(n), " ===> hkl: (   2  -2   2)");
    struct Case {
        const char *name;
        float distance, v_size;
        int columns, rows, type;
    };
    // The lower-case names show that case does not matter, and "Other" shows that an unknown name
    // gets the same detector as Q2.
    for (const Case c : {Case{"Q2", 488, 2, 32, 32, 2}, Case{"q13", 488, 2, 32, 32, 2},
                         Case{"Q2_NEW_DET", 488, 1, 128, 128, 2},
                         Case{"q58", 760, 1.56f, 640, 256, 3}, Case{"Other", 488, 2, 32, 32, 2}}) {
        SCOPED_TRACE(c.name);
        v.Instr_Name = c.name;
        det::Show_Numor_Info();
        const auto &d = lkrn_sxtal_geometry::Current_Detector;
        EXPECT_EQ(d.distance, c.distance);
        EXPECT_EQ(d.v_spacing, c.v_size);
        EXPECT_EQ(d.n_horizontal, c.columns);
        EXPECT_EQ(d.n_vertical, c.rows);
        EXPECT_EQ(d.ipsd, c.type);
    }
    EXPECT_EQ(field_text(det::ID_Scan_Type), "omega");
    EXPECT_EQ(field_text(det::ID_Title), "Spot on a 32 x 32 detector");
}

// Each part of the read-out is optional: a blank text clears its place in the status bar, while no
// value leaves the old text standing.
TEST_F(Read_View_Test, PointerReadOut) {
    auto &v = det::Detector_View;
    v.Cur_Frame = 5;
    det::Plot_Contour_Map();
    auto parts = det::Cursor_Readout(20.3f, 10.6f);
    // The position is rounded to the nearest pixel: (20.3, 10.6) is pixel (20, 11), stored at (19,
    // 10).
    const auto q = det::Pixel_HKL(20, 11, 5, v.Numor_List[0]);
    EXPECT_EQ(*parts[0],
              " Last (h,k,l)-real :" + lkrn_runtime::write_fmt("(3f10.3)", {q[0], q[1], q[2]}));
    EXPECT_EQ(*parts[1], " Int= " + lkrn_runtime::write_fmt("(f10.2)", {v.Detector_Image(19, 10)}));
    EXPECT_EQ(*parts[2], " X=    20.3000");
    EXPECT_EQ(*parts[3], " Y=    10.6000");
    // Makes sure the pixel is the bright spot, so that the intensity text above was not compared
    // on an ordinary background pixel.
    EXPECT_GT(v.Detector_Image(19, 10), 4000.0f);
    // x = 40 is beyond the 32 columns, so all parts are blanked.
    parts = det::Cursor_Readout(40.0f, 10.0f);
    for (const auto &p : parts)
        EXPECT_EQ(*p, " ");
    // Without a fixed geometry the (h, k, l) part keeps its text.
    v.Instr_Known = false;
    EXPECT_FALSE(det::Cursor_Readout(3, 3)[0].has_value());
    // Curve display: numor, nearest whole frame, intensity.
    v.Display_Mode = 1;
    // No curve is drawn in this test, so the limits that decide whether the pointer is inside are
    // set by hand.
    det::Plot_Limits = {1, 8, 0, 1000};
    // The frame is rounded with halves going up here, 2.5 to 3, and the intensity is the pointer's
    // height, not a curve value.
    parts = det::Cursor_Readout(2.5f, 123.456f);
    EXPECT_EQ(*parts[0], " Numor=     1000");
    EXPECT_EQ(*parts[1], " Frame=    3");
    EXPECT_EQ(*parts[2], " Int=     123.46");
}

TEST_F(Read_View_Test, RubberBandZoomAndRightClick) {
    auto &v = det::Detector_View;
    const det::Limits full{1, 32, 1, 32};
    EXPECT_EQ(det::Plot_Limits, full);
    // A click, or a drag narrower than 0.02 in x, redraws the same view.
    mouse(w::MouseButDown, 1, 10, 10);
    // Only 0.01 wide in x: the height of 10 in y does not make it a zone.
    mouse(w::MouseButUp, 1, 10.01f, 20);
    EXPECT_EQ(det::Zone_Limits, full);
    EXPECT_EQ(det::Plot_Limits, full);
    // Drawn from the upper right to the lower left, so the corners must be sorted into xmin, xmax,
    // ymin, ymax.
    mouse(w::MouseButDown, 1, 20, 25);
    mouse(w::MouseMove, 4, 12, 18);
    mouse(w::MouseButUp, 1, 5, 6);
    EXPECT_EQ(det::Zone_Limits, (det::Limits{5, 20, 6, 25}));
    EXPECT_EQ(det::Plot_Limits, det::Zone_Limits);
    EXPECT_EQ(v.Band_Active, 0);
    // Released outside: nothing changes.
    mouse(w::MouseButDown, 1, 10, 10);
    // x = 30 is on the detector but outside the zoomed 5 to 20: the present limits decide, not the
    // full frame.
    mouse(w::MouseButUp, 1, 30, 10);
    EXPECT_EQ(det::Plot_Limits, (det::Limits{5, 20, 6, 25}));
    // Button 3 goes straight back to the full frame.
    mouse(w::MouseButDown, 3, 8, 8);
    EXPECT_EQ(det::Plot_Limits, full);
    // The status bar follows the pointer.
    mouse(w::MouseMove, 0, 12.5f, 3.25f);
    const auto parts = w::detail::status_parts(v.Mode_Window);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(qobject_cast<QLabel *>(parts[2])->text().toStdString(), " X=    12.5000");
    mouse(w::MouseMove, 0, 50, 3);
    EXPECT_EQ(qobject_cast<QLabel *>(parts[2])->text().toStdString(), "");
}

TEST_F(Read_View_Test, ToolbarGroupsAndCrossSectionWindow) {
    auto &v = det::Detector_View;
    auto checked = [](int cmd) { return w::WMenuGetState(cmd, w::ItemChecked) != 0; };
    EXPECT_TRUE(checked(det::Cmd_Contour_Plot));
    EXPECT_TRUE(checked(det::Cmd_Linear_Scale));
    EXPECT_TRUE(checked(det::Cmd_Rectangle));
    command(det::Cmd_Log_Scale);
    EXPECT_EQ(v.Intensity_Scale, 1);
    EXPECT_TRUE(checked(det::Cmd_Log_Scale));
    EXPECT_FALSE(checked(det::Cmd_Linear_Scale));
    // The displayed image holds the scaled value while counts keeps the raw one. Counts are stored
    // by pixel and frame: 10 * 32 + 19 is pixel (20, 11), and index 4 is frame 5.
    EXPECT_FLOAT_EQ(v.Detector_Image(19, 10),
                    std::log(static_cast<float>(v.Numor_List[0].counts(10 * 32 + 19, 4))));
    command(det::Cmd_Root_Scale);
    EXPECT_EQ(v.Intensity_Scale, 2);
    EXPECT_FALSE(checked(det::Cmd_Log_Scale));
    command(det::Cmd_Linear_Scale);

    command(det::Cmd_Cross_Section);
    EXPECT_EQ(v.Mouse_Mode, 1);
    EXPECT_EQ(v.Band_Shape, 1);
    EXPECT_TRUE(checked(det::Cmd_Line));
    EXPECT_FALSE(checked(det::Cmd_Rectangle));
    // A line drawn on the frame opens the cross-section window.
    w::Win_Message m;
    m.win = v.Draw_Pane;
    m.value1 = 1;
    m.gx = 4, m.gy = 4;
    det::Detector_Dispatch(w::MouseButDown, m);
    m.gx = 28, m.gy = 20;
    det::Detector_Dispatch(w::MouseButUp, m);
    EXPECT_GT(v.Cut_Window, 0);
    // The 50 points include both ends: the first is where the button was pressed, the last where
    // it was released.
    EXPECT_EQ(v.Cut_Points[0], (std::array<float, 2>{4, 4}));
    EXPECT_EQ(v.Cut_Points[49], (std::array<float, 2>{28, 20}));
    // Pressed again: back to the zoom, the window closed.
    command(det::Cmd_Cross_Section);
    EXPECT_EQ(v.Mouse_Mode, 0);
    EXPECT_EQ(v.Cut_Window, -1);
    EXPECT_TRUE(checked(det::Cmd_Rectangle));

    command(det::Cmd_Omega_Scan);
    EXPECT_EQ(v.Display_Mode, 1);
    EXPECT_EQ(field_state(det::ID_Frame), w::Disabled);
    EXPECT_EQ(v.Omega_Curve.size(), 8u);
    command(det::Cmd_Cross_Section); // nothing in curve display
    // Like the cross-section, the 3D plot needs a frame on display, so neither button may stay
    // pressed here.
    command(det::Cmd_3D_Plot);
    EXPECT_EQ(v.Mouse_Mode, 0);
    EXPECT_FALSE(checked(det::Cmd_Cross_Section));
    EXPECT_FALSE(checked(det::Cmd_3D_Plot));
    command(det::Cmd_Contour_Plot);
    EXPECT_EQ(v.Display_Mode, 0);
    // The curve display did not lose the frame that was shown before it.
    EXPECT_EQ(v.Cur_Frame, 5);
    EXPECT_EQ(field_state(det::ID_Frame), w::Enabled);
    EXPECT_FALSE(checked(det::Cmd_Omega_Scan));
}

// Every toolbar button and the four numor buttons show a picture of their own.
TEST_F(Read_View_Test, ToolbarAndNumorButtonsShowTheirPictures) {
    const auto &v = det::Detector_View;
    QToolBar *bar = w::detail::child_toolbar(v.Mode_Window);
    ASSERT_NE(bar, nullptr);
    std::vector<QImage> seen;
    // Shared by toolbar and panel buttons, so a picture must differ from those of both groups. A
    // failed ASSERT leaves only this lambda, and the icon is then missing from seen.
    auto check = [&](const QIcon &icon, const QString &what) {
        SCOPED_TRACE(what.toStdString());
        ASSERT_FALSE(icon.isNull());
        // One common pixel format makes the alpha count and the comparison of images meaningful.
        const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(image.size(), QSize(16, 16));
        int drawn = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 15);
        EXPECT_LT(drawn, 256 - 15); // a picture, not a filled square
        for (const QImage &other : seen)
            EXPECT_NE(image, other);
        seen.push_back(image);
    };
    for (QAction *a : bar->actions())
        if (!a->isSeparator())
            check(a->icon(), a->toolTip());
    EXPECT_EQ(seen.size(), 9u);
    for (int f :
         {det::ID_First_Numor, det::ID_Previous_Numor, det::ID_Next_Numor, det::ID_Last_Numor}) {
        auto *b = qobject_cast<QPushButton *>(w::detail::field_widget(det::Panel_Dialog, f));
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->text().isEmpty());
        check(b->icon(), QString::number(f));
    }
}

TEST_F(Read_View_Test, ReciprocalSectionZoneInThreeD) {
    auto &v = det::Detector_View;
    const auto &model = w::detail::w3d_model();
    // Counts over the whole test, so the expected numbers below run on: 1, 2, 3.
    auto messages = [&] {
        return std::count_if(asked().begin(), asked().end(), [](const auto &r) {
            return r.text == "You need to increase the zone to PLOT";
        });
    };
    command(det::Cmd_Log_Scale);
    // The section axis must be set before the view changes, as the change builds the section.
    // Along L the picture has h across and k upwards.
    v.View_Along_L = true;
    w::WDialogSelect(det::Panel_Dialog);
    w::WDialogPutOption(det::ID_View_List, 2);
    changed(det::ID_View_List);
    ASSERT_GE(v.NH, 6);
    ASSERT_GE(v.NK, 6);
    const auto &h = v.H_Values, &k = v.K_Values;
    const float sh = h[1] - h[0], sk = k[1] - k[0];
    // A zone within one row of cells: the message, and the window stays open and empty.
    command(det::Cmd_3D_Plot);
    answer(1);
    // Both k values lie between grid rows 2 and 3, so the zone contains no row at all, however
    // wide it is in h.
    mouse(w::MouseButDown, 1, h[1], k[2] + 0.1f * sk);
    mouse(w::MouseButUp, 1, h[v.NH - 2], k[2] + 0.4f * sk);
    EXPECT_EQ(messages(), 1);
    EXPECT_GT(v.View3D_Window, 0);
    EXPECT_TRUE(model.facets.empty());
    // The panel's view change redraws the open 3D window too.
    answer(1);
    changed(det::ID_View_List);
    EXPECT_EQ(messages(), 2);
    EXPECT_GT(v.View3D_Window, 0);

    // The section of the grid maximum, and a zone of cells around it.
    command(det::Cmd_Contour_Plot);
    command(det::Cmd_3D_Plot);
    // Max_Grid_Index counts from 1. The clamp keeps h[ih - 3] and h[ih + 1] inside the axis when
    // the maximum is near an edge.
    const int ih = std::clamp(v.Max_Grid_Index[0], 3, v.NH - 2);
    const int ik = std::clamp(v.Max_Grid_Index[1], 3, v.NK - 2);
    // The borders fall halfway between cells. With ih = 5 they lie between h[2] and h[3] and
    // between h[5] and h[6], enclosing h[3], h[4] and h[5]. Three cells each way give the nine
    // vertices expected below.
    const float x1 = h[ih - 3] + 0.5f * sh, x2 = h[ih + 1] - 0.5f * sh;
    const float y1 = k[ik - 3] + 0.5f * sk, y2 = k[ik + 1] - 0.5f * sk;
    QImage frame;
    // Releasing the button runs the 3D window's own loop until it is closed, so the picture and
    // the close request must be scheduled first. The picture is gone once the window closes.
    later(
        [&] {
            frame = w::detail::w3d_picture();
            w::Win_Message m;
            m.win = v.View3D_Window;
            w::detail::post(w::CloseRequest, m);
        },
        100);
    mouse(w::MouseButDown, 1, x1, y1);
    mouse(w::MouseButUp, 1, x2, y2);
    EXPECT_EQ(v.View3D_Window, -1);
    EXPECT_TRUE(w::detail::w3d_picture().isNull());
    // Every vertex is a cell of the section inside the zone, at the section's value.
    ASSERT_GE(model.vertices.size(), 9u);
    EXPECT_FALSE(model.facets.empty());
    for (const auto &p : model.vertices) {
        // The first two coordinates are cell numbers from 1, not h and k values; the third is the
        // displayed value, here on the log scale.
        const int i = static_cast<int>(p[0]), j = static_cast<int>(p[1]);
        ASSERT_TRUE(i >= 1 && i <= v.NH && j >= 1 && j <= v.NK) << i << ' ' << j;
        EXPECT_GE(h[i - 1], x1 - sh);
        EXPECT_LE(h[i - 1], x2 + sh);
        EXPECT_GE(k[j - 1], y1 - sk);
        EXPECT_LE(k[j - 1], y2 + sk);
        EXPECT_EQ(p[2], v.Detector_Image(i - 1, j - 1));
    }
    ASSERT_FALSE(frame.isNull());
    int blue = 0;
    // Only the middle ninth of the picture is searched, where the surface should be, for dark blue
    // pixels.
    for (int y = frame.height() / 3; y < 2 * frame.height() / 3; ++y)
        for (int x = frame.width() / 3; x < 2 * frame.width() / 3; ++x) {
            const QColor c = frame.pixelColor(x, y);
            blue += c.red() < 40 && c.green() < 40 && c.blue() > 60;
        }
    EXPECT_GT(blue, 100);

    // Closed from the toolbar: the OpenGL target goes with the window.
    answer(1);
    // The too narrow zone again: it leaves the window open without waiting in its loop, so the
    // toolbar command can follow directly.
    mouse(w::MouseButDown, 1, h[1], k[2] + 0.1f * sk);
    mouse(w::MouseButUp, 1, h[v.NH - 2], k[2] + 0.4f * sk);
    EXPECT_EQ(messages(), 3);
    EXPECT_FALSE(w::detail::w3d_picture().isNull());
    command(det::Cmd_3D_Plot);
    EXPECT_EQ(v.View3D_Window, -1);
    EXPECT_TRUE(w::detail::w3d_picture().isNull());
}

} // namespace
} // namespace lkrn_test_support

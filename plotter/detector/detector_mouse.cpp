// Mouse work in the mode: a yellow rubber band that zooms, lays a cross-section line or
// selects a region for the 3D view; the right button back to the whole image or closing
// the curve and 3D windows; and the read-out under the pointer in the status bar.
#include "plotter/detector/detector_mode.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/dense_matrix.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "plotter/detector/view3d_zone.h"

namespace lkrn_plotter::detector {

namespace w = lkrn_winteracter;
using lkrn_math_general::locate_rb;
using lkrn_math_general::nint;
using lkrn_runtime::write_fmt;

namespace {

constexpr int Yellow = 65535;

// The band is drawn in XOR mode, set when the button goes down, so drawing the same two corners a
// second time takes it off the picture again. Each call must therefore be paired with one using
// the same end points and the same Band_Shape.
void draw_band(const std::array<float, 2> &a, const std::array<float, 2> &b) {
    if (Detector_View.Band_Shape == 0)
        w::IGrRectangle(a[0], a[1], b[0], b[1]);
    else
        w::IGrJoin(a[0], a[1], b[0], b[1]);
}

// The whole image or section: the first and last values of its two axes.
Limits full_limits() {
    // A section is spanned by the two axes other than the viewing one: H and K along L, H and L
    // along K, K and L along H. Cursor_Readout picks its axes the same way, and the two must
    // agree. With an empty axis the present limits are returned, since front() and back() need an
    // element.
    const auto &v = Detector_View;
    if (!v.Recip_View)
        return {1.0f, static_cast<float>(v.Nx_Pixels), 1.0f, static_cast<float>(v.Ny_Pixels)};
    const std::vector<float> &x = v.View_Along_L || v.View_Along_K ? v.H_Values : v.K_Values;
    const std::vector<float> &y = v.View_Along_L ? v.K_Values : v.L_Values;
    if (x.empty() || y.empty())
        return Plot_Limits;
    return {x.front(), x.back(), y.front(), y.back()};
}

// A horizontal movement of 0.02 or less counts as a click and leaves the limits as they are, even
// if the pointer moved vertically. Otherwise the corners are sorted, so the direction of the drag
// does not matter: with limits 1 to 64 on both axes, a drag from (10, 40) to (30, 20) gives {10,
// 30, 20, 40}.
Limits zoom_limits(float x, float y, float x0, float y0) {
    if (!(std::abs(x - x0) > 0.02f))
        return Plot_Limits;
    const Limits full = full_limits();
    return {std::max(Plot_Limits[0], std::min(x, x0)), std::min(Plot_Limits[1], std::max(x, x0)),
            std::max(full[2], std::min(y, y0)), std::min(full[3], std::max(y, y0))};
}

// Parts without a value are skipped, so the bar keeps their old text. The status bar belongs to
// the mode window, which is selected for the writing; the drawing pane is selected again
// afterwards for the drawing that follows.
void status(const std::array<std::optional<std::string>, 4> &parts) {
    const auto &v = Detector_View;
    w::WindowSelect(v.Mode_Window);
    for (int k = 0; k < 4; ++k)
        if (parts[static_cast<std::size_t>(k)])
            w::WindowOutStatusBar(k + 1, *parts[static_cast<std::size_t>(k)]);
    w::WindowSelect(v.Draw_Pane);
}

void button_up(float x, float y) {
    auto &v = Detector_View;
    w::WMessageEnable(w::MouseButUp, 0);
    v.Band_Active = 0;
    // Erases the band, so it has to come before the return to normal plotting. It uses Band_End,
    // the last position drawn, and not the release point, which may differ.
    draw_band(v.Band_Start, v.Band_End);
    w::IGrPlotMode(w::PlotNormal);
    w::IGrLineWidth(1);
    if (!Point_In_Plot_Limits(x, y))
        return;
    // These are graphics units, while x and y are curve units in display mode 1. The two are
    // combined only further down, in display mode 0, where both are in the same units.
    const float x0 = v.Band_Start[0], y0 = v.Band_Start[1];
    if (v.Display_Mode == 1) {
        Plot_Scan_Curves();
        return;
    }
    if (v.Display_Mode != 0)
        return;
    if (v.Mouse_Mode == 0) {
        Zone_Limits = zoom_limits(x, y, x0, y0);
        Plot_Detector_Frame(Zone_Limits[0], Zone_Limits[1], Zone_Limits[2], Zone_Limits[3]);
    } else if (v.Mouse_Mode == 1) {
        const float start[2] = {x0, y0}, end[2] = {x, y};
        lkrn_dense_matrix::Dense_Matrix<float> points;
        // Each column of the result is one point, x in row 0 and y in row 1. The loop is bounded
        // by the columns returned, so a shorter result leaves the remaining Cut_Points untouched.
        lkrn_math_general::points_in_line2d(start, end, 50, points);
        for (std::size_t i = 0; i < 50 && i < points.cols(); ++i)
            v.Cut_Points[i] = {points(0, i), points(1, i)};
        // A handle of zero or less means no window is open; an open one is reused for the next
        // line.
        if (v.Cut_Window <= 0)
            w::WindowOpenChild(v.Cut_Window, -1, -1, 220, 280, "");
        Redraw_Detector_View();
    } else if (v.Mouse_Mode == 2) {
        Zone_Limits = zoom_limits(x, y, x0, y0);
        if (v.View3D_Window <= 0)
            w::WindowOpenChild(v.View3D_Window, -1, -1, 220, 280, "");
        Redraw_Detector_View();
    }
}

} // namespace

bool Point_In_Plot_Limits(float x, float y) {
    return x >= Plot_Limits[0] && x <= Plot_Limits[1] && y >= Plot_Limits[2] && y <= Plot_Limits[3];
}

std::array<std::optional<std::string>, 4> Cursor_Readout(float x, float y) {
    auto &v = Detector_View;
    std::array<std::optional<std::string>, 4> parts;
    if (!Point_In_Plot_Limits(x, y)) {
        // Blanks, not empty values: an empty value would leave the last reading standing while the
        // pointer is outside the plot.
        parts.fill(std::string(" "));
        return parts;
    }
    if (v.Display_Mode == 1) {
        parts[0] = " Numor= " + write_fmt("(i8)", {v.Cur_Numor});
        parts[1] = " Frame= " + write_fmt("(i4)", {nint(x)});
        parts[2] = " Int= " + write_fmt("(f10.2)", {y});
        return parts;
    }
    parts[2] = " X= " + write_fmt("(f10.4)", {x});
    parts[3] = " Y= " + write_fmt("(f10.4)", {y});
    int i = 0, j = 0;
    // Indices count from 1 in both views. Pixel centres lie on whole numbers, so x = 12.4 reads
    // column 12; in a section the index comes from a search in the axis values.
    if (!v.Recip_View) {
        i = nint(x);
        j = nint(y);
    } else {
        const std::vector<float> &xa = v.View_Along_L || v.View_Along_K ? v.H_Values : v.K_Values;
        const std::vector<float> &ya = v.View_Along_L ? v.K_Values : v.L_Values;
        i = locate_rb(xa, x);
        j = locate_rb(ya, y);
    }
    const auto &img = v.Detector_Image;
    if (i >= 1 && j >= 1 && i <= static_cast<int>(img.rows()) && j <= static_cast<int>(img.cols()))
        parts[1] = " Int= " + write_fmt("(f10.2)", {img(static_cast<std::size_t>(i - 1),
                                                        static_cast<std::size_t>(j - 1))});
    if (v.Instr_Known) {
        // The third index comes from the axis the section is cut across, at Cur_Frame counted from
        // 1. Viewed along K with Cur_Frame 3, the pointer (1.2, 0.5) reads (1.2, K_Values[2],
        // 0.5). A frame outside the axis gives 0.
        auto at = [&](const std::vector<float> &a) {
            return v.Cur_Frame >= 1 && v.Cur_Frame <= static_cast<int>(a.size())
                       ? a[static_cast<std::size_t>(v.Cur_Frame - 1)]
                       : 0.0f;
        };
        if (v.Recip_View && v.View_Along_L) {
            v.Last_HKL = {x, y, at(v.L_Values)};
        } else if (v.Recip_View && v.View_Along_K) {
            v.Last_HKL = {x, at(v.K_Values), y};
        } else if (v.Recip_View) {
            v.Last_HKL = {at(v.H_Values), x, y};
        } else if (const auto *num = v.current_numor()) {
            const lkrn_vec3::Vec3 q = Pixel_HKL(i, j, v.Cur_Frame, *num);
            v.Last_HKL = {q[0], q[1], q[2]};
        }
        parts[0] = " Last (h,k,l)-real :" +
                   write_fmt("(3f10.3)", {v.Last_HKL[0], v.Last_HKL[1], v.Last_HKL[2]});
    }
    return parts;
}

void Detector_Mouse_Event() {
    auto &v = Detector_View;
    const auto &m = Detector_Message;
    float x = m.gx, y = m.gy;
    // Only the position used for limits and read-out is converted to curve units; the band keeps
    // the graphics units of the message.
    if (v.Display_Mode == 1 && m.win == v.Draw_Pane)
        w::IPgUnitsFromGrUnits(m.gx, m.gy, x, y);
    const std::array<float, 2> pointer{m.gx, m.gy};
    switch (Detector_Message_Type) {
    case w::MouseButDown:
        if (m.value1 == 1 && m.win == v.Draw_Pane && Point_In_Plot_Limits(x, y)) {
            w::WMessageEnable(w::MouseButUp, 1);
            v.Band_Active = 1;
            w::IGrSelect(w::DrawWin, v.Draw_Pane);
            w::IGrColourN(Yellow);
            w::IGrLineWidth(2);
            w::IGrPlotMode(w::PlotXOR);
            w::IGrFillPattern(w::FillOutline);
            // The band starts with no extent but is drawn at once, so that the first move has
            // something to erase. Without this the XOR pairs would be out of step and leave
            // traces.
            v.Band_Start = v.Band_End = pointer;
            draw_band(v.Band_Start, v.Band_End);
        } else if (m.value1 == 3 && m.win == v.Draw_Pane) {
            if (v.Display_Mode != 0)
                return;
            Zone_Limits = full_limits();
            Plot_Detector_Frame(Zone_Limits[0], Zone_Limits[1], Zone_Limits[2], Zone_Limits[3]);
        } else if (m.value1 == 3 && m.win == v.Cut_Window && v.Cut_Window > 0) {
            w::WindowCloseChild(v.Cut_Window);
            // The handle must be reset, because button_up opens a new window only when it is not
            // positive.
            v.Cut_Window = -1;
        } else if (m.value1 == 3 && m.win == v.View3D_Window && v.View3D_Window > 0) {
            Close_View3D_Window();
        }
        return;
    case w::MouseButUp:
        if (v.Band_Active == 1)
            button_up(x, y);
        return;
    case w::MouseMove:
        if (m.win != v.Draw_Pane)
            return;
        if (v.Band_Active == 1) {
            // Old band off, new band on, and only then is the new end stored, ready for the next
            // erasing.
            draw_band(v.Band_Start, v.Band_End);
            draw_band(v.Band_Start, pointer);
            v.Band_End = pointer;
        }
        status(Cursor_Readout(x, y));
        return;
    default:
        return;
    }
}

} // namespace lkrn_plotter::detector

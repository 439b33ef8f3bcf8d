/*
 * Lets the user scan a folder for profiles, step through those that could be read and zoom into
 * the one drawn. Messages enter through ihand_winqvprf, which passes toolbar buttons to the scan,
 * step, add and close functions and mouse messages to the zoom. They share the QuickView record:
 * the scan fills the name list, reading a file fills pattern and info, set_full_window derives the
 * axis limits and redraw plots them. Drawing goes to a backing bitmap, which show_bitmap puts on
 * the window. The window must be open, with its handle in Plot_State, before anything is drawn.
 */
#include "plotter/window/quick_view.h"

#include <algorithm>
#include <cmath>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/drawing/plot_graphics.h"
#include "plotter/files/prf_reader.h"
#include "plotter/files/xspace.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rn = lkrn_runtime;
using lkrn_gui_messages::Error_Message;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr char CR = '\r';
constexpr int Max_Files = 2000;
// Colours are packed as red + 256 * green + 65536 * blue, so Yellow is 255 + 65280 = 65535 and
// Dark_Green is 32768.
constexpr int Blue = 255 * 65536, Dark_Green = 128 * 256, Yellow = 255 + 255 * 256;

auto &qv = QuickView;

int handle() {
    return Plot_State.QuickViewWindow;
}

// A text shorter than n comes back whole. Folder and unreadable are kept within 250 characters
// this way.
std::string cut(std::string_view s, std::size_t n) {
    return std::string(s.substr(0, std::min(s.size(), n)));
}

// The quick view is selected first, because the text goes to the status bar of the current window.
void status(int part, std::string_view text) {
    w::WindowSelect(handle());
    w::WindowOutStatusBar(part, text);
}

void buttons(int previous, int next) {
    w::WMenuSetState(QuickView_Previous, w::ItemEnabled, previous);
    w::WMenuSetState(QuickView_Next, w::ItemEnabled, next);
}

// Page units on the window itself, which the mouse messages then report.
void window_page_units() {
    const auto &s = Plot_State;
    w::WindowSelect(handle());
    w::IGrSelect(w::DrawWin, handle());
    // The area covers the whole window, so a mouse position is a point of the full page and not of
    // the axes frame; to_data depends on this.
    w::IGrArea(0, 0, 1, 1);
    w::IGrUnits(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
}

void show_bitmap() {
    window_page_units();
    // Handle 0 means that no bitmap exists, and then only the units are set. On return the window,
    // not the bitmap, is the drawing target.
    if (Plot_State.QuickViewBitmap != 0)
        w::WBitmapPut(Plot_State.QuickViewBitmap);
}

// A fresh backing bitmap of the window's size, selected for drawing in page units.
void new_bitmap() {
    auto &s = Plot_State;
    w::WindowSelect(handle());
    w::IGrSelect(w::DrawWin, handle());
    // The old bitmap goes before its handle is overwritten, otherwise every redraw would leave one
    // behind.
    if (s.QuickViewBitmap != 0)
        w::WBitmapDestroy(s.QuickViewBitmap);
    // The size is read anew each time, so a redraw after a resize fits the window; the lower bound
    // of 1 keeps the bitmap valid when the window reports no width or height.
    w::WBitmapCreate(s.QuickViewBitmap, std::max(1, w::WInfoWindowWidth(handle())),
                     std::max(1, w::WInfoWindowHeight(handle())));
    // From here drawing goes to the bitmap and is not seen until show_bitmap is called.
    w::IGrSelect(w::DrawBitmap, s.QuickViewBitmap);
    Select_Page();
}

// The number is padded with zeros to three digits: 7 gives "007".
std::string count_text(int n) {
    return rn::write_fmt("(i3.3)", {n});
}

// The temperature comes in kelvin and is shown in both scales: 300 gives "300.00 K" and "26.84 C",
// each right-aligned in eight places.
std::string temperature_text(float t) {
    return rn::write_fmt("(a,f8.2,a,f8.2,a)", {"   Temperature: ", t, " K -- ", t - 273.16f, " C"});
}

// Reads a file of the folder into the records given; the reader's message on failure.
bool read_into(const std::string &name, Diffraction_Pattern &p, Profile_Info &info,
               std::string &message) {
    const std::string path = std::string(trim_right(qv.folder)) + Plot_Config.PathSeparator +
                             std::string(trim_right(name));
    // The status starts as a failure, so only a reader that sets it to 0 counts as success.
    int st = -1;
    Read_Prf_File(path, p, info, st, message, 250);
    return st == 0;
}

void set_full_window() {
    const auto &p = qv.pattern;
    // A fifth of the intensity range is added below the lowest point, to make room for the
    // difference curve and the reflection ticks. With y from 0 to 1000 the window runs from -200
    // to 1000, and the difference curve has its zero at -140.
    qv.full = {p.x_min, p.x_max, p.y_min - 0.2f * (p.y_max - p.y_min), p.y_max};
    qv.window = qv.full;
}

void status_of_current() {
    // current counts from 1 and temperatures runs parallel to valid, so the list must not be empty
    // here. Folder and file name come from qv.info, which therefore has to be read before this
    // call.
    const std::size_t k = static_cast<std::size_t>(qv.current - 1);
    status(1, std::string(trim_right(qv.info.file_folder)) + Plot_Config.PathSeparator +
                  std::string(trim_right(qv.info.file_name)) +
                  std::string(trim_right(qv.temperatures[k])));
}

void redraw() {
    // The plot function takes its limits by reference, so these are the elements of qv.window
    // themselves and not copies.
    auto &a = qv.window;
    Plot_QuickView_Profile(a[0], a[1], a[2], a[3]);
}

// Rebuilds the list of valid names from a chosen folder and shows the first profile. Every file is
// read once in full to find out whether it is readable and to get its temperature. Cancelling the
// folder dialog returns before anything is changed.
void scan_folder() {
    std::string folder;
    w::WSelectDir(0, folder, "Select Directory to Search");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    qv.folder = cut(trim(folder), 250);
    // The three lists are emptied together, because valid and temperatures must keep the same
    // length and order.
    qv.unreadable.clear();
    qv.valid.clear();
    qv.temperatures.clear();
    std::vector<std::string> files = rn::files_matching(qv.folder, "*.prf");
    const std::vector<std::string> zlt = rn::files_matching(qv.folder, "*.zlt");
    if (files.empty() && zlt.empty()) {
        Error_Message("No PRF/ZLT file in the selected directory ");
        return;
    }
    // The limit applies to both kinds of file together and is tested before any file is read.
    if (files.size() + zlt.size() > Max_Files) {
        Error_Message("Too many PRF/ZLT (> 400) files in the selected directory ");
        return;
    }
    // The .zlt names follow all the .prf names, and stepping through the profiles keeps that
    // order.
    files.insert(files.end(), zlt.begin(), zlt.end());

    w::WDialogLoad(QuickView_Progress_Dialog);
    w::WDialogRangeProgressBar(QuickView_Progress_Bar, 1, static_cast<int>(files.size()));
    w::WDialogShow(-1, -1, 0, w::Modeless);
    std::string message;
    for (std::size_t k = 0; k < files.size(); ++k) {
        w::WDialogSelect(QuickView_Progress_Dialog);
        w::WDialogPutProgressBar(QuickView_Progress_Bar, static_cast<int>(k) + 1);
        if (!read_into(files[k], qv.pattern, qv.info, message)) {
            // Each name is put after a carriage return, so the message box shows one per line. The
            // text is cut at 250 characters, so a long list loses its last names.
            qv.unreadable = cut(std::string(trim_right(qv.unreadable)) + CR + files[k], 250);
            continue;
        }
        // Name and temperature are added as a pair and only after a good read, which keeps one
        // index valid for both lists.
        qv.valid.push_back(cut(files[k], 200));
        qv.temperatures.push_back(temperature_text(qv.pattern.sample_temperature));
    }
    w::WDialogUnload(QuickView_Progress_Dialog);
    show_bitmap();
    // The sizes differ as soon as one file failed. This is only a notice, and the readable files
    // are still shown.
    if (qv.valid.size() != files.size())
        w::WMessageBox(w::OKOnly, w::InformationIcon, 1,
                       cut("Unkown format files:" + std::string(1, CR) + qv.unreadable, 250),
                       "Attention");
    const std::string count = count_text(static_cast<int>(qv.valid.size()));
    if (qv.valid.empty()) {
        buttons(0, 0);
        Error_Message("No valid PRF file in the selected directory");
        return;
    }
    qv.current = 1;
    // The first profile has nothing before it, and Next is of use only with a second valid file.
    buttons(0, qv.valid.size() > 1 ? 1 : 0);
    w::WMenuSetState(QuickView_Add, w::ItemEnabled, 1);
    // The loop read every file into this same record, so the first one has to be read again before
    // it is shown.
    read_into(qv.valid[0], qv.pattern, qv.info, message);
    status_of_current();
    status(2, "( 1 / " + std::string(trim_right(count)) + " )");
    // The limits come from the pattern just read, so this must follow the read and precede the
    // redraw.
    set_full_window();
    redraw();
    w::WMessageEnable(w::MouseMove, 1);
    w::WMessageEnable(w::MouseButDown, 1);
    // Button releases matter only during a drag; mouse() turns them on when a drag starts and off
    // when it ends.
    w::WMessageEnable(w::MouseButUp, 0);
}

void step(int by) {
    const int n = static_cast<int>(qv.valid.size());
    if (n == 0)
        return;
    // The index stops at both ends and does not wrap: on file 3 of 3 a step of 1 stays at 3.
    qv.current = std::clamp(qv.current + by, 1, n);
    buttons(qv.current == 1 ? 0 : 1, qv.current == n ? 0 : 1);
    // A file that no longer reads leaves the last profile shown, with the reason.
    Diffraction_Pattern p;
    Profile_Info info;
    std::string message;
    // Reading into local records protects the shown profile, because a reader that fails halfway
    // could already have changed its target.
    if (read_into(qv.valid[static_cast<std::size_t>(qv.current - 1)], p, info, message)) {
        qv.pattern = std::move(p);
        qv.info = std::move(info);
        status_of_current();
    } else {
        status(1, trim_right(message));
    }
    status(2, "( " + std::string(trim_right(count_text(qv.current))) + " / " +
                  std::string(trim_right(count_text(n))) + " )");
    // The zoom of the previous file is dropped, and each step shows the full range.
    set_full_window();
    redraw();
}

// Copies the shown profile into the main window's list, either over the PRF profile already there,
// after a question, or into a new slot. The quick view keeps its own record, so stepping on later
// does not change the main plot.
void add_to_main() {
    auto &l = Profile_List;
    const std::string mode(trim(Plot_State.PlotMode));
    if (mode != "single" && mode != "multi" && mode != "none") {
        w::WMessageBox(w::OKOnly, w::StopIcon, 1,
                       std::string("Unable to add profile to main") + CR +
                           "window in mode 2D contour, 3D, 3D Surf" + CR + "or fitting",
                       "Warning");
        return;
    }
    // A free slot is needed only when no PRF profile is loaded, since otherwise an existing slot
    // is overwritten.
    if (!l.PrfLoaded && l.nperfiles >= Max_Profiles) {
        Error_Message(Max_Profiles_Message);
        return;
    }
    w::WindowSelect(0);
    int flag = -1;
    std::string message;
    Check_Profile_Xspace(qv.pattern, qv.info, flag, message, 200);
    w::WindowSelect(handle());
    // Any odd flag refuses the profile and an even one lets it pass. The starting value -1 refuses
    // as well, because -1 % 2 is -1 in C++.
    if (flag % 2 != 0) {
        Error_Message(std::string(trim_right(message)));
        return;
    }
    if (l.PrfLoaded) {
        // ProfilePRFactive counts from 1. A value of 0 would turn into a huge unsigned index in
        // the next step, so it is reported first.
        if (l.ProfilePRFactive < 1)
            Plot_Fault("Fault /vuviz_win_qvprf/ihand_winqvprf/20");
        const std::size_t a = static_cast<std::size_t>(l.ProfilePRFactive - 1);
        w::WMessageBox(w::YesNo, w::ExclamationIcon, 2,
                       std::string("The main window contain a PRF profile:") + CR + CR +
                           std::string(trim_right(l.ProfileInfos[a].file_name)) + CR + CR +
                           "Do you want overwrite this profile?",
                       "Warning");
        // Any answer but Yes leaves the main window's profile as it was.
        if (w::WInfoDialog(w::ExitButtonCommon) != 1)
            return;
        Copy_Profile(qv.pattern, l.Profiles[a]);
        Copy_Profile_Info(qv.info, l.ProfileInfos[a]);
    } else {
        // The old count is the zero-based index of the new slot: with 2 profiles loaded the new
        // one goes to index 2 and the count becomes 3.
        const std::size_t k = static_cast<std::size_t>(l.nperfiles++);
        l.PrfLoaded = true;
        Copy_Profile(qv.pattern, l.Profiles[k]);
        Copy_Profile_Info(qv.info, l.ProfileInfos[k]);
    }
    Plot_ReMake();
}

// request is true when the window itself asks to be closed and false for the toolbar button.
void close_window(bool request) {
    if (request && trim(Plot_State.PlotMode) == "none") {
        w::WMessageEnable(w::MouseMove, 0);
        w::WMessageEnable(w::MouseButUp, 0);
        w::WMessageEnable(w::MouseButDown, 0);
    }
    w::WindowSelect(0);
    w::WMenuSetState(40030, w::ItemEnabled, 1);
    w::WindowCloseChild(handle());
    auto &s = Plot_State;
    if (s.QuickViewBitmap != 0)
        w::WBitmapDestroy(s.QuickViewBitmap);
    // The handle must return to 0, because show_bitmap and new_bitmap take any other value for a
    // living bitmap.
    s.QuickViewBitmap = 0;
    s.QuickViewOpen = false;
}

// Page units to the data units of the plotted window.
void to_data(float gx, float gy, float &x, float &y) {
    const auto &s = Plot_State;
    const auto &a = qv.plotted;
    // The position becomes a fraction of the page and then a fraction of the axes frame. With the
    // frame from 0.1 to 0.9, a point at half the page width gives (0.5 - 0.1) / 0.8 = 0.5, and on
    // an axis from 10 to 110 that is x = 60. The page is taken to start at 0. Points outside the
    // frame give values beyond the axis and are not clamped.
    const float fx = (gx / s.PageXmax - s.AreaXlow) / (s.AreaXhigh - s.AreaXlow);
    const float fy = (gy / s.PageYmax - s.AreaYlow) / (s.AreaYhigh - s.AreaYlow);
    x = a[0] + fx * (a[1] - a[0]);
    y = a[2] + fy * (a[3] - a[2]);
}

// The zoom box drawn on the window so that drawing it again wipes it.
void xor_box() {
    // The window has to be the target here, since the box lies over the picture and must never
    // enter the backing bitmap.
    window_page_units();
    w::IGrPlotMode(w::PlotXOR);
    w::IGrColourN(Yellow);
    w::IGrFillPattern(w::FillOutline);
    w::IGrRectangle(qv.box[0], qv.box[1], qv.box[2], qv.box[3]);
    // Normal mode is restored, otherwise later drawing would be combined with what lies under it.
    w::IGrPlotMode(w::PlotNormal);
}

void mouse(int kind, const w::Win_Message &m) {
    // Without a valid profile there are no plotted limits to convert to or zoom into.
    if (qv.valid.empty())
        return;
    if (kind == w::MouseMove) {
        float x = 0, y = 0;
        to_data(m.gx, m.gy, x, y);
        const auto &a = qv.plotted;
        if (x >= a[0] && x <= a[1] && y >= a[2] && y <= a[3]) {
            status(3, "X= " + std::string(trim_right(rn::write_fmt("(f12.4)", {x}))));
            status(4, "Y= " + std::string(trim_right(rn::write_fmt("(f12.1)", {y}))));
        } else {
            status(3, " ");
            status(4, " ");
        }
        if (qv.dragging == 1) {
            // The first call wipes the old box and must come before the corner moves. With the
            // corner changed first, the old outline would stay on the window.
            xor_box();
            qv.box[2] = m.gx;
            qv.box[3] = m.gy;
            xor_box();
        }
    } else if (kind == w::MouseButDown && m.value1 == 1) {
        w::WMessageEnable(w::MouseButUp, 1);
        qv.dragging = 1;
        // Both corners start at the same point; the first stays fixed while the second follows the
        // mouse.
        qv.box = {m.gx, m.gy, m.gx, m.gy};
        w::WCursorShape(w::CurCrossHair);
        xor_box();
    } else if (kind == w::MouseButUp && qv.dragging == 1) {
        w::WMessageEnable(w::MouseButUp, 0);
        qv.dragging = 0;
        xor_box();
        w::WCursorShape(w::CurArrow);
        float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        to_data(qv.box[0], qv.box[1], x1, y1);
        to_data(qv.box[2], qv.box[3], x2, y2);
        // A drag no wider than 0.02 in x counts as a plain click and keeps the present limits.
        // Otherwise the corners are sorted, so a drag from x = 40 back to x = 30 also gives 30 to
        // 40.
        if (std::abs(x1 - x2) > 0.02f)
            qv.window = {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
        else
            qv.window = qv.plotted;
        redraw();
    } else if (kind == w::MouseButDown && m.value1 == 3) {
        // Button 3 undoes all zooming in one go, back to the limits set when the file was loaded.
        qv.window = qv.full;
        redraw();
    }
}

void draw_axis_titles() {
    const auto &s = Plot_State;
    const auto &pref = Plot_Preferences;
    const std::string var(trim(qv.pattern.scattering_variable));
    // An unknown variable gives blank titles. For "mono" the intensity is on the x axis and the
    // difference on the y axis.
    const char *xt = var == "2theta" ? "2Theta"
                     : var == "TOF"  ? "TOF (usec)"
                     : var == "mono" ? "Intensity (arb. units)"
                                     : " ";
    const char *yt = var == "2theta" || var == "TOF" ? "Intensity (arb. units)"
                     : var == "mono"                 ? "Fcalc. - Fobs."
                                                     : " ";
    Text_Style style = pref.xscale_style;
    // The titles take the font of the scale numbers but the colour of the x label.
    style.colour = pref.xlabel_style.colour;
    Select_Text_Style(style);
    w::IGrCharJustify('C');
    // The positions are fractions of the page, so page units must be selected before this call.
    w::IGrCharOut(0.5f * (s.AreaXlow + s.AreaXhigh) * s.PageXmax,
                  s.AreaYlow * s.PageYmax - 0.1f * s.PageYmax, xt);
    w::IGrCharRotate(90.0f);
    w::IGrCharOut(s.AreaXlow * s.PageXmax - 0.09f * s.PageXmax,
                  0.5f * (s.AreaYlow + s.AreaYhigh) * s.PageYmax, yt);
    // Rotation and justification are reset, because they would carry over to the next text drawn.
    w::IGrCharRotate(0);
    w::IGrCharJustify('L');
}

} // namespace

// Fills the window with the background colour and a hint. It stands in for the plot as long as no
// valid file is listed, also after a resize.
void Draw_QuickView_Prompt() {
    const auto &s = Plot_State;
    new_bitmap();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(Plot_Preferences.qv_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrFillPattern(w::FillOutline);
    w::IGrColourN(0);
    w::IGrCharJustify('C');
    w::IGrCharOut(0.5f * (s.PageXmin + s.PageXmax), 0.5f * (s.PageYmin + s.PageYmax),
                  "Select the directory to view");
    w::IGrCharJustify('L');
    show_bitmap();
}

void Open_QuickView_Window() {
    auto &s = Plot_State;
    // The handle is written straight into Plot_State, where handle() finds it, so this call comes
    // before all others.
    w::WindowOpenChild(s.QuickViewWindow, -1, -1, 400, 300, "Quick View PRF Window");
    w::WMenuToolbar(QuickView_Toolbar);
    // Folder and file, index, x and y.
    const std::array<int, 4> parts = {5000, 1500, 1750, 1750};
    w::WindowStatusBarParts(parts);
    // Previous, Next and Add stay off until a scan has found a readable profile.
    w::WMenuSetState(QuickView_Previous, w::ItemEnabled, 0);
    w::WMenuSetState(QuickView_Next, w::ItemEnabled, 0);
    w::WMenuSetState(QuickView_Add, w::ItemEnabled, 0);
    Draw_QuickView_Prompt();
}

// Draws the current record between the given limits: background, curves, reflection ticks and
// excluded regions in data units, then frame, title and scales in page units. The limits are read
// but not changed.
void Plot_QuickView_Profile(float &x1, float &x2, float &y1, float &y2) {
    const auto &s = Plot_State;
    auto &pref = Plot_Preferences;
    const auto &p = qv.pattern;
    const auto &info = qv.info;
    w::WMessageEnable(w::MouseMove, 1);
    // The limits are kept for to_data, which must convert mouse positions with what is on the
    // screen.
    qv.plotted = {x1, x2, y1, y2};
    new_bitmap();
    // This is the height at which a difference of zero is drawn, 14 % of the intensity range below
    // the lowest point.
    const float offset = p.y_min - 0.14f * (p.y_max - p.y_min);
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(pref.qv_background);
    w::IGrRectangle(s.PageXmin, s.PageYmin, s.PageXmax, s.PageYmax);
    w::IGrColourN(pref.qv_foreground);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    w::IGrFillPattern(w::FillOutline);

    // A window of no width or height cannot be drawn.
    const float xa = x1, xb = x2 > x1 ? x2 : x1 + 1, ya = y1, yb = y2 > y1 ? y2 : y1 + 1;
    Select_Plot_Area(xa, xb, ya, yb);
    w::IGrClipRectangle(xa, ya, xb, yb);
    const bool mono = trim(info.kind) == "MONO";
    // The count is held to the length of x, in case npts promises more points than were stored.
    const int n = std::min<int>(p.npts, static_cast<int>(p.x.size()));
    const auto &slot = pref.curves[0];
    if (n > 0 && static_cast<int>(p.y.size()) >= n) {
        w::IGrColourN(slot.marker_colour);
        Draw_Curve_Markers(p.x, p.y, n, xa, xb, slot.marker_type, slot.marker_size);
        // Single-crystal style "MONO" data get markers only, since a line between unrelated points
        // would mean nothing.
        if (!mono) {
            w::IGrColourN(slot.line_colour);
            Draw_Curve_Line(p.x, p.y, n, xa, xb);
        }
    }
    if (n > 0 && static_cast<int>(p.calculated.size()) >= n) {
        w::IGrColourN(pref.ycalc.colour);
        if (mono) {
            Draw_Curve_Markers(p.x, p.calculated, n, xa, xb, slot.marker_type, slot.marker_size);
        } else {
            w::IGrLineWidth(static_cast<float>(pref.ycalc.line_width));
            Draw_Curve_Line(p.x, p.calculated, n, xa, xb);
            w::IGrLineWidth(1);
        }
        std::vector<float> diff(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < diff.size(); ++i)
            diff[i] = p.y[i] - p.calculated[i] + offset;
        if (mono) {
            w::IGrColourN(pref.ydiff.colour);
            Draw_Curve_Markers(p.x, diff, n, xa, xb, slot.marker_type, slot.marker_size);
        } else {
            w::IGrColourN(Blue);
            Draw_Curve_Line(p.x, diff, n, xa, xb);
        }
    }
    w::IGrColourN(Dark_Green);
    const std::size_t nref = std::min(info.position.size(), info.phase.size());
    for (std::size_t k = 0; k < nref; ++k) {
        // Each phase has its own row of ticks. With y from 0 to 1000 offset is -140, so phase 1
        // runs from -42 to -53.9 and phase 2 from -56 to -67.9.
        const float level = 0.3f + 0.1f * static_cast<float>(info.phase[k] - 1);
        const float pos = info.position[k];
        // Ticks at or beyond the x limits, or starting at or below the lower edge, are left out.
        // The negated test also drops a position that is not a number.
        if (!(x1 < pos && pos < x2 && y1 < offset * level))
            continue;
        float top = offset * (level + 0.085f);
        // A tick that starts inside the window but would end below it is shortened to the lower
        // edge.
        if (!(top > y1))
            top = y1;
        w::IGrJoin(pos, offset * level, pos, top);
    }
    // The regions are filled over the curves in the plot's own foreground colour, which hides the
    // points there; this has to come after the curves.
    if (pref.qv_show_excluded) {
        pref.qv_excluded_colour = pref.qv_foreground;
        w::IGrColourN(pref.qv_excluded_colour);
        w::IGrFillPattern(w::FillSolid);
        for (int e = 0; e < info.nexcl; ++e)
            w::IGrRectangle(info.excl_low[static_cast<std::size_t>(e)], ya,
                            info.excl_high[static_cast<std::size_t>(e)], yb);
        w::IGrFillPattern(w::FillOutline);
    }
    // Clipping ends and page units return before the frame and texts, because title and scale
    // numbers lie outside the axes.
    w::IGrClipOff();
    Select_Page();
    w::IGrColourN(0);
    w::IGrRectangle(s.AreaXlow * s.PageXmax, s.AreaYlow * s.PageYmax, s.AreaXhigh * s.PageXmax,
                    s.AreaYhigh * s.PageYmax);
    Select_Text_Style(pref.title_style);
    Draw_Fitted_Title(0.5f * s.PageXmax, s.AreaYhigh * s.PageYmax + 0.03f * s.PageYmax, 'C',
                      trim_right(p.title), Get_Font_Width(pref.title_style.size),
                      Get_Font_Height(pref.title_style.size));
    w::IGrCharJustify('L');
    Text_Style scale = pref.xscale_style;
    scale.colour = pref.xlabel_style.colour;
    Draw_X_Scale(xa, xb, scale);
    Draw_Y_Scale(ya, yb, scale);
    draw_axis_titles();
    // This brings the finished bitmap to the window and leaves the window in page units for the
    // next mouse message.
    show_bitmap();
}

void ihand_winqvprf() {
    const int kind = Kit_Message.kind;
    const w::Win_Message &m = Kit_Message.message;
    switch (kind) {
    case w::MenuSelect:
        switch (m.value1) {
        case QuickView_Scan:
            scan_folder();
            break;
        case QuickView_Previous:
            step(-1);
            break;
        case QuickView_Next:
            step(1);
            break;
        case QuickView_Add:
            add_to_main();
            break;
        case QuickView_Close:
            close_window(false);
            break;
        default:
            break;
        }
        break;
    case w::CloseRequest:
        close_window(true);
        break;
    case w::Expose:
        // An uncovered window only gets its bitmap back; nothing is computed again.
        show_bitmap();
        break;
    case w::Resize:
        // A new size needs a new bitmap, so the picture is drawn again with the current zoom.
        if (!qv.valid.empty())
            redraw();
        else
            Draw_QuickView_Prompt();
        break;
    case w::MouseMove:
    case w::MouseButDown:
    case w::MouseButUp:
        mouse(kind, m);
        break;
    default:
        break;
    }
}

// The button numbers are those ihand_winqvprf switches on, and the progress dialog is the one
// scan_folder loads, so they must change together.
void Register_QuickView_Resources() {
    kit::Toolbar_Resource t;
    t.number = QuickView_Toolbar;
    t.pictures = "curvista-2006";
    t.button_width = 16;
    t.buttons = {{QuickView_Scan, "Select the directory to view"},
                 {0, ""},
                 {QuickView_Previous, "Previous file"},
                 {QuickView_Next, "Next file"},
                 {0, ""},
                 {QuickView_Add, "Set PRF file to Main Window"},
                 {0, ""},
                 {QuickView_Close, "Close QuickView PRF window"}};
    kit::register_toolbar(t);
    kit::Dialog_Resource r;
    r.number = QuickView_Progress_Dialog;
    r.caption = "Analizing directory for PRF files";
    r.fields.push_back({QuickView_Progress_Bar, kit::Field_Kind::Progress_Bar, ""});
    kit::register_dialog(r);
}

} // namespace lkrn_plotter

/*
 * Handles the mouse over the 2D plot: cursor readout, zoom band, clicks, spectral line cursors,
 * reflection search and plot dragging. MouseMovement_Default and MouseMovement_DragPlot read the
 * current message from Kit_Message, convert the cursor to plot units with Cursor_Graphics and
 * Graphics_To_Plot, and act on the shared Plot_State and Mouse_State. A band starts at the left
 * press, is erased and redrawn by XOR on each move, and ends in left_release, which zooms or
 * treats it as a click. Moves without a band go to live_search, whose finds are compared with sets
 * stored in Mouse_State so that the plot isn't refreshed on every move.
 */
#include "plotter/window/mouse_behavior.h"

#include <algorithm>
#include <cmath>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/menus/menu_states.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/mouse_edit.h"
#include "plotter/window/plot_highlights.h"
#include "plotter/window/win_root.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace mg = lkrn_math_general;
using lkrn_text::trim;

namespace {

// Colours are packed as red + 256 * green + 65536 * blue.
constexpr int Yellow = 255 + 256 * 255, Magenta = 255 + 65536 * 255, Green = 256 * 255,
              Cyan = 256 * 255 + 65536 * 255;
constexpr int Clipboard_Field = 1264, Clipboard_Close = 1267, Clipboard_Clear = 1266;
// Limits both the text built by Clipboard_Text and the dialog field registered for it, so the two
// must stay equal.
constexpr std::size_t Clipboard_Length = 10000;

// The stored mode is trimmed before an exact, case-sensitive comparison.
bool mode_is(const char *m) {
    return trim(Plot_State.PlotMode) == m;
}

std::string right_trimmed(const std::string &s) {
    return std::string(lkrn_text::trim_right(s));
}

void status(int part, const std::string &text) {
    w::WindowOutStatusBar(part, text);
}

// The limits themselves count as inside. Because the test is a negation, a NaN coordinate counts
// as inside too.
bool inside(const Plot_Window &w, float x, float y) {
    return !(x < w.xmin || x > w.xmax || y < w.ymin || y > w.ymax);
}

// Sets no plot mode itself. Under PlotXOR a second call with the same corners erases the first;
// left_release also calls it in normal mode for the final frame.
void xor_rectangle(float x1, float y1, float x2, float y2) {
    w::IGrRectangle(x1, y1, x2, y2);
}

// Every enabled spectral line at plot x of the cursor, drawn in the window's plot units.
void draw_spectral_lines(float gx) {
    const auto &s = Plot_State;
    const auto &p = Profile_List.Profiles[0];
    const Plot_Window d = Drawn_Window();
    float x = 0, y = 0;
    // Only the x result is used, so any graphics y will do.
    Graphics_To_Plot(d, gx, 0, x, y);
    const float l1 = p.conversion[0];
    // The first line is the cursor itself; the others show where the same lattice spacing would
    // appear at another wavelength, each converted from the profile's conversion[0].
    const float xs[4] = {x, Convert_2theta_Wavelength(x, l1, p.conversion[1]),
                         Convert_2theta_Wavelength(x, l1, p.conversion[3]),
                         Convert_2theta_Wavelength(x, l1, 1.4763f)};
    const int colours[4] = {Yellow, Magenta, Green, Cyan};
    Select_Plot_Area(d.xmin, d.xmax, d.ymin, d.ymax);
    for (int i = 0; i < 4; ++i) {
        if (s.SpectralLineFlags[static_cast<std::size_t>(i)] == 0)
            continue;
        w::IGrColourN(colours[i]);
        w::IGrJoin(xs[i], d.ymin, xs[i], d.ymax);
    }
    // Goes back to page units, in which the band corners and cursor positions are kept.
    Select_Page();
}

void live_search(float x, float y) {
    auto &m = Mouse_State;
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    if (Plot_Preferences.live_reflections && l.PrfLoaded && s.ShowReflections) {
        // The finds go into Mouse_State, not into locals, because a later click passes them to
        // Show_Reflections_Clipboard.
        m.found.fill(0);
        Search_PRF_Refl(x, y, m.changed, m.cleared, m.found_count, m.found);
        if (m.cleared) {
            Plot_Refresh();
        } else if (m.changed && m.found_count > 0) {
            // Profile and reflection numbers are 1-based, hence the -1 here and in the label
            // lookup.
            const auto &info = l.ProfileInfos[Checked_Prf_Profile() - 1];
            for (int i = 0; i < m.found_count; ++i) {
                const std::string &label =
                    info.label[static_cast<std::size_t>(m.found[static_cast<std::size_t>(i)] - 1)];
                m.labels[static_cast<std::size_t>(i)] = label.substr(0, 30);
            }
            // The refresh comes first to wipe the previous highlights and box; the new ones are
            // then drawn on top.
            Plot_Refresh();
            Highlight_Prf_Reflections(m.found_count, m.found);
            Draw_Info_Box(x, y, m.found_count, 30,
                          std::span<const std::string>(m.labels.data(),
                                                       static_cast<std::size_t>(m.found_count)));
        }
    }
    if (s.HklMarksShown && s.HklMarkCount >= 1) {
        // These results stay local, since no click uses them afterwards; only the stored set in
        // Mouse_State carries over to the next move.
        bool changed = false, cleared = false;
        int count = 0;
        Found_List found{};
        Search_HKLGen_Refl(x, y, changed, cleared, count, found);
        if (cleared) {
            Plot_Refresh();
        } else if (changed && count > 0) {
            std::array<std::string, Max_Found_Reflections> labels;
            for (int i = 0; i < count; ++i) {
                const auto k = static_cast<std::size_t>(found[static_cast<std::size_t>(i)] - 1);
                // A mark without a matching label gets an empty one, so the box still has a row
                // for it.
                labels[static_cast<std::size_t>(i)] = k < s.HklLabels.size() ? s.HklLabels[k] : "";
            }
            Plot_Refresh();
            Highlight_Hkl_Markers(count, found);
            Draw_Info_Box(
                x, y, count, 12,
                std::span<const std::string>(labels.data(), static_cast<std::size_t>(count)));
        }
    }
}

// The found set against the stored one, as the live labels need it.
void track_changes(Found_Set &stored, int count, const Found_List &found, bool &changed,
                   bool &cleared) {
    // At most one of the two flags is set: cleared needs an empty find, changed a non-empty one.
    changed = false;
    cleared = false;
    if (count == 0) {
        // Leaving the marks is reported once: the stored set is emptied here, so the next empty
        // find sets neither flag.
        cleared = stored.not_empty;
        stored = {};
        return;
    }
    // The first find after an empty set is a change without comparing. Later finds are compared
    // slot by slot: a stored {4, 5} against {4, 6} differs in the second slot.
    if (!stored.not_empty) {
        changed = true;
    } else {
        for (int i = 0; i < count; ++i)
            if (found[static_cast<std::size_t>(i)] != stored.list[static_cast<std::size_t>(i)])
                changed = true;
    }
    stored.list = found;
    stored.not_empty = true;
}

void calculation_click(float x1, float y1) {
    const auto &s = Plot_State;
    // The flag dates from the last mouse move, so the click counts only if that move ended inside
    // the plot.
    if (!Mouse_State.cursor_in_plot)
        return;
    switch (s.MouseEditMode) {
    case 1: {
        // Lower-casing lets "2Theta" and "TOF" match. With any other variable no editing takes
        // place, but the plot is still redrawn below.
        const std::string var =
            lkrn_string_utilities::l_case(trim(Profile_List.Profiles[0].scattering_variable));
        if (var == "2theta")
            Select_Fit_Range_And_Peaks(x1, y1, true);
        else if (var == "tof")
            Select_Fit_Range_And_Peaks(x1, y1, false);
        break;
    }
    case 2:
        Edit_Peak_List(x1, y1);
        break;
    case 3:
        Edit_Background_Points(x1, y1);
        break;
    default:
        break;
    }
    Plot_Draw();
}

// Expects PlotXOR and the band colour to be set already, because its first drawing call erases the
// band or lines left by the last move.
void left_release(float gx, float gy) {
    auto &m = Mouse_State;
    auto &s = Plot_State;
    m.band_state = 0;
    w::WMessageEnable(w::MouseButUp, 0);
    // Spectral lines neither zoom nor click: the lines are erased at their last position and the
    // function ends.
    if (s.SpectralLines) {
        draw_spectral_lines(m.band_prev_x);
        w::IGrPlotMode(w::PlotNormal);
        return;
    }
    // Erases the last band while XOR is still on; the final frame is then drawn in normal mode.
    xor_rectangle(m.band_start_x, m.band_start_y, m.band_prev_x, m.band_prev_y);
    w::IGrPlotMode(w::PlotNormal);
    xor_rectangle(m.band_start_x, m.band_start_y, gx, gy);
    m.band_prev_x = gx;
    m.band_prev_y = gy;
    const Plot_Window d = Drawn_Window();
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    Graphics_To_Plot(d, m.band_start_x, m.band_start_y, x1, y1);
    Graphics_To_Plot(d, gx, gy, x2, y2);
    // Only x is compared, in plot units, so a purely vertical drag is a click. A press at 30.000
    // released at 30.001 is a click, released at 30.010 a zoom.
    if (!Is_Click(x1, x2, 0.002f)) {
        // Sorts the corners, so a band may be drawn in any direction.
        const Plot_Window b = Band_Window(x1, y1, x2, y2);
        s.Xmin = b.xmin;
        s.Xmax = b.xmax;
        s.Ymin = b.ymin;
        s.Ymax = b.ymax;
        plot_graph2d(Profile_List.nperfiles, s.Xmin, s.Xmax, s.Ymin, s.Ymax);
        if (mode_is("calculation"))
            Plot_Draw();
        return;
    }
    // A click leaves the view at the limits already on screen.
    s.Xmin = d.xmin;
    s.Xmax = d.xmax;
    s.Ymin = d.ymin;
    s.Ymax = d.ymax;
    if (mode_is("single") || mode_is("multi")) {
        // With live reflections on, the click hands over what live_search found last; if that is
        // nothing, the clipboard function returns without opening its dialog.
        if (!Plot_Preferences.live_reflections)
            Show_Backing_Bitmap();
        else if (Profile_List.PrfLoaded && s.ShowReflections)
            Show_Reflections_Clipboard(m.found_count, m.found);
        else
            plot_graph2d(Profile_List.nperfiles, s.Xmin, s.Xmax, s.Ymin, s.Ymax);
        if (mode_is("multi")) {
            m.pointed_text = Pointed_Pattern_Text(Search_Pointed_Pattern(x1, y1));
            status(2, m.pointed_text);
        }
    } else if (mode_is("calculation")) {
        calculation_click(x1, y1);
    }
}

} // namespace

// The drawn limits are kept apart from Xmin to Ymax, which this code changes ahead of a redraw.
// Cursor positions are converted with the drawn ones so that they match what is on screen.
Plot_Window Drawn_Window() {
    const auto &s = Plot_State;
    return {s.DrawnXmin, s.DrawnXmax, s.DrawnYmin, s.DrawnYmax};
}

Plot_Window View_Window() {
    const auto &s = Plot_State;
    return {s.Xmin, s.Xmax, s.Ymin, s.Ymax};
}

void Graphics_To_Plot(const Plot_Window &win, float gx, float gy, float &x, float &y) {
    const auto &s = Plot_State;
    const double fx = (gx - s.PageXmin) / (s.PageXmax - s.PageXmin);
    const double fy = (gy - s.PageYmin) / (s.PageYmax - s.PageYmin);
    x = static_cast<float>(win.xmin +
                           (fx - s.AreaXlow) / (s.AreaXhigh - s.AreaXlow) * (win.xmax - win.xmin));
    y = static_cast<float>(win.ymin +
                           (fy - s.AreaYlow) / (s.AreaYhigh - s.AreaYlow) * (win.ymax - win.ymin));
}

// The inverse of Graphics_To_Plot for the same window, which must not have zero width or height.
void Plot_To_Graphics(const Plot_Window &win, float x, float y, float &gx, float &gy) {
    const auto &s = Plot_State;
    const double fx =
        s.AreaXlow + (x - win.xmin) / (win.xmax - win.xmin) * (s.AreaXhigh - s.AreaXlow);
    const double fy =
        s.AreaYlow + (y - win.ymin) / (win.ymax - win.ymin) * (s.AreaYhigh - s.AreaYlow);
    gx = static_cast<float>(s.PageXmin + fx * (s.PageXmax - s.PageXmin));
    gy = static_cast<float>(s.PageYmin + fy * (s.PageYmax - s.PageYmin));
}

void Cursor_Graphics(float &gx, float &gy) {
    const auto &m = Kit_Message.message;
    // The window, drawing target and page are selected before the conversion, because pixels are
    // converted to the units in force at that moment.
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    Select_Page();
    gx = m.gx;
    gy = m.gy;
    w::IGrUnitsFromPixels(m.x, m.y, gx, gy);
}

bool Is_Click(float x1, float x2, float tolerance) {
    return std::fabs(x1 - x2) <= tolerance;
}

Plot_Window Band_Window(float x1, float y1, float x2, float y2) {
    return {std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2)};
}

Plot_Window Data_Window_With_Margins() {
    const auto &s = Plot_State;
    // The margin is 5% of the height at top and bottom: data from 0 to 1000 is shown from -50 to
    // 1050. The x range gets none.
    const float span = s.DataYmax - s.DataYmin;
    return {s.DataXmin, s.DataXmax, s.DataYmin - 0.05f * span, s.DataYmax + 0.05f * span};
}

Readout Cursor_Readout(float x, float y) {
    const auto &p = Profile_List.Profiles[0];
    // N is a point index in the first profile, or 0 when it has no points; X and Y are the
    // cursor's own position, not the data's.
    const int n = p.npts > 0 ? mg::locate_r(p.x, p.npts, x) : 0;
    return {right_trimmed(" N= " + rt::write_fmt("(i6)", {n})),
            right_trimmed(" X= " + rt::write_fmt("(f12.4)", {x})),
            right_trimmed(" Y= " + rt::write_fmt("(f12.1)", {y}))};
}

void Drag_View(float px, float py, float x, float y) {
    auto &s = Plot_State;
    // The limits shift by half the cursor's movement and against it, so the plot follows the
    // cursor. Going from 40 to 38 gives dx = 1, and a view of 20 to 60 becomes 21 to 61.
    const float dx = 0.5f * (px - x), dy = 0.5f * (py - y);
    s.Xmin += dx;
    s.Xmax += dx;
    s.Ymin += dy;
    s.Ymax += dy;
}

float Convert_2theta_Wavelength(float two_theta, float source, float target) {
    // Bragg's law for a fixed spacing: the sine of theta scales with the wavelength. For 60
    // degrees with target / source = 0.5, sin 30 = 0.5 becomes 0.25, theta 14.48 and the result
    // 28.96. There is a solution only while the scaled sine is at most 1.
    return 2.0f * mg::asind_sp(target / source * mg::sind_sp(0.5f * two_theta));
}

void Search_PRF_Refl(float x, float y, bool &changed, bool &cleared, int &count,
                     Found_List &found) {
    const auto &s = Plot_State;
    const auto &l = Profile_List;
    const int p = l.ProfilePRFactive;
    // The profile is read at index p - 1 below, so p has to lie between 1 and nperfiles.
    if (p < 1)
        Plot_Fault("Fault: /vuviz_win_root/ ProfilePRFactive=0");
    if (p > l.nperfiles)
        Plot_Fault("Fault: /vuviz_win_root/ ProfilePRFactive>nperfiles");
    const auto &info = l.ProfileInfos[static_cast<std::size_t>(p - 1)];
    // Reach of the search to either side, 2% of the visible width: with a view of 10 to 110 it is
    // 2, and a cursor at 50 finds positions strictly between 48 and 52.
    const float t = 0.02f * (s.Xmax - s.Xmin);
    // The clamp keeps phases - 1 a valid index into TickBottom even when no phase is counted.
    const int phases = std::clamp(s.PhaseCount, 1, Max_Tick_Phases);
    const int nref = std::min<int>(info.nref, static_cast<int>(info.position.size()));
    count = 0;
    found.fill(0);
    // The cursor must be within the band of tick marks, from the bottom of the last phase's row to
    // the top of the first, both shifted by DiffBase.
    const bool outside = nref < 1 || x < s.Xmin || x > s.Xmax ||
                         y < s.TickBottom[static_cast<std::size_t>(phases - 1)] + s.DiffBase ||
                         y > s.TickTop[0] + s.DiffBase;
    if (!outside) {
        for (int i = 0; i < nref && count < Max_Found_Reflections; ++i) {
            const float pos = info.position[static_cast<std::size_t>(i)];
            // Reflections are stored by 1-based number, so the zeros from the fill mark unused
            // slots.
            if (x - t < pos && pos < x + t)
                found[static_cast<std::size_t>(count++)] = i + 1;
        }
    }
    // Runs for a cursor outside the band as well: the count of 0 is what makes the old highlights
    // go.
    track_changes(Mouse_State.stored_prf, count, found, changed, cleared);
}

void Search_HKLGen_Refl(float x, float y, bool &changed, bool &cleared, int &count,
                        Found_List &found) {
    const auto &s = Plot_State;
    // Half the reach of the profile search: 1% of the visible width on each side.
    const float t = 0.01f * (s.Xmax - s.Xmin);
    const int n = std::min<int>(s.HklMarkCount, static_cast<int>(s.HklMarks.size()));
    count = 0;
    found.fill(0);
    if (n >= 1 && inside(View_Window(), x, y)) {
        for (int i = 0; i < n && count < Max_Found_Reflections; ++i) {
            const Hkl_Mark &k = s.HklMarks[static_cast<std::size_t>(i)];
            // Matches only while the cursor is below the mark's y. Once the list is full, later
            // marks are ignored.
            if (x - t < k.x && k.x < x + t && y < k.y)
                found[static_cast<std::size_t>(count++)] = i + 1;
        }
    }
    track_changes(Mouse_State.stored_hkl, count, found, changed, cleared);
}

// Picks the pattern whose data point at x is vertically nearest to the cursor and returns its
// 1-based number, or 0 if no pattern covers x.
int Search_Pointed_Pattern(float x, float y) {
    const auto &l = Profile_List;
    int best = 0;
    float distance = 1.0e30f;
    for (int k = 1; k <= l.nperfiles; ++k) {
        const auto &p = l.Profiles[static_cast<std::size_t>(k - 1)];
        if (p.npts < 1 || x < p.x_min || x > p.x_max)
            continue;
        const int j = mg::locate_r(p.x, p.npts, x);
        if (j < 1)
            continue;
        const float d = std::fabs(p.y[static_cast<std::size_t>(j - 1)] - y);
        // The strict comparison gives a tie to the lower number.
        if (d < distance) {
            distance = d;
            best = k;
        }
    }
    return best;
}

// The number is right-aligned in four places, so pattern 3 has three extra blanks before it.
std::string Pointed_Pattern_Text(int p) {
    return rt::write_fmt("(a,i4)", {"Pointed Pattern ", p});
}

std::string Clipboard_Block(int n, std::span<const int> list) {
    const auto &l = Profile_List;
    const auto &info = l.ProfileInfos[static_cast<std::size_t>(Checked_Prf_Profile() - 1)];
    const std::string line_break = Plot_State.LineBreak;
    std::string block;
    for (int i = 1; i <= n; ++i) {
        // The list holds 1-based reflection numbers; each must exist in both position and label,
        // as neither lookup is checked.
        const auto r = static_cast<std::size_t>(list[static_cast<std::size_t>(i - 1)] - 1);
        std::string line = std::string(trim(rt::write_fmt("(i4)", {i}))) + ") " +
                           rt::write_fmt("(f10.4)", {info.position[r]}) +
                           std::string(lkrn_text::trim_right(info.label[r])) + line_break;
        // Each line goes in front of the earlier ones, so for n = 2 the entry numbered 2 comes
        // first.
        block = line + block;
    }
    // The cut at 2000 characters therefore drops the lowest numbers first.
    return block.substr(0, 2000);
}

std::string Clipboard_Text(const std::string &block, const std::string &previous) {
    // The new block goes on top, then a dashed line, then the earlier text, so when the length
    // limit is reached the oldest entries at the end are lost.
    std::string text = right_trimmed(block) + "---------" + Plot_State.LineBreak +
                       right_trimmed(previous.substr(0, Clipboard_Length));
    if (text.size() > Clipboard_Length)
        text.resize(Clipboard_Length);
    return text;
}

void Show_Reflections_Clipboard(int n, std::span<const int> list) {
    auto &s = Plot_State;
    // With nothing found the dialog is neither opened nor changed.
    if (n < 1)
        return;
    // The flag keeps the dialog from being loaded twice. It is modeless, so the plot keeps
    // receiving the mouse while it is open.
    if (!s.ClipboardDialogOpen) {
        s.ClipboardDialogOpen = true;
        w::WDialogLoad(Clipboard_Dialog);
        w::WDialogShow(200, 100, 0, w::Modeless);
    }
    // Selected on every call, since the two field calls below name only the field and not the
    // dialog.
    w::WDialogSelect(Clipboard_Dialog);
    std::string previous;
    w::WDialogGetString(Clipboard_Field, previous);
    w::WDialogPutString(Clipboard_Field, Clipboard_Text(Clipboard_Block(n, list), previous));
}

void MouseMovement_Default() {
    auto &m = Mouse_State;
    auto &s = Plot_State;
    const int kind = Kit_Message.kind;
    const int button = Kit_Message.message.value1;
    float gx = 0, gy = 0;
    Cursor_Graphics(gx, gy);
    const Plot_Window d = Drawn_Window();
    if (kind == w::MouseMove) {
        float x = 0, y = 0;
        Graphics_To_Plot(d, gx, gy, x, y);
        if (!inside(d, x, y)) {
            // Later clicks in calculation mode are ignored until a move back inside sets this
            // again.
            m.cursor_in_plot = false;
            Show_Point_Count();
            status(3, " ");
            status(4, " ");
        } else {
            const Readout r = Cursor_Readout(x, y);
            m.cursor_in_plot = true;
            m.n_text = r.n;
            m.x_text = r.x;
            m.y_text = r.y;
            status(2, r.n);
            status(3, r.x);
            status(4, r.y);
        }
        if (m.band_state == 1) {
            w::IGrPlotMode(w::PlotXOR);
            if (s.SpectralLines) {
                // Returns before the previous position is updated: the lines stay at their last
                // place inside the plot, and the next erase still hits them.
                if (x < d.xmin || x > d.xmax)
                    return;
                // The first call erases the old lines, the second draws the new ones.
                draw_spectral_lines(m.band_prev_x);
                draw_spectral_lines(gx);
            } else {
                w::IGrColourN(Yellow);
                xor_rectangle(m.band_start_x, m.band_start_y, m.band_prev_x, m.band_prev_y);
                xor_rectangle(m.band_start_x, m.band_start_y, gx, gy);
            }
            // Must always hold the position last drawn, or the next XOR pass would leave a trace
            // instead of erasing.
            m.band_prev_x = gx;
            m.band_prev_y = gy;
            // No live search during a band, since its refresh would wipe the band and the next
            // erase would draw it again.
            return;
        }
        live_search(x, y);
        return;
    }
    if (kind == w::MouseButDown && button == 1) {
        // Button-up messages are enabled at the press and turned off again by left_release.
        w::WMessageEnable(w::MouseButUp, 1);
        m.band_state = 1;
        m.band_start_x = m.band_prev_x = gx;
        m.band_start_y = m.band_prev_y = gy;
        w::IGrPlotMode(w::PlotXOR);
        if (s.SpectralLines) {
            draw_spectral_lines(gx);
        } else {
            w::IGrColourN(Yellow);
            w::IGrFillPattern(w::FillOutline);
            // Draws the band at zero size, so the first move has something to erase.
            xor_rectangle(m.band_start_x, m.band_start_y, m.band_prev_x, m.band_prev_y);
        }
        return;
    }
    if (kind == w::MouseButUp && button == 1) {
        w::IGrColourN(Yellow);
        // XOR has to be on before left_release, which starts by erasing.
        w::IGrPlotMode(w::PlotXOR);
        left_release(gx, gy);
        return;
    }
    if (kind == w::MouseButDown && button == 3) {
        // The right button undoes the zoom: here by going back to the full data range with
        // margins, in the other modes through Plot_ReMake.
        if (mode_is("calculation")) {
            const Plot_Window v = Data_Window_With_Margins();
            s.Xmin = v.xmin;
            s.Xmax = v.xmax;
            s.Ymin = v.ymin;
            s.Ymax = v.ymax;
            Plot_Draw();
        } else {
            Plot_ReMake();
        }
    }
}

void MouseMovement_DragPlot() {
    auto &m = Mouse_State;
    auto &s = Plot_State;
    const int kind = Kit_Message.kind;
    float gx = 0, gy = 0, x = 0, y = 0;
    Cursor_Graphics(gx, gy);
    Graphics_To_Plot(Drawn_Window(), gx, gy, x, y);
    // The limits themselves don't count, unlike in inside(). The test uses the view limits, while
    // x and y come from the drawn ones.
    const bool strictly_inside = x > s.Xmin && x < s.Xmax && y > s.Ymin && y < s.Ymax;
    if (kind == w::MouseButDown && Kit_Message.message.value1 == 1) {
        if (strictly_inside) {
            w::WMessageEnable(w::MouseButUp, 1);
            m.dragging = true;
            m.drag_prev_x = x;
            m.drag_prev_y = y;
        }
    } else if (kind == w::MouseButDown && Kit_Message.message.value1 == 3) {
        // The right button leaves move mode: the arrow cursor returns, one menu item is disabled
        // and another enabled.
        s.MoveMode = 0;
        w::WCursorShape(w::CurArrow);
        w::WMenuSetState(40113, w::ItemEnabled, 0);
        w::WMenuSetState(40105, w::ItemEnabled, 1);
    } else if (kind == w::MouseButUp) {
        w::WMessageEnable(w::MouseButUp, 0);
        m.dragging = false;
    } else if (kind == w::MouseMove) {
        // While the cursor is outside, the drag pauses but isn't ended; only the button-up does
        // that.
        if (strictly_inside && m.dragging) {
            Drag_View(m.drag_prev_x, m.drag_prev_y, x, y);
            if (!mode_is("single") && !mode_is("multi"))
                Plot_Fault(
                    "Fault /vuviz_win_root/MouseMovement_DragPlot/026 operation not permited");
            Plot_Draw();
        }
        // Updated on every move, also outside the plot, so that coming back in continues from the
        // latest position without a jump.
        m.drag_prev_x = x;
        m.drag_prev_y = y;
    }
}

// Describes the clipboard dialog that Show_Reflections_Clipboard loads by number, so it must have
// run before the first reflections are shown.
void Register_Mouse_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Clipboard_Dialog;
    d.caption = "Curvista ClipBoard";
    d.fields = {{Clipboard_Field, K::Text, ""},
                {Clipboard_Clear, K::Push_Button, "Clear"},
                {Clipboard_Close, K::Push_Button, "Close"}};
    d.companion.lengths = {{Clipboard_Field, static_cast<int>(Clipboard_Length)}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter

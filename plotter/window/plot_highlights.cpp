/*
 * Draws emphasis over the finished 2D plot: thick ticks for PRF reflections, thick lines for HKL
 * markers and a shaded label box. The two highlight functions bracket their drawing with
 * begin_highlight and end_highlight, which switch to plot units and back to page units.
 * Draw_Info_Box converts its data point to page units first and then works on the page. Nothing
 * here changes the plot state.
 */
#include "plotter/window/plot_highlights.h"

#include <algorithm>

#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/state/plot_state.h"
#include "plotter/window/mouse_behavior.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;

namespace {

constexpr int Red = 255, Pink = 255 + 65536 * 255, Box_Grey = 220 + 256 * 220 + 65536 * 220,
              White = 0xFFFFFF;

// Has to be paired with end_highlight: it leaves the line width at 3 and the plot area selected,
// and later page drawing would inherit both.
void begin_highlight(int colour) {
    const auto &s = Plot_State;
    w::WindowSelect(0);
    w::IGrSelect(w::DrawWin, 0);
    w::IGrColourN(colour);
    w::IGrLineWidth(3);
    Select_Plot_Area(s.DrawnXmin, s.DrawnXmax, s.DrawnYmin, s.DrawnYmax);
}

void end_highlight() {
    Select_Page();
    w::IGrLineWidth(1);
}

} // namespace

void Highlight_Prf_Reflections(int count, std::span<const int> refl) {
    const auto &s = Plot_State;
    if (count < 1)
        return;
    // Profile and reflection numbers count from 1, hence the subtraction here and in the loop.
    const auto &info =
        Profile_List.ProfileInfos[static_cast<std::size_t>(Checked_Prf_Profile() - 1)];
    begin_highlight(Red);
    for (int j = 0; j < count; ++j) {
        const auto r = static_cast<std::size_t>(refl[static_cast<std::size_t>(j)] - 1);
        // The phase is clamped because it indexes TickTop and TickBottom; a phase above
        // Max_Tick_Phases shares the last row.
        const int p = std::clamp(info.phase[r], 1, Max_Tick_Phases);
        const float x = info.position[r];
        w::IGrJoin(x, s.DiffBase + s.TickTop[static_cast<std::size_t>(p - 1)], x,
                   s.DiffBase + s.TickBottom[static_cast<std::size_t>(p - 1)]);
    }
    end_highlight();
}

void Highlight_Hkl_Markers(int count, std::span<const int> marks) {
    const auto &s = Plot_State;
    if (count < 1)
        return;
    begin_highlight(Pink);
    for (int j = 0; j < count; ++j) {
        const Hkl_Mark &m =
            s.HklMarks[static_cast<std::size_t>(marks[static_cast<std::size_t>(j)] - 1)];
        w::IGrJoin(m.x, s.DrawnYmin, m.x, m.y);
    }
    end_highlight();
}

// Three lines of at most 10 characters at (100, 200) give a box from (100, 200) to (160, 260).
Info_Box Info_Box_Of(float page_x, float page_y, int nlines, int maxlen) {
    return {page_x, page_y, page_x + 6.0f * static_cast<float>(maxlen),
            page_y + 20.0f * static_cast<float>(nlines)};
}

void Draw_Info_Box(float x, float y, int nlines, int maxlen, std::span<const std::string> texts) {
    if (nlines < 1)
        return;
    float px = 0, py = 0;
    Plot_To_Graphics(Drawn_Window(), x, y, px, py);
    const Info_Box b = Info_Box_Of(px, py, nlines, maxlen);
    Select_Page();
    w::IGrFillPattern(w::FillSolid);
    w::IGrColourN(Box_Grey);
    w::IGrRectangle(b.x1, b.y1, b.x2, b.y2);
    // Black along the lower and right edges and white along the left and upper ones make the grey
    // box look raised.
    w::IGrColourN(0);
    w::IGrJoin(b.x1, b.y1, b.x2, b.y1);
    w::IGrJoin(b.x2, b.y1, b.x2, b.y2);
    w::IGrColourN(White);
    w::IGrJoin(b.x1, b.y1, b.x1, b.y2);
    w::IGrJoin(b.x1, b.y2, b.x2, b.y2);
    // Characters of 0.007 by 0.015 of the page, each line centred in its 20 units.
    w::IGrColourN(0);
    w::IGrCharJustify('L');
    w::WGrTextFont(w::FfHelvetica, w::FontNormal, 0.007f, 0.015f);
    const auto &s = Plot_State;
    const float height = 0.015f * (s.PageYmax - s.PageYmin);
    for (int i = 1; i <= nlines && i <= static_cast<int>(texts.size()); ++i)
        w::IGrCharOut(b.x1 + 3.0f, b.y1 + 20.0f * (static_cast<float>(i) - 0.5f) - 0.4f * height,
                      lkrn_text::trim(texts[static_cast<std::size_t>(i - 1)]));
    w::WGrTextFontReset();
    Select_Page();
}

} // namespace lkrn_plotter

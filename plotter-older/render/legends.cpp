// The texts on the plot itself: axis legends, title and the numbered list of files with a
// sample of each curve.
#include "plotter-older/render/curvista_render.h"

#include <map>
#include <tuple>
#include <utility>

#include "gui-kit/kit_app.h"
#include "library/runtime/format.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;

std::string utf8_of(std::string_view text) {
    return rw::utf8_of_windows_1252(text);
}

rw::Window use_font(Context &gc, int font, float angle) {
    // The kit keeps every font it makes: one per stored font and angle.
    static std::map<std::pair<int, float>, rw::Window> turned;
    auto [it, added] = turned.try_emplace({font, angle}, 0);
    if (added) {
        const rw::Font_Data f = rw::font_data(font);
        it->second = rw::create_font(f.typeface, f.points > 0 ? f.points : 10, f.italic,
                                     f.underline, f.strikeout, f.bold, angle);
    }
    rw::select_font(gc, it->second);
    return it->second;
}

namespace {

std::string trimmed(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// What a title leaves free at each side of the window, as a fraction of its width.
constexpr float Title_Margin = 0.01f;

// A title too wide for the room it has (a fraction of the window) is set smaller, down to
// half its size, and what still does not fit is cut, ending in "...". The title's font
// stays selected.
void fit_title(Context &gc, std::string &t, float room) {
    float w = 0, h = 0;
    rw::text_extent_utf8(gc, t, w, h);
    if (room <= 0 || w <= room)
        return;
    const rw::Font_Data f = rw::font_data(cp::title_font);
    const int points = f.points > 0 ? f.points : 10;
    const int smaller =
        std::max((points + 1) / 2, static_cast<int>(static_cast<float>(points) * room / w));
    // The kit keeps every font it makes: one per title font, size and angle.
    static std::map<std::tuple<int, int, float>, rw::Window> fonts;
    auto [it, added] = fonts.try_emplace({cp::title_font, smaller, cp::main_legend_position[2]}, 0);
    if (added)
        it->second = rw::create_font(f.typeface, smaller, f.italic, f.underline, f.strikeout,
                                     f.bold, cp::main_legend_position[2]);
    rw::select_font(gc, it->second);
    t = lkrn_gui_kit::elided(std::move(t), room, [&gc](const std::string &text) {
        float width = 0, height = 0;
        rw::text_extent_utf8(gc, text, width, height);
        return width;
    });
}

// The standard X legends keep their stored texts; the letters the Symbol typeface gave them
// are drawn as Unicode letters in the legend's own font.
std::string x_legend_shown(const std::string &legend) {
    if (legend == "2 Theta (deg.)")
        return "2\u03B8 (\u00B0)";
    if (legend == "t.o.f. (microsec.)")
        return "t.o.f. (\u00B5sec.)";
    if (legend == "sinTheta / lambda (\xC5-1)")
        return "sin\u03B8 /\u03BB (\u00C5-1)";
    return utf8_of(legend);
}

} // namespace

void display_legendes(Context &gc) {
    const std::string x_legend = trimmed(cp::x_legend_text);
    if (!x_legend.empty()) {
        use_font(gc, cp::font_x_legend, cp::x_legend_position[2]);
        rw::draw_text_utf8(gc, x_legend_shown(x_legend), cp::x_legend_position[0],
                           cp::x_legend_position[1], cp::x_legend_color);
    }
    const std::string y_legend = trimmed(cp::y_legend_text);
    if (!y_legend.empty()) {
        use_font(gc, cp::font_y_legend, cp::y_legend_position[2]);
        rw::draw_text_utf8(gc, utf8_of(y_legend), cp::y_legend_position[0],
                           cp::y_legend_position[1], cp::y_legend_color);
    }
    const std::string title = trimmed(cp::title_text);
    if (!title.empty()) {
        use_font(gc, cp::title_font, cp::main_legend_position[2]);
        std::string t = utf8_of(title);
        float x = cp::main_legend_position[0];
        // A title placed by hand keeps its start; a centred one the middle of the window.
        fit_title(gc, t, x < 0.0f ? 1.0f - 2 * Title_Margin : 1.0f - Title_Margin - x);
        if (x < 0.0f) {
            float w = 0, h = 0;
            rw::text_extent_utf8(gc, t, w, h);
            x = 0.5f - 0.5f * w;
        }
        rw::draw_text_utf8(gc, t, x, cp::main_legend_position[1], cp::title_colour);
    }
}

namespace {

cp::pattern_features features_of(int p) {
    const bool four = cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read ||
                      cp::powder_cif_read || (cp::xnd_prf_read && cp::xnd_hkl_file);
    const bool three = cp::debvin_gra_read || (cp::xnd_prf_read && !cp::xnd_hkl_file);
    if ((four && p <= 4) || (three && p <= 3))
        return cp::PRF_pattern(p);
    if (cp::zlt_file_read && p <= 5)
        return cp::ZLT_pattern(p);
    if (cp::microstructure_plot)
        return cp::MIC_pattern(p);
    const cp::pattern_features &own = cp::pattern(p), &set = cp::set_pattern(p);
    const bool extra = cp::nb_extra_patterns != 0;
    cp::pattern_features f = set;
    if (extra || cp::color_changed)
        f.color = own.color;
    if (extra || cp::marker_changed) {
        f.marker_type = own.marker_type;
        f.marker_size = own.marker_size;
        f.style = own.style;
    }
    if (cp::pen_width_changed)
        f.pen_width = own.pen_width;
    return f;
}

std::string short_name(const std::string &path) {
    const auto slash = path.find_last_of('/');
    return trimmed(slash == std::string::npos ? path : path.substr(slash + 1));
}

} // namespace

void display_file_name(Context &gc) {
    const float x = cp::file_names_position[0], y0 = cp::file_names_position[1];
    const float angle = cp::file_names_position[2];
    std::string heading;
    int heading_colour = 0;
    if (cp::rietveld_file_loaded) {
        heading = trimmed(cp::prf_file_short_name) + ":";
        heading_colour = cp::title_colour;
    } else if (cp::zlt_file_read || instrm14_file) {
        heading = trimmed(cp::data_file_short_name) + ":";
    }
    if (!heading.empty()) {
        use_font(gc, cp::font_file_name, angle);
        rw::draw_text(gc, heading, x - 0.025f, y0 - 0.025f, heading_colour);
    }
    int k = -1;
    const int last = cp::last_drawn_pattern;
    for (int p = cp::first_drawn_pattern; cp::plot_step > 0 ? p <= last : p >= last;
         p += cp::plot_step) {
        if (p < 1 || p > cp::trace_pattern.size() || !cp::trace_pattern(p))
            continue;
        ++k;
        const float y = y0 + 0.025f * static_cast<float>(k);
        const cp::pattern_features f = features_of(p);
        const std::string name = short_name(cp::data_file(p).name);
        use_font(gc, cp::font_file_name, angle);
        rw::draw_text(gc, trimmed(lkrn_runtime::write_fmt("(I6)", {p}) + ". " + name), x, y,
                      f.color);
        if (name == "_")
            continue;
        rw::select_pen(gc, pen(f.color, f.pen_width));
        pen_x = x;
        pen_y = y + 0.01f;
        trace_symbole(gc, f.marker_type, f.marker_size, f.color);
        if (f.style >= 1 && f.style <= 3) {
            rw::select_pen(gc, pen(f.color, f.pen_width, f.style - 1));
            rw::draw_line(gc, x - 0.01f, y + 0.01f, x + 0.01f, y + 0.01f);
        }
    }
}

} // namespace curvista_render

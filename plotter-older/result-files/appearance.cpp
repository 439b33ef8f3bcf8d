// How the plotter draws, as curvista.set sets it: curve tables, 3D view, colours, frame,
// graduations, grid, text colours, legend positions and fonts.
#include <optional>
#include <string>
#include <string_view>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/fonts.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_settings {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace detail {

namespace {

// Packs red into the low byte, green into the next and blue above them, so rgb(0, 128, 0) is 128 *
// 256 = 32768. Parts must lie in 0 to 255, or they spill into the neighbouring byte.
constexpr int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

// cycle() takes its remainder by 10, so the length here and that divisor must change together. Red
// stands twice, as second and ninth entry.
constexpr int Colour_Cycle[10] = {
    rgb(0, 0, 255), rgb(255, 0, 0), rgb(0, 128, 0),     rgb(255, 0, 255), rgb(128, 0, 0),
    rgb(0, 255, 0), rgb(0, 0, 0),   rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 255)};

// Rows count from 1: row 1 gives blue, row 10 cyan, and row 11 blue again. A row of 0 would index
// before the table, so callers start at 1.
int cycle(int row) {
    return Colour_Cycle[(row - 1) % 10];
}

// The values stand in the order colour, marker, size, style, pen, the same order in which
// curve_row fills a pattern.
const cp::pattern_features Prf_Defaults[4] = {{rgb(255, 0, 0), 4, 1.5f, 0, 1},
                                              {0, 1, 0.0f, 1, 1},
                                              {rgb(0, 0, 255), 1, 0.0f, 1, 1},
                                              {rgb(0, 128, 0), 8, 2.5f, 0, 1}};
const cp::pattern_features Xrf_Defaults[5] = {{rgb(255, 0, 0), 4, 1.5f, 0, 1},
                                              {0, 1, 0.0f, 1, 1},
                                              {rgb(0, 0, 255), 1, 0.0f, 1, 1},
                                              {0, 1, 0.0f, 1, 1},
                                              {rgb(0, 128, 0), 8, 2.5f, 0, 1}};

// Bad_Colour means that marker, size, style and pen were stored but the colour was not decoded.
// Rejected means that the row was left untouched. The pattern table keeps a Bad_Colour row, while
// fixed_table counts it as a failure.
enum class Row { Read, Bad_Colour, Rejected };

// One row of a curve table; its number is ignored.
Row curve_row(const std::string &line, cp::pattern_features &f) {
    // Two forms are accepted. "1 255 4 1.5 0 1" reads as one list with colour 255. "1 RGB(255,0,0)
    // 4 1.5 0 1" fails that read and is split around the brackets below.
    int number = 0, colour = 0, marker = 0, style = 0, pen = 0;
    float size = 0;
    // The values go into locals first, so a list that fails halfway leaves the caller's pattern as
    // it was.
    if (rt::read_list(line, {number, colour, marker, size, style, pen}) == 0) {
        f = {colour, marker, size, style, pen};
        return Row::Read;
    }
    const std::size_t rgb_at = line.find("RGB(");
    const std::size_t p = rgb_at == std::string::npos ? 0 : rgb_at;
    const std::size_t close = line.find(')');
    const std::size_t q = close == std::string::npos ? 0 : close;
    // What follows the closing bracket must hold marker, size, style and pen, here " 4 1.5 0 1".
    // The length test keeps substr within the line when the bracket is its last character.
    const std::string after = q + 1 < line.size() ? line.substr(q + 1) : std::string();
    if (trim(after).empty() || rt::read_list(after, {marker, size, style, pen}) != 0)
        return Row::Rejected;
    f.marker_type = marker;
    f.marker_size = size;
    f.style = style;
    f.pen_width = pen;
    int ok = 0;
    // The colour is decoded after the other four fields are stored, which is why a bad colour
    // still leaves them set. A closing bracket that stands before "RGB(" gives a zero length, so
    // an empty text is decoded instead of a wrapped-around length.
    macros::decode_rgb_color(line.substr(p, q >= p ? q - p + 1 : 0), f.color, ok);
    return ok ? Row::Read : Row::Bad_Colour;
}

// The line index after the title, else after the second title; -1 when neither is there.
int either(std::string_view a, std::string_view b) {
    const int i = settings().find(a);
    return i >= 0 ? i : settings().find(b);
}

// A fixed table of n rows: all of them read, or all defaults. The index after the rows.
int fixed_table(int i, cp::Array1<cp::pattern_features> &table,
                const cp::pattern_features *defaults, int n) {
    // A missing title (i = -1) skips the reading loop, so the defaults are used and 0 is returned,
    // which read_curve_tables takes as "no lines follow". With the headings at 10 and four good
    // rows, the rows are 11 to 14 and 15 is returned.
    bool all = i >= 0;
    std::string l;
    int k = i + 1; // the column headings
    for (int r = 1; all && r <= n && r <= table.size(); ++r, ++k)
        all = settings().line(k, l) && curve_row(l, table(r)) == Row::Read;
    // One bad row puts back the defaults of the rows before it too, so a table does not mix read
    // and default rows.
    if (!all)
        for (int r = 1; r <= n && r <= table.size(); ++r)
            table(r) = defaults[r - 1];
    return k;
}

// The colour of a "name: value" line: an integer, else an RGB text; ok false when neither.
void colour_value(const std::string &line, int &colour, bool &ok) {
    const std::size_t colon = line.find(':');
    const std::string value(trim(colon == std::string::npos
                                     ? std::string_view(line)
                                     : std::string_view(line).substr(colon + 1)));
    // An empty value leaves both colour and ok as the caller set them. Callers therefore set a
    // default colour and ok = true before calling.
    if (value.empty())
        return;
    int v = 0;
    // The character test is needed besides the read: a text such as "255,0,0" could give up its
    // first number to the list read, but its commas send it on to the RGB decoder.
    if (rt::read_list(value, {v}) == 0 &&
        value.find_first_not_of("+-0123456789") == std::string::npos) {
        colour = v;
        return;
    }
    int decoded = 0;
    macros::decode_rgb_color(value.substr(0, 256), colour, decoded);
    ok = decoded != 0;
}

} // namespace

// A missing line counts as a failure, unlike a line with an empty value, which leaves colour and
// ok unchanged. ok is not set on the integer path either, so it must be true on entry.
void read_color(int line_index, int &colour, bool &ok) {
    std::string l;
    if (!settings().line(line_index, l)) {
        ok = false;
        return;
    }
    colour_value(l, colour, ok);
}

// Fills the pattern, PRF, ZLT and MIC curve tables. When exists is false the four PRF switches
// keep their present values, while the tables are still filled.
void read_curve_tables(bool exists) {
    // Patterns: rows in file order until one is refused; the rest from the colour cycle.
    int last = 0;
    int i = either("PLOT OPTIONS SETTINGS", "PATTERNS PLOT OPTIONS");
    std::string l;
    if (i >= 0 && settings().line(i, l)) {
        // The line at i holds the headings, so rows start at i + 1. last counts the rows that are
        // kept, and each line is read straight into the slot after it.
        for (int k = i + 1; last < cp::set_pattern.size() && settings().line(k, l); ++k) {
            const Row r = curve_row(l, cp::set_pattern(last + 1));
            if (r == Row::Rejected)
                break;
            // A row with a bad colour is counted before the loop stops, so it keeps its marker,
            // size, style and pen. A rejected row is not counted, and the cycle below overwrites
            // its slot.
            ++last;
            if (r == Row::Bad_Colour)
                break;
        }
    }
    // With two rows accepted, last is 2 and row 3 onwards comes from the cycle, starting with
    // cycle(3), the dark green.
    for (int r = last + 1; r <= cp::set_pattern.size(); ++r)
        cp::set_pattern(r) = {cycle(r), 4, 1.5f, 1, 1};

    const int after = fixed_table(either("PRF FILE OPTIONS", "PRF PLOT OPTIONS"),
                                  cp::set_PRF_pattern, Prf_Defaults, 4);
    if (exists) {
        cp::write_prf_filename = cp::write_y_negative_graduations = true;
        cp::exclude_cell_from_title = cp::colored_tics = false;
        // The switches are looked for in at most four lines straight after the PRF rows, up to a
        // blank line. The test on after skips this when the PRF title was not found.
        for (int k = after; k < after + 4 && after > 0 && settings().line(k, l); ++k) {
            const std::string t = macros::l_case(trim(l));
            if (t.empty())
                break;
            // The last character decides. The first two switches start true and turn off at '0';
            // the other two start false and turn on at '1' or 'y'. So "colored_tics=Y", once
            // lowered, turns the coloured tics on.
            const char v = t.back();
            if (t.find("write_y_negative_graduations=") != std::string::npos) {
                if (v == '0')
                    cp::write_y_negative_graduations = false;
            } else if (t.find("write_prf_filename=") != std::string::npos) {
                if (v == '0')
                    cp::write_prf_filename = false;
            } else if (t.find("exclude_cell_from_title") != std::string::npos) {
                if (v == '1' || v == 'y')
                    cp::exclude_cell_from_title = true;
            } else if (t.find("colored_tics") != std::string::npos) {
                if (v == '1' || v == 'y')
                    cp::colored_tics = true;
            }
        }
    }
    // These flags, one per phase, start off for each phase here. reflection_label in cvl_cgf.cpp
    // looks them up to choose between position and d.
    cp::write_position_reflexion.fill(false);
    cp::write_d_reflexion.fill(false);

    fixed_table(either("XRF FILE OPTIONS", "XRF PLOT OPTIONS"), cp::set_ZLT_pattern, Xrf_Defaults,
                5);
    // This table has no section in the settings here; it is filled from the colour cycle on each
    // call.
    for (int r = 1; r <= cp::set_MIC_pattern.size(); ++r)
        cp::set_MIC_pattern(r) = {cycle(r), 5, 2.5f, 0, 1};
}

// The defaults are set first, so a missing section, key or value leaves a usable setting. The keys
// may come in any order within the six lines read from i, but a blank line ends the search.
void read_3d_options() {
    cp::plot_3d_color = rgb(255, 0, 0);
    cp::plot_3d_style = cp::plot_3d_marker = 1;
    cp::plot_3d_size = 0.0f;
    cp::plot_3d_pen_width = 2;
    cp::lines_3d_step = 0;
    const int i = settings().find("3D PLOT OPTIONS");
    std::string l;
    for (int k = i; i >= 0 && k < i + 6 && settings().line(k, l); ++k) {
        const std::string t = macros::remove_car(macros::l_case(trim(l)), " ");
        if (t.empty())
            break;
        // Gives the text behind the key wherever the key stands in the line, or nothing, in which
        // case the chain below tries the next key.
        auto value = [&](std::string_view key) -> std::optional<std::string> {
            const std::size_t at = t.find(key);
            if (at == std::string::npos)
                return std::nullopt;
            return t.substr(at + key.size());
        };
        // Reads into a copy of the target's own type, so the same lambda serves the integers and
        // the float size, and a failed read leaves the default in place.
        auto number = [](const std::string &text, auto &target) {
            auto v = target;
            if (!trim(text).empty() && rt::read_list(text, {v}) == 0)
                target = v;
        };
        if (auto v = value("3d_color=")) {
            int ok = 0;
            int c = cp::plot_3d_color;
            // The line was lowered to match the keys, so the colour goes back to upper case for
            // the decoder. The result is kept only if the text also has an opening bracket, which
            // leaves out a bare number.
            macros::decode_rgb_color(macros::u_case(*v), c, ok);
            if (ok && v->find('(') != std::string::npos)
                cp::plot_3d_color = c;
        } else if (auto v2 = value("3d_style=")) {
            number(*v2, cp::plot_3d_style);
        } else if (auto v3 = value("3d_marker=")) {
            number(*v3, cp::plot_3d_marker);
        } else if (auto v4 = value("3d_size=")) {
            number(*v4, cp::plot_3d_size);
        } else if (auto v5 = value("3d_pen_width=")) {
            number(*v5, cp::plot_3d_pen_width);
        } else if (auto v6 = value("3d_lines_step=")) {
            number(*v6, cp::lines_3d_step);
        }
    }
    // A nonzero step turns the 3D lines on. A step of 0 does not turn them off: lines_3d keeps the
    // value it had.
    if (cp::lines_3d_step != 0)
        cp::lines_3d = true;
}

// The four colours are taken by their place after the title, whatever names the lines carry, so
// Defaults, colours and the lines of the section must keep one order.
void read_screen_colours(bool exists) {
    constexpr int Defaults[4] = {rgb(166, 202, 240), rgb(0, 0, 255), rgb(255, 255, 255), 0};
    int *colours[4] = {&cp::background_colour, &cp::intro_text_colour, &cp::plot_background_colour,
                       &cp::plot_frame_colour};
    for (int c = 0; c < 4; ++c)
        *colours[c] = Defaults[c];
    const int i = settings().find("BACKGROUND SCREEN");
    std::string l;
    for (int c = 0; i >= 0 && c < 4 && settings().line(i + c, l); ++c) {
        bool ok = true;
        colour_value(l, *colours[c], ok);
        // colour_value writes straight into the setting, so the default is put back in case a
        // failed decode has changed it.
        if (!ok)
            *colours[c] = Defaults[c];
    }
    if (!exists)
        return;
    cp::excluded_region_colour = rgb(192, 192, 192);
    if (const int e = settings().find("EXCLUDED REGION COLOR"); e >= 0 && settings().line(e, l)) {
        // Decoding goes into a copy, so a text that cannot be decoded leaves the grey set above.
        // The whole line is decoded here, without looking for a colon or a plain integer.
        int ok = 0, c = cp::excluded_region_colour;
        macros::decode_rgb_color(trim(l), c, ok);
        if (ok)
            cp::excluded_region_colour = c;
    }
}

// Sets the frame, graduations and grid. It must run before read_text_appearance, which works out
// the left edge of the frame and the place of the y legend from frame_width_setting.
void read_frame() {
    cp::frame_size_y = 0.7f;
    cp::frame_top = 0.85f;
    cp::frame_bottom = 0.15f;
    std::string l;
    float w = 0;
    cp::frame_width_setting = 0.7f;
    // A width outside 0.2 to 0.8, or one that cannot be read, leaves 0.7: a line with 0.9 is
    // ignored, not cut down to 0.8.
    if (const int i = settings().find("FRAME WIDTH [0.2-0.8]");
        i >= 0 && settings().line(i, l) && rt::read_list(l, {w}) == 0 && w >= 0.2f && w <= 0.8f)
        cp::frame_width_setting = w;

    // This is the order of the fields in the settings line, of Defaults below and of the frame
    // line that write_header puts out, so a change here must be made in all three.
    int *nine[9] = {
        &cp::frame_line_thickness,   &cp::major_x_tics_thickness, &cp::major_y_tics_thickness,
        &cp::minor_x_tics_thickness, &cp::minor_y_tics_thickness, &cp::major_x_tics_length,
        &cp::major_y_tics_length,    &cp::minor_x_tics_length,    &cp::minor_y_tics_length};
    // The four frame sides follow the nine values in the 13-field form; the shorter forms
    // leave them as they are.
    bool *sides[4] = {&cp::frame_bottom_side, &cp::frame_top_side, &cp::frame_left_side,
                      &cp::frame_right_side};
    bool ok = false;
    if (const int i = settings().find("FRAME FEATURES"); i >= 0 && settings().line(i, l)) {
        int v[9] = {};
        int side[4] = {1, 1, 1, 1};
        for (int k = 0; k < 4; ++k)
            side[k] = *sides[k];
        // success_flag is shared state that the tests below read after the columns are counted, so
        // it is raised first.
        cp::success_flag = 1;
        int n = 0;
        macros::nombre_de_colonnes(l, n);
        ok = true;
        // The five-value form gives x and y the same tics. "3 3 1 4 3" becomes 3, 3 3, 1 1, 4 4, 3
        // 3, which equals the defaults.
        if (cp::success_flag && n == 5 && rt::read_list(l, {v[0], v[1], v[3], v[5], v[7]}) == 0) {
            v[2] = v[1];
            v[4] = v[3];
            v[6] = v[5];
            v[8] = v[7];
        } else if (cp::success_flag && n == 9 &&
                   rt::read_list(l, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]}) == 0) {
        } else if (cp::success_flag && n == 13 &&
                   rt::read_list(l, {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], side[0],
                                     side[1], side[2], side[3]}) == 0) {
        } else if (cp::success_flag && n != 5 && n != 9 && n != 13) {
            for (int k = 0; k < 9; ++k)
                v[k] = *nine[k];
        } else {
            ok = false;
        }
        // The nine values must lie in 0 to 9 and the sides must be 0 or 1. Nothing is stored until
        // both tests pass, so one bad value brings back the full set of defaults.
        for (int k = 0; ok && k < 9; ++k)
            ok = v[k] >= 0 && v[k] <= 9;
        for (int k = 0; ok && k < 4; ++k)
            ok = side[k] == 0 || side[k] == 1;
        for (int k = 0; ok && k < 9; ++k)
            *nine[k] = v[k];
        for (int k = 0; ok && k < 4; ++k)
            *sides[k] = side[k] == 1;
    }
    if (!ok) {
        constexpr int Defaults[9] = {3, 3, 3, 1, 1, 4, 4, 3, 3};
        for (int k = 0; k < 9; ++k)
            *nine[k] = Defaults[k];
        for (bool *b : sides)
            *b = true;
    }

    cp::nb_x_grad = cp::nb_y_grad = 0;
    cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 5;
    cp::x_grad_auto = cp::y_grad_auto = true;
    if (const int i = settings().find("GRADUATIONS"); i >= 0 && settings().line(i, l)) {
        cp::success_flag = 1;
        int n = 0, a = 0, b = 0, c = 0, d = 0;
        macros::nombre_de_colonnes(l, n);
        // The two-value form gives the x and y graduations and keeps 5 minor intervals on both
        // axes. Here "6 0" sets six x graduations and leaves y automatic, since 0 stands for
        // automatic.
        if (cp::success_flag && n == 2 && rt::read_list(l, {a, b}) == 0) {
            c = cp::nb_minor_x_intervals;
            d = cp::nb_minor_y_intervals;
        } else if (!(cp::success_flag && n == 4 && rt::read_list(l, {a, b, c, d}) == 0)) {
            n = 0;
        }
        if (n == 2 || n == 4) {
            if (a != 0)
                cp::nb_x_grad = a;
            if (b != 0)
                cp::nb_y_grad = b;
            cp::nb_minor_x_intervals = c;
            cp::nb_minor_y_intervals = d;
        }
    }
    if (cp::nb_x_grad != 0)
        cp::x_grad_auto = false;
    if (cp::nb_y_grad != 0)
        cp::y_grad_auto = false;

    cp::grid_x = cp::grid_y = false;
    int gx = 0, gy = 0;
    if (const int i = settings().find("GRID");
        i >= 0 && settings().line(i, l) && rt::read_list(l, {gx, gy}) == 0) {
        // A value of 1 turns a grid on; other numbers leave it off, as does a line that cannot be
        // read.
        cp::grid_x = gx == 1;
        cp::grid_y = gy == 1;
    }
}

void read_text_appearance(bool exists) {
    int *colours[6] = {&cp::title_colour,        &cp::x_legend_color,      &cp::y_legend_color,
                       &cp::x_graduations_color, &cp::y_graduations_color, &cp::indices_color};
    for (int *c : colours)
        *c = 0;
    if (const int i = exists ? settings().find("TEXT COLORS") : -1; i >= 0)
        for (int c = 0; c < 6; ++c) {
            bool ok = true;
            read_color(i + c, *colours[c], ok);
            if (!ok)
                *colours[c] = 0;
        }

    // Centres the frame: a width of 0.7 gives a left edge of 0.15, so the default y legend below
    // stands at x = 0.07. This must come before the positions table is built.
    cp::frame_x_left = 0.5f - 0.5f * cp::frame_width_setting;
    struct Position {
        float *p;
        float x, y, angle;
    };
    const Position positions[4] = {{cp::x_legend_position, 0.6f, 0.92f, 0.0f},
                                   {cp::y_legend_position, cp::frame_x_left - 0.08f, 0.5f, 90.0f},
                                   {cp::main_legend_position, -1.0f, 0.05f, 0.0f},
                                   {cp::file_names_position, 0.7f, 0.25f, 0.0f}};
    // Each target holds x, y and rotation in that order. The defaults go in first and stay when
    // there is no settings section.
    for (const Position &p : positions) {
        p.p[0] = p.x;
        p.p[1] = p.y;
        p.p[2] = p.angle;
    }
    if (const int i = exists ? settings().find("LEGENDS POSITIONS AND ROTATION") : -1; i >= 0)
        for (int k = 0; k < 4; ++k) {
            const Position &p = positions[k];
            std::string l;
            const bool has = settings().line(i + k, l);
            bool ok = true;
            // A missing line is passed on as nullopt. When the reader clears ok the three defaults
            // are put back together, so a position is not left half changed.
            curvista_fonts::read_legende_positions(has ? std::optional<std::string_view>(l)
                                                       : std::nullopt,
                                                   p.p[0], p.p[1], p.p[2], ok);
            if (!ok) {
                p.p[0] = p.x;
                p.p[1] = p.y;
                p.p[2] = p.angle;
            }
        }
    // A title with a negative x and a positive rotation goes back to its default place without
    // rotation. This has to happen before title_font is created, because the font takes its
    // rotation from here.
    if (cp::main_legend_position[0] < 0.0f && cp::main_legend_position[2] > cp::epsilon) {
        cp::main_legend_position[0] = -1.0f;
        cp::main_legend_position[1] = 0.05f;
        cp::main_legend_position[2] = 0.0f;
    }

    cp::hkl_angle = 90.0f;
    auto font = [](const char *typeface, int points, bool italic, bool bold, float rotation) {
        curvista_seam::Font_Description d;
        d.typeface = typeface;
        d.points = points;
        d.italic = italic;
        d.bold = bold;
        d.rotation = rotation;
        return curvista_seam::create_font(d);
    };
    // The legend fonts carry the rotation of their legends, so the positions must be final by now.
    cp::title_font = font("Times New Roman", 16, false, true, cp::main_legend_position[2]);
    cp::font_x_legend = font("Times New Roman", 14, true, true, cp::x_legend_position[2]);
    cp::font_y_legend = font("Times New Roman", 14, true, true, cp::y_legend_position[2]);
    cp::font_x_graduations = font("Times New Roman", 12, false, false, 0);
    cp::font_y_graduations = font("Times New Roman", 12, false, false, 0);
    cp::font_file_name = font("Courier", 10, false, false, 0);
    cp::font_hkl = font("Times New Roman", 10, false, false, cp::hkl_angle);
    cp::font_symbol = font("Symbol", 14, true, true, 0);
    cp::font_dialog_box = font("Times New Roman", 12, false, false, 0);
    cp::font_dialog_box_bold = font("Times New Roman", 11, false, true, 0);
    if (!exists)
        return;
    if (const int i = settings().find("TEXT FONTS"); i >= 0) {
        // Line k after the title belongs to slot k, so this order is that of the section. A
        // missing line leaves the font created above in its slot.
        int *slots[8] = {&cp::title_font,         &cp::font_x_legend,      &cp::font_y_legend,
                         &cp::font_x_graduations, &cp::font_y_graduations, &cp::font_file_name,
                         &cp::font_hkl,           &cp::font_dialog_box};
        std::string l;
        for (int k = 0; k < 8; ++k)
            if (settings().line(i + k, l))
                curvista_fonts::read_font_params(l, *slots[k]);
        curvista_fonts::font_for_dialog_box();
    }
    // The symbol font follows the x legend font in size, italic and bold, but unrotated. It is
    // built after the fonts section is read so that it picks up a changed x legend font.
    curvista_seam::Font_Description x = curvista_seam::font_data(cp::font_x_legend);
    x.typeface = "Symbol";
    x.rotation = 0;
    cp::font_symbol = curvista_seam::create_font(x);
}

} // namespace detail

} // namespace curvista_settings

#include "plotter/state/plot_preferences.h"

#include <functional>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/state/plot_config.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;
using lkrn_text::fit;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

} // namespace

void Reset_Plot_Styles() {
    auto &p = Plot_Preferences;
    static constexpr int slot_colours[6] = {rgb(255, 0, 0), rgb(0, 0, 255),   rgb(255, 255, 0),
                                            rgb(0, 255, 0), rgb(255, 0, 255), rgb(0, 255, 255)};
    for (int k = 0; k < Profile_Slots; ++k) {
        const int c = slot_colours[k % 6];
        p.curves[k] = {c, 0, 1, c, 2, 5, true};
    }
    p.frame_background = rgb(150, 200, 150);
    p.frame_foreground = rgb(235, 235, 235);
    p.single_title.clear();
    p.multi_title = "Plot multi file";
    p.title_style = {rgb(128, 0, 64), 3, 1, 1, 20};
    p.xlabel_style = {rgb(0, 64, 128), 3, 1, 1, 15};
    p.ylabel_style = {rgb(0, 64, 128), 7, 1, 1, 15};
    p.xscale_style = {0, 0, 1, 1, 12};
    p.yscale_style = {0, 0, 1, 1, 12};
    p.legend_style = {0, 3, 1, 1, 10};

    p.ycalc = {rgb(0, 0, 0), 0, 1, 2, 5};
    p.ydiff = {rgb(0, 0, 255), 0, 1, 2, 5};
    p.reflection_colour = rgb(0, 128, 0);
    p.reflection_width = 1;
    p.live_reflections = false;
    p.show_excluded = true;
    p.excluded_colour = rgb(192, 192, 192);
    p.match_excluded_colour = true;
    p.ignore_excluded_sides = false;
    p.hide_negative = true;
    p.always_save_context = false;
    p.use_internal_editor = true;

    p.qv_background = rgb(164, 202, 246);
    p.qv_foreground = rgb(255, 255, 255);
    p.qv_excluded_colour = rgb(192, 192, 192);
    p.qv_show_excluded = true;

    p.graph3d_title = "Plot 3D multi file";
    p.graph3d_background = rgb(220, 200, 253);

    p.contour_title = "Plot 2D contour multi file";
    p.contour_background = rgb(214, 214, 214);
    p.contour_foreground = rgb(255, 255, 202);
    p.contour_zmin = rgb(50, 50, 235);
    p.contour_zmax = rgb(235, 50, 50);
    p.contour_type = 1;
    p.contour_levels = 20;
    p.contour_granularity = 30;
    // The level colours, lowest first (red, green, blue).
    static constexpr int levels[Contour_Colours][3] = {
        {0, 0, 191},    {0, 0, 251},     {23, 23, 255},  {62, 62, 255},   {31, 131, 184},
        {78, 176, 214}, {128, 128, 255}, {3, 222, 222},  {103, 254, 213}, {10, 245, 169},
        {10, 245, 128}, {16, 248, 33},   {135, 222, 18}, {199, 247, 53},  {234, 234, 0},
        {255, 255, 0},  {255, 62, 62},   {255, 60, 60},  {255, 0, 0},     {223, 0, 0}};
    for (int k = 0; k < Contour_Colours; ++k)
        p.contour_colours[k] = rgb(levels[k][0], levels[k][1], levels[k][2]);

    p.surface_title = "Plot 3D surface multi file";
    p.surface_background = rgb(193, 193, 132);
    p.surface_lattice = rgb(198, 255, 198);
    p.surface_zmin = rgb(128, 0, 0);
    p.surface_zmax = rgb(255, 255, 0);
    p.surface_type = 1;
}

std::string Preferences_File_Path(std::string_view) {
    // Local and global files are one file in the settings folder on this system.
    return Settings_File(Plot_Config.SettingsFileName);
}

// ---- Writing ----------------------------------------------------------------------------

namespace {

std::string line_of(std::string_view fmt, const rt::OutList &items) {
    return rt::write_fmt(fmt, items);
}

std::string style_line(const Text_Style &t, bool with_colour) {
    if (!with_colour)
        return line_of("(4i10)", {t.position, t.font, t.style, t.size});
    return line_of("(5i10)", {t.colour, t.position, t.font, t.style, t.size});
}

std::string prf_line(const Prf_Curve_Style &c) {
    return line_of("(5i10)", {c.colour, c.line_style, c.line_width, c.marker_type, c.marker_size});
}

std::vector<std::string> preference_lines() {
    const auto &p = Plot_Preferences;
    const auto &c = Plot_Config;
    std::vector<std::string> l;
    l.push_back("<<<<< Preferences setting file (do not edit and modify) >>>>>");
    l.push_back(std::string(trim(c.ProgramName)) + " " + std::string(trim(c.VersionText)) + " " +
                std::string(trim(c.DateText)));
    l.push_back("<-- Main window Preferences -->");
    l.push_back(line_of("(2i5,2i10,l3)", {p.window_width, p.window_height, p.startup_background,
                                          p.startup_text, p.main_window_flag}));
    l.push_back("<-- Environment Preferences -->");
    l.push_back(line_of("(2l3)", {p.always_save_context, p.use_internal_editor}));
    l.push_back(std::string(trim_right(p.suite_folder)));
    for (const std::string *t : {&p.text_editor, &p.web_browser, &p.pdf_reader, &p.cif_viewer,
                                 &p.ps_viewer, &p.compression})
        l.push_back(fit(*t, 200));
    l.push_back(std::string(trim_right(p.refinement_exe)));
    l.push_back(std::string(trim_right(p.console_prefix)));
    l.push_back("<-- Profile Data Preferences -->");
    for (const Curve_Style &s : p.curves)
        l.push_back(
            line_of("(6i10,l3)", {s.line_colour, s.line_style, s.line_width, s.marker_colour,
                                  s.marker_type, s.marker_size, s.match_colour}));
    l.push_back("<-- Graph 2D Preferences -->");
    l.push_back(fit(p.single_title, 50));
    l.push_back(fit(p.multi_title, 50));
    l.push_back(line_of(
        "(3i10,l3)", {p.frame_background, p.frame_foreground, p.excluded_colour, p.show_excluded}));
    l.push_back(style_line(p.title_style, true));
    l.push_back(style_line(p.xlabel_style, true));
    l.push_back(style_line(p.ylabel_style, true));
    l.push_back(style_line(p.legend_style, false));
    l.push_back(style_line(p.xscale_style, true));
    l.push_back(style_line(p.yscale_style, true));
    l.push_back("<-- Preferences Profile PRF-->");
    l.push_back(prf_line(p.ycalc));
    l.push_back(prf_line(p.ydiff));
    l.push_back(
        line_of("(2i10,l3)", {p.reflection_colour, p.reflection_width, p.live_reflections}));
    l.push_back(line_of("(i10,4l3)", {p.excluded_colour, p.show_excluded, p.ignore_excluded_sides,
                                      p.match_excluded_colour, p.hide_negative}));
    l.push_back("<-- Graph 2D Contour Preferences -->");
    l.push_back(fit(p.contour_title, 120));
    l.push_back(line_of(
        "(4i10)", {p.contour_background, p.contour_foreground, p.contour_zmin, p.contour_zmax}));
    l.push_back(line_of("(3i10)", {p.contour_type, p.contour_levels, p.contour_granularity}));
    rt::OutList colours;
    for (int v : p.contour_colours)
        colours.add(v);
    l.push_back(line_of("(20i10)", colours));
    l.push_back("<-- Graph 3D Preferences -->");
    l.push_back(fit(p.graph3d_title, 50));
    l.push_back(line_of("(i10)", {p.graph3d_background}));
    l.push_back("<-- Graph 3D Surface Preferences -->");
    l.push_back(fit(p.surface_title, 50));
    l.push_back(line_of("(4i10)",
                        {p.surface_background, p.surface_lattice, p.surface_zmin, p.surface_zmax}));
    l.push_back(line_of("(i10)", {p.surface_type}));
    l.push_back("<-- QuickView PRF Preferences -->");
    l.push_back(line_of("(2i10)", {p.qv_background, p.qv_foreground}));
    l.push_back(line_of("(l3)", {p.qv_show_excluded}));
    l.push_back(line_of("(i10)", {p.qv_excluded_colour}));
    return l;
}

} // namespace

void Write_Preferences_File(bool &failed, std::string &message, std::string_view scope) {
    failed = true;
    const std::string path = Preferences_File_Path(scope);
    std::string text;
    for (const std::string &line : preference_lines())
        text += line + "\n";
    // Replaced only when complete: a failed write leaves the old file and says so.
    if (rt::replace_file_text(path, text) != 0) {
        message = "Unable to write setting file";
        return;
    }
    failed = false;
}

// ---- Reading ----------------------------------------------------------------------------

namespace {

// One item of a numeric line: an integer or a flag of the given width.
struct Item {
    int width;
    int *integer = nullptr;
    bool *flag = nullptr;
};

Item I(int w, int &v) {
    return {w, &v, nullptr};
}
Item L(int w, bool &v) {
    return {w, nullptr, &v};
}

// Reads the items one after the other; the first that cannot be read (short or not a
// number) ends the line, the items before it keeping their new values. False then.
bool read_items(const std::string &line, std::initializer_list<Item> items) {
    std::size_t at = 0;
    for (const Item &it : items) {
        if (at + static_cast<std::size_t>(it.width) > line.size())
            return false;
        const std::string_view field = std::string_view(line).substr(at, it.width);
        at += static_cast<std::size_t>(it.width);
        const std::string fmt = (it.integer ? "(i" : "(l") + rt::int_text(it.width) + ")";
        int iv = 0;
        bool bv = false;
        if (it.integer ? rt::read_fmt(field, fmt, {iv}) != 0 : rt::read_fmt(field, fmt, {bv}) != 0)
            return false;
        if (it.integer)
            *it.integer = iv;
        else
            *it.flag = bv;
    }
    return true;
}

bool read_style(const std::string &line, Text_Style &t, bool with_colour) {
    if (!with_colour)
        return read_items(line, {I(10, t.position), I(10, t.font), I(10, t.style), I(10, t.size)});
    return read_items(
        line, {I(10, t.colour), I(10, t.position), I(10, t.font), I(10, t.style), I(10, t.size)});
}

bool read_prf(const std::string &line, Prf_Curve_Style &c) {
    return read_items(line, {I(10, c.colour), I(10, c.line_style), I(10, c.line_width),
                             I(10, c.marker_type), I(10, c.marker_size)});
}

// The lines of the file, read through a unit, and a cursor that can step back.
struct Lines {
    std::vector<std::string> all;
    std::size_t next = 0;
    bool get(std::string &line) {
        if (next >= all.size())
            return false;
        line = all[next++];
        return true;
    }
    void back() { --next; }
};

std::string text_of(const std::string &line, std::size_t capacity) {
    return std::string(trim_right(std::string_view(line).substr(0, capacity)));
}

} // namespace

void Read_Preferences_File(std::string_view path, bool &failed, std::string &message) {
    failed = true;
    Lines f;
    {
        const int unit = rt::free_unit(500, 999);
        rt::Open_Options o;
        o.status = rt::Status::Old;
        o.action = rt::Action::Read;
        if (unit < 0 || rt::open_unit(unit, path, o) != 0) {
            message = "Unable to read setting file";
            return;
        }
        std::string r;
        while (rt::read_record(unit, r) == 0)
            f.all.push_back(r);
        rt::close_unit(unit);
    }
    auto &p = Plot_Preferences;
    std::string line;
    // A step that must succeed: the line, and its items when a reader is given.
    const auto need = [&](const char *fail, const std::function<bool()> &items = {}) {
        if (!f.get(line) || (items && !items())) {
            message = fail;
            return false;
        }
        return true;
    };
    // A step whose failure is ignored.
    const auto may = [&](const std::function<bool()> &items = {}) {
        if (f.get(line) && items)
            items();
    };
    const auto text = [&](std::string &field, std::size_t capacity) {
        return [&field, &line, capacity] {
            field = text_of(line, capacity);
            return true;
        };
    };

    if (!need("Error reading line 1 of header") || !need("Error reading line 2 of header") ||
        !need("Error reading line 1 of main window preferences values") ||
        !need("Error reading main window preferences values",
              [&] {
                  return read_items(line, {I(5, p.window_width), I(5, p.window_height),
                                           I(10, p.startup_background), I(10, p.startup_text),
                                           L(3, p.main_window_flag)});
              }) ||
        !need("Error reading title section environment"))
        return;
    may([&] {
        return read_items(line, {L(3, p.always_save_context), L(3, p.use_internal_editor)});
    });
    may(text(p.suite_folder, 512));
    may(text(p.text_editor, 200));
    may(text(p.web_browser, 200));
    may(text(p.pdf_reader, 200));
    may(text(p.cif_viewer, 200));
    may(text(p.ps_viewer, 200));
    if (!need("Error reading enviroment preferences values", text(p.compression, 200)))
        return;
    // The refinement program and the console prefix may be missing from older files. A line
    // that names no kstr is still the program when the prefix follows it before the next
    // section's title: a file written with another program (or none) reads back.
    if (f.get(line)) {
        const std::string b = line.substr(0, 100);
        const bool both = b.find('<') == std::string::npos && f.next < f.all.size() &&
                          f.all[f.next].substr(0, 100).find('<') == std::string::npos;
        if (b.find("kstr") != std::string::npos || both) {
            if (!trim(b).empty())
                p.refinement_exe = std::string(trim(b)).substr(0, 30);
        } else {
            f.back();
        }
    }
    if (!need("Error reading enviroment preferences values"))
        return;
    {
        const std::string b = line.substr(0, 100);
        if (b.find('<') != std::string::npos)
            f.back();
        else if (!trim(b).empty())
            p.console_prefix = std::string(trim(b)).substr(0, 30);
    }
    if (!need("Error reading title section profiles data"))
        return;
    for (Curve_Style &s : p.curves)
        if (!need("Error reading setting of profiles data", [&] {
                return read_items(line,
                                  {I(10, s.line_colour), I(10, s.line_style), I(10, s.line_width),
                                   I(10, s.marker_colour), I(10, s.marker_type),
                                   I(10, s.marker_size), L(3, s.match_colour)});
            }))
            return;
    if (!need("Error reading title section graphic 2D"))
        return;
    may(text(p.single_title, 50));
    may(text(p.multi_title, 50));
    may([&] {
        return read_items(line, {I(10, p.frame_background), I(10, p.frame_foreground),
                                 I(10, p.excluded_colour), L(3, p.show_excluded)});
    });
    may([&] { return read_style(line, p.title_style, true); });
    may([&] { return read_style(line, p.xlabel_style, true); });
    may([&] { return read_style(line, p.ylabel_style, true); });
    may([&] { return read_style(line, p.legend_style, false); });
    may([&] { return read_style(line, p.xscale_style, true); });
    if (!need("Error reading graphic 2D preferences values",
              [&] { return read_style(line, p.yscale_style, true); }))
        return;
    may();
    may([&] { return read_prf(line, p.ycalc); });
    may([&] { return read_prf(line, p.ydiff); });
    may([&] {
        return read_items(line, {I(10, p.reflection_colour), I(10, p.reflection_width),
                                 L(3, p.live_reflections)});
    });
    if (!need("Error reading PRF preferences values", [&] {
            return read_items(line, {I(10, p.excluded_colour), L(3, p.show_excluded),
                                     L(3, p.ignore_excluded_sides), L(3, p.match_excluded_colour),
                                     L(3, p.hide_negative)});
        }))
        return;
    may();
    may(text(p.contour_title, 120));
    may([&] {
        return read_items(line, {I(10, p.contour_background), I(10, p.contour_foreground),
                                 I(10, p.contour_zmin), I(10, p.contour_zmax)});
    });
    may([&] {
        return read_items(
            line, {I(10, p.contour_type), I(10, p.contour_levels), I(10, p.contour_granularity)});
    });
    if (!need("Error reading graphic 2D contour preferences values", [&] {
            auto &c = p.contour_colours;
            return read_items(line, {I(10, c[0]),  I(10, c[1]),  I(10, c[2]),  I(10, c[3]),
                                     I(10, c[4]),  I(10, c[5]),  I(10, c[6]),  I(10, c[7]),
                                     I(10, c[8]),  I(10, c[9]),  I(10, c[10]), I(10, c[11]),
                                     I(10, c[12]), I(10, c[13]), I(10, c[14]), I(10, c[15]),
                                     I(10, c[16]), I(10, c[17]), I(10, c[18]), I(10, c[19])});
        }))
        return;
    may();
    may(text(p.graph3d_title, 50));
    if (!need("Error reading graphic 3D preferences values",
              [&] { return read_items(line, {I(10, p.graph3d_background)}); }))
        return;
    may();
    may(text(p.surface_title, 50));
    may([&] {
        return read_items(line, {I(10, p.surface_background), I(10, p.surface_lattice),
                                 I(10, p.surface_zmin), I(10, p.surface_zmax)});
    });
    if (!need("Error reading graphic 3D Surface preferences values",
              [&] { return read_items(line, {I(10, p.surface_type)}); }))
        return;
    may();
    may([&] { return read_items(line, {I(10, p.qv_background), I(10, p.qv_foreground)}); });
    may([&] { return read_items(line, {L(3, p.qv_show_excluded)}); });
    if (!need("Error reading QuickView preferences values",
              [&] { return read_items(line, {I(10, p.qv_excluded_colour)}); }))
        return;
    failed = false;
}

} // namespace lkrn_plotter

// The plot graphics file reader: every line that starts with a known keyword is acted on,
// the others are passed over, so that the engine's reduced files and older files read too.
#include "plotter-older/result-files/cvl_cgf_reader.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/fonts.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// The main loop, regions, data and read_point all read from this one unit. A section that spans
// several records therefore goes on from where the loop stopped, and the loop resumes after its
// last record.
constexpr int Unit = 34;
// Characters beyond this column are dropped, both from keyword lines and from the commented points
// of a DATA section.
constexpr std::size_t Line_Length = 132;

// Leading "#", then ">", stripped, the rest left-adjusted.
std::string stripped(std::string line) {
    // The cut comes before the markers are removed, so a leading "#" or ">" counts towards the
    // length.
    if (line.size() > Line_Length)
        line.resize(Line_Length);
    macros::remove_character_left('#', line);
    macros::remove_character_left('>', line);
    return std::string(trim(line));
}

// The text after the first colon only, so a title such as "TITLE: a: b" keeps its own colon and
// gives "a: b". A line with no colon comes back whole, which lets bare numbers be read as a value.
std::string value_of(const std::string &line) {
    const std::size_t colon = line.find(':');
    const std::string_view v = colon == std::string::npos
                                   ? std::string_view(line)
                                   : std::string_view(line).substr(colon + 1);
    return std::string(trim(v));
}

// The value up to its first blank or comma: "scan.dat, 3" gives "scan.dat". With neither in it,
// find_first_of gives npos and substr keeps the whole text.
std::string first_token(const std::string &value) {
    const std::string v(trim(value));
    return v.substr(0, v.find_first_of(" ,"));
}

// A string shorter than head compares unequal rather than throwing, so short and empty lines can
// be tested freely. The match is case-sensitive.
bool starts(const std::string &s, std::string_view head) {
    return s.compare(0, head.size(), head) == 0;
}

void box(std::string_view text, std::string_view title = "Curvista message: ") {
    cp::message_answer = curvista_seam::message_box(text, title);
}

// Holds what must last from one line to the next while a file is read: which kind of file it is
// and which pattern the lines now belong to. Everything read goes straight into the cp:: globals
// and the linked values, so a reading that stops halfway leaves the earlier lines applied.
class Reader {
public:
    explicit Reader(bool tpl) : tpl_(tpl) {}
    // False when the reading stops here (success_flag says whether it went through).
    bool line(const std::string &raw);
    // The number of PATTERN lines met so far, which the caller takes as the final pattern count.
    int patterns() const { return c_; }

private:
    // Must stay declared before file_, whose initialiser reads it: members are initialised in
    // declaration order.
    bool tpl_;
    // The current pattern, numbered from 1; 0 means that no PATTERN line has come yet, which also
    // changes how a "FILE NAME" line is taken.
    int c_ = 0;
    // Used only to name the file in error messages; the opening works out the name for itself.
    std::string file_ = std::string(trim(tpl_ ? tpl_file_name : cp::cgf_file_name));

    // Guards the lines that write into a pattern's slot, since c_ is 0 before the first PATTERN
    // line. The linked check answers through success_flag, not through a return value; with no
    // check linked, the flag is set here from c_.
    bool pattern_ok() {
        const Cgf_Links &l = cgf_links();
        if (l.check_pat_number)
            l.check_pat_number(c_);
        else
            cp::success_flag = c_ != 0;
        return cp::success_flag != 0;
    }
    // The callers test success_flag right after this, before they trust the count.
    int columns(const std::string &value) {
        int n = 0;
        macros::nombre_de_colonnes(value, n);
        return n;
    }
    // A template's marker, colour and line settings go to the PRF pattern table, those of a plot
    // file to the ordinary one. The reference is into the global table, so writing to it changes
    // the pattern at once.
    cp::pattern_features &features() { return tpl_ ? cp::PRF_pattern(c_) : cp::pattern(c_); }
    bool limits(const std::string &v, bool x);
    bool regions(const std::string &v);
    bool frame(const std::string &v);
    bool colour(const std::string &v, int &target);
    bool data(const std::string &heading);
    bool read_point(float &x, float &y, float *s, const std::string &heading);
};

// Takes 2, 6 or 7 values: the limits, then the graduation limits with their two automatic flags,
// then the extra minor ticks. For "0 90 10 80 1 0" the plot runs from 0 to 90, the graduations
// from 10 to 80, with the minimum automatic and the maximum not. Any other count is an error.
bool Reader::limits(const std::string &v, bool x) {
    const Cgf_Links &l = cgf_links();
    const int n = columns(v);
    if (!cp::success_flag)
        return false;
    float a[7] = {};
    int ok = n == 2 || n == 6 || n == 7
                 ? rt::read_list(v, {a[0], a[1], a[2], a[3], a[4], a[5], a[6]})
                 : 1;
    // Fewer items than seven end the list at the line's end, which is fine.
    if (ok < 0)
        ok = 0;
    if (ok != 0) {
        cp::success_flag = 0;
        return true;
    }
    (x ? cp::x_min_user : cp::y_min_user) = a[0];
    (x ? cp::x_max_user : cp::y_max_user) = a[1];
    // With two values only, the graduation limits and their automatic flags keep what they held.
    if (n >= 6) {
        *(x ? l.x_grad_min_user : l.y_grad_min_user) = a[2];
        *(x ? l.x_grad_max_user : l.y_grad_max_user) = a[3];
        (x ? cp::x_grad_min_auto : cp::y_grad_min_auto) = a[4] == 1.0f;
        (x ? cp::x_grad_max_auto : cp::y_grad_max_auto) = a[5] == 1.0f;
    }
    if (n == 7)
        *(x ? l.x_extra_minor : l.y_extra_minor) = a[6] == 1.0f;
    return true;
}

// Reads the count from the heading line, then that many further records from the unit, one low and
// high pair each. Only a positive status or a negative count is refused here.
bool Reader::regions(const std::string &v) {
    int n = 0;
    if (rt::read_list(v, {n}) > 0 || n < 0) {
        cp::success_flag = 0;
        return false;
    }
    // The table holds Nb_Excluded regions: the lines of any more are passed over.
    const int kept = std::min({n, cp::Nb_Excluded, cp::ALOW.size(), cp::AHIGH.size()});
    cp::nb_excluded_regions = kept;
    // Runs to n and not to kept: with 5 announced and room for 3, records 4 and 5 must still be
    // consumed, or the main loop would receive them as keyword lines.
    for (int k = 1; k <= n; ++k) {
        std::string raw;
        if (rt::read_record(Unit, raw) != 0) {
            cp::success_flag = 0;
            return false;
        }
        if (k > kept)
            continue;
        float lo = 0, hi = 0;
        // The pair may stand alone or after a label and a colon, as value_of accepts both.
        if (rt::read_list(value_of(stripped(raw)), {lo, hi}) != 0) {
            cp::ios = 1;
            macros::gestion_des_erreurs(file_, "EXCLUDED REGION");
            cp::success_flag = 0;
            return false;
        }
        cp::ALOW(k) = lo;
        cp::AHIGH(k) = hi;
    }
    return true;
}

bool Reader::frame(const std::string &v) {
    return detail::read_frame_features(v);
}

// Accepts either an "RGB(" text, decoded by the macro, or a plain integer stored as it is. The
// integer is read into a local first, so one that fails to read leaves the target's old colour.
bool Reader::colour(const std::string &v, int &target) {
    if (starts(v, "RGB(")) {
        int ok = 0;
        macros::decode_rgb_color(v, target, ok);
        if (!ok) {
            cp::success_flag = 0;
            return false;
        }
        return true;
    }
    int c = 0;
    if (rt::read_list(v, {c}) != 0) {
        cp::success_flag = 0;
        return false;
    }
    target = c;
    return true;
}

// One point of a DATA section; a line that does not read as numbers fails the file.
bool Reader::read_point(float &x, float &y, float *s, const std::string &heading) {
    // A null s means a section without sigmas, where two numbers are asked for per point instead
    // of three.
    cp::ios = s ? rt::read_list_unit(Unit, {x, y, *s}) : rt::read_list_unit(Unit, {x, y});
    if (cp::ios == 0)
        return true;
    // A negative status, the end of the file, is made positive before the error routine is called,
    // so that running out of points is reported like an unreadable one.
    if (cp::ios < 0)
        cp::ios = 1;
    macros::gestion_des_erreurs(file_, heading);
    cp::success_flag = 0;
    return false;
}

// Reads the points of the current pattern, whose PATTERN and NUMBER OF POINTS lines must both have
// come before. The heading decides the layout: with sigmas, with a comment on each point, or two
// plain columns for any other "DATA: X Y" line.
bool Reader::data(const std::string &line) {
    if (!pattern_ok())
        return false;
    // A reference into the global table, so the cuts made to n below also lower the pattern's
    // stored count.
    int &n = cp::nombre_de_points(c_);
    if (n == 0) {
        box("NUMBER OF POINTS NOT DEFINED !");
        cp::success_flag = 0;
        return false;
    }
    // The loops below index X and Y up to n with no further test, so n must not exceed the rows
    // the store has.
    n = std::min(n, cp::X.extent1());
    const bool sig = starts(line, "DATA: X Y SIGY");
    const bool comment = starts(line, "DATA: X Y COMM") || starts(line, "DATA: X Y TEXT");
    const std::string heading =
        "! Error reading the points of " + std::string(trim(line.substr(0, 20))) + " !";
    // Each comment becomes a reflection label, so the number of points is also bounded by the size
    // of H_ref. The labels are indexed by point alone, not by pattern: a second commented section
    // overwrites those of the first.
    if (comment) {
        if (n > cp::H_ref.size()) {
            n = cp::H_ref.size();
            box("! Increase MaxRefl and MaxPoints in \"Curvista.set\" to plot all data points !");
        }
        for (int i = 1; i <= n; ++i) {
            std::string raw;
            if (rt::read_record(Unit, raw) != 0) {
                cp::success_flag = 0;
                return false;
            }
            if (raw.size() > Line_Length)
                raw.resize(Line_Length);
            const std::string text(trim(raw));
            float x = 0, y = 0;
            if (rt::read_list(text, {x, y}) != 0) {
                cp::ios = 1;
                macros::gestion_des_erreurs(file_, heading);
                cp::success_flag = 0;
                return false;
            }
            // The comment is what follows the first two blank-separated fields.
            std::size_t at = 0;
            // Steps over two fields to find where the comment starts. In "12.5 300 (1 0 0)" the
            // first pass ends at index 4 and the second at 8, so the label is "(1 0 0)". With
            // nothing after the second number, at becomes the text's length and the label is
            // empty.
            for (int f = 0; f < 2; ++f) {
                at = text.find_first_not_of(' ', at);
                at = at == std::string::npos ? text.size() : text.find(' ', at);
                if (at == std::string::npos)
                    at = text.size();
            }
            cp::X(i, c_) = x;
            cp::Y(i, c_) = y;
            cp::H_ref(i).hkl_label = std::string(trim(std::string_view(text).substr(at)));
        }
        // The labelled points carry no sigmas, so a mark left by an earlier plot is cleared.
        if (c_ <= cp::sigma.size())
            cp::sigma(c_) = false;
        cp::success_flag = 1;
        *cgf_links().cgf_reflection_curve = c_;
        *cgf_links().cgf_reflections = true;
        // Both headings read alike; only TEXT raises this flag, and COMM lowers it.
        cp::reflexion_texts_from_file = starts(line, "DATA: X Y TEXT");
        return true;
    }
    // Without separate sigma arrays, all patterns share column 1, and the last one read with
    // sigmas is the one kept there.
    const int column = cp::sigma_arrays ? c_ : 1;
    // When the sigma store is missing or too small, the third number is still read from each line
    // but dropped, so the points themselves are not lost.
    const bool sig_room =
        sig && cp::sigY.allocated() && column <= cp::sigY.extent2() && cp::sigY.extent1() >= n;
    for (int i = 1; i <= n; ++i) {
        float x = 0, y = 0, s = 0;
        if (!read_point(x, y, sig ? &s : nullptr, heading))
            return false;
        cp::X(i, c_) = x;
        cp::Y(i, c_) = y;
        if (sig_room)
            cp::sigY(i, column) = s;
    }
    // Set from sig_room, not from the heading, so a pattern is marked as having sigmas only if
    // they were really stored.
    if (c_ <= cp::sigma.size())
        cp::sigma(c_) = sig_room;
    cp::success_flag = 1;
    return true;
}

// Tries the keywords in turn and acts on the first that begins the line, so order matters wherever
// one key begins another. The "X LEGEND TEXT" and "X LEGEND POSITION" tests, for example, must
// come before the font key "X LEGEND". True means go on with the next line, also for a line no
// keyword matches.
bool Reader::line(const std::string &raw) {
    const std::string l = stripped(raw);
    const std::string v = value_of(l);
    // Colours before fonts: "MAIN TITLE COLOR" would otherwise read as a font line.
    struct Colour_Key {
        const char *key;
        int *colour;
    };
    const Colour_Key colours[] = {
        {"MAIN TITLE COLOR", &cp::title_colour},
        {"X LEGEND COLOR", &cp::x_legend_color},
        {"Y LEGEND COLOR", &cp::y_legend_color},
        {"X GRADUATIONS COLOR", &cp::x_graduations_color},
        {"Y GRADUATIONS COLOR", &cp::y_graduations_color},
        {"BACKGROUND SCREEN COLOR", &cp::background_colour},
        {"BACKGROUND TEXT COLOR", &cp::intro_text_colour},
        {"BACKGROUND PLOT COLOR", &cp::plot_background_colour},
        {"PLOT FRAME COLOR", &cp::plot_frame_colour},
    };
    struct Font_Key {
        const char *key;
        int *font;
    };
    const Font_Key fonts[] = {
        {"MAIN TITLE", &cp::title_font},
        {"X LEGEND", &cp::font_x_legend},
        {"Y LEGEND", &cp::font_y_legend},
        {"X GRADUATIONS", &cp::font_x_graduations},
        {"Y GRADUATIONS", &cp::font_y_graduations},
        {"(hkl) INDICES", &cp::font_hkl},
        {"DIALOG BOXES", &cp::font_dialog_box},
    };

    if (starts(l, "X SPACE")) {
        const int n = columns(v);
        if (!cp::success_flag)
            return false;
        // When the line holds one value, sub stays 0 and the tests below treat it as if 0 had been
        // written.
        int code = 0, sub = 0;
        if ((n == 1 ? rt::read_list(v, {code}) : rt::read_list(v, {code, sub})) != 0) {
            cp::success_flag = 0;
            return false;
        }
        if (code == 0) {
            cp::microstructure_plot = true;
            if (sub == -1 || sub == -2) {
                cp::whp_plot = sub == -1;
                cp::ass_plot = sub == -2;
            } else {
                cp::success_flag = 0;
            }
        } else if (code == 1) {
            cp::data_tof = true;
            // Exactly one of the three flags ends up set: "1 2" selects data_energy and clears the
            // data_tof set just above. With a sub outside 0 to 2, data_tof stays set and the other
            // two are not touched.
            if (sub >= 0 && sub <= 2) {
                cp::data_2theta = sub == 0;
                cp::data_tof = sub == 1;
                cp::data_energy = sub == 2;
            }
        } else if (code == 4) {
            cp::plot_intensity_stl = true;
        } else if (code == -1) {
            *cgf_links().plot_f2calc_f2obs = true;
        } else if (code == -2) {
            *cgf_links().plot_flipping_ratio = true;
        }
        cp::x_space = code;
        return true;
    }
    if (starts(l, "Y SCALE")) {
        // Lower-cased first, so "LOG", "Log" and "log" all match; an unknown word changes nothing.
        const std::string s = macros::l_case(v);
        if (starts(s, "linear"))
            cp::y_scale_linear = true;
        else if (starts(s, "log"))
            cp::y_scale_log = true;
        else if (starts(s, "sqrt"))
            cp::y_scale_sqrt = true;
        return true;
    }
    if (starts(l, "MAIN LEGEND TEXT") || starts(l, "X LEGEND TEXT") || starts(l, "Y LEGEND TEXT")) {
        // The first letter is enough to tell the three keys apart, since the test above has let
        // nothing else through.
        std::string &t = l[0] == 'M'   ? cp::title_text
                         : l[0] == 'X' ? cp::x_legend_text
                                       : cp::y_legend_text;
        t = v.substr(0, 256);
        return true;
    }
    struct Place_Key {
        const char *key;
        float *place;
    };
    const Place_Key places[] = {
        {"X LEGEND POSITION AND ROTATION", cp::x_legend_position},
        {"Y LEGEND POSITION AND ROTATION", cp::y_legend_position},
        {"MAIN LEGEND POSITION AND ROTATION", cp::main_legend_position},
        {"FILENAME POSITION AND ROTATION", cp::file_names_position},
    };
    for (const Place_Key &p : places)
        if (starts(l, p.key)) {
            float a = 0, b = 0, r = 0;
            // The three numbers go through locals and are stored together, so a line that does not
            // read leaves the old position whole. Such a line is passed over and does not fail the
            // file.
            if (rt::read_list(v, {a, b, r}) == 0) {
                p.place[0] = a;
                p.place[1] = b;
                p.place[2] = r;
            }
            return true;
        }
    if (starts(l, "XMIN XMAX"))
        return limits(v, true);
    if (starts(l, "YMIN YMAX"))
        return limits(v, false);
    if (starts(l, "NUMBER OF EXCLUDED REGIONS"))
        return regions(v);
    if (starts(l, "X AND Y GRADUATIONS")) {
        const int n = columns(v);
        if (!cp::success_flag)
            return false;
        // Starts at zero because a line with two values gives only the major counts; the minor
        // interval counts then become 0.
        int a[4] = {};
        const int ios =
            n == 2 ? rt::read_list(v, {a[0], a[1]}) : rt::read_list(v, {a[0], a[1], a[2], a[3]});
        if (ios != 0) {
            cp::success_flag = 0;
            return false;
        }
        cp::nb_x_grad = a[0];
        cp::nb_y_grad = a[1];
        cp::nb_minor_x_intervals = a[2];
        cp::nb_minor_y_intervals = a[3];
        // A count of 0 asks for automatic graduations: "0 5 2 2" makes x automatic and gives y
        // five.
        cp::x_grad_auto = cp::nb_x_grad == 0;
        cp::y_grad_auto = cp::nb_y_grad == 0;
        return true;
    }
    if (starts(l, "WRITE TEXT")) {
        int a[4] = {};
        if (rt::read_list(v, {a[0], a[1], a[2], a[3]}) != 0) {
            cp::success_flag = 0;
            return false;
        }
        cp::write_x_grad = a[0] == 1;
        cp::write_y_grad = a[1] == 1;
        cp::write_y_negative_graduations = a[2] == 1;
        // Both flags are cleared first, then the fourth value sets the one that fits the kind of
        // file, so the two are never on together.
        cp::write_file_names = cp::write_prf_filename = false;
        (tpl_ ? cp::write_prf_filename : cp::write_file_names) = a[3] == 1;
        return true;
    }
    if (starts(l, "GRID")) {
        int a = 0, b = 0;
        if (rt::read_list(v, {a, b}) != 0) {
            cp::success_flag = 0;
            return false;
        }
        cp::grid_x = a == 1;
        cp::grid_y = b == 1;
        return true;
    }
    if (starts(l, "FRAME FEATURES"))
        return frame(v);
    if (starts(l, "DRAW ERROR BARRS")) {
        // The first letter of the value decides. An empty value means no, and so does a line
        // without a colon, whose value is the line itself and begins with "D".
        cp::error_bars_on = !v.empty() && (v[0] == 'Y' || v[0] == 'y');
        return true;
    }
    for (const Colour_Key &k : colours)
        if (starts(l, k.key))
            return colour(v, *k.colour);
    for (const Font_Key &k : fonts)
        if (starts(l, k.key)) {
            // The font routine is given the whole line, keyword included, not just the value.
            curvista_fonts::read_font_params(l, *k.font);
            if (k.font == &cp::font_hkl)
                cp::hkl_angle = 90.0f;
            if (k.font == &cp::font_dialog_box)
                curvista_fonts::font_for_dialog_box();
            return true;
        }
    if (starts(l, "FILE NAME")) {
        // The same keyword has two meanings: before the first PATTERN line it gives the font of
        // the file names, after it the data file of the current pattern.
        if (c_ == 0) {
            curvista_fonts::read_font_params(l, cp::font_file_name);
            return true;
        }
        if (!pattern_ok())
            return false;
        cp::current_file_name = first_token(v).substr(0, 256);
        // The directory is whatever working_directory holds at this moment, so a "FILE_NAME" line
        // meant to set it has to come earlier.
        cp::data_file(c_).full_name =
            (std::string(trim_right(cp::working_directory)) + cp::current_file_name).substr(0, 256);
        return true;
    }
    if (starts(l, "NUMBER OF PATTERNS")) {
        int n = 0;
        if (rt::read_list(v, {n}) != 0) {
            cp::success_flag = 0;
            return false;
        }
        // A provisional count: at "END OF FILE" it is replaced by the number of PATTERN lines
        // actually met.
        cp::nb_data_files = n;
        if (n > cp::X.extent2()) {
            box(" !! Increase MaxPoints in " + std::string(trim_right(cp::setting_file)) +
                    " to plot all the data files !!",
                "Curvista message: Read CGF file:");
            cp::success_flag = 0;
            return false;
        }
        if (n == 1)
            cp::selected_pattern = 1;
        return true;
    }
    if (starts(l, "PATTERN")) {
        // More blocks than the store holds are refused as a count above it is.
        if (++c_ > cp::X.extent2()) {
            box(" !! Increase MaxPoints in " + std::string(trim_right(cp::setting_file)) +
                    " to plot all the data files !!",
                "Curvista message: Read CGF file:");
            cp::success_flag = 0;
            return false;
        }
        return true;
    }
    // Spelt with an underscore, unlike "FILE NAME", and needs no pattern.
    if (starts(l, "FILE_NAME")) {
        cp::current_file_name = first_token(v).substr(0, 256);
        macros::get_name_directory(cp::current_file_name, cp::data_file_short_name,
                                   cp::working_directory);
        return true;
    }
    if (starts(l, "TITLE")) {
        if (!pattern_ok())
            return false;
        cp::data_file(c_).legend = v.substr(0, 256);
        return true;
    }
    if (starts(l, "NUMBER OF POINTS")) {
        if (!pattern_ok())
            return false;
        int n = 0;
        if (rt::read_list(v, {n}) != 0) {
            cp::success_flag = 0;
            return false;
        }
        if (n > cp::X.extent1()) {
            n = cp::X.extent1();
            curvista_hooks::call("increase_maxpoints", cgf_links().increase_maxpoints, n);
        }
        cp::nombre_de_points(c_) = n;
        // A count of zero or less stops the reading here with a message; the stored 0 is also what
        // data takes for a count not defined.
        if (n <= 0) {
            cp::nombre_de_points(c_) = 0;
            box("! NUMBER OF POINTS = 0 !");
            cp::success_flag = 0;
            return false;
        }
        return true;
    }
    if (starts(l, "FORMAT")) {
        if (!pattern_ok())
            return false;
        int f = 0;
        // An unreadable format number is ignored and the pattern keeps the one it had.
        if (rt::read_list(v, {f}) == 0)
            cp::data_file(c_).format_number = f;
        return true;
    }
    if (starts(l, "MARKER") || starts(l, "SIZE") || starts(l, "RGBCOLOR") || starts(l, "STYLE") ||
        starts(l, "PEN WIDTH")) {
        if (!pattern_ok())
            return false;
        cp::pattern_features &f = features();
        if (starts(l, "RGBCOLOR")) {
            int ok = 0;
            macros::decode_rgb_color(v, f.color, ok);
            if (!ok) {
                cp::success_flag = 0;
                return false;
            }
            cp::color_changed = true;
        } else if (starts(l, "SIZE")) {
            rt::read_list(v, {f.marker_size});
            cp::marker_changed = true;
        } else {
            // The three integer settings share this branch; the last choice is the pen width,
            // because colour and size were dealt with above.
            int &target = starts(l, "MARKER")  ? f.marker_type
                          : starts(l, "STYLE") ? f.style
                                               : f.pen_width;
            rt::read_list(v, {target});
            (starts(l, "MARKER")  ? cp::marker_changed
             : starts(l, "STYLE") ? cp::style_changed
                                  : cp::pen_width_changed) = true;
        }
        return true;
    }
    if (starts(l, "DATA: X Y"))
        return data(l);
    return true;
}

// Limits the file does not give (min above max) come from the points read.
void final_limits(int c) {
    // Each minimum starts at the largest float and each maximum at the lowest, so the first point
    // read replaces them all.
    float lo[2] = {3.4028235e38f, 3.4028235e38f}, hi[2] = {-3.4028235e38f, -3.4028235e38f};
    // Both tests are taken before anything is assigned, as the code below overwrites the very
    // limits they compare. The axes are independent: one may come from the file and the other from
    // the points.
    const bool x_from_data = cp::x_min_user > cp::x_max_user;
    const bool y_from_data = cp::y_min_user > cp::y_max_user;
    if (x_from_data || y_from_data)
        for (int p = 1; p <= c; ++p)
            for (int i = 1, n = std::min(cp::nombre_de_points(p), cp::X.extent1()); i <= n; ++i) {
                lo[0] = std::min(lo[0], cp::X(i, p));
                hi[0] = std::max(hi[0], cp::X(i, p));
                lo[1] = std::min(lo[1], cp::Y(i, p));
                hi[1] = std::max(hi[1], cp::Y(i, p));
            }
    if (x_from_data) {
        cp::x_min_user = lo[0];
        cp::x_max_user = hi[0];
    }
    if (y_from_data) {
        cp::y_min_user = lo[1];
        cp::y_max_user = hi[1];
    }
    cp::x_min_ref = cp::x_min_user;
    cp::x_max_ref = cp::x_max_user;
    cp::y_min_ref = cp::y_min_user;
    cp::y_max_ref = cp::y_max_user;
    // A window the file gives stays on the redraw; the data extrema take it for the zoom.
    if (!x_from_data) {
        cp::fixed_limits = true;
        cp::x_min_data = cp::x_min_user;
        cp::x_max_data = cp::x_max_user;
        cp::y_min_data = cp::y_min_user;
        cp::y_max_data = cp::y_max_user;
    }
}

} // namespace

// Opens the plot file, or the template when kind begins with "TPL", and feeds it record by record
// to a Reader until "END OF FILE" or a failure. The outcome is left in success_flag.
void lecture_fichier_cgf(std::string_view kind) {
    const bool tpl = kind.substr(0, 3) == "TPL";
    *cgf_links().plot_f2calc_f2obs = false;
    const std::string file(trim(tpl ? tpl_file_name : cp::cgf_file_name));
    rt::Open_Options o;
    o.status = rt::Status::Old;
    o.action = rt::Action::Read;
    if (rt::open_unit(Unit, file, o) != 0) {
        cp::success_flag = 0;
        return;
    }
    Reader r(tpl);
    for (;;) {
        std::string raw;
        // Reaching the end of the file here is a failure: a complete file must carry its "END OF
        // FILE" line, so a truncated one is not accepted.
        if (rt::read_record(Unit, raw) != 0) {
            cp::success_flag = 0;
            break;
        }
        if (starts(stripped(raw), "END OF FILE")) {
            const int c = r.patterns();
            final_limits(c);
            cp::NPAT = cp::nb_data_files = c;
            // A file without a single PATTERN line counts as failed, even when all its lines were
            // read.
            if (c == 0)
                cp::success_flag = 0;
            cp::room_for_extra = c != cp::Max_Patterns;
            break;
        }
        // The Reader has already put the outcome in success_flag, so the loop only has to stop.
        if (!r.line(raw))
            break;
    }
    // Each way out of the loop comes through here, so the unit is free for the next reading; the
    // earlier return had nothing open.
    rt::close_unit(Unit);
}

} // namespace curvista_result_files

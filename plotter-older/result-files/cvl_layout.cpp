// The plot-layout file: the look of the plot and one line per drawn pattern naming its data
// file, which the open command reads again from the layout's folder.
#include "plotter-older/result-files/cvl_layout.h"

#include <algorithm>
#include <string>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/fonts.h"
#include "plotter-older/result-files/plot_features.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

// The one unit number for reading and writing layouts. Lines::load closes it before parsing
// begins, and save_as_cvl closes it before its last message, so the two uses do not overlap.
constexpr int Unit = 35;
// The reader ends the pattern list at a line that has ten dashes from column 1. Pattern lines are
// written with two leading blanks, so a file name made of dashes cannot end the list early.
const std::string Dashes(180, '-');
// The last word matters to the reader: a header ending in "offset_Y" tells it that each pattern
// line carries two multipliers and two offsets after the title. A column added after it would make
// new files read as the older, shorter form.
constexpr const char *Header =
    "  File_name              format   color       marker_type   marker_size     style  "
    "pen_width         title                  coef_mult_X    coef_mult_Y       offset_X       "
    "offset_Y";

// One colour of the file. The pointer leads to the live setting, so the same table serves to write
// the value and to store the one read; step is the text left in message_text if that line is
// missing or bad.
struct Colour_Line {
    const char *label;
    const char *step;
    int *colour;
};
// The order here is the order in the file. The reader takes nine lines by position and looks only
// at what follows the first colon, not at the label, so moving an entry changes the meaning of
// files already saved.
const Colour_Line Colours[9] = {
    {"   main title             :  ", "main title color", &cp::title_colour},
    {"   X legend               :  ", "X legend color", &cp::x_legend_color},
    {"   Y legend               :  ", "Y legend color", &cp::y_legend_color},
    {"   X graduations          :  ", "X graduations color", &cp::x_graduations_color},
    {"   Y graduations          :  ", "Y graduations color", &cp::y_graduations_color},
    {"   background screen color:  ", "background screen color", &cp::background_colour},
    {"   background text color  :  ", "background text color", &cp::intro_text_colour},
    {"   background plot color  :  ", "background plot color", &cp::plot_background_colour},
    {"   plot frame color       :  ", "plot frame color", &cp::plot_frame_colour},
};

struct Position_Line {
    const char *label;
    float *position;
};
// Each position points to three floats: two coordinates and a rotation. The order must match both
// the lines in the file and the rows of the defaults table in read_layout, which is indexed by the
// same k.
const Position_Line Positions[4] = {
    {"   X legend:     ", cp::x_legend_position},
    {"   Y legend:     ", cp::y_legend_position},
    {" main title:     ", cp::main_legend_position},
    {"files names:     ", cp::file_names_position},
};

std::string colour_text(int colour) {
    std::string t;
    macros::get_rgb_color(colour, t);
    return t;
}

// The pattern lines are read in free format, where a blank, a comma, a slash or a quote would
// end an item: such a name or title is written in double quotes, which the reading drops.
std::string item(std::string_view text) {
    const std::string t(trim(text));
    if (!t.empty() && t.find_first_of(" ,/'\"") == std::string::npos)
        return t;
    // A quote inside the text is doubled, so a"b becomes "a""b". An empty text comes out as two
    // quotes and still fills its place in the list; without them the numbers after an empty title
    // would be read one item too early.
    std::string q = "\"";
    for (char c : t) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

// Short names fill 24 columns and longer ones 48, to keep the table aligned: a name of 30
// characters is padded to 48. Beyond 48 a quoted name is kept whole, since a cut would remove its
// closing quote and the reader would run on into the next items; a plain name is cut at 48.
std::string name_field(std::string_view name) {
    const std::string t = item(name);
    if (t.size() <= 24)
        return lkrn_text::fit(t, 24);
    return t.size() <= 48 || t[0] == '"' ? lkrn_text::fit(t, std::max<std::size_t>(48, t.size()))
                                         : t.substr(0, 48);
}

int flag(bool b) {
    return b ? 1 : 0;
}

// Holds the whole file in memory and hands out its lines in order. This lets the parser give a
// line back when an optional one is absent, and means the unit is no longer in use while the
// settings are being stored.
class Lines {
public:
    bool load(const std::string &file) {
        rt::Open_Options o;
        o.status = rt::Status::Old;
        o.action = rt::Action::Read;
        if (rt::open_unit(Unit, file, o) != 0)
            return false;
        // Reading stops at the first status other than 0, and each line is cut to 256 characters.
        // The parser therefore sees a short file as a missing line, which it reports by step name.
        for (std::string l; rt::read_record(Unit, l) == 0;)
            lines_.push_back(l.substr(0, std::min<std::size_t>(l.size(), 256)));
        rt::close_unit(Unit);
        return true;
    }
    // The next line, its step named for the failure message.
    bool next(std::string_view step, std::string &line) {
        // Set before the test for the end, so that message_text names the missing line. It also
        // stays in place while the caller decodes the line, so a bad value is reported under the
        // same step.
        cp::message_text = std::string(step);
        if (at_ >= lines_.size())
            return false;
        line = lines_[at_++];
        return true;
    }
    // Call it only after a next that returned true: at_ is unsigned and would wrap round from 0.
    void back() { --at_; }

private:
    std::vector<std::string> lines_;
    std::size_t at_ = 0;
};

// The text after the first colon, trailing blanks dropped; empty when the line does not begin
// with the keyword.
bool keyword_value(const std::string &line, std::string_view keyword, std::string &value) {
    // The match is on the beginning of the line after its leading blanks, so a written label may
    // go on after the keyword: "[Write text](X grad., ...): 1 1 0 1" matches "[Write text]" and
    // gives " 1 1 0 1". When the keyword does not match, value is left untouched; a keyword
    // without a colon empties it.
    const std::string_view l = trim_left(line);
    if (l.substr(0, keyword.size()) != keyword)
        return false;
    const std::size_t colon = l.find(':');
    value = colon == std::string_view::npos ? std::string()
                                            : std::string(trim_right(l.substr(colon + 1)));
    return true;
}

// Counts the items of a value, by which the caller picks one of the accepted forms. The callers
// test success_flag straight afterwards, so nothing that changes the flag may come between the
// two.
int columns(const std::string &value) {
    int n = 0;
    macros::nombre_de_colonnes(value, n);
    return n;
}

// Refuses the layout. It leaves message_text alone, so the step named by the last call of next
// stays there for the message.
bool fail() {
    cp::success_flag = 0;
    return false;
}

// One decoded pattern line, held apart from the settings until all of it has been read. The
// coefficients start at 1, 1, 0, 0, which leave the data as they are.
struct Pattern_Line {
    std::string name, title, colour_text;
    int format = 0, colour = 0, marker = 0, style = 0, pen = 0;
    float size = 0, coef[4] = {1, 1, 0, 0};
};

// A pattern line in free format, its colour an integer or the RGB text.
bool read_pattern_line(const std::string &l, bool new_layout, Pattern_Line &p) {
    // Reads the items that follow the colour text. It must list the same items in the same order
    // as the tail of the full read below.
    auto rest = [&](std::string_view text) {
        return new_layout ? rt::read_list(text, {p.marker, p.size, p.style, p.pen, p.title,
                                                 p.coef[0], p.coef[1], p.coef[2], p.coef[3]})
                          : rt::read_list(text, {p.marker, p.size, p.style, p.pen, p.title});
    };
    // The first try takes the colour as an integer. A line written by save_as_cvl has the RGB text
    // there, fails this read and goes on to the split form below.
    const int ios =
        new_layout ? rt::read_list(l, {p.name, p.format, p.colour, p.marker, p.size, p.style, p.pen,
                                       p.title, p.coef[0], p.coef[1], p.coef[2], p.coef[3]})
                   : rt::read_list(l, {p.name, p.format, p.colour, p.marker, p.size, p.style, p.pen,
                                       p.title});
    if (ios == 0)
        return true;
    // The line is cut in three: the name and format before "RGB(", the colour up to the closing
    // bracket, and the rest after it. The name is read again here because the failed first try may
    // have filled only some of the fields.
    const std::size_t open = l.find("RGB("), close = l.find(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return false;
    if (rt::read_list(std::string_view(l).substr(0, open), {p.name, p.format}) > 0)
        return false;
    if (rest(std::string_view(l).substr(close + 1)) != 0)
        return false;
    int ok = 0;
    macros::decode_rgb_color(l.substr(open, close - open + 1), p.colour, ok);
    return ok != 0;
}

bool read_layout() {
    cp::success_flag = 0;
    Lines f;
    if (!f.load(std::string(trim(cp::data_file_name))))
        return false;
    std::string l, v;
    Cgf_Links &links = cgf_links();

    if (!f.next("line 1 (X_space:)", l))
        return fail();
    if (keyword_value(l, "[X_space]", v)) {
        const int n = columns(v);
        if (!cp::success_flag)
            return false;
        int code = 0, kind = 0;
        // The second number is read only when there are two items. With one item kind stays 0, so
        // "1" alone means the same as "1 0", a 2-theta axis. Only a positive status refuses the
        // line.
        if ((n == 2 ? rt::read_list(v, {code, kind}) : rt::read_list(v, {code})) > 0)
            return fail();
        cp::x_space = code;
        if (code == 0) {
            cp::microstructure_plot = true;
            // These codes mirror save_as_cvl, which writes -1 when whp_plot is set and -2 when
            // ass_plot is.
            if (kind == -1 || kind == -2) {
                cp::whp_plot = kind == -1;
                cp::ass_plot = kind == -2;
            } else {
                cp::success_flag = 0;
            }
        } else if (code == 1) {
            cp::data_tof = true;
            // Exactly one of the three flags is left true: "1 1" gives data_tof and "1 2"
            // data_energy. A kind outside 0 to 2 leaves data_tof true and does not touch the other
            // two.
            if (kind >= 0 && kind <= 2) {
                cp::data_2theta = kind == 0;
                cp::data_tof = kind == 1;
                cp::data_energy = kind == 2;
            }
        } else {
            return fail();
        }
    }
    const std::pair<const char *, const char *> legends[3] = {
        {"line 2 (Main legend)", "[Main legend]"},
        {"line 3 (X legend)", "[X legend]"},
        {"line 4 (Y legend)", "[Y legend]"}};
    std::string *legend_texts[3] = {&cp::title_text, &cp::x_legend_text, &cp::y_legend_text};
    for (int k = 0; k < 3; ++k) {
        if (!f.next(legends[k].first, l))
            return fail();
        const std::string_view t = trim_left(l);
        const std::string_view key = legends[k].second;
        if (t.substr(0, key.size()) == key) {
            const std::size_t colon = t.find(':');
            // The writer's one blank after the colon goes; blanks typed in the text stay, so
            // that a text read and saved again does not grow a blank each time.
            std::string_view text =
                colon == std::string_view::npos ? std::string_view() : t.substr(colon + 1);
            if (!text.empty() && text[0] == ' ')
                text.remove_prefix(1);
            *legend_texts[k] = std::string(trim_right(text));
        }
    }
    // The layout's title is kept apart because reading a profile file later puts that file's first
    // line into title_text.
    cp::cvl_title = cp::title_text;

    for (int axis = 0; axis < 2; ++axis) {
        const bool x = axis == 0;
        if (!f.next(x ? "line 5 (Xmin Xmax)" : "line 6 (Ymin Ymax)", l))
            return fail();
        if (!keyword_value(l, x ? "[Xmin Xmax]" : "[Ymin Ymax]", v))
            continue;
        const int n = columns(v);
        if (!cp::success_flag)
            return false;
        float a[4] = {};
        int g[3] = {};
        // Starts as a failure, so a count other than 2, 6 or 7 is turned down in the same way as
        // an unreadable number.
        int ios = 1;
        if (n == 2)
            ios = rt::read_list(v, {a[0], a[1]});
        else if (n == 6)
            ios = rt::read_list(v, {a[0], a[1], a[2], a[3], g[0], g[1]});
        else if (n == 7)
            ios = rt::read_list(v, {a[0], a[1], a[2], a[3], g[0], g[1], g[2]});
        if (ios != 0) {
            if (!x)
                return fail();
            cp::success_flag = 0;
            continue;
        }
        (x ? cp::x_min_user : cp::y_min_user) = a[0];
        (x ? cp::x_max_user : cp::y_max_user) = a[1];
        // The longer forms add the two graduation limits and their automatic flags. In "0 90 10 80
        // 1 0" the graduation limits are 10 and 80, the lower one is automatic and the upper one
        // is not. The limits go through the pointers of cgf_links, so they reach settings held
        // elsewhere.
        if (n >= 6) {
            *(x ? links.x_grad_min_user : links.y_grad_min_user) = a[2];
            *(x ? links.x_grad_max_user : links.y_grad_max_user) = a[3];
            (x ? cp::x_grad_min_auto : cp::y_grad_min_auto) = g[0] == 1;
            (x ? cp::x_grad_max_auto : cp::y_grad_max_auto) = g[1] == 1;
        }
        if (n == 7)
            *(x ? links.x_extra_minor : links.y_extra_minor) = g[2] == 1;
    }
    // The window read is kept by the next redraw, and a zoom reset returns to it.
    cp::zoom_active = true;
    // This also runs when an axis line had another keyword; the user limits then in force are the
    // ones copied.
    cp::x_min_data = cp::x_min_ref = cp::x_min_user;
    cp::x_max_data = cp::x_max_ref = cp::x_max_user;
    cp::y_min_data = cp::y_min_ref = cp::y_min_user;
    cp::y_max_data = cp::y_max_ref = cp::y_max_user;

    if (!f.next("line 7 (X_shift Y_shift)", l))
        return fail();
    if (keyword_value(l, "[X_shift Y_shift]", v)) {
        float a = 0, b = 0;
        if (rt::read_list(v, {a, b}) != 0)
            return fail();
        // Both the shift and its total take the value, because the total is what save_as_cvl
        // writes; a layout read and saved again keeps the same shift.
        cp::x_shift_value = cp::total_shift_X = a;
        cp::y_shift_value = cp::total_shift_Y = b;
    }
    if (!f.next("line 8 (X_offset Y_offset)", l))
        return fail();
    // This line is optional and save_as_cvl does not write it. When it is absent the line just
    // taken is already the graduations line, so it goes back for the next step; when present, its
    // value is passed over.
    if (!keyword_value(l, "[X_offset Y_offset]", v))
        f.back();

    if (!f.next("line 9 (X and Y graduations)", l))
        return fail();
    if (keyword_value(l, "[X and Y graduations]", v)) {
        const int n = columns(v);
        if (!cp::success_flag)
            return false;
        int a[4] = {};
        // Two numbers are the form without minor intervals, which are then set to 0. Any other
        // count but four leaves the graduations as they are and does not refuse the file.
        if (n == 2 && rt::read_list(v, {a[0], a[1]}) == 0) {
            cp::nb_x_grad = a[0], cp::nb_y_grad = a[1];
            cp::nb_minor_x_intervals = cp::nb_minor_y_intervals = 0;
        } else if (n == 4 && rt::read_list(v, {a[0], a[1], a[2], a[3]}) == 0) {
            cp::nb_x_grad = a[0], cp::nb_y_grad = a[1];
            cp::nb_minor_x_intervals = a[2], cp::nb_minor_y_intervals = a[3];
        }
        // A count of 0 stands for automatic graduations, the value the writer puts when the axis
        // is automatic. "0 5 2 2" gives an automatic x axis and five for y.
        cp::x_grad_auto = cp::nb_x_grad == 0;
        cp::y_grad_auto = cp::nb_y_grad == 0;
    }
    if (!f.next("line 10 (Write text (X grad ...))", l))
        return fail();
    if (keyword_value(l, "[Write text]", v)) {
        int a[4] = {};
        if (rt::read_list(v, {a[0], a[1], a[2], a[3]}) != 0)
            return fail();
        cp::write_x_grad = a[0] == 1;
        cp::write_y_grad = a[1] == 1;
        cp::write_y_negative_graduations = a[2] == 1;
        cp::write_file_names = a[3] == 1;
    }
    if (!f.next("line 11 (Grid (X and Y))", l))
        return fail();
    if (keyword_value(l, "[Grid (X and Y)]", v)) {
        int a = 0, b = 0;
        if (rt::read_list(v, {a, b}) != 0)
            return fail();
        cp::grid_x = a == 1;
        cp::grid_y = b == 1;
    }
    if (!f.next("line 12 (Frame features)", l))
        return fail();
    // The frame must be read before the legend positions: it sets frame_x_left, from which the
    // default place of the Y legend is worked out. The function clears success_flag itself, so a
    // plain return is enough.
    if (keyword_value(l, "[Frame features]", v) && !detail::read_frame_features(v))
        return false;
    if (!f.next("line 13 (Hidden part ...)", l))
        return fail();
    if (keyword_value(l, "[Hidden part / 3Dlines step]", v)) {
        const int n = columns(v);
        if (!cp::success_flag)
            return false;
        // step starts at 0, so a line with the hidden-part code alone also turns the 3D lines off.
        // A code of 1 hides the parts; other codes show them.
        int code = 0, step = 0;
        if ((n == 2 ? rt::read_list(v, {code, step}) : rt::read_list(v, {code})) > 0)
            return fail();
        cp::hidden_parts_shown = code != 1;
        cp::lines_3d_step = step;
        cp::lines_3d = step != 0;
    }
    if (!f.next("line 14 (Data directory)", l))
        return fail();
    // Must come before the pattern lines, whose relative names are joined to it. No separator is
    // added in the join, so the folder has to end with its own: "/data/" and "a.prf" give
    // "/data/a.prf".
    if (keyword_value(l, "[Data directory]", v))
        cp::working_directory = std::string(trim_left(v));

    if (!f.next("line 15 (-----...)", l) || !f.next("line 16 (File_name...)", l))
        return fail();
    const std::string_view header = trim_right(l);
    const bool new_layout = header.size() >= 8 && header.substr(header.size() - 8) == "offset_Y";

    // The three colour counters find out whether all patterns share one colour, which then becomes
    // the colour of the 3D lines.
    int n = 0, same_colour = 0, first_colour = 0, last_colour = 0;
    bool dropped = false, list_ended = false;
    for (;;) {
        if (!f.next("\"File_name  format ...\"", l)) {
            // A file that ends without the closing dashes is accepted with the patterns read so
            // far; its colours, fonts and positions keep their present values.
            list_ended = true;
            break;
        }
        if (l.compare(0, 10, std::string(10, '-')) == 0)
            break;
        Pattern_Line p;
        if (!read_pattern_line(l, new_layout, p))
            return fail();
        cp::success_flag = 1;
        // Lines past the limit are still read and checked, not stored. The loop has to run on to
        // the closing dashes, or the colour section would begin in the middle of the list.
        if (n == cp::Max_Patterns) {
            dropped = true;
            continue;
        }
        ++n;
        cp::data_file_features &d = cp::data_file(n);
        d.name = std::string(trim_left(p.name));
        // The data files are read again from the layout's folder unless the name says where.
        d.full_name = !d.name.empty() && d.name[0] == '/'
                          ? d.name
                          : std::string(trim_right(cp::working_directory)) + d.name;
        d.format_number = p.format;
        d.legend = p.title;
        if (new_layout) {
            cp::total_coef_mult_X(n) = p.coef[0];
            cp::total_coef_mult_Y(n) = p.coef[1];
            cp::total_offset_X(n) = p.coef[2];
            cp::total_offset_Y(n) = p.coef[3];
        }
        // The flag is raised by the first such file and is not lowered here, so it also steers
        // where the features of the patterns after it are stored.
        if (p.format >= 100 && p.format <= 106)
            cp::rietveld_file_loaded = true;
        if (p.format >= 201 && p.format <= 204) {
            cp::microstructure_plot = true;
            cp::MIC_Format_Fichier(n) = p.format;
        }
        const cp::pattern_features features{p.colour, p.marker, p.size, p.style, p.pen};
        // The first matching case wins. A format of 100 has just raised rietveld_file_loaded, so
        // patterns 1 to 4 of that format go to PRF_pattern and only the fifth reaches ZLT_pattern.
        // The microstructure table takes what is left when that plot is on.
        if (n <= 4 && cp::rietveld_file_loaded)
            cp::PRF_pattern(n) = features;
        else if (p.format == 100 && n <= 5)
            cp::ZLT_pattern(n) = features;
        else if (cp::microstructure_plot)
            cp::MIC_pattern(n) = features;
        else
            cp::pattern(n) = features;
        if (n == 1)
            first_colour = p.colour;
        if (p.colour == first_colour)
            ++same_colour;
        last_colour = p.colour;
    }
    cp::nb_data_files = n;
    if (n == 0)
        return fail();
    // With three patterns of one colour same_colour is 3, equal to n, and that colour is taken;
    // one different colour gives 0.
    cp::lines_3d_colour = same_colour == n ? last_colour : 0;
    if (dropped)
        cp::message_answer = curvista_seam::message_box((" !! Increase MaxPoints in " +
                                                         std::string(trim_right(cp::setting_file)) +
                                                         " to plot all the data files !!")
                                                            .substr(0, 128),
                                                        "Curvista message:");
    if (list_ended) {
        cp::success_flag = 1;
        return true;
    }

    // This call uses up the "[COLORS]:" heading. Nothing after the dashes is a valid end of the
    // file, but once the heading is there all nine colours are required.
    if (f.next("separator", l)) {
        for (const Colour_Line &c : Colours) {
            if (!f.next(c.step, l))
                return fail();
            const std::size_t colon = l.find(':');
            const std::string value(
                colon == std::string::npos ? "" : trim(std::string_view(l).substr(colon + 1)));
            if (value.rfind("RGB(", 0) == 0) {
                int ok = 0;
                macros::decode_rgb_color(value, *c.colour, ok);
                if (!ok)
                    return fail();
            } else {
                int colour = 0;
                if (rt::read_list(value, {colour}) != 0)
                    return fail();
                *c.colour = colour;
            }
        }
        if (f.next("TEXT FONTS", l)) {
            // The slots follow the order of the font lines. A missing line leaves its slot
            // unchanged; the dialog box font is the last, and font_for_dialog_box is called after
            // it.
            int *slots[8] = {&cp::title_font,         &cp::font_x_legend,      &cp::font_y_legend,
                             &cp::font_x_graduations, &cp::font_y_graduations, &cp::font_file_name,
                             &cp::font_hkl,           &cp::font_dialog_box};
            for (int *slot : slots)
                if (f.next("TEXT FONTS", l))
                    curvista_fonts::read_font_params(l, *slot);
            curvista_fonts::font_for_dialog_box();
            if (f.next("LEGENDS POSITIONS AND ROTATION", l)) {
                // One row for each entry of Positions. A frame width of 0.7 gives frame_x_left
                // 0.15, so the Y legend defaults to 0.1125 across and is turned by 90 degrees.
                const float defaults[4][3] = {{0.6f, 0.92f, 0.0f},
                                              {0.75f * cp::frame_x_left, 0.5f, 90.0f},
                                              {-1.0f, 0.05f, 0.0f},
                                              {0.7f, 0.25f, 0.0f}};
                for (int k = 0; k < 4; ++k) {
                    float *p = Positions[k].position;
                    bool ok = true;
                    const bool has = f.next("LEGENDS POSITIONS AND ROTATION", l);
                    curvista_fonts::read_legende_positions(has ? std::optional<std::string_view>(l)
                                                               : std::nullopt,
                                                           p[0], p[1], p[2], ok);
                    if (!ok)
                        std::copy(defaults[k], defaults[k] + 3, p);
                }
                float *title = cp::main_legend_position;
                // A title with a negative first coordinate may not be rotated; such a line is
                // replaced by the whole default row.
                if (title[0] < 0.0f && title[2] > 1.0E-6f)
                    std::copy(defaults[2], defaults[2] + 3, title);
            }
        }
    }
    cp::room_for_extra = n != cp::Max_Patterns;
    cp::success_flag = 1;
    return true;
}

} // namespace

void save_as_cvl() {
    // The first line of a layout can name only the codes 0 and 1, and the reader refuses others,
    // so a plot in another space is turned away before a name is asked for.
    if (cp::x_space != 1 && !cp::microstructure_plot) {
        cp::message_answer = curvista_seam::message_box("Please plot in 2Theta/TOF/Energy space !",
                                                        "Curvista message:");
        if (cp::write_log)
            curvista_log::write_log_file("WARNING: Please plot in 2Theta/TOF/Energy space !");
        return;
    }
    const curvista_seam::File_Filter filter{"Curvista file (*.cvl)", "*.CVL"};
    std::string name;
    if (!curvista_seam::save_file_name(
            name, "Select a file name to save the plot:", cp::working_directory, {&filter, 1}) ||
        trim(name).empty())
        return;
    std::string file(trim(name));
    // Comes before the name is stored, split and opened, so that all three use the name as this
    // call leaves it.
    macros::test_extension(file, ".CVL");
    cp::data_file_name = file;
    std::string folder;
    macros::get_name_directory(file, cp::data_file_short_name, folder);
    // The folder of the new layout becomes the working directory, and the same folder is written
    // in the file as the place where relative data names are looked up.
    cp::working_directory = folder;
    cp::ios = rt::open_unit_replacing(Unit, file);
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(file);
        return;
    }
    auto put = [](std::string_view t) { rt::write_record(Unit, t); };
    auto fmt = [](std::string_view f, const rt::OutList &items) { rt::write_unit(Unit, f, items); };
    int kind = 0;
    if (cp::microstructure_plot) {
        cp::x_space = 0;
        kind = cp::whp_plot ? -1 : cp::ass_plot ? -2 : 0;
    } else {
        kind = cp::data_2theta ? 0 : cp::data_tof ? 1 : cp::data_energy ? 2 : 0;
    }
    const Cgf_Links &l = cgf_links();
    fmt("(a,2i3)", {"[X_space]: ", cp::x_space, kind});
    // One blank follows the colon in each of the three texts, and the reader takes one away. The
    // two must change together.
    put("[Main legend]: " + std::string(trim_right(cp::title_text)));
    put("[X legend]: " + std::string(trim_right(cp::x_legend_text)));
    put("[Y legend]: " + std::string(trim_right(cp::y_legend_text)));
    // Four limits and three flags make the seven-number form of the reader. Both axes must keep
    // this order.
    put("[Xmin Xmax]:         " +
        kept_numbers({cp::x_min_user, cp::x_max_user, *l.x_min_plot, *l.x_max_plot}, "  ") +
        rt::write_fmt("(3(2x,i2))", {flag(cp::x_grad_min_auto), flag(cp::x_grad_max_auto),
                                     flag(*l.x_extra_minor)}));
    put("[Ymin Ymax]:         " +
        kept_numbers({cp::y_min_user, cp::y_max_user, *l.y_min_plot, *l.y_max_plot}, "  ") +
        rt::write_fmt("(3(2x,i2))", {flag(cp::y_grad_min_auto), flag(cp::y_grad_max_auto),
                                     flag(*l.y_extra_minor)}));
    put("[X_shift Y_shift]:   " + kept_numbers({cp::total_shift_X, cp::total_shift_Y}, "  "));
    fmt("(a,4i3)",
        {"[X and Y graduations]: ", cp::x_grad_auto ? 0 : cp::nb_x_grad,
         cp::y_grad_auto ? 0 : cp::nb_y_grad, cp::nb_minor_x_intervals, cp::nb_minor_y_intervals});
    fmt("(a,4i3)", {"[Write text](X grad., Y grad. , Yneg. grad. , file_name): ",
                    flag(cp::write_x_grad), flag(cp::write_y_grad),
                    flag(cp::write_y_negative_graduations), flag(cp::write_file_names)});
    fmt("(a,2i3)", {"[Grid (X and Y)]:          ", flag(cp::grid_x), flag(cp::grid_y)});
    fmt("(a,f5.2,9(2x,i3))",
        {"[Frame features]:          ", cp::frame_width_setting, cp::frame_line_thickness,
         cp::major_x_tics_thickness, cp::major_y_tics_thickness, cp::minor_x_tics_thickness,
         cp::minor_y_tics_thickness, cp::major_x_tics_length, cp::major_y_tics_length,
         cp::minor_x_tics_length, cp::minor_y_tics_length});
    fmt("(a,2(2x,i3))",
        {"[Hidden part / 3Dlines step]:     ", cp::hidden_parts_shown ? 0 : 1, cp::lines_3d_step});
    put("[Data directory]:                 " + std::string(trim_right(folder)));
    put(Dashes);
    put(Header);
    // The sign of plot_step gives the direction, while k moves by one whatever its size: from 5 to
    // 1 with a negative step the patterns are written 5, 4, 3, 2, 1. When read again they are
    // numbered from 1 in that order.
    for (int k = cp::first_drawn_pattern;
         cp::plot_step > 0 ? k <= cp::last_drawn_pattern : k >= cp::last_drawn_pattern;
         k += cp::plot_step > 0 ? 1 : -1) {
        // The range is tested first, since trace_pattern(k) may be asked only for an index it
        // holds. Patterns that are switched off are left out of the file.
        if (k < 1 || k > cp::trace_pattern.size() || !cp::trace_pattern(k))
            continue;
        // Fills the current_ values used in the line below for pattern k, so it must come first in
        // each turn.
        curvista_features::get_plot_features(k);
        put("  " + name_field(cp::current_name) +
            rt::write_fmt("(1x,i4)", {cp::data_file(k).format_number}) + "  " +
            lkrn_text::fit(colour_text(cp::current_color), 16) +
            rt::write_fmt(
                "(2x,i6,8x,f5.2,8x,i3,8x,i3)",
                {cp::current_marker, cp::current_size, cp::current_style, cp::current_pen_width}) +
            std::string(8, ' ') + item(cp::data_file(k).legend) + "     " +
            kept_numbers({cp::total_coef_mult_X(k), cp::total_coef_mult_Y(k), cp::total_offset_X(k),
                          cp::total_offset_Y(k)},
                         ""));
    }
    put(Dashes);
    put("[COLORS]:");
    for (const Colour_Line &c : Colours)
        put(c.label + colour_text(*c.colour));
    std::vector<std::string> fonts;
    curvista_fonts::write_text_fonts("cvl", fonts);
    for (const std::string &t : fonts)
        put(t);
    put("[LEGENDS POSITIONS AND ROTATION]");
    for (const Position_Line &p : Positions)
        put(curvista_fonts::legend_line(p.label, p.position));
    // A failed write may show only when the unit is closed, so the success message waits for this
    // status.
    cp::ios = rt::close_unit(Unit);
    if (cp::ios != 0) {
        macros::gestion_des_erreurs(file);
        return;
    }
    cp::message_answer = curvista_seam::message_box(
        std::string(trim_right(cp::data_file_short_name)) + " file has been created",
        "Curvista message:");
}

namespace detail {

bool read_frame_features(const std::string &v) {
    const int n = columns(v);
    if (!cp::success_flag)
        return false;
    float r = 0;
    int t[9] = {};
    // Starts as a failure, so that counts other than 1, 6 and 10 are refused.
    int ios = 1;
    if (n == 1)
        ios = rt::read_list(v, {r});
    else if (n == 6)
        ios = rt::read_list(v, {r, t[0], t[1], t[2], t[3], t[4]});
    else if (n == 10)
        ios = rt::read_list(v, {r, t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]});
    if (ios != 0) {
        cp::success_flag = 0;
        return false;
    }
    // In the short form one number serves both axes: "0.7 3 3 1 4 3" gives frame 3, major tics 3,
    // minor tics 1, major length 4 and minor length 3, for x and y alike.
    if (n == 6) {
        cp::frame_line_thickness = t[0];
        cp::major_x_tics_thickness = cp::major_y_tics_thickness = t[1];
        cp::minor_x_tics_thickness = cp::minor_y_tics_thickness = t[2];
        cp::major_x_tics_length = cp::major_y_tics_length = t[3];
        cp::minor_x_tics_length = cp::minor_y_tics_length = t[4];
    } else if (n == 10) {
        // The order of these pointers is the order of the numbers in the file and must match the
        // frame line of save_as_cvl.
        int *all[9] = {
            &cp::frame_line_thickness,   &cp::major_x_tics_thickness, &cp::major_y_tics_thickness,
            &cp::minor_x_tics_thickness, &cp::minor_y_tics_thickness, &cp::major_x_tics_length,
            &cp::major_y_tics_length,    &cp::minor_x_tics_length,    &cp::minor_y_tics_length};
        for (int k = 0; k < 9; ++k)
            *all[k] = t[k];
    }
    // A width outside 0.2 to 0.8 is replaced, not refused.
    if (r > 0.8f || r < 0.2f)
        r = 0.7f;
    cp::frame_width_setting = r;
    // The frame is centred across the page, so the left edge is half of what the width leaves: 0.7
    // gives 0.15.
    cp::frame_x_left = 0.5f - 0.5f * r;
    const std::pair<int *, int> defaults[] = {
        {&cp::frame_line_thickness, 3},   {&cp::major_x_tics_thickness, 3},
        {&cp::major_y_tics_thickness, 3}, {&cp::minor_x_tics_thickness, 1},
        {&cp::minor_y_tics_thickness, 1}, {&cp::major_x_tics_length, 4},
        {&cp::major_y_tics_length, 4},    {&cp::minor_x_tics_length, 3},
        {&cp::minor_y_tics_length, 3}};
    // Runs for all three forms, so values kept from before are checked too when only the width was
    // given. Zero is accepted; a length of 12 on a major tic becomes 4. Here v is the pointer of
    // the pair and hides the text argument.
    for (const auto &[v, d] : defaults)
        if (*v < 0 || *v > 9)
            *v = d;
    return true;
}

} // namespace detail

void lecture_fichier_cvl() {
    read_layout();
}

} // namespace curvista_result_files

/*
 * Turns the plotter's fonts and legend positions into text lines and reads such lines back. A
 * table ties each font variable to its labels; the writer walks it and formats each font in fixed
 * columns, and the reader cuts a line at those same columns and creates a new font from it. Writer
 * and reader thus share one layout, and a changed width or label ending on one side must be
 * matched on the other. Legend positions are read as free numbers after a colon, so their columns
 * matter less.
 */
#include "plotter-older/result-files/fonts.h"

#include <string>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"

namespace curvista_fonts {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

struct Slot {
    int *font;
    const char *label;     // settings and plot-layout files
    const char *cgf_label; // plot graphics files
};

// Each label ends with a colon and two blanks, which the reader counts on to find the typeface.
// The order matters too: write_text_fonts picks out entries 1 (X legend) and 6 (hkl indices) by
// number.
const Slot Slots[8] = {
    {&cp::title_font, " main title   :  ", "#    MAIN TITLE:  "},
    {&cp::font_x_legend, " X legend     :  ", "#      X LEGEND:  "},
    {&cp::font_y_legend, " Y legend     :  ", "#      Y LEGEND:  "},
    {&cp::font_x_graduations, " X graduations:  ", "# X GRADUATIONS:  "},
    {&cp::font_y_graduations, " Y graduations:  ", "# Y GRADUATIONS:  "},
    {&cp::font_file_name, " file name    :  ", "#     FILE NAME:  "},
    {&cp::font_hkl, " (hkl) indices:  ", "# (hkl) INDICES:  "},
    {&cp::font_dialog_box, " dialog boxes :  ", "#  DIALOG BOXES:  "},
};

bool reflections_written() {
    for (int i = 1; i <= cp::write_indices_reflexion.size(); ++i)
        if (cp::write_indices_reflexion(i) || cp::write_position_reflexion(i))
            return true;
    return false;
}

} // namespace

// After the label come the typeface in columns 0-19, five blanks, the size in 25-27, then the
// flags at 38, 49, 60 and 71, each after ten blanks.
std::string font_line(std::string_view label, std::string_view typeface, int points, bool italic,
                      bool underline, bool strikeout, bool bold) {
    std::string l(label);
    l += lkrn_text::fit(typeface, 20);
    l += "     ";
    l += rt::write_fmt("(I3)", {points});
    for (bool f : {italic, underline, strikeout, bold})
        l += std::string(10, ' ') + (f ? 'T' : 'F');
    return l;
}

void write_text_fonts(std::string_view kind, std::vector<std::string> &lines) {
    // Only the first three letters choose the layout: "set", "cgf", or the plot layout for
    // anything else.
    const std::string_view k = kind.substr(0, 3);
    const bool cgf = k == "cgf";
    if (k == "set") {
        lines.emplace_back();
        lines.emplace_back("[TEXT FONTS]    Typeface               point     italic  underline  "
                           "strikeout       bold");
    } else if (cgf) {
        lines.emplace_back("# TEXT FONTS:     Typeface               point     italic  "
                           "underline  strikeout       bold");
    } else {
        lines.emplace_back("[TEXT FONTS]:    Typeface               point     italic  underline  "
                           "strikeout       bold");
    }
    for (int s = 0; s < 8; ++s) {
        // A graphics file gets the hkl font only when some reflection has its indices or position
        // written.
        if (cgf && s == 6 && !reflections_written())
            continue;
        const curvista_seam::Font_Description f = curvista_seam::font_data(*Slots[s].font);
        std::string typeface = f.typeface;
        if (cgf && s == 1) {
            // The 2-theta legend is drawn with its theta from the symbol font.
            const std::string_view x = trim_right(cp::x_legend_text);
            // A prefix test: the legend without its trailing blanks need only be the beginning of
            // legend_2theta. Just the name written to the line changes, not the font itself.
            if (cp::legend_2theta.compare(0, x.size(), x) == 0)
                typeface = "Symbol";
        }
        lines.push_back(font_line(cgf ? Slots[s].cgf_label : Slots[s].label, typeface, f.points,
                                  f.italic, f.underline, f.strikeout, f.bold));
    }
}

// Replaces font only when the line can be used; with no colon, nothing after it or a bad size, the
// old font stays.
void read_font_params(std::string_view line, int &font) {
    const std::size_t colon = line.rfind(':');
    if (colon == std::string_view::npos)
        return;
    const std::string_view all = trim_right(line);
    if (all.size() <= colon + 1)
        return;
    // Steps over the colon and the two blanks that end each label, so that the offsets below count
    // from the typeface.
    const std::size_t from = std::min(all.size(), colon + 3);
    const std::string text(all.substr(from));
    auto field = [&](std::size_t at, std::size_t n) {
        // A line cut short gives empty fields, which read as size 0 and flags off.
        return at < text.size() ? text.substr(at, n) : std::string();
    };
    const std::string size = std::string(trim(field(25, 3)));
    int points = 0;
    // The characters are checked first because a list-directed read also accepts forms such as
    // "2*5" or a comma, which are no plain size.
    if (!size.empty() && (size.find_first_not_of("+-0123456789") != std::string::npos ||
                          rt::read_list(size, {points}) != 0))
        return;
    curvista_seam::Font_Description d;
    d.typeface = std::string(trim_right(field(0, 20)));
    d.points = points;
    d.italic = field(38, 1) == "T";
    d.underline = field(49, 1) == "T";
    d.strikeout = field(60, 1) == "T";
    d.bold = field(71, 1) == "T";
    font = curvista_seam::create_font(d);
}

// A missing line or unreadable numbers clear ok, while a line with nothing after the colon keeps
// the present position and is no error. ok is never set to true here, so the caller must do that
// first.
void read_legende_positions(std::optional<std::string_view> line, float &x, float &y, float &angle,
                            bool &ok) {
    if (!line) {
        ok = false;
        return;
    }
    const std::size_t colon = line->find(':');
    const std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : line->substr(colon + 1);
    if (trim(rest).empty())
        return;
    // Read into temporaries, so a line with only two good numbers does not move the legend
    // halfway.
    float a = 0, b = 0, c = 0;
    if (rt::read_list(rest, {a, b, c}) != 0) {
        ok = false;
        return;
    }
    x = a;
    y = b;
    angle = c;
}

// Position 0.5, 0.25 with angle 90 gives "  0.500  0.250  90.0" after the label, which must bring
// the colon that the reader looks for.
std::string legend_line(std::string_view label, const float position[3]) {
    return std::string(label) +
           rt::write_fmt("(2(1X,F6.3),1X,F5.1)", {position[0], position[1], position[2]});
}

void font_for_dialog_box() {
    curvista_seam::Font_Description d = curvista_seam::font_data(cp::font_dialog_box);
    d.typeface = std::string(trim_right(d.typeface));
    // Dialog text is made horizontal whatever the chosen font says. The plain font is created
    // before bold is set, so the two differ in nothing else.
    d.rotation = 0;
    cp::font_dialog_box = curvista_seam::create_font(d);
    d.bold = true;
    cp::font_dialog_box_bold = curvista_seam::create_font(d);
}

} // namespace curvista_fonts

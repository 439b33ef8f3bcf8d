/*
 * Runs menu commands picked by numeric id: colour and font choices, display switches, and
 * reloading of the data or PRF file. calculation_text_command tries the colour table, then the
 * font table, then a switch, and its result tells whether the id was handled. The settings are
 * globals of curvista_params and curvista_render, so a handler changes them first and then calls
 * for a redraw or a new read. The reloads clear cp::success_flag before the reader runs and redraw
 * only if it is true afterwards.
 */
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/menu_commands.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/operations/resolution.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
namespace render = curvista_render;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

// Does nothing while cp::write_log is off, so callers log without testing it. Trailing blanks are
// cut but leading ones stay.
void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(trim_right(text));
}

void redraw() {
    dessin();
}

std::string number(int v) {
    return rt::int_text(v);
}

// An id for which menu_item gives null is passed over silently.
void check(int id, bool on) {
    if (rw::Menu_Item_Type *m = menu_item(id))
        rw::update_menu_item(*m, on ? 8 : 0);
}

// The text after the first ":" of a line.
std::string after_colon(const std::string &line) {
    // Only the first colon splits the line, so "file: C:\a.dat" gives "C:\a.dat" with its drive
    // colon intact. A line without a colon gives an empty text.
    const std::size_t c = line.find(':');
    return std::string(
        trim(c == std::string::npos ? std::string_view() : std::string_view(line).substr(c + 1)));
}

// Reads the data file behind the current fit again, in a clean state.
void reload_data_file() {
    log("> Reload data file");
    // The kept_ values and the local copies below carry the settings across reinitialisation(). A
    // setting that must survive a reload needs both a copy before that call and a restore after
    // it.
    std::string kept_name, kept_short = std::string(trim(cp::data_file_short_name));
    int kept_format = cp::reload_format;
    // Here the current file is a small text file that points to the data: its second line holds
    // the data file name and its third the format number, each after a colon.
    if (cp::zlt_file) {
        const int unit = rt::free_unit();
        std::array<std::string, 3> lines;
        if (unit > 0 && rt::open_unit(unit, trim(cp::data_file_name),
                                      {rt::Status::Old, rt::Action::Read}) == 0) {
            // Reading stops at the first record that fails, and the lines after it stay empty.
            for (std::string &l : lines)
                if (rt::read_record(unit, l) != 0)
                    break;
            rt::close_unit(unit);
        }
        cp::data_file_name = after_colon(lines[1]);
        int format = 0;
        // If the third line holds no readable number, cp::current_format keeps its value and that
        // is what kept_format takes.
        if (rt::read_list(after_colon(lines[2]), {format}) == 0)
            cp::current_format = format;
        kept_name = std::string(lkrn_text::trim_left(cp::data_file_name));
        kept_format = cp::current_format;
    } else {
        kept_name = cp::reload_file_name;
        kept_format = cp::reload_format;
    }
    const std::array<float, 6> resolution = {cp::resolution_u, cp::resolution_v, cp::resolution_w,
                                             cp::resolution_x, cp::resolution_y, cp::resolution_z};
    const int irf_kind = cp::irf_kind;
    const std::string irf_file = cp::irf_file_name;
    const int regions = cp::nb_excluded_regions;
    std::vector<float> low, high;
    // ALOW and AHIGH count from 1 and the vectors from 0, so with three regions k = 1..3 fills
    // elements 0..2. The restoring loop uses the same shift.
    for (int k = 1; k <= regions; ++k) {
        low.push_back(cp::ALOW(k));
        high.push_back(cp::AHIGH(k));
    }
    const bool show_excluded = render::show_excluded_points;
    const bool multi_bank = cp::multi_bank_data, multi_scan = cp::multi_scan_flag;
    // These names override the one chosen above, and multi-bank wins when both flags are set. The
    // format stays as chosen.
    if (multi_bank)
        kept_name = cp::bank_data_file_name;
    else if (multi_scan)
        kept_name = cp::raw_file_name;
    // Everything saved above must be read before this call, and everything below written after it.
    reinitialisation();
    cp::current_format = kept_format;
    // All three names get the same text; reload_file_name is the one the next reload starts from
    // when zlt_file is off.
    cp::data_file_name = cp::recent_file_name = cp::reload_file_name = kept_name;
    cp::reload_format = kept_format;
    cp::data_file_short_name = kept_short;
    cp::irf_file_name = irf_file;
    cp::resolution_u = resolution[0];
    cp::resolution_v = resolution[1];
    cp::resolution_w = resolution[2];
    cp::resolution_x = resolution[3];
    cp::resolution_y = resolution[4];
    cp::resolution_z = resolution[5];
    cp::irf_kind = irf_kind;
    // The IRF file is read again only if a name was kept, and after the resolution values and
    // irf_kind are back in place.
    if (!trim(cp::irf_file_name).empty())
        curvista_operations::read_irf_file("no");
    cp::nb_excluded_regions = regions;
    for (int k = 1; k <= regions; ++k) {
        cp::ALOW(k) = low[k - 1];
        cp::AHIGH(k) = high[k - 1];
    }
    render::show_excluded_points = show_excluded;
    log("format   : " + number(cp::current_format));
    log("file name: " + std::string(trim(cp::data_file_name)));
    cp::multi_bank_data = multi_bank;
    cp::multi_scan_flag = multi_scan;
    // Overrides the value restored a few lines above: with several banks or scans the switch ends
    // up off whatever it was before.
    if (multi_bank || multi_scan)
        render::show_excluded_points = false;
    // Cleared first so that a true left by an earlier read cannot pass for success of this one.
    cp::success_flag = false;
    lecture_fichier();
    // After a failed read the reset state and the restored settings remain, with no redraw and no
    // menu update.
    if (!cp::success_flag)
        return;
    // get_data_file_features is not called: it puts back a pattern 1 saved before a
    // multi-scan read, which the reset has discarded, over the pattern just read.
    cp::room_for_extra = true;
    redraw();
    modification_menus();
}

// One row per colour command. The pointer leads to the setting itself, so a single function serves
// every row, and a new colour needs only a new row.
struct Colour_Command {
    int id;
    const char *title;
    int *colour;
    const char *on_success; // followed by the value
    const char *on_cancel;
    bool cancel_value; // the cancel line carries the unchanged colour
    bool log_before_redraw;
};

// The log texts are written as they stand, differing leading blanks included; log() cuts the blank
// after the colon when no value follows.
const Colour_Command Colour_Commands[] = {
    {808, "Select color for main legend text:", &cp::title_colour,
     " > Select main legend color: ", "> Select main legend color: ", false, false},
    {809, "Select color for X legend text:", &cp::x_legend_color,
     "> Select X legend color: ", " > Select X legend color: ", true, true},
    {810, "Select color for Y legend text:", &cp::y_legend_color,
     "> Select Y legend color: ", " > Select Y legend color: ", true, true},
    {811, "Select color for X graduations text:", &cp::x_graduations_color,
     " > Select X graduations color: ", "> Select X graduations color", false, false},
    {812, "Select color forY graduations text:", &cp::y_graduations_color,
     " > Select Y graduations color: ", "> Select Y graduations color: ", false, false},
    {813, "Select color for (hkl) indices:", &cp::indices_color,
     " > Select (hkl) indices color: ", "> Select (hkl) indices color: ", false, false}};

bool colour_command(int id) {
    for (const Colour_Command &c : Colour_Commands) {
        if (c.id != id)
            continue;
        // A negative result means cancelled, so 0 is a valid colour and gets stored.
        const int chosen = seam::choose_color(-1, c.title);
        if (chosen < 0) {
            log(std::string(c.on_cancel) + (c.cancel_value ? number(*c.colour) : std::string()));
            // A cancelled dialog still counts as handled, which keeps the caller from trying the
            // id elsewhere.
            return true;
        }
        *c.colour = chosen;
        const std::string line = c.on_success + number(chosen);
        if (c.log_before_redraw)
            log(line);
        redraw();
        if (!c.log_before_redraw)
            log(line);
        return true;
    }
    return false;
}

// Works like the colour rows, with the font held as a number that create_font returns.
struct Font_Command {
    int id;
    int *font;
    const char *log; // followed by the font number
    bool initial;    // the current font is offered first
    const char *title;
};

const Font_Command Font_Commands[] = {
    {814, &cp::title_font, " > Select main legend font: ", true, "Select a font for the title: "},
    {815, &cp::font_x_legend, " > Select X legend font: ", true,
     "Select a font for X legend text: "},
    {816, &cp::font_y_legend, " > Select Y legend font: ", true,
     "Select a font for the Y legende text: "},
    {817, &cp::font_x_graduations, " > Select X graduations font: ", false,
     "Select a font for X graduations: "},
    {818, &cp::font_y_graduations, " > Select Y graduations font: ", false,
     "Select a font for Y gradutions: "},
    {819, &cp::font_file_name, " > Select file name font: ", false,
     "Select a font for file names: "},
    {820, &cp::font_hkl, " > Select (hkl) indices font: ", true,
     "Select a font for (hkl) indices: "}};

bool font_command(int id) {
    for (const Font_Command &c : Font_Commands) {
        if (c.id != id)
            continue;
        rw::Font_Data f;
        // Font number 0 means none has been chosen yet, so the dialog then starts from a default
        // Font_Data, as it does for rows with initial off.
        if (c.initial && *c.font != 0)
            f = rw::font_data(*c.font);
        // On cancel the old font number stays and nothing is logged or redrawn.
        if (!rw::choose_font(f, c.title))
            return true;
        *c.font = rw::create_font(f.typeface, f.points, f.italic, f.underline, f.strikeout, f.bold,
                                  f.rotation);
        // Of the seven font rows only the X legend also raises a flag when its font is chosen.
        if (id == 815)
            x_legend_font_set = true;
        log(c.log + number(*c.font));
        redraw();
        return true;
    }
    return false;
}

void reload_rietveld_file() {
    log("> Reload PRF file");
    effacer_ecran();
    cp::NPAT = 0;
    prf_reload = true;
    // The kestrand flag is tested first and wins if both are set; with neither set, current_format
    // stays as it was.
    if (cp::kestrand_prf_read)
        cp::current_format = 101;
    else if (cp::jana_prf_read)
        cp::current_format = 102;
    // Entry 1 is read after NPAT has been zeroed, so no step before this line may clear that
    // entry.
    cp::data_file_name = cp::data_file(1).full_name;
    log("format   : " + number(cp::current_format));
    log("file name: " + std::string(trim(cp::data_file_name)));
    cp::success_flag = false;
    lecture_rietveld_file();
    if (cp::success_flag)
        redraw();
}

} // namespace

bool calculation_text_command(int id) {
    // The || stops at the first table that knows the id, so at most one dialog opens. The table
    // ids, 808 to 820, do not occur in the switch.
    if (colour_command(id) || font_command(id))
        return true;
    switch (id) {
    case 613:
        reload_data_file();
        return true;
    case 703:
        reload_rietveld_file();
        return true;
    case 702:
        log("> Plot an horizontal line as Yobs-Ycalc = 0");
        render::draw_zero_difference = !render::draw_zero_difference;
        redraw();
        return true;
    case 704:
        render::show_excluded_points = !render::show_excluded_points;
        log(render::show_excluded_points ? "> Don't plot in excluded regions"
                                         : "> Plot in excluded regions");
        redraw();
        return true;
    case 706:
        render::colour_ticks_by_phase = !render::colour_ticks_by_phase;
        redraw();
        return true;
    case 707:
        cp::draw_diagonal = !cp::draw_diagonal;
        log(cp::draw_diagonal ? "> Don't plot the y = x line" : "> Plot the y = x line");
        redraw();
        return true;
    case 803:
        cp::write_file_names = !cp::write_file_names;
        // Called after the flip, so the menu mark shows the new value.
        check(803, cp::write_file_names);
        log(cp::write_file_names ? "> Write files names on screen"
                                 : "> Don't write files names on screen");
        // The PRF file name switch is set equal to this one rather than flipped, so the two agree
        // after each use of the command.
        cp::write_prf_filename = cp::write_file_names;
        redraw();
        return true;
    case 804:
        cp::file_names_window = !cp::file_names_window;
        check(804, cp::file_names_window);
        log(cp::file_names_window ? "> Write files names in a window"
                                  : "> Don't write files names in a window");
        // Called whether the switch went on or off, so the new value of the flag must be set
        // before it. The plot itself is not redrawn.
        write_filenames_in_a_window();
        return true;
    case 807:
        cp::write_y_negative_graduations = !cp::write_y_negative_graduations;
        log(cp::write_y_negative_graduations ? "> Write Y negative graduations"
                                             : "> Don't write Y negative graduations");
        redraw();
        return true;
    default:
        // Reached only when neither table nor the switch knows the id; no setting has been changed
        // by then.
        return false;
    }
}

} // namespace curvista_app

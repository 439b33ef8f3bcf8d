/*
 * Changes how the loaded patterns are displayed (x space, Y scale, colours, frame width, plot
 * order) and exports or clears the selected points. plot_options_command takes the ids 503 to 506
 * as x spaces and sends the others through a switch, returning true for a known id even if the
 * action was refused or cancelled. The drawing takes no arguments and works from shared state, so
 * each command stores its new setting before it calls redraw. Colours that affect the main window
 * go through repaint_main_window first, then the plot is drawn again if there is a pattern.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/app/cell_dialogs.h"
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
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace seam = curvista_seam;
namespace render = curvista_render;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Message_Title = "Curvista message: ";

// Does nothing while write_log is off; trailing blanks are cut from the text.
void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(trim_right(text));
}

void redraw() {
    dessin();
}

// The answer replaces whatever an earlier box left in the shared message_answer.
void refuse(std::string_view text) {
    cp::message_answer = seam::message_box(text, Message_Title, seam::MB_ICONEXCLAMATION);
}

void set_entry(int id, int state) {
    if (rw::Menu_Item_Type *m = menu_item(id))
        rw::update_menu_item(*m, state);
}

// The frame-width buttons keep the width asked within 0.2 to 0.8.
void frame_width(float step) {
    // The buttons step by 0.01, and a step past an end stops at it: 0.795 + 0.01 gives 0.8. The
    // new width is stored even when no file is loaded; only the drawing is then replaced by the
    // warning.
    cp::frame_width_setting = std::clamp(cp::frame_width_setting + step, 0.2f, 0.8f);
    if (cp::nb_data_files != 0)
        redraw();
    else
        warning_no_file();
}

// A colour of the window chosen in the kit's dialog; false when cancelled.
bool colour(std::string_view title, int &into) {
    // A negative result means the dialog was cancelled, and the old colour stays. Zero is a real
    // colour, black, and must not be taken for a cancel.
    const int c = seam::choose_color(-1, title);
    if (c < 0)
        return false;
    into = c;
    return true;
}

// The main window painted again with its background brush and its painting routine.
void repaint_main_window() {
    // The colour commands call this without a test of their own, so a missing main window is
    // handled here.
    if (!rw::window_exists(main_window))
        return;
    // The brush is handed over at this point, so a new background_brush has to be made before the
    // call.
    rw::redefine_window(main_window, background_brush, introduction_proc);
    rw::update_window(main_window);
}

// Choosing the scale already in force does nothing, not even a log line. A scale that is not
// allowed is logged but not applied, so the plot keeps its present one.
void scale(bool in_force, std::string_view line, void (*f)(std::string_view), bool allowed = true) {
    if (in_force)
        return;
    log(line);
    if (allowed)
        f("plot");
}

// The tests run from the most basic refusal to the last. Either list may reach the minimum of 20
// by itself, but the two are not added together: 5 peaks and 25 points open the dialog, while 12
// peaks and 12 points are refused.
void mcmaille_export() {
    log("> Save selected points for McMaille (black box mode");
    if (cp::nb_peaks == 0 && cp::selected_points_count == 0)
        refuse("!No selected peaks !");
    else if (cp::x_space != 1)
        refuse("! Data have to be displayed in 2theta!");
    else if (cp::nb_peaks < 20 && cp::selected_points_count < 20)
        refuse("!20 selected peaks are necessary to run McMaille!");
    else
        dialog_box_mcmaille();
}

void cancel_points_display() {
    log("> Cancel display of peak/background points");
    // These counts and mouse modes are cleared whatever NPAT is; the return below only spares the
    // pattern count, the menu entries and the drawing.
    render::nb_work_points = 0;
    cp::nb_extra_patterns = 0;
    cp::selected_points_count = cp::background_points_count = 0;
    render::mode_selected_points = render::mode_background = false;
    if (cp::NPAT <= 1)
        return;
    // One pattern is taken off the count. Going from 2 to 1 also moves the selection to pattern 1,
    // the only one left; going from 3 to 2 leaves the selection alone.
    if (--cp::NPAT == 1)
        cp::selected_pattern = 1;
    cp::peaks_present = cp::background_present = false;
    for (int id : {113, 417, 418, 419})
        set_entry(id, rw::MF_GRAYED);
    redraw();
}

// Codes count from 1 and the table from 0, so code 2 reads names[1], "q". A code outside 1 to 5
// gives an empty name instead of reading past the table.
std::string_view space_name(int code) {
    static constexpr std::string_view names[] = {"2theta", "q", "d", "stl", "1sd"};
    return code >= 1 && code <= 5 ? names[code - 1] : std::string_view();
}

// Q, d, sin(theta)/lambda and 1/d: the axis changes only when the conversion had its constant.
void change_x_space(int code) {
    // The table starts at code 2, so the caller must pass 2 to 5; code 4 takes logs[2].
    static constexpr std::string_view logs[] = {"> Plot in Q space", "> Plot in d space",
                                                "> Plot in sin(Theta)/l space",
                                                "> Plot in 1/d space"};
    log(logs[code - 2]);
    // A pattern whose axis kind is unknown is taken as 2theta, and the flag stays set for later
    // commands.
    if (!cp::data_2theta && !cp::data_tof && !cp::data_energy)
        cp::data_2theta = true;
    // Runs while x_space still holds the old code, which names the space to convert from. Asking
    // for the present space skips the conversion but still redraws.
    if (cp::x_space >= 1 && cp::x_space <= 5 && cp::x_space != code)
        curvista_data_files::transf_x_space(space_name(cp::x_space), space_name(code));
    // Any one of the four flags is enough to go on. With none, x_space keeps its old code and the
    // plot is not redrawn.
    if (!cp::wavelength_ok && !cp::p1_ok && !cp::prf_on_screen && !cp::powder_cif_read)
        return;
    cp::x_space = code;
    redraw();
    set_entry(802, rw::MF_GRAYED);
    seam::refresh_file_infos();
}

} // namespace

bool plot_options_command(int id) {
    if (id >= 503 && id <= 506) {
        // The ids follow the order of the codes: 503 gives 2 (q) and 506 gives 5 (1/d).
        change_x_space(id - 501);
        return true;
    }
    switch (id) {
    case 209:
        cp::hidden_parts_shown = !cp::hidden_parts_shown;
        log(cp::hidden_parts_shown ? "> Plot hidden parts" : "> Don't plot hidden parts");
        redraw();
        return true;
    case 211:
        // Switches between 0 and 1; a value below 0 also becomes 1.
        cp::ascending_plot_order = cp::ascending_plot_order < 1 ? 1 : 0;
        log(cp::ascending_plot_order == 1 ? "> Change plot order: => positive order "
                                          : "> Change plot order: => negative order ");
        redraw();
        return true;
    case 213:
        cp::error_bars_on = !cp::error_bars_on;
        log(cp::error_bars_on ? "> Plot error barrs" : "> Don't plot error barrs");
        redraw();
        return true;
    case 214:
        frame_width(0.01f);
        return true;
    case 215:
        frame_width(-0.01f);
        return true;
    case 217:
        log("> Select color for the excluded regions:");
        // After a cancel the colour is unchanged, so neither the window nor the plot is painted
        // again.
        if (!colour("Select color for excluded regions:", cp::excluded_region_colour))
            return true;
        repaint_main_window();
        if (cp::NPAT > 0)
            redraw();
        return true;
    case 508:
    // Both directions share the state changes. The two plot flags are set from the same id, so
    // exactly one of them is true afterwards.
    case 510:
        if (id == 508)
            curvista_data_files::change_from_ass_to_whp();
        else
            curvista_data_files::change_from_whp_to_ass();
        cp::microstructure_plot = true;
        cp::whp_plot = id == 508;
        cp::ass_plot = id == 510;
        // The extra pattern count is reset before the drawing and the menu update, so both already
        // see the converted plot without one.
        cp::nb_extra_patterns = 0;
        redraw();
        modification_menus();
        log(id == 508 ? " > Change from a ASS to a WHP plot"
                      : " > Change from a WHP to a ASS plot");
        return true;
    case 509:
    case 511:
        curvista_data_files::save_as_mic_file();
        log(id == 509 ? " > Save data as a WHP file" : " > Save data as a ASS file");
        return true;
    case 302:
        scale(cp::y_scale_linear, "> Change Y scale to linear Y", curvista_render::linear_y_scale);
        return true;
    case 303:
        scale(cp::y_scale_log, "> Change Y scale to log(Y)", curvista_render::log_y_scale);
        return true;
    case 304:
        scale(cp::y_scale_sqrt, "> Change Y scale to SQRT(Y)", curvista_render::sqrt_y_scale);
        return true;
    case 305:
        // This scale is applied only on the Q axis, x_space 2; on another axis the choice is just
        // logged.
        scale(cp::y_scale_q2, "> Change Y scale to Y(Q).Q2", curvista_render::y_q2_scale,
              cp::x_space == 2);
        return true;
    case 312:
        log("> Change background color:");
        if (!colour("Select color for background:", cp::background_colour))
            return true;
        // The brush is made before repaint_main_window, which passes it to the window; the other
        // way round, the old colour would be painted once more.
        if (rw::window_exists(main_window))
            background_brush = rw::create_brush(cp::background_colour);
        repaint_main_window();
        if (cp::NPAT > 0)
            redraw();
        return true;
    case 313:
        log("> Change color of the background text:");
        if (!colour("Select color for background text:", cp::intro_text_colour))
            return true;
        repaint_main_window();
        if (cp::NPAT > 0)
            redraw();
        return true;
    case 314:
        log("> Change color of the background plot area:");
        // The colour is chosen first, so it is kept for later plots even when no pattern is loaded
        // and nothing is redrawn.
        if (colour("Select color for plot area:", cp::plot_background_colour) && cp::NPAT > 0)
            redraw();
        return true;
    case 315:
        log("> Change color of plot frame:");
        if (colour("Select color for the plot frame:", cp::plot_frame_colour) && cp::NPAT > 0)
            redraw();
        return true;
    case 407:
        log("> Save background points");
        if (cp::background_points_count == 0)
            refuse("!No selected background points !");
        else
            curvista_data_files::save_background_points();
        return true;
    case 409:
        log("> Save selected points");
        if (cp::selected_points_count == 0)
            refuse("!No selected points !");
        else
            curvista_data_files::save_selected_points();
        return true;
    case 414:
        mcmaille_export();
        return true;
    case 419:
        cancel_points_display();
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app

/*
 * Runs the plotter from its start to its closing. curvista_main does the start-up inside the kit's
 * main routine, hands the arguments to ligne_commande, and enters rw_main only when neither
 * command-line flag is set. install_kit_seam comes early in that start-up: it fills a table of
 * callbacks through which the core, the dialogs and the readers reach the window system, and some
 * of these answer by themselves while a command file runs. The main window, its brush and the
 * status fields are shared variables that the callbacks test or use later. shutdown_check saves
 * what is kept at the end, while reinitialisation empties the same state and rebuilds it in nearly
 * the start-up order.
 */
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/reading_box.h"

#include "plotter-older/app/command_line.h"
#include "plotter-older/app/data_dialogs_commands.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/app/fitting_commands.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/mouse_commands.h"
#include "plotter-older/app/search_commands.h"
#include "plotter-older/app/search_dialog_commands.h"
#include "plotter-older/app/toolbars.h"

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/folders.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/arithmetic.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/operations/shifts.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/pcr_reader.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/sequential_plots.h"
#include "plotter-older/programs/user_programs.h"
#include "plotter-older/programs/utilities.h"
#include "plotter-older/programs/viewers.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;
using curvista_log::write_log_file;

namespace {

// The text windows opened through the seam; the full reset closes them all but the log.
std::vector<int> &secondary_windows() {
    // Built at the first call and shared from then on. A window that has been closed stays listed
    // until the next full reset, so a handle found here must be tested with window_exists before
    // use.
    static std::vector<int> w;
    return w;
}

std::vector<rw::File_Filter> kit_filters(std::span<const seam::File_Filter> filters) {
    std::vector<rw::File_Filter> out;
    for (const auto &f : filters)
        out.push_back({f.name, f.pattern});
    return out;
}

// One line of the log banner: the text centred between " *" and "*", 43 characters.
std::string banner_line(std::string_view text) {
    // An odd number of spare columns puts the extra blank on the left, through the + 1. "Curvista"
    // has 8 characters, so left is (40 - 8 + 1) / 2 = 16; a text of 37 gets (3 + 1) / 2 = 2. The
    // min keeps the unsigned subtraction from wrapping when the text is longer than 40.
    const std::size_t inner = 40;
    const std::size_t left = (inner - std::min(inner, text.size()) + 1) / 2;
    return " *" + lkrn_text::fit(std::string(left, ' ') + std::string(text), inner) + "*";
}

// A seam callback run on the kit's open dialog: the items it changed are shown again.
int dialog_callback(std::span<seam::Dialog_Item> items, rw::Window dialog,
                    std::span<rw::Dialog_Item_Type> shown, int index) {
    // Three things can be changed by a callback: an item's text, its position and the string
    // behind its buffer. The buffers are copied before the call because the item holds only a
    // pointer, so afterwards the old content could not be compared.
    std::vector<std::string> buffers;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Brings the control's present position to the seam item, so that the callback works on
        // what the user sees and a difference found afterwards comes from the callback.
        items[i].position = shown[i].position;
        buffers.push_back(items[i].buffer ? *items[i].buffer : std::string());
    }
    // The index must name an item that has a proc; the dialog_box callback below sets this routine
    // only on such items.
    const int result = items[static_cast<std::size_t>(index)].proc(items, index);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const bool buffer_changed = items[i].buffer && *items[i].buffer != buffers[i];
        if (items[i].text == shown[i].text && items[i].position == shown[i].position &&
            !buffer_changed)
            continue;
        // Text and position are copied back before the update, because the dialog is repainted
        // from the kit's items, not from the seam's. Unchanged items are skipped and keep their
        // state on the screen.
        shown[i].text = items[i].text;
        shown[i].position = items[i].position;
        rw::update_dialog_item(dialog, shown, static_cast<int>(i));
    }
    return result;
}

// A box's title and text on standard output (and the log), a line each of its lines.
void unattended_message(std::string_view text, std::string_view title) {
    using lkrn_text::trim_right;
    // Title and text are joined by one blank, so the title leads the first line only. The title
    // "Curvista message: " with a text of A, carriage return, B gives the two lines "Curvista
    // message: A" and "B".
    std::string lines(trim_right(title));
    lines += ' ';
    for (char c : text)
        lines += c == '\r' ? '\n' : c;
    std::string_view rest(lines);
    // Cuts one line off the front at each turn. A line break at the very end leaves rest empty and
    // so adds no blank line, while an empty line in the middle is written as an empty record.
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view one = rest.substr(0, end);
        rt::write_record(6, std::string(trim_right(one)));
        if (cp::write_log)
            curvista_log::write_log_file(trim_right(one));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }
}

} // namespace

// The table is filled in a local object and installed in one move, then the other modules get
// their hooks. Callbacks are called later, so those that touch the window must cope with
// main_window still being 0.
void install_kit_seam() {
    seam::Seam s;
    s.message_box = [](std::string_view text, std::string_view title, int style) {
        // A command file runs with nobody at the desk: its messages are written, and the run
        // goes on with the answer a box's first button gives.
        if (cp::command_file_mode) {
            unattended_message(text, title);
            // A question counts as answered with Yes, so whatever it guards goes ahead in a
            // command file; the other boxes are answered with OK.
            return (style & seam::MB_YESNO) ? seam::IDYES : seam::IDOK;
        }
        return rw::message_box(text, title, style);
    };
    s.open_file_name = [](std::string &name, std::string_view title, std::string_view folder,
                          std::span<const seam::File_Filter> filters, int flags) {
        // The converted list has a name so that it lives until the dialog has returned.
        const auto f = kit_filters(filters);
        return rw::get_open_file_name(name, title, folder, f, flags);
    };
    s.save_file_name = [](std::string &name, std::string_view title, std::string_view folder,
                          std::span<const seam::File_Filter> filters, int flags) {
        const auto f = kit_filters(filters);
        return rw::get_save_file_name(name, title, folder, f, flags);
    };
    s.create_text_window = [](std::string_view title, float x, float y, float width, float height,
                              std::string_view typeface, int points) {
        const int w = rw::create_window(title, x, y, width, height, typeface, points,
                                        rw::load_icon("curvista_icon"), curvista_render::drag_proc);
        // Listing the handle is what lets the full reset find and close the window later; a text
        // window made without this step would survive the reset.
        secondary_windows().push_back(w);
        return w;
    };
    s.dialog_box = [](std::span<seam::Dialog_Item> items, std::string_view title) {
        // Nobody can fill a dialog of a command file: its prompts are written and it is
        // cancelled, so that the run goes on without what it asked.
        if (cp::command_file_mode) {
            for (const seam::Dialog_Item &d : items)
                if (d.kind == seam::Item_Kind::Text && !lkrn_text::trim(d.text).empty())
                    unattended_message(d.text, title);
            // Callers must treat this as a real cancel and leave their values as they were, since
            // no item has been edited.
            return seam::Dialog_Cancel;
        }
        // Element i of the kit list stands for element i of the seam list. dialog_callback relies
        // on this pairing, so no item may be left out or moved here.
        std::vector<rw::Dialog_Item_Type> kit(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            const seam::Dialog_Item &d = items[i];
            // The kind is converted by its number alone, so the seam's and the kit's Item_Kind
            // must list their kinds with the same values. A kind added to one needs the same place
            // in the other.
            rw::set_dialog_item(kit[i], static_cast<rw::Item_Kind>(d.kind), d.text, d.buffer,
                                d.value, d.id, d.width);
            kit[i].entries = d.entries;
            kit[i].choices = d.choices;
            kit[i].x = d.x;
            kit[i].y = d.y;
            // Done after set_dialog_item, which has already made the item a plain edit field; the
            // spin limits, step and decimals are then put on top of it.
            if (d.kind == seam::Item_Kind::Edit && d.spin)
                rw::set_spin_field(kit[i], d.buffer, d.spin_low, d.spin_high, d.spin_step,
                                   d.decimals, d.width);
            if (d.kind == seam::Item_Kind::Scroll_Bar) {
                rw::set_scroll_bar_item(kit[i], d.value, d.low, d.high, d.increment, nullptr,
                                        d.width);
                // Without a variable behind the bar there is nothing to take the starting place
                // from, so the item's own position gives it. With one, the variable is handed to
                // the kit and position is not used here.
                if (!d.value)
                    kit[i].position = d.position;
            }
            // The span is captured by value, but the items it points to belong to the caller. They
            // must last as long as the dialog can call back, which holds here because the box is
            // answered before this function returns.
            if (d.proc)
                kit[i].proc = [items](rw::Window dialog, std::span<rw::Dialog_Item_Type> shown,
                                      int index) {
                    return dialog_callback(items, dialog, shown, index);
                };
        }
        const int pressed = rw::dialog_box(kit, title);
        // Only 1 and numbers above 2 pass as buttons; everything else becomes a cancel. So 1 stays
        // 1 and 1007 stays 1007, while 2, 0 and negative results give Dialog_Cancel.
        return pressed == 1 || pressed > 2 ? pressed : seam::Dialog_Cancel;
    };
    // Serves for showing text while the program goes on: no buffers, values or callbacks are
    // passed, so nothing the user does in the box reaches the items. The handle comes back through
    // window, and is 0 if the kit sets none.
    s.modeless_box = [](std::span<seam::Dialog_Item> items, std::string_view title) {
        std::vector<rw::Dialog_Item_Type> kit(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            rw::set_dialog_item(kit[i], static_cast<rw::Item_Kind>(items[i].kind), items[i].text,
                                nullptr, nullptr, items[i].id, items[i].width);
        int window = 0;
        rw::dialog_box(kit, title, false, &window);
        return window;
    };
    s.choose_color = [](int initial, std::string_view) { return rw::choose_color(initial); };
    s.text_window_line = [](int window, std::string_view line) {
        rw::write_scroll_line(window, line);
    };
    s.window_exists = [](int window) { return rw::window_exists(window); };
    s.destroy_window = [](int window) { rw::destroy_window(window); };
    s.set_foreground = [](int window) { rw::set_foreground(window); };
    s.create_font = [](const seam::Font_Description &f) {
        return rw::create_font(f.typeface, f.points, f.italic, f.underline, f.strikeout, f.bold,
                               f.rotation);
    };
    s.font_data = [](int font) {
        const rw::Font_Data d = rw::font_data(font);
        return seam::Font_Description{d.typeface,  d.points, d.italic,  d.underline,
                                      d.strikeout, d.bold,   d.rotation};
    };
    // Before rw_main has made the window there is nothing to repaint, and the request is dropped
    // without a message.
    s.redraw = [] {
        if (rw::window_exists(main_window))
            rw::update_window(main_window);
    };
    s.reinitialisation = [] { reinitialisation(); };
    s.update_menus = [] { modification_menus(); };
    s.refresh_file_infos = [] {
        if (rw::window_exists(curvista_render::file_infos_window))
            curvista_render::display_file_infos();
    };
    // The seam is moved from here on, so any further callback has to be set above this line.
    seam::install(std::move(s));
    install_fit_hooks();
    install_search_links();
    install_data_dialog_links();
    install_help_hooks();
    install_program_hooks();
    install_render_hooks();
    install_dialog_hooks();
    curvista_result_files::hooks().lecture_fichier_zlt = curvista_data_files::lecture_fichier_zlt;
}

void install_render_hooks() {
    curvista_render::Hooks &h = curvista_render::hooks();
    // The bar is changed only when the wanted state differs from the flag, so asking twice for the
    // same state leaves it alone the second time.
    h.zoom_buttons = [](bool shown) {
        if ((cp::powder_navigation_buttons != 0) != shown)
            modif_powder_toolbar();
    };
    h.install_mouse_mode = install_mouse_mode;
    h.launch_appli = curvista_programs::launch_appli;
    // The entry may not be found, hence the test of the pointer. The kit's last argument is 0 for
    // an enabled entry and 1 for a disabled one.
    h.hkl_font_entry = [](bool enabled) {
        if (rw::Menu_Item_Type *m = menu_item(820))
            rw::update_menu_item(*m, enabled ? 0 : 1);
    };
    // The three tests are independent, so more than one can apply in a single call. Each button
    // state is set to 0 before modif_toolbar runs for its pair, and the single-crystal bar comes
    // last.
    h.toolbar_state = [] {
        if (cp::rietveld_file_loaded) {
            cp::prf_button_state = 0;
            modif_toolbar("prf");
        }
        if (curvista_render::hkl_file_loaded) {
            cp::hkl_button_state = 0;
            modif_toolbar("hkl");
        }
        if (curvista_render::single_crystal_data)
            set_single_crystal_toolbar();
    };
    install_mouse_hooks();
}

void install_program_hooks() {
    curvista_programs::hooks().new_sequential_plot = [](int kind) {
        namespace r = curvista_render;
        // The kind widens the x range of the new plot only; later redraws keep the range.
        r::seq_parameter_plot = kind == 0;
        // At most one of the four flags is true while dessin() runs: kind 2, for example, sets
        // seq_dist_plot alone. A kind outside 0 to 3 draws with all of them false.
        r::seq_hkl_plot = kind == 1;
        r::seq_dist_plot = kind == 2;
        r::seq_mic_plot = kind == 3;
        dessin();
        r::seq_parameter_plot = r::seq_hkl_plot = r::seq_dist_plot = r::seq_mic_plot = false;
    };
    curvista_programs::hooks().update_toolbar_redo = update_toolbar_redo;
    curvista_programs::refinement_hooks().modif_toolbar = [](std::string_view pair) {
        modif_toolbar(pair);
    };
    curvista_programs::refinement_hooks().menu_enable = [](int id, bool enabled) {
        if (rw::Menu_Item_Type *m = menu_item(id))
            rw::update_menu_item(*m, enabled ? 0 : 1);
    };
}

void install_dialog_hooks() {
    curvista_dialogs::launch_appli = curvista_programs::launch_appli;
    // A function rather than a copied value: seq_loaded is read at the time of the question, so
    // results loaded after start-up are seen.
    curvista_dialogs::sequential_mode = [] { return curvista_programs::seq_loaded; };
    namespace df = curvista_data_files;
    df::dialog_hooks.select_columns = [] {
        // The mode is switched on before the file dialog opens, so it already holds while the
        // dialog runs.
        cp::columns_mode = true;
        curvista_dialogs::dialog_box_select_files();
    };
    df::instrm11_data_type = curvista_dialogs::instrm11_data_type;
    df::dialog_box_2theta_tof = curvista_dialogs::dialog_box_2theta_tof;
    df::edition_fichier = curvista_programs::edition_fichier;
}

// The plot on a page of the printer the print dialog chooses; nothing when it is cancelled.
void print_on_printer() {
    // A cancelled print dialog leaves before y_label_extent is touched. Otherwise the flag is on
    // only for the drawing on the page and is off again before end_print, so later plots on the
    // screen are not affected.
    rw::Graphics_Context gc;
    if (!rw::start_print(gc))
        return;
    curvista_render::y_label_extent = true;
    curvista_render::plot_patterns(gc);
    curvista_render::y_label_extent = false;
    rw::end_print(gc);
}

namespace {
// Start-up up to the command line, as the main routine runs it.
void start_up(int argc, char **argv) {
    // The kit comes first and the seam second, because the later steps may need a message box or a
    // dialog, and these exist only through the seam.
    rw::initialize_realwin(argc, argv);
    install_kit_seam();
    curvista_render::link_plot_files();
    curvista_dialogs::dessin = dessin;
    install_data_dialog_hooks();
    curvista_programs::hooks().shutdown_check = [] { return shutdown_check(main_window); };
    curvista_programs::run_hooks().lecture_fichier = lecture_fichier;
    // The order from here on matters: the dimensions are known before the arrays are allocated,
    // and init_param runs before the settings are read, so that the settings stand over the
    // defaults and not the other way round.
    curvista_folders::read_dimensions();
    cp::allocate_arrays();
    cp::allocate_tmp_arrays();
    curvista_defaults::init_param();
    curvista_settings::read_curvista_set(true, true);
    curvista_defaults::definition_couleurs();
}
} // namespace

int curvista_main(int argc, char **argv) {
    // A command file needs no desk: with no display it runs on the off-screen platform.
    if (argc == 2) {
        // Lower case makes "RUN.CMD" count as well as "run.cmd". The length is tested first, since
        // size() - 4 would wrap round for a shorter word.
        const std::string word = macros::l_case(std::string(lkrn_text::trim(argv[1])));
        const bool command_file = word.size() >= 4 && word.substr(word.size() - 4) == ".cmd";
        // A variable that is set but blank counts as not set.
        const auto named = [](const char *v) {
            const auto value = rt::get_environment(v);
            return value && !lkrn_text::trim(*value).empty();
        };
        // A platform already chosen through QT_QPA_PLATFORM is respected. The variable has to be
        // set before kit_main, since Qt picks its platform when the application object is created.
        if (command_file && !named("DISPLAY") && !named("WAYLAND_DISPLAY") &&
            !named("QT_QPA_PLATFORM")) {
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
            no_screen = true;
        }
    }
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv] {
        start_up(argc, argv);
        // With argc 0 both ends of the range are argv and the list is empty; otherwise the program
        // name is skipped.
        ligne_commande(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
        // A command file ends the program whatever it did.
        if (!cp::command_line_mode && !cp::command_file_mode)
            rw_main();
        return 0;
    });
}

int screenshots(int argc, char **argv, const std::string &folder) {
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv, folder] {
        start_up(argc, argv);
        // With the flag on, rw_main makes the window and comes back without entering the message
        // loop, which would wait for a user. It is cleared again before the commands below are
        // run.
        cp::command_line_mode = true;
        rw_main();
        cp::command_line_mode = false;
        int written = lkrn_gui_kit::save_window_pictures(folder, "curvista-start");
        // Dialogs of the Plot, Options, Tools and Help menus, each cancelled once
        // pictured: the excluded regions ask their count first.
        const std::pair<int, const char *> dialogs[] = {
            {316, "curvista-frame-features"}, {306, "curvista-graduations"},
            {943, "curvista-applications"},   {216, "curvista-excluded-regions"},
            {1007, "curvista-cell-volume"},   {1139, "curvista-about"}};
        // Each command runs through rw_control, as if chosen in the menu, so the dialog comes up
        // by its usual path. The id is copied into the capture because the loop's pair is only a
        // reference.
        for (const auto &dialog : dialogs)
            lkrn_gui_kit::save_dialog_picture(folder, dialog.second, [id = dialog.first] {
                int command = id, a = 0, b = 0, c = 0;
                rw_control(command, a, b, c);
            });
        // The searches' dialogs, which their commands ask only with a pattern shown.
        lkrn_gui_kit::save_dialog_picture(folder, "curvista-peak-thresholds",
                                          curvista_dialogs::dialog_box_peak_thresholds);
        lkrn_gui_kit::save_dialog_picture(folder, "curvista-instrument-preset",
                                          curvista_dialogs::dialog_box_diffractometer);
        // The settings window of the Help menu, painted from the defaults once the box that
        // says the scratch folder has no settings file is answered.
        lkrn_gui_kit::script_kit(
            [](const lkrn_gui_kit::Kit_Request &) { return lkrn_gui_kit::Kit_Answer{}; },
            [](const lkrn_gui_kit::Kit_Request &) {});
        {
            int command = 1123, a = 0, b = 0, c = 0;
            rw_control(command, a, b, c);
        }
        // The scripted answers end once the command has come back; the settings window it left
        // open is pictured next, before the main window goes.
        lkrn_gui_kit::unscript_kit();
        written += lkrn_gui_kit::save_window_pictures(folder, "curvista-settings");
        rw::destroy_window(main_window);
        return written > 0 ? 0 : 1;
    });
}

// The widths are fractions of the bar: 4 x 0.1 + 2 x 0.3 = 1. status_field_count must match the
// length of the span, as it tells other code how many of the six shared fields are in use.
void general_status_bar() {
    rw::set_status_item(status_fields[0], 0.1f, rw::Status_Date);
    rw::set_status_item(status_fields[1], 0.1f, rw::Status_Clock);
    rw::set_status_item(status_fields[2], 0.1f, rw::Status_Num_Lock);
    rw::set_status_item(status_fields[3], 0.1f, rw::Status_Caps_Lock);
    rw::set_status_item(status_fields[4], 0.3f, rw::Status_Text, "");
    rw::set_status_item(status_fields[5], 0.3f, rw::Status_Text, "");
    status_field_count = 6;
    rw::set_status_bar(std::span(status_fields, 6));
}

// Reuses the first three shared fields, with 0.5 + 0.25 + 0.25 = 1. The date, clock and lock
// displays are overwritten, so general_status_bar has to be called to get them back.
void new_status() {
    rw::set_status_item(status_fields[0], 0.5f, rw::Status_Text,
                        "Mouse: Left : select point / Right: Valid & exit");
    rw::set_status_item(status_fields[1], 0.25f, rw::Status_Text, "");
    rw::set_status_item(status_fields[2], 0.25f, rw::Status_Text, "");
    status_field_count = 3;
    rw::set_status_bar(std::span(status_fields, 3));
}

// Keeps the three-field layout of new_status and blanks its texts; it does not bring back the
// normal six fields.
void clear_status() {
    rw::set_status_item(status_fields[0], 0.5f, rw::Status_Text, "");
    rw::set_status_item(status_fields[1], 0.25f, rw::Status_Text, "");
    rw::set_status_item(status_fields[2], 0.25f, rw::Status_Text, "");
    status_field_count = 3;
    rw::set_status_bar(std::span(status_fields, 3));
}

int introduction_proc(rw::Window window) {
    struct Line {
        const char *text;
        float y;
        int points;
        bool italic;
    };
    // Heights are fractions of the window and mark the middle of each line, not its top.
    static const Line lines[3] = {{"Curvista,", 0.3f, 50, true},
                                  {"a graphic tool for powder diffraction", 0.5f, 20, true},
                                  {"[Version: Feb. 2016] ", 0.7f, 16, false}};
    rw::Graphics_Context gc = rw::start_autopaint(window);
    for (const Line &l : lines) {
        rw::select_font(gc, rw::create_font("Calibri", l.points, l.italic, false, false, true));
        float w = 0, h = 0;
        rw::text_extent(gc, l.text, w, h);
        rw::draw_text(gc, l.text, 0.5f - w / 2, l.y - h / 2, cp::intro_text_colour);
    }
    rw::end_autopaint(gc);
    return 0;
}

// The menu and tool-bar definitions fill menu_bar and powder_toolbar, and the brush is made,
// before create_main_window takes them; called later, they would leave the window with empty
// spans.
void rw_main() {
    // The status bar is set once the window exists.
    menu_definition();
    powder_toolbar_definition();
    single_crystal_toolbar_definition();
    background_brush = rw::create_brush(cp::background_colour);
    cp::main_cursor = rw::load_cursor("arrow");
    cp::powder_navigation_buttons = 1;
    main_window =
        rw::create_main_window(Main_Title, menu_bar, {}, powder_toolbar, cp::main_window_x,
                               cp::main_window_y, cp::main_window_width, cp::main_window_height,
                               background_brush, introduction_proc, shutdown_check, rw_control);
    rw::set_cursor(main_window, cp::main_cursor);
    general_status_bar();
    if (cp::write_log) {
        write_log_file("");
        write_log_file("");
        write_log_file(" ******************************************");
        write_log_file(banner_line("Curvista"));
        write_log_file(banner_line("a graphic tool for powder diffraction"));
        write_log_file(banner_line("Latkern diffraction suite"));
        write_log_file(banner_line("older pattern plotter"));
        write_log_file(" ******************************************");
        write_log_file("");
        write_log_file(curvista_log::date_line());
        write_log_file("");
    }
    // In command-line mode the window stays open and main_window stays valid, so the caller can
    // draw into it and has to close it itself.
    if (!cp::command_line_mode)
        rw::realwin_loop();
}

int shutdown_check(rw::Window window) {
    // Tells other code whether the quitting went through; it turns false only when the user
    // declines below.
    cp::dialog_ok = true;
    // The question is asked only for the main window and only without skip_exit_message. Nothing
    // has been saved or removed yet, so declining leaves the session as it was.
    if (window == main_window && !cp::skip_exit_message) {
        cp::message_answer =
            seam::message_box("Do you really want to quit Curvista?",
                              "Curvista message: ", seam::MB_YESNO | seam::MB_ICONQUESTION);
        if (cp::message_answer != seam::IDYES) {
            cp::dialog_ok = false;
            return 0;
        }
    }
    if (cp::background_points_count > 0)
        curvista_data_files::save_background_points();
    if (cp::selected_points_count > 0)
        curvista_data_files::save_selected_points();

    // Remembers the folder, and the file if there is one, in curvista.dir. With either folder name
    // empty there is nothing useful to write or no place for it, and the step is passed over.
    if (!cp::working_directory.empty() && !cp::curvista_directory.empty()) {
        cp::curvista_dir_file = cp::curvista_directory + "/curvista.dir";
        const int unit = rt::free_unit(60, 99);
        if (unit > 0 && rt::open_unit_replacing(unit, cp::curvista_dir_file) == 0) {
            bool failed = false;
            // With a file loaded, three records are written: its folder, its name and its format
            // number. The working folder is first moved to that of the file. Without a file the
            // folder stands alone.
            if (!cp::current_file_name.empty()) {
                std::string name, folder;
                macros::get_name_directory(cp::current_file_name, name, folder);
                cp::working_directory = folder;
                failed = rt::write_record(unit, cp::working_directory) != 0;
                rt::write_record(unit, name);
                rt::write_record(unit,
                                 lkrn_text::trim_right(rt::list_directed(cp::current_format)));
            } else {
                failed = rt::write_record(unit, cp::working_directory) != 0;
            }
            // The close comes first in the condition so that it is carried out even after a failed
            // write; with the operands exchanged, the short circuit would leave the unit open. A
            // failure only brings up a message, and the quitting goes on.
            failed = rt::close_unit(unit) != 0 || failed;
            if (failed)
                cp::message_answer = seam::message_box(
                    " Curvista.dir can not be updated: please check the file properties !!",
                    "Curvista message: ");
        }
    }
    // The temporary reflection files of the current folder; whether they went is not looked at.
    if (rt::file_exists("bragg.hkl"))
        rt::remove_file("bragg.hkl");
    if (rt::file_exists("info.hkl"))
        rt::remove_file("info.hkl");
    if (cp::write_log) {
        write_log_file("> Quit Curvista");
        write_log_file(curvista_log::date_line());
        write_log_file("");
    }
    // With no pattern loaded nothing is written, so an earlier "last" plot is kept.
    if (cp::NPAT > 0)
        curvista_result_files::save_as_cgf("last");
    // Ends the program: the kit's loop ends with the main window.
    if (window != main_window && rw::window_exists(main_window))
        rw::destroy_window(main_window);
    return 1;
}

void reinitialisation() {
    // The existence test passes over windows the user has already closed.
    for (int w : secondary_windows())
        if (w != cp::log_window && rw::window_exists(w))
            rw::destroy_window(w);
    // Drops the handles just destroyed, so that a later reset does not close a new window that was
    // given an old number. The log window stays listed if it was there.
    std::erase_if(secondary_windows(), [](int w) { return w != cp::log_window; });
    // The mouse mode in force is let go before the data it works on is freed further down.
    if (rw::window_exists(main_window))
        rw::release_mouse_events(main_window);

    // Written while the current file name and format are still those of the session being ended,
    // before init_param runs. If no unit is free or the file cannot be opened, the reset goes on
    // without a message.
    if (!cp::working_directory.empty() && !cp::curvista_directory.empty()) {
        const int unit = rt::free_unit(60, 99);
        if (unit > 0 &&
            rt::open_unit_replacing(unit, cp::curvista_directory + "/curvista.dir") == 0) {
            rt::write_record(unit, cp::working_directory);
            if (!cp::current_file_name.empty()) {
                rt::write_record(unit, cp::current_file_name);
                rt::write_record(unit,
                                 lkrn_text::trim_right(rt::list_directed(cp::current_format)));
            }
            rt::close_unit(unit);
        }
    }
    // The screen is cleared and the search ended while the arrays still exist.
    effacer_ecran();
    end_search_result();

    // Free, read the dimensions, allocate: the sizes may change in between, so nothing may use the
    // arrays until the allocation is done.
    cp::deallocate_arrays();
    curvista_folders::get_dimensions_arrays();
    cp::allocate_arrays();
    // The copies of pattern 1 take the new point count: left at the size an XYY file gave the
    // store, a larger pattern read next was copied past their end.
    cp::allocate_tmp_arrays();
    // Same order as at start-up, defaults first and settings over them, with the readers' own
    // state cleared in between.
    curvista_defaults::init_param();
    curvista_data_files::reset_read_state();
    curvista_settings::read_curvista_set(false, true);
    curvista_defaults::definition_couleurs();
    // A reset without a window stops at the data. With one, the normal status bar and menus come
    // back and the window gets the start screen as its paint routine again, in place of the plot.
    if (rw::window_exists(main_window)) {
        general_status_bar();
        redefinition_menus();
        rw::redefine_window(main_window, background_brush, introduction_proc);
        set_powder_toolbar();
    }
}

} // namespace curvista_app

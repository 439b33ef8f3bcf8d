/*
 * Receives each menu command in rw_control and passes it to the handler that knows it; the File
 * menu is carried out here. The openers follow a common path: reset what cannot stay on the plot,
 * ask for a format or file name, record the name with bookkeeping, read through read_with, then
 * redraw and refresh the menus. Their steps communicate through shared curvista_params state,
 * above all success_flag, dialog_ok, current_format and NPAT, so the order in which these are set
 * and tested matters.
 */
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/app/help_windows.h"

#include <cmath>
#include <string>
#include <string_view>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/data_dialogs_commands.h"
#include "plotter-older/app/dialogs_commands.h"
#include "plotter-older/app/fitting_commands.h"
#include "plotter-older/app/measure_commands.h"
#include "plotter-older/app/menu_commands.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/mouse_commands.h"
#include "plotter-older/app/operations_commands.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/app/search_commands.h"
#include "plotter-older/app/search_dialog_commands.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/operations/shifts.h"
#include "plotter-older/programs/commands.h"
#include "plotter-older/programs/sequential_plots.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "plotter-older/result-files/cvl_cgf.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace seam = curvista_seam;
namespace rt = lkrn_runtime;
using curvista_log::write_log_file;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Message_Title = "Curvista message: ";

// The trim removes the blanks that list-directed output may put around a number, so it can be
// joined into a message.
std::string number(int v) {
    return std::string(lkrn_text::trim(lkrn_runtime::list_directed(v)));
}

void log(std::string_view text) {
    if (cp::write_log)
        write_log_file(trim_right(text));
}
// A refused or failed action: its box text after " => ", then an empty line.
void log_failure(std::string_view text) {
    log(" => " + std::string(text));
    log(" ");
}

// The flag is cleared first, so a reader that returns early without touching it counts as failed
// instead of passing on the success of an earlier read.
void read_with(void (*reader)()) {
    cp::success_flag = false;
    reader();
}

// The pattern file chosen in the open dialog. One that does not read leaves every pattern
// held, the curves computed from them and what the plot shows as they were.
void read_pattern() {
    // Must be constructed before the read, since it holds the state that restore puts back. On
    // success it simply goes out of scope.
    const curvista_data_files::Kept_Store kept;
    read_with(lecture_fichier);
    if (!cp::success_flag)
        kept.restore();
}

void redraw() {
    dessin();
}

// Finishes a newly opened plot: extra curves, peaks and background belong to the previous one and
// are dropped before the menus are updated, so that the menus reflect the cleared state.
void new_plot_tail() {
    cp::nb_extra_patterns = 0;
    cp::peaks_present = cp::background_present = false;
    modification_menus();
}

// The x-space names of the codes 2 to 5, blank for the others.
std::string_view x_space_name(int code) {
    switch (code) {
    case 2:
        return "q";
    case 3:
        return "d";
    case 4:
        return "stl";
    case 5:
        return "1sd";
    default:
        return {};
    }
}

enum Scale { Linear = 0, Log = 1, Sqrt = 2, Q2 = 3 };

// The mode is handed on to the renderer: "no_plot" is used around a file read, where the drawing
// follows later, and "plot" otherwise.
void set_scale(Scale s, std::string_view mode) {
    switch (s) {
    case Linear:
        curvista_render::linear_y_scale(mode);
        break;
    case Log:
        curvista_render::log_y_scale(mode);
        break;
    case Sqrt:
        curvista_render::sqrt_y_scale(mode);
        break;
    case Q2:
        curvista_render::y_q2_scale(mode);
        break;
    }
}

// Gives the scale as one value that can be kept and handed back to set_scale. The flags are tested
// in a fixed order, and Linear is the answer when none is set.
Scale scale_in_force() {
    if (cp::y_scale_linear)
        return Linear;
    if (cp::y_scale_log)
        return Log;
    if (cp::y_scale_sqrt)
        return Sqrt;
    if (cp::y_scale_q2)
        return Q2;
    return Linear;
}

// The chosen name split into folder and name, the folder made the working folder.
void bookkeeping(const std::string &chosen) {
    std::string name, folder;
    macros::get_name_directory(chosen, name, folder);
    cp::working_directory = folder;
    cp::data_file_short_name = name;
    // data_file_name is what the readers and the log lines go by, so this has to run before either
    // of them.
    cp::data_file_name = cp::current_file_name = chosen;
}

// The open dialog with the name last used for this kind of file; false when cancelled.
bool choose(std::string &last, std::string_view title, const seam::File_Filter &filter) {
    // A copy goes to the dialog, so a cancel leaves the remembered name, the working folder and
    // the current file names as they were.
    std::string name = std::string(trim_right(last));
    const seam::File_Filter filters[1] = {filter};
    if (!seam::open_file_name(name, title, cp::working_directory, filters))
        return false;
    last = name;
    bookkeeping(name);
    return true;
}

std::string description(const cp::format_entry &row) {
    return std::string(trim_right(row.label));
}
std::string data_format_description(int format) {
    // Table rows count from 1, and formats outside the table, such as the special 100, -1 and -2,
    // give an empty text.
    if (format >= 1 && format <= static_cast<int>(cp::curvista_data_file.size()))
        return description(cp::curvista_data_file(format));
    return {};
}

void unknown_command() {
    cp::message_answer = seam::message_box("Command not yet implemented", Message_Title);
    log("=> WARNING: Command not yet implemented !");
    log(" ");
}

// ---- The File menu ------------------------------------------------------------------------

void open_pattern_file() {
    log("> Open a data file:");
    // A microstructure or profile plot cannot take further patterns, so it is cleared before the
    // number of patterns is looked at.
    if (cp::microstructure_plot || cp::prf_on_screen)
        reinitialisation();
    if (!cp::uxd_reading && cp::scan_axis_data)
        reinitialisation();
    for (;;) {
        // A full store ends the command. The test is inside the loop because a refused combination
        // comes back here to ask for the format again.
        if (cp::NPAT == cp::Max_Patterns) {
            const std::string text =
                "!! Max_Patterns = " + number(cp::Max_Patterns) + " in Curvista.set !!";
            cp::message_answer = seam::message_box(text, "Curvista Warning!");
            log(" => WARNING: " + text);
            log(" ");
            return;
        }
        cp::room_for_extra = cp::NPAT + 2 != cp::Max_Patterns;
        // Zero marks "nothing chosen": the dialog leaves it at 0 when cancelled, which is how the
        // cancel is recognised below.
        cp::current_format = 0;
        curvista_dialogs::dialog_box_format(open_filter);
        if (cp::current_format == 0)
            return;
        // With an empty plot any format is accepted, as there is nothing it could clash with.
        if (cp::NPAT == 0)
            break;
        if (cp::current_format == 100) {
            // A fit result replaces the patterns held instead of joining them. The room for extra
            // curves is worked out again for the emptied store, and the format is set again
            // because the branch that reads the fit result tests it further down.
            reinitialisation();
            cp::room_for_extra = cp::NPAT + 1 != cp::Max_Patterns;
            cp::current_format = 100;
            break;
        }
        const int f = cp::current_format;
        // Once time-of-flight data are held, only formats 1, 11 and 14 may be added. Any other
        // choice shows the message and returns to the format dialog.
        if (cp::data_tof && f != 11 && f != 1 && f != 14) {
            cp::message_answer = seam::message_box(
                "! Constant wavelength data cannot be mixed with time of flight data !",
                Message_Title);
            log_failure("! Constant wavelength data can not be mixed with time of flight data !");
            continue;
        }
        if (cp::fwhm_curve_shown || cp::irf_curve_shown) {
            const std::string text =
                "! Diffraction data can not be mixed with a IRF file: please Reset !";
            cp::message_answer = seam::message_box(text, Message_Title);
            log_failure(text);
            continue;
        }
        break;
    }
    // With no name remembered, the filter text of the chosen format is offered as the starting
    // name. The range test keeps format 100 from indexing past the table.
    if (trim_right(cp::recent_file_name).empty() && cp::current_format >= 1 &&
        cp::current_format <= static_cast<int>(cp::curvista_data_file.size()))
        cp::recent_file_name =
            std::string(trim_right(cp::curvista_data_file(cp::current_format).filter));
    std::string name = std::string(trim_right(cp::recent_file_name));
    const seam::File_Filter filters[1] = {open_filter};
    if (!seam::open_file_name(name, "Select a data file:", cp::working_directory, filters)) {
        // Emptying the name makes the next open start from the filter of the format chosen then.
        cp::recent_file_name.clear();
        return;
    }
    cp::recent_file_name = name;
    bookkeeping(name);

    const std::string_view space = x_space_name(cp::x_space);
    // The patterns held are brought to 2theta so that the new one is read alongside them in the
    // same unit, and all are turned back together afterwards. Codes without a name skip both
    // conversions: 3 gives "d" and converts, 1 gives nothing.
    if (!space.empty())
        curvista_data_files::transf_x_space(space, "2theta");
    // The scale is remembered and set to linear without drawing, so the file is read while no log,
    // square-root or q2 scale is in force.
    const Scale kept = scale_in_force();
    if (kept != Linear)
        set_scale(Linear, "no_plot");
    log("          format:    " + data_format_description(cp::current_format));
    log("          file name: " + std::string(trim_right(cp::data_file_name)));

    // A fit result is a refinement-output plot, read by its own entry.
    if (cp::current_format == 100) {
        // Unlike read_pattern, this path keeps no copy to restore; the menus are updated whether
        // or not the read worked.
        read_with(lecture_rietveld_file);
        if (cp::success_flag)
            redraw();
        new_plot_tail();
        return;
    }
    read_pattern();
    // Taken before the conversion back, which has to happen after a failed read too, because the
    // restored patterns are still in 2theta.
    const bool read = cp::success_flag;
    if (!space.empty())
        curvista_data_files::transf_x_space("2theta", space);
    // After a failure the earlier scale is put back and the command ends without redrawing or
    // touching the extra curves.
    if (!read) {
        if (kept != Linear)
            set_scale(kept, "no_plot");
        return;
    }
    // The first pattern defines the drawn range and takes the scale preferred in the settings. A
    // scale that was in force before the read is applied after this and so has the last word.
    if (cp::NPAT == 1) {
        cp::first_drawn_pattern = cp::last_drawn_pattern = 1;
        cp::plot_step = 1;
        if (cp::set_y_scale_log)
            set_scale(Log, "no_plot");
        if (cp::set_y_scale_sqrt)
            set_scale(Sqrt, "no_plot");
        if (cp::set_y_scale_q2)
            set_scale(Q2, "no_plot");
    }
    if (kept != Linear)
        set_scale(kept, "no_plot");
    if (cp::multi_bank_data)
        cp::bank_data_file_name = cp::current_file_name;
    if (cp::success_flag)
        redraw();
    seam::refresh_file_infos();
    new_plot_tail();
}

void open_raw_data_file() {
    log("> Open a raw data file:");
    // Raw data do not join these kinds of plot, so any of them is cleared first.
    if (cp::microstructure_plot || cp::prf_on_screen || cp::rietveld_file_loaded ||
        cp::scan_series_data)
        reinitialisation();
    if (cp::xrdml_file)
        reinitialisation();
    for (;;) {
        if (cp::NPAT == cp::Max_Patterns) {
            const std::string text =
                "!! Max_Patterns = " + number(cp::Max_Patterns) + " in Curvista.set !!";
            cp::message_answer = seam::message_box(text, "Curvista Warning!");
            log(" => WARNING: " + text);
            log(" ");
            return;
        }
        cp::room_for_extra = cp::NPAT + 2 != cp::Max_Patterns;
        cp::current_format = 0;
        curvista_dialogs::dialog_box_format_raw_data(open_filter);
        // As in open_pattern_file, 0 means that the dialog was cancelled.
        if (cp::current_format == 0)
            return;
        if (cp::NPAT == 0)
            break;
        // Raw formats are refused outright beside time-of-flight patterns, with no exceptions by
        // format number.
        if (cp::data_tof) {
            const std::string text = "! Constant wavelength data cannot be mixed with time of "
                                     "flight data: please reset !";
            cp::message_answer = seam::message_box(text, Message_Title);
            log_failure(text);
            continue;
        }
        if (cp::fwhm_curve_shown || cp::irf_curve_shown) {
            const std::string text =
                "! Diffraction data can not be mixed with a IRF file: please Reset !";
            cp::message_answer = seam::message_box(text, Message_Title);
            log_failure(text);
            continue;
        }
        break;
    }
    // The first raw file starts from the name kept from earlier reading; after that the raw files
    // have their own remembered name.
    if (trim_right(cp::raw_file_name).empty())
        cp::raw_file_name = cp::kept_file_name;
    std::string name = std::string(trim_right(cp::raw_file_name));
    const seam::File_Filter filters[1] = {open_filter};
    if (!seam::open_file_name(name, "Select a data file:", cp::working_directory, filters))
        return;
    cp::raw_file_name = name;
    bookkeeping(name);
    const std::string_view space = x_space_name(cp::x_space);
    if (!space.empty())
        curvista_data_files::transf_x_space(space, "2theta");
    if (cp::y_scale_sqrt)
        set_scale(Linear, "plot");
    else if (cp::y_scale_log)
        set_scale(Log, "plot");
    if (cp::current_format != 0) {
        // Raw formats are numbered from 51, so 50 is taken off to get the table row: format 56 is
        // row 6. A row outside the table is left out of the log.
        const int row = cp::current_format - 50;
        if (row >= 1 && row <= static_cast<int>(cp::curvista_raw_data_file.size()))
            log("          format:    " + description(cp::curvista_raw_data_file(row)));
        log("          file name: " + std::string(trim_right(cp::data_file_name)));
    }
    read_pattern();
    const bool read = cp::success_flag;
    if (!space.empty())
        curvista_data_files::transf_x_space("2theta", space);
    // The patterns are already back in their x space here, so a failed read can simply return.
    if (!read)
        return;
    cp::raw_data_read = true;
    redraw();
    seam::refresh_file_infos();
    // Item 123 runs save_as_single_scans, and these two formats make it available. The menu entry
    // is looked up first because menu_item can return null.
    if (cp::current_format == 56 || cp::current_format == 58)
        if (rw::Menu_Item_Type *m = menu_item(123))
            rw::update_menu_item(*m, rw::MF_ENABLED);
    new_plot_tail();
}

// Ids 105 to 108.
void open_microstructure_file(int id) {
    struct Kind {
        const char *log, *title;
        bool reset_whp, reset_ass, clear_fit, ask_options;
        std::string *last;
        int format;
    };
    // One row per id, in id order. The pointers lead to the shared variables, so choose updates
    // the name remembered for that kind of file.
    const Kind kinds[4] = {
        {"> Open a .MIC file (created by Kestrand)", "Select a .MIC file (created by Kestrand)",
         true, true, true, true, &cp::mic_file_name, 201},
        {"> Open a WHP file:", "Select a WHP file:", true, false, true, false, &cp::whp_file_name,
         202},
        {"> Open a ASS file:", "Select a ASS file:", false, true, false, false, &cp::ass_file_name,
         203},
        {"> Open a .IPC file (created by Curvista)", "Select a .IPC file (created by Curvista)",
         true, true, true, true, &cp::ipc_file_name, 204},
    };
    // The subtraction maps 105 to 108 onto rows 0 to 3; any other id would index outside the
    // table, so file_command passes only these four.
    const Kind &k = kinds[id - 105];
    log(k.log);
    // A plot of the same kind is kept so that another file can be added. Opening a second WHP file
    // (106) while whp_plot is set keeps the plot; opening an ASS file (107) then resets it.
    const bool keep = (k.reset_whp && cp::whp_plot) || (k.reset_ass && cp::ass_plot);
    if (!keep)
        reinitialisation();
    seam::File_Filter filter;
    // The filter table counts from 1, hence 104 here and 105 above: id 106 is row 2. If the table
    // is shorter, the dialog gets an empty filter.
    const int row = id - 104;
    if (row <= static_cast<int>(cp::MIC_file.size()))
        filter = {description(cp::MIC_file(row)),
                  std::string(trim_right(cp::MIC_file(row).filter))};
    if (!choose(*k.last, k.title, filter))
        return;
    cp::current_format = k.format;
    if (k.ask_options) {
        // Set beforehand so that only a box that clears the flag stops the command.
        cp::dialog_ok = true;
        curvista_dialogs::ksmic_dialog_box();
        if (!cp::dialog_ok)
            return;
    }
    read_with(lecture_mic_file);
    if (!cp::success_flag)
        return;
    cp::microstructure_plot = true;
    // The two plots exclude each other, so setting one flag clears the other. Ids 105 and 108
    // leave both as they are.
    if (id == 106) {
        cp::whp_plot = true;
        cp::ass_plot = false;
    } else if (id == 107) {
        cp::ass_plot = true;
        cp::whp_plot = false;
    }
    redraw();
    new_plot_tail();
}

void open_rietveld_file() {
    log("> Open a Rietveld file:");
    // The reset comes before the dialogs, and a cancel in either of them does not undo it.
    reinitialisation();
    cp::dialog_ok = false;
    curvista_dialogs::select_rietveld_format(open_filter);
    if (!cp::dialog_ok)
        return;
    if (!choose(cp::prf_file_name, "Select a Rietveld file:", open_filter))
        return;
    read_with(lecture_rietveld_file);
    if (cp::success_flag)
        redraw();
    new_plot_tail();
    // A powder CIF with several profiles turns the "prf" button state to 0, and the toolbar is
    // changed after the state because it is to show the new value.
    if (cp::powder_cif_read && cp::multi_pattern_profile) {
        cp::prf_button_state = 0;
        modif_toolbar("prf");
    }
}

void open_xyy_file() {
    log("> Open a XYY file:");
    reinitialisation();
    if (!choose(cp::xyy_file_name, "Select a XYY multicolumns  file:", {"XYY file", "*.xyy"}))
        return;
    // The negative code keeps this plot apart from the formats of the table, which start at 1.
    cp::current_format = -2;
    log("Multicolumns XYY file name: " + std::string(trim_right(cp::data_file_name)));
    read_with(curvista_data_files::lecture_fichier_xyy);
    if (!cp::success_flag)
        return;
    cp::xyy_plot = true;
    redraw();
    new_plot_tail();
    modification_menus();
}

void open_buffer_file() {
    log("> Open a buffer file:");
    reinitialisation();
    if (!choose(cp::buffer_file_name, "Select a buffer file:", {"Buffer file", "*.buf"})) {
        cp::buffer_file_mode = false;
        return;
    }
    log("buffer file name: " + std::string(trim_right(cp::data_file_name)));
    read_with(curvista_data_files::lecture_fichier_tampon);
    // The list of files is read first, and only then is their format asked. One format serves
    // every file in the list.
    if (cp::success_flag) {
        cp::buffer_file_mode = true;
        cp::current_format = 0;
        curvista_dialogs::dialog_box_format(open_filter);
    }
    if (cp::success_flag && cp::current_format != 0) {
        log("format:    " + data_format_description(cp::current_format));
        // Reading the files one by one may replace the title, so the one held after the buffer
        // file was read is saved and put back at the end.
        const std::string title = cp::title_text;
        bool all = true;
        for (int k = 1; k <= cp::nb_data_files; ++k) {
            // In buffer mode the reader fills slot NPAT.
            cp::NPAT = k;
            cp::data_file_name = std::string(trim_right(cp::data_file(k).full_name));
            log("file name: " + cp::data_file_name);
            read_with(lecture_fichier);
            if (!cp::success_flag) {
                // One unreadable file gives up the whole buffer: NPAT goes back to 0 and nothing
                // is drawn, even if earlier files were read.
                cp::NPAT = 0;
                all = false;
                break;
            }
        }
        if (all) {
            cp::NPAT = cp::nb_data_files;
            cp::title_text = title;
            redraw();
            modification_menus();
        }
    }
    // The mode must not outlast this command, since it changes which slot the pattern reader
    // fills.
    cp::buffer_file_mode = false;
}

void open_cvl_file() {
    log("> Open a Curvista file:");
    reinitialisation();
    const seam::File_Filter filter = {"Curvista file", "*.cvl"};
    // Every way out of this function has to call finish, or later reads would still run in buffer
    // mode with the plot window kept.
    auto finish = [] { cp::buffer_file_mode = cp::keep_plot_window = false; };
    if (!choose(cp::cvl_file_name, "Select a template file:", filter)) {
        finish();
        return;
    }
    log(" ");
    log("file name: " + std::string(trim_right(cp::data_file_name)));
    read_with(curvista_result_files::lecture_fichier_cvl);
    if (!cp::success_flag) {
        // message_text comes from the reader and is wrapped in the full sentence here, so it is
        // used before being overwritten by the same assignment.
        cp::message_text = "! Error reading the " + std::string(trim_right(cp::cvl_file_name)) +
                           " file: " + std::string(trim_right(cp::message_text)) + " line !";
        cp::message_answer = seam::message_box(cp::message_text, Message_Title);
        reinitialisation();
        finish();
        return;
    }
    // Set only after the template was read, because these modes are meant for the data files it
    // lists.
    cp::buffer_file_mode = cp::keep_plot_window = true;
    bool read = true;
    // With a Rietveld file the loop begins at slot 3. If the template lists fewer than three files
    // it does not run at all, and read stays true.
    for (int k = cp::rietveld_file_loaded ? 3 : 1; k <= cp::nb_data_files; ++k) {
        cp::current_format = cp::data_file(k).format_number;
        cp::data_file_name = std::string(trim_right(cp::data_file(k).full_name));
        bookkeeping(cp::data_file_name);
        // In buffer mode the reader fills slot NPAT, so the slot is chosen before each read. NPAT
        // gets its final value only after the loop.
        cp::NPAT = k;
        if (cp::rietveld_file_loaded)
            read_with(lecture_rietveld_file);
        else if (cp::microstructure_plot)
            read_with(lecture_mic_file);
        else
            read_with(lecture_fichier);
        if (!cp::success_flag) {
            read = false;
            break;
        }
    }
    if (cp::nb_data_files == 1)
        cp::selected_pattern = 1;
    if (!read) {
        finish();
        return;
    }
    cp::NPAT = cp::nb_data_files;
    // The data files hold unshifted values, so the template's changes are applied again: shifts
    // first, then for each pattern the coefficients, then the offsets. The order matters, as an
    // offset applied before the multiplication would be scaled with the data.
    if (std::fabs(cp::x_shift_value) > 1.0E-6f)
        curvista_operations::shift_calc("X", cp::x_shift_value);
    if (std::fabs(cp::y_shift_value) > 1.0E-6f)
        curvista_operations::shift_calc("Y", cp::y_shift_value);
    for (int k = 1; k <= cp::NPAT; ++k) {
        if (cp::nombre_de_points(k) < 1)
            continue;
        for (int i = 1; i <= cp::nombre_de_points(k); ++i) {
            cp::X(i, k) *= cp::total_coef_mult_X(k);
            cp::Y(i, k) *= cp::total_coef_mult_Y(k);
            // The deviations scale with Y: 100 with a sigma of 10 and a coefficient of 2 becomes
            // 200 with a sigma of 20. They are touched only when the pattern has them and the
            // arrays exist.
            if (cp::sigma(k) && cp::sigma_arrays)
                cp::sigY(i, k) *= cp::total_coef_mult_Y(k);
        }
        if (std::fabs(cp::total_offset_X(k)) > 1.0E-6f)
            curvista_operations::offset_calc("X", cp::total_offset_X(k), k);
        if (std::fabs(cp::total_offset_Y(k)) > 1.0E-6f)
            curvista_operations::offset_calc("Y", cp::total_offset_Y(k), k);
    }
    // A title stored in the template wins over the one left by the last data file; a blank one
    // leaves that in place.
    if (!trim_right(cp::cvl_title).empty())
        cp::title_text = std::string(trim_right(cp::cvl_title));
    // The window is given a brush made from the current background colour before the redraw, so
    // the plot appears on the right ground.
    if (rw::window_exists(main_window)) {
        background_brush = rw::create_brush(cp::background_colour);
        rw::redefine_window(main_window, background_brush, introduction_proc);
        rw::update_window(main_window);
    }
    redraw();
    modification_menus();
    finish();
}

void open_cgf_file() {
    log("> Open a Curvista graphic file:");
    reinitialisation();
    if (!choose(cp::cgf_file_name, "Select a file:", {"Curvista graphic file", "*.cgf"}))
        return;
    cp::cgf_directory = cp::data_file_short_name;
    cp::current_format = -1;
    log(" ");
    log("file name: " + std::string(trim_right(cp::data_file_name)));
    // The reader takes an argument and so does not fit read_with; the flag is cleared by hand for
    // the same reason.
    cp::success_flag = false;
    curvista_result_files::lecture_fichier_cgf("CGF");
    if (cp::success_flag) {
        cp::cgf_loaded = true;
        if (rw::window_exists(main_window)) {
            background_brush = rw::create_brush(cp::background_colour);
            rw::redefine_window(main_window, background_brush, introduction_proc);
            rw::update_window(main_window);
        }
        redraw();
        modification_menus();
    } else {
        cp::message_text =
            "! Error reading the " + std::string(trim_right(cp::data_file_short_name)) + " file ! ";
        cp::message_answer = seam::message_box(cp::message_text, Message_Title);
        // Both flags are cleared so that a partly read file is not taken for a loaded graphic.
        cp::cgf_loaded = cp::text_points_loaded = false;
    }
}

void select_files() {
    log("> Select files to plot:");
    // Detector data with sections have their own selection box, and its result is judged by the
    // number of data files alone.
    if (cp::detector_mode == 1 && cp::sections_present) {
        curvista_dialogs::dialog_box_select_detecteurs();
        if (cp::nb_data_files != 0) {
            redraw();
            modification_menus();
        }
        return;
    }
    // Cleared first so that closing the dialog without a choice is not mistaken for an earlier
    // selection.
    cp::files_chosen = false;
    curvista_dialogs::new_dialog_box_select_files();
    if (!cp::files_chosen)
        return;
    modification_menus();
    if (cp::nb_data_files != 0) {
        // The title belonged to the former selection, so it is emptied before drawing the new one.
        cp::title_text.clear();
        redraw();
        modification_menus();
        // With a single pattern left, its name becomes the one used for reloading. In multi-bank
        // data the pattern number is also the bank number.
        if (cp::nb_data_files == 1 && cp::selected_pattern >= 1) {
            cp::reload_file_name = cp::kept_file_name = cp::data_file(cp::selected_pattern).name;
            if (cp::multi_bank_data)
                cp::bank_number = cp::selected_pattern;
        }
    }
    // The flag is tested outside the loop to avoid building texts that log would discard.
    if (cp::write_log)
        for (int k = 1; k <= cp::NPAT + cp::nb_extra_patterns; ++k)
            log(std::string(trim_right(cp::data_file(k).name)) +
                (cp::trace_pattern(k) ? ": Y" : ": N"));
}

void select_sections() {
    log("> Select sections:");
    curvista_dialogs::dialog_box_select_sections();
    if (cp::detector_mode)
        redraw();
    modification_menus();
    if (cp::write_log)
        for (int k = 1; k <= 7 && k <= static_cast<int>(cp::trace_section.size()); ++k)
            log("section no " + number(k) + (cp::trace_section(k) ? ": Y" : ": N"));
}

void view_file() {
    log("> Open a file to view:");
    std::string name = std::string(trim_right(cp::current_file_name));
    // Only local names are filled from the choice, so viewing a file changes neither the current
    // data file nor the working folder through bookkeeping.
    if (!seam::open_file_name(name, "Select a file:", cp::working_directory, {}))
        return;
    std::string short_name, folder;
    macros::get_name_directory(name, short_name, folder);
    const int w = seam::create_text_window(name, 0.1f, 0.1f, 0.6f, 0.6f, "courier new", 8);
    rt::Open_Options in;
    in.status = rt::Status::Old;
    in.action = rt::Action::Read;
    // The unit is searched between 60 and 99. If none is free or the file does not open, the
    // window stays without lines and nothing has to be closed.
    const int unit = rt::free_unit(60, 99);
    if (unit > 0 && rt::open_unit(unit, name, in) == 0) {
        for (std::string line; rt::read_record(unit, line) == 0;) {
            // Files with CR LF line ends can leave the CR at the end of a record; it is removed so
            // that it is not shown.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            seam::text_window_line(w, line);
        }
        rt::close_unit(unit);
    }
    log("file name: " + std::string(trim_right(name)));
}

void reset_all() {
    log("> Reset all the arrays and initialize parameters");
    // The background and selected points are saved before the reset, while they are still held.
    curvista_data_files::save_background_points();
    curvista_data_files::save_selected_points();
    // The redo command is meant to survive a reset, so both values are carried over it in locals
    // and the toolbar button is refreshed once they are back.
    const std::string redo = cp::redo_command;
    const bool after_run = cp::redo_after_run;
    reinitialisation();
    cp::allocate_tmp_arrays();
    cp::redo_command = redo;
    cp::redo_after_run = after_run;
    update_toolbar_redo(trim_right(cp::redo_command));
}

void print_plot() {
    log("> Print current plot");
    // NPAT is 0 when no pattern is loaded; the user is then told so instead of getting an empty
    // page.
    if (cp::NPAT == 0) {
        warning_no_file();
        return;
    }
    print_on_printer();
}

// The File menu and the quit command; false for an id without an action here.
bool file_command(int id) {
    switch (id) {
    case 101:
        open_pattern_file();
        return true;
    case 102:
        open_raw_data_file();
        return true;
    case 103:
        open_rietveld_file();
        return true;
    case 105:
    case 106:
    case 107:
    case 108:
        open_microstructure_file(id);
        return true;
    case 109:
        open_xyy_file();
        return true;
    case 110:
        open_buffer_file();
        return true;
    case 111:
        open_cvl_file();
        return true;
    case 112:
        open_cgf_file();
        return true;
    case 113:
        select_files();
        return true;
    case 114:
        select_sections();
        return true;
    case 115:
        view_file();
        return true;
    case 116:
        log("> Display infos about the data files:");
        curvista_render::display_file_infos();
        return true;
    case 117:
        // A single extra curve comes first and lies just after the ordinary patterns, in slot 4
        // when NPAT is 3. Otherwise the selected pattern is saved, provided one data file is
        // plotted. In other cases nothing is written, yet the id counts as handled.
        if (cp::nb_extra_patterns == 1)
            curvista_data_files::save_as_sup_file(cp::NPAT + 1);
        else if (cp::nb_data_files == 1)
            curvista_data_files::save_as_sup_file(cp::selected_pattern);
        return true;
    case 119:
        curvista_data_files::save_as_multi_file();
        return true;
    case 120:
        curvista_data_files::save_as_xyy_file();
        return true;
    case 121:
        curvista_data_files::save_as_xy_file("", "", 1.0f);
        return true;
    case 122:
        curvista_data_files::save_as_instrm_0_file("");
        return true;
    case 123:
        curvista_data_files::save_as_single_scans();
        return true;
    case 125:
        log("> Save current plot as a Curvista file: " +
            std::string(trim_right(cp::cvl_file_name)));
        curvista_result_files::save_as_cvl();
        return true;
    case 126:
        log("> Save current plot as a Curvista file: " +
            std::string(trim_right(cp::cgf_file_name)));
        curvista_result_files::save_as_cgf("save");
        return true;
    case 127:
        reset_all();
        return true;
    case 128:
        log("> Select and load a Curvista settings file");
        curvista_settings::load_setting_file();
        return true;
    case 129:
        log("> Save current settings in the Curvista.set file");
        curvista_settings::save_curvista_setup();
        return true;
    case 130:
        print_plot();
        return true;
    case 132:
        curvista_dialogs::orientation_box();
        curvista_render::create_postscript_file("");
        return true;
    case 133:
        curvista_dialogs::orientation_box();
        curvista_render::create_hpgl_file();
        return true;
    case 134:
        curvista_dialogs::create_bmp_file("");
        return true;
    case rw::Exit_Command:
        // shutdown_check ends the program itself once the user confirms.
        if (shutdown_check(main_window) != 0 && rw::window_exists(main_window))
            rw::destroy_window(main_window);
        return true;
    default:
        // Ids inside 101 to 134 without a case, such as 104 or 118, end here, and rw_control goes
        // on to its last checks with them.
        return false;
    }
}

// The ids of the other menus' blocks; the empty slots of the blocks are not among them.
bool in_other_block(int id) {
    auto in = [id](int lo, int hi) { return id >= lo && id <= hi; };
    // Must come before the ranges, as these three numbers lie inside them.
    if (id == 206 || id == 410 || id == 1131)
        return false;
    return in(201, 220) || in(302, 316) || in(401, 419) || in(501, 512) || in(601, 627) ||
           in(701, 709) || in(800, 821) || in(901, 949) || in(1001, 1009) || in(1101, 1139) ||
           in(2001, 2028);
}

// The zoom command of the plot menu, the one of the other blocks that reaches this far: true
// when the command was it.
bool zoom_command(int id) {
    // The other ids of the blocks give false, so rw_control treats them like any unhandled
    // command.
    if (id != 202)
        return false;
    if (cp::write_log)
        write_log_file("> Zoom on plot:");
    if (cp::NPAT == 0)
        warning_no_file();
    else
        curvista_render::new_dialog_box_zoom();
    return true;
}

} // namespace

// Returns 1 when the command was dealt with here and 0 when it is left to realwin. The chain stops
// at the first handler that answers true, so the order of the tests decides who gets an id that
// two handlers know. Only the command id is used.
int rw_control(int &command_id, int &, int &, int &) {
    const int id = command_id;
    bool handled = false;
    // The File range is settled by file_command alone: an id it refuses is not offered to the
    // other handlers.
    if ((id >= 101 && id <= 134) || id == rw::Exit_Command)
        handled = file_command(id);
    else if (search_dialogs_command(id))
        handled = true;
    else if (plot_options_command(id) || calculation_text_command(id))
        handled = true;
    else if (dialogs_command(id))
        handled = true;
    else if (data_dialogs_command(id))
        handled = true;
    else if (operations_command(id))
        handled = true;
    else if (measure_command(id))
        handled = true;
    else if (peak_fitting_command(id))
        handled = true;
    else if (search_command(id))
        handled = true;
    // A sequential plot steps its own reflections on the (hkl) buttons.
    else if (curvista_programs::sequential_plot_command(id))
        handled = true;
    else if (mouse_command(id))
        handled = true;
    else if (external_tools_command(id))
        handled = true;
    else if (curvista_programs::programs_command(id))
        handled = true;
    else if (curvista_render::template_command(id))
        handled = true;
    else if (id == 403 || id == 404) {
        // "Save peaks" and "Save peaks as .PRN file": only a peak list is saved.
        if (id == 404)
            curvista_data_files::peak_file_prn = true;
        // Without peaks nothing is saved, but the command still counts as handled. For 404 the
        // .PRN switch is on only around this call and is cleared afterwards, so a later 403 writes
        // the usual form.
        if (cp::peaks_present) {
            log(id == 403 ? "> Save results of automatic peak search :"
                          : "> Save results of automatic peak search in a .PRN file :");
            curvista_data_files::save_peak_search_results();
        }
        if (id == 404)
            curvista_data_files::peak_file_prn = false;
        handled = true;
    } else if (in_other_block(id))
        handled = zoom_command(id);
    if (handled)
        return 1;
    // A command that realwin knows itself is passed back without a message; the "not yet
    // implemented" box is only for ids that nobody claims.
    if (rw::realwin_knows_command(id) != 0)
        return 0;
    unknown_command();
    return 1;
}

} // namespace curvista_app

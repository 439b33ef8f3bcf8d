/*
 * Turns the program's command line words into a file to read, a pattern to draw or a command file
 * to run. ligne_commande finds the file name and the format number, lecture_fichier_cmd picks the
 * reader for that number, and plot_from_cmd opens the window and draws. Command files use the last
 * two as well. The outcome is passed on through cp::success_flag, which is cleared before each
 * read, while cp::command_line_mode is cleared when the program must start in the normal way.
 */
#include "plotter-older/app/command_line.h"
#include "plotter-older/app/command_file.h"

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/formats.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_cgf.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace rw = lkrn_realwin;
namespace seam = curvista_seam;
namespace fm = curvista_formats;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

constexpr std::string_view Title = "Curvista message:";

// A message that sends the program to its normal start.
void refuse(std::string_view text, std::string_view title = Title) {
    // The box is shown while command_line_mode is still set; the mode is cleared only afterwards.
    cp::message_answer = seam::message_box(text, title);
    cp::command_line_mode = false;
}

void read_with(void (*reader)()) {
    // Cleared first, so that a flag left by an earlier file cannot pass for the success of this
    // one.
    cp::success_flag = false;
    reader();
}

bool starts_with(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

// The y scales in force, applied again to a first pattern.
void scales_again() {
    // The three scales are tested separately, and "no_plot" is passed because the drawing comes
    // later, in plot_from_cmd.
    if (cp::y_scale_log)
        curvista_render::log_y_scale("no_plot");
    if (cp::y_scale_sqrt)
        curvista_render::sqrt_y_scale("no_plot");
    if (cp::y_scale_q2)
        curvista_render::y_q2_scale("no_plot");
}

} // namespace

void lecture_fichier_cmd(int f, int &stop) {
    // Set to 1 only for a number outside the whole range, below -2 or above 204; an ordinary read
    // failure shows in cp::success_flag instead.
    stop = 0;
    // A number that reads nothing has loaded nothing.
    cp::success_flag = false;
    if (f >= 100 && f <= 106) {
        cp::rietveld_file_loaded = true;
        cp::current_format = f;
        // In the order of the format numbers from 100 to 106: format 102 gives index 2,
        // jana_prf_read. A new entry must keep that order and widen the test above.
        bool *flags[] = {&cp::zlt_file_read,   &cp::kestrand_prf_read, &cp::jana_prf_read,
                         &cp::rietan_pat_read, &cp::debvin_gra_read,   &cp::powder_cif_read,
                         &cp::xnd_prf_read};
        *flags[f - 100] = true;
        read_with(lecture_rietveld_file);
    } else if (f >= 201 && f <= 204) {
        cp::microstructure_plot = true;
        cp::current_format = f;
        cp::dialog_ok = true;
        read_with(lecture_mic_file);
    } else if (f >= 1 && f <= 16) {
        cp::current_format = f;
        if (cp::buffer_file_mode) {
            // In buffer mode the reader fills slot NPAT.
            bool all = true;
            // The files fill slots 1 to nb_data_files in turn. One failure sets NPAT to 0, so that
            // a partly read list does not count as loaded.
            for (int k = 1; k <= cp::nb_data_files; ++k) {
                cp::NPAT = k;
                cp::data_file_name = std::string(trim(cp::data_file(k).full_name));
                read_with(lecture_fichier);
                if (!cp::success_flag) {
                    cp::NPAT = 0;
                    all = false;
                    break;
                }
            }
            // Set again after the loop, so the count is right whatever the readers did to NPAT.
            if (all)
                cp::NPAT = cp::nb_data_files;
        } else {
            read_with(lecture_fichier);
        }
    } else if (f >= 51 && f <= 58) {
        cp::current_format = f;
        if (f == 57)
            cp::multi_scan_flag = true;
        read_with(lecture_fichier);
    } else if (f == -1) {
        // This reader takes an argument, which read_with cannot pass, so the flag is cleared by
        // hand.
        cp::success_flag = false;
        curvista_result_files::lecture_fichier_cgf("CGF");
    } else if (f == -2) {
        read_with(curvista_data_files::lecture_fichier_xyy);
    } else if (f > 204 || f < -2) {
        refuse("! Erroneous (or unknown) format in command line !");
        stop = 1;
        return;
    } else if (f == 0) {
        // Format 0 is refused without setting stop: the command line returns to a normal start,
        // while a command file can go on to its next line.
        refuse("!! Undetermined format !! (complete the line [MY COMMAND LINE DEFAULT FORMATS] "
               "in curvista.set)",
               "Curvista WARNING:");
        return;
    }
    // Only a first pattern resets the drawing range and has the scales applied again; patterns
    // added to others leave both alone.
    if (cp::NPAT == 1) {
        cp::first_drawn_pattern = cp::last_drawn_pattern = cp::plot_step = 1;
        scales_again();
    }
}

void plot_from_cmd(bool loaded) {
    // With nothing loaded no window is opened here, and the program goes on to its normal start.
    if (!loaded) {
        cp::command_line_mode = false;
        return;
    }
    // The window must exist before anything is drawn in it, and the menus are updated last, once
    // the flags above have their final values.
    rw_main();
    dessin();
    if (cp::powder_cif_read && cp::multi_pattern_profile) {
        cp::prf_button_state = 0;
        modif_toolbar("prf");
    }
    cp::nb_extra_patterns = 0;
    cp::peaks_present = cp::background_present = false;
    modification_menus();
    // With no_screen set the function returns after drawing instead of waiting in the window's
    // loop.
    if (!no_screen)
        rw::realwin_loop();
}

void ligne_commande(const std::vector<std::string> &words) {
    // -1 stands for "no instrument given" and is tested further down.
    int instrument_code = -1, format_number = 0;
    std::vector<std::string> args;
    for (const std::string &w : words)
        if (!trim(w).empty())
            args.emplace_back(trim(w));
    // Blank words are dropped first; if none remain, command_line_mode is left as it was.
    if (args.empty())
        return;
    cp::command_line_mode = true;
    if (args.size() == 1) {
        // One word: "last" and ".cmd" recognised in any case; a file is taken as typed, and in
        // lower case only when that one alone exists.
        const std::string lower = macros::l_case(args[0]);
        cp::data_file_name = rt::file_exists(args[0]) || !rt::file_exists(lower) ? args[0] : lower;
        const std::string &name = cp::data_file_name;
        if (starts_with(lower, "last")) {
            format_number = -1;
            cp::data_file_name = std::string(trim_right(cp::curvista_directory)) + "/last.cgf";
            cp::working_directory = cp::curvista_directory;
            cp::cgf_file_name = cp::data_file_name;
        } else if (lower.size() >= 4 && lower.substr(lower.size() - 4) == ".cmd") {
            // A command file takes over completely: its own lines name the data files, so none of
            // the checks below apply to it.
            cp::command_file_mode = true;
            run_command_file(name);
            return;
        } else {
            fm::get_numero_format(name, format_number);
        }
    } else {
        cp::data_file_name = args[0];
        const std::string &second = args[1];
        int status = 0;
        // The prefixes are 7 and 6 characters long, so "INSTR=8" leaves "8" to be read. They are
        // matched in upper case only; any other second word is read as a format number.
        if (starts_with(second, "INSTRM="))
            status = rt::read_list(second.substr(7), {instrument_code});
        else if (starts_with(second, "INSTR="))
            status = rt::read_list(second.substr(6), {instrument_code});
        else
            status = rt::read_list(second, {format_number});
        if (status != 0) {
            refuse("! Problem in reading second command line argument !");
            return;
        }
        if (args.size() >= 3 && rt::read_list(args[2], {cp::selected_pattern}) != 0) {
            refuse("! Problem in reading third command line argument !");
            return;
        }
        // An instrument code is first turned into a format number, so one validity test covers
        // both ways of writing the argument.
        if (instrument_code != -1)
            format_number = fm::instrument_format(instrument_code);
        int valid = 0;
        fm::test_format(format_number, valid);
        if (!valid) {
            refuse("! Erroneous Curvista format number !");
            return;
        }
    }
    // Checked before the file is looked for, so that a name without a dot gets its own message.
    if (cp::data_file_name.find('.') == std::string::npos) {
        refuse("! No extension in the data file name !");
        return;
    }
    const std::string name(trim_right(cp::data_file_name));
    if (!rt::file_exists(name)) {
        refuse(" ==> " + name + " does not exist in the current directory", "Curvista WARNING:");
        return;
    }
    if (cp::data_file_name.find(".buf") != std::string::npos) {
        cp::buffer_file_mode = true;
        // The list has to be read before lecture_fichier_cmd, which in buffer mode goes through
        // the files it names.
        read_with(curvista_data_files::lecture_fichier_tampon);
        if (!cp::success_flag) {
            cp::command_line_mode = false;
            return;
        }
    }
    int stop = 0;
    lecture_fichier_cmd(format_number, stop);
    // The message has been shown and command_line_mode cleared by then, so there is nothing left
    // to do.
    if (stop == 1)
        return;
    cp::recent_file_name = cp::current_file_name = cp::data_file_name;
    plot_from_cmd(cp::success_flag);
}

} // namespace curvista_app

// curvista.set written back from the live state, after asking, with a backup of the old file.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/result-files/fonts.h"
#include "plotter-older/result-files/settings_file.h"

namespace curvista_settings {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

// Turns the live settings held in curvista_params into the text of the settings file and saves it
// once the user agrees. The save routine asks first, copies an existing file to a backup, has the
// line builder produce the whole text section by section, and then replaces the file in one call.
// Small helpers format colours, Y/N flags, integers and reals so that the text can be read back by
// blanks. The builder only reads the shared state; the save routine also leaves its message and
// the answer to it there.
std::string colour_text(int colour) {
    std::string t;
    macros::get_rgb_color(colour, t);
    return t;
}

// Returns a string literal, so the pointer stays valid. The callers wrap the key in std::string
// first, because two plain character pointers cannot be joined with +.
const char *yn(bool f) {
    return f ? "Y" : "N";
}

// The digits of a small width for an edit descriptor.
std::string digits(int n) {
    // Digits come out lowest first, so each one is put in front: 12 gives "2", then "12". The test
    // stands at the end of the loop so that 0 still yields "0", which the F8.0 edits need. n must
    // not be negative.
    std::string t;
    do {
        t.insert(t.begin(), static_cast<char>('0' + n % 10));
        n /= 10;
    } while (n > 0);
    return t;
}

// Builds the edit descriptor at run time: a width of 8 gives "(I8)", which right-aligns the number
// in eight columns.
std::string i_w(int v, int w) {
    return rt::write_fmt("(I" + digits(w) + ")", {v});
}

// A real number in Fw.d when those decimals give it back, else after a blank with the fewest
// more that do: the reader takes the numbers by blanks, and the next start then has the values
// of this one (a synchrotron's resolution W of 6.3E-6 was saved 0.0000 and drew no width, a
// Cu K-alpha1 of 1.540598 came back 1.54060).
std::string f_wd(float v, int w, int d) {
    // The same descriptor serves both calls: w 12 and d 5 give "F12.5". Only the plain form needs
    // the parentheses of a full format.
    const std::string edit = "F" + digits(w) + "." + digits(d);
    const std::string plain = rt::write_fmt("(" + edit + ")", {v});
    const std::string kept = rt::write_values_kept({&v, 1}, edit);
    // Compared without blanks, because the two forms may be padded differently. When they agree
    // the plain one is returned, which keeps the fixed column width; otherwise the longer text
    // wins and may push later columns to the right.
    return trim(kept) == trim(plain) ? plain : kept;
}

// Each value after a blank, as (n(1X,Fw.d)) lays them out.
std::string spaced(std::initializer_list<float> values, int w, int d) {
    // The blank is added here even when the number fills its whole field, so two neighbours never
    // run together.
    std::string out;
    for (const float v : values)
        out += " " + f_wd(v, w, d);
    return out;
}

// One row of the pattern, PRF and XRF tables: number, colour, marker, size, style and pen width,
// spaced to sit under the heading lines that the callers write. Since all three tables share this
// row, a change of column order here changes each of them.
std::string curve_row(int n, const cp::pattern_features &f) {
    return i_w(n, 3) + " " + lkrn_text::fit(colour_text(f.color), 16) + "      " +
           i_w(f.marker_type, 3) + "      " + f_wd(f.marker_size, 4, 1) + "      " +
           i_w(f.style, 2) + "          " + i_w(f.pen_width, 2);
}

// Appends the complete file to o, from banner to last section. Section titles in brackets and the
// keys before "=" are part of the file format, so rewording one changes what is saved, not just
// how it looks.
void settings_lines(std::vector<std::string> &o) {
    auto blank = [&] { o.emplace_back(); };
    auto add = [&](std::string l) { o.push_back(std::move(l)); };

    for (const char *b : {"***********************************************",
                          "*                                             *",
                          "*      C u r v i s t a   s e t t i n g s      *",
                          "*                                             *",
                          "***********************************************"})
        add(b);
    blank();
    add("[MAIN WINDOW POSITION AND SIZE]");
    // Four reals as F6.3, each after a blank: 0.5 becomes " 0.500", seven characters in all.
    add("    " + spaced({cp::main_window_x, cp::main_window_y, cp::main_window_width,
                         cp::main_window_height},
                        6, 3));
    blank();

    blank();
    add("[DIMENSIONS OF ARRAYS]");
    add(" Max_Patterns = " + i_w(cp::Max_Patterns, 8) + "    ! max. number of patterns");
    add(" Max_Points   = " + i_w(cp::Max_Points, 8) + "    ! max. number of data points");
    add(" Max_Refl     = " + i_w(cp::Max_Refl, 8) + "    ! max. number of Bragg reflexions");
    blank();

    add("[OPTIONS]");
    add(std::string("write_log_file         = ") + yn(cp::write_log));
    add(std::string("help_file              = ") + yn(cp::help_files));
    add(std::string("sigma_arrays           = ") + yn(cp::sigma_arrays));
    add(std::string("skip_exit_message      = ") + yn(cp::skip_exit_message));
    add(std::string("pcr_history            = ") + yn(cp::pcr_history));
    add(std::string("locked_cursor          = ") + yn(cp::locked_cursor));
    add(std::string("follow_tks_folder      = ") + yn(cp::follow_tks_folder));
    add(std::string("peak_search_write_2T   = ") + yn(cp::peak_search_write_2t));
    add(std::string("peak_search_write_d    = ") + yn(cp::peak_search_write_d));
    add("max_write_filenames   = " + i_w(cp::max_write_filenames, 6));
    // The flags are tried in order, linear first, so at most one Y_scale line is written; with
    // none of them set the key is left out.
    if (cp::y_scale_linear)
        add("Y_scale               = LINEAR");
    else if (cp::set_y_scale_sqrt)
        add("Y_scale               = SQRT");
    else if (cp::set_y_scale_log)
        add("Y_scale               = LOG");
    add(std::string("copy_new_to_pcr_box    = ") + yn(cp::copy_new_to_pcr_box));
    add("command_file_extension  = " + std::string(trim(cp::command_file_extension)));
    add(std::string("data_cps                = ") + yn(cp::data_cps));

    add("[SCREEN RESOLUTION]");
    // With no decimals a whole number keeps its point: 1280 is written as "1280.", right-aligned
    // in eight columns.
    add("screen_width  = " + f_wd(cp::screen_width, 8, 0));
    add("screen_height = " + f_wd(cp::screen_height, 8, 0));
    blank();

    blank();
    add("[SHIFT AND OFFSET]");
    add("shift_x         = " + f_wd(cp::x_shift_value, 12, 5));
    add("shift_y         = " + f_wd(cp::y_shift_value, 12, 5));
    add("offset_x        = " + f_wd(cp::x_offset_value, 12, 5));
    add("offset_y        = " + f_wd(cp::y_offset_value, 12, 5));
    // Two numbers share this key. No separator is added between them, so the blank comes from the
    // padding of the twelve-column field or from the one that starts the longer form: 0.5 is
    // written with five blanks before "0.50000".
    add("prf_tics        = " + f_wd(cp::tics_shift, 12, 5) + f_wd(cp::tics_interval, 12, 5));
    add("prf_diff_shift  = " + f_wd(cp::prf_diff_shift, 12, 5));
    blank();

    blank();
    add("[PEAK SEARCH DETECTION THRESHOLDS]");
    add("     " + spaced({cp::peak_threshold, cp::shoulder_threshold}, 6, 3));
    blank();
    add("[BACKGROUND THRESHOLD]");
    add("     " + spaced({cp::background_threshold}, 6, 3));
    blank();

    add("[RUN PROGRAMS]");
    // One row of the program table. path is a reference to the live setting, so the array copies
    // no path and serves only within this call; entry is the number under which cp::version finds
    // the text for the end of the line.
    struct Written {
        const char *key, *comment;
        const std::string &path;
        int entry;
    };
    const Written programs[] = {
        {" Kestrand = ", "    ! Kestrand program  ", cp::kestrand_program, cp::kestrand_entry},
        {"      Edit = ", "    ! My favorite editor", cp::editor_program, cp::editor_entry},
        {"    Trinac = ", "    ! Trinac program    ", cp::trinac_program, cp::trinac_entry},
        {" SuperCell = ", "    ! SuperCell program ", cp::supercell_program, cp::supercell_entry},
        {"     Treor = ", "    ! TREOR90 program   ", cp::treor_program, cp::treor_entry},
        {"     ITO = ", "    ! ITO15 program     ", cp::ito_program, cp::ito_entry},
    };
    // A program with a blank path gets no line at all, rather than a key with nothing after it.
    for (const Written &p : programs)
        if (!trim(p.path).empty())
            add(lkrn_text::fit_right(p.key, 16) + std::string(trim(p.path)) + p.comment + "  !  " +
                std::string(trim(cp::version(p.entry))));
    // User programs count from 1, and their version entries follow the built-in ones: program 1
    // uses entry Nb_Built_In_Programs + 1. An "@" in front marks a program whose link flag is set,
    // and the name is cut to 13 characters before it is fitted to its column.
    for (int u = 1; u <= cp::nb_user_programs; ++u) {
        const std::string name(trim(cp::user_progr_name(u)));
        add(std::string(cp::user_progr_link(u) ? "@" : "") +
            lkrn_text::fit_right(name.substr(0, 13), 13) + " = " +
            std::string(trim(cp::user_progr(u))) + "  ! " +
            std::string(trim(cp::user_progr_help(u))) + "  !  " +
            std::string(trim(cp::version(cp::Nb_Built_In_Programs + u))));
    }
    blank();

    add("[SYSTEM APPLICATIONS]");
    add("Browser          = " + std::string(trim(cp::browser_program)));
    add("PostScriptViewer = " + std::string(trim(cp::postscript_viewer)));
    add("PDFreader        = " + std::string(trim(cp::pdf_reader)));
    add("BMPviewer        = " + std::string(trim(cp::bmp_viewer)));
    add("HGLviewer        = " + std::string(trim(cp::hgl_viewer)));
    add("CIFviewer        = " + std::string(trim(cp::cif_viewer)));
    // Only when set, so that a file without them is written as before.
    if (!trim(terminal_program).empty())
        add("Terminal         = " + std::string(trim(terminal_program)));
    if (!trim(calculator_program).empty())
        add("Calculator       = " + std::string(trim(calculator_program)));

    // The heading is written only when there is a site to list. Names are cut to 16 characters,
    // and " ! " divides the address from its comment.
    if (cp::nb_web_sites > 0) {
        blank();
        add("[WEB SITES]");
        for (int k = 1; k <= cp::nb_web_sites; ++k)
            add(cp::web_site_name(k).substr(0, 16) + " = " +
                std::string(trim(cp::web_site_address(k))) + " ! " +
                std::string(trim(cp::web_site_comment(k))));
    }

    blank();
    add("[AFTER KESTRAND RUN]");
    // Three words go on one line, one for each choice after a run. With all flags off it reads "
    // no_plot_prf  no_edit_pcr  no_draw_kst".
    std::string words = cp::plot_prf_after_run ? "  plot_prf" : "  no_plot_prf";
    // The middle word has four forms but only one place, so the first flag set wins: edit_pcr
    // before edit_new before vosil.
    words += cp::edit_pcr_after_run   ? "  edit_pcr"
             : cp::edit_new_after_run ? "  edit_new"
             : cp::vosil_after_run    ? "  vosil"
                                      : "  no_edit_pcr";
    words += cp::draw_kst_after_run ? "  draw_kst" : "  no_draw_kst";
    add(words);
    blank();

    if (cp::nb_user_files > 0) {
        blank();
        add("[EDIT FILES]");
        add("!    extension                            type");
        // Bounded by the fixed limit Nb_User_Files as well as by the current count, so the loop
        // stays within that limit whatever the count says.
        for (int k = 1; k <= cp::nb_user_files && k <= cp::Nb_User_Files; ++k)
            add("     " + std::string(trim(cp::user_file_extension(k))) + "         !" +
                std::string(trim(cp::user_file_name(k))));
        blank();
    }

    blank();
    add("[PATTERNS PLOT OPTIONS]");
    add("! n     color             marker    size    style    pen_width");
    // With patterns loaded there is a row for each one plus the extra ones: 3 and 2 give 5 rows.
    // With none loaded, 5 rows are still written so that the styles are kept, and the loop stops
    // at the size of the pattern array in either case.
    const int rows = cp::NPAT > 0 ? cp::NPAT + cp::nb_extra_patterns : 5;
    for (int n = 1; n <= rows && n <= cp::pattern.size(); ++n)
        add(curve_row(n, cp::pattern(n)));
    blank();
    add("[PRF PLOT OPTIONS]");
    add("! n     color             marker    size    style   pen_width");
    for (int n = 1; n <= 4; ++n)
        add(curve_row(n, cp::PRF_pattern(n)));
    // This flag and the three after it are saved as 1 or 0, not as the Y or N of the options
    // section.
    add(std::string("write_Y_negative_graduations=") +
        (cp::write_y_negative_graduations ? "1" : "0"));
    add(std::string("write_PRF_filename=") + (cp::write_prf_filename ? "1" : "0"));
    add(std::string("exclude_CELL_from_title=") + (cp::exclude_cell_from_title ? "1" : "0"));
    add(std::string("colored_tics=") + (cp::colored_tics ? "1" : "0"));
    blank();
    add("[XRF PLOT OPTIONS]");
    add("! n     color             marker    size    style   pen_width");
    for (int n = 1; n <= 5; ++n)
        add(curve_row(n, cp::ZLT_pattern(n)));

    blank();
    add("[3D PLOT OPTIONS]");
    add("3D_color      = " + colour_text(cp::plot_3d_color));
    add("3D_style      = " + i_w(cp::plot_3d_style, 3));
    add("3D_marker     = " + i_w(cp::plot_3d_marker, 3));
    add("3D_size       = " + f_wd(cp::plot_3d_size, 4, 1));
    add("3D_pen_width  = " + i_w(cp::plot_3d_pen_width, 3));
    add("3D_lines_step = " + i_w(cp::lines_3d_step, 3));
    blank();

    blank();
    add("[GRID]");
    // Both grids on gives "   1  1": a blank and two three-column numbers, x first.
    add(" " + i_w(cp::grid_x ? 1 : 0, 3) + i_w(cp::grid_y ? 1 : 0, 3));
    blank();
    add("[GRADUATIONS]");
    // 0 stands for automatic graduations, so a count set by hand is written only while automatic
    // mode is off for that axis.
    add(" " + i_w(cp::x_grad_auto ? 0 : cp::nb_x_grad, 3) +
        i_w(cp::y_grad_auto ? 0 : cp::nb_y_grad, 3));

    blank();
    add("[TEXT COLORS]");
    add("  main title:      " + colour_text(cp::title_colour));
    add("  X legend:        " + colour_text(cp::x_legend_color));
    add("  Y legend:        " + colour_text(cp::y_legend_color));
    add("  X graduations:   " + colour_text(cp::x_graduations_color));
    add("  Y graduations:   " + colour_text(cp::y_graduations_color));
    add("  indices:         " + colour_text(cp::indices_color));

    // Gets the same line list, which places the font lines between the text colours and the legend
    // positions.
    curvista_fonts::write_text_fonts("set", o);

    blank();
    add("[LEGENDS POSITIONS AND ROTATION]");
    add(curvista_fonts::legend_line("   X legend:     ", cp::x_legend_position));
    add(curvista_fonts::legend_line("   Y legend:     ", cp::y_legend_position));
    add(curvista_fonts::legend_line(" main title:     ", cp::main_legend_position));
    add(curvista_fonts::legend_line("files names:     ", cp::file_names_position));
    blank();

    blank();
    add("[FRAME WIDTH [0.2-0.8]]");
    add("  " + f_wd(cp::frame_width_setting, 5, 2));
    blank();
    add("[FRAME FEATURES]");
    std::string features;
    // Thirteen numbers with no names beside them, so their order is their meaning: five
    // thicknesses, four lengths, then the bottom, top, left and right sides as 1 or 0. Moving one
    // shifts what each later number stands for.
    for (int v : {cp::frame_line_thickness, cp::major_x_tics_thickness, cp::major_y_tics_thickness,
                  cp::minor_x_tics_thickness, cp::minor_y_tics_thickness, cp::major_x_tics_length,
                  cp::major_y_tics_length, cp::minor_x_tics_length, cp::minor_y_tics_length,
                  int(cp::frame_bottom_side), int(cp::frame_top_side), int(cp::frame_left_side),
                  int(cp::frame_right_side)})
        features += "  " + i_w(v, 3);
    add(features);
    blank();
    add("[MY WAVELENGTHS (A)]");
    // Four wavelengths as F8.5. A value such as 1.540598 needs a sixth decimal and takes the
    // longer form.
    add("  " + spaced({cp::wave[0], cp::wave[1], cp::wave[2], cp::wave[3]}, 8, 5));
    blank();
    add("[MY RESOLUTION PARAMETERS (U,V,W,X,Y,Z)]");
    add("! HG**2= U.tan**2(theta) + V.tan(theta) + W");
    add("! HL   = X.tan(theta) + Y/cos(theta) + Z");
    add("  " + spaced({cp::resolution_u, cp::resolution_v, cp::resolution_w, cp::resolution_x,
                       cp::resolution_y, cp::resolution_z},
                      7, 4));
    // The section, heading included, appears only when a file name is set; the kind goes before
    // the name on the same line.
    if (!trim(cp::irf_file_name).empty()) {
        blank();
        add("[MY IRF FILE (IRESO  IRF file name)]");
        add(i_w(cp::irf_kind, 3) + "     " + std::string(trim(cp::irf_file_name)));
        blank();
    }
    blank();
    add("[DETERMINATION OF INTRINSIC PROFILE COMPONENTS]");
    add(cp::create_ipc_file ? " Y" : " N");
    blank();

    add("[DATA FILES EXTENSIONS]");
    add("! format_number   extension                            type");
    for (int n = 1; n <= 16; ++n) {
        std::string l =
            "     " + i_w(n, 3) + "     " + std::string(trim(cp::curvista_data_file(n).filter));
        // Pads the line to 49 characters so that the "!" stands in column 50. The number part
        // takes 13, so extensions of up to 36 characters stay aligned; a longer one is kept whole
        // and moves its label to the right.
        if (l.size() < 49)
            l.resize(49, ' ');
        add(l + "! " + std::string(trim(cp::curvista_data_file(n).label)));
    }
    blank();
    add("[MY DEFAULT FORMATS (pattern, raw, Rietveld/profile)]");
    // One format repeated three times: each number takes a blank and three columns, in the order
    // pattern, raw, profile.
    add("  " + rt::write_fmt("(3(1X,I3))", {cp::default_pattern_format, cp::default_raw_format,
                                            cp::default_profile_format}));
    blank();
    add("[MY COMMAND LINE DEFAULT FORMATS (.dat, .prf, .uxd)]");
    add("  " + i_w(cp::cmdline_format_dat, 3) + "  " + i_w(cp::cmdline_format_prf, 3) + "  " +
        i_w(cp::cmdline_format_uxd, 3));
    blank();
    add("[DEFAULT COMMAND LINE VALUES FOR SINGLE CRYSTAL .PRF (1-3) AND .MIC (1-2)]");
    add("  " + i_w(cp::cmdline_sc_prf_value, 3) + "  " + i_w(cp::cmdline_mic_value, 3));
    blank();
    add("[BACKGROUND SCREEN]");
    add("  background screen color: " + colour_text(cp::background_colour));
    add("  background text color:   " + colour_text(cp::intro_text_colour));
    add("  background plot color:   " + colour_text(cp::plot_background_colour));
    add("  plot frame color:        " + colour_text(cp::plot_frame_colour));
    blank();
    blank();
    add("[EXCLUDED REGION COLOR]");
    add(" " + colour_text(cp::excluded_region_colour));
}

} // namespace

// Builds the text without asking or touching a file, so the lines can be had apart from the
// saving. Each call starts from an empty list and shows the state at that moment.
std::vector<std::string> settings_file_lines() {
    std::vector<std::string> lines;
    settings_lines(lines);
    return lines;
}

// Returns 0 on every path: refused, failed or saved. The outcome shows only in the message boxes
// and in message_text, which a refusal leaves as it was.
int save_curvista_setup() {
    if (curvista_seam::message_box("Do you want to save settings ?", "Curvista message:",
                                   curvista_seam::MB_YESNO | curvista_seam::MB_ICONQUESTION) !=
        curvista_seam::IDYES)
        return 0;
    const std::string &file = cp::setting_file;
    // The copy comes before the replacement, because afterwards the old text is gone. The last
    // four characters give way to ".bak", so curvista.set becomes curvista.bak; a name shorter
    // than four characters leaves just ".bak".
    if (rt::file_exists(file))
        rt::copy_file(file, file.substr(0, file.size() >= 4 ? file.size() - 4 : 0) + ".bak");
    // The whole text is put together before the file is touched, and every line, the last one too,
    // ends in a newline.
    std::string text;
    for (const std::string &l : settings_file_lines())
        text += l + "\n";
    // Any result but 0 counts as a failed write; the return below keeps the success message from
    // following the error.
    if (rt::replace_file_text(file, text) != 0) {
        cp::message_text = " Problem to write the " + file + " file !";
        cp::message_answer = curvista_seam::message_box(
            cp::message_text, "Save Curvista settings:", curvista_seam::MB_ICONSTOP);
        return 0;
    }
    // The folder is whatever stands before the file name, with its closing separator:
    // "/data/curvista.set" gives "/data/". When the name does not occur, the folder stays empty.
    // It is cut to 220 characters for the message only.
    const std::size_t at = file.find("curvista.set");
    const std::string folder = at == std::string::npos ? std::string() : file.substr(0, at);
    cp::message_text = "Curvista.set file has been saved in " + folder.substr(0, 220) + " folder.";
    cp::message_answer = curvista_seam::message_box(
        cp::message_text, "Save Curvista settings:", curvista_seam::MB_ICONINFORMATION);
    return 0;
}

} // namespace curvista_settings

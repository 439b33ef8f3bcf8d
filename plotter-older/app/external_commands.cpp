#include <cmath>
#include <string>
#include <vector>

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/app/cell_dialogs.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/help_windows.h"
#include "plotter-older/app/menu_commands.h"
#include "plotter-older/app/menu_state.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/user_programs.h"
#include "plotter-older/programs/viewers.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_app {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace seam = curvista_seam;
namespace pr = curvista_programs;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_right;

namespace {

void log(std::string_view text) {
    if (cp::write_log)
        curvista_log::write_log_file(trim_right(text));
}

void redraw() {
    dessin();
}

// A program of the settings started beside the plotter, kept for Redo.
void start_beside(const std::string &command_text, std::string_view missing_setting) {
    const std::vector<std::string> words = setting_words(command_text);
    if (words.empty()) {
        cp::message_answer = seam::message_box(
            "! No program defined: set " + std::string(missing_setting) + " in Curvista.set !",
            "Curvista message: ", seam::MB_ICONEXCLAMATION);
        return;
    }
    pr::set_redo(trim(command_text), words, false);
    pr::start_program(words, false, trim(command_text));
    cp::redo_after_run = false;
}

std::string ordinal(int k) {
    static const char *const first[] = {"1st", "2nd", "3rd"};
    return k <= 3 ? first[k - 1] : rt::int_text(k) + "th";
}

// The plot window buttons: the axis' graduation ends follow the window again.
void window_changed(bool x_axis, bool clear_status_bar) {
    if (x_axis)
        cp::x_grad_min_auto = cp::x_grad_max_auto = true;
    else
        cp::y_grad_min_auto = cp::y_grad_max_auto = true;
    if (clear_status_bar && (curvista_render::mode_add_peaks || curvista_render::mode_remove_peaks))
        clear_status();
    rw::release_mouse_events(main_window);
    redraw();
}

bool window_button(int id) {
    const float dx = 0.1f * cp::x_range, dy = 0.1f * cp::y_range;
    float &x1 = cp::x_min_user, &x2 = cp::x_max_user, &y1 = cp::y_min_user, &y2 = cp::y_max_user;
    switch (id) {
    case 2001:
        x1 = cp::x_min_data;
        x2 = cp::x_min_data + cp::x_range;
        break;
    case 2002:
        x1 -= dx;
        x2 -= dx;
        break;
    case 2003:
        x1 += dx;
        x2 += dx;
        break;
    case 2004:
        x1 = cp::x_max_data - cp::x_range;
        x2 = cp::x_max_data;
        break;
    case 2005:
        if (x1 + dx <= x2 - dx) {
            x1 += dx;
            x2 -= dx;
        }
        break;
    case 2006:
        x1 -= dx;
        x2 += dx;
        break;
    case 2007:
        x1 = cp::x_min_data;
        x2 = cp::x_max_data;
        break;
    case 2008:
        y2 -= dy;
        if (y1 > y2) {
            y1 -= dy;
            y2 += dy;
        }
        break;
    case 2009:
        y2 += dy;
        break;
    case 2010:
        curvista_render::calcul_yextrema_range();
        break;
    case 2011:
        y1 += dy;
        y2 += dy;
        break;
    case 2012:
        y1 -= dy;
        y2 -= dy;
        break;
    default:
        return false;
    }
    window_changed(id <= 2007, id != 2011);
    return true;
}

struct Guide {
    int id;
    const char *log;
    const char *file;
};
const Guide Guides[] = {
    {1101, "> Edit Curvista user's guide (Curvista.ins file)", "curvista.ins"},
    {1103, "> Edit KESTRAND user's guide (KESTRAND.ins file)", "kestrand.ins"},
    {1108, "> Edit Trinac user's guide (WTrinac04.ins file)", "wtrinac04.ins"},
    {1109, "> Edit TREOR user's guide (TREOR.ins file)", "treor.ins"},
    {1110, "> Edit ITO user's guide (ITO.ins file)", "ito.ins"},
    {1111, "> Edit SuperCell user's guide (SuperCell.inf file)", "SuperCell.inf"},
    {1113, "> Edit Orbisect user's guide (Orbisect.inf file)", "Orbisect.inf"},
    {1115, "> Edit Siftora user's guide (Siftora.inf file)", "Siftora.inf"},
    {1117, "> Display Curvista news (Curvista.new file)", "curvista.new"},
    {1120, "> Display Kestrand news (kstr.inf)", "kstr.inf"}};

struct Link {
    int id;
    const char *log; // nullptr: no log line
    const char *key;
    bool pdf;
};
const Link Links[] = {
    {1107, "> Display microstructural_effects.pdf file", "microstructural_effects.pdf", true},
    {1112, "> Edit Kestrand Studio user's guide (Manual_Kestrand_Studio.pdf file)",
     "Manual_Kestrand_Studio.pdf", true},
    {1119, "> Display Curvista news (Curvista web site)", "curvista_news_web", false},
    {1122, "> Display Kestrand news (KSS web site)", "kss_news_web", false},
    {1129, nullptr, "kss", false},
    {1130, nullptr, "download_kss", false},
    {1132, nullptr, "ccp14", false},
    {1133, nullptr, "iucr_powder", false}};

bool help_command(int id) {
    for (const Guide &g : Guides)
        if (g.id == id) {
            log(g.log);
            edit_user_guide(g.file);
            return true;
        }
    for (const Link &l : Links)
        if (l.id == id) {
            if (l.log)
                log(l.log);
            if (l.pdf)
                pr::run_pdf_reader(l.key);
            else
                pr::launch_browser(l.key);
            return true;
        }
    switch (id) {
    case 1123:
        log("> Display Curvista settings (Curvista.set file)");
        curvista_set();
        return true;
    case 1125: {
        cp::help_files = !cp::help_files;
        if (rw::Menu_Item_Type *m = menu_item(1125))
            rw::update_menu_item(*m, cp::help_files ? 8 : 0);
        log(cp::help_files ? "> Display Help Files in windows"
                           : "> Don't display Help Files in windows");
        return true;
    }
    case 1139:
        text_about_curvista();
        return true;
    default:
        return false;
    }
}

namespace rfiles = curvista_result_files;

void read_profile_and_show() {
    cp::success_flag = false;
    lecture_rietveld_file();
    if (!cp::success_flag)
        return;
    redraw();
    modification_menus();
}

// The name of pattern n of a profile split over files: "<up to the last _>n<from the last .>".
std::string stepped_name(const std::string &first, int n) {
    const std::size_t underscore = first.rfind('_'), dot = first.rfind('.');
    const std::string head =
        underscore == std::string::npos ? std::string() : first.substr(0, underscore + 1);
    const std::string tail = dot == std::string::npos ? std::string() : first.substr(dot);
    return head + rt::write_fmt(n < 10 ? "(i1)" : "(i2)", {n}) + tail;
}

void profile_stepping(int s) {
    const bool multi = cp::multi_pattern_profile;
    const int position = rfiles::prf_file_index;
    const int count = multi ? rfiles::cif_block_count : rfiles::prf_file_count;
    if (!multi && !rfiles::prf_browsing)
        return;
    if ((s < 0 && position <= 1) || (s > 0 && position >= count))
        return;
    log(s < 0 ? "> Load previous PRF file" : "> Load next PRF file");
    rfiles::prf_file_index = position + s;
    if (multi && cp::powder_cif_read) {
        if (s > 0) {
            rfiles::lecture_fichier_cif_profile();
        } else {
            // The blocks are read in order: count again from the file's start.
            const int target = rfiles::prf_file_index;
            rfiles::lecture_fichier_cif_profile_nb_pattern();
            rfiles::prf_file_index = target;
            rfiles::cif_block_index = 0;
            cp::success_flag = true;
            while (cp::success_flag && rfiles::cif_block_index < target)
                rfiles::lecture_fichier_cif_profile();
        }
        if (cp::success_flag)
            redraw();
        return;
    }
    if (multi)
        cp::data_file_name =
            stepped_name(std::string(trim(cp::data_file(1).full_name)), rfiles::prf_file_index);
    else
        cp::data_file_name =
            rfiles::prf_file_list[static_cast<std::size_t>(rfiles::prf_file_index - 1)];
    const int kept_position = rfiles::prf_file_index;
    const std::vector<std::string> kept_list = rfiles::prf_file_list;
    const std::string kept_name = cp::data_file_name;
    const int list_format = cp::default_profile_format == 102 ? 102 : 101;
    reinitialisation();
    rfiles::prf_file_index = kept_position;
    cp::data_file_name = kept_name;
    if (multi) {
        cp::multi_pattern_profile = true;
        rfiles::cif_block_count = count;
        cp::current_format = 101;
    } else {
        rfiles::prf_file_list = kept_list;
        rfiles::prf_file_count = count;
        rfiles::prf_browsing = true;
        cp::current_format = list_format;
    }
    log("format   : " + rt::int_text(cp::current_format));
    log("file name: " + std::string(trim(cp::data_file_name)));
    if (rt::file_exists(trim(cp::data_file_name)))
        read_profile_and_show();
    else
        cp::message_answer =
            seam::message_box(" ! The " + std::string(trim(cp::data_file_name)) + "doesn't exist !",
                              "Curvista message: ");
}

void open_profile_file() {
    log("> Open a .PRF file:");
    const bool jana = cp::default_profile_format == 102;
    // Row 1 is the fit-result format 100.
    const cp::format_entry &row = cp::prof_fit_file(jana ? 3 : 2);
    const seam::File_Filter filter[1] = {
        {std::string(trim(row.label)), std::string(trim(row.filter))}};
    std::string name = std::string(trim(cp::prf_file_name));
    if (!seam::open_file_name(
            name, jana ? "Select a Jana2000/2006 .PRF file :" : "Select a Kestrand .PRF file :",
            cp::working_directory, filter))
        return; // a cancel leaves the plot shown as it was
    reinitialisation();
    cp::kestrand_prf_read = !jana;
    cp::jana_prf_read = jana;
    cp::current_format = jana ? 102 : 101;
    std::string short_name, folder;
    macros::get_name_directory(name, short_name, folder);
    cp::working_directory = folder;
    cp::data_file_short_name = short_name;
    cp::data_file_name = cp::current_file_name = cp::prf_file_name = name;
    read_profile_and_show();
}

} // namespace

std::vector<std::string> setting_words(std::string_view setting) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    for (const char c : setting) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (any)
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any)
        words.push_back(word);
    return words;
}

bool external_tools_command(int id) {
    if (window_button(id) || help_command(id))
        return true;
    if (id >= 930 && id <= 941) {
        const int k = id - 929;
        log("> Run " + ordinal(k) +
            " program defined by the user: " + std::string(trim(cp::user_progr_name(k))));
        pr::run_progr(k);
        return true;
    }
    if (id >= 2024 && id <= 2028) {
        const int k = id - 2023;
        log("> Run program defined by the user: " + std::string(trim(cp::link_exe(k))));
        start_beside(std::string(trim(cp::link_exe(k))), "the link program " + rt::int_text(k));
        return true;
    }
    switch (id) {
    case 901:
        log(" Open a DOS window: ");
        pr::open_dos_window();
        return true;
    case 902: {
        log(" Run Windows Explorer in the current directory");
        const std::string folder(trim(cp::working_directory));
        pr::start_program({"xdg-open", folder.empty() ? std::string(".") : folder}, false,
                          "xdg-open " + folder);
        return true;
    }
    case 915:
    case 916: {
        log(id == 915 ? "> Edit the WTrinac04.ini file" : "> Edit the WZerix90.ini file");
        const std::string &ini = id == 915 ? cp::trinac_ini_file : cp::treor_ini_file;
        if (!trim(ini).empty())
            pr::edition_fichier(trim(ini));
        return true;
    }
    case 927: {
        log("> Run Vosil program");
        const std::string_view program = trim(cp::vosil_program);
        start_beside(program.empty()
                         ? std::string()
                         : std::string(trim(cp::curvista_directory)) + "/" + std::string(program),
                     "the Vosil program");
        return true;
    }
    case 928:
        log("> Run GQuevalt program");
        start_beside(std::string(trim(cp::gquevalt_program)), "the GQueVALT program");
        return true;
    case 929:
        log("> Run Denscope program");
        start_beside(std::string(trim(cp::denscope_program)), "the Denscope program");
        return true;
    case 1007:
        log("> Unit cell volume calculation");
        uc_volume();
        return true;
    case 2015:
    case 2016:
        profile_stepping(id == 2015 ? -1 : 1);
        return true;
    case 2017:
        open_profile_file();
        return true;
    case 2021:
        log("> Launch Kestrand toolbar");
        start_beside("tks", "the Kestrand toolbar");
        return true;
    case 2022:
        log("> Launch Absensor program");
        start_beside("absensor", "the Absensor program");
        return true;
    default:
        return false;
    }
}

} // namespace curvista_app

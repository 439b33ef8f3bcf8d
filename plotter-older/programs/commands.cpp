#include "plotter-older/programs/commands.h"

#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"

#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/hkl_generation.h"
#include "plotter-older/programs/indexing.h"
#include "plotter-older/programs/indexing_input.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/molecular_weight.h"
#include "plotter-older/programs/space_groups.h"
#include "plotter-older/programs/supercell_input.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/user_programs.h"
#include "plotter-older/programs/utilities.h"
#include "plotter-older/programs/vexpro_input.h"
#include "plotter-older/programs/viewers.h"

namespace curvista_programs {

namespace {

constexpr int Redo_Button = 2023;

void log_command(std::string_view line) {
    if (curvista_params::write_log)
        curvista_log::write_log_file(line);
}

} // namespace

bool programs_command(int id) {
    if (refinement_command(id))
        return true;
    static constexpr const char *edit_kinds[] = {"*.*",   "*.pcr", "*.pik", "*.qdx",
                                                 "*.inp", "*.ito", "*.sat"};
    if (id >= 903 && id <= 909) {
        edit_file(edit_kinds[id - 903]);
        return true;
    }
    if (id >= 930 && id <= 941) {
        run_progr(id - 929);
        return true;
    }
    if (id >= 944 && id <= 948) {
        static constexpr const char *viewer_kinds[] = {"PDF", "POSTSCRIPT", "BITMAP", "HGL", "CIF"};
        // Each launch asks its own file: a file chosen for another viewer is not this one's.
        dialog_file_name.clear();
        run_viewer(viewer_kinds[id - 944]);
        return true;
    }
    if (id >= 1134 && id <= 1138) {
        launch_browser(curvista_params::web_site_address(id - 1133));
        return true;
    }
    if (id >= 910 && id <= 913) {
        edit_user_file(id - 909);
        return true;
    }
    switch (id) {
    case 901:
        open_dos_window();
        return true;
    case 923:
        calcul_trinac();
        return true;
    case 924:
        calcul_treor();
        return true;
    case 925:
        calcul_ito();
        return true;
    case 926:
        calcul_supercell();
        return true;
    case 1004:
        log_command("> Get informations on space group present in edited PCR file");
        get_spg_info("PCR");
        return true;
    case 1005:
        log_command("> Get space group informations");
        get_spg_info("");
        return true;
    case 1006:
        log_command(" > Hkl list generation:");
        hkl_generation();
        return true;
    case 1008:
        log_command("> Molecular weight calculation");
        molecular_weight();
        return true;
    case 411:
        save_trinac_points();
        return true;
    case 412:
        save_treor_points();
        return true;
    case 415:
        save_supercell_points();
        return true;
    case 416:
        save_vexpro_points();
        return true;
    case 800:
        open_reflections_file();
        return true;
    case 1001:
        create_buffer_file();
        return true;
    case 1009:
        remove_empty_lines();
        return true;
    case 1102:
        run_pdf_reader("Curvista.pdf");
        return true;
    case 1104:
        run_pdf_reader("Kestrand_manual.pdf");
        return true;
    case 1106:
        run_pdf_reader("TOF_kestrand.pdf");
        return true;
    case 1105:
        launch_browser("ks_frame.htm");
        return true;
    case 1114:
        launch_browser("orbisect.htm");
        return true;
    case 1116:
        launch_browser("siftora.htm");
        return true;
    case 1118:
        launch_browser("curvista_news.htm");
        return true;
    case 1121:
        launch_browser("Kestrand_news.htm");
        return true;
    case 1127:
        launch_browser("curvista.htm");
        return true;
    case 1128:
        launch_browser("download_curvista");
        return true;
    case 914:
        edit_curvista_set();
        return true;
    case 942:
        select_exe_file_to_run("exe");
        return true;
    case 1002:
        select_exe_file_to_run("bat");
        return true;
    case 1003:
        select_exe_file_to_run("cmd");
        return true;
    case 1124:
        get_environment_variables();
        return true;
    case 1126:
        curvista_hlp();
        return true;
    case Redo_Button:
        if (curvista_params::redo_after_run || redo_copy_new)
            redo_run();
        else
            redo();
        return true;
    default:
        return false;
    }
}

} // namespace curvista_programs

/*
 * Turns a menu id into the program, viewer, editor or page it stands for. An id is first logged,
 * then offered to the refinement commands, then matched against a few contiguous ranges, and last
 * against a switch of single ids. The result tells the caller only whether the id was taken, not
 * whether the launched action succeeded. The ranges index small tables by subtraction, so the
 * order of those tables is tied to the menu ids.
 */
#include "plotter-older/programs/commands.h"

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/log_file.h"

#include "plotter-older/programs/editors.h"
#include "plotter-older/programs/hkl_generation.h"
#include "plotter-older/programs/indexing.h"
#include "plotter-older/programs/indexing_input.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/molecular_weight.h"
#include "plotter-older/programs/refinement.h"
#include "plotter-older/programs/space_groups.h"
#include "plotter-older/programs/supercell_input.h"
#include "plotter-older/programs/utilities.h"
#include "plotter-older/programs/vexpro_input.h"
#include "plotter-older/programs/viewers.h"

namespace curvista_programs {

namespace {

namespace cp = curvista_params;
using lkrn_text::trim;

constexpr int Redo_Button = 2023;

// Does nothing while cp::write_log is off, so callers need not test the setting themselves.
void log_command(std::string_view line) {
    if (cp::write_log)
        curvista_log::write_log_file(lkrn_text::trim_right(line));
}

// Pairs an id with a fixed text. Ids whose line depends on the settings or on the last command are
// not in the table; log_action builds their text.
struct Log_Line {
    int id;
    const char *text;
};

// The action log lines of the ids taken here, odd spacing included as users' log readers
// know them.
constexpr Log_Line Log_Lines[] = {
    {903, " Select and edit a file"},
    {904, "> Select and edit a PCR file"},
    {905, "> Select and edit a PIK file"},
    {906, "> Select and edit a QDX file"},
    {907, "> Select and edit a TREOR file"},
    {908, "> Select and edit a ITO file"},
    {909, "> Select and edit a SAT file"},
    {914, "> Edit the Curvista.set file"},
    {917, "> Run Rietveld Kestrand program"},
    {918, "> Run Kestrand (console version) in sequential mode"},
    {923, "> Run Trinac program"},
    {924, "> Run TREOR program"},
    {925, "> Run ITO program"},
    {926, "> Run SuperCell program"},
    {942, "> Run selected EXE program."},
    {944, "> Run PDF viewer."},
    {945, "> Run PostScript viewer."},
    {946, "> Run Bitmap viewer."},
    {947, "> Run HGL viewer."},
    {948, "> Run CIF viewer."},
    {949, "> Run the Windows calculator."},
    {1001, "> Create a buffer a list of particular extension files in the current folder"},
    {1002, "> Run a script (.bat) file"},
    {1003, "> Run Curvista command file"},
    {1004, "> Get informations on space group present in edited PCR file"},
    {1005, "> Get space group informations"},
    {1006, " > Hkl list generation:"},
    {1008, "> Molecular weight calculation"},
    {1009, "> Remove blank lines in a file"},
    {1102, "> Display the Curvista.PDF user's guide"},
    {1104, "> Display KESTRAND_manual.PDF file"},
    {1105, "> Display KS_frame.HTML"},
    {1106, "> Display TOF_kestrand.pdf file"},
    {1114, "> Display Orbisect.HTML"},
    {1116, "> Display Siftora.HTML"},
    {1118, "> Display Curvista news (HTML documents)"},
    {1121, "> Display Kestrand news (HTML documents)"},
    {1124, "> Display Curvista and KESTRAND environment variables)"},
    {1126, "> Load the Curvista.HLP file"},
    {2020, "> Launch KS_studio for structure visualisation"},
};

// The first match ends the search. An id with neither a table entry nor a built text, such as 411
// or 1127, leaves no trace in the log.
void log_action(int id) {
    for (const Log_Line &l : Log_Lines)
        if (l.id == id) {
            log_command(l.text);
            return;
        }
    // Ids 910 to 913 map to entries 1 to 4 of the user's file kinds: 912 - 909 = 3. The same
    // offset is used when the command is dispatched, and the two must stay equal.
    if (id >= 910 && id <= 913)
        log_command("> Select and edit a " + std::string(trim(cp::user_file_extension(id - 909))) +
                    " " + std::string(trim(cp::user_file_name(id - 909))));
    else if (id == Redo_Button)
        log_command("> Execute REDO instruction: " + std::string(trim(cp::redo_command)));
}

} // namespace

bool programs_command(int id) {
    // Logging comes before the dispatch, so a command that the user then cancels is logged too,
    // and the redo line quotes the stored command as it stands before anything runs.
    log_action(id);
    // The refinement commands have first claim: an id taken there never reaches the tests below.
    if (refinement_command(id))
        return true;
    // Listed in id order from 903, so 905 gives index 2, "*.pik". Each string must equal a kind
    // known to edit_file, which returns silently on one it does not find.
    static constexpr const char *edit_kinds[] = {"*.*",   "*.pcr", "*.pik", "*.qdx",
                                                 "*.inp", "*.ito", "*.sat"};
    if (id >= 903 && id <= 909) {
        edit_file(edit_kinds[id - 903]);
        return true;
    }
    if (id >= 944 && id <= 948) {
        // Listed in id order from 944: 946 gives index 2, "BITMAP". A new viewer needs its id next
        // to this range, or a case of its own.
        static constexpr const char *viewer_kinds[] = {"PDF", "POSTSCRIPT", "BITMAP", "HGL", "CIF"};
        // Each launch asks its own file: a file chosen for another viewer is not this one's.
        dialog_file_name.clear();
        run_viewer(viewer_kinds[id - 944]);
        return true;
    }
    // Ids 1134 to 1138 ask for web addresses 1 to 5.
    if (id >= 1134 && id <= 1138) {
        launch_browser(cp::web_site_address(id - 1133));
        return true;
    }
    // True is returned even when edit_user_file finds the entry unset and opens nothing, since the
    // id still belongs to this group.
    if (id >= 910 && id <= 913) {
        edit_user_file(id - 909);
        return true;
    }
    switch (id) {
    case 949:
        run_calculator();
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
        get_spg_info("PCR");
        return true;
    case 1005:
        get_spg_info("");
        return true;
    case 1006:
        hkl_generation();
        return true;
    case 1008:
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
        run_pdf_reader("curvista.pdf");
        return true;
    case 1104:
        run_pdf_reader("kestrand_manual.pdf");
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
    // This id and the two after it share one function; only the extension passed to it differs.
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
    // Either flag is enough to choose redo_run; redo is called only when both are off.
    case Redo_Button:
        if (cp::redo_after_run || redo_copy_new)
            redo_run();
        else
            redo();
        return true;
    // Tells the caller that the id is not handled here. A line may already have been logged for
    // it, because the log table is consulted before the dispatch.
    default:
        return false;
    }
}

} // namespace curvista_programs

// Writes pictures of vosil's main window and of its dialogs for review by eye
// (scripts/screenshots), once the command line's file is loaded.
// Usage: vosil_pictures FOLDER ARGUMENTS-OF-VOSIL...
#include <functional>
#include <string>
#include <vector>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/background_definition_dialog.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/background_points_dialog.h"
#include "editor/dialogs/conical_atoms_dialog.h"
#include "editor/dialogs/constraints_dialog.h"
#include "editor/dialogs/contribution_dialog.h"
#include "editor/dialogs/excluded_regions_dialog.h"
#include "editor/dialogs/further_parameters_dialog.h"
#include "editor/dialogs/geometry_dialog.h"
#include "editor/dialogs/instrumental_dialog.h"
#include "editor/dialogs/magnetic_atoms_dialog.h"
#include "editor/dialogs/magnetic_sets_atoms_dialog.h"
#include "editor/dialogs/microstructure_dialog.h"
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"
#include "editor/dialogs/patterns_dialog.h"
#include "editor/dialogs/phases_dialog.h"
#include "editor/dialogs/profile_data_dialog.h"
#include "editor/dialogs/profile_parameters_dialog.h"
#include "editor/dialogs/refinement_dialog.h"
#include "editor/dialogs/restraints_dialog.h"
#include "editor/dialogs/rigid_body_atoms_dialog.h"
#include "editor/dialogs/scattering_sets_dialog.h"
#include "editor/dialogs/shift_parameters_dialog.h"
#include "editor/dialogs/symmetry_dialog.h"
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"
#include "editor/dialogs/vector_dialogs.h"
#include "editor/shell/general_dialog.h"
#include "editor/shell/irf_editor.h"
#include "editor/shell/output_dialog.h"
#include "editor/shell/shell_state.h"
#include "editor/shell/simple_template.h"
#include "editor/shell/vosil_main.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"

// Runs the editor with a start hook that opens its dialogs one after another, saves pictures of
// the open windows and unloads each dialog again. The first argument is the output folder and the
// rest go to the editor as its own command line; with no folder the program ends with status 2.
// Without editor arguments just the main window is pictured. A count of what was written is
// carried from the hook to the end of the run, where it decides the exit status if the editor
// itself reports no failure.
int main(int argc, char **argv) {
    if (argc < 2)
        return 2;
    return lkrn_gui_kit::kit_main(argc, argv, [argc, argv] {
        namespace v = lkrn_vosil;
        namespace w = lkrn_winteracter;
        const std::string folder = argv[1];
        // With only the folder given, argc is 2 and both iterators are argv + 2, so the list is
        // empty; the hook tests that to tell an empty editor from one with a file.
        const std::vector<std::string> args(argv + 2, argv + argc);
        // Raised inside the hook and read after vosil_main returns. The hook holds this and the
        // other locals by reference, which is valid because the editor runs within this lambda.
        int written = 0;
        auto picture = [&](const std::string &name) {
            // The windows are updated first, because a dialog opened just before may not have been
            // drawn yet.
            lkrn_gui_kit::kit_update_windows();
            // The result of the save is added as a number, so one call can count for more than one
            // picture.
            written += lkrn_gui_kit::save_window_pictures(folder, name);
        };
        // A dialog shown beside the main window, pictured, and unloaded.
        auto dialog = [&](const std::string &name, const std::function<void()> &open, int number) {
            // The callback must load the dialog and return. One that ran its own message loop
            // would hold up the picture until somebody closed the dialog.
            open();
            picture(name);
            // Unloading keeps this dialog out of the next picture and lets the same number be
            // opened again, as the two profile-data pictures do.
            w::WDialogUnload(number);
        };
        // Has to be set before vosil_main is called, since that call runs the editor from start to
        // end.
        v::detail::Start_Hook = [&] {
            picture(args.empty() ? "vosil-empty" : "vosil-main");
            // Many dialogs below are opened with index 1 and so count on a model that has such an
            // entry; without a file the hook stops here.
            if (args.empty())
                return true;
            dialog("vosil-general", v::Open_General_Dialog, v::General_Info_Dialog);
            dialog("vosil-patterns", v::Open_Patterns_Dialog, v::Patterns_Info_Dialog);
            // Openers that take an index are wrapped to fit the parameterless callback; those
            // without arguments are passed as they are.
            dialog(
                "vosil-background", [] { v::Open_Background_Dialog(1); },
                v::Background_Info_Dialog);
            dialog(
                "vosil-excluded", [] { v::Open_Excluded_Regions_Dialog(1); },
                v::Excluded_Regions_Dialog);
            dialog(
                "vosil-profile-data", [] { v::Open_Profile_Data_Dialog(1); },
                v::Profile_Data_Dialog_Number);
            dialog(
                "vosil-profile-shape",
                [] {
                    // Opened afresh and turned to another tab before the picture. The number given
                    // for unloading is the dialog's, not that of the page.
                    v::Open_Profile_Data_Dialog(1);
                    w::WDialogSetTab(v::Pd_Tabs, v::Pd_Shape_Page);
                },
                v::Profile_Data_Dialog_Number);
            dialog(
                "vosil-geometry", [] { v::Open_Geometry_Dialog(1); }, v::Geometry_Info_Dialog);
            dialog(
                "vosil-geometry-corrections",
                [] {
                    v::Open_Geometry_Dialog(1);
                    w::WDialogSetTab(v::Geo_Tabs, v::Geo_Corrections_Page);
                },
                v::Geometry_Info_Dialog);
            dialog(
                "vosil-scattering-sets", [] { v::Open_Scattering_Sets_Dialog(1); },
                v::Scattering_Sets_Dialog_Number);
            dialog("vosil-phases", v::Open_Phases_Dialog, v::Phases_Info_Dialog);
            dialog(
                "vosil-contribution", [] { v::Open_Contribution_Dialog(1); },
                v::Contribution_Info_Dialog);
            dialog("vosil-refinement", v::Open_Refinement_Dialog, v::Refinement_Info_Dialog);
            dialog(
                "vosil-atoms", [] { v::Open_Atoms_Dialog(1); }, v::Atoms_Info_Dialog);
            dialog(
                "vosil-kvectors", [] { v::Open_Propagation_Vectors_Dialog(1); },
                v::Kvectors_Dialog);
            dialog(
                "vosil-microabsorption", [] { v::Open_Microabsorption_Dialog(1); },
                v::Microabsorption_Info_Dialog);
            dialog(
                "vosil-background-points", [] { v::Open_Background_Points_Dialog(1); },
                v::Background_Points_Info_Dialog);
            dialog(
                "vosil-background-definition", [] { v::Open_Background_Definition_Dialog(1); },
                v::Background_Definition_Info_Dialog);
            dialog(
                "vosil-nuclear-magnetic-atoms", [] { v::Open_Nuclear_Magnetic_Atoms_Dialog(1); },
                v::Nuclear_Magnetic_Atoms_Info_Dialog);
            dialog(
                "vosil-magnetic-sets-atoms", [] { v::Open_Magnetic_Sets_Atoms_Dialog(1); },
                v::Magnetic_Sets_Atoms_Info_Dialog);
            dialog(
                "vosil-symmetry-modes-atoms", [] { v::Open_Symmetry_Modes_Atoms_Dialog(1); },
                v::Symmetry_Modes_Atoms_Info_Dialog);
            dialog(
                "vosil-instrumental", [] { v::Open_Instrumental_Dialog(1); },
                v::Instrumental_Info_Dialog);
            dialog(
                "vosil-rigid-body-atoms", [] { v::Open_Rigid_Body_Atoms_Dialog(1); },
                v::Rigid_Body_Atoms_Info_Dialog);
            dialog(
                "vosil-magnetic-atoms", [] { v::Open_Magnetic_Atoms_Dialog(1); },
                v::Magnetic_Atoms_Info_Dialog);
            dialog(
                "vosil-conical-atoms", [] { v::Open_Conical_Atoms_Dialog(1); },
                v::Conical_Atoms_Info_Dialog);
            dialog(
                "vosil-symmetry", [] { v::Open_Symmetry_Dialog(1, 0); }, v::Symmetry_Info_Dialog);
            dialog(
                "vosil-profile-parameters", [] { v::Open_Profile_Parameters_Dialog(1, 1); },
                v::Profile_Info_Dialog);
            dialog(
                "vosil-further-parameters", [] { v::Open_Further_Parameters_Dialog(1, 1); },
                v::Further_Info_Dialog);
            dialog(
                "vosil-microstructure", [] { v::Open_Microstructure_Dialog(1, 1); },
                v::Microstructure_Info_Dialog);
            dialog(
                "vosil-microstructure-size",
                [] {
                    v::Open_Microstructure_Dialog(1, 1);
                    w::WDialogSetTab(v::Mic_Tabs, v::Mic_Size_Page);
                },
                v::Microstructure_Info_Dialog);
            dialog(
                "vosil-hkl-shifts", [] { v::Open_Shift_Parameters_Dialog(1, 1); },
                v::Shift_Info_Dialog);
            dialog("vosil-restraints", v::Open_Restraints_Dialog, v::Restraints_Info_Dialog);
            dialog(
                "vosil-restraints-distances",
                [] {
                    v::Open_Restraints_Dialog();
                    w::WDialogSetTab(v::Rst_Tabs, v::Rst_Distance_Page);
                },
                v::Restraints_Info_Dialog);
            // Opening normalises the codewords: last, after every other picture.
            dialog(
                "vosil-constraints",
                [] {
                    // The tab is selected only when the opener returns true; the picture and the
                    // unload follow in either case.
                    if (v::Open_Constraints_Dialog())
                        w::WDialogSetTab(v::Con_Tabs, v::Con_Atom_Page);
                },
                v::Constraints_Info_Dialog);
            dialog("vosil-output", v::Open_Output_Dialog, v::Output_Info_Dialog);
            dialog("vosil-irf", v::Open_Irf_Dialog, v::Irf_Dialog);
            // True asks for the import mode, which fills the template's pages from phase 1 of the
            // model now loaded instead of leaving the grids blank.
            dialog(
                "vosil-template", [] { v::Open_Template_Dialog(true); }, v::Template_Dialog);
            // The printout of the control file, as a PDF that scripts/screenshots renders.
            const std::string code = v::Shell_State.Current_Code;
            // The code is kept without its extension, so "demo" is printed from "demo.pcr". A
            // successful printout counts towards the exit status like a picture.
            if (w::IGrHardCopyTextFile(code + ".pcr", folder + "/vosil-printout.pdf"))
                ++written;
            return true;
        };
        const int status = v::vosil_main(args);
        // The editor's own failure comes first: status 3 is returned as 3 even if pictures were
        // written, while status 0 with nothing written becomes 1, so that a script notices an
        // empty run.
        return status != 0 ? status : (written > 0 ? 0 : 1);
    });
}

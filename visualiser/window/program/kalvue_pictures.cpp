// Writes pictures of Kalvue's window for review by eye (scripts/screenshots): the title
// screen, then the input file's first plane view along c*, with the absences and the cell net,
// the next layer up, each further file opened after it along c* and b* with the cell net, and
// the 3D lattice of the first file with the dynamic cell dialog.
// Usage: kalvue_pictures FOLDER INPUT.lkf [FURTHER.lkf ...]
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/winteracter.h"
#include "visualiser/window/kalvue_window.h"

int main(int argc, char **argv) {
    if (argc < 3)
        return 2;
    namespace kit = lkrn_gui_kit;
    namespace kal = lkrn_kalvue;
    return kit::kit_main(argc, argv, [argc, argv] {
        namespace fs = std::filesystem;
        const std::string folder = fs::absolute(argv[1]).string();
        const auto input = std::make_shared<std::string>(fs::absolute(argv[2]).string());
        // The file dialog of Open answered with the file of the moment.
        kit::script_kit(
            [input](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                kit::Kit_Answer a;
                if (r.kind == kit::Ask_Kind::Open_File)
                    a.path = *input;
                return a;
            },
            [](const kit::Kit_Request &) {});
        kal::Open_Kalvue_Main_Window();
        kal::Kalvue_Loop_Start();
        lkrn_winteracter::WindowSelect(0);
        kit::kit_update_windows();
        int written = kit::save_window_pictures(folder, "kalvue-title");
        kal::Kalvue_Run_Command(kal::Cmd_Open);
        kal::Kalvue_Run_Command(kal::Cmd_Absences);
        kal::Kalvue_Run_Command(kal::Cmd_Cell_Grid);
        kit::kit_update_windows();
        written += kit::save_window_pictures(folder, "kalvue-plane");
        kal::Kalvue_Run_Command(kal::Cmd_Up);
        kit::kit_update_windows();
        written += kit::save_window_pictures(folder, "kalvue-layer1");
        // Further files, each opened over the one before: the view along c*, then along b*.
        const std::string first = *input;
        for (int k = 3; k < argc; ++k) {
            *input = fs::absolute(argv[k]).string();
            const std::string stem = fs::path(*input).stem().string();
            kal::Kalvue_Run_Command(kal::Cmd_Open);
            if (lkrn_winteracter::WMenuGetState(kal::Cmd_Cell_Grid,
                                                lkrn_winteracter::ItemChecked) != 1)
                kal::Kalvue_Run_Command(kal::Cmd_Cell_Grid);
            kit::kit_update_windows();
            written += kit::save_window_pictures(folder, "kalvue-" + stem + "-c");
            kal::Kalvue_Run_Command(kal::Cmd_View_B);
            kit::kit_update_windows();
            written += kit::save_window_pictures(folder, "kalvue-" + stem + "-b");
        }
        if (argc > 3) {
            *input = first;
            kal::Kalvue_Run_Command(kal::Cmd_Open);
        }
        // The 3D lattice with the dynamic cell dialog beside it, a slider moved. The view
        // enters with the file's reflections drawn; "Observed reflections" toggles them, so
        // pressing it there left only the axes.
        kal::Kalvue_Run_Command(kal::Cmd_3D);
        if (lkrn_winteracter::WMenuGetState(kal::Cmd_Observed, lkrn_winteracter::ItemChecked) != 1)
            kal::Kalvue_Run_Command(kal::Cmd_Observed);
        kal::Kalvue_Run_Command(kal::Cmd_Dynamic_Cell);
        lkrn_winteracter::WDialogPutTrackBar(1057, 20);
        lkrn_winteracter::Win_Message moved;
        moved.win = kal::Dynamic_Dialog;
        moved.value1 = moved.value2 = 1057;
        kal::Kalvue_Message(lkrn_winteracter::FieldChanged, moved);
        kit::kit_update_windows();
        written += kit::save_window_pictures(folder, "kalvue-3d");
        lkrn_winteracter::WindowClose();
        return written > 0 ? 0 : 1;
    });
}

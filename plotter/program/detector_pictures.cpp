// The 2D-detector mode's pictures of the plotter's "--screenshots" run: entered from its
// command, the Q2 numors of the data folder (QVRDATA) read as the panel proposes, the frame
// and the omega scan pictured, then the mode left.
#include "plotter/program/detector_pictures.h"

#include <memory>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/raw_data/raw_data.h"
#include "plotter/detector/detector_mode.h"
#include "plotter/detector/detector_panel_ids.h"
#include "plotter/window/curvista_main.h"

namespace lkrn_plotter {

int Detector_Mode_Pictures(const std::string &folder) {
    namespace det = detector;
    namespace w = lkrn_winteracter;
    namespace kit = lkrn_gui_kit;
    lkrn_raw_data::Set_Default_Data_Dirs();
    // Shared with the steps: they may come after the mode, should its command not open it.
    auto written = std::make_shared<int>(0);
    Run_In_Loop(
        {[] {
             w::WDialogSelect(det::Panel_Dialog);
             w::WDialogPutOption(det::ID_Instrument, 3); // "Q2 (single crystal)"
             Post_Message(w::FieldChanged, det::Panel_Dialog, det::ID_Instrument,
                          det::ID_Instrument);
         },
         [] { Post_Message(w::PushButton, det::Panel_Dialog, det::ID_Read); },
         [=] { *written += kit::save_window_pictures(folder, "curvista-2006-detector"); },
         [] { Post_Message(w::MenuSelect, det::Detector_View.Mode_Window, det::Cmd_Omega_Scan); },
         [=] { *written += kit::save_window_pictures(folder, "curvista-2006-detector-omega"); },
         [] { Post_Message(w::CloseRequest, det::Detector_View.Mode_Window, 0); }});
    Main_Window_Command(40169);
    return *written;
}

} // namespace lkrn_plotter

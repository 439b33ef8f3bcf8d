/*
 * Shows a message box when a .pik file cannot be read: the three-argument Read_Pik_File does the
 * reading and gives status and text.
 */
#include "plotter/fitting/fit_pik_window.h"

#include "gui-kit/message_windows/message_windows.h"
#include "plotter/operations/fit_pik.h"

namespace lkrn_plotter {

void Read_Pik_File(const std::string &name, bool &error) {
    int status = -1;
    std::string message;
    Read_Pik_File(name, status, message);
    error = status != 0;
    if (error)
        lkrn_gui_messages::Error_Message(message);
}

} // namespace lkrn_plotter

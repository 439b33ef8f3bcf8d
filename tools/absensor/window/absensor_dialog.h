// absensor's dialog 102: the state into its fields, the fields back on Run, Browse with the
// head of the chosen file, and the events (absensor_dialog.cpp). Absensor_Handle acts on one
// message so that a test can send what the loop would take.
#pragma once

#include <string>
#include <vector>

#include "gui-kit/winteracter.h"

namespace lkrn_absensor_window {

inline constexpr int Dialog_Main = 102;
enum Field : int {
    F_File = 1002,
    F_Browse = 1003,
    F_System = 1005,
    F_Centred = 1006,
    F_Max_Angle = 1010,
    F_Threshold = 1012,
    F_Nfwhm = 1015,
    F_Code = 1008,
    F_Title = 1018,
    F_Cell = 1020,
    F_Lambda = 1022,
    F_Format = 1024,
    F_Nsigma = 1027,
    F_Run = 1028,
    F_Exit = 1029,
    Help_Button = 9
};

// Start-up up to the shown dialog; false when the input file stops the program.
bool Absensor_Start(const std::vector<std::string> &args);
void Put_Absensor_Fields();
void Get_Absensor_Fields();
// Acts on one message; false when the dialog is to close (Exit, a close request, or a check
// that ends the program).
bool Absensor_Handle(int itype, const lkrn_winteracter::Win_Message &m);
int absensor_main(const std::vector<std::string> &args);

} // namespace lkrn_absensor_window

// The resolution-file editor: dialog 305 with its three pages (constant wavelength, time of
// flight, table of widths), which loads, edits and saves an .irf file (irf_editor.cpp).
#pragma once

#include "editor/shell/irf_file.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Irf_Dialog = 305, Irf_Page_Cw = 310, Irf_Page_Tof = 309, Irf_Page_Table = 308;
inline constexpr int Irf_Name = 1460, Irf_Browse = 1105, Irf_Load = 1459, Irf_Save = 1458,
                     Irf_Exit = 1486, Irf_Title = 1463, Irf_Ireso = 1488, Irf_Tabs = 1131,
                     Irf_Points = 1493, Irf_Table = 1489;

void Register_Irf_Dialogs();

// The dialog and its loop, until "Exit".
void Irf_Editor_Dialog();
// The dialog opened, and one of its messages handled; false after "Exit" (the dialog
// unloaded).
void Open_Irf_Dialog();
bool Irf_Dialog_Message(int itype, const lkrn_winteracter::Win_Message &message);

// The dialog's values, collected from the page of the current IRESO; false (the box shown)
// when the job does not fit IRESO.
bool Collect_Irf_Values(Irf_Values &v);
// The dialog filled from values.
void Show_Irf_Values(const Irf_Values &v);
void Save_Irf_File(const std::string &name);
void Load_Irf_File(const std::string &name, int ireso);

} // namespace lkrn_vosil

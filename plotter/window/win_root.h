// The main window's handler: every menu command and tool-bar button (one numbering, looked
// up in a table of the 224 commands 40002 to 40225), the mouse messages by plot mode and move
// mode, repaint, resize and the close request; the handlers of the editor window and of the
// clipboard dialog; and the end of the program (the last folder and the recent files
// written).
#pragma once

#include <array>

#include "gui-kit/winteracter.h"

namespace lkrn_plotter {

// The message the kit gave last: its kind and record. The handlers read it.
struct Kit_Message_Type {
    int kind = 0;
    lkrn_winteracter::Win_Message message;
};
inline Kit_Message_Type Kit_Message;

inline constexpr int First_Command = 40002;
inline constexpr int Last_Command = 40225;
inline constexpr int Command_Count = Last_Command - First_Command + 1;
using Command_Action = void (*)();
// The action of a command; nullptr for a number without one (outside the range too).
Command_Action Command_Of(int command);
// How many commands have an action.
int Command_Actions();

// The about box (dialog 103), of the main window's "About" and of the 3D window's
// "About...": the program name, its version and date, and the program's icon; modal.
inline constexpr int About_Dialog = 103;
void Plotter_About_Dialog();

void Ihand_WinRoot();
void Ihand_WinEditor();
void Ihand_WinClipboard();

// The 2D-detector mode (command 40169) lies above this library and calls into it, so the
// program sets it before the window opens; the command stops with Detector_Mode_Missing
// while it is empty.
inline void (*Detector_Mode_Hook)() = nullptr;
inline constexpr const char *Detector_Mode_Missing =
    "Fault: /vuviz_win_root/Ihand_WinRoot/ Detector_Mode_Hook not set";

// Set by the exit sequence; the message loop then ends.
inline bool Program_Ends = false;
// Command 40005 and the close request: the last working folder into curvista.dir and the
// recent files written (each replacing its file only when complete), the window closed.
void Exit_Sequence();

// The handler's fault texts.
inline constexpr const char *Unknown_MoveMode_Fault =
    "Fault: /vuviz_win_root/Ihand_WinRoot/17 Unknown MoveMode ";

} // namespace lkrn_plotter

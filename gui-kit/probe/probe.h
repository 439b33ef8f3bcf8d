// A small program on the kit: a main window with a menu, a text pane and a plot pane; its
// "Dialog" command opens dialog 1, a grid of a real and a check column, reads row 1 back on
// OK and draws a red marker into a bitmap that it copies to the plot pane (probe.cpp).
#pragma once

namespace lkrn_kit_probe {

inline constexpr int Probe_Menu = 30001;
inline constexpr int Cmd_Dialog = 40001;
inline constexpr int Cmd_Exit = 40002;
inline constexpr int Probe_Dialog = 1;
inline constexpr int Grid_Field = 101;
inline constexpr int Ok_Button = 1;
inline constexpr int Cancel_Button = 2;

inline constexpr int Text_Pane = 1;
inline constexpr int Plot_Pane = 2;

// What dialog 1 read from row 1 on its last OK.
struct Probe_State {
    float value = 0;
    int check = 0;
    bool read = false;
    int bitmap = 0;
};
inline Probe_State Probe;

void Register_Probe_Resources();
void Open_Probe_Window();
// Serves the menu until Exit or the window's close request.
void Probe_Event_Loop();
// With "--screenshots FOLDER", writes pictures of its window and dialog there and ends.
int Probe_Main(int argc, char **argv);

} // namespace lkrn_kit_probe

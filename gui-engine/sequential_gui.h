// The sequential mode of the window program: one starting control file refined against a
// numbered series of data files, one run per file, each from the control file the run
// before wrote back; the engine's messages go to the series' log, a result line per file to
// the text pane, and chosen outputs are kept under the data files' names
// (sequential_gui.cpp). The options come from the command line or from dialog 101.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_sequential_gui {

// Dialog 101 and its fields.
inline constexpr int Options_Dialog = 101;
inline constexpr int Field_Pcr_Code = 1007, Field_Browse = 1002, Field_Data_Code = 1009,
                     Field_Extension = 1011, Field_First = 1014, Field_Last = 1015,
                     Field_Save_Prf = 1017, Field_Save_Hkl = 1018, Field_Save_Mic = 1019,
                     Field_Save_Dis = 1020, Field_Save_Calc = 1001;
// Registers dialog 101 with the kit (once per program).
void Register_Options_Dialog();

// The save options in their order: PRF, HKL, MIC/STR/SIZ, DIS, CALC.
using Save_Options = std::array<bool, 5>;

// text: the series in command-line form (control code, data code, first and last number,
// five option characters, a first file number, "-temp" and a temperature file), or blank
// for the dialog. A command-line error ends the program (the stop exception).
void Run_Sequential_Gui(std::string_view text);

// The dialog: all outputs blank, 0 or off, then as the user filled the fields on OK.
void Sequential_Options_Dialog(std::string &control_code, std::string &data_code,
                               std::string &extension, int &first, int &last, Save_Options &save,
                               bool &cancelled);

namespace detail {
// The result line of one file (before the message prefix): the data file's name from
// column 6, ": Chi2 = " from column 60 and Chi2 in general editing (G12.3).
std::string result_line(std::string_view data_file, float chi2);
std::string result_line_multi(int file_number, float chi2);
} // namespace detail

} // namespace lkrn_sequential_gui

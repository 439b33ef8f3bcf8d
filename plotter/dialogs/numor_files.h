// Numors, the raw run files of the institute's diffractometers: picked in an open dialog or
// given as a run range in the numor-options dialog, expanded from ".Z" when compressed, read
// by the library and added as profiles that replace those loaded before; and their headers
// shown in a viewer. The instrument comes from the data tree of the path or from dialog 180.
#pragma once

#include <string>

namespace lkrn_plotter {

inline constexpr int Instrument_Dialog = 180;
inline constexpr int Numor_Options_Dialog = 182;

void Open_Numor_Files();
void Load_Numors_By_Options();
void Show_Numor_Headers();

// Dialog 180: the chosen name cut to length, blank after Cancel.
std::string Select_Instrument_Dialog(std::size_t length = 4);

// The instrument the data tree of a path names ("/.../data/<inst>/..." or a three-digit
// folder before it), cut to 4; blank when none does.
std::string Instrument_From_Path(const std::string &path);

// Dialog 182. Writes the extraction program's input file when asked; the instrument comes
// back blank after Cancel.
void Get_Numor_Options(std::string &instrument, std::string &folder, int &first, int &last,
                       bool &compressed, bool &file_only);

void Register_Numor_Resources();

} // namespace lkrn_plotter

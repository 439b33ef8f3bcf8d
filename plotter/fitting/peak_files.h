// The peak list and the background points written to files: the plotter's own peak file
// and background file, and the peak list as the input file of the suite's indexing and
// propagation-vector programs and of the outside indexing programs ITO and TREOR, each
// after a dialog of its parameters. Every file goes through a replacing write, so a failed
// write leaves the old file and reports the format's open message.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_plotter {

inline constexpr int Trinac_Dialog = 150;
inline constexpr int Vexpro_Dialog = 164;
inline constexpr int Ito_Dialog = 167;
inline constexpr int Treor_Dialog = 168;

// format: "FreeFormat", "TrinacFormat", "vexproFormat", "ItoFormat" or "TreorFormat". On
// success error is false and message and written hold the written file's name; otherwise
// error is true and message tells why ("Cancelled" for a cancelled dialog or a No).
void Save_Peaks_File(const std::string &format, bool &error, std::string &message,
                     std::string &written);
void Save_Background_Points(bool &error, std::string &message);

// The time of writing as both program inputs carry it: " 5/ 3/2026 at  9: 7: 2".
std::string Peak_File_Date_Text();

// Profile 1's file name with its ending from the last "." replaced by ext.
std::string Name_With_Ending(std::string_view name, std::string_view ext);

void Register_Peak_File_Resources();

} // namespace lkrn_plotter

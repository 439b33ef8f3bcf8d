// What the data of a pattern are and how they are calculated, as the "Profile Data
// Information" dialog edits them: read from the model and stored back with no window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lkrn_vosil {

// Entry of the anode combo for a Lambda1: 2-8 the anode whose Kalpha1 lies within 0.0001,
// 1 "User Defined".
int Anode_Entry_For(float lambda1);
// Whether the file name of a path (after its last "/") holds a ".".
bool Data_File_Has_Extension(std::string_view name);
// A data-file name as typed into the pattern's base name and extension: split at the last
// "." of its file name, the extension cut to 6 characters; without one the extension stays.
void Store_Data_File_Name(int p, std::string_view typed);

// The entries are 1-based places in the dialog's lists (0: none): format 1-16 (Ins 0-14, -4),
// job 1-6 (Job 0, 1, -1, 2, 3, -3), variable 1-3 (Uni 0-2: 2Theta, TOF, energy), shape 1-13
// (Npr 1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10). An empty number did not read.
struct Profile_Data {
    std::string file;
    int format = 0, job = 0, variable = 0, shape = 0;
    std::optional<float> lambda1, lambda2, ratio; // the ratio signed: negative flags it
    std::optional<float> psd, min, max, step, wdt;
};
// The file as shown: in the single-pattern layout the code with the extension found for it.
Profile_Data Load_Profile_Data(int p, std::string_view code_extension);
// Entries of none and numbers that did not read keep the model's; the wavelengths are read
// only for constant-wavelength data of a powder.
void Store_Profile_Data(int p, const Profile_Data &typed);

} // namespace lkrn_vosil

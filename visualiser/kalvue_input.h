// Kalvue's input file (.lkf): the crystal through the structure-file reader, then the
// visualiser's keywords and the reflection, measured-point, electron-diffraction and angle
// files they name.
#pragma once

namespace lkrn_visualiser {

// Reads Vis_Data.input_file into Vis_Data; the outcome is Vis_Data.data_error. A file that
// fails (its box says which and why) leaves every field but the flag as it was.
void Read_Kalvue_Input();

// The default instrument name of a psd_data block.
inline constexpr const char *Default_Psd_Instrument = "PSD";

} // namespace lkrn_visualiser

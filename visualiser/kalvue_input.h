// Kalvue's input file (.lkf): the crystal through the structure-file reader, then the
// visualiser's keywords and the reflection, measured-point, electron-diffraction and angle
// files they name.
#pragma once

namespace lkrn_visualiser {

// Reads Vis_Data.input_file into Vis_Data; the outcome is Vis_Data.data_error.
void Read_Kalvue_Input();

// The default instrument name of a psd_data block.
inline constexpr const char *Default_Psd_Instrument = "PSD";

} // namespace lkrn_visualiser

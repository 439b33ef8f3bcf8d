// The diffraction geometry of a pattern as its dialog edits it: the geometry (Ilo), the
// resolution function (Res) with its file, and the corrections, read from the model and stored
// back with no window.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace lkrn_vosil {

// The instrumental profile slots of the phase parameters, first and last of each run.
inline constexpr std::array<std::pair<int, int>, 5> Instrumental_Profile_Slots{
    {{3, 5}, {14, 16}, {33, 37}, {43, 49}, {60, 63}}};

struct Pattern_Geometry {
    int ilo = 0, res = 0, cor = 0, nor = 0, iabscor = 0;
    std::string irf_name; // trimmed
    float sent0 = 0.0f, rpolarz = 0.0f, cthm = 0.0f, mur = 0.0f, asylim = 0.0f;
};

Pattern_Geometry Load_Geometry(int p);
// False, and nothing stored, when a resolution function has no file name. Sent0 is stored for
// 2-theta patterns only, Iabscor for the others, the polarisation, monochromator, absorption
// and asymmetry limit for powder calculations (Cry 0) only. With read_file the resolution
// file is read into the model at once and the pattern's instrumental profile slots of every
// phase left to it; messages gets what the reader refused.
bool Store_Geometry(int p, const Pattern_Geometry &typed, bool read_file,
                    std::vector<std::string> &messages);

} // namespace lkrn_vosil

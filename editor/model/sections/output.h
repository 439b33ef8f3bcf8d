// The switches of the "Output" section's dialog that stand beside its pages: how the control
// file is updated, its layout and the summary, CIF and symmetry files.
#pragma once

#include <array>
#include <string>

namespace lkrn_vosil {

struct Output_Options {
    int pcr = 1;            // entry of the update list: Pcr 1, or 2
    bool classical = false; // the single-pattern layout, its title marked "COMM"
    bool rpa = false, cif = false, sym = false;
};
Output_Options Load_Output_Options();
// Rpa is set only when the summary or the CIF is asked for, the CIF winning; otherwise it
// keeps what the pages stored.
void Store_Output_Options(const Output_Options &options);

// One phase's row of the distance grid: distances (GC, Jdi 3) or bond valences (BVS, Jdi 4)
// with the cations and anions named.
inline constexpr int Max_Distance_Names = 16;
struct Distance_Row {
    bool gc = false, bvs = false;
    bool distances_set = false, tolerance_set = false;
    float dist = 0, angle = 0, tolerance = 0;
    int nc = 0, na = 0;
    std::array<std::string, Max_Distance_Names> cat{}, an{};
};
// The model holds 16 names of each kind: a larger count is held at 16.
int Held_Distance_Names(int n);
Distance_Row Load_Distance_Row(int phase);
// Negative limits are stored as 0; names are cut or padded to 4 characters.
void Store_Distance_Row(int phase, const Distance_Row &row);
// A phase with an output of its own (Jvi or Jdi) has its More line written.
void Announce_Phase_Outputs(int phases);

} // namespace lkrn_vosil

// Dialog 122 "User given Scattering Sets": the additional scattering-factor sets of a
// pattern (Nsc), analytical ones in one grid and tabulated ones in another. Stored on OK.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline constexpr int Scattering_Sets_Dialog_Number = 122;
inline constexpr int Sc_Total = 1188, Sc_Analytical = 1189, Sc_Analytical_Count = 1186,
                     Sc_Analytical_Grid = 1193, Sc_Tabulated = 1192, Sc_Tabulated_Count = 1297,
                     Sc_Tabulated_Grid = 1194;

// One row of the analytical grid: the name and the numbers of the filled cells after it, up
// to the first empty one.
struct Analytical_Row {
    std::string name;
    std::vector<float> values;
};
// One tabulated set: its first row's name, f' and f'', and one (abscissa, value) per row.
struct Tabulated_Set {
    std::string name;
    float fp = 0, fpp = 0;
    std::vector<std::pair<float, float>> points;
    bool complete = true; // every number of the block read
};

// What OK found wrong, if anything: the rows of the wrong format (stored as they were) and
// whether the whole entry was refused.
struct Scattering_Store_Result {
    std::vector<int> incompatible_rows;
    bool refused = false;
};

// Stores na analytical rows and nt tabulated sets into pattern p, all or nothing: refused
// when a row of the wrong format has no set of its own to keep, a tabulated set is missing, a set
// has more points or the pattern more sets than the model holds, analytical coefficients would
// share the tabulated layout, or the pattern is a neutron one (its sets of kind 0 carry no points).
Scattering_Store_Result Store_Scattering_Sets(int p, const std::vector<Analytical_Row> &rows,
                                              int nt, const std::vector<Tabulated_Set> &sets);

void Scattering_Sets_Dialog(int p);
void Open_Scattering_Sets_Dialog(int p);
bool Scattering_Sets_Message(int itype, const lkrn_winteracter::Win_Message &message);

} // namespace lkrn_vosil

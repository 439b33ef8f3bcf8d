// The additional scattering-factor sets of a pattern (Nsc) as the "User given Scattering
// Sets" dialog edits them, read from the model and stored back with no window.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lkrn_vosil {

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

// What the pattern holds: the analytical sets as their rows show them (as many numbers as
// their kind has cells) and the tabulated ones with their points, each in the model's order.
struct Scattering_Sets {
    int total = 0; // |Nsc|
    std::vector<Analytical_Row> rows;
    std::vector<Tabulated_Set> sets;
};
Scattering_Sets Load_Scattering_Sets(int p);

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
// A row stores only what it gives; its two cells, a neutron scattering length, are of the wrong
// format on a pattern whose sets of kind 0 carry coefficients.
Scattering_Store_Result Store_Scattering_Sets(int p, const std::vector<Analytical_Row> &rows,
                                              int nt, const std::vector<Tabulated_Set> &sets);

} // namespace lkrn_vosil

/*
 * Adds up the occupancies of the atoms that share a phase's first position, using a coordinate
 * comparison on the atom parameter table, which is only read here.
 */
#include "engine/model/first_site.h"

#include <cmath>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"

namespace lkrn_first_site {

namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;

// Coordinates are compared as stored, with no lattice translation: x = 0 and x = 1 give d = 1, so
// they count as different sites.
bool Same_Site(int first, int a) {
    const auto &p = t::Atom_Param_Table;
    float d = 0.0f;
    for (const int s : {Atom_Slot::X, Atom_Slot::Y, Atom_Slot::Z})
        d += std::fabs(p.value(first, s) - p.value(a, s));
    return d < 0.001f;
}

float Occupancy_Sum(int n0, int nat) {
    // An empty phase gives 0, which a caller must rule out before dividing by the sum.
    if (nat < 1)
        return 0.0f;
    // With n0 = 4 and nat = 3, atoms 5 to 7 are visited, each compared with atom 5.
    const auto &p = t::Atom_Param_Table;
    float s = 0.0f;
    for (int i = 1; i <= nat; ++i)
        if (i == 1 || Same_Site(n0 + 1, n0 + i))
            s += p.value(n0 + i, Atom_Slot::Occ);
    return s;
}

} // namespace lkrn_first_site

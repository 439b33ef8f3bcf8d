// What the phase side of the run set-up leaves for the cycles, the final
// report and the writers: site multiplicities, first-site occupancies, cell
// volumes, covalent radii, the convergence switch, the saved cell limits and
// the calculation mode of every pattern. Indices: atom a at a - 1, phase ph
// at ph - 1, pattern p at p - 1.
// Written by setup/ (set-up).
#pragma once

#include <array>

#include "engine/model/engine_tables.h"
#include "engine/model/numbered.h"

namespace lkrn_phase_setup_tables {

using lkrn_numbered::Numbered;

namespace t = lkrn_engine_tables;

// Per atom: site multiplicity and covalent radius.
inline Numbered<int, t::Max_Atoms> Mult{};
inline Numbered<float, t::Max_Atoms> Covalent_Radius{};
// Per phase: occupancy of the first site in units of full occupation.
inline Numbered<float, t::Max_Phases> First_Site_Occupancy{};
// Per phase: the set-up replaced the given ATZ by the computed one, which then follows
// the refined atoms to the end of the run.
inline Numbered<bool, t::Max_Phases> ATZ_Computed{};
// Cleared when a fixed-scale profile-matching phase is treated in a powder
// pattern: the cycles then do not stop on convergence of the shifts.
inline bool Shift_Convergence = true;
// Box limits of the cell parameters as given (a, b, c low/high, then the three
// angles low/high) per phase, kept for the control-file writer.
inline Numbered<std::array<float, 12>, t::Max_Phases> Saved_Cell_Limits{};
// Per phase: refined parameters that belong to the atoms of the phase.
inline Numbered<int, t::Max_Phases> Npar_Phase{};
// Calculation mode of every pattern for routine tasks (0 general).
inline Numbered<int, t::Max_Patterns> Calculation_Mode{};

inline void Reset_Phase_Setup_Tables() {
    Mult.fill(0);
    Covalent_Radius.fill(0.0f);
    First_Site_Occupancy.fill(0.0f);
    ATZ_Computed.fill(false);
    Shift_Convergence = true;
    for (auto &s : Saved_Cell_Limits)
        s.fill(0.0f);
    Npar_Phase.fill(0);
    Calculation_Mode.fill(0);
}

} // namespace lkrn_phase_setup_tables

// A small run for the form-factor tests: capturing roles, the listing on a text
// unit, one phase with one cell, species records and atoms set directly, and
// central differences of a routine's value by an atom position.
#pragma once

#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"

namespace ff_test {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace ff = lkrn_form_factors;
using lkrn_vec3::Vec3;

// Positions 1..64 of one atom.
using Slots = std::array<float, 64>;

inline void clear_atom(int n) {
    auto &at = t::Atom_Param_Table;
    for (int k = 1; k <= t::Atom_Slots; ++k) {
        at.value(n, k) = 0.0f;
        at.code(n, k) = 0.0f;
        at.param_number(n, k) = 0;
    }
    t::Typ[static_cast<std::size_t>(n - 1)].clear();
    t::Atom[static_cast<std::size_t>(n - 1)].clear();
    t::Spc[static_cast<std::size_t>(n - 1)] = 0;
}

inline void set_cell(int ph, const std::array<float, 6> &c) {
    lkrn_crystal_metrics::set_crystal_cell(Vec3{c[0], c[1], c[2]}, Vec3{c[3], c[4], c[5]},
                                           t::Phase_Cell_Type[static_cast<std::size_t>(ph - 1)],
                                           'A');
}

// Pattern 1, phase 1, refinement active, unit 7 open on a text, a cubic cell.
inline void start() {
    lkrn_test::install_capture_roles();
    lkrn_runtime::close_unit(7);
    lkrn_runtime::open_text_unit(7);
    g::Refined_Parameter_Count = 5;
    g::Cycle_Number = 1;
    t::Cry = 0;
    t::No_Refined_Atom_Params.fill(false);
    t::Phase_Pattern[0][0].Jtyp = 0;
    ff::Object_Cache = {};
    ff::Banner_Flag = 0;
    set_cell(1, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f});
}

inline std::string listing() {
    return lkrn_runtime::unit_text(7).value_or("");
}

// An X-ray species record: a1 b1 .. a4 b4 c, Z; f' and f''.
inline void set_xray_species(int J, const std::array<float, 9> &c, float Z, float fp, float fpp,
                             int P = 1) {
    auto &f =
        t::Form_Factor_Tables[static_cast<std::size_t>(P - 1)][static_cast<std::size_t>(J - 1)].f;
    f.fill(0.0f);
    for (std::size_t i = 0; i < 9; ++i)
        f[i] = c[i];
    f[9] = c[0] + c[2] + c[4] + c[6] + c[8];
    f[10] = Z;
    t::Dfp[static_cast<std::size_t>(P - 1)][static_cast<std::size_t>(J - 1)] = fp;
    t::Dfpp[static_cast<std::size_t>(P - 1)][static_cast<std::size_t>(J - 1)] = fpp;
}

inline float f0_of(const std::array<float, 9> &c, float s2) {
    float f = c[8];
    for (int i = 0; i < 4; ++i)
        f += c[static_cast<std::size_t>(2 * i)] *
             std::exp(-c[static_cast<std::size_t>(2 * i + 1)] * s2);
    return f;
}

// Oxygen's four-Gaussian coefficients (International Tables C 6.1.1.4).
inline const std::array<float, 9> Oxygen{3.0485f, 13.2771f, 2.2868f,  5.7011f, 1.5463f,
                                         0.3239f, 0.867f,   32.9089f, 0.2508f};

// Central difference of value(x) by atom position pos of atom n, in double
// steps around the current value.
inline double central(int n, int pos, double h, const std::function<double()> &value) {
    float &p = t::Atom_Param_Table.value(n, pos);
    const float p0 = p;
    p = static_cast<float>(p0 + h);
    const double up = value();
    const float hu = p - p0;
    p = static_cast<float>(p0 - h);
    const double down = value();
    const float hd = p0 - p;
    p = p0;
    return (up - down) / (static_cast<double>(hu) + hd);
}

} // namespace ff_test

// Small engine-table fixtures of the export tests: phases with a cell, a
// space group and atoms, written straight into the engine's tables, and the
// text a writer leaves on an in-memory unit.
#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_export_test {

namespace t = lkrn_engine_tables;

struct Atom_Fixture {
    std::string label, type;
    float x = 0, y = 0, z = 0;
    std::string note;
    int n_t = 0, mag = 0, vek = 0;
    std::vector<float> slots6; // slots 6, 7, ... as given
    Atom_Fixture(std::string l, std::string ty, float x0, float y0, float z0, std::string nt = "",
                 int ntype = 0, int m = 0, int v = 0, std::vector<float> s6 = {})
        : label(std::move(l)), type(std::move(ty)), x(x0), y(y0), z(z0), note(std::move(nt)),
          n_t(ntype), mag(m), vek(v), slots6(std::move(s6)) {}
};

// Clears what the fixtures set for phases 1..16 and atoms 1..830.
inline void clear_tables() {
    t::Nph = 0;
    for (int ph = 0; ph < t::Max_Phases; ++ph) {
        t::Phase_Header[ph] = {};
        t::Phase_Symmetry[ph] = {};
        t::Cell_Info[ph].clear();
        t::Phase_Pattern[ph][0] = {};
    }
    for (int a = 0; a < t::Max_Atoms; ++a) {
        t::Atom[a].clear();
        t::Typ[a].clear();
        t::Atom_Comment[a].clear();
        t::N_t[a] = t::Mag[a] = t::Vek[a] = 0;
    }
    auto &at = t::Atom_Param_Table;
    std::fill(at.values.begin(), at.values.end(), 0.0f);
    // Refined slots of earlier tests would give su to these atoms.
    std::fill(at.codes.begin(), at.codes.end(), 0.0f);
    std::fill(at.param_numbers.begin(), at.param_numbers.end(), 0);
    t::Basis_Functions = {};
    t::Kvec_Param_Table = {}; // propagation vectors of earlier tests
}

// Phase ph with its symbol, cell and cell note; the atoms follow those of the
// phases before it. Returns the atom offset.
inline int add_phase(int ph, const std::string &title, const std::string &symbol,
                     lkrn_vec3::Vec3 cell, lkrn_vec3::Vec3 ang, const std::string &cell_note,
                     const std::vector<Atom_Fixture> &atoms, int jbt = 0) {
    int offset = 0;
    for (int q = 1; q < ph; ++q)
        offset += t::Phase_Header[q - 1].Nat;
    auto &h = t::Phase_Header[ph - 1];
    h.Name = title;
    h.Jbt = jbt;
    h.Nat = static_cast<int>(atoms.size());
    auto &s = t::Phase_Symmetry[ph - 1];
    s.Spg_Symbol = symbol;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, s.Space_Group);
    s.Cen = s.Space_Group.Centre_Kind > 0 ? s.Space_Group.Centre_Kind : 1;
    s.NumOps = s.Space_Group.Num_Reduced_Ops;
    lkrn_crystal_metrics::set_crystal_cell(cell, ang, t::Phase_Cell_Type[ph - 1]);
    t::Cell_Info[ph - 1] = cell_note;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const int a = offset + static_cast<int>(i) + 1;
        const auto &f = atoms[i];
        t::Atom[a - 1] = f.label;
        t::Typ[a - 1] = f.type;
        t::Atom_Comment[a - 1] = f.note;
        t::N_t[a - 1] = f.n_t;
        t::Mag[a - 1] = f.mag;
        t::Vek[a - 1] = f.vek;
        t::Atom_Param_Table.value(a, 1) = f.x;
        t::Atom_Param_Table.value(a, 2) = f.y;
        t::Atom_Param_Table.value(a, 3) = f.z;
        for (std::size_t k = 0; k < f.slots6.size(); ++k)
            t::Atom_Param_Table.value(a, 6 + static_cast<int>(k)) = f.slots6[k];
    }
    t::Nph = std::max(t::Nph, ph);
    return offset;
}

// The lines that f(unit) writes on an in-memory unit.
template <class F> std::vector<std::string> lines_of(F &&f) {
    const int u = 97;
    lkrn_runtime::open_text_unit(u);
    f(u);
    const std::string text = lkrn_runtime::unit_text(u).value_or("");
    lkrn_runtime::close_unit(u);
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

} // namespace lkrn_export_test

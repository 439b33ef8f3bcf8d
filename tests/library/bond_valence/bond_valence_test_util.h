// Fixtures of the bond-valence tests: a cubic Fe-O cell and helpers.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "library/bond_valence/bond_valence.h"
#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/geometry/geometry.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace bv_test {

using lkrn_bond_valence::BV_Atom_List_Type;
using lkrn_vec3::Vec3;

// Init_Atom has to run before the assignments, which overwrite its defaults; fields not set here
// keep what it gave. One symbol serves as both Chem_Symbol and Scatt_Symbol.
inline lkrn_atoms::Atom_Type atom(const std::string &label, const std::string &sym, float q,
                                  Vec3 x = Vec3{0, 0, 0}, int mult = 1, float occ = 1.0f) {
    lkrn_atoms::Atom_Type a;
    lkrn_atoms::Init_Atom(a);
    a.Label = label;
    a.Chem_Symbol = sym;
    a.Scatt_Symbol = sym;
    a.Charge = q;
    a.X = x;
    a.Mult = mult;
    a.Occ = occ;
    return a;
}

inline BV_Atom_List_Type list_of(const std::vector<lkrn_atoms::Atom_Type> &atoms) {
    BV_Atom_List_Type A;
    // The list is sized before the loop, which assigns by index and does not grow Atom.
    lkrn_bond_valence::Init_BV_Atom_List(static_cast<int>(atoms.size()), A);
    for (std::size_t k = 0; k < atoms.size(); ++k)
        A.Atom[k] = atoms[k];
    return A;
}

// P m -3 m, a = 4: Fe +3 at the origin, O -2 at 1/2,0,0.
struct Cubic_FeO {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystallographic_symmetry::Space_Group_Type group;
    lkrn_atoms::Atom_List_Type atoms;
    BV_Atom_List_Type A;
    Cubic_FeO() {
        lkrn_crystal_metrics::set_crystal_cell(Vec3{4, 4, 4}, Vec3{90, 90, 90}, cell, 'A');
        lkrn_crystallographic_symmetry::Set_SpaceGroup("P m -3 m", group);
        // The multiplicity 3 counts the oxygen images at 1/2,0,0, at 0,1/2,0 and at 0,0,1/2.
        atoms.Atom = {atom("Fe1", "Fe", 3.0f, Vec3{0, 0, 0}, 1),
                      atom("O1", "O", -2.0f, Vec3{0.5f, 0, 0}, 3)};
        // Set by hand, so it has to change together with the initializer above.
        atoms.Natoms = 2;
        A = list_of(atoms.Atom);
    }
};

// A working folder of its own, removed afterwards.
struct Temp_Folder {
    std::filesystem::path old, dir;
    explicit Temp_Folder(const std::string &tag) {
        old = std::filesystem::current_path();
        // The process id keeps test programs that run at the same time apart; two folders with one
        // tag in one process would share a directory.
        dir = std::filesystem::temp_directory_path() /
              ("lkrn_bv_" + tag + "_" + lkrn_runtime::int_text(::getpid()));
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    ~Temp_Folder() {
        // Leave the folder before deleting it, so that the process keeps an existing working
        // directory.
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

// Line ends are dropped and a final newline adds no empty string, while an empty line in the
// middle is kept as one.
inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

inline std::string unit_text(int u) {
    return lkrn_runtime::unit_text(u).value_or("");
}

} // namespace bv_test

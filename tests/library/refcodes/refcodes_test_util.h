// Shared set-up of the refinement-code tests: atoms, groups, captured listings.
#pragma once

#include <string>
#include <vector>

#include "library/refcodes/refcodes.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace refcodes_test {

inline lkrn_atoms::Atom_Type atom(const std::string &label, float x, float y, float z) {
    lkrn_atoms::Atom_Type a;
    a.Label = label;
    a.X = {x, y, z};
    a.Occ = 1.0f;
    a.Biso = 0.5f;
    a.U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
    return a;
}

inline lkrn_atoms::Atom_List_Type atoms(std::vector<lkrn_atoms::Atom_Type> list) {
    lkrn_atoms::Atom_List_Type l;
    l.Natoms = static_cast<int>(list.size());
    l.Atom = std::move(list);
    return l;
}

inline lkrn_crystallographic_symmetry::Space_Group_Type group(const std::string &symbol) {
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g);
    return g;
}

// Fresh module state: an empty vector of the given size, no error, no restraints.
inline void fresh(int capacity) {
    lkrn_refcodes::Refinable_Vector = {};
    lkrn_refcodes::Allocate_Refinable_Vector(capacity);
    lkrn_refcodes::Restraint_Lists = {};
    lkrn_refcodes::Reset_Codes_Error();
}

inline lkrn_structure_files::File_List_Type file_list(const std::vector<std::string> &lines) {
    lkrn_structure_files::File_List_Type f;
    f.nlines = static_cast<int>(lines.size());
    f.line = lines;
    return f;
}

constexpr int listing_unit = 77;

// Runs the writer on an in-memory unit and returns what it wrote.
template <class F> std::string capture(F &&write) {
    lkrn_runtime::open_text_unit(listing_unit);
    write(listing_unit);
    std::string text = lkrn_runtime::unit_text(listing_unit).value_or("");
    lkrn_runtime::close_unit(listing_unit);
    return text;
}

} // namespace refcodes_test

/*
 * Turns compact reference cases into the library's own groups, atom lists and reflection lists,
 * and captures what the library prints to a unit. The included table supplies the cases as plain
 * structs, and the builders convert their doubles to the library's floats. Each builder returns a
 * fresh object, so a test may alter its copy. The list builders also set the separate count beside
 * the vector, which has to agree with its size.
 */
#pragma once
// Shared builders of the structure-factor tests: groups, atoms and reflection lists from the
// cctbx reference cases, and a text unit to capture listings.

#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors.h"

namespace sf_test {

namespace sfac = lkrn_structure_factors;

// beta is used only when aniso is true; otherwise biso alone describes the thermal motion.
struct Sf_Atom {
    const char *label, *chem, *scatt;
    std::array<double, 3> x;
    double occ, biso;
    std::array<double, 6> beta;
    bool aniso;
};
// s is sin(theta)/lambda, and a and b are the real and imaginary parts of the expected structure
// factor.
struct Sf_Ref {
    std::array<int, 3> h;
    double s, a, b;
};
// The spans refer to arrays held elsewhere, so copying a case copies no atoms or reflections. A
// lambda of 0 or less means that no wavelength is given.
struct Sf_Case {
    const char *name, *group;
    std::array<float, 6> cell;
    const char *mode;
    float lambda;
    std::span<const Sf_Atom> atoms;
    std::span<const Sf_Ref> refs;
};

#include "tests/data/structure_factors/cctbx_reference.inc"

inline lkrn_crystallographic_symmetry::Space_Group_Type group(std::string_view symbol) {
    lkrn_crystallographic_symmetry::Space_Group_Type g;
    lkrn_crystallographic_symmetry::Set_SpaceGroup(symbol, g);
    // EXPECT is used because ASSERT cannot return from a function with a result; after a bad
    // symbol the test is marked as failed but goes on with the group as it is.
    EXPECT_FALSE(lkrn_crystallographic_symmetry::ERR_Symm)
        << lkrn_crystallographic_symmetry::ERR_Symm_Mess;
    return g;
}

inline lkrn_atoms::Atom_Type atom(std::string_view label, std::string_view chem,
                                  std::string_view scatt, std::array<float, 3> x, float occ,
                                  float biso) {
    lkrn_atoms::Atom_Type a;
    a.Label = label;
    a.Chem_Symbol = chem;
    a.Scatt_Symbol = scatt;
    a.X = {x[0], x[1], x[2]};
    a.Occ = occ;
    a.Biso = biso;
    return a;
}

inline lkrn_atoms::Atom_List_Type atoms_of(const Sf_Case &c) {
    lkrn_atoms::Atom_List_Type l;
    for (const Sf_Atom &s : c.atoms) {
        lkrn_atoms::Atom_Type a = atom(
            s.label, s.chem, s.scatt,
            {static_cast<float>(s.x[0]), static_cast<float>(s.x[1]), static_cast<float>(s.x[2])},
            static_cast<float>(s.occ), static_cast<float>(s.biso));
        // The kind strings mark the six numbers as beta coefficients rather than U values, so they
        // are copied without conversion.
        if (s.aniso) {
            a.Thermal_Kind = "aniso";
            a.U_Kind = "beta";
            for (std::size_t k = 0; k < 6; ++k)
                a.U[k] = static_cast<float>(s.beta[k]);
        }
        l.Atom.push_back(a);
    }
    l.Natoms = static_cast<int>(l.Atom.size());
    return l;
}

// Keeps the order of c.refs, on which the tests rely when they compare by index; every reflection
// gets multiplicity 1.
inline lkrn_reflections_utilities::Reflection_List_Type refs_of(const Sf_Case &c) {
    lkrn_reflections_utilities::Reflection_List_Type l;
    for (const Sf_Ref &r : c.refs) {
        lkrn_reflections_utilities::Reflection_Type x;
        x.H = {r.h[0], r.h[1], r.h[2]};
        x.S = static_cast<float>(r.s);
        x.Mult = 1;
        l.Ref.push_back(x);
    }
    l.NRef = static_cast<int>(l.Ref.size());
    return l;
}

inline const Sf_Case &case_named(std::string_view name) {
    for (const Sf_Case &c : Sf_Cases)
        if (name == c.name)
            return c;
    // The failure is recorded, and the first case is returned only so that the reference stays
    // valid.
    ADD_FAILURE() << "no case " << name;
    return Sf_Cases[0];
}

// Turns a non-positive wavelength into an absent one, so that the library sees no value instead of
// a zero.
inline std::optional<float> lambda_of(const Sf_Case &c) {
    return c.lambda > 0.0f ? std::optional<float>(c.lambda) : std::nullopt;
}

// Unit 77 on an empty text, for listings.
struct Text_Unit {
    int unit = 77;
    Text_Unit() { lkrn_runtime::open_text_unit(unit); }
    ~Text_Unit() { lkrn_runtime::close_unit(unit); }
    std::string text() const { return lkrn_runtime::unit_text(unit).value_or(""); }
};

// A reflection list from indices, with sin(theta)/lambda in a cubic cell of edge a.
inline lkrn_reflections_utilities::Reflection_List_Type
cubic_refs(std::initializer_list<std::array<int, 3>> hs, float a) {
    lkrn_reflections_utilities::Reflection_List_Type l;
    for (const auto &h : hs) {
        lkrn_reflections_utilities::Reflection_Type r;
        r.H = {h[0], h[1], h[2]};
        // For (1,1,1) and an edge of 5 this is 0.5 * 1.7321 / 5 = 0.1732; the edge must not be
        // zero.
        r.S = 0.5f * std::sqrt(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])) / a;
        r.Mult = 1;
        l.Ref.push_back(r);
    }
    l.NRef = static_cast<int>(l.Ref.size());
    return l;
}

} // namespace sf_test

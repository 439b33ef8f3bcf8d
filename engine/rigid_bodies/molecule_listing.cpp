// Write_Engine_Molecule: the readable description of a molecule record.
#include <cmath>
#include <string>

#include "engine/rigid_bodies/engine_molecules.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_engine_molecules {

namespace {

namespace rt = lkrn_runtime;

// Prints one record from top to bottom: name, kind, centre, orientation, the TLS tensors that
// thermal_kind marks, the atom table, the geometrical centre and the Euler matrix. The kind
// letter, folded to upper case here, picks the type line and the column titles and decides whether
// a geometrical centre is worked out. The record is taken as const, so it can be printed between
// two conversions, as Build_Group_Molecules does at each stage.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Blank, the value of a new record, and letters outside the four kinds end in UNKNOWN.
const char *kind_line(char k) {
    switch (upper(k)) {
    case 'C':
        return "            Type of Molecular description: CARTESIAN COORDINATES";
    case 'F':
        return "            Type of Molecular description: FRACTIONAL COORDINATES";
    case 'S':
        return "            Type of Molecular description: SPHERICAL COORDINATES";
    case 'Z':
        return "            Type of Molecular description: Z-MATRIX";
    default:
        return "            Type of Molecular description: UNKNOWN ";
    }
}

// The titles are spaced for the row format in Write_Engine_Molecule; a change to the widths of one
// needs the same change in the other.
const char *atom_header(char k) {
    switch (upper(k)) {
    case 'C':
        return "Atom    Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ";
    case 'F':
        return "Atom    Type        X           Y           Z     N1  N2  N3      Biso        Occ ";
    case 'S':
        return "Atom    Type    distance      Theta       Phi     N1  N2  N3      Biso        Occ ";
    case 'Z':
        return "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ";
    default:
        return "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3      Biso        Occ ";
    }
}

} // namespace

void Write_Engine_Molecule(const Engine_Molecule_Type &mol, int unit) {
    const std::string name(lkrn_text::trim_right(mol.name));
    rt::write_unit(unit, "(/,/,a,a)", {" =>  MOLECULE of name :  ", name});
    rt::write_unit(unit, "(a)", {kind_line(mol.coordinate_kind)});
    rt::write_unit(unit, "(a,i3)", {"                          Number of atoms: ", mol.natoms});
    rt::write_unit(unit, "(a,3f11.5)",
                   {"         Fractional coordinates of centre: ", mol.centre[0], mol.centre[1],
                    mol.centre[2]});
    // The record holds degrees; the parentheses repeat the angles in radians, so 90.0 is followed
    // by 1.57080.
    constexpr double To_Radians = 0.017453292519943295;
    const auto &o = mol.orientation;
    rt::write_unit(unit, "(a,3f11.5,a,3f9.5,a)",
                   {"   Orientation POLAR angles (PHI,THE,CHI): ", o[0], o[1], o[2], " (radians:",
                    static_cast<double>(o[0]) * To_Radians, static_cast<double>(o[1]) * To_Radians,
                    static_cast<double>(o[2]) * To_Radians, ")"});
    // Brought to three characters because the tests below index positions 0 to 2. The match is by
    // position and upper case: "TLS" prints three tensors, "T" followed by blanks the first one,
    // "ISO" none.
    const std::string tk = lkrn_text::fit(mol.thermal_kind, 3);
    if (tk[0] == 'T') {
        rt::OutList l{"       T-tensor (T11,T22,T33,T12,T13,T23): "};
        for (float v : mol.t_tensor)
            l.add(v);
        rt::write_unit(unit, "(a,6f11.5)", l);
    }
    if (tk[1] == 'L') {
        rt::OutList l{"       L-tensor (L11,L22,L33,L12,L13,L23): "};
        for (float v : mol.l_tensor)
            l.add(v);
        rt::write_unit(unit, "(a,6f11.5)", l);
    }
    if (tk[2] == 'S') {
        // S takes nine values, since it is not symmetric as T and L are; each row goes on its own
        // line.
        const auto &S = mol.s_tensor;
        const char *heads[3] = {"       S-tensor             (S11,S12,S13): ",
                                "     + Refinement codes     (S21,S22,S23): ",
                                "                            (S31,S32,S33): "};
        for (std::size_t i = 0; i < 3; ++i)
            rt::write_unit(unit, "(a,3f11.5)", {heads[i], S(i, 0), S(i, 1), S(i, 2)});
    }
    rt::write_unit(unit, "(t29,a)", {atom_header(mol.coordinate_kind)});
    // The smaller of the two counts, so a natoms larger than the arrays does not read past coords.
    // The other per-atom arrays are indexed with the same bound and must be at least as long.
    const int n = std::min(mol.natoms, static_cast<int>(mol.coords.size()));
    for (int i = 0; i < n; ++i) {
        const auto ui = static_cast<std::size_t>(i);
        const auto &x = mol.coords[ui];
        const auto &c = mol.conn[ui];
        rt::write_unit(unit, "(t29,a,2x,a,3f12.5,3i4,2f12.5)",
                       {lkrn_text::fit(mol.labels[ui], 6), lkrn_text::fit(mol.types[ui], 4), x[0],
                        x[1], x[2], c[0], c[1], c[2], mol.biso[ui], mol.occ[ui]});
    }
    // An average has a meaning for Cartesian and fractional positions, not for distances and
    // angles, so S and Z records skip this block.
    const char k = upper(mol.coordinate_kind);
    if (k == 'C' || k == 'F') {
        float g[3] = {0, 0, 0};
        for (int i = 0; i < n; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            if (lkrn_text::trim(mol.types[ui]) == "ZE")
                continue;
            for (std::size_t j = 0; j < 3; ++j)
                g[j] += mol.coords[ui][j];
        }
        // The divisor counts every atom, "ZE" ones included; an empty record prints zeros.
        if (mol.natoms > 0)
            for (float &v : g)
                v /= static_cast<float>(mol.natoms);
        rt::write_unit(unit, "(/,/,a,3f10.5)",
                       {"  => Geometrical centre of molecule ( " + name + " ):", g[0], g[1], g[2]});
    }
    rt::write_unit(unit, "(/,a)", {"  => Euler Matrix of molecule ( " + name + " ):"});
    const auto &E = mol.euler_matrix;
    for (std::size_t i = 0; i < 3; ++i)
        rt::write_unit(unit, "(t29,3f10.5)", {E(i, 0), E(i, 1), E(i, 2)});
}

} // namespace lkrn_engine_molecules

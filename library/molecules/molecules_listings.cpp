// Listings of molecules, free atoms and molecular crystals for a person to read.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/molecules/molecules.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_molecules {

namespace {

using lkrn_runtime::write_fmt;

// One output line built by columns: a later text overwrites what stands there.
class Column_Line {
public:
    // Columns count from 1; a column of 0 would wrap round to a huge start. Returning the line
    // itself allows calls to be chained.
    Column_Line &at(std::size_t column, std::string_view text) {
        const std::size_t start = column - 1;
        // Blanks fill any gap up to the new text. The line never shrinks, so a short text leaves
        // the tail of a longer earlier one standing.
        if (line_.size() < start + text.size())
            line_.resize(start + text.size(), ' ');
        line_.replace(start, text.size(), text);
        return *this;
    }
    const std::string &text() const { return line_; }

private:
    std::string line_;
};

// Reads n consecutive floats from v, so the caller must pass at least that many and a format with
// room for them.
std::string f_fields(std::string_view fmt, const float *v, std::size_t n) {
    lkrn_runtime::OutList items;
    for (std::size_t k = 0; k < n; ++k)
        items.add(v[k]);
    return write_fmt(fmt, items);
}

// The letter is folded to upper case here, so a lower-case kind is named properly although the
// conversions would refuse it.
std::string kind_line(char kind) {
    const std::string head = "            Type of Molecular description: ";
    switch (lkrn_text::upper(kind)) {
    case 'C':
        return head + "CARTESIAN COORDINATES";
    case 'F':
        return head + "FRACTIONAL COORDINATES";
    case 'S':
        return head + "SPHERICAL COORDINATES";
    case 'Z':
        return head + "Z-MATRIX";
    default:
        return head + "UNKNOWN ";
    }
}

// The 28 leading blanks match those at the start of each atom row in Write_Molecule. The long form
// adds the two columns that such rows carry only for a molecule in a crystal.
std::string table_header(char kind, bool long_form) {
    std::string columns;
    switch (lkrn_text::upper(kind)) {
    case 'C':
        columns = "Atom    Type        XC          YC          ZC    N1  N2  N3 ";
        break;
    case 'F':
        columns = "Atom    Type        X           Y           Z     N1  N2  N3 ";
        break;
    case 'S':
        columns = "Atom    Type    distance      Theta       Phi     N1  N2  N3 ";
        break;
    case 'Z':
        columns = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 ";
        break;
    default:
        columns = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 ";
        break;
    }
    if (long_form)
        columns += "     Biso        Occ ";
    return std::string(28, ' ') + columns;
}

// Has the same 43 characters as the labels of the value lines it follows, so each code stands
// below its value. A change to one of these labels must keep that width.
constexpr const char *Codes_Label = "                         Refinement codes: ";

} // namespace

// Prints the record as it stands and computes nothing into it. The centre, orientation, thermal
// tensors, Biso, Occ and refinement codes appear only for a molecule in a crystal; the atom table
// and Euler matrix always do.
void Write_Molecule(const Molecule_Type &molecule, int unit) {
    const auto out = [unit](std::string_view line) { lkrn_runtime::write_record(unit, line); };
    // Trailing blanks are removed because the name is also set inside brackets further down.
    const std::string name(lkrn_text::trim_right(molecule.Molecule_Name));
    out("");
    out("");
    out(" =>  MOLECULE of name :  " + name);
    out(kind_line(molecule.Coordinates_Type));
    out("                          Number of atoms: " + write_fmt("(i3)", {molecule.N_Atoms}));
    const bool crystal = molecule.In_Crystal;
    if (crystal) {
        out("         Fractional coordinates of centre: " +
            f_fields("(3f11.5)", molecule.Centre.data(), 3));
        out(Codes_Label + f_fields("(3f11.5)", molecule.Centre_Mult.data(), 3));
        // Any rotation type other than 'E' is labelled as polar angles.
        const std::string label = molecule.Rotation_Type == 'E'
                                      ? "   Orientation EULER angles (alp,bet,gam): "
                                      : "   Orientation POLAR angles (PHI,THE,CHI): ";
        // The angles are held in degrees and repeated in radians through pi/180, computed in
        // double: 90 is shown as 1.57080.
        lkrn_runtime::OutList radians;
        for (float a : molecule.Orientation)
            radians.add(static_cast<double>(a) * 0.017453292519943295);
        out(label + f_fields("(3f11.5)", molecule.Orientation.data(), 3) +
            " (radians:" + write_fmt("(3f9.5)", radians) + ")");
        out(Codes_Label + f_fields("(3f11.5)", molecule.Orientation_Mult.data(), 3));
        // Padding to three characters makes the three index tests valid for a short text. Each
        // letter counts only in its own place: "T S" prints T and S, while "L" alone prints no
        // tensor.
        const std::string tt = lkrn_text::fit(molecule.Thermal_Type, 3);
        if (tt[0] == 'T') {
            out("       T-tensor (T11,T22,T33,T12,T13,T23): " +
                f_fields("(6f11.5)", molecule.T_Tensor.data(), 6));
            out(Codes_Label + f_fields("(6f11.5)", molecule.T_Mult.data(), 6));
        }
        if (tt[1] == 'L') {
            out("       L-tensor (L11,L22,L33,L12,L13,L23): " +
                f_fields("(6f11.5)", molecule.L_Tensor.data(), 6));
            out(Codes_Label + f_fields("(6f11.5)", molecule.L_Mult.data(), 6));
        }
        if (tt[2] == 'S') {
            const char *labels[3] = {"       S-tensor             (S11,S12,S13): ",
                                     "     + Refinement codes     (S21,S22,S23): ",
                                     "                            (S31,S32,S33): "};
            // S is printed in full, nine elements by rows, unlike the six of T and L. Values and
            // codes share a line, values on the left.
            for (std::size_t i = 0; i < 3; ++i) {
                const float s[3] = {molecule.S_Tensor(i, 0), molecule.S_Tensor(i, 1),
                                    molecule.S_Tensor(i, 2)};
                const float m[3] = {molecule.S_Mult(i, 0), molecule.S_Mult(i, 1),
                                    molecule.S_Mult(i, 2)};
                out(labels[i] + f_fields("(3f11.5)", s, 3) + "     " + f_fields("(3f11.5)", m, 3));
            }
        }
    }
    out(table_header(molecule.Coordinates_Type, crystal));

    // Atoms with this symbol are listed but left out of the centre: ZE in a crystal, DU otherwise.
    // It is padded to four characters because the symbols are compared at that width.
    const std::string excluded = crystal ? "ZE  " : "DU  ";
    float sum[3] = {0.0f, 0.0f, 0.0f};
    int summed = 0;
    // A negative count is raised to 0 first; cast directly it would become a huge unsigned number.
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(molecule.N_Atoms, 0)); ++i) {
        const Vec3 &x = molecule.Atom_Coord[i];
        const Ints3 &c = molecule.Atom_Connect[i];
        std::string line = std::string(28, ' ') + lkrn_text::fit(molecule.Atom_Label[i], 20) +
                           "  " + lkrn_text::fit(molecule.Atom_Symbol[i], 4) +
                           f_fields("(3f12.5)", x.data(), 3) +
                           write_fmt("(3i4)", {c[0], c[1], c[2]});
        if (crystal)
            line += write_fmt("(2f12.5)", {molecule.Atom_Biso[i], molecule.Atom_Occ[i]});
        out(line);
        if (crystal) {
            const Vec3 &m = molecule.Atom_Coord_Mult[i];
            const float bm = molecule.Atom_Biso_Mult[i], om = molecule.Atom_Occ_Mult[i];
            // The codes line is written if any of the five codes differs from zero by more than
            // 0.00001, one unit in the last printed decimal. Absolute values are used, so negative
            // codes count too.
            bool refined = std::fabs(bm) > 0.00001f || std::fabs(om) > 0.00001f;
            for (float v : m)
                refined = refined || std::fabs(v) > 0.00001f;
            if (refined)
                out(std::string(40, ' ') + f_fields("(3f12.5)", m.data(), 3) +
                    std::string(12, ' ') + write_fmt("(2f12.5)", {bm, om}));
        }
        if (lkrn_text::fit(molecule.Atom_Symbol[i], 4) != excluded) {
            // The sum is taken for every kind, though it is used only for Cartesian and fractional
            // coordinates.
            for (std::size_t k = 0; k < 3; ++k)
                sum[k] += x[k];
            ++summed;
        }
    }
    // Averaging distances and angles gives no point in space, so spherical and Z-matrix molecules
    // show no centre.
    const char kind = lkrn_text::upper(molecule.Coordinates_Type);
    // The centre of the atoms summed; a molecule without any has none to show.
    if ((kind == 'C' || kind == 'F') && summed > 0) {
        // Divides by the atoms really summed, not by N_Atoms: with four atoms of which one is
        // excluded, the sums are divided by 3.
        const float centre[3] = {sum[0] / static_cast<float>(summed),
                                 sum[1] / static_cast<float>(summed),
                                 sum[2] / static_cast<float>(summed)};
        out("");
        out("");
        out("  => Geometrical centre of molecule ( " + name +
            " ):" + f_fields("(3f10.5)", centre, 3));
    }
    out("");
    // The matrix is printed as stored, without a look at Euler_Defined, so it reflects the angles
    // only if it was set from them.
    out("  => Euler Matrix of molecule ( " + name + " ):");
    for (std::size_t i = 0; i < 3; ++i) {
        const float row[3] = {molecule.Euler_Matrix(i, 0), molecule.Euler_Matrix(i, 1),
                              molecule.Euler_Matrix(i, 2)};
        out(std::string(28, ' ') + f_fields("(3f10.5)", row, 3));
    }
}

// The heading gives n as passed, while the rows are limited by the span as well, so the two can
// differ.
void Write_Free_Atoms(std::span<const lkrn_atoms::Atom_Type> atoms, int n, int unit) {
    const auto out = [unit](std::string_view line) { lkrn_runtime::write_record(unit, line); };
    out(" ");
    out(" => Number of Free Atoms: " + write_fmt("(i4)", {n}));
    out(" ");
    // Occ stands before Biso here, the reverse of the order in which Read_Free_Atoms takes them;
    // the row below must follow this heading.
    out("    " +
        std::string(" Atom      Chem        x/a        y/b        z/c       Occ     Biso"));
    out("    " + std::string(68, '='));
    // With n = 5 and three atoms in the span, three rows are written; a negative n gives none.
    const std::size_t count = std::min(static_cast<std::size_t>(std::max(n, 0)), atoms.size());
    for (std::size_t i = 0; i < count; ++i) {
        const auto &a = atoms[i];
        Column_Line line;
        // The padded label covers columns 5 to 24, and the symbol at 16 and the numbers from 21
        // are then written over it. The calls must stay in this order, or the label's padding
        // would blank out both.
        line.at(5, lkrn_text::fit(a.Label, 20));
        line.at(16, lkrn_text::fit(a.Chem_Symbol, 2));
        line.at(21, write_fmt("(5f11.4)", {a.X[0], a.X[1], a.X[2], a.Occ, a.Biso}));
        out(line.text());
    }
}

// Writes the cell, the space group, the free atoms and then each molecule, all to the same unit,
// so the order of the calls is the order of the listing.
void Write_Molecular_Crystal(const Molecular_Crystal_Type &crystal, int unit) {
    const auto out = [unit](std::string_view line) { lkrn_runtime::write_record(unit, line); };
    out("");
    out("");
    out("      Molecular Crystal Information  ");
    out("      ----------------------------- ");
    out(" ");
    lkrn_crystal_metrics::write_crystal_cell(crystal.cell, unit);
    out(" ");
    out(" ");
    lkrn_crystallographic_symmetry::write_spacegroup(crystal.spg, unit);
    out(" ");
    // Without free atoms the whole section is left out, heading included.
    if (crystal.n_free > 0) {
        out(" ");
        Write_Free_Atoms(crystal.atm, crystal.n_free, unit);
        out(" ");
    }
    // The count is held between 0 and the number of molecules stored, so a wrong n_mol cannot lead
    // the loop past the end.
    const std::size_t nm =
        std::min(static_cast<std::size_t>(std::max(crystal.n_mol, 0)), crystal.mol.size());
    for (std::size_t j = 0; j < nm; ++j) {
        out(" ");
        Write_Molecule(crystal.mol[j], unit);
        out(" ");
    }
}

} // namespace lkrn_molecules

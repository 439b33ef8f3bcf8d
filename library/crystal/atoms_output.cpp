// Listing of an atom list, with anisotropic displacement tensors and their principal axes.
#include "library/crystal/atoms.h"

#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_atoms {

namespace {

using lkrn_runtime::write_unit;

// An empty label leaves its column blank, which lets converted tensors line up below the row that
// names the atom. The label is fitted to 20 characters from column 5, but the jump back to column
// 16 overwrites its tail, so 11 characters of it remain.
void tensor_row(int u, const std::string &label, const std::string &kind, const Tensor6 &t) {
    // The list holds views: the texts must outlive the write.
    const std::string l20 = lkrn_text::fit(label, 20);
    lkrn_runtime::OutList items;
    if (!label.empty()) {
        items.add(l20).add(kind);
        items.add_all(std::span<const float>(t));
        write_unit(u, "(t5,a,t16,a,6f12.6)", items);
    } else {
        items.add(kind);
        items.add_all(std::span<const float>(t));
        write_unit(u, "(t16,a,6f12.6)", items);
    }
}

// Turns beta into a Cartesian U tensor, diagonalises it and prints its eigenvalues, axes and the
// equivalent isotropic values. The components of beta come in the order 11, 22, 33, 12, 13, 23.
void principal_axes(int u, const Tensor6 &beta, const Cell_Type &cell) {
    // This is 2 pi squared, the factor between beta and U. Dividing by it leaves a tensor on the
    // fractional axes, with the reciprocal cell lengths still contained in it.
    constexpr float tpi2 = 2.0f * 3.14159265358979f * 3.14159265358979f;
    lkrn_vec3::Mat3 S{};
    S(0, 0) = beta[0] / tpi2;
    S(1, 1) = beta[1] / tpi2;
    S(2, 2) = beta[2] / tpi2;
    // Both halves are filled because the double sum below runs over all nine elements.
    S(0, 1) = S(1, 0) = beta[3] / tpi2;
    S(0, 2) = S(2, 0) = beta[4] / tpi2;
    S(1, 2) = S(2, 1) = beta[5] / tpi2;
    const lkrn_vec3::Mat3 &C = cell.Cr_Orth_cel;
    lkrn_vec3::Mat3 Uc{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            float s = 0.0f;
            // Forms C S C-transpose, which carries the tensor from fractional to orthogonal axes.
            // The eigenvalues are mean-square displacements only after this step, since the
            // crystal axes need not be orthogonal or of unit length.
            for (int k = 0; k < 3; ++k)
                for (int l = 0; l < 3; ++l)
                    s += C(i, k) * S(k, l) * C(j, l);
            Uc(i, j) = s;
        }
    Vec3 lambda{};
    lkrn_vec3::Mat3 vec{};
    lkrn_math_3d::matrix_diageigen(Uc, lambda, vec);
    write_unit(u, "(a)",
               {"               U-Eigen Value(A**2) ----       Eigen vector(Orth. syst.)     "
                "R.M.S (Angstroms)"});
    // Eigenvector k is column k of vec, hence the fixed second index in the output lists.
    for (int k = 0; k < 3; ++k) {
        // A negative mean-square value has no real root, so a warning takes the place of the
        // R.M.S. column. Zero goes to the other branch and prints an R.M.S. of 0.
        if (lambda[k] < 0.0f)
            write_unit(u, "(t16,f10.5,a,3(1x,f10.5),a)",
                       {lambda[k], "          --- ", vec(0, k), vec(1, k), vec(2, k),
                        "   -> Matrix U non-positive definite!"});
        else
            write_unit(u, "(t16,f10.5,a,3(1x,f10.5),a,f14.5)",
                       {lambda[k], "          ---(", vec(0, k), vec(1, k), vec(2, k), ")",
                        std::sqrt(lambda[k])});
    }
    // The mean of the eigenvalues is a third of the trace, which does not depend on the choice of
    // orthogonal axes. For 0.01, 0.02 and 0.03 it gives Uequiv = 0.02, and the factor 8 pi squared
    // below makes Bequiv about 1.579.
    const float ueq = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
    constexpr float epi2 = 8.0f * 3.14159265358979f * 3.14159265358979f;
    write_unit(u, "(a,f8.4)", {"               Isotropic temperature factor Uequiv(A**2): ", ueq});
    write_unit(u, "(a,f8.4)",
               {"               Isotropic temperature factor Bequiv(A**2): ", epi2 * ueq});
    write_unit(u, "(a)", {""});
}

// Prints the tensor as stored, then its other two forms, and brings it to beta for principal_axes.
// The conversions between U and B take no cell, so they appear even when cell is null; those to or
// from beta need one. An unknown U_Kind prints nothing.
void aniso_atom(int u, const Atom_Type &a, const Cell_Type *cell) {
    using namespace lkrn_crystal_metrics;
    Tensor6 beta{};
    if (a.U_Kind == "beta") {
        tensor_row(u, a.Label, a.U_Kind, a.U);
        // Without a cell the row already printed is all that can be given. The same test in the
        // other branches keeps a null cell from being dereferenced.
        if (!cell)
            return;
        tensor_row(u, "", "U_ij", convert_betas_u(a.U, *cell));
        tensor_row(u, "", "B_ij", convert_betas_b(a.U, *cell));
        beta = a.U;
    } else if (a.U_Kind == "u_ij") {
        tensor_row(u, a.Label, a.U_Kind, a.U);
        tensor_row(u, "", "B_ij", convert_u_b(a.U));
        if (!cell)
            return;
        beta = convert_u_betas(a.U, *cell);
        tensor_row(u, "", "Beta", beta);
    } else if (a.U_Kind == "b_ij") {
        tensor_row(u, a.Label, a.U_Kind, a.U);
        tensor_row(u, "", "U_ij", convert_b_u(a.U));
        if (!cell)
            return;
        beta = convert_b_betas(a.U, *cell);
        tensor_row(u, "", "Beta", beta);
    } else {
        return;
    }
    // Reached only with a non-null cell, because each branch above returns otherwise, and with
    // beta filled in.
    principal_axes(u, beta, *cell);
}

} // namespace

// Writes one row per atom and, if some atom is anisotropic, a second table of tensors. Without
// arguments it writes to unit 6 in mode 0; mode 1 adds moment, charge and the active mark. Another
// mode prints the title but no atom rows, though the tensor table still follows.
void Write_Atom_List(const Atom_List_Type &Ats, std::optional<int> mode, std::optional<int> Iunit,
                     const Cell_Type *cell) {
    const int u = Iunit.value_or(6);
    const int m = mode.value_or(0);
    // Just a count of exactly 0 gives this message. A negative count goes on, prints the headings
    // and has no rows, because it is clamped to 0 further down.
    if (Ats.Natoms == 0) {
        write_unit(u, "(a)", {""});
        write_unit(u, "(a)", {"  => No atoms provided!"});
        write_unit(u, "(a)", {""});
        return;
    }
    write_unit(u, "(a)", {""});
    write_unit(u, "(a)", {"        Atoms information:"});
    write_unit(u, "(a)", {"        ------------------"});
    write_unit(u, "(a)", {""});
    if (m == 0) {
        write_unit(u, "(t5,a)",
                   {"Atom      Chem        x/a       y/b       z/c       Biso     Occ       Mult"});
        write_unit(u, "(t5,a)", {std::string(75, '=')});
    } else if (m == 1) {
        write_unit(u, "(t5,a)",
                   {"Atom      Chem        x/a       y/b       z/c       Biso      Occ     Moment"
                    "    Charge   Active   Mult"});
        write_unit(u, "(t5,a)", {std::string(102, '=')});
    }
    bool aniso = false;
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max(Ats.Natoms, 0)), Ats.Atom.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Atom_Type &a = Ats.Atom[i];
        // Noted in this first pass so that the heading of the tensor table is written only if a
        // row will come under it.
        if (a.Thermal_Kind == "aniso")
            aniso = true;
        const std::string info = "  " + std::string(lkrn_text::trim_right(a.Info));
        if (m == 0)
            write_unit(u, "(t5,a,t16,a,t21,5f10.4,i9,a)",
                       {lkrn_text::fit(a.Label, 20), lkrn_text::fit(a.Chem_Symbol, 2), a.X[0],
                        a.X[1], a.X[2], a.Biso, a.Occ, a.Mult, info});
        else if (m == 1)
            write_unit(u, "(t5,a,t16,a,t21,7f10.4,t96,a,t97,i9,a)",
                       {lkrn_text::fit(a.Label, 20), lkrn_text::fit(a.Chem_Symbol, 2), a.X[0],
                        a.X[1], a.X[2], a.Biso, a.Occ, a.Moment, a.Charge, a.Active ? " " : "-",
                        a.Mult, info});
    }
    if (!aniso)
        return;
    write_unit(u, "(a)", {""});
    write_unit(u, "(a)", {""});
    write_unit(u, "(t5,a)",
               {"Atom       Type      T_11        T_22        T_33        T_12        T_13        "
                "T_23"});
    write_unit(u, "(t5,a)", {std::string(85, '=')});
    // A second pass is needed because the tensors form a table of their own below the complete
    // atom list. Isotropic atoms are passed over.
    for (std::size_t i = 0; i < n; ++i)
        if (Ats.Atom[i].Thermal_Kind == "aniso")
            aniso_atom(u, Ats.Atom[i], cell);
}

// Returns a message for the first coordinate that Has_Place_In_Cell rejects, going atom by atom
// and then x, y, z. An empty string means that no coordinate was rejected, which is also the
// result for an empty list.
std::string Unplaced_Atom_Reason(const Atom_List_Type &A) {
    // Bounded by both the count and the vector, so a Natoms larger than the storage is harmless
    // here.
    for (int k = 0; k < A.Natoms && k < static_cast<int>(A.Atom.size()); ++k) {
        const Atom_Type &a = A.Atom[static_cast<std::size_t>(k)];
        for (int m = 0; m < 3; ++m)
            if (!Has_Place_In_Cell(a.X[m]))
                return "atom " + std::string(lkrn_text::trim(a.Label)) + ": the coordinate " +
                       std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(g14.6)", {a.X[m]}))) +
                       " keeps no place in the cell";
    }
    return {};
}

} // namespace lkrn_atoms

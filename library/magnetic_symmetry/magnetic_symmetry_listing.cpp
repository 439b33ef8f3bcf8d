// Listing of a magnetic structure in the propagation-vector description.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;
using cfloat = std::complex<float>;
using lkrn_text::trim_right;

constexpr float Two_Pi = 2.0f * std::numbers::pi_v<float>;

// Gives exp(2 pi i cycles), so phases are handed over in full turns: 0.25 yields i and 0.5 yields
// -1.
cfloat phase_factor(float cycles) {
    return std::polar(1.0f, Two_Pi * cycles);
}

// Returns the same list so that calls can be chained with further add calls, which is how the
// coefficient rows below are built.
rt::OutList &add3(rt::OutList &l, const std::array<float, 3> &v) {
    return l.add(v[0]).add(v[1]).add(v[2]);
}

// The head line of an atom has one layout for all three kinds of structure; the coefficient or
// tensor rows are written after it.
void atom_record(int Lun, const lkrn_atoms::Matom_Type &a) {
    rt::write_unit(Lun, "(A,A,5F10.5)",
                   {"   Atom " + lkrn_text::fit(a.Label, 18), lkrn_text::fit(a.Scatt_Symbol, 4),
                    a.X[0], a.X[1], a.X[2], a.Biso, a.Occ});
}

} // namespace

// Writes the symmetry, the asymmetric unit, the images of each atom with their coefficients, and
// the domains, in that order. Domains and Cell may be null: no Domains drops the last section, and
// no Cell means that moments are not computed from the susceptibility even for a field-induced
// structure. Nothing in M or Atoms is changed.
void Write_Magnetic_Structure(int Lun, const Magnetic_Symmetry_K_Type &M,
                              const lkrn_atoms::Matom_List_Type &Atoms, const Magdom_Type *Domains,
                              const lkrn_crystal_metrics::Cell_Type *Cell) {
    auto put = [Lun](std::string_view f, const rt::OutList &items) {
        rt::write_unit(Lun, f, items);
    };
    // The smaller of the stated count and the list size is used, so a count that runs ahead of the
    // list cannot lead past its end.
    const int na = std::min<int>(Atoms.Natoms, static_cast<int>(Atoms.Atom.size()));
    const std::string lattice(1, M.Lattice_Type);

    put("(/,A)", {"==================================="});
    put("(A)", {"== Magnetic Symmetry Information =="});
    put("(A,/)", {"==================================="});
    put("(A)", {" => Magnetic  model name: " + std::string(trim_right(M.Model_Name))});
    put("(A)", {" => Crystal lattice type: " + lattice});
    if (M.n_irreps != 0) {
        put("(A,I2)", {" => Number of Irreducible Representations: ", M.n_irreps});
        for (int i = 0; i < M.n_irreps && i < 4; ++i) {
            rt::OutList l{" => Number of basis functions of Irreducible Representation #", i + 1,
                          " :", M.N_Basis[i], "  Indicators for real(0)/imaginary(1): "};
            // The sign of N_Basis is a flag for complex basis functions, so the number of
            // functions is its absolute value. It is capped at 12, the number of flags the row
            // format has room for.
            for (int j = 0; j < std::min(std::abs(M.N_Basis[i]), 12); ++j)
                l.add(M.Imag_Flags[i][j]);
            put("(2(A,I3),A,12I2)", l);
        }
    } else {
        put("(A,I2)", {" => Number of Magnetic operators/Crystallographic operator: ", M.N_Msym});
    }
    if (na >= 1) {
        put("(A)", {M.Centred == 2 ? " => The crystallographic structure is centric (-1 at origin) "
                                   : " => The crystallographic structure is acentric  "});
        // A magnetic structure that is not centric is called anti-centric only if the crystal
        // structure has its centre at the origin; otherwise it is acentric.
        put("(A)", {M.MCentred == 2  ? " => The magnetic structure is centric "
                    : M.Centred == 2 ? " => The magnetic structure is anti-centric  "
                                     : " => The magnetic structure is acentric  "});
    }
    put("(A,I2)", {" => Number of propagation vectors: ", M.n_kv});
    for (int i = 0; i < M.n_kv && i < 12; ++i)
        put("(A,I2,A,3F8.4,A)",
            {" => Propagation vectors #", i + 1, " = (", M.kv[i][0], M.kv[i][1], M.kv[i][2], " )"});
    if (M.Num_Lat >= 2) {
        put("(A,I3)", {" => Centring vectors:", M.Num_Lat - 1});
        // Two vectors share a row of 100 characters: odd ones start at column 0, even ones at
        // column 50, and each even one opens a new blank row. At most three vectors are written,
        // entry 0 being left out.
        std::vector<std::string> rows(1, std::string(100, ' '));
        for (int i = 1; i < M.Num_Lat && i < 4; ++i) {
            const std::string t = rt::write_fmt(
                "(A,I2,A,A)",
                {" => Latt(", i,
                 "): ", trim_right(lkrn_string_utilities::frac_trans_2dig(M.Latt_trans[i]))});
            const std::size_t col = i % 2 == 1 ? 0 : 50;
            rows.back().replace(col, 50, lkrn_text::fit(t, 50));
            if (i % 2 == 0)
                rows.emplace_back(100, ' ');
        }
        for (const auto &r : rows)
            put("(A)", {r});
    }
    // Operators are listed only as far as their symbols reach. The same limit applies to the atom
    // images further down, so without symbols no images are written.
    const int nops = std::min<int>(M.NumOps, static_cast<int>(M.SymopSymb.size()));
    if (M.NumOps >= 1) {
        put("(/,A,/)", {" => List of all Symmetry Operators and Symmetry Symbols"});
        for (int c = 0; c < nops; ++c) {
            put("(A,I3,2A,T50,2A)",
                {" => SYMM(", c + 1, "): ", trim_right(M.SymopSymb[c]),
                 "Symbol: ", trim_right(cs::symmetry_symbol_xyz(M.SymopSymb[c]))});
            // With no irreps the magnetic part is a text per matrix, and the inner lists are
            // checked for both operator and matrix. Otherwise the basis functions are printed, for
            // the first 48 operators and up to four irreps.
            if (M.n_irreps == 0) {
                for (int e = 0; e < M.N_Msym && c < static_cast<int>(M.MSymopSymb.size()) &&
                                e < static_cast<int>(M.MSymopSymb[c].size());
                     ++e)
                    put("(A,2(I2,A))", {"    MSYMM(", c + 1, ",", e + 1,
                                        "): " + std::string(trim_right(M.MSymopSymb[c][e]))});
            } else if (c < 48) {
                for (int d = 0; d < M.n_irreps && d < 4; ++d) {
                    const int nb = std::min(std::abs(M.N_Basis[d]), 12);
                    // A negative N_Basis adds a second row with the imaginary parts. With -3 there
                    // are three functions, printed once as BASR and once as BASI; with 3 only the
                    // BASR row appears.
                    for (int part = 0; part < (M.N_Basis[d] < 0 ? 2 : 1); ++part) {
                        rt::OutList l{part == 0 ? "    BASR(" : "    BASI(", c + 1, ",", d + 1,
                                      "): "};
                        // The values are laid out function by function, three components at a
                        // time, to match the repeated group of three numbers in the format.
                        for (int j = 0; j < nb; ++j)
                            for (int k = 0; k < 3; ++k) {
                                const cfloat v = M.Basis_Functions[d][c][j][k];
                                l.add(part == 0 ? v.real() : v.imag());
                            }
                        put("(A,2(I2,A),12(3F9.4,2X))", l);
                    }
                }
            }
        }
    }

    if (na >= 1) {
        put("(/,A)", {"===================================="});
        put("(A)", {"== Magnetic Structure Information =="});
        put("(A,/)", {"===================================="});
        put("(A)", {" "});
        put("(A)", {"== Magnetic Asymmetric Unit Data =="});
        put("(A,/)", {" "});
        // Three descriptions exclude one another here. Basis functions come first, then a
        // field-induced structure, and what remains is described by magnetic matrices.
        const bool basis = M.n_irreps != 0;
        const bool field = !basis && Atoms.Field_Induced;
        if (basis) {
            put("(A)", {"  The Fourier coefficients are of the form: Sk(j) = 1/2 Sum(i){Ci* "
                        "Basf(i,imat)} exp {-2pi i Mphask(j)}"});
            put("(A)", {"  Where Ci are coefficients given below, Basf are the basis functions "
                        "given above -> Irrep# imat"});
            for (int i = 0; i < na; ++i) {
                const auto &a = Atoms.Atom[i];
                atom_record(Lun, a);
                for (int s = 0; s < std::min(a.N_Kvec, 12); ++s) {
                    const int im = a.Matrix_Index[s];
                    // The irrep number counts from 1. Outside 1 to 4 there is no N_Basis entry to
                    // look up, so the number of coefficients is taken as 0.
                    const int n =
                        im >= 1 && im <= 4 ? std::min(std::abs(M.N_Basis[im - 1]), 12) : 0;
                    std::string f = "(a,i2,a,  f11.5,a,f9.5,a,i4)";
                    // The repeat count replaces the two blanks at position 8 of the format. I2
                    // also gives two characters, so the rest of the text keeps its place: with
                    // three coefficients the field becomes " 3f11.5".
                    f.replace(8, 2, rt::write_fmt("(I2)", {n}));
                    rt::OutList l{"  Coef_BasF(", s + 1, ") = 1/2 {("};
                    for (int j = 0; j < n; ++j)
                        l.add(a.Basis_Coef[s][j]);
                    l.add(")}  exp { -2pi i ").add(a.Mag_Phase[s]).add("}  -> Irrep #").add(im);
                    put(f, l);
                }
            }
        } else if (field) {
            put("(A,F8.3,A)",
                {"  The magnetic structure is induced by an applied magnetic field of ",
                 Atoms.Field_Strength, " Tesla"});
            put("(A,3F8.3,A)",
                {"  The direction of the applied magnetic field is: [", Atoms.Field_Direction[0],
                 Atoms.Field_Direction[1], Atoms.Field_Direction[2], " ] in crystal space"});
            for (int i = 0; i < na; ++i) {
                const auto &a = Atoms.Atom[i];
                atom_record(Lun, a);
                // The tensor is printed in its stored order, which the label spells out: the three
                // diagonal terms, then 12, 13 and 23.
                rt::OutList l{"     Chi-Tensor( Chi11,Chi22,Chi33,Chi12,Chi13,Chi23) =  ("};
                for (int k = 0; k < 6; ++k)
                    l.add(a.Chi[k]);
                l.add(")");
                put("(A,6F10.5,A)", l);
            }
        } else {
            put("(A)", {"  The Fourier coefficients are of the form: Sk(j) = 1/2 { Rk(j) + i Ik(j) "
                        "} exp {-2pi i Mphask(j)}"});
            put("(A)", {"  They are written for each atom j as Sk( j)= 1/2 {(Rx Ry Rz)+i( Ix Iy "
                        "Iz)} exp{-2pi i Mphask} -> MagMatrix # imat"});
            put("(A)", {"  In case of k=2H (H reciprocal lattice vector) Sk(j)= (Rx Ry Rz)"});
            for (int i = 0; i < na; ++i) {
                const auto &a = Atoms.Atom[i];
                atom_record(Lun, a);
                for (int s = 0; s < std::min(a.N_Kvec, 12); ++s) {
                    rt::OutList l{"     Sk(", s + 1};
                    // When K is equivalent to -K the coefficient is written as a real vector
                    // without the factor 1/2 and without a phase, as the heading above says for
                    // k=2H. The other vectors show both parts and the phase.
                    if (Is_Minus_K_Equivalent(M.kv[s], lattice)) {
                        l.add(") =  (");
                        add3(l, a.Sk_Real[s]).add(")  -> MagMatrix #").add(a.Matrix_Index[s]);
                        put("(A,I2,A,3F11.5,A,I4)", l);
                    } else {
                        l.add(") = 1/2 {(");
                        add3(l, a.Sk_Real[s]).add(") + i (");
                        add3(l, a.Sk_Imag[s]).add(")}  exp { -2pi i ").add(a.Mag_Phase[s]);
                        l.add("}  -> MagMatrix #").add(a.Matrix_Index[s]);
                        put("(A,I2,A,2(3F11.5,A),F9.5,A,I4)", l);
                    }
                }
            }
        }

        put("(/,A)", {" "});
        put("(A)", {"== List of all atoms and Fourier coefficients in the primitive cell =="});
        put("(A,/)", {" "});
        // The field vector in crystal components, for the induced moments.
        Vec3f H{};
        // The crystal lattice is needed to measure the field direction. Without a Cell a
        // field-induced structure goes through the matrix branch below and shows the coefficients
        // stored with the atoms.
        const bool induced = field && Cell;
        if (induced) {
            const float len = lkrn_math_3d::veclength(Cell->Cr_Orth_cel, Atoms.Field_Direction);
            // The direction is scaled to the field strength by its Cartesian length, as in
            // Calc_Induced_Moments. A direction of zero length gives a zero field here, which
            // avoids the division and makes the listed moments zero.
            for (int c = 0; c < 3; ++c)
                H[c] = len > 0.0f ? Atoms.Field_Strength * Atoms.Field_Direction[c] / len : 0.0f;
        }
        std::vector<Vec3f> seen;
        // Reserving room once for all operators lets the list be cleared and refilled for each
        // atom without a new allocation.
        seen.reserve(static_cast<std::size_t>(std::max(nops, 1)));
        for (int i = 0; i < na; ++i) {
            const auto &a = Atoms.Atom[i];
            const std::string head = " =>  Atom " + lkrn_text::fit(a.Label, 10) + "(";
            seen.clear();
            for (int k = 0; k < nops && k < static_cast<int>(M.SymOp.size()); ++k) {
                Vec3f x = cs::applyso(M.SymOp[k], a.X);
                // For a field-induced structure the image is brought into [0,1), so -0.25 becomes
                // 0.75. In the other descriptions the position stays as the operator gives it,
                // since the coefficient belongs to that very cell.
                if (field)
                    for (int c = 0; c < 3; ++c)
                        x[c] -= std::floor(x[c]);
                bool old = false;
                // An image that differs from an earlier one by a lattice translation is the same
                // atom and is skipped. An atom on a special position is therefore listed once per
                // distinct site, and the number in brackets is that of the first operator reaching
                // it, so the numbers may have gaps.
                for (const Vec3f &p : seen)
                    if (cs::lattice_trans(x - p, lattice)) {
                        old = true;
                        break;
                    }
                if (old)
                    continue;
                // The position is recorded before any output, so that later operators are compared
                // with it.
                seen.push_back(x);
                if (basis) {
                    put("(A,I2,A,3F9.5)", {head, k + 1, ") :", x[0], x[1], x[2]});
                    for (int s = 0; s < std::min(a.N_Kvec, 12); ++s) {
                        const int d = a.Matrix_Index[s];
                        // The sum starts at zero and stays there when the irrep number or the
                        // operator is outside the stored tables, in which case a row of zeros is
                        // printed.
                        std::array<cfloat, 3> S{};
                        if (d >= 1 && d <= 4 && k < 48) {
                            const int n = std::min(std::abs(M.N_Basis[d - 1]), 12);
                            for (int j = 0; j < n; ++j) {
                                // The flag decides whether a real coefficient acts as it stands or
                                // multiplied by i. A coefficient of 2 with flag 1 contributes 2i
                                // times the basis function.
                                const cfloat f = M.Imag_Flags[d - 1][j] == 0 ? cfloat(1.0f, 0.0f)
                                                                             : cfloat(0.0f, 1.0f);
                                for (int c = 0; c < 3; ++c)
                                    S[c] +=
                                        a.Basis_Coef[s][j] * f * M.Basis_Functions[d - 1][k][j][c];
                            }
                        }
                        // The minus sign follows the convention printed in the heading, exp{-2 pi
                        // i Mphask}. A phase of 0.25 multiplies the sum by -i, so a real component
                        // 1 is printed as real part 0 and imaginary part -1, up to rounding.
                        const cfloat e = phase_factor(-a.Mag_Phase[s]);
                        rt::OutList l{"     Sk(", s + 1, ") = 1/2 {("};
                        for (int c = 0; c < 3; ++c)
                            l.add((S[c] * e).real());
                        l.add(") + i (");
                        for (int c = 0; c < 3; ++c)
                            l.add((S[c] * e).imag());
                        l.add(")}");
                        put("(A,I2,A,2(3F11.5,A),F9.5,A)", l);
                    }
                } else if (induced) {
                    const auto &R = M.SymOp[k].Rot;
                    std::array<std::array<float, 3>, 3> chi{};
                    const auto &c6 = a.Chi;
                    // The six stored values are spread into the full symmetric matrix, so that the
                    // rotation below can use plain double indices.
                    const float t[3][3] = {
                        {c6[0], c6[3], c6[4]}, {c6[3], c6[1], c6[5]}, {c6[4], c6[5], c6[2]}};
                    for (int p = 0; p < 3; ++p)
                        for (int q = 0; q < 3; ++q) {
                            // Computes R t R^T, the tensor as seen by the rotated atom. For a
                            // twofold axis with R = diag(-1,-1,1) the 12 term gets two minus signs
                            // and stays, while the 13 and 23 terms get one and change sign.
                            float v = 0.0f;
                            for (int u = 0; u < 3; ++u)
                                for (int w = 0; w < 3; ++w)
                                    v += static_cast<float>(R(p, u)) * t[u][w] *
                                         static_cast<float>(R(q, w));
                            chi[p][q] = v;
                        }
                    std::array<float, 3> mom{};
                    for (int p = 0; p < 3; ++p)
                        mom[p] = chi[p][0] * H[0] + chi[p][1] * H[1] + chi[p][2] * H[2];
                    rt::OutList l{head, k + 1, ") :", x[0], x[1], x[2], "   Induced moment: ["};
                    add3(l, mom).add(" ]");
                    put("(A,I2,2(A,3F11.5),A)", l);
                    put("(A)", {"             Local Susceptibility Tensor: "});
                    for (int p = 0; p < 3; ++p)
                        put("(A,3F14.5)", {std::string(28, ' '), chi[p][0], chi[p][1], chi[p][2]});
                } else {
                    put("(A,I2,A,3F8.5)", {head, k + 1, ") :", x[0], x[1], x[2]});
                    for (int s = 0; s < std::min(a.N_Kvec, 12); ++s) {
                        const int m = a.Matrix_Index[s];
                        // The values remain zero when the matrix number is below 1 or the lists do
                        // not reach it, and the row is still printed.
                        std::array<cfloat, 3> v{};
                        if (m >= 1 && k < static_cast<int>(M.MSymOp.size()) &&
                            m <= static_cast<int>(M.MSymOp[k].size())) {
                            const auto &mo = M.MSymOp[k][m - 1];
                            // Two phases are combined: that of the atom with a minus sign and that
                            // of the magnetic operator with a plus sign. With 0.25 for the atom
                            // and 0.75 for the operator the total is half a turn, and the rotated
                            // vector is reversed.
                            const cfloat e = phase_factor(-a.Mag_Phase[s]) * phase_factor(mo.Phase);
                            for (int p = 0; p < 3; ++p) {
                                cfloat sum{};
                                for (int q = 0; q < 3; ++q)
                                    sum += static_cast<float>(mo.Rot(p, q)) *
                                           cfloat(a.Sk_Real[s][q], a.Sk_Imag[s][q]);
                                // The phase is applied after the rotated sum is complete; as it is
                                // the same for all three components, one product for each is
                                // enough.
                                v[p] = e * sum;
                            }
                        }
                        rt::OutList l{"     Sk(", s + 1, ") = 1/2 {("};
                        for (int c = 0; c < 3; ++c)
                            l.add(v[c].real());
                        l.add(") + i (");
                        for (int c = 0; c < 3; ++c)
                            l.add(v[c].imag());
                        l.add(")}");
                        put("(A,I2,A,2(3F10.5,A),F9.5,A)", l);
                    }
                }
            }
            // Atoms are separated by a blank line except in the induced case, where the tensor
            // rows already set them apart.
            if (!induced)
                put("(A)", {"  "});
        }
    }

    if (Domains) {
        const Magdom_Type &D = *Domains;
        put("(A)", {" => Magnetic S-Domains are present"});
        if (D.chirality_on)
            put("(A)", {"    Chirality domains are also present                     Chir-1      "
                        "Chir-2"});
        // At most 24 domains are written. With chirality each has two populations, otherwise just
        // the first is printed, and the format changes with the number of values.
        for (int c = 0; c < std::min(D.domain_count, 24); ++c) {
            if (D.chirality_on)
                put("(A,I2,1(A,2F12.4))",
                    {"      Matrix of Magnetic Domain #:", c + 1,
                     " -> Populations: ", D.population[c][0], D.population[c][1]});
            else
                put("(A,I2,1(A,F12.4))", {"      Matrix of Magnetic Domain #:", c + 1,
                                          " -> Population: ", D.population[c][0]});
            // The domain matrix is written row by row, indented by 20 blanks to stand under its
            // heading.
            for (int r = 0; r < 3; ++r)
                put("(A,3I4)", {std::string(20, ' '), D.domain_matrix[c](r, 0),
                                D.domain_matrix[c](r, 1), D.domain_matrix[c](r, 2)});
        }
    }
}

} // namespace lkrn_magnetic_symmetry

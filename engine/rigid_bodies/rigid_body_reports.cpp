// Reports of the rigid-body set-up: the banner, the phase heading, masses and
// centres of mass, free-atom lines, group lines with the TLS tensors and
// their diagonalisations, and the member tables.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/rigid_bodies/rigid_bodies.h"
#include "engine/rigid_bodies/rigid_detail.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_rigid_bodies {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace g_ = lkrn_run_globals;
using lkrn_model_slots::Atom_Slot;

// Report text is built from the tables the set-up has already filled, and nothing in the model is
// changed. write_group_reports walks the phase's atoms in table order: an atom numbered 1 brings
// the heading of the next group, and the group's option then picks the form of its member lines.
// Group headings and member lines are for negative options other than -4. Free-atom and member
// lines go both to the message unit and to the listing, and the tensors of TLS groups also reach
// the summary unit in the last cycle.
constexpr float L_To_Degrees2 = 3282.8064f;
// L is a squared angle and takes the degree factor squared, S is an angle times a length and takes
// it once: 57.29578 * 57.29578 = 3282.806.
constexpr float S_To_Degrees = 57.29578f;

std::size_t ix(int a) {
    return static_cast<std::size_t>(a - 1);
}
// A reference atom of 0 means none and gives an empty text instead of an index before the table.
std::string label6(int a) {
    return a >= 1 ? std::string(lkrn_text::trim(t::Atom(a))) : std::string();
}
// One line to the message unit and to the listing.
void both(const std::string &line) {
    detail::message(line);
    detail::listing(line);
}
void to_listing(std::string_view fmt, const rt::OutList &items) {
    rt::write_unit(g_::Listing_Unit, fmt, items);
}
std::string text(std::string_view fmt, const rt::OutList &items) {
    return rt::write_fmt(fmt, items);
}

const char *const Banner_Title = "Rigid-body-constraints / TLS option  Version 1.0 (December 2026)";
const char *const Banner_Credit =
    "Rigid bodies, TLS and Z-matrix groups of the Latkern refinement engine  ";
const std::string Banner_Rule(72, '=');

// com is a Cartesian offset, so M has to be the orthonormal-to-crystal matrix; the origin is added
// afterwards because it is already fractional.
Vec3 centre_of_mass(const Rigid_Body_Group &g, const Mat3 &M) {
    return M * g.com + g.origin;
}

void diagonalisation(int unit, const char *title, int group, const std::string &prefix,
                     const std::array<float, 6> &v6, float factor) {
    // Rebuilds the symmetric matrix from the storage order 11 22 33 12 13 23, so the 12 term
    // (index 3) and its mirror come from one value. The factor scales the eigenvalues and leaves
    // the eigenvectors alone: a T eigenvalue of 0.025 with factor 100 prints as 2.5.
    const Mat3 m = Mat3::from_rows(Vec3{v6[0] * factor, v6[3] * factor, v6[4] * factor},
                                   Vec3{v6[3] * factor, v6[1] * factor, v6[5] * factor},
                                   Vec3{v6[4] * factor, v6[5] * factor, v6[2] * factor});
    Vec3 values{};
    Mat3 vectors{};
    lkrn_math_3d::matrix_diageigen(m, values, vectors);
    rt::write_unit(unit, "(a,i2,3a)",
                   {std::string(lkrn_text::trim_right(title)), group, "(", prefix, ")"});
    rt::write_unit(unit, "(a)", {"    Eigen Value ---->    Eigen vector(Orth. syst.)"});
    // Column k of vectors belongs to values[k], hence the row index running across the line.
    for (std::size_t k = 0; k < 3; ++k)
        rt::write_unit(unit, "(1(3x,f10.4,'   ----',3(1x,f10.5)))",
                       {values[k], vectors(0, k), vectors(1, k), vectors(2, k)});
}

void tls_report(int gnum, const Rigid_Body_Group &g, const Mat3 &M) {
    const Vec3 c = centre_of_mass(g, M);
    to_listing("(2a,3f6.3)", {" ==> TLS option: coord. ", "of centre of mass:", c[0], c[1], c[2]});
    const auto &T = g.T;
    // Degrees are made in a copy, because g.L must stay in square radians for the diagonalisation
    // below, which applies the factor itself.
    std::array<float, 6> L = g.L;
    for (float &v : L)
        v *= L_To_Degrees2;
    std::array<float, 9> S = g.S;
    for (float &v : S)
        v *= S_To_Degrees;
    // S rows: (S11 S12 S13), (S21 S22 S23), (S31 S32 S33).
    const std::array<float, 3> s1{S[0], S[3], S[4]}, s2{S[6], S[1], S[5]}, s3{S[7], S[8], S[2]};
    // The 21 values go out row by row across the three tensors, 9 + 7 + 5, because T and L show
    // their upper triangle and S all nine terms. The list order must match the format.
    to_listing("('    |',3(f6.4,' '),'|    |', 3(f6.2,' '),'|    |',3(f6.4,' '),'|',/,"
               "' T= |       ',2(f6.4,' '),'| L= |       ',2(f6.2,' '),'| S= |', 3(f6.4,' '),'|'/"
               "'    |              ',(f6.4,' '),'|    |              ',(f6.2,' '),'|    |', "
               "3(f6.4,' '),'|')",
               {T[0], T[3], T[4],  L[0],  L[3],  L[4], s1[0], s1[1], s1[2], T[1], T[5],
                L[1], L[5], s2[0], s2[1], s2[2], T[2], L[2],  s3[0], s3[1], s3[2]});
    detail::message(
        text("(2a,3f7.3)", {" ==> TLS option: coord.", " of centre of mass:", c[0], c[1], c[2]}));
    detail::message(text("(1x,2x,'|',3(f6.4,1x),'|',1x,2x,'|', 3(f6.2,1x),'|',1x,2x,'|',"
                         "3(f6.4,1x),'|')",
                         {T[0], T[3], T[4], L[0], L[3], L[4], s1[0], s1[1], s1[2]}));
    detail::message(text("(1x,'T=|',7x,2(f6.4,1x),'|',1x,'L=|',7x,2(f6.2,1x),'|',1x,'S=|',"
                         "3(f6.4,1x),'|')",
                         {T[1], T[5], L[1], L[5], s2[0], s2[1], s2[2]}));
    detail::message(text("(1x,2x,'|',14x,(f6.4,1x),'|',1x,2x,'|',14x,(f6.2,1x),'|',1x,2x,'|', "
                         "3(f6.4,1x),'|')",
                         {T[2], L[2], s3[0], s3[1], s3[2]}));
    // Limits the summary to the tensors of the last cycle; the listing gets them at each call.
    const bool last = g_::Cycle_Number == t::NCY;
    if (last)
        rt::write_unit(g_::Summary_Unit, "(/,a,/)",
                       {" => TL-tensors of RBG defined for the refined phase(s) below:"});
    // Gets g.L and not the local L, which is already in square degrees and would be scaled twice.
    Write_TL_Diagonalisation(gnum, g.prefix, g.T, g.L, g_::Listing_Unit, false);
    if (last) {
        Write_TL_Diagonalisation(gnum, g.prefix, g.T, g.L, g_::Summary_Unit, true);
        rt::write_record(g_::Summary_Unit, " ");
    }
}

// Option -4 and positive options pass through the tests here without printing.
void group_heading(int gnum, const Rigid_Body_Group &g, const Mat3 &M) {
    const int op = g.option;
    if (op == -1 || op == -3 || op == -5) {
        detail::message(" ");
        detail::message(text("(1x,a,a2,a,i2)",
                             {"==> Standard option : rigid-body group ", g.prefix, " Nr ", gnum}));
        to_listing("(/,a,a2,a,i2)",
                   {" ==> Standard option : rigid-body group ", g.prefix, " Nr ", gnum});
        if (op == -3)
            both(" ==> Generating spherical coordinates");
    } else if (op == -2) {
        // A satellite with one reference atom shows its label twice: ref_atom {12, 0} gives the
        // label of atom 12 in both places.
        const int r1 = g.ref_atom[0], r2 = g.ref_atom[1] == 0 ? g.ref_atom[0] : g.ref_atom[1];
        const std::string line =
            text("(a,a2,a,i2,a,a,a,a,a,i2)",
                 {" ==> Satellite group ", g.prefix, " Nr ", gnum, "  -> reference atoms : (",
                  label6(r1), ",", label6(r2), ") of group Nr ", g.ipg});
        detail::message(line);
        detail::listing(lkrn_text::fit(line, 150));
    }
    if (op < 0 && op != -4)
        both(text("(a,a2,a,3f6.3,3(a,f6.3))",
                  {" ", g.prefix, " :", g.origin[0], g.origin[1], g.origin[2],
                   "    Theta :", g.theta, "  Phi :", g.phi, "  Chi :", g.chi}));
    if (op == -5)
        tls_report(gnum, g, M);
}

// Describes a satellite member by its distance to the first reference atom and, when there is a
// second one, by the angle at the first. A must be the crystal-to-orthonormal matrix, since the
// differences are fractional and the lengths have to come out in angstroms. The group needs a
// first reference atom, as its number serves as a table index.
void satellite_member(const Rigid_Body_Group &g, int a, const Mat3 &A) {
    const int n = Atom_Label_Number[ix(a)];
    const Vec3 x{t::Atom_Param_Table.value(a, Atom_Slot::X),
                 t::Atom_Param_Table.value(a, Atom_Slot::Y),
                 t::Atom_Param_Table.value(a, Atom_Slot::Z)};
    const int r1 = g.ref_atom[0], r2 = g.ref_atom[1];
    const Vec3 x1{t::Atom_Param_Table.value(r1, Atom_Slot::X),
                  t::Atom_Param_Table.value(r1, Atom_Slot::Y),
                  t::Atom_Param_Table.value(r1, Atom_Slot::Z)};
    const float d1 = lkrn_math_3d::veclength(A, x - x1);
    const float phi_a = Group_Atom_Spherical[ix(a)][2];
    const float biso = t::Atom_Param_Table.value(a, Atom_Slot::Biso);
    if (d1 < 1.0E-6f)
        both(text("(' **** The distance (',a,')-(',a,') is zero ****')", {label6(a), label6(r1)}));
    float alpha = 0;
    float d12 = 0, d2 = 0;
    if (r2 != 0) {
        const Vec3 x2{t::Atom_Param_Table.value(r2, Atom_Slot::X),
                      t::Atom_Param_Table.value(r2, Atom_Slot::Y),
                      t::Atom_Param_Table.value(r2, Atom_Slot::Z)};
        d12 = lkrn_math_3d::veclength(A, x1 - x2);
        d2 = lkrn_math_3d::veclength(A, x - x2);
        if (d12 < 1.0E-6f)
            both(" *** PB of distance in the main chain ***");
        if (d2 < 1.0E-6f)
            both(text("(' **** The distance (',a,')-(',a,') is zero ****')",
                      {label6(a), label6(r2)}));
        // Both distances are divisors in the cosine; coinciding atoms are reported above and leave
        // alpha at 0.
        if (d1 >= 1.0E-6f && d12 >= 1.0E-6f) {
            // Law of cosines for the angle at r1: d1 = 1, d12 = 1.5 and d2 = 2 give -0.75 / 3 =
            // -0.25, or 104.478 degrees. Without the clamp, rounding on collinear atoms could push
            // the value past 1, where the arc cosine is undefined.
            const float c =
                std::clamp((d1 * d1 + d12 * d12 - d2 * d2) / (2.0f * d12 * d1), -1.0f, 1.0f);
            alpha = lkrn_math_general::acosd_sp(c);
        }
    }
    const int n1 = Atom_Label_Number[ix(r1)];
    // An alpha of 0 also comes from a member lying in the direction of r2, so such a member gets
    // the line without an angle.
    if (r2 != 0 && alpha > 1.0E-7f) {
        const int n2 = Atom_Label_Number[ix(r2)];
        both(text("(' ',i2,3f6.3,f8.3,' D(',i2,'-',i2,') :',f6.3,' (',i2,'-',i2,'-',i2,') :',f8.3,"
                  "' RZ:',f6.3)",
                  {n, x[0], x[1], x[2], biso, n, n1, d1, n, n1, n2, alpha, phi_a}));
    } else {
        // The blanks before RZ stand in for the missing angle and keep that column in place.
        both(text("(1x,i2,3f6.3,f8.3,2(a,i2),2(a,f6.3))",
                  {n, x[0], x[1], x[2], biso, " D(", n, "-", n1, ") :", d1,
                   "                      RZ:", phi_a}));
    }
}

} // namespace

namespace detail {

void write_banner() {
    detail::message(" ");
    detail::message(text("(8x,a)", {Banner_Title}));
    detail::message(" ");
    detail::message(text("(4x,a)", {Banner_Credit}));
    detail::message("    " + Banner_Rule);
    to_listing("(/,8x,a,/,/,4x,a,/,4x,a,/)", {Banner_Title, Banner_Credit, Banner_Rule});
}

void write_phase_reports(int iph, int iat0, int nat, int g_first, int g_last) {
    (void)iat0;
    (void)nat;
    // The phase heading appears when at least one group of the range has a negative option.
    bool negative = false;
    for (int g = g_first; g <= g_last; ++g)
        negative = negative || Rigid_Body_Groups[ix(g)].option < 0;
    if (negative) {
        detail::message(" ");
        detail::message(text("(a,i2)", {"==========> Phase ", iph}));
        to_listing("(/,a,i2)", {" ==========> Phase ", iph});
    }
    const Mat3 &M = t::Phase_Cell_Type(iph).Orth_Cr_cel;
    for (int g = g_first; g <= g_last; ++g) {
        const auto &r = Rigid_Body_Groups[ix(g)];
        // Here the sign does not matter: options 3 and -3 both report their mass, provided ipg is
        // 1.
        if (std::abs(r.option) != 3 || r.ipg != 1)
            continue;
        to_listing("(/,a,i2,a,f8.1,a)",
                   {" => Mass of RBG no.: ", g, " is ", r.mass, " atomic units"});
        const Vec3 c = centre_of_mass(r, M);
        to_listing("(a,3f9.4,/)",
                   {" => Fractional coordinates of the Center of Mass:", c[0], c[1], c[2]});
    }
}

// Two flags act independently: a negative Free_List prints position and Biso, a negative
// Free_List_Betas the six betas.
void write_free_atom_lines(int a, bool converted) {
    if (t::Atom_Param_Table.value(a, Atom_Slot::Free_List) < 0.0f)
        both(text("(1x,a,3f6.3,a,f6.3)",
                  {lkrn_text::fit(t::Atom(a), 6), t::Atom_Param_Table.value(a, Atom_Slot::X),
                   t::Atom_Param_Table.value(a, Atom_Slot::Y),
                   t::Atom_Param_Table.value(a, Atom_Slot::Z),
                   "  Biso:", t::Atom_Param_Table.value(a, Atom_Slot::Biso)}));
    // Absolute values keep terms of opposite sign from cancelling: 0.01 and -0.01 add up to 0.02,
    // and the betas are printed. The loop relies on the six slots being consecutive.
    float sum = 0;
    for (int s = Atom_Slot::Beta11; s <= Atom_Slot::Beta23; ++s)
        sum += std::abs(t::Atom_Param_Table.value(a, s));
    if (t::Atom_Param_Table.value(a, Atom_Slot::Free_List_Betas) < 0.0f && sum >= 1.0E-7f) {
        if (converted)
            both(text("(3a)", {"==> Converting ", "Uij", " factors into Betaij factors"}));
        both(text("(a,6f10.5)", {" Betaij: ", t::Atom_Param_Table.value(a, Atom_Slot::Beta11),
                                 t::Atom_Param_Table.value(a, Atom_Slot::Beta22),
                                 t::Atom_Param_Table.value(a, Atom_Slot::Beta33),
                                 t::Atom_Param_Table.value(a, Atom_Slot::Beta12),
                                 t::Atom_Param_Table.value(a, Atom_Slot::Beta13),
                                 t::Atom_Param_Table.value(a, Atom_Slot::Beta23)}));
    }
}

void write_group_reports(int iph, int ipat, int iat0, int nat) {
    (void)ipat;
    const auto &cell = t::Phase_Cell_Type(iph);
    // Group numbers run across the phases: with 2 groups before this phase, its first atom
    // numbered 1 raises gnum to 3. The count must follow the numbering used for Rigid_Body_Groups.
    int gnum = Groups_Before[ix(iph)];
    bool heading = false;
    for (int i = 1; i <= nat; ++i) {
        const int a = iat0 + i;
        const int n = Atom_Label_Number[ix(a)];
        if (n == 0)
            continue;
        // Comes before the Atom_Group test, so the group is counted and its heading handled
        // whatever that table holds.
        if (n == 1) {
            ++gnum;
            heading = false;
            group_heading(gnum, Rigid_Body_Groups[ix(gnum)], cell.Orth_Cr_cel);
        }
        if (Atom_Group[ix(a)] < 1)
            continue;
        const auto &g = Rigid_Body_Groups[ix(Atom_Group[ix(a)])];
        const int op = g.option;
        if (op == -1 || op == -3 || op == -5) {
            // The column titles are written at the first member and the flag is cleared at the
            // next group, so they are not repeated for each atom.
            if (!heading)
                both(" Nr   X     Y     Z     Biso      D     Alpha     Rz");
            heading = true;
            const Vec3 &s = Group_Atom_Spherical[ix(a)];
            both(text("(1x,i2,3f6.3,4f8.3)",
                      {n, t::Atom_Param_Table.value(a, Atom_Slot::X),
                       t::Atom_Param_Table.value(a, Atom_Slot::Y),
                       t::Atom_Param_Table.value(a, Atom_Slot::Z),
                       t::Atom_Param_Table.value(a, Atom_Slot::Biso), s[0], s[1], s[2]}));
        } else if (op == -2) {
            satellite_member(g, a, cell.Cr_Orth_cel);
        }
    }
}

} // namespace detail

// Expects unscaled tensors, T in square angstroms and L in square radians; the factors turn them
// into the units named in the titles.
void Write_TL_Diagonalisation(int group, const std::string &prefix, const std::array<float, 6> &T,
                              const std::array<float, 6> &L, int unit, bool summary) {
    (void)summary; // the summary heading is written once before the group reports
    diagonalisation(unit, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no.", group,
                    prefix, T, 100.0f);
    diagonalisation(unit, " => Diagonalization of L-tensor(degrees**2) of RBG no. ", group, prefix,
                    L, L_To_Degrees2);
}

} // namespace lkrn_rigid_bodies

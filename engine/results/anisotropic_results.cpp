/*
 * Updates and prints the atom parameters of one phase from kind 9 upward, on units 7 and 8.
 * Write_Anisotropic_Results runs block_one (rigid-body coordinates or betas) and then, for some
 * phases, block_three (form factors). Both blocks take an atom through the same steps: clear the
 * shared sigma and shift scratch arrays, update the kinds, then print through an Atom_View. The
 * scratch arrays hold one atom at a time, so block1_sd carries the results of block_one over to
 * block_three. With full set, the betas of a non-rigid atom also go through U_Eigen_Analysis.
 */
#include "engine/results/anisotropic_results.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/results_state.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/results/atom_results.h"
#include "engine/results/shift_update.h"
#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_anisotropic_results {

namespace {

namespace t = lkrn_engine_tables;
namespace rs = lkrn_results_state;
namespace rt = lkrn_runtime;
using std::size_t;

// Atoms, phases and kinds count from 1 while the arrays count from 0. The argument must be at
// least 1, because 0 would wrap to the largest size_t.
size_t ix(int one_based) {
    return static_cast<size_t>(one_based - 1);
}
constexpr float Deg = 57.29577951308232f;

// Value, shift and sigma of kind k of the current atom.
struct Atom_View {
    // Atom number counted over all phases, not within one. The view reads the table and the
    // scratch arrays live, so it describes this atom only between its own update and the next
    // clearing of the scratch arrays.
    int a;
    float v(int k) const { return t::Atom_Param_Table.value(a, k); }
    float d(int k) const { return rs::Shift_Scratch[ix(k)]; }
    float s(int k) const { return rs::Sigma_Scratch[ix(k)]; }
};

// Sigma and shift that block 1 gave kinds 13 ... 18 of each atom in this call.
std::array<std::array<std::array<float, 2>, 6>, t::Max_Atoms> block1_sd{};

// Updates a run of kinds of one atom, both ends included, and leaves sigma and shift in the
// scratch arrays for the print step that follows. The shifts are scaled by R_an here, where the
// positions in atom_results.cpp use R_at.
void update_kinds(int a, int first, int last, int &count) {
    auto &at = t::Atom_Param_Table;
    for (int k = first; k <= last; ++k) {
        const lkrn_shift_update::Value_Update u = lkrn_shift_update::Update_Value(
            at.value(a, k), at.param_number(a, k), at.code(a, k), t::R_an, count);
        rs::Sigma_Scratch[ix(k)] = u.sigma;
        rs::Shift_Scratch[ix(k)] = u.shift;
        // Keeps a copy because the next atom overwrites the scratch arrays. A rigid atom updates
        // kinds 9 to 15 and so stores only 13 to 15; its slots for 16 to 18 may hold older
        // numbers, and block_three does not read them.
        if (k >= 13 && k <= 18)
            block1_sd[ix(a)][ix(k - 12)] = {u.sigma, u.shift};
    }
}

// The guarded update of one form-factor kind: a proposed change above 10 in
// size keeps the value for the cycle, with shift and sigma 0.
void update_form_factor_kind(int a, int k, int &count) {
    auto &at = t::Atom_Param_Table;
    auto &w = lkrn_work_arrays::Work_Arrays;
    const int n = at.param_number(a, k);
    const float m = at.code(a, k);
    float &v = at.value(a, k);
    // Both entries start at zero so that each early return leaves a kind that prints with no shift
    // and no sigma.
    rs::Sigma_Scratch[ix(k)] = 0.0f;
    rs::Shift_Scratch[ix(k)] = 0.0f;
    // A number below 1 means no entry of VX belongs to this kind. The upper test keeps the read of
    // VX below inside the vector; in either case the stored value stays as it is.
    if (n < 1 || static_cast<size_t>(n) > w.VX.size())
        return;
    // The change is worked out ahead of the update so that it can be judged before the value is
    // touched. With R_an 0.5, a code of 1 and a VX entry of 30, d is 15 and the guard acts; a
    // change of exactly 10 still passes.
    const float d = t::R_an * m * w.VX(ix(n));
    if (std::fabs(d) > 10.0f) {
        lkrn_front_end::Write_Message(
            " Warning! A form-factor parameter is undergoing a crazy variation!");
        lkrn_front_end::Write_Message(" Program is fixing such parameter to its previous value! ");
        rt::write_unit(
            7, "(/,a,/,a)",
            {" ----> Warning! Some form-factor parameter is undergoing a crazy variation!",
             "       Program is fixing such parameter to its previous value (s.d. unreliable)"});
        // On the guarded path Update_Value is not called. The limited step gets a shift of 0
        // instead, and only for a number that lies within both the refined count and NUMPAR.
        if (t::Nre != 0 && n <= lkrn_run_globals::Refined_Parameter_Count &&
            static_cast<size_t>(n) <= w.NUMPAR.size())
            lkrn_shift_update::Apply_Shift_Limited(v, 0.0f, m, n, count, t::R_an);
        // The parameter is still recorded, with zero shift and sigma, so the guarded path leaves
        // an entry for n as well.
        lkrn_shift_update::Record_Value(n, m, v, 0.0f, 0.0f);
        return;
    }
    const lkrn_shift_update::Value_Update u =
        lkrn_shift_update::Update_Value(v, n, m, t::R_an, count);
    rs::Sigma_Scratch[ix(k)] = u.sigma;
    rs::Shift_Scratch[ix(k)] = u.shift;
}

// Appends value, shift and sigma of one kind in the column order of the listing. One factor scales
// all three, since a change of unit applies equally to a value, its shift and its error.
void triples(rt::OutList &o, const Atom_View &v, int k, float f = 1.0f) {
    o.add(v.v(k) * f).add(v.d(k) * f).add(v.s(k) * f);
}

// Block 1 for a rigid-body atom.
void rigid_atom_lines(int a, const std::array<float, 3> &f, bool listing, bool full) {
    const Atom_View v{a};
    const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
    // A flag above 0 means the angles are stored in radians and printed in degrees; otherwise they
    // are printed as stored.
    const bool degrees = rs::Rigid_Angle_Flag[ix(a)] > 0;
    const int code = t::KIND[ix(a)];
    // Leaves without printing when the code is outside 0 to 3. The caller has already updated
    // kinds 9 to 15 by then, so only the output is skipped.
    if (degrees && (code < 0 || code > 3))
        return;
    // Factors of kinds 10 and 11 (the angles of the internal coordinates).
    float f10 = 1.0f, f11 = 1.0f;
    if (degrees) {
        // The code decides which of the two coordinates is an angle: 0 and 3 convert both, 1
        // converts neither, and 2 converts kind 10 only. A stored 1.5708 that is converted prints
        // as 90.000.
        f10 = code == 1 ? 1.0f : Deg;
        f11 = code == 0 || code == 3 ? Deg : 1.0f;
    }
    if (listing) {
        rt::OutList o;
        o.add(label);
        triples(o, v, 9);
        triples(o, v, 10, f10);
        triples(o, v, 11, f11);
        // With the angle flag 0 or less every kind is listed as stored.
        triples(o, v, 12, degrees ? f[0] : 1.0f);
        triples(o, v, 13, degrees ? f[1] : 1.0f);
        triples(o, v, 14, degrees ? f[2] : 1.0f);
        triples(o, v, 15, degrees ? Deg : 1.0f);
        // The two formats differ only in decimals: converted angles get three and the rest six.
        // They must keep step with the order of the triples above, three kinds on each of the
        // first two lines and kind 15 on the third.
        rt::write_unit(7,
                       degrees ? "(1x,a,3f10.6,6f10.3,/,7x,9f10.6,/,7x,3f10.3,6f10.6,/,7x,9f10.6)"
                               : "(1x,a,9f10.6,/,7x,9f10.6,/,7x,9f10.6,/,7x,9f10.6)",
                       o);
    }
    if (!full)
        return;
    // Without the angle flag the summary gives the seven values first and then the seven sigmas.
    // Six values fill the first line, and the seventh opens the second line ahead of the sigmas.
    if (!degrees) {
        rt::write_unit(8, "(1x,a,6(1x,f9.5),/,7x,8(1x,f9.5))",
                       {label, v.v(9), v.v(10), v.v(11), v.v(12) * f[0], v.v(13) * f[1],
                        v.v(14) * f[2], v.v(15), v.s(9), v.s(10), v.s(11), v.s(12) * f[0],
                        v.s(13) * f[1], v.s(14) * f[2], v.s(15)});
        return;
    }
    // With the flag set the order changes to pairs of value and sigma, so that each pair can share
    // the number of decimals that suits a length or an angle.
    rt::write_unit(8, "(1x,a,2(1x,f9.5),4(1x,f9.3),/,7x,6(1x,f9.5),2(1x,f9.3))",
                   {label, v.v(9), v.s(9), v.v(10) * f10, v.s(10) * f10, v.v(11) * f11,
                    v.s(11) * f11, v.v(12) * f[0], v.s(12) * f[0], v.v(13) * f[1], v.s(13) * f[1],
                    v.v(14) * f[2], v.s(14) * f[2], v.v(15) * Deg, v.s(15) * Deg});
}

// Prints the six betas of one atom, whose sigmas and shifts must already be in the scratch arrays.
// The listing shows them as stored, the summary multiplied by 10000.
void beta_atom_lines(int phase, int a, bool listing, bool full) {
    const Atom_View v{a};
    const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
    if (listing) {
        rt::OutList o;
        o.add(label);
        for (int k = 13; k <= 18; ++k)
            triples(o, v, k);
        rt::write_unit(7, "(1x,a,9f10.6,/,7x,9f10.6)", o);
    }
    if (!full)
        return;
    rt::OutList o;
    o.add(label);
    std::array<float, 6> b{};
    for (int k = 13; k <= 18; ++k) {
        // Kind 13 lands in b[0] and kind 18 in b[5], the order U_Eigen_Analysis expects. A beta of
        // 0.0123 becomes 123.0, and the eigen-analysis takes the factor of 10000 out again.
        b[ix(k - 12)] = v.v(k) * 10000.0f;
        o.add(b[ix(k - 12)]);
    }
    for (int k = 13; k <= 18; ++k)
        o.add(v.s(k) * 10000.0f);
    rt::write_unit(8, "(1x,a,1x,6f8.1,/,8x,6f8.1)", o);
    // Runs only with full set, but writes to unit 7 whether or not listing is set.
    U_Eigen_Analysis(phase, b);
}

// Block 1: betas or rigid-body internal coordinates. Returns whether it ran.
bool block_one(int phase, int offset, int nat, const lkrn_atom_results::Phase_Kind &kind,
               const std::array<float, 3> &f, int &count, bool listing, bool full) {
    const int level = t::Extra_Lines_Mark[ix(phase)];
    // A single atom with N_t equal to 3 in a magnetic phase is enough to run the block for the
    // whole phase, even when the level alone would not.
    bool type3 = false;
    if (kind.magnetic)
        for (int a = offset + 1; a <= offset + nat; ++a)
            type3 = type3 || t::N_t[ix(a)] == 3;
    if (!kind.atoms_listed || !(level == 1 || level == 3 || level == 4 || type3))
        return false;
    // Only the headings depend on a refined pattern. The update and the atom lines below run
    // either way.
    if (lkrn_atom_results::Any_Pattern_Refined()) {
        if (kind.rigid) {
            if (listing)
                rt::write_unit(7, "(/,2a,/,2a,/,a,/)",
                               {" Atom        r9       dr9       sr9",
                                "     the10      dt10      st10     phi11      dP11      sP11",
                                "           Xo12      dX12      sX12      Yo13      dY13      sY13",
                                "      Zo14      dZ14      sZ14",
                                "          Chi15      dC15      sC15"});
            if (full)
                rt::write_unit(
                    8, "(/,a,/,/,a,/,a,/)",
                    {" =>  Rigid Body parameters (internal coordinates, Xo,Yo,Zo and CHI_RGB):",
                     " Name     r9     the10     phi11      Xo12      Yo13      Zo14     Chi15",
                     "         sr9      sr10      sp11      sX12      sY13      sZ14      sC15"});
        } else {
            if (listing)
                rt::write_unit(
                    7, "(/,2a,/,2a)",
                    {" Atom         B11      DB11      SB11       B22      DB22",
                     "      SB22       B33      DB33      SB33",
                     "              B12      DB12      ",
                     "SB12       B13      DB13      SB13       B23      DB23      SB23"});
            if (full)
                rt::write_unit(8, "(/,a,/,/,a,/,a,/)",
                               {" =>   Anisotropic Betas*1E04",
                                " Name        B11     B22     B33     B12     B13     B23  ",
                                "            sB11    sB22    sB33    sB12    sB13    sB23  "});
        }
    }
    for (int a = offset + 1; a <= offset + nat; ++a) {
        // Cleared for each atom so that a kind not updated here reads as zero and not as the
        // previous atom's result.
        rs::Sigma_Scratch.fill(0.0f);
        rs::Shift_Scratch.fill(0.0f);
        if (kind.rigid) {
            update_kinds(a, 9, 15, count);
            rigid_atom_lines(a, f, listing, full);
        } else {
            update_kinds(a, 13, 18, count);
            beta_atom_lines(phase, a, listing, full);
        }
    }
    // True means that the kinds of this block have had their shift, even if nothing was printed or
    // the phase has no atoms. block_three relies on this to choose its first kind.
    return true;
}

// Block 3: form-factor parameters. Kinds that block 1 already shifted in this
// call (the betas, or Yo, Zo, Chi of a rigid body) keep that one shift.
void block_three(int offset, int nat, const lkrn_atom_results::Phase_Kind &kind, bool block1,
                 int &count, bool listing, bool full) {
    if (listing) {
        rt::write_unit(7, "(/,1x,a,/)",
                       {"=>", lkrn_text::trimmed_right("Form-Factor Parameters and ADPs:")});
        rt::write_unit(7, "(/,1x,a)",
                       {lkrn_text::trimmed_right(
                           "Atom      f1,3..     df1,3..     sf1,3..      f2,4..     df2,4.. "
                           "    sf2,4..")});
        rt::write_unit(7, "(/,1x,a,/)",
                       {lkrn_text::trimmed_right(
                           "Atom      beta11    dbeta11    sbeta11   .... beta23    dbeta23 "
                           "     sbeta23")});
    }
    if (full) {
        rt::write_unit(8, "(/,1x,a,a,/)", {"=>", "Form-Factor Parameters and ADPs:"});
        for (const char *h :
             {"Atom        f1        f2        f3        f4        f5        f6        f7",
              "           sf1       sf2       sf3       sf4       sf5       sf6       sf7",
              "            f8        f9       f10       f11       f12       f13       f14",
              "           sf8       sf9      sf10      sf11      sf12      sf13      sf14",
              "         bet11     bet22     bet33     bet12     bet13     bet23",
              "        sbet11    sbet22    sbet33    sbet12    sbet13    sbet23"})
            rt::write_unit(8, "(a)", {lkrn_text::trimmed_right(h)});
    }
    // First kind that still needs its shift. After block 1 a rigid atom has had 13 to 15, so the
    // work starts at 16; after the betas it starts at 19. Starting lower would apply a shift
    // twice.
    const int first_own = !block1 ? 13 : (kind.rigid ? 16 : 19);
    for (int a = offset + 1; a <= offset + nat; ++a) {
        // Atoms of a rigid-body phase with N_t below 4 get neither an update nor any output in
        // this block.
        if (kind.rigid && t::N_t[ix(a)] < 4)
            continue;
        rs::Sigma_Scratch.fill(0.0f);
        rs::Shift_Scratch.fill(0.0f);
        // Brings back the sigmas and shifts of the kinds already done, because block 1 has run
        // through every atom since and the scratch arrays no longer hold this one. The table
        // values need no such step, as they are read live.
        for (int k = 13; k < first_own; ++k) {
            rs::Sigma_Scratch[ix(k)] = block1_sd[ix(a)][ix(k - 12)][0];
            rs::Shift_Scratch[ix(k)] = block1_sd[ix(a)][ix(k - 12)][1];
        }
        for (int k = first_own; k <= 64; ++k)
            update_form_factor_kind(a, k, count);
        const Atom_View v{a};
        const std::string label = lkrn_text::fit(t::Atom[ix(a)], 6);
        if (listing) {
            rt::OutList o;
            o.add(label);
            for (int k = 13; k <= 32; ++k)
                triples(o, v, k);
            rt::write_unit(7, "(1x,a,6f12.6,/,6(7x,6f12.6,/))", o);
        }
        if (full) {
            rt::OutList o;
            o.add(label);
            // Kind 19 is f1 and kind 32 is f14. Each half goes out as seven values followed by
            // their seven sigmas, to match the heading lines.
            for (int k = 19; k <= 25; ++k)
                o.add(v.v(k));
            for (int k = 19; k <= 25; ++k)
                o.add(v.s(k));
            for (int k = 26; k <= 32; ++k)
                o.add(v.v(k));
            for (int k = 26; k <= 32; ++k)
                o.add(v.s(k));
            rt::write_unit(8, "(1x,a,7(1x,f9.5),/,3(7x,7(1x,f9.5),/))", o);
        }
        // Trimmed and put in upper case so that the comparisons below do not depend on padding or
        // case.
        const std::string typ = lkrn_text::upper(lkrn_text::trim(t::Typ[ix(a)]));
        bool moment = false;
        float m = 0.0f, sm = 0.0f;
        if (typ == "MULT") {
            if (listing) {
                rt::OutList o;
                // Eighteen kinds with three numbers each give 54 numbers, which fill the nine
                // lines of six in the format.
                for (int k = 33; k <= 50; ++k)
                    triples(o, v, k);
                rt::write_unit(7, "(9(5x,6f12.6,/))", o);
            }
            if (full) {
                rt::OutList o;
                // Two groups of seven kinds, 33 to 39 and 40 to 46, give four lines of seven. The
                // last four kinds, 47 to 50, follow as two lines of four.
                for (int g : {33, 40}) {
                    for (int k = g; k < g + 7; ++k)
                        o.add(v.v(k));
                    for (int k = g; k < g + 7; ++k)
                        o.add(v.s(k));
                }
                for (int k = 47; k <= 50; ++k)
                    o.add(v.v(k));
                for (int k = 47; k <= 50; ++k)
                    o.add(v.s(k));
                rt::write_unit(8, "(4(5x,7(1x,f9.5),/),2(5x,4(1x,f9.5),/))", o);
            }
            moment = true;
            // For this type the moment is the sum f1 + f3. The sigmas are added directly and not
            // in quadrature: 0.02 and 0.01 give 0.03, which bounds the error of the sum whatever
            // the correlation of the two.
            m = v.v(19) + v.v(21);
            sm = v.s(19) + v.s(21);
        } else if (typ == "DIPO" || typ == "DISP" || typ == "QUAD" || typ == "HXAP") {
            // For these types f1 alone is the moment. Any other type leaves the flag false and
            // prints no moment line.
            moment = true;
            m = v.v(19);
            sm = v.s(19);
        }
        // This test stands apart from the type name, so an atom can get the beta lines in addition
        // to its form-factor lines.
        if (t::N_t[ix(a)] == 5) {
            if (listing) {
                rt::OutList o;
                o.add(label);
                for (int k = 13; k <= 18; ++k)
                    triples(o, v, k);
                rt::write_unit(7, "(1x,a,6f12.6,/,6(7x,6f12.6,/))", o);
            }
            if (full) {
                rt::OutList o;
                o.add(label);
                for (int k = 13; k <= 18; ++k)
                    o.add(v.v(k));
                for (int k = 13; k <= 18; ++k)
                    o.add(v.s(k));
                rt::write_unit(8, "(1x,a,6(1x,f9.5),/,3(5x,6(1x,f9.5),/))", o);
            }
        }
        if (moment) {
            const rt::OutList o{"Magnetic Moment: ", m, " (+/- ", sm, ") Bohr magnetons"};
            if (listing)
                rt::write_unit(7, "(8x,a,f10.4,a,f10.4,a,/)", o);
            if (full)
                rt::write_unit(8, "(8x,a,f10.4,a,f10.4,a,/)", o);
        }
    }
}

} // namespace

// Expects a phase number from 1 and the count of atoms that precede the phase. The values in the
// atom table change even if both listing and full are false, so a second call in the same cycle
// would run the updates again.
void Write_Anisotropic_Results(int phase, int atom_offset, int &count, bool listing, bool full) {
    const lkrn_atom_results::Phase_Kind kind = lkrn_atom_results::Classify_Phase(phase);
    // Keeps the atom loops inside the tables: with room for only 4 more atoms, a Nat of 10 is cut
    // to 4. The offset must not exceed Max_Atoms, since std::clamp needs its lower bound to be no
    // greater than its upper one.
    const int nat = std::clamp(t::Phase_Header[ix(phase)].Nat, 0, t::Max_Atoms - atom_offset);
    const int layer = t::Phase_Commands[ix(phase)].Layer_Kind;
    const auto &cell = t::Phase_Cell_Type[ix(phase)].cell;
    std::array<float, 3> f{1.0f, 1.0f, 1.0f};
    // A layer kind of 1, 2 or 3 turns the fraction along that one axis into a length. With kind 3
    // and a third cell length of 20, f is {1, 1, 20} and a z of 0.25 prints as 5.0.
    if (layer >= 1 && layer <= 3)
        f[ix(layer)] = cell[ix(layer)];
    // Must come before block_three, which needs both the returned flag and the numbers saved in
    // block1_sd.
    const bool block1 = block_one(phase, atom_offset, nat, kind, f, count, listing, full);
    const int level = t::Extra_Lines_Mark[ix(phase)];
    if (kind.atoms_listed && (level == 3 || level == 4))
        block_three(atom_offset, nat, kind, block1, count, listing, full);
}

// Turns the betas into a displacement tensor in orthogonal axes and diagonalises it. Example: b[0]
// = 20 stands for a beta of 0.002; with M diagonal and M(0,0) = 10, U(0,0) is 1.0132, Uc(0,0) is
// 101.32, and the eigenvalue after rescaling is 0.01013, an amplitude of 0.1007.
void U_Eigen_Analysis(int phase, const std::array<float, 6> &b) {
    using lkrn_vec3::Mat3;
    using lkrn_vec3::Vec3;
    const auto &cell = t::Phase_Cell_Type[ix(phase)];
    const Mat3 &M = cell.Cr_Orth_cel;
    const float tp2 = 1.0f / (2.0f * 9.869604401089358f);
    Mat3 U{};
    U(0, 0) = b[0] * tp2;
    U(1, 1) = b[1] * tp2;
    U(2, 2) = b[2] * tp2;
    // Off-diagonal terms fill both halves, because the product below and the diagonalisation work
    // on a full symmetric matrix.
    U(0, 1) = U(1, 0) = b[3] * tp2;
    U(0, 2) = U(2, 0) = b[4] * tp2;
    U(1, 2) = U(2, 1) = b[5] * tp2;
    Mat3 Uc{};
    for (size_t i = 0; i < 3; ++i)
        for (size_t j = 0; j < 3; ++j) {
            // Forms M U M-transposed, the tensor rule for a change of axes; the second M is
            // therefore indexed (j, l) and not (l, j).
            float s = 0.0f;
            for (size_t k = 0; k < 3; ++k)
                for (size_t l = 0; l < 3; ++l)
                    s += M(i, k) * U(k, l) * M(j, l);
            Uc(i, j) = s;
        }
    Vec3 lambda{};
    Mat3 e{};
    lkrn_math_3d::matrix_diageigen(Uc, lambda, e);
    // Takes out the factor of 10000 carried by the input. A common factor does not alter the
    // eigenvectors, so only the eigenvalues are rescaled.
    for (auto &x : lambda)
        x *= 1.0E-4f;
    rt::write_unit(7, "(/,a)", {"    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)"});
    for (size_t i = 0; i < 3; ++i)
        rt::write_unit(7, "(5x,f10.5,a,3(1x,f10.5))",
                       {lambda[i], "          ----", e(0, i), e(1, i), e(2, i)});
    bool marked = false;
    Vec3 rho{};
    for (size_t i = 0; i < 3; ++i) {
        // Each negative eigenvalue prints its own message and leaves its amplitude at 0, since it
        // has no real square root. An eigenvalue of exactly 0 is accepted.
        if (lambda[i] < 0.0f) {
            rt::write_unit(7, "(/,a)", {"   -> Matrix U non-positive definite! "});
            marked = true;
        } else {
            rho[i] = std::sqrt(lambda[i]);
        }
    }
    // The mean of the eigenvalues is a third of the trace, so it does not depend on their order.
    // Negative ones count too, and this value is printed even for a marked tensor.
    const float ueq = (lambda[0] + lambda[1] + lambda[2]) / 3.0f;
    rt::write_unit(7, "(/,a,f8.4)", {"    Isotropic temperature factor Uequiv(A**2): ", ueq});
    rt::write_unit(
        7, "(a,f8.4,/)",
        {"    Isotropic temperature factor Bequiv(A**2): ", 8.0f * 9.869604401089358f * ueq});
    // Amplitudes and angles are left out for the whole atom if even one eigenvalue is negative.
    if (marked)
        return;
    rt::write_unit(7, "(a)", {"     R.M.S. in ANGSTROMS ------       Angles with A, B, C"});
    for (size_t i = 0; i < 3; ++i) {
        std::array<float, 3> ang{};
        for (size_t j = 0; j < 3; ++j) {
            // Column j of M is cell axis j in the orthogonal frame; divided by its length it is a
            // unit vector, so its product with eigenvector i is a cosine. A length of 0 adds
            // nothing and leaves the cosine at 0, a right angle.
            const float len = cell.cell[j];
            float c = 0.0f;
            for (size_t r = 0; r < 3; ++r)
                c += (len != 0.0f ? M(r, j) / len : 0.0f) * e(r, i);
            // Rounding can push the cosine of parallel directions slightly past 1, where the arc
            // cosine is undefined, hence the clamp.
            ang[j] = lkrn_math_general::acosd_sp(std::clamp(c, -1.0f, 1.0f));
        }
        rt::write_unit(7, "(5x,f10.5,a,3(1x,f10.3))",
                       {rho[i], "          ----", ang[0], ang[1], ang[2]});
    }
    rt::write_unit(7, "(a)", {" "});
}

} // namespace lkrn_anisotropic_results

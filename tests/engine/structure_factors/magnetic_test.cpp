// Magnetic_Sf_Components and its fast form: the hand-computed single-moment
// cases, the moment-phase reduction, the propagation-vector filters and signs,
// derivatives of slots 1-12 against central differences (component and
// spherical forms, domains, centric sums), and the fast form against the full.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/model/run_state.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

// Zeroes the marks of every phase. A set mark makes the structure factor routine reuse the moment
// data it prepared earlier, so call this after changing a moment, a magnetic matrix or a filter,
// or the next sum still uses the old values.
void clear_magnetic_marks() {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// Magnetic species 1 of pattern 1 with f_m = 1 at every s.
void unit_form_factor() {
    // The record is read as three amplitude and exponent pairs followed by a constant. With the
    // amplitudes at zero only the constant f[6] is left, which makes the factor independent of ss.
    auto &rec = t::Form_Factor_Tables[0][0];
    rec = {};
    rec.f[6] = 1.0f;
}

// Cubic a 4, one atom at the origin, one operator, one matrix (+1, phase 0).
void single_moment(int jbt, const Vec3 &R) {
    clear_tables();
    clear_magnetic_marks();
    set_phase_group(1, "P 1");
    set_phase_cell(1, {4, 4, 4, 90, 90, 90});
    const auto i = std::size_t{0};
    // Jbt selects how the moment slots are read: 1 and 10 take components, and a negative value
    // takes the spherical form.
    t::Phase_Header[i].Jbt = jbt;
    t::Phase_Header[i].Nat = 1;
    t::Phase_Symmetry[i].Nsym = 1;
    t::Phase_Symmetry[i].Cen = 1;
    t::Phase_Symmetry[i].MagMat = 1;
    t::Nfact[i] = 1;
    t::Afact[i] = 1;
    t::Propagation_Vectors[i] = {};
    t::Minus_K_Equivalent[i].clear();
    t::Magnetic_Matrices[i] = {};
    t::Magnetic_Matrices[i].code[0][0] = 1;
    t::Magnetic_Matrices[i].phase[0][0] = 0;
    t::Time_Reversal_Symbols[i].fill(1);
    t::Phase_Header[i].Hel = 0;
    unit_form_factor();
    set_atom(1, {"M1", "", {0, 0, 0}, 1, 0, {}}, 0);
    t::N_t[0] = 1;
    t::Mag[0] = 1;
    t::Vek[0] = 0;
    // The index is one-based: 1 points at Form_Factor_Tables[0][0], the record filled by
    // unit_form_factor. A negative index marks an MPOL atom instead.
    t::Species_Index[0][0][1] = 1;
    // Slots 6 to 8 take R: three components for a positive Jbt, or modulus and two angles for a
    // negative one. Slot 12 holds the moment phase in turns.
    auto &at = t::Atom_Param_Table;
    for (int k = 0; k < 3; ++k)
        at.value(1, 6 + k) = R[static_cast<std::size_t>(k)];
}

// Evaluates reflection 1 of phase 1 with Nsym and Nat taken from the phase records, so a test only
// has to edit the tables first. The default ss belongs to h = (1,0,0) in the cubic cell: 1/(4 d^2)
// = 1/(4 * 16) = 0.015625. ss is passed separately from h, so a caller that changes one must
// change the other itself if they are to agree.
float magnetic(int icent = 1, const sfac::Magnetic_Options &opt = {}, const Vec3 &h = {1, 0, 0},
               float ss = 0.015625f) {
    // Starts at an impossible value, so a call that leaves F2 unwritten cannot pass as a zero
    // intensity.
    float F2 = -1;
    sfac::Magnetic_Sf_Components(1, 1, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0,
                                 icent, h, ss, F2, opt);
    return F2;
}

TEST(Magnetic, SingleMomentProjectedPerpendicularToTheScatteringVector) {
    allocate_arrays();
    // The moment is perpendicular to h and counts in full: 0.269542^2 = 0.0726529, where 0.269542
    // is the amplitude of a unit moment with unit form factor.
    single_moment(1, {0, 0, 1});
    EXPECT_NEAR(magnetic(), 0.0726529f, 1e-7f);
    // This is a reference into the shared work array, so each later check through it sees the
    // result of the latest call. The first index is the vector component, the second the
    // zero-based reflection.
    const auto &mhv = wa::Reflection_Arrays.Mhv;
    EXPECT_EQ(mhv(0, 0), std::complex<float>(0, 0));
    EXPECT_EQ(mhv(1, 0), std::complex<float>(0, 0));
    EXPECT_NEAR(mhv(2, 0).real(), 0.269542f, 1e-7f);
    EXPECT_EQ(mhv(2, 0).imag(), 0.0f);
    // A moment parallel to h is projected out entirely and leaves no intensity.
    single_moment(1, {1, 0, 0});
    EXPECT_NEAR(magnetic(), 0.0f, 1e-7f);
    // Only the part along h is removed. The remaining unit component along b gives the same
    // intensity as the moment along z.
    single_moment(1, {1, 1, 0});
    EXPECT_NEAR(magnetic(), 0.0726529f, 1e-7f);
    // Type 10, centric: 0.134771 and doubled cosine sums give the same.
    single_moment(10, {0, 0, 1});
    EXPECT_NEAR(magnetic(2), 0.0726529f, 1e-7f);
    EXPECT_EQ(mhv(2, 0).imag(), 0.0f);
    // Spherical form: Rm 1 along z.
    single_moment(-1, {1, 0, 0});
    EXPECT_NEAR(magnetic(), 0.0726529f, 1e-6f);
    // No atom passing the filters.
    single_moment(1, {0, 0, 1});
    // An atom with N_t 2 is skipped by the magnetic sum. The previous call left a nonzero Mhv, so
    // the zeros below show that the result is overwritten even when no atom contributes.
    t::N_t[0] = 2;
    EXPECT_EQ(magnetic(), 0.0f);
    EXPECT_EQ(mhv(2, 0), std::complex<float>(0, 0));
}

TEST(Magnetic, RefinedMomentPhaseIsReducedAndWrittenBack) {
    allocate_arrays();
    single_moment(1, {0, 0, 1});
    auto &at = t::Atom_Param_Table;
    // Each case holds the phase put into slot 12, its parameter number (0 means not refined) and
    // the value expected in the table after the call.
    struct Case {
        float given;
        int np;
        float kept;
    };
    // Whole turns are dropped towards zero, so the sign is kept: 1.25 becomes 0.25 and -1.75
    // becomes -0.75, not 0.25. With parameter number 0 the value 1.25 stays as given.
    for (const Case &c : {Case{1.25f, 1, 0.25f}, Case{-1.75f, 1, -0.75f}, Case{1.25f, 0, 1.25f}}) {
        clear_magnetic_marks();
        at.value(1, 12) = c.given;
        at.param_number(1, 12) = c.np;
        magnetic();
        EXPECT_FLOAT_EQ(at.value(1, 12), c.kept) << c.given;
    }
    at.param_number(1, 12) = 0;
    // With the mark set the store is not refilled: a change of the moment is
    // seen only after the mark is cleared.
    at.value(1, 8) = 2.0f;
    // Slot 12 still holds 1.25 from the last case, but with a single atom a common phase does not
    // change the intensity.
    EXPECT_NEAR(magnetic(), 0.0726529f, 1e-7f);
    clear_magnetic_marks();
    // Doubling the moment from 1 to 2 multiplies the intensity by 2^2 = 4.
    EXPECT_NEAR(magnetic(), 4.0f * 0.0726529f, 1e-6f);
}

// Propagation-vector filters and the sign sk: a moment phase of 1/4 turn
// turns the structure factor by -/+ 90 degrees (sk), seen in Mhv.
TEST(Magnetic, PropagationVectorFiltersAndSigns) {
    allocate_arrays();
    single_moment(1, {0, 0, 1});
    auto &ra = wa::Reflection_Arrays;
    auto &pv = t::Propagation_Vectors[0];
    pv.Nvk = 4;
    pv.Mark = 'Y';
    pv.k.assign(4, Vec3{0.5f, 0, 0});
    // One flag per propagation vector, so the list must be as long as Nvk.
    t::Minus_K_Equivalent[0] = {1, 1, 1, 1};
    struct Case {
        int vek, kidx;
        char mark;
        bool contributes;
    };
    // With four vectors, Vek -2 accepts indices 2 and 3 under Mark 'N', while index 4 passes only
    // under Mark 'Y'. A positive Vek accepts its own index: 3 passes and 4 does not, even with
    // 'Y'. Vek 0 does not restrict the atom.
    for (const Case &c : {Case{-2, 4, 'Y', true}, Case{-2, 4, 'N', false}, Case{-2, 3, 'N', true},
                          Case{-2, 2, 'N', true}, Case{3, 4, 'Y', false}, Case{3, 3, 'Y', true},
                          Case{0, 1, 'Y', true}}) {
        pv.Mark = c.mark;
        t::Vek[0] = c.vek;
        // No k_index option is given in this loop, so the routine takes the propagation vector
        // index of the reflection from here.
        ra.IHKL(0, 0) = c.kidx;
        clear_magnetic_marks();
        EXPECT_EQ(magnetic() > 0.0f, c.contributes) << c.vek << " " << c.kidx << " " << c.mark;
    }
    // Nvk 2: kidx 1 gives sk -1; kidx 2 gives +1 when -k is not equivalent.
    pv.Nvk = 2;
    pv.Mark = 'N';
    t::Vek[0] = 0;
    t::Atom_Param_Table.value(1, 12) = 0.25f;
    // sk is the expected sign of the phase and w the expected weight of the amplitude.
    struct Sign_Case {
        int kidx, mke, hel;
        float sk, w;
    };
    // The weight is 1/2 when -k is not equivalent or when Hel is 1, and 1 otherwise. The second
    // row therefore expects +1 * 0.5 * 0.269542 = 0.134771 in the imaginary part, the first
    // -0.269542.
    for (const Sign_Case &c : {Sign_Case{1, 1, 0, -1, 1}, Sign_Case{2, 0, 0, 1, 0.5f},
                               Sign_Case{2, 1, 0, -1, 1}, Sign_Case{2, 1, 1, -1, 0.5f}}) {
        // Both entries get the same flag, so a row does not depend on which of the two vectors is
        // looked up.
        t::Minus_K_Equivalent[0] = {c.mke, c.mke};
        t::Phase_Header[0].Hel = c.hel;
        const int k = c.kidx;
        clear_magnetic_marks();
        float F2 = 0;
        sfac::Magnetic_Options o;
        // The option takes precedence over IHKL, which still holds 1 from the last filter case;
        // the rows with index 2 would otherwise be evaluated as index 1. It is a pointer, so k has
        // to stay alive until the call returns.
        o.k_index = &k;
        sfac::Magnetic_Sf_Components(1, 1, 1, 1, 1, 0, 1, Vec3{1, 0, 0}, 0.015625f, F2, o);
        // exp(2 pi i sk / 4) = i sk
        EXPECT_NEAR(ra.Mhv(2, 0).real(), 0.0f, 1e-6f);
        EXPECT_NEAR(ra.Mhv(2, 0).imag(), c.sk * c.w * 0.269542f, 1e-6f) << c.kidx << c.mke;
    }
    // No propagation vectors: kidx 0 reads no entry and counts as -k equivalent.
    pv.Nvk = 0;
    // The quarter-turn phase and Hel 1 are carried over from the last sign row. The full weight is
    // nevertheless expected below, so the halving for Hel does not apply without propagation
    // vectors.
    t::Minus_K_Equivalent[0].clear();
    ra.IHKL(0, 0) = 0;
    clear_magnetic_marks();
    magnetic();
    EXPECT_NEAR(ra.Mhv(2, 0).imag(), -0.269542f, 1e-6f);
}

// A general magnetic phase: oblique cell, two atoms, four operators with their
// own matrices and phases, a propagation vector, anisotropic factors.
void general_phase(int jbt) {
    clear_tables();
    clear_magnetic_marks();
    set_phase_group(1, "P 2/m");
    set_phase_cell(1, {5.2f, 6.1f, 4.7f, 90, 104, 90});
    const std::size_t i = 0;
    t::Phase_Header[i].Jbt = jbt;
    t::Phase_Header[i].Nat = 2;
    t::Phase_Symmetry[i].Nsym = 2;
    t::Phase_Symmetry[i].MagMat = 2;
    t::Nfact[i] = 1;
    t::Afact[i] = 1;
    t::Phase_Header[i].Hel = 0;
    t::Time_Reversal_Symbols[i].fill(1);
    auto &mm = t::Magnetic_Matrices[i];
    mm = {};
    // The first index is the matrix set an atom picks through Mag, the second the operator. The
    // magnitude is a one-based entry of the rotation table and the sign carries the time reversal,
    // so -3 is entry 3 with the moment reversed.
    mm.code[0][0] = 1;
    mm.code[0][1] = -3;
    mm.code[1][0] = 1;
    mm.code[1][1] = 3;
    mm.phase[0][1] = 0.25f;
    mm.phase[1][1] = -0.1f;
    auto &pv = t::Propagation_Vectors[i];
    pv.Nvk = 1;
    pv.Mark = 'N';
    pv.k = {Vec3{0.5f, 0, 0.25f}};
    t::Minus_K_Equivalent[i] = {0};
    auto &rec = t::Form_Factor_Tables[0][0];
    rec = {};
    rec.f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
    set_atom(1,
             {"Fe1",
              "",
              {0.12f, 0.31f, 0.27f},
              0.8f,
              0.4f,
              {0.003f, 0.002f, 0.004f, 0.0005f, -0.0004f, 0.0003f}},
             0);
    set_atom(2, {"Fe2", "", {0.61f, 0.05f, 0.83f}, 0.0f, 0.7f, {}}, 0);
    auto &at = t::Atom_Param_Table;
    // Seven values per atom fill slots 6 to 12 in order. The last one is the moment phase, kept
    // inside one turn so that the reduction of a refined phase leaves it unchanged.
    const std::array<std::array<float, 7>, 2> mom{{{1.2f, -0.7f, 2.1f, 0.3f, 0.5f, -0.4f, 0.13f},
                                                   {0.9f, 1.4f, -0.6f, -0.2f, 0.1f, 0.6f, -0.3f}}};
    for (int a = 1; a <= 2; ++a) {
        const auto ai = static_cast<std::size_t>(a - 1);
        t::N_t[ai] = a == 1 ? 3 : 1;
        // Atom 1 uses the first matrix set and atom 2 the second, so both rows of codes and phases
        // take part in the sum.
        t::Mag[ai] = a;
        t::Vek[ai] = 0;
        t::Species_Index[0][ai][1] = 1;
        for (int k = 0; k < 7; ++k)
            at.value(a, 6 + k) = mom[ai][static_cast<std::size_t>(k)];
        // The spherical form reads the same slots differently, so slots 6 to 11 are replaced.
        // Slots 7, 8, 10 and 11 become angles: atom 1 gets 50 and 55 in slots 7 and 8, atom 2 gets
        // 70 and 40. Slot 12 keeps its phase.
        if (jbt < 0) {
            at.value(a, 6) = 2.3f;
            at.value(a, 7) = 30.0f + 20.0f * static_cast<float>(a);
            at.value(a, 8) = 70.0f - 15.0f * static_cast<float>(a);
            at.value(a, 9) = a == 1 ? 0.8f : 0.0f;
            at.value(a, 10) = 110.0f;
            at.value(a, 11) = 40.0f;
        }
    }
}

// Returns (f(v0 + d) - f(v0 - d)) / 2d for one table slot. The slot is changed in place because f
// reads the live table, and it is restored before returning.
float central(int atom, int slot, const std::function<float()> &f) {
    float &v = t::Atom_Param_Table.value(atom, slot);
    const float v0 = v;
    const bool angle =
        t::Phase_Header[0].Jbt < 0 && (slot == 7 || slot == 8 || slot == 10 || slot == 11);
    // The step follows the scale of the parameter. Positions and the moment phase enter through 2
    // pi times their value and need a small step; angles change the result slowly, and a tiny step
    // would be lost in the rounding of a float F2. For slot 7 in the spherical form d is 0.05 and
    // the divisor 0.1.
    const float d = angle ? 0.05f : slot <= 3 || slot == 12 ? 2e-4f : 2e-3f;
    v = v0 + d;
    // Without clearing the marks before each evaluation, the moment slots would keep their
    // prepared values and the difference would come out as zero.
    clear_magnetic_marks();
    const double fp = f();
    v = v0 - d;
    clear_magnetic_marks();
    const double fm = f();
    v = v0;
    // The prepared data now belongs to v0 - d, so it is discarded here; the next call then starts
    // from the restored value.
    clear_magnetic_marks();
    return static_cast<float>((fp - fm) / (2.0 * d));
}

TEST(Magnetic, DerivativesOfSlots1To12EqualCentralDifferences) {
    allocate_arrays();
    const Mat3i D{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    const Vec3 tr{0.1f, 0.2f, 0.05f};
    const char N = 'N';
    for (int jbt : {1, -1}) {
        for (int icent : {1, 2}) {
            for (int variant : {0, 1, 2}) {
                general_phase(jbt);
                sfac::Magnetic_Options o;
                o.chirality = variant == 1;
                // Variant 0 is the plain sum, 1 switches the chirality and 2 adds a domain matrix
                // with its translation. The options hold pointers, so D, tr and N are declared
                // outside the loops.
                if (variant == 2) {
                    o.domain = &D;
                    o.translation = &tr;
                    o.mark = &N;
                }
                // This is (1,-2,1) plus the propagation vector (0.5,0,0.25) set in general_phase,
                // which is why the index stored in IHKL is 1.
                const Vec3 h{1.5f, -2.0f, 1.25f};
                const float ss = ss_of(1, h);
                wa::Reflection_Arrays.IHKL(0, 0) = 1;
                auto value = [&] {
                    float F2 = 0;
                    sfac::Magnetic_Sf_Components(1, 1, 1, 2, 2, 0, icent, h, ss, F2, o);
                    return F2;
                };
                auto &at = t::Atom_Param_Table;
                int np = 0;
                for (int a = 1; a <= 2; ++a)
                    for (int s = 1; s <= 12; ++s) {
                        // Parameters are numbered 1 to 24, atom by atom. DERIV is zero-based, so
                        // slot s of atom a is found at (a - 1) * 12 + s - 1; slot 3 of atom 2 is
                        // at 14.
                        at.param_number(a, s) = ++np;
                        // Multipliers of 1, 0.5 and -1 alternate over the slots, so a derivative
                        // that ignores its multiplier, or takes that of a neighbouring slot, does
                        // not match.
                        t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] =
                            s % 3 == 0   ? -1.0f
                            : s % 3 == 1 ? 1.0f
                                         : 0.5f;
                    }
                lkrn_run_globals::Refined_Parameter_Count = np;
                auto &Dv = wa::Work_Arrays.DERIV;
                Dv.fill(0.0f);
                clear_magnetic_marks();
                const float F0 = value();
                // The tolerance below scales with F0. A vanishing intensity would let zero
                // derivatives agree with zero differences and prove nothing.
                ASSERT_GT(F0, 1e-4f);
                // Copied out before differencing, because those calls run the same routine over
                // the same work array.
                std::vector<float> got(static_cast<std::size_t>(np));
                for (int n = 0; n < np; ++n)
                    got[static_cast<std::size_t>(n)] = Dv(static_cast<std::size_t>(n));
                lkrn_run_globals::Refined_Parameter_Count = 0;
                // Keep MagPh away from the reduction while differencing.
                for (int a = 1; a <= 2; ++a)
                    at.param_number(a, 12) = 0;
                for (int a = 1; a <= 2; ++a)
                    for (int s = 1; s <= 12; ++s) {
                        const float m =
                            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)];
                        // The analytic value is the derivative with respect to the refined
                        // parameter, so the plain slope of the slot has to be scaled by the
                        // multiplier before comparing.
                        const float num = m * central(a, s, value);
                        EXPECT_NEAR(got[static_cast<std::size_t>((a - 1) * 12 + s - 1)], num,
                                    3e-3f * (std::abs(num) + F0) + 1e-5f)
                            << "jbt " << jbt << " icent " << icent << " variant " << variant
                            << " atom " << a << " slot " << s;
                    }
                for (int a = 1; a <= 2; ++a)
                    for (int s = 1; s <= 12; ++s)
                        at.param_number(a, s) = 0;
            }
        }
    }
}

// An "MPOL" atom (magnetic species -1) combines <j0> and <j2> of its record
// with its coefficients at slots 19..22, and takes <j0> alone without them.
TEST(Magnetic, MpolAtomCoefficientsAndTheirDerivatives) {
    allocate_arrays();
    single_moment(1, {0, 0, 1});
    t::Typ[0] = "MPOL";
    // The sign marks the MPOL treatment, while the magnitude still selects record 1, the one
    // filled below.
    t::Species_Index[0][0][1] = -1;
    auto &f = t::Form_Factor_Tables[0][0].f;
    const std::array<float, 14> j02{0.3972f, 13.2442f, 0.6295f, 4.9034f, -0.0314f,
                                    0.3496f, 0.0044f,  1.3602f, 11.998f, 1.5188f,
                                    5.003f,  0.4705f,  1.991f,  0.0038f}; // Fe3+
    for (std::size_t k = 0; k < j02.size(); ++k)
        f[k] = j02[k];
    const float ss = 0.09f;
    // Evaluates the seven coefficients starting at o: 0 selects the <j0> set and 7 the <j2> set.
    // The <j2> form carries an extra factor ss, applied where j2 is formed.
    auto g = [&](int o) {
        const auto b = static_cast<std::size_t>(o);
        return j02[b] * std::exp(-j02[b + 1] * ss) + j02[b + 2] * std::exp(-j02[b + 3] * ss) +
               j02[b + 4] * std::exp(-j02[b + 5] * ss) + j02[b + 6];
    };
    const float j0 = g(0), j2 = ss * g(7);
    // Squared amplitude of a unit moment perpendicular to h. Here ss only affects the form factor,
    // so the value from the first test still holds at 0.09.
    const float m2 = 0.269542f * 0.269542f;
    EXPECT_NEAR(magnetic(1, {}, {1, 0, 0}, ss), m2 * j0 * j0, 1e-6f);
    auto &at = t::Atom_Param_Table;
    // The marks are not cleared after this change, so the test also requires the coefficients to
    // be read afresh on each call.
    at.value(1, 19) = 0.8f;
    at.value(1, 20) = 0.5f;
    at.param_number(1, 19) = 1;
    at.param_number(1, 20) = 2;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 19)] = 1.0f;
    t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(1, 20)] = -1.0f;
    lkrn_run_globals::Refined_Parameter_Count = 2;
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    // With j0 near 0.50 and j2 near 0.16 the combined factor is about 0.48.
    const float fm = 0.8f * j0 + 0.5f * j2;
    EXPECT_NEAR(magnetic(1, {}, {1, 0, 0}, ss), m2 * fm * fm, 1e-6f);
    // F2 is m2 * fm^2, so its slope is 2 * m2 * fm times the factor belonging to the coefficient.
    // The second one changes sign through its multiplier of -1.
    EXPECT_NEAR(D(0), 2 * m2 * fm * j0, 1e-6f);
    EXPECT_NEAR(D(1), -2 * m2 * fm * j2, 1e-6f);
}

TEST(Magnetic, FastFormEqualsTheFullForm) {
    allocate_arrays();
    const Mat3i D{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    const Vec3 tr{0.1f, 0.2f, 0.05f};
    const char T = 'T', N = 'N';
    for (int jbt : {1, -1, 10}) {
        for (int icent : {1, 2}) {
            for (int variant : {0, 1, 2, 3}) {
                general_phase(jbt);
                if (jbt == 10)
                    t::Time_Reversal_Symbols[0][2] = -1;
                sfac::Magnetic_Options o;
                o.chirality = variant == 1;
                if (variant >= 2) {
                    o.domain = &D;
                    o.translation = &tr;
                    o.mark = variant == 2 ? &N : &T;
                }
                const Vec3 h{1.5f, -2.0f, 1.25f};
                const float ss = ss_of(1, h);
                // Reflection 5 is row 4 in the zero-based arrays, for IHKL as well as for Mhv.
                wa::Reflection_Arrays.IHKL(4, 0) = 1;
                float full = 0, fast = 0;
                clear_magnetic_marks();
                sfac::Magnetic_Sf_Components(1, 5, 1, 2, 2, 0, icent, h, ss, full, o);
                // Kept by value, because the fast call writes its own result to the same place.
                const auto mhv = wa::Reflection_Arrays.Mhv(0, 4);
                // Form factors of the two atoms for reflection 5 at offset 7.
                const auto &c = t::Form_Factor_Tables[0][0].f;
                // Both atoms point at the same species record, so a single factor serves for both.
                const float fm = c[0] * std::exp(-c[1] * ss) + c[2] * std::exp(-c[3] * ss) +
                                 c[4] * std::exp(-c[5] * ss) + c[6];
                // The fast form takes its form factors from this table, one row per reflection and
                // one column per atom. Only entries 4 and 5 are filled, so reading another row
                // gives zero and the comparison fails.
                auto &var = sfac::Fast_Atom_Table.fm;
                var.assign(16, 0.0f);
                var[(7 - 5) * 2 + 0] = fm;
                var[(7 - 5) * 2 + 1] = fm;
                // The marks are left set by the full call, so the fast form works from the moment
                // data prepared there.
                sfac::Magnetic_Sf_Components_Fast(1, 7, 5, 1, 2, 2, 0, icent, h, ss, fast, o);
                EXPECT_NEAR(fast, full, 1e-5f * full + 1e-7f)
                    << jbt << " " << icent << " " << variant;
                EXPECT_NEAR(std::abs(wa::Reflection_Arrays.Mhv(0, 4) - mhv), 0.0f, 1e-5f);
            }
        }
    }
}

} // namespace

namespace {

// LaMnO3, Pn'ma' with k = 0: the listed operators of P n m a, each with the
// magnetic matrix theta det(R) R of the file's time reversal, against a numpy
// sum over the four Mn of the cell (scripts/fixtures/make_lamno3_magnetic_fixture.py).
TEST(Magnetic, LaMnO3AgainstAnIndependentSum) {
    allocate_arrays();
    clear_tables();
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/structure_factors/lamno3_magnetic.txt");
    std::array<float, 6> cell{};
    std::vector<std::array<float, 4>> refl;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "cell")
            for (auto &c : cell)
                s >> c;
        if (key == "refl") {
            std::array<float, 4> r{};
            for (auto &v : r)
                s >> v;
            refl.push_back(r);
        }
    }
    // A file that cannot be opened yields no reflections and stops the test here, before the zero
    // cell is used.
    ASSERT_EQ(refl.size(), 10u);
    set_phase_group(1, "P n m a");
    set_phase_cell(1, cell);
    const std::size_t i = 0;
    t::Phase_Header[i].Jbt = 1;
    t::Phase_Header[i].Nat = 1;
    t::Phase_Symmetry[i].MagMat = 1;
    t::Nfact[i] = 1; // NLAT^2 for a phase with magnetic matrices
    t::Afact[i] = 1;
    t::Propagation_Vectors[i] = {};
    t::Magnetic_Matrices[i] = {};
    t::Time_Reversal_Symbols[i].fill(1);
    // Time reversal of the rotations in Pn'ma': 2x and 2z primed, 2y not.
    const auto &rt = lkrn_crystallographic_symmetry::Rot_Table;
    const auto &ops = t::Phase_Symmetry[i].Space_Group.SymOp;
    ASSERT_EQ(t::Phase_Symmetry[i].Nsym, 4);
    for (int n = 0; n < 4; ++n) {
        const auto &R = ops[static_cast<std::size_t>(n)].Rot;
        // Table entries are counted from 1, so 0 means that no rotation matched; the assertion
        // after the search stops the test in that case.
        int entry = 0;
        for (int e = 0; e < 24; ++e)
            if (rt[static_cast<std::size_t>(e)] == R)
                entry = e + 1;
        ASSERT_GT(entry, 0);
        const int theta = (entry == 2 || entry == 4) ? -1 : 1; // 2z, 2x
        // The sign of the code carries the time reversal: entry 4 is stored as -4, an unprimed
        // entry as it is.
        t::Magnetic_Matrices[i].code[0][static_cast<std::size_t>(n)] = theta * entry;
    }
    namespace st = lkrn_scattering_tables;
    const auto rows = st::find_magnetic_form_rows("MMN3");
    // Row numbers are one-based and have to be positive, since 1 is subtracted to index the table.
    ASSERT_GT(rows.j0, 0);
    auto &rec = t::Form_Factor_Tables[0][0];
    rec = {};
    for (std::size_t k = 0; k < 7; ++k)
        rec.f[k] = st::Magnetic_j0[static_cast<std::size_t>(rows.j0 - 1)].Coeff[k];
    // The four operators, doubled by the centre (icent 2), give eight images for the four Mn of
    // the cell, hence the weight of 0.5.
    set_atom(1, {"Mn", "", {0, 0, 0.5f}, 0.5f, 0, {}}, 0);
    t::N_t[0] = 1;
    t::Mag[0] = 1;
    t::Species_Index[0][0][1] = 1;
    t::Atom_Param_Table.value(1, 6) = 3.87f;
    // Only h and ss change from one reflection to the next, so the moment data prepared in the
    // first call stays valid and the marks need no clearing.
    for (const auto &r : refl) {
        const Vec3 h{r[0], r[1], r[2]};
        float F2 = 0;
        sfac::Magnetic_Sf_Components(1, 1, 1, 4, 1, 0, 2, h, ss_of(1, h), F2);
        EXPECT_NEAR(F2, r[3], 2e-5f * r[3]) << r[0] << " " << r[1] << " " << r[2];
    }
}

} // namespace

namespace {

// The run reset clears the prepared-data marks and what the structure factors
// keep beside the phase records.
TEST(Magnetic, RunResetClearsTheMarksAndTables) {
    allocate_arrays();
    // The values are set in different phases and differ from the defaults, so a reset limited to
    // the first phase would be noticed.
    t::Phase_Preparation_Marks[1][3] = 1;
    t::Time_Reversal_Symbols[2][5] = -1;
    t::Nfact[4] = 64;
    t::Propagation_Vectors[0].Nvk = 2;
    lkrn_run_state::Reset_Run_State();
    for (const auto &r : t::Phase_Preparation_Marks)
        for (int m : r)
            EXPECT_EQ(m, 0);
    // The neutral time reversal symbol is +1, not 0, so this table has to be refilled with ones
    // where the others are zeroed.
    EXPECT_EQ(t::Time_Reversal_Symbols[2][5], 1);
    EXPECT_EQ(t::Nfact[4], 0);
    EXPECT_EQ(t::Propagation_Vectors[0].Nvk, 0);
}

} // namespace

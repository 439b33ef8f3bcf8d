// Magnetic phases by basis functions and by amplitudes in a plane: the
// single-moment hand values, the weight and sign rules as one table, the
// equality with the moment-component routine when the basis functions are
// the magnetic matrices' columns (or the amplitudes lie along u and v),
// derivatives against central differences and the fast form against the full.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <vector>

#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/special_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;
using cf = std::complex<float>;

// Must be called after a moment, angle or basis change and before the next evaluation; otherwise
// the routines may go on with what they prepared from the old values.
void clear_special_marks() {
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
}

// assign also gives both arrays their full size, so basr and basi can be used right after it.
void clear_basis() {
    auto &b = t::Basis_Functions;
    b.re.assign(b.Entries, 0.0f);
    b.im.assign(b.Entries, 0.0f);
}

// Cubic a 4, one atom at the origin, Occ 1, Biso 0, <j0> = 1, one operator.
void m1_phase(int isy, int hel) {
    // The basis tests pass Isy -2 with Hel 0 or 1, the plane-amplitude tests Isy 0 with Hel 2.
    // Moments and basis functions are zero on return, so a test sets just what it needs, and does
    // so after this call.
    clear_tables();
    clear_special_marks();
    set_phase_group(1, "P 1");
    set_phase_cell(1, {4, 4, 4, 90, 90, 90});
    const std::size_t i = 0;
    t::Phase_Header[i].Jbt = 1;
    t::Phase_Header[i].Isy = isy;
    t::Phase_Header[i].Hel = hel;
    t::Phase_Header[i].Nat = 1;
    auto &sy = t::Phase_Symmetry[i];
    sy.Nsym = 1;
    sy.Cen = 1;
    sy.MagMat = 1;
    sy.N_Bas = 1;
    sy.Basis_Place = 0;
    sy.Basis_Indicator.fill(0);
    t::Nfact[i] = 1;
    t::Afact[i] = 1;
    t::Propagation_Vectors[i] = {};
    t::Minus_K_Equivalent[i].clear();
    t::Magnetic_Matrices[i] = {};
    // A code is a signed number into the rotation table counted from 1, so this is plus the first
    // rotation.
    t::Magnetic_Matrices[i].code[0][0] = 1;
    t::Time_Reversal_Symbols[i].fill(1);
    auto &rec = t::Form_Factor_Tables[0][0];
    rec = {};
    // The three Gaussian terms are zero and the constant is 1, which makes the form factor 1 at
    // every angle.
    rec.f[6] = 1.0f;
    // set_atom leaves N_t at 0 here, so the magnetic marks have to be written after it.
    set_atom(1, {"M1", "", {0, 0, 0}, 1, 0, {}}, 0);
    t::N_t[0] = 1;
    t::Mag[0] = 1;
    t::Vek[0] = 0;
    // The second entry is the magnetic species and points to record 1; the first one, passed as 0
    // above, is the nuclear species.
    t::Species_Index[0][0][1] = 1;
    clear_basis();
    // The number of the propagation vector that reflection 1 belongs to, 0 for none.
    wa::Reflection_Arrays.IHKL(0, 0) = 0;
}

// Evaluates reflection 1. Besides the returned intensity the call leaves the magnetic vector in
// Mhv, where mhv reads it. The start value -1 cannot pass for an intensity if it is left
// untouched.
float basis(const Vec3 &h, const sfac::Magnetic_Options &o = {}, int icent = 1) {
    float F2 = -1;
    sfac::Magnetic_Sf_Basis(1, 1, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0, icent, h,
                            ss_of(1, h), F2, o);
    return F2;
}

float mr_mi(const Vec3 &h, const sfac::Magnetic_Options &o = {}, int icent = 1) {
    float F2 = -1;
    sfac::Magnetic_Sf_Mr_Mi(1, 1, 1, t::Phase_Symmetry[0].Nsym, t::Phase_Header[0].Nat, 0, icent, h,
                            ss_of(1, h), F2, o);
    return F2;
}

// Component k and reflection iref count from 1. The value is that of the latest call for this
// reflection, so it has to be copied before another routine runs.
cf mhv(int k, int iref = 1) {
    return wa::Reflection_Arrays.Mhv(static_cast<std::size_t>(k - 1),
                                     static_cast<std::size_t>(iref - 1));
}

// Real part of component c of function j, for matrix set r and operator o, all counted from 1. It
// returns a reference, so tests assign through it.
float &basr(int c, int j, int r, int o) {
    return t::Basis_Functions.re[t::Basis_Function_Table_Type::index(c, j, r, o)];
}
float &basi(int c, int j, int r, int o) {
    return t::Basis_Functions.im[t::Basis_Function_Table_Type::index(c, j, r, o)];
}

TEST(MagneticBasis, SingleFunctionAlongC) {
    allocate_arrays();
    m1_phase(-2, 0);
    basr(3, 1, 1, 1) = 1.0f;
    // Slot 6 is the coefficient of the first function.
    t::Atom_Param_Table.value(1, 6) = 1.0f;
    // The moment lies along c, at right angles to (1 0 0), and is seen whole: 0.269542 squared is
    // 0.0726529.
    EXPECT_NEAR(basis({1, 0, 0}), 0.0726529f, 1e-7f);
    EXPECT_NEAR(mhv(3).real(), 0.269542f, 1e-7f);
    EXPECT_EQ(mhv(3).imag(), 0.0f);
    EXPECT_EQ(mhv(1), cf(0, 0));
    // Here the moment is parallel to the scattering vector, and only the part at right angles to
    // it scatters.
    EXPECT_NEAR(basis({0, 0, 1}), 0.0f, 1e-9f);
    // An imaginary coefficient: -i s C1 with s = -1.
    t::Phase_Symmetry[0].Basis_Indicator[0] = 1;
    // The intensity stays the same because a factor i turns the amplitude without changing its
    // length.
    EXPECT_NEAR(basis({1, 0, 0}), 0.0726529f, 1e-7f);
    EXPECT_NEAR(mhv(3).real(), 0.0f, 1e-7f);
    EXPECT_NEAR(mhv(3).imag(), 0.269542f, 1e-7f);
}

// A refined MagPh is reduced to its fractional part at the first call after
// the mark was cleared, and written back; a fixed one stays.
TEST(MagneticBasis, RefinedMomentPhaseIsReduced) {
    allocate_arrays();
    struct Case {
        int hel;
        float given;
        int np;
        float kept;
    };
    // The sign survives the reduction: 1.3 becomes 0.3 and -1.3 becomes -0.3. The cases with np 0
    // are not refined and keep 1.3.
    for (const Case &c :
         {Case{0, 1.3f, 1, 0.3f}, Case{0, -1.3f, 1, -0.3f}, Case{0, 1.3f, 0, 1.3f},
          Case{2, 1.3f, 1, 0.3f}, Case{2, -1.3f, 1, -0.3f}, Case{2, 1.3f, 0, 1.3f}}) {
        // m1_phase clears the marks, so the single call that follows is the one that does the
        // reduction. No moment is set, because only the stored phase is looked at.
        m1_phase(c.hel == 2 ? 0 : -2, c.hel);
        auto &at = t::Atom_Param_Table;
        at.value(1, 12) = c.given;
        at.param_number(1, 12) = c.np;
        if (c.hel == 2)
            mr_mi({1, 0, 0});
        else
            basis({1, 0, 0});
        EXPECT_NEAR(at.value(1, 12), c.kept, 1e-6f) << c.hel << " " << c.given << " " << c.np;
        at.param_number(1, 12) = 0;
    }
}

// Weight w, sign s (seen through MagPh 1/4: exp(i s pi/2) = i s), the sign
// sigma of the imaginary basis parts, the Vek filter and the domain marks.
TEST(MagneticBasis, WeightsSignsFiltersAndMarks) {
    allocate_arrays();
    // nvk is the number of propagation vectors, mke says whether -k is equivalent to k, and kidx
    // is the vector of the reflection. vek is the selector of the atom and y_mark the mark in the
    // vector table.
    struct Case {
        const char *what;
        int nvk, mke, hel, kidx, vek;
        char y_mark;
        bool chirality, imaginary_part;
        float magph;
        cf expected; // Mhv(3) at hr (1, 0, 0)
    };
    // The full amplitude of a unit moment along c at (1 0 0), as in the single-function test.
    const float p = 0.269542f;
    // With MagPh 1/4 the result is i s w p. The second row, where -k is not equivalent, gives +0.5
    // i p, so s = +1 and w = 1/2; the first gives -i p, so s = -1 and w = 1. In the BASI and BASR
    // rows MagPh is 0: chirality turns the sign of the imaginary basis part and leaves the real
    // part alone. The last four rows show which vectors an atom with a given Vek contributes to.
    const std::vector<Case> cases{
        {"Nvk 0", 0, 1, 0, 0, 0, 'N', false, false, 0.25f, cf(0, -p)},
        {"-k not equivalent", 1, 0, 0, 1, 0, 'N', false, false, 0.25f, cf(0, 0.5f * p)},
        {"-k equivalent", 1, 1, 0, 1, 0, 'N', false, false, 0.25f, cf(0, -p)},
        {"Hel 1", 1, 1, 1, 1, 0, 'N', false, false, 0.25f, cf(0, -0.5f * p)},
        {"first half", 2, 0, 0, 1, 0, 'N', false, false, 0.25f, cf(0, -0.5f * p)},
        {"BASI, sigma = s", 0, 1, 0, 0, 0, 'N', false, true, 0.0f, cf(0, p)},
        {"BASI with chirality", 0, 1, 0, 0, 0, 'N', true, true, 0.0f, cf(0, -p)},
        {"BASR with chirality", 0, 1, 0, 0, 0, 'N', true, false, 0.0f, cf(p, 0)},
        {"Vek -2, kidx 3", 4, 1, 0, 3, -2, 'N', false, false, 0.0f, cf(p, 0)},
        {"Vek -2, kidx 4 with Y", 4, 1, 0, 4, -2, 'Y', false, false, 0.0f, cf(p, 0)},
        {"Vek -2, kidx 4", 4, 1, 0, 4, -2, 'N', false, false, 0.0f, cf(0, 0)},
        {"Vek 3, kidx 4", 4, 1, 0, 4, 3, 'Y', false, false, 0.0f, cf(0, 0)},
    };
    for (const Case &c : cases) {
        m1_phase(-2, c.hel);
        if (c.imaginary_part)
            basi(3, 1, 1, 1) = 1.0f;
        else
            basr(3, 1, 1, 1) = 1.0f;
        auto &at = t::Atom_Param_Table;
        at.value(1, 6) = 1.0f;
        at.value(1, 12) = c.magph;
        auto &pv = t::Propagation_Vectors[0];
        pv.Nvk = c.nvk;
        pv.Mark = c.y_mark;
        // The index handed to the routine already contains the propagation vector, so the same k
        // can fill all the entries.
        pv.k.assign(static_cast<std::size_t>(c.nvk), Vec3{0.5f, 0, 0});
        t::Minus_K_Equivalent[0].assign(static_cast<std::size_t>(c.nvk), c.mke);
        t::Vek[0] = c.vek;
        // m1_phase resets this entry to 0, so it is set afterwards, before the call.
        wa::Reflection_Arrays.IHKL(0, 0) = c.kidx;
        sfac::Magnetic_Options o;
        o.chirality = c.chirality;
        basis({1, 0, 0}, o);
        // The modulus of the complex difference tests the real and the imaginary part at once.
        EXPECT_NEAR(std::abs(mhv(3) - c.expected), 0.0f, 1e-6f) << c.what << " " << mhv(3);
    }
    // Domains: D turns a about c. 'N' turns the moment e_a to e_b, so that
    // (1 0 0) sees it whole; 'T' turns (0 1 0) into (1 0 0), parallel to it.
    const Mat3i D{{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}};
    const Mat3i I{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
    const char N = 'N', T = 'T';
    struct Domain_Case {
        const Mat3i *D;
        const char *mark;
        Vec3 h;
        float F2;
    };
    // The moment lies along a. Without a domain (1 0 0) therefore gives 0 and (0 1 0) the full
    // value, and D exchanges the two. The identity with either mark must reproduce the result
    // without a domain.
    for (const Domain_Case &c :
         {Domain_Case{nullptr, nullptr, {1, 0, 0}, 0.0f},
          Domain_Case{&D, &N, {1, 0, 0}, 0.0726529f},
          Domain_Case{nullptr, nullptr, {0, 1, 0}, 0.0726529f},
          Domain_Case{&D, &T, {0, 1, 0}, 0.0f}, Domain_Case{&I, &T, {0, 1, 0}, 0.0726529f},
          Domain_Case{&I, &N, {0, 1, 0}, 0.0726529f}}) {
        m1_phase(-2, 0);
        basr(1, 1, 1, 1) = 1.0f;
        t::Atom_Param_Table.value(1, 6) = 1.0f;
        sfac::Magnetic_Options o;
        o.domain = c.D;
        o.mark = c.mark;
        EXPECT_NEAR(basis(c.h, o), c.F2, 1e-7f) << (c.mark ? *c.mark : '-') << " " << c.h[1];
    }
    // No atom left: 0, Mhv 0, and the mark is set all the same.
    m1_phase(-2, 0);
    // N_t 1 is what makes the atom magnetic in these tests; with 2 the sum is empty.
    t::N_t[0] = 2;
    EXPECT_EQ(basis({1, 0, 0}), 0.0f);
    EXPECT_EQ(mhv(3), cf(0, 0));
    EXPECT_EQ(t::Phase_Preparation_Marks[t::Mark_Magnetic_Moments][0], 1);
}

// Two atoms in P 21 21 21 with two sets of magnetic matrices, an oblique
// cell, moments R + i I and a moment phase.
void general_magnetic_phase(int isy, int hel, int nvk) {
    // isy and hel choose the description, as in m1_phase. The function leaves the moments at zero
    // and does not touch the basis functions, so set_moments, matrices_as_basis or a test's own
    // values have to come after it.
    clear_tables();
    clear_special_marks();
    set_phase_group(1, "P 21 21 21");
    set_phase_cell(1, {5.2f, 6.1f, 4.7f, 90, 104, 90});
    const std::size_t i = 0;
    t::Phase_Header[i].Jbt = 1;
    t::Phase_Header[i].Isy = isy;
    t::Phase_Header[i].Hel = hel;
    t::Phase_Header[i].Nat = 2;
    auto &sy = t::Phase_Symmetry[i];
    sy.Nsym = 4;
    sy.MagMat = 2;
    // Six functions, as many as matrices_as_basis fills; a test with more has to raise the number.
    sy.N_Bas = 6;
    sy.Basis_Place = 0;
    sy.Basis_Indicator.fill(0);
    // Both factors are put back to 1 after set_phase_group, so the intensities carry no lattice or
    // centre factor.
    t::Nfact[i] = 1;
    t::Afact[i] = 1;
    t::Time_Reversal_Symbols[i].fill(1);
    auto &mm = t::Magnetic_Matrices[i];
    mm = {};
    // One row for each matrix set and one column for each operator. A negative code is the
    // rotation of that number with all elements negated.
    const std::array<std::array<int, 4>, 2> codes{{{1, -3, 2, -4}, {1, 3, -2, 5}}};
    for (std::size_t s = 0; s < 2; ++s)
        for (std::size_t o = 0; o < 4; ++o)
            mm.code[s][o] = codes[s][o];
    auto &pv = t::Propagation_Vectors[i];
    pv = {};
    pv.Nvk = nvk;
    pv.Mark = 'N';
    // The tests with this vector use h = (1.5, -2, 1.25), which is (1, -2, 1) + k.
    if (nvk == 1)
        pv.k = {Vec3{0.5f, 0, 0.25f}};
    // The 0 declares -k not equivalent to k, which halves the weight. Without vectors the list
    // becomes empty.
    t::Minus_K_Equivalent[i].assign(static_cast<std::size_t>(nvk), 0);
    auto &rec = t::Form_Factor_Tables[0][0];
    rec = {};
    // Three pairs a, b and then the constant, in the order in which the fast-form test evaluates
    // them.
    rec.f = {0.4f, 13.2f, 0.6f, 4.9f, -0.03f, 0.35f, 0.004f};
    set_atom(1, {"Fe1", "", {0.12f, 0.31f, 0.27f}, 0.8f, 0.4f, {}}, 0);
    set_atom(2, {"Fe2", "", {0.61f, 0.05f, 0.83f}, 0.3f, 0.7f, {}}, 0);
    for (std::size_t a = 0; a < 2; ++a) {
        t::N_t[a] = 1;
        // Each atom uses a matrix set of its own, so a mix-up of the two sets shows in the result.
        t::Mag[a] = static_cast<int>(a) + 1;
        t::Vek[a] = 0;
        t::Species_Index[0][a][1] = 1;
    }
    // Reflection 1 belongs to vector 1 if there is one and to none if nvk is 0. Tests that use
    // another reflection set its entry themselves.
    wa::Reflection_Arrays.IHKL(0, 0) = nvk;
}

// Basis functions: Q e_j as the real part of functions 1-3, as the imaginary
// part of functions 4-6, so that C1..C3 = R and C4..C6 = I.
void matrices_as_basis() {
    // Reads the magnetic matrix codes, so general_magnetic_phase has to run first.
    clear_basis();
    const auto &rt = lkrn_crystallographic_symmetry::Rot_Table;
    const auto &mm = t::Magnetic_Matrices[0];
    for (int r = 1; r <= 2; ++r)
        for (int o = 1; o <= 4; ++o) {
            const int code =
                mm.code[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(o - 1)];
            const auto &Q = rt[static_cast<std::size_t>(std::abs(code) - 1)];
            // The sign of the code multiplies the whole matrix: code -4 makes function 1 minus the
            // first column of rotation 4.
            const float sg = code < 0 ? -1.0f : 1.0f;
            for (int j = 1; j <= 3; ++j)
                for (int c = 1; c <= 3; ++c) {
                    // Row c and column j: function j is the image of the unit vector along axis j.
                    const float q = sg * static_cast<float>(Q(static_cast<std::size_t>(c - 1),
                                                              static_cast<std::size_t>(j - 1)));
                    basr(c, j, r, o) = q;
                    basi(c, j + 3, r, o) = q;
                }
        }
}

void set_moments(bool imaginary) {
    auto &at = t::Atom_Param_Table;
    const std::array<std::array<float, 7>, 2> mom{{{1.2f, -0.7f, 2.1f, 0.3f, 0.5f, -0.4f, 0.13f},
                                                   {0.9f, 1.4f, -0.6f, -0.2f, 0.1f, 0.6f, -0.3f}}};
    for (int a = 1; a <= 2; ++a)
        for (int k = 0; k < 7; ++k) {
            const float v = mom[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(k)];
            at.value(a, 6 + k) = !imaginary && k >= 3 && k < 6 ? 0.0f : v;
        }
}

using Slot_List = std::vector<int>;

// Numbers every (atom, slot) in turn, multipliers 1, -1, 0.5 by turns.
int number_slots(int natoms, const Slot_List &slots) {
    // Numbers run through all slots of atom 1 before atom 2, and the comparisons rely on this
    // order. The multipliers 1, 0.5 and -1 repeat from number 1 on, so a wrong scale or sign in
    // the derivatives cannot hide behind a common factor.
    int np = 0;
    for (int a = 1; a <= natoms; ++a)
        for (int s : slots) {
            t::Atom_Param_Table.param_number(a, s) = ++np;
            t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)] = np % 3 == 0   ? -1.0f
                                                                               : np % 3 == 1 ? 1.0f
                                                                                             : 0.5f;
        }
    return np;
}

// Takes the slots out of the refinement but leaves their multipliers, which number_slots writes
// anew.
void clear_numbers(int natoms, const Slot_List &slots) {
    for (int a = 1; a <= natoms; ++a)
        for (int s : slots)
            t::Atom_Param_Table.param_number(a, s) = 0;
}

// Calls value once with refinement switched on and returns the first np entries of DERIV, with the
// function value in F0. The slots must have been numbered up to np before.
std::vector<float> derivatives(int np, const std::function<float()> &value, float &F0) {
    lkrn_run_globals::Refined_Parameter_Count = np;
    auto &D = wa::Work_Arrays.DERIV;
    D.fill(0.0f);
    // Forces the preparation to run again with the parameter numbers now in force.
    clear_special_marks();
    F0 = value();
    std::vector<float> d(static_cast<std::size_t>(np));
    for (int n = 0; n < np; ++n)
        d[static_cast<std::size_t>(n)] = D(static_cast<std::size_t>(n));
    // Back to zero, so that the function values taken later for differences are computed without
    // refinement.
    lkrn_run_globals::Refined_Parameter_Count = 0;
    return d;
}

// Every numbered slot against m times the central difference of the value.
void check_against_differences(int natoms, const Slot_List &slots,
                               const std::function<float()> &value,
                               const std::function<float(int)> &step, const std::string &what) {
    const int np = number_slots(natoms, slots);
    float F0 = 0;
    const std::vector<float> got = derivatives(np, value, F0);
    // The tolerance below grows with F0, so a reflection that is nearly extinct would test
    // nothing.
    ASSERT_GT(F0, 1e-5f) << what;
    int n = 0;
    for (int a = 1; a <= natoms; ++a)
        for (int s : slots) {
            // A reference into the table: value() sees the shifted number without being told about
            // it.
            float &v = t::Atom_Param_Table.value(a, s);
            const float v0 = v, d = step(s);
            v = v0 + d;
            // The shifted slot may be a moment or an angle, whose prepared form would otherwise
            // still be that of v0.
            clear_special_marks();
            const double fp = value();
            v = v0 - d;
            clear_special_marks();
            const double fm = value();
            // Restored before the next slot is shifted; the marks are cleared at the next shift or
            // at the end.
            v = v0;
            const float m = t::Atom_Param_Multipliers[t::Atom_Param_Table_Type::index(a, s)];
            // DERIV holds the derivative times the multiplier, so the difference quotient is
            // scaled alike. With m = -1 the expected sign is reversed.
            const float num = m * static_cast<float>((fp - fm) / (2.0 * d));
            EXPECT_NEAR(got[static_cast<std::size_t>(n)], num, 3e-3f * (std::abs(num) + F0) + 1e-6f)
                << what << " atom " << a << " slot " << s;
            // Advances in the same order in which number_slots gave out the numbers, so n stays
            // the index of this slot's derivative.
            ++n;
        }
    clear_numbers(natoms, slots);
    clear_special_marks();
}

// With the matrices' columns as basis functions and coefficients equal to
// the moment components, value, vector and every derivative are those of the
// moment-component routine.
TEST(MagneticBasis, EqualsMomentComponentsWithMatrixColumnsAsFunctions) {
    allocate_arrays();
    const Slot_List slots{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // General indices with no zero among them, so that all three components of the vector and of
    // the positions take part.
    const Vec3 h{1.5f, -2.0f, 1.25f};
    for (int nvk : {0, 1})
        for (int icent : {1, 2})
            for (bool chirality : {false, true}) {
                general_magnetic_phase(-2, 0, nvk);
                matrices_as_basis();
                // A centric moment-component sum leaves the imaginary moment out.
                set_moments(icent == 1);
                // set_moments has written both phases already; here they are put to zero for the
                // centric case and keep the same values otherwise.
                t::Atom_Param_Table.value(2, 12) = icent == 1 ? -0.3f : 0.0f;
                t::Atom_Param_Table.value(1, 12) = icent == 1 ? 0.13f : 0.0f;
                sfac::Magnetic_Options o;
                o.chirality = chirality;
                // Numbered once for both routines, so element n means the same atom and slot in
                // both derivative lists.
                const int np = number_slots(2, slots);
                float Fb = 0, Fc = 0;
                auto run_basis = [&] {
                    float F2 = 0;
                    sfac::Magnetic_Sf_Basis(1, 1, 1, 4, 2, 0, icent, h, ss_of(1, h), F2, o);
                    return F2;
                };
                auto run_components = [&] {
                    float F2 = 0;
                    sfac::Magnetic_Sf_Components(1, 1, 1, 4, 2, 0, icent, h, ss_of(1, h), F2, o);
                    return F2;
                };
                const std::vector<float> db = derivatives(np, run_basis, Fb);
                // Both routines write the same column of Mhv, so the first result is saved before
                // the second one runs.
                const std::array<cf, 3> mb{mhv(1), mhv(2), mhv(3)};
                const std::vector<float> dc = derivatives(np, run_components, Fc);
                const std::string what = "Nvk " + std::to_string(nvk) + " Cen " +
                                         std::to_string(icent) + (chirality ? " chirality" : "");
                ASSERT_GT(Fc, 1e-4f) << what;
                EXPECT_NEAR(Fb, Fc, 2e-5f * Fc) << what;
                for (int k = 1; k <= 3; ++k)
                    EXPECT_NEAR(std::abs(mb[static_cast<std::size_t>(k - 1)] - mhv(k)), 0.0f, 2e-6f)
                        << what << " Mhv " << k;
                // The centric component sum has no imaginary moment, so its
                // slots 9-11 have no derivative; the basis sum keeps them.
                for (std::size_t n = 0; n < db.size(); ++n)
                    if (icent == 1 || n % 12 < 8 || n % 12 > 10) {
                        // With twelve slots per atom, n % 12 is the slot minus 1, and the values 8
                        // to 10 left out for Cen 2 are slots 9 to 11. For example, n = 21 is slot
                        // 10 of atom 2.
                        EXPECT_NEAR(db[n], dc[n], 2e-4f * (std::abs(dc[n]) + Fc))
                            << what << " " << n;
                    }
                clear_numbers(2, slots);
            }
}

TEST(MagneticBasis, DerivativesEqualCentralDifferences) {
    allocate_arrays();
    const Mat3i D{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    const char N = 'N', T = 'T';
    // With nine functions the coefficients occupy slots 6 to 11 and 13 to 15; slot 12 between them
    // is the moment phase. The last three therefore hold coefficients here and not betas.
    const Slot_List slots{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // Positions and the moment phase enter through 2 pi times their value, so the intensity bends
    // faster with them and they take a ten times smaller step.
    auto step = [](int s) { return s <= 3 || s == 12 ? 2e-4f : 2e-3f; };
    for (int jbt : {1, 10})
        for (int icent : {1, 2})
            for (int variant : {0, 1, 2, 3}) {
                general_magnetic_phase(-2, 0, 1);
                t::Phase_Header[0].Jbt = jbt;
                // Raised from the six of the common set-up, so that slots 13 to 15 come into play
                // as coefficients.
                t::Phase_Symmetry[0].N_Bas = 9;
                clear_basis();
                // Functions of every kind: real, imaginary and complex parts.
                for (int r = 1; r <= 2; ++r)
                    for (int o = 1; o <= 4; ++o)
                        for (int j = 1; j <= 9; ++j)
                            for (int c = 1; c <= 3; ++c) {
                                // The sines and cosines merely give reproducible numbers without
                                // symmetry. Functions 3, 6 and 9 have no imaginary part.
                                basr(c, j, r, o) = std::sin(1.7f * c + 0.9f * j + 2.3f * o + r);
                                basi(c, j, r, o) = j % 3 == 0 ? 0.0f : std::cos(3.1f * c + j - o);
                            }
                // A 1 makes the coefficient of that function imaginary: here functions 2, 5 and 9.
                // Combined with the parts above this covers real and complex functions with either
                // kind of coefficient.
                t::Phase_Symmetry[0].Basis_Indicator = {0, 1, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
                auto &at = t::Atom_Param_Table;
                for (int a = 1; a <= 2; ++a) {
                    // Runs from -0.5 to 1.3 in steps of 0.3 and misses zero, so each coefficient
                    // contributes.
                    for (int k = 0; k < 6; ++k)
                        at.value(a, 6 + k) = 0.3f * static_cast<float>(k + a) - 0.8f;
                    for (int k = 0; k < 3; ++k)
                        at.value(a, 13 + k) = 0.5f - 0.2f * static_cast<float>(k * a);
                    // Well below one full turn even after a step, so the reduction of refined
                    // phases does not move the value between two calls.
                    at.value(a, 12) = 0.1f * static_cast<float>(a);
                }
                sfac::Magnetic_Options o;
                // Variant 0 is the plain sum, 1 adds chirality, and 2 and 3 use the domain D with
                // the marks 'N' and 'T'.
                o.chirality = variant == 1;
                if (variant >= 2) {
                    o.domain = &D;
                    o.mark = variant == 2 ? &N : &T;
                }
                const Vec3 h{1.5f, -2.0f, 1.25f};
                auto value = [&] {
                    float F2 = 0;
                    sfac::Magnetic_Sf_Basis(1, 1, 1, 4, 2, 0, icent, h, ss_of(1, h), F2, o);
                    return F2;
                };
                // The label names the loop values, since the helper's messages would otherwise not
                // tell the cases apart.
                check_against_differences(2, slots, value, step,
                                          "Jbt " + std::to_string(jbt) + " Cen " +
                                              std::to_string(icent) + " variant " +
                                              std::to_string(variant));
            }
}

TEST(MagneticBasis, FastFormEqualsTheFullForm) {
    allocate_arrays();
    const Mat3i D{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    const Vec3 tr{0.1f, 0.2f, 0.05f};
    const char N = 'N', T = 'T';
    for (int icent : {1, 2})
        for (int variant : {0, 1, 2, 3, 4}) {
            general_magnetic_phase(-2, 0, 1);
            matrices_as_basis();
            set_moments(true);
            // Functions 1 and 6 get imaginary coefficients, so the fast form has to follow the
            // indicator too.
            t::Phase_Symmetry[0].Basis_Indicator = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0};
            sfac::Magnetic_Options o;
            o.chirality = variant == 1;
            if (variant >= 2) {
                // Variants 2 and 4 both use 'N', the latter with a translation, and variant 3 uses
                // 'T'.
                o.domain = &D;
                o.mark = variant == 3 ? &T : &N;
            }
            const Vec3 h{1.5f, -2.0f, 1.25f};
            const float ss = ss_of(1, h);
            // This test evaluates reflection 5, stored at index 4, while general_magnetic_phase
            // has set the vector of reflection 1.
            wa::Reflection_Arrays.IHKL(4, 0) = 1;
            // The full form has no translation: move the atoms as the fast
            // form does (D x + t for 'N', x + t for 'T').
            std::array<Vec3, 2> x0{};
            // The positions are kept because the fast form must start from the original atoms.
            auto &at = t::Atom_Param_Table;
            for (int a = 1; a <= 2; ++a)
                x0[static_cast<std::size_t>(a - 1)] = {at.value(a, 1), at.value(a, 2),
                                                       at.value(a, 3)};
            if (variant == 4) {
                o.translation = &tr;
                for (int a = 1; a <= 2; ++a) {
                    const Vec3 &x = x0[static_cast<std::size_t>(a - 1)];
                    for (int i = 0; i < 3; ++i) {
                        const auto ii = static_cast<std::size_t>(i);
                        // The values come from the saved copy x, since the table entry for
                        // component 0 has already been overwritten when component 1 is computed.
                        at.value(a, 1 + i) = static_cast<float>(D(ii, 0)) * x[0] +
                                             static_cast<float>(D(ii, 1)) * x[1] +
                                             static_cast<float>(D(ii, 2)) * x[2] + tr[ii];
                    }
                }
            }
            float full = 0, fast = 0;
            clear_special_marks();
            sfac::Magnetic_Sf_Basis(1, 5, 1, 4, 2, 0, icent, h, ss, full, o);
            // Saved before the fast form writes the same column.
            const std::array<cf, 3> m{mhv(1, 5), mhv(2, 5), mhv(3, 5)};
            // Put back before the fast call, which applies the domain and the translation itself;
            // otherwise the atoms would be moved twice.
            for (int a = 1; a <= 2; ++a)
                for (int i = 0; i < 3; ++i)
                    at.value(a, 1 + i) =
                        x0[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(i)];
            const auto &c = t::Form_Factor_Tables[0][0].f;
            // The magnetic form factor at this angle, three Gaussians and a constant. The fast
            // form takes it from a table instead of computing it, so the test has to supply it.
            const float fm = c[0] * std::exp(-c[1] * ss) + c[2] * std::exp(-c[3] * ss) +
                             c[4] * std::exp(-c[5] * ss) + c[6];
            auto &var = sfac::Fast_Atom_Table.fm;
            var.assign(16, 0.0f);
            // The table has one row of two atoms for each step from 5, so 7 lands in row 2,
            // elements 4 and 5. The numbers must agree with the 7 and 5 passed to the fast form.
            // Both atoms share one species and so one value.
            var[(7 - 5) * 2 + 0] = fm;
            var[(7 - 5) * 2 + 1] = fm;
            sfac::Magnetic_Sf_Basis_Fast(1, 7, 5, 1, 4, 2, 0, icent, h, ss, fast, o);
            ASSERT_GT(full, 1e-4f);
            EXPECT_NEAR(fast, full, 1e-5f * full) << icent << " " << variant;
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR(std::abs(mhv(k, 5) - m[static_cast<std::size_t>(k - 1)]), 0.0f, 1e-5f)
                    << icent << " " << variant;
        }
}

// ---- Amplitudes in a plane ----

void plane_moment(float mr, float mi, float chi, float phi, float theta) {
    // Writes the two amplitudes and three angles in degrees to slots 6 to 10 of atom 1. After a
    // first evaluation the marks have to be cleared for the new orientation to take effect.
    auto &at = t::Atom_Param_Table;
    at.value(1, 6) = mr;
    at.value(1, 7) = mi;
    at.value(1, 8) = chi;
    at.value(1, 9) = phi;
    at.value(1, 10) = theta;
}

TEST(MagneticMrMi, CircularHelixOnTheSingleAtom) {
    allocate_arrays();
    m1_phase(0, 2);
    plane_moment(1, 1, 0, 0, 0);
    // Half of the 0.269542 of a full unit moment. Along (0 0 1) both amplitudes are seen, and 2 q
    // squared is 0.0363264.
    const float q = 0.134771f;
    EXPECT_NEAR(mr_mi({0, 0, 1}), 0.0363264f, 1e-7f);
    EXPECT_NEAR(std::abs(mhv(1) - cf(q, 0)), 0.0f, 1e-7f);
    EXPECT_NEAR(std::abs(mhv(2) - cf(0, q)), 0.0f, 1e-7f);
    EXPECT_EQ(mhv(3), cf(0, 0));
    // The amplitude along a is now parallel to the scattering vector and drops out, which leaves q
    // squared, half the former intensity.
    EXPECT_NEAR(mr_mi({1, 0, 0}), 0.0181632f, 1e-7f);
    // The chirality selector flips the imaginary part, not the intensity.
    sfac::Magnetic_Options chi;
    chi.chirality = true;
    EXPECT_NEAR(mr_mi({0, 0, 1}, chi), 0.0363264f, 1e-7f);
    EXPECT_NEAR(std::abs(mhv(2) - cf(0, -q)), 0.0f, 1e-7f);
    // Chi 90: u becomes (0, 1, 0) and v (-1, 0, 0).
    plane_moment(1, 1, 90, 0, 0);
    // The angles have changed, so the directions u and v must be prepared again.
    clear_special_marks();
    mr_mi({0, 0, 1});
    EXPECT_NEAR(std::abs(mhv(1) - cf(0, -q)), 0.0f, 1e-6f);
    EXPECT_NEAR(std::abs(mhv(2) - cf(q, 0)), 0.0f, 1e-6f);
    // Mi 0: the chirality changes nothing.
    plane_moment(1.3f, 0, 20, 30, 40);
    clear_special_marks();
    // The chirality acts on the imaginary amplitude alone, and that is zero here.
    const float F = mr_mi({1, 1, 0});
    EXPECT_NEAR(mr_mi({1, 1, 0}, chi), F, 1e-7f);
}

// With R = Mr u and I = Mi v as components, and -k not equivalent to k
// (w = 1/2 in the component routine), both routines agree.
TEST(MagneticMrMi, EqualsMomentComponentsAlongUAndV) {
    allocate_arrays();
    const Vec3 h{1.5f, -2.0f, 1.25f};
    for (int icent : {1, 2})
        for (bool chirality : {false, true}) {
            general_magnetic_phase(0, 2, 1);
            auto &mm = t::Magnetic_Matrices[0];
            // Phases for operator 2 of the first set and operator 3 of the second, so that both
            // routines must also apply the operator phases alike.
            mm.phase[0][1] = 0.25f;
            mm.phase[1][2] = -0.1f;
            auto &at = t::Atom_Param_Table;
            // One row for each atom: Mr, Mi, Chi, Phi and Theta, which go to slots 6 to 10.
            const std::array<std::array<float, 5>, 2> amp{
                {{2.1f, 1.3f, 25.0f, 40.0f, 70.0f}, {1.7f, 0.6f, -35.0f, 110.0f, 20.0f}}};
            for (int a = 1; a <= 2; ++a)
                for (int k = 0; k < 5; ++k)
                    at.value(a, 6 + k) =
                        amp[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(k)];
            at.value(1, 12) = 0.13f;
            at.value(2, 12) = -0.3f;
            sfac::Magnetic_Options o;
            o.chirality = chirality;
            float F = 0;
            clear_special_marks();
            sfac::Magnetic_Sf_Mr_Mi(1, 1, 1, 4, 2, 0, icent, h, ss_of(1, h), F, o);
            // Saved now, because the component routine below writes to the same place.
            const std::array<cf, 3> m{mhv(1), mhv(2), mhv(3)};
            // The same moments as components along the cell axes.
            const auto &cell = t::Phase_Cell_Type[0];
            for (int a = 1; a <= 2; ++a) {
                // Degrees to radians; the atom table keeps the angles in degrees.
                const float d = 0.017453292f;
                const float x = at.value(a, 8) * d, p = at.value(a, 9) * d,
                            th = at.value(a, 10) * d;
                // u and v are perpendicular unit vectors in Cartesian axes, and v is u with Chi
                // increased by 90 degrees. At Chi = Phi = Theta = 0 they are (1, 0, 0) and (0, 1,
                // 0).
                const Vec3 u{std::cos(x) * std::cos(th) * std::cos(p) - std::sin(x) * std::sin(p),
                             std::cos(x) * std::cos(th) * std::sin(p) + std::sin(x) * std::cos(p),
                             -std::cos(x) * std::sin(th)};
                const Vec3 v{-std::sin(x) * std::cos(th) * std::cos(p) - std::cos(x) * std::sin(p),
                             -std::sin(x) * std::cos(th) * std::sin(p) + std::cos(x) * std::cos(p),
                             std::sin(x) * std::sin(th)};
                // The amplitudes, like the angles above, must be read before the loop, which
                // overwrites slots 6 to 11 with components.
                const float mr = at.value(a, 6), mi = at.value(a, 7);
                for (int i = 0; i < 3; ++i) {
                    const auto ii = static_cast<std::size_t>(i);
                    float ru = 0, rv = 0;
                    for (std::size_t k = 0; k < 3; ++k) {
                        // The matrix turns the Cartesian direction into fractions of the cell
                        // edges.
                        ru += cell.Orth_Cr_cel(ii, k) * u[k];
                        rv += cell.Orth_Cr_cel(ii, k) * v[k];
                    }
                    // Multiplying by the edge length gives the component along the axis in moment
                    // units, as the component routine expects it.
                    at.value(a, 6 + i) = mr * ru * cell.cell[ii];
                    at.value(a, 9 + i) = mi * rv * cell.cell[ii];
                }
            }
            float Fc = 0;
            // Slots 6 to 11 now mean components instead of amplitudes and angles, so nothing
            // prepared for them may be used again.
            clear_special_marks();
            sfac::Magnetic_Sf_Components(1, 1, 1, 4, 2, 0, icent, h, ss_of(1, h), Fc, o);
            ASSERT_GT(Fc, 1e-4f);
            // Centric sums drop the imaginary moment in both.
            EXPECT_NEAR(F, Fc, 2e-5f * Fc) << icent << chirality;
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR(std::abs(m[static_cast<std::size_t>(k - 1)] - mhv(k)), 0.0f, 2e-6f)
                    << icent << chirality << " " << k;
        }
}

TEST(MagneticMrMi, DerivativesEqualCentralDifferences) {
    allocate_arrays();
    const Mat3i D{{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}}};
    const Vec3 tr{0.1f, 0.2f, 0.05f};
    const char N = 'N', T = 'T';
    // Slot 11 is left out because the plane description ends at slot 10; slot 12 is the moment
    // phase.
    const Slot_List slots{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12};
    // The angles in slots 8 to 10 are in degrees, so their step of 0.05 is about 0.0009 radian.
    // Slot 12 is caught by the first condition and must not reach the test for 8 and above.
    auto step = [](int s) { return s <= 3 || s == 12 ? 2e-4f : s >= 8 ? 0.05f : 2e-3f; };
    for (int jbt : {1, 10})
        for (int icent : {1, 2})
            for (int variant : {0, 1, 2, 3}) {
                general_magnetic_phase(0, 2, 1);
                t::Phase_Header[0].Jbt = jbt;
                auto &mm = t::Magnetic_Matrices[0];
                mm.phase[0][1] = 0.25f;
                mm.phase[1][2] = -0.1f;
                auto &at = t::Atom_Param_Table;
                const std::array<std::array<float, 5>, 2> amp{
                    {{2.1f, 1.3f, 25.0f, 40.0f, 70.0f}, {1.7f, 0.6f, -35.0f, 110.0f, 20.0f}}};
                for (int a = 1; a <= 2; ++a)
                    for (int k = 0; k < 5; ++k)
                        at.value(a, 6 + k) =
                            amp[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(k)];
                at.value(1, 12) = 0.13f;
                at.value(2, 12) = -0.3f;
                // Anisotropic factors on the first atom.
                const std::array<float, 6> beta{0.003f, 0.002f, 0.004f, 0.0005f, -0.0004f, 0.0003f};
                // Atom 2 keeps zero betas, so one run covers an anisotropic and an isotropic atom.
                // The betas themselves are not refined here.
                for (int k = 0; k < 6; ++k)
                    at.value(1, 13 + k) = beta[static_cast<std::size_t>(k)];
                sfac::Magnetic_Options o;
                o.chirality = variant == 1;
                // The two domain variants carry a translation as well, so the position derivatives
                // are checked for atoms that are both turned and shifted.
                if (variant >= 2) {
                    o.domain = &D;
                    o.mark = variant == 2 ? &N : &T;
                    o.translation = &tr;
                }
                const Vec3 h{1.5f, -2.0f, 1.25f};
                auto value = [&] {
                    float F2 = 0;
                    sfac::Magnetic_Sf_Mr_Mi(1, 1, 1, 4, 2, 0, icent, h, ss_of(1, h), F2, o);
                    return F2;
                };
                // The helper evaluates through the lambda, which reads the atom table afresh at
                // each call and so picks up the shifted slots.
                check_against_differences(2, slots, value, step,
                                          "Jbt " + std::to_string(jbt) + " Cen " +
                                              std::to_string(icent) + " variant " +
                                              std::to_string(variant));
            }
}

} // namespace

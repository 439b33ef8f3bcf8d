// Derivatives of the squared structure factor: each element is the multiplier times the
// central difference of |F|^2 with respect to the parameter.

#include <cmath>
#include <functional>
#include <vector>

#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;
using lkrn_atoms::Atom_List_Type;

// Compares the analytic derivatives of the squared structure factor with numerical ones, for the
// single-reflection and the listed calculation. The atoms built here carry codes 1 to 13, and the
// derivative for code c is returned in element c - 1. For one code at a time, check lets shift
// move the coded parameters up and down and takes the central difference. The tables of a route
// must be set up before it is called, and the listed route also needs a full calculation for the
// atoms in question.
Atom_List_Type coded_atoms() {
    Atom_List_Type l;
    auto fe = atom("Fe1", "Fe", "Fe", {0.12f, 0.23f, 0.34f}, 0.8f, 0.7f);
    fe.X_Code = {1, 2, 3};
    fe.X_Multiplier = {1.0f, -1.0f, 2.0f};
    fe.Biso_Code = 4;
    fe.Biso_Multiplier = 0.5f;
    fe.Occ_Code = 5;
    fe.Occ_Multiplier = 1.0f;
    auto o = atom("O1", "O", "O", {0.31f, 0.62f, 0.17f}, 1.0f, 0.3f);
    o.Thermal_Kind = "aniso";
    o.U = {0.011f, 0.013f, 0.008f, 0.002f, -0.0015f, 0.001f};
    o.U_Code = {6, 7, 8, 9, 10, 11};
    o.U_Multiplier = {1.0f, 2.0f, -1.0f, 0.5f, 1.0f, 1.0f};
    // With zero occupancy this atom adds nothing to the sum. Its occupancy derivative under code
    // 12 must still come out right, while the one for x under code 13 is zero.
    auto se = atom("Se1", "Se", "Se", {0.71f, 0.05f, 0.44f}, 0.0f, 1.1f);
    se.Occ_Code = 12;
    se.Occ_Multiplier = -1.0f;
    se.X_Code = {13, 0, 0};
    se.X_Multiplier = {0.5f, 0, 0};
    l.Atom = {fe, o, se};
    l.Natoms = 3;
    return l;
}

// Moves every parameter with this code by multiplier times dv.
void shift(Atom_List_Type &l, int code, float dv) {
    // Parameters with the same code move together. For code 3 and dv = 0.001 the z of Fe1 moves by
    // 0.002, because its multiplier is 2. The multiplier is thus already part of the numerical
    // derivative.
    for (auto &a : l.Atom) {
        for (int m = 0; m < 3; ++m)
            if (a.X_Code[m] == code)
                a.X[m] += a.X_Multiplier[m] * dv;
        if (a.Biso_Code == code)
            a.Biso += a.Biso_Multiplier * dv;
        if (a.Occ_Code == code)
            a.Occ += a.Occ_Multiplier * dv;
        for (int m = 0; m < 6; ++m)
            if (a.U_Code[m] == code)
                a.U[m] += a.U_Multiplier[m] * dv;
    }
}

// The highest code in coded_atoms and so the length of the derivative arrays. A further code there
// needs a larger value here.
constexpr int Ncodes = 13;

// Codes 6 to 11 are the anisotropic U elements, whose values lie between 0.001 and 0.013 in size.
// The general step of 0.001 would be as large as the smallest of them.
float step(int code) {
    return code >= 6 && code <= 11 ? 2e-4f : 1e-3f;
}

// The function f2_of returns the squared structure factor and adds the derivatives to the span it
// is given. An empty span asks for the value alone, as the shifted calls do.
void check(const char *what, const Atom_List_Type &atoms,
           const std::function<float(const Atom_List_Type &, std::span<float>)> &f2_of) {
    std::vector<float> der(Ncodes, 0.0f);
    const float f2 = f2_of(atoms, der);
    // The tolerance below has a part proportional to f2, which would be worthless for a reflection
    // that nearly vanishes.
    ASSERT_GT(f2, 1e-3f) << what;
    for (int c = 1; c <= Ncodes; ++c) {
        const float dv = step(c);
        // Fresh copies for each code, so that the shifts do not pile up.
        auto up = atoms, down = atoms;
        shift(up, c, dv);
        shift(down, c, -dv);
        const double num = (static_cast<double>(f2_of(up, {})) - f2_of(down, {})) / (2.0 * dv);
        // The part relative to the derivative covers the finite step. The part relative to f2
        // covers single-precision rounding, which dominates where the derivative is small or zero.
        EXPECT_NEAR(der[static_cast<std::size_t>(c - 1)], num, 3e-3 * std::abs(num) + 2e-3 * f2)
            << what << " code " << c;
    }
}

TEST(Derivatives, CentralDifferencesOfBothRoutes) {
    for (const char *grp : {"P 1", "P -1"}) {
        const auto g = group(grp);
        for (std::optional<float> lambda : {std::optional<float>(1.5406f), std::optional<float>()})
            for (const char *rad : {"X", "N"})
                for (const char *mode : {"S", "P"}) {
                    const std::string what =
                        std::string(grp) + " " + rad + " " + mode + (lambda ? " f''" : " no f''");
                    const auto atoms = coded_atoms();
                    const char *rmode = rad[0] == 'N' ? "NUC" : "XRA";
                    const lkrn_vec3::Vec3i h{1, 2, -3};
                    const float sn = 0.09f;
                    // One set-up serves all shifted copies, because shifting changes no species,
                    // radiation or wavelength.
                    sfac::Init_Hkl_Structure_Factor(atoms, rmode, lambda);
                    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
                    check(("hkl " + what).c_str(), atoms,
                          [&](const Atom_List_Type &a, std::span<float> d) {
                              float f2 = 0.0f;
                              sfac::Calc_Hkl_Structure_Factor(mode, rad, h, sn, a, g, f2, d);
                              return f2;
                          });
                    auto refs = cubic_refs({{1, 2, -3}}, 5.0f);
                    // Gives S * S = 0.09, the same sn as in the single-reflection call. It has to
                    // be set before the set-up, which works from the reflection list.
                    refs.Ref[0].S = std::sqrt(sn);
                    sfac::Init_Structure_Factors(refs, atoms, g, rmode, lambda);
                    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
                    check(("listed " + what).c_str(), atoms,
                          [&](const Atom_List_Type &a, std::span<float> d) {
                              // The full calculation runs for every shifted atom list, so that the
                              // listed call follows sums made with those same atoms. It works on a
                              // copy and leaves refs as it was.
                              auto r = refs;
                              sfac::Calc_Structure_Factors(a, g, r, rmode);
                              float f2 = 0.0f;
                              sfac::Calc_Listed_Structure_Factor(mode, rad, 1, sn, a, g, f2, d);
                              return f2;
                          });
                }
    }
}

// A call adds to the derivative array and does not clear it: two calls into the same array give
// twice the values. A caller that wants one result must zero the array first.
TEST(Derivatives, AreAddedAndSharedCodesAddUp) {
    const auto g = group("P 1");
    auto atoms = coded_atoms();
    sfac::Init_Hkl_Structure_Factor(atoms, "XRA", 1.5406f);
    std::vector<float> once(Ncodes, 0.0f), twice(Ncodes, 0.0f);
    float f2 = 0.0f;
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 2, 3}, 0.05f, atoms, g, f2, once);
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 2, 3}, 0.05f, atoms, g, f2, twice);
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 2, 3}, 0.05f, atoms, g, f2, twice);
    for (int c = 0; c < Ncodes; ++c)
        EXPECT_FLOAT_EQ(twice[c], 2 * once[c]);
    // Two parameters with one code: their contributions add in that element.
    auto shared = atoms;
    shared.Atom[2].X_Code = {1, 0, 0};
    shared.Atom[2].X_Multiplier = {1.0f, 0, 0};
    std::vector<float> d(Ncodes, 0.0f), d3(Ncodes, 0.0f);
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 2, 3}, 0.05f, shared, g, f2, d);
    auto only3 = atoms;
    // Code 14 lies outside the 13 in use, so this contribution gets an element of its own, e[13],
    // and the array needs 14 elements.
    only3.Atom[2].X_Code = {14, 0, 0};
    only3.Atom[2].X_Multiplier = {1.0f, 0, 0};
    std::vector<float> e(14, 0.0f);
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 2, 3}, 0.05f, only3, g, f2, e);
    EXPECT_NEAR(d[0], e[0] + e[13], 1e-3f * std::abs(d[0]) + 1e-3f);
    // An empty atom list: zero and the derivatives untouched.
    Atom_List_Type none;
    sfac::Init_Hkl_Structure_Factor(none);
    // The sevens would show any write to the derivatives, and the ones in fc show that the zeros
    // are really stored.
    std::vector<float> z(Ncodes, 7.0f);
    std::array<float, 2> fc{1, 1};
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 0, 0}, 0.01f, none, g, f2, z, &fc);
    EXPECT_EQ(f2, 0.0f);
    EXPECT_EQ(fc, (std::array<float, 2>{0, 0}));
    EXPECT_EQ(z, std::vector<float>(Ncodes, 7.0f));
}

} // namespace

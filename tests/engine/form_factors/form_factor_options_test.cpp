// Form-factor options: closed forms of shells, spheres, spheroids, cylinders
// and boxes, their limits, every derivative slot against a central
// difference, the orientation of objects in a hexagonal cell, and the
// per-cycle object cache with its listing and its limit.
#include <array>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/form_factors/ff_support.h"

namespace {

using namespace ff_test;
constexpr double Pi = 3.14159265358979323846;

// Atom n of species code -1 with scattering type key, everything else zero.
void set_atom(int n, const std::string &key) {
    // Clearing comes first because it also empties the type and the name. It drops the values and
    // parameter numbers of the previous case as well, so set_atom_param() and refine() have to
    // follow set_atom().
    clear_atom(n);
    t::Typ[static_cast<std::size_t>(n - 1)] = key;
    t::Atom[static_cast<std::size_t>(n - 1)] = "At" + std::to_string(n);
}

void set_atom_param(int n, int pos, float v) {
    t::Atom_Param_Table.value(n, pos) = v;
}
void refine(int n, int pos) {
    // The position doubles as the parameter number. The routine returns its derivatives by
    // position, so the tests need the number only to be nonzero.
    t::Atom_Param_Table.param_number(n, pos) = pos;
}

struct Result {
    float re = 0, im = 0;
    Slots dre{}, dim{};
};

Result call(int n, float s2, const Vec3 &h = {1, 0, 0}) {
    Result r;
    // The arrays start at 9 so that a routine that leaves entries uncleared is noticed wherever a
    // test expects 0.
    r.dre.fill(9.0f);
    r.dim.fill(9.0f);
    ff::Form_Factor_Option(1, 1, -1, n, s2, h, r.re, r.im, r.dre, r.dim);
    return r;
}

// s^2 for which Q = 4 pi sqrt(s^2) takes the value q.
float s2_for_q(double q) {
    // The inverse of Q = 4 pi sqrt(s^2). For q = pi it gives (1/4)^2 = 0.0625.
    return static_cast<float>((q / (4.0 * Pi)) * (q / (4.0 * Pi)));
}

TEST(FormFactorOption, ShellsAndAnomalousScatterers) {
    start();
    const float fp = 0.4f, fpp = 0.7f;
    set_xray_species(1, Oxygen, 8.0f, fp, fpp);
    struct Case {
        const char *key;
        float R, w, s2;
        int jtyp;
    };
    // Besides the ordinary shell, the cases take R = 0 and s^2 = 0, where sin(x)/x must become 1,
    // and types 4 and -4, where the X-ray factor is converted to an electron one.
    const Case cases[] = {{"SPHS", 1.3f, 0.8f, 0.12f, 0}, {"SPHS", 0.0f, 0.8f, 0.12f, 0},
                          {"SPHS", 1.3f, 0.8f, 0.0f, 0},  {"SPHS", 1.3f, 0.8f, 0.12f, -4},
                          {"SPHS", 1.3f, 0.8f, 0.0f, 4},  {"SPHS", 2.1f, 1.5f, 0.3f, 1}};
    for (const Case &c : cases) {
        t::Phase_Pattern[0][0].Jtyp = c.jtyp;
        set_atom(4, c.key);
        set_atom_param(4, 19, c.R);
        set_atom_param(4, 20, c.w);
        const Result r = call(4, c.s2);
        double f = f0_of(Oxygen, c.s2) + fp;
        // The electron factor is 0.023934 (Z - f) / s^2, with f' included in f. At s^2 = 0 that is
        // a division by zero, and the expected value is the limit from the Gaussians, 0.023934
        // times the sum of a_i b_i: for oxygen 0.023934 * 82.55, about 1.98, without f'.
        if (std::abs(c.jtyp) == 4) {
            double ab = 0;
            for (int i = 0; i < 4; ++i)
                ab += Oxygen[static_cast<std::size_t>(2 * i)] *
                      Oxygen[static_cast<std::size_t>(2 * i + 1)];
            f = c.s2 > 0 ? (8.0 - f) * 0.023934 / c.s2 : 0.023934 * ab;
        }
        const double x = 4.0 * Pi * std::sqrt(static_cast<double>(c.s2)) * c.R;
        const double sx = x > 0 ? std::sin(x) / x : 1.0;
        EXPECT_NEAR(r.re, f * c.w * sx, 2e-6 * std::abs(f)) << c.R << " " << c.s2 << " " << c.jtyp;
        EXPECT_EQ(r.im, fpp); // never scaled by the shell
    }

    // ANOM: its own f' and f'', not the species' f'; no electron conversion.
    t::Phase_Pattern[0][0].Jtyp = -4;
    // The type is still -4, so a result equal to the plain X-ray factor also shows that this
    // keyword skips the conversion.
    set_atom(4, "ANOM");
    set_atom_param(4, 19, -1.1f);
    set_atom_param(4, 20, 3.2f);
    Result r = call(4, 0.2f);
    EXPECT_FLOAT_EQ(r.re, f0_of(Oxygen, 0.2f) - 1.1f);
    EXPECT_EQ(r.im, 3.2f);
    for (float d : r.dre)
        EXPECT_EQ(d, 0.0f); // nothing refined
    refine(4, 19);
    refine(4, 20);
    r = call(4, 0.2f);
    // The real part is linear in position 19 and the imaginary part in position 20, each with
    // slope 1. The loop covers all 64 positions, so a derivative written to the wrong array or
    // place is caught.
    for (int k = 1; k <= 64; ++k) {
        EXPECT_EQ(r.dre[static_cast<std::size_t>(k - 1)], k == 19 ? 1.0f : 0.0f) << k;
        EXPECT_EQ(r.dim[static_cast<std::size_t>(k - 1)], k == 20 ? 1.0f : 0.0f) << k;
    }
    // Zero is a value like any other here: the species' own 0.4 and 0.7 must not come back in its
    // place.
    set_atom_param(4, 19, 0.0f);
    set_atom_param(4, 20, 0.0f);
    r = call(4, 0.2f);
    EXPECT_EQ(r.re, f0_of(Oxygen, 0.2f));
    EXPECT_EQ(r.im, 0.0f);
}

TEST(FormFactorOption, SpheresByProfile) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.0f);
    struct Case {
        float R, w, n, q;
        double expected;
    };
    const double x2 = 2.3; // parabolic profile at QR = 2.3
    // The parabolic profile, normalised to 1 at x = 0, where the bracket begins with x^5 / 60. The
    // uniform profile used in the first cases is 3 (sin x - x cos x) / x^3, which at x = pi is 3 /
    // pi^2.
    const double G = 60.0 * (2 * x2 + x2 * std::cos(x2) - 3 * std::sin(x2)) / std::pow(x2, 5);
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, static_cast<float>(Pi), 3.0 / (Pi * Pi)}, // 0.303964
        {1.0f, 2.0f, 1.9f, static_cast<float>(Pi), 6.0 / (Pi * Pi)}, // 1.9 truncates to 1
        {1.0f, 2.0f, 3.0f, static_cast<float>(Pi), 1.0},             // no such profile
        {1.0f, 1.5f, 2.0f, 2.3f, 1.5 * G},
        {0.0f, 1.5f, 1.0f, 2.3f, 1.5}, // R = 0: the limit w
        {2.0f, 1.5f, 2.0f, 0.0f, 1.5}, // Q = 0
        {1e-5f, 0.7f, 2.0f, 1.0f, 0.7},
    };
    // Position 21 selects the profile. With 3 there is no match, and the factor stays 1 even
    // though the weight in position 20 is 2. The last case has QR = 1e-5, where the closed form
    // would lose all its digits in the difference of nearly equal terms, and the limit w is
    // expected.
    for (const Case &c : cases) {
        set_atom(6, "SPHE");
        set_atom_param(6, 19, c.R);
        set_atom_param(6, 20, c.w);
        set_atom_param(6, 21, c.n);
        const Result r = call(6, s2_for_q(c.q));
        EXPECT_NEAR(r.re, c.expected, 2e-6 * std::abs(c.expected)) << c.n << " " << c.R;
        EXPECT_EQ(r.im, 0.0f);
    }
}

// The value of atom n's form factor, real part, at a new cycle (objects are
// cached per cycle).
double value_of(int n, float s2, const Vec3 &h, bool imaginary = false) {
    // A new cycle number makes the cached object data out of date, so a parameter displaced by
    // central() takes effect. Without it an object would return the same value for both
    // displacements and the difference would be 0.
    ++g::Cycle_Number;
    float re = 0, im = 0;
    ff::Form_Factor_Option(1, 1, -1, n, s2, h, re, im);
    return imaginary ? im : re;
}

TEST(FormFactorOption, ShellAndSphereDerivativesEqualCentralDifferences) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.3f, 0.2f);
    struct Case {
        const char *key;
        float n;
        int jtyp;
    };
    // The second case passes through the electron conversion, so its derivatives must scale with
    // the converted factor and not with the X-ray one.
    for (const Case c :
         {Case{"SPHS", 0, 0}, Case{"SPHS", 0, 4}, Case{"SPHE", 1, 0}, Case{"SPHE", 2, 0}}) {
        t::Phase_Pattern[0][0].Jtyp = c.jtyp;
        set_atom(7, c.key);
        set_atom_param(7, 19, 1.7f);
        set_atom_param(7, 20, 0.9f);
        set_atom_param(7, 21, c.n);
        refine(7, 19);
        refine(7, 20);
        const float s2 = 0.11f;
        const Result r = call(7, s2);
        for (int pos : {19, 20}) {
            const double num = central(7, pos, 1e-3, [&] { return value_of(7, s2, {1, 0, 0}); });
            EXPECT_NEAR(r.dre[static_cast<std::size_t>(pos - 1)], num, 2e-3 * (std::abs(num) + 0.1))
                << c.key << " " << c.n << " " << pos;
        }
        for (int k = 1; k <= 64; ++k) {
            if (k != 19 && k != 20) {
                EXPECT_EQ(r.dre[static_cast<std::size_t>(k - 1)], 0.0f) << k;
            }
        }
        // The imaginary part is the species' f'', which the shell does not scale, so it depends on
        // neither refined position.
        for (float d : r.dim)
            EXPECT_EQ(d, 0.0f);
    }
    // R = 0 and Q = 0: finite derivatives.
    set_atom(7, "SPHE");
    set_atom_param(7, 20, 0.9f);
    set_atom_param(7, 21, 1.0f);
    refine(7, 19);
    refine(7, 20);
    // set_atom() has left R at 0. The sphere factor depends on R through even powers, so its slope
    // by R is 0 there, while the slope by the weight is the limit 1.
    Result r = call(7, 0.1f);
    EXPECT_EQ(r.dre[18], 0.0f);
    EXPECT_FLOAT_EQ(r.dre[19], 1.0f);
    set_atom(7, "SPHS");
    set_atom_param(7, 19, 1.0f);
    set_atom_param(7, 20, 0.9f);
    refine(7, 19);
    // At Q = 0 the shell factor is 1 for every radius, so the derivative by R vanishes.
    r = call(7, 0.0f);
    EXPECT_EQ(r.dre[18], 0.0f);
}

TEST(FormFactorOption, DerivativesOnlyWhileRefiningAndArraysAlwaysCleared) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.3f, 0.2f);
    for (const char *key :
         {"SPHS", "ANOM", "MPOL", "DIPO", "QUAD", "HXAP", "OCTU", "DISP", "MULT", "ELLI"}) {
        set_atom(8, key);
        for (int k = 19; k <= 31; ++k) {
            set_atom_param(8, k, 0.5f + 0.05f * static_cast<float>(k - 19));
            refine(8, k);
        }
        // Three separate ways of switching derivatives off: no refined parameters at all, Cry = 2,
        // and the mark that this atom has none. Each pass leaves the other two switches on, so
        // each one is shown to be enough by itself.
        for (int mode = 0; mode < 3; ++mode) {
            g::Refined_Parameter_Count = mode == 0 ? 0 : 5;
            t::Cry = mode == 1 ? 2 : 0;
            t::No_Refined_Atom_Params[0] = mode == 2;
            const Result r = call(8, 0.1f, {1, 1, 0});
            for (std::size_t k = 0; k < 64; ++k) {
                EXPECT_EQ(r.dre[k], 0.0f) << key << " " << mode << " " << k + 1;
                EXPECT_EQ(r.dim[k], 0.0f) << key << " " << mode << " " << k + 1;
            }
            // All keywords have four letters, and the initials S, A and E are left out. What
            // remains are the multipolar keywords, for which this routine returns the neutral
            // factor 1 + 0i.
            if (std::string(key).size() == 4 && key[0] != 'S' && key[0] != 'A' && key[0] != 'E') {
                EXPECT_EQ(r.re, 1.0f);
                EXPECT_EQ(r.im, 0.0f);
            }
        }
        g::Refined_Parameter_Count = 5;
        t::Cry = 0;
        t::No_Refined_Atom_Params[0] = false;
        // With refinement on again, the multipolar keywords must still return cleared arrays,
        // although positions 19 to 31 all carry parameter numbers.
        const Result r = call(8, 0.1f, {1, 1, 0});
        if (key[0] == 'M' || key[0] == 'D' || key[0] == 'Q' || key[0] == 'H' || key[0] == 'O') {
            for (std::size_t k = 0; k < 64; ++k)
                EXPECT_EQ(r.dre[k], 0.0f) << key; // multipolar: cleared, nothing written
        }
    }
}

TEST(ObjectFormFactor, ClosedFormsAndLimits) {
    const Vec3 w{0.3f, -0.2f, 0.5f};
    ff::Object_Slots s{};
    float F = 1;
    // A spheroid of equal radii and unit excentricity is a sphere, whatever the angles.
    for (float a : {0.0f, 0.4f, 1.3f}) {
        F = 1;
        ff::Object_Form_Factor("ELLI", 0.3f, a, 1.1f, static_cast<float>(Pi / 2),
                               {2, 2, 2, 1, 0, 0}, 1.0f, {1, 0, 0}, a, 0.7f, 1, w, F, s);
        EXPECT_NEAR(F, 10.18592f, 2e-5f);
        EXPECT_EQ(s[2], 0.0f);
    }
    // Two boxes: the first 1 x 1 x 1 (half-edges) at Q = 1, alpha = beta = 45 deg.
    const float q45 = static_cast<float>(Pi / 4);
    // The weights 1 and 0 leave only the first box. Its Cartesian components of Q are 0.5, 0.5 and
    // 0.7071, so F = 8 * 0.958851^2 * 0.918725 = 6.757. The second box has nonzero edges, so its
    // weight is tested as well.
    ff::Object_Form_Factor("PARA", 0, 0, 0, 1.0f, {1, 1, 1, 0.5f, 0.5f, 0.5f}, 0, {1, 0, 0}, q45,
                           q45, 0, w, F, s);
    EXPECT_NEAR(F, 6.757375f, 2e-6f);

    // The box near Q = 0 and at Q = 0: 8abc, no jump; a box of zero size is 0.
    float B = 0, d1, d2, d3, d4, d5;
    // The arguments are half-edges: 8 * 0.5 * 1 * 1.5 = 6, and the derivative by the first one is
    // 8 * 1 * 1.5 = 12.
    ff::Box_Form_Factor(B, 0.0f, 0.5f, 1.0f, 1.5f, 0.3f, 0.2f, d1, d2, d3, d4, d5, 1);
    EXPECT_FLOAT_EQ(B, 6.0f);
    EXPECT_FLOAT_EQ(d1, 12.0f); // 8bc
    ff::Box_Form_Factor(B, 1e-6f, 0.5f, 1.0f, 1.5f, 0.3f, 0.2f, d1, d2, d3, d4, d5, 1);
    EXPECT_NEAR(B, 6.0f, 1e-5f);
    ff::Box_Form_Factor(B, 1.0f, 0.5f, 1.0f, 1.5f, 0.0f, 0.0f, d1, d2, d3, d4, d5, 1);
    EXPECT_NEAR(B, 6.0 * std::sin(1.5) / 1.5, 1e-6); // along z
    ff::Box_Form_Factor(B, 1.0f, 0.0f, 1.0f, 1.5f, 0.3f, 0.2f, d1, d2, d3, d4, d5, 1);
    EXPECT_EQ(B, 0.0f);

    // Cylinder at a general angle: the expression with J1 as written.
    const float Ri = 0.8f, Re = 1.6f, H = 2.2f, D1 = 0.7f, D2 = 1.3f, Q = 2.1f, al = 0.6f;
    ff::Object_Form_Factor("CYLI", 0, 0, 0, Q, {Ri, Re, H, 0, 0, 0}, 0, {D1, D2, 0}, al, 0, 0, w, F,
                           s);
    namespace mg = lkrn_math_general;
    // This form divides by Q^2 and by sin(2 alpha), so it fails at Q = 0, along the axis and
    // across it. Those three places are checked against separate limits below.
    const double general =
        12.566371 / (Q * Q) * std::sin(Q * H * std::cos(al)) / std::sin(2 * al) *
        (D1 * Ri * mg::bessj1(Q * Ri * std::sin(al)) + D2 * Re * mg::bessj1(Q * Re * std::sin(al)));
    EXPECT_NEAR(F, general, 1e-5 * std::abs(general));
    // For small x, J1(x) is x / 2, so each Bessel term turns into its weight times a squared
    // radius. Here the sum is 0.7 * 0.64 + 1.3 * 2.56 = 3.776, shared by the limits along the axis
    // and at Q = 0.
    const double DR2 = D1 * Ri * Ri + D2 * Re * Re;
    // Along its axis and at Q = 0: the finite limits.
    ff::Object_Form_Factor("CYLI", 0, 0, 0, Q, {Ri, Re, H, 0, 0, 0}, 0, {D1, D2, 0}, 0.0f, 0, 0, w,
                           F, s);
    EXPECT_NEAR(F, Pi * std::sin(Q * H) / Q * DR2, 1e-6 * DR2 * 10);
    ff::Object_Form_Factor("CYLI", 0, 0, 0, 0.0f, {Ri, Re, H, 0, 0, 0}, 0, {D1, D2, 0}, al, 0, 0, w,
                           F, s);
    EXPECT_NEAR(F, Pi * H * DR2, 1e-5 * Pi * H * DR2);
    // Across its axis.
    ff::Object_Form_Factor("CYLI", 0, 0, 0, Q, {Ri, Re, H, 0, 0, 0}, 0, {D1, D2, 0},
                           static_cast<float>(Pi / 2), 0, 0, w, F, s);
    const double across =
        2 * Pi * H / Q * (D1 * Ri * mg::bessj1(Q * Ri) + D2 * Re * mg::bessj1(Q * Re));
    EXPECT_NEAR(F, across, 1e-5 * std::abs(across));
    // Any other keyword leaves F alone and the slots zero.
    F = 1;
    // The slots start at 3 to show that the routine clears them itself even when it does not know
    // the keyword.
    s.fill(3);
    ff::Object_Form_Factor("BLOB", 0.1f, 0.2f, 0.3f, 1.0f, {1, 1, 1, 1, 1, 1}, 1, {1, 1, 1}, 0.3f,
                           0.2f, 1, w, F, s);
    EXPECT_EQ(F, 1.0f);
    for (float v : s)
        EXPECT_EQ(v, 0.0f);
}

// Objects in a hexagonal cell at a general reflection: each of the twelve
// slots against a central difference of the value at its position.
TEST(FormFactorOption, ObjectSlotsEqualCentralDifferences) {
    start();
    set_cell(1, {4.1f, 4.1f, 6.7f, 90.0f, 90.0f, 120.0f});
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.0f);
    const Vec3 h{1, 2, 1};
    // The index row times the orthogonalising matrix gives the Cartesian reciprocal vector, and
    // s^2 is a quarter of its squared length. It is derived from h because the routine takes both,
    // and in this cell the simple right-angled formula does not hold.
    const Vec3 wv = h * t::Phase_Cell_Type[0].Orth_Cr_cel;
    const float s2 = 0.25f * (wv[0] * wv[0] + wv[1] * wv[1] + wv[2] * wv[2]);
    struct Case {
        const char *key;
        std::array<float, 6> p;
        std::array<float, 3> d;
    };
    const Case cases[] = {
        {"ELLI", {1.3f, 0.9f, 0.6f, 1.4f, 0, 0}, {0.8f, 1.2f, -0.5f}},
        {"CYLI", {0.7f, 1.4f, 2.1f, 0, 0, 0}, {0.6f, 1.1f, 0}},
        {"PARA", {1.1f, 0.7f, 1.6f, 0.5f, 0.4f, 0.9f}, {0.9f, -0.6f, 0}},
    };
    for (const Case &c : cases)
        for (const std::array<float, 3> ang :
             {std::array<float, 3>{0.4f, 0.9f, 0.3f}, std::array<float, 3>{2.2f, 2.5f, -1.1f}}) {
            set_atom(9, c.key);
            for (int k = 0; k < 6; ++k)
                set_atom_param(9, 19 + k, c.p[static_cast<std::size_t>(k)]);
            for (int k = 0; k < 3; ++k) {
                set_atom_param(9, 26 + k, ang[static_cast<std::size_t>(k)]);
                set_atom_param(9, 29 + k, c.d[static_cast<std::size_t>(k)]);
            }
            // The previous case used the same atom number, and its cached data would be reused
            // within one cycle.
            ++g::Cycle_Number;
            // refine() is not called: an object returns its twelve derivatives without parameter
            // numbers on its positions.
            const Result r = call(9, s2, h);
            for (int k = 0; k < 12; ++k) {
                const int pos = ff::Object_Slot_Positions[static_cast<std::size_t>(k)];
                const double num = central(9, pos, 1e-3, [&] { return value_of(9, s2, h); });
                EXPECT_NEAR(r.dre[static_cast<std::size_t>(pos - 1)], num,
                            2e-3 * (std::abs(num) + 0.05))
                    << c.key << " slot " << k + 1 << " position " << pos;
            }
            EXPECT_NE(r.dre[25], 0.0f) << c.key; // phi moves every object here
            EXPECT_EQ(r.im, 0.0f);
        }
}

// The scattering vector of an object is the Cartesian reciprocal vector: in a
// hexagonal cell its polar angle is the angle between the object axis and
// unit_cart_hklr(h).
TEST(FormFactorOption, ObjectsAreOrientedAlongTheReciprocalVector) {
    start();
    set_cell(1, {3.2f, 3.2f, 5.1f, 90.0f, 90.0f, 120.0f});
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.0f);
    const std::array<float, 3> ang{0.7f, 1.1f, 0.4f};
    // Column 2 is the object axis and columns 0 and 1 are its x and y directions. The dot products
    // below are thus the components of u in the object's own frame, from which alpha is the polar
    // angle and beta the azimuth.
    const lkrn_vec3::Mat3 R = ff::Object_Rotation(ang[0], ang[1], ang[2]);
    for (const Vec3 h : {Vec3{1, 0, 0}, Vec3{1, 1, 0}, Vec3{2, -1, 3}, Vec3{0, 1, 2}}) {
        const Vec3 u = lkrn_reflections_utilities::unit_cart_hklr(h, t::Phase_Cell_Type[0]);
        const Vec3 axis = R.col(2), xa = R.col(0), ya = R.col(1);
        const double cz = u[0] * axis[0] + u[1] * axis[1] + u[2] * axis[2];
        const double cx = u[0] * xa[0] + u[1] * xa[1] + u[2] * xa[2];
        const double cy = u[0] * ya[0] + u[1] * ya[1] + u[2] * ya[2];
        const auto alpha = static_cast<float>(std::acos(cz));
        const auto beta = static_cast<float>(std::atan2(cy, cx));
        // The same s^2 is used for every h, so only the direction of h can change the result. Q is
        // 4 pi * 0.2 = 2.51 in all cases.
        const float s2 = 0.04f;
        const float Q = static_cast<float>(4 * Pi * std::sqrt(0.04));
        ff::Object_Slots s{};
        // A spheroid senses alpha, a box pair also beta.
        for (const char *key : {"ELLI", "PARA"}) {
            set_atom(10, key);
            const std::array<float, 6> p{1.3f, 0.6f, 1.9f, 0.45f, 0.3f, 0.2f};
            for (int k = 0; k < 6; ++k)
                set_atom_param(10, 19 + k, p[static_cast<std::size_t>(k)]);
            for (int k = 0; k < 3; ++k)
                set_atom_param(10, 26 + k, ang[static_cast<std::size_t>(k)]);
            set_atom_param(10, 29, 1.0f);
            set_atom_param(10, 30, 0.5f);
            set_atom_param(10, 31, 0.25f);
            float expected = 1;
            // The direct call gets the angles worked out above, while value_of() has to find them
            // from h and the cell. Agreement in a hexagonal cell therefore tests the orientation
            // and not the closed form itself.
            ff::Object_Form_Factor(key, ang[0], ang[1], ang[2], Q, p, p[3], {1.0f, 0.5f, 0.25f},
                                   alpha, beta, 0, u, expected, s);
            const double got = value_of(10, s2, h);
            EXPECT_NEAR(got, expected, 1e-5 * std::abs(expected) + 1e-6)
                << key << " " << h[0] << h[1] << h[2];
        }
    }
}

TEST(FormFactorOption, ObjectCacheListsOncePerCycle) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.0f);
    set_atom(12, "ELLI");
    t::Atom[11] = "Ell1";
    set_atom_param(12, 1, 0.1f);
    set_atom_param(12, 2, 0.2f);
    set_atom_param(12, 3, 0.3f);
    set_atom_param(12, 19, 2.0f);
    set_atom_param(12, 20, 1.5f);
    set_atom_param(12, 21, 1.0f);
    set_atom_param(12, 22, 1.2f);
    set_atom_param(12, 26, 0.3f);
    set_atom_param(12, 27, 0.4f);
    set_atom_param(12, 28, 0.5f);
    set_atom_param(12, 29, 1.0f);
    set_atom_param(12, 30, 0.5f);
    set_atom_param(12, 31, 0.25f);
    const std::string banner =
        "\n" + std::string(33, ' ') + "Form factor option\n\n" + std::string(15, ' ');
    const std::string rule = std::string(15, ' ') + std::string(52, '=') + "\n\n";
    const std::string description = "\n"
                                    " ==> Ell1       0.10000 0.20000 0.30000\n"
                                    "       R1= 2.000   R2= 1.500   R3= 1.000   Exc.=  1.200\n"
                                    "       Th.= 0.400   Phi= 0.300   Chi= 0.500\n"
                                    "       D.sh1.=   1.000   D.sh2=   0.500   D.sh3=   0.250\n";
    g::Cycle_Number = 3;
    const Result first = call(12, 0.1f);
    // The changed radius also tells a cached result from a recomputed one: if the second call read
    // the table again, its value would differ from the first.
    set_atom_param(12, 19, 5.0f); // not seen until the next cycle
    const Result second = call(12, 0.1f);
    EXPECT_EQ(first.re, second.re);
    std::string out = listing();
    // A search backwards limited to position 0 succeeds only if the listing begins with the
    // banner.
    ASSERT_EQ(out.rfind(banner, 0), 0u) << out;
    const auto rule_at = out.find(rule);
    ASSERT_NE(rule_at, std::string::npos) << out;
    // The credit text is not compared. It only has to end before the rule and be at most 70
    // characters long.
    EXPECT_LE(out.find('\n', banner.size()), rule_at); // the credit line: one line
    EXPECT_LE(out.find('\n', banner.size()) - banner.size(), 70u);
    // Everything after the rule must be one description, so the second call of the cycle has
    // written nothing.
    EXPECT_EQ(out.substr(rule_at + rule.size()), description) << out;

    // A new cycle: the banner and the description again, with the new radius.
    g::Cycle_Number = 4;
    const Result third = call(12, 0.1f);
    EXPECT_NE(third.re, first.re);
    out = listing();
    // Searching from the first rule finds the second banner, which must begin exactly where the
    // first description ends.
    EXPECT_EQ(out.find(banner, rule_at), rule_at + rule.size() + description.size()) << out;
    EXPECT_NE(out.find("       R1= 5.000"), std::string::npos) << out;
}

TEST(FormFactorOption, CylinderAndBoxDescriptions) {
    struct Case {
        const char *key, *label, *text;
    };
    const Case cases[] = {
        {"CYLI", "Cyl1",
         "\n"
         " ==> Cyl1       0.10000 0.20000 0.30000\n"
         "         Rint.=  0.500   Rext.=  1.250   Height=  3.000\n"
         "         Th.= 0.400   Phi= 0.300   Chi= 0.500\n"
         "         D.Sh1=   1.000   D.sh2=   0.500\n"},
        {"PARA", "Par1",
         "\n"
         " ==> Par1       0.10000 0.20000 0.30000\n"
         "         XL1= 0.500   YL1= 1.250   ZL1= 3.000\n"
         "         XL2= 1.200   YL2= 0.600   ZL2= 0.700\n"
         "         Th.= 0.400   Phi= 0.300   Chi= 0.500\n"
         "         D.Sh1=   1.000   D.sh2=   0.500\n"},
    };
    for (const Case &c : cases) {
        // Run for each case, because it reopens unit 7 and empties the cache. The listing is
        // compared as a whole and would otherwise still hold the previous description.
        start();
        set_atom(13, c.key);
        t::Atom[12] = c.label;
        // Thirteen values for positions 19 to 31. The zero in the middle is position 25, which
        // none of the printed lines shows.
        const std::array<float, 13> p{0.5f, 1.25f, 3.0f, 1.2f, 0.6f, 0.7f, 0,
                                      0.3f, 0.4f,  0.5f, 1.0f, 0.5f, 0.25f};
        set_atom_param(13, 1, 0.1f);
        set_atom_param(13, 2, 0.2f);
        set_atom_param(13, 3, 0.3f);
        for (int k = 0; k < 13; ++k)
            set_atom_param(13, 19 + k, p[static_cast<std::size_t>(k)]);
        // The set-up on its own writes the banner only while the flag is 0.
        ff::Banner_Flag = 1;
        ff::Object_Set_Up(13, c.key);
        EXPECT_EQ(listing(), c.text);
        EXPECT_EQ(ff::Object_Cache.flag[12], 1);
    }
}

TEST(FormFactorOption, ObjectLimitAndOtherKeywords) {
    start();
    set_xray_species(1, Oxygen, 8.0f, 0.0f, 0.0f);
    // Another keyword: F = 1, zero slots, the banner but no description.
    set_atom(15, "BLOB");
    set_atom_param(15, 19, 1.0f);
    const Result r = call(15, 0.1f);
    EXPECT_EQ(r.re, 1.0f);
    EXPECT_EQ(r.im, 0.0f);
    for (float d : r.dre)
        EXPECT_EQ(d, 0.0f);
    const std::string out = listing();
    EXPECT_NE(out.find("Form factor option"), std::string::npos);
    EXPECT_EQ(out.find("==>"), std::string::npos);
    // The atom is marked as set up even though its keyword is unknown and it has no description.
    EXPECT_EQ(ff::Object_Cache.flag[14], 1);

    // Atom 101 cannot be cached: message, then the stop.
    for (const char *key : {"ELLI", "BLOB"}) {
        start();
        // The atom tables accept number 101. The limit of 100 belongs to the object cache, and it
        // applies before the keyword is looked at, so BLOB stops as ELLI does.
        set_atom(101, key);
        bool stopped = false;
        try {
            call(101, 0.1f);
        } catch (const lkrn_runtime::Program_Stop &) {
            stopped = true;
        }
        EXPECT_TRUE(stopped);
        // Asserted rather than expected, since the next lines index both messages. They are
        // recorded before the stop is thrown and can be read after it has been caught.
        ASSERT_EQ(lkrn_test::Captured_Messages.size(), 2u);
        EXPECT_EQ(lkrn_test::Captured_Messages[0],
                  " => Number of objects greater than the maximum:100");
        EXPECT_EQ(lkrn_test::Captured_Messages[1], " Too many form factors ");
    }
}

} // namespace

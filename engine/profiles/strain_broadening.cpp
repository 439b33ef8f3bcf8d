/*
 * Evaluates the anisotropic strain term of one reflection together with its partial derivatives,
 * and supplies the harmonic functions and directions that the size term uses too. STRAIN picks a
 * prefactor P from the pattern's Uni, clears its outputs, then takes one of four routes: a quartic
 * form in the indices, a squared harmonic sum, the closed formulas of Str 0, or a distribution of
 * lattice parameters. Parameters are read from consecutive slots starting at Strain1, and
 * derivative i belongs to slot Strain1 + i. harmonic_direction keeps its last cell in a shared
 * cache, so calls to it must not overlap between threads.
 */
#include "engine/profiles/strain_broadening.h"

#include "engine/profiles/broadening_harmonics.h"

#include <cmath>
#include <cstddef>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/crystal/crystal_metrics.h"

namespace lkrn_broadening_detail {

// Spherical-harmonic functions by strain model of the unit vector (x, y, z).
int harmonic_terms(int sm, float x, float y, float z, float *Y, bool odd_about_a) {
    // Fills Y from the front and returns the count, which is 0 for an unknown model. Callers pair
    // Y[i] with the i-th parameter, so the order of the put calls fixes what each parameter means.
    // Y needs room for nine values.
    const float C = 3.0792f, D = 1.41685f, E = 10.392304f;
    int n = 0;
    auto put = [&](float v) { Y[n++] = v; };
    const float x2 = x * x, y2 = y * y, z2 = z * z;
    // With phi the angle about z and rho the distance from it, wp is rho^4 cos 4phi, wm is rho^4
    // sin 4phi and h66 is rho^6 cos 6phi.
    const float wp = x2 * x2 - 6 * x2 * y2 + y2 * y2, wm = 4 * x * y * (x2 - y2);
    const float h66 = (x2 - y2) * (x2 * x2 - 14 * x2 * y2 + y2 * y2);
    switch (sm) {
    case 1:
        put(1), put(y20(z)), put(2 * x * z), put(2 * y * z), put(x2 - y2), put(2 * x * y);
        break;
    case 2: {
        // The unique axis is y here and z in case -2. a and b are the cosine and sine of twice the
        // angle about that axis, scaled by the squared distance from it, so a * a - b * b and 2 *
        // a * b give the fourfold angle.
        float a = z2 - x2, b = 2 * z * x;
        put(1), put(y20(y)), put(a), put(b), put(y40(y)), put(fa(y) * a), put(fa(y) * b);
        put(a * a - b * b), put(2 * a * b);
        break;
    }
    case -2: {
        float a = x2 - y2, b = 2 * x * y;
        put(1), put(y20(z)), put(a), put(b), put(y40(z)), put(fa(z) * a), put(fa(z) * b);
        put(a * a - b * b), put(2 * a * b);
        break;
    }
    case 3:
        // Only cosine terms remain, since a sine term would change sign when x or y does. The last
        // one equals wp.
        put(1), put(y20(z)), put(x2 - y2), put(y40(z)), put(fa(z) * (x2 - y2));
        put((x2 - y2) * (x2 - y2) - 4 * x2 * y2);
        break;
    case 4:
        // wm changes sign when x and y are swapped, so this set holds the sine terms that case 5
        // leaves out.
        put(1), put(y20(z)), put(y40(z)), put(wp), put(wm), put(y60(z)), put(fb(z) * wp);
        put(fb(z) * wm);
        break;
    case 5:
        put(1), put(y20(z)), put(y40(z)), put(wp), put(y60(z)), put(fb(z) * wp);
        break;
    case 6:
    case 8:
        // x (x^2 - 3 y^2) and y (3 x^2 - y^2) are the cosine and sine of 3phi times rho^3.
        put(1), put(y20(z)), put(y40(z)), put(C * x * (x2 - 3 * y2) * z);
        put(C * y * (3 * x2 - y2) * z);
        break;
    case 7:
    case 9:
    case 10: {
        // sin 3phi about a is cos 3phi about a*.
        const float s3 = odd_about_a ? x * (x2 - 3 * y2) : y * (3 * x2 - y2);
        put(1), put(y20(z)), put(y40(z)), put(C * s3 * z), put(y60(z));
        put(D * s3 * (11 * z2 - 3) * z), put(h66);
        break;
    }
    case 11:
        put(1), put(y20(z)), put(y40(z)), put(y60(z)), put(h66);
        // This is rho^6 sin 6phi, the partner of h66; case 12 has the same set without it.
        put(2 * x * y * (3 * x2 * x2 - 10 * x2 * y2 + 3 * y2 * y2));
        break;
    case 12:
        put(1), put(y20(z)), put(y40(z)), put(y60(z)), put(h66);
        break;
    case 13:
    case 14: {
        // Power sums do not change when axes are permuted or reversed, which gives all cubic
        // equivalents the same values.
        float p4 = x2 * x2 + y2 * y2 + z2 * z2;
        float p6 = x2 * x2 * x2 + y2 * y2 * y2 + z2 * z2 * z2;
        float p8 = x2 * x2 * x2 * x2 + y2 * y2 * y2 * y2 + z2 * z2 * z2 * z2;
        // Along (1,0,0) all power sums are 1, and these three terms are 1, 1 and 0.5625.
        put(1), put(2.5f * p4 - 1.5f), put(21.65625f * p6 + 8.4375f - 29.53125f * p4);
        // The extra term changes sign when two axes are swapped. It sits before the last one, so
        // the eighth-power term is Y[4] for model 13 but Y[3] for model 14.
        if (sm == 13)
            put(E * (x2 * x2 * (y2 - z2) + y2 * y2 * (z2 - x2) + z2 * z2 * (x2 - y2)));
        put((97.5f * p8 - 17.5f - 182 * p6 + 105 * p4) / 3);
        break;
    }
    default:
        break;
    }
    return n;
}

namespace {

// Holds one cell and the key it was built from. The flag rhombohedral is part of the key because
// the same six constants give a different cell under another Laue class.
struct Direction_Cache {
    std::array<float, 6> constants{};
    bool rhombohedral = false;
    lkrn_crystal_metrics::Cell_Type cell;
    bool set = false;
};
// Keyed by the constants it was built from, so it holds across phases and runs.
Direction_Cache direction_cache;

} // namespace

// Returns the Cartesian unit vector along the reflection. SQ must be its squared reciprocal length
// in the same cell and must not be zero.
lkrn_vec3::Vec3 harmonic_direction(const std::array<float, 6> &cc, int laue, float h, float k,
                                   float l, float SQ) {
    const bool rhombohedral = rhombohedral_axes(cc, laue);
    auto &c = direction_cache;
    // Exact comparison is enough, because the key is a copy of the constants. Any change in the
    // cell, even in the last digit, rebuilds it.
    if (!c.set || c.constants != cc || c.rhombohedral != rhombohedral) {
        if (rhombohedral) {
            // Turns rhombohedral axes into the hexagonal cell of the same lattice: for an edge of
            // 1 and an angle of 60 degrees, ca = 0.5 gives ah = 1 and ch = 2.449. Double precision
            // keeps the digits of 1 - ca at small angles.
            const double ca = std::cos(static_cast<double>(cc[3]) * 3.14159265358979 / 180.0);
            const float ah = static_cast<float>(cc[0] * std::sqrt(2.0 * (1.0 - ca)));
            const float ch = static_cast<float>(cc[0] * std::sqrt(3.0 * (1.0 + 2.0 * ca)));
            lkrn_crystal_metrics::set_crystal_cell({ah, ah, ch}, {90.0f, 90.0f, 120.0f}, c.cell);
        } else {
            lkrn_crystal_metrics::set_crystal_cell({cc[0], cc[1], cc[2]}, {cc[3], cc[4], cc[5]},
                                                   c.cell);
        }
        c.constants = cc;
        c.rhombohedral = rhombohedral;
        c.set = true;
    }
    // The indices must refer to the same axes as the cached cell, so they are transformed whenever
    // the cell was. The length of the vector is unaffected, and SQ still normalises it.
    const lkrn_vec3::Vec3 hv = rhombohedral ? obverse_indices(h, k, l) : lkrn_vec3::Vec3{h, k, l};
    lkrn_vec3::Vec3 v = lkrn_crystal_metrics::cart_vector("r", hv, c.cell);
    const float r = std::sqrt(SQ);
    for (float &x : v)
        x /= r;
    return v;
}

} // namespace lkrn_broadening_detail

namespace lkrn_strain_broadening {

namespace {

namespace et = lkrn_engine_tables;
using lkrn_model_slots::Phase_Slot;
const auto &phase_table = et::Phase_Param_Table;
using namespace lkrn_broadening_detail;

constexpr float Deg = 0.017453292f; // pi/180

// Monomials of the quartic form by strain model (Laue class); the count is returned.
int quartic_terms(int sm, float h, float k, float l, float *m) {
    const float h2 = h * h, k2 = k * k, l2 = l * l;
    // M2 is M squared written out: h = k = 1 gives 1 + 2 + 3 + 2 + 1 = 9, and M is 3.
    const float M2 = h2 * h2 + 2 * h2 * h * k + 3 * h2 * k2 + 2 * h * k2 * k + k2 * k2;
    const float M = h2 + h * k + k2;
    switch (sm) {
    case 1: {
        // All fifteen monomials of degree four. Their order is the order of the parameter slots,
        // so reordering them would reassign the parameters.
        const float t[15] = {h2 * h2,    k2 * k2,    l2 * l2,    h2 * k2,    h2 * l2,
                             k2 * l2,    h2 * k * l, h * k2 * l, h * k * l2, h2 * h * k,
                             h2 * h * l, h * k2 * k, h * l2 * l, k * l2 * l, k2 * k * l};
        for (int i = 0; i < 15; ++i)
            m[i] = t[i];
        return 15;
    }
    case 2:
    case -2:
    case 3: {
        const float t[6] = {h2 * h2, k2 * k2, l2 * l2, h2 * k2, h2 * l2, k2 * l2};
        for (int i = 0; i < 6; ++i)
            m[i] = t[i];
        if (sm == 3)
            return 6;
        // The added terms are even in k for model 2 and even in l for model -2, so reversing the
        // index along the unique axis leaves the form unchanged.
        if (sm == 2) {
            m[6] = h * k2 * l;
            m[7] = h2 * h * l;
            m[8] = h * l2 * l;
        } else {
            m[6] = h * k * l2;
            m[7] = h2 * h * k;
            m[8] = h * k2 * k;
        }
        return 9;
    }
    case 4:
    case 5:
        // Sums keep equivalent reflections equal: (1,2,3) and (2,1,3) both give 17, 81, 4 and 45.
        m[0] = h2 * h2 + k2 * k2;
        m[1] = l2 * l2;
        m[2] = h2 * k2;
        m[3] = (h2 + k2) * l2;
        return 4;
    case 6:
    case 7:
        // All four terms are unchanged by the three-fold axis. For (1,0,1), (0,-1,1) and (-1,1,1)
        // the fourth is 0.6667 each time.
        m[0] = M2;
        m[1] = l2 * l2;
        m[2] = M * l2;
        // (2h^3 + 3h^2k - 3hk^2 - 2k^3) l / 3: without its k^3 the three-fold axis would not
        // keep it, and equivalent reflections would differ.
        m[3] = h2 * k * l - h * k2 * l + (h2 * h - k2 * k) * l / 1.5f;
        return 4;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        // The term odd in l is dropped here, so l and -l give the same value.
        m[0] = M2;
        m[1] = l2 * l2;
        m[2] = M * l2;
        return 3;
    case 13:
    case 14:
        m[0] = h2 * h2 + k2 * k2 + l2 * l2;
        m[1] = h2 * k2 + h2 * l2 + k2 * l2;
        return 2;
    default:
        return 0;
    }
}

} // namespace

// Sets strain and, if asked for, its derivatives by parameter. Both are zeroed before any branch,
// so each early return leaves a consistent zero result. The reflection number serves only for the
// limit check.
void STRAIN(int pattern, int reflection, float h, float k, float l, int phase, float &strain,
            float SQ, const lkrn_vec3::Mat3 &Q, std::array<float, 21> *deriv) {
    float P;
    // P grows with the square of the effective Dtt1 in case 1 and linearly in case 2. An unknown
    // Uni makes it zero.
    switch (et::Uni(pattern)) {
    case 0:
        P = Cw_Prefactor;
        break;
    case 1:
        P = 2.5E-9f * et::Dtt1_Effective(pattern) * et::Dtt1_Effective(pattern);
        break;
    case 2:
        P = 1.0E-8f * et::Dtt1_Effective(pattern);
        break;
    default:
        P = 0.0f;
    }
    if (reflection > lkrn_run_dimensions::Run_Dimensions.MaxREFLX)
        lkrn_front_end::Stop_Warning("  Too many reflections passed to STRAIN!", 1);
    // The scratch array lets every branch write derivatives without testing the pointer.
    std::array<float, 21> scratch{};
    std::array<float, 21> &d = deriv ? *deriv : scratch;
    d.fill(0.0f);
    strain = 0.0f;
    const int str = et::Phase_Header(phase).Str, sm = et::Phase_Header(phase).Strain_Model;
    auto S = [&](int slot) { return phase_table.value(phase, slot, pattern); };
    // Models -1, 0 and those above 14 have no symmetry set. With Str 1 or -1 they go on to the
    // lattice-parameter distribution at the end, while with Str 4 they return zero.
    const bool quartic_sm = sm == -2 || (sm >= 1 && sm <= 14);
    // Str -1 gives the S_HKL terms after its quadratic size form.
    if ((str == 1 || str == -1) && quartic_sm) {
        // The trigonal and hexagonal terms are written for hexagonal axes, so rhombohedral indices
        // are transformed first.
        lkrn_vec3::Vec3 hv{h, k, l};
        if (rhombohedral_axes(et::Phase_Cell(phase, pattern), et::Phase_Symmetry(phase).Laue))
            hv = obverse_indices(h, k, l);
        float m[15];
        int n = quartic_terms(sm, hv[0], hv[1], hv[2], m);
        // SQ squared cancels the fourth degree of the monomials, so (1,0,0) and (2,0,0) get the
        // same strain: 16 over 16 for the second.
        const float F = P / (SQ * SQ);
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            sum += S(Phase_Slot::Strain1 + i) * m[i];
            d[static_cast<std::size_t>(i)] = F * m[i];
        }
        strain = F * sum;
        return;
    }
    if (str == 4) {
        if (!quartic_sm)
            return;
        const int laue = et::Phase_Symmetry(phase).Laue;
        const lkrn_vec3::Vec3 v =
            harmonic_direction(et::Phase_Cell(phase, pattern), laue, h, k, l, SQ);
        float Y[9];
        int n = harmonic_terms(sm, v[0], v[1], v[2], Y, two_fold_along_a(laue));
        float f = 0.0f;
        for (int i = 0; i < n; ++i)
            f += S(Phase_Slot::Strain1 + i) * Y[i];
        // The harmonic sum is squared, so reversing the sign of all parameters changes nothing.
        // The derivatives carry a factor f and vanish with it, as they do when every parameter is
        // zero.
        strain = P * f * f;
        for (int i = 0; i < n; ++i)
            d[static_cast<std::size_t>(i)] = 2.0f * P * f * Y[i];
        return;
    }
    const auto &cc = et::Phase_Cell(phase, pattern);
    const float a = cc[0], b = cc[1], c = cc[2];
    if (str == 0) {
        // u, v and w are the indices over the cell edges; their squares add up to SQ when the axes
        // are orthogonal.
        const float u = h / a, v = k / b, w = l / c;
        const float sq2 = SQ * SQ;
        const float s18 = S(Phase_Slot::Strain1), s19 = S(Phase_Slot::Strain1 + 1),
                    s20 = S(Phase_Slot::Strain1 + 2);
        switch (sm) {
        case 1:
        case 2:
        case 3: {
            // The three models differ only in the direction factor g, and the strain is the square
            // of parameter times g. On a square cell g is 2 at (1,0,0) for models 1 and 2, and
            // model 1 gives nothing at (1,1,0).
            float g;
            if (sm == 1)
                g = 2.0f * std::fabs(h * h - k * k) / (a * a) / SQ;
            else if (sm == 2)
                g = 2.0f * h * h / (a * a) / SQ;
            else {
                // Dividing by 360 instead of 180 gives half of gamma in radians. For a = b, gamma
                // = 90 and (1,1,0), t^2 is 8/a^2 and SQ is 2/a^2, so g = 2.
                float t = std::fabs(h + k) / (a * std::cos(cc[5] * 3.1415927f / 360.0f));
                g = t * t / (2.0f * SQ);
            }
            strain = P * (s18 * g) * (s18 * g);
            d[0] = 2.0f * P * g * (s18 * g);
            return;
        }
        case 4: {
            // D1 and D2 measure the reflection along the two diagonals of the ab plane. For
            // (1,1,0) with a = b and gamma = 90, q1 is 1 and q2 is 0, so the first parameter acts
            // alone.
            float D1 = std::fabs(h + k) / (a * std::cos(cc[5] * 3.1415927f / 360.0f));
            float D2 = std::fabs(h - k) / (b * std::sin(cc[5] * 3.1415927f / 360.0f));
            float q1 = D1 * D1 * D1 * D1 / (16.0f * sq2), q2 = D2 * D2 * D2 * D2 / (16.0f * sq2);
            strain = P * (s18 * s18 * q1 + s19 * s19 * q2);
            d[0] = 2.0f * P * s18 * q1;
            d[1] = 2.0f * P * s19 * q2;
            return;
        }
        case 5: {
            // The third parameter acts as a correlation coefficient: at 1 the bracket is the
            // perfect square of s18 u^2 + s19 v^2, and between -1 and 1 it cannot go negative.
            float u2 = u * u, v2 = v * v;
            strain =
                4.0f * P *
                (s18 * s18 * u2 * u2 + 2.0f * s20 * s18 * s19 * u2 * v2 + s19 * s19 * v2 * v2) /
                sq2;
            d[0] = 4.0f * P * (2.0f * s18 * u2 * u2 + 2.0f * s20 * s19 * u2 * v2) / sq2;
            d[1] = 4.0f * P * (2.0f * s19 * v2 * v2 + 2.0f * s20 * s18 * u2 * v2) / sq2;
            d[2] = 4.0f * P * 2.0f * s18 * s19 * u2 * v2 / sq2;
            return;
        }
        case 6: {
            // The value as its formulas give it, with its exact partials.
            float u2 = u * u, v2 = v * v, w2 = w * w;
            const float s = 4.0f * P / sq2;
            strain = s * (s18 * s18 * u2 * u2 + s19 * s19 * v2 * v2 + s20 * s20 * w2 * w2 -
                          2.0f * s18 * s19 * u2 * v2 + 2.0f * s18 * s20 * u2 * w2);
            d[0] = s * (2.0f * s18 * u2 * u2 - 2.0f * s19 * u2 * v2 + 2.0f * s20 * u2 * w2);
            d[1] = s * (2.0f * s19 * v2 * v2 - 2.0f * s18 * u2 * v2);
            d[2] = s * (2.0f * s20 * w2 * w2 + 2.0f * s18 * u2 * w2);
            return;
        }
        case 7: {
            const auto &ax = et::Microstrain_Axis(phase);
            const float hv[3] = {h, k, l};
            float dot = 0.0f;
            for (int i = 0; i < 3; ++i)
                for (int j = i; j < 3; ++j)
                    dot += Q(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) *
                           (hv[i] * ax[static_cast<std::size_t>(j)] +
                            hv[j] * ax[static_cast<std::size_t>(i)]) /
                           2.0f;
            // c2 is the squared cosine of the angle to the axis, with ax[3] as the squared length
            // of that axis. The strain goes with its square: at a cosine of 0.5, c2 is 0.25 and
            // the strain is 1/16 of the value along the axis.
            float c2 = dot * dot / (SQ * ax[3]);
            float E = s18 * c2;
            strain = P * E * E;
            d[0] = 2.0f * P * c2 * E;
            return;
        }
        case 8: {
            // Same pattern as model 5, with the in-plane form M and l^2 as the two correlated
            // parts and s20 as their correlation.
            float M = h * h + h * k + k * k, l2 = l * l;
            strain = P *
                     (s18 * s18 * M * M + 2.0f * s18 * s19 * s20 * M * l2 + s19 * s19 * l2 * l2) /
                     sq2;
            d[0] = P * (2.0f * s18 * M * M + 2.0f * s19 * s20 * M * l2) / sq2;
            d[1] = P * (2.0f * s19 * l2 * l2 + 2.0f * s18 * s20 * M * l2) / sq2;
            d[2] = P * 2.0f * s18 * s19 * M * l2 / sq2;
            return;
        }
        case 9: {
            // Unlike the other Str 0 models, this one is linear in its parameters and uses neither
            // P nor SQ. At (1,0,0) t1, t2 and t3 vanish and the strain is the first parameter
            // itself.
            float N = h * h + k * k + l * l, N2 = N * N;
            float t1 = l * l * l * l / N2, t2 = (h * h * k * k + k * k * l * l) / N2,
                  t3 = h * h * k * k / N2;
            strain = s18 + s19 * t1 + s20 * t2 + S(Phase_Slot::Strain1 + 3) * t3;
            d[0] = 1.0f;
            d[1] = t1;
            d[2] = t2;
            d[3] = t3;
            return;
        }
        case 10:
        case 11: {
            // Sa, Sb and Sc weight h^2, k^2 and l^2, and the C values correlate them in pairs.
            // With all three correlations of model 10 at 1, the sum is the square of Sa h^2 + Sb
            // k^2 + Sc l^2.
            const float Sa = s18, Sb = s19, Sc = s20;
            const float h2 = h * h, k2 = k * k, l2 = l * l;
            const float s = P / sq2;
            if (sm == 10) {
                const float Cab = S(Phase_Slot::Strain1 + 3), Cac = S(Phase_Slot::Strain1 + 4),
                            Cbc = S(Phase_Slot::Strain1 + 5);
                strain = s * (Sa * Sa * h2 * h2 + Sb * Sb * k2 * k2 + Sc * Sc * l2 * l2 +
                              2 * Sa * Sb * Cab * h2 * k2 + 2 * Sa * Sc * Cac * h2 * l2 +
                              2 * Sb * Sc * Cbc * k2 * l2);
                d[0] = s * (2 * Sa * h2 * h2 + 2 * Sb * Cab * h2 * k2 + 2 * Sc * Cac * h2 * l2);
                d[1] = s * (2 * Sb * k2 * k2 + 2 * Sa * Cab * h2 * k2 + 2 * Sc * Cbc * k2 * l2);
                d[2] = s * (2 * Sc * l2 * l2 + 2 * Sa * Cac * h2 * l2 + 2 * Sb * Cbc * k2 * l2);
                d[3] = s * 2 * Sa * Sb * h2 * k2;
                d[4] = s * 2 * Sa * Sc * h2 * l2;
                d[5] = s * 2 * Sb * Sc * k2 * l2;
            } else {
                // Model 11 puts Sd, the weight of hk, in the fourth slot and moves the
                // correlations up by one, so the parameters of models 10 and 11 are not
                // interchangeable. Sd is correlated with Sc alone, through Ccd.
                const float Sd = S(Phase_Slot::Strain1 + 3), Cab = S(Phase_Slot::Strain1 + 4),
                            Cac = S(Phase_Slot::Strain1 + 5), Cbc = S(Phase_Slot::Strain1 + 6),
                            Ccd = S(Phase_Slot::Strain1 + 7);
                const float hkl2 = h * k * l2;
                strain = s * (Sa * Sa * h2 * h2 + Sb * Sb * k2 * k2 + Sc * Sc * l2 * l2 +
                              Sd * Sd * h2 * k2 + 2 * Sa * Sb * Cab * h2 * k2 +
                              2 * Sa * Sc * Cac * h2 * l2 + 2 * Sb * Sc * Cbc * k2 * l2 +
                              2 * Sc * Sd * Ccd * hkl2);
                d[0] = s * (2 * Sa * h2 * h2 + 2 * Sb * Cab * h2 * k2 + 2 * Sc * Cac * h2 * l2);
                d[1] = s * (2 * Sb * k2 * k2 + 2 * Sa * Cab * h2 * k2 + 2 * Sc * Cbc * k2 * l2);
                d[2] = s * (2 * Sc * l2 * l2 + 2 * Sa * Cac * h2 * l2 + 2 * Sb * Cbc * k2 * l2 +
                            2 * Sd * Ccd * hkl2);
                d[3] = s * (2 * Sd * h2 * k2 + 2 * Sc * Ccd * hkl2);
                d[4] = s * 2 * Sa * Sb * h2 * k2;
                d[5] = s * 2 * Sa * Sc * h2 * l2;
                d[6] = s * 2 * Sb * Sc * k2 * l2;
                d[7] = s * 2 * Sc * Sd * hkl2;
            }
            return;
        }
        default:
            return;
        }
    }
    // Distribution of lattice parameters: variance of SQ.
    const float sq2 = SQ * SQ;
    // Laue classes 6 to 12 use the hexagonal metric, where Da and Dc are the derivatives of 1/d^2
    // by a and c.
    const int laue = et::Phase_Symmetry(phase).Laue;
    if (laue >= 6 && laue <= 12) {
        const float sa = S(Phase_Slot::Strain1), sc = S(Phase_Slot::Strain1 + 1),
                    phi = S(Phase_Slot::Strain1 + 2) * Deg;
        const float Da = -8.0f * (h * h + h * k + k * k) / (3.0f * a * a * a);
        const float Dc = -2.0f * l * l / (c * c * c);
        // The correlation is stored as an angle in degrees, and its sine stays within -1 and 1
        // whatever value a fit gives: 30 degrees means 0.5. The derivative by the angle therefore
        // carries cos(phi) and Deg.
        const float r = std::sin(phi);
        strain = P * (sa * sa * Da * Da + 2.0f * sa * sc * r * Da * Dc + sc * sc * Dc * Dc) / sq2;
        d[0] = 2.0f * P * (sa * Da + sc * r * Dc) * Da / sq2;
        d[1] = 2.0f * P * (sc * Dc + sa * r * Da) * Dc / sq2;
        d[2] = 2.0f * P * sa * sc * std::cos(phi) * Da * Dc * Deg / sq2;
        return;
    }
    // All other classes use the monoclinic metric with b unique, reading beta alone of the cell
    // angles. At beta = 90 the first three derivatives reduce to -2h^2/a^3, -2k^2/b^3 and
    // -2l^2/c^3.
    const float beta = cc[4] * Deg;
    const float sb = std::sin(beta), cb = std::cos(beta);
    const float s2 = sb * sb;
    float D[4];
    D[0] = (-2.0f * h * h / (a * a * a) + 2.0f * h * l * cb / (a * a * c)) / s2;
    D[1] = -2.0f * k * k / (b * b * b);
    D[2] = (-2.0f * l * l / (c * c * c) + 2.0f * h * l * cb / (a * c * c)) / s2;
    // dSQ/dbeta per degree: the derivative of the monoclinic 1/d^2.
    D[3] = (2.0f * h * l / (a * c * sb) + 2.0f * (k * k / (b * b) - SQ) / std::tan(beta)) * Deg;
    // The first four slots are the spreads of a, b, c and beta, the last in degrees to match D[3].
    // The next six hold the correlation angles in the pair order below.
    float sg[4] = {S(Phase_Slot::Strain1), S(Phase_Slot::Strain1 + 1), S(Phase_Slot::Strain1 + 2),
                   S(Phase_Slot::Strain1 + 3)};
    // Correlation pairs (a,b), (a,c), (a,beta), (b,c), (b,beta), (c,beta).
    const int pi_[6] = {0, 0, 0, 1, 1, 2}, pj_[6] = {1, 2, 3, 2, 3, 3};
    float rr[6], rho[6];
    for (int p = 0; p < 6; ++p) {
        rho[p] = S(Phase_Slot::Strain1 + 4 + p) * Deg;
        rr[p] = std::sin(rho[p]);
    }
    // Propagates the spreads into the variance of SQ: squared terms plus twice each correlated
    // cross product.
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
        sum += sg[i] * sg[i] * D[i] * D[i];
    for (int p = 0; p < 6; ++p)
        sum += 2.0f * rr[p] * sg[pi_[p]] * sg[pj_[p]] * D[pi_[p]] * D[pj_[p]];
    strain = P * sum / sq2;
    for (int i = 0; i < 4; ++i) {
        // t is half the derivative of the sum by sg[i] * D[i]. Each parameter occurs in three of
        // the six pairs, on either side: for b (i = 1) these are pairs 0, 3 and 4.
        float t = sg[i] * D[i];
        for (int p = 0; p < 6; ++p) {
            if (pi_[p] == i)
                t += rr[p] * sg[pj_[p]] * D[pj_[p]];
            else if (pj_[p] == i)
                t += rr[p] * sg[pi_[p]] * D[pi_[p]];
        }
        d[static_cast<std::size_t>(i)] = 2.0f * P * D[i] * t / sq2;
    }
    // Chain rule through the sine: the factor cos(rho) makes these derivatives vanish as a
    // correlation angle reaches 90 degrees, and Deg expresses them per degree.
    for (int p = 0; p < 6; ++p)
        d[static_cast<std::size_t>(4 + p)] = 2.0f * P * sg[pi_[p]] * sg[pj_[p]] * D[pi_[p]] *
                                             D[pj_[p]] * std::cos(rho[p]) * Deg / sq2;
}

} // namespace lkrn_strain_broadening

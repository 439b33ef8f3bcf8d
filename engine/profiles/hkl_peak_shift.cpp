/*
 * Computes how far a reflection's peak is displaced according to its indices, with derivatives by
 * the shift parameters. Hkl_Peak_Shift picks a route by the phase's model number: the angle to an
 * axis, a coefficient per reflection, a list of index conditions, or a polynomial whose terms come
 * from forms. The shift is linear in the parameters, so a derivative is simply the factor that
 * multiplies its parameter.
 */
#include "engine/profiles/hkl_peak_shift.h"

#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/broadening_harmonics.h"

namespace lkrn_hkl_peak_shift {

namespace {

namespace et = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. The index sums arrive as floats, and the
// remainder test needs integers.
int nint(float v) {
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5f) : std::floor(v + 0.5f));
}

// Quadratic monomials (slots 64 on) and quartic ones (slots 70 on) by model.
void forms(int model, float h, float k, float l, float *q2, int &n2, float *q4, int &n4) {
    const float h2 = h * h, k2 = k * k, l2 = l * l;
    // M is the hexagonal index form and M2 its square written out: h = 2, k = 1 give 7 and 49.
    const float M = h2 + h * k + k2;
    const float M2 = h2 * h2 + 2 * h2 * h * k + 3 * h2 * k2 + 2 * h * k2 * k + k2 * k2;
    n2 = n4 = 0;
    auto a2 = [&](float v) { q2[n2++] = v; };
    auto a4 = [&](float v) { q4[n4++] = v; };
    switch (model) {
    // The full set of six quadratic and fifteen quartic monomials, which sets the sizes of the
    // caller's arrays. The position of a term decides its parameter slot, so reordering terms
    // would reassign the parameters.
    case 101:
        a2(h2), a2(k2), a2(l2), a2(k * l), a2(h * l), a2(h * k);
        a4(h2 * h2), a4(k2 * k2), a4(l2 * l2), a4(h2 * k2), a4(h2 * l2), a4(k2 * l2);
        a4(h2 * k * l), a4(h * k2 * l), a4(h * k * l2), a4(h2 * h * k), a4(h2 * h * l);
        a4(h * k2 * k), a4(h * l2 * l), a4(k * l2 * l), a4(k2 * k * l);
        break;
    case 102:
    case -102:
    case 103:
        a2(h2), a2(k2), a2(l2);
        if (model == 102)
            a2(h * l);
        if (model == -102)
            a2(h * k);
        a4(h2 * h2), a4(k2 * k2), a4(l2 * l2), a4(h2 * k2), a4(h2 * l2), a4(k2 * l2);
        if (model == 102)
            a4(h * k2 * l), a4(h2 * h * l), a4(h * l2 * l);
        if (model == -102)
            a4(h * k * l2), a4(h2 * h * k), a4(h * k2 * k);
        break;
    case 104:
    case 105:
        a2(h2 + k2), a2(l2);
        a4(h2 * h2 + k2 * k2), a4(l2 * l2), a4(h2 * k2), a4((h2 + k2) * l2);
        break;
    case 106:
    case 107:
        a2(M), a2(l2);
        // (2h^3 + 3h^2k - 3hk^2 - 2k^3) l / 3, which the three-fold axis keeps.
        a4(M2), a4(l2 * l2), a4(M * l2), a4(h2 * k * l - h * k2 * l + (h2 * h - k2 * k) * l / 1.5f);
        break;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
        a2(M), a2(l2);
        a4(M2), a4(l2 * l2), a4(M * l2);
        break;
    case 113:
    case 114:
        a2(h2 + k2 + l2);
        a4(h2 * h2 + k2 * k2 + l2 * l2), a4(h2 * k2 + h2 * l2 + k2 * l2);
        break;
    // An unlisted model leaves both counts at 0, so the caller's sums are empty and the shift is
    // 0.
    default:
        break;
    }
}

} // namespace

void Hkl_Peak_Shift(int pattern, int reflection, int wavelength, float h, float k, float l,
                    int phase, float x, float &shift, float SQ, const lkrn_vec3::Mat3 &Q,
                    std::array<float, 21> *deriv) {
    // Cleared before any return, so a phase without a model or a reflection that meets no
    // condition yields zeros.
    shift = 0.0f;
    if (deriv)
        deriv->fill(0.0f);
    const std::size_t qq = static_cast<std::size_t>(pattern - 1);
    const int model = et::Ishif(phase);
    if (model == 0)
        return;
    auto S = [&](int slot) { return et::Phase_Param_Table.value(phase, slot, pattern); };
    auto set = [&](int i, float v) {
        if (deriv)
            (*deriv)[static_cast<std::size_t>(i)] = v;
    };
    float F;
    // F scales the condition and polynomial models to the position unit of the pattern; the
    // uniaxial and coefficient models do not use it. For an unlisted unit F is 0, and so is the
    // shift of the models that use it.
    switch (et::Uni(pattern)) {
    case 0:
        F = 2.0f * x / SQ * 0.01f;
        break;
    case 1:
        F = -x * et::Dtt1_Effective(pattern) / SQ * 0.01f;
        break;
    case 2:
        F = 0.5f * et::Pattern_Globals.value(pattern, Pattern_Slot::Dtt1) / x * 0.01f;
        break;
    default:
        F = 0.0f;
    }
    if (model == 1 || model == -1) {
        const auto &ax = et::Shift_Axis(phase);
        const float hv[3] = {h, k, l};
        float dot = 0.0f;
        // Just i <= j is visited, because Q holds a cross term once at its full value. The halved
        // symmetric product then counts a diagonal term Q(i,i) h_i a_i exactly once.
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                dot += Q(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) *
                       (hv[i] * ax[static_cast<std::size_t>(j)] +
                        hv[j] * ax[static_cast<std::size_t>(i)]) /
                       2.0f;
        // Cosine of the angle between reflection and axis, with ax[3] as the squared length of the
        // axis. Dropping the sign makes hkl and its opposite shift alike. Model -1 takes the sine
        // instead, so 0.6 becomes 0.8.
        float c = std::fabs(dot) / std::sqrt(SQ * ax[3]);
        if (model == -1)
            c = std::sqrt(std::fabs(1.0f - c * c));
        shift = c * S(38);
        set(0, c);
        return;
    }
    if (model == 2) {
        const float lam = et::Lambda(pattern)[wavelength == 2 ? 1 : 0];
        // By Bragg's law s is sin^2(theta), so t is tan(theta): SQ = 0.25 and a wavelength of 2
        // give s = 0.25 and t = 0.577.
        const float s = SQ * lam * lam / 4.0f;
        const float t = std::sqrt(std::fabs(s / (1.0f - s)));
        const auto &coef = lkrn_work_arrays::HKL_SHIFT_COEF;
        const float cf =
            coef.allocated() ? coef(static_cast<std::size_t>(reflection - 1), qq) : 0.0f;
        const float u = t * cf;
        shift = u * S(38);
        set(0, u);
        return;
    }
    if (model >= -10 && model <= -2) {
        // The model number carries the number of conditions: -4 with one null condition leaves
        // three to test. They are tried in order, and the first that holds decides.
        const int n = -model - et::Shift_Null_Conditions(phase);
        for (int i = 1; i <= n && i <= 10; ++i) {
            const auto &c = et::Shift_Conditions(phase)[static_cast<std::size_t>(i - 1)];
            const int m = nint(static_cast<float>(c[0]) * h + static_cast<float>(c[1]) * k +
                               static_cast<float>(c[2]) * l);
            bool holds;
            if (c[3] == c[4]) {
                // "A multiple of 0" is m - n5 = 0.
                holds = m == 0 || (c[3] == 0 ? m == c[4] : (m - c[4]) % c[3] == 0);
            } else {
                // An index sum of 0 ends the search here without a shift; later conditions are not
                // tried.
                if (m == 0)
                    return;
                // With c = (0, 0, 1, 3, 1), l = 4 and l = -2 both hold, since 3 and -3 are
                // multiples of 3, while l = 3 does not.
                holds = c[3] == 0 ? m == c[4] : (m - c[4]) % c[3] == 0;
            }
            if (holds) {
                shift = F * S(63 + i);
                set(i - 1, F);
                return;
            }
        }
        return;
    }
    lkrn_vec3::Vec3 hv{h, k, l};
    // Indices given on rhombohedral axes are converted first, so that the polynomials see the
    // obverse setting.
    if (lkrn_broadening_detail::rhombohedral_axes(et::Phase_Cell(phase, pattern),
                                                  et::Phase_Symmetry(phase).Laue))
        hv = lkrn_broadening_detail::obverse_indices(h, k, l);
    float q2[6], q4[15];
    int n2, n4;
    forms(model, hv[0], hv[1], hv[2], q2, n2, q4, n4);
    float sum = 0.0f;
    for (int j = 0; j < n2; ++j) {
        sum += S(64 + j) * q2[j];
        set(j, F * q2[j]);
    }
    // Quartic terms start at slot 70 and element 6 whatever n2 is. A model with two quadratic
    // terms leaves elements 2 to 5 at zero.
    for (int j = 0; j < n4; ++j) {
        sum += S(70 + j) * q4[j];
        set(6 + j, F * q4[j]);
    }
    shift = F * sum;
}

} // namespace lkrn_hkl_peak_shift

/*
 * Turns the size parameters of a phase into one width term, and each model is linear in them, so a
 * derivative is simply the factor that multiplies its slot. Size_Broadening first picks a
 * prefactor F from the pattern's Uni, then takes the first branch that fits: quadratic form, no
 * model, index conditions, platelet or needle, harmonic set, and last the reflection classes. Size
 * and derivatives are cleared before branching, so a reflection that meets no rule returns zero.
 */
#include "engine/profiles/size_broadening.h"

#include <cmath>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/broadening_harmonics.h"

namespace lkrn_size_broadening {

namespace {

namespace et = lkrn_engine_tables;
using lkrn_model_slots::Pattern_Slot;

// Halves go away from zero, 2.5 to 3 and -2.5 to -3, so opposite indices round to opposite
// integers.
int nint(float v) {
    return static_cast<int>(v < 0 ? std::ceil(v - 0.5f) : std::floor(v + 0.5f));
}
float rsqrt(float x) {
    float r = 1.0f / std::sqrt(x);
    return r * -0.5f * (x * r * r - 3.0f);
}
// Comparing with zero rather than 1 matters because -3 % 2 is -1.
bool odd(int i) {
    return i % 2 != 0;
}
int sign_of(int i, int unit) {
    return i > 0 ? unit : (i < 0 ? -unit : 0);
}

// Isotropic classes of reflections by size model.
bool broadened(int sm, int ih, int ik, int il, int ihkl) {
    switch (sm) {
    case -14:
        // Mixed parity only: (2,1,0) is broadened, while (1,1,1) and (2,0,0) are not.
        return !((!odd(ih) && !odd(ik) && !odd(il)) || (odd(ih) && odd(ik) && odd(il)));
    case 2:
        return ih == 0 && ik == 0 && il != 0;
    case 3:
        return ih == 0 && ik != 0 && il == 0;
    case 4:
        return ih != 0 && ik == 0 && il == 0;
    case 5:
        return ih != 0 && ik != 0 && il == 0;
    case 6:
        return ih != 0 && ik == 0 && il != 0;
    case 7:
        return ih == 0 && ik != 0 && il != 0;
    case 8:
        return ihkl != 0;
    case 9:
        return odd(ih) && odd(ik);
    case 10:
        return ik == 0 && !odd(ih + il);
    case 11:
        return ih != ik;
    case 12:
        return odd(ih);
    case 13:
        return !odd(ih) && odd(ik);
    case 14:
        return (odd(ih) || odd(ik)) && odd(il);
    default:
        return true; // -13..-10 and models outside every case
    }
}

} // namespace

bool Quadratic_Size_Form(int phase) {
    const auto &h = et::Phase_Header(phase);
    return h.Str == 2 || h.Str == 3 || h.Size_Model == 30 || (h.Str == -1 && h.Strain_Model != 0);
}

void Size_Broadening(int pattern, int reflection, int wavelength, float h, float k, float l,
                     int phase, float &size, float SQ, const lkrn_vec3::Mat3 &Q,
                     std::array<float, 21> *deriv) {
    const std::size_t qq = static_cast<std::size_t>(pattern - 1);
    float F;
    // A Uni outside 0 to 2 gives F = 0 and so no size term. Case 2 reads the Dtt1 slot itself,
    // where case 1 takes the effective value.
    switch (et::Uni(pattern)) {
    case 0:
        F = 0.036475625f * et::Lambda(pattern)[wavelength == 2 ? 1 : 0];
        break;
    case 1:
        F = 6.3661975E-4f * et::Dtt1_Effective(pattern);
        break;
    case 2:
        F = 6.3661975E-4f * et::Pattern_Globals.value(pattern, Pattern_Slot::Dtt1);
        break;
    default:
        F = 0.0f;
    }
    const int ih = nint(h), ik = nint(k), il = nint(l);
    if (deriv)
        deriv->fill(0.0f);
    // Index i counts from 0 while the slots start at 51, so slot 51 + i pairs with element i.
    auto set = [&](int i, float v) {
        if (deriv)
            (*deriv)[static_cast<std::size_t>(i)] = v;
    };
    auto S = [&](int slot) { return et::Phase_Param_Table.value(phase, slot, pattern); };
    size = 0.0f;
    const int sm = et::Phase_Header(phase).Size_Model;
    // Tested before Size_Model is looked at, because some Str values select this form even when
    // the model is 0.
    if (Quadratic_Size_Form(phase)) {
        // Dividing by SQ cancels the second degree of the monomials, so all orders of a reflection
        // get the same size. For (1,1,0) they are 1, 1, 0, 2, 0, 0, and only slots 51, 52 and 54
        // count.
        const float f = F / SQ;
        // In the order the control file, the listing and the parameter names give them.
        const float m[6] = {h * h, k * k, l * l, 2 * h * k, 2 * h * l, 2 * k * l};
        float sum = 0.0f;
        for (int i = 0; i < 6; ++i) {
            sum += S(51 + i) * m[i];
            set(i, f * m[i]);
        }
        size = f * sum;
        return;
    }
    if (sm == 0)
        return;
    if (sm >= -9 && sm <= -2) {
        // With sm = -5 and two null conditions, three conditions are tried.
        const int n = -sm - et::Size_Null_Conditions(phase);
        // Signs are coded by position: (-1,0,2) becomes -1, 0, 3. A condition whose three signs
        // are all zero accepts any reflection; otherwise all three must match, zeros included.
        const int signs[3] = {sign_of(ih, 1), sign_of(ik, 2), sign_of(il, 3)};
        for (int i = 1; i <= n && i <= 9; ++i) {
            const auto &c = et::Size_Conditions(phase)[static_cast<std::size_t>(i - 1)];
            const bool any = c.signs[0] != 0 || c.signs[1] != 0 || c.signs[2] != 0;
            if (any && (c.signs[0] != signs[0] || c.signs[1] != signs[1] || c.signs[2] != signs[2]))
                continue;
            const int m = nint(c.n[0] * h + c.n[1] * k + c.n[2] * l);
            const int N4 = nint(c.n[3]), N5 = nint(c.n[4]);
            // N4 = 0 asks for equality with N5, which also avoids a division by zero. Otherwise m
            // must equal N5 modulo N4: with N4 = 3 and N5 = 1, m = -2 holds because -3 % 3 is 0.
            const bool holds = N4 == 0 ? m == N5 : (m - N5) % N4 == 0;
            if (holds) {
                // The first condition that holds decides, so their order matters; later ones are
                // not tried.
                size = F * S(50 + i);
                set(i - 1, F);
                return;
            }
        }
        return;
    }
    if (sm == 1 || sm == -1) {
        const auto &ax = et::Platelet_Needle_Vector(phase);
        const float hv[3] = {h, k, l};
        // The sum runs over i <= j and halves the symmetrised product, so an off-diagonal Q
        // element has to carry the whole cross term, as it does in SQ.
        float dot = 0.0f;
        for (int i = 0; i < 3; ++i)
            for (int j = i; j < 3; ++j)
                dot += Q(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) *
                       (hv[i] * ax[static_cast<std::size_t>(j)] +
                        hv[j] * ax[static_cast<std::size_t>(i)]) /
                       2.0f;
        const float c = dot * rsqrt(SQ * ax[3]);
        // For c = 0.6 the factor is 0.6 with model 1 and 0.8 with model -1. The inner fabs keeps
        // the root real when rounding takes c slightly past 1.
        const float g = sm == 1 ? std::fabs(c) : std::sqrt(std::fabs(1.0f - c * c));
        size = S(51) * F * g;
        set(0, F * g);
        return;
    }
    if (sm >= 15 && sm <= 22) {
        float x, y, z;
        const float r = std::sqrt(SQ);
        const int laue = et::Phase_Symmetry(phase).Laue;
        const auto &cc = et::Phase_Cell(phase, pattern);
        // A rhombohedral-axes cell has no hexagonal metric for the quadratic form of 19 and 20.
        if (sm == 15 || sm == 16 || sm == 18 || sm == 22 ||
            lkrn_broadening_detail::rhombohedral_axes(cc, laue)) {
            const lkrn_vec3::Vec3 v =
                lkrn_broadening_detail::harmonic_direction(cc, laue, h, k, l, SQ);
            x = v[0];
            y = v[1];
            z = v[2];
        } else if (sm == 19 || sm == 20) {
            // In-plane reciprocal axes 60 degrees apart: x^2 + y^2 is then proportional to h^2 +
            // hk + k^2.
            x = std::sqrt(Q(0, 0)) * (h + k / 2.0f) / r;
            y = std::sqrt(Q(1, 1)) * 0.8660254f * k / r;
            z = std::sqrt(Q(2, 2)) * l / r;
        } else {
            x = std::sqrt(Q(0, 0)) * h / r;
            y = std::sqrt(Q(1, 1)) * k / r;
            z = std::sqrt(Q(2, 2)) * l / r;
        }
        // The size sets are the strain sets of the same Laue classes.
        static constexpr int strain_set[8] = {2, 7, 13, 3, 11, 6, 4, 1};
        // Nine terms is the longest set, reached by model 15 through strain set 2. Model 17 takes
        // set 13.
        float Y[9];
        const int n = lkrn_broadening_detail::harmonic_terms(
            strain_set[sm - 15], x, y, z, Y, lkrn_broadening_detail::two_fold_along_a(laue));
        float sum = 0.0f;
        for (int i = 0; i < n; ++i) {
            sum += S(51 + i) * Y[i];
            set(i, F * Y[i]);
        }
        size = F * sum;
        return;
    }
    // Without an allocated IHKL the flag is 0, and class 8 then broadens nothing.
    const int ihkl =
        lkrn_work_arrays::Reflection_Arrays.IHKL.allocated()
            ? lkrn_work_arrays::Reflection_Arrays.IHKL(static_cast<std::size_t>(reflection - 1), qq)
            : 0;
    if (broadened(sm, ih, ik, il, ihkl)) {
        size = F * S(51);
        set(0, F);
    }
}

} // namespace lkrn_size_broadening

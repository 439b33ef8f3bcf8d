/*
 * Computes the factor CORR that multiplies a reflection's intensity, together with the derivatives
 * of the extinction parameters. Extinction_Correction first builds a factor d from multiplicity
 * and time of flight, settles the origin and peak clusters early, and otherwise multiplies d by
 * the extinction factor y of the phase's model. Parameter values, refinement numbers and codeword
 * multipliers come from the shared phase tables; results go to CORR and DERIV in the work arrays.
 * The structure factor FF and the REFS terms of the reflection must be in place first. Impossible
 * geometry and non-finite factors are recorded in shared state for the caller to report.
 */
#include "engine/data_files/extinction_correction.h"

#include <cmath>
#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"

namespace lkrn_extinction {

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

// Extinction components are numbered from 1, so component 1 sits in slot 13 and the six of the
// anisotropic model fill slots 13 to 18.
constexpr int First_Ext_Slot = 13;

// With the multiplier of its codeword, which the derivative carries as the atoms' do.
struct Ext_Param {
    float value;
    int number;
    float mult;
};

Ext_Param ext_param(int f, int i, int p) {
    const std::size_t at = t::Phase_Param_Table_Type::index(f, First_Ext_Slot + i - 1, p);
    return {t::Phase_Param_Table.values[at], t::Phase_Param_Numbers[at],
            t::Phase_Param_Table.codes[at]};
}

// A number of 0 marks a parameter that is not refined, and nothing is written. The value is
// assigned, not added, so terms that share a number must be summed beforehand.
void set_deriv(int np, float d) {
    if (np > 0)
        wa::Work_Arrays.DERIV(static_cast<std::size_t>(np - 1)) = d;
}

// Under the two SHELX-like models (and, here, the Becker-Coppens ones) a
// reflection beyond the sphere of reflection keeps y = 1; the caller prints
// the warning after its loop. Formatted into the kept text: no allocation
// once the text has grown.
void geometry_warning(const std::array<float, 3> &hkl) {
    namespace g = lkrn_run_globals;
    g::Extinction_Warning_Flag = true;
    g::Extinction_Warning_Text.clear();
    lkrn_runtime::write_fmt_append(
        g::Extinction_Warning_Text, "(a,3f8.2,a)",
        {" ----> WARNING!: Extinction correction fixed to 1.0 for reflection: ", hkl[0], hkl[1],
         hkl[2], "  Check cell parameters !!!"});
    if (g::Extinction_Warning_Text.size() > g::Extinction_Warning_Length)
        g::Extinction_Warning_Text.resize(g::Extinction_Warning_Length);
}

} // namespace

float Reflection_Wavelength(int p, int n, int f) {
    const auto ps = static_cast<std::size_t>(p - 1);
    if (t::Phase_Pattern(f)[ps].Jtyp == -1)
        return wa::Reflection_Arrays.REFS(static_cast<std::size_t>(n - 1), 4, ps);
    return lkrn_integrated_tables::int_file(p, f).Lambda;
}

void Companion_Extinction_Terms(int p, int r, int j, int f) {
    auto &ra = wa::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(r - 1), ji = static_cast<std::size_t>(j - 1);
    const auto ps = static_cast<std::size_t>(p - 1);
    // Without it the companion of a cluster took the 0 of a slot no reader fills: x had no
    // effect and, refined, left the matrix singular.
    if (std::abs(lkrn_integrated_tables::int_file(p, f).iPow) > 1) {
        // A cluster keeps its whole correction in this one slot, so the other two terms are not
        // needed.
        ra.REFS(ji, 0, ps) = ra.REFS(ri, 0, ps);
        return;
    }
    const int model = t::Phase_Header(f).Ext_Model;
    if (model != 2 && model != 3)
        return;
    // Halving the wavelength scales the path term by (1/2)^3 = 1/8 at constant wavelength and by
    // (1/2)^4 = 1/16 for time of flight.
    const float path = t::Phase_Pattern(f)[ps].Jtyp == -1 ? 1.0f / 16.0f : 1.0f / 8.0f;
    ra.REFS(ji, 0, ps) = path * ra.REFS(ri, 0, ps);
    ra.REFS(ji, 1, ps) = ra.REFS(ri, 1, ps);
    ra.REFS(ji, 2, ps) = ra.REFS(ri, 2, ps);
}

// Sums the terms of equal numbers and writes each sum once, at the first position where the number
// occurs. With numbers {4, 4, 4, 0, 0, 0} and terms {1, 2, 3, ...}, entry 4 receives 6; the zeros
// form a group too, but set_deriv ignores it.
void Set_Shared_Derivatives(const std::array<int, 6> &numbers, const std::array<float, 6> &d) {
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        bool first = true;
        float sum = 0.0f;
        for (std::size_t j = 0; j < numbers.size(); ++j) {
            if (numbers[j] != numbers[i])
                continue;
            first = first && j >= i;
            sum += d[j];
        }
        if (first)
            set_deriv(numbers[i], sum);
    }
}

void Note_Extinction_Fault(int p, int f, int model, const std::array<float, 3> &hkl) {
    // Pattern numbers start at 1, so 0 means the record is free, and later faults of the same
    // cycle leave it alone.
    if (First_Extinction_Fault.pattern == 0)
        First_Extinction_Fault = {p, f, model, hkl};
}

void Extinction_Correction(int p, int n, int f, const std::array<float, 3> &hkl, float s2,
                           float lambda) {
    auto &ra = wa::Reflection_Arrays;
    const auto ri = static_cast<std::size_t>(n - 1);
    const auto ps = static_cast<std::size_t>(p - 1);
    float &CORR = ra.CORR(ri, ps);
    const int jtyp = t::Phase_Pattern(f)[ps].Jtyp;
    const auto &hdr = t::Phase_Header(f);

    // 1, 2. Multiplicity of satellites and the time-of-flight factor.
    float d = 1.0f;
    // Satellites, marked by a non-zero IHKL, count Nvk times when the phase asks for it.
    if (hdr.Nvk_Mark == 'Y' && t::Phase_Commands(f).Eff_Moment && ra.IHKL(ri, ps) != 0)
        d = static_cast<float>(hdr.Nvk);
    // The time-of-flight factor applies only when positive, so a slot left at 0 does not wipe out
    // the intensity.
    if (jtyp == -1 && ra.REFS(ri, 5, ps) > 0.0f)
        d *= ra.REFS(ri, 5, ps);
    // 3. The origin.
    if (std::fabs(hkl[0]) + std::fabs(hkl[1]) + std::fabs(hkl[2]) <= 1.0E-5f) {
        // Must come before the models: at the origin theta is 0, and they would divide by sin(2
        // theta) = 0.
        CORR = d;
        return;
    }
    // 4. Peak clusters carry their whole correction.
    if (std::abs(lkrn_integrated_tables::int_file(p, f).iPow) > 1) {
        // Replaces d instead of multiplying it, and sets no extinction derivative.
        CORR = ra.REFS(ri, 0, ps);
        return;
    }
    // Every derivative is d(CORR F2)/dp divided by CORR, since the caller
    // multiplies it by CORR with the structure-factor derivatives.
    const float F2 = ra.FF(ri, ps);
    // This is sin(theta), because s2 is its square over lambda squared. With s2 0.25, a wavelength
    // of 1.5 gives 0.75, while 2.5 gives 1.25, for which no angle exists.
    const float sth = std::sqrt(s2) * lambda;
    switch (hdr.Ext_Model) {
    case 1: {
        if (std::fabs(sth) > 1.0f)
            break;
        const float theta = std::asin(sth);
        const float m = 0.001f * lambda * lambda * lambda * F2 / std::sin(2.0f * theta);
        const std::size_t at = t::Phase_Param_Table_Type::index(f, First_Ext_Slot, p);
        float g = t::Phase_Param_Table.values[at];
        // A refinement step may drive g below zero. The small positive value is stored in the
        // table too, so the next cycle starts from it and the root below keeps a positive
        // argument.
        if (g < 0.0f) {
            g = 1.0E-5f;
            t::Phase_Param_Table.values[at] = g;
        }
        const float y = 1.0f / std::sqrt(1.0f + g * m);
        CORR = d * y;
        // dy/dg is -0.5 m y^3; one y is divided out because the caller multiplies by CORR. For g m
        // = 3, y is 0.5 and the factor is -0.125 m.
        set_deriv(t::Phase_Param_Numbers[at],
                  t::Phase_Param_Table.codes[at] * F2 * (-0.5f * m * y * y));
        return;
    }
    case 2:
    case 3: {
        // A constant-wavelength reflection beyond the sphere has no arcsine.
        if (jtyp != -1 && std::fabs(sth) > 1.0f)
            break;
        const float v = jtyp == -1 ? 1.0f / s2 : lambda / std::sin(2.0f * std::asin(sth));
        const Ext_Param g = ext_param(f, 1, p), b = ext_param(f, 2, p);
        const float C = 1.5f * g.value / v;
        const bool gauss = hdr.Ext_Model == 2;
        const float H = gauss ? 1.0f / std::sqrt(1.0f + C * C / (2.0f * b.value * b.value))
                              : 1.0f / (1.0f + C / (1.5f * b.value));
        const float a2 = ra.REFS(ri, 1, ps), a3 = ra.REFS(ri, 2, ps);
        // The 1.5 divided out here cancels the one in C, so x is the path term times F2 g H / v.
        // With g at 0 and b non-zero, x is 0 and y is 1.
        const float K = ra.REFS(ri, 0, ps) * F2 / 1.5f;
        const float x = K * C * H;
        const float L = 1.0f + a3 * x;
        const float y = 1.0f / std::sqrt(1.0f + 2.0f * x + a2 * x * x / L);
        if (!std::isfinite(y))
            Note_Extinction_Fault(p, f, hdr.Ext_Model, hkl);
        CORR = d * y;
        if (g.number != 0 || b.number != 0) {
            // dy/dx over y: the caller multiplies every derivative by CORR.
            const float yp = -y * y * (1.0f + a2 * x * (1.0f - a3 * x / (2.0f * L)) / L);
            // For both shapes the derivative of ln H with respect to C is -H N. Since H depends on
            // C / b alone, its derivative with respect to b is C H N / b, which is the form used
            // for b below.
            const float N = gauss ? C * H / (2.0f * b.value * b.value) : 1.0f / (1.5f * b.value);
            // dx/dg without dividing by g, which may be 0.
            if (g.number != 0)
                set_deriv(g.number, g.mult * F2 * yp * K * (1.5f / v) * H * (1.0f - C * H * N));
            if (b.number != 0)
                set_deriv(b.number, b.mult * F2 * yp * x * C * H * N / b.value);
        }
        return;
    }
    case 4: {
        if (std::fabs(sth) > 1.0f)
            break;
        const float theta = std::asin(sth);
        const float R = (jtyp == 0 || jtyp == 2) ? 1.0E-6f : 1.0E-3f;
        const float o = R * lambda * lambda * lambda * F2 / (4.0f * s2 * std::sin(2.0f * theta));
        const float h = hkl[0], k = hkl[1], l = hkl[2];
        // The order hh, kk, ll, hk, hl, kl must match the order of the six parameter slots.
        // Reflection (1, 0, 2) gives {1, 0, 4, 0, 2, 0}.
        const std::array<float, 6> tt{h * h, k * k, l * l, h * k, h * l, k * l};
        std::array<Ext_Param, 6> e{};
        float Q = 0.0f;
        for (int i = 0; i < 6; ++i) {
            e[static_cast<std::size_t>(i)] = ext_param(f, i + 1, p);
            Q += e[static_cast<std::size_t>(i)].value * tt[static_cast<std::size_t>(i)];
        }
        const float y = 1.0f / std::sqrt(1.0f + Q * o);
        // The components may have either sign, so Q o can fall to -1 or below and leave y infinite
        // or NaN.
        if (!std::isfinite(y))
            Note_Extinction_Fault(p, f, 4, hkl);
        CORR = d * y;
        std::array<int, 6> numbers{};
        std::array<float, 6> terms{};
        for (std::size_t i = 0; i < 6; ++i) {
            numbers[i] = e[i].number;
            terms[i] = e[i].mult * F2 * tt[i] * (-0.5f * o * y * y);
        }
        // Writing the six terms one by one would keep only the last of those sharing a number.
        Set_Shared_Derivatives(numbers, terms);
        return;
    }
    default:
        CORR = d;
        return;
    }
    // Reached only by the breaks for sin(theta) above 1: y counts as 1 and no extinction
    // derivative is written for this reflection.
    CORR = d;
    geometry_warning(hkl);
}

} // namespace lkrn_extinction

/*
 * Writes the closing tables that set observations beside calculated structure factors, one for
 * single reflections and one for powder groups, each ending in an R-factor. The single-crystal
 * table uses the Obs_Scale left by the last cost evaluation, while the powder table fits the scale
 * again and stores it, so the order of calls matters.
 */
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace rt = lkrn_runtime;
namespace ru = lkrn_reflections_utilities;

namespace {

void title(int unit, std::string_view radiation, std::string_view text) {
    const std::string_view r = radiation.substr(0, 3);
    const std::string t =
        std::string(text) + (r == "NUC" || r == "nuc" ? "(NEUTRONS)" : "(X-RAYS)");
    rt::write_unit(unit, "(/,/,a)", {t});
    // The texts passed in begin with four blanks, so the rule starts under the first word. The
    // appended radiation name keeps the size above 4, and the subtraction cannot wrap.
    rt::write_unit(unit, "(a)", {"    " + std::string(t.size() - 4, '=')});
}

// Each value in its 12 columns with a blank before it: intensities of 10^6 and more, and a
// difference over a tiny sigma, ran into the column before or were lost to asterisks, so the
// decimals give way to the digits, and past one decimal an exponent.
void append_values(std::string &line, std::initializer_list<float> values) {
    for (const float v : values)
        line += rt::kept_f(v, 12, 5, true);
}

// An empty list, or observations adding up to 0, have no agreement to show.
float percent(float d, float o) {
    return o != 0.0f ? 100.0f * d / o : 0.0f;
}

} // namespace

void Write_SX_Reflection_List(int unit, const ru::Reflection_List_Type &reflections,
                              std::string_view radiation, bool squared) {
    title(unit, radiation, "    LIST OF REFLECTIONS AND STRUCTURE FACTORS");
    rt::write_unit(unit, "(/,a,/)",
                   {"   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       "
                    "Delta     Delta/Sigma"});
    const float sc = Optimiser_Observations.Obs_Scale;
    float d = 0.0f, f = 0.0f;
    for (int i = 0; i < reflections.NRef; ++i) {
        const auto &r = reflections.Ref[static_cast<std::size_t>(i)];
        // The difference is on the observed scale, although Fo is printed divided by it: Fo 50,
        // scale 2 and Fc 24 print 25 and 24 with a delta of 2.
        const float delta = r.Fo - sc * (squared ? r.Fc * r.Fc : r.Fc);
        std::string line = rt::write_fmt("(3i4,i5)", {r.H[0], r.H[1], r.H[2], r.Mult});
        // The floor on sigma avoids a division by zero; a delta of 0.5 with sigma 0 shows as 5000.
        append_values(line, {r.S, r.Fo / sc, r.SFo, r.Fc, delta, delta / std::max(1.0e-4f, r.SFo)});
        rt::write_record(unit, line);
        d += std::fabs(delta);
        f += r.Fo;
    }
    rt::write_unit(unit, "(a,f12.5)",
                   {"  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ", percent(d, f)});
}

void Write_Powder_Observation_List(int unit, const Powder_Obs_List_Type &groups,
                                   const ru::Reflection_List_Type &reflections,
                                   std::string_view radiation) {
    auto &O = Optimiser_Observations;
    title(unit, radiation, "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS");
    rt::write_unit(unit, "(/,a,/)",
                   {"   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       "
                    "Delta    Delta/Sigma"});
    // The scale of the cost term C7.
    const float c = Powder_Scale_Sum(groups, reflections);
    // Replaces the shared scale, so whatever reads Obs_Scale afterwards gets this one.
    O.Obs_Scale = c > 1.0e-7f ? O.Obs_Sum / c : 1.0f;
    const float sc = O.Obs_Scale;
    float d = 0.0f, o = 0.0f;
    for (int g = 0; g < groups.NObs; ++g) {
        const auto &grp = groups.Obs[static_cast<std::size_t>(g)];
        float sum = 0.0f;
        for (int m = 0; m < grp.NRef; ++m) {
            const auto &r =
                reflections.Ref[static_cast<std::size_t>(grp.Ref[static_cast<std::size_t>(m)] - 1)];
            sum += r.Fc;
            std::string line = rt::write_fmt("(3i4,i5)", {r.H[0], r.H[1], r.H[2], r.Mult});
            append_values(line, {r.S});
            // Two blank columns of 12 stand where the group line prints Gobs and its sigma, which
            // a single reflection does not have.
            line.append(24, ' ');
            append_values(line, {r.Fc});
            rt::write_record(unit, line);
        }
        // Here the observations are brought to the calculated scale: Gobs 60 with scale 2 becomes
        // 30, and against an Fc sum of 28 delta is 2.
        const float gobs = grp.Gobs / sc, sgobs = grp.SGobs / sc;
        const float delta = gobs - sum;
        // 17 columns of indices and multiplicity plus 12 of SinTh/Lda, so the group's values line
        // up under their headings.
        std::string line(29, ' ');
        append_values(line, {gobs, sgobs, sum, delta, delta / std::max(1.0e-4f, sgobs)});
        rt::write_record(unit, line);
        d += std::fabs(delta);
        o += gobs;
    }
    // Both sums were divided by the same scale, so it cancels out of the percentage.
    rt::write_unit(unit, "(a,f12.5)",
                   {"  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = ", percent(d, o)});
}

} // namespace lkrn_quellmark

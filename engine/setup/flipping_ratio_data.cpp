/*
 * Copies what the integrated-intensity reader stored for one phase into the records used for
 * flipping ratios, so it has to run after that reader has filled the reflection arrays and counts.
 * Settings of the beam and the extinction model are stored first, then the phase's block of
 * reflections is walked. Both arrays share the same index, which counts down from the end.
 */
#include "engine/setup/flipping_ratio_data.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "engine/form_factors/form_factors.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/integrated_intensity_file.h"

namespace lkrn_flipping_ratio_data {

namespace {

namespace t = lkrn_engine_tables;
namespace ff = lkrn_form_factors;

} // namespace

void Fill_Flipping_Ratio_Data(int pattern, int phase, bool generated) {
    const auto ps = static_cast<std::size_t>(pattern - 1);
    const auto ph = static_cast<std::size_t>(phase - 1);
    const auto &F = lkrn_integrated_tables::int_file(pattern, phase);
    if (F.Itypdata != 2)
        return;
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    const int maxr = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    auto &S = ff::Flipping_Ratio_Settings;
    S.P_plus = F.polarp;
    S.P_minus = F.polarm;
    S.stored_nuclear = F.Nuclear_Flag != 0;
    const int model = t::Phase_Header[ph].Ext_Model;
    S.extinction_model[ph] = model;
    // The Fourier files give the magnetic structure factors with their phases, as the other
    // structure factors store theirs.
    S.phase_angle[ph] = t::Fou[ps] != 0 || t::Rpa == -1;

    auto &data = ff::Flipping_Ratio_Data[ps];
    // The table only grows, so the blocks already filled for other phases survive.
    if (data.size() < static_cast<std::size_t>(std::max(maxr, 0)))
        data.resize(static_cast<std::size_t>(std::max(maxr, 0)));
    // The phase's block: below the blocks of the pattern's earlier phases.
    int before = 0;
    for (int c = 1; c < phase; ++c)
        before += t::Nref_Int[ps](c);
    const int count = t::Nref_Int[ps][ph];
    const float lambda = F.Lambda;
    // Reflection m sits at index maxr - m. With maxr = 1000, 300 reflections in earlier phases and
    // 200 here, m runs from 301 to 500 and n from 699 down to 500. The bound m <= maxr keeps n
    // from going below 0.
    for (int m = before + 1; m <= before + count && m <= maxr; ++m) {
        const auto n = static_cast<std::size_t>(maxr - m);
        auto &d = data[n];
        // The reset clears values of an earlier fill that the conditional parts below may not set
        // again.
        d = ff::Flipping_Ratio_Reflection{};
        d.q = F.Has_UB || generated ? ra.GAM(n, ps) : ra.REFS(n, 0, ps);
        ra.GAM(n, ps) = d.q;
        d.scale = std::abs(ra.ICOD(n, ps));
        d.T = generated ? 0.0f : ra.REFS(n, 2, ps);
        if (S.stored_nuclear) {
            d.FN_re = ra.REFS(n, 4, ps);
            d.FN_im = ra.REFS(n, 5, ps);
        }
        if (model == 2 || model == 3) {
            // st is sin theta, and x follows from cos 2theta = 1 - 2 sin^2 theta. For st = 0.8, x
            // is -0.28, so the sign is kept beyond 90 degrees.
            const float st = lambda * ra.REFS(n, 3, ps);
            const float x = 1.0f - 2.0f * st * st; // cos 2theta, signed
            lkrn_integrated_intensity_file::Becker_Coppens_Coefficients(model == 2, x, d.A, d.B);
        }
    }
}

} // namespace lkrn_flipping_ratio_data

// Timings of the time-of-flight point routine: per point and reflection for the
// back-to-back exponential (codes 9 and 10) and Ikeda-Carpenter (13) peaks with
// and without the Lorentzian part, and a refinement pass over a pattern of
// 6800 points with 900 reflections and 40 refined parameters.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/tof_peaks.h"

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

// Puts h, k and l into one byte each, with 128 added so that -128 to 127 fits without a sign; the
// two last terms, 2^24 and 2^27, lie above these 24 bits. For 1 0 0 the result is 159481984.
int packed(int h, int k, int l) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + 16777216 + 134217728;
}

// A cubic phase (a = 8 A) on a bank with DIFC 22600; reflections sorted by d.
struct Pattern {
    // Time of flight of each point, the same values as in the engine's TXV array.
    std::vector<float> x;
    // Number of reflections really stored, which can be lower than the number asked for.
    int nref = 0;
};

// Fills the engine's global tables for one pattern and one phase and returns the point positions.
// The sizes come first because the work arrays are allocated after them, and the old arrays are
// released so that it can be called again. nparams limits how many parameters are refined.
Pattern set_up(int code, float gamma0, int npts, int nref_max, int nparams) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.NPATT = 1;
    d.MaxPOINT = npts;
    d.MaxREFLX = nref_max + 8;
    d.MaxPARAM = 64;
    d.MaxOVERL = 512;
    d.NPTS[0] = npts;
    lkrn_run_state::Reset_Run_State();
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    et::Uni[0] = 1;
    et::Job[0] = -1;
    et::W_PAT[0] = 1.0f;
    et::Phase_Pattern[0][0].Contr = 1;
    et::Phase_Pattern[0][0].Npr = code;
    et::Phase_Header[0].Jbt = 2;
    // Short access to the parameters of phase 1 and pattern 1 by their slot numbers. Both return
    // references, so the assignments below write straight into the tables.
    auto ph = [](int s) -> float & { return et::Phase_Param_Table.value(1, s, 1); };
    auto gl = [](int s) -> float & { return et::Pattern_Globals.value(1, s); };
    gl(2) = 22600.0f;
    gl(9) = 1.41421f;
    et::Dtt1_Effective[0] = 22600.0f;
    et::Dtt1t_Effective[0] = 22000.0f;
    gl(4) = 5.0f;
    gl(7) = 0.45f;
    gl(8) = 3.0f;
    ph(1) = 1.0f;
    ph(3) = 20.0f;
    ph(4) = 10.0f;
    ph(5) = 30.0f;
    // Zero here gives the peaks without the Lorentzian part.
    ph(48) = gamma0;
    // Slots 14, 35 and 37 need values of another size for the Ikeda-Carpenter peak (code 13) than
    // for the exponential ones.
    ph(14) = code == 13 ? 5.0f : 0.02f;
    ph(36) = 0.1f;
    ph(35) = code == 13 ? 20.0f : 0.1f;
    ph(37) = code == 13 ? 20.0f : 0.004f;
    ph(60) = 12.0f;
    ph(61) = 9.0f;
    // 1/a^2 for a = 8, so that 1/d^2 = (h^2 + k^2 + l^2)/64, in line with the d computed for the
    // reflection list below.
    for (int s = 6; s <= 8; ++s)
        ph(s) = 1.0f / 64.0f;
    // Refined: scale, widths, shape, calibration, cell and background terms.
    const int slots[] = {1, 3, 4, 5, 14, 35, 36, 37, 46, 47, 48, 6};
    int n = 0;
    // Hands out parameter numbers from 1 in the order of the list until nparams is reached, so the
    // order decides what is refined when nparams is small. Code 1 passes the full shift to the
    // parameter.
    for (int s : slots)
        if (n < nparams) {
            const auto i = et::Phase_Param_Table_Type::index(1, s, 1);
            et::Phase_Param_Numbers[i] = ++n;
            et::Phase_Param_Table.codes[i] = 1.0f;
        }
    // Pattern parameters continue the numbering of the phase parameters. Slots 4 to 13 are passed
    // over and stay fixed.
    for (int s = 1; s <= 25 && n < nparams; ++s) {
        if (s >= 4 && s <= 13)
            continue;
        const auto i = et::Pattern_Globals_Type::index(1, s);
        et::Pattern_Param_Numbers[i] = ++n;
        et::Pattern_Globals.codes[i] = 1.0f;
    }
    et::Background_Refined[0] = nparams > 0;
    et::Bkpos[0] = 40000.0f;
    // The numbers are consecutive, so the last one given is also the count.
    lkrn_run_globals::Refined_Parameter_Count = n;
    // Reflections by decreasing d, i.e. increasing time of flight.
    std::vector<std::pair<float, int>> refl;
    // h >= k >= l >= 0 takes each set of equivalent cubic indices once: 2 1 0 is listed, 1 2 0 is
    // not. Different sets with the same d, such as 3 0 0 and 2 2 1, both stay.
    for (int h = 0; h <= 30; ++h)
        for (int k = 0; k <= h; ++k)
            for (int l = 0; l <= k; ++l) {
                const int q = h * h + k * k + l * l;
                // Leaves out 0 0 0, which would divide by zero in the next step.
                if (q == 0)
                    continue;
                const float dd = 8.0f / std::sqrt(static_cast<float>(q));
                // This limit keeps h^2 + k^2 + l^2 up to 316, so h never passes 17 and the loop
                // bound of 30 cuts nothing off.
                if (dd < 0.45f)
                    continue;
                refl.push_back({dd, packed(h, k, l)});
            }
    std::sort(refl.begin(), refl.end(), [](auto &a, auto &b) { return a.first > b.first; });
    Pattern p;
    p.nref = std::min(static_cast<int>(refl.size()), nref_max);
    auto &ra = wa::Reflection_Arrays;
    // The slowest reflections first, so that the pattern covers them all.
    std::reverse(refl.begin(), refl.end());
    // The list now runs from short to long d, so the cut keeps the nref reflections of shortest d,
    // and the second reverse restores decreasing d. With nref = 1 the one left has d of about
    // 0.451.
    refl.resize(static_cast<std::size_t>(p.nref));
    std::reverse(refl.begin(), refl.end());
    for (int k = 0; k < p.nref; ++k) {
        ra.IREFS(static_cast<std::size_t>(k), 0) = refl[static_cast<std::size_t>(k)].second;
        ra.REFS(static_cast<std::size_t>(k), 2, 0) = 1.0f;
        ra.FF(static_cast<std::size_t>(k), 0) = 100.0f;
    }
    // The range starts at 22600 * 0.44 = 9944, just below the shortest d allowed, and ends 2
    // percent above the longest d kept. For the single reflection at d = 0.451 it ends near 10390.
    const float t0 = 22600.0f * refl.front().first * 0.0f + 22600.0f * 0.44f;
    const float t1 = 22600.0f * refl.front().first * 1.02f;
    auto &pa = wa::Point_Arrays;
    p.x.resize(static_cast<std::size_t>(npts));
    for (int i = 0; i < npts; ++i) {
        // Dividing by npts - 1 puts the last point on t1, so npts must be at least 2.
        const float x = t0 + (t1 - t0) * static_cast<float>(i) / static_cast<float>(npts - 1);
        p.x[static_cast<std::size_t>(i)] = x;
        pa.TXV(static_cast<std::size_t>(i), 0) = x;
        pa.Y(static_cast<std::size_t>(i), 0) = 10.0f;
        pa.VAR(static_cast<std::size_t>(i), 0) = 10.0f;
        pa.IWW(static_cast<std::size_t>(i), 0) = 1;
    }
    return p;
}

// One reflection evaluated at 200 points over its peak; args: code, gamma > 0.
void BM_Calc_Yi_TOF_Point(benchmark::State &state) {
    const int code = static_cast<int>(state.range(0));
    const bool lor = state.range(1) != 0;
    set_up(code, lor ? 40.0f : 0.0f, 400, 1, 12);
    int g = 0, l = 0;
    // Prepares reflection 1. It must come before the position is read from REFS and before any
    // point is calculated.
    lkrn_tof_peaks::Calc_Peaks_TOF(1, 1, g, l);
    const auto &ra = wa::Reflection_Arrays;
    // Centre of the scan. For code 10 the stored position is used as it is; for the others pattern
    // slot 1 is added.
    const float T = ra.REFS(0, 1, 0) + (code == 10 ? 0.0f : et::Pattern_Globals.value(1, 1));
    // First and last reflection that contribute to the point, counted from 1 and both included.
    lkrn_cw_profiles::Current_Range = {1, 1};
    const int n = 200;
    // The times run from T - 300 to T + 297 in steps of 3. The point index stays 1, so every call
    // works on the same point of the arrays.
    for (auto _ : state)
        for (int j = 0; j < n; ++j)
            lkrn_tof_peaks::Calc_Yi_TOF(1, 1, T - 300.0f + 3.0f * static_cast<float>(j));
    benchmark::DoNotOptimize(wa::Point_Arrays.YC(0, 0));
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Calc_Yi_TOF_Point)->ArgsProduct({{9, 10, 13}, {0, 1}})->ArgNames({"code", "lor"});

// The reflection and point routines over a whole pattern with the normal
// equations, reflections prepared lazily in order as the profile pass does.
void BM_TOF_Pass(benchmark::State &state) {
    const int npts = 6800, nref = 900, npar = 40;
    const Pattern p = set_up(9, 10.0f, npts, nref, npar);
    const auto &ra = wa::Reflection_Arrays;
    // Each point's reflections: within 8 FWHM-like widths of the peak.
    std::vector<int> first(npts, 0), last(npts, 0);
    int g = 0, l = 0;
    for (int k = 1; k <= p.nref; ++k) {
        lkrn_tof_peaks::Calc_Peaks_TOF(k, 1, g, l);
        const std::size_t kk = static_cast<std::size_t>(k - 1);
        const float T = ra.REFS(kk, 1, 0);
        // Half width of the window, from the values Calc_Peaks_TOF has just stored for this
        // reflection: eight times the width in slot 0 plus 1.4 over slot 5.
        const float w = 8.0f * (ra.REFS(kk, 0, 0) + 1.4f / ra.REFS(kk, 5, 0));
        for (int i = 0; i < npts; ++i)
            if (std::fabs(p.x[static_cast<std::size_t>(i)] - T) < w) {
                // k only rises, so first keeps the earliest reflection and last is overwritten up
                // to the latest one. Everything between them counts as contributing: if 4 and 6
                // reach a point, 5 is evaluated there too.
                if (first[static_cast<std::size_t>(i)] == 0)
                    first[static_cast<std::size_t>(i)] = k;
                last[static_cast<std::size_t>(i)] = k;
            }
    }
    std::size_t contributions = 0;
    for (int i = 0; i < npts; ++i)
        if (first[static_cast<std::size_t>(i)] > 0)
            contributions += static_cast<std::size_t>(last[static_cast<std::size_t>(i)] -
                                                      first[static_cast<std::size_t>(i)] + 1);
    for (auto _ : state) {
        // Starts again at 0 in each iteration, so every pass includes the preparation of its
        // reflections.
        int done = 0;
        for (int i = 0; i < npts; ++i) {
            const int f = first[static_cast<std::size_t>(i)], e = last[static_cast<std::size_t>(i)];
            // All reflections up to e must be prepared before the point uses them. done never goes
            // back within a pass, so each is prepared once, and a point with e = 0 prepares none.
            for (; done < e; ++done)
                lkrn_tof_peaks::Calc_Peaks_TOF(done + 1, 1, g, l);
            lkrn_cw_profiles::Current_Range = {f, e};
            // The routine counts points from 1, while x is indexed from 0.
            lkrn_tof_peaks::Calc_Yi_TOF(i + 1, 1, p.x[static_cast<std::size_t>(i)]);
        }
    }
    state.counters["point_reflections"] = static_cast<double>(contributions);
    state.counters["reflections"] = p.nref;
}
BENCHMARK(BM_TOF_Pass)->Unit(benchmark::kMillisecond);

} // namespace

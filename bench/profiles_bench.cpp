// Timings of the constant-wavelength peak shapes (pseudo-Voigt and the
// axial-divergence pseudo-Voigt, without and with asymmetry at low, middle and
// back-reflection angles) and of one reflection-plus-point pass with the
// normal-matrix update on PbSO4-sized patterns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/peak_shape.h"
#include "engine/profiles/powder_f2.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace ps = lkrn_peak_shape;
namespace cw = lkrn_cw_profiles;

// F^2 by reflection number, in place of the structure factors.
std::vector<float> bench_f2;
// Looks up F2 with the reflection number k counted from 1, so k = 1 reads element 0. A number past
// the table gives 0, and so does k = 0, because k - 1 turns into a huge unsigned index.
void tabulated_f2(int, int k, int, const float *, float, float &F2) {
    const auto at = static_cast<std::size_t>(k - 1);
    F2 = at < bench_f2.size() ? bench_f2[at] : 0.0f;
}

// Evaluations of one peak over +-4 FWHM; args: code, 2theta, asymmetry on.
void BM_Peak_Shape(benchmark::State &state) {
    const int code = static_cast<int>(state.range(0));
    const float x0 = static_cast<float>(state.range(1));
    const bool asym = state.range(2) != 0;
    // The tables are kept between benchmarks, so they are built only by the first one that finds
    // them missing.
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
    // Current_Peak is global. Clearing it first keeps the settings of the previous argument set
    // out of this one.
    auto &cp = ps::Current_Peak;
    cp = {};
    cp.IPH = 1;
    cp.FWHM = 0.1f;
    cp.ASYM_ON = asym;
    cp.AX_A1 = 0.03f;
    cp.AX_A2 = 0.02f;
    ps::shape_of(1, 1).SHAPE_PAR = 0.4f;
    const int n = 200;
    float sum = 0;
    for (auto _ : state) {
        for (int j = 0; j < n; ++j) {
            // The 200 points run from x0 - 0.4 to x0 + 0.396, which is 4 widths of 0.1 to each
            // side; j = 100 is the peak itself.
            float x = x0 - 0.4f + 0.004f * static_cast<float>(j);
            // The offset, point and peak position go to Peak_Shape through Current_Peak as well as
            // its arguments, so they must be renewed before every call.
            cp.DELTA = x - x0;
            cp.X_POINT = x;
            cp.X_PEAK = x0;
            // Squared distance in units of the width: 0.4 from the peak gives (0.4 / 0.1)^2 = 16.
            float X = cp.DELTA * cp.DELTA / (cp.FWHM * cp.FWHM);
            sum += ps::Peak_Shape(1, code, X, x0);
        }
    }
    benchmark::DoNotOptimize(sum);
    // Each iteration makes n evaluations, so the item rate is evaluations per second.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Peak_Shape)
    ->ArgsProduct({{5, 7}, {10, 30, 150}, {0, 1}})
    ->ArgNames({"code", "2theta", "asym"});

// A PbSO4-like orthorhombic phase (Pnma cell) on a neutron pattern from 10 to
// 155 degrees; reflections of both wavelengths sorted by position.
struct Pattern {
    // The positions are in ascending order, and first and last hold one entry per point: the range
    // of reflections in reach, inclusive and counted from 1. Both are 0 where no reflection
    // reaches the point.
    std::vector<float> twotheta;
    std::vector<int> first, last;
};

// Packs each index, shifted by 128, into its own 8 bits, so h, k and l must lie in -128..127. The
// wavelength number c goes above them in units of 2^24 and has to stay below 8 to keep clear of
// the added 2^27. For h, k, l = 1, 0, 2 and c = 1 the result is 0x09818082.
int packed(int h, int k, int l, int c) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + c * 16777216 + 134217728;
}

// Rebuilds the global state for one argument set and returns the reflection range of each point.
// Everything is written after the reset and the new allocation, so values set earlier by the
// caller are not to be relied on.
Pattern set_up(int npts, float tmax_refl, int nparams) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.NPATT = 1;
    d.MaxPOINT = npts;
    d.MaxREFLX = 2000;
    d.MaxPARAM = 64;
    d.MaxOVERL = 512;
    d.NPTS[0] = npts;
    lkrn_run_state::Reset_Run_State();
    // The sizes change between argument sets, so the old arrays are released before new ones are
    // allocated with the limits set above.
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    auto ph = [](int s) -> float & { return et::Phase_Param_Table.value(1, s, 1); };
    const float a = 8.482f, b = 5.398f, c = 6.959f;
    // For an orthogonal cell 1/d^2 is h^2/a^2 + k^2/b^2 + l^2/c^2, so these three slots hold the
    // reciprocal squares that the reflection loop multiplies.
    ph(6) = 1 / (a * a);
    ph(7) = 1 / (b * b);
    ph(8) = 1 / (c * c);
    ph(1) = 1.0f;
    ph(3) = 0.15f;
    ph(4) = -0.4f;
    ph(5) = 0.4f;
    ph(17) = 0.3f;
    ph(15) = 0.001f;
    et::Phase_Pattern[0][0].Contr = 1;
    et::Phase_Pattern[0][0].Npr = 5;
    et::Lambda[0] = {1.912f, 1.915f};
    et::Wdt[0] = 8.0f;
    et::AsyLim[0] = 0.0f;
    et::W_PAT[0] = 1.0f;
    et::Iwg[0] = 0;
    et::Nba[0] = 0;
    et::Background_Refined[0] = true;
    et::Bkpos[0] = 80.0f;
    // Refined: scale, U, V, W, three metric coefficients, shape, X, zero, two
    // displacements, then background coefficients and a few structure-like
    // intensity parameters up to the count asked for.
    const int slots[] = {1, 3, 4, 5, 6, 7, 8, 17, 15};
    // Parameter numbers run on from 1 without gaps: the nine phase slots take 1 to 9, the first
    // three pattern slots 10 to 12, and the background slots go on from 13.
    int n = 0;
    for (int s : slots) {
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = ++n;
        et::Phase_Param_Table.code(1, s, 1) = 1.0f;
    }
    for (int s = 1; s <= 3; ++s) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = ++n;
        et::Pattern_Globals.code(1, s) = 1.0f;
    }
    for (int s = 14; s <= 25 && n < nparams; ++s) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = ++n;
        et::Pattern_Globals.code(1, s) = 1.0f;
    }
    lkrn_run_globals::Refined_Parameter_Count = nparams;

    struct R {
        float tt;
        int code;
    };
    std::vector<R> refl;
    for (int h = 0; h <= 12; ++h)
        for (int k = 0; k <= 8; ++k)
            for (int l = 0; l <= 10; ++l) {
                // The indices are never negative here, so the sum is 0 only for (0 0 0), which has
                // no Bragg angle.
                if (h + k + l == 0)
                    continue;
                float Q = ph(6) * h * h + ph(7) * k * k + ph(8) * l * l;
                for (int cmp = 1; cmp <= 2; ++cmp) {
                    float lam = et::Lambda[0][static_cast<std::size_t>(cmp - 1)];
                    // Bragg's law squared: sin^2(theta) = lambda^2 / (4 d^2). For (2 0 0) at 1.912
                    // this is about 0.0508, which the lines below turn into 2theta of about 26.05.
                    float s2 = Q * lam * lam / 4;
                    // At 1 or above the wavelength is too long for this spacing, and above 1 the
                    // arcsine would give NaN.
                    if (s2 >= 1)
                        continue;
                    // 114.59155 is 2 * 180 / pi, which takes theta in radians to 2theta in
                    // degrees.
                    float tt = 114.59155f * std::asin(std::sqrt(s2));
                    if (tt < tmax_refl)
                        refl.push_back({tt, packed(h, k, l, cmp)});
                }
            }
    // Sorting mixes the two wavelengths into one ascending list. The ranges below are meaningful
    // only because neighbours in position are then neighbours in the list.
    std::sort(refl.begin(), refl.end(), [](const R &x, const R &y) { return x.tt < y.tt; });
    auto &ra = wa::Reflection_Arrays;
    bench_f2.assign(2000, 0.0f);
    lkrn_powder_f2::Install_Powder_F2(tabulated_f2);
    Pattern p;
    for (std::size_t k = 0; k < refl.size(); ++k) {
        ra.IREFS(k, 0) = refl[k].code;
        ra.REFS(k, 2, 0) = 4.0f;
        ra.IHKL(k, 0) = ra.SPEC_REF(k, 0) = 0;
        ra.GGI(k, 0) = ra.CCI(k, 0) = ra.SL_I(k, 0) = ra.DL_I(k, 0) = 0.0f;
        // Row k here is reflection number k + 1 in tabulated_f2. The values cycle through 100, 130
        // and so on to 280.
        bench_f2[k] = 100.0f + static_cast<float>(k % 7) * 30.0f;
        p.twotheta.push_back(refl[k].tt);
    }
    auto &pa = wa::Point_Arrays;
    const float x0 = 10.0f, step = (tmax_refl - 10.0f) / static_cast<float>(npts);
    // Point ranges from the largest width in the pattern.
    const float reach = 8.0f * 1.1f;
    for (int i = 0; i < npts; ++i) {
        float x = x0 + step * static_cast<float>(i);
        pa.TXV(static_cast<std::size_t>(i), 0) = x;
        pa.Y(static_cast<std::size_t>(i), 0) = 500.0f;
        pa.VAR(static_cast<std::size_t>(i), 0) = 500.0f;
        pa.BK(static_cast<std::size_t>(i), 0) = 200.0f;
        // The first hit fixes f and each later hit moves l, so f..l spans all reflections within
        // 4.4 degrees of x. The added 1 makes the numbers count from 1 and leaves 0 for none.
        int f = 0, l = 0;
        for (std::size_t k = 0; k < p.twotheta.size(); ++k)
            if (std::fabs(p.twotheta[k] - x) <= reach * 0.5f) {
                if (f == 0)
                    f = static_cast<int>(k) + 1;
                l = static_cast<int>(k) + 1;
            }
        p.first.push_back(f);
        p.last.push_back(l);
    }
    return p;
}

// args: points, largest 2theta of the reflections, refined parameters.
void BM_Cw_Pass(benchmark::State &state) {
    const int npts = static_cast<int>(state.range(0));
    Pattern p = set_up(npts, static_cast<float>(state.range(1)), static_cast<int>(state.range(2)));
    const int nref = static_cast<int>(p.twotheta.size());
    // Counts the point and reflection pairs of one pass. Points with first = 0 are left out, since
    // 0 - 0 + 1 would add a pair that does not exist.
    long long pairs = 0;
    for (int i = 0; i < npts; ++i)
        if (p.first[static_cast<std::size_t>(i)] > 0)
            pairs += p.last[static_cast<std::size_t>(i)] - p.first[static_cast<std::size_t>(i)] + 1;
    for (auto _ : state) {
        // Starting again from 0 makes each iteration recompute the peaks too, so the time covers
        // both parts of the pass.
        int done = 0, ng = 0, nl = 0;
        for (int i = 1; i <= npts; ++i) {
            int f = p.first[static_cast<std::size_t>(i - 1)],
                l = p.last[static_cast<std::size_t>(i - 1)];
            // Computes peaks only when a point first reaches them. If last goes from 3 to 5, peaks
            // 4 and 5 are prepared here, before the point that needs them; as last never falls
            // between reached points, no peak is done twice.
            for (; done < l; ++done)
                cw::Calc_Peaks_CW(done + 1, 1, ng, nl);
            // Calc_Yi_CW has no range argument, so the range has to be stored before the call.
            cw::Current_Range = {f, l};
            cw::Calc_Yi_CW(i, 1, wa::Point_Arrays.TXV(static_cast<std::size_t>(i - 1), 0));
        }
        benchmark::DoNotOptimize(wa::Work_Arrays.VX(0));
    }
    state.counters["reflections"] = static_cast<double>(nref);
    state.counters["point_reflections"] = static_cast<double>(pairs);
    // The inverted rate is time / (pairs * 1e-9), that is nanoseconds per pair. A pass of 10 ms
    // over 1000000 pairs gives 0.01 / 0.001 = 10.
    state.counters["ns_per_point_reflection"] = benchmark::Counter(
        static_cast<double>(pairs) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Cw_Pass)->Args({2918, 100, 32})->Args({6000, 130, 46})->Unit(benchmark::kMillisecond);

} // namespace

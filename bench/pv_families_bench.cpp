// One reflection-plus-point pass with the normal-matrix update of the
// pseudo-Voigt (code 5) and asymmetric (code 7) families against the general
// family on the same PbSO4 X-ray pattern (Cu K-alpha 1 and 2, Pnma cell, 10 to
// 150 degrees), and the allocations made inside the timed passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/asym_profiles.h"
#include "engine/profiles/cw_profiles.h"
#include "engine/profiles/pv_profiles.h"
#include "engine/profiles/shapes/lkrn_powderprofiles_finger.h"

#include "support/counting_new.h"

using lkrn_bench::allocations;

namespace {

namespace et = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace cw = lkrn_cw_profiles;

// first and last give the inclusive reflection range of each point, counted from 1, with 0 in both
// for none. pairs is the sum of the range lengths and serves as the divisor of the time per pair.
struct Pattern {
    std::vector<int> first, last;
    int nref = 0;
    long long pairs = 0;
};

// Each index takes 8 bits after a shift of 128, and c is counted in units of 2^24 above them. For
// h, k, l = 0, 1, 1 and c = 2 the result is 0x0A808181.
int packed(int h, int k, int l, int c) {
    return (h + 128) * 65536 + (k + 128) * 256 + (l + 128) + c * 16777216 + 134217728;
}

// Prepares the same pattern for each family, so that only the profile code, the asymmetry and the
// functions called differ between the timings. It resets the global tables and must run before any
// peak or point function.
Pattern set_up(int npts, int code, bool asym) {
    if (!lkrn_powderprofiles_finger::Tables_Ready)
        lkrn_powderprofiles_finger::init_prof_val();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.NPATT = 1;
    d.MaxPOINT = npts;
    d.MaxREFLX = 3000;
    d.MaxPARAM = 64;
    d.MaxOVERL = 512;
    d.NPTS[0] = npts;
    // The reset comes before the values below are written, and the arrays are allocated anew so
    // that no contents of the previous argument set remain in use.
    lkrn_run_state::Reset_Run_State();
    wa::Deallocate_Work_Arrays();
    wa::Allocate_Work_Arrays();
    auto ph = [](int s) -> float & { return et::Phase_Param_Table.value(1, s, 1); };
    const float a = 8.4797f, b = 5.3988f, c = 6.9582f;
    ph(6) = 1 / (a * a);
    ph(7) = 1 / (b * b);
    ph(8) = 1 / (c * c);
    ph(1) = 1.0f;
    ph(3) = 0.02f;
    ph(4) = -0.02f;
    ph(5) = 0.01f;
    ph(17) = 0.4f;
    ph(15) = 0.001f;
    ph(16) = 0.02f;
    ph(41) = 0.02f;
    ph(42) = 0.02f;
    et::Phase_Pattern[0][0].Contr = 1;
    et::Phase_Pattern[0][0].Npr = code;
    et::Phase_Header[0].Jbt = 2; // stored intensities: the profiles alone are timed
    et::Lambda[0] = {1.54056f, 1.54439f};
    et::Wdt[0] = 8.0f;
    // The switch sets the angular limit and the two asymmetry slots, 14 and 35, together. With it
    // off all three are 0.
    et::AsyLim[0] = asym ? 40.0f : 0.0f;
    ph(14) = asym ? 0.05f : 0.0f;
    ph(35) = asym ? 0.01f : 0.0f;
    et::W_PAT[0] = 1.0f;
    et::Iwg[0] = 0;
    et::Nba[0] = 0;
    et::Background_Refined[0] = true;
    et::Bkpos[0] = 80.0f;
    const int slots[] = {1, 3, 4, 5, 6, 7, 8, 17, 15, 16, 14, 35};
    int n = 0;
    // Slots 14 and 35 are refined even when the asymmetry is off, so both settings update a normal
    // matrix of the same size.
    for (int s : slots) {
        et::Phase_Param_Numbers[et::Phase_Param_Table_Type::index(1, s, 1)] = ++n;
        et::Phase_Param_Table.code(1, s, 1) = 1.0f;
    }
    for (int s = 1; s <= 3; ++s) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = ++n;
        et::Pattern_Globals.code(1, s) = 1.0f;
    }
    // Twelve phase and three pattern parameters come first, so n is 15 here. The slots 14 to 25
    // add twelve more and the loop ends at 27, before the bound of 32 is met.
    for (int s = 14; s <= 25 && n < 32; ++s) {
        et::Pattern_Param_Numbers[et::Pattern_Globals_Type::index(1, s)] = ++n;
        et::Pattern_Globals.code(1, s) = 1.0f;
    }
    // The count is taken from n, so it always agrees with the numbers handed out above.
    lkrn_run_globals::Refined_Parameter_Count = n;

    struct R {
        float tt;
        int code;
    };
    std::vector<R> refl;
    const float tmax = 150.0f;
    for (int h = 0; h <= 12; ++h)
        for (int k = 0; k <= 8; ++k)
            for (int l = 0; l <= 10; ++l) {
                // Besides (0 0 0) this drops h 0 l with h + l odd and h k 0 with h odd: (1 0 0)
                // and (1 1 0) go, while (1 0 1) and (2 1 0) stay.
                if (h + k + l == 0 || ((h + l) % 2 != 0 && k == 0) || (h % 2 != 0 && l == 0))
                    continue;
                const float Q = ph(6) * h * h + ph(7) * k * k + ph(8) * l * l;
                // Each wavelength gives an entry of its own at a slightly different angle. (2 0 0)
                // appears at about 20.93 and 20.99 degrees.
                for (int cmp = 1; cmp <= 2; ++cmp) {
                    const float lam = et::Lambda[0][static_cast<std::size_t>(cmp - 1)];
                    const float s2 = Q * lam * lam / 4;
                    // Without this test a short spacing would pass a value above 1 to the arcsine.
                    if (s2 >= 1)
                        continue;
                    const float tt = 114.59155f * std::asin(std::sqrt(s2));
                    if (tt < tmax)
                        refl.push_back({tt, packed(h, k, l, cmp)});
                }
            }
    // The ranges below and the peak loop in BM_Family_Pass both need the reflections in ascending
    // position.
    std::sort(refl.begin(), refl.end(), [](const R &x, const R &y) { return x.tt < y.tt; });
    auto &ra = wa::Reflection_Arrays;
    Pattern p;
    p.nref = static_cast<int>(refl.size());
    for (std::size_t k = 0; k < refl.size(); ++k) {
        ra.IREFS(k, 0) = refl[k].code;
        ra.REFS(k, 2, 0) = 4.0f;
        // The intensities are stored with the reflections, to go with Jbt = 2 above, so no
        // structure factor routine is installed here.
        ra.FF(k, 0) = 100.0f + static_cast<float>(k % 7) * 30.0f;
        ra.IHKL(k, 0) = ra.SPEC_REF(k, 0) = 0;
        ra.GGI(k, 0) = ra.CCI(k, 0) = ra.SL_I(k, 0) = ra.DL_I(k, 0) = 0.0f;
    }
    auto &pa = wa::Point_Arrays;
    const float x0 = 10.0f, step = (tmax - 10.0f) / static_cast<float>(npts);
    const float reach = 8.0f * 0.5f * 0.5f; // Wdt/2 times the largest FWHM (0.5)
    for (int i = 0; i < npts; ++i) {
        const float x = x0 + step * static_cast<float>(i);
        pa.TXV(static_cast<std::size_t>(i), 0) = x;
        pa.Y(static_cast<std::size_t>(i), 0) = 500.0f;
        pa.VAR(static_cast<std::size_t>(i), 0) = 500.0f;
        pa.BK(static_cast<std::size_t>(i), 0) = 200.0f;
        // As the list is sorted, the reflections within 2 degrees of x are neighbours, and the
        // first and last hit describe them all.
        int f = 0, l = 0;
        for (std::size_t k = 0; k < refl.size(); ++k)
            if (std::fabs(refl[k].tt - x) <= reach) {
                if (f == 0)
                    f = static_cast<int>(k) + 1;
                l = static_cast<int>(k) + 1;
            }
        p.first.push_back(f);
        p.last.push_back(l);
        // An empty range must be skipped, because 0 - 0 + 1 would count one pair.
        if (f > 0)
            p.pairs += l - f + 1;
    }
    return p;
}

// args: family (0 general, 1 pseudo-Voigt, 2 asymmetric), phase code, asymmetry on.
void BM_Family_Pass(benchmark::State &state) {
    const int family = static_cast<int>(state.range(0));
    const int code = static_cast<int>(state.range(1));
    const Pattern p = set_up(3000, code, state.range(2) != 0);
    using Peaks = void (*)(int, int, int &, int &);
    using Point = void (*)(int, int, float);
    // The peak and point functions must come from the same family. Both selections therefore test
    // the same number, and any value other than 0 or 1 means the asymmetric family.
    const Peaks peaks = family == 0   ? cw::Calc_Peaks_CW
                        : family == 1 ? lkrn_pv_profiles::Calc_Peaks_PV
                                      : lkrn_asym_profiles::Calc_Peaks_Asym;
    const Point point = family == 0   ? cw::Calc_Yi_CW
                        : family == 1 ? lkrn_pv_profiles::Calc_Yi_PV
                                      : lkrn_asym_profiles::Calc_Yi_Asym;
    const int npts = static_cast<int>(p.first.size());
    // One full pass, used unchanged for the untimed first run and for the timed ones. Its counters
    // start at 0 on each call, so every pass prepares all needed peaks again.
    auto pass = [&] {
        int done = 0, ng = 0, nl = 0;
        for (int i = 1; i <= npts; ++i) {
            const int f = p.first[static_cast<std::size_t>(i - 1)],
                      l = p.last[static_cast<std::size_t>(i - 1)];
            // Brings the peaks up to the last one this point needs. A point without reflections
            // has l = 0 and prepares none.
            for (; done < l; ++done)
                peaks(done + 1, 1, ng, nl);
            // The range is stored in the same global for all three families, since none of the
            // point functions takes it as an argument.
            cw::Current_Range = {f, l};
            point(i, 1, wa::Point_Arrays.TXV(static_cast<std::size_t>(i - 1), 0));
        }
    };
    pass(); // the quantity tables are built once per pattern
    // Read after the first pass, so that what that pass allocates while building its tables does
    // not count.
    const long long before = allocations.load();
    long long passes = 0;
    for (auto _ : state) {
        pass();
        ++passes;
        benchmark::DoNotOptimize(wa::Work_Arrays.VX(0));
    }
    // The difference covers only the timed passes. A result of 0 means that a pass makes no
    // counted allocation once the tables exist.
    state.counters["allocations_per_pass"] =
        static_cast<double>(allocations.load() - before) / static_cast<double>(passes);
    state.counters["reflections"] = static_cast<double>(p.nref);
    // Time divided by pairs * 1e-9 gives nanoseconds per pair, which stays comparable if the
    // number of points or reflections changes.
    state.counters["ns_per_point_reflection"] = benchmark::Counter(
        static_cast<double>(p.pairs) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// The argument sets form pairs with equal code and asymmetry: the general family first, then the
// specialised one on the same pattern.
BENCHMARK(BM_Family_Pass)
    ->Args({0, 5, 0})
    ->Args({1, 5, 0})
    ->Args({0, 7, 0})
    ->Args({2, 7, 0})
    ->Args({0, 7, 1})
    ->Args({2, 7, 1})
    ->ArgNames({"family", "code", "asym"})
    ->Unit(benchmark::kMillisecond);

} // namespace

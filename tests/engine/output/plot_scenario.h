// A small run for the plot, anomalous and phase-contribution writers: two
// patterns with their point and reflection arrays, short run dimensions so
// that the reflection-range code of a point stays small, a fixed clock and a
// random seed that the zero seed leaves fixed; everything put back afterwards.
#pragma once

#include <cmath>
#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/codes/codewords.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/peak_shape.h"
#include "library/runtime/clock.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"
#include "tests/engine/output/prf_scenario.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace lkrn_test {

namespace plot_t = lkrn_engine_tables;

// The last Plot_MaxREFLX places of BK below this limit also hold alternate intensities, from index
// 3950 on, so a scan that uses them must be shorter than that.
inline constexpr int Plot_MaxPOINT = 4000;
// Also the factor in the reflection-range code of a point, and the number of rows in the
// reflection arrays, so a list of peaks may not be longer than 50.
inline constexpr int Plot_MaxREFLX = 50;

// The indices have defaults, so a test can give just phase, position, width and intensity.
struct Peak {
    int phase;
    float T0, H, intensity; // intensity: P1 * REFS(3) * CORR * FF with P1 = CORR = REFS(3) = 1
    int h = 1, k = 0, l = 0;
};

// The normalised Gaussian of unit area and full width H at half maximum.
inline double gaussian(double delta, double H) {
    // With this constant the value at delta = H/2 is exp(-ln 2), half the maximum. H must not be
    // zero.
    const double c = 4.0 * std::log(2.0);
    return std::sqrt(c / M_PI) / H * std::exp(-c * delta * delta / (H * H));
}

// Works on global engine state, so two scenarios must not be alive at the same time: the second
// would replace the arrays of the first, and its destructor would release them.
class Plot_Scenario {
public:
    Plot_Scenario() {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        auto &dim = lkrn_run_dimensions::Run_Dimensions;
        // Saved before the first change, so that the destructor can put the caller's dimensions
        // back.
        saved_ = dim;
        dim.MaxPOINT = Plot_MaxPOINT;
        dim.MaxREFLX = Plot_MaxREFLX;
        dim.NPATT = 2;
        // One row more than MaxPOINT for the points; the second extent of 2 in the point arrays is
        // the two patterns.
        const std::size_t n = Plot_MaxPOINT + 1, r = Plot_MaxREFLX;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.BK, &pa.VAR}) {
            a->allocate({n, 2, 1});
            a->fill(0.0f);
        }
        pa.KR.allocate({n, 2, 1});
        // The code for a point with no reflections, the same value that peaks() stores for an
        // empty list.
        pa.KR.fill(Plot_MaxREFLX);
        ra.REFS.allocate({r, 6, 2});
        ra.REFS.fill(0.0f);
        for (auto *a : {&ra.FF, &ra.CORR, &ra.GAM, &ra.HALFL, &ra.SL_I, &ra.DL_I}) {
            a->allocate({r, 2, 1});
            a->fill(0.0f);
        }
        for (auto *a : {&ra.IREFS, &ra.IHKL}) {
            a->allocate({r, 2, 1});
            a->fill(0);
        }
        clear_prf_state();
        lkrn_codewords::Phase_Excluded.fill(false);
        plot_t::Phase_Header = {};
        plot_t::Phase_Pattern = {};
        plot_t::Anm = {};
        plot_t::Ipr = {};
        plot_t::Job = {};
        plot_t::Constant_Step = {};
        plot_t::Wdt = {};
        plot_t::AsyLim = {};
        plot_t::Rpolarz = {};
        plot_t::Dum = 0;
        // Zeroed in place so that the table keeps its size. The scale of a phase stays 0 until
        // peaks() names that phase and sets it to 1.
        std::fill(plot_t::Phase_Param_Table.values.begin(), plot_t::Phase_Param_Table.values.end(),
                  0.0f);
        lkrn_run_globals::Run_File_Names = {};
        lkrn_run_globals::Run_File_Names[0] = "an";
        auto roles = capture_roles();
        // Passes on just the first two numbers of the seed, so the span must hold at least two.
        roles.Set_Random_Seed = [](std::span<const int> s) {
            lkrn_runtime::random_seed(s.subspan(0, 2));
        };
        // The role holds a pointer to this object and may be called only while the scenario is
        // alive.
        roles.Open_Run_Files = [this](int nopf, int p, int ph) { opened.push_back({nopf, p, ph}); };
        lkrn_front_end::install_roles(roles);
        lkrn_runtime::Date_Time d;
        d.year = 2026;
        // Month, day, hour, minute and second have one digit each, so a time stamp without its
        // leading zeros would differ from the expected text.
        d.month = 3;
        d.day = 7;
        d.hour = 9;
        d.minute = 5;
        d.second = 4;
        d.millisecond = 321;
        lkrn_runtime::fix_date_and_time(d);
    }
    ~Plot_Scenario() {
        lkrn_runtime::fix_date_and_time(std::nullopt);
        // The scratch directory is a member and is destroyed after this body, so the listing is
        // closed before its directory goes.
        lkrn_runtime::close_unit(lkrn_run_globals::Listing_Unit);
        auto &pa = lkrn_work_arrays::Point_Arrays;
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        for (auto *a : {&pa.TXV, &pa.Y, &pa.YC, &pa.BK, &pa.VAR})
            a->release();
        pa.KR.release();
        ra.REFS.release();
        for (auto *a : {&ra.FF, &ra.CORR, &ra.GAM, &ra.HALFL, &ra.SL_I, &ra.DL_I})
            a->release();
        ra.IREFS.release();
        ra.IHKL.release();
        clear_prf_state();
        plot_t::Phase_Header = {};
        plot_t::Phase_Pattern = {};
        lkrn_run_globals::Run_File_Names = {};
        lkrn_run_dimensions::Run_Dimensions = saved_;
    }
    // A copy would release the global arrays and restore the dimensions a second time.
    Plot_Scenario(const Plot_Scenario &) = delete;
    Plot_Scenario &operator=(const Plot_Scenario &) = delete;

    // A constant-wavelength pattern of n points from x0 by step; every point
    // reaches every reflection of the pattern.
    static void scan(int p, int n, float x0, float step) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        const std::size_t q = static_cast<std::size_t>(p - 1);
        lkrn_run_dimensions::Run_Dimensions.NPTS[q] = n;
        plot_t::Thmin[q] = x0;
        plot_t::Step[q] = step;
        // n points span n - 1 steps: 3 points from 59.9 by 0.1 end at 60.1.
        plot_t::Thmax[q] = x0 + static_cast<float>(n - 1) * step;
        // Set on each call, so a test that wants a variable step clears the flag after scan().
        plot_t::Constant_Step[q] = 1;
        plot_t::Wdt[q] = 8.0f;
        for (int i = 0; i < n; ++i)
            pa.TXV(static_cast<std::size_t>(i), q) = x0 + static_cast<float>(i) * step;
    }
    // Reflections of pattern p, Gaussian (code 0) in their phases; YC gets the
    // sum of the hand Gaussians when fill_yc.
    static void peaks(int p, const std::vector<Peak> &list, bool fill_yc = true) {
        auto &pa = lkrn_work_arrays::Point_Arrays;
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const std::size_t q = static_cast<std::size_t>(p - 1);
        // The point count and the abscissae come from scan(), which must therefore run first for
        // this pattern.
        const int n = lkrn_run_dimensions::Run_Dimensions.NPTS[q];
        for (std::size_t j = 0; j < list.size(); ++j) {
            const Peak &k = list[j];
            ra.IREFS(j, q) = lkrn_packed_hkl::Pack_Hkl(k.h, k.k, k.l, 1, k.phase);
            ra.REFS(j, 0, q) = k.H;
            ra.REFS(j, 1, q) = k.T0;
            ra.REFS(j, 2, q) = 1.0f;
            ra.REFS(j, 3, q) = 1.5f;
            ra.CORR(j, q) = 1.0f;
            // The other factors are 1, so FF alone carries the intensity of the peak.
            ra.FF(j, q) = k.intensity;
            // The count adds up over calls while the rows start again at 0, so the reflections of
            // a pattern belong in a single call.
            ++lkrn_reflection_tables::phase_in_pattern(k.phase, p).NREF_PH;
            plot_t::Phase_Param_Table.value(k.phase, 1, p) = 1.0f;
        }
        const int last = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            // Packs the first and last reflection in reach as first + MaxREFLX * last: three peaks
            // give 1 + 50 * 3 = 151, reflections 1 to 3.
            pa.KR(ii, q) = last == 0 ? Plot_MaxREFLX : 1 + Plot_MaxREFLX * last;
            if (!fill_yc)
                continue;
            double s = 0.0;
            for (const Peak &k : list)
                s += k.intensity * gaussian(pa.TXV(ii, q) - k.T0, k.H);
            // Summed in double and rounded to float once. The background is not included.
            pa.YC(ii, q) = static_cast<float>(s);
        }
    }
    static std::string file_text(const std::string &name) {
        // Binary mode keeps the line ends as they were written. A file that cannot be opened reads
        // as empty text.
        std::ifstream in(name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::vector<std::string> file_lines(const std::string &name) {
        return prf_lines(file_text(name));
    }

    // The arguments of the captured Open_Run_Files calls in call order: file option, pattern,
    // phase.
    std::vector<std::array<int, 3>> opened;
    Scratch_Dir dir;

private:
    lkrn_run_dimensions::Run_Dimensions_Type saved_{};
};

} // namespace lkrn_test

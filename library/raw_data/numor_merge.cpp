/*
 * Merges the selected powder numors into one diffraction pattern on an even angle grid. The two
 * public functions check their input, scale the counts to a common monitor and lay out one profile
 * per cell or bank in shared work arrays; merge then splines the profiles and averages those that
 * reach each grid point. The pattern is cleared first and a failed check returns early with an
 * error set, so the array reads further down rely on the checks before them. The descriptive
 * fields are filled last, and only if merge produced points.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/format.h"

namespace lkrn_raw_data {

namespace pat = lkrn_patterns;
namespace mg = lkrn_math_general;

namespace {

using detail::set_error;
using lkrn_runtime::int_text;

// One profile: its points, the angles and counts of its spline, and what it needs to be
// merged (range, the angles searched, the variance weight of each searched point).
struct Profile {
    // Counts from 0, unlike q.
    int numor = 0;      // position of its numor among the active ones
    int q = 0;          // cell (R5K) or bank (T8), 1-based
    // Equals searched for R5K. For T8 it counts the active cells of the bank, which may be 0 but
    // not 1, since such a calibration is refused.
    int points = 0;     // points of the spline
    int searched = 0;   // points the locate step searches
    // The same offset serves all the work arrays, so they must keep one common layout.
    std::size_t at = 0; // offset of its points in the work arrays
    float amin = 0;
    float amax = 0;
    bool contributes = true; // T8: the selected bank only
};

// Work arrays of a merge, sized once: spline points, derivatives, located angles, weights.
struct Work {
    // For T8 the active points are packed at the front of each block of 64, so an index into a or
    // c is not a cell number there. The arrays search, weight and usable keep the cell order.
    std::vector<float> a, c, d; // spline points (compacted for T8)
    std::vector<float> search;  // angles of the locate step
    std::vector<float> weight;  // variance weight of a contribution at a searched point
    std::vector<char> usable;   // searched point may contribute (T8 active flags)
    std::vector<Profile> profiles;
};

// Splines, range and merge shared by the two instruments.
void merge(Work &w, float step, pat::Diffraction_Pattern &pattern) {
    // Works in two passes: the first finds the common range and prepares the splines, the second
    // evaluates them on the grid. Since the grid needs the full range, the passes cannot be
    // joined.
    float x_min = 0, x_max = 0;
    bool any = false;
    for (Profile &p : w.profiles) {
        // A bank with no active cell has no points, and min_element on an empty span would give
        // nothing to dereference.
        if (p.points < 1)
            continue;
        const auto a =
            std::span<const float>(w.a).subspan(p.at, static_cast<std::size_t>(p.points));
        p.amin = *std::min_element(a.begin(), a.end());
        p.amax = *std::max_element(a.begin(), a.end());
        // The range starts from the first angle, so that any sign of angle gives it.
        x_min = any ? std::min(x_min, p.amin) : p.amin;
        x_max = any ? std::max(x_max, p.amax) : p.amax;
        any = true;
        // Stores the second derivatives in d, which splint reads in the second pass.
        mg::second_derivative(a, std::span<const float>(w.c).subspan(p.at), p.points,
                              std::span<float>(w.d).subspan(p.at));
    }
    // The 1 counts the starting point: a range from 10 to 12 with step 0.5 gives 4 + 1 = 5 points.
    const int npts = mg::nint((x_max - x_min) / step) + 1;
    if (!detail::allocate_pattern(pattern, npts))
        return;
    pattern.x_min = x_min;
    pattern.x_max = x_max;
    pattern.step = step;
    for (int i = 0; i < npts; ++i) {
        // Computed from i and not by repeated addition, so rounding errors do not build up along
        // the grid.
        const float x = x_min + static_cast<float>(i) * step;
        int n = 0;
        float y = 0, s = 0;
        for (const Profile &p : w.profiles) {
            // Splines are not used outside their own points. Banks that are not selected took part
            // in the range above but add nothing here, so the grid can extend beyond the selected
            // bank.
            if (!p.contributes || p.points < 1 || x < p.amin || x > p.amax)
                continue;
            const auto search = std::span<const float>(w.search).subspan(
                p.at, static_cast<std::size_t>(p.searched));
            // The index is 1-based and refers to the searched angles. A point located at an
            // inactive cell is skipped, even though the spline of the packed points runs across
            // that gap.
            const int j = mg::locate_r(search, p.searched, x);
            if (j < 1 || j > p.searched || !w.usable[p.at + static_cast<std::size_t>(j - 1)])
                continue;
            const auto np = static_cast<std::size_t>(p.points);
            const float v = mg::splint(std::span<const float>(w.a).subspan(p.at, np),
                                       std::span<const float>(w.c).subspan(p.at, np),
                                       std::span<const float>(w.d).subspan(p.at, np), p.points, x);
            ++n;
            y += v;
            // With Poisson counts, y = N x scale has variance N x scale squared, which is y x
            // scale. So the weight times the interpolated value is the variance of this
            // contribution.
            s += w.weight[p.at + static_cast<std::size_t>(j - 1)] * v;
        }
        const auto ui = static_cast<std::size_t>(i);
        pattern.x[ui] = x;
        if (n >= 1) {
            pattern.y[ui] = y / static_cast<float>(n);
            // The mean of n values has the summed variance divided by n squared, so this field
            // receives a variance, not its root. Values 100 and 120 with weight 2 give s = 440, y
            // = 110 and sigma = 440 / 4 = 110.
            pattern.sigma[ui] = std::fabs(s) / static_cast<float>(n * n);
            pattern.contributions[ui] = n;
        } else {
            // A grid point that no profile reaches gets a nonzero sigma; the contribution count of
            // 0 tells it apart from a measured zero.
            pattern.y[ui] = 0;
            pattern.sigma[ui] = 1.0f;
            pattern.contributions[ui] = 0;
        }
    }
    detail::y_range(pattern);
}

// Temperatures and wavelength come from the first active numor alone, while time is the sum over
// all merged numors.
void header(const Powder_Numor_Type &first, std::string_view label, float norm, float time,
            pat::Diffraction_Pattern &pattern) {
    pattern.title = detail::pattern_title(first);
    pattern.experiment_kind = "neutrons_cw";
    pattern.scattering_variable = "2theta";
    pattern.instrument_label = std::string(label);
    pattern.monitor = norm;
    pattern.extra_real_2 = time;
    pattern.sample_temperature = first.sample_temp;
    pattern.setpoint_temperature = first.setpoint_temp;
    pattern.conversion[0] = first.wavelength;
}

// Larger arrays are accepted. R5K asks for one point per detector because its efficiencies are
// read from row 0 only; T8 asks for 64 points in 9 banks.
bool calibration_covers(const Detector_Calibration_Type &calib, int points, int detectors) {
    return static_cast<int>(calib.positions.size()) >= detectors &&
           static_cast<int>(calib.efficiencies.rows()) >= points &&
           static_cast<int>(calib.efficiencies.cols()) >= detectors &&
           static_cast<int>(calib.active.rows()) >= points &&
           static_cast<int>(calib.active.cols()) >= detectors;
}

} // namespace

// Each cell of each active numor becomes one profile, with its frames as the points. Row 1 of
// frame_values serves as the monitor and row 2 as the angle of a frame.
void R5K_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int count,
                           std::span<const bool> active, pat::Diffraction_Pattern &pattern,
                           std::optional<float> norm_value,
                           const Detector_Calibration_Type *calibration) {
    pattern = pat::Diffraction_Pattern{};
    init_err_numor();
    std::vector<int> list;
    if (!detail::check_list(numors.size(), active, count, list))
        return;
    // Taken from the first numor of the span even if it is not active; every numor in the list
    // must hold at least this many cells.
    const int cells = std::max(numors[0].pixel_count, 0);
    // Limits, checked before any array is read.
    int frames = 0;
    for (int k : list) {
        const Powder_Numor_Type &num = numors[static_cast<std::size_t>(k)];
        const int nf = num.frame_count;
        // The grid step is the distance between two frames, and a spline needs two points as well.
        if (nf < 2) {
            set_error(" Numor " + int_text(num.numor) + ": fewer than two frames to merge!");
            return;
        }
        if (num.pixel_count < cells || static_cast<int>(num.counts.rows()) < cells ||
            static_cast<int>(num.counts.cols()) < nf || num.frame_values.rows() < 3 ||
            static_cast<int>(num.frame_values.cols()) < nf) {
            set_error(" Numor " + int_text(num.numor) +
                      " does not hold the counts and frame values of its cells!");
            return;
        }
        // Each frame is divided by its own monitor, so a single zero is enough to refuse the
        // numor.
        for (int f = 0; f < nf; ++f)
            if (num.frame_values(1, static_cast<std::size_t>(f)) == 0.0f) {
                set_error(" Numor " + int_text(num.numor) +
                          " has a zero monitor: its counts cannot be normalised!");
                return;
            }
        // The largest frame count sets the block length, so shorter numors leave unused room at
        // the end of their blocks.
        frames = std::max(frames, nf);
    }
    if (calibration && !calibration_covers(*calibration, 1, cells)) {
        set_error(" The calibration does not cover every cell of the numors!");
        return;
    }
    const Powder_Numor_Type &first = numors[static_cast<std::size_t>(list.front())];
    // The absolute value lets a scan run in either direction. A zero step is refused because merge
    // divides by it.
    const float step = std::fabs(first.frame_values(2, 0) - first.frame_values(2, 1));
    if (step == 0.0f) {
        set_error(" The frame angles of the first active numor give a zero grid step!");
        return;
    }
    // Without a given value, counts are scaled to the monitor of the first frame of the first
    // active numor.
    const float norm = norm_value.value_or(first.frame_values(1, 0));
    float time = 0;
    for (int k : list)
        time += numors[static_cast<std::size_t>(k)].time;

    Work w;
    const std::size_t size =
        static_cast<std::size_t>(frames) * static_cast<std::size_t>(cells) * list.size();
    w.a.assign(size, 0.0f);
    w.c.assign(size, 0.0f);
    w.d.assign(size, 0.0f);
    w.weight.assign(size, 0.0f);
    // Stays 1 throughout, because an inactive cell gets no profile at all here.
    w.usable.assign(size, 1);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Powder_Numor_Type &num = numors[static_cast<std::size_t>(list[k])];
        for (int q = 1; q <= cells; ++q) {
            const auto uq = static_cast<std::size_t>(q - 1);
            float e = 1.0f;
            if (calibration) {
                e = calibration->efficiencies(0, uq);
                // A cell without efficiency cannot be normalised: it is left out as inactive.
                if (!calibration->active(0, uq) || e == 0.0f)
                    continue;
            }
            Profile p;
            p.numor = static_cast<int>(k);
            p.q = q;
            p.points = p.searched = num.frame_count;
            // Blocks are ordered by numor, then cell. With 10 cells and 25 frames, the third cell
            // of the second numor starts at (1 x 10 + 2) x 25 = 300.
            p.at = (k * static_cast<std::size_t>(cells) + uq) * static_cast<std::size_t>(frames);
            for (int f = 0; f < num.frame_count; ++f) {
                const auto uf = static_cast<std::size_t>(f);
                const float frame_angle = num.frame_values(2, uf);
                const float m = num.frame_values(1, uf);
                // Without calibration the cells lie 6 degrees apart downwards: a frame angle of
                // 100 puts cell 3 at 100 - 12 = 88.
                float angle = frame_angle - 6.0f * static_cast<float>(q - 1);
                if (calibration) {
                    // The first position shifts every cell, and cells from the second on add their
                    // own position to it. This replaces the fixed spacing above.
                    angle = frame_angle + calibration->positions[0];
                    if (q >= 2)
                        angle += calibration->positions[uq];
                }
                // Counts and variance weight follow one normalisation, N / (E x frame monitor).
                const float scale = norm / (e * m);
                w.a[p.at + uf] = angle;
                w.c[p.at + uf] = num.counts(uq, uf) * scale;
                w.weight[p.at + uf] = std::fabs(norm / m) / std::fabs(e);
            }
            w.profiles.push_back(p);
        }
    }
    // The points are not packed here, so the angles searched are the spline points themselves.
    w.search = w.a;
    merge(w, step, pattern);
    // Zero points mean that merge could not allocate the pattern, so no header is written.
    if (pattern.npts == 0)
        return;
    header(first, "R5K", norm, time, pattern);
}

// Each bank of each active numor becomes one profile of up to 64 points. One monitor value and one
// start angle serve the whole numor, unlike R5K, where they vary by frame.
void T8_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int count,
                          std::span<const bool> active, pat::Diffraction_Pattern &pattern,
                          std::optional<float> norm_value, std::optional<int> bank,
                          const Detector_Calibration_Type *calibration) {
    pattern = pat::Diffraction_Pattern{};
    init_err_numor();
    std::vector<int> list;
    if (!detail::check_list(numors.size(), active, count, list))
        return;
    for (int k : list) {
        const Powder_Numor_Type &num = numors[static_cast<std::size_t>(k)];
        if (num.counts.rows() < 64 || num.counts.cols() < 9 || num.frame_values.rows() < 3 ||
            num.frame_values.cols() < 1) {
            set_error(" Numor " + int_text(num.numor) + " does not hold 64 cells in 9 frames!");
            return;
        }
        if (num.monitor == 0.0f) {
            set_error(" Numor " + int_text(num.numor) +
                      " has a zero monitor: its counts cannot be normalised!");
            return;
        }
    }
    if (calibration && !calibration_covers(*calibration, 64, 9)) {
        set_error(" The calibration does not cover every cell of the numors!");
        return;
    }
    // A point without efficiency cannot be normalised: it counts as inactive.
    auto in_use = [&](int p, int q) {
        // Without a calibration every cell takes part.
        if (!calibration)
            return true;
        const auto up = static_cast<std::size_t>(p - 1), uq = static_cast<std::size_t>(q - 1);
        return calibration->active(up, uq) != 0 && calibration->efficiencies(up, uq) != 0.0f;
    };
    // A bank with no active cell passes, since merge skips it; exactly one cell is refused. The
    // test covers all nine banks, even when only one is selected.
    for (int q = 1; q <= 9 && calibration; ++q) {
        int n = 0;
        for (int p = 1; p <= 64; ++p)
            n += in_use(p, q) ? 1 : 0;
        if (n == 1) {
            set_error(" Bank " + int_text(q) +
                      " of the calibration has a single active cell: no spline through it!");
            return;
        }
    }
    const Powder_Numor_Type &first = numors[static_cast<std::size_t>(list.front())];
    const float norm = norm_value.value_or(first.monitor);
    float time = 0;
    for (int k : list)
        time += numors[static_cast<std::size_t>(k)].time;

    Work w;
    const std::size_t size = 64 * 9 * list.size();
    w.a.assign(size, 0.0f);
    w.c.assign(size, 0.0f);
    w.d.assign(size, 0.0f);
    w.search.assign(size, 0.0f);
    w.weight.assign(size, 0.0f);
    w.usable.assign(size, 1);
    for (std::size_t k = 0; k < list.size(); ++k) {
        const Powder_Numor_Type &num = numors[static_cast<std::size_t>(list[k])];
        const float scale = norm / num.monitor;
        for (int q = 1; q <= 9; ++q) {
            const auto uq = static_cast<std::size_t>(q - 1);
            Profile p;
            p.numor = static_cast<int>(k);
            p.q = q;
            p.searched = 64;
            // Blocks of 64 ordered by numor, then bank: bank 3 of the second numor starts at (9 +
            // 2) x 64 = 704.
            p.at = (k * 9 + uq) * 64;
            // With no bank given, all nine contribute.
            p.contributes = !bank || *bank == q;
            int nb = 0;
            for (int c = 1; c <= 64; ++c) {
                const auto uc = static_cast<std::size_t>(c - 1);
                // Banks start 15 degrees apart and cells 0.125: with a start angle of 10, cell 9
                // of bank 2 lies at 10 + 15 + 1 = 26.
                float angle = num.frame_values(2, 0) + 15.0f * static_cast<float>(q - 1) +
                              0.125f * static_cast<float>(c - 1);
                float e = 1.0f;
                if (calibration) {
                    angle += calibration->positions[uq];
                    e = std::fabs(calibration->efficiencies(uc, uq));
                }
                // Stored before the activity test, so the search array has all 64 angles and a
                // located index always means the cell of that number.
                w.search[p.at + uc] = angle;
                const bool use = in_use(c, q);
                w.usable[p.at + uc] = use ? 1 : 0;
                // The efficiency is divided by only when the cell is in use, which rules out a
                // zero divisor.
                w.weight[p.at + uc] = use ? scale / e : 0.0f;
                if (!use)
                    continue;
                // Packs active points without gaps: nb moves on only when a point is stored, so it
                // ends as the number of spline points.
                w.a[p.at + static_cast<std::size_t>(nb)] = angle;
                w.c[p.at + static_cast<std::size_t>(nb)] = num.counts(uc, uq) * scale / e;
                ++nb;
            }
            p.points = nb;
            w.profiles.push_back(p);
        }
    }
    // The grid step equals the cell spacing within a bank.
    merge(w, 0.125f, pattern);
    if (pattern.npts == 0)
        return;
    header(first, "T8", norm, time, pattern);
}

} // namespace lkrn_raw_data

/*
 * Turns runs of powder counts into one diffraction pattern. Powder_Numors_To_Pattern validates the
 * list, picks a route from the first active numor's instrument, and then appends the range of
 * numors to the title. On the R5M and R92 route, Sum_Powder_Numors adds the active numors into one
 * record, which Numor_To_Pattern converts into points; the other routes pass the numors on to
 * their own functions. Errors travel through the shared ERR_Numor and ERR_Numor_Mess rather than
 * return values, so a caller has to clear them before the work and test them after it.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_raw_data {

namespace pat = lkrn_patterns;

namespace detail {

// Gives zero-based positions in ascending order, so front() is the first active numor and back()
// the last. Flags {true, false, true} with count 2 give {0}, because the third flag lies past the
// count.
std::vector<int> active_list(std::span<const bool> active, int count) {
    std::vector<int> list;
    const int n = std::min(count, static_cast<int>(active.size()));
    for (int k = 0; k < n; ++k)
        if (active[static_cast<std::size_t>(k)])
            list.push_back(k);
    return list;
}

// On success the list holds at least one index, each below both count and the number of numors, so
// callers may use front() and back() and index without further tests.
bool check_list(std::size_t numors, std::span<const bool> active, int count,
                std::vector<int> &list) {
    // This test comes first because the next one casts count to an unsigned type, where a negative
    // value would turn into a huge one.
    if (count < 1) {
        set_error(" Number of Numors in the List was zero!");
        return false;
    }
    if (static_cast<std::size_t>(count) > numors) {
        set_error(" The list holds fewer numors than its count!");
        return false;
    }
    // One flag per numor: a shorter flag list cannot say which numors to use.
    if (static_cast<int>(active.size()) < count) {
        set_error(" The list of active flags is shorter than the list of numors!");
        return false;
    }
    list = active_list(active, count);
    if (list.empty()) {
        set_error(" Number of active Numors in the List was zero!");
        return false;
    }
    return true;
}

std::string pattern_title(const Powder_Numor_Type &numor) {
    std::string t = std::string(lkrn_text::trim_right(numor.title)) +
                    ", Instr: " + std::string(lkrn_text::trim_right(numor.instrument)) +
                    ", Header:" + std::string(lkrn_text::trim_right(numor.header));
    if (t.size() > 180)
        t.resize(180);
    // The cut at 180 characters can end on blanks inside the text, so the title is trimmed again.
    t.resize(lkrn_text::len_trim(t));
    return t;
}

// The limits start reversed so that the first point replaces both. With npts of 0 they stay
// reversed, y_min above y_max.
void y_range(pat::Diffraction_Pattern &pattern) {
    pattern.y_min = std::numeric_limits<float>::max();
    pattern.y_max = -std::numeric_limits<float>::max();
    for (int i = 0; i < pattern.npts; ++i) {
        pattern.y_min = std::min(pattern.y_min, pattern.y[static_cast<std::size_t>(i)]);
        pattern.y_max = std::max(pattern.y_max, pattern.y[static_cast<std::size_t>(i)]);
    }
}

// Returns true only when npts is positive and y has exactly that many points. Otherwise the
// pattern is reset, and an error that was already set is kept in place of the pattern module's
// message.
bool allocate_pattern(pat::Diffraction_Pattern &pattern, int npts) {
    pat::Allocate_Diffraction_Pattern(pattern, npts);
    if (pattern.y.size() == static_cast<std::size_t>(std::max(npts, 0)) && npts > 0)
        return true;
    // An empty pattern is a failure the caller must see, not a plot without points.
    if (!ERR_Numor)
        set_error(pat::ERR_Patterns_Mess);
    pattern = pat::Diffraction_Pattern{};
    return false;
}

} // namespace detail

namespace {

using detail::set_error;

// Only column 0 is asked for, since that is the one the sum and the conversion read. Zero or fewer
// cells count as covered.
bool counts_cover(const Powder_Numor_Type &numor, int cells) {
    return cells <= 0 ||
           (static_cast<int>(numor.counts.rows()) >= cells && numor.counts.cols() >= 1);
}

// Both tables are indexed (0, cell): the cells run along the columns and only the first row is
// used.
bool calibration_covers(const Detector_Calibration_Type &calib, int cells) {
    return static_cast<int>(calib.efficiencies.cols()) >= cells && calib.efficiencies.rows() >= 1 &&
           static_cast<int>(calib.active.cols()) >= cells && calib.active.rows() >= 1;
}

} // namespace

// Adds the first frame of the active numors, cell by cell. A refusal returns before summed is
// filled, so it then holds just what Init_Powder_Numor gave it and the reason is in the error
// state.
void Sum_Powder_Numors(std::span<const Powder_Numor_Type> numors, int count,
                       std::span<const bool> active, Powder_Numor_Type &summed,
                       const Detector_Calibration_Type *calibration) {
    Init_Powder_Numor(summed);
    init_err_numor();
    std::vector<int> list;
    if (!detail::check_list(numors.size(), active, count, list))
        return;
    const Powder_Numor_Type &first = numors[static_cast<std::size_t>(list.front())];
    // Each numor is compared with the first active one, not with its neighbours. With 1.00 first,
    // both 0.92 and 1.08 pass although they differ by 0.16.
    for (int k : list)
        if (std::fabs(numors[static_cast<std::size_t>(k)].wavelength - first.wavelength) > 0.1f) {
            set_error("Impossible to add the numors selected. Not all Numors have the same "
                      "Wavelength!");
            return;
        }
    for (int k : list)
        if (std::fabs(numors[static_cast<std::size_t>(k)].scan[0] - first.scan[0]) > 0.1f) {
            set_error("Impossible to add the numors selected. Not all Numors have the same "
                      "initial Angle!");
            return;
        }
    // Every numor must hold the cells of the first one, and the calibration all of them.
    const int cells = first.pixel_count;
    // A numor with more cells than the first is accepted and its extra cells are ignored; one with
    // fewer would be read past its end in the sum below.
    for (int k : list) {
        const Powder_Numor_Type &num = numors[static_cast<std::size_t>(k)];
        if (num.pixel_count < cells || !counts_cover(num, cells)) {
            set_error(" Numor " + lkrn_runtime::int_text(num.numor) +
                      " does not hold the counts of every cell of the first active numor!");
            return;
        }
    }
    if (calibration && !calibration_covers(*calibration, cells)) {
        set_error(" The calibration does not cover every cell of the numors!");
        return;
    }
    // Title, header, wavelength, scan and temperatures are taken from the first active numor.
    // Counts, monitor and time are then cleared, because the loop below adds that numor again with
    // the others.
    summed = first;
    summed.counts.assign(static_cast<std::size_t>(std::max(first.pixel_count, 0)),
                         static_cast<std::size_t>(std::max(first.frame_count, 0)), 0.0f);
    summed.monitor = 0;
    summed.time = 0;
    if (summed.counts.cols() < 1)
        return;
    for (int k : list) {
        const Powder_Numor_Type &num = numors[static_cast<std::size_t>(k)];
        summed.monitor += num.monitor;
        summed.time += num.time;
        for (int c = 0; c < cells; ++c) {
            const auto uc = static_cast<std::size_t>(c);
            if (!calibration) {
                summed.counts(uc, 0) += num.counts(uc, 0);
                continue;
            }
            // An inactive cell (efficiency 0, or negative) adds nothing.
            if (!calibration->active(0, uc) || calibration->efficiencies(0, uc) == 0.0f)
                continue;
            // Dividing by the efficiency scales a weak cell up: 50 counts at efficiency 0.5 add
            // 100.
            summed.counts(uc, 0) += num.counts(uc, 0) / calibration->efficiencies(0, uc);
        }
    }
}

// Converts the first frame of one numor into points. It does not clear the error state at the
// start, so an earlier error stays set. The refusals before the allocation leave the pattern
// empty.
void Numor_To_Pattern(const Powder_Numor_Type &numor, pat::Diffraction_Pattern &pattern,
                      std::optional<float> norm_value, const Detector_Calibration_Type *calibration,
                      bool calib_positions, bool calib_order) {
    pattern = pat::Diffraction_Pattern{};
    const int n = numor.pixel_count;
    // Asking for calibrated positions implies the cell order too, and without a calibration both
    // flags are ignored.
    const bool ordered = calibration && (calib_positions || calib_order);
    // Refused before any array is read: counts, calibration and cell order must cover n cells.
    if (n > 0 && !counts_cover(numor, n)) {
        set_error(" Numor " + lkrn_runtime::int_text(numor.numor) +
                  " does not hold the counts of its cells!");
        return;
    }
    if (calibration && n > 0 && !calibration_covers(*calibration, n)) {
        set_error(" The calibration does not cover every cell of the numors!");
        return;
    }
    if (ordered) {
        // The cell order is one-based and is used directly as an index further down, so its first
        // n entries must lie in 1..n.
        bool covers = static_cast<int>(R92_Cell_Order.size()) >= n;
        for (int i = 0; covers && i < n; ++i)
            covers = R92_Cell_Order[static_cast<std::size_t>(i)] >= 1 &&
                     R92_Cell_Order[static_cast<std::size_t>(i)] <= n;
        if (covers && calib_positions)
            covers = static_cast<int>(calibration->positions.size()) >= n;
        if (!covers) {
            set_error(" The cell order of the calibration does not cover every cell of the numor!");
            return;
        }
    }
    if (norm_value) {
        // The sign of norm_value chooses the divisor: zero or above normalises to the monitor,
        // below zero to the counting time. The chosen one is tested here because it is divided by
        // later.
        const float denominator = *norm_value >= 0.0f ? numor.monitor : numor.time;
        if (denominator == 0.0f) {
            set_error(*norm_value >= 0.0f
                          ? " The monitor of the numor is zero: no normalisation to monitor!"
                          : " The counting time of the numor is zero: no normalisation to time!");
            return;
        }
    }
    // Fails for n of zero or less, so the code below can rely on at least one point when it reads
    // x[n - 1].
    if (!detail::allocate_pattern(pattern, n))
        return;
    const float s0 = numor.scan[0], ds = numor.scan[1];
    for (int i = 1; i <= n; ++i) {
        const auto ui = static_cast<std::size_t>(i - 1);
        // Point i takes its data from this cell. If entry 1 of the order is 5, the first point
        // shows the counts, activity and position of cell 5.
        const int cell = ordered ? R92_Cell_Order[ui] : i;
        const auto uc = static_cast<std::size_t>(cell - 1);
        // Without calibrated positions the axis is linear: a start of 10 and a step of 0.1 put the
        // third point at 10.2.
        pattern.x[ui] = calib_positions && ordered ? calibration->positions[uc] + s0
                                                   : s0 + static_cast<float>(i - 1) * ds;
        if (calibration &&
            (!calibration->active(0, uc) || calibration->efficiencies(0, uc) == 0.0f)) {
            // As the merges treat a point no detector covers.
            pattern.y[ui] = 0;
            pattern.sigma[ui] = 1.0f;
            pattern.contributions[ui] = 0;
            continue;
        }
        // The calibration only masks cells here; the division by efficiency takes place in
        // Sum_Powder_Numors.
        pattern.y[ui] = numor.counts(uc, 0);
        // Sigma holds the variance, which for plain counts equals the counts themselves, not its
        // square root. This is why the normalisation multiplies it by f * f.
        pattern.sigma[ui] = pattern.y[ui];
        pattern.contributions[ui] = 1;
    }
    pattern.title = detail::pattern_title(numor);
    pattern.experiment_kind = "neutrons_cw";
    pattern.scattering_variable = "2theta";
    pattern.instrument_label = std::string(
        lkrn_text::trim_right(std::string_view(numor.instrument)
                                  .substr(0, std::min<std::size_t>(numor.instrument.size(), 20))));
    pattern.monitor = numor.monitor;
    pattern.extra_real_2 = numor.time;
    pattern.x_min = s0;
    pattern.x_max = pattern.x[static_cast<std::size_t>(n - 1)];
    pattern.step = ds;
    pattern.sample_temperature = numor.sample_temp;
    pattern.setpoint_temperature = numor.setpoint_temp;
    pattern.conversion[0] = numor.wavelength;
    if (!norm_value) {
        pattern.extra_real_1 = numor.monitor;
    } else {
        const float v = *norm_value;
        float f;
        // For a monitor of 2000, a time of 120 and a value of -60, f is 60 / 120 = 0.5 and
        // extra_real_1 becomes 1000, the monitor on the new scale. A value of 1000 also gives f =
        // 0.5, from 1000 / 2000.
        if (v >= 0.0f) {
            f = v / numor.monitor;
            pattern.extra_real_1 = v;
        } else {
            f = std::fabs(v) / numor.time;
            pattern.extra_real_1 = numor.monitor * f;
        }
        for (int i = 0; i < n; ++i) {
            const auto ui = static_cast<std::size_t>(i);
            // A masked point keeps y 0 and sigma 1; scaling would change that sigma.
            if (pattern.contributions[ui] == 0)
                continue;
            pattern.y[ui] *= f;
            pattern.sigma[ui] *= f * f;
        }
    }
    // The range is taken last so that it describes the normalised values.
    detail::y_range(pattern);
}

void Powder_Numors_To_Pattern(std::span<const Powder_Numor_Type> numors, int count,
                              std::span<const bool> active, pat::Diffraction_Pattern &pattern,
                              std::optional<float> norm_value, std::optional<int> bank,
                              const Detector_Calibration_Type *calibration, bool calib_positions,
                              bool calib_order) {
    pattern = pat::Diffraction_Pattern{};
    init_err_numor();
    std::vector<int> list;
    if (!detail::check_list(numors.size(), active, count, list))
        return;
    const Powder_Numor_Type &first = numors[static_cast<std::size_t>(list.front())];
    // The name is shifted left, fitted to four characters, put in upper case and trimmed, so "r5m"
    // and " R5M" select the same route.
    const std::string key(lkrn_text::trim_right(
        lkrn_text::upper(lkrn_text::fit(lkrn_text::adjust_left(first.instrument), 4))));
    if (key.empty()) {
        set_error(" The Instrument name for the first active numor was empty!");
        return;
    }
    if (key == "R5M" || key == "R92") {
        Powder_Numor_Type summed;
        Sum_Powder_Numors(numors, count, active, summed, calibration);
        // The error of the sum, if any, stays the reported one.
        const bool failed = ERR_Numor;
        const std::string message = ERR_Numor_Mess;
        // The conversion runs even when the sum failed, which is why the flag and message were
        // saved above. The cell order flag is passed only when positions are not asked for, as
        // positions already bring the order with them.
        Numor_To_Pattern(summed, pattern, norm_value, calibration, calibration && calib_positions,
                         calibration && !calib_positions && calib_order);
        if (failed) {
            ERR_Numor = true;
            ERR_Numor_Mess = message;
        }
    } else if (key == "R5K") {
        R5K_Numors_To_Pattern(numors, count, active, pattern, norm_value, calibration);
    } else if (key == "T8") {
        T8_Numors_To_Pattern(numors, count, active, pattern, norm_value, bank, calibration);
    }
    // Names the first and last active numors by list position. Inactive ones between them are not
    // mentioned, and the numbers need not be ascending.
    const std::string range = lkrn_runtime::write_fmt(
        "(a,i7,a,i7)", {" Numors added from ", first.numor, " to ",
                        numors[static_cast<std::size_t>(list.back())].numor});
    std::string title = std::string(lkrn_text::trim_right(pattern.title)) + " " +
                        std::string(lkrn_text::trim_right(range));
    // The added range can push a long title past 180 characters again, so the limit is applied a
    // second time and the range may be cut off.
    if (title.size() > 180)
        title.resize(180);
    pattern.title = std::string(lkrn_text::trim_right(title));
}

} // namespace lkrn_raw_data

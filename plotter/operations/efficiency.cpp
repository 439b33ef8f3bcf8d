/*
 * Corrects loaded profiles in place and reads and writes the records that describe such
 * corrections. A record list is first spread into per-point arrays, so one correction applies to
 * the same point of each profile, whereas the multiply routine treats a single profile with one
 * shift and one factor. Both carry the uncertainties along with the intensities.
 */
#include "plotter/operations/efficiency.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace rt = lkrn_runtime;

namespace {

// The extents after a change of the intensities.
void recompute_y_range(Diffraction_Pattern &p) {
    if (p.y.empty())
        return;
    const auto [lo, hi] = std::minmax_element(p.y.begin(), p.y.end());
    p.y_min = *lo;
    p.y_max = *hi;
}

// The variances (or standard deviations, as the record holds them) of intensities multiplied
// by g.
void scale_sigma(Diffraction_Pattern &p, std::size_t k, float g) {
    // A point without a sigma is skipped. With g = 0.5 a variance of 4 becomes 1, and a standard
    // deviation of 2 becomes 1.
    if (k < p.sigma.size())
        p.sigma[k] = p.sigma_is_variance ? g * g * p.sigma[k] : std::fabs(g) * p.sigma[k];
}

} // namespace

bool Write_Efficiency_File(std::span<const Efficiency_Record> records) {
    std::string text;
    for (const auto &r : records) {
        rt::write_fmt_append(text, "(i5,2f14.5)", {r.j, r.a, r.b});
        text += '\n';
    }
    return rt::replace_file_text(Efficiency_File_Name, text) == 0;
}

bool Read_Efficiency_File(const std::string &name, int max_records,
                          std::vector<Efficiency_Record> &records) {
    records.clear();
    rt::Open_Options read_only;
    read_only.status = rt::Status::Old;
    read_only.action = rt::Action::Read;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, name, read_only) != 0)
        return false;
    for (int i = 0; i < max_records; ++i) {
        Efficiency_Record r;
        // A record that cannot be read in full ends the list and is dropped; those before it are
        // kept, and the call still returns true.
        if (rt::read_list_unit(unit, {r.j, r.a, r.b}) != 0)
            break;
        records.push_back(r);
    }
    rt::close_unit(unit);
    return true;
}

void Apply_Efficiency_Records(std::span<const Efficiency_Record> records, int points) {
    auto &l = Profile_List;
    // points must cover the longest profile, because shift and eff are indexed by its point number
    // below. When two records name the same point, the later one wins.
    std::vector<float> shift(static_cast<std::size_t>(points), 0.0f),
        eff(static_cast<std::size_t>(points), 1.0f);
    // A record for a point the profiles do not have cannot be stored: it is passed over.
    for (const auto &r : records)
        if (r.j >= 1 && r.j <= points) {
            shift[static_cast<std::size_t>(r.j - 1)] = r.a;
            eff[static_cast<std::size_t>(r.j - 1)] = r.b;
        }
    // The negated test also replaces a NaN, so the division below cannot use one.
    for (auto &e : eff)
        if (!(e >= 1.0e-4f))
            e = 1.0f;
    for (int i = 0; i < l.nperfiles; ++i) {
        auto &p = l.Profiles[static_cast<std::size_t>(i)];
        const std::size_t n = std::min(p.y.size(), p.x.size());
        for (std::size_t k = 0; k < n; ++k) {
            p.x[k] += shift[k];
            p.y[k] /= eff[k];
            scale_sigma(p, k, 1.0f / eff[k]);
        }
        // The factor differs from point to point, so the extremes may move to other points and
        // must be searched again.
        recompute_y_range(p);
    }
}

void Multiply_Shift_Profile(int i, float e, float g) {
    auto &p = Profile_List.Profiles[static_cast<std::size_t>(i - 1)];
    for (auto &x : p.x)
        x += e;
    for (std::size_t k = 0; k < p.y.size(); ++k) {
        p.y[k] *= g;
        scale_sigma(p, k, g);
    }
    p.y_min *= g;
    p.y_max *= g;
    // Shifts add and factors multiply: applying 0.1 and 2, then 0.2 and 3, leaves 0.3 and 6 for
    // the slot.
    Cumulative_X_Shift[static_cast<std::size_t>(i - 1)] += e;
    Cumulative_Y_Multiplier[static_cast<std::size_t>(i - 1)] *= g;
}

} // namespace lkrn_plotter

/*
 * Builds a new profile from loaded ones in three stages: the operands are checked, the intensities
 * and variances are accumulated in local vectors, and only then is a slot appended and filled. The
 * slot starts as a copy of the first operand, so its positions and remaining data come from there,
 * and finish overwrites what the operation changed. Uncertainties are combined as variances
 * whichever form a profile stores, and go back in the form of the copy.
 */
#include "plotter/operations/sums.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "library/runtime/fixed_text.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

using lkrn_text::trim;

namespace {

bool refinement_kind(const Profile_Info &info) {
    const auto kind = trim(info.kind);
    return kind == "PRF" || kind == "MONO";
}

int point_count(const Diffraction_Pattern &p) {
    return static_cast<int>(p.x.size());
}

// Exactly the same positions; a NaN matches nothing.
bool same_positions(const Diffraction_Pattern &a, const Diffraction_Pattern &b) {
    // The index runs over a alone, so the callers compare the point counts before they come here.
    for (std::size_t j = 0; j < a.x.size(); ++j)
        if (!(a.x[j] == b.x[j]))
            return false;
    return true;
}

// Brings both stored forms to a variance. A point without a sigma counts as 0 and adds nothing to
// the total.
float variance_at(const Diffraction_Pattern &p, std::size_t j) {
    if (j >= p.sigma.size())
        return 0;
    return p.sigma_is_variance ? p.sigma[j] : p.sigma[j] * p.sigma[j];
}

// The slot after the last profile, filled with a full copy of profile source (1-based);
// 0 when the list is full.
int append_copy_of(int source) {
    auto &l = Profile_List;
    if (l.nperfiles >= Max_Profiles)
        return 0;
    const int n = l.nperfiles;
    // The slot may still hold an earlier profile, so it is cleared before the copy.
    Clear_Profile(l.Profiles[n]);
    Clear_Profile_Info(l.ProfileInfos[n]);
    Copy_Profile(l.Profiles[source - 1], l.Profiles[n]);
    Copy_Profile_Info(l.ProfileInfos[source - 1], l.ProfileInfos[n]);
    // Its calculated curve is no longer that of these intensities.
    l.ProfileIsRietveld[n] = false;
    l.ProfileVisible[n] = true;
    // Raised last, once the slot is filled; the value returned is the 1-based number of the new
    // profile.
    l.nperfiles = n + 1;
    return n + 1;
}

// The new profile's y and variances from the sums, then its range and names.
void finish(int slot, std::span<const float> y, std::span<const double> variance, const char *kind,
            const std::string &title, const char *file_name) {
    auto &p = Profile_List.Profiles[slot - 1];
    auto &info = Profile_List.ProfileInfos[slot - 1];
    // y and sigma keep the lengths they got from the copied profile. If that one has no sigma, the
    // new profile has none either, whatever the other operands carried.
    std::copy_n(y.begin(), std::min(y.size(), p.y.size()), p.y.begin());
    // A variance of 9 is stored as 9 or as a deviation of 3, according to the flag copied from the
    // source.
    for (std::size_t j = 0; j < p.sigma.size() && j < variance.size(); ++j)
        p.sigma[j] = static_cast<float>(p.sigma_is_variance ? variance[j] : std::sqrt(variance[j]));
    // Only the y range is rebuilt: the positions are those of the source, so its x range still
    // holds.
    p.y_min = std::numeric_limits<float>::max();
    p.y_max = -std::numeric_limits<float>::max();
    for (float v : p.y) {
        p.y_min = std::min(p.y_min, v);
        p.y_max = std::max(p.y_max, v);
    }
    info.kind = kind;
    p.title = title.substr(0, 180);
    info.file_name = file_name;
}

} // namespace

void Sum_Profiles_Of(const std::vector<int> &chosen, int mode, bool &error, std::string &message) {
    const auto &l = Profile_List;
    // Set first and cleared only at the very end, so that every early return reports a refusal.
    error = true;
    const int k = static_cast<int>(chosen.size());
    if (k == 0) {
        message = "ERROR: No profile selected to make sum/average";
        return;
    }
    if (k == 1) {
        message = "ERROR: Only one profile selected to make sum/average";
        return;
    }
    const auto &first = l.Profiles[chosen[0] - 1];
    // All counts are compared before any position, because same_positions indexes both profiles by
    // the length of the first.
    for (int j = 1; j < k; ++j)
        if (point_count(l.Profiles[chosen[j] - 1]) != point_count(first)) {
            message = "ERROR: The X step size of selected profiles are not equal";
            return;
        }
    for (int j = 1; j < k; ++j)
        if (!same_positions(first, l.Profiles[chosen[j] - 1])) {
            message = "ERROR: The points of selected profiles are at different positions ";
            return;
        }
    const std::size_t n = first.y.size();
    std::vector<float> y(first.y.begin(), first.y.end());
    std::vector<double> variance(n);
    for (std::size_t p = 0; p < n; ++p)
        variance[p] = variance_at(first, p);
    for (int j = 1; j < k; ++j) {
        const auto &q = l.Profiles[chosen[j] - 1];
        // A profile with fewer intensities than the first adds nothing beyond its own end.
        for (std::size_t p = 0; p < n && p < q.y.size(); ++p) {
            y[p] += q.y[p];
            variance[p] += variance_at(q, p);
        }
    }
    // The variance of a mean of k is that of the sum over k squared.
    if (mode == 1)
        for (std::size_t p = 0; p < n; ++p) {
            y[p] /= static_cast<float>(k);
            // Deviations 3 and 4 give a summed variance of 9 + 16 = 25; for the mean of two it is
            // 25 / 4 = 6.25, a deviation of 2.5.
            variance[p] /= static_cast<double>(k) * k;
        }
    // Taken only after all checks have passed, so a refusal leaves the list as it was; a full list
    // is the last possible refusal.
    const int slot = append_copy_of(chosen[0]);
    if (slot == 0) {
        message = Max_Profiles_Message;
        return;
    }
    if (mode == 1)
        finish(slot, y, variance, "AVER", "Average of profiles ", "<Average>");
    else
        finish(slot, y, variance, "SUMM", "Summation of profiles ", "<summation>");
    error = false;
    message.clear();
}

// Refuses refinement kinds, unequal counts and unequal positions, in that order, before anything
// is appended. With a equal to b, finite intensities give zeros, while the variances still add up
// to twice their value.
void Difference_Of(int a, int b, bool &error, std::string &message) {
    const auto &l = Profile_List;
    error = true;
    const auto &pa = l.Profiles[a - 1], &pb = l.Profiles[b - 1];
    if (refinement_kind(l.ProfileInfos[a - 1]) || refinement_kind(l.ProfileInfos[b - 1])) {
        message = "Difference operation in PRF file is not permitted";
        return;
    }
    if (point_count(pa) != point_count(pb)) {
        message = "Size of selected profiles must be the same";
        return;
    }
    if (!same_positions(pa, pb)) {
        message = "X arrays of each profiles are diferents";
        return;
    }
    const std::size_t n = pa.y.size();
    std::vector<float> y(n);
    std::vector<double> variance(n);
    for (std::size_t p = 0; p < n; ++p) {
        // Where b has no intensity, that of a is kept unchanged.
        y[p] = pa.y[p] - (p < pb.y.size() ? pb.y[p] : 0.0f);
        variance[p] = static_cast<double>(variance_at(pa, p)) + variance_at(pb, p);
    }
    const std::string title =
        "Difference of profiles: " + std::string(trim(l.ProfileInfos[a - 1].file_name)) + " - " +
        std::string(trim(l.ProfileInfos[b - 1].file_name));
    const int slot = append_copy_of(a);
    if (slot == 0) {
        message = Max_Profiles_Message;
        return;
    }
    finish(slot, y, variance, "DIFF", title, "<difference>");
    error = false;
    message.clear();
}

} // namespace lkrn_plotter

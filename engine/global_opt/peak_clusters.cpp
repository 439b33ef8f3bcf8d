/*
 * Copies the kept points of the profile-intensity table into the cluster list of a pattern and
 * tests that list against the reflection range of a phase. Loading has to come first, since the
 * test reads only the stored list. Simulated_Annealing_Cost scores from the same list and indexes
 * its weights without a check of its own, so the test guards that loop.
 */
#include "engine/global_opt/peak_clusters.h"

#include <algorithm>
#include <cstddef>

#include "engine/global_opt/search_cost.h"
#include "engine/model/engine_tables.h"
#include "library/runtime/format.h"

namespace lkrn_global_searches {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

void Load_Peak_Clusters(int ipat) {
    const auto &d = t::Profile_Point_Data;
    auto &list = Peak_Clusters(ipat);
    // A negative Point_Count is taken as 0, and one larger than the table stops at the table's
    // end.
    const auto n = std::min(static_cast<std::size_t>(std::max(d.Point_Count, 0)), d.points.size());
    list.clusters.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const auto &p = d.points[i];
        auto &q = list.clusters[i];
        q.yobs = p.yobs;
        q.ycal = p.ycal;
        q.backg = p.backg;
        q.sigma2 = p.sigma2;
        q.position = p.X;
        q.m = p.N_Contrib;
        q.first = p.Last_Ref_Index;
        q.last = p.First_Ref_Index;
        q.weights = p.Contrib;
    }
    list.sum_obs = d.Sum_Yobs;
    list.mean_variance = d.Mean_Sigma2;
}

bool Check_Peak_Clusters(int ipat, int iph, int first, int last, std::string &message) {
    message.clear();
    const auto &list = Peak_Clusters(ipat);
    if (list.clusters.empty()) {
        message = " => Pattern " + rt::int_text(ipat) +
                  ": the profile-intensity file gave no peak cluster to score";
        return false;
    }
    for (std::size_t i = 0; i < list.clusters.size(); ++i) {
        const auto &q = list.clusters[i];
        // The last position the cluster uses: first 11 with m 3 covers 11..13. A cluster with m
        // below 1 fails the test that follows.
        const int top = q.first + q.m - 1;
        if (q.m >= 1 && static_cast<int>(q.weights.size()) >= q.m && q.first >= first &&
            top <= last)
            continue;
        message = " => Peak cluster " + rt::int_text(static_cast<long long>(i + 1)) +
                  " uses reflection positions " + rt::int_text(q.first) + ".." + rt::int_text(top) +
                  ", outside the positions " + rt::int_text(first) + ".." + rt::int_text(last) +
                  " scored for phase " + rt::int_text(iph);
        return false;
    }
    return true;
}

} // namespace lkrn_global_searches

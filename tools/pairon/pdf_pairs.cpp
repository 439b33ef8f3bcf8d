// The pair list: accepted pairs by distance, their packed codes and the distance shells
// of every pair type.
#include "tools/pairon/pdf.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/foundation/math_gen.h"
#include "library/runtime/clock.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf::detail {

namespace mg = lkrn_math_general;

// Sorts the accepted pairs by distance, stores one packed code per pair in Pairs_PDF and, when
// keep is set, merges the pairs of each type into distance shells. Sorting has to come first: the
// codes take over its order, and the shell scan compares only neighbours in the list. The pairs
// are consumed, and the vector is empty on both ways out. Without keep only the codes remain, with
// N_Types zero and no shells.
void build_pair_list(std::vector<Pair_Row> &pairs, float rstep, bool keep, int n_types, double t1) {
    const int n = static_cast<int>(pairs.size());
    {
        std::vector<float> dist(pairs.size());
        for (std::size_t k = 0; k < pairs.size(); ++k)
            dist[k] = pairs[k].distance;
        // The ranks that sort_r leaves in index count from 1, hence the - 1 when the rows are
        // gathered.
        std::vector<int> index(pairs.size());
        mg::sort_r(dist, n, index);
        std::vector<Pair_Row> sorted(pairs.size());
        for (std::size_t k = 0; k < pairs.size(); ++k)
            sorted[k] = pairs[static_cast<std::size_t>(index[k] - 1)];
        pairs.swap(sorted);
    }
    Pairs_PDF.Codes.resize(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k)
        Pairs_PDF.Codes[k] =
            Pack_Pair_Code(pairs[k].atom, pairs[k].site, pairs[k].translation, pairs[k].type);
    Pairs_PDF.N_Types = 0;
    Pairs_PDF.Shells.clear();
    if (!keep) {
        pairs.clear();
        return;
    }

    Pairs_PDF.N_Types = n_types;
    Pairs_PDF.Shells.assign(static_cast<std::size_t>(std::max(n_types, 0)), Pair_Shell{});
    // Half a step in units of 0.0001, the scale of d below: rstep 0.01 gives 50, a distance of
    // 0.005.
    const long tol = std::lround(5000.0f * rstep);
    // The pairs of every type in one pass, each type's in the order of the sorted list.
    std::vector<std::size_t> type_start(static_cast<std::size_t>(std::max(n_types, 0)) + 1, 0);
    // A counting sort: counts of 2, 0 and 3 pairs become the starts 0, 2, 2, 5, so type 3 owns
    // places 2 to 4. A pair whose type lies outside 1 to n_types keeps its code but enters no
    // shell.
    for (const Pair_Row &p : pairs)
        if (p.type >= 1 && p.type <= n_types)
            ++type_start[static_cast<std::size_t>(p.type)];
    for (std::size_t k = 1; k < type_start.size(); ++k)
        type_start[k] += type_start[k - 1];
    // These pointers look into pairs, which must therefore stay untouched until the shells are
    // built.
    std::vector<const Pair_Row *> by_type(type_start.back());
    {
        std::vector<std::size_t> next(type_start.begin(), type_start.end() - 1);
        for (const Pair_Row &p : pairs)
            if (p.type >= 1 && p.type <= n_types)
                by_type[next[static_cast<std::size_t>(p.type - 1)]++] = &p;
    }
    std::size_t most = 0;
    for (std::size_t k = 1; k < type_start.size(); ++k)
        most = std::max(most, type_start[k] - type_start[k - 1]);
    std::vector<const Pair_Row *> of_type;
    std::vector<long> d;
    of_type.reserve(most);
    d.reserve(most);
    for (int k = 1; k <= n_types; ++k) {
        const std::size_t from = type_start[static_cast<std::size_t>(k - 1)],
                          to = type_start[static_cast<std::size_t>(k)];
        of_type.assign(by_type.begin() + static_cast<std::ptrdiff_t>(from),
                       by_type.begin() + static_cast<std::ptrdiff_t>(to));
        d.clear();
        for (const Pair_Row *p : of_type)
            d.push_back(std::lround(10000.0 * p->exact_distance));
        // Membership is judged against the shell's first pair; the shell starting at i
        // ends before end_of(i).
        auto end_of = [&](std::size_t i) {
            // Starting at i + 1 puts the first pair in its own shell even when tol is 0, so the
            // loops over shells always advance. With tol 50, distances 20000, 20030 and 20049
            // share a shell, and 20060 opens the next although it is only 11 away from its
            // neighbour.
            std::size_t j = i + 1;
            while (j < of_type.size() && std::labs(d[i] - d[j]) < tol)
                ++j;
            return j;
        };
        std::size_t count = 0;
        for (std::size_t i = 0; i < of_type.size(); i = end_of(i))
            ++count;
        Pair_Shell &S = Pairs_PDF.Shells[static_cast<std::size_t>(k - 1)];
        S.Pair_Type = k;
        S.N_Shells = static_cast<int>(count);
        S.Mult.reserve(count);
        S.Code.reserve(count);
        S.Dist.reserve(count);
        S.Fwhm.reserve(count);
        for (std::size_t i = 0; i < of_type.size();) {
            const std::size_t j = end_of(i);
            int mult = 0;
            for (std::size_t m = i; m < j; ++m)
                mult += of_type[m]->mult;
            // The first pair stands for the shell: its atom, site, translation, width and rounded
            // distance are stored, while the multiplicity is the sum over the members and takes
            // the place of the type in the code.
            const Pair_Row &first = *of_type[i];
            S.Mult.push_back(mult);
            S.Code.push_back(Pack_Pair_Code(first.atom, first.site, first.translation, mult));
            S.Dist.push_back(static_cast<float>(d[i]) / 10000.0f);
            S.Fwhm.push_back(first.width);
            i = j;
        }
    }
    cpu_line(" => CPU-time used to construct Pairs_PDF histogram: ", lkrn_runtime::cpu_time() - t1);
    pairs.clear();
}

} // namespace lkrn_pdf::detail

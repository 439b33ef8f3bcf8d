// The pair list: accepted pairs by distance, their packed codes and the distance shells
// of every pair type.
#include "tools/pairon/pdf.h"

#include <cmath>
#include <cstdlib>

#include "library/foundation/math_gen.h"
#include "library/runtime/clock.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf::detail {

namespace mg = lkrn_math_general;

void build_pair_list(std::vector<Pair_Row> &pairs, float rstep, bool keep, int n_types, double t1) {
    const int n = static_cast<int>(pairs.size());
    {
        std::vector<float> dist(pairs.size());
        for (std::size_t k = 0; k < pairs.size(); ++k)
            dist[k] = pairs[k].distance;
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
    const long tol = std::lround(5000.0f * rstep);
    std::vector<const Pair_Row *> of_type;
    std::vector<long> d;
    of_type.reserve(pairs.size());
    d.reserve(pairs.size());
    for (int k = 1; k <= n_types; ++k) {
        of_type.clear();
        d.clear();
        for (const Pair_Row &p : pairs)
            if (p.type == k) {
                of_type.push_back(&p);
                d.push_back(std::lround(10000.0f * p.distance));
            }
        // Membership is judged against the shell's first pair; the shell starting at i
        // ends before end_of(i).
        auto end_of = [&](std::size_t i) {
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

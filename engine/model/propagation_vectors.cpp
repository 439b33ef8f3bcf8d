/*
 * Copies a phase's vector count, mark and components from its header and the shared parameter
 * table into the phase's own record.
 */
#include "engine/model/propagation_vectors.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace lkrn_propagation_vectors {

namespace t = lkrn_engine_tables;

void Refresh_Propagation_Vectors(int iph) {
    if (iph < 1 || iph > t::Max_Phases)
        return;
    const auto &h = t::Phase_Header(iph);
    auto &pv = t::Propagation_Vectors(iph);
    // Clamped before the casts to size_t below, where a negative count would turn into a huge
    // size.
    const int n = std::clamp(h.Nvk, 0, t::Max_Kvectors);
    pv.Nvk = n;
    pv.Mark = h.Nvk_Mark;
    // Sized once per phase: later refreshes only overwrite the values.
    pv.k.resize(static_cast<std::size_t>(n));
    // Growing from 2 vectors to 3 keeps the first two marks and adds a 0.
    pv.Integral.resize(static_cast<std::size_t>(n), 0);
    auto &kv = t::Kvec_Param_Table;
    for (int j = 1; j <= n; ++j)
        for (int m = 1; m <= 3; ++m)
            pv.k[static_cast<std::size_t>(j - 1)][static_cast<std::size_t>(m - 1)] =
                kv.value(iph, j, m);
}

void Refresh_All_Propagation_Vectors() {
    // With Nph 0 no phase is touched.
    for (int iph = 1; iph <= std::min(t::Nph, t::Max_Phases); ++iph)
        Refresh_Propagation_Vectors(iph);
}

} // namespace lkrn_propagation_vectors

/*
 * Converts propagation vectors and micro-absorption coefficients between the engine tables and the
 * small structures two dialogs edit. Each Load has a Store that undoes its encoding: the doubled
 * vector count with its Y or N mark, and the switch folded into MORE. Table indices start at 1 and
 * array indices at 0, so the loops shift by one.
 */
#include "editor/model/sections/vector_dialogs.h"

#include <algorithm>
#include <cstddef>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

Propagation_Vectors Load_Propagation_Vectors(int ph) {
    Propagation_Vectors k;
    const auto &h = t::Phase_Header(ph);
    int n = std::clamp(h.Nvk, 0, t::Max_Kvectors);
    // Nvk counts k and -k separately when the mark is Y: a stored 4 is shown as 2 vectors with
    // minus_k set. With no vectors the mark is ignored and minus_k stays false.
    if (n != 0 && h.Nvk_Mark == 'Y') {
        n /= 2;
        k.minus_k = true;
    }
    n = std::min(n, Max_Shown_Kvectors);
    for (int v = 1; v <= n; ++v) {
        std::array<float, 3> values{}, codes{};
        for (int c = 1; c <= 3; ++c) {
            values[static_cast<std::size_t>(c - 1)] = t::Kvec_Param_Table.value(ph, v, c);
            codes[static_cast<std::size_t>(c - 1)] = t::Kvec_Param_Table.code(ph, v, c);
        }
        k.values.push_back(values);
        k.codes.push_back(codes);
    }
    return k;
}

void Store_Propagation_Vectors(int ph, const Propagation_Vectors &k) {
    // The shortest of the two lists and the limit decides, so a value row without its codeword row
    // is not stored.
    const int n = static_cast<int>(
        std::min({k.values.size(), k.codes.size(), static_cast<std::size_t>(Max_Shown_Kvectors)}));
    for (int v = 1; v <= n; ++v)
        for (int c = 1; c <= 3; ++c) {
            const auto i = static_cast<std::size_t>(v - 1), j = static_cast<std::size_t>(c - 1);
            t::Kvec_Param_Table.value(ph, v, c) = k.values[i][j];
            t::Kvec_Param_Table.code(ph, v, c) = k.codes[i][j];
        }
    auto &h = t::Phase_Header(ph);
    // The reverse of the halving on load: 2 rows with minus_k give Nvk 4 and Y, without it 2 and
    // N.
    h.Nvk = k.minus_k ? 2 * n : n;
    h.Nvk_Mark = k.minus_k ? 'Y' : 'N';
}

Microabsorption Load_Microabsorption(int p) {
    Microabsorption m;
    // MORE carries two switches in one number, and this one adds 1: it is on for 1 and 3, off for
    // 0 and 2.
    m.active = t::MORE(p) == 1 || t::MORE(p) == 3;
    for (int k = 1; k <= 3; ++k) {
        // The three coefficients occupy the pattern's global parameters 10 to 12.
        m.values[static_cast<std::size_t>(k - 1)] = t::Pattern_Globals.value(p, 9 + k);
        m.codes[static_cast<std::size_t>(k - 1)] = t::Pattern_Globals.code(p, 9 + k);
    }
    return m;
}

void Store_Microabsorption(int p, const Microabsorption &m) {
    int &more = t::MORE(p);
    if (!m.active) {
        // Taking off 1 leaves the other switch as it was: 3 becomes 2 and 1 becomes 0. A value
        // that is already off is not lowered.
        if (more == 1 || more == 3)
            more -= 1;
        return;
    }
    for (int k = 1; k <= 3; ++k) {
        t::Pattern_Globals.value(p, 9 + k) = m.values[static_cast<std::size_t>(k - 1)];
        t::Pattern_Globals.code(p, 9 + k) = m.codes[static_cast<std::size_t>(k - 1)];
    }
    // Adding 1 only to 0 or 2 keeps a repeated store from moving 1 on to 2, which would turn this
    // switch off and the other on.
    if (more == 0 || more == 2)
        more += 1;
}

} // namespace lkrn_vosil

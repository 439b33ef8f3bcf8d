/*
 * Closes up the limit lines and the linear restraints in place after a deletion. The numbers in
 * use now are compared with the set taken before it, and a line or restraint on a vanished number
 * is passed over while the later ones move down. Call it once the phase or pattern has left, or
 * nothing counts as gone.
 */
#include "editor/model/sections/parameters_gone.h"

#include <algorithm>
#include <cstddef>

#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/work_arrays.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

template <class A> bool holds(const A &a, std::size_t i) {
    return a.allocated() && i < a.size();
}

} // namespace

void Drop_Lines_Of_Numbers_Gone(const std::set<int> &before) {
    const std::set<int> after = lkrn_codewords::Numbers_In_Use();
    // A number that was unused before as well is not gone, so its line stays.
    auto gone = [&](int n) { return before.count(n) != 0 && after.count(n) == 0; };
    auto &w = lkrn_work_arrays::Work_Arrays;
    const std::size_t lines = std::min<std::size_t>(static_cast<std::size_t>(std::max(t::Nre, 0)),
                                                    w.ILI.allocated() ? w.ILI.size() : 0);
    // For lines on 3, 7 and 9 with 7 gone, line index 2 moves to 1 and Nre drops by 1. kept never
    // passes m, so no unread line is overwritten.
    std::size_t kept = 0;
    for (std::size_t m = 0; m < lines; ++m) {
        const int n = w.ILI(m);
        if (gone(n)) {
            const auto i = static_cast<std::size_t>(n - 1);
            if (holds(w.NUMPAR, i))
                w.NUMPAR(i) = 0;
            continue;
        }
        if (kept != m) {
            w.ILI(kept) = n;
            // The step, the boundary and the step's sign of a search belong to the line.
            if (holds(w.DVX, m))
                w.DVX(kept) = w.DVX(m);
            if (holds(w.JPOUT, m))
                w.JPOUT(kept) = w.JPOUT(m);
            if (holds(w.VX, m))
                w.VX(kept) = w.VX(m);
        }
        ++kept;
    }
    t::Nre -= static_cast<int>(lines - kept);

    auto &lr = t::Linear_Restraint_Table;
    const int nli = std::clamp(t::NLI, 0, t::Max_Linear_Restraints);
    int held = 0;
    for (int r = 0; r < nli; ++r) {
        const auto &row = lr[static_cast<std::size_t>(r)];
        const int terms = std::clamp(row.LR_N_Coeff, 0, t::Max_Linear_Terms);
        if (std::any_of(row.LR_Param.begin(), row.LR_Param.begin() + terms, gone))
            continue;
        if (held != r)
            lr[static_cast<std::size_t>(held)] = row;
        ++held;
    }
    // Blanks the freed rows, which would otherwise still hold copies of restraints that moved
    // down.
    for (int r = held; r < nli; ++r)
        lr[static_cast<std::size_t>(r)] = {};
    t::NLI = held;
}

} // namespace lkrn_vosil

/*
 * Moves values and their codewords between dialog slots and the engine's pattern and phase tables.
 * Both stores check the complete list before the first write, so a refused list leaves the model
 * untouched. Indices are used as given.
 */
#include "editor/model/sections/coded_slots.h"

#include <algorithm>

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

Coded_Slot Pattern_Slot(int p, int s) {
    return {s, t::Pattern_Globals.value(p, s), t::Pattern_Globals.code(p, s)};
}

bool All_Slots_Read(const std::vector<Coded_Slot> &slots) {
    return std::all_of(slots.begin(), slots.end(), [](const Coded_Slot &s) { return s.value; });
}

bool Store_Pattern_Slots(int p, const std::vector<Coded_Slot> &slots) {
    if (!All_Slots_Read(slots))
        return false;
    // An empty list passes the check and stores nothing; if a slot is repeated, its last entry
    // wins.
    for (const auto &s : slots) {
        t::Pattern_Globals.value(p, s.slot) = *s.value;
        t::Pattern_Globals.code(p, s.slot) = s.code;
    }
    return true;
}

bool Store_Phase_Slots(int ph, int p, const std::vector<Coded_Slot> &slots) {
    if (!All_Slots_Read(slots))
        return false;
    for (const auto &s : slots) {
        t::Phase_Param_Table.value(ph, s.slot, p) = *s.value;
        t::Phase_Param_Table.code(ph, s.slot, p) = s.code;
    }
    return true;
}

} // namespace lkrn_vosil

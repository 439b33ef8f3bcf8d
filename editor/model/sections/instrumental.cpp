/*
 * Lets the bank angle, which has a table of its own, travel as slot 0 in the same list as the
 * pattern's coded slots.
 */
#include "editor/model/sections/instrumental.h"

#include "engine/model/engine_tables.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

std::array<int, 4> Instrumental_Upper_Slots(int p) {
    if (t::Uni(p) == 0)
        return {1, 2, 3, 9};
    return {1, 2, 3, 0};
}

bool Instrumental_Thermal(int p) {
    return t::Uni(p) == 1 && t::Npr(p) == 10;
}

Coded_Slot Instrumental_Slot(int p, int s) {
    return s == 0 ? Coded_Slot{0, t::Bank_Two_Theta(p), 0.0f} : Pattern_Slot(p, s);
}

bool Store_Instrumental_Parameters(int p, const std::vector<Coded_Slot> &slots) {
    if (!All_Slots_Read(slots))
        return false;
    // Slot 0 is taken out because it is no pattern slot, and its code is dropped. The check above
    // must come first, since the bank angle is written before the other slots.
    std::vector<Coded_Slot> coded;
    for (const auto &s : slots)
        if (s.slot == 0)
            t::Bank_Two_Theta(p) = *s.value;
        else
            coded.push_back(s);
    return Store_Pattern_Slots(p, coded);
}

} // namespace lkrn_vosil

#include "engine/model/printed_units.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/pcr_labels.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"

namespace lkrn_printed_units {

namespace {

namespace t = lkrn_engine_tables;

std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// A run's parameters are its own: every run starts with none.
std::vector<Given_Cell_Limits> cell_limits;
void forget_cell_limits() {
    cell_limits.clear();
}
[[maybe_unused]] const bool reset_registered =
    lkrn_run_state::Register_Run_Reset(forget_cell_limits);

// The first atom value carrying parameter n with a multiplier of the sign asked, in the
// order of the cycle results: phase by phase, the positions, B, occupancies and orientation
// angles of every atom, then a rigid phase's internal coordinates. True when one was found;
// its atom and slot in a and s.
bool first_value(int n, bool positive, int &a, int &s) {
    const auto &at = t::Atom_Param_Table;
    int offset = 0;
    for (int ph = 1; ph <= std::min(t::Nph, t::Max_Phases); ++ph) {
        const auto &h = t::Phase_Header[ix(ph)];
        const bool rigid = std::abs(h.Jbt) == 4;
        const int first_pass_last = rigid ? 8 : t::Atom_Slots;
        for (int pass = 0; pass < (rigid ? 2 : 1); ++pass)
            for (int i = 1; i <= h.Nat; ++i) {
                const int k = offset + i;
                if (k > t::Max_Atoms)
                    break;
                const int from = pass == 0 ? 1 : 9, to = pass == 0 ? first_pass_last : 15;
                for (int slot = from; slot <= to; ++slot) {
                    if (at.number(k, slot) != n)
                        continue;
                    const float m = at.multiplier(k, slot);
                    if (positive ? m > 0.0f : m < 0.0f) {
                        a = k;
                        s = slot;
                        return true;
                    }
                }
            }
        offset += h.Nat;
    }
    return false;
}

// Slot s of atom a among those of Radian_Angle_Slots, without building the list: the
// linear restraints ask for it every cycle.
bool radian_angle_slot(int a, int s) {
    namespace lb = lkrn_pcr_labels;
    using lkrn_model_slots::Atom_Slot;
    if (s == Atom_Slot::ThRGB || s == Atom_Slot::PhRGB || s == Atom_Slot::ChRGB)
        return lb::Rigid_Kind_Of_Atom(a) == lb::Rigid_Atom_Kind::Head;
    if ((s != 10 && s != 11) || lb::Frame_Point_Head(a))
        return false;
    const int kind = t::KIND[ix(a)];
    return kind == 0 || kind == 3 || (kind == 2 && s == 10);
}

} // namespace

std::vector<int> Radian_Angle_Slots(int a) {
    std::vector<int> s;
    using lkrn_model_slots::Atom_Slot;
    for (const int slot : {static_cast<int>(Atom_Slot::ThRGB), static_cast<int>(Atom_Slot::PhRGB),
                           static_cast<int>(Atom_Slot::ChRGB), 10, 11})
        if (radian_angle_slot(a, slot))
            s.push_back(slot);
    return s;
}

bool Held_In_Radians(int a, int s) {
    return t::Rigid_Angles_In_Radians && a >= 1 && a <= t::Max_Atoms && t::DEG[ix(a)] > 0 &&
           radian_angle_slot(a, s);
}

float Printed_Factor(int n) {
    if (!t::Rigid_Angles_In_Radians || n <= 0)
        return 1.0f;
    int a = 0, s = 0;
    if (!first_value(n, true, a, s) && !first_value(n, false, a, s))
        return 1.0f;
    return Held_In_Radians(a, s) ? static_cast<float>(Radians_To_Degrees) : 1.0f;
}

float Limit_Factor(int n) {
    const auto &ch = lkrn_work_arrays::Work_Arrays.VL_Ch;
    return t::Rigid_Angles_In_Radians && n >= 1 && ix(n) < ch.size() && ch(ix(n)) != 0
               ? static_cast<float>(Radians_To_Degrees)
               : 1.0f;
}

void Keep_Given_Cell_Limits(int n, float for_low, float for_high) {
    if (n < 1)
        return;
    if (cell_limits.size() < static_cast<std::size_t>(n))
        cell_limits.resize(static_cast<std::size_t>(n));
    cell_limits[ix(n)] = {true, for_low, for_high};
}

float Printed_Limit(int n, bool upper) {
    const auto &w = lkrn_work_arrays::Work_Arrays;
    if (n < 1 || ix(n) >= w.VLIM1.size() || ix(n) >= w.VLIM2.size())
        return 0.0f;
    if (ix(n) < cell_limits.size() && cell_limits[ix(n)].set)
        return upper ? cell_limits[ix(n)].for_high : cell_limits[ix(n)].for_low;
    return (upper ? w.VLIM2(ix(n)) : w.VLIM1(ix(n))) * Limit_Factor(n);
}

} // namespace lkrn_printed_units

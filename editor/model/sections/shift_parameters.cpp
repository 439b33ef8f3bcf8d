/*
 * Copies one phase's shift model between the engine tables and a plain struct, and maps Laue
 * classes to parameter names, list entries and shift positions. Loading reads the coefficients,
 * axis, rules and all 21 shift positions whatever the model in use. Storing writes the
 * coefficients and ModS, then just the part that ModS selects. Rules and classes share the same
 * shift slots, so a position means different things under different ModS values.
 */
#include "editor/model/sections/shift_parameters.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>

#include "editor/model/sections/list_entries.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

// Shift position q (rule q, or a Laue-class parameter) is slot 63 + q; coefficient k is 37 + k.
float &value(int ph, int p, int slot) {
    return t::Phase_Param_Table.value(ph, slot, p);
}
float &code(int ph, int p, int slot) {
    return t::Phase_Param_Table.code(ph, slot, p);
}

// Entry n is element n - 1. Because -102 stands third, later entries are not simply ModS - 100:
// entry 4 is 103.
constexpr std::array<int, 15> Mods_Of_Entry = {101, 102, -102, 103, 104, 105, 106, 107,
                                               108, 109, 110,  111, 112, 113, 114};

} // namespace

std::vector<Shift_Class_Name> Shift_Class_Names(int mods) {
    std::vector<std::string> d2, d4;
    switch (mods) {
    case 101:
        d2 = {"D2_200", "D2_020", "D2_002", "D2_011", "D2_101", "D2_110"};
        d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022", "D4_211", "D4_121",
              "D4_112", "D4_310", "D4_301", "D4_130", "D4_103", "D4_013", "D4_031"};
        break;
    case 102:
        d2 = {"D2_200", "D2_020", "D2_002", "D2_101"};
        d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202",
              "D4_022", "D4_121", "D4_301", "D4_103"};
        break;
    // As many names as 102, but the mixed terms pair h with k (D2_110) where 102 pairs h with l
    // (D2_101).
    case -102:
        d2 = {"D2_200", "D2_020", "D2_002", "D2_110"};
        d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202",
              "D4_022", "D4_112", "D4_310", "D4_130"};
        break;
    case 103:
        d2 = {"D2_200", "D2_020", "D2_002"};
        d4 = {"D4_400", "D4_040", "D4_004", "D4_220", "D4_202", "D4_022"};
        break;
    case 104:
    case 105:
        d2 = {"D2_200", "D2_002"};
        d4 = {"D4_400", "D4_004", "D4_220", "D4_202"};
        break;
    case 106:
    case 107:
        d2 = {"D2_200", "D2_002"};
        d4 = {"D4_400", "D4_004", "D4_112", "D4_211"};
        break;
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
        d2 = {"D2_200", "D2_002"};
        d4 = {"D4_400", "D4_004", "D4_112"};
        break;
    case 113:
    case 114:
        d2 = {"D2_200"};
        d4 = {"D4_400", "D4_220"};
        break;
    default:
        return {};
    }
    std::vector<Shift_Class_Name> out;
    for (std::size_t k = 0; k < d2.size(); ++k)
        out.push_back({d2[k], static_cast<int>(k) + 1});
    // D4 positions begin at 7 even when the class has fewer than six D2 names: 113 gives D2_200
    // position 1, D4_400 position 7 and D4_220 position 8. Class 101 uses all 21.
    for (std::size_t k = 0; k < d4.size(); ++k)
        out.push_back({d4[k], static_cast<int>(k) + 7});
    return out;
}

int Shift_Class_Entry(int mods) {
    return List_Entry(Mods_Of_Entry, mods);
}

int Shift_Class_Mods(int entry) {
    // An entry outside 1 to 15 gives 0 instead of indexing past the table.
    return entry >= 1 && entry <= static_cast<int>(Mods_Of_Entry.size())
               ? Mods_Of_Entry[static_cast<std::size_t>(entry - 1)]
               : 0;
}

Shift_Parameters Load_Shift_Parameters(int ph, int p) {
    Shift_Parameters s;
    s.in_use = t::Phase_Header(ph).Sol != 0;
    for (int k = 1; k <= 3; ++k)
        s.coefficients[static_cast<std::size_t>(k - 1)] = {value(ph, p, 37 + k),
                                                           code(ph, p, 37 + k)};
    s.mods = t::Ishif(ph);
    const auto &axis = t::Shift_Axis(ph);
    std::copy_n(axis.begin(), 3, s.axis.begin());
    s.rules = t::Shift_Conditions(ph);
    // Positions 1 to 21 are slots 64 to 84, clear of the coefficients in 38 to 40.
    for (int q = 1; q <= Max_Shift_Positions; ++q)
        s.shifts[static_cast<std::size_t>(q - 1)] = {value(ph, p, 63 + q), code(ph, p, 63 + q)};
    return s;
}

void Store_Shift_Parameters(int ph, int p, const Shift_Parameters &s) {
    auto &h = t::Phase_Header(ph);
    h.Sol = s.in_use ? 1 : 0;
    // The coefficients, ModS and shifts held in the model stay as they were.
    if (!s.in_use)
        return;
    // Sol travels on the line that More announces: without it the shifts would not be saved.
    if (h.More == 0)
        h.More = 1;
    for (int k = 1; k <= 3; ++k) {
        const auto &c = s.coefficients[static_cast<std::size_t>(k - 1)];
        value(ph, p, 37 + k) = c.value;
        code(ph, p, 37 + k) = c.code;
    }
    t::Ishif(ph) = s.mods;
    auto put = [&](int q) {
        const auto &e = s.shifts[static_cast<std::size_t>(q - 1)];
        value(ph, p, 63 + q) = e.value;
        code(ph, p, 63 + q) = e.code;
    };
    // An axis model writes no shift positions; those held for rules or a class remain.
    if (std::abs(s.mods) == 1) {
        std::copy(s.axis.begin(), s.axis.end(), t::Shift_Axis(ph).begin());
    } else if (s.mods <= -2 && s.mods >= -Max_Shift_Rules) {
        // -ModS is the number of rules: -3 stores rules 1 to 3 and slots 64 to 66, and leaves
        // later rules alone.
        for (int r = 1; r <= -s.mods; ++r) {
            t::Shift_Conditions(ph)[static_cast<std::size_t>(r - 1)] =
                s.rules[static_cast<std::size_t>(r - 1)];
            put(r);
        }
    } else {
        // -102 arrives here too, being below the range of the rules. A ModS of no class, such as
        // 0, yields no names, so no shift is stored.
        for (const auto &n : Shift_Class_Names(s.mods))
            put(n.position);
    }
}

} // namespace lkrn_vosil

#include "editor/model/sections/shift_parameters.h"

#include <array>
#include <cstddef>

namespace lkrn_vosil {

namespace {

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
    for (std::size_t k = 0; k < d4.size(); ++k)
        out.push_back({d4[k], static_cast<int>(k) + 7});
    return out;
}

int Shift_Class_Entry(int mods) {
    for (std::size_t k = 0; k < Mods_Of_Entry.size(); ++k)
        if (Mods_Of_Entry[k] == mods)
            return static_cast<int>(k) + 1;
    return 0;
}

int Shift_Class_Mods(int entry) {
    return entry >= 1 && entry <= static_cast<int>(Mods_Of_Entry.size())
               ? Mods_Of_Entry[static_cast<std::size_t>(entry - 1)]
               : 0;
}

} // namespace lkrn_vosil

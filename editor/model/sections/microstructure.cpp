#include "editor/model/sections/microstructure.h"

#include <array>
#include <cstddef>

#include "library/runtime/format.h"

namespace lkrn_vosil {

const std::vector<std::string> &Strain_Class_Names(int sm) {
    static const std::vector<std::string> none,
        triclinic = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121",
                     "S_112", "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"},
        monoclinic_b = {"S_400", "S_040", "S_004", "S_220", "S_202",
                        "S_022", "S_121", "S_301", "S_103"},
        monoclinic_c = {"S_400", "S_040", "S_004", "S_220", "S_202",
                        "S_022", "S_112", "S_310", "S_130"},
        orthorhombic = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"},
        tetragonal = {"S_400", "S_004", "S_220", "S_202"},
        rhombohedral = {"S_400", "S_004", "S_112", "S_211"},
        hexagonal = {"S_400", "S_004", "S_112"}, cubic = {"S_400", "S_220"};
    switch (sm) {
    case 1:
        return triclinic;
    case 2:
        return monoclinic_b;
    case -2:
        return monoclinic_c;
    case 3:
        return orthorhombic;
    case 4:
    case 5:
        return tetragonal;
    case 6:
    case 7:
        return rhombohedral;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        return hexagonal;
    case 13:
    case 14:
        return cubic;
    default:
        return none;
    }
}

int Strain_Class_Entry(int sm) {
    for (std::size_t k = 0; k < Strain_Code_Of_Entry.size(); ++k)
        if (Strain_Code_Of_Entry[k] == sm)
            return static_cast<int>(k) + 1;
    return 0;
}

const std::vector<std::string> &Size_Class_Names(int sm) {
    static const std::vector<std::string> none,
        c22 = {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"},
        c15 = {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"},
        c16 = {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"},
        c17 = {"K00", "K41", "K61", "K62", "K81"},
        c18 = {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"},
        c19 = {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"},
        c20 = {"Y00", "Y20", "Y40", "Y43+", "Y43-"},
        c21 = {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"};
    switch (sm) {
    case 15:
        return c15;
    case 16:
        return c16;
    case 17:
        return c17;
    case 18:
        return c18;
    case 19:
        return c19;
    case 20:
        return c20;
    case 21:
        return c21;
    case 22:
        return c22;
    default:
        return none;
    }
}

int Size_Class_Entry(int sm) {
    // The first entry of a class's row: "m3m" reopens as "m3", "6/mmm" as "6/m".
    for (std::size_t k = 0; k < Size_Code_Of_Entry.size(); ++k)
        if (Size_Code_Of_Entry[k] == sm)
            return static_cast<int>(k) + 1;
    return 0;
}

std::string Phase_Pattern_Fields(int ph, int p) {
    return "Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "   Pattern " +
           lkrn_runtime::write_fmt("(i2)", {p});
}

std::string Microstructure_Title(int ph, int p) {
    return "Size / Strain Information: " + Phase_Pattern_Fields(ph, p);
}

} // namespace lkrn_vosil

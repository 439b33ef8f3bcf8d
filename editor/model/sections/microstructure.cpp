/*
 * Loads and stores the size and strain broadening of a phase in a pattern, and supplies the names
 * that go with each model code. Several members of the struct are views of the same parameter
 * slots: loading fills all of them, while storing picks those that Str, the strain model and the
 * size model call for. The name lists take part in this, as their length decides how many slots a
 * class stores. The vectors and size rules are held per phase, the slot values per phase and
 * pattern.
 */
#include "editor/model/sections/microstructure.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "editor/model/sections/list_entries.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

namespace {

Micro_Entry slot(int ph, int p, int s) {
    return {t::Phase_Param_Table.value(ph, s, p), t::Phase_Param_Table.code(ph, s, p)};
}
void put(int ph, int p, int s, const Micro_Entry &e) {
    t::Phase_Param_Table.value(ph, s, p) = e.value;
    t::Phase_Param_Table.code(ph, s, p) = e.code;
}
template <std::size_t N> void load_run(int ph, int p, int first, std::array<Micro_Entry, N> &run) {
    for (std::size_t k = 0; k < N; ++k)
        run[k] = slot(ph, p, first + static_cast<int>(k));
}
// n is how many entries the model in use needs. It is cut to the run's length, and 0 writes
// nothing.
template <std::size_t N>
void store_run(int ph, int p, int first, const std::array<Micro_Entry, N> &run, std::size_t n) {
    for (std::size_t k = 0; k < std::min(n, N); ++k)
        put(ph, p, first + static_cast<int>(k), run[k]);
}

} // namespace

int Str_Entry(int str) {
    return List_Entry(Str_Of_Entry, str);
}

// A negative model from -2 to -9 gives the number of rules, so -4 means four; 15 to 22 are the
// harmonic classes.
bool Size_Model_Listed(int sm) {
    return sm == 0 || std::abs(sm) == 1 || (sm >= -9 && sm <= -2) || (sm >= 15 && sm <= 22);
}

Microstructure Load_Microstructure(int ph, int p) {
    Microstructure m;
    const auto &h = t::Phase_Header(ph);
    m.str = h.Str;
    m.strain_model = h.Strain_Model;
    m.size_model = h.Size_Model;
    // Slots 18 to 20 are loaded here and again as the first three quartic values, so an edit to
    // one member does not show in the other.
    load_run(ph, p, 18, m.str_coefficients);
    m.lorentz = slot(ph, p, 33);
    std::copy_n(t::Microstrain_Axis(ph).begin(), 3, m.axial.begin());
    load_run(ph, p, 21, m.additional);
    load_run(ph, p, 18, m.quartic);
    std::copy_n(t::Platelet_Needle_Vector(ph).begin(), 3, m.platelet.begin());
    for (std::size_t r = 0; r < m.rules.size(); ++r)
        m.rules[r] = t::Size_Conditions(ph)[r].n;
    load_run(ph, p, 51, m.rule_sizes);
    load_run(ph, p, 51, m.harmonics);
    load_run(ph, p, 51, m.general_size);
    return m;
}

void Store_Microstructure(int ph, int p, const Microstructure &m) {
    auto &h = t::Phase_Header(ph);
    h.Str = m.str;
    h.Strain_Model = m.strain_model;
    h.Size_Model = m.size_model;
    put(ph, p, 33, m.lorentz);
    const int str = m.str, sm = m.strain_model;
    // The order of the writes settles the overlaps. With Str 0 and strain model 1 the quartic form
    // fills slots 18 to 32, then Str1-3 overwrite 18 to 20. With Str 1 and the same model the last
    // step is skipped and all fifteen quartic values stand.
    if (Str_Entry(str) != 0) {
        if (sm == 7)
            std::copy(m.axial.begin(), m.axial.end(), t::Microstrain_Axis(ph).begin());
        if (str == 0 && sm == 9)
            store_run(ph, p, 21, m.additional, 5);
        else if (str != 0 && sm == 0)
            store_run(ph, p, 21, m.additional, 12);
        store_run(ph, p, 18, m.quartic, Strain_Class_Names(sm).size());
        if (str == 0 || str == 3 || (str == 1 && sm == 0))
            store_run(ph, p, 18, m.str_coefficients, 3);
    }
    const int size = m.size_model;
    if (Size_Model_Listed(size)) {
        if (std::abs(size) == 1) {
            std::copy(m.platelet.begin(), m.platelet.end(), t::Platelet_Needle_Vector(ph).begin());
        } else if (size <= -2) {
            // The listed check above keeps -size between 2 and 9, within the nine rules of the
            // struct. Rules beyond that number stay in the model as they were.
            for (std::size_t r = 0; r < static_cast<std::size_t>(-size); ++r)
                t::Size_Conditions(ph)[r].n = m.rules[r];
            store_run(ph, p, 51, m.rule_sizes, static_cast<std::size_t>(-size));
        } else {
            // Size model 0 also comes here; it has no names, so nothing is written.
            store_run(ph, p, 51, m.harmonics, Size_Class_Names(size).size());
        }
    }
    // Stands outside the size-model test and comes last, so it wins over the pages above. With Str
    // 2 and size model 15, the harmonics fill slots 51 to 59 and this then replaces 51 to 56.
    if (str == -1 || str == 2 || str == 3)
        store_run(ph, p, 51, m.general_size, 6);
}

// The names follow the slots from 18 upwards. Adding or removing one also changes how many values
// Store_Microstructure writes, and there is room for 15.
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

// Entry and code part after the second entry: code -2 is entry 3 and code 3 is entry 4.
int Strain_Class_Entry(int sm) {
    return List_Entry(Strain_Code_Of_Entry, sm);
}

// The names follow the slots from 51 upwards, and their number is the number of harmonics stored:
// class 17 writes 51 to 55. The harmonics array has room for nine, which class 15 fills.
const std::vector<std::string> &Size_Class_Names(int sm) {
    static const std::vector<std::string> none,
        c22 = {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"},
        // 2/m: the order of the functions kstr computes from the slots.
        c15 = {"Y00", "Y20", "Y22+", "Y22-", "Y40", "Y42+", "Y42-", "Y44+", "Y44-"},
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
    return List_Entry(Size_Code_Of_Entry, sm);
}

std::string Phase_Pattern_Fields(int ph, int p) {
    return "Phase " + lkrn_runtime::write_fmt("(i2)", {ph}) + "   Pattern " +
           lkrn_runtime::write_fmt("(i2)", {p});
}

std::string Microstructure_Title(int ph, int p) {
    return "Size / Strain Information: " + Phase_Pattern_Fields(ph, p);
}

} // namespace lkrn_vosil

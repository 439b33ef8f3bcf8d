/*
 * Moves the further parameters of one phase in one pattern between the engine tables and a list of
 * rows. The count and the names belong to the phase, the values and codewords to the phase in one
 * pattern, so a store made for one pattern also changes the count and names shown for the others.
 * Loading reads slot by slot up to the count; storing checks all rows before its first write.
 */
#include "editor/model/sections/further_parameters.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

// Further parameter k sits after the phase's fixed slots, where the control file's reader and
// writer keep it.
int slot_of(int k) {
    return t::Fixed_Phase_Slots + k;
}

} // namespace

std::string Further_Parameters_Title(int ph, int p) {
    // The number takes four characters whatever its digits: phase 1 gives " 1  ".
    std::string number = lkrn_runtime::write_fmt("(i2)", {ph});
    number.resize(4, ' ');
    return "Futher Parameters: Phase " + number + " Pattern " +
           lkrn_runtime::write_fmt("(i1)", {p});
}

Further_Parameter Further_Parameter_Slot(int ph, int p, int k) {
    Further_Parameter r;
    const auto &names = t::Amplitude_Names(ph);
    // k counts from 1. Beyond the names held the name stays empty, but value and code are still
    // read.
    if (k <= static_cast<int>(names.size()))
        r.name = std::string(lkrn_text::trim(names[static_cast<std::size_t>(k - 1)]));
    r.value = t::Phase_Param_Table.value(ph, slot_of(k), p);
    r.code = t::Phase_Param_Table.code(ph, slot_of(k), p);
    return r;
}

std::vector<Further_Parameter> Load_Further_Parameters(int ph, int p) {
    const int n = std::clamp(t::Phase_Header(ph).Furth, 0, Max_Further_Shown);
    std::vector<Further_Parameter> rows;
    for (int k = 1; k <= n; ++k)
        rows.push_back(Further_Parameter_Slot(ph, p, k));
    return rows;
}

bool Store_Further_Parameters(int ph, int p, const std::vector<Further_Parameter> &rows) {
    // Tests presence, not the number, so a value of 0 passes. An empty list passes too and sets
    // the count to 0.
    if (!std::all_of(rows.begin(), rows.end(), [](const auto &r) { return r.value; }))
        return false;
    const int n = static_cast<int>(rows.size());
    t::Phase_Header(ph).Furth = n;
    auto &names = t::Amplitude_Names(ph);
    if (static_cast<int>(names.size()) < n)
        names.resize(static_cast<std::size_t>(n), std::string(Further_Name_Length, ' '));
    for (int k = 1; k <= n; ++k) {
        const Further_Parameter &r = rows[static_cast<std::size_t>(k - 1)];
        names[static_cast<std::size_t>(k - 1)] = lkrn_text::fit(r.name, Further_Name_Length);
        t::Phase_Param_Table.value(ph, slot_of(k), p) = *r.value;
        t::Phase_Param_Table.code(ph, slot_of(k), p) = r.code;
    }
    return true;
}

} // namespace lkrn_vosil

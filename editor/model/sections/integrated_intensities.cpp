/*
 * Gathers the cell, scale factors and extinction parameters of a phase in a pattern into one
 * struct and writes them back. The two slot lists in the header fix the order of the loaded rows;
 * on the way back each row goes by the slot number it carries.
 */
#include "editor/model/sections/integrated_intensities.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

std::string Integrated_Intensities_Title(int ph, int p) {
    // The numbers overwrite two blanks in fixed ten-character blocks, so phase 3 gives "Phase  3
    // " and the titles keep one length.
    std::string phase_block = "Phase     ", pattern_block = "Pattern   ";
    phase_block.replace(6, 2, lkrn_runtime::write_fmt("(i2)", {ph}));
    pattern_block.replace(8, 2, lkrn_runtime::write_fmt("(i2)", {p}));
    return "Integrate Intensities: " + phase_block + "  " + pattern_block;
}

Integrated_Intensities Load_Integrated_Intensities(int ph, int p) {
    Integrated_Intensities r;
    const auto &cell = t::Phase_Cell(ph, p);
    std::copy(cell.begin(), cell.end(), r.cell.begin());
    for (int s : Intensity_Scale_Slots)
        r.scales.push_back(
            {s, t::Phase_Param_Table.value(ph, s, p), t::Phase_Param_Table.code(ph, s, p)});
    for (int s : Intensity_Extinction_Slots)
        r.extinction.push_back(
            {s, t::Phase_Param_Table.value(ph, s, p), t::Phase_Param_Table.code(ph, s, p)});
    return r;
}

bool Store_Integrated_Intensities(int ph, int p, const Integrated_Intensities &typed) {
    // All three groups are checked before the first write. That is why the cell values can be
    // dereferenced below and the results of the two slot stores are not looked at.
    if (!std::all_of(typed.cell.begin(), typed.cell.end(), [](const auto &v) { return v; }) ||
        !All_Slots_Read(typed.scales) || !All_Slots_Read(typed.extinction))
        return false;
    auto &cell = t::Phase_Cell(ph, p);
    for (std::size_t c = 0; c < cell.size(); ++c)
        cell[c] = *typed.cell[c];
    Store_Phase_Slots(ph, p, typed.scales);
    Store_Phase_Slots(ph, p, typed.extinction);
    return true;
}

} // namespace lkrn_vosil

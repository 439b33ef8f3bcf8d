/*
 * Overwrites the global resolution arrays in place, so that values of an earlier run do not carry
 * over.
 */
#include "engine/model/resolution_tables.h"

namespace lkrn_resolution_tables {

void Reset_Resolution_Tables() {
    Irf_Parameters.fill(Irf_Parameters_Type{});
    // Zeroes both wavelength components of every pattern.
    for (auto *c : {&U_inst, &V_inst, &W_inst, &X_inst, &Y_inst, &Z_inst})
        for (auto &v : *c)
            v = {0.0f, 0.0f};
    Irf_Table.fill(Irf_Table_Type{});
    Irf_Given.fill(Irf_Given_Type{});
    Irf_Title.clear();
    Irf_Unit_Open = false;
    Irf_Section_End.fill(0);
    Irf_Debug_Unit = 0;
}

} // namespace lkrn_resolution_tables

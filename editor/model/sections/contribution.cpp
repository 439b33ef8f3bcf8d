/*
 * Copies a phase's contribution settings between the engine's tables and a plain struct. Loading
 * reads everything, while storing stops early, so settings that do not apply keep their held
 * values.
 */
#include "editor/model/sections/contribution.h"

#include "engine/model/phase_tables.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

Phase_Contribution Load_Contribution(int ph, int p) {
    const auto &pp = t::Phase_Pattern(ph, p);
    Phase_Contribution r;
    r.contributes = pp.Contr != 0;
    r.special = t::Phase_Header(ph).More != 0;
    r.jtyp = pp.Jtyp;
    r.npr = pp.Npr;
    r.irf = pp.Irf;
    r.brind = pp.Brind;
    r.rmua = pp.Rmua;
    r.rmub = pp.Rmub;
    r.rmuc = pp.Rmuc;
    return r;
}

void Store_Contribution(int ph, int p, const Phase_Contribution &typed) {
    auto &pp = t::Phase_Pattern(ph, p);
    pp.Contr = typed.contributes ? 1 : 0;
    if (!typed.contributes)
        return;
    pp.Jtyp = typed.jtyp;
    pp.Npr = typed.npr;
    pp.Irf = typed.irf;
    // More sits in the phase header, so this changes it for all patterns of the phase.
    t::Phase_Header(ph).More = typed.special ? 1 : 0;
    if (!typed.special)
        return;
    pp.Brind = typed.brind;
    // Irf was stored just above, so this tests the typed value.
    if (pp.Irf == 4)
        pp.Rmua = typed.rmua;
    pp.Rmub = typed.rmub;
    pp.Rmuc = typed.rmuc;
}

} // namespace lkrn_vosil

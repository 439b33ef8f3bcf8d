/*
 * Translates the output switches and the distance rows of the phases between the engine's codes
 * and separate flags. One engine number often carries several choices, so the order of tests and
 * writes decides which flag wins. Announce_Phase_Outputs reads the Jdi that storing a distance row
 * sets, so it belongs after the rows are stored.
 */
#include "editor/model/sections/output.h"

#include <algorithm>
#include <cstddef>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_vosil {

namespace t = lkrn_engine_tables;

Output_Options Load_Output_Options() {
    // Any Pcr other than 1 shows as entry 2. Rpa holds either the summary (1) or the CIF
    // (negative), so the two never load as set together.
    return {t::Pcr == 1 ? 1 : 2, t::Single_Pattern_Layout, t::Rpa == 1, t::Rpa < 0, t::Sym >= 1};
}

void Store_Output_Options(const Output_Options &o) {
    t::Pcr = o.pcr == 2 ? 2 : 1;
    t::Single_Pattern_Layout = o.classical;
    // The mark is added only when the title has none, so storing twice does not stack it. The
    // result is cut to 150 characters.
    const std::size_t comm = t::Title.find("COMM");
    if (o.classical && comm == std::string::npos)
        t::Title = ("COMM " + t::Title).substr(0, std::min<std::size_t>(t::Title.size() + 5, 150));
    else if (!o.classical && comm != std::string::npos)
        t::Title = t::Title.substr(comm + 4);
    if (o.rpa)
        t::Rpa = 1;
    if (o.cif)
        t::Rpa = -1;
    t::Sym = o.sym ? 1 : 0;
}

int Held_Distance_Names(int n) {
    return std::clamp(n, 0, Max_Distance_Names);
}

Distance_Row Load_Distance_Row(int j) {
    const auto &h = t::Phase_Header(j);
    Distance_Row d;
    d.gc = h.Jdi == 3;
    d.bvs = h.Jdi == 4 || lkrn_text::trim(h.Bv_Calc) == "BVS";
    d.distances_set = h.Jdi == 3 || h.Jdi == 4;
    d.dist = h.Max_dst;
    d.angle = h.Max_Angle;
    // The "BVS" mark decides: Jdi 4 without it loads with bvs false, though its distance limits
    // still count as set.
    if (lkrn_text::trim(h.Bv_Calc) == "BVS") {
        d.nc = Held_Distance_Names(h.N_cations);
        d.na = Held_Distance_Names(h.N_anions);
        d.tolerance = h.Tolerance;
        d.tolerance_set = true;
        d.cat = h.Cation_Names;
        d.an = h.Anion_Names;
    } else {
        d.bvs = false;
    }
    return d;
}

void Store_Distance_Row(int j, const Distance_Row &d) {
    auto &h = t::Phase_Header(j);
    h.Bv_Calc = "   ";
    // GC wins the code when both flags are set, and the "BVS" mark written next keeps the other,
    // so both load again. With neither, Jdi becomes 0 and the limits stay in the model.
    h.Jdi = d.gc ? 3 : d.bvs ? 4 : 0;
    if (d.bvs)
        h.Bv_Calc = "BVS";
    if (h.Jdi == 3 || h.Jdi == 4) {
        h.Max_dst = std::max(d.dist, 0.0f);
        h.Max_Angle = std::max(d.angle, 0.0f);
    }
    if (d.bvs) {
        h.N_cations = d.nc;
        h.N_anions = d.na;
        h.Tolerance = std::max(d.tolerance, 0.0f);
        // A name given again as the model holds it stays as read.
        const auto store = [](std::string &held, const std::string &given) {
            if (lkrn_text::trim(given) != lkrn_text::trim(held))
                held = lkrn_text::fit(given, 4);
        };
        // The held count keeps the index within the 16 names; a negative count stores none.
        for (int k = 0; k < Held_Distance_Names(d.nc); ++k)
            store(h.Cation_Names[static_cast<std::size_t>(k)], d.cat[static_cast<std::size_t>(k)]);
        for (int k = 0; k < Held_Distance_Names(d.na); ++k)
            store(h.Anion_Names[static_cast<std::size_t>(k)], d.an[static_cast<std::size_t>(k)]);
    }
}

// More is only ever raised here; a phase without outputs keeps the value it has.
void Announce_Phase_Outputs(int phases) {
    for (int j = 1; j <= phases; ++j)
        if (t::Phase_Header(j).Jvi != 0 || t::Phase_Header(j).Jdi != 0)
            t::Phase_Header(j).More = 1;
}

} // namespace lkrn_vosil

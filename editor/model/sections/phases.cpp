/*
 * Translates a phase's Jbt to and from its combo entry, changes the phase count and edits one
 * phase header. Loading and storing share one table of kinds, so an entry maps back to the Jbt it
 * came from.
 */
#include "editor/model/sections/phases.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "editor/model/sections/parameters_gone.h"
#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/resize/resize.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

// The order is the combo's: Jbt -2 stands at index 4 and is entry 5.
constexpr int Kind_Jbt[] = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15};

} // namespace

int Phase_Kind_Entry(int jbt) {
    const auto *at = std::find(std::begin(Kind_Jbt), std::end(Kind_Jbt), jbt);
    return at == std::end(Kind_Jbt) ? 0 : static_cast<int>(at - std::begin(Kind_Jbt)) + 1;
}

int Phase_Kind_Jbt(int entry, int held) {
    if (entry < 1 || entry > static_cast<int>(std::size(Kind_Jbt)))
        return held;
    return Kind_Jbt[entry - 1];
}

int Phases_Add(int f) {
    if (t::Nph >= t::Max_Phases)
        return f;
    t::Nph += 1;
    return t::Nph;
}

int Phases_Delete(int f) {
    if (f < 1)
        return f;
    // Must be read before the phase leaves, as the clean-up below compares it with what remains.
    const auto carried = lkrn_codewords::Numbers_In_Use();
    const bool last = f == t::Nph;
    if (last) {
        t::Nph = std::max(t::Nph - 1, 0);
    } else {
        lkrn_resize::Delete_Phase(f);
        t::Nph -= 1;
    }
    Drop_Lines_Of_Numbers_Gone(carried);
    // After the last phase goes, the new last one is current (0 when none is left); otherwise f
    // now names the following phase.
    return last ? t::Nph : f;
}

Phase_Entry Load_Phase(int f) {
    const auto &h = t::Phase_Header(f);
    // An ATZ within 0.001 of zero counts as automatic.
    return {h.Name, Phase_Kind_Entry(h.Jbt), std::fabs(h.ATZ) > 0.001f, h.ATZ};
}

void Store_Phase(int f, const Phase_Entry &e) {
    auto &h = t::Phase_Header(f);
    h.Name = e.name.substr(0, std::min<std::size_t>(e.name.size(), 164));
    h.Jbt = Phase_Kind_Jbt(e.kind, h.Jbt);
    if (!e.atz_by_user)
        h.ATZ = 0.0f;
    else if (e.atz)
        h.ATZ = *e.atz;
}

void Single_Contribution() {
    if (t::Nph == 1 && lkrn_run_dimensions::Run_Dimensions.NPATT == 1)
        t::Phase_Pattern(1, 1).Contr = 1;
}

} // namespace lkrn_vosil

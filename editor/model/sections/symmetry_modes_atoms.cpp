/*
 * Moves a phase's polarisation vectors and mode amplitudes between the engine's global tables and
 * the plain rows an editor works on. Loading clamps the stored counts and copies out what the
 * tables hold; storing writes the vectors first, enlarging their table if needed, then the
 * amplitudes with each count that depends on them. Phases, rows and slots count from 1 in the
 * tables, while the vectors passed in and out count from 0. A proposed vector count can be tested
 * against the neighbouring phases before anything is stored.
 */
#include "editor/model/sections/symmetry_modes_atoms.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

// one_based must be at least 1: a 0 would wrap round to the largest size_t.
std::size_t ix(int one_based) {
    return static_cast<std::size_t>(one_based - 1);
}

void store_vectors(int phase, const std::vector<t::Mode_Vector_Type> &vectors) {
    auto &tab = t::Mode_Vector_Table;
    const int n = static_cast<int>(vectors.size());
    // The table only ever grows, because its rows and phases serve the other phases too: with 10
    // rows and 1 phase, storing 4 vectors for phase 2 gives 10 rows by 2 phases.
    const int rows = std::max(tab.rows, n), phases = std::max({tab.phases, t::Nph, phase});
    if (rows != tab.rows || phases != tab.phases) {
        t::Mode_Vector_Table_Type grown;
        grown.rows = rows;
        grown.phases = phases;
        grown.records.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(phases), {});
        // The records are one flat array sized rows times phases, so a new shape is filled cell by
        // cell through at(i, j) instead of being resized in place.
        for (int j = 1; j <= tab.phases; ++j)
            for (int i = 1; i <= tab.rows; ++i)
                grown.at(i, j) = tab.at(i, j);
        tab = std::move(grown);
    }
    // Rows past n are blanked, so a phase that goes from 6 vectors to 4 keeps nothing of its old
    // rows 5 and 6.
    for (int i = 1; i <= rows; ++i)
        tab.at(i, phase) = i <= n ? vectors[ix(i)] : t::Mode_Vector_Type{};
    t::N_vector_modes(phase) = n;
}

void store_modes(int phase, const std::vector<Mode_Row> &modes) {
    const int n = static_cast<int>(modes.size());
    // Amplitude k sits in parameter slot Fixed_Phase_Slots + k, the same offset mode_at reads
    // from.
    for (int k = 1; k <= n; ++k) {
        const int s = t::Fixed_Phase_Slots + k;
        t::Phase_Param_Table.value(phase, s, 1) = modes[ix(k)].value;
        t::Phase_Param_Table.code(phase, s, 1) = modes[ix(k)].code;
    }
    auto &names = t::Amplitude_Names(phase);
    names.assign(static_cast<std::size_t>(n), std::string(14, ' '));
    for (int k = 1; k <= n; ++k)
        names[ix(k)] = modes[ix(k)].name;
    // The selection keeps its entries; amplitudes added are left to the mode code.
    auto &sel = t::Mode_Selection(phase);
    // An empty selection stays empty. Otherwise it is cut or filled to n entries: 3 entries with 5
    // modes gain two of -1, and with 2 modes the third is lost.
    if (!sel.empty())
        sel.resize(static_cast<std::size_t>(n), -1);
    // These three counts describe the same list and have to change together; mode_count reads only
    // the first.
    t::N_Amplitudes(phase) = n;
    t::Phase_Header(phase).Furth = n;
    t::Phase_Slot_Count(phase) = t::Fixed_Phase_Slots + n;
}

// The clamp keeps a negative or oversized stored count from driving the loops and the row test
// below outside the slots.
int mode_count(int phase) {
    return std::clamp(t::N_Amplitudes(phase), 0, Max_Modes);
}

// k is not checked against the mode count here; both callers keep it within 1 to mode_count. The
// name list may be shorter than that, and the name is then blank.
Mode_Row mode_at(int phase, int k) {
    const auto &names = t::Amplitude_Names(phase);
    return {k <= std::ssize(names) ? std::string(lkrn_text::trim(names[ix(k)])) : "",
            t::Phase_Param_Table.value(phase, t::Fixed_Phase_Slots + k, 1),
            t::Phase_Param_Table.code(phase, t::Fixed_Phase_Slots + k, 1)};
}

} // namespace

Symmetry_Modes Load_Symmetry_Modes(int phase) {
    Symmetry_Modes s;
    auto &tab = t::Mode_Vector_Table;
    s.vector_count = std::clamp(t::N_vector_modes(phase), 0, Max_Mode_Vectors);
    // vector_count keeps the phase's own figure even when the table has fewer rows or no column
    // for the phase, so vectors.size() may be smaller than it.
    if (phase <= tab.phases)
        for (int i = 1; i <= std::min(s.vector_count, tab.rows); ++i)
            s.vectors.push_back(tab.at(i, phase));
    for (int k = 1; k <= mode_count(phase); ++k)
        s.modes.push_back(mode_at(phase, k));
    return s;
}

std::optional<Mode_Row> Stored_Mode(int phase, int row) {
    if (row < 1 || row > mode_count(phase))
        return std::nullopt;
    return mode_at(phase, row);
}

std::optional<std::string> Unreadable_Vector_Count(int phase, int n) {
    if (n == 0)
        return "A symmetry-modes phase needs at least one polarisation vector";
    // A new count affects two comparisons, this phase with the one before and the next phase with
    // this one, so n stands in for the stored count on either side. With phase 1 holding 3
    // vectors, n = 5 for phase 2 is refused if phase 2 has Jbt 6 or -6. Phase 1 has no
    // predecessor, hence the start at 2.
    for (int j = std::max(phase, 2); j <= t::Nph; ++j) {
        const int here = j == phase ? n : t::N_vector_modes(j);
        const int before = j - 1 == phase ? n : t::N_vector_modes(j - 1);
        if (std::abs(t::Phase_Header(j).Jbt) == 6 && here > before)
            return "The first phase must have the highest number of modes: phase " +
                   lkrn_runtime::int_text(j) + " has more polarisation vectors than phase " +
                   lkrn_runtime::int_text(j - 1);
    }
    return std::nullopt;
}

void Store_Symmetry_Modes(int phase, const std::vector<t::Mode_Vector_Type> &vectors,
                          const std::vector<Mode_Row> &modes) {
    store_vectors(phase, vectors);
    store_modes(phase, modes);
}

} // namespace lkrn_vosil

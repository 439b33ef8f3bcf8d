// The "Phases" section with no window: the kinds of its combo, Add and Delete on the current
// phase, and one phase's name, kind and weight coefficient as the dialog edits them.
#pragma once

#include <optional>
#include <string>

namespace lkrn_vosil {

// Entry of combo 1270 for a Jbt (0: none, as for the symmetry modes, 6), and the Jbt of an
// entry (held: what the phase has, kept when no entry is selected).
int Phase_Kind_Entry(int jbt);
int Phase_Kind_Jbt(int entry, int held);
// The model steps of Add and Delete on the current phase f; each returns the new one.
int Phases_Add(int f);
int Phases_Delete(int f);

// The fields of one phase: its name, kind entry and ATZ, automatic (0) or given by the user;
// an empty ATZ did not read as a number.
struct Phase_Entry {
    std::string name;
    int kind = 0;
    bool atz_by_user = false;
    std::optional<float> atz;
};
Phase_Entry Load_Phase(int f);
// The name is cut to what the model holds; no kind entry keeps the phase's kind, and an ATZ of
// the user that did not read keeps the one held.
void Store_Phase(int f, const Phase_Entry &entry);
// One phase and one pattern: the phase contributes.
void Single_Contribution();

} // namespace lkrn_vosil

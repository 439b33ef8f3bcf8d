// Changes of the model's shape: one more or one fewer pattern column in the
// per-pattern work arrays, a pattern or a phase appended as a copy of another,
// a phase deleted with every later phase and atom moved down. The caller
// passes the pattern or phase number, keeps NPATT and Nph at the count before
// the change and raises or lowers it after a successful call. Each reports a
// refusal or a failure by one message and otherwise returns silently.
#pragma once

namespace lkrn_resize {

// The 30 per-pattern work arrays get NPATT + 1 pattern columns (Y and VAR at
// least two); the old columns keep their contents, and WGHT gets a default
// record for the new pattern. Refused at the model's pattern limit
// (Pattern_Limit); on a failure nothing changes.
void Increase_Number_Patterns();
// Pattern p (1..NPATT) leaves the 30 arrays and WGHT; later columns move down.
// Refused when NPATT is below 2 or p is out of range; on a failure nothing
// changes.
void Decrease_Number_Patterns(int p);
// Pattern p is copied into slot NPATT + 1 of the static per-pattern tables, of
// the work arrays (after their growth) and of WGHT; refused at the pattern
// limit.
void Copy_Pattern(int p);
// Phase p is copied into entry Nph + 1 of every per-phase table, its atoms
// behind the last atom of the last phase.
void Copy_Phase(int p);
// Phase p leaves every per-phase and per-atom table: the later phases move
// down by one entry, the later atoms over the atoms of phase p. Vacated
// entries keep their values.
void Delete_Phase(int p);

} // namespace lkrn_resize

// The reflections' geometric intensity factor (REFS column 3: Lorentz and
// polarisation factor times multiplicity and weights) follows the refined cell.
// The reflection list forms it once, at the starting cell; each cycle the
// constant-wavelength peak routines recompute the Bragg angle, and the factor
// is carried to it here, with the same formula the list used.
#pragma once

#include <cstddef>
#include <vector>

namespace lkrn_lorentz_follow {

// The slopes by overlap slot (constant wavelength: per degree of 2theta;
// the other kinds: per unit of their position); grown to the slot count once
// per run.
inline std::vector<float> Slot_Slopes;

// Reflection k (1-based) of pattern q, wavelength component G, phase ph: the
// factor stored in REFS(k, 3) belongs to the position REFS(k, 2) still holds;
// position is the new one (2theta without zero, hkl shifts included), offset
// the part of it that is not twice the Bragg angle, list_offset the part of
// offset that the reflection list's own positions hold (the hkl shift). The
// old position's Bragg angle is found with the offset stored with it by the
// last call for the reflection, or with list_offset when the position is the
// list's (offset when the list's sort has since put another reflection in the
// row, as the row's own offset is then unknown): refined shifts then move the factor only as far as
// they move the Bragg angle. Both factors are formed from the positions, so that the ratios of
// successive cycles multiply out exactly. Call before the new position is stored. A factor without
// a usable previous position (none stored, or its factor 0) is left as it is. The slope d
// ln(factor)/d(2theta), per degree, at the new position goes to overlap slot `slot` (k modulo
// MaxOVERL) for the point routines: the cell's derivatives carry it.
void Follow_Lorentz_Factor(int k, int q, int ph, int G, float position, float offset,
                           float list_offset, int slot);

// Time of flight and energy dispersive: reflection k (1-based) of pattern q,
// phase ph. The factor in REFS(k, 3) belongs to the d-spacing REFS(k, 4) and
// the position REFS(k, 2) the row still holds (the list stores both with
// it); it is carried to the new d and position with the list's formula. Call
// before the new values are stored. A factor without a usable previous d is
// left as it is. The slope d ln(factor)/d(position) along the reflection, the
// position moving with d by dx_dd, goes to overlap slot `slot`: the
// point routines add it to the position sensitivity of the metric.
void Follow_Intensity_Factor_D(int k, int q, int ph, float d, float position, float dx_dd,
                               int slot);

// A list's writer puts a new reflection at row k of pattern q: the offset
// kept for the row is forgotten, and the next call takes list_offset.
void Forget_Kept_Offset(int k, int q);

// The slope stored for overlap slot `slot`; 0 before any.
inline float Slot_Slope(int slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    return slot >= 0 && s < Slot_Slopes.size() ? Slot_Slopes[s] : 0.0f;
}

} // namespace lkrn_lorentz_follow

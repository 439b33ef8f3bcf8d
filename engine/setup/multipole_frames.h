// The local Cartesian frames of the multipolar atoms of a phase: a frame
// given by atoms is built from the positions the frame line names; every
// frame is listed.
#pragma once

namespace lkrn_multipole_frames {

// For each atom of phase iph typed "MULT", "DIPO", "QUAD", "HXAP" or "DISP":
// builds its record's frame when the record gives it by atoms, then lists the
// matrix the form factors use (" => Rotation matrix to local cartesian axis
// for atom: " with the label and the type, three rows 3F12.4).
void Multipole_Frames(int iph);

} // namespace lkrn_multipole_frames

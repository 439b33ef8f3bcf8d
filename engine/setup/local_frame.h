// The local Cartesian frame of an atom given by two axis numbers and four
// atoms of its phase ("1 2 O1 O2 O1 O3": axis 1 along O1->O2, axis 3 normal
// to the plane of O1->O2 and O1->O3, axis 2 completing it).
#pragma once

#include <string_view>

#include "library/foundation/vec3.h"

namespace lkrn_local_frame {

// u normalised, w = (u x v)/|u x v| and v = w x u; error 1 (u unchanged when
// |u| < 1e-7, w the unnormalised u x v when |u x v| < 1e-7), else 0.
void Orthonormal_Frame(lkrn_vec3::Vec3 &u, lkrn_vec3::Vec3 &v, lkrn_vec3::Vec3 &w, int &error);

// R's columns are the frame axes in the Cartesian frame of the phase's cell
// (phase 1..16, atom_offset the atoms of the phases before it). Axis words
// that are no integers 1-3 or equal, a label that names no atom of the phase,
// coincident atoms or parallel vectors: warning lines on the listing and the
// unit matrix. line_length cuts the line (at most its own length).
void Local_Frame_From_Atoms(int atom_offset, int phase, std::string_view line, lkrn_vec3::Mat3 &R,
                            int line_length);

} // namespace lkrn_local_frame

// The lists the views draw: the reflections of one reciprocal plane, the whole lattice to
// d_min, and the spots of the electron-diffraction planes placed in reciprocal space; and the
// layer ranges of the plane view.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "library/foundation/vec3.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

// plane_reflections (S = d-spacing) and plane_points, or data_error set.
void Build_Plane_List(const Vec3 &u1, const Vec3 &u2, float d_min);
void Build_Lattice_List(std::optional<Mat3> matrix = std::nullopt);
void Build_ED_Points(std::span<ED_Plane> planes, int n_planes, float d_min,
                     std::optional<Mat3> matrix = std::nullopt);
void Set_Layer_Ranges();

// Rounding to the nearest integer, halves away from zero.
int nint(float x);

// Whether a list of n records of so many bytes each can be had at once; when not, the error
// box says that d_min asks for more reflections than this machine can hold.
bool Room_For_Reflections(double n, std::size_t record_bytes);
// The reflections that the generation to d_min of Read_Kalvue_Input counts on: the sphere of
// radius 2/d_min (sin(theta)/lambda 1/d_min) in the reciprocal cell of that volume.
double Reflections_To(float d_min, float cell_volume);

} // namespace lkrn_visualiser

// The integrated-intensity file (".int") of a phase in a pattern: title,
// format line, header values, optional X-ray powder line, orientation matrix
// and propagation vectors, then one observation a line. The reader stores the
// observations from MaxREFLX downwards, after those of the pattern's earlier
// phases, and writes the header and statistics to the listing.
#pragma once

#include <string>
#include <string_view>

#include "library/foundation/vec3.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_integrated_intensity_file {

// Reads the file of pattern/phase on unit 15 (opened through the run-file
// role). Fatal conditions end the run through Stop_Warning.
void Read_Integrated_Intensities(int pattern, int phase);

// The number of real fields that the format text declares (an "f" right after
// a comma counts 1, otherwise its repeat count).
int Real_Fields_Of_Format(std::string_view fmt);

// A and B of the Becker-Coppens approximations at x = cos 2theta (signed): the
// Gaussian (true) or the Lorentzian mosaic.
void Becker_Coppens_Coefficients(bool gaussian, float x, float &A, float &B);

// The Becker-Coppens terms of a constant-wavelength single-crystal reflection of phase model
// 2 or 3 at s = sin(theta)/lambda in a cell of the given volume: the factor
// k = 2000 lambda^3 / (sin 2theta V^2) and A, B. False (nothing set) for another model or a
// reflection beyond the sphere of reflection.
bool Becker_Coppens_Terms(int model, float lambda, float s, float volume, float &k, float &A,
                          float &B);

// The whole correction jLP of a constant-wavelength peak-cluster reflection of multiplicity
// mult at s = sin(theta)/lambda (sin^2(theta) = u, at most 1): mult T / (2 u cos(theta)) with
// the absorption T of muR, times 1 - K + K cos^2(2theta) when the polarisation constant K is
// above 0, else 1 + cthm cos^2(2theta), for X-rays (jtyp 0 or 2).
float Cluster_Correction(int jtyp, int mult, float u, float mur, float cthm, float pol_const);

// Whether the group forbids the lambda/2 double of the reflection at v (h, or h + k for a
// satellite): the double lies at 2v, so only a lattice point 2v can be an absence; a double
// between lattice points is a satellite, which no condition of the group removes.
bool Double_Forbidden(const lkrn_vec3::Vec3 &v,
                      const lkrn_crystallographic_symmetry::Space_Group_Type &G);

// The same for a reflection of the phase: a phase of commensurate moments (no propagation
// vectors) that scatters magnetically where the nuclear reflection is absent, or a purely
// magnetic one, has its double forbidden only where the lattice centring forbids it, as the
// reflection 2v itself is kept.
bool Double_Forbidden(const lkrn_vec3::Vec3 &v, int phase);

} // namespace lkrn_integrated_intensity_file

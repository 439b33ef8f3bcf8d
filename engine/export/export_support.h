// Helpers shared by the end-of-run writers of files for other programs (the
// magnetic CIF, the structure and distance files, the drawing, SHELX, Fourier,
// charge-flipping and atom-coordinates files): the phase's operators, its
// title, moments along the cell axes and a few text rules. Not part of the
// folder's interface.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/foundation/vec3.h"

namespace lkrn_export_support::detail {

inline std::size_t ix(int one_based) {
    return static_cast<std::size_t>(one_based - 1);
}

// The reduced operators of phase ph (the identity first): their count and
// operator j (1-based) as an integer rotation and a translation.
int reduced_count(int ph);
void reduced_operator(int ph, int j, lkrn_vec3::Mat3i &R, lkrn_vec3::Vec3 &t);

// The site multiplicity of atom a of phase ph and the occupancy of the phase's first site
// (the first atom, with the second when both share its position) in units of full
// occupation, both for the positions the writers give.
int site_multiplicity(int a, int ph);
float first_site_occupancy(int ph);
// The job title without a leading "COMM", trailing blanks removed.
std::string job_title();

// Row r (1..36) of the library's rotation table times sign e, applied to v.
lkrn_vec3::Vec3 rotate(int r, int e, const lkrn_vec3::Vec3 &v);

// The propagation-vector index of atom a: Vek when positive; a negative one
// points into the second half of a list given negative (|Vek| + nv), else to
// |Vek| + 1; 0 and any index outside 1..384 become 1.
int vector_index(int ph, int a, int nv);
lkrn_vec3::Vec3 kvector(int ph, int v);

// The content of a species: truncated after adding 0.001 so that a float sum
// just below a whole count keeps it.
int content_count(float c);

// The time-reversal sign of operator op of phase ph (+1 or -1).
int time_reversal(int ph, int op);

// The text form of reduced operator j of phase ph, as the group stores it.
std::string operator_text(int ph, int j);

// Species of phase 1 in pattern p: the content of every species (Cen x NLAT x
// Nsym x Occ summed in that order) and the species numbers in order of first
// appearance.
struct Species_Content {
    std::array<float, 16> content{};
    std::vector<int> order;
};
Species_Content phase_one_contents(int p);
// The 4-character symbol of species k of pattern p.
std::string species_symbol(int p, int k);

} // namespace lkrn_export_support::detail

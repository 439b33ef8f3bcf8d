// Helpers shared by the files of the molecule module.
#pragma once

#include <cmath>
#include <string_view>

#include "library/molecules/molecules.h"
#include "library/runtime/error_pair.h"

namespace lkrn_molecules::detail {

inline void set_error(std::string_view text) {
    lkrn_error::set_error_pair(ERR_Molec, ERR_Molec_Mess, text);
}

// Initial state: every field zero, no per-atom array.
inline void empty_molecule(Molecule_Type &m) {
    m = Molecule_Type{};
}

inline float norm(const Vec3 &v) {
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

inline float dot(const Vec3 &a, const Vec3 &b) {
    return (a[0] * b[0] + a[1] * b[1]) + a[2] * b[2];
}

// A unit vector perpendicular to the unit vector u, chosen from the axis along
// which u has its smallest component, so that the choice is reproducible.
Vec3 perpendicular_to(const Vec3 &u);

// Conversion frame: refuses an output aliasing the input, empties a given output,
// checks the kind letter and the count; false when the call must end.
bool start_conversion(std::string_view routine, Molecule_Type &molecule, Molecule_Type *output,
                      char letter, std::string_view kind_message,
                      std::string_view no_atoms_message);
Molecule_Type working_copy(const Molecule_Type &molecule);
// The result goes to the output when one is given, else it replaces the input.
void deliver(Molecule_Type &work, Molecule_Type &molecule, Molecule_Type *output);
Vec3 mat_vec(const Mat3 &m, const Vec3 &v);
Vec3 mat_t_vec(const Mat3 &m, const Vec3 &v);

// The dispatch over the twelve conversions, in place on m. Converted: a conversion
// ran or the missing cell was reported; test ERR_Molec.
enum class Dispatch_Result { Unknown_Kind, Nothing_Done, Converted };
Dispatch_Result convert_in_place(Molecule_Type &m, char target,
                                 const lkrn_crystal_metrics::Cell_Type *cell);
// First non-blank character in upper case; a blank when there is none.
char target_letter(std::string_view coor_type);

// Unit vectors below this length count as zero when a frame is built.
inline constexpr float Degenerate_Length = 1.0e-6f;
// |u x v| below this fraction of |u| |v|: the two directions are taken as collinear.
inline constexpr float Collinear_Sine = 1.0e-5f;

// Reference atoms p1, p2, p3 of a Z-matrix atom that fix no frame: p1 and p2 together, or
// p3 within this sine of the line through them.
inline bool references_on_one_line(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, float sine) {
    const Vec3 u{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const Vec3 v{p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
    const Vec3 c{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const float lu = norm(u);
    return !(lu > Degenerate_Length) || !(norm(c) > sine * lu * norm(v));
}

} // namespace lkrn_molecules::detail

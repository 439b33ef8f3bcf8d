// Private helpers shared by the generator, fixed-operator and setting routines of the
// symmetry module, and the routes of the construction that build a group from operators.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"

namespace lkrn_crystallographic_symmetry::detail {

std::vector<Rot3> reduced_rotations(int n, std::span<const Rot3> rots);
// lattice_trans for a given group: the letter Z takes that group's own centring, not the
// centring of the group built last.
bool group_lattice_trans(const Vec3f &v, const Space_Group_Type &g, std::string_view lat);
// Whether the Hall symbol generates the same operators as the group (compared as closed
// sets modulo whole cells); the module state is left as it was.
bool hall_symbol_gives(std::string_view Hall_Text, const Space_Group_Type &sg);

// What a route hands to the completion of the construction.
struct Route_Result {
    int system = 0, centre = 1, lattice = 0, n = 0, ngen = 0;
    std::string bravais;
    Vec3f coords{};
};

// Each fills the work lists (entries 0..n-1) and the record fields of its route; the
// error pair tells failure.
void route_itc(std::string_view Spg_Text, std::string_view ws, int idx, Space_Group_Type &sg,
               std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r);
void route_gen(const std::vector<std::string> &Gen, int N_Gen, Space_Group_Type &sg,
               std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r);
void route_fix(std::string_view Spg_Text, const std::vector<std::string> &Gen, int N_Gen,
               Space_Group_Type &sg, std::span<Rot3> rots, std::span<Vec3f> trs, Route_Result &r);

} // namespace lkrn_crystallographic_symmetry::detail

namespace lkrn_crystallographic_symmetry::detail {

// Laue class and point group of a complete operator list, from its reduced rotations.
void fix_laue_pg(Space_Group_Type &sg);
// Index of the first inversion among the operators, -1 when there is none.
int inversion_index(const Space_Group_Type &sg);
// The table's generators of a number may describe another setting (origin choice) than the
// number's first entry: take the fields of the entry the operators belong to.
void adopt_matching_setting(Space_Group_Type &sg);

} // namespace lkrn_crystallographic_symmetry::detail

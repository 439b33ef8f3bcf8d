// The first site of a phase, which the occupancies of the listing, the exported files and
// the cell content are taken relative to.
#pragma once

namespace lkrn_first_site {

// Whether atom a (1-based in the atom table) stands on the position of atom first: the sum
// of the absolute differences of x, y and z below 0.001.
bool Same_Site(int first, int a);

// The occupancy (the Occ slot as given, m/M times the site occupation) of the first site
// of the nat atoms after atom n0: atom n0 + 1 with every later atom of the phase on its
// position. A site shared by three atoms or more is full when they all together fill it.
float Occupancy_Sum(int n0, int nat);

} // namespace lkrn_first_site

// The Bragg reflections of a cell and space group between two 2theta limits, listed in
// gen_hkl.out and in the reflections-file form gen_hkl_out.txt (hkl_generation.cpp).
#pragma once

namespace curvista_programs {

// The menu command.
void hkl_generation();
void init_hkl_generation_parameters();
// ok 1 when the dialog was accepted with values that read.
void get_hkl_generation_parameters(int &ok);
// The cell forced to the metric of the group's crystal system, by its number.
void verif_cell_parameters();
// 2theta (degrees) of s = sin(theta)/lambda; 180 when s lambda is 1 or more.
void calcul_2theta(float s, float lambda, float &two_theta);

} // namespace curvista_programs

// The moment forms of the atoms of a magnetic phase, shared by the per-cycle
// magnetic step: the form headings, the helical constraints, the Cartesian,
// spherical and Mr/Mi lines with their derived moments, the basis-function and
// user-defined lines, and the magnetic-restraint block.
#pragma once

#include <array>
#include <string>

#include "library/foundation/vec3.h"

namespace lkrn_magnetic_forms {

enum class Heading { Cartesian, Spherical, Mr_Mi, Basis, User };

// One atom of the phase as the step left it: standard deviations and shifts of
// kinds 1..15 (index k - 1), whether its imaginary components are listed, and
// the phase cell copied at entry.
struct Magnetic_Atom {
    int phase = 0, atom = 0;
    std::string label; // 6 characters
    std::array<float, 15> sigma{}, shift{};
    bool imaginary = true;
    lkrn_vec3::Vec3 abc{};
    lkrn_vec3::Mat3 cr_orth{}, orth_cr{};
    bool listing = false, full = false;
};

void Write_Headings(Heading h, int phase, bool listing, bool full);

// Cosines of alpha, beta, gamma of the phase in the first refined pattern that
// holds it, else of its own cell.
lkrn_vec3::Vec3 Cell_Cosines(int phase);

// Hel 1 and |Isy| not 2: the dependent component follows the others.
void Apply_Helical_Constraints(const Magnetic_Atom &a);

void Write_Cartesian_Atom(Magnetic_Atom &a);
void Write_Spherical_Atom(Magnetic_Atom &a);
void Write_Mr_Mi_Atom(const Magnetic_Atom &a);
void Write_Basis_Atom(const Magnetic_Atom &a);
void Write_User_Atom(const Magnetic_Atom &a);
void Write_Magnetic_Restraints(int phase, bool listing, bool full);

// (Mx, My, Mz) along the axes of moment M at angles phi, theta (degrees) and
// their standard deviations from the covariance of (M, phi, theta).
struct Components {
    lkrn_vec3::Vec3 value{}, sigma{};
};
Components Spherical_Components(float M, float phi, float theta,
                                const std::array<std::array<float, 3>, 3> &V,
                                const lkrn_vec3::Vec3 &abc, const lkrn_vec3::Mat3 &orth_cr);

} // namespace lkrn_magnetic_forms

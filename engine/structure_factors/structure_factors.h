// Squared structure factor of one reflection of one phase, with its
// derivatives added to DERIV: the nuclear sum over atoms and listed operators
// (nuclear.cpp) and the magnetic interaction vector of moments given by
// components or in spherical form, full and fast form (magnetic.cpp).
//
// Argument list shared by every routine: pattern, reflection, phase (1-based),
// the listed operators, the phase's atoms (table entries iat0 + 1 .. iat0 + nat),
// 1 acentric / 2 centric, the real indices h + k, (sin theta / lambda)^2, result.
#pragma once

#include <cstdint>

#include "library/foundation/vec3.h"

namespace lkrn_structure_factors {

// F2 = Nfact times the Friedel average of |F|^2 (or |F(h)|^2 for integrated
// intensities of |Irf| 4 and |Int_Data_Type| < 2); writes ASFA/BSFA (or adds
// the partial structure factor read with the reflections), PHASEN when asked.
void Sf_Nuclear(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                const lkrn_vec3::Vec3 &hr, float ss, float &F2);

// Opened by a caller around a run of Sf_Nuclear calls over which neither the
// calls nor anything else change the atoms (positions, B, occupancies, betas,
// species and operator ranges), the species' inputs or the operators: the
// kept sums then compare the state they were formed from at the first call of
// each phase only, and trust it for the calls after. Sweeps nest; the
// outermost holds until it closes.
class Nuclear_Sweep {
public:
    Nuclear_Sweep();
    ~Nuclear_Sweep();
    Nuclear_Sweep(const Nuclear_Sweep &) = delete;
    Nuclear_Sweep &operator=(const Nuclear_Sweep &) = delete;

private:
    std::uint64_t saved_;
};

// Optional arguments of the magnetic routines; a null pointer is an absent one.
struct Magnetic_Options {
    bool chirality = false;                   // present: sigma = -1
    const lkrn_vec3::Mat3i *domain = nullptr; // D, h.D or M.D by the mark
    const lkrn_vec3::Vec3 *translation = nullptr;
    const char *mark = nullptr; // 'T' or 'N', read only with a domain matrix
    const int *k_index = nullptr;
};

// Magnetic part: F2 = Nfact times the squared magnetic interaction vector;
// writes Mhv(1..3, iref); may reduce refined MagPh values in the atom table.
void Magnetic_Sf_Components(int ipat, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                            const lkrn_vec3::Vec3 &hr, float ss, float &F2,
                            const Magnetic_Options &opt = {});

// The same value without derivatives, the magnetic form factor of atom k read
// from Fast_Atom_Table.fm at row (offset - iref) * nat + k - 1, which
// Fast_Sf_Atom_Tables fills.
void Magnetic_Sf_Components_Fast(int ipat, int offset, int iref, int iph, int NSYM, int nat,
                                 int iat0, int ICENT, const lkrn_vec3::Vec3 &hr, float ss,
                                 float &F2, const Magnetic_Options &opt = {});

} // namespace lkrn_structure_factors

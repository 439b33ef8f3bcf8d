// The derivative-free structure factors of the searches and the simulation:
// a table of the scattering factors of every (reflection, atom) pair of one
// phase, built once, and the sums over atoms and operators that read it.
#pragma once

#include <cstddef>
#include <vector>

#include "library/foundation/vec3.h"

namespace lkrn_structure_factors {

// Row (last - j) * natm + a - 1 holds atom a at reflection j: f (with f')
// and the magnetic form factor. Kept apart from the point arrays, whose
// variance columns belong to the patterns.
struct Fast_Atom_Table_Type {
    std::vector<float> f, fm;
    int rows = 0; // rows filled by the last build
};
inline Fast_Atom_Table_Type Fast_Atom_Table;

// Fills CORR and the table for reflections last down to first of phase iph
// in pattern ipat; metric: the coefficients of 1/d^2 in its upper triangle.
// More rows than MaxPOINT stop the run.
void Fast_Sf_Atom_Tables(int ipat, int iph, int iat0, int last, int first,
                         const lkrn_vec3::Mat3 &metric);

// F2 of reflection iref of the range ending at last, from the table: Nfact
// times |A|^2 + |B|^2 of the nuclear sum; writes or adds ASFA/BSFA by Irf.
void Sf_Nuclear_Fast(int ipat, int last, int iref, int iph, int NSYM, int nat, int iat0, int ICENT,
                     const lkrn_vec3::Vec3 &hr, float ss, float &F2);

// Sf_Nuclear_Fast of reflections last down to first: hr[i], ss[i] and F2[i]
// belong to reflection last - i. Where the processor has AVX2, every index
// is a whole number within 64 and no atom is anisotropic, the sums are
// formed in double precision from rows of phases along each index, built
// once a call; elsewhere reflection by reflection, as Sf_Nuclear_Fast.
void fast_nuclear_range(int ipat, int last, int first, int iph, int NSYM, int nat, int iat0,
                        int ICENT, const lkrn_vec3::Vec3 *hr, const float *ss, float *F2);

// The same for a phase whose positions are moved by symmetry modes; the
// moved positions are formed once while the phase's mode mark is clear.
void Sf_Symmetry_Modes_Fast(int ipat, int last, int iref, int iph, int NSYM, int nat, int iat0,
                            int ICENT, const lkrn_vec3::Vec3 &hr, float ss, float &F2);

// Row of atom j (0-based in the phase) at reflection iref.
inline std::size_t fast_row(int last, int iref, int nat, int j) {
    return static_cast<std::size_t>((last - iref) * nat + j);
}

} // namespace lkrn_structure_factors

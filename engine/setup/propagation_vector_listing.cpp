/*
 * Prepares and lists the propagation vectors of one phase. Propagation_Vector_Listing clears the
 * equivalence flags, refreshes the structure factors' copy, marks the vectors that magnetic atoms
 * name, tests each vector against its opposite and then prints values and codes.
 * Minus_K_Equivalent_Now repeats that test on a vector's present value without touching the stored
 * flags.
 */
#include "engine/setup/propagation_vector_listing.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string_view>

#include "engine/control_file/pcr_atoms.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/propagation_vectors.h"
#include "engine/setup/phase_common.h"
#include "library/foundation/vec3.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"

namespace lkrn_setup_phases {

namespace {

namespace t = lkrn_engine_tables;
using detail::ix;
using detail::Listing;
using detail::out;

} // namespace

void Propagation_Vector_Listing(int iph) {
    const std::size_t c = ix(iph);
    const auto &h = t::Phase_Header[c];
    auto &mke = t::Minus_K_Equivalent[c];
    const int nvk = std::clamp(h.Nvk, 0, t::Max_Kvectors);
    // The flags are resized and the copy refreshed before the early return, so a phase that has
    // lost its vectors keeps no stale flags.
    mke.assign(static_cast<std::size_t>(nvk), 0);
    lkrn_propagation_vectors::Refresh_Propagation_Vectors(iph);
    if (nvk == 0)
        return;
    auto &kv = t::Kvec_Param_Table;
    auto &pv = t::Propagation_Vectors[c];

    // The vector named by each magnetic atom (Vek 0 names the first) counts
    // as integral in the multiplicities of modulated phases.
    std::fill(pv.Integral.begin(), pv.Integral.end(), 0);
    const int iat0 = lkrn_pcr_atoms::Atom_Offset(iph);
    for (int a = 1; a <= h.Nat; ++a) {
        const auto ia = static_cast<std::size_t>(iat0 + a - 1);
        if (ia >= static_cast<std::size_t>(t::Max_Atoms) || t::Mag[ia] == 0)
            continue;
        // The sign of Vek is dropped for the mark: 0 and -1 both mark vector 1, and -2 marks
        // vector 2. A number above nvk marks nothing.
        const int v = t::Vek[ia] == 0 ? 1 : std::abs(t::Vek[ia]);
        if (v <= nvk)
            pv.Integral[static_cast<std::size_t>(v - 1)] = 1;
    }

    const char letter = t::Phase_Symmetry[c].Space_Group.Lattice_Letter;
    for (int j = 1; j <= nvk; ++j) {
        const lkrn_vec3::Vec3 k{kv.value(iph, j, 1), kv.value(iph, j, 2), kv.value(iph, j, 3)};
        // The view has length 1 over a local char with no terminating null, so it must be read by
        // its length.
        mke[ix(j)] =
            lkrn_magnetic_symmetry::Is_Minus_K_Equivalent(k, std::string_view(&letter, 1)) ? 1 : 0;
    }
    // An augmented list: the opposite of a vector equivalent to it adds nothing.
    const bool augmented = h.Nvk_Mark == 'Y';
    // An augmented list is taken as the vectors followed by their opposites. With nvk = 4, half is
    // 2, and vectors 3 and 4 are reported as not used when their flag is set. This affects the
    // listing text alone; nvk and the table stay as they are.
    const int half = nvk / 2;
    auto used = [&](int j) { return !(augmented && j > half && mke[ix(j)] != 0); };

    if (!augmented) {
        detail::line(Listing, "");
        out(Listing, "(a,i3)", {" => Number of propagation vectors [K] = ", nvk});
    } else {
        detail::line(Listing, "");
        detail::line(Listing, " => The list of [K] vectors has been augmented with [-K]");
        detail::line(Listing, "");
        detail::line(Listing, "");
        out(Listing, "(a,i3,a)",
            {" => Number of propagation vectors [K]+[-K] = ", nvk,
             " -> The effective number may be lower if some Ks are equivalent to -K"});
    }
    for (int j = 1; j <= nvk; ++j) {
        out(Listing, "(a,i3,3f8.4,a)",
            {" => Vector [K]: ", j, kv.value(iph, j, 1), kv.value(iph, j, 2), kv.value(iph, j, 3),
             used(j) ? "" : " -> Not used (eq. to a previous k-vector)"});
        out(Listing, "(a,i3,3f8.2)",
            {"          Code: ", j, kv.code(iph, j, 1), kv.code(iph, j, 2), kv.code(iph, j, 3)});
    }
}

// Reads the table afresh, so the answer can differ from the flag stored at set-up once a vector
// has moved. Neither iph nor j is checked here; both count from 1.
bool Minus_K_Equivalent_Now(int iph, int j) {
    auto &kv = t::Kvec_Param_Table;
    const lkrn_vec3::Vec3 k{kv.value(iph, j, 1), kv.value(iph, j, 2), kv.value(iph, j, 3)};
    const char letter = t::Phase_Symmetry[ix(iph)].Space_Group.Lattice_Letter;
    return lkrn_magnetic_symmetry::Is_Minus_K_Equivalent(k, std::string_view(&letter, 1));
}

} // namespace lkrn_setup_phases

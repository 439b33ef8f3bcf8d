/*
 * Writes the explanatory preamble that goes ahead of one site's basis functions, and can blank the
 * operator texts kept for the sublattices. The wording follows polar_vectors, the atom labels come
 * from the tables of the site asked for, and the closing lines depend on the propagation vector.
 * There are three endings: k distinct from -k, k equivalent to -k and practically zero, and k
 * equivalent to -k but not zero. The last one also stores k_sign_exponents, so the header does
 * more than print.
 */
#include "tools/orbisect/orbisect.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;

// Both tables are emptied for the whole range of sites, not just those in use. Labels, positions
// and sublattice counts are left untouched.
void reset_sublattice_texts() {
    for (auto *texts : {&sublattice_operators, &sublattice_symbols})
        for (auto &site : *texts)
            site.fill(std::string());
}

// s counts from 1, and the site tables are read at s - 1, so s = 0 would index far outside them.
void Write_Site_Header(int unit, int s) {
    const bool polar = polar_vectors == 1;
    const auto put = [unit](std::string_view text) { rt::write_record(unit, text); };
    const std::string dashes = " " + std::string(124, '-');
    const std::string blank7(7, ' ');

    put("");
    put(dashes);
    put(polar ? "                     General information relating the calculated basis "
                "functions with the displacement vectors"
              : "                     General information relating the calculated basis "
                "functions with the magnetic structure");
    put(dashes);
    put("");
    put("       The fundamental hypothesis of the representational analysis is that the "
        "vectorial Fourier coefficients are ");
    put("       LINEAR COMBINATIONS of Basis Functions, in a simplified form: Sk(j) = "
        "Sum{n}{C(n).BsV(n,j)}");
    std::string labels =
        "       The index 'j' labels the sublatices (j=1,2,...na) of the current site: ";
    // The clamp keeps the label loop inside the row of Max_Sublattices labels whatever count is
    // stored; a count of zero gives a list without labels.
    const int na =
        std::clamp(site_num_sublattices[static_cast<std::size_t>(s - 1)], 0, Max_Sublattices);
    for (int j = 1; j <= na; ++j)
        labels +=
            sublattice_labels[static_cast<std::size_t>(s - 1)][static_cast<std::size_t>(j - 1)] +
            " ";
    put(labels);
    put("       The simplified notation for C(n) used below, is given by the symbols: "
        "u,v,w,p,q ....(may be complex!)");
    put("       The Fourier coefficients are written as: Sk(j) = u BsV(1,j)+ v BsV(2,j)+ w "
        "BsV(3,j)+ p BsV(4,j)+ q BsV(5,j)+ ...");
    put("       The atomic components of the basis functions BsV(n,j) are 3D constant vectors "
        "(may be complex) written as row matrices");
    put("       BsV(n,j) represents the basis vector 'n' attached to the atom 'j' ");
    put("       BsV(n,1:na) represents the basis vectors 'n' of the atoms 1 up to na (row of na "
        "3D-vectors) ");
    put(polar ? "       The displacement vectors should be calculated from the Fourier "
                "coefficients using the general formula:"
              : "       The magnetic moments should be calculated from the Fourier coefficients "
                "using the general formula:");
    put(blank7);
    const std::string v = polar ? "d(L,j)" : "m(L,j)";
    put("                                 " + v + " = Sum{k}{ Sk(j) exp[-2pi.i.k.R(L)] }");
    put(blank7);
    put("       or for a single pair (k,-k)");
    put(blank7);
    put("                                 " + v +
        " = Sk(j) exp{-2pi.i.k.R(L)} +  Sk*(j) exp{2pi.i.k.R(L)}");
    put(blank7);
    put("       Where R(L) is the LATTICE translation giving the vector position of the cell "
        "labelled 'L':  R(L) = L1 a + L2 b + L3 c ");
    put(std::string(12, ' '));
    put("       If the lattice is CENTRED the expression of R(L) contains also fractional "
        "indices (L1,L2,L3) ");
    put("       The components of " + v +
        ", Sk(j) and BsV(n,j) are given with respect to a frame with unit vectors along a,b,c");
    put(blank7);

    const rt::OutList k = {kvec[0], ",", kvec[1], ",", kvec[2]};
    // Here k_sign_exponents keeps its earlier content, since a phase other than +1 or -1 has no
    // integer exponent to store.
    if (!k_equiv_minus_k) {
        put("       We consider only the propagation vector pair (k,-k) with k = (" +
            rt::write_fmt("(f8.5,a,f8.5,a,f8.5)", k) + ")");
        return;
    }
    put("       In the present case k = (" + rt::write_fmt("(f8.5,a,f8.5,a,f8.5)", k) +
        ") is equivalent to -k and all Sk(j) should be real");
    // The test is on the squared length, so k shorter than about 0.032 counts as zero. A
    // half-integer k such as (1/2,0,0) gives 0.25 and goes on to the sign formula.
    if (kvec[0] * kvec[0] + kvec[1] * kvec[1] + kvec[2] * kvec[2] < 0.001f) {
        put("       The magnetic moments are equal to the Fourier coefficients Sk(j):  m(L,j) = "
            "Sk(j) for all L  ");
        return;
    }
    // With k equivalent to -k, twice k is made of integers, and the phase factor in cell L is (-1)
    // to the power 2k.L. For k = (1/2,0,-1/2) the exponents are 1, 0 and -1. Rounding absorbs a k
    // typed as 0.4999, whose double 0.9998 would be truncated to 0.
    for (std::size_t i = 0; i < 3; ++i)
        k_sign_exponents[i] = static_cast<int>(std::lround(2.0f * kvec[i]));
    // Written without a fixed width: a one-column field would turn -1 (k_i = -1/2) into "*".
    put("       Up to a sign, the magnetic moments are identified to the Fourier coefficients "
        "Sk(j):  m(L,j) = Sk(j)(-1)^{" +
        rt::int_text(k_sign_exponents[0]) + " L1 + " + rt::int_text(k_sign_exponents[1]) +
        " L2 + " + rt::int_text(k_sign_exponents[2]) + " L3 }");
}

} // namespace lkrn_orbisect

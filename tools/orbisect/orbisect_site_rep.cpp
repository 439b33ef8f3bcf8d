/*
 * Works out how the operators of the group of k permute the sublattices of a site, and from that
 * which irreps its representation contains. Site_Representation finds the image, returning vector
 * and phase of the atoms under each operator and leaves the vector and permutation characters in
 * shared tables. Decompose_Representation projects these characters on the irreps. The character
 * tables have no site index, so the decomposition must follow its own site's call before another
 * site overwrites them. Tables go to the listing, and numerical warnings go to the console.
 */
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tools/orbisect/orbisect.h"
#include "tools/orbisect/orbisect_text.h"

namespace lkrn_orbisect {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
namespace mg = lkrn_math_general;
using namespace text;

namespace {

constexpr double Two_Pi = 2.0 * std::numbers::pi;
constexpr int Console = 6;

void put(std::string_view s) {
    rt::write_record(Unit_Listing, s);
}

// The records of sublattices a .. b (0-based, inclusive) of operator g.
void sublattice_lines(std::size_t g, int a, int b, bool first) {
    // The widths keep the three records in step. The first atom number ends in column 24 with or
    // without the heading (13 + 11 or 11 + 13), and later ones follow 16 columns apart, like the
    // phases and vectors.
    std::string atoms = first ? "       Atoms:" : std::string(11, ' ');
    std::string phases = "       Phase:";
    std::string vectors = "      Vector:";
    for (int j = a; j <= b; ++j) {
        const auto jj = static_cast<std::size_t>(j);
        atoms += i(sublattice_image[g][jj], j == a ? (first ? 11 : 13) : 16);
        // phase_signs has no operator index and holds the signs of the current operator, so these
        // lines must be written before the next operator is treated.
        if (k_equiv_minus_k)
            phases += (j == a ? std::string(10, ' ') : std::string(15, ' ')) + phase_signs[jj];
        else
            phases += f(returning_phases[g][jj], 13, 4) + "   ";
        vectors += "    ";
        for (int c = 0; c < 3; ++c)
            vectors += f(returning_vectors[g][jj][c], 4, 1);
    }
    put(atoms);
    put(phases);
    put(vectors);
}

// " +" N " Irep_k(" nu ")" for each present irrep, the first "+" blanked.
std::string decomposition_text(const std::array<int, Max_Irreps> &mult) {
    // Multiplicities 1, 0, 2 give two terms, for irreps 1 and 3, with a plus sign between them. If
    // they are all zero the text stays empty, which the exchange multiplets use as their test for
    // nothing to print.
    std::string t;
    for (int v = 1; v <= num_irreps; ++v)
        if (const int n = mult[static_cast<std::size_t>(v - 1)]; n != 0)
            t += " +" + i(n, 2) + " Irep_k(" + i(v, 2) + ")";
    if (t.size() >= 2)
        t[1] = ' ';
    return rtrim(t);
}

// Rounded real part of a multiplicity sum, with the warnings of a non-integer or
// complex result.
int multiplicity(std::complex<double> sum, int n, std::string_view what) {
    // n is the number of operators, the divisor of the reduction formula. The warnings do not stop
    // the run: the rounded real part is returned in any case, so 1.9998 becomes 2.
    const double re = sum.real() / n, im = sum.imag() / n;
    if (!mg::zbelongn(static_cast<float>(re)))
        rt::write_record(Console,
                         " => Warning! Non-integer N_nu" + std::string(what) + " ->" + f(re, 8, 5));
    if (std::fabs(im) > 0.0002)
        rt::write_record(Console,
                         " => Warning! Imaginary N_nu" + std::string(what) + " ->" + f(im, 8, 5));
    return nint(re);
}

// v counts from 1 and g from 0. The first index of the table selects the real part (0) or the
// imaginary part (1).
std::complex<double> irrep_char(int v, int g) {
    return {irrep_characters[0][static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(g)],
            irrep_characters[1][static_cast<std::size_t>(v - 1)][static_cast<std::size_t>(g)]};
}

} // namespace

// s counts from 1. The positions, the sublattice count and site_lattice must be in place, as must
// the gk_ tables; the per-operator results of the previous site are overwritten.
void Site_Representation(int s) {
    const auto ss = static_cast<std::size_t>(s - 1);
    const int na = site_num_sublattices[ss];
    const auto &x = sublattice_positions[ss];
    const std::string equals(80, '=');
    put("");
    put("");
    put("     CALCULATIONS FOR SITE :" + i(s, 2));
    put("");
    put(equals);
    put("       Sym.Op.     Atoms Numbers, phases and returning Vectors");
    put("      Vector Rep.    Character(V)    Character(Perm)(r,i)  ChM ");
    put(equals);
    for (int gi = 0; gi < num_gk_ops; ++gi) {
        const auto g = static_cast<std::size_t>(gi);
        const Mat3i &R = gk_rotations[g];
        const std::string kov = var(cs::get_symkov(R), 30);
        // Polar vectors transform with R itself, axial ones with R times its determinant. For the
        // inversion, R has trace -3: the character is -3 for polar vectors and +3 for axial ones.
        const int fg = polar_vectors != 0 ? 1 : gk_determinants[g];
        Mat3i V{};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                V(r, c) = fg * R(r, c);
        vector_rep_matrices[g] = V;
        chi_vector[g] = static_cast<float>(V(0, 0) + V(1, 1) + V(2, 2));
        // The permutation character is summed over the atoms below, so it has to start from zero
        // for each operator.
        chi_perm_re[g] = chi_perm_im[g] = 0;
        const std::string vtext = var(cs::decodmatmag(V), 19);
        for (int j = 0; j < na; ++j) {
            const auto jj = static_cast<std::size_t>(j);
            Vec3f img{};
            for (int r = 0; r < 3; ++r)
                img[r] = static_cast<float>(R(r, 0)) * x[jj][0] +
                         static_cast<float>(R(r, 1)) * x[jj][1] +
                         static_cast<float>(R(r, 2)) * x[jj][2] + gk_translations[g][r];
            // Images are numbered from 1, which leaves 0 free to mean that no atom of the list was
            // reached.
            int image = 0;
            Vec3f d{};
            for (int jp = 0; jp < na; ++jp) {
                // d is the translation that carries the image onto the listed atom. It is declared
                // outside the loop because the value at the break is the returning vector stored
                // below. In a P lattice the inversion takes x = 0.25 to -0.25; the atom at 0.75 is
                // then reached with d = 1.
                d = x[static_cast<std::size_t>(jp)] - img;
                if (cs::lattice_trans(d, site_lattice)) {
                    image = jp + 1;
                    break;
                }
            }
            // The run goes on after the warning. The last sublattice stands in as the image, which
            // keeps the number within the list, and d remains the difference to that atom rather
            // than a lattice translation.
            if (image == 0) {
                const std::string w =
                    " => Warning! no returning vector found for atom at: " + f(img[0], 8, 4) +
                    f(img[1], 8, 4) + f(img[2], 8, 4);
                rt::write_record(Console, w);
                put(w);
                put(" subsequent calculations are wrong!!!");
                put(" => Check the list of atoms in your input file!");
                image = na;
            }
            sublattice_image[g][jj] = image;
            returning_vectors[g][jj] = d;
            // The phase is kept in turns, without the factor 2 pi, which is applied where the
            // cosine and sine are taken.
            const float phi = kvec[0] * d[0] + kvec[1] * d[1] + kvec[2] * d[2];
            returning_phases[g][jj] = phi;
            if (!k_equiv_minus_k) {
                // An atom moved to another sublattice lies off the diagonal of the permutation
                // matrix and adds nothing to its trace. One that stays adds exp(-2 pi i phi): k =
                // (1/4,0,0) with d = (1,0,0) gives phi = 0.25 and adds -i.
                if (image == j + 1) {
                    chi_perm_re[g] += static_cast<float>(std::cos(-Two_Pi * phi));
                    chi_perm_im[g] += static_cast<float>(std::sin(-Two_Pi * phi));
                }
            } else {
                // For k equivalent to -k and a lattice translation d, the cosine is +1 or -1, and
                // rounding removes the float noise; phi = 0.5 gives -1. A value nearer to zero,
                // possible after the warning above, gives 0, a blank sign and no contribution.
                const auto sigma = static_cast<float>(nint(std::cos(Two_Pi * phi)));
                phase_signs[jj] = sigma > 0 ? '+' : (sigma < 0 ? '-' : ' ');
                if (image == j + 1)
                    chi_perm_re[g] += sigma;
            }
        }
        put(" " + var(gk_op_names[g], 10) + ": " + var(gk_op_symbols[g], 30) + " : " + kov);
        sublattice_lines(g, 0, std::min(na, 4) - 1, true);
        // The divisor just above 4 keeps a full last block from calling for an empty one: 4 atoms
        // give 0 more blocks, 5 give 1, 8 give 1 and 9 give 2.
        const int more = static_cast<int>(na / 4.0001);
        for (int l = 1; l <= more; ++l)
            sublattice_lines(g, 4 * l, std::min(na, 4 * l + 4) - 1, false);
        put("      Vector Representation: " + vtext);
        // The total representation is the product of the vector and permutation ones, so its
        // character is the product of theirs. The vector character is real and multiplies both
        // parts.
        const float cv = chi_vector[g], cr = chi_perm_re[g], ci = chi_perm_im[g];
        if (k_equiv_minus_k)
            put("      Ch(V): " + f(cv, 4, 1) + "  Chr(P): " + f(cr, 4, 1) +
                "  Chr(T): " + f(cr * cv, 4, 1));
        else
            put("      Ch(V): " + f(cv, 6, 3) + " Chr(P): " + f(cr, 6, 3) + " Chi(P): " +
                f(ci, 6, 3) + " Chr(T): " + f(cr * cv, 6, 3) + " Chi(T): " + f(ci * cv, 6, 3));
        put(std::string(80, '-'));
    }
}

// Applies the reduction formula: the sum over operators of the character times the conjugate irrep
// character, divided by the number of operators. For two operators with vector characters 3, 3 and
// permutation characters 2, 0, the irrep 1, 1 gets 6/2 = 3 in the total and 2/2 = 1 in the
// permutation.
void Decompose_Representation() {
    const int n = num_gk_ops;
    for (int v = 1; v <= num_irreps; ++v) {
        std::complex<double> sg = 0, sp = 0;
        for (int g = 0; g < n; ++g) {
            const auto gg = static_cast<std::size_t>(g);
            const std::complex<double> chip(chi_perm_re[gg], chi_perm_im[gg]);
            const std::complex<double> cn = std::conj(irrep_char(v, g));
            sg += static_cast<double>(chi_vector[gg]) * chip * cn;
            sp += chip * cn;
        }
        irrep_multiplicity[static_cast<std::size_t>(v - 1)] = multiplicity(sg, n, "!");
        perm_multiplicity[static_cast<std::size_t>(v - 1)] = multiplicity(sp, n, "(Perm)!");
    }
    put("");
    put(" => Decomposition of the Magnetic/Mechanic representation:");
    put("");
    put(" -> Characters of GAMMA and IRreps:");
    put("");
    // The heading starts with 10 characters and adds 9 per operator, as do the values, so the
    // columns stay aligned; the irrep tables below use the same widths.
    std::string head = "  GAMMA   ", vals(10, ' ');
    for (int g = 0; g < n; ++g) {
        const auto gg = static_cast<std::size_t>(g);
        head += "    G(" + i(g + 1, 2) + ")";
        vals += " " + f(chi_perm_re[gg] * chi_vector[gg], 4, 1) +
                f(chi_perm_im[gg] * chi_vector[gg], 4, 1);
    }
    put(head);
    put(vals);
    for (int v = 1; v <= num_irreps; ++v) {
        put("");
        std::string h = "Irep_k(" + i(v, 2) + ")", c(10, ' ');
        for (int g = 0; g < n; ++g) {
            h += "    G(" + i(g + 1, 2) + ")";
            const std::complex<double> x = irrep_char(v, g);
            c += " " + f(x.real(), 4, 1) + f(x.imag(), 4, 1);
        }
        put(h);
        put(c);
    }
    const bool polar = polar_vectors != 0;
    put("");
    put((polar ? " -> GAMMA(Mechanic):" : " -> GAMMA(Magnetic):") +
        decomposition_text(irrep_multiplicity));
    put("  ");
    put(std::string(80, '-'));
    put("");
    put(" => Decomposition of the Permutational Representation:");
    put("");
    put(" -> GAMMA(Permutation):" + decomposition_text(perm_multiplicity));
    if (!polar) {
        put("");
        put(" => Exchange multiplets: ");
        bool any = false;
        // Each irrep found in the permutation representation is multiplied by the axial vector
        // representation and the product reduced again. chi_vector holds axial characters here,
        // because this part is skipped for polar vectors.
        for (int mu = 1; mu <= num_irreps; ++mu) {
            if (perm_multiplicity[static_cast<std::size_t>(mu - 1)] == 0)
                continue;
            // A local table is used so that the site's own irrep_multiplicity is not overwritten.
            std::array<int, Max_Irreps> m{};
            for (int v = 1; v <= num_irreps; ++v) {
                std::complex<double> sum = 0;
                for (int g = 0; g < n; ++g)
                    sum += static_cast<double>(chi_vector[static_cast<std::size_t>(g)]) *
                           irrep_char(mu, g) * std::conj(irrep_char(v, g));
                m[static_cast<std::size_t>(v - 1)] =
                    multiplicity(sum, n, "! (In exchange Multiplets)");
            }
            const std::string t = decomposition_text(m);
            if (!t.empty()) {
                put("");
                put("    Representation Irep_k(" + i(mu, 2) + ") x Axial:" + t);
                any = true;
            }
        }
        if (!any)
            put("    No mixing of representations allowed for isotropic exchange   ");
    }
    put("  ");
    put(std::string(80, '-'));
}

} // namespace lkrn_orbisect

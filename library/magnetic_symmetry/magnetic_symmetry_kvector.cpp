// The group of a propagation vector, its star and the equivalence of propagation vectors.
#include "library/magnetic_symmetry/magnetic_symmetry.h"

#include <algorithm>
#include <cmath>

#include "library/crystal/reflections_utilities.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_magnetic_symmetry {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
using lkrn_reflections_utilities::hr_r;

// The whole number nearest x modulo m, in [0, m): exact for any float (past 2^24 every float is
// whole, and past int its nearest int overflowed).
int residue(float x, int m) {
    // fmod keeps the sign of its first argument: for x = -4 and m = 3 it gives -1, which the next
    // line lifts to 2.
    const double r = std::fmod(std::nearbyint(static_cast<double>(x)), static_cast<double>(m));
    return static_cast<int>(r < 0.0 ? r + m : r);
}

} // namespace

// Two vectors are equivalent when their difference is a reciprocal-lattice vector: whole
// components that also meet the reflection condition of the centring. The letter is read in either
// case. A blank or unknown letter gives false, even for two equal vectors.
bool Is_K_Equivalent(const Vec3f &K1, const Vec3f &K2, std::string_view Lattice) {
    const Vec3f d = K1 - K2;
    if (!lkrn_math_general::zbelongv(std::span<const float>(d.e)))
        return false;
    // The parities and the residues modulo 3 of the whole differences decide.
    const int p1 = residue(d[0], 2), p2 = residue(d[1], 2), p3 = residue(d[2], 2);
    const char letter = Lattice.empty() ? ' ' : lkrn_text::upper(Lattice[0]);
    switch (letter) {
    case 'P':
        return true;
    case 'A':
        return (p2 + p3) % 2 == 0;
    case 'B':
        return (p1 + p3) % 2 == 0;
    case 'C':
        return (p1 + p2) % 2 == 0;
    case 'I':
        return (p1 + p2 + p3) % 2 == 0;
    case 'F':
        // F centring needs indices that are all even or all odd: a difference of (1,1,1) passes
        // and (1,1,0) does not.
        return p1 == p2 && p2 == p3;
    case 'R':
        // The condition is -h+k+l = 3n. Adding 3 keeps the sum positive, as a residue is at most
        // 2; for (1,0,1) it is 3-1+0+1 = 3, which passes.
        return (3 - residue(d[0], 3) + residue(d[1], 3) + residue(d[2], 3)) % 3 == 0;
    default:
        return false;
    }
}

// The difference tested is 2K. For K = (1/2,0,0) it is (1,0,0), which is accepted for a P lattice
// and refused for I.
bool Is_Minus_K_Equivalent(const Vec3f &K, std::string_view Lattice) {
    return Is_K_Equivalent(K, -K, Lattice);
}

// Sorts the operators by the vector they turn K into: those that keep it form G_k, the others are
// grouped by arm of the star. Gk is reset before SpG is copied, so SpG must not be Gk.G0 itself.
void Set_Group_Of_K(const Vec3f &K, const Space_Group_Type &SpG, Kvector_Group_Type &Gk) {
    Gk = Kvector_Group_Type{};
    Gk.G0 = SpG;
    Gk.ngk = 1;
    // The array p is filled from both ends with operator numbers counted from 1. Members of G_k
    // grow from the front, while the operator producing arm i sits at index 192-i. Each further
    // operator adds at most one entry, so 48 operators need no more than 49 places and the two
    // ends stay apart.
    Gk.p[0] = 1;
    Gk.p[191] = 1;
    Gk.nk = 1;
    Gk.stark[0] = K;
    Gk.k_equiv_minusk = true;
    const std::string_view lat(&SpG.Lattice_Letter, 1);
    int N = SpG.Num_Reduced_Ops;
    if (SpG.Centre_Kind == 1) {
        Gk.k_equiv_minusk = Is_K_Equivalent(-K, K, lat);
    } else {
        // For a centred group the operator directly after the reduced set supplies -K. N is then
        // doubled so that the loop also visits the inversion partners.
        if (static_cast<int>(SpG.SymOp.size()) > N)
            Gk.k_equiv_minusk =
                Is_K_Equivalent(hr_r(K, SpG.SymOp[static_cast<std::size_t>(N)].Rot), K, lat);
        N *= 2;
    }
    N = std::min(N, static_cast<int>(SpG.SymOp.size()));
    // Holds the next free place in each arm's row of co. It starts at 1 because place 0 belongs to
    // the operator that first produced the arm.
    std::array<int, 48> c{};
    c.fill(1);
    for (int l = 2; l <= N; ++l) {
        const Vec3f v = hr_r(K, SpG.SymOp[static_cast<std::size_t>(l - 1)].Rot);
        if (Is_K_Equivalent(v, K, lat)) {
            ++Gk.ngk;
            Gk.p[static_cast<std::size_t>(Gk.ngk - 1)] = l;
            // Members are also kept in row 0 of co, at the same index as in p. Place 0 of that row
            // is not written, and the listing starts at place 1.
            Gk.co[0][static_cast<std::size_t>(Gk.ngk - 1)] = l;
            continue;
        }
        bool found = false;
        // The search begins at the second arm, as equivalence with K itself has just been ruled
        // out.
        for (int i = 2; i <= Gk.nk; ++i) {
            const std::size_t a = static_cast<std::size_t>(i - 1);
            if (Is_K_Equivalent(v, Gk.stark[a], lat)) {
                Gk.co[a][static_cast<std::size_t>(c[a])] = l;
                ++c[a];
                found = true;
                break;
            }
        }
        if (!found) {
            ++Gk.nk;
            const std::size_t a = static_cast<std::size_t>(Gk.nk - 1);
            // The count is raised first, so the second arm puts its producer at index 190, next to
            // the identity at 191.
            Gk.p[static_cast<std::size_t>(192 - Gk.nk)] = l;
            Gk.stark[a] = v;
            Gk.co[a][0] = l;
        }
    }
}

// Tells whether an operator of G_k turns K1 into K2, or into -K2 when Minus asks for it. The
// lattice letter is not consulted.
bool Is_K_Image(const Vec3f &K1, const Vec3f &K2, const Kvector_Group_Type &Gk,
                std::optional<bool> Minus) {
    using lkrn_reflections_utilities::hkl_equalr;
    // The sign is tried only when K is equivalent to -K. With a centre at the origin it is not
    // needed, since the inversion is then itself a member of G_k and the loop meets the negative
    // vector.
    const bool minus = Minus.value_or(false) && Gk.G0.Centre_Kind != 2 && Gk.k_equiv_minusk;
    for (int i = 1; i <= Gk.ngk; ++i) {
        // Operator numbers start at 1. A zero would wrap round to a huge index, which the size
        // test then skips.
        const std::size_t op = static_cast<std::size_t>(Gk.p[static_cast<std::size_t>(i - 1)] - 1);
        if (op >= Gk.G0.SymOp.size())
            continue;
        const Vec3f v = hr_r(K1, Gk.G0.SymOp[op].Rot);
        if (hkl_equalr(K2, v) || (minus && hkl_equalr(K2, -v)))
            return true;
    }
    return false;
}

// Builds a space group from the operators of G_k and the centring of the parent lattice. SpG is
// cleared before Gk is read, so it must not be Gk.G0.
void Set_SpaceGroup_Of_K(const Kvector_Group_Type &Gk, Space_Group_Type &SpG) {
    SpG = Space_Group_Type{};
    // Every operator of G_k is passed: an inversion partner -R whose R is not in G_k
    // belongs to the group as much as the reduced operators do.
    std::vector<std::string> gen;
    // The first member is the identity, which is of no use as a generator.
    for (int i = 2; i <= Gk.ngk; ++i) {
        const std::size_t op = static_cast<std::size_t>(Gk.p[static_cast<std::size_t>(i - 1)] - 1);
        if (op < Gk.G0.SymopSymb.size())
            gen.push_back(Gk.G0.SymopSymb[op]);
    }
    // The lattice translations must be added by hand, as the members come from the operators
    // before centring. For F two vectors are enough because their sum is the third, modulo whole
    // translations; for R twice the vector gives (1/3,2/3,2/3) in the same way.
    switch (Gk.G0.Lattice_Letter) {
    case 'A':
        gen.emplace_back("x,y+1/2,z+1/2");
        break;
    case 'B':
        gen.emplace_back("x+1/2,y,z+1/2");
        break;
    case 'C':
        gen.emplace_back("x+1/2,y+1/2,z");
        break;
    case 'I':
        gen.emplace_back("x+1/2,y+1/2,z+1/2");
        break;
    case 'F':
        gen.emplace_back("x+1/2,y+1/2,z");
        gen.emplace_back("x+1/2,y,z+1/2");
        break;
    case 'R':
        gen.emplace_back("x+2/3,y+1/3,z+1/3");
        break;
    default:
        break;
    }
    const int n = static_cast<int>(gen.size());
    cs::Set_SpaceGroup(" ", SpG, &gen, n, "GEN");
}

void Write_Group_Of_K(const Kvector_Group_Type &Gk, std::optional<int> Lun) {
    using lkrn_runtime::write_unit;
    const int lun = Lun.value_or(6);
    const std::string_view lat(&Gk.G0.Lattice_Letter, 1);
    write_unit(lun, "(/,A)", {"      PROPAGATION VECTOR GROUP INFORMATION"});
    write_unit(lun, "(A,/)", {"      ===================================="});
    const Vec3f &k = Gk.stark[0];
    write_unit(lun, "(A,3F8.4,A)",
               {" => The input propagation vector is: K=(", k[0], k[1], k[2], " )"});
    write_unit(lun, "(A)",
               {Gk.k_equiv_minusk ? " => K .. IS .. equivalent to -K "
                                  : " => K .. IS NOT .. equivalent to -K "});
    write_unit(lun, "(A)",
               {" => The operators following the k-vectors constitute the co-set "
                "decomposition G[Gk]"});
    write_unit(lun, "(A)",
               {"    The list of equivalent k-vectors are also given on the right of "
                "operators.     "});
    write_unit(lun, "(A,I3,A,/)",
               {" => The star of K is formed by the following ", Gk.nk, " vectors:"});
    std::size_t width = 1; // an A0 field would be no field at all
    for (const std::string &s : Gk.G0.SymopSymb)
        width = std::max(width, lkrn_text::len_trim(s));
    auto op_text = [&](int op) -> std::string {
        const std::size_t i = static_cast<std::size_t>(op - 1);
        return i < Gk.G0.SymopSymb.size() ? Gk.G0.SymopSymb[i] : std::string();
    };
    // The width is written with two digits, so a longest symbol of 7 characters gives the field
    // "a07" and the arrows line up. It has to stay below 100 to fit.
    std::string wide = lkrn_runtime::write_fmt("(I2.2)", {static_cast<int>(width)});
    const std::string row_fmt = "(a,i3,a,a" + wide + ",a,3f8.4,a)";
    for (int i = 1; i <= Gk.nk; ++i) {
        const std::size_t a = static_cast<std::size_t>(i - 1);
        const std::string label =
            lkrn_text::fit(lkrn_runtime::write_fmt(i < 10 ? "(A,I1)" : "(A,I2)", {"k_", i}), 4);
        // Both prefixes are 11 characters long, which keeps the arm labels in one column.
        const std::string prefix =
            Is_Minus_K_Equivalent(Gk.stark[a], lat) ? "  Eqv. -K: " : std::string(11, ' ');
        const int producer = Gk.p[static_cast<std::size_t>(192 - i)];
        const Vec3f &s = Gk.stark[a];
        write_unit(lun, "(/,A,3F8.4,A,I3,A,A)",
                   {prefix + label + " = (", s[0], s[1], s[2], " )    Op: (", producer, ") ",
                    lkrn_text::trim_right(op_text(producer))});
        // The row ends at the first zero. Place 0 is passed over because the header line has
        // already shown the producing operator.
        for (std::size_t r = 1; r < 48; ++r) {
            const int w = Gk.co[a][r];
            if (w == 0)
                break;
            const std::size_t op = static_cast<std::size_t>(w - 1);
            // The image is computed afresh from the input K, so it can differ from the arm printed
            // above it by a reciprocal-lattice vector.
            const Vec3f v = op < Gk.G0.SymOp.size() ? hr_r(k, Gk.G0.SymOp[op].Rot) : Vec3f{};
            write_unit(lun, row_fmt,
                       {"                                                 Op: (", w, ") ",
                        op_text(w), "  -> ( ", v[0], v[1], v[2], " )"});
        }
    }
    write_unit(lun, "(/,A,/)", {" => G_k has the following symmetry operators: "});
    for (int h = 1; h <= Gk.ngk; ++h) {
        const int op = Gk.p[static_cast<std::size_t>(h - 1)];
        write_unit(lun, "(2(A,I3),A,A)", {"    ", h, " SYMM(", op, ") = ", op_text(op)});
    }
    // Without an inversion and without equivalence to -K, the star alone need not contain -K,
    // hence the advice that follows.
    if (!Gk.k_equiv_minusk && Gk.G0.Centre_Kind == 1) {
        write_unit(lun, "(/,A)",
                   {" => The original space group is non-centrosymmetric and K is not "
                    "equivalent to -K"});
        write_unit(lun, "(A)",
                   {"    If the vector k=-K does not appear within the arm of the K-vector, the "
                    "propagation"});
        write_unit(lun, "(A)",
                   {"    vector k=-K should be included in applications where final vector "
                    "components have "});
        write_unit(lun, "(A,/)", {"    to be real values.   "});
    }
}

} // namespace lkrn_magnetic_symmetry

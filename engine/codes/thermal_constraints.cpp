// Anisotropic displacement terms on a special position. A test tensor with
// distinct entries is summed over the stabiliser; equal, opposite, zero and
// half entries of the sum say which terms are tied, fixed or halved.
#include <cmath>
#include <string>

#include "engine/codes/symmetry_constraints.h"
#include "engine/codes/symmetry_constraints_detail.h"
#include "engine/model/phase_tables.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_symmetry_constraints {

namespace {

namespace rt = lkrn_runtime;
using Ties6 = detail::Ties<6>;

// Index of each letter: a..f are the terms 11, 22, 33, 12, 13, 23.
Ties6 from_letters(const char *letters) {
    // Sets only the master index and leaves the factor at 1; callers add signs and halves with a
    // second tie. In "aaaddd" 22 and 33 follow 11, and 13 and 23 follow 12. apply_ties looks up
    // one level only, so a letter used as a master must also stand at its own place.
    Ties6 t;
    for (int i = 0; i < 6; ++i) {
        if (letters[i] == '0')
            t.fix(i);
        else
            t.tie(i, letters[i] - 'a');
    }
    return t;
}

// The first matching case for the rounded sums B11, B22, B33, B12, B13, B23.
// A group whose diagonal condition holds and none of whose rows match ends
// with every term free.
Ties6 beta_case(const std::array<int, 6> &B) {
    // Zero tests come before equalities and halves, since zeros would satisfy those too and leave
    // a term free that has to be fixed. With the identity alone the sums are 17000, 13000, 11000,
    // 7000, 3000, 5000; they meet no condition, and the last line leaves all six terms free.
    const int b11 = B[0], b22 = B[1], b33 = B[2], b12 = B[3], b13 = B[4], b23 = B[5];
    if (b11 == b22 && b22 == b33) {
        if (b12 == 0 && b13 == 0 && b23 == 0)
            return from_letters("aaa000");
        if (b12 == b13 && b13 == b23)
            return from_letters("aaaddd");
        if (b13 == -b12) {
            if (b23 == -b12) {
                Ties6 t = from_letters("aaaddd");
                t.tie(4, 3, -1.0f);
                t.tie(5, 3, -1.0f);
                return t;
            }
            if (b23 == b12) {
                Ties6 t = from_letters("aaaddd");
                t.tie(4, 3, -1.0f);
                return t;
            }
        }
        if (b13 == b12 && b23 == -b12) {
            Ties6 t = from_letters("aaaddd");
            t.tie(5, 3, -1.0f);
            return t;
        }
        return from_letters("abcdef");
    }
    if (b11 == b22) {
        if (b12 == 0 && b13 == 0 && b23 == 0)
            return from_letters("aac000");
        if (b13 == 0 && b23 == 0) {
            // A three-fold axis along c in hexagonal axes gives 46000, 46000, 33000, 23000, 0, 0,
            // so beta12 follows beta11 with factor 0.5. With whole-number rotation matrices the
            // sums are multiples of 1000, so the integer halving is exact.
            if (b12 == b11 / 2) {
                Ties6 t = from_letters("aaca00");
                t.tie(3, 0, 0.5f);
                return t;
            }
            return from_letters("aacd00");
        }
        // A mirror that swaps x and y gives 8000 for both 13 and 23; a two-fold axis that also
        // turns z to -z gives -2000 and 2000, the opposite-sign row below.
        if (b13 == b23)
            return from_letters("aacdee");
        if (b23 == -b13) {
            Ties6 t = from_letters("aacdee");
            t.tie(5, 4, -1.0f);
            return t;
        }
        return from_letters("abcdef");
    }
    if (b11 == b33) {
        if (b12 == 0 && b23 == 0)
            return from_letters(b13 == 0 ? "aba000" : "aba0e0");
        if (b23 == b12)
            return from_letters("abaded");
        if (b23 == -b12) {
            Ties6 t = from_letters("abaded");
            t.tie(5, 3, -1.0f);
            return t;
        }
        return from_letters("abcdef");
    }
    if (b22 == b33) {
        if (b12 == 0 && b13 == 0)
            return from_letters(b23 == 0 ? "abb000" : "abb00f");
        if (b13 == b12)
            return from_letters("abbddf");
        if (b13 == -b12) {
            Ties6 t = from_letters("abbddf");
            t.tie(4, 3, -1.0f);
            return t;
        }
        return from_letters("abcdef");
    }
    if (b12 == 0 && b13 == 0)
        return from_letters(b23 == 0 ? "abc000" : "abc00f");
    if (b13 == 0 && b23 == 0) {
        if (b12 == b11 / 2) {
            Ties6 t = from_letters("abca00");
            t.tie(3, 0, 0.5f);
            return t;
        }
        if (b12 == b22 / 2) {
            Ties6 t = from_letters("abcb00");
            t.tie(3, 1, 0.5f);
            return t;
        }
        return from_letters("abcd00");
    }
    if (b12 == 0 && b23 == 0)
        return from_letters("abc0e0");
    if (b12 == b11 / 2 && b13 == 0) {
        Ties6 t = from_letters("abca0f");
        t.tie(3, 0, 0.5f);
        return t;
    }
    // The operator (x-y, -y, z) with the identity gives 33000, 26000, 22000, 13000, 1000, 0. With
    // -z instead of z the last two become 5000 and 10000 and the next row matches.
    if (b12 == b22 / 2 && b23 == 0) {
        Ties6 t = from_letters("abcbe0");
        t.tie(3, 1, 0.5f);
        return t;
    }
    if (b12 == b22 / 2 && b13 == b23 / 2) {
        Ties6 t = from_letters("abcbff");
        t.tie(3, 1, 0.5f);
        t.tie(4, 5, 0.5f);
        return t;
    }
    if (b12 == b11 / 2 && b23 == b13 / 2) {
        Ties6 t = from_letters("abcaee");
        t.tie(3, 0, 0.5f);
        t.tie(5, 4, 0.5f);
        return t;
    }
    return from_letters("abcdef");
}

// nint: halves away from zero.
int nint1000(float v) {
    // Integers let beta_case compare sums with ==, which small float errors could upset.
    return static_cast<int>(std::lround(1000.0f * v));
}

} // namespace

void Biso_To_Betas(const lkrn_crystal_metrics::Cell_Type &Cell, float Biso, float Biso_Code,
                   std::array<float, 6> &Betas, std::array<float, 6> &Codes) {
    // Row pairs of the terms 11, 22, 33, 12, 13, 23; the product of two rows of M is one element
    // of the metric.
    static constexpr int I[6] = {0, 1, 2, 0, 0, 1};
    static constexpr int J[6] = {0, 1, 2, 1, 2, 2};
    const auto &M = Cell.Orth_Cr_cel;
    for (int p = 0; p < 6; ++p) {
        float s = 0.0f;
        for (int k = 0; k < 3; ++k)
            s += M(I[p], k) * M(J[p], k);
        Betas[p] = 0.25f * Biso * s;
    }
    // A codeword of 1.0 has multiplier 1 and no parameter number, so get_atombet_ctr can number or
    // tie these five terms later.
    if (std::fabs(Biso_Code) > 1.0E-5f) {
        Codes = {Biso_Code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    } else {
        Codes.fill(0.0f);
    }
}

void Biso_To_Betas(int phase, float Biso, float Biso_Code, std::array<float, 6> &Betas,
                   std::array<float, 6> &Codes) {
    Biso_To_Betas(lkrn_engine_tables::Phase_Cell_Type(phase), Biso, Biso_Code, Betas, Codes);
}

// The sum of R T R^T over the whole stabiliser is unchanged by each of its operators, so its ties
// hold for the atom's tensor too. Numbers are handed out before the ties are known, so
// Maximum_Lcode also counts terms that end up tied or fixed.
void get_atombet_ctr(const Vec3f &Xnr, std::array<float, 6> &Betas,
                     const Space_Group_Type &SpaceGroup, int &Maximum_Lcode,
                     std::array<float, 6> &Codini,
                     const std::optional<Site_Stabilizer_Type> &Stabilizer,
                     std::optional<int> Ipr) {
    std::array<int, 6> num{};
    std::array<float, 6> mul{};
    detail::number_codewords({Codini.data(), 6}, 0.01f, Maximum_Lcode, num, mul);
    float sum = 0.0f;
    for (float c : Codini)
        sum += std::fabs(c);
    // With no codeword set, the betas stay as read and are not symmetrised either.
    if (sum < 0.01f)
        return;

    const Vec3f x = lkrn_math_general::modulo_lat(Xnr);
    const Site_Stabilizer_Type stab =
        Stabilizer ? *Stabilizer : Find_Site_Stabilizer(x, SpaceGroup);

    // The test tensor, row by row.
    const float T[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
    float tot[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tot[i][j] = T[i][j];
    // The identity's share is the starting value of tot, so the sum begins at the second operator;
    // this relies on the identity being first in Ops. A given stabiliser must index this group's
    // SymOp, from 1.
    for (int k = 2; k <= stab.Order; ++k) {
        const auto &R = SpaceGroup.SymOp[static_cast<std::size_t>(stab.Ops[k - 1] - 1)].Rot;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                float s = 0.0f;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        s += static_cast<float>(R(i, a) * R(j, b)) * T[a][b];
                tot[i][j] += s;
            }
    }
    const std::array<int, 6> B = {nint1000(tot[0][0]), nint1000(tot[1][1]), nint1000(tot[2][2]),
                                  nint1000(tot[0][1]), nint1000(tot[0][2]), nint1000(tot[1][2])};
    const Ties6 ties = beta_case(B);
    // Values and codewords change together. Under the three-fold ties, beta11 = 0.02 with codeword
    // 31.0 makes beta12 0.01 with 30.5. If beta12 came with codeword 0 it still takes the value
    // but stays unrefined. The tie factor replaces a term's own multiplier.
    detail::apply_ties(ties, Betas, {Codini.data(), 6}, num, mul);

    if (Ipr) {
        rt::write_unit(*Ipr, "(a,6f10.4)",
                       {"     Codes on Betas       : ", Codini[0], Codini[1], Codini[2], Codini[3],
                        Codini[4], Codini[5]});
        // The letters name masters only; a sign or a half shows in the factors, and a fixed term
        // prints 0 with factor 1.
        std::string letters;
        for (int i = 0; i < 6; ++i)
            letters += ties.fixed[static_cast<std::size_t>(i)]
                           ? '0'
                           : static_cast<char>('a' + ties.master[static_cast<std::size_t>(i)]);
        const auto &f = ties.factor;
        rt::write_unit(
            *Ipr, "(a,a,6f7.3)",
            {"     Codes and multipliers:  ", letters, f[0], f[1], f[2], f[3], f[4], f[5]});
        rt::write_unit(*Ipr, "(a,3(/,tr10,3f12.4))",
                       {"     Beta_TOT matrix:  ", tot[0][0], tot[0][1], tot[0][2], tot[1][0],
                        tot[1][1], tot[1][2], tot[2][0], tot[2][1], tot[2][2]});
    }
}

} // namespace lkrn_symmetry_constraints

// Constraints that a site symmetry imposes on the components of a second-rank tensor.
#include "library/crystal/atoms.h"

#include <algorithm>
#include <cmath>

#include "library/crystal/atoms_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_atoms {

namespace {

using Mat3d = std::array<std::array<float, 3>, 3>;

// Applies one row of the constraint table: letters, multipliers, and the ties
// of values and codes they imply. Index 0..5 is 11, 22, 33, 12, 13, 23.
struct Constraint {
    // The defaults are the row for a general position, with six independent components. They stay
    // in force when no case below applies.
    std::string letters = "abcdef";
    Tensor6 mult{1, 1, 1, 1, 1, 1};
};

} // namespace

// Finds which tensor components the site symmetry leaves free by summing a test tensor over the
// stabiliser and comparing the entries of the sum. The matching row then ties or zeroes values,
// codes and multipliers together. The stabiliser may be supplied as operator numbers counted from
// 1; without both order and stabiliser it is worked out from x.
void Get_Site_Tensor_Constraints(const Vec3 &x, Tensor6 &values, const Space_Group_Type &Spg,
                                 int &count, Codes6 &codes, Tensor6 &multipliers,
                                 std::optional<int> order,
                                 std::optional<std::span<const int>> stabiliser,
                                 std::optional<int> lun) {
    // New codes for refined components without one.
    std::array<float, 6> c{};
    // A component is refined if its multiplier is not close to 0, and one without a positive code
    // takes the next number after count. With count = 0, zero codes and unit multipliers, the six
    // get 1 to 6 and count ends at 6, even if ties later leave some of these numbers unused.
    for (int k = 0; k < 6; ++k) {
        c[k] = float(codes[k]);
        if (codes[k] < 1 && std::abs(multipliers[k]) > 0.01f) {
            ++count;
            c[k] = float(count);
        }
    }
    std::vector<int> ops;
    if (order && stabiliser) {
        // The order is held between 0 and the length of the span. An order of 0 leaves ops empty,
        // so the sum is P alone and no constraint results.
        ops.assign(stabiliser->begin(),
                   stabiliser->begin() +
                       std::min<std::size_t>(std::max(*order, 0), stabiliser->size()));
    } else {
        int n = 0;
        std::vector<lkrn_vec3::Vec3> shifts;
        lkrn_crystallographic_symmetry::get_stabilizer(x, Spg, n, ops, shifts);
        // Cuts ops to the n operators reported, because the loop below goes by the size of the
        // vector.
        ops.resize(static_cast<std::size_t>(std::clamp(n, 0, static_cast<int>(ops.size()))));
    }
    // Test tensor summed over the stabiliser.
    const Mat3d P{{{17, 7, 3}, {7, 13, 5}, {3, 5, 11}}};
    // The six independent entries of P all differ, so equal entries in the sum come from the
    // operators and not from P. Starting from P itself accounts for the identity.
    Mat3d tot = P;
    // Begins at the second operator because the first is taken to be the identity, already counted
    // in tot. A different operator in first place would be left out of the sum.
    for (std::size_t s = 1; s < ops.size(); ++s) {
        // Stabiliser numbers count from 1. Those without a matching operator are skipped.
        const int j = ops[s] - 1;
        if (j < 0 || j >= static_cast<int>(Spg.SymOp.size()))
            continue;
        const auto &R = Spg.SymOp[static_cast<std::size_t>(j)].Rot;
        // Adds R P R-transpose. For a twofold axis along z the sum becomes 34, 26, 22 on the
        // diagonal with 14, 0, 0 for 12, 13, 23. None of the special equalities holds except the
        // two zeros, so the row "abcd00" is chosen.
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b) {
                float v = 0.0f;
                for (int p = 0; p < 3; ++p)
                    for (int q = 0; q < 3; ++q)
                        v += float(R(a, p)) * P[p][q] * float(R(b, q));
                tot[a][b] += v;
            }
    }
    // Scaled and rounded to integers, so the cases below can use exact equality in place of a
    // float tolerance.
    auto ni = [](float v) { return static_cast<int>(std::lround(1000.0f * v)); };
    const int I11 = ni(tot[0][0]), I22 = ni(tot[1][1]), I33 = ni(tot[2][2]);
    const int I12 = ni(tot[0][1]), I13 = ni(tot[0][2]), I23 = ni(tot[1][2]);
    // With whole-number rotations the scaled sums are multiples of 1000, so this integer division
    // loses nothing.
    auto h = [](int v) { return v / 2; };
    Tensor6 &V = values;
    Constraint k;
    auto set = [&](const char *letters, std::array<float, 6> m) {
        k.letters = letters;
        k.mult = m;
    };
    // Values and codes are tied as in the table rows.
    auto tie = [&](int dst, int src, float f) {
        // src must be a component that the same row leaves free, since its current value and code
        // are copied. In a multiplier such as 0.5 the value is scaled, while the code is shared
        // unchanged.
        V[dst] = f * V[src];
        c[dst] = c[src];
    };
    // Fixes components at zero and clears their codes, so that they are not refined.
    auto zero = [&](std::initializer_list<int> idx) {
        for (int i : idx) {
            V[i] = 0.0f;
            c[i] = 0.0f;
        }
    };
    // The cases go from most to fewest equal diagonal entries, and the first match wins. The rows
    // with zero off-diagonals have to precede those that test for opposite signs, because 0 equals
    // -0 and would match there too.
    if (I11 == I22 && I22 == I33) {
        if (I12 == 0 && I13 == 0 && I23 == 0) {
            set("aaa000", {1, 1, 1, 0, 0, 0});
            tie(1, 0, 1), tie(2, 0, 1), zero({3, 4, 5});
        } else if (I12 == I13 && I13 == I23) {
            set("aaaddd", {1, 1, 1, 1, 1, 1});
            tie(1, 0, 1), tie(2, 0, 1), tie(4, 3, 1), tie(5, 3, 1);
        } else if (I13 == -I12 && I23 == -I12) {
            set("aaaddd", {1, 1, 1, 1, -1, -1});
            tie(1, 0, 1), tie(2, 0, 1), tie(4, 3, -1), tie(5, 3, -1);
        } else if (I13 == -I12 && I23 == I12) {
            set("aaaddd", {1, 1, 1, 1, -1, 1});
            tie(1, 0, 1), tie(2, 0, 1), tie(4, 3, -1), tie(5, 3, 1);
        } else if (I13 == I12 && I23 == -I12) {
            set("aaaddd", {1, 1, 1, 1, 1, -1});
            tie(1, 0, 1), tie(2, 0, 1), tie(4, 3, 1), tie(5, 3, -1);
        }
    } else if (I11 == I22) {
        if (I12 == 0 && I13 == 0 && I23 == 0) {
            set("aac000", {1, 1, 1, 0, 0, 0});
            tie(1, 0, 1), zero({3, 4, 5});
        } else if (I13 == I23 && I13 != 0) {
            set("aacdee", {1, 1, 1, 1, 1, 1});
            tie(1, 0, 1), tie(5, 4, 1);
        } else if (I13 == 0 && I23 == 0 && I12 == h(I11)) {
            set("aaca00", {1, 1, 1, 0.5f, 0, 0});
            tie(1, 0, 1), tie(3, 0, 0.5f), zero({4, 5});
        } else if (I13 == 0 && I23 == 0) {
            set("aacd00", {1, 1, 1, 1, 0, 0});
            tie(1, 0, 1), zero({4, 5});
        } else if (I13 == -I23) {
            set("aacdee", {1, 1, 1, 1, 1, -1});
            tie(1, 0, 1), tie(5, 4, -1);
        }
    } else if (I11 == I33) {
        if (I12 == I23 && I12 != 0) {
            set("abaded", {1, 1, 1, 1, 1, 1});
            tie(2, 0, 1), tie(5, 3, 1);
        } else if (I12 == 0 && I23 == 0 && I13 != 0) {
            set("aba0e0", {1, 1, 1, 0, 1, 0});
            tie(2, 0, 1), zero({3, 5});
        } else if (I12 == 0 && I23 == 0 && I13 == 0) {
            set("aba000", {1, 1, 1, 0, 0, 0});
            tie(2, 0, 1), zero({3, 4, 5});
        } else if (I23 == -I12) {
            set("abaded", {1, 1, 1, 1, 1, -1});
            tie(2, 0, 1), tie(5, 3, -1);
        }
    } else if (I22 == I33) {
        if (I13 == I12 && I12 != 0) {
            set("abbddf", {1, 1, 1, 1, 1, 1});
            tie(2, 1, 1), tie(4, 3, 1);
        } else if (I13 == 0 && I12 == 0 && I23 != 0) {
            set("abb00f", {1, 1, 1, 0, 0, 1});
            tie(2, 1, 1), zero({3, 4});
        } else if (I13 == 0 && I12 == 0 && I23 == 0) {
            set("abb000", {1, 1, 1, 0, 0, 0});
            tie(2, 1, 1), zero({3, 4, 5});
        } else if (I13 == -I12) {
            set("abbddf", {1, 1, 1, 1, -1, 1});
            tie(2, 1, 1), tie(4, 3, -1);
        }
    } else {
        // With three different diagonal entries, the 12 entry may still be tied to half of 11 or
        // of 22. The rows that require both 13 and 23 to be zero come before those that require
        // just one of them.
        if (I12 == 0 && I13 == 0 && I23 != 0) {
            set("abc00f", {1, 1, 1, 0, 0, 1});
            zero({3, 4});
        } else if (I12 == 0 && I13 == 0 && I23 == 0) {
            set("abc000", {1, 1, 1, 0, 0, 0});
            zero({3, 4, 5});
        } else if (I13 == 0 && I23 == 0 && I12 == h(I11)) {
            set("abca00", {1, 1, 1, 0.5f, 0, 0});
            tie(3, 0, 0.5f), zero({4, 5});
        } else if (I13 == 0 && I23 == 0 && I12 == h(I22)) {
            set("abcb00", {1, 1, 1, 0.5f, 0, 0});
            tie(3, 1, 0.5f), zero({4, 5});
        } else if (I13 == 0 && I23 == 0) {
            set("abcd00", {1, 1, 1, 1, 0, 0});
            zero({4, 5});
        } else if (I12 == 0 && I23 == 0) {
            set("abc0e0", {1, 1, 1, 0, 1, 0});
            zero({3, 5});
        } else if (I12 == h(I11) && I13 == 0) {
            set("abca0f", {1, 1, 1, 0.5f, 0, 1});
            tie(3, 0, 0.5f), zero({4});
        } else if (I12 == h(I22) && I23 == 0) {
            set("abcbe0", {1, 1, 1, 0.5f, 1, 0});
            tie(3, 1, 0.5f), zero({5});
        } else if (I12 == h(I22) && I13 == h(I23)) {
            set("abcbff", {1, 1, 1, 0.5f, 0.5f, 1});
            tie(3, 1, 0.5f), tie(4, 5, 0.5f);
        } else if (I12 == h(I11) && I23 == h(I13)) {
            set("abcaee", {1, 1, 1, 0.5f, 1, 0.5f});
            tie(3, 0, 0.5f), tie(5, 4, 0.5f);
        }
    }
    // Final codes.
    for (int i = 0; i < 6; ++i) {
        // A zero multiplier or the letter 0 marks a fixed component, whose code is cleared. Tied
        // components share a code: with starting codes 1 to 6, the row "aaca00" gives 1, 1, 3, 1,
        // 0, 0.
        if (std::abs(k.mult[i]) < 0.01f || k.letters[static_cast<std::size_t>(i)] == '0')
            codes[i] = 0;
        else
            codes[i] = static_cast<int>(std::lround(c[i]));
        // The caller's multipliers are overwritten by those of the row. They were needed unchanged
        // in the first loop, which uses them to tell which components are refined.
        multipliers[i] = k.mult[i];
    }
    if (!lun)
        return;
    using lkrn_runtime::write_unit;
    write_unit(*lun, "(a,6i5)",
               {"     Codes on TensVal       :  ", codes[0], codes[1], codes[2], codes[3], codes[4],
                codes[5]});
    lkrn_runtime::OutList items;
    items.add("     Codes and multipliers:  ");
    // Holds the single letters as strings that live until the write, because the output list keeps
    // views of texts and not copies.
    std::array<std::string, 6> ls;
    for (int i = 0; i < 6; ++i) {
        ls[i] = std::string(1, k.letters[static_cast<std::size_t>(i)]);
        items.add(ls[i]);
    }
    for (int i = 0; i < 6; ++i)
        items.add(k.mult[i]);
    write_unit(*lun, "(a,6(a,1x),6f7.3)", items);
    write_unit(*lun, "(a)", {"     Tensor_TOT matrix:  "});
    for (int a = 0; a < 3; ++a)
        write_unit(*lun, "(a,3f12.4)", {"                      ", tot[a][0], tot[a][1], tot[a][2]});
}

} // namespace lkrn_atoms

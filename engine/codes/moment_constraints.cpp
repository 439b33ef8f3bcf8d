// Moment components on a magnetic site. A test vector summed over the
// moment-acting rotations of the stabiliser says which components vanish and
// which are equal, opposite or in an integer ratio.
#include <cmath>
#include <string>
#include <vector>

#include "engine/codes/symmetry_constraints.h"
#include "engine/codes/symmetry_constraints_detail.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_symmetry_constraints {

namespace {

namespace cs = lkrn_crystallographic_symmetry;
namespace rt = lkrn_runtime;
namespace tx = lkrn_text;
using Ties3 = detail::Ties<3>;

// Sums are compared as whole thousandths, so the tests for equal, opposite and zero components
// below can be exact: 10.0 becomes 10000 and float noise below 0.0005 disappears.
int nint1000(float v) {
    return static_cast<int>(std::lround(1000.0f * v));
}

// Pair (i, j) of all-different sums: an integer ratio within 0.01 ties the
// larger to the smaller.
void ratio_tie(Ties3 &t, const std::array<int, 3> &M, int i, int j) {
    const float r = static_cast<float>(M[i]) / static_cast<float>(M[j]);
    if (std::fabs(r) >= 1.0f) {
        // The integer division gives the whole part of the ratio, sign included. 24000 over 12000
        // gives r = 2 and a tie with factor 2, 10000 over -10000 gives -1, while 17000 over 7000
        // gives 2.43, 0.43 away from 2, and leaves both components free.
        if (std::fabs(r - static_cast<float>(M[i] / M[j])) < 0.01f)
            t.tie(i, j, r);
    } else {
        const float rr = 1.0f / r;
        if (std::fabs(rr - static_cast<float>(M[j] / M[i])) < 0.01f)
            t.tie(j, i, rr);
    }
}

// Reads the ties off the summed test vector: a zero sum fixes its component, equal or opposite
// sums share one parameter. Untouched components stay free, as with (17000, 7000, 5000), the sum
// for the identity alone. The pattern may be a coincidence of the test vector, so the result still
// has to pass ties_fit_site.
Ties3 moment_case(const std::array<int, 3> &M) {
    Ties3 t;
    const int m1 = M[0], m2 = M[1], m3 = M[2];
    if (m1 == m2 && m2 == m3) {
        if (m1 != 0) {
            t.tie(1, 0);
            t.tie(2, 0);
        } else {
            t.fix(0);
            t.fix(1);
            t.fix(2);
        }
    } else if (m1 == m2) {
        // Two equal zeros are two vanishing components, not a tie. The third sum then differs from
        // zero, since the case of three equal sums was handled above, and its component stays
        // free.
        if (m1 == 0) {
            t.fix(0);
            t.fix(1);
        } else {
            t.tie(1, 0);
            // With the first two tied, the third vanishes, follows with the opposite sign, or
            // remains a parameter of its own. The two branches below do the same for the other
            // pairs.
            if (m3 == 0)
                t.fix(2);
            else if (m3 == -m1)
                t.tie(2, 0, -1.0f);
        }
    } else if (m1 == m3) {
        if (m1 == 0) {
            t.fix(0);
            t.fix(2);
        } else {
            t.tie(2, 0);
            if (m2 == 0)
                t.fix(1);
            else if (m2 == -m1)
                t.tie(1, 0, -1.0f);
        }
    } else if (m2 == m3) {
        if (m2 == 0) {
            t.fix(1);
            t.fix(2);
        } else {
            t.tie(2, 1);
            if (m1 == 0)
                t.fix(0);
            else if (m1 == -m2)
                t.tie(0, 1, -1.0f);
        }
    } else {
        // All three sums differ here, so at most one of them is zero. Opposite pairs also arrive
        // here, as in (10000, -10000, 22000), and ratio_tie picks them up with r = -1.
        for (int i = 0; i < 3; ++i)
            if (M[i] == 0)
                t.fix(i);
        if (m1 != 0) {
            if (m2 != 0)
                ratio_tie(t, M, 0, 1);
            if (m3 != 0)
                ratio_tie(t, M, 0, 2);
        }
        if (m2 != 0 && m3 != 0)
            ratio_tie(t, M, 1, 2);
    }
    return t;
}

// Four-character label for the debug output: 0 for a fixed component, otherwise the letter of its
// master a, b or c, preceded by a minus sign or the rounded factor. A component tied to the first
// with factor 2 gives "  2a".
std::string code_string(const Ties3 &t, int i) {
    const auto k = static_cast<std::size_t>(i);
    if (t.fixed[k])
        return "   0";
    const char letter = static_cast<char>('a' + t.master[k]);
    if (t.master[k] == i)
        return std::string("   ") + letter;
    if (t.factor[k] == -1.0f)
        return std::string("  -") + letter;
    if (t.factor[k] == 1.0f)
        return std::string("   ") + letter;
    return tx::fit_right(lkrn_runtime::int_text(std::lround(t.factor[k])) + letter, 4);
}

using Mat3i = std::array<std::array<int, 3>, 3>;

// Moments the moment-acting rotations leave unchanged: 3 minus the rank of
// the stacked R - 1.
int invariant_dimension(const std::vector<Mat3i> &rots) {
    std::vector<std::array<double, 3>> rows;
    for (const auto &R : rots)
        for (int i = 0; i < 3; ++i)
            rows.push_back({static_cast<double>(R[i][0] - (i == 0)),
                            static_cast<double>(R[i][1] - (i == 1)),
                            static_cast<double>(R[i][2] - (i == 2))});
    int rank = 0;
    // The bound on rank keeps the pivot index inside the rows, which matters when there are none.
    for (int c = 0; c < 3 && rank < static_cast<int>(rows.size()); ++c) {
        std::size_t piv = static_cast<std::size_t>(rank);
        for (std::size_t r = piv; r < rows.size(); ++r)
            if (std::fabs(rows[r][c]) > std::fabs(rows[piv][c]))
                piv = r;
        // No usable pivot in this column: the rank stays and the same row is tried with the next
        // column.
        if (std::fabs(rows[piv][c]) < 1e-9)
            continue;
        std::swap(rows[piv], rows[static_cast<std::size_t>(rank)]);
        const auto &p = rows[static_cast<std::size_t>(rank)];
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r == static_cast<std::size_t>(rank))
                continue;
            // The factor is taken before the inner loop, which overwrites rows[r][c]. The pivot
            // row itself is skipped, so p keeps its values throughout.
            const double f = rows[r][c] / p[c];
            for (int k = 0; k < 3; ++k)
                rows[r][k] -= f * p[k];
        }
        ++rank;
    }
    return 3 - rank;
}

// The ties describe the site's moments: as many free components as the
// invariant moments, and any moment they build left unchanged by the site.
bool ties_fit_site(const Ties3 &t, const std::vector<Mat3i> &rots) {
    // Unrelated values of mixed sign, so that a wrong tie is unlikely to pass by a chance equality
    // between components.
    const double q[3] = {0.31, -0.57, 0.83};
    double m[3];
    std::array<bool, 3> master{};
    for (std::size_t i = 0; i < 3; ++i) {
        m[i] = t.fixed[i] ? 0.0 : t.factor[i] * q[t.master[i]];
        if (!t.fixed[i])
            master[static_cast<std::size_t>(t.master[i])] = true;
    }
    // Counts distinct masters, so tied components count once and fixed ones not at all.
    const int free = master[0] + master[1] + master[2];
    if (free != invariant_dimension(rots))
        return false;
    for (const auto &R : rots)
        for (int i = 0; i < 3; ++i) {
            double v = 0.0;
            for (int j = 0; j < 3; ++j)
                v += R[i][j] * m[j];
            if (std::fabs(v - m[i]) > 1e-6)
                return false;
        }
    return true;
}

} // namespace

Magnetic_Symmetry_K_Type
Moment_Symmetry_Of(const lkrn_magnetic_symmetry::Magnetic_Space_Group_Type &group) {
    // Each operator gets a list of moment operators with one entry, or an empty list where the
    // group has none. The lists thus stay parallel to SymOp, and Get_moment_ctr can index them by
    // operator and skip the empty ones.
    Magnetic_Symmetry_K_Type m;
    lkrn_magnetic_symmetry::Init_Magnetic_Symmetry_K(m);
    m.BNS_number = group.BNS_number;
    m.BNS_symbol = group.BNS_symbol;
    m.OG_number = group.OG_number;
    m.OG_symbol = group.OG_symbol;
    m.Centred = group.Centred;
    m.NumOps = group.NumOps;
    m.Multip = group.Multip;
    m.SymOp = group.SymOp;
    m.SymopSymb = group.SymopSymb;
    m.MSymOp.clear();
    m.MSymopSymb.clear();
    for (std::size_t s = 0; s < group.SymOp.size(); ++s) {
        if (s < group.MSymOp.size())
            m.MSymOp.push_back({group.MSymOp[s]});
        else
            m.MSymOp.emplace_back();
        m.MSymopSymb.push_back(s < group.MSymopSymb.size()
                                   ? std::vector<std::string>{group.MSymopSymb[s]}
                                   : std::vector<std::string>{});
    }
    return m;
}

void Get_moment_ctr(const Vec3f &Xnr, Vec3f &Moment, const Magnetic_Symmetry_K_Type &MGp,
                    int &Maximum_Lcode, Vec3f &Codini,
                    const std::optional<Site_Stabilizer_Type> &Stabilizer, std::optional<int> Ipr) {
    std::array<int, 3> num{};
    std::array<float, 3> mul{};
    // This comes before the early return, so the codewords are split into num and mul even when
    // they are all practically zero. In that case nothing is refined and the moment is left as it
    // is.
    detail::number_codewords({&Codini[0], 3}, 0.01f, Maximum_Lcode, num, mul);
    if (std::fabs(Codini[0]) + std::fabs(Codini[1]) + std::fabs(Codini[2]) < 0.01f)
        return;

    const Vec3f x = lkrn_math_general::modulo_lat(Xnr);
    // Components without integer ratios among them, so that a site without symmetry shows no ties.
    // The sum starts from T itself, which is the identity's share. Summing R·T over the stabiliser
    // leaves only the part its rotations keep; dividing by the order is unnecessary because only
    // zeros and ratios are read.
    const Vec3f T = {17.0f, 7.0f, 5.0f};
    Vec3f tot = T;
    std::vector<Mat3i> rots;
    // The multiplicity is preferred over NumOps when it is set, and the size of SymOp caps both so
    // the search cannot run past the list.
    const int nops =
        std::min<int>(MGp.Multip > 0 ? MGp.Multip : MGp.NumOps, static_cast<int>(MGp.SymOp.size()));
    int order = 1;
    std::string lines; // debug lines of the operators, written after the order
    auto add_operator = [&](int s) {
        // An operator without its moment matrix cannot tell anything.
        if (s < 0 || static_cast<std::size_t>(s) >= MGp.MSymOp.size() ||
            MGp.MSymOp[static_cast<std::size_t>(s)].empty())
            return;
        const auto &R = MGp.MSymOp[static_cast<std::size_t>(s)][0].Rot;
        Vec3f rt_{};
        for (int i = 0; i < 3; ++i) {
            float v = 0.0f;
            for (int j = 0; j < 3; ++j)
                v += static_cast<float>(R(i, j)) * T[j];
            rt_[i] = v;
        }
        tot = tot + rt_;
        Mat3i r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = R(i, j);
        // Kept as integers for the check of the ties and for a second sum with another test
        // vector.
        rots.push_back(r);
        ++order;
        if (Ipr) {
            const auto sym = [&](const auto &list) -> std::string {
                return static_cast<std::size_t>(s) < list.size() ? std::string(list[s]) : "";
            };
            std::string msym;
            if (static_cast<std::size_t>(s) < MGp.MSymopSymb.size() &&
                !MGp.MSymopSymb[static_cast<std::size_t>(s)].empty())
                msym = MGp.MSymopSymb[static_cast<std::size_t>(s)][0];
            std::string line = rt::write_fmt("(a,i2,a)", {"     Operator ", order, ": "});
            line = tx::fit(line, 19) + tx::fit(sym(MGp.SymopSymb), 35) + tx::fit(msym, 35) +
                   rt::write_fmt("(3f8.1)", {rt_[0], rt_[1], rt_[2]});
            lines += line + '\n';
        }
    };
    if (Stabilizer) {
        // Ops holds operator numbers counted from 1, in the order of MGp's own operators. The
        // first entry is skipped because the identity is already in the sum.
        for (int k = 2; k <= Stabilizer->Order; ++k)
            add_operator(Stabilizer->Ops[static_cast<std::size_t>(k - 1)] - 1);
    } else {
        // The stabiliser among the magnetic operators themselves: their order
        // need not be that of the phase's space group.
        for (int s = 1; s < nops; ++s) {
            // The search starts at the second operator, so the first must be the identity. Images
            // one cell away count as the same site: inversion takes 0.5 to -0.5, and the shift of
            // +1 brings it back.
            const Vec3f y = cs::applyso(MGp.SymOp[static_cast<std::size_t>(s)], x);
            bool fixed = false;
            for (int a = -1; a <= 1 && !fixed; ++a)
                for (int b = -1; b <= 1 && !fixed; ++b)
                    for (int c = -1; c <= 1 && !fixed; ++c) {
                        const float d = std::fabs(y[0] + a - x[0]) + std::fabs(y[1] + b - x[1]) +
                                        std::fabs(y[2] + c - x[2]);
                        fixed = d < 0.001f;
                    }
            if (fixed)
                add_operator(s);
        }
    }
    std::array<int, 3> M = {nint1000(tot[0]), nint1000(tot[1]), nint1000(tot[2])};
    Ties3 ties = moment_case(M);
    if (!ties_fit_site(ties, rots)) {
        // The sum of the test vector can show equal or opposite components the
        // site does not tie (2' along [110]: (10, -10, 10)); another test
        // vector tells them apart.
        const Vec3f T2 = {17.0f, 7.0f, 11.0f};
        Vec3f tot2 = T2;
        for (const auto &R : rots)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    tot2[i] += static_cast<float>(
                                   R[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]) *
                               T2[j];
        const std::array<int, 3> M2 = {nint1000(tot2[0]), nint1000(tot2[1]), nint1000(tot2[2])};
        const Ties3 again = moment_case(M2);
        // If the second vector does not fit either, the ties of the first one stay. tot changes
        // together with the ties so that the debug output shows the sum they came from.
        if (ties_fit_site(again, rots)) {
            ties = again;
            tot = tot2;
        }
    }
    detail::apply_ties(ties, Moment, {&Codini[0], 3}, num, mul);

    if (Ipr) {
        rt::write_unit(*Ipr, "(a,i3)", {" => Magnetic stabilizer without identity, order:", order});
        std::size_t from = 0;
        // Each stored line ends with a newline, so find succeeds on every pass and the loop ends
        // exactly at the end of the text.
        while (from < lines.size()) {
            const std::size_t nl = lines.find('\n', from);
            rt::write_record(*Ipr, std::string_view(lines).substr(from, nl - from));
            from = nl + 1;
        }
        rt::write_unit(*Ipr, "(a,3f10.4)",
                       {"     Codes on Moments     : ", Codini[0], Codini[1], Codini[2]});
        const auto &f = ties.factor;
        rt::write_unit(*Ipr, "(a,3a,3f7.3)",
                       {"     Codes and multipliers: ", code_string(ties, 0), code_string(ties, 1),
                        code_string(ties, 2), f[0], f[1], f[2]});
        rt::write_unit(*Ipr, "(a,3f12.4)",
                       {"     Moment_TOT vector    : ", tot[0], tot[1], tot[2]});
    }
}

} // namespace lkrn_symmetry_constraints

// The site-symmetry ties against cctbx at one point of every Wyckoff position of
// every setting of the table (fixture made by
// scripts/fixtures/make_site_constraints_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "library/refcodes/refcodes.h"
#include "tests/support/text_table.h"

namespace {
using namespace lkrn_refcodes;
namespace sym = lkrn_crystallographic_symmetry;

using Basis = std::vector<std::vector<double>>;

// Reads free directions from one table field: vectors are separated by '|', components by blanks.
// "1 0 0|0 1 1" gives two vectors; "-" gives none, meaning that nothing may move.
Basis parse_basis(const std::string &field) {
    Basis b;
    if (field == "-")
        return b;
    std::stringstream all(field);
    std::string vec;
    while (std::getline(all, vec, '|')) {
        std::istringstream s(vec);
        std::vector<double> v;
        double x = 0;
        while (s >> x)
            v.push_back(x);
        b.push_back(v);
    }
    return b;
}

// Gauss-Jordan elimination with the largest remaining entry as pivot. The matrix is taken by value
// because the row operations destroy it; r is both the rank so far and the row that takes the next
// pivot.
int rank(Basis m) {
    int r = 0;
    const std::size_t n = m.empty() ? 0 : m[0].size();
    for (std::size_t c = 0; c < n && r < static_cast<int>(m.size()); ++c) {
        std::size_t piv = static_cast<std::size_t>(r);
        for (std::size_t i = piv; i < m.size(); ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[piv][c]))
                piv = i;
        // Entries below 1e-4 count as zero, so rounding left by float multipliers does not raise
        // the rank.
        if (std::fabs(m[piv][c]) < 1e-4)
            continue;
        std::swap(m[piv], m[static_cast<std::size_t>(r)]);
        for (std::size_t i = 0; i < m.size(); ++i) {
            if (i == static_cast<std::size_t>(r))
                continue;
            const double f = m[i][c] / m[static_cast<std::size_t>(r)][c];
            for (std::size_t k = 0; k < n; ++k)
                m[i][k] -= f * m[static_cast<std::size_t>(r)][k];
        }
        ++r;
    }
    return r;
}

// The shifts our codes allow: one vector per parameter, its multipliers where it drives.
template <std::size_t N, class M> Basis our_basis(const std::array<int, N> &codes, const M &mult) {
    // Codes {1, 1, 0} with multipliers {1, 2, 0} give the single vector (1, 2, 0). Only equality
    // between codes matters, not their numbers, and a code of 0 is a fixed component without a
    // vector.
    Basis b;
    std::vector<int> seen;
    for (std::size_t i = 0; i < N; ++i) {
        if (codes[i] == 0 || std::find(seen.begin(), seen.end(), codes[i]) != seen.end())
            continue;
        seen.push_back(codes[i]);
        std::vector<double> v(N, 0.0);
        for (std::size_t k = 0; k < N; ++k)
            if (codes[k] == codes[i])
                v[k] = mult[k];
        b.push_back(v);
    }
    return b;
}

// Two bases may differ vector by vector and still allow the same shifts, so ranks are compared. If
// joining them does not raise the common rank, the spans are equal: (1,1,0) with (2,2,0) stays at
// 1, with (1,0,0) it rises to 2. The size check also demands that the vectors of a are
// independent.
bool same_span(const Basis &a, const Basis &b) {
    Basis both = a;
    both.insert(both.end(), b.begin(), b.end());
    const int ra = rank(a);
    return ra == static_cast<int>(a.size()) && ra == rank(b) && ra == rank(both);
}

TEST(SiteReference, EveryWyckoffPositionAgreesWithCctbx) {
    const auto rows =
        test_support::read_text_table("refcodes/site_constraints_reference.tsv", '\t');
    // The exact row count keeps a shortened table from passing unnoticed.
    ASSERT_EQ(rows.size(), 3972u);
    // Groups are kept by symbol, so a setting is built once however many rows use it.
    std::map<std::string, sym::Space_Group_Type> groups;
    int bad_pos = 0, bad_beta = 0;
    for (const auto &r : rows) {
        auto it = groups.find(r[0]);
        if (it == groups.end()) {
            sym::Space_Group_Type g;
            sym::Set_SpaceGroup(r[0], g, nullptr, std::nullopt, "HAL");
            it = groups.emplace(r[0], g).first;
        }
        std::istringstream s(r[1]);
        lkrn_vec3::Vec3 x{};
        s >> x[0] >> x[1] >> x[2];
        int count = 0;
        std::array<int, 3> codes{};
        lkrn_vec3::Vec3 mult{1, 1, 1};
        Site_Position_Constraints(x, it->second, count, codes, mult);
        if (!same_span(our_basis(codes, mult), parse_basis(r[2]))) {
            ++bad_pos;
            ADD_FAILURE() << "positions " << r[0] << " at " << r[1];
        }
        // The count is passed by reference and was advanced by the position call, so the tensor
        // codes start again from zero.
        count = 0;
        std::array<int, 6> bc{};
        std::array<float, 6> bm{1, 1, 1, 1, 1, 1};
        // The call may overwrite these values, so they are set anew for each row; six different
        // numbers avoid chance equalities.
        std::array<float, 6> betas{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
        Site_Beta_Constraints(x, betas, it->second, count, bc, bm);
        if (!same_span(our_basis(bc, bm), parse_basis(r[3]))) {
            ++bad_beta;
            ADD_FAILURE() << "betas " << r[0] << " at " << r[1];
        }
    }
    EXPECT_EQ(bad_pos, 0);
    EXPECT_EQ(bad_beta, 0);
}

// The shifts allowed at g(x) are those allowed at x turned by g's rotation: R v for a
// coordinate shift, R B R^T for a tensor (U* and beta differ by a constant factor).
Basis turned_positions(const Basis &b, const sym::Rot3 &R) {
    // With R taking x,y,z to -y,x,z, the shift (1, 2, 0) becomes (-2, 1, 0).
    Basis out;
    for (const auto &v : b) {
        std::vector<double> w(3, 0.0);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                w[i] += R(i, j) * v[j];
        out.push_back(w);
    }
    return out;
}

Basis turned_tensors(const Basis &b, const sym::Rot3 &R) {
    // Component k is the element (I[k], J[k]), in the order 11, 22, 33, 12, 13, 23; k = 4 is row
    // 0, column 2.
    static constexpr int I[6] = {0, 1, 2, 0, 0, 1}, J[6] = {0, 1, 2, 1, 2, 2};
    Basis out;
    for (const auto &v : b) {
        // Needs no initial values: three diagonal terms and three mirrored pairs fill all nine
        // elements.
        double T[3][3];
        for (int k = 0; k < 6; ++k)
            T[I[k]][J[k]] = T[J[k]][I[k]] = v[k];
        std::vector<double> w(6, 0.0);
        for (int k = 0; k < 6; ++k)
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    w[k] += R(I[k], p) * T[p][q] * R(J[k], q);
        out.push_back(w);
    }
    return out;
}

// Every point of each orbit, not only the tabulated one: on x,y,y, x,-x,-x and 2x,x,0
// the ties depend on the order in which the site's elements come.
TEST(SiteReference, EveryPointOfEachOrbitAgreesWithCctbx) {
    const auto rows =
        test_support::read_text_table("refcodes/site_constraints_reference.tsv", '\t');
    std::map<std::string, sym::Space_Group_Type> groups;
    int points = 0;
    std::vector<std::string> bad;
    for (const auto &r : rows) {
        auto it = groups.find(r[0]);
        if (it == groups.end()) {
            sym::Space_Group_Type g;
            sym::Set_SpaceGroup(r[0], g, nullptr, std::nullopt, "HAL");
            it = groups.emplace(r[0], g).first;
        }
        const auto &g = it->second;
        std::istringstream s(r[1]);
        lkrn_vec3::Vec3 x{};
        s >> x[0] >> x[1] >> x[2];
        const Basis pos = parse_basis(r[2]), adp = parse_basis(r[3]);
        int mult = 0;
        std::vector<lkrn_vec3::Vec3> orbit;
        std::vector<int> ops;
        sym::get_orbit(x, g, mult, orbit, &ops);
        // Starts at 1 because the tabulated point itself is covered by the test above.
        for (int p = 1; p < mult; ++p) {
            ++points;
            const auto &y = orbit[static_cast<std::size_t>(p)];
            // Operator numbers from get_orbit count from 1, SymOp from 0. The operator must be the
            // one that made this point, or the reference would be turned the wrong way.
            const auto &R =
                g.SymOp[static_cast<std::size_t>(ops[static_cast<std::size_t>(p)] - 1)].Rot;
            int count = 0;
            std::array<int, 3> codes{};
            lkrn_vec3::Vec3 m{1, 1, 1};
            Site_Position_Constraints(y, g, count, codes, m);
            std::array<int, 6> bc{};
            std::array<float, 6> bm{1, 1, 1, 1, 1, 1};
            std::array<float, 6> betas{0.01f, 0.02f, 0.03f, 0.004f, 0.005f, 0.006f};
            count = 0;
            Site_Beta_Constraints(y, betas, g, count, bc, bm);
            // The table has no entry for y, so the reference at x is turned by R and compared with
            // the ties found directly at y.
            const bool pos_ok = same_span(our_basis(codes, m), turned_positions(pos, R));
            const bool adp_ok = same_span(our_basis(bc, bm), turned_tensors(adp, R));
            if (!pos_ok || !adp_ok) {
                std::ostringstream o;
                o << r[0] << " at " << y[0] << " " << y[1] << " " << y[2] << ": codes " << codes[0]
                  << " " << codes[1] << " " << codes[2] << " x " << m[0] << " " << m[1] << " "
                  << m[2] << (adp_ok ? "" : " (betas)");
                bad.push_back(o.str());
            }
        }
    }
    // Guards against passing because the orbits came out empty or too short.
    EXPECT_GT(points, 20000);
    // Prints at most 40 failures; the size check after the loop still reports the full number.
    for (std::size_t i = 0; i < bad.size() && i < 40; ++i)
        ADD_FAILURE() << bad[i];
    EXPECT_EQ(bad.size(), 0u);
}

} // namespace

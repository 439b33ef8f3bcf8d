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

int rank(Basis m) {
    int r = 0;
    const std::size_t n = m.empty() ? 0 : m[0].size();
    for (std::size_t c = 0; c < n && r < static_cast<int>(m.size()); ++c) {
        std::size_t piv = static_cast<std::size_t>(r);
        for (std::size_t i = piv; i < m.size(); ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[piv][c]))
                piv = i;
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

bool same_span(const Basis &a, const Basis &b) {
    Basis both = a;
    both.insert(both.end(), b.begin(), b.end());
    const int ra = rank(a);
    return ra == static_cast<int>(a.size()) && ra == rank(b) && ra == rank(both);
}

TEST(SiteReference, EveryWyckoffPositionAgreesWithCctbx) {
    const auto rows =
        test_support::read_text_table("refcodes/site_constraints_reference.tsv", '\t');
    ASSERT_EQ(rows.size(), 3972u);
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
        count = 0;
        std::array<int, 6> bc{};
        std::array<float, 6> bm{1, 1, 1, 1, 1, 1};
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

} // namespace

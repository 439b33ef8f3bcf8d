// The little group of k and its irreps, checked as representations: dimensions, the
// orthogonality of the characters and the products of every pair of elements with the
// phase of the lattice translation they leave.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/orbisect/orbisect.h"

namespace ob = lkrn_orbisect;
namespace rt = lkrn_runtime;
using cd = std::complex<double>;

namespace {

// Runs the little group in-process with the listing in memory; the tolerance is restored.
std::string little_group(const std::string &symbol, ob::Vec3f k) {
    // The listing unit has to be open before the call that writes to it. The numbers the tests
    // check stay behind in the ob globals, so each call replaces the results of the one before.
    rt::open_text_unit(ob::Unit_Listing);
    lkrn_math_general::set_epsg(0.001f);
    ob::Little_Group_Irreps(ob::Unit_Listing, k, "XX", symbol, false, nullptr);
    lkrn_math_general::set_epsg_default();
    std::string text = rt::unit_text(ob::Unit_Listing).value_or("");
    rt::close_unit(ob::Unit_Listing);
    return text;
}

// The phase is stored in turns, hence the factor 2π: modulus 1 with phase 0.25 is the value i. The
// row r, column c, irrep j and operator i all count from 1.
cd element(int r, int c, int j, int i) {
    return std::polar(static_cast<double>(ob::irrep_modulus(r, c, j, i)),
                      2 * std::numbers::pi * ob::irrep_phase(r, c, j, i));
}

// The trace of the matrix of irrep j at operator i. Both count from 1, while irrep_dims counts
// from 0.
cd character(int j, int i) {
    cd t = 0;
    for (int r = 1; r <= ob::irrep_dims[static_cast<std::size_t>(j - 1)]; ++r)
        t += element(r, r, j, i);
    return t;
}

// Checks Σ d² = N, the character orthogonality and D(a)D(b) = exp(2πi k·L) D(c).
void check_representations(const ob::Vec3f &k) {
    // Both counts come from the last little_group call, so k must be the vector given to that
    // call.
    const int N = ob::num_gk_ops, nirr = ob::num_irreps;
    int sum = 0;
    for (int j = 0; j < nirr; ++j)
        sum += ob::irrep_dims[static_cast<std::size_t>(j)] *
               ob::irrep_dims[static_cast<std::size_t>(j)];
    // For P n m a, eight irreps of dimension 1 at k = 0 and two of dimension 2 at (0, 0, 1/2) both
    // give 8.
    EXPECT_EQ(sum, N);
    for (int a = 1; a <= nirr; ++a)
        for (int b = 1; b <= nirr; ++b) {
            // The sum over the operators is N for an irrep with itself and 0 for two different
            // ones, so an irrep listed twice fails here.
            cd s = 0;
            for (int i = 1; i <= N; ++i)
                s += character(a, i) * std::conj(character(b, i));
            EXPECT_NEAR(std::abs(s - cd(a == b ? N : 0)), 0.0, 1e-4) << a << " " << b;
        }
    for (int a = 1; a <= N; ++a)
        for (int b = 1; b <= N; ++b) {
            const auto &Ra = ob::gk_rotations[static_cast<std::size_t>(a - 1)];
            const auto &Rb = ob::gk_rotations[static_cast<std::size_t>(b - 1)];
            const auto &ta = ob::gk_translations[static_cast<std::size_t>(a - 1)];
            const auto &tb = ob::gk_translations[static_cast<std::size_t>(b - 1)];
            lkrn_vec3::Mat3i R{};
            // The product of the two operators has rotation Ra·Rb and translation ta + Ra·tb,
            // which is left unreduced because the whole periods in it decide the phase below.
            double t[3];
            for (int r = 0; r < 3; ++r) {
                t[r] = ta[r];
                for (int c = 0; c < 3; ++c) {
                    t[r] += Ra(r, c) * tb[c];
                    for (int l = 0; l < 3; ++l)
                        R(r, c) += Ra(r, l) * Rb(l, c);
                }
            }
            // The product is looked up by its rotation alone, as its translation may differ from
            // the listed one by a lattice vector. Positions count from 1, which leaves 0 for no
            // match.
            int c = 0;
            for (int i = 1; i <= N && c == 0; ++i)
                if (ob::gk_rotations[static_cast<std::size_t>(i - 1)] == R)
                    c = i;
            // A failed ASSERT leaves this helper at once; going on with c = 0 would index before
            // the first translation.
            ASSERT_NE(c, 0);
            double kl = 0;
            for (int r = 0; r < 3; ++r)
                kl += k[r] * (t[r] - ob::gk_translations[static_cast<std::size_t>(c - 1)][r]);
            // With k = (0, 0, 1/2) and one period along c left over, kl is 1/2 and the factor is
            // -1.
            const cd ph = std::polar(1.0, 2 * std::numbers::pi * kl);
            for (int j = 1; j <= nirr; ++j) {
                const int d = ob::irrep_dims[static_cast<std::size_t>(j - 1)];
                for (int r = 1; r <= d; ++r)
                    for (int q = 1; q <= d; ++q) {
                        cd p = 0;
                        for (int l = 1; l <= d; ++l)
                            p += element(r, l, j, a) * element(l, q, j, b);
                        ASSERT_NEAR(std::abs(p - ph * element(r, q, j, c)), 0.0, 1e-4)
                            << "irrep " << j << " elements " << a << "," << b;
                    }
            }
        }
}

} // namespace

TEST(OrbisectIrreps, TableOfGroupsAndVectors) {
    struct Case {
        std::string symbol;
        ob::Vec3f k;
        std::vector<int> dims; // empty: only the representation checks
    };
    // The dimensions are in ascending order, to match the sorted copy below.
    const std::vector<Case> cases{
        {"P n m a", {0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"P n m a", {0, 0, 0.5f}, {2, 2}},
        {"F m -3 m", {0, 0, 0}, {1, 1, 1, 1, 2, 2, 3, 3, 3, 3}},
        {"F m -3 m", {0.5f, 0.5f, 0.5f}, {1, 1, 1, 1, 2, 2}},
        {"P 63", {0, 0, 0}, {1, 1, 1, 1, 1, 1}},
        {"I 41/a m d", {0, 0, 0}, {}},
        {"P 42/m n m", {0.5f, 0.5f, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        little_group(c.symbol, c.k);
        if (!c.dims.empty()) {
            // A copy is sorted, because check_representations still needs irrep_dims in the order
            // of the irreps.
            std::vector<int> dims(ob::irrep_dims.begin(), ob::irrep_dims.begin() + ob::num_irreps);
            std::sort(dims.begin(), dims.end());
            EXPECT_EQ(dims, c.dims);
        }
        check_representations(c.k);
    }
}

TEST(OrbisectIrreps, CosetsAndGenerators) {
    little_group("P 1", {0.1f, 0.2f, 0.3f});
    EXPECT_EQ(ob::num_sg_cosets, 1);
    EXPECT_EQ(ob::num_gk_ops, 1);
    EXPECT_EQ(ob::num_irreps, 1);
    little_group("P -1", {0, 0, 0});
    EXPECT_EQ(ob::num_sg_cosets, 2);
    const std::string text = little_group("P m -3 m", {0, 0, 0});
    EXPECT_EQ(ob::num_sg_cosets, 48);
    EXPECT_EQ(ob::num_gk_ops, 48);
    // The list of coset representatives counts from 1, and the identity comes first.
    EXPECT_EQ(ob::sg_coset_reps[1], ob::Seitz_Identity());
    EXPECT_EQ(ob::num_generators, 5);
    EXPECT_NE(text.find(" The little group can be generated from the following 5 elements:-"),
              std::string::npos);
    // General k: the identity alone, listed without a count.
    const std::string general = little_group("P m -3 m", {0.1f, 0.2f, 0.3f});
    // No rotation of the group except the identity takes (0.1, 0.2, 0.3) to itself plus whole
    // numbers.
    EXPECT_EQ(ob::num_gk_ops, 1);
    EXPECT_NE(general.find(" The little group can be generated from the following elements: "),
              std::string::npos);
}

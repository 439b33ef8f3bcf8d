// Multiplicities, orbits and stabilisers of the Wyckoff representatives of all 230 groups
// against cctbx's site symmetry, and the relations of anisotropic displacement terms
// against numerical null spaces (fixtures from scripts/fixtures/symmetry_sites.py).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/foundation/math_gen.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/library/symmetry/symmetry_test_support.h"

namespace sym = lkrn_crystallographic_symmetry;

using symmetry_test::split;

namespace {

sym::Space_Group_Type site_group(const std::string &text, const char *mode = nullptr) {
    sym::Space_Group_Type g;
    if (mode)
        sym::Set_SpaceGroup(text, g, nullptr, std::nullopt, mode);
    else
        sym::Set_SpaceGroup(text, g);
    EXPECT_FALSE(sym::ERR_Symm) << text << ": " << sym::ERR_Symm_Mess;
    return g;
}

TEST(Orbits, WyckoffRepresentativesOfAllGroupsMatchCctbx) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/wyckoff_sites.txt");
    std::string line, last;
    sym::Space_Group_Type g;
    int count = 0;
    while (std::getline(in, line)) {
        auto f = split(line, '|');
        if (f.at(1) != last) {
            last = f.at(1);
            g = site_group(last, "HAL");
        }
        std::istringstream xs(f.at(5));
        sym::Vec3f x{};
        xs >> x[0] >> x[1] >> x[2];
        const int mult = std::stoi(f.at(3)), order = std::stoi(f.at(4));
        SCOPED_TRACE(f.at(0) + " " + last + " " + f.at(2));
        EXPECT_EQ(sym::get_multip_pos(x, g), mult);
        EXPECT_FLOAT_EQ(sym::get_occ_site(x, g), static_cast<float>(mult) / g.Multiplicity);
        int m = 0;
        std::vector<sym::Vec3f> orbit;
        sym::get_orbit(x, g, m, orbit);
        EXPECT_EQ(m, mult);
        int n = 0;
        sym::get_orbit(x, g, n, orbit, nullptr, true);
        EXPECT_EQ(n * g.Num_Centring, mult);
        int k = 0;
        std::vector<int> ptr;
        std::vector<sym::Vec3f> shift;
        sym::get_stabilizer(x, g, k, ptr, shift);
        EXPECT_EQ(k, order);
        for (int i = 0; i < k; ++i) { // every operator listed fixes the point
            const sym::Vec3f y = sym::applyso(g.SymOp[ptr[i] - 1], x) + shift[i];
            EXPECT_NEAR(std::fabs(y[0] - x[0]) + std::fabs(y[1] - x[1]) + std::fabs(y[2] - x[2]),
                        0.0f, 4e-4f);
        }
        ++count;
    }
    EXPECT_EQ(count, 1731);
}

TEST(Orbits, TolerancesAndOptionsOfTheOrbitRoutines) {
    sym::Space_Group_Type p1 = site_group("P -1");
    lkrn_math_general::set_epsg(0.01f);
    EXPECT_EQ(sym::get_multip_pos({0.0002f, 0, 0}, p1), 1); // tolerance 0.001 inside
    EXPECT_FLOAT_EQ(lkrn_math_general::epsg, 0.01f);        // the caller's value afterwards
    lkrn_math_general::set_epsg_default();
    int m = 0;
    std::vector<sym::Vec3f> orbit;
    std::vector<int> ptr;
    sym::get_orbit({0.0002f, 0, 0}, p1, m, orbit, &ptr);
    EXPECT_EQ(m, 2); // default tolerance
    EXPECT_EQ(ptr[1], 2);
    sym::get_orbit({1.25f, 0, 0}, p1, m, orbit, nullptr, false, true);
    EXPECT_FLOAT_EQ(orbit[0][0], 0.25f);
    EXPECT_FLOAT_EQ(orbit[1][0], -0.25f);

    sym::Space_Group_Type c2 = site_group("C 1 2/m 1");
    std::vector<int> sub{1, 2, 0};
    std::vector<int> idx;
    sym::get_suborbits({0.1f, 0.2f, 0.3f}, c2, sub, m, orbit, idx);
    ASSERT_EQ(m, 4); // centring-related images count as one point
    EXPECT_EQ((std::vector<int>(idx.begin(), idx.begin() + 4)), (std::vector<int>{1, 1, 2, 2}));
    std::vector<int> all;
    for (int i = 1; i <= c2.Multiplicity; ++i)
        all.push_back(i);
    sym::get_suborbits({0.1f, 0.2f, 0.3f}, c2, all, m, orbit, idx, true);
    ASSERT_EQ(m, 8);
    for (int i = 0; i < m; ++i)
        EXPECT_EQ(idx[i], 1);
}

TEST(SiteSymmetry, StabiliserFindsShiftsBeyondOneCell) {
    sym::Space_Group_Type g = site_group("P -1");
    int order = 0;
    std::vector<int> ptr;
    std::vector<sym::Vec3f> shift;
    sym::get_stabilizer({1.5f, 0, -2.0f}, g, order, ptr, shift);
    ASSERT_EQ(order, 2);
    EXPECT_EQ(ptr[1], 2);
    EXPECT_EQ(shift[1], (sym::Vec3f{3, 0, -4}));
    sym::get_stabilizer({0.5006f, 0, 0}, g, order, ptr, shift);
    EXPECT_EQ(order, 1); // the image 0.0012 off
    sym::get_stabilizer({0.5f, 0, 0}, g, order, ptr, shift);
    EXPECT_EQ(order, 2);
    EXPECT_EQ(shift[1], (sym::Vec3f{1, 0, 0}));
}

// Coordinates printed to three or four decimals, as structure files give 1/3, 2/3, 1/6:
// the stabiliser and the multiplicity see the same site, with the multiplicity of the
// International Tables, and order times multiplicity is the general multiplicity.
TEST(SiteSymmetry, StabiliserAndMultiplicityAgreeOnRoundedSites) {
    const struct {
        const char *group;
        sym::Vec3f x;
        int mult;
    } cases[] = {
        {"P 63/m m c", {0.333f, 0.667f, 0.25f}, 2},     // 2c
        {"P 63/m m c", {0.3333f, 0.6667f, 0.0625f}, 4}, // 4f
        {"P 63 m c", {0.333f, 0.667f, 0.382f}, 2},      // 2b (wurtzite)
        {"P 6/m m m", {0.333f, 0.667f, 0.5f}, 2},       // 2d
        {"P -6 c 2", {0.667f, 0.333f, 0.0f}, 2},        // 2e
        {"P 3 m 1", {0.333f, 0.667f, 0.1f}, 1},         // 1b
        {"R -3 m", {0.0f, 0.0f, 0.333f}, 6},            // 6c, hexagonal axes
        {"R -3 m", {0.333f, 0.667f, 0.167f}, 3},        // 3b by a centring vector
        {"P m -3 m", {0.5f, 0.0f, 0.0f}, 3},            // 3d, exact
        {"F d -3 m", {0.125f, 0.125f, 0.125f}, 8},      // 8a, exact
        {"P -1", {0.5003f, 0.0f, 0.0f}, 1},             // 0.0006 off the centre
        {"P 63/m m c", {0.33f, 0.67f, 0.25f}, 6},       // 0.003 off: on the mirror only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        const sym::Space_Group_Type g = site_group(c.group);
        const int m = sym::get_multip_pos(c.x, g);
        int order = 0;
        std::vector<int> ptr;
        std::vector<sym::Vec3f> shift;
        sym::get_stabilizer(c.x, g, order, ptr, shift);
        EXPECT_EQ(m, c.mult);
        EXPECT_EQ(order * m, g.Multiplicity) << "order " << order;
    }
}

// The codes and multipliers span the same space as the numerical null space.
TEST(SiteSymmetry, DisplacementRelationsMatchNullSpacesOfAllRotations) {
    std::map<std::string, std::pair<int, std::vector<double>>> ref;
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/symmetry/b_null_spaces.txt");
    std::string line;
    while (std::getline(in, line)) {
        auto f = split(line, '|');
        std::vector<double> p;
        std::istringstream ps(f.at(2));
        double v;
        while (ps >> v)
            p.push_back(v);
        ref[f.at(0)] = {std::stoi(f.at(1)), p};
    }
    ASSERT_EQ(ref.size(), 64u);
    int checked = 0;
    for (int k = 0; k < 36; ++k)
        for (int sign : {1, -1}) {
            sym::Symmetry_Operator_Type op;
            std::string key;
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) {
                    op.Rot[i][j] = sign * sym::Rot_Table[k][i][j];
                    key += (key.empty() ? "" : " ") + std::to_string(op.Rot[i][j]);
                }
            SCOPED_TRACE(key);
            std::array<int, 6> codes{};
            std::array<float, 6> mult{};
            sym::sym_b_relations_op(op, codes, mult);
            ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
            // basis: one vector per free term
            std::vector<std::array<double, 6>> basis;
            for (int f = 0; f < 6; ++f) {
                if (codes[f] != f + 1 || mult[f] != 1.0f)
                    continue;
                std::array<double, 6> b{};
                for (int t = 0; t < 6; ++t)
                    if (codes[t] == f + 1)
                        b[t] = mult[t];
                basis.push_back(b);
            }
            const auto &[nullity, proj] = ref.at(key);
            ASSERT_EQ(static_cast<int>(basis.size()), nullity);
            // each basis vector lies in the null space: P b = b
            for (const auto &b : basis)
                for (int r = 0; r < 6; ++r) {
                    double pb = 0;
                    for (int c = 0; c < 6; ++c)
                        pb += proj[r * 6 + c] * b[c];
                    EXPECT_NEAR(pb, b[r], 1e-5);
                }
            ++checked;
        }
    EXPECT_EQ(checked, 72);
}

TEST(SiteSymmetry, DisplacementRelationsOfWorkedOperators) {
    struct Case {
        const char *op;
        std::array<int, 6> codes;
        std::array<float, 6> mult;
    };
    const Case cases[] = {
        {"x,y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1}},
        {"-x,-y,z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 0, 0}},
        {"-x,y,-z", {1, 2, 3, 4, 5, 6}, {1, 1, 1, 0, 1, 0}},
        {"-y,x,z", {1, 1, 3, 4, 5, 6}, {1, 1, 1, 0, 0, 0}},      // b13 = b23 = 0
        {"-y,x-y,z", {1, 1, 3, 1, 5, 6}, {1, 1, 1, 0.5f, 0, 0}}, // b11 = b22 = 2 b12
        {"z,x,y", {1, 1, 1, 4, 4, 4}, {1, 1, 1, 1, 1, 1}},
    };
    for (const Case &c : cases) {
        std::array<int, 6> codes{};
        std::array<float, 6> mult{};
        sym::sym_b_relations_st(c.op, codes, mult);
        EXPECT_FALSE(sym::ERR_Symm) << c.op;
        EXPECT_EQ(codes, c.codes) << c.op;
        EXPECT_EQ(mult, c.mult) << c.op;
    }
}

// Operators that are no symmetry of a crystal, and texts that do not read, give no relations
// and say why; a rotation that never repeats overflowed the exact elimination before.
TEST(SiteSymmetry, DisplacementRelationsRefuseWhatIsNoCrystalRotation) {
    const std::pair<const char *, const char *> cases[] = {
        {"-8x-y+6z,6x+y+z,4y+8z",
         " The operator is no crystallographic rotation: -8x-y+6z,6x+y+z,4y+8z"},
        {"x+y,y,z", " The operator is no crystallographic rotation: x+y,y,z"}, // a shear
        {"2x,y,z", " The operator is no crystallographic rotation: 2x,y,z"},
        {"x,y", " Blank operator field"},
        {"x,y,q", " Invalid character... q in operator string"},
    };
    for (const auto &[op, message] : cases) {
        std::array<int, 6> codes{};
        std::array<float, 6> mult{};
        sym::sym_b_relations_st(op, codes, mult);
        EXPECT_TRUE(sym::ERR_Symm) << op;
        EXPECT_EQ(sym::ERR_Symm_Mess, message) << op;
        EXPECT_EQ(codes, (std::array<int, 6>{1, 2, 3, 4, 5, 6})) << op;
        EXPECT_EQ(mult, (std::array<float, 6>{1, 1, 1, 1, 1, 1})) << op;
    }
    // Rotations of finite order in a basis of larger entries are still solved.
    std::array<int, 6> codes{};
    std::array<float, 6> mult{};
    sym::sym_b_relations_st("x+9y,-y,z", codes, mult);
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
}

} // namespace

// The site group of (1/2,0,1/2) in P 1 2/m 1: the mirror needs no shift, the two-fold and
// the inversion need (1,0,1); the list runs by shift, then by operator number.
TEST(SiteSymmetry, StabiliserListsOperatorsByShiftThenNumber) {
    sym::Space_Group_Type g = site_group("P 1 2/m 1");
    ASSERT_EQ(g.Multiplicity, 4);
    std::map<std::string, int> number;
    for (int i = 0; i < g.Multiplicity; ++i)
        number[g.SymopSymb[i]] = i + 1;
    const int two = number.at("-x,y,-z"), inv = number.at("-x,-y,-z"), mirror = number.at("x,-y,z");
    int order = 0;
    std::vector<int> ptr;
    std::vector<sym::Vec3f> shift;
    sym::get_stabilizer({0.5f, 0, 0.5f}, g, order, ptr, shift);
    ASSERT_EQ(order, 4);
    EXPECT_EQ(ptr[0], 1);
    EXPECT_EQ(ptr[1], mirror);
    EXPECT_EQ(shift[1], (sym::Vec3f{0, 0, 0}));
    EXPECT_EQ(ptr[2], std::min(two, inv));
    EXPECT_EQ(ptr[3], std::max(two, inv));
    EXPECT_EQ(shift[2], (sym::Vec3f{1, 0, 1}));
    EXPECT_EQ(shift[3], (sym::Vec3f{1, 0, 1}));
}

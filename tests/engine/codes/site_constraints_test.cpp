// The site routines of the symmetry constraints: positions, anisotropic terms
// and moments, against cctbx's free-parameter counts on every Wyckoff position,
// numpy's free moment subspaces and hand cases.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/codes/symmetry_constraints.h"
#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/support/unit_capture.h"

namespace sc = lkrn_symmetry_constraints;
namespace cs = lkrn_crystallographic_symmetry;
using Vec3f = lkrn_vec3::Vec3;

namespace {

std::string data_file(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/codes/" + name;
}

const cs::Space_Group_Type &group(const std::string &symbol, bool hall = false) {
    static std::map<std::string, cs::Space_Group_Type> cache;
    auto it = cache.find(symbol);
    if (it == cache.end()) {
        cs::Space_Group_Type g;
        if (hall)
            cs::Set_SpaceGroup(symbol, g, nullptr, std::nullopt, "HAL");
        else
            cs::Set_SpaceGroup(symbol, g);
        it = cache.emplace(symbol, std::move(g)).first;
    }
    return it->second;
}

std::vector<std::string> split(const std::string &s, char sep) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string w; std::getline(in, w, sep);)
        out.push_back(w);
    return out;
}

template <std::size_t N> std::vector<double> numbers(const std::string &s) {
    std::vector<double> v;
    std::stringstream in(s);
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

int number_of(float c) {
    return lkrn_codewords::Split_Codeword(c).n;
}
float mult_of(float c) {
    return lkrn_codewords::Split_Codeword(c).m;
}

} // namespace

namespace {

// Integer inverse of a rotation (determinant +-1).
cs::Rot3 inverse(const cs::Rot3 &r) {
    cs::Rot3 a{};
    const int det = r(0, 0) * (r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1)) -
                    r(0, 1) * (r(1, 0) * r(2, 2) - r(1, 2) * r(2, 0)) +
                    r(0, 2) * (r(1, 0) * r(2, 1) - r(1, 1) * r(2, 0));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            a(i, j) = (r(i1, j1) * r(i2, j2) - r(i1, j2) * r(i2, j1)) / det;
        }
    return a;
}

struct Site_Check {
    int n_xyz = 0, n_adp = 0;
    double off = 0.0, bad_b = 0.0;
    Vec3f code{};
};

// Codes of one point y = g(x) + L of the orbit of the fixture's point x, with
// moved points mapped back by g to be tested against the special operator of x.
Site_Check check_point(const cs::Space_Group_Type &g, const Vec3f &x, const Vec3f &y,
                       const cs::Symmetry_Operator_Type &op_g, const std::vector<double> &S,
                       std::mt19937 &rng) {
    std::uniform_real_distribution<float> shift(-0.05f, 0.05f);
    Site_Check r;
    int lcode = 3;
    r.code = {11.0f, 21.0f, 31.0f};
    sc::Get_atompos_ctr(y, g, lcode, r.code);
    std::set<int> free_pos;
    for (int i = 0; i < 3; ++i)
        if (number_of(r.code[i]) != 0)
            free_pos.insert(number_of(r.code[i]));
    r.n_xyz = static_cast<int>(free_pos.size());
    std::array<float, 4> s{};
    for (auto &v : s)
        v = shift(rng);
    Vec3f moved = y;
    for (int i = 0; i < 3; ++i)
        moved[i] += mult_of(r.code[i]) * s[static_cast<std::size_t>(number_of(r.code[i]))];
    // Back to the neighbourhood of x: x' = g^-1 (moved - L - t), L = y - g(x).
    const Vec3f gx = cs::applyso(op_g, x);
    const cs::Rot3 ri = inverse(op_g.Rot);
    Vec3f back{};
    for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        for (int j = 0; j < 3; ++j)
            v += ri(i, j) * (moved[j] - (y[j] - gx[j]) - op_g.Tr[j]);
        back[i] = static_cast<float>(v);
    }
    for (int i = 0; i < 3; ++i) {
        double v = S[9 + i];
        for (int j = 0; j < 3; ++j)
            v += S[3 * i + j] * back[j];
        r.off = std::max(r.off, std::fabs(v - back[i]));
    }
    // Betas: numbers 4..9.
    lcode = 9;
    std::array<float, 6> beta = {0.011f, 0.012f, 0.013f, 0.001f, 0.002f, 0.003f};
    std::array<float, 6> bcode = {41, 51, 61, 71, 81, 91};
    sc::get_atombet_ctr(y, beta, g, lcode, bcode);
    std::set<int> free_b;
    for (float c : bcode)
        if (number_of(c) != 0)
            free_b.insert(number_of(c));
    r.n_adp = static_cast<int>(free_b.size());
    std::array<float, 10> q{};
    for (auto &v : q)
        v = shift(rng);
    std::array<float, 6> b6{};
    for (int i = 0; i < 6; ++i)
        b6[i] = mult_of(bcode[i]) * q[static_cast<std::size_t>(number_of(bcode[i]))];
    const float B[3][3] = {{b6[0], b6[3], b6[4]}, {b6[3], b6[1], b6[5]}, {b6[4], b6[5], b6[2]}};
    const auto stab = sc::Find_Site_Stabilizer(lkrn_math_general::modulo_lat(y), g);
    for (int k = 2; k <= stab.Order; ++k) {
        const auto &R = g.SymOp[static_cast<std::size_t>(stab.Ops[k - 1] - 1)].Rot;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) {
                double v = 0.0;
                for (int a = 0; a < 3; ++a)
                    for (int b = 0; b < 3; ++b)
                        v += R(i, a) * B[a][b] * R(j, b);
                r.bad_b = std::max(r.bad_b, std::fabs(v - B[i][j]));
            }
    }
    return r;
}

} // namespace

// Every Wyckoff position of cctbx's tables (230 groups, R groups also on
// rhombohedral axes, and every other setting of its symbol list: monoclinic
// unique axes and cells, orthorhombic permutations, second origins), on every
// point of its orbit: as many free coordinates
// and betas as cctbx counts, shifts through the codes keep the point on its
// site, and the tensor built from the codes is invariant under the site.
TEST(Site_Constraints, EveryWyckoffPositionAgreesWithCctbx) {
    std::ifstream in(data_file("wyckoff_site_constraints.txt"));
    ASSERT_TRUE(in.good());
    std::mt19937 rng(58);
    int positions = 0, points = 0;
    std::vector<std::string> failures;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split(line, '|');
        ASSERT_EQ(f.size(), 6u) << line;
        const bool hm = f[0].rfind("HM:", 0) == 0;
        const auto &g = hm ? group(f[0].substr(3)) : group(f[0], true);
        ASSERT_GT(g.Multiplicity, 0) << f[0];
        const auto xv = numbers<3>(f[2]);
        const Vec3f x = {static_cast<float>(xv[0]), static_cast<float>(xv[1]),
                         static_cast<float>(xv[2])};
        const int n_xyz = std::stoi(f[3]), n_adp = std::stoi(f[4]);
        const auto S = numbers<12>(f[5]);
        ++positions;
        int mult = 0;
        std::vector<Vec3f> orbit;
        std::vector<int> op_ptr;
        cs::get_orbit(x, g, mult, orbit, &op_ptr);
        for (int p = 0; p < mult; ++p) {
            ++points;
            const auto &op_g = g.SymOp[static_cast<std::size_t>(op_ptr[p] - 1)];
            const auto r = check_point(g, x, orbit[static_cast<std::size_t>(p)], op_g, S, rng);
            if (r.n_xyz != n_xyz || r.off > 1e-5 || r.n_adp != n_adp || r.bad_b > 1e-5) {
                std::ostringstream m;
                const auto &y = orbit[static_cast<std::size_t>(p)];
                m << f[0] << " " << f[1] << " point (" << y[0] << " " << y[1] << " " << y[2]
                  << "): xyz " << r.n_xyz << "/" << n_xyz << " off " << r.off << " codes "
                  << r.code[0] << " " << r.code[1] << " " << r.code[2] << "; betas " << r.n_adp
                  << "/" << n_adp << " off " << r.bad_b;
                failures.push_back(m.str());
            }
        }
    }
    EXPECT_GT(positions, 3400);
    EXPECT_GT(points, positions);
    for (std::size_t i = 0; i < failures.size() && i < 60; ++i)
        ADD_FAILURE() << failures[i];
    EXPECT_EQ(failures.size(), 0u);
}

// Constants printed to three decimals (1/3 as 0.333, 1/6 as 0.167): the position is counted
// on its site by its multiplicity and by its stabiliser alike, so the codes hold as many
// free coordinates and betas as cctbx gives the point and keep it there (within the 0.0005
// the rounding put it off the site).
TEST(Site_Constraints, RoundedConstantsKeepTheirSites) {
    std::ifstream in(data_file("wyckoff_rounded_sites.txt"));
    ASSERT_TRUE(in.good());
    std::mt19937 rng(59);
    int positions = 0;
    std::vector<std::string> failures;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split(line, '|');
        ASSERT_EQ(f.size(), 7u) << line;
        const bool hm = f[0].rfind("HM:", 0) == 0;
        const auto &g = hm ? group(f[0].substr(3)) : group(f[0], true);
        const auto xv = numbers<3>(f[2]);
        const Vec3f x = {static_cast<float>(xv[0]), static_cast<float>(xv[1]),
                         static_cast<float>(xv[2])};
        const int n_xyz = std::stoi(f[3]), n_adp = std::stoi(f[4]), want = std::stoi(f[6]);
        const auto S = numbers<12>(f[5]);
        ++positions;
        const int m = cs::get_multip_pos(x, g);
        const int order = sc::Find_Site_Stabilizer(lkrn_math_general::modulo_lat(x), g).Order;
        if (m != want || order * m != g.Multiplicity)
            failures.push_back(f[0] + " " + f[1] + ": multiplicity " + std::to_string(m) +
                               ", stabiliser order " + std::to_string(order));
        int mult = 0;
        std::vector<Vec3f> orbit;
        std::vector<int> op_ptr;
        cs::get_orbit(x, g, mult, orbit, &op_ptr);
        for (int p = 0; p < mult; ++p) {
            const auto &op_g = g.SymOp[static_cast<std::size_t>(op_ptr[p] - 1)];
            const auto r = check_point(g, x, orbit[static_cast<std::size_t>(p)], op_g, S, rng);
            if (r.n_xyz != n_xyz || r.off > 2e-3 || r.n_adp != n_adp || r.bad_b > 1e-5) {
                std::ostringstream o;
                const auto &y = orbit[static_cast<std::size_t>(p)];
                o << f[0] << " " << f[1] << " point (" << y[0] << " " << y[1] << " " << y[2]
                  << "): xyz " << r.n_xyz << "/" << n_xyz << " off " << r.off << "; betas "
                  << r.n_adp << "/" << n_adp;
                failures.push_back(o.str());
            }
        }
    }
    EXPECT_GT(positions, 80);
    for (std::size_t i = 0; i < failures.size() && i < 40; ++i)
        ADD_FAILURE() << failures[i];
    EXPECT_EQ(failures.size(), 0u);
}

// The position rules one by one, codewords as the control file gives them.
TEST(Site_Constraints, PositionTiesByLocation) {
    struct Case {
        const char *group;
        Vec3f x;
        Vec3f code;
        int lcode;
        Vec3f want;
        int lcode_after;
    };
    const Case cases[] = {
        // General position: own codewords kept, the unnumbered numbered in x, y, z order.
        {"P 1", {0.1f, 0.2f, 0.3f}, {0.5f, 1.0f, 0.0f}, 5, {60.5f, 71.0f, 0.0f}, 7},
        // x,x,x: y's new number is used up, z follows x.
        {"P 21 3", {0.1f, 0.1f, 0.1f}, {11.0f, 0.5f, 0.0f}, 1, {11.0f, 11.0f, 11.0f}, 2},
        // Mirror x,-x,z: y = -x, z free.
        {"P 4 m m", {0.2f, 0.8f, 0.3f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, -11.0f, 31.0f}, 3},
        // Mirror 2x,x,z: y = x/2.
        {"P 6 m m", {0.4f, 0.2f, 0.3f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 10.5f, 31.0f}, 3},
        // 0,y,y and 0,y,-y: x fixed, z = +-y.
        {"P m -3 m", {0.0f, 0.2f, 0.2f}, {11.0f, 21.0f, 31.0f}, 3, {0.0f, 21.0f, 21.0f}, 3},
        {"P m -3 m", {0.0f, 0.2f, 0.8f}, {11.0f, 21.0f, 31.0f}, 3, {0.0f, 21.0f, -21.0f}, 3},
        // x,y,y: z is tied to y although x is free.
        {"P m -3 m", {0.1f, 0.2f, 0.2f}, {11.0f, 21.0f, 31.0f}, 3, {11.0f, 21.0f, 21.0f}, 3},
        // Inversion centre.
        {"P -1", {0.5f, 0.5f, 0.0f}, {11.0f, 21.0f, 31.0f}, 3, {0.0f, 0.0f, 0.0f}, 3},
        // x,x,z with x not refined: y follows into the fixed value.
        {"P m -3 m", {0.1f, 0.1f, 0.2f}, {0.0f, 21.0f, 31.0f}, 3, {0.0f, 0.0f, 31.0f}, 3},
        // Multipliers without numbers take new ones in turn.
        {"P 1", {0.1f, 0.2f, 0.3f}, {1.0f, 1.0f, 1.0f}, 7, {81.0f, 91.0f, 101.0f}, 10},
        // x,2x,z: y takes x's number with twice its multiplier; 2x,x,z half of it.
        {"P 6/m m m", {0.2f, 0.4f, 0.3f}, {11.5f, 21.0f, 31.0f}, 3, {11.5f, 13.0f, 31.0f}, 3},
        {"P 6/m m m", {0.4f, 0.2f, 0.3f}, {12.0f, 21.0f, 31.0f}, 3, {12.0f, 11.0f, 31.0f}, 3},
    };
    for (const auto &c : cases) {
        int lcode = c.lcode;
        Vec3f code = c.code;
        sc::Get_atompos_ctr(c.x, group(c.group), lcode, code);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(code[i], c.want[i], 1e-4) << c.group << " coordinate " << i;
        EXPECT_EQ(lcode, c.lcode_after) << c.group;
    }
}

// Atoms a little off a -4, -3 or -6 point, within the tolerance that counts them on it:
// no coordinate is left free, whichever way the offsets add up.
TEST(Site_Constraints, NearRotoinversionCentresNothingIsFree) {
    const struct {
        const char *group;
        Vec3f x;
        int mult; // of the point, International Tables
    } cases[] = {
        {"P -4", {0.5004f, 0.4996f, 0.4996f}, 1},      // 1d
        {"P -4", {-0.0002f, -0.0004f, -0.0004f}, 1},   // 1a
        {"I -4", {0.0003f, 0.5005f, 0.2496f}, 2},      // 2c
        {"P 42/m", {0.4996f, 0.4996f, 0.2504f}, 2},    // 2f
        {"P -6", {0.3336f, 0.6664f, 0.5004f}, 1},      // 1f
        {"P 63/m", {0.3333f, 0.6667f, 0.2504f}, 2},    // 2c
        {"P -3", {0.0004f, 0.0004f, 0.5004f}, 1},      // 1b
        {"I -4 3 d", {0.3755f, 0.0004f, 0.2496f}, 12}, // 12a
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        const auto &g = group(c.group);
        EXPECT_EQ(cs::get_multip_pos(c.x, g), c.mult);
        int lcode = 3;
        Vec3f code = {11, 21, 31};
        sc::Get_atompos_ctr(c.x, g, lcode, code);
        EXPECT_EQ(code, (Vec3f{0, 0, 0}));
    }
}

// The anisotropic cases by site: values follow their masters, codes as asked.
TEST(Site_Constraints, BetaTiesBySite) {
    struct Case {
        const char *group;
        Vec3f x;
        std::array<float, 6> code;
        std::array<float, 6> want_code;
        std::array<float, 6> want_beta;
    };
    const std::array<float, 6> beta = {0.011f, 0.012f, 0.013f, 0.001f, 0.002f, 0.003f};
    const Case cases[] = {
        // General position, case abcdef: new numbers, multiplier 1 whatever was given.
        {"P 1", {0.1f, 0.2f, 0.3f}, {1, 0.5f, 1, -2, 1, 1}, {51, 61, 71, 81, 91, 101}, beta},
        // Cubic site: aaa000.
        {"P m -3 m",
         {0, 0, 0},
         {11, 21, 31, 41, 51, 61},
         {11, 11, 11, 0, 0, 0},
         {0.011f, 0.011f, 0.011f, 0, 0, 0}},
        // Sixfold axis: aaca00, beta12 = beta11/2.
        {"P 6/m m m",
         {0, 0, 0.2f},
         {11, 21, 31, 41, 51, 61},
         {11, 11, 31, 10.5f, 0, 0},
         {0.011f, 0.011f, 0.013f, 0.0055f, 0, 0}},
        // Nothing refined: nothing changes.
        {"P m -3 m", {0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, beta},
        // A tied term the user left fixed keeps codeword 0 and takes its master's value.
        {"P m -3 m",
         {0, 0, 0},
         {11, 0, 31, 0, 0, 0},
         {11, 0, 11, 0, 0, 0},
         {0.011f, 0.011f, 0.011f, 0, 0, 0}},
        // A term tied to an unrefined master is fixed too, not numbered on its own.
        {"P m -3 m",
         {0, 0, 0},
         {0, 21, 31, 0, 0, 0},
         {0, 0, 0, 0, 0, 0},
         {0.011f, 0.011f, 0.011f, 0, 0, 0}},
        // Pnma 4c (mirror y = 1/4): abc0e0.
        {"P n m a",
         {0.1876f, 0.25f, 0.1670f},
         {11, 21, 31, 41, 51, 61},
         {11, 21, 31, 0, 51, 0},
         {0.011f, 0.012f, 0.013f, 0, 0.002f, 0}},
    };
    for (const auto &c : cases) {
        int lcode = 4;
        auto b = beta;
        auto code = c.code;
        sc::get_atombet_ctr(c.x, b, group(c.group), lcode, code);
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(code[i], c.want_code[i], 1e-4) << c.group << " term " << i;
            EXPECT_NEAR(b[i], c.want_beta[i], 1e-7) << c.group << " term " << i;
        }
    }
    // A tetragonal axis with multipliers alone: six numbers handed out first,
    // the counter stays at the last.
    int lcode = 4;
    auto b = beta;
    std::array<float, 6> code = {1, 1, 1, 1, 1, 1};
    sc::get_atombet_ctr({0, 0, 0.2f}, b, group("P 4/m m m"), lcode, code);
    const std::array<float, 6> want = {51, 51, 71, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(code[i], want[i], 1e-4) << "term " << i;
    EXPECT_EQ(lcode, 10);
}

TEST(Site_Constraints, BisoToBetasAgreesWithCctbx) {
    std::ifstream in(data_file("moment_constraints.txt"));
    int seen = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("beta ", 0) != 0)
            continue;
        const auto halves = split(line.substr(5), '|');
        const auto head = numbers<7>(halves[0]);
        const auto want = numbers<6>(halves[1]);
        lkrn_crystal_metrics::Cell_Type cell;
        lkrn_crystal_metrics::set_crystal_cell(
            {static_cast<float>(head[0]), static_cast<float>(head[1]), static_cast<float>(head[2])},
            {static_cast<float>(head[3]), static_cast<float>(head[4]), static_cast<float>(head[5])},
            cell);
        std::array<float, 6> b{}, c{};
        sc::Biso_To_Betas(cell, static_cast<float>(head[6]), 31.0f, b, c);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(b[i], want[i], 2e-7 + 1e-5 * std::fabs(want[i])) << "term " << i;
        EXPECT_EQ(c, (std::array<float, 6>{31, 1, 1, 1, 1, 1}));
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    // Cubic a = 5, B = 1: 1/(4·25) on the diagonal; codeword 0 fixes all six.
    lkrn_crystal_metrics::Cell_Type cubic;
    lkrn_crystal_metrics::set_crystal_cell({5, 5, 5}, {90, 90, 90}, cubic);
    std::array<float, 6> b{}, c{};
    sc::Biso_To_Betas(cubic, 1.0f, 0.0f, b, c);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(b[i], i < 3 ? 0.01f : 0.0f, 1e-7);
    EXPECT_EQ(c, (std::array<float, 6>{}));
}

namespace {

// The magnetic operators of one group of the fixture, every one listed.
sc::Magnetic_Symmetry_K_Type magnetic_group(const std::string &name) {
    sc::Magnetic_Symmetry_K_Type m;
    lkrn_magnetic_symmetry::Init_Magnetic_Symmetry_K(m);
    std::ifstream in(data_file("moment_constraints.txt"));
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("op " + name + " ", 0) != 0)
            continue;
        const auto v = numbers<21>(line.substr(4 + name.size()));
        cs::Symmetry_Operator_Type op;
        lkrn_magnetic_symmetry::Magnetic_Rotation_Type mr;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                op.Rot(i, j) = static_cast<int>(v[3 * i + j]);
                mr.Rot(i, j) = static_cast<int>(v[12 + 3 * i + j]);
            }
            op.Tr[i] = static_cast<float>(v[9 + i]);
        }
        m.SymOp.push_back(op);
        m.SymopSymb.push_back(cs::get_symsymbi(op.Rot, op.Tr));
        m.MSymOp.push_back({mr});
        m.MSymopSymb.push_back({"m"});
    }
    m.Multip = m.NumOps = static_cast<int>(m.SymOp.size());
    return m;
}

} // namespace

// Moments on the sites of LaMnO3 (Pn'ma') and NiO: codes as the files'
// symmetry forms, free subspaces as numpy's null spaces.
TEST(Site_Constraints, MomentTiesOnMagneticSites) {
    struct Case {
        const char *group;
        const char *label;
        Vec3f want;
    };
    const Case cases[] = {
        {"LaMnO3", "Mn", {11, 21, 31}}, {"LaMnO3", "La", {0, 21, 0}}, {"LaMnO3", "O1", {0, 21, 0}},
        {"LaMnO3", "O2", {11, 21, 31}}, {"NiO", "Ni", {11, 11, 31}},  {"NiO", "O", {0, 0, 0}},
        {"NiO", "G", {11, 21, 31}},
    };
    std::map<std::string, std::string> site_lines;
    {
        std::ifstream in(data_file("moment_constraints.txt"));
        for (std::string line; std::getline(in, line);)
            if (line.rfind("site ", 0) == 0) {
                const auto w = split(line, ' ');
                site_lines[w[1] + " " + w[2]] = line;
            }
    }
    for (const auto &c : cases) {
        const auto mg = magnetic_group(c.group);
        ASSERT_GT(mg.Multip, 0);
        const auto f = split(site_lines.at(std::string(c.group) + " " + c.label), '|');
        ASSERT_EQ(f.size(), 4u);
        const auto head = split(f[0], ' ');
        const Vec3f x = {std::stof(head[3]), std::stof(head[4]), std::stof(head[5])};
        const int dim = std::stoi(f[2]);
        const auto basis = numbers<9>(f[3]);
        Vec3f m = {2.0f, 3.0f, 4.0f};
        Vec3f code = {11, 21, 31};
        int lcode = 3;
        sc::Get_moment_ctr(x, m, mg, lcode, code);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(code[i], c.want[i], 1e-4) << c.group << " " << c.label << " " << i;
        std::set<int> free;
        for (int i = 0; i < 3; ++i)
            if (number_of(code[i]) != 0)
                free.insert(number_of(code[i]));
        EXPECT_EQ(static_cast<int>(free.size()), dim) << c.group << " " << c.label;
        // The moment left lies in the free subspace: its part outside the basis is 0.
        std::array<double, 3> rest = {m[0], m[1], m[2]};
        for (int b = 0; b < dim; ++b) {
            double dot = 0;
            for (int i = 0; i < 3; ++i)
                dot += rest[i] * basis[3 * b + i];
            for (int i = 0; i < 3; ++i)
                rest[i] -= dot * basis[3 * b + i];
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(rest[i], 0.0, 1e-6) << c.group << " " << c.label;
    }
    // Nothing refined: nothing changes.
    Vec3f m = {2, 3, 4}, code = {0, 0, 0};
    int lcode = 0;
    sc::Get_moment_ctr({0, 0, 0}, m, magnetic_group("NiO"), lcode, code);
    EXPECT_EQ(m[0], 2.0f);
    EXPECT_EQ(code[0], 0.0f);
    // Operators listed without their moment matrices say nothing: all free.
    auto bare = magnetic_group("NiO");
    bare.MSymOp.resize(1);
    code = {11, 21, 31};
    lcode = 3;
    sc::Get_moment_ctr({0, 0, 0}, m, bare, lcode, code);
    EXPECT_EQ(code, (Vec3f{11, 21, 31}));
}

// Every magnetic site of cctbx's Wyckoff positions (all settings of its symbol list, every
// orbit point, every time reversal the site group allows): as many numbered components as
// numpy's free moments, and every moment the codes build left unchanged by the site. The sum
// of the one test vector saw ties the site does not make (2' along [110]: (10, -10, 10),
// (u,-u,w) tied as (u,-u,u); 2' along [011] in P4'32': x = 17 y).
TEST(Site_Constraints, EveryMagneticSiteAgreesWithTheFreeMoments) {
    std::ifstream in(data_file("moment_sites.txt"));
    ASSERT_TRUE(in.good());
    std::mt19937 rng(61);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    int sites = 0;
    std::vector<std::string> failures;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = split(line, '|');
        ASSERT_EQ(f.size(), 5u) << line;
        const int order = std::stoi(f[2]), free = std::stoi(f[4]);
        const auto mats = numbers<9>(f[3]);
        ASSERT_EQ(static_cast<int>(mats.size()), 9 * (order - 1)) << line;
        sc::Magnetic_Symmetry_K_Type mg;
        lkrn_magnetic_symmetry::Init_Magnetic_Symmetry_K(mg);
        sc::Site_Stabilizer_Type stab;
        stab.Order = order;
        std::vector<std::array<int, 9>> acting;
        for (int k = 0; k < order; ++k) {
            lkrn_magnetic_symmetry::Magnetic_Rotation_Type mr;
            std::array<int, 9> a{};
            for (int i = 0; i < 9; ++i)
                a[static_cast<std::size_t>(i)] =
                    k == 0 ? (i % 4 == 0) : static_cast<int>(mats[9 * (k - 1) + i]);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    mr.Rot(i, j) = a[static_cast<std::size_t>(3 * i + j)];
            mg.SymOp.emplace_back();
            mg.SymopSymb.emplace_back("x,y,z");
            mg.MSymOp.push_back({mr});
            mg.MSymopSymb.push_back({"m"});
            stab.Ops[static_cast<std::size_t>(k)] = k + 1;
            if (k > 0)
                acting.push_back(a);
        }
        mg.Multip = mg.NumOps = order;
        ++sites;
        Vec3f m = {1.0f, 2.0f, 3.0f}, code = {11, 21, 31};
        int lcode = 3;
        sc::Get_moment_ctr({0, 0, 0}, m, mg, lcode, code, stab);
        std::set<int> numbered;
        for (int i = 0; i < 3; ++i)
            if (number_of(code[i]) != 0)
                numbered.insert(number_of(code[i]));
        // A tie factor of 10 or more would spill into the number: room for that too.
        std::array<float, 10> p{};
        for (auto &v : p)
            v = value(rng);
        std::array<double, 3> u{};
        for (int i = 0; i < 3; ++i)
            u[static_cast<std::size_t>(i)] =
                mult_of(code[i]) * p[static_cast<std::size_t>(number_of(code[i]))];
        double off = 0.0;
        for (const auto &a : acting)
            for (int i = 0; i < 3; ++i) {
                double v = 0.0;
                for (int j = 0; j < 3; ++j)
                    v += a[static_cast<std::size_t>(3 * i + j)] * u[static_cast<std::size_t>(j)];
                off = std::max(off, std::fabs(v - u[static_cast<std::size_t>(i)]));
            }
        if (static_cast<int>(numbered.size()) != free || off > 1e-5)
            failures.push_back(f[0] + " " + f[1] + ": free " + std::to_string(numbered.size()) +
                               "/" + std::to_string(free) + ", off " + std::to_string(off));
    }
    EXPECT_GT(sites, 400);
    for (std::size_t i = 0; i < failures.size() && i < 40; ++i)
        ADD_FAILURE() << failures[i];
    EXPECT_EQ(failures.size(), 0u);
}

// The debug lines of the position routine: operator text from column 20, the
// element symbol from column 55, the codes from column 90.
TEST(Site_Constraints, PositionDebugLines) {
    const auto lines = lkrn_test_support::capture([](int u) {
        int lcode = 3;
        Vec3f code = {11, 21, 31};
        sc::Get_atompos_ctr({0.1f, 0.1f, 0.2f}, group("P m -3 m"), lcode, code, std::nullopt, u);
    });
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], " => Atom Position:   0.10000   0.10000   0.20000");
    EXPECT_EQ(lines[2], " => List of symmetry element of the stabilizer without identity:");
    EXPECT_EQ(lines[3].substr(0, 19), "     Operator  2:  ");
    EXPECT_EQ(lines[3].substr(19, 5), "y,x,z");
    EXPECT_EQ(lines[3].substr(54, 7), "m x,x,z");
    EXPECT_EQ(lines[3].substr(89), "  ssymb:    a    a    c");
    EXPECT_EQ(lines[4], "     Codes positions:    11.0000   11.0000   31.0000");
    EXPECT_EQ(lines[5], "     Codes   string : (   a  a  c )");
}

// The fast tables and the derivative-free nuclear sum: the table against
// cctbx's form factors, hand values of one atom, the stored parts, the
// centric sums and the size check; the sums of a whole range from rows of
// phases against plain double sums, against the sums one reflection at a
// time and against cctbx's direct sums (fixtures of
// scripts/fixtures/make_engine_structure_factor_fixtures.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <random>
#include <string>
#include <vector>

#include "engine/model/packed_hkl.h"
#include "engine/model/run_dimensions.h"
#include "engine/structure_factors/fast_rows.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "engine/structure_factors/structure_factors.h"
#include "library/runtime/program_stop.h"
#include "sf_support.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using namespace sf_test;
namespace sfac = lkrn_structure_factors;
namespace wa = lkrn_work_arrays;

// A cubic phase 1 of edge a with one atom per entry of xs, identity only.
void one_atom_phase(const std::vector<Vec3> &xs, float a = 2.0f) {
    clear_tables();
    allocate_arrays();
    set_phase_group(1, "P 1");
    set_phase_cell(1, {a, a, a, 90, 90, 90});
    t::Phase_Header[0].Nat = static_cast<int>(xs.size());
    int iat = 0;
    for (const auto &x : xs) {
        Atom_Model m;
        m.label = "A" + std::to_string(iat + 1);
        m.x = x;
        set_atom(++iat, m, 1);
    }
    lkrn_run_dimensions::Run_Dimensions.MaxPOINT = 8000;
}

void set_reflection(int j, int h, int k, int l) {
    wa::Reflection_Arrays.IREFS(static_cast<std::size_t>(j - 1), 0) =
        lkrn_packed_hkl::Pack_Hkl(h, k, l, 0, 1);
    wa::Reflection_Arrays.IHKL(static_cast<std::size_t>(j - 1), 0) = 0;
}

Vec3 hv3(int h, int k, int l) {
    return Vec3{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
}

lkrn_vec3::Mat3 cubic_metric(float a) {
    lkrn_vec3::Mat3 m{};
    m(0, 0) = m(1, 1) = m(2, 2) = 1.0f / (a * a);
    return m;
}

TEST(FastTables, FormFactorColumnMatchesCctbxAndCountsRowsFromTheLast) {
    one_atom_phase({{0, 0, 0}, {0.1f, 0.2f, 0.3f}});
    const float fp = 0.3f;
    add_xray_species(1, 1, "fe", 0, &fp, nullptr);
    t::Species_Index[0][1][0] = 0; // the second atom has no species
    // a = 2: (1,0,0) has sin(theta)/lambda 0.25, (2,0,0) 0.5.
    set_reflection(1, 2, 0, 0);
    set_reflection(2, 1, 0, 0);
    sfac::Fast_Sf_Atom_Tables(1, 1, 0, 2, 1, cubic_metric(2.0f));
    // cctbx: it1992("Fe").fetch().at_stol(0.25) and at_stol(0.5).
    const auto &f = sfac::Fast_Atom_Table.f;
    EXPECT_NEAR(f[0], 18.362614730240566 + fp, 1e-4);
    EXPECT_EQ(f[1], 0.0f);
    EXPECT_NEAR(f[2], 11.505687446868448 + fp, 1e-4);
    EXPECT_EQ(sfac::Fast_Atom_Table.rows, 4);
}

TEST(FastTables, TooManyRowsStopWithTheProduct) {
    lkrn_test::install_capture_roles();
    // The product comes as the value of the warning.
    int product = 0;
    auto roles = lkrn_test::capture_roles();
    roles.Write_Message_Value = [&product](std::string_view text, int n, float, int) {
        lkrn_test::Captured_Messages.emplace_back(text);
        product = n;
    };
    lkrn_front_end::install_roles(roles);
    clear_tables();
    allocate_arrays();
    t::Phase_Header[0].Nat = 830;
    lkrn_run_dimensions::Run_Dimensions.MaxPOINT = 8000;
    EXPECT_THROW(sfac::Fast_Sf_Atom_Tables(1, 1, 0, 10, 1, cubic_metric(2.0f)),
                 lkrn_runtime::Program_Stop);
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 2u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =");
    EXPECT_EQ(lkrn_test::Captured_Messages[1],
              " To overcome this problem increase MaxPOINT above NATM x NREF in kestrand.dim");
    EXPECT_EQ(product, 8300);
    lkrn_test::install_capture_roles();
    lkrn_run_dimensions::Run_Dimensions.MaxPOINT = lkrn_run_dimensions::Default_MaxPOINT;
}

// f = 2 in the table, one atom, identity; hand values of A, B and F2.
TEST(FastNuclear, OneAtomHandValues) {
    struct Case {
        Vec3 x;
        Vec3 h;
        int icent;
        float A, B, F2;
    };
    const Case cases[] = {
        {{0, 0, 0}, {1, 2, 3}, 1, 2.0f, 0.0f, 4.0f},
        {{0, 0, 0}, {0, 0, 0}, 1, 2.0f, 0.0f, 4.0f},
        {{0.5f, 0, 0}, {1, 0, 0}, 1, -2.0f, 0.0f, 4.0f},
        // phi = pi/2: all of F in B, which a centric call drops.
        {{0.25f, 0, 0}, {1, 0, 0}, 1, 0.0f, 2.0f, 4.0f},
        {{0.25f, 0, 0}, {1, 0, 0}, 2, 0.0f, 0.0f, 0.0f},
    };
    for (const auto &c : cases) {
        one_atom_phase({c.x});
        sfac::Fast_Atom_Table.f.assign(8, 0.0f);
        sfac::Fast_Atom_Table.f[0] = 2.0f; // row (last - j) = 0
        float F2 = -1;
        sfac::Sf_Nuclear_Fast(1, 3, 3, 1, 1, 1, 0, c.icent, c.h, 0.1f, F2);
        EXPECT_NEAR(F2, c.F2, 1e-5f) << c.x[0] << " " << c.icent;
        EXPECT_NEAR(wa::Reflection_Arrays.ASFA(2, 0), c.A, 1e-5f);
        EXPECT_NEAR(wa::Reflection_Arrays.BSFA(2, 0), c.B, 1e-5f);
    }
}

TEST(FastNuclear, StoredPartsAreAddedForIrfMinus4AndThreeOnly) {
    for (int irf : {-4, 3, 4}) {
        one_atom_phase({{0, 0, 0}});
        t::Phase_Pattern[0][0].Irf = irf;
        t::Int_Data_Type[0][0] = 2; // Friedel mean: no cross term
        sfac::Fast_Atom_Table.f.assign(8, 0.0f);
        sfac::Fast_Atom_Table.f[0] = 2.0f;
        wa::Reflection_Arrays.ASFA(0, 0) = 1.0f;
        wa::Reflection_Arrays.BSFA(0, 0) = 3.0f;
        float F2 = 0;
        sfac::Sf_Nuclear_Fast(1, 1, 1, 1, 1, 1, 0, 1, {1, 0, 0}, 0.1f, F2);
        if (irf == 4) {
            EXPECT_NEAR(F2, 4.0f, 1e-5f);
            EXPECT_NEAR(wa::Reflection_Arrays.ASFA(0, 0), 2.0f, 1e-6f);
        } else {
            EXPECT_NEAR(F2, 9.0f + 9.0f, 1e-5f) << irf; // (2 + 1)^2 + 3^2
            EXPECT_EQ(wa::Reflection_Arrays.ASFA(0, 0), 1.0f);
        }
    }
}

// An anomalous, anisotropic two-atom acentric phase in P 21 21 21 against a
// direct complex sum over the four operators written out by hand.
TEST(FastNuclear, AnomalousAnisotropicSumMatchesDirectSum) {
    clear_tables();
    allocate_arrays();
    set_phase_group(1, "P 21 21 21");
    set_phase_cell(1, {5, 6, 7, 90, 90, 90});
    t::Phase_Header[0].Nat = 2;
    Atom_Model a1{"Pb1", "pb", {0.11f, 0.23f, 0.37f},
                  0.8f,  0.7f, {0.004f, 0.003f, 0.002f, 0.001f, 0, 0}};
    Atom_Model a2{"S1", "s", {0.41f, 0.13f, 0.07f}, 1.0f, 0.4f, {}};
    set_atom(1, a1, 1);
    set_atom(2, a2, 2);
    const float fpp1 = 1.5f, fpp2 = 0.2f, z = 0;
    add_xray_species(1, 1, "pb", 0, &z, &fpp1);
    add_xray_species(1, 2, "s", 0, &z, &fpp2);
    t::Phase_Pattern[0][0].Irf = 4;
    const Vec3 h{1, 2, 3};
    const float ss = ss_of(1, h);
    sfac::Fast_Atom_Table.f.assign(8, 0.0f);
    sfac::Fast_Atom_Table.f[0] = 60.0f;
    sfac::Fast_Atom_Table.f[1] = 12.0f;
    float F2 = 0;
    sfac::Sf_Nuclear_Fast(1, 1, 1, 1, 4, 2, 0, 1, h, ss, F2);
    // x,y,z; -x+1/2,-y,z+1/2; -x,y+1/2,-z+1/2; x+1/2,-y+1/2,-z
    const int R[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
    const double T[4][3] = {{0, 0, 0}, {0.5, 0, 0.5}, {0, 0.5, 0.5}, {0.5, 0.5, 0}};
    std::complex<double> F{};
    const Atom_Model *am[2] = {&a1, &a2};
    const double f[2] = {60, 12}, fpp[2] = {1.5, 0.2};
    for (int a = 0; a < 2; ++a)
        for (int o = 0; o < 4; ++o) {
            double hp[3], phi = 0;
            for (int i = 0; i < 3; ++i) {
                hp[i] = h[i] * R[o][i];
                phi += h[i] * T[o][i] + hp[i] * am[a]->x[i];
            }
            const auto &b = am[a]->beta;
            const double q = b[0] * hp[0] * hp[0] + b[1] * hp[1] * hp[1] + b[2] * hp[2] * hp[2] +
                             2 * b[3] * hp[0] * hp[1] + 2 * b[4] * hp[0] * hp[2] +
                             2 * b[5] * hp[1] * hp[2];
            const double w = am[a]->occ * std::exp(-am[a]->biso * ss) * std::exp(-q);
            F += w * std::complex<double>(f[a], fpp[a]) * std::polar(1.0, 2 * M_PI * phi);
        }
    EXPECT_NEAR(F2, std::norm(F) * t::Nfact[0], 1e-4 * std::norm(F));
}

// A range of reflections (last = size, row i for reflection size - i) with
// their ss, and the factor table filled from the form factors.
struct Range {
    std::vector<Vec3> h;
    std::vector<float> ss;
    int last() const { return static_cast<int>(h.size()); }
};

void fill_factor_table(const Range &r, int nat) {
    auto &tab = sfac::Fast_Atom_Table;
    tab.f.assign(r.h.size() * static_cast<std::size_t>(nat), 0.0f);
    tab.rows = static_cast<int>(tab.f.size());
    // Each atom and reflection its own f, so that a row or atom read in the
    // wrong place shows.
    for (std::size_t i = 0; i < r.h.size(); ++i)
        for (int a = 0; a < nat; ++a)
            tab.f[i * static_cast<std::size_t>(nat) + static_cast<std::size_t>(a)] =
                (8.0f + 0.5f * static_cast<float>(a % 7)) * std::exp(-2.0f * r.ss[i]);
}

// The benchmark's cases: P 1 with 20 atoms and 100 reflections, P 21/n, P n m a
// and P 1 with 100 atoms and 500, P n m a with 5 atoms and 365, F m -3 m with 20 and 200
// (isotropic here); random positions, two B values and two occupancies, f'' on
// the species. Reflections in rows along l, as the benchmark lists them.
struct Bench_Case {
    const char *group;
    int nat, nref;
    std::array<float, 6> cell;
};
const Bench_Case Bench_Cases[] = {
    {"P 1", 20, 100, {10.1f, 11.3f, 12.7f, 91, 96, 102}},
    {"P 21/n", 100, 500, {12.1f, 9.3f, 15.7f, 90, 98, 90}},
    {"P n m a", 5, 365, {8.4647f, 5.388f, 6.9468f, 90, 90, 90}},
    {"F m -3 m", 20, 200, {8.4f, 8.4f, 8.4f, 90, 90, 90}},
    {"P n m a", 100, 500, {12.4f, 9.6f, 15.2f, 90, 90, 90}},
    {"P 1", 100, 500, {12.1f, 9.3f, 15.7f, 91, 98, 102}},
};

// The atoms' B and f'': two B values and one f'' (the default), one B and
// one f'' (as in the benchmark), one B and two species of different f''.
// The range sums take a path of their own for each.
enum class Weights { Two_B, One_B, One_B_Two_Fpp };

Range bench_phase(const Bench_Case &c, Weights kind = Weights::Two_B) {
    clear_tables();
    allocate_arrays();
    set_phase_group(1, c.group);
    set_phase_cell(1, c.cell);
    t::Phase_Header[0].Nat = c.nat;
    const float fpp = 0.6f, fpp2 = 1.7f;
    add_xray_species(1, 1, "fe", 0, nullptr, &fpp);
    add_xray_species(1, 2, "o", 0, nullptr, &fpp2);
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    for (int a = 1; a <= c.nat; ++a) {
        Atom_Model m;
        m.label = "A" + std::to_string(a);
        m.x = {u(rng), u(rng), u(rng)};
        m.biso = kind == Weights::Two_B && a % 3 == 0 ? 1.2f : 0.5f;
        m.occ = a % 4 == 0 ? 0.5f : 1.0f;
        set_atom(a, m, kind == Weights::One_B_Two_Fpp && a % 5 == 2 ? 2 : 1);
    }
    Range r;
    for (int h = -12; h <= 12 && r.last() < c.nref; ++h)
        for (int k = 0; k <= 12 && r.last() < c.nref; ++k)
            for (int l = 1; l <= 12 && r.last() < c.nref; ++l) {
                r.h.push_back(hv3(h, k, l));
                r.ss.push_back(ss_of(1, r.h.back()));
            }
    return r;
}

// Range order in flat indices: three a reflection.
std::vector<float> flat(const Range &r) {
    std::vector<float> v;
    for (const auto &h : r.h)
        v.insert(v.end(), {h[0], h[1], h[2]});
    return v;
}

int nsym_of() {
    return t::Phase_Symmetry[0].Nsym;
}

// The rows and the plain double sums agree to 1e-10 of the reflection's
// magnitude (the sum of the terms' sizes, which a cancelling reflection keeps),
// in rows along l and in a shuffled order, with each kind of weights; the
// whole path agrees with the float sums one reflection at a time to their own
// precision.
TEST(FastNuclearRange, RowsEqualPlainSumsAndOneByOneOnTheBenchCases) {
    if (!sfac::detail::wide_rows_available())
        GTEST_SKIP() << "no AVX2 here";
    for (const Bench_Case &c : Bench_Cases)
        for (Weights kind : {Weights::Two_B, Weights::One_B, Weights::One_B_Two_Fpp})
            for (bool shuffled : {false, true})
                for (int icent : {1, 2}) {
                    Range r = bench_phase(c, kind);
                    if (shuffled) {
                        std::mt19937 rng(7);
                        std::vector<std::size_t> order(r.h.size());
                        for (std::size_t i = 0; i < order.size(); ++i)
                            order[i] = i;
                        std::shuffle(order.begin(), order.end(), rng);
                        Range s;
                        for (std::size_t i : order) {
                            s.h.push_back(r.h[i]);
                            s.ss.push_back(r.ss[i]);
                        }
                        r = s;
                    }
                    fill_factor_table(r, c.nat);
                    const std::vector<float> hkl = flat(r);
                    const int n = r.last();
                    std::vector<sfac::detail::Row_Sums> rows(r.h.size()), plain(r.h.size());
                    ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), c.nat, 0,
                                                         icent == 1, hkl.data(), r.ss.data(), false,
                                                         rows.data()));
                    ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), c.nat, 0,
                                                         icent == 1, hkl.data(), r.ss.data(), true,
                                                         plain.data()));
                    const auto &tab = sfac::Fast_Atom_Table.f;
                    for (int i = 0; i < n; ++i) {
                        // The size of the terms: |w f| and |w f''| of every position.
                        double size = 0;
                        for (int a = 0; a < c.nat; ++a) {
                            const auto &at = t::Atom_Param_Table;
                            const double w =
                                at.value(a + 1, 5) *
                                std::exp(-at.value(a + 1, 4) *
                                         static_cast<double>(r.ss[static_cast<std::size_t>(i)]));
                            const int g = t::Species_Index[0][static_cast<std::size_t>(a)][0];
                            size += w *
                                    (tab[static_cast<std::size_t>(i * c.nat + a)] +
                                     t::Dfpp[0][static_cast<std::size_t>(g - 1)]) *
                                    nsym_of();
                        }
                        const auto &f = rows[static_cast<std::size_t>(i)];
                        const auto &p = plain[static_cast<std::size_t>(i)];
                        const double d = std::max({std::abs(f.A - p.A), std::abs(f.B - p.B),
                                                   std::abs(f.Ap - p.Ap), std::abs(f.Bp - p.Bp)});
                        ASSERT_LE(d, 1e-10 * size)
                            << c.group << " " << c.nat << " weights " << static_cast<int>(kind)
                            << " reflection " << i << (shuffled ? " shuffled" : "") << " icent "
                            << icent;
                        if (icent == 2) {
                            EXPECT_EQ(f.B, 0.0);
                        }
                    }
                    // The whole path: F2 and ASFA/BSFA as Sf_Nuclear_Fast leaves them.
                    std::vector<float> F2(r.h.size()), one(r.h.size()), a_one(r.h.size());
                    for (int i = 0; i < n; ++i) {
                        const auto ii = static_cast<std::size_t>(i);
                        sfac::Sf_Nuclear_Fast(1, n, n - i, 1, nsym_of(), c.nat, 0, icent, r.h[ii],
                                              r.ss[ii], one[ii]);
                        a_one[ii] =
                            wa::Reflection_Arrays.ASFA(static_cast<std::size_t>(n - i - 1), 0);
                    }
                    sfac::fast_nuclear_range(1, n, 1, 1, nsym_of(), c.nat, 0, icent, r.h.data(),
                                             r.ss.data(), F2.data());
                    const float fmax = *std::max_element(one.begin(), one.end());
                    for (int i = 0; i < n; ++i) {
                        const auto ii = static_cast<std::size_t>(i);
                        EXPECT_NEAR(F2[ii], one[ii], 2e-5f * fmax)
                            << c.group << " weights " << static_cast<int>(kind) << " " << i;
                        EXPECT_NEAR(
                            wa::Reflection_Arrays.ASFA(static_cast<std::size_t>(n - i - 1), 0),
                            a_one[ii], 2e-5f * std::sqrt(fmax))
                            << c.group << " " << i;
                    }
                }
}

// Rows over the whole index range, -64 to 64 along each axis: the products
// along them stay within the tolerance of the direct values.
TEST(FastNuclearRange, LongRowsStayWithinTheTolerance) {
    if (!sfac::detail::wide_rows_available())
        GTEST_SKIP() << "no AVX2 here";
    Range r = bench_phase({"P 21/n", 7, 0, {30.1f, 29.3f, 31.7f, 90, 98, 90}});
    for (int a = 0; a < 3; ++a)
        for (int i = -64; i <= 64; ++i) {
            Vec3 h{1, 2, 3};
            h[static_cast<std::size_t>(a)] = static_cast<float>(i);
            r.h.push_back(h);
            r.ss.push_back(ss_of(1, h));
        }
    fill_factor_table(r, 7);
    const std::vector<float> hkl = flat(r);
    const int n = r.last();
    std::vector<sfac::detail::Row_Sums> rows(r.h.size()), plain(r.h.size());
    ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), 7, 0, true, hkl.data(), r.ss.data(),
                                         false, rows.data()));
    ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), 7, 0, true, hkl.data(), r.ss.data(),
                                         true, plain.data()));
    for (int i = 0; i < n; ++i) {
        const auto &f = rows[static_cast<std::size_t>(i)];
        const auto &p = plain[static_cast<std::size_t>(i)];
        // Seven atoms of f below 12 and w below 1 over four positions: terms below 350.
        const double d = std::max({std::abs(f.A - p.A), std::abs(f.B - p.B), std::abs(f.Ap - p.Ap),
                                   std::abs(f.Bp - p.Bp)});
        EXPECT_LE(d, 1e-10 * 350) << i;
    }
}

// A search asks for the same range at every move, and the indices and
// weights scanned last are kept: a changed B, ss or index is seen, by the
// rows as by the sums one reflection at a time and the plain sums.
TEST(FastNuclearRange, KeptIndicesAndWeightsFollowTheirInputs) {
    if (!sfac::detail::wide_rows_available())
        GTEST_SKIP() << "no AVX2 here";
    Range r = bench_phase(Bench_Cases[1]);
    fill_factor_table(r, 100);
    const int n = r.last();
    auto expect_right = [&](const char *what) {
        // The range first, as the next move of a search would ask for it.
        std::vector<float> F2(r.h.size()), one(r.h.size());
        sfac::fast_nuclear_range(1, n, 1, 1, nsym_of(), 100, 0, 1, r.h.data(), r.ss.data(),
                                 F2.data());
        const std::vector<float> hkl = flat(r);
        std::vector<sfac::detail::Row_Sums> rows(r.h.size()), plain(r.h.size());
        ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), 100, 0, true, hkl.data(),
                                             r.ss.data(), false, rows.data()));
        ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), 100, 0, true, hkl.data(),
                                             r.ss.data(), true, plain.data()));
        for (int i = 0; i < n; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            sfac::Sf_Nuclear_Fast(1, n, n - i, 1, nsym_of(), 100, 0, 1, r.h[ii], r.ss[ii], one[ii]);
        }
        // The float sums' error scales with the strongest reflection.
        const float fmax = *std::max_element(one.begin(), one.end());
        for (int i = 0; i < n; ++i) {
            const auto ii = static_cast<std::size_t>(i);
            ASSERT_NEAR(F2[ii], one[ii], 2e-5f * fmax) << what << " " << i;
            ASSERT_NEAR(rows[ii].A, plain[ii].A, 1e-9 * (1 + std::abs(plain[ii].A)))
                << what << " " << i;
            ASSERT_NEAR(rows[ii].B, plain[ii].B, 1e-9 * (1 + std::abs(plain[ii].B)))
                << what << " " << i;
        }
    };
    expect_right("first");
    // The B of one group of atoms changed, as many groups as before.
    for (int a = 3; a <= 100; a += 3)
        t::Atom_Param_Table.value(a, 4) = 2.0f;
    expect_right("B changed");
    // Two atoms trade their B: the same values in the same order of first
    // appearance, in other atoms.
    t::Atom_Param_Table.value(2, 4) = 2.0f;
    t::Atom_Param_Table.value(3, 4) = 0.5f;
    expect_right("B traded");
    r.ss[7] *= 1.5f;
    expect_right("ss changed");
    r.h[3] = hv3(3, 2, 1);
    r.ss[3] = ss_of(1, r.h[3]);
    expect_right("index changed");
    // A list the rows do not serve stays refused when asked again.
    r.h[4] = Vec3{0.5f, 0, 0};
    const std::vector<float> hkl = flat(r);
    std::vector<sfac::detail::Row_Sums> rows(r.h.size());
    for (int pass = 0; pass < 2; ++pass)
        EXPECT_FALSE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), 100, 0, true, hkl.data(),
                                              r.ss.data(), false, rows.data()));
}

// Where the rows do not serve (rows turned off, an anisotropic atom, an index
// that is no whole number or past 64) the range gives the sums one reflection
// at a time, bit for bit.
TEST(FastNuclearRange, OtherCallsAreSummedOneByOne) {
    struct Case {
        const char *what;
        bool rows_on;
        float beta11;
        Vec3 extra;
    };
    const Case cases[] = {
        {"rows off", false, 0.0f, {1, 2, 3}},
        {"anisotropic", true, 0.004f, {1, 2, 3}},
        {"satellite", true, 0.0f, {1.5f, 0, 0}},
        {"index past 64", true, 0.0f, {65, 0, 0}},
    };
    for (const Case &k : cases) {
        Range r = bench_phase(Bench_Cases[1]);
        r.h.resize(40);
        r.ss.resize(40);
        r.h.push_back(k.extra);
        r.ss.push_back(ss_of(1, k.extra));
        t::Atom_Param_Table.value(3, 13) = k.beta11;
        fill_factor_table(r, 100);
        sfac::detail::use_wide_rows(k.rows_on);
        const int n = r.last();
        std::vector<float> F2(r.h.size()), one(r.h.size());
        for (int i = 0; i < n; ++i)
            sfac::Sf_Nuclear_Fast(
                1, n, n - i, 1, nsym_of(), 100, 0, 1, r.h[static_cast<std::size_t>(i)],
                r.ss[static_cast<std::size_t>(i)], one[static_cast<std::size_t>(i)]);
        sfac::fast_nuclear_range(1, n, 1, 1, nsym_of(), 100, 0, 1, r.h.data(), r.ss.data(),
                                 F2.data());
        sfac::detail::use_wide_rows(true);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(F2[static_cast<std::size_t>(i)], one[static_cast<std::size_t>(i)])
                << k.what << " " << i;
    }
}

// PbSO4 with Cu K-alpha (f' and f'' of the table) and with neutrons, through
// the factor table the searches build, against cctbx's direct sums.
TEST(FastNuclearRange, PbSO4AgainstCctbx) {
    const std::map<std::string, float> b{{"pb", 0.9405f}, {"s", 0.2847f}, {"o", 0.5803f}};
    for (bool neutron : {false, true}) {
        const Model m =
            neutron ? load_phase("pbso4_neutron", 0, &b) : load_phase("pbso4_xray_cu", 3);
        allocate_arrays();
        lkrn_run_dimensions::Run_Dimensions.MaxPOINT = 100000;
        const int n = static_cast<int>(m.refl.size());
        Range r;
        for (int j = 1; j <= n; ++j) {
            const auto &f = m.refl[static_cast<std::size_t>(j - 1)];
            set_reflection(j, f.h, f.k, f.l);
        }
        // Row i is reflection n - i.
        for (int i = 0; i < n; ++i) {
            const auto &f = m.refl[static_cast<std::size_t>(n - 1 - i)];
            r.h.push_back(hv3(f.h, f.k, f.l));
            r.ss.push_back(ss_of(1, r.h.back()));
        }
        lkrn_vec3::Mat3 metric{};
        for (int a = 0; a < 3; ++a)
            metric(a, a) =
                1.0f / (m.cell[static_cast<std::size_t>(a)] * m.cell[static_cast<std::size_t>(a)]);
        sfac::Fast_Sf_Atom_Tables(1, 1, 0, n, 1, metric);
        if (sfac::detail::wide_rows_available()) {
            // The call is one the rows serve.
            const std::vector<float> hkl = flat(r);
            std::vector<sfac::detail::Row_Sums> sums(r.h.size());
            ASSERT_TRUE(sfac::detail::range_sums(1, n, 1, 1, nsym_of(), t::Phase_Header[0].Nat, 0,
                                                 false, hkl.data(), r.ss.data(), false,
                                                 sums.data()));
        }
        std::vector<float> F2(r.h.size());
        sfac::fast_nuclear_range(1, n, 1, 1, nsym_of(), t::Phase_Header[0].Nat, 0,
                                 t::Phase_Symmetry[0].Cen, r.h.data(), r.ss.data(), F2.data());
        double fmax = 0;
        for (const auto &f : m.refl)
            fmax = std::max(fmax, f.f2_friedel);
        for (int i = 0; i < n; ++i) {
            const double ref = m.refl[static_cast<std::size_t>(n - 1 - i)].f2_friedel;
            EXPECT_NEAR(F2[static_cast<std::size_t>(i)], ref, std::max(1e-4 * ref, 2e-7 * fmax))
                << (neutron ? "neutron " : "x-ray ") << i;
        }
    }
}

} // namespace

// The fast tables and the derivative-free nuclear sum: the table against
// cctbx's form factors, hand values of one atom, the stored parts, the
// centric sums and the size check.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "engine/model/packed_hkl.h"
#include "engine/model/run_dimensions.h"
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

} // namespace

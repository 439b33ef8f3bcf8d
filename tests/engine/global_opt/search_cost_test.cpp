// The two costs on hand cases: one atom of unit scattering length at the
// origin in P 1, so that every |F|^2 is 1 and the calculated intensities are
// the scale factors chosen by the scale codes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;

void unit_phase(const std::vector<Obs> &obs) {
    reset_search_tables();
    lkrn_test::install_capture_roles();
    sf_test::set_phase_group(1, "P 1");
    sf_test::set_phase_cell(1, {5, 5, 5, 90, 90, 90});
    set_metric(1, 5, 5, 5);
    t::Phase_Header[0].Nat = 1;
    sf_test::Atom_Model a;
    a.label = "A1";
    sf_test::set_atom(1, a, 1);
    sf_test::add_neutron_species(1, 1, 1.0f);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Phase_Pattern[0][0].Rmub = 3.0f;
    set_reflections(obs);
    // Scale codes 1, 2, 3 and 24 give 5, 10, 7 and 2.
    t::Phase_Param_Table.value(1, 1, 1) = 5;
    t::Phase_Param_Table.value(1, 2, 1) = 10;
    t::Phase_Param_Table.value(1, 3, 1) = 7;
    t::Phase_Param_Table.value(1, 38, 1) = 2;
}

constexpr int Last = Max_Refl;

TEST(MonteCarloScore, UnobservedIntensityCarriesIntoTheNextObservedOne) {
    // Visited from the last: j3 unobserved (calculated 5), j2 observed 20
    // (calculated 10), j1 observed 7 (calculated 7).
    unit_phase({{1, 0, 0, 7, 1, 0.1f, 3}, {0, 1, 0, 20, 1, 0.1f, 2}, {0, 0, 1, 0.5f, 1, 0.1f, 1}});
    float c = 0;
    const float rf2 = gs::Monte_Carlo_Score(1, 1, 0, 1, Last - 2, Last, 27.0f, c);
    EXPECT_NEAR(rf2, 100.0f * 5.0f / 27.0f, 1e-3f);
    EXPECT_EQ(c, 1.0f);
    EXPECT_NEAR(wa::Reflection_Arrays.FF(Last - 1, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(wa::Reflection_Arrays.CORR(Last - 1, 0), 1.0f, 1e-6f);
}

TEST(MonteCarloScore, ScaleCodesAndAutomaticScale) {
    struct Case {
        int icod;
        float calc;
    };
    for (const Case &k : {Case{1, 5}, Case{2, 10}, Case{24, 2}, Case{-3, 7}}) {
        unit_phase({{1, 0, 0, 20, 1, 0.1f, k.icod}});
        float c = 0;
        EXPECT_NEAR(gs::Monte_Carlo_Score(1, 1, 0, 1, Last, Last, 20.0f, c),
                    100.0f * std::abs(20.0f - k.calc) / 20.0f, 1e-3f)
            << k.icod;
        t::Search_Conditions.Nscalef = 1;
        EXPECT_NEAR(gs::Monte_Carlo_Score(1, 1, 0, 1, Last, Last, 20.0f, c), 0.0f, 1e-4f);
        EXPECT_NEAR(c, 20.0f / k.calc, 1e-5f);
    }
    // Code 0: neither in the total nor in the sum.
    unit_phase({{1, 0, 0, 20, 1, 0.1f, 0}, {0, 1, 0, 10, 1, 0.1f, 1}});
    t::Search_Conditions.Nscalef = 1;
    float c = 0;
    gs::Monte_Carlo_Score(1, 1, 0, 1, Last - 1, Last, 30.0f, c);
    EXPECT_NEAR(c, 30.0f / 5.0f, 1e-5f);
}

// Scale code c picks slot S(c) of the phase table: 1, 2, 3, 4, 5, 12, 20 ..
// 34, 36, 37, 38 (code 0 shares slot 1 but scores nothing).
TEST(MonteCarloScore, EveryScaleCodeSelectsItsSlot) {
    const int slot[25] = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                          26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
    for (int code = 1; code <= 24; ++code) {
        unit_phase({{1, 0, 0, 20, 1, 0.1f, code}});
        for (int s = 1; s <= 40; ++s)
            t::Phase_Param_Table.value(1, s, 1) = static_cast<float>(s);
        t::Search_Conditions.Nscalef = 1;
        float c = 0;
        gs::Monte_Carlo_Score(1, 1, 0, 1, Last, Last, 20.0f, c);
        EXPECT_NEAR(c, 20.0f / static_cast<float>(slot[code]), 1e-6f) << code;
    }
}

float sa_cost(float sum_fobs) {
    lkrn_vec3::Mat3 G{};
    G(0, 0) = G(1, 1) = G(2, 2) = 1.0f / 25.0f;
    lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, Last, Last - t::Nref_Int[0][0] + 1, G);
    float cost = -1;
    gs::Simulated_Annealing_Cost(1, 1, 0, Last, Last - t::Nref_Int[0][0] + 1, sum_fobs, cost);
    return cost;
}

TEST(AnnealingCost, GroupsOfOverlappedReflections) {
    // From the last: two unobserved members (5 and 10), a code-0 reflection
    // with an observation that neither adds nor closes, then the closing 30
    // (calculated 7): one term |30 - 22|.
    unit_phase({{1, 0, 0, 30, 1, 0.1f, 3},
                {2, 0, 0, 50, 1, 0.2f, 0},
                {0, 1, 0, -1, 1, 0.1f, 1},
                {0, 0, 1, -1, 1, 0.1f, 2}});
    EXPECT_NEAR(sa_cost(30.0f), 100.0f * 8.0f / 30.0f, 1e-3f);
    EXPECT_NEAR(wa::Reflection_Arrays.FF(Last - 1, 0), 1.0f, 1e-6f);

    t::Search_Conditions.Nscalef = 1;
    sa_cost(60.0f);
    // All calculated intensities scaled so that they sum to the observed sum.
    EXPECT_NEAR(t::Phase_Param_Table.value(1, 1, 1) + t::Phase_Param_Table.value(1, 2, 1) +
                    t::Phase_Param_Table.value(1, 3, 1),
                60.0f, 1e-3f);
    EXPECT_NEAR(t::Phase_Param_Table.value(1, 38, 1), 2.0f * 60.0f / 22.0f, 1e-4f);
}

TEST(AnnealingCost, PeakClusters) {
    unit_phase({{1, 0, 0, 1, 1, 0.1f, 1}, {0, 1, 0, 1, 1, 0.1f, 1}});
    t::Phase_Param_Table.value(1, 1, 1) = 1;
    t::Ipr[0] = -1;
    auto &list = gs::Peak_Clusters(1);
    list.clusters.clear();
    gs::Peak_Cluster a, b;
    a.yobs = 100;
    a.m = 1;
    a.first = Last - 1;
    a.weights = {90};
    b.yobs = 50;
    b.m = 1;
    b.first = Last;
    b.weights = {60};
    list.clusters = {a, b};
    list.sum_obs = 150;
    EXPECT_NEAR(sa_cost(0), 13.333f, 1e-3f);
    EXPECT_FLOAT_EQ(list.clusters[0].ycal, 90.0f);

    list.clusters[1].yobs = 80;
    list.sum_obs = 180;
    t::Search_Conditions.Nscalef = 1;
    sa_cost(0);
    EXPECT_NEAR(list.clusters[0].ycal + list.clusters[1].ycal, 180.0f, 1e-3f);
    t::Ipr[0] = 0;
    list.clusters.clear();
}

TEST(AnnealingCost, ChiSquaredWithoutDegreesOfFreedomIsRefused) {
    unit_phase({{1, 0, 0, 30, 1, 0.1f, 1}});
    t::Search_Conditions.SA_Chi2_Cost = true;
    lkrn_phase_setup_tables::Npar_Phase[0] = 1;
    sa_cost(30.0f);
    EXPECT_TRUE(gs::ERR_SA_Cost);
    EXPECT_EQ(gs::ERR_SA_Cost_Mess,
              " => Chi-squared cost without degrees of freedom: 1 observations for 1 refined "
              "parameters of phase 1");
    lkrn_phase_setup_tables::Npar_Phase[0] = 0;
}

} // namespace

namespace {

// The reduced Chi-squared of every weighting scheme against numpy
// (scripts/fixtures/make_chi2_weights.py).
TEST(AnnealingCost, ChiSquaredOfEveryWeightingScheme) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/global_opt/chi2_weights.txt");
    std::string line;
    int cases = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream s(line);
        int iwg = 0;
        double expected = 0;
        s >> iwg >> expected;
        unit_phase({{1, 0, 0, 6, 0.5f, 0.1f, 1},
                    {0, 1, 0, 8, 1.0f, 0.2f, 2},
                    {0, 0, 1, 7.5f, 2.0f, 0.3f, 3}});
        t::Search_Conditions.SA_Chi2_Cost = true;
        t::Iwg[0] = iwg;
        t::Mean_Variance[0][0] = 1.3f;
        lkrn_phase_setup_tables::Npar_Phase[0] = 1;
        wa::Reflection_Arrays.WGHT(0).coefficients = {0.1f, 0.2f, 0.5f, 0.05f, 0.3f, 1.0f / 3.0f};
        EXPECT_NEAR(sa_cost(21.5f), expected, 1e-5 * expected) << iwg;
        EXPECT_FALSE(gs::ERR_SA_Cost);
        ++cases;
    }
    EXPECT_EQ(cases, 4);
    lkrn_phase_setup_tables::Npar_Phase[0] = 0;
    t::Iwg[0] = 0;
}

} // namespace

namespace {

// A moment of 1 along a at the origin of a cubic P 1 cell with f_m = 1: a
// reflection whose scattering vector is normal to the moment has
// F^2 = 0.269542^2 (the magnetic scattering length of one Bohr magneton,
// 0.2695e-12 cm, squared), one along it has 0.
constexpr float F0 = 0.269542f * 0.269542f;

void moment_phase(const std::vector<Obs> &obs) {
    reset_search_tables();
    lkrn_test::install_capture_roles();
    sf_test::set_phase_group(1, "P 1");
    sf_test::set_phase_cell(1, {4, 4, 4, 90, 90, 90});
    set_metric(1, 4, 4, 4);
    auto &h = t::Phase_Header[0];
    h.Jbt = 1;
    h.Nat = 1;
    h.Hel = 0;
    auto &sy = t::Phase_Symmetry[0];
    sy.Nsym = 1;
    sy.Cen = 1;
    sy.MagMat = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    t::Magnetic_Matrices[0] = {};
    t::Magnetic_Matrices[0].code[0][0] = 1;
    t::Time_Reversal_Symbols[0].fill(1);
    t::Form_Factor_Tables[0][0] = {};
    t::Form_Factor_Tables[0][0].f[6] = 1.0f;
    sf_test::set_atom(1, {"M1", "", {0, 0, 0}, 1, 0, {}}, 0);
    t::N_t[0] = 1;
    t::Mag[0] = 1;
    t::Vek[0] = 0;
    t::Species_Index[0][0][1] = 1;
    t::Atom_Param_Table.value(1, 6) = 1.0f;
    t::Phase_Pattern[0][0].Irf = 4;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    set_reflections(obs);
}

// Two domains, the second turned by 90 degrees about c, with populations
// 0.7 and 0.3: each reflection gets 0.7 F^2_1 + 0.3 F^2_2.
TEST(AnnealingCost, MagneticDomainsWeightedByTheirPopulations) {
    struct Case {
        int h, k, l;
        float f2; // 0.7 F^2_1 + 0.3 F^2_2
    };
    const Case cases[] = {
        {1, 0, 0, 0.3f * F0}, // along the moment of domain 1
        {0, 1, 0, 0.7f * F0}, // along the moment of domain 2
        {0, 0, 1, F0},        // normal to both
    };
    std::vector<Obs> obs;
    float sum = 0;
    for (const Case &c : cases) {
        obs.push_back({c.h, c.k, c.l, c.f2, 0.01f, 0.125f});
        sum += c.f2;
    }
    moment_phase(obs);
    t::Phase_Commands[0].Domain_Set_Slot = 1;
    auto &set = t::Magnetic_Domain_Set[0];
    set.Num_Domains = 2;
    set.Rot[0] = lkrn_vec3::Mat3i{1, 0, 0, 0, 1, 0, 0, 0, 1};
    set.Rot[1] = lkrn_vec3::Mat3i{0, -1, 0, 1, 0, 0, 0, 0, 1};
    set.Pop[0][0] = 0.7f;
    set.Pop[1][0] = 0.3f;
    EXPECT_NEAR(sa_cost(sum), 0.0f, 1e-3f);
    for (std::size_t i = 0; i < 3; ++i) {
        const auto g = static_cast<std::size_t>(Last - 3) + i;
        EXPECT_NEAR(wa::Reflection_Arrays.FF(g, 0), cases[i].f2, 1e-6f) << i;
    }
    // The populations the other way round miss by 0.4 F0 on two reflections.
    std::swap(set.Pop[0][0], set.Pop[1][0]);
    EXPECT_NEAR(sa_cost(sum), 100.0f * 0.8f * F0 / sum, 1e-3f);
    t::Phase_Commands[0].Domain_Set_Slot = 0;
    set = {};
}

} // namespace

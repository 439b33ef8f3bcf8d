// Peak clusters of an annealing run on a powder profile: a profile-intensity
// file in the layout of the engine's writer, read back by the control-file
// reader and turned into the clusters that the cost scores; the cost of two
// clusters by hand; the refusals before the run; and an annealing that finds
// an atom from clusters of overlapped reflections alone.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>

#include "engine/control_file/pcr_parameters.h"
#include "engine/global_opt/global_searches.h"
#include "engine/global_opt/peak_clusters.h"
#include "engine/global_opt/search_cost.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;
namespace rt = lkrn_runtime;

// Two atoms of unit scattering length in P 1, at the origin and at (x, 0, 0):
// F^2(h00) = 2 + 2 cos(2 pi h x). The reflections h00, h = 1 .. n, are the
// file's reflections 1 .. n, so reflection h sits at position MaxREFLX - h + 1.
float f2(int h, float x) {
    return 2.0f + 2.0f * static_cast<float>(std::cos(2.0 * std::numbers::pi * h * x));
}

void two_atom_phase(float x, int n) {
    reset_search_tables();
    lkrn_test::install_capture_roles();
    sf_test::set_phase_group(1, "P 1");
    sf_test::set_phase_cell(1, {5, 5, 5, 90, 90, 90});
    set_metric(1, 5, 5, 5);
    t::Phase_Header[0].Nat = 2;
    t::Phase_Header[0].Name = "Pair";
    t::Phase_Symmetry[0].Spg_Symbol = "P 1";
    sf_test::Atom_Model a{"A1", "", {0, 0, 0}};
    sf_test::Atom_Model b{"A2", "", {x, 0, 0}};
    sf_test::set_atom(1, a, 1);
    sf_test::set_atom(2, b, 1);
    t::Typ[0] = t::Typ[1] = "A";
    sf_test::add_neutron_species(1, 1, 1.0f);
    t::Phase_Pattern[0][0].Irf = 4;
    std::vector<Obs> obs;
    for (int h = n; h >= 1; --h)
        obs.push_back({h, 0, 0, 1, 1, 0.1f * static_cast<float>(h)});
    set_reflections(obs);
    t::Ipr[0] = -2;
    t::Spr_File_Name[0] = "peaks";
    t::Num_Ref = 0;
    t::Profile_Point_Data = {};
}

struct Point {
    int nref1, nref2;
    float yobs, sigma2, ycal, backg, x;
    std::vector<float> contrib;
};

// The file as the engine's profile-file writer lays it out.
void write_spr(const std::string &name, const std::vector<Point> &points, int neff) {
    std::ofstream out(name);
    out << "! Npoi  Neff x-unit\n"
        << rt::write_fmt("(3i6)", {static_cast<int>(points.size()), neff, 0}) << "\n"
        << "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta"
           "     2theta1     2theta2\n"
        << "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions\n";
    int k = 0;
    for (const auto &p : points) {
        ++k;
        out << rt::write_fmt("(4i6,7f12.3)", {k, 10 * k, p.nref1, p.nref2, p.yobs, p.sigma2, p.ycal,
                                              p.backg, p.x, p.x, p.x})
            << "\n";
        for (std::size_t c = 0; c < p.contrib.size(); c += 8) {
            rt::OutList row;
            for (std::size_t j = c; j < std::min(c + 8, p.contrib.size()); ++j)
                row.add(p.contrib[j]);
            out << rt::write_fmt("(24x,8f12.4)", row) << "\n";
        }
    }
}

void read_clusters() {
    lkrn_string_utilities::FindFMT_State.error_code = 0;
    lkrn_pcr_parameters::Read_Profile_Intensity_File(1);
    ASSERT_EQ(lkrn_string_utilities::FindFMT_State.error_code, 0);
    gs::Load_Peak_Clusters(1);
}

float cluster_cost() {
    lkrn_vec3::Mat3 G{};
    G(0, 0) = G(1, 1) = G(2, 2) = 1.0f / 25.0f;
    const int first = Max_Refl - t::Nref_Int[0][0] + 1;
    lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, Max_Refl, first, G);
    float cost = -1;
    gs::Simulated_Annealing_Cost(1, 1, 0, Max_Refl, first, 0.0f, cost);
    return cost;
}

// x = 1/4: F^2 of h = 1 .. 5 is 2, 0, 2, 4, 2. Cluster 1 holds reflections 1
// and 2 with contributions 0.5 and 3 (S (0.5 x 2 + 3 x 0) = S; pairing them
// the other way round would give 6 S), cluster 2 reflections 3 .. 5
// (S (1 x 2 + 2 x 4 + 0.25 x 2) = 10.5 S).
const std::vector<Point> Two_Clusters = {
    {1, 2, 12, 4, 11, 7.5f, 21.25f, {0.5f, 3.0f}},
    {3, 5, 100, 5, 85, 2.0f, 33.5f, {1.0f, 2.0f, 0.25f}},
};

TEST(PeakClusters, ReadFromTheFileAndScoredByHand) {
    lkrn_test::Scratch_Dir dir;
    two_atom_phase(0.25f, 5);
    write_spr("peaks.spr", Two_Clusters, 5);
    read_clusters();
    EXPECT_EQ(t::Num_Ref, 5);
    const auto &list = gs::Peak_Clusters(1);
    ASSERT_EQ(list.clusters.size(), 2u);
    EXPECT_FLOAT_EQ(list.sum_obs, 112.0f);
    EXPECT_FLOAT_EQ(list.mean_variance, 4.5f);
    struct Expect {
        float yobs, ycal, backg, sigma2, position;
        int m, first, last;
        std::vector<float> weights;
    };
    const Expect e[] = {
        {12, 11, 7.5f, 4, 21.25f, 2, Max_Refl - 1, Max_Refl, {0.5f, 3.0f}},
        {100, 85, 2.0f, 5, 33.5f, 3, Max_Refl - 4, Max_Refl - 2, {1.0f, 2.0f, 0.25f}},
    };
    for (std::size_t i = 0; i < 2; ++i) {
        const auto &q = list.clusters[i];
        EXPECT_FLOAT_EQ(q.yobs, e[i].yobs) << i;
        EXPECT_FLOAT_EQ(q.ycal, e[i].ycal) << i;
        EXPECT_FLOAT_EQ(q.backg, e[i].backg) << i;
        EXPECT_FLOAT_EQ(q.sigma2, e[i].sigma2) << i;
        EXPECT_FLOAT_EQ(q.position, e[i].position) << i;
        EXPECT_EQ(q.m, e[i].m) << i;
        EXPECT_EQ(q.first, e[i].first) << i;
        EXPECT_EQ(q.last, e[i].last) << i;
        EXPECT_EQ(q.weights, e[i].weights) << i;
    }

    // S = 10: calculated 10 and 105, observed 12 and 100.
    t::Phase_Param_Table.value(1, 1, 1) = 10.0f;
    EXPECT_NEAR(cluster_cost(), 100.0f * (2.0f + 5.0f) / 112.0f, 1e-4f);
    EXPECT_NEAR(list.clusters[0].ycal, 10.0f, 1e-4f);
    EXPECT_NEAR(list.clusters[1].ycal, 105.0f, 1e-4f);

    // Reduced Chi-squared over 2 clusters and no searched parameter. The
    // values for 2 and 3 are the formulas evaluated by hand (python):
    // 2: s2 = var + 0.04 ((Io + 2 Ic) / 3)^2; 3: P = W7 Io + (1 - W7) Ic,
    // s2 = var + (W2 P)^2 + W3 P + W5 with W2 0.1, W3 0.2, W5 0.05, W7 1/3.
    struct Chi {
        int iwg;
        float expected;
    };
    t::Search_Conditions.SA_Chi2_Cost = true;
    wa::Reflection_Arrays.WGHT(0).coefficients = {0.1f, 0.2f, 0.5f, 0.05f, 0.3f, 1.0f / 3.0f};
    for (const Chi &c : {Chi{0, (4.0f / 4 + 25.0f / 5) / 2}, Chi{1, (29.0f / 4.5f) / 2},
                         Chi{2, 0.262815f}, Chi{3, 0.367526f}}) {
        t::Iwg[0] = c.iwg;
        EXPECT_NEAR(cluster_cost(), c.expected, 1e-5f * c.expected) << c.iwg;
        EXPECT_FALSE(gs::ERR_SA_Cost);
    }
    t::Search_Conditions.SA_Chi2_Cost = false;
    t::Iwg[0] = 0;

    // With the automatic scale the calculated clusters add up to the observed.
    t::Search_Conditions.Nscalef = 1;
    cluster_cost();
    EXPECT_NEAR(list.clusters[0].ycal + list.clusters[1].ycal, 112.0f, 1e-3f);
    EXPECT_NEAR(t::Phase_Param_Table.value(1, 1, 1), 10.0f * 112.0f / 115.0f, 1e-4f);
    t::Ipr[0] = 0;
}

// One searched parameter, x of A2, in 0 .. 1/2 (F^2 is even in x).
void search_x() {
    add_limit(1, 1, 0.0f, 0.5f, 0.1f, 0, "X_A2");
    refine_atom(2, 1, 1);
    auto &c = t::Search_Conditions;
    c.T_ini = 5.0f;
    c.Anneal = 0.85f;
    c.Accept = 0.002f;
    c.NumTemps = 40;
    c.NumThCyc = 2;
    c.InitConf = 0;
    c.NCyclM = 20;
    c.Nsolu = 1;
    c.Seed_Random = 4711;
    c.Seeds.fill(4711);
    lkrn_run_globals::Run_File_Names[0] = "clus";
}

TEST(PeakClusters, RefusedBeforeTheRun) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        int num_ref;
        std::vector<Point> points;
        std::string message;
    };
    const std::string last = rt::int_text(Max_Refl);
    const Case cases[] = {
        // Num_Ref 3 scores reflections 1 .. 3 only; cluster 2 needs 3 .. 5.
        {3, Two_Clusters,
         " => Peak cluster 2 uses reflection positions " + rt::int_text(Max_Refl - 4) + ".." +
             rt::int_text(Max_Refl - 2) + ", outside the positions " + rt::int_text(Max_Refl - 2) +
             ".." + last + " scored for phase 1"},
        // A file without points: nothing to score.
        {0, {}, " => Pattern 1: the profile-intensity file gave no peak cluster to score"},
        // Every observed cluster intensity 0: every configuration would cost 0 %.
        {0,
         {{1, 2, 0, 4, 11, 7.5f, 21.25f, {0.5f, 3.0f}},
          {3, 5, 0, 5, 85, 2.0f, 33.5f, {1.0f, 2.0f, 0.25f}}},
         " => Pattern 1: the peak clusters hold no observed intensity, the R-factor cannot be "
         "formed"},
    };
    for (const Case &c : cases) {
        two_atom_phase(0.25f, 5);
        search_x();
        write_spr("peaks.spr", c.points, 5);
        read_clusters();
        t::Num_Ref = c.num_ref;
        lkrn_test::Captured_Messages.clear();
        EXPECT_THROW(gs::Simulated_Annealing_Run(1, t::Nre), rt::Program_Stop);
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages.back(), c.message);
    }
    t::Ipr[0] = 0;
}

// Six reflections in three clusters of overlapped peaks ({1}, {2, 3},
// {4, 5, 6}) calculated at x = 0.2 with scale 3: the annealing, started at
// random with scale 1 and the automatic scale, ends at x = 0.2 and lists the
// clusters of the best configuration.
TEST(PeakClusters, AnnealingOnClustersFindsTheAtom) {
    lkrn_test::Scratch_Dir dir;
    const float x0 = 0.2f, S0 = 3.0f;
    const std::vector<std::vector<float>> w = {{1.0f}, {0.6f, 1.0f}, {0.8f, 1.0f, 0.5f}};
    std::vector<Point> points;
    int h = 1;
    for (std::size_t q = 0; q < w.size(); ++q) {
        Point p{h,     h + static_cast<int>(w[q].size()) - 1, 0,   1, 0,
                10.0f, 20.0f + 5.0f * static_cast<float>(q),  w[q]};
        for (const float c : w[q])
            p.yobs += S0 * c * f2(h++, x0);
        // As written to the file.
        p.yobs = std::round(p.yobs * 1000.0f) / 1000.0f;
        p.sigma2 = p.yobs;
        points.push_back(p);
    }
    two_atom_phase(0.45f, 6);
    search_x();
    t::Search_Conditions.Nscalef = 1;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    write_spr("peaks.spr", points, 6);
    read_clusters();
    rt::open_unit(lkrn_run_globals::Listing_Unit, "clus.out");
    gs::Simulated_Annealing_Run(1, 1);
    rt::close_unit(lkrn_run_globals::Listing_Unit);

    const float step = wa::Work_Arrays.DVX(0);
    EXPECT_LT(step, 0.02f);
    EXPECT_LE(std::abs(t::Atom_Param_Table.value(2, 1) - x0), std::max(step, 1e-3f));
    EXPECT_LT(lkrn_results_state::Phase_Agreement_Tables.R_Bragg[0][0], 1.0f);
    EXPECT_NEAR(t::Phase_Param_Table.value(1, 1, 1), S0, 0.03f);

    // The profile listing: position, yobs + backg, ycal + backg, backg.
    std::ifstream in("clus.out");
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    ASSERT_GE(l.size(), 3u);
    const auto head = std::find(l.begin(), l.end(),
                                "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION "
                                "USING SIMULATED ANNEALING ---");
    ASSERT_NE(head, l.end());
    ASSERT_GE(l.end() - head, 6);
    const auto &q = gs::Peak_Clusters(1).clusters;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string &row = *(head + 4 + static_cast<long>(i));
        EXPECT_EQ(row.substr(0, 28),
                  rt::write_fmt("(2f14.5)", {points[i].x, points[i].yobs + 10.0f}))
            << row;
        EXPECT_NEAR(q[i].ycal, points[i].yobs, 0.02f * points[i].yobs) << i;
    }
    t::Ipr[0] = 0;
}

} // namespace

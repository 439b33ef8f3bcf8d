// The searches on PbSO4: intensities computed by cctbx from the refined
// neutron structure (scripts/fixtures/make_pbso4_search.py) as observed
// data, the oxygen atoms fixed at their positions, and x, z of Pb and S
// searched in 0..1 (periodic). The annealing must find the structure, the
// Monte Carlo search must list its solutions in ascending RF2, and the same
// seed must repeat a run byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/global_opt/global_searches.h"
#include "engine/global_opt/search_cost.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/results_state.h"
#include "engine/model/run_globals.h"
#include "engine/structure_factors/fast_structure_factors.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;

// One "atom" line of the fixture. Truth keeps them in file order, so engine atom n is Truth[n -
// 1], which site_distance relies on.
struct Atom_Ref {
    std::string label, type;
    float x, y, z, b, length, occ;
};

std::vector<Atom_Ref> Truth;

// Rebuilds the whole phase from the file. Each run calls it again because a search leaves its own
// positions in the shared tables. The ASSERTs leave only this function, so after a failed count
// the calling test still goes on.
void load_pbso4() {
    reset_search_tables();
    lkrn_test::install_capture_roles();
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/global_opt/pbso4_search.txt");
    std::string line;
    std::array<float, 6> cell{};
    std::vector<Obs> obs;
    Truth.clear();
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "cell") {
            for (auto &c : cell)
                s >> c;
        } else if (key == "atom") {
            Atom_Ref a;
            s >> a.label >> a.type >> a.x >> a.y >> a.z >> a.b >> a.length >> a.occ;
            Truth.push_back(a);
        } else if (key == "refl") {
            Obs o{};
            s >> o.h >> o.k >> o.l >> o.fobs >> o.stl;
            // Scale code 1 selects slot 1 of the phase table, set to 1 below, so calculated and
            // observed intensities are on the same scale.
            o.sigma = 0.01f * o.fobs;
            o.icod = 1;
            obs.push_back(o);
        }
    }
    ASSERT_EQ(Truth.size(), 5u);
    // The tests count on this number: 112 reflections fill positions Max_Refl - 111 to Max_Refl.
    ASSERT_EQ(obs.size(), 112u);
    sf_test::set_phase_group(1, "P n m a");
    sf_test::set_phase_cell(1, cell);
    set_metric(1, cell[0], cell[1], cell[2]);
    t::Phase_Header[0].Nat = 5;
    t::Phase_Header[0].Name = "PbSO4 (anglesite)";
    t::Phase_Symmetry[0].Spg_Symbol = "P n m a";
    std::map<std::string, int> species;
    for (std::size_t i = 0; i < Truth.size(); ++i) {
        const auto &r = Truth[i];
        // Species are numbered from 1 in order of first appearance, and a repeated type reuses its
        // number: Pb, S, O, O, O gives 1, 2, 3, 3, 3.
        if (!species.count(r.type)) {
            const int s = static_cast<int>(species.size()) + 1;
            species[r.type] = s;
            sf_test::add_neutron_species(1, s, r.length);
        }
        sf_test::Atom_Model a;
        a.label = r.label;
        a.x = {r.x, r.y, r.z};
        a.biso = r.b;
        a.occ = r.occ;
        sf_test::set_atom(static_cast<int>(i) + 1, a, species[r.type]);
        t::Typ[i] = r.type;
    }
    t::Phase_Pattern[0][0].Irf = 4;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    set_reflections(obs);
    // x and z of Pb (1, 2) and S (3, 4), periodic in 0..1.
    add_limit(1, 1, 0, 1, 0.1f, 1, "X_Pb");
    add_limit(2, 2, 0, 1, 0.1f, 1, "Z_Pb");
    add_limit(3, 3, 0, 1, 0.1f, 1, "X_S");
    add_limit(4, 4, 0, 1, 0.1f, 1, "Z_S");
    // Arguments are atom, coordinate slot (1 is x, 3 is z) and parameter number, which must match
    // the limits above. The y coordinates and the oxygens get no parameter; the fixed oxygens also
    // pin the origin, so no shifted copy of the structure fits.
    refine_atom(1, 1, 1);
    refine_atom(1, 3, 2);
    refine_atom(2, 1, 3);
    refine_atom(2, 3, 4);
    auto &c = t::Search_Conditions;
    c.T_ini = 5.0f;
    c.Anneal = 0.85f;
    c.Accept = 0.002f;
    c.NumTemps = 80;
    c.NumThCyc = 2;
    c.InitConf = 0;
    c.NCyclM = 20;
    c.Nsolu = 3;
    c.Nscalef = 0;
    c.NAlgor = 0;
    lkrn_run_globals::Run_File_Names[0] = "pbso4";
}

// Sets the single seed and every entry of the seed list alike, so no part of the seeding differs
// between two runs.
void set_seed(int seed) {
    t::Search_Conditions.Seed_Random = seed;
    t::Search_Conditions.Seeds.fill(seed);
}

// Reads in binary so that the comparison is byte for byte. A file that cannot be opened gives an
// empty string.
std::string slurp(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Distance of (x, z) of a 4c atom from the truth, over the two images of
// the site with y = 1/4: (x, z) and (x + 1/2, 1/2 - z), modulo 1.
float site_distance(int atom) {
    const auto &r = Truth[static_cast<std::size_t>(atom - 1)];
    const float x = t::Atom_Param_Table.value(atom, 1), z = t::Atom_Param_Table.value(atom, 3);
    // Distance to the nearest integer, so 0.98 and -0.02 both count as 0.02 across the periodic
    // border.
    auto wrap = [](float d) { return std::abs(d - std::round(d)); };
    const float d1 = std::max(wrap(x - r.x), wrap(z - r.z));
    // The second image has z = 1/2 - r.z, hence the plus sign. For a reference (0.19, 0.17), an
    // atom at (0.69, 0.33) gives 0 in both terms.
    const float d2 = std::max(wrap(x - r.x - 0.5f), wrap(z - 0.5f + r.z));
    return std::min(d1, d2);
}

// At the file's positions both costs are zero: the fast and the full sums
// equal cctbx's |F|^2.
TEST(Pbso4Search, CostsVanishAtTheRefinedStructure) {
    load_pbso4();
    lkrn_vec3::Mat3 G{};
    for (int i = 0; i < 3; ++i)
        G(i, i) = t::Phase_Param_Table.value(1, 6 + i, 1);
    const int first = Max_Refl - 111;
    // The annealing cost works from these atom tables, so they are built before it is called.
    lkrn_structure_factors::Fast_Sf_Atom_Tables(1, 1, 0, Max_Refl, first, G);
    const float sum = lkrn_integrated_tables::int_file(1, 1).All.SumF2;
    float cost = -1, c = 0;
    gs::Simulated_Annealing_Cost(1, 1, 0, Max_Refl, first, sum, cost);
    EXPECT_LT(cost, 1e-3f);
    // This score takes the first position before the last; the annealing cost above takes them the
    // other way round.
    EXPECT_LT(gs::Monte_Carlo_Score(1, 1, 0, 5, first, Max_Refl, sum, c), 1e-3f);
    const auto &ra = wa::Reflection_Arrays;
    // FF now holds the values of the Monte Carlo score, the last one evaluated. Positions are
    // 1-based, the arrays 0-based. The absolute 1e-3 leaves room for very weak reflections.
    for (int j = first; j <= Max_Refl; ++j)
        EXPECT_NEAR(ra.FF(static_cast<std::size_t>(j - 1), 0),
                    ra.FOBS(static_cast<std::size_t>(j - 1), 0),
                    1e-4f * ra.FOBS(static_cast<std::size_t>(j - 1), 0) + 1e-3f)
            << j;
}

TEST(Pbso4Search, AnnealingFindsTheStructureAndRepeatsWithItsSeed) {
    lkrn_test::Scratch_Dir dir;
    std::string anl, cfg, so1;
    // The order matters: the first 4711 stores the files, the second must reproduce them, and 1234
    // must give another configuration file.
    for (int seed : {4711, 4711, 1234}) {
        load_pbso4();
        set_seed(seed);
        gs::Simulated_Annealing_Run(1, 4);
        const float rf2 = lkrn_results_state::Phase_Agreement_Tables.R_Bragg[0][0];
        EXPECT_LT(rf2, 1.0f) << seed;
        auto &w = wa::Work_Arrays;
        for (int atom : {1, 2}) {
            // DVX is indexed by parameter from 0: atom 1 owns entries 0 and 1, atom 2 entries 2
            // and 3. The larger of the x and z steps bounds the error.
            const float step = std::max(w.DVX(static_cast<std::size_t>(2 * atom - 2)),
                                        w.DVX(static_cast<std::size_t>(2 * atom - 1)));
            EXPECT_LT(step, 0.02f) << seed;
            // The position can be no better than the final step; the floor of 1e-3 keeps the bound
            // usable once the steps have shrunk below it.
            EXPECT_LE(site_distance(atom), std::max(step, 1e-3f)) << seed << " atom " << atom;
        }
        // An empty anl marks the first of the two runs with seed 4711.
        if (seed == 4711 && anl.empty()) {
            anl = slurp("pbso4.anl");
            cfg = slurp("pbso4.cfg");
            so1 = slurp("pbso4.so1");
            EXPECT_EQ(anl.rfind("! Simulated Anneling Run from Kestrand\n", 0), 0u);
        } else if (seed == 4711) {
            EXPECT_EQ(slurp("pbso4.anl"), anl);
            EXPECT_EQ(slurp("pbso4.cfg"), cfg);
            EXPECT_EQ(slurp("pbso4.so1"), so1);
        } else {
            EXPECT_NE(slurp("pbso4.cfg"), cfg);
        }
    }
}

TEST(Pbso4Search, MonteCarloListsAscendingSolutions) {
    lkrn_test::Scratch_Dir dir;
    std::string so1;
    for (int pass = 0; pass < 2; ++pass) {
        load_pbso4();
        set_seed(99);
        t::Cry = 2;
        // These replace the 20 and 3 set by load_pbso4, so they must follow it.
        t::Search_Conditions.NCyclM = 300;
        t::Search_Conditions.Nsolu = 4;
        // The start: the file's positions moved by 0.05.
        float c = 0;
        for (int a : {1, 2}) {
            t::Atom_Param_Table.value(a, 1) += 0.05f;
            t::Atom_Param_Table.value(a, 3) += 0.05f;
        }
        // Scored before the search, which moves the atoms; the best solution must beat this value.
        const float start =
            gs::Monte_Carlo_Score(1, 1, 0, 5, Max_Refl - 111, Max_Refl,
                                  lkrn_integrated_tables::int_file(1, 1).All.SumF2, c);
        gs::Monte_Carlo_Search(1);
        const auto &sol = gs::Phase_Solutions(1);
        for (int k = 1; k < 4; ++k)
            EXPECT_LE(sol.Best_RF2_List[static_cast<std::size_t>(k - 1)],
                      sol.Best_RF2_List[static_cast<std::size_t>(k)]);
        EXPECT_LT(sol.Best_RF2_List[0], start);
        // Nsolu is 4, so solution files 1 to 4 must exist and a fifth must not.
        for (int k = 4; k >= 1; --k)
            EXPECT_TRUE(std::filesystem::exists("pbso4.so" + std::to_string(k)));
        EXPECT_FALSE(std::filesystem::exists("pbso4.so5"));
        if (pass == 0)
            so1 = slurp("pbso4.so1");
        else
            EXPECT_EQ(slurp("pbso4.so1"), so1);
    }
    // Cry is global and would otherwise carry over into later tests of the same process.
    t::Cry = 0;
}

} // namespace

// The settings refused before a search, the bounds and steps of the
// annealing moves, the listing lines and records, and the phase-block files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/global_opt/global_searches.h"
#include "engine/global_opt/search_listing.h"
#include "engine/global_opt/search_parameters.h"
#include "engine/model/run_globals.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "search_support.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;

// Runs both searches and their listing and file writers on one tiny phase. small_phase builds a
// phase that both searches accept, and the tests then change single settings in the global tables
// before they call the engine. Messages are read from Captured_Messages, which some tests clear in
// between so that positions and counts refer to the last call only. Written files are read back
// line by line and compared by column, so the expected texts fix the record layout as well as the
// values.
std::vector<std::string> settings_file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// One atom in P 1 with x refined as parameter 1, one observation.
void small_phase() {
    // The reset comes first because it clears the tables that the calls below fill.
    reset_search_tables();
    lkrn_test::install_capture_roles();
    sf_test::set_phase_group(1, "P 1");
    sf_test::set_phase_cell(1, {5, 5, 5, 90, 90, 90});
    // The metric slots are filled apart from the cell: 1 / (5 * 5) = 0.04 in each of slots 6 to 8.
    set_metric(1, 5, 5, 5);
    t::Phase_Header[0].Nat = 1;
    t::Phase_Header[0].Name = "Small";
    t::Phase_Symmetry[0].Spg_Symbol = "P 1";
    sf_test::Atom_Model a;
    a.label = "A1";
    a.x = {0.1f, 0.2f, 0.3f};
    sf_test::set_atom(1, a, 1);
    t::Typ[0] = "A";
    sf_test::add_neutron_species(1, 1, 1.0f);
    t::Phase_Pattern[0][0].Irf = 4;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    // Both observed intensities are 1, so their sum is 2 and an R-factor can be formed.
    set_reflections({{1, 0, 0, 1, 0.01f, 0.1f}, {0, 1, 0, 1, 0.01f, 0.1f}});
    // The bound flag 1 makes 0..1 periodic: a trial that leaves the range comes in again at the
    // other end.
    add_limit(1, 1, 0, 1, 0.1f, 1, "X_A1");
    refine_atom(1, 1, 1);
    auto &c = t::Search_Conditions;
    c.T_ini = 1;
    c.Anneal = 0.9f;
    c.NumTemps = 2;
    c.NumThCyc = 1;
    // NCyclM must stay above NumThCyc, here 3 against 1, or the annealing is refused.
    c.NCyclM = 3;
    c.Nsolu = 2;
    c.Seed_Random = 3;
    c.Seeds.fill(3);
    // The root of the file names, so the tests look for x.cfg, x.anl and x.so1.
    lkrn_run_globals::Run_File_Names[0] = "x";
}

TEST(SearchSettings, RefusedBeforeTheSearchStarts) {
    // annealing selects both the mode of the check and the search that is run. set spoils the
    // valid phase through the global tables, as a plain function pointer can carry no captured
    // state.
    struct Case {
        bool annealing;
        void (*set)();
        const char *message;
    };
    const Case cases[] = {
        {true, [] { t::Nre = 0; }, " => No limits lines: the search has no parameter to move"},
        {false, [] { t::Search_Conditions.NCyclM = 0; },
         " => Nconfg = 0: at least one configuration is needed"},
        {true, [] { t::Search_Conditions.NumThCyc = 3; },
         " => NCyclM = 3 must exceed NumThCyc = 3"},
        {true, [] { t::Search_Conditions.NumThCyc = -1; },
         " => NumThCyc = -1 must not be negative"},
        {true, [] { t::Search_Conditions.T_ini = 0; },
         " => T_ini must be positive for simulated annealing"},
        {true, [] { t::Search_Conditions.Anneal = -1; },
         " => Anneal must be positive for simulated annealing"},
        {true, [] { wa::Work_Arrays.VX(0) = 1; },
         " => Phase 1: parameter 1 has a negative step (a domain population) but the phase has "
         "no magnetic-domain set"},
        {false, [] { add_limit(2, 9, 0, 1, 0.1f, 0, "None"); },
         " => Searched parameter 9 has no place in any searched phase"},
        {false, [] { t::Phase_Header[0].Jbt = 6; },
         " => Phase 1: phase type Jbt = 6 cannot be scored by the Monte Carlo search"},
        {true, [] { t::Phase_Header[0].Jbt = 15; },
         " => Phase 1: phase type Jbt = 15 cannot be scored by the simulated annealing"},
        {true,
         [] {
             // The slot ties the phase to domain set 1. Without it the populations would not
             // belong to this phase.
             t::Phase_Commands[0].Domain_Set_Slot = 1;
             t::Magnetic_Domain_Set[0].Num_Domains = 2;
             t::Magnetic_Domain_Set[0].Pop[0][0] = 1.2f;
         },
         " => Phase 1: magnetic-domain populations outside 0..1 before the search"},
        {false, [] { add_limit(1, 1, 0.75f, 0.25f, 0.1f, 1, "X_A1"); },
         " => Searched parameter 1 (X_A1): lower limit 0.7500 above the upper limit 0.2500"},
        {true, [] { add_limit(1, 1, 1, -1, 0.1f, 0, "X_A1"); },
         " => Searched parameter 1 (X_A1): lower limit 1.0000 above the upper limit -1.0000"},
        {true, [] { add_limit(1, 1, 0.5f, 0.5f, 0.1f, 1, "X_A1"); },
         " => Searched parameter 1 (X_A1): lower and upper limits are equal, the annealing "
         "cannot move it"},
        {true,
         [] {
             // Step 0 is tried with NAlgor 1 here and 2 below, as both must refuse it.
             add_limit(1, 1, 0, 1, 0, 1, "X_A1");
             t::Search_Conditions.NAlgor = 1;
         },
         " => Searched parameter 1 (X_A1): step 0 in its limits line, the annealing cannot move "
         "it"},
        {true,
         [] {
             add_limit(1, 1, 0, 1, 0, 1, "X_A1");
             t::Search_Conditions.NAlgor = 2;
         },
         " => Searched parameter 1 (X_A1): step 0 in its limits line, the annealing cannot move "
         "it"},
        {true,
         [] {
             // Zero intensities leave the observed count and sum at 0, which would be the divisor
             // of the R-factor.
             set_reflections({{1, 0, 0, 0, 0.01f, 0.1f}, {0, 1, 0, 0, 0.01f, 0.1f}});
         },
         " => Phase 1: no observed intensity among the 2 reflections scored, the R-factor "
         "cannot be formed"},
        {false,
         [] {
             // Below 1 sigma, and carried by no later reflection.
             set_reflections({{1, 0, 0, 0.5f, 1, 0.1f}, {0, 1, 0, -1, 0.01f, 0.1f}});
             // Rmub = 1 brings in the cut at 1 sigma: 0.5 lies below it and -1 is not positive.
             // set_reflections still counts the 0.5 in its sums, so the check cannot rest on those
             // sums alone.
             t::Phase_Pattern[0][0].Rmub = 1;
         },
         " => Phase 1: no observed intensity among the 2 reflections scored, the R-factor "
         "cannot be formed"},
    };
    for (const auto &c : cases) {
        // The phase is rebuilt for each case, so a setting spoiled by one case does not reach the
        // next.
        small_phase();
        c.set();
        std::string m;
        // The check only reports, by its result and m. The search started below must stop on the
        // same setting and leave the same text as its last message.
        EXPECT_FALSE(gs::Check_Search_Settings(1, c.annealing, m));
        EXPECT_EQ(m, c.message);
        lkrn_test::Captured_Messages.clear();
        if (c.annealing)
            EXPECT_THROW(gs::Simulated_Annealing_Run(1, t::Nre), lkrn_runtime::Program_Stop);
        else
            EXPECT_THROW(gs::Monte_Carlo_Search(1), lkrn_runtime::Program_Stop);
        // Must be fatal, because back() on an empty list is undefined.
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages.back(), c.message);
        t::Phase_Commands[0].Domain_Set_Slot = 0;
    }
    small_phase();
    std::string m;
    // The unspoiled phase passes in both modes, so each refusal above comes from the one changed
    // setting.
    EXPECT_TRUE(gs::Check_Search_Settings(1, true, m));
    EXPECT_TRUE(gs::Check_Search_Settings(1, false, m));
    // Equal limits fix the Monte Carlo draw and leave the annealing steps of the limits line.
    for (int nalgor : {1, 2}) {
        small_phase();
        add_limit(1, 1, 0.5f, 0.5f, 0.1f, 1, "X_A1");
        // The same equal limits are refused above, where NAlgor keeps its reset value; with 1 or 2
        // they pass.
        t::Search_Conditions.NAlgor = nalgor;
        EXPECT_TRUE(gs::Check_Search_Settings(1, true, m)) << m;
        EXPECT_TRUE(gs::Check_Search_Settings(1, false, m)) << m;
    }
    // The Chi-squared cost needs no observed sum.
    small_phase();
    set_reflections({{1, 0, 0, 0, 0.01f, 0.1f}, {0, 1, 0, 0, 0.01f, 0.1f}});
    // The same zero intensities are refused above under the R-factor cost.
    t::Search_Conditions.SA_Chi2_Cost = true;
    EXPECT_TRUE(gs::Check_Search_Settings(1, true, m)) << m;
    t::Search_Conditions.SA_Chi2_Cost = false;
}

TEST(AnnealingMoves, BoundsAndStepAdaptation) {
    // With flag 1 the trial wraps by the width of the range, -0.2 + 1 = 0.8 and 1.3 - 1 = 0.3;
    // with flag 0 it stops at the nearer limit.
    EXPECT_NEAR(gs::Bound_Trial(-0.2f, 0, 1, 1), 0.8f, 1e-6f);
    EXPECT_NEAR(gs::Bound_Trial(1.3f, 0, 1, 1), 0.3f, 1e-6f);
    EXPECT_EQ(gs::Bound_Trial(-0.2f, 0, 1, 0), 0.0f);
    EXPECT_EQ(gs::Bound_Trial(1.2f, 0, 1, 0), 1.0f);
    struct Case {
        float a, expected;
    };
    for (const Case &c : {Case{0.6f, 0.1f}, Case{0.4f, 0.1f}, Case{0.8f, 0.2f}, Case{0.2f, 0.05f},
                          Case{1.0f, 0.3f}}) {
        // Between acceptances 0.4 and 0.6 the step stays. Above, it is multiplied by 1 + 2 * (a -
        // 0.6) / 0.4, so 0.8 doubles it to 0.2. Below, it is divided by 1 + 2 * (0.4 - a) / 0.4,
        // so 0.2 halves it to 0.05.
        EXPECT_NEAR(gs::Adapt_Step(0.1f, c.a, 2.0f, 1.0f), c.expected, 1e-6f) << c.a;
    }
    // Adapted above the range: cut to it.
    EXPECT_EQ(gs::Adapt_Step(0.8f, 1.0f, 2.0f, 1.0f), 1.0f);
}

TEST(AnnealingListing, TemperatureLinesAndRecords) {
    lkrn_test::Scratch_Dir dir;
    small_phase();
    lkrn_runtime::open_unit(7, "x.out");
    lkrn_runtime::open_unit(8, "x.sum");
    const std::vector<float> one{0.25f};
    gs::List_Temperature(1, 100.0f, 45.5f, 0.1f, "<R-factor(F2)> ", 12.3456f, 1.5f, 0.5f, 42, one,
                         one, one);
    // The large Cp makes the number format change: 0.5 is printed in fixed form, 250000 with an
    // exponent.
    gs::List_Temperature(2, 90.0f, 45.5f, 0.1f, "<R-factor(F2)> ", 12.3456f, 1.5f, 250000.0f, 43,
                         one, one, one);
    // Both units are closed before the files are read, so that buffered lines are on disk.
    lkrn_runtime::close_unit(7);
    lkrn_runtime::close_unit(8);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => NT:   1 Temp:100.0000 (%Acc): 45.5000  <Step>:  0.1000  <R-factor(F2)> : "
              "12.3456");
    const auto out = settings_file_lines("x.out");
    ASSERT_GE(out.size(), 16u);
    EXPECT_EQ(out[0], "");
    EXPECT_EQ(out[2], "   Abs|R-F|:    1.5000     Cp:   0.50000         Num-RF-Evaluations: "
                      "        42");
    EXPECT_EQ(out[3], " => Average value of parameters, sigmas and steps:");
    EXPECT_EQ(out[4], "   X_A1    ");
    EXPECT_EQ(out[5], "          1");
    EXPECT_EQ(out[6], "     0.2500");
    EXPECT_EQ(out[11], "   Abs|R-F|:    1.5000     Cp:   0.25000E+06     Num-RF-Evaluations: "
                       "        43");
    EXPECT_EQ(settings_file_lines("x.sum"), out);
}

TEST(AnnealingListing, FiftyParametersFill46PerRecordAndSevenBlocks) {
    lkrn_test::Scratch_Dir dir;
    small_phase();
    for (int i = 1; i <= 50; ++i)
        add_limit(i, i < 20 ? i : 1, 0, 1, 0.1f, 0, "P" + std::to_string(i));
    gs::Annealing_Files f;
    f.open(1);
    f.phase_headers(1, 1, 50);
    std::vector<float> x(50, 0.5f);
    f.cycle_record(1, 2.0f, 3.0f, x);
    f.temperature_record(1, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, x);
    f.close();
    const auto cfg = settings_file_lines("x.cfg");
    ASSERT_EQ(cfg.size(), 3u);
    EXPECT_EQ(cfg[0], "! Simulated Anneling Run from Kestrand");
    // A 24-column lead and 46 fields of ten columns; the last four of the 50 parameters are left
    // out.
    EXPECT_EQ(cfg[1].size(), 24u + 46u * 10u);
    // The cycle number takes 4 columns, then come the two values 2 and 3 and 46 parameters: 48
    // fields of ten.
    EXPECT_EQ(cfg[2].size(), 4u + 48u * 10u);
    EXPECT_EQ(cfg[2].substr(0, 24), "   1    2.0000    3.0000");
    const auto anl = settings_file_lines("x.anl");
    ASSERT_EQ(anl.size(), 4u);
    EXPECT_EQ(anl[1], "! Small                         ");
    // Here five values stand before the 46 parameters, which makes 51 fields after the 4-column
    // number.
    EXPECT_EQ(anl[3].size(), 4u + 51u * 10u);
    lkrn_test::Captured_Messages.clear();
    // Eight parameters go into a block, so 50 of them need seven blocks, the last with two.
    gs::List_Initial_Configuration(1.0f, x);
    // Two title lines, the cost and state lines, then 7 blocks of 3 lines.
    EXPECT_EQ(lkrn_test::Captured_Messages.size(), 3u + 2u + 7u * 3u);
    EXPECT_EQ(lkrn_test::Captured_Messages[3], " => Initial configuration cost:     1.00");
}

TEST(AnnealingRun, NoTemperatureRestoresAndListsTheInitialConfiguration) {
    lkrn_test::Scratch_Dir dir;
    small_phase();
    // With no temperature there are no moves, so what is stored and listed can only be the
    // starting configuration.
    t::Search_Conditions.NumTemps = 0;
    t::Search_Conditions.InitConf = 1;
    gs::Simulated_Annealing_Run(1, 1);
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.1f);
    const auto &sol = gs::Phase_Solutions(1);
    EXPECT_FLOAT_EQ(sol.value(1, 1), 0.1f);
    // Nothing reached the second solution, so it keeps the empty cost, which is too wide for its
    // field and is listed as stars.
    EXPECT_FLOAT_EQ(sol.Best_RF2_List[1], gs::Empty_Cost_Annealing);
    bool listed = false, stars = false;
    for (const auto &m : lkrn_test::Captured_Messages) {
        listed = listed || m == " Sol#: 1 <R-factor(F2)>:    0.000 :: ";
        stars = stars || m == " Sol#: 2 <R-factor(F2)>: ******** :: ";
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(stars);
    EXPECT_EQ(t::Num_Ref, 2);
}

TEST(SoFiles, CodewordsHeadersAndFileCount) {
    lkrn_test::Scratch_Dir dir;
    small_phase();
    // Slot 2 gets number 7 with multiplier -1, so that the file has a negative codeword to show.
    refine_atom(1, 2, 7, -1.0f);
    t::Phase_Header[0].Nvk = 4;
    t::Phase_Header[0].Nvk_Mark = 'Y';
    lkrn_test::Captured_Messages.clear();
    t::Search_Conditions.Nsolu = 12;
    // The cut happens when a search starts; here the store is filled by hand.
    gs::Reset_Phase_Solutions(1, 10, gs::Empty_Cost_Monte_Carlo);
    auto &sol = gs::Phase_Solutions(1);
    // Cost and x both differ from solution to solution, so the values left in the tables tell
    // which one was written last.
    for (int k = 1; k <= 10; ++k) {
        sol.Best_RF2_List[static_cast<std::size_t>(k - 1)] = 12.345f + static_cast<float>(k - 1);
        sol.value(1, k) = 0.01f * static_cast<float>(k);
    }
    gs::Write_So_File(1);
    for (int k = 1; k <= 9; ++k)
        EXPECT_TRUE(std::filesystem::exists("x.so" + std::to_string(k))) << k;
    // Solution 10 is filled as well, yet the numbered files stop at 9.
    EXPECT_FALSE(std::filesystem::exists("x.so10"));
    // The tables end at solution 1; the multiplier is plain again.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.01f);
    // The file needs the codeword -71 but the tables work with the multiplier, so the writer must
    // put -1 back.
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.code(1, 2), -1.0f);
    const auto so = settings_file_lines("x.so1");
    std::string all;
    for (const auto &l : so)
        all += l + "|\n";
    ASSERT_GE(so.size(), 11u) << all;
    EXPECT_EQ(so[0], "!");
    EXPECT_EQ(so[1], "!  Data for PHASE number:   1  ==> Current R_Bragg:    12.35");
    EXPECT_EQ(so[4], "!Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth     ATZ   Nvk Npr More");
    // These columns lie under Nvk: 4 with the mark 'Y' is written as -2, half the number with a
    // minus sign.
    EXPECT_EQ(so[5].substr(56, 4), "  -2");
    EXPECT_EQ(so[7], "P 1                      <--Space group symbol");
    EXPECT_EQ(so[9].substr(0, 6), "A1    ");
    // Codewords of the atom: 10 * 1 + 1 = 11 for x, -(10 * 7 + 1) = -71 for y, and 0 for slots
    // that are not refined.
    EXPECT_EQ(so[10], "                 11.00   -71.00     0.00     0.00     0.00") << all;
}

// Solutions that no configuration filled give no file, and a file of that name left by an
// earlier run goes: its atoms are not this run's.
TEST(SoFiles, OnlyFilledSolutionsAreWritten) {
    lkrn_test::Scratch_Dir dir;
    small_phase();
    t::Search_Conditions.Nsolu = 4;
    gs::Reset_Phase_Solutions(1, 4, gs::Empty_Cost_Annealing);
    auto &sol = gs::Phase_Solutions(1);
    // A cost other than the empty one marks a solution as filled; places 3 and 4 keep the empty
    // cost.
    sol.Best_RF2_List[0] = 1.5f;
    sol.Best_RF2_List[1] = 2.5f;
    sol.value(1, 1) = 0.25f;
    sol.value(1, 2) = 0.75f;
    // The temporary stream closes at the end of the statement, so the old file is complete before
    // the writer runs.
    std::ofstream("x.so3") << "old\n";
    gs::Write_So_File(1);
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(std::filesystem::exists("x.so" + std::to_string(k)), k <= 2) << k;
    EXPECT_FLOAT_EQ(t::Atom_Param_Table.value(1, 1), 0.25f);
}

TEST(MonteCarloRun, NsoluAboveTenIsCutWithOneWarning) {
    lkrn_test::Scratch_Dir dir;
    small_phase();
    t::Search_Conditions.Nsolu = 12;
    // Enough configurations to fill the ten solutions kept.
    t::Search_Conditions.NCyclM = 12;
    gs::Monte_Carlo_Search(1);
    // The setting itself is cut, so code that reads Nsolu after the search has started sees 10.
    EXPECT_EQ(t::Search_Conditions.Nsolu, 10);
    // Counted rather than just found, as a repeated warning must fail too.
    int warnings = 0;
    for (const auto &m : lkrn_test::Captured_Messages)
        warnings += m == " => W A R N I N G: Nsolu = 12 above 10: the 10 best configurations are "
                         "kept";
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(std::filesystem::exists("x.so9"));
    EXPECT_FALSE(std::filesystem::exists("x.so10"));
}

} // namespace

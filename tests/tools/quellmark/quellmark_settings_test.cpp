// The cost instructions of the input file and the two cost listings.
#include "tools/quellmark/quellmark.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_quellmark;

File_List_Type lines(const std::vector<std::string> &l) {
    return File_List_Type{static_cast<int>(l.size()), l};
}

// Rutile's two atoms, with charges, as the run reads them.
void rutile() {
    Run_Data = Optimiser_Run{};
    Cost_Function_Settings = Cost_Function_Settings_Type{};
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File(
        std::string(LATKERN_TEST_DATA) + "/quevalt/rutile.lkf", Run_Data.Opt_Cell, Run_Data.Opt_SpG,
        Run_Data.Opt_Atoms, "LKF");
    ASSERT_FALSE(lkrn_structure_files::ERR_Form);
}

std::string listing(void (*write)(int)) {
    lkrn_test::Scratch_Dir dir;
    lkrn_runtime::open_unit(
        30, "list.txt",
        {.status = lkrn_runtime::Status::Replace, .action = lkrn_runtime::Action::Write});
    write(30);
    lkrn_runtime::close_unit(30);
    return lkrn_test::read_file("list.txt");
}

struct Instruction_Case {
    std::vector<std::string> input;
    std::vector<int> selected;  // k with Cost_Selected(k) = 1
    std::vector<float> weights; // their normalised weights, in the same order
    std::string radiation = "NUC";
};

TEST(QuellmarkInstructions, SelectionWeightsAndRadiation) {
    const std::vector<Instruction_Case> cases = {
        {{"OPTI f2obs-f2cal fofc-powder 2"}, {0, 7}, {1.0f / 3, 2.0f / 3}},
        {{"opti bvs_coulomb 0.5 0.5"}, {6}, {0.5f, 0.5f}},
        {{"OPTI bond-valence 1 bvs_coulomb"}, {5, 6}, {0.5f, 0.5f}},
        {{"OPTI coordination 1 anti_bump 1", "coordination 6 3"}, {9}, {1.0f}},
        {{"COORDINATION 6 3", "OPTI coordination 1 anti_bump 1"}, {8, 9}, {0.5f, 0.5f}},
        {{"OPTI dis-restr 1", "  opti ang-restr 3 tor-restr 1"}, {3, 4}, {0.75f, 0.25f}},
        {{"RADI x-ray electrons"}, {}, {}, "ELE"},
        {{"RADI xrays"}, {}, {}, "XRA"},
        {{"RADI neutrons"}, {}, {}, "NUC"},
        {{"! OPTI dis-restr", "# OPTI dis-restr"}, {}, {}},
    };
    for (const auto &c : cases) {
        rutile();
        Readn_Set_CostFunctPars(lines(c.input));
        const auto &S = Cost_Function_Settings;
        SCOPED_TRACE(c.input[0]);
        ASSERT_FALSE(S.Err_Cost) << S.Err_Cost_Mess;
        std::vector<int> got;
        for (int k = 0; k < N_Cost_Terms; ++k)
            if (S.Cost_Selected[static_cast<std::size_t>(k)] != 0)
                got.push_back(k);
        EXPECT_EQ(got, c.selected);
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            // bvs_coulomb gives the weights of C5 and C6.
            const int k =
                c.selected == std::vector<int>{6} ? 5 + static_cast<int>(i) : c.selected[i];
            EXPECT_NEAR(S.Cost_Weight[static_cast<std::size_t>(k)], c.weights[i], 1e-6) << k;
        }
        for (float w : S.Cost_Weight)
            EXPECT_TRUE(std::isfinite(w));
        EXPECT_EQ(S.Radiation, c.radiation);
    }
}

// A weight written after a term's word but not readable stops the run at its line, for every
// term and for the two weights of bvs_coulomb; a word with no weight, up to the next term's
// word or the end of the line, weighs 1.
TEST(QuellmarkInstructions, OptiWeightsThatDoNotReadStopAtTheirLine) {
    const struct {
        std::vector<std::string> input;
        std::string message;
        int line;
    } refused[] = {
        {{"OPTI bond-valence x"}, " => OPTI: the weight of bond-valence does not read: x", 1},
        {{"! weights", "  Opti Fobs-Fcal 5% dis-restr 1"},
         " => OPTI: the weight of fobs-fcal does not read: 5%",
         2},
        {{"OPTI anti_bump 1 powder_wprofile 2e ! chi2"},
         " => OPTI: the weight of powder_wprofile does not read: 2e",
         1},
        {{"OPTI bvs_coulomb 0.5 half"},
         " => OPTI: the two weights of bvs_coulomb do not read: 0.5 half",
         1},
        {{"OPTI bvs_coulomb 0.5 fobs-fcal"},
         " => OPTI: the two weights of bvs_coulomb do not read: 0.5",
         1},
        {{"OPTI dis-restr 1", "OPTI f2obs-f2cal one fobs-fcal"},
         " => OPTI: the weight of f2obs-f2cal does not read: one",
         2},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.input.back());
        rutile();
        Readn_Set_CostFunctPars(lines(c.input));
        const auto &S = Cost_Function_Settings;
        EXPECT_TRUE(S.Err_Cost);
        EXPECT_EQ(S.Err_Cost_Mess, c.message);
        EXPECT_EQ(S.Err_Cost_Line, c.line);
    }
    rutile();
    Readn_Set_CostFunctPars(lines({"OPTI fobs-fcal bond-valence dis-restr 3"}));
    const auto &S = Cost_Function_Settings;
    ASSERT_FALSE(S.Err_Cost) << S.Err_Cost_Mess;
    EXPECT_NEAR(S.Cost_Weight[1], 0.2f, 1e-6);
    EXPECT_NEAR(S.Cost_Weight[5], 0.2f, 1e-6);
    EXPECT_NEAR(S.Cost_Weight[2], 0.6f, 1e-6);

    // Through the program: the console names the file and the line, and the run fails.
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("abc.lkf", "Title weights\nCell 5.0 5.0 5.0 90 90 90\nSpgr P 1\n"
                                     "Atom Na Na 0 0 0 0.5\nOPTI bond-valence x\n");
    const auto p =
        lkrn_test::run_process(QUELLMARK_PATH, {"abc"}, std::filesystem::current_path(), "\n");
    EXPECT_EQ(p.status, 1) << p.out;
    EXPECT_NE(
        p.out.find(" => OPTI: the weight of bond-valence does not read: x\n => abc.lkf, line 5\n"),
        std::string::npos)
        << p.out;
}

TEST(QuellmarkInstructions, LastOptiLineCountsAndCoordinationScale) {
    rutile();
    Readn_Set_CostFunctPars(lines({"coordination 6 3", "OPTI dis-restr 1",
                                   "OPTI coordination 2 "
                                   "bond-valence 2"}));
    const auto &S = Cost_Function_Settings;
    EXPECT_EQ(S.Cost_Selected[2], 0);
    EXPECT_EQ(S.Cost_Selected[8], 1);
    EXPECT_EQ(S.Cost_Selected[5], 1);
    EXPECT_NEAR(S.Coord_Scale, 100.0f / 9.0f, 1e-4);
    EXPECT_EQ(S.BV_Atoms.natoms, 2);
}

TEST(QuellmarkInstructions, AntiBumpRelationsKeepFileOrderAndWarnOnce) {
    rutile();
    testing::internal::CaptureStdout();
    Readn_Set_CostFunctPars(
        lines({"damin Ti O 1.8 6", "   damin O O 2.2", "DAMIN O  O  2.5 12", "OPTI anti_bump"}));
    const std::string out = testing::internal::GetCapturedStdout();
    const auto &S = Cost_Function_Settings;
    ASSERT_EQ(S.N_Antibump, 2);
    EXPECT_EQ(S.Bump_Species1[0], "Ti");
    EXPECT_EQ(S.Bump_Species2[0], "O ");
    EXPECT_FLOAT_EQ(S.Bump_Dmin[0], 1.8f);
    EXPECT_EQ(S.Bump_Power[0], 6);
    EXPECT_FLOAT_EQ(S.Bump_Dmin[1], 2.5f);
    EXPECT_EQ(S.Bump_Power[1], 12);
    const std::string warning = " => Warning: some anti-bump relations are badly written! ";
    EXPECT_EQ(out.find(warning), out.rfind(warning));
    EXPECT_NE(out.find(warning), std::string::npos);
}

TEST(QuellmarkInstructions, CoulombWeightLeavesTheSpeciesToleranceAlone) {
    rutile();
    Readn_Set_CostFunctPars(lines({"OPTI bond-valence 1 bvs_coulomb 1 3"}));
    EXPECT_FLOAT_EQ(Cost_Function_Settings.BV_Atoms.Tolerance, 20.0f);
    rutile();
    Readn_Set_CostFunctPars(lines({"OPTI bond-valence 1", "tol 35"}));
    EXPECT_FLOAT_EQ(Cost_Function_Settings.BV_Atoms.Tolerance, 35.0f);
}

TEST(QuellmarkInstructions, BondValenceWithoutAtomsFails) {
    Run_Data = Optimiser_Run{};
    Cost_Function_Settings = Cost_Function_Settings_Type{};
    Readn_Set_CostFunctPars(lines({"OPTI bond-valence"}));
    EXPECT_TRUE(Cost_Function_Settings.Err_Cost);
    EXPECT_EQ(Cost_Function_Settings.Err_Cost_Mess,
              " Fatal Error: 0 atoms! => Atom-list must be allocated before calling "
              "Readn_Set_CostFunctPars");
}

TEST(QuellmarkListings, CostListingsByteForByte) {
    rutile();
    Readn_Set_CostFunctPars(lines({"opti bvs_coulomb 0.5 0.5"}));
    EXPECT_EQ(listing(Write_CostFunctPars),
              "\n==================================\n= Cost functions to be minimized "
              "=\n==================================\n\n"
              "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight:   "
              "0.5000\n"
              "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight:   "
              "0.5000\n");
    rutile();
    Readn_Set_CostFunctPars(lines({"COOR         6 0", "OPTI coordination 1 powder_wprofile 3"}));
    Cost_Function_Settings.Cost_Value[8] = 12.5f;
    Cost_Function_Settings.Cost_Value[11] = 1.25f;
    EXPECT_EQ(listing(Write_FinalCost),
              "\n=====================================\n= Final Cost of minimized functions "
              "=\n=====================================\n\n"
              "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with "
              "weight:   0.2500  Final Cost:      12.5000\n\n"
              "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with "
              "weight:   0.7500  Final Cost:       1.2500\n\n");
}

TEST(QuellmarkListings, NoOptiLineGivesOnlyTheHeaders) {
    rutile();
    Readn_Set_CostFunctPars(lines({"TITLE nothing"}));
    EXPECT_EQ(listing(Write_CostFunctPars),
              "\n==================================\n= Cost functions to be minimized "
              "=\n==================================\n\n");
}

} // namespace

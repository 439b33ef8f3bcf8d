// The cost terms on the PbSO4 and rutile fixtures against gemmi and numpy values, and the
// incremental path of the cost function against a full evaluation.
#include "tools/quellmark/quellmark.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/refcodes/refcodes.h"
#include "library/structure_factors/structure_factors.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/text_table.h"

namespace {

using namespace lkrn_quellmark;
namespace rc = lkrn_refcodes;

// The table is read once, on the first call, and kept for the whole process. Only rows with
// exactly two cells are considered, and the first one with a matching name wins.
double reference(const std::string &name) {
    static const auto table = test_support::read_text_table("quellmark/references.txt", '|');
    for (const auto &row : table)
        if (row.size() == 2 && row[0] == name)
            return std::stod(row[1]);
    // A function that returns a value cannot use the fatal gtest macros, so a missing name is
    // recorded as a failure and the caller carries on with 0.
    ADD_FAILURE() << "no reference " << name;
    return 0;
}

// The run's set-up of a structure file with instruction lines, as far as the cost function
// needs it.
void setup_file(const std::string &path, const std::vector<std::string> &instructions) {
    // The run data, settings, restraint lists and refinable vector are globals shared by the tests
    // in this process. They are replaced here so that a second setup, even within one test, starts
    // without the terms and restraints of the first.
    Run_Data = Optimiser_Run{};
    Cost_Function_Settings = Cost_Function_Settings_Type{};
    lkrn_structure_files::ERR_Form = false;
    lkrn_structure_files::Read_Structure_File(path, Run_Data.Opt_Cell, Run_Data.Opt_SpG,
                                              Run_Data.Opt_Atoms, "LKF");
    // A fatal assertion leaves only this function, which is why it returns void. The calling test
    // still runs its next statement.
    ASSERT_FALSE(lkrn_structure_files::ERR_Form);
    const File_List_Type lines{static_cast<int>(instructions.size()), instructions};
    rc::Refinable_Vector = rc::Refinable_Vector_Type{};
    rc::Restraint_Lists = rc::Restraint_Lists_Type{};
    // The size comes from the atom count, so the structure has to be read before this point.
    rc::Allocate_Refinable_Vector(11 * Run_Data.Opt_Atoms.Natoms);
    Readn_Set_CostFunctPars(lines);
    ASSERT_FALSE(Cost_Function_Settings.Err_Cost) << Cost_Function_Settings.Err_Cost_Mess;
    // The restraint lists are allocated from the same instruction lines that Read_Refinement_Codes
    // then parses, so this call comes before it. The atoms' codes are initialised and the error
    // flag is cleared in between, so the check at the end reports this parse alone.
    rc::Allocate_Restraints_Lists(lines);
    rc::Init_Refinement_Codes(&Run_Data.Opt_Atoms);
    rc::Reset_Codes_Error();
    rc::Read_Refinement_Codes(lines, 1, lines.nlines, Run_Data.Opt_Atoms, Run_Data.Opt_SpG);
    ASSERT_FALSE(rc::Codes_Error_Flag) << rc::Codes_Error_Text;
}

void setup(const std::string &fixture, const std::vector<std::string> &instructions) {
    setup_file(std::string(LATKERN_TEST_DATA) + "/" + fixture, instructions);
}

// Besides returning the total, the call refreshes Cost_Value and the calc fields of the
// restraints. Several tests ignore the result and read those globals, so they must call this
// first.
float evaluate(const std::vector<float> &v) {
    float cost = 0;
    General_Cost_Function(v, cost);
    return cost;
}

TEST(QuellmarkTerms, RestraintsAgainstGemmiAndNumpy) {
    setup("quevalt/pbso4.lkf",
          {"OPTI dis-restr 1 ang-restr 1", "VARY XYZ O3", "DFIX 1.50 0.01 S O3_7.555 S O3_4.554",
           "AFIX 109.5 1.0 O3 S O3_7.555"});
    const auto &L = rc::Restraint_Lists;
    // The DFIX line names two atom pairs after its value and sigma, so one instruction gives two
    // distance restraints, in the order written.
    ASSERT_EQ(L.distance_count, 2);
    ASSERT_EQ(L.angle_count, 1);
    evaluate(rc::Refinable_Vector.value);
    EXPECT_NEAR(L.distances[0].calc, reference("dfix_S_O3_7.555"), 2e-5);
    EXPECT_NEAR(L.distances[1].calc, reference("dfix_S_O3_4.554"), 2e-5);
    EXPECT_NEAR(L.angles[0].calc, reference("afix_O3_S_O3_7.555"), 2e-3);
    const auto &V = Cost_Function_Settings.Cost_Value;
    // Each restraint adds ((target - calculated) / sigma) squared. With sigma 0.01, a distance
    // 0.02 away from 1.50 adds 4.
    const double c2 = std::pow((1.50 - reference("dfix_S_O3_7.555")) / 0.01, 2) +
                      std::pow((1.50 - reference("dfix_S_O3_4.554")) / 0.01, 2);
    // The tolerance is relative because the small sigma magnifies rounding: an error of 2e-5 in a
    // distance is already 0.002 sigma before squaring. The angle term below has sigma 1.0, so its
    // plain squared difference is compared with an absolute tolerance.
    EXPECT_NEAR(V[2], c2, 1e-3 * c2);
    EXPECT_NEAR(V[3], std::pow(109.5 - reference("afix_O3_S_O3_7.555"), 2), 5e-3);
}

#ifdef QUEVALT_PATH
// The DFIX and AFIX lines that quevalt writes for its structure, read by Quellmark, give back
// their own distances and angles: the images their symmetry codes name are the ones quevalt
// measured, on orthorhombic, tetragonal, hexagonal-axes, monoclinic and cubic F-centred
// structures.
TEST(QuellmarkTerms, QuevaltRestraintsGiveBackTheirValues) {
    const struct {
        const char *name, *structure;
    } cases[] = {
        {"pbso4", nullptr},
        {"rutile", "Cell 4.5937 4.5937 2.9587 90 90 90\nSpgr P 42/m n m\n"
                   "Atom Ti Ti+4 0 0 0 0.5\nAtom O O-2 0.30478 0.30478 0 0.5\n"},
        {"corundum", "Cell 4.7602 4.7602 12.9933 90 90 120\nSpgr R -3 c\n"
                     "Atom Al Al+3 0 0 0.35216 0.5\nAtom O O-2 0.30624 0 0.25 0.5\n"},
        {"monoclinic", "Cell 7.12 9.81 5.43 90 108.3 90\nSpgr P 1 21/c 1\n"
                       "Atom Zn Zn+2 0.21 0.13 0.07 0.5\nAtom O1 O-2 0.39 0.27 0.31 0.5\n"
                       "Atom O2 O-2 0.02 0.41 0.23 0.5\n"},
        {"spinel", "Cell 8.0832 8.0832 8.0832 90 90 90\nSpgr F d -3 m\n"
                   "Atom Mg Mg+2 0.125 0.125 0.125 0.5\nAtom Al Al+3 0.5 0.5 0.5 0.5\n"
                   "Atom O O-2 0.2624 0.2624 0.2624 0.5\n"},
    };
    // Files are written and read by bare name below and found again under dir.path(), so dir must
    // outlive the loop.
    lkrn_test::Scratch_Dir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = c.structure ? std::string("Title ") + c.name + "\n" + c.structure
                                             : lkrn_test::read_file(std::string(LATKERN_TEST_DATA) +
                                                                    "/quevalt/" + c.name + ".lkf");
        lkrn_test::write_file(std::string(c.name) + ".lkf",
                              text + "DMAX 2.6 2.6\nRESTR\nRESTDA 2.6 45\n");
        ASSERT_EQ(lkrn_test::run_process(QUEVALT_PATH, {c.name}, dir.path()).status, 0);
        // The OPTI line takes index 0, so the first restraint is lines[1]. The failure messages
        // below rely on this, and on the DFIX lines coming before the AFIX ones.
        std::vector<std::string> lines = {"OPTI dis-restr 1 ang-restr 1"};
        int nd = 0, na = 0;
        for (const std::string &l :
             lkrn_test::lines_of(lkrn_test::read_file("LKRN_Restraints.tpcr"))) {
            nd += l.rfind("DFIX", 0) == 0;
            na += l.rfind("AFIX", 0) == 0;
            if (l.rfind("DFIX", 0) == 0 || l.rfind("AFIX", 0) == 0)
                lines.push_back(l);
        }
        // Without these two checks, an output holding no restraints would pass, since the
        // comparison loops would have nothing to compare.
        ASSERT_GT(nd, 0);
        ASSERT_GT(na, 0);
        setup_file((dir.path() / (std::string(c.name) + ".lkf")).string(), lines);
        const auto &L = rc::Restraint_Lists;
        // Equal counts show that no written line was dropped on reading or expanded into several
        // restraints.
        ASSERT_EQ(L.distance_count, nd);
        ASSERT_EQ(L.angle_count, na);
        evaluate(rc::Refinable_Vector.value);
        for (int k = 0; k < L.distance_count; ++k)
            EXPECT_NEAR(L.distances[k].calc, L.distances[k].obs, 2e-5)
                << lines[static_cast<std::size_t>(k + 1)];
        for (int k = 0; k < L.angle_count; ++k)
            EXPECT_NEAR(L.angles[k].calc, L.angles[k].obs, 2e-3)
                << lines[static_cast<std::size_t>(nd + k + 1)];
    }
}
#endif

TEST(QuellmarkTerms, ZeroSigmaRestraintIsLeftOut) {
    setup("quevalt/pbso4.lkf",
          {"OPTI dis-restr", "DFIX 1.50 0.01 S O3_7.555", "DFIX 1.50 0.01 S O3_4.554"});
    // The sigma is zeroed after parsing and before the evaluation. Dividing by it would make the
    // term infinite or NaN, so a finite sum equal to the first restraint's share alone shows that
    // the second was skipped.
    rc::Restraint_Lists.distances[1].sigma = 0.0f;
    evaluate(rc::Refinable_Vector.value);
    const float c2 = Cost_Function_Settings.Cost_Value[2];
    EXPECT_TRUE(std::isfinite(c2));
    EXPECT_NEAR(c2, std::pow((1.50 - reference("dfix_S_O3_7.555")) / 0.01, 2), 1e-2);
}

// In rutile the Ti-O bonds, about 1.95 and 1.98 Å, lie within the dmax of 2.1, while the shortest
// Ti-Ti contact, about 2.96 Å, lies beyond it. The first relation therefore has pairs to act on
// and the second has none.
TEST(QuellmarkTerms, AntiBumpMeetsEachPairFromBothAtoms) {
    setup("quevalt/rutile.lkf", {"OPTI anti_bump", "dmax 2.1", "damin Ti O 1.8 1"});
    evaluate(rc::Refinable_Vector.value);
    EXPECT_NEAR(Cost_Function_Settings.Cost_Value[9], reference("antibump_rutile"), 1e-4);
    // No relation matching any pair: nothing.
    setup("quevalt/rutile.lkf", {"OPTI anti_bump", "dmax 2.1", "damin Ti Ti 1.8 1"});
    evaluate(rc::Refinable_Vector.value);
    EXPECT_FLOAT_EQ(Cost_Function_Settings.Cost_Value[9], 0.0f);
}

// After each one-parameter move the cost equals a full evaluation of the same vector (a call
// with no shift takes the full path).
TEST(QuellmarkCostFunction, IncrementalPathMatchesFullEvaluation) {
    setup("quevalt/pbso4.lkf",
          {"OPTI dis-restr 1 ang-restr 1 bond-valence 1 anti_bump 1", "damin O O 2.4 6",
           "VARY XYZ S O1 O2 O3", "DFIX 1.47 0.02 S O1 S O2 S O3 S O3_7.555",
           "AFIX 109.5 1.0 O1 S O2 O3 S O3_7.555"});
    std::vector<float> v = rc::Refinable_Vector.value;
    const int npar = rc::Refinable_Vector.param_count;
    // One atom has at most three coordinates, so this count means that moves reach more than one
    // atom.
    ASSERT_GT(npar, 4);
    // This first call gives the cost function a vector to compare with, so the first move differs
    // from it in one parameter.
    evaluate(v);
    // The fixed seed repeats the same moves from run to run with a given standard library, so a
    // reported move number can be replayed.
    std::mt19937 gen(146);
    std::uniform_int_distribution<int> pick(0, npar - 1);
    std::uniform_real_distribution<float> step(-0.01f, 0.01f);
    for (int move = 0; move < 200; ++move) {
        v[static_cast<std::size_t>(pick(gen))] += step(gen);
        const float incremental = evaluate(v);
        // The repeated call is deliberate. The vector has not changed since the line above, so
        // this one recomputes everything, and the next move again starts one parameter away from
        // the last vector evaluated.
        const float full = evaluate(v);
        ASSERT_NEAR(incremental, full, 1e-4f * std::fabs(full)) << "move " << move;
    }
}

// The same with C1: a moved occupancy or B must reach Fc on the incremental path.
TEST(QuellmarkCostFunction, IncrementalStructureFactorsFollowEveryKindOfParameter) {
    setup("quellmark/pbso4_start.lkf",
          {"OPTI fobs-fcal 1 dis-restr 1", "VARY XYZ O3 -0.1 1.1 0.01", "VARY BISO Pb O1 0 5 0.1",
           "VARY OCC S 0 1 0.05", "DFIX 1.47 0.02 S O3"});
    auto &O = Optimiser_Observations;
    O = Optimiser_Observations_Type{};
    // The reader's console output is captured and discarded to keep the test log short. The
    // capture must be ended before another one can start.
    testing::internal::CaptureStdout();
    Read_SX_Observations(std::string(LATKERN_TEST_DATA) + "/quellmark/pbso4_fobs.hkl",
                         Run_Data.Opt_Cell, Run_Data.Opt_SpG, true, O.Opt_Reflections);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(O.Err_Obs);
    namespace sfac = lkrn_structure_factors;
    sfac::ERR_Struct_Factors = false;
    // Initialisation comes before the calculation, with the same mode string, and both come before
    // the first evaluation, so the incremental path starts from structure factors of the unmoved
    // model.
    sfac::Init_Structure_Factors(O.Opt_Reflections, Run_Data.Opt_Atoms, Run_Data.Opt_SpG, "NUC");
    sfac::Calc_Structure_Factors(Run_Data.Opt_Atoms, Run_Data.Opt_SpG, O.Opt_Reflections, "NUC");
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    std::vector<float> v = rc::Refinable_Vector.value;
    const int npar = rc::Refinable_Vector.param_count;
    // Three coordinates of O3, two B values (Pb and O1) and one occupancy (S) make six.
    ASSERT_EQ(npar, 6);
    evaluate(v);
    std::mt19937 gen(56);
    std::uniform_int_distribution<int> pick(0, npar - 1);
    std::uniform_real_distribution<float> step(-0.02f, 0.02f);
    for (int move = 0; move < 200; ++move) {
        const int k = pick(gen);
        // The split at 3 relies on parameters being numbered in the order of the VARY lines.
        // Coordinates move by up to 0.02, while B values and the occupancy move by up to 0.2.
        v[static_cast<std::size_t>(k)] += (k >= 3 ? 10.0f : 1.0f) * step(gen);
        const float incremental = evaluate(v);
        const float full = evaluate(v);
        // The bound scales with the cost: at a cost of 50 the two paths may differ by 0.005. The
        // message names the moved parameter, which tells whether a position, B or occupancy update
        // went astray.
        ASSERT_NEAR(incremental, full, 1e-4f * std::fabs(full))
            << "move " << move << " " << rc::Refinable_Vector.name[static_cast<std::size_t>(k)];
    }
}

} // namespace

// Single-crystal refinement of anisotropic structures from shifted starts, against an
// independent weighted least squares on the same noisy data (cctbx structure factors,
// scipy; scripts/fixtures/make_sxref_fixtures.py): rutile (centrosymmetric, Ti on 2a and
// O on 4f) and ZnO (polar, the Friedel mates apart), F^2 and F files, the thresholds
// 0 and -3 sigma, the weighting codes 0, 1 and 3, unobserved F given as 0, a d-spacing limit. Weak
// reflections of the data come out negative, and a few systematically absent ones are listed.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/phase_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/phase_r_factors.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace sx_refinement {

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;
using lkrn_model_slots::Atom_Slot;

const fs::path Sx_Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

// A refined value: atom (0 for the scale) and slot.
struct Param {
    int atom, slot;
};
const std::vector<Param> Rutile_Params{{0, 1},
                                       {2, Atom_Slot::X},
                                       {1, Atom_Slot::Beta11},
                                       {1, Atom_Slot::Beta11 + 2},
                                       {1, Atom_Slot::Beta11 + 3},
                                       {2, Atom_Slot::Beta11},
                                       {2, Atom_Slot::Beta11 + 2},
                                       {2, Atom_Slot::Beta11 + 3}};
const std::vector<Param> Zno_Params{{0, 1},
                                    {2, Atom_Slot::Z},
                                    {1, Atom_Slot::Beta11},
                                    {1, Atom_Slot::Beta11 + 2},
                                    {2, Atom_Slot::Beta11},
                                    {2, Atom_Slot::Beta11 + 2}};

// The script's output: values, esds (scaled by max(1, Chi2)), the factors in per cent
// and Chi2 over N - P with every refined parameter.
struct Reference {
    std::vector<double> x, esd;
    double RF2, RF2w, RF, Chi2;
    int n_minus_p;
};

std::string read_text(const fs::path &f) {
    std::ifstream in(f);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path &f, const std::string &text) {
    std::ofstream(f) << text;
}

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

double param_value(const Param &p) {
    return p.atom == 0 ? t::Phase_Param_Table.value(1, p.slot, 1)
                       : t::Atom_Param_Table.value(p.atom, p.slot);
}

// The standard deviation of refined parameter n in the final list.
double sigma_of(const fs::path &out, int n) {
    const std::string head = "      ->  Parameter number" + std::string(n < 10 ? "    " : "   ") +
                             std::to_string(n) + " :";
    double s = -1;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const auto pm = line.find("+/-");
        if (line.compare(0, head.size(), head) == 0 && pm != std::string::npos)
            s = std::stod(line.substr(pm + 3));
    }
    return s;
}

struct Sx_Case {
    const char *name, *pcr, *data;
    std::vector<std::pair<std::string, std::string>> edits; // on the control file
    const std::vector<Param> *params;
    Reference ref;
    int atom_params; // the Chi2 of the phase counts the atoms' parameters
};

const std::string Job_Line =
    "   0   0   0   0   0   0   0   0   0   0   0   0   0   1  !-> Patt#: 1";
const std::string Threshold_Line = "  0.000  0.000  1.000  1.000  1.000  0.000  0.000";

std::vector<Sx_Case> sx_cases() {
    const Reference rutile{
        {4.049068, 0.3049801, 0.003351523, 0.005476677, -0.000606221, 0.003760635, 0.009396863,
         -0.0009469635},
        {0.03731, 0.0003408, 0.0001398, 0.0004843, 0.0002196, 0.0003748, 0.001443, 0.0005626},
        6.18029,
        9.40676,
        5.02873,
        2.65938,
        301};
    return {
        {"rutile F2", "rutile_sx.pcr", "rutile_sx.int", {}, &Rutile_Params, rutile, 7},
        // F and sigma(F) of the positive observations: sigma(F^2) is 2 sigma(F) max(F,
        // sigma(F)), as SHELXL takes it (cctbx's conversion in the script).
        {"rutile F",
         "rutile_sx.pcr",
         "rutile_f.int",
         {},
         &Rutile_Params,
         {{4.048889, 0.305004, 0.003352446, 0.005476556, -0.0006350918, 0.00373151, 0.009400408,
           -0.0009052995},
          {0.03715, 0.0003398, 0.0001393, 0.0004823, 0.0002197, 0.0003734, 0.001437, 0.0005607},
          6.17811,
          9.36812,
          5.02836,
          2.63751,
          301},
         7},
        // The unobserved ones as F = 0 +- 1.5: 2 F sigma(F) gave them a sigma(F^2) of 0.001
        // and the run diverged at cycle 8.
        {"rutile F, unobserved F 0",
         "rutile_sx.pcr",
         "rutile_f0.int",
         {},
         &Rutile_Params,
         {{4.057458, 0.3047537, 0.003371427, 0.005510162, -0.0007579184, 0.004127678, 0.01000104,
           -0.001147351},
          {0.03853, 0.0003468, 0.0001441, 0.0004989, 0.0002073, 0.0003862, 0.00149, 0.000577},
          6.25425,
          9.93866,
          5.60448,
          2.82765,
          316},
         7},
        // Every observation above -3 sigma, the 15 negative ones too: R(F) takes their
        // modulus as 0 (it was not a number).
        {"rutile -3 sigma",
         "rutile_sx.pcr",
         "rutile_sx.int",
         {{Threshold_Line, "  0.000  0.000  1.000  1.000  1.000 -3.000  0.000"}},
         &Rutile_Params,
         {{4.052285, 0.3048553, 0.003356193, 0.005488717, -0.0005681304, 0.003935181, 0.009595286,
           -0.001085151},
          {0.03836, 0.000348, 0.0001436, 0.0004974, 0.000218, 0.0003861, 0.001484, 0.0005762},
          6.30230,
          9.90153,
          5.58342,
          2.80757,
          316},
         7},
        {"rutile Iwg 1",
         "rutile_sx.pcr",
         "rutile_sx.int",
         {{Job_Line, "   0   0   0   0   0   0   1   0   0   0   0   0   0   1  !-> Patt#: 1"}},
         &Rutile_Params,
         {{4.053461, 0.3059043, 0.003354942, 0.005471613, -0.0006347114, 0.004112173, 0.01029398,
           -0.00140346},
          {0.01878, 0.0003296, 0.0001492, 0.0005298, 0.0007805, 0.0005238, 0.001771, 0.0006904},
          6.17368,
          5.56509,
          5.11150,
          3.08119,
          301},
         7},
        {"rutile Iwg 3",
         "rutile_sx.pcr",
         "rutile_sx.int",
         {{Job_Line, "   0   0   0   0   0   0   3   0   0   0   0   0   0   1  !-> Patt#: 1\n"
                     "WGHT    0.0500   2.0000   0.0000   0.0000   0.0000   0.3333333  fixed"}},
         &Rutile_Params,
         {{4.055238, 0.3049457, 0.003408453, 0.005530367, -0.0005698054, 0.003818446, 0.009480595,
           -0.0007611241},
          {0.05106, 0.0003491, 0.0001619, 0.000544, 0.0001882, 0.000381, 0.001453, 0.0005672},
          6.19208,
          11.43827,
          5.03485,
          1.12004,
          301},
         7},
        // DLIM on the phase's name line: only d > 0.8 A (87 of the 309 observations). The
        // limit was announced and never applied.
        {"rutile DLIM 0.8",
         "rutile_sx.pcr",
         "rutile_sx.int",
         {{"\nTiO2\n", "\nTiO2   DLIM 1 0.8\n"}},
         &Rutile_Params,
         {{4.031002, 0.3055264, 0.003230332, 0.00426468, 0.0001947595, 0.004869773, 0.008889331,
           -8.903821e-05},
          {0.04709, 0.0005043, 0.0003996, 0.001376, 0.0005281, 0.0009537, 0.003243, 0.001131},
          4.13838,
          5.45430,
          2.69674,
          2.01423,
          79},
         7},
        {"zno F2",
         "zno_sx.pcr",
         "zno_sx.int",
         {},
         &Zno_Params,
         {{4.95934, 0.3815936, 0.008586765, 0.00374413, 0.008355261, 0.004399925},
          {0.03968, 0.0009317, 0.0003431, 0.0001363, 0.002143, 0.0009579},
          4.18214,
          6.68701,
          3.16156,
          2.92620,
          186},
         5},
    };
}

// Runs the case in dir with the data file under the name the control file gives.
int run_case(const Sx_Case &c, const fs::path &dir, const std::string &data_text) {
    std::string pcr = read_text(Sx_Data / c.pcr);
    for (const auto &[from, to] : c.edits)
        replace_once(pcr, from, to);
    const std::string code = fs::path(c.pcr).stem().string();
    const std::string head = "!File names of data(patterns) files\n";
    const auto at = pcr.find(head);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) {
        const auto from = at + head.size();
        pcr.replace(from, pcr.find('\n', from) - from, "sx.int");
    }
    write_text(dir / (code + ".pcr"), pcr);
    write_text(dir / "sx.int", data_text);
    return lkrn_test::run_refinement(code);
}

// The data file with a record of F^2 -50 (or F -7) +- 10 put before every fifth record,
// with that record's indices: weak observations that the threshold leaves out.
std::string with_negative_records(const std::string &text, bool f_data) {
    std::istringstream in(text);
    std::string out, line;
    for (int n = 0; std::getline(in, line); ++n) {
        if (n >= 3 && (n - 3) % 5 == 0 && line.size() >= 12) {
            char rec[64];
            std::snprintf(rec, sizeof rec, "%s%12.2f%12.2f   1\n", line.substr(0, 12).c_str(),
                          f_data ? -7.0 : -50.0, 10.0);
            out += rec;
        }
        out += line + "\n";
    }
    return out;
}

TEST(Single_Crystal_Refinement_Run, AnisotropicStructuresAgreeWithAnIndependentFit) {
    for (const Sx_Case &c : sx_cases()) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        ASSERT_EQ(run_case(c, dir.path(), read_text(Sx_Data / c.data)), 0);
        const fs::path out = fs::path(c.pcr).stem().string() + ".out";
        const auto lines = lkrn_test::lines_of(out);
        int converged = 0;
        for (const std::string &l : lines)
            converged += l.find("Convergence reached at this CYCLE") != std::string::npos;
        EXPECT_EQ(converged, 1);
        const Reference &r = c.ref;
        for (std::size_t i = 0; i < c.params->size(); ++i) {
            SCOPED_TRACE(i + 1);
            // The values agree to a small part of their esd, the esds to 1 %.
            EXPECT_NEAR(param_value((*c.params)[i]), r.x[i], 0.02 * r.esd[i]);
            // The engine's Chi2 leaves out the scale: its esds are sqrt((N - P) / (N - P
            // + 1)) of the script's.
            const double n_p = r.n_minus_p, n_pa = n_p + c.params->size() - c.atom_params;
            EXPECT_NEAR(sigma_of(out, static_cast<int>(i + 1)), r.esd[i] * std::sqrt(n_p / n_pa),
                        0.01 * r.esd[i]);
        }
        const auto &R = lkrn_phase_r_factors::Phase_R(1, 1);
        EXPECT_TRUE(R.RF_ok && R.RF2_ok && R.RF2w_ok && R.Chi2_ok);
        EXPECT_NEAR(R.RF2, r.RF2, 2e-3 * r.RF2);
        EXPECT_NEAR(R.RF2w, r.RF2w, 2e-3 * r.RF2w);
        EXPECT_NEAR(R.RF, r.RF, 2e-3 * r.RF);
        const double n_pa = r.n_minus_p + c.params->size() - c.atom_params;
        EXPECT_NEAR(R.Chi2, r.Chi2 * r.n_minus_p / n_pa, 2e-3 * r.Chi2);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

// A single-crystal record below the threshold takes no part in the fit, whatever its sign:
// a negative F^2 was taken as a member of the next record's group, whose calculated value
// it then joined (the rutile b12 of O moved by 0.14 esd, PbSO4 with 50 such records
// diverged at cycle 2).
TEST(Single_Crystal_Refinement_Run, NegativeRecordsBelowTheThresholdChangeNothing) {
    std::vector<Sx_Case> cases;
    for (const Sx_Case &c : sx_cases()) // the threshold 0, weights 1/sigma^2
        if (c.edits.empty())
            cases.push_back(c);
    Sx_Case pbso4{"PbSO4, 3 sigma", "pbso4_sx.pcr", "PbSO4_sim.int", {}, nullptr, {}, 0};
    cases.push_back(pbso4);
    for (const Sx_Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = read_text(Sx_Data / c.data);
        std::vector<std::vector<double>> runs;
        for (bool negative : {false, true}) {
            lkrn_test::Scratch_Dir dir;
            const bool f_data = std::string(c.data).rfind("rutile_f", 0) == 0;
            ASSERT_EQ(
                run_case(c, dir.path(), negative ? with_negative_records(text, f_data) : text), 0);
            std::vector<double> v{lkrn_phase_r_factors::Phase_R(1, 1).RF2,
                                  lkrn_phase_r_factors::Phase_R(1, 1).Chi2};
            for (int a = 1; a <= t::Phase_Header(1).Nat; ++a)
                for (int s = 1; s <= Atom_Slot::Beta11 + 5; ++s)
                    v.push_back(t::Atom_Param_Table.value(a, s));
            v.push_back(t::Phase_Param_Table.value(1, 1, 1));
            runs.push_back(v);
            lkrn_work_arrays::Deallocate_Work_Arrays();
        }
        ASSERT_EQ(runs[0].size(), runs[1].size());
        for (std::size_t i = 0; i < runs[0].size(); ++i)
            EXPECT_NEAR(runs[1][i], runs[0][i], 1e-5 * std::fabs(runs[0][i]) + 1e-7) << i;
    }
}

// DLIM on the phase's name line limits the generated powder reflections too: the shipped
// X-ray PbSO4 example with DLIM 1 1.5 generates the 58 reflections that cctbx's
// miller.build_set(P n m a, the file's cell, d_min 1.5) holds (389 without it), and its
// 2theta range ends at 2 asin(1.5405 / 3) = 61.794 degrees (Lambda1 1.5405).
TEST(Single_Crystal_Refinement_Run, DlimLimitsGeneratedPowderAndLaueReflections) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    for (const auto &f : fs::directory_iterator(example))
        fs::copy_file(f.path(), dir.path() / f.path().filename());
    std::string pcr = read_text(example / "pbso4x.pcr");
    replace_once(pcr, "\nPbSO4\n", "\nPbSO4   DLIM 1 1.5\n");
    write_text(dir.path() / "pbso4x.pcr", pcr);
    ASSERT_EQ(lkrn_test::run_refinement("pbso4x"), 0);
    int generated = -1;
    double two_theta_max = -1;
    for (const std::string &l : lkrn_test::lines_of(std::filesystem::path("pbso4x.out"))) {
        if (const auto p = l.find("The number of reflections generated is:");
            p != std::string::npos)
            generated = std::stoi(l.substr(p + 39));
        if (const auto p = l.find("2Theta(max) ="); p != std::string::npos)
            two_theta_max = std::stod(l.substr(p + 13));
    }
    EXPECT_EQ(generated, 58);
    EXPECT_NEAR(two_theta_max, 2 * std::asin(1.5405 / 3.0) * 180 / M_PI, 1e-4);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    // And the monochromatic Laue reader: 1189 of NaCl's 8578 records lie at d >= 1 A
    // (a = 5.641087 A).
    fs::copy_file(Sx_Data / "NaCl_laue.int", dir.path() / "NaCl_laue.int");
    std::string laue = read_text(Sx_Data / "nacl_laue.pcr");
    replace_once(laue, "\nNaCl\n", "\nNaCl   DLIM 1 1.0\n");
    write_text(dir.path() / "nacl_laue.pcr", laue);
    ASSERT_EQ(lkrn_test::run_refinement("nacl_laue"), 0);
    int read = -1;
    for (const std::string &l : lkrn_test::lines_of(std::filesystem::path("nacl_laue.out")))
        if (const auto p = l.find("Total Number of reflections:"); p != std::string::npos)
            read = std::stoi(l.substr(p + 28));
    EXPECT_EQ(read, 1189);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

// Variances rescaled by the phase's Chi2 (Rmuc 1) start from the weights of the sigmas: before
// the first evaluation that Chi2 is 0, every variance fell to the floor of 1E-10, the first
// cycle refined with unit weights and a run of one cycle gave the scale the esd 0.000000.
// After one cycle the run is the plain one; converged, the values and esds are too.
TEST(Single_Crystal_Refinement_Run, VarianceScalingStartsFromTheWeightsOfTheSigmas) {
    const std::string Rmuc_0 = Threshold_Line,
                      Rmuc_1 = "  0.000  0.000  1.000  1.000  1.000  0.000  1.000";
    for (const char *ncy : {"  1", " 30"}) {
        SCOPED_TRACE(ncy);
        std::vector<std::vector<double>> runs;
        for (const std::string &rmuc : {Rmuc_0, Rmuc_1}) {
            lkrn_test::Scratch_Dir dir;
            Sx_Case c{"rutile",
                      "rutile_sx.pcr",
                      "rutile_sx.int",
                      {{Threshold_Line, rmuc}},
                      &Rutile_Params,
                      {},
                      7};
            c.edits.push_back({"\n 30  0.01", std::string("\n") + ncy + "  0.01"});
            ASSERT_EQ(run_case(c, dir.path(), read_text(Sx_Data / c.data)), 0);
            std::vector<double> v;
            for (std::size_t i = 0; i < Rutile_Params.size(); ++i) {
                v.push_back(param_value(Rutile_Params[i]));
                v.push_back(sigma_of("rutile_sx.out", static_cast<int>(i + 1)));
            }
            runs.push_back(v);
            lkrn_work_arrays::Deallocate_Work_Arrays();
        }
        for (std::size_t i = 0; i < runs[0].size(); ++i) {
            EXPECT_GT(runs[1][i] * runs[1][i], 0.0) << i;
            EXPECT_NEAR(runs[1][i], runs[0][i], 0.01 * std::fabs(runs[0][i])) << i;
        }
    }
}

} // namespace sx_refinement

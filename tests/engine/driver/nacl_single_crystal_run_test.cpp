// Single-crystal refinement through the cycle loop: the 8578 Mo K-alpha F^2 of
// NaCl (Baharis/hikari) with the scale, the isotropic extinction and the two
// B refined, in both layouts of the control file, against an independent
// weighted least squares (cctbx structure factors, scipy; see
// scripts/fixtures/nacl_single_crystal_refinement.py) and SHELXL's B; the
// control file written back runs again from the refined values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/structure_factors/phase_r_factors.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;

namespace {

const fs::path Nacl_Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

// The reference fit: s |F|^2 y with |F|^2 per cell, y = (1 + g 0.001
// lambda^3 |F|^2 / sin 2theta)^(-1/2), weights 1/sigma^2, 8578 observations,
// 4 parameters (the script's output).
struct Nacl_Reference {
    double scale = 144.833, g = 0.00223006, B_Cl = 1.41241, B_Na = 1.67599;
    double esd_scale = 0.157, esd_g = 0.000745, esd_B_Cl = 0.000831, esd_B_Na = 0.00133;
    double RF2 = 2.75395, RF2w = 4.68964, RF = 1.84717, Chi2 = 1.46428;
    // |F|^2 and s y |F|^2 of (-1 1 1), the file's first record.
    double F2_111 = 325.965, Icalc_111 = 47182.2;
};

// The numbers after head on the last line of file starting with it.
std::vector<double> nacl_last_numbers(const fs::path &file, const std::string &head) {
    std::vector<double> v;
    for (const std::string &line : lkrn_test::lines_of(file))
        if (line.compare(0, head.size(), head) == 0) {
            v.clear();
            std::istringstream s(line.substr(head.size()));
            for (double x; s >> x;)
                v.push_back(x);
        }
    return v;
}

int nacl_count_lines(const fs::path &file, const std::string &text) {
    int n = 0;
    for (const std::string &line : lkrn_test::lines_of(file))
        if (line.find(text) != std::string::npos)
            ++n;
    return n;
}

// The standard deviation of refined parameter n in the final list.
double nacl_sigma_of(const fs::path &out, int n) {
    const std::string head = "      ->  Parameter number" + std::string(n < 10 ? "    " : "   ") +
                             std::to_string(n) + " :";
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const auto pm = line.find("+/-");
        if (line.compare(0, head.size(), head) == 0 && pm != std::string::npos)
            return std::stod(line.substr(pm + 3));
    }
    return -1.0;
}

} // namespace

TEST(Nacl_Single_Crystal_Run, AgreesWithAnIndependentFitInBothLayouts) {
    const Nacl_Reference ref;
    struct Layout {
        const char *pcr, *code, *data;
    };
    // The pattern form reads NaCl.int by its file-name line; the one-pattern
    // form takes the data file of the code.
    for (const Layout &l : {Layout{"nacl.pcr", "nacl", "NaCl.int"},
                            Layout{"nacl_one_pattern.pcr", "nacl1", "nacl1.int"}}) {
        SCOPED_TRACE(l.pcr);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Nacl_Data / l.pcr, dir.path() / (std::string(l.code) + ".pcr"));
        fs::copy_file(Nacl_Data / "NaCl.int", dir.path() / l.data);
        ASSERT_EQ(lkrn_test::run_refinement(l.code), 0);
        const fs::path out = std::string(l.code) + ".out";
        EXPECT_EQ(nacl_count_lines(out, "Convergence reached at this CYCLE"), 1);

        // Parameters: the engine's |F|^2 is per cell, as the reference's.
        auto &pt = t::Phase_Param_Table;
        // The engine's f' and f'' are Sasaki's to three decimals: |F|^2 and
        // the scale differ from the reference's by 3e-4, their product less.
        EXPECT_NEAR(pt.value(1, 1, 1), ref.scale, 5e-4 * ref.scale);
        EXPECT_NEAR(pt.value(1, 13, 1), ref.g, 0.02 * ref.g);
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), ref.B_Cl, 2e-4);
        EXPECT_NEAR(t::Atom_Param_Table.value(2, 4), ref.B_Na, 4e-4);
        EXPECT_NEAR(nacl_sigma_of(out, 1), ref.esd_scale, 0.01 * ref.esd_scale);
        EXPECT_NEAR(nacl_sigma_of(out, 4), ref.esd_g, 0.01 * ref.esd_g);
        EXPECT_NEAR(nacl_sigma_of(out, 2), ref.esd_B_Cl, 0.01 * ref.esd_B_Cl);
        EXPECT_NEAR(nacl_sigma_of(out, 3), ref.esd_B_Na, 0.01 * ref.esd_B_Na);
        // SHELXL on the merged data (NaCl.res): U 0.01793 and 0.02129, B = 8 pi^2 U.
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), 8 * M_PI * M_PI * 0.01793, 0.005);
        EXPECT_NEAR(t::Atom_Param_Table.value(2, 4), 8 * M_PI * M_PI * 0.02129, 0.01);

        // The first record's calculated value as the cycles left it.
        auto &ra = lkrn_work_arrays::Reflection_Arrays;
        const auto top = static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxREFLX - 1);
        const int packed = std::abs(ra.IREFS(top, 0));
        EXPECT_EQ(packed % 256 - 128, 1);
        EXPECT_EQ(packed / 256 % 256 - 128, 1);
        EXPECT_EQ(packed / 65536 % 256 - 128, -1);
        EXPECT_NEAR(ra.FF(top, 0), ref.F2_111, 5e-4 * ref.F2_111);
        EXPECT_NEAR(pt.value(1, 1, 1) * ra.CORR(top, 0) * ra.FF(top, 0), ref.Icalc_111,
                    2e-4 * ref.Icalc_111);

        // Agreement factors: the final report's values and its listing.
        const auto &R = lkrn_phase_r_factors::Phase_R(1, 1);
        EXPECT_NEAR(R.RF2, ref.RF2, 2e-3);
        EXPECT_NEAR(R.RF2w, ref.RF2w, 2e-3);
        EXPECT_NEAR(R.RF, ref.RF, 2e-3);
        EXPECT_NEAR(R.Chi2, ref.Chi2, 1e-3);
        EXPECT_NEAR(t::Chi2_Intens[0][0], R.Chi2, 1e-6);
        EXPECT_EQ(
            nacl_count_lines(out, "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"),
            1);
        const auto rf2 = nacl_last_numbers(out, " =>    RF2 -factor : ");
        ASSERT_EQ(rf2.size(), 1u);
        EXPECT_NEAR(rf2[0], ref.RF2, 0.006);
        // The global Chi2 of the cycles is the phase's (one phase, W_PAT 1).
        const auto chi2 =
            nacl_last_numbers(out, " => Global user-weigthed Chi2 (Bragg contrib.): ");
        ASSERT_EQ(chi2.size(), 1u);
        EXPECT_NEAR(chi2[0], ref.Chi2, 0.006);
        const float scale = pt.value(1, 1, 1), b_cl = t::Atom_Param_Table.value(1, 4);
        lkrn_work_arrays::Deallocate_Work_Arrays();

        // The control file written back (Pcr 1) starts at the refined values
        // and is converged at once.
        ASSERT_EQ(lkrn_test::run_refinement(l.code), 0);
        const auto cycles = nacl_last_numbers(out, " => CYCLE No.: ");
        ASSERT_EQ(cycles.size(), 1u);
        EXPECT_LE(cycles[0], 2.0);
        // The file keeps five decimals of the occupancy (0.020833 -> 0.02083):
        // the scale takes up the 3e-4 of |F|^2.
        EXPECT_NEAR(pt.value(1, 1, 1), scale, 5e-4 * scale);
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), b_cl, 1e-4);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

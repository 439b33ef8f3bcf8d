// kstr's calculation of single-crystal intensities (Cry 4) and the file it writes, for NaCl
// (F m -3 m, four lattice points and a centre) and PbSO4 (P n m a, primitive and centric).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace calculated_intensities {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// The NaCl one-pattern file turned into a calculation to 2theta 60 degrees, with the
// structure it refines from (B 1.0, scale 200, no extinction).
std::string nacl_calculation() {
    std::string text = lkrn_test::read_file(Data / "nacl_one_pattern.pcr");
    replace_once(text,
                 "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0",
                 "   0   0   1   0   0   0   0   0   0   0   0   0   0   0   4   0   0   0   0");
    replace_once(text, "  0.0000 0.0000  0.0000 0.000 0.000",
                 "  0.0000 0.0000 60.0000 0.000 0.000");
    return text + "!  Lambda  Itypd  iPow  Polarp  Polarm  UB_mat\n 0.71073   0   0   0.0000   "
                  "0.0000   0\n";
}

struct Calculation {
    const char *structure, *code;
    std::string pcr;
};

// The calculated intensities summed the nuclear structure factor over every operator and
// then multiplied it by (centre x lattice points)^2 as well: |F|^2 came out 64 times too
// large for F m -3 m and 4 times for P n m a, so that a file calculated from a structure
// did not refine back to it (the scale ran from 150 to 12550, then the matrix was singular).
// They are now cctbx's scale |F|^2, and the file refines back to the structure.
TEST(Calculated_Intensities_Run, TheFileHoldsCctbxsIntensitiesAndRefinesBackToItsStructure) {
    lkrn_test::Scratch_Dir dir;
    const Calculation cases[] = {
        {"nacl", "nacl_one_pattern", nacl_calculation()},
        {"pbso4", "pbso4_simulation", lkrn_test::read_file(Data / "pbso4_simulation.pcr")},
    };
    const bool cctbx = lkrn_test::references_installed("cctbx", dir.path());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.structure);
        const fs::path folder = dir.path() / c.structure;
        fs::create_directories(folder);
        lkrn_test::write_file(folder / (std::string(c.code) + ".pcr"), c.pcr);
        const auto run = lkrn_test::run_process(KSTR_PATH, {c.code}, folder);
        ASSERT_EQ(run.status, 0) << run.out;
        const fs::path written = folder / (std::string(c.code) + ".int");
        ASSERT_TRUE(fs::exists(written));
        if (cctbx) {
            const auto ref = lkrn_test::run_fixture_script(
                "calculated_int_check.py", {c.structure, written.filename().string()}, folder);
            ASSERT_EQ(ref.status, 0) << ref.out;
            std::istringstream s(ref.out);
            std::string kn, kr;
            int n = 0;
            double worst = 1;
            s >> kn >> n >> kr >> worst;
            EXPECT_GT(n, 20);
            EXPECT_LT(worst, 0.005) << ref.out;
        }
        // Refined back from a start off the structure: NaCl from scale 150 and B of Cl 1.5
        // (one-pattern layout), PbSO4 from pbso4_sx.pcr (pattern layout).
        const fs::path back = dir.path() / (std::string(c.structure) + "_back");
        fs::create_directories(back);
        std::string code;
        if (std::string(c.structure) == "nacl") {
            code = "nacl_one_pattern";
            std::string text = lkrn_test::read_file(Data / "nacl_one_pattern.pcr");
            replace_once(text, " 200.0000   0.0000", " 150.0000   0.0000");
            replace_once(text, "0.00000  0.00000  0.00000  1.00000   0.020833",
                         "0.00000  0.00000  0.00000  1.50000   0.020833");
            lkrn_test::write_file(back / "nacl_one_pattern.pcr", text);
            fs::copy_file(written, back / "nacl_one_pattern.int");
        } else {
            code = "pbso4_sx";
            fs::copy_file(Data / "pbso4_sx.pcr", back / "pbso4_sx.pcr");
            fs::copy_file(written, back / "PbSO4_sim.int");
        }
        const auto refined = lkrn_test::run_process(KSTR_PATH, {code}, back);
        ASSERT_EQ(refined.status, 0) << refined.out;
        const std::string pcr = lkrn_test::read_file(back / (code + ".pcr"));
        const auto sf = pcr.find("!  Scale Factors");
        ASSERT_NE(sf, std::string::npos);
        std::istringstream block(pcr.substr(pcr.find('\n', pcr.find('\n', sf) + 1)));
        double scale = 0;
        block >> scale;
        const double expected = std::string(c.structure) == "nacl" ? 200.0 : 2.5;
        EXPECT_NEAR(scale, expected, 0.003 * expected);
        const auto first = pcr.find(std::string(c.structure) == "nacl" ? "\nCl " : "\nPb ");
        ASSERT_NE(first, std::string::npos);
        std::istringstream atom(pcr.substr(first + 1));
        std::string name, type;
        double x = 0, y = 0, z = 0, b = 0;
        atom >> name >> type >> x >> y >> z >> b;
        EXPECT_NEAR(b, 1.0, 0.01);
    }
}

} // namespace calculated_intensities

// A powder pattern refined with an integrated-intensity pattern: the PbSO4 X-ray pattern of
// examples/pbso4x with the NaCl single crystal (no parameter shared) and with PbSO4 F^2
// computed by cctbx (one structure for both).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace joint_intensities {

const fs::path Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
const fs::path Powder = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";

// kstr on code.pcr of Data in folder, with the files it reads.
lkrn_test::Process_Result run_case(const fs::path &folder, const std::string &code,
                                   const fs::path &pcr_from, const std::vector<fs::path> &files) {
    fs::create_directories(folder);
    fs::copy_file(pcr_from, folder / (code + ".pcr"));
    for (const fs::path &f : files)
        fs::copy_file(f, folder / f.filename());
    return lkrn_test::run_process(KSTR_PATH, {code}, folder);
}

// The written atom lines and the lines after each "Scale Factors" heading.
std::vector<std::string> refined_lines(const fs::path &pcr) {
    std::vector<std::string> v;
    const std::vector<std::string> lines = lkrn_test::lines_of(lkrn_test::read_file(pcr));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string &l = lines[i];
        for (const char *atom : {"Pb ", "S  ", "O1 ", "O2 ", "O3 ", "Cl ", "Na "})
            if (l.rfind(atom, 0) == 0)
                v.push_back(l);
        if (l.rfind("!  Scale Factors", 0) == 0 && i + 2 < lines.size())
            v.push_back(lines[i + 2]);
    }
    return v;
}

double last_number_after(const std::string &out, const std::string &head) {
    const auto at = out.rfind(head);
    return at == std::string::npos ? -1.0 : std::stod(out.substr(at + head.size()));
}

// With nothing shared, each phase ends where its own run ends: the atoms and the scales as
// written, the powder's Rwp and the single crystal's RF2w.
TEST(Joint_Intensities_Run, APhaseOfEachKindWithNothingSharedEndsAsInItsOwnRun) {
    lkrn_test::Scratch_Dir dir;
    const auto joint =
        run_case(dir.path() / "joint", "pbso4x_nacl_joint", Data / "pbso4x_nacl_joint.pcr",
                 {Powder / "PBSO4.XRA", Data / "NaCl.int"});
    ASSERT_EQ(joint.status, 0) << joint.out;
    const auto powder =
        run_case(dir.path() / "powder", "pbso4x", Powder / "pbso4x.pcr", {Powder / "PBSO4.XRA"});
    ASSERT_EQ(powder.status, 0);
    const auto crystal =
        run_case(dir.path() / "crystal", "nacl", Data / "nacl.pcr", {Data / "NaCl.int"});
    ASSERT_EQ(crystal.status, 0);
    std::vector<std::string> alone = refined_lines(dir.path() / "powder" / "pbso4x.pcr");
    const std::vector<std::string> nacl = refined_lines(dir.path() / "crystal" / "nacl.pcr");
    alone.insert(alone.end(), nacl.begin(), nacl.end());
    const std::vector<std::string> together =
        refined_lines(dir.path() / "joint" / "pbso4x_nacl_joint.pcr");
    ASSERT_EQ(together.size(), 8u);
    ASSERT_EQ(alone.size(), together.size());
    // The joint sums round otherwise in single precision: the last written digit may move.
    for (std::size_t i = 0; i < alone.size(); ++i) {
        std::istringstream a(alone[i]), b(together[i]);
        std::string ta, tb;
        while (a >> ta && b >> tb) {
            char *end = nullptr;
            const double x = std::strtod(ta.c_str(), &end);
            if (*end != '\0') {
                EXPECT_EQ(ta, tb);
                continue;
            }
            const double y = std::strtod(tb.c_str(), nullptr);
            EXPECT_NEAR(x, y, 2e-5 + 1e-4 * std::fabs(x)) << alone[i] << "\n" << together[i];
        }
    }
    EXPECT_NEAR(last_number_after(joint.out, " =>    RF2w-factor :"),
                last_number_after(crystal.out, " =>    RF2w-factor :"), 1e-4);
    const std::string rwp = " => R-Factors:";
    const auto rp_joint = joint.out.rfind(rwp), rp_alone = powder.out.rfind(rwp);
    ASSERT_NE(rp_joint, std::string::npos);
    ASSERT_NE(rp_alone, std::string::npos);
    EXPECT_EQ(joint.out.substr(rp_joint, 40), powder.out.substr(rp_alone, 40));
}

// One structure for both patterns: the single crystal's agreement factors that the run prints
// are those of the structure it writes back, as cctbx computes them from the written file
// (within the 0.05 % the two form-factor tables differ by on this file's own minimum).
TEST(Joint_Intensities_Run, TheSingleCrystalFactorsAreThoseOfTheSharedStructure) {
    lkrn_test::Scratch_Dir dir;
    const fs::path folder = dir.path() / "joint";
    const auto r = run_case(folder, "pbso4_joint", Data / "pbso4_joint.pcr",
                            {Powder / "PBSO4.XRA", Data / "PbSO4_sim.int"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
    if (!lkrn_test::references_installed("cctbx", folder))
        GTEST_SKIP() << "python3-cctbx is not installed";
    const auto ref = lkrn_test::run_fixture_script("pbso4_int_agreement.py",
                                                   {"pbso4_joint.pcr", "PbSO4_sim.int"}, folder);
    ASSERT_EQ(ref.status, 0) << ref.out;
    std::istringstream s(ref.out);
    std::string k1, k2;
    double rf2 = 0, rf2w = 0;
    s >> k1 >> rf2 >> k2 >> rf2w;
    ASSERT_EQ(k1, "RF2");
    EXPECT_NEAR(last_number_after(r.out, " =>    RF2 -factor :"), rf2, 0.06);
    EXPECT_NEAR(last_number_after(r.out, " =>    RF2w-factor :"), rf2w, 0.06);
    // The shared structure is drawn to the single crystal's, which it fits within a few %.
    EXPECT_LT(rf2w, 5.0);
}

} // namespace joint_intensities

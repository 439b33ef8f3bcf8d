// Anisotropic strain on the PbSO4 neutron example: Str 1 with the six S_hkl of
// the orthorhombic quartic form (Strain-Model 3), starting at 0. Their
// isotropic combination is U itself (sum S_hkl m_hkl = c (1/d^2)^2 for S_400 =
// c a*^4 ...), so U stays fixed at the instrument file's value and the S_hkl
// carry the sample's part; refining both leaves the matrix singular. The fit
// is then no worse than the example's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";
namespace wa = lkrn_work_arrays;

void replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// pbso4n.pcr with Str 1, Strain-Model 3 and the six S_hkl refined from 0,
// U fixed (the parameters after it renumbered).
void write_strain_file() {
    std::ifstream in(Example / "pbso4n.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    replace_once(text, "   5   0   0   0   0   0   0       1213.0400   0   0",
                 "   5   0   0   0   0   1   0       1213.0400   0   0");
    replace_once(text,
                 "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
                 "   241.00000",
                 "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       3\n"
                 "   241.00000");
    replace_once(text, "    251.000    261.000    271.000      0.000    281.000",
                 "      0.000    251.000    261.000      0.000    271.000");
    replace_once(text, "      31    !Number", "      36    !Number");
    replace_once(text,
                 "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                 "!  2Th1/TOF1",
                 "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
                 "!      S_400        S_040        S_004        S_220        S_202        S_022\n"
                 "     0.000000     0.000000     0.000000     0.000000     0.000000     0.000000\n"
                 "       281.00       321.00       331.00       341.00       351.00       361.00\n"
                 "!  Lorentzian strain coeff.+ code\n"
                 "       0.00000       0.00000\n"
                 "!  2Th1/TOF1");
    std::ofstream("strain.pcr") << text;
}

} // namespace

TEST(Strain_Run, OrthorhombicStrainFitsNoWorseThanWithoutIt) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Example / "PBSO4.CWN", "PBSO4.CWN");
    fs::copy_file(Example / "pbso4n.pcr", "plain.pcr");
    ASSERT_EQ(lkrn_test::run_refinement("plain"), 0);
    const float plain = lkrn_test::final_rwp("plain.out");
    wa::Deallocate_Work_Arrays();

    write_strain_file();
    ASSERT_EQ(lkrn_test::run_refinement("strain"), 0);
    EXPECT_EQ(lkrn_test::count_lines("strain.out", "Convergence reached at this CYCLE"), 1);
    EXPECT_EQ(lkrn_test::count_lines("strain.out", "FWHM(G) < 0"), 0);
    const float strained = lkrn_test::final_rwp("strain.out");
    ASSERT_GT(plain, 0.0f);
    EXPECT_LE(strained, plain);

    // The refined S_hkl are written back in their own lines.
    EXPECT_EQ(lkrn_test::count_lines(
                  "strain.pcr",
                  "!      S_400        S_040        S_004        S_220        S_202        S_022"),
              1);
    wa::Deallocate_Work_Arrays();
}

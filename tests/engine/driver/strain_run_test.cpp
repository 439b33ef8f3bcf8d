// Anisotropic strain on the PbSO4 neutron example: Str 1 with the six S_hkl of
// the orthorhombic quartic form (Strain-Model 3), starting at 0. Their
// isotropic combination is U itself (sum S_hkl m_hkl = c (1/d^2)^2 for S_400 =
// c a*^4 ...), so U stays fixed at the instrument file's value and the S_hkl
// carry the sample's part; refining both leaves the matrix singular. The fit
// is then no worse than the example's, every reflection's Gaussian width is
// the quartic form's, and the S_hkl derivatives are those of the profile.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/order_reflections.h"
#include "engine/profiles/profile_pass.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Strain_Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";
namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

void strain_replace_once(std::string &text, const std::string &from, const std::string &to) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

// pbso4n.pcr with Str 1, Strain-Model 3 and the six S_hkl refined from 0,
// U fixed (the parameters after it renumbered), or U refined beside them.
void write_strain_file(bool refine_u = false) {
    std::ifstream in(Strain_Example / "pbso4n.pcr");
    std::stringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    strain_replace_once(text, "   5   0   0   0   0   0   0       1213.0400   0   0",
                        "   5   0   0   0   0   1   0       1213.0400   0   0");
    strain_replace_once(text,
                        "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
                        "   241.00000",
                        "     1.0000     0.00000   0.00000   0.00000   0.00000   0.00000       3\n"
                        "   241.00000");
    if (!refine_u)
        strain_replace_once(text, "    251.000    261.000    271.000      0.000    281.000",
                            "      0.000    251.000    261.000      0.000    271.000");
    strain_replace_once(text, "      31    !Number",
                        refine_u ? "      37    !Number" : "      36    !Number");
    strain_replace_once(
        text,
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
        "!  2Th1/TOF1",
        "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
        "!      S_400        S_040        S_004        S_220        S_202        S_022\n"
        "     0.000000     0.000000     0.000000     0.000000     0.000000     0.000000\n" +
            std::string(refine_u ? "       321.00       331.00       341.00       351.00"
                                   "       361.00       371.00\n"
                                 : "       281.00       321.00       331.00       341.00"
                                   "       351.00       361.00\n") +
            "!  Lorentzian strain coeff.+ code\n"
            "       0.00000       0.00000\n"
            "!  2Th1/TOF1");
    std::ofstream(refine_u ? "dependent.pcr" : "strain.pcr") << text;
}

int npts() {
    return lkrn_run_dimensions::Run_Dimensions.NPTS[0];
}

// The profile and the normal equations of pattern 1 at the current values.
std::vector<float> profile_pass() {
    auto &w = wa::Work_Arrays;
    const int n = lkrn_run_globals::Refined_Parameter_Count;
    for (int j = 0; j < n; ++j) {
        w.VX(static_cast<std::size_t>(j)) = 0.0f;
        for (int i = 0; i < n; ++i)
            w.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) = 0.0f;
    }
    for (auto &r : t::Phase_Preparation_Marks)
        r.fill(0);
    int ng = 0, nl = 0;
    lkrn_profile_pass::Profile_Pass_CW(1, ng, nl);
    std::vector<float> yc(static_cast<std::size_t>(npts()));
    for (int i = 0; i < npts(); ++i)
        yc[static_cast<std::size_t>(i)] = wa::Point_Arrays.YC(static_cast<std::size_t>(i), 0);
    return yc;
}

} // namespace

TEST(Strain_Run, OrthorhombicStrainFitsAndWidensByTheQuarticForm) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Strain_Example / "PBSO4.CWN", "PBSO4.CWN");
    fs::copy_file(Strain_Example / "pbso4n.pcr", "plain.pcr");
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

    // The state the run left, S_hkl at their refined values; the write-back
    // composed the codewords again, so they are decoded as for a cycle.
    lkrn_codewords::Decode_Codewords();
    // The Gaussian width of each reflection, against the quartic form by hand:
    // HG^2 = W + V t + (U + P sum S m / Q^2) t^2, t = tan(theta), Q = 1/d^2,
    // P = (180/pi)^2 8 ln 2 1e-8.
    profile_pass();
    const auto &ra = wa::Reflection_Arrays;
    auto &pt = t::Phase_Param_Table;
    const double P = std::pow(180.0 / 3.14159265358979, 2) * 8.0 * std::log(2.0) * 1e-8;
    const double lambda = t::Lambda[0][0];
    int checked = 0;
    for (int k = 1; k <= lkrn_run_dimensions::Run_Dimensions.MaxREFLX; ++k) {
        const int v = ra.IREFS(static_cast<std::size_t>(k - 1), 0);
        if (v == 0)
            break;
        const double h = std::abs(v) / 65536 % 256 - 128, kk = std::abs(v) / 256 % 256 - 128,
                     l = std::abs(v) % 256 - 128;
        const double Q =
            pt.value(1, 6, 1) * h * h + pt.value(1, 7, 1) * kk * kk + pt.value(1, 8, 1) * l * l;
        const double m[6] = {h * h * h * h,   kk * kk * kk * kk, l * l * l * l,
                             h * h * kk * kk, h * h * l * l,     kk * kk * l * l};
        double sum = 0;
        for (int i = 0; i < 6; ++i)
            sum += pt.value(1, 18 + i, 1) * m[i];
        const double th = std::asin(lambda * std::sqrt(Q) / 2.0), tn = std::tan(th);
        const double hg2 = pt.value(1, 5, 1) + pt.value(1, 4, 1) * tn +
                           (pt.value(1, 3, 1) + P * sum / (Q * Q)) * tn * tn;
        const double hg = ra.HALFG(static_cast<std::size_t>(k - 1), 0);
        EXPECT_NEAR(hg * hg, hg2, 1.0e-4 * hg2) << h << " " << kk << " " << l;
        ++checked;
    }
    EXPECT_GT(checked, 100);

    // The S_hkl columns of the normal matrix, sum w D_j D_k over the points,
    // against central differences of the profile itself. Each peak ends at
    // Wdt widths, and that edge moves with the widths; at 80 widths its jump
    // is below what the comparison sees.
    t::Wdt[0] = 80.0f;
    lkrn_order_reflections::Order_Reflections(1, npts());
    profile_pass();
    const int number[6] = {28, 32, 33, 34, 35, 36};
    auto &RJ = wa::Work_Arrays.RJAC;
    double normal[6][6];
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k <= j; ++k)
            normal[j][k] = RJ(static_cast<std::size_t>(number[k] - 1),
                              static_cast<std::size_t>(number[j] - 1));
    std::vector<std::vector<double>> D(6);
    for (int j = 0; j < 6; ++j) {
        float &S = pt.value(1, 18 + j, 1);
        const float S0 = S, h = std::max(0.02f * std::fabs(S0), 1.0e-3f);
        S = S0 + h;
        const std::vector<float> up = profile_pass();
        S = S0 - h;
        const std::vector<float> down = profile_pass();
        S = S0;
        D[j].resize(up.size());
        for (std::size_t i = 0; i < up.size(); ++i)
            D[j][i] = (static_cast<double>(up[i]) - down[i]) / (2.0 * static_cast<double>(h));
    }
    const auto &pa = wa::Point_Arrays;
    for (int j = 0; j < 6; ++j)
        for (int k = 0; k <= j; ++k) {
            double sum = 0, sj = 0, sk = 0;
            for (std::size_t i = 0; i < D[j].size(); ++i) {
                const double var = pa.VAR(i, 0);
                if (var <= 0 || pa.KR(i, 0) == lkrn_run_dimensions::Run_Dimensions.MaxREFLX)
                    continue;
                sum += D[j][i] * D[k][i] / var;
                sj += D[j][i] * D[j][i] / var;
                sk += D[k][i] * D[k][i] / var;
            }
            EXPECT_NEAR(normal[j][k], sum, 1.0e-3 * std::sqrt(sj * sk))
                << "S_hkl " << j + 1 << " and " << k + 1;
        }
    // One reflection at the values of strain_width_reference.txt against the
    // same form computed by numpy.
    std::ifstream ref(fs::path(LATKERN_TEST_DATA) / "engine" / "strain_width_reference.txt");
    double cell[3] = {}, lambda_ref = 0, uvw[3] = {}, shkl[6] = {}, hg2_ref = 0;
    int hkl[3] = {};
    for (std::string line; std::getline(ref, line);) {
        std::istringstream in(line);
        std::string key;
        in >> key;
        if (key == "cell")
            in >> cell[0] >> cell[1] >> cell[2];
        else if (key == "lambda")
            in >> lambda_ref;
        else if (key == "uvw")
            in >> uvw[0] >> uvw[1] >> uvw[2];
        else if (key == "shkl")
            for (double &x : shkl)
                in >> x;
        else if (key == "hkl")
            in >> hkl[0] >> hkl[1] >> hkl[2];
        else if (key == "HG2")
            in >> hg2_ref;
    }
    ASSERT_GT(hg2_ref, 0.0);
    for (int i = 0; i < 3; ++i) {
        pt.value(1, 3 + i, 1) = static_cast<float>(uvw[i]);
        pt.value(1, 6 + i, 1) = static_cast<float>(1.0 / (cell[i] * cell[i]));
    }
    for (int i = 0; i < 6; ++i)
        pt.value(1, 18 + i, 1) = static_cast<float>(shkl[i]);
    t::Lambda[0][0] = t::Lambda[0][1] = static_cast<float>(lambda_ref);
    profile_pass();
    const int packed = ((hkl[0] + 128) * 256 + hkl[1] + 128) * 256 + hkl[2] + 128;
    bool found = false;
    for (int k = 1; k <= lkrn_run_dimensions::Run_Dimensions.MaxREFLX && !found; ++k) {
        const int v = ra.IREFS(static_cast<std::size_t>(k - 1), 0);
        if (v == 0)
            break;
        if (std::abs(v) % 16777216 != packed)
            continue;
        found = true;
        const double hg = ra.HALFG(static_cast<std::size_t>(k - 1), 0);
        EXPECT_NEAR(hg * hg, hg2_ref, 1.0e-4 * hg2_ref);
    }
    EXPECT_TRUE(found) << hkl[0] << " " << hkl[1] << " " << hkl[2];
    // The refined S_hkl are written back in their own lines.
    EXPECT_EQ(lkrn_test::count_lines(
                  "strain.pcr",
                  "!      S_400        S_040        S_004        S_220        S_202        S_022"),
              1);
    wa::Deallocate_Work_Arrays();
}

// U beside the six S_hkl: their isotropic combination is U, so the normal matrix
// carries a dependent set, which each cycle names on the console and in the listing.
TEST(Strain_Run, URefinedWithTheSixStrainsIsNamedAsDependent) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Strain_Example / "PBSO4.CWN", "PBSO4.CWN");
    write_strain_file(true);
    lkrn_test::run_refinement("dependent");
    const std::string line = " ==> Linearly dependent parameters: U-Cagl_ph1_pat1 Strain1_ph1_pat1 "
                             "Strain2_ph1_pat1 Strain3_ph1_pat1 Strain4_ph1_pat1 "
                             "Strain5_ph1_pat1 Strain6_ph1_pat1";
    const int cycles = lkrn_test::count_lines("dependent.out", line);
    EXPECT_GE(cycles, 1);
    EXPECT_EQ(
        std::count(lkrn_test::Captured_Messages.begin(), lkrn_test::Captured_Messages.end(), line),
        cycles);
    // The example itself has no such set.
    fs::copy_file(Strain_Example / "pbso4n.pcr", "plain.pcr");
    wa::Deallocate_Work_Arrays();
    lkrn_test::run_refinement("plain");
    EXPECT_EQ(lkrn_test::count_lines("plain.out", "Linearly dependent"), 0);
}

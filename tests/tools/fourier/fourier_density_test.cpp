// The synthesis: coefficients by map kind, one reflection by hand, and the NaCl maps of cctbx.
#include "tools/fourier/fourier.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/fourier/fourier_test_util.h"

namespace {

using namespace lkrn_fourier;

std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/" + name;
}

// Reads a file of 32-bit floats stored low byte first. The count is the size divided by 4, so a
// file that cannot be opened gives an empty vector, which the size check in expect_cctbx_map then
// reports.
std::vector<float> read_f32(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> v(bytes.size() / 4);
    for (std::size_t p = 0; p < v.size(); ++p) {
        std::uint32_t u = 0;
        // Built from the highest byte down, so the result does not depend on the byte order of the
        // machine: 00 00 80 3f gives 0x3f800000, which is 1.0. Without the cast to unsigned char,
        // a byte above 7f could be sign-extended and spoil the bits over it.
        for (int c = 3; c >= 0; --c)
            u = (u << 8) | static_cast<unsigned char>(bytes[4 * p + std::size_t(c)]);
        std::memcpy(&v[p], &u, 4);
    }
    return v;
}

// numpy's max, min, mean and std of a cctbx map.
std::vector<double> stats_of(const std::string &name) {
    std::ifstream in(data("fourier/nacl_stats.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == name) {
            std::vector<double> v(4);
            for (double &x : v)
                s >> x;
            return v;
        }
    }
    return {};
}

// Runs the commands on the reflections up to the synthesis.
void synthesis(Fourier_Settings &F, const std::string &commands, const std::string &refl) {
    // Written before the commands are read, since a file fou line fails when its file is missing.
    // The three steps after it must keep their order: each works on what the one before left in F.
    lkrn_test::write_file("r.fou", refl);
    fourier_test::start(F, commands);
    Read_Fourier_Commands(F);
    Read_Fourier_Reflections(F);
    Calc_Density_FFT(F);
    fourier_test::finish(F);
    ASSERT_EQ(F.Error, 0);
}

TEST(FourierDensity, OneReflectionInP1) {
    lkrn_test::Scratch_Dir dir;
    Fourier_Settings F;
    synthesis(F, "cell 4 5 6 90 90 90\nspgr P 1\nfour fobs\nfile fou r.fou\ngrid 8 8 8\n",
              "1 0 0 1 1 0\n");
    // One reflection 1 0 0 with F = 1 and phase 0, together with its Friedel mate, gives rho = 2/V
    // cos(2 pi x), the same for all y and z. On 8 points, i = 0, 4 and 2 are x = 0, 1/2 and 1/4,
    // hence 2/V, -2/V and 0. V is 4 * 5 * 6 = 120, so the peak is about 0.0167.
    const float V = F.Cell.CellVol;
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j) {
            EXPECT_NEAR(F.Rho[std::size_t(8 * (j + 8 * k))], 2 / V, 1e-6);
            EXPECT_NEAR(F.Rho[std::size_t(4 + 8 * (j + 8 * k))], -2 / V, 1e-6);
            EXPECT_NEAR(F.Rho[std::size_t(2 + 8 * (j + 8 * k))], 0, 1e-6);
        }
    EXPECT_EQ(F.Reflections_Used, 1);
}

TEST(FourierDensity, NothingInTheRangeGivesAZeroMap) {
    lkrn_test::Scratch_Dir dir;
    Fourier_Settings F;
    synthesis(F,
              "cell 4 5 6 90 90 90\nspgr P 1\nfour fobs\nfile fou r.fou\nf000 10\nrefl smin 0.9\n",
              "1 0 0 1 1 0\n2 1 0 3 1 0\n");
    // Even taken as 1/d, the two reflections lie at 0.25 and about 0.54, both under the limit of
    // 0.9. The F000 of 10 must not lift the map either: 10/V would be a level of about 0.083.
    EXPECT_EQ(F.Reflections_Used, 0);
    for (float v : F.Rho)
        ASSERT_EQ(v, 0.0f);
    EXPECT_EQ(F.Rho_Max, 0.0f);
    EXPECT_EQ(F.Rho_Min, 0.0f);
    EXPECT_EQ(F.Rho_Sigma, 0.0f);
}

TEST(FourierDensity, CoefficientsByKind) {
    Fourier_Settings F;
    lkrn_fourier::Reflection_Type r;
    r.Fo = 5;
    r.Fc = 3;
    // At 90 degrees the cosine part vanishes, so kinds 1 to 3 have their whole amplitude in the
    // second coefficient.
    r.Phase = 90;
    r.Spare1 = 2; // a weight of 2
    r.F_Real = 1.5f;
    r.F_Imag = -2.5f;
    F.Reflections = {r};
    struct Want {
        int kind;
        float aa, bb;
    };
    // Kinds 1 and 2 carry the weight, 2 * 5 and 2 * 3. Kind 3 is the plain difference 5 - 3. Kinds
    // 4 and 5 are the squares 25 and 9 without a phase, and kind 6 takes the real and imaginary
    // parts as they are.
    for (const Want &w : {Want{1, 0, 10}, Want{2, 0, 6}, Want{3, 0, 2}, Want{4, 25, 0},
                          Want{5, 9, 0}, Want{6, 1.5f, -2.5f}}) {
        F.Map_Kind = w.kind;
        Set_Fourier_Coefficients(F);
        EXPECT_NEAR(F.Reflections[0].Spare2, w.aa, 1e-5) << w.kind;
        EXPECT_NEAR(F.Reflections[0].Spare3, w.bb, 1e-5) << w.kind;
    }
}

TEST(FourierDensity, SigmaCut) {
    lkrn_test::Scratch_Dir dir;
    Fourier_Settings F;
    synthesis(F,
              "cell 4 5 6 90 90 90\nspgr P 1\nfour fobs\nfile fou r.fou\nform h k l fo fc si ph\n"
              "refl sigm 3\n",
              "1 0 0 2.9 1 1.0 0\n0 1 0 3.0 1 1.0 0\n0 0 1 3.1 1 1.0 0\n");
    // With a sigma of 1 the ratios are 2.9, 3.0 and 3.1: the first is dropped, and the one equal
    // to the limit stays.
    EXPECT_EQ(F.Reflections_Used, 2);
}

const std::string nacl = "cell 5.641087 5.641087 5.641087 90 90 90\nspgr F m -3 m\n";

void expect_cctbx_map(const Fourier_Settings &F, const std::string &name) {
    const std::vector<float> ref = read_f32(data("fourier/" + name));
    // No grid is given in the commands, so this also tests the default one. The maps can be
    // compared point by point only on the grid of the reference.
    ASSERT_EQ(F.nx, 32);
    ASSERT_EQ(F.Rho.size(), ref.size());
    const std::vector<double> st = stats_of(name);
    double worst = 0;
    for (std::size_t p = 0; p < ref.size(); ++p)
        worst = std::max(worst, std::fabs(double(F.Rho[p]) - ref[p]));
    // The errors are measured against the map's maximum, st[0], as the values near zero allow no
    // relative tolerance. Only sigma is held to its own size.
    EXPECT_LE(worst, 1e-4 * st[0]) << name;
    EXPECT_NEAR(F.Rho_Max, st[0], 1e-4 * st[0]);
    EXPECT_NEAR(F.Rho_Min, st[1], 1e-4 * st[0]);
    EXPECT_NEAR(F.Rho_Average, st[2], 1e-4 * st[0]);
    EXPECT_NEAR(F.Rho_Sigma, st[3], 1e-4 * st[3]);
}

TEST(FourierDensity, NaclFourierAndPattersonEqualCctbx) {
    lkrn_test::Scratch_Dir dir;
    const std::string refl = lkrn_test::read_file(data("fourier/nacl.fou"));
    Fourier_Settings F;
    synthesis(F, nacl + "four fobs\nfile fou r.fou\n", refl);
    EXPECT_EQ(F.Reflections_Used, 111);
    expect_cctbx_map(F, "nacl_fobs.f32");
    // Point 0 is the origin and point 16 of 32 is x = 1/2 with y = z = 0.
    EXPECT_NEAR(F.Rho[0], 118.49, 0.01);
    EXPECT_NEAR(F.Rho[16], 53.37, 0.01);
    EXPECT_NEAR(F.Rho_Sigma, 3.588, 0.001);
    EXPECT_NEAR(F.Rho_Average, 0.0, 1e-4);

    Fourier_Settings P;
    synthesis(P, nacl + "four patt fosq\nfile fou r.fou\n", refl);
    expect_cctbx_map(P, "nacl_patt.f32");

    // The difference map is Fo - Fc with the file's phase: the Fo map less the Fc map.
    Fourier_Settings D, C;
    synthesis(D, nacl + "four diff\nfile fou r.fou\n", refl);
    synthesis(C, nacl + "four fcal\nfile fou r.fou\n", refl);
    for (std::size_t p = 0; p < D.Rho.size(); ++p)
        ASSERT_NEAR(D.Rho[p], F.Rho[p] - C.Rho[p], 1e-3);
}

} // namespace

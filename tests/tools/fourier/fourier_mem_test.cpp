// Densities read from a maximum-entropy map file, and the cell filled by symmetry.
#include "tools/fourier/fourier.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "tests/tools/fourier/fourier_test_util.h"

namespace {

using namespace lkrn_fourier;
namespace rt = lkrn_runtime;

// A density of P 2/m (unique axis b): the same at (-x, y, -z) and (x, -y, z).
double density(double x, double y, double z) {
    // Changing the signs of x and z together leaves the first cosine, the second product and the
    // product of the two sines as they are, and y enters only through a cosine. The value stays
    // between 0.2 and 3.8, so it is positive everywhere, as a density should be.
    const double t = 2 * std::numbers::pi;
    return 2 + std::cos(t * (x + 2 * z)) + 0.5 * std::cos(t * y) * std::cos(t * (3 * x - z)) +
           0.3 * std::sin(t * x) * std::sin(t * z);
}

// The file's values, first index fastest, as the file holds them (E10.3).
std::string mem_file(int na, int nb, int nc, double xmax, const char *dirs[3],
                     std::vector<float> &stored) {
    std::string text = "maximum-entropy density\n" + rt::write_fmt("(3i4)", {na, nb, nc}) + "\n";
    const float up[3] = {float(xmax), 1, 1};
    for (int a = 0; a < 3; ++a)
        text += rt::write_fmt("(2f6.3,a)", {0.0f, up[a], dirs[a]}) + "\n";
    text += "values\n";
    std::vector<float> v;
    for (int k = 0; k < nc; ++k)
        for (int j = 0; j < nb; ++j)
            for (int i = 0; i < na; ++i)
                v.push_back(float(density(xmax * i / na, double(j) / nb, double(k) / nc)));
    // Eight values go on a line and are read without a bounds check, so na * nb * nc must be a
    // multiple of 8; the tests use 1024 and 512 points.
    for (std::size_t p = 0; p < v.size(); p += 8) {
        const std::string line =
            rt::write_fmt("(8e10.3)", {v[p], v[p + 1], v[p + 2], v[p + 3], v[p + 4], v[p + 5],
                                       v[p + 6], v[p + 7]});
        text += line + "\n";
        // Keeps the numbers as printed, not as computed: 2.1234 is written as 0.212E+01 and stored
        // as 2.12. That lets the tests ask for exact equality with the map read back.
        for (int q = 0; q < 8; ++q)
            stored.push_back(std::stof(line.substr(std::size_t(10 * q), 10)));
    }
    return text;
}

void read_mem(Fourier_Settings &F, const std::string &group) {
    fourier_test::start(F, "cell 6 5 7 90 100 90\nspgr " + group + "\nfour fobs mem map.mem\n");
    Read_Fourier_Commands(F);
    Read_Fourier_Reflections(F);
    Read_Mem_Density(F);
    fourier_test::finish(F);
    ASSERT_EQ(F.Error, 0);
}

TEST(FourierMem, HalfCellFilledBySymmetry) {
    lkrn_test::Scratch_Dir dir;
    const char *dirs[3] = {"  1.000 0.000 0.000", "  0.000 1.000 0.000", "  0.000 0.000 1.000"};
    std::vector<float> stored;
    lkrn_test::write_file("map.mem", mem_file(16, 8, 8, 0.5, dirs, stored));
    Fourier_Settings F;
    read_mem(F, "P 1 2/m 1");
    // The file has 16 points over x from 0 to 0.5, so the same step over the whole cell makes 32.
    ASSERT_EQ(F.nx, 32);
    ASSERT_EQ(F.ny, 8);
    ASSERT_EQ(F.nz, 8);
    EXPECT_EQ(F.Box, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
    auto file = [&](int i, int j, int k) { return stored[std::size_t(i + 16 * (j + 8 * k))]; };
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j)
            for (int i = 0; i < 32; ++i) {
                // For example i = 20, k = 3 must equal the file's point i = 12, k = 5. The plane i
                // = 16 is x = 1/2, which the axis maps onto itself and the file, ending at i = 15,
                // does not hold, so it stays 0.
                const float got = F.Rho[std::size_t(i + 32 * (j + 8 * k))];
                // Copied, the image of (32 - i, j, -k) through the twofold axis, or unreached.
                const float want =
                    i < 16 ? file(i, j, k) : (i == 16 ? 0.0f : file(32 - i, j, (8 - k) % 8));
                ASSERT_EQ(got, want) << i << " " << j << " " << k;
            }
}

TEST(FourierMem, NoDirectionsCopiesPointForPoint) {
    lkrn_test::Scratch_Dir dir;
    // With all directions zero the grid is the file's own and the values go over by index, without
    // the symmetry step.
    const char *dirs[3] = {"  0.000 0.000 0.000", "  0.000 0.000 0.000", "  0.000 0.000 0.000"};
    std::vector<float> stored;
    lkrn_test::write_file("map.mem", mem_file(8, 8, 8, 1.0, dirs, stored));
    Fourier_Settings F;
    read_mem(F, "P 1 2/m 1");
    ASSERT_EQ(F.nx, 8);
    for (std::size_t p = 0; p < stored.size(); ++p)
        ASSERT_EQ(F.Rho[p], stored[p]) << p;
}

} // namespace

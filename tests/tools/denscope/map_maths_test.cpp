// The map maths without a window: wrapping and depth colours, and the map box resampled
// from the periodic grid against scipy.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "tests/engine/support/scratch_dir.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace rt = lkrn_runtime;

using Vec3 = lkrn_vec3::Vec3;

// Checks the map maths with no window open: wrapping and depth colours against small tables, then
// the resampled box against scipy. The box test fills the shared density_map() by hand, saves its
// grid as raw 32-bit floats in a scratch folder and lets a Python script interpolate it.
// Build_Map_Box works from the same grid, limits and steps, which have to be in place before each
// call. floats_of reads the script's result back for a point by point comparison.
std::vector<float> floats_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    const std::string b{std::istreambuf_iterator<char>(in), {}};
    std::vector<float> v(b.size() / 4);
    std::memcpy(v.data(), b.data(), v.size() * 4);
    return v;
}

// /usr/bin/python3 -c code args...; false when it cannot run or fails.
bool python(const std::string &code, std::vector<std::string> args) {
    if (!fs::exists("/usr/bin/python3"))
        return false;
    // Python drops its own name and the code from sys.argv, so the first of args is sys.argv[1] in
    // the script.
    args.insert(args.begin(), {"/usr/bin/python3", "-c", code});
    const rt::Process_Result r = rt::run_process(args);
    return r.error == 0 && r.exit_status == 0;
}

TEST(Map_Sampling, WrapsAndDepthColours) {
    // The result lies in [0, 1): 1.0 gives 0.0, and -9.5 gives -9.5 + 10 = 0.5, so negative values
    // do not mirror.
    const struct {
        float x, want;
    } wraps[] = {{-0.25f, 0.75f}, {1.0f, 0.0f}, {0.3f, 0.3f}, {-9.5f, 0.5f}, {2.25f, 0.25f}};
    for (const auto &c : wraps)
        EXPECT_NEAR(ds::Wrap_Fraction(c.x), c.want, 1e-6f) << c.x;
    // The index falls from 95 at lo to 83 at hi: halfway is 95 - 6 = 89. A depth below lo is held
    // at 95, and an empty range (lo equal to hi) gives the middle index.
    const struct {
        float d, lo, hi;
        int want;
    } depths[] = {{0.0f, 0.0f, 1.0f, 95},
                  {0.5f, 0.0f, 1.0f, 89},
                  {1.0f, 0.0f, 1.0f, 83},
                  {-1.0f, 0.0f, 1.0f, 95},
                  {0.3f, 0.3f, 0.3f, 89}};
    for (const auto &c : depths)
        EXPECT_EQ(ds::Depth_Colour_Index(c.d, c.lo, c.hi), c.want) << c.d;
}

// A box that is not the cell is resampled from the periodic grid: trilinear interpolation
// as scipy's map_coordinates with grid-wrap, also for limits more than a cell out (the
// limits dialog takes any).
TEST(Density_Map_Box, ResampledBoxEqualsScipy) {
    lkrn_test::Scratch_Dir dir;
    ds::Density_Map_Type &m = ds::density_map();
    m = {};
    // Three different counts, so that exchanged axes cannot pass unnoticed.
    m.ngrid = {24, 20, 16};
    m.rho.resize(24 * 20 * 16);
    std::mt19937 gen(148);
    std::uniform_real_distribution<float> u(-2.0f, 5.0f);
    for (float &v : m.rho)
        v = u(gen);
    // One point more than the grid along each axis, because both limits belong to the box.
    m.rho_box.resize(25 * 21 * 17);
    m.cell.ang = Vec3{90, 90, 90};
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python reads it.
    std::ofstream(dir.path() / "rho.f32", std::ios::binary)
        .write(reinterpret_cast<const char *>(m.rho.data()),
               static_cast<std::streamsize>(m.rho.size() * 4));
    // Arguments: grid file, result file, three lower limits, three steps. Python's % gives a
    // non-negative remainder for negative coordinates too, and the 'F' orders keep x running
    // fastest, as in rho and rho_box.
    const std::string code = R"(
import sys, numpy as np
from scipy import ndimage
rho = np.fromfile(sys.argv[1], dtype=np.float32).reshape((24, 20, 16), order='F').astype(np.float64)
i, j, k = np.meshgrid(np.arange(25), np.arange(21), np.arange(17), indexing='ij')
f = np.float32
lo = [f(v) for v in sys.argv[3:6]]
step = [f(v) for v in sys.argv[6:9]]
# The box coordinates in single precision, as the file's limits and steps are.
x = (lo[0] + i.astype(f) * step[0]).astype(np.float64) % 1.0 * 24
y = (lo[1] + j.astype(f) * step[1]).astype(np.float64) % 1.0 * 20
z = (lo[2] + k.astype(f) * step[2]).astype(np.float64) % 1.0 * 16
v = ndimage.map_coordinates(rho, [x.ravel('F'), y.ravel('F'), z.ravel('F')], order=1, mode='grid-wrap')
v.astype(np.float32).tofile(sys.argv[2])
)";
    struct Box {
        std::array<float, 2> x, y, z;
    };
    const Box boxes[] = {{{-0.5f, 0.5f}, {0.1f, 0.9f}, {0.0f, 1.0f}},
                         {{-1.5f, 0.5f}, {0.5f, 2.5f}, {-2.0f, 1.0f}},
                         {{1.25f, 3.25f}, {-0.75f, 0.0f}, {-3.0f, -1.5f}}};
    for (const Box &b : boxes) {
        SCOPED_TRACE(std::to_string(b.x[0]) + " " + std::to_string(b.y[0]) + " " +
                     std::to_string(b.z[0]));
        m.xlim = b.x;
        m.ylim = b.y;
        m.zlim = b.z;
        // 25 points span 24 intervals. In the second box x covers two cells, so its step is 2 /
        // 24, twice the grid spacing.
        m.step = {(b.x[1] - b.x[0]) / 24, (b.y[1] - b.y[0]) / 20, (b.z[1] - b.z[0]) / 16};
        ds::Build_Map_Box();
        std::vector<std::string> args{(dir.path() / "rho.f32").string(),
                                      (dir.path() / "box.f32").string()};
        // Nine significant digits bring a float back unchanged from text, so both sides start from
        // the same numbers.
        for (float v : {b.x[0], b.y[0], b.z[0], m.step[0], m.step[1], m.step[2]})
            args.push_back(lkrn_runtime::write_fmt("(g16.9)", {v}));
        ASSERT_TRUE(python(code, args));
        const std::vector<float> want = floats_of(dir.path() / "box.f32");
        // Also catches a missing or short result before the loop indexes both arrays.
        ASSERT_EQ(want.size(), m.rho_box.size());
        // Fractions within 1e-4 of a grid point are taken as on it, between values up to 7
        // apart.
        for (std::size_t p = 0; p < want.size(); ++p)
            ASSERT_NEAR(m.rho_box[p], want[p], 7e-4) << p;
    }

    // The whole cell repeats plane 1 as plane n + 1.
    m.xlim = m.ylim = m.zlim = {0.0f, 1.0f};
    ds::Build_Map_Box();
    // Index 24 is the last x point of a row of 25 and index 0 its first; for j = 1, k = 0 these
    // are elements 49 and 25. They have to agree exactly, without a tolerance.
    for (int k = 0; k < 17; ++k)
        for (int j = 0; j < 21; ++j)
            ASSERT_EQ(m.rho_box[static_cast<std::size_t>(24 + 25 * (j + 21 * k))],
                      m.rho_box[static_cast<std::size_t>(25 * (j + 21 * k))]);
}

} // namespace

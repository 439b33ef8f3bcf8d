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

#include "library/runtime/process.h"
#include "tests/engine/support/scratch_dir.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace rt = lkrn_runtime;

using Vec3 = lkrn_vec3::Vec3;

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
    args.insert(args.begin(), {"/usr/bin/python3", "-c", code});
    const rt::Process_Result r = rt::run_process(args);
    return r.error == 0 && r.exit_status == 0;
}

TEST(Map_Sampling, WrapsAndDepthColours) {
    const struct {
        float x, want;
    } wraps[] = {{-0.25f, 0.75f}, {1.0f, 0.0f}, {0.3f, 0.3f}, {-9.5f, 0.5f}, {2.25f, 0.25f}};
    for (const auto &c : wraps)
        EXPECT_NEAR(ds::Wrap_Fraction(c.x), c.want, 1e-6f) << c.x;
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
// as scipy's map_coordinates with grid-wrap.
TEST(Density_Map_Box, ResampledBoxEqualsScipy) {
    lkrn_test::Scratch_Dir dir;
    ds::Density_Map_Type &m = ds::density_map();
    m = {};
    m.ngrid = {24, 20, 16};
    m.rho.resize(24 * 20 * 16);
    std::mt19937 gen(148);
    std::uniform_real_distribution<float> u(-2.0f, 5.0f);
    for (float &v : m.rho)
        v = u(gen);
    m.xlim = {-0.5f, 0.5f};
    m.ylim = {0.1f, 0.9f};
    m.zlim = {0.0f, 1.0f};
    m.step = {1.0f / 24, 0.8f / 20, 1.0f / 16};
    m.rho_box.resize(25 * 21 * 17);
    m.cell.ang = Vec3{90, 90, 90};
    ds::Build_Map_Box();
    std::ofstream(dir.path() / "rho.f32", std::ios::binary)
        .write(reinterpret_cast<const char *>(m.rho.data()),
               static_cast<std::streamsize>(m.rho.size() * 4));
    const std::string code = R"(
import sys, numpy as np
from scipy import ndimage
rho = np.fromfile(sys.argv[1], dtype=np.float32).reshape((24, 20, 16), order='F').astype(np.float64)
i, j, k = np.meshgrid(np.arange(25), np.arange(21), np.arange(17), indexing='ij')
f = np.float32
# The box coordinates in single precision, as the file's limits and steps are.
x = (f(-0.5) + i.astype(f) * (f(1) / f(24))).astype(np.float64) % 1.0 * 24
y = (f(0.1) + j.astype(f) * (f(0.8) / f(20))).astype(np.float64) * 20
z = (k.astype(f) * (f(1) / f(16))).astype(np.float64) % 1.0 * 16
v = ndimage.map_coordinates(rho, [x.ravel('F'), y.ravel('F'), z.ravel('F')], order=1, mode='grid-wrap')
v.astype(np.float32).tofile(sys.argv[2])
)";
    ASSERT_TRUE(
        python(code, {(dir.path() / "rho.f32").string(), (dir.path() / "box.f32").string()}));
    const std::vector<float> want = floats_of(dir.path() / "box.f32");
    ASSERT_EQ(want.size(), m.rho_box.size());
    for (std::size_t p = 0; p < want.size(); ++p)
        ASSERT_NEAR(m.rho_box[p], want[p], 1e-5 * std::max(1.0f, std::fabs(want[p]))) << p;

    // The whole cell repeats plane 1 as plane n + 1.
    m.xlim = m.ylim = m.zlim = {0.0f, 1.0f};
    ds::Build_Map_Box();
    for (int k = 0; k < 17; ++k)
        for (int j = 0; j < 21; ++j)
            ASSERT_EQ(m.rho_box[static_cast<std::size_t>(24 + 25 * (j + 21 * k))],
                      m.rho_box[static_cast<std::size_t>(25 * (j + 21 * k))]);
}

} // namespace

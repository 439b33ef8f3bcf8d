// denscope: loading a 128 x 128 x 128 binary map with its whole-cell box, resampling a box
// that is not the cell, and one filled-contour redraw of a 129 x 129 section (needs an X
// server: run under xvfb-run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/units.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"

namespace {

namespace ds = lkrn_denscope;
namespace rt = lkrn_runtime;

// A whole-cell map of 128^3 = 2 097 152 values. The densities repeat a ramp from 0 to 10.12, so
// the content is the same on every run. The cell lengths are not set here; the redraw benchmark
// sets its own.
ds::Density_Map_Type cube_map() {
    ds::Density_Map_Type m;
    m.ngrid = {128, 128, 128};
    m.rho.resize(128u * 128u * 128u);
    for (std::size_t p = 0; p < m.rho.size(); ++p)
        m.rho[p] = static_cast<float>(p % 1013) * 0.01f;
    m.xlim = m.ylim = m.zlim = {0.0f, 1.0f};
    m.step = {1.0f / 128, 1.0f / 128, 1.0f / 128};
    m.cell.ang = {90, 90, 90};
    return m;
}

void BM_LoadAndBoxMap(benchmark::State &state) {
    // The map is written once, outside the timing, and only the reading is measured.
    const std::string file =
        (std::filesystem::temp_directory_path() / "denscope_bench_map.bin").string();
    if (!ds::Write_Binary_Map_File(cube_map(), file)) {
        state.SkipWithError("cannot write the map");
        return;
    }
    for (auto _ : state) {
        rt::open_unit(
            ds::Map_Unit, file,
            {rt::Status::Old, rt::Action::Read, rt::Position::Rewind, rt::Form::UnformattedStream});
        // The order matters: the header comes first in the file, and the arrays must exist before
        // the densities are read into them. The unit is closed at the end of each pass so that the
        // next one can open it again.
        ds::Read_Binary_Map_Header();
        ds::Allocate_Map_Arrays();
        ds::Read_Binary_Map_Density();
        rt::close_unit(ds::Map_Unit);
        benchmark::DoNotOptimize(ds::density_map().rho_max);
    }
    std::filesystem::remove(file);
}
BENCHMARK(BM_LoadAndBoxMap)->Unit(benchmark::kMillisecond);

void BM_ResampleBox(benchmark::State &state) {
    // A reference to the program's one shared map, so the assignment replaces whatever an earlier
    // benchmark left there.
    ds::Density_Map_Type &m = ds::density_map();
    m = cube_map();
    // Shifts the box by half a cell along x. It keeps its width of one cell but no longer
    // coincides with the stored cell, so it has to be resampled.
    m.xlim = {-0.5f, 0.5f};
    // Sized by hand, as Build_Map_Box is called directly. Each axis needs 129 nodes because both
    // ends of the 128 steps are included.
    m.rho_box.resize(129u * 129u * 129u);
    for (auto _ : state) {
        ds::Build_Map_Box();
        benchmark::DoNotOptimize(m.rho_max);
    }
}
BENCHMARK(BM_ResampleBox)->Unit(benchmark::kMillisecond);

void BM_FilledContourRedraw(benchmark::State &state) {
    // Static, so that the argument strings outlive this call.
    static char name[] = "bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    namespace w = lkrn_winteracter;
    ds::Density_Map_Type &m = ds::density_map();
    m = cube_map();
    m.cell.cell = {10, 10, 10};
    for (std::size_t p = 0; p < m.rho.size(); ++p) {
        // Splits the running index into x and y, the same in every z layer. For p = 64 + 128 * 64
        // = 8256 both are 0, and the density reaches its peak of 10. The sine term adds a ripple
        // of at most 0.3, which gives the contours some shape away from the peak.
        const float x = static_cast<float>(p % 128) / 128.0f - 0.5f;
        const float y = static_cast<float>(p / 128 % 128) / 128.0f - 0.5f;
        m.rho[p] = 10.0f * std::exp(-(x * x + y * y) / 0.02f) + 0.3f * std::sin(40.0f * x * y);
    }
    m.rho_box.resize(129u * 129u * 129u);
    ds::Build_Map_Box();
    ds::Load_Default_Palette();
    ds::Map_View_State &v = ds::map_view();
    // The shared view goes back to its defaults before the mode and bitmap size are set, so
    // nothing from an earlier use shows in the drawing.
    v = ds::Map_View_State{};
    v.plot_mode = 2;
    v.bitmap_width = 1280;
    v.bitmap_height = 800;
    w::WindowOpen(-1, -1, 1280, 800, 0, "bench", 0);
    w::WBitmapCreate(v.map_bitmap, v.bitmap_width, v.bitmap_height);
    for (auto _ : state)
        ds::Draw_Contour_Section();
    state.counters["points"] = static_cast<double>(v.section.size());
    // The bitmap is released before the window, the reverse of the order in which they were
    // created.
    w::WBitmapDestroy(v.map_bitmap);
    w::WindowClose();
}
BENCHMARK(BM_FilledContourRedraw)->Unit(benchmark::kMillisecond);

} // namespace

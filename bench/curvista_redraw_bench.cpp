// curvista's redraw of 10^6 points while the window pans by 1 % of its width a frame, painted
// into an 1000 x 750 bitmap, in frames a second: one pattern in each curve style, the solid
// line with excluded regions, and a refinement result (observed points as circles, the
// calculated and difference curves, the reflections' ticks, an excluded region) read from a
// profile file by the program's reader. Each drawn by pixel column and, but for the filled
// curve, point by point.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>

#include "gui-kit/kit_app.h"
#include "gui-kit/realwin.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/render/curvista_render.h"
#include "plotter-older/render/mouse_modes.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
namespace rw = lkrn_realwin;
namespace rn = lkrn_runtime;
namespace fs = std::filesystem;

constexpr int Points = 1000000;
constexpr int Reflections = 4000;

float x_of(int j) {
    return 5 + 0.00015f * static_cast<float>(j);
}
float y_of(int j) {
    const float x = x_of(j);
    return 200 + 50 * std::sin(0.37f * static_cast<float>(j)) +
           5000 * std::exp(-0.5f * std::pow(std::fmod(x, 7.0f) - 3.5f, 2.0f) / 0.01f);
}

rw::Graphics_Context start_once() {
    static rw::Graphics_Context gc;
    static bool started = false;
    if (started)
        return gc;
    started = true;
    if (!std::getenv("DISPLAY"))
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static char name[] = "curvista_redraw_bench";
    static char *argv[] = {name, nullptr};
    lkrn_gui_kit::kit_start(1, argv);
    gc = rw::bitmap_context(rw::create_bitmap(1000, 750));
    // The redraw updates the window's tool bars, menus and status bar, which a bitmap has not.
    r::Hooks &h = r::hooks();
    h.zoom_buttons = h.hkl_font_entry = [](bool) {};
    h.toolbar_state = [] {};
    h.install_mouse_mode = [](rw::Window, int) {};
    h.launch_appli = [](std::string_view) {};
    r::Mouse_Hooks &m = r::mouse_hooks();
    m.coordinates = [](std::string_view, std::string_view) {};
    m.general_status_bar = m.hkl_button_pressed = [] {};
    m.menu_state = [](int, int) {};
    m.pop_up_menu = [](std::span<rw::Menu_Item_Type>, int, int) {};
    return gc;
}

void fresh_store() {
    cp::Max_Patterns = 6;
    cp::Max_Points = Points;
    cp::Max_Refl = Reflections;
    cp::allocate_arrays();
    cp::allocate_tmp_arrays();
    curvista_defaults::init_param();
    cp::sigY.allocate(Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, true);
    cp::raw_sigma.allocate(cp::Max_Patterns, false);
    cp::NPAT = cp::nb_data_files = cp::selected_pattern = 0;
    cp::buffer_file_mode = false;
    cp::command_line_mode = true;
    cp::write_file_names = false;
    cp::nb_excluded_regions = 0;
    cp::hidden_parts_shown = true;
    cp::kestrand_prf_read = cp::rietveld_file_loaded = false;
}

// One pattern of Points points in the style (1 solid, 2 dashed, 3 dotted, 4 sticks, 5
// filled), with two excluded regions when asked.
void one_pattern(int style, bool excluded) {
    fresh_store();
    cp::NPAT = 1;
    cp::nombre_de_points(1) = Points;
    cp::trace_pattern(1) = true;
    for (int j = 1; j <= Points; ++j) {
        cp::X(j, 1) = x_of(j);
        cp::Y(j, 1) = y_of(j);
    }
    cp::pattern(1) = cp::set_pattern(1) = {255, 0, 0.0f, style, 1};
    if (excluded) {
        cp::nb_excluded_regions = 2;
        cp::ALOW(1) = 40, cp::AHIGH(1) = 42;
        cp::ALOW(2) = 90, cp::AHIGH(2) = 95;
    }
}

// A tabbed profile file (output code +3) of Points points and two phases' reflections, with
// an excluded region, read as the program reads it.
void refinement_result() {
    const fs::path file = fs::temp_directory_path() / "curvista_redraw_bench.prf";
    {
        std::ofstream out(file, std::ios::binary);
        out << "Bench pattern  CELL: 5 5 5 90 90 90   SPGR: P m -3 m   TEMP:   300.00\n";
        out << rn::write_fmt("(I3,I7,5F12.5,I5)", {2, Points, 1.54f, 1.54f, 0.01f, 0.f, 0.f, 0})
            << "\n";
        out << rn::write_fmt("(17I6)", {Reflections / 2, Reflections / 2, 0, 0, 1}) << "\n";
        out << rn::write_fmt("(2F14.5)", {60.0f, 62.0f}) << "\n";
        out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
        for (int j = 1; j <= Points; ++j) {
            const float yo = y_of(j), yc = 0.98f * yo;
            out << rn::write_fmt("(f12.5,4('\t',f8.2))", {x_of(j), yo, yc, yo - yc, 190.0f})
                << "\n";
        }
        for (int j = 0; j < Reflections; ++j)
            out << rn::write_fmt("(F12.4,'\t        \t        \t        \t        "
                                 "\t',I8,'\t(',3I3,')\t',2I3)",
                                 {5.0f + 0.0375f * static_cast<float>(j), j % 2 == 0 ? 0 : -300,
                                  j % 7, j % 5, j % 3, 0, 1 + j % 2})
                << "\n";
    }
    fresh_store();
    // The look of a refinement plot without a settings file: the observed points as red
    // circles, the calculated curve black, the difference blue, the reflections green bars.
    const cp::pattern_features looks[4] = {{255, 4, 1.5f, 0, 1},
                                           {0, 1, 0.0f, 1, 1},
                                           {255 << 16, 1, 0.0f, 1, 1},
                                           {128 << 8, 8, 2.5f, 0, 1}};
    for (int k = 1; k <= 4; ++k)
        cp::PRF_pattern(k) = cp::set_PRF_pattern(k) = looks[k - 1];
    cp::NPAT = 0;
    cp::data_file_name = file.string();
    cp::current_format = 101;
    curvista_result_files::lecture_rietveld_file();
    fs::remove(file);
}

enum class Scene { Solid, Dashed, Dotted, Sticks, Filled, Excluded, Refinement };

void prepare(Scene s) {
    switch (s) {
    case Scene::Refinement:
        refinement_result();
        break;
    case Scene::Excluded:
        one_pattern(1, true);
        break;
    default:
        one_pattern(static_cast<int>(s) + 1, false);
        break;
    }
}

void pan(benchmark::State &state, Scene scene, bool by_column) {
    rw::Graphics_Context gc = start_once();
    prepare(scene);
    if (scene == Scene::Refinement && !cp::kestrand_prf_read) {
        state.SkipWithError(("the profile file was not read: " + cp::message_text).c_str());
        return;
    }
    r::column_extent_lines = by_column;
    cp::zoom_active = true;
    cp::y_min_user = -600;
    cp::y_max_user = 5300;
    const float lo = x_of(1), hi = x_of(Points), width = 0.5f * (hi - lo);
    float xmin = lo;
    for (auto _ : state) {
        xmin += 0.01f * width;
        if (xmin + width > hi)
            xmin = lo;
        cp::x_min_user = xmin;
        cp::x_max_user = xmin + width;
        r::dessin();
        r::plot_patterns(gc);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Pan_Million_Points_By_Column(benchmark::State &state, Scene scene) {
    pan(state, scene, true);
}
void BM_Pan_Million_Points_Every_Point(benchmark::State &state, Scene scene) {
    pan(state, scene, false);
}

BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Solid, Scene::Solid)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_Every_Point, Solid, Scene::Solid)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Dashed, Scene::Dashed)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_Every_Point, Dashed, Scene::Dashed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Dotted, Scene::Dotted)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_Every_Point, Dotted, Scene::Dotted)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Sticks, Scene::Sticks)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_Every_Point, Sticks, Scene::Sticks)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Filled, Scene::Filled)
    ->Unit(benchmark::kMillisecond);
// Point by point, the filled curve's polygon of half a million vertices takes the kit minutes a
// frame: not timed.
BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Excluded, Scene::Excluded)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_Every_Point, Excluded, Scene::Excluded)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_By_Column, Refinement, Scene::Refinement)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Pan_Million_Points_Every_Point, Refinement, Scene::Refinement)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

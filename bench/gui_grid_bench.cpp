// The editor's atom dialogs: a grid of 830 rows of ten value cells, each with its refine check
// box and the text colour of its code, filled and read back (the figure of the GUI kit).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

constexpr int Dialog = 900, Grid = 901, Rows = 830, Pairs = 10;

void load_dialog() {
    static bool started = false;
    if (!started) {
        // No display is needed to time the grid.
        if (!std::getenv("DISPLAY"))
            ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static char name[] = "gui_grid_bench";
        static char *argv[] = {name, nullptr};
        kit::kit_start(1, argv);
        kit::Grid_Resource g;
        g.field = Grid;
        g.max_rows = Rows;
        for (int c = 0; c < Pairs; ++c) {
            g.columns.push_back({kit::Field_Kind::Real, 10, "value", "(f10.5)"});
            g.columns.push_back({kit::Field_Kind::Check_Box, 3, "ref", ""});
        }
        kit::Dialog_Resource d;
        d.number = Dialog;
        d.caption = "Atoms";
        d.fields = {{Grid, kit::Field_Kind::Grid, ""}, {1, kit::Field_Kind::Push_Button, "OK"}};
        d.companion.grids = {g};
        kit::register_dialog(d);
        started = true;
    }
    w::WDialogLoad(Dialog);
    w::WGridRows(Grid, Rows);
}

void fill(int offset) {
    for (int r = 1; r <= Rows; ++r)
        for (int c = 0; c < Pairs; ++c) {
            const bool refined = (r + c + offset) % 3 == 0;
            w::WGridPutCellReal(Grid, 2 * c + 1, r, 0.001f * (r * Pairs + c + offset));
            w::WGridColourCell(Grid, 2 * c + 1, r, refined ? kit::rgb(255, 0, 0) : 0,
                               kit::rgb(255, 255, 255));
            w::WGridPutCellCheckBox(Grid, 2 * c + 2, r, refined ? 1 : 0);
        }
}

double read_back() {
    double sum = 0;
    w::WInfoError(1);
    for (int r = 1; r <= Rows; ++r)
        for (int c = 0; c < Pairs; ++c) {
            float v = 0;
            int check = 0;
            w::WGridGetCellReal(Grid, 2 * c + 1, r, v);
            w::WGridGetCellCheckBox(Grid, 2 * c + 2, r, check);
            sum += v + check;
        }
    if (w::WInfoError(1) != 0)
        sum = -1;
    return sum;
}

void BM_Grid_Fill(benchmark::State &state) {
    load_dialog();
    int k = 0;
    for (auto _ : state)
        fill(++k);
    w::WDialogUnload(Dialog);
}
BENCHMARK(BM_Grid_Fill)->Unit(benchmark::kMillisecond);

void BM_Grid_Read_Back(benchmark::State &state) {
    load_dialog();
    fill(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(read_back());
    w::WDialogUnload(Dialog);
}
BENCHMARK(BM_Grid_Read_Back)->Unit(benchmark::kMillisecond);

// A fresh dialog each time: load, fill, read back, unload.
void BM_Grid_Whole_Dialog(benchmark::State &state) {
    load_dialog();
    w::WDialogUnload(Dialog);
    int k = 0;
    for (auto _ : state) {
        load_dialog();
        fill(++k);
        benchmark::DoNotOptimize(read_back());
        w::WDialogUnload(Dialog);
    }
}
BENCHMARK(BM_Grid_Whole_Dialog)->Unit(benchmark::kMillisecond);

} // namespace

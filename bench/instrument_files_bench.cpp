// The instrument pattern readers on full-size files: a UXD count section and
// an X'Celerator CSV file of 70 000 points (lines per second), and XRDML
// files whose one scan line holds 17 500 to 70 000 values (linear in the
// length of the line).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/data_files/powder_data.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;

constexpr int Points = 70000;

void install_silent_roles() {
    lkrn_front_end::Front_End_Roles r;
    r.Write_Message = [](std::string_view) {};
    r.Write_Message_Value = [](std::string_view, int, float, int) {};
    r.Stop_Warning = [](std::string_view, int) {};
    r.Read_Console_Line = [](std::string &s) {
        s.clear();
        return false;
    };
    r.Write_Screen_Record = [](std::string_view, bool) {};
    r.Cpu_Time = [](int) {};
    r.Set_Random_Seed = [](std::span<const int>) {};
    r.Plot_Cycle = [](int) {};
    r.Check_Stop_Request = [](int &) {};
    r.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_front_end::install_roles(r);
}

std::filesystem::path bench_file(const std::string &name) {
    return std::filesystem::temp_directory_path() / name;
}

// Writes the file once (lines from make_line(i), i = 0..lines-1, after head).
template <class F>
std::filesystem::path write_once(const std::string &name, const std::string &head, int lines,
                                 F make_line) {
    const std::filesystem::path p = bench_file(name);
    if (!std::filesystem::exists(p)) {
        const int u = 98;
        rt::open_unit(u, p.string(), {rt::Status::Replace, rt::Action::Write});
        rt::write_record(u, head);
        for (int i = 0; i < lines; ++i)
            rt::write_record(u, make_line(i));
        rt::close_unit(u);
    }
    return p;
}

void prepare_pattern(const std::filesystem::path &file, int instr) {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d = {};
    d.NPATT = 1;
    d.MaxPOINT = Points;
    lkrn_run_state::Reset_Run_State();
    auto &p = lkrn_work_arrays::Point_Arrays;
    const std::size_t rows = static_cast<std::size_t>(d.MaxPOINT) + 1;
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        a->allocate({rows, 1, 1});
    p.IWW.allocate({rows, 1, 1});
    lkrn_run_globals::Run_File_Names[1] = (file.parent_path() / file.stem()).string();
    lkrn_run_globals::Data_File_Extension[0] = file.extension().string();
    t::Ins[0] = instr;
}

void release_pattern() {
    auto &p = lkrn_work_arrays::Point_Arrays;
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        a->release();
    p.IWW.release();
}

void read_lines(benchmark::State &state, const std::filesystem::path &file, int instr,
                int extra_lines) {
    install_silent_roles();
    prepare_pattern(file, instr);
    long lines = 0;
    for (auto _ : state) {
        lkrn_powder_data::Read_Powder_Data(1);
        lines += lkrn_run_dimensions::Run_Dimensions.NPTS[0] + extra_lines;
    }
    state.counters["points"] = lkrn_run_dimensions::Run_Dimensions.NPTS[0];
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    release_pattern();
}

void BM_Read_Uxd_70000(benchmark::State &state) {
    const auto file =
        write_once("latkern_bench_70000.uxd",
                   "; bench\n_2THETA=5.0\n_STEPSIZE=0.002\n_2THETACOUNTS", Points, [](int i) {
                       return rt::write_fmt("(f9.4,i8)",
                                            {5.0f + 0.002f * static_cast<float>(i), 200 + i % 97});
                   });
    read_lines(state, file, 9, 4);
}

void BM_Read_Csv_70000(benchmark::State &state) {
    const auto file = write_once(
        "latkern_bench_70000.csv",
        "[Measurement conditions:]\nData angle range,5.0,145.0\nScan step size,0.002\nNo. of "
        "points,70000\n[Scan points]\nAngle,Intensity",
        Points, [](int i) {
            return rt::write_fmt("(f0.4,a,i0)",
                                 {5.0f + 0.002f * static_cast<float>(i), ",", 200 + i % 97});
        });
    read_lines(state, file, 13, 6);
}

void BM_Read_Xrdml_Scan_Line(benchmark::State &state) {
    const int n = static_cast<int>(state.range(0));
    std::string scan;
    for (int i = 0; i < n; ++i)
        scan += (i ? " " : "") + rt::int_text(1000 + i % 9000);
    const auto file = write_once(
        "latkern_bench_" + rt::int_text(n) + ".xrdml",
        "<xrdMeasurement>\n<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>5.0</"
        "startPosition>\n<endPosition>145.0</endPosition>\n</positions>",
        1, [&](int) { return "<intensities unit=\"counts\">" + scan + "</intensities>"; });
    install_silent_roles();
    prepare_pattern(file, 13);
    for (auto _ : state) {
        lkrn_powder_data::Read_Powder_Data(1);
        benchmark::DoNotOptimize(lkrn_run_dimensions::Run_Dimensions.NPTS[0]);
    }
    state.SetComplexityN(n);
    state.counters["values_per_s"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    release_pattern();
}

} // namespace

BENCHMARK(BM_Read_Uxd_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Csv_70000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Xrdml_Scan_Line)
    ->Arg(17500)
    ->Arg(35000)
    ->Arg(70000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

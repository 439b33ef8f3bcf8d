// Timings of the hot paths of the run-time layer: formatted writes, reads of texts and files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace rt = lkrn_runtime;

// One string serves all iterations, so once its buffer has grown, the time is that of formatting
// and appending, not of allocation. BM_WriteF12_4_NewString is the counterpart that builds a
// string per write.
static void BM_WriteF12_4(benchmark::State &state) {
    std::string out;
    float x = 1234.5678f;
    for (auto _ : state) {
        out.clear();
        rt::write_fmt_append(out, "(f12.4)", {x});
        benchmark::DoNotOptimize(out.data());
        // Floats near 1234 lie about 0.00012 apart, so a step of 0.001 survives rounding and the
        // next write gets a different value.
        x += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteF12_4);

static void BM_WriteF12_4_NewString(benchmark::State &state) {
    float x = 1234.5678f;
    for (auto _ : state) {
        std::string s = rt::write_fmt("(f12.4)", {x});
        benchmark::DoNotOptimize(s.data());
        x += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteF12_4_NewString);

static void BM_WriteListingLine(benchmark::State &state) {
    std::string out;
    float x = 3.14159f;
    for (auto _ : state) {
        out.clear();
        // The 2f10.4 takes x and -2.5, and 1pe12.4 shows 0.000123 as 1.2300E-04. The record is
        // 1+3+5+20+3+12 = 44 characters long.
        rt::write_fmt_append(out, "(1x,a,i5,2f10.4,3x,1pe12.4)", {"Fe1", 42, x, -2.5f, 0.000123f});
        benchmark::DoNotOptimize(out.data());
        x += 0.001f;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteListingLine);

static void BM_ReadList6(benchmark::State &state) {
    const std::string line = "  1.234 -2.5 3e2 .5 17 0.001";
    float v[6];
    for (auto _ : state) {
        int st = rt::read_list(line, {v[0], v[1], v[2], v[3], v[4], v[5]});
        benchmark::DoNotOptimize(st);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadList6);

static void BM_ReadFmtControlLine(benchmark::State &state) {
    const std::string line = "Fe1  0.125 0.25   3";
    std::string s;
    float x, y;
    int i;
    for (auto _ : state) {
        // The widths cut the 19 characters as "Fe1", "  0.125", " 0.25" and "   3". The points in
        // the text override the zero decimals of f7.0 and f5.0.
        int st = rt::read_fmt(line, "(a3,f7.0,f5.0,i4)", {s, x, y, i});
        benchmark::DoNotOptimize(st);
        benchmark::DoNotOptimize(x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadFmtControlLine);

static void BM_ReadRecordsFromFile(benchmark::State &state) {
    const std::string path = "/tmp/latkern_runtime_bench.txt";
    {
        rt::open_unit(90, path, {rt::Status::Replace, rt::Action::Write});
        for (int k = 0; k < 100000; ++k)
            rt::write_unit(90, "(i8,3f12.4,2x,a)", {k, 0.5f * k, -1.25f, 3.0f, "Fe1 atom line"});
        // Closed before the timed loop, so that the records are complete in the file and unit 90
        // is free to be opened for reading.
        rt::close_unit(90);
    }
    std::string rec;
    std::int64_t lines = 0;
    for (auto _ : state) {
        // Opening again puts the unit back at the first record, so each iteration reads the whole
        // file and also pays for one open and one close.
        rt::open_unit(90, path, {rt::Status::Old, rt::Action::Read});
        while (rt::read_record(90, rec) == 0)
            ++lines;
        rt::close_unit(90);
    }
    std::remove(path.c_str());
    // lines already sums over all iterations, hence no product with state.iterations() as in the
    // other benchmarks.
    state.SetItemsProcessed(lines);
}
BENCHMARK(BM_ReadRecordsFromFile)->Unit(benchmark::kMillisecond);

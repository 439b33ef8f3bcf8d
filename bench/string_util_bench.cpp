// Throughput of the readers under every input file: getnum over a file of
// numbers, FindFMT plus the formatted read over a control-file-like file.
#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

namespace {

std::string temp_file(const char *name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

// Takes a free unit from 10 to 99 and returns its number, or -1 if the open fails. Writing
// replaces an existing file, while reading requires one. The caller closes the unit.
int open_file(const std::string &path, bool write) {
    int lun = rt::free_unit(10, 99);
    rt::Open_Options o;
    o.status = write ? rt::Status::Replace : rt::Status::Old;
    o.action = write ? rt::Action::Write : rt::Action::Read;
    if (rt::open_unit(lun, path, o) != 0)
        return -1;
    return lun;
}

// 100,000 lines of six numbers, as a pattern or a cell line holds them.
const std::string &numbers_file() {
    // The initialiser of the static runs once, at the first call. Later calls, from whichever
    // benchmark, return the same path without writing the file again.
    static const std::string path = [] {
        std::string p = temp_file("lkrn_bench_numbers.txt");
        int lun = open_file(p, true);
        for (int k = 0; k < 100000; ++k) {
            const float x = 0.001f * static_cast<float>(k);
            // The fields are wide enough to keep a blank between neighbours over the whole range:
            // at k = 99999, -x prints as -99.999, seven characters in f9.3. The text "  7.25E-3"
            // brings its own blanks and adds a number with an exponent.
            rt::write_record(lun, rt::write_fmt("(f10.4,f9.3,i7,f8.2,a,f7.4)",
                                                {x, -x, k, 12.5f + x, "  7.25E-3", 0.125f}));
        }
        rt::close_unit(lun);
        return p;
    }();
    return path;
}

// 10,000 lines of atom records with a comment line every tenth line.
const std::string &control_file() {
    static const std::string path = [] {
        std::string p = temp_file("lkrn_bench_control.txt");
        int lun = open_file(p, true);
        // The comment line comes in addition to the atom record, before k = 0, 10, 20 and so on.
        // The file thus has 10000 atom records and 1000 comments, 11000 lines in all.
        for (int k = 0; k < 10000; ++k) {
            if (k % 10 == 0)
                rt::write_record(lun, "!Atom   Typ       X        Y        Z     B      Occ");
            // x runs from 0 to 0.9999, so 0.5 - x turns negative halfway. Even -0.49990 leaves one
            // blank in f9.5.
            const float x = 0.0001f * static_cast<float>(k);
            rt::write_record(lun,
                             rt::write_fmt("(a,f10.5,f9.5,f9.5,f7.3,f9.4,i4,i4)",
                                           {"Fe1   FE  ", x, 0.25f, 0.5f - x, 0.52f, 1.0f, 0, 0}));
        }
        rt::close_unit(lun);
        return p;
    }();
    return path;
}

// Reads records until the status is no longer zero and returns copies of them, so a benchmark can
// time the parsing without the file access.
std::vector<std::string> load(const std::string &path) {
    std::vector<std::string> lines;
    int lun = open_file(path, false);
    std::string rec;
    while (rt::read_record(lun, rec) == 0)
        lines.push_back(rec);
    rt::close_unit(lun);
    return lines;
}

void BM_getnum_lines(benchmark::State &state) {
    // Static, because the library may call this function several times while it looks for an
    // iteration count. The file is loaded only at the first call.
    static const std::vector<std::string> lines = load(numbers_file());
    std::array<float, 20> vet{};
    // Twenty places, well above the six numbers that a line holds.
    std::array<int, 20> ivet{};
    int iv = 0;
    for (auto _ : state) {
        for (const std::string &l : lines) {
            su::getnum(l, vet, ivet, iv);
            benchmark::DoNotOptimize(vet.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * lines.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_getnum_lines)->Unit(benchmark::kMillisecond);

// The same with every record read from the file through the unit layer.
void BM_getnum_file(benchmark::State &state) {
    // Fetched before the loop, so that writing the file at first use is not timed.
    const std::string &path = numbers_file();
    std::array<float, 20> vet{};
    std::array<int, 20> ivet{};
    int iv = 0;
    std::string rec;
    long n = 0;
    for (auto _ : state) {
        int lun = open_file(path, false);
        while (rt::read_record(lun, rec) == 0) {
            su::getnum(rec, vet, ivet, iv);
            benchmark::DoNotOptimize(vet.data());
            // Counted as the lines are read, over all iterations. The rate therefore includes the
            // open and close of each pass.
            ++n;
        }
        rt::close_unit(lun);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_getnum_file)->Unit(benchmark::kMillisecond);

// FindFMT on each data line of the file, then the formatted read of its values.
void BM_findfmt_read(benchmark::State &state) {
    const std::string &path = control_file();
    std::string line, fmt, label, type;
    float x = 0, y = 0, z = 0, b = 0, occ = 0;
    int i1 = 0, i2 = 0;
    long n = 0;
    for (auto _ : state) {
        int lun = open_file(path, false);
        // The finder keeps its state in a global. Restarting it after each open keeps a new pass
        // from beginning with the error code that ended the last one.
        su::init_findfmt();
        for (;;) {
            // One character per value of the read below: two texts, five reals and two integers.
            // FindFMT fetches the line from the unit and builds in fmt the format that fits it.
            su::FindFMT(lun, line, "44fffffii", fmt);
            // Tested before the read and the count, so the call that ends the file adds no line to
            // n.
            if (su::FindFMT_State.error_code != 0)
                break;
            rt::read_fmt(line, fmt, {label, type, x, y, z, b, occ, i1, i2});
            benchmark::DoNotOptimize(x);
            ++n;
        }
        rt::close_unit(lun);
    }
    state.counters["lines/s"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_findfmt_read)->Unit(benchmark::kMillisecond);

// FindFMT alone on lines held in memory (unit 0).
void BM_findfmt_only(benchmark::State &state) {
    // The comment lines are filtered out once, outside the timing, which leaves 10000 atom
    // records. Looking at l[0] relies on the file having no empty record.
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> all = load(control_file()), data;
        for (std::string &l : all)
            if (l[0] != '!')
                data.push_back(l);
        return data;
    }();
    std::string line, fmt;
    for (auto _ : state) {
        for (const std::string &l : lines) {
            // The stored lines are const, so FindFMT works on a copy. The copy goes into a reused
            // string, and its small cost is part of the result.
            line = l;
            su::FindFMT(0, line, "44fffffii", fmt);
            benchmark::DoNotOptimize(fmt.data());
        }
    }
    state.counters["lines/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * lines.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_findfmt_only)->Unit(benchmark::kMillisecond);

} // namespace

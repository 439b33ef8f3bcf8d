// The pattern plotter reading the tabbed profile file (output code +3 and -3) of a
// 10^5-point pattern with two phases of reflections: the reader part of opening a
// refinement result.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/runtime/format.h"
#include "plotter/files/prf_reader.h"

namespace {

namespace p = lkrn_plotter;
namespace rn = lkrn_runtime;
namespace fs = std::filesystem;

constexpr int Points = 100000;
constexpr int Reflections = 4000;

// Writes the whole input file for one output code. The two codes differ in where the reflections
// go: with -3 they share the lines of the first points, with 3 they follow the last point on lines
// of their own.
fs::path make_file(int code) {
    const fs::path file = fs::temp_directory_path() /
                          ("plotter_prf_read_bench" + std::to_string(code < 0 ? 1 : 0) + ".prf");
    std::ofstream out(file, std::ios::binary);
    out << "Bench pattern  CELL: 5 5 5 90 90 90   SPGR: P m -3 m   TEMP:   300.00\n";
    // The eight values fill I3, I7, five F12.5 and I5 in that order, so the floats must stay float
    // literals in the five middle places.
    out << rn::write_fmt("(I3,I7,5F12.5,I5)", {2, Points, 1.54f, 1.54f, 0.01f, 0.f, 0.f, 0})
        << "\n";
    out << rn::write_fmt("(17I6)", {Reflections / 2, Reflections / 2, 0, 0, 1}) << "\n";
    out << rn::write_fmt("(2F14.5)", {150.0f, 180.0f}) << "\n";
    out << (code == 3 ? " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK"
                      : " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK")
        << "\n";
    // One narrow peak wherever x modulo 7 is 3.5, over a rippled base of 200. The value cannot
    // pass 200 + 50 + 5000 = 5250, the figure used for the tick height below.
    auto y = [](int j) {
        const double x = 5 + 0.0015 * j;
        return static_cast<float>(
            200 + 50 * std::sin(0.37 * j) +
            5000 * std::exp(-0.5 * std::pow(std::fmod(x, 7.0) - 3.5, 2.0) / 0.01));
    };
    // 5250 * 0.0625 = 328.125, cut to 328. Reflections with even j get the tick 0 and those with
    // odd j get -328.
    const int tick = static_cast<int>(5250.0f * 0.0625f);
    for (int j = 0; j < Points; ++j) {
        const float yo = y(j), yc = 0.98f * yo;
        rn::OutList items{5.0f + 0.0015f * static_cast<float>(j), yo, yc, yo - yc, 190.0f};
        // Only the first 4000 of the 100000 point lines carry reflection columns. The others end
        // after the background.
        if (code == -3 && j < Reflections) {
            items.add(5.0f + 0.03f * static_cast<float>(j)).add(j % 2 == 0 ? 0 : -tick);
            items.add(j % 7).add(j % 5).add(j % 3).add(0).add(1);
            out << rn::write_fmt("(f12.4,4('\t',f8.1),'\t',f12.4,'\t',i8,'\t(',3i3,')\t',2i3)",
                                 items)
                << "\n";
        } else {
            out << rn::write_fmt("(f12.4,4('\t',f8.1))", items) << "\n";
        }
    }
    // The position goes in the 2Theta column and four blank columns follow, so that the tick lands
    // under Posr.
    if (code == 3)
        for (int j = 0; j < Reflections; ++j)
            out << rn::write_fmt("(F12.4,'\t        \t        \t        \t        "
                                 "\t',I8,'\t(',3I3,')\t',2I3)",
                                 {5.0f + 0.03f * static_cast<float>(j), j % 2 == 0 ? 0 : -tick,
                                  j % 7, j % 5, j % 3, 0, 1})
                << "\n";
    return file;
}

void read_file(benchmark::State &state, int code) {
    const fs::path file = make_file(code);
    lkrn_patterns::Diffraction_Pattern pattern;
    p::Profile_Info info;
    for (auto _ : state) {
        // Starts at a failure value in each iteration, so a success left by the previous read
        // cannot pass the check below.
        int status = -1;
        std::string message;
        p::Read_Prf_File(file.string(), pattern, info, status, message);
        if (status != 0 || pattern.npts != Points || info.nref != Reflections)
            state.SkipWithError(message.c_str());
    }
    fs::remove(file);
}

void BM_Read_Prf_Plus3_100k(benchmark::State &state) {
    read_file(state, 3);
}
void BM_Read_Prf_Minus3_100k(benchmark::State &state) {
    read_file(state, -3);
}
BENCHMARK(BM_Read_Prf_Plus3_100k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Prf_Minus3_100k)->Unit(benchmark::kMillisecond);

} // namespace

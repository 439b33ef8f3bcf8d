// Decoding with automatic numbering on a model of the release limits (16
// phases, 80 patterns, 830 atoms, parameters up to 500 with holes and new
// entries), and the x y sigma reader on a scan of the 11-BM size (59 498
// lines; the real file when LATKERN_11BM_FXYE names it, else one written in
// its layout).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/data_files/powder_data.h"
#include "engine/driver/run_files.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace {

namespace t = lkrn_engine_tables;

// Prepares global engine state by hand and then times one engine step on it. Both benchmarks first
// install front-end roles that discard their output, then reset the run dimensions and run state,
// and allocate the work arrays the step needs. Decoding runs on synthetic codewords that are put
// back before each pass, while the reader works on a scan file found or written by scan_file. Each
// benchmark releases the arrays it allocated.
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

// The full-size model: every 7th atom entry and every 50th slot refined,
// numbers 1..500 with every 4th one left out, every 11th refined entry asking
// for a number.
void build_model() {
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    // The dimensions return to their defaults first, so nothing set by an earlier benchmark
    // carries over into this model.
    d = {};
    d.NPATT = 80;
    d.MaxPARAM = 100000;
    lkrn_run_state::Reset_Run_State();
    auto &v = lkrn_work_arrays::Work_Arrays.VALX;
    // One element more than MaxPARAM, so that index MaxPARAM itself is in range.
    v.allocate({static_cast<std::size_t>(d.MaxPARAM) + 1, 1, 1});
    v.fill(0.0f);
    t::Nph = 16;
    t::Aut = true;
    for (int p = 0; p < 16; ++p) {
        // Fifteen phases of 52 atoms and one of 50 make 830.
        t::Phase_Header[std::size_t(p)].Nat = p < 15 ? 52 : 50;
        for (int k = 0; k < 80; ++k)
            t::Phase_Pattern[std::size_t(p)][std::size_t(k)].Contr = 1;
    }
    t::Pattern_Flag.fill(1);
    int q = 0, entry = 0;
    // The counters q and entry are captured by reference and shared by the three tables, so
    // numbering continues from one table into the next. The first entries get numbers 1, 2, 3, 5,
    // hence codes 11, 21, 31, 51; entry 11 gets the bare code 1 and leaves q where it was.
    auto code = [&](float &c) {
        ++entry;
        if (entry % 11 == 0) {
            c = 1.0f;
            return;
        }
        // Multiples of 4 are stepped over, and after 499 the count skips 500 and wraps to 1, so
        // 375 different numbers are in use and later entries share them.
        do
            q = q % 500 + 1;
        while (q % 4 == 0);
        c = 10.0f * static_cast<float>(q) + 1.0f;
    };
    auto &at = t::Atom_Param_Table;
    for (std::size_t i = 0; i < at.codes.size(); i += 7)
        code(at.codes[i]);
    auto &ph = t::Phase_Param_Table;
    for (std::size_t i = 0; i < ph.codes.size(); i += 50)
        code(ph.codes[i]);
    auto &gl = t::Pattern_Globals;
    for (std::size_t i = 0; i < gl.codes.size(); i += 50)
        code(gl.codes[i]);
}

void BM_Decode_With_Automatic_Numbering(benchmark::State &state) {
    install_silent_roles();
    build_model();
    // Copies of the undecoded codes, because decoding works on the global tables and each pass
    // must start from the same input.
    const auto atoms = t::Atom_Param_Table.codes;
    const auto phases = t::Phase_Param_Table.codes;
    const auto globals = t::Pattern_Globals.codes;
    for (auto _ : state) {
        // Restoring the tables is kept out of the measured time; the copies would otherwise be
        // counted as decoding.
        state.PauseTiming();
        t::Atom_Param_Table.codes = atoms;
        t::Phase_Param_Table.codes = phases;
        t::Pattern_Globals.codes = globals;
        std::fill(t::Phase_Param_Numbers.begin(), t::Phase_Param_Numbers.end(), 0);
        t::Aut = true;
        state.ResumeTiming();
        lkrn_codewords::Decode_Codewords();
        benchmark::DoNotOptimize(lkrn_run_globals::Refined_Parameter_Count);
    }
    state.counters["N_Refined"] = lkrn_run_globals::Refined_Parameter_Count;
    state.counters["entries"] =
        static_cast<double>(t::Phase_Param_Table.codes.size() + t::Atom_Param_Table.codes.size());
    lkrn_work_arrays::Work_Arrays.VALX.release();
}

// The environment variable wins and its path is returned unchecked by this function. Otherwise a
// file in the temporary directory is used, and written only if it does not exist yet, so a change
// to the layout below takes effect only once the old file is deleted.
std::string scan_file() {
    if (const char *real = std::getenv("LATKERN_11BM_FXYE"))
        return real;
    const std::filesystem::path p =
        std::filesystem::temp_directory_path() / "latkern_bench_11bm.fxye";
    if (!std::filesystem::exists(p)) {
        namespace rt = lkrn_runtime;
        const int u = 98;
        rt::open_unit(u, p.string(), {rt::Status::Replace, rt::Action::Write});
        rt::write_record(u, "NAC /nov12/11bmb_1804");
        for (int i = 0; i < 15; ++i)
            rt::write_record(u, "# Comment line " + rt::int_text(i));
        rt::write_record(u, "BANK  1    59497   59497 CONS      50.00      0.10 0 0 FXYE");
        // Positions rise by 0.1 from 50, and the intensities cycle through 200 to 296 with period
        // 97.
        for (int i = 0; i < 59498; ++i)
            rt::write_unit(
                u, "(f15.2,f15.3,f12.2)",
                {50.0f + 0.1f * static_cast<float>(i), 200.0f + static_cast<float>(i % 97), 15.5f});
        rt::close_unit(u);
    }
    return p.string();
}

void BM_Read_Xy_Sigma_Scan(benchmark::State &state) {
    install_silent_roles();
    const std::filesystem::path file = scan_file();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d = {};
    d.NPATT = 1;
    lkrn_run_state::Reset_Run_State();
    auto &p = lkrn_work_arrays::Point_Arrays;
    // Rows are counted from the default MaxPOINT, since the dimensions were reset above, with one
    // extra so that index MaxPOINT fits.
    const std::size_t rows = static_cast<std::size_t>(d.MaxPOINT) + 1;
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        a->allocate({rows, 1, 1});
    p.IWW.allocate({rows, 1, 1});
    // The path is split for the reader: the directory and stem go into one global, the extension
    // with its dot into another. For the written scan these end in latkern_bench_11bm and .fxye.
    lkrn_run_globals::Run_File_Names[1] = (file.parent_path() / file.stem()).string();
    lkrn_run_globals::Data_File_Extension[0] = file.extension().string();
    t::Ins[0] = 10;
    long lines = 0;
    for (auto _ : state) {
        lkrn_powder_data::Read_Powder_Data(1);
        // The 17 stands for the header of the written scan: a title, 15 comment lines and the BANK
        // line.
        lines += d.NPTS[0] + 17;
    }
    state.counters["points"] = d.NPTS[0];
    state.counters["lines_per_s"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsRate);
    for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
        a->release();
    p.IWW.release();
}

} // namespace

BENCHMARK(BM_Decode_With_Automatic_Numbering)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Xy_Sigma_Scan)->Unit(benchmark::kMillisecond);

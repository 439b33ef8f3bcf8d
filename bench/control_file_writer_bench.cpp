// The control-file writer on a file of the largest run: 16 phases and 830
// atoms, 80 patterns with 277 background points each, every phase in every
// pattern. Write_Pcr alone, and a read followed by the write (the read holds
// the allocation and reset of the run's storage); the peak resident size of
// the process is reported beside.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "engine/control_file/write_pcr.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace {

namespace rt = lkrn_runtime;

// Builds a very large control file as text, reads it into the engine's global tables and times
// writing it back. The write benchmark reads once before its loop, so only Write_Pcr is measured;
// the other repeats the read as well. Both share the control-file unit, which read_once opens and
// leaves open, and the global error code that read and write report through. The unit has to be
// closed and the work arrays freed by the benchmark itself.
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
    r.Open_Run_Files = [](int, int, int) {};
    lkrn_front_end::install_roles(r);
}

// Moves the process into an emptied scratch directory for the object's lifetime. The previous
// directory is saved by the member initialiser, before the constructor body changes it.
struct Work_Dir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "lkrn_pcr_writer_bench";
    Work_Dir() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    // Leaves the directory before deleting it. In the benchmarks below this happens after the
    // final statements, so the size of t.pcr can still be read there.
    ~Work_Dir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void write_file(const std::string &name, const std::string &text) {
    std::ofstream(name) << text;
}

// These counts appear both in the loops and in the text: Points goes into each pattern's header
// line, while the 80 after NPATT and the 16 of the phase count are written out literally and must
// be changed together with Patterns and Phases.
constexpr int Patterns = 80, Phases = 16, Points = 277;

// Creates the empty data files named in the text as a side effect, so it must run inside the
// scratch directory.
std::string maximal_file() {
    std::string s = "bench of the largest run\nNPATT  80";
    for (int p = 0; p < Patterns; ++p)
        s += " 1";
    s += "\nW_PAT";
    for (int p = 0; p < Patterns; ++p)
        s += " 1.0";
    s += "\n  16   0   0   0   0   0   0\n";
    for (int p = 1; p <= Patterns; ++p)
        s += rt::write_fmt("(14i4)", {1, 7, Points, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + "\n";
    for (int p = 1; p <= Patterns; ++p) {
        const std::string name = "p" + rt::int_text(p) + ".dat";
        write_file(name, "");
        s += name + "\n";
    }
    s += "   0   1   0   0   0   0\n";
    for (int p = 1; p <= Patterns; ++p)
        s += "   0   0   1   0   0   0   1  12   0   0   1\n";
    for (int p = 1; p <= Patterns; ++p)
        s += " 1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   50.00    0.0000  "
             "0.0000\n";
    s += " 15  0.10  1.00  1.00  1.00  1.00\n";
    for (int p = 1; p <= Patterns; ++p)
        s += "    10.0000   0.050000   155.9000   0.000   0.000\n";
    // 80 patterns of 277 points make 22160 lines, at positions 10.5 to 148.5.
    for (int p = 1; p <= Patterns; ++p)
        for (int j = 1; j <= Points; ++j)
            s += rt::write_fmt("(2(1x,f14.4),f14.2)",
                               {10.0f + 0.5f * static_cast<float>(j), 200.0f, 0.0f}) +
                 "\n";
    s += "      0    !Number of refined parameters\n";
    for (int p = 1; p <= Patterns; ++p)
        s += "  0.00000   0.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0\n";
    // Each phase carries its own header, a contribution flag for each pattern, two lines per
    // pattern, the space group, its atoms and then the profile block of each pattern.
    for (int j = 1; j <= Phases; ++j) {
        const int nat = j <= 14 ? 52 : 51; // 830 atoms in all
        s += "phase " + rt::int_text(j) + "\n";
        s += rt::write_fmt("(7i4,f16.4,2i4)", {nat, 0, 0, 0, 0, 0, 0, 1213.04f, 0, 0}) + "\n";
        for (int p = 1; p <= Patterns; ++p)
            s += " 1";
        s += "\n";
        for (int p = 1; p <= Patterns; ++p)
            s += "   0   7    1      0      0\n  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n";
        s += "P n m a                  <--Space group symbol\n";
        // Labels run from A1 within each phase. The t8 edit moves to column 8 before the rest, so
        // A1 and A52 leave the values in the same columns. Each atom takes two lines, the values
        // and then the codes.
        for (int a = 1; a <= nat; ++a)
            s += rt::write_fmt("(a,i0,t8,a)", {"A", a,
                                               "O       0.10000  0.25000  0.16700  0.78957 "
                                               "  0.50000   0   0   0    0"}) +
                 "\n                  0.00     0.00     0.00     0.00      0.00\n";
        // Eight lines per pattern and phase, which comes to 16 x 80 x 8 = 10240 lines.
        for (int p = 1; p <= Patterns; ++p)
            s += "   1.0000      0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
                 "    0.00000     0.000     0.000     0.000     0.000     0.000\n"
                 "   0.196300  -0.421600   0.361300   0.000000   0.000000   0.000000   0.000000    "
                 "0\n"
                 "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
                 "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
                 "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
                 "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
                 "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n";
    }
    s += "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n      10.000     155.900       1\n";
    return s;
}

// Opens the unit and does not close it, so the caller must close it before the next read. The
// error code and message count are cleared first, which makes the returned value speak for this
// read alone.
bool read_once() {
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    rt::open_unit(lkrn_pcr_lines::Pcr_Unit, "t.pcr", opt);
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    lkrn_control_file::Read_Pcr();
    return st.error_code == 0;
}

// Sets Pcr before each call, so every write starts with the same value whatever the last read or
// write left there. The error code is not cleared here: after one failed write, later calls also
// return false until read_once resets it.
bool write_once() {
    lkrn_engine_tables::Pcr = 1;
    lkrn_write_pcr::Write_Pcr();
    return lkrn_string_utilities::FindFMT_State.error_code == 0;
}

// On Linux ru_maxrss is in kilobytes, so 204800 is reported as 200 MB. It is the peak over the
// life of the process, so a benchmark that runs later also shows memory used by earlier ones.
void report_memory(benchmark::State &state) {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_MB"] = static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_Write_Pcr_Largest_Run(benchmark::State &state) {
    install_silent_roles();
    Work_Dir wd;
    // The base name of the run, matching the t.pcr written next.
    lkrn_run_globals::Run_File_Names[0] = "t";
    write_file("t.pcr", maximal_file());
    // The tables must be filled before anything can be written from them. If the read fails, the
    // first message line becomes the benchmark's error and the loop is never entered.
    if (!read_once()) {
        state.SkipWithError(lkrn_string_utilities::FindFMT_State.message_lines.lines[0].c_str());
        return;
    }
    for (auto _ : state)
        if (!write_once())
            state.SkipWithError("the write failed");
    // The size of t.pcr as it stands after the last write, not the length of the generated text.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size("t.pcr"));
    report_memory(state);
    rt::close_unit(lkrn_pcr_lines::Pcr_Unit);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

void BM_Read_And_Write_Pcr_Largest_Run(benchmark::State &state) {
    install_silent_roles();
    Work_Dir wd;
    lkrn_run_globals::Run_File_Names[0] = "t";
    // The text is generated once, outside the loop, so later iterations read t.pcr as the one
    // before left it.
    write_file("t.pcr", maximal_file());
    for (auto _ : state) {
        // A failed read short-circuits the test, so no write is tried from tables that were not
        // read properly.
        if (!read_once() || !write_once())
            state.SkipWithError(
                lkrn_string_utilities::FindFMT_State.message_lines.lines[0].c_str());
        // Needed in each iteration here, because the next read_once opens the same unit again.
        rt::close_unit(lkrn_pcr_lines::Pcr_Unit);
    }
    report_memory(state);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace

BENCHMARK(BM_Write_Pcr_Largest_Run)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_And_Write_Pcr_Largest_Run)->Unit(benchmark::kMillisecond);

// The control-file reader: the pattern block of 80 patterns with 277
// background points and 30 excluded regions each (lines per second), and a
// one-pattern file read up to its phases, the storage reset included.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "engine/front_end/front_end.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace {

namespace rt = lkrn_runtime;

// Measures control-file reading from text generated in memory and saved as t.pcr in a scratch
// directory. Each benchmark installs silent front-end roles, enters the directory through
// Work_Dir, writes its file once and then calls read_once repeatedly. The reader leaves its
// results in global storage, which is freed after the loop. Because the file names are relative,
// Work_Dir has to exist before anything is written.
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

// Scoped change of directory. The member initialisers run before the constructor body, so old
// holds the caller's directory by the time the current path changes.
struct Work_Dir {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "lkrn_pcr_bench";
    Work_Dir() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
    }
    // Goes back first, so the directory being deleted is no longer the current one. The scratch
    // files vanish with it, so sizes or contents must be read before the object goes out of scope.
    ~Work_Dir() {
        std::filesystem::current_path(old);
        std::filesystem::remove_all(dir);
    }
};

void write_file(const std::string &name, const std::string &text) {
    std::ofstream(name) << text;
}

// Counts newline characters, so a last line without one would not be included; the generated text
// ends with a newline.
int count_lines(const std::string &text) {
    int n = 0;
    for (char c : text)
        n += c == '\n' ? 1 : 0;
    return n;
}

// 80 patterns, each with 277 background points and 30 excluded regions (or,
// without points, a polynomial background); the file ends where the phases
// would start.
std::string eighty_patterns(bool points) {
    const int np = 80;
    std::string s = "bench\nNPATT  80";
    for (int p = 0; p < np; ++p)
        s += " 1";
    s += "\nW_PAT";
    for (int p = 0; p < np; ++p)
        s += " 1.0";
    s += "\n   1   0   0   0   0   0   0\n";
    // One line of 14 integers per pattern; the third and fourth carry the counts of background
    // points and excluded regions. They must match the loops further down, which write 277 and 30
    // lines, or the reader would take the lines for something else.
    for (int p = 1; p <= np; ++p)
        s += rt::write_fmt("(14i4)", {1, 7, points ? 277 : 0, points ? 30 : 0, 0, 0, 0, 0, 0, 0, 0,
                                      0, 0, 0}) +
             "\n";
    // Names the data files p1.dat to p80.dat and also creates them, empty, in the current
    // directory, so building this text has a side effect on disk.
    for (int p = 1; p <= np; ++p) {
        const std::string name = "p" + rt::int_text(p) + ".dat";
        write_file(name, "");
        s += name + "\n";
    }
    s += "   0   1   0   0   0   0\n";
    for (int p = 1; p <= np; ++p)
        s += "   0   0   1   0   0   0   1  12   0   0   1\n";
    for (int p = 1; p <= np; ++p)
        s += " 1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   50.00    0.0000  "
             "0.0000\n";
    s += " 15  0.10  1.00  1.00  1.00  1.00\n";
    for (int p = 1; p <= np; ++p)
        s += "    10.0000   0.050000   155.9000   0.000   0.000\n";
    // The points flag is part of the loop condition, so without points the whole block is skipped.
    // With it, 80 patterns give 22160 point lines and 2400 region lines.
    for (int p = 1; p <= np && points; ++p) {
        // Positions rise from 10.5 to 148.5 in steps of 0.5.
        for (int j = 1; j <= 277; ++j)
            s += rt::write_fmt("(2(1x,f14.4),f14.2)",
                               {10.0f + 0.5f * static_cast<float>(j), 200.0f, 0.0f}) +
                 "\n";
        // Regions are 0.05 wide and start 0.1 apart, from 150.10-150.15 to 153.00-153.05, so they
        // do not overlap and lie above the last background point.
        for (int j = 1; j <= 30; ++j)
            s += rt::write_fmt("(2f12.2)", {150.0f + 0.1f * static_cast<float>(j),
                                            150.05f + 0.1f * static_cast<float>(j)}) +
                 "\n";
    }
    s += "      0    !Number of refined parameters\n";
    for (int p = 1; p <= np; ++p) {
        s += "  0.00000   0.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0\n";
        if (!points)
            s += " 200 0 0 0 0 0\n 0 0 0 0 0 0\n";
    }
    return s;
}

// The text starts right after the opening parenthesis, so the title is the first line of the file
// and no blank line precedes it.
const char *One_Pattern = R"(PbSO4 neutron, single-pattern layout
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   7   1   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   1   0   0   0   0   1  12   0   0   0   0   0   1
 1.909000 1.909000  0.00000   80.000 10.0000  0.0000  0.0000   50.00    0.0000  0.0000
 15  0.10  1.00  1.00  1.00  1.00     10.0000   0.050000   155.9000   0.000   0.000
      27    !Number of refined parameters
  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.909000    0.00   0
     200.000       0.000       0.000       0.000       0.000       0.000
       21.00       31.00       41.00        0.00        0.00        0.00
)";

// One complete read: the unit is opened and closed here, so each iteration starts at the top of
// the file. Opening and closing are therefore part of the measured time.
void read_once() {
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    rt::open_unit(lkrn_pcr_lines::Pcr_Unit, "t.pcr", opt);
    auto &st = lkrn_string_utilities::FindFMT_State;
    // The error state is global; clearing the code and the message count keeps a failure in one
    // read from showing up in the next.
    st.error_code = 0;
    st.message_lines.line_count = 0;
    lkrn_control_file::Read_Pcr();
    rt::close_unit(lkrn_pcr_lines::Pcr_Unit);
}

void BM_Pattern_Block_80_Patterns(benchmark::State &state) {
    install_silent_roles();
    Work_Dir wd;
    // Without points the same run gives the time of the storage and the head:
    // the difference of the two is the time of the point and region lines.
    const std::string text = eighty_patterns(state.range(0) != 0);
    write_file("t.pcr", text);
    for (auto _ : state)
        read_once();
    state.counters["lines"] = count_lines(text);
    // Lines per file times iterations is the total read, and kIsRate divides it by the elapsed
    // time: 10 passes over 25000 lines count as 250000.
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(count_lines(text)) *
                                                           static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

void BM_Read_Pcr_One_Pattern(benchmark::State &state) {
    install_silent_roles();
    Work_Dir wd;
    write_file("t.pcr", One_Pattern);
    for (auto _ : state)
        read_once();
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

} // namespace

// Argument 1 builds the file with points and regions, 0 the one with polynomial background.
BENCHMARK(BM_Pattern_Block_80_Patterns)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read_Pcr_One_Pattern)->Unit(benchmark::kMillisecond);

// The supercell program: supercells and propagation vectors that index a few superstructure
// reflections of a known cell. The whole run state is one record; every message goes
// through one callback and every wait for the user through another, so that the searches
// run without a window (supercell_main.cpp: start-up; supercell_input.cpp: the .sat file and
// the run header; superlattice.cpp: supercell search; vexpro.cpp: propagation vectors).
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace supercell_var {

inline constexpr int Max_Obs = 40;
inline constexpr int Max_Ref = 50000;
inline constexpr int Max_Sol = 6000;
inline constexpr int Max_Match = 24;

// What the program asks of its window and console.
struct Supercell_Io {
    // One line of the window.
    std::function<void(std::string_view)> mess;
    // Waits for Enter in the window.
    std::function<void()> wait;
    // A line of the console's standard input; std::nullopt at its end.
    std::function<std::optional<std::string>()> read_console;
    // The open-file dialog started in a folder: the chosen full path, std::nullopt when
    // cancelled.
    std::function<std::optional<std::string>(const std::string &folder)> choose_file;
};

// One accepted supercell candidate.
struct Solution {
    int ia = 0, ib = 0, ic = 0;
    int NRef = 0;
    float R_factor = 0;
    float Q = 0;
    std::array<float, 6> cell{};
};

// The best candidate by one criterion, with its closest matches.
struct Best_Record {
    int number = 0;
    float value = 9999999.0f;
    std::array<float, Max_Obs> Scal{};
    std::array<std::array<int, 3>, Max_Obs> hkl{};
};

struct Supercell_Run {
    Supercell_Io io;
    int lun_in = 0;
    int lun_out = 0;
    std::string In_File, Out_File;
    // Records read from the input file: the line a stop names.
    int line_no = 0;

    std::string Title;
    int NOBS = 0;
    float TOL = 0;
    int Nsol = 0;
    int Idat = 0;
    int Ind = 0;
    int Kvt = 0;
    std::array<float, 6> Cell_Par{};
    float Lambda = 0;
    std::array<float, Max_Obs> Obs{}, Tth{}, Dstar{}, Derr{};
    float R_Expected = 0;
    float Dstar_Max = 0;
    int IaMax = 0, IbMax = 0, IcMax = 0;
    int NTRIALS = 1;
    int CSYSTEM = 0;
    std::array<float, 6> Cell_Min{}, Cell_Max{};
    int Lattice_Type = 0;
    int Harmonics = 0;
    std::array<int, 8> Kcond{};
    float Kxmin = 0, Kxmax = 1, Kymin = 0, Kymax = 1, Kzmin = 0, Kzmax = 1;
    int ndiv_a = 0, ndiv_b = 0, ndiv_c = 0;
    float R_admis = 0;

    // Candidate cell and its reciprocal metric (recip).
    std::array<float, 6> cand{};
    float V = 0, as = 0, bs = 0, cs = 0, sas = 0, sbs = 0, sgs = 0, t23 = 0, t31 = 0, t12 = 0;
    // Generated reflections (genh) or parent reflections (vexpro), and satellite d*.
    int NRef = 0;
    std::vector<float> ref_dstar;
    std::vector<std::array<int, 3>> ref_hkl;
    // Matches per observation, in generation order.
    std::array<std::array<int, Max_Match>, Max_Obs> match{};
    std::array<int, Max_Obs> nmatch{};
    std::array<int, Max_Obs> closest{};

    std::vector<Solution> solutions;
    Best_Record best_r, best_q;
};

// Start-up of the program: its arguments, the settings of the launcher, the files, the
// search and the end wait. Returns the exit status.
int supercell_main(const std::vector<std::string> &args, const Supercell_Io &io);

// The names of a run, as the command text (or the dialog's choice) gives them.
struct Run_Names {
    std::string Last_Dir;
    std::string In_File;
    std::string Out_File;
};
// Splits a path after its last separator: the folder keeps the separator.
void get_name_directory(const std::string &path, std::string &name, std::string &directory);
// The input and result names of a command text (not empty).
Run_Names names_from_command(const std::string &text);
// The names of a dialog's choice.
Run_Names names_from_choice(const std::string &path);
// The last working folder of the launcher's settings file, blank when none.
std::string read_last_dir(const std::string &set_file);

// The shown lines of the end: CPU times.
void show_cpu_times(Supercell_Run &run, float seconds);

// A fatal input error: the message, a line naming the input file (with the line read last,
// when one was) and the reason, the wait for Enter, the end of the run. The reason is the
// message without its arrow and its call to press Enter, unless one is given.
[[noreturn]] void stop_run(Supercell_Run &run, std::string_view message, int status = 1,
                           std::string_view reason = {});
// A stop's message without its arrow and its call to press Enter.
std::string stop_reason(std::string_view message);
// Shows a line in the window / writes it to the result file / both.
void mess(Supercell_Run &run, std::string_view line);
void out(Supercell_Run &run, std::string_view line);
void both(Supercell_Run &run, std::string_view line);

// Reads the next line that is not a comment; false at the end of the file.
bool get_texte(Supercell_Run &run, std::string &line);
// The input file and the run header.
void input_data(Supercell_Run &run);

// Supercell search.
void superlattice(Supercell_Run &run);
void cell_setup(Supercell_Run &run);
void recip(Supercell_Run &run);
void genh(Supercell_Run &run, int Ind);
float qval(const Supercell_Run &run, int h, int k, int l);

// Propagation-vector search.
void vexpro(Supercell_Run &run);

} // namespace supercell_var

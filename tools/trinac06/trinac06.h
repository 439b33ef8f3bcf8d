// trinac06, the powder indexing program: from the positions of the first lines of a powder
// pattern (an indexing input file, .qdx) it finds the unit cells that index them, by
// successive dichotomy of the cell parameters system by system inside volume shells; every
// trial cell is refined by least squares, rated by M(N) and F(N), listed (.ind) and kept
// (.ucp, .ord).
//
// The whole run state is one Trinac_Run record, so that a test can prepare the lines and
// call one search or one review. Line numbers and dichotomy levels are 1-based in the
// routines' arguments as in the listing; the arrays are 0-based.
#pragma once

#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/format.h"

namespace lkrn_trinac {

inline constexpr int Max_Lines = 150;       // observed lines read
inline constexpr int Max_Search_Lines = 50; // lines indexed by the searches
inline constexpr int Max_Candidates = 200;  // hkl per line and block
inline constexpr int Max_Solutions = 100;
inline constexpr int Blocks = 8;

inline constexpr float pi_value = 3.1415927f;
inline constexpr float deg_to_rad = 0.017453292f;
inline constexpr float rad_to_deg = 57.295776f;
inline constexpr float q_scale = 1.0e8f;
inline constexpr float review_rejected = -1000.0f;

// Units of the run's files.
inline constexpr int input_unit = 7;
inline constexpr int listing_unit = 8;
inline constexpr int ordered_unit = 9;
inline constexpr int ucp_unit = 22;

struct Indexing_Input {
    std::string input_file_name;
    int instrument_code = -99;
    float wave_lambda1 = 0, wave_lambda2 = 0, wave_ratio = 1;
    bool wave_line_given = false;
    std::string title;
    int n_input_lines = 0;
    int spacing_type = 2;
    int search_cubic = 0, search_tetragonal = 0, search_hexagonal = 0;
    int search_orthorhombic = 0, search_monoclinic = 0, search_triclinic = 0;
    float a_max = 25, b_max = 25, c_max = 25;
    float volume_min = 0, volume_max = 2500;
    float beta_min = 90, beta_max = 125;
    float wavelength = 1.540598f;
    float molecular_weight = 0, density = 0, density_error = 0;
    float line_error = 0;
    float merit_threshold = 10;
    int n_impurities = 0;
    float zero_search = 0;
    int refine_zero = 0;
    int search_all_volumes = 0;
    int line_columns = 0;
    int unindexed_limit = 1, unindexed_limit_max = 1;
    bool unindexed_stepwise = false;
    float two_theta_tolerance = 0;
    float half_wavelength = 0;
    int density_flag = 1;
};

struct Observed_Lines {
    std::array<float, Max_Lines> position_read{}, line_value3{}, line_value4{};
    std::array<float, Max_Lines> line_error{}; // the error of each line, as echoed
    std::array<float, Max_Lines> d_obs{}, d_tol{}, two_theta_obs{}, q_obs{}, q_tol{};
    std::array<int, Max_Lines> q_obs_int{}, q_tol_int{};
    std::array<int, Max_Lines> file_line{}; // where each line stands in the input file
    int n_read_lines = 0;
    int n_lines = 0;
};

struct Solution_Store {
    int solution_count = 0;
    std::array<std::array<float, 6>, Max_Solutions> solution_cell{};
    std::array<int, Max_Solutions> solution_system{};
    std::array<float, Max_Solutions> solution_merit{};
    // The lines its first stage indexes (of a pair that shares one hkl, the first), which
    // decide between the systems in the ordered solutions file.
    std::array<std::bitset<Max_Lines>, Max_Solutions> solution_lines{};
    // The distinct lines its lattice gives up to its last indexed line, at the resolution of
    // the data, with the centring of its system that all its indexed lines allow: what the
    // ordered solutions file weighs between cells of the same lines.
    std::array<int, Max_Solutions> solution_possible_lines{};
    std::array<long, Max_Solutions + 1> solution_first_line{};
    std::array<long, Max_Solutions> solution_last_line{};
    std::array<long, 2> closing_marks{};
};

struct Hkl {
    int h = 0, k = 0, l = 0;
    bool operator==(const Hkl &) const = default;
};

// The candidate lists of the dichotomy in 8 blocks (level L = 1..7, block 8 the review's).
struct Candidate_Lists {
    std::vector<int> count = std::vector<int>(Blocks * Max_Lines, 0);
    std::vector<Hkl> hkl = std::vector<Hkl>(std::size_t(Blocks) * Max_Lines * Max_Candidates);
    int &n(int line, int block) { return count[(block - 1) * Max_Lines + line - 1]; }
    Hkl *list(int line, int block) {
        return &hkl[(std::size_t(block - 1) * Max_Lines + line - 1) * Max_Candidates];
    }
    // A full list keeps its last entry for the newest candidate, so no list is written past
    // its end.
    void append(int line, int block, Hkl t) {
        int &c = n(line, block);
        if (c < Max_Candidates)
            list(line, block)[c++] = t;
        else
            list(line, block)[Max_Candidates - 1] = t;
    }
};

// Per-line work data of the review.
struct Review_Line {
    Hkl nearest;
    float nearest_diff = 89.98f;
    int shared = 0;
    // What the last refinement took from the line: 0 no candidate, 1 one Q (used_hkl), 2 more.
    int used_count = 0;
    Hkl used_hkl;
};

// The state a refinement run leaves: reciprocal parameters and zero (P), direct cell (D),
// standard deviations.
struct Refined_State {
    std::array<float, 7> p{};
    std::array<float, 6> d{};
    std::array<float, 6> sd{};
};

// The triclinic search: the coefficients A..F of Q = A h^2 + B k^2 + C l^2 + D hk + E kl + F hl.
enum Tric_Param { P_A, P_B, P_C, P_D, P_E, P_F };

struct Tric_Domain {
    std::array<float, 6> lo{}, hi{};
    std::array<std::int64_t, 6> ilo{}, ihi{};
    void images(int p) {
        ilo[p] = static_cast<std::int64_t>(q_scale * lo[p]);
        ihi[p] = static_cast<std::int64_t>(q_scale * hi[p]);
    }
};

struct Triclinic_State {
    std::array<float, 3> volume_sq{}; // shell upper and lower volume, ceiling, squared
    std::array<float, 6> found_tol{};
    std::array<std::array<float, 7>, 6> step{};
    std::array<float, 6> tmin{}, tmax{};
    std::array<int, 6> scan{}, keep{};
    int rel_da = 0, rel_ba = 0, rel_db = 0, rel_dab = 0, rel_ebc = 0;
    float ref_da = 0, ref_ba = 0, ref_db = 0, ref_dab = 0, ref_ebc = 0;
    float wid_d = 0, wid_b = 0, wid_e = 0;
    std::array<Tric_Domain, 7> dom{}; // the current domain of each level
    Tric_Domain fine{};
    std::array<int, 8> level_counts{};
    // The level-1 candidates free of h*l, valid for one F loop.
    bool cache_valid = false;
    std::vector<int> cache_count = std::vector<int>(Max_Lines, 0);
    std::vector<Hkl> cache = std::vector<Hkl>(std::size_t(Max_Lines) * Max_Candidates);
    // Cells handed to the review in this search (entry 0 the dummy of 1000.0 at the start).
    int found_count = 1, candidates = 0;
    std::vector<std::array<float, 6>> found_param{{1000, 1000, 1000, 1000, 1000, 1000}};
    std::vector<std::array<float, 6>> found_cell{{}};
    bool found_flag = false;
    // What a long search tells the console: the configuration under way (its place in the
    // order, 1 to 14), the shell, the clock tick of the last word and the domains tested.
    int configuration = 0;
    float shell_low = 0, shell_high = 0;
    std::int64_t progress_tick = 0;
    unsigned progress_calls = 0;
    // D candidates of the configurations that preset A and B.
    std::vector<float> d_lo, d_hi, d_cap;
    float a_mid = 0, b_mid = 0;
    int volume_verdict = 0;
    int pass_lines = 5, second_pass_line = 6;
    // What the call ran, in order, for the tests: the configurations, the D range of each run.
    int runs = 0;
    std::vector<int> configurations;
    std::vector<std::array<float, 2>> run_d;
};

// The inputs every pass of the schedule starts from.
struct Saved_Inputs {
    float a_max = 0, b_max = 0, c_max = 0, volume_min = 0, volume_max = 0, beta_min = 0,
          beta_max = 0, line_error = 0;
    float step1 = 0.4f, two_theta_tolerance = 0;
    bool use_level7_lists = true, not_refined = false;
};

// The settings file kept from run to run: what the end of the run writes for other
// programs.
struct Trinac_Settings {
    std::string settings_file;
    bool create_PCR_input_file = false, PCR_setting_found = false;
    bool create_CRY_input_file = false, create_expo_input_file = false;
    std::string irf_file, space_group, structure, cell_content;
};

// What a control file takes from an instrument resolution file.
struct Irf_Data {
    int irf_job = 0;
    std::array<float, 3> wave{}, thrg{};
    float cthm = 0;
    int geometry_code = 0;
    float geometry_value = 0;
    int prof_npr = 0;
    std::array<float, 3> prof{}, asym{};
    std::array<float, 6> resolution{};
};

// One solution line of the condensed results read back.
struct Ucp_Solution {
    std::array<float, 6> cell{};
    std::string system;
    float volume = 0, zero_shift = 0, m = 0, f = 0;
    int n = 0;
};

// The end of the run: the solution in hand, the instrument and the background points of
// the control files.
struct Output_State {
    Ucp_Solution ucp;
    float line_shift = 0; // the zero shift applied to the lines of that solution's pass
    std::string default_space_group;
    int instrument_code = -99;
    bool neutron = false;
    int instrument_kind = 1;
    Irf_Data irf;
    bool irf_read_ok = false;
    std::array<float, 3> resolution_uvw{};
    bool uvw_ok = false;
    std::vector<float> background_x, background_y;
    int n_background = 0;
    bool background_given = false;
};

struct Trinac_Run {
    Indexing_Input in;
    Observed_Lines ol;
    Solution_Store store;
    Candidate_Lists cand;

    // The console: unit 6 (tests put a text unit there) and the keyboard.
    int console_unit = 6;
    int keyboard_unit = 5;

    std::string run_code;
    std::string name_copy;
    long listing_bytes = 0;       // the listing mark: bytes written to the listing so far
    bool listing_written = false; // the listing was closed whole
    int start_time = 0;

    // Reading.
    int zero_code = 0;
    float zero_value = 0;
    int setaside_flag = 1;

    // Schedule.
    Saved_Inputs saved;
    int pass_count = 1, pass_number = 1;
    std::array<float, 2> zero_values{};
    float zero_shift_current = 0;
    // The zero shift the lines held when each solution line of the condensed results was
    // written, in the order of the file: that line gives only the refined part.
    std::vector<float> solution_line_shifts;
    float volume_ceiling = 0, shell_volume_min = 0, shell_volume_max = 0;
    float volume_limit = 0;
    int z_molecules = 1;
    float volume_estimate = 0;
    float longest_edge_min = 0, second_edge_min = 0;
    int n_a = 0, n_b = 0, n_a2 = 0, n_c = 0;
    std::array<float, 7> length_step{0.4f, 0.2f, 0.1f, 0.05f, 0.025f, 0.0125f, 0.00625f};
    float q_margin_search = 0, q_margin_all = 0;

    // Search state.
    std::array<int, Blocks> unindexed_count{};
    std::array<int, 3> index_first5{}, index_search{}, index_max_all{};
    std::array<float, 3> trial_cell{1000, 1000, 1000};
    float trial_beta_deg = 90;
    // Monoclinic passes: the largest a searched, the first pass flag, the maxima of the pass
    // before.
    float mono_a_limit = 0;
    int mono_first_pass = 1;
    std::array<float, 3> mono_previous{};
    std::array<float, 6> trial_tric_cell{};
    std::array<float, 3> trial_cross_terms{};
    std::array<int, 7> level_counts{};
    float review_verdict = 0;
    int system_solution_count = 0;

    // Review.
    int accepted_reviews = 0;
    bool not_refined = false;
    bool all_lines_stage = false;
    bool use_level7_lists = true;
    int n_calc = 0;
    std::array<Review_Line, Max_Lines> rl{};

    Triclinic_State tric;

    Trinac_Settings settings;
    Output_State out;
};

// Run frame.
void trinac_main(const std::vector<std::string> &args, Trinac_Run &run);
void trinac_main(const std::vector<std::string> &args);
void Write_Console_Line(Trinac_Run &run, std::string_view text);
// Opens the input (unit 7), the listing (8) and the condensed results (22) of the run whose
// input file is run.in.input_file_name, and writes the first lines of the latter.
void Open_Run_Files(Trinac_Run &run);
// Seconds since start_time (wall clock, with the day wrap).
float elapsed_time(const Trinac_Run &run);
int wall_seconds_now();

// Listing writes that keep the mark: every record the format makes, or one text.
void write_listing(Trinac_Run &run, std::string_view fmt, const lkrn_runtime::OutList &items = {});
void listing_line(Trinac_Run &run, std::string_view text);
void listing_free(Trinac_Run &run, std::string_view text); // list-directed text
void listing_separator(Trinac_Run &run);
// Ends a block of the listing (a solution, a search's counts, a volume shell): what the listing
// and the condensed results hold so far goes to their files, so that a run stopped from
// outside leaves them whole up to that block.
void listing_flush(Trinac_Run &run);

// Input (the .qdx file) and the preparation of the lines.
void Read_Indexing_Input(Trinac_Run &run);
// The set-aside of a harmonic second line; false when the experimental error is too large.
bool Set_Aside_Second_Line(Trinac_Run &run);
void Integer_Images(Trinac_Run &run);
float Volume_Estimate(const Trinac_Run &run);

// Search schedule.
void Run_Search_Schedule(Trinac_Run &run);
// Its pieces: the saved inputs and the zero-shift passes; the start of a pass (false when the
// pass ends at once); the systems of a pass.
void Start_Schedule(Trinac_Run &run);
bool Start_Pass(Trinac_Run &run);
void Run_Systems(Trinac_Run &run);
// The a-priori zero-shift search: sets zero_code, pass_count and zero_values.
void Zero_Shift_Search(Trinac_Run &run);
// The passes from the sizes and means (degrees) of the negative and positive clusters.
void Zero_Shift_Decision(Trinac_Run &run, int n_neg, float z_neg, int n_pos, float z_pos);
// The volume shells of the cubic to monoclinic searches: [lower, upper] and Z.
struct Volume_Shell {
    float lower = 0, upper = 0;
    int z = 1;
};
// limit_reached, when given, tells that the shells stopped at the volume limit.
std::vector<Volume_Shell> Volume_Shells(const Trinac_Run &run, bool cubic,
                                        bool *limit_reached = nullptr);
// The shell block of the listing and the console for [lo, hi], which becomes the shell.
void Shell_Block(Trinac_Run &run, float lo, float hi);
// The loop over tolerated unindexed lines around one search call.
void Unindexed_Loop(Trinac_Run &run, bool cubic, const std::function<void()> &search);

// Searches.
void Cubic_Search(Trinac_Run &run, float a_min, float a_max, int n_steps);
void Tetragonal_Hexagonal_Search(Trinac_Run &run, float start, int n_a, int n_c, int sw);
void Orthorhombic_Search(Trinac_Run &run, float a_min, float b_min, float c_min, int n_a, int n_b,
                         int n_c);
void Triclinic_Search(Trinac_Run &run, float &v_low, float &v_high);
// Called by the dichotomy as it tests domains: every 15 s of a triclinic shell, a console line
// with the configuration, the shell and the time, written at once.
void Triclinic_Progress(Trinac_Run &run);
// Its pieces: one dichotomy run on the prepared domain; the D candidates of a configuration;
// the volume test of a domain (tric.volume_verdict 0 keep, -1 reject); the arc cosine.
void Triclinic_Dichotomy(Trinac_Run &run);
// The driver's steps: the values of one call; the domain of configuration k (true when it
// looks for D candidates); the runs over the D candidates in tric.d_lo/d_hi/d_cap.
void Triclinic_Prepare(Trinac_Run &run, float v_low, float v_high);
bool Triclinic_Configure(Trinac_Run &run, int k);
void Triclinic_Candidate_Runs(Trinac_Run &run, int k, float &v_high);
void Find_D_Candidates(Trinac_Run &run);
void Check_Domain_Volume(Trinac_Run &run, const std::array<float, 6> &lo,
                         const std::array<float, 6> &hi);
float Safe_Acos(float x);
// The trial cells of a kept level-7 domain.
void Triclinic_Trial_Cells(Trinac_Run &run);
// The bound factor of the cross terms, bits 3FFDD1A8.
float cross_limit();
void Monoclinic_Search(Trinac_Run &run, float p1_min, int a_steps, int b_steps, float p3_min,
                       int c_steps, float beta_max, float beta_min, float p2_min);
// The bounds of Q(hkl) (integers of 1e-8 A**-2) over a monoclinic domain; swapped pairs the
// rules as the level-1 pass over lines 6 and beyond does.
void Monoclinic_Window(float p1lo, float p1hi, float p2lo, float p2hi, float p3lo, float p3hi,
                       float betalo, float betahi, Hkl t, bool swapped, std::int64_t &lo,
                       std::int64_t &hi);
// The monoclinic passes over the edge limits and the volume shells.
void Monoclinic_Schedule(Trinac_Run &run);
// Window test of one line on integer Q bounds.
inline bool window_test(std::int64_t q_low, std::int64_t q_high, int obs, int tol) {
    return q_low - tol <= obs && obs <= q_high + tol;
}

// Review of a trial cell.
void Review_Solution(Trinac_Run &run, int system, int parameter_count, float volume);

// Refinement (62.111 side): P holds the cell (direct or reciprocal) in its first six values.
bool Reciprocal_Cell(Trinac_Run &run, int system, int np, const std::array<float, 7> &p,
                     std::array<float, 6> &d);
enum class Refine_Outcome { Converged, Singular, Divergent, Not_Converged };
struct Observation {
    Hkl hkl;
    float weight = 0;
    float two_theta = 0;
};
// Refines the direct cell start (first NP values) with the zero shift z0 (radians, kept
// fixed unless refine_zero); out gets P, the direct cell and its deviations.
Refine_Outcome Refine_Cell(Trinac_Run &run, int system, int np, bool refine_zero,
                           const std::array<float, 6> &start, float z0,
                           const std::vector<Observation> &obs, Refined_State &out);
float Q_Calc(int system, const std::array<float, 7> &p, Hkl t);

// Reduced cell of a monoclinic or triclinic cell.
void Reduced_Cell(float a, float b, float c, float alpha, float beta, float gamma, float &ar,
                  float &br, float &cr, float &alr, float &ber, float &gar, float &vr);

// Ordered solutions file.
void Write_Ordered_Solutions(Trinac_Run &run);
// Time, warning, references, ordered file and the stop at 100 solutions.
[[noreturn]] void Stop_Too_Many_Solutions(Trinac_Run &run);
void Write_References(Trinac_Run &run);

// Console section lines.
void Write_Search_Heading(Trinac_Run &run, std::string_view name);
void Write_System_Heading(Trinac_Run &run, std::string_view name);
void Write_Search_Time(Trinac_Run &run, float seconds, std::string_view name);
void Write_Volume_Domain(Trinac_Run &run, float lower, float higher);
void Write_Monoclinic_Limits(Trinac_Run &run, float a, float b, float c);
void Write_Monoclinic_Extension(Trinac_Run &run, float a, float b, float c);
void Write_Iteration_Counts(Trinac_Run &run, const std::array<int, 7> &counts, int first, int last);
void Write_Cell_Merit_Line(Trinac_Run &run, float volume, int n, float m, float f, float mean,
                           int nposs);

// End of the run: the condensed results table (its number of solutions), the files for
// other programs, the settings file.
int Print_Condensed_Results(Trinac_Run &run);
void Create_PCR_Files(Trinac_Run &run, const std::string &code);
void Write_Cell_Summary(Trinac_Run &run, const std::string &code);
void Locate_Trinac_Settings(Trinac_Run &run);
void Read_Trinac_Settings(Trinac_Run &run);
void Write_Trinac_Settings(Trinac_Run &run);
// The first line of the open text file `unit`, from its position on, that is no comment and
// holds the key in any case; false at the end of the file. The line comes left-adjusted,
// with the case it has in the file.
bool Find_Key_Line(int unit, std::string_view key, std::string &line);
// A solution line of the .ucp file read in free format through N; false when it cannot be.
bool Read_Ucp_Solution(std::string_view line, Ucp_Solution &s);
// The default space group of a system label; empty for a label of no system.
std::string Default_Space_Group(std::string_view system);
// Whether the file was written whole.
bool Write_Cry_File(Trinac_Run &run, const std::string &file);
// <directory><base>_<n><suffix>, the base cut at its first ".".
std::string Solution_File_Name(std::string_view directory, std::string_view file_part, int n,
                               std::string_view suffix);
void Read_Irf_Resolution(Trinac_Run &run);
void Read_Curvista_Resolution(Trinac_Run &run);
void Write_Solution_PCR(Trinac_Run &run, const std::string &pcr_file, bool neutron,
                        int instrument_kind, std::string_view source_tag);
void Write_Expo_Input(Trinac_Run &run, const std::string &expo_file, int instrument_kind);
// A whole answer line from the keyboard; empty at the end of the input.
std::string Read_Answer(Trinac_Run &run);

// Text utilities and the file error report.
void Split_File_Path(std::string_view path, std::string &file_name, std::string &directory);
int Count_Fields(std::string &line);
[[noreturn]] void Report_File_Error(Trinac_Run &run, std::string_view file, int line_number,
                                    const std::string *content = nullptr);
// An output that cannot be opened: it is not "not found", as an input would be.
[[noreturn]] void Report_Output_Error(Trinac_Run &run, std::string_view file);
// Ends the run with a message of its own on the console (the input checks).
[[noreturn]] void Stop_Run(Trinac_Run &run, std::string_view message, int status = 1);

} // namespace lkrn_trinac

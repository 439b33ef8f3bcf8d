#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/bond_valence/bond_valence.h"
#include "library/foundation/messages.h"
#include "library/geometry/geometry.h"
#include "library/refcodes/refcodes.h"
#include "library/runtime/clock.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors.h"
#include "tools/quellmark/quellmark.h"

namespace lkrn_quellmark {

namespace rt = lkrn_runtime;
namespace sa = lkrn_simulated_annealing;
namespace sfl = lkrn_structure_files;
namespace rc = lkrn_refcodes;
using lkrn_text::adjust_left;
using lkrn_text::trim_right;
using lkrn_text::upper;

namespace {

void put(int u, std::string_view s) {
    rt::write_record(u, s);
}

void write_banner(int u) {
    put(u, "");
    put(u, std::string(41, ' ') + "Q U E L L M A R K");
    put(u, "");
    put(u, "                     ------ Global Optimization by Simulated Annealing ------");
    put(u, "                             ------  of Crystal Structures  ------");
    put(u, "                       (Latkern diffraction suite developers, version December 2026)");
    put(u, "");
    const std::string frame = "    " + std::string(88, '*');
    put(u, frame);
    put(u, "    * Optimizes X-tal structures against combined cost functions described in a "
           "*.LKF file *");
    put(u, frame);
    put(u, " ");
}

// The file that a failure names on the console: the structure file, or the observations
// while they are read.
std::string failing_file;

[[noreturn]] void fail(std::string_view message, int line = 0) {
    put(Console, trim_right(message));
    // The message is the reason: the line after it names the file and the line, where the
    // message does not, and does not say the reason again.
    if (!failing_file.empty() && (line > 0 || message.find(failing_file) == std::string::npos)) {
        std::string place = " => " + failing_file;
        if (line > 0)
            place += ", line " + rt::int_text(line);
        put(Console, place);
    }
    Stop_After_Enter();
}

// A NaN, an infinity or a value past the range of a real in an input file (a cell, a
// coordinate, an annealing condition, an observation) would make every cost NaN: refused
// naming the file and the line, and the listing begun is removed.
void refuse_non_finite(std::string_view file, int header_lines = 0) {
    const auto bad = rt::first_non_finite_in_file(file, header_lines);
    if (!bad)
        return;
    const std::string why = rt::non_finite_reason(bad->item);
    put(Console, " => " + why);
    rt::close_unit_abandoning(Run_Data.Out_Unit);
    lkrn_console_messages::write_file_failure(file, bad->line, why);
    Stop_After_Enter();
}

// The line (1-based) of the first `key` line after the SIM_ANN line, 0 when there is none.
int annealing_line(std::string_view key) {
    const auto &lines = Run_Data.Input_Lines;
    bool in_block = false;
    for (int i = 0; i < std::min(lines.nlines, static_cast<int>(lines.line.size())); ++i) {
        const std::string word = lkrn_text::upper(std::string_view(lines.line[i]).substr(0, 7));
        if (in_block && word == key)
            return i + 1;
        in_block = in_block || word == "SIM_ANN";
    }
    return 0;
}

// A TEMPARM line that leaves no temperature to anneal at would report the start, untouched,
// as the solution: refused naming the line and the value.
void refuse_no_temperatures(const std::string &file) {
    const auto &c = Run_Data.SA_Conditions;
    std::string why;
    if (c.num_temps < 1)
        why = "the number of temperatures " + rt::int_text(c.num_temps) + " is not at least 1";
    else if (!(c.T_ini > 0.0f))
        why = "the initial temperature " + lkrn_text::trimmed(rt::list_directed(c.T_ini)) +
              " is not positive";
    else if (!(c.anneal > 0.0f))
        why = "the annealing factor " + lkrn_text::trimmed(rt::list_directed(c.anneal)) +
              " is not positive";
    if (why.empty())
        return;
    const auto &lines = Run_Data.Input_Lines;
    int at = 0;
    bool in_block = false;
    for (int i = 0; i < std::min(lines.nlines, static_cast<int>(lines.line.size())); ++i) {
        const std::string key = lkrn_text::upper(std::string_view(lines.line[i]).substr(0, 7));
        in_block = in_block || key == "SIM_ANN";
        if (in_block && key == "TEMPARM")
            at = i + 1;
    }
    put(Console, " => Error setting Simulated Annealing conditions: TEMPARM in line " +
                     rt::int_text(at) + " of " + file + ": " + why);
    lkrn_console_messages::write_file_failure(file, at, "TEMPARM: " + why);
    Stop_After_Enter();
}

std::string from_column(std::string_view s, std::size_t col) {
    return col <= s.size() ? std::string(s.substr(col - 1)) : std::string();
}

std::string cut_comment(std::string_view s) {
    const std::size_t bang = s.find('!');
    return std::string(bang == std::string_view::npos ? s : s.substr(0, bang));
}

// The first line whose upper-cased, left-adjusted text begins with key, as written.
std::optional<std::string> find_line(const File_List_Type &lines, std::string_view key) {
    for (int i = 0; i < lines.nlines; ++i) {
        const std::string &l = lines.line[static_cast<std::size_t>(i)];
        if (upper(adjust_left(l)).rfind(key, 0) == 0)
            return l;
    }
    return std::nullopt;
}

// The number (1-based) of the first or the last line found as find_line finds it; 0: none.
int line_number(const File_List_Type &lines, std::string_view key, bool last = false) {
    int at = 0;
    for (int i = 0; i < lines.nlines; ++i)
        if (upper(adjust_left(lines.line[static_cast<std::size_t>(i)])).rfind(key, 0) == 0) {
            at = i + 1;
            if (!last)
                break;
        }
    return at;
}

// The text after the keyword of a line found by find_line, case kept, cut at "!".
std::string value_after(const std::string &line, std::size_t column) {
    return std::string(lkrn_text::trim(from_column(cut_comment(adjust_left(line)), column)));
}

bool selected(std::initializer_list<int> terms) {
    for (int k : terms)
        if (Cost_Function_Settings.Cost_Selected[static_cast<std::size_t>(k)] != 0)
            return true;
    return false;
}

// Why the observation or profile terms were left out, and the line that named their file.
std::string deselected_why;
int deselected_line = 0;

void deselect(std::initializer_list<int> terms) {
    for (int k : terms) {
        Cost_Function_Settings.Cost_Selected[static_cast<std::size_t>(k)] = 0;
        Cost_Function_Settings.Cost_Weight[static_cast<std::size_t>(k)] = 0.0f;
    }
}

void write_solution(const std::string &file, std::string_view title) {
    const int u = rt::free_unit();
    if (u < 0 ||
        rt::open_unit(u, file, {.status = rt::Status::Replace, .action = rt::Action::Write}) != 0)
        fail(" => Error opening the file " + file + ": " + rt::iostat_message(rt::IOSTAT_OPEN));
    sfl::Write_LKF(u, Run_Data.Opt_Cell, Run_Data.Opt_SpG, Run_Data.Best_Atoms, title);
    if (rt::close_unit(u) != 0) {
        // The console line names the file that could not be written, not the one read.
        failing_file = file;
        fail(" => Error writing the file " + file);
    }
}

// The name as written: file names are case-sensitive here.
std::string restraint_file_name() {
    const auto line = find_line(Run_Data.Input_Lines, "RESTR_FILE");
    return line ? value_after(*line, 11) : std::string();
}

void read_restraint_lines() {
    const auto line = find_line(Run_Data.Input_Lines, "RESTR_FILE");
    bool from_file = false;
    if (line) {
        const std::string name = restraint_file_name();
        sfl::ERR_Form = false;
        sfl::File_To_FileList(name, Run_Data.Restraint_Lines);
        if (sfl::ERR_Form)
            fail(sfl::ERR_Form_Mess);
        refuse_non_finite(name);
        from_file = true;
    }
    rc::Allocate_Restraints_Lists(from_file ? Run_Data.Restraint_Lines : Run_Data.Input_Lines);
}

void read_bvs_restraints() {
    const int n = Run_Data.Opt_Atoms.Natoms;
    std::vector<int> q(static_cast<std::size_t>(n), 0);
    const auto line = find_line(Run_Data.Input_Lines, "BVS_RESTR");
    if (!line || n == 0)
        return;
    // Left as they were, the atoms the line means to leave out would count in C5.
    if (rt::read_list(cut_comment(from_column(upper(adjust_left(*line)), 10)), {q}) != 0)
        fail(" => BVS_RESTR: one integer for each of the " + rt::int_text(n) +
                 " atoms does not read",
             line_number(Run_Data.Input_Lines, "BVS_RESTR"));
    // The bond-valence copy was made before this line is read: it needs the values too.
    auto &bv = Cost_Function_Settings.BV_Atoms;
    for (int i = 0; i < n; ++i) {
        const auto e = static_cast<std::size_t>(i);
        const float value = static_cast<float>(q[e]);
        Run_Data.Opt_Atoms.Atom[e].Free[Free_BVS_Restraint] = value;
        if (e < bv.Atom.size())
            bv.Atom[e].Free[Free_BVS_Restraint] = value;
    }
}

void write_antibump_table(int u) {
    const auto &S = Cost_Function_Settings;
    if (S.N_Antibump < 1)
        return;
    put(u, "");
    put(u, rt::write_fmt("(a,i5)", {" =>   Anti-Bump relations: ", S.N_Antibump}));
    put(u, " => Repulsion of the form: (dmin/d)**power ");
    put(u, " ");
    put(u, "   N.A-Bump   Minimal-Distance   Power    Species1  Species2");
    put(u, " ===========================================================");
    for (int n = 0; n < S.N_Antibump; ++n) {
        const auto e = static_cast<std::size_t>(n);
        put(u,
            rt::write_fmt("(i7,8x,f8.4,i11,9x,a,9x,a)", {n + 1, S.Bump_Dmin[e], S.Bump_Power[e],
                                                         S.Bump_Species1[e], S.Bump_Species2[e]}));
    }
}

void resolution_cut(float dmin) {
    auto &O = Optimiser_Observations;
    auto &R = O.Opt_Reflections;
    const float smax = 1.01f * 0.5f / dmin;
    for (int n = 1; n <= R.NRef; ++n)
        if (R.Ref[static_cast<std::size_t>(n - 1)].S > smax) {
            R.NRef = n;
            O.Profile_Max_Ref = n;
            break;
        }
    const bool powder = selected({7});
    auto &P = O.Powder_Observations;
    O.Obs_Sum = 0.0f;
    if (powder) {
        for (int g = 0; g < P.NObs; ++g) {
            const auto &grp = P.Obs[static_cast<std::size_t>(g)];
            if (grp.NRef > 0 && grp.Ref[static_cast<std::size_t>(grp.NRef - 1)] > R.NRef) {
                P.NObs = g;
                break;
            }
        }
        for (int g = 0; g < P.NObs; ++g)
            O.Obs_Sum += P.Obs[static_cast<std::size_t>(g)].Gobs;
    } else {
        for (int n = 0; n < R.NRef; ++n)
            O.Obs_Sum += std::fabs(R.Ref[static_cast<std::size_t>(n)].Fo);
    }
    for (int u : {Console, Run_Data.Out_Unit}) {
        put(u, "");
        put(u, rt::write_fmt("(a,i5)", {" => Number of reflections to consider: ", R.NRef}));
        put(u, rt::write_fmt("(a,f8.4)", {"    Resolution: ", dmin}));
        if (powder)
            put(u, rt::write_fmt("(a,i5)", {" => Number of Observations to consider: ", P.NObs}));
    }
}

// WEIGHT lines count up to the PROFILE-OBS line, which names the profile file.
std::string profile_file_name() {
    const auto &lines = Run_Data.Input_Lines;
    for (int i = 0; i < lines.nlines; ++i) {
        const std::string &l = lines.line[static_cast<std::size_t>(i)];
        const std::string up = upper(adjust_left(l));
        if (up.rfind("WEIGHT", 0) == 0) {
            Run_Data.Profile_Weighting = true;
            int scheme = 0;
            const std::string value = cut_comment(from_column(up, 7));
            if (rt::read_list(value, {scheme}) != 0) {
                // A scheme written but not read would weight the profile by another one.
                if (!lkrn_text::trim(value).empty())
                    fail(" => WEIGHT: the weighting scheme does not read: " +
                             std::string(
                                 lkrn_text::trim(cut_comment(from_column(adjust_left(l), 7)))),
                         i + 1);
                scheme = 0;
            }
            Run_Data.Profile_Weight_Scheme = scheme;
        } else if (up.rfind("PROFILE-OBS", 0) == 0) {
            return value_after(l, 12);
        }
    }
    return {};
}

void profile() {
    auto &O = Optimiser_Observations;
    const std::string name = profile_file_name();
    // The reader adds ".spr" to a name whose own part has no point: the file looked for is that
    // one.
    const std::string file = rt::extension_point(name) == std::string::npos ? name + ".spr" : name;
    const bool found = !name.empty() && rt::file_exists(file);
    if (!found) {
        put(Console, " => No profile-file (or wrong name!) has been provided! ");
        deselect({10, 11});
        deselected_line = line_number(Run_Data.Input_Lines, "PROFILE-OBS");
        deselected_why = deselected_line == 0 ? "no PROFILE-OBS line"
                                              : "the file " + name + " of PROFILE-OBS is not found";
        return;
    }
    refuse_non_finite(file, 1);
    Read_Profile_Intensities(name);
    if (O.Err_Obs) {
        put(Console, " => Error reading powder profile file");
        failing_file = file;
        fail(O.Err_Obs_Mess);
    }
}

void observations() {
    auto &S = Cost_Function_Settings;
    auto &O = Optimiser_Observations;
    const auto line = find_line(Run_Data.Input_Lines, "HKL-OBS");
    const std::string name = line ? value_after(*line, 8) : std::string();
    if (name.empty() || !rt::file_exists(name)) {
        // Nothing to read: the run goes on without the terms of observations.
        put(Console, " => No hkl-file (or wrong name!) has been provided! ");
        deselect({0, 1, 7, 10, 11});
        deselected_line = line_number(Run_Data.Input_Lines, "HKL-OBS");
        deselected_why = deselected_line == 0 ? "no HKL-OBS line"
                                              : "the file " + name + " of HKL-OBS is not found";
        return;
    }
    O.Profile_Max_Ref = 0;
    float dmin = 0.0f;
    for (int i = 0; i < Run_Data.Input_Lines.nlines; ++i) {
        const std::string up = upper(Run_Data.Input_Lines.line[static_cast<std::size_t>(i)]);
        if (up.rfind("MIN-DSPACING", 0) == 0) {
            const std::string value = cut_comment(from_column(up, 14));
            if (rt::read_list(value, {dmin}) != 0) {
                // A limit written but not read would take every reflection.
                if (!lkrn_text::trim(value).empty())
                    fail(" => MIN-DSPACING: the minimum d-spacing does not read: " +
                             std::string(lkrn_text::trim(cut_comment(from_column(
                                 Run_Data.Input_Lines.line[static_cast<std::size_t>(i)], 14)))),
                         i + 1);
                dmin = 0.0f;
            }
            break;
        }
    }
    const bool int_layout = rt::find_in_own_name(name, ".int") != std::string::npos ||
                            rt::find_in_own_name(name, ".INT") != std::string::npos;
    refuse_non_finite(name, int_layout ? 1 : 0);
    if (selected({7}))
        Read_Powder_Observations(name, Run_Data.Opt_Cell, Run_Data.Opt_SpG, true,
                                 O.Powder_Observations, O.Opt_Reflections);
    else
        Read_SX_Observations(name, Run_Data.Opt_Cell, Run_Data.Opt_SpG, true, O.Opt_Reflections);
    if (O.Err_Obs) {
        put(Console, " => Error reading observations");
        put(Console, trim_right(O.Err_Obs_Mess));
        lkrn_console_messages::write_file_failure(name, O.Err_Obs_Line, O.Err_Obs_Mess);
        rt::close_unit_keeping_earlier(Run_Data.Out_Unit);
        throw rt::Program_Stop("observations", 1);
    }
    // A list without a .int header gives no wavelength: the one of the WAVE line stays.
    if (selected({7, 10, 11}) && O.Obs_Wavelength > 0.0f)
        S.Settings_Wavelength = O.Obs_Wavelength;
    if (dmin > 0.001f)
        resolution_cut(dmin);
    // Every configuration agrees to 0 % with observations that sum to nothing.
    if (selected({0, 1, 7}) && !(O.Obs_Sum > 0.0f))
        fail(" => No observed intensity in " + name +
                 ": the agreement with the observations cannot be formed",
             line_number(Run_Data.Input_Lines, "HKL-OBS"));
    if (selected({10, 11}))
        profile();
    namespace sfac = lkrn_structure_factors;
    sfac::ERR_Struct_Factors = false;
    sfac::Init_Structure_Factors(O.Opt_Reflections, Run_Data.Opt_Atoms, Run_Data.Opt_SpG,
                                 S.Radiation, Structure_Factor_Wavelength(), Run_Data.Out_Unit);
    if (!sfac::ERR_Struct_Factors)
        sfac::Calc_Structure_Factors(Run_Data.Opt_Atoms, Run_Data.Opt_SpG, O.Opt_Reflections,
                                     S.Radiation, Structure_Factor_Wavelength());
    if (sfac::ERR_Struct_Factors) {
        put(Console, " => Error in Structure factor calculations");
        fail(sfac::ERR_Struct_Factors_Mess);
    }
}

// With no cost term left the annealing would wander over a constant and report where it
// stopped as the solution: refused, naming the line whose file is missing or the OPTI line.
void refuse_no_cost() {
    const auto &chosen = Cost_Function_Settings.Cost_Selected;
    if (std::any_of(chosen.begin(), chosen.end(), [](int c) { return c != 0; }))
        return;
    std::string why = deselected_why;
    int at = deselected_line;
    if (why.empty()) {
        at = line_number(Run_Data.Input_Lines, "OPTI", true);
        why = at == 0 ? "no OPTI line" : "no cost term on the OPTI line";
    }
    fail(" => No cost function to minimise: " + why, at);
}

std::string viewer_argument(bool viewer) {
    if (!viewer)
        return {};
    return std::string(trim_right(Run_Data.File_Code)) + ".kst  " +
           std::string(trim_right(Run_Data.Kst_Command));
}

std::string limit_text(float v) {
    return lkrn_text::trimmed(rt::write_fmt("(f14.4)", {v}));
}

// The first VARY line that names the parameter (X_Pb), or the first VARY line; 0: none.
int vary_line(const std::string &name) {
    const auto &lines = Run_Data.Input_Lines;
    const std::string key = upper(name);
    for (int i = 0; i < lines.nlines; ++i) {
        const std::string l = upper(adjust_left(lines.line[static_cast<std::size_t>(i)]));
        if (l.rfind("VARY", 0) != 0)
            continue;
        const std::string words = cut_comment(l);
        for (std::size_t at = words.find_first_not_of(' '); at != std::string::npos;) {
            const std::size_t end = words.find(' ', at);
            if (words.compare(at, end == std::string::npos ? std::string::npos : end - at, key) ==
                0)
                return i + 1;
            at = end == std::string::npos ? end : words.find_first_not_of(' ', end);
        }
    }
    return line_number(lines, "VARY");
}

void set_state_vector(int nconf) {
    const auto &R = rc::Refinable_Vector;
    const int npar = R.param_count;
    // The annealer fixes a parameter whose limits are equal: with every one fixed it would
    // report the start, untouched, as the solution.
    bool free = npar == 0;
    for (int i = 0; i < npar && !free; ++i) {
        const auto &l = R.limits[static_cast<std::size_t>(i)];
        free = std::fabs(l[0] - l[1]) >= 1.0e-12f;
    }
    if (!free) {
        put(Console, " => Error setting Simulated Annealing State Vector");
        fail(" => No parameter free to move: the lower and upper limits of every refined "
             "parameter are equal (VARY gives them after the parameter)",
             line_number(Run_Data.Input_Lines, "VARY"));
    }
    // Reversed limits draw outside the range given, and a free parameter whose steps come
    // from its VARY line with step 0 never moves: either would report the start as found.
    const int nalgor = Run_Data.SA_Conditions.nalgor;
    for (int i = 0; i < npar; ++i) {
        const auto &l = R.limits[static_cast<std::size_t>(i)];
        const std::string name{lkrn_text::trim(R.name[static_cast<std::size_t>(i)])};
        const int at = vary_line(name);
        if (l[0] > l[1]) {
            put(Console, " => Error setting Simulated Annealing State Vector");
            fail(" => " + name + ": lower limit " + limit_text(l[0]) + " above the upper limit " +
                     limit_text(l[1]),
                 at);
        }
        if (nalgor != 0 && !(l[2] > 0.0f) && std::fabs(l[0] - l[1]) >= 1.0e-12f) {
            put(Console, " => Error setting Simulated Annealing State Vector");
            fail(" => " + name + ": step 0 with the steps of the VARY lines (ALGOR_T " +
                     rt::int_text(nalgor) + "), the annealing cannot move it",
                 at);
        }
    }
    sa::ERR_SimAnn = false;
    if (nconf == 1)
        sa::Set_State_Vector(npar, R.condition, R.limits, R.name, R.value, Run_Data.SA_State);
    else
        sa::Set_Multistate_Vector(npar, nconf, R.condition, R.limits, R.name, R.value,
                                  Run_Data.SA_Multistate);
    if (sa::ERR_SimAnn) {
        put(Console, " => Error setting Simulated Annealing State Vector");
        fail(sa::ERR_SimAnn_Mess);
    }
}

// An annealer that refuses its conditions returns without a single cost evaluation: the
// final costs and lists would describe nothing, so the run ends there.
void stop_unless_annealed(int u) {
    if (!sa::ERR_SimAnn)
        return;
    const std::string_view head = " => Error setting Simulated Annealing conditions";
    put(Console, head);
    put(u, head);
    put(u, trim_right(sa::ERR_SimAnn_Mess));
    Stop_After_Enter();
}

} // namespace

void Stop_After_Enter(int status) {
    // A refused run keeps the listing of the run before it; its message is on the console.
    if (status != 0)
        rt::close_unit_keeping_earlier(Run_Data.Out_Unit);
    put(Console, "");
    put(Console, " => Press <Enter> to finish ...");
    std::string answer;
    rt::read_record(Keyboard, answer);
    throw rt::Program_Stop("Quellmark finished", status);
}

void Io_Stop(int unit, std::string_view file, int iostat) {
    const std::optional<long> record = rt::unit_record(unit);
    put(Console,
        rt::write_fmt("(a,i0,a,a,a,i0,a,a)",
                      {" => Input/output error on unit ", unit, ", file ", lkrn_text::trim(file),
                       ", record ", record.value_or(0L), ": ", rt::iostat_message(iostat)}));
    lkrn_console_messages::write_file_failure(file, static_cast<int>(record.value_or(0L)),
                                              rt::iostat_message(iostat));
    rt::close_unit(unit);
    Stop_After_Enter();
}

std::string Quellmark_Code(std::string_view argument) {
    const std::size_t at = rt::find_in_own_name(argument, ".lkf");
    return std::string(at == std::string_view::npos ? argument : argument.substr(0, at));
}

void quellmark_main(const std::vector<std::string> &args) {
    failing_file.clear();
    Run_Data = Optimiser_Run{};
    Cost_Function_Settings = Cost_Function_Settings_Type{};
    Optimiser_Observations = Optimiser_Observations_Type{};
    const int L = Run_Data.Out_Unit;

    if (!args.empty())
        Run_Data.File_Code = Quellmark_Code(args[0]);
    write_banner(Console);
    if (args.empty()) {
        rt::write_no_advance(Console, " => Code of the file xx.lkf (give xx): ");
        std::string answer;
        // No code, at the end of the input or as a blank answer, leaves nothing done.
        const bool ended = rt::read_record(Keyboard, answer) != 0;
        if (ended || lkrn_text::trim(answer).empty()) {
            put(Console, "");
            put(Console, ended ? " => No file code given: end of input" : " => No file code given");
            throw rt::Program_Stop("no code", 1);
        }
        Run_Data.File_Code = Quellmark_Code(lkrn_text::trim(answer));
    }
    const std::string code(trim_right(Run_Data.File_Code));
    // What a killed run left beside its outputs; a run still writing keeps its own.
    rt::remove_stale_replacements_beside(code);
    rt::remove_stale_replacements("summary.bvs");

    if (rt::open_unit(L, code + ".out",
                      {.status = rt::Status::Replace, .action = rt::Action::Write}) != 0)
        fail(" => Error opening the file " + code + ".out: " + rt::iostat_message(rt::IOSTAT_OPEN));
    write_banner(L);

    const std::string lkf = code + ".lkf";
    failing_file = lkf;
    if (!rt::file_exists(lkf))
        fail(" File: " + code + ".cif (or .lkf) does'nt exist!");
    refuse_non_finite(lkf);
    sfl::ERR_Form = false;
    sfl::Read_Structure_File(lkf, Run_Data.Opt_Cell, Run_Data.Opt_SpG, Run_Data.Opt_Atoms, "LKF",
                             std::nullopt, nullptr, &Run_Data.Input_Lines);
    if (sfl::ERR_Form)
        fail(sfl::ERR_Form_Mess, sfl::ERR_Form_Place.line);

    lkrn_crystal_metrics::write_crystal_cell(Run_Data.Opt_Cell, L);
    lkrn_crystallographic_symmetry::write_spacegroup(Run_Data.Opt_SpG, L);
    lkrn_atoms::Write_Atom_List(Run_Data.Opt_Atoms, std::nullopt, L);
    rc::Allocate_Refinable_Vector(11 * Run_Data.Opt_Atoms.Natoms);

    auto &S = Cost_Function_Settings;
    Readn_Set_CostFunctPars(Run_Data.Input_Lines);
    if (S.Err_Cost)
        fail(S.Err_Cost_Mess, S.Err_Cost_Line);
    Write_CostFunctPars(L);

    const bool restraint_file =
        selected({2, 3, 4}) && find_line(Run_Data.Input_Lines, "RESTR_FILE");
    if (selected({2, 3, 4}))
        read_restraint_lines();
    if (selected({5}))
        read_bvs_restraints();

    rc::Init_Refinement_Codes(&Run_Data.Opt_Atoms);
    rc::Reset_Codes_Error();
    // An instruction that does not read ends the reading of the ones after it: annealed on,
    // the run would optimise another problem than the one written.
    rc::Read_Refinement_Codes(Run_Data.Input_Lines, 1, Run_Data.Input_Lines.nlines,
                              Run_Data.Opt_Atoms, Run_Data.Opt_SpG);
    if (rc::Codes_Error_Flag)
        fail(rc::Codes_Error_Text, rc::Codes_Error_Line);
    if (restraint_file) {
        rc::Reset_Codes_Error();
        rc::Read_Refinement_Codes(Run_Data.Restraint_Lines, 1, Run_Data.Restraint_Lines.nlines,
                                  Run_Data.Opt_Atoms, Run_Data.Opt_SpG);
        if (rc::Codes_Error_Flag) {
            failing_file = restraint_file_name();
            fail(rc::Codes_Error_Text, rc::Codes_Error_Line);
        }
    }
    write_antibump_table(L);
    rc::Write_Refinable_Params(Run_Data.Opt_Atoms, Run_Data.Opt_SpG, L);

    Run_Data.Kst_Command = " ";
    bool viewer = false;
    if (const auto kst = find_line(Run_Data.Input_Lines, "KST_CMD")) {
        Run_Data.Kst_Command = value_after(*kst, 8);
        viewer = true;
    }
    const bool local_opt = find_line(Run_Data.Input_Lines, "LOCAL_OPT").has_value();

    deselected_why.clear();
    deselected_line = 0;
    if (selected({0, 1, 7, 10, 11}))
        observations();
    refuse_no_cost();

    // The viewer file shows the structure being optimised.
    auto &K = lkrn_structure_factors::KST_Structure;
    K.Cell = Run_Data.Opt_Cell;
    K.SpG = Run_Data.Opt_SpG;
    K.Atoms = Run_Data.Opt_Atoms;

    sa::ERR_SimAnn = false;
    sa::Read_SimAnn_Conditions(Run_Data.Input_Lines, Run_Data.SA_Conditions);
    if (sa::ERR_SimAnn) {
        put(Console, " => Error setting Simulated Annealing conditions");
        // The message names the keyword whose line did not read: the console names its line.
        const std::string &m = sa::ERR_SimAnn_Mess;
        const int at = m.find("TemParM") != std::string::npos   ? annealing_line("TEMPARM")
                       : m.find("Algor_T") != std::string::npos ? annealing_line("ALGOR_T")
                                                                : 0;
        fail(m, at);
    }
    refuse_no_temperatures(lkf);
    sa::Write_SimAnn_Conditions(L, Run_Data.SA_Conditions);
    const double start = rt::cpu_time();

    // The cost's one-atom updates refresh only the moved atom and its neighbours: the other
    // atoms keep the lists of the start structure, which must have been searched.
    if (selected({5, 6, 9})) {
        lkrn_geometry::init_err_geom();
        lkrn_geometry::Set_Coordination_Info(S.Max_Coord, S.Coord_Dmax, Run_Data.Opt_Cell,
                                             Run_Data.Opt_SpG, Run_Data.Opt_Atoms);
        // Lists that do not fit would leave the terms without their bonds.
        if (lkrn_geometry::ERR_Geom)
            fail(lkrn_geometry::ERR_Geom_Mess);
    }

    const std::string varg = viewer_argument(viewer);
    const std::optional<std::string_view> kst_arg =
        viewer ? std::optional<std::string_view>(varg) : std::nullopt;
    const int nconf = Run_Data.SA_Conditions.num_conf;
    if (nconf == 1) {
        set_state_vector(1);
        sa::Write_State_Vector(L, Run_Data.SA_State, "INITIAL STATE");
        sa::Simanneal_Gen(General_Cost_Function, Run_Data.SA_Conditions, Run_Data.SA_State, L,
                          std::nullopt, kst_arg);
        stop_unless_annealed(L);
        sa::Write_State_Vector(L, Run_Data.SA_State, "FINAL STATE");
        lkrn_atoms::Copy_Atom_List(Run_Data.Opt_Atoms, Run_Data.Best_Atoms);
        write_solution(
            code + "_sol.lkf",
            rt::write_fmt("(a,f12.2)", {"  Best Configuration found by Simanneal_Gen,  cost=",
                                        Run_Data.SA_State.best_cost}));
    } else {
        set_state_vector(nconf);
        sa::Write_Multistate_Vector(L, Run_Data.SA_Multistate, "INITIAL STATE");
        if (local_opt)
            sa::SimAnneal_MultiConf_LocalOpt(General_Cost_Function, Run_Data.SA_Conditions,
                                             Run_Data.SA_Multistate, L, std::nullopt, kst_arg);
        else
            sa::SimAnneal_MultiConf(General_Cost_Function, Run_Data.SA_Conditions,
                                    Run_Data.SA_Multistate, L, std::nullopt, kst_arg);
        stop_unless_annealed(L);
        sa::Write_Multistate_Vector(L, Run_Data.SA_Multistate, "FINAL STATE", true);
        lkrn_atoms::Copy_Atom_List(Run_Data.Opt_Atoms, Run_Data.Best_Atoms);
        auto &R = rc::Refinable_Vector;
        const int npar = Run_Data.SA_Multistate.npar;
        for (int i = 1; i <= Run_Data.SA_Multistate.nconf; ++i) {
            const auto c = static_cast<std::size_t>(i - 1);
            for (int j = 0; j < npar; ++j)
                R.value[static_cast<std::size_t>(j)] =
                    Run_Data.SA_Multistate.value[c][static_cast<std::size_t>(j)];
            rc::Atoms_Params_From_Vector(Run_Data.Best_Atoms, "V");
            write_solution(rt::write_fmt("(a,a,i2.2,a)", {code, "_sol", i, ".lkf"}),
                           rt::write_fmt("(a,i2,a,f12.2)", {"  Configuration #", i,
                                                            " found by SimAnneal_MultiConf,  cost=",
                                                            Run_Data.SA_Multistate.conf_cost[c]}));
        }
    }

    Write_FinalCost(L);
    lkrn_atoms::Write_Atom_List(Run_Data.Opt_Atoms, std::nullopt, L);
    auto &O = Optimiser_Observations;
    // Without C1 the scale left is that of C0, whose observations are F2.
    if (selected({0, 1}))
        Write_SX_Reflection_List(L, O.Opt_Reflections, S.Radiation, !selected({1}));
    if (selected({7}))
        Write_Powder_Observation_List(L, O.Powder_Observations, O.Opt_Reflections, S.Radiation);
    if (selected({2, 3, 4}))
        rc::Write_Restraints_List(Run_Data.Opt_Atoms, L);
    if (selected({5, 6}))
        lkrn_bond_valence::Calc_BVS(S.BV_Atoms, L);
    if (selected({10, 11}))
        Write_Optimiser_Prf(code);

    Run_Data.Cif_Title = " CIF file generated by Quellmark ";
    // The title names the data block, and a block name holds no blanks: CIF readers refuse
    // "data_ CIF file ...".
    std::string block(lkrn_text::trim(Run_Data.Cif_Title));
    std::replace(block.begin(), block.end(), ' ', '_');
    sfl::ERR_Form = false;
    sfl::Write_Cif_Template(code + "_gen.cif", 2, block, Run_Data.Opt_Cell, Run_Data.Opt_SpG,
                            Run_Data.Opt_Atoms);
    // A CIF that could not be opened is named at the run's end, which then fails.
    if (sfl::ERR_Form && sfl::ERR_Form_Place.file == code + "_gen.cif")
        rt::note_write_failure(code + "_gen.cif", rt::IOSTAT_OPEN);
    Write_Optimiser_Vesta();

    put(Console, " Normal End of: PROGRAM FOR OPTIMIZING X-TAL STRUCTURES ");
    put(Console, " Results in File: " + code + ".out");
    const float t = static_cast<float>(rt::cpu_time() - start);
    put(Console, rt::write_fmt("(a,f10.2,a)", {"  CPU-Time: ", t, " seconds"}));
    put(Console, rt::write_fmt("(a,f10.2,a)", {"  CPU-Time: ", t / 60.0f, " minutes"}));
    put(L, "");
    put(L, rt::write_fmt("(a,f10.2,a)", {"  CPU-Time: ", t, " seconds"}));
    rt::close_unit(L);
    Stop_After_Enter(0);
}

} // namespace lkrn_quellmark

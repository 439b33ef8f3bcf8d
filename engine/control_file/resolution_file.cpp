#include "engine/control_file/resolution_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_slots.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_resolution {

namespace {

namespace et = lkrn_engine_tables;
namespace resol = lkrn_resolution_tables;
namespace g = lkrn_run_globals;
namespace io = lkrn_runtime;
using lkrn_model_slots::Phase_Slot;

constexpr int Irf_Unit = 13;
constexpr std::size_t Line_Length = 132;

// The file in hand and the number of its last line read, for messages.
std::string file_name;
int line_number = 0;

std::string_view file_of(int p) {
    return lkrn_text::trim(g::Irf_File_Name(p));
}

// The next line, cut to 132 characters and left-adjusted; false at the end of
// the file (or on a read error).
bool next_line(std::string &line) {
    std::string rec;
    if (io::read_record(Irf_Unit, rec) != 0)
        return false;
    ++line_number;
    if (rec.size() > Line_Length)
        rec.resize(Line_Length);
    line.assign(lkrn_text::trim_left(rec));
    return true;
}

// The last line read is given back to the next read.
void give_back() {
    if (io::backspace_unit(Irf_Unit) == 0)
        --line_number;
}

// What a time-of-flight pattern's calibration is read with.
constexpr std::string_view Tof_Kinds = "a time-of-flight pattern takes Res 5 (Zero, Dtt1, Dtt2) "
                                       "or 6 (the epithermal/thermal crossover)";

[[noreturn]] void stop_run(const std::string &text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw io::Program_Stop(text, 1);
}

[[noreturn]] void input_error(bool at_end) {
    stop_run(" => Error reading the Instrumental Resolution File: " + file_name + ", line " +
             io::int_text(at_end ? line_number + 1 : line_number) +
             (at_end ? " (end of file)" : ""));
}

// Refuses a lookup count that does not fit the table.
void check_count(int n, std::string_view keyword) {
    if (n >= 1 && n <= resol::Max_Irf_Entries)
        return;
    stop_run(" => Instrumental Resolution File " + file_name + ", line " +
             io::int_text(line_number) + ": " + std::string(keyword) + " count " + io::int_text(n) +
             " outside 1.." + io::int_text(resol::Max_Irf_Entries));
}

// A keyword line whose values do not read is passed over, as the file format has it, but
// not in silence: a hand-edited value would otherwise go unnoticed.
void unread_values(std::string_view keyword) {
    lkrn_front_end::Write_Message(" => Instrumental Resolution File " + file_name + ", line " +
                                  io::int_text(line_number) + ": the values of " +
                                  std::string(keyword) + " do not read; the line is ignored");
}

// Values from column `col` (1-based) of a left-adjusted line.
std::string_view from(std::string_view line, std::size_t col) {
    return col - 1 < line.size() ? line.substr(col - 1) : std::string_view{};
}

// The values of a keyword line from column col: 0 when all were read, else the line is
// reported and the status returned.
int read_values(std::string_view line, std::size_t col, io::InList targets) {
    const int ios = io::read_list(from(line, col), targets);
    if (ios != 0)
        unread_values(line.substr(0, line.find_first_of(" ,")));
    return ios;
}

bool starts(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// A word value: one list item of at most 6 characters.
bool read_word(std::string_view text, std::string &word) {
    word.clear();
    if (io::read_list(text, {word}) != 0)
        return false;
    if (word.size() > 6)
        word.resize(6);
    return true;
}

// The values of a multi-line free-format list: lines are joined until every
// target is read. 0 when all were read, 1 when the file ended first, 2 at an
// unreadable value.
int read_over_lines(std::span<const io::In> targets) {
    std::string text, line;
    while (true) {
        if (!next_line(line))
            return 1;
        // The editor writes a heading between a table's count and its points.
        if (starts(line, "!") || starts(line, "#"))
            continue;
        text += line;
        text += ' ';
        const int ios = io::read_list(text, targets);
        if (ios == 0)
            return 0;
        if (ios != io::IOSTAT_END)
            return 2;
    }
}

void cw_job_word(std::string_view w, int &job) {
    if (starts(w, "neuc") || starts(w, "NEUC"))
        job = 3;
    if (starts(w, "neut"))
        job = 1;
    if (starts(w, "NEUT") && job != 3)
        job = 1;
    if (starts(w, "xr"))
        job = 0;
    if (starts(w, "XR") && job != 2)
        job = 0;
    if (starts(w, "xrc") || starts(w, "XRC"))
        job = 2;
}

void tof_job_word(std::string_view w, int &job) {
    if (starts(w, "tof"))
        job = -1;
    if (starts(w, "TOF") && job != -3)
        job = -1;
    if (starts(w, "tofc") || starts(w, "TOFC"))
        job = -3;
}

// The number that follows the first occurrence of the lower-case word in the
// line, else of the upper-case one.
bool value_after(std::string_view line, std::string_view lower, std::string_view upper, float &v) {
    std::size_t at = line.find(lower);
    std::size_t len = lower.size();
    if (at == std::string_view::npos) {
        at = line.find(upper);
        len = upper.size();
    }
    if (at == std::string_view::npos)
        return false;
    float x = 0.0f;
    if (io::read_list(line.substr(at + len), {x}) != 0)
        return false;
    v = x;
    return true;
}

void geometry_word(int p, std::string_view line, std::string_view w) {
    auto is = [&](std::string_view a, std::string_view b) { return starts(w, a) || starts(w, b); };
    if (is("brag", "BRAG")) {
        et::Ilo(p) = 0;
    } else if (is("deby", "DEBY")) {
        et::Ilo(p) = -2;
    } else if (is("sync", "SYNC")) {
        et::Ilo(p) = 3;
        if (value_after(line, "sync", "SYNC", et::Rpolarz(p)))
            resol::Irf_Given(p).RPOLARZ = true;
    } else if (is("psd", "PSD")) {
        et::Ilo(p) = 1;
        value_after(line, "psd", "PSD", et::PSD(p));
    } else if (is("trmb", "TRMB")) {
        et::Ilo(p) = 2;
    } else if (is("trmf", "TRMF")) {
        et::Ilo(p) = 4;
        value_after(line, "trmf", "TRMF", et::PSD(p));
    }
}

void set_wavelengths(int p, float l1, float l2, float ratio) {
    et::Lambda(p) = {l1, l2};
    et::Lambda_Weight(p) = {1.0f, ratio};
    resol::Irf_Given(p).WAVE = true;
}

// Table sections (Res 4 and 8): keyword lines, the count, then the entries.
void table_section(int p, int res) {
    auto &par = resol::Irf_Parameters(p);
    auto &tab = resol::Irf_Table(p);
    std::string line;
    while (true) {
        if (!next_line(line))
            input_error(true);
        if (starts(line, "!") || starts(line, "#"))
            continue;
        if (starts(line, "WAVE")) {
            float l1 = 0, l2 = 0, r = 0;
            if (read_values(line, 5, {l1, l2, r}) == 0)
                set_wavelengths(p, l1, l2, r);
            continue;
        }
        if (res == 4 && starts(line, "S2ENRG")) {
            float a = 0, b = 0, c = 0;
            if (read_values(line, 7, {a, b, c}) == 0) {
                par.Dtt1_i = a;
                par.Dtt2_i = b;
                par.Zero_i = c;
            }
            continue;
        }
        break;
    }
    int n = 0;
    if (io::read_list(line, {n}) != 0)
        input_error(false);
    check_count(n, "table");
    tab.N = n;
    const std::size_t m = static_cast<std::size_t>(n);
    int status;
    if (res == 8) {
        auto t = io::implied_loop(m, tab.x, tab.HG, tab.HL, tab.S_L, tab.D_L);
        status = read_over_lines(t);
    } else {
        auto t = io::implied_loop(m, tab.x, tab.HG, tab.HL);
        status = read_over_lines(t);
    }
    if (status != 0)
        input_error(status == 1);
}

bool starts_with_number(std::string_view line) {
    return !line.empty() &&
           std::string_view("+-.0123456789").find(line[0]) != std::string_view::npos;
}

// A lone number may be the count of the next pattern's table in the same file.
bool count_of_next_section(int p, std::string_view line) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    if (p >= npatt || file_of(p) != file_of(p + 1))
        return false;
    int n = 0;
    return io::read_list(line, {n}) == 0 &&
           Count_Items(line, ' ', static_cast<int>(line.size())) == 1;
}

void cw_section(int p) {
    const std::size_t q = static_cast<std::size_t>(p - 1);
    auto &par = resol::Irf_Parameters[q];
    auto &given = resol::Irf_Given[q];
    std::string line, word;
    while (next_line(line)) {
        if (starts(line, "JOBT")) {
            if (read_word(from(line, 5), word))
                cw_job_word(word, et::Job[q]);
        } else if (starts(line, "WAVE")) {
            float l1 = 0, l2 = 0, r = 0;
            if (read_values(line, 5, {l1, l2, r}) == 0)
                set_wavelengths(p, l1, l2, r);
        } else if (starts(line, "THRG") || starts(line, "ENRG")) {
            float a = 0, b = 0, c = 0;
            if (read_values(line, 5, {a, b, c}) == 0) {
                et::Thmin[q] = a;
                et::Step[q] = b;
                et::Thmax[q] = c;
                given.RANGE = true;
            }
        } else if (starts(line, "S2ENRG")) {
            float a = 0, b = 0, c = 0;
            if (read_values(line, 7, {a, b, c}) == 0) {
                par.Dtt1_i = a;
                par.Dtt2_i = b;
                par.Zero_i = c;
            }
        } else if (starts(line, "TWOTH")) {
            float a = 0;
            if (read_values(line, 6, {a}) == 0)
                par.TwoThetaBank = a;
        } else if (starts(line, "CTHM")) {
            float a = 0;
            if (read_values(line, 5, {a}) == 0) {
                et::Cthm[q] = a;
                given.CTHM = true;
            }
        } else if (starts(line, "RKK")) {
            float a = 0;
            if (read_values(line, 4, {a}) == 0) {
                et::Rpolarz[q] = a;
                given.RPOLARZ = true;
            }
        } else if (starts(line, "GEOM")) {
            if (read_word(from(line, 5), word))
                geometry_word(p, line, word);
        } else if (starts(line, "PROF")) {
            int npr = 0;
            float shape = 0, x = 0, y = 0;
            if (read_values(line, 5, {npr, shape, x, y}) == 0) {
                et::Npr[q] = npr;
                if (npr != 7)
                    for (int ph = 1; ph <= et::Nph && ph <= et::Max_Phases; ++ph) {
                        auto &v = et::Phase_Param_Table.values;
                        v[et::Phase_Param_Table_Type::index(ph, Phase_Slot::Eta, p)] = shape;
                        v[et::Phase_Param_Table_Type::index(ph, Phase_Slot::X, p)] = x;
                        v[et::Phase_Param_Table_Type::index(ph, Phase_Slot::Y, p)] = y;
                    }
            }
        } else if (starts(line, "ASYM")) {
            float sl = 0, dl = 0;
            if (read_values(line, 5, {sl, dl}) == 0) {
                auto &tab = resol::Irf_Table[q];
                tab.N = 1;
                tab.S_L[0] = sl;
                tab.D_L[0] = dl;
                given.ASYM = true;
            }
        } else if (starts(line, "!") || starts(line, "#")) {
            continue;
        } else {
            std::array<float, 6> c1{};
            if (io::read_list(line, {std::span<float>(c1)}) != 0)
                input_error(false);
            std::array<float, 6> c2 = c1;
            if (next_line(line)) {
                std::array<float, 6> v{};
                // A line that is not a second data line belongs to what follows
                // (the next pattern's section of a shared file), but one of numbers
                // that does not read is a damaged data line: its widths would be lost.
                if (io::read_list(line, {std::span<float>(v)}) == 0)
                    c2 = v;
                else if (starts_with_number(line) && !count_of_next_section(p, line))
                    input_error(false);
                else
                    give_back();
            }
            resol::Irf_Columns *cols[6] = {&resol::U_inst, &resol::V_inst, &resol::W_inst,
                                           &resol::X_inst, &resol::Y_inst, &resol::Z_inst};
            for (std::size_t j = 0; j < 6; ++j)
                (*cols[j])[q] = {c1[j], c2[j]};
            return;
        }
    }
    // These kinds take the instrumental widths from the data line alone. A file of keywords
    // alone is read as the format has it (the editor reads such files for their values), but
    // a refinement would take all the broadening for the sample's: it is said.
    const int res = et::Res(p);
    if (res == 1 || res == 2 || res == 3 || res == -1)
        lkrn_front_end::Write_Message(" => Instrumental Resolution File " + file_name +
                                      " ends at line " + io::int_text(line_number) +
                                      " before its line of the six instrumental widths U V W X "
                                      "Y Z: it adds none");
}

// The line of the last lookup list the pattern's section took.
int list_line = 0;

// The lists of a pattern share one column of d-spacings (the table has one): a list read after
// another must give its values at the same d-spacings, or the earlier list's values would be
// taken at the later one's d. `before` is the table as it was before the list at line `at`.
// The values are interpolated between the entries that bracket a d: a list whose d-spacings
// do not increase would give one entry's values at every d.
void check_grid(int p, const resol::Irf_Table_Type &before, int at, std::string_view keyword) {
    const auto &given = resol::Irf_Given(p);
    const auto &tab = resol::Irf_Table(p);
    // A value of no number (nan, inf) would go to every reflection near its d.
    for (std::size_t i = 0; i < static_cast<std::size_t>(tab.N); ++i)
        for (float v : {tab.x[i], tab.HG[i], tab.HL[i], tab.alpha[i], tab.beta[i], tab.shift[i]})
            if (!std::isfinite(v))
                stop_run(" => Instrumental Resolution File " + file_name + ", line " +
                         io::int_text(at) + ": " + std::string(keyword) + " entry " +
                         io::int_text(static_cast<int>(i) + 1) +
                         " holds a value that is no finite number");
    for (std::size_t i = 1; i < static_cast<std::size_t>(tab.N); ++i)
        if (!(tab.x[i] >= tab.x[i - 1]))
            stop_run(
                " => Instrumental Resolution File " + file_name + ", line " + io::int_text(at) +
                ": " + std::string(keyword) + " entry " + io::int_text(static_cast<int>(i) + 1) +
                " is at d = " + std::string(lkrn_text::trim(io::write_fmt("(g14.6)", {tab.x[i]}))) +
                ", below the d of the entry before it; a list runs in increasing d");
    if (given.LIST_AB || given.LIST_SG || given.LIST_SHIFT) {
        const std::size_t n = static_cast<std::size_t>(tab.N);
        if (tab.N != before.N || !std::equal(tab.x.begin(), tab.x.begin() + n, before.x.begin()))
            stop_run(" => Instrumental Resolution File " + file_name + ", line " +
                     io::int_text(at) + ": " + std::string(keyword) +
                     " gives its values at other d-spacings than the list of line " +
                     io::int_text(list_line) +
                     "; the lists of a pattern share one column of d-spacings");
    }
    list_line = at;
}

// A lookup list with one line per entry (short: d, sigma^2, gamma, alpha, beta;
// long: the shift as well). A list that cannot be read ends the run.
void line_list(int p, std::string_view line, bool with_shift) {
    auto &tab = resol::Irf_Table(p);
    int n = 0;
    if (read_values(line, with_shift ? 27 : 21, {n}) != 0)
        return;
    const std::string_view keyword =
        with_shift ? "LIST_SIG_GAM_ALF_BET_SHIFT" : "LIST_SIG_GAM_ALF_BET";
    check_count(n, keyword);
    const resol::Irf_Table_Type before = tab;
    const int at = line_number;
    tab.N = n;
    const int dbg = resol::Irf_Debug_Unit;
    if (dbg > 0)
        io::write_record(dbg, lkrn_text::trim(line));
    std::string text;
    bool ok = true;
    for (int i = 1; i <= n && ok; ++i) {
        if (!next_line(text)) {
            ok = false;
            break;
        }
        if (dbg > 0)
            io::write_unit(dbg, "(i8,2x,a)", {i, std::string(lkrn_text::trim(text))});
        const std::size_t e = static_cast<std::size_t>(i - 1);
        float sh = 0.0f;
        ok = with_shift ? io::read_list(text, {tab.x[e], tab.HG[e], tab.HL[e], tab.alpha[e],
                                               tab.beta[e], sh}) == 0
                        : io::read_list(text, {tab.x[e], tab.HG[e], tab.HL[e], tab.alpha[e],
                                               tab.beta[e]}) == 0;
        tab.shift[e] = sh;
    }
    if (!ok) {
        const std::string mess =
            with_shift ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, "
                         "gamma, alpha, beta & Shift"
                       : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, "
                         "gamma, alpha & beta";
        if (io::unit_opened(g::Listing_Unit))
            io::write_record(g::Listing_Unit, mess);
        stop_run(mess);
    }
    check_grid(p, before, at, keyword);
    auto &given = resol::Irf_Given(p);
    given.LIST_AB = given.LIST_SG = true;
    if (with_shift)
        given.LIST_SHIFT = true;
}

// A free-format lookup list: kind 0 d, alpha, beta; 1 d, shift; 2 d, sigma^2,
// gamma. A list that cannot be read is dropped without a word, and leaves the table (the
// pattern's other lists) as it was.
void free_list(int p, std::string_view line, int kind) {
    auto &tab = resol::Irf_Table(p);
    int n = 0;
    if (read_values(line, 11, {n}) != 0)
        return;
    static constexpr std::string_view names[3] = {"LISTALFBET", "LIST_SHIFT", "LISTSIGGAM"};
    check_count(n, names[kind]);
    const resol::Irf_Table_Type before = tab;
    const int at = line_number;
    tab.N = n;
    const std::size_t m = static_cast<std::size_t>(n);
    auto &given = resol::Irf_Given(p);
    int status = 0;
    if (kind == 0) {
        auto t = io::implied_loop(m, tab.x, tab.alpha, tab.beta);
        status = read_over_lines(t);
    } else if (kind == 1) {
        auto t = io::implied_loop(m, tab.x, tab.shift);
        status = read_over_lines(t);
    } else {
        auto t = io::implied_loop(m, tab.x, tab.HG, tab.HL);
        status = read_over_lines(t);
    }
    if (status != 0) {
        tab = before;
        return;
    }
    check_grid(p, before, at, names[kind]);
    (kind == 0 ? given.LIST_AB : kind == 1 ? given.LIST_SHIFT : given.LIST_SG) = true;
}

void tof_section(int p) {
    auto &par = resol::Irf_Parameters(p);
    const int res = et::Res(p);
    std::string line, word;
    auto four = [&](std::string_view l, float &a, float &b, float &c, float &d) {
        float v[4];
        if (read_values(l, 6, {v[0], v[1], v[2], v[3]}) != 0)
            return;
        a = v[0];
        b = v[1];
        c = v[2];
        d = v[3];
    };
    auto three = [&](std::string_view l, float &a, float &b, float &c) {
        float v[3];
        if (read_values(l, 6, {v[0], v[1], v[2]}) != 0)
            return;
        a = v[0];
        b = v[1];
        c = v[2];
    };
    while (next_line(line)) {
        if (starts(line, "END"))
            break;
        if (line.empty() || starts(line, "!") || starts(line, "#"))
            continue;
        if (starts(line, "JOBT")) {
            if (read_word(from(line, 5), word))
                tof_job_word(word, et::Job(p));
        } else if (starts(line, "NPROF") || starts(line, "PROF")) {
            int npr = 0;
            if (read_values(line, 6, {npr}) == 0)
                et::Npr(p) = npr;
        } else if ((starts(line, "ZD2TOF") || starts(line, "D2TOF")) && res != 5 && res != 6) {
            // Only kinds 5 and 6 take the calibration: another would drop it without a word.
            stop_run(" => Instrumental Resolution File " + file_name + ", line " +
                     io::int_text(line_number) + ": " + (starts(line, "Z") ? "ZD2TOF" : "D2TOF") +
                     " with Res = " + io::int_text(res) + ", which takes no calibration; " +
                     std::string(Tof_Kinds));
        } else if (starts(line, "ZD2TOF")) {
            float z = 0, d1 = 0, d2 = 0;
            if (res == 5 && read_values(line, 7, {z, d1, d2}) == 0) {
                par.Zero_i = z;
                par.Dtt1_i = d1;
                par.Dtt2_i = d2;
            } else if (res == 6 && read_values(line, 7, {z, d1}) == 0) {
                par.Zero_i = z;
                par.Dtt1_i = d1;
                par.Dtt2_i = 0.0f;
            }
        } else if (starts(line, "D2TOF")) {
            float d1 = 0, d2 = 0, z = 0;
            if (res == 5) {
                const std::string_view rest = from(line, 6);
                if (Count_Items(rest.substr(0, 127), ' ', 127) == 3) {
                    if (io::read_list(rest, {d1, d2, z}) == 0) {
                        par.Dtt1_i = d1;
                        par.Dtt2_i = d2;
                        par.Zero_i = z;
                    }
                } else if (io::read_list(rest, {d1, d2}) == 0) {
                    par.Dtt1_i = d1;
                    par.Dtt2_i = d2;
                }
            } else if (res == 6 && read_values(line, 6, {d1}) == 0) {
                // The numbers are not kept: the line of one the editor writes sets the code too.
                et::Npr(p) = 10;
            }
        } else if (starts(line, "TOFRG")) {
            float a = 0, b = 0, c = 0;
            if (read_values(line, 6, {a, b, c}) == 0) {
                et::Thmin(p) = a;
                et::Step(p) = b;
                et::Thmax(p) = c;
                par.Tof_min_i = a;
                par.Tof_max_i = c;
                resol::Irf_Given(p).RANGE = true;
            }
        } else if (starts(line, "D2TOT")) {
            four(line, par.Dtt1t_i, par.Dtt2t_i, par.xcross_i, par.wcross_i);
        } else if (starts(line, "ZD2TOT")) {
            float v[5];
            if (read_values(line, 7, {v[0], v[1], v[2], v[3], v[4]}) == 0) {
                par.Zerot_i = v[0];
                par.Dtt1t_i = v[1];
                par.Dtt2t_i = v[2];
                par.xcross_i = v[3];
                par.wcross_i = v[4];
            }
        } else if (starts(line, "TWOTH")) {
            float a = 0;
            if (read_values(line, 6, {a}) == 0)
                par.TwoThetaBank = a;
        } else if (starts(line, "SIGMA")) {
            three(line, par.Sig2_i, par.Sig1_i, par.Sig0_i);
        } else if (starts(line, "GAMMA")) {
            three(line, par.Gamma2_i, par.Gamma1_i, par.Gamma0_i);
        } else if (starts(line, "ALFBE")) {
            four(line, par.Alpha0_i, par.Beta0_i, par.Alpha1_i, par.Beta1_i);
        } else if (starts(line, "ALFBT")) {
            four(line, par.Alpha0t_i, par.Beta0t_i, par.Alpha1t_i, par.Beta1t_i);
        } else if (starts(line, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
            line_list(p, line, true);
        } else if (starts(line, "LIST_SIG_GAM_ALF_BET")) {
            line_list(p, line, false);
        } else if (starts(line, "LISTALFBET")) {
            free_list(p, line, 0);
        } else if (starts(line, "LIST_SHIFT")) {
            free_list(p, line, 1);
        } else if (starts(line, "LISTSIGGAM")) {
            free_list(p, line, 2);
        }
    }
}

} // namespace

int Count_Items(std::string_view text, char separator, int length) {
    if (length >= 0 && static_cast<std::size_t>(length) < text.size())
        text = text.substr(0, static_cast<std::size_t>(length));
    const int len = length >= 0 ? length : static_cast<int>(text.size());
    if (lkrn_text::len_trim(text) == 0)
        return 0;
    const std::string_view a = lkrn_text::trim_left(text);
    const int n = std::min(static_cast<int>(lkrn_text::len_trim(a)), len - 1);
    int count = 1;
    for (int i = 0; i < n; ++i)
        if (a[static_cast<std::size_t>(i)] == separator &&
            (static_cast<std::size_t>(i + 1) >= a.size() ||
             a[static_cast<std::size_t>(i + 1)] != separator))
            ++count;
    return count;
}

void Read_Resolution_File(int p) {
    // The program's pattern limit, never above the tables' extent.
    const int limit = std::min(resol::Max_Irf_Patterns, lkrn_engine_tables::Pattern_Limit);
    if (p > limit) {
        g::Open_Error_Flag = true;
        g::Open_Error_Message =
            io::write_fmt("(a,i3,a)", {"The external instrumental function can be given only for ",
                                       limit, " patterns!"});
        return;
    }
    // The tables of kinds 4 and 8 are widths in 2theta or energy, which no time-of-flight
    // profile reads: the file's instrument would be dropped without a word.
    const int kind = et::Res(p);
    if (et::Uni(p) == 1 && (kind == 4 || kind == 8)) {
        file_name.assign(file_of(p));
        stop_run(" => Instrumental Resolution File " + file_name + " of pattern " +
                 io::int_text(p) + ": Res = " + io::int_text(kind) +
                 " is a table of 2theta or energy widths, which a time-of-flight pattern does "
                 "not read; " +
                 std::string(Tof_Kinds));
    }
    if (!resol::Irf_Unit_Open) {
        file_name.assign(file_of(p));
        line_number = 0;
        lkrn_front_end::Open_Run_Files(13, p, 0);
        if (g::Open_Error_Flag)
            return;
        std::string title;
        if (!next_line(title))
            input_error(true);
        resol::Irf_Title.assign(lkrn_text::trim_right(title));
        // The sections go to the patterns that name the file in their order, also when other
        // patterns stand between them (a joint refinement: a bank, an X-ray scan, the next
        // bank): this one takes the section after the last earlier pattern's, not the first.
        int resume = 0;
        for (int m = 1; m < p; ++m)
            if (et::Res(m) != 0 && file_of(m) == file_of(p))
                resume = std::max(resume, resol::Irf_Section_End(m));
        std::string skipped;
        while (line_number < resume)
            if (!next_line(skipped))
                input_error(true);
        // A file with no more than blank and comment lines left has no section for it.
        if (resume > 0) {
            int peeked = 0;
            bool left = false;
            while (!left && next_line(skipped)) {
                ++peeked;
                left = !skipped.empty() && skipped[0] != '!' && skipped[0] != '#';
            }
            if (!left)
                stop_run(" => Instrumental Resolution File " + file_name +
                         ": no section is left for pattern " + io::int_text(p) + " after line " +
                         io::int_text(resume) + ", where the earlier patterns' sections end");
            while (peeked-- > 0)
                give_back();
        }
    }
    resol::Irf_Given(p) = resol::Irf_Given_Type{};
    const int res = et::Res(p);
    if (res == 4 || res == 8)
        table_section(p, res);
    else if (et::Uni(p) == 1)
        tof_section(p);
    else
        cw_section(p);
    resol::Irf_Section_End(p) = line_number;
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    if (npatt <= 1 || p >= npatt || file_of(p) != file_of(p + 1)) {
        io::close_unit(Irf_Unit);
        resol::Irf_Unit_Open = false;
    } else {
        resol::Irf_Unit_Open = true;
    }
    const int job = et::Job(p) < 0 ? -et::Job(p) : et::Job(p);
    if (job == 1 || job == 3)
        et::Cthm(p) = 0.0f;
}

} // namespace lkrn_resolution

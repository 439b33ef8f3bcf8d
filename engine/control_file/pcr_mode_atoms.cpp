// The symmetry-mode block after the atoms of a mode phase: the polarisation
// vectors, the amplitude header with its selection, the optional amplitude
// bound and the amplitudes, which are phase parameters 97 + k of pattern 1.
//
// The selection after "A_MODES N": a first number v with |v| <= 2 keeps the
// numbers as given (one per amplitude, at most 100); v = N selects all, v = -N
// fixes all, -3 (or nothing) leaves all to the mode code; any other positive v
// is a list of v entries, i selecting amplitude i and -i fixing it, the others
// left to the mode code. A list longer than the header line goes on over
// further lines of at most 100 numbers.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "engine/control_file/pcr_atom_kinds.h"
#include "engine/control_file/pcr_atom_lines.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_records.h"
#include "engine/model/atom_kind_tables.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/results_state.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_atoms {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace pl = lkrn_pcr_lines;

constexpr int Header_Selectors = 100;

void add_message(const std::string &text) {
    auto &m = su::FindFMT_State.message_lines;
    if (m.line_count < static_cast<int>(m.lines.size()))
        m.lines[static_cast<std::size_t>(m.line_count++)] = text.substr(0, 132);
}

std::string control_file() {
    return std::string(
        lkrn_text::trim(rt::unit_file(pl::Pcr_Unit).value_or(std::string("the control file"))));
}

// The block's own message lines, then the file, what its line should hold and where it is.
bool mode_failure(std::initializer_list<std::string> lines, const std::string &what,
                  int line_number) {
    auto &st = su::FindFMT_State;
    st.error_code = 100;
    st.message_lines.line_count = 0;
    for (auto &l : st.message_lines.lines)
        l.clear();
    for (const auto &l : lines)
        add_message(l);
    add_message(" => " + control_file() + ": " + what);
    add_message(pl::Line_Pointer(line_number));
    return false;
}

std::string phase_text(int j) {
    return rt::write_fmt("(a,i0)", {"phase ", j});
}

bool read_vectors(int j, std::vector<int> &vector_lines) {
    auto &n = t::N_vector_modes[ix(j)];
    std::string line, key;
    if (!pl::Read_Data_Line(line, "7i", {key, n}))
        return false;
    const int header_line = su::FindFMT_State.line_number;
    if (n <= 0)
        return mode_failure({" Number of vector modes equal to ZERO ! "},
                            "the V_MODES line of " + phase_text(j), header_line);
    // Each vector takes a line of the file: a count beyond its bytes is a damaged line, refused
    // before the table is sized from it (tens of millions of records asked for gigabytes).
    const auto file = rt::unit_file(pl::Pcr_Unit);
    const auto bytes = file ? rt::file_size(*file) : std::nullopt;
    if (bytes && static_cast<std::uintmax_t>(n) > *bytes)
        return mode_failure({" Number of vector modes beyond the lines of the control file ! "},
                            "the V_MODES line of " + phase_text(j), header_line);
    auto &tab = t::Mode_Vector_Table;
    if (j == 1) {
        tab.rows = n;
        tab.phases = t::Nph;
        tab.records.assign(static_cast<std::size_t>(n) * static_cast<std::size_t>(t::Nph), {});
    } else if (n > t::N_vector_modes[ix(j - 1)] || n > tab.rows) {
        return mode_failure({" Allocation problem: The first phase must have the highest number "
                             "of modes! ",
                             " Change the order of phases in order to have "
                             "N_vector_modes(Phase-1) > N_vector_modes(Phase-n) "},
                            "the V_MODES line of " + phase_text(j), header_line);
    }
    vector_lines.assign(static_cast<std::size_t>(n), 0);
    const auto echo = pl::Debug_Unit > 0 ? std::optional<int>(pl::Debug_Unit) : std::nullopt;
    for (int i = 1; i <= n; ++i) {
        auto &r = tab.at(i, j);
        std::string fmt;
        su::FindFMT(pl::Pcr_Unit, line, "i6cffff", fmt, echo);
        if (su::FindFMT_State.error_code != 0) {
            add_message(rt::write_fmt("(a,i6)", {" Is the number of given polarisation vectors "
                                                 "correct? Reading pol.vec. # ",
                                                 i}));
            return false;
        }
        // A field that does not convert ends the line's values, as a
        // formatted read does; the rest keep what they held.
        vector_lines[ix(i)] = su::FindFMT_State.line_number;
        (void)rt::read_fmt(line, fmt, {r.Nm, r.Atm, r.Irrep, r.Vx, r.Vy, r.Vz, r.Coeff});
        r.Atm = lkrn_text::trim(r.Atm);
        r.Irrep = lkrn_text::trim(r.Irrep);
    }
    return true;
}

bool normalise_selection(int j, int amplitudes, std::vector<int> &read) {
    auto &sel = t::Mode_Selection[ix(j)];
    const int n = static_cast<int>(sel.size());
    for (int k = 0; k < std::min(n, Header_Selectors); ++k)
        sel[static_cast<std::size_t>(k)] = read[static_cast<std::size_t>(k)];
    const bool all_zero = std::all_of(sel.begin(), sel.end(), [](int s) { return s == 0; });
    if (all_zero && n >= 1)
        sel[0] = -3;
    const int v = n >= 1 ? sel[0] : -3;
    if (std::abs(v) <= 2)
        return true;
    const auto set_all = [&](int x) { std::fill(sel.begin(), sel.end(), x); };
    if (v == amplitudes) {
        set_all(1);
    } else if (v == -amplitudes) {
        set_all(0);
    } else {
        set_all(-1);
        if (v < 0)
            return true;
        // The list, over further lines when the header line cannot hold it.
        std::string line;
        while (static_cast<int>(read.size()) < v + 1) {
            std::array<int, Header_Selectors> more{};
            if (!pl::Read_Data_Line(line, std::string(Header_Selectors, 'i'),
                                    {std::span<int>(more)}))
                return false;
            read.insert(read.end(), more.begin(), more.end());
        }
        for (int k = 1; k <= v; ++k) {
            const int s = read[static_cast<std::size_t>(k)];
            if (s == 0)
                continue;
            if (std::abs(s) > n) {
                pl::Set_Pcr_Failure(
                    rt::write_fmt("(a,i3,a,i0,a,i0)",
                                  {" => Phase#", j, ": mode selector ", s, " outside 1..", n}),
                    su::FindFMT_State.line_number);
                return false;
            }
            sel[ix(std::abs(s))] = s > 0 ? 1 : 0;
        }
    }
    return true;
}

bool read_amplitude_header(int j) {
    std::string line, key;
    int &n = t::N_Amplitudes[ix(j)];
    std::vector<int> read(Header_Selectors, 0);
    if (!pl::Read_Data_Line(line, "7i" + std::string(Header_Selectors, 'i'),
                            {key, n, std::span<int>(read)})) {
        // The line after the vectors is a vector line when V_MODES gives too few.
        add_message(" Is the number of given polarisation vectors correct? This line should "
                    "be the A_MODES line ");
        return false;
    }
    t::Mode_Selection[ix(j)].assign(static_cast<std::size_t>(std::clamp(n, 0, t::Max_Amplitudes)),
                                    0);
    t::Phase_Header[ix(j)].Furth = n;
    return normalise_selection(j, n, read);
}

// "max_amplitude" and its number, or the line given back for the amplitudes.
void read_amplitude_bound(int j) {
    auto &given = lkrn_results_state::Max_Amplitude_Given[ix(j)];
    auto &bound = lkrn_results_state::Max_Amplitude[ix(j)];
    given = false;
    std::string line;
    // At the end of the file there is no such line (the amplitudes fail next).
    if (pl::Read_Raw_Line(line) != 0)
        return;
    const std::string low = su::l_case(line.substr(0, 80));
    const auto k = low.find("max_amplitude");
    if (k == std::string::npos) {
        pl::Give_Back_Line();
        return;
    }
    float x = 0.0f;
    bound = rt::read_list(low.substr(k + 13), {x}) == 0 ? x : 2.0f;
    given = true;
}

bool read_amplitudes(int j) {
    const int n = t::N_Amplitudes[ix(j)];
    auto &names = t::Amplitude_Names[ix(j)];
    names.assign(static_cast<std::size_t>(std::clamp(n, 0, t::Max_Amplitudes)),
                 std::string(14, ' '));
    std::string line, name;
    for (int k = 1; k <= n; ++k) {
        if (k > t::Max_Amplitudes) {
            pl::Set_Pcr_Failure(rt::write_fmt("(a,i6)", {" Too many amplitudes ! Maximum number: ",
                                                         t::Max_Amplitudes}),
                                0);
            return false;
        }
        const int s = t::Fixed_Phase_Slots + k;
        name.clear();
        if (!pl::Read_Data_Line(
                line, "eff",
                {name, t::Phase_Param_Table.value(j, s, 1), t::Phase_Param_Table.code(j, s, 1)})) {
            add_message(rt::write_fmt(
                "(a,i6)", {" Is the number of given amplitudes correct? Reading amplitude # ", k}));
            return false;
        }
        // A line that starts with a number is the next block's: A_MODES gives more
        // amplitudes than there are lines.
        if (pl::Count_Values(line) > 0)
            return mode_failure(
                {rt::write_fmt("(a,i6)", {" Is the number of given amplitudes correct? Reading "
                                          "amplitude # ",
                                          k})},
                rt::write_fmt("(a,i0,a,a,a,i0)", {"A_MODES gives ", n, " amplitudes of ",
                                                  phase_text(j), "; amplitude ", k}) +
                    " has no name on this line",
                su::FindFMT_State.line_number);
        names[ix(k)] = lkrn_text::fit(lkrn_text::trim(name), 14);
    }
    t::Phase_Slot_Count[ix(j)] = t::Fixed_Phase_Slots + std::max(n, 0);
    return true;
}

// The amplitude header written so that the reader gives back the selection.
void write_amplitude_header(int unit, int j) {
    const int n_amp = t::N_Amplitudes[ix(j)];
    const auto &e = t::Mode_Selection[ix(j)];
    const int n = static_cast<int>(e.size());
    const auto all = [&](int x) {
        return std::all_of(e.begin(), e.end(), [x](int s) { return s == x; });
    };
    const auto zero_from = [&](int from) {
        return std::all_of(e.begin() + std::min(from, n), e.end(), [](int s) { return s == 0; });
    };
    if (n == 0) {
        lkrn_pcr_records::Write_Record(unit, "(a,i4)", {"A_MODES ", n_amp});
        return;
    }
    if (std::abs(e[0]) == 2 && zero_from(1)) {
        lkrn_pcr_records::Write_Record(unit, "(a,i4,4x,i2)", {"A_MODES ", n_amp, e[0]});
        return;
    }
    if (n_amp > 2 && all(1)) {
        lkrn_pcr_records::Write_Record(unit, "(a,i4,4x,i5)", {"A_MODES ", n_amp, n_amp});
        return;
    }
    if (n_amp > 2 && all(0)) {
        lkrn_pcr_records::Write_Record(unit, "(a,i4,4x,i5)", {"A_MODES ", n_amp, -n_amp});
        return;
    }
    if (n_amp != 3 && all(-1)) {
        lkrn_pcr_records::Write_Record(unit, "(a,i4,4x,i2)", {"A_MODES ", n_amp, -3});
        return;
    }
    // As given: the header holds the first 100, the rest are 0.
    if (!all(0) && zero_from(Header_Selectors)) {
        const int m = std::min(n, Header_Selectors);
        rt::OutList v{"A_MODES ", n_amp};
        bool binary = true;
        for (int k = 0; k < m; ++k) {
            v.add(e[static_cast<std::size_t>(k)]);
            binary = binary &&
                     (e[static_cast<std::size_t>(k)] == 0 || e[static_cast<std::size_t>(k)] == 1);
        }
        lkrn_pcr_records::Write_Record(unit, binary ? "(a,i4,4x,100i2)" : "(a,i4,4x,100i6)", v);
        return;
    }
    // The list of the selected (i) and fixed (-i) amplitudes; blank entries
    // (0) make its count differ from N and from 1 and 2.
    std::vector<int> list;
    for (int k = 1; k <= n; ++k)
        if (e[ix(k)] == 1)
            list.push_back(k);
        else if (e[ix(k)] == 0)
            list.push_back(-k);
    while (list.size() < 3 || static_cast<int>(list.size()) == n_amp)
        list.push_back(0);
    rt::OutList v{"A_MODES ", n_amp, static_cast<int>(list.size())};
    for (int s : list)
        v.add(s);
    // One record when it holds them all (a "/" with nothing after it would
    // leave an empty record).
    const std::string width = n_amp >= 1000 ? "i6" : "i5";
    lkrn_pcr_records::Write_Record(unit,
                                   static_cast<int>(list.size()) + 1 <= Header_Selectors
                                       ? "(a,i4,4x,100" + width + ")"
                                       : "(a,i4,4x,100" + width + "/(100" + width + "))",
                                   v);
}

// Every vector moves its atom by the amplitude its mode number names; a number outside the
// A_MODES block would leave the atom in place without a word.
bool check_mode_numbers(int j, const std::vector<int> &vector_lines) {
    const int n = t::N_Amplitudes[ix(j)];
    // "A_MODES 0" says outright that no mode moves the atoms.
    if (n == 0)
        return true;
    auto &tab = t::Mode_Vector_Table;
    for (int i = 1; i <= static_cast<int>(vector_lines.size()); ++i) {
        const int nm = tab.at(i, j).Nm;
        if (nm >= 1 && nm <= n)
            continue;
        return mode_failure(
            {},
            rt::write_fmt("(a,i0,a,i0,a,i0,a)", {"polarisation vector ", i, " is of mode ", nm,
                                                 ", but A_MODES gives modes 1 to ", n, " of "}) +
                phase_text(j),
            vector_lines[ix(i)]);
    }
    return true;
}

} // namespace

bool Read_Mode_Block(int j) {
    t::Symmetry_Modes_Present = true;
    std::vector<int> vector_lines;
    if (!read_vectors(j, vector_lines) || !read_amplitude_header(j) ||
        !check_mode_numbers(j, vector_lines))
        return false;
    read_amplitude_bound(j);
    return read_amplitudes(j);
}

void Write_Mode_Block(int unit, int j) {
    lkrn_pcr_records::Write_Text(unit, "! Polarisation Vectors of Symmetry Modes for each atom ");
    const int nv = t::N_vector_modes[ix(j)];
    lkrn_pcr_records::Write_Record(unit, "(a,i4)", {"V_MODES ", nv});
    lkrn_pcr_records::Write_Text(
        unit, "! Nm  Atm     Irrep               Vx        Vy        Vz         Coeff");
    auto &tab = t::Mode_Vector_Table;
    for (int i = 1; i <= std::min(nv, tab.rows); ++i) {
        const auto &r = tab.at(i, j);
        lkrn_pcr_records::Write_Record(unit, "(i4,2(2x,a),2x,3f10.6,f12.6)",
                                       {r.Nm, lkrn_text::fit(r.Atm, 6), lkrn_text::fit(r.Irrep, 12),
                                        r.Vx, r.Vy, r.Vz, r.Coeff});
    }
    lkrn_pcr_records::Write_Text(unit, "! Amplitudes of Symmetry Modes  ");
    write_amplitude_header(unit, j);
    if (lkrn_results_state::Max_Amplitude_Given[ix(j)])
        lkrn_pcr_records::Write_Record(
            unit, "(a,f9.4)", {"Max_Amplitude ", lkrn_results_state::Max_Amplitude[ix(j)]});
    const auto &names = t::Amplitude_Names[ix(j)];
    for (int k = 1; k <= std::min(t::N_Amplitudes[ix(j)], t::Max_Amplitudes); ++k) {
        const int s = t::Fixed_Phase_Slots + k;
        const std::string name =
            "      " + lkrn_text::fit(k <= static_cast<int>(names.size()) ? names[ix(k)] : "", 14);
        lkrn_pcr_records::Write_Record(
            unit, "(a,2f14.6)",
            {name, t::Phase_Param_Table.value(j, s, 1), t::Phase_Param_Table.code(j, s, 1)});
    }
}

} // namespace lkrn_pcr_atoms

// DFIX, AFIX and TFIX restraints: counting, reading and the listing with costs.
#include "library/refcodes/refcodes.h"

#include <algorithm>
#include <cmath>

#include "library/foundation/string_util.h"
#include "library/refcodes/refcodes_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_refcodes {

namespace {

namespace su = lkrn_string_utilities;

// Word splitting without disturbing the text utilities' error pair; n is the
// array size plus one when the line holds more words than the array.
int split_words(std::string_view text, std::span<std::string> w, std::size_t len) {
    // The error pair is shared state, so it is saved here and put back below. An error pending
    // before the call survives, and one raised by an overlong line does not leak out.
    const bool se = su::ERR_String;
    const std::string sm = su::ERR_String_Mess;
    su::init_err_string();
    int n = 0;
    su::getword(text, w, n);
    // The 15-word array of the counting pass, for instance, answers 16 for a longer line, so
    // callers clamp the result before using it as an index.
    if (su::ERR_String && n >= static_cast<int>(w.size()))
        n = static_cast<int>(w.size()) + 1;
    su::ERR_String = se;
    su::ERR_String_Mess = sm;
    for (std::string &s : w)
        s = detail::cut_trim(s, len);
    return n;
}

// The plain fields count restraints and the _lines fields count input lines. They differ because a
// line may hold several groups: "DFIX 1.54 C1 C2 C2 C3" adds 2 to dfix and 1 to dfix_lines.
struct Line_Counts {
    int afix = 0, dfix = 0, tfix = 0;
    int afix_lines = 0, dfix_lines = 0, tfix_lines = 0;
};

// Adds to c without clearing it. The counts come from the number of words alone; neither the value
// nor the atom names are checked, so a line the reader later rejects has still been counted.
void count_list(const File_List_Type &fl, Line_Counts &c) {
    const int n = std::min(fl.nlines, static_cast<int>(fl.line.size()));
    std::array<std::string, 15> w;
    for (int i = 0; i < n; ++i) {
        std::string line(lkrn_text::trim_left(fl.line[static_cast<std::size_t>(i)]));
        line = line.substr(0, std::min<std::size_t>(132, line.size()));
        // The keyword is matched in upper case on the first four characters, after leading blanks
        // are gone, so "dfix" counts as well.
        const std::string key = su::u_case(lkrn_text::fit(line, 4));
        if (key != "AFIX" && key != "DFIX" && key != "TFIX")
            continue;
        su::cutst(line);
        for (std::string &s : w)
            s.clear();
        // With nw held to 16, a line adds at most 5 angles, 7 distances or 4 torsions.
        const int nw = std::min(split_words(line, w, 40), 16);
        if (key == "AFIX") {
            // Integer division swallows the value and the optional sigma: value plus 3 atoms is 4
            // words and with sigma 5, both giving 1; two groups are 7 or 8 words, both giving 2.
            c.afix += nw / 3;
            ++c.afix_lines;
        } else if (key == "DFIX") {
            // An even word count means that a sigma is present, because the value plus pairs of
            // atoms is odd. 5 words give 2 pairs; 6 words give 3 - 1 = 2. An empty line would give
            // -1, which the max below turns into 0.
            const int add = nw / 2 - (nw % 2 == 0 ? 1 : 0);
            c.dfix += std::max(add, 0);
            ++c.dfix_lines;
        } else {
            // Value plus 4 atoms is 5 words, or 6 with sigma, giving 1; two groups are 9 or 10
            // words, giving 2.
            c.tfix += nw / 4;
            ++c.tfix_lines;
        }
    }
}

// Discards the restraints read so far, so it has to run before the first line is read. A kind with
// no counted restraint keeps an empty list, and the Read_*_Line functions take that as a sign to
// ignore their lines.
void allocate_counted(const Line_Counts &c) {
    Restraint_Lists_Type &r = Restraint_Lists;
    r = Restraint_Lists_Type{};
    if (c.afix > 0)
        r.angles.assign(static_cast<std::size_t>(c.afix), Angle_Restraint{});
    if (c.dfix > 0)
        r.distances.assign(static_cast<std::size_t>(c.dfix), Distance_Restraint{});
    if (c.tfix > 0)
        r.torsions.assign(static_cast<std::size_t>(c.tfix), Torsion_Restraint{});
}

// What sets the three line readers apart, so that read_groups can serve them all. atoms_per_group
// may not exceed 4, the size of the arrays in Group, and words may not exceed 30, the size of the
// word array in read_groups.
struct Reader_Kind {
    const char *name; // "DFIX" ...
    int atoms_per_group;
    int words;
    float default_sigma;
    // Lower bound for a sigma given on the line. It has to stay above zero because the listing
    // divides by sigma.
    float min_sigma;
    const char *first_atom_msg;
    const char *not_found_msg;
};

constexpr Reader_Kind DFIX{"DFIX",
                           2,
                           20,
                           0.02f,
                           0.0001f,
                           " The first atom in DFIX command must belong to the asymmetric unit: ",
                           "  Some atom names in"};
constexpr Reader_Kind AFIX{"AFIX",
                           3,
                           30,
                           0.2f,
                           0.001f,
                           " The first atom in AFIX command must belong to the asymmetric unit: ",
                           "  Some atom names in "};
constexpr Reader_Kind TFIX{"TFIX",
                           4,
                           30,
                           0.5f,
                           0.02f,
                           " The first atom in TFIX must belong to the asymmetric unit: ",
                           "  Some atom names in"};

// One set of atoms taken from a line. atom holds 1-based positions in the atom list, with 0
// meaning not found yet. code holds the symmetry part of each name; code[0] stays empty because
// the first atom may not carry one.
struct Group {
    std::array<int, 4> atom{};
    std::array<std::string, 4> code;
};

// Reads one restraint line into groups; false (error set) when the line fails.
bool read_groups(const Reader_Kind &kind, std::string_view line, const Atom_List_Type &atoms,
                 float &obs, float &sigma, std::vector<Group> &groups) {
    const std::string trimmed(lkrn_text::trim(line));
    std::array<std::string, 30> w;
    // Words beyond kind.words are ignored; the clamp also keeps nw a valid 1-based index into w.
    const int nw =
        std::min(split_words(line, std::span(w.data(), static_cast<std::size_t>(kind.words)), 30),
                 kind.words);
    // The line must arrive without its keyword, since the first word has to be the observed value.
    if (!detail::is_number_word(w[0], &obs)) {
        detail::set_error(std::string("Error in ") + kind.name + " line: " + trimmed);
        return false;
    }
    // start is the 1-based number of the word holding the first atom name: 2 without a sigma, 3
    // with one.
    int start = 2;
    sigma = kind.default_sigma;
    float s = 0;
    if (nw >= 2 && detail::is_number_word(w[1], &s)) {
        // A zero or negative sigma is raised to the minimum instead of being refused: "1.54 0 C1
        // C2" gets 0.0001 as a distance.
        sigma = std::max(s, kind.min_sigma);
        start = 3;
    }
    if (nw < start) {
        detail::set_error(std::string("Illegal ") + kind.name + " command  " + trimmed);
        return false;
    }
    const int na = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
    // g is the word number of the group's first atom. For a distance line with sigma it runs 3, 5,
    // 7 and so on, up to nw.
    for (int g = start; g <= nw; g += kind.atoms_per_group) {
        Group grp;
        std::array<std::string, 4> lab;
        if (w[static_cast<std::size_t>(g - 1)].find('_') != std::string::npos) {
            detail::set_error(kind.first_atom_msg + trimmed);
            return false;
        }
        bool complete = true;
        for (int m = 0; m < kind.atoms_per_group; ++m) {
            const int p = g + m;
            // Words left over that do not fill a group make the whole line fail, with the same
            // message as an unknown atom.
            if (p > nw) {
                complete = false;
                break;
            }
            const std::string &word = w[static_cast<std::size_t>(p - 1)];
            const auto u = word.find('_');
            // The split is at the first underscore, so "O1_3.655" gives label O1 and code 3.655,
            // and "O1_3_655" gives O1 and 3_655. A word without an underscore is taken whole.
            lab[m] = su::u_case(word.substr(0, u));
            if (m > 0 && u != std::string::npos)
                grp.code[m] = detail::cut_trim(word.substr(u + 1), 8);
        }
        if (complete) {
            int matched = 0;
            // One pass over the atom list serves all positions of the group and stops once each of
            // them is filled.
            for (int i = 0; i < na && matched < kind.atoms_per_group; ++i) {
                const std::string al =
                    su::u_case(lkrn_text::trim(atoms.Atom[static_cast<std::size_t>(i)].Label));
                for (int m = 0; m < kind.atoms_per_group; ++m)
                    if (lab[m] == al) {
                        grp.atom[m] = i + 1;
                    }
                // Recounted for each atom rather than incremented, because one atom can fill
                // several positions: C1 and C1_2 both resolve to the same list entry.
                matched = 0;
                for (int m = 0; m < kind.atoms_per_group; ++m)
                    matched += grp.atom[m] > 0 ? 1 : 0;
            }
            complete = matched == kind.atoms_per_group;
        }
        if (!complete) {
            // One bad group rejects the line. Groups accepted before it are lost too, as the
            // callers store nothing when false comes back.
            detail::set_error(kind.not_found_msg + trimmed + " not found in the asymmetric unit");
            return false;
        }
        groups.push_back(grp);
    }
    return true;
}

// Appends beyond the counted size grow the list: the counting pass reads fewer
// words than the readers do.
template <class R> R &slot(std::vector<R> &list, int &count) {
    // The growth may move the elements, so the returned reference holds only until the next call
    // on the same list.
    if (count >= static_cast<int>(list.size()))
        list.resize(static_cast<std::size_t>(count) + 1);
    return list[static_cast<std::size_t>(count++)];
}

} // namespace

// Reads a code such as "3.655" into operator 3 and translation (1, 0, 0). An empty code means the
// identity without translation. The outputs are usable only when true is returned: a bad
// translation part fails after op has already been set. The operator number is not compared with
// any space group.
bool Read_Restraint_Code(std::string_view code, int &op, lkrn_vec3::Vec3 &translation) {
    op = 1;
    translation = {0, 0, 0};
    const std::string_view c = lkrn_text::trim(code);
    if (c.empty())
        return true;
    // A dot is looked for first and an underscore only without one, so "3.655" and "3_655" read
    // alike.
    std::size_t sep = c.find('.');
    if (sep == std::string_view::npos)
        sep = c.find('_');
    const std::string_view n = c.substr(0, sep);
    const auto digits = [](std::string_view t) {
        return !t.empty() &&
               std::all_of(t.begin(), t.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
    };
    // The limit of three digits also keeps the sum below from overflowing.
    if (!digits(n) || n.size() > 3)
        return false;
    op = 0;
    for (char ch : n)
        op = 10 * op + (ch - '0');
    if (sep == std::string_view::npos)
        return true;
    const std::string_view t = c.substr(sep + 1);
    if (t.size() != 3 || !digits(t))
        return false;
    // The digit 5 stands for no shift, so 0 to 9 map to -5 to 4: "546" becomes (0, -1, 1).
    for (std::size_t i = 0; i < 3; ++i)
        translation[i] = static_cast<float>(t[i] - '0' - 5);
    return true;
}

// Sizes the shared lists for a single list of lines; the line tallies are not handed back.
void Allocate_Restraints_Lists(const File_List_Type &lines) {
    Line_Counts c;
    count_list(lines, c);
    allocate_counted(c);
}

void Allocate_Restraints_Lists_Multi(std::span<const File_List_Type> lists,
                                     std::span<int> dfix_lines, std::span<int> afix_lines,
                                     std::span<int> tfix_lines) {
    // Cleared in full first, so entries beyond the lists that are counted read 0.
    std::fill(dfix_lines.begin(), dfix_lines.end(), 0);
    std::fill(afix_lines.begin(), afix_lines.end(), 0);
    std::fill(tfix_lines.begin(), tfix_lines.end(), 0);
    const std::size_t n =
        std::min({dfix_lines.size(), afix_lines.size(), tfix_lines.size(), lists.size()});
    Line_Counts total;
    for (std::size_t k = 0; k < n; ++k) {
        Line_Counts c;
        count_list(lists[k], c);
        total.afix += c.afix;
        total.dfix += c.dfix;
        total.tfix += c.tfix;
        dfix_lines[k] = c.dfix_lines;
        afix_lines[k] = c.afix_lines;
        tfix_lines[k] = c.tfix_lines;
    }
    // The restraints of all counted lists share one set of arrays, so the sizing is done once with
    // the sums; doing it inside the loop would keep the last list only.
    allocate_counted(total);
}

// Stores the restraints of one line given without its keyword. It returns quietly when the line is
// blank or no distance was counted beforehand. Nothing is appended until the whole line has been
// accepted.
void Read_DFIX_Line(std::string_view line, const Atom_List_Type &atoms) {
    Restraint_Lists_Type &r = Restraint_Lists;
    if (lkrn_text::trim(line).empty() || r.distances.empty())
        return;
    float obs = 0, sigma = 0;
    std::vector<Group> groups;
    if (!read_groups(DFIX, line, atoms, obs, sigma, groups))
        return;
    for (const Group &g : groups) {
        Distance_Restraint &d = slot(r.distances, r.distance_count);
        // Pairs from one line share the value and sigma: "1.54 0.01 C1 C2 C2 C3" stores two
        // distances of 1.54. calc starts at zero, and only the second atom has a symmetry code.
        d = {obs, 0.0f, sigma, {g.atom[0], g.atom[1]}, g.code[1]};
    }
}

void Read_AFIX_Line(std::string_view line, const Atom_List_Type &atoms) {
    Restraint_Lists_Type &r = Restraint_Lists;
    if (lkrn_text::trim(line).empty() || r.angles.empty())
        return;
    float obs = 0, sigma = 0;
    std::vector<Group> groups;
    if (!read_groups(AFIX, line, atoms, obs, sigma, groups))
        return;
    for (const Group &g : groups) {
        Angle_Restraint &a = slot(r.angles, r.angle_count);
        // Atom order is kept as written. The codes belong to the second and third atoms.
        a = {obs, 0.0f, sigma, {g.atom[0], g.atom[1], g.atom[2]}, {g.code[1], g.code[2]}};
    }
}

void Read_TFIX_Line(std::string_view line, const Atom_List_Type &atoms) {
    Restraint_Lists_Type &r = Restraint_Lists;
    if (lkrn_text::trim(line).empty() || r.torsions.empty())
        return;
    float obs = 0, sigma = 0;
    std::vector<Group> groups;
    if (!read_groups(TFIX, line, atoms, obs, sigma, groups))
        return;
    for (const Group &g : groups) {
        Torsion_Restraint &t = slot(r.torsions, r.torsion_count);
        // The three codes belong to atoms two to four, so sym_code[0] goes with atom[1];
        // restraint_row relies on that offset.
        t = {obs,
             0.0f,
             sigma,
             {g.atom[0], g.atom[1], g.atom[2], g.atom[3]},
             {g.code[1], g.code[2], g.code[3]}};
    }
}

// ------------------------------------------------------ listing with costs

namespace {

// n is a 1-based position. Zero or a number past the list gives a blank label instead of an access
// outside it.
std::string label_of(const Atom_List_Type &atoms, int n) {
    if (n < 1 || n > static_cast<int>(atoms.Atom.size()))
        return "";
    return std::string(lkrn_text::trim_right(atoms.Atom[static_cast<std::size_t>(n - 1)].Label));
}

// Builds a 14-character column from the label followed directly by the code in 8 characters. A
// null code marks the first atom of a restraint.
std::string atom_column(const Atom_List_Type &atoms, int n, const std::string *code) {
    std::string s = label_of(atoms, n);
    if (code)
        s += lkrn_text::fit(*code, 8);
    return lkrn_text::fit(s, 14);
}

// Prints one restraint and adds its share to cost, which the caller must zero before the first
// row. codes has one entry fewer than at.
template <std::size_t N, std::size_t M>
void restraint_row(int lun, int i, const Atom_List_Type &atoms, const std::array<int, N> &at,
                   const std::array<std::string, M> &codes, float obs, float calc, float sigma,
                   float &cost) {
    std::string cols = atom_column(atoms, at[0], nullptr);
    for (std::size_t m = 1; m < N; ++m)
        cols += atom_column(atoms, at[m], &codes[m - 1]);
    const float d = obs - calc;
    // With obs 1.54, calc 1.50 and sigma 0.02 the row shows a ratio of 2 and adds 4 to the cost.
    // Sigma must not be zero, which the readers' minimum ensures.
    cost += d * d / (sigma * sigma);
    lkrn_runtime::write_unit(lun, "(i6,tr4,a,4f12.5)", {i, cols, obs, calc, sigma, d / sigma});
}

void table_head(int lun, std::string_view rule, std::string_view title, std::string_view heading) {
    using lkrn_runtime::write_unit;
    write_unit(lun, "(a)", {""});
    write_unit(lun, "(a)", {rule});
    write_unit(lun, "(a)", {title});
    write_unit(lun, "(a)", {rule});
    write_unit(lun, "(a)", {""});
    write_unit(lun, "(a)", {heading});
}

} // namespace

// Lists distances, angles and torsions in turn, each with its own cost sum; a kind without
// restraints prints nothing, not even a heading. Output goes to unit 6 unless the caller names
// another.
void Write_Restraints_List(const Atom_List_Type &atoms, std::optional<int> unit) {
    using lkrn_runtime::write_unit;
    const Restraint_Lists_Type &r = Restraint_Lists;
    const int lun = unit.value_or(6);
    if (r.distance_count >= 1) {
        table_head(lun, " ============================================================",
                   "   Distance Restraints: Atoms, Dobs, Dcalc, Sigma, delt/Sigma",
                   " Rest#    Atom1         Atom2              Dobs        Dcalc       Sigma   "
                   "(Do-Dc)/Sigma");
        float cost = 0.0f;
        // Runs to the number stored, not to the list size, since the list is sized ahead of
        // reading and may have unfilled entries at its end.
        for (int i = 1; i <= r.distance_count; ++i) {
            const Distance_Restraint &d = r.distances[static_cast<std::size_t>(i - 1)];
            restraint_row(lun, i, atoms, d.atom, std::array<std::string, 1>{d.sym_code}, d.obs,
                          d.calc, d.sigma, cost);
        }
        write_unit(lun, "(a)", {""});
        write_unit(lun, "(a,f12.5)",
                   {"   Distance Restraints Cost = Sum{[(dobs-dcalc)/Sigma]^2} = ", cost});
    }
    if (r.angle_count >= 1) {
        table_head(lun, " =============================================================",
                   "   Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
                   " Rest#    Atom1         Atom2          Atom3            Ang_obs    Ang_calc  "
                   "    Sigma   (Ao-Ac)/Sigma");
        float cost = 0.0f;
        for (int i = 1; i <= r.angle_count; ++i) {
            const Angle_Restraint &a = r.angles[static_cast<std::size_t>(i - 1)];
            restraint_row(lun, i, atoms, a.atom, a.sym_code, a.obs, a.calc, a.sigma, cost);
        }
        write_unit(lun, "(a)", {""});
        write_unit(lun, "(a,f12.5)",
                   {"   Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", cost});
    }
    if (r.torsion_count >= 1) {
        table_head(lun, " =====================================================================",
                   "   Torsion Angle Restraints: Atoms, Angobs, Angcalc, Sigma, delt/Sigma",
                   " Rest#    Atom1         Atom2          Atom3          Atom4            "
                   "Ang_obs    Ang_calc      Sigma   (Ao-Ac)/Sigma");
        float cost = 0.0f;
        for (int i = 1; i <= r.torsion_count; ++i) {
            const Torsion_Restraint &t = r.torsions[static_cast<std::size_t>(i - 1)];
            restraint_row(lun, i, atoms, t.atom, t.sym_code, t.obs, t.calc, t.sigma, cost);
        }
        write_unit(lun, "(a)", {""});
        write_unit(
            lun, "(a,f12.5)",
            {"   Torsion Angle Restraints Cost = Sum{[(Ang_obs-Ang_calc)/Sigma]^2} = ", cost});
    }
}

} // namespace lkrn_refcodes

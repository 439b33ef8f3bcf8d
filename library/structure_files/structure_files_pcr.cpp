#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <array>

#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
namespace cm = lkrn_crystal_metrics;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr std::size_t Pcr_Line = 132;
constexpr int Max_Pcr_Phases = 20;
// A magnetic phase's crystal group stands before this mark, its time reversals after.
constexpr std::string_view Magnetic_Mark = "Magnetic symmetry below";
// The symbol line of a magnetic space group given operator by operator.
constexpr std::string_view Shubnikov_Key = "Magnetic Space group symbol";

using Numbers = std::array<float, 30>;
using Integers = std::array<int, 30>;

// Line i left-adjusted and cut to width.
std::string_view work_line(Lines lines, int i, std::size_t width) {
    std::string_view l = trim_left(detail::line_at(lines, i));
    return l.substr(0, std::min(width, l.size()));
}

bool is_comment(std::string_view l) {
    return !l.empty() && l[0] == '!';
}

// The refinement program passes over "#" lines where it reads a data line, as "!" lines.
bool is_data(std::string_view l) {
    return !lkrn_text::trim(l).empty() && !is_comment(l) && l[0] != '#';
}

// The refinement program takes the first line after a phase heading without "!" in its first
// column for the phase's name: "  ! name" is a name there, not a comment.
bool is_name_comment(Lines lines, int i) {
    const std::string_view l = detail::line_at(lines, i);
    return !l.empty() && l[0] == '!';
}

bool contains(std::string_view l, std::string_view mark) {
    return l.find(mark) != std::string_view::npos;
}

int count_numbers(std::string_view l, Numbers &v, Integers &iv) {
    int n = 0;
    su::getnum(l, v, iv, n);
    return n;
}

// The text before a "#" that stands beyond the first column.
std::string_view before_hash(std::string_view l) {
    const std::size_t h = l.find('#');
    if (h != std::string_view::npos && h > 0)
        return l.substr(0, h);
    return l;
}

// The first data line after line `from` up to `last`, 0 when none.
int next_data_line(Lines lines, int from, int last) {
    for (int i = from + 1; i <= last; ++i)
        if (is_data(work_line(lines, i, Pcr_Line)))
            return i;
    return 0;
}

// The writer puts a "Data for PHASE" heading over a phase once for every refined pattern it
// contributes to, so a phase that contributes to none (those of the files Phasmoro writes)
// has none. Every phase has its "!Nat" heading instead: the phase's name line is the last
// data line before it, past the phase's COMMANDS block. False, with nothing recorded,
// unless every phase is found this way.
bool phase_name_lines(Lines lines, std::size_t width, std::size_t wanted,
                      std::vector<int> &first_lines, std::vector<std::string> *names) {
    const int nl = static_cast<int>(lines.size());
    std::vector<int> found;
    std::vector<std::string> found_names;
    for (int i = 1; i <= nl && found.size() < wanted; ++i) {
        if (work_line(lines, i, width).substr(0, 4) != "!Nat")
            continue;
        int k = i - 1;
        bool in_commands = false;
        for (; k >= 1; --k) {
            std::string_view l = work_line(lines, k, width);
            if (!is_data(l))
                continue;
            const std::string word = lkrn_text::upper(lkrn_text::trim(l));
            if (word.starts_with("END COMMANDS")) {
                in_commands = true;
                continue;
            }
            if (in_commands) {
                in_commands = word != "COMMANDS";
                continue;
            }
            break;
        }
        if (k < 1 || (!found.empty() && k <= found.back()))
            return false;
        found.push_back(k);
        found_names.emplace_back(trim_right(work_line(lines, k, width)));
    }
    if (found.size() < wanted)
        return false;
    first_lines = found;
    if (names)
        *names = found_names;
    return true;
}

// The group of operator texts, with the inversion when centre is 2 and a translation operator
// for each lattice vector; false, with the error set at the line of the operator at fault (or
// the first), when they are no group.
bool group_of_operators(std::vector<std::string> ops, const std::vector<int> &at, int centre,
                        const std::vector<cs::Vec3f> &lattice, std::string_view field,
                        Space_Group_Type &spg) {
    const std::size_t given = ops.size();
    if (centre == 2)
        ops.emplace_back("-x,-y,-z");
    cs::Rot3 identity{};
    for (std::size_t k = 0; k < 3; ++k)
        identity[k][k] = 1;
    for (const cs::Vec3f &v : lattice)
        ops.push_back(cs::get_symsymbi(identity, v));
    cs::init_err_symm();
    Space_Group_Type built;
    cs::Set_SpaceGroup(" ", built, &ops, static_cast<int>(ops.size()), "gen");
    if (cs::ERR_Symm) {
        const std::size_t k = detail::operator_named(
            cs::ERR_Symm_Mess, std::vector<std::string>(ops.begin(), ops.begin() + given));
        detail::set_error(cs::ERR_Symm_Mess, at[k > 0 ? k - 1 : 0], field);
        cs::init_err_symm();
        spg = Space_Group_Type{};
        return false;
    }
    spg = built;
    return true;
}

// The x,y,z text of an operator; false, with the error set at its line, when it is none.
bool operator_text(std::string text, int line, std::string_view field, std::string_view shown,
                   std::vector<std::string> &ops) {
    cs::init_err_symm();
    cs::Rot3 r{};
    cs::Vec3f t{};
    cs::read_xsym(text, 1, r, &t);
    const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                    r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                    r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    if (cs::ERR_Symm || std::abs(det) != 1) {
        cs::init_err_symm();
        detail::set_error(" => " + std::string(lkrn_text::trim(shown)) +
                              " is no symmetry operator x,y,z",
                          line, field);
        return false;
    }
    ops.push_back(cs::get_symsymbi(r, t));
    return true;
}

// The operators a phase lists after its symbol (SYMM lines, or GEN lines of generators) are
// its group; the symbol then names only the lattice, as the refinement program reads it
// ("P" alone, or the group that generates reflections). The centre stands in the second
// number under the "!Nsym" heading (2: centric, at the origin). True when there is no such
// list or the group was built from it; false with the error set.
bool listed_group(Lines lines, int spg_line, int last, const std::string &symbol,
                  Space_Group_Type &spg) {
    std::vector<std::string> ops;
    std::vector<int> at;
    int centre = 1;
    bool generators = false;
    for (int i = spg_line + 1; i <= last; ++i) {
        std::string_view l = work_line(lines, i, Pcr_Line);
        if (contains(l, "!Atom") && contains(l, "Typ"))
            break;
        if (l.starts_with("!Nsym") || l.starts_with("! Nsym")) {
            Numbers v{};
            Integers iv{};
            if (const int k = next_data_line(lines, i, last);
                k > 0 && count_numbers(work_line(lines, k, Pcr_Line), v, iv) > 1)
                centre = iv[1];
            continue;
        }
        if (!is_data(l))
            continue;
        const std::string word = lkrn_text::upper(l.substr(0, std::min<std::size_t>(5, l.size())));
        const bool gen = word.starts_with("GEN ");
        if (!word.starts_with("SYMM ") && !gen)
            continue;
        generators = generators || gen;
        std::string text(lkrn_text::trim(l.substr(gen ? 3 : 4)));
        // A magnetic phase's operator may carry its phase factor as a fourth item.
        if (std::count(text.begin(), text.end(), ',') > 2)
            text.erase(text.rfind(','));
        if (!operator_text(text, i, "SYMM", l, ops)) {
            spg = Space_Group_Type{};
            return false;
        }
        at.push_back(i);
    }
    if (ops.empty())
        return true;
    cs::latsym(symbol);
    std::vector<cs::Vec3f> lattice;
    for (int k = 1; k < cs::Lat_Count; ++k)
        lattice.push_back(cs::Lat_Vectors[static_cast<std::size_t>(k)]);
    return group_of_operators(ops, at, centre, lattice, generators ? "GEN" : "SYMM", spg);
}

std::vector<std::string> words_of(std::string_view s) {
    std::vector<std::string> w;
    for (std::size_t i = s.find_first_not_of(' '); i != std::string_view::npos;
         i = s.find_first_not_of(' ', i)) {
        const std::size_t j = std::min(s.find(' ', i), s.size());
        w.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return w;
}

// A magnetic space group given operator by operator (the symbol line with Shubnikov_Key, the
// counts Nsym Cen N_Clat N_Ant under a heading naming N_Clat, the centring and the
// anti-centring vectors under their headings, then one line per operator up to the atom
// heading). The structure takes its crystallographic part: the operators without their time
// reversal, and the anti-centring vectors as translations of the lattice, as the refinement
// program builds the phase's space group. False with the error set at the line at fault.
bool shubnikov_group(Lines lines, int spg_line, int last, Space_Group_Type &spg) {
    spg = Space_Group_Type{};
    int end = spg_line + 1;
    while (end <= last && !contains(detail::line_at(lines, end, Pcr_Line), "Atom"))
        ++end;
    auto find = [&](int from, std::string_view key) {
        for (int i = from; i < end; ++i)
            if (contains(work_line(lines, i, Pcr_Line), key))
                return i;
        return 0;
    };
    const int heading = find(spg_line + 1, "N_Clat");
    if (heading == 0) {
        detail::set_error(" The number of symmetry operators is not provided in the PCR file! ",
                          spg_line, "N_Clat");
        return false;
    }
    const int counts = heading + 1;
    Numbers v{};
    Integers iv{};
    const int nc = counts < end ? count_numbers(work_line(lines, counts, Pcr_Line), v, iv) : 0;
    bool integral = nc >= 4;
    for (int k = 0; k < std::min(nc, 4); ++k)
        integral = integral && v[static_cast<std::size_t>(k)] == static_cast<float>(iv[k]);
    // Each vector and operator takes a line of its own: counts beyond the lines left are wrong.
    const int room = end - counts - 1;
    if (!integral || iv[2] < 0 || iv[3] < 0 || iv[0] > room || iv[2] + iv[3] > room) {
        detail::set_error(" => Nsym Cen N_Clat N_Ant: four counts are wanted, within the block",
                          counts < end ? counts : heading, "N_Clat");
        return false;
    }
    const int nsym = iv[0];
    const int centre = iv[1];
    if (nsym <= 0) {
        detail::set_error(" The number of symmetry operators is not provided in the PCR file! ",
                          counts, "Nsym");
        return false;
    }
    if (centre > 2) {
        detail::set_error(" => Wrong centrosymmetry code Cen (1 or 2)", counts, "Cen");
        return false;
    }
    std::vector<cs::Vec3f> lattice;
    int next = counts + 1;
    auto vectors = [&](std::string_view key, int count, std::string_view missing) {
        if (count == 0)
            return true;
        const int head = find(next, key);
        if (head == 0) {
            detail::set_error(missing, counts, key);
            return false;
        }
        for (int i = head + 1; i <= head + count; ++i) {
            Numbers x{};
            Integers ix{};
            if (i >= end || count_numbers(before_hash(work_line(lines, i, Pcr_Line)), x, ix) != 3) {
                detail::set_error(" => Three numbers of a vector are wanted", std::min(i, last),
                                  key);
                return false;
            }
            lattice.push_back({x[0], x[1], x[2]});
        }
        next = head + count + 1;
        return true;
    };
    if (!vectors("Centring vectors", iv[2],
                 " 'Centring vectors' line is not provided in the PCR file! ") ||
        !vectors("Anti-Centring vectors", iv[3],
                 " 'Anti-Centring vectors' line is not provided in the PCR file! "))
        return false;

    // The first operator line sets the form of all: a leading word, then "x,y,z,sign", or the
    // operator and its magnetic part (and a sign).
    std::vector<std::string> ops;
    std::vector<int> at;
    std::size_t nw = 0;
    for (int i = next; i < end && static_cast<int>(ops.size()) < nsym; ++i) {
        std::string_view l = work_line(lines, i, Pcr_Line);
        if (is_comment(l))
            continue;
        if (ops.empty()) {
            const std::size_t bang = l.find('!');
            if (bang != std::string_view::npos && bang > 0)
                l = l.substr(0, bang);
            nw = words_of(l).size();
            if (nw < 2 || nw > 4) {
                detail::set_error(" Error in Shubnikov operator: " +
                                      std::string(lkrn_text::trim(l)),
                                  i, "operator");
                return false;
            }
        }
        const std::vector<std::string> w = words_of(l);
        std::string text;
        if (nw == 2) {
            const std::size_t blank = l.find(' ');
            const std::string_view rest =
                blank == std::string_view::npos ? std::string_view() : l.substr(blank);
            text = lkrn_text::trim(rest.substr(0, std::min(rest.rfind(','), rest.size())));
        } else if (w.size() > 1) {
            text = w[1];
        }
        if (!operator_text(text, i, "operator", l, ops)) {
            spg = Space_Group_Type{};
            return false;
        }
        at.push_back(i);
    }
    if (static_cast<int>(ops.size()) < nsym) {
        detail::set_error(" => Only " + lkrn_runtime::int_text(static_cast<int>(ops.size())) +
                              " of the " + lkrn_runtime::int_text(nsym) +
                              " Shubnikov operators are given",
                          at.empty() ? counts : at.back(), "Nsym");
        return false;
    }
    return group_of_operators(ops, at, centre, lattice, "operator", spg);
}

} // namespace

namespace detail {

std::vector<std::string> tabs_as_blanks(Lines lines) {
    std::vector<std::string> out(lines.begin(), lines.end());
    for (std::string &l : out)
        std::replace(l.begin(), l.end(), '\t', ' ');
    return out;
}

int pcr_phases(Lines lines, std::size_t width, std::vector<int> &first_lines,
               std::vector<std::string> *names, std::size_t max_phases) {
    first_lines.clear();
    if (names)
        names->clear();
    const int nl = static_cast<int>(lines.size());
    bool multi = false;
    for (int i = 1; i <= nl && !multi; ++i) {
        std::string_view l = work_line(lines, i, width);
        multi = is_data(l) && contains(l, "NPATT ");
    }
    Numbers v{};
    Integers iv{};
    int n = 0;
    if (multi) {
        for (int i = 1; i < nl && n == 0; ++i) {
            if (work_line(lines, i, width).substr(0, 4) != "!Nph")
                continue;
            if (count_numbers(work_line(lines, i + 1, width), v, iv) > 1)
                n = iv[0];
        }
    } else {
        for (int i = 2; i <= nl; ++i) {
            std::string_view l = work_line(lines, i, width);
            if (!is_data(l))
                continue;
            if (count_numbers(l, v, iv) > 3) {
                n = iv[2];
                break;
            }
        }
    }
    if (n <= 0)
        return 0;
    const std::size_t wanted = std::min(static_cast<std::size_t>(n), max_phases);
    bool heading = false;
    for (int i = 1; i <= nl && first_lines.size() < wanted; ++i) {
        std::string_view l = work_line(lines, i, width);
        if (!heading) {
            heading = contains(l, "Data for PHASE");
            continue;
        }
        if (is_name_comment(lines, i))
            continue;
        first_lines.push_back(i);
        if (names)
            names->emplace_back(trim_right(l));
        heading = false;
    }
    // Some phase without its heading: the headings found may be other phases'.
    if (first_lines.size() < wanted)
        phase_name_lines(lines, width, wanted, first_lines, names);
    return n;
}

} // namespace detail

void Read_Pcr_Structure(Lines lines, int n, Cell_Type &cell, Space_Group_Type &spg,
                        Atom_List_Type &atoms, std::optional<char> frame,
                        std::optional<int> phase) {
    atoms = Atom_List_Type{};
    spg = Space_Group_Type{};
    n = std::clamp(n, 0, static_cast<int>(lines.size()));
    // A tab is a blank between the items, as the refinement program reads the file.
    const std::vector<std::string> blanked =
        detail::tabs_as_blanks(lines.first(static_cast<std::size_t>(n)));
    lines = blanked;

    std::vector<int> starts;
    const int nph = detail::pcr_phases(lines, Pcr_Line, starts);
    if (nph <= 0) {
        detail::set_error(" No Phase information was found in this PCR file. Please, check it!", 0,
                          "!Nph");
        return;
    }
    if (nph > Max_Pcr_Phases) {
        detail::set_error(" => Too many phases in this file ", 0, "!Nph");
        return;
    }
    if (static_cast<int>(starts.size()) < nph) {
        detail::set_error(" Locating Phases failed in this PCR. Please, check it!", 0,
                          "Data for PHASE");
        return;
    }
    const int p = phase.value_or(1);
    if (p < 1 || p > nph) {
        detail::set_error(" => Phase number out of range (1 to " + lkrn_runtime::int_text(nph) +
                              "): " + lkrn_runtime::int_text(p),
                          0, "phase");
        return;
    }
    const int first = starts[static_cast<std::size_t>(p - 1)];
    const int last = p < nph ? starts[static_cast<std::size_t>(p)] : n;

    Numbers v{};
    Integers iv{};

    // Cell: the data line after the heading naming alpha and gamma.
    for (int i = first; i <= last; ++i) {
        std::string_view l = work_line(lines, i, Pcr_Line);
        if (!(contains(l, "alpha") && contains(l, "gamma")))
            continue;
        const int at = next_data_line(lines, i, last);
        if (at == 0)
            break;
        if (count_numbers(before_hash(work_line(lines, at, Pcr_Line)), v, iv) != 6) {
            detail::set_error(" => Problems reading Cell Parameters on PCR file", at, "cell");
            return;
        }
        cm::init_err_crys();
        Cell_Type built;
        if (frame)
            cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, built, *frame);
        else
            cm::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, built);
        if (cm::ERR_Crys) {
            detail::set_error(cm::ERR_Crys_Mess, at, "cell");
            return;
        }
        cell = built;
        break;
    }

    // Space group: the text before the "<--Space" mark; without that line the
    // multiplicities could not be computed.
    // A group whose operators no Hermann-Mauguin symbol gives stands on a "HALL" line, the
    // Hall symbol with its origin shift after the word.
    auto hall_line = [&](std::string_view l) {
        const std::string_view t = trim_left(l);
        return t.size() > 5 && lkrn_text::upper(t.substr(0, 5)) == "HALL ";
    };
    int spg_line = 0;
    for (int i = first; i <= last && spg_line == 0; ++i) {
        std::string_view l = work_line(lines, i, Pcr_Line);
        if (is_data(l) && (contains(l, "<--Space") || contains(l, Magnetic_Mark) ||
                           contains(l, Shubnikov_Key) || hall_line(l)))
            spg_line = i;
    }
    if (spg_line == 0) {
        detail::set_error(" => Problems reading Space group on PCR file", 0, "<--Space");
        return;
    }
    if (contains(work_line(lines, spg_line, Pcr_Line), Shubnikov_Key)) {
        if (!shubnikov_group(lines, spg_line, last, spg))
            return;
    } else {
        std::string_view l = work_line(lines, spg_line, Pcr_Line);
        const bool hall = hall_line(l);
        std::string_view s =
            hall ? trim_left(trim_left(l).substr(5))
                 : trim_left(l.substr(0, std::min(l.find("<--Space"), l.find(Magnetic_Mark))));
        if (hall)
            s = s.substr(0, s.find('<'));
        const std::string symbol(
            trim_right(hall ? s : s.substr(0, std::min<std::size_t>(20, s.size()))));
        if (symbol.empty()) {
            detail::set_error(" => Problems reading Space group on PCR file", spg_line, "<--Space");
            return;
        }
        cs::init_err_symm();
        if (hall)
            cs::Set_SpaceGroup(symbol, spg, nullptr, std::nullopt, std::string_view("HAL"));
        else
            cs::Set_SpaceGroup(symbol, spg);
        if (cs::ERR_Symm) {
            detail::set_error(cs::ERR_Symm_Mess, spg_line, "<--Space");
            spg = Space_Group_Type{};
            return;
        }
        if (!hall && !listed_group(lines, spg_line, last, symbol, spg))
            return;
    }

    // Number of atoms: first number within the first five columns after "!Nat".
    int natoms = 0;
    int natoms_line = 0;
    int jbt = 0;
    int jbt_line = 0;
    for (int i = first; i <= last; ++i) {
        const std::string_view h = work_line(lines, i, Pcr_Line);
        if (h.substr(0, 4) != "!Nat")
            continue;
        const int at = next_data_line(lines, i, last);
        if (at > 0) {
            std::string_view l = work_line(lines, at, Pcr_Line);
            count_numbers(l.substr(0, std::min<std::size_t>(5, l.size())), v, iv);
            natoms = iv[0];
            natoms_line = at;
            // The heading's words name the numbers of the line below it.
            std::string words(h.substr(1));
            std::size_t k = 0;
            bool named = false;
            for (std::string w; !named && !lkrn_text::trim(words).empty(); ++k) {
                su::cutst(words, nullptr, &w);
                named = w == "Jbt";
            }
            if (named && count_numbers(l, v, iv) >= static_cast<int>(k)) {
                --k;
                jbt = iv[k];
                jbt_line = at;
            }
        }
        break;
    }
    if (natoms <= 0)
        return;
    // The positions of rigid-body atoms are built from the body's frame by the refinement
    // program: the numbers on their lines are no positions.
    if (std::abs(jbt) == 4) {
        detail::set_error(" => Rigid-body atoms (Jbt 4) are not read from a control file: "
                          "their positions are those the refinement program lists",
                          jbt_line, "Jbt");
        return;
    }
    lkrn_atoms::Allocate_Atom_List(natoms, atoms);

    int heading = 0;
    for (int i = first; i <= last && heading == 0; ++i) {
        std::string_view l = work_line(lines, i, Pcr_Line);
        if (contains(l, "!Atom") && contains(l, "Typ"))
            heading = i;
    }
    if (heading == 0)
        return;
    // Magnetic atoms carry their Mag and Vek numbers ahead of the position, and lines of
    // moments, betas and form factors that begin with a number after their codes line.
    const bool magnetic = [&] {
        const std::string_view h = work_line(lines, heading, Pcr_Line);
        const std::size_t m = h.find(" Mag ");
        return m != std::string_view::npos && contains(h.substr(m), " Vek ");
    }();
    const std::size_t at0 = magnetic ? 2 : 0;

    int found = 0;
    int skip = 0;
    // An atom whose N_t is neither 0 nor 2 is followed by the lines of its form factor or
    // further terms, which begin with a number as the phase's next item does.
    bool own_lines = false;
    std::vector<std::string> words(2);
    for (int i = heading + 1; i <= last; ++i) {
        std::string_view l = work_line(lines, i, Pcr_Line);
        if (!is_data(l))
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        l = before_hash(l);
        // The atoms end where the next item of the phase begins.
        {
            Numbers v1{};
            Integers i1{};
            int n1 = 0;
            su::getnum(l.substr(0, l.find(' ')), v1, i1, n1);
            if (n1 > 0 && !magnetic && !own_lines)
                break;
            if (n1 > 0)
                continue;
        }
        std::string rest(l);
        std::string label;
        std::string type;
        su::cutst(rest, nullptr, &label);
        su::cutst(rest, nullptr, &type);
        const int nv = count_numbers(rest, v, iv);
        if (nv < 5 + static_cast<int>(at0)) {
            skip = 1;
            continue;
        }
        Atom_Type &a = atoms.Atom[static_cast<std::size_t>(found)];
        a.Label = std::string(trim_right(label.substr(0, std::min<std::size_t>(20, label.size()))));
        a.Chem_Symbol = detail::chem_symbol_of(type);
        // The type of a magnetic atom names its magnetic form factor, "M" and the element with
        // its charge (MMN3 for Mn3+): every atom of a magnetic phase (Jbt 1 or 5), those with
        // moments (N_type 1 or 3) of a nuclear and magnetic one (Jbt 10).
        const bool moment = (std::abs(jbt) == 1 || std::abs(jbt) == 5 ||
                             (std::abs(jbt) == 10 && nv >= 8 && (iv[7] == 1 || iv[7] == 3)));
        if (magnetic && moment && type.size() > 1 && lkrn_text::upper(type[0]) == 'M')
            a.Chem_Symbol = detail::chem_symbol_of(std::string_view(type).substr(1));
        a.X = {v[at0], v[at0 + 1], v[at0 + 2]};
        a.Mult = cs::get_multip_pos(a.X, spg);
        a.Biso = v[at0 + 3];
        a.Occ = v[at0 + 4];
        a.Thermal_Kind = "isotr";
        a.U_Kind = "beta";
        skip = 1;
        own_lines = !magnetic && nv >= 8 && iv[7] != 0 && iv[7] != 2;
        if (!magnetic && iv[7] == 2) {
            // The betas stand on the data line after the codes line: the refinement program
            // passes over the comment and blank lines between them.
            const int codes = next_data_line(lines, i, n);
            const int betas = codes > 0 ? next_data_line(lines, codes, n) : 0;
            if (betas == 0) {
                detail::set_error(" => Atom " + a.Label + ": no line with its betas on PCR file", i,
                                  "N_t");
                atoms.Natoms = found;
                atoms.Atom.resize(static_cast<std::size_t>(found));
                return;
            }
            Numbers b{};
            Integers ib{};
            count_numbers(detail::line_at(lines, betas), b, ib);
            a.Thermal_Kind = "aniso";
            std::copy(b.begin(), b.begin() + 6, a.U.begin());
            skip = 3;
        }
        ++found;
        if (found == natoms)
            return;
    }
    // Fewer atom lines than the count: keep those read and say so.
    detail::set_error(" => Only " + lkrn_runtime::int_text(found) + " of " +
                          lkrn_runtime::int_text(natoms) + " atoms were found on PCR file",
                      natoms_line, "!Nat");
    atoms.Natoms = found;
    atoms.Atom.resize(static_cast<std::size_t>(found));
}

} // namespace lkrn_structure_files

// The MOLE/MOLEX block readers: one molecule from an open unit or from a range of
// file lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "library/foundation/string_util.h"
#include "library/molecules/molecules.h"
#include "library/molecules/molecules_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"

namespace lkrn_molecules {

namespace {

using lkrn_string_utilities::getnum;
using lkrn_string_utilities::getword;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

// Both line sources cut to this length, so text beyond it never reaches the parser.
constexpr std::size_t Line_Length = 150;
constexpr std::size_t Word_Length = 20;
// Ten words and numbers are read; one slot more tells a longer line.
constexpr std::size_t Slots = 10;

// Holds all that differs between the two readers, so that read_block can serve both: the two
// messages for a missing block or a bad header, and whether Z-matrix torsions are folded into one
// turn.
struct Reader_Texts {
    std::string_view not_found;
    std::string_view instruction;
    bool fold_torsion;
};

constexpr Reader_Texts Unit_Texts{
    "Molecule not found in file! ",
    "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in file! ", true};
constexpr Reader_Texts Lines_Texts{
    "Not found Molecule",
    "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ", false};

// The next raw line, already cut or padded to 150 characters and left-adjusted;
// false when none is left.
using Next_Line = std::function<bool(std::string &)>;

// Without a '!' find gives npos, and substr then returns the whole line.
std::string cut_comment(std::string_view line) {
    const std::size_t bang = line.find('!');
    return std::string(line.substr(0, bang));
}

// Skips lines that begin with '!' and strips trailing comments from the one it returns. Testing
// the first character is enough because lines arrive left-adjusted. A blank line is not skipped:
// it reaches the caller, which sees no words or numbers in it.
bool next_item_line(const Next_Line &next, std::string &line) {
    do {
        if (!next(line))
            return false;
    } while (!line.empty() && line[0] == '!');
    line = cut_comment(line);
    return true;
}

struct Words {
    std::array<std::string, Slots + 1> w;
    int n = 0;
};

// Words longer than 20 characters are cut after the split. The loop is bounded by the array as
// well as by n.
void split_words(std::string_view line, Words &words) {
    getword(line, words.w, words.n);
    for (int i = 0; i < words.n && i < static_cast<int>(words.w.size()); ++i) {
        auto &s = words.w[static_cast<std::size_t>(i)];
        if (s.size() > Word_Length)
            s = std::string(trim_right(std::string_view(s).substr(0, Word_Length)));
    }
}

// Each number is held both as a real in v and as an integer in iv: coordinates are taken from v,
// atom counts and connectivity references from iv.
struct Numbers {
    std::array<float, Slots + 1> v{};
    std::array<int, Slots + 1> iv{};
    int n = 0;
};

void read_numbers(std::string_view line, Numbers &num) {
    getnum(line, num.v, num.iv, num.n);
}

// An atom may refer only to atoms before it, since a Z-matrix is built up in order. Atom 3 needs
// two references and later atoms three: {2, 1, 0} passes for i = 3, but {3, 2, 0} fails for i = 4.
// Atom 2 passes with zeros, and read_block fills in its reference for a Z-matrix.
bool references_ok(const Ints3 &c, int i) {
    for (int r : c)
        if (r >= i)
            return false;
    if (i == 3)
        return c[0] != 0 && c[1] != 0;
    if (i >= 4)
        return c[0] != 0 && c[1] != 0 && c[2] != 0;
    return true;
}

// Nine digits at most keep the value at or below 999999999, which fits a 32-bit int. "+12" passes;
// "1.0", "1e3" and a lone sign do not, although a number reader could take the first two.
bool is_integer_word(std::string_view w) {
    std::size_t k = (!w.empty() && (w[0] == '-' || w[0] == '+')) ? 1 : 0;
    if (k == w.size() || w.size() - k > 9)
        return false;
    for (; k < w.size(); ++k)
        if (w[k] < '0' || w[k] > '9')
            return false;
    return true;
}

void fail(std::string_view text) {
    detail::set_error(text);
}

std::string with_name(std::string_view text, const Molecule_Type &m) {
    return std::string(text) + std::string(trim_right(m.Molecule_Name));
}

// A line of exactly k numbers into out[0..k-1]; false otherwise.
template <std::size_t K>
bool numbers_line(const Next_Line &next, std::array<float, K> &out, bool &run_out) {
    std::string line;
    // run_out tells the end of the input from a line with the wrong number of values, so that
    // callers can choose between two messages. In both cases out is left as it was.
    run_out = false;
    if (!next_item_line(next, line)) {
        run_out = true;
        return false;
    }
    Numbers num;
    read_numbers(line, num);
    if (num.n != static_cast<int>(K))
        return false;
    for (std::size_t i = 0; i < K; ++i)
        out[i] = num.v[i];
    return true;
}

// Bytes of one atom over the per-atom arrays of a molecule (two texts, some 20 numbers and
// the bond lists), rounded up.
constexpr std::uint64_t Atom_Bytes = 256;

// Parses one block in the order of its lines: the header, for MOLEX the placement and thermal
// lines, then one line per atom, each followed by a line of codes when marked. The first error
// sets the message and stops the parse, leaving in the molecule what was read so far. Both public
// readers drop the return value, so their callers learn of a failure from the module's error
// state.
bool read_block(const Next_Line &file_line, const Reader_Texts &texts, Molecule_Type &molecule) {
    constexpr std::string_view Info = "Error reading Molecule information! ";
    // A tab parts the words of a block line as a blank: the list-directed reads of the same
    // files take it so, and a label joined to its symbol and x would shift every coordinate.
    const Next_Line next = [&file_line](std::string &l) {
        if (!file_line(l))
            return false;
        std::replace(l.begin(), l.end(), '\t', ' ');
        return true;
    };
    std::string line;
    for (;;) {
        // Lines before the header are passed over whatever they hold. The match is on the first
        // four characters in either case, so any word that starts with MOLE opens a block.
        if (!next(line)) {
            fail(texts.not_found);
            return false;
        }
        if (lkrn_text::upper(std::string_view(line).substr(0, 4)) == "MOLE")
            break;
    }
    const bool extended = lkrn_text::upper(std::string_view(line).substr(0, 5)) == "MOLEX";
    line = std::string(trim_right(cut_comment(line)));

    Words words;
    split_words(line, words);
    // The header is exactly keyword, count, name and coordinate kind; a name with a blank in it
    // would make five words and is refused.
    if (words.n != 4) {
        fail(texts.instruction);
        return false;
    }
    const std::string &count_word = words.w[1];
    Numbers num;
    read_numbers(count_word, num);
    // The atom arrays are sized from the count before the atoms are read: a count the memory
    // cannot hold (MOLE 999999999) is refused as a count that cannot be read.
    if (!is_integer_word(count_word) || num.n != 1 || num.iv[0] <= 0 ||
        !lkrn_runtime::memory_allows(lkrn_runtime::array_bytes({num.iv[0]}, Atom_Bytes))) {
        fail("Error reading the number of atoms in a molecule: " + line);
        return false;
    }
    const int n = num.iv[0];
    // The atom arrays get their size here, so this has to come before the loop that indexes them
    // by atom.
    Reset_Molecule(molecule, n);
    molecule.Molecule_Name = words.w[2];
    // Only the first letter counts, in either case, so "cart" and "C" choose the same kind.
    switch (lkrn_text::upper(words.w[3].empty() ? ' ' : words.w[3][0])) {
    case 'C':
        molecule.Coordinates_Type = 'C';
        break;
    case 'F':
        molecule.Coordinates_Type = 'F';
        break;
    case 'S':
        molecule.Coordinates_Type = 'S';
        break;
    case 'Z':
        molecule.Coordinates_Type = 'Z';
        break;
    default:
        fail("Coordinates Type for Molecule Unknown! ");
        return false;
    }
    // These values stand for a plain MOLE block; a MOLEX block replaces them from its extra lines.
    molecule.Thermal_Type = "   ";
    molecule.In_Crystal = false;
    molecule.Euler_Defined = false;

    if (extended) {
        const std::string position_message =
            with_name("Error reading the position and angles of the molecule: ", molecule);
        if (!next_item_line(next, line)) {
            fail(Info);
            return false;
        }
        split_words(line, words);
        // The eight words are three centre coordinates, three angles, the rotation letter and the
        // thermal type.
        if (words.n != 8) {
            fail(position_message);
            return false;
        }
        for (std::size_t g = 0; g < 2; ++g) {
            // Words 0 to 2 give the centre and words 3 to 5 the orientation. Each group is joined
            // again and parsed by itself, which keeps the two text words at the end away from the
            // number reader.
            const std::string joined =
                words.w[3 * g] + "   " + words.w[3 * g + 1] + "   " + words.w[3 * g + 2];
            read_numbers(joined, num);
            if (num.n != 3) {
                fail(position_message);
                return false;
            }
            Vec3 &target = g == 0 ? molecule.Centre : molecule.Orientation;
            target = Vec3{num.v[0], num.v[1], num.v[2]};
        }
        molecule.Rotation_Type = lkrn_text::upper(words.w[6].empty() ? ' ' : words.w[6][0]);
        // Padding to three characters makes the tests of positions 0, 1 and 2 below valid for a
        // short word: "T" becomes "T" and two blanks.
        molecule.Thermal_Type =
            lkrn_text::fit(lkrn_text::upper(std::string_view(words.w[7]).substr(0, 3)), 3);

        std::array<float, 6> six{};
        bool run_out = false;
        if (!numbers_line(next, six, run_out)) {
            fail(run_out ? std::string(Info) : position_message);
            return false;
        }
        molecule.Centre_Mult = Vec3{six[0], six[1], six[2]};
        molecule.Orientation_Mult = Vec3{six[3], six[4], six[5]};
        molecule.In_Crystal = true;
        // Any letter other than 'E' is stored as 'P'. This has to precede the matrix call, which
        // takes the letter to interpret the three angles.
        if (molecule.Rotation_Type != 'E')
            molecule.Rotation_Type = 'P';
        Get_Euler_Matrix(molecule.Rotation_Type, molecule.Orientation[0], molecule.Orientation[1],
                         molecule.Orientation[2], molecule.Euler_Matrix);
        molecule.Euler_Defined = true;

        struct Tensor_Lines {
            char letter;
            Reals6 *value;
            Reals6 *mult;
            std::string_view value_message;
            std::string_view code_message;
        };
        // Position matters as well as letter: T is looked for in the first place, L in the second
        // and S in the third. Each one found takes a line of values and then a line of codes, so
        // "TLS" reads six lines and "T" reads two.
        const Tensor_Lines tensors[2] = {
            {'T', &molecule.T_Tensor, &molecule.T_Mult,
             "Error reading the tensor T of the molecule: ",
             "Error reading the codes of tensor T of the molecule: "},
            {'L', &molecule.L_Tensor, &molecule.L_Mult,
             "Error reading the tensor L of the molecule: ",
             "Error reading the codes of the tensor L of the molecule: "}};
        for (std::size_t t = 0; t < 2; ++t) {
            if (molecule.Thermal_Type[t] != tensors[t].letter)
                continue;
            if (!numbers_line(next, *tensors[t].value, run_out)) {
                fail(run_out ? std::string(Info) : with_name(tensors[t].value_message, molecule));
                return false;
            }
            if (!numbers_line(next, *tensors[t].mult, run_out)) {
                fail(run_out ? std::string(Info) : with_name(tensors[t].code_message, molecule));
                return false;
            }
        }
        if (molecule.Thermal_Type[2] == 'S') {
            std::array<float, 9> nine{};
            if (!numbers_line(next, nine, run_out)) {
                fail(run_out ? std::string(Info)
                             : with_name("Error reading the tensor S of the molecule: ", molecule));
                return false;
            }
            // The nine values fill the tensor row by row: k = 5 goes to row 1, column 2.
            for (std::size_t k = 0; k < 9; ++k)
                molecule.S_Tensor(k / 3, k % 3) = nine[k];
            if (!numbers_line(next, nine, run_out)) {
                fail(run_out ? std::string(Info)
                             : with_name("Error reading the code of tensor S of the molecule: ",
                                         molecule));
                return false;
            }
            for (std::size_t k = 0; k < 9; ++k)
                molecule.S_Mult(k / 3, k % 3) = nine[k];
        }
    }

    // Starts as true and is cleared by the first atom whose references do not hold. That happens
    // only for coordinates other than 'Z'; in a Z-matrix such references are an error.
    molecule.Connect_Defined = true;
    const std::string atoms_message =
        with_name("Error reading the atoms in the molecule: ", molecule);
    // Atoms are numbered from 1 here because the references in the file are, while the arrays are
    // indexed by ii from 0.
    for (int i = 1; i <= n; ++i) {
        const auto ii = static_cast<std::size_t>(i - 1);
        if (!next_item_line(next, line)) {
            fail(Info);
            return false;
        }
        // The label and the symbol are cut from the front first, so that rest holds just the
        // numbers and perhaps the VARY mark.
        std::string rest = line;
        std::string word;
        lkrn_string_utilities::cutst(rest, nullptr, &word);
        molecule.Atom_Label[ii] = std::string(trim_right(std::string_view(word).substr(0, 20)));
        lkrn_string_utilities::cutst(rest, nullptr, &word);
        molecule.Atom_Symbol[ii] = std::string(trim_right(std::string_view(word).substr(0, 4)));
        // A blank line stands where an atom is expected; read as one it would be an atom of no
        // species at the origin, and the block would lose its real last atom.
        if (molecule.Atom_Symbol[ii].empty()) {
            fail(atoms_message +
                 (molecule.Atom_Label[ii].find_first_not_of(" \t\r") == std::string::npos
                      ? ": a blank line stands in place of atom " + lkrn_runtime::int_text(i)
                      : ": atom \"" + molecule.Atom_Label[ii] + "\" has no chemical symbol"));
            return false;
        }

        split_words(rest, words);
        if (words.n > static_cast<int>(Slots)) {
            fail(atoms_message);
            return false;
        }
        bool marked = false;
        if (words.n > 0) {
            const std::string &last = words.w[static_cast<std::size_t>(words.n - 1)];
            // The mark is recognised by its first four letters in either case, and only as the
            // last word of the line.
            if (lkrn_text::upper(trim_left(last).substr(0, 4)) == "VARY") {
                marked = true;
                // The mark is removed before the numbers are read: "0.1 0.2 0.3 VARY" leaves "0.1
                // 0.2 0.3". kept is a view into rest, so the shortened text is built as a new
                // string before it replaces rest.
                const std::string_view kept = trim_right(rest);
                const std::size_t blank = kept.rfind(' ');
                if (blank == std::string_view::npos) {
                    fail("Error reading Molecule information (II)! ");
                    return false;
                }
                rest = std::string(kept.substr(0, blank));
            }
        }
        read_numbers(rest, num);
        // The number reader's count alone would not say what stopped it; this finds the offending
        // word so that the message can quote it.
        if (const std::string bad = lkrn_runtime::first_non_number(rest, num.n); !bad.empty()) {
            fail(atoms_message + ": \"" + bad + "\" is not a number");
            return false;
        }
        // A value past the range of a real (1e40) would reach every form and file of the
        // molecule as an infinity.
        const auto finite = [&] {
            for (int k = 0; k < num.n; ++k)
                if (!std::isfinite(num.v[static_cast<std::size_t>(k)]))
                    return false;
            return true;
        };
        // At most eight numbers are allowed: three coordinates, three references, Biso and
        // occupancy. The count is tested first, so finite() runs only when its indices lie within
        // v.
        if (num.n >= 9 || !finite()) {
            fail(atoms_message);
            return false;
        }
        Vec3 &c = molecule.Atom_Coord[ii];
        Ints3 &r = molecule.Atom_Connect[ii];
        // Values left out at the end of the line take defaults: zero for coordinates and
        // references, 0.5 for Biso and 1.0 for occupancy. The line "0.1 0.2 0.3 1 2 3 1.5" thus
        // sets Biso to 1.5 and leaves the atom fully occupied.
        c = Vec3{};
        r = Ints3{};
        for (int k = 0; k < num.n && k < 3; ++k)
            c[static_cast<std::size_t>(k)] = num.v[static_cast<std::size_t>(k)];
        for (int k = 3; k < num.n && k < 6; ++k)
            r[static_cast<std::size_t>(k - 3)] = num.iv[static_cast<std::size_t>(k)];
        molecule.Atom_Biso[ii] = num.n >= 7 ? num.v[6] : 0.5f;
        molecule.Atom_Occ[ii] = num.n >= 8 ? num.v[7] : 1.0f;

        if (molecule.Coordinates_Type == 'Z') {
            // The second atom of a Z-matrix can refer only to atom 1, so the reference may be
            // omitted in the file.
            if (i == 2 && r[0] == 0 && r[1] == 0 && r[2] == 0)
                r[0] = 1;
            if (texts.fold_torsion) {
                // One turn is added or taken away: 270 becomes -90 and -190 becomes 170. A value
                // more than one turn out stays outside the range.
                if (c[2] > 180.0f)
                    c[2] -= 360.0f;
                if (c[2] < -180.0f)
                    c[2] += 360.0f;
            }
            if (!references_ok(r, i)) {
                fail("The Z-matrix connectivity is wrong: " + std::string(trim_right(rest)));
                return false;
            }
        } else if (!references_ok(r, i)) {
            molecule.Connect_Defined = false;
        }

        // The codes are zero unless the atom carries the mark and the next line supplies them.
        molecule.Atom_Coord_Mult[ii] = Vec3{};
        molecule.Atom_Biso_Mult[ii] = 0.0f;
        molecule.Atom_Occ_Mult[ii] = 0.0f;
        if (marked) {
            const std::string codes_message = with_name(
                "Error reading the refinement codes of atoms in the molecule: ", molecule);
            if (!next_item_line(next, line)) {
                fail(codes_message);
                return false;
            }
            read_numbers(line, num);
            // Three codes belong to the coordinates; five add those of Biso and occupancy, in that
            // order. Four would leave the last one ambiguous and are refused.
            if (num.n != 3 && num.n != 5) {
                fail(codes_message);
                return false;
            }
            molecule.Atom_Coord_Mult[ii] = Vec3{num.v[0], num.v[1], num.v[2]};
            if (num.n == 5) {
                molecule.Atom_Biso_Mult[ii] = num.v[3];
                molecule.Atom_Occ_Mult[ii] = num.v[4];
            }
        }
    }
    return true;
}

} // namespace

// The molecule and the error state are cleared before reading, so afterwards the flag speaks of
// this block alone. The unit is left after the last record taken.
void Read_Molecule_Unit(int unit, Molecule_Type &molecule) {
    detail::empty_molecule(molecule);
    init_err_molec();
    const Next_Line next = [unit](std::string &line) {
        std::string record;
        if (lkrn_runtime::read_record(unit, record) != 0)
            return false;
        // The record is cut before it is left-adjusted, so leading blanks count towards the 150
        // characters; Read_Molecule_Lines adjusts first and cuts afterwards.
        line = std::string(trim_left(lkrn_text::fit(record, Line_Length)));
        return true;
    };
    read_block(next, Unit_Texts, molecule);
}

void Read_Molecule_Lines(std::span<const std::string> lines, int &n_ini, int n_end,
                         Molecule_Type &molecule) {
    detail::empty_molecule(molecule);
    init_err_molec();
    // The first line examined is n_ini itself; n_ini then follows every line taken.
    int current = n_ini < 1 ? 1 : n_ini;
    bool first = true;
    const int last = std::min(n_end, static_cast<int>(lines.size()));
    const Next_Line next = [&](std::string &line) {
        // The step forward comes before the read, except on the first call, so that current names
        // the line just taken when read_block returns.
        if (!first)
            ++current;
        first = false;
        if (current > last) {
            // past the lines given counts as past n_end
            current = std::max(current, n_end + 1);
            return false;
        }
        const std::string_view raw = lines[static_cast<std::size_t>(current - 1)];
        line = std::string(trim_right(lkrn_text::fit(trim_left(raw), Line_Length)));
        return true;
    };
    read_block(next, Lines_Texts, molecule);
    n_ini = current;
}

} // namespace lkrn_molecules

/*
 * Turns the command file into settings, one command a line, until "end", the end of the file or
 * the first failure. next_line cleans each record, command picks the routine by the first four
 * lower-case letters, and that routine checks its words with numbers_of and readable before it
 * stores values and raises its flag. A failure is recorded through fail, and the loop in
 * Read_Fourier_Commands stops on F.Error, so routines just return after it. Reflection and atom
 * files named here are opened at once on their units. Values that depend on several commands, such
 * as site occupancies, are settled after the loop.
 */
#include "tools/fourier/fourier.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "library/foundation/messages.h"
#include "library/foundation/string_util.h"
#include "library/runtime/finite_check.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tools/fourier/fourier_detail.h"

namespace lkrn_fourier {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace cs = lkrn_crystallographic_symmetry;
using detail::fail;

// The table holds kind - 1, so kind 4, which "four patt fosq" sets, gives "Patterson (Fo) ". A
// kind outside 1..6 gives 15 blanks, which keeps the width for the caller.
std::string Map_Kind_Name(int kind) {
    static const std::array<const char *, 6> names = {"Fourier Fo     ", "Fourier Fc     ",
                                                      "Differ. (Fo-Fc)", "Patterson (Fo) ",
                                                      "Patterson (Fc) ", "Fourier (A,B)  "};
    return kind >= 1 && kind <= 6 ? names[static_cast<std::size_t>(kind - 1)]
                                  : std::string(15, ' ');
}

namespace {

// The numbers at the start of a text, both as reals and as integers; only the first n entries of v
// and i count.
struct Numbers {
    std::array<float, 15> v{};
    std::array<int, 15> i{};
    int n = 0;
    // A word read as a number that is none ("e5", "1.2.3"), else the word that stopped the
    // numbers (blank for a "!" comment).
    std::string not_number, next;
};

Numbers numbers_of(std::string_view text) {
    Numbers r;
    su::getnum(text, r.v, r.i, r.n);
    r.not_number = rt::first_non_number(text, r.n);
    // Walks the words again to the one just after the n numbers: "1 2 abc" has n = 2, so the third
    // pass stores "abc" in next. A text that ends with its numbers leaves next empty.
    std::string_view rest = text;
    for (int k = 0; k <= r.n; ++k) {
        rest = lkrn_text::trim_left(rest);
        const std::string_view word = rest.substr(0, rest.find_first_of(" \t"));
        if (k == r.n && !word.starts_with('!'))
            r.next = std::string(word);
        rest.remove_prefix(word.size());
    }
    return r;
}

// The values of a command that takes up to `most` numbers: a number past the range of a real
// (1e40), a word that is no number or one that stands where a value goes is no value to take
// (the defaults of a missing one would stand in for it silently).
bool readable(const Numbers &n, int most) {
    for (int k = 0; k < n.n; ++k)
        if (!std::isfinite(n.v[static_cast<std::size_t>(k)]))
            return false;
    // The word after the numbers matters only while values may still follow. With most = 4, "0.1
    // 0.2 0.3 x" is refused, but a note after a fourth number is let through.
    return n.not_number.empty() && (n.n >= most || n.next.empty());
}

// Why a count is refused: getnum's integer of it would be another count than the one written.
std::string count_reason(const std::string &word) {
    return ": \"" + word + "\" is not an integer from -2147483648 to 2147483647 in digits";
}

// The text after the first blank-separated word, left-adjusted.
std::string after_word(std::string_view s) {
    // Only a blank ends a word here; tabs count because next_line has turned them into blanks. A
    // line of one word gives an empty text, which callers see as no arguments.
    s = lkrn_text::trim_left(s);
    const std::size_t b = s.find(' ');
    return b == std::string_view::npos ? std::string() : std::string(lkrn_text::trim(s.substr(b)));
}

// A "." in a folder's name is no extension.
bool has_extension(const std::string &name) {
    // The search starts after the last slash: "maps.d/run" has no extension, "maps.d/run.map" has
    // one.
    const std::size_t slash = name.find_last_of('/');
    return name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

std::string first_word(std::string_view s) {
    s = lkrn_text::trim_left(s);
    return std::string(s.substr(0, s.find(' ')));
}

// The first four characters, blank-padded.
std::string key4(std::string_view s) {
    return lkrn_text::fit(s, 4);
}

// A word that reads as a number is no atom label.
bool is_number(std::string_view word) {
    // ERR_String is shared state, so it is read right after the parse, before another call can
    // change it.
    const Numbers n = numbers_of(word);
    return n.n == 1 && !su::ERR_String;
}

// One line of the command file, with its lower-case copy; false at the end of the file.
bool next_line(Fourier_Settings &F, std::string &line, bool &failed) {
    // The return value alone does not tell the end of the file from a read error; failed does, so
    // callers that accept an end must look at it.
    failed = false;
    std::string rec;
    const int ios = rt::read_record(Unit_Input, rec);
    if (ios == rt::IOSTAT_END)
        return false;
    // Counted before the error check, so a record that cannot be read is reported under its own
    // line number. Matrix rows read by tran_line pass through here too and keep the count right.
    ++F.Reading_Line;
    if (ios != 0) {
        failed = true;
        return false;
    }
    // A tab outside a quoted name is a blank: the commands' numbers are words between blanks.
    bool quoted = false;
    for (char &c : rec) {
        if (c == '"')
            quoted = !quoted;
        else if (c == '\t' && !quoted)
            c = ' ';
    }
    // A File command keeps its whole name: folders run past the other commands' 80 columns.
    // A title keeps its 80 characters past them too, as denscope writes it after " Title  ".
    const std::string_view whole = lkrn_text::trim(rec);
    const std::string key = lkrn_text::lower(whole.substr(0, 4));
    // The 80 columns are counted on the record before it is trimmed, so leading blanks use them
    // up: a line indented by 10 keeps 70 characters of its command.
    line = key == "file" || key == "titl"
               ? std::string(whole)
               : std::string(lkrn_text::trim(rec.substr(0, std::min<std::size_t>(rec.size(), 80))));
    return true;
}

void new_atom(Fourier_Settings &F, const std::string &label, const Numbers &n) {
    lkrn_atoms::Atom_Type a;
    lkrn_atoms::Init_Atom(a);
    a.Label = label;
    lkrn_scattering_tables::Get_Chem_Symbol(label, a.Chem_Symbol);
    a.X = {n.v[0], n.v[1], n.v[2]};
    a.Active = true;
    // With three coordinates and no occupancy, zero marks the value as open; Read_Fourier_Commands
    // fills it from the site multiplicity once the space group is known.
    if (n.n == 3)
        a.Occ = 0.0f;
    else if (n.n == 4)
        a.Occ = n.v[3];
    F.Atoms.Atom.push_back(a);
    // Natoms must follow the vector's size, as atom_line checks its limit against Natoms.
    F.Atoms.Natoms = static_cast<int>(F.Atoms.Atom.size());
}

void atom_line(Fourier_Settings &F, const std::string &line) {
    const std::string rest = after_word(line);
    const std::string label = first_word(rest).substr(0, 4);
    // Raised before any check, so that a later "file atom" command is refused.
    F.Flags[Flag_Atom] = 1;
    // Catches a forgotten label: in "atom 0.1 0.2 0.3" the first coordinate would otherwise be
    // taken as the name. The label keeps at most four characters, while the coordinates start
    // after the whole word.
    if (label.empty() || is_number(label)) {
        fail(F, "Name of the atom not found");
        return;
    }
    const Numbers n = numbers_of(after_word(rest));
    if (n.n < 3 || !readable(n, 4)) {
        fail(F, "Coordinates of the atom are wrong");
        return;
    }
    // Too many atoms is no failure: the message goes to the listing, the atom is dropped and the
    // run goes on with the first 800.
    if (F.Atoms.Natoms >= Max_Atoms) {
        lkrn_console_messages::Info_Message(
            "You have exceeded the maximum number of atoms, skipping...", Unit_Listing);
        return;
    }
    new_atom(F, label, n);
}

// Sets the map kind from the word after "four"; a Patterson map needs a second word, "fosq" or
// "fcsq". Each wrong choice returns early, so Flag_Four is raised only for a complete command.
void four_line(Fourier_Settings &F, const std::string &low) {
    const std::string rest = after_word(low);
    const std::string kind = key4(rest);
    if (kind == "fobs") {
        F.Map_Kind = 1;
        const std::string opts = rest;
        F.Msf = opts.find("msf") != std::string::npos;
        F.Sflist = opts.find("sflist") != std::string::npos;
        const std::size_t m = opts.find("mem");
        if (m != std::string::npos) {
            F.Mem = true;
            // Everything after "mem" is taken as the file name, so this option has to come last on
            // the line.
            F.Mem_File = std::string(lkrn_text::trim(opts.substr(m + 3)));
            if (!rt::file_exists(F.Mem_File)) {
                fail(F, "File with Maximum Entropy Density doesn't exist!");
                return;
            }
        }
    } else if (kind == "fcal") {
        F.Map_Kind = 2;
    } else if (kind == "diff") {
        F.Map_Kind = 3;
    } else if (kind == "patt") {
        const std::string sq = key4(after_word(rest));
        if (sq == "fosq")
            F.Map_Kind = 4;
        else if (sq == "fcsq")
            F.Map_Kind = 5;
        else {
            fail(F, "Patterson type wrong");
            return;
        }
    } else if (kind == "aabb" || kind == "user") {
        F.Map_Kind = 6;
    } else {
        fail(F, "Fourier Synthesis Type Wrong");
        return;
    }
    F.Flags[Flag_Four] = 1;
}

// Reads the matrix in one of three layouts: nine numbers on the command line, three there and two
// more lines, or none there and three lines. Other counts fail. Without "matr" only the flag is
// raised and the matrix stays as it was.
void tran_line(Fourier_Settings &F, const std::string &low) {
    F.Flags[Flag_Tran] = 1;
    const std::string rest = after_word(low);
    if (key4(rest) != "matr")
        return;
    const Numbers n = numbers_of(after_word(rest));
    if (!readable(n, 9)) {
        fail(F, "In U transformation matrix");
        return;
    }
    auto &U = F.Transformation;
    int row = 0;
    if (n.n == 9) {
        // Row by row: the sixth number, v[5], goes to U(1, 2).
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t c = 0; c < 3; ++c)
                U(r, c) = n.v[3 * r + c];
        return;
    }
    if (n.n == 3) {
        for (std::size_t c = 0; c < 3; ++c)
            U(0, c) = n.v[c];
        row = 1;
    } else if (n.n != 0) {
        fail(F, "In U transformation matrix");
        return;
    }
    // Starts at row 1 when the command line gave the first row, else at row 0. The rows must
    // follow directly, since a blank or comment line does not hold three numbers and fails.
    // Reading them here also keeps the main loop from taking them for commands.
    for (; row < 3; ++row) {
        std::string next;
        bool failed = false;
        if (!next_line(F, next, failed)) {
            fail(F, "Reading the Matrix...");
            return;
        }
        const Numbers m = numbers_of(next);
        if (m.n != 3 || !readable(m, 3)) {
            fail(F, "Invalid format for transformation U matrix");
            return;
        }
        for (std::size_t c = 0; c < 3; ++c)
            U(static_cast<std::size_t>(row), c) = m.v[c];
    }
}

void refl_line(Fourier_Settings &F, const std::string &low) {
    const std::string rest = after_word(low);
    const std::string kw = key4(rest);
    const Numbers n = numbers_of(after_word(rest));
    if (kw == "sran") {
        if (n.n != 2 || !readable(n, 2)) {
            fail(F, "You must write the values for (Smax-Smin) range");
            return;
        }
        // The two limits may come in either order: "sran 0.6 0.1" gives smin 0.1 and smax 0.6.
        // Limits set by separate "smin" and "smax" commands are not compared here.
        F.smin = std::min(n.v[0], n.v[1]);
        F.smax = std::max(n.v[0], n.v[1]);
        F.Smin_Given = F.Smax_Given = true;
    } else if (kw == "smax") {
        if (n.n != 1 || !readable(n, 1)) {
            fail(F, "Write the value for Smax");
            return;
        }
        F.smax = n.v[0];
        F.Smax_Given = true;
    } else if (kw == "smin") {
        if (n.n != 1 || !readable(n, 1)) {
            fail(F, "Write the value for Smin");
            return;
        }
        F.smin = n.v[0];
        F.Smin_Given = true;
    } else if (kw == "sigm") {
        if (n.n != 1 || !readable(n, 1)) {
            fail(F, "Write the value for Sigma");
            return;
        }
        F.Sigma_Cut = n.v[0];
    } else {
        fail(F, "In reflections limits");
        return;
    }
    F.Flags[Flag_Refl] = 1;
}

void form_line(Fourier_Settings &F, const std::string &low) {
    std::array<std::string, 15> words;
    int nw = 0;
    su::getword(after_word(low), words, nw);
    if (nw <= 0) {
        fail(F, "You are using an incorrect format for reading data...");
        return;
    }
    // Clears the columns of an earlier "form" command, so a quantity not named now counts as
    // absent.
    F.Columns.fill(0);
    // The order must match the Column enum, because the place of a key is the index into Columns.
    // Two characters decide, so "fobs" counts as "fo" and "sigma" as "si", while the padded "h "
    // takes the single letter alone.
    static const std::array<const char *, 9> keys = {"h ", "k ", "l ", "fo", "fc",
                                                     "si", "ph", "a ", "b "};
    for (int w = 0; w < nw; ++w) {
        const std::string two = lkrn_text::fit(words[static_cast<std::size_t>(w)], 2);
        const auto it = std::find(keys.begin(), keys.end(), two);
        if (it == keys.end()) {
            fail(F, "In the format instructions");
            return;
        }
        // Positions are 1-based: "form h k l fo sigma" gives columns 1, 2, 3, 4 for h, k, l, Fo
        // and 5 for sigma, with 0 for the rest. A quantity named twice keeps its last position.
        F.Columns[static_cast<std::size_t>(it - keys.begin())] = w + 1;
    }
    F.Flags[Flag_Form] = 1;
}

// On success the unit stays open for the routine that reads the file later; an empty or missing
// name fails before any open is tried.
void open_named(Fourier_Settings &F, const std::string &name, int unit, std::string_view what) {
    if (name.empty() || !rt::file_exists(name) ||
        rt::open_unit(unit, name, {rt::Status::Old, rt::Action::Read}) != 0)
        fail(F, std::string(what) + name);
}

void file_line(Fourier_Settings &F, const std::string &line, const std::string &low) {
    const std::string kw = key4(after_word(low));
    // The name comes from the line as written; one that holds blanks stands in quotes.
    const std::string name = su::first_name_word(after_word(after_word(line)));
    int &state = F.Flags[Flag_File_State];
    if (kw == "bin ") {
        // Without a name the binary file set earlier stays, and the command only asks for the map.
        if (!name.empty())
            F.Binary_File = has_extension(name) ? name : name + ".bin";
        F.Flags[Flag_Bin] = 1;
    } else if (kw == "fou ") {
        // Adds the reflection file to what is known: state 2 (atoms) becomes 3 (both), 0 becomes
        // 1. The "atom" branch does the same the other way round, so the order of the two commands
        // does not matter.
        state = state == 2 || state == 3 ? 3 : 1;
        F.Reflection_File = name;
        open_named(F, name, Unit_Reflections, "Opening the HKL - F's Data File: ");
    } else if (kw == "atom") {
        if (F.Flags[Flag_Atom] != 0) {
            fail(F, "Atom command incompatible with atoms file");
            return;
        }
        state = state == 1 || state == 3 ? 3 : 2;
        F.Atom_File = name;
        open_named(F, name, Unit_Atoms, "Opening the ATM Data File: ");
    } else {
        fail(F, "In File command...");
    }
}

void list_line(Fourier_Settings &F, const std::string &low) {
    const std::string rest = after_word(low);
    const std::string kw = key4(rest);
    int &state = F.Flags[Flag_List_State];
    if (kw == "atom") {
        // Atoms join a distance listing already asked for (2 becomes 3), and repeating the command
        // changes nothing.
        state = state >= 2 ? 3 : 1;
    } else if (kw == "dist") {
        const Numbers n = numbers_of(after_word(rest));
        // One number alone is refused, as it could be either end of the range. None keeps the
        // present limits, two set the range in either order, and a third is the angle limit.
        if (n.n == 1 || !readable(n, 3)) {
            fail(F, "In List Dist values");
            return;
        }
        state = state == 0 ? 2 : (state == 1 ? 3 : state);
        if (n.n >= 2) {
            F.dmin = std::min(n.v[0], n.v[1]);
            F.dmax = std::max(n.v[0], n.v[1]);
        }
        if (n.n == 3)
            F.Angle_Limit = n.v[2];
    } else {
        fail(F, "In List command...");
    }
}

// One command; false at "end".
bool command(Fourier_Settings &F, const std::string &line) {
    const std::string low = lkrn_text::lower(line);
    const std::string key = key4(low);
    const std::string rest = after_word(low);
    if (key == "titl") {
        const std::string t = after_word(low);
        F.Title = t.empty() ? " !****  Fourier Maps Calculations Program ****!" : t.substr(0, 80);
        F.Flags[Flag_Titl] = 1;
    } else if (key == "cell") {
        const Numbers n = numbers_of(rest);
        if (n.n != 6 || !readable(n, 6)) {
            fail(F, "Cell Parameters in Input File");
            return true;
        }
        lkrn_crystal_metrics::set_crystal_cell({n.v[0], n.v[1], n.v[2]}, {n.v[3], n.v[4], n.v[5]},
                                               F.Cell);
        if (lkrn_crystal_metrics::ERR_Crys) {
            fail(F, lkrn_crystal_metrics::ERR_Crys_Mess);
            return true;
        }
        // A cell too large for a real (1e20 Angstrom) has no volume nor metric to work with.
        if (!std::isfinite(F.Cell.CellVol) || !(F.Cell.CellVol > 0.0f) ||
            !std::isfinite(F.Cell.RCellVol) || !(F.Cell.RCellVol > 0.0f)) {
            fail(F, "Cell Parameters in Input File");
            return true;
        }
        // Stored only once the cell has passed its checks, for a later message about a grid
        // derived from the edges.
        F.Cell_Line = F.Reading_Line;
        F.Flags[Flag_Cell] = 1;
    } else if (key == "f000") {
        const Numbers n = numbers_of(rest);
        if (n.n > 2 || !readable(n, 2)) {
            fail(F, "F000 Parameters in Input File");
            return true;
        }
        // "f000" alone sets F000 back to zero; Scale changes only when a second number is given.
        F.F000 = n.n >= 1 ? n.v[0] : 0.0f;
        if (n.n == 2)
            F.Scale = n.v[1];
    } else if (key == "spgr") {
        // The symbol whole, up to a "!" comment or a "<" note as a control file has: its first
        // 12 characters lose the setting of "I 41/a m d :2" and the third axis of
        // "P 21/n 21/m 21/a" (another group of two).
        std::string whole = after_word(line);
        whole = whole.substr(0, whole.find_first_of("!<"));
        const std::string symbol = lkrn_text::upper(lkrn_text::trim(whole));
        // The error state is shared by the symmetry routines, so it is cleared first; a failure
        // left from an earlier call would otherwise be blamed on this symbol.
        cs::ERR_Symm = false;
        cs::ERR_Symm_Mess.clear();
        cs::Set_SpaceGroup(lkrn_text::trim_right(symbol), F.SpG);
        if (cs::ERR_Symm) {
            fail(F, cs::ERR_Symm_Mess);
            return true;
        }
        F.Flags[Flag_Spgr] = 1;
    } else if (key == "atom") {
        atom_line(F, line);
    } else if (key == "four") {
        four_line(F, low);
    } else if (key == "tran") {
        tran_line(F, low);
    } else if (key == "refl") {
        refl_line(F, low);
    } else if (key == "grid") {
        const Numbers n = numbers_of(rest);
        if (n.n != 3 || !readable(n, 3)) {
            fail(F, "In Grid values");
            return true;
        }
        // Checked before nx, ny and nz are stored, and on the line as written, so the message
        // quotes the user's own word.
        if (const std::string bad = su::first_unheld_integer(after_word(line), n.i, n.n);
            !bad.empty()) {
            fail(F, "In Grid values" + count_reason(bad));
            return true;
        }
        F.nx = n.i[0];
        F.ny = n.i[1];
        F.nz = n.i[2];
        F.Grid_Line = F.Reading_Line;
        F.Flags[Flag_Grid] = 1;
    } else if (key == "form") {
        form_line(F, low);
    } else if (key == "file") {
        file_line(F, line, low);
    } else if (key == "scan") {
        const Numbers n = numbers_of(rest);
        if (n.n != 1 || !readable(n, 1)) {
            fail(F, "You need indicate the number of peaks to found...");
            return true;
        }
        if (const std::string bad = su::first_unheld_integer(after_word(line), n.i, n.n);
            !bad.empty()) {
            fail(F, "Number of peaks to found" + count_reason(bad));
            return true;
        }
        // The count is stored as given; its line is kept because whether the search can take that
        // many is not decided here.
        F.Peaks_Requested = n.i[0];
        F.Scan_Line = F.Reading_Line;
        F.Flags[Flag_Scan] = 1;
    } else if (key == "list") {
        list_line(F, low);
    } else if (key == "end ") {
        return false;
    } else {
        fail(F, "Unknown command name: " + key);
    }
    return true;
}

} // namespace

int Read_Fourier_Commands(Fourier_Settings &F) {
    std::string line;
    bool failed = false;
    while (F.Error == 0) {
        // An end of the file without "end" is a normal finish; only a failed read is reported.
        if (!next_line(F, line, failed)) {
            if (failed)
                fail(F, "Reading instructions on Input File");
            break;
        }
        // The line is already trimmed, so an indented "!" counts as a comment too.
        if (line.empty() || line[0] == '!')
            continue;
        if (!command(F, line))
            break;
        // A NaN, an infinity or a number past the range of a real that the command passed
        // over as no number (or took as a count) is refused as well: none is a value.
        if (const std::string bad = rt::non_finite_item(line); F.Error == 0 && !bad.empty())
            fail(F, rt::non_finite_reason(bad));
    }
    // Site multiplicities, and occupancies left at zero from the site.
    if (F.SpG.Multiplicity > 0)
        for (auto &a : F.Atoms.Atom) {
            // Done after the loop because "spgr" may follow the atoms. In a group of multiplicity
            // 8, an atom on a site of multiplicity 4 gets occupancy 4 / 8 = 0.5, and one on a
            // general position gets 1. An occupancy given as zero is replaced as well. The test on
            // the group's multiplicity above keeps the division from a zero divisor when no group
            // was set.
            a.Mult = cs::get_multip_pos(a.X, F.SpG);
            if (a.Occ <= 1.0e-7f)
                a.Occ = static_cast<float>(a.Mult) / static_cast<float>(F.SpG.Multiplicity);
        }
    return F.Error;
}

} // namespace lkrn_fourier

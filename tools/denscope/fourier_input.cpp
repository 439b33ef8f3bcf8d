/*
 * Reads a Fourier job's command file into the shared input() record and writes that record back as
 * command text. read_input sets defaults, then takes lines through read_line and hands them to
 * command, which picks a handler by the first four letters. The handlers fill the record through a
 * Reader, which also carries the error flag, the stop flag and the record count.
 * Fourier_Input_Text writes lines the same handlers accept, so a keyword, column token or default
 * changed on one side must change on the other. Failures are shown through Error_Message and left
 * in state().Error.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/format_kept.h"
#include "library/runtime/units.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_messages.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;
namespace tx = lkrn_text;

namespace {

// A token's position here is its index in Columns, so reordering the table changes what the
// columns mean. Tokens are two characters long because form_line cuts or pads words to two:
// "phase" becomes "ph" and "h" becomes "h ".
constexpr std::array<std::string_view, 9> Tokens = {"h ", "k ", "l ", "fo", "fc",
                                                    "si", "ph", "a ", "b "};

// The same numbers as floats and as integers, with n the count found. The arrays start at zero, so
// n is what tells a written 0 from a number that was absent.
struct Numbers {
    std::array<float, 20> v{};
    std::array<int, 20> i{};
    int n = 0;
};

Numbers numbers_of(std::string_view text) {
    Numbers r;
    su::getnum(text, r.v, r.i, r.n);
    return r;
}

// A "." in a folder's name is no extension.
bool has_extension(const std::string &name) {
    const std::size_t slash = name.find_last_of('/');
    // The search starts after the last slash: "run.1/map" has no extension, "run/map.1" has one.
    return name.find('.', slash == std::string::npos ? 0 : slash + 1) != std::string::npos;
}

// With no blank, find gives npos and substr takes the whole text.
std::string first_word(std::string_view s) {
    s = tx::trim_left(s);
    return std::string(s.substr(0, s.find(' ')));
}

std::string after_word(std::string_view s) {
    s = tx::trim_left(s);
    const std::size_t b = s.find(' ');
    return b == std::string_view::npos ? std::string() : std::string(tx::trim(s.substr(b)));
}

// The first four characters, blank-padded, so that "end" and "bin" match only when a
// blank follows them.
std::string key4(std::string_view s) {
    return tx::fit(s, 4);
}

// What one reading pass carries from line to line. Handlers set error to stop the loop in
// read_input, and atoms gather here so that in.Atoms can be allocated once, at its final size.
struct Reader {
    Fourier_Input &in;
    std::vector<lkrn_atoms::Atom_Type> atoms;
    bool error = false;
    bool done = false;
    // The records taken so far, the matrix rows of a "tran" line included, and the last.
    int records = 0;
    std::string last;
};

// Records must be taken through here, matrix rows too, or the line number in the error message
// falls behind. A failed read neither counts nor replaces last.
int read_record(Reader &r, std::string &rec) {
    const int ios = rt::read_record(Input_Unit, rec);
    if (ios == 0) {
        ++r.records;
        r.last = std::string(tx::trim(rec));
    }
    return ios;
}

// False means stop, and failed tells why: unset at the end of the file, set on a read error. A
// file without an "end" line is thus read to its end with no error.
bool read_line(Reader &r, std::string &line, bool &failed) {
    failed = false;
    std::string rec;
    const int ios = read_record(r, rec);
    if (ios == rt::IOSTAT_END)
        return false;
    if (ios != 0) {
        failed = true;
        return false;
    }
    // fourier reads a File command's name whole, whatever the folder's length.
    const std::string whole = tx::adjust_left(rec);
    // The 120 characters of other commands are counted on the record before its leading blanks go,
    // so indentation uses up part of them.
    const bool file_command = tx::lower(std::string_view(whole).substr(0, 4)) == "file";
    line = file_command ? whole
                        : tx::adjust_left(rec.substr(0, std::min<std::size_t>(rec.size(), 120)));
    line = std::string(tx::trim_right(line));
    return true;
}

// Expects a label and at least three numbers: "Fe1 0 0 0.25 0.5" gives label Fe1, position (0, 0,
// 0.25) and occupancy 0.5.
void atom_line(Reader &r, const std::string &rest) {
    const std::string label = first_word(rest).substr(0, 4);
    const Numbers lab = numbers_of(label);
    // A label that reads as a number is taken as a missing label: "0.1 0.2 0.3" fails here instead
    // of giving an atom called "0.1". ERR_String is tested before the next numbers_of call, which
    // runs getnum again.
    if (label.empty() || (lab.n == 1 && !su::ERR_String)) {
        r.error = true;
        return;
    }
    const Numbers n = numbers_of(after_word(rest));
    if (n.n < 3) {
        r.error = true;
        return;
    }
    // The limit comes after the checks above, so a malformed atom line is still an error when the
    // list is full, while a well-formed one is passed over.
    if (static_cast<int>(r.atoms.size()) >= Max_Atoms)
        return;
    lkrn_atoms::Atom_Type a;
    lkrn_atoms::Init_Atom(a);
    a.Label = label;
    lkrn_scattering_tables::Get_Chem_Symbol(label, a.Chem_Symbol);
    a.X = {n.v[0], n.v[1], n.v[2]};
    // Any count but four gives 0, which Fourier_Input_Text treats as no occupancy to write.
    a.Occ = n.n == 4 ? n.v[3] : 0.0f;
    a.Active = true;
    r.atoms.push_back(a);
}

// An unknown kind leaves Fourier_Kind as it was, 1 after the defaults of read_input. The values
// are one-based positions in the kinds table of Fourier_Input_Text, so the two must change
// together.
void four_line(Reader &r, const std::string &rest) {
    const std::string kind = key4(first_word(rest));
    if (kind == "fobs")
        r.in.Fourier_Kind = 1;
    else if (kind == "fcal")
        r.in.Fourier_Kind = 2;
    else if (kind == "diff")
        r.in.Fourier_Kind = 3;
    else if (kind == "aabb" || kind == "user")
        r.in.Fourier_Kind = 6;
    else if (kind == "patt") {
        const std::string sub = key4(first_word(after_word(rest)));
        if (sub == "fosq")
            r.in.Fourier_Kind = 4;
        else if (sub == "fcsq")
            r.in.Fourier_Kind = 5;
    }
}

// The matrix rows are read as they come, comment lines included; the matrix itself is
// fourier's business.
void tran_line(Reader &r, const std::string &rest) {
    if (key4(first_word(rest)) != "matr")
        return;
    const Numbers n = numbers_of(after_word(rest));
    // A bare "matr" is followed by three rows. Three numbers on the command's own line are the
    // first row, so two follow. Other counts take no rows.
    int rows = n.n == 0 ? 3 : n.n == 3 ? 2 : 0;
    while (rows-- > 0) {
        std::string rec;
        // The end of the file inside the matrix is an error too, since read_record then returns
        // nonzero.
        if (read_record(r, rec) != 0 || numbers_of(rec).n != 3) {
            r.error = true;
            return;
        }
    }
}

void refl_line(Reader &r, const std::string &rest) {
    const std::string sub = key4(first_word(rest));
    const Numbers n = numbers_of(after_word(rest));
    if (sub == "sran") {
        if (n.n != 2) {
            r.error = true;
            return;
        }
        // The limits may come in either order: "srange 1.2 0.1" gives Smin 0.1 and Smax 1.2.
        r.in.Smin = std::min(n.v[0], n.v[1]);
        r.in.Smax = std::max(n.v[0], n.v[1]);
    } else if (sub == "smax" || sub == "smin" || sub == "sigm") {
        if (n.n != 1) {
            r.error = true;
            return;
        }
        (sub == "smax" ? r.in.Smax : sub == "smin" ? r.in.Smin : r.in.Sigma_Cut) = n.v[0];
    }
}

void form_line(Reader &r, const std::string &rest) {
    std::array<std::string, 12> words;
    int nw = 0;
    su::getword(rest, words, nw);
    if (nw == 0) {
        r.error = true;
        return;
    }
    // A later Form line replaces an earlier one whole. Columns holds one-based column numbers, 0
    // for an absent token: "h k l fo si ph" gives 1 2 3 4 0 5 6 0 0. A word that matches no token
    // still uses up its column number, and a repeated token keeps its last column.
    r.in.Columns.fill(0);
    for (int w = 0; w < nw; ++w) {
        const std::string tok = tx::fit(words[static_cast<std::size_t>(w)], 2);
        for (std::size_t q = 0; q < Tokens.size(); ++q)
            if (tok == Tokens[q])
                r.in.Columns[q] = w + 1;
    }
}

// Names keep the case of the line as written.
void file_line(Reader &r, const std::string &rest, const std::string &rest_as_written) {
    const std::string sub = key4(first_word(rest));
    const std::string name = su::first_name_word(after_word(rest_as_written));
    if (sub == "bin ") {
        // Without a name the wish for a binary map is recorded and Binary_File stays as it was.
        // With one, "map" becomes "map.bin" and "map.dat" is kept.
        r.in.Binary_Wanted = true;
        if (!name.empty())
            r.in.Binary_File = has_extension(name) ? name : name + ".bin";
    } else if (sub == "fou ") {
        r.in.Reflection_File = name;
    } else if (sub == "atom") {
        r.in.Atom_File = name;
    }
}

void list_line(Reader &r, const std::string &rest) {
    const std::string sub = key4(first_word(rest));
    // The mode acts as two bits, 1 for atoms and 2 for distances, so "list atom" and "list dist"
    // in either order end at 3.
    int &m = r.in.List_Mode;
    if (sub == "atom") {
        m = (m == 0 || m == 1) ? 1 : 3;
    } else if (sub == "dist") {
        m = (m == 0 || m == 2) ? 2 : 3;
        const Numbers n = numbers_of(after_word(rest));
        // No numbers at all is accepted and leaves the distance limits as they were.
        if (n.n == 1 || n.n > 3) {
            r.error = true;
            return;
        }
        if (n.n >= 2) {
            r.in.Distances[0] = std::min(n.v[0], n.v[1]);
            r.in.Distances[1] = std::max(n.v[0], n.v[1]);
            // Without a third number fourier lists no angles: the angle limit stays as reset.
            if (n.n == 3)
                r.in.Distances[2] = n.v[2];
        }
    }
}

// Keywords are matched in a lowercase copy, while rest_as_written keeps the case for atom labels
// and file names. An unlisted keyword is passed over without an error.
void command(Reader &r, const std::string &line) {
    const std::string low = tx::lower(line);
    const std::string key = key4(low);
    std::string rest = low;
    su::cutst(rest);
    std::string rest_as_written = line;
    su::cutst(rest_as_written);
    if (key == "titl") {
        const std::string t = rest.substr(0, std::min<std::size_t>(rest.size(), 80));
        r.in.Title = t.empty() ? " !****  Fourier Maps Calculations Program ****!" : t;
    } else if (key == "cell") {
        const Numbers n = numbers_of(rest);
        // Any count but six leaves the cell as it was and raises no error.
        if (n.n == 6) {
            r.in.Cell_Length = {n.v[0], n.v[1], n.v[2]};
            r.in.Cell_Angle = {n.v[3], n.v[4], n.v[5]};
        }
    } else if (key == "f000") {
        const Numbers n = numbers_of(rest);
        if (n.n == 0)
            r.in.F000 = 0.0f;
        else if (n.n <= 2) {
            // One number sets F000 and leaves Scale alone; a second one sets Scale. More than two
            // change nothing.
            r.in.F000 = n.v[0];
            if (n.n == 2)
                r.in.Scale = n.v[1];
        }
    } else if (key == "spgr") {
        // The record's 20 characters, up to a "!" comment or a "<" note: the first 12 lose the
        // setting of "I 41/a m d :2", and fourier reads the symbol whole.
        const std::string symbol(tx::trim(rest.substr(0, rest.find_first_of("!<"))));
        r.in.Spg_Symbol = tx::upper(symbol.substr(0, std::min<std::size_t>(symbol.size(), 20)));
    } else if (key == "atom") {
        // fourier takes the label as written, and lists it so.
        atom_line(r, rest_as_written);
    } else if (key == "four") {
        four_line(r, rest);
    } else if (key == "tran") {
        tran_line(r, rest);
    } else if (key == "refl") {
        refl_line(r, rest);
    } else if (key == "grid") {
        const Numbers n = numbers_of(rest);
        // A count getnum's integer does not hold (3000000000 wraps, 3E9 reads as 3) is no grid.
        if (n.n != 3 || !su::first_unheld_integer(rest, n.i, n.n).empty())
            r.error = true;
        else
            r.in.Grid = {n.i[0], n.i[1], n.i[2]};
    } else if (key == "form") {
        form_line(r, rest);
    } else if (key == "file") {
        file_line(r, rest, rest_as_written);
    } else if (key == "scan") {
        const Numbers n = numbers_of(rest);
        if (n.n != 1 || !su::first_unheld_integer(rest, n.i, n.n).empty())
            r.error = true;
        else
            r.in.Peak_Search = n.i[0];
    } else if (key == "list") {
        list_line(r, rest);
    } else if (key == "end ") {
        // Ends the loop in read_input before another record is taken, so text after "end" is
        // ignored.
        r.done = true;
    }
}

} // namespace

namespace {

// Input_Unit must already be open. The file argument serves only the error message.
void read_input(std::string_view file) {
    Denscope_State &st = state();
    Fourier_Input &in = input();
    st.Error = false;
    in.Cell_Length = {};
    in.Cell_Angle = {};
    in.Spg_Symbol.clear();
    in.Atom_File.clear();
    // These defaults stand in for lines that Fourier_Input_Text leaves out, such as a zero grid, a
    // zero range or a zero sigma cut. Changing one here changes what a saved job reads back as.
    in.Fourier_Kind = 1;
    in.Grid = {};
    in.F000 = 0.0f;
    in.Scale = 1.0f;
    in.Smin = in.Smax = in.Sigma_Cut = 0.0f;
    in.Columns = {};
    in.Reflection_File.clear();
    in.Binary_File.clear();
    in.Binary_Wanted = false;
    in.Peak_Search = 0;
    in.List_Mode = 0;
    in.Distances = {};

    // The initialisers follow the member order of Reader: record, atoms, error, done, records,
    // last. A member inserted there shifts them.
    Reader r{in, {}, false, false, 0, {}};
    std::string line;
    bool failed = false;
    // The flags are tested before read_line, so no further record is consumed after an error or
    // "end".
    while (!r.error && !r.done && read_line(r, line, failed)) {
        // Leading blanks are already gone, so the indented " !----" headings of a saved job are
        // skipped here.
        if (line.empty() || line[0] == '!')
            continue;
        command(r, line);
    }
    if (failed) {
        Error_Message("Reading instructions on Input File");
        r.error = true;
    } else if (r.error) {
        // Reading stops at the line: what follows it is not in the job, and saving the job
        // would leave it out.
        Error_Message("Error reading the input file " + std::string(tx::trim(file)) + ", line " +
                      rt::int_text(r.records) + ": " + r.last);
    }
    // This runs after an error too, so atoms read before the faulty line are kept. Allocation
    // comes first because std::copy writes into existing elements.
    if (!r.atoms.empty()) {
        lkrn_atoms::Allocate_Atom_List(static_cast<int>(r.atoms.size()), in.Atoms);
        std::copy(r.atoms.begin(), r.atoms.end(), in.Atoms.Atom.begin());
    }
    st.Error = r.error;
}

} // namespace

void Read_Fourier_Input() {
    read_input("on its unit");
}

void Read_Fourier_Input_File(std::string_view file) {
    // If the open fails, input() has not been touched yet, so the job already loaded stays in
    // place.
    if (rt::open_unit(Input_Unit, file, {rt::Status::Old, rt::Action::Read}) != 0) {
        Error_Message("Opening the file: " + std::string(tx::trim(file)));
        state().Error = true;
        return;
    }
    read_input(file);
    rt::close_unit(Input_Unit);
}

// Turns form_line's result back into words by going through columns 1 to 9 and writing the token
// held at each: {1,2,3,4,0,5,0,0,0} gives "h k l fo si". With no column set it returns a default
// list.
std::string Form_List(const std::array<int, 9> &columns) {
    if (std::all_of(columns.begin(), columns.end(), [](int c) { return c == 0; }))
        return "h k l fo fc phase";
    std::string list(150, ' ');
    std::size_t pos = 0;
    for (int p = 1; p <= 9; ++p)
        for (std::size_t q = 0; q < Tokens.size(); ++q)
            if (columns[q] == p && pos + 2 <= list.size()) {
                // Two characters replace two, so the buffer keeps its length. "h " brings its own
                // blank and advances 2, while "fo" advances 3 to leave one.
                list.replace(pos, 2, Tokens[q]);
                pos += Tokens[q][1] == ' ' ? 2 : 3;
            }
    return std::string(tx::trim_right(list));
}

namespace {

// A number as fourier and this reader take it from the file.
float read_back(const std::string &text) {
    // NaN compares unequal to everything, so text that is not exactly one number fails the
    // comparison in kept.
    const Numbers n = numbers_of(text);
    return n.n == 1 ? n.v[0] : std::nanf("");
}

// Numbers in their layouts (Fw.d) where those give fourier the values back, with the further
// decimals they need where not, as fourier's own reader takes them (it need not round as the
// C library does): a saved job runs on the numbers it was read with.
std::string kept(std::span<const float> values, int width, int decimals) {
    std::string out;
    for (const float v : values) {
        std::string text;
        // The value's own digits first, then those one unit of the last decimal either side,
        // which fourier's reader may take to the value instead.
        for (int more = 0; more <= 8 && text.empty(); ++more) {
            // Width and decimals grow together, so the digits before the point get no more room.
            // One third fails in f8.4 as 0.3333 and goes on to f12.8, where 0.33333334 gives the
            // same float if the reader rounds to nearest.
            const std::string fmt =
                "(f" + rt::int_text(width + more) + "." + rt::int_text(decimals + more) + ")";
            const double unit = std::pow(10.0, -(decimals + more));
            for (const double step : {0.0, -unit, unit}) {
                const std::string t = rt::write_fmt(fmt, {static_cast<double>(v) + step});
                // The layout also stands where it is the value's own decimal text: a file
                // written by hand with those digits gives fourier the same number.
                float own = 0.0f;
                const bool layout =
                    more == 0 && step == 0.0 && rt::read_list(t, {own}) == 0 && own == v;
                // Fields are joined with nothing between them, so the leading blank is what
                // separates two numbers. Asterisks are how a Fortran format shows a number too
                // large for its width.
                if (t.find('*') == std::string::npos && t.front() == ' ' &&
                    (layout || read_back(t) == v)) {
                    text = t;
                    break;
                }
            }
        }
        // text is still empty when no layout fitted: 100.5 in f8.4 becomes 100.5000, which fills
        // all eight characters and leaves no leading blank, and the wider tries fill up the same
        // way.
        out += text.empty() ? rt::write_values_kept({&v, 1}, "f" + rt::int_text(width) + "." +
                                                                 rt::int_text(decimals))
                            : text;
    }
    return out;
}

// Gives a braced list such as {F000, Scale} storage that the span can refer to during the call.
std::string kept(std::initializer_list<float> values, int width, int decimals) {
    const std::vector<float> v(values);
    return kept(v, width, decimals);
}

} // namespace

// Keywords may be longer than the four letters command compares: "Fourier", "Reflec" and "Title"
// match "four", "refl" and "titl".
std::string Fourier_Input_Text(const Fourier_Input &in) {
    std::string t;
    const auto line = [&t](std::string_view s) {
        t += s;
        t += '\n';
    };
    line(" !---- Title ----!");
    line(" Title  " + tx::fit(in.Title, 80));
    line(" ");
    line(" !---- Cell Parameters ----!");
    line(" Cell " + kept(in.Cell_Length, 8, 4) + kept(in.Cell_Angle, 8, 2));
    line(" ");
    line(" !---- Space Group ----!");
    line(" Spgr " + tx::fit(in.Spg_Symbol, 20));
    line(" ");
    // A named atom file takes precedence: when a list is present as well, the list is not written.
    if (!tx::trim(in.Atom_File).empty()) {
        line(" !---- Atoms file ----!");
        line(" File atom " + su::name_word(in.Atom_File));
        line(" ");
    } else if (in.Atoms.Natoms > 0) {
        line(" !---- Atoms list ----!");
        for (int i = 0; i < in.Atoms.Natoms; ++i) {
            const lkrn_atoms::Atom_Type &a = in.Atoms.Atom[static_cast<std::size_t>(i)];
            std::string s =
                rt::write_fmt("(a5,2x,a4)", {" Atom ", tx::fit(a.Label, 4)}) + kept(a.X, 8, 4);
            // atom_line gives occupancy 0 when it finds three numbers, so a 0 left out here reads
            // back as 0.
            if (a.Occ > 0.0f)
                s += kept({a.Occ}, 8, 3);
            line(s);
        }
        line(" ");
    }
    line(" !---- Fourier Calculations ----!");
    static constexpr std::array<std::string_view, 6> kinds = {
        " Fourier fobs",           " Fourier fcalc",          " Fourier difference",
        " Fourier patterson fosq", " Fourier patterson fcsq", " Fourier aabb"};
    if (in.Fourier_Kind >= 1 && in.Fourier_Kind <= 6)
        line(kinds[static_cast<std::size_t>(in.Fourier_Kind - 1)]);
    if (in.Grid[0] > 0 && in.Grid[1] > 0 && in.Grid[2] > 0)
        line(rt::write_fmt("(a,3i4)", {" Grid ", in.Grid[0], in.Grid[1], in.Grid[2]}));
    // Both numbers are written even at their defaults, because command takes Scale only as the
    // second of two.
    line(" F000 " + kept({in.F000, in.Scale}, 10, 4));
    if (std::fabs(in.Smin) > 1.0e-4f || std::fabs(in.Smax) > 1.0e-4f)
        line(" Reflec Srange " + kept({in.Smin, in.Smax}, 10, 4));
    if (std::fabs(in.Sigma_Cut) > 1.0e-4f)
        line(" Reflec Sigma " + kept({in.Sigma_Cut}, 10, 4));
    line(" ");
    line(" !---- Files Information ----!");
    // The "File bin" line below is written with or without a map name. Read back without one, it
    // sets Binary_Wanted and leaves Binary_File empty.
    line(" File fou " + su::name_word(in.Reflection_File));
    // The map's name, when the job gives one: fourier writes the map under it.
    line(" File bin " +
         (tx::trim(in.Binary_File).empty() ? std::string() : su::name_word(in.Binary_File)));
    line(" Form " + Form_List(in.Columns));
    line(" ");
    if (in.List_Mode >= 1 && in.List_Mode <= 3) {
        line(" !---- Additional List ----!");
        // Mode 1 writes the atom line, 2 the distance line and 3 both; list_line combines them
        // into the same mode again.
        if (in.List_Mode != 2)
            line(" List atom");
        if (in.List_Mode != 1)
            line(" List dist " + kept(in.Distances, 7, 3));
        line(" ");
    }
    if (in.Peak_Search != 0) {
        line(" !---- Search Peaks ----!");
        line(rt::write_fmt("(a,i6)", {" Scan ", in.Peak_Search}));
        line(" ");
    }
    line(" !---- End of Directives ----!");
    line(" End ");
    return t;
}

bool Write_Fourier_Input_File(std::string_view file) {
    // The text is complete before the file is replaced. Success leaves an earlier state().Error as
    // it was.
    if (rt::replace_file_text(tx::trim(file), Fourier_Input_Text(input())) != 0) {
        Error_Message("Cannot open the input file");
        state().Error = true;
        return false;
    }
    return true;
}

} // namespace lkrn_denscope

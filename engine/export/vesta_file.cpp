/*
 * Writes a small project file that names the structure and density files of the run and adds
 * drawing bounds, bonds and polyhedron settings. The notes of the atoms of phase 1 are scanned
 * first and the bonds and polyhedron symbols collected in two lists. The output is opened after
 * that, since the flag on a bond line depends on the complete list of symbols. Names, notes and
 * run settings come from the shared engine tables, which are only read here.
 */
#include "engine/export/vesta_file.h"

#include <cstddef>
#include <string>
#include <vector>

#include "engine/export/cif_detail.h"
#include "engine/export/export_support.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vesta_file {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using std::size_t;
using std::string;
using std::string_view;

// Lower and upper limits along the three axes, a little more than one cell, so that atoms on a
// face at 0 are drawn again at 1.
constexpr string_view Default_Bound = "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ";

// Every note is read through this width: a keyword beyond column 80 is not seen.
string note80(string_view s) {
    return lkrn_text::fit(s, 80);
}

// Here base is code with the phase number added, if one was given. In a run of several patterns
// with code "run", magnetic phase 3 gives "run3.mcif", while the structure file of pattern 2 is
// "run_2.cif", or "run.cif" if Cry is not 0.
string structure_name(const string &base, const string &code, bool magnetic, bool phase) {
    const int npatt = lkrn_run_dimensions::Run_Dimensions.NPATT;
    if (npatt == 1)
        return base + (magnetic ? ".mcif" : ".cif");
    // Name the file the end of the run writes: a magnetic phase's CIF is written
    // once, without a pattern number; a single-crystal job writes <code>.cif.
    if (magnetic && phase)
        return base + ".mcif";
    if (t::Cry != 0)
        return code + ".cif";
    return code + "_" + rt::int_text(t::Plot_Pattern) + ".cif";
}

// Built from code and not from base, so the project file of a single phase loads the same grid as
// that of the run. The data type is tested first, so type 2 gives the "_dens" name for any number
// of patterns.
string grid_name(const string &code) {
    if (t::Itypdata[0][0] == 2)
        return code + "_dens.pgrid";
    if (lkrn_run_dimensions::Run_Dimensions.NPATT == 1)
        return code + ".pgrid";
    return code + "_" + rt::int_text(t::Plot_Pattern) + ".pgrid";
}

// Takes what follows BOX in the cell note of phase 1, without checking that it holds numbers.
string bound_line() {
    const string note = note80(t::Cell_Info[0]);
    const size_t i = lkrn_text::upper(note).find("BOX");
    return i == string::npos ? string(Default_Bound) : note.substr(i + 3);
}

} // namespace

// Splits the CONN text into first element, second element and the rest, and sets them apart with
// blanks: "CONN FE O 0 2.5" gives "FE  O   0 2.5". Without CONN the result is empty. The text
// keeps the case of the note.
std::string Vesta_Bond_Line(std::string_view comment) {
    const string note = note80(comment);
    const string up = lkrn_text::upper(note);
    const size_t i = up.find("CONN");
    if (i == string::npos)
        return {};
    // A POLY keyword after CONN is a note of its own, not part of the bond.
    const size_t end = up.find("POLY", i + 4);
    string r = lkrn_text::fit(lkrn_text::adjust_left(note.substr(
                                  i + 4, end == string::npos ? string::npos : end - i - 4)),
                              80);
    size_t b = r.find(' ');
    // The first element is cut or padded to two columns, which the bond loop of Write_Vesta_File
    // relies on to read it back.
    const string s1 = lkrn_text::fit(r.substr(0, b), 2);
    r = lkrn_text::fit(lkrn_text::adjust_left(b == string::npos ? string() : r.substr(b)), 80);
    b = r.find(' ');
    const size_t j = b == string::npos ? r.size() : b + 1;
    return (s1 + "  " + r.substr(0, j) + "  " + r.substr(j)).substr(0, 80);
}

// Takes the first two columns after POLY and its blanks, so a one-letter element keeps a trailing
// blank; comparisons have to trim it.
std::string Vesta_Polyhedron_Symbol(std::string_view comment) {
    const string note = note80(comment);
    const size_t i = lkrn_text::upper(note).find("POLY");
    if (i == string::npos)
        return {};
    return lkrn_text::fit(lkrn_text::adjust_left(note.substr(i + 4)), 2);
}

// Only the presence of the marker counts, not its text: it selects the magnetic structure file.
// The phase changes the file names, not the atoms that supply the bonds.
bool Write_Vesta_File(std::optional<std::string_view> Magnetic_Marker, std::optional<int> Phase) {
    const string code = string(lkrn_text::trim(lkrn_run_globals::Run_File_Names[0])).substr(0, 80);
    const string base = Phase ? code + rt::int_text(*Phase) : code;
    const bool magnetic = Magnetic_Marker.has_value();

    // Bonds and polyhedra always come from the atoms of phase 1.
    const int nat = std::max(t::Phase_Header[0].Nat, 0);
    std::vector<string> bonds, symbols;
    int poly = 0;
    for (int a = 1; a <= nat && a <= t::Max_Atoms; ++a) {
        const string &note = t::Atom_Comment[static_cast<size_t>(a - 1)];
        if (lkrn_text::trim(note).empty())
            continue;
        // One note may hold both keywords and then adds to both lists, though at most one entry to
        // each.
        const string up = lkrn_text::upper(note80(note));
        if (up.find("CONN") != string::npos)
            bonds.push_back(Vesta_Bond_Line(note));
        if (up.find("POLY") != string::npos) {
            symbols.push_back(Vesta_Polyhedron_Symbol(note));
            poly = 1;
        }
    }

    lkrn_cif_detail::Export_File f(base + ".vesta");
    f.line("#VESTA_FORMAT_VERSION 3.1.9");
    f.line(" ");
    f.line(" ");
    f.line("CRYSTAL");
    f.line("TITLE");
    // Only the multi-pattern form's "COMM" keyword is dropped: a plain title is the title.
    const string title = lkrn_export_support::detail::job_title();
    f.line("  " + string(lkrn_text::trim(string_view(title).substr(0, 146))));
    f.line(" ");
    f.line("IMPORT_STRUCTURE");
    f.line(structure_name(base, code, magnetic, Phase.has_value()));
    f.line(" ");
    f.line("IMPORT_DENSITY 1");
    f.line("+1.000000E+000 " + grid_name(code));
    f.line(" ");
    f.line("BOUND");
    f.line(bound_line());
    f.line("  0   0   0   0  0");
    f.line("SBOND");
    for (size_t m = 0; m < bonds.size(); ++m) {
        const string &b = bonds[m];
        // F is 1 if the bond's first element also has a POLY note. With "CONN Fe O 0 2.5" on one
        // atom and "POLY Fe" on another, the bond line ends in "  0  1  1  0  1"; without the POLY
        // note the middle figure is 0.
        const string s = lkrn_text::fit(b.substr(0, b.find(' ')), 2);
        int F = 0;
        for (const string &sym : symbols)
            if (lkrn_text::trim(sym) == lkrn_text::trim(s)) {
                F = 1;
                break;
            }
        f.line(rt::write_fmt("(i3)", {static_cast<int>(m + 1)}) + "  " +
               string(lkrn_text::trim_right(b)) + rt::write_fmt("(5i3)", {0, 1, F, 0, 1}));
    }
    // Ends the bond list and is written even when there are no bonds.
    f.line("  0 0 0 0");
    f.line(" ");
    f.line("STYLE");
    f.line("MODEL   2  1  0");
    f.line("SURFS   0  1  1");
    f.line("SECTS  96  0");
    f.line("POLYS  " + rt::int_text(poly));
    // The outcome of closing the file is the result of the whole function.
    return f.close();
}

} // namespace lkrn_vesta_file

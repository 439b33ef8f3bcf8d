/*
 * Composes the keyword files that drive Superflip and EDMA from the cell, symmetry and contents of
 * phase 1. Both writers open their file through open_file and then write to a fixed unit, taking
 * the cell, symmetry and composition records from the same helpers so that the two programs get
 * the same crystal. The files are also linked by name: the density that Superflip is told to
 * write, superflip.xplor, is the input named for EDMA.
 */
#include "engine/export/charge_flip_inputs.h"

#include <cctype>
#include <string>

#include "engine/export/export_support.h"
#include "engine/export/fourier_template.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_charge_flip_inputs {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace rg = lkrn_run_globals;
namespace su = lkrn_string_utilities;
namespace ed = lkrn_export_support::detail;
using ed::ix;
using std::string;

// Open_Run_Files reports through global variables, so both are cleared first; otherwise an old
// error would be shown for this open. The writers go on to use units 31 and 32 directly, so
// options 25 and 26 must connect exactly those.
void open_file(int option) {
    rg::Open_Error_Flag = false;
    rg::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(option, 0, 1);
    if (rg::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(rg::Open_Error_Message, 1);
}

// "FE" -> "Fe": the first letter upper, the rest lower. An ion is its element (Ca+2 and O2-
// give Ca and O): the count follows the name, and Ca+212 read as neither Ca nor its 12 atoms.
string element_name(const string &symbol) {
    // Padded to four characters so that the substr calls below stay in range for a one-letter
    // symbol.
    string s = lkrn_text::fit(symbol, 4);
    if (s.find_first_of("+-") != string::npos) {
        // Counts at most two leading letters: "Ca+2" gives 2 and keeps "Ca", while "O2-" stops at
        // the digit and keeps "O". A symbol that starts with no letter is left as it is.
        std::size_t n = 0;
        while (n < 2 && n < s.size() && std::isalpha(static_cast<unsigned char>(s[n])))
            ++n;
        if (n > 0)
            s = lkrn_text::fit(s.substr(0, n), 4);
    }
    if (lkrn_text::trim_right(s).size() > 1)
        return string(
            lkrn_text::trim_right(su::u_case(s.substr(0, 1)) + su::l_case(s.substr(1, 3))));
    return string(lkrn_text::trim_right(su::u_case(s)));
}

// Writes plain values with four decimals and no standard deviations: 5.4 becomes "5.4000" in a
// field of ten.
string cell_record() {
    const auto &c = t::Phase_Cell_Type[0];
    return rt::write_fmt("(a,6f10.4)",
                         {"cell ", c.cell[0], c.cell[1], c.cell[2], c.ang[0], c.ang[1], c.ang[2]});
}

void symmetry_block(int unit) {
    const auto &g = t::Phase_Symmetry[0].Space_Group;
    rt::write_record(unit, "# Space group  " +
                               string(lkrn_text::trim_right(t::Phase_Symmetry[0].Spg_Symbol)));
    rt::write_record(unit, "");
    rt::write_record(unit, "symmetry");
    // Stops at the group multiplicity or at the end of the symbol table, whichever comes first.
    for (int j = 1; j <= g.Multiplicity && ix(j) < g.SymopSymb.size(); ++j) {
        // The padding to 48 is needed because Replace_All keeps the length of its text. Each comma
        // becomes two blanks, so "x,y,z" grows from 5 to 7 characters, and without spare blanks
        // its end would be cut off.
        string op = lkrn_text::fit(lkrn_text::trim(g.SymopSymb[ix(j)]), 48);
        Replace_All(op, ",", "  ");
        rt::write_record(unit, op);
    }
    rt::write_record(unit, "endsymmetry");
}

} // namespace

void Replace_All(string &text, std::string_view search, std::string_view replacement) {
    const std::size_t length = text.size();
    // The search uses the whole string, trailing blanks included, but only its trimmed length is
    // taken out of the text.
    const std::size_t L = lkrn_text::trim_right(search).size();
    if (search.empty())
        return;
    for (;;) {
        // Each pass starts again from the beginning of the text, so replacement must not contain
        // search, or the same place would match again.
        const std::size_t p = text.find(search);
        // Measured anew on each pass, since a replacement of another length moves the last
        // non-blank character.
        const std::size_t last = lkrn_text::trim_right(text).size();
        if (p == string::npos || p >= last)
            return;
        text = lkrn_text::fit(text.substr(0, p) + string(replacement) + text.substr(p + L), length);
    }
}

string Composition_Record(int n) {
    const ed::Species_Content sc = ed::phase_one_contents(n);
    string comp;
    // Species are added in the order given by phase_one_contents. Fe with 8 atoms gives "  Fe8",
    // then O with 12 gives "  Fe8  O12". The count is left-adjusted so that it touches its
    // element, and the text is held to 80 characters.
    for (int k : sc.order) {
        const string number(lkrn_text::trim(
            lkrn_text::adjust_left(rt::write_fmt("(i4)", {ed::content_count(sc.content[ix(k)])}))));
        comp = lkrn_text::fit(string(lkrn_text::trim_right(comp)) + "  " +
                                  element_name(ed::species_symbol(n, k)) + number,
                              80);
    }
    // Without contents the record is a comment line, which the programs skip and the user can use
    // as a pattern for a real composition.
    if (lkrn_text::trim(comp).empty())
        return "#composition C62 H46 N14 (cell content !)";
    return string(lkrn_text::trim_right("composition " + comp));
}

void Write_Charge_Flip_Input(int n) {
    open_file(25);
    constexpr int u = 31;
    auto w = [](const string &s) { rt::write_record(u, s); };
    for (const char *s : {"# Superflip input file from Kestrand", ""})
        w(s);
    w("title " + ed::job_title());
    // The output name must match the inputfile record in Write_Edma_Input.
    for (const char *s : {"perform CF", "terminal yes", "# keywords describing the file output", "",
                          "outputfile superflip.xplor", "outputformat xplor", "",
                          "# keywords describing crystallographic data", "", "dimension 3",
                          "realdimension 3", "voxel  AUTO"})
        w(s);
    w(cell_record());
    w("");
    symmetry_block(u);
    for (const char *s :
         {"", "# keywords influencing the algorithm", "", "derivesymmetry yes",
          "searchsymmetry average", "delta AUTO", "weakratio   0.00", "biso        2.500",
          "randomseed  AUTO", "maxcycles 10000", "normalize no"})
        w(s);
    w(Composition_Record(n));
    for (const char *s : {"polish yes", "coverage yes", "convergencemode normal       0.80",
                          "expandedlog no", "bestdensities 1", "repeatmode  1", ""})
        w(s);
    // The .fou records of this output hold Fobs and sigma(F), not F**2: "shelx" would
    // make Superflip take them as intensities, and F**2 itself would overflow the
    // eight-character fields of strong reflections.
    for (const char *s :
         {"# Reflection list, as amplitudes (Fobs, sigma(F))", "", "dataformat amplitude sigma"})
        w(s);
    // The reflection file as the end of the run names it (with the pattern in
    // a run of several patterns).
    w("fbegin  " + lkrn_fourier_template::Fourier_Reflection_File(n));
    // The block closes at once because the reflections stay in the file named by fbegin and are
    // not copied here.
    w("endf");
    rt::close_unit(u);
}

void Write_Edma_Input(int n) {
    open_file(26);
    constexpr int u = 32;
    auto w = [](const string &s) { rt::write_record(u, s); };
    w("# EDMA input file from Kestrand");
    w("");
    w("title " + ed::job_title());
    // Reads the density map that Superflip writes, so EDMA has to run after it.
    for (const char *s : {"# keywords describing the file output", "", "inputfile superflip.xplor",
                          "outputbase superflip", "export edma.ins", "centerofcharge yes"})
        w(s);
    w(Composition_Record(n));
    for (const char *s : {"numberofatoms composition", "plimit 1.5 sigma", "",
                          "# keywords describing crystallographic data"})
        w(s);
    w(cell_record());
    w("");
    symmetry_block(u);
    rt::close_unit(u);
}

} // namespace lkrn_charge_flip_inputs

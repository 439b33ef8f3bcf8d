/*
 * Writes the results of a finished calculation as two text files: the pattern, with its angle
 * range and intensities, and a ".powder" listing of the job's cell, space group, atoms and
 * conditions. Write_Powder_Outputs takes the conditions from the shared State and the computed
 * data from Work, so both must be filled before it is called. Each writer opens a free unit,
 * replaces an earlier file of the same name and closes the unit. A failed open or close is
 * reported through Messages.error and comes back as false.
 */
#include "tools/powdraw/powdraw.h"

#include <algorithm>

#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/hooks.h"
#include "library/runtime/units.h"
#include "library/structure_factors/structure_factors.h"
#include "tools/powdraw/powdraw_detail.h"

namespace lkrn_powdraw {

namespace detail {

// Sizes of a micron and more (10^7 stands for no size broadening) and backgrounds of 10^4 counts
// run into the number before them or turn to asterisks in their fields: such a number takes the
// least wider field that keeps its digits and a blank before it.
void append_apart(std::string &line, float v, int w, int d) {
    const std::string decimals = "." + lkrn_runtime::int_text(d) + ")";
    // With 10^7, w = 10 and d = 2, the text "10000000.00" needs 11 columns, so f10.2 gives
    // asterisks. After a label ending in a blank, f11.2 is accepted; after another number, f12.2
    // is the first to bring its own blank.
    for (int width = w; width <= 48; ++width) {
        const std::string s =
            lkrn_runtime::write_fmt("(f" + lkrn_runtime::int_text(width) + decimals, {v});
        if (s.find('*') == std::string::npos &&
            (s[0] == ' ' || line.empty() || line.back() == ' ')) {
            line += s;
            return;
        }
    }
    // Reached when no width up to 48 will do. A finite float with five decimals takes at most 47
    // columns, sign and leading blank included, so this needs more decimals than the listing asks
    // for.
    line += lkrn_runtime::write_fmt("(1x,es14.6)", {v});
}

} // namespace detail

namespace {

using lkrn_runtime::write_fmt;
using lkrn_runtime::write_record;
using lkrn_runtime::write_unit;

// Strips blanks only, so a tab stays; a text of blanks becomes empty.
std::string trimmed(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return std::string(s);
}

// The result is false in every case, so that a writer can report and leave in one return
// statement.
bool write_failed(std::string_view name, int ios) {
    const std::string text = "Error writing the file " + std::string(name) + ": " +
                             lkrn_runtime::file_error_message(ios);
    lkrn_runtime::show_message(Messages.error, text, text);
    return false;
}

bool write_pattern_file(const Powdraw_State &s, const Diffraction_Pattern &pat) {
    const std::string name = trimmed(s.output_file);
    const int u = lkrn_runtime::free_unit();
    if (const int ios = lkrn_runtime::open_unit_replacing(u, name); ios != 0)
        return write_failed(name, ios);
    write_record(u, "!" + trimmed(pat.title));
    // The last angle is that of the last point written: a maximum off the grid would make the
    // readers, which count the points from the three values, expect one more than there is.
    const float last = pat.npts > 0 ? pat.x[static_cast<std::size_t>(pat.npts) - 1] : s.cond.Thmax;
    // Start, step and end, in that order: 10, 0.02 and 100 stand for 4501 points.
    write_unit(u, "(3f10.4)", {s.cond.Thmin, s.cond.step, last});
    lkrn_runtime::OutList values;
    std::string line;
    // Eight values to a record, the last one shorter: 20 points give records of 8, 8 and 4, and an
    // empty pattern gives none. The background is added to the written number alone; pat keeps the
    // bare intensities.
    for (int i = 0; i < pat.npts; i += 8) {
        line.clear();
        for (int j = i; j < std::min(i + 8, pat.npts); ++j)
            lkrn_runtime::write_fmt_append(line, "(f16.4)", {pat.calculated[j] + s.cond.bkg});
        write_record(u, line);
    }
    if (const int ios = lkrn_runtime::close_unit(u); ios != 0)
        return write_failed(name, ios);
    return true;
}

// The name is built from the job's code and must stay in step with view_results in the window,
// which looks for the same ending.
bool write_listing(const Powdraw_State &s, const Powdraw_Work &w) {
    const std::string name = trimmed(s.code) + ".powder";
    const int u = lkrn_runtime::free_unit();
    if (const int ios = lkrn_runtime::open_unit_replacing(u, name); ios != 0)
        return write_failed(name, ios);
    for (std::string_view l :
         {"", "", "              ------ PROGRAM: POWDER PATTERN CALCULATION  ------",
          "                     ---- Version 0.1 April-2009----",
          "    ***********************************************************************",
          "    * Calculates powder diffraction patterns from a *.LKF or a *.CIF file *",
          "    ***********************************************************************",
          "                  (Latkern library, pattern calculator of April-2009)", ""})
        write_record(u, l);
    lkrn_crystal_metrics::write_crystal_cell(s.cell, u);
    lkrn_crystallographic_symmetry::write_spacegroup(s.spg, u);
    if (s.supercell) {
        write_record(u, "");
        write_record(u,
                     " -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
        write_record(u, " -- The Effective Space Group after atom ramdomization is 'P 1' ");
        write_unit(u, "(a,f8.4)",
                   {" -- Box side for atom generation in angstroms: ", s.distortion});
        write_unit(u, "(a,i3,a,i3,a,i3)", {"    SuperCell : ", s.N1, " x ", s.N2, " x ", s.N3});
        // The box is centred on the ideal position, so half its side is divided by each cell edge:
        // a side of 0.2 with an edge of 4 gives 0.025. The edges are those of the subcell, not of
        // the supercell printed next.
        const float h = 0.5f * s.distortion;
        write_unit(u, "(a,3f9.5)",
                   {"    Fractional (Subcell) Box Values for atom generation: ", h / s.cell.cell[0],
                    h / s.cell.cell[1], h / s.cell.cell[2]});
        lkrn_crystal_metrics::write_crystal_cell(w.super_cell, u);
        write_record(u, "");
        write_record(u, "    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
    }
    // These atoms come from Work, not from the input list in State.
    lkrn_atoms::Write_Atom_List(w.atoms, std::nullopt, u);
    write_record(u, " ");
    write_record(u, " ");
    write_record(u, "");
    write_record(u, s.cond.job == 1 ? " => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"
                                    : " => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
    const Powder_Conditions &c = s.cond;
    // The label is taken by value, so each call appends to its own copy. The labels end in a
    // blank, which lets the first number fill its whole field.
    const auto line = [u](std::string text, std::initializer_list<float> values, int w, int d,
                          std::string_view tail = {}) {
        for (const float v : values)
            detail::append_apart(text, v, w, d);
        write_record(u, text + std::string(tail));
    };
    line(" => Resolution parameters UVWX: ", {c.U, c.V, c.W, c.X}, 10, 5);
    line(" => Lambda: ", {c.lambda}, 10, 5);
    line(" => Background level: ", {c.bkg}, 10, 5, " counts");
    line(" => Lorentzian and Gaussian sizes: ", {c.Ls, c.Gs}, 10, 2);
    // Thmax is printed here as it was asked for, while the pattern file ends its range at the last
    // point computed; the two may differ.
    line(" => 2Theta range and step: ", {c.Thmin, c.step, c.Thmax}, 10, 5);
    line(" => Maximum sin(Theta)/Lambda (for generating reflections): ", {c.Smax}, 10, 5);
    if (s.save_reflections)
        lkrn_structure_factors::Write_Structure_Factors(u, w.reflections,
                                                        c.job == 1 ? "NUC" : "XRA");
    // The code from closing is checked too, so a listing that opened well can still be reported as
    // failed.
    if (const int ios = lkrn_runtime::close_unit(u); ios != 0)
        return write_failed(name, ios);
    return true;
}

} // namespace

// The pattern goes first, and when it fails the listing is not attempted. A failed listing leaves
// the pattern file in place.
bool Write_Powder_Outputs() {
    return write_pattern_file(State, Work.pattern) && write_listing(State, Work);
}

} // namespace lkrn_powdraw

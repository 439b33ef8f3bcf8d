/*
 * Writes a SHELX instruction file for one structure: title, cell with its deviations, lattice,
 * symmetry, elements, cell contents, and then the records of the chosen method. A space group
 * whose centre is off the origin is refused before the file is opened, so an existing file stays
 * as it was. The element list is built from the atoms before any atom is written, since an atom
 * record refers to its element by its place on the SFAC line.
 */
#include "library/structure_files/structure_files.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

using lkrn_runtime::write_fmt;
using lkrn_text::fit;
using lkrn_text::trim;

namespace {

constexpr int Shelx_Unit = 61;

// A number in its field with at least one blank before it: a value that fills
// the field takes one column more instead of running into its neighbour.
std::string spaced(std::string_view fmt, float v) {
    // 1234.5678 in f9.4 fills all nine columns and comes back with a blank in front, ten
    // characters long.
    std::string t = write_fmt(fmt, {v});
    if (!t.empty() && t[0] != ' ')
        t.insert(t.begin(), ' ');
    return t;
}

// P and any letter not listed give 1.
int lattice_number(char letter) {
    switch (letter) {
    case 'I':
        return 2;
    case 'R':
        return 3;
    case 'F':
        return 4;
    case 'A':
        return 5;
    case 'B':
        return 6;
    case 'C':
        return 7;
    default:
        return 1;
    }
}

// A count of atoms as SHELX reads it: whole numbers without decimals.
std::string count_text(double v) {
    // Contents are sums of single precision occupancies, so 7.9996 still has to print as 8; 2.5
    // misses the tolerance and prints as 2.500.
    const double r = std::round(v);
    if (std::fabs(v - r) < 1.0e-3)
        return lkrn_runtime::int_text(static_cast<long long>(r));
    return std::string(trim(write_fmt("(f12.3)", {v})));
}

} // namespace

void Write_Shelx_Template(std::string_view filename, int method, std::string_view title,
                          float lambda, int z, const Cell_Type &cell, const Space_Group_Type &spg,
                          const Atom_List_Type &atoms) {
    init_err_form();
    // A centre off the origin has no LATT number: nothing is written.
    if (spg.Centre_Kind == 0) {
        detail::set_error(" ERROR: Origin not at -1 ", 0, "LATT");
        return;
    }
    detail::Record_Writer out;
    out.unit = detail::open_for_writing(filename, Shelx_Unit);
    if (out.unit < 0)
        return;
    out.put("TITL " + std::string(lkrn_text::trim_right(title)));
    std::string l = "CELL " + write_fmt("(f8.5)", {lambda});
    for (int k = 0; k < 3; ++k)
        l += spaced("(f9.4)", cell.cell[k]);
    for (int k = 0; k < 3; ++k)
        l += spaced("(f7.3)", cell.ang[k]);
    out.put(l);
    // Z and the five blanks fill the eight columns that the wavelength takes on the CELL record.
    l = "ZERR " + write_fmt("(i3)", {z}) + "     ";
    for (int k = 0; k < 3; ++k)
        l += spaced("(f8.4)", cell.cell_std[k]);
    for (int k = 0; k < 3; ++k)
        l += spaced("(f7.3)", cell.ang_std[k]);
    out.put(l);
    const int sign = spg.Centre_Kind == 2 ? 1 : -1;
    out.put("LATT " + write_fmt("(i2)", {sign * lattice_number(spg.Lattice_Letter)}));
    // A negative count becomes 0 before the cast, which would turn it into a huge unsigned number.
    const std::size_t nred =
        std::min(spg.SymopSymb.size(), static_cast<std::size_t>(std::max(spg.Num_Reduced_Ops, 0)));
    // Starts at 1 because SHELX supplies x,y,z itself: the identity has to be the first operator
    // of the list.
    for (std::size_t k = 1; k < nred; ++k)
        out.put("SYMM " + fit(lkrn_text::upper(trim(spg.SymopSymb[k])), 50));

    // The elements in order of first appearance and their contents of the cell.
    const std::size_t n =
        std::min(atoms.Atom.size(), static_cast<std::size_t>(std::max(atoms.Natoms, 0)));
    std::vector<std::string> elements;
    std::vector<double> contents;
    // Place of each atom's element in the list, counted from 1 as SHELX counts.
    std::vector<int> sfac(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::string e(trim(atoms.Atom[i].Chem_Symbol));
        auto it = std::find(elements.begin(), elements.end(), e);
        if (it == elements.end()) {
            elements.push_back(e);
            contents.push_back(0.0);
            // push_back may move the storage, so the old iterator cannot be used any more.
            it = elements.end() - 1;
        }
        const std::size_t k = static_cast<std::size_t>(it - elements.begin());
        sfac[i] = static_cast<int>(k) + 1;
        // Occ must already contain the site's share of the general position: 0.5 with multiplicity
        // 8 adds 4 atoms to the cell.
        contents[k] += static_cast<double>(atoms.Atom[i].Occ) * spg.Multiplicity;
    }
    std::string sfac_line = "SFAC ";
    std::string unit_line = "UNIT ";
    for (std::size_t k = 0; k < elements.size(); ++k) {
        sfac_line += (k ? " " : "") + elements[k];
        unit_line += (k ? " " : "") + count_text(contents[k]);
    }
    out.put(sfac_line);
    out.put(unit_line);
    // A method other than 0, 1 or 2 adds no record of its own; the file still ends with HKLF and
    // END.
    switch (method) {
    case 0:
        out.put("PATT ");
        break;
    case 1:
        out.put("TREF ");
        break;
    case 2:
        out.put("L.S. 10");
        out.put("FVAR 1.0");
        out.put("WGHT 0.2");
        out.put("FMAP 2");
        for (std::size_t i = 0; i < n; ++i) {
            // Adding 10 tells SHELX to hold the occupancy fixed: 0.5 is written as 10.50000. The
            // divisor is 8 pi squared, which turns B into U: B = 1 gives 0.01267.
            const Atom_Type &a = atoms.Atom[i];
            // U after the occupancy: readers that take no defaults need it.
            out.put(fit(a.Label, 4) +
                    write_fmt("(i3,5f11.5)", {sfac[i], a.X[0], a.X[1], a.X[2], a.Occ + 10.0f,
                                              a.Biso / 78.95683f}));
        }
        break;
    default:
        break;
    }
    out.put("HKLF 4");
    out.put("END ");
    out.close();
}

} // namespace lkrn_structure_files

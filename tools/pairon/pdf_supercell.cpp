// The atoms of a phase's supercell: symmetry images of the sites, repeated over the cells.
#include "tools/pairon/pdf.h"

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/pairon/pdf_detail.h"

namespace lkrn_pdf {

namespace rt = lkrn_runtime;
namespace cs = lkrn_crystallographic_symmetry;
using lkrn_text::trim;

namespace {

// Builds the atoms of a supercell and the displacement tensors of its pair types.
// Generate_Supercell_Atoms first expands the sites by symmetry into one cell of Cell_Entry images
// and then repeats that cell; Make_Supercell_Atoms repeats a ready list of atoms without symmetry.
// Both run through the cells with the first axis slowest and the atoms of a cell fastest, and the
// lists kept beside the atoms (parents, Atom_Species) share that order.
// Set_Pair_Displacement_Tensors works on the sites and needs the type numbers of
// Set_Pair_Scattering.
struct Cell_Entry {
    std::string label;
    int site = 0;
    Vec3 x{};
    float occ = 0.0f;
    std::array<float, 6> u{};
};

// The six values are stored as 11, 22, 33, 12, 13, 23, so u[3] is the 12 term and u[5] the 23
// term.
Mat3 symmetric(const std::array<float, 6> &u) {
    return Mat3{u[0], u[3], u[4], u[3], u[1], u[5], u[4], u[5], u[2]};
}

// The inverse of symmetric; it reads the upper triangle only, so the matrix has to be symmetric.
std::array<float, 6> packed(const Mat3 &m) {
    return {m(0, 0), m(1, 1), m(2, 2), m(0, 1), m(0, 2), m(1, 2)};
}

// Two digits per axis with leading zeros: cell 1, 0, 12 gives _010012, seven characters.
std::string cell_suffix(int a, int b, int c) {
    return rt::write_fmt("(a,3i2.2)", {"_", a, b, c});
}

} // namespace

void Generate_Supercell_Atoms(const Atom_List_Type &sites, const Space_Group_Type &spg,
                              const Cell_Type &sites_cell, const PDF_Phase &phase,
                              Atom_List_Type &result, std::vector<int> *parents) {
    // The old content goes first, so a repeated call does not add to an earlier result.
    result = Atom_List_Type{};
    const float general = static_cast<float>(spg.Multiplicity);
    std::vector<Cell_Entry> cell;
    cell.reserve(static_cast<std::size_t>(std::max(sites.Natoms, 0)) *
                 static_cast<std::size_t>(std::max(spg.Multiplicity, 1)));
    std::vector<Vec3> orbit;
    std::vector<int> ops;
    for (int s = 0; s < sites.Natoms; ++s) {
        const Atom_Type &a = sites.Atom[static_cast<std::size_t>(s)];
        int m = 0;
        // orbit receives the m distinct images and ops the number of the operator, counted from 1,
        // that produced each of them.
        cs::get_orbit(a.X, spg, m, orbit, &ops, false, true);
        // Undoes the Mult / Multiplicity factor to give the occupancy of a single atom: 0.3 in a
        // group of 8 with Mult 4 becomes 0.6.
        const float occ = a.Occ * general / static_cast<float>(a.Mult);
        // The operators rotate U* = N U_ij N (N the reciprocal lengths): R U_ij R^T is the
        // image's U_ij only where R mixes axes of equal reciprocal length (a primitive cell
        // of a centred monoclinic group gave U11 0.0105 for 0.0200).
        const Vec3 &recip = sites_cell.rcell;
        const Mat3 U = symmetric(a.U);
        // U* depends on the site alone and is formed once, before the loop over its images.
        Mat3 Ustar{}, back{};
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t k = 0; k < 3; ++k)
                Ustar(i, k) = recip[i] * U(i, k) * recip[k];
        for (int j = 1; j <= m; ++j) {
            const std::size_t op = static_cast<std::size_t>(ops[static_cast<std::size_t>(j - 1)]);
            Mat3 R{};
            for (std::size_t r = 0; r < 3; ++r)
                for (std::size_t c = 0; c < 3; ++c)
                    R(r, c) = static_cast<float>(spg.SymOp[op - 1].Rot(r, c));
            Cell_Entry e;
            e.label = std::string(trim(a.Label)) + rt::write_fmt("(a,i3.3)", {"_", j});
            // Twelve characters and the seven of the cell suffix stay within the 20 of a label.
            e.label = e.label.substr(0, std::min<std::size_t>(e.label.size(), 12));
            e.site = s + 1;
            e.x = orbit[static_cast<std::size_t>(j - 1)];
            e.occ = occ;
            // The image's tensor is still in the U* scale; dividing by the same reciprocal lengths
            // brings it back to U_ij. The identity operator thus returns the site's own values, up
            // to rounding.
            const Mat3 image = R * Ustar * lkrn_vec3::transpose(R);
            for (std::size_t i = 0; i < 3; ++i)
                for (std::size_t k = 0; k < 3; ++k)
                    back(i, k) = image(i, k) / (recip[i] * recip[k]);
            e.u = packed(back);
            cell.push_back(e);
        }
    }

    const std::array<int, 3> n = detail::supercell_of(phase);
    // The product is taken in int. Phase_Reader::read has bounded it before the call, using the
    // full multiplicity for every site.
    const int total = static_cast<int>(cell.size()) * n[0] * n[1] * n[2];
    lkrn_atoms::Allocate_Atom_List(total, result);
    if (parents)
        parents->assign(static_cast<std::size_t>(total), 0);
    std::size_t k = 0;
    for (int ia = 0; ia < n[0]; ++ia)
        for (int ib = 0; ib < n[1]; ++ib)
            for (int ic = 0; ic < n[2]; ++ic)
                for (const Cell_Entry &e : cell) {
                    const Atom_Type &site = sites.Atom[static_cast<std::size_t>(e.site - 1)];
                    Atom_Type &b = result.Atom[k];
                    b.Label = e.label + cell_suffix(ia, ib, ic);
                    b.Label = b.Label.substr(0, std::min<std::size_t>(b.Label.size(), 20));
                    b.Chem_Symbol = site.Chem_Symbol;
                    b.Scatt_Symbol = site.Scatt_Symbol;
                    b.Thermal_Kind = site.Thermal_Kind;
                    b.Biso = site.Biso;
                    b.Occ = e.occ;
                    // U_ij refers to reciprocal axes of unit length. Multiplying the edges leaves
                    // their directions alone, so the values carry over to the supercell unscaled.
                    b.U = e.u;
                    // Every generated atom stands for itself alone.
                    b.Mult = 1;
                    // Coordinates become fractions of the enlarged cell: x 0.5 with two cells
                    // along the axis gives 0.25 and 0.75.
                    b.X = {(e.x[0] + static_cast<float>(ia)) / static_cast<float>(n[0]),
                           (e.x[1] + static_cast<float>(ib)) / static_cast<float>(n[1]),
                           (e.x[2] + static_cast<float>(ic)) / static_cast<float>(n[2])};
                    // The parent is the site number counted from 1, so zero is never a valid
                    // entry.
                    if (parents)
                        (*parents)[k] = e.site;
                    ++k;
                }
}

// Repeats n_at given atoms over the supercell and returns the number made. Each span must hold at
// least n_at entries; a negative n_at counts as none. Occupancies and U are copied as they are,
// with no change of convention.
int Make_Supercell_Atoms(std::span<const std::string> labels, std::span<const std::string> chem,
                         std::span<const std::string> scatt, std::span<const std::string> kinds,
                         std::span<const float> occ, std::span<const Vec3> x,
                         std::span<const float> biso, std::span<const std::array<float, 6>> u,
                         std::span<const int> species, int n_at, const PDF_Phase &phase,
                         Atom_List_Type &out) {
    out = Atom_List_Type{};
    const std::array<int, 3> n = detail::supercell_of(phase);
    const int total = std::max(n_at, 0) * n[0] * n[1] * n[2];
    lkrn_atoms::Allocate_Atom_List(total, out);
    // Atom_Species is shared state, replaced on each call; entry c belongs to out.Atom[c].
    Atom_Species.assign(static_cast<std::size_t>(total), 0);
    std::size_t c = 0;
    for (int i = 0; i < n[0]; ++i)
        for (int j = 0; j < n[1]; ++j)
            for (int k = 0; k < n[2]; ++k)
                for (std::size_t m = 0; m < static_cast<std::size_t>(std::max(n_at, 0)); ++m) {
                    Atom_Type &a = out.Atom[c];
                    // 13 characters leave room for the cell suffix in the 20 of a label.
                    const std::string_view label = trim(labels[m]);
                    a.Label =
                        std::string(label.substr(0, std::min<std::size_t>(label.size(), 13))) +
                        cell_suffix(i, j, k);
                    a.Chem_Symbol = chem[m];
                    a.Scatt_Symbol = scatt[m];
                    a.Thermal_Kind = kinds[m];
                    a.Occ = occ[m];
                    a.Biso = biso[m];
                    a.U = u[m];
                    a.Mult = 1;
                    a.X = {(static_cast<float>(i) + x[m][0]) / static_cast<float>(n[0]),
                           (static_cast<float>(j) + x[m][1]) / static_cast<float>(n[1]),
                           (static_cast<float>(k) + x[m][2]) / static_cast<float>(n[2])};
                    Atom_Species[c] = species[m];
                    ++c;
                }
    out.Natoms = static_cast<int>(c);
    return out.Natoms;
}

void Set_Pair_Displacement_Tensors(const Atom_List_Type &sites, const Cell_Type &cell,
                                   Pair_Type_Set &types) {
    // Starting j at i visits each unordered pair once, including a site with itself.
    for (int i = 0; i < sites.Natoms; ++i)
        for (int j = i; j < sites.Natoms; ++j) {
            const Mat3 F =
                detail::pair_quadratic_form(sites.Atom[static_cast<std::size_t>(i)].U,
                                            sites.Atom[static_cast<std::size_t>(j)].U, cell);
            // Type_Of is symmetric, so asking for j, i gives the same number as i, j. A pair
            // without a number, or one beyond U_Sum, is left out.
            const int t = types.Type_Of(static_cast<std::size_t>(j), static_cast<std::size_t>(i));
            if (t < 1 || static_cast<std::size_t>(t) > types.U_Sum.size())
                continue;
            // The order is the same 11, 22, 33, 12, 13, 23 as in an atom's U.
            types.U_Sum[static_cast<std::size_t>(t - 1)] = {F(0, 0), F(1, 1), F(2, 2),
                                                            F(0, 1), F(0, 2), F(1, 2)};
        }
}

} // namespace lkrn_pdf

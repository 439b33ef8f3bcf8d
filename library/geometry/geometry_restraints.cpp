/*
 * Propagates standard uncertainties into distances and angles, and searches the neighbours of each
 * atom to write a listing, a file of restraints and CIF loops. Write_Dist_Angle_Restraints drives
 * the work: it derives the symmetry ties of cell and sites, bins the symmetry images in an
 * Image_Grid, and takes an atom's candidates from it. Accepted distances go into the shared
 * Coordination_Info, and pairs of them then give the angles. Listing lines are written at once,
 * while most restraint and CIF rows wait in Restraint_Buffers until the last atom is done.
 * Failures are reported through ERR_Geom and ERR_Geom_Mess.
 */
#include "library/geometry/geometry.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry_detail.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/symmetry/cif_space_group_symbol.h"

namespace lkrn_geometry {

using lkrn_crystallographic_symmetry::applyso;
using lkrn_runtime::write_fmt;
using lkrn_text::fit;
using lkrn_text::trim_right;

namespace {

// The cell's part of the squared su of d times d squared; tied parameters move together.
float cell_variance(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &dx,
                    const Vec3 &v, const Cell_Ties &ties) {
    // Derivatives of tied parameters are summed under the index they share before anything is
    // squared, because fully correlated changes add linearly. Take a 10 angstrom cube with su 0.01
    // on each edge and dx = (1,1,1): tied, the sum is 30 and the su of d is 0.3/17.32 = 0.0173;
    // untied it would be 0.0100.
    std::array<double, 6> c{};
    for (int p = 0; p < 6; ++p)
        c[static_cast<std::size_t>(ties[static_cast<std::size_t>(p)])] +=
            double(lkrn_vec3::dot(v, DerM[p] * dx));
    double sum = 0.0;
    // A tied parameter's own entry stayed 0 above, so its su is ignored and only that of the
    // parameter it follows counts. The angle su are turned from degrees to radians here to match
    // the derivatives.
    for (int p = 0; p < 6; ++p) {
        const double s = p < 3 ? double(Cell.cell_std[p])
                               : double(Cell.ang_std[p - 3]) * (std::numbers::pi / 180.0);
        const double term = c[static_cast<std::size_t>(p)] * s;
        sum += term * term;
    }
    return static_cast<float>(sum);
}

// Stands for the derivatives of an atom in general position that no operator has moved: each
// coordinate is its own parameter.
constexpr Rot3 Identity_Rot{1, 0, 0, 0, 1, 0, 0, 0, 1};

// J^T g: the gradient with respect to the parameters that J carries to the coordinates.
Vec3 to_parameters(const Mat3 &J, const Vec3 &g) {
    Vec3 out{};
    for (std::size_t m = 0; m < 3; ++m)
        for (std::size_t n = 0; n < 3; ++n)
            out[m] += J(n, m) * g[n];
    return out;
}

} // namespace

// Finds which coordinates of a site are free and how the others follow them. A shift allowed by
// the site must satisfy (R - I) dx = 0 for each operator that fixes it, so the null space of those
// rows gives the columns of B. On the mirror y,x,z the rows reduce to (1,-1,0): x is tied, y and z
// are free, and the columns for y and z are (1,1,0) and (0,0,1).
Site_Ties Site_Coordinate_Ties(const Space_Group_Type &spg, const Cell_Type &cell, const Vec3 &x,
                               const Vec3 &sx) {
    // Rows of R - I of every operator that maps the site onto itself, modulo the lattice and
    // within 0.01 A (coordinates typed to three or four decimals, such as 0.3333 for 1/3).
    std::vector<std::array<double, 3>> rows;
    const int n = std::min(spg.Multiplicity, static_cast<int>(spg.SymOp.size()));
    for (int k = 0; k < n; ++k) {
        const auto &op = spg.SymOp[static_cast<std::size_t>(k)];
        Vec3 shift{};
        for (std::size_t m = 0; m < 3; ++m) {
            // y is the image minus the site along one axis; taking off the nearest integer leaves
            // the part that no lattice translation explains.
            double y = op.Tr[m] - x[m];
            for (std::size_t c = 0; c < 3; ++c)
                y += op.Rot(m, c) * double(x[c]);
            shift[m] = static_cast<float>(y - std::round(y));
        }
        // The comparison is made in angstroms, so its tolerance does not depend on the cell
        // lengths; 1.0e-4 is the square of 0.01.
        const Vec3 v = cell.Cr_Orth_cel * shift;
        if (lkrn_vec3::dot(v, v) >= 1.0e-4f)
            continue;
        for (std::size_t m = 0; m < 3; ++m) {
            std::array<double, 3> r{};
            for (std::size_t c = 0; c < 3; ++c)
                r[c] = op.Rot(m, c) - (m == c ? 1.0 : 0.0);
            rows.push_back(r);
        }
    }
    // Reduced row echelon form; the columns without a pivot are the free parameters.
    std::array<int, 3> pivot_row{-1, -1, -1};
    std::size_t rank = 0;
    for (std::size_t c = 0; c < 3 && rank < rows.size(); ++c) {
        // The largest element of the column is taken as pivot, to limit rounding. Duplicate rows,
        // and the zero rows of the identity, fall below the threshold once reduced and add no
        // rank.
        std::size_t best = rank;
        for (std::size_t r = rank; r < rows.size(); ++r)
            if (std::abs(rows[r][c]) > std::abs(rows[best][c]))
                best = r;
        if (std::abs(rows[best][c]) < 1.0e-6)
            continue;
        std::swap(rows[rank], rows[best]);
        const double p = rows[rank][c];
        for (double &e : rows[rank])
            e /= p;
        // The column is cleared above the pivot as well as below it. The read of the tied
        // coordinates further down depends on this, as it does no back substitution.
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (r != rank) {
                const double f = rows[r][c];
                for (std::size_t q = 0; q < 3; ++q)
                    rows[r][q] -= f * rows[rank][q];
            }
        pivot_row[c] = static_cast<int>(rank++);
    }
    Site_Ties t;
    for (std::size_t f = 0; f < 3; ++f) {
        if (pivot_row[f] >= 0)
            continue;
        Vec3 b{};
        b[f] = 1.0f;
        // Setting the free coordinate to 1 and the other free ones to 0, each pivot row gives its
        // tied coordinate directly as minus the element in column f.
        for (std::size_t c = 0; c < 3; ++c)
            if (pivot_row[c] >= 0)
                b[c] = static_cast<float>(-rows[static_cast<std::size_t>(pivot_row[c])][f]);
        t.B.set_col(f, b);
        // The su of the free coordinate, or one a tied coordinate gives for it.
        float s = sx[f];
        // For a site x,2x,z the free coordinate is y and b is (0.5,1,0). If only x carries an su,
        // say 0.001, the parameter gets 0.001 / 0.5 = 0.002. With no su on any coordinate that
        // moves with it, it stays at sx[f].
        for (std::size_t m = 0; m < 3 && s <= 0.0f; ++m)
            if (std::abs(b[m]) > 1.0e-6f && sx[m] > 0.0f)
                s = sx[m] / std::abs(b[m]);
        t.s[f] = s;
    }
    return t;
}

// Form for two independent atoms with no site symmetry applied: s0 and s1 are then the su of the
// coordinates themselves.
void Distance_Fract_Sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &x0,
                          const Vec3 &x1, const Vec3 &s0, const Vec3 &s1, float &d, float &sd) {
    Distance_Fract_Sigma(Cell, DerM, x0, Identity_Rot, s0, x1, Identity_Rot, s1, false, d, sd);
}

// Form for images of atoms: the rotation that made each image serves as its matrix of derivatives,
// since the translation drops out on differentiation.
void Distance_Fract_Sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &x0,
                          const Rot3 &R0, const Vec3 &s0, const Vec3 &x1, const Rot3 &R1,
                          const Vec3 &s1, bool same, float &d, float &sd, const Cell_Ties &ties) {
    Distance_Fract_Sigma(Cell, DerM, x0, lkrn_vec3::mat3_cast<float>(R0), s0, x1,
                         lkrn_vec3::mat3_cast<float>(R1), s1, same, d, sd, ties);
}

// Does the work for the other two forms. J0 and J1 carry the free parameters of each atom to its
// coordinates, and s0 and s1 are the su of those parameters. With same set, both points belong to
// one atom and s0 is not read. sd is usable only when d is not zero, because d divides it.
void Distance_Fract_Sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Vec3 &x0,
                          const Mat3 &J0, const Vec3 &s0, const Vec3 &x1, const Mat3 &J1,
                          const Vec3 &s1, bool same, float &d, float &sd, const Cell_Ties &ties) {
    const Vec3 dx = x1 - x0;
    const Vec3 v = Cell.Cr_Orth_cel * dx;
    d = std::sqrt(lkrn_vec3::dot(v, v));
    // g is d times the gradient of d with respect to x1; the gradient for x0 is its opposite. The
    // missing factor 1/d is applied once, at the end.
    const Vec3 g = lkrn_vec3::transpose(Cell.Cr_Orth_cel) * v;
    const Vec3 g1 = to_parameters(J1, g), g0 = to_parameters(J0, g);
    float sum = 0.0f;
    for (std::size_t m = 0; m < 3; ++m) {
        // One atom moves both ends, so its two contributions are subtracted before squaring.
        // Between an atom and its own lattice translation J1 equals J0, the difference is 0 and
        // only the cell contributes. Independent atoms add their squares, where the sign of g0
        // does not matter.
        if (same) {
            const float a = (g1[m] - g0[m]) * s1[m];
            sum += a * a;
        } else {
            const float a = g1[m] * s1[m], b = g0[m] * s0[m];
            sum += a * a + b * b;
        }
    }
    sd = std::sqrt(sum + cell_variance(Cell, DerM, dx, v, ties)) / d;
}

namespace {

// One end or the vertex of an angle: its fractional position, the derivatives of its
// coordinates with respect to its atom's free parameters, that atom and the parameters' su.
struct Angle_Point {
    Vec3 x;
    Mat3 J;
    int atom;
    Vec3 s;
};

// The su in degrees of the angle at p[v] between p[a] and p[c], propagated from the cell and
// from every free parameter of the atoms, an atom that stands at two of the points moving
// both; 0 for a straight or a null angle (within 0.006 degrees), where the angle has no
// first derivative.
float angle_sigma(const Cell_Type &Cell, const Orth_Derivatives &DerM, const Cell_Ties &ties,
                  const std::array<Angle_Point, 3> &p, int v, int a, int c) {
    const Mat3 &M = Cell.Cr_Orth_cel;
    const Vec3 da = p[a].x - p[v].x, dc = p[c].x - p[v].x;
    const Vec3 u = M * da, w = M * dc;
    const double nu = std::sqrt(double(lkrn_vec3::dot(u, u)));
    const double nw = std::sqrt(double(lkrn_vec3::dot(w, w)));
    // An arm of no length has no direction, and the divisions below would fail.
    if (nu < 1.0e-6 || nw < 1.0e-6)
        return 0.0f;
    const double cs = double(lkrn_vec3::dot(u, w)) / (nu * nw);
    const double sn = std::sqrt(std::max(0.0, 1.0 - cs * cs));
    // The derivatives divide by the sine; 1.0e-4 radians is the 0.006 degrees named above.
    if (sn < 1.0e-4)
        return 0.0f;
    // d(theta)/du and d(theta)/dw, Cartesian.
    Vec3d gu{}, gw{};
    // Gradient of the arc cosine: each arm gets the other arm's direction less its projection on
    // itself, divided by the arm's length and by minus the sine.
    for (std::size_t m = 0; m < 3; ++m) {
        gu[m] = -(w[m] / (nu * nw) - cs * u[m] / (nu * nu)) / sn;
        gw[m] = -(u[m] / (nu * nw) - cs * w[m] / (nw * nw)) / sn;
    }
    // Fractional gradients of the three points, then per atom parameter.
    std::array<Vec3d, 3> gf{};
    for (std::size_t m = 0; m < 3; ++m)
        for (std::size_t n = 0; n < 3; ++n) {
            gf[a][m] += M(n, m) * gu[n];
            gf[c][m] += M(n, m) * gw[n];
        }
    // Moving all three points together leaves the angle unchanged, so the three gradients sum to
    // zero and the vertex takes minus the sum of the ends.
    for (std::size_t m = 0; m < 3; ++m)
        gf[v][m] = -(gf[a][m] + gf[c][m]);
    std::array<Vec3d, 3> gp{};
    std::array<bool, 3> lead{};
    // Points of the same atom are collected under the first of them. Their gradients must be added
    // before squaring, since one set of parameters moves them together; separate squares would
    // treat them as independent.
    for (std::size_t k = 0; k < 3; ++k) {
        std::size_t into = k;
        for (std::size_t l = 0; l < k; ++l)
            if (p[l].atom == p[k].atom) {
                into = l;
                break;
            }
        lead[into] = true;
        for (std::size_t q = 0; q < 3; ++q)
            for (std::size_t m = 0; m < 3; ++m)
                gp[into][q] += double(p[k].J(m, q)) * gf[k][m];
    }
    double var = 0.0;
    // Only the first point of an atom holds a collected gradient, so each atom enters the variance
    // once.
    for (std::size_t k = 0; k < 3; ++k)
        if (lead[k])
            for (std::size_t q = 0; q < 3; ++q) {
                const double t = gp[k][q] * p[k].s[q];
                var += t * t;
            }
    // Cell part, treated as in cell_variance: the change of both arms with each cell parameter is
    // projected on the angle's gradients and gathered under the tied index before the su is
    // applied.
    std::array<double, 6> cp{};
    for (int q = 0; q < 6; ++q) {
        const Vec3 ea = DerM[q] * da, ec = DerM[q] * dc;
        double d = 0.0;
        for (std::size_t m = 0; m < 3; ++m)
            d += gu[m] * ea[m] + gw[m] * ec[m];
        cp[static_cast<std::size_t>(ties[static_cast<std::size_t>(q)])] += d;
    }
    for (int q = 0; q < 6; ++q) {
        const double sq = q < 3 ? double(Cell.cell_std[q])
                                : double(Cell.ang_std[q - 3]) * (std::numbers::pi / 180.0);
        const double t = cp[static_cast<std::size_t>(q)] * sq;
        var += t * t;
    }
    // Below 1e-5 degrees only single precision's noise is left (an angle the symmetry fixes).
    const double sd = std::sqrt(var) * (180.0 / std::numbers::pi);
    return sd < 1.0e-5 ? 0.0f : static_cast<float>(sd);
}

} // namespace

// Each entry of the result names the parameter that one follows, 0 to 2 for lengths and 3 to 5 for
// angles. Trigonal and hexagonal cells are told apart by their metric: 5, 5, 5 with three equal
// angles ties all lengths and all angles, while 5, 5, 13 ties only the second length to the first.
// Other systems remain untied even if two lengths happen to agree.
Cell_Ties Cell_Parameter_Ties(const Space_Group_Type &spg, const Cell_Type &cell) {
    Cell_Ties t = Untied_Cell;
    const std::string_view sys = trim_right(spg.Crystal_System);
    // Relative to the first value: at 10 angstroms, lengths up to 0.001 apart count as equal.
    auto equal = [](float a, float b) { return std::abs(a - b) <= 1.0e-4f * std::abs(a); };
    const bool lengths = equal(cell.cell[0], cell.cell[1]) && equal(cell.cell[0], cell.cell[2]);
    const bool angles = equal(cell.ang[0], cell.ang[1]) && equal(cell.ang[0], cell.ang[2]);
    if (sys == "Cubic" || ((sys == "Trigonal" || sys == "Hexagonal") && lengths && angles)) {
        t[1] = t[2] = 0;
        // Cubic angles are left untied; the trigonal and hexagonal cells that reach this point
        // share one angle.
        if (sys != "Cubic")
            t[4] = t[5] = 3;
    } else if ((sys == "Tetragonal" || sys == "Trigonal" || sys == "Hexagonal") &&
               equal(cell.cell[0], cell.cell[1])) {
        t[1] = 0;
    }
    return t;
}

namespace {

using detail::nint;
using detail::sum_abs_diff;

constexpr std::string_view dash71 =
    "    -------------------------------------------------------------------";
constexpr std::string_view dash58 = "   -------------------------------------------------------";
constexpr std::string_view cif_ruler =
    "#=============================================================================#";
constexpr std::string_view lkf_ruler = "   ========================================= ";

std::string value(float x, float s, std::size_t w) {
    std::string t;
    lkrn_string_utilities::setnum_std(x, s, t);
    return fit(t, w);
}

// Six characters: one leading blank for two to five, two for one character.
std::string short_label(std::string_view label) {
    const std::string_view l = trim_right(label);
    if (l.size() == 1)
        return fit("  " + std::string(l), 6);
    if (l.size() <= 5)
        return fit(" " + std::string(l), 6);
    return fit(l, 6);
}

// "_k" and ".ddd" of a lattice shift; false when a digit cannot be written.
bool symcode(int op, const Vec3 &T, std::string &code) {
    lkrn_error::State_Guard guard(lkrn_crystallographic_symmetry::ERR_Symm,
                                  lkrn_crystallographic_symmetry::ERR_Symm_Mess);
    const bool ok = lkrn_crystallographic_symmetry::write_symtrans_code(op, T, code);
    code = std::string(trim_right(code));
    return ok;
}

// A CIF loop's field of a label: as laid out when it shows the whole label, else the whole
// label, so that the row still names its atom.
std::string cif_name(std::string_view label, std::string shown) {
    const std::string_view whole = lkrn_text::trim(label);
    if (lkrn_text::trim(shown) == whole)
        return shown;
    return std::string(whole);
}

// " kkk_ddd" of the CIF loops; false when a digit falls outside 0..9.
bool site_code(int op, const Vec3 &T, std::string &code) {
    // Each digit is 5 plus the lattice shift, so 555 means no shift. Operator 3 with T = (0,-1,2)
    // gives "   3_547". On failure code holds only part of the text and must not be used.
    code = " " + write_fmt("(i3)", {op}) + "_";
    for (int m = 0; m < 3; ++m) {
        const int dgt = nint(T[m] + 5.0f);
        if (dgt < 0 || dgt > 9)
            return false;
        code.push_back(static_cast<char>('0' + dgt));
    }
    return true;
}

// Rows are held back because the restraint file prints the number of lines ahead of each list, and
// because bonds and angles, found alternately atom by atom, have to go into two separate CIF
// loops.
struct Restraint_Buffers {
    std::vector<std::string> dist; // control-file form, 132 columns
    std::vector<std::string> dfix;
    std::vector<std::string> afix;
    std::vector<std::string> bonds;
    std::vector<std::string> angles;
    // Entries that could not be written because a lattice shift does not fit in one digit; the
    // closing parts report the counts so that nothing is dropped silently.
    int dfix_out = 0, afix_out = 0, bonds_out = 0, angles_out = 0;
    // What the duplicate tests look up, so that they do not rescan every line held.
    std::unordered_set<std::string> dist_keys;
    // Per pair of labels, the distances and deviations held.
    std::unordered_map<std::string, std::vector<std::pair<float, float>>> dist_values;
    std::set<std::string> afix_sorted;
};

void write_header(int u) {
    detail::put(u, " FILE with lines for soft distance and angle constraints (restraints).");
    detail::put(u, " It is intended to help editing PCR files with restraints by pasting, ");
    detail::put(u, " after correcting the values as wished, to the appropriate lines.  ");
    detail::put(u, " Lines with repeated identical distances have been excluded because symmetry ");
    detail::put(u, " already force a hard constraint.");
    detail::put(u, " Accidental coincidences have also been excluded, check that in list of "
                   "distances! ");
    detail::put(u, "");
    detail::put(u, " Warning! ");
    detail::put(u, " Symmetry constrained angles have not been eliminated,");
    detail::put(u, " this has to be performed by hand!");
    detail::put(u, "");
}

// Leaves the unit inside the geometry section, where write_cif_loops later adds its rows. SymOp
// text is needed for at least spg.Multiplicity operators.
void write_cif_head(int u, const Space_Group_Type &spg) {
    detail::put(u, " ");
    detail::put(u, cif_ruler);
    detail::put(u,
                "#                      UNIT CELL INFORMATION                                  #");
    detail::put(u, cif_ruler);
    detail::put(u, "_symmetry_cell_setting                " +
                       std::string(trim_right(spg.Crystal_System)));
    detail::put(u, "_symmetry_space_group_name_H-M       '" +
                       lkrn_crystallographic_symmetry::detail::cif_hm_symbol(spg) + "'");
    detail::put(u, "_symmetry_space_group_name_Hall      '" +
                       std::string(trim_right(spg.Hall_Symbol)) + "'");
    detail::put(u, " ");
    detail::put(u, "loop_");
    detail::put(u, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    for (int k = 0; k < spg.Multiplicity; ++k)
        detail::put(u, "'" + std::string(trim_right(spg.SymopSymb[k])) + "'");
    detail::put(u, " ");
    detail::put(u, cif_ruler);
    detail::put(u,
                "#                       MOLECULAR GEOMETRY                                    #");
    detail::put(u, cif_ruler);
}

void write_closing(int u, const Restraint_Buffers &B) {
    const int n = static_cast<int>(B.dist.size());
    detail::put(u, "");
    detail::put(u, write_fmt("(a,i5)", {"=> Total number of independent distances: ", n}));
    detail::put(u, "   List of possible restraints: ");
    detail::put(u, "");
    detail::put(u, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
    for (const auto &l : B.dist)
        detail::put(u, "  " + std::string(trim_right(l)));
    detail::put(u, "");
    detail::put(u, lkf_ruler);
    detail::put(u, "   List of possible restraints in LKF format ");
    detail::put(u, lkf_ruler);
    detail::put(u, "");
    detail::put(u, "");
    // The distances listed above equal these lines plus dfix_out, since every line stored in dist
    // either yields one DFIX line or raises that counter.
    detail::put(u, write_fmt("(a,i5)", {"=> Total number of independent distance restraints: ",
                                        static_cast<int>(B.dfix.size())}));
    for (const auto &l : B.dfix)
        detail::put(u, trim_right(l));
    if (B.dfix_out > 0)
        detail::put(
            u, write_fmt("(a,i5)",
                         {"=> Restraints left out (lattice shift outside -5..4): ", B.dfix_out}));
    detail::put(u, "");
    detail::put(u, write_fmt("(a,i5)", {"=> Total number of possible angle restraints: ",
                                        static_cast<int>(B.afix.size())}));
    for (const auto &l : B.afix)
        detail::put(u, trim_right(l));
    if (B.afix_out > 0)
        detail::put(u, write_fmt("(a,i5)", {"=> Angle restraints left out (lattice shift outside "
                                            "-5..4): ",
                                            B.afix_out}));
}

// The order of the names in each loop must match the order of the fields in the rows built by
// Write_Dist_Angle_Restraints, as CIF assigns values to names by position alone.
void write_cif_loops(int u, const Restraint_Buffers &B) {
    // A CIF loop must hold at least one row, so the header is written only when there are rows to
    // follow.
    if (!B.bonds.empty()) {
        detail::put(u, "loop_");
        detail::put(u, "   _geom_bond_atom_site_label_1");
        detail::put(u, "   _geom_bond_atom_site_label_2");
        detail::put(u, "   _geom_bond_distance");
        detail::put(u, "   _geom_bond_site_symmetry_2");
        detail::put(u, "   _geom_bond_publ_flag");
        for (const auto &l : B.bonds)
            detail::put(u, trim_right(l));
    }
    // The leading # makes this a CIF comment, which readers of the file skip.
    if (B.bonds_out > 0)
        detail::put(u, write_fmt("(a,i5,a)", {"# ", B.bonds_out,
                                              " bonds left out: lattice shift outside -5..4"}));
    if (!B.angles.empty()) {
        detail::put(u, "");
        detail::put(u, "loop_");
        detail::put(u, "   _geom_angle_atom_site_label_1");
        detail::put(u, "   _geom_angle_atom_site_label_2");
        detail::put(u, "   _geom_angle_atom_site_label_3");
        detail::put(u, "   _geom_angle");
        detail::put(u, "   _geom_angle_site_symmetry_1");
        detail::put(u, "   _geom_angle_site_symmetry_3");
        detail::put(u, "   _geom_angle_publ_flag");
        for (const auto &l : B.angles)
            detail::put(u, trim_right(l));
    }
    if (B.angles_out > 0)
        detail::put(u, write_fmt("(a,i5,a)", {"# ", B.angles_out,
                                              " angles left out: lattice shift outside -5..4"}));
}

// Two lines are the same restraint when they hold the two labels in either order and the
// same distance and deviation as written: the key of a line is its labels in order, then
// its columns from 51 on.
std::string restraint_key(const std::string &line) {
    // The offsets follow the format of the line: labels in columns 1-4 and 7-10, then 5 + 30 + 5
    // columns of operator, translation and blanks, which puts the distance at column 51. Operator
    // and translation are left out of the key. The line must have at least 50 characters, or
    // substr throws.
    const std::string_view l = line;
    std::string_view a = l.substr(0, 4), b = l.substr(6, 4);
    if (b < a)
        std::swap(a, b);
    return std::string(a) + std::string(b) + std::string(l.substr(50));
}

// The first underscore opens a symmetry code when the labels have none, so two lines that agree in
// angle, su and the labels up to there count as the same; what follows is not compared.
std::string afix_key(std::string_view line) {
    const std::size_t p = line.find('_');
    if (p == std::string_view::npos)
        return std::string(trim_right(line));
    return std::string(line.substr(0, p + 1));
}

// The images of every atom by every operator, binned by their place in the cell, so that the
// neighbours of an atom are sought among the images near it: the search grows with the
// contacts, not with the square of the atoms, and an image is met at whatever lattice
// translation brings it near, whichever cell the file puts either atom in.
class Image_Grid {
public:
    struct Candidate {
        int atom = 0, op = 0;
        Vec3 T{};
    };

    // Computes the image of each atom under each operator and sorts the images into bins by their
    // fractional part. The layout is that of a counting sort: count per bin, sum up, then place.
    // dmax must be one that detail::searchable has accepted, or the later walk over bins may
    // become very long.
    Image_Grid(float dmax, const Cell_Type &cell, const Space_Group_Type &spg,
               const Atom_List_Type &atoms)
        : ops_(std::max(spg.Multiplicity, 0)), dmax_(detail::reach(dmax)) {
        const std::size_t n = static_cast<std::size_t>(std::max(atoms.Natoms, 0)) * ops_;
        image_.resize(n);
        floor_.resize(n);
        for (int m = 0; m < 3; ++m) {
            // h_ is the spacing of the lattice planes along each axis. A difference in one
            // fractional coordinate times that spacing never exceeds the true distance, so a box
            // test built on it loses no neighbour.
            h_[m] = 1.0f / cell.rcell[m];
            reach_[m] = dmax * cell.rcell[m];
            const float per = reach_[m] > 0.0f ? 1.0f / reach_[m] : 1.0f;
            // Bins are at least as wide as the reach, so few of them need visiting. With rcell 0.1
            // and dmax 3 the reach is 0.3 and the axis gets 3 bins; a reach above one cell gives a
            // single bin.
            bins_[m] = per >= 1.0f && per < 1.0e6f ? static_cast<int>(per) : 1;
        }
        // No more bins than a few per image: a sparse grid costs its empty bins.
        while (static_cast<std::size_t>(bins_[0]) * bins_[1] * bins_[2] > 4 * n + 64) {
            // The most divided axis is halved first, rounding up. With 8 images the limit is 96,
            // and 10 x 10 x 10 shrinks through 500, 250 and 125 to 3 x 5 x 5 = 75. Wider bins cost
            // time but change no result.
            const int m =
                static_cast<int>(std::max_element(bins_.begin(), bins_.end()) - bins_.begin());
            bins_[m] = (bins_[m] + 1) / 2;
        }
        const std::size_t nbins = static_cast<std::size_t>(bins_[0]) * bins_[1] * bins_[2];
        // The value nbins marks an image without a bin. Images with a coordinate that is not
        // finite keep it and are never offered as candidates.
        std::vector<std::size_t> bin_of(n, nbins);
        start_.assign(nbins + 1, 0);
        for (int j = 0; j < atoms.Natoms; ++j)
            for (std::size_t k = 0; k < ops_; ++k) {
                const std::size_t idx = static_cast<std::size_t>(j) * ops_ + k;
                const Vec3 xx = applyso(spg.SymOp[k], atoms.Atom[j].X);
                image_[idx] = xx;
                if (!(std::isfinite(xx[0]) && std::isfinite(xx[1]) && std::isfinite(xx[2])))
                    continue;
                std::array<int, 3> b{};
                for (int m = 0; m < 3; ++m) {
                    floor_[idx][m] = std::floor(xx[m]);
                    // For a tiny negative coordinate the subtraction can round to exactly 1, which
                    // would name a bin past the end; the clamp puts it in the last one.
                    const float r = xx[m] - floor_[idx][m];
                    b[m] = std::clamp(static_cast<int>(r * static_cast<float>(bins_[m])), 0,
                                      bins_[m] - 1);
                }
                bin_of[idx] = bin_index(b[0], b[1], b[2]);
                // Counts are kept one place ahead, so that the running sum below turns start_[b]
                // into the first position of bin b and start_[b + 1] into its end.
                ++start_[bin_of[idx] + 1];
            }
        for (std::size_t b = 0; b < nbins; ++b)
            start_[b + 1] += start_[b];
        member_.resize(start_[nbins]);
        // A copy serves as the moving write positions, because start_ itself must still mark the
        // bin limits for candidates.
        std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
        for (std::size_t idx = 0; idx < n; ++idx)
            if (bin_of[idx] < nbins)
                member_[fill[bin_of[idx]]++] = idx;
    }

    // The image as the operator leaves it, with no lattice translation; add a candidate's T to get
    // the neighbour's position. j and k count from 0.
    const Vec3 &image(int j, int k) const {
        return image_[static_cast<std::size_t>(j) * ops_ + static_cast<std::size_t>(k)];
    }

    // The images x' = image + T with |x'_m - x_m| h_m <= dmax on every axis, by source atom,
    // operator and translation (its third component fastest): the order of the search.
    void candidates(const Vec3 &x, std::vector<Candidate> &out) const {
        // Cleared before the test, so a position that is refused leaves an empty list and not that
        // of the previous atom.
        out.clear();
        if (!lkrn_atoms::Has_Place_In_Cell(x))
            return;
        // A margin past the box keeps an image on a bin's edge from being missed.
        constexpr double margin = 1.0e-3;
        std::array<long long, 3> lo{}, hi{};
        // lo and hi number the bins through successive cells, so they can be negative or exceed
        // nb; split below takes them apart into cell and bin.
        for (int m = 0; m < 3; ++m) {
            const double nb = bins_[m];
            lo[m] = static_cast<long long>(std::floor((x[m] - reach_[m] - margin) * nb));
            hi[m] = static_cast<long long>(std::floor((x[m] + reach_[m] + margin) * nb));
        }
        // Division that rounds down, where C++ rounds toward zero: with nb = 4, g = -1 gives q = 0
        // and r = -1, which is corrected to bin 3 of cell -1.
        auto split = [](long long g, int nb, int &bin, float &shift) {
            long long q = g / nb, r = g % nb;
            if (r < 0) {
                r += nb;
                --q;
            }
            bin = static_cast<int>(r);
            shift = static_cast<float>(q);
        };
        for (long long g0 = lo[0]; g0 <= hi[0]; ++g0)
            for (long long g1 = lo[1]; g1 <= hi[1]; ++g1)
                for (long long g2 = lo[2]; g2 <= hi[2]; ++g2) {
                    std::array<int, 3> b{};
                    Vec3 s;
                    split(g0, bins_[0], b[0], s[0]);
                    split(g1, bins_[1], b[1], s[1]);
                    split(g2, bins_[2], b[2], s[2]);
                    const std::size_t bin = bin_index(b[0], b[1], b[2]);
                    for (std::size_t p = start_[bin]; p < start_[bin + 1]; ++p) {
                        const std::size_t idx = member_[p];
                        // Removes the image's own whole cells and adds those of the visited bin.
                        // An image at 1.2 met in cell 0 has floor 1, hence T = -1 and a position
                        // of 0.2.
                        const Vec3 T = s - floor_[idx];
                        const Vec3 xp = image_[idx] + T;
                        // A box test only: an image near a corner passes although it lies farther
                        // than dmax, so the caller must still test the distance.
                        if (std::abs(xp[0] - x[0]) * h_[0] > dmax_ ||
                            std::abs(xp[1] - x[1]) * h_[1] > dmax_ ||
                            std::abs(xp[2] - x[2]) * h_[2] > dmax_)
                            continue;
                        out.push_back(
                            {static_cast<int>(idx / ops_), static_cast<int>(idx % ops_), T});
                    }
                }
        // The walk meets images in order of place. The caller depends on all candidates of one
        // atom being consecutive, and on the lowest operator coming first, because it keeps the
        // first of several coincident images.
        std::sort(out.begin(), out.end(), [](const Candidate &a, const Candidate &b) {
            if (a.atom != b.atom)
                return a.atom < b.atom;
            if (a.op != b.op)
                return a.op < b.op;
            return std::lexicographical_compare(a.T.e.begin(), a.T.e.end(), b.T.e.begin(),
                                                b.T.e.end());
        });
    }

private:
    // The constructor and candidates must number the bins alike, so both go through this function.
    std::size_t bin_index(int b0, int b1, int b2) const {
        return (static_cast<std::size_t>(b0) * bins_[1] + b1) * bins_[2] + b2;
    }

    std::size_t ops_;
    float dmax_;
    // h_ is in angstroms, reach_ in fractions of the cell edge.
    std::array<float, 3> h_{}, reach_{};
    std::array<int, 3> bins_{};
    // Both are indexed by atom * ops_ + operator; floor_ holds the whole cells that were removed
    // before binning.
    std::vector<Vec3> image_, floor_;
    // member_ lists image indices bin by bin, and bin b occupies positions start_[b] up to but not
    // including start_[b + 1].
    std::vector<std::size_t> start_, member_;
};

} // namespace

// Distances go up to dmax, while angles use only neighbours within dangl, and a dangl of 0.001 or
// less turns them off. A listing needs a positive lun. The restraint file is opened and closed
// here, whereas lun and lun_cif are written to without being opened or closed. After an early
// return ERR_Geom_Mess gives the reason.
void Write_Dist_Angle_Restraints(float dmax, float dangl, const Cell_Type &cell,
                                 const Space_Group_Type &spg, const Atom_List_Type &atoms,
                                 std::optional<int> lun, std::optional<int> lun_restr,
                                 std::optional<int> lun_cif,
                                 std::optional<std::string_view> restr_file,
                                 std::optional<float> rdmax_in, std::optional<float> ramin_in) {
    // Cleared first, so that an error found on return comes from this call.
    init_err_geom();
    // Must precede the allocation and the grid, whose cost grows with the range searched.
    if (!detail::searchable(dmax, cell))
        return;
    const int natoms = atoms.Natoms;
    int max_nb = 0;
    Allocate_Coordination_Info(natoms, spg.Multiplicity, dmax, max_nb);
    // Shared storage: the neighbour lists stay there for other code after the return, and are
    // overwritten by the next run.
    auto &C = Coordination_Info;
    Orth_Derivatives DerM{};
    lkrn_crystal_metrics::get_deriv_orth_cell(cell, DerM, 'A');
    const float rdmax = rdmax_in.value_or(dmax);
    const float ramin = ramin_in.value_or(45.0f);
    const bool listing = lun && *lun > 0;
    const int ul = listing ? *lun : 0;
    const bool restr = lun_restr.has_value();
    const int ur = restr ? *lun_restr : 0;
    const bool cif = lun_cif.has_value();
    const int uc = cif ? *lun_cif : 0;
    Restraint_Buffers B;
    std::vector<int> opcode(spg.Multiplicity, 0);
    if (restr) {
        const std::string name =
            restr_file ? std::string(trim_right(*restr_file)) : "LKRN_Restraints.tpcr";
        // An existing file of this name is replaced. The file is opened before the search starts,
        // so a bad name costs no computing.
        const int ios = lkrn_runtime::open_unit(
            ur, name,
            {.status = lkrn_runtime::Status::Replace, .action = lkrn_runtime::Action::Write});
        if (ios != 0) {
            detail::set_error("Error opening the file: " + name);
            return;
        }
        write_header(ur);
        // Operator numbers run over 25 to 36 on hexagonal axes and 1 to 24 otherwise; the first of
        // each range is the identity, which the angle part compares with.
        const int first = spg.Hexagonal ? 25 : 1, last = spg.Hexagonal ? 36 : 24;
        for (int k = 0; k < spg.Multiplicity; ++k)
            opcode[k] = lkrn_crystallographic_symmetry::searchop(spg.SymOp[k].Rot, first, last);
    }
    const int identity = spg.Hexagonal ? 25 : 1;
    if (cif)
        write_cif_head(uc, spg);
    // Built once for all atoms, because the images do not depend on which atom is at the centre.
    Image_Grid grid(dmax, cell, spg, atoms);
    const Cell_Ties ties = Cell_Parameter_Ties(spg, cell);
    std::vector<Image_Grid::Candidate> near;
    std::vector<Vec3> coinc, xs, ts;
    std::vector<Site_Ties> site(static_cast<std::size_t>(natoms));
    for (int a = 0; a < natoms; ++a)
        site[a] = Site_Coordinate_Ties(spg, cell, atoms.Atom[a].X, atoms.Atom[a].X_Std);
    // Derivatives of the coordinates of atom a's image under operator k with respect to a's free
    // parameters: the site's ties first, then the rotation. Lattice shifts do not enter.
    auto moved = [&](int k, int a) {
        return lkrn_vec3::mat3_cast<float>(spg.SymOp[k].Rot) * site[a].B;
    };

    // Ends the file with the reason for stopping, so that it is not taken for a complete one. The
    // error message must have been set before this is called.
    auto close_restraints = [&] {
        if (restr) {
            detail::put(ur, "");
            detail::put(ur, "=> Incomplete file:" + ERR_Geom_Mess);
            lkrn_runtime::close_unit(ur);
        }
    };
    auto fail = [&](int i) {
        detail::set_error(" => Too many distances around atom: " +
                          short_label(atoms.Atom[i].Label));
        close_restraints();
    };

    for (int i = 0; i < natoms; ++i) {
        const auto &ai = atoms.Atom[i];
        const Vec3 xi = ai.X;
        const std::string shi = short_label(ai.Label);
        const std::string li6 = fit(ai.Label, 6);
        if (listing) {
            detail::blank_lines(ul, 2);
            detail::put(ul, dash71);
            detail::put(ul,
                        write_fmt("(a,f8.4,a,a,3f8.4)", {"    Distances less than", dmax,
                                                         "  to atom: ", shi, xi[0], xi[1], xi[2]}));
            detail::put(ul, dash71);
            detail::blank_lines(ul, 4);
            detail::put(ul, " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  "
                            "(tx,ty,tz)     Sym. op.");
            detail::blank_lines(ul, 2);
        }
        int count = 0;
        grid.candidates(xi, near);
        std::size_t nc = 0;
        int last_j = -1;
        for (const Image_Grid::Candidate &cand : near) {
            const int j = cand.atom, k = cand.op;
            const auto &aj = atoms.Atom[j];
            const std::string shj = short_label(aj.Label);
            // Each source atom starts a fresh list of places already taken, headed by the central
            // position itself, so that an operator that leaves the atom where it is does not count
            // as a neighbour. This works only because the candidates are sorted by atom.
            if (j != last_j) {
                nc = 0;
                detail::keep_at(coinc, nc++, xi);
                last_j = j;
            }
            const Vec3 &T = cand.T;
            const Vec3 xp = grid.image(j, k) + T;
            bool repeat = false;
            // On a special position several operators give the same point; the first is kept and
            // the others within 0.001, summed over the fractional coordinates, are passed over.
            for (std::size_t p = 0; p < nc && !repeat; ++p)
                repeat = sum_abs_diff(coinc[p], xp) <= 0.001f;
            if (repeat)
                continue;
            float d = 0, sd = 0;
            // An image of the central atom itself is marked by j == i, so that its movement is
            // correlated with that of the centre.
            Distance_Fract_Sigma(cell, DerM, xi, site[i].B, site[i].s, xp, moved(k, j), site[j].s,
                                 j == i, d, sd, ties);
            // Drops the box corners beyond dmax, and also vanishing distances, for which sd was
            // divided by almost nothing.
            if (d < 0.001f || d > detail::reach(dmax))
                continue;
            if (count >= max_nb) {
                fail(i);
                return;
            }
            if (!detail::make_room(count, atoms, i)) {
                close_restraints();
                return;
            }
            detail::keep_at(coinc, nc++, xp);
            const std::size_t s_ = detail::slot(count, i);
            C.Neighbour_Dist[s_] = d;
            C.Neighbour_Sigma[s_] = sd;
            // Atoms and operators are stored counting from 1, so the angle part subtracts 1 before
            // it indexes with them.
            C.Neighbour_Atom[s_] = j + 1;
            C.Neighbour_Op[s_] = k + 1;
            C.Neighbour_Trans[s_] = T;
            const auto kc = static_cast<std::size_t>(count);
            // Positions and translations are kept under the same slot number as the entries in
            // Coordination_Info; the angle loop pairs them by it. Elements beyond count may be
            // left from an earlier atom.
            detail::keep_at(xs, kc, xp);
            detail::keep_at(ts, kc, T);
            ++count;
            const std::string vd = value(d, sd, 12);
            if (listing) {
                std::string tr;
                lkrn_string_utilities::frac_trans_1dig(T.e, tr);
                const std::string tf = "  " + fit(tr, 40);
                detail::put(ul, write_fmt("(1x,3i4,a,a,a,a,a,a,3f8.4,a,t85,a)",
                                          {i + 1, j + 1, k + 1, "  (", shi, ")-(", shj, "):", vd,
                                           xp[0], xp[1], xp[2], tf, trim_right(spg.SymopSymb[k])}));
            }
            if (restr && d <= detail::reach(rdmax)) {
                // The restraint line gives the whole translation, the operator's own part plus the
                // lattice shift, while the DFIX codes get T alone.
                const Vec3 tt = T + spg.SymOp[k].Tr;
                const std::string line = fit(write_fmt("(a4,2x,a4,i5,3f10.5,5x,2f7.4)",
                                                       {fit(ai.Label, 4), fit(aj.Label, 4),
                                                        opcode[k], tt[0], tt[1], tt[2], d, sd}),
                                             132);
                // The same restraint: the same text, or values that differ by rounding
                // alone, which can split a digit between two images of one bond.
                const std::string la = line.substr(0, 4), lb = line.substr(6, 4);
                // The two labels are put in order, so that a bond met from either end finds the
                // same list.
                auto &held = B.dist_values[std::min(la, lb) + std::max(la, lb)];
                const bool same_values =
                    std::any_of(held.begin(), held.end(), [&](const std::pair<float, float> &h) {
                        return std::abs(h.first - d) <= 1.0e-5f &&
                               std::abs(h.second - sd) <= 1.0e-5f;
                    });
                // The insertion stands on the left, so the key is recorded even when the line is
                // then rejected for its nearly equal values. The tolerance catches pairs such as
                // 1.23449 and 1.23450, which could print with different last digits.
                if (B.dist_keys.insert(restraint_key(line)).second && !same_values) {
                    held.emplace_back(d, sd);
                    B.dist.push_back(line);
                    std::string code;
                    if (symcode(k + 1, T, code))
                        B.dfix.push_back(write_fmt("(a,2f9.5)", {"DFIX ", d, sd}) + "  " +
                                         std::string(trim_right(ai.Label)) + "  " +
                                         std::string(trim_right(aj.Label)) + code);
                    else
                        ++B.dfix_out;
                }
            }
            // No test for duplicates is made on these rows, unlike the restraints above.
            if (cif) {
                std::string code;
                if (site_code(k + 1, T, code))
                    B.bonds.push_back(cif_name(ai.Label, fit(ai.Label, 4)) + "  " +
                                      cif_name(aj.Label, fit(aj.Label, 4)) + " " + vd + code +
                                      " ?");
                else
                    ++B.bonds_out;
            }
        }
        // Set before the angles are considered, so the neighbour count is valid even when angles
        // are turned off.
        C.Neighbour_Count[i] = count;
        if (dangl <= 0.001f)
            continue;

        if (restr)
            detail::put(ur,
                        "=> Help for possible angle restraints around atom " + fit(ai.Label, 20));
        if (listing) {
            detail::blank_lines(ul, 2);
            detail::put(ul, dash58);
            detail::put(ul, write_fmt("(a,a,3f8.4)",
                                      {"   -  Angles around atom: ", shi, xi[0], xi[1], xi[2]}));
            detail::put(ul, dash58);
            detail::blank_lines(ul, 1);
        }
        // Taking t above o visits each pair of neighbours once. The arms are limited by dangl,
        // which may be shorter than dmax.
        for (int o = 0; o < count; ++o) {
            const std::size_t so = detail::slot(o, i);
            const float d1 = C.Neighbour_Dist[so];
            if (d1 < 0.001f || d1 > detail::reach(dangl))
                continue;
            const float s1 = C.Neighbour_Sigma[so];
            const std::string sho = short_label(atoms.Atom[C.Neighbour_Atom[so] - 1].Label);
            const int opo = C.Neighbour_Op[so];
            for (int t = o + 1; t < count; ++t) {
                const std::size_t st = detail::slot(t, i);
                const float d2 = C.Neighbour_Dist[st];
                if (d2 < 0.001f || d2 > detail::reach(dangl))
                    continue;
                const float s2 = C.Neighbour_Sigma[st];
                const std::string sht = short_label(atoms.Atom[C.Neighbour_Atom[st] - 1].Label);
                const int opt = C.Neighbour_Op[st];
                float d3 = 0, s3 = 0;
                const int at = C.Neighbour_Atom[st] - 1, ao = C.Neighbour_Atom[so] - 1;
                // Third side of the triangle, between the two neighbours. If both are images of
                // one atom their movements are correlated, hence at == ao.
                Distance_Fract_Sigma(cell, DerM, xs[t], moved(opt - 1, at), site[at].s, xs[o],
                                     moved(opo - 1, ao), site[ao].s, at == ao, d3, s3, ties);
                // Two different atoms can share one place, as on a mixed site; they form no
                // triangle with the centre.
                if (d3 < 0.0001f)
                    continue;
                // th1 is the angle at the central atom, th2 at neighbour t and th3 at neighbour o.
                // The third follows from the sum: 109.5 and 35.25 leave 35.25.
                const float th1 = detail::apex_angle(cell.Cr_Orth_cel, xi, xs[o], xs[t]);
                const float th2 = detail::apex_angle(cell.Cr_Orth_cel, xs[t], xi, xs[o]);
                const float th3 = 180.0f - th1 - th2;
                // Points: the central atom, the neighbours of slots o and t.
                const std::array<Angle_Point, 3> pts{
                    Angle_Point{xi, site[i].B, i, site[i].s},
                    Angle_Point{xs[o], moved(opo - 1, ao), ao, site[ao].s},
                    Angle_Point{xs[t], moved(opt - 1, at), at, site[at].s}};
                // The indices after pts name the vertex first and then the two ends: 0 is the
                // centre, 1 neighbour o and 2 neighbour t.
                const float sg1 = angle_sigma(cell, DerM, ties, pts, 0, 1, 2);
                const float sg2 = angle_sigma(cell, DerM, ties, pts, 2, 0, 1);
                const float sg3 = angle_sigma(cell, DerM, ties, pts, 1, 0, 2);
                if (listing) {
                    detail::blank_lines(ul, 1);
                    detail::put(ul, "     Atm-1   Atm-2   Atm-3           " +
                                        fit(" d12 =" + value(d1, s1, 20), 21) +
                                        fit("  d23 =" + value(d2, s2, 20), 21) +
                                        fit("   d13 =" + value(d3, s3, 20), 21));
                    const char *tri = "(a,a,a,a,a,a,a,a)";
                    detail::put(ul, write_fmt(tri, {"    (", sho, ")-(", shi, ")-(", sht,
                                                    "):", value(th1, sg1, 12)}));
                    detail::put(ul, write_fmt(tri, {"    (", shi, ")-(", sht, ")-(", sho,
                                                    "):", value(th2, sg2, 12)}));
                    detail::put(ul, write_fmt(tri, {"    (", shi, ")-(", sho, ")-(", sht,
                                                    "):", value(th3, sg3, 12)}));
                    detail::put(ul,
                                write_fmt("(a,a,a,3f9.5,a,a,a,3f9.5)",
                                          {"         (", sho, ") :", xs[o][0], xs[o][1], xs[o][2],
                                           "  (", sht, ") :", xs[t][0], xs[t][1], xs[t][2]}));
                }
                if (restr) {
                    const int co = opcode[opo - 1], ct = opcode[opt - 1];
                    const Vec3 To = ts[o] + spg.SymOp[opo - 1].Tr;
                    const Vec3 Tt = ts[t] + spg.SymOp[opt - 1].Tr;
                    const char *rf = "(a6,1x,a6,1x,a6,1x,i3,i4,1x,3f8.4,1x,3f8.4,f7.2,f7.2)";
                    // The first atom of a restraint carries no symmetry code, so it must be the
                    // atom as listed: identity operator and no translation. The centre always
                    // meets this, which is why the angles at the neighbours need no such test. The
                    // angle at the centre needs one of its ends to qualify, and gives two lines if
                    // both do.
                    const bool id_o = co == identity &&
                                      std::abs(To[0]) + std::abs(To[1]) + std::abs(To[2]) < 0.001f;
                    const bool id_t = ct == identity &&
                                      std::abs(Tt[0]) + std::abs(Tt[1]) + std::abs(Tt[2]) < 0.001f;
                    const std::string lo = lkrn_text::adjust_left(sho);
                    const std::string lt = lkrn_text::adjust_left(sht);
                    const std::string i5 = fit(" " + li6, 6);
                    if (th3 >= ramin)
                        detail::put(ur, write_fmt(rf, {li6, sho, sht, co, ct, To[0], To[1], To[2],
                                                       Tt[0], Tt[1], Tt[2], th3, sg3}));
                    if (th2 >= ramin)
                        detail::put(ur, write_fmt(rf, {li6, sht, sho, ct, co, Tt[0], Tt[1], Tt[2],
                                                       To[0], To[1], To[2], th2, sg2}));
                    if (th1 >= ramin && id_o)
                        detail::put(ur, write_fmt(rf, {lo, li6, sht, co, ct, To[0], To[1], To[2],
                                                       Tt[0], Tt[1], Tt[2], th1, sg1}));
                    if (th1 >= ramin && id_t)
                        detail::put(ur, write_fmt(rf, {lt, i5, sho, ct, co, Tt[0], Tt[1], Tt[2],
                                                       To[0], To[1], To[2], th1, sg1}));
                    // AFIX candidates, the same four conditions.
                    std::string cdo, cdt;
                    // The second code is not attempted when the first fails. All candidates of the
                    // triangle are then only counted, so the incomplete text in them is not used.
                    const bool ok = symcode(opo, ts[o], cdo) && symcode(opt, ts[t], cdt);
                    const std::string lab = std::string(trim_right(li6));
                    const std::string so_ = std::string(trim_right(sho)),
                                      st_ = std::string(trim_right(sht));
                    std::vector<std::string> cand;
                    auto head = [](float a, float s) {
                        return write_fmt("(a,2f9.3)", {"AFIX ", a, s});
                    };
                    if (th3 >= ramin)
                        cand.push_back(head(th3, sg3) + "  " + lab + " " + so_ + cdo + " " + st_ +
                                       cdt);
                    if (th2 >= ramin)
                        cand.push_back(head(th2, sg2) + "  " + lab + " " + st_ + cdt + " " + so_ +
                                       cdo);
                    if (th1 >= ramin && id_o)
                        cand.push_back(head(th1, sg1) + " " + so_ + "  " + lab + " " + st_ + cdt);
                    if (th1 >= ramin && id_t)
                        cand.push_back(head(th1, sg1) + " " + st_ + "  " + lab + " " + so_ + cdo);
                    if (!ok) {
                        B.afix_out += static_cast<int>(cand.size());
                    } else {
                        // Read once before the loop: the first triangle that yields candidates has
                        // them all stored without comparison. Later ones are compared with
                        // everything held, including lines just added from the same triangle.
                        const bool test = !B.afix.empty();
                        for (const auto &c : cand) {
                            bool dup = false;
                            if (test) {
                                // The lines that start with the key follow it in order.
                                const std::string key = afix_key(c);
                                const auto at = B.afix_sorted.lower_bound(key);
                                dup = at != B.afix_sorted.end() &&
                                      at->compare(0, key.size(), key) == 0;
                            }
                            if (!dup) {
                                B.afix.push_back(c);
                                // Both containers must receive the line: afix keeps the order of
                                // output, and afix_sorted serves the search.
                                B.afix_sorted.insert(c);
                            }
                        }
                    }
                }
                // The loop takes only the angle at the central atom, and with a fixed limit of 45
                // degrees that ramin does not alter.
                if (cif && th1 > 45.0f) {
                    std::string co, ct;
                    if (site_code(opo, ts[o], co) && site_code(opt, ts[t], ct)) {
                        std::string third = cif_name(atoms.Atom[at].Label, sht);
                        // A label written whole lacks the padding of the short form, so a blank is
                        // added to keep it apart from the value.
                        if (third != sht)
                            third += ' ';
                        B.angles.push_back(cif_name(atoms.Atom[ao].Label, fit(sho, 4)) + " " +
                                           cif_name(ai.Label, fit(shi, 4)) + " " + third +
                                           value(th1, sg1, 12) + " " + co + " " + ct + " ?");
                    } else {
                        ++B.angles_out;
                    }
                }
            }
        }
    }
    // The lists can be written only now, since the counts that precede them are not final before
    // the last atom.
    if (restr) {
        write_closing(ur, B);
        lkrn_runtime::close_unit(ur);
    }
    if (cif)
        write_cif_loops(uc, B);
}

} // namespace lkrn_geometry

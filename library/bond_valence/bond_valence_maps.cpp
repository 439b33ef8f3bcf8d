/*
 * Places a test ion on each point of an Na x Nb x Nc grid over the unit cell and computes there
 * either its bond-valence sum or its interaction energy, then writes a text map and a grid file.
 * Both calculations begin with set_up, which finds the species, marks its atoms inactive in a copy
 * of the list and expands that copy to the full cell. for_contacts then walks the neighbour images
 * of a grid point and passes atom index and distance to a lambda that adds up the terms. Pair
 * parameters are read from the shared BV_Species_Tables, so species numbers and the matching
 * tables must be set for the same atom list beforehand. Failures go to the module's error state
 * and end the calculation early.
 */
#include "library/bond_valence/bond_valence.h"

#include <cmath>
#include <cstdint>
#include <span>

#include "library/bond_valence/bond_valence_detail.h"
#include "library/bond_valence_tables/bond_valence_tables.h"
#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/geometry/geometry.h"
#include "library/geometry/grid_files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "library/runtime/widened_field.h"

namespace lkrn_bond_valence {

namespace tb = lkrn_bond_valence_tables;
using lkrn_atoms::Atom_List_Type;
using lkrn_runtime::write_fmt;
using lkrn_vec3::Vec3;

namespace {

// What both maps know of the test ion and of the filled cell.
struct Map_Setup {
    // copy holds the input atoms with the test species marked inactive; cell is the list that
    // Expand_Atoms_To_Cell builds from it and the one the grid loops run over.
    Atom_List_Type copy, cell;
    std::string key; // matched species key
    // Species number counted from 1. It stays 0 until an atom matches, which is how set_up
    // recognises an unknown ion.
    int t = 0;
    // Charge and radius of the test ion. With several matching atoms the last one supplies the
    // charge.
    float qt = 0, rt = 0;
    bool cation = true;
};

// Returns false with the error set when the ion has no atom in the list or an expanded atom has no
// species number; the callers then stop before any file is opened.
bool set_up(const BV_Atom_List_Type &A, std::string_view Ion, const Space_Group_Type &SpG,
            Map_Setup &m) {
    m.copy.Natoms = A.natoms;
    m.copy.Atom.assign(A.Atom.begin(), A.Atom.begin() + A.natoms);
    // Both sides are trimmed and upper-cased, so "li+1" finds the stored key "LI+1".
    const std::string test = detail::trimmed(lkrn_string_utilities::u_case(std::string(Ion)));
    for (auto &a : m.copy.Atom) {
        const int s = a.Ind[0];
        // Guards the look-up in A.Species against numbers outside 1..N_Species. An atom skipped
        // here with number 0 is caught by the check after the expansion.
        if (s < 1 || s > A.N_Species)
            continue;
        if (detail::trimmed(lkrn_string_utilities::u_case(A.Species[s - 1])) == test) {
            // The flag goes on the working copy, so the caller's list is unchanged. The energy
            // report also uses it to leave these atoms out of its first atom list.
            a.Active = false;
            m.t = s;
            m.qt = a.Charge;
            m.cation = detail::is_cation(a);
            m.rt = A.Radius[s - 1];
            m.key = A.Species[s - 1];
        }
    }
    if (m.t == 0) {
        detail::set_error("The point atom " + std::string(Ion) + " is not in the Species Table");
        return false;
    }
    // Must follow the loop above, because the expansion works from the copy and its Active flags.
    lkrn_atoms::Expand_Atoms_To_Cell(SpG, m.copy, m.cell, true);
    // Radii and pair tables are indexed from 1, so a species number of 0 would read in front of
    // their first element in the grid loops.
    for (int k = 0; k < m.cell.Natoms; ++k)
        if (m.cell.Atom[k].Ind[0] == 0) {
            detail::set_error("The atom " + detail::trimmed(m.cell.Atom[k].Label) +
                              " is not in the Species Table");
            return false;
        }
    return true;
}

// General triclinic cell volume from edges and angles in degrees. With three right angles the
// cosines vanish, the root is 1 and the result is the product of the edges.
float volume_of(const Cell_Type &c) {
    constexpr float rad = 0.017453292f;
    const float ca = std::cos(c.ang[0] * rad), cb = std::cos(c.ang[1] * rad),
                cg = std::cos(c.ang[2] * rad);
    return c.cell[0] * c.cell[1] * c.cell[2] *
           std::sqrt(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg);
}

// Lattice translations that can bring an image within dmax of coordinate x.
void translation_range(float x, float half, int &lo, int &hi) {
    // trunc rounds towards zero, so a lower end at or below zero needs one more step down. For x =
    // 0.25 and half = 0.5 the ends are -0.25 and 0.75, giving lo = -1 and hi = 0; without the step
    // the images in the cell below would be lost.
    lo = static_cast<int>(std::trunc(x - half));
    if (x - half <= 0.0f)
        --lo;
    hi = static_cast<int>(std::trunc(x + half));
}

// Calls f(m, d) for every image of every cell atom within Dmax of point p. A
// Cartesian pre-test on the squared distance, with a margin, skips the far
// images; the distance itself is always Distance_Fract's.
template <class F>
void for_contacts(const Atom_List_Type &cell, const Cell_Type &Cell, const Vec3 &p, float Dmax,
                  F &&f) {
    int lo[3], hi[3];
    // Dmax divided by the cell edge is the cutoff as a fraction of that axis. This gives a first
    // range of translations that is common to all atoms for this grid point.
    for (int c = 0; c < 3; ++c)
        translation_range(p[c], Dmax / Cell.cell[c], lo[c], hi[c]);
    const auto &M = Cell.Cr_Orth_cel;
    // The margin keeps rounding in the Cartesian test from dropping an image that lies right at
    // the cutoff. For Dmax = 6 the limit is 6.007 squared, about 36.08 instead of 36.
    const float reach = (Dmax * 1.001f + 1.0e-3f) * (Dmax * 1.001f + 1.0e-3f);
    for (int m = 0; m < cell.Natoms; ++m) {
        const Vec3 &x = cell.Atom[m].X;
        // Cartesian vector from the grid point to the untranslated atom. It is formed once per
        // atom, so that the inner loops need to add just the lattice translation.
        float c0[3];
        for (int r = 0; r < 3; ++r)
            c0[r] = M(r, 0) * (x[0] - p[0]) + M(r, 1) * (x[1] - p[1]) + M(r, 2) * (x[2] - p[2]);
        // |fractional difference| <= Dmax |a*|: translations beyond cannot reach Dmax.
        int l[3], h[3];
        for (int c = 0; c < 3; ++c) {
            // An image can be in reach if x + t - p lies between -w and w, so t runs from p - x -
            // w to p - x + w. With p = 0.1, x = 0.9 and w = 0.3 that is -1.1 to -0.5, which leaves
            // t = -1 alone. The small additions to w absorb rounding.
            const float w = Dmax * Cell.rcell[c] * 1.001f + 1.0e-4f;
            // The range is cut to the common one found above. When l ends up greater than h the
            // loops below do not run and the atom contributes nothing.
            l[c] = std::max(lo[c], static_cast<int>(std::ceil(p[c] - x[c] - w)));
            h[c] = std::min(hi[c], static_cast<int>(std::floor(p[c] - x[c] + w)));
        }
        for (int tz = l[2]; tz <= h[2]; ++tz)
            for (int ty = l[1]; ty <= h[1]; ++ty)
                for (int tx = l[0]; tx <= h[0]; ++tx) {
                    const float fx = static_cast<float>(tx), fy = static_cast<float>(ty),
                                fz = static_cast<float>(tz);
                    float d2 = 0.0f;
                    for (int r = 0; r < 3; ++r) {
                        const float c = c0[r] + M(r, 0) * fx + M(r, 1) * fy + M(r, 2) * fz;
                        d2 += c * c;
                    }
                    // Skips the call to Distance_Fract for images that are clearly too far away.
                    if (d2 > reach)
                        continue;
                    const Vec3 im{x[0] + fx, x[1] + fy, x[2] + fz};
                    float d = lkrn_geometry::Distance_Fract(p, im, Cell);
                    // A grid point can coincide with an atom. The lower bound keeps the callbacks,
                    // which divide by d, from dividing by zero.
                    if (d < 0.0001f)
                        d = 0.0001f;
                    // The pre-test lets images slightly beyond the cutoff through because of its
                    // margin, so the limit is applied again to the real distance.
                    if (d > Dmax)
                        continue;
                    f(m, d);
                }
    }
}

void put(int u, std::string_view l) {
    lkrn_runtime::write_record(u, l);
}

// An existing file of that name is replaced. On failure the error is set and the caller gives up
// the output; results already stored through its pointers remain.
bool open_map(int u, const std::string &name) {
    if (lkrn_runtime::open_unit(u, name,
                                {.status = lkrn_runtime::Status::Replace,
                                 .action = lkrn_runtime::Action::Write}) != 0) {
        detail::set_error("The map file " + name + " cannot be opened");
        return false;
    }
    return true;
}

// A failed close counts as a failed map, and both callers then return before the grid file is
// written.
bool close_map(int u, const std::string &name) {
    if (lkrn_runtime::close_unit(u) != 0) {
        detail::set_error("Error writing the map file " + name);
        return false;
    }
    return true;
}

// The species printed is the matched key of the list, not the text the caller passed in.
void write_head(int u, const char *kind, const Map_Setup &m, const Space_Group_Type &SpG,
                const Cell_Type &Cell, float Dmax) {
    put(u, std::string(kind) + " Map Calculations using QueVALT Program");
    put(u, std::string(kind) + " Map for species " + detail::trimmed(m.key));
    put(u, write_fmt("(a,3f12.4,3x,3f8.3)", {"CELL ", Cell.cell[0], Cell.cell[1], Cell.cell[2],
                                             Cell.ang[0], Cell.ang[1], Cell.ang[2]}));
    put(u, "SPGR  " + detail::trimmed(SpG.HM_Symbol));
    put(u, write_fmt("(a,f10.4,a)", {" => Global distance cutoff:", Dmax, " angstroms"}));
}

// The index limits run from 0 to N - 1, so 40 points along an axis are written as 0 and 39. Point
// 40 would be point 0 of the next cell.
void write_grid_lines(int u, int Na, int Nb, int Nc) {
    put(u, "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
    put(u, write_fmt("(a,9i6)", {"GRID ", Na, Nb, Nc, 0, Na - 1, 0, Nb - 1, 0, Nc - 1}));
}

// Values go out in storage order, ten to a line, with the x index running fastest, then y, then z.
void write_values(int u, const std::vector<float> &map) {
    put(u, "DENSITY_MAP");
    if (!map.empty())
        lkrn_runtime::write_unit_values(u, "(10g14.5)", std::span<const float>(map));
}

// The fraction is relative to Cell.CellVol: 30 cubic angstroms in a cell of 300 print as 10
// percent.
void write_volume(int u, float Delta, float Volume, const Cell_Type &Cell) {
    put(u, "");
    put(u, write_fmt("(a,f10.4,a)", {"Value of delta for volumen calculation:", Delta, " eV"}));
    // Past 1e5 A3 the volume gives up decimals in its ten columns, never the number.
    put(u, "Available volume for ion mobility in the unit cell:" +
               lkrn_runtime::kept_f(Volume, 10, 4, true) + " angstroms^3");
    put(u, write_fmt("(a,f10.4,a)", {"Volume  fraction for ion mobility in the unit cell:",
                                     100.0f * Volume / Cell.CellVol, "%"}));
}

// Returns the digit behind the sign without the sign itself: "FE+3" gives 3 and "O-2 " gives 2. A
// key without a sign, or without a digit right after it, gives 0.
int valence_digit(const std::string &key) {
    auto p = key.find('+');
    if (p == std::string::npos)
        p = key.find('-');
    if (p == std::string::npos || p + 1 >= key.size() || key[p + 1] < '0' || key[p + 1] > '9')
        return 0;
    return key[p + 1] - '0';
}

} // namespace

void Calc_BVS_Map(const BV_Atom_List_Type &A, const Space_Group_Type &SpG, const Cell_Type &Cell,
                  std::string_view File, int Na, int Nb, int Nc, std::string_view Ion, float Dmax,
                  std::optional<float> Delta, float *Volume) {
    // An empty atom list or a grid without points is left without setting an error, and the
    // caller's outputs stay as they were.
    if (A.natoms <= 0 || Na <= 0 || Nb <= 0 || Nc <= 0)
        return;
    Map_Setup m;
    if (!set_up(A, Ion, SpG, m))
        return;
    const auto &T = BV_Species_Tables;
    // Ideal sum for the test ion, taken as a magnitude because the sums below are positive for
    // cations and anions alike.
    const float V = static_cast<float>(valence_digit(m.key));
    // Starts at zero. When Delta is given, grid points that fail the test keep this zero in the
    // map.
    std::vector<float> map(static_cast<std::size_t>(Na) * Nb * Nc, 0.0f);
    struct Entry {
        Vec3 x;
        float sum, dev;
    };
    // Candidate insertion sites, filled when no Delta is given and limited to Na entries.
    std::vector<Entry> fav;
    fav.reserve(static_cast<std::size_t>(Na));
    int N = 0;
    for (int k = 0; k < Nc; ++k)
        for (int j = 0; j < Nb; ++j)
            for (int i = 0; i < Na; ++i) {
                const Vec3 p{static_cast<float>(i) / Na, static_cast<float>(j) / Nb,
                             static_cast<float>(k) / Nc};
                float bvs = 0.0f, rep = 0.0f;
                for_contacts(m.cell, Cell, p, Dmax, [&](int a, float d) {
                    const auto &at = m.cell.Atom[a];
                    const int s = at.Ind[0];
                    // Neighbours with the same charge sign as the test ion add to the repulsion,
                    // the others to the valence sum. One repulsion term is 1 when d equals 0.99
                    // times the radius sum and falls to 0.01 at about 1.29 times that distance.
                    if (detail::is_cation(at) == m.cation)
                        rep += detail::pow18(0.99f * (m.rt + A.Radius[s - 1]) / d);
                    else
                        bvs += at.Free[0] *
                               std::exp((T.Pair_BV_d0(m.t, s) - d) / T.Pair_BV_B0(m.t, s));
                });
                // The x index runs fastest. With Na = 10 and Nb = 20 the point (3, 2, 1) is stored
                // at 3 + 10 * (2 + 20 * 1) = 223.
                float &val =
                    map[static_cast<std::size_t>(i) +
                        static_cast<std::size_t>(Na) * (j + static_cast<std::size_t>(Nb) * k)];
                const float dev = std::fabs(bvs - V);
                if (Delta) {
                    // With Delta the map becomes a mask: a point keeps its sum if it is within
                    // Delta of the ideal valence and practically free of repulsion. N counts these
                    // points for the volume.
                    if (dev <= *Delta && rep <= 0.01f) {
                        val = bvs;
                        ++N;
                    }
                    // Leaves out the search for favourable positions, which belongs to the mode
                    // without Delta.
                    continue;
                }
                val = bvs;
                // The size test comes first, so once Na candidates are held, later points neither
                // add to the list nor replace an entry.
                if (dev < 0.15f && static_cast<int>(fav.size()) < Na) {
                    bool near = false;
                    for (auto &e : fav) {
                        // Points closer than 0.8 angstroms to a held candidate count as the same
                        // site. The first such candidate decides: it is replaced if the new point
                        // is nearer to the ideal valence, otherwise the new point is dropped.
                        if (lkrn_geometry::Distance_Fract(e.x, p, Cell) < 0.8f) {
                            near = true;
                            if (std::fabs(V - e.sum) > dev)
                                e = Entry{p, bvs, dev};
                            break;
                        }
                    }
                    if (!near)
                        fav.push_back(Entry{p, bvs, dev});
                }
            }
    const float cellvol = volume_of(Cell);
    // Each grid point stands for an equal share of the cell. With 500 accepted points on a 10 x 10
    // x 10 grid in a cell of 400 cubic angstroms the result is 200.
    if (Delta && Volume)
        *Volume = static_cast<float>(N) * cellvol / (static_cast<float>(Na) * Nb * Nc);
    // Order of the candidates by their deviation. The positions sort_r stores count from 1, hence
    // the -1 where the list is printed.
    std::vector<int> order(fav.size());
    if (!Delta && !fav.empty()) {
        std::vector<float> devs;
        for (const auto &e : fav)
            devs.push_back(e.dev);
        lkrn_math_general::sort_r(devs, static_cast<int>(devs.size()), order);
    }

    const std::string name = detail::trimmed(File) + ".map";
    constexpr int u = 63;
    if (!open_map(u, name))
        return;
    write_head(u, "BVS", m, SpG, Cell, Dmax);
    put(u, "");
    put(u, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    put(u, "   (data read from internal table or provided by the user)");
    put(u, "");
    detail::write_pair_table(A, u);
    put(u, "! List ot atoms  ");
    for (int k = 0; k < A.natoms; ++k) {
        const auto &a = A.Atom[k];
        put(u, write_fmt("(a,t20,5f12.5)",
                         {"Atom " + detail::trimmed(a.Label) + "  " + detail::key4(a.Scatt_Symbol),
                          a.X[0], a.X[1], a.X[2], a.Biso, a.Occ}));
    }
    // Delta without a Volume pointer prints neither the volume nor the list of positions, since
    // that list was not collected.
    if (Delta && Volume) {
        write_volume(u, *Delta, *Volume, Cell);
    } else if (!Delta) {
        put(u,
            "! List ot favourable positions for inserting the species " + detail::trimmed(m.key));
        for (std::size_t n = 0; n < fav.size(); ++n) {
            const auto &e = fav[static_cast<std::size_t>(order[n] - 1)];
            put(u, write_fmt("(a,i4,a,3f10.5,a,f8.3)",
                             {"#", static_cast<int>(n + 1), "  Position: (", e.x[0], e.x[1], e.x[2],
                              ")  Valence: ", e.sum}));
        }
    }
    write_grid_lines(u, Na, Nb, Nc);
    write_values(u, map);
    if (!close_map(u, name))
        return;
    // The grid writer has its own error flag, which may be set from earlier work. Keeping its
    // state from before the call means that just a failure raised now is passed on to this
    // module's error.
    const bool grid_err = lkrn_grid_files::ERR_Grid_Files;
    lkrn_grid_files::Write_Grid_File(map, Na, Nb, Nc, Cell, "Bond Valence Map",
                                     detail::trimmed(File) + "_bvs", "P");
    if (lkrn_grid_files::ERR_Grid_Files && !grid_err)
        detail::set_error(lkrn_grid_files::ERR_Grid_Files_Mess);
}

void Calc_BVEL_Map(const BV_Atom_List_Type &A, const Space_Group_Type &SpG, const Cell_Type &Cell,
                   std::string_view File, int Na, int Nb, int Nc, std::string_view Ion, float Dmax,
                   std::optional<float> Delta, float *Volume, float *Emin, int *Count,
                   std::optional<bool> Map_Out) {
    if (A.natoms <= 0 || Na <= 0 || Nb <= 0 || Nc <= 0)
        return;
    Map_Setup m;
    if (!set_up(A, Ion, SpG, m))
        return;
    const auto &T = BV_Species_Tables;
    // Loaded on demand and left in memory afterwards, so a following energy map finds it filled.
    if (tb::Ion_Properties_Table.empty())
        tb::Set_Ion_Properties_Table();
    // Principal quantum number of each species at index s - 1, with 0 standing for a species that
    // has no row in the ion table.
    std::vector<float> pn(static_cast<std::size_t>(A.N_Species), 0.0f);
    for (int s = 1; s <= A.N_Species; ++s) {
        const int row = tb::find_ion_row(lkrn_string_utilities::u_case(A.Species[s - 1]));
        pn[s - 1] =
            row > 0 ? static_cast<float>(tb::Ion_Properties_Table[row - 1].Principal_N) : 0.0f;
    }
    const float pt = pn[m.t - 1];
    // The screened Coulomb term divides by the principal quantum numbers.
    for (int s = 1; s <= A.N_Species; ++s)
        if (pn[s - 1] <= 0.0f) {
            // The check covers all species of the list, the test ion's included, before any grid
            // point is computed. A zero would make the prefactor below divide by zero.
            detail::set_error("No principal quantum number for species: " + A.Species[s - 1]);
            return;
        }
    // Reset up front, so a caller that passes Count but not the other window arguments receives 0.
    if (Count)
        *Count = 0;
    // Minimum, count and volume are produced together. If one of the four arguments is absent,
    // none of the three is calculated.
    const bool window = Delta && Volume && Emin && Count;
    const std::size_t npts = static_cast<std::size_t>(Na) * Nb * Nc;
    std::vector<float> map(npts, 0.0f);
    // Number of images within Dmax for each point, printed in the table form of the map.
    std::vector<std::int16_t> contacts(npts, 0);
    // Per cell atom: prefactor, depth, screening length, shift.
    const int nc = m.cell.Natoms;
    std::vector<float> P(nc), W(nc), rho(nc), shift(nc);
    // These factors depend on the atom and the test ion but not on the grid point, so they are
    // formed once here and not in the innermost loop.
    for (int a = 0; a < nc; ++a) {
        const auto &at = m.cell.Atom[a];
        const int s = at.Ind[0];
        // Product of the two charges, weighted by occupancy and divided by the root of the two
        // quantum numbers. Charges 1 and 3 with quantum numbers 2 and 4 and full occupancy give 3
        // / sqrt(8), about 1.06.
        P[a] = m.qt * at.Charge * at.Free[0] / std::sqrt(pt * pn[s - 1]);
        W[a] = at.Free[0] * T.Pair_D0(m.t, s);
        rho[a] = 0.74f * (m.rt + A.Radius[s - 1]);
        // Value of the screened term at the cutoff. Subtracting it makes the repulsion go to zero
        // at Dmax, so an image crossing the cutoff causes no jump between neighbouring grid
        // points.
        shift[a] = std::erfc(Dmax / rho[a]) / Dmax;
    }
    for (int k = 0; k < Nc; ++k)
        for (int j = 0; j < Nb; ++j)
            for (int i = 0; i < Na; ++i) {
                const Vec3 p{static_cast<float>(i) / Na, static_cast<float>(j) / Nb,
                             static_cast<float>(k) / Nc};
                float M = 0.0f, R = 0.0f;
                int cnt = 0;
                for_contacts(m.cell, Cell, p, Dmax, [&](int a, float d) {
                    const auto &at = m.cell.Atom[a];
                    const int s = at.Ind[0];
                    ++cnt;
                    // Ions of the same charge sign repel through the screened Coulomb term;
                    // opposite ones attract through the Morse term.
                    if (detail::is_cation(at) == m.cation) {
                        R += (std::erfc(d / rho[a]) / d - shift[a]) * P[a];
                    } else {
                        const float e =
                            std::exp(T.Pair_Alpha(m.t, s) * (T.Pair_Rmin(m.t, s) - d)) - 1.0f;
                        // At d = Rmin the exponential is 1, e is 0 and the term is -W, the bottom
                        // of the well. Far away e tends to -1 and the term to 0.
                        M += W[a] * (e * e - 1.0f);
                    }
                });
                const std::size_t at =
                    static_cast<std::size_t>(i) +
                    static_cast<std::size_t>(Na) * (j + static_cast<std::size_t>(Nb) * k);
                // The Morse sum is already an energy because of D0, so the conversion factor is
                // applied to the Coulomb sum alone. The addition is done in double and stored in
                // single precision.
                map[at] = static_cast<float>(static_cast<double>(M) +
                                             14.39964485168457 * static_cast<double>(R));
                contacts[at] = static_cast<std::int16_t>(cnt);
            }
    const float cellvol = volume_of(Cell);
    if (window) {
        // map[0] exists because the three grid sizes were checked to be positive.
        float lo = map[0];
        for (float v : map)
            lo = std::min(lo, v);
        int n = 0;
        // With a minimum of -2.0 and Delta = 0.5 all points up to and including -1.5 are counted.
        // This needs the final minimum, hence a second pass.
        for (float v : map)
            if (v <= lo + *Delta)
                ++n;
        *Emin = lo;
        *Count = n;
        *Volume = static_cast<float>(n) * cellvol / (static_cast<float>(Na) * Nb * Nc);
    }

    // Map_Out has three states: absent writes no .map file, true writes the values as a density
    // block, and false writes one text line per point. The grid file at the end is attempted in
    // the absent state too.
    if (Map_Out) {
        const std::string name = detail::trimmed(File) + ".map";
        const int u = lkrn_runtime::free_unit();
        if (u < 0 || !open_map(u, name))
            return;
        write_head(u, "BVEL", m, SpG, Cell, Dmax);
        put(u, " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  "
               "D0*[{exp(alpha(dmin-d))-1}^2-1]");
        put(u, "   (data read from internal table or provided by the user)");
        put(u, "");
        // Cations hold the lower species numbers, so these two ranges visit each cation-anion pair
        // once.
        for (int i = 1; i <= A.N_Cations; ++i)
            for (int j = A.N_Cations + 1; j <= A.N_Species; ++j) {
                const std::string &ki = A.Species[i - 1], &kj = A.Species[j - 1];
                put(u,
                    write_fmt("(a,i3,a,a4,a,i3,a,a4)", {"   Type", i, ": ", detail::key4(ki),
                                                        " with type", j, ": ", detail::key4(kj)}));
                put(u, write_fmt("(a,f9.5,a,f9.5,a,f9.5)",
                                 {"    D0  =", T.Pair_D0(i, j), "       Rmin =", T.Pair_Rmin(i, j),
                                  "  Alpha =", T.Pair_Alpha(i, j)}));
                const int ref = T.Pair_Ref(i, j);
                // A reference number outside the list falls back to entry 0, the same number that
                // pairs taken from user lines carry.
                const auto &rt = tb::BV_Reference_List[static_cast<std::size_t>(
                    ref >= 0 && ref < static_cast<int>(tb::BV_Reference_List.size()) ? ref : 0)];
                put(u,
                    write_fmt("(a,f9.5,a,f9.5,a,f9.5,a,a)",
                              {"  Av. Coord.=", T.Pair_Av_Coord(i, j), "    R0  =", T.Pair_R0(i, j),
                               "   R-cutoff =", T.Pair_Rcutoff(i, j), "   => Reference: ",
                               detail::trimmed(std::string_view(rt.data(), rt.size()))}));
                put(u, write_fmt("(a,a,a,f6.3,a,a,a,a,f6.3,a)",
                                 {"   Cation (Eff. radius): ", detail::key4(ki), "(",
                                  A.Radius[i - 1], ")   ", "   Anion  (Eff. radius): ",
                                  detail::key4(kj), "(", A.Radius[j - 1], ")"}));
                put(u, "");
            }
        put(u, write_fmt("(a,i3,a,a)",
                         {"   Principal Quantum Number (test ion): ", lkrn_math_general::nint(pt),
                          " for species: ", detail::trimmed(Ion)}));
        for (int s = 1; s <= A.N_Species; ++s)
            put(u, write_fmt("(a,i3,a,a)",
                             {"   Principal Quantum Number: ", lkrn_math_general::nint(pn[s - 1]),
                              " for species: ", detail::key4(A.Species[s - 1])}));
        put(u, " List of atoms  ");
        put(u, "      Label  Species       X           Y           Z         Biso     OccFactor  "
               "  Occupancy ");
        // Test-ion atoms are inactive and do not act on the map, so they are left out of this
        // list.
        for (const auto &a : m.copy.Atom) {
            if (!a.Active)
                continue;
            put(u, write_fmt("(a5,a6,a6,t20,6f12.5)",
                             {"Atom ", detail::trimmed(a.Label), " " + detail::key4(a.Scatt_Symbol),
                              a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, a.Free[0]}));
        }
        put(u, "");
        put(u, " Expanded List of atoms  ");
        put(u, "    #      Label  Species     X           Y           Z         Biso     OccFactor "
               "   Occupancy ");
        for (int a = 0; a < nc; ++a) {
            const auto &at = m.cell.Atom[a];
            put(u, write_fmt("(i5,a6,a6,a6,t23,6f12.5)",
                             {a + 1, " Atom ", detail::trimmed(at.Label),
                              " " + detail::key4(at.Scatt_Symbol), at.X[0], at.X[1], at.X[2],
                              at.Biso, at.Occ, at.Free[0]}));
        }
        // The window results are printed if they were calculated; otherwise the pointers may be
        // null and must not be read.
        if (window) {
            write_volume(u, *Delta, *Volume, Cell);
            put(u, write_fmt("(a,f10.4,a,i8)",
                             {"Minum Energy (in eV):", *Emin,
                              "  Number of pixels with Emin < Energy < Emin+Delta: ", *Count}));
        }
        write_grid_lines(u, Na, Nb, Nc);
        if (*Map_Out) {
            write_values(u, map);
        } else {
            put(u, "    X         Y         Z        Energy(eV)   #Contr.Terms");
            // The loops keep the storage order of the map, so the lines run through x first. The
            // fractional coordinates are rebuilt exactly as in the calculation.
            for (int k = 0; k < Nc; ++k)
                for (int j = 0; j < Nb; ++j)
                    for (int i = 0; i < Na; ++i) {
                        const std::size_t at =
                            static_cast<std::size_t>(i) +
                            static_cast<std::size_t>(Na) * (j + static_cast<std::size_t>(Nb) * k);
                        put(u, write_fmt("(3f10.5,f14.6,i12)",
                                         {static_cast<float>(i) / Na, static_cast<float>(j) / Nb,
                                          static_cast<float>(k) / Nc, map[at],
                                          static_cast<int>(contacts[at])}));
                    }
        }
        if (!close_map(u, name))
            return;
    }
    // Same handling as in the sum map: an error flag that was already set in the grid writer is
    // not taken for a failure of this call.
    const bool grid_err = lkrn_grid_files::ERR_Grid_Files;
    lkrn_grid_files::Write_Grid_File(map, Na, Nb, Nc, Cell, "Bond Valence Energy Landscape",
                                     detail::trimmed(File) + "_bvel", "P");
    if (lkrn_grid_files::ERR_Grid_Files && !grid_err)
        detail::set_error(lkrn_grid_files::ERR_Grid_Files_Mess);
}

} // namespace lkrn_bond_valence

// The engine's molecule record: allocation, Z-matrix geometry of one atom,
// the conversions between Z-matrix, Cartesian and fractional coordinates, and
// the connectivity from distances.
#include "engine/rigid_bodies/engine_molecules.h"

#include <cmath>
#include <cstdlib>

#include "engine/rigid_bodies/rigid_detail.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/runtime/error_pair.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_engine_molecules {

namespace {

using lkrn_rigid_bodies::detail::cross;
using lkrn_rigid_bodies::detail::Degenerate_Length;
using lkrn_rigid_bodies::detail::dot;
using lkrn_rigid_bodies::detail::norm;
namespace mg = lkrn_math_general;

constexpr std::size_t Message_Length = 132;

// The latest message replaces an earlier one, so a caller of Connectivity can put its own in
// place.
void set_error(const std::string &text) {
    Engine_Molecule_Error = true;
    Engine_Molecule_Error_Mess = text.substr(0, Message_Length);
}

std::size_t ix(int i) {
    return static_cast<std::size_t>(i - 1);
}

// Angle at the vertex between two arms, degrees.
float angle_at(const Vec3 &arm1, const Vec3 &arm2) {
    const float d = norm(arm1) * norm(arm2);
    // An arm of zero length has no direction; 0 is returned instead of dividing by zero.
    if (d <= 0.0f)
        return 0.0f;
    return mg::acosd_sp(dot(arm1, arm2) / d);
}

} // namespace

// To be called before a new conversion: no other function here lowers the flag, and
// Cartesian_to_Zmatrix tests it after Connectivity, so one left raised would stop that conversion.
void init_err_engine_molecule() {
    Engine_Molecule_Error = false;
    Engine_Molecule_Error_Mess.clear();
}

void Allocate_Molecule_Atoms(Engine_Molecule_Type &mol, int n) {
    // Everything is emptied first, so that no data of the former atoms survives a new size.
    mol.labels.clear();
    mol.types.clear();
    mol.coords.clear();
    mol.biso.clear();
    mol.occ.clear();
    mol.conn.clear();
    if (n < 1)
        return;
    mol.natoms = n;
    const auto un = static_cast<std::size_t>(n);
    mol.labels.assign(un, std::string(6, ' '));
    mol.types.assign(un, std::string(4, ' '));
    mol.coords.assign(un, Vec3{});
    mol.biso.assign(un, 0.0f);
    mol.occ.assign(un, 0.0f);
    mol.conn.assign(un, std::array<int, 3>{});
}

// Assigning a fresh record also resets the members not named here, such as connectivity_set and
// the matrices.
void Reset_Engine_Molecule(Engine_Molecule_Type &mol, int n) {
    mol = Engine_Molecule_Type{};
    mol.name = std::string(80, ' ');
    mol.coordinate_kind = ' ';
    mol.thermal_kind = "   ";
    Allocate_Molecule_Atoms(mol, n);
}

// The values are the distance to pa, the angle at pa and the torsion about pa-pb. The frame has e1
// from pa to pb, e3 normal to the plane of the references and e2 on the side of pc. With pa
// (0,0,0), pb (1,0,0), pc (1,1,0), distance 1.5 and angle 90, torsion 0 gives (0,1.5,0) and
// torsion 90 gives (0,0,1.5). The references must not coincide or be collinear, as the lengths
// divided by would be 0; the caller checks this.
void Zmatrix_Atom_Position(const Vec3 &values, Vec3 &position, const Vec3 &pa, const Vec3 &pb,
                           const Vec3 &pc) {
    const float d = values[0];
    const float ca = mg::cosd_sp(values[1]);
    const float sa = std::sqrt(std::abs(1.0f - ca * ca));
    const float ct = mg::cosd_sp(values[2]);
    // The sign is that of the torsion brought into [-180, 180]: a refined
    // torsion may step past 180, and l3 must stay d sin(A) sin(T) there.
    const float tw = std::remainder(values[2], 360.0f);
    const float s = tw >= 0.0f ? 1.0f : -1.0f;
    const float l1 = d * ca;
    const float l2 = d * sa * ct;
    // The root equals |sin(A) sin(T)|; the absolute value inside guards against a tiny negative
    // difference from rounding.
    const float l3 = s * d * std::sqrt(std::abs(sa * sa - ct * ct * sa * sa));
    const Vec3 u = pb - pa;
    const Vec3 e1 = u / norm(u);
    const Vec3 n = cross(u, pc - pb);
    const Vec3 e3 = n / norm(n);
    const Vec3 e2 = cross(e3, e1);
    position = pa + l1 * e1 + l2 * e2 + l3 * e3;
}

// The inverse of Zmatrix_Atom_Position, with the same order of values and references.
void Zmatrix_Atom_Values(Vec3 &values, const Vec3 &x, const Vec3 &pa, const Vec3 &pb,
                         const Vec3 &pc) {
    values[0] = norm(x - pa);
    values[1] = angle_at(x - pa, pb - pa);
    float t = lkrn_geometry::Get_Torsion_Angle(x, pa, pb, pc);
    // -180 and 180 are the same torsion; folding them together stops a planar atom from changing
    // sign through rounding.
    if (std::abs(t + 180.0f) <= 0.001f)
        t = 180.0f;
    values[2] = t;
}

void Engine_Zmatrix_to_Cartesian(Engine_Molecule_Type &mol) {
    // All work is done on a copy that replaces mol at the end, so an error or an early return
    // leaves mol as it was.
    Engine_Molecule_Type c = mol;
    const int n = c.natoms;
    if (n < 1 || static_cast<int>(c.coords.size()) < n)
        return;
    auto &X = c.coords;
    const Vec3 d2 = n >= 2 ? X[1] : Vec3{};
    X[0] = Vec3{};
    c.conn[0] = {0, 0, 0};
    if (n >= 2) {
        // Atom 1 is the origin and atom 2 lies on the x axis, so only its distance is used.
        X[1] = Vec3{d2[0], 0.0f, 0.0f};
        c.conn[1] = {1, 0, 0};
    }
    if (n >= 3) {
        const Vec3 z = X[2];
        // Atom 3 lies in the xy plane. Bound to atom 1, its angle opens from the x axis; otherwise
        // it is bound to atom 2 and the angle opens from the direction back to atom 1, hence 180 -
        // angle. With atom 2 at x = 1, distance 1 and angle 120 it lands at (1.5, 0.866, 0).
        if (c.conn[2][0] == 1) {
            c.conn[2] = {1, 2, 0};
            X[2] = Vec3{z[0] * mg::cosd_sp(z[1]), z[0] * mg::sind_sp(z[1]), 0.0f};
        } else {
            c.conn[2] = {2, 1, 0};
            X[2] = Vec3{X[1][0] + z[0] * mg::cosd_sp(180.0f - z[1]),
                        z[0] * mg::sind_sp(180.0f - z[1]), 0.0f};
        }
    }
    // X holds positions for the atoms already done and Z-matrix values for the rest, so the order
    // must be ascending.
    for (int i = 4; i <= n; ++i) {
        const auto &r = c.conn[ix(i)];
        if (r[0] == 0 || r[1] == 0 || r[2] == 0)
            continue;
        // References must be earlier atoms: a later one has no position yet.
        bool bad = false;
        for (int k : r)
            bad = bad || k < 1 || k >= i;
        // Zero vectors stand in for bad references, which keeps X from being indexed out of range
        // before the test below.
        const Vec3 pa = bad ? Vec3{} : X[ix(r[0])], pb = bad ? Vec3{} : X[ix(r[1])],
                   pc = bad ? Vec3{} : X[ix(r[2])];
        // Collinear references leave the frame of the atom undefined.
        if (bad || norm(pb - pa) < Degenerate_Length ||
            norm(cross(pb - pa, pc - pb)) < Degenerate_Length) {
            set_error("Error in Engine_Zmatrix_to_Cartesian: the reference atoms are collinear "
                      "or wrong for atom: " +
                      std::string(lkrn_text::trim(c.labels[ix(i)])));
            return;
        }
        Vec3 p;
        Zmatrix_Atom_Position(X[ix(i)], p, pa, pb, pc);
        X[ix(i)] = p;
    }
    c.coordinate_kind = 'C';
    mol = std::move(c);
}

void Engine_Cartesian_to_Fractional(Engine_Molecule_Type &mol,
                                    const lkrn_crystal_metrics::Cell_Type &cell) {
    Engine_Molecule_Type c = mol;
    for (int i = 1; i <= c.natoms && i <= static_cast<int>(c.coords.size()); ++i) {
        // Rotation first, then conversion to cell axes, then the shift: the centre is in
        // fractional coordinates and must not be rotated.
        const Vec3 u = c.euler_matrix * c.coords[ix(i)];
        c.coords[ix(i)] = c.centre + cell.Orth_Cr_cel * u;
    }
    c.coordinate_kind = 'F';
    mol = std::move(c);
}

// Gives each atom three earlier references: the nearest one, a neighbour of that, and a neighbour
// of the second, with fallbacks when the chain breaks. For a chain 1-2-3-4 in which only
// successive atoms lie within the limits, atom 4 gets 3, 2, 1.
void Connectivity(Engine_Molecule_Type &mol, std::optional<float> dmin, std::optional<float> dmax) {
    const int n = mol.natoms;
    const float lo = dmin.value_or(0.6f), hi = dmax.value_or(3.0f);
    const auto un = static_cast<std::size_t>(std::max(n, 0));
    std::vector<float> D(un * un, 0.0f);
    std::vector<int> B(un * un, 0);
    auto d_at = [&](int i, int j) -> float & { return D[ix(i) + un * ix(j)]; };
    auto b_at = [&](int i, int j) -> int & { return B[ix(i) + un * ix(j)]; };
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j) {
            const float d = norm(mol.coords[ix(j)] - mol.coords[ix(i)]);
            const bool hh = lkrn_text::trim(mol.labels[ix(i)]) == "H" &&
                            lkrn_text::trim(mol.labels[ix(j)]) == "H";
            // Pairs out of range or between two atoms labelled exactly H keep distance 0, which
            // the searches below take as not bonded.
            if (d >= lo && d <= hi && !hh) {
                d_at(i, j) = d_at(j, i) = d;
                // Both halves store the lower number of the pair. A row beyond the column
                // therefore repeats the column's own number, which the searches exclude, leaving
                // the neighbours numbered below that atom.
                b_at(i, j) = b_at(j, i) = i;
            }
        }
    // The smallest positive entry of column col over rows 1..i-1 outside the excluded.
    auto smallest = [&](int col, int i, int ex1, int ex2) {
        int best = 0;
        for (int k = 1; k < i; ++k) {
            const int v = b_at(k, col);
            if (v > 0 && v != ex1 && v != ex2 && (best == 0 || v < best))
                best = v;
        }
        return best;
    };
    for (int i = 2; i <= n; ++i) {
        int n1 = 0, n2 = 0, n3 = 0;
        float dbest = 0;
        for (int k = 1; k < i; ++k) {
            const float d = d_at(k, i);
            // The strict comparison keeps the lower number when two atoms are equally near.
            if (d > 0.0f && (n1 == 0 || d < dbest)) {
                n1 = k;
                dbest = d;
            }
        }
        if (n1 == 0)
            n1 = 1;
        if (i >= 3) {
            n2 = smallest(n1, i, n1, n1);
            if (n2 == 0)
                n2 = smallest(i, i, n1, n1);
            // From atom 3 on both 1 and 2 are earlier atoms, so one of them differs from n1.
            if (n2 == 0)
                n2 = n1 == 1 ? 2 : 1;
        }
        if (i >= 4) {
            n3 = smallest(n2, i, n1, n2);
            if (n3 == 0)
                n3 = smallest(n1, i, n1, n2);
            if (n3 == 0)
                n3 = smallest(i, i, n1, n2);
            // Last resort, the first earlier atom not yet used; from atom 4 on there are at least
            // three, so one is found.
            if (n3 == 0)
                for (int k = 1; k < i; ++k)
                    if (k != n1 && k != n2) {
                        n3 = k;
                        break;
                    }
        }
        mol.conn[ix(i)] = {n1, n2, n3};
        const bool missing = n1 == 0 || (i >= 3 && n2 == 0) || (i >= 4 && n3 == 0);
        if (missing)
            set_error("Error in Connectivity: Some Index are zeros");
    }
}

void Cartesian_to_Zmatrix(Engine_Molecule_Type &mol, const lkrn_crystal_metrics::Cell_Type &cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
    const int n = mol.natoms;
    if (!mol.connectivity_set) {
        Connectivity(mol, dmin, dmax);
        if (Engine_Molecule_Error) {
            set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong");
            return;
        }
        // Set on mol itself, so a later conversion keeps these references and ignores new distance
        // limits.
        mol.connectivity_set = true;
    }
    if (n < 1)
        return;
    Engine_Molecule_Type c = mol;
    // Distances and angles must come from the Cartesian positions, while c.coords fills up with
    // Z-matrix values.
    const std::vector<Vec3> X = mol.coords;
    c.coords[0] = Vec3{};
    c.conn[0] = {0, 0, 0};
    if (n >= 2) {
        c.coords[1] = Vec3{norm(X[1] - X[0]), 0.0f, 0.0f};
        c.conn[1] = {1, 0, 0};
    }
    if (n >= 3) {
        // Uses the same two cases for atom 3 as Engine_Zmatrix_to_Cartesian, so that the way back
        // rebuilds the same triangle.
        if (c.conn[2][0] == 1) {
            c.conn[2] = {1, 2, 0};
            c.coords[2] = Vec3{norm(X[2] - X[0]), angle_at(X[2] - X[0], X[1] - X[0]), 0.0f};
        } else {
            c.conn[2] = {2, 1, 0};
            c.coords[2] = Vec3{norm(X[2] - X[1]), angle_at(X[2] - X[1], X[0] - X[1]), 0.0f};
        }
        // u, v and w are the axes that the Z-matrix frame has in the old coordinates: along atoms
        // 1 to 2, in the plane of the first three, and normal to it. Multiplying the old rotation
        // by them keeps the molecule in place in the cell. Atoms 1 to 3 must not be collinear, or
        // w has no length to divide by.
        const Vec3 u = (X[1] - X[0]) / norm(X[1] - X[0]);
        Vec3 w = cross(u, X[2] - X[0]);
        w = w / norm(w);
        const Vec3 v = cross(w, u);
        const Mat3 M = Mat3::from_cols(u, v, w);
        const Mat3 R = mol.euler_matrix * M;
        c.euler_matrix = R;
        float phi = 0, the = 0, chi = 0;
        lkrn_geometry::Get_PhiTheChi(R, phi, the, chi, "D");
        c.orientation = Vec3{phi, the, chi};
        // Atom 1 becomes the origin of the new frame, so the centre moves to it.
        c.centre = mol.centre + cell.Orth_Cr_cel * (mol.euler_matrix * X[0]);
    }
    c.connectivity_set = true;
    for (int i = 4; i <= n; ++i) {
        const auto &r = c.conn[ix(i)];
        if (r[0] == 0 || r[1] == 0 || r[2] == 0) {
            set_error("Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: " +
                      std::string(lkrn_text::trim(c.labels[ix(i)])));
            return;
        }
        // The references are the same atoms that Engine_Zmatrix_to_Cartesian will use, read here
        // at their Cartesian positions.
        Zmatrix_Atom_Values(c.coords[ix(i)], X[ix(i)], X[ix(r[0])], X[ix(r[1])], X[ix(r[2])]);
    }
    c.coordinate_kind = 'Z';
    mol = std::move(c);
}

} // namespace lkrn_engine_molecules

/*
 * Resets molecule records, builds orientation matrices, moves molecules into a standard Cartesian
 * frame and converts single atoms to and from Z-matrix form. Re-orientation first has the three
 * reference atoms brought to positions 1 to 3, then derives its axes from them. Both steps edit a
 * working copy and hand it over at the end, so a failure leaves the input as it was. Failures are
 * reported through the shared pair ERR_Molec and ERR_Molec_Mess, which callers test after the
 * call.
 */
#include "library/molecules/molecules.h"

#include <cmath>
#include <cstddef>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/molecules/molecules_detail.h"

namespace lkrn_molecules {

using lkrn_math_3d::cross_product_sp;
using lkrn_math_general::acosd_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;

namespace detail {

// Crosses u with the coordinate axis along its smallest component, the axis furthest from
// parallel, so the product cannot vanish for a non-zero u. Ties keep the lower index, which makes
// the result reproducible: u = (1, 0, 0) picks the y axis. A zero u would divide by zero.
Vec3 perpendicular_to(const Vec3 &u) {
    std::size_t k = 0;
    for (std::size_t i = 1; i < 3; ++i)
        if (std::fabs(u[i]) < std::fabs(u[k]))
            k = i;
    Vec3 axis{};
    axis[k] = 1.0f;
    Vec3 p = cross_product_sp(u, axis);
    const float n = norm(p);
    return Vec3{p[0] / n, p[1] / n, p[2] / n};
}

} // namespace detail

void init_err_molec() {
    lkrn_error::clear_error_pair(ERR_Molec, ERR_Molec_Mess);
}

// Everything is overwritten, including flags and tensors. Without a positive n the per-atom arrays
// end up empty and N_Atoms is 0.
void Reset_Molecule(Molecule_Type &molecule, std::optional<int> n) {
    molecule = Molecule_Type{};
    molecule.Rotation_Type = ' ';
    molecule.Coordinates_Type = ' ';
    molecule.Thermal_Type = "   ";
    if (!n || *n <= 0)
        return;
    const auto na = static_cast<std::size_t>(*n);
    molecule.N_Atoms = *n;
    molecule.Atom_Label.assign(na, std::string{});
    molecule.Atom_Symbol.assign(na, std::string{});
    molecule.Atom_Z.assign(na, 0);
    molecule.Atom_Ptr.assign(na, Ints2{});
    molecule.Atom_Coord.assign(na, Vec3{});
    molecule.Atom_Coord_Mult.assign(na, Vec3{});
    molecule.Atom_Coord_Code.assign(na, Ints3{});
    molecule.Atom_Biso.assign(na, 0.0f);
    molecule.Atom_Biso_Mult.assign(na, 0.0f);
    molecule.Atom_Biso_Code.assign(na, 0);
    molecule.Atom_Occ.assign(na, 0.0f);
    molecule.Atom_Occ_Mult.assign(na, 0.0f);
    molecule.Atom_Occ_Code.assign(na, 0);
    molecule.Atom_Bond_Count.assign(na, 0);
    molecule.Atom_Bond_List.assign(na, Ints10{});
    molecule.Atom_Bond_Type.assign(na, Ints10{});
    molecule.Atom_Connect.assign(na, Ints3{});
}

void Reset_Molecular_Crystal(Molecular_Crystal_Type &crystal, std::optional<int> n_free,
                             std::optional<int> n_mol) {
    crystal = Molecular_Crystal_Type{};
    if (n_mol && *n_mol > 0) {
        crystal.n_mol = *n_mol;
        crystal.mol.resize(static_cast<std::size_t>(*n_mol));
        // The molecules are reset without an atom count, so each one starts with no atoms.
        for (auto &m : crystal.mol)
            Reset_Molecule(m);
    }
    if (n_free && *n_free > 0) {
        crystal.n_free = *n_free;
        crystal.atm.resize(static_cast<std::size_t>(*n_free));
        for (auto &a : crystal.atm)
            lkrn_atoms::Init_Atom(a);
    }
}

// Angles are in degrees. The third column is the image of the z axis, so phi and theta are its
// polar angles and chi is the spin about it. Only a capital 'E' shifts the angles; at theta = 0
// the two shifts cancel, and three zero angles still give the identity.
void Get_Euler_Matrix(char rotation_type, float phi, float theta, float chi, Mat3 &euler) {
    if (rotation_type == 'E') {
        phi = phi + 90.0f;
        chi = chi - 90.0f;
    }
    const float c1 = cosd_sp(phi), s1 = sind_sp(phi);
    const float c2 = cosd_sp(theta), s2 = sind_sp(theta);
    const float c3 = cosd_sp(chi), s3 = sind_sp(chi);
    euler(0, 0) = c1 * c2 * c3 - s1 * s3;
    euler(1, 0) = s1 * c2 * c3 + c1 * s3;
    euler(2, 0) = -s2 * c3;
    euler(0, 1) = -c1 * c2 * s3 - s1 * c3;
    euler(1, 1) = c1 * c3 - s1 * c2 * s3;
    euler(2, 1) = s2 * s3;
    euler(0, 2) = c1 * s2;
    euler(1, 2) = s1 * s2;
    euler(2, 2) = c2;
}

// Reference atoms ----------------------------------------------------------------

namespace {

// Moves the atom at 1-based position k to position t < k, shifting t..k-1 up by one.
template <class V> void move_entry(std::vector<V> &a, int k, int t) {
    // An array too short to hold atom k, such as an unallocated one, is left alone.
    if (a.size() < static_cast<std::size_t>(k))
        return;
    V held = a[static_cast<std::size_t>(k - 1)];
    for (int i = k; i > t; --i)
        a[static_cast<std::size_t>(i - 1)] = a[static_cast<std::size_t>(i - 2)];
    a[static_cast<std::size_t>(t - 1)] = held;
}

void move_atom(Molecule_Type &m, int k, int t) {
    move_entry(m.Atom_Label, k, t);
    move_entry(m.Atom_Symbol, k, t);
    move_entry(m.Atom_Z, k, t);
    move_entry(m.Atom_Ptr, k, t);
    move_entry(m.Atom_Coord, k, t);
    move_entry(m.Atom_Coord_Mult, k, t);
    move_entry(m.Atom_Coord_Code, k, t);
    move_entry(m.Atom_Biso, k, t);
    move_entry(m.Atom_Biso_Mult, k, t);
    move_entry(m.Atom_Biso_Code, k, t);
    move_entry(m.Atom_Occ, k, t);
    move_entry(m.Atom_Occ_Mult, k, t);
    move_entry(m.Atom_Occ_Code, k, t);
    move_entry(m.Atom_Bond_Count, k, t);
    move_entry(m.Atom_Bond_List, k, t);
    move_entry(m.Atom_Bond_Type, k, t);
    move_entry(m.Atom_Connect, k, t);
    if (!m.Connect_Defined)
        return;
    // References hold the old numbers and must follow the atoms. For k = 3 and t = 1, 3 becomes 1,
    // 1 becomes 2 and 2 becomes 3, while 4 and the empty reference 0 stay. The else keeps a value
    // just set to t from being shifted again.
    for (auto &conn : m.Atom_Connect)
        for (int &v : conn) {
            if (v == k)
                v = t;
            else if (v >= t && v < k)
                v = v + 1;
        }
}

// A number must name an atom of the molecule unless it already stands where it goes.
bool atom_number_ok(int number, int target, int n_atoms) {
    // Lets the default numbers 1, 2, 3 pass for a molecule with fewer than three atoms, since no
    // move is then made for them.
    if (number == target)
        return true;
    return number >= 1 && number <= n_atoms;
}

} // namespace

void Fix_Reference(Molecule_Type &molecule, Molecule_Type *output, std::optional<int> origin_atom,
                   std::optional<int> xaxis_atom, std::optional<int> xyplane_atom) {
    // Tested before the output is emptied, as that would act on the input too.
    if (output == &molecule) {
        init_err_molec();
        detail::set_error("Error in Fix_Reference: the output molecule must differ from the input");
        return;
    }
    if (output)
        detail::empty_molecule(*output);
    int o = origin_atom.value_or(1), x = xaxis_atom.value_or(2), p = xyplane_atom.value_or(3);
    init_err_molec();
    if (o == x) {
        detail::set_error("The atom defining origin and X axis is the same");
        return;
    }
    if (p == o || p == x) {
        detail::set_error(
            "The atom defining the Plane XY is equal to the origin or that define the X axis");
        return;
    }
    const int n = molecule.N_Atoms;
    if (!atom_number_ok(o, 1, n) || !atom_number_ok(x, 2, n) || !atom_number_ok(p, 3, n)) {
        detail::set_error("Error in Fix_Reference: an atom number names no atom of the molecule");
        return;
    }
    Molecule_Type work = molecule;
    if (o != 1) {
        move_atom(work, o, 1);
        // Moving the origin atom to the front pushes every atom before it up by one, so the
        // pending numbers must follow. For o = 3, x = 1, p = 2 the one move gives the order 3, 1,
        // 2, and x and p become 2 and 3, already in place. After this x is at least 2, and after
        // the next step p is at least 3, so atoms only ever move towards the front.
        if (x < o)
            ++x;
        if (p < o)
            ++p;
    }
    if (x != 2) {
        move_atom(work, x, 2);
        if (p < x)
            ++p;
    }
    if (p != 3)
        move_atom(work, p, 3);
    if (output) {
        // The reset leaves N_Atoms at 0 for a molecule without atoms, which makes that an error
        // when an output is given; without an output such a molecule passes unchanged.
        Reset_Molecule(*output, work.N_Atoms);
        if (output->N_Atoms <= 0) {
            detail::set_error("Error in Fix_Reference: The optional variable was not dimensioned!");
            return;
        }
        *output = std::move(work);
    } else {
        molecule = std::move(work);
    }
}

void Fix_Orient_Cartesian(Molecule_Type &molecule, Molecule_Type *output,
                          std::optional<int> origin_atom, std::optional<int> xaxis_atom,
                          std::optional<int> xyplane_atom, Mat3 *axes_matrix) {
    if (output == &molecule) {
        detail::set_error(
            "Error in Fix_Orient_Cartesian: the output molecule must differ from the input");
        return;
    }
    if (output)
        detail::empty_molecule(*output);
    Molecule_Type work;
    Fix_Reference(molecule, &work, origin_atom.value_or(1), xaxis_atom.value_or(2),
                  xyplane_atom.value_or(3));
    // A molecule without atoms has already failed in Fix_Reference, because an output was passed,
    // so atom 1 can be read below.
    if (ERR_Molec)
        return;
    const int n = work.N_Atoms;
    auto &r = work.Atom_Coord;
    const Vec3 o = r[0];
    for (int i = 1; i < n; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            r[static_cast<std::size_t>(i)][k] -= o[k];
    r[0] = Vec3{0.0f, 0.0f, 0.0f};

    // With one atom the frame is the identity; with two the perpendicular axes are
    // chosen reproducibly, as no third atom fixes them.
    Vec3 X{1.0f, 0.0f, 0.0f}, Y{0.0f, 1.0f, 0.0f}, Z{0.0f, 0.0f, 1.0f};
    if (n >= 2) {
        const Vec3 a2 = r[1];
        const float d2 = detail::norm(a2);
        // Written as a negated comparison so that a NaN length is rejected too, before the
        // division.
        if (!(d2 > detail::Degenerate_Length)) {
            detail::set_error("Error in Fix_Orient_Cartesian: the reference atoms are coincident "
                              "or collinear");
            return;
        }
        X = Vec3{a2[0] / d2, a2[1] / d2, a2[2] / d2};
        Vec3 zc;
        if (n >= 3) {
            const Vec3 a3 = r[2];
            zc = cross_product_sp(X, a3);
            const float dz = detail::norm(zc);
            // X has unit length, so dz / |a3| is the sine of the angle between the two directions
            // and the limit does not depend on the size of the molecule. A third atom lying on the
            // origin gives 0 > 0 and is rejected as well.
            if (!(dz > detail::Collinear_Sine * detail::norm(a3))) {
                detail::set_error("Error in Fix_Orient_Cartesian: the reference atoms are "
                                  "coincident or collinear");
                return;
            }
            Z = Vec3{zc[0] / dz, zc[1] / dz, zc[2] / dz};
        } else {
            Z = detail::perpendicular_to(X);
        }
        // Z x X completes a right-handed frame with the third atom on the +y side. Atoms at
        // (1,1,0), (1,3,0), (0,1,0) give X = (0,1,0), Z = (0,0,1), Y = (-1,0,0), and end at
        // (0,0,0), (2,0,0), (0,1,0).
        Y = cross_product_sp(Z, X);
    }
    if (axes_matrix)
        for (std::size_t k = 0; k < 3; ++k) {
            (*axes_matrix)(k, 0) = X[k];
            (*axes_matrix)(k, 1) = Y[k];
            (*axes_matrix)(k, 2) = Z[k];
        }
    // Projecting on the axes applies the transpose of the matrix stored above.
    for (int i = 1; i < n; ++i) {
        Vec3 &v = r[static_cast<std::size_t>(i)];
        const Vec3 old = v;
        v = Vec3{detail::dot(X, old), detail::dot(Y, old), detail::dot(Z, old)};
    }
    if (output)
        *output = std::move(work);
    else
        molecule = std::move(work);
}

// Z-matrix geometry of one atom ----------------------------------------------------

namespace detail {

// The frame (u, m, n) of the bonded atom p1, angle atom p2 and torsion atom p3, with
// reproducible axes where the references coincide or lie on one line.
static void zmatrix_frame(const Vec3 &p1, const Vec3 &p2, const Vec3 &p3, Vec3 &u, Vec3 &m,
                          Vec3 &nh) {
    // u points from the bonded atom to the angle atom, nh is normal to the plane of the three
    // references, and m lies in that plane on the side of p3, so torsion 0 puts the new atom on
    // the same side as p3.
    const Vec3 w{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const float lw = norm(w);
    u = lw > 0.0f ? Vec3{w[0] / lw, w[1] / lw, w[2] / lw} : Vec3{1.0f, 0.0f, 0.0f};
    const Vec3 v{p3[0] - p2[0], p3[1] - p2[1], p3[2] - p2[2]};
    const Vec3 n = cross_product_sp(w, v);
    const float ln = norm(n);
    nh = ln > 0.0f ? Vec3{n[0] / ln, n[1] / ln, n[2] / ln} : perpendicular_to(u);
    m = cross_product_sp(nh, u);
}

} // namespace detail

void Zmatrix_Atom_Position(const Vec3 &entry, Vec3 &position, const Vec3 &p1, const Vec3 &p2,
                           const Vec3 &p3) {
    const float d = entry[0];
    const float ca = cosd_sp(entry[1]);
    // The absolute value guards the root against a difference rounded just below zero.
    const float sa = std::sqrt(std::fabs(1.0f - ca * ca));
    const float ct = cosd_sp(entry[2]);
    const float x = d * ca;
    const float y = d * sa * ct;
    float z = d * std::sqrt(std::fabs((1.0f - ca * ca) - ct * ct * sa * sa));
    // The root gives only the size of z, and the side comes from the sign of the torsion itself,
    // so torsions belong in -180 to 180. The entry (2, 90, -90) gives x = 0, y = 0, z = -2,
    // whereas a torsion of 270 would give z = +2.
    if (entry[2] < 0.0f)
        z = -z;
    Vec3 u, m, nh;
    detail::zmatrix_frame(p1, p2, p3, u, m, nh);
    for (std::size_t k = 0; k < 3; ++k)
        position[k] = p1[k] + x * u[k] + y * m[k] + z * nh[k];
}

// Inverse of Zmatrix_Atom_Position for the same three references; the angle is the one at p1
// between the atom and p2.
void Zmatrix_Atom_Coords(Vec3 &entry, const Vec3 &position, const Vec3 &p1, const Vec3 &p2,
                         const Vec3 &p3) {
    const Vec3 v{position[0] - p1[0], position[1] - p1[1], position[2] - p1[2]};
    const Vec3 w{p2[0] - p1[0], p2[1] - p1[1], p2[2] - p1[2]};
    const float dist = detail::norm(v);
    const float lw = detail::norm(w);
    // An atom on its bonded atom, or bonded and angle atoms together, has no angle.
    float angle = 0.0f;
    if (dist > 0.0f && lw > 0.0f)
        angle = acosd_sp(detail::dot(v, w) / dist / lw);
    float torsion = lkrn_geometry::Get_Torsion_Angle(position, p1, p2, p3);
    // A torsion that is not finite is stored as 0.
    if (!std::isfinite(torsion))
        torsion = 0.0f;
    // Both signs of a half turn mean the same position, so values such as -179.9995 are stored as
    // 180.
    if (std::fabs(torsion + 180.0f) <= 0.001f)
        torsion = 180.0f;
    entry = Vec3{dist, angle, torsion};
}

} // namespace lkrn_molecules

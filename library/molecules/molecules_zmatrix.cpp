// Z-matrix connectivity and the conversions into Z-matrix coordinates.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/geometry/geometry.h"
#include "library/molecules/molecules.h"
#include "library/molecules/molecules_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_molecules {

using lkrn_crystal_metrics::Cell_Type;
using lkrn_math_3d::cross_product_sp;
using lkrn_math_general::acosd_sp;

namespace {

// Neighbour distances of one call: entry (i, j), atoms numbered from 1.
class Neighbour_Table {
public:
    // near_ takes its size from dist_, so dist_ has to stay declared before it. The factors are
    // widened before multiplying, so n times n is not formed as an int.
    explicit Neighbour_Table(int n)
        : n_(n), dist_(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0f),
          near_(dist_.size(), 0) {}

    // Neighbours are pairs whose distance lies within dmin to dmax, both ends included, and which
    // are not two hydrogens. The coordinates must be Cartesian, as Connectivity checks first. Each
    // pair is computed once and stored both ways.
    void fill(const Molecule_Type &m, float dmin, float dmax) {
        // Connectivity fills the table a second time after renumbering, so entries under the old
        // numbers have to be wiped.
        std::fill(dist_.begin(), dist_.end(), 0.0f);
        std::fill(near_.begin(), near_.end(), static_cast<unsigned char>(0));
        std::vector<unsigned char> hydrogen(static_cast<std::size_t>(n_));
        for (int i = 0; i < n_; ++i)
            hydrogen[static_cast<std::size_t>(i)] =
                lkrn_text::trim(m.Atom_Symbol[static_cast<std::size_t>(i)]) == "H";
        for (int i = 1; i <= n_; ++i)
            for (int j = i + 1; j <= n_; ++j) {
                const float d =
                    lkrn_geometry::Distance_Cart_Sph(m.Atom_Coord[static_cast<std::size_t>(i - 1)],
                                                     m.Atom_Coord[static_cast<std::size_t>(j - 1)]);
                if (d < dmin || d > dmax)
                    continue;
                // Leaving out hydrogen pairs keeps close hydrogens, as in a methyl group, from
                // being chosen as each other's nearest reference.
                if (hydrogen[static_cast<std::size_t>(i - 1)] &&
                    hydrogen[static_cast<std::size_t>(j - 1)])
                    continue;
                dist_[at(i, j)] = dist_[at(j, i)] = d;
                // The flag is kept apart from the distance because a dmin of zero would admit
                // coincident atoms, whose distance of 0 could not be told from no entry.
                near_[at(i, j)] = near_[at(j, i)] = 1;
            }
    }

    bool neighbours(int i, int j) const { return near_[at(i, j)] != 0; }
    float distance(int i, int j) const { return dist_[at(i, j)]; }

    // Has atom x a neighbour numbered below `below`, other than a and b?
    bool neighbour_below(int x, int below, int a = 0, int b = 0) const {
        for (int j = 1; j < below; ++j)
            if (j != a && j != b && neighbours(x, j))
                return true;
        return false;
    }

    // Nearest neighbour of x among atoms 1..i-1 other than a and b; 0 for none.
    // Of equal distances the lower number wins.
    int nearest(int x, int i, int a = 0, int b = 0) const {
        int best = 0;
        float best_d = 0.0f;
        for (int j = 1; j < i; ++j) {
            if (j == a || j == b)
                continue;
            const float d = distance(x, j);
            // A distance of 0 marks a pair that is not listed, so it can never be the nearest.
            if (d > 0.0f && (best == 0 || d < best_d)) {
                best = j;
                best_d = d;
            }
        }
        return best;
    }

private:
    // Turns atom numbers from 1 into a row-by-row index: with n = 4, the pair (2, 3) is entry 1 *
    // 4 + 2 = 6.
    std::size_t at(int i, int j) const {
        return static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(j - 1);
    }
    int n_;
    std::vector<float> dist_;
    std::vector<unsigned char> near_;
};

template <typename T>
void take_order(std::vector<T> &array, const std::vector<T> &source,
                const std::vector<int> &order) {
    // An array shorter than the atom count has no entry for each atom and is left as it is.
    if (array.size() < order.size())
        return;
    // Starts at 1 because atom 1 always keeps its place: Connectivity puts it first in the order.
    for (std::size_t k = 1; k < order.size(); ++k)
        array[k] = source[static_cast<std::size_t>(order[k] - 1)];
}

// Moves the atoms of m to the new order (element k is the old number of atom k+1).
void renumber(Molecule_Type &m, const std::vector<int> &order) {
    // The moves are written to a copy and read from m, since moving in place would overwrite atoms
    // still needed. Only positions change: the numbers inside Atom_Connect remain the old ones
    // until Connectivity writes new references.
    Molecule_Type work;
    Reset_Molecule(work, m.N_Atoms);
    work = m;
    take_order(work.Atom_Label, m.Atom_Label, order);
    take_order(work.Atom_Symbol, m.Atom_Symbol, order);
    take_order(work.Atom_Z, m.Atom_Z, order);
    take_order(work.Atom_Ptr, m.Atom_Ptr, order);
    take_order(work.Atom_Coord, m.Atom_Coord, order);
    take_order(work.Atom_Coord_Mult, m.Atom_Coord_Mult, order);
    take_order(work.Atom_Coord_Code, m.Atom_Coord_Code, order);
    take_order(work.Atom_Biso, m.Atom_Biso, order);
    take_order(work.Atom_Biso_Mult, m.Atom_Biso_Mult, order);
    take_order(work.Atom_Biso_Code, m.Atom_Biso_Code, order);
    take_order(work.Atom_Occ, m.Atom_Occ, order);
    take_order(work.Atom_Occ_Mult, m.Atom_Occ_Mult, order);
    take_order(work.Atom_Occ_Code, m.Atom_Occ_Code, order);
    take_order(work.Atom_Bond_Count, m.Atom_Bond_Count, order);
    take_order(work.Atom_Bond_List, m.Atom_Bond_List, order);
    take_order(work.Atom_Bond_Type, m.Atom_Bond_Type, order);
    take_order(work.Atom_Connect, m.Atom_Connect, order);
    m = std::move(work);
}

Vec3 minus(const Vec3 &a, const Vec3 &b) {
    return Vec3{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The angle is in degrees. Both vectors need a length above zero, as the dot product is divided by
// each; Cartesian_to_Zmatrix tests the lengths before it calls this.
float angle_between(const Vec3 &u, const Vec3 &v) {
    return acosd_sp(detail::dot(u, v) / detail::norm(u) / detail::norm(v));
}

Mat3 mat_mul(const Mat3 &a, const Mat3 &b) {
    Mat3 c{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t k = 0; k < 3; ++k)
            c(i, k) = (a(i, 0) * b(0, k) + a(i, 1) * b(1, k)) + a(i, 2) * b(2, k);
    return c;
}

// An angle brought into (-180, 180].
float euler_range(float a) {
    // One turn at most is corrected, which is enough for angles above -540 and up to 540: 190
    // becomes -170, and -180 becomes 180.
    if (a > 180.0f)
        a -= 360.0f;
    if (a <= -180.0f)
        a += 360.0f;
    return a;
}

// The test that the angle extraction applies: M^T M within 5e-5 of the identity.
bool is_rotation(const Mat3 &m) {
    float sum = 0.0f;
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) {
            const float p = (m(0, i) * m(0, j) + m(1, i) * m(1, j)) + m(2, i) * m(2, j);
            sum += std::fabs(p - (i == j ? 1.0f : 0.0f));
        }
    // The limit is on the sum of all nine deviations, not on each: an error of 1e-5 in every
    // element adds up to 9e-5 and fails.
    return sum <= 5.0e-5f;
}

// Below this sine of the angle N1-N2-N3 the torsion atom counts as on the line of the
// other two: a torsion about it would rest on rounding.
constexpr float Connectivity_Line_Sine = 1.0e-3f;

// Takes atom numbers from 1 and does not check them, so they have to lie within the molecule. The
// tolerance is the caller's: Connectivity uses its own sine, while Cartesian_to_Zmatrix passes
// Collinear_Sine.
bool on_reference_line(const Molecule_Type &m, int n1, int n2, int n3, float sine) {
    const auto &x = m.Atom_Coord;
    return detail::references_on_one_line(x[static_cast<std::size_t>(n1 - 1)],
                                          x[static_cast<std::size_t>(n2 - 1)],
                                          x[static_cast<std::size_t>(n3 - 1)], sine);
}

// The torsion atom of atom i in place of one on the N1-N2 line: the nearest neighbours before
// i of N2, of N1 and of i itself, then every atom before i, the first that lies off the line;
// the atom given when none does.
int torsion_atom_off_line(const Molecule_Type &m, const Neighbour_Table &table, int i, int n1,
                          int n2, int given) {
    // Candidates are gathered in order of preference and the first one off the line is taken, so
    // an atom listed more than once does no harm. With i = 5, n1 = 3 and n2 = 2 the candidates are
    // atoms 1 and 4.
    std::vector<int> order;
    for (const int x : {n2, n1, i}) {
        std::vector<int> near;
        for (int j = 1; j < i; ++j)
            if (j != n1 && j != n2 && table.distance(x, j) > 0.0f)
                near.push_back(j);
        // Candidates enter in rising number, and the stable sort keeps that order among equal
        // distances, the same rule as in nearest().
        std::stable_sort(near.begin(), near.end(),
                         [&](int a, int b) { return table.distance(x, a) < table.distance(x, b); });
        order.insert(order.end(), near.begin(), near.end());
    }
    for (int j = 1; j < i; ++j)
        if (j != n1 && j != n2)
            order.push_back(j);
    for (const int j : order)
        if (!on_reference_line(m, n1, n2, j, Connectivity_Line_Sine))
            return j;
    return given;
}

} // namespace

// Gives each atom from the second on its distance, angle and torsion references among earlier
// atoms. If the numbering does not allow that, the atoms of the molecule are renumbered in place,
// so numbers held by a caller may go stale. The distance limits default to 0.6 and 3.0.
// Connect_Defined is not set here; Cartesian_to_Zmatrix sets it after a success.
void Connectivity(Molecule_Type &molecule, std::optional<float> dmin_arg,
                  std::optional<float> dmax_arg) {
    const float dmin = dmin_arg.value_or(0.6f);
    const float dmax = dmax_arg.value_or(3.0f);
    if (molecule.Coordinates_Type != 'C') {
        detail::set_error(
            "Error in Connectivity: the input molecule is not in Cartesian coordinates");
        return;
    }
    const int n = molecule.N_Atoms;
    if (n <= 0)
        return;
    Neighbour_Table table(n);
    table.fill(molecule, dmin, dmax);

    // The given numbering is kept when every atom after the first has a neighbour with a lower
    // number, so a well-ordered molecule is not shuffled.
    bool ordered = true;
    for (int i = 2; i <= n && ordered; ++i)
        ordered = table.neighbour_below(i, i);
    if (!ordered) {
        std::vector<int> order;
        order.reserve(static_cast<std::size_t>(n));
        std::vector<unsigned char> listed(static_cast<std::size_t>(n) + 1, 0);
        order.push_back(1);
        listed[1] = 1;
        // Atoms are taken by old number, and the neighbours of each that are not yet listed are
        // appended. If 3 is the neighbour of both 1 and 2, and 1 and 2 are not neighbours, the
        // order becomes 1, 3, 2, and the middle atom comes before the one that depends on it.
        for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b)
                if (!listed[static_cast<std::size_t>(b)] && table.neighbours(a, b)) {
                    order.push_back(b);
                    listed[static_cast<std::size_t>(b)] = 1;
                }
        // Atoms without any neighbour keep their input order at the end; the reference
        // search below then fails on the first of them.
        for (int b = 1; b <= n; ++b)
            if (!listed[static_cast<std::size_t>(b)])
                order.push_back(b);
        renumber(molecule, order);
        // The table is indexed by atom number, so it has to be built again for the new order.
        table.fill(molecule, dmin, dmax);
    }

    // The references are collected here and stored only after the loop, so a failure part-way does
    // not leave a mixture of old and new ones.
    std::vector<Ints3> refs(static_cast<std::size_t>(n), Ints3{0, 0, 0});
    for (int i = 2; i <= n; ++i) {
        const int n1 = table.nearest(i, i);
        if (n1 == 0) {
            detail::set_error("Error in Connectivity: Some Index are zeros");
            return;
        }
        int n2 = 0, n3 = 0;
        if (i >= 3) {
            // The angle atom is preferably a neighbour of N1, so that the angle follows a bonded
            // chain; failing that it is another neighbour of atom i. Otherwise it is atom 1, or
            // atom 2 when N1 is atom 1, and both come before i because i is at least 3.
            if (table.neighbour_below(n1, n1))
                n2 = table.nearest(n1, i, n1);
            else if (table.neighbour_below(i, i, n1))
                n2 = table.nearest(i, i, n1);
            if (n2 == 0)
                n2 = n1 == 1 ? 2 : 1;
        }
        if (i >= 4) {
            // The torsion atom is sought in the same way, around N2, then N1, then atom i, always
            // leaving out N1 and N2.
            if (table.neighbour_below(n2, n2, n1))
                n3 = table.nearest(n2, i, n1, n2);
            else if (table.neighbour_below(n1, n1, n2))
                n3 = table.nearest(n1, i, n1, n2);
            else if (table.neighbour_below(i, i, n1, n2))
                n3 = table.nearest(i, i, n1, n2);
            // At least three atoms precede atom i here, so one other than N1 and N2 is always
            // found, and n3 is a valid number when the line test below indexes by it.
            for (int j = 1; n3 == 0 && j < i; ++j)
                if (j != n1 && j != n2)
                    n3 = j;
            // A torsion atom on the line of the other two (a linear group) fixes no torsion:
            // the next atom by the same preferences that lies off it takes its place.
            if (on_reference_line(molecule, n1, n2, n3, Connectivity_Line_Sine))
                n3 = torsion_atom_off_line(molecule, table, i, n1, n2, n3);
        }
        refs[static_cast<std::size_t>(i - 1)] = Ints3{n1, n2, n3};
    }
    for (int k = 0; k < n; ++k)
        molecule.Atom_Connect[static_cast<std::size_t>(k)] = refs[static_cast<std::size_t>(k)];
}

// The first three atoms are set by hand, as they have no full set of references; the rest follow
// from theirs. For a molecule in a crystal the orientation and centre are changed to suit the new
// local axes. Missing connectivity is worked out on the input itself, which may reorder its atoms
// even when output is given.
void Cartesian_to_Zmatrix(Molecule_Type &molecule, Molecule_Type *output, const Cell_Type *cell,
                          std::optional<float> dmin, std::optional<float> dmax) {
    const std::string head = "Error in Cartesian_to_Zmatrix: ";
    if (!detail::start_conversion("Cartesian_to_Zmatrix", molecule, output, 'C',
                                  "the input molecule is not in Cartesian coordinates",
                                  "Not atoms are defined"))
        return;
    const int n = molecule.N_Atoms;
    if (n < 3) {
        detail::set_error(head + "You need at least three atoms");
        return;
    }
    if (!molecule.Connect_Defined) {
        Connectivity(molecule, dmin, dmax);
        if (ERR_Molec) {
            detail::set_error(head + "the connectivity is wrong");
            return;
        }
        molecule.Connect_Defined = true;
    }
    const auto &x = molecule.Atom_Coord;
    const auto &conn = molecule.Atom_Connect;
    // These copies are taken after Connectivity has had its chance to renumber, so they are the
    // final first three atoms.
    const Vec3 x1 = x[0], x2 = x[1], x3 = x[2];
    const Vec3 a21 = minus(x2, x1), a31 = minus(x3, x1), a32 = minus(x3, x2);
    // Coincident atoms leave the bond angle of atom 3 without a value.
    const bool from_first = conn[2][0] == 1;
    // Written as a negated "greater than" so that a length that is not a number is refused too.
    if (!(detail::norm(a21) > detail::Degenerate_Length) ||
        !(detail::norm(from_first ? a31 : a32) > detail::Degenerate_Length)) {
        detail::set_error(head + "the first three atoms are coincident");
        return;
    }
    Molecule_Type work = detail::working_copy(molecule);
    // Atom 1 becomes the origin, atom 2 keeps only its distance, and atom 3 a distance and an
    // angle. With atoms at (0,0,0), (1,0,0) and (1,1,0) and atom 3 bound to atom 2, atom 3 becomes
    // (1, 90, 0).
    work.Atom_Coord[0] = Vec3{0.0f, 0.0f, 0.0f};
    work.Atom_Connect[0] = Ints3{0, 0, 0};
    work.Atom_Coord[1] = Vec3{detail::norm(a21), 0.0f, 0.0f};
    work.Atom_Connect[1] = Ints3{1, 0, 0};
    if (from_first) {
        work.Atom_Connect[2] = Ints3{1, 2, 0};
        work.Atom_Coord[2] = Vec3{detail::norm(a31), angle_between(a31, a21), 0.0f};
    } else {
        work.Atom_Connect[2] = Ints3{2, 1, 0};
        work.Atom_Coord[2] = Vec3{detail::norm(a32), angle_between(a32, minus(x1, x2)), 0.0f};
    }

    if (molecule.In_Crystal) {
        // A Z-matrix has atom 1 at the origin, atom 2 along x and atom 3 in the xy plane. The
        // rotation from those axes to the present ones is therefore multiplied into the
        // orientation, and the position of atom 1 is added to the centre, so that the atoms stay
        // where they were in the crystal.
        Mat3 e = molecule.Euler_Matrix;
        if (!molecule.Euler_Defined)
            Get_Euler_Matrix(molecule.Rotation_Type, molecule.Orientation[0],
                             molecule.Orientation[1], molecule.Orientation[2], e);
        const float l21 = detail::norm(a21);
        const Vec3 ax{a21[0] / l21, a21[1] / l21, a21[2] / l21};
        Vec3 az = cross_product_sp(ax, a31);
        const float lz = detail::norm(az);
        // As ax has unit length, lz is the length of a31 times the sine of its angle to the first
        // bond. Comparing with that length makes the test independent of scale, and it also
        // refuses a31 of zero length.
        if (!(lz > detail::Collinear_Sine * detail::norm(a31))) {
            detail::set_error(head + "the first three atoms are collinear");
            return;
        }
        az = Vec3{az[0] / lz, az[1] / lz, az[2] / lz};
        const Vec3 ay = cross_product_sp(az, ax);
        Mat3 f{};
        // The new axes form the columns of f, which takes local coordinates back to the old axes.
        // The old matrix e acts after it, hence the product e times f.
        for (std::size_t k = 0; k < 3; ++k) {
            f(k, 0) = ax[k];
            f(k, 1) = ay[k];
            f(k, 2) = az[k];
        }
        const Mat3 ef = mat_mul(e, f);
        // An orientation matrix that is no rotation has no angles to go with it.
        if (!is_rotation(ef)) {
            detail::set_error(head + "the orientation matrix is not a rotation");
            return;
        }
        float phi = 0.0f, theta = 0.0f, chi = 0.0f;
        lkrn_geometry::Get_PhiTheChi(ef, phi, theta, chi, "D");
        work.Euler_Matrix = ef;
        work.Euler_Defined = true;
        // The angles come out polar; a molecule that keeps the Euler letter keeps Euler
        // angles, so that its angles give its matrix again (listings, structure files).
        if (work.Rotation_Type == 'E') {
            // Polar and Euler angles of the same matrix differ by a quarter turn in the first and
            // third angle. The shift can leave the range: phi = -100 gives -190, which is brought
            // back to 170.
            phi = euler_range(phi - 90.0f);
            chi = euler_range(chi + 90.0f);
        }
        work.Orientation = Vec3{phi, theta, chi};
        if (cell) {
            // Atom 1 is turned with the old matrix e, not with ef, because x1 is still given in
            // the old axes. Orth_Cr_cel then takes the shift into the terms of the centre.
            const Vec3 shift = detail::mat_vec(cell->Orth_Cr_cel, detail::mat_vec(e, x1));
            for (std::size_t k = 0; k < 3; ++k)
                work.Centre[k] += shift[k];
        } else if (detail::dot(x1, x1) > 1.0e-5f) {
            // Without a cell the shift cannot be expressed, so it may be dropped only when atom 1
            // is practically at the origin: a squared length of 1e-5 means about 0.003.
            detail::set_error(head + "First atom not at the origin => a cell has to be provided ");
            // the trailing blank is part of the message
            ERR_Molec_Mess += ' ';
            return;
        }
    }

    for (int i = 4; i <= n; ++i) {
        const auto ii = static_cast<std::size_t>(i - 1);
        const int r1 = conn[ii][0], r2 = conn[ii][1], r3 = conn[ii][2];
        if (r1 == 0 || r2 == 0 || r3 == 0) {
            detail::set_error(head + "the connectivity is wrong for atom: " +
                              lkrn_text::fit(molecule.Atom_Label[ii], 20));
            return;
        }
        // The references may come from the input rather than from Connectivity, so their range is
        // checked before they are used as indices below.
        if (r1 < 0 || r1 > n || r2 < 0 || r2 > n || r3 < 0 || r3 > n) {
            detail::set_error(head + "a reference names no atom of the molecule for atom: " +
                              lkrn_text::fit(molecule.Atom_Label[ii], 20));
            return;
        }
        // References on one line give a torsion that no Z-matrix reader can place the atom by.
        if (on_reference_line(molecule, r1, r2, r3, detail::Collinear_Sine)) {
            detail::set_error(head + "the reference atoms are coincident or collinear for atom: " +
                              lkrn_text::fit(molecule.Atom_Label[ii], 20));
            return;
        }
        // All positions are read from the Cartesian input, because work already holds distances
        // and angles for the atoms done so far.
        Zmatrix_Atom_Coords(work.Atom_Coord[ii], x[ii], x[static_cast<std::size_t>(r1 - 1)],
                            x[static_cast<std::size_t>(r2 - 1)],
                            x[static_cast<std::size_t>(r3 - 1)]);
    }
    // The result is handed over only here, so none of the error returns above delivers a
    // half-converted molecule.
    work.Coordinates_Type = 'Z';
    detail::deliver(work, molecule, output);
}

// Goes by way of Cartesian coordinates on a working copy, so the input is unchanged if either step
// fails. The message of the failing step is replaced by one that tells which of the two it was.
void Spherical_to_ZMatrix(Molecule_Type &molecule, Molecule_Type *output, const Cell_Type *cell) {
    if (!detail::start_conversion("Spherical_to_ZMatrix", molecule, output, 'S',
                                  "the input molecule is not in Spherical coordinates",
                                  "No atoms are defined"))
        return;
    Molecule_Type work = detail::working_copy(molecule);
    Spherical_to_Cartesian(work);
    if (ERR_Molec) {
        detail::set_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (I)!");
        return;
    }
    // With no output given the copy is converted in place. The cell is passed on because a
    // molecule in a crystal needs it when its first atom is off the origin.
    Cartesian_to_Zmatrix(work, nullptr, cell);
    if (ERR_Molec) {
        detail::set_error("Error in Spherical_to_Zmatrix: Intermediate procedure fail (II)!");
        return;
    }
    detail::deliver(work, molecule, output);
}

} // namespace lkrn_molecules

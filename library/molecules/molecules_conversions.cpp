// Conversions into and out of Cartesian coordinates. Each empties a given output
// record first, checks the input, works on a copy and delivers it whole, so a
// failure leaves the input as it was and the output empty.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "library/foundation/math_3D.h"
#include "library/foundation/math_gen.h"
#include "library/molecules/molecules.h"
#include "library/molecules/molecules_detail.h"

namespace lkrn_molecules {

namespace detail {

// Entry checks shared by the conversions; false when the call must end.
bool start_conversion(std::string_view routine, Molecule_Type &molecule, Molecule_Type *output,
                      char letter, std::string_view kind_message,
                      std::string_view no_atoms_message) {
    const std::string head = "Error in " + std::string(routine) + ": ";
    // This must come before the output is emptied; with both names on one record, emptying the
    // output would wipe the input.
    if (output == &molecule) {
        detail::set_error(head + "the output molecule must differ from the input");
        return false;
    }
    // Done ahead of the remaining checks, so a refused call leaves an empty output and not the
    // result of an earlier call.
    if (output)
        detail::empty_molecule(*output);
    // The comparison is exact, so a lower-case kind letter in the record is refused.
    if (molecule.Coordinates_Type != letter) {
        detail::set_error(head + std::string(kind_message));
        return false;
    }
    // The conversions rely on at least one atom from here on; Zmatrix_to_Cartesian writes the
    // first entry without a further test.
    if (molecule.N_Atoms <= 0) {
        detail::set_error(head + std::string(no_atoms_message));
        return false;
    }
    return true;
}

Molecule_Type working_copy(const Molecule_Type &molecule) {
    Molecule_Type work;
    Reset_Molecule(work, molecule.N_Atoms);
    work = molecule;
    return work;
}

// The record is moved out of work, so a caller must not read work afterwards. With no output the
// input itself is overwritten, which is why this has to be the last step of a conversion.
void deliver(Molecule_Type &work, Molecule_Type &molecule, Molecule_Type *output) {
    if (output) {
        Reset_Molecule(*output, work.N_Atoms);
        *output = std::move(work);
    } else {
        molecule = std::move(work);
    }
}

// The product is built in a separate vector, so a caller may assign it back to the vector it
// passed in, as Fractional_to_Cartesian does.
Vec3 mat_vec(const Mat3 &m, const Vec3 &v) {
    Vec3 r;
    for (std::size_t k = 0; k < 3; ++k)
        r[k] = (m(k, 0) * v[0] + m(k, 1) * v[1]) + m(k, 2) * v[2];
    return r;
}

// Multiplies by the transpose without forming it. For a rotation matrix the transpose is the
// inverse, so this undoes mat_vec with the same matrix.
Vec3 mat_t_vec(const Mat3 &m, const Vec3 &v) {
    Vec3 r;
    for (std::size_t i = 0; i < 3; ++i)
        r[i] = (m(0, i) * v[0] + m(1, i) * v[1]) + m(2, i) * v[2];
    return r;
}

} // namespace detail

using detail::deliver;
using detail::mat_t_vec;
using detail::mat_vec;
using detail::start_conversion;
using detail::working_copy;

using lkrn_crystal_metrics::Cell_Type;
using lkrn_math_3d::cross_product_sp;
using lkrn_math_general::cosd_sp;
using lkrn_math_general::sind_sp;

namespace {

// The stored orientation matrix, or the one of the angles, kept in the record.
const Mat3 &settle_euler(Molecule_Type &work) {
    // A matrix already marked as defined wins over the angles. Code that changes Orientation must
    // clear Euler_Defined, or the old matrix stays in use.
    if (!work.Euler_Defined) {
        Get_Euler_Matrix(work.Rotation_Type, work.Orientation[0], work.Orientation[1],
                         work.Orientation[2], work.Euler_Matrix);
        work.Euler_Defined = true;
    }
    // The reference points into work and ends with it; the callers copy the matrix.
    return work.Euler_Matrix;
}

} // namespace

// The three stored numbers are distance, angle from the z axis and angle around it, both angles in
// degrees. For example (2, 90, 0) becomes (2, 0, 0) and (2, 0, 0) becomes (0, 0, 2).
void Spherical_to_Cartesian(Molecule_Type &molecule, Molecule_Type *output) {
    if (!start_conversion("Spherical_to_Cartesian", molecule, output, 'S',
                          "the input molecule is not in Spherical coordinates",
                          "No atoms are defined"))
        return;
    Molecule_Type work = working_copy(molecule);
    for (int i = 0; i < work.N_Atoms; ++i) {
        Vec3 &c = work.Atom_Coord[static_cast<std::size_t>(i)];
        // The three values are taken out first, because c is a reference to the entry that is
        // overwritten below.
        const float r = c[0], theta = c[1], phi = c[2];
        const float st = sind_sp(theta), ct = cosd_sp(theta);
        c = Vec3{(st * cosd_sp(phi)) * r, (st * sind_sp(phi)) * r, ct * r};
    }
    work.Coordinates_Type = 'C';
    deliver(work, molecule, output);
}

// With crystal data the stored centre and orientation fix the molecular frame, and this is the
// reverse of Cartesian_to_Fractional. Without them the atoms are only made orthogonal, and
// Fix_Orient_Cartesian then sets the frame.
void Fractional_to_Cartesian(Molecule_Type &molecule, const Cell_Type &cell,
                             Molecule_Type *output) {
    if (!start_conversion("Fractional_to_Cartesian", molecule, output, 'F',
                          "the input molecule is not in fractional coordinates",
                          "No atoms are defined"))
        return;
    Molecule_Type work = working_copy(molecule);
    if (work.In_Crystal) {
        const Mat3 e = settle_euler(work);
        for (int j = 0; j < work.N_Atoms; ++j) {
            Vec3 &f = work.Atom_Coord[static_cast<std::size_t>(j)];
            // The centre is fractional too, so it is subtracted before the cell matrix is applied;
            // an atom at the centre ends at the origin.
            const Vec3 d{f[0] - work.Centre[0], f[1] - work.Centre[1], f[2] - work.Centre[2]};
            // The offset is first made orthogonal with the cell matrix and then turned into the
            // molecular frame by the transposed orientation matrix. The two products cannot be
            // exchanged.
            f = mat_t_vec(e, mat_vec(cell.Cr_Orth_cel, d));
        }
    } else {
        for (int j = 0; j < work.N_Atoms; ++j) {
            Vec3 &f = work.Atom_Coord[static_cast<std::size_t>(j)];
            f = mat_vec(cell.Cr_Orth_cel, f);
        }
        // A molecule of reference atoms on one line has no frame: fail rather than
        // deliver coordinates that are not numbers.
        Fix_Orient_Cartesian(work);
        // Returning before deliver drops the half-converted copy; the input still holds its
        // fractional coordinates.
        if (ERR_Molec)
            return;
    }
    work.Coordinates_Type = 'C';
    deliver(work, molecule, output);
}

// Each atom is turned by the orientation matrix into the crystal's orthogonal axes, brought to
// fractions of the cell and shifted by the centre.
void Cartesian_to_Fractional(Molecule_Type &molecule, const Cell_Type &cell,
                             Molecule_Type *output) {
    if (!start_conversion("Cartesian_to_Fractional", molecule, output, 'C',
                          "the input molecule is not in Cartesian coordinates",
                          "No atoms are defined on molecule variable"))
        return;
    // Centre and orientation have no meaning without crystal data, so the record is refused. A
    // given output has already been emptied by then.
    if (!molecule.In_Crystal) {
        detail::set_error("Error in Cartesian_to_Fractional: the input molecule haven't crystal "
                          "information");
        return;
    }
    Molecule_Type work = working_copy(molecule);
    // The matrix is settled in the copy, so the delivered record carries it with Euler_Defined
    // set, even if the input had only the angles.
    const Mat3 e = settle_euler(work);
    for (int i = 0; i < work.N_Atoms; ++i) {
        Vec3 &r = work.Atom_Coord[static_cast<std::size_t>(i)];
        const Vec3 f = mat_vec(cell.Orth_Cr_cel, mat_vec(e, r));
        // The centre is added last because it is in fractions of the cell, as f is only after the
        // product with Orth_Cr_cel.
        r = Vec3{work.Centre[0] + f[0], work.Centre[1] + f[1], work.Centre[2] + f[2]};
    }
    work.Coordinates_Type = 'F';
    deliver(work, molecule, output);
}

void Cartesian_to_Spherical(Molecule_Type &molecule, Molecule_Type *output) {
    if (!start_conversion("Cartesian_to_Spherical", molecule, output, 'C',
                          "the input molecule is not in Cartesian coordinates",
                          "No atoms are defined"))
        return;
    Molecule_Type work = working_copy(molecule);
    for (int i = 0; i < work.N_Atoms; ++i) {
        Vec3 &c = work.Atom_Coord[static_cast<std::size_t>(i)];
        // Separate variables receive the result, since c is still the input of the call; it is
        // overwritten only once all three are known.
        float r = 0.0f, theta = 0.0f, phi = 0.0f;
        lkrn_math_3d::get_spheric_coord_sp(c, r, theta, phi, "D");
        c = Vec3{r, theta, phi};
    }
    work.Coordinates_Type = 'S';
    deliver(work, molecule, output);
}

// The first three atoms set the frame: atom 1 at the origin, atom 2 on the x axis, atom 3 in the
// xy plane. Each further atom is placed from its distance, angle and torsion against three
// reference atoms. Coordinates are replaced in place, atom by atom, so the order of the loop
// matters.
void Zmatrix_to_Cartesian(Molecule_Type &molecule, Molecule_Type *output) {
    if (!start_conversion("Zmatrix_to_Cartesian", molecule, output, 'Z',
                          "the input molecule is not a Z-matrix", "Not atoms are defined"))
        return;
    Molecule_Type work = working_copy(molecule);
    const int n = work.N_Atoms;
    auto &r = work.Atom_Coord;
    auto &conn = work.Atom_Connect;
    r[0] = Vec3{0.0f, 0.0f, 0.0f};
    // The connectivity of the first three atoms is rewritten to the references really used.
    // Numbers count from 1, and 0 stands for no reference.
    conn[0] = Ints3{0, 0, 0};
    if (n >= 2) {
        // Only the distance of atom 2 counts; whatever stood in its angle and torsion is dropped.
        r[1] = Vec3{r[1][0], 0.0f, 0.0f};
        conn[1] = Ints3{1, 0, 0};
    }
    if (n >= 3) {
        const float d = r[2][0], theta = r[2][1];
        // Atom 3 is bonded to atom 1 or to atom 2; a first reference other than 1 is taken as 2.
        // Its torsion is not used, having no third reference.
        if (conn[2][0] == 1) {
            conn[2] = Ints3{1, 2, 0};
            r[2] = Vec3{d * cosd_sp(theta), d * sind_sp(theta), 0.0f};
        } else {
            conn[2] = Ints3{2, 1, 0};
            // The angle at atom 2 is measured from the direction back to atom 1, along -x, so its
            // supplement is the angle from +x. With atom 2 at x = 1.5, a distance of 1 and an
            // angle of 120, a is 60 and atom 3 lands at (2, 0.866, 0).
            const float a = 180.0f - theta;
            r[2] = Vec3{r[1][0] + d * cosd_sp(a), d * sind_sp(a), 0.0f};
        }
    }
    // The counter runs from 1 like the reference numbers, while ii is the array index.
    for (int i = 4; i <= n; ++i) {
        const auto ii = static_cast<std::size_t>(i - 1);
        const std::string &label = work.Atom_Label[ii];
        const int j = conn[ii][0], k = conn[ii][1], l = conn[ii][2];
        if (j == 0 || k == 0 || l == 0) {
            detail::set_error(
                "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: " + label);
            return;
        }
        // The references index the coordinate array after subtracting 1, so values outside 1 to n
        // must be refused before that.
        if (j < 0 || j > n || k < 0 || k > n || l < 0 || l > n) {
            detail::set_error(
                "Error in Zmatrix_to_Cartesian: a reference names no atom of the molecule for "
                "atom: " +
                label);
            return;
        }
        const Vec3 rj = r[static_cast<std::size_t>(j - 1)];
        const Vec3 rk = r[static_cast<std::size_t>(k - 1)];
        const Vec3 rl = r[static_cast<std::size_t>(l - 1)];
        // The angle and torsion need a plane through the three references. If two coincide or all
        // lie on one line there is none, and the position could not be computed.
        if (detail::references_on_one_line(rj, rk, rl, detail::Collinear_Sine)) {
            detail::set_error(
                "Error in Zmatrix_to_Cartesian: the reference atoms are coincident or "
                "collinear for atom: " +
                label);
            return;
        }
        // A torsion past 180 (300 for -60, as Z-matrices are often written, or one that a
        // reader left unfolded) is the same torsion: its side of the plane is that of its
        // value brought into [-180, 180].
        Vec3 entry = r[ii];
        // Takes off the nearest whole number of turns: 300 becomes -60 and -190 becomes 170.
        entry[2] = std::remainder(entry[2], 360.0f);
        Vec3 placed;
        Zmatrix_Atom_Position(entry, placed, rj, rk, rl);
        r[ii] = placed;
    }
    work.Coordinates_Type = 'C';
    deliver(work, molecule, output);
}

} // namespace lkrn_molecules

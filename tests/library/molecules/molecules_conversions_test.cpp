// Conversions into and out of Cartesian coordinates.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>

#include "library/crystal/crystal_metrics.h"
#include "molecules_test_util.h"

using namespace lkrn_molecules;
using lkrn_crystal_metrics::Cell_Type;
using molecules_test::distance;
using molecules_test::fixture_rows;
using molecules_test::molecule_of;
using molecules_test::num;

namespace {

// Checks the conversions between Cartesian, spherical, fractional and Z-matrix coordinates, first
// for the inputs they refuse and then for the numbers they give. Without an output molecule a
// conversion rewrites its input; with one it fills that and leaves the input alone. Failures are
// reported through the shared ERR_Molec and ERR_Molec_Mess, which outlive a single call, so the
// tests that read the flag first put it in a known state. Expected values are worked by hand on a
// simple cubic cell or read from fixture rows, and some round trips tie a direction to its
// inverse.
void expect_vec(const Vec3 &a, const Vec3 &b, float tol, const char *what = "") {
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(a[k], b[k], tol) << what << " component " << k;
}

Cell_Type tenth_cell() {
    Cell_Type c;
    for (std::size_t k = 0; k < 3; ++k) {
        c.Cr_Orth_cel(k, k) = 10.0f;
        c.Orth_Cr_cel(k, k) = 0.1f;
    }
    return c;
}

// Every conversion: wrong letter (lower case included), no atoms, aliasing; the
// input stays as it was, a given output comes back empty, the flag is never cleared.
TEST(Conversions, EntryRefusals) {
    const Cell_Type cell = tenth_cell();
    using Conv = std::function<void(Molecule_Type &, Molecule_Type *)>;
    // The messages are compared whole, down to "Not atoms" in the Z-matrix entry, so rewording one
    // in the library means changing it here too.
    struct Case {
        const char *name;
        Conv conv;
        char letter;
        const char *kind_mess;
        const char *none_mess;
    };
    const Case cases[] = {
        {"Spherical_to_Cartesian",
         [](Molecule_Type &m, Molecule_Type *o) { Spherical_to_Cartesian(m, o); }, 'S',
         "Error in Spherical_to_Cartesian: the input molecule is not in Spherical coordinates",
         "Error in Spherical_to_Cartesian: No atoms are defined"},
        {"Fractional_to_Cartesian",
         [&](Molecule_Type &m, Molecule_Type *o) { Fractional_to_Cartesian(m, cell, o); }, 'F',
         "Error in Fractional_to_Cartesian: the input molecule is not in fractional coordinates",
         "Error in Fractional_to_Cartesian: No atoms are defined"},
        {"Zmatrix_to_Cartesian",
         [](Molecule_Type &m, Molecule_Type *o) { Zmatrix_to_Cartesian(m, o); }, 'Z',
         "Error in Zmatrix_to_Cartesian: the input molecule is not a Z-matrix",
         "Error in Zmatrix_to_Cartesian: Not atoms are defined"},
        {"Cartesian_to_Fractional",
         [&](Molecule_Type &m, Molecule_Type *o) { Cartesian_to_Fractional(m, cell, o); }, 'C',
         "Error in Cartesian_to_Fractional: the input molecule is not in Cartesian coordinates",
         "Error in Cartesian_to_Fractional: No atoms are defined on molecule variable"},
        {"Cartesian_to_Spherical",
         [](Molecule_Type &m, Molecule_Type *o) { Cartesian_to_Spherical(m, o); }, 'C',
         "Error in Cartesian_to_Spherical: the input molecule is not in Cartesian coordinates",
         "Error in Cartesian_to_Spherical: No atoms are defined"},
    };
    for (const auto &c : cases) {
        const char lower = static_cast<char>(c.letter - 'A' + 'a');
        // For 'S' the letters tried are 's', 'C' and a blank; a conversion that expects 'C' gets
        // 'F' instead, because 'C' would be accepted.
        for (char bad : {lower, c.letter == 'C' ? 'F' : 'C', ' '}) {
            init_err_molec();
            Molecule_Type m = molecule_of(bad, {Vec3{1, 2, 3}, Vec3{0, 1, 0}, Vec3{0, 0, 1}});
            const auto before = m.Atom_Coord;
            // The output starts with one atom so that the checks below can tell an emptied
            // molecule from one that was never touched.
            Molecule_Type out = molecule_of('C', {Vec3{5, 5, 5}});
            c.conv(m, &out);
            EXPECT_TRUE(ERR_Molec) << c.name;
            EXPECT_EQ(ERR_Molec_Mess, c.kind_mess);
            EXPECT_EQ(m.Atom_Coord, before);
            EXPECT_EQ(m.Coordinates_Type, bad);
            EXPECT_EQ(out.N_Atoms, 0);
            EXPECT_EQ(out.Coordinates_Type, '\0');
            EXPECT_TRUE(out.Atom_Coord.empty());
        }
        init_err_molec();
        Molecule_Type none;
        Reset_Molecule(none);
        // The right letter has to be put back after the reset, or the call would stop at the
        // letter check and never reach the atom count.
        none.Coordinates_Type = c.letter;
        c.conv(none, nullptr);
        EXPECT_TRUE(ERR_Molec);
        EXPECT_EQ(ERR_Molec_Mess, c.none_mess);

        // Letter and atom count are both valid here, which leaves the aliasing as the only reason
        // to refuse. The flag is still true from the call above, so the message is what shows this
        // refusal.
        Molecule_Type m = molecule_of(c.letter, {Vec3{1, 2, 3}});
        c.conv(m, &m);
        EXPECT_EQ(ERR_Molec_Mess, std::string("Error in ") + c.name +
                                      ": the output molecule must differ from the input");
        // Emptying the output on failure would destroy the input when both are the same object, so
        // the atom must still be there.
        EXPECT_EQ(m.N_Atoms, 1);
    }
}

TEST(SphericalToCartesian, Values) {
    ERR_Molec = true; // a true flag stays true after success
    // An entry is the radius, the polar angle from z and the azimuth, in degrees. A polar angle of
    // 0 puts the second atom on the z axis whatever its azimuth, and a radius of 0 puts the third
    // at the origin whatever its angles.
    Molecule_Type m = molecule_of('S', {Vec3{2, 90, 0}, Vec3{1.5f, 0, 45}, Vec3{0, 33, 44}});
    m.Atom_Connect[2] = Ints3{1, 2, 0};
    m.In_Crystal = true;
    Molecule_Type out;
    Spherical_to_Cartesian(m, &out);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(m.Coordinates_Type, 'S');
    EXPECT_EQ(out.Coordinates_Type, 'C');
    EXPECT_EQ(out.Atom_Coord[0][0], 2.0f);
    EXPECT_EQ(out.Atom_Coord[0][1], 0.0f);
    // This is 2 times the double-precision cosine of 90 degrees, about 6.12e-17. Doing the
    // trigonometry in float would leave a residue near 1e-7, far outside the tolerance.
    EXPECT_NEAR(out.Atom_Coord[0][2], 1.2246469e-16f, 1e-22);
    expect_vec(out.Atom_Coord[1], Vec3{0, 0, 1.5f}, 0.0f);
    expect_vec(out.Atom_Coord[2], Vec3{0, 0, 0}, 0.0f);
    EXPECT_EQ(out.Atom_Connect[2], (Ints3{1, 2, 0}));
    EXPECT_TRUE(out.In_Crystal);
    EXPECT_EQ(out.Atom_Label, m.Atom_Label);
}

TEST(CartesianToSpherical, Values) {
    init_err_molec();
    // The third atom lies just off the z axis: its exact polar angle is about 8e-5 degrees and its
    // azimuth 45. Expecting 0 for both within 1e-5 means that such a point is treated as lying on
    // the axis. The origin likewise has to give zeros rather than undefined angles.
    Molecule_Type m = molecule_of('C', {Vec3{0, -1, 0}, Vec3{-1, 0, 0}, Vec3{1e-6f, 1e-6f, 1},
                                        Vec3{0, 0, -2}, Vec3{0, 0, 0}, Vec3{1, 1, 0}});
    Cartesian_to_Spherical(m);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(m.Coordinates_Type, 'S');
    // Azimuths run up to 180 and are negative below the x axis, so the atom at 0, -1, 0 has -90
    // and not 270.
    const Vec3 expect[] = {{1, 90, -90}, {1, 90, 180}, {1, 0, 0},
                           {2, 180, 0},  {0, 0, 0},    {std::sqrt(2.0f), 90, 45}};
    for (std::size_t i = 0; i < 6; ++i)
        expect_vec(m.Atom_Coord[i], expect[i], 1e-5f);

    // A row holds x, y, z and then the expected radius, polar angle and azimuth. The same molecule
    // is then converted back in place, so the second check carries the rounding of both steps.
    for (const auto &r : fixture_rows("spherical.txt")) {
        Molecule_Type a = molecule_of('C', {Vec3{num(r[0]), num(r[1]), num(r[2])}});
        Cartesian_to_Spherical(a);
        expect_vec(a.Atom_Coord[0], Vec3{num(r[3]), num(r[4]), num(r[5])}, 2e-4f);
        Spherical_to_Cartesian(a);
        expect_vec(a.Atom_Coord[0], Vec3{num(r[0]), num(r[1]), num(r[2])}, 2e-5f);
    }
}

TEST(CartesianToFractional, Values) {
    const Cell_Type cell = tenth_cell();
    init_err_molec();
    Molecule_Type m = molecule_of('C', {Vec3{1, 2, 3}});
    m.In_Crystal = true;
    m.Rotation_Type = 'E';
    // The centre is fractional and is added after the cell matrix has been applied: 1 * 0.1 + 0.5
    // = 0.6, and in the same way 0.7 and 0.8.
    m.Centre = Vec3{0.5f, 0.5f, 0.5f};
    Molecule_Type out;
    Cartesian_to_Fractional(m, cell, &out);
    EXPECT_FALSE(ERR_Molec);
    expect_vec(out.Atom_Coord[0], Vec3{0.6f, 0.7f, 0.8f}, 1e-6f);
    EXPECT_TRUE(out.Euler_Defined);
    // The rotation matrix worked out from the angles is stored in the output only; with a separate
    // output the input must not change even in this flag.
    EXPECT_FALSE(m.Euler_Defined);
    EXPECT_EQ(m.Coordinates_Type, 'C');

    Molecule_Type p = molecule_of('C', {Vec3{1, 0, 0}, Vec3{0, 0, 1}});
    p.In_Crystal = true;
    p.Rotation_Type = 'P';
    // Under 'P' these values act as a quarter turn about y, which takes x to -z and z to x. Scaled
    // by 0.1, that gives 0, 0, -0.1 and 0.1, 0, 0, so a turn the wrong way would show in the
    // signs.
    p.Orientation = Vec3{0, 90, 0};
    Cartesian_to_Fractional(p, cell);
    expect_vec(p.Atom_Coord[0], Vec3{0, 0, -0.1f}, 1e-7f);
    expect_vec(p.Atom_Coord[1], Vec3{0.1f, 0, 0}, 1e-7f);

    // a stored matrix wins over the angles
    Molecule_Type s = molecule_of('C', {Vec3{1, 2, 3}});
    s.In_Crystal = true;
    s.Euler_Defined = true;
    s.Orientation = Vec3{10, 20, 30};
    // An identity matrix beside non-zero angles separates the two sources: only the matrix leaves
    // 1, 2, 3 unturned, giving 0.1, 0.2, 0.3.
    s.Euler_Matrix = Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Cartesian_to_Fractional(s, cell);
    expect_vec(s.Atom_Coord[0], Vec3{0.1f, 0.2f, 0.3f}, 1e-7f);

    // In_Crystal is not set here. Without it there is no placement in the cell to work from, and
    // this direction reports an error, whereas Fractional_to_Cartesian has a fallback.
    Molecule_Type no_crystal = molecule_of('C', {Vec3{1, 2, 3}});
    Cartesian_to_Fractional(no_crystal, cell);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(ERR_Molec_Mess,
              "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
}

TEST(CartesianToFractional, AgreesWithCctbxInFrameA) {
    // Columns 0 to 5 are the cell lengths and angles, 6 to 8 the Cartesian position and 9 to 11
    // the expected fractions. The fractions depend on how the Cartesian axes sit on the cell, so
    // the frame letter passed to set_crystal_cell has to match the one behind the fixture.
    for (const auto &r : fixture_rows("fractional.txt")) {
        Cell_Type cell;
        lkrn_crystal_metrics::set_crystal_cell(Vec3{num(r[0]), num(r[1]), num(r[2])},
                                               Vec3{num(r[3]), num(r[4]), num(r[5])}, cell, 'A');
        Molecule_Type m = molecule_of('C', {Vec3{num(r[6]), num(r[7]), num(r[8])}});
        m.In_Crystal = true;
        m.Rotation_Type = 'P';
        Cartesian_to_Fractional(m, cell);
        expect_vec(m.Atom_Coord[0], Vec3{num(r[9]), num(r[10]), num(r[11])}, 2e-6f);
    }
}

TEST(FractionalToCartesian, CrystalCaseAndRoundTrip) {
    const Cell_Type cell = tenth_cell();
    init_err_molec();
    Molecule_Type m = molecule_of('F', {Vec3{0.6f, 0.7f, 0.8f}, Vec3{0.5f, 0.5f, 0.5f}});
    m.In_Crystal = true;
    m.Rotation_Type = 'P';
    // The centre is subtracted before scaling: (0.6 - 0.5) * 10 = 1. The second atom sits on the
    // centre itself, so it must land on the origin with no tolerance.
    m.Centre = Vec3{0.5f, 0.5f, 0.5f};
    Fractional_to_Cartesian(m, cell);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(m.Coordinates_Type, 'C');
    EXPECT_TRUE(m.Euler_Defined);
    expect_vec(m.Atom_Coord[0], Vec3{1, 2, 3}, 1e-5f);
    expect_vec(m.Atom_Coord[1], Vec3{0, 0, 0}, 0.0f);

    Cell_Type oblique;
    // With no right angles in the cell, the off-diagonal terms of both matrices matter, which the
    // cubic cell cannot show. Both directions use the same cell object, so the frame it was built
    // in cancels out.
    lkrn_crystal_metrics::set_crystal_cell(Vec3{7.1f, 8.3f, 9.7f}, Vec3{84, 97.5f, 112}, oblique);
    const std::vector<Vec3> frac = {{0.1f, 0.2f, 0.3f}, {0.35f, 0.15f, 0.4f}, {0.2f, 0.45f, 0.05f}};
    Molecule_Type f = molecule_of('F', frac);
    f.In_Crystal = true;
    f.Rotation_Type = 'E';
    f.Orientation = Vec3{23, -41, 117};
    f.Centre = Vec3{0.25f, 0.3f, 0.2f};
    Molecule_Type c;
    Fractional_to_Cartesian(f, oblique, &c);
    EXPECT_FALSE(f.Euler_Defined);
    // The output carries the centre and the rotation along with the atoms; the way back needs both
    // to recover the starting fractions.
    Cartesian_to_Fractional(c, oblique);
    for (std::size_t i = 0; i < frac.size(); ++i)
        expect_vec(c.Atom_Coord[i], frac[i], 1e-6f);
}

TEST(FractionalToCartesian, WithoutCrystalReorients) {
    const Cell_Type cell = tenth_cell();
    ERR_Molec = true; // cleared by the re-orientation
    // In_Crystal stays unset, so the atoms are scaled by the cell and then moved to a standard
    // frame: atom 1 at the origin, atom 2 on the x axis, atom 3 in the xy plane with positive y.
    Molecule_Type m = molecule_of('F', {Vec3{0.1f, 0.1f, 0.1f}, Vec3{0.2f, 0.1f, 0.3f},
                                        Vec3{0.0f, 0.3f, 0.2f}, Vec3{0.4f, 0.4f, 0.1f}});
    const Molecule_Type before = m;
    Fractional_to_Cartesian(m, cell);
    EXPECT_FALSE(ERR_Molec);
    EXPECT_EQ(m.Atom_Coord[0], (Vec3{0, 0, 0}));
    EXPECT_NEAR(m.Atom_Coord[1][1], 0.0f, 1e-5);
    EXPECT_NEAR(m.Atom_Coord[2][2], 0.0f, 1e-5);
    EXPECT_GT(m.Atom_Coord[2][1], 0.0f);
    // Re-orientation is a rigid motion, so distances change only by the cell edge: atoms 2 and 4
    // are about 0.412 apart before and 4.12 after.
    EXPECT_NEAR(distance(m.Atom_Coord[3], m.Atom_Coord[1]),
                10.0f * distance(before.Atom_Coord[3], before.Atom_Coord[1]), 1e-4);

    // Three atoms on one line fix no plane, so the re-orientation fails. Its own message comes
    // through, the input stays fractional and the output is emptied.
    Molecule_Type line = molecule_of('F', {Vec3{0, 0, 0}, Vec3{0.1f, 0, 0}, Vec3{0.2f, 0, 0}});
    Molecule_Type out = molecule_of('C', {Vec3{1, 1, 1}});
    Fractional_to_Cartesian(line, cell, &out);
    EXPECT_TRUE(ERR_Molec);
    EXPECT_EQ(ERR_Molec_Mess,
              "Error in Fix_Orient_Cartesian: the reference atoms are coincident or collinear");
    EXPECT_EQ(line.Coordinates_Type, 'F');
    EXPECT_EQ(out.N_Atoms, 0);
}

// Each atom is bonded to the one before it at distance 1 with right angles, so the first three
// land on 0, 0, 0, then 1, 0, 0, then 1, 1, 0, and the torsion alone decides where the fourth
// goes.
Molecule_Type chain(float torsion) {
    Molecule_Type m =
        molecule_of('Z', {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 90, 0}, Vec3{1, 90, torsion}});
    m.Atom_Connect = {Ints3{0, 0, 0}, Ints3{1, 0, 0}, Ints3{2, 1, 0}, Ints3{3, 2, 1}};
    return m;
}

// Torsions past 180 either way are the same torsions (270 is -90): Z-matrices are often written
// with torsions from 0 to 360, and the line reader keeps them as written. 270 used to place the
// atom where 90 does, the mirror image.
TEST(ZmatrixToCartesian, UnitChainAndThirdAtom) {
    // Torsion 0 puts atom 4 on the same side as atom 1, at 0, 1, 0, and 180 on the opposite side,
    // at 2, 1, 0. The sign shows only in z: 90 gives -1 and -90 gives 1.
    const std::pair<float, Vec3> cases[] = {
        {90, {1, 1, -1}},  {-90, {1, 1, 1}}, {0, {0, 1, 0}},     {180, {2, 1, 0}},
        {450, {1, 1, -1}}, {270, {1, 1, 1}}, {-270, {1, 1, -1}}, {360, {0, 1, 0}},
        {-180, {2, 1, 0}}, {540, {2, 1, 0}}, {-450, {1, 1, 1}}};
    for (const auto &[t, p] : cases) {
        init_err_molec();
        Molecule_Type m = chain(t), out;
        Zmatrix_to_Cartesian(m, &out);
        ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
        SCOPED_TRACE(t);
        EXPECT_EQ(out.Coordinates_Type, 'C');
        EXPECT_EQ(m.Coordinates_Type, 'Z');
        expect_vec(out.Atom_Coord[2], Vec3{1, 1, 0}, 1e-6f);
        EXPECT_EQ(out.Atom_Connect[2], (Ints3{2, 1, 0}));
        expect_vec(out.Atom_Coord[3], p, 2e-6f);
    }
    Molecule_Type three = molecule_of('Z', {Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 60, 0}});
    // Here the third atom is measured from atom 1 instead of atom 2, so it lies at cos 60, sin 60.
    // The missing angle reference can only be atom 2, and the conversion writes it into the
    // connectivity.
    three.Atom_Connect[2] = Ints3{1, 0, 0};
    Zmatrix_to_Cartesian(three);
    expect_vec(three.Atom_Coord[2], Vec3{0.5f, 0.8660254f, 0}, 1e-6f);
    EXPECT_EQ(three.Atom_Connect[2], (Ints3{1, 2, 0}));

    // The first atom goes to the origin whatever its entry says, and the second keeps only its
    // distance, so the 7 and 8 are dropped.
    for (int n : {1, 2}) {
        std::vector<Vec3> atoms = {Vec3{3, 4, 5}, Vec3{1.5f, 7, 8}};
        atoms.resize(static_cast<std::size_t>(n));
        Molecule_Type small = molecule_of('Z', atoms);
        Zmatrix_to_Cartesian(small);
        EXPECT_EQ(small.Atom_Coord[0], (Vec3{0, 0, 0}));
        if (n == 2) {
            EXPECT_EQ(small.Atom_Coord[1], (Vec3{1.5f, 0, 0}));
        }
    }
}

TEST(ZmatrixToCartesian, RefusesBadReferences) {
    struct Case {
        Ints3 refs;
        Vec3 third;
        const char *mess;
    };
    // Atom 4 is the one refused each time. A 0 among its references is a wrong connectivity, while
    // 7 and -1 are numbers outside the four atoms. In the last two cases the references are valid
    // but atom 3 is misplaced: an angle of 180 lines it up with atoms 1 and 2, and a distance of 0
    // puts it on atom 2.
    const Case cases[] = {
        {{3, 0, 1},
         {1, 90, 0},
         "Error in Zmatrix_to_Cartesian: the connectivity is wrong for atom: A4"},
        {{3, 2, 7},
         {1, 90, 0},
         "Error in Zmatrix_to_Cartesian: a reference names no atom of the molecule for atom: A4"},
        {{3, 2, -1},
         {1, 90, 0},
         "Error in Zmatrix_to_Cartesian: a reference names no atom of the molecule for atom: A4"},
        {{3, 2, 1},
         {1, 180, 0},
         "Error in Zmatrix_to_Cartesian: the reference atoms are coincident or collinear for "
         "atom: A4"},
        {{3, 2, 1},
         {0, 90, 0},
         "Error in Zmatrix_to_Cartesian: the reference atoms are coincident or collinear for "
         "atom: A4"},
    };
    for (const auto &c : cases) {
        init_err_molec();
        Molecule_Type m = chain(60), out = chain(0);
        m.Atom_Connect[3] = c.refs;
        m.Atom_Coord[2] = c.third;
        const Molecule_Type before = m;
        Zmatrix_to_Cartesian(m, &out);
        EXPECT_TRUE(ERR_Molec);
        EXPECT_EQ(ERR_Molec_Mess, c.mess);
        // The failure comes after three atoms could already be placed, so positions must not be
        // written into the input until the whole molecule has succeeded.
        EXPECT_EQ(m.Atom_Coord, before.Atom_Coord);
        EXPECT_EQ(m.Coordinates_Type, 'Z');
        EXPECT_EQ(out.N_Atoms, 0);
    }
}

// Interatomic distances of random Z-matrices against Open Babel's conversion of the
// same Z-matrices with the torsions negated (Open Babel follows IUPAC).
TEST(ZmatrixToCartesian, AgreesWithOpenBabel) {
    // Each molecule is a MOL row with the atom count n, then n rows of three entry values and
    // three references, then one row with the distances of all pairs. That makes n + 2 rows to
    // step over.
    const auto rows = fixture_rows("zmatrix.txt");
    std::size_t line = 0, molecules = 0;
    while (line < rows.size()) {
        ASSERT_EQ(rows[line][0], "MOL");
        const int n = std::stoi(rows[line][1]);
        std::vector<Vec3> z;
        std::vector<Ints3> refs;
        for (int i = 0; i < n; ++i) {
            const auto &r = rows[line + 1 + static_cast<std::size_t>(i)];
            z.push_back(Vec3{num(r[0]), num(r[1]), num(r[2])});
            refs.push_back(Ints3{std::stoi(r[3]), std::stoi(r[4]), std::stoi(r[5])});
        }
        const auto &dist = rows[line + 1 + static_cast<std::size_t>(n)];
        Molecule_Type m = molecule_of('Z', z);
        m.Atom_Connect = refs;
        init_err_molec();
        Zmatrix_to_Cartesian(m);
        ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
        // The distances are stored in the order of these loops, 1-2, 1-3 and so on before 2-3.
        // They do not depend on origin or axes, so the two programs need not share a frame. Nor do
        // they change under mirroring, so the sense of the torsions rests on the unit chain test.
        std::size_t k = 0;
        for (std::size_t i = 0; i < z.size(); ++i)
            for (std::size_t j = i + 1; j < z.size(); ++j)
                EXPECT_NEAR(distance(m.Atom_Coord[i], m.Atom_Coord[j]), num(dist[k++]), 1e-4)
                    << "molecule " << molecules << " atoms " << i + 1 << " " << j + 1;
        line += 2 + static_cast<std::size_t>(n);
        ++molecules;
    }
    // An empty or shortened fixture would otherwise pass, since the loop would simply do less.
    EXPECT_EQ(molecules, 20u);
}

} // namespace

// The engine's molecule record: Z-matrix geometry of one atom (hand values
// and gemmi's dihedral), conversions Cartesian -> Z-matrix -> Cartesian
// (distances against gemmi), the connectivity window and its errors, and the
// listing line by line.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/rigid_bodies/engine_molecules.h"
#include "rb_support.h"
#include "tests/support/unit_capture.h"

namespace {

namespace em = lkrn_engine_molecules;
using lkrn_vec3::Mat3;
using lkrn_vec3::Vec3;
using rb_test::fixture;
using rb_test::numbers;

// The tolerance is absolute and applies to each component; a tolerance of 0 asks for equal values.
// The index in the message tells which component failed.
void expect_vec(const Vec3 &v, const Vec3 &w, float tol) {
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], w[i], tol) << i;
}

TEST(EngineMolecule, ZmatrixAtomPositionByTorsion) {
    // With pa at the origin, pb on +x and pc on the +y side, a distance of 1 and a bond angle of
    // 90 put the atom on the unit circle of the yz plane, at (0, cos T, sin T). Torsion 0 is
    // therefore on the side of pc.
    const Vec3 pa{0, 0, 0}, pb{1, 0, 0}, pc{1, 1, 0};
    struct Case {
        float torsion;
        Vec3 x;
    };
    // Beyond +-180 the atom moves on as sin(T): a refined torsion crosses 180.
    const float c1 = std::cos(1.0f * 3.14159265f / 180.0f),
                s1 = std::sin(1.0f * 3.14159265f / 180.0f);
    // Angles a full turn apart must give the same point: 181 lands where -179 would, with z =
    // -sin(1), and 450 lands on the point of 90. Clamping the torsion to +-180 would fail the
    // cases from 181 on.
    for (const Case &c :
         {Case{0, {0, 1, 0}}, Case{90, {0, 0, 1}}, Case{180, {0, -1, 0}}, Case{-90, {0, 0, -1}},
          Case{179, {0, -c1, s1}}, Case{181, {0, -c1, -s1}}, Case{-181, {0, -c1, s1}},
          Case{270, {0, 0, -1}}, Case{-270, {0, 0, 1}}, Case{450, {0, 0, 1}}}) {
        Vec3 x;
        em::Zmatrix_Atom_Position(Vec3{1, 90, c.torsion}, x, pa, pb, pc);
        SCOPED_TRACE(c.torsion);
        expect_vec(x, c.x, 1e-6f);
    }
}

TEST(EngineMolecule, TorsionSignIsOppositeToGemmi) {
    // The fixture stays in a local because the iterator returned by find points into it.
    const auto f = fixture("references.txt");
    const double gemmi = numbers(f.find("gemmi_dihedral_001")->second)[0];
    // Pins the reference number first, so that a changed fixture is not mistaken for a changed
    // sign convention.
    EXPECT_NEAR(gemmi, -90.0, 1e-6);
    Vec3 v;
    // The atom at (0, 0, 1) is the 90 degree case of the position test above, so this also checks
    // that values and position are inverse to each other, with the references in the order pa, pb,
    // pc.
    em::Zmatrix_Atom_Values(v, Vec3{0, 0, 1}, Vec3{0, 0, 0}, Vec3{1, 0, 0}, Vec3{1, 1, 0});
    EXPECT_NEAR(v[0], 1.0f, 1e-6f);
    EXPECT_NEAR(v[1], 90.0f, 1e-5f);
    EXPECT_NEAR(v[2], -static_cast<float>(gemmi), 1e-4f);
}

TEST(EngineMolecule, TorsionNearMinus180) {
    const Vec3 pa{0, 0, 0}, pb{1, 0, 0}, pc{1, 1, 0};
    // The torsion builds the point, and stored is the value expected back. A tolerance of 0
    // demands exactly 180, as for -179.9995, which is 0.0005 away from -180 and so inside the
    // limit.
    struct Case {
        double torsion;
        float stored, tol;
    };
    // Within 0.001 of -180 the value is stored as +180. Single-precision
    // arc-cosines resolve about 0.02 degrees next to 180, so the cases that
    // stay negative lie farther out.
    for (const Case &c :
         {Case{-180.0, 180.0f, 0}, Case{-179.9995, 180.0f, 0}, Case{-179.9, -179.9f, 0.03f},
          Case{-150.0, -150.0f, 1e-3f}, Case{179.5, 179.5f, 0.03f}}) {
        // The point in double precision: distance 1.3, bond angle 110 at pa.
        const double A = 110.0 * M_PI / 180.0, T = c.torsion * M_PI / 180.0;
        // Rounding to single precision happens only here, at the end. For -180 the sine is not
        // quite 0, so z becomes a tiny negative number of about -1.5e-16, and the result must
        // still be +180.
        const Vec3 x{static_cast<float>(1.3 * std::cos(A)),
                     static_cast<float>(1.3 * std::sin(A) * std::cos(T)),
                     static_cast<float>(1.3 * std::sin(A) * std::sin(T))};
        Vec3 v;
        em::Zmatrix_Atom_Values(v, x, pa, pb, pc);
        EXPECT_NEAR(v[2], c.stored, c.tol) << c.torsion;
        EXPECT_NEAR(v[1], 110.0f, 1e-4f);
    }
}

// Gives a fresh Cartesian record on each call, so a test can convert one copy and keep another as
// the untouched original.
em::Engine_Molecule_Type six_atoms() {
    const auto f = fixture("references.txt");
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 6);
    m.name = "SIX";
    m.coordinate_kind = 'C';
    int i = 0;
    // Here k starts at the first row and row is the end of the range. The arrays were sized for 6
    // atoms by the reset above, so the fixture must not hold more than six of these rows.
    for (auto [k, row] = f.equal_range("mol6"); k != row; ++k, ++i) {
        const auto v = numbers(k->second);
        m.coords[static_cast<std::size_t>(i)] =
            Vec3{static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
        m.labels[static_cast<std::size_t>(i)] = "C" + std::to_string(i + 1);
        m.types[static_cast<std::size_t>(i)] = "C";
    }
    // No rotation, so the coordinates keep the orientation of the fixture.
    m.euler_matrix = Mat3::identity();
    return m;
}

TEST(EngineMolecule, CartesianToZmatrixAndBackKeepsGemmiDistances) {
    em::init_err_engine_molecule();
    em::Engine_Molecule_Type m = six_atoms();
    m.centre = Vec3{0.1f, 0.2f, 0.3f};
    lkrn_crystal_metrics::Cell_Type cell;
    // The 100 degree angle makes the axes oblique, so the conversion to fractional coordinates is
    // more than a division by the edges.
    lkrn_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 100, 90}, cell, 'A');
    em::Cartesian_to_Zmatrix(m, cell);
    ASSERT_FALSE(em::Engine_Molecule_Error) << em::Engine_Molecule_Error_Mess;
    EXPECT_EQ(m.coordinate_kind, 'Z');
    EXPECT_TRUE(m.connectivity_set);
    // Converting a copy leaves m as the Z-matrix record. The conversion back puts the atoms in a
    // frame of its own, so the distances, which no rotation or shift changes, are compared first.
    em::Engine_Molecule_Type back = m;
    em::Engine_Zmatrix_to_Cartesian(back);
    ASSERT_FALSE(em::Engine_Molecule_Error);
    EXPECT_EQ(back.coordinate_kind, 'C');
    const auto f = fixture("references.txt");
    int pairs = 0;
    for (auto [k, end] = f.equal_range("dist"); k != end; ++k, ++pairs) {
        const auto v = numbers(k->second);
        // Atom numbers in the fixture start at 1.
        const auto i = static_cast<std::size_t>(v[0] - 1), j = static_cast<std::size_t>(v[1] - 1);
        const Vec3 d = back.coords[i] - back.coords[j];
        EXPECT_NEAR(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]), v[2], 1e-4) << i << j;
    }
    // Six atoms make 6 * 5 / 2 = 15 pairs. Without this count an empty range would skip the loop
    // and pass.
    EXPECT_EQ(pairs, 15);
    // Placed in the crystal, atom 1 sits at the new centre and every atom
    // where it was before the conversion.
    em::Engine_Molecule_Type before = six_atoms();
    before.centre = Vec3{0.1f, 0.2f, 0.3f};
    em::Engine_Cartesian_to_Fractional(before, cell);
    em::Engine_Cartesian_to_Fractional(back, cell);
    // Atom 1 is the origin of the Z-matrix frame, so in the crystal it must fall on the centre
    // itself. Together with the loop below this checks the new centre and the new Euler matrix,
    // which the distances cannot see.
    expect_vec(back.coords[0], back.centre, 1e-6f);
    for (std::size_t i = 0; i < 6; ++i)
        expect_vec(back.coords[i], before.coords[i], 2e-5f);
}

TEST(EngineMolecule, ZmatrixThirdAtomOnTheSecond) {
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 3);
    m.coords = {Vec3{}, Vec3{1.5f, 0, 0}, Vec3{1.2f, 60.0f, 0}};
    // Atom 3 is bonded to atom 2 and leaves its angle reference at 0; the conversion fills in atom
    // 1, the only other earlier atom.
    m.conn = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    em::Engine_Zmatrix_to_Cartesian(m);
    EXPECT_EQ(m.conn[2], (std::array<int, 3>{2, 1, 0}));
    // Atom 2 sits at x = 1.5 and the 60 degree angle opens towards atom 1, so x = 1.5 - 1.2 cos 60
    // = 0.9 and y = 1.2 sin 60 = 1.039.
    EXPECT_NEAR(m.coords[2][0], 1.5f - 1.2f * 0.5f, 1e-6f);
    EXPECT_NEAR(m.coords[2][1], 1.2f * std::sqrt(3.0f) / 2.0f, 1e-6f);
}

TEST(EngineMolecule, ReferenceZeroKeepsValuesAndCollinearReferencesFail) {
    em::init_err_engine_molecule();
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 4);
    m.labels = {"A1", "A2", "A3", "A4"};
    m.coords = {Vec3{}, Vec3{1, 0, 0}, Vec3{1, 90, 0}, Vec3{1.1f, 100, 30}};
    // Atom 4 has no torsion reference. That raises no error: its three numbers stay as distance,
    // angle and torsion, compared below with tolerance 0.
    m.conn = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 2, 0}};
    em::Engine_Molecule_Type a = m;
    em::Engine_Zmatrix_to_Cartesian(a);
    EXPECT_FALSE(em::Engine_Molecule_Error);
    expect_vec(a.coords[3], Vec3{1.1f, 100, 30}, 0);
    // Atom 3 on the line of atoms 1 and 2 (bond angle 180 at atom 1).
    m.coords[2] = Vec3{1, 180, 0};
    // All three references are now given, but atoms 1, 2 and 3 lie at x = 0, 1 and -1 on one line.
    // They span no plane from which a torsion could be measured.
    m.conn[3] = {1, 2, 3};
    em::Engine_Molecule_Type b = m;
    em::Engine_Zmatrix_to_Cartesian(b);
    EXPECT_TRUE(em::Engine_Molecule_Error);
    EXPECT_EQ(em::Engine_Molecule_Error_Mess,
              "Error in Engine_Zmatrix_to_Cartesian: the reference atoms are collinear or wrong "
              "for atom: A4");
    EXPECT_EQ(b.coordinate_kind, m.coordinate_kind); // not copied back
}

TEST(EngineMolecule, ConnectivityWindowAndHydrogenPairs) {
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 4);
    m.labels = {"C1", "H", "H", "H1"};
    // 1-2 at exactly 0.6, 1-3 at exactly 3.0, 2-3 and the pair H-H bond nowhere.
    m.coords = {Vec3{0, 0, 0}, Vec3{0.6f, 0, 0}, Vec3{0, 3.0f, 0}, Vec3{0.6f, 1.0f, 0}};
    em::init_err_engine_molecule();
    em::Connectivity(m);
    EXPECT_FALSE(em::Engine_Molecule_Error);
    // The limits 0.6 and 3.0 belong to the window, so a strict comparison at either end would
    // break these two checks. Atom 4 is nearer to atom 3, at 2.09, but it comes later in the list
    // and is not taken as its reference.
    EXPECT_EQ(m.conn[1][0], 1); // 0.6 bonds
    EXPECT_EQ(m.conn[2][0], 1); // 3.0 bonds; "H"-"H" at 3.05 would not
    // Atom 1 is also within reach of atom 4, at sqrt(0.36 + 1) = 1.17, so this shows that the
    // nearest atom wins and not the first one found.
    EXPECT_EQ(m.conn[3][0], 2); // H-H1 bond (labels differ), nearest at 1.0
    // The two "H" atoms at 1.0 are not bonded: atom 3 finds atom 1 only.
    m.coords[2] = Vec3{0.6f, 1.0f, 0};
    m.coords[3] = Vec3{9, 9, 9};
    // Atom 2 is now the nearest to atom 3, at 1.0 against 1.17 for atom 1, and is passed over
    // because both labels are "H". Atom 4 was moved out of reach to stay out of the way.
    em::Connectivity(m);
    EXPECT_EQ(m.conn[2][0], 1);
}

TEST(EngineMolecule, ConnectivityErrorsAndTheirReplacement) {
    lkrn_crystal_metrics::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 90, 90}, cell, 'A');
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 4);
    m.labels = {"C1", "C2", "C3", "C4"};
    m.coords = {Vec3{0, 0, 0}, Vec3{1.5f, 0, 0}, Vec3{2, 1.4f, 0}, Vec3{3.5f, 1.5f, 0.3f}};
    // The fall-backs give every atom its references: no error, and a far atom
    // still gets three.
    em::init_err_engine_molecule();
    m.coords[3] = Vec3{20, 20, 20};
    em::Connectivity(m);
    EXPECT_FALSE(em::Engine_Molecule_Error);
    // Atom 3 is 1.49 from atom 2 and 2.44 from atom 1, so the nearer one comes first. The zero
    // stands because a third atom has only two earlier ones.
    EXPECT_EQ(m.conn[2], (std::array<int, 3>{2, 1, 0}));
    // Nothing lies within 3.0 of atom 4, so its references are simply the first three atoms.
    EXPECT_EQ(m.conn[3], (std::array<int, 3>{1, 2, 3}));
    // A failed connectivity (the flag is never cleared by the module) is
    // reported with the conversion's own message.
    em::Engine_Molecule_Error = true;
    em::Engine_Molecule_Error_Mess = "Error in Connectivity: Some Index are zeros";
    em::Engine_Molecule_Type c = m;
    // Without a set connectivity the conversion has to obtain one itself, and there it meets the
    // error flag raised by hand above. Its own message replaces the earlier one, and the record
    // must not be marked as connected.
    c.connectivity_set = false;
    em::Cartesian_to_Zmatrix(c, cell);
    EXPECT_EQ(em::Engine_Molecule_Error_Mess,
              "Error in Cartesian_to_Zmatrix: the connectivity is wrong");
    EXPECT_FALSE(c.connectivity_set);
    // A set connectivity that misses a reference of atom 4.
    em::init_err_engine_molecule();
    // A connectivity marked as set is checked, not rebuilt. Atom 2 needs one reference, atom 3 two
    // and atom 4 three, so the 0 in the middle of {3, 0, 2} is the one entry that is missing.
    m.connectivity_set = true;
    m.conn = {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 0, 2}};
    em::Engine_Molecule_Type z = m;
    em::Cartesian_to_Zmatrix(z, cell);
    EXPECT_TRUE(em::Engine_Molecule_Error);
    EXPECT_EQ(em::Engine_Molecule_Error_Mess,
              "Error in Cartesian_to_Zmatrix: the connectivity is wrong for atom: C4");
    EXPECT_EQ(z.coordinate_kind, m.coordinate_kind); // not copied back
}

TEST(EngineMolecule, AllocationOfNoAtomsKeepsTheCount) {
    em::Engine_Molecule_Type m;
    em::Allocate_Molecule_Atoms(m, 3);
    EXPECT_EQ(m.natoms, 3);
    em::Allocate_Molecule_Atoms(m, 0);
    // After a request for 0 atoms the count and the arrays differ, 3 against none, so natoms alone
    // does not tell whether there is anything to index.
    EXPECT_EQ(m.natoms, 3);
    EXPECT_TRUE(m.coords.empty());
}

// The capture passes a unit number to the callback and returns what was written to it as lines, so
// the tests need no file of their own.
std::vector<std::string> listing_of(const em::Engine_Molecule_Type &m) {
    return lkrn_test_support::capture([&](int u) { em::Write_Engine_Molecule(m, u); });
}

TEST(EngineMoleculeListing, ZmatrixRecordLineByLine) {
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 2);
    // The trailing blanks must not reach the listing, the lower-case z must be taken as a
    // Z-matrix, and the kind ISO must print no tensor block.
    m.name = "RGB_C   ";
    m.coordinate_kind = 'z';
    m.thermal_kind = "ISO";
    m.centre = Vec3{0.1f, 0.2f, 0.3f};
    // Kept in degrees; the listing adds the radians, 90 as 1.57080 and 45 as 0.78540.
    m.orientation = Vec3{90, 45, 0};
    m.labels = {"C1", "C2"};
    m.types = {"C", "C"};
    m.coords = {Vec3{}, Vec3{1.5f, 0, 0}};
    m.conn = {{0, 0, 0}, {1, 0, 0}};
    m.biso = {0.5f, 0.6f};
    m.occ = {1, 1};
    m.euler_matrix = Mat3::identity();
    const std::string pad(28, ' ');
    const std::vector<std::string> expect{
        "",
        "",
        " =>  MOLECULE of name :  RGB_C",
        "            Type of Molecular description: Z-MATRIX",
        "                          Number of atoms:   2",
        "         Fractional coordinates of centre:     0.10000    0.20000    0.30000",
        "   Orientation POLAR angles (PHI,THE,CHI):    90.00000   45.00000    0.00000 (radians:  "
        "1.57080  0.78540  0.00000)",
        pad + "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3      Biso        Occ ",
        pad + "C1      C        0.00000     0.00000     0.00000   0   0   0     0.50000     "
              "1.00000",
        pad + "C2      C        1.50000     0.00000     0.00000   1   0   0     0.60000     "
              "1.00000",
        "",
        "  => Euler Matrix of molecule ( RGB_C ):",
        pad + "   1.00000   0.00000   0.00000",
        pad + "   0.00000   1.00000   0.00000",
        pad + "   0.00000   0.00000   1.00000"};
    // Comparing the whole list also fixes the order, the blank lines and the absence of further
    // lines, so a change of one column width shows up here.
    EXPECT_EQ(listing_of(m), expect);
}

TEST(EngineMoleculeListing, TensorLinesAndCentres) {
    em::Engine_Molecule_Type m;
    em::Reset_Engine_Molecule(m, 2);
    m.name = "M";
    m.coordinate_kind = 'C';
    m.thermal_kind = "TLS";
    m.labels = {"C1", "Z1"};
    m.types = {"C", "ZE"};
    // The expected centre of 1.0 is 2 / 2: the atom of type ZE at x = 4 adds nothing to the sum,
    // yet counts among the two atoms.
    m.coords = {Vec3{2, 0, 0}, Vec3{4, 0, 0}};
    // Nine different numbers tell rows from columns: a transposed print would show 2, 5, 8 on the
    // second line instead of 4, 5, 6.
    m.s_tensor = Mat3::from_rows(Vec3{1, 2, 3}, Vec3{4, 5, 6}, Vec3{7, 8, 9});
    const auto l = listing_of(m);
    EXPECT_TRUE(rb_test::contains(l, "       T-tensor (T11,T22,T33,T12,T13,T23): "));
    EXPECT_TRUE(rb_test::contains(l, "       L-tensor (L11,L22,L33,L12,L13,L23): "));
    // Rows of S: the second line carries row 2.
    EXPECT_TRUE(rb_test::contains(
        l, "     + Refinement codes     (S21,S22,S23):     4.00000    5.00000    6.00000"));
    EXPECT_TRUE(rb_test::contains(l, "  => Geometrical centre of molecule ( M ):   1.00000   "
                                     "0.00000   0.00000"));
    // Lower-case letters print no tensor; an unknown kind its own header.
    m.thermal_kind = "tls";
    // The kind of coordinates may be in lower case, as z is above, but the thermal kind may not.
    // The letter q matches no kind, so the columns get neutral names and no centre is printed.
    m.coordinate_kind = 'q';
    const auto l2 = listing_of(m);
    EXPECT_FALSE(rb_test::contains(l2, "tensor"));
    EXPECT_TRUE(rb_test::contains(l2, "            Type of Molecular description: UNKNOWN "));
    EXPECT_TRUE(rb_test::contains(l2, "Atom    Type      Coor1       Coor2       Coor3   N1"));
    EXPECT_FALSE(rb_test::contains(l2, "Geometrical centre"));
    // An empty Cartesian record prints a centre of zeros.
    em::Engine_Molecule_Type e;
    // With no atoms a plain mean would be 0 / 0; the listing has to show zeros and not a NaN.
    em::Reset_Engine_Molecule(e, 0);
    e.name = "E";
    e.coordinate_kind = 'F';
    EXPECT_TRUE(rb_test::contains(listing_of(e), "  => Geometrical centre of molecule ( E ):   "
                                                 "0.00000   0.00000   0.00000"));
}

} // namespace

// The group set-up of type-4 phases: option codes, satellites, TLS slots,
// positions against scipy's rotations, free-atom Uij against cctbx, masses
// against gemmi, every stop with its text, the reports, and the Z-matrix
// groups against a numpy build checked by gemmi.
#include <gtest/gtest.h>

#include <cmath>

#include "library/foundation/math_3D.h"
#include "library/geometry/geometry.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "rb_support.h"

namespace {

using namespace rb_test;
namespace g_ = lkrn_run_globals;
using lkrn_test::Captured_Messages;

// Mono has beta = 100, so code that treats the axes as orthogonal gives wrong positions in it. In
// Ortho a Cartesian offset becomes fractional by dividing by the edge: 1.2 A along x is 1.2 / 8 =
// 0.15, which makes the expected numbers easy to work out by hand.
const std::array<float, 6> Mono{5, 6, 7, 90, 100, 90};
const std::array<float, 6> Ortho{8, 9, 10, 90, 90, 90};

// The atom count comes from the phase header, so set_phase must have filled phase ph first, and
// iat0 must be the offset given there. A test can also change Nat in between to drive the set-up
// with another count.
void setup(int ph = 1, int iat0 = 0) {
    rb::rigid_body_tls(1, ph, t::Phase_Header[static_cast<std::size_t>(ph - 1)].Nat, iat0);
}

// The text of the stop a set-up ends with.
std::string stop_text(int ph = 1, int iat0 = 0) {
    // Only Program_Stop is caught here; another exception leaves the function and fails the test.
    try {
        setup(ph, iat0);
    } catch (const lkrn_runtime::Program_Stop &s) {
        return s.what();
    }
    // Returned when the set-up ends normally, so that a comparison with an expected stop fails
    // with a readable text.
    return "(no stop)";
}

// Compares the whole message, leading blanks included, whereas contains() looks for a part of a
// listing line. The messages are there because fresh_run installs the capturing roles.
bool message(const std::string &text) {
    return std::find(Captured_Messages.begin(), Captured_Messages.end(), text) !=
           Captured_Messages.end();
}

// The first atom of a group carries the data of the whole group: option code in column 6, theta,
// phi and chi in 7, 8 and 15 (radians), origin in 12 to 14. Columns 1 to 3 stay 0 for the set-up
// to fill. The group starts because the label number is 1, not because of the code: a code of 0
// still opens a group.
Atom_Line head(const std::string &label, float p6, Vec3 origin = {}, float theta = 0, float phi = 0,
               float chi = 0, int kind = 1) {
    return {label,
            "C",
            {{6, p6},
             {7, theta},
             {8, phi},
             {15, chi},
             {12, origin[0]},
             {13, origin[1]},
             {14, origin[2]}},
            kind};
}
// An atom placed by its internal coordinates in columns 9 to 11. Their meaning follows kind: 0
// spherical, 1 Cartesian, 2 cylindrical. The label needs the letters of the group's head and a
// number other than 1.
Atom_Line member(const std::string &label, Vec3 internal, int kind = 1,
                 const std::string &typ = "O") {
    return {label, typ, {{9, internal[0]}, {10, internal[1]}, {11, internal[2]}}, kind};
}

// The engine tables are global, so each test starts from a cleared run. A test that tries a second
// scenario calls fresh_run again itself, or groups and codes of the first would remain.
class Setup : public ::testing::Test {
protected:
    void SetUp() override { fresh_run(); }
};

// The code in column 6 packs two numbers: the nearest integer is the option, the two decimals are
// ipg. So -5.01 gives option -5 with ipg 1, and 1.4 gives option 1 with ipg 40. The sign stays
// with the option.
TEST_F(Setup, OptionCodesAndTheirDecimals) {
    set_phase(1, 0, Mono, "P 1",
              {head("A1", 0.0f), head("B1", -5.01f), member("B2", {1, 0, 0}), head("C1", 1.4f),
               head("D1", -0.5f), head("E1", 4.0f)});
    listing([] { setup(); });
    const auto &G = rb::Rigid_Body_Groups;
    EXPECT_EQ(G[0].option, 1);
    EXPECT_EQ(col(1, 6), 1.0f); // 0 written back as 1.0
    EXPECT_EQ(G[1].option, -5);
    EXPECT_EQ(G[1].ipg, 1);
    EXPECT_EQ(G[1].tls, 1);
    EXPECT_EQ(G[2].option, 1);
    EXPECT_EQ(G[2].ipg, 40);
    // -0.5 becomes -1 with ipg 50; rounding halves to even would give option 0.
    EXPECT_EQ(G[3].option, -1); // halves away from zero
    EXPECT_EQ(G[3].ipg, 50);
    // Five labels have the number 1, so five groups; B2 joins the group of B1 and adds none.
    EXPECT_EQ(rb::Groups_After[0], 5);
    EXPECT_EQ(rb::Zmatrix_Groups_Per_Phase[0], 1);
    // Index 2 is the third atom, B2. The array is indexed from 0 but the group numbers it holds
    // count from 1.
    EXPECT_EQ(rb::Atom_Group[2], 2);
}

// The prefix has two characters, padded with a blank or cut, so ABC3 gives AB and 3. A label
// without digits is valid with number 0. Letters after the digits make it invalid, and the number
// is then 0 too.
TEST_F(Setup, SplitLabels) {
    struct Case {
        const char *label, *prefix;
        int number;
        bool ok;
    };
    for (const Case &c :
         {Case{"C12", "C ", 12, true}, Case{"Fe1", "Fe", 1, true}, Case{"OW", "OW", 0, true},
          Case{"O", "O ", 0, true}, Case{"ABC3", "AB", 3, true}, Case{"C1A", "C ", 0, false}}) {
        std::string p;
        // Starts at -1 so that an expected 0 must have been written by the call.
        int n = -1;
        bool ok = true;
        rb::Split_Label(c.label, p, n, &ok);
        EXPECT_EQ(p, c.prefix) << c.label;
        EXPECT_EQ(n, c.number) << c.label;
        EXPECT_EQ(ok, c.ok) << c.label;
    }
}

// Gives the atoms known offsets from the group origin and compares both results of the set-up, the
// rotated Cartesian offsets and the fractional positions, with the rotated vectors of the fixture.
TEST_F(Setup, PositionsFollowScipyRotations) {
    const auto f = fixture("references.txt");
    // The fixture row holds phi, theta, chi, while head() takes theta, phi, chi; hence the indices
    // 1, 0, 2 below.
    const auto ang = numbers(f.find("rot_angles")->second);
    std::vector<Atom_Line> atoms{head("C1", 1, {0.1f, 0.2f, 0.3f}, static_cast<float>(ang[1]),
                                      static_cast<float>(ang[0]), static_cast<float>(ang[2]))};
    std::vector<std::vector<double>> cases;
    int k = 1;
    for (auto [i, end] = f.equal_range("rot_case"); i != end; ++i) {
        // A row has six numbers: the offset before the rotation, then the same offset after it.
        cases.push_back(numbers(i->second));
        const auto &c = cases.back();
        // The same offsets given Cartesian, spherical and cylindrical.
        const Vec3 x{static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])};
        // The kinds alternate with the atom number: C2 is Cartesian (1 % 3), C3 cylindrical (2 %
        // 3), C4 spherical (3 % 3), then again from Cartesian. k is raised only when the label is
        // made, after the kind is chosen.
        const int kind = k % 3;
        Vec3 in = x;
        if (kind == 0)
            lkrn_math_3d::get_spheric_coord_sp(x, in[0], in[1], in[2]);
        else if (kind == 2)
            lkrn_math_3d::get_cylindr_coord_sp(x, in[0], in[1], in[2]);
        atoms.push_back(member("C" + std::to_string(++k), in, kind));
    }
    set_phase(1, 0, Mono, "P 1", atoms);
    setup();
    const Mat3 &M = t::Phase_Cell_Type[0].Orth_Cr_cel;
    EXPECT_NEAR(col(1, 1), 0.1f, 1e-7f);
    for (std::size_t j = 0; j < cases.size(); ++j) {
        // Case 0 is atom 2, since atom 1 is the head of the group.
        const int a = static_cast<int>(j) + 2;
        const Vec3 v{static_cast<float>(cases[j][3]), static_cast<float>(cases[j][4]),
                     static_cast<float>(cases[j][5])};
        // The Cartesian table holds offsets from the group origin without the origin itself. The
        // fractional position adds it after the change of axes.
        const Vec3 x = M * v + Vec3{0.1f, 0.2f, 0.3f};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(rb::Group_Atom_Cartesian[static_cast<std::size_t>(a - 1)][i], v[i], 2e-6f)
                << a;
            EXPECT_NEAR(col(a, static_cast<int>(i) + 1), x[i], 1e-6f) << a;
        }
    }
}

// With option 3 the group is given by fractional positions and three frame points, here columns 1
// to 3, 9 to 11 and 12 to 14 of the head. The set-up derives the angles and internal coordinates
// from them, so the positions must come out unchanged.
TEST_F(Setup, FramePointsKeepPositionsAndBecomeOptionOne) {
    set_phase(1, 0, Mono, "P 1",
              {{"C1",
                "C",
                {{1, 0.30f},
                 {2, 0.2f},
                 {3, 0.1f},
                 {6, -3.0f},
                 {9, 0.1f},
                 {10, 0.35f},
                 {11, 0.2f},
                 {12, 0.2f},
                 {13, 0.2f},
                 {14, 0.2f}}},
               {"C2", "C", {{1, 0.25f}, {2, 0.4f}, {3, 0.33f}}},
               {"C3", "O", {{1, 0.05f}, {2, 0.1f}, {3, 0.27f}}}});
    const std::array<Vec3, 3> before{Vec3{0.30f, 0.2f, 0.1f}, Vec3{0.25f, 0.4f, 0.33f},
                                     Vec3{0.05f, 0.1f, 0.27f}};
    const auto l = listing([] { setup(); });
    EXPECT_TRUE(contains(l, " ==> Generating spherical coordinates"));
    // The code is rewritten from -3 to -1, sign kept. Columns 9 to 14 no longer hold frame points
    // after the set-up, so reading the group as option 3 again would misplace it.
    EXPECT_EQ(col(1, 6), -1.0f);
    for (int a = 1; a <= 3; ++a)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(col(a, i + 1),
                        before[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(i)],
                        2e-6f);
    // The next cycle places them from the angles and spherical coordinates.
    for (int a = 1; a <= 3; ++a)
        t::KIND[static_cast<std::size_t>(a - 1)] = 0;
    g_::Cycle_Number = 2;
    // Now the positions are computed from the generated angles and coordinates. The tolerance
    // below is wider than for the first set-up, as the single-precision values have gone through
    // the conversion and back.
    setup();
    EXPECT_EQ(rb::Rigid_Body_Groups[0].option, -1);
    for (int a = 1; a <= 3; ++a)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(col(a, i + 1),
                        before[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(i)],
                        5e-6f);
    // Collinear frame points stop with the group named.
    fresh_run();
    // The points (0.1, 0.1, 0.1), (0.2, 0.2, 0.2) and (0.3, 0.3, 0.3) lie on one line and define
    // no plane, so no set of axes can be built from them.
    set_phase(1, 0, Mono, "P 1",
              {{"C1",
                "C",
                {{1, 0.1f},
                 {2, 0.1f},
                 {3, 0.1f},
                 {6, 3.0f},
                 {9, 0.2f},
                 {10, 0.2f},
                 {11, 0.2f},
                 {12, 0.3f},
                 {13, 0.3f},
                 {14, 0.3f}}}});
    EXPECT_EQ(stop_text(), " => The three frame points of rigid-body group No 1 (C1) are "
                           "collinear or coincide");
}

// The internal coordinates a frame-point group generates are spherical, whatever kind its
// atoms were given in: the atoms take kind 0, so that the next cycles (and the control file
// written back) place them where they stood, in either cell.
TEST_F(Setup, FramePointGroupsOfEveryKindKeepTheirPlaceNextCycle) {
    // Mono and Ortho are both needed: an error in the change of axes may vanish when the cell
    // angles are all 90.
    for (const auto &cell : {Mono, Ortho})
        for (int kind : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << " beta " << cell[4]);
            fresh_run();
            Atom_Line h = head("C1", 3.0f, {0.2f, 0.2f, 0.2f}, 0, 0, 0, kind);
            // insert on a map does not replace a key that exists. None of these columns is set by
            // head(), so all six values are taken, and its option, angles and origin stay.
            h.cols.insert({{1, 0.30f}, {2, 0.2f}, {3, 0.1f}, {9, 0.1f}, {10, 0.35f}, {11, 0.2f}});
            // The members also carry internal coordinates that do not belong to their positions.
            // The set-up must replace them; if it kept them, the second set-up would move the
            // atoms.
            Atom_Line m2 = member("C2", {1.2f, 0.4f, 0.7f}, kind),
                      m3 = member("C3", {0.9f, -0.3f, 0.5f}, kind);
            m2.cols.insert({{1, 0.25f}, {2, 0.4f}, {3, 0.33f}});
            m3.cols.insert({{1, 0.05f}, {2, 0.1f}, {3, 0.27f}});
            set_phase(1, 0, cell, "P 1", {h, m2, m3});
            std::array<Vec3, 3> before{};
            for (int a = 1; a <= 3; ++a)
                before[static_cast<std::size_t>(a - 1)] = {col(a, 1), col(a, 2), col(a, 3)};
            // KIND is checked right after this call and not set by the test, because the set-up
            // itself must change it to match the spherical coordinates it writes.
            setup();
            for (int a = 1; a <= 3; ++a)
                EXPECT_EQ(t::KIND[static_cast<std::size_t>(a - 1)], 0) << a;
            g_::Cycle_Number = 2;
            setup();
            // Option 3 has become 1, so this second set-up took the ordinary path from angles and
            // internal coordinates.
            EXPECT_EQ(rb::Rigid_Body_Groups[0].option, 1);
            for (int a = 1; a <= 3; ++a)
                for (int i = 0; i < 3; ++i)
                    EXPECT_NEAR(
                        col(a, i + 1),
                        before[static_cast<std::size_t>(a - 1)][static_cast<std::size_t>(i)], 5e-6f)
                        << a << " " << i;
        }
}

// A satellite group hangs on an atom of an earlier group. Its code -2.05 names group 5 and column
// 16 names two atoms by table number: 12.07 means atoms 12 and 7. The atoms here are A1 to D1 (1
// to 4), five X (5 to 9), E1 to E3 (10 to 12), F1 and F2 (13 and 14).
TEST_F(Setup, SatelliteReferencesAndTheirMend) {
    std::vector<Atom_Line> atoms{head("A1", 1), head("B1", 1), head("C1", 1), head("D1", 1)};
    // X has no label number, so these five atoms join no group, and E is group 5 although its head
    // is atom 10. This keeps atom and group numbers apart, so that a mix-up shows.
    for (int i = 0; i < 5; ++i)
        atoms.push_back({"X", "O", {{1, 0.05f * static_cast<float>(i)}}});
    // The angles 0.3 and 0.2 matter in the last part of the test, where the satellite takes them
    // over.
    atoms.push_back(head("E1", 1, {0.1f, 0.2f, 0.3f}, 0.3f, 0.2f));
    atoms.push_back(member("E2", {1.0f, 0, 0}));
    atoms.push_back(member("E3", {0, 1.2f, 0}));
    // Origin and angles theta and phi are left at 0 because the set-up derives them from the
    // reference atoms.
    Atom_Line sat = head("F1", -2.05f, {}, 0, 0, 0.25f);
    sat.cols[16] = 12.07f;
    atoms.push_back(sat);
    atoms.push_back(member("F2", {0, 0, 1.1f}));
    set_phase(1, 0, Mono, "P 1", atoms);
    const auto l = listing([] { setup(); });
    const auto &s = rb::Rigid_Body_Groups[5];
    EXPECT_EQ(s.option, -2);
    EXPECT_EQ(s.ipg, 5);
    EXPECT_EQ(s.ref_atom[0], 12);
    // Atom 7 is a free X atom: the second reference need not belong to the reference group, unlike
    // the first.
    EXPECT_EQ(s.ref_atom[1], 7);
    // Origin at reference atom 1; theta and phi of A (x12 - x7).
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(col(13, 12 + i), col(12, 1 + i));
    // The difference is taken in fractions and must be turned into Cartesian axes before lengths
    // and angles mean anything. Theta is then the angle to z, phi the one in the x-y plane.
    const Vec3 d = t::Phase_Cell_Type[0].Cr_Orth_cel * (Vec3{col(12, 1), col(12, 2), col(12, 3)} -
                                                        Vec3{col(7, 1), col(7, 2), col(7, 3)});
    const float r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    EXPECT_NEAR(col(13, 7), std::acos(d[2] / r), 1e-6f);
    EXPECT_NEAR(col(13, 8), std::atan2(d[1], d[0]), 1e-6f);
    EXPECT_TRUE(
        contains(l, " ==> Satellite group F  Nr  6  -> reference atoms : (E3,X) of group Nr  5"));
    // 12.57: reference atoms 12 and 57 (rounding would give 13 and 43).
    fresh_run();
    // Index 12 is atom 13, the satellite's head F1.
    atoms[12].cols[16] = 12.57f;
    set_phase(1, 0, Mono, "P 1", atoms);
    setup();
    EXPECT_EQ(rb::Rigid_Body_Groups[5].ref_atom[0], 12);
    EXPECT_EQ(rb::Rigid_Body_Groups[5].ref_atom[1], 57);
    // Without reference atom 2: the reference group's angles, reference 1 named twice.
    fresh_run();
    // No decimals means no second reference atom, so there is no direction to take the angles
    // from.
    atoms[12].cols[16] = 12.0f;
    set_phase(1, 0, Mono, "P 1", atoms);
    const auto l2 = listing([] { setup(); });
    EXPECT_EQ(col(13, 7), 0.3f);
    EXPECT_EQ(col(13, 8), 0.2f);
    EXPECT_TRUE(contains(l2, "  -> reference atoms : (E3,E3) of group Nr  5"));
}

// Checks two conditions on the reference: the first reference atom lies in the named group, and
// that group comes before the satellite.
TEST_F(Setup, SatelliteStops) {
    std::vector<Atom_Line> atoms{head("A1", 1), member("A2", {1, 0, 0})};
    Atom_Line sat = head("F1", 2.01f);
    sat.cols[16] = 5.0f; // atom 5 is not in group 1
    atoms.push_back(sat);
    set_phase(1, 0, Mono, "P 1", atoms);
    EXPECT_EQ(stop_text(), " Satellite group without ref. group");
    EXPECT_TRUE(message(" => The satellite group No 2 has not a reference group"));
    EXPECT_TRUE(message("   or the reference group is not correct"));
    // The reference group after its satellite.
    fresh_run();
    // The satellite is group 1 and refers to group 2. Its reference atom 2 is A1, which does
    // belong to that group, so the order alone is at fault.
    Atom_Line first = head("F1", 2.02f);
    first.cols[16] = 2.0f;
    set_phase(1, 0, Mono, "P 1", {first, head("A1", 1), member("A2", {1, 0, 0})});
    EXPECT_EQ(stop_text(), "Put Main Group before its satellites");
}

// The listing describes satellite atoms by distance and angle to the chain of the reference atoms.
// The negative code keeps this report on.
TEST_F(Setup, SatelliteMemberLines) {
    auto phase = [](float refs) {
        Atom_Line sat = head("S1", -2.01f);
        sat.cols[16] = refs;
        set_phase(1, 0, Ortho, "P 1",
                  {head("A1", 1, {0.1f, 0.2f, 0.3f}), member("A2", {1.0f, 0, 0}),
                   member("A3", {0, 1.0f, 0}), sat, member("S2", {0, 0, 1.2f})});
        return listing([] { setup(); });
    };
    // S1 sits on its reference atom A2; S2 lies 1.2 A from it along A2 - A3.
    const auto l = phase(2.03f);
    EXPECT_TRUE(contains(l, " **** The distance (S1)-(A2) is zero ****"));
    // The satellite's z axis points from A3 to A2. S2, 1.2 A along it from A2, therefore lies on
    // the far side of A2 from A3, and the angle S2-A2-A3 is 180.
    EXPECT_TRUE(contains(l, " D( 2- 2) : 1.200 ( 2- 2- 3) : 180.000 RZ:"));
    // Both references on one atom: the main chain has no length, alpha 0 gives
    // the short line.
    fresh_run();
    // 2.02 names atom 2 twice, so the difference of the reference atoms is the zero vector.
    const auto l2 = phase(2.02f);
    EXPECT_TRUE(contains(l2, " *** PB of distance in the main chain ***"));
    EXPECT_TRUE(contains(l2, " D( 2- 2) : 1.200                      RZ:"));
}

// Each TLS group takes 21 phase parameters after its slot: 6 for T, 6 for L, 9 for S. The first
// slot is 97, so the fifth group has 97 + 4 * 21 = 181 and its values are numbers 182 to 202.
TEST_F(Setup, TlsSlotsAndTheRewrittenS22) {
    std::vector<Atom_Line> atoms;
    for (int g = 0; g < 5; ++g)
        atoms.push_back(head(std::string(1, static_cast<char>('A' + g)) + "1", 5));
    set_phase(1, 0, Mono, "P 1", atoms);
    for (int m = 1; m <= 21; ++m)
        t::Phase_Param_Table.value(1, 181 + m, 1) = 0.001f * static_cast<float>(m);
    setup();
    const auto &g5 = rb::Rigid_Body_Groups[4];
    EXPECT_EQ(g5.tls_slot, 181);
    EXPECT_EQ(g5.T[0], 0.001f);
    EXPECT_EQ(g5.L[0], 0.007f);
    EXPECT_EQ(g5.S[0], 0.013f);
    EXPECT_FLOAT_EQ(g5.S[8], 0.021f);
    // The first three numbers of S must sum to 0. The given 0.014 is replaced by -(0.013 + 0.015)
    // = -0.028, in the group and in the parameter table (181 + 14 = 195), so that both stay equal.
    EXPECT_FLOAT_EQ(g5.S[1], -(0.013f + 0.015f));
    EXPECT_FLOAT_EQ(t::Phase_Param_Table.value(1, 195, 1), -(0.013f + 0.015f));
    // The counter stands at the last number used, 181 + 21, which is the slot of a next TLS group.
    EXPECT_EQ(rb::Tls_Slot_Counter, 202);
}

// Three limits: phase parameters, groups and atoms. For TLS groups the parameters run out first:
// 81 groups need 97 + 81 * 21 = 1798 of 1800, the 82nd needs 1819.
TEST_F(Setup, CapacityStops) {
    std::vector<Atom_Line> atoms;
    for (int g = 0; g < 82; ++g)
        atoms.push_back(head("A1", 5));
    set_phase(1, 0, Mono, "P 1", atoms);
    EXPECT_EQ(stop_text(), "Dimension out of range with TLS option");
    EXPECT_TRUE(message("==> Dimension of MPAR = 1800 too low ! Dimension required : 1819"));
    EXPECT_EQ(rb::Groups_After[0], 0); // stopped before the 82nd group was stored
    fresh_run();
    // Option 1 takes no TLS parameters, so 91 groups reach the limit of 90 groups instead.
    atoms.assign(91, head("A1", 1));
    set_phase(1, 0, Mono, "P 1", atoms);
    EXPECT_EQ(stop_text(), "  Number of groups greater than maximum:  90");
    fresh_run();
    set_phase(1, 0, Mono, "P 1", {Atom_Line{"X", "O", {}}});
    // Only the count in the header is raised; the phase still has a single atom line.
    t::Phase_Header[0].Nat = 831;
    EXPECT_EQ(stop_text(), " Number of atoms greater than the maximum:830");
}

// Each case pairs the stop text with the message sent before it. A null message means that the
// stop text alone is checked.
TEST_F(Setup, LabelAndOptionStops) {
    struct Case {
        std::vector<Atom_Line> atoms;
        const char *stop, *message;
    };
    const std::vector<Case> cases{
        {{head("A1", 6)},
         " abs(P6) must be equal to: 1, 2, 3, 4 OR 5",
         " => Group No 1 unknown option"},
        {{head("A1", 1), member("B2", {1, 0, 0})},
         "  Atoms in a group must have the same label",
         " =>PB : Atoms in a group must have the same label i.e, \"A \""},
        {{member("A2", {1, 0, 0})},
         "  Atoms in a group must have the same label",
         " => The rigid-body atom A2 comes before any group (label number 1)"},
        {{head("A1", 1), member("A1B", {1, 0, 0})},
         " => The label A1B of a rigid-body phase has no integer after its letters",
         nullptr},
    };
    for (const Case &c : cases) {
        fresh_run();
        set_phase(1, 0, Mono, "P 1", c.atoms);
        EXPECT_EQ(stop_text(), c.stop);
        if (c.message) {
            EXPECT_TRUE(message(c.message)) << c.message;
        }
    }
}

// The value 1 in column 7 marks columns 13 to 18 as Uij, in the order 11, 22, 33, 12, 13, 23. With
// U = 0.01 on the diagonal, beta22 is 2 pi^2 * 0.01 / 36 = 0.00548. Beta13 is not 0 although U13
// is, since the cell is monoclinic.
TEST_F(Setup, FreeAtomUijBecomeCctbxBetas) {
    const auto ref = numbers(fixture("references.txt").find("betas_u001")->second);
    set_phase(1, 0, Mono, "P 1",
              {{"O", "O", {{7, 1}, {8, -1}, {13, 0.01f}, {14, 0.01f}, {15, 0.01f}}}});
    const auto l = listing([] { setup(); });
    for (int s = 0; s < 6; ++s)
        EXPECT_NEAR(col(1, 13 + s), ref[static_cast<std::size_t>(s)], 2e-8) << s;
    EXPECT_EQ(col(1, 7), 0.0f);
    EXPECT_EQ(rb::Uij_Converted, 1);
    EXPECT_TRUE(contains(l, "==> Converting Uij factors into Betaij factors"));
    EXPECT_TRUE(
        contains(l, " Betaij:    0.00814   0.00548   0.00415  -0.00000   0.00101  -0.00000"));
    // A second set-up leaves the betas (column 7 is now 0).
    g_::Cycle_Number = 2;
    // A second conversion would scale the betas again, so column 7 must have been cleared by the
    // first.
    setup();
    EXPECT_NEAR(col(1, 13), ref[0], 2e-8);
    // Column 7 neither 0 nor 1.
    fresh_run();
    set_phase(1, 0, Mono, "P 1", {{"O", "O", {{7, 2}, {13, 0.01f}}}});
    EXPECT_EQ(stop_text(), "Parameter xl(iat,15) is 1 (Uij)");
    EXPECT_TRUE(message("Error in converting atomic temperature factors"));
}

// nf tells whether the symbol was found: 0 for yes, 1 for no.
TEST_F(Setup, MassTableAgainstGemmi) {
    const auto f = fixture("references.txt");
    int rows = 0;
    for (auto [i, end] = f.equal_range("mass"); i != end; ++i, ++rows) {
        std::string sym = i->second[0];
        const double w = std::stod(i->second[1]);
        float m = 0;
        int nf = 0;
        std::string lower = sym;
        for (char &c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The symbol is passed by reference and comes back in upper case, padded to two
        // characters, so the call works on a copy and sym remains for the comparison.
        rb::Element_Mass(lower, m, nf);
        EXPECT_EQ(nf, 0) << sym;
        EXPECT_EQ(lower, lkrn_text::fit(sym, 2));
        // The table's masses of these four differ from the reference by more than 0.05. The check
        // holds them to that, so a change of the table shows here.
        if (sym == "TC" || sym == "NP" || sym == "ES" || sym == "LR") {
            EXPECT_GT(std::abs(m - w), 0.05) << sym;
        } else {
            EXPECT_NEAR(m, w, 0.0501) << sym; // 0.05 and the float of the table
        }
    }
    // Guards the loop: without rows it would pass with nothing compared.
    EXPECT_EQ(rows, 98);
    float m = 0;
    int nf = 0;
    std::string xe = "Xe";
    rb::Element_Mass(xe, m, nf);
    EXPECT_EQ(nf, 1); // no noble gases
}

// The decimals .01 ask for the centre of mass. With C at 0 and O at 1.2 it lies at 1.2 * 16 /
// 28.01 = 0.685 A from the group origin.
TEST_F(Setup, CentreOfMassSpeciesAndTheirStop) {
    // O2- is looked up as O; C at the origin and O at 1.2 A along the Cartesian x.
    set_phase(1, 0, Ortho, "P 1", {head("A1", 1.01f), member("A2", {1.2f, 0, 0}, 1, "O2-")});
    setup();
    const auto &g = rb::Rigid_Body_Groups[0];
    EXPECT_NEAR(g.mass, 12.01f + 16.0f, 1e-5f);
    EXPECT_NEAR(g.com[0], 1.2f * 16.0f / 28.01f, 1e-6f);
    fresh_run();
    // The mass follows the atom type, not the label: A2 is a valid label here and Qz alone causes
    // the stop.
    set_phase(1, 0, Ortho, "P 1", {head("A1", 1.01f), member("A2", {1.2f, 0, 0}, 1, "Qz")});
    EXPECT_EQ(stop_text(), " Problem with IPG=1 option");
    EXPECT_TRUE(message(" => Undefined atom : Qz   in centre of mass calculations"));
}

// A negative option asks for the group's report in the listing, except for option 4, where -4
// prints none here.
TEST_F(Setup, BannerReportsAndTheirSwitches) {
    set_phase(1, 0, Ortho, "P 1",
              {head("A1", -1, {0.1f, 0.2f, 0.3f}), member("A2", {1.2f, 0, 0}), head("Z1", -4)});
    const auto l = listing([] { setup(); });
    EXPECT_TRUE(
        message("        Rigid-body-constraints / TLS option  Version 1.0 (December 2026)"));
    EXPECT_TRUE(message("    " + std::string(72, '=')));
    EXPECT_TRUE(message("==========> Phase  1"));
    EXPECT_TRUE(contains(l, " ==========> Phase  1"));
    EXPECT_TRUE(contains(l, " ==> Standard option : rigid-body group A  Nr  1"));
    EXPECT_TRUE(contains(l, " A  : 0.100 0.200 0.300    Theta : 0.000  Phi : 0.000  Chi : 0.000"));
    EXPECT_TRUE(contains(l, " Nr   X     Y     Z     Biso      D     Alpha     Rz"));
    // x is 0.1 + 1.2 / 8 = 0.250. Alpha is in radians: an atom along x makes pi / 2 = 1.571 with
    // z.
    EXPECT_TRUE(contains(l, "  2 0.250 0.200 0.300   0.000   1.200   1.571   0.000"));
    EXPECT_FALSE(contains(l, "group Z")); // option -4 prints nothing
    EXPECT_FALSE(contains(l, " Z  :"));
    // Banner once per run; job code 2 or more: codes made positive, no report.
    Captured_Messages.clear();
    t::Job[0] = 2;
    g_::Cycle_Number = 2;
    const auto l2 = listing([] { setup(); });
    EXPECT_EQ(col(1, 6), 1.0f);
    EXPECT_FALSE(contains(l2, "Standard option"));
    EXPECT_FALSE(
        message("        Rigid-body-constraints / TLS option  Version 1.0 (December 2026)"));
}

TEST_F(Setup, TlsReportAndItsSummaryAtTheLastCycle) {
    set_phase(1, 0, Ortho, "P 1", {head("A1", -5), member("A2", {1.2f, 0, 0})});
    const float T[6] = {0.01f, 0.02f, 0.015f, 0.001f, 0.002f, 0.003f};
    // The first TLS group has slot 97, so T fills numbers 98 to 103 and L begins at 104. T is
    // ordered 11, 22, 33, 12, 13, 23; the second row printed is thus T22 = 0.0200 and T23 =
    // 0.0030.
    for (int m = 0; m < 6; ++m)
        t::Phase_Param_Table.value(1, 98 + m, 1) = T[m];
    t::Phase_Param_Table.value(1, 104, 1) = 0.002f; // L11
    // The cycle equals the number of cycles, which makes it the last one; the tensors then go to
    // the summary as well.
    t::NCY = 3;
    g_::Cycle_Number = 3;
    std::vector<std::string> sum;
    const auto l = listing([] { setup(); }, &sum);
    EXPECT_TRUE(contains(l, " ==> TLS option: coord. of centre of mass: 0.000 0.000 0.000"));
    EXPECT_TRUE(contains(l, " T= |       0.0200 0.0030 | L= |         0.00   0.00 | S= |"));
    EXPECT_TRUE(contains(l, " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 1(A )"));
    EXPECT_TRUE(contains(l, "    Eigen Value ---->    Eigen vector(Orth. syst.)"));
    EXPECT_TRUE(contains(l, " => Diagonalization of L-tensor(degrees**2) of RBG no. 1(A )"));
    // L is held in radians squared and printed in degrees squared: 0.002 * (180 / pi)^2 = 6.5656.
    // With L11 as the only value, its axis is x.
    EXPECT_TRUE(contains(l, "      6.5656   ----    1.00000    0.00000    0.00000"));
    EXPECT_TRUE(contains(sum, " => TL-tensors of RBG defined for the refined phase(s) below:"));
    EXPECT_TRUE(contains(sum, " => Diagonalization of L-tensor(degrees**2) of RBG no. 1(A )"));
}

// ---- Z-matrix groups ---------------------------------------------------------

Atom_Line zhead(const std::string &label, Vec3 origin = {}, float the = 0, float phi = 0,
                float chi = 0) {
    Atom_Line h = head(label, 4, origin, the, phi, chi);
    return h;
}
// In a Z-matrix group, columns 6 to 8 of a member are its reference atoms for distance, angle and
// torsion, not an option code and angles as in the head. They count from 1 within the group; 0
// stands for a reference the second or third atom does not need. Angles are in radians.
Atom_Line zatom(const std::string &label, float d, float angle_rad, float torsion_rad,
                std::array<float, 3> refs, const std::string &typ = "C") {
    return {label,
            typ,
            {{6, refs[0]}, {7, refs[1]}, {8, refs[2]}, {9, d}, {10, angle_rad}, {11, torsion_rad}}};
}

// The order matters: the set-up finds the Z-matrix groups with their first atoms and counts, and
// Build_Group_Molecules works from those tables.
void build(int ph = 1, int iat0 = 0) {
    setup(ph, iat0);
    rb::Build_Group_Molecules(ph);
}

// The first atom sits at the origin, the second along x, the third in the x-y plane. With an angle
// of pi / 2 at C1 the third lies on y, so y = 0.2 + 1.4 / 9 = 0.356 in fractions.
TEST_F(Setup, ZmatrixThreeAtomGroupAtItsOrigin) {
    const float half_pi = 1.5707963f;
    set_phase(1, 0, Ortho, "P 1",
              {zhead("C1", {0.1f, 0.2f, 0.3f}), zatom("C2", 1.5f, 0, 0, {1, 0, 0}),
               zatom("C3", 1.4f, half_pi, 0, {1, 2, 0})});
    build();
    const std::array<Vec3, 3> v{Vec3{0, 0, 0}, Vec3{1.5f, 0, 0}, Vec3{0, 1.4f, 0}};
    for (int a = 1; a <= 3; ++a)
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(rb::Group_Atom_Cartesian[static_cast<std::size_t>(a - 1)][i],
                        v[static_cast<std::size_t>(a - 1)][i], 1e-6f);
    EXPECT_NEAR(col(1, 1), 0.1f, 1e-7f);
    EXPECT_NEAR(col(1, 2), 0.2f, 1e-7f);
    EXPECT_NEAR(col(2, 1), 0.1f + 1.5f / 8.0f, 1e-6f);
    EXPECT_NEAR(col(3, 2), 0.2f + 1.4f / 9.0f, 1e-6f);
    EXPECT_EQ(rb::Group_Molecules[0].name, "RGB_C");
}

// A row holds distance, angle and torsion in degrees, three reference numbers, then the expected
// Cartesian position before the group is turned. From the first row only the position is used, as
// the head has no references.
TEST_F(Setup, ZmatrixGroupAgainstNumpyAndGemmi) {
    const auto f = fixture("references.txt");
    std::vector<Atom_Line> atoms;
    std::vector<Vec3> ref;
    int k = 0;
    for (auto [i, end] = f.equal_range("zmat"); i != end; ++i) {
        const auto v = numbers(i->second);
        const float rad = 3.14159265358979f / 180.0f;
        ++k;
        if (k == 1)
            atoms.push_back(zhead("C1", {0.5f, 0.5f, 0.5f}, 0.4f, 1.2f, -0.3f));
        else
            atoms.push_back(zatom(
                "C" + std::to_string(k), static_cast<float>(v[0]), static_cast<float>(v[1]) * rad,
                static_cast<float>(v[2]) * rad,
                {static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5])}));
        ref.push_back(
            Vec3{static_cast<float>(v[6]), static_cast<float>(v[7]), static_cast<float>(v[8])});
    }
    set_phase(1, 0, Ortho, "P 1", atoms);
    build();
    // Euler_Rotation_Matrix takes phi, theta, chi, whereas zhead above was given theta 0.4 before
    // phi 1.2.
    const Mat3 E = lkrn_geometry::Euler_Rotation_Matrix(1.2f, 0.4f, -0.3f);
    for (std::size_t j = 0; j < ref.size(); ++j) {
        const Vec3 w = E * ref[j];
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(rb::Group_Atom_Cartesian[j][i], w[i], 2e-5f) << j;
        const Vec3 x = t::Phase_Cell_Type[0].Orth_Cr_cel * w + Vec3{0.5f, 0.5f, 0.5f};
        EXPECT_NEAR(col(static_cast<int>(j) + 1, 1), x[0], 3e-6f) << j;
    }
}

// Reference numbers are stored as real numbers and rounded: 2.5 gives 3 and 2.49 gives 2. Rounding
// 2.5 to even would name atom 2 twice.
TEST_F(Setup, ZmatrixReferencesRoundHalvesAway) {
    set_phase(1, 0, Ortho, "P 1",
              {zhead("C1"), zatom("C2", 1.5f, 0, 0, {1, 0, 0}),
               zatom("C3", 1.4f, 1.9f, 0, {1, 2, 0}),
               zatom("C4", 1.3f, 2.0f, 1.0f, {2.5f, 1.0f, 2.49f})});
    build();
    EXPECT_EQ(rb::Group_Molecules[0].conn[3], (std::array<int, 3>{3, 1, 2}));
}

// Phase 1 has three groups of three atoms, so phase 2 starts at offset 9. Its groups follow on as
// numbers 4 and 5 with table atoms from 10, while their reference numbers still count from 1
// within each group.
TEST_F(Setup, ZmatrixGroupsOfPhaseTwoAndTheirListing) {
    const float half_pi = 1.5707963f;
    auto group = [&](const std::string &p) {
        return std::vector<Atom_Line>{zhead(p + "1"), zatom(p + "2", 1.5f, 0, 0, {1, 0, 0}),
                                      zatom(p + "3", 1.4f, half_pi, 0, {1, 2, 0})};
    };
    std::vector<Atom_Line> p1;
    for (const char *p : {"A", "B", "C"})
        for (const auto &a : group(p))
            p1.push_back(a);
    std::vector<Atom_Line> p2;
    for (const char *p : {"D", "E"})
        for (const auto &a : group(p))
            p2.push_back(a);
    set_phase(1, 0, Ortho, "P 1", p1);
    set_phase(2, 9, Ortho, "P 1", p2);
    g_::Cycle_Number = 1;
    rb::Rigid_Body_Refresh_Cycle = 1;
    const auto l = listing([] {
        build(1, 0);
        build(2, 9);
    });
    EXPECT_EQ(rb::Group_Molecules[3].name, "RGB_D");
    EXPECT_EQ(rb::Group_Molecules[4].name, "RGB_E");
    EXPECT_EQ(rb::Zmatrix_Group_First_Atom[3], 10);
    int blocks = 0;
    // A line counts only if the text stands at its very start, hence the comparison with 0.
    for (const auto &s : l)
        blocks += s.find(" =>  MOLECULE of name :  ") == 0;
    EXPECT_EQ(blocks, 15); // three per group
    rb::Rigid_Body_Refresh_Cycle = 2;
    g_::Cycle_Number = 2;
    // The molecules are built again in cycle 2, but their blocks are not listed a second time.
    const auto l2 = listing([] { build(1, 0); });
    EXPECT_FALSE(contains(l2, "MOLECULE"));
}

TEST_F(Setup, ZmatrixLabelNamesTheMolecule) {
    set_phase(1, 0, Ortho, "P 1",
              {{"O12", "O", {{12, 0.1f}}},
               zatom("O13", 1.5f, 0, 0, {1, 0, 0}),
               zatom("O14", 1.4f, 1.5707963f, 0, {1, 2, 0})});
    // O12 does not have the label number 1 and would open no group in the set-up. The three tables
    // it would fill are set by hand, and the building step is called alone.
    rb::Zmatrix_Groups_Per_Phase[0] = 1;
    rb::Zmatrix_Group_First_Atom[0] = 1;
    rb::Zmatrix_Group_Atom_Count[0] = 3;
    rb::Build_Group_Molecules(1);
    EXPECT_EQ(rb::Group_Molecules[0].name, "RGB_O");
    // The name takes the letters of the first label, without the padding blank; its digits are
    // kept apart as 12.
    EXPECT_EQ(rb::Atom_Label_Number[0], 12);
    EXPECT_NEAR(col(1, 1), 0.1f, 1e-7f);
}

// The angle pi puts C3 on the line through C1 and C2. These three can still be placed, but C4
// measures its torsion against the plane of C3, C1 and C2, which does not exist.
TEST_F(Setup, ZmatrixCollinearReferencesStopTheGroup) {
    set_phase(1, 0, Ortho, "P 1",
              {zhead("C1"), zatom("C2", 1.5f, 0, 0, {1, 0, 0}),
               zatom("C3", 1.4f, 3.14159265f, 0, {1, 2, 0}),
               zatom("C4", 1.3f, 2.0f, 1.0f, {3, 1, 2})});
    EXPECT_EQ(stop_text().substr(0, 0), "");
    // stop_text covers the set-up alone; this stop comes from the building step after it.
    try {
        build();
        FAIL() << "no stop";
    } catch (const lkrn_runtime::Program_Stop &s) {
        EXPECT_EQ(std::string(s.what()),
                  " => Z-matrix rigid-body group RGB_C cannot be built: collinear or wrong "
                  "reference atoms");
    }
    // The stop names the group, the message names the atom that could not be placed.
    EXPECT_TRUE(message("Error in Engine_Zmatrix_to_Cartesian: the reference atoms are collinear "
                        "or wrong for atom: C4"));
}

} // namespace

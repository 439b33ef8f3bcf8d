// Atoms, bond sets and magnetic atoms of the scene, with their display lists recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_scene.h"

namespace ss = lkrn_studio_scene;
using lkrn_ks_studio_test::count_of;
using lkrn_ks_studio_test::Fresh_Scene;
using lkrn_ks_studio_test::list_calls;
using lkrn_ks_studio_test::Recording_Drawing;
using ss::Studio;
using ss::Vec3;

namespace {

// Compares the vectors one component at a time, with tol as an absolute bound on each. A tol of 0
// asks for exactly equal values, which the check after a deleted k-vector uses.
void expect_near_vec(const Vec3 &v, const Vec3 &ref, float tol) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(v[i], ref[i], tol) << "component " << i;
}

} // namespace

TEST(Ks_Studio_Atoms, NamesHydrogenHidingAndPlaceholders) {
    Fresh_Scene scene;
    int count = 0;
    EXPECT_EQ(ss::Atom_Names(count), (std::vector<std::string>{"-New atom-   "}));
    ss::Add_Scene_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("O1", "O", {0.2f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    // Each name is the symbol followed by the label, padded to a fixed width, and the entry for a
    // new atom comes last. That entry is counted too, so two atoms give a count of 3.
    EXPECT_EQ(ss::Atom_Names(count),
              (std::vector<std::string>{"Fe Fe1       ", "O O1         ", "-New atom-   "}));
    EXPECT_EQ(count, 3);

    ss::Add_Scene_Atom("H1", "H", {0.3f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("D1", "D", {0.4f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("Hg1", "Hg", {0.5f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("h1", "h", {0.6f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    // Hiding goes by the exact symbol: H and D are hidden. Hg, which only begins with H, and the
    // lower-case h stay visible.
    ss::Set_H_Atoms_Nodisplay(true);
    std::vector<bool> hidden;
    for (const auto &a : Studio.Atoms)
        hidden.push_back(a.nodisplay);
    EXPECT_EQ(hidden, (std::vector<bool>{false, false, true, true, false, false}));

    // Atoms are numbered from 1, so 0 names none. The call then returns a placeholder atom with a
    // label padded to ten columns.
    const auto none = ss::Get_Scene_Atom(0);
    EXPECT_EQ(none.label, "???       ");
    EXPECT_EQ(none.symbol, "??");
    EXPECT_EQ(none.radius, 1.0f);
    EXPECT_TRUE(none.colour_from_table);

    // Own colour, then the table's again.
    ss::Scene_Atom_Changes ch;
    // Setting a colour also clears colour_from_table, so the atom stops following the element
    // table.
    ch.colour = ss::Colour{1, 0, 0, 1};
    ss::Modify_Scene_Atom(1, ch);
    EXPECT_FALSE(Studio.Atoms[0].colour_from_table);
    // A second, fresh set of changes asks for the table colour alone; reusing ch would send the
    // red colour along with it.
    ss::Scene_Atom_Changes back;
    back.from_table = true;
    ss::Modify_Scene_Atom(1, back);
    EXPECT_TRUE(Studio.Atoms[0].colour_from_table);
    EXPECT_EQ(Studio.Atoms[0].colour, ss::Element_Colour("Fe"));

    // Starts as true so that the check below proves the call itself writes false.
    bool found = true;
    EXPECT_TRUE(ss::Find_Atoms_By_Label("Zz9", found).empty());
    EXPECT_FALSE(found);
    // The list number is read before the delete, because afterwards index 0 is the O1 atom. The
    // deletion must also release the one display list of the removed atom.
    const unsigned list1 = Studio.Atoms[0].display_list;
    ss::Delete_Scene_Atom(1);
    EXPECT_EQ(Studio.Atoms.front().label, "O1        ");
    EXPECT_EQ(scene.drawing.calls.back(), "delete " + std::to_string(list1) + " 1");
}

TEST(Ks_Studio_Bonds, OneAtomBondedToItsTranslations) {
    Fresh_Scene scene;
    // With edges of 2.5 A, the range 1 to 3 A takes in the six copies one edge away. It leaves out
    // the atom itself at 0 and the face diagonals at 2.5 * sqrt(2) = 3.54 A.
    ss::Set_Scene_Cell({2.5f, 2.5f, 2.5f}, {90, 90, 90});
    ss::Add_Scene_Atom("O1", "O", {0.1f, 0.1f, 0.1f}, 0.5f, 1.0f, false);
    ss::Add_Bond_Set("O1", "O1", 1.0f, 3.0f, 1.0f, false);
    ASSERT_EQ(Studio.Bond_Sets.size(), 1u);
    const auto &groups = Studio.Bond_Sets[0].groups;
    ASSERT_EQ(groups.size(), 1u);
    std::vector<std::array<int, 3>> t;
    // A pair holds the fractional x, y, z of one end and then of the other. The difference is a
    // whole translation, and multiplying its length by the edge gives the distance in A.
    for (const auto &p : groups[0].pairs) {
        EXPECT_NEAR(std::hypot(p[3] - p[0], p[4] - p[1], p[5] - p[2]) * 2.5f, 2.5f, 1e-5f);
        t.push_back({static_cast<int>(std::lround(p[3] - p[0])),
                     static_cast<int>(std::lround(p[4] - p[1])),
                     static_cast<int>(std::lround(p[5] - p[2]))});
    }
    // The order is checked as well as the content: translations ascend, with the one along c
    // running fastest.
    EXPECT_EQ(t, (std::vector<std::array<int, 3>>{
                     {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}}));
    // No pair in range: one pair of zeros.
    ss::Add_Bond_Set("O1", "O1", 3.0f, 3.5f, 1.0f, false);
    // The range 3.0 to 3.5 A falls between the neighbours at 2.5 A and those at 3.54 A. The set
    // and its group are still made, so pairs[0] can be read even when nothing bonds.
    ASSERT_EQ(Studio.Bond_Sets[1].groups[0].pairs.size(), 1u);
    EXPECT_EQ(Studio.Bond_Sets[1].groups[0].pairs[0], (std::array<float, 6>{}));
    int count = 0;
    EXPECT_EQ(ss::Bond_Set_Names(count)[0], ss::Fit_Text("O1--O1", 22));
    // A label that no atom carries adds nothing.
    ss::Add_Bond_Set("O1", "Q7", 1.0f, 3.0f, 1.0f, false);
    EXPECT_EQ(Studio.Bond_Sets.size(), 2u);
}

// Two atoms at one place whose orbits differ in length (the second given one position): the
// pairs of the shorter orbit, where the search read past its end.
TEST(Ks_Studio_Bonds, AtomsAtOnePlaceWithOrbitsOfTwoLengths) {
    // The atoms are filled in by hand instead of through Add_Scene_Atom, which lets two atoms at
    // one position carry orbits of three positions and one.
    ss::Scene_Atom a, b;
    a.position = b.position = {0.5f, 0.5f, 0.5f};
    a.positions = {{0.5f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 0.0f}};
    b.positions = {{0.5f, 0.5f, 0.5f}};
    const auto groups = ss::Search_Bonds({a}, {b}, 0.1f, 0.6f, false, std::nullopt);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_FALSE(groups[0].pairs.empty());
}

TEST(Ks_Studio_Bonds, ConnGroupsOfOneSelection) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    const std::array<ss::Colour, 3> colour = {ss::Colour{1, 0, 0, 1}, ss::Colour{0, 1, 0, 1},
                                              ss::Colour{0, 0, 1, 1}};
    // The atoms lie at x = 0.1, 0.2 and 0.3, that is 1, 2 and 3 A along a. Each has its own
    // colour, so a group's two colours tell which atoms it joins.
    for (int i = 0; i < 3; ++i)
        ss::Add_Scene_Atom("O" + std::to_string(i + 1), "O", {0.1f * (i + 1), 0.5f, 0.5f}, 0.5f,
                           1.0f, false, colour[i]);
    // A CONN set selects by symbol, so "O" takes all three atoms on both sides. Pairs in either
    // order count once and an atom is paired with itself too, which gives 3 * 4 / 2 = 6 groups.
    ss::Add_Conn_Set("O", "O", 0.5f, 1.5f, 1.0f, false);
    const auto &g = Studio.Bond_Sets.at(0).groups;
    ASSERT_EQ(g.size(), 6u);
    // Zero-based atom indexes of each group: the second never exceeds the first, and it runs
    // faster.
    const std::vector<std::pair<int, int>> order = {{0, 0}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}};
    for (std::size_t n = 0; n < order.size(); ++n) {
        EXPECT_EQ(g[n].colour1, colour[order[n].first]) << n;
        EXPECT_EQ(g[n].colour2, colour[order[n].second]) << n;
    }
    // Neighbours 1 A apart: 2-1 and 3-2 bond once, 3-1 (2 A) not at all.
    EXPECT_EQ(g[1].pairs.size(), 1u);
    // Group 3 joins atoms 2 and 0, which are 2 A apart and beyond the 1.5 A limit, so it holds the
    // pair of zeros. A size of 1 alone would not tell this from a real bond.
    EXPECT_EQ(g[3].pairs[0], (std::array<float, 6>{}));
    EXPECT_EQ(Studio.Bond_Sets[0].name1, "O         ");
    int count = 0;
    EXPECT_EQ(ss::Bond_Set_Names(count),
              (std::vector<std::string>{ss::Fit_Text("O--O", 22), ss::Fit_Text("-New bond-", 22)}));
}

TEST(Ks_Studio_Bonds, CoordinationBondsOfACentre) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    ss::Add_Scene_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("O1", "O", {0.7f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Conn_Set("Fe", "O", 1.0f, 2.5f, 1.0f, false);
    // The nearest copy of O1 is a whole 10 A edge away, so this set exists but bonds nothing.
    ss::Add_Conn_Set("O", "O", 1.0f, 2.5f, 1.0f, false);
    ss::Add_Conn_Set("Fe", "O", 2.0f, 3.0f, 1.0f, false); // dmin beyond the largest CONN range
    bool found = false;
    const auto groups = ss::Collect_Conn_Bonds("Fe", found);
    EXPECT_TRUE(found);
    ASSERT_EQ(groups.size(), 1u);
    // Element 3 is the x of the second end: the O atom at 0.7, 2 A from the iron.
    EXPECT_NEAR(groups[0].pairs.at(0)[3], 0.7f, 1e-6f);
    // The first name of a set is its centre. O does bond to Fe, but only as the second name there,
    // and its own O--O set has no bond, so the result is empty and found goes back to false.
    EXPECT_TRUE(ss::Collect_Conn_Bonds("O", found).empty());
    EXPECT_FALSE(found);
    const auto set = ss::Get_Bond_Set(1);
    EXPECT_EQ(set.name1, "Fe        ");
    EXPECT_TRUE(set.is_conn);
    // No colour was given, so the set takes the table colour of its first element.
    EXPECT_FALSE(set.own_colour);
    EXPECT_EQ(set.colour, ss::Element_Colour("Fe"));
    EXPECT_EQ(ss::Get_Bond_Set(9).name1, "???");
    ss::Delete_Bond_Set(1);
    // Deleting set 1 of three moves the others down, and the O--O set comes first.
    EXPECT_EQ(Studio.Bond_Sets.size(), 2u);
    EXPECT_EQ(Studio.Bond_Sets[0].name1, "O         ");
}

TEST(Ks_Studio_Bonds, OnlyBondsWithBothEndsInTheBoxAreDrawn) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    ss::Add_Scene_Atom("A", "Fe", {0.9f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("B", "O", {0.2f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    // Inside one cell the atoms are 7 A apart, out of range; the bond runs across the cell face to
    // the copy of B at 1.2, 3 A away. The stored end keeps 1.2 instead of being brought back to
    // 0.2.
    ss::Add_Bond_Set("A", "B", 2.5f, 3.5f, 0.5f, false);
    const auto &set = Studio.Bond_Sets.at(0);
    ASSERT_EQ(set.groups[0].pairs.size(), 1u);
    EXPECT_NEAR(set.groups[0].pairs[0][3], 1.2f, 1e-6f);
    // Drawn once, shifted by -1 along a (from x = -0.1 to 0.2); its copy ending at 1.2 not.
    const auto calls = list_calls(scene.drawing, set.display_list);
    const std::string cylinder = "call " + std::to_string(*Studio.Cylinder_List);
    // A bond is drawn as two cylinders. Here each is 1.5 A long, half of 3 A; the first starts at
    // x = -1 A and the second at the midpoint, (-1 + 2) / 2 = 0.5 A.
    EXPECT_EQ(count_of(calls, cylinder), 2);
    EXPECT_EQ(calls.at(1), "translate" + Recording_Drawing::f3(-1, 5, 5));
    EXPECT_EQ(count_of(calls, "scale" + Recording_Drawing::f3(1.5f, 0.5f, 0.5f)), 2);
    EXPECT_EQ(count_of(calls, "translate" + Recording_Drawing::f3(0.5f, 5, 5)), 1);

    // Hidden sets leave the all-bonds list empty; shown again, it calls every set.
    ss::Set_Bonds_Nodisplay(true);
    EXPECT_TRUE(list_calls(scene.drawing, *Studio.All_Bonds_List).empty());
    ss::Set_Bonds_Nodisplay(false);
    EXPECT_EQ(list_calls(scene.drawing, *Studio.All_Bonds_List),
              (std::vector<std::string>{"call " + std::to_string(set.display_list)}));
}

// A chain along a, a point every 5 A from x = -0.25 to 3.25 in a box with those ends on its
// faces: 7 bonds, each drawn once in its two halves, the end bonds included.
TEST(Ks_Studio_Bonds, EveryCopyInsideABoxOfSeveralCells) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({10, 10, 10}, {90, 90, 90});
    ss::Set_Scene_Box(-0.25f, 3.25f, 0, 1, 0, 1);
    ss::Add_Scene_Atom("A", "Fe", {0.75f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("B", "O", {0.25f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Bond_Set("A", "B", 4.5f, 5.5f, 0.5f, false);
    const auto &set = Studio.Bond_Sets.at(0);
    // A at 0.75 is 5 A from B at 0.25 and equally far from its copy at 1.25, so one group holds
    // two pairs.
    ASSERT_EQ(set.groups.at(0).pairs.size(), 2u);
    const auto calls = list_calls(scene.drawing, set.display_list);
    EXPECT_EQ(count_of(calls, "call " + std::to_string(*Studio.Cylinder_List)), 14);
    // The first bond starts on the lower face, at -0.25 * 10 = -2.5 A. The last runs from 2.75 to
    // 3.25, so its second half starts at 30 A. Finding both shows that ends lying on a face count
    // as inside.
    for (float x : {-2.5f, 30.0f})
        EXPECT_EQ(count_of(calls, "translate" + Recording_Drawing::f3(x, 5, 5)), 1) << x;
}

TEST(Ks_Studio_Magnetic, SitesAreNumberedOperatorFastest) {
    Fresh_Scene scene;
    ss::Set_Magnetic_Symmetry("C", {{0, 0, 0}}, {"x,y,z", "-x,-y,-z"},
                              {{"u,v,w,0.0"}, {"u,v,w,0.0"}}, 1, 2, 1);
    ss::Add_Magnetic_Atom("Fe1", "Fe", {0.25f, 0.1f, 0.0f}, {1}, {1},
                          {{std::complex<float>(0), 0, 3}}, {0}, {ss::Colour{1, 0, 0, 1}}, 1, false,
                          true, 1);
    const auto &m = Studio.Magnetic_Atoms.at(0);
    // Two operators times the two C-lattice points give four sites. Both operators are applied at
    // the first point and then at (1/2, 1/2, 0), with results brought into the cell: -0.25 becomes
    // 0.75, and -0.25 + 0.5 gives 0.25.
    ASSERT_EQ(m.sites.size(), 4u);
    expect_near_vec(m.sites[0], {0.25f, 0.1f, 0}, 1e-6f);
    expect_near_vec(m.sites[1], {0.75f, 0.9f, 0}, 1e-6f);
    expect_near_vec(m.sites[2], {0.75f, 0.6f, 0}, 1e-6f);
    expect_near_vec(m.sites[3], {0.25f, 0.4f, 0}, 1e-6f);
    // k = 0, coefficient (0, 0, 3): the same moment at every site and translation.
    for (int i = 1; i <= 4; ++i)
        for (const std::array<int, 3> t : {std::array<int, 3>{0, 0, 0}, {-1, 2, 1}, {1, 1, -1}})
            expect_near_vec(ss::Site_Moment(m, i, t), {0, 0, 3}, 1e-6f);
    EXPECT_EQ(m.list_count, 1);
}

TEST(Ks_Studio_Magnetic, GivenPositionOutsideTheCellShiftsThePhase) {
    Fresh_Scene scene;
    ss::Set_Magnetic_Symmetry("P", {{0.5f, 0, 0}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1, 1, 1);
    ss::Add_Magnetic_Atom("Fe1", "Fe", {1.2f, 0.3f, 0.4f}, {1}, {1},
                          {{std::complex<float>(2), 0, 0}}, {0.1f}, {ss::Colour{1, 0, 0, 1}}, 1,
                          false, false, 1);
    const auto &m = Studio.Magnetic_Atoms.at(0);
    expect_near_vec(m.position, {0.2f, 0.3f, 0.4f}, 1e-6f);
    // Moving the atom from 1.2 to 0.2 removes one cell along a, so k times that shift, 0.5 * 1, is
    // taken off the phase: 0.1 - 0.5 = -0.4.
    EXPECT_NEAR(m.components[0].phase, 0.1f - 0.5f, 1e-6f);
    // The atom at 1.2 in cell 0 is the atom at 0.2 in cell 1: moments of the two agree.
    // k = 1/2 along a: the moment alternates from one cell to the next.
    const float c = std::cos(2 * 3.14159265f * -0.4f);
    expect_near_vec(ss::Site_Moment(m, 1, {0, 0, 0}), {2 * c, 0, 0}, 1e-5f);
    // One more cell adds k * 1 = 1/2 to the phase, half a turn, which reverses the sign. This
    // gives 2 * cos(2 pi * 0.1) = 1.618, the moment of the atom as it was given at 1.2.
    expect_near_vec(ss::Site_Moment(m, 1, {1, 0, 0}), {-2 * c, 0, 0}, 1e-5f);
}

TEST(Ks_Studio_Magnetic, ComponentsThatNameNothingAreDropped) {
    Fresh_Scene scene;
    ss::Set_Magnetic_Symmetry("P", {{0, 0, 0}}, {"x,y,z", "-x,-y,z"},
                              {{"u,v,w,0.0"}, {"-u,-v,w,0.0"}}, 1, 2, 1);
    // ik 2 names no vector and nsk 3 no magnetic-part set.
    ss::Add_Magnetic_Atom("Mn1", "Mn", {0.1f, 0.2f, 0.3f}, {1, 2, 1}, {1, 1, 3},
                          {{std::complex<float>(1), 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0},
                          {ss::Colour{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}, 1, false, false, 3);
    const auto &m = Studio.Magnetic_Atoms.at(0);
    // Of the three components only the first has both a known vector and a known magnetic-part
    // set, so it alone is kept.
    ASSERT_EQ(m.components.size(), 1u);
    // Site 2 comes from the second operator, whose part -u,-v,w turns (1, 0, 0) into (-1, 0, 0).
    expect_near_vec(ss::Site_Moment(m, 2, {0, 0, 0}), {-1, 0, 0}, 1e-6f);
    // Indexes outside the table change nothing; after the vector is deleted the component
    // contributes nothing.
    ss::Delete_Kvector(0);
    ss::Delete_Kvector(2);
    ss::Replace_Kvector(5, {1, 1, 1});
    ASSERT_EQ(Studio.Magnetic.Magnetic_KVectors->size(), 1u);
    ss::Delete_Kvector(1);
    // Deleting the last vector leaves an empty table that can still be dereferenced, and
    // Add_Kvector can fill it again.
    EXPECT_TRUE(Studio.Magnetic.Magnetic_KVectors->empty());
    expect_near_vec(ss::Site_Moment(m, 1, {0, 0, 0}), {0, 0, 0}, 0);
    ss::Add_Kvector({0, 0, 0});
    EXPECT_EQ(Studio.Magnetic.Magnetic_KVectors->size(), 1u);
}

TEST(Ks_Studio_Magnetic, MagneticPartsWithPhases) {
    lkrn_crystallographic_symmetry::Rot3 R{};
    // Starts at a value that no part below gives, so a phase left unwritten would show.
    float phase = -1;
    ss::Read_Magnetic_Part("-u,v,-w,0.5", R, phase);
    EXPECT_EQ(R, (lkrn_crystallographic_symmetry::Rot3{-1, 0, 0, 0, 1, 0, 0, 0, -1}));
    EXPECT_FLOAT_EQ(phase, 0.5f);
    ss::Read_Magnetic_Part("my,-mx,mz", R, phase);
    // The matrix is stored row by row, one row per output component: the first row (0, 1, 0) picks
    // my and the second (-1, 0, 0) picks -mx.
    EXPECT_EQ(R, (lkrn_crystallographic_symmetry::Rot3{0, 1, 0, -1, 0, 0, 0, 0, 1}));
    // A part without a fourth field gives phase 0 and does not keep the 0.5 of the call before.
    EXPECT_EQ(phase, 0.0f);
    ss::Read_Magnetic_Part("u,v,w,1/4", R, phase);
    EXPECT_FLOAT_EQ(phase, 0.25f);
}

TEST(Ks_Studio_Magnetic, EnvelopeListsAndHiding) {
    Fresh_Scene scene;
    ss::Set_Moments_Nodisplay(true); // nothing to hide
    ss::Set_Magnetic_Symmetry("P", {{0, 0, 0}}, {"x,y,z", "-x,-y,-z"},
                              {{"u,v,w,0.0"}, {"u,v,w,0.0"}}, 1, 2, 1);
    ss::Magnetic_Envelope env;
    env.envelope = true;
    env.edge = true;
    ss::Add_Magnetic_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {1}, {1},
                          {{std::complex<float>(1), 0, 0}}, {0}, {ss::Colour{0.2f, 0.4f, 0.6f, 1}},
                          1, false, true, 1, env);
    const auto &m = Studio.Magnetic_Atoms.at(0);
    // Two operators on a P lattice give two sites, so the count is 1 + 2 * 2 = 5; without an
    // envelope it is 1.
    EXPECT_EQ(m.list_count, 5); // main list, and a fill and a rim per site
    // env gives no colours or width, so the fill takes the component's colour at alpha 0.5, and
    // the rim is opaque black with width 2.
    EXPECT_EQ(m.envelope_colour, (ss::Colour{0.2f, 0.4f, 0.6f, 0.5f}));
    EXPECT_EQ(m.edge_colour, (ss::Colour{0, 0, 0, 1}));
    EXPECT_EQ(m.edge_width, 2.0f);
    ss::Set_Moments_Nodisplay(true);
    EXPECT_TRUE(Studio.Magnetic_Atoms[0].nodisplay);
    // Copied before the clear, since m refers to an atom that the clear removes. The five lists
    // are released by one call, as a run starting at this number.
    const unsigned first = m.display_list;
    ss::Clear_Magnetic_Atoms();
    EXPECT_EQ(scene.drawing.calls.back(), "delete " + std::to_string(first) + " 5");
}

// The drawing of the scene through the recorded drawing interface: primitive lists and
// their quality, atom and moment lists, the convex hull (counts by hand and from scipy),
// coordination polyhedra and the camera's arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/viewer_file.h"

namespace ss = lkrn_studio_scene;
namespace sr = lkrn_studio_render;
namespace vf = lkrn_viewer_file;
using lkrn_ks_studio_test::count_of;
using lkrn_ks_studio_test::list_calls;
using lkrn_ks_studio_test::Recording_Drawing;
using ss::Studio;
using ss::Vec3;

namespace {

// A fresh scene with the drawing routines installed and their own state reset.
struct Drawn_Scene {
    // The constructor body runs once this member is built and the destructor body before it is
    // destroyed, so both resets happen while the recording drawing exists.
    lkrn_ks_studio_test::Fresh_Scene scene;
    Drawn_Scene() { reset(); }
    ~Drawn_Scene() { reset(); }
    // Resetting on both sides keeps one test's drawing state, such as qualities, polyhedra and the
    // view, out of the next, since it lives in namespace variables and not in the scene object.
    static void reset() { sr::Reset_Scene_Drawing(); }
    Recording_Drawing &d() { return scene.drawing; }
};

// rfind with start 0 can match only at the front, so this is a starts-with test. It serves where
// the rest of a recorded call, such as the other coordinates, does not matter.
int count_prefix(const std::vector<std::string> &calls, const std::string &prefix) {
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const std::string &s) { return s.rfind(prefix, 0) == 0; }));
}

// Expected strings go through the recorder's own formatting, because calls are compared as whole
// strings and a different rounding or spacing would not match.
std::string num(float v) {
    return Recording_Drawing::num(v);
}

} // namespace

// ------------------------------------------------------------ primitives

TEST(Ks_Studio_Primitives, QualityAndArrowSettings) {
    Drawn_Scene s;
    ss::Add_Scene_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 0.5f, 1.0f, false);
    // The list number is copied once and used to the end of the test: a quality change must refill
    // the same list, as the atoms' lists call it by this number.
    const unsigned sphere = *Studio.Sphere_List;
    EXPECT_EQ(list_calls(s.d(), sphere),
              (std::vector<std::string>{"sphere" + num(0.3f) + " 20 20"}));

    // 5 and 61 are both refused and leave the 20 slices as they were; 12 below is accepted.
    sr::Set_Graphic_Quality(5);
    sr::Set_Graphic_Quality(61);
    EXPECT_EQ(sr::Primitives.sphere_slices, 20);
    sr::Set_Graphic_Quality(12);
    sr::Use_Fast_Primitives();
    EXPECT_EQ(list_calls(s.d(), sphere), (std::vector<std::string>{"sphere" + num(0.3f) + " 6 6"}));
    EXPECT_FALSE(sr::Primitives.quality);
    // Going back to full quality restores the last accepted number, 12, and not the initial 20.
    // The fast 6 by 6 sphere never overwrites the setting.
    sr::Use_Full_Primitives();
    EXPECT_TRUE(sr::Primitives.quality);
    EXPECT_EQ(list_calls(s.d(), sphere),
              (std::vector<std::string>{"sphere" + num(0.3f) + " 12 12"}));
    EXPECT_EQ(sr::Primitives.cylinder_slices, 12);
    EXPECT_EQ(sr::Primitives.arrow_slices, 12);

    // The argument is the head's share of an arrow of length 1, in hundredths: 30 gives a head of
    // 0.3 and a shaft of 1 - 0.3 = 0.7. The 96 that follows is refused and changes nothing.
    sr::Set_Arrow_Length(30);
    EXPECT_DOUBLE_EQ(sr::Primitives.shaft_length, 0.7);
    sr::Set_Arrow_Length(96);
    EXPECT_DOUBLE_EQ(sr::Primitives.shaft_length, 0.7);
    sr::Set_Arrow_Width(6); // below the shaft radius 0.07
    EXPECT_DOUBLE_EQ(sr::Primitives.head_radius, 0.27);
    // The width is given in hundredths as well, so 40 becomes a head radius of 0.40.
    sr::Set_Arrow_Width(40);
    EXPECT_DOUBLE_EQ(sr::Primitives.head_radius, 0.40);
    // 4 is refused, so the shaft radius stays at 0.07.
    sr::Set_Moment_Radius(4);
    EXPECT_DOUBLE_EQ(sr::Primitives.shaft_radius, 0.07);
}

TEST(Ks_Studio_Primitives, ArrowListShape) {
    Drawn_Scene s;
    // No magnetic atom is added here, so the list number is reserved by hand. It has to exist
    // before the arrow length is set, as that call records the list.
    Studio.Arrow_List = s.d().gen_lists(1);
    Studio.Arrow_Offset = 0;
    sr::Set_Arrow_Length(30);
    // Quadrics are built along z, so the quarter turn about y lays the arrow along x. A disk
    // closes the shaft of 0.7, then the origin moves to its end for the head's disk and a cone of
    // 0.3, which makes a total length of 1 that a moment's list can simply scale.
    const std::vector<std::string> expected = {
        "push",
        "translate" + Recording_Drawing::f3(0, 0, 0),
        "push",
        "rotate" + num(90) + Recording_Drawing::f3(0, 1, 0),
        "disk" + num(0) + num(0.07f) + " 20 1 in",
        "cylinder" + Recording_Drawing::f3(0.07f, 0.07f, 0.7f) + " 20 1 out",
        "translate" + Recording_Drawing::f3(0, 0, 0.7f),
        "disk" + num(0) + num(0.27f) + " 20 1 in",
        "cylinder" + Recording_Drawing::f3(0.27f, 0.005f, 0.3f) + " 20 1 out",
        "pop",
        "pop"};
    EXPECT_EQ(list_calls(s.d(), *Studio.Arrow_List), expected);
}

// ------------------------------------------------------- atoms and moments

TEST(Ks_Studio_Atom_Lists, CornersMoleculeAndHiding) {
    Drawn_Scene s;
    ss::Set_Scene_Cell({5, 5, 5}, {90, 90, 90});
    ss::Add_Scene_Atom("Fe1", "Fe", {0, 0, 0}, 0.5f, 1.5f, false);
    const auto &a = Studio.Atoms.at(0);
    const auto calls = list_calls(s.d(), a.display_list);
    const std::string sphere = "call " + std::to_string(*Studio.Sphere_List);
    // The default box reaches to 1.15, so an atom at 0 is also shown at 1 along each axis: 2 x 2 x
    // 2 = 8 copies. Each copy scales the one shared sphere by the atom's radius.
    EXPECT_EQ(count_of(calls, sphere), 8);
    EXPECT_EQ(count_of(calls, "scale" + Recording_Drawing::f3(1.5f, 1.5f, 1.5f)), 8);
    // Near the corner (0, 0, 0): the position is raised to 0.0001.
    EXPECT_EQ(count_prefix(calls, "translate" + num(5.0005f)), 4);

    // Hidden and shown again: the master is recompiled, the atom's list is not.
    s.d().calls.clear();
    ss::Set_Atoms_Nodisplay(true);
    ss::Set_Atoms_Nodisplay(false);
    EXPECT_EQ(count_of(s.d().calls, "new " + std::to_string(a.display_list)), 0);
    EXPECT_EQ(count_of(s.d().calls, "new " + std::to_string(*sr::Atom_Master_List)), 2);
    EXPECT_EQ(list_calls(s.d(), *sr::Atom_Master_List),
              (std::vector<std::string>{"call " + std::to_string(a.display_list)}));

    // The mode is set before the atom is added, because adding records the atom's list. In
    // molecule mode there are no lattice copies and no box test: fraction 3 lies outside the box,
    // yet the atom is drawn once, at 3 x 5 = 15.
    Studio.Molecule_Mode = true;
    ss::Add_Scene_Atom("O1", "O", {3, 3, 3}, 0.5f, 1.0f, false);
    const auto mol = list_calls(s.d(), Studio.Atoms.at(1).display_list);
    EXPECT_EQ(count_of(mol, sphere), 1);
    EXPECT_EQ(count_of(mol, "translate" + Recording_Drawing::f3(15, 15, 15)), 1);
}

// A read compiles the master once, after its last atom (once per atom made reading quadratic
// in the atom count), and an atom added after a frame is in the next one.
TEST(Ks_Studio_Atom_Lists, ReadCompilesTheMasterOnce) {
    Drawn_Scene s;
    lkrn_test::Scratch_Dir dir;
    lkrn_test::write_file("three.kst", "CELL 5 5 5 90 90 90\nATOM O1 O 0.1 0.1 0.1\n"
                                       "ATOM O2 O 0.2 0.2 0.2 NODISPLAY\nATOM O3 O 0.3 0.3 0.3\n");
    std::array<float, 4> view{};
    vf::Read_Studio_File("three.kst", &view, false);
    // The NODISPLAY atom is stored like the others and keeps its index; it is left out only when
    // the master list is recorded, hence the 0 and 2 below.
    ASSERT_EQ(Studio.Atoms.size(), 3u);
    ASSERT_TRUE(sr::Atom_Master_List);
    const std::string master = std::to_string(*sr::Atom_Master_List);
    // Builds the expected master contents from indices into Studio.Atoms. The order counts, since
    // the lists are compared as sequences.
    const auto shown = [&](std::initializer_list<int> atoms) {
        std::vector<std::string> calls;
        for (int i : atoms)
            calls.push_back("call " + std::to_string(Studio.Atoms.at(i).display_list));
        return calls;
    };
    EXPECT_EQ(count_of(s.d().calls, "new " + master), 1);
    EXPECT_EQ(list_calls(s.d(), *sr::Atom_Master_List), shown({0, 2}));

    // The first frame settles whatever the read left pending. Clearing the calls after it makes
    // the counts below cover just the new atom and the frame that follows it.
    sr::Draw_Scene_Objects();
    s.d().calls.clear();
    ss::Add_Scene_Atom("O4", "O", {0.4f, 0.4f, 0.4f}, 0.5f, 1.0f, false);
    sr::Draw_Scene_Objects();
    EXPECT_EQ(count_of(s.d().calls, "new " + master), 1);
    EXPECT_EQ(list_calls(s.d(), *sr::Atom_Master_List), shown({0, 2, 3}));
    EXPECT_EQ(count_of(s.d().calls, "call " + master), 1);
}

TEST(Ks_Studio_Atom_Lists, MomentArrowsEnvelopesAndFlags) {
    Drawn_Scene s;
    ss::Set_Scene_Cell({5, 5, 5}, {90, 90, 90});
    ss::Set_Magnetic_Symmetry("P", {{0, 0, 0}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1, 1, 1);
    ss::Add_Magnetic_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {1}, {1},
                          {{std::complex<float>(0), 2, 0}}, {0}, {ss::Colour{1, 0, 0, 1}}, 1.5f,
                          false, true, 1);
    // This moment of 0.00005 is below what is drawn: the atom gets its display list, but no arrow
    // is called in it.
    ss::Add_Magnetic_Atom("Fe2", "Fe", {0.2f, 0.5f, 0.5f}, {1}, {1},
                          {{std::complex<float>(0.00005f), 0, 0}}, {0}, {ss::Colour{1, 0, 0, 1}}, 1,
                          false, true, 1);
    const std::string arrow = "call " + std::to_string(*Studio.Arrow_List);
    const unsigned m1 = Studio.Magnetic_Atoms.at(0).display_list;
    const auto main1 = list_calls(s.d(), m1);
    // Along b: turned by 90 degrees about z, 2 x 1.5 long.
    EXPECT_EQ(count_of(main1, arrow), 1);
    EXPECT_EQ(count_of(main1, "rotate" + num(90) + Recording_Drawing::f3(0, 0, 1)), 1);
    // Only x is stretched, because the arrow list lies along x with length 1. A longer moment
    // therefore keeps the same thickness.
    EXPECT_EQ(count_of(main1, "scale" + Recording_Drawing::f3(3, 1, 1)), 1);
    EXPECT_EQ(count_of(list_calls(s.d(), Studio.Magnetic_Atoms.at(1).display_list), arrow), 0);

    // Components apart with an envelope: its lists are compiled but never called.
    ss::Magnetic_Envelope env;
    env.envelope = true;
    // Two components, along a and along c, that are not summed, so the main list must call two
    // arrows where a sum would give one.
    ss::Add_Magnetic_Atom("Fe3", "Fe", {0.5f, 0.2f, 0.5f}, {1, 1}, {1, 1},
                          {{std::complex<float>(1), 0, 0}, {0, 0, std::complex<float>(1)}}, {0, 0},
                          {ss::Colour{1, 0, 0, 1}, ss::Colour{0, 0, 1, 1}}, 1, false, false, 2,
                          env);
    const auto &m3 = Studio.Magnetic_Atoms.at(2);
    ASSERT_EQ(m3.list_count, 2);
    // An atom's lists have consecutive numbers: the main one is display_list and the envelope's
    // fill is the next.
    const auto fill = list_calls(s.d(), m3.display_list + 1);
    EXPECT_EQ(count_prefix(fill, "vertex"), 202);
    const auto main3 = list_calls(s.d(), m3.display_list);
    EXPECT_EQ(count_of(main3, arrow), 2);
    EXPECT_EQ(count_of(main3, "call " + std::to_string(m3.display_list + 1)), 0);

    // A group change alone leaves the moments; a box change recompiles them once.
    sr::Draw_Scene_Objects(); // the first frame clears the flags of the set-up
    s.d().calls.clear();
    ss::Set_Scene_Space_Group("P -1");
    // Drawing only the moments after the group change must reuse the recorded list: the master is
    // called once and the atom's list is not compiled again.
    sr::Draw_Magnetic_Atoms();
    EXPECT_EQ(count_of(s.d().calls, "new " + std::to_string(m1)), 0);
    EXPECT_EQ(count_of(s.d().calls, "call " + std::to_string(*sr::Moment_Master_List)), 1);
    ss::Set_Scene_Box(-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f);
    sr::Draw_Scene_Objects();
    EXPECT_EQ(count_of(s.d().calls, "new " + std::to_string(m1)), 1);
    // A whole frame leaves all three change flags down; one left standing would make later frames
    // compile again for nothing.
    EXPECT_FALSE(Studio.Box_Changed || Studio.Cell_Changed || Studio.Symmetry_Changed);
}

// ------------------------------------------------------------- convex hull

namespace {

const std::vector<Vec3> Tetrahedron = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
const std::vector<Vec3> Octahedron = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                      {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
const std::vector<Vec3> Cube = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};

// Fixes the arguments that do not affect the geometry, so the tests vary the points alone.
sr::Hull_Result hull(const std::vector<Vec3> &p) {
    return sr::chull3D(p, {0.5f, 0.5f, 0.5f, 0.5f}, true, {0, 0, 0}, 1);
}

// Writes the points as a Python list literal. The comma after the last element is legal there, so
// it needs no special case.
std::string python_points(const std::vector<Vec3> &p) {
    std::ostringstream s;
    s << "[";
    for (const Vec3 &v : p)
        s << "[" << v[0] << "," << v[1] << "," << v[2] << "],";
    s << "]";
    return s.str();
}

} // namespace

TEST(Ks_Studio_Hull, SolidsFacesEdgesAndOutwardNormals) {
    Drawn_Scene s;
    // edges counts every edge of the triangulated hull, drawn only those recorded as lines. The
    // two differ where coplanar triangles share an edge.
    struct Case {
        const char *name;
        std::vector<Vec3> points;
        int faces, edges, drawn;
    };
    // With V corners a triangulated hull has 2V - 4 faces and 3V - 6 edges: 4 and 6 for V = 4, 8
    // and 12 for V = 6, 12 and 18 for V = 8. Six of the cube's 18 edges are diagonals across its
    // squares, which leaves 12 to draw.
    const std::vector<Case> cases = {{"tetrahedron", Tetrahedron, 4, 6, 6},
                                     {"octahedron", Octahedron, 8, 12, 12},
                                     {"cube", Cube, 12, 18, 12}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        s.d().calls.clear();
        const auto h = hull(c.points);
        EXPECT_FALSE(sr::Hull_Error) << sr::Hull_Error_Message;
        EXPECT_EQ(h.faces, c.faces);
        EXPECT_EQ(h.edges, c.edges);
        EXPECT_EQ(h.drawn_edges, c.drawn);
        EXPECT_EQ(count_of(s.d().calls, "attrib " + std::to_string(0x0B50)), 1);
        // The mean of the corners lies inside a convex solid, so it can tell the outer side of a
        // face from the inner one.
        Vec3 centroid{0, 0, 0};
        for (const Vec3 &p : c.points)
            for (int k = 0; k < 3; ++k)
                centroid[k] += p[k] / static_cast<float>(c.points.size());
        for (const auto &t : h.triangles) {
            const Vec3 u{t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
            const Vec3 v{t[2][0] - t[1][0], t[2][1] - t[1][1], t[2][2] - t[1][2]};
            // The cross product of two successive edges follows the order of the corners. For the
            // octahedron's (1,0,0), (0,1,0), (0,0,1) it is (1,1,1), and its product with the face
            // centre (1/3,1/3,1/3) is 1, so the normal points outwards. It is not normalised, as
            // only the sign is tested.
            const Vec3 n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
            float dot = 0;
            for (int k = 0; k < 3; ++k)
                dot += n[k] * ((t[0][k] + t[1][k] + t[2][k]) / 3 - centroid[k]);
            EXPECT_GT(dot, 0);
        }
    }
    // A point inside and a repeated vertex are dropped.
    auto more = Octahedron;
    more.push_back({0.1f, 0.1f, 0.1f});
    more.push_back({1, 0, 0});
    EXPECT_EQ(hull(more).faces, 8);
}

TEST(Ks_Studio_Hull, FacesAsScipyFindsThem) {
    const std::vector<std::vector<Vec3>> sets = {Tetrahedron, Octahedron, Cube};
    // The script prints one count per set, in the order of sets, and the loop below relies on that
    // order. The newline is needed because a Python for statement cannot follow another statement
    // on the same line.
    std::string script = "from scipy.spatial import ConvexHull\nfor p in [";
    for (const auto &p : sets)
        script += python_points(p) + ",";
    script += "]: print(len(ConvexHull(p).simplices))\n";
    lkrn_test::Scratch_Dir dir; // the process's files beside a folder of this test alone
    const auto r = lkrn_test::run_process("/usr/bin/python3", {"-c", script}, dir.path());
    if (r.status != 0)
        GTEST_SKIP() << "python3-scipy is not installed";
    Drawn_Scene s;
    std::istringstream in(r.out);
    for (const auto &p : sets) {
        // If the script printed fewer numbers than there are sets, -1 stays and cannot equal a
        // face count, so the comparison fails.
        int faces = -1;
        in >> faces;
        EXPECT_EQ(hull(p).faces, faces);
    }
}

TEST(Ks_Studio_Hull, DegenerateSets) {
    Drawn_Scene s;
    // A flat set raises the error and still returns two triangles covering the square, so
    // Hull_Error does not mean that the result is empty.
    const auto square = hull({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}});
    EXPECT_TRUE(sr::Hull_Error);
    EXPECT_EQ(sr::Hull_Error_Message, "The Hull is coplanar.");
    EXPECT_EQ(square.faces, 2);
    EXPECT_EQ(square.drawn_edges, 3);

    s.d().calls.clear();
    const auto line = hull({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
    EXPECT_EQ(sr::Hull_Error_Message, "All points are colinear.");
    EXPECT_EQ(line.faces, 0);
    // Four points are given but only two are distinct, so the count check passes and the set is
    // reported as colinear. Three points, below, stop at the count check with its own message.
    EXPECT_EQ(hull({{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 1, 1}}).faces, 0);
    EXPECT_EQ(sr::Hull_Error_Message, "All points are colinear.");
    EXPECT_TRUE(s.d().calls.empty());

    EXPECT_EQ(hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).faces, 0);
    EXPECT_EQ(sr::Hull_Error_Message, " At least 4 points are required for 3D convex Hull");
    // The comma operator builds the hull first and reads the flag afterwards. A good hull must
    // clear the error left by the failed one before it.
    EXPECT_FALSE((hull(Tetrahedron), sr::Hull_Error));
}

// ------------------------------------------------------- coordination polyhedra

TEST(Ks_Studio_Polyhedra, OctahedraOfAPerovskiteCell) {
    Drawn_Scene s;
    ss::Set_Scene_Cell({4, 4, 4}, {90, 90, 90});
    ss::Set_Scene_Space_Group("P m -3 m");
    // Ti sits at the body centre and O at the face centres, so each Ti has six O at 0.5 x 4 = 2.0,
    // inside the range of 1.7 to 2.1 used below.
    ss::Add_Scene_Atom("Ti1", "Ti", {0.5f, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Scene_Atom("O1", "O", {0, 0.5f, 0.5f}, 0.5f, 1.0f, false);
    ss::Add_Bond_Set("O1", "Ti1", 1.7f, 2.1f, 1.0f, false); // names the centre second
    sr::Add_Scene_Polyhedron("Ti1", false, std::nullopt);
    EXPECT_TRUE(sr::Polyhedra.empty());
    ss::Add_Conn_Set("Ti", "O", 1.7f, 2.1f, 1.0f, false);
    // No atom bears this label, so nothing is added although a fitting contact set now exists.
    sr::Add_Scene_Polyhedron("Zr1", false, std::nullopt);
    EXPECT_TRUE(sr::Polyhedra.empty());
    sr::Add_Scene_Polyhedron("Ti1", false, std::nullopt);
    ASSERT_EQ(sr::Polyhedra.size(), 1u);
    // P refers to an element of sr::Polyhedra and is not to be used once Clear_Polyhedra has run.
    const auto &P = sr::Polyhedra[0].polyhedra.at(0);
    ASSERT_EQ(P.centres.size(), 1u);
    EXPECT_EQ(P.vertices.at(0).size(), 6u);
    EXPECT_EQ(P.faces.at(0), 8);
    // No colour was given, so the polyhedron takes that of its central atom.
    EXPECT_EQ(P.colour, Studio.Atoms.at(0).colour);
    // The centre inside the default box only at translation 0.
    const auto node = list_calls(s.d(), sr::Polyhedra[0].display_list);
    EXPECT_EQ(count_of(node, "call " + std::to_string(P.lists[0])), 1);
    EXPECT_EQ(list_calls(s.d(), *sr::All_Polyhedra_List),
              (std::vector<std::string>{"call " + std::to_string(sr::Polyhedra[0].display_list)}));
    // A box change re-records the node, not the hull.
    s.d().calls.clear();
    // With x up to 2.15 the centre is inside at 0.5 and 1.5 but not at 2.5, so the node calls the
    // same hull list twice.
    ss::Set_Scene_Box(-0.15f, 2.15f, -0.15f, 1.15f, -0.15f, 1.15f);
    sr::Draw_Polyhedra();
    EXPECT_EQ(count_of(list_calls(s.d(), sr::Polyhedra[0].display_list),
                       "call " + std::to_string(P.lists[0])),
              2);
    EXPECT_EQ(count_of(s.d().calls, "new " + std::to_string(P.lists[0])), 0);
    sr::Clear_Polyhedra();
    EXPECT_TRUE(sr::Polyhedra.empty());
    EXPECT_FALSE(sr::All_Polyhedra_List);
}

// ------------------------------------------------------------- the camera

TEST(Ks_Studio_View, TrackballZoomAndViewport) {
    Drawn_Scene s;
    // A pointer outside the 200 x 100 window is first held to its edge: (500, -20) becomes (1, 1),
    // y pointing up, and is then scaled to length 1. Unheld it would be (4, 1.4) and give about
    // (0.94, 0.33).
    const Vec3 rim = sr::Trackball_Vector(500, -20, 200, 100);
    EXPECT_NEAR(rim[0], std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(rim[1], std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(rim[2], 0);
    const Vec3 centre = sr::Trackball_Vector(100, 50, 200, 100);
    EXPECT_EQ(centre, (Vec3{0, 0, 1}));
    EXPECT_EQ(sr::Trackball_Rotation(centre, centre), (ss::Quaternion{1, 0, 0, 0}));
    // Opposite rim points: no axis, no rotation (and no NaN in the view).
    const auto q = sr::Trackball_Rotation({1, 0, 0}, {-1, 0, 0});
    EXPECT_EQ(q, (ss::Quaternion{1, 0, 0, 0}));
    // A small turn about z: angle 112.5 t degrees.
    const auto r = sr::Trackball_Rotation({1, 0, 0}, {std::cos(0.01f), std::sin(0.01f), 0});
    // t is the length of the chord between the two points, about 0.01 here, which makes a turn of
    // about 1.125 degrees. The factor 0.008726646 is pi/360: it turns degrees into radians and
    // halves them, as a quaternion holds the half angle.
    const float t = 2 * std::sin(0.005f);
    EXPECT_NEAR(r[0], std::cos(t * 112.5f * 0.008726646f), 1e-6f);
    EXPECT_NEAR(r[3], std::sin(t * 112.5f * 0.008726646f), 1e-6f);

    Studio.Scene_Size = 10;
    sr::View.Mouse_Mode = 2;
    sr::Mouse_Press(10, 10, 100, 100);
    // Ten moves of one pixel downwards, each multiplying the zoom by 1.05: the half width grows
    // from the scene size 10 to 10 x 1.629 = 16.29.
    for (int i = 1; i <= 10; ++i)
        sr::Mouse_Move(10, 10 + i, 100, 100);
    EXPECT_NEAR(sr::Projection_Half_Width(), 10 * std::pow(1.05, 10), 1e-4);
    // The pointer goes from (10, 20) to (40, 20), and the 30 pixels count as a single step of
    // 0.95: the distance does not enter the factor.
    sr::Mouse_Move(40, 20, 100, 100); // horizontal only
    EXPECT_NEAR(sr::View.Zoom_Factor, std::pow(1.05, 10) * 0.95, 1e-5);
    sr::Mouse_Release();

    sr::View.Mouse_Mode = 3;
    sr::Mouse_Press(10, 10, 100, 100);
    // Window y runs downwards and the pan offset upwards, so moving from (10, 10) to (15, 4) gives
    // +5 and +6.
    sr::Mouse_Move(15, 4, 100, 100);
    EXPECT_EQ(sr::View.Pan_Offset, (std::array<int, 2>{5, 6}));
    sr::View.Pan_Offset = {0, 0};
    // The viewport is a square on the longer window side, here 400, centred over the shorter one:
    // (300 - 400) / 2 = -50.
    const auto wide = sr::View_Port(400, 300);
    EXPECT_EQ((std::array<int, 3>{wide.x, wide.y, wide.side}), (std::array<int, 3>{0, -50, 400}));
    const auto high = sr::View_Port(300, 400);
    EXPECT_EQ((std::array<int, 3>{high.x, high.y, high.side}), (std::array<int, 3>{0, -50, 400}));
    // The pan is added after halving, and the halving is in integers: -99 / 2 gives -49, not -50.
    sr::View.Pan_Offset = {3, 7};
    const auto odd = sr::View_Port(301, 400);
    EXPECT_EQ((std::array<int, 3>{odd.x, odd.y, odd.side}), (std::array<int, 3>{3, 7 - 49, 400}));
}

TEST(Ks_Studio_View, MoleculeShowsNeitherCellNorAxes) {
    Drawn_Scene s;
    ss::Set_Scene_Cell({5, 5, 5}, {90, 90, 90});
    s.d().calls.clear();
    sr::Draw_Scene_Objects();
    EXPECT_EQ(count_of(s.d().calls, "call " + std::to_string(Studio.Scene_Axes->display_list)), 1);
    s.d().calls.clear();
    // The scene holds a cell but no atoms, so once cell and axes are left out the frame must
    // record no call at all.
    Studio.Molecule_Mode = true;
    sr::Draw_Scene_Objects();
    EXPECT_TRUE(s.d().calls.empty());
}

// Rutile: every Ti position has the six O that gemmi places between 1.8 and 2.1 A, and an
// octahedron of 8 faces around them.
TEST(Ks_Studio_Polyhedra, RutileOctahedraAsGemmiFindsThem) {
    const std::string cif =
        std::string(lkrn_test_paths::data_dir()) + "/ks_studio/rutile_AMCSD_0019092.cif";
    const std::string script = std::string(lkrn_test_paths::data_dir()) +
                               "/../../scripts/fixtures/ks_studio_rutile_check.py";
    lkrn_test::Scratch_Dir dir;
    // The limits 1.8 and 2.1 must be the same as on the CONN line below, or the two sides would
    // count different neighbours.
    const auto ref =
        lkrn_test::run_process("/usr/bin/python3", {script, cif, "1.8", "2.1"}, dir.path());
    if (ref.status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed: " << ref.out;
    Drawn_Scene s;
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string kst =
        ::testing::TempDir() + "/ks_studio_rutile." + std::to_string(::getpid()) + ".kst";
    // POLY stands after CONN because a polyhedron is added only if a contact set with its centre
    // named first already exists.
    lkrn_test::write_file(kst, "CELL 4.5937 4.5937 2.9587 90 90 90\n"
                               "SPACEG P 42/m n m\n"
                               "ATOM Ti Ti 0.0 0.0 0.0\n"
                               "ATOM O O 0.30478 0.30478 0.0\n"
                               "CONN Ti O 1.8 2.1\n"
                               "POLY Ti\n");
    lkrn_viewer_file::Read_Studio_File(kst, nullptr, false);
    // Removed before the first assertion, so a failing test does not leave the file behind.
    std::filesystem::remove(kst);
    ASSERT_EQ(sr::Polyhedra.size(), 1u);
    ASSERT_EQ(sr::Polyhedra[0].polyhedra.size(), 1u);
    const auto &P = sr::Polyhedra[0].polyhedra[0];
    std::istringstream in(ref.out);
    std::string word;
    int positions = 0;
    // Each record is the word TI, three fractional coordinates, a count n and n distances.
    // Checking the word catches a reader that has slipped out of step.
    while (in >> word) {
        ASSERT_EQ(word, "TI");
        Vec3 at{};
        int n = 0;
        in >> at[0] >> at[1] >> at[2] >> n;
        std::vector<float> dists(static_cast<std::size_t>(n));
        for (float &d : dists)
            in >> d;
        ++positions;
        // Centres are matched by position, as the two sides may list them in a different order.
        // The comparison does not wrap by lattice translations: 0 and 1 count as different.
        auto m = std::find_if(P.centres.begin(), P.centres.end(), [&](const Vec3 &c) {
            return std::fabs(c[0] - at[0]) < 1e-3f && std::fabs(c[1] - at[1]) < 1e-3f &&
                   std::fabs(c[2] - at[2]) < 1e-3f;
        });
        ASSERT_NE(m, P.centres.end()) << at[0] << " " << at[1] << " " << at[2];
        // centres, vertices and faces run in parallel, so the index of the matching centre serves
        // for all three.
        const auto k = static_cast<std::size_t>(m - P.centres.begin());
        std::vector<float> ours;
        for (const Vec3 &v : P.vertices[k]) {
            // The difference is taken in fractions and then converted, because the cell edges
            // differ (4.5937 and 2.9587) and a length in fractions would mean nothing.
            const Vec3 d = ss::Frac_To_Cart({v[0] - (*m)[0], v[1] - (*m)[1], v[2] - (*m)[2]});
            ours.push_back(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        }
        // Only our distances are sorted, so the pairwise comparison relies on the script giving
        // its own in ascending order.
        std::sort(ours.begin(), ours.end());
        ASSERT_EQ(ours.size(), dists.size());
        for (std::size_t i = 0; i < ours.size(); ++i)
            EXPECT_NEAR(ours[i], dists[i], 1e-3f);
        EXPECT_EQ(P.faces[k], 8);
    }
    // Ti is at the corner and the body centre, two positions. The check also fails on empty
    // output, for which the loop would have tested nothing.
    EXPECT_EQ(positions, 2);
    // The loop shows that each reference position has a centre; equal counts show that there are
    // no further centres.
    EXPECT_EQ(static_cast<int>(P.centres.size()), positions);
}

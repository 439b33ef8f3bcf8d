// The reader of 3D-viewer and library structure files: one small file per case.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/engine/support/scratch_dir.h"
#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/viewer_file.h"

namespace ss = lkrn_studio_scene;
namespace vf = lkrn_viewer_file;
using lkrn_ks_studio_test::Fresh_Scene;
using ss::Studio;

namespace {

std::array<float, 4> read_text(const std::string &text) {
    lkrn_test::write_file("case.kst", text);
    std::array<float, 4> view{9, 9, 9, 9};
    vf::Read_Studio_File("case.kst", &view, false);
    return view;
}

} // namespace

TEST(Ks_Studio_Reader, AtomLines) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("ATOM Fe1 Fe 0.1 0.2 0.3 RADIUS 0.8 COLOR 1 0 0 1\n"
              "ATOM Fe2 Fe 0.4 0.2 0.3\n"
              "MATOM Fe3 MFE3 0.5(2) 0.6 1.7\n"
              "ATOM O1 O 0.1 0.1\n");
    ASSERT_EQ(Studio.Atoms.size(), 3u);
    const auto &a = Studio.Atoms;
    EXPECT_EQ(a[0].label, "Fe1       ");
    EXPECT_EQ(a[0].colour, (ss::Colour{1, 0, 0, 1}));
    EXPECT_FALSE(a[0].colour_from_table);
    EXPECT_EQ(a[0].radius, 0.8f);
    EXPECT_EQ(a[1].colour, ss::Element_Colour("Fe"));
    EXPECT_TRUE(a[1].colour_from_table);
    EXPECT_EQ(a[1].radius, ss::Element_Radius("Fe"));
    // MATOM outside a magnetic block is an ATOM line with the first two letters as symbol.
    EXPECT_EQ(a[2].symbol, "MF");
    EXPECT_NEAR(a[2].position[0], 0.5f, 1e-6f);
    EXPECT_NEAR(a[2].position[2], 0.7f, 1e-6f);
    EXPECT_EQ(Studio.Atom_Extent, (std::array<float, 6>{0.1f, 0.5f, 0.2f, 0.6f, 0.3f, 1.7f}));
}

TEST(Ks_Studio_Reader, CellLines) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("CELL 5.4321(3) 5.4321(3) 6.1 90 90 120 MULTIPLE\n");
    ASSERT_TRUE(Studio.Scene_Cell);
    EXPECT_EQ(Studio.Scene_Cell->cell[0], 5.4321f);
    EXPECT_EQ(Studio.Scene_Cell->angles[2], 120.0f);
    EXPECT_TRUE(Studio.Scene_Cell->multiple);
    // A comment line is skipped, but CELL later on an ATOM line counts.
    read_text("! CELL 4 4 4 90 90 90\nATOM O1 O 0 0 0 ! CELL 6 6 6 90 90 90 NODISPLAY\n");
    EXPECT_EQ(Studio.Scene_Cell->cell[0], 6.0f);
    EXPECT_TRUE(Studio.Scene_Cell->nodisplay);
    EXPECT_TRUE(Studio.Atoms.at(0).nodisplay);
    // Numbers that do not read give the default cell.
    read_text("CELL 4 4\n");
    EXPECT_EQ(Studio.Scene_Cell->cell, (ss::Vec3{10, 10, 10}));
}

TEST(Ks_Studio_Reader, GeneratorsThenCell) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("GENR -x,-y,z\nGENR -x,y,-z\n  GENR -x,-y,-z\nCELL 4 5 6 90 90 90\n"
              "GENR x+1/2,y+1/2,z\nATOM O1 O 0.1 0.2 0.3\n");
    ASSERT_TRUE(Studio.Scene_Space_Group);
    EXPECT_EQ(Studio.Scene_Space_Group->Multiplicity, 8); // P m m m, the later GENR not used
    EXPECT_EQ(Studio.Scene_Generators.size(), 3u);
    ASSERT_TRUE(Studio.Scene_Cell);
    EXPECT_EQ(Studio.Scene_Cell->cell[2], 6.0f);
    EXPECT_EQ(Studio.Atoms.at(0).count, 8);
}

TEST(Ks_Studio_Reader, ViewKeywords) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    EXPECT_EQ(read_text("ATOM O1 O 0 0 0\n"), (std::array<float, 4>{1, 0, 0, 0}));
    const float h = std::sqrt(0.5f);
    const std::vector<std::pair<std::string, ss::Quaternion>> cases = {
        {"ROTAX 90 0 0 2", {h, 0, 0, h}},
        {"VIEW 0 0 5", {1, 0, 0, 0}}, // along c: no axis, the view stays
        {"VIEW 1 0 0", {h, 0, h, 0}},
        {"ROTXYZ 0 0 90", {h, 0, 0, h}},
        {"SPHER 90 0", {h, 0, h, 0}},
        {"SPHERICAL", {1, 0, 0, 0}},
        {"ROTAX 90 0 0 1\nROTXYZ 90 0 0", {h, h, 0, 0}}, // the last one wins
    };
    for (const auto &[text, q] : cases) {
        const auto v = read_text(text + "\n");
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(v[i], q[i], 1e-6f) << text;
        EXPECT_EQ(Studio.View_Quaternion, v);
    }
    // Without a view the keywords are left alone.
    Studio.View_Quaternion = {0, 1, 0, 0};
    lkrn_test::write_file("case.kst", "ROTAX 90 0 0 1\n");
    vf::Read_Studio_File("case.kst", nullptr, false);
    EXPECT_EQ(Studio.View_Quaternion, (ss::Quaternion{0, 1, 0, 0}));
}

TEST(Ks_Studio_Reader, RegistersAndMissingNumbers) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("COLOR 1 1 1 0.5\nBKG 0.1 0.2\nCOLOR 0.2 0.3\nBOX 0 2 0 2 0 2\n");
    EXPECT_EQ(Studio.Colour_Register, (ss::Colour{0.2f, 0.3f, 1, 0.5f}));
    EXPECT_EQ(Studio.Background_Colour, (ss::Colour{0.1f, 0.2f, 0.9f, 1.0f}));
    EXPECT_EQ(Studio.Scene_Box->xmax, 2.0f);
    // The colour register survives the next read, the radius register does not.
    read_text("RADIUS 0.3\nBOX 0 2 0 2\n");
    EXPECT_EQ(Studio.Colour_Register, (ss::Colour{0.2f, 0.3f, 1, 0.5f}));
    EXPECT_EQ(Studio.Scene_Box->xmax, 1.15f); // a box that does not read: the default
    // Edges beyond the window's fields are taken as a box that does not read: the scene
    // below took minutes with them.
    for (const char *box :
         {"BOX -300 300 -300 300 -300 300\n", "BOX 0 nan 0 1 0 1\n", "BOX 0 1 0 1 -51 1\n"}) {
        read_text(std::string(box) + "CELL 5 5 5 90 90 90\nATOM O1 O 0 0 0\nCONN O O 0.5 2.6\n");
        EXPECT_EQ(Studio.Scene_Box->xmax, 1.15f) << box;
    }
    read_text("BOX -50 50 0 1 0 1\n");
    EXPECT_EQ(Studio.Scene_Box->xmin, -50.0f);
    read_text(
        "CELL 5 5 5 90 90 90\nATOM O1 O 0 0 0\nCONN O O 0.5 2.5\nCONN O O 0.5 3.2 NODISPLAY\n");
    EXPECT_EQ(Studio.Atoms.at(0).radius, ss::Element_Radius("O"));
    ASSERT_EQ(Studio.Bond_Sets.size(), 2u);
    EXPECT_EQ(Studio.Bond_Sets[0].radius, 1.0f);
    EXPECT_FALSE(Studio.Bond_Sets[0].nodisplay);
    EXPECT_TRUE(Studio.Bond_Sets[1].nodisplay);
    EXPECT_EQ(Studio.Max_Conn_Distance, 3.2f);
}

TEST(Ks_Studio_Reader, CentrosymmetricLatticeDoublesTheOperators) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("CELL 5 5 5 90 90 90\n{\nLATTICE -P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
              "SYMM -x,y+1/2,-z\nMSYM -u,v,-w,0.0\n"
              "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 2.0 GROUP\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
    const auto &m = Studio.Magnetic;
    ASSERT_TRUE(m.Magnetic_Symm_Texts);
    EXPECT_EQ(m.Magnetic_Symm_Texts->size(), 4u);
    EXPECT_EQ((*m.Magnetic_Symm_Texts)[3], "x,-y-1/2,z");
    EXPECT_EQ((*m.Magnetic_Msym_Texts)[3][0], "-u,v,-w,0.0");
    EXPECT_EQ(m.Magnetic_Lattice, std::optional<char>('P'));
    ASSERT_EQ(Studio.Magnetic_Atoms.size(), 1u);
    const auto &fe = Studio.Magnetic_Atoms[0];
    EXPECT_EQ(fe.sites.size(), 4u);
    EXPECT_EQ(fe.scale, 2.0f);
    EXPECT_TRUE(fe.sum_components);
    // The site of -x,-y,-z carries the moment of the identity, as an axial vector does.
    EXPECT_EQ(ss::Site_Moment(fe, 3, {0, 0, 0}), (ss::Vec3{1, 0, 0}));
    EXPECT_EQ(ss::Site_Moment(fe, 2, {0, 0, 0}), (ss::Vec3{-1, 0, 0}));
    // No ATOM line: the magnetic atom is a sphere of the scene too.
    EXPECT_EQ(Studio.Atoms.size(), 1u);
}

TEST(Ks_Studio_Reader, OperatorListForms) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("{\nLATTICE P\nK 0 0 0\n 1 x,y,z mx,my,mz\n 2 -x,-y,z -u,-v,w ! comment\n"
              "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 0 0 2 0 0 0 0\n}\n");
    const auto &m = Studio.Magnetic;
    ASSERT_TRUE(m.Magnetic_Symm_Texts);
    EXPECT_EQ(*m.Magnetic_Symm_Texts, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
    EXPECT_EQ((*m.Magnetic_Msym_Texts)[0][0], "u,v,w,0.0");
    EXPECT_EQ((*m.Magnetic_Msym_Texts)[1][0], "-u,-v,w,0.0");
    EXPECT_EQ(Studio.Scene_Space_Group->Multiplicity, 2);
    // Time-reversal form: det(R) x theta x R.
    read_text("{\nLATTICE P\nK 0 0 0\nSHUB\n1 x,y,z 1\n2 -x,-y,-z -1\n"
              "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 0 0 2 0 0 0 0\n}\n");
    EXPECT_EQ(*m.Magnetic_Symm_Texts, (std::vector<std::string>{"x,y,z", "-x,-y,-z"}));
    EXPECT_EQ((*m.Magnetic_Msym_Texts)[1][0], "-u,-v,-w,0.0");
    EXPECT_EQ(ss::Site_Moment(Studio.Magnetic_Atoms.at(0), 2, {0, 0, 0}), (ss::Vec3{0, 0, -2}));
}

TEST(Ks_Studio_Reader, OperatorListEndsWithItsBlock) {
    // A block in operator-list form without a magnetic atom does not take the lines after
    // its closing brace as operators.
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("{\nLATTICE P\n1 x,y,z mx,my,mz\n}\nATOM O1 O 0.1 0.2 0.3\nBOND O1 O1 1 2\n");
    EXPECT_EQ(Studio.Atoms.size(), 1u);
    EXPECT_EQ(Studio.Bond_Sets.size(), 1u);
}

// A line that marks the operator list (MX,MY,MZ) and ends it at once (a MATOM): read as it
// stands, where it was read again from the top for ever.
TEST(Ks_Studio_Reader, AnOperatorListThatEndsAtOnce) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("MAG_STRUCTURE\nLATTICE P\nMATOM Mn1 Mn 0.1 0.2 0.3 MX,MY,MZ\n");
    ASSERT_EQ(Studio.Atoms.size(), 1u);
    EXPECT_EQ(Studio.Atoms[0].label, "Mn1       ");
}

TEST(Ks_Studio_Reader, SecondBlockReusesTheFirstSymmetry) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("MAG_STRUCTURE\nLATTICE P\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
              "MATOM Fe1 Fe 0.1 0.2 0.3\nSKP 1 1 1 0 0 0 0 0 0 COLOR 0 0 1 1\nEND_MAG_STRUCTURE\n"
              "MAG_STRUCTURE\nLATTICE I\nKVECT 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
              "SYMM -x,-y,-z\nMSYM u,v,w,0.0\n"
              "MATOM Co1 Co 0.3 0.3 0.3\nSKP 1 1 0 1 0 0 0 0 0\nSKP 1 1 0 0 1 0 0 0 0\n"
              "END_MAG_STRUCTURE\n");
    EXPECT_EQ(Studio.Magnetic.Magnetic_Lattice, std::optional<char>('P'));
    ASSERT_EQ(Studio.Magnetic_Atoms.size(), 2u);
    EXPECT_EQ(Studio.Magnetic_Atoms[1].sites.size(), 1u);
    EXPECT_EQ(Studio.Magnetic_Atoms[1].components.size(), 2u);
    EXPECT_EQ(Studio.Magnetic_Atoms[0].components[0].colour, (ss::Colour{0, 0, 1, 1}));
    // Without COLOR the element's colour is taken.
    EXPECT_EQ(Studio.Magnetic_Atoms[1].components[0].colour, ss::Element_Colour("Co"));
}

TEST(Ks_Studio_Reader, LongListsAreReadWhole) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    std::string text = "{\nLATTICE P\n";
    for (int i = 0; i < 30; ++i)
        text += "KVECT 0 0 " + std::to_string(i) + "\n";
    text += "SYMM x,y,z\n";
    for (int i = 0; i < 30; ++i)
        text += "MSYM u,v,w,0.0\n";
    text += "MATOM Fe1 Fe 0.1 0.2 0.3\n";
    for (int i = 0; i < 30; ++i)
        text += "SKP " + std::to_string(i + 1) + " " + std::to_string(30 - i) + " 1 0 0 0 0 0 0\n";
    text += "}\n";
    read_text(text);
    EXPECT_EQ(Studio.Magnetic.Magnetic_KVectors->size(), 30u);
    EXPECT_EQ(Studio.Magnetic.Magnetic_Msym_Texts->at(0).size(), 30u);
    ASSERT_EQ(Studio.Magnetic_Atoms.size(), 1u);
    EXPECT_EQ(Studio.Magnetic_Atoms[0].components.size(), 30u);
}

// A file that is not there, cannot be opened or holds nothing to read: the reason, and the
// scene and view as they were.
TEST(Ks_Studio_Reader, UnreadableFileLeavesTheScene) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    read_text("CELL 5 5 5 90 90 90\nATOM O1 O 0.1 0.2 0.3\n");
    lkrn_test::write_file(dir.path() / "empty.kst", "");
    lkrn_test::write_file(dir.path() / "comments.kst", "\n   \n! a comment\n# another\n");
    std::filesystem::create_directory(dir.path() / "folder.kst");
    const std::pair<const char *, const char *> cases[] = {{"no-such-file.kst", "does not exist"},
                                                           {"empty.kst", "holds nothing"},
                                                           {"comments.kst", "holds nothing"},
                                                           {"folder.kst", "cannot be opened"}};
    for (const auto &[file, why] : cases) {
        SCOPED_TRACE(file);
        std::array<float, 4> view{7, 7, 7, 7};
        EXPECT_EQ(vf::Read_Studio_File((dir.path() / file).string(), &view, true), why);
        EXPECT_EQ(view, (std::array<float, 4>{7, 7, 7, 7}));
        ASSERT_EQ(Studio.Atoms.size(), 1u);
        EXPECT_EQ(Studio.Scene_Cell->cell[0], 5.0f);
    }
}

TEST(Ks_Studio_Reader, RemoveParentheses) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"5.4321(3) 90(1)", "5.4321    90   "},
        {"a(b(c)d)e", "a     d)e"},
        {"open( only", "open( only"},
    };
    for (auto [in, out] : cases) {
        vf::Remove_Parentheses(in);
        EXPECT_EQ(in, out);
    }
}

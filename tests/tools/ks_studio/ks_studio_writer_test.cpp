// The viewer's save and its listing of the moments, line by line.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "library/runtime/files.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/tools/ks_studio/recording_drawing.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/viewer_file.h"

namespace ss = lkrn_studio_scene;
namespace vf = lkrn_viewer_file;
namespace rt = lkrn_runtime;
using lkrn_ks_studio_test::Fresh_Scene;
using lkrn_test::lines_of;
using ss::Studio;

namespace {

std::vector<std::string> saved(const std::string &file = "saved.kst") {
    vf::Save_Viewer_Scene(file, Studio.View_Quaternion);
    return lines_of(lkrn_test::read_file(file));
}

void read(const std::string &file) {
    std::array<float, 4> view{};
    vf::Read_Studio_File(file, &view, false);
}

std::vector<std::string> listing() {
    EXPECT_EQ(rt::open_text_unit(62), 0);
    vf::Show_Magnetic_Structure(62);
    const auto lines = lines_of(rt::unit_text(62).value_or(""));
    rt::close_unit(62);
    return lines;
}

const std::string Rich_File =
    "BKG 0.1 0.2 0.3 1\n"
    "CELL 5.1 6.2 7.3 90 100 90 MULTIPLE\n"
    "BOX -0.2 1.2 -0.1 1.1 0 1\n"
    "ROTAX 30 0 0 1\n"
    "SPACEG P 1 21/c 1\n"
    "ATOM Fe1 Fe 0.1 0.2 0.3\n"
    "ATOM O1 O 0.3 0.2 0.1 COLOR 0.1 0.2 0.3 1 RADIUS 0.7 NODISPLAY\n"
    "BOND Fe1 O1 1.0 2.5 RADIUS 0.5 COLOR 1 1 0 1\n"
    "CONN Fe O 1.0 2.2\n"
    "{\n"
    "LATTICE P\n"
    "K 0.5 0 0\n"
    "K 0 0 0\n"
    "SYMM x,y,z\nMSYM u,v,w,0.0\nMSYM u,v,w,0.5\n"
    "SYMM -x,y+1/2,-z+1/2\nMSYM -u,v,-w,0.0\nMSYM u,-v,w,0.0\n"
    "MATOM Fe1 Fe 0.1 0.2 0.3 SCALE 1.5 GROUP ENVELOP ENVELOPCOL 0.1 0.2 0.3 0.4 EDGE EDGECOL 1 0 "
    "0 RADIUS 1.5\n"
    "SKP 1 1 1 0 0 0 1 0 0.25 COLOR 0 1 0 1\n"
    "SKP 2 2 0 0 3 0 0 0 0\n"
    "}\n";

} // namespace

TEST(Ks_Studio_Writer, DefaultScene) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    EXPECT_EQ(saved(),
              (std::vector<std::string>{"BKG  0.900  0.900  0.900  1.000",
                                        "ROTAX     0.000  0.00000  0.00000  0.00000", "{", "}"}));
    EXPECT_FALSE(Studio.Save_Error);
}

TEST(Ks_Studio_Writer, LineLayouts) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    lkrn_test::write_file("in.kst", Rich_File);
    read("in.kst");
    const auto lines = saved();
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[0], "BKG  0.100  0.200  0.300  1.000");
    EXPECT_EQ(lines[1],
              "CELL     5.1000    6.2000    7.3000   90.0000  100.0000   90.0000 COLOR  0.500"
              "  0.500  0.500  1.000 MULTIPLE          ");
    EXPECT_EQ(lines[2], "BOX  -0.200   1.200  -0.100   1.100   0.000   1.000");
    EXPECT_EQ(lines[3], "ROTAX    30.000  0.00000  0.00000  1.00000");
    EXPECT_EQ(lines[4], "SPACEG P 1 21/c 1          ");
    EXPECT_EQ(lines[5], "ATOM Fe1       Fe  0.10000  0.20000  0.30000 RADIUS 0.750          ");
    EXPECT_EQ(lines[6], "ATOM O1        O   0.30000  0.20000  0.10000 COLOR 0.100 0.200 0.300 1.000"
                        " RADIUS 0.700 NODISPLAY");
    EXPECT_EQ(lines[7], "BOND Fe1       O1          1.000  2.500 RADIUS  0.500 COLOR 1.000 1.000"
                        " 0.000 1.000          ");
    EXPECT_EQ(lines[8], "CONN Fe        O          1.000 2.200 RADIUS 1.000          ");
    EXPECT_EQ(lines[9], "{");
    EXPECT_EQ(lines[10], "LATTICE P");
    EXPECT_EQ(lines[11], "K   0.5000  0.0000  0.0000");
    EXPECT_EQ(lines[13], "SYMM " + ss::Fit_Text("x,y,z", 80));
    EXPECT_EQ(lines[15], "MSYM " + ss::Fit_Text("u,v,w,0.5", 80));
    EXPECT_EQ(lines[19], "MATOM Fe1       Fe  0.10000  0.20000  0.30000 SCALE  1.50 GROUP ENVELOP "
                         "ENVELOPCOL  0.10 0.20 0.30 0.40 EDGE EDGECOL  1.00 0.00 0.00 1.00 RADIUS "
                         " 1.50          ");
    EXPECT_EQ(lines[20], "SKP   1  1    1.000    0.000    0.000    0.000    1.000    0.000    0.250"
                         " COLOR  0.000 1.000 0.000 1.000");
    EXPECT_EQ(lines.back(), "}");
}

TEST(Ks_Studio_Writer, SavedSceneReadsBackTheSame) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    lkrn_test::write_file("in.kst", Rich_File);
    read("in.kst");
    const auto first = saved("first.kst");
    const auto before = Studio.Magnetic_Atoms.at(0);
    read("first.kst");
    EXPECT_EQ(saved("second.kst"), first);
    // What the comparison of the texts cannot see: the sites and the moments.
    const auto &after = Studio.Magnetic_Atoms.at(0);
    ASSERT_EQ(after.sites.size(), before.sites.size());
    for (std::size_t i = 0; i < after.sites.size(); ++i)
        for (int t = -1; t <= 1; ++t) {
            const auto a = ss::Site_Moment(after, static_cast<int>(i) + 1, {t, 0, 0});
            const auto b = ss::Site_Moment(before, static_cast<int>(i) + 1, {t, 0, 0});
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(a[k], b[k], 1e-5f);
        }
    EXPECT_TRUE(Studio.Atoms.at(1).nodisplay);
    EXPECT_EQ(Studio.Bond_Sets.size(), 2u);
    EXPECT_TRUE(Studio.Bond_Sets[0].own_colour);
    EXPECT_FALSE(Studio.Bond_Sets[1].own_colour);
    EXPECT_EQ(Studio.Bond_Sets[1].groups.at(0).colour1, ss::Element_Colour("Fe"));
}

// Labels that fill their ten columns: the saved line keeps a blank after them, so that every
// atom, magnetic atom and bond set reads back (the symbol ran into the label before, and the
// atom was lost).
TEST(Ks_Studio_Writer, FullWidthLabelsReadBack) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    lkrn_test::write_file("in.kst", "CELL 5 5 5 90 90 90\nSPACEG P 1\n"
                                    "ATOM Fe1_site_a Fe 0.1 0.2 0.3\nATOM O1_apical O 0.3 0.2 0.1\n"
                                    "BOND Fe1_site_a O1_apical 1.0 2.5\n{\nLATTICE P\nK 0 0 0\n"
                                    "SYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe2_site_b Fe 0.5 0.5 0.5\n"
                                    "SKP 1 1 1 0 0 0 0 0 0\n}\n");
    read("in.kst");
    ASSERT_EQ(Studio.Atoms.size(), 2u);
    const auto lines = saved("first.kst");
    EXPECT_EQ(lines[5].substr(0, 24), "ATOM Fe1_site_a Fe  0.10");
    read("first.kst");
    ASSERT_EQ(Studio.Atoms.size(), 2u);
    EXPECT_EQ(Studio.Atoms[1].label, "O1_apical ");
    EXPECT_EQ(Studio.Atoms[0].symbol, "Fe");
    EXPECT_NEAR(Studio.Atoms[0].position[2], 0.3f, 1e-5f);
    ASSERT_EQ(Studio.Bond_Sets.size(), 1u);
    EXPECT_EQ(Studio.Bond_Sets[0].name1, "Fe1_site_a");
    EXPECT_FLOAT_EQ(Studio.Bond_Sets[0].dmax, 2.5f);
    ASSERT_EQ(Studio.Magnetic_Atoms.size(), 1u);
    EXPECT_EQ(Studio.Magnetic_Atoms[0].label, "Fe2_site_b");
    EXPECT_EQ(saved("second.kst"), lines);
}

// A label or symbol quoted with blanks first reads as blank, which no saved line can hold:
// such a line is no atom, so that a save reads back with the atoms it had.
TEST(Ks_Studio_Writer, BlankWordsMakeNoAtom) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    for (const char *atom : {"ATOM Fe1 \"  Fe\" 0.9 0.0 0.9\n", "ATOM \"  \" Fe 0.1 0.2 0.3\n"}) {
        lkrn_test::write_file("in.kst", std::string("CELL 5 5 5 90 90 90\nSPACEG P 1\n") + atom +
                                            "ATOM O1 O 0.3 0.2 0.1\n");
        read("in.kst");
        ASSERT_EQ(Studio.Atoms.size(), 1u) << atom;
        saved("first.kst");
        read("first.kst");
        EXPECT_EQ(Studio.Atoms.size(), 1u) << atom;
    }
}

TEST(Ks_Studio_Writer, GeneratedGroupIsSavedAsItsGenerators) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    lkrn_test::write_file("in.kst", "GENR -x,-y,z\nGENR -x,y+1/2,-z\nATOM O1 O 0.1 0.2 0.3\n");
    read("in.kst");
    auto ops = Studio.Scene_Space_Group->SymopSymb;
    const auto lines = saved();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GENR -x,-y,z"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "GENR -x,y+1/2,-z"), 1);
    read("saved.kst");
    std::sort(ops.begin(), ops.end());
    auto again = Studio.Scene_Space_Group->SymopSymb;
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, ops);
    EXPECT_EQ(Studio.Atoms.at(0).count, 4);
}

namespace {

struct Scene_Summary {
    std::size_t atoms = 0;
    std::vector<std::string> group;
    std::array<float, 6> cell{};
    std::array<float, 6> box{};
};

Scene_Summary summary() {
    Scene_Summary s;
    s.atoms = Studio.Atoms.size();
    s.group = Studio.Scene_Space_Group->SymopSymb;
    std::sort(s.group.begin(), s.group.end());
    if (Studio.Scene_Cell) {
        const auto &c = *Studio.Scene_Cell;
        s.cell = {c.cell[0], c.cell[1], c.cell[2], c.angles[0], c.angles[1], c.angles[2]};
    }
    const auto &b = *Studio.Scene_Box;
    s.box = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    return s;
}

} // namespace

// Keywords are found anywhere in a line, so a name can hold one. Files that name several
// groups, or whose names hold GENR, SPGR, CELL or BOX: the scene takes the last group line
// (and only the first run of GENR lines), and its save reads back with the same atoms, group,
// cell and box.
TEST(Ks_Studio_Writer, NamesHoldingGroupKeywordsReadBack) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    const struct {
        const char *file;
        std::size_t atoms, operators;
    } cases[] = {
        // The first atom line after the generators holds GENR.
        {"GENR -x,-y,-z\nCELL 5 6 7 90 90 90\nATOM genr1 Fe 0.1 0.2 0.3\nATOM O1 O 0.3 0.2 0.1\n",
         2, 2},
        // Generators, then a symbol; a later atom holds GENR.
        {"GENR -x,-y,-z\nSPACEG P 1 21/c 1\nCELL 5 6 7 90 100 90\nATOM O1 O 0.3 0.2 0.1\n"
         "ATOM Genr2 Fe 0.1 0.2 0.3\n",
         2, 4},
        // An atom line that sets the group (P 1: the rest of the line is no symbol), then the
        // symbol and the generators that win.
        {"CELL 5 6 7 90 100 90\nATOM spgr1 Fe 0.1 0.2 0.3\nSPACEG P 1 21/c 1\n", 1, 4},
        {"CELL 5 6 7 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\nBOND spgr O1 1 2\nGENR -x,y+1/2,-z\n", 1,
         2},
        // A symbol the library reads as two operators but names no group: they go back as
        // generators.
        {"CELL 5 6 7 90 90 90\nSPACEG P 1 2\nATOM Fe1 Fe 0.1 0.2 0.3\n", 1, 2},
        // Names that reset the cell and the box before the lines that set them.
        {"ATOM cellbox Fe 0.1 0.2 0.3\nCELL 5 6 7 90 95 90\nBOX -1 1 -1 1 -1 1\n", 1, 1},
    };
    for (const auto &c : cases) {
        lkrn_test::write_file("in.kst", c.file);
        read("in.kst");
        const Scene_Summary first = summary();
        EXPECT_EQ(first.atoms, c.atoms) << c.file;
        EXPECT_EQ(first.group.size(), c.operators) << c.file;
        const auto lines = saved("first.kst");
        ASSERT_FALSE(Studio.Save_Error) << c.file;
        read("first.kst");
        const Scene_Summary again = summary();
        EXPECT_EQ(again.atoms, first.atoms) << c.file;
        EXPECT_EQ(again.group, first.group) << c.file;
        EXPECT_EQ(again.cell, first.cell) << c.file;
        EXPECT_EQ(again.box, first.box) << c.file;
        EXPECT_EQ(saved("second.kst"), lines) << c.file;
    }
}

// Generators that a name holding SPGR would replace, and a name holding GENR that would take
// their place if they came after it: no file holds that scene, and the save says so.
TEST(Ks_Studio_Writer, GroupThatNoSaveHoldsIsRefused) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    const std::string old = "ATOM O1 O 0.1 0.2 0.3\n";
    lkrn_test::write_file("old.kst", old);
    lkrn_test::write_file("in.kst", "ATOM spgr1 Fe 0.1 0.2 0.3\nGENR -x,-y,-z\nCELL 5 5 5 90 90 "
                                    "90\nATOM genr1 O 0.3 0.2 0.1\n");
    read("in.kst");
    ASSERT_EQ(Studio.Atoms.size(), 2u);
    ASSERT_EQ(Studio.Scene_Space_Group->SymopSymb.size(), 2u);
    vf::Save_Viewer_Scene("old.kst", Studio.View_Quaternion);
    EXPECT_TRUE(Studio.Save_Error);
    EXPECT_EQ(Studio.Save_Message,
              " The space group of the scene cannot be saved so that it reads back");
    EXPECT_EQ(lkrn_test::read_file("old.kst"), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

namespace {

// What a read-back scene must keep of its atoms, bond sets, magnetic atoms and view, to the
// saved fields' decimals.
std::vector<std::string> scene_lines() {
    std::vector<std::string> out;
    for (const auto &a : Studio.Atoms)
        out.push_back(rt::write_fmt("(a,a,3f9.5,5f7.3,l2)",
                                    {a.label, a.symbol, a.position[0], a.position[1], a.position[2],
                                     a.colour[0], a.colour[1], a.colour[2], a.colour[3], a.radius,
                                     a.nodisplay}));
    for (const auto &b : Studio.Bond_Sets) {
        const ss::Colour c = b.groups.empty() ? ss::Colour{} : b.groups.front().colour1;
        out.push_back(
            rt::write_fmt("(a,a,7f7.3,2l2)", {b.name1, b.name2, b.dmin, b.dmax, b.radius, c[0],
                                              c[1], c[2], c[3], b.own_colour, b.nodisplay}));
    }
    for (const auto &m : Studio.Magnetic_Atoms)
        out.push_back(rt::write_fmt(
            "(a,a,f6.2,3l2)", {m.label, m.symbol, m.scale, m.sum_components, m.envelope, m.edge}));
    const auto &q = Studio.View_Quaternion;
    const auto &g = Studio.Background_Colour;
    out.push_back(rt::write_fmt(
        "(8f8.4,l2)", {q[0], q[1], q[2], q[3], g[0], g[1], g[2], g[3], Studio.Molecule_Mode}));
    return out;
}

} // namespace

// Names holding keywords whose numbers the reader takes from the first place of the keyword
// in a line (COLOR, RADIUS, SCALE) or that set the view or the background: the save writes
// the line's own numbers before the names and the view and background again at the end, so
// the scene reads back with the colours, radii, scale and view it had.
TEST(Ks_Studio_Writer, NamesHoldingValueKeywordsReadBack) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    const char *cases[] = {
        // Colour and radius of their own; a radius only.
        "CELL 5 5 5 90 90 90\nCOLOR 0.1 0.2 0.3 1 RADIUS 0.7 ATOM color1 Fe 0.1 0.2 0.3\n"
        "RADIUS 0.9 NODISPLAY ATOM Radius2 O 0.3 0.2 0.1\nATOM O3 O 0.5 0.5 0.5\n",
        // Names that read as a view and as a background, after the ones the file gives.
        "CELL 5 5 5 90 90 90\nROTAX 30 0 0 1\nBKG 0.1 0.2 0.3 1\nATOM view1,0,0 Fe 0.1 0.2 0.3\n"
        "ATOM BKG0,0,0,1 O 0.3 0.2 0.1\n",
        // A bond set of its own colour between atoms whose names hold COLOR and RADIUS.
        "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM colour O 0.4 0 0\n"
        "RADIUS 0.5 COLOR 1 1 0 1 BOND Fe1 colour 1.0 2.5\nRADIUS 0.3 BOND radius Fe1 1 2\n",
        // A magnetic atom whose name holds SCALE and RADIUS, with its envelope's edge.
        "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n{\nLATTICE P\nK 0 0 0\nSYMM x,y,z\n"
        "MSYM u,v,w,0.0\nSCALE 1.5 ENVELOP EDGE RADIUS 2 MATOM scale_rad Fe 0.5 0.5 0.5\n"
        "SKP 1 1 1 0 0 0 0 0 0 COLOR 0 1 0 1\n}\n",
    };
    for (const char *c : cases) {
        lkrn_test::write_file("in.kst", c);
        read("in.kst");
        const auto first = scene_lines();
        const auto lines = saved("first.kst");
        ASSERT_FALSE(Studio.Save_Error) << c << Studio.Save_Message;
        read("first.kst");
        EXPECT_EQ(scene_lines(), first) << c;
        EXPECT_EQ(saved("second.kst"), lines) << c;
    }
    // An atom of the table colour whose name holds COLOR reads back with that colour as its own.
    ss::Add_Scene_Atom("xCOLOR", "Fe", {0.2f, 0.2f, 0.2f}, 0.5f, 0.75f, false);
    ASSERT_TRUE(Studio.Atoms.back().colour_from_table);
    const auto first = scene_lines();
    const auto lines = saved("first.kst");
    const auto atom = std::find_if(lines.begin(), lines.end(), [](const std::string &l) {
        return l.find("ATOM xCOLOR") != std::string::npos;
    });
    ASSERT_NE(atom, lines.end());
    EXPECT_EQ(atom->substr(0, 30), "COLOR 0.620 0.310 0.010 1.000 ");
    read("first.kst");
    EXPECT_EQ(scene_lines(), first);
    EXPECT_FALSE(Studio.Atoms.back().colour_from_table);
    EXPECT_EQ(saved("second.kst"), lines);
}

// Names holding a keyword that makes one more object, hides a shown one or changes the whole
// scene: no line holds them, and the save says which and keeps the old file.
TEST(Ks_Studio_Writer, NamesThatNoSaveHoldsAreRefused) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    const std::string old = "ATOM O1 O 0.1 0.2 0.3\n";
    const struct {
        const char *label, *symbol, *named;
    } cases[] = {
        {"BOND1", "Fe", "BOND1 Fe"},         // a bond set "1" to "Fe" from 0.1 to 0.2
        {"poly1", "Fe", "poly1 Fe"},         // a polyhedron round "1"
        {"NODISPLAY1", "O", "NODISPLAY1 O"}, // the shown atom hidden
        {"Molecule", "C", "Molecule C"},     // the crystal read as a molecule
    };
    for (const auto &c : cases) {
        lkrn_test::write_file("old.kst", old);
        lkrn_test::write_file("in.kst", "CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0.1 0.2 0.3\n");
        read("in.kst");
        ss::Add_Scene_Atom(c.label, c.symbol, {0.3f, 0.2f, 0.1f}, 0.5f, 1.0f, false);
        Studio.Save_Error = false;
        vf::Save_Viewer_Scene("old.kst", Studio.View_Quaternion);
        EXPECT_TRUE(Studio.Save_Error) << c.label;
        EXPECT_EQ(Studio.Save_Message,
                  std::string(" A name cannot be saved so that the scene reads back: ") + c.named);
        EXPECT_EQ(lkrn_test::read_file("old.kst"), old);
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(Ks_Studio_Writer, RefusedAndFailedSavesKeepTheOldFile) {
    lkrn_test::Scratch_Dir dir;
    Fresh_Scene scene;
    lkrn_test::write_file("old.kst", "ATOM O1 O 0.1 0.2 0.3\n");
    read("old.kst");
    Studio.Edited_File = (dir.path() / "old.kst").string();
    vf::Save_Viewer_Scene("./old.kst", Studio.View_Quaternion);
    EXPECT_TRUE(Studio.Save_Error);
    EXPECT_EQ(Studio.Save_Message,
              " The file is being edited! Please close the file before saving!");
    EXPECT_EQ(lkrn_test::read_file("old.kst"), "ATOM O1 O 0.1 0.2 0.3\n");

    Studio.Edited_File.clear();
    Studio.Save_Error = false;
    rt::fail_next_write(ENOSPC);
    vf::Save_Viewer_Scene("old.kst", Studio.View_Quaternion);
    EXPECT_TRUE(Studio.Save_Error);
    EXPECT_EQ(Studio.Save_Message, " Error opening the file old.kst");
    EXPECT_EQ(lkrn_test::read_file("old.kst"), "ATOM O1 O 0.1 0.2 0.3\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    Studio.Save_Error = false;
    vf::Save_Viewer_Scene("no-such-folder/new.kst", Studio.View_Quaternion);
    EXPECT_EQ(Studio.Save_Message, " Error opening the file no-such-folder/new.kst");
}

TEST(Ks_Studio_Listing, NoMagneticAtoms) {
    Fresh_Scene scene;
    ss::Set_Magnetic_Symmetry("P", {{0, 0, 0}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1, 1, 1);
    EXPECT_EQ(listing(), (std::vector<std::string>{"No moments found"}));
}

TEST(Ks_Studio_Listing, ComponentsAndTotals) {
    Fresh_Scene scene;
    ss::Set_Scene_Cell({5, 5, 5}, {90, 90, 90});
    ss::Set_Magnetic_Symmetry("P", {{0, 0, 0}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1, 1, 1);
    ss::Add_Magnetic_Atom("Fe1", "Fe", {0.5f, 0.5f, 0.5f}, {1}, {1},
                          {{std::complex<float>(0), 0, 3}}, {0}, {ss::Colour{1, 0, 0, 1}}, 1, false,
                          true, 1);
    const std::string b56(56, ' ');
    EXPECT_EQ(
        listing(),
        (std::vector<std::string>{
            " Magnetic lattice type : P", " ", " Magnetic k-vectors :", "   0.000   0.000   0.000",
            " ", " Symmetry operations :", "SYMM " + ss::Fit_Text("x,y,z", 80),
            ss::Fit_Text("u,v,w,0.0", 80), " ", "Atom : Fe1       Fe", std::string(84, '-'),
            "        x        y        z        Translation    k MSYM     m(a)     m(b)"
            "     m(c)     Mtot",
            "    0.500    0.500    0.500",
            std::string(30, ' ') + ss::Fit_Text("(   0,   0,   0)", 80),
            std::string(46, ' ') + "    1    1    0.000    0.000    3.000",
            b56 + std::string(36, '-'), b56 + "    0.000    0.000    3.000    3.000"}));
}

TEST(Ks_Studio_Listing, SiteAtTheOriginAtEightTranslations) {
    Fresh_Scene scene;
    ss::Set_Magnetic_Symmetry("P", {}, {"x,y,z"}, {{"u,v,w,0.0"}}, 0, 1, 1);
    Studio.Magnetic.Magnetic_KVectors.reset();
    ss::Add_Kvector({0, 0, 0});
    ss::Add_Magnetic_Atom("Fe1", "Fe", {0, 0, 0}, {1}, {1}, {{std::complex<float>(1), 0, 0}}, {0},
                          {ss::Colour{1, 0, 0, 1}}, 1, false, true, 1);
    std::vector<std::string> translations;
    for (const auto &l : listing())
        if (l.size() > 46 && l.substr(30, 1) == "(")
            translations.push_back(l.substr(30, 16));
    EXPECT_EQ(translations,
              (std::vector<std::string>{"(   0,   0,   0)", "(   0,   0,   1)", "(   0,   1,   0)",
                                        "(   0,   1,   1)", "(   1,   0,   0)", "(   1,   0,   1)",
                                        "(   1,   1,   0)", "(   1,   1,   1)"}));
}

// The current-structure records and the frames of the animation file.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/global_opt/current_structure.h"
#include "engine/global_opt/search_listing.h"
#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "search_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace search_test;
namespace gs = lkrn_global_searches;
namespace cs = lkrn_crystallographic_symmetry;

// Returns the lines without their line ends. A file that cannot be opened gives an empty list,
// just like an empty file.
std::vector<std::string> structure_file_lines(const std::string &name) {
    std::ifstream in(name);
    std::vector<std::string> v;
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

TEST(CurrentStructure, MomentPartFromTheIntegerRotation) {
    struct Case {
        const char *op, *line;
    };
    // The translation of the operator must not show up: "-x+1/2,-y,z+1/2" and "-x,-y,z" would give
    // the same line. The rotation is rewritten with u, v, w for x, y, z, and the phase is 0.0.
    const Case cases[] = {
        {"-x+1/2,-y,z+1/2", "MSYM -u,-v,w, 0.0"}, {"x-1/2,y,z", "MSYM u,v,w, 0.0"},
        {"-x+y,-x,z", "MSYM -u+v,-u,w, 0.0"},     {"x,y,z-1/2", "MSYM u,v,w, 0.0"},
        {"y,x-y,-z", "MSYM v,u-v,-w, 0.0"},
    };
    for (const auto &c : cases) {
        cs::Rot3 R{};
        cs::read_xsym(c.op, 1, R);
        EXPECT_EQ(gs::Msym_Line(R), c.line) << c.op;
    }
}

TEST(CurrentStructure, RecordsOfAPhase) {
    lkrn_test::Scratch_Dir dir;
    reset_search_tables();
    sf_test::set_phase_group(1, "P 1");
    sf_test::set_phase_cell(1, {5, 6, 7, 90, 95, 90});
    t::Phase_Symmetry[0].Spg_Symbol = "P 1";
    t::Phase_Header[0].Nat = 2;
    sf_test::Atom_Model a{"Fe1", "fe", {0.125f, 0.5f, -0.25f}};
    sf_test::set_atom(1, a, 1);
    sf_test::Atom_Model b{"O1", "o", {0.0f, 0.75f, 0.1f}};
    sf_test::set_atom(2, b, 1);
    t::Typ[0] = "Fe";
    t::Typ[1] = "O";
    t::Atom_Comment[0] = "# COLOR RED 0.5 BOND Fe1 O1 1.5 2.2";
    t::Atom_Comment[1] = "# conn O1 Fe1 0 2.0 poly O1";
    // The writer sends its records to unit 30, so the test has to open that unit first and close
    // it before reading the file back.
    lkrn_runtime::open_unit(30, "cur.kst");
    gs::Write_Current_Structure(1);
    lkrn_runtime::close_unit(30);
    const auto l = structure_file_lines("cur.kst");
    // Four heading records, two atoms and three note records (BOND, conn, poly) make nine.
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[0], "!Title: Current Structure output by Simulated Annealing");
    EXPECT_EQ(l[1], lkrn_text::fit("SPACEG P 1", 80));
    EXPECT_EQ(l[2], lkrn_text::fit("CELL      5.00000     6.00000     7.00000      90.000      "
                                   "95.000      90.000",
                                   80));
    EXPECT_EQ(l[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
    // Coordinates from columns 17, 29 and 41, two blanks, the display text.
    EXPECT_EQ(l[4],
              "Atom Fe1    Fe  0.12500     0.50000     -0.25000  COLOR  1.00 0.00 0.00 1.00 0.5");
    // A note whose text starts with its drawing keyword has an empty display.
    EXPECT_EQ(l[5], "Atom O1     O   0.00000     0.75000     0.10000");
    // After all atoms, per note: BOND, CONN, POLY, each from its keyword (any
    // case) to the 80th character, blanks kept.
    EXPECT_EQ(l[6], lkrn_text::fit("BOND Fe1 O1 1.5 2.2", 80 - 16));
    // The record runs to column 80 of the note, so it also contains the later poly text, which
    // then gets a record of its own. The widths follow from where the keywords start: 16, 2 and 20
    // characters precede BOND, conn and poly.
    EXPECT_EQ(l[7], lkrn_text::fit("conn O1 Fe1 0 2.0 poly O1", 80 - 2));
    EXPECT_EQ(l[8], lkrn_text::fit("poly O1", 80 - 20));

    // Without atoms even the title and cell records are left out.
    t::Phase_Header[0].Nat = 0;
    lkrn_runtime::open_unit(30, "none.kst");
    gs::Write_Current_Structure(1);
    lkrn_runtime::close_unit(30);
    EXPECT_TRUE(structure_file_lines("none.kst").empty());
}

TEST(AnimationFile, FramesCountAndCellImages) {
    // The count is the product of the two arguments, limited to 9999: 100 * 120 = 12000 is cut, 10
    // * 12 = 120 is not.
    EXPECT_EQ(gs::Frame_Count(100, 120), 9999);
    EXPECT_EQ(gs::Frame_Count(10, 12), 120);
    lkrn_test::Scratch_Dir dir;
    reset_search_tables();
    sf_test::set_phase_group(1, "P 21/c");
    t::Phase_Header[0].Nat = 2;
    sf_test::Atom_Model a{"Fe1", "fe", {0.125f, 0.25f, 0.375f}};
    sf_test::Atom_Model b{"O1", "o", {0.0f, 0.0f, 0.0f}};
    sf_test::set_atom(1, a, 1);
    sf_test::set_atom(2, b, 1);
    t::Typ[0] = "Fe";
    t::Typ[1] = "O";
    // The frame count heads the animation file (Ls2 6).
    t::Ls2[0] = 6;
    t::Search_Conditions.NumTemps = 100;
    t::Search_Conditions.NCyclM = 120;
    // The animation file takes its name from here, which is why anim.snl is read below.
    lkrn_run_globals::Run_File_Names[0] = "anim";
    {
        gs::Annealing_Files f;
        f.open(1);
        f.snl_header(1, 1);
        f.close();
    }
    const auto snl = structure_file_lines("anim.snl");
    ASSERT_GE(snl.size(), 2u);
    EXPECT_EQ(snl[1], "NFRAMES 9999");
    t::Ls2[0] = 0;
    lkrn_runtime::open_unit(31, "x.snl");
    // Two calls on the same open unit give two successive frames; the second one shows what is
    // written once.
    gs::Write_Cell_Atoms(1, 0, 31);
    gs::Write_Cell_Atoms(1, 0, 31);
    lkrn_runtime::close_unit(31);
    const auto l = structure_file_lines("x.snl");
    // Orbits of 4 and 2 positions; labels in the first frame only.
    ASSERT_EQ(l.size(), 2u * (1 + 4 + 2));
    EXPECT_EQ(l[0], "   ");
    EXPECT_EQ(l[1].substr(0, 42), "    0.12500000    0.25000000    0.37500000");
    EXPECT_EQ(l[1].substr(52), "Fe    Fe1       ");
    // The 16 label columns stay as blanks in later frames, so the line length does not change.
    EXPECT_EQ(l[8].substr(52), std::string(16, ' '));
}

} // namespace

// The drawing-program input: both layouts line by line, the label split, the
// centring records and the file name of a two-digit phase.
#include "engine/export/drawing_input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "tests/engine/export/export_files_support.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fx = lkrn_export_test;
namespace ef = lkrn_export_files_test;
using lkrn_drawing_input::Split_Drawing_Label;
using lkrn_drawing_input::Write_Drawing_Input;

// Checks the drawing-program writer by filling the phase tables, choosing a layout through Jvi,
// calling Write_Drawing_Input and reading the .sch file back as lines. The file name joins the run
// name "abc" and the phase number without a separator. The label split is tested apart from the
// fixture, since it works on strings alone, and the last test follows the path where the file
// cannot be opened.
class Drawing_Input_Test : public testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        fx::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "abc";
        ef::install_roles();
    }
};

TEST(Drawing_Label, SplitsElementAndNumber) {
    struct Case {
        const char *label, *element, *number;
    };
    // Element and number together fill four columns in each case. A digit in second place gives a
    // one-letter element and a three-column number, "C12" to "C" and "12 "; otherwise both parts
    // take two columns. A label without a number gets " 1", and "Mn123x" loses what follows "12".
    const Case cases[] = {
        {"O1", "O", "1  "},   {"Fe12", "Fe", "12"}, {"Ox", "Ox", " 1"},     {"O", "O ", " 1"},
        {"Fe1a", "Fe", "1a"}, {"C12", "C", "12 "},  {"Mn123x", "Mn", "12"},
    };
    for (const Case &c : cases) {
        std::string e, n;
        Split_Drawing_Label(c.label, e, n);
        EXPECT_EQ(e, c.element) << c.label;
        EXPECT_EQ(n, c.number) << c.label;
    }
}

TEST_F(Drawing_Input_Test, FirstLayoutOfACentrosymmetricFLattice) {
    // Longer than the 70 characters the TITL record keeps, so the cut is tested.
    const std::string title(80, 'T');
    fx::add_phase(1, title, "F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, "",
                  {{"Na", "NA", 0, 0, 0}, {"Cl", "CL", 0.5f, 0.5f, 0.5f}});
    t::Phase_Header[0].Jvi = 1;
    Write_Drawing_Input(1);
    const auto l = ef::file_lines("abc1.sch");
    ASSERT_GE(l.size(), 8u);
    EXPECT_EQ(l[0], "TITL " + std::string(70, 'T'));
    EXPECT_EQ(l[1], "Remark: F m -3 m            ");
    EXPECT_EQ(l[2], "CELL     5.6400    5.6400    5.6400   90.0000   90.0000   90.0000");
    EXPECT_EQ(l[3], "ATOM Na        0.00000   0.00000   0.00000");
    EXPECT_EQ(l[4], "ATOM Cl        0.50000   0.50000   0.50000");
    // Each row of the operator is written as its translation followed by three matrix elements;
    // the identity comes first.
    EXPECT_EQ(l[5],
              "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1");
    // The first DUPL record stands for the inversion centre, the next three for the F centring
    // translations.
    const std::vector<std::string> tail = {"DUPL  1-X,1-Y,1-Z",
                                           "DUPL X, 1/2+Y, 1/2+Z    ",
                                           "DUPL 1/2+X, Y, 1/2+Z    ",
                                           "DUPL 1/2+X, 1/2+Y, Z    ",
                                           "BOX    0.05  0.05  0.05",
                                           "ADD",
                                           "END"};
    // Stepping back seven lines from the end is valid only if the file has at least that many, so
    // this must stop the test first.
    ASSERT_GE(l.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(l.end() - 7, l.end()), tail) << ef::joined(l);
    // Fm-3m keeps 24 operators once the centre and the centring are taken out.
    EXPECT_EQ(l.size(), 5u + 24u + 7u);
}

TEST_F(Drawing_Input_Test, SecondLayoutOfPhaseTwelve) {
    // The eleven phases before it have no atoms, so phase 12 gets a two-digit number while its
    // atoms are still the first in the tables.
    for (int ph = 1; ph <= 11; ++ph)
        fx::add_phase(ph, "other", "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
    fx::add_phase(12, "Fe oxide", "P 1", {4, 5, 6}, {90, 95, 90}, "",
                  {{"Fe12", "FE", 0.1f, 0.2f, 0.3f}, {"Ox", "O", 0.5f, 0.25f, 0.125f}});
    t::Phase_Header[11].Jvi = 2;
    Write_Drawing_Input(12);
    const auto l = ef::file_lines("abc12.sch");
    // This layout pads the title to 70 columns and puts the atoms after END. They use the split
    // label with a blank between the parts: "Ox" has no number and becomes "Ox  1".
    const std::vector<std::string> want = {
        "TITL Fe oxide" + std::string(62, ' ') + "   P",
        "CELL     4.0000    5.0000    6.0000   90.0000   95.0000   90.0000",
        "SPGR P 1                 ",
        "FORM 4",
        "VIEW 1 0 0",
        "XYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20",
        "OCTA 90 10 2.1 0.1",
        "TETR 109 10 1.7 0.36",
        "SHAD -1 ",
        "BZRR 3.25 !Put here the correct information",
        "PARA 1 1 1 1 1 1 1 3.3",
        "END",
        "Fe 12   0.10000   0.20000   0.30000",
        "Ox  1   0.50000   0.25000   0.12500"};
    EXPECT_EQ(l, want);
}

TEST_F(Drawing_Input_Test, AFailedOpenStopsTheRun) {
    fx::add_phase(1, "x", "P 1", {4, 4, 4}, {90, 90, 90}, "", {});
    t::Phase_Header[0].Jvi = 1;
    std::filesystem::create_directory("abc1.sch"); // a folder where the file should go
    EXPECT_THROW(Write_Drawing_Input(1), lkrn_runtime::Program_Stop);
    // Calling back() on an empty list is undefined, so the test must end here if no message was
    // captured.
    ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
    EXPECT_EQ(lkrn_test::Captured_Messages.back(), " => Error opening file: abc1.sch Unit:18");
}

} // namespace

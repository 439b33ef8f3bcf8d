// The VESTA file: the 25-line layout of a one-pattern run, the structure and
// grid names by pattern count, density kind and magnetic phase, the bound line
// of a BOX note, and bond and polyhedron lines from CONN and POLY notes.
#include "engine/export/vesta_file.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/engine/export/cif_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace lkrn_cif_test;
using lkrn_export_test::Atom_Fixture;

class VestaFile : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        reset_run();
        rg::Run_File_Names[0] = "abc";
        t::Title = "COMM Iron oxide";
        lkrn_export_test::add_phase(
            1, "Fe oxide", "P 1", {5, 5, 5}, {90, 90, 90}, "",
            {Atom_Fixture("Fe1", "FE", 0, 0, 0), Atom_Fixture("O1", "O", 0.5f, 0, 0)});
    }
    Lines write(const std::string &name) {
        EXPECT_TRUE(lkrn_vesta_file::Write_Vesta_File());
        return read_lines(name);
    }
};

TEST_F(VestaFile, OnePatternDefaults) {
    const Lines l = write("abc.vesta");
    const Lines expected = {"#VESTA_FORMAT_VERSION 3.1.9",
                            " ",
                            " ",
                            "CRYSTAL",
                            "TITLE",
                            "  Iron oxide",
                            " ",
                            "IMPORT_STRUCTURE",
                            "abc.cif",
                            " ",
                            "IMPORT_DENSITY 1",
                            "+1.000000E+000 abc.pgrid",
                            " ",
                            "BOUND",
                            "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ",
                            "  0   0   0   0  0",
                            "SBOND",
                            "  0 0 0 0",
                            " ",
                            "STYLE",
                            "MODEL   2  1  0",
                            "SURFS   0  1  1",
                            "SECTS  96  0",
                            "POLYS  0"};
    EXPECT_EQ(l, expected);
}

TEST_F(VestaFile, NamesByPatternsDensityAndMagneticPhase) {
    struct Case {
        int npatt, plot, itypd, cry;
        bool magnetic;
        const char *file, *structure, *grid;
    };
    const Case cases[] = {
        {1, 1, 2, 0, false, "abc.vesta", "abc.cif", "+1.000000E+000 abc_dens.pgrid"},
        {12, 12, 0, 0, false, "abc.vesta", "abc_12.cif", "+1.000000E+000 abc_12.pgrid"},
        {12, 12, 2, 0, false, "abc.vesta", "abc_12.cif", "+1.000000E+000 abc_dens.pgrid"},
        {1, 1, 0, 0, true, "abc3.vesta", "abc3.mcif", "+1.000000E+000 abc.pgrid"},
        // The files the run writes: one magnetic CIF per phase, one CIF of a
        // single-crystal job.
        {2, 2, 0, 0, true, "abc3.vesta", "abc3.mcif", "+1.000000E+000 abc_2.pgrid"},
        {2, 2, 0, 4, false, "abc.vesta", "abc.cif", "+1.000000E+000 abc_2.pgrid"},
    };
    for (const auto &c : cases) {
        lkrn_run_dimensions::Run_Dimensions.NPATT = c.npatt;
        t::Plot_Pattern = c.plot;
        t::Itypdata[0][0] = c.itypd;
        t::Cry = c.cry;
        if (c.magnetic)
            EXPECT_TRUE(lkrn_vesta_file::Write_Vesta_File("p", 3));
        else
            EXPECT_TRUE(lkrn_vesta_file::Write_Vesta_File());
        const Lines l = read_lines(c.file);
        ASSERT_EQ(l.size(), 24u) << c.file;
        EXPECT_EQ(l[8], c.structure) << c.npatt;
        EXPECT_EQ(l[11], c.grid) << c.npatt;
    }
}

// A one-pattern control file's title has no "COMM" keyword: its first four characters were
// cut all the same ("LaMnO3 at 50 K" became "O3 at 50 K"). Only the keyword is dropped.
TEST_F(VestaFile, TitleLosesOnlyTheCommKeyword) {
    const struct {
        const char *title, *line;
    } cases[] = {
        {"COMM Iron oxide", "  Iron oxide"},
        {"COMMIron oxide", "  Iron oxide"},
        {"LaMnO3 at 50 K, NIST BT-1", "  LaMnO3 at 50 K, NIST BT-1"},
        {"MnO", "  MnO"},
        {"Fe", "  Fe"},
        {"", "  "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        t::Title = c.title;
        const Lines l = write("abc.vesta");
        ASSERT_GT(l.size(), 5u);
        EXPECT_EQ(l[5], c.line);
    }
}

TEST_F(VestaFile, BoundBondsAndPolyhedra) {
    // A lower-case box note: characters 5 to 80 of the comment, blanks kept.
    t::Cell_Info[0] = "#box  -0.5 1.5 -0.5 1.5 -0.5 1.5";
    t::Atom_Comment[0] = "#POLY Fe CONN Fe O 0.0 2.5";
    t::Atom_Comment[1] = "# conn O H 0.8 1.1";
    Lines l = write("abc.vesta");
    EXPECT_EQ(l[14], lkrn_text::fit("  -0.5 1.5 -0.5 1.5 -0.5 1.5", 76));
    EXPECT_EQ(l[17], "  1  Fe  O   0.0 2.5  0  1  1  0  1");
    EXPECT_EQ(l[18], "  2  O   H   0.8 1.1  0  1  0  0  1");
    EXPECT_EQ(l[19], "  0 0 0 0");
    EXPECT_EQ(l.back(), "POLYS  1");
    // POLY after CONN is a note of its own, not part of the bond line.
    t::Atom_Comment[0] = "#CONN Fe O 0.0 2.5 POLY Fe";
    t::Atom_Comment[1].clear();
    l = write("abc.vesta");
    EXPECT_EQ(l[17], "  1  Fe  O   0.0 2.5  0  1  1  0  1");
    EXPECT_EQ(l[18], "  0 0 0 0");
    // No atoms in phase 1: an empty bond list.
    t::Phase_Header[0].Nat = 0;
    l = write("abc.vesta");
    EXPECT_EQ(l[17], "  0 0 0 0");
    EXPECT_EQ(l.back(), "POLYS  0");
}

TEST_F(VestaFile, AFileThatCannotBeWrittenIsReported) {
    rg::Run_File_Names[0] = "missing_dir/abc";
    EXPECT_FALSE(lkrn_vesta_file::Write_Vesta_File());
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => The file missing_dir/abc.vesta could not be written completely");
}

} // namespace

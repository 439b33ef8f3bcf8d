// The Fourier-program template and the Superflip and EDMA keyword files of
// phase 1: relative occupancies, the kind of synthesis, the reflection file
// named with the pattern, the composition records and the operator records.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/data_files/scattering_species.h"
#include "engine/driver/run_files.h"
#include "engine/export/charge_flip_inputs.h"
#include "engine/export/fourier_template.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "tests/engine/export/export_files_support.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fx = lkrn_export_test;
namespace ef = lkrn_export_files_test;
namespace cfi = lkrn_charge_flip_inputs;
using lkrn_fourier_template::Write_Fourier_Template;

// Writes the Fourier template and the Superflip and EDMA inputs from hand-filled engine tables and
// compares their lines with fixed text. A test places phase 1 with add_phase, gives its atoms
// occupancy and species with atom(), sets the Fou selector of a pattern, calls the writer and
// reads the file back from the current directory. Composition_Record and Replace_All are also
// checked directly, without a file. The tables and run settings are globals, so SetUp clears or
// resets what the tests rely on.
class Fourier_Inputs_Test : public testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        fx::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "abc";
        lkrn_run_files::Pattern_Suffix_Mode = false;
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        // The leading COMM is not part of the title: the files are expected to show only "Title of
        // the run".
        t::Title = "COMM Title of the run";
        t::Fou.fill(0);
        ef::install_roles();
    }
    // Some tests switch to two patterns; these globals outlive the fixture, so they go back to the
    // single-pattern state even when an assertion ends a test early.
    void TearDown() override {
        lkrn_run_files::Pattern_Suffix_Mode = false;
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
    }
    // Gives atom a (counted from 1) its occupancy in slot 5 and links it to species k, named
    // symbol. Call it after clear_tables, which zeroes slot 5; add_phase leaves that slot alone.
    // Atoms may share a k, but the symbol set last then holds for all of them.
    static void atom(int a, float occ, int k, const std::string &symbol) {
        t::Atom_Param_Table.value(a, 5) = occ;
        // Both patterns get the same species, so a test may write for pattern 1 or 2.
        for (int p = 1; p <= 2; ++p) {
            t::Species_Index[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(a - 1)][0] =
                k;
            lkrn_scattering_species::Scattering_Species_Tables.symbol(p, k) = symbol;
        }
    }
    // Keeps the lines that start with "Atom  ", in file order; rfind from position 0 matches only
    // at the start, so the indented heading about atoms is left out.
    static std::vector<std::string> atom_lines(const std::vector<std::string> &l) {
        std::vector<std::string> out;
        for (const auto &x : l)
            if (x.rfind("Atom  ", 0) == 0)
                out.push_back(x);
        return out;
    }
};

TEST_F(Fourier_Inputs_Test, TemplateOfAMixedSite) {
    fx::add_phase(1, "ph", "P 1", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "FE", 0.1f, 0.2f, 0.3f},
                   {"Co1", "CO", 0.1f, 0.2f, 0.3f},
                   {"O1", "O", 0.5f, 0.5f, 0.5f}});
    atom(1, 0.3f, 1, "FE");
    atom(2, 0.7f, 2, "CO");
    atom(3, 1.0f, 3, "O");
    // With Jbt 0, the negative sign gives the difference synthesis (Fourier Diff) and the
    // magnitude 3 the "h k l   A  B  fo" format.
    t::Fou[0] = -3;
    Write_Fourier_Template(1);
    const auto l = ef::file_lines("abc.inp");
    const std::vector<std::string> want = {
        "  ! Template file to be used with the program FOURIER",
        "  ! Title of the job",
        "Titl   Title of the run",
        "",
        "  ! Cell parameters",
        "Cell      4.0000    5.0000    6.0000   90.0000   90.0000   90.0000",
        "",
        "  ! Atoms in the asymmetric unit ",
        "Atom  Fe1      0.10000   0.20000   0.30000   0.30000",
        "Atom  Co1      0.10000   0.20000   0.30000   0.70000",
        "Atom  O1       0.50000   0.50000   0.50000   1.00000",
        "",
        "  ! Space group symbol",
        "Spgr P 1                 ",
        "",
        "  ! Type of Fourier synthesis ",
        "Fourier Diff ",
        "",
        "  ! Name of the Fourier-reflection file",
        "File  fou abc.fou",
        "",
        "  ! Format of the Fourier-reflection file",
        "Form    h k l   A  B  fo ",
        "",
        "  ! List distances",
        "List   dist  0.6  2.6",
        "",
        "  ! Standard output binary file",
        "File   bin",
        "",
        "  ! Peak search ",
        "Scan   5",
        "",
        "  ! End of file",
        "End "};
    // The whole file is compared, so trailing blanks and empty lines count too.
    EXPECT_EQ(l, want) << ef::joined(l);
    // The same two atoms 0.01 apart are two sites.
    t::Atom_Param_Table.value(2, 1) = 0.11f;
    // Occupancies are relative to the total of the first site. Fe1 and Co1 together made 0.3 + 0.7
    // = 1, which changed nothing; now Fe1 stands alone with 0.3, and Co1 becomes 0.7 / 0.3 =
    // 2.33333.
    Write_Fourier_Template(1);
    EXPECT_EQ(atom_lines(ef::file_lines("abc.inp"))[1],
              "Atom  Co1      0.11000   0.20000   0.30000   2.33333");
}

// Every atom on the first position fills the first site, not the first two alone (Fe 0.3 and
// Co 0.5 made the site 0.8 of itself and every occupancy 1.25 times too large).
TEST_F(Fourier_Inputs_Test, TemplateOfASiteOfThreeAtoms) {
    fx::add_phase(1, "ph", "P 1", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "FE", 0.1f, 0.2f, 0.3f},
                   {"Co1", "CO", 0.1f, 0.2f, 0.3f},
                   {"O1", "O", 0.5f, 0.5f, 0.5f},
                   {"Ni1", "NI", 0.1f, 0.2f, 0.3f}});
    atom(1, 0.3f, 1, "FE");
    atom(2, 0.5f, 2, "CO");
    atom(3, 0.9f, 3, "O");
    // Ni1 is listed after O1, so the sum over the first site has to go on past an atom that lies
    // elsewhere. It is 0.3 + 0.5 + 0.2 = 1, and all four occupancies come out as given.
    atom(4, 0.2f, 4, "NI");
    t::Fou[0] = -3;
    Write_Fourier_Template(1);
    EXPECT_EQ(atom_lines(ef::file_lines("abc.inp")),
              (std::vector<std::string>{"Atom  Fe1      0.10000   0.20000   0.30000   0.30000",
                                        "Atom  Co1      0.10000   0.20000   0.30000   0.50000",
                                        "Atom  O1       0.50000   0.50000   0.50000   0.90000",
                                        "Atom  Ni1      0.10000   0.20000   0.30000   0.20000"}));
}

TEST_F(Fourier_Inputs_Test, KindFormatScanAndPatternNames) {
    struct Case {
        int jbt, fou, nat, npatt, pattern;
        const char *kind, *form, *scan, *file, *inp;
    };
    // Jbt 2 and -3 give a Patterson synthesis for either sign of Fou, while with Jbt 0 a positive
    // Fou gives Fobs and a negative one Diff. Magnitudes 3 and 4 choose the format line; 5 and 6
    // have none, marked by nullptr. The Scan number is the atom count but not below 5: 12 atoms
    // give 12, while 3, 1 and 0 give 5.
    const Case cases[] = {
        {2, 3, 3, 1, 1, "Fourier Patt FOSQ", "Form    h k l   A  B  fo ", "Scan   5",
         "File  fou abc.fou", "abc.inp"},
        {-3, -4, 12, 1, 1, "Fourier Patt FOSQ", "Form    h k l fo fc phase", "Scan  12",
         "File  fou abc.fou", "abc.inp"},
        {0, 5, 1, 2, 2, "Fourier Fobs ", nullptr, "Scan   5", "File  fou abc_2.fou", "abc_2.inp"},
        {0, -6, 0, 1, 1, "Fourier Diff ", nullptr, "Scan   5", "File  fou abc.fou", "abc.inp"},
    };
    for (const Case &c : cases) {
        // Drops the atoms of the case before. Fou is not cleared here, so in the third case Fou[0]
        // still holds -4 and the expected Fobs shows that the entry of pattern 2 is the one read.
        fx::clear_tables();
        std::vector<fx::Atom_Fixture> atoms;
        for (int i = 0; i < c.nat; ++i)
            atoms.push_back({"A" + std::to_string(i + 1), "FE", 0.1f * i, 0.05f, 0.02f});
        fx::add_phase(1, "ph", "P 1", {4, 5, 6}, {90, 90, 90}, "", atoms, c.jbt);
        for (int a = 1; a <= c.nat; ++a)
            atom(a, 1.0f, 1, "FE");
        lkrn_run_dimensions::Run_Dimensions.NPATT = c.npatt;
        // With more than one pattern the names carry the pattern number, as in abc_2.inp and
        // abc_2.fou.
        lkrn_run_files::Pattern_Suffix_Mode = c.npatt > 1;
        t::Fou[static_cast<std::size_t>(c.pattern - 1)] = c.fou;
        Write_Fourier_Template(c.pattern);
        const auto l = ef::file_lines(c.inp);
        EXPECT_TRUE(ef::contains(l, c.kind)) << ef::joined(l);
        EXPECT_TRUE(ef::contains(l, c.scan)) << ef::joined(l);
        EXPECT_TRUE(ef::contains(l, c.file)) << ef::joined(l);
        auto f = std::find(l.begin(), l.end(), "  ! Format of the Fourier-reflection file");
        // Stops the test when the heading is missing, since the checks below read the line after
        // it.
        ASSERT_NE(f, l.end());
        if (c.form)
            EXPECT_EQ(*(f + 1), c.form);
        else
            EXPECT_EQ(*(f + 1), "  ! List distances");
        // A phase without atoms gets no atom section at all, heading included.
        EXPECT_EQ(ef::contains(l, "  ! Atoms in the asymmetric unit "), c.nat > 0);
        // Three of the cases write abc.inp, so a file left behind could hide a writer that wrote
        // nothing.
        std::filesystem::remove(c.inp);
    }
}

TEST_F(Fourier_Inputs_Test, SpecialPositionsCountByTheirMultiplicity) {
    fx::add_phase(1, "ph", "P -1", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "FE", 0, 0, 0}, {"O1", "O", 0.2f, 0.3f, 0.4f}});
    // The origin is an inversion centre of P -1, with multiplicity 1 against 2 for a general
    // position, so 0.5 / (1/2) = 1. Dividing by the bare 0.5 of the first atom would have given O1
    // an occupancy of 2.
    atom(1, 0.5f, 1, "FE"); // full occupation of a site of half the general order
    atom(2, 1.0f, 2, "O");
    t::Fou[0] = 3;
    Write_Fourier_Template(1);
    EXPECT_EQ(atom_lines(ef::file_lines("abc.inp")),
              (std::vector<std::string>{"Atom  Fe1      0.00000   0.00000   0.00000   1.00000",
                                        "Atom  O1       0.20000   0.30000   0.40000   1.00000"}));
}

TEST(Replace_All, CommasBecomeTwoBlanksWithinTheLength) {
    struct Case {
        const char *in, *out;
    };
    // The string keeps its length. In the first case two commas each add one character and use up
    // two of the four trailing blanks; in the third, "x  y  z" has 7 characters and is cut to the
    // 5 of the input.
    const Case cases[] = {
        {"-x+1/2,y,-z    ", "-x+1/2  y  -z  "},
        {"x y z  ", "x y z  "},
        {"x,y,z", "x  y "}, // pushed past the end
        {"x,y,z,", "x  y  "},
    };
    for (const Case &c : cases) {
        std::string s = c.in;
        cfi::Replace_All(s, ",", "  ");
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST_F(Fourier_Inputs_Test, SuperflipAndEdmaFiles) {
    // C m c m, centrosymmetric with four reduced operators: 2 x 2 x 4 x Occ.
    fx::add_phase(1, "ph", "C m c m", {4, 5, 6}, {90, 90, 90}, "",
                  {{"Fe1", "FE", 0, 0, 0}, {"O1", "O", 0, 0.3f, 0.25f}, {"O2", "O", 0.2f, 0, 0}});
    // The factor is 16: Fe 0.5 x 16 = 8, and the two oxygens, which share species 2, are added up
    // as (0.5 + 0.25) x 16 = 12.
    atom(1, 0.5f, 1, "FE");
    atom(2, 0.5f, 2, "O");
    atom(3, 0.25f, 2, "O");
    // Set by hand, so that the factor 2 for the inversion does not depend on the value add_phase
    // derived.
    t::Phase_Symmetry[0].Cen = 2;
    ASSERT_EQ(t::Phase_Symmetry[0].NumOps, 4);
    EXPECT_EQ(cfi::Composition_Record(1), "composition   Fe8  O12");
    // Pattern 2 is written on purpose: abc.spf and edma.input keep their plain names, and only the
    // reflection file named inside, abc_2.fou, carries the number.
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    lkrn_run_files::Pattern_Suffix_Mode = true;
    t::Fou[1] = 7;
    cfi::Write_Charge_Flip_Input(2);
    cfi::Write_Edma_Input(2);
    const auto spf = ef::file_lines("abc.spf");
    // Guards the fixed indices below, which would otherwise read past the end of a short file.
    ASSERT_GE(spf.size(), 46u);
    EXPECT_EQ(spf[0], "# Superflip input file from Kestrand");
    EXPECT_EQ(spf[2], "title  Title of the run");
    EXPECT_EQ(spf[15], "cell     4.0000    5.0000    6.0000   90.0000   90.0000   90.0000");
    EXPECT_EQ(spf[17], "# Space group  C m c m");
    EXPECT_EQ(spf[19], "symmetry");
    EXPECT_EQ(spf[20], "x  y  z" + std::string(41, ' '));
    // All 16 operators of the group, centring and inversion included.
    EXPECT_EQ(spf[36], "endsymmetry");
    // Either operator is accepted; both have 13 characters and so 35 blanks of padding.
    EXPECT_TRUE(ef::contains(spf, "-x+1/2  y  -z" + std::string(35, ' ')) ||
                ef::contains(spf, "-x  y  -z+1/2" + std::string(35, ' ')))
        << ef::joined(spf);
    EXPECT_TRUE(ef::contains(spf, "composition   Fe8  O12"));
    // The .fou records of this output hold Fobs and sigma(F): the file says so.
    EXPECT_EQ(spf[spf.size() - 5], "# Reflection list, as amplitudes (Fobs, sigma(F))");
    // The closing lines are counted from the end, so the check does not depend on how many lines
    // stand before them.
    EXPECT_EQ(spf[spf.size() - 3], "dataformat amplitude sigma");
    EXPECT_EQ(spf[spf.size() - 2], "fbegin  abc_2.fou");
    EXPECT_EQ(spf.back(), "endf");
    const auto edma = ef::file_lines("edma.input");
    const std::vector<std::string> head = {"# EDMA input file from Kestrand",
                                           "",
                                           "title  Title of the run",
                                           "# keywords describing the file output",
                                           "",
                                           "inputfile superflip.xplor",
                                           "outputbase superflip",
                                           "export edma.ins",
                                           "centerofcharge yes",
                                           "composition   Fe8  O12",
                                           "numberofatoms composition",
                                           "plimit 1.5 sigma"};
    // Must hold before the first 12 lines, the length of head, are copied out.
    ASSERT_GE(edma.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(edma.begin(), edma.begin() + 12), head);
    EXPECT_EQ(edma.back(), "endsymmetry");
}

TEST_F(Fourier_Inputs_Test, CompositionNamesAndCounts) {
    fx::add_phase(1, "ph", "P 1", {4, 5, 6}, {90, 90, 90}, "",
                  {{"O1", "O", 0, 0, 0}, {"Fe1", "FE", 0.5f, 0, 0}});
    atom(1, 3.9f, 1, "O2-");
    // Counts are cut to whole numbers, not rounded, but a value just below an integer reaches it:
    // 3.9 gives O3, while 0.9999 gives Fe1. In P 1 the occupancies are not multiplied.
    atom(2, 0.9999f, 2, "FE");
    // An ion is named by its element: "O2-3" read as no count of oxygen.
    EXPECT_EQ(cfi::Composition_Record(1), "composition   O3  Fe1");
    fx::clear_tables();
    fx::add_phase(1, "ph", "P 1", {4, 5, 6}, {90, 90, 90}, "", {});
    // With no atoms there is nothing to count, and the record becomes an example behind the # that
    // also starts the comment lines of these files.
    EXPECT_EQ(cfi::Composition_Record(1), "#composition C62 H46 N14 (cell content !)");
}

} // namespace

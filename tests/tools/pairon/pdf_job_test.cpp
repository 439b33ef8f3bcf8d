// The job file of PAIRON read through Read_Pairon_LKF: blocks, pattern and phase keywords,
// occupancies, formulas, densities and the refusals; the pattern record; the formula
// parser, the supercell atoms and the pair types.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "tests/tools/pairon/pairon_test_util.h"
#include "tools/pairon/pdf.h"

namespace pdf = lkrn_pdf;
namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;

namespace {

// Text unit that stands in for the job listing: the fixture opens it, points Lun_Out at it and
// reads it back through listing().
constexpr int Job_Listing_Unit = 88;

std::string block(const std::string &name) {
    return pairon_test::read_text(pairon_test::Data / (name + ".lkf"));
}

// The text with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string &from, const std::string &to) {
    // The text to replace must occur: find would otherwise return npos and replace would throw
    // std::out_of_range, so a changed data file stops the test instead of letting it run on
    // unaltered input. Only the first match changes, spacing included.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A job of pattern lines, then phase 1 with its keyword lines and a structure block.
std::string job(const std::string &pattern, const std::string &phase,
                const std::string &structure = "two_sites") {
    // Nothing is added between the pieces, so pattern and phase must each end in a newline or be
    // empty. An empty pattern gives a job with no PATTERN line.
    return pattern + "PHASE_1\n" + phase + block(structure);
}

// Fixture for tests that read a whole job. The reader leaves its results in the globals of pdf and
// its error state in sf, so a test has to look at them before its next read.
class Job : public ::testing::Test {
protected:
    // The unit is opened before Lun_Out names it, so no listing line can go to a closed unit.
    void SetUp() override {
        rt::open_text_unit(Job_Listing_Unit);
        pdf::Lun_Out = Job_Listing_Unit;
    }
    // Lun_Out is a global and outlives the fixture; it goes back to 6 so that later tests don't
    // write to the closed unit 88.
    void TearDown() override {
        rt::close_unit(Job_Listing_Unit);
        pdf::Lun_Out = 6;
    }
    // Writes the text as job.lkf in the scratch directory and passes the reader the bare name, so
    // that name must resolve from the current directory while the fixture lives. ok starts as
    // false, so success has to be reported by the reader itself.
    bool read(const std::string &text) {
        lkrn_test::write_file(dir.path() / "job.lkf", text);
        bool ok = false;
        pdf::Read_Pairon_LKF("job", "LKF", ok);
        return ok;
    }
    // A unit without text gives an empty string, so a search in it fails as an ordinary
    // expectation.
    std::string listing() const { return rt::unit_text(Job_Listing_Unit).value_or(""); }
    lkrn_test::Scratch_Dir dir;
    pairon_test::Console_Capture console;
};

// One job text with its expected outcome. check takes no arguments because it looks at the globals
// left by the read just before it.
struct Case {
    std::string name;
    std::string text;
    bool ok;
    std::function<void()> check;
};

// Takes the pattern number as the job file writes it, counted from 1. Zero would wrap to a huge
// index in the cast.
const pdf::PDF_Pattern &pattern(int k) {
    return pdf::Patterns[static_cast<std::size_t>(k - 1)];
}
// The phase number also counts from 1, while pdf::Sites, pdf::Cells and pdf::Super_Atoms are
// indexed from 0 directly in the checks.
const pdf::PDF_Phase &phase(int k) {
    return pdf::Phases[static_cast<std::size_t>(k - 1)];
}

} // namespace

// The cases run one after another in one fixture, so they also show that values of an earlier job
// don't leak into the next one's defaults.
TEST_F(Job, KeywordCases) {
    const std::vector<Case> cases{
        {"no block words", block("two_sites"), true,
         [] {
             // A bare structure block still yields one pattern and one phase, both with default
             // values.
             EXPECT_EQ(pdf::N_Patterns, 1);
             EXPECT_EQ(pdf::N_Phases, 1);
             const pdf::PDF_Pattern &P = pattern(1);
             EXPECT_EQ(P.Radiation, 0);
             EXPECT_EQ(P.Weight, 1.0f);
             EXPECT_EQ(P.Scale, 1.0f);
             EXPECT_EQ(P.Modif_Depth, 0.95f);
             EXPECT_EQ(P.Modif_Width, 10.0f);
             EXPECT_FALSE(P.Use_Qmax || P.Use_Modif);
             EXPECT_EQ(P.Rmin + P.Rstep + P.Rmax, 0.0f);
             EXPECT_EQ(phase(1).Conc, 1.0f);
         }},
        {"two numbers reset the range", job("PATTERN_1\nPDF_RANGE 2.0 0.02\n", ""), true,
         [] {
             // An incomplete PDF_RANGE isn't used in part: 2.0 and 0.02 are dropped and all three
             // values take the defaults.
             EXPECT_EQ(pattern(1).Rmin, 0.1f);
             EXPECT_EQ(pattern(1).Rstep, 0.01f);
             EXPECT_EQ(pattern(1).Rmax, 20.0f);
         }},
        {"lower case and commas", job("PATTERN_1\n   pdf_range 0.5,0.01,30.\n", ""), true,
         [] {
             EXPECT_EQ(pattern(1).Rmin, 0.5f);
             EXPECT_EQ(pattern(1).Rstep, 0.01f);
             EXPECT_EQ(pattern(1).Rmax, 30.0f);
             // Both ends of the range count as points: (30 - 0.5) / 0.01 + 1 = 2951.
             EXPECT_EQ(pattern(1).npts, 2951);
         }},
        {"weights normalised", job("PATTERN_1 1\nPATTERN_2  3\n", ""), true,
         [] {
             // Weights are divided by their sum: 1 / 4 and 3 / 4. The next case leaves out the
             // first weight and gets the same 0.25, so a missing weight counts as 1.
             EXPECT_EQ(pdf::N_Patterns, 2);
             EXPECT_FLOAT_EQ(pattern(1).Weight, 0.25f);
             EXPECT_FLOAT_EQ(pattern(2).Weight, 0.75f);
         }},
        {"weight missing", job("PATTERN_1\nPATTERN_2 3\n", ""), true,
         [] { EXPECT_FLOAT_EQ(pattern(1).Weight, 0.25f); }},
        {"radiation word", job("PATTERN_1\nRADIATION neutrons\nPATTERN_2\nJOBTYPE N\n", ""), true,
         [] {
             // RADIATION and JOBTYPE set the same field, and both the word and the single letter
             // give 1; without either keyword it is 0.
             EXPECT_EQ(pattern(1).Radiation, 1);
             EXPECT_EQ(pattern(2).Radiation, 1);
         }},
        {"Qmax limit", job("PATTERN_1\nQMAX 3.0\nPATTERN_2\nQMAX 3.01\nQMAX 1.0\n", ""), true,
         [] {
             // The limit is exclusive: 3.0 leaves the cut off and 3.01 turns it on. The later QMAX
             // 1.0 replaces the value but doesn't turn the cut off again.
             EXPECT_FALSE(pattern(1).Use_Qmax);
             EXPECT_TRUE(pattern(2).Use_Qmax);
             EXPECT_EQ(pattern(2).Qmax, 1.0f);
         }},
        {"texts and modification",
         job("PATTERN_1\n   TITLE  My Mixed Case\nMODIF\nPDFGETFILE\nPDFFORMAT  gr\n"
             "SCALE_FACTOR 2.5\nBROAD 0.01\nPDF_RANGE 1 0.01 15\n",
             ""),
         true,
         [] {
             // Keywords without arguments fall back to defaults: MODIF keeps depth 0.95 and centre
             // 0, PDFGETFILE takes a standard file name. The title keeps its case although
             // keywords are read in either case.
             const pdf::PDF_Pattern &P = pattern(1);
             EXPECT_EQ(P.Title, "My Mixed Case");
             EXPECT_TRUE(P.Use_Modif);
             EXPECT_EQ(P.Modif_Depth, 0.95f);
             EXPECT_EQ(P.Modif_Centre, 0.0f);
             EXPECT_EQ(P.Filename, "pdf_pattern.dat");
             EXPECT_EQ(P.PDF_Format, "gr");
             EXPECT_EQ(P.Scale, 2.5f);
             EXPECT_EQ(P.Qdamp, 0.0f);
             // Broadening without RCUT gives the largest Rmax.
             EXPECT_EQ(phase(1).Rcut, 15.0f);
         }},
        {"phase keywords",
         job("", "  TITLE  Iron oxide\nSRATIO 0.5\nDELTAS 0.1 0.2\nDNS 0\nDEBUG\n! RCUT 5\n"
                 "PAIRFILE\n"),
         true,
         [] {
             // The RCUT 5 line begins with an exclamation mark and is skipped, or Rcut would be 5
             // below.
             const pdf::PDF_Phase &F = phase(1);
             EXPECT_EQ(F.Title, "Iron oxide");
             EXPECT_EQ(F.Sratio, 0.5f);
             EXPECT_EQ(F.Delta1, 0.1f);
             EXPECT_EQ(F.Delta2, 0.2f);
             EXPECT_EQ(F.Rho0, 0.0f); // DNS 0
             EXPECT_TRUE(F.Debug);
             EXPECT_EQ(F.Debug_Unit, 6);
             EXPECT_EQ(F.Rcut, 0.0f); // a positive delta, but Rmax_All is 0
             EXPECT_TRUE(F.Keep_Pairs);
             EXPECT_EQ(F.Pairs_File, "pdf_pairs.dat");
             // Two sites form three unordered pairs: 1-1, 1-2 and 2-2.
             EXPECT_EQ(F.N_Pair_Types, 3);
         }},
        {"occupancies as read", job("", ""), true,
         [] {
             EXPECT_EQ(pdf::Sites[0].Atom[1].Occ, 1.0f);
             // Each site stands for four atoms in the cell, so the formula shows 4 times the
             // occupancy.
             EXPECT_EQ(phase(1).Chem_Formula, "Fe4.000O4.000");
             // No DNS: the atoms per volume.
             EXPECT_FLOAT_EQ(phase(1).Rho0, 8.0f / 100.0f);
         }},
        {"occupancies from the first site", replaced(job("", ""), "0.50 1.0", "0.50 0.5"), true,
         [] {
             // Only the first site's occupancy was halved. Occupancies are scaled to make the
             // first site 1, so 0.5 and 1.0 become 1 and 2, and the oxygen count doubles to 8.
             EXPECT_EQ(pdf::Sites[0].Atom[0].Occ, 1.0f);
             EXPECT_EQ(pdf::Sites[0].Atom[1].Occ, 2.0f);
             EXPECT_EQ(phase(1).Chem_Formula, "Fe4.000O8.000");
         }},
        {"supercell density",
         replaced(job("", "SUPCEL 2 2 2 Y\n"), "Atom O   O   0.30 0.10 0.20 0.50 1.0\n", ""), true,
         [] {
             // 4 atoms in 100 A^3, the cell doubled along each axis.
             EXPECT_EQ(pdf::Super_Atoms[0].Natoms, 32);
             // Atoms and volume both grow by 8, so the density stays that of the single cell: 32 /
             // 800 = 4 / 100 = 0.04.
             EXPECT_FLOAT_EQ(pdf::Cells[0].CellVol, 800.0f);
             EXPECT_FLOAT_EQ(phase(1).Rho0, 0.04f);
             // Set by the Y that ends the SUPCEL line.
             EXPECT_TRUE(pdf::Write_Super_Atoms);
         }},
        {"the last SUPCEL counts", job("", "SUPCEL 2 2 2 n\nSUPCEL 3 1 1 n\nSUPCEL 2 2\n"), true,
         [] {
             // The third SUPCEL has two numbers and is ignored, so the last complete line stands.
             EXPECT_EQ(phase(1).Supercell, (std::array<int, 3>{3, 1, 1}));
             // Only the first axis is multiplied: 4 x 3 = 12. The volume becomes 300 and the 8
             // atoms become 24.
             EXPECT_FLOAT_EQ(pdf::Cells[0].cell[0], 12.0f);
             EXPECT_FLOAT_EQ(pdf::Cells[0].cell[1], 5.0f);
             EXPECT_EQ(pdf::Super_Atoms[0].Natoms, 24);
             EXPECT_FLOAT_EQ(phase(1).Rho0, 24.0f / 300.0f);
         }},
        {"density from DNS", job("", "DNS 5.7\nCHEM_FORM FeO\n"), true,
         [] {
             // 5.7 g/cm3 of FeO: mean mass (55.847 + 15.9994) / 2 per atom.
             EXPECT_NEAR(phase(1).Rho0, 5.7 * 0.60221 / ((55.847 + 15.9994) / 2), 1e-5);
         }},
    };
    // Expectations here don't end the test, so one failing case doesn't hide the others; the trace
    // adds the case name to each failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.text), c.ok) << sf::ERR_Form_Mess;
        c.check();
    }
}

TEST_F(Job, PhaseConcentrationsNormalisedAfterTheirListing) {
    // The concentrations sum to 1.2, so they become 0.3 / 1.2 = 0.25 and 0.9 / 1.2 = 0.75.
    const std::string text = "PHASE_1 0.3\n  TITLE first\n" + block("two_sites") +
                             "PHASE_2 0.9\n  TITLE second\n" + block("two_sites");
    ASSERT_TRUE(read(text)) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(phase(1).Conc, 0.25f);
    EXPECT_FLOAT_EQ(phase(2).Conc, 0.75f);
    const std::string l = listing();
    // The listing shows the numbers as the file gives them, so these lines have to be written
    // before the division by the sum.
    EXPECT_NE(l.find(" => Concentration of the phase 'first' is  0.30\n"), std::string::npos);
    EXPECT_NE(l.find(" => Concentration of the phase 'second' is  0.90\n"), std::string::npos);
    // Position 0 means that these three lines open the listing. The pattern count is 1 although
    // the job has no PATTERN line.
    EXPECT_EQ(l.find(" => Initial information taken from 'job.lkf' file\n => The number of "
                     "patterns found in the file:  1\n => The number of phases found in the "
                     "file:  2\n"),
              0u);
}

TEST_F(Job, BlockLimits) {
    std::string ten, eleven;
    for (int k = 1; k <= 10; ++k)
        ten += "PATTERN_" + std::to_string(k) + "\n";
    eleven = ten + "PATTERN_11\n";
    // Ten patterns are accepted and the eleventh is refused, which fixes the limit from both
    // sides.
    EXPECT_TRUE(read(job(ten, "")));
    EXPECT_EQ(pdf::N_Patterns, 10);
    EXPECT_FALSE(read(job(eleven, "")));
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many patterns in this file");
    std::string phases;
    // Each phase needs its own structure block, so that the count is what stops the job and not a
    // phase without atoms.
    for (int k = 1; k <= 21; ++k)
        phases += "PHASE_" + std::to_string(k) + "\n" + block("two_sites");
    EXPECT_FALSE(read(phases));
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many phases in this file");
}

TEST_F(Job, RefusedJobsSayWhy) {
    struct Refusal {
        std::string text, message;
    };
    // Cutting at the first Atom keeps the lines before it, so the refusal comes from the empty
    // site list and not from a damaged header.
    std::string no_atoms = block("two_sites");
    no_atoms = no_atoms.substr(0, no_atoms.find("Atom"));
    // Used twice below, because the message depends on the radiation: by default the symbol lacks
    // an atomic number, with RADIATION N it lacks an element entry.
    const std::string unknown = replaced(block("two_sites"), "Atom O   O ", "Atom Q   Xx");
    // In the formula cases the first number counts distinct symbols: FeOCu has 3 against 2 on the
    // site list, while Fe(O)2B can't be parsed and counts as 0.
    const std::vector<Refusal> cases{
        {job("PATTERN_1\nRADIATION electrons\n", ""), "Don't understand the radiation type"},
        {job("", "CHEM_FORM FeOCu\n"),
         "Error: There is a discrepancy in the number of different chemical species."
         "       I've found  3 in chemical formula and  2 on the list in the lkf file."},
        {"PHASE_1\n" + no_atoms, " => Phase 1: no atoms in the phase"},
        // Past 2^23 a coordinate keeps no fraction, and its neighbours' bins overflowed.
        {"PHASE_1\n" + replaced(block("two_sites"), "0.10 0.20 0.30", "0.10 0.20 6.7e33"),
         " => Phase 1: atom Fe: the coordinate 0.670000E+34 keeps no place in the cell"},
        {replaced(job("", ""), "Cell 4 5 5 90 90 90", "Cell 4 5"),
         " => Phase 1: Bad Cell Parameters..."},
        {"PHASE_1\n" + unknown,
         " => Phase 1: the element table has no atomic number for the symbol 'Xx'"},
        // Zero scatterers alone weigh nothing: a mean length of 0 divides every pair.
        {"PATTERN_1\nRADIATION N\nPHASE_1\n" +
             replaced(replaced(block("two_sites"), "Atom Fe  Fe", "Atom Q1  Ze"), "Atom O   O ",
                      "Atom Q2  Ze"),
         " => Phase 1: the mean scattering amplitude for pattern 1 is zero"},
        {"PATTERN_1\nRADIATION N\nPHASE_1\n" + unknown,
         " => Phase 1: the element table has no element for the symbol 'Xx' (atom Q)"},
        {job("PATTERN_1 0.0\n", ""), " => The weights of the patterns sum to zero"},
        {"PHASE_1 0\n" + block("two_sites"), " => The concentrations of the phases sum to zero"},
        {job("", "CHEM_FORM Fe(O)2B\n"),
         "Error: There is a discrepancy in the number of different chemical species."
         "       I've found  0 in chemical formula and  2 on the list in the lkf file."},
    };
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(read(c.text));
        EXPECT_TRUE(sf::ERR_Form);
        // Trailing blanks are dropped and the message is cut to the expected length, so this
        // compares a prefix; a message shorter than expected still fails.
        EXPECT_EQ(std::string(lkrn_text::trim_right(sf::ERR_Form_Mess)).substr(0, c.message.size()),
                  c.message);
    }
}

TEST_F(Job, DisplacementsAndAcentricWarning) {
    // The inner call changes the first 0.50 1.0, so the outer call finds the second site's. The
    // sites get 0.001 and 0.0011.
    const std::string text =
        replaced(replaced(block("two_sites"), "0.50 1.0", "0.001 1.0"), "0.50 1.0", "0.0011 1.0");
    ASSERT_TRUE(read(text));
    // The two values bracket the limit: 0.001 is raised to 0.1, while 0.0011 is kept as read.
    EXPECT_EQ(pdf::Sites[0].Atom[0].Biso, 0.1f);
    EXPECT_EQ(pdf::Sites[0].Atom[1].Biso, 0.0011f);
    // U of the isotropic sites from Biso: U11 = B / 8 pi^2.
    EXPECT_NEAR(pdf::Sites[0].Atom[0].U[0], 0.1 / (8 * std::numbers::pi * std::numbers::pi), 1e-7);
    // An off-diagonal term, zero for an isotropic site in this cell with right angles.
    EXPECT_NEAR(pdf::Sites[0].Atom[0].U[3], 0.0f, 1e-12);
    const std::vector<std::string> out = console.lines();
    EXPECT_NE(std::find(out.begin(), out.end(),
                        " => Warning! Atom Fe has a zero or negative Biso -> changed to Biso=0.1"),
              out.end());
    EXPECT_NE(std::find(out.begin(), out.end(),
                        "    Warning! The space group is acentric, don't forget to fix one of the "
                        "coordinates"),
              out.end());
}

TEST_F(Job, PatternRecordAllocation) {
    pdf::PDF_Pattern P;
    EXPECT_TRUE(P.R.empty() && P.Gobs.empty() && P.Gcalc.empty() && P.Sigma.empty());
    pdf::Allocate_PDF_Pattern(P, 901);
    EXPECT_EQ(P.npts, 901);
    EXPECT_EQ(P.Sigma.size(), 901u);
    // A marker: after the next allocation it must read 0, which shows that old values are cleared
    // and not carried over.
    P.Gcalc[3] = 2.0f;
    pdf::Allocate_PDF_Pattern(P, 11);
    EXPECT_EQ(P.R.size(), 11u);
    EXPECT_EQ(P.Gcalc[3], 0.0f);
    pdf::Allocate_PDF_Pattern(P, 0);
    // A zero size is recorded in npts and reported on the console, but the arrays keep their 11
    // points.
    EXPECT_EQ(P.npts, 0);
    EXPECT_EQ(P.Gobs.size(), 11u);
    P.npts = 5;
    // Without a size the call takes npts from the record, so npts has to be set first.
    pdf::Allocate_PDF_Pattern(P);
    EXPECT_EQ(P.Gobs.size(), 5u);
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"    Attempt to allocate PDF_Pattern with 0-dimension "}));
}

namespace {

// Symbols are two characters wide, so one-letter elements carry a trailing blank. distinct counts
// different symbols, not entries.
struct Formula_Case {
    std::string formula;
    std::vector<std::pair<std::string, float>> entries;
    int distinct;
};

// Returns the first n entries as pairs. A refused formula sets n to 0 and so gives an empty list.
// The capacity of 20 is that of the fixed arrays.
std::vector<std::pair<std::string, float>> parse(const std::string &f, int *distinct = nullptr) {
    std::array<std::string, 20> s;
    std::array<float, 20> c{};
    int n = -1;
    pdf::Parse_Chemical_Formula(f, s, c, &n, distinct);
    std::vector<std::pair<std::string, float>> out;
    for (int i = 0; i < n; ++i)
        out.emplace_back(s[static_cast<std::size_t>(i)], c[static_cast<std::size_t>(i)]);
    return out;
}

} // namespace

TEST(PdfFormula, ElementsGroupsAndCounts) {
    // A group's factor multiplies each count inside it: in Ca3(PO4)2 oxygen gets 4 x 2 = 8.
    // Repeated elements aren't merged, so Fe2O3(FeO) has four entries but two distinct symbols. A
    // blank between elements becomes an entry of its own, and a count is read from at most six
    // characters, 1.2345.
    const std::vector<Formula_Case> cases{
        {"BaTiO3", {{"Ba", 1}, {"Ti", 1}, {"O ", 3}}, 3},
        {"Ca3(PO4)2", {{"Ca", 3}, {"P ", 2}, {"O ", 8}}, 3},
        {"Mg(OH)2", {{"Mg", 1}, {"O ", 2}, {"H ", 2}}, 3},
        {"(SiO2)3", {{"Si", 3}, {"O ", 6}}, 2},
        {"Fe2O3(FeO)", {{"Fe", 2}, {"O ", 3}, {"Fe", 1}, {"O ", 1}}, 2},
        {"Ni0.5Mg0.5O", {{"Ni", 0.5f}, {"Mg", 0.5f}, {"O ", 1}}, 3},
        {"2(H2O)", {{"H ", 2}, {"O ", 1}}, 2},
        {"Ba Ti O3", {{"Ba", 1}, {"  ", 1}, {"Ti", 1}, {"  ", 1}, {"O ", 3}}, 4},
        {"O1.2345678", {{"O ", 1.2345f}}, 1},
        {"Al2(SO4)3", {{"Al", 2}, {"S ", 3}, {"O ", 12}}, 3},
    };
    for (const Formula_Case &c : cases) {
        // Starts at -1, a value no count can have, so a parser that left it unset would show.
        int d = -1;
        EXPECT_EQ(parse(c.formula, &d), c.entries) << c.formula;
        EXPECT_EQ(d, c.distinct) << c.formula;
    }
}

TEST(PdfFormula, RefusedFormulas) {
    pairon_test::Console_Capture console;
    // One H and nineteen more behind opening brackets make exactly 20 entries, the full capacity.
    // The brackets are never closed, and the formula is still accepted.
    std::string twenty = "H";
    for (int k = 1; k < 20; ++k)
        twenty += "(H";
    EXPECT_EQ(parse(twenty).size(), 20u);
    EXPECT_TRUE(parse("((H)2B)3").empty()); // the word 2B is no number
    EXPECT_TRUE(parse("O.").empty());
    // 21 entries over words of at most 20.
    EXPECT_TRUE(parse("HHHHHHHHHH(HHHHHHHHHHH)").empty());
    std::array<std::string, 20> s;
    std::array<float, 20> c{};
    // Both start at -1 so that the zeros below must come from the call. This direct call has 21
    // symbols and gets the length message instead of the general one.
    int n = -1, d = -1;
    pdf::Parse_Chemical_Formula(twenty + "(H", s, c, &n, &d);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(d, 0);
    // The messages come in call order, and the accepted formula with 20 entries adds none.
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{" Invalid chemical formula: ((H)2B)3",
                                        " Invalid chemical formula: O.",
                                        " Invalid chemical formula: HHHHHHHHHH(HHHHHHHHHHH)",
                                        " Formula is too long! Limited to  20 elements"}));
}

TEST(PdfFormula, SimpleFormulaConsumesItsText) {
    std::array<std::string, 2> s;
    std::array<float, 2> c{};
    int n = 0;
    // A named string, because the parser changes it in place.
    std::string f = "SiO2Al3";
    pdf::Parse_Simple_Formula(f, s, c, n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(s[1], "O ");
    EXPECT_EQ(c[1], 1.0f); // its count follows the last symbol the capacity allows
    // The text read is removed from the front and blanks fill the end, so the length stays 7: SiO
    // is gone and the count 2 is left unread.
    EXPECT_EQ(f, "2Al3   ");
}

namespace {

// Sites and the group of a structure block, read as the job reader reads them.
struct Structure {
    pdf::Cell_Type cell;
    pdf::Space_Group_Type spg;
    pdf::Atom_List_Type sites;
    // EXPECT and not ASSERT, since a fatal assertion returns from its function and can't be used
    // in a constructor.
    explicit Structure(const std::string &name) {
        sf::File_List_Type lines;
        sf::Read_Structure_File(std::string(pairon_test::Data / (name + ".lkf")), cell, spg, sites,
                                "LKF", 1, nullptr, &lines);
        EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    }
};

} // namespace

TEST(PdfSupercell, ImagesInTheCentredBoxAndTheirCells) {
    Structure p1("p1_site");
    pdf::PDF_Phase F;
    F.Supercell = {1, 1, 1};
    pdf::Atom_List_Type out;
    std::vector<int> parents;
    pdf::Generate_Supercell_Atoms(p1.sites, p1.spg, p1.cell, F, out, &parents);
    ASSERT_EQ(out.Natoms, 1);
    // Coordinates are brought into a box centred on the origin, so they can be negative.
    EXPECT_EQ(out.Atom[0].X[0], -0.25f);
    EXPECT_EQ(out.Atom[0].Label, "Cu_001_000000");
    F.Supercell = {2, 1, 1};
    pdf::Generate_Supercell_Atoms(p1.sites, p1.spg, p1.cell, F, out, &parents);
    ASSERT_EQ(out.Natoms, 2);
    // Positions are fractions of the supercell: -0.25 / 2 = -0.125 for the first cell and (-0.25 +
    // 1) / 2 = 0.375 for the second.
    EXPECT_EQ(out.Atom[0].X[0], -0.125f);
    EXPECT_EQ(out.Atom[1].X[0], 0.375f);
    // Parents are site numbers from 1, one for each image; both images come from the single site.
    // The second call replaces the earlier contents of out and parents.
    EXPECT_EQ(parents, (std::vector<int>{1, 1}));

    Structure cubic("one_site_cubic");
    F.Supercell = {2, 2, 2};
    pdf::Generate_Supercell_Atoms(cubic.sites, cubic.spg, cubic.cell, F, out);
    ASSERT_EQ(out.Natoms, 8);
    EXPECT_EQ(out.Atom[0].Label, "Cu_001_000000");
    // The label ends in two digits per axis for the cell, and the last axis runs fastest.
    EXPECT_EQ(out.Atom[1].Label, "Cu_001_000001");
    EXPECT_EQ(out.Atom[7].Label, "Cu_001_010101");
    // Index 5 is cell 1 0 1, shifted by half of the doubled axes. The value 0.5 stays at the upper
    // edge of the box and isn't folded to -0.5.
    EXPECT_EQ(out.Atom[5].X, (lkrn_vec3::Vec3{0.5f, 0.0f, 0.5f}));
    for (int i = 0; i < 8; ++i) {
        // Images are listed one by one, so each stands for a single atom.
        EXPECT_EQ(out.Atom[static_cast<std::size_t>(i)].Mult, 1);
        EXPECT_FLOAT_EQ(out.Atom[static_cast<std::size_t>(i)].Occ, 1.0f);
    }
}

TEST(PdfSupercell, ImageTensorsEqualCctbx) {
    Structure nac("nac_xray");
    // As the job reader leaves them: U_ij.
    for (pdf::Atom_Type &a : nac.sites.Atom)
        a.U = lkrn_crystal_metrics::convert_betas_u(a.U, nac.cell);
    pdf::PDF_Phase F;
    F.Supercell = {1, 1, 1};
    pdf::Atom_List_Type out;
    pdf::Generate_Supercell_Atoms(nac.sites, nac.spg, nac.cell, F, out);
    ASSERT_EQ(out.Natoms, 84);
    std::vector<std::vector<double>> ref;
    for (const std::string &l : pairon_test::file_lines(pairon_test::Data / "nac_p1.txt")) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream in(l);
        std::string label;
        // Three coordinates followed by six tensor terms.
        std::vector<double> v(9);
        in >> label;
        for (double &x : v)
            in >> x;
        ref.push_back(v);
    }
    ASSERT_EQ(ref.size(), 84u);
    int matched = 0;
    for (const pdf::Atom_Type &a : out.Atom)
        for (const std::vector<double> &r : ref) {
            bool same = true;
            for (std::size_t k = 0; k < 3; ++k) {
                const double d = a.X[k] - r[k];
                // Removing the nearest whole number compares positions modulo the cell, since the
                // two lists may choose different images: -0.25 and 0.75 differ by 1 and count as
                // equal.
                same = same && std::fabs(d - std::round(d)) < 1e-5;
            }
            if (!same)
                continue;
            ++matched;
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(a.U[k], r[3 + k], 2e-7) << a.Label << " U" << k;
        }
    // The inner loop doesn't stop at a match, so a missing partner lowers this total and a double
    // one raises it.
    EXPECT_EQ(matched, 84);
}

TEST_F(Job, PairTypesAndTheirAmplitudes) {
    ASSERT_TRUE(read(job("PATTERN_1\nRADIATION X\nPATTERN_2\nRADIATION N\n", "", "three_sites")));
    pdf::Sites[0].Atom[0].Label = "ABCDEFGHIJ";
    pdf::Sites[0].Atom[1].Label = "KLMNOPQRST";
    // Has to run again, because the labels were changed after the job was read and the pair labels
    // are built from them.
    pdf::Set_Pair_Scattering();
    const pdf::Pair_Type_Set &X = pdf::Pair_Types(0, 0);
    const pdf::Pair_Type_Set &N = pdf::Pair_Types(1, 0);
    ASSERT_EQ(X.Amp.size(), 6u);
    // Types are numbered from 1 along the upper triangle, and i-j shares its type with j-i. Type
    // 3, index 2 in Amp, B and Label, is therefore the pair of sites 1 and 3.
    const int expected[3][3] = {{1, 2, 3}, {2, 4, 5}, {3, 5, 6}};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            EXPECT_EQ(X.Type_Of(i, j), expected[i][j]);
    // Pair labels are cut at 20 characters: 10 + 1 + 9, so the second name loses its last letter.
    EXPECT_EQ(X.Label[0], "ABCDEFGHIJ-ABCDEFGHI");
    EXPECT_EQ(X.Label[1], "ABCDEFGHIJ-KLMNOPQRS");
    EXPECT_EQ(X.Label[5], "O2-O2");
    // Fe4 O8: <Z> = (26 + 2 x 8) / 3 = 14; <b> from the element table's lengths.
    EXPECT_EQ(X.B[2][0], 26.0f);
    EXPECT_EQ(X.B[2][1], 8.0f);
    // The product of the pair's amplitudes over the squared mean: 208 / 196, about 1.061.
    EXPECT_FLOAT_EQ(X.Amp[2], 26.0f * 8.0f / 14.0f / 14.0f);
    // Taken from the like pairs 1-1 and 3-3, so the expected value doesn't rest on the entry of
    // the mixed pair under test.
    const float bfe = N.B[0][0], bo = N.B[5][0];
    // Four Fe to eight O reduces to weights 1 and 2.
    const float avg = (bfe + 2 * bo) / 3;
    EXPECT_FLOAT_EQ(N.Amp[2], bfe * bo / avg / avg);
    // Each pattern keeps its own amplitudes for the same pair, according to its radiation.
    EXPECT_NE(N.Amp[2], X.Amp[2]);
}

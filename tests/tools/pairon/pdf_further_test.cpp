// The PDF module's further operations: the job-file writer and its round trip, Gaussian
// sums and sine transforms against numpy, supercell lists and pair tensors against cctbx,
// translations and code unpacking, and the update of G(r) from the distance shells.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/tools/pairon/pairon_test_util.h"
#include "tools/pairon/pdf.h"

namespace pdf = lkrn_pdf;
namespace rt = lkrn_runtime;
namespace sf = lkrn_structure_files;
using pairon_test::Data;

namespace {

// The listing and the job file are memory units with numbers of their own, so neither text mixes
// with the console lines that the fixture catches on unit 6.
constexpr int Listing_Unit = 88;
constexpr int Job_Unit = 89;

// A job read in a scratch folder, with the listing and the console in memory.
class Module : public ::testing::Test {
protected:
    // The records of the PDF module are globals that outlive a test, and so is the listing unit.
    // It is pointed at memory here and set back to 6 in TearDown, so that a later test does not
    // write to a closed unit.
    void SetUp() override {
        rt::open_text_unit(Listing_Unit);
        pdf::Lun_Out = Listing_Unit;
    }
    void TearDown() override {
        rt::close_unit(Listing_Unit);
        pdf::Lun_Out = 6;
    }
    // An empty edit_from leaves the job as it stands. Otherwise its first occurrence is replaced,
    // and it must be in the text: find would give npos and replace would throw std::out_of_range.
    void read_fixture(const std::string &name, const std::string &edit_from = {},
                      const std::string &edit_to = {}) {
        std::string text = pairon_test::read_text(Data / (name + ".lkf"));
        if (!edit_from.empty())
            text.replace(text.find(edit_from), edit_from.size(), edit_to);
        read_text(text);
    }
    // This member hides pairon_test::read_text, which is why the tests name the namespace when
    // they want a file's contents. A failed ASSERT_TRUE returns from this function alone; the
    // calling test goes on, with whatever the module then holds.
    void read_text(const std::string &text, const std::string &code = "job") {
        lkrn_test::write_file(dir.path() / (code + ".lkf"), text);
        bool ok = false;
        pdf::Read_Pairon_LKF(code, "LKF", ok);
        ASSERT_TRUE(ok) << sf::ERR_Form_Mess;
    }
    // Job_Lines written back with the current records.
    std::vector<std::string> written() {
        // The unit is opened anew for each call, so the text returned holds one writing and not
        // those before it. A job must have been read first, as the writer works from the module's
        // global records, and the text is fetched while the unit is still open.
        rt::open_text_unit(Job_Unit);
        pdf::Lun_Job_Out = Job_Unit;
        pdf::Write_Pairon_LKF();
        const std::string t = rt::unit_text(Job_Unit).value_or("");
        rt::close_unit(Job_Unit);
        return lkrn_test::lines_of(t);
    }
    // The grid of pattern 1 as the program prepares it.
    static void grid(pdf::PDF_Pattern &P) {
        // The quotient is rounded, not cut, because in single precision it can fall just below a
        // whole number and lose the last point. The 1 counts both ends: 1 to 20 in steps of 0.01
        // gives 1900 + 1 = 1901 points.
        const int n = static_cast<int>(std::lround((P.Rmax - P.Rmin) / P.Rstep)) + 1;
        pdf::Allocate_PDF_Pattern(P, n);
        // Each radius comes from its index, not from adding the step to the one before, so
        // rounding errors do not pile up along the grid.
        for (int i = 0; i < n; ++i)
            P.R[static_cast<std::size_t>(i)] = P.Rmin + static_cast<float>(i) * P.Rstep;
    }
    // Members are destroyed in reverse order, after TearDown: the console gives unit 6 back first,
    // then the scratch folder goes.
    lkrn_test::Scratch_Dir dir;
    pairon_test::Console_Capture console;
};

// Whole lines are compared, so leading blanks and the column widths of the numbers are part of
// what is checked.
bool has(const std::vector<std::string> &lines, const std::string &l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
}

} // namespace

TEST_F(Module, WriterRecords) {
    read_fixture("roundtrip");
    const std::vector<std::string> out = written();
    ASSERT_GE(out.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4),
              (std::vector<std::string>{"", "! Patterns and general info block", "",
                                        "PATTERN_01    0.25"}));
    // The list holds patterns, phases and the fit block together. It tests presence, not order;
    // the order of the first four lines is checked above and that of the fit block below.
    for (const std::string l : {"PATTERN_02    0.75",
                                "TITLE  first pattern",
                                "   RADIATION N",
                                "PDF_RANGE      0.5000    0.0050 1000.0000",
                                "SCALE_FACTOR    1.250000",
                                "DAMP    0.030000",
                                "BROAD    0.020000",
                                "QMAX   25.000000",
                                "MODIF      0.900000    8.000000    0.500000",
                                "   PDFGETFILE obs.gr",
                                "   PDFFORMAT pdfgui",
                                "gvary scalef",
                                "! Phases info block",
                                "PHASE_01      0.250000",
                                "PHASE_02      0.750000",
                                "TITLE iron oxide",
                                "   SUPCEL 2 1 1 N",
                                "DELTAS      0.100000    0.500000",
                                "DNS      5.700000",
                                "CHEM_FORM  FeO",
                                "   RCUT 4.0",
                                "   SRATIO 0.7",
                                "gvary delta1",
                                "   PAIRFILE cu_pairs.lst",
                                "   VARY x",
                                "! Fit info block",
                                "   DEBUG cu.dbg"})
        EXPECT_TRUE(has(out, l)) << l;
    // The fit block holds only the lines no pass handles.
    const auto fit = std::find(out.begin(), out.end(), "! Fit info block");
    EXPECT_EQ(std::vector<std::string>(fit, out.end()),
              (std::vector<std::string>{"! Fit info block", "", "   DEBUG cu.dbg"}));
    // The first four characters are put in upper case so that the keyword is caught however it is
    // written. Blank lines are no problem, since substr from 0 is valid on an empty string.
    for (const std::string &l : out)
        EXPECT_NE(lkrn_text::upper(l.substr(0, 4)), "BETA") << l;
    // The enlarged cell goes back as read: its SUPCEL line enlarges it again.
    const auto cell = std::find_if(out.begin(), out.end(),
                                   [](const std::string &l) { return l.rfind("Cell ", 0) == 0; });
    ASSERT_NE(cell, out.end());
    std::istringstream in(cell->substr(5));
    float a = 0, b = 0;
    in >> a >> b;
    // The first phase has SUPCEL 2 1 1. Were its a written as enlarged, 8 instead of 4, the next
    // reading would double it again to 16.
    EXPECT_EQ(a, 4.0f);
    EXPECT_EQ(b, 5.0f);
}

TEST_F(Module, WriterKeywordsAndRefinementLines) {
    // Keywords are given in both cases and with a leading blank. The GFIX line takes back the
    // XFRACT of the GVARY line before it, and the VARY line stands under the pattern, not under a
    // phase.
    read_text("PATTERN_1\n damp 0.03\n GVARY SCALEF XFRACT CELL\n GFIX XFRACT\n VARY x\n"
              "RADIATION x\nPHASE_1\n" +
              pairon_test::read_text(Data / "two_sites.lkf"));
    const std::vector<std::string> out = written();
    EXPECT_TRUE(has(out, "DAMP    0.030000"));
    // The match is exact, so neither XFRACT, cancelled by GFIX, nor CELL may follow scalef on this
    // line.
    EXPECT_TRUE(has(out, "gvary scalef"));
    EXPECT_FALSE(has(out, "gfix"));
    EXPECT_FALSE(has(out, " VARY x"));
    EXPECT_TRUE(has(out, "RADIATION x"));
    // No DNS line in, none out.
    for (const std::string &l : out)
        EXPECT_NE(l.rfind("DNS", 0), 0u) << l;
}

TEST_F(Module, WrittenJobReadsBackEveryField) {
    read_fixture("roundtrip");
    // Full copies are needed: the second reading refills the same global lists, and references
    // would end up comparing the new records with themselves.
    const std::vector<pdf::PDF_Pattern> patterns = pdf::Patterns;
    const std::vector<pdf::PDF_Phase> phases = pdf::Phases;
    const std::vector<pdf::Cell_Type> cells = pdf::Cells;
    const std::vector<pdf::Space_Group_Type> groups = pdf::SpGroups;
    const std::vector<pdf::Atom_List_Type> sites = pdf::Sites;
    std::string text;
    for (const std::string &l : written())
        text += l + "\n";
    // The second job has a name of its own, so the written text goes to job_new.lkf beside the
    // first file.
    read_text(text, "job_new");
    ASSERT_EQ(pdf::Patterns.size(), 2u);
    ASSERT_EQ(pdf::Phases.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const pdf::PDF_Pattern &a = patterns[k], &b = pdf::Patterns[k];
        EXPECT_EQ(b.Title, a.Title);
        EXPECT_EQ(b.Filename, a.Filename);
        EXPECT_EQ(b.PDF_Format, a.PDF_Format);
        EXPECT_EQ(b.npts, a.npts);
        EXPECT_EQ(b.Radiation, a.Radiation);
        EXPECT_EQ(b.Weight, a.Weight);
        EXPECT_EQ(b.Modif_Depth, a.Modif_Depth);
        EXPECT_EQ(b.Modif_Width, a.Modif_Width);
        EXPECT_EQ(b.Modif_Centre, a.Modif_Centre);
        EXPECT_EQ(b.Qbroad, a.Qbroad);
        EXPECT_EQ(b.Qdamp, a.Qdamp);
        EXPECT_EQ(b.Qmax, a.Qmax);
        EXPECT_EQ(b.Rmin, a.Rmin);
        EXPECT_EQ(b.Rmax, a.Rmax);
        EXPECT_EQ(b.Rstep, a.Rstep);
        EXPECT_EQ(b.Scale, a.Scale);
        EXPECT_EQ(b.Use_Qmax, a.Use_Qmax);
        EXPECT_EQ(b.Use_Modif, a.Use_Modif);

        const pdf::PDF_Phase &f = phases[k], &g = pdf::Phases[k];
        EXPECT_EQ(g.Title, f.Title);
        EXPECT_EQ(g.Pairs_File, f.Pairs_File);
        EXPECT_EQ(g.Debug_File, f.Debug_File);
        EXPECT_EQ(g.Chem_Formula, f.Chem_Formula);
        EXPECT_EQ(g.N_Pair_Types, f.N_Pair_Types);
        EXPECT_EQ(g.Debug_Unit, f.Debug_Unit);
        EXPECT_EQ(g.Supercell, f.Supercell);
        // EXPECT_FLOAT_EQ, which allows four units in the last place, serves the values that may
        // differ by a rounding after the trip through decimal text; the fields under EXPECT_EQ
        // must come back bit for bit.
        EXPECT_FLOAT_EQ(g.Conc, f.Conc);
        EXPECT_EQ(g.Dens, f.Dens);
        EXPECT_FLOAT_EQ(g.Rho0, f.Rho0);
        EXPECT_EQ(g.Scatt_Avg, f.Scatt_Avg);
        EXPECT_EQ(g.Delta1, f.Delta1);
        EXPECT_EQ(g.Delta2, f.Delta2);
        EXPECT_EQ(g.Rcut, f.Rcut);
        EXPECT_EQ(g.Sratio, f.Sratio);
        EXPECT_EQ(g.Keep_Pairs, f.Keep_Pairs);
        EXPECT_EQ(g.Debug, f.Debug);

        for (std::size_t c = 0; c < 3; ++c) {
            // Both sides are cells as held after reading, with SUPCEL applied. A cell written in
            // its enlarged form would show here as a factor of 2 along a.
            EXPECT_FLOAT_EQ(pdf::Cells[k].cell[c], cells[k].cell[c]);
            EXPECT_FLOAT_EQ(pdf::Cells[k].ang[c], cells[k].ang[c]);
        }
        EXPECT_EQ(pdf::SpGroups[k].Number, groups[k].Number);
        ASSERT_EQ(pdf::Sites[k].Natoms, sites[k].Natoms);
        for (int i = 0; i < sites[k].Natoms; ++i) {
            const pdf::Atom_Type &x = sites[k].Atom[static_cast<std::size_t>(i)];
            const pdf::Atom_Type &y = pdf::Sites[k].Atom[static_cast<std::size_t>(i)];
            EXPECT_EQ(y.Label, x.Label);
            EXPECT_EQ(y.Chem_Symbol, x.Chem_Symbol);
            EXPECT_EQ(y.Thermal_Kind, x.Thermal_Kind);
            EXPECT_EQ(y.X, x.X);
            EXPECT_FLOAT_EQ(y.Biso, x.Biso);
            EXPECT_FLOAT_EQ(y.Occ, x.Occ);
            for (std::size_t u = 0; u < 6; ++u)
                EXPECT_NEAR(y.U[u], x.U[u], 1e-6) << x.Label << " U" << u;
        }
    }
    // Two readings that both left the defaults would agree as well. These checks make sure that
    // the job really sets the switches, the supercell and the debug file whose round trip is
    // compared.
    EXPECT_TRUE(patterns[0].Use_Modif && patterns[0].Use_Qmax && patterns[0].Radiation == 1);
    EXPECT_EQ(phases[0].Supercell, (std::array<int, 3>{2, 1, 1}));
    EXPECT_TRUE(phases[1].Debug);
}

namespace {

void load_grid(float rmin, float rstep, int n) {
    // A fresh record clears what an earlier test or an earlier part of the same test left, the
    // switches and the sums in Gcalc included. Rmax is not set here, so code run on this grid gets
    // its extent from the number of points.
    pdf::Cur_Pattern = pdf::PDF_Pattern{};
    pdf::Allocate_PDF_Pattern(pdf::Cur_Pattern, n);
    for (int i = 0; i < n; ++i)
        pdf::Cur_Pattern.R[static_cast<std::size_t>(i)] = rmin + static_cast<float>(i) * rstep;
    pdf::Cur_Pattern.Rmin = rmin;
    pdf::Cur_Pattern.Rstep = rstep;
}

} // namespace

TEST(PdfTransforms, SineTransformOfAShellEqualsNumpy) {
    pairon_test::Console_Capture console;
    pdf::Dense_Matrix<float> table;
    std::array<int, 2> dims{};
    bool ok = false;
    pdf::Read_Numeric_Table((Data / "sq_shell.txt").string(), table, std::nullopt, std::nullopt,
                            dims, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(dims, (std::array<int, 2>{3001, 2}));
    ASSERT_EQ(table(0, 0), 0.0f); // the Q = 0 row
    const auto ref = pairon_test::columns(Data / "sq_shell_gr.txt", 3);
    const int n = static_cast<int>(ref[0].size());
    // Both forms of the transform must meet the same reference, so a change to one that the other
    // lacks shows up. Column 1 of the reference is the plain transform, column 2 the one with the
    // modification; column 0 is r.
    for (bool modif : {false, true})
        for (auto transform : {&pdf::Transform_SQ_To_Gr, &pdf::Transform_SQ_To_Gr_Product}) {
            SCOPED_TRACE(modif);
            load_grid(0.5f, 0.01f, n);
            pdf::Cur_Pattern.Use_Modif = modif;
            transform(table);
            const std::vector<double> &g = ref[modif ? 2 : 1];
            double gmax = 0, worst = 0;
            for (int i = 0; i < n; ++i) {
                const std::size_t j = static_cast<std::size_t>(i);
                gmax = std::max(gmax, std::fabs(g[j]));
                worst = std::max(worst, std::fabs(pdf::Cur_Pattern.Gobs[j] - g[j]));
            }
            // The bound is relative to the largest |G|, since G passes through zero and a ratio
            // point by point would mean nothing there.
            EXPECT_LT(worst, 1e-5 * gmax);
        }
    // Qmax of a transform with the Qmax switch set.
    load_grid(0.5f, 0.01f, 10);
    // With the switch on, the first transform leaves Qmax at 30. A Qmax of 0.1 set before the
    // second call is not raised to that value.
    pdf::Cur_Pattern.Use_Qmax = true;
    pdf::Transform_SQ_To_Gr(table);
    EXPECT_EQ(pdf::Cur_Pattern.Qmax, 30.0f);
    pdf::Cur_Pattern.Qmax = 0.1f;
    pdf::Transform_SQ_To_Gr_Product(table);
    EXPECT_EQ(pdf::Cur_Pattern.Qmax, 0.1f);
    const auto out = console.lines();
    EXPECT_EQ(out[1], " => Fourier transforming the data... please be patient!");
    // The time differs from run to run, so just the start of the line is compared.
    EXPECT_EQ(out[2].rfind(" => CPU-time used to calculate FT: ", 0), 0u);
}

TEST(PdfTransforms, GaussianSums) {
    const int n = 2001;
    load_grid(0.0f, 0.005f, n);
    // Columns are pair types and rows their shells: D holds distances, W widths, M multiplicities
    // and A one amplitude for each column. The last argument of the sum says how many rows of each
    // column count, so {2, 0} takes both rows of column 0 and leaves column 1 out.
    pdf::Dense_Matrix<float> D{{5.0f, 0.5f}, {0.0f, 9.8f}}, W{{0.2f, 0.3f}, {0.2f, 0.3f}};
    pdf::Dense_Matrix<int> M{{1, 2}, {0, 3}};
    const std::vector<float> A{1.0f, 0.5f};
    // Column 0: one unit Gaussian at 5 (the entry of multiplicity 0 adds nothing).
    pdf::Sum_Pair_Gaussians(D, W, A, M, std::vector<int>{2, 0});
    // This is a reference to the vector itself, so the second sum below shows in g without
    // fetching it again.
    const std::vector<float> &g = pdf::Cur_Pattern.Gcalc;
    double area = 0;
    for (int i = 1; i < n; ++i)
        area += 0.5 * 0.005 * (g[static_cast<std::size_t>(i)] + g[static_cast<std::size_t>(i - 1)]);
    EXPECT_NEAR(area, 1.0, 1e-6);
    const float peak = g[1000];
    // The distance 5 falls on point 5 / 0.005 = 1000. A Gaussian of unit area and full width w at
    // half height has the peak 2 sqrt(ln 2 / pi) / w, here 0.939437 / 0.2 = 4.697.
    EXPECT_FLOAT_EQ(peak, 0.93943727f / 0.2f);
    // A second call adds.
    pdf::Sum_Pair_Gaussians(D, W, A, M, std::vector<int>{1, 0});
    EXPECT_FLOAT_EQ(g[1000], 2 * peak);
    // Windows wholly below or above the grid land on its first and last points only.
    load_grid(1.0f, 0.01f, 101);
    // The grid runs from 1 to 2, so each centre lies 0.55 outside it. With width 0.1 the tail
    // there is about exp(-83.9) x 9.39 = 4e-36, tiny but still above zero in single precision,
    // which lets the two end points be told from the 99 untouched ones.
    pdf::Dense_Matrix<float> far{{0.45f}, {2.55f}}, w{{0.1f}, {0.1f}};
    pdf::Dense_Matrix<int> one{{1}, {1}};
    pdf::Sum_Pair_Gaussians(far, w, std::vector<float>{1.0f}, one, std::vector<int>{2});
    const std::vector<float> &edge = pdf::Cur_Pattern.Gcalc;
    EXPECT_GT(edge.front(), 0.0f);
    EXPECT_GT(edge.back(), 0.0f);
    EXPECT_EQ(std::count(edge.begin(), edge.end(), 0.0f), 99);
    const std::vector<float> profile = pdf::Gaussian_Profile(std::vector<float>{0.0f, 0.1f}, 0.2f);
    EXPECT_FLOAT_EQ(profile[0], 0.93943727f / 0.2f);
    // Half the width from the centre, 0.1 of 0.2, the profile is at half its peak; this fixes the
    // width as the full one at half height.
    EXPECT_FLOAT_EQ(profile[1], 0.93943727f / 0.2f * 0.5f);
    pdf::Dense_Matrix<float> p(2, 3);
    pdf::Outer_Product(std::vector<float>{1, 2}, std::vector<float>{3, 4, 5}, p);
    EXPECT_EQ(p(1, 2), 10.0f);
}

TEST(PdfSupercellList, BlocksOfCellsAndSpecies) {
    const std::vector<std::string> labels{"Fe1", "VeryLongLabel12345"}, chem{"Fe", "O"},
        scatt{"FE", "O"}, kinds{"isotr", "aniso"};
    const std::vector<float> occ{1.0f, 0.5f}, biso{0.4f, 0.6f};
    const std::vector<pdf::Vec3> x{{0.2f, 0.4f, 0.6f}, {0.5f, 0.1f, 0.9f}};
    const std::vector<std::array<float, 6>> u{{0.01f, 0.01f, 0.01f, 0, 0, 0},
                                              {0.02f, 0.03f, 0.04f, 0.001f, 0.002f, 0.003f}};
    // Species numbers count from 1, and the list is repeated for each cell in Atom_Species, as the
    // last check shows.
    const std::vector<int> species{1, 2};
    pdf::PDF_Phase F;
    F.Supercell = {1, 1, 1};
    pdf::Atom_List_Type out;
    EXPECT_EQ(
        pdf::Make_Supercell_Atoms(labels, chem, scatt, kinds, occ, x, biso, u, species, 2, F, out),
        2);
    EXPECT_EQ(out.Atom[0].Label, "Fe1_000000");
    // The label is cut to 13 characters before the seven of the cell suffix, which gives 20 in
    // all.
    EXPECT_EQ(out.Atom[1].Label, "VeryLongLabel_000000");
    EXPECT_EQ(out.Atom[1].X, x[1]);
    EXPECT_EQ(out.Atom[1].U, u[1]);
    EXPECT_EQ(out.Atom[1].Occ, 0.5f);
    EXPECT_EQ(out.Atom[1].Thermal_Kind, "aniso");
    F.Supercell = {2, 1, 1};
    EXPECT_EQ(
        pdf::Make_Supercell_Atoms(labels, chem, scatt, kinds, occ, x, biso, u, species, 2, F, out),
        4);
    // The new coordinate is (x + cell) / cells along the axis: 0.2 gives 0.1 in the first cell and
    // (0.2 + 1) / 2 = 0.6 in the second. Atoms of one cell stand together, so the second cell
    // starts at index 2, and its suffix 010000 has two digits for each axis.
    EXPECT_EQ(out.Atom[0].X[0], 0.1f);
    EXPECT_EQ(out.Atom[1].X[0], 0.25f);
    EXPECT_EQ(out.Atom[2].X[0], 0.6f);
    EXPECT_EQ(out.Atom[3].X[0], 0.75f);
    EXPECT_EQ(out.Atom[2].Label, "Fe1_010000");
    EXPECT_EQ(out.Atom[3].Mult, 1);
    EXPECT_EQ(pdf::Atom_Species, (std::vector<int>{1, 2, 1, 2}));
}

TEST_F(Module, PairTensorsAreTheSummedCartesianU) {
    // One site in an orthorhombic cell: F = G D (2U) D G, F_ij = a_i a_j 2U_ij.
    read_text("Cell 4 5 6 90 90 90\nSpgr P 1\nAtom Cu Cu 0.1 0.2 0.3 0.5\n"
              "U_ij 0.01 0.02 0.03 0.004 0.005 0.006\n");
    pdf::Set_Pair_Scattering();
    pdf::Pair_Type_Set &T = pdf::Pair_Types(0, 0);
    pdf::Set_Pair_Displacement_Tensors(pdf::Sites[0], pdf::Cells[0], T);
    // The one pair type joins the site with itself, so its U counts twice: the first entry is 4 x
    // 4 x 2 x 0.01 = 0.32. The order is 11, 22, 33, 12, 13, 23, as on the U_ij line.
    const std::array<float, 6> expected{16 * 0.02f,  25 * 0.04f,  36 * 0.06f,
                                        20 * 0.008f, 24 * 0.010f, 30 * 0.012f};
    for (std::size_t k = 0; k < 6; ++k)
        EXPECT_NEAR(T.U_Sum[0][k], expected[k], 1e-6) << k;

    // NAC: v^T F v / (v^T G v) against cctbx for every pair of sites.
    read_fixture("nac_xray");
    pdf::Set_Pair_Scattering();
    pdf::Pair_Type_Set &N = pdf::Pair_Types(0, 0);
    pdf::Set_Pair_Displacement_Tensors(pdf::Sites[0], pdf::Cells[0], N);
    const pdf::Mat3 &G = pdf::Cells[0].GD;
    int checked = 0;
    for (const std::string &l : pairon_test::file_lines(Data / "nac_tensors.txt")) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream in(l);
        std::size_t i = 0, j = 0;
        pdf::Vec3 v{};
        double sigma2 = 0;
        in >> i >> j >> v[0] >> v[1] >> v[2] >> sigma2;
        // The file numbers the sites from 1 while Type_Of takes indices from 0. The type it
        // returns counts from 1 again, hence the second subtraction.
        const std::array<float, 6> &q =
            N.U_Sum[static_cast<std::size_t>(N.Type_Of(j - 1, i - 1) - 1)];
        // The six stored values are spread into a full symmetric matrix: the diagonal is q[0],
        // q[1], q[2], and 12, 13, 23 are q[3], q[4], q[5]. In s the length of v cancels, so it
        // depends on the direction of the pair alone.
        const pdf::Mat3 F{q[0], q[3], q[4], q[3], q[1], q[5], q[4], q[5], q[2]};
        const double s = lkrn_vec3::dot(v, F * v) / lkrn_vec3::dot(v, G * v);
        EXPECT_NEAR(s, sigma2, 1e-6) << i << " " << j;
        ++checked;
    }
    // The count keeps a missing or shortened reference file from passing with few comparisons or
    // none.
    EXPECT_EQ(checked, 63);
}

TEST(PdfTranslations, NullFirstAndTheLongestDiagonal) {
    lkrn_crystal_metrics::Cell_Type mono;
    lkrn_crystal_metrics::set_crystal_cell({4, 5, 6}, {90, 125, 90}, mono);
    // |a - c + b| is the longest body diagonal when beta is obtuse.
    const double cb = std::cos(125.0 * std::numbers::pi / 180.0);
    auto diag = [&](double i, double k) {
        return std::sqrt(16 * i * i + 25 + 36 * k * k + 2 * 4 * 6 * i * k * cb);
    };
    // With b at right angles to a and c its square is simply added. The cosine of 125 degrees is
    // negative, so a + b + c is sqrt(77 - 27.5) = 7.03 long and -a + b + c is sqrt(77 + 27.5) =
    // 10.22.
    const double d = std::max(diag(1, 1), diag(-1, 1));
    EXPECT_GT(diag(-1, 1), diag(1, 1));
    for (float hi : {0.5f, 3.0f, 8.0f}) {
        std::vector<pdf::Vec3> list;
        int n = 0;
        pdf::Build_Translation_List(mono, 0.0f, hi, n, list);
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(list[0], (pdf::Vec3{0, 0, 0}));
        // The null translation is counted here, as the test len >= 0.1 in the loop leaves it out.
        int count = 1;
        for (int i = -8; i <= 8; ++i)
            for (int j = -8; j <= 8; ++j)
                for (int k = -8; k <= 8; ++k) {
                    const double len = std::sqrt(16.0 * i * i + 25.0 * j * j + 36.0 * k * k +
                                                 2 * 4 * 6 * i * k * cb);
                    // Two points of one cell can be a diagonal d apart, so translations up to hi +
                    // d may still bring a pair within hi. For hi = 8 that is 18.22; planes along a
                    // are 4 sin 125 = 3.28 apart, so indices up to 8 are more than enough. The
                    // 1e-4 allows for single precision in the list.
                    count += len >= 0.1 && len <= hi + d + 1e-4;
                }
        EXPECT_EQ(n, count) << hi;
    }
}

TEST(PdfTranslations, PairCodesUnpacked) {
    std::array<int, 4> f{};
    pdf::Unpack_Pair_Code(pdf::Pack_Pair_Code(5, 2, 17, 3), f);
    EXPECT_EQ(f, (std::array<int, 4>{5, 2, 17, 3}));
    // These are the largest values that fit: 10, 10, 20 and 14 bits, 54 together. One bit lost in
    // a mask or a shift would change a field.
    pdf::Unpack_Pair_Code(pdf::Pack_Pair_Code(1023, 1023, 1048575, 16383), f);
    EXPECT_EQ(f, (std::array<int, 4>{1023, 1023, 1048575, 16383}));
    // The ten bits above the 54 used are set on purpose; unpacking must mask them off, or they
    // would raise the multiplicity.
    pdf::Unpack_Pair_Code(pdf::Pack_Pair_Code(1, 2, 3, 4) | (0x3ffull << 54), f);
    EXPECT_EQ(f, (std::array<int, 4>{1, 2, 3, 4}));
    std::vector<std::array<int, 4>> table{{9, 9, 9, 9}};
    // No codes leave the table as it was, while the two codes below replace its old row and make
    // it two rows long.
    pdf::Unpack_Pair_Codes({}, table);
    EXPECT_EQ(table.size(), 1u);
    const std::vector<std::uint64_t> codes{pdf::Pack_Pair_Code(7, 1, 2, 3),
                                           pdf::Pack_Pair_Code(8, 2, 4, 6)};
    pdf::Unpack_Pair_Codes(codes, table);
    EXPECT_EQ(table, (std::vector<std::array<int, 4>>{{7, 1, 2, 3}, {8, 2, 4, 6}}));
}

namespace {

// The current records from phase 1 and pattern 1 of the job, as a fitting loop loads them.
void load_current() {
    // All of these are copies, so a later change to the module's lists reaches Update_PDF after it
    // is copied again. The tensors come last because they are written into Cur_Pair_Types, which
    // the copy above would otherwise overwrite.
    pdf::Cur_Pattern = pdf::Patterns[0];
    pdf::Cur_Phase = pdf::Phases[0];
    pdf::Cur_Pair_Types = pdf::Pair_Types(0, 0);
    pdf::Cur_Sites = pdf::Sites[0];
    pdf::Cur_Super_Atoms = pdf::Super_Atoms[0];
    pdf::Cur_Orth = pdf::Cells[0].Cr_Orth_cel;
    pdf::Set_Pair_Displacement_Tensors(pdf::Sites[0], pdf::Cells[0], pdf::Cur_Pair_Types);
}

double max_abs(const std::vector<float> &g) {
    double m = 0;
    for (float v : g)
        m = std::max(m, static_cast<double>(std::fabs(v)));
    return m;
}

// Both vectors must belong to the same grid: the loop runs over the length of the first and reads
// the second at the same indices.
double max_diff(const std::vector<float> &a, const std::vector<float> &b) {
    double m = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        m = std::max(m, static_cast<double>(std::fabs(a[i] - b[i])));
    return m;
}

} // namespace

TEST_F(Module, UpdateFromShellsReproducesTheCalculation) {
    struct Case {
        std::string name, text;
        int site; // a site in a general position, moved by 0.01 A along a (-1: none)
    };
    // The text replaced is 19 characters long and must stand in the fixture exactly so, or replace
    // throws. The finer steps are needed for the reason given below for the shells.
    auto fixture = [](const std::string &name, const std::string &range) {
        std::string text = pairon_test::read_text(Data / (name + ".lkf"));
        return text.replace(text.find("PDF_RANGE 1 0.01 20"), 19, "PDF_RANGE " + range);
    };
    // Oxygen at half the occupancy of iron, in a supercell: the update weighs each shell by
    // the occupancies of its first pair and divides by the atoms one cell holds, each
    // counted by its occupancy.
    std::string partial = pairon_test::read_text(Data / "two_sites.lkf");
    // The last match is taken, so the occupancy changed is that of the last atom to carry this
    // text.
    partial.replace(partial.rfind("0.50 1.0"), 8, "0.50 0.5");
    partial = "PATTERN_1\nPDF_RANGE 1 0.0005 8\nPHASE_1\nSUPCEL 2 1 1 N\n" + partial;
    // The shells group pairs within half a step: for PbSO4 to 20 A a step of 0.01 A alone
    // changes G by 4e-3 of its largest value, 0.002 by 6e-4. Pairs that are not equivalent but
    // lie that close (O3-O3 at 4.50878 and 4.50973 A) part when an atom moves; a step of
    // 0.0005 A keeps them apart up to 12 A.
    for (const Case &c : std::vector<Case>{{"nacl", fixture("nacl_xray", "1 0.01 20"), -1},
                                           {"pbso4", fixture("pbso4_neutron", "1 0.0005 12"), 4},
                                           {"partial", partial, 1}}) {
        SCOPED_TRACE(c.name);
        read_text(c.text);
        pdf::Set_Pair_Scattering();
        pdf::PDF_Pattern &P = pdf::Patterns[0];
        grid(P);
        // The switch must be on before the calculation: without it no shells are kept, and
        // Update_PDF would have nothing to sum.
        pdf::Phases[0].Keep_Pairs = true;
        pdf::Compute_PDF_Pattern(1, 1, P);
        const std::vector<float> full = P.Gcalc;
        const double bound = 1e-3 * max_abs(full);
        load_current();
        pdf::Update_PDF();
        const std::vector<float> updated = pdf::Cur_Pattern.Gcalc;
        EXPECT_LT(max_diff(updated, full), bound);
        if (c.site < 0)
            continue;

        // One site moved: the shells of the first calculation serve the update.
        const pdf::Pairs_PDF_Type shells = pdf::Pairs_PDF;
        // The shell codes refer to translations by their number in this list, so it has to be
        // saved and put back together with the shells.
        const std::vector<pdf::Vec3> trans = pdf::Trans_List;
        pdf::Atom_Type &moved = pdf::Sites[0].Atom[static_cast<std::size_t>(c.site)];
        // Coordinates are fractions of the cell edge, hence the division by a.
        moved.X[0] += 0.01f / pdf::Cells[0].cell[0];
        // The calculation takes its positions from the generated atoms, so they are made again
        // after the move and before the next call.
        pdf::Generate_Supercell_Atoms(pdf::Sites[0], pdf::SpGroups[0], pdf::Cells[0],
                                      pdf::Phases[0], pdf::Super_Atoms[0], &pdf::Super_Sites[0]);
        pdf::Compute_PDF_Pattern(1, 1, P);
        const std::vector<float> full_moved = P.Gcalc;
        // The second calculation has rebuilt the shells for the moved atom. The earlier ones go
        // back in, so the update has to find the new distances from the old pairs and the new
        // positions. The displacement tensors stay as loaded, since U did not change.
        pdf::Pairs_PDF = shells;
        pdf::Trans_List = trans;
        pdf::Cur_Sites = pdf::Sites[0];
        pdf::Cur_Super_Atoms = pdf::Super_Atoms[0];
        pdf::Update_PDF();
        const std::vector<float> &updated_moved = pdf::Cur_Pattern.Gcalc;
        // Had the move changed G by less than the bound, the next check would also pass for an
        // update that ignored it.
        EXPECT_GT(max_diff(full_moved, full), bound);
        EXPECT_LT(max_diff(updated_moved, full_moved), bound);
        // The changes are compared as well as the curves: an error of the shell grouping common to
        // both updates drops out of the difference.
        std::vector<float> d_full(full.size()), d_upd(full.size());
        for (std::size_t i = 0; i < full.size(); ++i) {
            d_full[i] = full_moved[i] - full[i];
            d_upd[i] = updated_moved[i] - updated[i];
        }
        EXPECT_LT(max_diff(d_upd, d_full), bound);
    }
    EXPECT_NE(console.text().find(" => CPU-time used to update PDF: "), std::string::npos);
}

TEST_F(Module, ShellOfTwelveAddsTwelveGaussians) {
    load_grid(1.0f, 0.01f, 401);
    pdf::Cur_Pattern.Scale = 1.0f;
    pdf::Cur_Phase = pdf::PDF_Phase{};
    pdf::Cur_Phase.N_Pair_Types = 1;
    pdf::Cur_Sites = pdf::Atom_List_Type{};
    lkrn_atoms::Allocate_Atom_List(1, pdf::Cur_Sites);
    pdf::Cur_Sites.Atom[0].Occ = 1.0f;
    pdf::Cur_Sites.Atom[0].Occ_Multiplier = 1.0f;
    pdf::Cur_Super_Atoms = pdf::Atom_List_Type{};
    lkrn_atoms::Allocate_Atom_List(1, pdf::Cur_Super_Atoms);
    // The site lies at the origin and this atom at 0.5 of a 5 A edge, so the pair is 2.5 A long,
    // and u is 0.5 / 2.5 = 0.2 along a.
    pdf::Cur_Super_Atoms.Atom[0].X = {0.5f, 0.0f, 0.0f};
    pdf::Cur_Super_Atoms.Atom[0].Occ = 1.0f;
    pdf::Cur_Orth = pdf::Mat3{5, 0, 0, 0, 5, 0, 0, 0, 5};
    pdf::Trans_List = {pdf::Vec3{0, 0, 0}};
    pdf::Cur_Pair_Types = pdf::Pair_Type_Set{};
    pdf::Cur_Pair_Types.Amp = {1.0f};
    // u = (0.2, 0, 0): sigma^2 = 0.25 x 0.04 = 0.01.
    pdf::Cur_Pair_Types.U_Sum = {{0.25f, 0, 0, 0, 0, 0}};
    pdf::Pairs_PDF = pdf::Pairs_PDF_Type{};
    pdf::Pairs_PDF.N_Types = 1;
    pdf::Pairs_PDF.Shells.resize(1);
    pdf::Pairs_PDF.Shells[0].N_Shells = 1;
    // Site, atom and translation count from 1, so the third 1 is the null vector of Trans_List.
    // The 12 on top makes this one pair stand for twelve.
    pdf::Pairs_PDF.Shells[0].Code = {pdf::Pack_Pair_Code(1, 1, 1, 12)};
    pdf::Update_PDF();
    // From sigma = 0.1 the full width at half height is 0.2355. The peak is cut at 2.12 widths,
    // 0.499 A, so G is zero at 2.00 and 3.00; at 2.5 it is 12 x 0.939437 / 0.2355 / 2.5 = 19.15.
    const double h = 2.35482 * 0.1;
    for (std::size_t i = 0; i < 401; i += 5) {
        const double r = pdf::Cur_Pattern.R[i];
        const double x = r - 2.5;
        const double g = std::fabs(x) <= 2.12 * h
                             ? 12 * 0.93943727 / h * std::exp(-2.7725887 * x * x / (h * h)) / r
                             : 0.0;
        EXPECT_NEAR(pdf::Cur_Pattern.Gcalc[i], g, 1e-5 * 12 / h) << r;
    }
}

// The writer takes each block's lines up to the next block of either kind: a job whose
// phases stand before, or between, its patterns is written back as the usual one.
TEST_F(Module, WriterTakesBlocksWhereverTheyStand) {
    const std::string usual = pairon_test::read_text(Data / "roundtrip.lkf");
    // The cuts rely on the fixture's order: both patterns, then both phases to the end of the
    // text. Each piece keeps its own lines, so moving the pieces changes the order of the blocks
    // and nothing within them.
    const std::size_t pattern1 = usual.find("PATTERN_1"), pattern2 = usual.find("PATTERN_2"),
                      phase1 = usual.find("PHASE_1");
    const std::string head = usual.substr(0, pattern1),
                      first = usual.substr(pattern1, pattern2 - pattern1),
                      second = usual.substr(pattern2, phase1 - pattern2),
                      phases = usual.substr(phase1);
    read_text(usual);
    const std::vector<std::string> want = written();
    for (const std::string &moved :
         {head + phases + first + second, head + first + phases + second}) {
        SCOPED_TRACE(moved);
        read_text(moved);
        EXPECT_EQ(written(), want);
    }
}

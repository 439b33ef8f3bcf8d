// The structure CIF: file names by pattern count, the template blocks around
// the value lines, refined values as value(su), displacement parameters
// against cctbx, atom types and species, the mended faults, and the file read
// back by gemmi and iotbx.
#include "engine/export/structure_cif.h"

#include <array>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/export/cif_template.h"
#include "engine/export/run_cif_files.h"
#include "tests/engine/export/cif_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace lkrn_cif_test;
using lkrn_export_test::Atom_Fixture;
namespace fs = std::filesystem;

// Phase ph in pattern 1: cell values, Laue class, job type; atoms' site data.
void phase(int ph, const std::string &name, const std::string &group, lkrn_vec3::Vec3 cell,
           lkrn_vec3::Vec3 ang, const std::vector<Atom_Fixture> &atoms, int laue = 3, int jtyp = 0,
           int jbt = 0) {
    // add_phase returns the number of atoms stored before this phase, and the 1-based number of
    // atom i is off + i + 1. After a first phase of two atoms, the first atom of phase 2 is number
    // 3.
    const int off = lkrn_export_test::add_phase(ph, name, group, cell, ang, "", atoms, jbt);
    auto &c = t::Phase_Cell[ph - 1][0];
    c = {cell[0], cell[1], cell[2], ang[0], ang[1], ang[2]};
    t::Phase_Symmetry[ph - 1].Laue = laue;
    t::Phase_Pattern[ph - 1][0].Jtyp = jtyp;
    // With the first site's occupancy at 1, each multiplicity equal to that of the general
    // position and each occupancy parameter at 1, the sites print 1.00000. Tests spoil one of
    // these to reach the other branches.
    pst::First_Site_Occupancy[ph - 1] = 1.0f;
    const int M = t::Phase_Symmetry[ph - 1].Space_Group.Multiplicity;
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        const int a = off + static_cast<int>(i) + 1;
        pst::Mult[a - 1] = M;
        t::Atom_Param_Table.value(a, 5) = 1.0f;
    }
}

// Four a, b pairs and then the constant c, in the order the CIF prints them. With the two
// dispersion terms given to species() a row has eleven values, six on its first line and five on
// the second.
constexpr std::array<float, 9> Fe_Coeff = {11.7695f, 4.7611f, 7.3573f,  0.3072f, 3.5222f,
                                           15.3535f, 2.3045f, 76.8805f, 1.0369f};
constexpr std::array<float, 9> O_Coeff = {3.0485f, 13.2771f, 2.2868f,  5.7011f, 1.5463f,
                                          0.3239f, 0.867f,   32.9089f, 0.2508f};

// Sets up a single phase, Fe oxide, that gives a complete CIF. Each test changes a few global
// values, calls write() and looks at the lines. The scratch directory is a member, so it exists
// before SetUp runs and lasts until the test is over.
class StructureCif : public ::testing::Test {
protected:
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        // The run's tables are global, so whatever an earlier test changed has to be cleared
        // before the phase is added.
        reset_run();
        // Fe1 anisotropic, O1 isotropic B 0.5; a refined.
        phase(1, "Fe oxide", "P 1 21/c 1", {5, 6, 7}, {90, 100, 90},
              {Atom_Fixture("Fe1", "FE", 0.1f, 0.2f, 0.3f, "", 2),
               Atom_Fixture("O1", "O", 0.25f, -0.125f, 0.5f, "", 0)});
        // Order 11, 22, 33, 12, 13, 23. For the unique axis b = 6, U22 = 0.008 * 36 / (2 pi^2) =
        // 0.288 / 19.7392 = 0.0145902, the value expected in the anisotropic row.
        const float betas[6] = {.01f, .008f, .006f, .001f, .002f, .0005f};
        for (int k = 0; k < 6; ++k)
            t::Atom_Param_Table.value(1, 13 + k) = betas[k];
        t::Atom_Param_Table.value(2, 4) = 0.5f;
        // Cell items count from 0, so item 0 is a, and it becomes refined parameter 1. The cell
        // table still says 5, so the expected 5.43102(5) can only come from the refined value and
        // its su of 0.00005.
        cell_number(1, 0) = 1;
        refine(1, 5.43102f, 0.00005f);
        refined_cell(1, 0, 5.43102f, 0.00005f);
        species(1, 1, "FE", Fe_Coeff, -1.179f, 3.204f);
        species(1, 2, "O", O_Coeff, 0.047f, 0.032f);
        auto &S = lkrn_scattering_species::Scattering_Species_Tables;
        // Ties atom 1 to species 1 and atom 2 to species 2, both numbered from 1. A test that adds
        // a phase continues with atom 3.
        S.atom_species(1, 1) = 1;
        S.atom_species(2, 1) = 2;
        // The second number is a variance: its root, 0.03, is the su printed in 206.82(3).
        lkrn_results_state::Phase_Volume_Table[0][0] = {206.82f, 0.0009f, 0.0f};
    }
    // Replaces C.cif on each call, so one test can write several times and compare. The number of
    // phases may be 0, which gives a file of placeholders.
    Lines write(int phases = 1) {
        EXPECT_TRUE(lkrn_structure_cif::Write_Cif("C.cif", phases, 1));
        return read_lines("C.cif");
    }
    // Returns the rest of the first line that starts with the label. The labels include their
    // padding, so a value in a shifted column also fails. The "<missing>" text tells an absent
    // item from one with an empty value.
    static std::string value_after(const Lines &l, const std::string &label) {
        for (const auto &x : l)
            if (x.rfind(label, 0) == 0)
                return x.substr(label.size());
        return "<missing>";
    }
};

TEST_F(StructureCif, TemplateBlocksKeepTheirBlanks) {
    using lkrn_cif_template::Cif_Template_Block;
    const auto t1 = Cif_Template_Block(1);
    EXPECT_EQ(t1[0], std::string(78, '#'));
    bool loop = false;
    // The blank after loop_ belongs to the template, and the comparison is exact, so an editor
    // that strips trailing blanks from the template would fail here.
    for (auto l : t1)
        loop = loop || l == "loop_ ";
    EXPECT_TRUE(loop);
    EXPECT_EQ(Cif_Template_Block(4)[0], "    _atom_type_scat_Cromer_Mann_a1 ");
    const auto t36 = Cif_Template_Block(36);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(t36[static_cast<std::size_t>(i)].size(), 78u);
    EXPECT_EQ(t36.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    EXPECT_EQ(t36.back().size(), 35u);
    // Column rules: "?" in column 38, 35; the geometry loops' indentation.
    EXPECT_EQ(t1[25], "_journal_date_recd_electronic        ?");
    EXPECT_EQ(Cif_Template_Block(3)[8], "_chemical_name_common             ?");
    bool bond = false, angle = false;
    for (auto l : Cif_Template_Block(35)) {
        // Both loops are in block 35, the bond items indented by four blanks and the angle items
        // not at all. The two flags check each form separately.
        bond = bond || l == "    _geom_bond_atom_site_label_1  ";
        angle = angle || l == "_geom_angle_atom_site_label_1 ";
    }
    EXPECT_TRUE(bond && angle);
    // The synchrotron radiation type is not left with an open quote.
    EXPECT_EQ(Cif_Template_Block(18)[1],
              "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site ");
    // Blocks are numbered from 1 to 36; a number on either side gives an empty list.
    EXPECT_TRUE(Cif_Template_Block(0).empty());
    EXPECT_TRUE(Cif_Template_Block(37).empty());
}

TEST_F(StructureCif, FileNamesFollowThePatternCount) {
    struct Case {
        int npatt, cry;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {1, 0, {"C.vesta", "C.cif", "si_data_prof.cif"}},
        {3, 0, {"C_1.cif", "C_2.cif", "C_3.cif", "d1_prof.cif", "d2_prof.cif", "d3_prof.cif"}},
        {10, 0, {"C_9.cif", "C_10.cif", "d10_prof.cif"}},
        {3, 2, {"C.cif"}},
    };
    // Files left by the case before would satisfy the existence checks, so the directory is
    // emptied first. This deletes whatever the current directory holds and relies on that being
    // the fixture's scratch directory.
    for (const auto &c : cases) {
        for (const auto &e : fs::directory_iterator("."))
            fs::remove_all(e.path());
        lkrn_run_dimensions::Run_Dimensions.NPATT = c.npatt;
        t::Hold_Phase_Patterns(c.npatt); // as the reset of a read does
        t::Cry = c.cry;
        // Entry 0 is the run's own name, so pattern k uses entry k. Several patterns get d1, d2
        // and so on, which become d1_prof.cif and d2_prof.cif; a single pattern gets si_data
        // below.
        for (int k = 1; k <= c.npatt && c.npatt > 1; ++k)
            rg::Run_File_Names[static_cast<std::size_t>(k)] = "d" + std::to_string(k);
        if (c.npatt == 1)
            rg::Run_File_Names[1] = "si_data";
        lkrn_run_cif_files::Write_Run_Cif_Files();
        for (const auto &f : c.files)
            EXPECT_TRUE(fs::exists(f)) << c.npatt << " " << f;
        // The condition limits this check to the single-pattern case, where the structure file
        // must be C.cif without a number; with three patterns C_1.cif is expected.
        EXPECT_FALSE(fs::exists("C_1.cif") && c.npatt == 1);
        if (c.cry != 0) {
            EXPECT_FALSE(fs::exists("C_1.cif"));
            EXPECT_FALSE(fs::exists("d1_prof.cif"));
        }
    }
    // A pattern of integrated intensities gets no profile CIF, and its
    // structure CIF has the single-crystal items.
    for (const auto &e : fs::directory_iterator("."))
        fs::remove_all(e.path());
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::Cry = 0;
    // The index counts from 0, so entry 1 is the second pattern. Pattern 1 stays a powder pattern,
    // and the two structure files of one run can be compared.
    rg::Integrated_Intensity_Pattern[1] = true;
    lkrn_run_cif_files::Write_Run_Cif_Files();
    EXPECT_TRUE(fs::exists("d1_prof.cif"));
    EXPECT_FALSE(fs::exists("d2_prof.cif"));
    const Lines l2 = read_lines("C_2.cif"), l1 = read_lines("C_1.cif");
    EXPECT_TRUE(has(l2, "# 6. CRYSTAL DATA"));
    EXPECT_TRUE(has(l1, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"));
    EXPECT_TRUE(has(l2, "_computing_data_reduction            'SIFTORA (LKRN-v.1)'"));
    EXPECT_FALSE(has(l1, "_computing_data_reduction            'SIFTORA (LKRN-v.1)'"));
}

TEST_F(StructureCif, LaboratoryXrayPhaseValues) {
    const Lines l = write();
    EXPECT_EQ(l[0], std::string(78, '#'));
    EXPECT_TRUE(has(l, "; 'Test structure'"));
    // The name of the phase becomes the name of the data block. A CIF block name cannot hold a
    // blank, so "Fe oxide" turns into Fe_oxide.
    EXPECT_TRUE(has(l, "data_Fe_oxide"));
    EXPECT_EQ(value_after(l, "_symmetry_cell_setting                "), "Monoclinic");
    EXPECT_EQ(value_after(l, "_symmetry_space_group_name_H-M       "), "'P 1 21/c 1'");
    EXPECT_TRUE(has(l, "'x,y,z'"));
    EXPECT_EQ(value_after(l, "_cell_length_a                       "), "5.43102(5)");
    // A cell value that is not refined is printed with five decimals and no su in brackets.
    EXPECT_EQ(value_after(l, "_cell_length_b                       "), "6.00000");
    EXPECT_EQ(value_after(l, "_cell_angle_beta                     "), "100.00000");
    EXPECT_EQ(value_after(l, "_cell_volume                         "), "206.82(3)");
    // Laboratory X-rays: no wavelength line; the X-ray source block.
    EXPECT_EQ(value_after(l, "_diffrn_radiation_wavelength"), "<missing>");
    EXPECT_TRUE(has(l, "_diffrn_radiation_type     'X-ray' "));
    // The Fe species rows (cctbx it1992 coefficients), FE named as the sites name it.
    const int fe = index_of(l, "Fe    11.76950   4.76110   7.35730   0.30720   3.52220  15.35350");
    ASSERT_GT(fe, 0);
    EXPECT_EQ(l[static_cast<std::size_t>(fe + 1)],
              "       2.30450  76.88050   1.03690  -1.17900   3.20400");
    EXPECT_EQ(l[static_cast<std::size_t>(fe + 2)],
              " International_Tables_for_Crystallography_Vol.C(1991)_Tables_6.1.1.4_and_6.1.1.5");
    // Atom rows: U from the betas (cctbx u_star_as_u_cif), Ueq as cctbx's
    // u_iso (0.01364, not the mean 0.01377 of the diagonal); B 0.5 as U 0.00633.
    EXPECT_TRUE(has(l, " Fe1  0.10000  0.20000  0.30000  0.013639339  1.00000 Uani Fe    "));
    EXPECT_TRUE(has(l, " O1  0.25000 -0.12500  0.50000  0.006332574  1.00000 Uiso O     "));
    // The columns are U11, U22, U33, U12, U13, U23 as the betas are stored. U12 = 0.001 / (2 pi^2
    // a* b*) = 0.001 / 0.66814 = 0.0014967 with a* = 1 / (5 sin 100) = 0.20309 and b* = 1/6.
    EXPECT_TRUE(has(
        l, " Fe1  0.012283245  0.014590251  0.014445097  0.0014967283  0.0034393088  0.0010477098  "
           "Fe    "));
    EXPECT_EQ(l.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    // Powder items of the pattern.
    EXPECT_EQ(value_after(l, "_pd_meas_number_of_points         "), "0");
    EXPECT_EQ(value_after(l, "_pd_meas_2theta_range_inc         "), "0.020000");
    EXPECT_EQ(value_after(l, "_refine_ls_number_parameters      "), "           7");
}

TEST_F(StructureCif, IndependentReadersParseTheFile) {
    write();
    // The file is written before this check, but without gemmi there is nothing to read it with,
    // so the test counts as skipped. For iotbx below a plain return is enough, because the gemmi
    // half has run by then.
    if (!have_module("gemmi"))
        GTEST_SKIP() << "python3-gemmi is not installed";
    // The checks are Python asserts: a failed one ends the interpreter with a non-zero status and
    // puts the offending value on its error output. Block 0 is the global block and block 1 the
    // phase.
    EXPECT_EQ(python({"-c",
                      "import gemmi,sys\n"
                      "d=gemmi.cif.read(sys.argv[1])\n"
                      "names=[b.name for b in d]\n"
                      "assert names==['global','Fe_oxide'],names\n"
                      "b=d[1]\n"
                      "ops=list(b.find_loop('_symmetry_equiv_pos_as_xyz'))\n"
                      "assert len(ops)==4,ops\n"
                      "assert b.find_value('_cell_length_a')=='5.43102(5)'\n"
                      "u=list(b.find_loop('_atom_site_aniso_U_22'))\n"
                      "assert u==['0.014590251'],u\n",
                      "C.cif"}),
              0);
    if (!have_module("iotbx.cif"))
        return;
    EXPECT_EQ(python({"-c",
                      "import iotbx.cif,sys\n"
                      "m=iotbx.cif.reader(file_path=sys.argv[1]).model()\n"
                      "xs=iotbx.cif.builders.crystal_structure_builder(m['Fe_oxide']).structure\n"
                      "c=xs.unit_cell().parameters()\n"
                      "assert abs(c[0]-5.43102)<1e-5 and abs(c[4]-100)<1e-5,c\n"
                      "sc=xs.scatterers()\n"
                      "assert [s.label for s in sc]==['Fe1','O1']\n"
                      "assert abs(sc[1].u_iso-0.5/78.95683520871486)<1e-9 and sc[0].occupancy==1\n"
                      "assert xs.space_group().order_z()==4\n",
                      "C.cif"}),
              0);
}

TEST_F(StructureCif, EveryUaniAtomGetsAnAnisoRow) {
    // N_t 5 (form-factor lines and betas) is anisotropic as 2 and 3 are: its
    // site row says "Uani", so its tensor must follow in the aniso loop.
    struct Case {
        int nt;
        bool uani;
    };
    // Holds the row written for N_t 2, the reference for codes 3 and 5. That case must therefore
    // stay first in the list.
    std::string row_of_2;
    for (const Case &c :
         {Case{2, true}, Case{3, true}, Case{5, true}, Case{4, false}, Case{0, false}}) {
        t::N_t[0] = c.nt;
        const Lines l = write();
        // index_of gives a negative number when the loop is absent. The search below then starts
        // at the end of the file and row stays empty, which is what codes 4 and 0 expect.
        const int head = index_of(l, "    _atom_site_aniso_type_symbol");
        EXPECT_EQ(head >= 0, c.uani) << c.nt;
        std::string row;
        for (std::size_t k = head < 0 ? l.size() : static_cast<std::size_t>(head); k < l.size();
             ++k)
            if (l[k].rfind(" Fe1 ", 0) == 0)
                row = l[k];
        if (c.nt == 2)
            row_of_2 = row;
        EXPECT_EQ(row, c.uani ? row_of_2 : "") << c.nt;
        // The site row is searched for in the whole file, apart from the tensor row, so that the
        // two are seen to agree: "Uani" in the one exactly when the other exists.
        bool site_uani = false;
        for (const auto &x : l)
            site_uani = site_uani || (x.rfind(" Fe1 ", 0) == 0 && x.find(" Uani ") != x.npos);
        EXPECT_EQ(site_uani, c.uani) << c.nt;
    }
    // Without this check an empty reference row would equal the empty rows of codes 3 and 5, and
    // the loop would pass with no tensor written.
    EXPECT_EQ(row_of_2.rfind(" Fe1  0.0", 0), 0u) << row_of_2;
}

TEST_F(StructureCif, HexagonalCellRepeatsTheTextOfA) {
    // Laue class 9 has a hexagonal cell, where b must equal a and gamma is fixed at 120. The
    // refined values 9.9 and 119.9 given below differ from both on purpose: if the writer used
    // them, the printed text would show it.
    t::Phase_Symmetry[0].Laue = 9;
    cell_number(1, 1) = 2; // b refined on its own is ignored
    cell_number(1, 5) = 3; // gamma refined
    refine(2, 9.9f, 0.1f);
    refine(3, 119.9f, 0.05f);
    t::Phase_Cell[0][0][5] = 120.0f;
    const Lines l = write();
    EXPECT_EQ(value_after(l, "_cell_length_b                       "), "5.43102(5)");
    EXPECT_EQ(value_after(l, "_cell_angle_gamma                    "), "120.00000");
}

TEST_F(StructureCif, TypeSymbolsAndSharedSpecies) {
    // Phase 2 (Jbt 10) shares FE and adds a multipole atom and a magnetic one.
    phase(2, "", "P -1", {4, 4, 4}, {90, 90, 90},
          {Atom_Fixture("Fe2", "FE", 0, 0, 0, "", 0), Atom_Fixture("C1a", "MULT", 0, 0, 0, "", 0),
           Atom_Fixture("Co2", "MULT", 0, 0, 0, "", 0), Atom_Fixture("Mn1", "MFE3", 0, 0, 0, "", 1),
           Atom_Fixture("Mn2", "MN3", 0, 0, 0, "", 3)},
          3, 0, 10);
    auto &S = lkrn_scattering_species::Scattering_Species_Tables;
    // Atom 3 is Fe2, the first atom of phase 2. It points to species 1, which Fe1 already uses, so
    // the table of scattering factors must list that species once.
    S.atom_species(3, 1) = 1;
    const Lines l = write(2);
    int fe_rows = 0;
    for (const auto &x : l)
        fe_rows += x.rfind("Fe    11.76950", 0) == 0;
    EXPECT_EQ(fe_rows, 1);
    // Phase 2 has an empty name, so its block is named after its number.
    EXPECT_TRUE(has(l, "data_phase_2"));
    // Expected type symbols, padded as in the file. An atom of type MULT takes its element from
    // the label, C1a giving C and Co2 giving Co, while the magnetic type MFE3 gives Fe.
    const std::string tail[] = {" Fe    ", " C     ", " Co    ", " Fe    ", " N     "};
    const std::string lab[] = {" Fe2 ", " C1a ", " Co2 ", " Mn1 ", " Mn2 "};
    for (int i = 0; i < 5; ++i) {
        bool found = false;
        for (const auto &x : l)
            if (x.rfind(lab[i], 0) == 0 && x.find(" U") != std::string::npos)
                found = found || x.substr(x.size() - 7) == tail[i];
        EXPECT_TRUE(found) << lab[i];
    }
}

TEST_F(StructureCif, UnusableOccupancyAndNoPhase) {
    // The first site's occupancy enters the occupancy of each atom in the phase, so Fe1 prints "?"
    // although its own multiplicity is intact. O1 has a zero multiplicity as well.
    pst::First_Site_Occupancy[0] = 0.0f;
    pst::Mult[1] = 0;
    Lines l = write();
    EXPECT_TRUE(has(l, " O1  0.25000 -0.12500  0.50000  0.006332574 ? Uiso O     "));
    EXPECT_TRUE(has(l, " Fe1  0.10000  0.20000  0.30000  0.013639339 ? Uani Fe    "));
    // With no phase the block is still written, numbered 0. The loop of symmetry operators keeps
    // one "?" row, since a CIF loop needs at least one value.
    l = write(0);
    EXPECT_TRUE(has(l, "data_phase_0"));
    EXPECT_EQ(value_after(l, "_symmetry_space_group_name_H-M       "), "'?'");
    const int ops = index_of(l, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
    ASSERT_GT(ops, 0);
    EXPECT_EQ(l[static_cast<std::size_t>(ops + 1)], " ?");
    EXPECT_EQ(value_after(l, "_cell_length_a                       "), "?");
}

// An atom whose displacement code names no displacement (N_t -4, form factors alone, or one no
// code gives) keeps its column as "." (inapplicable): the row was one value short, and gemmi and
// cctbx refused the whole file.
TEST_F(StructureCif, AtomWithoutDisplacementKeepsItsColumns) {
    for (const int nt : {-4, 7}) {
        SCOPED_TRACE(nt);
        // Index 1 is O1; Fe1 keeps its betas, so the file holds a normal row beside the one
        // without a displacement.
        t::N_t[1] = nt;
        const Lines l = write();
        EXPECT_TRUE(has(l, " O1  0.25000 -0.12500  0.50000 .  1.00000 . O     "));
        // Moves on to the next code instead of skipping, so the text check above runs for both
        // codes even without gemmi.
        if (!have_module("gemmi"))
            continue;
        EXPECT_EQ(python({"-c",
                          "import gemmi,sys\n"
                          "b=gemmi.cif.read(sys.argv[1])[1]\n"
                          "t=b.find('_atom_site_',['label','U_iso_or_equiv','occupancy'])\n"
                          "assert [list(r) for r in t]==[['Fe1','0.013639339','1.00000'],"
                          "['O1','.','1.00000']],[list(r) for r in t]\n",
                          "C.cif"}),
                  0);
    }
}

TEST_F(StructureCif, RadiationAndRangesByPatternKind) {
    // Synchrotron X-rays: wavelength after the unquoted radiation type.
    t::Ilo[0] = 3;
    Lines l = write();
    const int r = index_of(l, "_diffrn_source          'Synchrotron' ");
    ASSERT_GT(r, 0);
    // The wavelength stands two lines after the source, with the radiation type between them.
    EXPECT_EQ(l[static_cast<std::size_t>(r + 2)], "_diffrn_radiation_wavelength           1.54060");
    if (have_module("gemmi")) {
        EXPECT_EQ(
            python({"-c", "import gemmi\n"
                          "b=gemmi.cif.read('C.cif')['Fe_oxide']\n"
                          "assert b.find_value('_diffrn_radiation_type')=='?'\n"
                          "assert b.find_value('_diffrn_radiation_wavelength')=='1.54060'\n"}),
            0);
    }
    // Time of flight neutrons: no wavelength, the bank angle, no angular block.
    t::Ilo[0] = 0;
    t::Uni[0] = 1;
    // Jtyp 1 selects neutrons. It stays set for the last part of the test, where going back to Uni
    // 0 turns time of flight into constant wavelength.
    t::Phase_Pattern[0][0].Jtyp = 1;
    t::Bank_Two_Theta[0] = 144.85f;
    l = write();
    EXPECT_TRUE(has(l, "_diffrn_radiation_type   'TOF Neutron Diffraction' "));
    EXPECT_EQ(value_after(l, "_diffrn_radiation_wavelength"), "<missing>");
    EXPECT_EQ(value_after(l, "_pd_meas_2theta_fixed             "), "144.8500");
    EXPECT_EQ(value_after(l, "_pd_proc_2theta_range_min"), "<missing>");
    // Constant-wavelength neutrons: the zero shift corrects the ranges.
    t::Uni[0] = 0;
    t::Pattern_Globals.value(1, 1) = 0.05f;
    l = write();
    EXPECT_TRUE(has(l, "_diffrn_radiation_type   'Constant Wavelength Neutron Diffraction' "));
    // The zero shift is taken off the range, so the printed minimum lies 0.05 below the unshifted
    // limit.
    EXPECT_EQ(value_after(l, "_pd_proc_2theta_range_min          "), "      9.9500");
    EXPECT_EQ(value_after(l, "_pd_proc_wavelength                "), "    1.540600");
}

TEST_F(StructureCif, TitleRule) {
    struct Case {
        const char *title;
        int npatt;
        const char *line;
    };
    // A run of one pattern keeps its title whole unless it starts with COMM, which is cut. With
    // two patterns the first four characters go whatever they are: "Test structure" leaves "
    // structure", with its blank.
    const Case cases[] = {{"Test structure", 1, "; 'Test structure'"},
                          {"Test structure", 2, "; ' structure'"},
                          {"COMM Two banks", 1, "; ' Two banks'"}};
    for (const auto &c : cases) {
        t::Title = c.title;
        lkrn_run_dimensions::Run_Dimensions.NPATT = c.npatt;
        EXPECT_TRUE(has(write(), c.line)) << c.title;
    }
}

TEST_F(StructureCif, AFileThatCannotBeWrittenIsReported) {
    // The directory does not exist, so the file cannot be opened. The caller learns it from the
    // false result, and the user from one message that gives the name as it was passed.
    EXPECT_FALSE(lkrn_structure_cif::Write_Cif("no_such_dir/C.cif", 1, 1));
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => The file no_such_dir/C.cif could not be written completely");
    // A file another unit still writes: that unit stays open and keeps its records.
    namespace rt = lkrn_runtime;
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    // Unit 61 keeps C.cif open for writing while the CIF writer is asked for the same file.
    ASSERT_EQ(rt::open_unit(61, "C.cif", o), 0);
    rt::write_record(61, "first record");
    lkrn_test::Captured_Messages.clear();
    // The path is spelled ./C.cif while the unit was opened as C.cif, so the refusal must not
    // depend on the two texts being equal.
    EXPECT_FALSE(lkrn_structure_cif::Write_Cif("./C.cif", 1, 1));
    ASSERT_EQ(lkrn_test::Captured_Messages.size(), 1u);
    EXPECT_EQ(lkrn_test::Captured_Messages[0],
              " => The file ./C.cif could not be written completely");
    EXPECT_TRUE(rt::unit_opened(61));
    rt::write_record(61, "second record");
    EXPECT_EQ(rt::close_unit(61), 0);
    // Both records must be there in order: the refused write neither emptied the file nor moved
    // the position of the open unit.
    EXPECT_EQ(read_lines("C.cif"), (Lines{"first record", "second record"}));
}

TEST_F(StructureCif, ModeAmplitudesGiveTheCoordinateSu) {
    // Two modes move Fe1 along x; only the refined one counts.
    t::Phase_Header[0].Jbt = 6;
    auto &m = t::Mode_Vector_Table;
    m.rows = 3;
    m.phases = 1;
    m.records = {{1, "Fe1", "GM1+", 0.5f, 0.2f, 0.0f, 0.1f},
                 {2, "Fe1", "GM1+", 2.0f, 0.3f, 0.0f, 0.0f},
                 {3, "O1", "GM1+", 1.0f, 1.0f, 1.0f, 1.0f}};
    // The count has to cover the three records above, the one of O1 included; modes 1 and 2 belong
    // to Fe1.
    t::N_vector_modes[0] = 3;
    // Mode amplitudes follow the fixed slots of a phase, so slot Fixed_Phase_Slots + 1 is the
    // amplitude of mode 1. It becomes refined parameter 6; modes 2 and 3 get no number and add
    // nothing to an su.
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, t::Fixed_Phase_Slots + 1, 1)] = 6;
    t::Phase_Param_Table.code(1, t::Fixed_Phase_Slots + 1, 1) = 1.0f;
    refine(6, 0.0f, 0.01f);
    const Lines l = write();
    // x: 0.2 * 0.5 * 0.01 = 0.001; z: 0.1 * 0.5 * 0.01 = 0.0005; y not moved.
    EXPECT_TRUE(has(l, " Fe1  0.1000(10)  0.20000  0.3000(5)  0.013639339  1.00000 Uani Fe    "));
    EXPECT_TRUE(has(l, " O1  0.25000 -0.12500  0.50000  0.006332574  1.00000 Uiso O     "));
}

} // namespace

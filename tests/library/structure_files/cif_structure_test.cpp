#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"
#include "tests/support/text_table.h"

namespace {

namespace sf = lkrn_structure_files;
using sf_test::lines_of;

struct Cif_Read {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

Cif_Read read_cif(const std::vector<std::string> &lines, std::optional<int> block = std::nullopt) {
    Cif_Read r;
    sf_test::reset();
    sf::Read_Cif_Structure(lines, static_cast<int>(lines.size()), r.cell, r.spg, r.atoms,
                           std::nullopt, block);
    return r;
}

std::vector<std::string> cif_file(const std::string &name) {
    sf::File_List_Type list;
    sf_test::reset();
    sf::File_To_FileList(sf_test::data_path("cif/" + name), list);
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // Readers take the lines as the dispatcher hands them, 132 characters wide.
    std::vector<std::string> lines;
    for (const std::string &l : list.line)
        lines.push_back(l.substr(0, 132));
    return lines;
}

void expect_close(float got, const std::string &want, float rel, const std::string &what) {
    const float w = std::stof(want);
    EXPECT_NEAR(got, w, rel * std::abs(w) + 1e-7f) << what;
}

// Every block of the real files against gemmi (cell, group, sites, Ueq, occupancy)
// and cctbx (betas, site multiplicities).
TEST(ReadCifStructure, RealFilesAgreeWithGemmiAndCctbx) {
    const auto ref = test_support::read_text_table("structure_files/cif_references.txt", '|');
    for (std::size_t r = 0; r < ref.size();) {
        const auto &b = ref[r];
        ASSERT_EQ(b[0], "B");
        SCOPED_TRACE(b[1] + " block " + b[2]);
        const Cif_Read got = read_cif(cif_file(b[1]), std::stoi(b[2]));
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        for (std::size_t k = 0; k < 3; ++k) {
            expect_close(got.cell.cell[k], b[3 + k], 1e-6f, "cell");
            expect_close(got.cell.ang[k], b[6 + k], 1e-6f, "angle");
            expect_close(got.cell.cell_std[k], b[9 + k], 1e-5f, "cell su");
            expect_close(got.cell.ang_std[k], b[12 + k], 1e-5f, "angle su");
        }
        EXPECT_EQ(got.spg.Number, std::stoi(b[15]));
        EXPECT_EQ(got.spg.Multiplicity, std::stoi(b[16]));
        std::size_t k = 0;
        for (++r; r < ref.size() && ref[r][0] == "A"; ++r, ++k) {
            const auto &a = ref[r];
            ASSERT_LT(k, static_cast<std::size_t>(got.atoms.Natoms));
            const sf::Atom_Type &at = got.atoms.Atom[k];
            SCOPED_TRACE(a[1]);
            EXPECT_EQ(at.Label, a[1]);
            for (std::size_t i = 0; i < 3; ++i)
                expect_close(at.X[i], a[2 + i], 1e-6f, "x");
            expect_close(at.Ueq, a[5], 1e-6f, "Ueq");
            expect_close(at.Occ, a[6], 1e-5f, "occupancy");
            EXPECT_EQ(at.Mult, std::stoi(a[7]));
            const bool aniso = at.Thermal_Kind == "aniso";
            EXPECT_EQ(aniso, std::stof(a[8]) != 0.0f);
            if (aniso) {
                EXPECT_EQ(at.U_Kind, "beta");
                for (std::size_t i = 0; i < 6; ++i)
                    expect_close(at.U[i], a[8 + i], 2e-6f, "beta");
            } else {
                EXPECT_FLOAT_EQ(at.Biso, 78.95683f * at.Ueq);
            }
        }
        EXPECT_EQ(k, static_cast<std::size_t>(got.atoms.Natoms));
    }
}

TEST(ReadCifStructure, NaClThirdBlockHasNoAtomLoop) {
    const Cif_Read r = read_cif(cif_file("NaCl.cif"), 3);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " Error reading atoms");
    EXPECT_EQ(r.atoms.Natoms, 0);
}

TEST(ReadCifStructure, QuartzOperatorsWinOverItsSymbol) {
    const Cif_Read r = read_cif(cif_file("quartz_AMCSD_0000789.cif"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Number, 154);
    // The loop is P 32 2 1 with its origin moved by c/3: Si at x,0,0 lies on a two-fold
    // axis, 3 + 6 atoms in the cell as cctbx has them (the symbol's origin would give 6 + 6).
    EXPECT_EQ(r.atoms.Atom[0].Mult + r.atoms.Atom[1].Mult, 9);
    EXPECT_EQ(sf::Form_Remark, " => The symmetry operators of the file are not those of "
                               "\"P 32 2 1\": the group of the operators is used");
}

// A Hermann-Mauguin symbol with its change of basis, as cctbx writes it, over operators of
// that origin: the number is the type's when the operators are the symbol's group up to an
// origin, none when they are another group (the enantiomorph P 31 2 1 of quartz's P 32 2 1).
// cctbx names the P 21 21 21 operators below "P 21 21 21 (a+1/4,b,c)", number 19.
TEST(ReadCifStructure, SymbolWithAChangeOfBasisGivesTheNumberOfItsType) {
    std::vector<std::string> quartz = cif_file("quartz_AMCSD_0000789.cif");
    const auto with_symbol = [&](const std::string &symbol) {
        std::vector<std::string> l = quartz;
        for (std::string &line : l)
            if (line.starts_with("_symmetry_space_group_name_H-M"))
                line = "_symmetry_space_group_name_H-M '" + symbol + "'";
        return l;
    };
    const std::vector<std::string> p212121 = lines_of(
        {"data_shifted", "_cell_length_a 5", "_cell_length_b 6", "_cell_length_c 7",
         "_space_group_name_H-M_alt 'P 21 21 21 (a+1/4,b,c)'", "_space_group.IT_number 19", "loop_",
         "_space_group_symop_operation_xyz", "x,y,z", "-x,-y,z+1/2", "-x+1/2,y+1/2,-z+1/2",
         "x+1/2,-y+1/2,-z", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
         "_atom_site_fract_z", "C1 0.1 0.2 0.3"});
    struct Case {
        const char *name;
        std::vector<std::string> lines;
        int number, multiplicity;
    };
    const Case cases[] = {
        {"quartz", with_symbol("P 32 2 1 (a,b,c-1/3)"), 154, 6},
        {"quartz, the enantiomorph", with_symbol("P 31 2 1 (a,b,c-1/3)"), 0, 6},
        {"P 21 21 21 cut at its room", p212121, 19, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Cif_Read r = read_cif(c.lines);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(r.spg.Number, c.number);
        EXPECT_EQ(r.spg.Multiplicity, c.multiplicity);
        ASSERT_GE(r.atoms.Natoms, 1);
    }
}

std::vector<std::string> pm3m(std::initializer_list<const char *> atoms) {
    std::vector<std::string> l =
        lines_of({"data_test", "_cell_length_a 4.0", "_cell_length_b 4.0", "_cell_length_c 4.0",
                  "_symmetry_space_group_name_H-M 'P m -3 m'"});
    l.insert(l.end(), atoms.begin(), atoms.end());
    return l;
}

TEST(ReadCifStructure, OccupancyAndIsotropicTerms) {
    // cctbx adptbx.u_as_b(0.01) = 0.7895684.
    Cif_Read r =
        read_cif(pm3m({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                       "_atom_site_fract_z", "_atom_site_occupancy", "_ATOM_SITE_u_iso_or_equiv",
                       "Fe1 0 0 0 1 0.0100(2)", "O1 0.5 0 0 0 0.02"}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 2);
    EXPECT_NEAR(r.atoms.Atom[0].Occ, 0.020833f, 1e-6f);
    EXPECT_NEAR(r.atoms.Atom[0].Biso, 0.7895684f, 1e-6f);
    EXPECT_NEAR(r.atoms.Atom[0].Biso_Std, 0.7895684f * 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Ueq, 0.01f);
    // Occupancy 0 counts as a full site: 3 of 48.
    EXPECT_NEAR(r.atoms.Atom[1].Occ, 3.0f / 48.0f, 1e-6f);
    EXPECT_EQ(r.atoms.Atom[1].Chem_Symbol, "O");

    r = read_cif(pm3m({"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                       "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_B_iso_or_equiv",
                       "X1 Fe3+ 0 0 0 1.5"}));
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_NEAR(r.atoms.Atom[0].Ueq, 0.019f, 1e-5f);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Biso, 1.5f);
    EXPECT_EQ(r.atoms.Atom[0].Chem_Symbol, "Fe");
    EXPECT_EQ(r.atoms.Atom[0].Scatt_Symbol, "Fe3+");
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Occ, 1.0f / 48.0f);
}

// CIF numbers with their su, by hand: the su counts in units of the mantissa's last digit and
// scales with the exponent, written before the parenthesis (CIF) or after it (1.2(1)e-3 was
// read as 1.2(1), 1.2e-5(1) with an su 100 times too large); characters after the parenthesis
// that are no exponent make no number.
TEST(ReadCifStructure, NumbersWithUncertaintiesInPowersOfTen) {
    struct Case {
        const char *word;
        bool ok;
        double value, su;
    };
    const Case cases[] = {
        {"1.234(5)", true, 1.234, 0.005},
        {"12.5(12)", true, 12.5, 1.2},
        {"123(4)", true, 123, 4},
        {"-.0100(5)", true, -0.01, 0.0005},
        {"+0.25(3)", true, 0.25, 0.03},
        {"1.2e-3(1)", true, 1.2e-3, 1e-4},
        {"1.2(1)e-3", true, 1.2e-3, 1e-4},
        {"1.2(1)E-03", true, 1.2e-3, 1e-4},
        {"1.25e-5(2)", true, 1.25e-5, 2e-7},
        {"1.25(2)e-5", true, 1.25e-5, 2e-7},
        {"2.13E+2(3)", true, 213, 3},
        {"2.13(3)e2", true, 213, 3},
        {"-4.5(12)e1", true, -45, 12},
        {"8.48", true, 8.48, 0},
        {"6.958e0", true, 6.958, 0},
        {"0.25(3)x", false, 0, 0},
        {"1.2e-3(1)e-3", false, 0, 0},
        {"1.2(1)e", false, 0, 0},
        {"1.2(a)", false, 0, 0},
        {"1.2(1", false, 0, 0},
        {"?", false, 0, 0},
        {".", false, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.word);
        float v = -1.0f, s = -1.0f;
        EXPECT_EQ(sf::cif_number_std(c.word, v, s), c.ok);
        EXPECT_NEAR(v, c.value, 1e-6 * std::abs(c.value));
        EXPECT_NEAR(s, c.su, 1e-6 * c.su);
    }
    // Through the structure: coordinates, occupancy, Uiso and Uij so written.
    const Cif_Read r =
        read_cif(pm3m({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
                       "_atom_site_fract_z", "_atom_site_occupancy", "_atom_site_U_iso_or_equiv",
                       "Fe1 0 0 0 9.5(2)e-1 1.2(1)e-2", "O1 5.0e-1(3) 0 0 1 ?", "loop_",
                       "_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22",
                       "_atom_site_aniso_U_33", "_atom_site_aniso_U_12", "_atom_site_aniso_U_13",
                       "_atom_site_aniso_U_23", "O1 1.1(1)e-2 1.2e-2(2) 1.2e-2(2) 0 0 0"}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 2);
    // 0.95 of a site of 1 in 48.
    EXPECT_NEAR(r.atoms.Atom[0].Occ, 0.95f / 48.0f, 1e-6f);
    EXPECT_NEAR(r.atoms.Atom[0].Biso, 0.012f * 78.95683f, 1e-5f);
    EXPECT_NEAR(r.atoms.Atom[0].Biso_Std, 0.001f * 78.95683f, 1e-5f);
    EXPECT_NEAR(r.atoms.Atom[1].X[0], 0.5f, 1e-7f);
    EXPECT_NEAR(r.atoms.Atom[1].X_Std[0], 0.03f, 1e-8f);
    // U11 0.011 in a 4 A cube: beta11 = 2 pi^2 U11 / a^2.
    EXPECT_EQ(r.atoms.Atom[1].Thermal_Kind, "aniso");
    EXPECT_NEAR(r.atoms.Atom[1].U[0], 2.0 * M_PI * M_PI * 0.011 / 16.0, 1e-7);
    EXPECT_NEAR(r.atoms.Atom[1].U_Std[0], 2.0 * M_PI * M_PI * 0.001 / 16.0, 1e-8);
}

// A row whose first value is unknown is a row: an atom whose type symbol is "?" (type column
// first, as some programs write it) was dropped unread; its element comes from its label, as
// without a type column. A line of unknowns alone is a template's placeholder, no atom.
TEST(ReadCifStructure, RowsThatStartUnknown) {
    const Cif_Read r =
        read_cif(pm3m({"loop_", "_atom_site_type_symbol", "_atom_site_label", "_atom_site_fract_x",
                       "_atom_site_fract_y", "_atom_site_fract_z", "? Fe1 0 0 0", ". O1 0.5 0 0",
                       "? ? ? ? ?", "Ti Ti1 0.5 0.5 0.5", "Ba2+ ? 0.5 0.5 0"}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 4);
    const std::tuple<const char *, const char *, const char *, float> want[] = {
        {"Fe1", "Fe", "Fe", 0.0f},
        {"O1", "O", "O", 0.5f},
        {"Ti1", "Ti", "Ti", 0.5f},
        {"?", "Ba", "Ba2+", 0.5f}};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto &[label, element, symbol, x] = want[i];
        const sf::Atom_Type &a = r.atoms.Atom[i];
        EXPECT_EQ(a.Label, label);
        EXPECT_EQ(a.Chem_Symbol, element) << label;
        EXPECT_EQ(a.Scatt_Symbol, symbol) << label;
        EXPECT_FLOAT_EQ(a.X[0], x) << label;
    }
}

TEST(ReadCifStructure, RowsLabelsAndAnisotropicMatching) {
    const Cif_Read r = read_cif(pm3m({
        "loop_",
        "_atom_site_label",
        "_atom_site_fract_x",
        "_atom_site_fract_y",
        "_atom_site_fract_z",
        "_atom_site_calc_flag",
        "H11A1 0.1 0.2",
        "  0.3 d",
        "# between rows",
        "H11A2 0.3 0.2 0.1 d",
        "CL3 0.5 0.5 0.5 d",
        "",
        "loop_",
        "_atom_site_aniso_label",
        "_atom_site_aniso_U_11",
        "_atom_site_aniso_U_22",
        "_atom_site_aniso_U_33",
        "_atom_site_aniso_U_23",
        "_atom_site_aniso_U_13",
        "_atom_site_aniso_U_12",
        "_atom_site_aniso_type_symbol",
        "H11A2 0.01 0.01 0.01 0.003 0.002 0.001 H",
    }));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 3);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].X[2], 0.3f);
    EXPECT_EQ(r.atoms.Atom[0].Thermal_Kind, "isotr");
    EXPECT_EQ(r.atoms.Atom[2].Chem_Symbol, "Cl");
    const sf::Atom_Type &h = r.atoms.Atom[1];
    EXPECT_EQ(h.Thermal_Kind, "aniso");
    // U12 = 0.001 in the file's last column; beta12 = 2 pi^2 U12 a*^2.
    EXPECT_NEAR(h.U[3], 19.739208f * 0.001f / 16.0f, 1e-8f);
    EXPECT_NEAR(h.U[5], 19.739208f * 0.003f / 16.0f, 1e-8f);
    EXPECT_FLOAT_EQ(h.U_Std[0], 0.0f);
}

// Without a type column a label names its element: two letters only where they are one.
TEST(ReadCifStructure, LabelsNameTheirElements) {
    const std::vector<std::pair<std::string, std::string>> labels{
        {"HN1", "H"},  {"OW1", "O"}, {"C(11)", "C"}, {"Ob", "O"},  {"CL3", "Cl"}, {"Fe1", "Fe"},
        {"Sc2", "Sc"}, {"B12", "B"}, {"Hg", "Hg"},   {"K1A", "K"}, {"Np", "Np"},  {"Cw", "C"}};
    std::vector<std::string> l = pm3m({"loop_", "_atom_site_label", "_atom_site_fract_x",
                                       "_atom_site_fract_y", "_atom_site_fract_z"});
    for (const auto &[label, element] : labels)
        l.push_back(label + " 0.1 0.2 0.3");
    const Cif_Read r = read_cif(l);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, static_cast<int>(labels.size()));
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(r.atoms.Atom[i].Chem_Symbol, labels[i].second) << labels[i].first;
        EXPECT_EQ(r.atoms.Atom[i].Scatt_Symbol, labels[i].second) << labels[i].first;
    }
}

// A loop whose last row lacks values is refused with the row's line and text, wherever the
// loop ends: at the end of the file, before another loop or item, in the anisotropic loop.
TEST(ReadCifStructure, RowsCutShortAreRefused) {
    const std::vector<std::string> head = {"loop_", "_atom_site_label", "_atom_site_fract_x",
                                           "_atom_site_fract_y", "_atom_site_fract_z"};
    const std::vector<std::string> aniso = {"loop_",
                                            "_atom_site_aniso_label",
                                            "_atom_site_aniso_U_11",
                                            "_atom_site_aniso_U_22",
                                            "_atom_site_aniso_U_33",
                                            "_atom_site_aniso_U_12",
                                            "_atom_site_aniso_U_13",
                                            "_atom_site_aniso_U_23"};
    struct Case {
        std::vector<std::string> tail;
        int line;
        std::string message;
    };
    // pm3m's five lines and the loop's header: the first row is line 11.
    const std::vector<Case> cases{
        {{"Fe1 0 0 0", "O1 0.5 0"},
         12,
         "the atom loop ends in the middle of a row (a file cut "
         "short?): O1 0.5 0"},
        {{"Fe1 0 0", "loop_", "_atom_site_aniso_label"},
         11,
         "the atom loop ends in the middle of a row (a file cut short?): Fe1 0 0"},
        {{"Fe1 0 0 0", "O1", "_symmetry_cell_setting cubic"},
         12,
         "the atom loop ends in the middle of a row (a file cut short?): O1"},
        {{"Fe1 0 0 0", "", aniso[0], aniso[1], aniso[2], aniso[3], aniso[4], aniso[5], aniso[6],
          aniso[7], "Fe1 0.01 0.01 0.01 0 0"},
         21,
         "the anisotropic loop ends in the middle of a row (a file cut short?): Fe1 0.01 "
         "0.01 0.01 0 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> l = pm3m({});
        l.insert(l.end(), head.begin(), head.end());
        l.insert(l.end(), c.tail.begin(), c.tail.end());
        sf_test::reset();
        Cif_Read r;
        sf::Read_Cif_Structure(l, static_cast<int>(l.size()), r.cell, r.spg, r.atoms, std::nullopt,
                               std::nullopt, "x.cif");
        ASSERT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess, "x.cif: " + c.message);
        EXPECT_EQ(sf::ERR_Form_Place.line, c.line);
    }
    // A row may go on over a blank line and past a comment.
    std::vector<std::string> l = pm3m({});
    l.insert(l.end(), head.begin(), head.end());
    for (const char *row : {"Fe1 0 0", "", "# the z of Fe1", "0", "O1 0.5 0 0"})
        l.emplace_back(row);
    const Cif_Read r = read_cif(l);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.atoms.Natoms, 2);
}

// The group of a block: a plain R symbol over a cell in rhombohedral axes in those axes (as
// cctbx reads it: 6 operators for R -3, 12 for R -3 c), over a hexagonal cell in hexagonal
// axes; a number alone refused; an mCIF's operators with its centrings, time reversal left
// out, never its parent's symbol.
TEST(ReadCifStructure, GroupsOfFilesFromElsewhere) {
    auto block = [](const std::string &cell, const std::string &group) {
        std::vector<std::string> l = {"data_r"};
        for (std::size_t at = 0, next = 0; at <= cell.size(); at = next + 1) {
            next = std::min(cell.find('\n', at), cell.size());
            l.push_back(cell.substr(at, next - at));
        }
        l.push_back(group);
        for (const char *line : {"loop_", "_atom_site_label", "_atom_site_fract_x",
                                 "_atom_site_fract_y", "_atom_site_fract_z", "Mg1 0.1 0.2 0.3"})
            l.emplace_back(line);
        return l;
    };
    const std::string rh = "_cell_length_a 5.4756\n_cell_length_b 5.4756\n_cell_length_c "
                           "5.4756\n_cell_angle_alpha 54.98\n_cell_angle_beta 54.98\n"
                           "_cell_angle_gamma 54.98";
    const std::string hex = "_cell_length_a 5.0548\n_cell_length_b 5.0548\n_cell_length_c "
                            "13.8992\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
                            "_cell_angle_gamma 120";
    const std::vector<std::tuple<std::string, std::string, int>> cases{
        {rh, "_symmetry_space_group_name_H-M 'R -3'", 6},
        {rh, "_symmetry_space_group_name_H-M 'R -3 c'", 12},
        {rh, "_space_group_name_H-M_alt 'R 3 2'", 6},
        {rh, "_symmetry_space_group_name_H-M R3", 3},
        {hex, "_symmetry_space_group_name_H-M 'R -3'", 18},
        {hex, "_symmetry_space_group_name_H-M 'R -3 c'", 36},
    };
    for (const auto &[cell, group, order] : cases) {
        SCOPED_TRACE(group + " " + cell.substr(cell.size() - 5));
        const Cif_Read r = read_cif(block(cell, group));
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(r.spg.Multiplicity, order);
    }

    sf_test::reset();
    Cif_Read r;
    const std::vector<std::string> number = block(hex, "_space_group_IT_number 148");
    sf::Read_Cif_Structure(number, static_cast<int>(number.size()), r.cell, r.spg, r.atoms,
                           std::nullopt, std::nullopt, "n.cif");
    ASSERT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, "n.cif: the file gives only the space-group number 148, no "
                                 "symbol, Hall symbol or symmetry operators");
    EXPECT_EQ(sf::ERR_Form_Place.line, 8);

    // MnO (MAGNDATA 1.31): 4 operators and 32 centrings in the 2a x 2b x 2c cell.
    r = read_cif(cif_file("../mcif/MnO_MAGNDATA_1.31.mcif"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 128);
    EXPECT_EQ(sf::Form_Remark, "");
    ASSERT_EQ(r.atoms.Natoms, 2);
    EXPECT_EQ(r.atoms.Atom[0].Mult + r.atoms.Atom[1].Mult, 64);
}

TEST(ReadCifStructure, LongRowsAreNotCut) {
    std::vector<std::string> l = pm3m({"loop_", "_atom_site_label", "_atom_site_fract_x",
                                       "_atom_site_fract_y", "_atom_site_fract_z"});
    std::string row = "Fe1 0 0 0";
    for (int k = 0; k < 16; ++k) {
        l.push_back("_atom_site_extra_" + std::to_string(k));
        row += " .";
    }
    l.push_back(row);
    const Cif_Read r = read_cif(l);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.atoms.Natoms, 1);
    EXPECT_GT(row.size(), 20u);
}

TEST(ReadCifStructure, BlocksAndSymmetryFailures) {
    std::vector<std::string> many;
    for (int k = 0; k < 21; ++k)
        many.push_back("data_b" + std::to_string(k));
    read_cif(many);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many phases in this file");
    EXPECT_EQ(sf::ERR_Form_Place.line, 21);

    const std::vector<std::string> atoms = {"loop_",
                                            "_atom_site_label",
                                            "_atom_site_fract_x",
                                            "_atom_site_fract_y",
                                            "_atom_site_fract_z",
                                            "Fe1 0.1 0.2 0.3",
                                            ""};
    auto with = [&](std::initializer_list<const char *> head) {
        std::vector<std::string> l =
            lines_of({"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5"});
        l.insert(l.end(), head.begin(), head.end());
        l.insert(l.end(), atoms.begin(), atoms.end());
        return l;
    };
    // Unquoted operators are CIF values too, as cctbx writes them after an id column.
    Cif_Read r = read_cif(with({"loop_", "_symmetry_equiv_pos_as_xyz", "x,y,z", "-x,-y,-z", ""}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 2);
    r = read_cif(with({"loop_", "_space_group_symop_id", "_space_group_symop_operation_xyz",
                       "1 x,y,z 2 -x,-y,-z", ""}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 2);
    r = read_cif(with({"_symmetry_cell_setting triclinic", ""}));
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => No Space Group/No Symmetry information in this file");
    EXPECT_EQ(r.atoms.Natoms, 1);

    r = read_cif(with({"loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'", "'-x,-y,-z'", ""}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 2);
    EXPECT_EQ(r.atoms.Atom[0].Mult, 2);

    // A symbol the builder refuses: the Hall symbol, then the operators.
    r = read_cif(
        with({"_symmetry_space_group_name_H-M 'Q 42/x'", "_space_group_name_Hall '-P 2ybc'"}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Number, 14);
    r = read_cif(with({"_symmetry_space_group_name_H-M 'Q 42/x'", "loop_",
                       "_space_group_symop_operation_xyz", "'x,y,z'", "'-x,-y,-z'", ""}));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(r.spg.Multiplicity, 2);
    r = read_cif(with({"_symmetry_space_group_name_H-M 'Q 42/x'"}));
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_FALSE(sf::ERR_Form_Mess.empty());
    EXPECT_EQ(sf::ERR_Form_Mess, lkrn_crystallographic_symmetry::ERR_Symm_Mess);

    for (int b : {0, 21}) {
        read_cif(atoms, b);
        EXPECT_EQ(sf::ERR_Form_Mess,
                  " => Block number out of range (1 to 20): " + std::to_string(b));
    }
    // A block number beyond the blocks: the last line alone, which holds no cell.
    r = read_cif(with({"_symmetry_space_group_name_H-M 'P 1'"}), 2);
    EXPECT_EQ(sf::ERR_Form_Mess, "_cell_length_a is missing");
    EXPECT_EQ(r.atoms.Natoms, 0);
}

} // namespace

// CIFs as other programs write them: an operator loop in another origin than the symbol's
// default, the anisotropic loop before the atom loop, DDLm names, and the cells and
// coordinates that no structure can have. Multiplicities and Ueq against cctbx
// (scripts/fixtures/make_cif_operator_fixtures.py).
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"
#include "tests/support/text_table.h"

namespace {

namespace sf = lkrn_structure_files;
namespace cs = lkrn_crystallographic_symmetry;

// What one read hands back, kept together so that two files can be compared. ERR_Form and
// Form_Remark are not in it: they are shared by all reads.
struct Operators_Read {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

// The reset comes before the read, so that the shared error and remark speak of this file alone.
// They have to be looked at before the next read.
Operators_Read read_operators_file(const std::string &path) {
    Operators_Read r;
    sf_test::reset();
    sf::Read_Structure_File(path, r.cell, r.spg, r.atoms, "CIF");
    return r;
}

// Whether the file's symbol names another group than its loop (the reader says so).
const std::map<std::string, bool> Symbol_Differs = {{"si_origin1.cif", true},
                                                    {"anatase_origin1.cif", true},
                                                    {"anatase_shifted.cif", true},
                                                    {"chalcopyrite_shifted.cif", true},
                                                    {"ddlm_chalcopyrite_shifted.cif", false},
                                                    {"quartz_AMCSD_0000789.cif", true},
                                                    {"catio3_aniso_first.cif", false},
                                                    {"ddlm_quartz_gemmi.cif", true}};

// Every file: the operators decide, so every site has cctbx's multiplicity and the cell
// cctbx's atoms; Ueq is the file's or, without an isotropic column, the tensor's.
TEST(CifOperators, SitesAndCellContentAsCctbx) {
    // A row holds the file, atom label, site multiplicity, group multiplicity, atoms in the cell
    // and Ueq. The row count is checked first because an empty table would pass the loop without a
    // single comparison.
    const auto ref =
        test_support::read_text_table("structure_files/cif_operators/references.txt", '|');
    ASSERT_EQ(ref.size(), 19u);
    // The outer loop has no step of its own: the inner one moves r over the rows of one file,
    // which must therefore stand together and in the order of the file's atoms.
    for (std::size_t r = 0; r < ref.size();) {
        const std::string file = ref[r][0];
        SCOPED_TRACE(file);
        const Operators_Read got = read_operators_file(sf_test::data_path("cif_operators/" + file));
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        EXPECT_EQ(!sf::Form_Remark.empty(), Symbol_Differs.at(file)) << sf::Form_Remark;
        EXPECT_EQ(got.spg.Multiplicity, std::stoi(ref[r][3]));
        int in_cell = 0;
        std::size_t k = 0;
        for (; r < ref.size() && ref[r][0] == file; ++r, ++k) {
            const auto &a = ref[r];
            ASSERT_LT(k, got.atoms.Atom.size());
            const sf::Atom_Type &at = got.atoms.Atom[k];
            SCOPED_TRACE(a[1]);
            EXPECT_EQ(at.Label, a[1]);
            EXPECT_EQ(at.Mult, std::stoi(a[2]));
            // For a fully occupied site Occ is the site multiplicity over that of the group: 8
            // atoms in a group of 192 give 8 / 192 = 0.0417.
            EXPECT_NEAR(at.Occ, static_cast<float>(at.Mult) / std::stof(a[3]), 1e-6f);
            EXPECT_NEAR(at.Ueq, std::stof(a[5]), 2e-6f);
            in_cell += at.Mult;
            // The sum covers all sites only at the last atom, so it is compared there.
            if (k + 1 == got.atoms.Atom.size()) {
                EXPECT_EQ(in_cell, std::stoi(a[4]));
            }
        }
        // The assertion in the loop stops a file with more rows than atoms; this one catches fewer
        // rows than atoms.
        EXPECT_EQ(k, got.atoms.Atom.size());
        // The text a writer gives the group builds its operators again; for the origin of
        // anatase_shifted no symbol does, and the writers list the operators.
        const std::optional<cs::Group_Text> text = cs::group_text_of(got.spg);
        ASSERT_EQ(text.has_value(), file != "anatase_shifted.cif");
        if (!text)
            continue;
        cs::Space_Group_Type again;
        // The text can be a Hall symbol instead of a Hermann-Mauguin one, and "HAL" tells
        // Set_SpaceGroup which of the two it is given.
        cs::Set_SpaceGroup(text->text, again, nullptr, std::nullopt,
                           text->hall ? std::optional<std::string_view>("HAL") : std::nullopt);
        EXPECT_TRUE(cs::same_group_operators(again, got.spg)) << text->text;
    }
}

TEST(CifOperators, RemarkNamesTheSymbolAndTheNumberIsKept) {
    const Operators_Read si =
        read_operators_file(sf_test::data_path("cif_operators/si_origin1.cif"));
    EXPECT_EQ(sf::Form_Remark, " => The symmetry operators of the file are not those of "
                               "\"F d -3 m\": the group of the operators is used");
    EXPECT_EQ(si.spg.Number, 227);
    const Operators_Read cu =
        read_operators_file(sf_test::data_path("cif_operators/chalcopyrite_shifted.cif"));
    EXPECT_EQ(cu.spg.Number, 122);
    // A loop whose operators make no group leaves the symbol's group, and says so.
    const std::vector<std::string> lines = sf_test::lines_of(
        {"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5",
         "_symmetry_space_group_name_H-M 'P -1'", "loop_", "_symmetry_equiv_pos_as_xyz", "'x,y,z'",
         "'x,y,z,t'", "", "loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y",
         "_atom_site_fract_z", "C1 0.1 0.2 0.3"});
    Operators_Read r;
    sf_test::reset();
    sf::Read_Cif_Structure(lines, static_cast<int>(lines.size()), r.cell, r.spg, r.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // P -1 has 2 operators. The identity, the one usable row of the loop, would have given 1, so
    // the 2 shows that the loop was dropped as a whole.
    EXPECT_EQ(r.spg.Multiplicity, 2);
    EXPECT_TRUE(sf::Form_Remark.starts_with(" => The symmetry operators of the file make no group"))
        << sf::Form_Remark;
}

// A DDLm file reads as its underscore form, item by item.
TEST(CifOperators, DdlmNamesAreTheUnderscoreItems) {
    // The remarks are not compared, since they can differ within a pair: by Symbol_Differs the
    // shifted chalcopyrite has one only in its underscore form.
    for (const auto &[ddlm, under] : std::vector<std::pair<std::string, std::string>>{
             {"ddlm_quartz_gemmi.cif", "quartz_AMCSD_0000789.cif"},
             {"ddlm_chalcopyrite_shifted.cif", "chalcopyrite_shifted.cif"}}) {
        SCOPED_TRACE(ddlm);
        const Operators_Read a = read_operators_file(sf_test::data_path("cif_operators/" + ddlm));
        // This has to stand before the second read, which resets the error.
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        const Operators_Read b = read_operators_file(sf_test::data_path("cif_operators/" + under));
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_FLOAT_EQ(a.cell.cell[k], b.cell.cell[k]);
            EXPECT_FLOAT_EQ(a.cell.ang[k], b.cell.ang[k]);
        }
        EXPECT_TRUE(cs::same_group_operators(a.spg, b.spg));
        ASSERT_EQ(a.atoms.Natoms, b.atoms.Natoms);
        for (int i = 0; i < a.atoms.Natoms; ++i) {
            const sf::Atom_Type &x = a.atoms.Atom[i], &y = b.atoms.Atom[i];
            EXPECT_EQ(x.Label, y.Label);
            EXPECT_EQ(x.Thermal_Kind, y.Thermal_Kind);
            for (std::size_t k = 0; k < 3; ++k)
                EXPECT_FLOAT_EQ(x.X[k], y.X[k]);
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_FLOAT_EQ(x.U[k], y.U[k]);
        }
    }
}

// The COD-style CaTiO3: the anisotropic loop first, charged types kept as written.
TEST(CifOperators, AnisotropicLoopBeforeTheAtoms) {
    const Operators_Read r =
        read_operators_file(sf_test::data_path("cif_operators/catio3_aniso_first.cif"));
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 4);
    // The tensors come in the file before the atoms that are to hold them, so this shows that all
    // four atoms still got theirs.
    for (const sf::Atom_Type &a : r.atoms.Atom)
        EXPECT_EQ(a.Thermal_Kind, "aniso") << a.Label;
    // The scattering symbol keeps its charge, Ca2+, while the chemical symbol is cut down to the
    // element, Ca.
    EXPECT_EQ(r.atoms.Atom[0].Scatt_Symbol, "Ca2+");
    EXPECT_EQ(r.atoms.Atom[0].Chem_Symbol, "Ca");
    EXPECT_EQ(r.atoms.Atom[3].Scatt_Symbol, "O2-");
    EXPECT_NEAR(r.atoms.Atom[0].X[0], 0.99358f, 1e-6f);
}

// Each test gets a directory of its own under the system's temporary one, removed with its
// contents afterwards. The address of the fixture object goes into the name, so two fixtures alive
// at once in one process do not share a directory.
class CifRefusals : public testing::Test {
protected:
    std::string write(const std::string &name, const std::string &text) {
        const std::string path = (dir_ / name).string();
        // The stream is a temporary that is closed at the end of this statement, so the text is
        // written out before the path goes to the reader.
        std::ofstream(path) << text;
        return path;
    }
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("cif_refusals_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

// No structure has such a cell or such a coordinate: the file is refused, its name and the
// item in the message, nothing handed back.
TEST_F(CifRefusals, CellsAndCoordinatesNoStructureHas) {
    struct Case {
        std::string cell_a, x, message;
    };
    // 1e40 and 1e39 are well-formed but lie above the largest float, about 3.4e38, and so count as
    // not finite. An empty cell_a leaves a blank line, which makes the item missing rather than
    // unreadable. Read_Cif_Cell by itself turns a ? length into 1, but reading the whole file
    // refuses it. The message quotes the value as written, deviation included.
    const std::vector<Case> cases{
        {"", "0.1", "_cell_length_a is missing"},
        {"_cell_length_a abc", "0.1", "_cell_length_a is not a number: abc"},
        {"_cell_length_a ?", "0.1", "_cell_length_a is not a number: ?"},
        {"_cell_length_a NaN", "0.1", "_cell_length_a is not a number: NaN"},
        {"_cell_length_a 0", "0.1", "_cell_length_a is not positive: 0"},
        {"_cell_length_a -5.2(3)", "0.1", "_cell_length_a is not positive: -5.2(3)"},
        {"_cell_length_a 1e40", "0.1", "_cell_length_a is not a finite number: 1e40"},
        {"_cell_length_a 5", "nan", "_atom_site_fract_x of atom C1 is not a finite number: nan"},
        {"_cell_length_a 5", "?", "_atom_site_fract_x of atom C1 is not a finite number: ?"},
        {"_cell_length_a 5", "1e39", "_atom_site_fract_x of atom C1 is not a finite number: 1e39"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Only the a axis and the x coordinate change from case to case; the other items stay the
        // same, so the message can be tied to the one that was varied.
        const std::string path =
            write("bad.cif", "data_bad\n" + c.cell_a +
                                 "\n_cell_length_b 5\n_cell_length_c 5\n"
                                 "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_atom_site_label\n"
                                 "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                 "C1 " +
                                 c.x + " 0.2 0.3\n");
        const Operators_Read r = read_operators_file(path);
        EXPECT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess, path + ": " + c.message);
        // This holds for a bad coordinate too: the atom is not handed back with some other value
        // in its place.
        EXPECT_EQ(r.atoms.Natoms, 0);
    }
}

} // namespace

// New control files from structure files, through the conversion commands: SHELX and CIF
// checked against cctbx's and gemmi's readings of the same files, the keyword text file by
// hand values; each imported model is saved and read back.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

#include "editor/control_file/editor_save.h"
#include "editor/shell/file_commands.h"
#include "editor/shell/simple_template.h"
#include "editor/shell/structure_import.h"
#include "engine/model/phase_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/editor/shell/vosil_test_support.h"
#include "tests/functional/process.h"
#include "tests/support/cif_layouts.h"
#include "tests/support/text_table.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace t = lkrn_engine_tables;

struct Reference_Atom {
    std::string label, type;
    double x, y, z;
    int mult;
    double occ, ueq;
};
struct Reference {
    std::string group;
    int order = 0;
    std::array<double, 6> cell{};
    std::vector<Reference_Atom> atoms;
};

// The cctbx and gemmi readings (scripts/fixtures/make_editor_import_references.py).
Reference reference(const std::string &file) {
    std::istringstream in(read_text(fs::path(LATKERN_TEST_DATA) / "editor/import_references.txt"));
    Reference r;
    std::string line, current;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string key;
        s >> key;
        if (key == "file")
            s >> current;
        if (current != file)
            continue;
        if (key == "group") {
            std::string rest;
            std::getline(s, rest);
            const std::size_t bar = rest.find('|');
            r.group = rest.substr(1, bar - 1);
            r.order = std::stoi(rest.substr(bar + 1));
        } else if (key == "cell") {
            for (double &c : r.cell)
                s >> c;
        } else if (key == "atom") {
            Reference_Atom a;
            s >> a.label >> a.type >> a.x >> a.y >> a.z >> a.mult >> a.occ >> a.ueq;
            r.atoms.push_back(a);
        }
    }
    return r;
}

float atom_value(int atom, int slot) {
    return t::Atom_Param_Table.value(atom, slot);
}

class Structure_Import_Test : public Vosil_Test {
protected:
    void expect_cell(const std::array<double, 6> &cell) {
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(t::Phase_Cell(1, 1)[k], cell[k], 1e-5) << k;
    }
    // Saved and opened again: what the reader gives back.
    void save_and_reopen(const std::string &name) {
        ASSERT_TRUE(v::Save_File()) << name;
        ASSERT_TRUE(fs::exists(name + ".pcr"));
        files.push_back((dir / (name + ".pcr")).string());
        command(v::Cmd_Open);
        ASSERT_TRUE(boxes().empty()) << boxes()[0];
    }
};

TEST_F(Structure_Import_Test, ShelxResultFileAsCctbxReadsIt) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "single_crystal/NaCl.res", dir / "NaCl.res");
    const Reference ref = reference("NaCl.res");
    ASSERT_EQ(ref.atoms.size(), 2u);
    start();
    files.push_back((dir / "NaCl.res").string());
    press_later(213, 1);
    command(v::Cmd_Shelx);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(v::Shell_State.Current_Code, (dir / "NaCl").string());
    EXPECT_EQ(v::Pattern_Count(), 1);
    EXPECT_EQ(v::Phase_Count(), 1);
    EXPECT_EQ(t::Title, "COMM CF solution in Fm-3m");
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 0.71073f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 0.71073f);
    EXPECT_EQ(t::Lambda_Weight(1), (std::array<float, 2>{1.0f, 1.0f}));
    expect_cell(ref.cell);
    EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, ref.group);
    ASSERT_EQ(t::Phase_Header(1).Nat, 2);
    const double astar2 = 1.0 / (ref.cell[0] * ref.cell[0]);
    for (int i = 1; i <= 2; ++i) {
        const Reference_Atom &a = ref.atoms[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(t::Atom(i), a.label);
        EXPECT_EQ(t::Typ(i), a.type);
        EXPECT_NEAR(atom_value(i, 1), a.x, 1e-6);
        EXPECT_NEAR(atom_value(i, 2), a.y, 1e-6);
        EXPECT_NEAR(atom_value(i, 3), a.z, 1e-6);
        // Anisotropic: the betas carry the whole displacement (kstr adds a Biso to them).
        EXPECT_EQ(atom_value(i, 4), 0.0f);
        // The site's share of the general position, as the control file counts it.
        EXPECT_NEAR(atom_value(i, 5), a.occ * a.mult / ref.order, 1e-6) << a.label;
        EXPECT_EQ(t::N_t(i), 2);
        EXPECT_NEAR(atom_value(i, 13), 2 * M_PI * M_PI * astar2 * a.ueq, 1e-7);
        EXPECT_NEAR(atom_value(i, 16), 0.0, 1e-9);
    }
    EXPECT_TRUE(item_enabled(v::Cmd_Save));
    EXPECT_TRUE(button_enabled(v::Btn_Phases));
    EXPECT_EQ(status_part(1), (dir / "NaCl").string());
    save_and_reopen("NaCl");
    EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, ref.group);
    EXPECT_EQ(t::Phase_Header(1).Nat, 2);
    EXPECT_NEAR(atom_value(2, 1), 0.5, 1e-6);
}

TEST_F(Structure_Import_Test, CifAsGemmiReadsIt) {
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n/PbSO4-Wyckoff.cif",
                  dir / "PbSO4-Wyckoff.cif");
    const Reference ref = reference("PbSO4-Wyckoff.cif");
    ASSERT_EQ(ref.atoms.size(), 5u);
    start();
    files.push_back((dir / "PbSO4-Wyckoff.cif").string());
    press_later(213, 1);
    command(v::Cmd_Cif);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, ref.group);
    expect_cell(ref.cell);
    ASSERT_EQ(t::Phase_Header(1).Nat, 5);
    for (int i = 1; i <= 5; ++i) {
        const Reference_Atom &a = ref.atoms[static_cast<std::size_t>(i - 1)];
        EXPECT_EQ(t::Atom(i), a.label);
        EXPECT_EQ(t::Typ(i), a.type);
        EXPECT_NEAR(atom_value(i, 1), a.x, 1e-6);
        EXPECT_NEAR(atom_value(i, 3), a.z, 1e-6);
        EXPECT_NEAR(atom_value(i, 5), a.mult * a.occ / ref.order, 1e-6) << a.label;
        EXPECT_NEAR(atom_value(i, 4), 8 * M_PI * M_PI * a.ueq, 1e-4) << a.label;
        EXPECT_EQ(t::N_t(i), 0);
    }
    EXPECT_FLOAT_EQ(atom_value(1, 5), 0.5f);
    EXPECT_FLOAT_EQ(atom_value(5, 5), 1.0f);
    save_and_reopen("PbSO4-Wyckoff");
    EXPECT_EQ(t::Phase_Header(1).Nat, 5);
    EXPECT_EQ(t::Typ(5), "O");
}

TEST_F(Structure_Import_Test, CifChargesAndSymmetryLoopOnly) {
    write_text("fe.cif", "data_fe\n_publ_section_title 'Iron oxide test'\n"
                         "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                         "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                         "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n'-x,-y,-z'\n"
                         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
                         "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_occupancy\n"
                         "_atom_site_B_iso_or_equiv\n"
                         "Fe1 Fe3+ 0 0 0 1 0.5\nO1 O2- 0.1 0.2 0.3 1 0.7\n");
    start();
    files.push_back((dir / "fe.cif").string());
    press_later(213, 2);
    command(v::Cmd_Cif);
    EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, "P -1");
    ASSERT_EQ(t::Phase_Header(1).Nat, 2);
    EXPECT_EQ(t::Typ(1), "Fe");
    EXPECT_EQ(t::Typ(2), "O");
    // The inversion centre: half the general position's two.
    EXPECT_FLOAT_EQ(atom_value(1, 5), 0.5f);
    EXPECT_FLOAT_EQ(atom_value(2, 5), 1.0f);
    EXPECT_FLOAT_EQ(atom_value(2, 4), 0.7f);
}

// A type that is a magnetic form-factor key (the engine's P 1 mCIF writes the control file's
// MMN3) names its element, as in Phasmoro: MMN3 had become the type "MMN", which no table
// holds. Other types keep their reading.
TEST_F(Structure_Import_Test, CifMagneticFormFactorTypesNameTheirElements) {
    const std::vector<std::pair<std::string, std::string>> types{
        {"MMN3", "Mn"}, {"MV0", "V"}, {"JDY3", "Dy"}, {"mfe3", "Fe"},
        {"Fe3+", "Fe"}, {"Mo", "Mo"}, {"MN", "MN"}};
    write_text("m.cif", test_support::p1_cif_of_types(types));
    start();
    files.push_back((dir / "m.cif").string());
    press_later(213, 2);
    command(v::Cmd_Cif);
    EXPECT_TRUE(boxes().empty());
    ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(types.size()));
    for (std::size_t i = 0; i < types.size(); ++i)
        EXPECT_EQ(t::Typ(static_cast<int>(i) + 1), types[i].second) << types[i].first;
    save_and_reopen("m");
    EXPECT_EQ(t::Typ(1), "Mn");
}

// The operators of a CIF over its symbol, as Phasmoro takes them: origin choice 1 under the
// default symbol, origins no symbol names (written as their operators), a plain R symbol
// over a rhombohedral cell. Each site has cctbx's multiplicity in the group of the saved
// and reopened file (scripts/fixtures/make_cif_operator_fixtures.py).
TEST_F(Structure_Import_Test, CifOperatorsOverTheSymbolAsCctbxReadsThem) {
    namespace cs = lkrn_crystallographic_symmetry;
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files";
    std::map<std::string, std::vector<std::vector<std::string>>> by_file;
    for (const auto &row :
         test_support::read_text_table("structure_files/cif_operators/references.txt", '|'))
        by_file[row[0]].push_back(row);
    // MgTiO3 in rhombohedral axes (R -3 :R): Mg and Ti on the three-fold axis, 2 of 6.
    by_file["mgtio3_rhombohedral.cif"] = {
        {"", "Mg", "2", "6"}, {"", "Ti", "2", "6"}, {"", "O", "6", "6"}};
    ASSERT_EQ(by_file.size(), 9u);
    for (const auto &[file, atoms] : by_file) {
        SCOPED_TRACE(file);
        const fs::path from = data / (file.starts_with("mgtio3") ? "elsewhere" : "cif_operators");
        fs::copy_file(from / file, dir / file, fs::copy_options::overwrite_existing);
        start();
        files.push_back((dir / file).string());
        press_later(213, 1);
        command(v::Cmd_Cif);
        EXPECT_TRUE(boxes().empty());
        const std::string code = file.substr(0, file.size() - 4);
        save_and_reopen(code);
        const cs::Space_Group_Type &g = t::Phase_Symmetry(1).Space_Group;
        EXPECT_EQ(g.Multiplicity, std::stoi(atoms[0][3]));
        ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(atoms.size()));
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const auto &a = atoms[static_cast<std::size_t>(i - 1)];
            SCOPED_TRACE(a[1]);
            const lkrn_vec3::Vec3 x{atom_value(i, 1), atom_value(i, 2), atom_value(i, 3)};
            EXPECT_EQ(cs::get_multip_pos(x, g), std::stoi(a[2]));
            EXPECT_NEAR(atom_value(i, 5), std::stod(a[2]) / std::stod(a[3]), 1e-5);
        }
    }
}

// A symbol with its change of basis as cctbx writes it, over the operators of that origin:
// the group imported is the operators' with the number of the symbol's type (it had none).
TEST_F(Structure_Import_Test, CifSymbolWithAChangeOfBasisGivesTheNumber) {
    std::string text = read_text(fs::path(LATKERN_TEST_DATA) /
                                 "structure_files/cif_operators/quartz_AMCSD_0000789.cif");
    const std::string plain = "'P 32 2 1'";
    ASSERT_NE(text.find(plain), std::string::npos);
    text.replace(text.find(plain), plain.size(), "'P 32 2 1 (a,b,c-1/3)'");
    write_text(dir / "quartz_basis.cif", text);
    start();
    files.push_back((dir / "quartz_basis.cif").string());
    press_later(213, 1);
    command(v::Cmd_Cif);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(t::Phase_Symmetry(1).Space_Group.Number, 154);
    EXPECT_EQ(t::Phase_Symmetry(1).Space_Group.Multiplicity, 6);
}

// The cell is the one the structure reader takes, whatever the layout of its items: DDLm
// names (_cell.length_a, as cctbx and gemmi write them) and tabs gave a cell of 1 1 1 Å, a
// value on the line after its name was refused, and loop_ sharing a line with its names lost
// the atoms; and every atom is taken, also from rows past 132 characters (cut there, NAC lost
// three of its six). Against gemmi's reading of the same files' items, saved and read back.
TEST_F(Structure_Import_Test, CifCellAndAtomsOfEveryLayoutAsGemmiReadsThem) {
    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import gemmi"}, dir).status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files";
    const auto tabbed = [&](const std::string &name) {
        return test_support::cif_with_tabs(read_text(data / "cif" / name));
    };
    const std::vector<std::pair<std::string, std::string>> files_of_layouts{
        {"ddlm_chalcopyrite.cif", read_text(data / "cif_operators/ddlm_chalcopyrite_shifted.cif")},
        {"ddlm_quartz.cif", read_text(data / "cif_operators/ddlm_quartz_gemmi.cif")},
        {"tabbed_pbso4.cif", tabbed("PbSO4-Wyckoff.cif")},
        {"tabbed_quartz.cif", tabbed("quartz_AMCSD_0000789.cif")},
        {"tabbed_nac.cif", tabbed("NAC.cif")},
        {"wide_nac.cif", test_support::cif_with_wide_rows(read_text(data / "cif/NAC.cif"), 26)},
        {"wide_quartz.cif",
         test_support::cif_with_wide_rows(read_text(data / "cif/quartz_AMCSD_0000789.cif"), 26)},
        {"below_pbso4.cif",
         test_support::cif_with_values_below(read_text(data / "cif/PbSO4-Wyckoff.cif"))},
        {"below_nac.cif", test_support::cif_with_values_below(read_text(data / "cif/NAC.cif"))},
        {"shared_quartz.cif",
         test_support::cif_with_shared_lines(read_text(data / "cif/quartz_AMCSD_0000789.cif"))},
        {"shared_nac.cif", test_support::cif_with_shared_lines(read_text(data / "cif/NAC.cif"))}};
    for (const auto &[file, text] : files_of_layouts) {
        SCOPED_TRACE(file);
        write_text(file, text);
        // gemmi's reading of the items under either name (its structure reader, like the
        // suite's, took no DDLm cell).
        const auto ref = lkrn_test::run_process(
            python,
            {"-c",
             "import gemmi, sys\nb = gemmi.cif.read(sys.argv[1]).sole_block()\n"
             "for k in ('length_a', 'length_b', 'length_c', 'angle_alpha', 'angle_beta', "
             "'angle_gamma'):\n"
             "    print(gemmi.cif.as_number(b.find_value('_cell_' + k) or "
             "b.find_value('_cell.' + k)))\n"
             "print(len(b.find_values('_atom_site_fract_x') or "
             "b.find_values('_atom_site.fract_x')))\n",
             file},
            dir);
        ASSERT_EQ(ref.status, 0) << ref.out;
        std::istringstream in(ref.out);
        std::array<double, 6> cell{};
        for (double &c : cell)
            in >> c;
        int atoms = 0;
        in >> atoms;
        ASSERT_GT(cell[0], 2.0);
        start();
        files.push_back((dir / file).string());
        press_later(213, 1);
        command(v::Cmd_Cif);
        EXPECT_TRUE(boxes().empty());
        expect_cell(cell);
        EXPECT_EQ(t::Phase_Header(1).Nat, atoms);
        const std::string code = file.substr(0, file.size() - 4);
        save_and_reopen(code);
        expect_cell(cell);
        EXPECT_EQ(t::Phase_Header(1).Nat, atoms);
    }
}

// A CIF the structure reader refuses (a row cut short) shows why, with its line.
TEST_F(Structure_Import_Test, CutCifIsRefusedWithItsLine) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "structure_files/elsewhere/barite_cut.cif",
                  dir / "barite_cut.cif");
    v::Shell_State.Current_Code = "barite_cut";
    v::Import_Cif_File();
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Error Message: barite_cut.cif, line 20: the atom loop ends in the "
                           "middle of a row (a file cut short?): O3 O 0.08120"});
}

// Remarks after "!", tabs between the numbers, a title or REM lines that name instructions,
// and the data of each instruction right after its four letters: the import reads each file as
// the same file written plainly (a tabbed CELL line gave no cell, a title holding "cell" was
// read for the CELL line, CELL0.71073 ... gave no cell and LATT1 no centre).
TEST_F(Structure_Import_Test, ShelxRemarksTabsAndTitlesReadAsThePlainFile) {
    struct Read {
        std::array<float, 6> cell;
        std::string group;
        std::vector<std::array<float, 5>> atoms;
        std::vector<std::string> types;
    };
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    start();
    auto import = [&](const std::string &file) {
        fs::copy_file(shelx / file, dir / file);
        files.push_back((dir / file).string());
        press_later(213, 1);
        command(v::Cmd_Shelx);
        Read r{t::Phase_Cell(1, 1), t::Phase_Symmetry(1).Spg_Symbol, {}, {}};
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            r.atoms.push_back({atom_value(i, 1), atom_value(i, 2), atom_value(i, 3),
                               atom_value(i, 4), atom_value(i, 5)});
            r.types.push_back(t::Typ(i));
        }
        return r;
    };
    const Read plain = import("p21c.ins");
    ASSERT_TRUE(boxes().empty()) << boxes()[0];
    EXPECT_NEAR(plain.cell[1], 9.8765f, 1e-4f);
    EXPECT_NEAR(plain.cell[4], 104.5f, 1e-3f);
    EXPECT_EQ(plain.group, "P 1 21/c 1");
    ASSERT_GE(plain.atoms.size(), 3u);
    for (const char *file :
         {"p21c_remarks.ins", "p21c_tabs.ins", "p21c_words.ins", "p21c_glued.ins"}) {
        SCOPED_TRACE(file);
        const Read r = import(file);
        // The import over the last one's model asks first, and goes on.
        for (const std::string &b : boxes())
            EXPECT_EQ(b, "Unsaved changes: The PCR File has changes that were not saved\r\n"
                         "Save them first?");
        EXPECT_EQ(r.cell, plain.cell);
        EXPECT_EQ(r.group, plain.group);
        EXPECT_EQ(r.atoms, plain.atoms);
        EXPECT_EQ(r.types, plain.types);
    }
}

// cctbx's reading of a SHELX file (scripts/fixtures/structure_files_shelx_references.py): per
// atom its label, occupancy and Ueq, and the six betas of the anisotropic ones.
struct Cctbx_Shelx_Atom {
    std::string label;
    double occ = 0, ueq = 0;
    std::optional<std::array<double, 6>> beta;
};

std::vector<Cctbx_Shelx_Atom> cctbx_shelx_atoms(const std::string &file) {
    std::istringstream in(
        read_text(fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx_references.txt"));
    std::vector<Cctbx_Shelx_Atom> out;
    bool mine = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream s(line);
        std::string key, label;
        s >> key >> label;
        if (key == "file") {
            mine = label == file;
        } else if (mine && key == "atom") {
            double x, y, z;
            Cctbx_Shelx_Atom a;
            a.label = label;
            s >> x >> y >> z >> a.occ >> a.ueq;
            out.push_back(a);
        } else if (mine && key == "beta" && !out.empty() && out.back().label == label) {
            out.back().beta.emplace();
            for (double &b : *out.back().beta)
                s >> b;
        }
    }
    return out;
}

// The free variables of every FVAR line and the species of every SFAC line, as Phasmoro takes
// them: SHELXL's seven values a line with the rest on further lines (an occupancy on variable 8
// gave a model without that atom, no word said), names over two SFAC lines and in the long form
// with their scattering factors (an atom of type 3 left out, types from the numbers), sofs on
// PART lines (the atoms of a part came at their lines' 11.0). Files of
// many atoms, anisotropic, riding and on free variables (displacements too), each against cctbx's
// reading of the same structure; an atom on a free variable the file lacks refuses the file, with
// its line.
TEST_F(Structure_Import_Test, ShelxFreeVariablesAndSpeciesOfEveryLineAsCctbxReadsThem) {
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "structure_files" / "shelx";
    start();
    auto import = [&](const std::string &file) {
        if (!fs::exists(dir / file))
            fs::copy_file(shelx / file, dir / file);
        files.push_back((dir / file).string());
        press_later(213, 1);
        command(v::Cmd_Shelx);
    };
    // Displacements fixed or on free variables keep the float digits of 10 + U.
    const struct {
        const char *file, *reference;
        double beta_tolerance = 1e-8;
    } cases[] = {{"p21c_fvar.ins", "p21c_fvar.ins"},
                 // Variables 11 and 12 (refused as missing).
                 {"p21c_fvar12.ins", "p21c_fvar12.ins"},
                 {"p21c_sfac_lines.ins", "p21c.ins"},
                 {"p21c_sfac_long.ins", "p21c.ins"},
                 {"thpp.ins", "thpp.ins"},
                 {"sucrose_p1.res", "sucrose_p1.res"},
                 {"p21c_coded.ins", "p21c_coded.ins", 1e-6},
                 // Occupancies on PART lines over atom lines of 11.0 (read at full occupation).
                 {"p21c_part.ins", "p21c_part.ins"},
                 {"thpp_part.ins", "thpp_part.ins"},
                 // Lines short of their sof or U (occupancy 0 and B 0), and difference peaks
                 // among the atoms (read as atoms).
                 {"p21c_short.ins", "p21c_short.ins"},
                 {"qpeaks.ins", "qpeaks.ins"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        import(c.file);
        for (const std::string &b : boxes())
            EXPECT_EQ(b, "Unsaved changes: The PCR File has changes that were not saved\r\n"
                         "Save them first?");
        const std::vector<Cctbx_Shelx_Atom> ref = cctbx_shelx_atoms(c.reference);
        ASSERT_FALSE(ref.empty());
        ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(ref.size()));
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const Cctbx_Shelx_Atom &a = ref[static_cast<std::size_t>(i - 1)];
            SCOPED_TRACE(a.label);
            EXPECT_EQ(lkrn_text::upper(lkrn_text::trimmed(t::Atom(i))), a.label);
            // C, H, N or O: the label's first letter.
            EXPECT_EQ(lkrn_text::upper(lkrn_text::trimmed(t::Typ(i))), a.label.substr(0, 1));
            // General positions: the control file's occupancy is the chemical one.
            EXPECT_NEAR(atom_value(i, 5), a.occ, 1e-5);
            ASSERT_EQ(t::N_t(i) == 2, a.beta.has_value());
            if (!a.beta) {
                EXPECT_NEAR(atom_value(i, 4), 78.95683 * a.ueq, 2e-4);
                continue;
            }
            EXPECT_EQ(atom_value(i, 4), 0.0f);
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_NEAR(atom_value(i, 13 + static_cast<int>(k)), (*a.beta)[k], c.beta_tolerance)
                    << k;
        }
    }
    std::string text = read_text(shelx / "p21c_fvar.ins");
    const std::size_t at = text.find("81.00000");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 8, "121.0000");
    const int line = int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
    write_text("p21c_missing.ins", text);
    import("p21c_missing.ins");
    ASSERT_FALSE(boxes().empty());
    EXPECT_TRUE(boxes().back().starts_with("Error Message: " + (dir / "p21c_missing.ins").string() +
                                           ", line " + std::to_string(line) + ": => Atom C2"))
        << boxes().back();
    EXPECT_EQ(t::Phase_Header(1).Nat, 0);
}

TEST_F(Structure_Import_Test, ShelxLatticeCompletesTheOperators) {
    const struct {
        int latt;
        const char *group;
    } cases[] = {{-4, "F 1"}, {1, "P -1"}, {4, "F -1"}, {-2, "I 1"}, {-1, "P 1"}};
    for (const auto &c : cases) {
        write_text("latt.ins", "TITL centring test\nCELL 1.5406 5 6 7 90 90 90\nLATT " +
                                   std::to_string(c.latt) +
                                   "\nSFAC C\nUNIT 4\nFVAR 1.0\nC1 1 0.1 0.2 0.3 11.0 0.0127\n"
                                   "HKLF 4\nEND\n");
        v::Shell_State.Current_Code = "latt";
        v::Import_Shelx_File();
        EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, c.group) << c.latt;
        ASSERT_EQ(t::Phase_Header(1).Nat, 1);
        EXPECT_NEAR(atom_value(1, 4), 78.956825 * 0.0127, 1e-5);
        EXPECT_EQ(t::N_t(1), 0);
    }
}

TEST_F(Structure_Import_Test, InsWinsOverRes) {
    write_text("both.ins", "TITL from ins\nCELL 1 5 5 5 90 90 90\nLATT -1\nSFAC C\nUNIT 1\nEND\n");
    write_text("both.res", "TITL from res\nCELL 1 5 5 5 90 90 90\nLATT -1\nSFAC C\nUNIT 1\nEND\n");
    v::Shell_State.Current_Code = "both";
    v::Import_Shelx_File();
    EXPECT_EQ(t::Title, "COMM from ins");
    v::Shell_State.Current_Code = "none";
    v::Import_Shelx_File();
    v::Shell_State.Current_Code = "none";
    v::Import_Cif_File();
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Error Message: The required input file wasn't found\nnone.ins or "
                           "none.res",
                           "Error Message: The required input file wasn't found\nnone.cif"}));
    EXPECT_EQ(v::Shell_State.Current_Code, "");
}

// Rule: the structure file chosen in the CIF -> PCR or INS -> PCR dialog is the one read,
// whatever the case of its extension (files from systems where case does not matter), and
// imports as the same file with a lower-case extension does (cctbx's and gemmi's readings).
TEST_F(Structure_Import_Test, AChosenFileIsReadWhateverTheCaseOfItsExtension) {
    struct Case {
        fs::path from;
        const char *as, *reference;
        int command;
    };
    const fs::path shelx = fs::path(LATKERN_TEST_DATA) / "single_crystal" / "NaCl.res";
    const fs::path cif = fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "PbSO4-Wyckoff.cif";
    const Case cases[] = {{shelx, "NaCl.RES", "NaCl.res", v::Cmd_Shelx},
                          {shelx, "salt.Ins", "NaCl.res", v::Cmd_Shelx},
                          {cif, "PbSO4-Wyckoff.CIF", "PbSO4-Wyckoff.cif", v::Cmd_Cif},
                          {cif, "anglesite.Cif", "PbSO4-Wyckoff.cif", v::Cmd_Cif}};
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.as);
        fs::copy_file(c.from, dir / c.as);
        const Reference ref = reference(c.reference);
        files.push_back((dir / c.as).string());
        press_later(213, 1);
        command(c.command);
        ASSERT_TRUE(boxes().empty()) << boxes()[0];
        const std::string stem = fs::path(c.as).stem().string();
        EXPECT_EQ(v::Shell_State.Current_Code, (dir / stem).string());
        EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, ref.group);
        expect_cell(ref.cell);
        ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(ref.atoms.size()));
        for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
            const Reference_Atom &a = ref.atoms[static_cast<std::size_t>(i - 1)];
            EXPECT_EQ(t::Typ(i), a.type);
            EXPECT_NEAR(atom_value(i, 1), a.x, 1e-6);
            EXPECT_NEAR(atom_value(i, 5), a.occ * a.mult / ref.order, 1e-6) << a.label;
        }
        save_and_reopen(stem);
        EXPECT_EQ(t::Phase_Header(1).Nat, static_cast<int>(ref.atoms.size()));
    }
}

TEST_F(Structure_Import_Test, KeywordTextFile) {
    const std::string corundum = "title Corundum test\ncell 4.759 4.759 12.991 90 90 120\n"
                                 "spgr R -3 c\natom Al1 Al 0.0 0.0 0.3523 0.3\n"
                                 "atom O1 O 0.3064 0.0 0.25 0.4\n";
    start();
    write_text("corundum.txt", corundum);
    v::Import_Text_File("corundum.txt");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(t::Title, "COMM Corundum test");
    expect_cell({4.759, 4.759, 12.991, 90, 90, 120});
    EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, "R -3 c");
    ASSERT_EQ(t::Phase_Header(1).Nat, 2);
    EXPECT_EQ(t::Atom(1), "Al1");
    EXPECT_EQ(t::Typ(1), "Al");
    EXPECT_FLOAT_EQ(atom_value(1, 3), 0.3523f);
    EXPECT_FLOAT_EQ(atom_value(1, 4), 0.3f);
    EXPECT_FLOAT_EQ(atom_value(1, 5), 1.0f / 3.0f); // 12c of 36
    EXPECT_FLOAT_EQ(atom_value(2, 4), 0.4f);
    EXPECT_FLOAT_EQ(atom_value(2, 5), 0.5f); // 18e
    EXPECT_TRUE(item_enabled(v::Cmd_Save));
    // Atom lines by their numbers.
    write_text("atoms.txt", "cell 5 5 5 90 90 90\nspgr P 1\natom A1 C 0.1 0.2 0.3\n"
                            "atom A2 C 0.1 0.2\natom A3 N 0.1 0.2 0.3 0.9 0.5 7\n");
    v::Import_Text_File("atoms.txt");
    ASSERT_EQ(t::Phase_Header(1).Nat, 2);
    EXPECT_EQ(t::Atom(2), "A3");
    EXPECT_FLOAT_EQ(atom_value(1, 4), 1.0f);
    EXPECT_FLOAT_EQ(atom_value(1, 5), 1.0f);
    EXPECT_FLOAT_EQ(atom_value(2, 4), 0.9f);
    EXPECT_FLOAT_EQ(atom_value(2, 5), 0.5f);
}

// An LKF file through the template's Ascii import: its keywords start their lines, as the
// library's LKF reader takes them, so a title that names the cell, the atoms and the group
// reads like any other. The values are those typed in the file (NaCl of hikari's SHELXL data).
TEST_F(Structure_Import_Test, LkfTitleHoldingKeywordsThroughTheTemplate) {
    const std::string body = "Cell 5.641087 5.641087 5.641087 90.0000 90.0000 90.0000\n"
                             "  Spgr F m -3 m\n"
                             "Atom Cl    Cl-1    0.000000   0.000000   0.000000   1.5000\n"
                             "Atom Na    Na+1    0.500000   0.000000   0.000000   1.5000\n";
    start();
    bool first = true;
    for (const std::string title : {"NaCl", "NaCl unit cell, atom sites and spgr from SHELXL"}) {
        SCOPED_TRACE(title);
        write_text("nacl.lkf", "Title  " + title + "\n" + body);
        files.push_back((dir / "nacl.lkf").string());
        press_later(v::Template_Dialog, v::Tpl_Ascii, [] { press_later(v::Template_Dialog, 1); });
        // The first template's model was never saved: dropped on No.
        if (!first)
            buttons.push_back(2);
        const std::size_t before = boxes().size();
        command(v::Cmd_Template);
        EXPECT_EQ(boxes().size(), before + (first ? 0u : 1u));
        first = false;
        EXPECT_EQ(t::Title, "COMM " + title);
        expect_cell({5.641087, 5.641087, 5.641087, 90, 90, 90});
        EXPECT_EQ(t::Phase_Symmetry(1).Spg_Symbol, "F m -3 m");
        ASSERT_EQ(t::Phase_Header(1).Nat, 2);
        EXPECT_EQ(t::Atom(1), "Cl");
        EXPECT_EQ(t::Typ(2), "Na");
        EXPECT_FLOAT_EQ(atom_value(2, 1), 0.5f);
        EXPECT_FLOAT_EQ(atom_value(2, 4), 1.5f);
        EXPECT_FLOAT_EQ(atom_value(2, 5), 4.0f / 192.0f); // 4b, full
    }
    EXPECT_EQ(asked_of(kit::Ask_Kind::Open_File).size(), 2u);
}

// An atom line without its occupancy fills the atom's site: the multiplicity of the
// International Tables over the general one; an occupancy given is kept as written.
TEST_F(Structure_Import_Test, TextFileAtomsWithoutOccupancyFillTheirSites) {
    const struct {
        const char *cell, *group, *atom;
        float occ;
    } cases[] = {
        {"3.25 3.25 5.21 90 90 120", "P 63/m m c", "0.3333 0.6667 0.25 0.5", 2.0f / 24},
        {"3.25 3.25 5.21 90 90 120", "P 63/m m c", "0.3333 0.6667 0.25 0.5 0.05", 0.05f},
        {"8.08 8.08 8.08 90 90 90", "F d -3 m", "0.125 0.125 0.125", 8.0f / 192},
        {"8.08 8.08 8.08 90 90 90", "F d -3 m:1", "0 0 0 0.6", 8.0f / 192},
        {"4.59 4.59 2.96 90 90 90", "P 42/m n m", "0.3048 0.3048 0 0.4", 4.0f / 16},
        {"5 5 5 80 80 80", "R -3 m :R", "0.4 0.1 0.1 0.4", 6.0f / 12},
        {"5 6 7 90 100 90", "P 1 21/c 1", "0.1 0.2 0.3 0.4", 1.0f},
        {"5 6 7 90 100 90", "P 1 21/c 1", "0.5 0 0.5 0.4", 2.0f / 4},
    };
    start();
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.group) + " " + c.atom);
        write_text("site.txt", std::string("cell ") + c.cell + "\nspgr " + c.group +
                                   "\natom X1 Zn " + c.atom + "\n");
        v::Import_Text_File("site.txt");
        EXPECT_TRUE(boxes().empty());
        ASSERT_EQ(t::Phase_Header(1).Nat, 1);
        EXPECT_NEAR(atom_value(1, 5), c.occ, 1e-6);
    }
}

TEST_F(Structure_Import_Test, TextFileWithoutSixCellNumbersIsRefused) {
    start();
    write_text("seven.txt", "title Seven\ncell 4.759 4.759 12.991 90 90 120 1\nspgr P 1\n");
    v::Import_Text_File("seven.txt");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Error Message: Cannot read Cell parameters!"});
    EXPECT_EQ(t::Title, "COMM Seven");
    EXPECT_EQ(t::Phase_Header(1).Nat, 0);
    EXPECT_FALSE(item_enabled(v::Cmd_Save));
    write_text("empty.txt", "");
    v::Import_Text_File("empty.txt");
    EXPECT_EQ(boxes().back(), "Error Message: No lines could be read");
}

TEST_F(Structure_Import_Test, MoreAtomsThanTheModelHoldsAreRefused) {
    std::string text = "cell 50 50 50 90 90 90\nspgr P 1\n";
    for (int i = 1; i <= 831; ++i)
        text += "atom C" + std::to_string(i) + " C 0.1 0.2 0.3\n";
    start();
    write_text("big.txt", text);
    v::Import_Text_File("big.txt");
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0],
              "Error Message: big.txt: 831 atoms, more than the 830 a control file can hold");
    EXPECT_EQ(t::Phase_Header(1).Nat, 0);
    EXPECT_FALSE(item_enabled(v::Cmd_Save));
}

} // namespace

// A long title with accented letters, cut to the 80 columns of a SHELX line or the 150 of a
// CIF title, is cut between characters: the control file held the first byte of an é alone.
TEST_F(Structure_Import_Test, LongTitlesAreCutBetweenCharacters) {
    const auto valid_utf8 = [](const std::string &s) {
        for (std::size_t k = 0; k < s.size();) {
            const auto c = static_cast<unsigned char>(s[k]);
            const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
            if (k + n > s.size())
                return false;
            for (std::size_t j = 1; j < n; ++j)
                if ((static_cast<unsigned char>(s[k + j]) & 0xC0) != 0x80)
                    return false;
            k += n;
        }
        return true;
    };
    const std::string e_acute = "\xC3\xA9";
    const std::string cell = "CELL 0.71073 5.64 5.64 5.64 90 90 90\nLATT 4\nSFAC Na Cl\n"
                             "Na1 1 0 0 0 11.0 0.01\nCl1 2 0.5 0.5 0.5 11.0 0.01\nEND\n";
    struct Case {
        const char *file;
        std::string text;
        int command;
    };
    const std::string cif_body = "_cell_length_a 4.0\n_cell_length_b 4.0\n_cell_length_c 4.0\n"
                                 "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                                 "loop_\n_symmetry_equiv_pos_as_xyz\n'x,y,z'\n"
                                 "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                                 "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                 "Fe1 Fe 0 0 0\n";
    const Case cases[] = {
        {"t.ins", "TITL " + std::string(74, 'x') + e_acute + " NaCl\n" + cell, v::Cmd_Shelx},
        {"t.cif",
         "data_t\n_publ_section_title\n;\n" + std::string(149, 'x') + e_acute + " tail\n;\n" +
             cif_body,
         v::Cmd_Cif},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        write_text(c.file, c.text);
        files.push_back((dir / c.file).string());
        press_later(213, 1);
        command(c.command);
        EXPECT_NE(t::Title.find("xxxx"), std::string::npos) << t::Title;
        EXPECT_TRUE(valid_utf8(t::Title)) << t::Title;
        EXPECT_TRUE(valid_utf8(t::Phase_Header(1).Name)) << t::Phase_Header(1).Name;
    }
}

// An LKF file of a group that no symbol names, as the suite writes one (its operators on SYMM
// lines, no Spgr line), imported through the Ascii import keeps its group: the operators, or
// the Hall symbol of the group they make, and an atom given without its occupancy its site's
// share (the group was left empty without a word, the occupancy 1). Quartz in an origin no
// table names (Si on the 2-fold axis: 3 of 6) and P n m a by its operators (Pb on the mirror:
// 4 of 8), the shares by hand.
TEST_F(Structure_Import_Test, LkfGroupOfSymmLinesIsKept) {
    namespace cs = lkrn_crystallographic_symmetry;
    struct Case {
        const char *cell, *ops, *symbol, *site;
        float occ;
    };
    const Case cases[] = {
        {"4.91600  4.91600  5.40540  90.00000  90.00000  120.00000",
         "x,y,z y,x,-z+2/3 -y,x-y,z+2/3 -x,-x+y,-z+1/3 -x+y,-x,z+1/3 x-y,-y,-z", "P",
         "0.46970 0.00000 0.00000", 0.5f},
        {"8.48000  5.39800  6.95800  90.00000  90.00000  90.00000",
         "x,y,z -x+1/2,y+1/2,z+1/2 x,-y+1/2,z -x+1/2,-y,z+1/2 -x,-y,-z x+1/2,-y+1/2,-z+1/2 "
         "-x,y+1/2,-z x+1/2,y,-z+1/2",
         "-P 2ac 2n", "0.18820 0.25000 0.16700", 0.5f},
    };
    start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.symbol);
        std::string text = "TITLE   by operators\n!  Automatically generated LKF file "
                           "(Write_LKF)\nCell  " +
                           std::string(c.cell) + "\n!     Space Group #   0\n";
        std::vector<std::string> ops;
        std::istringstream in(c.ops);
        for (std::string op; in >> op;) {
            text += "SYMM " + op + "\n";
            ops.push_back(op);
        }
        text += "Atom      A1  Si+4  " + std::string(c.site) +
                "  0.50000  0.50000  0.00  4.00   # None\nAtom A2 O " + c.site + " 0.6\n";
        write_text("by_ops.lkf", text);
        v::Import_Text_File("by_ops.lkf");
        EXPECT_TRUE(boxes().empty());
        const auto &sym = t::Phase_Symmetry(1);
        EXPECT_EQ(sym.Spg_Symbol, c.symbol);
        cs::Space_Group_Type given;
        cs::Set_SpaceGroup(" ", given, &ops, static_cast<int>(ops.size()), "fix");
        ASSERT_FALSE(cs::ERR_Symm) << cs::ERR_Symm_Mess;
        EXPECT_TRUE(cs::same_group_operators(sym.Space_Group, given));
        ASSERT_EQ(t::Phase_Header(1).Nat, 2);
        EXPECT_FLOAT_EQ(atom_value(1, 5), 0.5f); // as written
        EXPECT_NEAR(atom_value(2, 5), c.occ, 1e-6);
    }
}

// The cell and positions a CIF gives are held, saved and read again as the numbers it has
// (quartz's 4.916 and 0.4135, not the structure reader's 4.9160004 and 0.41349998, which the
// saved file showed to the last figure): trigonal, hexagonal, cubic and orthorhombic files
// against gemmi's reading of their text (scripts/fixtures/cif_values_as_written_gemmi.py).
TEST_F(Structure_Import_Test, CifNumbersAreHeldAndSavedAsWritten) {
    const std::string python = "/usr/bin/python3";
    if (!fs::exists(python) ||
        lkrn_test::run_process(python, {"-c", "import gemmi"}, dir).status != 0)
        GTEST_SKIP() << "python3-gemmi is not installed (scripts/fixtures/install-references)";
    const fs::path script = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                            "cif_values_as_written_gemmi.py";
    const fs::path cifs = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif";
    for (const std::string name :
         {"quartz_AMCSD_0000789", "corundum_AMCSD_0009325", "LaMnO3", "NAC_TOF_GSASII_refined"}) {
        SCOPED_TRACE(name);
        fs::copy_file(cifs / (name + ".cif"), dir / (name + ".cif"),
                      fs::copy_options::overwrite_existing);
        const auto ref = lkrn_test::run_process(python, {script.string(), name + ".cif"}, dir);
        ASSERT_EQ(ref.status, 0) << ref.out;
        std::vector<std::string> cell;
        std::map<std::string, std::array<std::string, 3>> sites;
        std::istringstream in(ref.out);
        for (std::string kind; in >> kind;) {
            if (kind == "cell") {
                cell.resize(6);
                for (std::string &c : cell)
                    in >> c;
            } else {
                std::string label;
                in >> label;
                for (std::string &x : sites[label])
                    in >> x;
            }
        }
        ASSERT_EQ(cell.size(), 6u);
        const auto held = [&] {
            for (std::size_t k = 0; k < 6; ++k)
                EXPECT_EQ(t::Phase_Cell(1, 1)[k], std::strtof(cell[k].c_str(), nullptr)) << k;
            ASSERT_EQ(t::Phase_Header(1).Nat, static_cast<int>(sites.size()));
            for (int i = 1; i <= t::Phase_Header(1).Nat; ++i) {
                const auto it = sites.find(std::string(lkrn_text::trim(t::Atom(i))));
                ASSERT_NE(it, sites.end()) << t::Atom(i);
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(atom_value(i, 1 + k),
                              std::strtof(it->second[static_cast<std::size_t>(k)].c_str(), nullptr))
                        << t::Atom(i) << " " << k;
            }
        };
        start();
        files.push_back((dir / (name + ".cif")).string());
        press_later(213, 1);
        command(v::Cmd_Cif);
        EXPECT_TRUE(boxes().empty());
        held();
        save_and_reopen(name);
        held();
        // The saved cell line shows the file's numbers in its six decimals.
        const std::string pcr = read_text(dir / (name + ".pcr"));
        const std::size_t at = pcr.find("#Cell Info\n");
        ASSERT_NE(at, std::string::npos);
        std::istringstream line(pcr.substr(at + 11, pcr.find('\n', at + 11) - at - 11));
        for (std::size_t k = 0; k < 6; ++k) {
            std::string w;
            line >> w;
            EXPECT_EQ(std::strtod(w.c_str(), nullptr), std::strtod(cell[k].c_str(), nullptr)) << w;
        }
    }
}

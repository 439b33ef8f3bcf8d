// SHELX and CIF writers: exact lines, the files read back by our readers, and the
// committed written files whose reading by cctbx and gemmi the fixtures record.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
namespace cs = lkrn_crystallographic_symmetry;
namespace fs = std::filesystem;

// Blank lines are kept, so the indexes the tests use count file lines from 0. A file that can't be
// opened gives an empty vector, not an error.
std::vector<std::string> read_lines(const std::string &path) {
    std::ifstream in(path);
    std::vector<std::string> out;
    std::string l;
    while (std::getline(in, l))
        out.push_back(l);
    return out;
}

// The checked structure: P 21/c with beta = 100, an anisotropic, an isotropic and
// a special-position atom.
struct Written_Structure {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

// Both the SHELX and CIF tests start from this structure and compare its files with committed
// ones, so changing a number here also changes what those files must hold.
Written_Structure checked_structure() {
    Written_Structure s;
    // The sigmas come out in brackets in the CIF: 0.0012 on a gives 7.1234(12) and 0.011 on beta
    // gives 100.000(11). Gamma has a zero sigma and is written without brackets, as 90.00000.
    lkrn_crystal_metrics::set_crystal_cell(
        {7.1234f, 9.8765f, 11.2345f}, {90.0f, 100.0f, 90.0f}, s.cell, std::nullopt,
        lkrn_vec3::Vec3{0.0012f, 0.0015f, 0.0021f}, lkrn_vec3::Vec3{0.0f, 0.011f, 0.0f});
    // The group must be set before the atom lambda runs, because the lambda takes both the site
    // multiplicity and the general multiplicity from it.
    cs::Set_SpaceGroup("P 21/c", s.spg);
    auto atom = [&](const char *label, const char *el, lkrn_vec3::Vec3 x, float occ) {
        sf::Atom_Type a;
        a.Label = label;
        a.Chem_Symbol = el;
        a.X = x;
        a.X_Std = {0.0002f, 0.0003f, 0.0001f};
        a.Mult = cs::get_multip_pos(x, s.spg);
        // Turns a site occupancy into a share of the general position. Fe on the centre has
        // multiplicity 2 of 4, so 1.0 becomes 0.5; C on a general position keeps 0.6.
        a.Occ = occ * static_cast<float>(a.Mult) / static_cast<float>(s.spg.Multiplicity);
        a.Biso = 1.25f;
        a.Biso_Std = 0.03f;
        return a;
    };
    s.atoms.Atom = {atom("Fe1", "Fe", {0.0f, 0.0f, 0.0f}, 1.0f),
                    atom("O1", "O", {0.1234f, 0.2345f, 0.3456f}, 1.0f),
                    atom("C1", "C", {0.21f, 0.31f, 0.41f}, 0.6f),
                    atom("H1", "H", {0.25f, 0.35f, 0.45f}, 1.0f)};
    // Natoms is held apart from the vector's size, so a test that resizes Atom has to set this as
    // well.
    s.atoms.Natoms = 4;
    // The CIF row of this atom is expected to end in Fe3+, while atoms left without a scattering
    // symbol show their chemical symbol.
    s.atoms.Atom[0].Scatt_Symbol = "Fe3+";
    sf::Atom_Type &o = s.atoms.Atom[1];
    o.Thermal_Kind = "aniso";
    o.U_Kind = "u_ij";
    // The anisotropic loop of the CIF prints these six values in this same order, with sigmas such
    // as 0.031(2) and 0.0020(5).
    o.U = {0.021f, 0.025f, 0.031f, 0.002f, 0.005f, 0.003f};
    o.U_Std = {0.001f, 0.001f, 0.002f, 0.0005f, 0.0005f, 0.0005f};
    return s;
}

class Writers : public ::testing::Test {
protected:
    // The directory carries the test's name, so tests of this fixture don't overwrite each other's
    // files. Files left by an interrupted run may still be there, since an existing directory is
    // accepted.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sfiles_writers_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure instead of throwing, so a failed
        // clean-up doesn't fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string path(const std::string &name) const { return (dir_ / name).string(); }
    // Where a committed written file lives, or is renewed with
    // LATKERN_UPDATE_WRITER_FIXTURES set.
    std::string fixture(const std::string &name) const {
        // This points into the test data, not into the temporary directory, so files here outlive
        // the test.
        return sf_test::data_path("written/" + name);
    }
    // Compares a file written now with the committed one.
    void expect_committed(const std::string &written, const std::string &name) {
        // The copy comes before the comparison, so with the variable set the file is compared with
        // its own copy and the check passes. The written directory must already exist, as
        // copy_file doesn't create it.
        if (std::getenv("LATKERN_UPDATE_WRITER_FIXTURES"))
            fs::copy_file(written, fixture(name), fs::copy_options::overwrite_existing);
        // Comparing lines rather than bytes prints readable differences; whether the last line
        // ends in a newline makes no difference.
        EXPECT_EQ(read_lines(written), read_lines(fixture(name))) << name;
    }
    // Set in SetUp, so path() gives a usable name from the test body onwards.
    fs::path dir_;
};

// key value... lines of writer_references.txt for one section.
std::vector<std::vector<std::string>> reference_rows(const std::string &section) {
    // A missing file or an unknown section gives no rows. Tests that index into the rows therefore
    // assert their number first.
    std::ifstream in(sf_test::data_path("writer_references.txt"));
    std::vector<std::vector<std::string>> rows;
    std::string l;
    bool mine = false;
    while (std::getline(in, l)) {
        if (l.rfind("[", 0) == 0) {
            // The whole line must equal the bracketed name, so a prefix doesn't match:
            // "[cif_cell]" isn't taken for "cif". Every other header switches collecting off
            // again.
            mine = l == "[" + section + "]";
            continue;
        }
        // A # marks a comment in the first column alone; further along the line it is read as part
        // of a word.
        if (!mine || l.empty() || l[0] == '#')
            continue;
        std::istringstream s(l);
        std::vector<std::string> row;
        std::string w;
        while (s >> w)
            row.push_back(w);
        rows.push_back(row);
    }
    return rows;
}

TEST_F(Writers, ShelxLines) {
    Written_Structure s;
    lkrn_crystal_metrics::set_crystal_cell({5.431f, 5.431f, 5.431f}, {90.0f, 90.0f, 90.0f}, s.cell,
                                           std::nullopt, lkrn_vec3::Vec3{0.0012f, 0.0012f, 0.0012f},
                                           lkrn_vec3::Vec3{0.0f, 0.0f, 0.0f});
    cs::Set_SpaceGroup("F m -3 m", s.spg);
    sf::Atom_Type a;
    a.Label = "Na12345";
    a.Chem_Symbol = "Na";
    // One atom on a site of multiplicity 4 in a group of 192: 4/192 = 0.02083. The atom line shows
    // it as 10.02083, the added 10 being SHELX's mark for a fixed parameter.
    a.Occ = 4.0f / 192.0f;
    s.atoms.Atom = {a};
    s.atoms.Natoms = 1;
    const std::string name = path("nacl.ins");
    // The trailing blanks of the title are there to be trimmed: the first line must be "TITL
    // NaCl".
    sf::Write_Shelx_Template(name, 2, "NaCl  ", 0.71073f, 4, s.cell, s.spg, s.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    const auto lines = read_lines(name);
    ASSERT_GE(lines.size(), 5u);
    EXPECT_EQ(lines[0], "TITL NaCl");
    EXPECT_EQ(lines[1], "CELL  0.71073   5.4310   5.4310   5.4310 90.000 90.000 90.000");
    EXPECT_EQ(lines[2], "ZERR   4       0.0012  0.0012  0.0012  0.000  0.000  0.000");
    EXPECT_EQ(lines[3], "LATT  4");
    EXPECT_EQ(lines[4].size(), 55u);
    // Four lines come first (TITL, CELL, ZERR, LATT). LATT 4 implies the centre of symmetry and
    // the F translations, so of 192 operators 192 / (2 * 4) = 24 remain, and the identity is not
    // written: 23 SYMM lines.
    const std::size_t symm = 4 + 23;
    EXPECT_EQ(lines[symm], "SFAC Na");
    EXPECT_EQ(lines[symm + 1], "UNIT 4");
    // The label Na12345 is cut to four characters, SHELX's limit for atom names.
    EXPECT_EQ(lines[symm + 6], "Na12  1    0.00000    0.00000    0.00000   10.02083    0.00000");
    EXPECT_EQ(lines.back(), "END ");
    // The file is closed after END.
    for (int u = 1; u <= 499; ++u)
        EXPECT_NE(lkrn_runtime::unit_file(u).value_or(""), name);
}

TEST_F(Writers, ShelxLattAndSymmAsCctbxWritesThem) {
    const auto rows = reference_rows("latt_symm");
    ASSERT_EQ(rows.size(), 6u);
    for (const auto &row : rows) {
        // symbol words..., latt, symm count
        std::string symbol;
        // The last two words are numbers, the rest is the symbol with its blanks put back. Writing
        // k + 2 < size avoids the unsigned wrap that size - 2 would give on a short row.
        for (std::size_t k = 0; k + 2 < row.size(); ++k)
            symbol += (k ? " " : "") + row[k];
        Written_Structure s;
        lkrn_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 90, 90}, s.cell);
        cs::Set_SpaceGroup(symbol, s.spg);
        // Each row writes to the same name, so the counts below also depend on the writer
        // replacing the previous contents.
        const std::string name = path("g.ins");
        sf::Write_Shelx_Template(name, 1, symbol, 1.5406f, 1, s.cell, s.spg, s.atoms);
        ASSERT_FALSE(sf::ERR_Form) << symbol << ": " << sf::ERR_Form_Mess;
        const auto lines = read_lines(name);
        const int latt = std::stoi(row[row.size() - 2]);
        const int nsymm = std::stoi(row.back());
        // The number takes two places: 4 gives "LATT  4" and -1 gives "LATT -1". In SHELX a
        // negative LATT means that the structure has no centre at the origin.
        EXPECT_EQ(lines[3],
                  "LATT " + std::string(latt >= 0 && latt < 10 ? " " : "") + std::to_string(latt))
            << symbol;
        int count = 0;
        for (const auto &l : lines)
            count += l.rfind("SYMM ", 0) == 0;
        EXPECT_EQ(count, nsymm) << symbol;
    }
}

TEST_F(Writers, ShelxOriginOffTheCentreWritesNothing) {
    Written_Structure s;
    lkrn_crystal_metrics::set_crystal_cell({5, 6, 7}, {90, 90, 90}, s.cell);
    cs::Set_SpaceGroup("P n n n:1", s.spg); // -1 off the origin
    // Makes sure the chosen setting really is one without -1 at the origin; otherwise the refusal
    // below would test nothing.
    ASSERT_EQ(s.spg.Centre_Kind, 0);
    const std::string name = path("pnnn.ins");
    sf::Write_Shelx_Template(name, 0, "t", 1.0f, 1, s.cell, s.spg, s.atoms);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " ERROR: Origin not at -1");
    // The refusal has to come before the file is opened, so that no empty or partial file is left
    // behind.
    EXPECT_FALSE(fs::exists(name));
}

TEST_F(Writers, ShelxFileReadBackByOurReaderAndCctbx) {
    const Written_Structure s = checked_structure();
    const std::string name = path("p21c.ins");
    sf::Write_Shelx_Template(name, 2, "checked P 21/c", 0.71073f, 4, s.cell, s.spg, s.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    expect_committed(name, "p21c.ins");
    const auto lines = read_lines(name);
    // An angle of 100 needs seven characters where 90.000 needs six, so the line grows and the
    // later columns move by one.
    EXPECT_EQ(lines[1], "CELL  0.71073   7.1234   9.8765  11.2345 90.000 100.000 90.000");
    Written_Structure back;
    // Puts the library's shared state back before reading, so the error flag checked below belongs
    // to the reader.
    sf_test::reset();
    sf::Read_Shelx_Structure(lines, static_cast<int>(lines.size()), back.cell, back.spg,
                             back.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_FLOAT_EQ(back.cell.ang[1], 100.0f);
    EXPECT_EQ(back.spg.Multiplicity, 4);
    // One row: three edges, three angles, then the multiplicity of the general position.
    const auto cell = reference_rows("shelx_cell");
    ASSERT_EQ(cell.size(), 1u);
    for (int k = 0; k < 3; ++k) {
        // The CELL line holds edges to four decimals, which sets the tolerance.
        EXPECT_NEAR(back.cell.cell[k], std::stod(cell[0][static_cast<std::size_t>(k)]), 1e-4);
        EXPECT_NEAR(back.cell.ang[k], std::stod(cell[0][static_cast<std::size_t>(k + 3)]), 1e-4);
    }
    EXPECT_EQ(back.spg.Multiplicity, std::stoi(cell[0][6]));
    const auto sites = reference_rows("shelx_sites");
    ASSERT_EQ(static_cast<int>(sites.size()), back.atoms.Natoms);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const auto &a = back.atoms.Atom[i];
        // Compared in upper case, so a difference in the case of labels between the two readers
        // doesn't count.
        EXPECT_EQ(lkrn_text::upper(a.Label), lkrn_text::upper(sites[i][0]));
        EXPECT_EQ(a.Chem_Symbol, sites[i][1]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a.X[k], std::stod(sites[i][static_cast<std::size_t>(2 + k)]), 1e-6);
        // cctbx gives the site occupancy; ours is per general position.
        EXPECT_NEAR(a.Occ * 4.0f / static_cast<float>(a.Mult), std::stod(sites[i][5]), 1e-5);
        // The occupancy must survive the round trip in our own convention, with the 10 added by
        // the writer taken off again: Fe comes back as 0.5, not as 10.5 or 1.0.
        EXPECT_NEAR(a.Occ, s.atoms.Atom[i].Occ, 1e-5f);
    }
}

TEST_F(Writers, FileAlreadyOpenIsWrittenAnewOnItsUnit) {
    const std::string name = path("open.cif");
    // The test itself keeps the file open on this unit, with a record in it, when the writer is
    // called.
    const int unit = lkrn_runtime::free_unit(200);
    ASSERT_EQ(lkrn_runtime::open_unit(unit, name), 0);
    lkrn_runtime::write_record(unit, "old content that must go");
    const Written_Structure s = checked_structure();
    sf::Write_Cif_Template(name, 2, "b", s.cell, s.spg, s.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // The writer has to release the unit the test had opened, not just one of its own; the first
    // line read below then shows that the old record is gone.
    EXPECT_FALSE(lkrn_runtime::unit_opened(unit));
    const auto lines = read_lines(name);
    EXPECT_EQ(lines[0], std::string(66, '#'));
}

TEST_F(Writers, StructuralCifLines) {
    Written_Structure s = checked_structure();
    // The nearest float to 1234.5678 is about 1234.56775, which is why the volume line below ends
    // in 5677.
    s.cell.CellVol = 1234.5678f;
    // This is 8 pi^2, so U = B / (8 pi^2) comes out as 1.00000. The zero sigma keeps brackets off
    // the number.
    s.atoms.Atom[2].Biso = 78.95683520871486f;
    s.atoms.Atom[2].Biso_Std = 0.0f;
    const std::string name = path("kind2.cif");
    // An empty block name is written as a question mark, giving "data_?".
    sf::Write_Cif_Template(name, 2, "", s.cell, s.spg, s.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    const auto l = read_lines(name);
    const std::vector<std::string> head = {std::string(66, '#'),
                                           "###    CIF file from Latkern, contains only structural "
                                           "data    ###",
                                           std::string(66, '#'),
                                           " ",
                                           "data_?",
                                           " ",
                                           " ",
                                           "#" + std::string(77, '='),
                                           " ",
                                           "# 6. CRYSTAL DATA",
                                           " ",
                                           "_symmetry_cell_setting               ?",
                                           "_symmetry_space_group_name_H-M       'P 21/c'",
                                           "_symmetry_space_group_name_Hall      '-P 2ybc'",
                                           " ",
                                           "loop_",
                                           "    _symmetry_equiv_pos_as_xyz   # The list includes "
                                           "x,y,z"};
    ASSERT_GT(l.size(), head.size() + 4);
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 17), head);
    EXPECT_EQ(l[1].size(), 66u);
    EXPECT_EQ(l[17], "'x,y,z'");
    EXPECT_EQ(l[21], " ");
    EXPECT_EQ(l[22], "_cell_length_a                       7.1234(12)");
    EXPECT_EQ(l[26], "_cell_angle_beta                     100.000(11)");
    EXPECT_EQ(l[27], "_cell_angle_gamma                    90.00000");
    EXPECT_EQ(l[28], "_cell_volume" + std::string(19, ' ') + "     1234.5677");
    EXPECT_EQ(l[29], " ");
    EXPECT_EQ(l[30], "#" + std::string(77, '='));
    EXPECT_EQ(l[32], "# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
    EXPECT_EQ(l[41], "    _atom_site_adp_type              # Not in version 2.0.1");
    // The first site (Fe on -1, multiplicity 2 of 4) holds 1: the others follow it.
    EXPECT_EQ(l[43].substr(0, 41), " Fe1  0.00000(20)  0.0000(3)  0.00000(10)");
    EXPECT_NE(l[43].find(" 1.00000 Uiso Fe3+"), std::string::npos) << l[43];
    // Occupancies are relative to the first site. Occ / Mult is 0.5 / 2 = 0.25 for Fe and 0.6 / 4
    // = 0.15 for C, and 0.15 / 0.25 = 0.6.
    EXPECT_NE(l[45].find("  1.00000  0.60000 Uiso C   "), std::string::npos) << l[45];
    EXPECT_NE(l[44].find(" Uani O   "), std::string::npos) << l[44];
    EXPECT_EQ(l[47], " ");
    EXPECT_EQ(l[48], "loop_");
    EXPECT_EQ(l[49], "    _atom_site_aniso_label ");
    EXPECT_EQ(l[56], "    _atom_site_aniso_type_symbol");
    EXPECT_EQ(l[57],
              " O1  0.0210(10)  0.0250(10)  0.031(2)  0.0020(5)  0.0050(5)  0.0030(5)  O   ");
    // O1 is the one anisotropic atom, so its row at index 57 is the last line.
    EXPECT_EQ(l.size(), 58u);

    // F m -3 m lists every operator of the general position.
    cs::Set_SpaceGroup("F m -3 m", s.spg);
    // Leading blanks of the block name are kept. The same file name is used again, so the operator
    // count below relies on the old contents being replaced.
    sf::Write_Cif_Template(name, 3, "  lead blanks", s.cell, s.spg, s.atoms);
    const auto f = read_lines(name);
    EXPECT_EQ(f[4], "data_  lead blanks");
    EXPECT_EQ(f[9], " ");
    // Operator rows start with a quote and contain commas; the quoted group symbols stand after a
    // data name and so aren't counted. The 192 are 48 operators times 4 F translations.
    int rows = 0;
    for (const auto &x : f)
        rows += !x.empty() && x[0] == '\'' && x.find(',') != std::string::npos;
    EXPECT_EQ(rows, 192);
}

TEST_F(Writers, CifOccupancyAndDisplacementCases) {
    Written_Structure s = checked_structure();
    // Drops H, and O is overwritten below by a copy of Fe, which leaves C1 as the single
    // anisotropic atom and its row as the last line.
    s.atoms.Atom.resize(3);
    s.atoms.Natoms = 3;
    // The first two atoms share the site: their sum is the reference.
    s.atoms.Atom[1] = s.atoms.Atom[0];
    s.atoms.Atom[1].Label = "Co1";
    // The two atoms hold 0.175 and 0.075, together 0.25. Divided by that sum they give 0.7 and
    // 0.3, although the site is just half filled: the ratio counts, not the total.
    s.atoms.Atom[0].Occ = 0.5f * 2.0f / 4.0f * 0.7f;
    s.atoms.Atom[1].Occ = 0.5f * 2.0f / 4.0f * 0.3f;
    // Just under the limit of 0.001 within which two positions count as one site.
    s.atoms.Atom[1].X[0] = 0.0009f;
    s.atoms.Atom[2].Thermal_Kind = "aniso";
    s.atoms.Atom[2].U_Kind = "b_ij";
    s.atoms.Atom[2].U = {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // Without sigmas the values are written with all their figures and no brackets, and a zero as
    // 0.00000.
    s.atoms.Atom[2].U_Std = {};
    const std::string name = path("occ.cif");
    sf::Write_Cif_Template(name, 2, "occ", s.cell, s.spg, s.atoms);
    auto l = read_lines(name);
    EXPECT_NE(l[43].find("  0.70000 Uiso"), std::string::npos) << l[43];
    EXPECT_NE(l[44].find("  0.30000 Uiso"), std::string::npos) << l[44];
    // B_ij become U by 8 pi^2: 1/(8 pi^2) = 0.0126651, all its figures.
    EXPECT_EQ(l.back(),
              " C1  0.012665148  0.012665148  0.012665148  0.00000  0.00000  0.00000  C   ");

    // Apart by 0.001: the first atom alone is the reference.
    s.atoms.Atom[1].X[0] = 0.001f;
    sf::Write_Cif_Template(name, 2, "occ", s.cell, s.spg, s.atoms);
    l = read_lines(name);
    // With Fe alone as the reference, Co gives 0.075 / 0.175 = 0.42857146 in float arithmetic.
    EXPECT_NE(l[44].find("  0.42857146 Uiso"), std::string::npos) << l[44];

    // A site multiplicity of zero gives "?", and so does everything after a zero reference.
    s.atoms.Atom[0].Mult = 0;
    // A kind that is neither isotropic nor anisotropic leaves the displacement unknown, written
    // "?", and its type as ".".
    s.atoms.Atom[2].Thermal_Kind = "other";
    sf::Write_Cif_Template(name, 2, "occ", s.cell, s.spg, s.atoms);
    l = read_lines(name);
    EXPECT_NE(l[43].find(" ? Uiso"), std::string::npos) << l[43];
    // The columns are displacement, occupancy, type and symbol. The first "?" comes from the
    // unknown kind, the second from the zero reference, though this atom's own multiplicity is 4.
    EXPECT_NE(l[45].find(" ? ? . C   "), std::string::npos) << l[45];
}

// The swap needs an element, a sign and a digit with nothing but blanks after it. So Fe3+ stays as
// it is, as do Na+ without a digit, +2 without an element and Ca+2a with a letter behind the
// charge.
TEST(CifIonSymbol, SignBeforeChargeTakesTheCifForm) {
    // (control file's symbol, CIF's symbol), widths kept.
    const std::pair<const char *, const char *> cases[] = {
        {"Ca+2  ", "Ca2+  "}, {"F-1   ", "F1-   "}, {"O-2", "O2-"},       {"Al+3", "Al3+"},
        {"Ti+4  ", "Ti4+  "}, {"Fe3+  ", "Fe3+  "}, {"Fe    ", "Fe    "}, {"Na+   ", "Na+   "},
        {"MULT  ", "MULT  "}, {"D     ", "D     "}, {"+2    ", "+2    "}, {"Ca+2a ", "Ca+2a "}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(lkrn_structure_files::cif_ion_symbol(in), out) << in;
}

TEST_F(Writers, StructuralCifReadByGemmiAndCctbx) {
    const Written_Structure s = checked_structure();
    const std::string name = path("p21c.cif");
    sf::Write_Cif_Template(name, 2, "checked", s.cell, s.spg, s.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    expect_committed(name, "p21c.cif");
    // Ueq of the anisotropic atom: the library's, as cctbx gives it.
    const auto sites = reference_rows("cif_sites");
    ASSERT_EQ(sites.size(), 4u);
    // The anisotropic atom has no single U of its own to compare, so its equivalent value is
    // computed from the tensor and the cell.
    const float ueq = lkrn_crystal_metrics::u_equiv(s.cell, s.atoms.Atom[1].U);
    EXPECT_NEAR(ueq, std::stod(sites[1][6]), 1e-5);
    // And our reader gives the sites back.
    Written_Structure back;
    const auto lines = read_lines(name);
    sf_test::reset();
    sf::Read_Cif_Structure(lines, static_cast<int>(lines.size()), back.cell, back.spg, back.atoms);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(back.atoms.Natoms, 4);
    const auto cell = reference_rows("cif_cell");
    ASSERT_EQ(cell.size(), 1u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(back.cell.cell[k], std::stod(cell[0][static_cast<std::size_t>(k)]), 1e-4);
    // Here the seventh value is the space-group number, 14 for P 21/c; in shelx_cell that place
    // holds the multiplicity.
    EXPECT_EQ(std::stoi(cell[0][6]), 14);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(back.atoms.Atom[i].Label, sites[i][0]);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back.atoms.Atom[i].X[k],
                        std::stod(sites[i][static_cast<std::size_t>(2 + k)]), 1e-5);
        // The CIF shows Fe as 1.00000, so the reader has to scale by site over general
        // multiplicity, 2 / 4, to return the 0.5 that was written.
        EXPECT_NEAR(back.atoms.Atom[i].Occ, s.atoms.Atom[i].Occ, 1e-5f);
    }
    // The atom holds B and the reference U: 1.25 / 78.95683 is about 0.01583.
    EXPECT_NEAR(back.atoms.Atom[2].Biso / 78.95683f, std::stod(sites[2][6]), 1e-5);
}

TEST_F(Writers, SubmissionFormsHoldTheirDataNames) {
    const Written_Structure s = checked_structure();
    for (int kind : {0, 1, 3, -1}) {
        // The negative kind goes to form_9.cif, which keeps a minus sign out of the file name and
        // out of the section name tags_form_9.cif.
        const std::string file = "form_" + std::to_string(kind < 0 ? 9 : kind) + ".cif";
        const std::string name = path(file);
        sf::Write_Cif_Template(name, kind, "form", s.cell, s.spg, s.atoms);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        expect_committed(name, file);
        // The data names in file order, as gemmi parsed the committed file.
        std::vector<std::string> names;
        for (const auto &l : read_lines(name)) {
            const std::size_t at = l.find_first_not_of(' ');
            // Data names may be indented inside loops, so the first non-blank character decides.
            // For a name that ends its line, find gives npos and substr takes the rest of the
            // line.
            if (at != std::string::npos && l[at] == '_')
                names.push_back(l.substr(at, l.find(' ', at) - at));
        }
        std::vector<std::string> gemmi;
        for (const auto &row : reference_rows("tags_" + file))
            gemmi.push_back(row[0]);
        // Order and repeats count here, so a data name that is moved, doubled or lost fails the
        // comparison.
        EXPECT_EQ(names, gemmi) << file;
        for (const auto &l : read_lines(name)) {
            // Pins the column of the question mark, counted from 0, in powder lines that have one;
            // _pd_meas_scan_method has its own, three places further right.
            if (l.rfind("_pd_", 0) == 0 && l.find('?') != std::string::npos) {
                EXPECT_EQ(l.find('?'), l.rfind("_pd_meas_scan_method", 0) == 0 ? 37u : 34u) << l;
            }
        }
    }
}

TEST_F(Writers, PowderProfile) {
    struct Case {
        int block;
        const char *line;
    };
    // Zero means no block number and gives "?". Other numbers are right-aligned in a field where
    // -99 still fits; 1000 needs a fourth character and is replaced by stars.
    const Case cases[] = {{0, "_pd_block_id      ?"},
                          {7, "_pd_block_id         7"},
                          {-99, "_pd_block_id       -99"},
                          {1000, "_pd_block_id       ***"}};
    for (const Case &c : cases) {
        const std::string name = path("profile.cif");
        sf::Write_Cif_Powder_Profile(name, c.block);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        const auto l = read_lines(name);
        ASSERT_EQ(l.size(), 18u);
        EXPECT_EQ(l[2], c.line);
        // These lengths include trailing blanks, so a lost or added blank shows up without the
        // whole text being repeated here.
        EXPECT_EQ(l[6].size(), 47u);
        EXPECT_EQ(l[7].size(), 46u);
        EXPECT_EQ(l[8].size(), 45u);
        EXPECT_EQ(l[14].size(), 78u);
        EXPECT_EQ(l[17].size(), 35u);
        // The block number changes the text, so one case alone can match the committed file.
        if (c.block == 7)
            expect_committed(name, "profile.cif");
    }
}

TEST_F(Writers, FailuresAreReported) {
    const Written_Structure s = checked_structure();
    // SetUp doesn't create this subdirectory, so opening the file fails; the same name then serves
    // for the other two writers.
    const std::string name = path("no_such_dir/x.cif");
    sf::Write_Cif_Template(name, 2, "b", s.cell, s.spg, s.atoms);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => The file " + name + " cannot be opened for writing");
    sf::Write_Cif_Powder_Profile(name, 1);
    EXPECT_TRUE(sf::ERR_Form);
    sf::Write_Shelx_Template(name, 1, "t", 1.0f, 1, s.cell, s.spg, s.atoms);
    EXPECT_TRUE(sf::ERR_Form);
}

} // namespace

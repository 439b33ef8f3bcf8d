// The common entry: readers by mode, lines from a list or a file, molecular
// crystals, and the listing of CIF blocks and control-file phases.
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
namespace fs = std::filesystem;
using sf_test::lines_of;

// A file of its own in a fresh directory.
class TempFiles : public ::testing::Test {
protected:
    // The directory takes the name of the running test, for example
    // sfiles_dispatch_EmptyAndMissingFiles, so the tests of this fixture do not meet each other's
    // files.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("sfiles_dispatch_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::create_directories(dir_);
    }
    // The error-code overload keeps remove_all from throwing out of the teardown; a directory that
    // cannot be deleted does not fail the test.
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // An empty vector makes a file of zero length, which EmptyAndMissingFiles needs. The stream
    // closes as the function returns, so the caller can read or remove the file at once.
    std::string write(const std::string &name, const std::vector<std::string> &lines) {
        const fs::path p = dir_ / name;
        std::ofstream out(p);
        for (const std::string &l : lines)
            out << l << '\n';
        return p.string();
    }
    fs::path dir_;
};

struct Dispatch_Read {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

// No sf_test::reset() happens here, and the tests check ERR_Form straight after the call: they
// count on the common entry to leave the outcome of this read, not of an earlier one. Note that
// the entry takes phase before the list, the other way round from this helper.
Dispatch_Read read_dispatched(const std::string &name, std::optional<std::string_view> mode,
                              sf::File_List_Type *list = nullptr,
                              std::optional<int> phase = std::nullopt) {
    Dispatch_Read r;
    sf::Read_Structure_File(name, r.cell, r.spg, r.atoms, mode, phase, nullptr, list);
    return r;
}

// Builds in memory what File_To_FileList would fill from disk. Both nlines and line must be set,
// and the width of 256 is the one LinesFromTheFileOrTheList finds in a list filled from a file.
sf::File_List_Type list_of(const std::vector<std::string> &lines) {
    sf::File_List_Type list;
    list.nlines = static_cast<int>(lines.size());
    for (const std::string &l : lines)
        list.line.push_back(lkrn_text::fit(l, 256));
    return list;
}

// LinesFromTheFileOrTheList replaces the title and the atom by their indices 0 and 3, so the order
// of these four lines matters.
const std::vector<std::string> Lkf = lines_of({"Title silicon", "Cell 5.431 5.431 5.431 90 90 90",
                                               "Spgr F d -3 m", "Atom Si Si 0.125 0.125 0.125"});

TEST(StructureFileDispatch, ModesChooseTheReader) {
    const std::vector<std::string> cif = lines_of(
        {"data_si", "_cell_length_a 5.431", "_cell_length_b 5.431", "_cell_length_c 5.431",
         "_cell_angle_alpha 90", "_cell_angle_beta 90", "_cell_angle_gamma 90",
         "_symmetry_space_group_name_H-M 'F d -3 m'", "loop_", "_atom_site_label",
         "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "Si 0.125 0.125 0.125"});
    const std::vector<std::string> shx = lines_of(
        {"CELL 0.7 5.431 5.431 5.431 90 90 90", "SFAC Si", "Si1 1 0.125 0.125 0.125 11 0.01"});
    struct Case {
        const std::vector<std::string> *lines;
        std::optional<std::string_view> mode;
        // Expected number of operators, centrings included: F d -3 m has 48 x 4 = 192, P -1 has 2.
        // It tells the readers apart, since each input gives one atom and the same cell.
        int order;
    };
    // Without LATT or SYMM the SHELX group is P -1.
    const Case cases[] = {{&cif, "CIF", 192},  {&cif, "cif", 192}, {&cif, "Cif", 192},
                          {&cif, "cifx", 192}, {&shx, "shx", 2},   {&shx, "ins", 2},
                          {&shx, "res", 2},    {&shx, "RES", 2},   {&Lkf, std::nullopt, 192},
                          {&Lkf, "lkf", 192},  {&Lkf, "xyz", 192}};
    // The table covers letter case, a longer word that still goes to the CIF reader (cifx), the
    // three SHELX words, and the fallback: both no mode and the unknown word xyz read control-file
    // lines.
    for (const Case &c : cases) {
        sf::File_List_Type list = list_of(*c.lines);
        // The name matches no file, so a successful read proves that the lines came from the list.
        const Dispatch_Read r = read_dispatched("no such file", c.mode, &list);
        const std::string mode(c.mode.value_or("none"));
        EXPECT_FALSE(sf::ERR_Form) << mode << ": " << sf::ERR_Form_Mess;
        ASSERT_EQ(r.atoms.Natoms, 1) << mode;
        EXPECT_NEAR(r.cell.cell[0], 5.431f, 1e-6f) << mode;
        EXPECT_EQ(r.spg.Multiplicity, c.order) << mode;
        // A list with lines is left as it was.
        EXPECT_EQ(list.nlines, static_cast<int>(c.lines->size()));
    }
    // The wrong reader finds nothing it knows.
    sf::File_List_Type list = list_of(cif);
    const Dispatch_Read r = read_dispatched("x", "shx", &list);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(r.atoms.Natoms, 0);
}

TEST_F(TempFiles, LinesFromTheFileOrTheList) {
    // Readers see 132 characters: a B past column 132 is not read.
    std::string atom = Lkf[3];
    // Padding to 140 characters puts the 0.7 in columns 141 to 143. If a reader saw the whole
    // line, Biso would come out as 0.7 instead of 0.
    atom.resize(140, ' ');
    atom += "0.7";
    std::vector<std::string> lines = Lkf;
    lines[3] = atom;
    // 6 + 194 = 200 characters: longer than the 132 a reader sees and shorter than the 256 a list
    // keeps, so the two widths can be told apart.
    std::string wide = "Title " + std::string(194, 'x');
    lines[0] = wide;
    const std::string name = write("wide.lkf", lines);

    sf::File_List_Type list;
    // The list goes in empty, so the entry has to read the file and fill the list on the way.
    Dispatch_Read r = read_dispatched(name, std::nullopt, &list);
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Biso, 0.0f);
    // An empty list comes back with the whole lines, 256 characters each.
    ASSERT_EQ(list.nlines, 4);
    ASSERT_EQ(list.line[0].size(), 256u);
    EXPECT_EQ(list.line[0].substr(0, 200), wide);
    EXPECT_EQ(list.line[3].substr(0, 143), atom);

    // Read again from that list, with the file gone.
    fs::remove(name);
    // The file no longer exists, so only the list can supply the lines. Biso is still 0, which
    // shows that lines from a list are cut to 132 characters for the reader too.
    r = read_dispatched(name, std::nullopt, &list);
    EXPECT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(r.atoms.Natoms, 1);
    EXPECT_FLOAT_EQ(r.atoms.Atom[0].Biso, 0.0f);
}

TEST_F(TempFiles, EmptyAndMissingFiles) {
    const std::string empty = write("empty.cif", {});
    for (const std::string &name : {empty, (dir_ / "missing.cif").string()}) {
        Dispatch_Read r;
        // Values other than zero go in on purpose: the zeros expected below then show that the
        // entry clears the atoms and the group even when it fails before a reader runs.
        r.atoms.Natoms = 3;
        r.spg.Multiplicity = 4;
        r.cell.cell[0] = 3.0f;
        sf::Read_Structure_File(name, r.cell, r.spg, r.atoms, "CIF");
        // The cell is the caller's until a reader sets it.
        EXPECT_FLOAT_EQ(r.cell.cell[0], 3.0f);
        EXPECT_TRUE(sf::ERR_Form);
        // A missing file is told apart from an empty one.
        const std::string why = name == empty ? " contains nothing" : " was not found";
        EXPECT_EQ(sf::ERR_Form_Mess, "The file " + name + why);
        EXPECT_EQ(r.atoms.Natoms, 0);
        EXPECT_EQ(r.spg.Multiplicity, 0);
        sf::Molecular_Crystal_Type m;
        // Set for the same reason as the counts above: the molecular entry must bring it back to 0
        // on failure.
        m.n_mol = 2;
        sf::Read_Structure_File_Mol(name, m);
        EXPECT_EQ(sf::ERR_Form_Mess, "The file " + name + why);
        EXPECT_EQ(m.n_mol, 0);
    }
}

// Reads each file twice, through the common entry and by calling its reader directly, and asks for
// identical results. A change in how the entry prepares lines or picks a reader shows up here.
TEST(StructureFileDispatch, RealFilesGiveWhatTheirReadersGive) {
    const char *cifs[] = {"corundum_AMCSD_0009325.cif",
                          "quartz_AMCSD_0000789.cif",
                          "rutile_AMCSD_0019092.cif",
                          "PbSO4-Wyckoff.cif",
                          "NAC.cif",
                          "CaF2.cif",
                          "LaMnO3.cif",
                          "NaCl.cif"};
    struct File {
        std::string path;
        const char *mode;
    };
    std::vector<File> files;
    for (const char *c : cifs)
        files.push_back({sf_test::data_path(std::string("cif/") + c), "CIF"});
    files.push_back({sf_test::data_path("shelx/NaCl.res"), "res"});
    files.push_back({sf_test::data_path("pcr/pbso4n.pcr"), "pcr"});
    for (const File &f : files) {
        const Dispatch_Read r = read_dispatched(f.path, f.mode);
        ASSERT_FALSE(sf::ERR_Form) << f.path << ": " << sf::ERR_Form_Mess;
        sf::File_List_Type list;
        sf::File_To_FileList(f.path, list);
        // The direct call needs the same 132-character lines that the entry hands to its readers,
        // otherwise the two reads would not start from the same input.
        std::vector<std::string> lines;
        for (const std::string &l : list.line)
            lines.push_back(l.substr(0, 132));
        Dispatch_Read d;
        // Clears the state left by the first read, so that the check after the direct call
        // concerns that call alone.
        sf_test::reset();
        const int n = list.nlines;
        if (std::string(f.mode) == "CIF")
            sf::Read_Cif_Structure(lines, n, d.cell, d.spg, d.atoms);
        else if (std::string(f.mode) == "res")
            sf::Read_Shelx_Structure(lines, n, d.cell, d.spg, d.atoms);
        else
            sf::Read_Pcr_Structure(lines, n, d.cell, d.spg, d.atoms);
        ASSERT_FALSE(sf::ERR_Form) << f.path;
        // Exact comparison of floats is intended: the same reader over the same lines must give
        // the same bits, so no tolerance is needed.
        EXPECT_EQ(r.cell.cell, d.cell.cell) << f.path;
        EXPECT_EQ(r.cell.ang, d.cell.ang) << f.path;
        EXPECT_EQ(r.spg.Multiplicity, d.spg.Multiplicity) << f.path;
        ASSERT_EQ(r.atoms.Natoms, d.atoms.Natoms) << f.path;
        // Without this check two empty atom lists would agree and the loop below would test
        // nothing.
        EXPECT_GT(r.atoms.Natoms, 0) << f.path;
        for (int k = 0; k < r.atoms.Natoms; ++k) {
            const auto &a = r.atoms.Atom[static_cast<std::size_t>(k)];
            const auto &b = d.atoms.Atom[static_cast<std::size_t>(k)];
            EXPECT_EQ(a.Label, b.Label);
            EXPECT_EQ(a.X, b.X);
            EXPECT_EQ(a.Occ, b.Occ);
            EXPECT_EQ(a.U, b.U);
            EXPECT_EQ(a.Biso, b.Biso);
        }
    }
}

TEST(MolecularCrystal, FramePlacesTheMolecule) {
    sf::Molecular_Crystal_Type m;
    // The lines below hold no Cell line, so the test sets the cell itself before the reader turns
    // the fractional frame points into directions.
    lkrn_crystal_metrics::set_crystal_cell({6.0f, 6.0f, 6.0f}, {90.0f, 90.0f, 90.0f}, m.cell);
    // Four cases: a frame of nine numbers, with a comma accepted among them; one of eight; a
    // molecule without a frame; and a frame placed before the atom line of its molecule.
    const auto lines =
        lines_of({"Title molecular crystal", "MOLE 2 first C", "A A 0 0 0", "B B 1 0 0",
                  "XYZ_FRAME 0.5 0 0, 0 0.5 0 0 0 0", "MOLE 1 second C", "C C 0 0 0",
                  "XYZ_FRAME 0.5 0 0 0 0.5 0 0 0", "MOLE 1 third C", "D D 0 0 0", "MOLE 1 fourth C",
                  "XYZ_FRAME 0.5 0 0 0 0.5 0 0 0 0.5", "E E 0 0 0"});
    sf_test::reset();
    sf::Read_LKF_Molecular_Crystal(lines, static_cast<int>(lines.size()), m);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // A title holding the word adds no molecule.
    ASSERT_EQ(m.n_mol, 4);
    // The frame's points are (0.5,0,0), (0,0.5,0) and (0,0,0). The expected centre is the third
    // point; the matrix's last column runs along a towards the first point, its first column along
    // b towards the second, and the middle one, c, makes the set right-handed.
    const auto &first = m.mol[0];
    EXPECT_EQ(first.Molecule_Name, "first");
    EXPECT_TRUE(first.In_Crystal);
    EXPECT_TRUE(first.Euler_Defined);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(first.Centre[k], 0.0f);
    // Frame columns along b, c and a.
    const float expect[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(first.Euler_Matrix(i, j), expect[i][j], 1e-6f) << i << j;
    // Rebuilds the matrix from the stored rotation type and angles and wants exact equality: code
    // that changes the angles must also update Euler_Matrix, or the two describe different
    // rotations.
    lkrn_vec3::Mat3 e{};
    lkrn_molecules::Get_Euler_Matrix(first.Rotation_Type, first.Orientation[0],
                                     first.Orientation[1], first.Orientation[2], e);
    EXPECT_EQ(e, first.Euler_Matrix);
    // Eight numbers leave the molecule as its block gave it.
    EXPECT_FALSE(m.mol[1].Euler_Defined);
    EXPECT_EQ(m.mol[1].Molecule_Name, "second");
    // A frame line after the next header is not taken for the earlier molecule.
    EXPECT_FALSE(m.mol[2].Euler_Defined);
    EXPECT_EQ(m.mol[3].Molecule_Name, "fourth");
}

// A frame gives polar angles: a MOLEX block's Euler letter gives way to them, so that its
// matrix is the frame's (it used to be another rotation, and the atoms of the molecule moved).
TEST(MolecularCrystal, FrameAnglesArePolarForEveryBlock) {
    // The same matrix as in FramePlacesTheMolecule, although the cell is now 6 x 7 x 8: the points
    // lie 3 along a and 3.5 along b, but the axes are still at right angles, so the directions do
    // not change.
    const float expect[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    // A bar stands for a line break, so each MOLEX head becomes three lines. The last head already
    // has the letter P, but with angles -60 100 5, which the frame must replace as well.
    for (const char *head : {"MOLE 2 first C", "MOLEX 2 first C|0 0 0 10 20 30 E NNN|0 0 0 0 0 0",
                             "MOLEX 2 first C|0 0 0 -60 100 5 P NNN|0 0 0 0 0 0"}) {
        SCOPED_TRACE(head);
        sf::Molecular_Crystal_Type m;
        lkrn_crystal_metrics::set_crystal_cell({6.0f, 7.0f, 8.0f}, {90.0f, 90.0f, 90.0f}, m.cell);
        std::vector<std::string> text;
        // Cuts the head at its bars. For the last piece find gives npos, substr then returns the
        // whole rest, and the loop ends after storing it; a head without a bar yields one line.
        for (std::string h = head;;) {
            const std::size_t bar = h.find('|');
            text.push_back(h.substr(0, bar));
            if (bar == std::string::npos)
                break;
            h = h.substr(bar + 1);
        }
        for (const char *l : {"A A 0 0 0", "B B 1 0 0", "XYZ_FRAME 0.5 0 0, 0 0.5 0 0 0 0"})
            text.push_back(l);
        sf_test::reset();
        sf::Read_LKF_Molecular_Crystal(text, static_cast<int>(text.size()), m);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        ASSERT_EQ(m.n_mol, 1);
        const auto &mol = m.mol[0];
        EXPECT_EQ(mol.Rotation_Type, 'P');
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                EXPECT_NEAR(mol.Euler_Matrix(i, j), expect[i][j], 1e-6f) << i << j;
    }
}

TEST(MolecularCrystal, FailuresAndPhases) {
    sf::Molecular_Crystal_Type m;
    // A count that no input here could produce, so finding 5 afterwards means the reader did not
    // touch the record.
    m.n_mol = 5;
    sf_test::reset();
    // No molecule line: the record and the error state stay.
    sf::ERR_Form = true;
    sf::ERR_Form_Mess = "earlier";
    const auto none = lines_of({"Title", "Cell 5 5 5 90 90 90"});
    sf::Read_LKF_Molecular_Crystal(none, 2, m);
    EXPECT_EQ(m.n_mol, 5);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, "earlier");

    // A molecule read without error keeps an earlier failure shown.
    const auto ok = lines_of({"MOLE 1 one C", "A A 0 0 0"});
    sf::Read_LKF_Molecular_Crystal(ok, 2, m);
    EXPECT_EQ(m.n_mol, 1);
    EXPECT_EQ(sf::ERR_Form_Mess, "earlier");

    // Needed because, as just shown, the reader does not clear an earlier error by itself.
    sf_test::reset();
    const auto bad = lines_of({"MOLE 1 one C", "A A 0 0 0", "MOLE 0 two C"});
    sf::Read_LKF_Molecular_Crystal(bad, 3, m);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, "Error reading the number of atoms in a molecule: MOLE 0 two C");
    // The molecule read before the faulty header stays counted; the error does not empty the
    // record.
    EXPECT_EQ(m.n_mol, 1);

    // The molecules of the second phase only.
    sf_test::reset();
    const auto phases = lines_of({"Phase_1 a", "MOLE 1 one C", "A A 0 0 0", "Phase_2 b",
                                  "MOLE 1 two C", "B B 0 0 0", "MOLE 1 three C", "C C 0 0 0"});
    sf::Read_LKF_Molecular_Crystal(phases, 8, m, 2);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(m.n_mol, 2);
    EXPECT_EQ(m.mol[0].Molecule_Name, "two");
    EXPECT_EQ(m.mol[1].Molecule_Name, "three");
}

TEST_F(TempFiles, MolecularCrystalThroughTheCommonEntry) {
    const std::string name = write(
        "mol.lkf",
        lines_of(
            {"Title two free atoms and two molecules", "Cell 10 11 12 90 90 90", "Spgr P 21 21 21",
             "Atom Na Na 0.1 0.2 0.3 1.0", "Atom Cl Cl 0.3 0.2 0.1 1.0", "MOLEX  2  water  C",
             "   0.2500  0.2500  0.2500   10.0   20.0   30.0      E          T", "   0 0 0 0 0 0",
             "   0.010   0.010   0.010   0.000  0.000  0.000", "   0 0 0 0 0 0",
             "O1   O    0.000   0.00    0.00   0 0 0   1.20  1.0",
             "H1   H    0.957   0.00    0.00   0 0 0   2.00  1.0", "MOLEX  1  \"ammonium ion\"  F",
             "   0.5  0.5  0.5   0.0   0.0   0.0      P          T", "   0 0 0 0 0 0",
             "   0.010   0.010   0.010   0.000  0.000  0.000", "   0 0 0 0 0 0",
             "N1   N    0.0   0.0    0.0   0 0 0   1.20  1.0"}));
    sf::Molecular_Crystal_Type m;
    sf::Read_Structure_File_Mol(name, m);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(m.spg.Multiplicity, 4);
    EXPECT_FLOAT_EQ(m.cell.cell[1], 11.0f);
    // The two Atom lines go to the free atoms in atm, apart from the atoms that belong to the
    // molecules in mol.
    ASSERT_EQ(m.n_free, 2);
    EXPECT_EQ(m.atm[1].Label, "Cl");
    ASSERT_EQ(m.n_mol, 2);
    EXPECT_EQ(m.mol[0].N_Atoms, 2);
    // The quotes let a name contain a blank and are not part of the stored name.
    EXPECT_EQ(m.mol[1].Molecule_Name, "ammonium ion");
    // The line after the MOLEX header gives the centre first and then the angles 10 20 30, so
    // index 1 is the second angle.
    EXPECT_FLOAT_EQ(m.mol[0].Orientation[1], 20.0f);
    EXPECT_TRUE(m.mol[0].In_Crystal);
    EXPECT_TRUE(m.mol[1].In_Crystal);
}

TEST_F(TempFiles, BlocksOfCifAndControlFiles) {
    std::array<std::string, 4> names;
    std::array<sf::Block_Range, 4> ranges;
    // Starts at a value that is no valid count, so the check below shows that the call wrote it.
    int n = -1;
    const std::string cif =
        write("sample.cif", lines_of({"data_global", "data_phase1", "data_phase2", "DATA_PHASE3"}));
    sf::Locate_Structure_Blocks(cif, n, names, ranges);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // Four headers but two blocks: data_global is not listed, and the capitals of DATA_PHASE3 are
    // not taken as a header, so that line falls inside phase2.
    EXPECT_EQ(n, 2);
    EXPECT_EQ(names[0], "phase1");
    EXPECT_EQ(names[1], "phase2");
    EXPECT_EQ(ranges[0], (sf::Block_Range{2, 2}));
    EXPECT_EQ(ranges[1], (sf::Block_Range{3, 4}));
    EXPECT_EQ(ranges[2], (sf::Block_Range{0, 0}));

    // The caller's tables bound the blocks.
    std::array<std::string, 1> one;
    // The table's room is the size of the array. With one place the second block raises the error,
    // while the first is still delivered and counted.
    std::array<sf::Block_Range, 1> one_range;
    sf::Locate_Cif_Blocks(cif, n, one, one_range);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Too many blocks for the caller's table: room for 1");
    EXPECT_EQ(n, 1);
    EXPECT_EQ(one[0], "phase1");

    struct Case {
        std::string name;
        std::string mess;
    };
    // The first two names are turned down for their extension, even though "ins" is a mode that
    // Read_Structure_File accepts; the third has a valid one and fails because no lines can be
    // read.
    const Case cases[] = {{"sample", "No extension was found in the name of the file!"},
                          {"sample.ins", "Extension for this file not valid!"},
                          {(dir_ / "none.cif").string(),
                           "No lines were readen for " + (dir_ / "none.cif").string() + " !!"}};
    for (const Case &c : cases) {
        sf::Locate_Structure_Blocks(c.name, n, names, ranges);
        EXPECT_TRUE(sf::ERR_Form);
        EXPECT_EQ(sf::ERR_Form_Mess, c.mess);
        EXPECT_EQ(n, 0);
    }

    std::vector<std::string> pcr;
    {
        sf::File_List_Type list;
        sf::File_To_FileList(sf_test::data_path("pcr/two_phases.pcr"), list);
        pcr = list.line;
    }
    // The mixed-case extension shows that letter case does not matter in choosing the control-file
    // search.
    const std::string two = write("two.Pcr", pcr);
    sf::Locate_Structure_Blocks(two, n, names, ranges);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(n, 2);
    EXPECT_EQ(names[0], "PbSO4");
    EXPECT_EQ(names[1], "Silicon standard");
    // These line numbers belong to two_phases.pcr and must follow any edit of that file. The
    // ranges join without a gap, 35 to 77 and then 78 onwards, and the last phase runs to the end
    // of the file.
    EXPECT_EQ(ranges[0][0], 35);
    EXPECT_EQ(ranges[0][1], 77);
    EXPECT_EQ(ranges[1][0], 78);
    EXPECT_EQ(ranges[1][1], static_cast<int>(pcr.size()));

    // Phases are found through lines that begin with '!', so dropping those lines leaves a file in
    // which the search finds none.
    std::vector<std::string> no_phases;
    for (const std::string &l : pcr)
        if (l[0] != '!')
            no_phases.push_back(l);
    sf::Locate_Pcr_Phases(write("bare.pcr", no_phases), n, names, ranges);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess,
              " No Phase information was found in this PCR file. Please, check it!");
    EXPECT_EQ(n, 0);
    // On this failure the first range still spans the whole file, although n is 0: a caller has to
    // look at n or ERR_Form, not at the ranges, to know whether phases were found.
    EXPECT_EQ(ranges[0], (sf::Block_Range{1, static_cast<int>(no_phases.size())}));
}

} // namespace

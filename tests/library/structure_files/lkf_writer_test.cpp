// LKF writers: the exact lines, the label widths, the anisotropic lines, and files
// read back by the LKF readers.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "library/structure_files/structure_files.h"
#include "sfiles_test_util.h"

namespace {

namespace sf = lkrn_structure_files;
namespace rt = lkrn_runtime;
using sf_test::lines_of;

// The tests run LKF writers into an in-memory text unit, split the text into records and check the
// column layout exactly. Others then feed the records to the readers and compare the structure
// that returns with the one written. written() takes care of the unit and hands back plain lines,
// and read_back() turns such lines into a Structure. The second half does the same for molecule
// blocks, with molecule() as the source of test data. Errors arrive through the shared
// sf::ERR_Form and sf::ERR_Form_Mess, so they are checked right after the call concerned.
constexpr int Unit = 71;

// Cuts text at line feeds. A final line feed adds no empty record, but an empty line in the middle
// is kept: "a\n\nb\n" gives "a", "", "b". Empty text gives no records at all.
std::vector<std::string> split(const std::string &text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t e = text.find('\n', at);
        // Without a further line feed e is npos, and e - at is then larger than what is left;
        // substr clamps it to the end of the text.
        out.push_back(text.substr(at, e - at));
        // Leaving here matters: npos + 1 wraps to 0, and the loop would start again at the first
        // record.
        if (e == std::string::npos)
            break;
        at = e + 1;
    }
    return out;
}

// Runs a writer on a text unit and returns the records.
template <class F> std::vector<std::string> written(F &&write) {
    // The unit stays open only for the duration of one call, so the tests can share a single
    // number. The text has to be fetched before close_unit().
    rt::open_text_unit(Unit);
    write(Unit);
    const std::vector<std::string> lines = split(rt::unit_text(Unit).value_or(""));
    rt::close_unit(Unit);
    return lines;
}

// The third vector holds the standard deviations of the lengths, which the writer shows in
// brackets: 5.431 with 0.0012 becomes 5.4310(12). The angles have zero deviations and print
// without brackets.
sf::Cell_Type silicon_cell() {
    sf::Cell_Type cell;
    lkrn_crystal_metrics::set_crystal_cell({5.431f, 5.431f, 5.431f}, {90.0f, 90.0f, 90.0f}, cell,
                                           std::nullopt, lkrn_vec3::Vec3{0.0012f, 0.0012f, 0.0012f},
                                           lkrn_vec3::Vec3{0.0f, 0.0f, 0.0f});
    return cell;
}

// Thermal_Kind, U_Kind, Scatt_Symbol and Moment keep their defaults; tests that need a tensor or a
// scattering symbol set them afterwards.
sf::Atom_Type iron() {
    sf::Atom_Type a;
    a.Label = "Fe1";
    a.Chem_Symbol = "Fe";
    a.X = {0.125f, 0.25f, 0.5f};
    a.Biso = 0.5f;
    a.Occ = 1.0f;
    a.Charge = 3.0f;
    return a;
}

TEST(LkfWriter, HeaderAndAtomLines) {
    sf::Space_Group_Type spg;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 21/c", spg);
    sf::Atom_List_Type atoms;
    atoms.Natoms = 1;
    atoms.Atom = {iron()};
    const auto lines =
        written([&](int u) { sf::Write_LKF(u, silicon_cell(), spg, atoms, "  silicon  "); });
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // An assertion that stops the test, since the indexes below would run past a shorter vector.
    // The eight records are title, remark, cell heading, cell, group number, group symbol, atom
    // heading and one atom.
    ASSERT_EQ(lines.size(), 8u);
    // Leading blanks of the title survive after "TITLE " while trailing ones are dropped.
    EXPECT_EQ(lines[0], "TITLE   silicon");
    EXPECT_EQ(lines[1], "!  Automatically generated LKF file (Write_LKF)");
    EXPECT_EQ(lines[2].size(), 92u);
    EXPECT_EQ(lines[3], "Cell  5.4310(12)      5.4310(12)      5.4310(12)      90.00000        "
                        "90.00000        90.00000       ");
    EXPECT_EQ(lines[3].size(), 101u);
    EXPECT_EQ(lines[4], "!     Space Group #  14");
    EXPECT_EQ(lines[5], "Spgr  P 21/c              ");
    EXPECT_EQ(lines[6], "!      Atom  Type     x/a           y/b           z/c           Biso    "
                        "      Occ           Spin    Charge    Info");
    // The note is a field of 40 columns: "None" and 36 blanks. The trailing blanks are part of the
    // expected record.
    EXPECT_EQ(lines[7], "Atom     Fe1  Fe    0.12500       0.25000       0.50000       0.50000  "
                        "     1.00000          0.00    3.00   # None" +
                            std::string(36, ' '));
    EXPECT_EQ(lines[7].size(), 150u);
}

TEST(LkfWriter, EmptyListsTitlesAndWideFields) {
    sf::Space_Group_Type spg;
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", spg);
    sf::Atom_List_Type none;
    auto lines = written([&](int u) { sf::Write_LKF(u, silicon_cell(), spg, none, ""); });
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "TITLE ");
    EXPECT_EQ(lines[6], "!  No atoms ...");
    // Leaving out the title argument drops the TITLE record, so every later record moves up one
    // index.
    lines = written([&](int u) { sf::Write_LKF(u, silicon_cell(), spg, none); });
    EXPECT_EQ(lines[0], "!  Automatically generated LKF file (Write_LKF)");
    lines = written([&](int u) { sf::Write_LKF_Atoms(none, u); });
    EXPECT_EQ(lines, (std::vector<std::string>{"!  No atoms ..."}));

    // Label widths: W = 9 and 13 move the columns; a moment too wide is asterisks.
    for (const std::string label : {"Fe1234567", "Fe12345678901"}) {
        sf::Atom_List_Type atoms;
        atoms.Natoms = 2;
        atoms.Atom = {iron(), iron()};
        // The longest label in the list sets the label column for the heading and for both atoms,
        // so the short Fe1 is right-justified to the width of this one.
        atoms.Atom[1].Label = label;
        // Printed with two decimals this is 100000.00, nine characters for a field of eight.
        atoms.Atom[1].Moment = 100000.0f;
        // A scattering symbol takes the place of the chemical symbol in the type column; the
        // second atom has none and shows Fe.
        atoms.Atom[0].Scatt_Symbol = "Fe3+";
        lines = written([&](int u) { sf::Write_LKF_Atoms(atoms, u); });
        const std::size_t w = label.size();
        ASSERT_EQ(lines.size(), 3u);
        // Only the start of the heading is really tested: the tail comes from the line itself,
        // from column w + 13, which is 6 + (w - 3) + 10.
        EXPECT_EQ(lines[0],
                  "!     " + std::string(w - 3, ' ') + "Atom  Type" + lines[0].substr(w + 3 + 10));
        EXPECT_EQ(lines[1].substr(0, 7 + w + 1 + 2 + 5),
                  "Atom   " + std::string(w + 1 - 3, ' ') + "Fe1  Fe3+ ");
        EXPECT_EQ(lines[2].substr(0, 7 + w + 1 + 2 + 5), "Atom    " + label + "  Fe   ");
        EXPECT_EQ(lines[2].substr(w + 85, 8), "********");
        // The same rule gives the 150 characters of the Fe1 line in HeaderAndAtomLines, where the
        // label column is 4 wide: 4 + 146.
        EXPECT_EQ(lines[1].size(), w + 146);
    }

    // A value text wider than its field is kept whole, one blank after it.
    sf::Atom_List_Type atoms;
    atoms.Natoms = 1;
    atoms.Atom = {iron()};
    atoms.Atom[0].X = {-0.123456f, 0.25f, 0.5f};
    // The deviation sets the decimals: 0.0000002 is shown as (20) in units of the eighth decimal.
    // The resulting -0.12345600(20) has 15 characters, one more than the 14 from one coordinate to
    // the next.
    atoms.Atom[0].X_Std = {0.0000002f, 0.0f, 0.0f};
    lines = written([&](int u) { sf::Write_LKF_Atoms(atoms, u); });
    EXPECT_NE(lines[1].find(" -0.12345600(20)  0.25000 "), std::string::npos) << lines[1];
}

TEST(LkfWriter, AnisotropicLines) {
    const sf::Cell_Type cell = silicon_cell();
    sf::Atom_List_Type atoms;
    atoms.Natoms = 3;
    atoms.Atom = {iron(), iron(), iron()};
    for (auto &a : atoms.Atom)
        a.Thermal_Kind = "aniso";
    atoms.Atom[0].U_Kind = "beta";
    atoms.Atom[0].U = {0.004f, 0.004f, 0.004f, 0.001f, 0.0f, 0.0f};
    atoms.Atom[1].U_Kind = "u_ij";
    atoms.Atom[1].U = {0.01f, 0.01f, 0.01f, 0.002f, 0.0f, 0.0f};
    atoms.Atom[2].U_Kind = "none";
    auto lines = written([&](int u) { sf::Write_LKF_Atoms(atoms, u, &cell); });
    // The heading, then three records for each of the first two atoms (the atom, its own tensor,
    // the converted tensor as a remark), then the third atom alone, because its U_Kind "none"
    // gives no tensor line.
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[2].substr(0, 7), "Beta   ");
    EXPECT_EQ(lines[2].size(), 91u);
    EXPECT_EQ(lines[3].substr(0, 7), "!U_ij  ");
    EXPECT_EQ(lines[3].size(), 91u);
    EXPECT_EQ(lines[5].substr(0, 6), "U_ij  ");
    // One less than the other tensor lines because the keyword part has 6 characters and not 7;
    // the 84 columns of values are the same.
    EXPECT_EQ(lines[5].size(), 90u);
    EXPECT_EQ(lines[6].substr(0, 7), "!Beta  ");
    // beta = 2 pi^2 a*^2 U: 0.01 in a 5.431 cubic cell, 0.0066922 (with the digits that
    // give the float back, not five decimals).
    EXPECT_EQ(lines[6].substr(7, 14), " 0.0066922183 ");
    EXPECT_EQ(lines[7].substr(0, 4), "Atom");
    // Without a cell no converted lines.
    lines = written([&](int u) { sf::Write_LKF_Atoms(atoms, u); });
    // The two converted remarks disappear: 8 - 2 = 6.
    EXPECT_EQ(lines.size(), 6u);
}

// Bundles what a reader fills, so that a structure can be written, read back and compared as one
// value.
struct Structure {
    sf::Cell_Type cell;
    sf::Space_Group_Type spg;
    sf::Atom_List_Type atoms;
};

// The error state is reset before the read but is not part of the result, so a caller looks at
// sf::ERR_Form before it uses the returned Structure.
Structure read_back(const std::vector<std::string> &lines) {
    Structure s;
    sf_test::reset();
    sf::Read_LKF_Structure(lines, static_cast<int>(lines.size()), s.cell, s.spg, s.atoms);
    return s;
}

// The order of arguments matters: a is the structure that was written and b the one read back,
// whose labels are expected to be cut to five characters. The function must return void for
// ASSERT_EQ, and a failed assertion leaves only this function, not the calling test.
void expect_same(const Structure &a, const Structure &b, const std::string &what) {
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.cell.cell[k], b.cell.cell[k], 1e-4f) << what;
        EXPECT_NEAR(a.cell.ang[k], b.cell.ang[k], 1e-4f) << what;
    }
    EXPECT_EQ(a.spg.Multiplicity, b.spg.Multiplicity) << what;
    EXPECT_EQ(a.spg.Number, b.spg.Number) << what;
    // Checked with an assertion because the loop indexes both atom lists with the count of a.
    ASSERT_EQ(a.atoms.Natoms, b.atoms.Natoms) << what;
    for (int i = 0; i < a.atoms.Natoms; ++i) {
        const auto &x = a.atoms.Atom[static_cast<std::size_t>(i)];
        const auto &y = b.atoms.Atom[static_cast<std::size_t>(i)];
        EXPECT_EQ(x.Label.substr(0, 5), y.Label) << what;
        EXPECT_EQ(x.Scatt_Symbol, y.Scatt_Symbol) << what;
        EXPECT_EQ(x.Chem_Symbol, y.Chem_Symbol) << what;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(x.X[k], y.X[k], 6e-6f) << what << " " << x.Label;
        EXPECT_NEAR(x.Biso, y.Biso, 6e-6f) << what << " " << x.Label;
        EXPECT_NEAR(x.Occ, y.Occ, 6e-6f) << what << " " << x.Label;
        EXPECT_EQ(x.Thermal_Kind, y.Thermal_Kind) << what;
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(x.U[k], y.U[k], 6e-6f) << what << " " << x.Label;
    }
}

TEST(LkfWriter, RoundTripOfRealStructures) {
    for (const char *name :
         {"cif/PbSO4-Wyckoff.cif", "cif/NAC.cif", "cif/rutile_AMCSD_0019092.cif"}) {
        sf::File_List_Type list;
        sf::File_To_FileList(sf_test::data_path(name), list);
        Structure in;
        sf::Read_Structure_File("", in.cell, in.spg, in.atoms, "CIF", std::nullopt, nullptr, &list);
        ASSERT_FALSE(sf::ERR_Form) << name << ": " << sf::ERR_Form_Mess;
        ASSERT_GT(in.atoms.Natoms, 0);
        // A scattering symbol must come back too.
        in.atoms.Atom[0].Scatt_Symbol = in.atoms.Atom[0].Chem_Symbol + "2+";
        const auto lines =
            written([&](int u) { sf::Write_LKF(u, in.cell, in.spg, in.atoms, name); });
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        const Structure out = read_back(lines);
        ASSERT_FALSE(sf::ERR_Form) << name << ": " << sf::ERR_Form_Mess;
        expect_same(in, out, name);
        // Written again from what it reads, and once more: the same lines, tensor terms and
        // notes included (each pass moved a term a float step and added a blank to a note).
        const auto again =
            written([&](int u) { sf::Write_LKF(u, out.cell, out.spg, out.atoms, name); });
        // The third text is compared with the second, not with the first: the input may hold
        // digits that the first write rounds off, while values that have been through the text
        // once must stay as they are.
        const Structure back = read_back(again);
        EXPECT_EQ(written([&](int u) { sf::Write_LKF(u, back.cell, back.spg, back.atoms, name); }),
                  again)
            << name;
    }
}

TEST(LkfWriter, GroupBuiltFromOperatorsComesBack) {
    Structure in;
    lkrn_crystal_metrics::set_crystal_cell({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, in.cell);
    // P 21/c with the origin moved by (1/4, 0, 0): no symbol names it.
    const std::vector<std::string> ops = {"x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x+1/2,-y,-z",
                                          "x,-y+1/2,z+1/2"};
    // The shift shows in the operators: -x about a centre moved by 1/4 becomes -x + 2 * 1/4, which
    // is -x+1/2, while x stays x.
    lkrn_crystallographic_symmetry::Set_SpaceGroup(" ", in.spg, &ops, 4, "fix");
    ASSERT_EQ(in.spg.Multiplicity, 4);
    in.atoms.Natoms = 1;
    in.atoms.Atom = {iron()};
    const auto lines = written([&](int u) { sf::Write_LKF(u, in.cell, in.spg, in.atoms); });
    // With no title the group records start at index 4, so index 5 lies inside the list of
    // operators and not at its head.
    EXPECT_EQ(lines[5].substr(0, 5), "SYMM ");
    const Structure out = read_back(lines);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    EXPECT_EQ(out.spg.Multiplicity, 4);
    ASSERT_EQ(out.atoms.Natoms, 1);
    // The atom at (0.125, 0.25, 0.5) goes to (0.375, 0.75, 0), (0.375, 0.75, 0.5) and (0.125,
    // 0.25, 0): four different points. An operator lost or changed on the way could alter this
    // count.
    EXPECT_EQ(out.atoms.Atom[0].Mult, 4);
    // Compares the operator texts themselves, so their order has to survive as well.
    EXPECT_EQ(out.spg.SymopSymb, in.spg.SymopSymb);
}

// A group read from a CIF's operators comes back with those operators: the symbol with its
// setting (F d -3 m:1), else the operators (an origin no symbol names).
TEST(LkfWriter, CifOperatorGroupsComeBack) {
    for (const auto &[name, head] : std::vector<std::pair<std::string, std::string>>{
             {"si_origin1.cif", "Spgr  F d -3 m:1"},
             {"anatase_origin1.cif", "Spgr  I 41/a m d:1"},
             {"quartz_AMCSD_0000789.cif", "SYMM "},
             {"anatase_shifted.cif", "SYMM "},
             {"chalcopyrite_shifted.cif", "SYMM "}}) {
        SCOPED_TRACE(name);
        Structure in;
        // This read does not go through read_back(), so the error state is reset here.
        sf::init_err_form();
        sf::Read_Structure_File(sf_test::data_path("cif_operators/" + name), in.cell, in.spg,
                                in.atoms, "CIF");
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        const auto lines = written([&](int u) { sf::Write_LKF(u, in.cell, in.spg, in.atoms); });
        EXPECT_EQ(lines[4].substr(0, head.size()), head);
        const Structure out = read_back(lines);
        ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
        // The symbol alone would not prove the origin, so the operators are compared, and below
        // them the site multiplicities, which depend on where the atoms stand relative to that
        // origin.
        EXPECT_TRUE(lkrn_crystallographic_symmetry::same_group_operators(out.spg, in.spg));
        ASSERT_EQ(out.atoms.Natoms, in.atoms.Natoms);
        for (int i = 0; i < in.atoms.Natoms; ++i)
            EXPECT_EQ(out.atoms.Atom[i].Mult, in.atoms.Atom[i].Mult) << in.atoms.Atom[i].Label;
    }
}

TEST(LkfWriter, FreeAtomsOfAMolecularCrystal) {
    sf::Molecular_Crystal_Type c;
    // A default crystal has no free atoms and gives the same single remark as an empty atom list.
    auto lines = written([&](int u) { sf::Write_LKF_Atoms_2(c, u); });
    EXPECT_EQ(lines, (std::vector<std::string>{"!  No atoms ..."}));
    c.cell = silicon_cell();
    c.n_free = 1;
    c.atm = {iron()};
    c.atm[0].Thermal_Kind = "aniso";
    c.atm[0].U_Kind = "beta";
    c.atm[0].U = {0.004f, 0.004f, 0.004f, 0.0f, 0.0f, 0.0f};
    lines = written([&](int u) { sf::Write_LKF_Atoms_2(c, u); });
    // Heading, atom, betas and the converted remark. No cell is passed here, unlike
    // Write_LKF_Atoms, which converts only when given one.
    ASSERT_EQ(lines.size(), 4u);
    // The crystal's own cell converts the betas: 0.004 a^2 / (2 pi^2) = 0.0059771.
    EXPECT_EQ(lines[3].substr(0, 21), "!U_ij   0.005977092  ");
}

TEST(LkfWriter, FailedWriteIsReported) {
    sf::Atom_List_Type none;
    // No test opens unit 77. An empty list is enough to provoke the error, since even then a
    // remark has to be written.
    sf::Write_LKF_Atoms(none, 77);
    EXPECT_TRUE(sf::ERR_Form);
    EXPECT_EQ(sf::ERR_Form_Mess, " => Error writing on unit 77");
}

} // namespace

namespace {

// Makes a molecule of n carbon atoms labelled C1 to Cn, with type as its kind of coordinates. The
// x coordinates repeat every ten atoms, from 0.0 to 0.9, so any n gives short values.
lkrn_molecules::Molecule_Type molecule(const std::string &name, int n, char type) {
    lkrn_molecules::Molecule_Type m;
    // Has to come before the loop, which indexes the per-atom arrays and does not grow them.
    lkrn_molecules::Reset_Molecule(m, n);
    m.Molecule_Name = name;
    m.N_Atoms = n;
    m.Coordinates_Type = type;
    m.Rotation_Type = 'E';
    // Three blanks appear in the written block as "...".
    m.Thermal_Type = "   ";
    m.Centre = {0.25f, 0.5f, 0.125f};
    m.Orientation = {10.0f, 20.0f, 30.0f};
    m.Centre_Code = {11, 21, 0};
    for (int i = 0; i < n; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        m.Atom_Label[k] = "C" + lkrn_runtime::int_text(i + 1);
        m.Atom_Symbol[k] = "C";
        m.Atom_Coord[k] = {0.1f * static_cast<float>(i % 10), 0.5f, -0.25f};
        m.Atom_Biso[k] = 1.5f;
        m.Atom_Occ[k] = 1.0f;
    }
    return m;
}

TEST(MolexWriter, BlockLines) {
    sf::Molecular_Crystal_Type c;
    lkrn_crystal_metrics::set_crystal_cell({10.0f, 11.0f, 12.0f}, {90.0f, 90.0f, 90.0f}, c.cell);
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 21 21 21", c.spg);
    // Header block alone without free atoms and molecules.
    auto lines = written([&](int u) { sf::Write_LKF_Molecular_Crystal(u, c, "mol"); });
    // A crystal with neither free atoms nor molecules ends at the group record, without the "No
    // atoms" remark that Write_LKF gives.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5].substr(0, 6), "Spgr  ");

    c.n_mol = 2;
    c.mol = {molecule("benzene", 2, 'C'), molecule("Z one", 1, 'z')};
    lines = written([&](int u) { sf::Write_LKF_Molecules(c, u); });
    // Each block has six records before its atoms: an empty one, MOLEX, a heading, centre and
    // orientation, their codes, and the atom heading. Two atoms and one atom make 8 + 7 = 15, and
    // the second block starts at index 8.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "MOLEX    2  benzene  C");
    EXPECT_EQ(lines[2].size(), 90u);
    EXPECT_EQ(lines[3], "    0.25000    0.50000    0.12500   10.00000   20.00000   30.00000      E"
                        "          ...");
    EXPECT_EQ(lines[3].size(), 86u);
    EXPECT_EQ(lines[4], "        11        21         0         0         0         0   ! "
                        "Refinemencodes");
    EXPECT_EQ(lines[4].size(), 79u);
    EXPECT_EQ(lines[5],
              "!Atom   Type        XC          YC          ZC    N1  N2  N3      Biso        Occ ");
    EXPECT_EQ(lines[6], "C1                    C        0.00000     0.50000    -0.25000   0   0   "
                        "0     1.50000     1.00000");
    EXPECT_EQ(lines[6].size(), 98u);
    // A name containing a blank is put in quotes so that it stays one item; benzene above has
    // none.
    EXPECT_EQ(lines[9], "MOLEX    1  \"Z one\"  z");
    // The coordinate type selects the heading: 'z', in lower case here, gives distance and angle
    // columns where 'C' gives XC, YC, ZC.
    EXPECT_EQ(lines[13].substr(0, 32), "!Atom   Type    distance  Bond-A");
}

TEST(MolexWriter, WrittenCrystalReadsBack) {
    sf::Molecular_Crystal_Type c;
    lkrn_crystal_metrics::set_crystal_cell({10.0f, 11.0f, 12.0f}, {90.0f, 90.0f, 90.0f}, c.cell);
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P 21 21 21", c.spg);
    c.n_free = 2;
    c.atm = {iron(), iron()};
    c.atm[1].Label = "Fe2";
    c.atm[1].Thermal_Kind = "aniso";
    c.atm[1].U_Kind = "u_ij";
    c.atm[1].U = {0.01f, 0.02f, 0.03f, 0.0f, 0.0f, 0.0f};
    c.n_mol = 2;
    // A thousand atoms make the count wider than its usual three columns, and the second molecule
    // shows that reading goes on correctly after such a long block.
    c.mol = {molecule("big one", 1000, 'F'), molecule("water", 3, 'C')};
    c.mol[1].Rotation_Type = '\0';
    c.mol[1].Thermal_Type = "TLS";
    const auto lines = written([&](int u) { sf::Write_LKF_Molecular_Crystal(u, c, "test"); });
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    // Guards the index 12 below. The six header records are followed by the atom heading, Fe1,
    // Fe2, its two tensor records and the empty record that opens the first block.
    ASSERT_GT(lines.size(), 12u);
    EXPECT_EQ(lines[9].substr(0, 6), "U_ij  ");
    EXPECT_EQ(lines[10].substr(0, 7), "!Beta  ");
    EXPECT_EQ(lines[11], "");
    // The count follows two blanks in a field of three, and a wider one is kept whole: "    2" for
    // 2, "  1000" for 1000.
    EXPECT_EQ(lines[12], "MOLEX  1000  \"big one\"  F");

    sf::File_List_Type list;
    // The count is stored beside the lines and has to agree with the number pushed below.
    list.nlines = static_cast<int>(lines.size());
    for (const std::string &l : lines)
        list.line.push_back(l);
    sf::Molecular_Crystal_Type back;
    sf::Read_Structure_File_Mol("", back, std::nullopt, std::nullopt, nullptr, &list);
    ASSERT_FALSE(sf::ERR_Form) << sf::ERR_Form_Mess;
    ASSERT_EQ(back.n_free, 2);
    EXPECT_EQ(back.atm[1].Thermal_Kind, "aniso");
    ASSERT_EQ(back.n_mol, 2);
    for (std::size_t k = 0; k < 2; ++k) {
        const auto &a = c.mol[k];
        const auto &b = back.mol[k];
        EXPECT_EQ(b.Molecule_Name, a.Molecule_Name);
        ASSERT_EQ(b.N_Atoms, a.N_Atoms);
        EXPECT_EQ(b.Coordinates_Type, a.Coordinates_Type);
        // The second molecule was written with a null character as its rotation type, which comes
        // back as 'P'.
        EXPECT_EQ(b.Rotation_Type, k == 0 ? 'E' : 'P');
        // Both molecules return "...", whether they were written with blanks or with "TLS", so the
        // value is not compared with a.
        EXPECT_EQ(b.Thermal_Type, "...");
        EXPECT_EQ(b.Centre, a.Centre);
        EXPECT_EQ(b.Orientation, a.Orientation);
        EXPECT_TRUE(b.In_Crystal);
        for (int i = 0; i < a.N_Atoms; ++i) {
            const std::size_t j = static_cast<std::size_t>(i);
            // Stops at the first label that differs, so a shifted block does not report a thousand
            // failures.
            ASSERT_EQ(b.Atom_Label[j], a.Atom_Label[j]) << i;
            // An exact comparison: a coordinate that came back even one float step away would
            // fail.
            EXPECT_EQ(b.Atom_Coord[j], a.Atom_Coord[j]) << i;
            EXPECT_FLOAT_EQ(b.Atom_Biso[j], a.Atom_Biso[j]);
        }
    }
}

} // namespace

// Magnetic CIF reader: the files of the public magnetic-structure database and small files
// that show each rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tests/library/magnetic_symmetry/magnetic_spglib_fixture.h"
#include "tests/support/text_table.h"

namespace ms = lkrn_magnetic_symmetry;
using magnetic_test::op_key;
using magnetic_test::Op_Key;

namespace {

// What one read hands back. The outcome is not in here: the reader reports failure through
// ms::ERR_MagSym and ms::ERR_MagSym_Mess, which belong to the whole program, so a test has to look
// at them before it starts another read.
struct Read_Result {
    lkrn_crystal_metrics::Cell_Type cell;
    ms::Magnetic_Space_Group_Type g;
    lkrn_atoms::Matom_List_Type atoms;
};

Read_Result read_mcif_result(const std::string &path) {
    Read_Result r;
    ms::Read_Magnetic_Cif(path, r.cell, r.g, r.atoms);
    return r;
}

// Takes only the bare file name. The folder comes from LATKERN_TEST_DATA, which has to be defined
// as a string literal when the tests are built.
Read_Result read_data(const std::string &name) {
    return read_mcif_result(std::string(LATKERN_TEST_DATA) + "/magnetic_symmetry/" + name);
}

// Named by process (several test runs can share the temporary folder), removed at exit.
std::string write_temp(const std::string &name, const std::string &text) {
    // Holds the paths still to be deleted. The single static object below is destroyed at normal
    // program exit, and its destructor removes the files. Because the paths are in a set, a name
    // written many times, as in the loops over error cases and damaged copies, is removed once.
    struct Written {
        std::set<std::string> paths;
        ~Written() {
            for (const auto &p : paths)
                std::remove(p.c_str());
        }
    };
    static Written written;
    const std::string path = testing::TempDir() + std::to_string(::getpid()) + "_" + name;
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // caller can open the file at once. Opening it this way also truncates, so a second text under
    // the same name replaces the first instead of following it.
    std::ofstream(path) << text;
    written.paths.insert(path);
    return path;
}

// Names the file after the running test, so it can be called only from inside a test, where
// current_test_info() is not null. Two calls in one test write the same file; that works because
// each read has finished before the next text is written.
Read_Result read_text(const std::string &text) {
    return read_mcif_result(
        write_temp(std::string("mcif_") +
                       testing::UnitTest::GetInstance()->current_test_info()->name() + ".mcif",
                   text));
}

// Reduces each operator to a key of rotation, translation and time-reversal sign. A multiset makes
// the comparison independent of the order of the operators, yet an operator listed twice still
// counts twice and shows up as a difference. Phase is a floating-point number, hence the rounding
// to a whole sign.
std::multiset<Op_Key> mcif_read_keys(const ms::Magnetic_Space_Group_Type &g) {
    std::multiset<Op_Key> s;
    for (int i = 0; i < g.Multip; ++i)
        s.insert(op_key(g.SymOp[i].Rot, g.SymOp[i].Tr,
                        static_cast<int>(std::lround(g.MSymOp[i].Phase))));
    return s;
}

// Gathers the reference operators of the group with this number by going through the whole table.
// An unknown number gives an empty set, which then differs from any group that has operators.
std::multiset<Op_Key> spglib_keys(int uni) {
    std::multiset<Op_Key> s;
    for (const auto &grp : magnetic_test::spglib_groups())
        if (grp.uni == uni)
            for (const auto &op : grp.ops)
                s.insert(op_key(op));
    return s;
}

// Each magnetic part must be sign det(R) R: the moments are axial vectors.
void expect_axial_parts(const ms::Magnetic_Space_Group_Type &g) {
    // An ASSERT in a helper leaves only the helper, so after a mismatch the calling test goes on
    // with its next line. Example from Ops_Loop: -x,-y,z,-1 has det = +1 and s = -1, so the
    // expected magnetic part is diag(1,1,-1), which is the mx,my,-mz written in the file.
    for (int i = 0; i < g.Multip; ++i) {
        const auto &r = g.SymOp[i].Rot;
        // Determinant by expansion along the first row, in whole numbers; it is +1 for a rotation
        // and -1 for an operator that contains an inversion or a mirror.
        const int det = r(0, 0) * (r(1, 1) * r(2, 2) - r(1, 2) * r(2, 1)) -
                        r(0, 1) * (r(1, 0) * r(2, 2) - r(1, 2) * r(2, 0)) +
                        r(0, 2) * (r(1, 0) * r(2, 1) - r(1, 1) * r(2, 0));
        const int s = static_cast<int>(std::lround(g.MSymOp[i].Phase));
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(g.MSymOp[i].Rot(a, b), s * det * r(a, b)) << "operator " << i + 1;
    }
}

// A small valid group for texts whose subject is something else: the identity and a twofold
// rotation about z joined with time reversal. Tests depend on its having two operators, for
// instance when they expect a general position of multiplicity 2. The empty line at the end closes
// the loop, so other text can be appended directly.
const std::string Ops_Loop = "loop_\n"
                             "_space_group_symop.magn_id\n"
                             "_space_group_symop.magn_operation_xyz\n"
                             "_space_group_symop.magn_operation_mxmymz\n"
                             "1 x,y,z,+1 mx,my,mz\n"
                             "2 -x,-y,z,-1 mx,my,-mz\n"
                             "\n";

} // namespace

TEST(ReadMagneticCif, NiOFromTheDatabase) {
    const Read_Result r = read_data("NiO_MAGNDATA_1.6.mcif");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    const auto &g = r.g;
    // The counts have to agree with each other: 2 operators, doubled by the centre of symmetry,
    // times 16 lattice translations and 16 anti-translations, gives 2 * 2 * (16 + 16) = 128.
    EXPECT_EQ(g.Multip, 128);
    EXPECT_EQ(g.MagType, 4);
    EXPECT_EQ(g.NumOps, 2);
    EXPECT_EQ(g.Centred, 2);
    EXPECT_EQ(g.Num_Lat, 16);
    EXPECT_EQ(g.Num_aLat, 16);
    EXPECT_EQ(g.BNS_number, "15.90");
    EXPECT_EQ(g.BNS_symbol, "C_c 2/c");
    EXPECT_EQ(g.Parent_spg, "F m -3m");
    EXPECT_EQ(g.Parent_num, 225);
    EXPECT_EQ(g.trn_from_parent, "2a,2b,2c;0,0,0");
    EXPECT_EQ(g.trn_to_standard, "a/4+b/4-c/2,a/4-b/4,-a/2-b/2;0,0,0");
    EXPECT_TRUE(g.m_cell);
    EXPECT_TRUE(g.m_constr);
    EXPECT_FLOAT_EQ(r.cell.cell[0], 8.35f);
    EXPECT_FLOAT_EQ(r.cell.ang[2], 90.0f);
    ASSERT_EQ(g.n_kv, 1);
    EXPECT_EQ(g.kv_label[0], "k1");
    EXPECT_FLOAT_EQ(g.kv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(g.kv[0][1], 0.5f);
    EXPECT_FLOAT_EQ(g.kv[0][2], 0.5f);
    ASSERT_EQ(g.n_irreps, 1);
    EXPECT_EQ(g.irrep_id[0], "mL3+");
    EXPECT_EQ(g.irrep_dim[0], 8);
    EXPECT_EQ(g.small_irrep_dim[0], 2);
    EXPECT_EQ(g.irrep_direction[0], "special");
    EXPECT_EQ(g.irrep_action[0], "primary");
    EXPECT_EQ(g.irrep_modes_number[0], 0); // "." is no number

    ASSERT_EQ(r.atoms.Natoms, 2);
    const auto &ni = r.atoms.Atom[0];
    EXPECT_EQ(ni.Label, "Ni");
    EXPECT_EQ(ni.Chem_Symbol, "Ni");
    // The occupancy two lines down follows from this: site multiplicity over the number of
    // operators, 32 / 128 = 0.25.
    EXPECT_EQ(ni.Mult, 32);
    EXPECT_FLOAT_EQ(ni.Occ, 0.25f);
    EXPECT_FLOAT_EQ(ni.Sk_Real[0][0], 1.0f);
    EXPECT_FLOAT_EQ(ni.Sk_Real[0][1], 1.0f);
    EXPECT_FLOAT_EQ(ni.Sk_Real[0][2], -2.0f);
    // This is not the length of the vector (1, 1, -2) above. The tests find the same 99 on other
    // atoms with a moment, and 0 on the oxygen below.
    EXPECT_FLOAT_EQ(ni.Moment, 99.0f);
    EXPECT_EQ(ni.Info, "Ni mx,mx,mz");
    EXPECT_EQ(ni.Ind[0] > 0, true); // MNI2 is in the first table
    const auto &o = r.atoms.Atom[1];
    EXPECT_EQ(o.Mult, 32);
    EXPECT_FLOAT_EQ(o.Moment, 0.0f);
    EXPECT_EQ(o.Ind[0], 0);

    // The operators as spglib finds them from the moments the file's operators give Ni.
    const auto rows = test_support::read_text_table("magnetic_symmetry/nio_spglib.txt", '|');
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0][0], "97");
    std::multiset<Op_Key> ref;
    // Row 0 holds the single value checked above, so the operators start at row 1. Each of these
    // rows is one field of numbers separated by blanks: nine rotation elements row by row, three
    // translation components, then the time-reversal sign. Changing the reading order would give
    // wrong keys without any error from the stream.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        std::stringstream s(rows[i][0]);
        magnetic_test::Spglib_Op op;
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                s >> op.R(a, b);
        s >> op.t12[0] >> op.t12[1] >> op.t12[2] >> op.sign;
        ref.insert(op_key(op));
    }
    // Checked apart from the comparison, so that a shortened reference table is told from a wrong
    // reading of the operators.
    EXPECT_EQ(ref.size(), 128u);
    EXPECT_EQ(mcif_read_keys(g), ref);
}

TEST(ReadMagneticCif, LaMnO3WithCurrentDataNames) {
    const Read_Result r = read_data("LaMnO3_MAGNDATA_0.1.mcif");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(r.g.BNS_number, "62.448");
    EXPECT_EQ(r.g.BNS_symbol, "P  n'  m  a'");
    EXPECT_EQ(r.g.Parent_spg, "P  n  m  a");
    EXPECT_EQ(r.g.Parent_num, 62);
    EXPECT_EQ(r.g.Multip, 8);
    EXPECT_EQ(r.g.NumOps, 4);
    EXPECT_EQ(r.g.Centred, 2);
    EXPECT_EQ(r.g.n_irreps, 0); // the placeholder row
    // Compares with the tabulated group instead of a list for this file, which works only while
    // the file's setting is the one used in the table.
    EXPECT_EQ(mcif_read_keys(r.g), spglib_keys(546));
    expect_axial_parts(r.g);
    EXPECT_FLOAT_EQ(r.cell.cell[1], 7.6637f);
    EXPECT_FLOAT_EQ(r.cell.cell_std[1], 0.0004f);
    ASSERT_EQ(r.atoms.Natoms, 4);
    const auto &mn = r.atoms.Atom[1];
    EXPECT_EQ(mn.Label, "Mn");
    EXPECT_EQ(mn.Mult, 4);
    // Four positions under eight operators: 4 / 8 = 0.5. The oxygen with Mult 8 further down is in
    // the general position.
    EXPECT_FLOAT_EQ(mn.Occ, 0.5f);
    EXPECT_FLOAT_EQ(mn.Sk_Real[0][0], 3.87f);
    EXPECT_FLOAT_EQ(mn.Sk_Real_Std[0][0], 0.03f);
    EXPECT_FLOAT_EQ(mn.Sk_Real[0][1], 0.0f);
    EXPECT_FLOAT_EQ(mn.Sk_Real[0][2], 0.0f);
    EXPECT_FLOAT_EQ(mn.Moment, 99.0f);
    const auto &la = r.atoms.Atom[0];
    EXPECT_FLOAT_EQ(la.X[0], 0.0513f);
    EXPECT_FLOAT_EQ(la.X_Std[0], 0.0007f);
    EXPECT_EQ(la.Mult, 4);
    EXPECT_EQ(r.atoms.Atom[3].Mult, 8);
}

TEST(ReadMagneticCif, MnOWithCurrentDataNames) {
    const Read_Result r = read_data("MnO_MAGNDATA_1.31.mcif");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(r.g.BNS_number, "15.90");
    EXPECT_EQ(r.g.Multip, 128);
    EXPECT_EQ(r.g.NumOps, 2);
    EXPECT_EQ(r.g.MagType, 4);
    // There is no operator list to compare with here, so the magnetic parts are checked against
    // the rotations and signs that were read.
    expect_axial_parts(r.g);
    const auto &mn = r.atoms.Atom[0];
    EXPECT_EQ(mn.Label, "Mn1");
    EXPECT_FLOAT_EQ(mn.Sk_Real[0][0], 2.31f);
    EXPECT_FLOAT_EQ(mn.Sk_Real[0][1], 2.31f);
    EXPECT_FLOAT_EQ(mn.Sk_Real[0][2], -4.62f);
    EXPECT_EQ(mn.Mult, 32);
}

TEST(ReadMagneticCif, Errors) {
    // A text to read and the message it must give. A message that ends in "-> " is only the
    // beginning of the expected one; the others are compared as a whole.
    struct Case {
        std::string text, message;
    };
    // Most texts hold a single fault. Those that begin with Ops_Loop have valid operators, so the
    // error has to come from the atoms, moments or centrings after it. Several others have no
    // operators at all and still expect the message about their own fault, so a reading error must
    // win over the report that operators are lacking. In the asymmetric-unit case the third column
    // repeats x in upper case and leaves no y. In the centring case the second row lacks the sign
    // after the triplet.
    const std::vector<Case> cases = {
        {"_cell_length_a 5.0\n", " No symmetry operators have been provided in the MCIF file "},
        {Ops_Loop + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nFe1 0 0 0\n\nloop_\n_atom_site_moment_label\n"
                    "_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
                    "_atom_site_moment_crystalaxis_z\nFe1 1.0 2.0\n",
         " Error reading magnetic moment #   1 -> 4 items expected in this line: 'Label mx my "
         "mz', read: Fe1 1.0 2.0"},
        {"_parent_space_group.IT_number  six\n",
         " Error reading the number of the parent space group"},
        {"_cell_length_b  abc\n", " Error reading the magnetic unit cell parameter 'b' -> "},
        // Words that are no CIF numbers, which were read as others (5.0, 0) without a word.
        {"_cell_length_a  5.0e\n",
         " Error reading the magnetic unit cell parameter 'a' -> not a number: 5.0e"},
        {Ops_Loop + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nFe1 1.2e 0 0\n",
         " Error reading the atom position in line: Fe1 1.2e 0 0"},
        {Ops_Loop + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\n_atom_site_occupancy\nFe1 0 0 0 1.0.0\n",
         " Error reading the occupancy in line: Fe1 0 0 0 1.0.0"},
        {Ops_Loop + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\nFe1 0 0 0\n\nloop_\n_atom_site_moment_label\n"
                    "_atom_site_moment_crystalaxis_x\n_atom_site_moment_crystalaxis_y\n"
                    "_atom_site_moment_crystalaxis_z\nFe1 0.5( 0 0\n",
         " Error reading the magnetic moment in line: Fe1 0.5( 0 0"},
        {"loop_\n_magnetic_propagation_vector_seq_id\n_other\nk1 0 0 0\n",
         " Error reading the propagation vector loop"},
        {"loop_\n_atom_type_symbol\n_atom_type_symbol_x\nFe MFE3\n",
         " Error reading the _atom_type_symbol in loop"},
        {"loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\nFe1 mx,my,0\n",
         " Error reading the magnetic_atom_site_moment_symmetry_constraints loop"},
        {"loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n"
         "1 x,y,z mx,my,mz 1\n",
         " Error reading the _magnetic_space_group_symop_operation loop"},
        {"loop_\n_space_group_symop.magn_id\n_other\n1 x,y,z,+1 mx,my,mz\n",
         " Error reading the _space_group_symop.magn_operation loop"},
        {"loop_\n_space_group_symop.magn_centering_id\n1 x,y,z,+1 mx,my,mz\n",
         " Error reading the _space_group_symop.magn_centering loop"},
        {"loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_X\n"
         "_atom_site_fract_z\nFe1 0 0 0\n",
         " Error reading the asymmetric unit of magnetic atoms"},
        {"loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\nFe1 1\n",
         " Error reading the magnetic_atom_site_moment loop"},
        {"loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
         "_space_group_symop.magn_operation_mxmymz\n1 x,y,z,+a mx,my,mz\n",
         " Error reading the time inversion in line: 1 x,y,z,+a mx,my,mz"},
        {Ops_Loop + "loop_\n_space_group_symop.magn_centering_id\n"
                    "_space_group_symop.magn_centering_xyz\n"
                    "_space_group_symop.magn_centering_mxmymz\n1 x,y,z,+1 mx,my,mz\n"
                    "2 x+1/2,y+1/2,z mx,my,mz\n",
         " Error reading the time inversion in line: 2 x+1/2,y+1/2,z mx,my,mz"},
        {Ops_Loop + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                    "_atom_site_fract_z\n_atom_site_symmetry_multiplicity\nFe1 0 0 0 four\n",
         " Error reading the site multiplicity in line: Fe1 0 0 0 four"},
    };
    for (const auto &c : cases) {
        const std::string path = write_temp("mcif_error.mcif", c.text);
        Read_Result r = read_mcif_result(path);
        EXPECT_TRUE(ms::ERR_MagSym) << c.text;
        std::string expected = c.message;
        // This message ends with the path of the file, which is known only at run time because it
        // holds the process number.
        if (c.message.find("No symmetry") != std::string::npos)
            expected += path;
        // What follows the arrow is left out of the comparison, so its wording may change without
        // breaking the test. The other branch cuts the expected text to 150 characters, because
        // the stored message is expected to be cut there; a long temporary folder can push the
        // first message past that length.
        if (c.message.back() == '>' || c.message.ends_with("-> "))
            EXPECT_EQ(ms::ERR_MagSym_Mess.substr(0, expected.size()), expected);
        else
            EXPECT_EQ(ms::ERR_MagSym_Mess, expected.substr(0, 150));
    }
}

TEST(ReadMagneticCif, TooManyRowsAreRefused) {
    std::string text = "loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
                       "_space_group_symop.magn_operation_mxmymz\n";
    // The rows are all the same valid identity, so it is their number that must cause the refusal
    // and not their content.
    for (int i = 0; i < 385; ++i)
        text += "1 x,y,z,+1 mx,my,mz\n";
    const Read_Result r = read_text(text);
    EXPECT_TRUE(ms::ERR_MagSym);
    EXPECT_EQ(ms::ERR_MagSym_Mess.substr(0, 54),
              " Too many rows in the symmetry operator loop of the MC");
}

// One text that mixes many forms: a data name in capitals, comments after a value and inside a
// loop, a quoted vector and a bare one, and a loop that starts without an empty line before it.
// The order of the atoms matters, because the checks below address them by index.
TEST(ReadMagneticCif, ItemsAndLoopsRules) {
    const std::string text =
        "data_test\n"
        "_CELL_LENGTH_A 5.4321(3) # a comment after the value\n"
        "_cell_length_b 6.0\n"
        "_cell_length_c 7.0\n"
        "_magnetic_space_group_standard_setting  'yes'\n"
        "_parent_space_group.name_H-M  P21/c\n" +
        Ops_Loop +
        "loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kxkykz\n"
        "k1  '1/2,0,0'\n"
        "# a comment inside the loop\n"
        "k2 0,1/4,-0.5\n"
        "\n"
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "X1 0 0 0\n\n"
        "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n"
        "_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_B_iso_or_equiv\n"
        "Fe1 Fe3+ 0.1 0.2 0.3 0.78957\n"
        "O1 O2- 0 0 0.5 1.0\n"
        "Ho1 Ho3+ 0.3 0.3 0.3 0\n"
        "Fe2 Fe 0.6 0.2 0.3 0\n"
        "Fe2 Fe 0.6 0.7 0.3 0\n"
        "loop_\n_atom_site_moment_label\n_atom_site_moment_crystalaxis_x\n"
        "_atom_site_moment_crystalaxis_y\n_atom_site_moment_crystalaxis_z\n"
        "Fe2 1.0 2.0 3.0\n"
        "\n"
        "loop_\n_magnetic_atom_site_moment_symmetry_constraints_label\n"
        "_atom_site_magnetic_moment_symmetry_constraints_mxmymz\n"
        "Fe2 mx,my,0\n";
    const Read_Result r = read_text(text);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_TRUE(r.g.m_cell);
    EXPECT_FLOAT_EQ(r.cell.cell[0], 5.4321f); // kept despite the comment
    // The digits in brackets count in units of the last decimal place: 5.4321(3) gives 5.4321 with
    // a deviation of 0.0003.
    EXPECT_FLOAT_EQ(r.cell.cell_std[0], 0.0003f);
    EXPECT_TRUE(r.g.standard_setting);
    EXPECT_EQ(r.g.Parent_spg, "21/"); // quotes are expected around the symbol
    ASSERT_EQ(r.g.n_kv, 2);
    EXPECT_FLOAT_EQ(r.g.kv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(r.g.kv[1][1], 0.25f);
    EXPECT_FLOAT_EQ(r.g.kv[1][2], -0.5f);

    // The list of the second loop replaces that of the first, so X1 is gone and Fe1 has index 0.
    ASSERT_EQ(r.atoms.Natoms, 5); // the second atom-site loop
    const auto &fe = r.atoms.Atom[0];
    EXPECT_EQ(fe.Chem_Symbol, "Fe");
    EXPECT_EQ(fe.Scatt_Symbol, "Fe3+");
    EXPECT_FLOAT_EQ(fe.Biso, 0.78957f);
    // Ueq = Biso / (8 pi^2), so 0.78957 / 78.957 = 0.01. A tolerance is used because the value
    // comes from a division in single precision.
    EXPECT_NEAR(fe.Ueq, 0.01f, 1e-7f);
    EXPECT_EQ(fe.U_Kind, "u_ij");
    EXPECT_FLOAT_EQ(fe.Occ, 1.0f); // general position of a group of 2
    EXPECT_EQ(fe.Mult, 2);
    EXPECT_EQ(r.atoms.Atom[1].Chem_Symbol, "O");
    // The operator -x,-y,z takes (0, 0, 0.5) to itself, so one position is left and the occupancy
    // is 1 / 2 = 0.5.
    EXPECT_EQ(r.atoms.Atom[1].Mult, 1); // on the twofold axis
    EXPECT_FLOAT_EQ(r.atoms.Atom[1].Occ, 0.5f);

    namespace st = lkrn_scattering_tables;
    // Ind[0] counts from 1 and 0 means no entry in the table, so 1 has to be subtracted before
    // indexing and 0 must not get that far. Only the first four characters of the key are
    // compared.
    auto key = [](const lkrn_atoms::Matom_Type &a) {
        return a.Ind[0] > 0 ? std::string(st::Magnetic_j0[a.Ind[0] - 1].Key.data(), 4)
                            : std::string();
    };
    // The charge in the type symbol picks the entry: Fe3+ gives MFE3. Ho3+ gives JHO3, so the
    // first letter is not the same for every ion, and the plain symbol Fe is expected to give
    // MFE2.
    EXPECT_EQ(key(r.atoms.Atom[0]), "MFE3");
    EXPECT_EQ(key(r.atoms.Atom[2]), "JHO3");
    EXPECT_EQ(key(r.atoms.Atom[3]), "MFE2");

    // Both atoms labelled Fe2 take the moment; only the first the constraint.
    const auto &a = r.atoms.Atom[3], &b = r.atoms.Atom[4];
    // The moment in the file is (1, 2, 3). The constraint mx,my,0 sets the third component to 0 in
    // the first atom, while the second keeps its 3.
    EXPECT_FLOAT_EQ(a.Sk_Real[0][2], 0.0f);
    EXPECT_FLOAT_EQ(a.Sk_Real[0][1], 2.0f);
    EXPECT_EQ(a.Info, "Fe2 mx,my,0");
    EXPECT_FLOAT_EQ(b.Sk_Real[0][2], 3.0f);
    EXPECT_EQ(b.Info, "");
    EXPECT_FLOAT_EQ(b.Moment, 99.0f);
}

TEST(ReadMagneticCif, UnquotedStandardSettingAndMissingA) {
    // An empty centring loop followed at once by an item: the item is no data name of it.
    const Read_Result r = read_text("_magnetic_space_group_standard_setting  yes\n"
                                    "_cell_length_b 6.0\n_cell_angle_beta 100\n" +
                                    Ops_Loop +
                                    "loop_\n_space_group_symop_magn_centering.id\n"
                                    "_space_group_symop_magn_centering.xyz\n"
                                    "_parent_space_group.IT_number 62\n");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    // Unlike the quoted 'yes' in ItemsAndLoopsRules, the bare word leaves the flag unset.
    EXPECT_FALSE(r.g.standard_setting);
    // Here b and an angle are given but not a, and the cell does not count as read. In
    // ItemsAndLoopsRules three lengths without any angle are enough.
    EXPECT_FALSE(r.g.m_cell);
    // An empty centring loop must leave the two operators of Ops_Loop as they are, neither
    // multiplying nor deleting them.
    EXPECT_EQ(r.g.Multip, 2);
    EXPECT_EQ(r.g.Parent_num, 62);
}

TEST(ReadMagneticCif, CentringExpansionAndOldForm) {
    const Read_Result r = read_text(
        "loop_\n_space_group_symop.magn_id\n_space_group_symop.magn_operation_xyz\n"
        "_space_group_symop.magn_operation_mxmymz\n"
        "1 x,y,z,+1 mx,my,mz\n2 -x,-y,z,+1 -mx,-my,mz\n\n"
        "loop_\n_space_group_symop.magn_centering_id\n_space_group_symop.magn_centering_xyz\n"
        "_space_group_symop.magn_centering_mxmymz\n"
        "1 x,y,z,+1 mx,my,mz\n2 x+1/2,y+1/2,z,-1 -mx,-my,-mz\n3 x,y,z+1/2,+1 mx,my,mz\n");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    // Two operators times three centrings, with the identity centring counted among the three.
    ASSERT_EQ(r.g.Multip, 6);
    // A centring of time reversal -1 reverses the magnetic parts of its block.
    std::multiset<Op_Key> expected;
    const lkrn_magnetic_symmetry::Rot3 one{1, 0, 0, 0, 1, 0, 0, 0, 1},
        two{-1, 0, 0, 0, -1, 0, 0, 0, 1};
    // Both operators have sign +1 in the file, so the sign of each product is that of the centring
    // alone. For -x,-y,z with the second centring this gives s = -1 and det = +1, hence a magnetic
    // part of diag(1,1,-1), which expect_axial_parts confirms.
    for (const auto &[t, s] : std::vector<std::pair<ms::Vec3f, int>>{
             {{0, 0, 0}, 1}, {{0.5f, 0.5f, 0}, -1}, {{0, 0, 0.5f}, 1}}) {
        expected.insert(op_key(one, t, s));
        expected.insert(op_key(two, t, s));
    }
    EXPECT_EQ(mcif_read_keys(r.g), expected);
    expect_axial_parts(r.g);

    // In this form the time reversal has a column of its own instead of a fourth part in the
    // triplet.
    const Read_Result o = read_text(
        "loop_\n_magnetic_space_group_symop_id\n_magnetic_space_group_symop_operation_xyz\n"
        "_magnetic_space_group_symop_operation_mxmymz\n"
        "_magnetic_space_group_symop_operation_timereversal\n"
        "1 x,y,z mx,my,mz 1\n2 -x,-y,-z mx,my,mz -1\n");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    ASSERT_EQ(o.g.Multip, 2);
    EXPECT_FLOAT_EQ(o.g.MSymOp[1].Phase, -1.0f);
    // The inversion has det = -1 and the time reversal is -1, so the product leaves the moment
    // unchanged, as mx,my,mz says.
    EXPECT_EQ(o.g.MSymOp[1].Rot(0, 0), 1);
}

// The other ways to give the same data: the propagation vector as three columns, where a fraction
// such as 1/4 must still be read as a number, and magnetic symbols in a loop over atom types,
// which the atoms pick up by their element.
TEST(ReadMagneticCif, VectorsAsNumbersAndAtomTypes) {
    const Read_Result r = read_text(
        Ops_Loop +
        "loop_\n_magnetic_propagation_vector_seq_id\n_magnetic_propagation_vector_kx\n"
        "_magnetic_propagation_vector_ky\n_magnetic_propagation_vector_kz\nk1 0.5 0 1/4\n\n"
        "loop_\n_atom_type_symbol\n_atom_type_symbol_magnetic\n_atom_type_symbol_a\n"
        "_atom_type_symbol_b\nFe MFE3\nO .\n\n"
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "Fe1 0.1 0.2 0.3\nO1 0.3 0.2 0.1\nMn1 0 0 0\n");
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    ASSERT_EQ(r.g.n_kv, 1);
    EXPECT_FLOAT_EQ(r.g.kv[0][0], 0.5f);
    EXPECT_FLOAT_EQ(r.g.kv[0][2], 0.25f);
    const auto &a = r.atoms.Atom;
    EXPECT_EQ(a[0].Scatt_Symbol, "MFE3");
    // There is no moment loop in this text; the magnetic symbol of the atom type is enough for the
    // mark. The "." of oxygen gives none.
    EXPECT_FLOAT_EQ(a[0].Moment, 99.0f);
    EXPECT_EQ(a[1].Scatt_Symbol, ".");
    EXPECT_FLOAT_EQ(a[1].Moment, 0.0f);
    EXPECT_EQ(a[2].Chem_Symbol, "Mn"); // from the label, without a type column
    // Mn has no row in the atom type loop, so the element found from the label is used here too.
    EXPECT_EQ(a[2].Scatt_Symbol, "Mn");
}

// Damaged copies of the database files (lines dropped, doubled, cut, characters changed)
// are read or refused, never read outside a list (the sanitizers watch).
TEST(ReadMagneticCif, DamagedFilesAreReadOrRefused) {
    // The seed is fixed and the numbers are taken with % straight from the generator, whose
    // sequence the C++ standard prescribes. A distribution object could give different damage with
    // another standard library, and a failure could then not be repeated there.
    std::mt19937 rng(20261219);
    // Characters that have a meaning in a CIF, such as quotes, comment signs, underscores, digits
    // and signs, so that a changed character is likely to alter how a line is split or read.
    const std::string marks = " ,'\"#_;/-+?.0123456789xyzm";
    for (const std::string name :
         {"NiO_MAGNDATA_1.6.mcif", "LaMnO3_MAGNDATA_0.1.mcif", "MnO_MAGNDATA_1.31.mcif"}) {
        std::ifstream in(std::string(LATKERN_TEST_DATA) + "/magnetic_symmetry/" + name);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        // Also protects the remainders below: with no lines at all, rng() % m.size() would divide
        // by zero.
        ASSERT_FALSE(lines.empty());
        // Forty copies of each of the three files, each with six changes laid one on top of
        // another.
        for (int n = 0; n < 40; ++n) {
            std::vector<std::string> m = lines;
            for (int e = 0; e < 6; ++e) {
                const std::size_t i = rng() % m.size();
                switch (rng() % 4) {
                case 0:
                    m.erase(m.begin() + static_cast<long>(i));
                    break;
                case 1:
                    // The argument refers to an element of the same vector; insert must work for
                    // that case, so no copy is needed first.
                    m.insert(m.begin() + static_cast<long>(i), m[i]);
                    break;
                case 2:
                    // Cuts the line to a length from 0 up to one less than it had. An empty line
                    // stays empty, which avoids a remainder by zero.
                    m[i].resize(m[i].empty() ? 0 : rng() % m[i].size());
                    break;
                default:
                    if (!m[i].empty())
                        m[i][rng() % m[i].size()] = marks[rng() % marks.size()];
                }
                // Deletions can use up a short list, and the next change needs at least one line
                // to choose from.
                if (m.empty())
                    m.push_back("");
            }
            std::string text;
            for (const auto &l : m)
                text += l + "\n";
            // A damaged operator list may be no group: the analysis says so on the screen.
            testing::internal::CaptureStdout();
            const Read_Result r = read_mcif_result(write_temp("mcif_damaged.mcif", text));
            // The text is dropped, but the call is needed: it ends the capture, and a new one
            // cannot start in the next pass while this one is open.
            testing::internal::GetCapturedStdout();
            // Damage can be harmless, so either outcome is accepted. A file that was read must
            // have counters equal to the lengths of its lists, since code that loops up to Multip
            // or Natoms relies on that; a refused one must say why.
            if (!ms::ERR_MagSym) {
                EXPECT_EQ(r.g.Multip, static_cast<int>(r.g.SymOp.size()));
                EXPECT_EQ(r.atoms.Natoms, static_cast<int>(r.atoms.Atom.size()));
            } else {
                EXPECT_FALSE(ms::ERR_MagSym_Mess.empty());
            }
        }
    }
}

// A file that cannot be opened gives the same message as one without operators, and the atoms and
// operators are left empty.
TEST(ReadMagneticCif, MissingFileGivesNoOperators) {
    const std::string path = testing::TempDir() + "no_such_file.mcif";
    const Read_Result r = read_mcif_result(path);
    EXPECT_TRUE(ms::ERR_MagSym);
    EXPECT_EQ(
        ms::ERR_MagSym_Mess,
        (" No symmetry operators have been provided in the MCIF file " + path).substr(0, 150));
    EXPECT_EQ(r.atoms.Natoms, 0);
    EXPECT_EQ(r.g.Multip, 0);
}

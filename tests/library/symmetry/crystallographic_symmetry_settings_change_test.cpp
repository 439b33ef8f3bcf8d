// Conventional and non-conventional setting changes and the Zazizad transformation.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"

namespace sym = lkrn_crystallographic_symmetry;

namespace {

// Moves space groups between crystallographic settings and compares the operators that result.
// setting_change_conv rewrites its group in place between named settings, while
// Setting_Change_NonConv and zazizad_transf_sg take a basis matrix and an origin and fill a
// separate record. The starting groups come from setting_group, which reports a failed
// construction but still returns the record. Groups are compared as sets of operator texts, so the
// order of the operators does not count. ERR_Symm and its message are shared by the library calls,
// so each test reads them before it builds the next group.
sym::Space_Group_Type setting_group(const std::string &s) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(s, g);
    EXPECT_FALSE(sym::ERR_Symm) << s << sym::ERR_Symm_Mess;
    return g;
}

std::set<std::string> op_symbols(const sym::Space_Group_Type &g) {
    return {g.SymopSymb.begin(), g.SymopSymb.end()};
}

TEST(ConventionalSettings, WorkedChangesAndFailures) {
    sym::Space_Group_Type g = setting_group("4");
    std::string tr, inv;
    sym::setting_change_conv("it", "ml", g, tr, inv);
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    // The two texts undo each other: z,x,y takes (x,y,z) to (z,x,y), and y,z,x applied to that
    // gives (x,y,z) again.
    EXPECT_EQ(tr, "z,x,y");
    EXPECT_EQ(inv, "y,z,x");
    EXPECT_EQ(g.Setting_Type, "Changed from IT to ML");
    // Group 4 has its screw axis along b, -x,y+1/2,-z; the cyclic change of axes carries it to c.
    EXPECT_TRUE(op_symbols(g).count("-x,-y,z+1/2"));
    // The Wyckoff orbits are not carried into the new setting.
    EXPECT_EQ(g.Wyckoff.Orbit_Count, 0);

    sym::Space_Group_Type same = setting_group("P 21/c");
    sym::setting_change_conv("IT", "IT", same, tr, inv);
    EXPECT_EQ(op_symbols(same), op_symbols(setting_group("P 21/c")));
    // tr still held z,x,y from the first change, so a change to the same setting must clear it.
    EXPECT_TRUE(tr.empty());

    sym::Space_Group_Type none;
    sym::setting_change_conv("IT", "ML", none, tr, inv);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Space Group Not Defined...");
    sym::setting_change_conv(" ", "ML", g, tr, inv);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Blank Option");
    sym::Space_Group_Type h = setting_group("P 21/c");
    sym::setting_change_conv("IT", "QQ", h, tr, inv);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Unknown setting code: QQ");
    // An unknown code leaves the setting text as construction wrote it. Building the comparison
    // group resets the error state, so the message is checked first.
    EXPECT_EQ(h.Setting_Type, setting_group("P 21/c").Setting_Type);
    // a transformation to a larger cell is refused
    sym::Space_Group_Type r = setting_group("R 3");
    const auto before = op_symbols(r);
    sym::setting_change_conv("IT", "KO", r, tr, inv);
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(op_symbols(r), before);
}

// For every group and every target with a unimodular transformation: the operators stay a
// group, the centring and the centre follow them, and a change back restores the group.
TEST(ConventionalSettings, AllGroupsStayGroupsAndComeBack) {
    int changed = 0;
    for (int n = 1; n <= 230; ++n)
        for (const char *code : {"ML", "KO", "BC", "ZA"}) {
            // The change works in place, so each target code needs a freshly built group.
            sym::Space_Group_Type g = setting_group(std::to_string(n));
            const auto original = op_symbols(g);
            std::string tr, inv;
            sym::setting_change_conv("IT", code, g, tr, inv);
            // A change of cell volume is the only accepted reason for a refusal; another message
            // fails the test.
            if (sym::ERR_Symm) {
                EXPECT_NE(sym::ERR_Symm_Mess.find("changes the cell volume"), std::string::npos);
                continue;
            }
            SCOPED_TRACE(std::to_string(n) + " " + code + " " + tr);
            std::vector<std::vector<int>> table;
            sym::set_spg_mult_table(g, table, true);
            EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
            std::string letter;
            // The first entry of Latt_trans is the zero translation and is skipped. A primitive
            // group leaves no vectors, and its letter is then set to P directly.
            std::vector<sym::Vec3f> cen(g.Latt_trans.begin() + 1, g.Latt_trans.end());
            if (!cen.empty())
                sym::get_lattice_type(static_cast<int>(cen.size()), cen, letter);
            else
                letter = "P";
            EXPECT_EQ(std::string(1, g.Lattice_Letter), letter);
            if (g.Centre_Kind != 1) {
                // Num_Reduced_Ops used as a zero-based index lands just past the reduced
                // operators, on the inversion partner of the identity.
                EXPECT_EQ(g.SymOp[g.Num_Reduced_Ops].Rot, -sym::Rot3::identity());
            }
            sym::setting_change_conv(code, "IT", g, tr, inv);
            EXPECT_EQ(op_symbols(g), original);
            ++changed;
        }
    // There are 230 x 4 = 920 pairs, so this keeps refusals from quietly emptying the test.
    EXPECT_GT(changed, 800);
}

TEST(NonConventionalSettings, IdentityDoubledAndPrimitiveCells) {
    sym::Space_Group_Type g = setting_group("P 1 21/c 1");
    sym::NS_Space_Group_Type n;
    const sym::Mat3f I = sym::Mat3f::identity();
    sym::Setting_Change_NonConv(I, {0, 0, 0}, g, n);
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(n.HM_Symbol, "P121/c1");
    EXPECT_EQ(n.Hall_Symbol, "From:-P 2ybc");
    EXPECT_EQ(n.Setting_Type.substr(n.Setting_Type.size() - 12), " det:   1.00");
    EXPECT_EQ(n.Setting_Type.substr(0, 20), "a'=a, b'=b, c'=c  ->");
    sym::Space_Group_Type back;
    // The copy gives an ordinary record, whose operators can be set against those of a directly
    // built group.
    sym::copy_ns_spg_to_spg(n, back);
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(std::set<std::string>(back.SymopSymb.begin(), back.SymopSymb.end()),
              op_symbols(setting_group("P 21/c")));

    sym::Mat3f dbl = I;
    dbl[0][0] = 2;
    sym::Setting_Change_NonConv(dbl, {0, 0, 0}, setting_group("P 2/m"), n);
    // The old a translation is now (1/2,0,0), which has no standard letter. With two centring
    // vectors the 4 operators of P 2/m become 8.
    EXPECT_EQ(n.Lattice_Letter, 'Z');
    EXPECT_EQ(n.Num_Centring, 2);
    EXPECT_EQ(n.Multiplicity, 8);

    sym::Mat3f prim{0.5f, 0.5f, 0, -0.5f, 0.5f, 0, 0, 0, 1}; // rows: the new basis vectors
    sym::Setting_Change_NonConv(prim, {0, 0, 0}, setting_group("C 2/m"), n);
    // The determinant is 0.5: the C centring vector becomes a cell edge, and the 8 operators fall
    // to 4.
    EXPECT_EQ(n.Lattice_Letter, 'P');
    EXPECT_EQ(n.Multiplicity, 4);

    // the centre moves with the origin
    sym::Setting_Change_NonConv(I, {0.25f, 0.25f, 0.25f}, setting_group("P -1"), n);
    // Seen from the new origin the inversion carries a translation of 1/2 on each axis, so the
    // centre is no longer at the origin.
    EXPECT_EQ(n.Centre_Kind, 0);
    sym::Setting_Change_NonConv(I, {0.25f, 0.25f, 0.25f}, setting_group("P n n n:1"), n);
    // Here the centre lies at (1/4,1/4,1/4), so the same shift brings it onto the origin.
    EXPECT_EQ(n.Centre_Kind, 2);

    sym::Setting_Change_NonConv(sym::Mat3f{}, {0, 0, 0}, g, n);
    EXPECT_EQ(sym::ERR_Symm_Mess, "Inversion Matrix Failed on: Setting_Change_NonConv");
    // n held the previous result; a singular matrix must leave no old operators in it.
    EXPECT_TRUE(n.SymOp.empty());

    sym::Space_Group_Type p1 = setting_group("P 1"); // a single operator: no second text to take
    sym::Setting_Change_NonConv(I, {0, 0, 0}, p1, n);
    EXPECT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(n.Multiplicity, 1);

    std::string text;
    sym::Mat3f it{1, -1, 0, 1, 1, 0, 0, 0, 1}; // columns (1,1,0), (-1,1,0), (0,0,1)
    sym::get_setting_info(it, {0, 0, 0}, text, "IT");
    std::string rows;
    // Without the code the rows are the new basis vectors, so the transposed matrix must give the
    // same text.
    sym::get_setting_info(sym::Mat3f{1, 1, 0, -1, 1, 0, 0, 0, 1}, {0, 0, 0}, rows);
    EXPECT_EQ(text, rows);
    EXPECT_EQ(text.substr(0, 25), "a'=a+b, b'=-a+b, c'=c  ->");
}

TEST(Zazizad, IdentityCentringAndReductions) {
    sym::Space_Group_Type g = setting_group("P 1 21/c 1"), n;
    const sym::Mat3f I = sym::Mat3f::identity();
    sym::zazizad_transf_sg(I, {0, 0, 0}, g, n);
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(op_symbols(n), op_symbols(g));
    EXPECT_EQ(n.Number, 14);

    sym::zazizad_transf_sg(sym::Mat3f{}, {0, 0, 0}, g, n);
    EXPECT_EQ(sym::ERR_Symm_Mess, "Inversion Matrix Failed on: zazizad_SG");

    // a cell of twice the volume finds its centring vector
    sym::zazizad_transf_sg(sym::Mat3f{1, 1, 0, -1, 1, 0, 0, 0, 1}, {0, 0, 0},
                           setting_group("P 4/m m m"), n);
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    // The old a axis is half a diagonal of the new cell, giving the centring (1/2,1/2,0) and 2 x
    // 16 = 32 operators.
    EXPECT_EQ(n.Lattice_Letter, 'C');
    EXPECT_EQ(n.Multiplicity, 32);
    // a lower-case lattice letter is taken as the letter
    sym::zazizad_transf_sg(I, {0, 0, 0}, setting_group("P 1 2/m 1"), n, std::nullopt, 'c');
    EXPECT_EQ(n.Lattice_Letter, 'C');
    EXPECT_EQ(n.Num_Centring, 2);

    // a tetragonal operator with a translation of 1/8 is left out, and that is said
    sym::Space_Group_Type t = setting_group("P 4/m");
    sym::Mat3f shift = I;
    // The matrix is the identity, so only the origin moves. The four-fold -y,x,z then gains 1/8 in
    // size on x and y, while the two-fold -x,-y,z gains 1/4 on x.
    sym::zazizad_transf_sg(shift, {0.125f, 0, 0}, t, n);
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_NE(sym::ERR_Symm_Mess.find("operators left out"), std::string::npos)
        << sym::ERR_Symm_Mess;
    // The error flag does not mean an empty result here: n is still filled, with fewer operators
    // than t.
    EXPECT_LT(n.Multiplicity, t.Multiplicity);
}

} // namespace

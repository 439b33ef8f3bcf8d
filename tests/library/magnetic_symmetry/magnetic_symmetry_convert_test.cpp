// Conversions to the propagation-vector record, the Shubnikov group listing, induced
// moments, moment phases and form-factor keys.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/crystal/crystal_metrics.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/runtime/fixed_text.h"
#include "tests/library/magnetic_symmetry/magnetic_test_support.h"

namespace ms = lkrn_magnetic_symmetry;
namespace sym = lkrn_crystallographic_symmetry;
using ms::Vec3f;
using C = std::complex<float>;

namespace {

// Builds the group the conversion tests share by reading it from text. The listing gives 4
// operators and a centre flag of 2, which the reader expands to the 8 operators the tests count
// on.
ms::Magnetic_Space_Group_Type pnma_primed_mx() {
    const std::vector<std::string> lines = {
        "Pn'ma'  number:62.8.509  <--Magnetic Space group symbol",
        "! Nsym Cen N_Clat N_Ant",
        "   4    2    0     0",
        "SYMM x,y,z mx,my,mz",
        "SYMM -x+1/2,-y,z+1/2 mx,my,-mz",
        "SYMM -x,y+1/2,-z -mx,my,-mz",
        "SYMM x+1/2,-y+1/2,-z+1/2 -mx,my,mz"};
    // The error pair is global and may still be set by an earlier test, so it is cleared before
    // the check below relies on it.
    ms::Init_Err_MagSym();
    ms::Magnetic_Space_Group_Type g;
    // The line range counts from 1 and includes its last line, hence 1 to size().
    ms::Read_Magnetic_Space_Group(lines, 1, static_cast<int>(lines.size()), g, "PCR");
    EXPECT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_TRUE(g.mcif);
    return g;
}

} // namespace

TEST(SymmetryKFromMagneticGroup, MagneticCell) {
    auto g = pnma_primed_mx();
    // Mode MC refuses a group whose m_cell is false, so the flag is set by hand here.
    g.m_cell = true;
    g.MagType = 3;
    ms::Magnetic_Symmetry_K_Type k;
    // A stale count that the conversion has to replace by the single zero-vector description
    // expected below.
    k.n_kv = 5;
    ms::Set_Symmetry_K_From_Magnetic_Group(g, "mc", k);
    ASSERT_FALSE(ms::ERR_MagSym) << ms::ERR_MagSym_Mess;
    EXPECT_EQ(k.Model_Name, "Using the magnetic cell");
    EXPECT_EQ(k.Lattice_Type, 'P');
    EXPECT_EQ(k.BNS_symbol, "Pn'ma'");
    EXPECT_EQ(k.OG_number, "62.8.509");
    EXPECT_EQ(k.MagType, 3);
    // The full list of 8 operators is carried over, so Centred becomes 1: the centre is already
    // written out, and flagging it as well would count it twice.
    EXPECT_EQ(k.NumOps, 8);
    EXPECT_EQ(k.Multip, 8);
    EXPECT_EQ(k.Num_Lat, 1);
    EXPECT_EQ(k.n_kv, 1);
    EXPECT_EQ(k.N_Msym, 1);
    EXPECT_EQ(k.Centred, 1);
    ASSERT_EQ(k.MSymopSymb.size(), 8u);
    // The third operator's moment text -mx,my,-mz is rewritten in u,v,w form with its phase. The
    // second index is the matrix set, of which there is one.
    EXPECT_EQ(k.MSymopSymb[2][0], "-u,v,-w, 0.0");
    EXPECT_EQ(k.MSymopSymb[0][0], "u,v,w, 0.0");
    EXPECT_EQ(k.SymopSymb[5], g.SymopSymb[5]);
    EXPECT_EQ(k.MSymOp[5][0].Phase, g.MSymOp[5].Phase);
    EXPECT_EQ(k.MSymOp[5][0].Rot, g.MSymOp[5].Rot);
}

// Runs both modes with the information they need present or absent. g and k are shared by the
// rows, so their order also tests that a call does not keep results of the one before.
TEST(SymmetryKFromMagneticGroup, CrystalCellAndFailures) {
    auto g = pnma_primed_mx();
    ms::Magnetic_Symmetry_K_Type k;
    struct Case {
        const char *mode;
        int parent_num;
        const char *parent, *trn;
        bool m_cell;
        const char *message;
    };
    // Mode CC needs a parent, by number or by symbol, and a transformation that includes an origin
    // part. The unknown mode xx comes right after the successful row: it raises no error, yet must
    // leave k reset rather than holding the earlier conversion.
    const Case cases[] = {
        {"MC", 0, "", "", false,
         " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!"},
        {"CC", 0, "", "", true,
         " This option is available only if the parent group and the transformation has ben "
         "provided! Use mode MC!"},
        {"cc", 62, "", "", true,
         " This option is available only if the parent group and the transformation has ben "
         "provided! Use mode MC!"},
        {"CC", 62, "Pnma", "a,b,c", true, // no origin part: get_transf refuses it
         " This option is available only if the parent group and the transformation has ben "
         "provided! Use mode MC!"},
        {"CC", 0, "Pnma", "a,b,c;0,0,0", false, nullptr},
        {"xx", 0, "", "", false, nullptr},
    };
    for (const auto &c : cases) {
        // All four inputs are overwritten in each row because g is reused; a leftover parent or
        // transformation would turn a refusal into a success.
        g.Parent_num = c.parent_num;
        g.Parent_spg = c.parent;
        g.trn_from_parent = c.trn;
        g.m_cell = c.m_cell;
        ms::Init_Err_MagSym();
        ms::Set_Symmetry_K_From_Magnetic_Group(g, c.mode, k);
        EXPECT_EQ(ms::ERR_MagSym, c.message != nullptr) << c.mode << " " << c.trn;
        EXPECT_EQ(ms::ERR_MagSym_Mess, c.message ? c.message : "") << c.mode << " " << c.trn;
        // A refused conversion and an unknown mode end alike, with the target in its reset state.
        if (c.message || std::string(c.mode) == "xx") {
            EXPECT_EQ(k.Model_Name, "Unnamed Model");
            EXPECT_TRUE(k.SymOp.empty());
        } else {
            EXPECT_EQ(k.Model_Name, "Using the crystal cell and k-ve");
            EXPECT_EQ(k.Lattice_Type, 'P');
            EXPECT_EQ(k.NumOps, 8);
        }
    }
}

// Converts an empty record into a group that is already filled, so whatever remains afterwards
// comes from the reset and not from g's earlier content.
TEST(MagneticGroupFromSymmetryK, ResetsTheTarget) {
    ms::Magnetic_Symmetry_K_Type k;
    auto g = pnma_primed_mx();
    ms::Set_Magnetic_Group_From_Symmetry_K(k, g);
    EXPECT_EQ(g.Multip, 0);
    EXPECT_EQ(g.NumOps, 0);
    EXPECT_TRUE(g.SymOp.empty());
    // The reset values differ from those of a newly constructed group, where m_cell is true and
    // mcif is false.
    EXPECT_TRUE(g.mcif);
    EXPECT_FALSE(g.m_cell);
}

// Pins the listing line by line, first for a primitive group and then for a body-centred one,
// where the centring vectors appear.
TEST(MagneticGroupInfo, Listing) {
    ms::Shubnikov_Group_Type s;
    s.Symbol = "Pn'ma'";
    sym::Set_SpaceGroup("P n m a", s.Group);
    auto lines =
        magnetic_test::capture([&] { ms::Write_Magnetic_Group_Info(s, magnetic_test::Unit); });
    // Guards the fixed indices below, the highest of which in the heading part is 27.
    ASSERT_GT(lines.size(), 30u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "        Information on Space Group: ");
    EXPECT_EQ(lines[3], "        --------------------------- ");
    // The symbol is printed in a fixed-width field, so the short name is followed by 24 blanks.
    EXPECT_EQ(lines[5], " =>       Shubnikov Symbol: Pn'ma'" + std::string(24, ' '));
    EXPECT_EQ(lines[6], " =>  Number of Space group:  62");
    EXPECT_EQ(lines[16], " => Reduced Number of S.O.:   4");
    EXPECT_EQ(lines[17], " =>   General multiplicity:   8");
    EXPECT_EQ(lines[19], " => Generators (exc. -1&L): " +
                             lkrn_runtime::write_fmt("(I3)", {s.Group.Num_Generators}));
    EXPECT_EQ(lines[23], " => Centring vectors:  0");
    // A primitive lattice has no centring vector to show, yet the 100-column line meant for them
    // is still written, blank.
    EXPECT_EQ(lines[24], std::string(100, ' '));
    EXPECT_EQ(lines[25], "");
    EXPECT_EQ(lines[26], " => List of all Symmetry Operators and Symmetry Symbols");
    EXPECT_EQ(lines[27], "");
    // 28 heading lines followed by one line for each of the 8 operators.
    ASSERT_EQ(lines.size(), 28u + 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(lines[28 + i].substr(0, 9), " => SYMM(");
        // The symbol part starts at column 50 however long the operator text is, which keeps the
        // list aligned.
        EXPECT_EQ(lines[28 + i].substr(49, 8), "Symbol: ") << lines[28 + i];
    }

    // Refills the same record with a centred group; the centring vector (1/2,1/2,1/2) is the one
    // difference looked at here.
    sym::Set_SpaceGroup("I 4/m m m", s.Group);
    lines = magnetic_test::capture([&] { ms::Write_Magnetic_Group_Info(s, magnetic_test::Unit); });
    std::size_t at = 0;
    // Searches for the line by its beginning instead of using a fixed index, so this part does not
    // depend on how many heading lines the second group has. A missing line leaves at equal to the
    // size and is caught by the assertion that follows.
    while (at < lines.size() && lines[at].rfind(" => Centring vectors:", 0) != 0)
        ++at;
    ASSERT_LT(at + 2, lines.size());
    EXPECT_EQ(lines[at], " => Centring vectors:  1");
    EXPECT_EQ(lines[at + 1], lkrn_text::fit(" => Latt( 1): (1/2,1/2,1/2)", 100));
    EXPECT_EQ(lines[at + 2], "");
}

// The field is given by a strength and a direction in cell components. The direction must be
// divided by its true length in the cell, and the moment of an atom is then its susceptibility
// tensor applied to that field.
TEST(InducedMoments, FieldAlongADirectionOfAHexagonalCell) {
    lkrn_crystal_metrics::Cell_Type cell;
    // With gamma = 120 degrees, |(1,1,0)|^2 = 16 + 16 + 2 * 16 * (-1/2) = 16, so the length is 4
    // and a field of 1 becomes (0.25, 0.25, 0).
    lkrn_crystal_metrics::set_crystal_cell({4, 4, 6}, {90, 90, 120}, cell);
    sym::Space_Group_Type p1;
    sym::Set_SpaceGroup("P 1", p1);
    lkrn_atoms::Matom_List_Type atoms;
    lkrn_atoms::Allocate_Matom_List(2, atoms);
    atoms.Atom[0].X = {0.1f, 0.2f, 0.3f};
    // The six values are ordered 11, 22, 33, 12, 13, 23, so this tensor has the rows (1, 0.5,
    // 0.25), (0.5, 2, 0.125) and (0.25, 0.125, 3).
    atoms.Atom[0].Chi = {1, 2, 3, 0.5f, 0.25f, 0.125f};
    atoms.Atom[1].X = {0.4f, 0.2f, 0.3f};
    atoms.Atom[1].Chi = {2, 2, 2, 0, 0, 0};
    const auto lines = magnetic_test::capture([&] {
        ms::Calc_Induced_Moments(cell, p1, 1.0f, {1, 1, 0}, atoms, magnetic_test::Unit);
    });
    // |(1,1,0)| = 4.0 in this cell (python3-cctbx unit_cell.length((1,1,0))), not 4 sqrt(2)
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], " => Applied Magnetic Field:   0.2500  0.2500  0.0000");
    // M = C H with H = (1/4, 1/4, 0)
    EXPECT_FLOAT_EQ(atoms.Atom[0].Sk_Real[0][0], 0.25f * (1 + 0.5f));
    EXPECT_FLOAT_EQ(atoms.Atom[0].Sk_Real[0][1], 0.25f * (0.5f + 2));
    // 0.25 * 0.375 = 0.09375, which the listing below rounds to 0.0938.
    EXPECT_FLOAT_EQ(atoms.Atom[0].Sk_Real[0][2], 0.25f * (0.25f + 0.125f));
    // An induced moment is real, so the imaginary part has to be written as zero.
    EXPECT_EQ(atoms.Atom[0].Sk_Imag[0], (std::array<float, 3>{0, 0, 0}));
    EXPECT_EQ(lines[1].substr(0, 11), " Atom #   1");
    EXPECT_EQ(lines[4].substr(0, 11), " Atom #   2");
    EXPECT_EQ(lines[3], "            Induced  Moment:   0.3750  0.6250  0.0938");
    // For the isotropic diagonal tensor of the second atom the moment is simply 2 * (0.25, 0.25,
    // 0).
    EXPECT_EQ(lines[6], "            Induced  Moment:   0.5000  0.5000  0.0000");
}

TEST(ApplyMagneticRotation, PhaseTurnsTheVector) {
    // The phase is in cycles and enters as exp(2 pi i phase): a quarter cycle multiplies by i.
    ms::Magnetic_Rotation_Type op{sym::Rot3{1, 0, 0, 0, 1, 0, 0, 0, 1}, 0.25f};
    const ms::Vec3c w = ms::Apply_Magnetic_Rotation(op, ms::Vec3c{C(1, 0), C(0, 0), C(0, 0)});
    EXPECT_NEAR(w[0].real(), 0.0f, 1e-7f);
    EXPECT_NEAR(w[0].imag(), 1.0f, 1e-7f);
    EXPECT_EQ(w[1], std::complex<float>(0, 0));
    // a two-fold along z and half a cycle
    ms::Magnetic_Rotation_Type two{sym::Rot3{-1, 0, 0, 0, -1, 0, 0, 0, 1}, 0.5f};
    // Half a cycle multiplies by -1. That cancels the sign the two-fold gives x and y, so (1+2i,
    // 3) comes back unchanged, while z keeps its sign under the rotation and i becomes -i.
    const ms::Vec3c v = ms::Apply_Magnetic_Rotation(two, ms::Vec3c{C(1, 2), C(3, 0), C(0, 1)});
    EXPECT_NEAR(v[0].real(), 1.0f, 1e-6f);
    EXPECT_NEAR(v[0].imag(), 2.0f, 1e-6f);
    EXPECT_NEAR(v[1].real(), 3.0f, 1e-6f);
    EXPECT_NEAR(v[2].imag(), -1.0f, 1e-6f);
}

TEST(MagneticFormFactorKey, Labels) {
    // The first letter is M for the transition metals and J for the rare earths in the list,
    // followed by the element in capitals and the charge. A label without a charge takes a default
    // that depends on the element: 2 for Fe, 3 for Dy and Tb.
    const std::pair<const char *, const char *> cases[] = {
        {"Fe3+", "MFE3"}, {"Mn2+", "MMN2"}, {"Ho3+", "JHO3"}, {"Fe", "MFE2"}, {"Dy", "JDY3"},
        {"Er2+", "JER2"}, {"Ce4+", "JCE4"}, {"Ni3+", "MNI3"}, {"Tb", "JTB3"},
    };
    for (const auto &[label, key] : cases)
        EXPECT_EQ(ms::Magnetic_Form_Factor_Key(label), key) << label;
}

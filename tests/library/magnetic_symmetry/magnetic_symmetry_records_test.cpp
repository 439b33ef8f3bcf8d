// Initial and reset values of the magnetic records.
#include <gtest/gtest.h>

#include "library/magnetic_symmetry/magnetic_symmetry.h"

namespace ms = lkrn_magnetic_symmetry;

// Fills each record with non-default values, calls its reset function, then checks which fields
// return to a start value and which keep their content. The two array-holding records keep their
// operator arrays and symbols through a reset, so a caller must not take array sizes as a sign of
// an empty record.
TEST(MagneticRecords, SpaceGroupResetKeepsOperatorsAndInvertsFlags) {
    ms::Magnetic_Space_Group_Type g;
    EXPECT_FALSE(g.mcif);
    EXPECT_TRUE(g.m_cell);
    g.NumOps = 4;
    g.Centred = 2;
    g.Multip = 8;
    g.BNS_symbol = "Pn'ma'";
    g.SymopSymb.assign(8, "x,y,z");
    g.MSymOp.resize(8);
    ms::Init_Magnetic_Space_Group(g);
    // A reset record differs from a fresh one: construction gives mcif false and m_cell true, and
    // the reset turns both round.
    EXPECT_TRUE(g.mcif);
    EXPECT_FALSE(g.m_cell);
    EXPECT_EQ(g.NumOps, 4);
    EXPECT_EQ(g.Centred, 2);
    EXPECT_EQ(g.Multip, 0);
    EXPECT_EQ(g.BNS_symbol, "");
    EXPECT_EQ(g.SymopSymb.size(), 8u);
    EXPECT_EQ(g.MSymOp.size(), 8u);
}

TEST(MagneticRecords, SymmetryKResetKeepsArrays) {
    ms::Magnetic_Symmetry_K_Type k;
    k.Model_Name = "x";
    k.Coeff_Frame = "Spherical_Frame";
    k.Lattice_Type = 'I';
    k.Num_Lat = 2;
    k.Latt_trans[1] = {0.5f, 0.5f, 0.5f};
    k.Centred = 2;
    k.MCentred = 2;
    k.n_kv = 3;
    k.N_Basis[0] = -3;
    k.SymopSymb.assign(2, "x,y,z");
    k.MSymopSymb.assign(2, std::vector<std::string>(1, "u,v,w,0.0"));
    ms::Init_Magnetic_Symmetry_K(k);
    EXPECT_EQ(k.Lattice_Type, 'P');
    EXPECT_EQ(k.Num_Lat, 1);
    EXPECT_EQ(k.Latt_trans[1], ms::Vec3f{});
    EXPECT_EQ(k.Centred, 1);
    EXPECT_EQ(k.MCentred, 1);
    EXPECT_EQ(k.n_kv, 0);
    EXPECT_EQ(k.N_Basis[0], 0);
    EXPECT_EQ(k.Model_Name, "Unnamed Model");
    EXPECT_EQ(k.Coeff_Frame, "Crystal_Frame");
    ASSERT_EQ(k.SymopSymb.size(), 2u);
    EXPECT_EQ(k.SymopSymb[1], "x,y,z");
    EXPECT_EQ(k.MSymopSymb[1][0], "u,v,w,0.0");
}

TEST(MagneticRecords, ErrorPairClears) {
    // The error pair lives at namespace scope and outlasts a test, so both halves are set here
    // first.
    ms::ERR_MagSym = true;
    ms::ERR_MagSym_Mess = "old";
    ms::Init_Err_MagSym();
    EXPECT_FALSE(ms::ERR_MagSym);
    EXPECT_EQ(ms::ERR_MagSym_Mess, "");
}

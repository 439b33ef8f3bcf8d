// The single-reflection set-up: anomalous terms, species tables, modes and failures.

#include "library/structure_factors/structure_factors_detail.h"
#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;
// Examines the tables that the single-reflection set-up leaves behind, through this reference to
// the shared table object, which therefore shows the state after the latest set-up. The tests go
// through X-rays, electrons, neutrons and another mode, then through set-ups that fail. A
// calculation is accepted only after a successful set-up for a matching atom list, and otherwise
// gives zero and an error message.
const auto &T = sfac::Structure_Factor_Tables;

// Three atoms but two species: "Fe+3" and "FE+3" differ in case alone and must be taken as one.
lkrn_atoms::Atom_List_Type fe_o() {
    lkrn_atoms::Atom_List_Type l;
    l.Atom = {atom("Fe1", "Fe", "Fe+3", {0, 0, 0}, 1, 0), atom("O1", "O", "O", {0, 0, 0}, 1, 0),
              atom("Fe2", "Fe", "FE+3", {0, 0, 0}, 1, 0)};
    l.Natoms = 3;
    return l;
}

TEST(HklSetUp, XraysFillDispersionAndSpecies) {
    const auto atoms = fe_o();
    Text_Unit u;
    sfac::Init_Hkl_Structure_Factor(atoms, "xray", 0.7093f);
    ASSERT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_TRUE(T.Hkl_Tables_Ready);
    EXPECT_FALSE(T.Tables_Ready);
    // A listing unit is open but was not passed to the set-up, so nothing may be written to it.
    EXPECT_EQ(u.text(), "");
    // The dispersion terms are stored per atom, not per species: element 2 belongs to the second
    // iron, element 1 to the oxygen.
    EXPECT_FLOAT_EQ(T.AFP[0], 0.301f);
    EXPECT_FLOAT_EQ(T.AFPP[2], 0.845f);
    EXPECT_FLOAT_EQ(T.AFPP[1], 0.006f);
    EXPECT_EQ(T.Hkl_NSpecies, 2);
    // Species numbers count from 1 in order of first appearance. The third atom points back to
    // species 1, so two rows of coefficients serve three atoms.
    EXPECT_EQ(T.Hkl_Species, (std::vector<int>{1, 2, 1}));
    EXPECT_FLOAT_EQ(T.Hkl_A[0][0], 11.1764f);
    EXPECT_FLOAT_EQ(T.Hkl_C[1], 0.2508f);
    EXPECT_EQ(T.Hkl_Z[0], 26.0f);
}

TEST(HklSetUp, ElectronsNeutronsAndOtherModes) {
    const auto atoms = fe_o();
    {
        Text_Unit u;
        sfac::Init_Hkl_Structure_Factor(atoms, "ELE", 1.54f, u.unit);
        EXPECT_NE(u.text().find("(For Electron Diffraction)"), std::string::npos);
        EXPECT_NE(u.text().find("     Fe 11.17640"), std::string::npos);
        // Electrons get no dispersion terms, even though a wavelength was given.
        EXPECT_EQ(T.AFP, std::vector<float>(3, 0.0f));
        EXPECT_EQ(T.AFPP, std::vector<float>(3, 0.0f));
    }
    for (const char *mode : {"NUC", "NEU"}) {
        sfac::Init_Hkl_Structure_Factor(atoms, mode);
        EXPECT_FALSE(sfac::ERR_Struct_Factors);
        // For neutrons the same array carries the scattering length of the atom.
        EXPECT_FLOAT_EQ(T.AFP[0], lkrn_scattering_tables::Get_Fermi_Length("FE")) << mode;
        EXPECT_EQ(T.Hkl_NSpecies, 2); // the species tables stay as they were
    }
    // An unlisted mode is no error. The amplitudes are set to zero, so none of the neutron values
    // from the loop above remain.
    sfac::Init_Hkl_Structure_Factor(atoms, "MAG");
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_TRUE(T.Hkl_Tables_Ready);
    EXPECT_EQ(T.AFP, std::vector<float>(3, 0.0f));
    {
        Text_Unit u;
        sfac::Init_Hkl_Structure_Factor(atoms, "XRA", std::nullopt, u.unit);
        EXPECT_NE(u.text().find("  Missed lambda"), std::string::npos);
    }
}

TEST(HklSetUp, FailuresLeaveNoReadyTables) {
    auto atoms = fe_o();
    atoms.Atom[1].Scatt_Symbol = "Ox";
    sfac::Init_Hkl_Structure_Factor(atoms);
    EXPECT_TRUE(sfac::ERR_Struct_Factors);
    // The message shows the symbol as it was looked up, in lower case and filled with blanks.
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess, "The Species ox   was not found");
    EXPECT_FALSE(T.Hkl_Tables_Ready);
    float f2 = 1.0f;
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 0, 0}, 0.01f, atoms, group("P 1"), f2);
    EXPECT_EQ(f2, 0.0f);
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess,
              "The single-reflection tables do not match the atom list");
    // This set-up is for three atoms; the two-atom list below no longer fits it and is refused.
    sfac::Init_Hkl_Structure_Factor(fe_o());
    auto two = fe_o();
    two.Atom.pop_back();
    two.Natoms = 2;
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 0, 0}, 0.01f, two, group("P 1"), f2);
    EXPECT_TRUE(sfac::ERR_Struct_Factors);
    EXPECT_EQ(f2, 0.0f);
    sfac::Calc_Hkl_Structure_Factor("S", "X", {1, 0, 0}, 0.01f, fe_o(), group("P 1"), f2);
    // A successful calculation clears the error left by the refused one.
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_GT(f2, 100.0f);
    for (const char *table : {"AFP", "AFPP"}) {
        // Makes the allocation of the named table fail. It is cleared right after the call, since
        // it would otherwise spoil later set-ups.
        sfac::detail::Fail_Allocation = table;
        sfac::Init_Hkl_Structure_Factor(fe_o());
        sfac::detail::Fail_Allocation.clear();
        EXPECT_EQ(sfac::ERR_Struct_Factors_Mess, std::string("Error on memory for ") + table);
        EXPECT_FALSE(T.Hkl_Tables_Ready);
    }
}

} // namespace

// Set-up of the reflection-list tables: multiplicity factors, rotated indices, radiation
// modes, failures and the listings of the scattering data.

#include <cmath>

#include "library/structure_factors/structure_factors_detail.h"
#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;
// One set of tables is shared by all set-ups, and each set-up below writes into it again. A value
// to be compared across two of them has to be copied first, as the neutron test does with AFP.
const auto &SF_Tables = sfac::Structure_Factor_Tables;

// Natoms is kept by hand beside the vector, and the set-up goes by Natoms: the X-ray listing test
// leaves three atoms in the vector, sets Natoms to 0 and reads back 0 species. Adding an atom
// means raising Natoms too.
lkrn_atoms::Atom_List_Type one_atom(std::string_view chem, std::string_view scatt) {
    lkrn_atoms::Atom_List_Type l;
    l.Atom.push_back(atom("A1", chem, scatt, {0.1f, 0.2f, 0.3f}, 1.0f, 0.5f));
    l.Natoms = 1;
    return l;
}

// The expected factor m is the number of lattice points in the cell, doubled when the group has a
// centre of symmetry: I 2 2 2 gives 2 x 1, F 2 2 2 gives 4 x 1 and F m -3 m gives 4 x 2 = 8. It
// goes into the neutron AFP and into the X-ray AF0 and AFPP, but the X-ray AFP keeps the bare f'.
TEST(Tables, MultiplicityFactorOfTheGroup) {
    const auto atoms = one_atom("Na", "Na");
    const auto refs = cubic_refs({{2, 0, 0}, {2, 2, 0}}, 5.64f);
    const float b_na = lkrn_scattering_tables::Get_Fermi_Length("NA");
    const struct {
        const char *group;
        float m;
    } cases[] = {{"P 1", 1}, {"P -1", 2}, {"I 2 2 2", 2}, {"F 2 2 2", 4}, {"F m -3 m", 8}};
    for (const auto &c : cases) {
        const auto g = group(c.group);
        sfac::Init_Structure_Factors(refs, atoms, g, "NUC");
        ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
        EXPECT_FLOAT_EQ(SF_Tables.AFP[0], c.m * b_na) << c.group;
        sfac::Init_Structure_Factors(refs, atoms, g, "XRA", 1.5406f);
        ASSERT_FALSE(sfac::ERR_Struct_Factors);
        EXPECT_FLOAT_EQ(SF_Tables.AFP[0], 0.13f) << c.group; // f' of Na at Cu, never multiplied
        EXPECT_FLOAT_EQ(SF_Tables.AFPP[0], c.m * 0.124f) << c.group;
        const float s2 = refs.Ref[0].S * refs.Ref[0].S;
        const int row = lkrn_scattering_tables::find_xray_form_row("na");
        const auto r = lkrn_scattering_tables::Xray_Form[static_cast<std::size_t>(row - 1)];
        // f' is added before the multiplication by m, so AF0 holds m (f0 + f') while AFP beside it
        // holds f' alone.
        float f0 = r.c + 0.13f;
        for (int n = 0; n < 4; ++n)
            f0 += r.a[n] * std::exp(-r.b[n] * s2);
        EXPECT_NEAR(SF_Tables.AF0[0], c.m * f0, 1e-5f * c.m * f0) << c.group;
    }
}

TEST(Tables, IndicesOfP1AndSizesOfASecondSetUp) {
    const auto g = group("P 1");
    const auto atoms = one_atom("O", "O");
    const auto refs = cubic_refs({{1, 2, 3}, {-1, 0, 4}}, 5.0f);
    sfac::Init_Structure_Factors(refs, atoms, g);
    ASSERT_FALSE(sfac::ERR_Struct_Factors);
    ASSERT_EQ(SF_Tables.HR.size(), 2u);
    EXPECT_EQ(SF_Tables.HR[0], (lkrn_vec3::Vec3i{1, 2, 3}));
    EXPECT_EQ(SF_Tables.HR[1], (lkrn_vec3::Vec3i{-1, 0, 4}));
    EXPECT_EQ(SF_Tables.HTR[0], 0.0f);
    const auto g2 = group("P 21 21 21");
    const auto refs2 = cubic_refs({{1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, 5.0f);
    sfac::Init_Structure_Factors(refs2, atoms, g2);
    EXPECT_EQ(SF_Tables.HR.size(), 12u);
    EXPECT_EQ(SF_Tables.HTR.size(), 12u);
    EXPECT_EQ(SF_Tables.AF0.size(), 3u);
    EXPECT_EQ(SF_Tables.TH.size(), 3u);
    // h.t of the screw along a, (x+1/2, -y+1/2, -z) in the standard setting.
    EXPECT_EQ(SF_Tables.NumOps, 4);
}

TEST(Tables, NeutronModesAndUnknownModes) {
    const auto g = group("P n m a");
    const auto atoms = one_atom("o", "O");
    const auto refs = cubic_refs({{1, 0, 1}, {2, 1, 0}}, 6.0f);
    sfac::Init_Structure_Factors(refs, atoms, g, "NUC");
    const auto nuc = SF_Tables.AFP;
    sfac::Init_Structure_Factors(refs, atoms, g, "neu");
    ASSERT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_EQ(SF_Tables.AFP, nuc);
    EXPECT_TRUE(SF_Tables.Tables_Ready);
    // A mode that is not known is no error: the set-up ends with ready tables that hold zeros.
    // AFP[0] held a Fermi length after the call before, so its 0 also shows that old values do not
    // survive.
    sfac::Init_Structure_Factors(refs, atoms, g, "MAG");
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_TRUE(SF_Tables.Tables_Ready);
    for (float v : SF_Tables.AF0)
        EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(SF_Tables.AFP[0], 0.0f);
    EXPECT_EQ(SF_Tables.AFPP[0], 0.0f);
}

TEST(Tables, WavelengthColumn) {
    // The column numbers rise as the wavelength falls. A value between two of the usual
    // wavelengths goes with the nearer: 1.0 is 0.29 from 0.71 and 0.54 from 1.5406, so it gets
    // column 4. 2000 is far from all of them and gets 0.
    const struct {
        float lambda;
        int col;
    } cases[] = {{1.5406f, 3}, {0.71f, 4}, {1.0f, 4},   {0.5f, 5},
                 {2.3f, 1},    {1.9f, 2},  {2000.0f, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(sfac::Wavelength_Column(c.lambda), c.col) << c.lambda;
}

TEST(Tables, FailuresOfTheBuilders) {
    const auto g = group("P 1");
    const auto refs = cubic_refs({{1, 0, 0}}, 5.0f);
    // The X-ray and electron modes report the symbol in lower case, the neutron mode in upper
    // case. Ze has a row among the X-ray form factors but no Fermi length, so it fails as a
    // neutron scatterer.
    const struct {
        const char *chem, *scatt, *mode, *mess;
    } cases[] = {
        {"Xx", "Xx", "XRA", "The Species xx   was not found"},
        {"Xx", "Xx", "ELE", "The Species xx   was not found"},
        {"Xx", "Xx", "NUC", "The Fermi Length of Species XX   was not found"},
        {"Ze", "Ze", "NUC", "The Fermi Length of Species ZE   was not found"},
    };
    for (const auto &c : cases) {
        lkrn_atoms::Atom_List_Type atoms = one_atom("O", "O");
        // The unknown atom comes second, after an oxygen that can be found. AF0[0] belongs to that
        // oxygen, so its 0 shows that a failed X-ray set-up leaves no values of the good atoms
        // behind.
        atoms.Atom.push_back(atom("B1", c.chem, c.scatt, {0, 0, 0}, 1, 0));
        atoms.Natoms = 2;
        sfac::Init_Structure_Factors(refs, atoms, g, c.mode);
        EXPECT_TRUE(sfac::ERR_Struct_Factors) << c.mode;
        EXPECT_EQ(sfac::ERR_Struct_Factors_Mess, c.mess);
        EXPECT_FALSE(SF_Tables.Tables_Ready);
        EXPECT_EQ(SF_Tables.AF0[0], 0.0f);
    }
}

TEST(Tables, FailedAllocationLeavesEarlierTablesAndNoReadyTables) {
    const auto g = group("P 1");
    const auto atoms = one_atom("O", "O");
    const auto refs = cubic_refs({{1, 0, 0}, {0, 1, 0}}, 5.0f);
    sfac::Init_Structure_Factors(refs, atoms, g);
    ASSERT_TRUE(SF_Tables.Tables_Ready);
    const struct {
        const char *table, *mess;
    } cases[] = {{"AF0", "Error on memory for AF0"},   {"AFP", "Error on memory for AFP"},
                 {"AFPP", "Error on memory for AFPP"}, {"HR", "Error on memory for HR"},
                 {"HTR", "Error on memory for HTR"},   {"TH", "Error in Memory for TH"},
                 {"Ajh", "Error in Memory for Aj(h)"}, {"Bjh", "Error in Memory for Bj(h)"}};
    for (const auto &c : cases) {
        // The hook names the one table whose allocation is to fail. It is shared by all set-ups,
        // so it is emptied right after the call and cannot reach the next one.
        sfac::detail::Fail_Allocation = c.table;
        sfac::Init_Structure_Factors(refs, atoms, g);
        sfac::detail::Fail_Allocation.clear();
        EXPECT_TRUE(sfac::ERR_Struct_Factors);
        EXPECT_EQ(sfac::ERR_Struct_Factors_Mess, c.mess);
        EXPECT_FALSE(SF_Tables.Tables_Ready);
    }
    // A failure at AFP leaves AF0 at its size of 1 atom x 2 reflections, holding zeros and not the
    // oxygen values of the first set-up.
    sfac::detail::Fail_Allocation = "AFP";
    sfac::Init_Structure_Factors(refs, atoms, g);
    sfac::detail::Fail_Allocation.clear();
    EXPECT_EQ(SF_Tables.AF0, std::vector<float>(2, 0.0f));
    // A calculation after the failure sets the tables up itself.
    auto r = refs;
    sfac::Calc_Structure_Factors(atoms, g, r);
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_GT(r.Ref[0].Fc, 1.0f);
}

std::string xray_head(bool lambda) {
    std::string s = "\n  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS\n"
                    "  ===================================================\n\n";
    if (!lambda)
        s += "  Missed lambda, anomalous dipersion corrections not applied   \n"
             "  The default wavelength is that of Cu-Kalpha1 spectral line  \n";
    return s;
}

// Atoms are gathered into species by their scattering symbol without regard to case: FE+3 and fe+3
// make one and O the other, so three atoms list as 2. The row is headed by the chemical symbol Fe,
// not by the ion.
TEST(Tables, XrayListingWithAndWithoutWavelength) {
    const auto g = group("P 1");
    lkrn_atoms::Atom_List_Type atoms;
    atoms.Atom = {atom("F1", "Fe", "FE+3", {0, 0, 0}, 1, 0),
                  atom("F2", "Fe", "fe+3", {0, 0, 0}, 1, 0), atom("O1", "O", "O", {0, 0, 0}, 1, 0)};
    atoms.Natoms = 3;
    const auto refs = cubic_refs({{1, 0, 0}}, 5.0f);
    const std::string block =
        "\n   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp \n\n"
        "   Number of chemically different species:   2\n\n"
        "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c "
        "     Dfp     Dfpp\n";
    {
        Text_Unit u;
        sfac::Init_Structure_Factors(refs, atoms, g, "XRA", std::nullopt, u.unit);
        EXPECT_EQ(u.text(),
                  xray_head(false) + block +
                      "     Fe 11.17640  4.61470  7.38630  0.30050  3.39480 11.67290  0.07240 "
                      "38.55660  0.97070  0.00000  0.00000\n"
                      "     O   3.04850 13.27710  2.28680  5.70110  1.54630  0.32390  0.86700 "
                      "32.90890  0.25080  0.00000  0.00000\n\n\n\n");
    }
    {
        Text_Unit u;
        sfac::Init_Structure_Factors(refs, atoms, g, "XRA", 1.5406f, u.unit);
        const std::string t = u.text();
        EXPECT_EQ(t.substr(0, xray_head(true).size() + block.size()), xray_head(true) + block);
        EXPECT_NE(t.find(" 38.55660  0.97070 -1.17900  3.20400\n"), std::string::npos) << t;
    }
    {
        Text_Unit u;
        atoms.Natoms = 0;
        sfac::Init_Structure_Factors(refs, atoms, g, "XRA", 1.5406f, u.unit);
        EXPECT_NE(u.text().find("species:   0\n"), std::string::npos);
    }
}

TEST(Tables, ElectronAndNeutronListings) {
    const auto g = group("P 1");
    lkrn_atoms::Atom_List_Type atoms;
    // The two spellings of oxygen make one species. The electron listing prints the symbol as the
    // first atom has it, o, while the neutron listing prints an upper-case O.
    atoms.Atom = {atom("O1", "o", "O", {0, 0, 0}, 1, 0), atom("O2", "O", "O", {0, 0, 0}, 1, 0)};
    atoms.Natoms = 2;
    const auto refs = cubic_refs({{1, 0, 0}}, 5.0f);
    {
        Text_Unit u;
        // Electron scattering is derived from the X-ray coefficients, so the listing repeats them
        // and gives the atomic number, 8 for oxygen, in place of the anomalous terms.
        sfac::Init_Structure_Factors(refs, atoms, g, "ELE", std::nullopt, u.unit);
        EXPECT_EQ(u.text(),
                  "\n  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron "
                  "Diffraction)\n  " +
                      std::string(78, '=') +
                      "\n\n\n   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and "
                      "Atomic Number \n\n   Number of chemically different species:   1\n\n"
                      "   Atom     a1       b1       a2       b2       a3       b3       a4       "
                      "b4        c       Z\n"
                      "     o   3.04850 13.27710  2.28680  5.70110  1.54630  0.32390  0.86700 "
                      "32.90890  0.25080      8\n\n\n\n");
        EXPECT_EQ(SF_Tables.AFPP[0], 0.0f);
    }
    {
        Text_Unit u;
        sfac::Init_Structure_Factors(refs, atoms, g, "NUC", std::nullopt, u.unit);
        EXPECT_EQ(u.text(), "\n  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS\n"
                            "  ===================================================\n\n"
                            "  FERMI LENGTHS \n"
                            "   Number of chemically different species:   1\n\n"
                            "   Atom     Fermi Length [10^(-12) cm]\n"
                            "     O          0.580300\n\n\n\n");
    }
}

// The zero scatterer (row ze, Z 1, no coefficients) scattered electrons as a bare proton,
// 0.023934 / s^2 (1.0 A at s = 0.15): by both routes it now adds nothing, beside the Mott-Bethe
// factor of a sodium atom by hand.
TEST(Tables, TheZeroScattererScattersNoElectrons) {
    const auto g = group("P 1");
    lkrn_atoms::Atom_List_Type atoms;
    // The zero scatterer stands at x = 1/2 and h is odd in all three reflections, so its phase
    // factor is -1. Anything it scattered would be taken off the sodium amplitude and show in Fc.
    atoms.Atom = {atom("Na", "Na", "Na", {0, 0, 0}, 1, 0),
                  atom("Va", "Ze", "Ze", {0.5f, 0, 0}, 1, 0)};
    atoms.Natoms = 2;
    auto refs = cubic_refs({{1, 0, 0}, {1, 1, 1}, {3, 0, 0}}, 5.0f);
    const int row = lkrn_scattering_tables::find_xray_form_row("na");
    const auto r = lkrn_scattering_tables::Xray_Form[static_cast<std::size_t>(row - 1)];
    sfac::Init_Structure_Factors(refs, atoms, g, "ELE");
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    sfac::Calc_Structure_Factors(atoms, g, refs, "ELE");
    // The single-reflection set-up comes after the list calculation because it withdraws
    // Tables_Ready. Fc and AF0 of the list route are still read in the loop.
    sfac::Init_Hkl_Structure_Factor(atoms, "ELE");
    ASSERT_FALSE(sfac::ERR_Struct_Factors) << sfac::ERR_Struct_Factors_Mess;
    for (std::size_t i = 0; i < refs.Ref.size(); ++i) {
        const auto &o = refs.Ref[i];
        const double s2 = static_cast<double>(o.S) * o.S;
        double f0 = r.c;
        for (int n = 0; n < 4; ++n)
            f0 += r.a[n] * std::exp(-r.b[n] * s2);
        // This is (Z - f0) / s^2 with Z = 11. At low s f0 comes close to 11 and the difference
        // loses digits, so the sum is taken in double.
        const double na = 0.023934 * (11.0 - f0) / s2;
        // The atom index runs fastest: with two atoms, 1 + 2 * i picks the second one at
        // reflection i, which is entries 1, 3 and 5.
        EXPECT_EQ(SF_Tables.AF0[1 + 2 * i], 0.0f) << i;
        EXPECT_NEAR(o.Fc, na, 1e-5 * na) << i;
        float f2 = 0.0f;
        // This route takes s squared, not s, and returns the squared amplitude, so it is compared
        // with na * na.
        sfac::Calc_Hkl_Structure_Factor("S", "E", o.H, o.S * o.S, atoms, g, f2);
        EXPECT_NEAR(f2, na * na, 1e-5 * na * na) << i;
    }
}

// Sums need tables that belong to their lists; otherwise they compute nothing.
TEST(Tables, CalculationsRefuseListsThatDoNotMatch) {
    const auto g = group("P 21/c");
    lkrn_atoms::Atom_List_Type atoms = one_atom("O", "O");
    auto refs = cubic_refs({{1, 0, 0}, {1, 1, 0}}, 5.0f);
    sfac::Init_Structure_Factors(refs, atoms, g);
    sfac::Calc_Structure_Factors(atoms, g, refs);
    ASSERT_FALSE(sfac::ERR_Struct_Factors);
    const float before = refs.Ref[1].Fc;
    auto more = atoms;
    more.Atom.push_back(more.Atom[0]);
    more.Natoms = 2;
    sfac::Calc_Structure_Factors(more, g, refs);
    EXPECT_TRUE(sfac::ERR_Struct_Factors);
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess,
              "The atom list does not match the structure-factor tables: 2 atoms instead of 1");
    EXPECT_EQ(refs.Ref[1].Fc, before);
    auto fewer = refs;
    fewer.Ref.pop_back();
    fewer.NRef = 1;
    sfac::Update_Structure_Factors(fewer, atoms, g, std::vector<int>{1}, 1);
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess, "The reflection list does not match the "
                                             "structure-factor tables: 1 reflections instead of 2");
    // P 21/c has four general positions but counts 2 operators here: the inversion is carried by
    // the multiplicity factor.
    sfac::Calc_Structure_Factors(atoms, group("P 1"), refs);
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess,
              "The space group does not match the structure-factor tables: 1 operators instead "
              "of 2");
    // Atoms are numbered from 1 in this argument, so 2 is one past the end of a one-atom list.
    sfac::Update_Structure_Factors(refs, atoms, g, std::vector<int>{2}, 1);
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess,
              "Atom number 2 is not in the atom list of the structure-factor tables");
    EXPECT_EQ(refs.Ref[1].Fc, before);
    // A set-up that the calculation starts and that fails computes nothing either.
    sfac::Init_Hkl_Structure_Factor(atoms);
    auto bad = atoms;
    // The number of atoms still matches, so the count check cannot catch this change. The
    // single-reflection call before has withdrawn Tables_Ready, which makes the calculation start
    // a set-up and meet the symbol there.
    bad.Atom[0].Scatt_Symbol = "Qq";
    sfac::Calc_Structure_Factors(bad, g, refs);
    EXPECT_EQ(sfac::ERR_Struct_Factors_Mess, "The Species qq   was not found");
    EXPECT_EQ(refs.Ref[1].Fc, before);
    // After a single-reflection set-up the list tables are built again.
    sfac::Init_Hkl_Structure_Factor(atoms);
    EXPECT_FALSE(SF_Tables.Tables_Ready);
    sfac::Calc_Structure_Factors(atoms, g, refs);
    EXPECT_FALSE(sfac::ERR_Struct_Factors);
    EXPECT_FLOAT_EQ(refs.Ref[1].Fc, before);
}

} // namespace

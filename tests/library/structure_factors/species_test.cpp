// Species lists: additional scattering factors from file lines and the species set-up.

#include "tests/library/structure_factors/sf_test_util.h"

namespace {

using namespace sf_test;

// Feeds the library hand-written file lines and small atom lists, and checks the species tables it
// builds, its messages and its printed listing. This helper wraps lines as the file list that the
// reader expects, with the count set to match. The reader collects additional factors from such
// lines; the set-up routine gathers the atoms into species, looks up their factors and can merge a
// list of additions. Both report through ok and mess, and the set-up also writes back into the
// atoms.
lkrn_structure_files::File_List_Type lines(std::initializer_list<std::string> l) {
    lkrn_structure_files::File_List_Type f;
    f.line = l;
    f.nlines = static_cast<int>(f.line.size());
    return f;
}

TEST(Species, AdditionalFactorsFromLines) {
    sfac::Species_Factor_List_Type list;
    bool ok = false;
    std::string mess = "x";
    // Keywords match in either case but must start the line: "B_Mn" after a blank is not taken,
    // and neither is the title. A comma separates numbers as a blank does, and the extra 7 after
    // the two expected values is ignored. Five lines therefore give three entries.
    sfac::Read_Additional_Scattering_Factors(
        lines({"TITLE x", "b_fe 0.945 0.0", " B_Mn -0.37 0", "DELT_Fe -1.18, 3.2 7",
               "XCOEFF_Fe+3 11.77 7.36 3.52 2.30 4.76 0.31 15.35 76.88 1.04"}),
        list, ok, mess);
    ASSERT_TRUE(ok) << mess;
    EXPECT_EQ(mess, "");
    ASSERT_EQ(list.Num_Species, 3);
    // Symbols keep the case in which they were written and are padded to six characters. "fe" and
    // "Fe" remain separate entries, each with zeros in the fields its line did not give.
    EXPECT_EQ(list.Symb[0], "fe    ");
    EXPECT_FLOAT_EQ(list.Br[0], 0.945f);
    EXPECT_EQ(list.Dfp[0], 0.0f);
    EXPECT_EQ(list.Symb[1], "Fe    ");
    EXPECT_FLOAT_EQ(list.Dfp[1], -1.18f);
    EXPECT_FLOAT_EQ(list.Dfpp[1], 3.2f);
    EXPECT_EQ(list.Br[1], 0.0f);
    EXPECT_EQ(list.Symb[2], "Fe+3  ");
    EXPECT_EQ(std::string(list.Xcoef[2].Key.data(), 4), "Fe+3");
    // The nine numbers are read as four a, four b and then c: the fourth value, 2.30, is a[3] and
    // the fifth, 4.76, is b[0].
    EXPECT_FLOAT_EQ(list.Xcoef[2].a[3], 2.30f);
    EXPECT_FLOAT_EQ(list.Xcoef[2].b[0], 4.76f);
    EXPECT_FLOAT_EQ(list.Xcoef[2].c, 1.04f);
    EXPECT_EQ(list.Xcoef[2].Z, 0);

    // Lines without any known keyword are no error; the earlier three entries are cleared from the
    // reused list.
    sfac::Read_Additional_Scattering_Factors(lines({"nothing", "here"}), list, ok, mess);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.Num_Species, 0);
}

TEST(Species, AdditionalFactorsFailures) {
    // Each line has too few numbers or an unreadable one, and the message quotes it without its
    // trailing blanks.
    const struct {
        std::string line, mess;
    } cases[] = {
        {"B_Fe 0.945", "Error reading scattering length on line containing: B_Fe 0.945"},
        {"DELT_Fe x 3.2  ",
         "Error reading anomalous scattering terms on line containing: DELT_Fe x 3.2"},
        {"XCOEFF_O 1 2 3",
         "Error reading X-ray scattering coefficients on line containing: XCOEFF_O 1 2 3"},
    };
    for (const auto &c : cases) {
        sfac::Species_Factor_List_Type list;
        bool ok = true;
        std::string mess;
        sfac::Read_Additional_Scattering_Factors(lines({"B_O 0.58 0", c.line}), list, ok, mess);
        EXPECT_FALSE(ok);
        EXPECT_EQ(mess, c.mess);
        // The valid B_O line before the faulty one is discarded too, so a failed read leaves no
        // partial list.
        EXPECT_EQ(list.Num_Species, 0);
    }
    lkrn_structure_files::File_List_Type f;
    // Each line takes one entry even though all name the same element: twenty lines fill the list
    // exactly, and one more makes the read fail and empties it.
    for (int i = 0; i < 20; ++i)
        f.line.push_back(i % 2 ? "B_O 0.58 0" : "DELT_O 0.1 0.2");
    f.nlines = 20;
    sfac::Species_Factor_List_Type list;
    bool ok = false;
    std::string mess;
    sfac::Read_Additional_Scattering_Factors(f, list, ok, mess);
    EXPECT_TRUE(ok);
    EXPECT_EQ(list.Num_Species, 20);
    f.line.push_back("b_o 0.58 0");
    f.nlines = 21;
    sfac::Read_Additional_Scattering_Factors(f, list, ok, mess);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mess, "The number of additional scattering factors is limited to  20 !!!");
    EXPECT_EQ(list.Num_Species, 0);
}

// Five atoms whose symbols differ in case and charge, to show what counts as one species; all sit
// at the origin, as positions play no part in the set-up.
lkrn_atoms::Atom_List_Type iron_oxide() {
    lkrn_atoms::Atom_List_Type l;
    l.Atom = {atom("Fe1", "fe", "Fe+2", {0, 0, 0}, 1, 0), atom("O1", "O", "O", {0, 0, 0}, 1, 0),
              atom("Fe2", "Fe", "Fe+3", {0, 0, 0}, 1, 0),
              atom("Fe3", "Fe", "FE+3", {0, 0, 0}, 1, 0),
              atom("Fe4", "Fe", "fe1", {0, 0, 0}, 1, 0)};
    l.Natoms = 5;
    return l;
}

// Species are kept apart by scattering-factor symbol: each ion has its own coefficients.
TEST(Species, SetUpKeysBySymbolAndMergesAdditions) {
    auto atoms = iron_oxide();
    sfac::Species_Factor_List_Type list;
    bool ok = false;
    std::string mess;
    sfac::Set_Species_Factor_List(atoms, list, ok, mess, 0.71f);
    ASSERT_TRUE(ok) << mess;
    // Five atoms give four species: Fe+3 and FE+3 are the same apart from case, while Fe+2, O and
    // fe1 stand alone.
    ASSERT_EQ(list.Num_Species, 4);
    EXPECT_EQ(list.Symb[0], "Fe+2  ");
    EXPECT_EQ(std::string(list.Xcoef[0].Key.data(), 4), "fe+2");
    EXPECT_EQ(list.Symb[2], "FE+3  "); // the last atom of the species
    EXPECT_EQ(std::string(list.Xcoef[2].Key.data(), 4), "fe+3");
    EXPECT_EQ(std::string(list.Xcoef[3].Key.data(), 4), "fe  "); // fe1 falls back to fe
    EXPECT_EQ(list.Xcoef[3].Z, 26);
    EXPECT_FLOAT_EQ(list.Br[0], lkrn_scattering_tables::Get_Fermi_Length("FE"));
    EXPECT_FLOAT_EQ(list.Dfp[2], 0.301f);  // Mo column of iron
    EXPECT_FLOAT_EQ(list.Dfpp[1], 0.006f); // oxygen
    // The call has normalised the atom itself, which was entered as "fe", and filled in its atomic
    // number.
    EXPECT_EQ(atoms.Atom[0].Chem_Symbol, "Fe");
    EXPECT_EQ(atoms.Atom[0].Atomic_Number, 26);
    // Ind[0] receives the 1-based species number, so the third and fourth atoms share 3.
    const int ind[] = {1, 2, 3, 3, 4};
    for (int j = 0; j < 5; ++j)
        EXPECT_EQ(atoms.Atom[j].Ind[0], ind[j]);

    sfac::Species_Factor_List_Type add;
    sfac::Allocate_Species_Factor_List(2, add);
    add.Symb = {"Fe+2  ", "O     "};
    // The 0.9 replaces the tabulated length of Fe+2, whereas 0.000001 is too small to count as
    // given and oxygen keeps its table value.
    add.Br = {0.9f, 0.000001f};
    add.Xcoef[0].a = {1, 2, 3, 4};
    add.Xcoef[0].c = 5;
    // The set-up runs again without a wavelength and with the additions. The given coefficients
    // replace those of Fe+2 but its key stays, and the dispersion terms are zero because no
    // wavelength selects them.
    sfac::Set_Species_Factor_List(atoms, list, ok, mess, std::nullopt, std::nullopt, &add);
    ASSERT_TRUE(ok);
    EXPECT_FLOAT_EQ(list.Br[0], 0.9f);
    EXPECT_FLOAT_EQ(list.Br[1], lkrn_scattering_tables::Get_Fermi_Length("O"));
    EXPECT_EQ(list.Xcoef[0].a, (std::array<float, 4>{1, 2, 3, 4}));
    EXPECT_EQ(list.Xcoef[0].c, 5.0f);
    EXPECT_EQ(std::string(list.Xcoef[0].Key.data(), 4), "fe+2");
    EXPECT_EQ(list.Dfp[0], 0.0f);
}

TEST(Species, SetUpFailuresAndListing) {
    sfac::Species_Factor_List_Type list;
    bool ok = true;
    std::string mess = "unchanged";
    lkrn_atoms::Atom_List_Type bad;
    // Ze fails at the neutron table, which is consulted by chemical symbol. The O-3 atom below
    // passes that step as O and fails only at the X-ray coefficients, which are looked up by
    // scattering symbol.
    bad.Atom = {atom("Z", "Ze", "Ze", {0, 0, 0}, 1, 0)};
    bad.Natoms = 1;
    sfac::Set_Species_Factor_List(bad, list, ok, mess);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mess, "The Fermi Length of Species ZE   was not found");
    bad.Atom = {atom("O", "O", "O-3", {0, 0, 0}, 1, 0)};
    sfac::Set_Species_Factor_List(bad, list, ok, mess);
    EXPECT_FALSE(ok);
    EXPECT_EQ(mess, "Error: X-ray scattering form factor coefficients not found for o-3");

    lkrn_atoms::Atom_List_Type o;
    o.Atom = {atom("O", "O", "O", {0, 0, 0}, 1, 0)};
    o.Natoms = 1;
    Text_Unit u;
    // ok starts as false so that true must come from the call. On success mess is left alone,
    // unlike in Read_Additional_Scattering_Factors, which clears it.
    ok = false;
    mess = "kept";
    sfac::Set_Species_Factor_List(o, list, ok, mess, std::nullopt, u.unit);
    EXPECT_TRUE(ok);
    EXPECT_EQ(mess, "kept");
    // Without a wavelength the listing opens with a notice and the last two columns, Dfp and Dfpp,
    // are zero; the neutron table is printed before the X-ray one.
    EXPECT_EQ(u.text(),
              "\n  WAVELENGTH NOT PROVIDED! \n\n"
              "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS\n"
              "  ===================================================\n\n"
              "  FERMI LENGTHS \n"
              "   Number of chemically different species:   1\n\n"
              "   Atom     Fermi Length (Br,Bi)[10^(-12) cm]      Atomic Number\n"
              "     O       0.580300  0.000000                           8\n\n\n\n"
              "\n  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS\n"
              "  ===================================================\n\n"
              "\n   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp \n\n"
              "   Number of chemically different species:   1\n\n"
              " Atom(ScF)  Atom(ScFX)           a1       b1       a2       b2       a3       b3   "
              "    a4       b4        c      Dfp     Dfpp\n"
              "  O             o             3.04850 13.27710  2.28680  5.70110  1.54630  0.32390  "
              "0.86700 32.90890  0.25080  0.00000  0.00000\n\n\n\n");
}

} // namespace

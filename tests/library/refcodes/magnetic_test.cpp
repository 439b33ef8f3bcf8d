/*
 * Checks the reading, tying, removal, copy-back and listing of refinement codes for magnetic atoms
 * and domain populations. Lines go through the reader, which numbers parameters in one global
 * vector while the atom and domain records hold the matching codes and multipliers. Both records
 * point into the same vector, so removing an entry has to lower the higher codes in each of them.
 * Copying back runs from the vector to the records, and the coefficient frame decides which
 * components are written. Codes stay in the records when the vector is reset, so the table tests
 * that read lines or copy back rebuild both for each case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/refcodes/refcodes.h"
#include "library/runtime/fixed_text.h"
#include "refcodes_test_util.h"

namespace {
using namespace lkrn_refcodes;
using refcodes_test::file_list;

lkrn_atoms::Matom_Type scaled_matom(const std::string &label, float scale) {
    lkrn_atoms::Matom_Type a;
    a.Label = label;
    a.N_Kvec = 1;
    a.Sk_Real[0] = {1.0f * scale, 2.0f * scale, 3.0f * scale};
    a.Sk_Imag[0] = {0.1f * scale, 0.2f * scale, 0.3f * scale};
    a.Sk_Real_Sph[0] = {3.5f * scale, 40.0f, 50.0f};
    a.Sk_Imag_Sph[0] = {0.5f * scale, 10.0f, 20.0f};
    a.Mag_Phase[0] = 0.25f;
    for (int j = 0; j < 12; ++j)
        a.Basis_Coef[0][static_cast<std::size_t>(j)] = 0.1f * static_cast<float>(j + 1);
    return a;
}

// Atoms are scaled 1, 2, 3 in list order, so a component taken from the wrong atom shows up.
// Natoms is set by hand and has to agree with the length of Atom.
Matom_List_Type matoms(const std::vector<std::string> &labels) {
    Matom_List_Type l;
    for (std::size_t i = 0; i < labels.size(); ++i)
        l.Atom.push_back(scaled_matom(labels[i], static_cast<float>(i + 1)));
    l.Natoms = static_cast<int>(labels.size());
    return l;
}

// The first index is the domain and the second the chirality: magdom02 is [0][1] with population
// 0.4, magdom03 is [1][0] with 0.3.
Magdom_Type domains2() {
    auto d = Magdom_Type(); // (not "Magdom_Type d;": clang 14 crashes on it here)
    d.domain_count = 2;
    d.chirality_on = true;
    d.population[0] = {0.6f, 0.4f};
    d.population[1] = {0.3f, 0.7f};
    d.population_label[0] = {"magdom01", "magdom02"};
    d.population_label[1] = {"magdom03", "magdom04"};
    return d;
}

// GoogleTest builds a new fixture for each test, which renews the two records; the parameter
// vector is global and needs the reset in SetUp. Several calls to read within one test build on
// each other.
struct Magnetic : ::testing::Test {
    void SetUp() override { refcodes_test::fresh(60); }
    Matom_List_Type atoms = matoms({"Fe1", "Fe2", "Fe1abc"});
    Magdom_Type domains = domains2();
    void read(const std::vector<std::string> &lines) {
        Read_Magnetic_Codes(file_list(lines), 1, static_cast<int>(lines.size()), atoms, domains);
    }
    std::vector<std::string> names() const {
        const auto &v = Refinable_Vector;
        return {v.name.begin(), v.name.begin() + v.param_count};
    }
};

using Vector_Names = std::vector<std::string>;

struct Directive_Case {
    std::vector<std::string> lines;
    Vector_Names names; // vector names in order
    std::string error;  // expected error text, empty for none
};

TEST_F(Magnetic, DirectivesTable) {
    // Repeating a VARY adds no second entry. Rphi_Fe1 and Ry_Fe1 name the same second component in
    // two frames, so the later line adds nothing. Labels count in six characters, which lets
    // Fe1abcd find Fe1abc. A failing VARY ends the reading, as the empty list after "xyz  Fe1"
    // shows, while GVARY and DFIX lines are passed over without an error.
    const std::vector<Directive_Case> cases = {
        {{"VARY rxyz Fe1 -5 5 0.1", "VARY rxyz Fe1 -5 5 0.1"}, {"Rx_Fe1", "Ry_Fe1", "Rz_Fe1"}, ""},
        {{"VARY mxyz"},
         {"Rx_Fe1", "Ry_Fe1", "Rz_Fe1", "Ix_Fe1", "Iy_Fe1", "Iz_Fe1", "Rx_Fe2", "Ry_Fe2", "Rz_Fe2",
          "Ix_Fe2", "Iy_Fe2", "Iz_Fe2", "Rx_Fe1abc", "Ry_Fe1abc", "Rz_Fe1abc", "Ix_Fe1abc",
          "Iy_Fe1abc", "Iz_Fe1abc"},
         ""},
        {{"VARY mxyz", "FIX rxyz", "FIX ixyz"}, {}, ""},
        {{"FIX Fe1"}, {}, "Option not defined"},
        {{"VARY Rphi_Fe1", "VARY Ry_Fe1"}, {"Rphi_Fe1"}, ""},
        {{"VARY C10_Fe1"}, {}, "Option Not defined by this type of variables"},
        {{"VARY C9_Fe1", "FIX C11_Fe1"}, {"C9_Fe1"}, ""},
        {{"FIX C10_Fe1"}, {}, "Option not defined for this type of variable"},
        {{"VARY Rx_Fe1abcd"}, {"Rx_Fe1abc"}, ""},
        {{"VARY rxyz Fe1 ixyz Fe2"},
         {"Rx_Fe1", "Ry_Fe1", "Rz_Fe1", "Ix_Fe2", "Iy_Fe2", "Iz_Fe2"},
         ""},
        {{"VARY Rx_Fe1 ixyz Fe2"}, {"Rx_Fe1", "Ix_Fe2", "Iy_Fe2", "Iz_Fe2"}, ""},
        {{"VARY MagPh_Fe2 C1_Fe2"}, {"MagPh_Fe2", "C1_Fe2"}, ""},
        {{"VARY magd magdom01 magdom04 5 6"}, {"magdom01", "magdom04"}, ""},
        {{"VARY magd", "FIX magd"}, {}, ""},
        {{" VARY rxyz Fe1", "VARY rxyz Fe2 ! rxyz Fe1"}, {"Rx_Fe2", "Ry_Fe2", "Rz_Fe2"}, ""},
        {{"VARY xyz  Fe1", "VARY rxyz Fe2"}, {}, " Atom label not found for xyz  Fe1"},
        {{"GVARY cell", "DFIX Fe1 Fe2 2.0", "VARY Qx_Fe1"}, {}, "Code-name not found for Qx_Fe1"},
        {{"VARY rxyz 1 2 3 4 5"}, {}, "Only numbers in 1 2 3 4 5"},
        {{"VARY rxyz Fe9 Fe1"}, {}, " Atom label not found for Fe9 Fe1"},
    };
    for (const Directive_Case &c : cases) {
        SCOPED_TRACE(c.lines.back());
        refcodes_test::fresh(60);
        // Codes left by the previous case would make a parameter look refined already, so the
        // records are rebuilt along with the vector.
        atoms = matoms({"Fe1", "Fe2", "Fe1abc"});
        domains = domains2();
        read(c.lines);
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(Codes_Error_Flag, !c.error.empty());
        EXPECT_EQ(Codes_Error_Text, c.error);
    }
}

TEST_F(Magnetic, VaryGivesLimitsValuesAndOwners) {
    // Parameters are numbered in reading order: 1 to 3 for Fe2, 4 for Rphi_Fe1, 5 for magdom02.
    // The single number 2.0 becomes both bounds. The numbers after magdom02 have no effect: the
    // population gets bounds 0 and 1, step 0.01 and condition 1, with owner 0 because it belongs
    // to no atom.
    read({"VARY rxyz Fe2 -5 5 0.1", "VARY Rphi_Fe1 2.0", "VARY magd magdom02 3 4 5"});
    const auto &v = Refinable_Vector;
    ASSERT_EQ(v.param_count, 5);
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(v.value[k], atoms.Atom[1].Sk_Real[0][k]);
        EXPECT_EQ(v.limits[k], (std::array<float, 3>{-5.0f, 5.0f, 0.1f}));
        EXPECT_EQ(v.condition[k], 0);
        EXPECT_EQ(v.owner[k], 2);
        EXPECT_EQ(atoms.Atom[1].Sk_Real_Code[0][k], k + 1);
        EXPECT_EQ(atoms.Atom[1].Sk_Real_Multiplier[0][k], 1.0f);
    }
    EXPECT_FLOAT_EQ(v.value[3], 40.0f); // second spherical component
    EXPECT_EQ(v.limits[3], (std::array<float, 3>{2.0f, 2.0f, 0.0f}));
    EXPECT_EQ(atoms.Atom[0].Sk_Real_Code[0][1], 4);
    EXPECT_FLOAT_EQ(v.value[4], 0.4f);
    EXPECT_EQ(v.limits[4], (std::array<float, 3>{0.0f, 1.0f, 0.01f}));
    EXPECT_EQ(v.condition[4], 1);
    EXPECT_EQ(v.owner[4], 0);
    EXPECT_EQ(domains.population_code[0][1], 5);
}

TEST_F(Magnetic, SetCodeRefusals) {
    struct Case {
        int kind;
        std::string action;
        int atom, cn;
        std::string error;
    };
    // Atom numbers run from 1 to the list length, so 0 and 4 are refused with different messages.
    // The last case expects an empty text after five failures, so a call that succeeds must not
    // leave an old message standing.
    const std::vector<Case> cases = {
        {1, "var", 0, 0, "Number of atom no defined"},
        {1, "var", 4, 0, "Atom number 4 outside the magnetic atom list"},
        {5, "fix", 1, 0, "Incompatible information for this type of variable"},
        {5, "var", 1, 0, "Option Not defined by this type of variables"},
        {0, "var", 1, 24, "Option Not defined by this type of variables"},
        {0, "fix", 1, 25, ""},
    };
    for (const Case &c : cases) {
        Set_Matom_Code(c.kind, c.action, c.atom, c.cn, 0, 0, 0, 0, atoms);
        EXPECT_EQ(Codes_Error_Text, c.error) << c.kind << c.action << c.atom << c.cn;
    }
    // An atom without coefficient sets has nothing to refine.
    atoms.Atom[0].N_Kvec = 0;
    Set_Matom_Code(1, "var", 1, 0, 0, 0, 0, 0, atoms);
    EXPECT_EQ(Refinable_Vector.param_count, 0);
    EXPECT_FALSE(Codes_Error_Flag);

    // Domain 0 counts as not given and domain 25 as out of range. Kind 1 raises no error but adds
    // nothing either, as the count of 0 after the loop confirms.
    const std::vector<std::tuple<int, int, int, std::string>> dom = {
        {4, 0, 1, "Number of domains no defined"},
        {4, 25, 1, "Domain 25, chirality 1 outside the domain record"},
        {2, 1, 1, "Option not defined"},
        {1, 1, 1, ""},
    };
    for (const auto &[kind, d, c, error] : dom) {
        Set_Domain_Code(kind, "var", d, c, 0, 1, 0.01f, 1, domains);
        EXPECT_EQ(Codes_Error_Text, error) << kind << d;
    }
    EXPECT_EQ(Refinable_Vector.param_count, 0);
}

TEST_F(Magnetic, SplitterKeepsCodeNameWordsWhole) {
    std::array<std::string, 5> d;
    int n = 0;
    // A leading code name forms a group by itself, and magdom01 stays with its keyword although it
    // begins with the same letters as magd.
    Split_Magnetic_Directives("Rx_Fe1 ixyz Fe2 magd magdom01", n, d);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(lkrn_text::trim(d[0]), "Rx_Fe1");
    EXPECT_EQ(lkrn_text::trim(d[1]), "ixyz Fe2");
    EXPECT_EQ(lkrn_text::trim(d[2]), "magd magdom01");
    // "rxyz_" is a code-name-like word, not a directive keyword.
    Split_Magnetic_Directives("rxyz_Fe1 Fe2", n, d);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(lkrn_text::trim(d[0]), "rxyz_Fe1 Fe2");
}

TEST_F(Magnetic, EqualTiesAndRemoves) {
    // The first two lines give codes 1 to 3 and 4 to 6. Tying Rx_Fe2 to code 1 frees entry 4, so
    // codes 5 and 6 become 4 and 5. The factor 0.5 belongs to the label before it; Ry_Fe1abc has
    // none of its own.
    read({"VARY rxyz Fe1", "VARY rxyz Fe2", "EQUAL Rx_Fe1 Rx_Fe2 0.5 Ry_Fe1abc"});
    EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    EXPECT_EQ(Refinable_Vector.param_count, 5); // entry 4 removed
    EXPECT_EQ(names(), (Vector_Names{"Rx_Fe1", "Ry_Fe1", "Rz_Fe1", "Ry_Fe2", "Rz_Fe2"}));
    EXPECT_EQ(atoms.Atom[1].Sk_Real_Code[0], (std::array<int, 3>{1, 4, 5}));
    EXPECT_EQ(atoms.Atom[1].Sk_Real_Multiplier[0][0], 0.5f);
    EXPECT_EQ(atoms.Atom[2].Sk_Real_Code[0][1], 1);
    EXPECT_EQ(atoms.Atom[2].Sk_Real_Multiplier[0][1], 1.0f); // the father's multiplier
    EXPECT_EQ(Refinable_Vector.constraint_count, 2);
    // Fixing a tied parameter fixes the father and every follower.
    read({"FIX Rx_Fe2"});
    EXPECT_EQ(atoms.Atom[0].Sk_Real_Code[0][0], 0);
    EXPECT_EQ(atoms.Atom[2].Sk_Real_Code[0][1], 0);
    EXPECT_EQ(Refinable_Vector.param_count, 4);
}

TEST_F(Magnetic, EqualFollowerRenumbersTheFather) {
    // The father (entry 4) moves to 3 when the follower's own entry 1 goes.
    read({"VARY Rx_Fe2 Rx_Fe1 Ry_Fe1 Rz_Fe1", "EQUAL Rz_Fe1 Rx_Fe2"});
    EXPECT_EQ(Refinable_Vector.param_count, 3);
    // Four parameters have become three, so the follower must take the father's code as it stands
    // after the removal; the old 4 would lie past the end.
    EXPECT_EQ(atoms.Atom[1].Sk_Real_Code[0][0], 3);
    EXPECT_EQ(atoms.Atom[0].Sk_Real_Code[0][2], 3);
    EXPECT_EQ(Refinable_Vector.name[2], "Rz_Fe1");
}

TEST_F(Magnetic, EqualKindFollowsTheLastDirective) {
    // An EQUAL line does not say whether it ties atoms or populations, so the directive read
    // before it decides, with atoms as the starting choice. After the magd line the same keyword
    // therefore ties populations.
    read({"EQUAL Rx_Fe1 Rx_Fe2", "VARY magd magdom01 magdom02 Rx_Fe1",
          "EQUAL magdom01 magdom03 -1.0 magdom04"});
    // The first EQUAL is a magnetic-atom one (Rx_Fe1 not refined); its failure stays.
    EXPECT_TRUE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "No refinable parameter was selected for Rx_Fe1");
    EXPECT_EQ(domains.population_code[1][0], 1);
    EXPECT_EQ(domains.population_mult[1][0], -1.0f);
    EXPECT_EQ(domains.population_code[1][1], 1);
    EXPECT_EQ(domains.population_mult[1][1], 1.0f);
    EXPECT_EQ(Refinable_Vector.constraint_count, 2);
}

TEST_F(Magnetic, EqualMessages) {
    const std::vector<std::pair<std::string, std::string>> atom_cases = {
        {"Rx_Fe1", "EQUAL keyword needs two labels: Rx_Fe1"},
        {"Fe1 Rx_Fe2", "The name Fe1 does not fit any known code-name of Latkern"},
        {"Rx_Fe9 Rx_Fe2", " Atom label not found for Rx_Fe9 Rx_Fe2"},
        {"Qq_Fe1 Rx_Fe2", "Code-name not found for parameter name: Qq_Fe1"},
        {"C10_Fe1 Rx_Fe2", "Incompatible Code-name for parameter name: C10_Fe1"},
        {"Rx_Fe1 Fe2", "No Latkern code-name was found for Fe2"},
        {"Rx_Fe1 Rx_Fe9", " Atom label not found for Rx_Fe9"},
        {"Rx_Fe1 C9_Fe2", "Code-name not found for C9_Fe2"}, // followers: first 21 names
    };
    // Refining Fe1 first rules out the message for a father that is not refined, so the texts
    // below come from the labels and code names alone.
    Set_Matom_Code(1, "var", 1, 0, 0, 0, 0, 0, atoms);
    for (const auto &[text, error] : atom_cases) {
        Equal_Matom_Params(text, atoms);
        EXPECT_EQ(Codes_Error_Text, error) << text;
    }
    // No population is refined at this point, yet the last two cases report the follower, so a bad
    // label there is found ahead of an unrefined father.
    const std::vector<std::pair<std::string, std::string>> domain_cases = {
        {"magdom01", "EQUAL keyword needs two labels: magdom01"},
        {"mag01 magdom02", "The name mag01 does not fit any known code-name of Latkern"},
        {"magdom01 mag02", "No Latkern code-name was found for mag02"},
        {"magdom01 magdom09", " Atom label not found for magdom09"},
    };
    for (const auto &[text, error] : domain_cases) {
        Equal_Domain_Params(text, domains);
        EXPECT_EQ(Codes_Error_Text, error) << text;
    }
}

// Each removal used to renumber only its own record: the populations then kept
// codes past the end of the vector.
TEST_F(Magnetic, RemovalLowersBothRecords) {
    // The first two lines give Fe1 codes 1 to 3, magdom01 code 4 and magdom03 code 5. Fixing
    // Rx_Fe1 removes entry 1, and the populations drop to 3 and 4.
    read({"VARY rxyz Fe1", "VARY magd magdom01 magdom03", "FIX Rx_Fe1"});
    EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    EXPECT_EQ(Refinable_Vector.param_count, 4);
    EXPECT_EQ(domains.population_code[0][0], 3);
    EXPECT_EQ(domains.population_code[1][0], 4);
    EXPECT_EQ(Refinable_Vector.name[2], "magdom01");
    // Entry 3 goes, which lowers magdom03 from 4 to 3; the atom codes 1 and 2 lie below it and
    // stay.
    read({"FIX magd magdom01"});
    EXPECT_EQ(atoms.Atom[0].Sk_Real_Code[0], (std::array<int, 3>{0, 1, 2}));
    EXPECT_EQ(domains.population_code[1][0], 3);
    // Outside the reader each removal keeps to its own record, as called.
    Remove_Domain_Param(1, domains);
    // The direct call takes the population from 3 to 2 but leaves Ry_Fe1 at 1, so a caller using
    // it alone has to keep the atom codes in step.
    EXPECT_EQ(domains.population_code[1][0], 2);
    EXPECT_EQ(atoms.Atom[0].Sk_Real_Code[0][1], 1);
}

// Expected results for the first component of Fe2 in both frames, plus the deviation of its phase.
// An empty mode stands for none given, which adds shifts.
struct Copy_Case {
    std::string frame;
    std::optional<std::string_view> mode;
    float crys, crys_std, sph, sph_std, phase_std;
};

TEST_F(Magnetic, CopyBackFramesAndModes) {
    const float r0 = 2.0f, s0 = 7.0f; // Fe2's component 1, crystal and spherical
    // Code 3 with multiplier 0.5 gives 0.5 * 4 = 2 in value mode, 2 + 0.5 * 0.2 = 2.1 in shift
    // mode for the crystal frame, and a deviation of 0.5 * 0.1 = 0.05. Just the set named by the
    // frame changes. Mode x leaves the coefficients and their deviations alone, while phase and
    // population receive their deviations in every case.
    const std::vector<Copy_Case> cases = {
        {"Crystal_Frame", "v", 0.5f * 4.0f, 0.5f * 0.1f, s0, 0.0f, 0.02f},
        {"Spherical_Frame", "V", r0, 0.0f, 0.5f * 4.0f, 0.5f * 0.1f, 0.02f},
        {"Crystal_Frame", std::nullopt, r0 + 0.5f * 0.2f, 0.05f, s0, 0.0f, 0.02f},
        {"Spherical_Frame", "s", r0, 0.0f, s0 + 0.5f * 0.2f, 0.05f, 0.02f},
        {"Crystal_Frame", "x", r0, 0.0f, s0, 0.0f, 0.02f},
    };
    for (const Copy_Case &c : cases) {
        SCOPED_TRACE(c.frame + std::string(c.mode.value_or("(none)")));
        refcodes_test::fresh(10);
        atoms = matoms({"Fe1", "Fe2", "Fe1abc"});
        domains = domains2();
        Refinable_Vector.param_count = 3;
        Refinable_Vector.value = {1, 2, 4, 0, 0, 0, 0, 0, 0, 0};
        Refinable_Vector.shift = {0, 0, 0.2f, 0, 0, 0, 0, 0, 0, 0};
        Refinable_Vector.sigma = {0.01f, 0.02f, 0.1f, 0, 0, 0, 0, 0, 0, 0};
        atoms.Atom[1].Sk_Real_Code[0][0] = 3;
        atoms.Atom[1].Sk_Real_Multiplier[0][0] = 0.5f;
        atoms.Atom[1].Mag_Phase_Code[0] = 2;
        atoms.Atom[1].Mag_Phase_Multiplier[0] = 1.0f;
        domains.population_code[1][1] = 1;
        domains.population_mult[1][1] = -1.0f;
        Magnetic_Symmetry_K_Type sym;
        sym.Coeff_Frame = c.frame;
        Matom_Params_From_Vector(atoms, c.mode, sym, domains);
        EXPECT_FALSE(Codes_Error_Flag);
        const auto &a = atoms.Atom[1];
        EXPECT_FLOAT_EQ(a.Sk_Real[0][0], c.crys);
        EXPECT_FLOAT_EQ(a.Sk_Real_Std[0][0], c.crys_std);
        EXPECT_FLOAT_EQ(a.Sk_Real_Sph[0][0], c.sph);
        EXPECT_FLOAT_EQ(a.Sk_Real_Sph_Std[0][0], c.sph_std);
        EXPECT_FLOAT_EQ(a.Mag_Phase_Std[0], c.phase_std);
        EXPECT_FLOAT_EQ(domains.population_sigma[1][1], -0.01f);
    }
}

TEST_F(Magnetic, CopyBackStopsAtAWrongCode) {
    Refinable_Vector.param_count = 2;
    Refinable_Vector.value[0] = 9.0f;
    for (auto &a : atoms.Atom) {
        a.Sk_Imag_Code[0][2] = 1;
        a.Sk_Imag_Multiplier[0][2] = 1.0f;
    }
    // Code 3 exceeds the count of 2, so the copy stops with an error at the third atom; Fe1 and
    // Fe2 already hold the new 9.0 by then.
    atoms.Atom[2].Basis_Coef_Code[0][4] = 3;
    Matom_Params_From_Vector(atoms, "v", Magnetic_Symmetry_K_Type{}, domains);
    EXPECT_TRUE(Codes_Error_Flag);
    EXPECT_EQ(Codes_Error_Text, "Number of Refinable parameters is wrong");
    EXPECT_EQ(atoms.Atom[0].Sk_Imag[0][2], 9.0f);
    EXPECT_EQ(atoms.Atom[1].Sk_Imag[0][2], 9.0f);
}

TEST_F(Magnetic, ListingInBothFrames) {
    // Each code name on a line takes the numbers that follow it, so Rm_Fe1 and Rphi_Fe1 get bounds
    // and steps of their own.
    read({"VARY Rm_Fe1 0 5 0.1 Rphi_Fe1 0 360 1", "VARY C2_Fe2 -1 1", "VARY magd magdom02"});
    ASSERT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
    const std::string head =
        " \n"
        " => Refinable Parameters:     4\n"
        " \n"
        "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step "
        "   Condition   Multiplier    N.Atom\n"
        " " +
        std::string(123, '=') + "\n";
    const std::string coef_and_population =
        "    C2_Fe2       3        C2_Fe2        0.2000       -1.0000"
        "        1.0000        0.0000         0         1.000        2\n"
        "    magdom02     4        magdom02      0.4000        0.0000"
        "        1.0000        0.0100         1         1.000        0\n";
    Magnetic_Symmetry_K_Type sym;
    sym.Coeff_Frame = "Spherical_Frame";
    EXPECT_EQ(refcodes_test::capture(
                  [&](int u) { Write_Matom_Refinable_Params(atoms, domains, sym, u); }),
              head +
                  "    Rm_Fe1       1        Rm_Fe1        3.5000        0.0000"
                  "        5.0000        0.1000         0         1.000        1\n"
                  "    Rphi_Fe1     2        Rphi_Fe1     40.0000        0.0000"
                  "      360.0000        1.0000         0         1.000        1\n" +
                  coef_and_population);
    // The frame changes the Name column to Rx and Ry, while Code-Name keeps what the vector
    // stored. The values 3.5 and 40 also come from the vector; the crystal components of Fe1 are 1
    // and 2.
    sym.Coeff_Frame = "Crystal_Frame";
    EXPECT_EQ(refcodes_test::capture(
                  [&](int u) { Write_Matom_Refinable_Params(atoms, domains, sym, u); }),
              head +
                  "    Rx_Fe1       1        Rm_Fe1        3.5000        0.0000"
                  "        5.0000        0.1000         0         1.000        1\n"
                  "    Ry_Fe1       2        Rphi_Fe1     40.0000        0.0000"
                  "      360.0000        1.0000         0         1.000        1\n" +
                  coef_and_population);
    // The records still carry their codes, but with no parameter in the vector nothing is written,
    // not even the heading.
    refcodes_test::fresh(4);
    EXPECT_EQ(refcodes_test::capture(
                  [&](int u) { Write_Matom_Refinable_Params(atoms, domains, sym, u); }),
              "");
}

} // namespace

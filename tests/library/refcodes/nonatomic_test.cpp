/*
 * Checks the codes of parameters that belong to no atom, such as scale, zero shift, cell and
 * background, and the clearing of codes in the several kinds of model. Instruction lines go
 * through read into the list, where a freed parameter gets a code that is its entry number in the
 * global Refinable_Vector. Later steps depend on that link: copying back and listing follow the
 * codes, and removal renumbers them. For this reason tests that start again reset the vector and
 * the list together.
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
using Parameter_Names = std::vector<std::string>;

// The count is stored apart from the array and is set from the same input, so the two agree. Codes
// are left at their defaults.
NonAtom_Param_List_Type nonatoms(const std::vector<std::pair<std::string, float>> &params) {
    NonAtom_Param_List_Type l;
    for (const auto &[name, value] : params) {
        NonAtom_Param_Type p;
        p.name = name;
        p.value = value;
        l.param.push_back(p);
    }
    l.count = static_cast<int>(params.size());
    return l;
}

// Tests reach into this list by index, so the order matters: 0 is Scalef, 1 Zero, 2 to 7 the cell,
// 8 to 10 Up, Vp and Wp. Inserting a parameter would shift those checks and the last column of the
// listing.
NonAtom_Param_List_Type model() {
    return nonatoms({{"Scalef", 1.5f},
                     {"Zero", 0.02f},
                     {"Cell_a", 5.0f},
                     {"Cell_b", 5.1f},
                     {"Cell_c", 7.0f},
                     {"Cell_alpha", 89.0f},
                     {"Cell_beta", 91.0f},
                     {"Cell_gamma", 92.0f},
                     {"Up", 0.1f},
                     {"Vp", -0.1f},
                     {"Wp", 0.05f},
                     {"bkg_1", 10.0f},
                     {"bkg_2", 20.0f},
                     {"Extinct", 0.3f},
                     {"BCExt1", 0.4f},
                     {"Ext11", 0.5f},
                     {"Gsize", 0.6f},
                     {"Strain", 0.7f}});
}

Parameter_Names vector_names() {
    const auto &v = Refinable_Vector;
    return {v.name.begin(), v.name.begin() + v.param_count};
}

struct NonAtomic : ::testing::Test {
    void SetUp() override { refcodes_test::fresh(40); }
    NonAtom_Param_List_Type list = model();
    void read(const std::vector<std::string> &lines,
              std::optional<std::string_view> system = std::nullopt,
              std::optional<int> suffix = std::nullopt) {
        // The range runs from the first line to the last, so a test controls what is read by the
        // lines it passes.
        Read_NonAtom_Codes(file_list(lines), 1, static_cast<int>(lines.size()), list, system,
                           suffix);
    }
};

// The names are what is left in the vector after the last line, in entry order, and an empty error
// means the flag must be off too.
struct Line_Case {
    std::vector<std::string> lines;
    Parameter_Names names;
    std::string error;
};

TEST_F(NonAtomic, InstructionTable) {
    const Parameter_Names cell = {"Cell_a",     "Cell_b",    "Cell_c",
                                  "Cell_alpha", "Cell_beta", "Cell_gamma"};
    // Takes the first list by value, so the shared cell list isn't changed by appending to the
    // copy.
    auto plus = [](Parameter_Names a, const Parameter_Names &b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Five letters decide the keyword: GVAR is ignored and GVARYX works like GVARY, in either case
    // of letters. Bounds after "cell" leave just Cell_a free. GVARY extinct passes over BCExt1,
    // but GFIX extinct releases it. Reading ends at a line that fails, so Up after the unknown Zzz
    // isn't freed, and a line of more than five pieces is refused as a whole.
    const std::vector<Line_Case> cases = {
        {{"GVAR cell", "! GVARY cell", "   "}, {}, ""},
        {{"GVARYX cell"}, cell, ""},
        {{"GVARY cell bkg"}, plus(cell, {"bkg_1", "bkg_2"}), ""},
        {{"  gvary Scalef 0.1 2.0 ! scale"}, {"Scalef"}, ""},
        {{"GVARY cell 0 10"}, {"Cell_a"}, ""},
        {{"GVARY uvw"}, {"Up", "Vp", "Wp"}, ""},
        {{"GVARY extinct"}, {"Extinct", "Ext11"}, ""},
        {{"GVARY extinct", "GVARY BCExt1", "GFIX extinct"}, {}, ""},
        {{"GVARY all", "GFIX bkg", "GFIX Zero"},
         {"Scalef", "Cell_a", "Cell_b", "Cell_c", "Cell_alpha", "Cell_beta", "Cell_gamma", "Up",
          "Vp", "Wp", "Extinct", "BCExt1", "Ext11", "Gsize", "Strain"},
         ""},
        {{"GVARY all", "GFIX all"}, {}, ""},
        {{"GVARY scalefs", "GVARY Scalef", "GFIX Gsize"}, {"Scalef"}, ""},
        {{"GVARY 1 2 3 4 5"}, {}, "Maximum of 4 numbers in 1 2 3 4 5"},
        {{"GVARY Zero", "GVARY Zzz 1", "GVARY Up"},
         {"Zero"},
         " NonAtomic label not found for Zzz 1"},
        {{"GVARY Up        Vp        Wp        Xp        Yp        Zero"},
         {},
         "More than 5 pieces in: Up        Vp        Wp        Xp        Yp        Zero"},
    };
    for (const Line_Case &c : cases) {
        SCOPED_TRACE(c.lines.front());
        // Both have to be renewed for a case: the vector holds the entries and the list holds the
        // codes that point to them.
        refcodes_test::fresh(40);
        list = model();
        read(c.lines);
        EXPECT_EQ(vector_names(), c.names);
        EXPECT_EQ(Codes_Error_Text, c.error);
        EXPECT_EQ(Codes_Error_Flag, !c.error.empty());
    }
}

TEST_F(NonAtomic, PiecesBoundsAndSuffix) {
    int n = 0;
    std::array<std::string, 5> p;
    // Numbers stay with the name in front of them, so this is one piece and not three.
    Cut_NonAtom_Line("Scalef 0.1 2.0", n, p);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(lkrn_text::trim(p[0]), "Scalef 0.1 2.0");
    Cut_NonAtom_Line("Gsize", n, p);
    // The cutter looks for group words inside the text as well, so it splits Gsize before "size".
    ASSERT_EQ(n, 2);
    EXPECT_EQ(lkrn_text::trim(p[0]), "G");
    EXPECT_EQ(lkrn_text::trim(p[1]), "size");
    Cut_NonAtom_Line("Up 0 1     Zero      ", n, p);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(lkrn_text::trim(p[0]), "Up 0 1");

    // The four numbers after the name are low bound, high bound, step and condition. The fifth is
    // accepted here and changes none of the values checked below.
    read({"GVARY Zero -0.1 0.1 0.001 3 9", "GVARY Up 0.5"});
    const auto &v = Refinable_Vector;
    EXPECT_EQ(v.limits[0], (std::array<float, 3>{-0.1f, 0.1f, 0.001f}));
    EXPECT_EQ(v.condition[0], 3);
    // The owner is the place in the list counted from 1, so Zero, at index 1, gives 2.
    EXPECT_EQ(v.owner[0], 2);
    EXPECT_FLOAT_EQ(v.value[0], 0.02f);
    // One number serves as both bounds, with step 0.
    EXPECT_EQ(v.limits[1], (std::array<float, 3>{0.5f, 0.5f, 0.0f}));
    EXPECT_EQ(list.param[1].code, 1);
    EXPECT_EQ(list.param[1].multiplier, 1.0f);

    refcodes_test::fresh(10);
    // Scalef_02 stands first on purpose: a search by the bare name alone would stop there, and
    // suffix 1 has to lead to Scalef_01. A name written with its suffix is found as well.
    list = nonatoms({{"Scalef_02", 1.0f}, {"Scalef_01", 2.0f}, {"Cell_01", 3.0f}});
    read({"GVARY Scalef", "GVARY Cell_01"}, std::nullopt, 1);
    EXPECT_EQ(vector_names(), (Parameter_Names{"Scalef_01", "Cell_01"}));
}

TEST_F(NonAtomic, CrystalSystemRules) {
    struct Case {
        std::string system;
        Parameter_Names names;
        std::array<float, 6> cell;
        std::array<int, 6> codes;
    };
    // The rules write values as well as codes. Tetragonal copies a into b, which becomes 5.0,
    // gives b the code of a and sets the angles to 90; Hexagonal does the same with gamma at 120.
    // Monoclinic without an axis letter leaves the three angles alone. The name is case-sensitive:
    // "cubic" matches no rule, so only Cell_a is freed and the other values stay.
    const std::vector<Case> cases = {
        {"Triclinic",
         {"Cell_a", "Cell_b", "Cell_c", "Cell_alpha", "Cell_beta", "Cell_gamma"},
         {5.0f, 5.1f, 7.0f, 89.0f, 91.0f, 92.0f},
         {1, 2, 3, 4, 5, 6}},
        {"Monoclinic",
         {"Cell_a", "Cell_b", "Cell_c"},
         {5.0f, 5.1f, 7.0f, 89.0f, 91.0f, 92.0f},
         {1, 2, 3, 0, 0, 0}},
        {"Monoclinic b",
         {"Cell_a", "Cell_b", "Cell_c", "Cell_beta"},
         {5.0f, 5.1f, 7.0f, 90.0f, 91.0f, 90.0f},
         {1, 2, 3, 0, 4, 0}},
        {"Orthorhombic",
         {"Cell_a", "Cell_b", "Cell_c"},
         {5.0f, 5.1f, 7.0f, 90.0f, 90.0f, 90.0f},
         {1, 2, 3, 0, 0, 0}},
        {"Tetragonal",
         {"Cell_a", "Cell_c"},
         {5.0f, 5.0f, 7.0f, 90.0f, 90.0f, 90.0f},
         {1, 1, 2, 0, 0, 0}},
        {"Hexagonal",
         {"Cell_a", "Cell_c"},
         {5.0f, 5.0f, 7.0f, 90.0f, 90.0f, 120.0f},
         {1, 1, 2, 0, 0, 0}},
        {"Cubic", {"Cell_a"}, {5.0f, 5.0f, 5.0f, 90.0f, 90.0f, 90.0f}, {1, 1, 1, 0, 0, 0}},
        {"cubic", {"Cell_a"}, {5.0f, 5.1f, 7.0f, 89.0f, 91.0f, 92.0f}, {1, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.system);
        refcodes_test::fresh(40);
        list = model();
        // A second GVARY adds nothing: coded parameters are skipped.
        read({"GVARY cell 0 10", "GVARY cell", "GVARY cell"}, c.system);
        EXPECT_FALSE(Codes_Error_Flag) << Codes_Error_Text;
        EXPECT_EQ(vector_names(), c.names);
        // Index 2 is where Cell_a stands in the model, and the six cell parameters follow it
        // without a gap.
        for (int k = 0; k < 6; ++k) {
            EXPECT_FLOAT_EQ(list.param[static_cast<std::size_t>(2 + k)].value, c.cell[k]) << k;
            EXPECT_EQ(list.param[static_cast<std::size_t>(2 + k)].code, c.codes[k]) << k;
        }
    }
    // With a cell already free by name, the rule ties b to the code a holds.
    refcodes_test::fresh(40);
    list = model();
    read({"GVARY Zero", "GVARY Cell_a", "GVARY cell"}, "Tetragonal");
    EXPECT_EQ(vector_names(), (Parameter_Names{"Zero", "Cell_a", "Cell_c"}));
    // Zero holds entry 1 and Cell_a entry 2, so b gets 2, not 1, and c becomes entry 3.
    EXPECT_EQ(list.param[3].code, 2);
    // GVARY without a system frees the group; GFIX takes no system.
    refcodes_test::fresh(40);
    list = model();
    read({"GFIX cell"}, "Cubic");
    EXPECT_EQ(Refinable_Vector.param_count, 0);

    // The rules count on six cell parameters in a row. In the second list just two follow Cell_a,
    // so the line is refused before anything is freed.
    const std::vector<std::pair<NonAtom_Param_List_Type, std::string>> refusals = {
        {nonatoms({{"Scalef", 1.0f}}), "No cell parameter in the non-atomic list"},
        {nonatoms({{"Cell_a", 1.0f}, {"Cell_b", 1.0f}, {"Cell_c", 1.0f}}),
         "Fewer than five parameters after the cell parameter Cell_a"},
    };
    for (auto [l, error] : refusals) {
        refcodes_test::fresh(40);
        list = l;
        read({"GVARY cell"}, "Cubic");
        EXPECT_EQ(Codes_Error_Text, error);
        EXPECT_EQ(Refinable_Vector.param_count, 0);
    }
}

TEST_F(NonAtomic, SetterAndRemovalEdges) {
    Set_NonAtom_Code(9, "gvar", "Scalef", 0, 0, 0, 0, list);
    EXPECT_EQ(Codes_Error_Text, "Incompatible information for this Non-atomic parameter Scalef");
    Set_NonAtom_Code(0, "gvar", "   ", 0, 0, 0, 0, list);
    EXPECT_EQ(Codes_Error_Text, "No name for a parameter to be refined");
    // Option -1 and the key "vary" are ignored without an error. They follow two failed calls, so
    // the check below also shows that the flag is cleared again.
    Set_NonAtom_Code(-1, "gvar", "Scalef", 0, 0, 0, 0, list);
    Set_NonAtom_Code(0, "vary", "Scalef", 0, 0, 0, 0, list);
    EXPECT_FALSE(Codes_Error_Flag);
    EXPECT_EQ(Refinable_Vector.param_count, 0);
    Set_NonAtom_Code(0, "gvar", "ZERO", 0, 0, 0, 0, list);
    Set_NonAtom_Code(0, "gvar", "up", 0, 0, 0, 0, list);
    // Names match in any case of letters, and the vector keeps the spelling of the list.
    EXPECT_EQ(vector_names(), (Parameter_Names{"Zero", "Up"}));
    // The size and strain groups (their words are hard to reach from a line: the
    // cutter finds "Size" and "Strain" inside them).
    Set_NonAtom_Code(4, "gvar", "asize", 0, 0, 0, 0, list);
    Set_NonAtom_Code(5, "gvar", "astrain", 0, 0, 0, 0, list);
    EXPECT_EQ(vector_names(), (Parameter_Names{"Zero", "Up", "Gsize", "Strain"}));
    Set_NonAtom_Code(4, "gfix", "asize", 0, 0, 0, 0, list);
    Set_NonAtom_Code(5, "gfix", "astrain", 0, 0, 0, 0, list);
    // A code no parameter holds lowers the higher ones and keeps the vector.
    list.param[1].code = 0;
    // With its code zeroed by hand Zero no longer holds 1. Up still drops from 2 to 1, while the
    // vector keeps both entries.
    Remove_NonAtom_Code(1, list);
    EXPECT_EQ(list.param[8].code, 1);
    EXPECT_EQ(Refinable_Vector.param_count, 2);
    // A full vector refuses the entry.
    refcodes_test::fresh(1);
    list = model();
    read({"GVARY uvw"});
    // Up has taken the only place when Vp is refused. Up stays in, and Vp is left with code 0 so
    // that it doesn't point past the end.
    EXPECT_EQ(Codes_Error_Text, "No room in the refinable vector (capacity 1) for Vp");
    EXPECT_EQ(list.param[9].code, 0);
    EXPECT_EQ(Refinable_Vector.param_count, 1);
}

TEST_F(NonAtomic, CopyBackAndListing) {
    // Entries are numbered by the order of the lines, so Zero is 1 and Scalef is 2, the reverse of
    // their order in the list.
    read({"GVARY Zero -0.1 0.1 0.001", "GVARY Scalef"});
    auto &v = Refinable_Vector;
    v.value[0] = 0.05f;
    v.value[1] = 2.0f;
    v.shift[1] = 0.25f;
    v.sigma[1] = 0.01f;
    // Ties Cell_a to the entry of Scalef by hand, with factor -1, to see the multiplier at work.
    list.param[2].code = 2;
    list.param[2].multiplier = -1.0f;
    NonAtom_Params_From_Vector(list, "x");
    EXPECT_FLOAT_EQ(list.param[0].value, 1.5f);
    // The deviation is copied in mode "x" too, although values are left alone. It is multiplied
    // with its sign, so it comes out negative.
    EXPECT_FLOAT_EQ(list.param[2].sigma, -0.01f);
    NonAtom_Params_From_Vector(list);
    // The default mode adds the shift: 1.5 plus 0.25. Mode "V" then replaces the value by the 2.0
    // of the entry.
    EXPECT_FLOAT_EQ(list.param[0].value, 1.75f);
    NonAtom_Params_From_Vector(list, "V");
    EXPECT_FLOAT_EQ(list.param[0].value, 2.0f);
    EXPECT_FLOAT_EQ(list.param[1].value, 0.05f);
    EXPECT_FLOAT_EQ(list.param[2].value, -2.0f);
    list.param[2].code = 0;
    list.param[2].value = 5.0f;
    // Code 3 lies past the two entries in use. It is taken out again before the listing, which
    // follows the codes.
    list.param[4].code = 3;
    NonAtom_Params_From_Vector(list, "v");
    EXPECT_EQ(Codes_Error_Text, "Number of Refinable parameters is wrong");
    list.param[4].code = 0;

    v.value[0] = 0.02f;
    v.value[1] = 1.5f;
    // The 18 in the head is the length of the list, not the number of free parameters.
    const std::string head =
        " \n => Non-atomic refinable Parameters:    18\n \n"
        "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step "
        "   Condition   Multiplier   Order in Model\n " +
        std::string(125, '=') + "\n";
    // Rows follow the list, so Scalef with entry 2 comes before Zero with entry 1. The last column
    // is the place in the list.
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_NonAtom_Params(list, u); }),
              head +
                  "    Scalef       2        Scalef        1.5000        0.0000        0.0000     "
                  "   0.0000         0         1.000        1\n"
                  "    Zero         1        Zero          0.0200       -0.1000        0.1000     "
                  "   0.0010         0         1.000        2\n");
    // The vector still holds two entries, so the head is written even though nothing in this list
    // is coded. With an empty vector, as checked last, not even the head appears.
    NonAtom_Param_List_Type none = nonatoms({{"Scalef", 1.0f}});
    EXPECT_EQ(
        refcodes_test::capture([&](int u) { Write_NonAtom_Params(none, u); }),
        " \n => Non-atomic refinable Parameters:     1\n \n"
        "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step "
        "   Condition   Multiplier   Order in Model\n " +
            std::string(125, '=') + "\n");
    refcodes_test::fresh(2);
    EXPECT_EQ(refcodes_test::capture([&](int u) { Write_NonAtom_Params(list, u); }), "");
}

// ------------------------------------------------------ clearing

TEST(Clearing, EveryRecordKind) {
    Init_Refinement_Codes(); // nothing given: nothing to do
    lkrn_atoms::Atom_List_Type atoms = refcodes_test::atoms({refcodes_test::atom("C1", 0, 0, 0)});
    // Sets codes and multipliers in all six kinds of record, partly without their counterpart,
    // since clearing must reset a multiplier even where no code goes with it.
    atoms.Atom[0].X_Code = {1, 2, 3};
    atoms.Atom[0].X_Multiplier = {1, 1, 1};
    atoms.Atom[0].U_Code[5] = 4;
    atoms.Atom[0].Biso_Multiplier = 1.0f;
    lkrn_atoms::Matom_List_Type matoms;
    matoms.Atom.resize(1);
    matoms.Natoms = 1;
    matoms.Atom[0].N_Kvec = 1;
    // Fills all 12 slots although N_Kvec is 1: clearing has to cover the whole arrays, not just
    // the part in use.
    for (std::size_t s = 0; s < 12; ++s) {
        matoms.Atom[0].Sk_Real_Code[s][2] = 1;
        matoms.Atom[0].Sk_Imag_Multiplier[s][0] = 1.0f;
        matoms.Atom[0].Mag_Phase_Code[s] = 2;
        matoms.Atom[0].Basis_Coef_Code[s][11] = 3;
        matoms.Atom[0].Basis_Coef_Multiplier[s][11] = 1.0f;
    }
    auto domains = Magdom_Type(); // (not "Magdom_Type domains;": clang 14 crashes on it here)
    // Domains are counted from index 0, so 0 and 1 are in use and index 2 lies outside.
    domains.domain_count = 2;
    domains.population_code[1] = {5, 6}; // chirality off: both cleared anyway
    domains.population_mult[1] = {1.0f, 1.0f};
    domains.population_code[2] = {7, 7}; // beyond domain_count: left alone
    Molecular_Crystal_Type crystal;
    crystal.n_free = 3; // atom array never allocated
    crystal.n_mol = 1;
    crystal.mol.resize(1);
    lkrn_molecules::Reset_Molecule(crystal.mol[0], 2);
    crystal.mol[0].Atom_Occ_Code[1] = 8;
    crystal.mol[0].S_Code(2, 2) = 9;
    Molecule_Type molecule;
    lkrn_molecules::Reset_Molecule(molecule);
    // The counts promise atoms the arrays don't have, so clearing has to go by the array sizes or
    // it would write out of bounds.
    molecule.N_Atoms = 2; // per-atom arrays never allocated
    molecule.T_Code[0] = 10;
    molecule.Orientation_Mult[2] = 1.0f;
    NonAtom_Param_List_Type nonatom = nonatoms({{"Scalef", 1.0f}, {"Zero", 0.0f}});
    nonatom.param[1].code = 11;
    nonatom.param[1].multiplier = 1.0f;
    refcodes_test::fresh(12);
    Refinable_Vector.param_count = 11;
    Codes_Error_Flag = true;

    // Arguments are pointers and a record is cleared when it is given. The vector is not an
    // argument, and its entries outlive the codes that pointed to them.
    Init_Refinement_Codes(&atoms, &matoms, &domains, &crystal, &molecule, &nonatom);
    EXPECT_EQ(Refinable_Vector.param_count, 11); // the vector stays
    EXPECT_TRUE(Codes_Error_Flag);               // and so does the error state
    const auto &a = atoms.Atom[0];
    EXPECT_EQ(a.X_Code, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(a.X_Multiplier[1], 0.0f);
    EXPECT_EQ(a.U_Code[5], 0);
    EXPECT_EQ(a.Biso_Multiplier, 0.0f);
    for (std::size_t s = 0; s < 12; ++s) {
        EXPECT_EQ(matoms.Atom[0].Sk_Real_Code[s][2], 0);
        EXPECT_EQ(matoms.Atom[0].Sk_Imag_Multiplier[s][0], 0.0f);
        EXPECT_EQ(matoms.Atom[0].Mag_Phase_Code[s], 0);
        EXPECT_EQ(matoms.Atom[0].Basis_Coef_Code[s][11], 0);
        EXPECT_EQ(matoms.Atom[0].Basis_Coef_Multiplier[s][11], 0.0f);
    }
    EXPECT_EQ(domains.population_code[1], (std::array<int, 2>{0, 0}));
    EXPECT_EQ(domains.population_mult[1][1], 0.0f);
    EXPECT_EQ(domains.population_code[2], (std::array<int, 2>{7, 7}));
    EXPECT_TRUE(crystal.atm.empty());
    EXPECT_EQ(crystal.mol[0].Atom_Occ_Code[1], 0);
    EXPECT_EQ(crystal.mol[0].S_Code(2, 2), 0);
    EXPECT_EQ(molecule.T_Code[0], 0);
    EXPECT_EQ(molecule.Orientation_Mult[2], 0.0f);
    // The array must still be empty: clearing resets what is there and doesn't allocate.
    EXPECT_TRUE(molecule.Atom_Occ_Code.empty());
    EXPECT_EQ(nonatom.param[1].code, 0);
    EXPECT_EQ(nonatom.param[1].multiplier, 0.0f);
    // The flag is global, so it is put back for the tests that run after this one.
    Codes_Error_Flag = false;
}

} // namespace

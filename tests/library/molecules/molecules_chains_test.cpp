// Chained conversions, the dispatcher, atom lists and empirical formulas.
#include "library/molecules/molecules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "library/crystal/atoms.h"
#include "library/crystal/crystal_metrics.h"
#include "library/scattering_tables/scattering_tables.h"
#include "molecules_test_util.h"

using namespace lkrn_molecules;
using lkrn_atoms::Atom_List_Type;
using lkrn_crystal_metrics::Cell_Type;
using molecules_test::distance;
using molecules_test::fixture_rows;
using molecules_test::molecule_of;
using molecules_test::num;

namespace {

// None of the three angles is 90 degrees, so a conversion that dropped the cell's off-diagonal
// terms would give other coordinates.
Cell_Type cell_of() {
    Cell_Type c;
    lkrn_crystal_metrics::set_crystal_cell(Vec3{6.0f, 7.5f, 8.2f}, Vec3{80.0f, 95.0f, 100.0f}, c);
    return c;
}

// Five atoms in the crystal, as a Z-matrix.
Molecule_Type zmat5() {
    // Each row is distance, angle and torsion, in angstroms and degrees. The first three atoms
    // have too few predecessors for all three, and the entries they cannot define are 0.
    Molecule_Type m = molecule_of('Z', {{0, 0, 0},
                                        {1.5f, 0, 0},
                                        {1.4f, 110.0f, 0},
                                        {1.6f, 105.0f, 60.0f},
                                        {1.3f, 115.0f, -120.0f}});
    // Atoms are numbered from 1 and 0 means no reference. Row four, {3, 2, 1}, puts atom 4 at 1.6
    // from atom 3, with an angle of 105 at atom 3 towards atom 2 and a torsion of 60 about the
    // bond 2-3 relative to atom 1. Atom 5 is bonded to atom 2, so the chain branches there.
    m.Atom_Connect = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}, {2, 1, 3}};
    m.Connect_Defined = true;
    // Conversion to fractional coordinates refuses a molecule without this flag; the Messages test
    // clears it to make a second step fail.
    m.In_Crystal = true;
    m.Rotation_Type = 'P';
    m.Orientation = Vec3{30.0f, 50.0f, 70.0f};
    m.Centre = Vec3{0.1f, 0.2f, 0.3f};
    return m;
}

using Step = std::function<void(Molecule_Type &)>;
// One chained conversion beside the two single steps it must equal. routine writes to its second
// argument, or converts the molecule in place when that is null. kind_text and count_text are the
// ends of the messages, after "Error in <name>: ", for a wrong starting kind and for no atoms.
struct Chain {
    const char *name;
    char from;
    std::function<void(Molecule_Type &, Molecule_Type *)> routine;
    Step first, second;
    std::string kind_text, count_text;
};

// The lambdas hold cell by reference, so the caller's cell must outlive the returned list. Passing
// a temporary would leave them dangling.
std::vector<Chain> chains(const Cell_Type &cell) {
    return {
        {"Zmatrix_to_Fractional", 'Z',
         [&](Molecule_Type &m, Molecule_Type *o) { Zmatrix_to_Fractional(m, cell, o); },
         [](Molecule_Type &m) { Zmatrix_to_Cartesian(m); },
         [&](Molecule_Type &m) { Cartesian_to_Fractional(m, cell); },
         "the input molecule is not in Zmatrix coordinates", "No atoms found"},
        {"Spherical_to_Fractional", 'S',
         [&](Molecule_Type &m, Molecule_Type *o) { Spherical_to_Fractional(m, cell, o); },
         [](Molecule_Type &m) { Spherical_to_Cartesian(m); },
         [&](Molecule_Type &m) { Cartesian_to_Fractional(m, cell); },
         "the input molecule is not in Spherical coordinates", "No atoms are defined"},
        {"Zmatrix_to_Spherical", 'Z',
         [&](Molecule_Type &m, Molecule_Type *o) { Zmatrix_to_Spherical(m, o); },
         [](Molecule_Type &m) { Zmatrix_to_Cartesian(m); },
         [](Molecule_Type &m) { Cartesian_to_Spherical(m); },
         "the input molecule is not in Zmatrix coordinates", "No atoms are defined"},
        {"Fractional_to_Spherical", 'F',
         [&](Molecule_Type &m, Molecule_Type *o) { Fractional_to_Spherical(m, cell, o); },
         [&](Molecule_Type &m) { Fractional_to_Cartesian(m, cell); },
         [](Molecule_Type &m) { Cartesian_to_Spherical(m); },
         "the input molecule is not in Fractional coordinates", "No atoms are defined"},
        {"Fractional_to_Zmatrix", 'F',
         [&](Molecule_Type &m, Molecule_Type *o) { Fractional_to_Zmatrix(m, cell, o); },
         [&](Molecule_Type &m) { Fractional_to_Cartesian(m, cell); },
         [&](Molecule_Type &m) { Cartesian_to_Zmatrix(m, nullptr, &cell); },
         "the input molecule is not in Fractional coordinates", "No atoms are defined"},
    };
}

// A molecule of the chain's starting kind, made from the five-atom Z-matrix.
Molecule_Type start_of(char from, const Cell_Type &cell) {
    Molecule_Type m = zmat5();
    // The error flag is global and a set flag stops a chain at its first test. Messages leaves it
    // set at the end of each pass, so without this the next starting molecule would not be
    // converted.
    init_err_molec();
    if (from == 'F')
        Zmatrix_to_Fractional(m, cell);
    else if (from == 'S') {
        // Spherical coordinates are reached through Cartesian ones, in two single steps, so the
        // start does not depend on a chained routine under test.
        Zmatrix_to_Cartesian(m);
        Cartesian_to_Spherical(m);
    }
    EXPECT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    return m;
}

TEST(ChainedConversions, EachEqualsItsTwoSteps) {
    const Cell_Type cell = cell_of();
    for (const auto &c : chains(cell)) {
        Molecule_Type m = start_of(c.from, cell);
        // Copied before the chain runs: the single steps convert expect in place while m stays the
        // untouched input.
        Molecule_Type expect = m;
        init_err_molec();
        c.first(expect);
        c.second(expect);
        ASSERT_FALSE(ERR_Molec) << c.name << ": " << ERR_Molec_Mess;
        Molecule_Type out;
        c.routine(m, &out);
        ASSERT_FALSE(ERR_Molec) << c.name << ": " << ERR_Molec_Mess;
        // With a separate output the input keeps its kind; only out changes.
        EXPECT_EQ(m.Coordinates_Type, c.from) << c.name;
        EXPECT_EQ(out.Coordinates_Type, expect.Coordinates_Type) << c.name;
        // Exact equality of floats, with no tolerance: the chain has to do the same arithmetic in
        // the same order as its two steps.
        EXPECT_EQ(out.Atom_Coord, expect.Atom_Coord) << c.name;
        EXPECT_EQ(out.Euler_Matrix, expect.Euler_Matrix) << c.name;
        EXPECT_EQ(out.Centre, expect.Centre) << c.name;
        // The same call without an output puts the result in m itself, which is why it comes after
        // the check that m was unchanged.
        c.routine(m, nullptr);
        EXPECT_EQ(m.Atom_Coord, expect.Atom_Coord) << c.name;
    }
}

TEST(ChainedConversions, ZmatrixThroughFractionalKeepsTheGeometry) {
    const Cell_Type cell = cell_of();
    const Molecule_Type z = zmat5();
    Molecule_Type m = z;
    init_err_molec();
    Zmatrix_to_Fractional(m, cell);
    Fractional_to_Zmatrix(m, cell);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(m.Coordinates_Type, 'Z');
    EXPECT_EQ(m.Atom_Connect, z.Atom_Connect);
    // The first atom has no distance, angle or torsion to compare. The angular tolerances are set
    // in radians and turned into degrees by 57.3: 1e-4 becomes about 0.006 degrees for angles, and
    // 1e-3 about 0.06 for torsions, which lose more precision in the round trip.
    for (std::size_t i = 1; i < 5; ++i) {
        EXPECT_NEAR(m.Atom_Coord[i][0], z.Atom_Coord[i][0], 1e-4f) << i;
        EXPECT_NEAR(m.Atom_Coord[i][1], z.Atom_Coord[i][1], 1e-4f * 57.3f) << i;
        EXPECT_NEAR(m.Atom_Coord[i][2], z.Atom_Coord[i][2], 1e-3f * 57.3f) << i;
    }
}

TEST(ChainedConversions, Messages) {
    const Cell_Type cell = cell_of();
    for (const auto &c : chains(cell)) {
        const std::string head = std::string("Error in ") + c.name + ": ";
        // The output starts with five atoms, so finding it empty afterwards shows that a failed
        // call clears it.
        Molecule_Type out = zmat5();
        Molecule_Type m = start_of(c.from, cell);
        const Molecule_Type good = m;
        // Turns 'Z' into 'z'. The kind stored in a molecule must be upper case, unlike the target
        // given to Convert_Molecule.
        m.Coordinates_Type = static_cast<char>(c.from - 'A' + 'a');
        init_err_molec();
        c.routine(m, &out);
        EXPECT_EQ(ERR_Molec_Mess, head + c.kind_text);
        EXPECT_EQ(out.N_Atoms, 0);
        EXPECT_TRUE(out.Atom_Coord.empty());
        m = good;
        // Only the count is zeroed; the coordinate arrays still hold five atoms, and the count is
        // what the routines go by.
        m.N_Atoms = 0;
        init_err_molec();
        c.routine(m, &out);
        EXPECT_EQ(ERR_Molec_Mess, head + c.count_text);
        // A stale flag stops every chain at its first test.
        m = good;
        ERR_Molec = true;
        c.routine(m, &out);
        EXPECT_EQ(ERR_Molec_Mess, head + "Intermediate procedure fail (I)!") << c.name;
        EXPECT_EQ(m.Atom_Coord, good.Atom_Coord);
        EXPECT_EQ(m.Coordinates_Type, good.Coordinates_Type);
        EXPECT_EQ(out.N_Atoms, 0);
    }
    // Second steps that refuse: no crystal information, too few atoms.
    for (const char *name : {"Zmatrix_to_Fractional", "Spherical_to_Fractional"}) {
        // Both chains end in Cartesian_to_Fractional, which needs a molecule in a crystal. The
        // first step does not, so it succeeds and the failure is reported as (II).
        for (const auto &c : chains(cell)) {
            if (std::string(c.name) != name)
                continue;
            Molecule_Type m = start_of(c.from, cell);
            m.In_Crystal = false;
            const Molecule_Type before = m;
            Molecule_Type out = zmat5();
            init_err_molec();
            c.routine(m, &out);
            EXPECT_EQ(ERR_Molec_Mess,
                      std::string("Error in ") + name + ": Intermediate procedure fail (II)!");
            // The first step had already produced Cartesian coordinates, yet none of that reaches
            // the input, and the output is left empty.
            EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
            EXPECT_EQ(m.Atom_Coord, before.Atom_Coord);
            EXPECT_EQ(out.N_Atoms, 0);
            c.routine(m, nullptr);
            EXPECT_EQ(m.Coordinates_Type, before.Coordinates_Type);
        }
    }
    // Two atoms convert to Cartesian coordinates but are too few for a Z-matrix, so the second
    // step is the one that refuses.
    Molecule_Type two = molecule_of('F', {{0.1f, 0.1f, 0.1f}, {0.3f, 0.1f, 0.1f}});
    two.In_Crystal = true;
    init_err_molec();
    Fractional_to_Zmatrix(two, cell);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Fractional_to_Zmatrix: Intermediate procedure fail (II)!");
    Molecule_Type zs = zmat5();
    // The fourth atom loses its three references, so the Z-matrix cannot be built into Cartesian
    // coordinates and the first step fails.
    zs.Atom_Connect[3] = Ints3{0, 0, 0};
    init_err_molec();
    Zmatrix_to_Spherical(zs);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Zmatrix_to_Spherical: Intermediate procedure fail (I)!");
    // Clears the global flag so that the tests running after this one do not start with it set.
    init_err_molec();
}

TEST(ConvertMolecule, DispatchesAndNeedsACell) {
    const Cell_Type cell = cell_of();
    Molecule_Type m = zmat5();
    Molecule_Type expect = m;
    init_err_molec();
    Zmatrix_to_Fractional(expect, cell);
    // The target may be a whole word, in lower case, or preceded by a blank, as " s" below:
    // "fractional" is taken as 'F'.
    Convert_Molecule(m, "fractional", &cell);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    EXPECT_EQ(m.Coordinates_Type, 'F');
    EXPECT_EQ(m.Atom_Coord, expect.Atom_Coord);
    const Molecule_Type f = m;
    // Leaving fractional coordinates takes a cell. Without one the call sets its message and the
    // molecule stays as it was.
    Convert_Molecule(m, "C");
    EXPECT_EQ(ERR_Molec_Mess, "You need the Cell_Type on this routine");
    EXPECT_EQ(m.Atom_Coord, f.Atom_Coord);
    init_err_molec();
    Convert_Molecule(m, " s", &cell);
    EXPECT_EQ(m.Coordinates_Type, 'S');
    Convert_Molecule(m, "Q", &cell);
    EXPECT_EQ(ERR_Molec_Mess, "Error in Convert_Molecule: unknown coordinates type");
    EXPECT_EQ(m.Coordinates_Type, 'S');
    init_err_molec();
}

// Occupancies, B values, multipliers and codes differ between the fields, so a value copied into
// the wrong place in an atom list shows. The oxygen symbol carries a charge that the chemical
// symbol must not keep.
Molecule_Type water() {
    Molecule_Type m = molecule_of('C', {{0, 0, 0}, {0.96f, 0, 0}, {-0.24f, 0.93f, 0}});
    m.Atom_Symbol = {"O2-", "H", "H"};
    m.Atom_Label = {"O1", "H1", "H2"};
    m.Atom_Z = {8, 1, 1};
    m.Atom_Occ = {1.0f, 0.5f, 0.5f};
    m.Atom_Biso = {1.1f, 2.2f, 3.3f};
    m.Atom_Coord_Mult[1] = Vec3{1, 0, 1};
    m.Atom_Coord_Code[1] = Ints3{4, 0, 5};
    return m;
}

TEST(AtomLists, OneMolecule) {
    const Cell_Type cell = cell_of();
    Atom_List_Type list;
    Molecule_Type m = water();
    // Relabels the same numbers as fractional, so that the target "C" calls for a conversion and
    // hence for the cell that is not given.
    m.Coordinates_Type = 'F';
    init_err_molec();
    Molecule_To_Atom_List(m, list, "C");
    EXPECT_EQ(ERR_Molec_Mess, "You need the Cell_Type on this routine");
    EXPECT_EQ(list.Natoms, 0);
    EXPECT_TRUE(list.Atom.empty());

    for (const char *kind : {"q", "1", " "}) {
        init_err_molec();
        Molecule_To_Atom_List(water(), list, kind);
        EXPECT_EQ(ERR_Molec_Mess, "Error in Molecule_To_Atom_List: unknown coordinates type")
            << kind;
        EXPECT_EQ(list.Natoms, 0);
    }
    // A lower-case target is folded and converts.
    init_err_molec();
    Molecule_To_Atom_List(water(), list, "s");
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    // H1 lies on the x axis at (0.96, 0, 0): its radius is 0.96 and its polar angle, measured from
    // z, is 90 degrees.
    EXPECT_NEAR(list.Atom[1].X[0], 0.96f, 1e-6f);
    EXPECT_NEAR(list.Atom[1].X[1], 90.0f, 1e-4f);

    // A stale flag makes any conversion count as failed.
    ERR_Molec = true;
    Molecule_To_Atom_List(water(), list, "S");
    EXPECT_EQ(list.Natoms, 0);
    // Same kind: no conversion, a stale flag is not looked at.
    ERR_Molec = true;
    Molecule_To_Atom_List(water(), list, "C");
    ASSERT_EQ(list.Natoms, 3);
    init_err_molec();
    // Refers into the list, so it must not be used after the next call that refills the list.
    const auto &h = list.Atom[1];
    EXPECT_EQ(h.Label, "H1");
    EXPECT_EQ(h.Scatt_Symbol, "H");
    // Chemical symbols are two characters wide, with a blank after a one-letter element; "O2-" has
    // lost its charge and become "O ".
    EXPECT_EQ(h.Chem_Symbol, "H ");
    EXPECT_EQ(list.Atom[0].Chem_Symbol, "O ");
    EXPECT_EQ(h.Atomic_Number, 1);
    EXPECT_EQ(h.Mult, 1);
    EXPECT_EQ(h.X, (Vec3{0.96f, 0, 0}));
    EXPECT_EQ(h.X_Multiplier, (Vec3{1, 0, 1}));
    EXPECT_EQ(h.X_Code, (Ints3{4, 0, 5}));
    EXPECT_EQ(h.Occ, 0.5f);
    EXPECT_EQ(h.Biso, 2.2f);
    EXPECT_EQ(h.U_Kind, "none");
    EXPECT_EQ(h.Thermal_Kind, "isotr");
    EXPECT_EQ(h.Wyckoff, ".");

    // Cartesian not in a crystal asked for fractional: the conversion's own message.
    Molecule_To_Atom_List(water(), list, std::nullopt, &cell);
    EXPECT_EQ(ERR_Molec_Mess,
              "Error in Cartesian_to_Fractional: the input molecule haven't crystal information");
    EXPECT_EQ(list.Natoms, 0);
    init_err_molec();
    Molecule_Type inc = water();
    inc.In_Crystal = true;
    Molecule_Type conv = inc;
    Cartesian_to_Fractional(conv, cell);
    Molecule_To_Atom_List(inc, list, "Fractional", &cell);
    ASSERT_EQ(list.Natoms, 3);
    EXPECT_EQ(list.Atom[2].X, conv.Atom_Coord[2]);
    // The conversion works on a copy: the list is fractional while the molecule passed in is still
    // Cartesian.
    EXPECT_EQ(inc.Coordinates_Type, 'C');

    std::string s;
    for (const auto &[label, expected] :
         std::vector<std::pair<std::string, std::string>>{{"FE2+", "Fe"}, {"C1", "C "}}) {
        s.clear();
        // The symbol ends at the digit, and its second letter is put in lower case: "FE2+" gives
        // "Fe", "C1" gives "C ".
        lkrn_scattering_tables::Get_Chem_Symbol(label, s);
        EXPECT_EQ(s, expected);
    }
}

TEST(AtomLists, MolecularCrystal) {
    Molecular_Crystal_Type x;
    x.cell = cell_of();
    x.n_free = 2;
    x.atm.resize(2);
    x.atm[0].Label = "Na1";
    x.atm[1].Label = "Cl1";
    x.n_mol = 2;
    Molecule_Type mol = water();
    mol.In_Crystal = true;
    mol.Coordinates_Type = 'F';
    Molecule_Type outside = water();
    // The first molecule is not in a crystal and is passed over, so the list holds 2 free atoms +
    // 3 of mol = 5, not 8. The free atoms come first, which makes entry 4 the third atom of mol.
    x.mol = {outside, mol};
    Atom_List_Type list;
    init_err_molec();
    Molecular_Crystal_To_Atom_List(x, list);
    ASSERT_FALSE(ERR_Molec) << ERR_Molec_Mess;
    ASSERT_EQ(list.Natoms, 5);
    ASSERT_EQ(list.Atom.size(), 5u);
    EXPECT_EQ(list.Atom[0].Label, "Na1");
    EXPECT_EQ(list.Atom[1].Label, "Cl1");
    EXPECT_EQ(list.Atom[2].Label, "O1");
    EXPECT_EQ(list.Atom[4].X, mol.Atom_Coord[2]);

    // The counts decide, not the vector sizes: mol still holds two molecules here, and atm two
    // atoms when n_free becomes 0 below.
    x.n_mol = 0;
    Molecular_Crystal_To_Atom_List(x, list);
    EXPECT_EQ(list.Natoms, 2);
    x.n_free = 0;
    Molecular_Crystal_To_Atom_List(x, list);
    EXPECT_EQ(list.Natoms, 0);
}

TEST(Formulas, WaterWeightsAndLimits) {
    const auto rows = fixture_rows("formula.txt");
    ASSERT_EQ(rows.size(), 2u);
    // The first row gives the weight of hydrogen and the second that of oxygen, hence twice the
    // first plus the second.
    const float gemmi_water = 2 * num(rows[0][1]) + num(rows[1][1]);

    Atom_List_Type list;
    lkrn_atoms::Allocate_Atom_List(3, list);
    list.Atom[0].Chem_Symbol = "O";
    list.Atom[1].Chem_Symbol = "H";
    list.Atom[2].Chem_Symbol = "H";
    // The length of the string passed in is the width of the result: 12 characters are overwritten
    // by "H2O1" and eight blanks, the 3 of cut keep "H2O", and an empty string grows to fit.
    std::string formula(12, 'x');
    float w = -1.0f;
    Empirical_Formula_Atom_List(list, formula, &w);
    EXPECT_EQ(formula, "H2O1        ");
    // 2 * 1.00797 + 15.9994 = 18.01534, from the weights of the library's own table; the next line
    // compares with the fixture's weights, hence its wider tolerance.
    EXPECT_FLOAT_EQ(w, 2 * 1.00797f + 15.9994f);
    EXPECT_NEAR(w, gemmi_water, 1e-4f);
    // A call that counts atoms releases the element table when it is done.
    EXPECT_TRUE(lkrn_scattering_tables::Chem_Info.empty());

    std::string cut(3, ' ');
    Empirical_Formula_Atom_List(list, cut);
    EXPECT_EQ(cut, "H2O");

    // Symbols are matched whatever their case, so "fe" counts as Fe, while "XX" is no element and
    // is left out. One H and one Fe remain, with H first although Fe precedes it in the alphabet.
    list.Atom[0].Chem_Symbol = "fe";
    list.Atom[2].Chem_Symbol = "XX";
    formula.clear();
    Empirical_Formula_Atom_List(list, formula, &w);
    EXPECT_EQ(formula, "H1Fe1");

    Atom_List_Type many;
    // A count is written in at most five digits. 100000 needs six, so five asterisks stand in its
    // place.
    lkrn_atoms::Allocate_Atom_List(100000, many);
    for (auto &a : many.Atom)
        a.Chem_Symbol = "C";
    formula.clear();
    Empirical_Formula_Atom_List(many, formula);
    EXPECT_EQ(formula, "C*****");

    // An empty container leaves the element table as it was.
    lkrn_scattering_tables::Set_Chem_Info();
    Atom_List_Type none;
    formula = "abc";
    Empirical_Formula_Atom_List(none, formula, &w);
    // The width of three is kept even with nothing to write, and the weight is set to 0 instead of
    // keeping its earlier value.
    EXPECT_EQ(formula, "   ");
    EXPECT_EQ(w, 0.0f);
    EXPECT_FALSE(lkrn_scattering_tables::Chem_Info.empty());
    // This test loaded the table itself, so it also removes it.
    lkrn_scattering_tables::Remove_Chem_Info();
}

TEST(Formulas, MoleculeAndCrystalUseTheChemicalSymbol) {
    Molecule_Type m = water();
    // A leading blank and a charge in the scattering symbol do not change the element counted:
    // still one O.
    m.Atom_Symbol[0] = " O2-";
    std::string formula;
    float w = 0.0f;
    Empirical_Formula_Molecule(m, formula, &w);
    EXPECT_EQ(formula, "H2O1");
    Molecular_Crystal_Type x;
    x.n_free = 1;
    x.atm.resize(1);
    x.atm[0].Chem_Symbol = "Na";
    x.n_mol = 1;
    x.mol = {m}; // not in a crystal: counted all the same
    formula.clear();
    // Free atoms and molecules are added into one formula: H2O1 and Na give 18.01534 + 22.9898 =
    // 41.00514. Unlike the atom list, the formula includes a molecule whose In_Crystal is false.
    Empirical_Formula_Crystal(x, formula, &w);
    EXPECT_EQ(formula, "H2O1Na1");
    EXPECT_NEAR(w, 2 * 1.00797f + 15.9994f + 22.9898f, 1e-3f);
}

} // namespace

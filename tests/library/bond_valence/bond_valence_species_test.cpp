/*
 * Checks how an atom list is turned into numbered species and how the pair tables are then filled
 * for those species. Set_Species_From_Atoms rounds charges, forms the keys and gives each atom its
 * species number; the table builders and the user-line functions use those keys to fill the global
 * BV_Species_Tables. Species must therefore be set before any table is built. Failures are
 * reported through the shared ERR_BVS and ERR_BVS_Mess, which have to be cleared between cases.
 */
#include <gtest/gtest.h>

#include "library/bond_valence_tables/bond_valence_tables.h"
#include "tests/library/bond_valence/bond_valence_test_util.h"

using namespace lkrn_bond_valence;
using bv_test::atom;
using bv_test::list_of;
using lkrn_vec3::Vec3;

namespace {

// Clears the error state first, so ERR_BVS afterwards speaks for this atom list alone. The list is
// returned even when the scan fails, and the caller has to check the flag. Without multip the
// occupancies are taken as given.
BV_Atom_List_Type species_of(const std::vector<lkrn_atoms::Atom_Type> &atoms,
                             std::optional<int> multip = std::nullopt) {
    auto A = list_of(atoms);
    init_err_bvs();
    Set_Species_From_Atoms(A, multip);
    return A;
}

} // namespace

TEST(BondValenceAtomList, InitAndFree) {
    BV_Atom_List_Type A;
    Init_BV_Atom_List(0, A);
    EXPECT_EQ(A.natoms, 0);
    EXPECT_TRUE(A.Atom.empty());
    EXPECT_FLOAT_EQ(A.Tolerance, 20.0f);
    // The tolerance is changed on purpose, so the last check shows that a new Init brings back the
    // default of 20 and does not keep the 5.
    Init_BV_Atom_List(2, A);
    A.Tolerance = 5;
    Free_BV_Atom_List(A);
    Init_BV_Atom_List(5, A);
    EXPECT_EQ(A.Atom.size(), 5u);
    EXPECT_FLOAT_EQ(A.Tolerance, 20.0f);
}

TEST(BondValenceSpecies, KeysCountsAndNumbers) {
    // Charge 2.6 rounds to 3, so both irons share the key FE+3 and only two species result.
    auto A = species_of({atom("Fe1", "Fe", 3.0f), atom("Fe2", "Fe", 2.6f), atom("O1", "O", -2.0f)});
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    EXPECT_EQ(A.Species, (std::vector<std::string>{"FE+3", "O-2 "}));
    EXPECT_EQ(A.N_Cations, 1);
    EXPECT_EQ(A.N_Anions, 1);
    // Ind[0] is the species number counted from 1, while the vectors Species and Radius count from
    // 0: oxygen is species 2 and its radius is Radius[1].
    EXPECT_EQ(A.Atom[0].Ind[0], 1);
    EXPECT_EQ(A.Atom[1].Ind[0], 1);
    EXPECT_EQ(A.Atom[2].Ind[0], 2);
    EXPECT_FLOAT_EQ(A.Radius[1], 1.40f);

    // Sorted by character code of the padded keys; halves round away from zero; charge 0 is a
    // cation.
    A = species_of({atom("Mn", "Mn", 2), atom("Fe", "Fe", 3), atom("Ca", "Ca", 2),
                    atom("B", "B", 2.5f), atom("Ba", "Ba", 2), atom("N", "N", -2.5f),
                    atom("Cl", "Cl", -1)});
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    // Cations come first and anions after them, each group sorted by itself. "B+3 " precedes
    // "BA+2" because '+' has a lower code than 'A'. The charges 2.5 and -2.5 become 3 and -3.
    EXPECT_EQ(A.Species,
              (std::vector<std::string>{"B+3 ", "BA+2", "CA+2", "FE+3", "MN+2", "CL-1", "N-3 "}));
    // Boron was fourth in the input and is species 1; nitrogen was sixth and is species 7. The
    // numbers follow the sorted list, not the input order.
    EXPECT_EQ(A.Atom[3].Ind[0], 1);
    EXPECT_EQ(A.Atom[5].Ind[0], 7);
}

TEST(BondValenceSpecies, CellOccupancies) {
    auto A =
        species_of({atom("A", "Fe", 3, Vec3{}, 4, 0.5f), atom("B", "O", -2, Vec3{}, 2, 0.25f)}, 8);
    // With a general multiplicity of 8 the occupancy is scaled by 8 over the site multiplicity:
    // 0.5 x 8 / 4 = 1 and 0.25 x 8 / 2 = 1. Total_Atoms then adds site multiplicity times
    // occupancy, 4 + 2 = 6.
    EXPECT_FLOAT_EQ(A.Atom[0].Free[0], 1.0f);
    EXPECT_FLOAT_EQ(A.Atom[1].Free[0], 1.0f);
    EXPECT_FLOAT_EQ(A.Total_Atoms, 4 * 1.0f + 2 * 1.0f);
    A = species_of({atom("A", "Fe", 3, Vec3{}, 4, 0.5f), atom("B", "O", -2, Vec3{}, 2, 0.25f)});
    EXPECT_FLOAT_EQ(A.Atom[1].Free[0], 0.25f);
    // Without a general multiplicity nothing is scaled, so the total is 2 + 0.5 = 2.5.
    EXPECT_FLOAT_EQ(A.Total_Atoms, 4 * 0.5f + 2 * 0.25f);
    // La0.785Ca0.215MnO3 in P b n m (8): the shared 4c site first, then Mn (4b), O1 (4c) and
    // O2 (8d) full. Each site's chemical occupancy, whatever the first atom's.
    A = species_of({atom("La", "La", 3, Vec3{}, 4, 0.785f * 4 / 8),
                    atom("Ca", "Ca", 2, Vec3{}, 4, 0.215f * 4 / 8),
                    atom("Mn", "Mn", 3, Vec3{}, 4, 0.5f), atom("O1", "O", -2, Vec3{}, 4, 0.5f),
                    atom("O2", "O", -2, Vec3{}, 8, 1.0f)},
                   8);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    const float chemical[] = {0.785f, 0.215f, 1.0f, 1.0f, 1.0f};
    for (int k = 0; k < 5; ++k)
        EXPECT_FLOAT_EQ(A.Atom[static_cast<std::size_t>(k)].Free[0], chemical[k]) << k;
    // La and Ca share one site and together count as four atoms, so the sum is 3.14 + 0.86 + 4 + 4
    // + 8 = 20.
    EXPECT_FLOAT_EQ(A.Total_Atoms, 4 * 0.785f + 4 * 0.215f + 4 + 4 + 8);
    // A first site partly empty (a vacancy) scales nothing either.
    A = species_of({atom("Li", "Li", 1, Vec3{}, 4, 0.9f * 4 / 8), atom("O", "O", -2, Vec3{}, 8, 1)},
                   8);
    EXPECT_FLOAT_EQ(A.Atom[0].Free[0], 0.9f);
    EXPECT_FLOAT_EQ(A.Atom[1].Free[0], 1.0f);
}

TEST(BondValenceSpecies, Failures) {
    // A charge of 0.3 is refused as no charge although it is not zero, and the error is raised
    // even though the first atom is valid.
    auto A = species_of({atom("Fe1", "Fe", 3), atom("Fe1", "Fe", 0.3f)});
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, " The Atom Fe1                 has not charge");

    // A key has room for one digit of charge, so 10.2 cannot be written as one.
    A = species_of({atom("X", "U", 10.2f)});
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess,
              " The Atom X                   has a charge of ten or more: no species key");

    // Ten elements with six charges each give 60 distinct keys, above the limit of 50.
    std::vector<lkrn_atoms::Atom_Type> many;
    const char *el[] = {"Li", "Na", "K", "Rb", "Cs", "Mg", "Ca", "Sr", "Ba", "Fe"};
    for (const char *e : el)
        for (int v = 1; v <= 6; ++v)
            many.push_back(atom(e, e, static_cast<float>(v)));
    A = species_of(many);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, " Too many species in the atom list (more than 50)");

    // A general multiplicity of 0 is an error and not the same as leaving the argument out. The
    // occupancies and the total stay at 0, so later code must be ready for a total of zero.
    A = species_of({atom("A", "Fe", 3, Vec3{}, 4, 0.5f), atom("B", "O", -2, Vec3{}, 2, 0.25f)}, 0);
    EXPECT_TRUE(ERR_BVS);
    EXPECT_EQ(ERR_BVS_Mess, " The general multiplicity is 0: cell occupancies cannot be formed");
    EXPECT_EQ(A.Atom[1].Free[0], 0.0f);
    EXPECT_EQ(A.Total_Atoms, 0.0f);
}

// An anion without a listed radius is no error at this stage, since a covalent radius takes its
// place. The same C-4 is refused later, when the tables are built.
TEST(BondValenceSpecies, AnionOutsideTheListGetsCovalentRadius) {
    auto A = species_of({atom("Fe1", "Fe", 3), atom("C1", "C", -4)});
    ASSERT_FALSE(ERR_BVS);
    EXPECT_GT(A.Radius[1], 0.5f);
    EXPECT_LT(A.Radius[1], 1.0f);
}

TEST(BondValenceTables, ClassicalPairs) {
    auto A = species_of({atom("Fe1", "Fe", 3), atom("O1", "O", -2)});
    Set_Species_Tables_BVS(A);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    // A reference to the global tables, so it shows the values of the latest build.
    const auto &T = BV_Species_Tables;
    EXPECT_FLOAT_EQ(T.Pair_BV_d0(1, 2), 1.759f);
    // Pairs are stored both ways round, so a lookup need not know which species is the cation.
    // Indices count from 1.
    EXPECT_FLOAT_EQ(T.Pair_BV_d0(2, 1), 1.759f);
    EXPECT_FLOAT_EQ(T.Pair_BV_B0(2, 1), 0.37f);
    EXPECT_EQ(T.Pair_Ref(1, 2), 1);
    EXPECT_EQ(T.Pair_Ref(2, 1), 1);
    EXPECT_FLOAT_EQ(T.Pair_BV_B0(1, 1), 0.37f);
    // The source table is expected to be empty again once the pair values have been taken from it.
    EXPECT_TRUE(lkrn_bond_valence_tables::BVS_Table.empty());
}

TEST(BondValenceTables, BuilderFailures) {
    // The flag bvel selects the builder. Each list passes the species scan, so the message can
    // only come from the table step.
    struct Case {
        std::vector<lkrn_atoms::Atom_Type> atoms;
        bool bvel;
        std::string mess;
    };
    // Two kinds of failure are kept apart: an ion that is not in the list at all, and one such as
    // BI+2 that is known but has no parameters. F-1 fails here with the energy builder.
    const std::vector<Case> cases = {
        {{atom("X", "Xx", 3), atom("O", "O", -2)},
         false,
         " Cation not found on the internal list: XX+3"},
        {{atom("Fe", "Fe", 3), atom("C", "C", -4)},
         false,
         " Anion not found on the internal list: C-4"},
        {{atom("Fe", "Fe", 3), atom("F", "F", -1)},
         true,
         " Anion not found on the internal list: F-1"},
        {{atom("Bi", "Bi", 2), atom("O", "O", -2)},
         false,
         " Bond-valence parameters not transcribed for: BI+2"},
    };
    for (const auto &c : cases) {
        auto A = species_of(c.atoms);
        ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
        if (c.bvel)
            Set_Species_Tables_BVEL(A);
        else
            Set_Species_Tables_BVS(A);
        EXPECT_TRUE(ERR_BVS);
        EXPECT_EQ(ERR_BVS_Mess, c.mess);
    }
    // A list that never went through the species scan has no species, which is reported as an
    // error of its own.
    BV_Atom_List_Type empty;
    init_err_bvs();
    Set_Species_Tables_BVS(empty);
    EXPECT_EQ(ERR_BVS_Mess, " The number of different species is zero, tables cannot be set");
}

TEST(BondValenceTables, UserLines) {
    // A cation the tables lack, named in lower case; numbers in every free form.
    auto A = species_of(
        {atom("X1", "Xx", 3), atom("Fe", "Fe", 3), atom("O1", "O", -2), atom("S1", "S", -2)});
    const auto &T = BV_Species_Tables;
    // The lines cover lower-case keys, a blank line that is skipped, the anion named first, a
    // number ending in a point, and 1.5d2, which reads as 150. The last line leaves out b, which
    // then becomes 0.37, and pairs two cations.
    std::vector<std::string> lines = {"xx+3 O-2 0.5 0.4", "", "S-2 xx+3 5. 1.5d2", "xx+3 FE+3 2.0"};
    // XX+3 alone makes the builder fail, but here the user lines supply its parameters and the
    // build succeeds.
    Set_Species_Tables_BVS(A, static_cast<int>(lines.size()), lines);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    // Species: FE+3 1, XX+3 2, O-2 3, S-2 4.
    EXPECT_FLOAT_EQ(T.Pair_BV_d0(2, 3), 0.5f);
    EXPECT_FLOAT_EQ(T.Pair_BV_B0(3, 2), 0.4f);
    // Reference 0 marks a pair whose values came from a user line.
    EXPECT_EQ(T.Pair_Ref(2, 3), 0);
    EXPECT_FLOAT_EQ(T.Pair_BV_d0(4, 2), 5.0f);
    EXPECT_FLOAT_EQ(T.Pair_BV_B0(2, 4), 150.0f);
    EXPECT_FLOAT_EQ(T.Pair_BV_d0(1, 2), 2.0f);
    EXPECT_FLOAT_EQ(T.Pair_BV_B0(1, 2), 0.37f);

    struct Case {
        std::string line, mess;
    };
    // The messages tell apart a line without a cation, a species the atom list lacks, a missing
    // distance and a malformed number. Each case starts from a cleared state and works on the
    // tables already built above.
    const std::vector<Case> cases = {
        {"O-2 S-2 1.0", "One of the given cations is not found in the atom list"},
        {"XX+3 CL-1 1.0", "The given Cation or Anion cannot be found in the atom list"},
        {"XX+3 O-2", "Cation-Anion D0,b parameters must be provided"},
        {"XX+3 O-2 1.x", "Wrong number in user line: XX+3 O-2 1.x"},
    };
    for (const auto &c : cases) {
        init_err_bvs();
        std::vector<std::string> one = {c.line};
        Set_User_BVS_Params(A, 1, one);
        EXPECT_TRUE(ERR_BVS) << c.line;
        EXPECT_EQ(ERR_BVS_Mess, c.mess);
    }
    init_err_bvs();
    // An energy line needs five numbers after the two species, and this one has three.
    std::vector<std::string> one = {"XX+3 O-2 1 2 3"};
    Set_User_BVEL_Params(A, 1, one);
    EXPECT_EQ(ERR_BVS_Mess, "Cation-Anion {Nc,R0,D0,Rmin,alpha} parameters must be provided");
}

TEST(BondValenceTables, EnergyParameters) {
    auto A = species_of({atom("Fe1", "Fe", 3), atom("O1", "O", -2)});
    Set_Species_Tables_BVEL(A);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    // Taken once before the rebuilds below; as a reference it follows each of them.
    const auto &T = BV_Species_Tables;
    EXPECT_NEAR(T.Pair_D0(1, 2), 1.667f, 5e-4f);
    EXPECT_EQ(T.Pair_Ref(2, 1), 33);

    // Soft mode: rows without their source stop the build, never compute with zeros.
    Set_Species_Tables_BVEL(A, std::nullopt, {}, true);
    EXPECT_EQ(ERR_BVS_Mess, " Bond-valence parameters not transcribed for: FE+3");

    // A positive well depth from the magnitude of the valence product (anions are negative).
    A = species_of({atom("B1", "B", 3), atom("O1", "O", -2)});
    // B+3 and O-2 both have complete soft rows, unlike FE+3 above, and species_of has cleared the
    // error left by that failure.
    Set_Species_Tables_BVEL(A, std::nullopt, {}, true);
    ASSERT_FALSE(ERR_BVS) << ERR_BVS_Mess;
    // By hand from the soft row (R0 1.35761, b 0.385, Nc 3.417, cut-off 4.5) and the ion rows
    // (B+3: valence 3, n 1, softness 0.00903; O-2: -2, 2, 0.14752), main-group form.
    EXPECT_NEAR(T.Pair_Rmin(1, 2), 1.340034f, 2e-5f);
    EXPECT_NEAR(T.Pair_D0(2, 1), 3.378892f, 2e-5f);
    // Alpha is the inverse of b: 1 / 0.385 = 2.597403.
    EXPECT_NEAR(T.Pair_Alpha(1, 2), 2.597403f, 2e-5f);
    EXPECT_FLOAT_EQ(T.Pair_Av_Coord(1, 2), 3.417f);
    EXPECT_FLOAT_EQ(T.Pair_Rcutoff(1, 2), 4.5f);
}

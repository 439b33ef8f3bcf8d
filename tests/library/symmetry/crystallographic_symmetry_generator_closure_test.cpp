// Closure of generators, generator checks and symbols, fixed operator lists and Hall
// symbols of worked operator sets.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"

namespace sym = lkrn_crystallographic_symmetry;

namespace {

// Puts operator texts through the routes that make a group of them and checks the lattice, centre,
// operators, symbols and messages that result. close reads generators into arrays of 48 slots and
// lets get_so_from_gener replace them with the closed set, gathered in a Closed. Other tests use
// Set_SpaceGroup, where "GEN" closes the list and "FIX" takes it as complete, or call the checker
// and the symbol writers directly. The globals ERR_Symm, ERR_Symm_Mess and Lat_Count describe the
// latest call, so they are checked before the next one.
struct Closed {
    int system = 0, centre = 0, lattice = 0, n = 0, ngen = 0;
    std::string bravais, letter;
    sym::Vec3f coords{};
    std::vector<std::string> ops;
    std::vector<sym::Vec3f> vectors;
};

// c.n goes in as the number of generators and comes back as the number of operators kept. The
// arrays are not grown, so gens may hold at most 48 texts.
Closed close(const std::vector<std::string> &gens) {
    std::array<sym::Rot3, 48> r{};
    std::array<sym::Vec3f, 48> t{};
    for (std::size_t i = 0; i < gens.size(); ++i)
        sym::read_xsym(gens[i], 1, r[i], &t[i]);
    Closed c;
    c.n = static_cast<int>(gens.size());
    int nv = 0;
    // Called after the texts are read and before the closure, so that the error state seen by the
    // tests belongs to the closure.
    sym::init_err_symm();
    sym::get_so_from_gener(c.system, c.centre, c.lattice, c.n, r, t, c.bravais, c.coords, c.ngen,
                           c.letter, &nv, &c.vectors);
    for (int i = 0; i < c.n; ++i)
        c.ops.push_back(sym::get_symsymbi(r[i], t[i]));
    return c;
}

TEST(GeneratorClosure, WorkedGeneratorSets) {
    // The closed set has eight operators. The centring goes into the letter C and the inversion
    // into centre 2, which leaves two operators and one generator to report.
    Closed c = close({"-x,-y,z", "x+1/2,y+1/2,z", "-x,-y,-z"});
    EXPECT_EQ(c.letter, "C");
    EXPECT_EQ(c.lattice, 4);
    EXPECT_EQ(c.centre, 2);
    EXPECT_EQ(c.ngen, 1);
    EXPECT_EQ(c.ops, (std::vector<std::string>{"x,y,z", "-x,-y,z"}));
    EXPECT_EQ(c.system, 2);
    EXPECT_EQ(c.bravais, "mC");
    // The list of vectors leaves out the zero vector while Lat_Count includes it, hence 1 here and
    // 2 below.
    ASSERT_EQ(c.vectors.size(), 1u);
    EXPECT_EQ(sym::Lat_Count, 2);

    c = close({"-y,x,z"});
    EXPECT_EQ(c.ops, (std::vector<std::string>{"x,y,z", "-y,x,z", "-x,-y,z", "y,-x,z"}));
    EXPECT_EQ(c.bravais, "tP");

    // the closure holds -1: one operator of each pair is delivered
    c = close({"y,-x+y,-z"});
    // The square of the generator is the three-fold -x+y,-x,z and its cube is -x,-y,-z. Six
    // operators close, and three remain once the inversion is split off.
    EXPECT_EQ(c.n, 3);
    EXPECT_EQ(c.centre, 2);
    EXPECT_EQ(c.bravais, "hP");
    for (const std::string &a : c.ops)
        for (const std::string &b : c.ops) {
            sym::Rot3 ra{}, rb{};
            sym::read_xsym(a, 1, ra);
            sym::read_xsym(b, 1, rb);
            EXPECT_NE(ra, -rb) << a << " and " << b;
        }

    c = close({"-x,-y,z", "x,y,-z"}); // opposite rotations, equal translations
    // The product of the two generators is -x,-y,-z with no translation, so the centre is at the
    // origin though no inversion was given.
    EXPECT_EQ(c.centre, 2);
    EXPECT_EQ(c.n, 2);

    c = close({"-x,-y,z", "x,y,-z+1/2"}); // the inversion at (0,0,1/4)
    // Here the product is -x,-y,-z+1/2. Its fixed point has z = 1/4, which is reported as centre 0
    // with coordinates.
    EXPECT_EQ(c.centre, 0);
    EXPECT_EQ(c.coords, (sym::Vec3f{0, 0, 0.25f}));
}

TEST(GeneratorClosure, CentringFromTheClosedSetOfTranslations) {
    // count includes the lattice point at the origin, so a primitive cell would have 1.
    struct Case {
        std::vector<std::string> gens;
        std::string letter;
        int count; // lattice points per cell
    };
    // Sums are reduced to the cell before they are compared: (0,1/2,1/2) + (1/2,0,1/2) gives
    // (1/2,1/2,1), the same as (1/2,1/2,0), so two generators make the four points of F. Closed
    // sets that fit no conventional letter are given as Z.
    const Case cases[] = {
        // equal rotations leave their translations' difference (1/2,1/2,0)
        {{"-x,-y,z+1/2", "-x+1/2,-y+1/2,z+1/2"}, "C", 2},
        // I+A and C+I close to four lattice points that no conventional letter names
        {{"x+1/2,y+1/2,z+1/2", "x,y+1/2,z+1/2"}, "Z", 4},
        {{"x+1/2,y+1/2,z", "x+1/2,y+1/2,z+1/2"}, "Z", 4},
        {{"x,y+1/2,z+1/2", "x+1/2,y,z+1/2"}, "F", 4},
        {{"-x,-y,z+1/4", "-x,-y,z+3/4"}, "Z", 2}, // and a two-fold whose square is c/2
        {{"x-1/2,y-1/2,z"}, "C", 2},              // unreduced translation
        {{"x+1/2,y+1/2,z+1"}, "C", 2},
        {{"x+2/3,y+1/3,z+1/3"}, "R", 3},
        {{"x+1/2,y,z"}, "Z", 2},
        {{"x+1/3,y,z", "-x,-y,z"}, "Z", 3},
    };
    for (const Case &k : cases) {
        Closed c = close(k.gens);
        EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
        EXPECT_EQ(c.letter, k.letter) << k.gens[0];
        EXPECT_EQ(sym::Lat_Count, k.count) << k.gens[0];
    }
    // the difference (1/2,1/2,0), with the c/2 that the square of the c/4 two-fold adds
    Closed q = close({"-x,-y,z+1/4", "-x+1/2,-y+1/2,z+1/4"});
    // The two generators differ only by a centring vector, so they count as one.
    EXPECT_EQ(q.ngen, 1);
    EXPECT_EQ(q.vectors,
              (std::vector<sym::Vec3f>{{0, 0, 0.5f}, {0.5f, 0.5f, 0}, {0.5f, 0.5f, 0.5f}}));
    // an R-centred closure keeps no operator that differs from another by a centring vector
    Closed r = close({"x+2/3,y+1/3,z+1/3", "-y,x-y,z+2/3"});
    // Nine operators close in the cell; divided among three lattice points they leave three.
    EXPECT_EQ(r.n, 3);
}

TEST(GeneratorClosure, GroupsBeyondAnySpaceGroupFail) {
    Closed c = close({"x+y,y,z"}); // infinite order
    EXPECT_TRUE(sym::ERR_Symm);
    // The powers are x+ky,y,z and never return to the identity, so the closure can end only by
    // filling its table. Just the fixed start of the message is compared.
    EXPECT_EQ(sym::ERR_Symm_Mess.substr(0, 34), " Dimension of Table exceeded (II):");
}

TEST(GeneratorChecks, KindsAndFailures) {
    struct Case {
        const char *gen;
        bool valid;
        const char *kind;
    };
    // The checker looks at the matrix alone. x+y,y,z has determinant 1 and trace 3, like the
    // identity, so it passes with kind "1" although the closure above refuses it. x+y,x-y,z has
    // determinant -2 and gets no kind.
    const Case cases[] = {
        {"-x+1/2,y,-z+1/2", true, "2 or 21  [undet. loc.]"},
        {"x,y,-z", true, "m or g  [undet. loc.]"},
        {"-y,x,z+1/4", true, "4 or 41,42...  [undet. loc.]"},
        {"-x,-y,-z", true, "-1  [undet. loc.]"},
        {"1/2-x,y,z", true, "m or g  [undet. loc.]"},
        {"x+y,y,z", true, "1  [undet. loc.]"},
        {"x+y,x-y,z", false, "  [undet. loc.]"},
    };
    for (const Case &c : cases) {
        bool valid = false;
        std::string kind;
        sym::check_generator(c.gen, valid, &kind);
        EXPECT_EQ(valid, c.valid) << c.gen;
        EXPECT_EQ(kind, c.kind) << c.gen;
    }
    // Starts as true so that the check below proves the call itself sets it to false.
    bool valid = true;
    sym::check_generator("x/2,y,z", valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(sym::ERR_Symm_Mess,
              "The matrix corresponding to a generator has non-integer values!");
    sym::check_generator("x+y,x-y,z", valid);
    EXPECT_EQ(sym::ERR_Symm_Mess, "The matrix corresponding to a generator has a determinant "
                                  "with absolute value different of 1.0");
}

TEST(GeneratorSymbols, LatticeInversionAndElements) {
    std::string s;
    std::vector<std::string> g{"x+1/2,y+1/2,z", "-x,-y,z"};
    sym::get_gensymb_from_gener(g, 2, s);
    // The pure translation becomes the lattice letter and does not appear as an element of its
    // own.
    EXPECT_EQ(s.substr(0, 2), "C ");
    // A first entry that is a lattice letter, with or without a minus, is a prefix and not an
    // operator, yet it is included in the count of 2.
    g = {"-I", "-x,-y,z"};
    sym::get_gensymb_from_gener(g, 2, s);
    EXPECT_EQ(s.substr(0, 3), "-I ");
    g = {"P", "-x+1/2,-y,-z"};
    sym::get_gensymb_from_gener(g, 2, s);
    // The inversion is written with its location, half of its translation: 1/2 along a puts it at
    // 1/4.
    EXPECT_EQ(s, "P -1(1/4,0,0)");
    g = {"-x+1/2,-y,-z", "-x,-y,z"}; // no prefix: the lattice still leads
    sym::get_gensymb_from_gener(g, 2, s);
    // The two-fold comes before the inversion although it was given second, so the order of the
    // symbol is not the order of the input.
    EXPECT_EQ(s, "P 2 -1(1/4,0,0)");
    // capitals in the first operator are no lattice prefix
    g = {"X,Y,-Z", "-X,-Y,Z"};
    sym::get_gensymb_from_gener(g, 2, s);
    EXPECT_EQ(s.substr(0, 2), "P ");
    EXPECT_NE(s.find(' ', 2), std::string::npos); // two element symbols follow
}

TEST(FixedOperators, LatticeCentreAndClasses) {
    std::vector<std::string> ops{"x,y,z", "-x,-y,-z"};
    sym::Space_Group_Type g;
    // "FIX" adds no operators of its own, so the identity and the inversion must both be in the
    // list. The inversion is then expressed by Centre_Kind, while Multiplicity still counts both.
    sym::Set_SpaceGroup(" ", g, &ops, 2, "FIX");
    ASSERT_FALSE(sym::ERR_Symm);
    EXPECT_EQ(g.Centre_Kind, 2);
    EXPECT_EQ(g.Multiplicity, 2);
    EXPECT_EQ(g.Num_Generators, 1);
    EXPECT_EQ(g.Laue_Class, "-1");
    EXPECT_EQ(g.Crystal_System, "Triclinic");

    // an inversion off the origin: the symbol after Gen(-1) is the inversion given
    ops = {"x,y,z", "-x+1/2,-y,-z"};
    sym::Set_SpaceGroup(" ", g, &ops, 2, "FIX");
    EXPECT_EQ(g.Centre_Kind, 0);
    // The fixed point of -x+1/2 is x = 1/4.
    EXPECT_EQ(g.Centre_Coords, (sym::Vec3f{0.25f, 0, 0}));
    EXPECT_NE(g.Centre_Text.find("Gen(-1):-x+1/2,-y,-z"), std::string::npos) << g.Centre_Text;

    // I and A marked (no whole group): the letter comes from the translations alone
    const std::vector<sym::Rot3> rots(3, sym::Rot3::identity());
    const std::vector<sym::Vec3f> trs{{0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0.5f, 0.5f}};
    int system = 0, centre = 1, lattice = 0;
    std::string bravais;
    sym::Vec3f coords{};
    char letter = ' ';
    // Called directly because Set_SpaceGroup refuses a list that does not close. The sum of the
    // two translations, reduced to the cell, is (1/2,0,0), which brings the lattice points to the
    // 4 checked below.
    sym::get_so_from_fix(system, centre, lattice, 3, rots, trs, bravais, coords, letter);
    EXPECT_EQ(letter, 'Z');
    EXPECT_EQ(lattice, 8);
    EXPECT_EQ(sym::Lat_Count, 4);

    ops = {"x,y,z", "x+1/2,y+1/2,z+1"};
    sym::Set_SpaceGroup(" ", g, &ops, 2, "FIX");
    // The whole cell in z+1 is dropped before the letter is chosen, so this is C and not Z.
    EXPECT_EQ(g.Lattice_Letter, 'C');

    ops = {"x,y,z", "x+1/2,y+1/2,z"};
    sym::Set_SpaceGroup("C", g, &ops, 2, "FIX"); // the letter given is taken as it is
    EXPECT_EQ(g.Lattice_Letter, 'C');
    EXPECT_EQ(g.Num_Centring, 2);
    sym::Set_SpaceGroup("Z", g, &ops, 2, "FIX"); // Z takes the translations given
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(g.Lattice_Letter, 'Z');
    EXPECT_EQ(g.Num_Centring, 2);
}

TEST(HallFromOperators, WorkedSets) {
    struct Case {
        const char *symbol; // group built by its symbol
        const char *hall;
    };
    // The first character is part of the result: "-" for an inversion at the origin, otherwise a
    // blank. That is why "P n n n:1", whose centre is off the origin, begins with a blank and ends
    // in -1n.
    const Case cases[] = {
        {"P 1", " P 1"},
        {"P -1", "-P 1"},
        {"P 1 21/c 1", "-P 2ybc"},
        {"C 1 2/c 1", "-C 2yc"},
        {"P -4 m 2", " P -4 -2"},
        {"P 2 3", " P 2 2 3"},
        {"P 4 3 2", " P 4 2 3"},
        {"F m -3 m", "-F 4 2 3"},
        {"P 6/m m m", "-P 6 2"},
        {"P 3 1 2", " P 3 2"},
        {"P 4/m m m", "-P 4 2"},
        {"R 3 2:R", " P 3* 2"},
        {"P n n n:1", " P 2 2 -1n"},
        {"P 65", " P 65"},
        {"P 42/n:1", " P 4n -1n"},
    };
    for (const Case &c : cases) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(c.symbol, g);
        ASSERT_FALSE(sym::ERR_Symm) << c.symbol;
        // Saved beforehand because g itself is handed to the writer, which must leave the number
        // as the symbol set it.
        const int number = g.Number;
        std::string text;
        sym::get_hallsymb_from_gener(g, &text);
        EXPECT_FALSE(sym::ERR_Symm) << c.symbol;
        EXPECT_EQ(text, c.hall) << c.symbol;
        EXPECT_EQ(g.Number, number) << c.symbol;
    }
    // an inversion centre given with negative coordinates
    sym::Space_Group_Type nnn;
    sym::Set_SpaceGroup("P n n n:1", nnn);
    // Doubling -1/4 gives the translation -1/2, which equals 1/2 modulo the cell, so the letter is
    // still n.
    nnn.Centre_Coords = {-0.25f, -0.25f, -0.25f};
    std::string t;
    sym::get_hallsymb_from_gener(nnn, &t);
    EXPECT_EQ(t, " P 2 2 -1n");
    EXPECT_EQ(nnn.Number, 48);
    // user generators that match no table entry
    std::vector<std::string> gens{"z,x,y", "-y,-x,-z"};
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(" ", g, &gens, 2, "GEN");
    // z,x,y is the three-fold along the body diagonal and -y,-x,-z a two-fold across it. This is
    // the Hall symbol listed above for "R 3 2:R", and the group number follows although the
    // generators were given by hand.
    EXPECT_EQ(g.Hall_Symbol, " P 3* 2");
    EXPECT_EQ(g.Number, 155);
}

TEST(OperatorRoutes, FailuresKeepTheirMessages) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("Q 9", g, nullptr, std::nullopt, "ITC");
    EXPECT_EQ(sym::ERR_Symm_Mess,
              " Problems in SpaceGroup: Q 9 => the HM symbol or the number is incorrect");
    EXPECT_EQ(g.Multiplicity, 0);
    std::vector<std::string> gens{"-x,-y,z", "x+y,x-y,z"};
    sym::Set_SpaceGroup(" ", g, &gens, 2, "GEN");
    EXPECT_EQ(sym::ERR_Symm_Mess, "The matrix corresponding to a generator has a determinant "
                                  "with absolute value different of 1.0");
    // The first generator is valid and the second has determinant -2; nothing built from the first
    // may remain in the group.
    EXPECT_TRUE(g.SymOp.empty());
    // without a mode, generators make a GEN construction
    gens = {"-x,-y,z", "x,y,-z"};
    sym::Set_SpaceGroup("", g, &gens, 2);
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    // A two-fold along c and a mirror perpendicular to it make 2/m on a primitive lattice, which
    // is group 10.
    EXPECT_EQ(g.Number, 10);
    EXPECT_EQ(g.Setting_Type, "Non-Conventional (user-given operators)");
    EXPECT_FALSE(g.Gen_Hall_Symbol.empty());
}

} // namespace

// A complete list that is no proper group is refused by name, never built as a wrong group.
TEST(FixedOperators, RefusedLists) {
    // message is compared in full, so the operator numbers in it matter; they count from 1 in the
    // order given.
    struct Case {
        std::vector<std::string> ops;
        const char *message;
    };
    // Operators are compared modulo whole cells, so x+1,y,z repeats the identity. In the first
    // list -x,-y,z times x,-y,-z gives -x,y,-z, which is absent; in the list with z+1/3 the square
    // of operator 2 is x,y,z+2/3. A slash with nothing after it is reported like a zero
    // denominator.
    const Case cases[] = {
        {{"x,y,z", "-x,-y,z", "x,-y,-z"},
         " The operators given do not form a group: the product of operators 2 and 3 is not in "
         "the list"},
        {{"-x,-y,-z", "-x,-y,z"},
         " The operators given do not form a group: no identity operator "
         "(x,y,z)"},
        {{"x,y,z", "x+1,y,z"},
         " The operators given do not form a group: operator 2 (x+1,y,z) "
         "repeats operator 1 (x,y,z)"},
        {{"x,y,z", "-x,-y,-z", "-x+1,-y,-z"},
         " The operators given do not form a group: operator 3 (-x+1,-y,-z) repeats operator 2 "
         "(-x,-y,-z)"},
        {{"x,y,z", "-x,-y,z+1/3"},
         " The operators given do not form a group: the product of "
         "operators 2 and 2 is not in the list"},
        {{"x,y,z,w"}, " Wrong operator (more than three components): x,y,z,w"},
        {{"x,y,z", "-x,-y,-z,"}, " Wrong operator (more than three components): -x,-y,-z,"},
        {{"x,y,z+1/0"}, " Wrong operator (zero denominator): x,y,z+1/0"},
        {{"x,y,z", "x+1/,y,z"}, " Wrong operator (zero denominator): x+1/,y,z"},
        {{"x,y,z", "2x,y,z"}, " Wrong operator (determinant not +1 or -1): 2x,y,z"},
        {{"x,y,z", "x,x,z"}, " The above operator is wrong: x,x,z"}, // the reader's own message
    };
    for (const Case &c : cases) {
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup(" ", g, &c.ops, static_cast<int>(c.ops.size()), "FIX");
        EXPECT_TRUE(sym::ERR_Symm) << c.message;
        EXPECT_EQ(sym::ERR_Symm_Mess, c.message);
        // A refusal must leave no operators behind, so that a caller who misses the flag does not
        // go on with part of a group.
        EXPECT_TRUE(g.SymOp.empty()) << c.message;
    }
    // translations equal modulo the lattice and products leaving the cell still close
    const std::vector<std::string> ops{"x,y,z", "-x,-y+1,z+1/2", "x+1/2,y+1/2,z",
                                       "-x+1/2,-y-1/2,z-1/2"};
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(" ", g, &ops, 4, "FIX");
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(g.Multiplicity, 4);
    // Closure is tested modulo the cell, but the texts are kept as given: -y+1 and z-1/2 are not
    // reduced and the order does not change.
    EXPECT_EQ(g.SymopSymb, ops);
}

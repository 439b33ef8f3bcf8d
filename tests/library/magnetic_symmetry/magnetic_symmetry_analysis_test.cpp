// Canonical form of magnetic groups given by their full operator lists, the builder's
// checks and completion stage, and orbits.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "library/foundation/math_3D.h"
#include "library/magnetic_symmetry/magnetic_symmetry.h"
#include "library/magnetic_symmetry/magnetic_symmetry_detail.h"
#include "tests/library/magnetic_symmetry/magnetic_spglib_fixture.h"

namespace ms = lkrn_magnetic_symmetry;
namespace sym = lkrn_crystallographic_symmetry;
using magnetic_test::op_key;
using magnetic_test::Op_Key;
using ms::Vec3f;

namespace {

// The group as a magnetic CIF would hand it over: every operator, identity first.
ms::Magnetic_Space_Group_Type from_spglib(const magnetic_test::Spglib_Group &s) {
    ms::Magnetic_Space_Group_Type g;
    // A local copy, because the rotate below reorders the operators and the source group is a
    // const reference into the shared table.
    std::vector<magnetic_test::Spglib_Op> ops = s.ops;
    const sym::Rot3 I{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // Exact comparison is enough here, since translations are held as integer twelfths. The sign
    // test matters for grey groups, where time reversal alone has the same R and the same zero
    // translation as the identity but sign -1.
    const auto id = std::find_if(ops.begin(), ops.end(), [&](const auto &o) {
        return o.R == I && o.t12 == std::array<int, 3>{} && o.sign == 1;
    });
    EXPECT_NE(id, ops.end());
    // Moves the identity to the front and shifts the operators that stood before it back by one,
    // so the rest keep their relative order.
    std::rotate(ops.begin(), id, id + 1);
    for (const auto &o : ops) {
        // Twelfths become fractions of the cell: t12 = 6 gives 0.5 and t12 = 3 gives 0.25.
        ms::Symmetry_Operator_Type op{o.R, {o.t12[0] / 12.0f, o.t12[1] / 12.0f, o.t12[2] / 12.0f}};
        g.SymOp.push_back(op);
        // A moment is an axial vector, so its matrix is sign * det(R) * R. The plain inversion (R
        // = -I, det = -1, sign = 1) therefore leaves a moment alone with matrix I, while the
        // primed inversion (sign = -1) gives -I and flips it.
        g.MSymOp.push_back(
            {o.R * (o.sign * lkrn_math_3d::determ_a_i(o.R)), static_cast<float>(o.sign)});
    }
    g.Multip = static_cast<int>(ops.size());
    // The texts are sized but left blank; the database test later expects the analysis to have
    // written them.
    g.SymopSymb.resize(ops.size());
    g.MSymopSymb.resize(ops.size());
    return g;
}

// Reduces a group to a collection of keys that ignores operator order but keeps duplicates, so two
// groups compare equal exactly when one list is a reordering of the other. Phase holds the
// time-reversal sign as a float and is rounded back to an integer for the key.
std::multiset<Op_Key> operator_keys(const ms::Magnetic_Space_Group_Type &g) {
    std::multiset<Op_Key> s;
    for (int i = 0; i < g.Multip; ++i)
        s.insert(op_key(g.SymOp[i].Rot, g.SymOp[i].Tr,
                        static_cast<int>(std::lround(g.MSymOp[i].Phase))));
    return s;
}

// Database numbers count from 1 and the table from 0. The checked at() turns a number outside the
// table into an exception instead of a stray read.
const magnetic_test::Spglib_Group &uni(int n) {
    return magnetic_test::spglib_groups().at(static_cast<std::size_t>(n - 1));
}

} // namespace

// Feeds the full operator list of each database group through the analysis and checks the result
// by rules that need no stored answers: the operators are only reordered, the counts multiply back
// to the multiplicity, and each moment matrix follows from its rotation and sign.
TEST(AnalyseMagneticGroup, RecoversEveryTypeOfTheDatabase) {
    const auto &groups = magnetic_test::spglib_groups();
    // Pins the table size, so that a table cut short cannot pass by offering fewer groups.
    ASSERT_EQ(groups.size(), 1651u);
    // The analysis reports a multiplicity it cannot recover on standard output, so the empty
    // capture checked after the loop shows that no group led to such a message.
    testing::internal::CaptureStdout();
    for (const auto &s : groups) {
        auto g = from_spglib(s);
        // Taken before the call, because the analysis rewrites g in place.
        const auto input = operator_keys(g);
        ms::Analyse_Magnetic_Group(g);
        ASSERT_EQ(operator_keys(g), input) << s.uni << " " << s.bns;
        // Grey groups are type 2 in the database but come out as type 4, because time reversal
        // alone is treated as an anti-translation by the zero vector; row 540 of NamedCases shows
        // this.
        EXPECT_EQ(g.MagType, s.type == 2 ? 4 : s.type) << s.uni;
        // NumOps excludes the centre and the translations, so the whole group is NumOps * Centred
        // * (lattice translations + anti-translations). For number 548 that is 4 * 2 * (1 + 1) =
        // 16.
        const int base = g.NumOps * g.Centred;
        EXPECT_EQ(base * (g.Num_Lat + g.Num_aLat), g.Multip) << s.uni;
        // the canonical order: identity first, Rot = sign det(R) R, the texts written
        EXPECT_EQ(g.SymopSymb[0], "x,y,z") << s.uni;
        for (int i = 0; i < g.Multip; ++i) {
            const auto &R = g.SymOp[i].Rot;
            EXPECT_EQ(g.MSymOp[i].Rot,
                      R * (static_cast<int>(g.MSymOp[i].Phase) * lkrn_math_3d::determ_a_i(R)))
                << s.uni << " op " << i + 1;
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST(AnalyseMagneticGroup, NamedCases) {
    // One row holds the database number and the expected canonical description; anti is compared
    // only in rows with one anti-translation.
    struct Case {
        int uni;
        int magtype, numops, centred, num_alat;
        Vec3f anti;
        const char *centre;
    };
    // In P-1' the inversion occurs only combined with time reversal, so it does not count as a
    // centre: Centred stays 1 and both operators remain in NumOps. In the grey group the one
    // anti-translation is the zero vector.
    const Case cases[] = {
        {548, 4, 4, 2, 1, {0.5f, 0, 0}, "Centric (-1 at origin)"}, // 62.450
        {540, 4, 4, 2, 1, {0, 0, 0}, "Centric (-1 at origin)"},    // grey 62.442
        {6, 3, 2, 1, 0, {}, "Acentric"},                           // P-1'
        {7, 4, 1, 2, 1, {0, 0, 0.5f}, "Centric (-1 at origin)"},   // P-1 with an anti-translation
        {546, 3, 4, 2, 0, {}, "Centric (-1 at origin)"},           // Pn'ma'
    };
    for (const auto &c : cases) {
        auto g = from_spglib(uni(c.uni));
        ms::Analyse_Magnetic_Group(g);
        EXPECT_EQ(g.MagType, c.magtype) << c.uni;
        EXPECT_EQ(g.NumOps, c.numops) << c.uni;
        EXPECT_EQ(g.Centred, c.centred) << c.uni;
        EXPECT_EQ(g.Centre, c.centre) << c.uni;
        // Fatal on mismatch, since the next check reads aLatt_trans[0] on the strength of this
        // count.
        ASSERT_EQ(g.Num_aLat, c.num_alat) << c.uni;
        if (c.num_alat == 1) {
            EXPECT_EQ(g.aLatt_trans[0], c.anti) << c.uni;
        }
        EXPECT_EQ(g.Num_Lat, 1) << c.uni;
        EXPECT_EQ(g.mcif, false) << c.uni; // left alone
    }
}

TEST(AnalyseMagneticGroup, InversionAwayFromTheOriginAndLatticeDuplicates) {
    ms::Magnetic_Space_Group_Type g;
    const sym::Rot3 I{1, 0, 0, 0, 1, 0, 0, 0, 1};
    // P-1 with its centre at (1/4,0,0): the inversion (-1 | 1/2,0,0)
    g.SymOp = {{I, {0, 0, 0}}, {-I, {0.5f, 0, 0}}};
    // Both moment matrices are I: an unprimed inversion does not turn an axial vector.
    g.MSymOp = {{I, 1.0f}, {I, 1.0f}};
    g.Multip = 2;
    ms::Analyse_Magnetic_Group(g);
    // Only an inversion with zero translation is folded into Centred. This one carries (1/2,0,0),
    // so it stays an ordinary operator and NumOps equals the full multiplicity of 2.
    EXPECT_EQ(g.Centred, 1);
    EXPECT_EQ(g.Centre, "Acentric");
    EXPECT_EQ(g.NumOps, 2);
    EXPECT_EQ(g.MagType, 1);
    EXPECT_EQ(g.SymopSymb[1], "-x+1/2,-y,-z");
    EXPECT_EQ(g.MSymopSymb[1], "mx,my,mz");

    // operators differing by (1,0,0) are one and the same
    const sym::Rot3 two{-1, 0, 0, 0, -1, 0, 0, 0, 1};
    // Clears the result of the first half, so that no counts or texts from P-1 can leak into this
    // case.
    g = {};
    // The third entry repeats the two-fold shifted by a whole cell. Multip says 3, but just two
    // operators are distinct, so the recovered count of 2 disagrees with it and the message is
    // printed.
    g.SymOp = {{I, {0, 0, 0}}, {two, {0, 0, 0}}, {two, {1, 0, 0}}};
    g.MSymOp = {{I, 1.0f}, {two, 1.0f}, {two, 1.0f}};
    g.Multip = 3;
    testing::internal::CaptureStdout();
    ms::Analyse_Magnetic_Group(g);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(g.NumOps, 2);
    // Only the fixed head of the message is matched; whatever value is printed after it is left
    // open.
    EXPECT_NE(out.find("  Problem! the multiplicity has not been recovered, value of ng="),
              std::string::npos);
}

// Checks the lookup of a translation among listed vectors, where vectors that differ by whole
// cells count as the same.
TEST(AnalyseMagneticGroup, ListedTranslations) {
    const std::vector<Vec3f> list = {{0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}};
    // n limits the search to the first n entries of the list. index is the expected output: the
    // position counted from 1, or 0 both for a pure lattice vector and for a miss, so listed is
    // needed to tell these two apart.
    struct Case {
        Vec3f v;
        int n;
        bool listed;
        int index;
    };
    // (0,-0.5,1.5) reduces to (0,0.5,0.5), entry 2, and is missed when n is 1. (0.5,0,0.5) is the
    // sum of the two entries up to a whole cell and still counts as unlisted, because sums are not
    // formed. The last row needs a small tolerance.
    const Case cases[] = {
        {{1, -2, 0}, 0, true, 0},       {{0.5f, 0.5f, 0}, 2, true, 1},
        {{0, -0.5f, 1.5f}, 2, true, 2}, {{0, -0.5f, 1.5f}, 1, false, 0},
        {{0.5f, 0, 0.5f}, 2, false, 0}, {{0.500001f, 1.5f, 0}, 2, true, 1},
    };
    for (const auto &c : cases) {
        // Starts at -1, a value no row expects, so a miss passes only if the call itself writes 0.
        int index = -1;
        EXPECT_EQ(ms::Is_Listed_Translation(c.v, list, c.n, index), c.listed);
        EXPECT_EQ(index, c.index);
    }
}

TEST(AnalyseMagneticGroup, Orbit) {
    auto g = from_spglib(uni(546)); // Pn'ma'
    ms::Analyse_Magnetic_Group(g);
    int mult = 0;
    std::vector<Vec3f> orb;
    std::vector<int> ptr;
    // x = 1.1 lies outside the cell on purpose: the first orbit point must be the input as given,
    // while the others are folded into [0,1). ptr receives operator numbers counted from 1.
    ms::Magnetic_Group_Orbit({1.1f, 0.25f, 0.3f}, g, mult, orb, &ptr);
    EXPECT_EQ(mult, 4); // 4c: on the mirror
    EXPECT_EQ(orb[0], (Vec3f{1.1f, 0.25f, 0.3f}));
    EXPECT_EQ(ptr[0], 1);
    for (int i = 1; i < mult; ++i)
        for (int c = 0; c < 3; ++c) {
            EXPECT_GE(orb[i][c], 0.0f);
            EXPECT_LT(orb[i][c], 1.0f);
        }
    // A general position gives one point for each of the 8 operators. The pointer list is
    // optional, and orb still holds the previous orbit, which the call has to replace.
    ms::Magnetic_Group_Orbit({0.1f, 0.2f, 0.3f}, g, mult, orb);
    EXPECT_EQ(mult, 8);
}

TEST(SetMagneticSpaceGroup, ModeChecks) {
    const std::vector<std::string> gen = {"x,y,z"};
    // A null message marks a mode that must be accepted. The two flags say whether the generator
    // list and its count are passed.
    struct Case {
        const char *mode;
        bool with_gen, with_ngen;
        const char *message;
    };
    // Modes are matched without regard to case but as whole words, so a trailing X or a leading
    // blank is refused. The generator mode needs both the list and the count; leaving out either
    // gives the same message.
    const Case cases[] = {
        {"BNSN", false, false, nullptr},
        {"number", false, false, nullptr},
        {"OGS", false, false, nullptr},
        {"gen", true, true, nullptr},
        {"FIX", true, true, nullptr},
        {"gen", false, true, " Generators should be provided in GEN calling Set_SpaceGroup"},
        {"GEN", true, false, " Generators should be provided in GEN calling Set_SpaceGroup"},
        {"FIX", false, false, " Generators should be provided if FIX option is Used"},
        {"NUMBERX", false, false, " Problems in MSpG"},
        {" NUMBER", false, false, " Problems in MSpG"},
    };
    for (const auto &c : cases) {
        ms::ERR_MagSym = true; // the builder clears the pair
        ms::Magnetic_Space_Group_Type g;
        // Stale content, so that the zero multiplicity and empty lists checked below can come only
        // from the call.
        g.Multip = 5;
        g.MSymOp.resize(5);
        ms::Set_Magnetic_Space_Group("62.448", c.mode, g, c.with_gen ? &gen : nullptr,
                                     c.with_ngen ? std::optional<int>(1) : std::nullopt);
        EXPECT_EQ(ms::ERR_MagSym, c.message != nullptr) << c.mode;
        EXPECT_EQ(ms::ERR_MagSym_Mess, c.message ? c.message : "") << c.mode;
        // Holds for accepted and refused modes alike: the group handed in comes back emptied.
        EXPECT_EQ(g.Multip, 0);
        EXPECT_TRUE(g.SymOp.empty());
        EXPECT_TRUE(g.MSymOp.empty());
        EXPECT_TRUE(g.m_cell); // initial values, not the reset ones
        EXPECT_FALSE(g.mcif);
    }
}

// Hands only the reduced operators to the completion stage and expects it to rebuild the centred
// and lattice-shifted ones in the same order as the ordinary space group tables.
TEST(SetMagneticSpaceGroup, CompletionStageRebuildsPnma) {
    sym::Space_Group_Type pnma;
    sym::Set_SpaceGroup("P n m a", pnma);
    ASSERT_EQ(pnma.Num_Reduced_Ops, 4);
    std::vector<sym::Rot3> rot;
    std::vector<Vec3f> tr;
    for (int i = 0; i < pnma.Num_Reduced_Ops; ++i) {
        rot.push_back(pnma.SymOp[i].Rot);
        tr.push_back(pnma.SymOp[i].Tr);
    }
    ms::Magnetic_Space_Group_Type g;
    // 2 means a centre at the origin, which doubles the set. Latt_trans must hold the zero vector
    // as its first entry, because Num_Lat counts it.
    g.Centred = 2;
    g.Num_Lat = 1;
    g.Latt_trans.assign(1, Vec3f{});
    ms::detail::complete_reduced_set(g, rot, tr);
    // 4 reduced operators * 2 for the centre * 1 lattice vector = 8. Fatal, because the loop below
    // indexes both groups up to this count.
    ASSERT_EQ(g.Multip, pnma.Multiplicity);
    for (int i = 0; i < g.Multip; ++i) {
        EXPECT_EQ(g.SymOp[i].Rot, pnma.SymOp[i].Rot) << i;
        EXPECT_EQ(g.SymopSymb[i], pnma.SymopSymb[i]) << i;
    }

    // a centre away from the origin and a centring translation
    g = {};
    // 0 stands for a centre away from the origin, whose place is then taken from Centre_coord.
    // Inverting through c maps x to 2c - x, so c = 1/4 gives -x+1/2.
    g.Centred = 0;
    g.Centre_coord = {0.25f, 0, 0};
    g.Num_Lat = 2;
    g.Latt_trans = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
    const sym::Rot3 I{1, 0, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<sym::Rot3> one = {I};
    const std::vector<Vec3f> zero = {Vec3f{}};
    ms::detail::complete_reduced_set(g, one, zero);
    // 1 reduced operator * 2 for the centre * 2 lattice vectors = 4, while NumOps keeps counting
    // just the reduced one.
    EXPECT_EQ(g.Multip, 4);
    EXPECT_EQ(g.NumOps, 1);
    // Fixes the order: reduced operators, their inverted partners, then the same block again for
    // the next lattice vector. In the last text x becomes -x+1/2+1/2 = -x+1, which is reduced to
    // -x.
    const std::vector<std::string> want = {"x,y,z", "-x+1/2,-y,-z", "x+1/2,y+1/2,z+1/2",
                                           "-x,-y+1/2,-z+1/2"};
    EXPECT_EQ(g.SymopSymb, want);
}

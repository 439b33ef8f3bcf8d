// Space-group construction: routes through the settings table, completion of the record,
// failures, and the module state that persists between constructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "library/runtime/format.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "library/symmetry_tables/sym_table.h"

namespace sym = lkrn_crystallographic_symmetry;

namespace {

sym::Space_Group_Type build(const std::string &s, std::optional<std::string_view> mode = {},
                            std::optional<std::string_view> prefer_hall = {}) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup(s, g, nullptr, std::nullopt, mode, prefer_hall);
    return g;
}

TEST(SetSpaceGroup, NumberHmAndHallGiveTheSameGroup) {
    sym::Space_Group_Type n = build("14"), hm = build("P 21/c"), hall = build("-P 2ybc");
    for (const auto *g : {&n, &hm, &hall}) {
        EXPECT_FALSE(sym::ERR_Symm);
        EXPECT_EQ(g->Number, 14);
        EXPECT_TRUE(sym::spgr_equal(*g, n));
    }
    EXPECT_EQ(n.Setting_Type, "Generated from Hall symbol");
    EXPECT_EQ(hall.Setting_Type, "Generated from Hall symbol");
    EXPECT_EQ(hm.Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
    EXPECT_EQ(hm.HM_Symbol, "P 21/c");
    EXPECT_EQ(n.HM_Symbol, "P 1 21/c 1");
    EXPECT_EQ(hm.Num_Generators, 1);
    EXPECT_EQ(hm.Crystal_System, "Monoclinic");
    EXPECT_EQ(hm.Bravais_Symbol, "mP");
    EXPECT_EQ(hm.Asym_Unit[1][1], 0.25f);
}

// A number is its value as written, the digits before an exponent none of it: 1E1 is no P 1.
TEST(SetSpaceGroup, NumbersWithAnExponentAreTheirValue) {
    struct Case {
        const char *text;
        int number;
    };
    for (const Case c : {Case{"1E1", 10}, Case{"0.194E3", 194}, Case{"2.3e1", 23},
                         Case{"2.27E2", 227}, Case{"14.0", 14}, Case{"62.9", 62}}) {
        const sym::Space_Group_Type g = build(c.text);
        EXPECT_FALSE(sym::ERR_Symm) << c.text;
        EXPECT_EQ(g.Number, c.number) << c.text;
        EXPECT_TRUE(sym::spgr_equal(g, build(lkrn_runtime::int_text(c.number)))) << c.text;
    }
}

TEST(SetSpaceGroup, NumbersOutOfLimits) {
    for (const char *s : {"231", "0", "1E3", "2.31E2", "1E30"}) {
        sym::Space_Group_Type g = build(s);
        EXPECT_TRUE(sym::ERR_Symm);
        EXPECT_EQ(sym::ERR_Symm_Mess, " Number of Space Group out of limits");
        EXPECT_EQ(g.Multiplicity, 0);
        EXPECT_EQ(g.Asym_Unit[0][1], 1.0f);
    }
}

TEST(SetSpaceGroup, TableEntriesReadThroughTheirHallSymbols) {
    sym::Space_Group_Type g = build("P N M 21");
    EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
    EXPECT_EQ(g.Number, 31);
    g = build("P 21/c", std::nullopt, "");
    EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol"); // presence alone counts
    g = build("P N N N:1");
    EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
    EXPECT_EQ(g.Centre_Kind, 0);
    ASSERT_FALSE(g.SymopSymb.empty());
    EXPECT_EQ(g.Centre_Text,
              "Centric (-1 not at origin)  Gen(-1):" + g.SymopSymb[g.Num_Reduced_Ops]);
    EXPECT_EQ(g.SymopSymb[g.Num_Reduced_Ops], "-x+1/2,-y+1/2,-z+1/2");
    EXPECT_FLOAT_EQ(g.Centre_Coords[0], 0.25f);
}

TEST(SetSpaceGroup, SuffixOutsideTheTable) {
    sym::Space_Group_Type g = build("P n n n:3", "HMS");
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(g.HM_Symbol, "P n n n:3");
    // the operators are those of the table's P n n n (origin at the centre)
    EXPECT_EQ(g.Number, 48);
    EXPECT_EQ(g.Multiplicity, 8);
    EXPECT_EQ(g.Laue_Class, "mmm");
}

TEST(SetSpaceGroup, CompletionOrder) {
    sym::Space_Group_Type g = build("F m -3 m");
    EXPECT_EQ(g.Multiplicity, 192);
    EXPECT_EQ(g.Num_Reduced_Ops, 24);
    EXPECT_EQ(g.Num_Centring, 4);
    EXPECT_EQ(g.HM_Symbol, "F m -3 m");
    EXPECT_EQ(g.Laue_Class, "m-3m");

    g = build("C m c m");
    ASSERT_EQ(g.Multiplicity, 16);
    ASSERT_EQ(g.Num_Reduced_Ops, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(g.SymOp[4 + i].Rot, -g.SymOp[i].Rot);
        for (int k = 0; k < 8; ++k) {
            sym::Vec3f t = g.SymOp[k].Tr + sym::Vec3f{0.5f, 0.5f, 0};
            for (float &c : t)
                c -= c >= 1.0f ? 1.0f : 0.0f;
            EXPECT_EQ(g.SymOp[8 + k].Rot, g.SymOp[k].Rot);
            EXPECT_EQ(g.SymOp[8 + k].Tr, t);
        }
    }
    EXPECT_EQ(g.SymopSymb[0], "x,y,z");
    EXPECT_EQ(g.Lattice_Letter, 'C');
    EXPECT_EQ(g.Bravais_Text, "  C: { 000; 1/2 1/2  0  }+");
}

TEST(SetSpaceGroup, HallSymbolOutsideTheTable) {
    // Another spelling of a table setting's Hall symbol takes that setting's number and
    // symbols; a setting the table lacks keeps number 0 and the text given.
    sym::Space_Group_Type g = build("P 4 2 -1");
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(g.Number, 123);
    EXPECT_EQ(g.Hall_Symbol, "-P 4 2");
    EXPECT_EQ(g.HM_Symbol, "P 4/m m m");
    EXPECT_EQ(g.Wyckoff.Orbit_Count, 20);
    // The decoder keeps "-1" as an operator; the record holds each operator once.
    EXPECT_EQ(g.Num_Reduced_Ops, 8);
    EXPECT_EQ(g.Multiplicity, 16);
    EXPECT_TRUE(sym::spgr_equal(g, build("-P 4 2")));
    EXPECT_EQ(g.Laue_Class, "4/mmm");
    EXPECT_EQ(g.Point_Group, "4/mmm");

    g = build("P 1 1 1");
    EXPECT_EQ(g.Multiplicity, 1);
    EXPECT_EQ(g.Crystal_System, "Triclinic");

    g = build("P 2 -1");
    EXPECT_EQ(g.Multiplicity, 4);
    EXPECT_TRUE(sym::spgr_equal(g, build("-P 2")));
}

// An origin shift moves the centre of symmetry with the other operators: the inversion
// (-1, 0) becomes (-1, 2v); an inversion the closure reaches counts as well. Operator sets
// checked with cctbx.
TEST(SetSpaceGroup, OriginShiftMovesTheCentreOfSymmetry) {
    struct Case {
        const char *hall, *system;
        std::vector<std::string> ops;
    };
    const std::vector<Case> cases = {
        {"-P 2ybc (0 0 1)",
         "Monoclinic",
         {"x,y,z", "-x,y+1/2,-z+2/3", "-x,-y,-z+1/6", "x,-y+1/2,z+1/2"}},
        {"P 2 -1 (0 0 1)", "Monoclinic", {"x,y,z", "-x,-y,z", "-x,-y,-z+1/6", "x,y,-z+1/6"}},
        {"P 2 -1n (0 0 1)",
         "Monoclinic",
         {"x,y,z", "-x,-y,z", "-x+1/2,-y+1/2,-z+2/3", "x+1/2,y+1/2,-z+2/3"}},
        {"-I 4 (3 3 3)", "Tetragonal", {}}, // -1 lands on a centring vector: at the origin
        // no "-" written: the inversion comes out of the closure, -x+1/2,-y,-z
        {"P -2a 2z", "Monoclinic", {"x,y,z", "x+1/2,y,-z", "-x,-y,z", "-x+1/2,-y,-z"}},
    };
    for (const Case &c : cases) {
        sym::Space_Group_Type g = build(c.hall, "HAL");
        ASSERT_FALSE(sym::ERR_Symm) << c.hall << sym::ERR_Symm_Mess;
        EXPECT_EQ(g.Crystal_System, c.system) << c.hall;
        if (c.ops.empty()) {
            EXPECT_EQ(g.Centre_Kind, 2) << c.hall;
            EXPECT_EQ(g.Multiplicity, 16) << c.hall;
            continue;
        }
        EXPECT_EQ(g.Centre_Kind, 0) << c.hall;
        std::vector<std::string> got;
        for (const std::string &t : g.SymopSymb)
            got.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
        std::vector<std::string> want = c.ops;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << c.hall;
    }
}

// Symbols outside the table that decode to no group: a quarter translation on a two-fold
// ("C -2xvc", 6 operators not closed), a half translation that is no centring of P
// ("-P 2yav", x,y+1/2,z among the operators), an R lattice with a d glide ("Rd").
TEST(SetSpaceGroup, SymbolsThatGiveNoGroupFail) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"C -2xvc", "HAL"}, {"-P 2yav", "HAL"}, {"Rd", ""}, {"B 41 1 2/b", "HMS"}};
    for (const auto &[symbol, mode] : cases) {
        build(symbol, mode.empty() ? std::nullopt : std::optional<std::string_view>(mode));
        EXPECT_TRUE(sym::ERR_Symm) << symbol;
        std::string upper = symbol;
        for (char &c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(sym::ERR_Symm_Mess, " The symbol does not give a space group: " + upper);
    }
}

TEST(SetSpaceGroup, FullSymbolOutsideTheTableFallsBackToTheHmDecoder) {
    sym::Space_Group_Type g = build("P 21/n 21/m 21/a");
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    // read as its short symbol, the table's row
    EXPECT_EQ(g.Number, 62);
    EXPECT_EQ(g.HM_Symbol, "P n m a");
    EXPECT_EQ(g.Hall_Symbol, "-P 2ac 2n");
    EXPECT_EQ(g.Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
    EXPECT_TRUE(sym::spgr_equal(g, build("P n m a")));
    EXPECT_EQ(g.Laue_Class, "mmm");
    EXPECT_EQ(g.Crystal_System, "Orthorhombic");

    build("Q 2 2 2");
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess, " Wrong space-group symbol: Q 2 2 2");

    // Without a blank after the letter the text is no Hall symbol: "P21/c" read as one
    // gave P 1, "Fm3m" gave F 3; both now name their table rows by their spelling.
    EXPECT_TRUE(sym::spgr_equal(build("P21/c"), build("P 1 21/c 1")));
    EXPECT_TRUE(sym::spgr_equal(build("P21 2 2"), build("P 21 2 2", "HMS")));
    EXPECT_TRUE(sym::spgr_equal(build("Fm3m"), build("F m -3 m")));
    build("Fm3mx");
    EXPECT_TRUE(sym::ERR_Symm);
    build("P21/c", "HAL");
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess,
              " A blank must follow the lattice letter of a Hall symbol: P21/C");
}

TEST(SetSpaceGroup, OperatorRoutesWithoutOperatorsFailCleanly) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("", g, nullptr, std::nullopt, "gen");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Generators should be provided in GEN calling Set_SpaceGroup");
    EXPECT_EQ(g.Multiplicity, 0);
    sym::Set_SpaceGroup("", g, nullptr, std::nullopt, "FIX");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Generators should be provided if FIX option is Used");
    sym::Set_SpaceGroup("P 1", g, nullptr, std::nullopt, "XYZ");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Problems in SpaceGroup");
}

// A decoder's failure reaches the caller with the decoder's own message and a record
// without operators, whichever mode led to the decoder.
TEST(SetSpaceGroup, DecoderFailuresKeepTheirMessages) {
    struct Case {
        const char *text, *mode, *mess;
    };
    const Case cases[] = {
        {"P 2/mm", "HMS", " The symbol: M has been repeated within the same symmetry direction"},
        {"X 2/m", "hms", " Wrong space-group symbol: X 2/m"},
        {"Q 2", "HAL", " IBRAVL is Equal Zero"},
        {"P 4 2 3 -1", "HAL", " Dimension of Table exceeded (II)"},
        {"P 61 2 (0 0 -1) 2", "HAL", " Wrong origin shift in the Hall symbol: P 61 2 (0 0 -1) 2"},
    };
    for (const Case &c : cases) {
        sym::Space_Group_Type g = build("P 6/m m m");
        ASSERT_TRUE(sym::Hexa_Mode);
        g = build(c.text, c.mode);
        EXPECT_TRUE(sym::ERR_Symm) << c.text;
        EXPECT_EQ(sym::ERR_Symm_Mess, c.mess) << c.text;
        EXPECT_EQ(g.Multiplicity, 0) << c.text;
        EXPECT_TRUE(g.SymOp.empty()) << c.text;
        EXPECT_TRUE(sym::Hexa_Mode) << c.text;
    }
    // The mode word is read case-blind.
    EXPECT_EQ(build("P 21/c", "hms").Number, 14);
    EXPECT_FALSE(sym::ERR_Symm);
}

TEST(SetSpaceGroup, ModuleStatePersistsBetweenConstructions) {
    sym::Space_Group_Type hex = build("P 6/m m m");
    EXPECT_TRUE(hex.Hexagonal);
    EXPECT_TRUE(sym::Hexa_Mode);
    sym::Space_Group_Type cub = build("I a -3 d");
    EXPECT_FALSE(cub.Hexagonal);
    EXPECT_FALSE(sym::Hexa_Mode);
    EXPECT_EQ(sym::Lat_Symbol, 'I');
    EXPECT_EQ(sym::Lat_Count, 2);
    // A failed construction leaves Hexa_Mode as it was.
    build("P 6/m m m");
    build("231");
    EXPECT_TRUE(sym::Hexa_Mode);
    // The first record is untouched by the later ones.
    EXPECT_EQ(hex.Multiplicity, 24);
    EXPECT_EQ(hex.Point_Group, "6/mmm");
}

TEST(SetSpaceGroup, WyckoffOrbitsOfARepresentative) {
    sym::Space_Group_Type g = build("P -1");
    std::array<std::string, 48> pts;
    int n = 0;
    sym::wyckoff_orbit(g, "0,0,0", n, pts);
    EXPECT_EQ(n, 1);
    sym::wyckoff_orbit(g, "x,y,z", n, pts);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(pts[1], "-x,-y,-z");
    g = build("P 2/m");
    sym::wyckoff_orbit(g, "x,1/2,z", n, pts);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pts[0], "x,1/2,z");
    EXPECT_EQ(pts[1], "-x,1/2,-z");
    EXPECT_FALSE(sym::ERR_Symm);
    g = build("C 2/m");
    sym::wyckoff_orbit(g, "x,y,z", n, pts);
    EXPECT_EQ(n, 4); // centring copies are not listed
    sym::wyckoff_orbit(g, "", n, pts);
    EXPECT_EQ(n, 0);
}

} // namespace

namespace {

// The seven settings the HM decoder would read in another setting go by their Hall
// symbols with the mode "HMS" as without a mode.
TEST(SetSpaceGroup, SpecialSettingsTakeTheirHallSymbolsUnderHms) {
    for (const char *hm :
         {"P N M 21", "P 21 N M", "P M 21 N", "B A M B", "C 4 2 21", "C -4 B 2", "F -4 D 2"}) {
        sym::Space_Group_Type plain = build(hm), hms = build(hm, "HMS");
        ASSERT_FALSE(sym::ERR_Symm) << hm << sym::ERR_Symm_Mess;
        EXPECT_TRUE(sym::spgr_equal(plain, hms)) << hm;
        EXPECT_EQ(hms.Setting_Type, "Generated from Hall symbol") << hm;
        EXPECT_EQ(hms.Hall_Symbol, plain.Hall_Symbol) << hm;
    }
}

// A symbol that names no table row and that neither decoder reads in full is refused with
// a message that names it, never built as the part that could be read.
TEST(SetSpaceGroup, SymbolsReadOnlyInPartAreRefused) {
    const std::pair<const char *, const char *> cases[] = {
        {"P 42/mnmx", " The space-group symbol cannot be read in full: P 42/mnmx"},
        {"P 4/m m m m", " More than three symmetry directions in the space-group symbol: "
                        "P 4/m m m m"},
        {"P 42/mnm/c", " The space-group symbol cannot be read in full: P 42/mnm/c"},
        {"P n m a:1", " The symbol: : is not allowed"},
        {"Fm3mx", " The symbol: X is not allowed"},
    };
    for (const auto &[text, mess] : cases) {
        sym::Space_Group_Type g = build(text);
        EXPECT_TRUE(sym::ERR_Symm) << text;
        EXPECT_EQ(sym::ERR_Symm_Mess, mess) << text;
        EXPECT_TRUE(g.SymOp.empty()) << text;
    }
    build("P 2/m", "HAL");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Character / not allowed in a Hall symbol: P 2/M");
    build("P 4 2 m", "HAL");
    EXPECT_EQ(sym::ERR_Symm_Mess, " Character M not allowed in a Hall symbol: P 4 2 M");
}

// Spellings of users' files read as the row they name; suffixes select the choice.
TEST(SetSpaceGroup, SpellingsReadAsTheirTableRows) {
    const std::pair<const char *, const char *> cases[] = {
        {"Pnma", "P n m a"},       {"F  m  -3m", "F m -3 m"},  {"P 2_1/c", "P 21/c"},
        {"R-3c", "R -3 c"},        {"R -3 c :R", "R -3 c:r"},  {"R-3c:H", "R -3 c"},
        {"Pnnn:1", "P n n n:1"},   {"Pnnn :2", "P n n n"},     {"C m c e", "C m c a"},
        {"A e m 2", "A b m 2"},    {"C c c e:1", "C c c a:1"}, {"C m m e", "C m m a"},
        {"fd-3m:1", "F d -3 m:1"},
    };
    for (const auto &[text, hm] : cases) {
        sym::Space_Group_Type g = build(text);
        ASSERT_FALSE(sym::ERR_Symm) << text << sym::ERR_Symm_Mess;
        EXPECT_EQ(g.HM_Symbol, hm) << text;
        EXPECT_TRUE(sym::spgr_equal(g, build(hm))) << text;
    }
}

} // namespace

// The asymmetric-unit box of every setting of the table holds an image of every point of the
// cell under the operators of that setting's Hall symbol (centring included): the peak searches
// of the maps look only there.
TEST(SetSpaceGroup, EveryTableBoxHoldsAnImageOfEveryPoint) {
    namespace tab = lkrn_symmetry_tables;
    tab::set_spgr_info();
    ASSERT_EQ(tab::Spgr_Info.size(), 612u);
    for (std::size_t row = 0; row < tab::Spgr_Info.size(); ++row) {
        const tab::Spgr_Info_Type &e = tab::Spgr_Info[row];
        const sym::Space_Group_Type g = build(std::string(e.Hall_Symbol));
        ASSERT_FALSE(sym::ERR_Symm) << row + 1;
        ASSERT_EQ(static_cast<int>(g.SymOp.size()) >= g.Multiplicity, true);
        int outside = 0;
        const int n = 11;
        for (int a = 0; a < n; ++a)
            for (int b = 0; b < n; ++b)
                for (int c = 0; c < n; ++c) {
                    const float p[3] = {(a + 0.37f) / n, (b + 0.61f) / n, (c + 0.29f) / n};
                    bool found = false;
                    for (int s = 0; s < g.Multiplicity && !found; ++s) {
                        const auto &op = g.SymOp[static_cast<std::size_t>(s)];
                        bool inside = true;
                        for (std::size_t d = 0; d < 3 && inside; ++d) {
                            float q = op.Tr[d];
                            for (std::size_t k = 0; k < 3; ++k)
                                q += static_cast<float>(op.Rot[d][k]) * p[k];
                            const float lo = static_cast<float>(e.Asu_Box[d]) / 24.0f;
                            const float hi = static_cast<float>(e.Asu_Box[d + 3]) / 24.0f;
                            q -= std::floor(q - lo);
                            inside = q <= hi + 1.0e-4f;
                        }
                        found = inside;
                    }
                    outside += found ? 0 : 1;
                }
        EXPECT_EQ(outside, 0) << "row " << row + 1 << " " << e.HM_Symbol;
    }
}

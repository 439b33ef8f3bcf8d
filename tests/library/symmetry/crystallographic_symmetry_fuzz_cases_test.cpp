// Inputs found by fuzzing the symmetry readers: each must come back with an answer or a
// clear refusal, quickly and without undefined behaviour.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/support/cpu_time.h"

namespace sym = lkrn_crystallographic_symmetry;

namespace {

double seconds_since(double t0) {
    return lkrn_test::cpu_seconds() - t0;
}

// A position text with a translation beyond the range of int (or no number at all)
// expands without converting it to an integer.
TEST(FuzzCases, PositionsBeyondTheIntegerRange) {
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("F m -3 m", g);
    for (const char *t : {"x,y,99999999999", "x,y,-99999999999", "x,y,inf", "x,y,NaN"}) {
        int n = 0;
        std::array<std::string, 48> orbit;
        sym::wyckoff_orbit(g, t, n, orbit);
        EXPECT_GE(n, 1) << t;
        EXPECT_LE(n, 48) << t;
    }
    // Neither a huge shift nor NaN has a place in a symmetry code.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const sym::Vec3f &v : {sym::Vec3f{0, 0, 1e11f}, sym::Vec3f{0, 0, nan},
                                sym::Vec3f{0, 0, -std::numeric_limits<float>::infinity()}}) {
        std::string code;
        EXPECT_FALSE(sym::write_symtrans_code(2, v, code));
        EXPECT_EQ(sym::ERR_Symm_Mess,
                  " Lattice shift outside -5..4 cannot be written in a symmetry code");
        EXPECT_EQ(code, "");
    }
}

// A translation that is no multiple of 1/24 is refused, naming the operator: it was
// rounded ("x+0.21" to x+1/4) and the closure of "z+3/32" took seconds.
TEST(FuzzCases, GeneratorTranslationsOutsideTwentyFourths) {
    for (const char *t : {"x+1/3,y+2/3,z+3/32", "x+0.21,y,z", "-x,-y,z+0.1"}) {
        const double t0 = lkrn_test::cpu_seconds();
        std::vector<std::string> gen{t};
        sym::Space_Group_Type g;
        sym::Set_SpaceGroup("", g, &gen, 1, "GEN");
        EXPECT_TRUE(sym::ERR_Symm) << t;
        EXPECT_EQ(sym::ERR_Symm_Mess,
                  std::string(" The translation of the operator is no multiple of 1/24: ") + t);
        EXPECT_EQ(g.Multiplicity, 0) << t;
        std::string symbol = "old";
        sym::get_gensymb_from_gener(gen, 1, symbol);
        EXPECT_TRUE(sym::ERR_Symm) << t;
        EXPECT_EQ(sym::ERR_Symm_Mess,
                  std::string(" The translation of the operator is no multiple of 1/24: ") + t);
        EXPECT_EQ(symbol, "") << t;
        EXPECT_LT(seconds_since(t0), 1.0) << t;
    }
    // Twenty-fourths and decimals that are twenty-fourths still build.
    std::vector<std::string> gen{"-x+0.5,-y,z+0.5", "-x,y+0.5,-z+0.5"};
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("", g, &gen, 2, "GEN");
    EXPECT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    EXPECT_EQ(g.Multiplicity, 4);
}

// The centring closure of a translation that never closes stops when its list is full.
TEST(FuzzCases, CentringClosureStopsWhenFull) {
    const double t0 = lkrn_test::cpu_seconds();
    std::vector<sym::Vec3f> v{{1.0f / 3.0f, 2.0f / 3.0f, 3.0f / 32.0f}, {0.2147f, 0, 0}};
    int n = 2;
    std::string letter;
    sym::get_centring_vectors(n, v, letter);
    EXPECT_TRUE(sym::ERR_Symm);
    EXPECT_EQ(sym::ERR_Symm_Mess,
              " More than 191 centring vectors: a translation is no fraction of the cell");
    EXPECT_EQ(letter, "Z");
    EXPECT_LT(seconds_since(t0), 2.0);
}

} // namespace

namespace {

// Eighths close exactly: a four-fold seen from an origin shifted by (1/8, 0, 0) was
// rounded to twelfths and closed to another list.
TEST(ExactOperators, EighthsCloseExactly) {
    std::vector<std::string> gen{"-y+1/8,x+7/8,z+1/4"};
    sym::Space_Group_Type g;
    sym::Set_SpaceGroup("", g, &gen, 1, "GEN");
    ASSERT_FALSE(sym::ERR_Symm) << sym::ERR_Symm_Mess;
    ASSERT_EQ(g.Multiplicity, 4);
    std::vector<std::string> texts;
    for (const std::string &t : g.SymopSymb)
        texts.push_back(t.substr(0, t.find_last_not_of(' ') + 1));
    std::sort(texts.begin(), texts.end());
    const std::vector<std::string> want = {"-x+1/4,-y,z+1/2", "-y+1/8,x+7/8,z+1/4", "x,y,z",
                                           "y+1/8,-x+1/8,z+3/4"};
    EXPECT_EQ(texts, want);
}

// The settings of groups 227 and 228 that shift the origin by 1/8 or 3/8 name the setting
// whose Hall symbol gives the same operators.
TEST(ExactOperators, EighthOriginShiftsOf227And228) {
    for (const char *hm : {"F d -3 m", "F d -3 c", "F d -3 c:1"})
        for (const char *to : {"KO", "ZA"}) {
            sym::Space_Group_Type g;
            sym::Set_SpaceGroup(hm, g);
            std::string tr, inv;
            sym::setting_change_conv("IT", to, g, tr, inv);
            ASSERT_FALSE(sym::ERR_Symm) << hm << sym::ERR_Symm_Mess;
            sym::Space_Group_Type h;
            sym::Set_SpaceGroup(g.Hall_Symbol, h, nullptr, std::nullopt, "HAL");
            ASSERT_FALSE(sym::ERR_Symm) << hm << " " << g.Hall_Symbol << sym::ERR_Symm_Mess;
            EXPECT_TRUE(sym::spgr_equal(g, h)) << hm << " " << to;
        }
}

} // namespace

#include "library/foundation/string_util.h"
#include "library/symmetry/symmetry_support.h"

namespace {

// The table of exact 24ths gives the foundation's texts for every value near them,
// including those the arithmetic of the orbits leaves a few ulps off.
TEST(ExactOperators, FractionTextsOfTwentyFourths) {
    for (int k = -60; k <= 60; ++k)
        for (float d : {0.0f, 1.0e-7f, -1.0e-7f, 2.0e-6f, -2.0e-6f, 8.0e-6f, 3.0e-5f, 0.01f}) {
            const float v = static_cast<float>(k) / 24.0f + d;
            const float w = (v + 10.0f) - 10.0f;
            for (float x : {v, w, -v})
                EXPECT_EQ(sym::detail::fraction_text(x),
                          lkrn_string_utilities::get_fraction_2dig(x))
                    << k << " " << d << " " << x;
        }
}

} // namespace

// The end-of-run lists of single-crystal reflections and of powder groups: titles by
// radiation, column positions, the sigma floor, the scale and the R-factor lines, by hand.
#include "tools/quellmark/quellmark.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_quellmark;
namespace rt = lkrn_runtime;
namespace ru = lkrn_reflections_utilities;

// The arguments follow the column order of the single-crystal list. Members not set here keep the
// defaults of the type. The powder test passes 0 for fo and sfo, because there the observations
// come from the groups.
ru::Reflection_Type refl(ru::Vec3i h, int mult, float s, float fo, float sfo, float fc) {
    ru::Reflection_Type r;
    r.H = h;
    r.Mult = mult;
    r.S = s;
    r.Fo = fo;
    r.SFo = sfo;
    r.Fc = fc;
    return r;
}

// Runs one writer on unit 31 and returns the lines it wrote. The unit is closed before the file is
// read, so buffered text has reached it, and the scratch folder has to live until that reading is
// done.
template <class W> std::vector<std::string> written(W write) {
    lkrn_test::Scratch_Dir dir;
    rt::open_unit(31, "list.txt", {.status = rt::Status::Replace, .action = rt::Action::Write});
    write(31);
    rt::close_unit(31);
    return lkrn_test::lines_of(lkrn_test::read_file("list.txt"));
}

TEST(QuellmarkLists, TitlesByRadiation) {
    const ru::Reflection_List_Type none;
    const Powder_Obs_List_Type groups;
    struct Case {
        const char *radiation;
        bool neutron;
    };
    // Neutrons are recognised by NUC or nuc. The mixed spelling Nuc falls to the X-ray title, as
    // does ELE.
    for (const Case c : {Case{"NUC", true}, Case{"nuc", true}, Case{"Nuc", false},
                         Case{"XRA", false}, Case{"ELE", false}}) {
        const auto sx = written([&](int u) { Write_SX_Reflection_List(u, none, c.radiation); });
        const auto pw =
            written([&](int u) { Write_Powder_Observation_List(u, groups, none, c.radiation); });
        // Even empty lists write the title block of two blank lines, title and underline. ASSERT
        // stops the test here if it is shorter, as the indices below would run past the end.
        ASSERT_GE(sx.size(), 4u);
        ASSERT_GE(pw.size(), 4u);
        EXPECT_EQ(sx[0], "");
        EXPECT_EQ(sx[1], "");
        EXPECT_EQ(sx[2], c.neutron ? "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)"
                                   : "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
        // The underline is as long as its title: 41 characters up to FACTORS, then 10 for
        // (NEUTRONS) or 8 for (X-RAYS).
        EXPECT_EQ(sx[3], "    " + std::string(c.neutron ? 51 : 49, '='));
        EXPECT_EQ(pw[2], c.neutron ? "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE "
                                     "FACTORS(NEUTRONS)"
                                   : "    LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE "
                                     "FACTORS(X-RAYS)");
        EXPECT_EQ(pw[3], "    " + std::string(c.neutron ? 67 : 65, '='));
    }
}

// Scale 2: |Fobs| shows Fo/2 beside the unscaled Fc; a sigma below 1e-4 divides by 1e-4.
TEST(QuellmarkLists, SingleCrystalColumnsAndRFactor) {
    ru::Reflection_List_Type r;
    r.Ref = {refl({1, 0, 0}, 2, 0.1f, 10.0f, 1.0f, 4.0f),
             refl({0, -1, 11}, 4, 0.2f, 7.0f, 0.00005f, 3.0f)};
    r.NRef = 2;
    // The writer takes the scale from this global, so it is reset first to keep out values left by
    // an earlier test.
    Optimiser_Observations = Optimiser_Observations_Type{};
    Optimiser_Observations.Obs_Scale = 2.0f;
    const auto l = written([&](int u) { Write_SX_Reflection_List(u, r, "NUC"); });
    // Delta is Fo less scale times Fc, not the difference of the two columns shown: 10 - 2*4 = 2
    // and 7 - 2*3 = 1. The sigma column stays unscaled and shows 0.00005 as given, while the
    // division uses the floor: 1 / 0.0001 = 10000. The R-factor is (2 + 1) / (10 + 7) = 17.647 %.
    const std::vector<std::string> expected = {
        "",
        "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta     "
        "Delta/Sigma",
        "",
        //  1-12      13-17 18-29       30-41       42-53       54-65       66-77       78-89
        "   1   0   0    2     0.10000     5.00000     1.00000     4.00000     2.00000     2.00000",
        "   0  -1  11    4     0.20000     3.50000     0.00005     3.00000     1.00000 10000.00000",
        "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} =     17.64706"};
    ASSERT_EQ(l.size(), 4 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(l[4 + i], expected[i]) << i;
}

// Fc 1, 2, 3, 4 (sum 10) against Obs_Sum 40: scale 4. A group of three, then one of one.
TEST(QuellmarkLists, PowderGroupsScaleAndRFactor) {
    ru::Reflection_List_Type r;
    r.Ref = {refl({1, 1, 0}, 4, 0.15f, 0, 0, 1.0f), refl({1, 0, 1}, 8, 0.2f, 0, 0, 2.0f),
             refl({2, 0, 0}, 4, 0.22f, 0, 0, 3.0f), refl({1, 1, 1}, 8, 0.23f, 0, 0, 4.0f)};
    r.NRef = 4;
    Powder_Obs_List_Type g;
    g.Obs.resize(2);
    g.Obs[0].NRef = 3;
    // Group members are numbered from 1 into r.Ref, so 1, 2, 3 are its first three entries.
    g.Obs[0].Ref = {1, 2, 3};
    g.Obs[0].Gobs = 30.0f;
    g.Obs[0].SGobs = 3.0f;
    g.Obs[1].NRef = 1;
    g.Obs[1].Ref = {4};
    g.Obs[1].Gobs = 10.0f;
    g.Obs[1].SGobs = 0.00005f;
    g.NObs = 2;
    Optimiser_Observations = Optimiser_Observations_Type{};
    Optimiser_Observations.Obs_Sum = 40.0f;
    // Here delta and sigma are on the divided scale. Group one gives 30/4 - (1+2+3) = 1.5, over
    // 3/4 = 2. Group two gives 10/4 - 4 = -1.5; its sigma 0.00005/4 is below the floor, so the
    // quotient is -1.5 / 0.0001 = -15000. The R-factor is (1.5 + 1.5) / (7.5 + 2.5) = 30 %.
    auto l = written([&](int u) { Write_Powder_Observation_List(u, g, r, "XRA"); });
    // The powder writer works out the scale itself and leaves it in the global, unlike the
    // single-crystal test, where it is set beforehand.
    EXPECT_FLOAT_EQ(Optimiser_Observations.Obs_Scale, 4.0f);
    // The difference over a tiny sigma keeps a blank before it: its decimals give way.
    const std::vector<std::string> expected = {
        "",
        "   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       Delta    "
        "Delta/Sigma",
        "",
        "   1   1   0    4     0.15000                             1.00000",
        "   1   0   1    8     0.20000                             2.00000",
        "   2   0   0    4     0.22000                             3.00000",
        std::string(29, ' ') + "     7.50000     0.75000     6.00000     1.50000     2.00000",
        "   1   1   1    8     0.23000                             4.00000",
        std::string(29, ' ') + "     2.50000     0.00001     4.00000    -1.50000 -15000.0000",
        "  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} =     30.00000"};
    ASSERT_EQ(l.size(), 4 + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(l[4 + i], expected[i]) << i;

    // All Fc 0: scale 1, the group values unscaled.
    for (auto &x : r.Ref)
        x.Fc = 0.0f;
    l = written([&](int u) { Write_Powder_Observation_List(u, g, r, "XRA"); });
    EXPECT_FLOAT_EQ(Optimiser_Observations.Obs_Scale, 1.0f);
    EXPECT_EQ(l[10], std::string(29, ' ') +
                         "    30.00000     3.00000     0.00000    30.00000    10.00000");
}

} // namespace

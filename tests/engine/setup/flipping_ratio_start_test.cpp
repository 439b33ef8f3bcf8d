// Starting scale corrections of the set-up: a ratio of observed to calculated
// sums far from 1 rescales the refined scales, or the refined moments when the
// scale is fixed; a ratio near 1, domains or several patterns leave them.
#include <gtest/gtest.h>

#include <cmath>

#include "../structure_factors/sf_support.h"
#include "../support/capture_roles.h"
#include "engine/form_factors/form_factors.h"
#include "engine/model/run_dimensions.h"
#include "engine/setup/flipping_ratio_start.h"

namespace {

using namespace sf_test;
namespace wa = lkrn_work_arrays;
namespace frs = lkrn_flipping_ratio_start;

// One neutron atom in P 1 (F2 = 100 exp(-2 ss), Biso 1); three reflections with
// F2 90, 55, 25 and FOBS = ratio * F2.
void phase(float ratio, int jbt) {
    allocate_arrays();
    clear_tables();
    lkrn_test::install_capture_roles();
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    d.MaxREFLX = Max_Refl;
    d.MaxPOINT = 2 * Max_Refl;
    d.NPATT = 1;
    set_phase_group(1, "P 1");
    t::Nph = 1;
    t::Phase_Header[0].Jbt = jbt;
    t::Phase_Header[0].Nat = 1;
    t::Nfact[0] = 1;
    t::Afact[0] = 1;
    add_neutron_species(1, 1, 10.0f);
    set_atom(1, {"A", "", {0, 0, 0}, 1, 1.0f, {}}, 1);
    t::N_t[0] = 1;
    t::Phase_Pattern[0][0].Irf = 4;
    t::Nref_Int[0][0] = 3;
    t::Itypdata[0][0] = 2; // flipping ratios: the only data rescaled at the start
    t::N_Sigma[0][0] = 0;
    t::Uni[0] = 0;
    t::Propagation_Vectors[0] = {};
    for (int s = 1; s <= 40; ++s) {
        t::Phase_Param_Table.value(1, s, 1) = 0;
        t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
    }
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    t::Phase_Param_Table.value(1, 2, 1) = 3.0f;
    auto &ra = wa::Reflection_Arrays;
    const std::array<float, 3> f2{90, 55, 25};
    for (int i = 0; i < 3; ++i) {
        const auto ri = static_cast<std::size_t>(Max_Refl - 1 - i);
        ra.IREFS(ri, 0) =
            (i == 0 ? 129 : 128) * 65536 + (i == 1 ? 129 : 128) * 256 + (i == 2 ? 129 : 128);
        ra.ICOD(ri, 0) = 1;
        ra.FOBS(ri, 0) = ratio * f2[static_cast<std::size_t>(i)];
        ra.SIGM(ri, 0) = 1.0f;
        const double ss =
            -0.5 * std::log(static_cast<double>(f2[static_cast<std::size_t>(i)]) / 100.0);
        t::Phase_Param_Table.value(1, 6 + i, 1) = static_cast<float>(4.0 * ss);
    }
    auto &at = t::Atom_Param_Table;
    for (int s = 6; s <= 11; ++s) {
        at.value(1, s) = 2.0f;
        at.param_number(1, s) = s;
    }
}

float scale(int slot) {
    return t::Phase_Param_Table.value(1, slot, 1);
}
void refine_scale(int slot, int n) {
    t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, slot, 1)] = n;
}

TEST(Flipping_Ratio_Start, RefinedScalesTakeTheRatio) {
    struct Case {
        float ratio;
        int npatt, ndom;
        float want;
    };
    const Case cases[] = {
        {2.0f, 1, 0, 2.0f}, // 100 % off: rescaled
        {1.4f, 1, 0, 1.0f}, // 40 %: left
        {0.4f, 1, 0, 0.4f}, // 60 % off
        {2.0f, 2, 0, 1.0f}, // two patterns: no simulation
        {2.0f, 1, 2, 1.0f}, // twin domains: none
    };
    for (const auto &c : cases) {
        phase(c.ratio, 0);
        refine_scale(1, 1);
        lkrn_run_dimensions::Run_Dimensions.NPATT = c.npatt;
        t::Phase_Header[0].N_Domains = c.ndom;
        bool flag = false;
        frs::Flipping_Ratio_Start(1, flag);
        EXPECT_TRUE(flag);
        EXPECT_NEAR(scale(1), c.want, 1e-4f) << c.ratio << " " << c.npatt << " " << c.ndom;
        EXPECT_EQ(scale(2), 3.0f); // not refined
        t::Phase_Header[0].N_Domains = 0;
    }
    lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
}

TEST(Flipping_Ratio_Start, MomentsOfIntensityDataStay) {
    // Magnetic phases with a fixed scale and intensity data (not flipping
    // ratios): no simulation, the moments keep their values.
    for (int jbt : {10, -10}) {
        phase(4.0f, jbt);
        t::Itypdata[0][0] = 0;
        lkrn_run_globals::Refined_Parameter_Count = 6;
        t::Atom_Param_Table.param_number(1, 8) = 0;
        bool flag = false;
        frs::Flipping_Ratio_Start(1, flag);
        for (int s = 6; s <= 11; ++s)
            EXPECT_EQ(t::Atom_Param_Table.value(1, s), 2.0f) << jbt << " " << s;
        EXPECT_EQ(scale(1), 1.0f);
    }
    lkrn_run_globals::Refined_Parameter_Count = 0;
    // Single-crystal intensities (Itypdata 0) are not flipping ratios: no flag,
    // the scale stays.
    phase(4.0f, 0);
    refine_scale(1, 1);
    t::Itypdata[0][0] = 0;
    bool sx = false;
    frs::Flipping_Ratio_Start(1, sx);
    EXPECT_FALSE(sx);
    EXPECT_EQ(scale(1), 1.0f);
    // Calculation-only runs set no flag.
    phase(4.0f, 0);
    t::Cry = 4;
    bool flag = false;
    frs::Flipping_Ratio_Start(1, flag);
    EXPECT_FALSE(flag);
    t::Cry = 0;
}

TEST(Flipping_Ratio_Start, FixedScaleRescalesTheRefinedMoments) {
    // Flipping ratios with polarisation 0 (q = 0) are 1 whatever the moments:
    // observed ratios 3, 4 and 5 give a factor 4, the refined moments of atoms with
    // N_t 1 or 3 take sqrt(4) = 2. A phase of type 10 rescales all six slots,
    // -10 only slots 6 and 9; fixed slots and other N_t keep their values.
    struct Case {
        int jbt, nt;
        std::array<float, 6> want; // slots 6..11
    };
    const Case cases[] = {
        {10, 1, {4, 4, 2, 4, 4, 4}}, {10, 3, {4, 4, 2, 4, 4, 4}},  {-10, 1, {4, 2, 2, 4, 2, 2}},
        {10, 2, {2, 2, 2, 2, 2, 2}}, {-10, 0, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case &c : cases) {
        phase(4.0f, c.jbt);
        lkrn_form_factors::Flipping_Ratio_Data[0].assign(Max_Refl, {}); // q 0, scale 1
        for (int i = 0; i < 3; ++i)
            wa::Reflection_Arrays.FOBS(static_cast<std::size_t>(Max_Refl - 1 - i), 0) =
                3.0f + static_cast<float>(i);
        t::N_t[0] = c.nt;
        t::Atom_Param_Table.param_number(1, 8) = 0;
        lkrn_run_globals::Refined_Parameter_Count = 5;
        bool flag = false;
        frs::Flipping_Ratio_Start(1, flag);
        EXPECT_TRUE(flag);
        for (int s = 6; s <= 11; ++s)
            EXPECT_NEAR(t::Atom_Param_Table.value(1, s), c.want[static_cast<std::size_t>(s - 6)],
                        1e-5f)
                << c.jbt << " N_t " << c.nt << " slot " << s;
        EXPECT_EQ(scale(1), 1.0f);
    }
    // Nothing refined: the moments stay.
    phase(4.0f, 10);
    lkrn_form_factors::Flipping_Ratio_Data[0].assign(Max_Refl, {});
    lkrn_run_globals::Refined_Parameter_Count = 0;
    bool flag = false;
    frs::Flipping_Ratio_Start(1, flag);
    EXPECT_EQ(t::Atom_Param_Table.value(1, 6), 2.0f);
    lkrn_form_factors::Flipping_Ratio_Data[0].clear();
}

} // namespace

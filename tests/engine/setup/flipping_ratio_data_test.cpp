// The columns of a flipping-ratio file as the flipping ratio reads them: q
// (the first after the code, where the data reduction writes it), the scale index, the path length
// and the stored nuclear structure factor per reflection, q from the orientation matrix, the
// Becker-Coppens coefficients of the phase's model, the beam polarisations of the header; and the
// ratio of a read reflection against its hand value.
#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <string>

#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "engine/setup/flipping_ratio_data.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/program_stop.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/form_factors/ff_support.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

using namespace ff_test;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;

constexpr int MaxR = 6;
std::string Int_Path;

class Flipping_Ratio_Data_Test : public ::testing::Test {
protected:
    void SetUp() override {
        start();
        auto roles = lkrn_test::capture_roles();
        roles.Open_Run_Files = [](int, int, int) {
            lkrn_run_globals::Open_Error_Flag =
                lkrn_runtime::open_unit(
                    15, Int_Path, {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}) != 0;
        };
        lkrn_front_end::install_roles(roles);
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        saved_maxr_ = d.MaxREFLX;
        d.MaxREFLX = MaxR;
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->allocate({MaxR, 1, 1});
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA})
            a->allocate({MaxR, 1, 1});
        ra.REFS.allocate({MaxR, 6, 1});
        ra.extraSXinfo.allocate(MaxR, 1);
        wa::Point_Arrays.IWW.allocate({MaxR, 1, 1});
        it::Reset_Integrated_Tables();
        t::Nref_Int = {};
        t::Phase_Header[0] = {};
        t::Phase_Header[0].Nat = 1;
        t::Phase_Pattern[0][0] = {};
        t::N_Sigma[0][0] = 0.0f;
        lkrn_reflection_tables::Phase_Pattern[0][0] = {};
        // P 1 with an orthogonal cell, for the reader and the structure factor.
        auto &s = lkrn_reflection_tables::phase_symmetry(1);
        s = {};
        lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", s.SpG);
        lkrn_crystal_metrics::set_crystal_cell({5.3f, 6.1f, 4.7f}, {90, 90, 90}, s.Cell);
        lkrn_crystallographic_symmetry::Set_SpaceGroup("P 1", t::Phase_Symmetry[0].Space_Group);
        t::Afact[0] = 1.0f; // the whole cell's factor of P 1
        set_cell(1, {5.3f, 6.1f, 4.7f, 90.0f, 90.0f, 90.0f});
        ff::Flipping_Ratio_Settings = {};
        ff::Flipping_Ratio_Data[0].clear();
        t::Lambda_Int[0][0] = 0.84f;
        t::Int_Data_Type[0][0] = 0;
    }
    void TearDown() override {
        lkrn_runtime::close_unit(15);
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->release();
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA, &ra.REFS})
            a->release();
        ra.extraSXinfo.release();
        wa::Point_Arrays.IWW.release();
        lkrn_run_dimensions::Run_Dimensions.MaxREFLX = saved_maxr_;
        ff::Flipping_Ratio_Data[0].clear();
        t::Phase_Header[0] = {};
    }
    void read(const std::string &text) {
        Int_Path = (dir_.path() / "fr.int").string();
        std::ofstream(Int_Path) << text;
        lkrn_integrated_intensity_file::Read_Integrated_Intensities(1, 1);
        lkrn_runtime::close_unit(15);
        t::Nref_Int[0][0] = it::int_file(1, 1).Nref_Read;
        lkrn_flipping_ratio_data::Fill_Flipping_Ratio_Data(1, 1);
    }
    // The data of the j-th reflection of the file (top down).
    static const ff::Flipping_Ratio_Reflection &data(int j) {
        return ff::Flipping_Ratio_Data[0].at(static_cast<std::size_t>(MaxR - j));
    }
    static float gam(int j) {
        return wa::Reflection_Arrays.GAM(static_cast<std::size_t>(MaxR - j), 0);
    }
    int saved_maxr_ = 0;
    lkrn_test::Scratch_Dir dir_;
};

// One MPOL atom at the origin, b' = 0.5 and FM' = 0.2 (the form factor's
// <j0> is 1); reflection j of the file.
float ratio_of(int j, const Vec3 &h) {
    t::Typ[0] = "MPOL";
    t::Atom[0] = "Fe1";
    t::Species_Index[0][0] = {1, -2};
    auto &f = t::Form_Factor_Tables[0][1].f;
    f.fill(0.0f);
    f[6] = 1.0f;
    t::Dfp[0][0] = 0.5f;
    t::Dfpp[0][0] = 0.0f;
    auto &at = t::Atom_Param_Table;
    at.value(1, 5) = 1.0f;
    at.value(1, 19) = 0.2f / 0.269542f;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    const auto &c = t::Phase_Cell_Type[0].cell;
    const float a = h[0] / c[0], b = h[1] / c[1], l = h[2] / c[2];
    float R = -1.0f;
    g::Refined_Parameter_Count = 0;
    ff::Flipping_Ratio_Structure_Factor(1, MaxR + 1 - j, 1, 1, 1, 0, 1, h,
                                        0.25f * (a * a + b * b + l * l), R);
    return R;
}

TEST_F(Flipping_Ratio_Data_Test, ColumnsReachTheFlippingRatio) {
    clear_atom(1);
    read("flipping ratios\n(3i4,2f10.4,i4,5f8.4)\n 0.84 2 0 0.9 0.8 0 0 0\n"
         "   1   0   0    5.0000    0.1000   1  1.0000  0.9000  0.5000  0.0000  0.0000\n"
         "   0   1   0    1.0000    0.1000   6  0.2500  1.0000  0.7500  0.0000  0.0000\n");
    ASSERT_EQ(t::Nref_Int[0][0], 2);
    const auto &S = ff::Flipping_Ratio_Settings;
    EXPECT_FLOAT_EQ(S.P_plus, 0.9f);
    EXPECT_FLOAT_EQ(S.P_minus, 0.8f);
    EXPECT_FALSE(S.stored_nuclear);
    EXPECT_EQ(S.extinction_model[0], 0);
    EXPECT_FLOAT_EQ(data(1).q, 1.0f);
    EXPECT_EQ(data(1).scale, 1);
    EXPECT_FLOAT_EQ(data(1).T, 0.5f);
    EXPECT_FLOAT_EQ(data(2).q, 0.25f);
    EXPECT_EQ(data(2).scale, 6);
    EXPECT_FLOAT_EQ(data(2).T, 0.75f);
    // q is what the file of calculated values writes back.
    EXPECT_FLOAT_EQ(gam(2), 0.25f);
    // I+ = 0.25 + 0.04 + 2 P+ 0.1, I- = 0.29 - 2 P- 0.1.
    EXPECT_NEAR(ratio_of(1, {1, 0, 0}), (0.29f + 0.18f) / (0.29f - 0.16f), 2e-5f);
}

// The stored nuclear structure factor replaces the atoms' b'; a UB matrix
// gives q; the Becker-Coppens coefficients follow the phase's model.
TEST_F(Flipping_Ratio_Data_Test, StoredNuclearFactorMatrixAndExtinctionTerms) {
    struct Case {
        int model;
        float A1, B1, A2, B2; // reflections (1 0 0) and (0 1 0)
    };
    // x = cos 2theta at lambda 0.84: 0.987440 for (1 0 0), 0.990519 for (0 1 0).
    const Case cases[] = {{2, 1.287981, -0.00468601, 1.290920, -0.00476297},
                          {3, 0.306421, 0.138724, 0.307298, 0.138430},
                          {1, 0, 0, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        clear_atom(1);
        t::Phase_Header[0].Ext_Model = c.model;
        t::Phase_Header[0].Nat = 1;
        read("stored FN, UB along the axes\n(3i4,2f10.4,i4,6f8.4)\n 0.84 2 0 1 1 1 0 1\n"
             " 0.1886792 0 0\n 0 0.1639344 0\n 0 0 0.2127660\n"
             "   1   0   0    5.0000    0.1000   1  0.0000  0.3000  0.5000  0.5000  0.0000  0.0\n"
             "   0   1   0    1.0000    0.1000   1  0.0000  0.3000  0.5000 -0.2500  0.1000  0.0\n");
        const auto &S = ff::Flipping_Ratio_Settings;
        EXPECT_TRUE(S.stored_nuclear);
        EXPECT_EQ(S.extinction_model[0], c.model);
        // z = UB h lies in the plane normal to the field: q = 1, not the column.
        EXPECT_FLOAT_EQ(data(1).q, 1.0f);
        EXPECT_FLOAT_EQ(data(1).FN_re, 0.5f);
        EXPECT_FLOAT_EQ(data(1).FN_im, 0.0f);
        EXPECT_FLOAT_EQ(data(2).FN_re, -0.25f);
        EXPECT_FLOAT_EQ(data(2).FN_im, 0.1f);
        EXPECT_NEAR(data(1).A, c.A1, 2e-5f);
        EXPECT_NEAR(data(1).B, c.B1, 2e-6f);
        EXPECT_NEAR(data(2).A, c.A2, 2e-5f);
        EXPECT_NEAR(data(2).B, c.B2, 2e-6f);
    }
    // Without extinction the stored FN 0.5 gives the ratio of b' = 0.5: (0.7/0.3)^2.
    t::Phase_Header[0].Ext_Model = 0;
    ff::Flipping_Ratio_Settings.extinction_model[0] = 0;
    t::Dfp[0][0] = 0.0f;
    EXPECT_NEAR(ratio_of(1, {1, 0, 0}), 0.49f / 0.09f, 2e-5f);
}

// Other data kinds leave the flipping-ratio tables alone.
TEST_F(Flipping_Ratio_Data_Test, IntensitiesFillNothing) {
    read("intensities\n(3i4,2f8.2,i4)\n 0.84 0 0\n   1   0   0  100.00    1.00   1\n");
    EXPECT_TRUE(ff::Flipping_Ratio_Data[0].empty());
    EXPECT_FLOAT_EQ(gam(1), 1.0f);
}

} // namespace

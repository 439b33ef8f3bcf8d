// The Laue part of the cycle's global Chi2: W_PAT times the phase Chi2 of the
// contributing phases of refined Laue patterns only.
#include <gtest/gtest.h>

#include "engine/reflections/laue_run.h"
#include "laue_fixture.h"

namespace {

namespace t = lkrn_engine_tables;

class Laue_Run_Chi2 : public lkrn_test::Laue_Fixture {
protected:
    void SetUp() override {
        Laue_Fixture::SetUp();
        lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
        t::Nph = 2;
        t::Uni[1] = 0; // pattern 2: powder
        t::Pattern_Flag[1] = 1;
        t::W_PAT[0] = 0.5f;
        t::W_PAT[1] = 1.0f;
        t::Chi2_Intens[0][0] = 4.0f;
        t::Chi2_Intens[0][1] = 6.0f;
        t::Chi2_Intens[1][0] = 100.0f; // a powder pattern's slot: never counted
        t::Phase_Pattern[0][1].Contr = 1;
        t::Phase_Pattern[1][1].Contr = 1;
    }
    void TearDown() override {
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        t::Chi2_Intens = {};
        t::W_PAT[1] = 0.0f;
        t::Pattern_Flag[1] = 0;
        t::Phase_Pattern[0][1].Contr = 0;
        t::Phase_Pattern[1][1].Contr = 0;
        Laue_Fixture::TearDown();
    }
};

TEST_F(Laue_Run_Chi2, WeightedPhaseChi2OfRefinedLauePatterns) {
    struct Case {
        int contr2, flag1;
        float chi2;
    };
    for (const Case c : {Case{1, 1, 0.5f * (4.0f + 6.0f)}, // both phases
                         Case{0, 1, 0.5f * 4.0f},          // phase 2 does not contribute
                         Case{1, 0, 0.0f}}) {              // the Laue pattern is not refined
        t::Phase_Pattern[1][0].Contr = c.contr2;
        t::Pattern_Flag[0] = c.flag1;
        EXPECT_FLOAT_EQ(lkrn_laue_run::Laue_Chi2(), c.chi2) << c.contr2 << c.flag1;
    }
}

} // namespace

// Agreement factors of a Laue phase against a numpy evaluation of their sums,
// the guards of empty phases, satellite factors, and the final listings: the
// bad-reflection list, groups in the listings and the Fourier file, titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine/data_files/merge_equivalents.h"
#include "engine/model/packed_hkl.h"
#include "engine/reflections/laue_rfactors.h"
#include "laue_fixture.h"

namespace {

namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;
namespace lrf = lkrn_laue_rfactors;
namespace rtm = lkrn_runtime;

class Laue_Agreement : public lkrn_test::Laue_Fixture {
protected:
    int n_ = 0;
    void SetUp() override {
        Laue_Fixture::SetUp();
        t::Phase_Param_Table.value(1, 1, 1) = 2.0f;
        t::Phase_Pattern[0][0].Rmub = 1.0f;
        lkrn_phase_setup_tables::Npar_Phase[0] = 1;
        lkrn_run_globals::Run_File_Names[0] = "laue";
        t::Title = "COMM   Laue test";
        auto roles = lkrn_test::capture_roles();
        roles.Open_Run_Files = [](int, int, int) {
            lkrn_run_globals::Open_Error_Flag =
                rtm::open_unit(17, "laue.prf", {rtm::Status::Replace, rtm::Action::Write}) != 0;
        };
        lkrn_front_end::install_roles(roles);
        rtm::open_unit(8, "laue.sum", {rtm::Status::Replace, rtm::Action::Write});
        rtm::open_unit(9, "laue.fou", {rtm::Status::Replace, rtm::Action::Write});
    }
    void TearDown() override {
        rtm::close_unit(8);
        rtm::close_unit(9);
        t::Title.clear();
        Laue_Fixture::TearDown();
    }
    void observe(float ff, float corr, float fobs, float sig, int code = 1, int ivk = 0,
                 int h = 1) {
        ++n_;
        const auto e = row(MaxR - n_ + 1);
        auto &ra = wa::Reflection_Arrays;
        ra.IREFS(e, 0) = lkrn_packed_hkl::Pack_Hkl(h, n_, 0, 1, 1);
        ra.FF(e, 0) = ff;
        ra.CORR(e, 0) = corr;
        ra.FOBS(e, 0) = fobs;
        ra.SIGM(e, 0) = sig;
        ra.ICOD(e, 0) = code;
        ra.IHKL(e, 0) = ivk;
        ra.REFS(e, 3, 0) = 0.1f * static_cast<float>(n_);
        ra.REFS(e, 4, 0) = 1.0f;
        t::Nref_Int[0][0] = n_;
        // The reader's sums over what passes the threshold.
        auto &F = it::int_file(1, 1);
        if (code != 0 && fobs >= t::Phase_Pattern[0][0].Rmub * sig) {
            auto &part = ivk == 0 ? F.Fund : F.Sat;
            for (auto *s : {&F.All, &part}) {
                s->Nobs += 1;
                s->SumF += std::sqrt(fobs);
                s->SumF2 += fobs;
            }
        }
    }
};

TEST_F(Laue_Agreement, FactorsAgreeWithNumpyAndAreReported) {
    // scripts/fixtures/laue_rfactors_reference.py
    observe(10, 1, 21, 1);
    observe(5, 2, -1, 1); // a member of the group that the next closes
    observe(10, 1, 45, 2);
    observe(8, 1, 3, 3); // exactly Rmub * sigma: observed
    observe(8, 1, 50, 1, 0);
    observe(4, 1, 0.5f, 1);
    lrf::Rfactors_Integrated(1, 1, 2, 1);
    const auto &a = lrf::Last_Laue_Agreement();
    EXPECT_NEAR(a.RF2, 27.5362f, 1e-3f);
    EXPECT_NEAR(a.RF2w, 16.5675f, 1e-3f);
    EXPECT_NEAR(a.RF, 21.2092f, 1e-3f);
    EXPECT_NEAR(a.Chi2, 13.0139f, 1e-3f);
    EXPECT_EQ(a.Observed, 3);
    EXPECT_FLOAT_EQ(t::Chi2_Intens[0][0], a.Chi2);
    EXPECT_FLOAT_EQ(t::R_Bragg[0][0], a.RF2);
    EXPECT_TRUE(listing().empty()); // mode 2 writes nothing

    lrf::Rfactors_Integrated(1, 1, 1, 1);
    EXPECT_TRUE(listed(" => Phase:  1"));
    EXPECT_TRUE(listed(" =>    RF2 -factor :   27.5    "));
    EXPECT_TRUE(listed(" =>    Chi2(Intens):   13.0    "));
    EXPECT_TRUE(listed("     R-Factors and Chi2 for Integrated Intensity Pattern #  1"));
    rtm::flush_unit(8);
    const auto sum = file_lines("laue.sum");
    EXPECT_NE(std::find(sum.begin(), sum.end(), " =>    RF  -factor :   21.2    "), sum.end());
    // The correction file is written even without rows.
    const auto cor = file_lines("correction_file.inf");
    ASSERT_FALSE(cor.empty());
    EXPECT_EQ(cor[0],
              "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
}

TEST_F(Laue_Agreement, EmptyPhasesAndSatelliteFactors) {
    // No observation: every factor 0 and a warning, never a non-finite Chi2.
    lrf::Rfactors_Integrated(1, 1, 2, 1);
    EXPECT_EQ(lrf::Last_Laue_Agreement().Chi2, 0.0f);
    EXPECT_EQ(lrf::Last_Laue_Agreement().RF2w, 0.0f);
    EXPECT_TRUE(said(" => WARNING: phase 1 of pattern 1 has no observed reflection: its agreement "
                     "factors are set to 0"));
    // As many observations as parameters: Chi2 0.
    observe(10, 1, 21, 1);
    lrf::Rfactors_Integrated(1, 1, 2, 1);
    EXPECT_EQ(lrf::Last_Laue_Agreement().Chi2, 0.0f);
    EXPECT_GT(lrf::Last_Laue_Agreement().RF2, 0.0f);
    EXPECT_TRUE(said(" => WARNING: phase 1 of pattern 1 has no more observations than parameters: "
                     "its agreement factors are set to 0"));
    // A satellite whose SumF is exactly 1: no satellite factors.
    t::Phase_Header[0].Nvk = 1;
    observe(0.5f, 1, 1.0f, 0.5f, 1, 1);
    observe(10, 1, 25, 1);
    lrf::Rfactors_Integrated(1, 1, 2, 1);
    const auto &a = lrf::Last_Laue_Agreement();
    EXPECT_FLOAT_EQ(it::int_file(1, 1).Sat.SumF, 1.0f);
    EXPECT_EQ(a.RF2_Sat, 0.0f);
    EXPECT_EQ(a.RF_Sat, 0.0f);
    EXPECT_GT(a.RF2_Fund, 0.0f);
}

TEST_F(Laue_Agreement, BadListTakesWhatLiesAboveSixTenthsOfTheLargest) {
    t::Cry = 1;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    for (float fobs : {110.0f, 107.0f, 106.0f, 92.0f, 102.0f})
        observe(100, 1, fobs, 2); // DIF/sig 5, 3.5, 3, -4, 1
    lrf::Rfactors_Integrated(1, 1, 1, 1);
    EXPECT_FLOAT_EQ(lrf::Last_Laue_Agreement().Max_Dif_Sig, 5.0f);
    const auto bad = file_lines("laue_bad_refl.hkl");
    ASSERT_EQ(bad.size(), 5u + 3u);
    EXPECT_EQ(bad[0], "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
    EXPECT_EQ(bad[2], "  => PCR-file:laue.pcr");
    EXPECT_EQ(bad[5], "   1   1   0   0     1     110.0000     100.0000        5.0000");
    EXPECT_EQ(bad[7], "   1   4   0   0     1      92.0000     100.0000       -4.0000");
    // A simulation writes no list.
    std::remove("laue_bad_refl.hkl");
    t::Cry = 4;
    lrf::Rfactors_Integrated(1, 1, 1, 1);
    EXPECT_TRUE(file_lines("laue_bad_refl.hkl").empty());
}

TEST_F(Laue_Agreement, GroupsInTheListingsAndTheFourierFile) {
    t::Cry = 1;
    t::Prf[0] = 1;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    observe(4, 1, -1, 1); // members, highest rows first
    observe(9, 1, -1, 1);
    observe(16, 1, 100, 2);        // closes: G = 29
    observe(25, 1, 0, 2, 1, 0, 2); // Iobs 0 closes a group of its own
    for (int fou : {1, -1, 6}) {
        t::Fou[0] = fou;
        rtm::close_unit(9);
        rtm::open_unit(9, "laue.fou", {rtm::Status::Replace, rtm::Action::Write});
        rtm::close_unit(7);
        rtm::open_unit(7, "listing.out", {rtm::Status::Replace, rtm::Action::Write});
        lrf::Rfactors_Integrated(1, 1, 1, 1);
        rtm::flush_unit(9);
        const auto fl = file_lines("laue.fou");
        if (fou == 6) {
            EXPECT_TRUE(fl.empty());
            continue;
        }
        ASSERT_EQ(fl.size(), 1u + 3u + 1u) << fou;
        EXPECT_EQ(fl[0].substr(0, 15), " Phase no.:   1");
        // Fobs = |Fc| sqrt(Iobs / G), in the order of the walk.
        const float r = std::sqrt(100.0f / 29.0f);
        EXPECT_EQ(fl[1], rtm::write_fmt("(3i5,4f10.4)", {1, 1, 0, 2.0f, 0.0f, 2.0f * r,
                                                         std::max(0.002f * r, std::sqrt(2.0f))}));
        EXPECT_EQ(fl[3].substr(0, 15), "    1    3    0");
        // Iobs 0 at G 25: Fobs |Fc| sqrt(0) = 0 and a finite sigma.
        EXPECT_EQ(fl[4].find("nan"), std::string::npos);
    }
    // Two member lines and one closing line of the group in the run listing.
    int lines = 0;
    for (const auto &l : listing())
        for (const char *k :
             {"   1   1   0   0     1", "   1   2   0   0     1", "   1   3   0   0     1"})
            lines += l.rfind(k, 0) == 0 ? 1 : 0;
    EXPECT_EQ(lines, 3);
    const auto prf = file_lines("laue.prf");
    ASSERT_GE(prf.size(), 3u);
    EXPECT_EQ(prf[0], "   Laue test"); // "COMM" cut, leading blanks kept
    EXPECT_EQ(prf.size(), 2u + 1u);    // the group once; the unobserved one not

    // A group sum of 0 (scale 0): Fobs is |Fc|.
    t::Phase_Param_Table.value(1, 1, 1) = 0.0f;
    t::Fou[0] = 4;
    rtm::close_unit(9);
    rtm::open_unit(9, "laue.fou", {rtm::Status::Replace, rtm::Action::Write});
    lrf::Rfactors_Integrated(1, 1, 1, 1);
    rtm::flush_unit(9);
    const auto f4 = file_lines("laue.fou");
    ASSERT_EQ(f4.size(), 4u);
    EXPECT_EQ(f4[2], rtm::write_fmt("(3i4,3f12.4)", {1, 3, 0, 4.0f, 4.0f, 0.0f}));
}

// The two-line form of the closing reflection (data type 1): the
// reflection's values on the first line, Iobs, the group sum and DIF/sig on
// the second; members keep their one line.
TEST_F(Laue_Agreement, DataTypeOneWritesTheClosingReflectionOnTwoLines) {
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    t::Itypdata[0][0] = 1;
    observe(4, 1, -1, 1);  // member
    observe(16, 1, 24, 2); // closes: G = 20, DIF/sig 2
    lrf::Rfactors_Integrated(1, 1, 1, 1);
    t::Itypdata[0][0] = 0;
    rtm::flush_unit(7);
    const auto out = listing();
    std::vector<std::string> rows;
    for (const auto &l : out)
        if (l.rfind("   1   1   0", 0) == 0 || l.rfind("   1   2   0", 0) == 0 ||
            (!rows.empty() && rows.back().rfind("   1   2   0", 0) == 0))
            rows.push_back(l);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], rtm::write_fmt("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)",
                                      {1, 1, 0, 0, 1, 4.0f, 0.0f, 1.0f, "     ", 0.1f, 1.0f, " "}));
    EXPECT_EQ(rows[1], rtm::write_fmt("(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)",
                                      {1, 2, 0, 0, 1, 16.0f, 0.0f, 1.0f, "     ", 0.2f, 1.0f}));
    EXPECT_EQ(rows[2], rtm::write_fmt("(22x,2f13.4,14x,f14.4)", {24.0f, 20.0f, 2.0f}));
}

// Equivalents of the Fourier file of Fou 5 are merged after the last phase
// when Cry is not 0: (2 0 0), (0 2 0) and (0 0 2) of F m -3 m are one unique
// reflection, (2 2 0) another; Cry 0, or a phase that is not the last, leaves
// the file as written.
TEST_F(Laue_Agreement, FourierFileOfFouFiveIsMergedAfterTheLastPhase) {
    struct Case {
        int cry, nph;
        bool merged;
    };
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    const std::array<std::array<int, 3>, 4> hkl{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {2, 2, 0}}};
    for (const auto &h : hkl) {
        observe(100, 1, 100, 2);
        const auto e = row(MaxR - n_ + 1);
        auto &ra = wa::Reflection_Arrays;
        ra.IREFS(e, 0) = lkrn_packed_hkl::Pack_Hkl(h[0], h[1], h[2], 1, 1);
        ra.REFS(e, 3, 0) =
            std::sqrt(static_cast<float>(h[0] * h[0] + h[1] * h[1] + h[2] * h[2])) / (2.0f * 5.64f);
    }
    // The merge takes the engine's own group and cell of the phase.
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", t::Phase_Symmetry[0].Space_Group);
    lkrn_crystal_metrics::set_crystal_cell({5.64f, 5.64f, 5.64f}, {90, 90, 90},
                                           t::Phase_Cell_Type[0]);
    t::Fou[0] = 5;
    for (const Case c : {Case{1, 1, true}, Case{0, 1, false}, Case{1, 2, false}}) {
        SCOPED_TRACE(c.cry * 10 + c.nph);
        std::remove("laue.mrg");
        t::Cry = c.cry;
        t::Nph = c.nph;
        t::Phase_Pattern[1][0].Contr = 0;
        rtm::close_unit(9);
        rtm::open_unit(9, "laue.fou", {rtm::Status::Replace, rtm::Action::ReadWrite});
        lrf::Rfactors_Integrated(1, 1, 1, 1);
        rtm::close_unit(9);
        const auto fou = file_lines("laue.fou");
        EXPECT_EQ(!file_lines("laue.mrg").empty(), c.merged);
        if (!c.merged) {
            EXPECT_EQ(fou.size(), c.cry != 0 ? 4u : 0u);
            continue;
        }
        ASSERT_EQ(fou.size(), 2u);
        const std::string head = " => Number of valid independent   reflections: ";
        int unique = -1;
        for (const auto &l : file_lines("laue.mrg"))
            if (l.rfind(head, 0) == 0)
                unique = std::stoi(l.substr(head.size()));
        EXPECT_EQ(unique, 2);
    }
    t::Nph = 1;
}

// MAG_MERGE merges the reflections of a magnetic phase (types 1 and 5) at the
// end of the final listing; other phase types ignore the keyword.
TEST_F(Laue_Agreement, MagneticMergeOnlyForMagneticPhaseTypes) {
    t::Cry = 1;
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    observe(100, 1, 100, 2);
    observe(100, 1, 104, 2);
    t::Phase_Commands[0].Mag_Merge = true;
    for (const int jbt : {1, -5, 0, 10}) {
        SCOPED_TRACE(jbt);
        std::remove("laue_1_1.mrg");
        t::Phase_Header[0].Jbt = jbt;
        lrf::Rfactors_Integrated(1, 1, 1, 1);
        rtm::close_unit(lkrn_merge_equivalents::Merged_Int_Unit);
        const bool magnetic = jbt == 1 || jbt == -5;
        EXPECT_EQ(!file_lines("laue_1_1.mrg").empty(), magnetic);
        if (magnetic) {
            EXPECT_FALSE(file_lines("laue_1_1_merged.int").empty());
        }
    }
    std::remove("laue_1_1_merged.int");
}

// Ls2 4 hands the observed reflections (Iobs, group sum, sin(theta)/lambda)
// to the live plot in both modes, for the plotted pattern only.
TEST_F(Laue_Agreement, LivePlotGetsTheObservedReflections) {
    auto &pa = wa::Point_Arrays;
    for (auto *a : {&pa.Y, &pa.YC, &pa.TXV})
        a->release(), a->allocate({MaxR + 1, 1, 1});
    static std::vector<int> calls;
    calls.clear();
    auto roles = lkrn_front_end::installed_roles();
    roles.Plot_Cycle = [](int c) { calls.push_back(c); };
    lkrn_front_end::install_roles(roles);
    t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
    observe(4, 1, -1, 1);
    observe(16, 1, 24, 2);   // group: Iobs 24, G 20
    observe(25, 1, 0.5f, 2); // below the threshold: no point
    observe(9, 1, 10, 2, 1, 0, 3);
    t::Ls2[0] = 4;
    t::Ipr[0] = 0;
    t::Plot_Pattern = 1;
    lrf::Rfactors_Integrated(1, 1, 2, 7);
    lrf::Rfactors_Integrated(1, 1, 1, 8);
    EXPECT_EQ(calls, (std::vector<int>{7, 8}));
    EXPECT_EQ(lkrn_run_dimensions::Run_Dimensions.NPTS[0], 2);
    EXPECT_FLOAT_EQ(pa.Y(0, 0), 24.0f);
    EXPECT_FLOAT_EQ(pa.YC(0, 0), 20.0f);
    EXPECT_FLOAT_EQ(pa.TXV(0, 0), 0.2f);
    EXPECT_FLOAT_EQ(pa.Y(1, 0), 10.0f);
    EXPECT_FLOAT_EQ(pa.YC(1, 0), 9.0f);
    // Another plotted pattern, or Ipr < 0, or another Ls2: no call.
    for (auto [ls2, ipr, plot] : {std::tuple{4, 0, 2}, {4, -1, 1}, {0, 0, 1}}) {
        t::Ls2[0] = ls2;
        t::Ipr[0] = ipr;
        t::Plot_Pattern = plot;
        lrf::Rfactors_Integrated(1, 1, 2, 9);
    }
    EXPECT_EQ(calls.size(), 2u);
    t::Ls2[0] = 0;
    t::Plot_Pattern = 1;
    for (auto *a : {&pa.Y, &pa.YC, &pa.TXV})
        a->release();
}

} // namespace

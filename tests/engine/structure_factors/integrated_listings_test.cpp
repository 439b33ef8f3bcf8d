// The final listings of integrated-intensity phases: the Fourier file (the
// observed modulus shared out in a group, its six layouts, flipping ratios,
// the merge of Fou 5), the profile file, the listing by data class, the list
// of the worst reflections, the magnetic interaction vector and the failures
// to open a file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/structure_factors/integrated_fourier_file.h"
#include "engine/structure_factors/integrated_listings.h"
#include "engine/structure_factors/phase_r_factors.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;
namespace prf = lkrn_phase_r_factors;
namespace fou = lkrn_integrated_fourier;
namespace il = lkrn_integrated_listings;
namespace rt = lkrn_runtime;

// A file that cannot be opened gives an empty vector, since the first getline fails, so a caller
// cannot tell an absent file from an empty one. Trailing blanks stay in the strings, and the exact
// comparisons below have to include them.
std::vector<std::string> lines(const std::string &file) {
    std::ifstream in(file);
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);)
        l.push_back(s);
    return l;
}

// Status Replace discards what an earlier run of the same test left in the file, so the line
// numbers checked afterwards count from a fresh start.
void open_file(int unit, const std::string &file) {
    rt::open_unit(unit, file, {rt::Status::Replace, rt::Action::ReadWrite});
}

// One row of the reflection arrays. A negative fobs marks a member of an overlap group whose
// observed value stands on a later row; icod 0 excludes the reflection; st is the
// sin(theta)/lambda that the profile file is sorted by.
struct Obs {
    int h, k, l;
    float fobs, sig, ff, st = 0.1f;
    int icod = 1;
};

// The fixture sets the global tables to one phase in one pattern with scale 1 and no parameter
// refined. Tests then change single settings, call data() and run Phase_R_Factors or the Fourier
// routines directly. The tables are global, so a setting that another test could trip over has to
// be put back in TearDown.
class Listings : public ::testing::Test {
protected:
    void SetUp() override {
        allocate_arrays();
        auto &ra = wa::Reflection_Arrays;
        ra.WGHT.release();
        // These arrays are released first and then allocated in the shapes the listings index: one
        // row per reflection for GAM, GGI and CCI, with all values 0.
        ra.WGHT.allocate({2, 1, 1});
        ra.WGHT(0) = {};
        for (auto *a : {&ra.GAM, &ra.GGI, &ra.CCI}) {
            a->release();
            a->allocate({Max_Refl, 2, 1});
            a->fill(0.0f);
        }
        ra.extraSXinfo.release(); // no additional information
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = Max_Refl;
        d.MaxPOINT = 2 * Max_Refl;
        // Starts from the standard capturing roles and replaces the file opener, so that the
        // listings get real files on their units while messages are still collected.
        auto roles = lkrn_test::capture_roles();
        // The run files these listings ask for: 11 the profile file, 8 the .hkl list.
        roles.Open_Run_Files = [this](int nopf, int, int) {
            // A request whose code equals fail_open_ opens nothing and sets the error flag and
            // message, as a failed open would. With fail_open_ at 0 neither request code used
            // here, 11 or 8, can match.
            if (fail_open_ == nopf) {
                lkrn_run_globals::Open_Error_Flag = true;
                lkrn_run_globals::Open_Error_Message =
                    " Error opening the file: run" + rt::int_text(nopf);
                return;
            }
            if (nopf == 11)
                open_file(il::Profile_Unit, "run.prf");
            if (nopf == 8)
                open_file(il::Flipping_Unit, "run.hkl");
        };
        lkrn_test::Captured_Messages.clear();
        // The roles must be complete before this call, because the opener is assigned to the local
        // object above. The installed lambda holds a pointer to this fixture.
        lkrn_front_end::install_roles(roles);
        it::Reset_Integrated_Tables();
        t::Nref_Int = {};
        t::Nph = 1;
        t::Cry = 0;
        t::Iwg[0] = 0;
        t::Ls2[0] = 0;
        t::Prf[0] = 0;
        t::Hkl[0] = 0;
        t::Fou[0] = 0;
        t::N_Sigma[0][0] = 0.0f;
        t::Sigma_Scaling[0][0] = 0.0f;
        t::Chi2_Intens[0][0] = 0.0f;
        t::Itypdata[0][0] = 0;
        t::Phase_Header[0] = {};
        t::Phase_Header[0].Name = "NaCl";
        t::Title = "COMM NaCl at 296 K";
        lkrn_run_globals::Run_File_Names[0] = "run";
        // Clears the values and the refinement numbers of the 40 phase parameters. The scale in
        // slot 1 has to be set after the loop, or it would be wiped to 0 again.
        for (int s = 1; s <= 40; ++s) {
            t::Phase_Param_Table.value(1, s, 1) = 0.0f;
            t::Phase_Param_Numbers[t::Phase_Param_Table_Type::index(1, s, 1)] = 0;
        }
        t::Phase_Param_Table.value(1, 1, 1) = 1.0f;
        lkrn_phase_setup_tables::Npar_Phase[0] = 1;
        prf::Max_Dif_Sigma = 0.0f;
        open_file(7, "out.txt");
        open_file(8, "sum.txt");
    }
    // Runs before the member dir_ is destroyed, so the units are closed while the scratch
    // directory still exists.
    void TearDown() override {
        for (int u : {7, 8, 9, 10, 15, 17, 77})
            rt::close_unit(u);
        t::Cry = 0;
        t::Itypdata[0][0] = 0;
        t::Fou[0] = 0;
        t::Prf[0] = 0;
        t::Hkl[0] = 0;
        // Replaces the roles whose opener points to this fixture; left installed, they would refer
        // to a destroyed object in the next test.
        lkrn_test::install_capture_roles();
    }
    // Observations in processing order (top down), scale 1, CORR 1.
    static void data(const std::vector<Obs> &obs) {
        // Observation i goes to row Max_Refl - 1 - i, so the first one processed has the highest
        // row. Its number counted from 1 is Max_Refl, which is what the Fourier members pass.
        auto &ra = wa::Reflection_Arrays;
        auto &F = it::int_file(1, 1);
        F.All = {};
        for (std::size_t i = 0; i < obs.size(); ++i) {
            const std::size_t r = Max_Refl - 1 - i;
            const auto &o = obs[i];
            ra.IREFS(r, 0) = lkrn_packed_hkl::Pack_Hkl(o.h, o.k, o.l, 1, 1);
            ra.FOBS(r, 0) = o.fobs;
            ra.SIGM(r, 0) = o.sig;
            ra.FF(r, 0) = o.ff;
            ra.CORR(r, 0) = 1.0f;
            ra.ICOD(r, 0) = o.icod;
            ra.IHKL(r, 0) = 0;
            ra.REFS(r, 3, 0) = o.st;
            // With B and the phase at 0, A = sqrt(FF) keeps the modulus consistent with FF: FF 81
            // gives A = 9. Tests that need another phase or modulus overwrite these after the
            // call.
            ra.ASFA(r, 0) = std::sqrt(o.ff);
            ra.BSFA(r, 0) = 0.0f;
            ra.PHASEN(r, 0) = 0.0f;
            // A group member with negative FOBS adds nothing to the sums. For the rows -1 and 150
            // this gives Nobs 1, SumF 12.247 and SumF2 150, while Nref_Int below counts both rows.
            if (o.fobs >= 0.0f) {
                F.All.Nobs += 1;
                F.All.SumF += std::sqrt(o.fobs);
                F.All.SumF2 += o.fobs;
            }
        }
        t::Nref_Int[0][0] = static_cast<int>(obs.size());
    }
    // Unit 7 is still open when a test reads the listing, so buffered records are flushed to the
    // file first.
    static std::vector<std::string> out() {
        rt::flush_unit(7);
        return lines("out.txt");
    }
    int fail_open_ = 0;
    lkrn_test::Scratch_Dir dir_;
};

// --- the Fourier file ---------------------------------------------------------

TEST_F(Listings, FourierLayoutsOfOneReflection) {
    // FOBS 100 against FF 81: Fo = 10 on the scale of Fc = 9, Sig = 10/200 * Fo.
    data({{1, 1, 1, 100, 10, 81, 0.15f}});
    // The phase is stored in radians, here 60 degrees. It must follow data(), which sets the phase
    // to 0.
    wa::Reflection_Arrays.PHASEN(Max_Refl - 1, 0) = 60.0f / 57.29578f;
    std::vector<fou::Fourier_Entry> e;
    const std::vector<fou::Fourier_Member> m{{Max_Refl, 1.0f}};
    // The group holds one reflection, so its calculated intensity is the reflection's own FF. Then
    // rho = sqrt(100 / 81) = 10/9 and Fo = 9 * 10/9 = 10.
    fou::Fourier_Group_Entries(1, 1, m, 81.0f, e);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_NEAR(e[0].Fo, 10.0f, 1e-5f);
    EXPECT_NEAR(e[0].Sig, 0.5f, 1e-6f);
    const std::string pad(9, ' ');
    // Expected record per layout code. Layout 6 holds the observed modulus split by the phase: 10
    // cos 60 = 5 and 10 sin 60 = 8.660254, where Fc would have given 4.5 and 7.794. Code 8 has no
    // layout and is expected to write no record at all.
    const std::pair<int, std::string> cases[] = {
        {1, "    1    1    1    9.0000   60.0000   10.0000    0.5000"},
        {-2, "   1   1   1   10.00    0.50"},
        {3, "   1   1   1    9.0000    0.0000   10.0000 0.15000"},
        {4, "   1   1   1     10.0000      9.0000     60.0000" + pad},
        // 60 degrees as stored: 1.0471976 * 57.29578 is 60.000004 in single precision.
        {5, "   1   1   1      9.000000     60.000004     10.000000      0.500000      0.150000" +
                pad},
        {6, "   1   1   1      5.000000      8.660254      0.500000" + pad},
        // The charge-flipping input's file: Fobs and sigma as for 2.
        {7, "   1   1   1   10.00    0.50"},
        {8, ""},
    };
    for (const auto &[layout, want] : cases) {
        open_file(fou::Fourier_Unit, "run.fou");
        fou::Write_Fourier_Entries(layout, e, "     ");
        // The unit is closed before the file is read, and the next layout reopens it empty.
        rt::close_unit(fou::Fourier_Unit);
        const auto l = lines("run.fou");
        // An empty expectation means no line in the file, which differs from one blank line.
        if (want.empty())
            EXPECT_TRUE(l.empty()) << layout;
        else
            EXPECT_EQ(l, std::vector<std::string>{want}) << layout;
    }
}

// The observed value of an overlap group is divided among its members in proportion to their
// calculated moduli: Fo = rho * sqrt(FF) with rho = sqrt(FOBS / Fc_Group). The cases add the zero
// divisors, Fc_Group 0 and FOBS 0, and a member with ICOD 0.
TEST_F(Listings, FourierGroupsShareTheObservation) {
    struct Case {
        const char *name;
        std::vector<float> ff;
        std::vector<int> icod;
        float fobs, sig, fc_group;
        std::vector<float> fo, sig_out;
    };
    // In the cases with SIGM 0.0001 half the relative deviation is below 1e-5, and the expected
    // Sig is 0.001 * Fo instead: 4 sqrt 2 goes with 0.004 sqrt 2. With Fc_Group 0 no rho can be
    // formed and Fo is the calculated 4.
    const float r2 = std::sqrt(2.0f);
    const Case cases[] = {
        // FOBS 58 over Fc_Group 29: rho = sqrt 2; sum Fo^2 = 58 * 29 / 29.
        {"three members",
         {16, 9, 4},
         {1, 1, 1},
         58,
         0.0001f,
         29,
         {4 * r2, 3 * r2, 2 * r2},
         {0.004f * r2, 0.003f * r2, 0.002f * r2}},
        // Fo carries half the relative deviation of FOBS: 4 x 5.8 / (2 x 58).
        {"Fc_Group 0", {16}, {1}, 58, 5.8f, 0, {4}, {0.2f}},
        {"ICOD 0 adds nothing", {16, 9}, {0, 1}, 18, 0.0001f, 9, {3 * r2}, {0.003f * r2}},
        // No modulus: Fo 0, Sig = sqrt(SIGM / (s CORR)).
        {"FOBS 0", {16}, {1}, 0, 4, 16, {0}, {2}},
    };
    for (const auto &c : cases) {
        // Builds the group as the data files give it: the members come with FOBS -1 and the last
        // one in processing order receives the observed value and its deviation.
        std::vector<Obs> obs;
        for (std::size_t i = 0; i < c.ff.size(); ++i)
            obs.push_back({1, 0, static_cast<int>(i), -1, 1, c.ff[i], 0.1f, c.icod[i]});
        obs.back().fobs = c.fobs;
        obs.back().sig = c.sig;
        data(obs);
        std::vector<fou::Fourier_Member> m;
        // Members are numbered from 1 in the reflection arrays, so the first is Max_Refl and the
        // numbers fall with i, matching the rows filled by data().
        for (std::size_t i = 0; i < obs.size(); ++i)
            m.push_back({Max_Refl - static_cast<int>(i), 1.0f});
        std::vector<fou::Fourier_Entry> e;
        fou::Fourier_Group_Entries(1, 1, m, c.fc_group, e);
        // The excluded member yields no entry, so two reflections can give one. The assertion also
        // keeps e[i] and c.fo[i] in range below.
        ASSERT_EQ(e.size(), c.fo.size()) << c.name;
        for (std::size_t i = 0; i < e.size(); ++i) {
            EXPECT_NEAR(e[i].Fo, c.fo[i], 1e-5f) << c.name;
            EXPECT_NEAR(e[i].Sig, c.sig_out[i], 1e-6f) << c.name;
            EXPECT_TRUE(std::isfinite(e[i].Fo) && std::isfinite(e[i].Sig));
        }
    }
}

// For flipping ratios FOBS is a ratio and carries no modulus of its own. Fo and Fc both come from
// A and B: sqrt(3 * 3 + 4 * 4) = 5, whatever the 1.3 and 1.2 are.
TEST_F(Listings, FourierFlippingRatioOneEntry) {
    data({{2, 0, 0, 1.3f, 0.05f, 1.2f}});
    t::Itypdata[0][0] = 2;
    // Replaces the A and B that data() derived from FF; the order matters.
    wa::Reflection_Arrays.ASFA(Max_Refl - 1, 0) = 3.0f;
    wa::Reflection_Arrays.BSFA(Max_Refl - 1, 0) = 4.0f;
    std::vector<fou::Fourier_Entry> e;
    const std::vector<fou::Fourier_Member> m{{Max_Refl, 1.0f}};
    fou::Fourier_Group_Entries(1, 1, m, 1.2f, e);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Fo, 5.0f);
    EXPECT_EQ(e[0].Fc, 5.0f);
    open_file(fou::Fourier_Unit, "run.fou");
    fou::Write_Fourier_Entries(5, e, "     ");
    rt::close_unit(fou::Fourier_Unit);
    // The first 82 characters are three indices of 4 and five numbers of 14. The rest of the
    // record is left out of the comparison.
    EXPECT_EQ(lines("run.fou")[0].substr(0, 82), "   2   0   0      5.000000      0.000000      "
                                                 "5.000000      0.000001      0.100000");
}

TEST_F(Listings, FourierFileOfTheFinalReport) {
    // Fou -2: layout 2, records alone (a SHELX-type file); an uncounted observation too.
    set_phase_group(1, "P 1");
    data({{1, 1, 1, 100, 10, 81}, {2, 0, 0, 1, 10, 4}});
    // With a limit of 3, (2 0 0) has FOBS 1 < 3 * 10 and does not count in the R factors, yet its
    // record is written: Fo = 1 and Sig = 10 / (2 * 1) * 1 = 5.
    t::N_Sigma[0][0] = 3.0f;
    t::Fou[0] = -2;
    open_file(fou::Fourier_Unit, "run.fou");
    prf::Phase_R_Factors(1, 1, 1);
    rt::close_unit(fou::Fourier_Unit);
    EXPECT_EQ(lines("run.fou"), (std::vector<std::string>{"   1   1   1   10.00    0.50",
                                                          "   2   0   0    1.00    5.00"}));
    // Only +5 merges, after the last phase, and closes the file.
    for (int code : {-5, 5}) {
        // Removes a merge file from an earlier pass, so that its presence afterwards can be put
        // down to this code alone.
        std::filesystem::remove("run.mrg");
        t::Fou[0] = code;
        open_file(fou::Fourier_Unit, "run.fou");
        prf::Phase_R_Factors(1, 1, 1);
        // Code 5 is expected to leave the unit closed. After -5 it is still open, and the close at
        // the end of the loop body frees it for the next pass.
        EXPECT_EQ(rt::unit_opened(fou::Fourier_Unit), code != 5) << code;
        EXPECT_EQ(std::filesystem::exists("run.mrg"), code == 5) << code;
        rt::close_unit(fou::Fourier_Unit);
    }
    // Code 5 ran last, so this reads the file as the merge left it. The two reflections have
    // different indices and neither is absorbed by the other.
    EXPECT_EQ(lines("run.fou").size(), 2u); // two unique reflections
}

// --- the profile file, the listing and the worst reflections ------------------

TEST_F(Listings, ProfileFileRowsInAscendingSinThetaOverLambda) {
    // Switches the profile file on. The data come with sin(theta)/lambda 0.3, 0.1, 0.2, so a file
    // in processing order would fail the comparison.
    t::Prf[0] = 1;
    data({{1, 1, 1, 100, 10, 81, 0.3f}, {2, 0, 0, 50, 5, 40, 0.1f}, {2, 2, 0, 1, 5, 1, 0.2f}});
    t::N_Sigma[0][0] = 1.0f; // (2 2 0) is not counted
    prf::Phase_R_Factors(1, 1, 1);
    // DIF/Sigma is (Gobs - Gcal) / Sigma: (50 - 40) / 5 = 2.00 and (100 - 81) / 10 = 1.90. The
    // uncounted (2 2 0), with 1 < 1 * 5, has no row.
    const std::vector<std::string> want{
        " NaCl at 296 K", // the title after its "COMM"
        " Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv        "
        "Additional information            ",
        "     0.10000       50.00       40.00        5.00        2.00   2   0   0    0",
        "     0.30000      100.00       81.00       10.00        1.90   1   1   1    0"};
    EXPECT_EQ(lines("run.prf"), want);
    // No counted observation: the two header lines only.
    t::N_Sigma[0][0] = 100.0f;
    // A limit of 100 rejects all three, for example 100 < 100 * 10. The file is opened anew by the
    // call, so rows of the first report do not remain.
    prf::Phase_R_Factors(1, 1, 1);
    EXPECT_EQ(lines("run.prf").size(), 2u);
}

TEST_F(Listings, ListingByClass) {
    // iPow 1: the member on its own line, the observation's values under it.
    data({{1, 0, 0, -1, 1, 30}, {0, 1, 0, 150, 10, 100}});
    // iPow lies outside the All sums that data() resets, so it keeps its value until it is set
    // back to 0 for the second form.
    it::int_file(1, 1).iPow = 1;
    prf::Phase_R_Factors(1, 1, 1);
    auto l = out();
    ASSERT_GE(l.size(), 5u);
    EXPECT_EQ(l[0], " => F2cal= scale*Corr*F2");
    EXPECT_EQ(l[2].substr(0, 72), "   1   0   0   0     1" + std::string(13, ' ') +
                                      "      30.0000        0.0000" + std::string(10, ' '));
    EXPECT_EQ(l[4], std::string(22, ' ') + "     150.0000     130.0000" + std::string(14, ' ') +
                        "        2.0000");
    // Excluded and uncounted observations: " Excl" and delta/sigma 0.
    rt::close_unit(7);
    open_file(7, "out.txt");
    it::int_file(1, 1).iPow = 0;
    // (1 0 0) is excluded by ICOD 0 and (0 1 0) fails the limit, 2 < 1 * 10. Their plain
    // delta/sigma would be 1.9 and 0.1, so the zeros checked below show that the listing
    // suppresses them.
    data({{1, 0, 0, 100, 10, 81, 0.1f, 0}, {0, 1, 0, 2, 10, 1}});
    t::N_Sigma[0][0] = 1.0f;
    prf::Phase_R_Factors(1, 1, 1);
    l = out();
    for (int i : {2, 3}) {
        EXPECT_EQ(l[static_cast<std::size_t>(i)].substr(62, 14), "        0.0000") << i;
        EXPECT_EQ(l[static_cast<std::size_t>(i)].substr(88, 5), " Excl") << i;
    }
    // Flipping ratios print (FOBS - FF) / SIGM.
    rt::close_unit(7);
    open_file(7, "out.txt");
    t::N_Sigma[0][0] = 0.0f;
    t::Itypdata[0][0] = 2;
    data({{1, 0, 0, 1.3f, 0.05f, 1.2f}});
    prf::Phase_R_Factors(1, 1, 1);
    l = out();
    EXPECT_EQ(l[0], " => Flipping Ratios (I+/I-):");
    // (1.3 - 1.2) / 0.05 = 2. Observed and calculated values are printed as ratios, without scale
    // or correction.
    EXPECT_EQ(l[2].substr(0, 58), "   1   0   0   0     1      1.3000      1.2000      2.0000");
}

// The list takes its threshold, 0.6 * Max_Dif_Sigma, from a shared global that an earlier call has
// stored. The test therefore sets that value by hand between calls to move the threshold.
TEST_F(Listings, WorstReflections) {
    const std::vector<std::string> head{
        "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)",
        "  ------------------------------------------------------------", "  => PCR-file:run.pcr",
        "  => F2cal= scale*Corr*F2",
        "   h   k   l ivk   cod      F2obs         F2cal       Dif/sig   "};
    const std::vector<Obs> obs{{1, 0, 0, 100, 10, 90}, {0, 1, 0, 50, 5, 55}, {0, 0, 1, 25, 5, 25}};
    // Delta/sigma 1, -1, 0: the latest maximum 1 gives a threshold of 0.6.
    data(obs);
    // The last argument 0 asks for no final report, but the call still stores the largest
    // delta/sigma, here (100 - 90) / 10 = 1.
    prf::Phase_R_Factors(1, 1, 0);
    EXPECT_EQ(prf::Max_Dif_Sigma, 1.0f);
    prf::Max_Dif_Sigma = 2.0f; // a later reporting call of another phase
    prf::Phase_R_Factors(1, 1, 1);
    auto l = lines("run_bad_refl.hkl");
    auto want = head;
    // Both signs are listed, since the absolute value is compared: (50 - 55) / 5 = -1 also exceeds
    // 0.6.
    want.push_back("   1   0   0   0     1     100.0000      90.0000        1.0000");
    want.push_back("   0   1   0   0     1      50.0000      55.0000       -1.0000");
    EXPECT_EQ(l, head); // 1.2 is above every |delta/sigma|
    prf::Max_Dif_Sigma = 1.0f;
    prf::Phase_R_Factors(1, 1, 1);
    EXPECT_EQ(lines("run_bad_refl.hkl"), want);
    // The threshold is then 0 and the comparison strict, so (0 0 1), with delta/sigma exactly 0,
    // stays off the list.
    prf::Max_Dif_Sigma = 0.0f; // every non-zero delta/sigma
    prf::Phase_R_Factors(1, 1, 1);
    EXPECT_EQ(lines("run_bad_refl.hkl"), want);
    // A calculation-only run writes no list.
    std::filesystem::remove("run_bad_refl.hkl");
    // Must come after the old list is deleted, or the file of the previous call would still be
    // found.
    t::Cry = 4;
    prf::Phase_R_Factors(1, 1, 1);
    EXPECT_FALSE(std::filesystem::exists("run_bad_refl.hkl"));
}

// Expected result is m - q (m.q) / |q|^2. In a cubic cell the crystal axes are orthogonal and of
// equal length, so the components can be worked out by hand.
TEST_F(Listings, InteractionVectorIsThePartPerpendicularToQ) {
    set_phase_cell(1, {5, 5, 5, 90, 90, 90});
    auto &mhv = wa::Reflection_Arrays.Mhv;
    // Counted from 0 for the Mhv array; the function takes the reflection number counted from 1,
    // hence r + 1 in the call.
    const std::size_t r = 9;
    struct Case {
        lkrn_vec3::Vec3 q;
        std::array<std::complex<float>, 3> m, want;
    };
    const std::complex<float> z{}, a{2.0f, -1.0f};
    // In the last case m.q = a and |q|^2 = 2, so a/2 is taken from the first two components: (a,
    // 0, a) becomes (a/2, -a/2, a). q is not normalised by the caller, which the (1 1 0) cases
    // would reveal.
    const Case cases[] = {
        {{1, 0, 0}, {a, z, z}, {z, z, z}},
        {{1, 0, 0}, {z, a, z}, {z, a, z}},
        {{1, 1, 0}, {a, a, z}, {z, z, z}},
        {{1, 1, 0}, {a, z, a}, {0.5f * a, -0.5f * a, a}},
    };
    for (const auto &c : cases) {
        for (std::size_t i = 0; i < 3; ++i)
            mhv(i, r) = c.m[i];
        const auto v = il::Mag_Interaction_Vector(1, 1, static_cast<int>(r + 1), c.q);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(v[i].real(), c.want[i].real(), 1e-5f);
            EXPECT_NEAR(v[i].imag(), c.want[i].imag(), 1e-5f);
        }
    }
}

TEST_F(Listings, FailedOpensStopTheRun) {
    data({{1, 0, 0, 1.3f, 0.05f, 1.2f}});
    t::Itypdata[0][0] = 2;
    // option is the request code the opener refuses; prf and hkl switch on the one output that
    // makes this request.
    struct Case {
        int option, prf, hkl;
    };
    for (const Case c : {Case{11, 1, 0}, Case{8, 0, 2}}) {
        fail_open_ = c.option;
        t::Prf[0] = c.prf;
        t::Hkl[0] = c.hkl;
        lkrn_test::Captured_Messages.clear();
        // The failure surfaces as an exception after the message has been sent, which is why the
        // last captured message is compared.
        EXPECT_THROW(prf::Phase_R_Factors(1, 1, 1), lkrn_runtime::Program_Stop);
        ASSERT_FALSE(lkrn_test::Captured_Messages.empty());
        EXPECT_EQ(lkrn_test::Captured_Messages.back(),
                  " Error opening the file: run" + rt::int_text(c.option));
        // The exception cut the report short, so units it may have opened are closed here before
        // the next call uses them.
        for (int u : {17, 10, 77})
            rt::close_unit(u);
    }
    // The flipping-ratio list gets its heading and one line without ivk.
    fail_open_ = 0;
    t::Prf[0] = 0;
    t::Hkl[0] = 2;
    prf::Phase_R_Factors(1, 1, 1);
    rt::close_unit(il::Flipping_Unit);
    const auto l = lines("run.hkl");
    ASSERT_EQ(l.size(), 3u);
    EXPECT_EQ(l[0], " => Flipping Ratios (I+/I-):");
    // Four characters shorter than the same record in the main listing, because the ivk column is
    // absent: 54 against 58.
    EXPECT_EQ(l[2].substr(0, 54), "   1   0   0     1      1.3000      1.2000      2.0000");
}

} // namespace

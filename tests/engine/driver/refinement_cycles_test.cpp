/*
 * Runs the refinement cycle loop on a small made-up pattern, mostly with mock routines in its
 * routine table, and checks calls, messages, Chi2 and the end flag. The point mock writes the
 * calculated value and adds to the normal equations in RJAC and VX; the loop solves them, and the
 * results mock adds the shifts left in VX to the two line parameters. The residual mock hands back
 * the sum from which the loop forms Chi2, either computed or scripted. Mocks and tests share
 * file-level variables, which the fixture must reset before each test. A last test compares the
 * default routine table with the profile families.
 */
#include "engine/driver/refinement_cycles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/data_files/agreement_factors.h"
#include "engine/model/cycle_state.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/driver/cycles_test_support.h"

namespace {

namespace ct = lkrn_cycles_test;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace cstate = lkrn_cycle_state;
namespace wa = lkrn_work_arrays;
namespace rcyc = lkrn_refinement_cycles;

// What the mocks were asked, in order.
std::vector<std::string> calls;
std::string num(int n) {
    return lkrn_runtime::int_text(n);
}

// The model of the mock pattern: yc = a + b x, the two parameters refined
// (when P = 2); observations and weights per point.
float par_a = 0.0f, par_b = 0.0f;
// Per cycle, the weighted residual sum handed back by the Scor mock; empty:
// computed from the mock pattern.
std::vector<float> scripted_wrs;
// Per point call, an extra contribution to the normal equations.
std::function<void(int cycle)> extra_equations;

void order(int p, int npts) {
    calls.push_back("order " + num(p) + " " + num(npts));
}
// The negative value in the third argument makes the loop report a negative Gaussian width. The
// fourth argument stays as it was given, so nothing is reported from it here.
void peaks(int, int, int &negative_gaussian, int &) {
    negative_gaussian = -1;
}
// Point and pattern numbers start at 1 and the arrays at 0, hence the two shifted indices. The
// calculated value is stored for any P, but the equations are built only for P = 2; tests with
// another P must fill RJAC themselves through extra_equations.
void point(int i, int q, float x) {
    auto &pa = wa::Point_Arrays;
    auto &w = wa::Work_Arrays;
    const std::size_t ii = static_cast<std::size_t>(i - 1), qq = static_cast<std::size_t>(q - 1);
    const float yc = par_a + par_b * x;
    pa.YC(ii, qq) = yc;
    const int n = g::Refined_Parameter_Count;
    if (n == 2) {
        const float wt = 1.0f / pa.VAR(ii, qq);
        const float d[2] = {1.0f, x};
        const float r = pa.Y(ii, qq) - yc;
        for (int j = 0; j < 2; ++j) {
            // Right-hand side of the weighted least squares: weight times residual times
            // derivative, the derivatives of a + b x being 1 and x.
            w.VX(static_cast<std::size_t>(j)) += wt * r * d[j];
            // Only elements with k <= j are added, so the lower triangle of RJAC gets nothing from
            // this mock.
            for (int k = 0; k <= j; ++k)
                w.RJAC(static_cast<std::size_t>(k), static_cast<std::size_t>(j)) +=
                    wt * d[k] * d[j];
        }
    }
    // Called at point 1 of a pattern, after that point's own contribution. A hook that assigns
    // with = therefore replaces what point 1 gave, and with P = 2 the later points still add to
    // it. With two patterns it is called for both.
    if (extra_equations && i == 1)
        extra_equations(g::Cycle_Number);
}
void scor(int p, int c, int code) {
    calls.push_back("scor " + num(p) + " " + num(c) + " " + num(code));
    float s = 0.0f;
    if (!scripted_wrs.empty()) {
        // Cycle c takes entry c - 1, and cycles past the end repeat the last entry: {18, 90018}
        // gives 90018 in cycle 5 too. The cycle alone selects the entry, so two patterns get the
        // same sum.
        s = scripted_wrs[std::min<std::size_t>(static_cast<std::size_t>(c - 1),
                                               scripted_wrs.size() - 1)];
    } else {
        auto &pa = wa::Point_Arrays;
        const std::size_t qq = static_cast<std::size_t>(p - 1);
        for (int i = 0; i < lkrn_run_dimensions::Run_Dimensions.NPTS[qq]; ++i) {
            const std::size_t ii = static_cast<std::size_t>(i);
            const float r = pa.Y(ii, qq) - pa.YC(ii, qq);
            s += r * r / pa.VAR(ii, qq);
        }
    }
    // The loop divides this sum by points minus parameters: a scripted 180 with 20 points and P =
    // 2 becomes a Chi2 of 180 / 18 = 10.
    cstate::Weighted_Residual_Sum[static_cast<std::size_t>(p - 1)] = s;
}
// VX must hold the solved shifts by now. The closing call with code 123 passes through here as
// well, so shifts still standing in VX at that time would be added a second time.
void results(int c, int code) {
    calls.push_back("results " + num(c) + " " + num(code));
    if (g::Refined_Parameter_Count == 2) {
        par_a += wa::Work_Arrays.VX(0);
        par_b += wa::Work_Arrays.VX(1);
    }
}
// The second number is the count of atoms in earlier phases. The last is 0 for a phase with its
// own file, 1 for one written to the file of an earlier phase, and -1 when that earlier file did
// not open.
void studio(int ph, int before, int channel, int link) {
    calls.push_back("studio " + num(ph) + " " + num(before) + " " + num(channel) + " " + num(link));
}
// Channel for which opening fails; 0 lets every channel used here open. SetUp does not reset it,
// so a test that sets it must put it back.
int failing_viewer_channel = 0;
// The request is recorded before the answer is given, so a refused file still shows up in calls.
bool open_viewer(int channel, std::string_view file) {
    calls.push_back("open " + num(channel) + " " + std::string(file));
    return channel != failing_viewer_channel;
}

// Gives the tests one active pattern of 20 points lying exactly on a line, a limit of five cycles
// and a table with only the general constant-wavelength profiles. Tests change single settings on
// top of this.
class Refinement_Cycles : public ::testing::Test {
protected:
    // With P = 2 the divisor of Chi2 is 20 - 2 = 18, which is why the scripted sums are often
    // multiples of 18.
    static constexpr int Npts = 20;
    void SetUp() override {
        ct::install_recording_roles();
        // The tests index two patterns, 20 points and up to 1000 parameters, so these sizes must
        // cover that. TearDown releases the arrays.
        ct::allocate(2, 40, 100, 1000);
        lkrn_runtime::open_text_unit(g::Listing_Unit);
        calls.clear();
        scripted_wrs.clear();
        // A hook may hold references to locals of the test that set it, so it must not survive
        // into the next test.
        extra_equations = nullptr;
        par_a = par_b = 0.0f;
        g::Run_File_Names[0] = "abc";
        g::Run_File_Names[1] = "abc";
        g::Run_File_Names[2] = "abd";
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        // Both patterns are filled although only one is active, so a test can raise NPATT to 2
        // without preparing more data.
        for (int p : {0, 1}) {
            t::Pattern_Flag[p] = 1;
            t::W_PAT[p] = 1.0f;
            t::Job[p] = 0;
            t::Nba[p] = 2; // fixed background points: nothing recomputed
            lkrn_run_dimensions::Run_Dimensions.NPTS[p] = Npts;
            for (int i = 0; i < Npts; ++i) {
                const std::size_t ii = static_cast<std::size_t>(i);
                const float x = 10.0f + static_cast<float>(i);
                auto &pa = wa::Point_Arrays;
                pa.TXV(ii, p) = x;
                // x runs from 10 to 29 and y from 8 to 17.5. With yc = 0 and variance y the
                // weighted residual sum is the sum of y, 20 * 12.75 = 255.
                pa.Y(ii, p) = 3.0f + 0.5f * x;
                pa.VAR(ii, p) = pa.Y(ii, p); // weights 1/y
                pa.BK(ii, p) = 0.0f;
                // A nonzero value makes the point count as a Bragg point, one covered by
                // reflections. Setting it to 0 takes the point out of the Chi2 divisor.
                pa.KR(ii, p) = 1 + 100 * 1;
            }
        }
        t::NCY = 5;
        t::Eps = 0.1f;
        // Zero stands for no starting value given, so the first cycle fills it in.
        t::Initial_Chi2 = 0.0f;
        g::Refined_Parameter_Count = 0;
        routines.Order_Reflections = order;
        routines.Scor_Factor = scor;
        routines.Write_Cycle_Results = results;
        // The pair is in the order peaks, point. The other profile families stay unset, which the
        // test of missing parts relies on.
        routines.CW_General = {peaks_quiet, point};
        routines.Write_Studio_File = studio;
        routines.Open_Viewer_File = open_viewer;
    }
    void TearDown() override {
        lkrn_runtime::close_unit(g::Listing_Unit);
        wa::Deallocate_Work_Arrays();
    }
    static void peaks_quiet(int, int, int &, int &) {}
    // P goes both into the global, which the point and results mocks read, and into the argument
    // of the loop; the two must agree. A Program_Stop passes through to the test instead of
    // becoming a return value.
    int run(int n) {
        g::Refined_Parameter_Count = n;
        int abnormal = 0;
        rcyc::Refinement_Cycles(abnormal, n, &routines);
        return abnormal;
    }
    // Entries read "results cycle code". A run that converges adds one more call with code 123 for
    // its last cycle; a run ended by the cycle limit or by a stop request does not.
    static std::vector<std::string> results_calls() {
        std::vector<std::string> out;
        for (const auto &c : calls)
            if (c.rfind("results", 0) == 0)
                out.push_back(c);
        return out;
    }
    // Compares whole messages, including the number after the bar, so part of a message is not
    // found.
    static bool said(const std::string &m) {
        return std::find(ct::Messages.begin(), ct::Messages.end(), m) != ct::Messages.end();
    }
    static std::string listing() { return lkrn_runtime::unit_text(g::Listing_Unit).value_or(""); }
    // A new fixture object is built for each test, so changes to this table do not reach the next
    // one.
    rcyc::Cycle_Routines routines;
};

TEST_F(Refinement_Cycles, NoCycleAsked) {
    // With no cycles even the ordering of reflections is skipped, and only the closing message
    // appears.
    t::NCY = 0;
    EXPECT_EQ(run(2), 0);
    EXPECT_EQ(ct::Messages,
              (std::vector<std::string>{" Normal end, final calculations and writing..."}));
    EXPECT_TRUE(calls.empty());
}

// P = 0: no solution; the run converges in its first cycle.
TEST_F(Refinement_Cycles, NothingRefinedConvergesAtOnce) {
    EXPECT_EQ(run(0), 0);
    EXPECT_EQ(results_calls(), (std::vector<std::string>{"results 1 0", "results 1 123"}));
    EXPECT_FALSE(said(" Solving L.S. equations..."));
    EXPECT_EQ(calls.front(), "order 1 20");
    EXPECT_TRUE(said(" ===================>>> CYCLE:|1"));
    EXPECT_TRUE(said(" Control file *.pcr: abc"));
    EXPECT_TRUE(said(" Pattern:   1abc"));
    EXPECT_EQ(ct::Messages.back(), " Normal end, final calculations and writing...");
    EXPECT_EQ(lkrn_agreement_factors::agreement_of(1).All.N, Npts);
    EXPECT_EQ(lkrn_agreement_factors::agreement_of(1).Bragg.N, Npts);
}

// The weighted straight line: exact in one step (numpy.polyfit with the same
// weights), converged in the second; a second run in the process starts clean.
TEST_F(Refinement_Cycles, StraightLineFitConvergesInTheSecondCycle) {
    // The data lie on the line without noise, so whatever the weights the fit is intercept 3 and
    // slope 0.5.
    const auto fit = ct::references().at("line_fit");
    wa::Work_Arrays.NAMPAR.set(0, "a");
    wa::Work_Arrays.NAMPAR.set(1, "b");
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        calls.clear();
        ct::Messages.clear();
        par_a = par_b = 0.0f;
        scripted_wrs.clear();
        // The second round gives a starting Chi2 of its own, to show that the run keeps it.
        t::Initial_Chi2 = r == 0 ? 0.0f : 5.0f;
        // Called at the first point of cycle 2, before that cycle's shifts, so it sees the
        // parameters as cycle 1 left them: the fit must already be reached there.
        extra_equations = [&](int c) {
            if (c == 2) {
                EXPECT_NEAR(par_a, fit[0], 1e-5 * fit[0]);
                EXPECT_NEAR(par_b, fit[1], 1e-5 * fit[1]);
            }
        };
        EXPECT_EQ(run(2), 0);
        EXPECT_EQ(results_calls(),
                  (std::vector<std::string>{"results 1 0", "results 2 0", "results 2 123"}));
        EXPECT_NEAR(par_a, fit[0], 1e-5 * fit[0]);
        EXPECT_NEAR(par_b, fit[1], 1e-5 * fit[1]);
        EXPECT_EQ(wa::Work_Arrays.VX(0), 0.0f);
        // Convergence leaves the counter at the cycle limit, here 5, although only two cycles were
        // run.
        EXPECT_EQ(g::Cycle_Number, t::NCY);
        // Set from the first cycle only when the control file gave none.
        if (r == 0)
            EXPECT_NEAR(t::Initial_Chi2, 255.0f / 18.0f, 1e-4f);
        else
            EXPECT_EQ(t::Initial_Chi2, 5.0f);
        // Ordered in the first cycle only.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "order 1 20"), 1);
    }
}

// The matrix element 1 has the inverse 1, so sigma is 1, and the shift of 2.5 over eps * sigma = 1
// * 1 gives the 2.50 of the message. The single cycle ends unconverged, hence no call with code
// 123.
TEST_F(Refinement_Cycles, LargestShiftRatioReported) {
    t::NCY = 1;
    t::Eps = 1.0f;
    wa::Work_Arrays.NAMPAR.set(0, "Scale");
    scripted_wrs = {0.0f}; // Chi2 0: the covariance is the inverse
    extra_equations = [](int) {
        wa::Work_Arrays.RJAC(0, 0) = 1.0f;
        wa::Work_Arrays.VX(0) = 2.5f;
    };
    EXPECT_EQ(run(1), 0);
    EXPECT_TRUE(said(" Conv. not yet reached -> [Max] Shift(Scale)/(eps*Sigma)=    2.50 abs> 1"));
    EXPECT_EQ(results_calls(), (std::vector<std::string>{"results 1 0"}));
}

// Chi2 of two patterns: sum of W_PAT * residual / (Bragg points - P div NPATT);
// a pattern without degrees of freedom divides by 1, with one warning.
TEST_F(Refinement_Cycles, GlobalChi2OverPatterns) {
    lkrn_run_dimensions::Run_Dimensions.NPATT = 2;
    t::W_PAT[1] = 0.5f;
    t::NCY = 1;
    scripted_wrs = {8.0f};
    // The point mock adds nothing for P = 4 or 8, so this unit diagonal is what keeps the matrix
    // from being singular.
    extra_equations = [](int) {
        for (int i = 0; i < g::Refined_Parameter_Count; ++i)
            wa::Work_Arrays.RJAC(static_cast<std::size_t>(i), static_cast<std::size_t>(i)) = 1.0f;
    };
    EXPECT_EQ(run(4), 0);
    // Each pattern is charged 4 div 2 = 2 parameters, leaving 20 - 2 = 18. The total below is 8 +
    // 0.5 * 8 = 12, weighted but not divided.
    EXPECT_FLOAT_EQ(g::Global_Chi2, 8.0f / 18.0f + 0.5f * 8.0f / 18.0f);
    EXPECT_FLOAT_EQ(cstate::Weighted_Residual_Total, 12.0f);

    for (int i = 3; i < Npts; ++i)
        wa::Point_Arrays.KR(static_cast<std::size_t>(i), 1) = 0; // 3 Bragg points
    ct::Messages.clear();
    t::NCY = 2;
    scripted_wrs = {8.0f, 8.0f};
    EXPECT_EQ(run(8), 0);
    // P = 8 charges 4 parameters per pattern: 20 - 4 = 16 for the first, while 3 - 4 = -1 for the
    // second is replaced by 1. The result is 0.5 + 4 = 4.5.
    EXPECT_FLOAT_EQ(g::Global_Chi2, 8.0f / 16.0f + 0.5f * 8.0f / 1.0f);
    EXPECT_EQ(std::count_if(ct::Messages.begin(), ct::Messages.end(),
                            [](const std::string &m) {
                                return m.find("W A R N I N G: no more") != std::string::npos;
                            }),
              1);
    EXPECT_TRUE(said(" W A R N I N G: no more points with reflections than refined parameters "
                     "(Chi2 divided by 1) in pattern:|2"));
}

// Shift convergence off: converged when Chi2 moves by 0.001 or less, never in cycle 1.
TEST_F(Refinement_Cycles, ChiSquareTestWithoutShiftTest) {
    lkrn_phase_setup_tables::Shift_Convergence = false;
    scripted_wrs = {180.0f, 180.0f}; // Chi2 10, 10
    extra_equations = [](int) {
        wa::Work_Arrays.RJAC(0, 0) = 1.0f;
        wa::Work_Arrays.VX(0) = 100.0f; // huge shifts do not matter
    };
    EXPECT_EQ(run(2), 0);
    EXPECT_EQ(results_calls(),
              (std::vector<std::string>{"results 1 0", "results 2 0", "results 2 123"}));
    calls.clear();
    // Chi2 falls by 5 in cycle 2, which is too much, and by 0.01 / 18 = 0.00056 in cycle 3, which
    // is within 0.001. The fourth entry is not reached.
    scripted_wrs = {180.0f, 90.0f, 89.99f, 89.98f}; // 10, 5, 4.9994, ...
    EXPECT_EQ(run(2), 0);
    EXPECT_EQ(results_calls(), (std::vector<std::string>{"results 1 0", "results 2 0",
                                                         "results 3 0", "results 3 123"}));
}

// Chi2 goes 10, 5, 5, and the lack of a fall in cycle 3 ends the run. The large shift keeps the
// shift test from declaring convergence first. The end is a Program_Stop, raised after the results
// of cycle 3 are written, not the abnormal flag.
TEST_F(Refinement_Cycles, DumTwoStopsWhenChiSquareDoesNotFall) {
    t::Dum = 2;
    scripted_wrs = {180.0f, 90.0f, 90.0f};
    extra_equations = [](int) {
        wa::Work_Arrays.RJAC(0, 0) = 1.0f;
        wa::Work_Arrays.VX(0) = 100.0f;
    };
    EXPECT_THROW(run(2), lkrn_runtime::Program_Stop);
    EXPECT_EQ(results_calls(),
              (std::vector<std::string>{"results 1 0", "results 2 0", "results 3 0"}));
    const std::vector<std::string> tail(ct::Messages.end() - 3, ct::Messages.end());
    EXPECT_EQ(tail, (std::vector<std::string>{" STOP at cycle|3", " because of divergence",
                                              "STOP STOP because of divergence|1"}));
}

// A Chi2 5001 times the first is a rise like any other: its shifts are halved back three
// times, and standing there still the run ends on the strong divergence.
TEST_F(Refinement_Cycles, StrongDivergenceEndsAbnormally) {
    // Eight cycles leave room beyond cycle 5, so the end seen there cannot be the cycle limit.
    t::NCY = 8;
    // Divided by 18 these are Chi2 of 1 and 5001; the last entry repeats, so halving the shifts
    // back brings no improvement.
    scripted_wrs = {18.0f, 18.0f * 5001.0f};
    extra_equations = [](int) {
        wa::Work_Arrays.RJAC(0, 0) = 1.0f;
        wa::Work_Arrays.VX(0) = 100.0f;
    };
    EXPECT_EQ(run(2), 1);
    // Cycle 5 detects the divergence before its results are written, so the last entry is that of
    // cycle 4.
    EXPECT_EQ(results_calls(), (std::vector<std::string>{"results 1 0", "results 2 0",
                                                         "results 3 0", "results 4 0"}));
    EXPECT_NE(listing().find(" ==> Strong DIVERGENCE!!, at cycle no.:  5\n"
                             "  -> Please, fix some parameters in order to determine the origin "
                             "of divergence\n"
                             "  -> Check wrong box constraints, 0-initial values, etc\n"
                             " => Chi2_Previous:"),
              std::string::npos);
    const std::vector<std::string> tail(ct::Messages.end() - 5, ct::Messages.end());
    EXPECT_EQ(tail,
              (std::vector<std::string>{
                  "==> Strong DIVERGENCE!!, at cycle no.:|5",
                  "==> Please, fix some parameters in order to determine the origin of divergence",
                  "==> Check wrong box constraints, 0-initial values, etc",
                  "STOP Unrecoverable divergence!!|0",
                  " WARNING: Abnormal end, final calculations and writing..."}));
    EXPECT_EQ(t::Initial_Chi2, 1.0f); // the first cycle's Chi2
}

// Only the first diagonal element is filled and the mock adds nothing for P = 3, so the rows of
// the second and third parameters are zero. The run returns the abnormal flag without an
// exception, and the STOP text is its last message.
TEST_F(Refinement_Cycles, SingularMatrixEndsWithoutResults) {
    wa::Work_Arrays.NAMPAR.set(1, "Scale");
    extra_equations = [](int) { wa::Work_Arrays.RJAC(0, 0) = 1.0f; };
    EXPECT_EQ(run(3), 1);
    EXPECT_TRUE(results_calls().empty());
    EXPECT_EQ(ct::Messages.back(), "STOP Singular Matrix!!|0");
}

// The stop hook raises the cycle counter: the cycles end after this cycle's
// results, normally, whatever the plot flag Ls2 of the first pattern.
TEST_F(Refinement_Cycles, StopRequestEndsAfterTheCycle) {
    // Taking the installed roles and changing one keeps the recording of messages in place.
    auto roles = lkrn_front_end::installed_roles();
    // 99 lies beyond the limit of 5 cycles, which ends the loop; the message must still name the
    // cycle that was running, 1.
    roles.Check_Stop_Request = [](int &cycle) { cycle = 99; };
    lkrn_front_end::install_roles(roles);
    for (int ls2 : {-4, 0, 4, 1}) {
        SCOPED_TRACE(ls2);
        calls.clear();
        ct::Messages.clear();
        t::Ls2[0] = ls2;
        extra_equations = [](int) {
            wa::Work_Arrays.RJAC(0, 0) = 1.0f;
            wa::Work_Arrays.VX(0) = 100.0f;
        };
        EXPECT_EQ(run(1), 0);
        EXPECT_EQ(results_calls(), (std::vector<std::string>{"results 1 0"}));
        ASSERT_GE(ct::Messages.size(), 3u);
        const std::vector<std::string> tail(ct::Messages.end() - 3, ct::Messages.end());
        EXPECT_EQ(tail,
                  (std::vector<std::string>{" Termination forced by user at cycle|1",
                                            " The program proceeds with final calculations",
                                            " Normal end, final calculations and writing..."}));
    }
}

// Negative widths: the warning pair per pattern, the notice at the end.
TEST_F(Refinement_Cycles, NegativeWidthsReported) {
    // Only the Gaussian width is flagged, yet the closing notice speaks of both kinds.
    routines.CW_General.Calc_Peaks = peaks;
    t::NCY = 1;
    run(0);
    EXPECT_TRUE(said(" W A R N I N G: negative GAUSSIAN FWHM somewhere in pattern:|1"));
    EXPECT_TRUE(said(" The program continue ... but check FWHM parameters next run!"));
    const std::vector<std::string> tail(ct::Messages.end() - 4, ct::Messages.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        " Negative GAUSSIAN and/or LORENTZIAN FWHM detected ...",
                        " Check the FWHM in the list of reflections given in the OUT file ...",
                        " Restart, eventually, with new values of half-width parameters ...",
                        " Normal end, final calculations and writing..."}));
}

// A pattern calculation: one pass, no solution or results; with Ls2 4 the
// observed pattern becomes the calculated one.
TEST_F(Refinement_Cycles, PatternCalculationMakesOnePass) {
    t::Job[0] = -4;
    t::Ls2[0] = 4;
    // With slope 0 the calculated value is 1 at every point, so the observed 9.5 at index 3 (x =
    // 13) must be replaced by 1.
    par_a = 1.0f;
    EXPECT_EQ(run(2), 0);
    EXPECT_TRUE(results_calls().empty());
    EXPECT_FALSE(said(" Solving L.S. equations..."));
    EXPECT_EQ(wa::Point_Arrays.Y(3, 0), 1.0f);
}

// The viewer files: one per phase, a magnetic phase tied by "magph" to the
// file of an earlier phase.
TEST_F(Refinement_Cycles, ViewerFilesPerPhase) {
    t::NCY = 1;
    t::Ls2[0] = 5;
    t::Nph = 2;
    // These three atoms are the 3 in the viewer call of phase 2.
    t::Phase_Header[0].Nat = 3;
    t::Phase_Header[0].Jbt = 0;
    t::Phase_Header[1].Jbt = 0;
    t::Phase_Header[0].Name = "nuclear";
    run(0);
    // Opening and writing are kept in one list so that their order is checked too: a phase's file
    // is opened before its block is written.
    auto viewer = [] {
        std::vector<std::string> out;
        for (const auto &c : calls)
            if (c.rfind("open", 0) == 0 || c.rfind("studio", 0) == 0)
                out.push_back(c);
        return out;
    };
    EXPECT_EQ(viewer(), (std::vector<std::string>{"open 131 abc1.kst", "studio 1 0 131 0",
                                                  "open 132 abc2.kst", "studio 2 3 132 0"}));
    calls.clear();
    // The digit after "magph" names the later phase, 2, that goes into this phase's file. Phase 2
    // then opens no file and is written to channel 131.
    t::Phase_Header[0].Name = "nuclear magph2 x";
    t::Phase_Header[1].Jbt = -1;
    run(0);
    EXPECT_EQ(viewer(), (std::vector<std::string>{"open 131 abc1.kst", "studio 1 0 131 0",
                                                  "studio 2 3 131 1"}));
    // A linked phase whose file did not open: the block goes to the own file.
    calls.clear();
    // Phase 1 gets no block since its file is not open, and phase 2 falls back to its own channel
    // 132.
    failing_viewer_channel = 131;
    run(0);
    failing_viewer_channel = 0;
    EXPECT_EQ(viewer(), (std::vector<std::string>{"open 131 abc1.kst", "open 132 abc2.kst",
                                                  "studio 2 3 132 -1"}));
    // Without the writer the run stops before its first cycle.
    calls.clear();
    routines.Write_Studio_File = nullptr;
    EXPECT_THROW(run(0), lkrn_runtime::Program_Stop);
    EXPECT_EQ(ct::Messages.back(),
              "STOP => The cycle routines given have no 3-D viewer writer (Ls2 = 5)|1");
    EXPECT_TRUE(calls.empty());
}

// What no routine computes, or a routine table given without, stops the run before its first cycle.
TEST_F(Refinement_Cycles, MissingPartsStopBeforeTheFirstCycle) {
    struct Case {
        std::function<void()> set;
        std::string text;
    };
    // The fixture's table has only the general profiles, so modes 5 and 12 count as missing here
    // although the default table has routines for both.
    const std::vector<Case> cases{
        {[] { t::Uni[0] = 3; },
         " => Pattern 1 has data kind Uni = 3, for which no profile is calculated"},
        {[] { t::Uni[0] = 1; },
         " => The cycle routines given have no time-of-flight profiles (pattern 1)"},
        {[] { lkrn_phase_setup_tables::Calculation_Mode[0] = 5; },
         " => The cycle routines given have no profiles of calculation mode 5 (CM_XRAYS) of "
         "pattern 1"},
        {[] { lkrn_phase_setup_tables::Calculation_Mode[0] = 12; },
         " => The cycle routines given have no profiles of calculation mode 12 (PV_NEUTRONS_NM) "
         "of pattern 1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The settings are put back before each case makes its one change, so the message comes
        // from that change and not from an earlier case.
        t::Uni[0] = 0;
        lkrn_phase_setup_tables::Calculation_Mode[0] = 0;
        t::NLI = 0;
        t::Cry = 0;
        t::Nba[0] = 0;
        t::Background_Sign[0] = 1;
        g::Integrated_Intensity_Pattern[0] = false;
        c.set();
        ct::Messages.clear();
        calls.clear();
        EXPECT_THROW(run(0), lkrn_runtime::Program_Stop);
        // The whole list is compared: one stop message and nothing before it, not even a cycle
        // heading.
        EXPECT_EQ(ct::Messages, (std::vector<std::string>{"STOP" + c.text + "|1"}));
        EXPECT_TRUE(calls.empty());
    }
    g::Integrated_Intensity_Pattern[0] = false;
    t::Cry = 0;
    t::NLI = 0;
    t::Nba[0] = 0;
    t::Background_Sign[0] = 1;
}

// The matrix listing holds P values and VX in every row, for any P.
TEST_F(Refinement_Cycles, MatrixListingForAThousandParameters) {
    t::NCY = 1;
    t::Mat = 3;
    extra_equations = [](int) {
        // A unit diagonal keeps the matrix solvable, and it makes the first value of the first row
        // 1.00.
        for (std::size_t i = 0; i < 1000; ++i)
            wa::Work_Arrays.RJAC(i, i) = 1.0f;
    };
    EXPECT_EQ(run(1000), 0);
    const std::string text = listing();
    const std::string head = " => LSQ matrix and vector before inversion at cycle:   1\n";
    const std::size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos);
    const std::size_t end = text.find('\n', at + head.size());
    const std::string row = text.substr(at + head.size(), end - at - head.size());
    // 1000 matrix values of 10 characters and 14 more for VX make 10014 characters in one unbroken
    // row.
    EXPECT_EQ(row.size(), 1000u * 10u + 14u);
    EXPECT_EQ(row.substr(0, 10), "  1.00    ");
    t::Mat = 0;
}

} // namespace

namespace {

// The engine's own agreement sums give the Chi2: sum of (y - yc)^2 / y over
// the 20 points, divided by 20 - 2, here with yc = 0 at the start.
TEST_F(Refinement_Cycles, ChiSquareFromTheAgreementSums) {
    lkrn_runtime::open_text_unit(g::Summary_Unit);
    // The default table is used so that the engine's own residual routine runs; ordering, results
    // and profiles are still replaced by mocks.
    auto r = rcyc::Default_Cycle_Routines();
    r.Order_Reflections = order;
    r.CW_General = routines.CW_General;
    r.Write_Cycle_Results = results;
    t::NCY = 1;
    // This test calls the loop directly instead of through run, so it must set the global count
    // itself.
    g::Refined_Parameter_Count = 2;
    int abnormal = 0;
    r.CW_General.Calc_Yi = [](int i, int q, float) {
        const std::size_t ii = static_cast<std::size_t>(i - 1),
                          qq = static_cast<std::size_t>(q - 1);
        wa::Point_Arrays.YC(ii, qq) = 0.0f;
        // Even and odd points set the two diagonal elements to 1, enough for a solvable matrix. VX
        // gets nothing, so the shifts are zero.
        wa::Work_Arrays.RJAC(ii % 2, ii % 2) = 1.0f;
    };
    rcyc::Refinement_Cycles(abnormal, 2, &r);
    EXPECT_EQ(abnormal, 0);
    EXPECT_FLOAT_EQ(cstate::Weighted_Residual_Sum[0], 255.0f);
    EXPECT_FLOAT_EQ(g::Global_Chi2, 255.0f / 18.0f);
    lkrn_runtime::close_unit(g::Summary_Unit);
}

} // namespace

namespace {

// The engine's table sends modes 1 and 5 to the pseudo-Voigt pair, modes 10
// to 18 to the asymmetric pair and energy-dispersive patterns to their own.
TEST(Refinement_Cycle_Routines, DefaultTableHasTheFastFamilies) {
    const rcyc::Cycle_Routines r = rcyc::Default_Cycle_Routines();
    EXPECT_EQ(r.EDS.Calc_Peaks, lkrn_profile_pass::EDS_Routines().Calc_Peaks);
    EXPECT_EQ(r.EDS.Calc_Yi, lkrn_profile_pass::EDS_Routines().Calc_Yi);
    // Two null pointers would also compare equal above, so the routine is checked to exist.
    EXPECT_NE(r.EDS.Calc_Yi, nullptr);
    // Peaks are compared with mode 5 and points with mode 1, so both modes are tied to the one
    // pair. The asymmetric pair is checked likewise at 18 and 10, the ends of its range.
    EXPECT_EQ(r.CW_PV.Calc_Peaks, lkrn_profile_pass::CW_Routines(5).Calc_Peaks);
    EXPECT_EQ(r.CW_PV.Calc_Yi, lkrn_profile_pass::CW_Routines(1).Calc_Yi);
    EXPECT_EQ(r.CW_Asym.Calc_Peaks, lkrn_profile_pass::CW_Routines(18).Calc_Peaks);
    EXPECT_EQ(r.CW_Asym.Calc_Yi, lkrn_profile_pass::CW_Routines(10).Calc_Yi);
    // The equalities would also hold if every mode fell back to the general pair; these
    // inequalities rule that out.
    EXPECT_NE(r.CW_PV.Calc_Peaks, r.CW_General.Calc_Peaks);
    EXPECT_NE(r.CW_Asym.Calc_Yi, r.CW_General.Calc_Yi);
    EXPECT_NE(r.CW_PV.Calc_Yi, r.CW_Asym.Calc_Yi);
}

} // namespace

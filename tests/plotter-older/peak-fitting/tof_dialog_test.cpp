// The user side of the time-of-flight fit without a window: the mouse selection, the driver's
// starting intensities and loop, and the starting-parameter dialog's rules, driven through the
// seam.
#include <cmath>

#include "plotter-older/peak-fitting/tof_diffraction.h"
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::Peak_Fit;
namespace cp = curvista_params;
namespace tofd = tof_diffraction;
namespace fit = curvista_fit;
namespace seam = curvista_seam;

class Tof_Dialog : public Peak_Fit {
protected:
    void SetUp() override {
        Peak_Fit::SetUp();
        reset();
    }
    // A fresh job and selection, and no boxes or dialogs seen.
    void reset() {
        reset_job();
        stub.boxes.clear();
        stub.dialogs.clear();
        stub.dialog_answers.clear();
        lkrn_test_support::fit_window_stand_ins();
        // The resolution values held are the start.
        fit::fit_hooks().select_irf_file = [](std::string_view, int) { return true; };
        auto &v = tofd::tof_param_vector;
        std::fill(v.value.begin(), v.value.end(), 0.0f);
        std::fill(v.code.begin(), v.code.end(), std::int16_t(0));
        tofd::tof_fit_conditions = {};
        tofd::dtt1 = 5000.0f;
        fit::fit_click_count = 0;
        fit::add_peaks_mode = fit::load_irf_requested = false;
        cp::mode_peak_fit = false;
    }
    static void left(float x, float y) { fit::tof_zolta_proc(fit::Left_Click, x, y); }
    // Background 100 at 9000 and 16000, then peak tops.
    static void pick(std::initializer_list<std::pair<float, float>> tops) {
        left(9000, 100);
        left(16000, 100);
        for (auto [t, y] : tops)
            left(t, y);
    }
    bool box_shown(const std::string &text) const {
        for (const auto &b : stub.boxes)
            if (b.text == text)
                return true;
        return false;
    }
    // Two peaks at 10000 and 15000 held, as after the selection.
    static void two_peaks() {
        cp::nb_peaks = 2;
        tofd::tof_init = tofd::bac_pos_tof[0] = 9000;
        tofd::tof_fin = tofd::bac_pos_tof[1] = 16000;
        tofd::param(9) = 10000;
        tofd::param(10) = 400;
        tofd::param(15) = 15000;
        tofd::param(16) = 300;
        tofd::code(11) = 1; // peak 1's sigma shift
    }
};

TEST_F(Tof_Dialog, SelectionClicksAndItsRefusals) {
    pick({{10000, 500}, {12000, 90}});
    EXPECT_EQ(cp::nb_peaks, 2);
    EXPECT_FLOAT_EQ(tofd::tof_init, 9000);
    EXPECT_FLOAT_EQ(tofd::tof_fin, 16000);
    EXPECT_FLOAT_EQ(tofd::param(9), 10000);
    EXPECT_FLOAT_EQ(tofd::param(10), 400); // height above the background line
    EXPECT_FLOAT_EQ(tofd::param(15), 12000);
    EXPECT_FLOAT_EQ(tofd::param(16), -10); // below the line: a negative start

    // A second background at the first one's abscissa gives no line: refused.
    reset();
    cp::nb_peaks = 0;
    left(9000, 100);
    left(9000, 120);
    EXPECT_EQ(fit::fit_click_count, 1);
    EXPECT_FLOAT_EQ(tofd::param(8), 0.0f);

    // A right click before any peak ends the request without a dialog.
    cp::mode_peak_fit = true;
    fit::tof_zolta_proc(fit::Right_Click, 0, 0);
    EXPECT_FALSE(cp::mode_peak_fit);
    EXPECT_TRUE(stub.dialogs.empty());

    // The sixteenth peak is refused.
    fit::fit_click_count = 0;
    cp::nb_peaks = 0;
    pick({});
    for (int k = 0; k < 16; ++k)
        left(9100.0f + 400.0f * float(k), 300);
    EXPECT_EQ(cp::nb_peaks, 15);
    ASSERT_EQ(stub.boxes.size(), 1u);
    EXPECT_EQ(stub.boxes[0].text, "!! Maximum peaks number = 15 !!");
    EXPECT_EQ(stub.boxes[0].title, "Curvista message: Profile fitting procedure");
}

TEST_F(Tof_Dialog, StartingIntensitiesUseTheWidthAtEachPeak) {
    tofd::param(3) = 2.0f;
    tofd::param(4) = 50.0f;
    tofd::param(5) = 20.0f;
    pick({{10000, 500}, {15000, 500}});
    cp::mode_peak_fit = true;
    fit::tof_zolta_proc(fit::Right_Click, 0, 0); // the dialog is cancelled
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].title, "Starting parameters for TOF data profile fitting procedure");
    // sqrt(8 ln2 (2 d^4 + 50 d^2 + 20)) at d 2 and 3: 37.3816 and 59.1993.
    EXPECT_NEAR(tofd::param(10), 400 * 37.38161, 0.01);
    EXPECT_NEAR(tofd::param(16), 400 * 59.19926, 0.01);
    EXPECT_EQ(stub.dialogs[0].shown[12].substr(0, 7), "14952.6");
    // Cancelled: nothing fitted, the request ends.
    EXPECT_FALSE(fit::fit_done);
    EXPECT_EQ(cp::nb_peaks, 0);
}

TEST_F(Tof_Dialog, ReadBackRules) {
    const struct {
        const char *name;
        std::vector<std::string> fields; // from the first edit field on
        std::vector<int> checks;         // from the first check box on
        int peaks, cycles;
        float first_position;
    } cases[] = {
        // Cycles above 99 become 99; an emptied field reads 0.
        {"cycles",
         {"9000", "16000", "5000", "", "", "",      "",    "", "", "", "", "10000",
          "400",  "",      "",     "", "", "15000", "300", "", "", "", "", "150"},
         {},
         2,
         99,
         10000},
        // A peak exactly on the range's start is outside it.
        {"peak on the start", {"10000", "16000"}, {}, 1, 30, 15000},
        // Every keep box cleared keeps every peak.
        {"no keep box",
         {},
         {1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0},
         2,
         30,
         10000},
        // One cleared drops that peak; the other keeps its own flags.
        {"first dropped",
         {},
         {1, 1, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1},
         1,
         30,
         15000},
    };
    for (const auto &c : cases) {
        reset();
        two_peaks();
        tofd::tof_fit_conditions.max_cycles = 0; // shown as 30
        stub.dialog_answers.push_back({true, c.fields, 0, c.checks});
        fit::tof_dialog_box_zolta_parameters();
        EXPECT_EQ(stub.dialogs.back().shown.back(), "30") << c.name;
        EXPECT_EQ(cp::nb_peaks, c.peaks) << c.name;
        EXPECT_EQ(tofd::tof_fit_conditions.max_cycles, c.cycles) << c.name;
        EXPECT_FLOAT_EQ(tofd::param(9), c.first_position) << c.name;
        EXPECT_TRUE(cp::mode_peak_fit) << c.name;
        EXPECT_EQ(cp::success_flag, 1) << c.name;
        EXPECT_FLOAT_EQ(cp::p1(1), 5000.0f) << c.name;
    }
    // The cycles case: the emptied background reads 0 and the boxes start ticked.
    reset();
    two_peaks();
    stub.dialog_answers.push_back({true, cases[0].fields, 0, {}});
    fit::tof_dialog_box_zolta_parameters();
    EXPECT_FLOAT_EQ(tofd::param(7), 0.0f);
    const auto &checked = stub.dialogs.back().checked;
    ASSERT_EQ(checked.size(), 8u + 12u + 2u);
    EXPECT_EQ(checked[0], 1);  // backgrounds ticked on a fresh marking
    EXPECT_EQ(checked[8], 1);  // position and intensity too
    EXPECT_EQ(checked[10], 1); // the sigma shift shows its code
    EXPECT_EQ(checked[11], 0);
    EXPECT_EQ(tofd::code(11), 1); // kept by the answer's unchanged box

    // The flags of the first-dropped case: peak 2 moved to slot 1 with its own codes.
    reset();
    two_peaks();
    stub.dialog_answers.push_back({true, {}, 0, cases[3].checks});
    fit::tof_dialog_box_zolta_parameters();
    EXPECT_EQ(tofd::code(9), 1);
    EXPECT_EQ(tofd::code(10), 1);
    EXPECT_EQ(tofd::code(11), 0);
    EXPECT_EQ(tofd::code(12), 0);

    // No peak inside the range: the warning, and no peak left.
    reset();
    two_peaks();
    stub.dialog_answers.push_back({true, {"20000", "30000"}, 0, {}});
    fit::tof_dialog_box_zolta_parameters();
    EXPECT_TRUE(box_shown(" !! No reflexions in the TOF range !!"));
    EXPECT_EQ(cp::nb_peaks, 0);

    // An unreadable field keeps what came before it and leaves the codes.
    reset();
    two_peaks();
    tofd::code(7) = 1;
    stub.dialog_answers.push_back({true, {"9500", "x"}, 0, {0, 0}});
    fit::tof_dialog_box_zolta_parameters();
    EXPECT_FLOAT_EQ(tofd::tof_init, 9500.0f);
    EXPECT_FLOAT_EQ(tofd::tof_fin, 16000.0f);
    EXPECT_EQ(tofd::code(7), 1);
    EXPECT_FALSE(cp::mode_peak_fit);
    EXPECT_TRUE(box_shown("Xmax: a number is needed"));

    // A decimal comma or an overflow is no number either (the read took 5000, 0 or an
    // infinity from them): the field is named and the fit not started.
    const struct {
        std::size_t field;
        const char *text, *message;
    } unread[] = {{2, "5000,5", "d to TOF coeff.: a number is needed"},
                  {7, "0,5", "Sig_2: a number is needed"},
                  {12, "1e400", "Intensity of peak 1: a number is needed"},
                  {23, "3O", "Number of cycles: a number is needed"}};
    for (const auto &u : unread) {
        reset();
        two_peaks();
        std::vector<std::string> fields = {"9000", "16000", "5000", "0",     "0",   "0", "0", "0",
                                           "0",    "0",     "0",    "10000", "400", "0", "0", "0",
                                           "0",    "15000", "300",  "0",     "0",   "0", "0", "30"};
        fields[u.field] = u.text;
        stub.dialog_answers.push_back({true, fields, 0, {}});
        fit::tof_dialog_box_zolta_parameters();
        EXPECT_FALSE(cp::mode_peak_fit) << u.text;
        EXPECT_TRUE(box_shown(u.message)) << u.text;
        EXPECT_FLOAT_EQ(tofd::param(15), 15000.0f) << u.text;
    }
}

// Any exit but OK, Cancel and Load IRF is "Add peak(s)": a box says it is not there, and the
// parameters are fitted as they stood, without the dialog again.
TEST_F(Tof_Dialog, AddPeaksOnlySaysSoAndFits) {
    for (int button : {4, 7}) {
        SCOPED_TRACE(button);
        reset();
        pick({{10000, 500}});
        cp::mode_peak_fit = true;
        stub.dialog_answers.push_back({true, {}, 0, {}, button});
        fit::tof_zolta_proc(fit::Right_Click, 0, 0);
        EXPECT_EQ(stub.dialogs.size(), 1u);
        ASSERT_FALSE(stub.boxes.empty());
        EXPECT_EQ(stub.boxes.front().text, "! This option is not currenly available !");
        EXPECT_FALSE(fit::add_peaks_mode);
        // The fit ran: with no pattern held it refuses its empty range.
        EXPECT_TRUE(box_shown(" => No data point in the fitted range"));
    }
}

TEST_F(Tof_Dialog, ZeroCoefficientBringsTheDialogBack) {
    pick({{10000, 500}});
    cp::mode_peak_fit = true;
    stub.dialog_answers.push_back({true, {"9000", "16000", "0"}, 0, {}});
    fit::tof_zolta_proc(fit::Right_Click, 0, 0);
    EXPECT_TRUE(box_shown(" d to TOF coefficient must absolutely be entered !"));
    EXPECT_EQ(stub.boxes.front().title, "Curvista warning!");
    // Shown again, then cancelled.
    EXPECT_EQ(stub.dialogs.size(), 2u);
    EXPECT_FALSE(fit::fit_done);
}

TEST_F(Tof_Dialog, ResolutionFileProposesAlphaBetaAndEta) {
    // d_m 2: alpha = 0.1 + 0.2 / 2, beta = 0.02 + 0.16 / 2^4; HG = HL = 10 give
    // H = 16.34643, q = 0.611754 and eta = 0.682539.
    cp::irf_loaded = true;
    cp::irf_kind = 5;
    tofd::irf_alfbe = {0.1f, 0.02f, 0.2f, 0.16f};
    tofd::irf_gamma = {0.0f, 0.0f, 10.0f};
    tofd::dtt1 = 10000.0f;
    tofd::tof_init = 19000.0f;
    tofd::tof_fin = 21000.0f;
    tofd::param(5) = 18.033688f;
    fit::tof_dialog_box_zolta_parameters();
    EXPECT_NEAR(tofd::param(1), 0.2f, 1e-6f);
    EXPECT_NEAR(tofd::param(2), 0.03f, 1e-6f);
    EXPECT_NEAR(tofd::param(6), 0.682539f, 2e-6f);
    ASSERT_FALSE(stub.dialogs.empty());
    EXPECT_EQ(stub.dialogs[0].shown[5], "0.2");
    // Without one the values held are shown.
    reset();
    cp::irf_loaded = false;
    tofd::param(1) = 0.07f;
    fit::tof_dialog_box_zolta_parameters();
    EXPECT_FLOAT_EQ(tofd::param(1), 0.07f);
}

} // namespace

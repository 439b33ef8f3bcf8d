// The user side of the constant-wavelength fit without a window: the mouse selection rules
// and the starting-parameter dialog's read-back, driven through the seam.
#include "tests/plotter-older/peak-fitting/peak_fitting_test.h"

namespace {

using lkrn_test_support::Peak_Fit;
namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace fit = curvista_fit;

class Mouse_Dialog : public Peak_Fit {
protected:
    void SetUp() override {
        Peak_Fit::SetUp();
        lkrn_test_support::fit_window_stand_ins();
        cp::x_min_user = 0;
        cp::x_max_user = 100;
        fit::fit_click_count = fit::added_from = 0;
        fit::add_peaks_mode = fit::load_irf_requested = false;
        cp::mode_peak_fit = false; // no fit runs from the right click
    }
    static void left(float x, float y) { fit::cwl_zolta_proc(fit::Left_Click, x, y); }
    // Background 100 at 20 and 30, then peaks (top, half-maximum abscissa).
    static void pick(std::initializer_list<std::pair<float, float>> peaks) {
        left(20, 100);
        left(30, 100);
        for (auto [top, half] : peaks) {
            left(top, 600);
            left(half, 350);
        }
    }
};

TEST_F(Mouse_Dialog, RightClickSetsWidthsFromTheClicks) {
    pick({{24.0f, 24.05f}, {26.0f, 26.15f}});
    ASSERT_EQ(cp::nb_peaks, 2);
    fit::cwl_zolta_proc(fit::Right_Click, 0, 0);
    EXPECT_NEAR(cwpv::param(6), 0.04f, 1e-6); // W = mean(0.1, 0.3)^2
    EXPECT_FLOAT_EQ(cwpv::param(14), 0.0f);
    EXPECT_FLOAT_EQ(cwpv::param(18), 0.0f);
    EXPECT_NEAR(cwpv::param(13), 500.0f * 0.1f, 1e-3); // height above the line x FWHM
    EXPECT_NEAR(cwpv::param(17), 500.0f * 0.3f, 1e-3);

    reset_job();
    fit::fit_click_count = 0;
    pick({{24.0f, 23.95f}});
    fit::cwl_zolta_proc(fit::Right_Click, 0, 0);
    EXPECT_FLOAT_EQ(cwpv::param(6), 0.0f);
    EXPECT_NEAR(cwpv::param(14), 0.1f, 1e-5);
}

// "Add peak(s)": the right click after it multiplies only the new peak's height by its FWHM;
// the peak held already carries height times width.
TEST_F(Mouse_Dialog, PeaksAddedAfterTheDialogAloneTakeTheirWidths) {
    pick({{24.0f, 24.05f}});
    fit::cwl_zolta_proc(fit::Right_Click, 0, 0);
    ASSERT_NEAR(cwpv::param(13), 500.0f * 0.1f, 1e-3);
    fit::fit_done = true;
    stub.dialog_answers.push_back({true, {}, 0, {}, 3}); // Add peak(s)
    fit::cwl_dialog_box_zolta_parameters();
    ASSERT_TRUE(fit::add_peaks_mode);
    cp::mode_peak_fit = false; // no fit runs from the right click
    left(26.0f, 600);
    left(26.15f, 350);
    ASSERT_EQ(cp::nb_peaks, 2);
    fit::cwl_zolta_proc(fit::Right_Click, 0, 0);
    EXPECT_NEAR(cwpv::param(13), 500.0f * 0.1f, 1e-3);
    EXPECT_NEAR(cwpv::param(17), 500.0f * 0.3f, 1e-3);
    EXPECT_NEAR(cwpv::param(6), 0.04f, 1e-6);
    EXPECT_EQ(fit::added_from, 0);
}

TEST_F(Mouse_Dialog, SelectionEdgeCases) {
    // The same abscissa twice gives no background line: the click is refused.
    left(20, 100);
    left(20, 120);
    EXPECT_EQ(fit::fit_click_count, 1);
    EXPECT_FLOAT_EQ(cwpv::param(11), 0.0f);
    // A right click before any peak top ends the request without a dialog.
    cp::mode_peak_fit = true;
    left(30, 100);
    fit::cwl_zolta_proc(fit::Right_Click, 0, 0);
    EXPECT_FALSE(cp::mode_peak_fit);
    EXPECT_TRUE(stub.dialogs.empty());
    // A 16th peak is refused.
    fit::fit_click_count = 0;
    cp::nb_peaks = 0;
    pick({});
    for (int j = 0; j < 15; ++j) {
        left(21.0f + 0.5f * float(j), 600);
        left(21.1f + 0.5f * float(j), 350);
    }
    ASSERT_EQ(cp::nb_peaks, 15);
    left(29.5f, 600);
    ASSERT_FALSE(stub.boxes.empty());
    EXPECT_EQ(stub.boxes.back().text, "!! Maximum peaks number = 15 !!");
    EXPECT_EQ(cp::nb_peaks, 15);
    // Result files of a refined input keep one "_PF".
    EXPECT_EQ(fit::fit_result_file_of("/d/x_PF.ZLT"), "/d/x_PF.ZLT");
    EXPECT_EQ(fit::fit_result_file_of("/d/x.xye"), "/d/x_PF.ZLT");
}

// One peak held at 24.0 in 20 ... 30; the dialog answered with the given fields.
struct Dialog_Case {
    const char *what;
    std::vector<std::string> fields; // Xmin, Xmax, lambda1, lambda2, ratio, ...
    std::function<void()> check;
};

TEST_F(Mouse_Dialog, DialogReadBackRules) {
    const std::vector<std::string> base = {"20", "30",   "1.540598", "1.54439", "0.5", "100", "100",
                                           "0",  "0",    "0",        "0",       "0",   "0",   "0.3",
                                           "0",  "24.0", "50",       "0.1",     "0",   "30"};
    auto with = [&](int i, const std::string &v) {
        auto f = base;
        f[std::size_t(i)] = v;
        return f;
    };
    const std::vector<Dialog_Case> cases = {
        {"cycles 150 -> 99", with(19, "150"),
         [] { EXPECT_EQ(cwpv::cwl_fit_conditions.max_cycles, 99); }},
        {"Eta0 0 -> 2e-4", with(13, "0"), [] { EXPECT_FLOAT_EQ(cwpv::param(8), 2e-4f); }},
        {"ratio 0 -> one wavelength", with(4, "0"),
         [] {
             EXPECT_EQ(cwpv::jobt, 2);
             EXPECT_FLOAT_EQ(cwpv::ratio_lambda, 1.0f);
         }},
        {"Xmax empty -> no reflexion", with(1, ""),
         [this] {
             EXPECT_EQ(cp::nb_peaks, 0);
             ASSERT_FALSE(stub.boxes.empty());
             EXPECT_EQ(stub.boxes.back().text, " !! No reflexions in the angular range !!");
         }},
        {"unreadable lambda2 keeps what follows", with(3, "abc"),
         [this] {
             EXPECT_FLOAT_EQ(cwpv::afin, 30.0f);
             EXPECT_FLOAT_EQ(cwpv::lambda2, 9.0f); // the earlier value
             EXPECT_FALSE(cp::mode_peak_fit);      // the flags as before the dialog
             ASSERT_FALSE(stub.boxes.empty());
             EXPECT_EQ(stub.boxes.back().text, "lambda2 (\xC5): a number is needed");
         }},
        // A decimal comma or an overflow is no number (the read took 1 or an infinity from
        // them), named and stopping the read-back as above.
        {"decimal comma in a peak's intensity", with(16, "1,5"),
         [this] {
             EXPECT_FLOAT_EQ(cwpv::param(12), 24.0f);
             EXPECT_FALSE(cp::mode_peak_fit);
             ASSERT_FALSE(stub.boxes.empty());
             EXPECT_EQ(stub.boxes.back().text, "Intensity of peak 1: a number is needed");
         }},
        {"decimal comma in U", with(9, "0,5"),
         [this] {
             EXPECT_FALSE(cp::mode_peak_fit);
             ASSERT_FALSE(stub.boxes.empty());
             EXPECT_EQ(stub.boxes.back().text, "U: a number is needed");
         }},
        {"overflowing cycles", with(19, "1e400"),
         [this] {
             EXPECT_FALSE(cp::mode_peak_fit);
             ASSERT_FALSE(stub.boxes.empty());
             EXPECT_EQ(stub.boxes.back().text, "Number of cycles: a number is needed");
         }},
        {"blanks around a number read", with(17, " 0.25 "),
         [this] {
             EXPECT_TRUE(cp::mode_peak_fit);
             EXPECT_FLOAT_EQ(cwpv::param(14), 0.25f);
             for (const auto &b : stub.boxes)
                 EXPECT_EQ(b.text.find("a number is needed"), std::string::npos) << b.text;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        reset_job();
        stub.boxes.clear();
        cp::nb_peaks = 1;
        cwpv::npeak = 1;
        cwpv::lambda2 = 9.0f;
        cwpv::param(12) = 24.0f;
        cp::mode_peak_fit = false;
        fit::fit_done = true;
        stub.dialog_answers.push_back({true, c.fields, 0, {}, 0});
        fit::cwl_dialog_box_zolta_parameters();
        c.check();
    }
}

TEST_F(Mouse_Dialog, DialogOpeningCancelAndKeepBoxes) {
    // Eta0 below 1e-4 at opening: shown as 1e-4 and not refined; cycles 0 shown as 30.
    reset_job();
    cp::nb_peaks = 2;
    cwpv::ain = 20.0f;
    cwpv::afin = 30.0f;
    cwpv::param(8) = 1e-5f;
    cwpv::code(8) = 1;
    cwpv::param(12) = 24.0f;
    cwpv::param(16) = 26.0f;
    fit::fit_done = true;
    stub.dialog_answers.push_back({false, {}, 0, {}, 0});
    fit::cwl_dialog_box_zolta_parameters();
    ASSERT_EQ(stub.dialogs.size(), 1u);
    EXPECT_EQ(stub.dialogs[0].shown[13], "0.0001");
    EXPECT_EQ(stub.dialogs[0].shown.back(), "30");
    EXPECT_EQ(stub.dialogs[0].checked[9], 0);
    // Cancel leaves the job (the opening rules apart) and clears the request.
    EXPECT_FLOAT_EQ(cwpv::param(16), 26.0f);
    EXPECT_FALSE(cp::mode_peak_fit);

    // Every keep box cleared keeps every peak; one cleared drops that one. The boxes in the
    // dialog's order: the globals', then per peak its keep box and its four refine boxes.
    std::vector<int> checks(11, 1);
    for (int keep : {0, 0}) {
        checks.push_back(keep);
        checks.insert(checks.end(), 4, 1);
    }
    stub.dialog_answers.push_back({true, {}, 0, checks, 0});
    fit::cwl_dialog_box_zolta_parameters();
    EXPECT_EQ(cp::nb_peaks, 2);
    checks[16] = 1; // peak 2 kept
    stub.dialog_answers.push_back({true, {}, 0, checks, 0});
    fit::cwl_dialog_box_zolta_parameters();
    EXPECT_EQ(cp::nb_peaks, 1);
    EXPECT_FLOAT_EQ(cwpv::param(12), 26.0f);
    EXPECT_TRUE(cp::mode_peak_fit);
}

} // namespace

// The diffractometer presets, the free U, V, W, Z entry and the limits of the resolution
// curves: typed texts in, the fit's and the stored resolution, the range and the log out.
#include <string>
#include <vector>

#include "plotter-older/operations/resolution.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
namespace op = curvista_operations;

// Slots 4 to 7 of the fit hold U, V, W and Z. They start at -9, which no preset stores, so a slot
// that a dialog leaves alone is easy to spot.
class Resolution_Dialogs : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        op::diffractometer_preset = 0;
        for (int i = 4; i <= 7; ++i) {
            op::cw_param(i) = -9.0f;
            op::cw_code(i) = 0;
        }
        cp::resolution_u = cp::resolution_v = cp::resolution_w = 0.0f;
        cp::resolution_x = cp::resolution_y = cp::resolution_z = 0.0f;
    }
    void TearDown() override {
        op::diffractometer_preset = 0;
        Dialogs::TearDown();
    }
    static std::vector<float> fit_uvwz() {
        return {op::cw_param(4), op::cw_param(5), op::cw_param(6), op::cw_param(7)};
    }
};

TEST_F(Resolution_Dialogs, PresetsSetTheFitsUvw) {
    struct Case {
        int preset;
        float u, v, w;
    };
    // Preset 2 stores 0.015 under the 0.016 of its label.
    const Case cases[] = {{1, 0.008f, -0.008f, 0.009f}, {2, 0.015f, -0.01f, 0.008f},
                          {3, 0.0f, 0.0f, 0.002f},      {4, 0.113f, -0.208f, 0.223f},
                          {5, 0.81f, -0.28f, 0.08f},    {6, 0.306f, -0.468f, 0.236f},
                          {7, 0.086f, -0.229f, 0.254f}};
    for (const Case &c : cases) {
        // The second argument is the button chosen, counted from 1, and matches the preset number.
        answer({}, c.preset);
        dl::dialog_box_diffractometer();
        EXPECT_EQ(op::diffractometer_preset, c.preset);
        // The presets write U, V and W only, so the Z slot still holds -9.
        EXPECT_EQ(fit_uvwz(), (std::vector<float>{c.u, c.v, c.w, -9.0f})) << c.preset;
    }
    EXPECT_EQ(last_dialog().title, "      Select your diffractometer:      ");
    EXPECT_EQ(last_dialog().title.size(), 39u);
    // With no preset chosen yet, the first opening marks the first button.
    EXPECT_EQ(stub.dialogs[0].states, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(last_dialog().texts[2], "  INEL CPS120 (U=0.016; V=-0.01; W=0.008)");
    // Cancel: no preset, the values kept, and the last choice marked at the next opening.
    cancel();
    dl::dialog_box_diffractometer();
    EXPECT_EQ(op::diffractometer_preset, 0);
    // 0.086 is the U of preset 7, the last one accepted. Cancel resets the preset number but
    // neither the fit values nor the button marked next time.
    EXPECT_FLOAT_EQ(op::cw_param(4), 0.086f);
    EXPECT_EQ(last_dialog().states, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST_F(Resolution_Dialogs, OtherOpensTheFreeEntry) {
    log_on();
    // One call opens two dialogs here: button 8 answers the list, and the next queued answer goes
    // to the free entry it opens. Both must be queued before the call.
    answer({}, 8);
    cancel();
    dl::dialog_box_diffractometer();
    EXPECT_EQ(op::diffractometer_preset, 0) << "the free entry cancelled";
    EXPECT_EQ(last_dialog().title, "Instrumental resolutions:");
    EXPECT_TRUE(log_lines().empty());

    answer({}, 8);
    // Only the first number of a field is read, so "0.03 0.5" gives W = 0.03.
    answer({"0.02", "-0.01", "0.03 0.5", "0.001"});
    dl::dialog_box_diffractometer();
    EXPECT_EQ(op::diffractometer_preset, 8);
    EXPECT_EQ(fit_uvwz(), (std::vector<float>{0.02f, -0.01f, 0.03f, 0.001f}));
    EXPECT_EQ((std::vector<float>{cp::resolution_u, cp::resolution_v, cp::resolution_w,
                                  cp::resolution_z}),
              fit_uvwz());
    // Z is stored in the fit and in the resolution but has no line in the log.
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  " => diffractometer:   other diffractometer (enter your own U,V,W "
                  "values)",
                  "    => instrumental resolution parameters:", "                 U:   0.02000",
                  "                 V:  -0.01000", "                 W:   0.03000"}));
}

TEST_F(Resolution_Dialogs, PresetLogLinesByteForByte) {
    log_on();
    answer({}, 2);
    dl::dialog_box_diffractometer();
    // The label's U of 0.016 and the stored 0.01500 stand side by side, because the first line
    // copies the button text and the others print the values.
    EXPECT_EQ(log_lines(),
              (std::vector<std::string>{
                  " => diffractometer:   INEL CPS120 (U=0.016; V=-0.01; W=0.008)",
                  "    => instrumental resolution parameters:", "                 U:   0.01500",
                  "                 V:  -0.01000", "                 W:   0.00800"}));
}

TEST_F(Resolution_Dialogs, FreeEntryDefaults) {
    struct Case {
        std::vector<std::string> fields;
        bool ok;
        std::vector<float> uvwz;
    };
    // W becomes 0.05 when all the fields are empty, blank or exactly "0.0", a test on the text and
    // not on the number. In the last case U and V are stored before "x" stops the reading, so the
    // 0.4 for Z is never reached.
    const Case cases[] = {
        {{"", "", "", ""}, true, {0, 0, 0.05f, 0}},
        {{"0.0", " ", "0.0", "0.0"}, true, {0, 0, 0.05f, 0}},
        // "0" is not "0.0": no width is put in.
        {{"0", "", "", ""}, true, {0, 0, 0, 0}},
        {{"0.1", "0.2", "x", "0.4"}, false, {0.1f, 0.2f, 0, 0}},
    };
    for (const Case &c : cases) {
        for (int i = 4; i <= 7; ++i)
            op::cw_param(i) = 0.0f;
        // The slots are cleared first because the table expects 0 wherever a case stores nothing.
        answer(c.fields);
        dl::dialog_box_u_v_w();
        EXPECT_EQ(cp::dialog_ok, c.ok) << c.fields[0];
        EXPECT_EQ(fit_uvwz(), c.uvwz) << c.fields[0];
    }
    // The defaults are written into the fields, which the next opening shows.
    cancel();
    dl::dialog_box_u_v_w();
    // The texts of the refused entry are kept as typed, "x" included.
    EXPECT_EQ(last_dialog().shown, (std::vector<std::string>{"0.1", "0.2", "x", "0.4"}));
}

TEST_F(Resolution_Dialogs, TwoThetaLimitsRangeRule) {
    struct Case {
        const char *low, *high;
        float min, max;
    };
    // An empty low limit reads as 0 and an empty high one as 179, so "40" with nothing gives 40 to
    // 179. Limits that are too wide (-200 to 200), too close (30 to 30.5) or reversed (90 to 20)
    // are replaced as a pair by 0 to 179, and the dialog still returns true.
    const Case cases[] = {{"-200", "200", 0, 179},    {"30", "30.5", 0, 179}, {"40", "", 40, 179},
                          {"-100", "150", -100, 150}, {"90", "20", 0, 179},   {"", "60", 0, 60}};
    for (const Case &c : cases) {
        float lo = 10, hi = 150;
        answer({"0.01", "0", "0.02", "0", c.low, c.high});
        EXPECT_TRUE(dl::dialog_box_caglioti_params(lo, hi)) << c.low;
        EXPECT_EQ(lo, c.min) << c.low << " " << c.high;
        EXPECT_EQ(hi, c.max) << c.low << " " << c.high;
        // The limits are passed by reference and come back changed, so they are set again before
        // the second dialog, which must apply the same rule with two fields only.
        lo = 10, hi = 150;
        answer({c.low, c.high});
        EXPECT_TRUE(dl::dialog_box_irf_ireso_4(lo, hi));
        EXPECT_EQ(lo, c.min);
        EXPECT_EQ(hi, c.max);
    }
    EXPECT_FLOAT_EQ(cp::resolution_w, 0.02f) << "the Caglioti U, V, W, Z are stored too";
    EXPECT_FLOAT_EQ(op::cw_param(6), 0.02f);
    // The first opening shows the stored U, V, W, Z and then the limits passed in by the caller.
    EXPECT_EQ(stub.dialogs[0].shown, (std::vector<std::string>{"0", "0", "0", "0", "10", "150"}));
}

TEST_F(Resolution_Dialogs, IrfFormsRelabelTheSecondRow) {
    float lo = 10, hi = 150;
    // Eight texts: six resolution values in the order U, V, W, X, Y, Z, then the low and high
    // limits.
    answer({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "20", "100"});
    EXPECT_TRUE(dl::dialog_box_irf_hg_hl(lo, hi, 1));
    EXPECT_EQ((std::vector<float>{cp::resolution_u, cp::resolution_v, cp::resolution_w,
                                  cp::resolution_x, cp::resolution_y, cp::resolution_z}),
              (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f}));
    EXPECT_EQ(lo, 20.0f);
    EXPECT_EQ(hi, 100.0f);
    const auto &hg = last_dialog().texts;
    EXPECT_EQ(hg[1], "  HG**2 = U.tan**2(theta) + V.tan(theta) + W");
    EXPECT_EQ(hg[9], "X: ");

    // Eta0, X, Y read the same slots; an unreadable one keeps the slots before it.
    answer({"1", "2", "3", "4", "bad", "6", "20", "100"});
    // The last argument picks the form: 1 gives the HG one with X, Y, Z, and -1 the ETA one, whose
    // second row starts with Eta0.
    EXPECT_FALSE(dl::dialog_box_irf_hg_hl(lo, hi, -1));
    EXPECT_FALSE(cp::dialog_ok);
    const auto &eta = last_dialog().texts;
    EXPECT_EQ(eta[2], "  ETA    = Eta0 + X.2theta + Y.2theta**");
    EXPECT_EQ(eta[9], "Eta0: ");
    EXPECT_EQ(last_dialog().shown[0], "0.1") << "the texts of the last opening";
    EXPECT_FLOAT_EQ(cp::resolution_x, 4.0f);
    // Reading stops at "bad", the fifth field: the fourth slot has already taken 4, while this one
    // keeps 0.5 from the first dialog.
    EXPECT_FLOAT_EQ(cp::resolution_y, 0.5f);
}

} // namespace

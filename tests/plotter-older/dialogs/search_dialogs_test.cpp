// The excluded regions and the search thresholds: typed texts in, the limits, thresholds and
// flags out, and the texts a later opening shows.
#include <string>
#include <vector>

#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/render/curvista_render.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
using Answer = lkrn_test_support::Curvista_Seam_Stub::Dialog_Answer;

class Search_Dialogs : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        add({10, 20, 30}, {1, 2, 3});
        cp::trace_pattern(1) = true;
        curvista_render::write_positions = false;
    }
    void TearDown() override {
        curvista_render::write_positions = false;
        Dialogs::TearDown();
    }
    void typed(std::vector<std::string> fields, int radio = 0, std::vector<int> checks = {}) {
        stub.dialog_answers.push_back(
            Answer{true, std::move(fields), radio, std::move(checks), 0, nullptr});
    }
};

TEST_F(Search_Dialogs, ExcludedRegionsReadInOrderAndShrinkAReversedRegion) {
    struct Case {
        std::vector<std::string> fields;
        bool in_force;
        std::vector<float> limits; // low, high of each region
        const char *refused;       // the field named, or none
    };
    const Case cases[] = {
        {{"10", "20", "35", "30"}, true, {10, 20, 35, 35}, nullptr},
        {{"", "", " ", ""}, true, {0, 0, 0, 0}, nullptr},
        // The region before the unreadable field is stored, the one after is not; the field
        // is named.
        {{"1", "2", "abc", "5"}, false, {1, 2, 7, 8}, "Region 2, lower limit"},
        // A decimal comma or an overflow is no limit (the free-format read took 2 or an
        // infinity from them); a second number after a blank is left, as that read leaves it.
        {{"1", "2,5", "3", "4"}, false, {1, 2, 7, 8}, "Region 1, upper limit"},
        {{"1", "2", "3", "1e400"}, false, {1, 2, 3, 8}, "Region 2, upper limit"},
        {{"1.5 9", "2", "3", "4"}, true, {1.5f, 2, 3, 4}, nullptr},
    };
    cp::nb_excluded_regions = 2;
    for (const Case &c : cases) {
        cp::ALOW(2) = 7;
        cp::AHIGH(2) = 8;
        stub.boxes.clear();
        typed(c.fields);
        EXPECT_EQ(dl::dialog_box_excluded_regions(), c.in_force) << c.fields[0];
        if (c.refused) {
            ASSERT_EQ(stub.boxes.size(), 1u) << c.fields[0];
            EXPECT_EQ(stub.boxes[0].text, std::string(c.refused) + ": a number is needed");
        } else {
            EXPECT_TRUE(stub.boxes.empty()) << c.fields[0];
        }
        EXPECT_TRUE(cp::dialog_ok);
        EXPECT_EQ((std::vector<float>{cp::ALOW(1), cp::AHIGH(1), cp::ALOW(2), cp::AHIGH(2)}),
                  c.limits)
            << c.fields[0];
    }
    EXPECT_EQ(last_dialog().title, "Enter excluded regions limits:");
    EXPECT_EQ(last_dialog().texts[0], "Lower limit");
    EXPECT_EQ(last_dialog().texts[2], "1");
    // The same count reopens on the texts typed last, not on the limits held.
    cp::ALOW(1) = 100;
    cancel();
    EXPECT_FALSE(dl::dialog_box_excluded_regions());
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_EQ(last_dialog().shown, (std::vector<std::string>{"1.5 9", "2", "3", "4"}));
    EXPECT_EQ(cp::ALOW(1), 100.0f) << "Cancel changes nothing";
    // Another count rebuilds the fields from the limits.
    cp::nb_excluded_regions = 1;
    cancel();
    dl::dialog_box_excluded_regions();
    ASSERT_EQ(last_dialog().shown.size(), 2u);
    EXPECT_EQ(last_dialog().shown[0], dl::detail::shown(100.0f));
}

TEST_F(Search_Dialogs, PeakThresholdsSmoothingNoisyDataAndDoublets) {
    struct Case {
        std::vector<std::string> fields;
        int mode;
        std::vector<int> checks; // noisy data, positions
        bool ok;
        float peak, shoulder, background;
        int smoothing;
        float wavelength;
    };
    const Case cases[] = {
        {{"0.03", "2.5", "0.06", "12"}, 1, {0, 0}, true, 0.03f, 2.5f, 0.06f, 3, 1.5406f},
        {{"0.01", "3.0", "", "4"}, 1, {1, 0}, true, 0.05f, 10.0f, 0.05f, 50, 1.5406f},
        {{"0.08", "6.0", "0.1", "-1"}, 1, {1, 1}, true, 0.08f, 6.0f, 0.1f, 50, 1.5406f},
        {{"", "", "", "7"}, 3, {0, 0}, true, 0.02f, 2.0f, 0.05f, 7, 0.71354f},
        {{"0.02", "2", "0.05", "0"}, 2, {0, 0}, true, 0.02f, 2.0f, 0.05f, 0, 0.0f},
        {{"0.02", "2", "0.05", "0"}, 5, {0, 0}, true, 0.02f, 2.0f, 0.05f, 0, 1.94002f},
        // The smoothing field has no default; the thresholds before it are kept.
        {{"0.04", "3", "0.07", ""}, 4, {0, 0}, false, 0.04f, 3.0f, 0.07f, 99, 1.79278f},
        {{"0.04", "x", "0.07", "3"}, 1, {0, 0}, false, 0.04f, 3.0f, 0.07f, 99, 1.5406f},
    };
    for (const Case &c : cases) {
        cp::longueur_d_onde(1) = 1.5406f;
        cp::shoulder_threshold = 3.0f;
        cp::smoothing_iterations = 99;
        typed(c.fields, c.mode, c.checks);
        dl::dialog_box_peak_thresholds();
        const std::string what = c.fields[0] + " " + c.fields[3];
        EXPECT_EQ(cp::dialog_ok, c.ok) << what;
        EXPECT_FLOAT_EQ(cp::peak_threshold, c.peak) << what;
        EXPECT_FLOAT_EQ(cp::shoulder_threshold, c.shoulder) << what;
        EXPECT_FLOAT_EQ(cp::background_threshold, c.background) << what;
        if (c.ok) {
            EXPECT_EQ(cp::smoothing_iterations, c.smoothing) << what;
        }
        EXPECT_FLOAT_EQ(cp::longueur_d_onde(1), c.wavelength) << what;
    }
    // The mode is taken after the three thresholds: the last refusal left the Co mode.
    EXPECT_EQ(cp::searched_peak_kind, 4);
    EXPECT_EQ(stub.dialogs[0].shown[3], "3") << "the smoothing field starts at 3";
    EXPECT_EQ(stub.dialogs[0].states, (std::vector<int>{1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(stub.dialogs[0].texts[13], "Noisy data");
    // A later opening shows what was typed last, even when the globals changed.
    cp::peak_threshold = 0.5f;
    cancel();
    dl::dialog_box_peak_thresholds();
    EXPECT_EQ(last_dialog().shown, (std::vector<std::string>{"0.04", "x", "0.07", "3"}));
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_FLOAT_EQ(cp::peak_threshold, 0.5f);
    // Positions labelled when asked.
    typed({"0.02", "2", "0.05", "3"}, 1, {0, 1});
    dl::dialog_box_peak_thresholds();
    EXPECT_TRUE(curvista_render::write_positions);
}

TEST_F(Search_Dialogs, BackgroundThresholdDefaultsAndAnEmptyIterationField) {
    struct Case {
        std::vector<std::string> fields;
        int noisy;
        bool ok;
        float threshold;
        int smoothing;
    };
    const Case cases[] = {
        {{"", "4"}, 0, true, 0.05f, 4},
        {{"0.1", "11"}, 0, true, 0.1f, 3},
        {{"0.2", "2"}, 1, true, 0.2f, 50},
        // The threshold is stored; no search runs.
        {{"0.3", ""}, 0, false, 0.3f, 77},
        {{"abc", "2"}, 0, false, 0.3f, 77},
    };
    for (const Case &c : cases) {
        cp::smoothing_iterations = 77;
        typed(c.fields, 0, {c.noisy});
        dl::dialog_box_background_threshold();
        EXPECT_EQ(cp::dialog_ok, c.ok) << c.fields[0];
        EXPECT_FLOAT_EQ(cp::background_threshold, c.threshold) << c.fields[0];
        if (c.ok) {
            EXPECT_EQ(cp::smoothing_iterations, c.smoothing) << c.fields[0];
        }
    }
    EXPECT_EQ(stub.dialogs[0].texts[2], "Iterations num. for smoothing [0-10 / default= 3]:");
    EXPECT_EQ(stub.dialogs[1].shown[0], "0.05") << "the empty field took its default";
}

} // namespace

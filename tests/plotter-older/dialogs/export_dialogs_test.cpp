// The range dialogs of the INSTRM=0 and X,Y exports: the offered range and step, the labels,
// and the limits refused with their messages.
#include <string>
#include <vector>

#include "plotter-older/core/defaults.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
namespace df = curvista_data_files;

// Types ranges into the two export dialogs and checks what is accepted, what is refused with a
// message, and what the next opening offers. The fixture holds one curve from 10 to 110 degrees,
// and the limits are tested against its ends. Both dialogs work on the same stored range: values
// typed in the INSTRM=0 box are offered later by the X,Y box. The X,Y box also words its labels,
// and tests its upper limit, according to the x legend.
class Export_Range : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        // 1001 points from 10 to 110 degrees.
        std::vector<float> x, y;
        for (int i = 0; i <= 1000; ++i) {
            x.push_back(10.0f + 0.1f * static_cast<float>(i));
            y.push_back(1.0f);
        }
        // The sum above is rounded in single precision; the end is set exactly, since the messages
        // and labels print it.
        x.back() = 110.0f;
        add(x, y);
        cp::trace_pattern(1) = true;
        cp::selected_pattern = 1;
        // Zeros stand for no range typed yet, so the X,Y box offers the ends of the data.
        df::x_range_min = df::x_range_max = df::x_range_step = 0.0f;
        cp::legend_2theta = "2 Theta (deg.)";
        cp::x_legend_text = "2 Theta (deg.)";
    }
};

TEST_F(Export_Range, TheInstrm0RangeAndItsRefusals) {
    struct Case {
        std::vector<std::string> typed; // min, max, step
        std::string message;            // empty: accepted
    };
    // An empty minimum reads 0 and is refused as below 10. In the 111 to 112 case the step of 5
    // lets the maximum pass, so the message is about the minimum.
    const Case cases[] = {
        {{"9.95", "110.05", "0.1"}, ""},
        {{"10", "110.2", "0.1"}, " !! 2theta_max >   110.000000     !!"},
        {{"9.85", "100", "0.1"}, " !! 2theta_min <    10.000000     !!"},
        {{"", "100", "0.1"}, " !! 2theta_min <    10.000000     !!"},
        {{"50", "40", "0.1"}, "!! 2theta_min > 2theta_max !!"},
        {{"111", "112", "5"}, " !! 2theta_min >   110.000000     !!"},
        // A step that does not advance is refused (the writer would write nothing).
        {{"10", "100", "0"}, " !! Step in 2theta <= 0 !!"},
        {{"10", "100", "-0.1"}, " !! Step in 2theta <= 0 !!"},
        // The step just typed widens the upper test.
        {{"10", "110.2", "0.5"}, ""},
    };
    for (const Case &c : cases) {
        // Emptied for each case, so that the count below belongs to this case alone.
        stub.boxes.clear();
        answer(c.typed, 2);
        // Starts at a value neither button gives, so the 0 checked below shows that the dialog
        // writes it, on refusals too.
        int format = 7;
        EXPECT_EQ(dl::dialog_box_2theta_limits(format), c.message.empty()) << c.typed[1];
        EXPECT_EQ(cp::dialog_ok, c.message.empty());
        EXPECT_EQ(format, 0);
        if (c.message.empty()) {
            EXPECT_TRUE(stub.boxes.empty());
        } else {
            ASSERT_EQ(stub.boxes.size(), 1u);
            EXPECT_EQ(stub.boxes[0].text, c.message);
            EXPECT_EQ(stub.boxes[0].title, "Curvista message: ");
        }
    }
    // The last case typed 110.2 and 0.5, yet this box shows the data's own range and step: it does
    // not offer typed values again.
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "Create INSTRM_0 file:");
    EXPECT_EQ(d.width, 220);
    EXPECT_EQ(d.texts[0], "2theta_min (   10.000000 deg.) : ");
    EXPECT_EQ(d.texts[2], "2theta_max (  110.000000 deg.) : ");
    EXPECT_EQ(d.texts[4], "Step in 2theta (    0.100000 deg.):");
    EXPECT_EQ(d.shown, std::vector<std::string>({"   10.000000", "  110.000000", "    0.100000"}));
    EXPECT_EQ(d.states, std::vector<int>({1, 0}));
    // The typed values stay stored, refused or not.
    EXPECT_FLOAT_EQ(df::x_range_max, 110.2f);
    EXPECT_FLOAT_EQ(df::x_range_step, 0.5f);

    // An unreadable field ends without a message.
    stub.boxes.clear();
    answer({"10", "abc", "0.1"});
    int format = 0;
    EXPECT_FALSE(dl::dialog_box_2theta_limits(format));
    EXPECT_TRUE(stub.boxes.empty());
    // Left untouched, the offered fields are accepted; the first button gives format 1 where the
    // second gave 0.
    answer({}, 1);
    EXPECT_TRUE(dl::dialog_box_2theta_limits(format));
    EXPECT_EQ(format, 1);
}

// Data from 5.008333 (a step of 1/60 degree) are offered from 5.00833: accepted as offered.
TEST_F(Export_Range, TheXYRangeAsOfferedIsAccepted) {
    // Five decimals show this as 5.00833, which is 0.000003 below the data. An exact comparison
    // would refuse the dialog's own proposal, so the test has to allow for the rounding, but
    // 5.0083 is already too low.
    cp::X(1, 1) = 5.008333f;
    int header = 0, esd = 0;
    answer({});
    EXPECT_TRUE(dl::dialog_box_2theta_limits_xy(header, esd)) << stub.boxes.size();
    EXPECT_EQ(last_dialog().shown[0], "   5.00833");
    answer({"5.0083"});
    EXPECT_FALSE(dl::dialog_box_2theta_limits_xy(header, esd)) << "below what was offered";
}

TEST_F(Export_Range, TheXYRangeOffersTheLastOneTyped) {
    // Both start opposite to the values expected, so that the dialog is seen to write them.
    int header = 0, esd = 1;
    answer({}, 0);
    EXPECT_TRUE(dl::dialog_box_2theta_limits_xy(header, esd));
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "Save data as XY file in a selected X range:");
    EXPECT_EQ(d.texts[0], "2Theta_min (  10.00000 deg.) : ");
    EXPECT_EQ(d.texts[2], "2Theta_max ( 110.00000 deg.) : ");
    EXPECT_EQ(d.shown, std::vector<std::string>({"  10.00000", " 110.00000"}));
    EXPECT_EQ(d.states, std::vector<int>({1, 0}));
    EXPECT_EQ(header, 1);
    EXPECT_EQ(esd, 0);

    // After an INSTRM=0 export the range typed there is offered.
    answer({"20", "30", "0.1"});
    int format = 0;
    // An ASSERT, because the 20 to 30 typed here is what the next box must offer.
    ASSERT_TRUE(dl::dialog_box_2theta_limits(format));
    // With a legend other than 2theta the labels change to X_min and X_max, and a maximum of 500
    // passes although the data end at 110.
    cp::x_legend_text = "d-spacing (\xC5)";
    stub.dialog_answers.push_back({true, {"15", "500"}, 0, {0, 1}});
    EXPECT_TRUE(dl::dialog_box_2theta_limits_xy(header, esd)) << "the upper limit is not tested";
    // The fields hold the last range typed, while the labels go on giving the ends of the data.
    EXPECT_EQ(last_dialog().shown, std::vector<std::string>({"  20.00000", "  30.00000"}));
    EXPECT_EQ(last_dialog().texts[0], "X_min (  10.00000 : ");
    EXPECT_EQ(last_dialog().texts[2], "X_max ( 110.00000 : ");
    EXPECT_EQ(header, 0);
    EXPECT_EQ(esd, 1);

    struct Case {
        std::vector<std::string> typed;
        std::string message;
    };
    // The legend is still d-spacing, yet the messages say 2theta. No step widens the lower test
    // here: 9.99 is refused, where the INSTRM=0 box took 9.95.
    const Case refused[] = {
        {{"9.99", "50"}, " !! 2theta_min <   10.00000       !!"},
        {{"111", "120"}, " !! 2theta_min >  110.00000       !!"},
        {{"60", "50"}, "!! 2theta_min > 2theta_max !!"},
    };
    for (const Case &c : refused) {
        stub.boxes.clear();
        answer(c.typed);
        EXPECT_FALSE(dl::dialog_box_2theta_limits_xy(header, esd));
        EXPECT_FALSE(cp::dialog_ok);
        ASSERT_EQ(stub.boxes.size(), 1u);
        EXPECT_EQ(stub.boxes[0].text, c.message);
    }
}

} // namespace

// The x kind, wavelength and p1 questions of the x-space conversions, the change between two
// x spaces, and the points of the linear fit.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "tests/plotter-older/dialogs/dialogs_test.h"

namespace {

namespace dl = curvista_dialogs;
namespace cp = curvista_params;
using X_Space_Place = std::pair<int, int>;

// Covers the questions asked around a change of x space, the conversion itself and the choice of
// points for the fit. Two named patterns are held so that a test can see which pattern a dialog
// names and that a conversion reaches both.
class X_Spaces : public lkrn_test_support::Dialogs {
public:
    void SetUp() override {
        Dialogs::SetUp();
        add({1, 2}, {1, 2}, {}, "first.dat");
        add({1, 2}, {1, 2}, {}, "second.dat");
        cp::selected_pattern = 1;
        cp::legend_2theta = "2 Theta (deg.)";
        cp::legend_tof = "T.O.F. (microsec.)";
        cp::legend_energy = "Energy (KeV)";
    }
    void TearDown() override {
        // Cleared here because the wavelength test leaves it on, and it changes the dialog's
        // title.
        cp::new_wavelength_mode = false;
        Dialogs::TearDown();
    }
};

// A wavelength is accepted only above 0.1, the limit itself being refused. Text after a readable
// number is ignored, and any refusal or Cancel keeps the wavelength held before.
TEST_F(X_Spaces, WavelengthAnswers) {
    struct Case {
        bool ok;
        std::string typed;
        bool accepted;
        float stored;
    };
    const Case cases[] = {
        {true, "0.1", false, 1.5406f}, {true, "0.10001", true, 0.10001f},
        {true, "1.5 abc", true, 1.5f}, {true, "  ", false, 1.5406f},
        {true, "abc", false, 1.5406f}, {false, "2.0", false, 1.5406f},
        {true, "-1", false, 1.5406f},
    };
    for (const Case &c : cases) {
        cp::longueur_d_onde(2) = 1.5406f;
        // Both flags start at the opposite of the expected result, so the dialog has to write them
        // in every case.
        cp::wavelength_ok = cp::dialog_ok = !c.accepted;
        // The first member is the button: false is a Cancel, which refuses even the readable
        // "2.0".
        stub.dialog_answers.push_back({c.ok, {c.typed}, 0});
        dl::select_longueurdonde(2);
        EXPECT_EQ(cp::wavelength_ok, c.accepted) << c.typed;
        EXPECT_EQ(cp::dialog_ok, c.accepted) << c.typed;
        EXPECT_FLOAT_EQ(cp::longueur_d_onde(2), c.stored) << c.typed;
    }
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, " Enter wavelength (\xC5): ");
    EXPECT_EQ(d.texts[0], "  2- second.dat");
    // The field is filled to a width of 16 characters, so the number is compared by value and not
    // by its text.
    ASSERT_EQ(d.shown[0].size(), 16u);
    EXPECT_FLOAT_EQ(std::stof(d.shown[0]), 1.5406f);
    EXPECT_EQ(d.width, 100);
    // In the wavelength change the created pattern asks for the new one.
    cp::new_wavelength_mode = true;
    cancel();
    dl::select_longueurdonde(1);
    EXPECT_EQ(last_dialog().title, " Enter wavelength (\xC5): ");
    cancel();
    dl::select_longueurdonde(2);
    EXPECT_EQ(last_dialog().title, " Enter new wavelength (\xC5): ");
}

// Unlike the wavelength, p1 is stored as soon as it can be read and checked afterwards. A refused
// number therefore replaces the old value, and callers must look at p1_ok.
TEST_F(X_Spaces, P1Answers) {
    cp::data_tof = true;
    cp::p1(1) = 5000.0f;
    answer({"0"});
    dl::coefficient_passage(1);
    EXPECT_EQ(last_dialog().title, "Enter p1 coefficient: t.o.f. = p1 . d(\xC5):");
    EXPECT_EQ(last_dialog().shown[0], "5000            ");
    EXPECT_FLOAT_EQ(cp::p1(1), 0.0f) << "stored though refused";
    EXPECT_FALSE(cp::p1_ok);
    // The limit itself is refused; 2.5E-6 passes, with the text after it ignored.
    answer({"1.0E-6"});
    dl::coefficient_passage(1);
    EXPECT_FALSE(cp::p1_ok);
    answer({"2.5E-6 x"});
    dl::coefficient_passage(1);
    EXPECT_TRUE(cp::p1_ok);
    EXPECT_FLOAT_EQ(cp::p1(1), 2.5E-6f);
    cp::data_tof = false;
    cp::data_energy = true;
    answer({"x"});
    dl::coefficient_passage(1);
    EXPECT_EQ(last_dialog().title, "Enter p1 coefficient: energy (KeV) = p1 / d(\xC5):");
    EXPECT_FALSE(cp::p1_ok);
    // Text that is not a number stores nothing, so the last readable value stays.
    EXPECT_FLOAT_EQ(cp::p1(1), 2.5E-6f);
    cancel();
    dl::coefficient_passage(1);
    EXPECT_FALSE(cp::p1_ok);
}

// The radio answer counts from 1, while the recorded states count from 0: choice 2 appears as {0,
// 1, 0} at the next opening.
TEST_F(X_Spaces, TheXDataSpaceReopensOnItsLastChoice) {
    answer({}, 2);
    dl::dialog_box_x_space();
    EXPECT_EQ(last_dialog().title, "Select the X data space:");
    EXPECT_EQ(last_dialog().states, std::vector<int>({1, 0, 0}));
    EXPECT_TRUE(cp::data_tof);
    EXPECT_FALSE(cp::data_2theta || cp::data_energy);
    EXPECT_EQ(cp::x_legend_text, "T.O.F. (microsec.)");
    cancel();
    dl::dialog_box_x_space();
    // The states are those at the opening, so they show the earlier choice even though this box
    // was cancelled.
    EXPECT_EQ(last_dialog().states, std::vector<int>({0, 1, 0}));
    EXPECT_TRUE(cp::data_tof);
    answer({}, 3);
    dl::dialog_box_x_space();
    EXPECT_TRUE(cp::data_energy);
    EXPECT_FALSE(cp::data_tof);
    EXPECT_EQ(cp::x_legend_text, "Energy (KeV)");
}

// The patterns' X converted: d = 2 pi / Q; from s = sin(theta)/lambda, 2theta = 2 asin(lambda s).
TEST_F(X_Spaces, ChangeBetweenTwoSpaces) {
    auto x_of = [](int k) { return std::vector<double>{cp::X(1, k), cp::X(2, k)}; };
    // Both lists are sorted before comparing, because d = 2 pi / Q turns an increasing x into a
    // decreasing one: 1 and 2 become about 6.283 and 3.142.
    auto near = [](std::vector<double> got, std::vector<double> want) {
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        for (std::size_t i = 0; i < want.size(); ++i)
            EXPECT_NEAR(got[i], want[i], 1e-4) << i;
    };
    const double pi = std::numbers::pi;
    cp::x_space = 2;
    answer({});
    dl::change_x_space_from_x1_to_x2();
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "X space transformation");
    EXPECT_EQ(d.width, 220);
    EXPECT_EQ(d.texts[2], "Q (\xC5-1)");
    EXPECT_EQ(d.places[0], X_Space_Place(5, 10));
    EXPECT_EQ(d.places[7], X_Space_Place(110, 21));
    EXPECT_EQ(d.places[10], X_Space_Place(110, 54));
    // The first five states are the initial space and the last five the final one. Space 2 is
    // ticked as the initial one, and the third choice, d, is offered as the final one.
    EXPECT_EQ(d.states, std::vector<int>({0, 1, 0, 0, 0, 0, 0, 1, 0, 0}));
    for (int k : {1, 2})
        near(x_of(k), {2 * pi / 1, 2 * pi / 2});
    EXPECT_EQ(cp::x_legend_text, cp::legend_d);
    EXPECT_EQ(stub.redraws, 1);
    EXPECT_EQ(cp::x_space, 2) << "this path leaves the x space";

    // Equal spaces, or Cancel: nothing converted, nothing redrawn.
    stub.dialog_answers.push_back({true, {}, 0, {}, 0, [](auto items) {
                                       *items[7].value = 1; // the final space as the initial
                                   }});
    cp::x_space = 1;
    dl::change_x_space_from_x1_to_x2();
    cancel();
    dl::change_x_space_from_x1_to_x2();
    near(x_of(1), {2 * pi / 1, 2 * pi / 2});
    // Still the one redraw of the first conversion.
    EXPECT_EQ(stub.redraws, 1);
    const float lambda = 1.5406f;
    for (int k : {1, 2}) {
        cp::X(1, k) = 0.1f;
        cp::X(2, k) = 0.2f;
        // The conversion to 2theta needs a wavelength for each pattern.
        cp::longueur_d_onde(k) = lambda;
    }
    cp::data_2theta = true;
    cp::data_tof = cp::data_energy = false;
    cp::x_space = 4;
    answer({});
    dl::change_x_space_from_x1_to_x2();
    EXPECT_EQ(last_dialog().states, std::vector<int>({0, 0, 0, 1, 0, 1, 0, 0, 0, 0}));
    const double deg = 180 / pi;
    // With lambda = 1.5406 the two points come to about 17.72 and 35.89 degrees.
    near(x_of(1), {2 * deg * std::asin(lambda * 0.1), 2 * deg * std::asin(lambda * 0.2)});
    EXPECT_EQ(cp::x_legend_text, cp::legend_2theta);
}

// The boxes use the grid of the file selection, 20 rows to a column, but with one item for each
// point: 45 + 2 buttons = 47.
TEST_F(X_Spaces, LinearFitPoints) {
    // The arrays are allocated again for 60 points and reflections, since the fit needs 45 of
    // them. The count goes back to 0, so the new pattern becomes number 1 in place of the two from
    // SetUp.
    cp::deallocate_arrays();
    cp::Max_Patterns = 3;
    cp::Max_Points = 60;
    cp::Max_Refl = 60;
    cp::allocate_arrays();
    cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
    cp::sigma.allocate(cp::Max_Patterns, false);
    cp::NPAT = 0;
    std::vector<float> x(45), y(45);
    for (int i = 0; i < 45; ++i)
        x[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] = static_cast<float>(i);
    add(x, y);
    cp::selected_pattern = 1;
    cp::H_ref(3).hkl_label = "(1 1 0)   ";
    cancel();
    dl::fit_points_dialog_box();
    const auto &d = last_dialog();
    EXPECT_EQ(d.title, "Select points for the linear fit");
    EXPECT_EQ(d.width, 450);
    ASSERT_EQ(d.places.size(), 47u);
    // The label of reflection 3 goes with point 3, its trailing blanks removed.
    EXPECT_EQ(d.texts[2], "  3: (1 1 0)");
    EXPECT_EQ(d.places[20], X_Space_Place(110, 10));
    EXPECT_EQ(d.places[44], X_Space_Place(210, 50));
    EXPECT_EQ(d.places[45], X_Space_Place(210, 65));
    EXPECT_EQ(d.places[46], X_Space_Place(260, 65));
    for (int i = 1; i <= 45; ++i)
        EXPECT_EQ(cp::fit_point(i), 1) << "Cancel keeps every point";
    std::vector<int> ticks(45, 1);
    // The vector counts from 0 and the points from 1, so these entries clear points 2 and 45.
    ticks[1] = ticks[44] = 0;
    answer_checks(ticks);
    dl::fit_points_dialog_box();
    EXPECT_EQ(cp::fit_point(2), 0);
    EXPECT_EQ(cp::fit_point(45), 0);
    EXPECT_EQ(cp::fit_point(3), 1);

    // The last value is the button pressed: 6 gives true, while 7 and Cancel both give false.
    stub.dialog_answers.push_back({true, {}, 0, {}, 6});
    EXPECT_TRUE(dl::fit_all_points_dialog_box());
    EXPECT_EQ(last_dialog().title, "Fit all points ?");
    EXPECT_EQ(last_dialog().places[1], X_Space_Place(70, 10));
    stub.dialog_answers.push_back({true, {}, 0, {}, 7});
    EXPECT_FALSE(dl::fit_all_points_dialog_box());
    cancel();
    EXPECT_FALSE(dl::fit_all_points_dialog_box());
}

} // namespace

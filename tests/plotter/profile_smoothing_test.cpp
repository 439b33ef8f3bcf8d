// "Polynomial filtering" and "Fourier filtering" through dialog 140, with the efficiency file
// written by the latter.
#include "plotter/profiles/profile_smoothing.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "pbso4_fixture.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/operations/smoothing.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::load_pbso4;
using lkrn_test_support::Plotter_Test;
using lkrn_text::trim;

constexpr int Polynomial = 40090, Fourier_Smoothing = 40020;

class Smoothing : public Plotter_Test {
protected:
    // Dialog 140 answered: window, all profiles, new profile, efficiency file, then OK.
    static void answer_dialog(int width, bool all, bool new_profile, bool efficiency) {
        later([=] {
            static_cast<QSpinBox *>(w::detail::field_widget(140, 1282))->setValue(width);
            if (all)
                static_cast<QRadioButton *>(w::detail::field_widget(140, 1021))->click();
            static_cast<QCheckBox *>(w::detail::field_widget(140, 1330))->setChecked(new_profile);
            static_cast<QCheckBox *>(w::detail::field_widget(140, 1647))->setChecked(efficiency);
            static_cast<QPushButton *>(w::detail::field_widget(140, 1))->click();
        });
    }
};

TEST_F(Smoothing, PolynomialFilteringThroughItsDialog) {
    start_plotter();
    load_pbso4("a.xye");
    load_pbso4("b.prf");
    auto &l = p::Profile_List;
    l.ProfileInfos[1].kind = "PRF";
    p::Plot_ReMake();
    auto expected = l.Profiles[0].y;
    p::Smooth_5_Points(expected);

    // A new smoothed copy of profile 1; the order field changes nothing.
    later([] {
        EXPECT_EQ(w::WInfoDialogSelected(), 140);
        int state = -1;
        w::WDialogGetFieldState(1282, state);
        EXPECT_EQ(state, w::Disabled);
        // Whatever the order field holds, the smoothing is the five-point one.
        static_cast<QSpinBox *>(w::detail::field_widget(140, 1282))->setValue(17);
        static_cast<QCheckBox *>(w::detail::field_widget(140, 1330))->setChecked(true);
        static_cast<QPushButton *>(w::detail::field_widget(140, 1))->click();
    });
    command(Polynomial);
    ASSERT_EQ(l.nperfiles, 3);
    EXPECT_EQ(l.Profiles[2].y, expected);
    EXPECT_EQ(l.ProfileInfos[2].kind, "SMOO");
    EXPECT_EQ(l.ProfileInfos[2].file_name, "<smoothing>");
    EXPECT_EQ(l.Profiles[2].title, "Smoothing Fourier of a.xye");
    EXPECT_NE(l.Profiles[0].y, expected);

    // All profiles in place: the refinement profile is named and left alone. Choosing all
    // profiles disables the new-profile box.
    const auto prf = l.Profiles[1].y;
    answer(1);
    later([] {
        static_cast<QRadioButton *>(w::detail::field_widget(140, 1021))->click();
        later([] {
            int state = -1;
            w::WDialogGetFieldState(1330, state);
            EXPECT_EQ(state, w::Disabled);
            static_cast<QPushButton *>(w::detail::field_widget(140, 1))->click();
        });
    });
    command(Polynomial);
    EXPECT_EQ(asked().back().text, "Profile b.prf\ris of PRF type. It will be ignored");
    EXPECT_EQ(l.Profiles[0].y, expected);
    EXPECT_EQ(l.Profiles[1].y, prf);
    EXPECT_EQ(l.nperfiles, 3);

    // Cancel changes nothing.
    later([] { static_cast<QPushButton *>(w::detail::field_widget(140, 2))->click(); });
    command(Polynomial);
    EXPECT_EQ(l.Profiles[0].y, expected);
}

TEST_F(Smoothing, FourierFilteringWritesTheEfficiencyFile) {
    start_plotter();
    load_pbso4("a.xye");
    auto &l = p::Profile_List;
    p::Plot_ReMake();
    auto expected = l.Profiles[0].y;
    p::Fourier_Smooth(expected, static_cast<int>(expected.size()), 5.0f);

    // A single plot: the profile choice is fixed to the first.
    later([] {
        int state = -1;
        w::WDialogGetFieldState(1021, state);
        EXPECT_EQ(state, w::Disabled);
    });
    answer_dialog(5, false, true, true);
    command(Fourier_Smoothing);
    ASSERT_EQ(l.nperfiles, 2);
    EXPECT_EQ(l.Profiles[1].y, expected);
    EXPECT_EQ(l.ProfileInfos[1].kind, "SMOO");
    EXPECT_EQ(trim(p::Plot_State.PlotMode), "multi");
    const std::string text = read_file(start / "curvista-2006.eff");
    std::vector<std::string> rows;
    for (std::size_t b = 0, e; b < text.size(); b = e + 1) {
        e = text.find('\n', b);
        rows.push_back(text.substr(b, e - b));
    }
    ASSERT_EQ(rows.size(), l.Profiles[0].y.size());
    for (std::size_t i : {std::size_t{0}, std::size_t{1234}, rows.size() - 1}) {
        const std::string want = lkrn_runtime::write_fmt(
            "(i5,2f14.5)", {static_cast<int>(i + 1), 0.0f, l.Profiles[0].y[i] / expected[i]});
        EXPECT_EQ(rows[i], want);
        EXPECT_EQ(rows[i].size(), 33u);
    }

    // The window is checked; the message names no value.
    answer(1);
    answer_dialog(251, false, false, false);
    command(Fourier_Smoothing);
    EXPECT_EQ(asked().back().text, "Incorrect value of parameter");
    EXPECT_EQ(l.nperfiles, 2);

    // Kinds made by the sums are refused by the Fourier filter.
    l.ProfileInfos[0].kind = "SUMM";
    answer(1);
    answer_dialog(5, false, false, false);
    command(Fourier_Smoothing);
    EXPECT_EQ(asked().back().text, "Operation not permitted over this profile type");
}

TEST_F(Smoothing, FullListAndUnwritableEfficiencyFile) {
    start_plotter();
    load_pbso4("a.xye");
    auto &l = p::Profile_List;
    p::Plot_ReMake();
    // An efficiency file that cannot be replaced: the smoothed profile still comes.
    std::filesystem::create_directories(start / "curvista-2006.eff" / "x");
    answer(1);
    answer_dialog(5, false, true, true);
    command(Fourier_Smoothing);
    EXPECT_EQ(asked().back().text, "Unable to write the efficiency file curvista-2006.eff");
    EXPECT_EQ(l.nperfiles, 2);

    // 2000 profiles: no new one.
    l.nperfiles = p::Max_Profiles;
    answer(1);
    answer_dialog(5, false, true, false);
    command(Polynomial);
    EXPECT_EQ(asked().back().text, "The maximum number of profiles has been attained!");
    EXPECT_EQ(l.nperfiles, p::Max_Profiles);
    l.nperfiles = 2;
}

} // namespace

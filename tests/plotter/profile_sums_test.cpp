// The "Summation" and "Difference" commands through their dialogs.
#include "plotter/profiles/profile_sums.h"

#include <QComboBox>
#include <QPushButton>

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using Profile_Sums = lkrn_test_support::Plotter_Test;

TEST_F(Profile_Sums, SummationAndDifferenceThroughTheirDialogs) {
    start_plotter();
    add_profile(20, 10, 1, "a.dat");
    add_profile(20, 10, 1, "b.prf");
    add_profile(20, 10, 1, "c.dat");
    auto &l = p::Profile_List;
    l.ProfileInfos[1].kind = "PRF";
    p::Plot_ReMake();
    later([] {
        EXPECT_EQ(w::WGridInfoRows(1331), 3);
        static_cast<QPushButton *>(w::detail::field_widget(141, 1332))->click();
        later([] {
            int ticks[3] = {};
            for (int i = 1; i <= 3; ++i)
                w::WGridGetCellCheckBox(1331, 4, i, ticks[i - 1]);
            EXPECT_EQ(ticks[0], 1);
            EXPECT_EQ(ticks[1], 0);
            EXPECT_EQ(ticks[2], 1);
            // A tick put into the refinement row anyway is not taken.
            w::WGridPutCellCheckBox(1331, 4, 2, 1);
            static_cast<QPushButton *>(w::detail::field_widget(141, 1))->click();
        });
    });
    command(40100);
    ASSERT_EQ(l.nperfiles, 4);
    EXPECT_EQ(l.ProfileInfos[3].kind, "SUMM");
    EXPECT_FLOAT_EQ(l.Profiles[3].y[5], 10);

    // Cancel: nothing made, nothing shown.
    const std::size_t asked_before = asked().size();
    later([] { static_cast<QPushButton *>(w::detail::field_widget(141, 2))->click(); });
    command(40123);
    EXPECT_EQ(l.nperfiles, 4);
    EXPECT_EQ(asked().size(), asked_before);

    // Difference of c and a, chosen in the two lists.
    later([] {
        auto *a = static_cast<QComboBox *>(w::detail::field_widget(139, 1226));
        EXPECT_EQ(a->count(), 4);
        EXPECT_EQ(a->itemText(2).toStdString(), "    3. c.dat");
        a->setCurrentIndex(2);
        static_cast<QPushButton *>(w::detail::field_widget(139, 1))->click();
    });
    command(40101);
    ASSERT_EQ(l.nperfiles, 5);
    EXPECT_EQ(l.Profiles[4].title, "Difference of profiles: c.dat - a.dat");
    EXPECT_FLOAT_EQ(l.Profiles[4].y[5], 0);
}

} // namespace

// Excluded regions from the Options menu: the tree of every profile's regions, deleting one
// region, all of a profile's or all of them after the question, and adding a region to the
// profiles ticked, with its refusals and the full profile passed over.
#include "plotter/profiles/profile_regions.h"

#include <QPushButton>
#include <QTreeWidget>

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

using Profile_Regions = Plotter_Test;

void region_click(int dialog, int button) {
    static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
}
QTreeWidget *tree() {
    return static_cast<QTreeWidget *>(w::detail::field_widget(110, 1319));
}
std::string item_text(int top, int child) {
    return tree()->topLevelItem(top)->child(child)->text(0).toStdString();
}

TEST_F(Profile_Regions, TreeAndDeletions) {
    start_plotter();
    add_profile(50, 0, 1, "a.dat");
    add_profile(50, 0, 1, "b.dat");
    auto &l = p::Profile_List;
    auto &info = l.ProfileInfos[0];
    info.nexcl = 3;
    info.excl_low = {12, 20, 30};
    info.excl_high = {15.5f, 22, 33};
    p::Plot_ReMake();
    answer(1); // Yes to deleting region 2
    answer(2); // No to deleting all
    answer(1); // Yes to deleting all
    later([] {
        EXPECT_EQ(tree()->topLevelItem(0)->text(0).toStdString(), "a.dat");
        EXPECT_EQ(item_text(0, 0), "( 1)     12.0000 /     15.5000");
        EXPECT_EQ(item_text(1, 0), "No excluded regions");
        // "Delete" on the profile without regions asks nothing.
        tree()->setCurrentItem(tree()->topLevelItem(1)->child(0));
        region_click(110, 1322);
        tree()->setCurrentItem(tree()->topLevelItem(0)->child(1));
        region_click(110, 1322);
        later([] {
            EXPECT_EQ(item_text(0, 1), "( 2)     30.0000 /     33.0000");
            region_click(110, 1323);
            region_click(110, 1323);
            region_click(110, 1);
        });
    });
    command(40034);
    const auto &q = asked();
    ASSERT_GE(q.size(), 3u);
    EXPECT_EQ(q[q.size() - 3].text,
              "Do you want to delete the excluded region\rNo 2 of profile: a.dat ?");
    EXPECT_EQ(q[q.size() - 3].title, "Confirmation....");
    EXPECT_EQ(info.nexcl, 0);
    EXPECT_EQ(info.excl_low[1], 0);
}

TEST_F(Profile_Regions, AddingToTheProfilesTicked) {
    start_plotter();
    add_profile(5, 0, 1);
    add_profile(5, 0, 1);
    auto &l = p::Profile_List;
    struct Case {
        const char *what;
        float from, to;
        std::vector<int> ticked;
        const char *message;
    };
    const Case cases[] = {
        {"equal limits", 3, 3, {1, 1}, "ERROR: minimal X value >= maximal X value"},
        {"nothing ticked", 3, 4, {0, 0}, "ERROR: No profile selected to add excluded region"},
    };
    for (const Case &c : cases) {
        bool error = false;
        std::string message;
        p::Append_Excluded_Region(c.from, c.to, c.ticked, error, message);
        EXPECT_TRUE(error) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(l.ProfileInfos[0].nexcl + l.ProfileInfos[1].nexcl, 0) << c.what;
    }
    // A full first profile is reported and passed over; the second gets the region.
    l.ProfileInfos[0].nexcl = 100;
    answer(1);
    bool error = true;
    std::string message;
    p::Append_Excluded_Region(3, 4, {1, 1}, error, message);
    EXPECT_FALSE(error);
    EXPECT_EQ(asked().back().text, "Profile No     1 has too many Excluded Regions");
    EXPECT_EQ(l.ProfileInfos[0].nexcl, 100);
    EXPECT_EQ(l.ProfileInfos[1].nexcl, 1);

    // A band dragged right to left: its limits proposed in order.
    l.ProfileInfos[0].nexcl = 0;
    later([] {
        float from = 0, to = 0;
        w::WDialogGetReal(1225, from);
        w::WDialogGetReal(1224, to);
        EXPECT_FLOAT_EQ(from, 12);
        EXPECT_FLOAT_EQ(to, 15.5f);
        w::WGridPutCellCheckBox(1228, 3, 1, 1);
        region_click(121, 1);
    });
    p::Add_Excluded_Region(15.5f, 12, error, message);
    EXPECT_FALSE(error) << message;
    EXPECT_EQ(l.ProfileInfos[0].nexcl, 1);
    EXPECT_FLOAT_EQ(l.ProfileInfos[0].excl_low[0], 12);
    EXPECT_FLOAT_EQ(l.ProfileInfos[0].excl_high[0], 15.5f);
    EXPECT_EQ(l.ProfileInfos[1].nexcl, 1);
}

} // namespace

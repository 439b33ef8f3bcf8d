// "Delete" and "Sorting" of the Profiles menu through their dialogs: the profiles left and
// their order, the question's No, the full reset, typed keys and a stable descending sort.
#include "plotter/profiles/profile_order.h"

#include <QPushButton>
#include <QRadioButton>

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

// The fixture starts the plotter in SetUp, so each test begins by adding its own profiles.
class Profile_Order : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    // Profile i gets 10 + i points, so its point count identifies it after a move even if its name
    // were carried wrongly.
    static void profiles(int n) {
        for (int i = 1; i <= n; ++i)
            add_profile(10 + i, 10, 1, "p" + std::to_string(i) + ".dat");
        p::Plot_ReMake();
    }
    // Reads just the first nperfiles slots; slots vacated by a deletion are checked separately.
    static std::vector<std::string> names() {
        std::vector<std::string> v;
        for (int i = 0; i < p::Profile_List.nperfiles; ++i)
            v.push_back(p::Profile_List.ProfileInfos[i].file_name);
        return v;
    }
    static void click(int dialog, int button) {
        static_cast<QPushButton *>(w::detail::field_widget(dialog, button))->click();
    }
};

TEST_F(Profile_Order, DeleteTwoOfFiveAfterANo) {
    profiles(5);
    // The replies are used in the order queued, matching the two presses of OK below.
    answer(2); // No: the dialog stays with its ticks
    answer(1); // Yes
    later([] {
        w::WGridPutCellCheckBox(1220, 2, 2, 1);
        w::WGridPutCellCheckBox(1220, 2, 4, 1);
        click(138, 1);
        // The second press waits until the No has been handled and the dialog has control again;
        // the tick in row 4 is read first to show that it survived.
        later(
            [] {
                int ticked = 0;
                w::WGridGetCellCheckBox(1220, 2, 4, ticked);
                EXPECT_EQ(ticked, 1);
                click(138, 1);
            },
            50);
    });
    command(40037);
    EXPECT_EQ(names(), (std::vector<std::string>{"p1.dat", "p3.dat", "p5.dat"}));
    // Each profile kept its own points.
    EXPECT_EQ(p::Profile_List.Profiles[1].npts, 13);
    // Three profiles remain in slots 0 to 2, so the last two slots must be emptied, or their old
    // data would linger past the end of the list.
    for (int slot : {3, 4}) {
        EXPECT_TRUE(p::Profile_List.Profiles[slot].x.empty());
        EXPECT_EQ(p::Profile_List.ProfileInfos[slot].file_name, "");
    }
    const auto &q = asked();
    ASSERT_GE(q.size(), 2u);
    EXPECT_EQ(q.back().title, "Warning");
    EXPECT_NE(q.back().text.find("p2.dat"), std::string::npos);
    EXPECT_NE(q.back().text.find("Are you sure?"), std::string::npos);
}

TEST_F(Profile_Order, DeleteAllResetsThePlotter) {
    profiles(3);
    answer(1);
    later([] {
        // Selects the whole list without ticking rows; OK then asks a single question.
        click(138, 1409);
        click(138, 1);
    });
    command(40037);
    EXPECT_EQ(p::Profile_List.nperfiles, 0);
    // Removing the last profile also has to clear the plot mode, which would otherwise describe a
    // plot with nothing in it.
    EXPECT_EQ(p::Plot_State.PlotMode, "none");
    EXPECT_TRUE(p::Profile_List.Profiles[0].x.empty());
}

TEST_F(Profile_Order, SortByTypedKeysThenByTemperatureDescending) {
    profiles(3);
    later([] {
        // Keys 3, 1, 2 for p1, p2, p3 give the ascending order p2, p3, p1.
        const float keys[] = {3, 1, 2};
        for (int i = 1; i <= 3; ++i)
            w::WGridPutCellReal(1290, 4, i, keys[i - 1]);
        static_cast<QRadioButton *>(w::detail::field_widget(142, 1023))->setChecked(true);
        click(142, 1320);
        later([] {
            EXPECT_EQ(names(), (std::vector<std::string>{"p2.dat", "p3.dat", "p1.dat"}));
            // The typed keys must travel with their rows: after the sort the column reads 1, 2, 3.
            // Keys left in place would belong to other profiles, and a second sort would scramble
            // the order.
            for (int i = 1; i <= 3; ++i) {
                float key = 0;
                w::WGridGetCellReal(1290, 4, i, key);
                EXPECT_FLOAT_EQ(key, static_cast<float>(i));
            }
            click(142, 1);
        });
    });
    command(40025);
    EXPECT_EQ(names(), (std::vector<std::string>{"p2.dat", "p3.dat", "p1.dat"}));

    // Temperatures 10, 30, 30 of p2, p3, p1 and a fourth at 20: p3 stays before p1.
    add_profile(5, 10, 1, "p4.dat");
    // Assigned by slot, in the order the first sort left: p2, p3, p1, then the new p4.
    const float t[] = {10, 30, 30, 20};
    for (int i = 0; i < 4; ++i)
        p::Profile_List.Profiles[i].sample_temperature = t[i];
    later([] {
        EXPECT_FALSE(w::detail::field_widget(142, 1020)->isEnabled());
        static_cast<QRadioButton *>(w::detail::field_widget(142, 1291))->setChecked(true);
        click(142, 1320);
        click(142, 1);
    });
    command(40025);
    // Descending gives 30, 30, 20, 10. Reversing a stable ascending sort would not do, because it
    // would also swap the equal pair and put p1 before p3.
    EXPECT_EQ(names(), (std::vector<std::string>{"p3.dat", "p1.dat", "p4.dat", "p2.dat"}));
}

// A sort key that reads as no number is named by its column and file; the order stays.
TEST_F(Profile_Order, SortKeyThatDoesNotReadIsNamedAndTheOrderStays) {
    // The radio button picks the key column: 1023 goes with the typed keys in column 4, 1022 with
    // the temperatures in column 3.
    const struct {
        int radio, column, row;
        const char *text, *message;
    } cases[] = {{1023, 4, 2, "abc", "Custom field of p2.dat: a number is needed"},
                 {1023, 4, 3, "1,5", "Custom field of p3.dat: a number is needed"},
                 {1022, 3, 1, "", "Temperature of p1.dat: a number is needed"},
                 {1022, 3, 2, "1e400", "Temperature of p2.dat: a number is needed"}};
    // Added once for the whole loop, so a case that did reorder the profiles would also upset
    // those after it.
    profiles(3);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        answer(1);
        later([c] {
            // Both columns get keys that would sort to p2, p3, p1. An unchanged order therefore
            // proves the refusal, which keys already in ascending order could not.
            const float keys[] = {3, 1, 2};
            for (int i = 1; i <= 3; ++i) {
                w::WGridPutCellReal(1290, 4, i, keys[i - 1]);
                w::WGridPutCellReal(1290, 3, i, keys[i - 1]);
            }
            w::WGridPutCellString(1290, c.column, c.row, c.text);
            static_cast<QRadioButton *>(w::detail::field_widget(142, c.radio))->setChecked(true);
            click(142, 1320);
            // OK is pressed after the refused sort, so accepting the dialog must not apply a
            // partial order either.
            later([] { click(142, 1); });
        });
        command(40025);
        ASSERT_FALSE(asked().empty());
        EXPECT_EQ(asked().back().text, c.message);
        EXPECT_EQ(names(), (std::vector<std::string>{"p1.dat", "p2.dat", "p3.dat"}));
    }
}

} // namespace

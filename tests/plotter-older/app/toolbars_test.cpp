// The two tool bars against their tables, the tooltips the settings build, the Redo button
// on whichever bar is installed, and the bar the window shows, with its pictures.
#include "plotter-older/app/toolbars.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

#include <string>
#include <vector>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/tool_bar_pixels.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;

// Command ids by position, 0 for a separator; hidden positions at start (links off).
const std::vector<int> Powder_Ids = {
    101,  129,  0,    130,  0,    201,  202,  214,  215,  2001, 2002, 2003, 2004, 2005, 2006, 2007,
    2008, 2009, 2010, 2011, 2012, 0,    612,  0,    904,  927,  928,  929,  917,  2017, 2020, 2021,
    2022, 948,  918,  919,  920,  921,  922,  0,    923,  0,    2013, 2014, 0,    2015, 2016, 0,
    2018, 2019, 0,    2023, 2024, 2025, 2026, 2027, 2028, 0,    901,  902,  127,  16385};
// Positions count from 1, as powder_button does, so position 23 is Powder_Ids[22], command 612. No
// separator is listed: all of them are expected enabled. Inserting an entry in Powder_Ids shifts
// every later position here and in the tests below.
const std::vector<int> Powder_Hidden = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 23,
                                        43, 44, 46, 47, 49, 50, 52, 53, 54, 55, 56, 57};
// Positions 15 and 16 are both separators. Commands 2023 to 2028 sit at positions 17 to 22 here
// and at 52 to 57 on the powder bar.
const std::vector<int> Single_Crystal_Ids = {101,  129,  0,    130,  0,    201, 202, 214,  215,
                                             0,    612,  0,    2013, 2014, 0,   0,   2023, 2024,
                                             2025, 2026, 2027, 2028, 901,  902, 127, 16385};

// The settings and both bar tables are shared by the whole process, so the fixture sets the values
// the tooltips depend on before each test and puts them back afterwards.
class Toolbars : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        cp::cmdline_format_prf = 101;
        cp::rietveld_program_name = "Kestrand";
        cp::powder_toolbar_active = true;
    }
    void TearDown() override {
        // Only the test that runs rw_main has a window to destroy. It goes before the arrays, so
        // no window outlives the data allocated for it.
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        cp::deallocate_arrays();
        cp::cmdline_format_prf = 101;
        cp::rietveld_program_name = "Kestrand";
        cp::powder_toolbar_active = true;
        Kit_Test::TearDown();
    }
    // The definitions read the settings at the time of the call, so a test changes its settings
    // first and calls this again to see the new tooltips and states.
    static void define() {
        app::powder_toolbar_definition();
        app::single_crystal_toolbar_definition();
    }
};

TEST_F(Toolbars, BothBarsInTheirTableOrder) {
    define();
    // The sizes are asserted, not just expected, because the loops below index the tables up to
    // these counts.
    ASSERT_EQ(app::powder_toolbar.size(), 62u);
    ASSERT_EQ(app::single_crystal_toolbar.size(), 26u);
    for (int pos = 1; pos <= 62; ++pos) {
        const rw::Tool_Bar_Item_Type &b = app::powder_button(pos);
        SCOPED_TRACE("powder " + std::to_string(pos));
        const int id = Powder_Ids[pos - 1];
        EXPECT_EQ(b.style, id == 0 ? rw::TBSTYLE_SEP : rw::TBSTYLE_BUTTON);
        EXPECT_EQ(b.command_id, id);
        const bool hidden =
            std::find(Powder_Hidden.begin(), Powder_Hidden.end(), pos) != Powder_Hidden.end();
        EXPECT_EQ(b.state, hidden ? rw::TBSTATE_HIDDEN : rw::TBSTATE_ENABLED);
        if (id != 0) {
            EXPECT_NE(b.bitmap, nullptr);
        }
    }
    for (int pos = 1; pos <= 26; ++pos) {
        const rw::Tool_Bar_Item_Type &b = app::single_crystal_button(pos);
        SCOPED_TRACE("single crystal " + std::to_string(pos));
        const int id = Single_Crystal_Ids[pos - 1];
        EXPECT_EQ(b.style, id == 0 ? rw::TBSTYLE_SEP : rw::TBSTYLE_BUTTON);
        EXPECT_EQ(b.command_id, id);
        // Only 2023 to 2028 start hidden on this bar. Commands 612, 2013 and 2014 are hidden on
        // the powder bar but enabled here, at positions 11, 13 and 14.
        EXPECT_EQ(b.state, pos >= 17 && pos <= 22 ? rw::TBSTATE_HIDDEN : rw::TBSTATE_ENABLED);
    }
    // Standard images by their numbers; the two bars share one record per loaded picture.
    EXPECT_EQ(app::powder_button(1).bitmap->id, 0);
    EXPECT_EQ(app::powder_button(1).image, 8);
    EXPECT_EQ(app::powder_button(62).image, 6);
    // This compares pointers, not contents: position 8 is command 214 on both bars, and both must
    // refer to the same picture record.
    EXPECT_EQ(app::powder_button(8).bitmap, app::single_crystal_button(8).bitmap);
    EXPECT_EQ(app::powder_button(8).bitmap->resource, "frame_increase");
    EXPECT_EQ(app::powder_button(1).tooltip, "This button will open a file in a scrolling window");
    // The blank at the end belongs to the expected text, since the comparison is exact.
    EXPECT_EQ(app::powder_button(21).tooltip, "Move the patterns to the low ");
    EXPECT_EQ(app::powder_button(29).tooltip, "Run Kestrand Rietveld program");
    EXPECT_EQ(app::powder_button(30).tooltip, "Open a Kestrand .PRF file");
}

TEST_F(Toolbars, TooltipsAndLinksFromTheSettings) {
    struct Case {
        int format;
        std::string open, previous, next;
    };
    const Case cases[] = {
        {102, "Open a Jana2000/Jana2006 .PRF file",
         "Display previous Jana2000/Jana2006 .PRF file present in folder",
         "Display next Jana2000/Jana2006 .PRF file present in folder"},
        {103, "", "", ""},
        {0, "", "", ""},
    };
    // The order matters: the formats with empty texts come after 102, so a tooltip left over from
    // an earlier definition would fail the test.
    for (const Case &c : cases) {
        cp::cmdline_format_prf = c.format;
        define();
        EXPECT_EQ(app::powder_button(30).tooltip, c.open) << c.format;
        EXPECT_EQ(app::powder_button(46).tooltip, c.previous) << c.format;
        EXPECT_EQ(app::powder_button(47).tooltip, c.next) << c.format;
    }
    // A blank name is trimmed to nothing, which leaves the two blanks around it side by side in
    // the tooltip.
    cp::rietveld_program_name = "   ";
    // Link n has its button at powder position 52 + n and single crystal position 17 + n, so link
    // 2 is at 54 and 19. Link 1, at 53 and 18, is not set and stays hidden.
    cp::link_exe_log(2) = true;
    cp::link_exe_help(2) = std::string(200, 'h');
    define();
    EXPECT_EQ(app::powder_button(29).tooltip, "Run  Rietveld program");
    EXPECT_EQ(app::powder_button(54).state, rw::TBSTATE_ENABLED);
    // The help text of 200 characters is cut to 128.
    EXPECT_EQ(app::powder_button(54).tooltip, std::string(128, 'h'));
    EXPECT_EQ(app::single_crystal_button(19).state, rw::TBSTATE_ENABLED);
    EXPECT_EQ(app::powder_button(53).state, rw::TBSTATE_HIDDEN);
    EXPECT_EQ(app::single_crystal_button(18).state, rw::TBSTATE_HIDDEN);
}

TEST_F(Toolbars, RedoFollowsTheInstalledBar) {
    define();
    // These are references into the tables, so each later check sees what update_toolbar_redo has
    // just written.
    rw::Tool_Bar_Item_Type &powder_redo = app::powder_button(app::Powder_Redo_Position);
    rw::Tool_Bar_Item_Type &sc_redo = app::single_crystal_button(app::Single_Crystal_Redo_Position);
    // The blanks after the command are dropped before it goes into the tooltip.
    app::update_toolbar_redo("kstr pbso4   ");
    EXPECT_EQ(powder_redo.state, rw::TBSTATE_ENABLED);
    EXPECT_EQ(powder_redo.tooltip, "REDO command: kstr pbso4");
    const std::string long_command(120, 'c');
    app::update_toolbar_redo(long_command);
    // The whole tooltip is held to 128 characters: the prefix takes 14, which leaves 114 of the
    // 120 in the command.
    EXPECT_EQ(powder_redo.tooltip, "REDO command: " + std::string(114, 'c'));
    app::update_toolbar_redo("");
    EXPECT_EQ(powder_redo.state, rw::TBSTATE_HIDDEN);
    // An empty command hides the button but leaves its last tooltip in place.
    EXPECT_EQ(powder_redo.tooltip, "REDO command: " + std::string(114, 'c'));

    app::set_single_crystal_toolbar();
    EXPECT_FALSE(cp::powder_toolbar_active);
    app::update_toolbar_redo("kstr cu");
    EXPECT_EQ(sc_redo.state, rw::TBSTATE_ENABLED);
    EXPECT_EQ(sc_redo.tooltip, "REDO command: kstr cu");
    // Still hidden from the empty command above: the update went to the installed bar alone.
    EXPECT_EQ(powder_redo.state, rw::TBSTATE_HIDDEN);
}

TEST_F(Toolbars, TheWindowShowsThePowderBarAndSwapsIt) {
    // The flag is on only while rw_main runs. TearDown does not reset it, so it is put back here
    // for the tests that follow.
    cp::command_line_mode = true;
    app::rw_main();
    cp::command_line_mode = false;
    flush();
    // Gathers the actions of the bars that belong directly to a visible main window, skipping bars
    // nested deeper. Hidden buttons are included, so the index is the position minus 1 and the
    // powder bar gives 62 although 25 are hidden.
    auto visible = [] {
        std::vector<QAction *> out;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *m = dynamic_cast<QMainWindow *>(w); m && m->isVisible())
                for (QToolBar *bar : m->findChildren<QToolBar *>())
                    if (bar->parent() == m)
                        for (QAction *a : bar->actions())
                            out.push_back(a);
        return out;
    };
    std::vector<QAction *> actions = visible();
    ASSERT_EQ(actions.size(), 62u);
    // The pictures as the window shows them: the standard images and the loaded ones.
    auto *main = dynamic_cast<QMainWindow *>(actions[0]->parent()->parent());
    ASSERT_TRUE(main);
    EXPECT_GT(lkrn_test_support::tool_bar_colour_share(main), 0.05);
    EXPECT_TRUE(actions[0]->isVisible());
    // Index 9 is position 10, command 2001, the first one in Powder_Hidden.
    EXPECT_FALSE(actions[9]->isVisible());
    EXPECT_EQ(actions[0]->toolTip().toStdString(),
              "This button will open a file in a scrolling window");
    app::set_single_crystal_toolbar();
    flush();
    // The actions are gathered again because the swap puts another set on the window; the old
    // pointers must not be used after it.
    actions = visible();
    ASSERT_EQ(actions.size(), 26u);
    EXPECT_GT(lkrn_test_support::tool_bar_colour_share(main), 0.05);
    // Two separators in a row, both kept as gaps.
    EXPECT_TRUE(actions[14]->isSeparator());
    EXPECT_TRUE(actions[15]->isSeparator());
    EXPECT_TRUE(actions[14]->isVisible());
    EXPECT_TRUE(actions[15]->isVisible());
    app::update_toolbar_redo("kstr cu");
    // Index 16 is position 17, command 2023, hidden until now. The list is not gathered again, so
    // the update must reach the action already on the window.
    EXPECT_TRUE(actions[16]->isVisible());
    EXPECT_EQ(actions[16]->toolTip().toStdString(), "REDO command: kstr cu");
}

} // namespace

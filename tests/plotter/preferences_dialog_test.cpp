// The preferences dialog from the Options menu: the working copy that only "Apply" hands on,
// the environment boxes and choosers that act at once, the all-rows lists, the contour
// granularity and levels, Palette A, saving and loading the files, and the tabs by plot mode.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

#include "library/runtime/files.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/window/plot_menus.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

// Also serves as the page number for whatever sits outside the tab pages: button 1 applies and
// leaves the dialog open, 2 closes it, 1076 saves, 1393 loads, and 1075 is the tab widget itself.
constexpr int Preferences_Dialog_Id = 115;

QWidget *field(int page, int id) {
    return w::detail::field_widget(page, id);
}
// The cast is unchecked, so the id must belong to a push button. Qt ignores click() on a disabled
// button, so such a step would pass without doing anything.
void preferences_click(int page, int id) {
    static_cast<QPushButton *>(field(page, id))->click();
}
// Qt emits activated only when a user picks an entry, not for setCurrentIndex, so the signal is
// sent by hand; without it a handler bound to activated would not run.
void choose(int page, int id, int index) {
    auto *c = static_cast<QComboBox *>(field(page, id));
    c->setCurrentIndex(index);
    emit c->activated(index);
}
QComboBox *combo(int page, int id) {
    return static_cast<QComboBox *>(field(page, id));
}
std::string label(int page, int id) {
    return static_cast<QLabel *>(field(page, id))->text().toStdString();
}

class Preferences : public Plotter_Test {
protected:
    // The base class goes first: it creates the folders, points HOME and KESTRAND at them and
    // resets the records, all of which must be in place before the plotter starts.
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    // The dialog from its menu command; each step runs once the dialog has served what the
    // step before posted.
    void run(std::vector<std::function<void()>> steps) {
        // The first step has to be queued before the command opens the dialog, because the code
        // after run() reads results that exist only once the dialog has closed. The last step of
        // each list must therefore close it with button 2.
        chain(std::make_shared<std::vector<std::function<void()>>>(std::move(steps)), 0);
        command(40033);
    }
    // Each step queues its successor only after it has run, which keeps them in order. The lambdas
    // share ownership of the list, so it outlives the call that queued it.
    static void chain(std::shared_ptr<std::vector<std::function<void()>>> steps, std::size_t i) {
        if (i >= steps->size())
            return;
        later([steps, i] {
            (*steps)[i]();
            chain(steps, i + 1);
        });
    }
    // Answers are queued ahead of the run, one for each chooser or box it will open, in the order
    // they will appear.
    void colour_answer(int colour) {
        kit::Kit_Answer a;
        a.colour = colour;
        answers.push_back(a);
    }
    void path_answer(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
};

TEST_F(Preferences, ColoursReachThePreferencesOnlyOnApply) {
    const int before = p::Plot_Preferences.frame_background;
    colour_answer(0x123456);
    // Closed without Apply, so the chosen colour must be dropped with the working copy.
    run({[] { preferences_click(111, 1059); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    EXPECT_EQ(p::Plot_Preferences.frame_background, before);
    // The first run used up its answer, so the second needs one of its own.
    colour_answer(0x123456);
    run({[] { preferences_click(111, 1059); }, [] { preferences_click(Preferences_Dialog_Id, 1); },
         [] {
             // Applied, the dialog still open.
             EXPECT_EQ(p::Plot_Preferences.frame_background, 0x123456);
             preferences_click(Preferences_Dialog_Id, 2);
         }});
    EXPECT_EQ(p::Plot_Preferences.frame_background, 0x123456);
}

TEST_F(Preferences, InternalEditorActsAtOnce) {
    // Starts from false so that the single click, which toggles the box, must end in true.
    p::Plot_Preferences.use_internal_editor = false;
    run({[] { static_cast<QCheckBox *>(field(118, 1236))->click(); },
         [] {
             EXPECT_TRUE(p::Plot_Preferences.use_internal_editor);
             EXPECT_FALSE(field(118, 1233)->isEnabled());
             EXPECT_FALSE(field(118, 1238)->isEnabled());
             preferences_click(Preferences_Dialog_Id, 2);
         }});
    // Still set after closing with button 2, though Apply was never pressed.
    EXPECT_TRUE(p::Plot_Preferences.use_internal_editor);
}

TEST_F(Preferences, AllRowsLists) {
    run({[] {
             EXPECT_EQ(combo(116, 1108)->count(), 5);
             EXPECT_EQ(combo(116, 1213)->count(), 6);
             EXPECT_EQ(combo(116, 1218)->count(), 8); // slot 7 offers every marker
             // Choosing in the all-rows list sets every row and then returns that list to its
             // dashes. The row's own list grows from 5 entries to 6, since it now has to show
             // "-None-".
             choose(116, 1189, 1);                    // "-None-"
         },
         [] {
             EXPECT_EQ(combo(116, 1189)->currentText().toStdString(), "------");
             EXPECT_EQ(combo(116, 1108)->count(), 6);
             EXPECT_EQ(combo(116, 1108)->currentText().toStdString(), "-None-");
             for (int id : {1109, 1209, 1181, 1190})
                 EXPECT_FALSE(field(116, id)->isEnabled()) << id;
             choose(116, 1193, 2);                                          // "circle"
             static_cast<QCheckBox *>(field(116, 1117))->setChecked(false); // slot 2's "Match"
         },
         [] {
             EXPECT_EQ(combo(116, 1193)->currentText().toStdString(), "--------");
             EXPECT_TRUE(field(116, 1200)->isEnabled());
             preferences_click(Preferences_Dialog_Id, 1);
         },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    // Checks every curve record, not just the rows looked at above: "-None-" is stored as style -1
    // and "circle" as marker 2.
    for (const auto &c : p::Plot_Preferences.curves) {
        EXPECT_EQ(c.line_style, -1);
        EXPECT_EQ(c.marker_type, 2);
    }
    // Records count from 0, so slot 2 is curves[1]; its neighbour shows that the change stayed in
    // one row.
    EXPECT_FALSE(p::Plot_Preferences.curves[1].match_colour);
    EXPECT_TRUE(p::Plot_Preferences.curves[0].match_colour);
}

TEST_F(Preferences, GranularityLevelsAndPaletteA) {
    // Values off the list move to a permitted one: 7 becomes 4 and 23 becomes 20, while level
    // counts of 0 and 51 become 3 and 50.
    EXPECT_EQ(p::Dialog_Granularity(7), 4);
    EXPECT_EQ(p::Dialog_Granularity(23), 20);
    EXPECT_EQ(p::Dialog_Levels(0), 3);
    EXPECT_EQ(p::Dialog_Levels(51), 50);
    auto &pref = p::Plot_Preferences;
    pref.contour_levels = 7;      // the granularity
    pref.contour_granularity = 0; // the number of levels
    // 77 marks entries the palette has not touched.
    pref.contour_colours.fill(77);
    run({[] {
             EXPECT_EQ(p::Plot_Preferences.contour_granularity, 3); // at once on opening
             EXPECT_EQ(combo(125, 1442)->currentText().trimmed().toStdString(), "4");
             // The field of colour k is 1463 + k, so a granularity of 4 enables fields up to 1467
             // and disables those from 1468 to 1483.
             EXPECT_TRUE(field(125, 1467)->isEnabled());  // colour 4
             EXPECT_FALSE(field(125, 1468)->isEnabled()); // colour 5
             EXPECT_FALSE(field(125, 1483)->isEnabled()); // colour 20
             preferences_click(125, 1506);
         },
         [] { preferences_click(Preferences_Dialog_Id, 1); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    EXPECT_EQ(pref.contour_levels, 4);
    // The palette fills only as many entries as the granularity, here 65535, 65280, 16711680 and
    // 255; entries 4 to 19 must keep their 77.
    const int rgb[4] = {255 + 256 * 255, 256 * 255, 65536 * 255, 255};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(pref.contour_colours[static_cast<std::size_t>(k)], rgb[k]) << k;
    for (int k = 4; k < 20; ++k)
        EXPECT_EQ(pref.contour_colours[static_cast<std::size_t>(k)], 77) << k;
}

TEST_F(Preferences, SaveGlobalIsReadBackIdentical) {
    p::Plot_Preferences.multi_title = "Saved title";
    run({[] { preferences_click(Preferences_Dialog_Id, 1076); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    const fs::path file = suite / "cvplt050.set";
    const std::string written = read_file(file);
    ASSERT_NE(written, "<missing>");
    const auto kept = p::Plot_Preferences;
    // Back to defaults, so that the title found below can only have come from the file.
    p::Plot_Preferences = {};
    bool failed = true;
    std::string message;
    p::Read_Preferences_File(file.string(), failed, message);
    ASSERT_FALSE(failed) << message;
    EXPECT_EQ(p::Plot_Preferences.multi_title, "Saved title");
    // Removed so that the comparison sees a newly written file. Equal text then shows that
    // writing, reading and writing again loses nothing that the file holds.
    fs::remove(file);
    p::Write_Preferences_File(failed, message, "global");
    ASSERT_FALSE(failed) << message;
    EXPECT_EQ(read_file(file), written);
    EXPECT_EQ(p::Plot_Preferences.curves[3].line_colour, kept.curves[3].line_colour);
}

TEST_F(Preferences, LoadLocalWithoutAFile) {
    const auto before = p::Plot_Preferences.frame_foreground;
    // Answers the error box. The working folder was created anew by SetUp and holds no preferences
    // file.
    answer(1);
    run({[] { preferences_click(Preferences_Dialog_Id, 1393); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, "ERROR: Local preferences file not found");
    EXPECT_EQ(asked().back().title, "Loading preferences file");
    EXPECT_EQ(p::Plot_Preferences.frame_foreground, before);
}

TEST_F(Preferences, TabsAndPrfPageByPlotMode) {
    run({[] {
        EXPECT_EQ(label(117, 1241), "--- No file PRF loaded --");
        EXPECT_EQ(label(117, 1240), "---");
        auto *tabs = static_cast<QTabWidget *>(field(Preferences_Dialog_Id, 1075));
        EXPECT_EQ(tabs->currentIndex(), 0); // "none": Environment
        preferences_click(Preferences_Dialog_Id, 2);
    }});
    // Three profiles are loaded and the plot rebuilt before switching to 3D; the dialog is then
    // opened afresh, and picks its tab and the enabled pages from the new mode.
    for (int k = 0; k < 3; ++k)
        add_profile(30, 10, 1);
    p::Plot_ReMake();
    p::Set_Menus_Graph3D();
    run({[] {
        auto *tabs = static_cast<QTabWidget *>(field(Preferences_Dialog_Id, 1075));
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()).toStdString(), "Graphic 3D");
        EXPECT_FALSE(tabs->isTabEnabled(4)); // Profiles Data
        EXPECT_FALSE(tabs->isTabEnabled(5)); // Profile PRF
        EXPECT_TRUE(tabs->isTabEnabled(3));
        preferences_click(Preferences_Dialog_Id, 2);
    }});
}

TEST_F(Preferences, RefinementProgramKeepsItsNameOnly) {
    path_answer("/opt/kestrand/bin/wkstr_test");
    run({[] { preferences_click(118, 1564); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    EXPECT_EQ(p::Plot_Preferences.refinement_exe, "wkstr_test");
    // The name alone has 35 characters, over the limit of 30, so a box refuses it and the earlier
    // name stays.
    path_answer("/opt/kestrand/bin/a_refinement_program_of_a_long_name");
    answer(1);
    run({[] { preferences_click(118, 1564); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    EXPECT_EQ(p::Plot_Preferences.refinement_exe, "wkstr_test");
    EXPECT_NE(asked().back().text.find("at most 30 characters"), std::string::npos);
    // Other programs keep their whole path, up to 200 characters.
    const std::string long_path = "/opt/" + std::string(190, 'e') + "/editor";
    path_answer(long_path);
    run({[] { preferences_click(118, 1239); },
         [] { preferences_click(Preferences_Dialog_Id, 2); }});
    EXPECT_EQ(p::Plot_Preferences.web_browser, long_path.substr(0, 200));
}

} // namespace

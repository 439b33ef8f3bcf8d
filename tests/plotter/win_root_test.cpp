// The main-window handler: the command table, the view commands, the 3D graph's angles, the
// copy of a profile, the move modes and their faults, and the end of the program.
#include "plotter/window/win_root.h"

#include <QMainWindow>

#include "library/runtime/files.h"
#include "library/runtime/program_stop.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/plot_menus.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

// Each test of this fixture starts with the plotter running, so its commands act on a real main
// window, menus and status bar.
class Win_Root : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    static std::string status_text(int part) {
        // Status bar parts are numbered from 1, as the kit numbers them, while the list of widgets
        // starts at 0.
        return w::detail::status_parts()[part - 1]->property("text").toString().toStdString();
    }
    // Gives the text of the stop that a command raises, or an empty string if it runs through, so
    // a command that wrongly succeeds fails the comparison. Other exceptions pass on to the test.
    static std::string stop_of(int id) {
        try {
            command(id);
        } catch (const lkrn_runtime::Program_Stop &e) {
            return e.what();
        }
        return "";
    }
};

// The total changes whenever a command gains or loses its action, so it has to be updated with the
// table. The cases then probe single numbers: a command without an action gives a null pointer.
TEST(Command_Table, OnlyTheCommandsWithAnActionAct) {
    EXPECT_EQ(p::Command_Actions(), 132);
    struct Case {
        int command;
        bool acts;
    };
    const Case cases[] = {{40001, false}, {40002, true},  {40003, false}, {40005, true},
                          {40112, false}, {40140, false}, {40143, false}, {40153, false},
                          {40225, true},  {40226, false}, {40104, true},  {40113, true}};
    for (const Case &c : cases)
        EXPECT_EQ(p::Command_Of(c.command) != nullptr, c.acts) << c.command;
}

TEST_F(Win_Root, ViewCommandsMoveAndScaleTheWindow) {
    add_profile(201, 5, 0.1f);
    p::Set_Menus_Single();
    auto &s = p::Plot_State;
    s.DataXmin = 5;
    s.DataXmax = 25;
    const auto view = [&](float a, float b) {
        s.Xmin = a;
        s.Xmax = b;
    };
    // The step along X is a tenth of the width: 10 to 30 is 20 wide, so one step gives 8 to 28 and
    // the opposite command brings it back.
    view(10, 30);
    command(40106);
    EXPECT_FLOAT_EQ(s.Xmin, 8);
    command(40109);
    EXPECT_FLOAT_EQ(s.Xmin, 10);
    EXPECT_FLOAT_EQ(s.Xmax, 30);

    command(40136); // contract: 1.1 w
    EXPECT_NEAR(s.Xmax - s.Xmin, 22, 1e-4);
    // The two commands don't undo each other, because the second takes 0.9 of the width it finds:
    // 0.9 x 22 = 19.8, not 20. The centre stays at 20 through both.
    command(40137); // expand from the new width: 0.99 w
    EXPECT_NEAR(s.Xmax - s.Xmin, 19.8, 1e-4);
    EXPECT_NEAR((s.Xmax + s.Xmin) / 2, 20, 1e-4);

    // These commands put the window at the start or the end of the data. The first window is as
    // wide as the data itself, so only the second, 0 to 10 going to 15 to 25, tells a kept width
    // from a jump to the full range.
    view(12, 32);
    command(40133);
    EXPECT_FLOAT_EQ(s.Xmin, 5);
    EXPECT_FLOAT_EQ(s.Xmax, 25);
    view(0, 10);
    command(40116);
    EXPECT_FLOAT_EQ(s.Xmin, 15);
    EXPECT_FLOAT_EQ(s.Xmax, 25);

    // The step along Y is a twentieth of the height, 5 of 100, half the share used along X.
    s.Ymin = 0;
    s.Ymax = 100;
    command(40118);
    EXPECT_FLOAT_EQ(s.Ymin, -5);
    EXPECT_FLOAT_EQ(s.Ymax, 95);
    command(40119);
    EXPECT_FLOAT_EQ(s.Ymin, 0);

    // Outside the 2D plot the navigation is a fault.
    p::Set_Menus_Graph3D();
    // The stop texts are compared whole, and these two commands don't share one string, so merging
    // them into a single constant would fail here.
    EXPECT_EQ(stop_of(40106), "/Fault: /vuviz_win_root/ihand_winroot/035 Op. not permitted");
    EXPECT_EQ(stop_of(40137), "/Fault: /vuviz_win_root/ihand_winroot/035 Op. not permited");
}

TEST_F(Win_Root, Graph3DStartsFromTheSameAnglesEachTime) {
    add_profile(10, 1, 1);
    add_profile(10, 1, 1);
    p::Set_Menus_Multi();
    for (int i = 0; i < 2; ++i) {
        command(40028);
        EXPECT_EQ(p::Plot_State.PlotMode, "graph3d");
        EXPECT_EQ(status_text(3), " Rotation : 0.00");
        EXPECT_EQ(status_text(4), " Elevation : 22.00");
        // Both angles are moved off their start values, so the second pass shows whether the
        // command sets them again or keeps the last view.
        p::Plot_State.Rotation = 35;
        p::Plot_State.Elevation = 10;
    }
}

TEST_F(Win_Root, CopyOfProfileOneAndItsLimit) {
    add_profile(10, 1, 1, "pbso4.dat");
    p::Profile_List.Profiles[0].title = "PbSO4";
    command(40102);
    const auto &l = p::Profile_List;
    ASSERT_EQ(l.nperfiles, 2);
    // The copy's title is built from the file name of the source and not from its title, which is
    // why the two were given different spellings.
    EXPECT_EQ(l.Profiles[1].title, "Copy of pbso4.dat");
    EXPECT_EQ(l.ProfileInfos[1].file_name, "<copy>");
    EXPECT_EQ(l.ProfileInfos[1].kind, "COPY");
    EXPECT_EQ(l.Profiles[1].x, l.Profiles[0].x);

    // Only the count is raised to the limit; the slots behind it stay unfilled. The command must
    // refuse from the count alone, and the true count is put back at the end.
    p::Profile_List.nperfiles = p::Max_Profiles;
    // The reply is queued before the command, since the message box opens and is answered while
    // the command runs.
    answer(1);
    const std::size_t before = asked().size();
    command(40102);
    EXPECT_EQ(l.nperfiles, p::Max_Profiles);
    ASSERT_EQ(asked().size(), before + 1);
    EXPECT_EQ(asked().back().title, "Error Message");
    EXPECT_EQ(asked().back().text, "The maximum number of profiles has been attained!");
    p::Profile_List.nperfiles = 2;
}

TEST_F(Win_Root, MoveModesAndTheMouseDispatch) {
    p::Mouse_State = {};
    // Plays the part of the event loop: it fills the shared message by hand and calls the handler
    // once. The message is cleared first so that nothing from the previous event is left in it.
    const auto mouse = [](int kind, int button = 0) {
        p::Kit_Message.kind = kind;
        p::Kit_Message.message = {};
        p::Kit_Message.message.value1 = button;
        p::Ihand_WinRoot();
    };
    // The default mode writes the cursor read-out; with no plot nothing does.
    w::WindowOutStatusBar(2, "unread");
    // The text written just before serves as a marker: it survives a mouse move while no plot is
    // shown and is replaced once there is one.
    mouse(w::MouseMove);
    EXPECT_EQ(status_text(2), "unread");
    add_profile(10, 1, 1);
    p::Set_Menus_Single();
    mouse(w::MouseMove);
    EXPECT_NE(status_text(2), "unread");
    // Entering the drag mode disables its own menu item and enables 40113, the one that leaves it,
    // so just one of the two can be chosen at a time. Both ways out, the right button and 40113,
    // must return MoveMode to 0.
    command(40105);
    EXPECT_EQ(p::Plot_State.MoveMode, 1);
    EXPECT_EQ(w::WInfoCursor(), w::CurMove);
    EXPECT_EQ(w::WMenuGetState(40105, w::ItemEnabled), 0);
    EXPECT_EQ(w::WMenuGetState(40113, w::ItemEnabled), 1);
    // The drag mode ends on the right button.
    mouse(w::MouseButDown, 3);
    EXPECT_EQ(p::Plot_State.MoveMode, 0);
    EXPECT_EQ(w::WMenuGetState(40105, w::ItemEnabled), 1);
    EXPECT_EQ(w::WMenuGetState(40113, w::ItemEnabled), 0);
    command(40105);
    command(40113);
    EXPECT_EQ(p::Plot_State.MoveMode, 0);
    EXPECT_EQ(w::WInfoCursor(), w::CurArrow);
    // The 3D views turn while a button is held.
    p::Set_Menus_Graph3D();
    mouse(w::MouseButDown, 1);
    EXPECT_TRUE(p::Mouse_State.turning);
    mouse(w::MouseButUp, 1);
    EXPECT_FALSE(p::Mouse_State.turning);

    p::Set_Menus_Single();
    // No mode has the number 6, and the handler must stop on it instead of ignoring the event. The
    // expected text ends in a space, which the comparison counts.
    p::Plot_State.MoveMode = 6;
    try {
        mouse(w::MouseMove);
        ADD_FAILURE();
    } catch (const lkrn_runtime::Program_Stop &e) {
        EXPECT_STREQ(e.what(), "Fault: /vuviz_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
    p::Plot_State.MoveMode = 0;

    command(40093);
    EXPECT_TRUE(p::Plot_State.InsertPeak);
    EXPECT_EQ(w::WInfoCursor(), w::CurCrossHair);
    EXPECT_EQ(status_text(1), "Peaks allocation: Insert peak");
    command(40145);
    EXPECT_TRUE(p::Plot_State.DeleteBackgroundPoint);
    EXPECT_EQ(status_text(1), "Background allocation: Delete point");
}

TEST_F(Win_Root, TheDetectorModeStopsByNameWhenTheProgramGaveNone) {
    try {
        command(40169);
        ADD_FAILURE();
    } catch (const lkrn_runtime::Program_Stop &e) {
        EXPECT_STREQ(e.what(), p::Detector_Mode_Missing);
    }
    // A static variable can be used in a lambda without captures. It keeps its value if the test
    // is repeated in one run, so it is set to 0 separately.
    static int entered = 0;
    entered = 0;
    p::Detector_Mode_Hook = [] { ++entered; };
    command(40169);
    EXPECT_EQ(entered, 1);
    EXPECT_TRUE(p::Plot_State.DetectorModeUsed);
}

TEST_F(Win_Root, MixedScatteringVariablesRefuseTheConversions) {
    // Refused, neither reaches the conversion, which would answer "Same xspace...".
    p::Plot_State.xspace = "d-space";
    p::Plot_State.MixedScatVar = true;
    answer(1);
    answer(1);
    command(40042);
    command(40043);
    // Exactly two boxes for two commands: a refusal that went on into the conversion would have
    // asked a third time.
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[0].text, "Profiles with diferent scat_var were loaded.\r"
                               "Unable to converter xspace to scar_var of origin.");
    EXPECT_EQ(asked()[1].text, asked()[0].text);
    answer(1);
    // This command isn't held back by the mixed variables. It reaches the conversion, finds
    // d-space already set and gives the answer that the two refused commands must not give.
    command(40017);
    ASSERT_EQ(asked().size(), 3u);
    EXPECT_EQ(asked().back().text, "Same xspace...");
}

TEST_F(Win_Root, ExitAndTheCloseBoxWriteTheLastFolderAndTheRecentFiles) {
    for (int kind : {w::MenuSelect, w::CloseRequest}) {
        // The exit destroys the main window, so the second pass needs the plotter started again.
        start_plotter();
        fs::create_directories(home / "work");
        // The working directory at the moment of the exit is what goes into curvista.dir as the
        // last folder.
        fs::current_path(home / "work");
        p::Add_Recent_File("/d/x.prf");
        p::Kit_Message.kind = kind;
        p::Kit_Message.message = {};
        p::Kit_Message.message.value1 = 40005;
        p::Ihand_WinRoot();
        EXPECT_TRUE(p::Program_Ends);
        EXPECT_EQ(w::detail::main_window(), nullptr);
        EXPECT_EQ(read_file(suite / "curvista.dir"), (home / "work").string() + "\n");
        // The recent files always fill five lines, with a dash for each free place.
        EXPECT_EQ(read_file(start / "curvista.mlf"), "/d/x.prf\n-\n-\n-\n-\n");
        // Without this the second pass could find the folder file of the first and pass although
        // the close box wrote nothing.
        fs::remove(suite / "curvista.dir");
        p::Program_Ends = false;
    }
    // A write that fails leaves the files of the run before.
    start_plotter();
    // The old line must survive whole: neither an emptied file nor the new folder may be left when
    // the write fails.
    write_file(suite / "curvista.dir", "/before\n");
    fs::current_path(home);
    lkrn_runtime::fail_next_write(ENOSPC);
    command(40005);
    EXPECT_EQ(read_file(suite / "curvista.dir"), "/before\n");
}

TEST_F(Win_Root, ResetAndTheFitModelCommands) {
    add_profile(10, 1, 1);
    p::Set_Menus_Single();
    command(40095);
    EXPECT_EQ(p::Plot_State.PlotMode, "calculation");
    EXPECT_EQ(p::Plot_State.MouseEditMode, 1);
    EXPECT_EQ(status_text(1), "Select the range for fitting procedure on two Background points");
    // Only the counts are set, with no peaks or points behind them; the reset has to bring both to
    // 0 and mark itself as pending.
    p::Fit_Model.n_peaks = 2;
    p::Fit_Model.n_bg_points = 3;
    command(40146);
    EXPECT_EQ(p::Fit_Model.n_peaks, 0);
    EXPECT_EQ(p::Fit_Model.n_bg_points, 0);
    EXPECT_TRUE(p::Plot_State.FitResetPending);
    command(40099);
    EXPECT_EQ(p::Plot_State.PlotMode, "single");
    // Clearing from the single plot has to undo three things together: the plot mode, the profile
    // list and the toolbar, which returns to its start form.
    command(40019);
    EXPECT_EQ(p::Plot_State.PlotMode, "none");
    EXPECT_EQ(p::Profile_List.nperfiles, 0);
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), p::Toolbar_Start);
}

} // namespace

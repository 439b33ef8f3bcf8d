// The menu states of every plot mode, against the table of states written out item by item:
// each routine runs from a sentinel state (every item enabled and checked, then every item
// greyed and clear), so that an item a mode leaves alone shows the sentinel.
#include "plotter/window/plot_menus.h"

#include <functional>

#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;

enum Kind { En, Chk };
struct Row {
    int id;
    Kind kind;
    const char *state[11]; // none single multi contour 3D surface calc.0 .. calc.4
};

// Enabled ("on"/"off") or check mark ("check"/"clear"); "-" the item is left alone; "on?"
// on only when the mode is entered from a single profile.
const Row Table[] = {
    {40002,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "off", "on", "off"}}, // "Save background"
    {40006,
     En,
     {"on", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // menu "&X space"
    {40008,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off", "off"}}, // submenu "Save peaks"
    {40009,
     En,
     {"off", "on", "on", "on", "on", "on", "on", "on", "on", "on", "on"}}, // "Save Buffer file..."
    {40014,
     En,
     {"on", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Open Pattern file (*.dat)"
    {40015,
     En,
     {"on", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Open Buffer file (*.buf)"
    {40016,
     En,
     {"on", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Open Rietveld/Profile file (*.prf)"
    {40017, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}}, // "d-space"
    {40020,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Fourier filtering"
    {40021, En, {"off", "on", "on", "off", "off", "off", "on", "on", "on", "on", "on"}}, // "Focus"
    {40022,
     En,
     {"off", "off", "on", "on", "on", "on", "off", "off", "off", "off",
      "off"}}, // "OpenGL 3D model"
    {40023, En, {"off", "on", "on", "off", "off", "off", "on", "on", "on", "on", "on"}}, // "Show"
    {40024,
     En,
     {"off", "on", "off", "off", "off", "off", "-", "-", "-", "-",
      "-"}}, // submenu "Profile fitting"
    {40024,
     Chk,
     {"clear", "-", "-", "-", "-", "-", "clear", "check", "clear", "clear",
      "clear"}}, // submenu "Profile fitting"
    {40025,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Sorting"
    {40026,
     En,
     {"off", "off", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Normalize(Monitor)"
    {40027,
     En,
     {"off", "off", "off", "on", "on", "on", "off", "off", "off", "off", "off"}}, // "Graph 2D"
    {40028,
     En,
     {"off", "off", "on", "on", "off", "on", "off", "off", "off", "off", "off"}}, // "Graph 3D"
    {40031,
     En,
     {"off", "off", "on", "off", "on", "on", "off", "off", "off", "off",
      "off"}}, // "Graph 2D Contour"
    {40034,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Admin excluded regions"
    {40035,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // submenu "Smoothing"
    {40037,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Delete"
    {40042, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},        // "2theta"
    {40043, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},        // "Time (TOF)"
    {40044,
     En,
     {"off", "on", "on", "on", "on", "on", "on", "on", "on", "on",
      "on"}}, // "Save Graphic into file..."
    {40081, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}}, // "s-space"
    {40087, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}}, // "Change wavelength"
    {40088, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}}, // "Change ddt1/dtt2"
    {40089, En, {"off", "-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}}, // "Q-space"
    {40091,
     En,
     {"off", "on", "off", "off", "off", "off", "on", "-", "-", "-",
      "-"}}, // submenu "Peak detection"
    {40091,
     Chk,
     {"clear", "-", "-", "-", "-", "-", "clear", "clear", "check", "clear",
      "clear"}}, // submenu "Peak detection"
    {40092,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off",
      "off"}}, // "Auto detection" (peaks)
    {40093,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off", "off"}}, // "Insert peak"
    {40094,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off", "off"}}, // "Delete peak"
    {40095,
     En,
     {"on", "-", "off", "off", "off", "off", "on", "off", "off", "off",
      "off"}}, // "Enable" (fitting)
    {40096,
     En,
     {"on", "-", "-", "-", "-", "-", "on", "off", "off", "off", "off"}}, // "Enable" (peaks)
    {40097,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off", "off"}}, // "Disabled" (peaks)
    {40099,
     En,
     {"off", "-", "off", "off", "off", "off", "off", "on", "off", "off",
      "off"}}, // "Disabled" (fitting)
    {40100,
     En,
     {"off", "off", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Summation"
    {40101,
     En,
     {"off", "off", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Difference"
    {40102,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Copy profile"
    {40105,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // toolbar: drag all profiles
    {40110,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Select excluded regions"
    {40113,
     En,
     {"off", "off", "off", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // toolbar: end dragging
    {40115,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Scaling Y"
    {40120,
     En,
     {"off", "on", "on", "off", "off", "off", "on", "-", "-", "-", "-"}}, // submenu "Background"
    {40120,
     Chk,
     {"clear", "-", "-", "-", "-", "-", "clear", "clear", "clear", "check",
      "clear"}}, // submenu "Background"
    {40122, En, {"off", "on", "on", "on", "on", "on", "on", "on", "on", "on", "on"}}, // "Print..."
    {40123,
     En,
     {"off", "off", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Average"
    {40124,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Scaling X"
    {40125,
     En,
     {"off", "off", "on", "on", "on", "off", "off", "off", "off", "off",
      "off"}}, // "Graph 3D Surface"
    {40138,
     En,
     {"on", "-", "-", "-", "-", "-", "on", "off", "off", "off", "off"}}, // "Enable" (background)
    {40139,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "off", "on", "off"}}, // "Disabled" (background)
    {40141,
     En,
     {"off", "off", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Shift"
    {40144,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "off", "on", "off"}}, // "Insert point"
    {40145,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "off", "on", "off"}}, // "Delete point"
    {40146,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "on", "off", "off", "off"}}, // "Clear all" (fitting)
    {40147,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off", "off"}}, // "Clear all" (peaks)
    {40148,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "off", "on",
      "off"}}, // "Clear all" (background)
    {40149,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Offset/Align"
    {40150,
     En,
     {"off", "-", "off", "off", "off", "off", "off", "on", "off", "off",
      "off"}}, // "Start/Repeat Refinement"
    {40151,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Insert excluded regions"
    {40154,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "HKL Gen"
    {40157,
     En,
     {"on", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // open raw-data file
    {40158,
     En,
     {"off", "off", "on", "off", "off", "off", "off", "off", "off", "off", "off"}}, // "Playing"
    {40159,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "off", "on?",
      "off"}}, // "Auto detection" (background)
    {40162,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Multiply Y / Shift X / Normalize"
    {40163,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // "Apply Eff. Corr."
    {40180,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "off", "on", "off", "off"}}, // "Satellites detection"
    {40194,
     En,
     {"off", "-", "-", "-", "-", "-", "off", "on", "off", "off",
      "off"}}, // "Auto detection" (fitting)
    {40215,
     En,
     {"off", "on", "on", "off", "off", "off", "off", "off", "off", "off",
      "off"}}, // submenu "Spectral Lines"
    {40224,
     En,
     {"off", "-", "-", "-", "off", "off", "off", "on", "off", "off", "off"}}, // "Load PIK/NEW file"
    {40225,
     En,
     {"off", "-", "-", "-", "off", "off", "off", "on", "off", "off", "off"}}, // "Edit PIK-file"
};

class Plot_Menus : public lkrn_test_support::Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        p::Register_Plotter_Resources();
        w::WindowOpen(-1, -1, 800, 500, p::Main_Menu, "menus", p::Toolbar_Start);
        const int parts[5] = {4500, 1500, 1500, 1500, 1000};
        w::WindowStatusBarParts(parts);
        // The tool-bar-only commands exist once their tool bar is shown.
        w::WMenuToolbar(p::Toolbar_Second, p::Second_Toolbar_Position);
    }
    static void sentinel(int s) {
        for (const Row &r : Table)
            w::WMenuSetState(r.id, r.kind == Chk ? w::ItemChecked : w::ItemEnabled, s);
    }
};

TEST_F(Plot_Menus, EveryItemOfEveryMode) {
    struct Mode {
        const char *name;
        std::function<void()> enter;
        int main_toolbar, second_toolbar; // -1: left as it was
    };
    const Mode modes[] = {
        {"Set_Menus_Initial", [] { p::Set_Menus_Initial(); }, p::Toolbar_Start, 0},
        {"Set_Menus_Single", [] { p::Set_Menus_Single(); }, p::Toolbar_Single, p::Toolbar_Second},
        {"Set_Menus_Multi", [] { p::Set_Menus_Multi(); }, p::Toolbar_Multi, p::Toolbar_Second},
        {"Set_Menus_Graph2DContour", [] { p::Set_Menus_Graph2DContour(); }, p::Toolbar_Multi, 0},
        {"Set_Menus_Graph3D", [] { p::Set_Menus_Graph3D(); }, p::Toolbar_Multi, 0},
        {"Set_Menus_Graph3DSurf", [] { p::Set_Menus_Graph3DSurf(); }, p::Toolbar_Multi, 0},
        {"Set_Menus_Mouse_Mode(0)", [] { p::Set_Menus_Mouse_Mode(0); }, -1, -1},
        {"Set_Menus_Mouse_Mode(1)", [] { p::Set_Menus_Mouse_Mode(1); }, -1, -1},
        {"Set_Menus_Mouse_Mode(2)", [] { p::Set_Menus_Mouse_Mode(2); }, -1, -1},
        {"Set_Menus_Mouse_Mode(3)", [] { p::Set_Menus_Mouse_Mode(3); }, -1, -1},
        {"Set_Menus_Mouse_Mode(4)", [] { p::Set_Menus_Mouse_Mode(4); }, -1, -1},
    };
    for (int m = 0; m < 11; ++m) {
        for (int s : {1, 0}) {
            // From a plot of one profile with reflections, the tool bars of "single".
            p::Plot_State.PlotMode = "other";
            p::Profile_List.PrfLoaded = true;
            w::WMenuToolbar(p::Toolbar_Single, w::ToolbarMain);
            w::WMenuToolbar(p::Toolbar_Second, p::Second_Toolbar_Position);
            p::Plot_State.PlotMode = "single";
            p::Plot_State.MoveMode = 3;
            sentinel(s);
            modes[m].enter();
            for (const Row &r : Table) {
                const std::string want = r.state[m];
                const int got =
                    w::WMenuGetState(r.id, r.kind == Chk ? w::ItemChecked : w::ItemEnabled);
                const int expect = want == "-"                                          ? s
                                   : (want == "on" || want == "check" || want == "on?") ? 1
                                                                                        : 0;
                EXPECT_EQ(got, expect)
                    << modes[m].name << " item " << r.id << (r.kind == Chk ? " check" : " enabled")
                    << " sentinel " << s;
            }
            const int main_tb =
                modes[m].main_toolbar < 0 ? p::Toolbar_Single : modes[m].main_toolbar;
            const int second_tb =
                modes[m].second_toolbar < 0 ? p::Toolbar_Second : modes[m].second_toolbar;
            EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), main_tb) << modes[m].name;
            EXPECT_EQ(w::WInfoToolbar(p::Second_Toolbar_Position), second_tb) << modes[m].name;
            EXPECT_EQ(p::Plot_State.MoveMode, 0) << modes[m].name;
        }
    }
}

TEST_F(Plot_Menus, ModesStatusAndConditionalItems) {
    p::Set_Menus_Initial();
    EXPECT_EQ(p::Plot_State.PlotMode, "none");
    EXPECT_EQ(p::Plot_State.MouseEditMode, 0);
    EXPECT_EQ(p::Plot_State.xspace, "----");
    EXPECT_FALSE(w::detail::message_enabled(w::MouseButDown));
    EXPECT_FALSE(w::detail::message_enabled(w::MouseMove));

    for (int mode = 0; mode <= 4; ++mode) {
        p::Plot_State.PlotMode = "single";
        p::Set_Menus_Mouse_Mode(mode);
        EXPECT_EQ(p::Plot_State.PlotMode, "calculation");
        EXPECT_EQ(p::Plot_State.MouseEditMode, mode);
        EXPECT_EQ(p::Plot_State.MoveMode, 0);
        EXPECT_EQ(w::detail::status_parts()[4]->property("text").toString().toStdString(),
                  "calculation");
        for (int id : {40027, 40028, 40031, 40125})
            EXPECT_EQ(w::WMenuGetState(id, w::ItemEnabled), 0) << id;
    }
    EXPECT_TRUE(w::detail::message_enabled(w::MouseButDown));
    EXPECT_TRUE(w::detail::message_enabled(w::MouseMove));
    EXPECT_FALSE(w::detail::message_enabled(w::MouseButUp));

    // Background auto detection only from a single profile, satellites only with reflections.
    p::Plot_State.PlotMode = "multi";
    p::Set_Menus_Mouse_Mode(3);
    EXPECT_EQ(w::WMenuGetState(40159, w::ItemEnabled), 0);
    p::Plot_State.PlotMode = "single";
    p::Set_Menus_Mouse_Mode(3);
    EXPECT_EQ(w::WMenuGetState(40159, w::ItemEnabled), 1);
    p::Profile_List.PrfLoaded = false;
    p::Set_Menus_Mouse_Mode(2);
    EXPECT_EQ(w::WMenuGetState(40180, w::ItemEnabled), 0);
    p::Profile_List.PrfLoaded = true;
    p::Set_Menus_Mouse_Mode(2);
    EXPECT_EQ(w::WMenuGetState(40180, w::ItemEnabled), 1);
}

TEST_F(Plot_Menus, SingleTwiceLoadsNoToolbarAndKeepsTheFitOnlyWithItsArgument) {
    p::Set_Menus_Multi();
    const int loads = w::detail::toolbar_loads();
    p::Set_Menus_Single();
    EXPECT_EQ(w::detail::toolbar_loads(), loads + 2);
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), p::Toolbar_Single);
    EXPECT_EQ(w::WInfoToolbar(p::Second_Toolbar_Position), p::Toolbar_Second);
    p::Set_Menus_Single();
    EXPECT_EQ(w::detail::toolbar_loads(), loads + 2);

    for (int keep : {-1, 0, 7}) {
        p::Fit_Model.n_peaks = 3;
        p::Fit_Model.ini_set = true;
        p::Set_Menus_Single(keep);
        EXPECT_EQ(p::Fit_Model.n_peaks, 3) << keep;
        EXPECT_TRUE(p::Fit_Model.ini_set) << keep;
    }
    p::Set_Menus_Single();
    EXPECT_EQ(p::Fit_Model.n_peaks, 0);
    EXPECT_FALSE(p::Fit_Model.ini_set);
    EXPECT_EQ(p::Fit_Model.n_cycles, 30);
}

} // namespace

/*
 * Describes the main window's menu, tool bars and tooltips as plain data and hands them to the
 * kit, together with the resources of the plotter's dialogs. The command number is the link
 * between the parts: the same number names a menu entry, a tool-bar button and a row of the
 * tooltip table. Register_Plotter_Resources is the entry point; it builds the menu tree with the
 * small helpers below and the tool bars through toolbar(), which looks up the tooltips itself.
 * What a command does is not decided here.
 */
#include "plotter/window/plot_menus.h"

#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/dialogs/numor_files.h"
#include "plotter/dialogs/pattern_export.h"
#include "plotter/dialogs/pdf_lkf.h"
#include "plotter/dialogs/raw_data_open.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/drawing/plot_print.h"
#include "plotter/files/xspace.h"
#include "plotter/fitting/fit_start_dialogs.h"
#include "plotter/fitting/peak_files.h"
#include "plotter/fitting/search_dialogs.h"
#include "plotter/profiles/profile_efficiency.h"
#include "plotter/profiles/profile_order.h"
#include "plotter/profiles/profile_regions.h"
#include "plotter/profiles/profile_shifts.h"
#include "plotter/profiles/profile_smoothing.h"
#include "plotter/profiles/profile_sums.h"
#include "plotter/profiles/profile_views.h"
#include "plotter/window/generic_window.h"
#include "plotter/window/hkl_gen.h"
#include "plotter/window/model3d/vuviz_3dmodel.h"
#include "plotter/window/mouse_behavior.h"
#include "plotter/window/preferences_dialog.h"
#include "plotter/window/quick_view.h"
#include "plotter/window/refinement_runs.h"

namespace lkrn_plotter {

namespace kit = lkrn_gui_kit;

// ---- Resources ------------------------------------------------------------------------------

namespace {

// Makes a leaf entry without children. An entry that has to start greyed passes false; the default
// is an enabled one. The text is taken by value and moved on, so a literal is converted to a
// string only once.
kit::Menu_Item item(int id, std::string text, bool enabled = true) {
    return {id, std::move(text), "", false, enabled, {}};
}
// A separator is an entry with number 0 and no text, so 0 cannot serve as a command number.
kit::Menu_Item separator() {
    return {0, "", "", false, true, {}};
}
// Makes an entry that opens a list of children. Most popups pass 0 because their title is no
// command; a few have a number of their own, such as 40006 for "X space" or 40024 for "Profile
// fitting". Popups nest, as "Save peaks" does inside "Peak detection".
kit::Menu_Item popup(int id, std::string text, std::vector<kit::Menu_Item> children) {
    return {id, std::move(text), "", false, true, std::move(children)};
}

// Pairs a command number with a literal. The literals live as long as the program, so the view
// that Command_Tooltip returns stays valid.
struct Tooltip {
    int command;
    const char *text;
};
// The string table's texts of the tool-bar buttons.
constexpr Tooltip Tooltips[] = {
    {40014, "Open Data File"},
    {40044, "Save Plot to File"},
    {40122, "Print Plot"},
    {40104, "Edit a PCR file"},
    {40117, "Launch PCR editor"},
    {40129, "Run Quevalt"},
    {40134, "Run Denscope"},
    {40142, "Run  Orbisect"},
    {40135, "Run Kestrand"},
    {40016, "Select a PRF file"},
    {40108, "Run Kestrand Studio"},
    {40161, "Run Kestrand sequential refinement"},
    {40155, "View result of sequential refinements"},
    {40188, "Run Trinac"},
    {40128, "Open a console window"},
    {40132, "Windows explorer"},
    {40107, "Text editor"},
    {40130, "Go Curvista-2006 home page"},
    {40019, "Reset program"},
    {40005, "Exit Program"},
    {40095, "Profile fitting enabled"},
    {40099, "Profile fitting disabled"},
    {40096, "Peak detection enabled"},
    {40097, "Peak detection disabled"},
    {40138, "Background detection enabled"},
    {40139, "Background detection disabled"},
    {40110, "Set a excluded region"},
    {40027, "Graphic 2D"},
    {40031, "Graphic 2D contour"},
    {40028, "Graphic 3D"},
    {40125, "Graphic 3D Surface"},
    {40022, "OpenGL 3D model"},
    {40153, "View CIF file"},
    {40143, "Run Crystallographic Calculator"},
    {40133, "All left"},
    {40106, "Left"},
    {40109, "Right"},
    {40116, "Right"},
    {40118, "Go Up"},
    {40119, "Go Down"},
    {40136, "Contract graph"},
    {40137, "Expand graph"},
    {40105, "Shift all profiles graphically"},
    {40021, "Focus option"},
};

// Builds one bar, with the buttons in the order of the list. A 0 in the list becomes a button with
// number 0 and a blank tooltip, which sets the groups apart. A command without a row in the table,
// such as 40112 or 40113, also gets a blank tooltip and is still added.
kit::Toolbar_Resource toolbar(int number, std::initializer_list<int> commands) {
    kit::Toolbar_Resource t;
    t.number = number;
    t.pictures = "curvista-2006";
    t.button_width = 16;
    for (int c : commands)
        t.buttons.push_back({c, std::string(Command_Tooltip(c))});
    return t;
}

// Returns the whole tree by value; the order of the braces is the order on screen, and an
// ampersand marks the letter that opens the entry from the keyboard. The enabled flags are only
// the starting state. The five numbered file entries start greyed with "<Empty>" as text, and
// under "Spectral Lines" only "Enable" and "Settings" can be chosen at first. A new command needs
// its own number here, and a row in Tooltips if it also gets a button.
std::vector<kit::Menu_Item> main_menu() {
    return {
        popup(0, "&File",
              {item(40014, "Open Pattern file (*.dat)"),
               item(40016, "Open Rietveld/Profile file (*.prf)"),
               item(40015, "Open Buffer file (*.buf)"),
               item(40157, "Open RawData file (*.tq2, *.hq4)"),
               item(40212, "Open Numor files..."),
               item(40211, "Instrument and Numors..."),
               item(40210, "View Header Numor..."),
               separator(),
               popup(0, "Save Data as...",
                     {item(40208, "Free Format File (.dat)"),
                      item(40209, "XY / XYS Data File (.xys)")}),
               item(40009, "Save Buffer file..."),
               item(40044, "Save Graphic into file..."),
               separator(),
               item(40030, "Quick View PRF"),
               item(40169, "Curvista 2D"),
               item(40179, "Curvista Generic Graphs"),
               separator(),
               item(40122, "Print..."),
               item(40019, "Reset"),
               separator(),
               item(40038, "1. <Empty>", false),
               item(40067, "2. <Empty>", false),
               item(40068, "3. <Empty>", false),
               item(40069, "4. <Empty>", false),
               item(40070, "5. <Empty>", false),
               separator(),
               item(40005, "E&xit")}),
        popup(0, "&Plot",
              {item(40021, "Focus"), item(40111, "View target at centre"), separator(),
               item(40027, "Graph 2D"), item(40028, "Graph 3D"), item(40031, "Graph 2D Contour"),
               item(40125, "Graph 3D Surface"), item(40022, "OpenGL 3D model")}),
        popup(0, "Profiles",
              {item(40141, "Shift"), item(40149, "Offset/Align"), item(40124, "Scaling X"),
               item(40115, "Scaling Y"), item(40036, "Focus Profile"),
               item(40026, "Normalize(Monitor)"), item(40102, "Copy profile"), item(40023, "Show"),
               item(40025, "Sorting"), item(40037, "Delete")}),
        popup(0, "&Options",
              {item(40110, "Select excluded regions"), item(40151, "Insert excluded regions"),
               item(40034, "Admin excluded regions"), item(40158, "Playing"), separator(),
               item(40033, "Preferences...")}),
        popup(40006, "&X space",
              {item(40042, "2theta"), item(40043, "Time (TOF)"), item(40017, "d-space"),
               item(40089, "Q-space"), item(40081, "s-space"), separator(),
               item(40087, "Change wavelength"), item(40088, "Change ddt1/dtt2")}),
        popup(0, "&Calculations",
              {item(40100, "Summation"), item(40101, "Difference"),
               item(40162, "Multiply Y / Shift X / Normalize"), item(40123, "Average"),
               item(40163, "Apply Eff. Corr."),
               popup(40035, "Smoothing",
                     {item(40020, "Fourier filtering"), item(40090, "Polynomial filtering")}),
               popup(40024, "Profile fitting",
                     {item(40095, "Enable"), item(40099, "Disabled"), item(40194, "Auto detection"),
                      item(40225, "Edit PIK-file"), item(40224, "Load PIK/NEW file"),
                      item(40146, "Clear all"), item(40150, "Start/Repeat Refinement")}),
               popup(40091, "Peak detection",
                     {item(40096, "Enable"), item(40097, "Disabled"), item(40092, "Auto detection"),
                      item(40180, "Satellites detection"), item(40147, "Clear all"),
                      item(40093, "Insert peak"), item(40094, "Delete peak"),
                      popup(40008, "Save peaks",
                            {item(40010, "Free Format"), item(40098, "Trinac Format"),
                             item(40160, "Ito Format"), item(40177, "Vexpro Format"),
                             item(40191, "Treor Format")})}),
               popup(40120, "Background",
                     {item(40138, "Enable"), item(40139, "Disabled"), item(40159, "Auto detection"),
                      item(40148, "Clear all"), item(40144, "Insert point"),
                      item(40145, "Delete point"), item(40002, "Save background")})}),
        popup(0, "&Ext. Applications",
              {item(40128, "Open Cmd window"), item(40132, "Explorer"), item(40107, "Text editor"),
               separator(), item(40213, "Prepare a LKF file for Pairon"),
               item(40135, "Run Kestrand"), item(40117, "Run Vosil"), item(40129, "Run GQueVALT"),
               item(40142, "Run Orbisect"), item(40134, "Run Denscope"),
               item(40108, "Run Kestrand Studio"), separator(), item(40188, "Run Trinac"),
               item(40192, "Run Ito"), item(40178, "Run Vexpro"), item(40193, "Run Treor"),
               item(40197, "Run Data Extraction"), item(40207, "Run Pairon")}),
        popup(0, "&Tools",
              {item(40140, "Crystalographic Calc", false), item(40154, "HKL Gen"),
               popup(40215, "Spectral Lines",
                     {item(40220, "Enable"), item(40221, "Disabled", false),
                      item(40216, "K-alpha1", false), item(40217, "K-alpha2", false),
                      item(40218, "K-beta", false), item(40219, "L-alpha1 (W)", false),
                      item(40222, "Settings")})}),
        popup(0, "&Help",
              {popup(0, "User's guides",
                     {item(40082, "Kestrand user's guide (ASCII)"),
                      popup(0, "Kestrand Manual",
                            {item(40085, "PDF file"), item(40084, "HTML format")}),
                      item(40086, "Kestrand Studio user's guide")}),
               item(40076, "Curvista-2006 news?"),
               popup(0, "Kestrand news?",
                     {item(40121, "KSnews Text Editor"), item(40156, "KSnews HTML")}),
               separator(), item(40130, "Curvista-2006/Kestrand Web Site"),
               item(40080, "Download Curvista-2006"), item(40079, "Download Kestrand Suite"),
               separator(), item(40018, "About")}),
    };
}

} // namespace

// A linear search over a few dozen rows; the first row with the number wins, so a second row for
// the same command would have no effect. Number 0 has no row and yields an empty view, which
// toolbar() relies on for its gaps.
std::string_view Command_Tooltip(int command) {
    for (const Tooltip &t : Tooltips)
        if (t.command == command)
            return t.text;
    return {};
}

// Registers the dialogs of the other modules first, then the menu and the four bars. These calls
// only describe resources and open no window. A module with a dialog of its own adds its Register
// function to this list.
void Register_Plotter_Resources() {
    Register_Print_Resources();
    Register_Sum_Resources();
    Register_Order_Resources();
    Register_Shift_Resources();
    Register_Region_Resources();
    Register_View_Resources();
    Register_Mouse_Resources();
    Register_Preferences_Resources();
    Register_Xspace_Resources();
    Register_HklGen_Resources();
    Register_Data_File_Resources();
    Register_Export_Resources();
    Register_Peak_File_Resources();
    Register_Refinement_Run_Resources();
    Register_Pdf_Lkf_Resources();
    Register_Raw_Data_Resources();
    Register_Numor_Resources();
    Register_QuickView_Resources();
    Register_Smoothing_Resources();
    vuviz_3dmodel::Register_Model3D_Resources();
    Register_Efficiency_Resources();
    Register_Search_Resources();
    Register_Fit_Start_Resources();
    Register_Generic_Window_Resources();
    // The number Main_Menu ties the tree to the resource; code that refers to the menu has to use
    // the same constant.
    kit::register_menu({Main_Menu, main_menu()});
    // The bar of the start state: opening, saving and printing, then the external programs and
    // tools, and reset and exit at the end. It has no buttons for plot types or calculations.
    kit::register_toolbar(toolbar(
        Toolbar_Start, {40014, 40044, 0,     40122, 0,     40104, 40117, 40129, 40134, 40142,
                        40135, 40016, 40108, 40112, 40161, 40155, 0,     40188, 0,     40140,
                        40128, 40132, 40107, 0,     40130, 0,     40019, 0,     40005}));
    // The bar for a single profile adds the enable and disable pairs for profile fitting (40095,
    // 40099), peak detection (40096, 40097) and background (40138, 40139), and the excluded-region
    // button 40110.
    kit::register_toolbar(toolbar(
        Toolbar_Single, {40014, 40044, 0,     40122, 0,     40095, 40099, 0,     40096, 40097,
                         0,     40138, 40139, 0,     40110, 0,     40104, 40117, 40129, 40134,
                         40142, 40135, 40016, 40108, 40112, 40161, 40155, 0,     40188, 0,
                         40140, 40128, 40132, 40107, 0,     40130, 0,     40019, 0,     40005}));
    // The bar for several profiles offers the plot types (40027, 40031, 40028, 40125, 40022) in
    // place of the fitting, peak and background pairs. It keeps the excluded-region button, and
    // has 40153 and 40143 where the other two have 40112 and 40140.
    kit::register_toolbar(toolbar(
        Toolbar_Multi,
        {40014, 40044, 0,     40122, 0,     40027, 40031, 40028, 40125, 40022, 0,     40110, 0,
         40104, 40117, 40129, 40134, 40142, 40135, 40016, 40108, 40153, 40161, 40155, 0,     40188,
         0,     40143, 40128, 40132, 40107, 0,     40130, 0,     40019, 0,     40005}));
    // The second bar moves about in the plot: left and right steps, up and down, contract and
    // expand, then the graphical shift of the profiles and the focus option. It repeats none of
    // the buttons of the bars above.
    kit::register_toolbar(toolbar(Toolbar_Second, {40133, 40106, 40109, 40116, 0, 40118, 40119, 0,
                                                   40136, 40137, 0, 40113, 40105, 0, 40021}));
}

} // namespace lkrn_plotter

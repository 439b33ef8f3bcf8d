/*
 * Builds the Kestrand toolbar window and runs it from start-up to exit. tks_main reads the command
 * line into Toolbar_State, registers menu, tool bar and About dialog, opens the window and hands
 * control to the event loop, which passes menu choices to Toolbar_Command. Command numbers tie the
 * parts together: a menu entry, a tool button and its tip meet only through the same number.
 * Toolbar_Settings supplies the window behaviour and the labels of the user's tools. Resources
 * have to be registered before the window that names them is opened.
 */
#include "tools/tks/window/tks.h"

#include <filesystem>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/winteracter.h"

namespace lkrn_tks {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

namespace {

// The braces fill kit::Menu_Item by position, so the three builders here depend on the order of
// its members and must change together with it.
kit::Menu_Item item(int id, std::string text, std::string help = {}) {
    return {id, std::move(text), std::move(help), false, true, {}};
}
// Number 0 alone does not mark a separator: two popups under Manuals also carry 0, but they have a
// text and children.
kit::Menu_Item separator() {
    return {0, "", "", false, true, {}};
}
kit::Menu_Item popup(int id, std::string text, std::vector<kit::Menu_Item> children) {
    return {id, std::move(text), "", false, true, std::move(children)};
}

// Rebuilt on each call and returned by value. The numbers are what the event loop receives, so a
// text may be changed freely, but a number has to change everywhere it is used, such as 40009 for
// Exit in Create_Toolbar_Window.
std::vector<kit::Menu_Item> main_menu() {
    kit::Menu_Item file = popup(
        40001, "&File",
        {popup(40127, "Input Control Files of KSS",
               {item(40035, "LKF (General Input Files)"), item(40126, "QDX (Trinac Input Files)"),
                item(40048, "STKF (Stackfel files)"), item(40051, "KST (Kestrand Studio Files)"),
                item(40031, "INP (Fourier Input Files)"),
                item(40018, "PCR (Kestrand Input Control Files)"),
                item(40037, "RED ( Input Siftora Files)"),
                item(40065, "SAT (Input file for Vexpro)"),
                item(40033, "SMB (Input Orbisect Files)")}),
         popup(40128, "Input Data/Intensity Files",
               {item(40019, "DAT (Input Data Files)"),
                item(40027, "INT (Integrated Intensity Files)"),
                item(40021, "SHP (Numerical Profile Files)"),
                item(40059, "XY, XYS (XY or XYS files, Instr=10)")}),
         popup(40129, "Ouput Files of KSS",
               {item(40029, "ATM (Atom List Files)"), item(40017, "BAC (Background Files)"),
                item(40032, "OBR (Output Orbisect Information)"),
                item(40036, "BVS ( Bond Valence Information Files)"),
                item(40030, "DIS (Geometric Calculations Files)"),
                item(40023, "MIC (Microstructural Information Files)"),
                item(40024, "OUT (General Output Information)"),
                item(40056, "PKS (Peaks from Fourier Maps)"),
                item(40052, "PRF (Profile Refinement Files)"),
                item(40066, "SUP (Output File of Vexpro)"),
                item(40026, "SUB (Profile Output Files)"),
                item(40028, "SYM (Symmetry Output Files)")}),
         popup(40130, "Information/tpcr/Correction/IRF Files",
               {item(40034, "CIF (Crystallographic Information Files)"),
                item(40022, "COR (Intensity Correction Files)"),
                item(40020, "IRF  (Instrumental Resolution Files)"),
                item(40025, "SUM (Summary Information Files)"),
                item(40131, "TPCR (Info to be pasted in PCR files)")}),
         popup(40076, "Reflections Files",
               {item(40039, "COL (Reflections Files)"),
                item(40042, "FOU ( Structure Factors Files)"),
                item(40041, "FSQ ( Reflections Data Files)"),
                item(40038, "HKL ( General Reflections Files)"),
                item(40057, "MRG (Merged reflection Files)"),
                item(40040, "REJ (Rejected Reflections Files )")}),
         separator(), item(40043, "Select Working Directory...", "Select Working Directory"),
         item(40055, "Remove current selected file from TB"), separator(),
         item(40003, "Editor", "Run Editor Program"), item(40011, "Open a terminal"),
         item(40122, "Explorer/File Manager"), separator(),
         item(40009, "&Exit", "Quit from Kestrand Program")});
    // The last three entries start out as Not_Defined; Label_Tool_Items later finds them, and
    // their parent 40044, by number and puts in the labels from the settings.
    kit::Menu_Item programs = popup(
        40045, "Programs",
        {item(40104, "Kestrand", "Run Kestrand"),
         item(40103, "Vosil", "Run Vosil"),
         item(40108, "Curvista", "Run Curvista Program"),
         item(40107, "KsStudio", "Run KsStudio Program"),
         item(40105, "Denscope", "Run Denscope"),
         separator(),
         item(40101, "QueValt", "Run QueValt"),
         item(40110, "Orbisect", "Run Orbisect"),
         item(40006, "Siftora", "Run Siftora"),
         item(40007, "Absensor", "Run Absensor"),
         item(40008, "Trinac", "Run Trinac"),
         item(40109, "Treor-90", "Run TREOR-90"),
         item(40118, "Vexpro"),
         item(40120, "Quellmark"),
         item(40123, "Phasmoro"),
         item(40124, "Corpex"),
         item(40125, "Tervolin"),
         item(40053, "Stackfel"),
         item(40113, "Tolvane", "Run Tolvane"),
         separator(),
         popup(40044, "External Programs",
               {item(40117, Not_Defined), item(40112, Not_Defined), item(40114, Not_Defined)})});
    kit::Menu_Item help = popup(
        40004, "Help",
        {popup(40012, "Manuals",
               {popup(40063, "Help Files",
                      {item(40074, "Orbisect"), item(40046, "QueValt"), item(40047, "Siftora"),
                       item(40083, "Absensor"), item(40086, "Trinac06"), item(40092, "Vosil"),
                       item(40062, "Fourier"), item(40090, "KsStudio")}),
                popup(40078, "PDF Files",
                      {item(40077, "Orbisect"), item(40080, "QueValt"), item(40075, "Siftora"),
                       item(40084, "Absensor"), item(40087, "Trinac06"), item(40093, "Vosil"),
                       item(40064, "Stackfel"), item(40089, "Fourier"), item(40098, "Kestrand"),
                       item(40049, "Kestrand Flipping Ratios"), item(40099, "Kestrand TOF"),
                       item(40121, "Quellmark"), item(40091, "KsStudio"), item(40095, "Curvista")}),
                popup(0, "Text Files",
                      {item(40079, "Orbisect"), item(40081, "QueValt"), item(40082, "Siftora"),
                       item(40085, "Absensor"), item(40088, "Trinac06"), item(40054, "Ito15"),
                       item(40094, "Vexpro"), item(40058, "Kalvue"), item(40015, "SuperCell"),
                       item(40073, "Treor90"), item(40096, "Curvista")}),
                popup(0, "News...", {item(40061, "Kestrand"), item(40097, "Curvista")}),
                item(40050, "Vosil Manual (HTML)"), item(40060, "Local Kestrand News (HTML)"),
                item(40068, "Local Curvista News (HTML)")}),
         item(40016, "Kestrand News (Web)", "Last news from Kestrand Suite"),
         item(40013, "Check for Updates", "Connect to the Web Page of Kestrand Suite"),
         item(40014, "About", "About")});
    return {file,
            programs,
            help,
            item(40010, "Settings", "Settings of Toolbar Program"),
            item(40071, "KS Dimensions"),
            item(40070, "Run a Script")};
}

struct Tip {
    int command;
    const char *text;
};
// The order here is free, since tip_of searches by number. A new button needs its own entry, or
// its tip stays empty.
constexpr Tip Tips[] = {
    {40005, "Search Input Files"},
    {40003, "Run Editor"},
    {40006, "Run Siftora"},
    {40007, "Run Absensor"},
    {40102, "Run Trinac"},
    {40109, "Run TREOR-90"},
    {40118, "Run  vexpro"},
    {40103, "Run Vosil"},
    {40119, "Vosil 2.0"},
    {40104, "Run Kestrand"},
    {40053, "Run STACKFEL"},
    {40120, "Run Quellmark"},
    {40108, "Run  Curvista"},
    {40111, "Run Curvista-2006"},
    {40107, "Run KsStudio"},
    {40105, "Run Denscope"},
    {40101, "Run QueValt"},
    {40110, "Run Orbisect"},
    {40113, "Run Crystallographic Calculator"},
    {40116, "Run VESTA"},
    {40117, Not_Defined},
    {40112, Not_Defined},
    {40114, Not_Defined},
    {40013, "Connect to the Kestrand Web"},
};

// A linear search that returns the first match, so a second entry with the same number would never
// be seen.
std::string tip_of(int command) {
    for (const Tip &t : Tips)
        if (t.command == command)
            return t.text;
    // The zeros in the button list end here, as no entry of Tips has number 0.
    return {};
}

} // namespace

// Main_Menu, Main_Toolbar and 102 are the numbers by which Create_Toolbar_Window and
// Show_About_Box later ask for these resources.
void Register_Toolbar_Resources() {
    kit::register_menu({Main_Menu, main_menu()});
    kit::Toolbar_Resource t;
    t.number = Main_Toolbar;
    t.pictures = "tks";
    t.button_width = 32;
    // The buttons keep this order. A zero holds no command and divides the row into groups, for
    // instance between 40003 and 40006.
    for (int c : {40005, 40003, 0,     40006, 40007, 40102, 40109, 40118, 0,     40103,
                  40119, 40104, 40053, 40120, 40108, 40111, 40107, 0,     40105, 40101,
                  40110, 40113, 0,     40116, 40117, 40112, 40114, 0,     40013})
        t.buttons.push_back({c, tip_of(c)});
    kit::register_toolbar(t);
    kit::Dialog_Resource about;
    about.number = 102;
    about.caption = "About...";
    // The labels are registered empty; Show_About_Box fills them by these same numbers each time
    // it loads the dialog.
    about.fields = {{1021, kit::Field_Kind::Label, ""},
                    {1023, kit::Field_Kind::Label, ""},
                    {1022, kit::Field_Kind::Label, ""}};
    kit::register_dialog(about);
}

// Takes only the first argument. With "/data/lab6.pcr" the directory becomes "/data/", the current
// file "lab6.pcr", the code "lab6" and the type "pcr". An argument that ends in "/" sets the
// directory alone and leaves the other three empty.
void Read_Toolbar_Command_Line(const std::vector<std::string> &arguments) {
    auto &st = Toolbar_State;
    // All four are cleared first because the code below assigns each one only under a condition;
    // otherwise a second call would keep values of the first.
    st.working_directory.clear();
    st.current_file.clear();
    st.code_file.clear();
    st.type.clear();
    if (!arguments.empty()) {
        st.current_file = arguments.front();
        const auto sep = st.current_file.rfind('/');
        if (sep != std::string::npos) {
            // sep + 1 keeps the slash with the directory: in "/data/lab6.pcr" the last slash is at
            // 5, so six characters go to the directory and the same six are erased from the file
            // name.
            st.working_directory = st.current_file.substr(0, sep + 1);
            st.current_file.erase(0, sep + 1);
        }
    }
    // The overloads that take an error code report a failure there instead of throwing, so a
    // directory that cannot be entered does not end the program.
    std::error_code ec;
    if (!st.working_directory.empty()) {
        std::filesystem::current_path(st.working_directory, ec);
    } else {
        st.working_directory = std::filesystem::current_path(ec).string();
        // The empty test has to come first, since back() on an empty string is undefined. The
        // slash gives both branches the same form of directory, one that a file name can follow
        // directly.
        if (st.working_directory.empty() || st.working_directory.back() != '/')
            st.working_directory += '/';
    }
    if (!st.current_file.empty()) {
        // The first dot divides the name. Without a dot, find gives npos, substr then takes the
        // whole name as the code, and the type stays empty. The type is cut at five characters.
        const auto dot = st.current_file.find('.');
        st.code_file = st.current_file.substr(0, dot);
        if (dot != std::string::npos)
            st.type = st.current_file.substr(dot + 1, 5);
    }
}

// Toolbar_Settings.behaviour is read here, so the settings must be in place before the call.
void Create_Toolbar_Window() {
    Register_Toolbar_Resources();
    // Height 1: the least the window allows, menu, tool bar and status bar alone.
    w::WindowOpen(10, 10, 1024, 1, Main_Menu, "Kestrand Suite ToolBar", Main_Toolbar);
    w::WindowStayOnTop(Toolbar_Settings.behaviour == "onTop");
    // Exit answers while a started program is waited for.
    w::WMessageEndsWait([](int itype, const w::Win_Message &m) {
        return itype == w::MenuSelect && m.value1 == 40009;
    });
    // The commands that Command_During_Wait accepts are still answered while a started program is
    // waited for.
    w::WMessageDuringWait([](int itype, const w::Win_Message &m) {
        return itype == w::MenuSelect && Command_During_Wait(m.value1);
    });
    // The eight widths add up to 10000; to keep that total, widening one part means narrowing
    // another.
    const int parts[] = {1200, 4350, 650, 1400, 410, 560, 425, 1005};
    w::WindowStatusBarParts(parts);
    Show_Status();
}

// Gives the three external tool entries their state and label. With tool_count 2 the first two are
// enabled under their own labels, and the third is disabled and reads Not_Defined. Tools beyond
// the third have no entry.
void Label_Tool_Items() {
    const auto &s = Toolbar_Settings;
    const int items[] = {40117, 40112, 40114};
    for (std::size_t i = 0; i < 3; ++i) {
        const bool defined = static_cast<int>(i) < s.tool_count;
        w::WMenuSetState(items[i], w::ItemEnabled, defined ? 1 : 0);
        // The condition also guards the array: tools[i] is read only for a defined tool.
        w::WMenuSetString(items[i], defined ? s.tools[i].label : std::string(Not_Defined));
    }
    // The submenu itself is closed off when there is no tool to offer.
    w::WMenuSetState(40044, w::ItemEnabled, s.tool_count > 0 ? 1 : 0);
}

// Returns in two cases: a menu command has left quit_request at 1, or the user has confirmed a
// close request. Other message types are ignored.
void Toolbar_Event_Loop() {
    auto &st = Toolbar_State;
    // Cleared before the first message, so that a request left from earlier cannot end the loop
    // after the first command.
    st.quit_request = 0;
    Set_File_Menu_States();
    Label_Tool_Items();
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        if (itype == w::MenuSelect) {
            Toolbar_Command(m.value1);
            if (st.quit_request == 1)
                return;
        } else if (itype == w::CloseRequest) {
            // A close request for the editor's child window closes that window only and skips the
            // question below. editor_window is -1 when none is open, and the test for a positive
            // handle keeps that mark from ever matching.
            if (m.win > 0 && m.win == st.editor_window) {
                w::WindowCloseChild(m.win);
                st.editor_window = -1;
                continue;
            }
            w::WMessageBox(w::YesNo, w::QuestionIcon, 1,
                           "Do you really want to quit the Kestrand Suite toolbar ?", "Exit");
            // Any answer other than button 1 returns to waiting, with the window still open.
            if (w::WInfoDialog(w::ExitButtonCommon) == 1)
                return;
        }
    }
}

// The dialog has to be loaded before its strings are put, and they are put before it is shown.
void Show_About_Box() {
    w::WDialogLoad(102);
    w::WDialogPutString(1021, "Toolbar Kestrand Suite Program (3.00)");
    w::WDialogPutString(1023, "June-2015");
    w::WDialogPutString(1022, "Part of the Kestrand Suite: free for research and teaching");
    w::WDialogShow(-1, -1, 0, w::Modeless);
}

int tks_main(int argc, char **argv) {
    return kit::kit_main(argc, argv, [argc, argv] {
        std::vector<std::string> arguments(argv + 1, argv + argc);
        // "--screenshots FOLDER [FILE]": a picture of the window for review by eye, then the end.
        if (arguments.size() >= 2 && arguments[0] == "--screenshots") {
            // The picture run never enters the event loop, so it makes the two menu calls that the
            // loop would make at its start. It also leaves the settings file unwritten.
            Init_Toolbar();
            // Skips the option and its folder: from "--screenshots out lab6.pcr" only "lab6.pcr"
            // is passed on, and without a file the list is empty.
            Read_Toolbar_Command_Line({arguments.begin() + 2, arguments.end()});
            Create_Toolbar_Window();
            Set_File_Menu_States();
            Label_Tool_Items();
            // The exit status is 0 if at least one picture was written and 1 if none was.
            const int written = kit::save_window_pictures(arguments[1], "tks");
            w::WindowClose();
            return written > 0 ? 0 : 1;
        }
        Init_Toolbar();
        // The size test matters: resize(1) on an empty list would add an empty string, which would
        // then count as an argument.
        if (arguments.size() > 1)
            arguments.resize(1);
        Read_Toolbar_Command_Line(arguments);
        Create_Toolbar_Window();
        Toolbar_Event_Loop();
        // Both ways out of the loop lead here, so the settings are written on either kind of exit,
        // before the window closes.
        Write_Toolbar_Settings("");
        w::WindowClose();
        return 0;
    });
}

} // namespace lkrn_tks

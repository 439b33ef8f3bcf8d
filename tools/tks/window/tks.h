// The launcher toolbar tks: its state and settings (tks.set), the program runner, the
// file-kind menus and current file, the command dispatcher with the refinement run, and the
// window with its message loop (tks_*.cpp).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace lkrn_tks {

struct Tool_Record {
    std::string command; // 80
    std::string label;   // 20
};

// What tks.set holds.
struct Toolbar_Settings_Type {
    std::string editor;
    std::string vesta;
    std::string browser = "firefox";
    std::string pdf_viewer;
    std::string ps_viewer;
    std::string behaviour = "Expose";
    std::string prefix = "xterm -e";
    bool r_fourier = false;
    bool r_c2006 = false;
    bool r_cur = false;
    bool r_kstr = false;
    bool r_kst = false;
    bool r_vesta = false;
    std::string last_directory;
    // Three records; the first tool_count are defined, the others keep their last text.
    std::array<Tool_Record, 3> tools{};
    int tool_count = 0;
};

// The launcher's module state; folders end with the separator.
struct Toolbar_State_Type {
    std::string os_tag = "LINU";
    char separator = '/';
    std::string suite_folder;
    std::string help_folder;
    std::string docs_folder;
    std::string dimension_file;
    std::string settings_file;
    std::string refinement_program = "wkstr";
    std::string terminal_program = "xterm";
    std::string file_manager = "gnome-open";
    std::string working_directory;
    std::string current_file;
    std::string code_file;
    std::string type;
    std::string data_file; // the refinement's last chosen data file
    int editor_window = -1;
    int quit_request = 0;
    // The last command text Run_Suite_Program built, for the status line and tests.
    std::string last_command;
};

inline Toolbar_Settings_Type Toolbar_Settings;
inline Toolbar_State_Type Toolbar_State;

inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Not_Defined_Count = 3;
inline constexpr const char *Not_Defined = "---- Not Defined ----";

// ---- Settings (tks_settings.cpp) ----
// Defaults, folders and the settings file read; may enter LastDirectory.
void Init_Toolbar();
void Read_Toolbar_Settings();
// Rewrites tks.set whole; a caller text starting "dialog_box" asks for the confirmation.
void Write_Toolbar_Settings(const std::string &caller);

// ---- Runner (tks_runner.cpp) ----
inline constexpr int Wait_None = 0;
inline constexpr int Wait_Shown = 2;
inline constexpr int Wait_Hidden = 3;
// Starts program with arguments (each one word): console programs through the Prefix from
// the suite folder, others by name. Returns false when nothing started, or when a waited
// program was let go before it ended.
bool Run_Suite_Program(const std::string &program, int wait_flags,
                       const std::vector<std::string> &arguments = {}, bool console = false);
void Run_Curvista(bool report);
void Run_Curvista_2006(bool report);
void Run_Ks_Studio(bool report);
void Run_Vesta(bool report);
// Starts the program on code file + extension when it exists, else without argument.
void Run_On_Code_File(const std::string &program, const std::string &extension, bool console);

// ---- Editor, browser, script (tks_runner.cpp) ----
void Edit_File(const std::string &file);
void Open_Browser(const std::string &target);

// ---- File menus and current file (tks_files.cpp) ----
void Set_File_Menu_States();
void Select_Suite_File();
void Select_Typed_File(const std::string &filter);
void Clear_Code_File();
// A folder as status part 2 shows it: over 75 characters, 5, "..." and the last 67.
std::string Shown_Folder(const std::string &folder);
void Show_Status();
// Files of the current folder whose name ends with "." + extension, any case.
int Count_Kind(const std::string &extension);

// ---- Dimension file kestrand.dim (tks_dimensions.cpp) ----
void Register_Dimension_Dialog();
// Dialog 101 on the file's values (or the defaults); OK writes them back.
void Write_Dimension_File();

// ---- Settings and script dialogs (tks_dialogs.cpp) ----
void Register_Dialogs();
// Dialog 108 on every setting: OK stores, Save settings stores and writes tks.set.
void Toolbar_Settings_Dialog();
// Dialog 103: a program or script run through the console prefix.
void Run_Script();

// ---- Manuals, notes and web pages (tks_documents.cpp) ----
// False when the command is none of theirs.
bool Document_Command(int command);

// ---- Commands (tks_commands.cpp) ----
void Toolbar_Command(int command);
// A menu command while a started program is waited for: true when answered now (started, or
// refused with the reason), false when it waits for the end (Exit, which ends the wait).
bool Command_During_Wait(int command);
void Run_Refinement();

// ---- Window (tks_window.cpp) ----
void Read_Toolbar_Command_Line(const std::vector<std::string> &arguments);
void Register_Toolbar_Resources();
void Create_Toolbar_Window();
void Label_Tool_Items();
void Toolbar_Event_Loop();
void Show_About_Box();
int tks_main(int argc, char **argv);

} // namespace lkrn_tks

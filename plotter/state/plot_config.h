// What the plotter fixes before its window opens: identity texts, the system's tag and
// separator, the outside programs' start values, the names of its settings files
// (init_configure); the suite folder, the settings folder, the folder to start in and the
// refinement program's last control file (Init_Directories); and the recent-files list, kept
// in the start-up folder and shown in the File menu.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace lkrn_plotter {

inline constexpr int Recent_Entries = 5;
inline constexpr std::array<int, Recent_Entries> Recent_Items = {40038, 40067, 40068, 40069, 40070};

struct Plot_Config_Type {
    std::string ProgramName;           // 30
    std::string Subtitle1, Subtitle2;  // 100 each
    std::string VersionText, DateText; // 30 each
    std::array<std::string, 4> AboutTexts;
    int OsKind = 0;
    std::string OsTag; // 4: "WIND", "LINU", "MACO", "UNKN"
    char PathSeparator = '/';
    std::string LineEnd = "\r\n";                        // in texts shown only
    std::string WorkDirAtStart;                          // 512
    std::string SettingsFileName;                        // 20
    std::string RecentListFileName;                      // 20
    std::array<std::string, Recent_Entries> RecentFiles; // 200 each, "-" when free
    std::string SuiteFolder;                             // 512
    std::string SettingsFolder;                          // 512
    std::string LastDirectory;                           // 512
    std::string LastControlFile;    // 512, the next control-file dialogs propose it too
    std::string LastRefinementFile; // 512
    std::string NumorFolder;        // 512
};
inline Plot_Config_Type Plot_Config;

// The program's texts and the preferences' defaults, the system (the kit's number of it and
// its tag) and the folder the program started in; stops on a system it does not know. The
// window's Configure_Plotter (plotter/menus/) asks the kit for the three.
void init_configure(int os_kind, std::string_view os_tag, std::string_view work_dir);
// "LINU", "MACO" and "WIND".
bool Known_Os_Tag(std::string_view tag);
inline constexpr std::string_view Unknown_Os_Message = "Fault: Unknown Operating System ";
void Init_Directories();

// The recent-files list curvista.mlf of the start-up folder: read at start, written at the
// end through a replacing write (a failed one leaves the old list), entered by every opener.
void Read_Recent_Files();
void Write_Recent_Files();
void Add_Recent_File(std::string_view name);

// A settings file by name in the settings folder.
std::string Settings_File(std::string_view name);

} // namespace lkrn_plotter

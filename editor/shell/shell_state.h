// The editor's module data for the life of the process: the settings record, the current
// control file's code, the saved and new-file flags, the stamp of the file as last loaded
// or written and the model's text at that time.
#pragma once

#include <array>
#include <string>

#include "library/runtime/clock.h"

namespace lkrn_vosil {

inline constexpr int Max_Tools = 10;

struct User_Tool {
    int Command_Number = 0;
    std::string Name;    // 20 characters at most
    std::string Command; // 80 characters at most
};

struct Vosil_Settings_Type {
    std::string Os_Marker = "UNIX";
    char Path_Separator = '/';
    std::string Suite_Folder; // with its separator, or blank
    std::string Help_Folder;
    std::string Editor;
    std::string Kestrand; // the refinement program
    std::string Browser;
    std::string Last_Directory;
    int Tool_Count = 0;
    std::array<User_Tool, Max_Tools> Tools{};
};
inline Vosil_Settings_Type Vosil_Settings;

// Size and local time of the control file as last loaded or written; no stamp while the
// size is below 1.
struct File_Stamp {
    long long size = 0;
    lkrn_runtime::Date_Time time{};
};

struct Shell_State_Type {
    std::string Current_Code; // the control file without ".pcr", blank without one
    bool Saved = false;
    bool New_File = false;
    File_Stamp Stamp;
    // The model's text as Save writes it, taken when the model last matched its file (or
    // was made new), so that edits are told from it before a command replaces the model.
    std::string Written_Text;
};
inline Shell_State_Type Shell_State;

} // namespace lkrn_vosil

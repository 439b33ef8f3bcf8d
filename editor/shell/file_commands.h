// The editor's file commands: loading the control file into the model and writing it back,
// New, Open, Close, Save, Save As, Reload, Print, the run of the refinement program, the
// views of the run's files and the check for a control file changed by another program
// (file_commands.cpp).
#pragma once

#include <string>
#include <vector>

namespace lkrn_vosil {

void Load_Current_File();
void Check_File_Changed();
void New_File();
void Open_File();
// Before a command drops the model: when it differs from its file, asks whether to save it
// first. False when the user cancelled, or the save was cancelled or failed.
bool Edits_Kept();
void Close_File();
// False when the name dialog was cancelled or the file could not be written.
bool Save_File();
void Save_File_As();
void Reload_File();
void Print_File();
void Start_Refinement_Run();
// The argument list of the refinement program's setting (its words); a setting that names
// the console program kstr gives the windowed wkstr of the same folder (or of PATH for a bare
// name) when there is one.
std::vector<std::string> Refinement_Command(const std::string &setting);
// Whether the model differs from its file as last loaded or written (or from the new model).
bool Model_Modified();
void View_Run_File(const std::string &extension);
void View_Unsaved_File();

// A chosen file name up to its last "." (in the name, not its folder); and its folder (up
// to the last separator, blank without one).
std::string Without_Extension(const std::string &name);
std::string Folder_Of(const std::string &name);
// The model's pattern and phase counts.
int Pattern_Count();
int Phase_Count();
// The work arrays, allocated once by the dimension file before a new model is built.
void Ensure_Work_Arrays();

} // namespace lkrn_vosil

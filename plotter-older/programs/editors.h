// The editor on a file of the suite or of the indexing programs, the settings file and the
// help page (editors.cpp).
#pragma once

#include <string>
#include <string_view>

namespace curvista_programs {

// The last file of each kind, offered first by its dialog (the control file is the store's
// pcr_file_name).
inline std::string trinac_input_file, treor_input_file, ito_input_file, profile_fit_input_file,
    supercell_input_file;

// Starts the editor on the file, never waiting.
void edition_fichier(std::string_view path);
// kind: "*.pcr", "*.qdx", "*.inp", "*.ito", "*.pik", "*.sat" or "*.*".
void edit_file(std::string_view kind);
// Entry j (1-4) of the settings' files to edit.
void edit_user_file(int j);
void edit_curvista_set();
void curvista_hlp();

} // namespace curvista_programs

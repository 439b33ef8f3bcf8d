// The plotter's small information windows: the no-data warning, the settings, the help texts
// and user's guides, the About box and the list of the data files (help_windows.cpp).
#pragma once

#include <string_view>

namespace curvista_app {

// Window handles, 0 when closed.
inline int help_window = 0, news_window = 0, kestrand_news_window = 0, kestrand_help_window = 0,
           trinac_help_window = 0, treor_help_window = 0, supercell_help_window = 0,
           filenames_list_window = 0, settings_window = 0;

// The help file's sections and the guides the dialogs show beside them.
void install_help_hooks();
void warning_no_file();
void curvista_set();
// The lines of the plotter's help file from the one starting with start_heading up to,
// not including, the one starting with end_heading.
void curvista_ins_text(std::string_view start_heading, std::string_view end_heading);
void kestrand_ins_affichage();
void wtrinac_ins_affichage();
void treor_ins_affichage();
void supercell_ins_affichage();
void curvista_ins();
void curvista_news();
void kestrand_news();
// A guide of the docs folder in the editor ("kestrand.ins" in the refinement program's).
void edit_user_guide(std::string_view file_name);
void text_about_curvista();
void write_filenames_in_a_window();

} // namespace curvista_app

// Viewers, readers and the browser named in the settings file, on an export, a chosen file,
// a guide of the suite or a web page (viewers.cpp). Never waited for.
#pragma once

#include <string>
#include <string_view>

namespace curvista_programs {

// The last exports and the file of the last viewer dialog.
inline std::string ps_file_name, hgl_file_name, dialog_file_name;

// kind "BMP", "PS", "EPS" or "HGL": asks whether to start the viewer on the export.
void launch_appli(std::string_view kind);
void run_bmp_viewer();
void run_ps_viewer();
void run_hgl_viewer();
// kind "PDF", "POSTSCRIPT", "BITMAP", "HGL" or "CIF".
void run_viewer(std::string_view kind);
// A PDF guide of the suite's docs (else tutorials) folder.
void run_pdf_reader(std::string_view document);
void launch_browser(std::string_view key);

} // namespace curvista_programs

// The pattern writers, their dialogs and the point lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace curvista_data_files {

// The pattern writers. mode "CMD" asks nothing and shows no final message;
// option "SUBSTRACT" saves the difference of patterns 1 and 2 the subtraction has built;
// factor multiplies every Y and sigma written. Files without a save dialog are written under
// bare names, into the working folder.
void save_as_xy_file(std::string_view mode, std::string_view option, float factor);
void save_as_instrm_0_file(std::string_view mode);
void save_as_xyy_file();
void save_as_multi_file();
void save_as_single_scans();
// The F descriptor of the difference layout for a factor: F18.8 below 1 or above 1e8.
void get_yformat(float value, std::string &format);
// The range dialogs of the .XY and INSTRM=0 savers and the column choices of the
// multi-pattern ones (one int a pattern, 1 selected); false when cancelled or refused.
bool dialog_box_2theta_limits_xy(bool &header, bool &with_sigma);
bool dialog_box_2theta_limits(int &layout);
bool save_colonnes_yy_dialog_box(std::vector<int> &selected);
bool save_colonnes_dialog_box(std::vector<int> &x_selected, std::vector<int> &y_selected);

// The point lists and the plain export: the peak-search results (.APS, or
// .PRN with peak_file_prn), the picked background points (.BGR) and selected points (.PIC),
// each appended to the chosen file, and pattern p as a plain X, Y (sigma) file.
void save_peak_search_results();
void save_background_points();
void save_selected_points();
void save_as_sup_file(int p);

} // namespace curvista_data_files

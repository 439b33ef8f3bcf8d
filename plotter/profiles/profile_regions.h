// The excluded regions of the loaded profiles as the user manages them: a dialog that lists
// every region of every profile and deletes them, and one that appends a new interval to
// any chosen profiles. Regions stay in the order they were added; none is sorted or merged.
#pragma once

#include <string>
#include <vector>

namespace lkrn_plotter {

// [from, to] appended to every profile ticked (one flag a profile); a profile already holding
// 100 regions is reported and passed over. On refusal error and the message.
void Append_Excluded_Region(float from, float to, const std::vector<int> &ticked, bool &error,
                            std::string &message);

// "Admin excluded regions": dialog 110 until it is left.
void Excluded_Regions_Dialog();
// Dialog 110's tree, from the profile list.
void Fill_Excluded_Regions_Tree();
// "Insert excluded regions" and the mouse's band: dialog 121 with x1 and x2 proposed.
void Add_Excluded_Region(float x1, float x2, bool &error, std::string &message);
// The dialogs above, registered with the kit.
void Register_Region_Resources();

} // namespace lkrn_plotter

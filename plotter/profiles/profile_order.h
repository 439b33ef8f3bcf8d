// The profile list reorganised as a whole: deleting any chosen profiles and sorting all of
// them by temperature or by numbers typed in, always moving a profile's pattern and its
// companion record together.
#pragma once

#include <vector>

namespace lkrn_plotter {

// Removes the profiles ticked (one flag a profile, 1 ticked): all of them through the full
// reset, otherwise by moving the ticked ones to the end with neighbour exchanges and clearing
// the freed slots.
void Delete_Ticked_Profiles(std::vector<int> &ticked);
// "Delete": the profiles ticked in dialog 138, after a question.
void Delete_Profiles();
// "Sorting": dialog 142, each "Apply" reorders the list and redraws.
void Sort_Profiles();
// The dialogs above, registered with the kit.
void Register_Order_Resources();

} // namespace lkrn_plotter

// What the two .sat writers' dialogs share: an item list built row by row, the wavelength
// taken from the plot and the refusal without points (sat_dialogs.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plotter-older/core/seam.h"

namespace curvista_programs {

// Items bound to the caller's texts and ints; the labels are kept here.
class Dialog_Items {
public:
    Dialog_Items &text(std::string_view label);
    Dialog_Items &edit(std::string &value, int width = 16);
    // A label and its edit field on one row.
    Dialog_Items &pair(std::string_view label, std::string &value, int width = 16);
    // Radios bound to one int form one group; each sets it to its id.
    Dialog_Items &radio(std::string_view label, int &choice, int id);
    Dialog_Items &check(std::string_view label, int &state);
    // OK and Cancel added; true after OK.
    bool show(std::string_view title);

private:
    std::vector<curvista_seam::Dialog_Item> items_;
};

// The wavelength of the selected pattern, or of the first drawn one of the plotted range, or
// kept when none is drawn; below 0.001 it is 1.0.
float plot_wavelength(float kept);
// False, after "!No selected points !", when neither picked points nor peaks exist.
bool points_to_save();

} // namespace curvista_programs

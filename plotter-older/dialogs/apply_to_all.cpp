// Whether a property change applies to every selected pattern, to each in turn or to one.
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "plotter-older/dialogs/dialog_fields.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace seam = curvista_seam;
using detail::fixed;
using Kind = seam::Item_Kind;

// Asks with radio buttons how far a change reaches and leaves the answer in shared flags. The
// buttons of a dialog share one local number, which starts at 1 so that the first is preset. The
// flag dialog_ok is cleared before the box opens and set on OK; after Cancel the answer flags keep
// their former values, so callers must test dialog_ok first.
void dialog_box_same_for_all(std::string_view what) {
    const std::string name(lkrn_text::trim_right(what));
    // Labels of 32 characters: the property takes at most 27, or 18 in the second.
    const std::string same = fixed("same " + name.substr(0, 27) + " for all files", 32);
    // The fixed words take 14 of the 32 characters, which leaves 18 for the property.
    const std::string each = fixed("one file, one " + name.substr(0, 18), 32);
    int choice = 1;
    std::vector<seam::Dialog_Item> items{
        {Kind::Radio, std::string(lkrn_text::trim_right(same)), nullptr, &choice, 1, 125},
        {Kind::Radio, std::string(lkrn_text::trim_right(each)), nullptr, &choice, 2, 125},
        {Kind::Radio, "for a particular file", nullptr, &choice, 3, 125},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    const std::string title(lkrn_text::trim_right(fixed("Select " + name, 32)));
    cp::dialog_ok = false;
    if (seam::dialog_box(items, title) != seam::Dialog_Ok)
        return;
    cp::dialog_ok = true;
    // Choice 2, one file after another, has no flag of its own: it shows as both flags false.
    cp::same_for_all = choice == 1;
    cp::particular_file = choice == 3;
}

void dialog_box_select_every_or_single() {
    int choice = 1;
    std::vector<seam::Dialog_Item> items{
        {Kind::Radio, "for every file", nullptr, &choice, 1, 125},
        {Kind::Radio, "for a particular file", nullptr, &choice, 2, 125},
        {Kind::Ok, "OK"},
        {Kind::Cancel, "Cancel"}};
    cp::dialog_ok = false;
    if (seam::dialog_box(items, "Multiply data") != seam::Dialog_Ok)
        return;
    cp::dialog_ok = true;
    // False stands for every file, the preset choice.
    cp::multiply_particular = choice == 2;
}

} // namespace curvista_dialogs

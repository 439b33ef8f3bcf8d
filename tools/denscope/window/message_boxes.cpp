// The message windows of denscope: modal boxes through the kit's seam.
#include <string>

#include "gui-kit/kit_seam.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/window/denscope_window.h"

namespace lkrn_denscope {

namespace gk = lkrn_gui_kit;

namespace {
// Wraps one text and title in a Message_Box request and returns the kit's whole answer, so the
// error and info slots can drop it while the question slot reads its button.
gk::Kit_Answer box(std::string_view text, std::string_view title, gk::Box_Buttons buttons,
                   gk::Box_Icon icon) {
    gk::Kit_Request r;
    r.kind = gk::Ask_Kind::Message_Box;
    r.title = std::string(title);
    r.text = std::string(text);
    r.buttons = buttons;
    r.icon = icon;
    return gk::kit_ask(r);
}
} // namespace

// The lambdas capture nothing, so the slots hold no reference to a caller's data.
void Install_Message_Boxes() {
    Messages.error = [](std::string_view text) {
        box(text, "Error Message", gk::Box_Buttons::Ok, gk::Box_Icon::Exclamation);
    };
    Messages.info = [](std::string_view text) {
        box(text, "Information Message", gk::Box_Buttons::Ok, gk::Box_Icon::Information);
    };
    Messages.question = [](std::string_view text) {
        // Button 1 alone counts as yes; whatever else the kit answers becomes false.
        return box(text, "Question", gk::Box_Buttons::Yes_No, gk::Box_Icon::Question).button == 1;
    };
}

} // namespace lkrn_denscope

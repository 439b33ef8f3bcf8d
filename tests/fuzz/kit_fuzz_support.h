// What the harnesses of the windowed programs' readers share: the kit's questions answered
// without a window or a started program (message boxes by their first button, dialogs
// cancelled, programs not found), the record of them emptied for each input.
#pragma once

#include <cerrno>
#include <optional>

#include "gui-kit/kit_seam.h"

namespace lkrn_fuzz {

inline void answer_kit_quietly() {
    namespace kit = lkrn_gui_kit;
    kit::script_kit(
        [](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
            kit::Kit_Answer a;
            if (r.kind != kit::Ask_Kind::Message_Box) {
                a.cancelled = true;
                a.button = 2;
                a.error = ENOENT;
            }
            return a;
        },
        nullptr);
}

} // namespace lkrn_fuzz

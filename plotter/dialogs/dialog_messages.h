// The message loop of the plotter's semi-modeless dialogs.
#pragma once

#include <optional>
#include <string>

#include "gui-kit/winteracter.h"
#include "plotter/drawing/plot_canvas.h"

namespace lkrn_plotter::detail {

// The next message of dialog `dialog`; while it is open the main window may be exposed, and
// is repainted from its bitmap here; messages of other windows are passed over.
inline void wait_dialog_message(int dialog, int &itype, lkrn_winteracter::Win_Message &m) {
    for (;;) {
        lkrn_winteracter::WMessage(itype, m);
        if (m.win == 0 && itype == lkrn_winteracter::Expose) {
            Plot_Refresh();
            continue;
        }
        if (m.win == dialog)
            return;
    }
}

// A real field whose text reads as no number (a decimal comma, a letter, emptied): empty, so
// that the kit's -999 for it never reaches a result.
inline std::optional<float> read_real_field(int field) {
    float v = 0;
    lkrn_winteracter::WInfoError();
    lkrn_winteracter::WDialogGetReal(field, v);
    if (lkrn_winteracter::WInfoError() != 0)
        return std::nullopt;
    return v;
}

// The refusal of such a field, by its caption (a label's closing colon left off), as the
// control-file editor words it.
inline std::string unread_field_message(std::string caption) {
    while (!caption.empty() && (caption.back() == ' ' || caption.back() == ':'))
        caption.pop_back();
    return caption + ": a number is needed";
}

} // namespace lkrn_plotter::detail

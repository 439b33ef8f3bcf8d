// A modal section dialog: its handler takes every message until it closes the dialog.
#pragma once

#include <string>

#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

inline void Run_Dialog_Messages(bool (*handler)(int itype,
                                                const lkrn_winteracter::Win_Message &m)) {
    for (;;) {
        int itype = 0;
        lkrn_winteracter::Win_Message m;
        lkrn_winteracter::WMessage(itype, m);
        if (!handler(itype, m))
            return;
    }
}

// The control file reads names and labels as words: one emptied or with a blank or a tab
// inside would be read back as another, the values after it moved along the line.
inline bool Reads_As_One_Word(const std::string &text) {
    return !text.empty() && text.find_first_of(" \t") == std::string::npos;
}

// A field typed over with no number in it (a letter, emptied) is not taken
// as the value it held: the message names the field by its caption and what it needs, and the
// dialog stays current for the correction.
inline void Refuse_Unread_Field(int dialog, const std::string &caption,
                                const std::string &needed = "a number") {
    lkrn_gui_messages::Error_Message(caption + ": " + needed + " is needed");
    lkrn_winteracter::WDialogSelect(dialog);
}

} // namespace lkrn_vosil

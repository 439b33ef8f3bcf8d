// A modal section dialog: its handler takes every message until it closes the dialog.
#pragma once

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

} // namespace lkrn_vosil

// The First, Previous, Delete, Next and Last buttons of the Patterns and Phases dialogs.
#pragma once

namespace lkrn_vosil {

struct Navigation_Buttons {
    bool first = false, previous = false, remove = false, next = false, last = false;
};

// Item c of count shown (c 0: none).
inline Navigation_Buttons Navigation_Button_States(int c, int count) {
    if (c < 1)
        return {};
    return {c > 1, c > 1, true, c < count, c < count};
}

} // namespace lkrn_vosil

// The entries of the dialogs' lists that stand for model codes, from entry 1.
#pragma once

#include <array>
#include <cstddef>

namespace lkrn_vosil {

// The first entry of a list whose code is code; 0 when no entry has it.
template <std::size_t N> int List_Entry(const std::array<int, N> &code_of_entry, int code) {
    for (std::size_t k = 0; k < N; ++k)
        if (code_of_entry[k] == code)
            return static_cast<int>(k) + 1;
    return 0;
}

} // namespace lkrn_vosil

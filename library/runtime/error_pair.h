// The module error pair (flag and message) every library module keeps, and a guard
// that leaves a pair, or any other state, as it found it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>

#include "library/runtime/fixed_text.h"

namespace lkrn_error {

// Declared length of every module's message text.
inline constexpr std::size_t Message_Length = 150;

// Raises the pair: the message is cut at its declared length and kept without
// trailing blanks, as every text of the suite is stored.
inline void set_error_pair(bool &flag, std::string &mess, std::string_view text) {
    flag = true;
    mess.assign(lkrn_text::trim_right(text.substr(0, Message_Length)));
}

// Clears the pair: false and an empty message.
inline void clear_error_pair(bool &flag, std::string &mess) {
    flag = false;
    mess.clear();
}

// Saves the given objects on construction and puts them back on every way out of
// the scope, an exception included. For routines that must leave a caller's error
// pair (or lattice state) untouched while they call routines that set it.
template <class... T> class State_Guard {
public:
    explicit State_Guard(T &...state) : refs_(state...), saved_(state...) {}
    ~State_Guard() { refs_ = saved_; }
    State_Guard(const State_Guard &) = delete;
    State_Guard &operator=(const State_Guard &) = delete;

private:
    std::tuple<T &...> refs_;
    std::tuple<T...> saved_;
};

} // namespace lkrn_error

#pragma once
// Helpers of the annealing module, private to the folder.

#include "library/simulated_annealing/simulated_annealing.h"

#include <string>
#include <string_view>

namespace lkrn_simulated_annealing::detail {

void set_error(std::string_view text);
// The name in its 15 characters, blank-padded or cut.
std::string name15(std::string_view s);
// The name without leading blanks, cut or padded to n characters.
std::string name_left(std::string_view s, std::size_t n);
// A console line without trailing blanks.
void console(std::string_view line);
// A listing line without trailing blanks.
void listing(int unit, std::string_view line);

} // namespace lkrn_simulated_annealing::detail

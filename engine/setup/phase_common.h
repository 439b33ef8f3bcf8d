// Shared helpers of the phase side of the run set-up: the listing, summary
// and symmetry-file writes, the fatal stop and the index helpers.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/front_end/front_end.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_setup_phases::detail {

inline constexpr int Listing = 7;
inline constexpr int Summary = 8;
inline constexpr int Symmetry_File = 3;

inline std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

inline void out(int unit, std::string_view fmt, const lkrn_runtime::OutList &items) {
    lkrn_runtime::write_unit(unit, fmt, items);
}
inline void line(int unit, std::string_view text) {
    out(unit, "(a)", {text});
}
// Both units: the lines that characterise a phase go to the summary as well.
inline void both(std::string_view fmt, const lkrn_runtime::OutList &items) {
    out(Listing, fmt, items);
    out(Summary, fmt, items);
}

// Fatal input error: the front end reports it; the run ends here even when
// the installed role returns.
[[noreturn]] inline void stop(std::string_view text) {
    lkrn_front_end::Stop_Warning(text, 1);
    throw lkrn_runtime::Program_Stop(std::string(text), 1);
}

} // namespace lkrn_setup_phases::detail

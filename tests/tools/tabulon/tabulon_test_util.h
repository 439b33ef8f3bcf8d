// Runs tabulon_main, or one of its routines, in-process with units 5 and 6 on texts: the
// answers typed and the transcript written.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tools/tabulon/tabulon.h"

namespace tabulon_test {

// The transcript of a run fed with input; units 5 and 6 stay texts afterwards, each run
// opens them afresh.
inline std::string
run_with_input(const std::string &input,
               const std::function<void()> &routine = lkrn_tabulon::tabulon_main) {
    lkrn_runtime::open_text_unit(5, input);
    lkrn_runtime::open_text_unit(6);
    routine();
    return lkrn_runtime::unit_text(6).value_or("");
}

inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

inline int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace tabulon_test

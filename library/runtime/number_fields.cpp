#include "library/runtime/number_fields.h"

#include <algorithm>

#include "library/runtime/format.h"

namespace lkrn_runtime {

std::string first_non_number(std::string_view line, int n) {
    constexpr std::string_view Blanks = " \t";
    std::size_t at = 0;
    for (int k = 0; k <= n; ++k) {
        const std::size_t from = line.find_first_not_of(Blanks, at);
        if (from == std::string_view::npos)
            break;
        const std::size_t to = std::min(line.find_first_of(Blanks, from), line.size());
        const std::string_view word = line.substr(from, to - from);
        const bool looks = word.find_first_of("0123456789") != std::string_view::npos &&
                           word.find_first_not_of("0123456789.,+-eEdD") == std::string_view::npos;
        double v = 0.0;
        if ((k < n || looks) && !read_number_field(word, v))
            return std::string(word);
        at = to;
    }
    return {};
}

} // namespace lkrn_runtime

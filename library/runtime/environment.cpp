// Environment variables read through the C library, blank values taken as unset.
#include "library/runtime/environment.h"

#include <cstdlib>

#include "library/runtime/fixed_text.h"

namespace lkrn_runtime {

std::optional<std::string> get_environment(std::string_view name) {
    const std::string key(name);
    const char *v = key.empty() ? nullptr : std::getenv(key.c_str());
    if (!v || lkrn_text::len_trim(v) == 0)
        return std::nullopt;
    return std::string(v);
}

std::optional<std::string> suite_folder() {
    return get_environment("KESTRAND");
}

std::optional<std::string> home_folder() {
    return get_environment("HOME");
}

} // namespace lkrn_runtime

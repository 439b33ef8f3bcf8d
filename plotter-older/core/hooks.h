// The calls a lower folder makes up into a higher one, through a function the window installs
// once at start-up (a link the other way would close a cycle). One left empty is a fault of the
// program's assembly: it stops the program with the hook's name rather than do nothing.
#pragma once

#include <functional>
#include <string_view>
#include <utility>

namespace curvista_hooks {

// Stops the program: "Curvista: the hook NAME is not installed".
[[noreturn]] void missing(std::string_view name);

template <class R, class... P, class... A>
R call(std::string_view name, const std::function<R(P...)> &hook, A &&...args) {
    if (!hook)
        missing(name);
    return hook(std::forward<A>(args)...);
}

} // namespace curvista_hooks

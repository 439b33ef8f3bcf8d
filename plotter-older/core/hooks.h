// The older plotter's hooks up into its window: every one of them is needed, so an empty one
// stops the program naming it ("Curvista: the hook NAME is not installed").
#pragma once

#include <functional>
#include <string_view>
#include <utility>

#include "library/runtime/hooks.h"

namespace curvista_hooks {

template <class R, class... P, class... A>
R call(std::string_view name, const std::function<R(P...)> &hook, A &&...args) {
    return lkrn_runtime::call_hook("Curvista", name, hook, std::forward<A>(args)...);
}

} // namespace curvista_hooks

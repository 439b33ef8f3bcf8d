/*
 * Turns the name of an uninstalled hook into a stop exception, so control never returns normally.
 */
#include "plotter-older/core/hooks.h"

#include <string>

#include "library/runtime/program_stop.h"

namespace curvista_hooks {

void missing(std::string_view name) {
    throw lkrn_runtime::Program_Stop("Curvista: the hook " + std::string(name) +
                                     " is not installed");
}

} // namespace curvista_hooks

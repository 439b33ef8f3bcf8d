// The one exception that ends a run. Only main() catches it: it prints what
// was asked and returns the status; nothing below main() exits the process.
#pragma once

#include <stdexcept>
#include <string>

namespace lkrn_runtime {

struct Program_Stop : std::runtime_error {
    int status;
    explicit Program_Stop(const std::string &message, int status_ = 1)
        : std::runtime_error(message), status(status_) {}
};

} // namespace lkrn_runtime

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

// A line of an input longer than any text of the suite has (units.h: Max_Record_Length): the
// reader said so, naming the file and the line, and the run stops with status 1.
struct Record_Too_Long : Program_Stop {
    explicit Record_Too_Long(const std::string &message) : Program_Stop(message, 1) {}
};

} // namespace lkrn_runtime

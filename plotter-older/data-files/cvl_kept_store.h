// The store kept whole across a read.
#pragma once

#include <memory>

namespace curvista_data_files {

// The patterns held and what the readers and the dispatcher set beside them (counts, flags,
// texts, wavelengths, the readers' own switches), as they stand when it is made: restore()
// puts them back after a file that did not read, so that the plot and every pattern on it,
// the computed curves after the patterns included, are as they were.
class Kept_Store {
public:
    Kept_Store();
    ~Kept_Store();
    Kept_Store(const Kept_Store &) = delete;
    Kept_Store &operator=(const Kept_Store &) = delete;
    void restore() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace curvista_data_files

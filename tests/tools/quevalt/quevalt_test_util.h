// Runs quevalt in this process, in a scratch folder, on the structures of tests/data/quevalt.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/program_stop.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tools/quevalt/quevalt.h"

namespace quevalt_test {

// How many times a text stands in another.
inline int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

inline std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/quevalt/" + name;
}

// A structure of the fixtures with keyword lines after it, as code.lkf.
inline void structure(const std::string &fixture, const std::string &code,
                      const std::string &keywords = {}) {
    lkrn_test::write_file(code + ".lkf", lkrn_test::read_file(data(fixture)) + keywords);
}

struct Outcome {
    std::string console;
    bool stopped = false;
};

// The clock fixed, so that the CPU-time line reads 0.
inline Outcome run(const std::vector<std::string> &args) {
    lkrn_runtime::fix_cpu_time(1.25);
    Outcome r;
    testing::internal::CaptureStdout();
    try {
        lkrn_quevalt::quevalt_main(args);
    } catch (const lkrn_runtime::Program_Stop &) {
        r.stopped = true;
    }
    r.console = testing::internal::GetCapturedStdout();
    lkrn_runtime::fix_cpu_time(std::nullopt);
    return r;
}

inline bool has(const std::string &text, const std::string &part) {
    return text.find(part) != std::string::npos;
}

// The lines of a text from the first that starts with head, count of them.
inline std::vector<std::string> block(const std::string &text, const std::string &head,
                                      std::size_t count) {
    const std::vector<std::string> all = lkrn_test::lines_of(text);
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i].rfind(head, 0) == 0)
            return std::vector<std::string>(all.begin() + i,
                                            all.begin() + std::min(all.size(), i + count));
    return {};
}

} // namespace quevalt_test

// CPU seconds, for the bounds of tests that guard against a path gone slow: the work a process
// does is the same however many others run beside it, where a bound on the wall clock fails
// on a loaded machine.
#pragma once

#include <ctime>

#include <sys/resource.h>

namespace lkrn_test {

// Of this process, all its threads.
inline double cpu_seconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Of the child processes that have ended and been waited for.
inline double children_cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    auto seconds = [](const timeval &v) {
        return static_cast<double>(v.tv_sec) + 1e-6 * static_cast<double>(v.tv_usec);
    };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

} // namespace lkrn_test

// The calendar, processor-time and tick-count clocks with their fixed values for tests.
#include "library/runtime/clock.h"

#include <chrono>
#include <ctime>

namespace lkrn_runtime {
namespace {

// While one of these holds a value, its clock returns that value and does not read the system.
std::optional<Date_Time> fixed_date;
std::optional<double> fixed_cpu;
std::optional<Clock_Count> fixed_count;

} // namespace

Date_Time date_and_time() {
    if (fixed_date)
        return *fixed_date;
    const auto now = std::chrono::system_clock::now();
    // Seconds and milliseconds both come from this one reading, so they cannot disagree across a
    // second boundary.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    const std::time_t secs = static_cast<std::time_t>(ms.count() / 1000);
    std::tm local{};
    ::localtime_r(&secs, &local);
    Date_Time d;
    // The C library counts years from 1900 and months from 0.
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    // tm_gmtoff is in seconds, positive east of Greenwich: 3600 becomes 60 minutes.
    d.utc_offset_minutes = static_cast<int>(local.tm_gmtoff / 60);
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    d.second = local.tm_sec;
    d.millisecond = static_cast<int>(ms.count() % 1000);
    return d;
}

double cpu_time() {
    if (fixed_cpu)
        return *fixed_cpu;
    std::timespec ts{};
    // Falls back to the coarser standard clock when the process clock cannot be read.
    if (::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0)
        return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

Clock_Count system_clock() {
    if (fixed_count)
        return *fixed_count;
    using Tick = std::chrono::microseconds;
    const auto t =
        std::chrono::duration_cast<Tick>(std::chrono::steady_clock::now().time_since_epoch());
    // The rate is 1000000 ticks per second, so two counts 2500000 apart are 2.5 seconds apart.
    // Only differences mean anything, as the starting point is unspecified.
    return {static_cast<std::int64_t>(t.count()), static_cast<std::int64_t>(Tick::period::den)};
}

void fix_date_and_time(std::optional<Date_Time> value) {
    fixed_date = value;
}
void fix_cpu_time(std::optional<double> seconds) {
    fixed_cpu = seconds;
}
void fix_system_clock(std::optional<Clock_Count> value) {
    fixed_count = value;
}

} // namespace lkrn_runtime

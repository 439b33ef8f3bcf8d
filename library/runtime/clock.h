// Calendar date and time of day, processor time and a monotonic tick count: the run
// time's date_and_time, cpu_time and system_clock. Each can be fixed to a value so
// that tests see the same date, time stamps and run times on every run (clock.cpp).
#pragma once

#include <cstdint>
#include <optional>

namespace lkrn_runtime {

// The calendar as date_and_time returns it: year, month, day of month, difference
// of local time from universal time in minutes, hour, minute, second, millisecond.
struct Date_Time {
    int year = 0;
    int month = 0;
    int day = 0;
    int utc_offset_minutes = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// Local calendar date and time of day (or the fixed value).
Date_Time date_and_time();
// Processor time of the process in seconds (or the fixed value).
double cpu_time();

// Ticks of a clock that never goes back, and its ticks per second.
struct Clock_Count {
    std::int64_t count = 0;
    std::int64_t rate = 1;
};
Clock_Count system_clock();

// Test hooks: a value fixes what the clock returns until it is cleared with
// std::nullopt.
void fix_date_and_time(std::optional<Date_Time> value);
void fix_cpu_time(std::optional<double> seconds);
void fix_system_clock(std::optional<Clock_Count> value);

} // namespace lkrn_runtime

// The clocks against the C library's own calendar, and their fixed values.
#include "library/runtime/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace rt = lkrn_runtime;

// The reading is bracketed by two system clock readings in whole seconds, so it must lie between
// them however long the call takes.
TEST(Clock, CalendarAgreesWithTheCLibrary) {
    // std::time reads the coarse clock, which can lag a second behind at a boundary.
    const std::time_t before =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const rt::Date_Time d = rt::date_and_time();
    const std::time_t after =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    // A tm counts years from 1900 and months from 0, so March 2016 is stored as 116 and 2. timegm
    // takes the fields as universal time, which is why the offset is subtracted afterwards: 09:07
    // at an offset of 60 minutes is 08:07.
    std::tm t{};
    t.tm_year = d.year - 1900;
    t.tm_mon = d.month - 1;
    t.tm_mday = d.day;
    t.tm_hour = d.hour;
    t.tm_min = d.minute;
    t.tm_sec = d.second;
    // The local fields less the offset are universal time.
    const std::time_t utc = ::timegm(&t) - static_cast<std::time_t>(d.utc_offset_minutes) * 60;
    EXPECT_GE(utc, before);
    EXPECT_LE(utc, after);
    EXPECT_GE(d.millisecond, 0);
    EXPECT_LT(d.millisecond, 1000);
}

TEST(Clock, TicksNeverGoBackAndProcessorTimeGrows) {
    const rt::Clock_Count a = rt::system_clock();
    const double c0 = rt::cpu_time();
    // Being volatile, s must really be read and written on each pass, so the loop cannot be
    // optimised away and uses processor time.
    volatile double s = 0;
    for (int k = 0; k < 3000000; ++k)
        s = s + k * 1e-9;
    const rt::Clock_Count b = rt::system_clock();
    EXPECT_EQ(a.rate, b.rate);
    EXPECT_GT(a.rate, 0);
    // Two tick readings may be equal, but after the loop the processor time must have grown.
    EXPECT_GE(b.count, a.count);
    EXPECT_GT(rt::cpu_time(), c0);
}

TEST(Clock, FixedValuesHoldUntilCleared) {
    // The fourth value, 60, is the offset from universal time in minutes, and the last, 125, the
    // milliseconds.
    rt::Date_Time fixed{2016, 3, 5, 60, 9, 7, 2, 125};
    rt::fix_date_and_time(fixed);
    rt::fix_cpu_time(75.0);
    rt::fix_system_clock(rt::Clock_Count{75000, 1000});
    // A second pass shows that reading a fixed value does not use it up.
    for (int k = 0; k < 2; ++k) {
        const rt::Date_Time d = rt::date_and_time();
        EXPECT_EQ(d.year, 2016);
        EXPECT_EQ(d.day, 5);
        EXPECT_EQ(d.utc_offset_minutes, 60);
        EXPECT_EQ(d.millisecond, 125);
        EXPECT_EQ(rt::cpu_time(), 75.0);
        EXPECT_EQ(rt::system_clock().count, 75000);
        EXPECT_EQ(rt::system_clock().rate, 1000);
    }
    // The fixed values are shared by the whole process, so they are cleared here or later tests
    // would read them instead of the real clocks.
    rt::fix_date_and_time(std::nullopt);
    rt::fix_cpu_time(std::nullopt);
    rt::fix_system_clock(std::nullopt);
    EXPECT_GT(rt::date_and_time().year, 2016);
    EXPECT_NE(rt::system_clock().count, 75000);
}

/*
 * Times a run and seeds the random source. The start of the clock is kept in the Run_Clock shared
 * with the front end, so a kind 1 call has to come before the kind 2 call that measures from it.
 * The report goes out both as messages and as records on two output units. Seeding reads the
 * clocks itself and does not touch that shared state.
 */
#include "engine/front_end/run_clock.h"

#include <cstdint>
#include <string>

#include "engine/front_end/front_end.h"
#include "library/runtime/clock.h"
#include "library/runtime/format.h"
#include "library/runtime/random_source.h"
#include "library/runtime/units.h"

namespace lkrn_run_clock {

namespace {
// The run's listing and summary (front_end sees none of the engine's tables).
constexpr int Listing_Unit = 7;
constexpr int Summary_Unit = 8;
} // namespace

void Set_Random_Seed(std::span<const int> seed) {
    // The first element alone decides: {0, 55} also seeds from the clocks, and the 55 is not used.
    if (seed.empty() || seed[0] == 0) {
        // No seed asked: a different stream each run, from the clocks.
        const lkrn_runtime::Clock_Count c = lkrn_runtime::system_clock();
        const lkrn_runtime::Date_Time d = lkrn_runtime::date_and_time();
        // The mask keeps the low 31 bits, so the count fits a non-negative int. The second value
        // is the millisecond of the day: 01:02:03.004 gives 3723004.
        const int from_time[2] = {static_cast<int>(c.count & 0x7fffffff),
                                  ((d.hour * 60 + d.minute) * 60 + d.second) * 1000 +
                                      d.millisecond};
        lkrn_runtime::random_seed(from_time);
        return;
    }
    lkrn_runtime::random_seed(seed.subspan(0, seed.size() < 2 ? seed.size() : 2));
}

void Cpu_Time(int kind) {
    auto &clock = lkrn_front_end::Run_Clock;
    if (kind == 1) {
        const lkrn_runtime::Clock_Count c = lkrn_runtime::system_clock();
        clock.start_count = c.count;
        clock.rate = c.rate;
        return;
    }
    if (kind != 2)
        return;
    const lkrn_runtime::Date_Time d = lkrn_runtime::date_and_time();
    clock.Date_Values = {d.year, d.month,  d.day,    d.utc_offset_minutes,
                         d.hour, d.minute, d.second, d.millisecond};
    const lkrn_runtime::Clock_Count c = lkrn_runtime::system_clock();
    clock.last_count = c.count;
    // A monotonic clock runs on across midnight: no day correction.
    const std::int64_t rate = clock.rate > 0 ? clock.rate : 1;
    // The ticks are subtracted as integers and divided in double, so large counts lose nothing
    // before the narrowing to float. At 10000 ticks per second, 25000 ticks give 2.500 seconds.
    float t = static_cast<float>(static_cast<double>(c.count - clock.start_count) /
                                 static_cast<double>(rate));
    const std::string seconds =
        lkrn_runtime::write_fmt("(a,f10.3,a)", {"              CPU Time:", t, " seconds"});
    lkrn_front_end::Write_Message(" ");
    lkrn_front_end::Write_Message(" ");
    lkrn_front_end::Write_Message(seconds);
    for (int unit : {Listing_Unit, Summary_Unit}) {
        lkrn_runtime::write_record(unit, "");
        lkrn_runtime::write_record(unit, " ");
        lkrn_runtime::write_record(unit, seconds);
    }
    t = t / 60.0f;
    const std::string minutes =
        lkrn_runtime::write_fmt("(a,f10.3,a)", {"                       ", t, " minutes"});
    lkrn_front_end::Write_Message(minutes);
    lkrn_runtime::write_record(Listing_Unit, minutes);
    lkrn_runtime::write_record(Summary_Unit, minutes);
}

} // namespace lkrn_run_clock

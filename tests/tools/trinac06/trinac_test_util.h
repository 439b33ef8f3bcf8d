// Runs trinac06 and its steps on files written in a scratch folder, with the console on a
// text unit.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tools/trinac06/trinac06.h"

namespace trinac_test {

namespace rt = lkrn_runtime;
using lkrn_trinac::Trinac_Run;

inline constexpr int console = 61;
inline constexpr int keyboard = 62;

inline std::string data(const std::string &name) {
    return std::string(LATKERN_TEST_DATA) + "/trinac06/" + name;
}

inline void copy_data(const std::string &name, const std::string &as = {}) {
    std::filesystem::copy_file(data(name), as.empty() ? name : as,
                               std::filesystem::copy_options::overwrite_existing);
}

// The clock of every run stands still at 10:00:00 on 28/12/2026.
inline void fix_clock() {
    rt::Date_Time t;
    t.year = 2026;
    t.month = 12;
    t.day = 28;
    t.hour = 10;
    rt::fix_date_and_time(t);
}

struct Run_Result {
    int status = 0;
    std::string console;
};

// A whole run of trinac_main with the given arguments and keyboard text.
inline Run_Result run_main(Trinac_Run &run, const std::vector<std::string> &args,
                           const std::string &keys = {}) {
    fix_clock();
    rt::open_text_unit(console);
    rt::open_text_unit(keyboard, keys);
    run.console_unit = console;
    run.keyboard_unit = keyboard;
    Run_Result r;
    try {
        lkrn_trinac::trinac_main(args, run);
    } catch (const rt::Program_Stop &stop) {
        r.status = stop.status;
    }
    r.console = rt::unit_text(console).value_or("");
    rt::close_unit(console);
    rt::close_unit(keyboard);
    rt::fix_date_and_time(std::nullopt);
    return r;
}

inline Run_Result run_main(const std::vector<std::string> &args, const std::string &keys = {}) {
    Trinac_Run run;
    return run_main(run, args, keys);
}

// Opens the files of the input `name` (already in the folder), reads it and starts the first
// pass of the schedule, as a run does before its searches; the console is a text unit.
inline void prepare(Trinac_Run &run, const std::string &name) {
    fix_clock();
    rt::open_text_unit(console);
    run.console_unit = console;
    run.in.input_file_name = name;
    lkrn_trinac::Open_Run_Files(run);
    lkrn_trinac::Read_Indexing_Input(run);
    lkrn_trinac::Start_Schedule(run);
    ASSERT_TRUE(lkrn_trinac::Start_Pass(run));
}

// Closes the files of a prepared run; gives the console text.
inline std::string finish(Trinac_Run &) {
    std::string text = rt::unit_text(console).value_or("");
    for (int u : {console, lkrn_trinac::input_unit, lkrn_trinac::listing_unit,
                  lkrn_trinac::ordered_unit, lkrn_trinac::ucp_unit})
        rt::close_unit(u);
    rt::fix_date_and_time(std::nullopt);
    return text;
}

// Writes to the open listing a head line and `count` blocks "block 1" .. with their marks, as
// the reviews write them; fill(s) gives entry s of the store the rest.
template <class Fill> void write_blocks(Trinac_Run &run, int count, Fill fill) {
    run.listing_bytes = 0;
    lkrn_trinac::listing_line(run, "head");
    auto &st = run.store;
    st.solution_first_line[0] = run.listing_bytes;
    st.solution_count = count;
    for (int s = 0; s < count; ++s) {
        lkrn_trinac::listing_line(run, "");
        st.solution_first_line[s + 1] = run.listing_bytes;
        lkrn_trinac::listing_line(run, "block " + std::to_string(s + 1));
        st.solution_last_line[s] = run.listing_bytes;
        fill(s);
        lkrn_trinac::listing_separator(run);
    }
}

inline int count_of(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

// The lines of a text file.
inline std::vector<std::string> file_lines(const std::string &name) {
    std::vector<std::string> out;
    const std::string t = lkrn_test::read_file(name);
    std::size_t from = 0;
    while (from < t.size()) {
        std::size_t end = t.find('\n', from);
        if (end == std::string::npos)
            end = t.size();
        out.push_back(t.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

} // namespace trinac_test

/*
 * Sends each log text to two places, the file on disk and a window on screen, and builds the date
 * and time line. The two are independent: a failed open only skips the file. The window's handle
 * is shared state in curvista_params, kept from call to call.
 */
#include "plotter-older/core/log_file.h"

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"

namespace curvista_log {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;

void write_log_file(std::string_view text) {
    const int unit = rt::free_unit(60, 99);
    rt::Open_Options append;
    append.action = rt::Action::Write;
    append.position = rt::Position::Append;
    const bool open = unit > 0 && rt::open_unit(unit, cp::log_file, append) == 0;
    // The window is made again when it no longer exists, so it may be closed between calls.
    if (!curvista_seam::window_exists(cp::log_window))
        cp::log_window = curvista_seam::create_text_window("Log file:", 0.55f, 0.05f, 0.40f, 0.35f,
                                                           "courier", 8);
    // Trimming makes a text of blanks count as empty, so " " logs one empty line.
    const std::string_view t = lkrn_text::trim_right(text);
    auto line = [&](std::string_view s) {
        if (open)
            rt::write_record(unit, s);
        curvista_seam::text_window_line(cp::log_window, s);
    };
    if (t.empty()) {
        line("");
    } else if (t[0] == '>') {
        line("");
        line(t);
    } else {
        line(t);
    }
    if (open)
        rt::close_unit(unit);
    curvista_seam::set_foreground(cp::log_window);
}

std::string date_line() {
    const rt::Date_Time d = rt::date_and_time();
    // The i2.2 fields pad with zeros, so day 7 gives "07".
    return rt::write_fmt("(a,i2.2,a,i2.2,a,i4.4,a,a,i2.2,a,i2.2,a,i2.2)",
                         {" Date: ", d.day, "/", d.month, "/", d.year, "    ", " Time: ", d.hour,
                          ":", d.minute, ":", d.second});
}

} // namespace curvista_log

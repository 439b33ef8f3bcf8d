#include "plotter-older/programs/text_windows.h"

#include "gui-kit/realwin.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "plotter-older/core/seam.h"

namespace curvista_programs {

namespace rt = lkrn_runtime;

std::optional<std::string> read_typed_line(int window) {
    std::string typed;
    lkrn_realwin::read_scroll_line(window, typed);
    if (!curvista_seam::window_exists(window))
        return std::nullopt;
    if (typed.size() > 128)
        typed.resize(128);
    return typed;
}

void close_window(int &window) {
    if (window != 0 && curvista_seam::window_exists(window))
        curvista_seam::destroy_window(window);
    window = 0;
}

void show_file(int &window, std::string_view title, const std::array<float, 4> &place,
               const std::string &path) {
    close_window(window);
    window = curvista_seam::create_text_window(title, place[0], place[1], place[2], place[3]);
    const int unit = rt::free_unit();
    if (rt::open_unit(unit, path, {rt::Status::Old, rt::Action::Read}) != 0)
        return;
    for (std::string line; rt::read_record(unit, line) == 0;)
        curvista_seam::text_window_line(window, lkrn_text::trim_right(line));
    rt::close_unit(unit);
}

} // namespace curvista_programs

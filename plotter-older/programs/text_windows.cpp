#include "plotter-older/programs/text_windows.h"

#include "gui-kit/realwin.h"
#include "plotter-older/core/seam.h"

namespace curvista_programs {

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

} // namespace curvista_programs

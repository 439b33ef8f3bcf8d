// What a single-peak fit shows: the Info Window's text and the calculated curve in the plot.
#pragma once

#include <deque>
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

#include "gui-kit/kit_seam.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/wint_detail.h"
#include "gui-kit/winteracter.h"
#include "plotter/state/plot_state.h"
#include "tests/support/test_paths.h"

namespace lkrn_test_support {

// Copies the pattern `relative` of the test data into `folder` and queues the file dialog's
// answer that picks it, for the File menu's open command (40014).
inline void choose_data_file(std::deque<lkrn_gui_kit::Kit_Answer> &answers,
                             const std::string &relative, const std::filesystem::path &folder) {
    const std::filesystem::path from = std::string(LATKERN_TEST_DATA) + "/" + relative;
    const std::filesystem::path to = folder / from.filename();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    lkrn_gui_kit::Kit_Answer a;
    a.paths = {to.string()};
    a.path = a.paths[0];
    answers.push_back(a);
}

inline std::string info_window_text() {
    const int handle = lkrn_gui_messages::Info_Window_State.handle;
    if (handle < 0)
        return {};
    lkrn_winteracter::WindowSelect(handle);
    std::string text = lkrn_winteracter::WEditGetText();
    lkrn_winteracter::WindowSelect(0);
    return text;
}

// Some black pixel (the calculated curve's colour) within a few pixels of the point (x, y) of
// the last 2D plot, in the main window.
inline bool black_near(float x, float y) {
    const auto &s = lkrn_plotter::Plot_State;
    const QImage &im = lkrn_winteracter::detail::pane(0)->canvas();
    const int col = static_cast<int>(
        (0.15 + 0.7 * (x - s.DrawnXmin) / (s.DrawnXmax - s.DrawnXmin)) * im.width());
    const int row = static_cast<int>(
        im.height() - (0.15 + 0.7 * (y - s.DrawnYmin) / (s.DrawnYmax - s.DrawnYmin)) * im.height());
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -3; dy <= 3; ++dy)
            if (im.pixelColor(col + dx, row + dy) == QColor(0, 0, 0))
                return true;
    return false;
}

} // namespace lkrn_test_support

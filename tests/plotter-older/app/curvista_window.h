// The older plotter's main window in a test: opened as the program opens it, without its
// message loop.
#pragma once

#include <QApplication>
#include <QMainWindow>

#include "plotter-older/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"

namespace lkrn_test_support {

// The window once Qt has shown it; null when none is shown.
inline QMainWindow *open_curvista_window() {
    curvista_params::command_line_mode = true;
    curvista_app::rw_main();
    curvista_params::command_line_mode = false;
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = dynamic_cast<QMainWindow *>(w); m && m->isVisible())
            return m;
    return nullptr;
}

} // namespace lkrn_test_support

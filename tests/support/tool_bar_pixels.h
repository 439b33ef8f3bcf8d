// What a window's tool bars show, read from the window's own picture: the share of the band
// of their visible buttons whose pixels carry colour. Grey squares and blank buttons carry none.
#pragma once

#include <QAction>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QToolBar>

#include <algorithm>

namespace lkrn_test_support {

// The band the visible buttons of the window's tool bars cover, in the window's pixels.
inline QRect tool_bar_band(QMainWindow *window) {
    QRect band;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (bar->parentWidget() != window || !bar->isVisible())
            continue;
        for (QAction *a : bar->actions())
            if (QWidget *b = bar->widgetForAction(a); b && b->isVisible() && !a->isSeparator())
                band |= QRect(b->mapTo(window, QPoint(0, 0)), b->size());
    }
    return band;
}

inline double tool_bar_colour_share(QMainWindow *window) {
    const QRect band = tool_bar_band(window);
    if (band.isEmpty())
        return 0;
    const QImage shot = window->grab(band).toImage();
    long coloured = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            if (spread > 60)
                ++coloured;
        }
    return static_cast<double>(coloured) / (static_cast<double>(shot.width()) * shot.height());
}

} // namespace lkrn_test_support

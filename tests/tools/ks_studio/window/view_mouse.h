// A mouse event sent to a view as the left button makes it: pressed, released, or moved
// while the given buttons are held.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace lkrn_test_support {

inline void send_mouse(QWidget *view, QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(p), view->mapToGlobal(QPointF(p)),
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(view, &e);
}

} // namespace lkrn_test_support

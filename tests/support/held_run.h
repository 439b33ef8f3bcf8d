// Tests of what a window does while it waits on a program: the program is a script that runs
// until the test lets it end, so that "the wait ended before the run did" is judged by the
// order of events. A bound on the wall clock (a run of 3 s, a wait under 2.5 s) failed on a
// loaded machine, whose timers fire late. The script still ends by itself after a minute, so
// that a wait that does not end cannot hang the test: it then fails on the order.
#pragma once

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace lkrn_test_support {

// Shell text that waits until the file `release` exists (given as shell text, so that it may
// name a variable: "$KESTRAND/go"), then runs `then`.
inline std::string held_until(const std::string &release, const std::string &then) {
    return "i=0; while [ ! -e \"" + release + "\" ] && [ $i -lt 1200 ]; do sleep 0.05; " +
           "i=$((i + 1)); done; " + then;
}

// Lets a held script end.
inline void let_go(const std::string &release) {
    std::ofstream out(release);
}

// Runs the event loop until ready() holds or a minute passes; returns ready().
inline bool settle_until(const std::function<bool()> &ready) {
    QElapsedTimer t;
    t.start();
    while (!ready() && t.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ready();
}

} // namespace lkrn_test_support

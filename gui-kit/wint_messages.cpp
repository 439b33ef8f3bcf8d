// The message queue of the numbered-dialogs face: what windows and dialogs post, the fetch
// loop that waits on it, the timers, and which kinds of message are switched on. Below both
// the window and the dialog files, which post into it.
#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <deque>
#include <functional>
#include <map>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/wint_detail.h"

namespace lkrn_winteracter {

namespace kd = lkrn_gui_kit::detail;
namespace kit = lkrn_gui_kit;

namespace detail {
namespace {

struct Queue {
    std::deque<std::pair<int, Win_Message>> messages;
    QEventLoop *waiting = nullptr;
    bool moves = false, releases = false, fields = false, tabs = false, keys = false;
    bool presses = true;
};

Queue &queue() {
    static Queue q;
    return q;
}

// The running timers by their number.
std::map<int, QTimer *> &timers() {
    static std::map<int, QTimer *> t;
    return t;
}

void stop_timer(int id) {
    auto &t = timers();
    if (auto it = t.find(id); it != t.end()) {
        it->second->stop();
        it->second->deleteLater();
        t.erase(it);
    }
}

} // namespace

bool message_enabled(int itype) {
    const Queue &q = queue();
    switch (itype) {
    case MouseMove:
        return q.moves;
    case MouseButUp:
        return q.releases;
    case MouseButDown:
        return q.presses;
    case FieldChanged:
        return q.fields;
    case TabChanged:
        return q.tabs;
    case KeyDown:
        return q.keys;
    default:
        return true;
    }
}

namespace {
std::function<bool(int, const Win_Message &)> &wait_taker() {
    static std::function<bool(int, const Win_Message &)> f;
    return f;
}
} // namespace

void post(int itype, const Win_Message &message) {
    // A release is let through or not when it is fetched, as the system's queue does: a
    // click's release may come before the handler of its press has asked for releases.
    if (!message_enabled(itype) && itype != MouseButUp)
        return;
    if (wait_taker() && !kit::waited_program().empty()) {
        // Copied: the handler may start a program whose wait replaces the function.
        const auto take = wait_taker();
        bool taken = false;
        kit::kit_guard([&] { taken = take(itype, message); });
        if (taken)
            return;
    }
    Queue &q = queue();
    q.messages.emplace_back(itype, message);
    if (q.waiting)
        q.waiting->quit();
}

void reset_messages() {
    Queue &q = queue();
    q.messages.clear();
    q.moves = q.releases = q.fields = q.tabs = q.keys = false;
    q.presses = true;
    while (!timers().empty())
        stop_timer(timers().begin()->first);
}

} // namespace detail

namespace {

// Drops the releases at the front that nobody asked for by now.
void drop_unwanted(detail::Queue &q) {
    while (!q.messages.empty() && q.messages.front().first == MouseButUp && !q.releases)
        q.messages.pop_front();
}

} // namespace

void WMessage(int &itype, Win_Message &message) {
    auto &q = detail::queue();
    drop_unwanted(q);
    while (q.messages.empty()) {
        QEventLoop loop;
        // Put back on a stop's exception too, so that a later message quits no dead loop.
        const struct Restore {
            detail::Queue &q;
            QEventLoop *outer;
            ~Restore() { q.waiting = outer; }
        } restore{q, std::exchange(q.waiting, &loop)};
        const int r = kd::run_loop(loop);
        drop_unwanted(q);
        if (r != 0 && q.messages.empty()) {
            // The kit is ending the program (a stop in a handler): tell the caller to close.
            itype = CloseRequest;
            message = {};
            return;
        }
    }
    itype = q.messages.front().first;
    message = q.messages.front().second;
    q.messages.pop_front();
}

void WMessagePeek(int &itype, Win_Message &message) {
    QApplication::processEvents();
    auto &q = detail::queue();
    drop_unwanted(q);
    if (q.messages.empty()) {
        itype = 0;
        return;
    }
    itype = q.messages.front().first;
    message = q.messages.front().second;
    q.messages.pop_front();
}

void WMessageTimer(int msecs, int id, int repeat) {
    detail::stop_timer(id);
    if (msecs <= 0)
        return;
    auto *t = new QTimer();
    t->setSingleShot(repeat == 0);
    QObject::connect(t, &QTimer::timeout, [id] {
        Win_Message m;
        m.value1 = id;
        detail::post(TimeExpired, m);
    });
    detail::timers()[id] = t;
    t->start(msecs);
}

void WMessageLater(int msecs, std::function<void()> step) {
    QTimer::singleShot(std::max(0, msecs),
                       [step = std::move(step)] { lkrn_gui_kit::kit_guard(step); });
}

namespace {

std::function<bool(int, const Win_Message &)> &wait_ender() {
    static std::function<bool(int, const Win_Message &)> f;
    return f;
}

} // namespace

bool detail::queued_message_ends_wait() {
    for (const auto &[itype, m] : detail::queue().messages)
        if ((itype == CloseRequest && m.win == 0) || (wait_ender() && wait_ender()(itype, m)))
            return true;
    return false;
}

void WMessageEndsWait(std::function<bool(int itype, const Win_Message &message)> ends_wait) {
    wait_ender() = std::move(ends_wait);
}

void WMessageDuringWait(std::function<bool(int itype, const Win_Message &message)> take) {
    detail::wait_taker() = std::move(take);
}

void WMessagePost(int itype, const Win_Message &message) {
    detail::post(itype, message);
}

void WMessageEnable(int itype, int enable) {
    auto &q = detail::queue();
    const bool on = enable != 0;
    switch (itype) {
    case MouseMove:
        q.moves = on;
        break;
    case MouseButUp:
        q.releases = on;
        break;
    case MouseButDown:
        q.presses = on;
        break;
    case FieldChanged:
        q.fields = on;
        break;
    case TabChanged:
        q.tabs = on;
        break;
    case KeyDown:
        q.keys = on;
        break;
    default:
        break;
    }
}

namespace {
int last_common_exit = 0;
} // namespace

int detail::common_exit_button() {
    return last_common_exit;
}

void detail::set_common_exit_button(int button) {
    last_common_exit = button;
}

std::function<void()> &detail::before_main_window_closes() {
    static std::function<void()> f;
    return f;
}

} // namespace lkrn_winteracter

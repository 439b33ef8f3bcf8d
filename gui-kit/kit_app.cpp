#include "gui-kit/kit_app.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QFontMetrics>
#include <QLayout>
#include <QLocale>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui-kit/kit_detail.h"
#include "gui-kit/kit_seam.h"
#include "library/runtime/process.h"
#include "library/runtime/program_main.h"
#include "library/runtime/program_stop.h"

// Built with the leak checker, as the sanitized test tree builds the programs its tests start.
#if defined(__SANITIZE_ADDRESS__)
#define LATKERN_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define LATKERN_LEAK_CHECK 1
#endif
#endif
#ifndef LATKERN_LEAK_CHECK
#define LATKERN_LEAK_CHECK 0
#endif

namespace lkrn_gui_kit {
namespace {

std::optional<lkrn_runtime::Program_Stop> pending;

// QApplication keeps references to argc and argv for its whole life.
int app_argc = 0;
std::vector<std::string> app_args;
std::vector<char *> app_argv;

std::vector<QEventLoop *> &loops() {
    static std::vector<QEventLoop *> l;
    return l;
}

void close_all_windows() {
    for (QEventLoop *l : loops())
        l->exit(1);
    for (QWidget *w : QApplication::topLevelWidgets())
        w->close();
}

} // namespace

namespace detail {

int run_loop(QEventLoop &loop) {
    if (pending) {
        if (loops().empty())
            rethrow_pending_stop();
        return -1;
    }
    loops().push_back(&loop);
    const int r = loop.exec();
    std::erase(loops(), &loop);
    if (loops().empty())
        rethrow_pending_stop();
    return r;
}

const std::vector<std::string> &program_arguments() {
    return app_args;
}

namespace {
QRect free_area() {
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}
} // namespace

QSize largest_window() {
    const QRect free = free_area();
    return {std::max(1, free.width() - 2 * Frame_Border),
            std::max(1, free.height() - Title_Bar - Frame_Border)};
}

QSize opening_size(QWidget *dialog, QSize asked) {
    // Fields may have changed what they ask for since the layout last looked (rows put into
    // a grid): every layout of the dialog asks again.
    for (QLayout *l : dialog->findChildren<QLayout *>())
        l->invalidate();
    if (dialog->layout()) {
        dialog->layout()->invalidate();
        dialog->layout()->activate();
    }
    QSize want = dialog->sizeHint().expandedTo(dialog->minimumSizeHint());
    if (asked.isValid())
        want = want.expandedTo(asked);
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    want.setWidth(std::max(want.width(), title.horizontalAdvance(dialog->windowTitle()) +
                                             8 * title.averageCharWidth() + 3 * Title_Bar));
    return want.boundedTo(largest_window());
}

namespace {

// The point is the frame's, title bar included; but a window manager frames a new window
// around the client area that Qt placed at the point, so the title bar lands above it (off
// the screen at the top). Once the window is shown and its frame is known, the frame is
// moved to the point: watched for two seconds after each show, and left alone after a move
// by the user or the program.
class Frame_Keeper : public QObject {
public:
    Frame_Keeper(QWidget *window, QPoint at) : QObject(window), window_(window), at_(at) {
        window->installEventFilter(this);
        timer_.setInterval(50);
        connect(&timer_, &QTimer::timeout, this, [this] { check(); });
    }
    void place(QPoint at) {
        at_ = at;
        tries_ = 0;
        if (window_->isVisible())
            start();
    }

protected:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Show && tries_ == 0)
            start();
        return false;
    }

private:
    void start() {
        ticks_ = 0;
        timer_.start();
    }
    // Managers read a move of a framed window either as the frame's place (north-west
    // gravity) or as the client's: each try moves the client by what the frame is still
    // off the point, so that a second one corrects a manager that read the first otherwise.
    void check() {
        if (++ticks_ > 40 || tries_ > 2) {
            timer_.stop();
            return;
        }
        // The frame as the platform knows it now, and moves asked of it: the widget keeps the
        // margins it saw at the last move or resize, which may have come while the manager
        // was still building the frame; it then reports no frame at all, and a move of the
        // widget would put the title bar off the screen.
        QWindow *handle = window_->windowHandle();
        if (!handle)
            return;
        const QRect frame = handle->frameGeometry(), client = handle->geometry();
        if (frame == client)
            return; // not framed (yet, or never without a window manager)
        if (frame.topLeft() == at_) {
            timer_.stop();
            tries_ = 3;
            return;
        }
        if (tries_ < 2)
            handle->setPosition(client.topLeft() + (at_ - frame.topLeft()));
        ++tries_;
        ticks_ = 0;
    }
    QWidget *window_;
    QPoint at_;
    QTimer timer_;
    int ticks_ = 0;
    int tries_ = 0;
};

void keep_frame_at(QWidget *window, QPoint at) {
    for (QObject *c : window->children())
        if (auto *k = dynamic_cast<Frame_Keeper *>(c)) {
            k->place(at);
            return;
        }
    new Frame_Keeper(window, at);
}

} // namespace

void place_window(QWidget *window, QSize size, int x, int y) {
    const QRect free = free_area();
    const QSize client = size.boundedTo(largest_window()).expandedTo(QSize(1, 1));
    const int w = client.width() + 2 * Frame_Border, h = client.height() + Title_Bar + Frame_Border;
    const int left = x >= 0 ? x : free.left() + (free.width() - w) / 2;
    const int top = y >= 0 ? y : free.top() + (free.height() - h) / 2;
    window->resize(client);
    const QPoint frame(std::clamp(left, free.left(), std::max(free.left(), free.right() + 1 - w)),
                       std::clamp(top, free.top(), std::max(free.top(), free.bottom() + 1 - h)));
    window->move(frame);
    if (window->isWindow())
        keep_frame_at(window, frame);
}

void exit_loops(int status) {
    for (QEventLoop *l : loops())
        l->exit(status);
}

} // namespace detail

void kit_start(int argc, char **argv) {
    if (QApplication::instance())
        return;
    app_args.assign(argv, argv + argc);
    if (app_args.empty())
        app_args.push_back("latkern");
    for (auto &a : app_args)
        app_argv.push_back(a.data());
    app_argv.push_back(nullptr);
    app_argc = static_cast<int>(app_args.size());
#if LATKERN_LEAK_CHECK
    // Before the application's exit handlers, so that the leak check at exit runs after the
    // threads Qt stops in them have ended (the tests start these programs built so).
    std::atexit(lkrn_runtime::wait_for_ending_threads);
#endif
    new QApplication(app_argc, app_argv.data());
    // Qt takes the user's locale for the C library and for its widgets: under a decimal
    // comma the C library read "5.64" as 5, fields showed "0,30" where the suite writes and
    // reads "0.30", and a run's listing gave the system's reasons in words kstr's has not;
    // under a Latin-1 locale tolower made a UTF-8 "\xc3" another letter. The C library runs
    // as in the command-line programs, its characters UTF-8; numbers keep their point in
    // every window and file.
    std::setlocale(LC_ALL, "C");
    std::setlocale(LC_CTYPE, "C.UTF-8");
    QLocale::setDefault(QLocale::c());
}

int kit_main(int argc, char **argv, const std::function<int()> &body) {
    kit_start(argc, argv);
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return lkrn_runtime::Run_Program(args, [&] {
        try {
            return body();
        } catch (const lkrn_runtime::Program_Stop &stop) {
            pending.reset();
            for (QWidget *w : QApplication::topLevelWidgets())
                w->close();
            return stop.status != 0 ? stop.status : 1;
        }
    });
}

void kit_guard(const std::function<void()> &handler) {
    if (pending)
        return;
    try {
        handler();
    } catch (const lkrn_runtime::Program_Stop &stop) {
        pending = stop;
        close_all_windows();
    }
}

void rethrow_pending_stop() {
    if (pending) {
        const lkrn_runtime::Program_Stop stop = *pending;
        pending.reset();
        throw stop;
    }
}

bool stop_pending() {
    return pending.has_value();
}

namespace {

// A folder not made yet is made: the pictures went nowhere without a word.
void make_folder(const std::string &folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
}

} // namespace

int save_window_pictures(const std::string &folder, const std::string &name) {
    make_folder(folder);
    QApplication::processEvents();
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->width() < 2)
            continue;
        const QString file =
            QString::fromStdString(folder + "/" + name + "-") + QString::number(++n) + ".png";
        if (!w->grab().save(file))
            --n;
    }
    return n;
}

int save_dialog_picture(const std::string &folder, const std::string &name,
                        const std::function<void()> &open) {
    make_folder(folder);
    auto written = std::make_shared<int>(0);
    auto over = std::make_shared<bool>(false); // no dialog: never picture a later one
    QTimer::singleShot(100, [folder, name, written, over] {
        if (*over)
            return;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible()) {
                *written = d->grab().save(QString::fromStdString(folder + "/" + name + ".png"));
                d->reject();
                return;
            }
    });
    open();
    *over = true;
    return *written;
}

int pictures_main(int argc, char **argv, int needed,
                  const std::function<int(const std::vector<std::string> &arguments)> &body) {
    const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
    if (static_cast<int>(arguments.size()) < needed)
        return 2;
    return kit_main(argc, argv, [&] { return body(arguments); });
}

void answer_for_pictures(std::vector<std::string> paths) {
    auto left = std::make_shared<std::deque<std::string>>(paths.begin(), paths.end());
    script_kit(
        [left](const Kit_Request &r) -> std::optional<Kit_Answer> {
            Kit_Answer a;
            switch (r.kind) {
            case Ask_Kind::Open_File:
            case Ask_Kind::Save_File:
            case Ask_Kind::Select_Folder:
                if (left->empty())
                    return std::nullopt;
                a.path = left->front();
                a.paths = {a.path};
                left->pop_front();
                return a;
            case Ask_Kind::Message_Box:
                return a;
            default:
                return std::nullopt;
            }
        },
        [](const Kit_Request &) {});
}

void kit_update_windows() {
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int screen_width() {
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 1024;
}

int screen_height() {
    const QScreen *s = QGuiApplication::primaryScreen();
    return s ? s->geometry().height() : 768;
}

std::string elided(std::string text, double room,
                   const std::function<double(const std::string &)> &width) {
    if (width(text) <= room)
        return text;
    while (!text.empty()) {
        while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
            text.pop_back();
        if (!text.empty())
            text.pop_back();
        if (width(text + "...") <= room)
            break;
    }
    return text + "...";
}

namespace {

// The longest head of line (at least one character) that fits room, by the rule of wrapped.
std::size_t line_break(std::string_view line, double room,
                       const std::function<double(const std::string &)> &width) {
    std::size_t fits = 0;
    for (std::size_t n = 1; n <= line.size(); ++n) {
        if (n < line.size() && (static_cast<unsigned char>(line[n]) & 0xC0) == 0x80)
            continue;
        if (width(std::string(line.substr(0, n))) > room)
            break;
        fits = n;
    }
    if (fits == 0) {
        fits = 1;
        while (fits < line.size() && (static_cast<unsigned char>(line[fits]) & 0xC0) == 0x80)
            ++fits;
        return fits;
    }
    if (fits == line.size())
        return fits;
    // A blank just after the head fits as the break itself.
    if (line[fits] == ' ')
        return fits;
    if (const auto blank = line.substr(0, fits).find_last_of(' ');
        blank != std::string_view::npos && blank > 0)
        return blank;
    if (const auto slash = line.substr(0, fits).find_last_of('/');
        slash != std::string_view::npos && slash > 0)
        return slash + 1;
    return fits;
}

} // namespace

std::string wrapped(std::string_view text, double room,
                    const std::function<double(const std::string &)> &width) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        for (;;) {
            const std::size_t cut =
                width(std::string(line)) <= room ? line.size() : line_break(line, room, width);
            std::string_view piece = line.substr(0, cut);
            line.remove_prefix(cut);
            if (line.empty()) {
                out += piece;
                break;
            }
            // The blanks at a break go with it.
            while (!piece.empty() && piece.back() == ' ')
                piece.remove_suffix(1);
            while (!line.empty() && line.front() == ' ')
                line.remove_prefix(1);
            out += piece;
            if (line.empty())
                break;
            out += '\n';
        }
        if (end == text.size())
            break;
        out += '\n';
        start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    return out;
}

} // namespace lkrn_gui_kit

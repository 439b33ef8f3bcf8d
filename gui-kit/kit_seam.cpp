// Real dialogs through Qt, or the test's script.
#include "gui-kit/kit_seam.h"

#include <QApplication>
#include <QColorDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"

namespace lkrn_gui_kit {
namespace {

// All state of the seam, one for the process. requests grows only while script is set; browser and
// ends_wait are settings that script_kit and unscript_kit leave alone; waited is a stack with the
// innermost wait last.
struct Seam_State {
    Kit_Script script;
    std::function<void(const Kit_Request &)> on_unanswered;
    std::vector<Kit_Request> requests;
    std::vector<std::string> browser;
    std::function<bool()> ends_wait;
    std::vector<std::string> waited;
};

// Built at the first call, so a setter may run at any time, even before the QApplication exists.
Seam_State &seam() {
    static Seam_State s;
    return s;
}

const char *kind_name(Ask_Kind k) {
    switch (k) {
    case Ask_Kind::Message_Box:
        return "message box";
    case Ask_Kind::Open_File:
        return "open file";
    case Ask_Kind::Save_File:
        return "save file";
    case Ask_Kind::Select_Folder:
        return "select folder";
    case Ask_Kind::Colour:
        return "colour";
    case Ask_Kind::Font:
        return "font";
    case Ask_Kind::Help:
        return "help";
    case Ask_Kind::Process:
        return "process";
    case Ask_Kind::Print:
        return "print";
    }
    return "?";
}

// "PCR files|*.pcr;*.new|" as Qt writes it: "PCR files (*.pcr *.new)".
QString qt_filter(const std::string &filter) {
    // The closing bar leaves an empty last part: "PCR files", "*.pcr;*.new" and "". The loop takes
    // whole pairs only (i + 1 < 3 holds for 0, not for 2), so neither that part nor a label
    // without patterns becomes a filter.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        // Qt parts patterns by blanks; simplified() then folds the extra ones that "; " or a
        // closing ";" leaves.
        patterns.replace(';', ' ');
        out << parts[i].trimmed() + " (" + patterns.simplified() + ")";
    }
    return out.join(";;");
}

// The window a dialog belongs to, so that it comes above it: the active one, else (no window
// has the focus yet, as at a start under a window manager) the modal dialog or the first
// shown main window.
QWidget *parent_window() {
    if (QWidget *w = QApplication::activeWindow())
        return w;
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->inherits("QMainWindow"))
            return w;
    // With no parent the dialog still opens, as a window of its own.
    return nullptr;
}

// Why a program cannot start, as the system would say: not found, not executable, no folder.
int start_error(const Kit_Request &r, QString &program) {
    // An empty list leaves program untouched, so a caller may use program only when the result is
    // 0.
    if (r.arguments.empty())
        return ENOENT;
    program = QString::fromStdString(r.arguments.front());
    // A bare name is looked up in PATH and replaced by its full path; one with a slash is taken as
    // a path already. An empty result of the lookup means that nothing was found.
    if (!program.contains('/'))
        program = QStandardPaths::findExecutable(program);
    if (program.isEmpty())
        return ENOENT;
    const QFileInfo file(program);
    if (!file.exists())
        return ENOENT;
    // A folder usually has its execute bit set too, so isDir() must be asked as well.
    if (file.isDir() || !file.isExecutable())
        return EACCES;
    if (!r.working_folder.empty()) {
        const QFileInfo folder(QString::fromStdString(r.working_folder));
        if (!folder.isDir())
            return ENOENT;
        // For a folder the execute right is the right to enter it, which the child needs to start
        // there.
        if (!folder.isExecutable())
            return EACCES;
    }
    return 0;
}

Kit_Answer real_message_box(const Kit_Request &r) {
    QMessageBox box(parent_window());
    box.setWindowTitle(QString::fromStdString(r.title));
    // The box breaks its text only at blanks, and cuts a word wider than its label (a long
    // path): the text is broken here into lines that fit a room, and the label is made as
    // wide as the widest of them, so that the whole text shows.
    const QFontMetricsF metrics(box.font());
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Half the screen, at most 480: a screen 1920 wide gives 480, one 800 wide gives 400, and no
    // screen at all gives 480.
    const double room = std::min(screen ? screen->availableGeometry().width() / 2.0 : 512.0, 480.0);
    const auto width = [&](const std::string &line) {
        return metrics.horizontalAdvance(QString::fromStdString(line));
    };
    const std::string text = wrapped(r.text, room, width);
    double widest = 0;
    for (const QString &line : QString::fromStdString(text).split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Left to itself Qt guesses the format, and a message holding something like "<b>" could be
    // shown as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(QString::fromStdString(text));
    // Found by the name Qt gives the label inside the box; without a match the box still opens,
    // only without this width. A widest line of 301.2 gives 302 + 2 = 304, so that rounding cannot
    // cut it.
    if (auto *label = box.findChild<QLabel *>("qt_msgbox_label"))
        label->setMinimumWidth(static_cast<int>(std::ceil(widest)) + 2);
    switch (r.icon) {
    case Box_Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Box_Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Box_Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Box_Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case Box_Icon::None:
        break;
    }
    // The order of adding fixes the answer's number, wherever the desktop's style places the
    // buttons: for Yes_No_Cancel, Cancel has index 2 and answers 3.
    std::vector<QPushButton *> buttons;
    auto add = [&](QMessageBox::StandardButton b) { buttons.push_back(box.addButton(b)); };
    switch (r.buttons) {
    case Box_Buttons::Ok:
        add(QMessageBox::Ok);
        break;
    case Box_Buttons::Yes_No:
        add(QMessageBox::Yes);
        add(QMessageBox::No);
        break;
    case Box_Buttons::Ok_Cancel:
        add(QMessageBox::Ok);
        add(QMessageBox::Cancel);
        break;
    case Box_Buttons::Yes_No_Cancel:
        add(QMessageBox::Yes);
        add(QMessageBox::No);
        add(QMessageBox::Cancel);
        break;
    }
    // The first button is always the default.
    box.setDefaultButton(buttons.front());
    box.exec();
    Kit_Answer a;
    // Stands when clickedButton() matches none of the buttons.
    a.button = 1;
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == static_cast<QAbstractButton *>(buttons[i]))
            a.button = static_cast<int>(i) + 1;
    return a;
}

// Turns a request into the matching Qt dialog and returns when that is closed. The dialogs need a
// QApplication; Help and Process do not, as start_program has a way without one.
Kit_Answer real_ask(const Kit_Request &r) {
    Kit_Answer a;
    const QString title = QString::fromStdString(r.title);
    const QString initial = QString::fromStdString(std::string(lkrn_text::trim(r.initial)));
    switch (r.kind) {
    case Ask_Kind::Message_Box:
        return real_message_box(r);
    case Ask_Kind::Open_File:
    case Ask_Kind::Save_File: {
        // Bit 4 of the flags asks for several files, and counts for opening only; a save dialog
        // ignores it.
        if (r.kind == Ask_Kind::Open_File && (r.flags & 4) != 0) {
            const QStringList all =
                QFileDialog::getOpenFileNames(parent_window(), title, initial, qt_filter(r.filter));
            for (const QString &f : all)
                a.paths.push_back(f.toStdString());
            a.cancelled = a.paths.empty();
            if (!a.cancelled)
                a.path = a.paths.front();
            return a;
        }
        const QString f =
            r.kind == Ask_Kind::Open_File
                ? QFileDialog::getOpenFileName(parent_window(), title, initial, qt_filter(r.filter))
                : QFileDialog::getSaveFileName(parent_window(), title, initial,
                                               qt_filter(r.filter));
        // Qt gives an empty name when the dialog is closed without a choice.
        a.cancelled = f.isEmpty();
        a.path = f.toStdString();
        return a;
    }
    case Ask_Kind::Select_Folder: {
        const QString f = QFileDialog::getExistingDirectory(parent_window(), title, initial);
        a.cancelled = f.isEmpty();
        a.path = f.toStdString();
        return a;
    }
    case Ask_Kind::Colour: {
        // Red is the lowest byte: 33023 = 255 + 256 * 128 is red 255, green 128, blue 0. The
        // answer is packed the same way.
        const QColor c = QColorDialog::getColor(
            QColor(r.colour & 255, (r.colour >> 8) & 255, (r.colour >> 16) & 255), parent_window(),
            title);
        a.cancelled = !c.isValid();
        // 0 is black, a real choice, so a closed dialog needs a value outside the range.
        a.colour = a.cancelled ? -1 : c.red() + 256 * c.green() + 65536 * c.blue();
        return a;
    }
    case Ask_Kind::Font: {
        bool ok = false;
        // A request that leaves points at 0 starts at 10.
        QFont start(QString::fromStdString(r.font.typeface),
                    r.font.points > 0 ? r.font.points : 10);
        start.setBold(r.font.bold);
        start.setItalic(r.font.italic);
        const QFont f = QFontDialog::getFont(&ok, start, parent_window(), title);
        a.cancelled = !ok;
        // Copied first, so that a closed dialog returns the font it was given, and the colour,
        // which is not taken from the dialog, survives a choice.
        a.font = r.font;
        if (ok) {
            a.font.typeface = f.family().toStdString();
            a.font.points = f.pointSize();
            a.font.bold = f.bold();
            a.font.italic = f.italic();
            a.font.underline = f.underline();
            a.font.strikeout = f.strikeOut();
        }
        return a;
    }
    case Ask_Kind::Help:
    case Ask_Kind::Process:
        return start_program(r);
    case Ask_Kind::Print:
        // The dialog needs the printer it sets up: choose_printer shows it.
        a.cancelled = true;
        return a;
    }
    return a;
}

} // namespace

// For show_help_page("a.html") with no browser set, the result is: help "": "a.html" ["xdg-open"
// "a.html"] not waiting. The title is written even when empty; text, filter and initial only when
// filled.
std::string describe(const Kit_Request &r) {
    std::string s = kind_name(r.kind);
    s += " \"" + r.title + "\"";
    if (!r.text.empty())
        s += ": \"" + r.text + "\"";
    if (!r.filter.empty())
        s += " filter \"" + r.filter + "\"";
    if (!r.initial.empty())
        s += " initial \"" + r.initial + "\"";
    if (r.kind == Ask_Kind::Process || r.kind == Ask_Kind::Help) {
        s += " [";
        for (std::size_t i = 0; i < r.arguments.size(); ++i)
            s += (i ? " \"" : "\"") + r.arguments[i] + "\"";
        s += r.wait ? "] waiting" : "] not waiting";
        if (!r.working_folder.empty())
            s += " in \"" + r.working_folder + "\"";
    }
    return s;
}

Kit_Answer start_program(const Kit_Request &r) {
    Kit_Answer a;
    if (!QCoreApplication::instance()) {
        // No event loop to wait in (a program without windows): the process layer's own wait.
        const auto p = lkrn_runtime::run_process(
            r.arguments,
            r.output_file.empty() ? std::nullopt : std::optional<std::string_view>(r.output_file),
            r.wait,
            r.working_folder.empty() ? std::nullopt
                                     : std::optional<std::string_view>(r.working_folder));
        a.error = p.error;
        a.exit_status = p.exit_status;
        a.cancelled = p.error != 0;
        return a;
    }
    QString program;
    a.error = start_error(r, program);
    // Stays -1 unless a waited program ends normally: a failed start, a start without waiting, a
    // crash and an abandoned wait all leave it.
    a.exit_status = -1;
    if (a.error != 0) {
        a.cancelled = true;
        return a;
    }
    QStringList arguments;
    // From 1, as argument 0 is the program itself, already resolved by start_error.
    for (std::size_t i = 1; i < r.arguments.size(); ++i)
        arguments << QString::fromStdString(r.arguments[i]);
    // Nothing owns this object, so each way out below must delete it or leave it to deleteLater.
    auto *child = new QProcess();
    child->setProgram(program);
    child->setArguments(arguments);
    if (!r.working_folder.empty())
        child->setWorkingDirectory(QString::fromStdString(r.working_folder));
    // The child shares the terminal, as a program started from a shell does, unless the
    // caller keeps what it says.
    if (r.wait && !r.output_file.empty()) {
        // Merging sends standard error into the same file. A start without waiting never gets
        // here, so its output_file has no effect.
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->setStandardOutputFile(QString::fromStdString(r.output_file));
    } else {
        child->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    child->setInputChannelMode(QProcess::ForwardedInputChannel);
    if (!r.wait) {
        // Started detached (its parent is then the system's), so that it is reaped when it
        // ends and lives on when this program ends.
        const bool started = child->startDetached();
        // After startDetached the object no longer stands for the running program, so deleting it
        // does not end that program.
        delete child;
        if (!started) {
            a.error = ENOEXEC;
            a.cancelled = true;
        }
        return a;
    }
    child->start();
    // -1 sets no time limit. start_error found nothing wrong by now, so what fails here is the
    // start itself, for example a file with the execute bit that the system cannot load.
    if (!child->waitForStarted(-1)) {
        delete child;
        a.error = ENOEXEC;
        a.cancelled = true;
        return a;
    }
    QEventLoop loop;
    // With the loop as context, the connection ends when the loop does.
    QObject::connect(child, &QProcess::finished, &loop, [&loop] { loop.quit(); });
    QTimer ask;
    QObject::connect(&ask, &QTimer::timeout, &loop, [&loop] {
        // Looked up at each tick of 50 ms, so a function set or cleared during the wait counts
        // from the next tick on.
        const auto &ends = seam().ends_wait;
        if (ends && ends())
            loop.quit();
    });
    ask.start(50);
    // A quick program may have ended before finished was connected; no signal would then come to
    // end the loop.
    if (child->state() != QProcess::NotRunning) {
        auto &waited = seam().waited;
        waited.push_back(QFileInfo(program).fileName().toStdString());
        // The loop delivers clicks and timers, and one of them may start another waited program.
        // The inner wait returns before the outer one, so the last name is the right one to drop,
        // also when an exception leaves the block.
        const struct Pop {
            std::vector<std::string> &w;
            ~Pop() { w.pop_back(); }
        } pop{waited};
        loop.exec();
    }
    // The child's state decides, not what ended the loop: a program that ended just as the
    // interrupt came still counts as ended.
    if (child->state() != QProcess::NotRunning) {
        // Let go while it runs: the object stays until the program ends, as deleting it
        // would end the program.
        child->disconnect();
        // Must follow the disconnect above, which would remove this connection too.
        QObject::connect(child, &QProcess::finished, child, &QObject::deleteLater);
        a.abandoned = true;
        a.cancelled = true;
        return a;
    }
    // A crashed program has no exit code of its own, so -1 remains.
    if (child->exitStatus() == QProcess::NormalExit)
        a.exit_status = child->exitCode();
    delete child;
    return a;
}

void set_wait_interrupt(std::function<bool()> ends_wait) {
    seam().ends_wait = std::move(ends_wait);
}

std::string waited_program() {
    const auto &w = seam().waited;
    return w.empty() ? std::string() : w.back();
}

Kit_Answer kit_ask(const Kit_Request &request) {
    Seam_State &s = seam();
    if (!s.script)
        return real_ask(request);
    // Noted before the script runs, so a script that reads kit_requests() finds its own request
    // last, and unanswered requests are listed too.
    s.requests.push_back(request);
    if (auto a = s.script(request))
        return *a;
    if (s.on_unanswered)
        s.on_unanswered(request);
    Kit_Answer none;
    none.button = 2;
    none.cancelled = true;
    none.colour = -1;
    none.error = ENOENT;
    none.exit_status = -1;
    return none;
}

void script_kit(Kit_Script script, std::function<void(const Kit_Request &)> on_unanswered) {
    seam().script = std::move(script);
    seam().on_unanswered = std::move(on_unanswered);
    seam().requests.clear();
}

void unscript_kit() {
    seam().script = nullptr;
    seam().on_unanswered = nullptr;
    // A test must read kit_requests() before this call: the reference it holds shows the same
    // list, now empty.
    seam().requests.clear();
}

bool kit_scripted() {
    return static_cast<bool>(seam().script);
}

const std::vector<Kit_Request> &kit_requests() {
    return seam().requests;
}

void set_help_browser(const std::string &command) {
    seam().browser = lkrn_runtime::command_words(command);
}

namespace {

std::vector<std::string> browser_words() {
    // Never an empty list, which is why help_browser_program can take front().
    return seam().browser.empty() ? std::vector<std::string>{"xdg-open"} : seam().browser;
}

} // namespace

std::string help_browser_program() {
    return browser_words().front();
}

Kit_Answer show_help_page(const std::string &page) {
    Kit_Request r;
    r.kind = Ask_Kind::Help;
    r.text = page;
    // A copy, so adding the page does not change the browser setting.
    r.arguments = browser_words();
    r.arguments.push_back(page);
    r.wait = false;
    return kit_ask(r);
}

Kit_Answer run_keeping_reasons(const std::vector<std::string> &arguments,
                               std::vector<std::string> &reasons) {
    // Cleared before anything can fail, so a caller that reuses its list sees no reasons of an
    // earlier run.
    reasons.clear();
    // In the temporary folder, so that a job's folder holds only what the program writes
    // there: a name of this process's own.
    static int runs = 0;
    std::error_code ec;
    // Process 4321 gets ".latkern_run_4321_1.txt" for its first run. The number rises with each
    // run, so a run started during another's wait has its own file.
    const std::string said = (std::filesystem::temp_directory_path(ec) /
                              (".latkern_run_" + lkrn_runtime::int_text(::getpid()) + "_" +
                               lkrn_runtime::int_text(++runs) + ".txt"))
                                 .string();
    Kit_Request r;
    r.kind = Ask_Kind::Process;
    r.arguments = arguments;
    r.wait = true;
    r.output_file = said;
    const Kit_Answer a = kit_ask(r);
    // Opened as Old, so when no program wrote the file, as with a script that only answers,
    // opening fails and reasons stays empty. The same holds when no unit is free.
    if (const int unit = lkrn_runtime::free_unit(10, 99);
        unit > 0 && lkrn_runtime::open_unit(
                        unit, said, {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}) == 0) {
        // A nonzero result, the end of the file or an error, ends the reading.
        for (std::string line; lkrn_runtime::read_record(unit, line) == 0;)
            if (line.find("=>") != std::string::npos)
                reasons.emplace_back(lkrn_text::trim(line));
        lkrn_runtime::close_unit(unit);
    }
    // After the unit is closed. A file that was never written is no error here, and other failures
    // go into ec, so the answer is returned in any case.
    std::filesystem::remove(said, ec);
    return a;
}

namespace detail {

bool choose_printer(QPrinter &printer, const std::string &title) {
    // Asked here and not left to kit_ask alone, because a Kit_Request has no place for the printer
    // that the real dialog fills in.
    if (kit_scripted()) {
        Kit_Request r;
        r.kind = Ask_Kind::Print;
        r.title = title;
        const Kit_Answer a = kit_ask(r);
        // A script never reaches a real printer: its pages go to the file it names.
        if (a.cancelled || lkrn_text::trim(a.path).empty())
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(std::string(lkrn_text::trim(a.path))));
        return true;
    }
    QPrintDialog dialog(&printer, parent_window());
    dialog.setWindowTitle(QString::fromStdString(title));
    // The dialog works on the caller's printer, which holds the chosen settings once it is
    // accepted.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace detail

} // namespace lkrn_gui_kit

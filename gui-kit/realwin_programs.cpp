// The start and the loop of the records-and-callbacks face, and the programs it starts.
#include "gui-kit/realwin.h"

#include <QEventLoop>

#include <string>
#include <utility>
#include <vector>

#include "gui-kit/kit_app.h"
#include "gui-kit/realwin_detail.h"
#include "library/runtime/process.h"

namespace lkrn_realwin {

using namespace detail;

void initialize_realwin(int argc, char **argv) {
    static char name[] = "latkern";
    static char *fallback[] = {name, nullptr};
    kit::kit_start(argc > 0 ? argc : 1, argv ? argv : fallback);
}

void realwin_loop() {
    if (!win(st().main))
        return;
    QEventLoop loop;
    // A stop leaves run_loop by an exception: the pointer must not outlive the loop,
    // or the next main window that closes quits a dead loop.
    const struct Restore {
        QEventLoop *outer;
        ~Restore() { st().loop = outer; }
    } restore{std::exchange(st().loop, &loop)};
    kd::run_loop(loop);
}

// ---- Programs -----------------------------------------------------------------------------

int spawn(std::string_view command, bool wait) {
    const std::vector<std::string> words = lkrn_runtime::command_words(command);
    return spawn_arguments(words, wait);
}

int spawn_arguments(std::span<const std::string> arguments, bool wait) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Process;
    r.arguments.assign(arguments.begin(), arguments.end());
    r.wait = wait;
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.error != 0)
        return -1;
    return wait ? a.exit_status : 0;
}

} // namespace lkrn_realwin

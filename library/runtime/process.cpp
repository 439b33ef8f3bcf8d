/*
 * Starts child programs without a shell, and converts between command text and argument words. A
 * run first collects earlier children nobody waited for, then opens the output file, spawns, and
 * either records the child in a shared list or waits for its end. Failures to start come back as
 * error numbers in the result, apart from the child's own exit status or signal. The list has no
 * lock, so runs must not overlap between threads.
 */
#include "library/runtime/process.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace lkrn_runtime {

namespace {

// Opens a file that did not exist a moment ago: never one somebody left behind or a link.
int create_output(const std::string &file, int &fd) {
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return errno;
    // O_EXCL makes the open fail if the name has reappeared since the unlink.
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd < 0 ? errno : 0;
}

// Children started without waiting, reaped once they have ended.
std::vector<pid_t> &unwaited() {
    static std::vector<pid_t> pids;
    return pids;
}

void reap_ended() {
    auto &pids = unwaited();
    // waitpid gives 0 for a child still running, which stays listed for a later run; ECHILD means
    // there is no such child left to collect, so its entry goes too.
    std::erase_if(pids, [](pid_t p) {
        int status = 0;
        const pid_t r = ::waitpid(p, &status, WNOHANG);
        return r == p || (r < 0 && errno == ECHILD);
    });
}

bool bare_shell_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_./:=+,%@").find(c) != std::string_view::npos;
}

} // namespace

std::string shell_quoted(std::string_view word) {
    if (!word.empty() && std::all_of(word.begin(), word.end(), bare_shell_character))
        return std::string(word);
    // Within single quotes only the quote itself is special to a shell: it's becomes 'it'\''s'. An
    // empty word becomes '' so that it is not lost.
    std::string q = "'";
    for (char c : word) {
        if (c == '\'')
            q += "'\\''";
        else
            q += c;
    }
    q += '\'';
    return q;
}

std::vector<std::string> command_words(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    // Tells an empty quoted word, which counts, from a gap between words, which does not. Quotes
    // may join text, as a"b c"d gives the one word ab cd; an unclosed quote runs to the end of the
    // text.
    bool in_word = false;
    char quote = 0;
    for (char c : text) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            in_word = true;
        } else if (c == ' ' || c == '\t') {
            if (in_word)
                words.push_back(word);
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word)
        words.push_back(word);
    return words;
}

Process_Result run_process(std::span<const std::string> arguments,
                           std::optional<std::string_view> output_file, bool wait,
                           std::optional<std::string_view> working_folder) {
    reap_ended();
    Process_Result result;
    if (arguments.empty() || arguments[0].empty()) {
        result.error = ENOENT;
        return result;
    }
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    // The pointers borrow the callers' strings, which must stay unchanged until the spawn; the
    // null after them ends the list.
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    int fd = -1;
    if (output_file) {
        // Opened in the parent, so a failure is reported before any child exists, and a relative
        // name is taken from the parent's folder, not from working_folder.
        if (int e = create_output(std::string(*output_file), fd); e != 0) {
            result.error = e;
            return result;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The descriptor closes on exec, but its copy on standard output stays open in the child.
    if (fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    const std::string folder(working_folder.value_or(""));
    if (working_folder)
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    // posix_spawnp returns the error number itself rather than setting errno.
    const int e = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fd >= 0)
        ::close(fd);
    if (e != 0) {
        result.error = e;
        return result;
    }
    if (!wait) {
        unwaited().push_back(pid);
        return result;
    }
    int status = 0;
    // A signal may interrupt the wait before the child ends, so EINTR tries again.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error = errno;
            return result;
        }
    }
    if (WIFEXITED(status))
        result.exit_status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

namespace {

int thread_count() {
    std::error_code ec;
    int n = 0;
    for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
         it.increment(ec))
        ++n;
    // Counts the calling thread too; an unreadable folder gives 0, which ends the wait below at
    // once.
    return n;
}

} // namespace

// Looks about once a millisecond and stops when one thread is left, when the count has held for 20
// looks running, or after 1000 looks, so lasting threads do not block it.
void wait_for_ending_threads() {
    int last = thread_count(), steady = 0;
    for (int waited = 0; last > 1 && steady < 20 && waited < 1000; ++waited) {
        ::usleep(1000);
        const int now = thread_count();
        steady = now == last ? steady + 1 : 0;
        last = now;
    }
}

} // namespace lkrn_runtime

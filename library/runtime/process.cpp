#include "library/runtime/process.h"

#include <cerrno>
#include <fcntl.h>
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
    fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd < 0 ? errno : 0;
}

} // namespace

Process_Result run_process(std::span<const std::string> arguments,
                           std::optional<std::string_view> output_file, bool wait) {
    Process_Result result;
    if (arguments.empty() || arguments[0].empty()) {
        result.error = ENOENT;
        return result;
    }
    std::vector<char *> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string &a : arguments)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);

    int fd = -1;
    if (output_file) {
        if (int e = create_output(std::string(*output_file), fd); e != 0) {
            result.error = e;
            return result;
        }
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, fd, STDOUT_FILENO);
    pid_t pid = 0;
    const int e = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fd >= 0)
        ::close(fd);
    if (e != 0) {
        result.error = e;
        return result;
    }
    if (!wait)
        return result;
    int status = 0;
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

} // namespace lkrn_runtime

// Runs a program of the suite as a process: an argument list (no shell), its
// working directory, a text on standard input and extra environment entries;
// gives back the exit status and what it wrote on standard output.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/support/test_paths.h"

extern char **environ;

namespace lkrn_test {

struct Process_Result {
    int status = -1;
    std::string out;
};

// unprivileged: run as the user "nobody" when the tests run as root, so that file
// permissions hold for the program.
inline Process_Result run_process(const std::string &exe, const std::vector<std::string> &args,
                                  const std::filesystem::path &cwd, const std::string &input = {},
                                  const std::vector<std::string> &env_extra = {},
                                  bool unprivileged = false) {
    // Beside the working folder, not in it: a test may fill that one up.
    const std::filesystem::path in = cwd.string() + ".stdin", out = cwd.string() + ".stdout";
    write_file(in, input);
    // An extra entry replaces the inherited one of the same name.
    std::vector<std::string> env;
    auto name_of = [](const std::string &e) { return e.substr(0, e.find('=')); };
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        bool replaced = false;
        for (const std::string &x : env_extra)
            replaced = replaced || name_of(x) == name_of(entry);
        if (!replaced)
            env.push_back(entry);
    }
    env.insert(env.end(), env_extra.begin(), env_extra.end());
    std::vector<char *> argv{const_cast<char *>(exe.c_str())};
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (std::string &e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(126);
        const int fi = open(in.c_str(), O_RDONLY);
        const int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fi, 0);
        dup2(fo, 1);
        if (unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(125);
        execve(exe.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Process_Result r;
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    r.out = read_file(out);
    std::filesystem::remove(in);
    std::filesystem::remove(out);
    return r;
}

// A copy of the program exe in dir (a test's scratch folder) that the user "nobody" can run:
// the build itself may lie below a folder only root can enter. Empty when nobody cannot
// enter dir either.
inline std::string unprivileged_copy(const std::string &exe, const std::filesystem::path &dir) {
    namespace fs = std::filesystem;
    const fs::path bin = dir / "bin", copy = bin / fs::path(exe).filename();
    fs::create_directories(bin);
    fs::copy_file(exe, copy, fs::copy_options::overwrite_existing);
    const fs::perms run = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                          fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(bin, run);
    fs::permissions(copy, run);
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(2);
        _exit(access(copy.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    return WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0 ? copy.string() : std::string();
}

// The Python of Debian's reference packages, which the tests compare against.
inline const std::string Reference_Python = "/usr/bin/python3";

// Whether that Python imports every module of the list ("cctbx, spglib").
inline bool references_installed(const std::string &modules, const std::filesystem::path &cwd) {
    return std::filesystem::exists(Reference_Python) &&
           run_process(Reference_Python, {"-c", "import " + modules}, cwd).status == 0;
}

// A committed script of scripts/fixtures run by that Python with args, in cwd.
inline Process_Result run_fixture_script(const std::string &script, std::vector<std::string> args,
                                         const std::filesystem::path &cwd) {
    args.insert(args.begin(),
                (std::filesystem::path(LATKERN_TEST_DATA).parent_path().parent_path() /
                 "scripts/fixtures" / script)
                    .string());
    return run_process(Reference_Python, args, cwd);
}

// The blank-separated words of a line.
inline std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;)
        w.push_back(s);
    return w;
}

inline std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

} // namespace lkrn_test

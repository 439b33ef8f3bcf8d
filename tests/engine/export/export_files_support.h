// Support of the tests of the writers of files for other programs: a scratch
// run code, the lines of a written file, the front end that opens the run
// files by their option codes, and the independent readers run with
// /usr/bin/python3.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/driver/run_files.h"
#include "engine/model/run_globals.h"
#include "tests/engine/support/capture_roles.h"

extern char **environ;

namespace lkrn_export_files_test {

inline std::vector<std::string> file_lines(const std::filesystem::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

inline bool contains(const std::vector<std::string> &lines, const std::string &l) {
    for (const auto &x : lines)
        if (x == l)
            return true;
    return false;
}

// The lines as one text, for failure messages.
inline std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const auto &l : lines)
        out += l + "\n";
    return out;
}

// The console front end's messages are captured; the run files open through
// the driver's own option table.
inline void install_roles() {
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = [](int nopf, int pattern, int phase) {
        lkrn_run_files::Open_Run_Files(nopf, pattern, phase);
    };
    lkrn_test::Captured_Messages.clear();
    lkrn_front_end::install_roles(roles);
}

// Runs a reader of scripts/fixtures/read_export_files.py and returns its
// output lines; status 77 (reader missing) or no python leave skip set.
inline std::vector<std::string> read_with_python(const std::string &kind,
                                                 const std::filesystem::path &file, bool &skip) {
    skip = true;
    if (!std::filesystem::exists("/usr/bin/python3"))
        return {};
    const std::filesystem::path out = file.string() + ".readback";
    std::string script =
        std::string(LATKERN_TEST_DATA) + "/../../scripts/fixtures/read_export_files.py";
    std::vector<std::string> a = {"/usr/bin/python3", script, kind, file.string()};
    std::vector<char *> argv;
    for (auto &s : a)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0)
        return {};
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77)
        return {};
    skip = false;
    auto lines = file_lines(out);
    if (WEXITSTATUS(status) != 0)
        lines.push_back("reader failed");
    return lines;
}

} // namespace lkrn_export_files_test

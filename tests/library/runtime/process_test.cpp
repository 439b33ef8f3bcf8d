/*
 * Runs real programs through run_process and compares their exit status, error code and redirected
 * output with what was asked for. Output goes to files under the folder that scratch() provides,
 * and text_of reads them back byte for byte. The last two tests cover text handling: shell_quoted
 * makes a word that /bin/sh reads back unchanged, and command_words splits a command line into
 * words.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "library/runtime/process.h"

namespace {

namespace fs = std::filesystem;
using lkrn_runtime::run_process;

// The static folder is set up on the first call and removed at exit. The process id in its name
// keeps test programs running at the same time apart.
fs::path scratch() {
    static const struct Folder {
        fs::path path =
            fs::temp_directory_path() / ("latkern_process_" + std::to_string(::getpid()));
        ~Folder() {
            // The error_code overload keeps a failed removal from throwing out of the destructor.
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } folder;
    // Repeated on every call, because OutputReplacesALinkWithoutFollowingIt deletes the whole
    // folder when it ends.
    fs::create_directories(folder.path);
    return folder.path;
}

std::string text_of(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(Process, ArgumentsAreNeverSplit) {
    const fs::path out = scratch() / "out file.txt";
    // Blanks, quotes and shell characters reach the program as they are.
    const std::vector<std::string> args = {"echo", "a  b", "$(rm -rf x)", "'q'; ls", "*"};
    // echo joins its arguments with one blank, so the two blanks in "a  b" survive only if it
    // arrives as a single argument.
    const auto r = run_process(args, out.string());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(text_of(out), "a  b $(rm -rf x) 'q'; ls *\n");
    // The output file must be readable and writable by its owner and closed to everyone else.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Process, StatusAndFailures) {
    const std::vector<std::string> f = {"false"};
    const auto r = run_process(f);
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_FALSE(r.ok());
    const std::vector<std::string> missing = {"no-such-program-of-latkern"};
    EXPECT_EQ(run_process(missing).error, ENOENT);
    // An empty argument list reports the same error as a program that does not exist.
    EXPECT_EQ(run_process(std::vector<std::string>{}).error, ENOENT);
    const std::vector<std::string> echo = {"echo", "x"};
    EXPECT_NE(run_process(echo, (scratch() / "no dir" / "out").string()).error, 0);
    const std::vector<std::string> t = {"true"};
    // With false as the third argument the exit status stays -1, although the start itself
    // succeeded.
    const auto nowait = run_process(t, std::nullopt, false);
    EXPECT_EQ(nowait.error, 0);
    EXPECT_EQ(nowait.exit_status, -1);
}

TEST(Process, OutputReplacesALinkWithoutFollowingIt) {
    const fs::path d = scratch();
    const fs::path target = d / "target";
    { std::ofstream(target) << "keep\n"; }
    const fs::path link = d / "link";
    fs::remove(link);
    fs::create_symlink(target, link);
    const std::vector<std::string> echo = {"echo", "new"};
    EXPECT_TRUE(run_process(echo, link.string()).ok());
    // The link itself gives way to a regular file, so the file it pointed to keeps its text.
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(text_of(link), "new\n");
    EXPECT_EQ(text_of(target), "keep\n");
    fs::remove_all(d);
}

TEST(Process, WorkingFolder) {
    const fs::path d = scratch() / "work folder";
    fs::create_directories(d);
    const std::vector<std::string> pwd = {"pwd"};
    const fs::path out = scratch() / "pwd.txt";
    EXPECT_TRUE(run_process(pwd, out.string(), true, d.string()).ok());
    EXPECT_EQ(text_of(out), fs::canonical(d).string() + "\n");
    EXPECT_NE(run_process(pwd, out.string(), true, (d / "none").string()).error, 0);
}

TEST(Process, ShellQuotedWordsReadBackUnchanged) {
    // /bin/sh itself is the judge: each quoted word must come back as it was.
    const std::vector<std::string> words = {
        "plain",       "a b",        "",          "it's",      "$HOME", "*.pcr", "a\"b",
        "back\\slash", "x;rm -rf y", "tab\there", "new\nline", "`cmd`", "'",     "-dash"};
    // printf reuses its format for each operand, so every word comes back followed by a bar; the
    // empty word shows as a lone bar and cannot vanish unnoticed.
    std::string script = "printf '%s|'";
    for (const auto &w : words)
        script += " " + lkrn_runtime::shell_quoted(w);
    const fs::path out = scratch() / "sh.txt";
    const std::vector<std::string> sh = {"/bin/sh", "-c", script};
    ASSERT_TRUE(run_process(sh, out.string()).ok());
    std::string expect;
    for (const auto &w : words)
        expect += w + "|";
    EXPECT_EQ(text_of(out), expect);
    EXPECT_EQ(lkrn_runtime::shell_quoted("run1.pcr"), "run1.pcr");
    // The quote is closed, an escaped quote added and the quoting opened again.
    EXPECT_EQ(lkrn_runtime::shell_quoted("it's"), "'it'\\''s'");
}

// Quotes group and disappear, quotes of the other kind inside them stay, and "" gives an empty
// word. Backslashes, $ and ; remain ordinary characters.
TEST(Process, CommandWordsGroupQuotesOnce) {
    using V = std::vector<std::string>;
    const struct {
        const char *text;
        V words;
    } cases[] = {
        {"gedit", {"gedit"}},
        {"  xdg-open   file.pdf ", {"xdg-open", "file.pdf"}},
        {"\"/opt/My Editor/ed\" -n \"a b\"", {"/opt/My Editor/ed", "-n", "a b"}},
        {"ed 'x \"y\"' z", {"ed", "x \"y\"", "z"}},
        {"ed \"\"", {"ed", ""}},
        {"C:\\Prog\\ed.exe $HOME;ls", {"C:\\Prog\\ed.exe", "$HOME;ls"}},
        {"", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lkrn_runtime::command_words(c.text), c.words) << c.text;
}

} // namespace

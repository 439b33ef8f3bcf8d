// A windowed program of the suite as a process of its own on the tests' X server: started
// with an argument list (no shell), its window found by title and asked to close as a window
// manager asks (WM_DELETE_WINDOW), its exit status awaited. The kit's seam lives inside one
// process, so this covers only what needs no answer: start-up, the window, the close.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace lkrn_test_support {

class X_Program {
public:
    X_Program(const std::string &exe, const std::vector<std::string> &args,
              const std::filesystem::path &cwd) {
        std::vector<char *> argv{const_cast<char *>(exe.c_str())};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            if (chdir(cwd.c_str()) != 0)
                _exit(126);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        display_ = XOpenDisplay(nullptr);
    }
    X_Program(const X_Program &) = delete;
    X_Program &operator=(const X_Program &) = delete;
    ~X_Program() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (display_)
            XCloseDisplay(display_);
    }

    // Waits for a mapped window of that title; 0 when none came in time.
    Window wait_for_window(const std::string &title, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end && !exited()) {
            // A loaded server can refuse a connection for a while: ask again.
            if (!display_)
                display_ = XOpenDisplay(nullptr);
            if (display_)
                if (const Window w = find(DefaultRootWindow(display_), title))
                    return w;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }

    void request_close(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, w, False, NoEventMask, &e);
        XFlush(display_);
    }

    // The exit status, or none when the program is still running after the limit.
    std::optional<int> wait_for_exit(std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!exited() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return status_;
    }

    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    Display *display_ = nullptr;
    std::optional<int> status_;

    bool exited() {
        if (status_)
            return true;
        int ws = 0;
        if (pid_ > 0 && waitpid(pid_, &ws, WNOHANG) == pid_)
            status_ = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + WTERMSIG(ws);
        return status_.has_value();
    }

    Window find(Window w, const std::string &title) {
        XWindowAttributes a{};
        if (w != DefaultRootWindow(display_) && XGetWindowAttributes(display_, w, &a) &&
            a.map_state == IsViewable) {
            char *name = nullptr;
            if (XFetchName(display_, w, &name) && name) {
                const bool match = title == name;
                XFree(name);
                if (match)
                    return w;
            }
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (!XQueryTree(display_, w, &root, &parent, &children, &n))
            return 0;
        Window found = 0;
        for (unsigned i = 0; i < n && !found; ++i)
            found = find(children[i], title);
        if (children)
            XFree(children);
        return found;
    }
};

} // namespace lkrn_test_support

#include "xlib_macros_undone.h"

// The application under both faces: start-up, the handler boundary that turns the suite's
// stop exception into the program's exit status, and the nested loops of the kit
// (kit_app.cpp).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_gui_kit {

// Creates the application once, with the program's arguments (later calls do nothing).
void kit_start(int argc, char **argv);

// The body of main on the kit: runs body and returns its status; a stop exception that
// reaches it closes every window and gives its status (the message was shown already);
// then the shared end of every program (Run_Program): lost files named, status 1.
int kit_main(int argc, char **argv, const std::function<int()> &body);

// Runs a handler that Qt calls (a menu callback, a paint or mouse routine). The stop
// exception never crosses Qt's event loop: a stop inside the handler closes the windows
// and ends every kit loop, and the outermost loop throws it again once it has returned.
void kit_guard(const std::function<void()> &handler);
// Throws the stop caught by kit_guard, if any (the kit's loops call it when they end).
void rethrow_pending_stop();
bool stop_pending();

// Shows what a long handler (a refinement run) drew or wrote so far: Qt paints the windows,
// while clicks and keys wait, queued, until the handler returns.
void kit_update_windows();

// Pixels of the primary screen.
int screen_width();
int screen_height();

// Saves a picture of every visible top-level window as FOLDER/NAME-<n>.png (for review by
// eye); returns how many were written.
int save_window_pictures(const std::string &folder, const std::string &name);
// Runs open, which shows a modal dialog, saves a picture of that dialog as FOLDER/NAME.png
// once it is shown and closes it as cancelled; 1 when the picture was written.
int save_dialog_picture(const std::string &folder, const std::string &name,
                        const std::function<void()> &open);

// A text that must fit a room (a title too long for its window): itself when width gives it
// no more than room, else cut at its end by whole UTF-8 characters and ended by "...".
std::string elided(std::string text, double room,
                   const std::function<double(const std::string &)> &width);

// A text broken into lines that fit a room (a message box's): a carriage return (with or
// without a line feed) is a line end; a line that width gives more than room is broken at its
// last blank that fits, and a word longer than the room after its last "/" that fits, else
// after its last whole UTF-8 character that does. Nothing is dropped but the blanks a break
// replaces.
std::string wrapped(std::string_view text, double room,
                    const std::function<double(const std::string &)> &width);

// The main of a program that writes pictures for review: its arguments (the folder of the
// pictures first) go to body, whose status it returns; fewer than `needed` give status 2.
int pictures_main(int argc, char **argv, int needed,
                  const std::function<int(const std::vector<std::string> &arguments)> &body);
// Picture runs drive a program through its commands without anyone at the desk: every file
// or folder dialog takes the next of these paths (cancelled once none is left), every box its
// first button, and no program is started.
void answer_for_pictures(std::vector<std::string> paths);

// Colours of both faces: r + 256 g + 65536 b, each 0 to 255.
constexpr int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

} // namespace lkrn_gui_kit

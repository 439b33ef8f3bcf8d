/*
 * Opens the boxes that let the user stop a running refinement, and sends the request by replacing
 * the text of the stop-request file. The boxes that can stop the run first write a waiting line;
 * their button calls stop_refinement, which writes the stop line and closes the windows. Waiting
 * boxes serve window events and read the status between rounds. All of them share global handles,
 * where 0 means no window, and close resets a handle so that a loop watching it ends.
 */
#include "plotter-older/dialogs/stop_boxes.h"

#include <array>
#include <string>

#include "gui-kit/realwin.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/programs/refinement.h"

namespace curvista_dialogs {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;
namespace rt = lkrn_runtime;

namespace {

constexpr std::string_view Message = "Curvista message: ";
// The room the stop-request file's name needs after the suite folder, in the 256
// characters its path may hold.
constexpr std::size_t Path_Room = 256;

int stop_box = 0;
int question_box = 0;

// Takes the handle by reference and always zeroes it. Two handles may hold the same window: the
// first close destroys it, and the second finds no window and only clears its own handle.
void close(int &handle) {
    if (handle != 0 && rw::window_exists(handle))
        rw::destroy_window(handle);
    handle = 0;
}

// Serves the windows until the status file leaves the waiting state or the box is gone.
void wait_for_status(const int &box) {
    // The box comes by reference because a button's callback, run while events are served, may
    // zero the global handle; a copy would miss that. The status is read before each round, so a
    // status that has already changed ends the wait at once.
    while (curvista_programs::lecture_kestrand_tmp() == 0 && box != 0 && rw::window_exists(box))
        rw::serve_events(stop_poll_interval);
}

// Opens a window with one button bound to stop_refinement and returns its handle without waiting
// for an answer.
int open_box(std::string_view label, std::string_view title) {
    std::array<rw::Dialog_Item_Type, 1> items;
    rw::set_dialog_item(items[0], rw::Item_Kind::Button, label, nullptr, nullptr, 3);
    items[0].callback = stop_refinement;
    int window = 0;
    rw::dialog_box(items, title, false, &window);
    return window;
}

} // namespace

bool write_stop_request(std::string_view line) {
    std::string file = rt::stop_request_file();
    // A name without a slash is placed in the current folder; a longer path is used only if it
    // fits in Path_Room characters.
    if (file.find('/') == std::string::npos) {
        file = curvista_programs::in_current_folder(file);
    } else if (file.size() > Path_Room) {
        curvista_seam::message_box("The suite folder's path leaves no room for kestrand.tmp: " +
                                       file,
                                   Message, curvista_seam::MB_ICONEXCLAMATION);
        return false;
    }
    // Any result but 0 is a failure; the line goes out with a newline at its end.
    if (rt::replace_file_text(file, std::string(line) + "\n") != 0) {
        curvista_seam::message_box("The stop request file " + file + " could not be written",
                                   Message, curvista_seam::MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// Writes the waiting line first and opens no box if that fails. An earlier stop box is closed, so
// there is one at a time.
void stop_dialog_box() {
    if (!write_stop_request("WAITING COMMAND"))
        return;
    close(stop_box);
    close(box_owner_window);
    stop_box = open_box("Stop Kestrand refinement", "");
    box_owner_window = stop_box;
}

// The request goes first: if it cannot be written, the boxes stay open and the button can be
// pressed again.
void stop_refinement() {
    if (!write_stop_request("KESTRAND STOP REQUIRED"))
        return;
    close(hklrama_box);
    close(box_owner_window);
    close(wait_box);
    close(hklrama_window);
    close(stop_box);
    close(question_box);
}

void waiting_box() {
    close(wait_box);
    close(hklrama_window);
    std::array<rw::Dialog_Item_Type, 1> items;
    rw::set_dialog_item(items[0], rw::Item_Kind::Button, "Press button to continue", nullptr,
                        nullptr, 3);
    int window = 0;
    rw::dialog_box(items, "", false, &window);
    // One window under two handles. The wait must watch the global wait_box, since stop_refinement
    // and waiting_proc zero that and not the local window.
    wait_box = hklrama_window = window;
    wait_for_status(wait_box);
    close(wait_box);
    close(hklrama_window);
    close(hklrama_box);
    close(box_owner_window);
}

// Closes the waiting boxes without waiting; stop_box and question_box are left alone.
void waiting_proc() {
    close(hklrama_box);
    close(box_owner_window);
    close(wait_box);
    close(hklrama_window);
}

void stop_refinement_dialog_box() {
    if (!write_stop_request("WAITING COMMAND"))
        return;
    close(question_box);
    close(box_owner_window);
    std::array<rw::Dialog_Item_Type, 2> items;
    rw::set_dialog_item(items[0], rw::Item_Kind::Button, "YES", nullptr, nullptr, 3);
    // Only YES has a callback; NO writes no stop line.
    items[0].callback = stop_refinement;
    rw::set_dialog_item(items[1], rw::Item_Kind::Button, "NO", nullptr, nullptr, 4);
    int window = 0;
    rw::dialog_box(items, "Stop Kestrand refinement ?", false, &window);
    question_box = box_owner_window = window;
    wait_for_status(question_box);
    close(question_box);
    close(box_owner_window);
}

} // namespace curvista_dialogs

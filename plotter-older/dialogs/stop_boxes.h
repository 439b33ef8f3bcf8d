// The plotter's side of the stop request to a running GUI refinement (stop_boxes.cpp): the
// stop box, the stop question and the waiting box, which meet the refinement program only
// through the stop-request file kestrand.tmp.
#pragma once

#include <string_view>

namespace curvista_dialogs {

// Window handles of the transient boxes; 0 when none. The HKL panorama's stop box shares
// hklrama_box and its owner hklrama_window.
inline int box_owner_window = 0;
inline int hklrama_window = 0;
inline int wait_box = 0;
inline int hklrama_box = 0;

// Milliseconds between two reads of the status file while a box waits.
inline int stop_poll_interval = 500;

// Replaces the stop-request file by the one line; false, after a message, when it could not
// be written.
bool write_stop_request(std::string_view line);

// The modeless box with "Stop Kestrand refinement".
void stop_dialog_box();
// Its button and the question's YES: the stop line, then the boxes closed.
void stop_refinement();
// Waits, box shown, until the status file leaves the waiting state or the box is closed.
void waiting_box();
void waiting_proc();
// "Stop Kestrand refinement ?" with YES and NO; waits as the waiting box does.
void stop_refinement_dialog_box();

} // namespace curvista_dialogs

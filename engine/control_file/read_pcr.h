// Entry of the control-file reader: reads the run's control file (open on
// channel 1) into the engine tables. Success or failure is left in
// FindFMT_State (error code and message lines) and in the open-error flag.
#pragma once

#include <optional>

namespace lkrn_control_file {

// How a program that holds a control file without running it (the editor) reads one. The
// refinement passes none.
struct Reading_Profile {
    // Start values given after the reset of the run state, before the body is read.
    void (*start_values)() = nullptr;
    // The one-pattern layout asks the user for the data file's name when the model has none;
    // false: the name is what the caller put in the model, and nothing is asked.
    bool ask_data_file = true;
    // A missing or unreadable plot range after "Pattern to plot" fails the read; false: the
    // plot values stay as they were.
    bool plot_range_required = true;
    // A symmetry-mode phase gets "FIX xyz" in its name; false: the name stays as read.
    bool mark_mode_names = true;
    // The data, resolution and Laue files named must exist, and a resolution file is read;
    // false: the names are taken as they stand (a check of a text, not of its folder).
    bool named_files_checked = true;
    // A wavelength of 0 or less fails the read (no reflection has an angle); false: it is
    // kept, for the user to mend.
    bool wavelengths_checked = true;
};

void Read_Pcr(std::optional<int> mode = std::nullopt, const Reading_Profile *profile = nullptr);

} // namespace lkrn_control_file

// Opening a control file in the editor: the engine's reader with the editor's start values,
// its two openings and its reading profile. A bad file never ends the editor: every failure,
// a stop of the reader included, comes back as an error code and message lines, and the model
// keeps what was read before it.
#pragma once

#include <string>
#include <vector>

#include "engine/control_file/read_pcr.h"
#include "engine/front_end/front_end.h"

namespace lkrn_editor_read {

// The start values of an empty control file in the editor where they differ from the
// refinement's: one phase, one cycle, Eps 0.1, relaxation factors 1.0, Pcr 1, Ioc, Prf and
// Iabscor of every pattern, Jtyp of phase 1 in pattern 1, the bond-valence distance and the
// amplitude bound of every phase.
void Editor_Start_Values();
// The reset the shell calls before a read, an import, a new file or a close: the engine's
// reset of the run state, then the editor's start values.
void Reset_Editor_Model();
// The reset for a model no file gives (an import, a new file, a close): also without the
// file names and pattern flags of the file held before.
void Reset_Unread_Model();

// The Aut column of the file loaded (set for a new or imported model). A save writes it and
// applies the automatic constraints only when it is set: a file that gives its codes itself
// refines after a save as before. The model's own Aut stays set once a file is loaded, so that
// every code the editor adds gets a number.
inline bool File_Aut = true;
// What the editor's reader does apart from the refinement's: its start values, no question
// for the data file of a one-pattern file (Read_Control_File gives it the file code), an
// unreadable plot range left unread, the names of symmetry-mode phases kept as read.
const lkrn_control_file::Reading_Profile &Editor_Reading_Profile();

// The run files the editor's reader opens: option 1 the control file (the file code's .pcr
// on unit 1), 13 the pattern's resolution file; other options open nothing.
void Editor_Open_Run_Files(int nopf, int pattern, int phase);
// The editor's front-end roles with its openings.
lkrn_front_end::Front_End_Roles Editor_Front_End_Roles();

struct Read_Outcome {
    // The open-error pair (the control file or a resolution file could not be used): tested
    // first by the shell.
    bool open_error = false;
    std::string open_message;
    // The reader's error code (0: read; 100 with the stop's line when the reader stopped)
    // and its message lines.
    int error_code = 0;
    std::vector<std::string> messages;
    // A file read whole whose data files are not all there (the reader's line for the
    // first missing one): the model is loaded, as the refinement's window opens it.
    std::string missing_data_file;
};

// The shell's opening sequence for file_code (the path without ".pcr"): the reset, the
// opening by option 1, the reader with the editor's profile; the file is closed afterwards.
// A failed allocation is not caught: it goes on to the shell, which shows it and ends.
// With check_named_files false the data, resolution and Laue files named need not exist: the
// check of a saved text.
Read_Outcome Read_Control_File(const std::string &file_code, bool check_named_files = true);

} // namespace lkrn_editor_read

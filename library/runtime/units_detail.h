// Private to library/runtime/: one entry of the unit table (units.cpp) and the
// close of a write-then-replace unit (files.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/units.h"

namespace lkrn_runtime::detail {

struct Unit {
    std::FILE *f = nullptr;
    std::string name;
    Open_Options opt;
    bool is_std = false;     // preconnected standard stream: never closed or cut
    long pos = 0;            // byte offset of the next transfer
    bool last_write = false; // a record was written since the unit last moved
    bool last_dir_write = false;
    bool past_endfile = false; // an end of file was reported and not backed over
    bool open_record = false;  // the last record read had no line end
    bool cr_lines = false;     // lines end in lone carriage returns (old Mac text)
    std::string scratch;       // reused buffers of formatted writes
    std::vector<std::size_t> ends;
    std::string records[2]; // reused record buffers of formatted and list-directed reads
    // The buffer of getdelim, kept from record to record.
    struct Free {
        void operator()(char *p) const { std::free(p); }
    };
    std::unique_ptr<char, Free> line_buf;
    std::size_t line_cap = 0;
    // The first failed transfer: kept until the unit closes, which reports it.
    int first_error = 0;
    long error_record = 0;
    long record = 0;      // number of the last record read or written
    bool partial = false; // a record was begun by a write that did not end it
    // An in-memory unit's text (owned by its stream, text_units.cpp).
    std::string *text = nullptr;
    // Write-then-replace: the file that this unit's new file replaces on a clean close.
    std::string replace_target;
    long written_back = 0; // bytes of a replacing file already handed to the disk
    // A replacing unit that open_unit made for a rewritten file is lost only with records
    // that the system did not take (a refused transfer, as a format that failed, leaves
    // the rest of the file, as a file written in place keeps it); one of files.h is lost
    // with any error.
    bool lost_on_any_error = true;
    int system_error = 0; // the first error of the system (not of the run time's own codes)
};

// Test hooks: the next record written to a file, or the next close, fails with this
// system error (0: none pending).
inline int pending_write_failure = 0;
inline int pending_close_failure = 0;

// Keeps a unit's first error with the record where it happened; returns st.
inline int keep_error(Unit &u, int st) {
    if (st != 0 && st != IOSTAT_END && u.first_error == 0) {
        u.first_error = st;
        u.error_record = u.record + 1;
    }
    if (st > 0 && st < IOSTAT_OPTION_CONFLICT && u.system_error == 0)
        u.system_error = st;
    return st;
}

Unit *find_unit(int unit);
// Puts an opened unit into the table under its number.
void install_unit(int unit, Unit &&u);
int prepare(Unit &u, bool writing);
// Ends the last write: the file is flushed and cut after the last record written.
int finish_write(Unit &u);
// Closes the unit's file; status st so far; a write-then-replace unit then replaces its
// target (keep, no error) or is discarded. Returns the first error met.
int close_file(Unit &u, bool keep, int st);
// The close of a write-then-replace unit (files.cpp), its file already flushed.
int replace_on_close(Unit &u, bool keep, int st);

// Opens unit on a new file beside `file` that replaces it on a clean close (files.cpp).
// may_fall_back: a file that cannot be replaced so (a device, a link that leads nowhere,
// a file or a folder the user may not write) gives Cannot_Replace, for the caller to
// open it in place as before.
inline constexpr int Cannot_Replace = -1;
int open_replacing(int unit, std::string_view file, const Open_Options &opt, bool may_fall_back);

// The test seam of whole programs: the system error number in the environment variable
// LATKERN_WRITE_FAULT fails every write to a file (not a standard stream, not a text), as a
// full disk fails it; 0 when it is not set.
int file_write_fault(const Unit &u);

// The files of the units open for reading (not standard input), in unit order.
std::vector<std::string> files_open_for_reading();

} // namespace lkrn_runtime::detail

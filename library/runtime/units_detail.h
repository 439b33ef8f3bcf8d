// Private to library/runtime/: one entry of the unit table (units.cpp) and the
// close of a write-then-replace unit (files.cpp).
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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

} // namespace lkrn_runtime::detail

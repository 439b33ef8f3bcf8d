// Files by name: existence and size, copy, remove, rename, and write-then-replace, so
// that a failed write never leaves a half-written control file or listing (files.cpp).
// Every routine returns an iostat: 0, or a system error number (file_error_message tells it).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/clock.h"

namespace lkrn_runtime {

// Also declared in units.h: a name that the system knows (file or folder).
bool file_exists(std::string_view file);
// Whether two names are one file that is there (through links and folders alike): an
// output so named would replace the input it is made from.
bool same_file(std::string_view a, std::string_view b);
// A name whose lines can be read: not a folder, and readable by the user.
bool file_readable(std::string_view file);
// The size in bytes of a regular file; std::nullopt when there is none by that name.
std::optional<std::uintmax_t> file_size(std::string_view file);

// The local time at which a file (or folder) was last changed, year to second (the
// millisecond and the offset from universal time filled too); std::nullopt when there is
// nothing by that name.
std::optional<Date_Time> file_modification_time(std::string_view file);

// What tells one state of a file from another: its device and inode (a write-then-replace
// gives it a new one), its modification time in nanoseconds and its size.
struct File_Stamp {
    std::uint64_t device = 0, inode = 0;
    std::int64_t modified_ns = 0;
    std::uintmax_t size = 0;
    bool operator==(const File_Stamp &) const = default;
};
// std::nullopt when there is nothing by that name.
std::optional<File_Stamp> file_stamp(std::string_view file);

// The names (without folder) of the files of a folder (not its folders) that match a pattern such
// as "run1*.out" ("*" any text, "?" one character, "[...]" one of a set; case kept), sorted; a
// blank folder is the working folder. Empty when the folder cannot be read.
std::vector<std::string> files_matching(std::string_view folder, std::string_view pattern);

// The system's text for an error number these routines returned. Not iostat_message:
// system numbers overlap the run time's own codes (ENOENT is IOSTAT_OPEN), which would
// give the text of an unrelated earlier open failure.
std::string file_error_message(int error);

// Copies a regular file, replacing the target when it exists.
int copy_file(std::string_view from, std::string_view to);
// ENOENT when no such file exists.
int remove_file(std::string_view file);
// Copies a regular file through write-then-replace: a copy that fails (a full disk) leaves
// the old target as it was and is named by take_write_failures.
int copy_file_replacing(std::string_view from, std::string_view to);
// Renames a file, replacing the target when it exists.
int rename_file(std::string_view from, std::string_view to);

// Write-then-replace. Opens unit for formatted writing on a new file in the folder of
// `file`; the first record written is the first of the file. close_unit(unit) then
// replaces `file` by it in one rename, keeping the old file's name and permissions,
// but only when every write, the flush and the close succeeded; otherwise the new file
// is removed, the old one stays as it was and close_unit returns the first error.
// close_unit(unit, false) abandons the new file. Trailing blanks of the name are dropped.
int open_unit_replacing(int unit, std::string_view file);
// Write-then-replace for a file that each run extends (a record of runs): the new file
// starts as a copy of the old one and the unit writes after its last record, as an open to
// append would; close_unit then replaces the old file as above, so that a killed run or a
// full disk leaves the old records without a part of the run's. A file that is not there
// is created the same way; one that cannot be replaced so (a device, a folder the user may
// not write) is opened to append in place.
int open_unit_extending(int unit, std::string_view file);
// Closes a unit whose records must not take the place of what its file held (a run refused
// after it opened its outputs): a write-then-replace unit drops its new file and the old one
// stays as it was; a unit written in place closes as it stands. Returns close_unit's status.
int close_unit_abandoning(int unit);
// The same for a listing that reports the refusal: it is kept where it replaces no file (the
// first run of a code), and dropped where an earlier file would be lost.
int close_unit_keeping_earlier(int unit);
// Removes the new files that write-then-replace units of `file` left behind when their
// process was killed (a unit still writing holds its file and keeps it); returns how
// many were removed.
int remove_stale_replacements(std::string_view file);
// The same for every file a program names from one code: the code followed by '.', '_' or a
// digit ("run.out", "run_2.prf", "run1.kst"), in the code's folder.
int remove_stale_replacements_beside(std::string_view code);
// The whole text (records ended by line ends) written to `file` the same way.
int replace_file_text(std::string_view file, std::string_view text);

// The files whose units closed with an error since the list was last taken (units open
// for writing only), each with the close's status, so that a run can name every file it
// failed to write.
struct Write_Failure {
    std::string file;
    int iostat = 0;
    // The reason as it stood when the file failed: the text of an open failure is
    // overwritten by the next open that fails.
    std::string message;
};
std::vector<Write_Failure> take_write_failures();
// A result file that could not even be created (its folder unwritable, a folder of its name)
// joins the list, so that the run names it and ends with a failure status as for one that
// lost a record.
void note_write_failure(std::string_view file, int iostat);
// A program that writes a file of its own for another (a draft read back before it replaces
// the user's file) names the user's file in the list.
void rename_write_failures(std::string_view from, std::string_view to);
// Closes every unit but the preconnected ones, which are flushed, and those in keep.
void close_all_units(std::span<const int> keep = {});

// Test hooks, for any unit: the next record written, or the next close, fails with
// the given system error (an ENOSPC, say), as a full disk would make it fail.
void fail_next_write(int error);
void fail_next_close(int error);

} // namespace lkrn_runtime

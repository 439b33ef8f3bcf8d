// Numbered units: the run-time's table of open files. Units 5 and 6 are
// preconnected to standard input and output. Everything here is in units.cpp; units on
// texts are opened through text_units.h, write-then-replace units through files.h.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_runtime {

enum class Status { Old, New, Replace, Unknown, Scratch };
enum class Action { Read, Write, ReadWrite };
enum class Position { Rewind, Append, AsIs };
enum class Form { Formatted, UnformattedStream };

struct Open_Options {
    Status status = Status::Unknown;
    Action action = Action::ReadWrite;
    Position position = Position::Rewind;
    Form form = Form::Formatted;
    // In a program's run (program_main.h), a file rewritten from its first record (status
    // replace, unknown or old, written only; replace, read and written) goes to a new file
    // beside it that replaces it when the unit closes cleanly: a full disk or a killed run
    // leaves the old file whole. in_place writes the file itself, for a log that is read
    // as it grows.
    bool in_place = false;
};

// Returns an iostat: 0 on success, IOSTAT_OPEN when the file cannot be opened
// (iostat_message tells why), EISDIR for a directory. A unit already open is
// closed first. Trailing blanks of the file name are dropped.
int open_unit(int unit, std::string_view file, const Open_Options &opt = {});
// Closes the unit and returns its first error (unit_error below), else the close's own
// status; a unit that is not open closes with 0. keep = false deletes the file (status
// "delete"); a write-then-replace unit (files.h) then leaves the old file as it was.
int close_unit(int unit, bool keep = true);
bool unit_opened(int unit);
// The file a unit is connected to (for a write-then-replace unit, the file it replaces);
// std::nullopt for scratch and text units and units not open.
std::optional<std::string> unit_file(int unit);
bool file_exists(std::string_view file);
// A unit number from lo to hi that no file holds; -1 when none is free.
int free_unit(int lo = 1, int hi = 499);

// The number of the last record read or written on the unit (the record a write left
// open counts), so that messages can name the file and the line: 0 after an open or a
// rewind, one less after a backspace, the file's record count after an open to append;
// an end of file leaves it. std::nullopt for a unit that is not open.
std::optional<long> unit_record(int unit);
// Whether the last record read on the unit had no line end: the last line of a file that
// ends inside it (a copy or a transfer that stopped). False for a unit that is not open.
bool unit_record_unended(int unit);

int rewind_unit(int unit);
// Steps back one record; IOSTAT_BAD_OPTION on a stream unit or a preconnected one.
int backspace_unit(int unit);

// The longest record a read takes: more than any line of the suite's inputs (CIF text fields,
// a pattern of a million numbers on one line). A longer one (a device such as /dev/zero, a
// binary file) is said on standard output, naming the file and the line, and the read throws
// Record_Too_Long (program_stop.h), which ends the run with status 1.
inline constexpr std::size_t Max_Record_Length = std::size_t{1} << 24;

// Reads one record (without its line end, carriage returns before it dropped, and a UTF-8
// byte-order mark before the first record of a file dropped); a lone carriage return ends a
// record of a file whose first lines end so (old Mac text), and a Ctrl-Z that ends the file
// (DOS) is its end, no text;
// 0, IOSTAT_END or a positive error. Transfers on a unit that is not open give
// IOSTAT_BAD_UNIT: no file is opened behind the caller's back. Once the end of
// file was reported, reads give IOSTAT_END again and a write is refused with
// IOSTAT_OPTION_CONFLICT (it then leaves the unit at the end, as a backspace).
int read_record(int unit, std::string &record);
// Writes one record; the file ends after the last record written.
int write_record(int unit, std::string_view record);

// Formatted write of items to a unit: every record the format produces. A format
// that fails (format.h) writes nothing and gives IOSTAT_FORMAT.
int write_unit(int unit, std::string_view fmt, const OutList &items);

// The elements of an array under one format, as write_unit writes them listed as items:
// the same records, byte for byte (write_values_append). Records reach the file as they
// are made, unless some value could still fail the format: such a write, as every
// write_unit, writes nothing when it fails.
int write_unit_values(int unit, std::string_view fmt, std::span<const float> values);
int write_unit_values(int unit, std::string_view fmt, std::span<const double> values);
int write_unit_values(int unit, std::string_view fmt, std::span<const int> values);

// Writes that do not end the record, for prompts answered on the same line: the next
// write on the unit continues the record; a read, rewind, backspace or close of the
// unit ends it first (a read on another unit does not, so a prompt on unit 6 and its
// reply from unit 5 leave the console line open). On standard output the text shows
// at once, and a read from standard input shows a pending prompt first.
int write_no_advance(int unit, std::string_view text);
// The formatted form: the last record that the format produces is left open.
int write_unit_no_advance(int unit, std::string_view fmt, const OutList &items);
// Sends what the unit holds to its file; returns the unit's first error, if any.
int flush_unit(int unit);

// A unit keeps the first failed transfer (a full disk, a write refused, a format that
// failed) with the number of the record it was to be; close_unit and flush_unit
// return it, so that no lost record goes unreported.
struct Unit_Error {
    int iostat = 0;
    long record = 0;
};
// The unit's first error; std::nullopt when it has none or is not open.
std::optional<Unit_Error> unit_error(int unit);
// Formatted read from a unit: "/" and reversion move on to the next record; a comma
// ends a numeric or logical field (reads of texts keep it as a character of the field).
int read_fmt_unit(int unit, std::string_view fmt, InList targets);
int read_fmt_unit(int unit, std::string_view fmt, std::span<const In> targets);
// List-directed read from a unit, continuing onto further records when items are missing.
// A slash ends the read, leaving the later targets as they were; the rest of the
// record is skipped either way.
int read_list_unit(int unit, InList targets);
int read_list_unit(int unit, std::span<const In> targets);
// As read_list_unit, for data that must fill every target (the counts of a pattern): a slash
// before the last target, or a fraction, is refused as read_list_all refuses it.
int read_list_unit_all(int unit, InList targets);
int read_list_unit_all(int unit, std::span<const In> targets);

} // namespace lkrn_runtime

// The data records of the control file as the writer writes them: every number is written so
// that the reader reads it again. A single-precision value of seven figures or fewer, as typed,
// shows those figures in a field of more, not the binary's digits beyond single precision (a
// DIFC of 22591.86 stays 22591.860, not 22591.859). A value that fits its field keeps the
// field's layout; one that does not (asterisks, or no blank left before it) gets a field just
// wide enough, with one blank before it; the reader takes its fields by blanks, not by columns.
// A value that no field can hold (NaN, an infinity), or a record widened past the 512 columns
// the reader takes, refuses the record: nothing of it is written, and the first refusal of a
// write is kept for the writer, which leaves the control file as it was.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "library/runtime/format.h"

namespace lkrn_pcr_records {

// The columns of a line the control-file reader takes.
inline constexpr std::size_t Record_Length = 512;

// Set by the editor's save, which writes what the model holds: a real gets the decimals it
// needs to be read back as the same value (a value read as 0.020833 is not written as
// 0.02083), its field widened by as many columns; the refinement's write-back keeps the
// layout's decimals, but for a value of a five- or six-decimal field that they would cut to
// one or two significant figures, which gets three, and for a codeword (see Write_Record),
// which gets the digits that read it back. The Irf of a profile-matching phase is written
// as held: the write-back sets it to 2, having just written the reflection file that Irf 2 reads.
inline bool Editor_Save = false;

// The first record refused since Clear_Refusal: the value as written and where it stood.
struct Refusal {
    bool refused = false;
    std::string value;  // "NaN", "Infinity" ...
    std::string field;  // the word of the heading above the record, or the field's number
    std::string record; // the record's first columns
};
inline Refusal First_Refusal;
void Clear_Refusal();
// " => <field> = <value> in the record "<record>" cannot be written back"
std::string Refusal_Text(const Refusal &r);

// Writes the records of items under fmt (a format text of the runtime) to unit, as
// lkrn_runtime::write_unit does, with the fields made readable as above. Records that begin
// with "!" are comments: the reader skips them, so their fields are written as they come. The
// last comment written is the heading whose words name the fields of a refused record.
void Write_Record(int unit, std::string_view fmt, const lkrn_runtime::OutList &items);
// As above, the items at the places given (from 0) being codewords: a codeword is written with
// the digits that read it back, whatever its field's decimals, as one of a field of two
// decimals or fewer always is (the layout of codewords only).
void Write_Record(int unit, std::string_view fmt, const lkrn_runtime::OutList &items,
                  const std::vector<int> &codewords);
// A comment or text record, written as it is; a comment becomes the heading of what follows.
void Write_Text(int unit, std::string_view text);

} // namespace lkrn_pcr_records

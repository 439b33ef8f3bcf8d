// In-memory units: a unit opened on a text, read and written like a file, whose text
// can be taken at any time (text_units.cpp). Listings are built and compared through
// them; a section can be built before it is written to its file.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lkrn_runtime {

// Opens unit on a copy of text (records ended by line ends), positioned at its start
// for reading and writing; a unit already open is closed first. Every transfer of
// units.h works on it; close_unit drops the text. Returns an iostat.
int open_text_unit(int unit, std::string_view text = {});
// The text the unit holds now, each record ended by a line end (a record left open by
// a write that did not end it, without one); std::nullopt for a unit that is no text unit.
std::optional<std::string> unit_text(int unit);

} // namespace lkrn_runtime

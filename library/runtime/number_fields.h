// The number fields of a free-format line as written (number_fields.cpp): readers that take
// words for numbers the lenient way ("e5" and "." as 0, "1.2.3" as 1.23, a stop at "1,5")
// ask here which word is no number, so that they refuse the line naming it.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_runtime {

// The first of the first n blank-separated words of line that is no number as written
// (read_number_field, format.h), or the word after them when it looks like a number that is
// none ("1,5", "0.2x000"; a keyword such as VARY ends the numbers as before); empty when there
// is none.
std::string first_non_number(std::string_view line, int n);

// A header real written with a decimal comma ("1,5406", "-0,5E-2", as an export under a
// European locale writes it), trimmed and with its comma made a point: read free-format it
// would be the digits before the comma. Any other text comes back as it stands.
std::string decimal_point_real(std::string_view text);

// The text of an XML element's numbers as blank-separated words: a tab, carriage return or
// line feed between them is XML white space, as a blank. Trimmed.
std::string xml_blank_separated(std::string_view text);

} // namespace lkrn_runtime

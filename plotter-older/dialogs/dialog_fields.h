// What the small dialogs share: the reading of a typed number, the log, the message box and
// the pattern label (dialog_fields.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plotter-older/core/seam.h"

namespace curvista_dialogs::detail {

// One value in free format; an empty field reads as blank_text first. Empty when it does not
// read, holds a decimal comma ("2,5") or is beyond the reals ("1 2" reads 1).
std::optional<float> read_real(std::string_view field, std::string_view blank_text);
std::optional<int> read_integer(std::string_view field, std::string_view blank_text);

// An edit field with a spin over low..high, holding text.
curvista_seam::Dialog_Item spin_field(std::string &text, double low, double high, double step,
                                      int decimals, int width);

// An item at (x, y) in dialog units.
curvista_seam::Dialog_Item placed(curvista_seam::Item_Kind kind, std::string text, int x, int y,
                                  int width, int *value = nullptr, int id = 0);

// A log line without its trailing blanks, when the log is on.
void log(std::string_view line);
// A plain box under "Curvista message: ".
void message(std::string_view text);
// 18 blanks, the name and the value in F10.4: the shift and offset log lines.
std::string value_line(std::string_view name, float value);

// The pattern's number in I3, "- " and its name without folder or trailing blanks.
std::string pattern_label(int k);
// A number in the dialogs' text form (transf_variable_text_formate), without blanks.
std::string shown(float v);
// The text cut or padded to n characters.
std::string fixed(std::string_view text, std::size_t n);

} // namespace curvista_dialogs::detail

// Helpers shared by the pattern readers and the writer; not part of the module's interface.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "library/diffraction_patterns/diffraction_patterns.h"

namespace lkrn_patterns::detail {

// The module's one setter of the error pair (cut at 150 characters).
void set_error(std::string_view text);
// The message followed by where()'s location. Past 150 characters the folder is shortened
// from its front ("..."), so that the message and the file's line stay whole.
void set_error(std::string_view message, std::string_view location);
// The text cut to width, trailing blanks removed: how the record keeps its fixed texts.
std::string cut(std::string_view text, std::size_t width);
// Reads the unit's next record cut to width; false at the end of the file or on an error.
bool read_line(int unit, std::string &line, std::size_t width);
// " in <file>, line <n>" for messages about the unit's last record.
std::string where(int unit);
// The most points the unit's file can hold (ten a byte).
long long points_room(int unit);
// Allocates the pattern for n points that a header announced. When the unit's file is too
// small to hold them the error is set to the reader's message with the reason after it and
// nothing is allocated; an empty message allocates for what the file can hold instead.
bool allocate_points(int unit, Diffraction_Pattern &p, long long n, std::string_view message);
// Splits a path at its last "/" or "\": name, and folder ending in "/" ("./" when none).
void split_path(std::string_view path, std::string &name, std::string &folder);
// Smallest and largest of y over the first n points (0 and 0 when n < 1).
void y_range(const std::vector<float> &y, int n, float &y_min, float &y_max);
// Integer part of a point count, range-safe: NaN gives 0, values beyond int are clamped.
int int_part(double v);
// A list-directed read of one value that leaves v as it was when the text does not read.
bool read_value(std::string_view text, float &v);
bool read_value(std::string_view text, int &v);
// A value no measurement gives, read as the Fortran run-time reads "NaN", "Inf" or a number
// past the range of a real ("1e39"): " the <what> <value> is not a finite number", or empty.
std::string not_finite(std::string_view what, float v);
// A standard deviation of the file is never negative: squared, a damaged one would pass for
// a good one. " the standard deviation <s> is negative at point <i>", or empty.
std::string negative_sigma(float s, int i);
// " in <file>" of the unit's file, for values whose line a block read does not keep.
std::string in_file(int unit);
// Point i of a constant step: first + (i - 1) * step for the first n points.
void constant_abscissae(std::vector<float> &x, int n, float first, float step);

} // namespace lkrn_patterns::detail

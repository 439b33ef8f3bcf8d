// Unformatted stream transfers on a unit opened with Form::UnformattedStream:
// no record markers, little-endian 32-bit integers, IEEE single and double
// reals, a logical as a 32-bit integer (-1 true, 0 false), texts as raw bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lkrn_runtime {

// Each returns an iostat: 0, IOSTAT_END when the file ends inside the value,
// IOSTAT_BAD_UNIT for a unit that is not open, IOSTAT_OPTION_CONFLICT for a
// formatted unit, or a system error number. All in stream_io.cpp.
int stream_write(int unit, std::int32_t v);
int stream_write(int unit, float v);
int stream_write(int unit, double v);
int stream_write(int unit, bool v);
int stream_write(int unit, std::string_view bytes);
int stream_write(int unit, const char *bytes);
int stream_write(int unit, std::span<const std::int32_t> v);
int stream_write(int unit, std::span<const float> v);
int stream_write(int unit, std::span<const double> v);

int stream_read(int unit, std::int32_t &v);
int stream_read(int unit, float &v);
int stream_read(int unit, double &v);
// Any non-zero integer reads as true.
int stream_read(int unit, bool &v);
// Reads bytes.size() bytes.
int stream_read(int unit, std::string &bytes);
int stream_read(int unit, std::span<std::int32_t> v);
int stream_read(int unit, std::span<float> v);
int stream_read(int unit, std::span<double> v);

// The byte offset of the next transfer on a stream unit; -1 for a unit that is not one.
long stream_position(int unit);

} // namespace lkrn_runtime

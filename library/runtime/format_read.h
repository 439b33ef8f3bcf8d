// Private to library/runtime/: the formatted and list-directed readers over a
// source of records, shared by internal reads and reads from units (format_read.cpp).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_runtime::detail {

// Supplies the records of a read one after the other.
class Record_Source {
public:
    // The next record; returns 0, IOSTAT_END or a positive error.
    virtual int next(std::string_view &rec) = 0;

protected:
    ~Record_Source() = default;
};

// Why the last open failed, and what the last IOSTAT_FORMAT was about, for iostat_message.
inline std::string last_open_failure;
inline std::string last_format_failure;

// from_file: a read from a unit, where a comma ends a numeric or logical field.
int format_read(std::string_view first, Record_Source *more, std::string_view fmt,
                std::span<const In> targets, bool from_file);
int list_read(std::string_view first, Record_Source *more, std::span<const In> targets,
              bool every_target = false);

} // namespace lkrn_runtime::detail

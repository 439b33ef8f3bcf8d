// Numbers that list-directed input reads but no result can use: "NaN", "Inf", "Infinity" and
// values past the range of a real ("1e999", "1e39") read as the Fortran run-time reads them
// (finite_check.cpp). The reading stays as it is; a program refuses them at its input step,
// naming the file and the line, before any result is made of them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/runtime/format.h"

namespace lkrn_runtime {

// The first item of a line (blanks, tabs or commas apart) that reads whole as a real whose
// single-precision value is not finite, as written; empty when there is none. Words that
// are not numbers ("Na1", "Infinite", "file.dat") are no such item.
std::string non_finite_item(std::string_view line);

struct Non_Finite_Line {
    int line = 0; // 1-based
    std::string item;
};

// The first line of a text file that holds such an item. Free text is passed over: comments
// after "!" or from a "#" that starts a line, lines whose first word begins with "TITL" (any
// case), and the text fields of a CIF (after a line whose first word begins with "data_",
// from a line starting with ";" to the next).
std::optional<Non_Finite_Line> first_non_finite(std::span<const std::string> lines);

// The same over the records of a file, read on a free unit, after its first header_lines
// (a title of free text); none when it cannot be read (the reader that follows says why).
std::optional<Non_Finite_Line> first_non_finite_in_file(std::string_view file,
                                                        int header_lines = 0);

// The reason a refusal gives: "Not a finite number: NaN".
std::string non_finite_reason(std::string_view item);

// Whether every real the targets hold after a read is finite.
bool all_finite(InList targets);

} // namespace lkrn_runtime

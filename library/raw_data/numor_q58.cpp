#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_raw_data {

namespace {

constexpr detail::Sxtal_Layout Q58_Layout{"Q58", "This numor does not match with Q58 Format", false,
                                          false};

// Reads up to count lines (cut to 80 columns) into lines; false at the end of the file,
// which is stepped back over so that the unit's record number stays its position.
bool read_lines(int unit, int count, std::vector<std::string> *lines) {
    std::string record;
    for (int i = 0; i < count; ++i) {
        if (lkrn_runtime::read_record(unit, record) != 0) {
            lkrn_runtime::backspace_unit(unit);
            return false;
        }
        if (lines) {
            record.resize(std::min<std::size_t>(record.size(), Numor_Line_Length));
            lines->push_back(record);
        }
    }
    return true;
}

// The frame the file stands at (the one whose separator is read next), from the records
// read so far; after the header, frames are whole blocks of frame_lines lines. Anywhere
// else (the file just opened, or moved by somebody else) it goes back to frame 1.
int frame_position(int unit, const SXTAL_Numor_Type &numor) {
    const long rec = lkrn_runtime::unit_record(unit).value_or(-1);
    const long after = rec - numor.header_lines;
    if (numor.frame_lines > 0 && after >= 0 && after % numor.frame_lines == 0)
        return static_cast<int>(after / numor.frame_lines) + 1;
    lkrn_runtime::rewind_unit(unit);
    read_lines(unit, numor.header_lines, nullptr);
    return 1;
}

void close_file_of(std::string_view name) {
    if (name.empty())
        return;
    if (const int u = detail::unit_of_file(name); u > 0)
        lkrn_runtime::close_unit(u);
}

// Header of a file new to the record; false with its message. The record then names no
// file, so that the next call parses the header again.
bool read_q58_header(int unit, const std::string &name, SXTAL_Numor_Type &numor) {
    Init_SXTAL_Numor(numor);
    numor.file_name = name;
    init_err_numor();
    bool ok = detail::count_lines_on_unit(unit, name, numor.header_lines, numor.frame_lines);
    if (ok) {
        std::vector<std::string> lines;
        read_lines(unit, numor.header_lines, &lines);
        const std::span<const std::string> list(lines);
        const int n = static_cast<int>(lines.size());
        Count_Numor_Blocks(list, n);
        Locate_Numor_Blocks(list, n);
        ok = detail::sxtal_header(list, numor, Q58_Layout);
    }
    if (!ok) {
        numor.file_name.clear();
        lkrn_runtime::close_unit(unit);
    }
    return ok;
}

// Reads frame f into column j; the file stands at frame s before, at f + 1 after.
bool read_q58_frame(int unit, SXTAL_Numor_Type &numor, int f, std::size_t j, int &s) {
    bool there = true;
    if (f > s)
        there = read_lines(unit, (f - s) * numor.frame_lines, nullptr);
    else
        for (int i = 0; i < (s - f) * numor.frame_lines; ++i)
            lkrn_runtime::backspace_unit(unit);
    std::vector<std::string> lines;
    const bool whole = there && read_lines(unit, numor.frame_lines, &lines);
    s = whole ? f + 1 : frame_position(unit, numor);
    // Frames are found by their length: one that does not start with its separator means
    // the frames differ in length (or the file ends before it).
    if (lines.empty() || !detail::is_frame_separator(lines.front())) {
        detail::set_error("Problem reading the Frame: " + detail::frame_text(f) +
                          ", it does not start with the frame separator line");
        return false;
    }
    const std::span<const std::string> list(lines);
    const int n = static_cast<int>(lines.size());
    Count_Numor_Blocks(list, n);
    Locate_Numor_Blocks(list, n);
    Read_Numor_F_Block(list, Block_Position(4, 1, 1), Block_Position(4, 1, 2));
    const int nv = Block_NRValues;
    if (nv < 1 || nv != numor.angle_count + 3 || ERR_Numor) {
        init_err_numor();
        detail::frame_values_error(f, numor.numor);
        return false;
    }
    detail::store_frame_values(numor, j, nv);
    Read_Numor_I_Block(list, Block_Position(5, 1, 1), Block_Position(5, 1, 2));
    return detail::store_frame_counts(numor, j, f);
}

} // namespace

void Read_Numor_Q58(std::string_view file_name, SXTAL_Numor_Type &numor,
                    std::optional<std::span<const int>> frames) {
    init_err_numor();
    const std::string name(lkrn_text::trim_right(file_name));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(name, ec)) {
        detail::set_error(" The file " + name + " does not exist.");
        return;
    }
    const bool new_file = name != lkrn_text::trim_right(numor.file_name);
    // The record leaves its previous file: nothing reads on from it.
    if (new_file)
        close_file_of(lkrn_text::trim_right(numor.file_name));
    // A file already open stays where the last call left it.
    int unit = detail::unit_of_file(name);
    bool was_open = false;
    if (unit < 1)
        unit = detail::open_numor_unit(name, was_open);
    if (unit < 1) {
        detail::set_error(" The file " + name + " does not exist.");
        return;
    }
    if (new_file && !read_q58_header(unit, name, numor))
        return;
    if (Numor_Header_Only)
        return;

    std::vector<int>().swap(numor.selected_frames);
    if (frames) {
        for (const int f : *frames)
            if (f >= 1 && f <= numor.frame_count)
                numor.selected_frames.push_back(f);
        if (numor.selected_frames.empty()) {
            detail::set_error(" Invalid frames selection.");
            return;
        }
    } else {
        // Every frame of the header: checked before the list of them is made.
        if (!detail::frames_fit(numor.pixel_count, numor.angle_count + 3, numor.frame_count))
            return;
        for (int f = 1; f <= numor.frame_count; ++f)
            numor.selected_frames.push_back(f);
    }
    const int m = static_cast<int>(numor.selected_frames.size());
    int s = frame_position(unit, numor);
    if (!detail::allocate_frames(numor, m))
        return;
    for (std::size_t j = 0; j < static_cast<std::size_t>(m); ++j)
        if (!read_q58_frame(unit, numor, numor.selected_frames[j], j, s))
            return;
}

} // namespace lkrn_raw_data

/*
 * Reads single-crystal numors: Read_SXTAL_Numor picks a reader from the instrument code, and the
 * Q2, Q13 and Q47 readers share one routine that loads the file, indexes its blocks, parses the
 * header and then fills one array column per frame. The helpers in detail also serve the Q58
 * reader, which streams its frames. Block readers leave their results in the module's block state
 * and their failures in ERR_Numor, so values must be taken from a block before the next one of its
 * kind is read. Functions returning bool give false when the caller has to stop.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"

namespace lkrn_raw_data {

namespace detail {

namespace {

constexpr int R = 1, A = 2, F = 4, I = 5;

int first(int t, int k) {
    return Block_Position(t, k, 1);
}
int last(int t, int k) {
    return Block_Position(t, k, 2);
}

// Value k of the block read last; 0 past its count, so that a short block never reads
// beyond its values.
float fv(int k) {
    return k >= 1 && k <= Block_NRValues ? Block_RValues[static_cast<std::size_t>(k - 1)] : 0.0f;
}
// Same rule for integers: with 24 values read, iv(24) is Block_IValues[23] and iv(25) is 0.
int iv(int k) {
    return k >= 1 && k <= Block_NIValues ? Block_IValues[static_cast<std::size_t>(k - 1)] : 0;
}

// Cuts before trimming, so blanks that end up last after the cut are removed too.
std::string cut_trim(std::string_view text, std::size_t width) {
    return std::string(lkrn_text::trim_right(text.substr(0, std::min(width, text.size()))));
}

} // namespace

std::string frame_text(int frame) {
    return std::string(lkrn_text::trim(lkrn_runtime::write_fmt("(i5)", {frame})));
}

void frame_values_error(int frame, int numor) {
    set_error("Problem reading Time, Monitor, Counts, Angles parameters in the Frame: " +
              frame_text(frame) + ", Numor:" + numor6(numor));
}

void counts_error(int frame) {
    set_error("Problem reading Counts in the Frame: " + frame_text(frame));
}

// Needs Block_Position to describe these lines, so Count_Numor_Blocks and Locate_Numor_Blocks must
// run first. Fields are filled block by block: a false return can leave the record partly filled.
bool sxtal_header(std::span<const std::string> lines, SXTAL_Numor_Type &numor,
                  const Sxtal_Layout &layout) {
    int cc = 0, run_value = 0, number = 0;
    std::string text;
    Read_Numor_A_Block(lines, first(A, 1), last(A, 1), cc, text);
    // A file without the first character block is not a numor of the instrument.
    if (ERR_Numor || text.substr(0, std::min<std::size_t>(4, text.size())).find(layout.name) ==
                         std::string::npos) {
        // Resets the block reader's own error so that the layout's format message is the one
        // reported.
        init_err_numor();
        set_error(layout.format_message);
        return false;
    }
    Read_Numor_R_Block(lines, first(R, 1), last(R, 1), number, run_value);
    if (ERR_Numor)
        return false;
    numor.numor = number;
    if (cc >= 1) {
        numor.instrument = cut_trim(columns(text, 1, 4), 12);
        // At most 10 + 3 + 18 = 31 characters, which fits the record's 32.
        numor.header =
            std::string(lkrn_text::trim_right(lkrn_text::fit(columns(text, 5, 14), 10) + "   " +
                                              lkrn_text::fit(columns(text, 15, 32), 18)));
    }
    Read_Numor_A_Block(lines, first(A, 2), last(A, 2), cc, text);
    if (ERR_Numor)
        return false;
    if (cc >= 1) {
        // Of the 60 columns taken only the first 32 are kept.
        numor.title = cut_trim(lkrn_text::trim_right(columns(text, 1, 60)), 32);
        numor.scan_type = cut_trim(columns(text, 73, 80), 8);
    }
    // Also applies when the second character block was empty, since scan_type is then still blank
    // from the record's initialisation.
    if (layout.blank_scan_is_q && lkrn_text::trim(numor.scan_type).empty())
        numor.scan_type = "q-scan";
    Read_Numor_I_Block(lines, first(I, 1), last(I, 1));
    if (ERR_Numor)
        return false;
    // With an empty block the counts keep their initial zeros, so no frame is read afterwards.
    if (Block_NIValues >= 1) {
        // A block with fewer than two values gives iv(2) = 0 and is refused as well.
        if (layout.point_detector_check && iv(2) != 2) {
            set_error("This numor was made using Point detector in the " +
                      std::string(layout.name) + " Instrument");
            return false;
        }
        numor.principal_angle = iv(4);
        numor.angle_count = iv(5);
        numor.frame_count = iv(7);
        numor.angle_calc_type = iv(9);
        numor.pixel_count = iv(24);
        // Values 25 to 31 go to elements 0 to 6; the other four elements of int_values are not
        // touched.
        for (int k = 0; k < 7; ++k)
            numor.int_values[static_cast<std::size_t>(k)] = iv(25 + k);
    }
    Read_Numor_F_Block(lines, first(F, 1), last(F, 1));
    if (ERR_Numor)
        return false;
    if (Block_NRValues >= 1) {
        for (int k = 0; k < 3; ++k) {
            const auto e = static_cast<std::size_t>(k);
            numor.hmin[e] = fv(1 + k);
            numor.hmax[e] = fv(22 + k);
            numor.dh[e] = fv(25 + k);
            numor.scan[e] = fv(36 + k);
            // The matrix is stored row by row in values 9 to 17: ub[1][2] comes from value 9 + 3 +
            // 2 = 14.
            for (int j = 0; j < 3; ++j)
                numor.ub[e][static_cast<std::size_t>(j)] = fv(9 + 3 * k + j);
        }
        for (int k = 0; k < 5; ++k)
            numor.angles[static_cast<std::size_t>(k)] = fv(4 + k);
        numor.wavelength = fv(18);
        numor.extra_value = fv(30);
        numor.preset = fv(39);
        numor.coupling_factor = fv(43);
        numor.setpoint_temp = fv(46);
        numor.regulated_temp = fv(47);
        numor.sample_temp = fv(48);
        numor.voltmeter = fv(49);
        numor.magnetic_field = fv(50);
    }
    return true;
}

// Tests both arrays together, as (pixels + values) x frames floats: 1000 pixels, 5 values and 10
// frames make 10050 elements. The sum is formed in 64 bits so that large header counts do not
// overflow int, and negative counts are taken as 0.
bool frames_fit(int pixels, int values, int frames) {
    // The counts' and values' counts come from the header: a damaged one must not size them.
    const auto bytes = lkrn_runtime::array_bytes(
        {static_cast<std::int64_t>(std::max(pixels, 0)) + std::max(values, 0),
         static_cast<std::int64_t>(std::max(frames, 0))},
        sizeof(float));
    if (lkrn_runtime::memory_allows(bytes))
        return true;
    set_error(" The frames of the numor are more than the memory holds: " +
              lkrn_runtime::int_text(pixels) + " pixels in " + lkrn_runtime::int_text(frames) +
              " frames");
    return false;
}

// columns_ is the number of frames to store, which for Q58 is the size of the selection and not
// frame_count. The three extra rows hold the values that precede the angles.
bool allocate_frames(SXTAL_Numor_Type &numor, int columns_) {
    const auto cols = static_cast<std::size_t>(std::max(columns_, 0));
    const auto pixels = static_cast<std::size_t>(std::max(numor.pixel_count, 0));
    const auto values = static_cast<std::size_t>(std::max(numor.angle_count + 3, 0));
    if (!frames_fit(numor.pixel_count, static_cast<int>(values), columns_))
        return false;
    // Reached only after the memory test. The zero fill is what a frame without values keeps in
    // its column.
    numor.counts.assign(pixels, cols, 0.0f);
    numor.frame_values.assign(values, cols, 0.0f);
    return true;
}

void store_frame_values(SXTAL_Numor_Type &numor, std::size_t column, int n) {
    // Values beyond the column's rows are dropped.
    const int rows = static_cast<int>(numor.frame_values.rows());
    // Values 2 and 3 are kept as read; value 1 and those from 4 on are scaled by 0.001, so 12500
    // as value 4 is stored as 12.5.
    for (int k = 1; k <= std::min(n, rows); ++k)
        numor.frame_values(static_cast<std::size_t>(k - 1), column) =
            k == 2 || k == 3 ? fv(k) : fv(k) * 0.001f;
}

bool store_frame_counts(SXTAL_Numor_Type &numor, std::size_t column, int frame) {
    // Equality also keeps the copy below within Block_IValues and within the rows allocated from
    // pixel_count. It is tested before ERR_Numor, so a wrong count is reported with its frame
    // number, while other errors keep the reader's message.
    if (Block_NIValues != numor.pixel_count) {
        counts_error(frame);
        return false;
    }
    if (ERR_Numor)
        return false;
    for (int k = 0; k < numor.pixel_count; ++k)
        numor.counts(static_cast<std::size_t>(k), column) =
            static_cast<float>(Block_IValues[static_cast<std::size_t>(k)]);
    return true;
}

} // namespace detail

namespace {

using detail::Sxtal_Layout;

constexpr Sxtal_Layout Q2_Layout{"Q2", "This numor does not correspond with Q2 Format", false,
                                 true};
constexpr Sxtal_Layout Q13_Layout{"Q13", "This numor does not correspond with Q13 Format", true,
                                  true};
constexpr Sxtal_Layout Q47_Layout{"Q47", "This numor does not correspond with Q47 Format", true,
                                  true};

// Q2, Q13 and Q47: the whole file in memory. exact_values: the Q47 rule (angle_count + 3
// values in every frame); otherwise the Q2 rules.
void read_in_memory(std::string_view file_name, SXTAL_Numor_Type &numor, const Sxtal_Layout &layout,
                    bool exact_values) {
    // The record is emptied even if the file then cannot be read. file_name stays blank, so a
    // later Q58 read into this record parses its header anew.
    Init_SXTAL_Numor(numor);
    init_err_numor();
    std::vector<std::string> lines;
    int n = 0;
    detail::read_numor_lines(file_name, lines, n);
    if (n < 1) {
        detail::set_error(" Problems trying to read the Numor for " + std::string(layout.name) +
                          " Instrument in file " + std::string(lkrn_text::trim_right(file_name)));
        return;
    }
    const std::span<const std::string> list(lines);
    // Order matters: locating relies on the counts, and sxtal_header relies on the positions.
    Count_Numor_Blocks(list, n);
    Locate_Numor_Blocks(list, n);
    // A header-only call ends here with the counts set and both arrays empty.
    if (!detail::sxtal_header(list, numor, layout) || Numor_Header_Only)
        return;
    if (!detail::allocate_frames(numor, numor.frame_count))
        return;
    bool q_scan = false;
    for (int k = 1; k <= numor.frame_count; ++k) {
        const auto col = static_cast<std::size_t>(k - 1);
        Read_Numor_F_Block(list, Block_Position(4, k + 1, 1), Block_Position(4, k + 1, 2));
        const int nv = Block_NRValues;
        // With 2 angles, Q47 demands exactly 5 values. The other rule refuses 1 to 3 values but
        // lets 0 through, and that frame keeps zeros while its counts are still read.
        if (exact_values ? nv != numor.angle_count + 3 : nv >= 1 && nv <= 3) {
            detail::frame_values_error(k, numor.numor);
            return;
        }
        if (ERR_Numor)
            return;
        if (nv >= 4)
            detail::store_frame_values(numor, col, nv);
        // One frame with six values, three of them angles, is enough to mark the whole numor.
        q_scan = q_scan || nv >= 6;
        Read_Numor_I_Block(list, Block_Position(5, k + 1, 1), Block_Position(5, k + 1, 2));
        if (!detail::store_frame_counts(numor, col, k))
            return;
    }
    // Replaces the header's scan type, and only once every frame has been read without error.
    if (!exact_values && q_scan)
        numor.scan_type = "q-scan";
}

} // namespace

void Read_Numor_Q2(std::string_view file_name, SXTAL_Numor_Type &numor) {
    read_in_memory(file_name, numor, Q2_Layout, false);
}

// Follows the same frame rules as Q2; only the layout differs.
void Read_Numor_Q13(std::string_view file_name, SXTAL_Numor_Type &numor) {
    read_in_memory(file_name, numor, Q13_Layout, false);
}

void Read_Numor_Q47(std::string_view file_name, SXTAL_Numor_Type &numor) {
    read_in_memory(file_name, numor, Q47_Layout, true);
}

void Read_SXTAL_Numor(std::string_view file_name, std::string_view instrument,
                      SXTAL_Numor_Type &numor, std::optional<bool> header_only,
                      std::optional<std::span<const int>> frames) {
    init_err_numor();
    const std::string_view name = lkrn_text::trim_right(file_name);
    // A blank file name or instrument returns with no error set and the record untouched.
    if (name.empty() || lkrn_text::trim_right(instrument).empty())
        return;
    // " q13 " becomes "Q13", but "q58-x" becomes "Q58-" and ends in the not-implemented error.
    const std::string code(
        lkrn_text::trim_right(lkrn_text::upper(lkrn_text::trim_left(instrument)).substr(0, 4)));
    // Only the file's own name tells a compressed numor: a folder such as "Mr.Zhang" does not.
    const std::size_t cut = name.find_last_of("\\/");
    const std::string_view base = cut == std::string_view::npos ? name : name.substr(cut + 1);
    // The match is case-sensitive and may fall anywhere in the base name.
    if (base.find(".Z") != std::string_view::npos) {
        detail::set_error(" Numor file is compressed. Please uncompress the numor before to use "
                          "this routine");
        return;
    }
    const bool header = header_only.value_or(false);
    // The readers see the request only through this global. Nothing may return between here and
    // the reset below, or later calls would stop at the header too.
    if (header)
        Numor_Header_Only = true;
    // Only Q58 receives the frame selection; the other readers ignore it and load every frame.
    if (code == "Q2")
        Read_Numor_Q2(name, numor);
    else if (code == "Q13")
        Read_Numor_Q13(name, numor);
    else if (code == "Q47")
        Read_Numor_Q47(name, numor);
    else if (code == "Q58")
        Read_Numor_Q58(name, numor, frames);
    else
        detail::set_error(" Not Implemented for the SXTAL Instrument name: " +
                          std::string(lkrn_text::trim_right(instrument)));
    // Reset only if this call set it, so a switch turned on beforehand survives a call without
    // header_only.
    if (header)
        Numor_Header_Only = false;
}

} // namespace lkrn_raw_data

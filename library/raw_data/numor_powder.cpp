/*
 * Reads a run file of a powder instrument into a Powder_Numor_Type. Read_Powder_Numor splits the
 * path, picks the reader by instrument name and handles the header-only switch. A reader loads the
 * lines and counts the blocks, locates them, and then reads block after block, copying values out
 * by position. The block readers leave their values in shared arrays that the next read of the
 * same kind replaces, so the order of reads and copies matters. Errors go through the shared
 * ERR_Numor, which the readers clear at the start and test after their reads.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>

#include "library/foundation/math_gen.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_raw_data {

namespace {

using detail::columns;
using detail::numor6;
using detail::set_error;

constexpr int R = 1, A = 2, F = 4, I = 5, J = 6;

// The lines of one numor file and the blocks found in it.
struct Numor_File {
    std::vector<std::string> lines;
    int n = 0;
    // The span points into lines, so it is valid only while this object lives and lines is not
    // changed.
    std::span<const std::string> list() const { return lines; }
    // The positions are shared state, not part of this object: Locate_Numor_Blocks must have run
    // on this file before first() or last() is used. Block numbers k start at 1.
    int first(int t, int k) const { return Block_Position(t, k, 1); }
    int last(int t, int k) const { return Block_Position(t, k, 2); }
};

// Value k of the block read last; 0 past its count, so that a short block never reads
// beyond its values.
float fv(int k) {
    return k >= 1 && k <= Block_NRValues ? Block_RValues[static_cast<std::size_t>(k - 1)] : 0.0f;
}
int iv(int k) {
    return k >= 1 && k <= Block_NIValues ? Block_IValues[static_cast<std::size_t>(k - 1)] : 0;
}

// Reads and counts the file; fewer than one line is the reader's own message.
bool open_numor(std::string_view path, Numor_File &file, std::string_view message) {
    detail::read_numor_lines(path, file.lines, file.n);
    if (file.n < 1) {
        // The caller's message is a prefix that is completed with the path.
        set_error(std::string(message) + std::string(lkrn_text::trim_right(path)));
        return false;
    }
    // Only counts the blocks, which is enough for has_layout. Their positions are found later by
    // Locate_Numor_Blocks.
    Count_Numor_Blocks(file.list(), file.n);
    return true;
}

// The seven counts must match exactly; one block more or less of a kind makes it a different
// format.
bool has_layout(std::span<const int, 7> layout) {
    return lkrn_math_general::equal_vector_i(Block_Count, layout, 7);
}

// Each block read the header needs: a failure ends the read with the block's message.
bool read_f(const Numor_File &file, int k) {
    // The result reflects the shared error flag, so an error left over from earlier would look
    // like a failure of this block. The readers therefore reset ERR_Numor before they start.
    Read_Numor_F_Block(file.list(), file.first(F, k), file.last(F, k));
    return !ERR_Numor;
}
bool read_i(const Numor_File &file, int k) {
    Read_Numor_I_Block(file.list(), file.first(I, k), file.last(I, k));
    return !ERR_Numor;
}
bool read_r1(const Numor_File &file, Powder_Numor_Type &numor) {
    int number = 0, run_value = 0;
    Read_Numor_R_Block(file.list(), file.first(R, 1), file.last(R, 1), number, run_value);
    if (ERR_Numor)
        return false;
    // The number is stored only after a successful read. The second value of the block, run_value,
    // is not kept.
    numor.numor = number;
    return true;
}
bool read_a(const Numor_File &file, int k, int &char_count, std::string &text, int length) {
    Read_Numor_A_Block(file.list(), file.first(A, k), file.last(A, k), char_count, text, length);
    return !ERR_Numor;
}

// Instrument and header from the first A block's value.
void a1_fields(std::string_view text, Powder_Numor_Type &numor, bool upper) {
    // Columns 1-4 hold the instrument, 5-14 and 15-32 the two parts of the header. The parts are
    // padded to 10 and 18 and joined by three blanks, so the second part starts at column 14 of
    // the header.
    const std::string_view ins = columns(text, 1, 4);
    numor.instrument = upper ? lkrn_text::upper(ins) : std::string(ins);
    numor.instrument.resize(lkrn_text::len_trim(numor.instrument));
    const std::string h = lkrn_text::fit(columns(text, 5, 14), 10) + "   " +
                          lkrn_text::fit(columns(text, 15, 32), 18);
    numor.header = std::string(lkrn_text::trim_right(h));
}

void set_text(std::string &field, std::string_view text, std::size_t width) {
    // Cuts to width first and trims afterwards, so blanks exposed by the cut are removed too.
    // Leading blanks stay.
    field = std::string(lkrn_text::trim_right(text.substr(0, std::min(width, text.size()))));
}

// Position (1-based) of key in text, 0 when absent.
int index_of(std::string_view text, std::string_view key) {
    // One-based, so that a result can be used directly as a column number with columns(), and 0 is
    // free to mean absent.
    const std::size_t p = text.find(key);
    return p == std::string_view::npos ? 0 : static_cast<int>(p) + 1;
}

// Header of the first two blocks shared by R5K, R5M and R6K: R1, A1, A2 (title).
bool r_a_a(const Numor_File &file, Powder_Numor_Type &numor, std::string_view must_contain) {
    // Stops at the first block that fails, leaving the fields already copied in place. On success
    // the number, instrument, header and title have been handled, and the caller goes on with the
    // numeric blocks.
    if (!read_r1(file, numor))
        return false;
    int cc = 0;
    std::string text;
    if (!read_a(file, 1, cc, text, Numor_Line_Length))
        return false;
    if (cc > 0)
        a1_fields(text, numor, false);
    // Tests the instrument that a1_fields has just stored, so it has to follow that call. An empty
    // must_contain skips the test.
    if (!must_contain.empty() &&
        lkrn_text::upper(numor.instrument).find(must_contain) == std::string::npos) {
        set_error("This numor does not correspond with R5K Format");
        return false;
    }
    if (!read_a(file, 2, cc, text, Numor_Line_Length))
        return false;
    if (cc > 0)
        set_text(numor.title, text, 32);
    return true;
}

// Takes three values in a row: k = 46 reads the setpoint from 46, the regulated value from 47 and
// the sample value from 48.
void temperatures(Powder_Numor_Type &numor, int k) {
    numor.setpoint_temp = fv(k);
    numor.regulated_temp = fv(k + 1);
    numor.sample_temp = fv(k + 2);
}

// The step depends on the run number alone: 102576 gives 0.2 and 102577 gives 0.1.
float r5m_step(int numor) {
    return numor < 102577 ? 0.2f : 0.1f;
}

// Negative sizes are taken as 0, and the new elements start at zero, so whatever a reader does not
// fill reads as 0.
void allocate(lkrn_dense_matrix::Dense_Matrix<float> &m, int rows, int cols) {
    m.assign(static_cast<std::size_t>(std::max(rows, 0)),
             static_cast<std::size_t>(std::max(cols, 0)), 0.0f);
}

} // namespace

void Read_Powder_Numor(std::string_view file_path, std::string_view instrument,
                       Powder_Numor_Type &numor, std::optional<bool> header_only) {
    Init_Powder_Numor(numor);
    init_err_numor();
    // A blank path or instrument returns without an error, leaving the numor as initialised.
    if (lkrn_text::trim(file_path).empty() || lkrn_text::trim(instrument).empty())
        return;
    const std::string key(lkrn_text::trim_right(
        lkrn_text::upper(lkrn_text::fit(lkrn_text::adjust_left(instrument), 4))));
    // The folder separator of the data tree is "\"; this platform's "/" splits the same way.
    const std::size_t cut = file_path.find_last_of("\\/");
    std::string folder, name;
    if (cut == std::string_view::npos) {
        name = std::string(file_path);
    } else {
        folder = std::string(file_path.substr(0, cut + 1));
        name = std::string(file_path.substr(cut + 1));
    }
    // Looks for ".Z" anywhere in the file name, with a capital Z, so "run.Z.old" is refused as
    // well. The folder is not searched.
    if (name.find(".Z") != std::string::npos) {
        set_error(" Numor file is compressed. Please uncompress the numor before to use this "
                  "routine");
        return;
    }
    const std::string path =
        std::string(lkrn_text::trim_right(folder)) + std::string(lkrn_text::trim_right(name));
    const bool only = header_only.value_or(false);
    // The readers take the switch from this shared flag. It is set only on request, so a flag the
    // caller has set directly still counts when header_only is absent or false.
    if (only)
        Numor_Header_Only = true;
    // Clears the flag on every way out of this function, exceptions included; otherwise the next
    // read would stop at its header too.
    struct Restore {
        bool on;
        ~Restore() {
            if (on)
                Numor_Header_Only = false;
        }
    } restore{only};
    if (key == "R5K")
        Read_Numor_R5K(path, numor);
    else if (key == "R5M")
        Read_Numor_R5M(path, numor);
    else if (key == "R6K")
        Read_Numor_R6K(path, numor);
    else if (key == "T8")
        Read_Numor_T8(path, numor);
    else if (key == "R92")
        Read_Numor_R92(path, numor);
    else
        set_error(" Not Implemented for the Powder Instrument name: " +
                  std::string(lkrn_text::trim_right(instrument)));
}

void Read_Numor_R5K(std::string_view file_path, Powder_Numor_Type &numor) {
    static constexpr int layout[7] = {1, 2, 1, 1, 2, 0, 0};
    Init_Powder_Numor(numor);
    ERR_Numor = false;
    Numor_File file;
    if (!open_numor(file_path, file,
                    " Problems trying to read the Numor for R5K Instrument in file "))
        return;
    // Checked before the blocks are located and read, since the fixed block numbers used below
    // only make sense for this layout.
    if (!has_layout(layout)) {
        set_error("This numor does not correspond with R5K Format");
        return;
    }
    Locate_Numor_Blocks(file.list(), file.n);
    if (!r_a_a(file, numor, "R5K") || !read_i(file, 1))
        return;
    if (Block_NIValues > 0) {
        numor.principal_angle = iv(4);
        numor.angle_count = iv(5);
        numor.frame_count = iv(7);
        numor.pixel_count = iv(24);
    }
    if (!read_f(file, 1))
        return;
    if (Block_NRValues > 0) {
        numor.scan_type = "2theta";
        numor.wavelength = fv(18);
        temperatures(numor, 46);
        numor.voltmeter = fv(49);
        numor.magnetic_field = fv(50);
    }
    if (Numor_Header_Only)
        return;
    const int np = std::max(numor.pixel_count, 0), na = std::max(numor.angle_count, 0);
    const int nf = std::max(numor.frame_count, 0);
    // The sizes come from the file, so they are tested before any memory is requested for them.
    if (!detail::frames_fit(np, na + 2, nf))
        return;
    allocate(numor.counts, np, nf);
    allocate(numor.frame_values, na + 2, nf);
    if (!read_i(file, 2) || Block_NIValues < 1)
        return;
    // A frame: monitor, time, the angles, then the counts.
    const long long length = static_cast<long long>(np) + na + 2;
    if (static_cast<long long>(Block_NIValues) != length * nf) {
        set_error("Counts problems in Numor format for R5K Instrument");
        return;
    }
    for (int f = 1; f <= nf; ++f) {
        // With 400 cells and one angle a frame has 403 values, so frame 2 starts after value 403:
        // monitor 404, time 405, angle 406, and the first count at 407.
        const int base = static_cast<int>(length) * (f - 1);
        const auto col = static_cast<std::size_t>(f - 1);
        // The file gives the monitor before the time, but row 0 keeps the time and row 1 the
        // monitor, the order the other readers use as well. Time and angle are stored as
        // thousandths.
        numor.frame_values(0, col) = static_cast<float>(iv(base + 2)) * 0.001f;
        numor.frame_values(1, col) = static_cast<float>(iv(base + 1));
        // Row 2 exists only when the header declares an angle. Only the first angle is kept; rows
        // for further ones stay zero.
        if (na >= 1)
            numor.frame_values(2, col) = static_cast<float>(iv(base + 3)) * 0.001f;
        for (int j = 1; j <= np; ++j)
            numor.counts(static_cast<std::size_t>(j - 1), col) =
                static_cast<float>(iv(base + 2 + na + j));
    }
    float time = 0, monitor = 0;
    for (int f = 0; f < nf; ++f) {
        time += numor.frame_values(0, static_cast<std::size_t>(f));
        monitor += numor.frame_values(1, static_cast<std::size_t>(f));
    }
    // The time is the total over the frames and the monitor their mean: three frames of time 10
    // and monitor 1000 give 30 and 1000.
    numor.time = time;
    numor.monitor = nf > 0 ? monitor / static_cast<float>(nf) : 0.0f;
}

void Read_Numor_R5M(std::string_view file_path, Powder_Numor_Type &numor) {
    static constexpr int layouts[3][7] = {
        {1, 2, 1, 2, 2, 0, 0}, {1, 2, 1, 1, 2, 0, 0}, {1, 2, 1, 2, 1, 0, 0}};
    Init_Powder_Numor(numor);
    ERR_Numor = false;
    Numor_File file;
    if (!open_numor(file_path, file,
                    " Problems trying to read the Numor for R5M Instrument in file "))
        return;
    int lay = 0;
    // Ends with lay as 1, 2 or 3 for the matching row, or 0 if none fits.
    for (int k = 0; k < 3 && lay == 0; ++k)
        if (has_layout(layouts[k]))
            lay = k + 1;
    if (lay == 0) {
        set_error("This numor does not correspond with R5M Format");
        return;
    }
    Locate_Numor_Blocks(file.list(), file.n);
    Init_Powder_Numor(numor);
    numor.scan_type = "2theta";
    numor.frame_count = 1;
    if (!r_a_a(file, numor, "") || !read_i(file, 1))
        return;
    if (Block_NIValues > 0) {
        // Only layout 1 takes the cell count from the header; the other two derive it from the
        // length of their data block.
        if (lay == 1) {
            numor.principal_angle = iv(4);
            numor.angle_calc_type = iv(9);
            numor.angle_count = iv(5);
            numor.pixel_count = iv(24);
            for (int k = 0; k < 7; ++k)
                numor.int_values[static_cast<std::size_t>(k)] = iv(25 + k);
        } else {
            numor.int_values[0] = iv(8);
        }
    }
    if (!read_f(file, 1))
        return;
    if (Block_NRValues > 0) {
        numor.wavelength = fv(18);
        if (lay == 1) {
            numor.scan[0] = fv(7);
            temperatures(numor, 46);
            numor.voltmeter = fv(49);
            numor.magnetic_field = fv(50);
        } else if (lay == 2) {
            temperatures(numor, 46);
        } else {
            // In layout 3 the monitor, time and temperatures sit in different places of this
            // block, and the second F block holds nothing but counts.
            numor.scan[0] = fv(3);
            temperatures(numor, 15);
            numor.monitor = fv(1);
            numor.time = fv(2);
        }
    }
    // Needs the run number, which r_a_a has read by now.
    numor.scan[1] = r5m_step(numor.numor);
    if (lay == 1) {
        const int np = std::max(numor.pixel_count, 0), na = std::max(numor.angle_count, 0);
        if (!detail::frames_fit(np, na + 4, 1))
            return;
        allocate(numor.counts, np, 1);
        allocate(numor.frame_values, na + 4, 1);
        numor.monitor = numor.time = 0;
        Read_Numor_F_Block(file.list(), file.first(F, 2), file.last(F, 2));
        // The count is tested before the error flag, so an empty block is reported with the run
        // number in the message.
        if (Block_NRValues < 1) {
            set_error("Problem reading Time, Monitor, Counts, Angles parameters in Numor:" +
                      numor6(numor.numor));
            return;
        }
        if (ERR_Numor)
            return;
        numor.frame_values(0, 0) = fv(1) * 0.001f;
        numor.frame_values(1, 0) = fv(2);
        numor.frame_values(2, 0) = fv(3);
        // Angles beyond the rows the header declares are not kept.
        const int angles = std::min(Block_NRValues - 3, na + 1);
        for (int j = 1; j <= angles; ++j)
            numor.frame_values(static_cast<std::size_t>(2 + j), 0) = fv(3 + j) * 0.001f;
        numor.time = numor.frame_values(0, 0);
        numor.monitor = numor.frame_values(1, 0);
        // The header-only exit comes after the F block, so that time and monitor are filled in
        // this case too.
        if (Numor_Header_Only)
            return;
        Read_Numor_I_Block(file.list(), file.first(I, 2), file.last(I, 2));
        // Compared with the declared count itself, not the clamped np, so a negative count in the
        // header is refused here.
        if (Block_NIValues != numor.pixel_count) {
            set_error("Problem reading Counts in Numor:" + numor6(numor.numor));
            return;
        }
        if (ERR_Numor)
            return;
        for (int c = 1; c <= np; ++c)
            numor.counts(static_cast<std::size_t>(c - 1), 0) = static_cast<float>(iv(c));
    } else if (lay == 2) {
        if (!read_i(file, 2) || Block_NIValues < 1)
            return;
        // Three values precede the counts: monitor, time and start angle. A block of 1603 values
        // therefore holds 1600 cells, and cell 1 is value 4.
        numor.pixel_count = Block_NIValues - 3;
        numor.monitor = static_cast<float>(iv(1));
        numor.time = static_cast<float>(iv(2)) * 0.001f;
        numor.scan[0] = static_cast<float>(iv(3)) * 0.001f;
        if (Numor_Header_Only || numor.pixel_count <= 0)
            return;
        allocate(numor.counts, numor.pixel_count, 1);
        for (int c = 1; c <= numor.pixel_count; ++c)
            numor.counts(static_cast<std::size_t>(c - 1), 0) = static_cast<float>(iv(c + 3));
    } else {
        // Here the counts are stored as real numbers, so they are read through fv, and the block's
        // length is the number of cells.
        if (!read_f(file, 2) || Block_NRValues < 1)
            return;
        numor.pixel_count = Block_NRValues;
        if (Numor_Header_Only)
            return;
        allocate(numor.counts, numor.pixel_count, 1);
        for (int c = 1; c <= numor.pixel_count; ++c)
            numor.counts(static_cast<std::size_t>(c - 1), 0) = fv(c);
    }
}

void Read_Numor_R6K(std::string_view file_path, Powder_Numor_Type &numor) {
    Init_Powder_Numor(numor);
    ERR_Numor = false;
    Numor_File file;
    if (!open_numor(file_path, file,
                    " Problems trying to read the Numor for R6K Instrument in file "))
        return;
    Locate_Numor_Blocks(file.list(), file.n);
    int cc = 0;
    std::string text;
    if (!read_a(file, 1, cc, text, Numor_Line_Length))
        return;
    if (lkrn_text::upper(columns(text, 1, 4)).find("R6K") == std::string::npos) {
        set_error("This numor does not correspond to R6K Format");
        return;
    }
    if (!read_r1(file, numor))
        return;
    // The text still holds the first A block, because read_r1 does not touch it. The next read_a
    // overwrites it, so the fields must be taken now.
    if (cc > 0)
        a1_fields(text, numor, false);
    if (!read_a(file, 2, cc, text, Numor_Line_Length))
        return;
    if (cc > 0) {
        set_text(numor.title, text, 32);
        set_text(numor.scan_type, columns(text, 73, 80), 8);
    }
    if (!read_i(file, 1))
        return;
    if (Block_NIValues > 0) {
        numor.principal_angle = iv(4);
        numor.angle_calc_type = iv(9);
        numor.angle_count = iv(5);
        numor.frame_count = iv(7);
        numor.pixel_count = iv(24);
        for (int k = 0; k < 7; ++k)
            numor.int_values[static_cast<std::size_t>(k)] = iv(25 + k);
    }
    if (!read_f(file, 1))
        return;
    if (Block_NRValues > 0) {
        numor.scan = {fv(36), fv(37), fv(38)};
        numor.wavelength = fv(18);
        temperatures(numor, 46);
        numor.voltmeter = fv(49);
        numor.magnetic_field = fv(50);
    }
    // Allocated before the header-only exit, since even that case stores the values of the first
    // frame.
    const int np = std::max(numor.pixel_count, 0), na = std::max(numor.angle_count, 0);
    const int nf = std::max(numor.frame_count, 0);
    if (!detail::frames_fit(np, na + 3, nf))
        return;
    allocate(numor.counts, np, nf);
    allocate(numor.frame_values, na + 3, nf);
    float time = 0, monitor = 0;
    for (int f = 1; f <= nf; ++f) {
        const auto col = static_cast<std::size_t>(f - 1);
        // Block 1 of each kind belongs to the header, so frame f uses blocks f + 1.
        Read_Numor_F_Block(file.list(), file.first(F, f + 1), file.last(F, f + 1));
        if (Block_NRValues != na + 3) {
            set_error("Problem reading Time, Monitor, Counts, Angles parameters in Frame: " +
                      lkrn_runtime::int_text(f) + " Numor:" + numor6(numor.numor));
            return;
        }
        if (ERR_Numor)
            return;
        numor.frame_values(0, col) = fv(1) * 0.001f;
        numor.frame_values(1, col) = fv(2);
        numor.frame_values(2, col) = fv(3);
        for (int j = 1; j <= na; ++j)
            numor.frame_values(static_cast<std::size_t>(2 + j), col) = fv(3 + j) * 0.001f;
        time += numor.frame_values(0, col);
        monitor += numor.frame_values(1, col);
        // Updated in every pass so that the header-only exit below leaves the time and monitor of
        // the first frame in the numor.
        numor.time = time;
        numor.monitor = monitor;
        if (Numor_Header_Only)
            return;
        Read_Numor_I_Block(file.list(), file.first(I, f + 1), file.last(I, f + 1));
        if (Block_NIValues != np) {
            set_error("Problem reading Counts in Frame: " + lkrn_runtime::int_text(f));
            return;
        }
        if (ERR_Numor)
            return;
        for (int c = 1; c <= np; ++c)
            numor.counts(static_cast<std::size_t>(c - 1), col) = static_cast<float>(iv(c));
    }
    // After a complete read the running sum of monitors is replaced by the mean per frame, while
    // the time stays the total.
    numor.monitor = nf > 0 ? monitor / static_cast<float>(nf) : 0.0f;
}

void Read_Numor_T8(std::string_view file_path, Powder_Numor_Type &numor) {
    Init_Powder_Numor(numor);
    ERR_Numor = false;
    Numor_File file;
    if (!open_numor(file_path, file,
                    " Problems trying to read the Numor for T8 Instrument in file "))
        return;
    Locate_Numor_Blocks(file.list(), file.n);
    int cc = 0;
    std::string text;
    if (!read_a(file, 1, cc, text, Numor_Line_Length))
        return;
    if (lkrn_text::upper(columns(text, 1, 4)).find("T8") == std::string::npos) {
        set_error("This numor does not correspond with T8 Format");
        return;
    }
    // The shape is fixed at 64 cells for 9 detectors, with one column per detector. It is set
    // before the header is read, so a header-only read returns a matrix of zeros.
    numor.frame_count = 9;
    numor.pixel_count = 64;
    allocate(numor.counts, 64, 9);
    allocate(numor.frame_values, 9, 9);
    if (!read_r1(file, numor))
        return;
    if (cc > 0)
        a1_fields(text, numor, true);
    if (!read_a(file, 2, cc, text, Numor_Line_Length))
        return;
    if (cc > 0) {
        // The search is case-sensitive, so "Title" does not match inside "Subtitle". The title is
        // the text between the two words, after its colon.
        const int i = index_of(text, "Title"), j = index_of(text, "Subtitle");
        if (i > 0) {
            const std::string t =
                j - i - 5 < 1 ? std::string() : lkrn_text::adjust_left(columns(text, i + 5, j - 1));
            // The one-based position of the colon is also the zero-based index of the character
            // after it, so substr(k) drops the colon. From ": abc" it keeps " abc", with the
            // leading blank.
            const int k = index_of(t, ":");
            if (k > 0)
                set_text(numor.title, std::string_view(t).substr(static_cast<std::size_t>(k)), 32);
        }
    }
    numor.scan_type = "2Theta";
    if (!read_f(file, 1))
        return;
    if (Block_NRValues > 0) {
        numor.scan[0] = fv(12);
        numor.wavelength = fv(5);
        numor.monitor = fv(1);
        numor.time = fv(2);
    }
    // The first twelve elements in storage order, column by column.
    const int picks[12] = {2, 1, 11, 31, 32, 33, 34, 35, 36, 37, 38, 39};
    // A column has nine rows, so the first nine picks fill column 0 and the last three go to rows
    // 0 to 2 of column 1. Column 0 starts with values 2 and 1, the time and the monitor. Values
    // missing from a short block become 0.
    for (int e = 0; e < 12; ++e)
        numor.frame_values.data()[e] = fv(picks[e]);
    if (!read_f(file, 2))
        return;
    if (Block_NRValues > 0) {
        // The order in this block is sample, regulated, setpoint, the reverse of what
        // temperatures() expects.
        numor.setpoint_temp = fv(3);
        numor.regulated_temp = fv(2);
        numor.sample_temp = fv(1);
    }
    if (Numor_Header_Only)
        return;
    for (int d = 1; d <= 9; ++d) {
        Read_Numor_I_Block(file.list(), file.first(I, d), file.last(I, d));
        // A detector must deliver exactly 64 counts. If one fails, the columns of the earlier
        // detectors stay filled and the rest remain zero.
        if (Block_NIValues != 64) {
            set_error("Problem reading Counts for Detector " + lkrn_runtime::int_text(d) +
                      " for T8 Instrument");
            return;
        }
        if (ERR_Numor)
            return;
        for (int c = 1; c <= 64; ++c)
            numor.counts(static_cast<std::size_t>(c - 1), static_cast<std::size_t>(d - 1)) =
                static_cast<float>(iv(c));
    }
}

void Read_Numor_R92(std::string_view file_path, Powder_Numor_Type &numor) {
    static constexpr int layout[7] = {1, 2, 1, 6, 0, 1, 0};
    Init_Powder_Numor(numor);
    ERR_Numor = false;
    Numor_File file;
    if (!open_numor(file_path, file,
                    " Problems trying to read the numor for R92 Instrument in file "))
        return;
    if (!has_layout(layout)) {
        set_error("This numor: " + std::string(lkrn_text::trim_right(file_path)) +
                  " does not correspond with R92 Format");
        return;
    }
    Locate_Numor_Blocks(file.list(), file.n);
    Init_Powder_Numor(numor);
    numor.scan_type = "2theta";
    numor.frame_count = 1;
    if (!read_r1(file, numor))
        return;
    int cc = 0;
    std::string text;
    if (!read_a(file, 1, cc, text, 1024))
        return;
    if (cc > 0)
        a1_fields(text, numor, false);
    if (!read_a(file, 2, cc, text, 1024))
        return;
    if (cc > 0) {
        // The offsets 7 and 20 used below skip the search keys themselves, and the ends at l - 2
        // and e - 2 stop short of the next keyword.
        const int i = index_of(text, "Title :"), l = index_of(text, "Local");
        if (i > 0)
            set_text(numor.title, columns(text, i + 7, l - 2), 32);
        const int s = index_of(text, "SAMPLE             :"), e = index_of(text, "Experimentalist");
        if (s > 0) {
            // The sample name goes in front of the title read just before, so the title has to be
            // set first. The result is cut to 32 characters, and a long sample name can push the
            // title out.
            const std::string t = std::string(lkrn_text::trim_right(columns(text, s + 20, e - 2))) +
                                  "--" + std::string(lkrn_text::trim_right(numor.title));
            set_text(numor.title, t, 32);
        }
    }
    if (!read_f(file, 1))
        return;
    if (Block_NRValues > 0)
        numor.wavelength = fv(4);
    if (!read_f(file, 5))
        return;
    if (Block_NRValues > 0) {
        numor.monitor = fv(51);
        numor.time = fv(52);
    }
    if (!read_f(file, 6))
        return;
    if (Block_NRValues > 0) {
        numor.setpoint_temp = fv(2);
        numor.regulated_temp = fv(3);
        numor.sample_temp = fv(4);
        numor.scan[0] = fv(5);
    }
    // Cell count and step are taken from the J block, so a header-only read returns without them.
    if (Numor_Header_Only)
        return;
    Read_Numor_J_Block(file.list(), file.first(J, 1), file.last(J, 1));
    if (ERR_Numor)
        return;
    // The number of values in the block is the cell count, and the step spreads 160 over it: 1600
    // cells give 0.1.
    numor.pixel_count = Block_NIValues;
    // An empty detector has no step.
    numor.scan[1] = numor.pixel_count > 0 ? 160.0f / static_cast<float>(numor.pixel_count) : 0.0f;
    if (numor.pixel_count < 1)
        return;
    allocate(numor.counts, numor.pixel_count, 1);
    for (int c = 1; c <= numor.pixel_count; ++c)
        numor.counts(static_cast<std::size_t>(c - 1), 0) = static_cast<float>(iv(c));
}

} // namespace lkrn_raw_data

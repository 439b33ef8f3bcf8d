/*
 * Finds the file of a numor in the data folders, expanding a compressed copy if need be, counts
 * the header and frame lines of such a file, and turns one frame of counts into a detector image.
 * The search tries the caller's year and cycle, then two fixed folders, then every cycle backwards
 * from the current year. It shares the globals Search_Year and Search_Cycle with Next_Year_Cycle,
 * so a search in between moves the position of a caller who is stepping through the cycles. The
 * file helpers work on logical units and reuse a unit already connected to the same file.
 */
#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "library/foundation/string_util.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"

namespace lkrn_raw_data {

namespace detail {

// Returns the unit from 1 to 499 that is connected to the file, or 0 if there is none.
int unit_of_file(std::string_view file_name) {
    const std::filesystem::path want(std::string(lkrn_text::trim_right(file_name)));
    for (int u = 1; u <= 499; ++u) {
        if (!lkrn_runtime::unit_opened(u))
            continue;
        const std::optional<std::string> f = lkrn_runtime::unit_file(u);
        if (!f)
            continue;
        std::error_code ec;
        // Equal text is tried first; equivalent then catches two spellings of one file, such as a
        // relative and an absolute path. With the error code it yields false instead of throwing
        // when a file is missing.
        if (*f == want.string() || std::filesystem::equivalent(*f, want, ec))
            return u;
    }
    return 0;
}

// Returns a unit placed at the start of the file, or 0 if none could be opened. was_open tells the
// caller whether the unit was connected before the call.
int open_numor_unit(std::string_view file_name, bool &was_open) {
    int u = unit_of_file(file_name);
    was_open = u > 0;
    if (was_open) {
        // A connected unit may stand anywhere in the file, so it goes back to the first record.
        lkrn_runtime::rewind_unit(u);
        return u;
    }
    lkrn_string_utilities::get_logunit(u);
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    if (u < 1 || lkrn_runtime::open_unit(u, lkrn_text::trim_right(file_name), opt) != 0)
        return 0;
    return u;
}

bool is_frame_separator(std::string_view line) {
    // Only the first ten characters count, so a longer line of S also matches, while a shorter one
    // does not.
    return line.substr(0, std::min<std::size_t>(line.size(), 10)) == "SSSSSSSSSS";
}

// frame_lines includes the separator that opens the frame, hence its start at 1. For 3 lines, a
// separator, 4 lines and another separator, the result is 3 header lines and 5 frame lines. Only
// the first frame is measured.
bool count_lines_on_unit(int unit, std::string_view name, int &header_lines, int &frame_lines) {
    header_lines = 0;
    frame_lines = 1;
    lkrn_runtime::rewind_unit(unit);
    std::string line;
    bool separator = false;
    while (lkrn_runtime::read_record(unit, line) == 0) {
        if (is_frame_separator(line)) {
            separator = true;
            break;
        }
        ++header_lines;
    }
    if (header_lines == 0) {
        set_error(" " + std::string(name) + " has no header.");
        return false;
    }
    if (separator) {
        while (lkrn_runtime::read_record(unit, line) == 0 && !is_frame_separator(line))
            ++frame_lines;
    }
    // Still 1 means that there was no separator, or that nothing followed it before the next one
    // or the end of the file.
    if (frame_lines == 1) {
        set_error(" " + std::string(name) + " has no frame.");
        return false;
    }
    // Leaves the unit ready for a reader that starts at the header. The error returns above skip
    // this.
    lkrn_runtime::rewind_unit(unit);
    return true;
}

} // namespace detail

namespace {

using detail::numor6;

// The numor text, the lower-case instrument folder and its block subfolder.
struct Numor_Names {
    std::string number;
    std::string instrument;
    std::string block;
};

Numor_Names numor_names(int numor, std::string_view instrument) {
    Numor_Names n;
    n.number = numor6(numor);
    const std::string_view ins = lkrn_text::trim_left(instrument);
    // At most eight characters of the name are used, and lower case matches both the folder names
    // and the blocked list below.
    n.instrument = lkrn_text::lower(
        lkrn_text::trim_right(ins.substr(0, std::min<std::size_t>(ins.size(), 8))));
    static constexpr std::string_view blocked[] = {"r5m", "r92", "q2", "q37", "q58", "q47"};
    // These instruments keep their numors in subfolders chosen by the second character of the
    // number text: 012345 on r92 gives r92_1/.
    if (std::find(std::begin(blocked), std::end(blocked), n.instrument) != std::end(blocked))
        n.block = n.instrument + "_" + n.number.substr(1, 1) + "/";
    return n;
}

// No slash is put after Numor_Data_Dir, so the setting must end with one. With /d/ and root data,
// the numor above becomes /d/data/r92/r92_1/012345.
std::string numor_path(const std::string &root, const Numor_Names &n) {
    return std::string(lkrn_text::trim_right(Numor_Data_Dir)) + root + "/" + n.instrument + "/" +
           n.block + n.number;
}

bool is_file(const std::string &path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

// The archiver's words: the command is the program's own setting, never outside text.
std::vector<std::string> command_words(std::string_view command) {
    // Splits at blanks only, with no quoting, so "7z e -y -so" gives four words and a program path
    // containing a blank would be cut in two.
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && command[i] == ' ')
            ++i;
        const std::size_t j = std::min(command.find(' ', i), command.size());
        if (j > i)
            words.emplace_back(command.substr(i, j - i));
        i = j;
    }
    return words;
}

enum class Expanded { Absent, Done, Failed };

// Expands path + ".Z" into the temporary folder when it exists. A failed expansion leaves
// no file behind.
Expanded expand_compressed(const std::string &full, const Numor_Names &n, std::string &path,
                           std::string *data_path) {
    const std::string z = full + ".Z";
    if (!is_file(z))
        return Expanded::Absent;
    // Set before the command runs, so that the caller learns which file is damaged if the
    // expansion fails.
    if (data_path)
        *data_path = z;
    const std::string out = std::string(lkrn_text::trim_right(Numor_Temp_Dir)) + n.number;
    std::vector<std::string> args = command_words(Unzip_Command);
    args.push_back(z);
    const lkrn_runtime::Process_Result r = lkrn_runtime::run_process(args, out);
    // Both tests are needed: the process must report success and must also have left a regular
    // file. Whatever was written otherwise is removed.
    if (!r.ok() || !is_file(out)) {
        lkrn_runtime::remove_file(out);
        return Expanded::Failed;
    }
    path = out;
    return Expanded::Done;
}

int current_year2() {
    return lkrn_runtime::date_and_time().year % 100;
}

void step_back_cycle() {
    // Cycles run from 7 down to 1 and years have two digits, so the step before year 0, cycle 1 is
    // year 99, cycle 7.
    if (Search_Cycle == 1) {
        Search_Cycle = 7;
        Search_Year = Search_Year == 0 ? 99 : Search_Year - 1;
    } else {
        --Search_Cycle;
    }
}

} // namespace

void Set_Unzip_Command(std::string_view command) {
    Unzip_Command = std::string(
        lkrn_text::trim_right(command.substr(0, std::min<std::size_t>(command.size(), 512))));
}

void Locate_Numor_File(int numor, std::string_view instrument, std::string &path,
                       std::optional<int> year, std::optional<int> cycle, std::string *data_path) {
    // Both outputs are cleared first, so an early return for missing folders reports nothing
    // found.
    path.clear();
    if (data_path)
        data_path->clear();
    if (!Data_Dir_Exists)
        Set_Default_Data_Dirs();
    if (!Data_Dir_Exists || !Temp_Dir_Exists)
        return;
    if (lkrn_text::trim(Unzip_Command).empty())
        Unzip_Command = "7z e -y -so";
    const Numor_Names n = numor_names(numor, instrument);

    // The file found, the compressed one expanded, or a compressed one that failed (then
    // path stays blank and data_path names the damaged file).
    auto found = [&](const std::string &full, bool compressed) -> bool {
        if (data_path)
            *data_path = full;
        if (is_file(full)) {
            path = full;
            return true;
        }
        if (!compressed)
            return false;
        const Expanded e = expand_compressed(full, n, path, data_path);
        if (e == Expanded::Absent && data_path)
            *data_path = full;
        // A failed expansion also counts as found, which ends the search at the damaged file
        // instead of going on to older cycles.
        return e != Expanded::Absent;
    };
    auto finish = [&]() {
        // After a failed expansion data_path names an existing .Z file and is kept; a name that
        // leads to no file is dropped.
        if (path.empty() && data_path && !is_file(*data_path))
            data_path->clear();
    };

    if (year && cycle && found(numor_path(detail::cycle_folder(*year, *cycle), n), true))
        return finish();
    if (found(numor_path("data", n), false) || found(numor_path("data-1", n), false))
        return finish();
    Search_Year = current_year2();
    Search_Cycle = 7;
    // Year 72 is the end mark. The wrap from 0 to 99 lets the count down reach it, and 73 is the
    // last year searched.
    while (Search_Year != 72) {
        if (found(numor_path(detail::cycle_folder(Search_Year, Search_Cycle), n), true))
            return finish();
        step_back_cycle();
    }
    path.clear();
    if (data_path)
        data_path->clear();
}

void Next_Year_Cycle(std::string &name, std::optional<bool> first) {
    // Three cases: true restarts at the current year, false reports the present position without
    // moving, and no value steps back one cycle first. An empty name marks the end.
    if (first) {
        if (*first) {
            Search_Year = current_year2();
            Search_Cycle = 7;
        }
    } else {
        step_back_cycle();
    }
    name = Search_Year == 72 ? std::string() : detail::cycle_folder(Search_Year, Search_Cycle);
}

void Count_Numor_Lines(std::string_view file_name, int &header_lines, int &frame_lines) {
    init_err_numor();
    // Set before the checks, so the outputs hold defined values on each error return.
    frame_lines = 1;
    header_lines = 0;
    const std::string name(lkrn_text::trim_right(file_name));
    if (!is_file(name)) {
        detail::set_error(" The file " + name + " does not exist.");
        return;
    }
    bool was_open = false;
    const int u = detail::open_numor_unit(name, was_open);
    if (u < 1) {
        detail::set_error(" The file " + name + " does not exist.");
        return;
    }
    // A file that cannot be read on is closed, so that no unit stays tied to it.
    if (!detail::count_lines_on_unit(u, name, header_lines, frame_lines))
        lkrn_runtime::close_unit(u);
}

// Fills image(horizontal, vertical) from one frame, counted from 1. All shapes are checked before
// the first write, so an error leaves the image as it was.
void Numor_Frame_To_Image(int frame, int orientation, const SXTAL_Numor_Type &numor,
                          lkrn_dense_matrix::Dense_Matrix<float> &image,
                          std::optional<bool> apply_alphas) {
    init_err_numor();
    const int H = Current_Instrm.horiz_pxel;
    const int V = Current_Instrm.vert_pxel;
    using lkrn_runtime::int_text;
    if (frame < 1 || frame > numor.frame_count ||
        static_cast<std::size_t>(frame) > numor.counts.cols()) {
        detail::set_error(" The frame " + int_text(frame) + " is not a frame of the numor (1 to " +
                          int_text(static_cast<long long>(numor.counts.cols())) + ")");
        return;
    }
    // The product is formed in long long because two large int sizes could overflow.
    if (H < 0 || V < 0 || static_cast<long long>(H) * V > numor.pixel_count ||
        static_cast<long long>(H) * V > static_cast<long long>(numor.counts.rows())) {
        detail::set_error(" The detector of " + int_text(H) + " x " + int_text(V) +
                          " pixels does not fit in the " + int_text(numor.pixel_count) +
                          " pixels of the numor");
        return;
    }
    const auto h = static_cast<std::size_t>(H);
    const auto v = static_cast<std::size_t>(V);
    if (image.rows() != h || image.cols() != v) {
        detail::set_error(" The image is not shaped as the detector: " + int_text(H) + " x " +
                          int_text(V) + " pixels");
        return;
    }
    const bool alphas = apply_alphas.value_or(false);
    if (alphas && (Current_Instrm.alphas.rows() != h || Current_Instrm.alphas.cols() != v)) {
        detail::set_error(" The pixel efficiencies (alphas) are not shaped as the image");
        return;
    }
    const std::span<const float> c = numor.counts.col(static_cast<std::size_t>(frame - 1));
    switch (orientation) {
    case 1:
    case 2:
        // The horizontal index runs fastest in the counts. On a 3 x 2 detector c[4] has j = 1 and
        // i = 1 and goes to image(1, 1).
        for (std::size_t j = 0; j < v; ++j)
            for (std::size_t i = 0; i < h; ++i)
                image(i, j) = c[j * h + i];
        break;
    case 3:
        // Here the vertical index runs fastest and the horizontal one is reversed: on the same
        // detector c[4] has a = 2 and b = 0 and goes to image(0, 0).
        for (std::size_t a = 0; a < h; ++a)
            for (std::size_t b = 0; b < v; ++b)
                image(h - 1 - a, b) = c[a * v + b];
        break;
    case 4:
        // Same storage order as the first case with both axes reversed, so c[4] goes to image(1,
        // 0).
        for (std::size_t j = 0; j < v; ++j)
            for (std::size_t i = 0; i < h; ++i)
                image(h - 1 - i, v - 1 - j) = c[j * h + i];
        break;
    default:
        break;
    }
    // Applied after the reordering, so alphas is indexed by image position and not by the order of
    // the counts.
    if (alphas)
        for (std::size_t j = 0; j < v; ++j)
            for (std::size_t i = 0; i < h; ++i)
                image(i, j) *= Current_Instrm.alphas(i, j);
}

} // namespace lkrn_raw_data

/*
 * Reads one data file into the plotter's shared store, with the reader chosen by
 * cp::current_format. lecture_fichier picks a pattern slot, scans the header, copies what the
 * store holds, runs the reader, checks the numbers, then sets legends, wavelengths and sigmas; a
 * failed read puts the copies back. Outcomes travel mainly through cp::success_flag and cp::ios,
 * so the flag has to be tested after a reader and before its results are used.
 * get_data_file_features brings back a pattern that was read alone, from the tmp_ arrays.
 * lecture_fichier_tampon collects file names from a list and turns on buffer_file_mode, in which
 * lecture_fichier uses the slot that NPAT already names.
 */
#include "plotter-older/data-files/cvl_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file_detail.h"

namespace curvista_data_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
using lkrn_text::trim;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace detail {

// Closes the unit first, so a file left open on it by an earlier read does not get in the way. It
// reports by its result alone; message and flags are left to the caller.
bool open_read(int unit, std::string_view name) {
    rt::close_unit(unit);
    return rt::open_unit(unit, name, {rt::Status::Old, rt::Action::Read}) == 0;
}

// The first line with text is read to recognise it, then stepped back over, so the next read
// returns it. At the end of the file there is nothing to step back to.
void skip_blank_lines(int unit) {
    std::string line;
    while (rt::read_record(unit, line) == 0)
        if (line.find_first_not_of(" \t") != std::string::npos) {
            rt::backspace_unit(unit);
            return;
        }
}

// Places the unit just after the first count lines by opening the file again and reading past
// them. Callers count header lines in a first pass, during which the first data line has already
// been consumed.
bool reopen_past(int unit, std::string_view name, int count, std::string_view message) {
    if (!open_read(unit, name)) {
        cp::ios = rt::IOSTAT_OPEN;
        macros::gestion_des_erreurs(name, message);
        return false;
    }
    std::string line;
    for (int i = 0; i < count; ++i) {
        cp::ios = rt::read_record(unit, line);
        if (cp::ios != 0) {
            if (cp::ios < 0)
                cp::ios = rt::IOSTAT_END; // counted before, so the file changed under us
            macros::gestion_des_erreurs(name, message);
            if (cp::success_flag)
                cp::success_flag = 0;
            return false;
        }
    }
    return true;
}

// Text and answer are both left in the store, so a caller that asked a question finds the reply in
// cp::message_answer.
void message(std::string_view text, std::string_view title) {
    cp::message_text = std::string(trim_right(text));
    cp::message_answer = curvista_seam::message_box(cp::message_text, title);
}

void log_line(std::string_view text) {
    if (!cp::write_log)
        return;
    curvista_log::write_log_file(std::string(" => ") + std::string(text));
    curvista_log::write_log_file(" ");
}

void no_data(std::string_view name) {
    message(std::string(trim(name)) + " file contains no data !!", "Curvista message: ");
    cp::success_flag = 0;
}

// Counting statistics: an intensity of 100 gives 10. An intensity at or near 0 gives 1, so the
// result is never 0; the absolute value keeps a negative intensity from giving NaN.
float derived_sigma(float y) {
    const float s = std::sqrt(std::fabs(y));
    return s > 1.0E-5f ? s : 1.0f;
}

// A sigma read as zero, negative or NaN becomes 1. The finite-number check in values_measured
// therefore meets only what is left, such as an infinity.
float read_sigma(float s) {
    return s > 1.0E-5f ? s : 1.0f;
}

std::string int_text(int v) {
    return std::string(trim(rt::list_directed(v)));
}

} // namespace detail

namespace {

constexpr int Unit = 1;

std::string short_name(std::string_view path, std::string *directory = nullptr) {
    std::string name, dir;
    macros::get_name_directory(path, name, dir);
    if (directory)
        *directory = dir;
    return name;
}

// The extension of a name lower-cased, and the flag of the eight that it names set; false
// when the name has no ".".
bool extension_flags(std::string_view name) {
    // The last "." counts, so "scan.01.UXD" gives "uxd".
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos)
        return false;
    // The flags live in the store and outlast a file, so all eight are cleared before one is set.
    // An unknown extension leaves them all false, which extension_fits then turns away for formats
    // 9, 13 and 15.
    for (bool *f : {&cp::udf_file, &cp::csv_file, &cp::jcp_file, &cp::xrdml_file, &cp::txt_file,
                    &cp::asc_file, &cp::uxd_file, &cp::dql_file})
        *f = false;
    const std::string ext = macros::l_case(trim_right(name.substr(dot + 1)));
    if (ext == "udf")
        cp::udf_file = true;
    else if (ext == "csv")
        cp::csv_file = true;
    else if (ext == "jcp")
        cp::jcp_file = true;
    else if (ext == "xrdml")
        cp::xrdml_file = true;
    else if (ext == "txt")
        cp::txt_file = true;
    else if (ext == "asc")
        cp::asc_file = true;
    else if (ext == "uxd")
        cp::uxd_file = true;
    else if (ext == "dql")
        cp::dql_file = true;
    return true;
}

// Only these three formats choose their reader by extension, so the others accept any name.
bool extension_fits(int format) {
    switch (format) {
    case 9:
        return cp::uxd_file || cp::dql_file;
    case 13:
        return cp::udf_file || cp::csv_file || cp::jcp_file || cp::xrdml_file;
    case 15:
        return cp::txt_file || cp::asc_file;
    default:
        return true;
    }
}

} // namespace

// Clearing success_flag is what stops the read: when this is called from a reader, lecture_fichier
// then puts the previous patterns back.
void increase_maxpoints(int nb_points) {
    detail::message("! NPTS = " + detail::int_text(nb_points) + ". Please increase MaxPoints in " +
                        "\"curvista.set !",
                    "Curvista message: ");
    detail::log_line("! Increase MaxPoints in \"Curvista.set\" to plot all data points !");
    cp::success_flag = 0;
}

// Picks the instrument name or the wavelengths out of one comment line. The upper-case copy serves
// only to find the keyword; the value is cut from the line as written. A line holding both
// keywords is taken as the instrument's, because that test comes first and returns.
void get_header_info(std::string_view line) {
    const std::string upper = macros::u_case(line);
    const auto after = [&](std::size_t pos) { return std::string(line.substr(pos + 1)); };
    if (upper.find("DIFFRACTOMETER") != std::string::npos) {
        // A ":" is preferred to "=" wherever each stands in the line. With neither, the text after
        // 15 characters is used, the length of the keyword and one blank: "DIFFRACTOMETER D8"
        // gives "D8".
        std::size_t p = line.find(':');
        if (p == std::string_view::npos)
            p = line.find('=');
        std::string text = p != std::string_view::npos ? after(p)
                           : line.size() > 15          ? std::string(line.substr(15))
                                                       : std::string();
        text = std::string(trim(text)).substr(0, 64);
        if (cp::NPAT >= 1 && cp::NPAT <= cp::diffractometer.size())
            cp::diffractometer(cp::NPAT) = text;
        return;
    }
    if (upper.find("WAVE") == std::string::npos)
        return;
    std::size_t p = line.find(':');
    if (p == std::string_view::npos)
        p = line.find('=');
    if (p == std::string_view::npos)
        return;
    const std::string text = after(p);
    if (trim(text).empty())
        return;
    // nombre_de_colonnes can clear success_flag for the text it examines. An odd wavelength
    // comment must not make the whole read fail, so the flag is put back.
    const int kept = cp::success_flag;
    int n = 0;
    macros::nombre_de_colonnes(text, n);
    cp::success_flag = kept;
    float w[3] = {0, 0, 0};
    // A positive status is a read error, and the line is then ignored with the wavelengths
    // unchanged.
    if (rt::read_list(text, {w[0]}) > 0)
        return;
    if (cp::NPAT >= 1 && cp::NPAT <= cp::longueur_d_onde.size())
        cp::longueur_d_onde(cp::NPAT) = w[0];
    // One value replaces the first wavelength only; three replace the whole set. "Wave: 1.5406
    // 1.5444 0.5" fills wave with the three numbers, while two values change just the pattern's
    // own wavelength.
    if (n == 1)
        cp::wave[0] = w[0];
    else if (n == 3 && rt::read_list(text, {w[0], w[1], w[2]}) == 0) {
        cp::wave[0] = w[0];
        cp::wave[1] = w[1];
        cp::wave[2] = w[2];
    }
    // A header wavelength of 0 stands for none: wave takes the default pair with the ratio 0.5.
    // The pattern's own entry stays 0 here, and lecture_fichier fills the last pattern's from
    // wave[0] once the file is read.
    if (cp::wave[0] < 1.0E-6f) {
        cp::wave[0] = cp::default_wavelength;
        cp::wave[1] = cp::cu_ka2_wavelength;
        cp::wave[2] = 0.5f;
    }
}

// Counts the leading lines that are blank or begin with "!" or "#", passing each to
// get_header_info, then leaves the unit at the first data line. Two comments and a blank line give
// count = 3, and reopen_past skips those three. A file that ends before any data line is reported
// as empty, with success_flag 0.
void lecture_lignes_commentaires(int unit, std::string_view file_name) {
    cp::success_flag = 1;
    std::string line;
    int count = 0;
    for (;;) {
        cp::ios = rt::read_record(unit, line);
        if (cp::ios > 0) {
            macros::gestion_des_erreurs(file_name, "Error reading comment line");
            return;
        }
        if (cp::ios < 0) {
            detail::no_data(file_name);
            return;
        }
        // Leading blanks are dropped before the test, so an indented "!" is still a comment. The
        // empty test must come first, since l[0] needs at least one character.
        const std::string_view l = trim_left(line).substr(0, 132);
        if (!trim(l).empty() && l[0] != '!' && l[0] != '#')
            break;
        ++count;
        get_header_info(l);
    }
    if (detail::reopen_past(unit, trim(file_name), count, "Error reading comment line"))
        cp::success_flag = 1;
}

// Chooses both axis texts from the store's data flags, so those flags have to be right before the
// call. It does nothing once legends_fixed is set, which keeps the texts a reader supplied.
void definition_legendes() {
    if (legends_fixed)
        return;
    // No 2theta angle exceeds 180 degrees, so a scan starting at 2500, say, is taken as time of
    // flight whatever the flags said.
    if (scan_start > 180.0f) {
        cp::data_tof = true;
        cp::data_2theta = cp::data_energy = false;
    }
    // An omega or phi scan keeps the legend its reader gave.
    if (cp::scan_axis_data && (cp::x_space == 6 || cp::x_space == 8)) {
    } else if (cp::data_tof)
        cp::x_legend_text = cp::legend_tof;
    else if (cp::data_energy)
        cp::x_legend_text = cp::legend_energy;
    else
        cp::x_legend_text = cp::legend_2theta;
    // The width curve comes first: while it is shown, data_cps has no effect on the legend.
    if (cp::fwhm_curve_shown)
        cp::y_legend_text = cp::legend_fwhm;
    else if (cp::data_cps)
        cp::y_legend_text = cp::legend_intensity_per_second;
    else
        cp::y_legend_text = cp::legend_intensity;
}

// Returns the reading state to that of no file read. No cp:: variable is touched, so the store's
// patterns, counters and axis flags stay as they are.
void reset_read_state() {
    is_multi_column_file = replace_last_pattern = false;
    is_7m5_file = is_xkd_file = is_4h9_file = is_esrf_multi_file = is_instrm14_file =
        is_socabim_file = is_baxs_file = false;
    several_patterns_read = false;
    legends_fixed = false;
    same_wavelength = true;
    common_wavelength = 0.0f;
    scan_start = scan_end = scan_step = 0.0f;
    tmp_npts = 0;
    pattern1_2theta = true;
    pattern1_tof = false;
    pattern1_title.clear();
    pattern1_file_name.clear();
    current_file_format = 0;
    mic_indices = false;
    file_npts = 0;
    mean_detector_count = 1.0f;
    file_has_sigma_columns = false;
    date_measured.clear();
    gsas_x_unit = 0;
}

namespace {

// Only the readers that write column 1 have their sigmas moved: the Bruker, GSAS, PANalytical,
// bank and scan readers write each pattern's own column already, which column 1 (pattern 1's)
// would overwrite.
bool column_1_read(int format) {
    return format <= 16 && format != 9 && format != 11 && format != 13 && format != 14;
}

// The value as the run-time writes a real that is no finite number.
std::string not_finite_text(float v) {
    return std::isnan(v) ? "NaN" : v > 0 ? "Infinity" : "-Infinity";
}

// Whether every abscissa, intensity and standard deviation that the read put into patterns
// first..last is a finite number; the first that is not is named with its point, and with its
// pattern when the file gave several. A "nan" or a count past the range of a real was loaded,
// and the plot scaled to an undefined or infinite maximum. The sigmas are in column 1 for the
// last pattern when its reader writes there (column_1_read), else in each pattern's own.
bool values_measured(std::string_view name, int first, int last, bool column_1_read) {
    // The sigmas are looked for in column 1 also when the store has no column for each pattern; a
    // pattern's own column is used only when columns reach up to last.
    const bool shared_sigma = column_1_read || !cp::sigma_arrays || cp::sigY.extent2() < last;
    for (int k = first; k <= last; ++k) {
        // The point count comes from the reader and may exceed the arrays, so it is cut to what is
        // allocated before any indexing.
        const int n = std::min({cp::nombre_de_points(k), cp::X.extent1(), cp::Y.extent1()});
        const int column = shared_sigma ? 1 : k;
        // One sigma column holds the last pattern's sigmas only.
        const bool sigmas = cp::sigY.allocated() && (!shared_sigma || k == last);
        const int ns = sigmas ? std::min(n, cp::sigY.extent1()) : 0;
        for (int i = 1; i <= n; ++i) {
            // A point without a sigma to test gets 0, which is finite and passes.
            const std::pair<const char *, float> values[] = {
                {"abscissa", cp::X(i, k)},
                {"intensity", cp::Y(i, k)},
                {"standard deviation", i <= ns ? cp::sigY(i, column) : 0.0f}};
            for (const auto &[what, v] : values) {
                if (std::isfinite(v))
                    continue;
                // The text comes out as "of point 12 of pattern 3"; the pattern is left out when
                // only one was checked.
                std::string where = " of point " + detail::int_text(i);
                if (last > first)
                    where += " of pattern " + detail::int_text(k);
                const std::string text = "! the " + std::string(what) + " " + not_finite_text(v) +
                                         where + " in " + std::string(name) +
                                         " is not a finite number: no measurement gives it !";
                detail::message(text, "Curvista message: " + std::string(name));
                detail::log_line(text);
                return false;
            }
        }
    }
    return true;
}

} // namespace

void lecture_fichier() {
    cp::data_file_name = std::string(trim(cp::data_file_name));
    const std::string name = cp::data_file_name;
    if (!detail::open_read(Unit, name)) {
        detail::message("! ERROR OPENING THE " + name + " FILE !", "Curvista message: ");
        cp::success_flag = 0;
        return;
    }

    // Taken before a slot is opened, so restore can undo the increment as well as the reader's own
    // changes.
    const int kept_npat = cp::NPAT, kept_on_screen = cp::nb_data_files;
    // The readers write their sigmas into column 1, which holds a held pattern's: a read that
    // fails part-way gives them back.
    std::vector<float> kept_sigmas;
    // A multi-column file writes over the patterns held from pattern 1 on: one that fails
    // part-way gives them back, with their sigmas. Its first lines replaced them while the
    // counters said they were still held.
    struct Held {
        int n = 0;
        bool sigma = false, raw_sigma = false;
        std::vector<float> x, y, s;
    };
    std::vector<Held> held;
    // Undoes a failed read: closes the unit, writes the held patterns back, resets the counters
    // and clears success_flag. It is also used before anything has been copied; the loops are then
    // empty and only the unit, counters and flag are handled. In buffer mode the counters are left
    // alone, as this function did not advance them.
    const auto restore = [&] {
        rt::close_unit(Unit);
        for (std::size_t j = 0; j < held.size(); ++j) {
            const int k = static_cast<int>(j) + 1;
            // Some branches rebuild or reallocate the store between copy and restore, so the sizes
            // are tested again instead of relying on those at copying time.
            if (k > cp::X.extent2() || k > cp::Y.extent2() || k > cp::nombre_de_points.size())
                break;
            const Held &h = held[j];
            const int n = std::min({h.n, cp::X.extent1(), cp::Y.extent1()});
            cp::nombre_de_points(k) = h.n;
            if (k <= cp::sigma.size())
                cp::sigma(k) = h.sigma;
            if (k <= cp::raw_sigma.size())
                cp::raw_sigma(k) = h.raw_sigma;
            for (int i = 1; i <= n; ++i) {
                cp::X(i, k) = h.x[static_cast<std::size_t>(i - 1)];
                cp::Y(i, k) = h.y[static_cast<std::size_t>(i - 1)];
            }
            if (cp::sigY.allocated() && k <= cp::sigY.extent2())
                for (int i = 1; i <= std::min(static_cast<int>(h.s.size()), cp::sigY.extent1());
                     ++i)
                    cp::sigY(i, k) = h.s[static_cast<std::size_t>(i - 1)];
        }
        // Column 1 is written last and from its own copy, because most readers use it for the new
        // pattern's sigmas even when pattern 1 itself is not read again.
        if (cp::sigY.allocated()) {
            const int n = std::min(static_cast<int>(kept_sigmas.size()), cp::sigY.extent1());
            for (int i = 1; i <= n; ++i)
                cp::sigY(i, 1) = kept_sigmas[static_cast<std::size_t>(i - 1)];
        }
        if (!cp::buffer_file_mode) {
            cp::NPAT = kept_npat;
            cp::nb_data_files = kept_on_screen;
        }
        cp::success_flag = 0;
    };
    if (!cp::buffer_file_mode) {
        // A new slot is opened unless the last pattern is to be replaced or the previous file was
        // multi-column: with NPAT = 2 the file goes to slot 3, or to slot 2 when replacing. An
        // empty store opens slot 1 in either case.
        if ((!replace_last_pattern && !is_multi_column_file) || cp::NPAT == 0) {
            ++cp::NPAT;
            ++cp::nb_data_files;
        }
        if (cp::nb_data_files == 1 && !is_7m5_file)
            cp::selected_pattern = 1;
        cp::room_for_extra = cp::NPAT != cp::Max_Patterns - 2;
    }
    // The store has no slot beyond Max_Patterns: refuse rather than write past it.
    if (cp::NPAT < 1 || cp::NPAT > cp::Max_Patterns) {
        detail::message("! NPAT = " + detail::int_text(cp::NPAT) +
                            ". Please increase Max_Patterns in \"curvista.set !",
                        "Curvista message: ");
        restore();
        return;
    }
    const int slot = cp::NPAT;

    // Up to here the flag described the previous file; from now on it is for the reader to set,
    // and the code after the switch depends on it.
    is_multi_column_file = false;
    cp::data_file(slot).format_number = cp::current_format;
    cp::data_file(slot).full_name = name;
    cp::data_file(slot).name = name;
    cp::data_file(slot).legend.clear();
    cp::nb_extra_patterns = 0;

    const int format = cp::current_format;
    several_patterns_read = false;
    is_7m5_file = false;
    // These formats cover several file types, and the extension decides which reader runs. A
    // mismatch is refused before any pattern data is touched.
    if (format == 9 || format == 13 || format == 15) {
        if (extension_flags(name) && !extension_fits(format)) {
            detail::message("Extension and data file format not compatible", "Curvista warning: ");
            restore();
            return;
        }
    }
    // A JCP file skips the header scan, so its reader starts at the first line of the file.
    if (!cp::jcp_file) {
        lecture_lignes_commentaires(Unit, name);
        if (!cp::success_flag) {
            restore();
            return;
        }
    }
    cp::raw_sigma(slot) = false;
    cp::success_flag = 1;
    // The time-of-flight test of the legends reads the scan start of this file: one left by an
    // earlier file (a time of flight) made a free-format pattern read after it a time of
    // flight. A T51/T71 file of another count takes the start left in the store.
    if (format != 54)
        scan_start = 0.0f;
    if (kept_npat >= 1 && cp::sigY.allocated()) {
        const auto column = cp::sigY.column(1);
        kept_sigmas.assign(column.begin(), column.end());
    }
    // Copied just before the reader runs, since any reader may write over held columns. h.n keeps
    // the stored count, while the copied values stop at the size of the arrays.
    for (int k = 1; k <= std::min({kept_npat, cp::X.extent2(), cp::Y.extent2()}); ++k) {
        Held h;
        h.n = cp::nombre_de_points(k);
        h.sigma = k <= cp::sigma.size() && cp::sigma(k);
        h.raw_sigma = k <= cp::raw_sigma.size() && cp::raw_sigma(k);
        const auto n = static_cast<std::size_t>(std::clamp(h.n, 0, cp::X.extent1()));
        h.x.assign(cp::X.column(k).begin(), cp::X.column(k).begin() + n);
        h.y.assign(cp::Y.column(k).begin(), cp::Y.column(k).begin() + n);
        // Column 1 comes back whole from kept_sigmas.
        if (k > 1 && cp::sigY.allocated() && k <= cp::sigY.extent2())
            h.s.assign(cp::sigY.column(k).begin(),
                       cp::sigY.column(k).begin() +
                           static_cast<std::ptrdiff_t>(std::min(n, cp::sigY.column(k).size())));
        held.push_back(std::move(h));
    }

    // Readers take their input from the store and report through success_flag. Each branch then
    // records what the steps below need: whether the data are raw, the format code, and which
    // patterns have sigmas.
    switch (format) {
    case 1:
        lecture_fichier_format1();
        cp::raw_data_read = true;
        // Here every further column of the file became a pattern, so the count on screen follows
        // NPAT and no pattern is marked as having sigmas.
        if (is_multi_column_file) {
            cp::nb_data_files = cp::NPAT;
            for (int k = 1; k <= cp::NPAT; ++k)
                cp::sigma(k) = false;
        } else
            cp::sigma(slot) = true;
        break;
    case 16:
        lecture_fichier_format1();
        cp::raw_data_read = false;
        cp::sigma(slot) = true;
        break;
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10: {
        // Both tables are indexed by format - 2: format 5 gives index 3, so
        // lecture_fichier_instrm4 and code 4. The empty entry at index 7 belongs to format 9,
        // which has its own case; keep the two tables in step when adding a reader.
        static void (*const readers[])() = {lecture_fichier_instrm0, lecture_fichier_instrm1,
                                            lecture_fichier_instrm3, lecture_fichier_instrm4,
                                            lecture_fichier_instrm5, lecture_fichier_instrm6,
                                            lecture_fichier_instrm8, nullptr,
                                            lecture_fichier_instrm11};
        static const int codes[] = {0, 1, 3, 4, 5, 6, 8, 0, 11};
        readers[format - 2]();
        cp::raw_data_read = true;
        cp::KS_format(slot) = codes[format - 2];
        cp::sigma(slot) = true;
        break;
    }
    // One file can hold several banks, so everything from slot up to the new NPAT is marked, not
    // just slot.
    case 11:
        read_gsas();
        cp::raw_data_read = true;
        for (int k = slot; k <= cp::NPAT && cp::success_flag; ++k) {
            cp::KS_format(k) = 12;
            cp::sigma(k) = true;
        }
        break;
    case 12:
        data_cpi();
        cp::raw_data_read = true;
        cp::sigma(slot) = true;
        break;
    case 9:
        if (cp::uxd_file) {
            is_socabim_file = true;
            data_socabim("single");
            cp::KS_format(slot) = 9;
        } else {
            is_baxs_file = true;
            data_baxs_dql();
        }
        cp::raw_data_read = true;
        cp::sigma(slot) = true;
        break;
    case 56:
        is_socabim_file = true;
        data_socabim("multi");
        cp::raw_data_read = true;
        // A read that succeeded without yielding a pattern counts as a failure: no_data clears
        // success_flag, which also keeps the loop below from running.
        if (cp::success_flag && cp::NPAT == 0)
            detail::no_data(name);
        for (int k = 1; k <= cp::NPAT && cp::success_flag; ++k) {
            cp::KS_format(k) = 9;
            cp::sigma(k) = true;
        }
        if (!cp::buffer_file_mode)
            cp::nb_data_files = cp::NPAT;
        break;
    case 51:
        // The reset comes after the held patterns were copied into local storage, so those copies
        // survive it.
        curvista_seam::reinitialisation();
        data_esrf_multi_analysers();
        is_esrf_multi_file = true;
        cp::raw_data_read = false;
        if (!cp::buffer_file_mode)
            cp::nb_data_files = cp::NPAT;
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::sigma(k) = false;
        break;
    case 52:
    case 53: {
        // These files give one pattern per counter, 50 or 70 of them. A store with fewer slots is
        // rebuilt before the reader runs, and the file's name and format are entered again in the
        // first entry afterwards.
        const int needed = format == 52 ? 50 : 70;
        if (cp::Max_Patterns < needed) {
            detail::rebuild_store(format == 52 ? 80 : 75, format == 52 ? 5000 : 2500);
            cp::data_file(1).format_number = format;
            cp::data_file(1).full_name = cp::data_file(1).name = name;
        }
        int counters = 70;
        if (format == 52) {
            counters = 50;
            read_4h9(counters);
            is_4h9_file = true;
        } else {
            read_xkd();
            is_xkd_file = true;
        }
        cp::raw_data_read = false;
        // The counters take the new total only after a good read; otherwise restore sets them back
        // to the earlier values.
        if (cp::success_flag) {
            cp::NPAT = cp::nb_data_files = counters;
            for (int k = 1; k <= counters; ++k)
                cp::sigma(k) = false;
        }
        break;
    }
    case 57:
        read_7m5();
        cp::raw_data_read = true;
        is_7m5_file = true;
        // Makes the definition_legendes call further down return at once, so it cannot replace the
        // axis texts.
        legends_fixed = true;
        cp::scan_series_data = replace_last_pattern;
        break;
    case 54:
    case 55:
        if (format == 54)
            data_t51_t71();
        else
            read_7m2();
        cp::raw_data_read = true;
        cp::sigma(slot) = true;
        break;
    // A name with a "." has already passed extension_fits, so one of the four types applies.
    // data_old_philips is reached by a name without "." when none of those flags is set.
    case 13:
        if (cp::udf_file)
            data_panalytical_udf();
        else if (cp::jcp_file)
            data_panalytical_jcp();
        else if (cp::csv_file)
            data_panalytical_csv();
        else if (cp::xrdml_file)
            data_panalytical_xrdml("single");
        else
            data_old_philips();
        cp::raw_data_read = true;
        for (int k = slot; k <= cp::NPAT && cp::success_flag; ++k) {
            cp::KS_format(k) = 13;
            cp::sigma(k) = true;
        }
        break;
    case 58:
        cp::xrdml_file = true;
        data_panalytical_xrdml("multi");
        cp::raw_data_read = true;
        if (cp::success_flag && cp::NPAT == 0)
            detail::no_data(name);
        for (int k = 1; k <= cp::NPAT && cp::success_flag; ++k) {
            cp::KS_format(k) = 13;
            cp::sigma(k) = true;
        }
        if (!cp::buffer_file_mode)
            cp::nb_data_files = cp::NPAT;
        break;
    case 15:
        if (cp::txt_file)
            data_rigaku_txt();
        else
            data_rigaku_asc();
        cp::raw_data_read = true;
        cp::sigma(slot) = true;
        break;
    case 14:
        // The banks of this format each need a sigma column of their own. If the store was set up
        // without them, the three arrays are allocated again for all patterns, which discards
        // their contents.
        if (!cp::sigma_arrays) {
            cp::sigma_arrays = true;
            cp::sigY.free();
            cp::sigma.free();
            cp::raw_sigma.free();
            cp::sigY.allocate(cp::Max_Points, cp::Max_Patterns, 0.0f);
            cp::sigma.allocate(cp::Max_Patterns, false);
            cp::raw_sigma.allocate(cp::Max_Patterns, false);
        }
        lecture_fichier_instrm14();
        is_instrm14_file = true;
        cp::raw_data_read = true;
        break;
    default:
        if ((format >= 1 && format <= 16) || (format >= 51 && format <= 58)) {
            detail::message("! Format " + detail::int_text(format) +
                                ": no reader for this data format in this version !",
                            "Curvista message: " + name);
            cp::success_flag = 0;
        }
        break;
    }
    rt::close_unit(Unit);

    // The readers that give a set of patterns replace the ones held.
    const bool whole_set = is_multi_column_file || several_patterns_read || format == 14 ||
                           (format >= 51 && format <= 53) || format == 56 || format == 58;
    // A file that replaces the whole set is checked from pattern 1, any other from its slot. The
    // smaller of slot and NPAT is taken because a reader may have lowered NPAT. A value that is
    // not finite then fails the read like a reader error, so restore runs.
    if (cp::success_flag && cp::NPAT >= 1 &&
        !values_measured(name, whole_set ? 1 : std::min(slot, cp::NPAT), cp::NPAT,
                         column_1_read(format)))
        cp::success_flag = 0;
    if (!cp::success_flag) {
        // The type flags are cleared too, as the patterns now in the store did not come from this
        // file.
        restore();
        is_xkd_file = is_4h9_file = false;
        is_socabim_file = false;
        cp::xrdml_file = false;
        return;
    }

    // Only the last bank is named here. It becomes "BANK_4" for NPAT = 4 if its legend already
    // holds text, and takes the file's short name if it is blank.
    if (format == 11) {
        if (!trim(cp::data_file(cp::NPAT).legend).empty() && cp::NPAT <= 99)
            cp::data_file(cp::NPAT).legend = "BANK_" + detail::int_text(cp::NPAT);
        else {
            std::string dir;
            cp::data_file(cp::NPAT).legend = short_name(name, &dir);
            if (!dir.empty())
                cp::working_directory = dir;
        }
    } else if (format == 14) {
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::data_file(k).legend = "BANK_" + detail::int_text(k);
    } else if ((format == 52 && is_4h9_file) || (format == 53 && is_xkd_file)) {
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::data_file(k).legend = "counter_" + detail::int_text(k);
    } else if ((format == 13 && several_patterns_read) || (format == 58 && cp::xrdml_file) ||
               (format == 56 && is_socabim_file)) {
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::data_file(k).legend = "scan_#" + detail::int_text(k);
    } else if (is_multi_column_file) {
        // The first column of the file is the abscissa, so pattern 1 is labelled as column 2,
        // hence k + 1.
        for (int k = 1; k <= cp::NPAT; ++k)
            cp::data_file(k).legend = "column " + rt::write_fmt("(I2)", {k + 1});
    } else if (!is_7m5_file && !keep_plot_texts) {
        std::string dir;
        cp::data_file(slot).legend = short_name(name, &dir);
        if (!dir.empty())
            cp::working_directory = dir;
    }
    // The columns to draw, once they carry their names; the dialog has room for 80 columns,
    // more are all drawn.
    if (is_multi_column_file && cp::NPAT <= 80 && !cp::command_line_mode)
        curvista_hooks::call("select_columns", dialog_hooks.select_columns);
    if (!keep_plot_texts)
        definition_legendes();

    // A pattern whose header gave no wavelength takes the current one. This comes before the
    // comparison below, which would otherwise see 0 and report different wavelengths.
    const int now = cp::NPAT;
    if (cp::longueur_d_onde(now) < 1.0E-6f)
        cp::longueur_d_onde(now) = cp::wave[0];
    // All patterns are compared with the first, not with each other; a difference of 0.001 or more
    // is enough to clear the flag.
    same_wavelength = true;
    common_wavelength = cp::longueur_d_onde(1);
    for (int k = 2; k <= cp::NPAT; ++k)
        if (std::fabs(cp::longueur_d_onde(k) - cp::longueur_d_onde(1)) >= 0.001f) {
            same_wavelength = false;
            break;
        }

    if (!is_7m5_file) {
        // A pattern that stands alone is saved with its sigmas, axis type and title.
        // get_data_file_features reloads it from there, and the block below uses tmp_sigY to give
        // pattern 1 its sigmas back.
        if (cp::NPAT == 1) {
            const int n = cp::nombre_de_points(1);
            for (int i = 1; i <= n; ++i) {
                cp::tmp_X(i) = cp::X(i, 1);
                cp::tmp_Y(i) = cp::Y(i, 1);
                cp::tmp_sigY(i) = cp::sigY(i, 1);
            }
            tmp_npts = n;
            pattern1_2theta = cp::data_2theta;
            pattern1_tof = cp::data_tof;
            pattern1_title = cp::title_text;
            if (cp::selected_pattern != 0) {
                current_file_format = cp::data_file(cp::selected_pattern).format_number;
                cp::current_file_name = cp::data_file(cp::selected_pattern).full_name;
            }
            pattern1_file_name = short_name(cp::recent_file_name);
        }
        // The reader left the new pattern's sigmas in column 1, over those of pattern 1. They are
        // first copied to the pattern's own column, then column 1 is refilled from tmp_sigY; in
        // the other order the new sigmas would be lost. For a third pattern, column 1 goes to
        // column 3 and pattern 1's values return to column 1.
        if (cp::sigma_arrays && cp::sigma(now) && cp::NPAT > 1 && column_1_read(format) &&
            cp::sigY.extent2() >= now) {
            const int n = cp::nombre_de_points(now);
            for (int i = 1; i <= n; ++i)
                cp::sigY(i, now) = cp::sigY(i, 1);
            for (int i = 1; i <= cp::Max_Points; ++i)
                cp::sigY(i, 1) = cp::tmp_sigY(i);
        }
    }
    cp::success_flag = 1;
}

// Makes the saved single pattern the only one in the store, without reading the file again. It
// relies on lecture_fichier having saved one; with tmp_npts still 0 the pattern comes back with no
// points.
void get_data_file_features() {
    cp::NPAT = 1;
    if (!is_7m5_file)
        cp::selected_pattern = 1;
    cp::nb_data_files = cp::selected_pattern;
    cp::nombre_de_points(1) = tmp_npts;
    for (int i = 1; i <= tmp_npts; ++i) {
        cp::X(i, 1) = cp::tmp_X(i);
        cp::Y(i, 1) = cp::tmp_Y(i);
        cp::sigY(i, 1) = cp::tmp_sigY(i);
    }
    cp::success_flag = 1;
    cp::current_file_name = cp::data_file(1).full_name;
    std::string dir;
    cp::data_file(1).legend = short_name(cp::current_file_name, &dir);
    if (!dir.empty())
        cp::working_directory = dir;
    // The axis flags are set before definition_legendes, which picks the x text from them. x_space
    // = 1 also keeps it out of the branch that leaves the text of an omega or phi scan unchanged.
    cp::data_2theta = pattern1_2theta;
    cp::data_tof = pattern1_tof;
    cp::x_space = 1;
    cp::raw_data_read = true;
    definition_legendes();
    cp::title_text = pattern1_title;
}

// Reads a list of data files, one name per line after an optional header, and stores the names in
// data_file. No pattern is loaded here. The first pass counts header lines and picks up the title;
// the second starts again past them and takes the names.
void lecture_fichier_tampon() {
    const std::string name(trim(cp::data_file_name));
    if (!detail::open_read(Unit, name)) {
        detail::message("! ERROR OPENING THE " + name + " FILE !", "Curvista message: ");
        cp::success_flag = 0;
        return;
    }
    std::string line;
    int header = 0;
    for (;;) {
        if (rt::read_record(Unit, line) != 0)
            break;
        const std::string l(trim(line));
        if (l.empty())
            break;
        const std::string upper = macros::u_case(l);
        // A line starting with "-" is part of the header here, but ends the list in the second
        // pass.
        if (l[0] == '!' || l[0] == '#' || l[0] == '-') {
        } else if (upper.rfind("COMMENT", 0) == 0) {
            // Eight characters are the keyword and one separator; for "TITLE" it is six, so "TITLE
            // Run 4" gives "Run 4". The last such line in the header wins.
            buffer_title = l.size() > 8 ? std::string(trim(std::string_view(l).substr(8))) : "";
        } else if (upper.rfind("TITLE", 0) == 0) {
            buffer_title = l.size() > 6 ? std::string(trim(std::string_view(l).substr(6))) : "";
        } else {
            break;
        }
        ++header;
    }
    int n = 0;
    if (detail::reopen_past(Unit, name, header, "Error reading comment line")) {
        const std::string dir = cp::working_directory.substr(0, 256);
        // The list ends at the first blank line, "-" line, unreadable name or end of file, and at
        // Max_Patterns names at most, which is as many as the store has entries for.
        for (int i = 1; i <= cp::Max_Patterns; ++i) {
            if (rt::read_record(Unit, line) != 0)
                break;
            const std::string_view l = trim(line);
            if (l.empty() || l[0] == '-')
                break;
            std::string item;
            if (rt::read_list(macros::quoted_paths(l), {item}) > 0 || trim(item).empty())
                break;
            // A name with its whole path stands as given; put under the folder, /data/a.xy
            // became <folder>//data/a.xy, which no file is.
            std::string path =
                std::filesystem::path(std::string(trim(item))).is_absolute() ? std::string() : dir;
            // With the folder "/data", the item "a.xy" becomes "/data/a.xy". An empty folder adds
            // no "/", so a relative name stays relative.
            if (!path.empty() && path.back() != '/')
                path += '/';
            cp::data_file(i).full_name = path + std::string(trim(item));
            cp::data_file(i).name = cp::data_file(i).full_name;
            n = i;
        }
    }
    rt::close_unit(Unit);
    // success_flag ends as 1 even when no name was found, so nb_data_files is what tells a caller
    // whether there is anything to read.
    cp::nb_data_files = n;
    cp::room_for_extra = n != cp::Max_Patterns;
    if (n == 1)
        cp::selected_pattern = 1;
    cp::buffer_file_mode = true;
    cp::success_flag = 1;
}

} // namespace curvista_data_files

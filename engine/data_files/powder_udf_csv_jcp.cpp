// Line-oriented PANalytical and Philips text files: UDF (eight fixed fields a
// record), X'Celerator CSV (one point a line) and JCP (labelled records, one
// x and five intensities a record). Keys are read at column 1.
#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "engine/front_end/front_end.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using namespace detail;

bool starts(std::string_view line, std::string_view key) {
    return line.substr(0, key.size()) == key;
}

// The next header line; the end of the file ends the run.
std::string header_line(std::string_view kind) {
    std::string line;
    if (read_line(line) != 0) {
        lkrn_front_end::Write_Message(" Error reading a profile " + std::string(kind) +
                                      "-DATA file: end of file!");
        stop(" Program interrupted");
    }
    return line;
}

// Columns a..b of a line (1-based); empty past its end.
std::string_view columns(std::string_view line, std::size_t a, std::size_t b) {
    if (a > line.size() || b < a)
        return {};
    return line.substr(a - 1, std::min(b, line.size()) - a + 1);
}

// The value of a key from column a to the trimmed length less `cut`
// characters; an unreadable value leaves the target as it was.
template <class... T>
bool key_value(std::string_view line, std::size_t a, std::size_t cut, T &...targets) {
    const std::size_t L = lkrn_text::len_trim(line);
    if (L < cut + a)
        return false;
    std::tuple<T...> values{};
    const bool ok = std::apply(
        [&](auto &...v) { return rt::read_list(columns(line, a, L - cut), {v...}) == 0; }, values);
    if (ok)
        std::apply([&](const auto &...v) { ((targets = v), ...); }, values);
    return ok;
}

void echo_value(std::string_view head, float value, std::string_view fmt = "f10.5") {
    listing_fmt("(a," + std::string(fmt) + ")", {head, value});
}

// A data record that does not read: the run stops, naming the line (the one
// that was not there at the end of the file).
[[noreturn]] void record_error(int p, int ios, long at = data_line()) {
    const long line = at + (ios == rt::IOSTAT_END ? 1 : 0);
    stop(" => Error reading the data file " + data_file_name(p) + " at line " + rt::int_text(line) +
         ": " + rt::iostat_message(ios));
}

// The counts of a UDF block closed by "/": eight a record before the closing one, and the
// fields of 8 columns and a separator before the "/" on it.
int udf_block_values(const std::vector<std::pair<std::string, long>> &records) {
    const std::string &last = records.back().first;
    const std::size_t end =
        last.substr(0, last.find('/')).find_last_not_of(" \t\r,") + 1; // npos + 1 is 0
    return 8 * static_cast<int>(records.size() - 1) + static_cast<int>((end + 8) / 9);
}

// Whether n points from first in steps of step end within a step of last (to a hundredth of
// a step, for the rounding of the header's figures).
bool udf_count_fits_range(float first, float last, float step, int n) {
    const double steps = (static_cast<double>(last) - first) / step;
    return n > 0 && std::fabs(static_cast<double>(n - 1) - steps) < 0.99;
}

void floor_variances(const Pattern_View &v) {
    for (int i = 1; i <= v.NPTS(); ++i)
        v.VAR(i) = v.Y(i) > 1.0e-5f ? v.Y(i) : 1.0f;
}

} // namespace

void Read_UDF_Data(int p) {
    const Pattern_View v = pattern_view(p);
    listing("");
    listing(" => Reading a profile DATA file in format: PANalytical-UDF");
    t::Constant_Step[v.k()] = 1;
    for (;;) {
        const std::string line = header_line("UDF");
        float value = 0.0f;
        if (starts(line, "SampleIdent,")) {
            listing(" -> Sample Identification: " +
                    std::string(lkrn_text::trim(columns(line, 13, 132))));
        } else if (starts(line, "LabdaAlpha1,")) {
            if (key_value(line, 23, 2, value))
                echo_value(" -> K-Alpha1 wavelength: ", value);
        } else if (starts(line, "LabdaAlpha2,")) {
            if (key_value(line, 23, 2, value))
                echo_value(" -> K-Alpha2 wavelength: ", value);
        } else if (starts(line, "RatioAlpha21,")) {
            if (key_value(line, 14, 2, value))
                echo_value(" -> Ratio K-Alpha2/K-Alpha1: ", value);
        } else if (starts(line, "DataAngleRange,")) {
            if (key_value(line, 16, 2, v.THMIN(), v.THMAX()))
                listing_fmt("(a,2f10.5)", {" -> Data angle range: ", v.THMIN(), v.THMAX()});
        } else if (starts(line, "ScanStepSize,")) {
            if (key_value(line, 14, 2, v.STEP())) {
                echo_value(" -> Scan step size: ", v.STEP(), "f10.6");
                v.NPTS() = point_count(v.THMIN(), v.STEP(), v.THMAX(), 1.2f);
                listing_fmt("(a,i5)", {" -> No. of points: ", v.NPTS()});
            }
        } else if (starts(line, "RawScan")) {
            break;
        }
    }
    // The block's records up to the one that closes it with "/" (or the end of the file), with
    // their lines. A line of blanks holds no record: it is passed over, not read as eight zero
    // counts that push the counts after it past the end of the scan.
    std::vector<std::pair<std::string, long>> records;
    int end_ios = 0;
    const auto read_records = [&](auto more) {
        for (std::string record; more();) {
            if ((end_ios = read_line(record)) != 0)
                break;
            if (record.find_first_not_of(" \t") != std::string::npos)
                records.emplace_back(std::move(record), data_line());
        }
    };
    const auto closed = [&] {
        return !records.empty() && records.back().first.find('/') != std::string::npos;
    };
    read_records([&] { return !closed(); });
    // The counts of a closed block are the points, each at its step from the start, where its
    // last lies within a step of the range's end: a range whose end is off the grid of steps
    // gives a count one off either way. A block a whole step short is a scan cut short.
    if (closed()) {
        const int n = udf_block_values(records);
        if (n != v.NPTS() && udf_count_fits_range(v.THMIN(), v.THMAX(), v.STEP(), n)) {
            v.NPTS() = n;
            v.THMAX() = v.THMIN() + static_cast<float>(n - 1) * v.STEP();
        }
    }
    const int np = v.NPTS();
    check_point_count(np);
    if (np < 2)
        error_stop();
    // Records of eight past a "/" that closed the block too early for its range.
    read_records(
        [&] { return end_ios == 0 && records.size() < static_cast<std::size_t>((np + 7) / 8); });
    const auto read_record = [&](std::size_t r, std::span<float> values) {
        if (r >= records.size())
            record_error(p, end_ios != 0 ? end_ios : rt::IOSTAT_END, data_line());
        const std::string fmt = "(" + rt::int_text(static_cast<int>(values.size())) + "(f8.0,tr1))";
        if (const int ios = rt::read_fmt(records[r].first, fmt, {values}); ios != 0)
            record_error(p, ios, records[r].second);
    };
    for (int r = 0; r < np / 8; ++r)
        read_record(static_cast<std::size_t>(r), std::span<float>(v.y + 8 * r, 8));
    if (const int rest = np % 8; rest != 0)
        read_record(static_cast<std::size_t>(np / 8),
                    std::span<float>(v.y + (np - rest), static_cast<std::size_t>(rest)));
    floor_variances(v);
    for (int i = 1; i <= np; ++i)
        v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
}

namespace detail {

void read_xcelerator_csv(int n) {
    const Pattern_View v = pattern_view(n);
    listing("");
    listing(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
    t::Constant_Step[v.k()] = 0;
    for (;;) {
        const std::string line = header_line("CSV");
        float value = 0.0f;
        if (starts(line, "Title 1")) {
            listing(" -> Title of data file: " +
                    std::string(lkrn_text::trim(columns(line, 8, 132))));
        } else if (starts(line, "K-Alpha1 wavelength")) {
            if (key_value(line, 21, 0, value))
                echo_value(" -> K-Alpha1 wavelength: ", value);
        } else if (starts(line, "K-Alpha2 wavelength")) {
            if (key_value(line, 21, 0, value))
                echo_value(" -> K-Alpha2 wavelength: ", value);
        } else if (starts(line, "Ratio K-Alpha2/K-Alpha1")) {
            if (key_value(line, 25, 0, value))
                echo_value(" -> Ratio K-Alpha2/K-Alpha1: ", value);
        } else if (starts(line, "Data angle range")) {
            const std::string_view text = columns(line, 18, lkrn_text::len_trim(line));
            if (const int ios = rt::read_list(text, {v.THMIN(), v.THMAX()}); ios != 0)
                read_error(n, ios);
            listing_fmt("(a,2f10.5)", {" -> Data angle range: ", v.THMIN(), v.THMAX()});
        } else if (starts(line, "Scan step size")) {
            if (key_value(line, 16, 0, v.STEP()))
                echo_value(" -> Scan step size: ", v.STEP(), "f10.6");
        } else if (starts(line, "No. of points")) {
            if (key_value(line, 15, 0, v.NPTS()))
                listing_fmt("(a,i5)", {" -> No. of points: ", v.NPTS()});
        } else if (starts(line, "[Scan points]")) {
            break;
        }
    }
    const int np = v.NPTS();
    check_point_count(np);
    std::string line;
    // The column titles; a file that ends before any point has no pattern.
    if (read_line(line) != 0) {
        v.NPTS() = 0;
        return;
    }
    // A line that does not read, or the end of the file, ends the data. A line of blanks, or an
    // empty row of commas alone, is no point and no end: the points after it are read.
    int read = 0;
    while (read < np && read_line(line) == 0) {
        if (line.find_first_not_of(" \t,") == std::string::npos)
            continue;
        const int i = read + 1;
        const std::size_t comma = line.find(',');
        int ios = 0;
        if (comma != std::string::npos) {
            rt::read_list(std::string_view(line).substr(0, comma), {v.X(i)});
            ios = rt::read_list(std::string_view(line).substr(comma + 1), {v.Y(i)});
        } else {
            ios = rt::read_list(line, {v.X(i), v.Y(i)});
        }
        if (ios != 0)
            break;
        v.VAR(i) = v.Y(i) > 1.0e-5f ? v.Y(i) : 1.0f;
        read = i;
    }
    v.NPTS() = read;
}

void read_jcp(int n) {
    const Pattern_View v = pattern_view(n);
    listing("");
    listing(" => Reading a profile DATA file in format: PANalytical-JCP");
    t::Constant_Step[v.k()] = 0;
    // The header's point count is only a promise: the pattern holds the points read.
    int stored = 0;
    for (;;) {
        const std::string line = header_line("JCP");
        float value = 0.0f;
        if (starts(line, "## TITLE=")) {
            listing(" -> Title: " + std::string(lkrn_text::trim(columns(line, 10, 132))));
        } else if (starts(line, "##$WAVELENGTH ALPHA1=")) {
            if (key_value(line, 22, 0, value))
                echo_value(" -> K-Alpha1 wavelength: ", value);
        } else if (starts(line, "##$WAVELENGTH ALPHA2=")) {
            if (key_value(line, 22, 0, value))
                echo_value(" -> K-Alpha2 wavelength: ", value);
        } else if (starts(line, "##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
            if (key_value(line, 34, 0, value))
                echo_value(" -> Ratio K-Alpha2/K-Alpha1: ", value);
        } else if (starts(line, "## FIRSTX=")) {
            if (key_value(line, 11, 0, v.THMIN()))
                echo_value(" -> Initial angle: ", v.THMIN());
        } else if (starts(line, "## LASTX= ")) {
            if (key_value(line, 11, 0, v.THMAX()))
                echo_value(" -> Final   angle: ", v.THMAX());
        } else if (starts(line, "## DELTAX=")) {
            if (key_value(line, 11, 0, v.STEP()))
                echo_value(" -> Scan step size: ", v.STEP(), "f10.6");
        } else if (starts(line, "## NPOINTS=")) {
            if (key_value(line, 12, 0, v.NPTS()))
                listing_fmt("(a,i5)", {" -> No. of points: ", v.NPTS()});
        } else if (starts(line, "## XYDATA= X++<Y..Y>")) {
            const int np = v.NPTS();
            check_point_count(np);
            std::string record;
            std::array<float, 5> y{};
            int k = 0;
            do {
                ++k;
                if (const int ios = read_line(record); ios != 0)
                    record_error(n, ios);
                float x = 0.0f;
                if (const int ios =
                        rt::read_fmt(record, "(f9.3,1x,5f11.3)", {x, std::span<float>(y)});
                    ios != 0)
                    record_error(n, ios);
                // Blank fields read as zero: a point the record does not give (its angle or
                // its intensity) stops the run, rather than refine as a point of no counts.
                for (int j = 0; j < 5 && 5 * k - 4 + j <= np; ++j)
                    if (lkrn_text::blank_columns(record, 11 + 11 * static_cast<std::size_t>(j),
                                                 11) ||
                        lkrn_text::blank_columns(record, 1, 9))
                        stop(" => Error reading the data file " + data_file_name(n) + " at line " +
                             rt::int_text(data_line()) + ": no value for point " +
                             rt::int_text(5 * k - 4 + j));
                // Rows beyond the point count are not stored.
                for (int j = 0; j < 5 && 5 * k - 4 + j <= np; ++j) {
                    v.X(5 * k - 4 + j) = x + static_cast<float>(j) * v.STEP();
                    v.Y(5 * k - 4 + j) = y[static_cast<std::size_t>(j)];
                }
            } while (5 * k + 1 <= np);
            stored = std::max(0, std::min(np, 5 * k));
        } else if (starts(line, "## END=")) {
            break;
        }
    }
    v.NPTS() = stored;
    floor_variances(v);
}

} // namespace detail

} // namespace lkrn_powder_data

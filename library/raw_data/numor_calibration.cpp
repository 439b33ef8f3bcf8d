#include "library/raw_data/raw_data.h"

#include <algorithm>
#include <array>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/raw_data/raw_data_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"

namespace lkrn_raw_data {

namespace {

using detail::set_error;
namespace su = lkrn_string_utilities;

void reset(Detector_Calibration_Type &calib) {
    calib = Detector_Calibration_Type{};
}

// Common start of the R5K, R6K and T8 layouts: the file's lines (512 columns), the shape of
// the record, positions 0 and efficiencies 1.
bool start_layout(std::string_view file, Detector_Calibration_Type &calib, std::string_view name,
                  int detectors, int points, bool active, std::vector<std::string> &lines) {
    reset(calib);
    init_err_numor();
    Calibration_Read = false;
    int n = 0;
    su::number_lines(file, n);
    if (n < 1) {
        set_error(" Problems reading Calibration File for " + std::string(name) + " Instrument");
        return false;
    }
    lines.assign(static_cast<std::size_t>(n), std::string());
    su::reading_lines(file, n, lines);
    for (std::string &s : lines)
        if (s.size() > 512)
            s.resize(512);
    calib.instrument = std::string(name);
    calib.n_detectors = detectors;
    calib.n_points = points;
    calib.positions.assign(static_cast<std::size_t>(detectors), 0.0f);
    calib.efficiencies.assign(static_cast<std::size_t>(points), static_cast<std::size_t>(detectors),
                              1.0f);
    calib.active.assign(static_cast<std::size_t>(points), static_cast<std::size_t>(detectors),
                        active ? 1 : 0);
    return true;
}

// The numbers of a line; false when a word is not a number or there are more than fit.
template <std::size_t N>
bool numbers(std::string_view line, std::array<float, N> &v, std::array<int, N> &iv, int &count) {
    su::getnum(line, v, iv, count);
    return !su::ERR_String;
}

// Index (0-based) of the first line holding the keyword, or -1.
int find_keyword(const std::vector<std::string> &lines, std::string_view key) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k].find(key) != std::string::npos)
            return static_cast<int>(k);
    return -1;
}

void deactivate_negative(Detector_Calibration_Type &calib) {
    for (std::size_t d = 0; d < calib.efficiencies.cols(); ++d)
        for (std::size_t p = 0; p < calib.efficiencies.rows(); ++p)
            if (calib.efficiencies(p, d) < 0.0f)
                calib.active(p, d) = 0;
}

// A data line of the T8 sections: neither blank nor a comment.
bool t8_data_line(std::string_view line) {
    return !lkrn_text::trim(line).empty() && line[0] != '#';
}

} // namespace

void Read_Calibration_File(std::string_view file, std::string_view instrument,
                           Detector_Calibration_Type &calib) {
    reset(calib);
    init_err_numor();
    // The record is reset: whatever was read before is no longer there.
    Calibration_Read = false;
    const std::string key = su::u_case(lkrn_text::trim(instrument));
    if (key == "R5K")
        Read_Calibration_R5K(file, calib);
    else if (key == "R6K")
        Read_Calibration_R6K(file, calib);
    else if (key == "T8")
        Read_Calibration_T8(file, calib);
    else if (key == "R92")
        Read_Calibration_R92(file, calib);
    else
        set_error(" Problems reading Calibration File for " +
                  std::string(lkrn_text::trim_right(instrument)) + " Instrument");
}

void Read_Calibration_R5K(std::string_view file, Detector_Calibration_Type &calib) {
    std::vector<std::string> lines;
    if (!start_layout(file, calib, "R5K", 25, 1, true, lines))
        return;
    std::array<float, 30> v{};
    std::array<int, 30> iv{};
    int count = 0;
    if (lines.size() < 2 || !numbers(lines[1], v, iv, count) || count != 25) {
        set_error(" Problems reading Positions of Detectors for R5K Instrument");
        return;
    }
    std::copy_n(v.begin(), 25, calib.positions.begin());
    if (lines.size() < 3 || !numbers(lines[2], v, iv, count) || count != 25) {
        set_error(" Problems reading Efficiency values for Detectors of R5K Instrument");
        return;
    }
    for (std::size_t d = 0; d < 25; ++d)
        calib.efficiencies(0, d) = v[d];
    deactivate_negative(calib);
    Calibration_Read = true;
}

void Read_Calibration_R6K(std::string_view file, Detector_Calibration_Type &calib) {
    std::vector<std::string> lines;
    if (!start_layout(file, calib, "R6K", 128, 128, false, lines))
        return;
    const int n = static_cast<int>(lines.size());
    std::array<float, 8> v{};
    std::array<int, 8> iv{};
    int count = 0;

    const std::string angles_message =
        " Problems reading Angles positions for Detectors in R6K Instrument";
    int k = find_keyword(lines, "angles");
    if (k < 0) {
        set_error(angles_message);
        return;
    }
    int read = 0;
    for (int L = k + 1; L < n && read < 128; ++L) {
        // At most six a line, and never beyond the 128th detector.
        if (!numbers(lines[static_cast<std::size_t>(L)], v, iv, count) || count < 1 || count > 6 ||
            read + count > 128) {
            set_error(angles_message);
            return;
        }
        std::copy_n(v.begin(), count, calib.positions.begin() + read);
        read += count;
    }

    const std::string zones_message =
        " Problems reading active zones for Detectors in R6K Instrument";
    k = find_keyword(lines, "zones");
    if (k < 0) {
        set_error(" Problems reading Zones values for Detectors in R6K Instrument");
        return;
    }
    for (int L = k + 1, det = 1; L < n && det < 128; ++L, det += 2) {
        if (!numbers(lines[static_cast<std::size_t>(L)], v, iv, count) || count != 4) {
            set_error(zones_message);
            return;
        }
        const int a = iv[0], b = iv[1], c = iv[2], d = iv[3];
        if (a < 1 || b > 128 || c < 129 || d > 256) {
            set_error(zones_message);
            return;
        }
        for (int cell = a; cell <= b; ++cell)
            calib.active(static_cast<std::size_t>(cell - 1), static_cast<std::size_t>(det - 1)) = 1;
        for (int cell = 257 - d; cell <= 257 - c; ++cell)
            calib.active(static_cast<std::size_t>(cell - 1), static_cast<std::size_t>(det)) = 1;
    }

    const std::string eff_message =
        " Problems reading Efficiencies values for Detectors in R6K Instrument";
    k = find_keyword(lines, "efficiencies");
    if (k < 0) {
        set_error(eff_message);
        return;
    }
    std::array<float, 128> block{};
    int filled = 0, det = 1;
    for (int L = k + 1; L < n && det <= 128; ++L) {
        if (!numbers(lines[static_cast<std::size_t>(L)], v, iv, count) ||
            (count != 6 && count != 2) || filled + count > 128) {
            set_error(eff_message);
            return;
        }
        std::copy_n(v.begin(), count, block.begin() + filled);
        filled += count;
        if (count != 2)
            continue;
        // Even detectors are numbered from the other end in the file.
        const auto col = static_cast<std::size_t>(det - 1);
        for (int j = 1; j <= filled; ++j) {
            const int cell = det % 2 == 1 ? j : 129 - j;
            calib.efficiencies(static_cast<std::size_t>(cell - 1), col) =
                block[static_cast<std::size_t>(j - 1)];
        }
        filled = 0;
        ++det;
    }
    deactivate_negative(calib);
    Calibration_Read = true;
}

void Read_Calibration_T8(std::string_view file, Detector_Calibration_Type &calib) {
    std::vector<std::string> lines;
    if (!start_layout(file, calib, "T8", 9, 64, true, lines))
        return;
    for (std::string &s : lines)
        if (s.size() > 80)
            s.resize(80);
    const int n = static_cast<int>(lines.size());
    std::array<float, 8> v{};
    std::array<int, 8> iv{};
    int count = 0;

    const std::string angles_message =
        " Problems reading Angles positions for Detectors in T8 Instrument";
    int k = find_keyword(lines, "angles");
    if (k < 0) {
        set_error(angles_message);
        return;
    }
    int read = 0;
    for (int L = k + 1; L < n && read < 9; ++L) {
        const std::string &line = lines[static_cast<std::size_t>(L)];
        if (!t8_data_line(line))
            continue;
        if (!numbers(line, v, iv, count) || count != 2) {
            set_error(angles_message);
            return;
        }
        calib.positions[static_cast<std::size_t>(read++)] = v[1];
    }

    const std::string eff_message =
        " Problems reading Efficiencies values for Detectors in T8 Instrument";
    k = find_keyword(lines, "effic");
    if (k < 0) {
        set_error(eff_message);
        return;
    }
    for (int L = k + 1; L < n; ++L) {
        const std::string &line = lines[static_cast<std::size_t>(L)];
        if (!t8_data_line(line))
            continue;
        if (!numbers(line, v, iv, count) || count != 3) {
            set_error(eff_message);
            return;
        }
        const int det = iv[0], cell = iv[1];
        if (det < 1 || det > 9 || cell < 1 || cell > 64) {
            set_error(eff_message);
            return;
        }
        calib.efficiencies(static_cast<std::size_t>(cell - 1), static_cast<std::size_t>(det - 1)) =
            v[2];
    }
    deactivate_negative(calib);
    Calibration_Read = true;
}

void Read_Calibration_R92(std::string_view file, Detector_Calibration_Type &calib) {
    reset(calib);
    init_err_numor();
    Calibration_Read = false;
    const std::string name(lkrn_text::trim_right(file));
    int unit = -1;
    su::get_logunit(unit);
    lkrn_runtime::Open_Options opt;
    opt.status = lkrn_runtime::Status::Old;
    opt.action = lkrn_runtime::Action::Read;
    if (unit < 0 || lkrn_runtime::open_unit(unit, name, opt) != 0) {
        set_error(" Problems reading Calibration File: " + name + ", for R92 Instrument");
        return;
    }
    struct Closer {
        int unit;
        ~Closer() { lkrn_runtime::close_unit(unit); }
    } closer{unit};

    const std::string count_message =
        " Problem reading the number of points of the R92 detector in calibration file: " + name;
    std::string line;
    if (lkrn_runtime::read_record(unit, line) != 0) {
        set_error(count_message);
        return;
    }
    line.resize(std::min<std::size_t>(line.size(), 160));
    const std::size_t open = line.find('('), close = line.find(')');
    int n = 0;
    if (open == std::string::npos || close == std::string::npos || close < open ||
        lkrn_runtime::read_list(std::string_view(line).substr(open + 1, close - open - 1), {n}) !=
            0 ||
        n < 1 ||
        // The cells' tables are sized by the count: a damaged one must not size them.
        !lkrn_runtime::memory_allows(lkrn_runtime::array_bytes(
            {n}, sizeof(int) + sizeof(float) + sizeof(float) + sizeof(char)))) {
        set_error(count_message);
        return;
    }
    const auto un = static_cast<std::size_t>(n);
    calib.instrument = "R92";
    calib.n_detectors = n;
    calib.n_points = 1;
    R92_Cell_Order.assign(un, 0);
    calib.positions.assign(un, 0.0f);
    calib.efficiencies.assign(1, un, 1.0f);
    calib.active.assign(1, un, 1);
    if (lkrn_runtime::read_list_unit(unit, {std::span<float>(calib.positions)}) != 0) {
        set_error(" Problem reading cell positions of R92 detector in calibration file: " + name);
        return;
    }
    if (lkrn_runtime::read_list_unit(
            unit, {std::span<float>(calib.efficiencies.data(), calib.efficiencies.size())}) != 0) {
        set_error(" Problem reading efficiencies of R92 detector in calibration file: " + name);
        return;
    }
    lkrn_math_general::sort_r(calib.positions, n, R92_Cell_Order);
    // The merges multiply by the reciprocal; a cell without efficiency is not used.
    for (std::size_t c = 0; c < un; ++c) {
        float &e = calib.efficiencies(0, c);
        if (e <= 0.0f)
            calib.active(0, c) = 0;
        else
            e = 1.0f / e;
    }
    Calibration_Read = true;
}

} // namespace lkrn_raw_data

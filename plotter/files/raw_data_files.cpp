/*
 * Reads a text file of counts from several detectors and appends one profile for each detector to
 * Profile_List. The whole file is loaded and its unit closed first; twelve header lines then give
 * the wavelength, efficiencies and shifts, and each further line that is not blank gives one angle
 * with a count for each detector. The caller's count is raised and flag set to 0 only at the end,
 * so after a failure the slots from count on may have been overwritten but are not counted as
 * profiles.
 */
#include "plotter/files/raw_data_files.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace {

constexpr char CR = '\r';

std::string trim_right(std::string_view s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string_view::npos ? std::string() : std::string(s.substr(0, e + 1));
}

// Empty text counts as blank, and so does a lone carriage return, as left by files with
// two-character line ends.
bool blank(const std::string &s) {
    return s.find_first_not_of(" \t\r") == std::string::npos;
}

// Free-form reals of a line, blanks and commas separating them; false when fewer than n.
bool read_reals(const std::string &line, std::size_t n, std::vector<float> &out) {
    // out has n entries after a failure too, which the callers rely on. The targets refer to its
    // elements, so it must not be resized until the read is done.
    out.assign(n, 0.0f);
    std::vector<lkrn_runtime::In> targets;
    targets.reserve(n);
    for (float &v : out)
        targets.emplace_back(v);
    return lkrn_runtime::read_list(line, targets) == 0;
}

} // namespace

void Read_Raw_Data_File(const std::string &given, int detectors, int &count, int &flag,
                        std::string &message) {
    flag = -1;
    // At most 250 characters of the given name are used, and trailing blanks are dropped.
    const std::string name = trim_right(given.substr(0, 250));
    if (!std::filesystem::exists(name)) {
        message = "ERROR 00: File not found";
        return;
    }
    namespace rt = lkrn_runtime;
    rt::Open_Options read_only;
    read_only.status = rt::Status::Old;
    read_only.action = rt::Action::Read;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, name, read_only) != 0) {
        message = "Error open file";
        return;
    }
    // The whole file is read here; the unit is closed before any return.
    std::vector<std::string> all;
    for (std::string line; rt::read_record(unit, line) == 0;)
        all.push_back(line);
    rt::close_unit(unit);
    std::size_t next = 0;
    std::string folder, file = name;
    if (const auto p = name.rfind(Plot_Config.PathSeparator); p != std::string::npos && p > 0) {
        folder = name.substr(0, p);
        file = name.substr(p + 1);
    }
    static const char *const Missing[] = {"ERROR: Reading line #1",
                                          "ERROR: Reading line #2: wavelength",
                                          "",
                                          "ERROR: Reading line #4:",
                                          "ERROR: Reading line #5: detectors shift",
                                          "ERROR: Reading line #6: alpha1 divergency",
                                          "ERROR: Reading line #7: monitor value",
                                          "ERROR: Reading line #8: omega",
                                          "ERROR: Reading line #9: sample temperature",
                                          "ERROR: Reading line #10: sample owner",
                                          "",
                                          "ERROR: Reading line #12: descriptors"};
    std::vector<std::string> header(12);
    for (int k = 0; k < 12; ++k) {
        if (next < all.size())
            header[k] = all[next++];
        else if (*Missing[k] != '\0') {
            message = Missing[k];
            return;
        }
        if (!header[k].empty() && header[k].back() == '\r')
            header[k].pop_back();
    }
    float lambda = 0;
    if (header[1].find("lambda :") != std::string::npos) {
        std::vector<float> v;
        if (read_reals(header[1].substr(header[1].find(':') + 1), 1, v))
            lambda = v[0];
    }
    const auto nd = static_cast<std::size_t>(detectors);
    std::vector<float> efficiency, shift;
    // An efficiency line that is short or unreadable is given up as a whole, and all detectors get
    // 1.
    if (!read_reals(header[3], nd, efficiency))
        efficiency.assign(nd, 1.0f);
    // Counts are later divided by these values, so zero and negative ones become 1. With
    // CorrectEfficiency off, all become 1 and the counts stay as read.
    for (float &e : efficiency)
        if (e <= 0 || !Profile_List.CorrectEfficiency)
            e = 1.0f;
    if (!read_reals(header[4], nd, shift))
        shift.resize(nd, 0.0f); // missing shifts are none

    std::vector<std::string> lines;
    std::vector<int> line_numbers;
    int number = 12;
    for (; next < all.size(); ++next) {
        const std::string &line = all[next];
        ++number;
        if (blank(line))
            continue;
        lines.push_back(line);
        line_numbers.push_back(number);
    }
    const int npts = static_cast<int>(lines.size());
    // Profiles of no point have no extent the plot could take.
    if (npts < 1) {
        message = "ERROR Opening file: " + file + CR + "npts<1";
        return;
    }
    // Tested before any slot is touched, so a file that does not fit leaves the list as it was.
    if (count + detectors > Max_Profiles) {
        message = Max_Profiles_Message;
        return;
    }
    // Only the slots from count on are reset and sized; the profiles before them are not touched.
    // Just x and y are allocated, as there is no calculated curve here.
    for (int d = 0; d < detectors; ++d) {
        Diffraction_Pattern &p = Profile_List.Profiles[count + d];
        Profile_Info &info = Profile_List.ProfileInfos[count + d];
        Clear_Profile(p);
        p = Diffraction_Pattern{};
        Clear_Profile_Info(info);
        p.npts = npts;
        p.x.assign(static_cast<std::size_t>(npts), 0.0f);
        p.y.assign(static_cast<std::size_t>(npts), 0.0f);
        p.x_allocated = p.y_allocated = true;
        p.title = ("Detector No. " + lkrn_runtime::write_fmt("(i6)", {d + 1}) + " of " + file)
                      .substr(0, 180);
        p.scattering_variable = "2theta";
        // The file gives one wavelength, which fills both places.
        p.conversion[0] = p.conversion[1] = lambda;
        info.file_name = file;
        info.file_folder = folder;
        info.kind = "RAW";
    }
    std::vector<float> values;
    for (int i = 0; i < npts; ++i) {
        // The angle, every count and the value after them.
        if (!read_reals(lines[static_cast<std::size_t>(i)], nd + 1, values)) {
            message = "ERROR: Reading data line #" +
                      lkrn_runtime::int_text(line_numbers[static_cast<std::size_t>(i)]);
            return;
        }
        // All detectors share the angle in values[0]; the count of detector d is values[d + 1]. An
        // angle of 10 with shift 0.25 and a count of 500 with efficiency 0.5 give x = 9.75 and y =
        // 1000.
        for (std::size_t d = 0; d < nd; ++d) {
            Diffraction_Pattern &p = Profile_List.Profiles[count + static_cast<int>(d)];
            p.x[static_cast<std::size_t>(i)] = values[0] - shift[d];
            p.y[static_cast<std::size_t>(i)] = values[d + 1] / efficiency[d];
        }
    }
    // The extents are searched for, so the rows may be in any order. The iterators can be
    // dereferenced because npts is at least 1.
    for (int d = 0; d < detectors; ++d) {
        Diffraction_Pattern &p = Profile_List.Profiles[count + d];
        const auto [xlo, xhi] = std::minmax_element(p.x.begin(), p.x.end());
        const auto [ylo, yhi] = std::minmax_element(p.y.begin(), p.y.end());
        p.x_min = *xlo;
        p.x_max = *xhi;
        p.y_min = *ylo;
        p.y_max = *yhi;
    }
    count += detectors;
    flag = 0;
}

} // namespace lkrn_plotter

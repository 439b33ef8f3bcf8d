// XRDML files searched as plain text: the range of the first 2-theta axis and
// the counts of every scan, summed point by point.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/data_files/powder_data.h"
#include "engine/data_files/powder_data_detail.h"
#include "engine/front_end/front_end.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/number_fields.h"
#include "library/runtime/units.h"

namespace lkrn_powder_data {

namespace {

namespace rt = lkrn_runtime;
using namespace detail;

constexpr std::string_view Intensities_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Intensities_End = "</intensities>";

[[noreturn]] void xrdml_error(std::string_view what) {
    lkrn_front_end::Write_Message(" Error reading a profile XRDML-DATA file: " + std::string(what));
    stop(" Program interrupted");
}

// Lines are read whole: one line may hold a whole scan.
bool next_line(std::string &line) {
    return rt::read_record(Data_Unit, line) == 0;
}

// Reads lines until one holds the tag; false at the end of the file.
bool find_line(std::string &line, std::string_view tag) {
    while (next_line(line))
        if (line.find(tag) != std::string::npos)
            return true;
    return false;
}

// The number between a tag and its closing tag on the same line; a closing
// tag elsewhere counts as not found.
float position(int p, std::string_view open, std::string_view close, std::string_view missing) {
    std::string line;
    if (!find_line(line, open))
        xrdml_error(missing);
    const std::size_t a = line.find(open) + open.size();
    const std::size_t b = line.find(close, a);
    if (b == std::string::npos)
        xrdml_error(missing);
    float value = 0.0f;
    if (const int ios = rt::read_list(std::string_view(line).substr(a, b - a), {value}); ios != 0)
        read_error(p, ios);
    return value;
}

} // namespace

void Read_XRDML_Data(int p) {
    const Pattern_View v = pattern_view(p);
    // 1. The number of scans.
    std::string line;
    int scans = 0;
    while (next_line(line)) {
        if (line.find("</xrdMeasurement>") != std::string::npos)
            break;
        if (line.find(Intensities_Tag) != std::string::npos)
            ++scans;
    }
    rt::rewind_unit(Data_Unit);
    // 2-4. The range of the first 2-theta axis.
    if (!find_line(line, "<positions axis=\"2Theta\" unit=\"deg\">"))
        xrdml_error("end of file while trying to read Wavelength");
    v.THMIN() =
        position(p, "<startPosition>", "</startPosition>", "<startPosition> string not found!");
    v.THMAX() = position(p, "<endPosition>", "</endPosition>", "<endPosition> string not found!");
    // 5. The text of every scan; intensities running over several lines are
    // not read as one scan.
    constexpr std::string_view Not_Found = "<intensities unit=\"counts\"> string not found!";
    if (scans == 0)
        xrdml_error(Not_Found);
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(scans));
    while (static_cast<int>(texts.size()) < scans) {
        if (!find_line(line, Intensities_Tag))
            xrdml_error(Not_Found);
        const std::size_t a = line.find(Intensities_Tag) + Intensities_Tag.size();
        const std::size_t b = line.find(Intensities_End, a);
        if (b == std::string::npos)
            xrdml_error("error reading the intensities");
        // A tab is XML white space, as a blank: the counts are counted and read alike.
        texts.push_back(rt::xml_blank_separated(std::string_view(line).substr(a, b - a)));
    }
    // 6. The grid from the first scan.
    int np = 0;
    Count_Words(texts.front(), np);
    if (texts.front().empty() || np < 2)
        xrdml_error("error reading the intensities");
    check_point_count(np);
    v.NPTS() = np;
    v.STEP() = (v.THMAX() - v.THMIN()) / static_cast<float>(np - 1);
    // 7. The sum of the scans.
    const std::size_t rows = static_cast<std::size_t>(np);
    std::fill(v.y, v.y + rows, 0.0f);
    std::vector<float> scan(rows);
    for (const std::string &text : texts) {
        if (rt::read_list(text, {std::span<float>(scan)}) != 0)
            xrdml_error("error reading the intensities");
        for (std::size_t i = 0; i < rows; ++i)
            v.y[i] += scan[i];
    }
    // 8.
    for (int i = 1; i <= np; ++i) {
        v.VAR(i) = v.Y(i) > 1.0e-5f ? v.Y(i) : 1.0f;
        v.X(i) = v.THMIN() + static_cast<float>(i - 1) * v.STEP();
    }
}

} // namespace lkrn_powder_data

/*
 * Reads keyword lines with tolerances and lists of reciprocal planes into Vis_Data. Read_ED_Planes
 * handles the keywords and hands the unit to read_plane_list, which takes lines until one does not
 * parse as a plane; both read from the same unit, so each goes on where the other stopped. After
 * reading, the planes are scaled by the camera constant and sorted, while a file without a plane
 * list leaves the stored planes as they were.
 */
#include "visualiser/ed_planes.h"

#include <cmath>
#include <string>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "visualiser/visualiser_records.h"

namespace lkrn_visualiser {

namespace {

namespace rt = lkrn_runtime;

constexpr std::size_t Line_Length = 132;

// Longer records are cut, so text beyond column 132 is not seen, comments included. A nonzero
// status of whatever kind counts as the end.
bool next_line(int unit, std::string &line) {
    if (rt::read_record(unit, line) != 0)
        return false;
    if (line.size() > Line_Length)
        line.resize(Line_Length);
    return true;
}

template <class T>
void read_parameter(const std::string &line, std::size_t blank, T &value, T fallback,
                    const char *name) {
    // A keyword standing alone has no blank to cut at, and substr would throw on npos.
    const std::string rest = blank == std::string::npos ? std::string() : line.substr(blank);
    if (rt::read_list(rest, {value}) != 0) {
        console_line(std::string(" => Error reading ") + name + ", line-> " +
                     lkrn_text::trimmed(line));
        value = fallback;
    }
}

// One plane line; false when none of the three readings works (the list ends).
bool read_plane_line(const std::string &raw, int n) {
    Visualiser_Data &d = Vis_Data;
    const std::size_t bang = raw.find('!');
    std::string &label = d.plane_labels[static_cast<std::size_t>(n - 1)];
    if (bang != std::string::npos) {
        label = lkrn_text::trimmed_right(raw.substr(bang + 1));
        if (label.size() > 80)
            label.resize(80);
    } else {
        label = " Input plane number: " + rt::write_fmt("(i3)", {n});
    }
    float u = 0, v = 0, w = 0, t = 0;
    std::string letter_text;
    char letter = 'P';
    // The readings go from the richest to the poorest: four numbers and a letter from the text
    // before '!', then four numbers, then three. In the last two the letter stays 'P'.
    const std::string before = raw.substr(0, bang);
    if (rt::read_list(before, {u, v, w, t, letter_text}) == 0) {
        letter = letter_text.empty() ? ' ' : letter_text[0];
    } else if (rt::read_list(raw, {u, v, w, t}) != 0) {
        // t never read: the plane has no reference angle.
        t = 0.0f;
        if (rt::read_list(raw, {u, v, w}) != 0)
            return false;
    }
    ED_Plane &p = d.ed_planes[static_cast<std::size_t>(n - 1)];
    switch (letter) {
    case 'P':
    case 'p':
        p.u1_module = u;
        p.u2_module = v;
        p.angle = w;
        p.centring = letter;
        break;
    case 'C':
    case 'c':
        // Rewritten on a basis whose first vector is 2u long: u = 3 and v = 4 give modules 6 and 5
        // and an angle of atan(4 / 3) = 53.13 degrees.
        p.u1_module = 2.0f * u;
        p.u2_module = std::sqrt(u * u + v * v);
        p.angle = lkrn_math_general::atand(v / u);
        p.centring = 'P';
        // The basis has just been converted, so the letter from the line no longer applies.
        break;
    case 'L':
    case 'l':
        p.u1_module = 2.0f * u;
        p.u2_module = v;
        p.angle = w;
        p.centring = 'P';
        break;
    default:
        p.centring = letter;
        break;
    }
    p.ref_angle = t;
    return true;
}

// Reads plane lines until one fails, the file ends or 40 are stored; false at the end of the
// file.
bool read_plane_list(int unit) {
    Visualiser_Data &d = Vis_Data;
    // Counting starts at 0, so a second list in the same file replaces the first from the first
    // slot on.
    int count = 0;
    std::string raw;
    while (count < Max_ED_Planes) {
        if (!next_line(unit, raw)) {
            d.n_ed_planes = count;
            return false;
        }
        // The line that ends the list is used up; Read_ED_Planes goes on with the one after it.
        if (!read_plane_line(raw, count + 1))
            break;
        ++count;
    }
    d.n_ed_planes = count;
    return true;
}

void order_planes() {
    Visualiser_Data &d = Vis_Data;
    const int n = d.n_ed_planes;
    if (n <= 0)
        return;
    const auto un = static_cast<std::size_t>(n);
    std::vector<float> key(un);
    std::vector<int> index(un);
    for (std::size_t i = 0; i < un; ++i)
        key[i] = d.ed_planes[i].u1_module;
    lkrn_math_general::sort_r(key, n, index);
    std::vector<int> order(index.begin(), index.end()); // 1-based positions
    // The leading run of equal first modules goes by the second module.
    std::size_t run = 1;
    // Neighbours are compared, so first modules 0.1, 0.1, 0.2 give run = 2 and the third plane
    // keeps its place.
    while (run < un &&
           std::abs(d.ed_planes[static_cast<std::size_t>(order[run] - 1)].u1_module -
                    d.ed_planes[static_cast<std::size_t>(order[run - 1] - 1)].u1_module) <= 1.0e-5f)
        ++run;
    if (run > 1) {
        std::vector<float> key2(run);
        std::vector<int> index2(run);
        for (std::size_t i = 0; i < run; ++i)
            key2[i] = d.ed_planes[static_cast<std::size_t>(order[i] - 1)].u2_module;
        lkrn_math_general::sort_r(key2, static_cast<int>(run), index2);
        // index2 counts within the run, so its positions are translated back through order before
        // they replace the head of it.
        std::vector<int> head(run);
        for (std::size_t i = 0; i < run; ++i)
            head[i] = order[static_cast<std::size_t>(index2[i] - 1)];
        std::copy(head.begin(), head.end(), order.begin());
    }
    // Copies are needed because moving planes in place would overwrite entries still to be read.
    // Labels move with the same positions and stay with their planes.
    const auto planes = d.ed_planes;
    const auto labels = d.plane_labels;
    for (std::size_t i = 0; i < un; ++i) {
        const auto from = static_cast<std::size_t>(order[i] - 1);
        d.ed_planes[i] = planes[from];
        d.plane_labels[i] = labels[from];
        d.ed_planes[i].selected = true;
    }
}

} // namespace

void Read_ED_Planes(int unit) {
    Visualiser_Data &d = Vis_Data;
    bool planes_read = false;
    std::string raw;
    bool more = next_line(unit, raw);
    while (more) {
        // Keywords match in upper or lower case. Plane lines are read elsewhere and keep their
        // case, which matters for the labels.
        std::string line = lkrn_text::trimmed(lkrn_string_utilities::l_case(raw));
        if (line.empty() || line[0] == '!' || line[0] == '#') {
            more = next_line(unit, raw);
            continue;
        }
        const std::size_t blank = line.find(' ');
        const std::string word = line.substr(0, blank);
        if (word == "max_unindexed") {
            read_parameter(line, blank, d.max_unindexed, 0, "max_unindexed");
        } else if (word == "camera_constant") {
            read_parameter(line, blank, d.camera_constant, 1.0f, "camera_constant");
        } else if (word == "angular_tolerance") {
            read_parameter(line, blank, d.angular_tolerance, 3.0f, "angular_tolerance");
        } else if (word == "reciprocal_length_tolerance") {
            read_parameter(line, blank, d.reciprocal_length_tolerance, 0.002f,
                           "reciprocal_length_tolerance");
        } else if (word == "end_reciprocal_bases") {
            break;
        } else if (word == "reciprocal_bases") {
            planes_read = true;
            if (!read_plane_list(unit))
                break;
        }
        more = next_line(unit, raw);
    }
    // Planes kept from an earlier file were scaled when they were read.
    if (!planes_read)
        return;
    // Scaling waits until reading is over, so camera_constant may stand before or after the list.
    // It comes before the sort, whose tolerance for equal modules therefore applies to scaled
    // values.
    for (int i = 0; i < d.n_ed_planes; ++i) {
        ED_Plane &p = d.ed_planes[static_cast<std::size_t>(i)];
        p.u1_module *= d.camera_constant;
        p.u2_module *= d.camera_constant;
    }
    order_planes();
}

} // namespace lkrn_visualiser

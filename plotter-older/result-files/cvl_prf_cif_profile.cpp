// The powder CIF of a refinement: tag-value lines and loop_ tables, read as far as the plot
// needs them. The file is held in memory, so that a file of several diffractograms can be
// read on block after block, and the steps back to a loop's "loop_" are a cursor's.
#include "plotter-older/result-files/cvl_prf_cif_profile.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/operations/refinement_plot.h"
#include "plotter-older/operations/x_space.h"
#include "plotter-older/result-files/cvl_prf_cif.h"

namespace curvista_result_files {

namespace cp = curvista_params;
namespace rt = lkrn_runtime;
namespace ops = curvista_operations;
using lkrn_text::trim;
using lkrn_text::trim_left;

namespace {

constexpr int Unit = 1;

// The file's lines and the next one to read.
std::vector<std::string> cif_lines;
std::size_t cursor = 0;
// Whether the read of the block met its profile loop.
bool profile_read = false;

bool next_line(std::string &line) {
    if (cursor >= cif_lines.size())
        return false;
    line = std::string(trim_left(cif_lines[cursor++]));
    return true;
}

bool starts(std::string_view s, std::string_view head) {
    return s.substr(0, head.size()) == head;
}

std::string first_word(std::string_view line) {
    const std::string_view t = trim_left(line);
    return std::string(t.substr(0, t.find_first_of(" \t,")));
}

// The blank- or comma-separated values of a row.
std::vector<std::string> values_of(std::string_view line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        const std::size_t j = line.find_first_of(" ,\t", i);
        out.emplace_back(line.substr(i, j == std::string_view::npos ? line.npos : j - i));
        i = j == std::string_view::npos ? line.size() : j;
    }
    return out;
}

// A number, the part before "(" of a value with its uncertainty in parentheses.
bool number(const std::string &value, float &v) {
    std::string t = value;
    const std::size_t open = t.find('('), close = t.find(')');
    if (open != std::string::npos && close != std::string::npos)
        t = t.substr(0, open);
    return !t.empty() && rt::read_list(t, {v}) == 0;
}
bool integer(const std::string &value, int &v) {
    return !value.empty() && rt::read_list(value, {v}) == 0;
}

// Back to the line that begins "loop_" above the cursor's; false when there is none.
bool back_to_loop() {
    while (cursor > 0) {
        --cursor;
        if (starts(trim_left(cif_lines[cursor]), "loop_")) {
            ++cursor;
            return true;
        }
    }
    return false;
}

// The column tags of a loop header, the cursor left on its first row. Every data name after
// "loop_" is a column, whatever its dictionary: a name of another one among the profile's columns
// ended the header there, and the columns after it read as zero or were refused.
std::vector<std::string> loop_header() {
    std::vector<std::string> tags;
    while (cursor < cif_lines.size()) {
        const std::string t(trim_left(cif_lines[cursor]));
        // A comment or a blank line among the names is none of them.
        if (starts(t, "#") || trim(t).empty()) {
            ++cursor;
            continue;
        }
        if (!starts(t, "_"))
            break;
        tags.push_back(first_word(t));
        ++cursor;
    }
    return tags;
}

// A line that starts the next item of the file ends a loop's rows: a data name, "loop_" or
// "data_". Without a blank line before it the next loop's rows were taken for the loop's own
// (reflections plotted as profile points, a second block's profile as reflections).
bool next_item(std::string_view line) {
    return starts(line, "_") || starts(line, "loop_") || starts(line, "data_");
}

// The header of the loop that names the tag just read, the cursor left on the loop's first row;
// false, the cursor where it was, when the tag is no name of the header above it. An earlier
// loop's rows would end before the tag, and the scan would meet it again, for ever.
bool header_of_tag(std::vector<std::string> &tags) {
    const std::size_t at = cursor;
    tags.clear();
    if (back_to_loop()) {
        tags = loop_header();
        if (cursor >= at)
            return true;
    }
    tags.clear();
    cursor = at;
    return false;
}

// 1-based column of the first tag that begins one of the heads, 0 when none.
int column(const std::vector<std::string> &tags, std::initializer_list<std::string_view> heads) {
    for (std::size_t c = 0; c < tags.size(); ++c)
        for (std::string_view h : heads)
            if (starts(tags[c], h))
                return static_cast<int>(c) + 1;
    return 0;
}

void set_tof(bool tof) {
    cp::data_2theta = !tof;
    cp::data_tof = tof;
    cp::data_energy = false;
    cp::x_legend_text = tof ? cp::legend_tof : cp::legend_2theta;
    cp::x_space = 1;
}

void read_profile_loop() {
    // A profile tag outside a loop names no profile.
    std::vector<std::string> tags;
    if (!header_of_tag(tags))
        return;
    if (cp::multi_pattern_profile)
        ++cif_block_index;
    const int c2t = column(tags, {"_pd_proc_2theta_corrected"}),
              ctof = column(tags, {"_pd_meas_time_of_flight"});
    const int cd = column(tags, {"_pd_proc_d_spacing"});
    // The points stand at their 2theta or time of flight; a loop with neither, as the
    // refinement writes a time-of-flight profile, at its d-spacings (they all stood at x = 0).
    const int first_x = c2t && (!ctof || c2t < ctof) ? c2t : ctof;
    const int cx = first_x ? first_x : cd;
    // The kind of x is that of the loop's x column: taken from the last x name met, a loop
    // with a d column after its 2theta was read as time of flight (its ticks hidden), and one
    // whose x came after the calculated column kept the kind of the file read before.
    if (cx != 0)
        set_tof(cx != c2t);
    const int cc = column(tags, {"_pd_calc_intensity_total"});
    const int co = column(tags, {"_pd_proc_intensity_total", "_pd_meas_intensity_total"});
    const std::size_t ncol = tags.size();
    // Without an abscissa every point would be plotted at x = 0.
    if (cx == 0) {
        cp::message_text = "No 2theta, time-of-flight or d-spacing column in the profile loop of "
                           "the CIF file.";
        cp::message_answer =
            curvista_seam::message_box(cp::message_text, "Curvista message: CIF file:");
        cp::success_flag = 0;
        return;
    }
    // The rows of the block, first counted so that the store can take them all.
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (next_line(line)) {
        if (next_item(line)) {
            --cursor; // the scan reads it
            break;
        }
        if (trim(line).empty()) {
            if (!rows.empty())
                break;
            continue;
        }
        std::vector<std::string> v = values_of(line);
        // A row with a missing value ("."), or too few, is no point.
        if (v.size() < ncol || std::any_of(v.begin(), v.begin() + static_cast<long>(ncol),
                                           [](const std::string &s) { return s == "."; }))
            continue;
        rows.push_back(std::move(v));
    }
    verif_allocate_xy(static_cast<int>(rows.size()));
    if (!allocation_ok) {
        cp::success_flag = 0;
        return;
    }
    int n = 0;
    for (const auto &v : rows) {
        const auto at = [&](int c) -> const std::string & {
            return v[static_cast<std::size_t>(c - 1)];
        };
        float x = 0, d = 0, obs = 0, calc = 0;
        if ((cx && !number(at(cx), x)) || (cd && !number(at(cd), d)) ||
            (co && !number(at(co), obs)) || (cc && !number(at(cc), calc)))
            continue;
        ++n;
        cp::X(n, 1) = cp::X(n, 2) = cp::X(n, 3) = x;
        if (cd && n <= cp::tmp_X.size())
            cp::tmp_X(n) = d;
        cp::Y(n, 1) = obs;
        cp::Y(n, 2) = calc;
    }
    for (int c = 1; c <= 3; ++c)
        cp::nombre_de_points(c) = n;
    profile_read = true;
    cp::nombre_de_points(4) = 0;
}

// false when the read ends without its reflections (no wavelength).
bool read_reflection_loop() {
    // A reflection tag outside a loop gives no reflection.
    std::vector<std::string> tags;
    const bool in_loop = header_of_tag(tags);
    const int ch = column(tags, {"_refln_index_h"}), ck = column(tags, {"_refln_index_k"}),
              cl = column(tags, {"_refln_index_l"}), cd = column(tags, {"_refln_d_spacing"}),
              cph = column(tags, {"_pd_refln_phase_id"}),
              cm = column(tags, {"_refln_F_squared_meas"}),
              cc = column(tags, {"_refln_F_squared_calc"}),
              cpc = column(tags, {"_refln_phase_calc"});
    std::vector<std::vector<std::string>> rows;
    std::string line;
    while (in_loop && next_line(line)) {
        if (trim(line).empty() || next_item(line)) {
            --cursor;
            break;
        }
        std::vector<std::string> v = values_of(line);
        if (v.size() >= tags.size())
            rows.push_back(std::move(v));
    }
    const int count = static_cast<int>(rows.size());
    // Curve 4 and H_ref hold a point a reflection, the profile kept.
    verif_allocate_reflexions(count);
    if (allocation_ok)
        verif_allocate_xy(count);
    if (!allocation_ok) {
        cp::success_flag = 0;
        return false;
    }
    // The indices only label a tick, which stands at its d: a list without them gives ticks
    // without labels (its reflections were dropped without a word).
    const bool indexed = ch && ck && cl;
    int r = 0, largest_row = 0;
    float sin_theta = 0;
    for (const auto &v : rows) {
        const auto at = [&](int c) -> std::string {
            return c ? v[static_cast<std::size_t>(c - 1)] : std::string();
        };
        const bool fractional = at(ch).find('.') != std::string::npos;
        float hf = 0, kf = 0, lf = 0, d = 0, meas = 0, calc = 0, phase = 0;
        int row = 1;
        if ((indexed && (!number(at(ch), hf) || !number(at(ck), kf) || !number(at(cl), lf))) ||
            (cd && !number(at(cd), d)) || (cph && !integer(at(cph), row)) ||
            (cm && !number(at(cm), meas)) || (cc && !number(at(cc), calc)) ||
            (cpc && !number(at(cpc), phase)))
            continue;
        if (cp::data_2theta && !cp::wavelength_ok) {
            cp::message_text = "Wavelength is missing in the CIF file.";
            cp::message_answer =
                curvista_seam::message_box(cp::message_text, "Curvista message: CIF file:");
            cp::success_flag = 0;
            return false;
        }
        ++r;
        cp::reflexion_record &h = cp::H_ref(r);
        h.hkl_label = !indexed ? std::string()
                      : fractional
                          ? "(" + rt::write_fmt("(3f7.2)", {hf, kf, lf}) + ")"
                          : "(" +
                                rt::write_fmt("(3i4)", {static_cast<int>(hf), static_cast<int>(kf),
                                                        static_cast<int>(lf)}) +
                                ")";
        h.tick_row = row;
        h.f2_meas = meas;
        h.f2_calc = calc;
        h.phase_calc = phase;
        largest_row = r == 1 ? row : std::max(largest_row, row);
        if (cp::data_2theta) {
            if (std::abs(d) > cp::epsilon)
                sin_theta = cp::longueur_d_onde(1) / (2.0f * d);
            float two_theta = 0;
            ops::bragg_get_2theta(sin_theta, two_theta);
            cp::X(r, 4) = two_theta;
        } else if (cp::data_tof) {
            cp::X(r, 4) = d;
        }
    }
    cp::nombre_de_points(4) = r;
    // No reflection, no tick row.
    cp::nb_phases = r > 0 ? largest_row : 0;
    if (cp::data_tof) {
        cif_hidden_reflections = r;
        cp::nombre_de_points(4) = 0;
    }
    return true;
}

// The rest of the line after the tag, or the next line when nothing follows it.
std::string value_text(const std::string &line, std::string_view tag) {
    const std::string_view t = lkrn_text::trim_right(line);
    if (t.size() > tag.size() + 1)
        return std::string(trim_left(t.substr(tag.size())));
    std::string value;
    if (!next_line(value))
        value.clear();
    return value;
}

} // namespace

void lecture_fichier_cif_profile_nb_pattern() {
    const std::string name(trim(cp::data_file_name));
    rt::close_unit(Unit);
    cif_block_count = cif_block_index = 0;
    cif_lines.clear();
    cursor = 0;
    if (rt::open_unit(Unit, name, {rt::Status::Old, rt::Action::Read}) != 0) {
        cp::ios = rt::IOSTAT_OPEN;
        macros::gestion_des_erreurs(name, "Error reading CIF file");
        return;
    }
    std::string line;
    for (;;) {
        cp::ios = rt::read_record(Unit, line);
        if (cp::ios != 0)
            break;
        cif_lines.push_back(line);
    }
    macros::gestion_des_erreurs(name, "Error reading CIF file");
    if (!cp::success_flag)
        return;
    std::size_t after_list = 0;
    for (std::size_t i = 0; i < cif_lines.size(); ++i) {
        const std::string t(trim_left(cif_lines[i]));
        if (trim(t).empty() || (t + " ").find("_pd_block_diffractogram_id ") == std::string::npos)
            continue;
        std::size_t j = i + 1;
        while (j < cif_lines.size() && !trim(cif_lines[j]).empty()) {
            ++cif_block_count;
            ++j;
        }
        after_list = j;
        break;
    }
    if (cif_block_count >= 2) {
        cp::multi_pattern_profile = true;
        prf_file_index = 1;
        cursor = after_list;
    }
    cp::success_flag = 1;
}

void lecture_fichier_cif_profile() {
    bool block_id = false;
    profile_read = false;
    std::string line;
    while (next_line(line)) {
        if (trim(line).empty())
            continue;
        const std::string tag = first_word(line);
        if (tag == "_pd_block_id") {
            cp::title_text = std::string(trim(value_text(line, tag)));
            block_id = true;
        } else if (tag == "_diffrn_radiation_wavelength") {
            const std::vector<std::string> v = values_of(value_text(line, tag));
            float w = 0;
            if (!v.empty() && number(v[0], w)) {
                for (int c = 1; c <= std::min(4, cp::longueur_d_onde.size()); ++c)
                    cp::longueur_d_onde(c) = w;
                cp::wavelength_ok = true;
            }
        } else if (tag == "_pd_proc_2theta_corrected") {
            set_tof(false);
        } else if (tag == "_pd_meas_time_of_flight" || tag == "_pd_proc_d_spacing") {
            set_tof(true);
        } else if (tag == "_pd_calc_intensity_total") {
            read_profile_loop();
            if (!cp::success_flag)
                return;
        } else if (tag == "_refln_d_spacing") {
            if (!read_reflection_loop())
                return;
            break;
        }
    }
    if (!block_id) {
        cp::message_text =
            "'_pd_block_id' not detected: No profile data included in the CIF file !!";
        cp::message_answer =
            curvista_seam::message_box(cp::message_text, "Curvista message: CIF file");
        cp::success_flag = 0;
        return;
    }
    // A block's curves are its own: one without a profile loop showed the points of the file
    // read before.
    if (!profile_read)
        for (int c = 1; c <= std::min(3, cp::nombre_de_points.size()); ++c)
            cp::nombre_de_points(c) = 0;
    cp::success_flag = 1;
    if (cp::nombre_de_points(1) >= 1) {
        cp::x_min_user = cp::X(1, 1);
        cp::x_max_user = cp::X(cp::nombre_de_points(1), 1);
    }
    ops::position_y3y4();
}

void passage_tof_d_cif() {
    const int n = std::min(cp::nombre_de_points(1), cp::tmp_X.size());
    for (int i = 1; i <= n; ++i) {
        std::swap(cp::X(i, 1), cp::tmp_X(i));
        cp::X(i, 2) = cp::X(i, 3) = cp::X(i, 1);
    }
    cp::nombre_de_points(4) = cif_hidden_reflections;
    cp::NPAT = 4;
    cp::data_file(4).legend = "Bragg_position";
}

void passage_d_tof_cif() {
    const int n = std::min(cp::nombre_de_points(1), cp::tmp_X.size());
    for (int i = 1; i <= n; ++i) {
        std::swap(cp::X(i, 1), cp::tmp_X(i));
        cp::X(i, 2) = cp::X(i, 3) = cp::X(i, 1);
    }
    cp::nombre_de_points(4) = 0;
    cp::NPAT = 3;
}

void lecture_fichier_binaire_gsas() {
    detail::message("! Binary profile GSAS file:Not yet implemented  !", "Curvista message: ");
    cp::success_flag = 0;
}

} // namespace curvista_result_files

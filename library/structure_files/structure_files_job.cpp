/*
 * Reads the job lines of a keyword file into a Job_Info_Type: title, phase names, commands and
 * diffraction patterns. Read_Job_Info first collects the line numbers by keyword, then sizes the
 * tables from those counts, and only then decodes the lines into them. Each pattern line goes
 * through read_pattern, which picks one of three setters by the kind of pattern. The setters fill
 * in missing values and express the given limits also as ranges of d, of sin(theta)/lambda and of
 * Q.
 */
#include "library/structure_files/structure_files.h"

#include <cmath>

#include "library/foundation/math_gen.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/structure_files/structure_files_detail.h"

namespace lkrn_structure_files {

namespace su = lkrn_string_utilities;
using lkrn_text::fit;
using lkrn_text::trim_left;
using lkrn_text::trim_right;

namespace {

constexpr std::size_t Job_Line_Length = 120;
constexpr float Four_Pi = 12.566371f; // single 4*pi

// Columns from..to (1-based) of a fixed-length text, trimmed on the right.
std::string columns(std::string_view s, std::size_t from, std::size_t to) {
    // substr throws when its start lies beyond the text; a start just past the end is allowed and
    // gives an empty text.
    if (s.size() < from)
        return {};
    return std::string(trim_right(s.substr(from - 1, to - from + 1)));
}

// p holds two wavelengths, their ratio, and the lower and upper 2theta in degrees.
void set_angle_pattern(Job_Info_Type &info, std::size_t k, std::array<float, 5> p) {
    if (p[0] <= 1.0e-6f)
        p[0] = 1.5405f;
    // Without a second wavelength the first stands in for it, and the ratio of 0 gives it no
    // weight.
    if (p[1] <= 1.0e-6f) {
        p[1] = p[0];
        p[2] = 0.0f;
    }
    if (p[3] >= p[4])
        p[4] = 120.0f;
    info.lambda[k] = {p[0], p[1]};
    info.lambda_ratio[k] = p[2];
    info.twotheta_range[k] = {p[3], p[4]};
    // The lower limit uses the first wavelength and the upper one the second. For 1.5405 and an
    // upper angle of 120, s2 is sin(60)/1.5405 = 0.562, which gives Q = 7.06 and d = 0.889.
    const float s1 = lkrn_math_general::sind_sp(0.5f * p[3]) / p[0];
    const float s2 = lkrn_math_general::sind_sp(0.5f * p[4]) / p[1];
    info.stl_range[k] = {s1, s2};
    info.q_range[k] = {Four_Pi * s1, Four_Pi * s2};
    // A lower angle of 0 gives an unbounded d-spacing.
    info.d_range[k] = {0.5f / s2, 0.5f / s1};
}

// Inverts t = dtt1*d + dtt2*d*d. With dtt1 = 1000, dtt2 = 10 and t = 2040 the root is 1040, and
// (1040 - 1000)/20 gives d = 2. The linear case is split off because the formula would divide by
// zero.
float tof_d(float t, float dtt1, float dtt2) {
    if (dtt2 == 0.0f)
        return t / dtt1;
    return (std::sqrt(dtt1 * dtt1 + 4.0f * dtt2 * t) - dtt1) / (2.0f * dtt2);
}

void set_tof_pattern(Job_Info_Type &info, std::size_t k, std::array<float, 5> p) {
    if (p[0] <= 1.0e-6f)
        p[0] = 1000.0f;
    if (p[2] >= p[3])
        p[3] = 2.0f * std::abs(p[2]);
    info.dtt1[k] = p[0];
    info.dtt2[k] = p[1];
    info.tof_range[k] = {p[2], p[3]};
    const float d1 = tof_d(p[2], p[0], p[1]);
    const float d2 = tof_d(p[3], p[0], p[1]);
    info.d_range[k] = {d1, d2};
    // s falls as d grows, so the ends swap to keep the smaller value first.
    info.stl_range[k] = {0.5f / d2, 0.5f / d1};
    info.q_range[k] = {Four_Pi * info.stl_range[k][0], Four_Pi * info.stl_range[k][1]};
}

void set_energy_pattern(Job_Info_Type &info, std::size_t k, std::array<float, 5> p) {
    if (p[0] <= 1.0e-6f)
        p[0] = 12.4f;
    info.dtt1[k] = p[0];
    info.dtt2[k] = 0.0f;
    // Stored as given, before the substitutes below replace limits near zero for the divisions.
    info.energy_range[k] = {p[2], p[3]};
    if (p[2] <= 1.0e-5f)
        p[2] = 0.01f;
    if (p[3] <= 1.0e-5f)
        p[3] = 2.0f;
    // The higher energy gives the smaller d: with 12.4 and limits 0.01 and 2, d runs from 6.2 to
    // 1240.
    info.d_range[k] = {p[0] / p[3], p[0] / p[2]};
    info.stl_range[k] = {0.5f * p[2] / p[0], 0.5f * p[3] / p[0]};
    info.q_range[k] = {Four_Pi * info.stl_range[k][0], Four_Pi * info.stl_range[k][1]};
}

// Decodes one PATT_ line; false when the field reader cannot.
bool read_pattern(Job_Info_Type &info, std::size_t k, std::string_view upper_line) {
    std::string text = columns(upper_line, 8, Job_Line_Length);
    std::string fmt;
    su::FindFMT(0, text, "9fffff", fmt);
    if (su::FindFMT_State.error_code != 0)
        return false;
    std::string kind;
    std::array<float, 5> p{};
    if (lkrn_runtime::read_fmt(text, fmt, {kind, p[0], p[1], p[2], p[3], p[4]}) != 0)
        return false;
    info.pattern_kind[k] =
        std::string(trim_right(kind.substr(0, std::min<std::size_t>(16, kind.size()))));
    // Padded or cut to nine characters, hence the blank in "NEUT_TOF ". A kind that matches none
    // of the keys is still stored and counts as read, with its ranges left at zero.
    const std::string key = fit(info.pattern_kind[k], 9);
    if (key == "XRAY_2THE" || key == "NEUT_2THE" || key == "XRAY_SXTA" || key == "NEUT_SXTA")
        set_angle_pattern(info, k, p);
    else if (key == "NEUT_TOF ")
        set_tof_pattern(info, k, p);
    else if (key == "XRAY_ENER")
        set_energy_pattern(info, k, p);
    return true;
}

} // namespace

void Read_Job_Info(Lines lines, int first, int last, Job_Info_Type &info) {
    info = Job_Info_Type{};
    su::init_findfmt(first);
    info.title = " General Job: Latkern";
    info.num_patterns = 1;
    std::vector<int> phase_lines, cmd_lines, patt_lines;
    const int n = std::min(last, static_cast<int>(lines.size()));
    for (int i = std::max(first, 1); i <= n; ++i) {
        const std::string up =
            lkrn_text::upper(fit(trim_left(detail::line_at(lines, i)), Job_Line_Length));
        if (up.compare(0, 5, "TITLE") == 0) {
            info.title = columns(up, 7, Job_Line_Length);
        } else if (up.compare(0, 5, "NPATT") == 0) {
            int np = 1;
            if (lkrn_runtime::read_list(up.substr(5), {np}) != 0)
                np = 1;
            info.num_patterns = np;
        } else if (up.compare(0, 6, "PHASE_") == 0) {
            phase_lines.push_back(i);
        } else if (up.compare(0, 4, "CMDL") == 0) {
            cmd_lines.push_back(i);
        } else if (up.compare(0, 5, "PATT_") == 0) {
            patt_lines.push_back(i);
        }
    }
    info.num_phases = std::max<int>(1, static_cast<int>(phase_lines.size()));
    // At least one pattern and one phase exist even without such lines, so index 0 is valid for
    // the defaults below.
    info.num_patterns = std::max<int>(1, static_cast<int>(patt_lines.size()));
    info.num_cmd = static_cast<int>(cmd_lines.size());
    const auto np = static_cast<std::size_t>(info.num_patterns);
    info.pattern_kind.assign(np, std::string());
    info.phase_name.assign(static_cast<std::size_t>(info.num_phases), std::string());
    for (auto *r : {&info.stl_range, &info.q_range, &info.d_range, &info.twotheta_range,
                    &info.energy_range, &info.tof_range, &info.lambda})
        r->assign(np, Range{});
    info.lambda_ratio.assign(np, 0.0f);
    info.dtt1.assign(np, 0.0f);
    info.dtt2.assign(np, 0.0f);
    if (info.num_cmd > 0)
        info.cmd_line.assign(static_cast<std::size_t>(info.num_cmd), std::string());

    if (patt_lines.empty()) {
        info.pattern_kind[0] = "XRAY_2THE";
        set_angle_pattern(info, 0, {1.5405f, 1.5405f, 0.0f, 0.0f, 120.0f});
    }
    for (std::size_t k = 0; k < patt_lines.size(); ++k) {
        const std::string up = lkrn_text::upper(
            fit(trim_left(detail::line_at(lines, patt_lines[k])), Job_Line_Length));
        // A line the field reader cannot decode ends the reading where it stands.
        if (!read_pattern(info, k, up))
            return;
    }
    if (phase_lines.empty())
        info.phase_name[0] = info.title;
    // Starts again from the line as written, so phase names and commands keep their case, unlike
    // the title, which is taken from the upper-cased text.
    auto text_of = [&](int i) {
        return columns(fit(trim_left(detail::line_at(lines, i)), Job_Line_Length), 8,
                       Job_Line_Length);
    };
    for (std::size_t k = 0; k < phase_lines.size(); ++k)
        info.phase_name[k] = text_of(phase_lines[k]);
    for (std::size_t k = 0; k < cmd_lines.size(); ++k)
        info.cmd_line[k] = text_of(cmd_lines[k]);
}

} // namespace lkrn_structure_files

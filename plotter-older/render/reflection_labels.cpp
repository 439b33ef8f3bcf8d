// The labels above the reflections: indices, positions and d-spacings.
#include "plotter-older/render/curvista_render.h"

#include <algorithm>
#include <cmath>

#include "library/runtime/format.h"
#include "plotter-older/operations/refinement_plot.h"

namespace curvista_render {

namespace cp = curvista_params;
namespace rw = lkrn_realwin;

namespace {

// Only trailing blanks go; leading ones stay, which keeps the padding of a fixed-width number. A
// string of blanks comes back empty.
std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

std::string left_adjusted(std::string s) {
    // A string of blanks has no first character to keep, and substr would throw on npos, so that
    // case becomes an empty string.
    const auto first = s.find_first_not_of(' ');
    return trimmed(first == std::string::npos ? std::string() : s.substr(first));
}

// Phases count from 1. A number outside the array reads as false, so callers can pass a record's
// tick_row without checking it first.
bool phase_flag(const cp::Array1<bool> &flags, int phase) {
    return phase >= 1 && phase <= flags.size() && flags(phase);
}

bool profile_file() {
    return cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read || cp::powder_cif_read;
}

// The first matching plot kind wins, so the order of the tests matters. A profile file with one
// data file gives curve 2 when a separate reflections file is loaded and curve 4 otherwise.
int reflection_curve() {
    if (cp::microstructure_plot)
        return cp::selected_pattern;
    if (profile_file())
        return cp::reflexions_file_loaded ? cp::nb_data_files + 1 : 4;
    if (auto_search_shown)
        return cp::NPAT;
    if (cp::zlt_file_read)
        return 5;
    if (cgf_reflections && cgf_reflection_curve != 0)
        return cgf_reflection_curve;
    return cp::nb_data_files + 1;
}

// A single data file uses the selected pattern's wavelength, otherwise the first drawn pattern's.
// The result is 0 when the array has no such entry, and the position texts take that as "no
// d-spacing can be given".
float wavelength() {
    if (cp::nb_data_files == 1 && cp::selected_pattern >= 1 &&
        cp::selected_pattern <= cp::longueur_d_onde.size())
        return cp::longueur_d_onde(cp::selected_pattern);
    int first = 0;
    for (int p = 1; p <= std::min(cp::NPAT, cp::trace_pattern.size()); ++p)
        if (cp::trace_pattern(p)) {
            first = p;
            break;
        }
    // With nothing drawn, the first pattern's (there is no pattern 0).
    if (first == 0)
        first = 1;
    return first <= cp::longueur_d_onde.size() ? cp::longueur_d_onde(first) : 0.0f;
}

std::string d_text(float lambda, float x) {
    // Bragg's law with x as 2theta in degrees: x * pi / 360 is theta in radians. For lambda 1.5
    // and x 60, theta is 30 degrees, its sine 0.5, and the text reads 1.5000.
    const float d = lambda / (2 * std::sin(x * 3.14159265f / 360));
    return left_adjusted(lkrn_runtime::write_fmt("(f12.4)", {d}));
}

std::string position_text(float lambda, float x, int phase) {
    const std::string p = lkrn_runtime::write_fmt("(f12.4)", {x});
    // A d-spacing needs a wavelength and an axis in 2theta (x_space 1); without either, the bare
    // number is returned whatever the phase's flags say.
    if (lambda < 1.0E-6f || cp::x_space != 1)
        return p;
    const std::string d = " [d = " + d_text(lambda, x) + " A]";
    if (!cp::reflexion_texts_from_file && auto_search_shown)
        return write_d_in_search ? p + d : p;
    // The two flags of the phase choose between position with d, position alone, d alone, and an
    // empty text.
    if (phase_flag(cp::write_position_reflexion, phase))
        return phase_flag(cp::write_d_reflexion, phase) ? p + d : p;
    return phase_flag(cp::write_d_reflexion, phase) ? d : std::string();
}

// The height that clears the observed and calculated profiles around x.
float label_height(float x) {
    const int n1 = std::min(cp::nombre_de_points(1), cp::X.extent1());
    int k = 2;
    // Finds the first point of curve 1 beyond x, which relies on that curve being sorted by rising
    // x. If x lies between points 7 and 8, k is 8, and the heights compared are points 8, 7 and 6
    // of curve 1 and point 8 of curve 2.
    while (k < n1 && !(cp::X(k, 1) > x))
        ++k;
    // Brings k back onto the curve when it has fewer than two points, since the scan starts at 2.
    k = std::min(k, std::max(n1, 1));
    float h = cp::Y(k, 1);
    if (cp::X.extent2() >= 2)
        h = std::max(h, cp::Y(k, 2));
    if (k - 1 >= 1)
        h = std::max(h, cp::Y(k - 1, 1));
    if (k - 2 >= 1)
        h = std::max(h, cp::Y(k - 2, 1));
    return h;
}

} // namespace

void display_reflexion_text(Context &gc) {
    const float lambda = wavelength();
    use_font(gc, cp::font_hkl, cp::hkl_angle);
    const int p = reflection_curve();
    if (p < 1 || p > cp::X.extent2())
        return;
    // j indexes X and H_ref alike, so the loop stops at the shortest of them.
    const int n = std::min({cp::nombre_de_points(p), cp::X.extent1(), cp::H_ref.size()});
    const bool indices = cp::reflexion_texts_from_file;
    int s = 0;
    for (int j = 1; j <= n; ++j) {
        const cp::reflexion_record &r = cp::H_ref(j);
        if (r.wave_index == 2)
            continue;
        if (cp::kestrand_prf_read && !cp::reflexions_file_loaded &&
            !phase_flag(cp::write_indices_reflexion, r.tick_row) && !write_positions)
            continue;
        // s counts the reflections already merged into an earlier label. Three at one position
        // give one label and s = 2, and the next two are passed over. This works because
        // reflections at one position follow each other in the list.
        if (s > 0) {
            --s;
            continue;
        }
        if (cp::nb_excluded_regions > 0) {
            int flag = 0;
            curvista_operations::test_zone_exclue(j, p, flag);
            if (flag)
                continue;
        }
        const float xj = cp::X(j, p);
        const float x = window_x(xj);
        if (x < cp::frame_x_left || x > frame_x_right)
            continue;
        const bool own_height = cp::microstructure_plot || cgf_reflections;
        const float h = own_height ? cp::Y(j, p) : label_height(xj);
        // Drawing changes the data here: the reflection's stored Y becomes the height of its
        // label.
        if (!own_height && (indices || write_positions))
            cp::Y(j, p) = h;
        float y = window_y(h);
        // A y under frame_y_top is enlarged by a fifth, for example 0.05 to 0.06; plots that use
        // the points' own heights keep theirs.
        if (!own_height && y < frame_y_top)
            y *= 1.2f;
        std::string label;
        if (indices) {
            label = trimmed(r.hkl_label);
            // Joins the indices of later reflections at the same position, within 1.0E-5 in axis
            // units, provided their phase writes its indices.
            for (int m = j + 1; m <= n; ++m)
                if (std::fabs(cp::X(m, p) - xj) < 1.0E-5f &&
                    phase_flag(cp::write_indices_reflexion, cp::H_ref(m).tick_row)) {
                    label = trimmed(label) + "  " + trimmed(cp::H_ref(m).hkl_label);
                    ++s;
                }
            if (!cp::reflexions_file_loaded && profile_file() && r.kvec_index != 0)
                label =
                    trimmed(label) + " + k" +
                    lkrn_runtime::write_fmt(r.kvec_index <= 9 ? "(i1)" : "(i2)", {r.kvec_index});
            if (!cp::reflexions_file_loaded && !phase_flag(cp::write_indices_reflexion, r.tick_row))
                label.clear();
            if (write_positions)
                label = trimmed(label) + "  " + trimmed(position_text(lambda, xj, r.tick_row));
        } else if (write_positions) {
            label = position_text(lambda, xj, r.tick_row);
        } else if (auto_search_shown && write_d_in_search) {
            label = "[d = " + d_text(lambda, xj) + " A]";
        }
        rw::draw_text(gc, trimmed(label), x - 0.01f, y - 0.025f, cp::indices_color);
    }
}

// Returns the labels as data instead of drawing them. Positions stay in axis units, and the
// caller's inside function replaces the frame test of the drawing. An entry is added for a
// reflection even when its text comes out empty.
std::vector<Export_Label> export_reflection_labels(const std::function<bool(float x)> &inside) {
    std::vector<Export_Label> out;
    const bool four = cp::kestrand_prf_read || cp::rietan_pat_read || cp::jana_prf_read;
    const int r = cp::microstructure_plot ? cp::selected_pattern
                  : four                  ? 4
                  : cp::peaks_present     ? 5
                                          : cp::nb_data_files + 1;
    if (r < 1 || r > cp::X.extent2())
        return out;
    const float lambda = wavelength();
    const int n = std::min({cp::nombre_de_points(r), cp::X.extent1(), cp::H_ref.size()});
    const int n1 = std::min(cp::nombre_de_points(1), cp::X.extent1());
    // Unlike position_text, this has no case for the peak search: with a wavelength and a 2theta
    // axis, the phase's flags alone decide.
    auto position = [lambda](float x, int phase) {
        const std::string p = lkrn_runtime::write_fmt("(f12.4)", {x});
        if (lambda < 1.0E-6f || cp::x_space != 1)
            return p;
        const std::string d = " [d = " + d_text(lambda, x) + " A]";
        const bool at = phase_flag(cp::write_position_reflexion, phase),
                   dd = phase_flag(cp::write_d_reflexion, phase);
        return at ? (dd ? p + d : p) : (dd ? d : std::string());
    };
    int s = 0;
    for (int i = 1; i <= n; ++i) {
        if (cp::nb_excluded_regions > 0) {
            int flag = 0;
            curvista_operations::test_zone_exclue(i, r, flag);
            if (flag)
                continue;
        }
        if (s > 0) {
            --s;
            continue;
        }
        const float x = cp::X(i, r);
        float y = cp::Y(i, r);
        // The same height search as label_height, except that the reflection's own Y is kept when
        // curve 1 is empty or the plot is a microstructure one.
        if (!cp::microstructure_plot && n1 >= 1) {
            int j = 2;
            while (j < n1 && !(cp::X(j, 1) > x))
                ++j;
            j = std::min(j, n1);
            y = cp::Y(j, 1);
            if (cp::X.extent2() >= 2)
                y = std::max(y, cp::Y(j, 2));
            for (int back : {j - 1, j - 2})
                if (back >= 1)
                    y = std::max(y, cp::Y(back, 1));
        }
        if (!inside(x))
            continue;
        const cp::reflexion_record &h = cp::H_ref(i);
        std::string q = write_positions ? position(x, h.tick_row) : std::string();
        std::string label;
        if (cp::reflexion_texts_from_file) {
            label = trimmed(h.hkl_label);
            // Here every later reflection at the same position is joined, whatever its phase's
            // flag, and s makes the loop pass over them afterwards.
            for (int k = i + 1; k <= n; ++k)
                if (std::fabs(cp::X(k, r) - x) < 1.0E-5f) {
                    label = trimmed(label) + " " + trimmed(cp::H_ref(k).hkl_label);
                    ++s;
                }
            if (four && h.kvec_index != 0)
                label =
                    trimmed(label) + " +k" +
                    lkrn_runtime::write_fmt(h.kvec_index <= 9 ? "(i1)" : "(i2)", {h.kvec_index});
            if (cp::kestrand_prf_read && !phase_flag(cp::write_indices_reflexion, h.tick_row))
                label.clear();
            label = trimmed(label) + " " + trimmed(q);
        } else {
            label = q;
        }
        out.push_back({x, y, trimmed(label.substr(0, 256))});
    }
    return out;
}

} // namespace curvista_render

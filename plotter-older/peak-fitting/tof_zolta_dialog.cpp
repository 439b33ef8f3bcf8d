#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/hooks.h"
#include "plotter-older/core/log_file.h"
#include "plotter-older/core/macros.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/peak-fitting/cwl_fit.h"
#include "plotter-older/peak-fitting/tof_diffraction.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace tofd = tof_diffraction;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

constexpr int Load_Irf = 3, Add_Peaks = 4;

std::string shown(float v) {
    std::string t;
    macros::transf_variable_text_formate(v, t);
    return std::string(lkrn_text::trim(t));
}

// A free-format read of one field; false when the text is no number, holds a decimal comma
// ("1,5" is none, not the 1 that the read takes before it) or overflows.
bool read_field(const std::string &text, float &v) {
    float r = 0.0f;
    if (text.find(',') != std::string::npos || rt::read_list(text, {r}) != 0 || !std::isfinite(r))
        return false;
    v = r;
    return true;
}

// Edit fields: the 11 globals in the order below, six a peak, then the cycles. Check boxes:
// the 8 of the globals, six a peak, then one keep box a peak.
constexpr int Init = 0, Fin = 1, Dtt1 = 2, Globals = 11, Global_Boxes = 8;
// Parameter of edit fields 3 ... 10 and of check boxes 0 ... 7.
constexpr int Param_Of[8] = {7, 8, 1, 2, 3, 4, 5, 6};

const char *const Labels[8] = {
    "Left background:", "Right background:", "Global-Alpha:", "Global-Beta:", "Sig_2:", "Sig_1:",
    "Sig_0:",           "Global_eta:"};

// The caption of the first field that the read-back cannot read, for its message (blanks
// read 0): the label without its colon, a peak's column heading and number, or the cycles.
std::optional<std::string> unread_caption(const std::vector<std::string> &edit, int n) {
    static const char *const globals[3] = {"Xmin", "Xmax", "d to TOF coeff."};
    static const char *const columns[6] = {"TOF-bragg",   "Intensity",  "Shift_sigma",
                                           "Shift_alpha", "Shift_beta", "Shift_Eta"};
    for (int i = 0; i <= Globals + 6 * n && i < static_cast<int>(edit.size()); ++i) {
        float v = 0;
        if (lkrn_text::trim(edit[std::size_t(i)]).empty() || read_field(edit[std::size_t(i)], v))
            continue;
        if (i < 3)
            return std::string(globals[i]);
        if (i < Globals) {
            std::string l = Labels[i - 3];
            l.pop_back();
            return l;
        }
        if (i < Globals + 6 * n)
            return std::string(columns[(i - Globals) % 6]) + " of peak " +
                   rt::int_text((i - Globals) / 6 + 1);
        return std::string("Number of cycles");
    }
    return std::nullopt;
}

int peak_index(int k) {
    return tofd::nbac_tof + 7 + 6 * (k - 1);
}

// alpha, beta and eta at the range's centre from the resolution file's ALFBE, SIGMA and GAMMA
// lines (a0, b0, a1, b1; Sig-2, Sig-1, Sig-0; g2, g1, g0).
void propose_from_irf() {
    const float dm = (tofd::tof_init + tofd::tof_fin) / (2.0f * tofd::dtt1);
    const auto &a = tofd::irf_alfbe;
    const auto &g = tofd::irf_gamma;
    tofd::param(1) = a[0] + a[2] / dm;
    tofd::param(2) = a[1] + a[3] / (dm * dm * dm * dm);
    const float hg =
        std::sqrt(8.0f * std::log(2.0f) *
                  (tofd::param(3) * dm * dm * dm * dm + tofd::param(4) * dm * dm + tofd::param(5)));
    const float hl = g[0] * dm * dm + g[1] * dm + g[2];
    const float h = std::pow(std::pow(hg, 5.0f) + 2.69269f * std::pow(hg, 4.0f) * hl +
                                 2.42843f * std::pow(hg, 3.0f) * hl * hl +
                                 4.47163f * hg * hg * std::pow(hl, 3.0f) +
                                 0.07842f * hg * std::pow(hl, 4.0f) + std::pow(hl, 5.0f),
                             0.2f);
    const float q = hl / h;
    tofd::param(6) = 1.36603f * q - 0.47719f * q * q + 0.11116f * q * q * q;
}

// Peaks of the rows kept, with the values of their fields and their boxes, into consecutive
// slots; false when a field does not read.
bool compact_peaks(const std::vector<std::string> &edit, const std::vector<int> &box,
                   const std::vector<bool> &keep) {
    int m = 0;
    for (int k = 1; k <= cp::nb_peaks; ++k) {
        if (!keep[std::size_t(k - 1)])
            continue;
        ++m;
        for (int c = 0; c < 6; ++c) {
            float v = 0;
            if (!read_field(edit[std::size_t(Globals + 6 * (k - 1) + c)], v))
                return false;
            tofd::param(peak_index(m) + c) = v;
            tofd::code(peak_index(m) + c) =
                std::int16_t(box[std::size_t(Global_Boxes + 6 * (k - 1) + c)] != 0);
        }
    }
    cp::nb_peaks = m;
    fit_click_count = 2 * m + 2;
    return true;
}

// The accepted dialog into the job; false at the first field that does not read (what was
// read stays) or at a d-to-TOF coefficient of zero.
bool zero_dtt1 = false; // the last read-back stopped at a zero d-to-TOF coefficient

bool read_back(std::vector<std::string> &edit, const std::vector<int> &box) {
    zero_dtt1 = false;
    for (auto &e : edit)
        if (lkrn_text::trim(e).empty())
            e = "0.0";
    if (!read_field(edit[Init], tofd::tof_init) || !read_field(edit[Fin], tofd::tof_fin))
        return false;
    tofd::bac_pos_tof[0] = tofd::tof_init;
    tofd::bac_pos_tof[1] = tofd::tof_fin;
    if (!read_field(edit[Dtt1], tofd::dtt1))
        return false;
    const int p = std::max(cp::selected_pattern, 1);
    if (p <= cp::p1.size())
        cp::p1(p) = tofd::dtt1;
    if (tofd::dtt1 < 1.0e-6f) {
        zero_dtt1 = true;
        seam::message_box(" d to TOF coefficient must absolutely be entered !",
                          "Curvista warning!");
        add_peaks_mode = load_irf_requested = cp::mode_peak_fit = false;
        cp::success_flag = 0;
        return false;
    }
    for (int f = 3; f < Globals; ++f)
        if (!read_field(edit[std::size_t(f)], tofd::param(Param_Of[f - 3])))
            return false;
    const int n = cp::nb_peaks;
    for (int k = 1; k <= n; ++k)
        for (int c = 0; c < 6; ++c)
            if (!read_field(edit[std::size_t(Globals + 6 * (k - 1) + c)],
                            tofd::param(peak_index(k) + c)))
                return false;
    float cycles = 0;
    if (!read_field(edit[std::size_t(Globals + 6 * n)], cycles))
        return false;
    tofd::tof_fit_conditions.max_cycles = std::min(int(cycles), 99);

    for (int b = 0; b < Global_Boxes; ++b)
        tofd::code(Param_Of[b]) = std::int16_t(box[std::size_t(b)] != 0);
    for (int k = 1; k <= n; ++k)
        for (int c = 0; c < 6; ++c)
            tofd::code(peak_index(k) + c) =
                std::int16_t(box[std::size_t(Global_Boxes + 6 * (k - 1) + c)] != 0);

    std::vector<bool> keep(static_cast<std::size_t>(n));
    int kept = 0;
    for (int k = 1; k <= n; ++k) {
        keep[std::size_t(k - 1)] = box[std::size_t(Global_Boxes + 6 * n + k - 1)] != 0;
        kept += keep[std::size_t(k - 1)];
    }
    if (kept > 0 && kept < n && !compact_peaks(edit, box, keep))
        return false;

    // Peaks on the range's ends are outside it.
    const int m = cp::nb_peaks;
    std::vector<bool> inside(static_cast<std::size_t>(m));
    int count = 0;
    for (int k = 1; k <= m; ++k) {
        const float t = tofd::param(peak_index(k));
        inside[std::size_t(k - 1)] = tofd::tof_init < t && t < tofd::tof_fin;
        count += inside[std::size_t(k - 1)];
    }
    if (count == 0) {
        seam::message_box(" !! No reflexions in the TOF range !!", "Curvista warning!");
        if (cp::write_log) {
            curvista_log::write_log_file(" => !! No reflexions in the TOF range !!");
            curvista_log::write_log_file(" ");
        }
        cp::nb_peaks = 0;
    } else if (count < m) {
        // The rows as they stand now, after a keep compaction too.
        std::vector<std::string> now_edit = edit;
        std::vector<int> now_box = box;
        for (int k = 1; k <= m; ++k)
            for (int c = 0; c < 6; ++c) {
                now_edit[std::size_t(Globals + 6 * (k - 1) + c)] =
                    shown(tofd::param(peak_index(k) + c));
                now_box[std::size_t(Global_Boxes + 6 * (k - 1) + c)] =
                    tofd::code(peak_index(k) + c);
            }
        if (!compact_peaks(now_edit, now_box, inside))
            return false;
    }
    return true;
}

} // namespace

void tof_dialog_box_zolta_parameters() {
    tofd::nbac_tof = 2;
    auto &c = tofd::tof_fit_conditions;
    if (c.max_cycles == 0)
        c.max_cycles = 30;
    // Without a time-of-flight resolution file there is nothing to propose from: the values
    // held stay.
    if (tofd::dtt1 > cp::epsilon && cp::irf_loaded && cp::irf_kind == 5)
        propose_from_irf();

    const int n = cp::nb_peaks;
    std::vector<std::string> edit;
    edit.reserve(std::size_t(Globals + 6 * n + 1));
    for (float v : {tofd::tof_init, tofd::tof_fin, tofd::dtt1})
        edit.push_back(shown(v));
    for (int p : Param_Of)
        edit.push_back(shown(tofd::param(p)));
    for (int k = 1; k <= n; ++k)
        for (int m = 0; m < 6; ++m)
            edit.push_back(shown(tofd::param(peak_index(k) + m)));
    edit.push_back(std::string(lkrn_text::trim(rt::write_fmt("(I11)", {c.max_cycles}))));
    std::vector<int> box;
    for (int p : Param_Of)
        box.push_back(tofd::code(p) != 0);
    if (!fit_done)
        box[0] = box[1] = 1;
    for (int k = 1; k <= n; ++k)
        for (int m = 0; m < 6; ++m)
            box.push_back((!fit_done && m < 2) || tofd::code(peak_index(k) + m) != 0);
    for (int k = 1; k <= n; ++k)
        box.push_back(1);

    std::vector<seam::Dialog_Item> items;
    items.reserve(std::size_t(14 * n + 43));
    using K = seam::Item_Kind;
    auto text = [&](std::string t) { items.push_back({K::Text, std::move(t)}); };
    auto field = [&](int i) {
        items.push_back({K::Edit, "", &edit[std::size_t(i)], nullptr, 0, 10});
    };
    auto check = [&](int b) {
        items.push_back({K::Check_Box, "", nullptr, &box[std::size_t(b)], 0, 0});
    };
    text("Xmin:");
    field(Init);
    text("Xmax:");
    field(Fin);
    text("d to TOF coeff.:");
    field(Dtt1);
    for (int b = 0; b < Global_Boxes; ++b) {
        text(Labels[b]);
        field(3 + b);
        check(b);
    }
    for (const char *h : {" Peak", " TOF-bragg", " Intensity", " Shift_sigma", " Shift_alpha",
                          " Shift_beta", " Shift_Eta"})
        text(h);
    for (int k = 1; k <= n; ++k) {
        text(std::string(lkrn_text::trim(rt::write_fmt("(I3)", {k}))));
        for (int m = 0; m < 6; ++m) {
            field(Globals + 6 * (k - 1) + m);
            check(Global_Boxes + 6 * (k - 1) + m);
        }
    }
    text("Number of cycles:");
    field(Globals + 6 * n);
    items.push_back({K::Ok, "OK"});
    items.push_back({K::Cancel, "Cancel"});
    items.push_back({K::Button, "Add peak(s)", nullptr, nullptr, Add_Peaks});
    items.push_back({K::Button, "Load IRF file", nullptr, nullptr, Load_Irf});
    for (int k = 1; k <= n; ++k)
        check(Global_Boxes + 6 * n + k - 1);

    const int pressed =
        seam::dialog_box(items, "Starting parameters for TOF data profile fitting procedure");
    if (pressed == seam::Dialog_Ok) {
        if (!read_back(edit, box)) {
            // The read-back ends there, as before; the user is told which field stopped it
            // (a zero d-to-TOF coefficient has its own warning).
            if (const auto caption = unread_caption(edit, n); caption && !zero_dtt1)
                seam::message_box(*caption + ": a number is needed", "Curvista message:");
            return;
        }
        tofd::cont_tof = 0;
        add_peaks_mode = load_irf_requested = false;
        cp::mode_peak_fit = true;
        cp::success_flag = 1;
        if (cp::NPAT >= 1 && cp::raw_data_read)
            save_as_zolta_tof_file();
    } else if (pressed == seam::Dialog_Cancel) {
        add_peaks_mode = load_irf_requested = cp::mode_peak_fit = false;
        cp::success_flag = 1;
    } else if (pressed == Load_Irf) {
        add_peaks_mode = cp::mode_peak_fit = false;
        load_irf_requested = true;
        cp::success_flag = 1;
        curvista_hooks::call("select_irf_file", fit_hooks().select_irf_file, "tof", 5);
    } else {
        add_peaks_mode = cp::mode_peak_fit = true;
        load_irf_requested = false;
        cp::success_flag = 1;
    }
}

} // namespace curvista_fit

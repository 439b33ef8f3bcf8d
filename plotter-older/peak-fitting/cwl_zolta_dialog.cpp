/*
 * Shows the starting parameters of a peak-profile fit in a dialog and moves accepted values back
 * into the job. cwl_dialog_box_zolta_parameters first normalises some parameters, copies them as
 * text and flags into a Fields object, and lets the dialog edit that copy. On OK, read_back parses
 * the text in field order, drops unticked and out-of-range peaks through compact_peaks, and sets
 * the wavelength mode. The button pressed also sets the mode flags by which the caller decides to
 * fit, collect more clicks or open the dialog again.
 */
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
#include "plotter-older/peak-fitting/cw_diffraction_pv.h"
#include "plotter-older/peak-fitting/cwl_fit.h"

namespace curvista_fit {

namespace cp = curvista_params;
namespace cwpv = cw_diffraction_pv;
namespace rt = lkrn_runtime;
namespace seam = curvista_seam;

namespace {

// Given to the two extra buttons as their values and compared with what the dialog returns.
constexpr int Add_Peaks = 3, Load_Irf = 4;
// A wavelength or intensity ratio below this counts as absent.
constexpr float Eps_Zero = 1e-6f;

// The 16 global fields, then four a peak, then the cycles; the 11 global refine boxes, then
// four a peak, then one keep box a peak.
struct Fields {
    // With two peaks there are 24 strings: 0 to 14 global, 15 to 18 and 19 to 22 for the peaks, 23
    // for the cycles.
    std::vector<std::string> edit;
    // With two peaks there are 21 flags: 0 to 10 global, 11 to 14 and 15 to 18 for the peaks, 19
    // and 20 to keep them.
    std::vector<int> box;
    // 1 is no output file, 2 an .IRF file, 3 an .IPC file.
    int radio = 1;
};

std::string shown(float v) {
    std::string t;
    macros::transf_variable_text_formate(v, t);
    return std::string(lkrn_text::trim(t));
}

std::string integer_text(int v) {
    return std::string(lkrn_text::trim(rt::write_fmt("(I11)", {v})));
}

// A free-format read of a field: blank reads as 0; false when the text is no number, holds
// a decimal comma ("1,5" is none, not the 1 that the read takes before it) or overflows.
bool read_field(const std::string &text, float &v) {
    // Blank is tested first so that an emptied field means zero rather than an error. On failure v
    // keeps its old value.
    if (lkrn_text::trim(text).empty()) {
        v = 0.0f;
        return true;
    }
    float r = 0.0f;
    if (text.find(',') != std::string::npos || rt::read_list(text, {r}) != 0 || !std::isfinite(r))
        return false;
    v = r;
    return true;
}

// Edit-field index of each global parameter in the order the fields are read back.
constexpr int Ain = 0, Afin = 1, L1 = 2, L2 = 3, Ratio = 4, Bg1 = 5, Bg2 = 6, SL = 7, DL = 8, U = 9,
              V = 10, W = 11, Z = 12, Eta0 = 13, X = 14;
// Also the index of the first peak field, so a new global field has to go before the peaks in
// Labels, in the index constants and in the list that fills edit.
constexpr int Globals = 15;

const char *const Labels[Globals] = {"Xmin:",
                                     "Xmax:",
                                     "lambda1 (\xC5):",
                                     "lambda2 (\xC5):",
                                     "I(Ka2)/I(Ka1) ratio:",
                                     "Left background:",
                                     "Right background:",
                                     "Asymmetry (S_L):",
                                     "Asymmetry (D_L):",
                                     "U:",
                                     "V:",
                                     "W:",
                                     "Z:",
                                     "Eta0:",
                                     "X:"};

// The caption of the first field that the read-back cannot read, for its message: the label
// without its colon, a peak's column heading and number, or the cycles.
std::optional<std::string> unread_caption(const Fields &f, int n) {
    static const char *const columns[4] = {"Position", "Intensity", "Shift FWHM", "Shift eta"};
    // Scans in the same order as read_back, so the first unreadable field is the one that stopped
    // it. With two peaks, index 20 is 5 past the globals: 5 % 4 = 1 and 5 / 4 + 1 = 2 give
    // "Intensity of peak 2".
    for (int i = 0; i <= Globals + 4 * n && i < static_cast<int>(f.edit.size()); ++i) {
        float v = 0;
        if (read_field(f.edit[std::size_t(i)], v))
            continue;
        if (i < Globals) {
            std::string l = Labels[i];
            l.pop_back();
            return l;
        }
        if (i < Globals + 4 * n)
            return std::string(columns[(i - Globals) % 4]) + " of peak " +
                   integer_text((i - Globals) / 4 + 1);
        return std::string("Number of cycles");
    }
    return std::nullopt;
}

// Applied after the dialog whichever button closed it, except when a field could not be read. A
// param(8) under 1e-4 is raised to 2e-4. Asymmetry is switched on if either of its terms exceeds
// 1e-6, and a negligible or negative param(3) becomes exactly 0 with the sum form chosen; neither
// flag is ever cleared here.
void exit_rules() {
    if (cwpv::param(8) < 1e-4f)
        cwpv::param(8) = 2e-4f;
    if (cwpv::param(2) > 1e-6f || cwpv::param(3) > 1e-6f)
        cwpv::with_asym = true;
    if (cwpv::param(3) < 1e-6f) {
        cwpv::asym_sum_form = true;
        cwpv::param(3) = 0.0f;
    }
}

// The peaks whose keep flag is set, re-read from their fields into consecutive slots; false
// when a field does not read.
bool compact_peaks(const Fields &f, const std::vector<bool> &keep) {
    // With three peaks of which 1 and 3 are kept, peak 3 moves into slot 2 and nb_peaks becomes 2.
    // Values come from the fields, not from param, and the target slot never lies beyond the
    // source, so moving forward overwrites no width still to be read.
    const int n = cp::nb_peaks;
    int m = 0;
    for (int j = 1; j <= n; ++j) {
        if (!keep[std::size_t(j - 1)])
            continue;
        ++m;
        const int to = cwpv::first_peak_cw() + 4 * (m - 1);
        for (int c = 0; c < 4; ++c) {
            float v = 0;
            if (!read_field(f.edit[std::size_t(Globals + 4 * (j - 1) + c)], v))
                return false;
            cwpv::param(to + c) = v;
            cwpv::code(to + c) = std::int16_t(f.box[std::size_t(11 + 4 * (j - 1) + c)] != 0);
        }
        cwpv::fwhm_peak[std::size_t(m - 1)] = cwpv::fwhm_peak[std::size_t(j - 1)];
    }
    // The count changes only once all kept peaks have been read; a failure before this leaves it
    // as it was, though earlier slots may already be rewritten.
    cp::nb_peaks = m;
    // Puts the click counter just before the next peak's top, click 2 * m + 3 in cwl_zolta_proc.
    fit_click_count = 2 * m + 2;
    return true;
}

// The values of an accepted dialog into the job; false at the first field that does not
// read (what was read stays).
bool read_back(const Fields &f) {
    float v = 0;
    auto get = [&](int field, float &to) {
        if (!read_field(f.edit[std::size_t(field)], v))
            return false;
        to = v;
        return true;
    };
    // The range limits double as the abscissas of the two background points, hence the copies into
    // bac_pos.
    if (!get(Ain, cwpv::ain) || !get(Afin, cwpv::afin))
        return false;
    cwpv::bac_pos[0] = cwpv::ain;
    cwpv::bac_pos[1] = cwpv::afin;
    if (!get(L1, cwpv::lambda1) || !get(L2, cwpv::lambda2))
        return false;
    cp::wave[0] = cwpv::lambda1;
    cp::wave[1] = cwpv::lambda2;
    if (!get(Ratio, cwpv::param(1)))
        return false;
    cp::wave[2] = cwpv::param(1);
    // Pairs of field and parameter index. The backgrounds come before the asymmetry on screen but
    // sit at 10 and 11 in param, so the two orders differ.
    const std::pair<int, int> order[] = {{Bg1, 10}, {Bg2, 11}, {SL, 2}, {DL, 3},   {U, 4},
                                         {V, 5},    {W, 6},    {Z, 7},  {Eta0, 8}, {X, 9}};
    for (auto [field, p] : order)
        if (!get(field, cwpv::param(p)))
            return false;
    const int n = cp::nb_peaks;
    for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 4; ++c)
            if (!get(Globals + 4 * (j - 1) + c,
                     cwpv::param(cwpv::first_peak_cw() + 4 * (j - 1) + c)))
                return false;
    float cycles = 0;
    if (!get(Globals + 4 * n, cycles))
        return false;
    // Any fraction is dropped and the count is capped: 25.7 gives 25, 150 gives 99.
    cwpv::cwl_fit_conditions.max_cycles = std::min(int(cycles), 99);

    // Pairs of box and parameter index. The boxes of params 4, 5, 7 and 9 are not read, so those
    // codes keep what the dialog function set or left before opening.
    const std::pair<int, int> codes[] = {{0, 1}, {1, 10}, {2, 11}, {3, 2}, {4, 3}, {7, 6}, {9, 8}};
    for (auto [b, p] : codes)
        cwpv::code(p) = std::int16_t(f.box[std::size_t(b)] != 0);
    for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 4; ++c)
            cwpv::code(cwpv::first_peak_cw() + 4 * (j - 1) + c) =
                std::int16_t(f.box[std::size_t(11 + 4 * (j - 1) + c)] != 0);

    std::vector<bool> keep(static_cast<std::size_t>(n));
    int kept = 0;
    for (int j = 1; j <= n; ++j) {
        keep[std::size_t(j - 1)] = f.box[std::size_t(11 + 4 * n + j - 1)] != 0;
        kept += keep[std::size_t(j - 1)];
    }
    // Runs only when some but not all peaks are ticked; with none ticked, all of them stay. It has
    // to come before the range test below, which must see only the kept peaks in their new slots.
    if (kept > 0 && kept < n && !compact_peaks(f, keep))
        return false;

    create_irf_file = f.radio == 2;
    cp::create_ipc_file = f.radio == 3;
    if (f.radio == 3) {
        // An .IPC file relies on a loaded IRF. If one is marked as loaded but its reading did not
        // succeed, both the loaded mark and the request are withdrawn.
        if (cp::irf_loaded) {
            if (cp::success_flag != 1) {
                seam::message_box("Problem reading the " +
                                      std::string(lkrn_text::trim(cp::irf_file_name)) + " IRF file",
                                  "Curvista message:");
                cp::irf_loaded = cp::create_ipc_file = false;
            }
        } else {
            seam::message_box("!! I.R.F. missing : intrinsic components can not be calculated !!",
                              "Curvista message:");
        }
    }

    // Read again because the compaction above may have lowered it.
    const int m = cp::nb_peaks;
    std::vector<bool> inside(static_cast<std::size_t>(m));
    int count = 0;
    for (int j = 1; j <= m; ++j) {
        const float p = cwpv::param(cwpv::first_peak_cw() + 4 * (j - 1));
        // Both limits are excluded: with a range of 20 to 40, a peak at exactly 20 is out.
        inside[std::size_t(j - 1)] = cwpv::ain < p && p < cwpv::afin;
        count += inside[std::size_t(j - 1)];
    }
    // Also true when there were no peaks at all. The function still returns true, so the caller
    // finds peak-fit mode on with zero peaks and opens the dialog again.
    if (count == 0) {
        seam::message_box(" !! No reflexions in the angular range !!", "Curvista warning:");
        if (cp::write_log) {
            curvista_log::write_log_file(" => !! No reflexions in the angular range !!");
            curvista_log::write_log_file("");
        }
        cp::nb_peaks = 0;
    } else if (count < m) {
        // The fields of peak j are those of its slot now (after a keep compaction too).
        Fields now = f;
        // compact_peaks reads from fields, and those of f still follow the numbering from before
        // the keep step. If peak 1 was unticked, slot 1 now holds the old peak 2, so the rows are
        // rewritten from param and code first.
        for (int j = 1; j <= m; ++j) {
            const int k = cwpv::first_peak_cw() + 4 * (j - 1);
            for (int c = 0; c < 4; ++c) {
                now.edit[std::size_t(Globals + 4 * (j - 1) + c)] = shown(cwpv::param(k + c));
                now.box[std::size_t(11 + 4 * (j - 1) + c)] = cwpv::code(k + c);
            }
        }
        if (!compact_peaks(now, inside))
            return false;
    }

    // Two wavelengths are used only if both of them and their intensity ratio are present. With
    // 1.540 and 1.544 the ratio is about 1.0026; otherwise it is 1, so it has no effect as a
    // factor.
    if (cwpv::lambda1 < Eps_Zero || cwpv::lambda2 < Eps_Zero || cwpv::param(1) < Eps_Zero) {
        cwpv::jobt = 2;
        cwpv::ratio_lambda = 1.0f;
    } else {
        cwpv::jobt = 1;
        cwpv::ratio_lambda = cwpv::lambda2 / cwpv::lambda1;
    }
    cwpv::cont = 0;
    cwpv::inte = 1;
    return true;
}

} // namespace

void cwl_dialog_box_zolta_parameters() {
    // The choice the last fit ran with: a resumed fit replaces the rows that fit wrote in the
    // resolution table only when it wrote some.
    previous_irf_file = create_irf_file;
    cwpv::nbac = 2;
    // Without an IRF, U and V are forced to zero and held fixed. Z is zeroed and held fixed in
    // every case, and X is held fixed but keeps its value when irf_kind is -1.
    if (!cp::irf_loaded) {
        cwpv::param(4) = cwpv::param(5) = 0.0f;
        cwpv::code(4) = cwpv::code(5) = 0;
    }
    cwpv::param(7) = 0.0f;
    cwpv::code(7) = 0;
    if (cp::irf_kind != -1)
        cwpv::param(9) = 0.0f;
    cwpv::code(9) = 0;
    // Done before the fields are filled, so the user sees the raised value; the parameter also
    // starts unrefined.
    if (cwpv::param(8) < 1e-4f) {
        cwpv::param(8) = 1e-4f;
        cwpv::code(8) = 0;
    }
    if (cwpv::cwl_fit_conditions.max_cycles == 0)
        cwpv::cwl_fit_conditions.max_cycles = 30;

    const int n = cp::nb_peaks;
    Fields f;
    f.edit.reserve(std::size_t(Globals + 4 * n + 1));
    // Must follow the order of the index constants Ain to X, since read_back picks the fields by
    // those numbers.
    for (float v :
         {cwpv::ain, cwpv::afin, cp::wave[0], cp::wave[1], cwpv::param(1), cwpv::param(10),
          cwpv::param(11), cwpv::param(2), cwpv::param(3), cwpv::param(4), cwpv::param(5),
          cwpv::param(6), cwpv::param(7), cwpv::param(8), cwpv::param(9)})
        f.edit.push_back(shown(v));
    for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 4; ++c)
            f.edit.push_back(shown(cwpv::param(cwpv::first_peak_cw() + 4 * (j - 1) + c)));
    f.edit.push_back(integer_text(cwpv::cwl_fit_conditions.max_cycles));
    // Gives box b its parameter: box 0 is param 1, boxes 1 and 2 are params 10 and 11, and boxes 3
    // to 10 are params 2 to 9.
    for (int p : {1, 10, 11, 2, 3, 4, 5, 6, 7, 8, 9})
        f.box.push_back(cwpv::code(p) != 0);
    for (int j = 1; j <= n; ++j)
        for (int c = 0; c < 4; ++c)
            f.box.push_back(cwpv::code(cwpv::first_peak_cw() + 4 * (j - 1) + c) != 0);
    // Keep boxes start ticked each time, so a peak is dropped only by an explicit untick.
    for (int j = 1; j <= n; ++j)
        f.box.push_back(1);
    // Before the first fit, a default choice is ticked on top of the current codes: both
    // backgrounds, each position and intensity, and Eta0 for IRF kinds other than -1 and 1. Widths
    // depend on the peak count: several peaks refine the common W if irf_kind is 0, a single one
    // its own width, box 11 + 2 = 13. After a fit the codes are shown as they stand.
    if (!fit_done) {
        f.box[1] = f.box[2] = 1;
        if (n > 1 && cp::irf_kind == 0)
            f.box[7] = 1;
        if (cp::irf_kind != -1 && cp::irf_kind != 1)
            f.box[9] = 1;
        for (int j = 1; j <= n; ++j) {
            f.box[std::size_t(11 + 4 * (j - 1))] = f.box[std::size_t(12 + 4 * (j - 1))] = 1;
            if (n == 1)
                f.box[13] = 1;
        }
    }
    // The .IRF choice wins if both flags are set.
    f.radio = create_irf_file ? 2 : cp::create_ipc_file ? 3 : 1;

    // Refine box of each global field (-1 none).
    static const int box_of[Globals] = {-1, -1, -1, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::vector<seam::Dialog_Item> items;
    using K = seam::Item_Kind;
    // The items point into f.edit and f.box, so neither vector may grow once the first item has
    // been built.
    auto edit = [&](std::size_t i, int width) {
        items.push_back({K::Edit, "", &f.edit[i], nullptr, 0, width});
    };
    auto check = [&](std::size_t b) {
        items.push_back({K::Check_Box, "", nullptr, &f.box[b], 0, 0});
    };
    for (int i = 0; i < Globals; ++i) {
        items.push_back({K::Text, Labels[i]});
        edit(std::size_t(i), 10);
        if (box_of[i] >= 0)
            check(std::size_t(box_of[i]));
    }
    for (const char *h : {" Peak", " Position", " Intensity", " Shift FWHM", " Shift eta"})
        items.push_back({K::Text, h});
    for (int j = 1; j <= n; ++j) {
        // The keep boxes come after all refine boxes in f.box, although each is shown at the start
        // of its peak's row.
        check(std::size_t(11 + 4 * n + j - 1));
        items.push_back({K::Text, integer_text(j)});
        for (int c = 0; c < 4; ++c) {
            edit(std::size_t(Globals + 4 * (j - 1) + c), 10);
            check(std::size_t(11 + 4 * (j - 1) + c));
        }
    }
    items.push_back({K::Text, "Number of cycles:"});
    edit(std::size_t(Globals + 4 * n), 4);
    items.push_back({K::Radio, "no .IRF/.IPC output file", nullptr, &f.radio, 1});
    items.push_back({K::Radio, "Create .IRF file", nullptr, &f.radio, 2});
    items.push_back({K::Radio, "Create .IPC file", nullptr, &f.radio, 3});
    items.push_back({K::Ok, "OK"});
    items.push_back({K::Cancel, "Cancel"});
    items.push_back({K::Button, "Add peak(s)", nullptr, nullptr, Add_Peaks});
    items.push_back({K::Button, "Load IRF file", nullptr, nullptr, Load_Irf});

    // Until OK, typed values live only in f, so the other buttons discard them; the normalisation
    // done above stays in any case.
    const int pressed =
        seam::dialog_box(items, "Starting parameters for CWL data profile fitting procedure");
    if (pressed == seam::Dialog_Ok) {
        if (!read_back(f)) {
            // The read-back ends there, as before; the user is told which field stopped it.
            if (const auto caption = unread_caption(f, n))
                seam::message_box(*caption + ": a number is needed", "Curvista message:");
            return;
        }
        add_peaks_mode = load_irf_requested = false;
        cp::mode_peak_fit = true;
        // The index is checked against the size before sigma is read; the save happens only if the
        // last point has a nonzero sigma.
        if (cp::NPAT >= 1 && cp::NPAT <= cp::sigma.size() && cp::sigma(cp::NPAT))
            save_as_zolta_cwl_file();
    } else if (pressed == Add_Peaks) {
        // The background clicks are skipped. With three peaks, added_from is 4 and the counter 8,
        // so the next left click is number 9, the top of peak 4. added_from later tells the right
        // click which peaks still hold plain heights.
        add_peaks_mode = cp::mode_peak_fit = true;
        load_irf_requested = false;
        added_from = cp::nb_peaks + 1;
        fit_click_count = 2 * cp::nb_peaks + 2;
    } else if (pressed == Load_Irf) {
        // The request flag makes the caller's loop open this dialog again after the file has been
        // selected.
        load_irf_requested = true;
        add_peaks_mode = cp::mode_peak_fit = false;
        curvista_hooks::call("select_irf_file", fit_hooks().select_irf_file, "fit", 3);
    } else {
        // With all three flags off, the caller drops the peaks and ends its loop.
        cp::mode_peak_fit = add_peaks_mode = load_irf_requested = false;
    }
    exit_rules();
}

} // namespace curvista_fit

#include "plotter/files/xspace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/drawing/dialog_messages.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_gui_messages::Error_Message;
using lkrn_math_general::asind_sp;
using lkrn_math_general::sind_sp;
using lkrn_text::trim_right;

namespace {

constexpr char CR = '\r';
constexpr double Two_Pi = 6.283185307179586;
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr int File_Field = 1315, Lambda_Field = 1314, Dtt1_Field = 1316, Dtt2_Field = 1317;

constexpr std::array<std::string_view, 6> General = {"Lambda",    "Energy", "Temperature",
                                                     "Frequency", "Time",   "Distance"};

bool general(std::string_view v) {
    return std::find(General.begin(), General.end(), v) != General.end();
}

std::string refusal(std::string_view line1, std::string_view line2) {
    std::string m(line1);
    m += CR;
    m += line2;
    return m;
}

int point_count(const Diffraction_Pattern &p) {
    return std::clamp(p.npts, 0, static_cast<int>(p.x.size()));
}

void extents(Diffraction_Pattern &p) {
    constexpr float big = std::numeric_limits<float>::max();
    const int n = point_count(p);
    float xlo = big, xhi = -big, ylo = big, yhi = -big;
    for (int j = 0; j < n; ++j) {
        xlo = std::min(xlo, p.x[j]);
        xhi = std::max(xhi, p.x[j]);
    }
    for (int j = 0; j < std::min(n, static_cast<int>(p.y.size())); ++j) {
        ylo = std::min(ylo, p.y[j]);
        yhi = std::max(yhi, p.y[j]);
    }
    p.x_min = xlo;
    p.x_max = xhi;
    p.y_min = ylo;
    p.y_max = yhi;
}

template <class T> void reverse_first(std::vector<T> &v, int n) {
    if (static_cast<int>(v.size()) >= n)
        std::reverse(v.begin(), v.begin() + n);
}

void delete_region(Profile_Info &info, int k) {
    Error_Message("The excluded region No. " + lkrn_runtime::write_fmt("(i3)", {k + 1}) + " of" +
                  CR + std::string(trim_right(info.file_name)) + " contains an invalid value." +
                  CR + "This excluded region will be deleted");
    for (int r = k; r + 1 < info.nexcl; ++r) {
        info.excl_low[r] = info.excl_low[r + 1];
        info.excl_high[r] = info.excl_high[r + 1];
    }
    --info.nexcl;
}

// The common skeleton of every step: points, reversal of a decreasing map, extents,
// reflection positions, and the regions (low from the old high for a decreasing map).
template <class Map>
void convert(Diffraction_Pattern &p, Profile_Info &info, bool decreasing, Map map) {
    const int n = point_count(p);
    for (int j = 0; j < n; ++j)
        p.x[j] = map(p.x[j]);
    if (decreasing)
        Reverse_Profile_Points(p);
    extents(p);
    for (int r = 0; r < std::min(info.nref, static_cast<int>(info.position.size())); ++r)
        info.position[r] = map(info.position[r]);
    for (int k = 0; k < std::clamp(info.nexcl, 0, Max_Excluded_Regions); ++k) {
        const float lo = map(info.excl_low[k]), hi = map(info.excl_high[k]);
        info.excl_low[k] = decreasing ? hi : lo;
        info.excl_high[k] = decreasing ? lo : hi;
    }
}

float inverse(float v) {
    return 1.0f / v;
}

// Loads dialog 124 or 134 with the file name and the constants, shows it modal and reads
// the constants back, also after Cancel; true when OK closed it.
bool ask_constants(Diffraction_Pattern &p, const Profile_Info &info, bool tof) {
    const int dialog = tof ? Dtt_Dialog : Lambda_Dialog;
    w::WDialogLoad(dialog);
    w::WDialogPutString(File_Field, trim_right(info.file_name));
    w::WDialogFieldState(File_Field, w::ReadOnly);
    if (tof) {
        w::WDialogPutReal(Dtt1_Field, p.conversion[0]);
        w::WDialogPutReal(Dtt2_Field, p.conversion[1]);
    } else {
        w::WDialogPutReal(Lambda_Field, p.conversion[0]);
    }
    w::WDialogShow(-1, -1, 0, w::Modal);
    const int button = w::WInfoDialog(w::ExitButton);
    if (tof) {
        w::WDialogGetReal(Dtt1_Field, p.conversion[0]);
        w::WDialogGetReal(Dtt2_Field, p.conversion[1]);
    } else {
        w::WDialogGetReal(Lambda_Field, p.conversion[0]);
    }
    w::WDialogUnload(dialog);
    return button == Ok_Button;
}

// A 2theta or TOF profile joining a plot in d, q or s: its constant checked (one retry
// through the dialog), then converted through d.
void convert_on_load(Diffraction_Pattern &p, Profile_Info &info, std::string_view space, bool tof,
                     int &flag, std::string &message) {
    auto check = tof ? Check_Dtt1 : Check_Lambda;
    check(p, info, flag, message);
    if (flag != 0) {
        if (!ask_constants(p, info, tof)) {
            flag = -1;
            message = "Load profile cancelled";
            return;
        }
        check(p, info, flag, message);
        if (flag != 0)
            return;
    }
    if (tof)
        Convert_TOF_D(p, info);
    else
        Convert_2Theta_D(p, info);
    if (space == "q-space")
        Convert_D_Q(p, info);
    else if (space == "s-space")
        Convert_D_S(p, info);
    flag = 0;
}

// The decision for a plot in one of the seven diffraction x-spaces; an empty text accepts.
std::string diffraction_refusal(std::string_view space, std::string_view var) {
    struct Row {
        std::string_view space, var, line1, line2;
    };
    static constexpr std::string_view Merge = "It is not possible to merge different x-spaces";
    static constexpr std::string_view Not_Permitted = "conversion of xspace is not permitted";
    static constexpr std::array<Row, 10> Rows = {{
        {"2theta", "TOF", "Present space: 2theta, file in TOF,",
         "It is not possible to merge different scattering variables "},
        {"2theta", "mono", "Present Space: 2theta, file type Integrated Intensity,", Not_Permitted},
        {"TOF", "2theta", "Present space: TOF, file in 2theta,",
         "It is not possible to merge different scattering variables"},
        {"TOF", "mono", "Present space: TOF, file type Integrated Intensity,", Not_Permitted},
        {"mono", "2theta", "Present space: Integrated Intensity, file in 2theta,", Not_Permitted},
        {"mono", "TOF", "Present space: Integrated Intensity, file in TOF,", Not_Permitted},
        {"mono", "mono", "Present space: Integrated Intensity, file type Integrated Intensity,",
         "only one profile of type Integrated Intensity can be plotted at same time"},
        {"d-space", "mono", "Present space: d-spacing, file type Integrated Intensity,",
         "only a single Integrated Intensity type is allowed at the same time"},
        {"q-space", "mono", "Present Space: q-space, file type Integrated Intensity ,",
         "only one profile of type Integrated Intensity is allowed at same time"},
        {"s-space", "mono", "Present Space: s-space, file type Integrated Intensity,",
         "only one Integrated Intensity pattern is allowed at the same time"},
    }};
    for (const Row &r : Rows)
        if (r.space == space && r.var == var)
            return refusal(r.line1, r.line2);
    if (general(var)) {
        const std::string_view name = space == "mono"      ? "Integrated Intensity"
                                      : space == "d-space" ? "d-spacing"
                                                           : space;
        return refusal("Present Space: " + std::string(name) + ", file type: General Abcisa,",
                       Merge);
    }
    return {};
}

} // namespace

// ---- The check of a new profile ------------------------------------------------------

void Check_Profile_Xspace(Diffraction_Pattern &p, const Profile_Info &info, int &flag,
                          std::string &message, std::size_t length) {
    flag = -1;
    const std::string var(trim_right(p.scattering_variable));
    const std::string space(trim_right(Plot_State.xspace));
    const std::string unknown = "Unknown scattering variable: " + var;
    const bool diffraction = var == "2theta" || var == "TOF" || var == "mono";
    static constexpr std::array<std::string_view, 7> Spaces = {
        "----", "2theta", "TOF", "mono", "d-space", "q-space", "s-space"};
    const auto done = [&] { message = message.substr(0, std::min(length, message.size())); };

    if (std::find(Spaces.begin(), Spaces.end(), space) == Spaces.end() && !general(space)) {
        message = "Curvista in unknown X-space ";
        return done();
    }
    if (space == "----") {
        if (diffraction) {
            Set_Axis_Labels(var);
        } else if (general(var)) {
            const std::string legend(trim_right(p.legend_x));
            Set_Axis_Labels(var, std::nullopt,
                            legend.empty() ? std::nullopt : std::optional<std::string>(legend));
        } else {
            message = unknown;
            return done();
        }
        flag = 0;
        message = "noerror";
        return done();
    }
    if (general(space)) {
        const std::string m = "It is not possible to merge different x-spaces";
        if (var == space) {
            flag = 0;
            message = "noerror";
        } else if (var == "2theta") {
            message = refusal("Present space: " + space + ", file in 2Theta,", m);
        } else if (var == "TOF") {
            message = refusal("Present space: " + space + ", file in TOF,", m);
        } else if (var == "mono") {
            message = refusal("Present Space: " + space + ", file type Integrated Intensity ", m);
        } else if (general(var)) {
            message = refusal("Present Space: " + space + ", file type General Abcisa ", m);
        } else {
            message = unknown;
        }
        return done();
    }
    if (!diffraction && !general(var)) {
        message = unknown;
        return done();
    }
    const bool reduced = space == "d-space" || space == "q-space" || space == "s-space";
    if (reduced && (var == "2theta" || var == "TOF")) {
        convert_on_load(p, const_cast<Profile_Info &>(info), space, var == "TOF", flag, message);
        return done();
    }
    const std::string why = diffraction_refusal(space, var);
    if (why.empty()) {
        flag = 0;
        message = "noerror";
    } else {
        message = why;
    }
    done();
}

void Check_Lambda(const Diffraction_Pattern &p, const Profile_Info &info, int &status,
                  std::string &message) {
    // A wavelength that is not a number passes, as every test below is "not above 0".
    if (!(p.conversion[0] <= 0)) {
        status = 0;
        return;
    }
    status = -1;
    message = "lambda<=0 - Value incorrect for " + std::string(trim_right(info.file_name)) + CR +
              "Operation cancelled.";
}

void Check_Dtt1(const Diffraction_Pattern &p, const Profile_Info &info, int &status,
                std::string &message) {
    if (!(p.conversion[0] <= 0)) {
        status = 0;
        return;
    }
    status = -1;
    message = "vtt1 <= 0 - Value incorrect for " + std::string(trim_right(info.file_name)) + CR +
              "Operation cancelled.";
}

// ---- Converters ------------------------------------------------------------------------

void Reverse_Profile_Points(Diffraction_Pattern &p) {
    // Every per-point list follows the points, so variances and background stay with them.
    const int n = point_count(p);
    reverse_first(p.x, n);
    reverse_first(p.y, n);
    reverse_first(p.sigma, n);
    reverse_first(p.status, n);
    reverse_first(p.calculated, n);
    reverse_first(p.background, n);
    reverse_first(p.contributions, n);
}

void Convert_2Theta_D(Diffraction_Pattern &p, Profile_Info &info) {
    const float lambda = p.conversion[0];
    const auto d_of = [lambda](float v) { return lambda / (2.0f * sind_sp(0.5f * v)); };
    const int n = point_count(p);
    // Downwards, so that a point of no angle takes the d just given to the one after it;
    // the last point has none after it and gets 0.
    for (int j = n - 1; j >= 0; --j) {
        if (p.x[j] > 0)
            p.x[j] = d_of(p.x[j]);
        else
            p.x[j] = j + 1 < n ? p.x[j + 1] : 0.0f;
    }
    Reverse_Profile_Points(p);
    extents(p);
    // A reflection at no angle would have an infinite d: 0 lies outside every window.
    for (int r = 0; r < std::min(info.nref, static_cast<int>(info.position.size())); ++r)
        info.position[r] = info.position[r] > 0 ? d_of(info.position[r]) : 0.0f;
    for (int k = std::clamp(info.nexcl, 0, Max_Excluded_Regions) - 1; k >= 0; --k) {
        if (info.excl_low[k] <= 0 || info.excl_high[k] <= 0) {
            delete_region(info, k);
            continue;
        }
        const float lo = d_of(info.excl_high[k]), hi = d_of(info.excl_low[k]);
        info.excl_low[k] = lo;
        info.excl_high[k] = hi;
    }
}

void Convert_D_2Theta(Diffraction_Pattern &p, Profile_Info &info) {
    const float lambda = p.conversion[0];
    convert(p, info, true, [lambda](float v) { return 2.0f * asind_sp(lambda / (2.0f * v)); });
}

float Tof_To_D(float t, float dtt1, float dtt2) {
    constexpr float eps = 1.0E-6f;
    if (std::abs(dtt2) <= eps)
        return t / dtt1;
    // A small a is no reason for the straight line: with dtt2/dtt1^2 near 1e-9 (a real
    // instrument) it moves d by 1e-5 of itself, while the root below stays exact.
    const float a = (dtt2 / dtt1) / dtt1;
    if (a == 0)
        return t / dtt1;
    const float c = -t;
    const float disc = 1.0f - 4.0f * a * c;
    // No real root: the vertex keeps the value finite and the points in order.
    if (disc < 0)
        return -dtt1 / (2.0f * dtt2);
    const float s = std::sqrt(disc);
    float r1 = (s - 1.0f) / (2.0f * a), r2 = (-1.0f - s) / (2.0f * a);
    if (std::abs(r1) > std::abs(r2))
        r2 = (c / a) / r1;
    else
        r1 = (c / a) / r2;
    const float u = r1 > 0 ? r1 : r2;
    return u / dtt1;
}

void Convert_TOF_D(Diffraction_Pattern &p, Profile_Info &info) {
    const float dtt1 = p.conversion[0], dtt2 = p.conversion[1];
    const auto d_of = [dtt1, dtt2](float t) { return Tof_To_D(t, dtt1, dtt2); };
    const int nexcl = std::clamp(info.nexcl, 0, Max_Excluded_Regions);
    info.nexcl = 0; // the regions are walked below, with their deletions
    convert(p, info, false, d_of);
    info.nexcl = nexcl;
    for (int k = nexcl - 1; k >= 0; --k) {
        if (info.excl_low[k] <= 0 || info.excl_high[k] <= 0) {
            delete_region(info, k);
            continue;
        }
        info.excl_low[k] = d_of(info.excl_low[k]);
        info.excl_high[k] = d_of(info.excl_high[k]);
    }
}

void Convert_D_TOF(Diffraction_Pattern &p, Profile_Info &info) {
    const float dtt1 = p.conversion[0], dtt2 = p.conversion[1];
    convert(p, info, false, [dtt1, dtt2](float d) { return d * (dtt2 * d + dtt1); });
}

void Convert_D_S(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, inverse);
}
void Convert_S_D(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, inverse);
}

namespace {
float two_pi_over(float v) {
    return static_cast<float>(Two_Pi / static_cast<double>(v));
}
} // namespace

void Convert_D_Q(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, two_pi_over);
}
void Convert_Q_D(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, true, two_pi_over);
}
void Convert_S_Q(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, false,
            [](float v) { return static_cast<float>(static_cast<double>(v) * Two_Pi); });
}
void Convert_Q_S(Diffraction_Pattern &p, Profile_Info &info) {
    convert(p, info, false,
            [](float v) { return static_cast<float>(static_cast<double>(v) / Two_Pi); });
}

// ---- Legends and menu states -----------------------------------------------------------

void Set_Axis_Labels(const std::string &xspace, std::optional<std::string> marker,
                     std::optional<std::string> legend) {
    struct Row {
        std::string_view space;
        int ticked;
        std::string_view x_legend, y_legend;
        std::array<int, 4> enabled;
    };
    static constexpr std::string_view Counts = "Intensity (arb. units)";
    static constexpr std::array<Row, 12> Rows = {{
        {"2theta", 40042, "2theta (deg)", Counts, {40087, 40017, 40089, 40081}},
        {"TOF", 40043, "TOF (µsec)", Counts, {40088, 40017, 40089, 40081}},
        {"mono", 0, "sin(theta)/lambda", "Fcalc. - Fobs.", {}},
        {"d-space", 40017, "d-spacing (Å)", Counts, {40017, 40089, 40081, 0}},
        {"q-space", 40089, "Q (Å-1)", Counts, {40017, 40089, 40081, 0}},
        {"s-space", 40081, "s (Å-1)", Counts, {40017, 40089, 40081, 0}},
        {"Lambda", 0, "Lambda", "F(Lambda)", {}},
        {"Energy", 0, "Energy", "F(Energy).", {}},
        {"Frequency", 0, "Frequency", "F(Frequency)", {}},
        {"Temperature", 0, "Temperature", "F(Temperature)", {}},
        {"Time", 0, "Time", "F(time)", {}},
        {"Distance", 0, "Distance(R) (Angstroms)", "G(R)", {}},
    }};
    auto &s = Plot_State;
    s.xspace = std::string(trim_right(xspace));
    for (int item : {40042, 40043})
        w::WMenuSetState(item, w::ItemChecked, 0);
    for (int item : {40017, 40089, 40081}) {
        w::WMenuSetState(item, w::ItemEnabled, 0);
        w::WMenuSetState(item, w::ItemChecked, 0);
    }
    for (int item : {40087, 40088})
        w::WMenuSetState(item, w::ItemEnabled, 0);
    for (const Row &r : Rows) {
        if (r.space != s.xspace)
            continue;
        if (r.ticked != 0)
            w::WMenuSetState(r.ticked, w::ItemChecked, 1);
        s.XLegend = std::string(r.x_legend);
        if (legend)
            s.XLegend = std::string(trim_right(*legend)).substr(0, 30);
        s.YLegend = std::string(r.y_legend);
        if (r.space == "Distance" && marker)
            s.YLegend = "G(R) x 1000";
        for (int item : r.enabled)
            if (item != 0)
                w::WMenuSetState(item, w::ItemEnabled, 1);
        return;
    }
}

// ---- The conversion of all profiles ----------------------------------------------------

namespace {

struct Constant_Grid {
    int dialog;
    const char *caption;
    int grid;
    std::array<const char *, 3> headings;
    std::array<int, 2> fields; // 0: none
    std::array<const char *, 2> labels;
    std::array<const char *, 2> formats;
    std::array<float, 2> initial;
    const char *failure;
};

constexpr int Set_All = 1328;

constexpr Constant_Grid Lambda_Grid = {Lambda_Grid_Dialog,
                                       "Convert Xspace",
                                       1305,
                                       {"Filename", "Lambda 1", "Lambda 2"},
                                       {1327, 0},
                                       {"Set wavelength", ""},
                                       {"(f12.4)", ""},
                                       {0.0f, 0.0f},
                                       "Invalid value of wavelength found in:"};
constexpr Constant_Grid Dtt_Grid = {Dtt_Grid_Dialog,
                                    "Convert Xspace from TOF",
                                    1318,
                                    {"Filename", "dtt1", "dtt2"},
                                    {1306, 1307},
                                    {"dtt1", "dtt2"},
                                    {"(f8.2)", "(f8.4)"},
                                    {0.0f, 0.0f},
                                    "Invalid values of ddt1/dtt2 found for:"};

bool invalid_constant(const Diffraction_Pattern &p) {
    return p.conversion[0] <= 0;
}

// The grid of every profile's constants until OK (stored, true) or Cancel (false).
bool run_grid(const Constant_Grid &g) {
    auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(g.dialog);
    w::WGridRows(g.grid, n);
    w::WGridState(g.grid, 1, w::ReadOnly);
    if (g.fields[1] == 0)
        w::WGridState(g.grid, 3, w::ReadOnly); // the second wavelength converts nothing
    for (int k = 0; k < 2; ++k)
        if (g.fields[k] != 0)
            w::WDialogPutReal(g.fields[k], g.initial[k], g.formats[k]);
    for (int i = 1; i <= n; ++i) {
        const auto &p = l.Profiles[i - 1];
        w::WGridLabelRow(g.grid, i, lkrn_runtime::write_fmt("(i4)", {i}));
        w::WGridPutCellString(g.grid, 1, i, trim_right(l.ProfileInfos[i - 1].file_name));
        w::WGridPutCellReal(g.grid, 2, i, p.conversion[0]);
        w::WGridPutCellReal(g.grid, 3, i, p.conversion[1]);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    bool ok = false;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(g.dialog, itype, m);
        if (itype == w::CloseRequest)
            break;
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Set_All) {
            w::WDialogSelect(g.dialog);
            for (int k = 0; k < 2; ++k) {
                if (g.fields[k] == 0)
                    continue;
                float v = 0;
                w::WDialogGetReal(g.fields[k], v);
                for (int i = 1; i <= n; ++i)
                    w::WGridPutCellReal(g.grid, k + 2, i, v);
            }
            continue;
        }
        if (m.value1 == Ok_Button) {
            for (int i = 1; i <= n; ++i) {
                auto &p = l.Profiles[i - 1];
                w::WGridGetCellReal(g.grid, 2, i, p.conversion[0]);
                w::WGridGetCellReal(g.grid, 3, i, p.conversion[1]);
            }
            ok = true;
            break;
        }
        if (m.value1 == Cancel_Button)
            break;
    }
    w::WDialogUnload(g.dialog);
    return ok;
}

void check_all(const Constant_Grid &g, int &status, std::string &message) {
    const auto &l = Profile_List;
    status = 0;
    const auto first = l.Profiles.begin(), last = first + l.nperfiles;
    if (std::none_of(first, last, invalid_constant))
        return;
    if (!run_grid(g)) {
        status = -1;
        message = "Conversion of xspace cancelled";
        return;
    }
    message = std::string(g.failure) + CR;
    for (int i = 0; i < l.nperfiles; ++i) {
        if (!invalid_constant(l.Profiles[i]))
            continue;
        status = -1;
        message += std::string(trim_right(l.ProfileInfos[i].file_name)) + CR;
    }
}

using Step = void (*)(Diffraction_Pattern &, Profile_Info &);

} // namespace

void Check_All_Lambdas(int &status, std::string &message) {
    check_all(Lambda_Grid, status, message);
}
void Check_All_Dtt1(int &status, std::string &message) {
    check_all(Dtt_Grid, status, message);
}
void Xspace_Wavelength_Grid(bool &error) {
    error = !run_grid(Lambda_Grid);
}
void Xspace_Dtt_Grid(bool &error) {
    error = !run_grid(Dtt_Grid);
}

void Convert_Xspace(const std::string &target_text, bool &error, std::string &message) {
    static constexpr std::array<std::string_view, 5> Targets = {"2theta", "TOF", "d-space",
                                                                "q-space", "s-space"};
    // Steps of each cell, current x-space by target; the empty cells are refusals.
    static constexpr std::array<std::array<std::array<Step, 2>, 5>, 5> Steps = {{
        {{{},
          {},
          {Convert_2Theta_D, nullptr},
          {Convert_2Theta_D, Convert_D_Q},
          {Convert_2Theta_D, Convert_D_S}}},
        {{{},
          {},
          {Convert_TOF_D, nullptr},
          {Convert_TOF_D, Convert_D_Q},
          {Convert_TOF_D, Convert_D_S}}},
        {{{Convert_D_2Theta, nullptr},
          {Convert_D_TOF, nullptr},
          {},
          {Convert_D_Q, nullptr},
          {Convert_D_S, nullptr}}},
        {{{Convert_Q_D, Convert_D_2Theta},
          {Convert_Q_D, Convert_D_TOF},
          {Convert_Q_D, nullptr},
          {},
          {Convert_Q_S, nullptr}}},
        {{{Convert_S_D, Convert_D_2Theta},
          {Convert_S_D, Convert_D_TOF},
          {Convert_S_D, nullptr},
          {Convert_S_Q, nullptr},
          {}}},
    }};
    auto &l = Profile_List;
    error = true;
    const std::string target(trim_right(target_text));
    const std::string current(trim_right(Plot_State.xspace));
    if (target == current) {
        message = "Same xspace...";
        return;
    }
    const auto t = std::find(Targets.begin(), Targets.end(), target);
    if (t == Targets.end()) {
        message = "Unknown Xspace target";
        return;
    }
    const int col = static_cast<int>(t - Targets.begin());
    if (col <= 1 && Plot_State.MixedScatVar) {
        message = std::string("Profiles with diferent scat_var were loaded.") + CR +
                  "Unable to converter xspace to scar_var of origin.";
        return;
    }
    const auto c = std::find(Targets.begin(), Targets.end(), current);
    if (c == Targets.end()) {
        if (current == "mono")
            message = col == 4 ? "Conversion not posible" : "Conversion not possible";
        else
            message =
                (col == 3 ? "Curvista in unknown xspace  : " : "Curvista in unknown xspace : ") +
                current;
        return;
    }
    const int row = static_cast<int>(c - Targets.begin());
    const auto &cell = Steps[row][col];
    if (cell[0] == nullptr) {
        message = row == 0 ? "Fault in Curvista: Impossible to convert 2theta -> TOF"
                           : "Fault in Curvista: Impossible to convert TOF -> 2theta";
        return;
    }
    if (row <= 1) {
        int status = 0;
        (row == 0 ? Check_All_Lambdas : Check_All_Dtt1)(status, message);
        if (status & 1)
            return;
    }
    for (int i = 0; i < l.nperfiles; ++i)
        for (Step step : cell)
            if (step)
                step(l.Profiles[i], l.ProfileInfos[i]);
    Set_Axis_Labels(target);
    error = false;
}

// ---- Dialog resources ------------------------------------------------------------------

void Register_Xspace_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource lambda;
    lambda.number = Lambda_Dialog;
    lambda.caption = "Set lambda to...";
    lambda.fields = {{File_Field, K::String, ""},
                     {Lambda_Field + 100, K::Label, "Lambda :"},
                     {Lambda_Field, K::Real, ""},
                     {Ok_Button, K::Push_Button, "OK"},
                     {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(lambda);

    kit::Dialog_Resource dtt;
    dtt.number = Dtt_Dialog;
    dtt.caption = "Set dtt1/dtt2 to...";
    dtt.fields = {{File_Field, K::String, ""},
                  {Dtt1_Field + 100, K::Label, "dtt1 :"},
                  {Dtt1_Field, K::Real, ""},
                  {Dtt2_Field + 100, K::Label, "dtt2 :"},
                  {Dtt2_Field, K::Real, ""},
                  {Ok_Button, K::Push_Button, "OK"},
                  {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(dtt);

    for (const Constant_Grid *g : {&Lambda_Grid, &Dtt_Grid}) {
        kit::Dialog_Resource r;
        r.number = g->dialog;
        r.caption = g->caption;
        r.fields = {{g->grid, K::Grid, ""}};
        for (int k = 0; k < 2; ++k) {
            if (g->fields[k] == 0)
                continue;
            r.fields.push_back({g->fields[k] + 100, K::Label, g->labels[k]});
            r.fields.push_back({g->fields[k], K::Real, ""});
            r.companion.formats.push_back({g->fields[k], g->formats[k]});
        }
        r.fields.push_back({Set_All, K::Push_Button, "Set all"});
        r.fields.push_back({Ok_Button, K::Push_Button, "OK"});
        r.fields.push_back({Cancel_Button, K::Push_Button, "Cancel"});
        const bool lambda_grid = g == &Lambda_Grid;
        const char *format = lambda_grid ? "(f10.4)" : "";
        r.companion.grids = {{g->grid,
                              Max_Profiles,
                              {{K::String, 30, g->headings[0], ""},
                               {K::Real, 12, g->headings[1], format},
                               {K::Real, 12, g->headings[2], format}},
                              4,
                              {}}};
        kit::register_dialog(r);
    }
}

} // namespace lkrn_plotter

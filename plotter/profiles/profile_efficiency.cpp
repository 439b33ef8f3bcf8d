#include "plotter/profiles/profile_efficiency.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/math_gen.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_engine.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using lkrn_text::trim;

namespace {

constexpr int Multiply_Dialog = 159, Multiply_Grid = 1527;
constexpr int Select_All = 1332, Deselect_All = 1333, Set_Shift = 1528, Set_Multiplier = 1529,
              Shift_Field = 1530, Multiplier_Field = 1531, Normalize = 1665, Normalize_Field = 1666,
              Apply = 1532, Close = 1533, Save = 1534;

// The extents after a change of the intensities.
void recompute_y_range(Diffraction_Pattern &p) {
    if (p.y.empty())
        return;
    const auto [lo, hi] = std::minmax_element(p.y.begin(), p.y.end());
    p.y_min = *lo;
    p.y_max = *hi;
}

// The variances (or standard deviations, as the record holds them) of intensities multiplied
// by g.
void scale_sigma(Diffraction_Pattern &p, std::size_t k, float g) {
    if (k < p.sigma.size())
        p.sigma[k] = p.sigma_is_variance ? g * g * p.sigma[k] : std::fabs(g) * p.sigma[k];
}

// Apply of dialog 159: false when no row is ticked.
bool apply_grid(int n) {
    auto &l = Profile_List;
    std::vector<int> ticked(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i)
        w::WGridGetCellCheckBox(Multiply_Grid, 2, i, ticked[static_cast<std::size_t>(i - 1)]);
    if (std::none_of(ticked.begin(), ticked.end(), [](int t) { return t != 0; }))
        return false;
    for (int i = 1; i <= n && i <= l.nperfiles; ++i) {
        if (ticked[static_cast<std::size_t>(i - 1)] == 0)
            continue;
        float e = 0, g = 1;
        w::WGridGetCellReal(Multiply_Grid, 3, i, e);
        w::WGridGetCellReal(Multiply_Grid, 4, i, g);
        auto &p = l.Profiles[static_cast<std::size_t>(i - 1)];
        for (auto &x : p.x)
            x += e;
        for (std::size_t k = 0; k < p.y.size(); ++k) {
            p.y[k] *= g;
            scale_sigma(p, k, g);
        }
        p.y_min *= g;
        p.y_max *= g;
        Cumulative_X_Shift[static_cast<std::size_t>(i - 1)] += e;
        Cumulative_Y_Multiplier[static_cast<std::size_t>(i - 1)] *= g;
    }
    return true;
}

void save_cumulative(int n) {
    std::vector<Efficiency_Record> records;
    for (int i = 1; i <= n && i <= Max_Profiles; ++i)
        records.push_back({i, Cumulative_X_Shift[static_cast<std::size_t>(i - 1)],
                           1.0f / Cumulative_Y_Multiplier[static_cast<std::size_t>(i - 1)]});
    if (!Write_Efficiency_File(records))
        lkrn_gui_messages::Error_Message(Efficiency_Write_Failed);
}

} // namespace

bool Write_Efficiency_File(std::span<const Efficiency_Record> records) {
    std::string text;
    for (const auto &r : records) {
        rt::write_fmt_append(text, "(i5,2f14.5)", {r.j, r.a, r.b});
        text += '\n';
    }
    return rt::replace_file_text(Efficiency_File_Name, text) == 0;
}

bool Read_Efficiency_File(const std::string &name, int max_records,
                          std::vector<Efficiency_Record> &records) {
    records.clear();
    rt::Open_Options read_only;
    read_only.status = rt::Status::Old;
    read_only.action = rt::Action::Read;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, name, read_only) != 0)
        return false;
    for (int i = 0; i < max_records; ++i) {
        Efficiency_Record r;
        if (rt::read_list_unit(unit, {r.j, r.a, r.b}) != 0)
            break;
        records.push_back(r);
    }
    rt::close_unit(unit);
    return true;
}

void Efficiency_Correction(bool &error, std::string &message) {
    auto &l = Profile_List;
    error = false;
    int N = 0;
    for (int i = 0; i < l.nperfiles; ++i)
        N = std::max(N, static_cast<int>(l.Profiles[static_cast<std::size_t>(i)].y.size()));
    if (l.nperfiles > 0 && N == 0) {
        error = true;
        message = "ERROR zero points in profiles!";
        return;
    }
    std::string name;
    w::WSelectFile("Input Efficiency File |*.eff;*.xy|", w::LoadDialog, name,
                   "Select Eff files to open");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    std::vector<Efficiency_Record> records;
    if (!Read_Efficiency_File(name, N, records)) {
        error = true;
        message = "ERROR opening the file " + std::string(trim(name));
        return;
    }
    std::vector<float> shift(static_cast<std::size_t>(N), 0.0f),
        eff(static_cast<std::size_t>(N), 1.0f);
    // A record for a point the profiles do not have cannot be stored: it is passed over.
    for (const auto &r : records)
        if (r.j >= 1 && r.j <= N) {
            shift[static_cast<std::size_t>(r.j - 1)] = r.a;
            eff[static_cast<std::size_t>(r.j - 1)] = r.b;
        }
    for (auto &e : eff)
        if (!(e >= 1.0e-4f))
            e = 1.0f;
    for (int i = 0; i < l.nperfiles; ++i) {
        auto &p = l.Profiles[static_cast<std::size_t>(i)];
        const std::size_t n = std::min(p.y.size(), p.x.size());
        for (std::size_t k = 0; k < n; ++k) {
            p.x[k] += shift[k];
            p.y[k] /= eff[k];
            scale_sigma(p, k, 1.0f / eff[k]);
        }
        recompute_y_range(p);
    }
}

void Multiply_Y_Shift_X_Dialog(bool &error, std::string &message) {
    const auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(Multiply_Dialog);
    w::WGridRows(Multiply_Grid, n);
    for (int i = 1; i <= n; ++i) {
        w::WGridLabelRow(Multiply_Grid, i, rt::write_fmt("(i4)", {i}));
        w::WGridPutCellString(Multiply_Grid, 1, i,
                              trim(l.ProfileInfos[static_cast<std::size_t>(i - 1)].file_name));
        w::WGridPutCellCheckBox(Multiply_Grid, 2, i, 0);
        w::WGridPutCellReal(Multiply_Grid, 3, i, 0.0f);
        w::WGridPutCellReal(Multiply_Grid, 4, i, 1.0f);
    }
    w::WDialogShow(-1, -1, 0, w::Modeless);
    error = false;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Multiply_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Close)) {
            error = true;
            message = "Cancelled";
            break;
        }
        if (itype != w::PushButton)
            continue;
        w::WDialogSelect(Multiply_Dialog);
        const int rows = std::min(n, Profile_List.nperfiles);
        if (m.value1 == Select_All || m.value1 == Deselect_All) {
            for (int i = 1; i <= n; ++i)
                w::WGridPutCellCheckBox(Multiply_Grid, 2, i, m.value1 == Select_All ? 1 : 0);
        } else if (m.value1 == Set_Shift || m.value1 == Set_Multiplier) {
            float v = 0;
            w::WDialogGetReal(m.value1 == Set_Shift ? Shift_Field : Multiplier_Field, v);
            for (int i = 1; i <= rows; ++i)
                w::WGridPutCellReal(Multiply_Grid, m.value1 == Set_Shift ? 3 : 4, i, v);
        } else if (m.value1 == Normalize) {
            float v = 0;
            w::WDialogGetReal(Normalize_Field, v);
            for (int i = 1; i <= rows; ++i)
                w::WGridPutCellReal(
                    Multiply_Grid, 4, i,
                    v / Profile_List.Profiles[static_cast<std::size_t>(i - 1)].y_max);
        } else if (m.value1 == Apply) {
            error = false;
            if (!apply_grid(n)) {
                error = true;
                message = "ERROR: No profile selected to multiply";
                break;
            }
            Plot_Draw();
        } else if (m.value1 == Save) {
            save_cumulative(n);
        }
    }
    w::WDialogUnload(Multiply_Dialog);
}

void Register_Efficiency_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource d;
    d.number = Multiply_Dialog;
    d.caption = "Multiply Y / Shift X";
    d.fields = {
        {Multiply_Grid, K::Grid, ""},
        {Select_All, K::Push_Button, "Selec. All"},
        {Deselect_All, K::Push_Button, "Deselec. All"},
        {Shift_Field, K::Real, "0.0000"},
        {Set_Shift, K::Push_Button, "Set X-Shift"},
        {Multiplier_Field, K::Real, "1.0000"},
        {Set_Multiplier, K::Push_Button, "Set Y-Multiplier"},
        {Normalize_Field, K::Real, "0.0000"},
        {Normalize, K::Push_Button, "Set Y-Multipliers to normalize maxima to the given value"},
        {Apply, K::Push_Button, "Apply"},
        {Save, K::Push_Button, "Save Shifts/Mult"},
        {Close, K::Push_Button, "Close"}};
    d.companion.grids = {{Multiply_Grid,
                          Max_Profiles,
                          {{K::String, 30, "File name", ""},
                           {K::Check_Box, 4, "Use", ""},
                           {K::Real, 10, "X shift", ""},
                           {K::Real, 12, "Y multiplier", ""}},
                          4,
                          {}}};
    d.companion.rows = {{{Shift_Field, Set_Shift}},
                        {{Multiplier_Field, Set_Multiplier}},
                        {{Normalize_Field, Normalize}}};
    kit::register_dialog(d);
}

} // namespace lkrn_plotter

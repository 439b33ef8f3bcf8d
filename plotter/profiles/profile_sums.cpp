#include "plotter/profiles/profile_sums.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/drawing/plot_canvas.h"
#include "plotter/state/plot_state.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using lkrn_text::trim;

namespace {

constexpr int Sum_Dialog = 141, Sum_Grid = 1331, Sum_Label = 1338, Select_All = 1332,
              Deselect_All = 1333;
constexpr int Difference_Dialog = 139, List_A = 1226, List_B = 1227, Label_A = 1228, Label_B = 1229;
constexpr int Ok_Button = 1, Cancel_Button = 2;

bool refinement_kind(const Profile_Info &info) {
    const auto kind = trim(info.kind);
    return kind == "PRF" || kind == "MONO";
}

int point_count(const Diffraction_Pattern &p) {
    return static_cast<int>(p.x.size());
}

// Exactly the same positions; a NaN matches nothing.
bool same_positions(const Diffraction_Pattern &a, const Diffraction_Pattern &b) {
    for (std::size_t j = 0; j < a.x.size(); ++j)
        if (!(a.x[j] == b.x[j]))
            return false;
    return true;
}

float variance_at(const Diffraction_Pattern &p, std::size_t j) {
    if (j >= p.sigma.size())
        return 0;
    return p.sigma_is_variance ? p.sigma[j] : p.sigma[j] * p.sigma[j];
}

// The slot after the last profile, filled with a full copy of profile source (1-based);
// 0 when the list is full.
int append_copy_of(int source) {
    auto &l = Profile_List;
    if (l.nperfiles >= Max_Profiles)
        return 0;
    const int n = l.nperfiles;
    Clear_Profile(l.Profiles[n]);
    Clear_Profile_Info(l.ProfileInfos[n]);
    Copy_Profile(l.Profiles[source - 1], l.Profiles[n]);
    Copy_Profile_Info(l.ProfileInfos[source - 1], l.ProfileInfos[n]);
    // Its calculated curve is no longer that of these intensities.
    l.ProfileIsRietveld[n] = false;
    l.ProfileVisible[n] = true;
    l.nperfiles = n + 1;
    return n + 1;
}

// The new profile's y and variances from the sums, then its range and names.
void finish(int slot, std::span<const float> y, std::span<const double> variance, const char *kind,
            const std::string &title, const char *file_name) {
    auto &p = Profile_List.Profiles[slot - 1];
    auto &info = Profile_List.ProfileInfos[slot - 1];
    std::copy_n(y.begin(), std::min(y.size(), p.y.size()), p.y.begin());
    for (std::size_t j = 0; j < p.sigma.size() && j < variance.size(); ++j)
        p.sigma[j] = static_cast<float>(p.sigma_is_variance ? variance[j] : std::sqrt(variance[j]));
    p.y_min = std::numeric_limits<float>::max();
    p.y_max = -std::numeric_limits<float>::max();
    for (float v : p.y) {
        p.y_min = std::min(p.y_min, v);
        p.y_max = std::max(p.y_max, v);
    }
    info.kind = kind;
    p.title = title.substr(0, 180);
    info.file_name = file_name;
}

} // namespace

void Sum_Profiles_Of(const std::vector<int> &chosen, int mode, bool &error, std::string &message) {
    const auto &l = Profile_List;
    error = true;
    const int k = static_cast<int>(chosen.size());
    if (k == 0) {
        message = "ERROR: No profile selected to make sum/average";
        return;
    }
    if (k == 1) {
        message = "ERROR: Only one profile selected to make sum/average";
        return;
    }
    const auto &first = l.Profiles[chosen[0] - 1];
    for (int j = 1; j < k; ++j)
        if (point_count(l.Profiles[chosen[j] - 1]) != point_count(first)) {
            message = "ERROR: The X step size of selected profiles are not equal";
            return;
        }
    for (int j = 1; j < k; ++j)
        if (!same_positions(first, l.Profiles[chosen[j] - 1])) {
            message = "ERROR: The points of selected profiles are at different positions ";
            return;
        }
    const std::size_t n = first.y.size();
    std::vector<float> y(first.y.begin(), first.y.end());
    std::vector<double> variance(n);
    for (std::size_t p = 0; p < n; ++p)
        variance[p] = variance_at(first, p);
    for (int j = 1; j < k; ++j) {
        const auto &q = l.Profiles[chosen[j] - 1];
        for (std::size_t p = 0; p < n && p < q.y.size(); ++p) {
            y[p] += q.y[p];
            variance[p] += variance_at(q, p);
        }
    }
    // The variance of a mean of k is that of the sum over k squared.
    if (mode == 1)
        for (std::size_t p = 0; p < n; ++p) {
            y[p] /= static_cast<float>(k);
            variance[p] /= static_cast<double>(k) * k;
        }
    const int slot = append_copy_of(chosen[0]);
    if (slot == 0) {
        message = Max_Profiles_Message;
        return;
    }
    if (mode == 1)
        finish(slot, y, variance, "AVER", "Average of profiles ", "<Average>");
    else
        finish(slot, y, variance, "SUMM", "Summation of profiles ", "<summation>");
    error = false;
    message.clear();
}

void Difference_Of(int a, int b, bool &error, std::string &message) {
    const auto &l = Profile_List;
    error = true;
    const auto &pa = l.Profiles[a - 1], &pb = l.Profiles[b - 1];
    if (refinement_kind(l.ProfileInfos[a - 1]) || refinement_kind(l.ProfileInfos[b - 1])) {
        message = "Difference operation in PRF file is not permitted";
        return;
    }
    if (point_count(pa) != point_count(pb)) {
        message = "Size of selected profiles must be the same";
        return;
    }
    if (!same_positions(pa, pb)) {
        message = "X arrays of each profiles are diferents";
        return;
    }
    const std::size_t n = pa.y.size();
    std::vector<float> y(n);
    std::vector<double> variance(n);
    for (std::size_t p = 0; p < n; ++p) {
        y[p] = pa.y[p] - (p < pb.y.size() ? pb.y[p] : 0.0f);
        variance[p] = static_cast<double>(variance_at(pa, p)) + variance_at(pb, p);
    }
    const std::string title =
        "Difference of profiles: " + std::string(trim(l.ProfileInfos[a - 1].file_name)) + " - " +
        std::string(trim(l.ProfileInfos[b - 1].file_name));
    const int slot = append_copy_of(a);
    if (slot == 0) {
        message = Max_Profiles_Message;
        return;
    }
    finish(slot, y, variance, "DIFF", title, "<difference>");
    error = false;
    message.clear();
}

void Sum_Average_Profiles(int mode, bool &error, std::string &message) {
    const auto &l = Profile_List;
    const int n = l.nperfiles;
    w::WDialogLoad(Sum_Dialog);
    w::WDialogPutString(Sum_Label, mode == 1 ? "Average of profiles" : "Sum of profiles");
    w::WGridRows(Sum_Grid, n);
    for (int i = 1; i <= n; ++i) {
        const auto &info = l.ProfileInfos[i - 1];
        w::WGridLabelRow(Sum_Grid, i, lkrn_runtime::write_fmt("(i4)", {i}));
        w::WGridPutCellString(Sum_Grid, 1, i, trim(info.file_name));
        w::WGridPutCellString(Sum_Grid, 2, i, trim(info.kind));
        w::WGridPutCellInteger(Sum_Grid, 3, i, point_count(l.Profiles[i - 1]));
        w::WGridPutCellCheckBox(Sum_Grid, 4, i, 0);
        if (refinement_kind(info))
            w::WGridStateCell(Sum_Grid, 4, i, w::ReadOnly);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Sum_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button)) {
            error = true;
            message = "Cancelled";
            w::WDialogUnload(Sum_Dialog);
            return;
        }
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Deselect_All || m.value1 == Select_All) {
            for (int i = 1; i <= n; ++i)
                if (m.value1 == Deselect_All || !refinement_kind(l.ProfileInfos[i - 1]))
                    w::WGridPutCellCheckBox(Sum_Grid, 4, i, m.value1 == Select_All ? 1 : 0);
        } else if (m.value1 == Ok_Button) {
            break;
        }
    }
    std::vector<int> chosen;
    for (int i = 1; i <= n; ++i) {
        int ticked = 0;
        w::WGridGetCellCheckBox(Sum_Grid, 4, i, ticked);
        if (ticked != 0 && !refinement_kind(l.ProfileInfos[i - 1]))
            chosen.push_back(i);
    }
    w::WDialogUnload(Sum_Dialog);
    Sum_Profiles_Of(chosen, mode, error, message);
}

void Difference_Profiles(bool &error, std::string &message) {
    const auto &l = Profile_List;
    std::vector<std::string> entries;
    for (int i = 1; i <= l.nperfiles; ++i)
        entries.push_back((lkrn_runtime::write_fmt("(i5)", {i}) + ". " +
                           std::string(trim(l.ProfileInfos[i - 1].file_name)))
                              .substr(0, 20));
    const int n = static_cast<int>(entries.size());
    w::WDialogLoad(Difference_Dialog);
    w::WDialogPutMenu(List_A, entries, n, 1);
    w::WDialogPutMenu(List_B, entries, n, 1);
    w::WDialogShow(-1, -1, 0, w::Modal);
    error = true;
    if (w::WInfoDialog(w::ExitButton) != Ok_Button) {
        message = "Cancelled";
        w::WDialogUnload(Difference_Dialog);
        return;
    }
    int a = 0, b = 0;
    w::WDialogGetMenu(List_A, a);
    w::WDialogGetMenu(List_B, b);
    w::WDialogUnload(Difference_Dialog);
    if (a < 1 || b < 1) {
        message = "Cancelled";
        return;
    }
    Difference_Of(a, b, error, message);
}

void Register_Sum_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource sums;
    sums.number = Sum_Dialog;
    sums.caption = "Summation/Average of profiles";
    sums.fields = {
        {Sum_Label, K::Label, "Sum of profiles"},   {Sum_Grid, K::Grid, ""},
        {Select_All, K::Push_Button, "Selec. All"}, {Deselect_All, K::Push_Button, "Deselec. All"},
        {Ok_Button, K::Push_Button, "OK"},          {Cancel_Button, K::Push_Button, "Cancel"}};
    sums.companion.grids = {{Sum_Grid,
                             Max_Profiles,
                             {{K::String, 30, "File name", ""},
                              {K::String, 6, "Kind", ""},
                              {K::Integer, 8, "Points", ""},
                              {K::Check_Box, 4, "Use", ""}},
                             4,
                             {}}};
    kit::register_dialog(sums);

    kit::Dialog_Resource difference;
    difference.number = Difference_Dialog;
    difference.caption = "Difference of profiles";
    difference.fields = {
        {Label_A, K::Label, "Profile A"},  {List_A, K::List, ""},
        {Label_B, K::Label, "Profile B"},  {List_B, K::List, ""},
        {Ok_Button, K::Push_Button, "OK"}, {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(difference);
}

} // namespace lkrn_plotter

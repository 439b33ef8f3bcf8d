#include "editor/dialogs/excluded_regions_dialog.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/model/engine_tables.h"
#include "gui-engine/message_windows/message_windows.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

// The model holds this many regions per pattern; a smaller spin would drop the rest on OK.
constexpr int Max_Regions = t::Max_Excluded_Regions;

int pattern = 0;

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Excluded_Regions_Dialog;
    d.caption = "Pattern_Exclude Regions";
    d.fields = {{1007, Field_Kind::Label, "Number of excluded Regions:"},
                {Exc_Count, Field_Kind::Spin, ""},
                {Exc_Grid, Field_Kind::Grid, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Exc_Count, 0, Max_Regions}};
    d.companion.grids = {
        {Exc_Grid,
         Max_Regions,
         {{Field_Kind::Real, 12, "Low", "(f12.2)"}, {Field_Kind::Real, 12, "High", "(f12.2)"}},
         10,
         {}}};
    d.companion.rows = {{{1007, Exc_Count}}};
    kit::register_dialog(d);
}

void set_rows(int n) {
    w::WDialogFieldState(Exc_Grid, n == 0 ? w::Disabled : w::Enabled);
    if (n == 0)
        return;
    w::WGridRows(Exc_Grid, n);
    for (int r = 1; r <= n; ++r)
        w::WGridLabelRow(Exc_Grid, r, "Region " + lkrn_runtime::int_text(r));
}

// A cell that does not read as a number is empty.
std::optional<float> cell(int column, int row) {
    float v = 0;
    w::WInfoError();
    w::WGridGetCellReal(Exc_Grid, column, row, v);
    if (w::WInfoError() != 0)
        return std::nullopt;
    return v;
}

bool store() {
    int n = 0;
    w::WDialogGetInteger(Exc_Count, n);
    n = std::clamp(n, 0, Max_Regions);
    std::vector<std::optional<float>> low, high;
    for (int r = 1; r <= n; ++r) {
        low.push_back(cell(1, r));
        high.push_back(cell(2, r));
    }
    if (Store_Excluded_Regions(pattern, low, high))
        return true;
    lkrn_gui_messages::Error_Message("Cells are undefined. Please check it!");
    w::WDialogSelect(Excluded_Regions_Dialog);
    return false;
}

} // namespace

bool Store_Excluded_Regions(int p, const std::vector<std::optional<float>> &low,
                            const std::vector<std::optional<float>> &high) {
    const std::size_t n = std::min<std::size_t>(low.size(), Max_Regions);
    std::array<float, Max_Regions> lo{}, hi{};
    for (std::size_t r = 0; r < n; ++r) {
        const auto a = low[r];
        const auto b = r < high.size() ? high[r] : std::nullopt;
        if (!a || !b)
            return false;
        lo[r] = *a;
        hi[r] = *b;
    }
    t::Nex(p) = static_cast<int>(n);
    std::copy_n(lo.begin(), n, t::Excluded_Low(p).begin());
    std::copy_n(hi.begin(), n, t::Excluded_High(p).begin());
    return true;
}

void Open_Excluded_Regions_Dialog(int p) {
    pattern = p;
    register_dialog();
    w::WDialogLoad(Excluded_Regions_Dialog);
    w::WDialogColour(Exc_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(Exc_Count, 0, Max_Regions);
    w::WDialogTitle("Exclude Regions: Pattern " + lkrn_runtime::int_text(p));
    const int n = std::clamp(t::Nex(p), 0, Max_Regions);
    w::WDialogPutInteger(Exc_Count, n);
    set_rows(n);
    for (int r = 1; r <= n; ++r) {
        w::WGridPutCellReal(Exc_Grid, 1, r, t::Excluded_Low(p)[static_cast<std::size_t>(r - 1)],
                            "(f12.2)");
        w::WGridPutCellReal(Exc_Grid, 2, r, t::Excluded_High(p)[static_cast<std::size_t>(r - 1)],
                            "(f12.2)");
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Excluded_Regions_Message(int itype, const w::Win_Message &m) {
    if (m.win != Excluded_Regions_Dialog)
        return true;
    w::WDialogSelect(Excluded_Regions_Dialog);
    if (itype == w::FieldChanged) {
        if (m.value1 == Exc_Count || m.value2 == Exc_Count) {
            int n = 0;
            w::WDialogGetInteger(Exc_Count, n);
            set_rows(std::clamp(n, 0, Max_Regions));
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_patexcludereg.htm");
        return true;
    case 1:
        if (!store())
            return true;
        [[fallthrough]];
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Excluded_Regions_Dialog);
        return false;
    default:
        return true;
    }
}

void Pattern_Excluded_Regions_Dialog(int p) {
    Open_Excluded_Regions_Dialog(p);
    Run_Dialog_Messages(Excluded_Regions_Message);
}

} // namespace lkrn_vosil

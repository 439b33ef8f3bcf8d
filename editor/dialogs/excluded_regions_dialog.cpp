/*
 * Edits the excluded regions of one pattern as a grid of low and high limits, with a spin field
 * giving the number of rows. Opening loads the regions into the grid, and a change of the count
 * resizes it. OK gathers the cells, checks them and stores them, keeping the dialog open when they
 * are refused. The pattern number stays in a file-level variable from opening on, so the handler
 * can store without being given it.
 */
#include "editor/dialogs/excluded_regions_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/excluded_regions.h"
#include "engine/model/engine_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/kit_app.h"
#include "gui-kit/message_windows/message_windows.h"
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
    // The spin range and the grid share one maximum, so no count the field allows exceeds the rows
    // the grid has.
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

// At 0 the grid is disabled and keeps its rows, as the early return skips the resize; a later
// count above 0 enables and sizes it again.
void set_rows(int n) {
    w::WDialogFieldState(Exc_Grid, n == 0 ? w::Disabled : w::Enabled);
    if (n == 0)
        return;
    w::WGridRows(Exc_Grid, n);
    for (int r = 1; r <= n; ++r)
        w::WGridLabelRow(Exc_Grid, r, "Region " + lkrn_runtime::int_text(r));
}

// A limit as the control file writes it: two decimals, or up to four where the value has
// them, so that a region opened and stored unedited keeps every digit of its file.
std::string limit_format(float v) {
    // Takes the first format whose text reads back as v within 1.0e-6, scaled by the size of v
    // when that is above 1. So 12.5 gets two decimals, 12.345 fails with two and gets three, and
    // 12.3456 falls through to four.
    for (int d = 2; d < 4; ++d) {
        const std::string f = "(f12." + lkrn_runtime::int_text(d) + ")";
        float back = 0;
        if (lkrn_runtime::read_list(lkrn_runtime::write_fmt(f, {v}), {back}) == 0 &&
            std::fabs(back - v) <= 1.0e-6f * std::max(1.0f, std::fabs(v)))
            return f;
    }
    return "(f12.4)";
}

// A cell that does not read as a number is empty.
std::optional<float> cell(int column, int row) {
    float v = 0;
    // Clears an error left by an earlier call, so the test below concerns this cell alone.
    w::WInfoError();
    w::WGridGetCellReal(Exc_Grid, column, row, v);
    if (w::WInfoError() != 0)
        return std::nullopt;
    return v;
}

// True once the model has taken the regions. On false a message has been shown and the dialog is
// current again, so the user can correct the cells.
bool store() {
    int n = 0;
    w::WDialogGetInteger(Exc_Count, n);
    n = std::clamp(n, 0, Max_Regions);
    Excluded_Regions typed;
    // A limit nobody edited keeps the digits the model holds past the ones its cell shows.
    const Excluded_Regions held = Load_Excluded_Regions(pattern);
    const auto kept = [](std::optional<float> v, const std::vector<std::optional<float>> &was,
                         int r) {
        // Rows count from 1 and the vectors from 0. A row added past those held has no earlier
        // value to compare with, so its number passes through as read; an empty cell stays empty.
        const auto k = static_cast<std::size_t>(r - 1);
        if (v && k < was.size() && was[k])
            v = Unedited_Value(*v, *was[k], limit_format(*was[k]));
        return v;
    };
    for (int r = 1; r <= n; ++r) {
        typed.low.push_back(kept(cell(1, r), held.low, r));
        typed.high.push_back(kept(cell(2, r), held.high, r));
    }
    // The order check dereferences the optionals, so it runs only when each cell gave a number.
    // With an empty cell it is skipped and the store call decides. Equal limits, such as 20 and
    // 20, are refused as well.
    const auto read = [](const std::optional<float> &v) { return v.has_value(); };
    const bool all_read = std::all_of(typed.low.begin(), typed.low.end(), read) &&
                          std::all_of(typed.high.begin(), typed.high.end(), read);
    // A region whose limits are the wrong way round excludes nothing in the refinement.
    for (std::size_t r = 0; all_read && r < typed.low.size(); ++r)
        if (!(*typed.low[r] < *typed.high[r])) {
            lkrn_gui_messages::Error_Message("Region " +
                                             lkrn_runtime::int_text(static_cast<int>(r) + 1) +
                                             ": the low limit must be below the high limit");
            w::WDialogSelect(Excluded_Regions_Dialog);
            return false;
        }
    if (Store_Excluded_Regions(pattern, typed))
        return true;
    lkrn_gui_messages::Error_Message("Cells are undefined. Please check it!");
    w::WDialogSelect(Excluded_Regions_Dialog);
    return false;
}

} // namespace

void Open_Excluded_Regions_Dialog(int p) {
    pattern = p;
    register_dialog();
    w::WDialogLoad(Excluded_Regions_Dialog);
    w::WDialogColour(Exc_Count, 0, kit::rgb(255, 255, 0));
    w::WDialogRangeInteger(Exc_Count, 0, Max_Regions);
    w::WDialogTitle("Exclude Regions: Pattern " + lkrn_runtime::int_text(p));
    const Excluded_Regions now = Load_Excluded_Regions(p);
    // The count comes from low alone, and the loop below relies on high having as many entries,
    // with a value in each.
    const int n = static_cast<int>(now.low.size());
    w::WDialogPutInteger(Exc_Count, n);
    set_rows(n);
    for (int r = 1; r <= n; ++r) {
        const auto i = static_cast<std::size_t>(r - 1);
        w::WGridPutCellReal(Exc_Grid, 1, r, *now.low[i], limit_format(*now.low[i]));
        w::WGridPutCellReal(Exc_Grid, 2, r, *now.high[i], limit_format(*now.high[i]));
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Excluded_Regions_Message(int itype, const w::Win_Message &m) {
    if (m.win != Excluded_Regions_Dialog)
        return true;
    w::WDialogSelect(Excluded_Regions_Dialog);
    if (itype == w::FieldChanged) {
        // The spin field may be named by either id of the message, so both are tested.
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
        // A refused store returns true, which keeps the message loop running; a successful one
        // falls into the Cancel branch to close.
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

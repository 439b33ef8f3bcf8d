#include "editor/dialogs/further_parameters_dialog.h"

#include <algorithm>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "gui-engine/message_windows/message_windows.h"
#include "gui-kit/dialog_resources.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int D = Further_Info_Dialog;
constexpr const char *Value_Format = "(f10.4)";
constexpr int Name_Length = 14; // the model's: a shorter cell would cut "T11_RGB1"

int phase = 0, pattern = 0;

// Further parameter k sits after the phase's fixed slots, where the control file's
// reader and writer keep it.
int slot_of(int k) {
    return t::Fixed_Phase_Slots + k;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Rigid Body Parameters";
    d.fields = {{2001, Field_Kind::Label, "Number of Parameters:"},
                {Fur_Count, Field_Kind::Spin, ""},
                {Fur_Grid, Field_Kind::Grid, ""},
                {Fur_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Fur_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.ranges = {{Fur_Count, 0, Max_Further_Shown}};
    d.companion.rows = {{{2001, Fur_Count}}};
    d.companion.grids = {{Fur_Grid,
                          Max_Further_Shown,
                          {{Field_Kind::String, Name_Length, "Name", ""},
                           {Field_Kind::Real, 10, "Coefficients", ""},
                           {Field_Kind::Check_Box, 2, "", ""}},
                          14,
                          {}}};
    kit::register_dialog(d);
}

void set_rows(int n) {
    w::WDialogFieldState(Fur_Grid, n == 0 ? w::Disabled : w::Enabled);
    if (n == 0)
        return;
    w::WGridRows(Fur_Grid, n);
    for (int k = 1; k <= n; ++k)
        w::WGridLabelRow(Fur_Grid, k, "Parameter #" + lkrn_runtime::int_text(k));
}

std::string name_of(int k) {
    const auto &names = t::Amplitude_Names(phase);
    if (k > static_cast<int>(names.size()))
        return {};
    return std::string(lkrn_text::trim(names[static_cast<std::size_t>(k - 1)]));
}

void restatus(const char *status) {
    int n = 0;
    w::WDialogGetInteger(Fur_Count, n);
    for (int k = 1; k <= n; ++k) {
        float v = 0.0f;
        if (Read_Grid_Real(Fur_Grid, 2, k, v))
            Put_Code_Cell(Fur_Grid, 2, k, v, status, Value_Format);
    }
}

// Every row read first: the model changes only when all of them hold numbers.
bool store() {
    int n = 0;
    w::WDialogGetInteger(Fur_Count, n);
    n = std::clamp(n, 0, Max_Further_Shown);
    struct Row {
        std::string name;
        float value, code;
    };
    std::vector<Row> rows;
    bool ok = true;
    for (int k = 1; k <= n; ++k) {
        const int s = slot_of(k);
        Row r{"", 0.0f, t::Phase_Param_Table.code(phase, s, pattern)};
        w::WGridGetCellString(Fur_Grid, 1, k, r.name);
        if (!Read_Grid_Real(Fur_Grid, 2, k, r.value)) {
            ok = false;
            continue;
        }
        r.value =
            Unedited_Value(r.value, t::Phase_Param_Table.value(phase, s, pattern), Value_Format);
        Get_Code_Check(Fur_Grid, 3, k, r.code);
        rows.push_back(r);
    }
    if (!ok) {
        lkrn_gui_messages::Error_Message("Some fields are undefined");
        w::WDialogSelect(D);
        return false;
    }
    t::Phase_Header(phase).Furth = n;
    // Names beyond the count are kept with the slots: a later raise shows them again.
    auto &names = t::Amplitude_Names(phase);
    if (static_cast<int>(names.size()) < n)
        names.resize(static_cast<std::size_t>(n), std::string(Name_Length, ' '));
    for (int k = 1; k <= n; ++k) {
        const Row &r = rows[static_cast<std::size_t>(k - 1)];
        names[static_cast<std::size_t>(k - 1)] = lkrn_text::fit(r.name, Name_Length);
        t::Phase_Param_Table.value(phase, slot_of(k), pattern) = r.value;
        t::Phase_Param_Table.code(phase, slot_of(k), pattern) = r.code;
    }
    return true;
}

bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

} // namespace

std::string Further_Parameters_Title(int ph, int p) {
    std::string number = lkrn_runtime::write_fmt("(i2)", {ph});
    number.resize(4, ' ');
    return "Futher Parameters: Phase " + number + " Pattern " +
           lkrn_runtime::write_fmt("(i1)", {p});
}

void Open_Further_Parameters_Dialog(int ph, int p) {
    phase = ph;
    pattern = p;
    register_dialog();
    w::WDialogLoad(D);
    w::WDialogTitle(Further_Parameters_Title(ph, p));
    const int n = std::clamp(t::Phase_Header(ph).Furth, 0, Max_Further_Shown);
    w::WDialogPutInteger(Fur_Count, n);
    set_rows(n);
    Code_Count_Scope counted;
    for (int k = 1; k <= n; ++k) {
        w::WGridPutCellString(Fur_Grid, 1, k, name_of(k));
        Put_Code_Cell(Fur_Grid, 2, k, t::Phase_Param_Table.value(ph, slot_of(k), p),
                      Code_Status(t::Phase_Param_Table.code(ph, slot_of(k), p)), Value_Format);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Further_Parameters_Message(int itype, const w::Win_Message &m) {
    if (m.win != D)
        return true;
    w::WDialogSelect(D);
    if (itype == w::FieldChanged) {
        if (m.value1 == Fur_Count) {
            int n = 0;
            w::WDialogGetInteger(Fur_Count, n);
            set_rows(std::clamp(n, 0, Max_Further_Shown));
        } else if (m.value1 == Fur_Grid && m.value2 == Fur_Grid) {
            Code_Check_Changed(m, 3, Value_Format);
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Fur_Refine_All:
        restatus("refin");
        return true;
    case Fur_Fix_All:
        restatus("fixed");
        return true;
    case 9:
        Show_Dialog_Help("dialog_refphapatfurther.htm");
        return true;
    case 1:
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Further_Parameters_Dialog(int ph, int p) {
    Open_Further_Parameters_Dialog(ph, p);
    Run_Dialog_Messages(Further_Parameters_Message);
}

} // namespace lkrn_vosil

#include "editor/dialogs/integrated_intensities_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "gui-engine/message_windows/message_windows.h"
#include "gui-kit/dialog_resources.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

constexpr int D = Intensities_Info_Dialog;
constexpr const char *Code_Format = "(g10.5)";
// The sixth scale factor lives in slot 12: slots 6 to 11 hold the cell's codewords.
constexpr std::array<int, 6> Scale_Slots = {1, 2, 3, 4, 5, 12};
constexpr std::array<int, 7> Extinction_Slots = {13, 14, 15, 16, 17, 18, 19};

int phase = 0, pattern = 0;

const char *cell_format(int column) {
    return column <= 3 ? "(f10.5)" : "(f10.2)";
}

std::vector<kit::Grid_Column> coded(int n) {
    std::vector<kit::Grid_Column> c;
    for (int k = 1; k <= n; ++k) {
        c.push_back({Field_Kind::Real, 10, lkrn_runtime::int_text(k), ""});
        c.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return c;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = D;
    d.caption = "Integrate Intensity";
    d.fields = {{1025, Field_Kind::Label, "Cell Parameters"},
                {Int_Cell, Field_Kind::Grid, ""},
                {1015, Field_Kind::Label, "Scale Factors"},
                {Int_Scales, Field_Kind::Grid, ""},
                {1017, Field_Kind::Label, "Extintion Parameters"},
                {Int_Extinction, Field_Kind::Grid, ""},
                {Int_Refine_All, Field_Kind::Push_Button, "Refine All"},
                {Int_Fix_All, Field_Kind::Push_Button, "Fix All"},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    std::vector<kit::Grid_Column> cell;
    for (const char *h : {"a", "b", "c", "alpha", "beta", "gamma"})
        cell.push_back({Field_Kind::Real, 10, h, ""});
    d.companion.grids = {{Int_Cell, 1, cell, 12, {"Coefficients"}},
                         {Int_Scales, 1, coded(6), 12, {"Coefficients"}},
                         {Int_Extinction, 1, coded(7), 12, {"Coefficients"}}};
    kit::register_dialog(d);
}

template <std::size_t N> void put_coded(int grid, const std::array<int, N> &slots) {
    for (std::size_t k = 0; k < N; ++k) {
        const int s = slots[k];
        Put_Code_Cell(grid, 2 * static_cast<int>(k) + 1, 1,
                      t::Phase_Param_Table.value(phase, s, pattern),
                      Code_Status(t::Phase_Param_Table.code(phase, s, pattern)), Code_Format);
    }
}

template <std::size_t N> void restatus(int grid, const std::array<int, N> &, const char *status) {
    for (int c = 1; c <= 2 * static_cast<int>(N) - 1; c += 2) {
        float v = 0.0f;
        if (Read_Grid_Real(grid, c, 1, v))
            Put_Code_Cell(grid, c, 1, v, status, Code_Format);
    }
}

// Every cell read first: the model changes only when all of them hold numbers.
bool store() {
    std::array<float, 6> cell{};
    const auto &held = t::Phase_Cell(phase, pattern);
    bool ok = true;
    for (int c = 1; c <= 6; ++c) {
        float &v = cell[static_cast<std::size_t>(c - 1)];
        ok = Read_Grid_Real(Int_Cell, c, 1, v) && ok;
        v = Unedited_Value(v, held[static_cast<std::size_t>(c - 1)], cell_format(c));
    }
    struct Read {
        int slot;
        float value, code;
    };
    std::vector<Read> read;
    auto take = [&](int grid, int column, int slot) {
        Read r{slot, 0.0f, t::Phase_Param_Table.code(phase, slot, pattern)};
        if (!Read_Grid_Real(grid, column, 1, r.value))
            return false;
        r.value =
            Unedited_Value(r.value, t::Phase_Param_Table.value(phase, slot, pattern), Code_Format);
        Get_Code_Check(grid, column + 1, 1, r.code);
        read.push_back(r);
        return true;
    };
    for (std::size_t k = 0; k < Scale_Slots.size(); ++k)
        ok = take(Int_Scales, 2 * static_cast<int>(k) + 1, Scale_Slots[k]) && ok;
    for (std::size_t k = 0; k < Extinction_Slots.size(); ++k)
        ok = take(Int_Extinction, 2 * static_cast<int>(k) + 1, Extinction_Slots[k]) && ok;
    if (!ok) {
        lkrn_gui_messages::Error_Message("Some fields are undefined");
        w::WDialogSelect(D);
        return false;
    }
    t::Phase_Cell(phase, pattern) = cell;
    for (const auto &r : read) {
        t::Phase_Param_Table.value(phase, r.slot, pattern) = r.value;
        t::Phase_Param_Table.code(phase, r.slot, pattern) = r.code;
    }
    return true;
}

bool close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(D);
    return false;
}

} // namespace

std::string Integrated_Intensities_Title(int ph, int p) {
    std::string phase_block = "Phase     ", pattern_block = "Pattern   ";
    phase_block.replace(6, 2, lkrn_runtime::write_fmt("(i2)", {ph}));
    pattern_block.replace(8, 2, lkrn_runtime::write_fmt("(i2)", {p}));
    return "Integrate Intensities: " + phase_block + "  " + pattern_block;
}

void Open_Integrated_Intensities_Dialog(int ph, int p) {
    phase = ph;
    pattern = p;
    register_dialog();
    w::WDialogLoad(D);
    w::WDialogTitle(Integrated_Intensities_Title(ph, p));
    const auto &cell = t::Phase_Cell(ph, p);
    for (int c = 1; c <= 6; ++c)
        w::WGridPutCellReal(Int_Cell, c, 1, cell[static_cast<std::size_t>(c - 1)], cell_format(c));
    {
        Code_Count_Scope counted;
        put_coded(Int_Scales, Scale_Slots);
        put_coded(Int_Extinction, Extinction_Slots);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Integrated_Intensities_Message(int itype, const w::Win_Message &m) {
    if (m.win != D)
        return true;
    w::WDialogSelect(D);
    if (itype == w::FieldChanged) {
        if (m.value1 == m.value2 && (m.value1 == Int_Scales || m.value1 == Int_Extinction))
            Code_Check_Changed(m, 2, Code_Format);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Int_Refine_All:
    case Int_Fix_All: {
        const char *status = m.value1 == Int_Refine_All ? "refin" : "fixed";
        restatus(Int_Scales, Scale_Slots, status);
        restatus(Int_Extinction, Extinction_Slots, status);
        return true;
    }
    case 9:
        Show_Dialog_Help("dialog_refphapatintensities.htm");
        return true;
    case 1:
        return store() ? close() : true;
    case 2:
        return close();
    default:
        return true;
    }
}

void Integrated_Intensities_Dialog(int ph, int p) {
    Open_Integrated_Intensities_Dialog(ph, p);
    Run_Dialog_Messages(Integrated_Intensities_Message);
}

} // namespace lkrn_vosil

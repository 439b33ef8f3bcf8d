/*
 * Shows a refinable value and its box as two neighbouring grid cells and reads them back. A
 * toggled box travels from the event through the shared scratch code to a status, and the status
 * recolours the value cell to its left. The numeric readers judge a cell by the kit's error state,
 * so each clears that state just before it reads.
 */
#include "editor/dialogs/code_cells.h"

#include <optional>
#include <string>

namespace lkrn_vosil {

namespace {

namespace w = lkrn_winteracter;

// The code of the last toggled box: only ever 0.0 or 1.0, shared by all dialogs.
float scratch_code = 0.0f;
float scratch_value = 0.0f;
std::string scratch_status = "fixed";

} // namespace

void Put_Code_Cell(int grid, int column, int row, float value, std::string_view status,
                   std::string_view format) {
    // A status other than these three leaves the colour as it was, but the box is still ticked,
    // since only "fixed" unticks it.
    if (status == "refco")
        w::WGridColourCell(grid, column, row, Refco_Colour, -1);
    else if (status == "refin")
        w::WGridColourCell(grid, column, row, Refin_Colour, -1);
    else if (status == "fixed")
        w::WGridColourCell(grid, column, row, Fixed_Colour, -1);
    w::WGridPutCellReal(grid, column, row, value, format);
    w::WGridPutCellCheckBox(grid, column + 1, row, status == "fixed" ? 0 : 1);
}

void Get_Code_Check(int grid, int column, int row, float &code) {
    int ticked = 0;
    w::WGridGetCellCheckBox(grid, column, row, ticked);
    code = Ticked_Code(ticked != 0, code);
}

void Code_Check_Changed(const w::Win_Message &message, int period, std::string_view format) {
    if (message.value3 != message.value4 || period <= 0)
        return;
    // The position is packed as column * 262144 + row: 1048579 gives column 4, row 3.
    const int column = message.value3 / 262144, row = message.value3 % 262144;
    // With period 2 the boxes sit in columns 2, 4, 6 and so on; the test also keeps column - 1 a
    // real column.
    if (column < 2 || column % period != 0 || row < 1)
        return;
    const int grid = message.value1;
    int ticked = 0;
    w::WGridGetCellCheckBox(grid, column, row, ticked);
    scratch_code = Ticked_Code(ticked != 0, scratch_code);
    if (!Read_Grid_Real(grid, column - 1, row, scratch_value))
        return;
    scratch_status = Code_Status(scratch_code);
    Put_Code_Cell(grid, column - 1, row, scratch_value, scratch_status, format);
}

bool Read_Grid_Real(int grid, int column, int row, float &value) {
    float v = 0.0f;
    // Discards an error left by an earlier call, so that the second call reports on this read
    // alone.
    w::WInfoError();
    w::WGridGetCellReal(grid, column, row, v);
    if (w::WInfoError() != 0)
        return false;
    value = v;
    return true;
}

bool Grid_Cell_Mistyped(int grid, int column, int row, bool whole) {
    std::string text;
    w::WGridGetCellString(grid, column, row, text);
    // A blank cell is not mistyped; callers treat it as empty.
    if (text.find_first_not_of(" \t") == std::string::npos)
        return false;
    w::WInfoError();
    if (whole) {
        int n = 0;
        w::WGridGetCellInteger(grid, column, row, n);
    } else {
        float v = 0;
        w::WGridGetCellReal(grid, column, row, v);
    }
    return w::WInfoError() != 0;
}

Coded_Slot Read_Coded_Cell(int grid, int column, int row, int slot, float held_code) {
    Coded_Slot r{slot, std::nullopt, held_code};
    float v = 0.0f;
    if (Read_Grid_Real(grid, column, row, v))
        r.value = v;
    // The box is read even when the value cell gave no number.
    Get_Code_Check(grid, column + 1, row, r.code);
    return r;
}

float Unedited_Value(float read, float held, std::string_view format) {
    // With (f10.5) a held 0.1234567 shows as 0.12346; reading 0.12346 back means the cell was not
    // edited, and the held value returns with all its digits.
    std::string shown = w::IRealToString(held, format);
    w::WInfoError();
    const float again = w::INextReal(shown);
    return w::WInfoError() == 0 && again == read ? held : read;
}

} // namespace lkrn_vosil

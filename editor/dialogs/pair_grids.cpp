/*
 * Builds and reads grids in which value columns alternate with check-box columns, so pair k
 * occupies columns 2k-1 and 2k. Labelling, locking and reading all rely on that numbering.
 */
#include "editor/dialogs/pair_grids.h"

#include "editor/dialogs/code_cells.h"
#include "gui-kit/winteracter.h"

namespace lkrn_vosil {

namespace w = lkrn_winteracter;
using lkrn_gui_kit::Field_Kind;

std::vector<lkrn_gui_kit::Grid_Column> Pair_Columns(const std::vector<std::string> &headings,
                                                    int width) {
    std::vector<lkrn_gui_kit::Grid_Column> c;
    for (const auto &h : headings) {
        c.push_back({Field_Kind::Real, width, h, ""});
        c.push_back({Field_Kind::Check_Box, 2, "", ""});
    }
    return c;
}

void Label_Pair_Columns(int grid, const std::vector<std::string> &names, int columns) {
    if (w::WGridInfoColumns(grid) != columns) {
        std::vector<std::string> heads = names;
        // Cuts or pads the headings to one per pair: with 6 columns and 2 names, the third pair
        // gets a blank heading.
        heads.resize(static_cast<std::size_t>(columns / 2), " ");
        w::WGridColumns(grid, columns, Pair_Columns(heads));
    }
    // Unlocks everything first, because an earlier call with fewer names may have left pairs
    // read-only in a grid that is not re-laid.
    for (int c = 1; c <= columns; ++c)
        w::WGridState(grid, c, w::Enabled);
    for (int k = 1; 2 * k - 1 <= columns; ++k) {
        const bool named = k <= static_cast<int>(names.size());
        w::WGridLabelColumn(grid, 2 * k - 1, named ? names[static_cast<std::size_t>(k - 1)] : " ");
        if (!named) {
            w::WGridState(grid, 2 * k - 1, w::ReadOnly);
            w::WGridState(grid, 2 * k, w::ReadOnly);
        }
    }
}

bool Read_Pair_Cell(int grid, int column, int row, float &value, float &code, const char *format) {
    float v = 0.0f;
    if (!Read_Grid_Real(grid, column, row, v))
        return false;
    // Must follow the successful read, so that a cell without a number leaves value and code
    // untouched.
    value = Unedited_Value(v, value, format);
    Get_Code_Check(grid, column + 1, row, code);
    return true;
}

} // namespace lkrn_vosil

// One-row grids of value/box pairs shared by the microstructure and shift dialogs, and the
// writes an OK collects while it reads the cells: made only when every cell has read.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"

namespace lkrn_vosil {

// A real column headed by each name, each followed by its refine box.
std::vector<lkrn_gui_kit::Grid_Column> Pair_Columns(const std::vector<std::string> &headings,
                                                    int width = 12);
// The value columns 1, 3, ... of a grid of columns titled by names (the grid re-laid when it
// has another count); pairs beyond the names get a blank title and are locked.
void Label_Pair_Columns(int grid, const std::vector<std::string> &names, int columns);

struct Staged_Writes {
    std::vector<std::function<void()>> steps;
    const char *failure = nullptr; // the first failed read's message

    void fail(const char *message) {
        if (!failure)
            failure = message;
    }
    // The value at (column, row) and its box (next column) into value and code, through the
    // format shown; false when the cell holds no number.
    bool pair(int grid, int column, int row, float &value, float &code, const char *format);
    // Three plain reals of row 1.
    bool vector(int grid, std::array<float, 4> &target);
    void set(int &field, int to) {
        steps.push_back([&field, to] { field = to; });
    }
    void apply() const {
        for (const auto &s : steps)
            s();
    }
};

} // namespace lkrn_vosil

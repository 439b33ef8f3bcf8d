#include "editor/model/sections/patterns.h"

#include <algorithm>

#include "editor/model/editor_model.h"
#include "editor/model/sections/parameters_gone.h"
#include "engine/codes/codewords.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/resize/delete_pattern.h"
#include "engine/resize/resize.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace t = lkrn_engine_tables;

int &npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

// The plotted pattern follows its pattern. When it is the one deleted, pattern 1 is plotted
// over its own range, as the reader plots a file without a plot line.
void follow_plot_pattern(int deleted) {
    int &k = t::Plot_Pattern;
    if (k > deleted) {
        k -= 1;
        return;
    }
    if (k != deleted || npatt() < 1)
        return;
    k = 1;
    t::Plot_Range(1) = {t::Thmin(1), t::Thmax(1)};
    // The reader's mark of the plotted pattern, written back as the file had it.
    if (t::Ls2(1) == 0) {
        t::Ls2(1) = 4;
        t::Ls2_After_Read(1) = 4;
    }
}

} // namespace

std::string Patterns_Position_Text(int c) {
    return "Pattern: " + lkrn_runtime::int_text(c) + "/" + lkrn_runtime::int_text(npatt());
}

int Patterns_Add(int c) {
    if (npatt() >= lkrn_editor_model::Editor_Pattern_Limit)
        return c;
    const int before = npatt();
    lkrn_resize::Increase_Number_Patterns();
    // A refused growth leaves the model as it was.
    if (npatt() != before)
        return c;
    npatt() = before + 1;
    t::Phase_Param_Table.hold(npatt());
    t::W_PAT(npatt()) = 1.0f;
    return npatt();
}

int Patterns_Delete(int c) {
    if (c < 1)
        return c;
    const auto carried = lkrn_codewords::Numbers_In_Use();
    const bool last = c == npatt();
    if (last) {
        npatt() = std::max(npatt() - 1, 0);
    } else {
        lkrn_delete_pattern::Delete_Pattern(c);
        npatt() -= 1;
    }
    follow_plot_pattern(c);
    Drop_Lines_Of_Numbers_Gone(carried);
    return last ? npatt() : c;
}

} // namespace lkrn_vosil

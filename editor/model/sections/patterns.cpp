#include "editor/model/sections/patterns.h"

#include <algorithm>

#include "editor/model/editor_model.h"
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
    if (c == npatt()) {
        npatt() = std::max(npatt() - 1, 0);
        return npatt();
    }
    lkrn_delete_pattern::Delete_Pattern(c);
    npatt() -= 1;
    return c;
}

} // namespace lkrn_vosil

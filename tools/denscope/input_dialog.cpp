#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_window.h"

namespace lkrn_denscope {

// The tabbed input dialog is not built yet: every section command ends as cancelled, so
// that nothing is saved from a record the user did not see.
void Input_Dialog(int) {
    state().Cancel = true;
}

} // namespace lkrn_denscope

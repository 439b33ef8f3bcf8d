#include "engine/output/prf_tabbed.h"

namespace lkrn_prf_tabbed {

void Write_Pattern_Columns(int, int, int, float, float) {}

} // namespace lkrn_prf_tabbed

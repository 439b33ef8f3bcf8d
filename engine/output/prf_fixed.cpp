#include "engine/output/prf_fixed.h"

namespace lkrn_prf_fixed {

void Write_Prf_File(int, int, int, float, float) {}

} // namespace lkrn_prf_fixed

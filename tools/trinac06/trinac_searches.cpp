// The searches of the other crystal systems.
#include "tools/trinac06/trinac06.h"

namespace lkrn_trinac {

void Triclinic_Search(Trinac_Run &, float &, float &) {}
void Monoclinic_Schedule(Trinac_Run &) {}

} // namespace lkrn_trinac

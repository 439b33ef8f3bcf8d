// The searches of the other crystal systems.
#include "tools/trinac06/trinac06.h"

namespace lkrn_trinac {

void Tetragonal_Hexagonal_Search(Trinac_Run &, float, int, int, int) {}
void Orthorhombic_Search(Trinac_Run &, float, float, float, int, int, int) {}
void Triclinic_Search(Trinac_Run &, float &, float &) {}
void Monoclinic_Schedule(Trinac_Run &) {}

} // namespace lkrn_trinac

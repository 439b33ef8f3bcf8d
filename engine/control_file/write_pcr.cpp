// The order of work of the writer.
#include "engine/control_file/write_pcr.h"

namespace lkrn_write_pcr {

void Write_Pcr() {}

} // namespace lkrn_write_pcr

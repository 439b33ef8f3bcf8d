// The end of the run: the condensed results read back, the files for other programs and the
// settings file.
#include "tools/trinac06/trinac06.h"

namespace lkrn_trinac {

int Print_Condensed_Results(Trinac_Run &) {
    return 0;
}
void Create_PCR_Files(Trinac_Run &, const std::string &) {}
void Write_Cell_Summary(Trinac_Run &, const std::string &) {}
void Locate_Trinac_Settings(Trinac_Run &) {}
void Write_Trinac_Settings(Trinac_Run &) {}

} // namespace lkrn_trinac

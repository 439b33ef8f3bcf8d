/*
 * Keeps one function pointer for the whole program and forwards F^2 requests to it, so the
 * structure-factor code can be plugged in at run time.
 */
#include "engine/profiles/powder_f2.h"

#include <string>

#include "engine/front_end/front_end.h"
#include "library/runtime/format.h"

namespace lkrn_powder_f2 {

namespace {
// Null until a routine is installed; a later installation replaces the earlier one.
Powder_F2_Routine installed = nullptr;
} // namespace

void Install_Powder_F2(Powder_F2_Routine routine) {
    installed = routine;
}

bool Powder_F2_Installed() {
    return installed != nullptr;
}

void Powder_F2(int q, int k, int ph, const float h[3], float s2, float &F2) {
    if (installed == nullptr)
        lkrn_front_end::Stop_Run(lkrn_runtime::write_fmt(
            "(a,i3,a,i3)",
            {" => No structure-factor routine for the profiles of phase ", ph, " in pattern ", q}));
    installed(q, k, ph, h, s2, F2);
}

} // namespace lkrn_powder_f2

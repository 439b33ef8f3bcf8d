// A structure factor for profile tests that need none of the structure factors'
// own code: F^2 of reflection k of pattern q is Tabulated_F2 at
// (k - 1) + MaxREFLX * (q - 1), 0 past its end.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/model/run_dimensions.h"
#include "engine/profiles/powder_f2.h"

namespace lkrn_test {

inline std::vector<float> Tabulated_F2;

inline void install_tabulated_f2() {
    Tabulated_F2.clear();
    lkrn_powder_f2::Install_Powder_F2([](int q, int k, int, const float *, float, float &F2) {
        const std::size_t at =
            static_cast<std::size_t>(k - 1) +
            static_cast<std::size_t>(lkrn_run_dimensions::Run_Dimensions.MaxREFLX) *
                static_cast<std::size_t>(q - 1);
        F2 = at < Tabulated_F2.size() ? Tabulated_F2[at] : 0.0f;
    });
}

inline void remove_tabulated_f2() {
    lkrn_powder_f2::Install_Powder_F2(nullptr);
    Tabulated_F2.clear();
}

} // namespace lkrn_test

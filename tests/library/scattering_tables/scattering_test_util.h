// Helpers shared by the scattering-table tests.
#pragma once

#include "library/scattering_tables/scattering_tables.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace scattering_test {

template <std::size_t N> std::string text(const std::array<char, N> &k) {
    return std::string(k.data(), N);
}

// Every table starts each test not allocated, whatever an earlier test left.
struct Fresh_Tables {
    Fresh_Tables() { remove_all(); }
    ~Fresh_Tables() { remove_all(); }
    static void remove_all() {
        lkrn_scattering_tables::Remove_Chem_Info();
        lkrn_scattering_tables::Remove_Xray_Form();
        lkrn_scattering_tables::Remove_Delta_Fp_Table();
        lkrn_scattering_tables::Remove_Magnetic_Form();
    }
};

} // namespace scattering_test

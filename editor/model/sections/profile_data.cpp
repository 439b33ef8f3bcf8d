#include "editor/model/sections/profile_data.h"

#include <cmath>
#include <cstddef>
#include <string>

#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_vosil {

namespace {

namespace g = lkrn_run_globals;

constexpr float Anode_Tolerance = 0.0001f;

} // namespace

int Anode_Entry_For(float lambda1) {
    const auto &anodes = lkrn_scattering_tables::Anode_Wavelengths;
    for (std::size_t i = 0; i < anodes.size(); ++i)
        if (std::fabs(anodes[i].Kalpha1 - lambda1) <= Anode_Tolerance + 1.0e-6f)
            return static_cast<int>(i) + 2;
    return 1;
}

bool Data_File_Has_Extension(std::string_view name) {
    const auto slash = name.rfind('/');
    const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
    return name.find('.', start) != std::string_view::npos;
}

void Store_Data_File_Name(int p, std::string_view typed) {
    auto &base = g::Run_File_Names[static_cast<std::size_t>(p)];
    const std::string name = lkrn_text::trimmed(typed);
    if (name.empty()) {
        base.clear();
        return;
    }
    if (!Data_File_Has_Extension(name)) {
        base = name;
        return;
    }
    const auto dot = name.rfind('.');
    base = name.substr(0, dot);
    g::Data_File_Extension(p) = name.substr(dot, 6);
}

} // namespace lkrn_vosil

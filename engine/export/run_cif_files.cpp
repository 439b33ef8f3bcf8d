#include "engine/export/run_cif_files.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/export/profile_cif.h"
#include "engine/export/structure_cif.h"
#include "engine/export/vesta_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_run_cif_files {

namespace {
namespace t = lkrn_engine_tables;
namespace rg = lkrn_run_globals;

bool profile(int p) {
    return !rg::Integrated_Intensity_Pattern(p);
}
// Named from the data file, it is not among the files beside the code that the run cleared
// at its start: what a killed run left beside it is cleared here.
std::string cleared(std::string name) {
    lkrn_runtime::remove_stale_replacements(name);
    return name;
}
std::string profile_name(int p) {
    return cleared(std::string(lkrn_text::trim(rg::Run_File_Names[static_cast<std::size_t>(p)])) +
                   "_prof.cif");
}
// Two patterns may come from data files of one name (PBSO4.CWN and PBSO4.XRA, or two banks
// of one file): the later one's profile would replace the earlier one's, so a name already
// written this run takes the pattern number.
std::string unused_profile_name(int p, std::vector<std::string> &written) {
    std::string stem(lkrn_text::trim(rg::Run_File_Names[static_cast<std::size_t>(p)]));
    auto taken = [&](const std::string &name) {
        return std::find(written.begin(), written.end(), name) != written.end();
    };
    while (taken(stem + "_prof.cif"))
        stem += "_" + lkrn_runtime::int_text(p);
    written.push_back(stem + "_prof.cif");
    return cleared(written.back());
}
} // namespace

void Write_Run_Cif_Files() {
    lkrn_vesta_file::Write_Vesta_File();
    const std::string code(lkrn_text::trim(rg::Run_File_Names[0]));
    const int npatt = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, t::Max_Patterns);
    const int phases = std::clamp(t::Nph, 0, t::Max_Phases);
    if (npatt < 1)
        return;
    if (t::Cry != 0) {
        lkrn_structure_cif::Write_Cif(code + ".cif", phases, 1);
        return;
    }
    if (npatt == 1) {
        lkrn_structure_cif::Write_Cif(code + ".cif", phases, 1);
        if (profile(1))
            lkrn_profile_cif::Write_Profile_Cif(profile_name(1), 1);
        return;
    }
    std::vector<std::string> written;
    for (int k = 1; k <= npatt; ++k) {
        if (profile(k))
            lkrn_profile_cif::Write_Profile_Cif(unused_profile_name(k, written), k);
        lkrn_structure_cif::Write_Cif(code + "_" + lkrn_runtime::int_text(k) + ".cif", phases, k);
    }
}

} // namespace lkrn_run_cif_files

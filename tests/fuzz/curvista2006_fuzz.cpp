// curvista-2006's pattern and profile files, through the open commands of the plotter: a data
// file by its extension (the library's pattern readers and the plotter's checks) and a profile
// or fit-result file (the profile-file reader in every layout).
// Input: the first byte chooses the file's extension and the command; the rest is the file. A
// line "@@ x.pairs" starts a second file, the pair list a pair-distribution profile may name.
// Every profile held afterwards keeps its points and reflections inside its lists, and no
// unit is left open.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "library/runtime/units.h"
#include "plotter/dialogs/data_files.h"
#include "plotter/dialogs/prf_open.h"
#include "plotter/files/prf_reader.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/profile_records.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/kit_fuzz_support.h"

namespace p = lkrn_plotter;

namespace {

// The data extensions that choose their format without the format dialog.
constexpr std::array<const char *, 9> Data_Extensions = {".xy",  ".xye", ".xys",   ".uxd", ".csv",
                                                         ".udf", ".jcp", ".xrdml", ".sim"};

// The list empty again: the slots an input can have used, and the list's own fields (a whole
// new list of 2000 slots would cost more than the read).
void empty_list() {
    auto &l = p::Profile_List;
    for (std::size_t k = 0;
         k < std::min<std::size_t>(static_cast<std::size_t>(l.nperfiles) + 2, p::Max_Profiles);
         ++k) {
        l.Profiles[k] = {};
        l.ProfileInfos[k] = {};
        l.ProfileVisible[k] = true;
        l.ProfileIsRietveld[k] = l.ProfileSelected[k] = false;
    }
    l.nperfiles = l.ProfilePRFactive = 0;
    l.PrfLoaded = l.ProfilesUniform = l.CorrectEfficiency = l.RawDataLoaded = false;
}

void check_profiles() {
    const auto &l = p::Profile_List;
    lkrn_fuzz::check(l.nperfiles >= 0 && l.nperfiles <= p::Max_Profiles, "the profile count");
    for (int k = 0; k < l.nperfiles; ++k) {
        const auto &pat = l.Profiles[static_cast<std::size_t>(k)];
        const auto &info = l.ProfileInfos[static_cast<std::size_t>(k)];
        const auto n = static_cast<std::size_t>(pat.npts);
        lkrn_fuzz::check(pat.npts >= 0 && n <= pat.x.size() && n <= pat.y.size(),
                         "a held profile's points inside its lists");
        const auto r = static_cast<std::size_t>(info.nref);
        lkrn_fuzz::check(info.nref >= 0 && r <= info.position.size() && r <= info.label.size() &&
                             r <= info.phase.size(),
                         "a held profile's reflections inside their lists");
        for (std::size_t j = 0; j < r; ++j)
            lkrn_fuzz::check(info.phase[j] >= 1 && info.phase[j] <= std::max(info.nphases, 1),
                             "each reflection in a phase of its profile");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    // The files by their own names, as a profile names its pair list.
    static const bool entered = ::chdir(lkrn_fuzz::scratch().c_str()) == 0;
    lkrn_fuzz::check(entered, "the scratch folder entered");
    lkrn_fuzz::answer_kit_quietly();
    empty_list();
    p::Plot_Config.RecentFiles.fill("-");
    const std::size_t pick = data[0] % (Data_Extensions.size() + 2);
    const std::string extension = pick < Data_Extensions.size()    ? Data_Extensions[pick]
                                  : pick == Data_Extensions.size() ? ".prf"
                                                                   : ".zlt";
    const std::string file = "f" + extension;
    const auto files = lkrn_fuzz::write_files(lkrn_fuzz::as_text(data + 1, size - 1), file);
    const int free_before = lkrn_runtime::free_unit();
    if (pick < Data_Extensions.size())
        p::Open_Data_Files(file);
    else
        p::Open_Prf_File(file);
    lkrn_fuzz::check(lkrn_runtime::free_unit() == free_before, "no unit left open");
    check_profiles();
    for (const std::string &f : files)
        std::remove(f.c_str());
    return 0;
}

// Kalvue's input file: the crystal through the structure-file reader, the visualiser's
// keywords and the reflection, measured-point, electron-diffraction and angle files they name.
// Input: the input file k.lkf; a line "@@ name" starts a file it may name (hkl.txt, ref.txt,
// eld.txt, ang.txt in the seeds). A file that reads leaves its lists as long as their counts;
// one that fails leaves the data as they were.
#include <cstdio>
#include <string>

#include <unistd.h>

#include "library/runtime/memory_check.h"
#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"
#include "visualiser/kalvue_input.h"
#include "visualiser/visualiser_records.h"

namespace kv = lkrn_visualiser;
namespace rt = lkrn_runtime;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 65536)
        return 0;
    static const bool ready = [] {
        if (::chdir(lkrn_fuzz::scratch().c_str()) != 0)
            return false;
        // Lists to d_min within the run's memory limit, and quick to build.
        rt::detail::Memory_Budget_Bytes = std::uint64_t{64} << 20;
        kv::Error_Box = [](std::string_view) {};
        kv::Console_Unit = 77;
        return rt::open_unit(kv::Console_Unit, "/dev/null", {rt::Status::Old, rt::Action::Write}) ==
               0;
    }();
    lkrn_fuzz::check(ready, "the scratch folder and the console unit");
    kv::Vis_Data = {};
    kv::Vis_View = {};
    kv::Reset_Kalvue_State();
    const auto files = lkrn_fuzz::write_files(lkrn_fuzz::as_text(data, size), "k.lkf");
    kv::Vis_Data.input_file = "k.lkf";
    const int free_before = rt::free_unit();
    kv::Read_Kalvue_Input();
    const kv::Visualiser_Data &d = kv::Vis_Data;
    if (d.data_error) {
        lkrn_fuzz::check(d.title.empty() && d.n_cells == 0 && d.reflections.NRef == 0 &&
                             d.n_obs == 0,
                         "a file that fails leaves the data as they were");
    } else {
        lkrn_fuzz::check(d.reflections.NRef >= 0 && static_cast<std::size_t>(d.reflections.NRef) <=
                                                        d.reflections.Ref.size(),
                         "the reflections inside their list");
        lkrn_fuzz::check(d.n_obs >= 0 &&
                             (static_cast<std::size_t>(d.n_obs) == d.measured_points.size() ||
                              static_cast<std::size_t>(d.n_obs) == d.angle_sets.size()),
                         "the observations their list's length");
        lkrn_fuzz::check(d.n_ed_planes >= 0 && d.n_ed_planes <= kv::Max_ED_Planes,
                         "the planes inside their list");
    }
    lkrn_fuzz::check(rt::free_unit() == free_before, "no unit left open");
    for (const std::string &f : files)
        std::remove(f.c_str());
    return 0;
}

// The editor's resolution files (.irf): read as its resolution editor opens them (the IRESO
// of the first line choosing the layout), written back as its Save writes them, and read
// again.
// Input: the file.
// A file that opens is saved, and its save opens; from there, opening and saving again writes
// the same text and reads back to the same record.
#include <algorithm>
#include <string>
#include <tuple>

#include <unistd.h>

#include "editor/shell/irf_file.h"
#include "library/runtime/files.h"
#include "tests/fuzz/fuzz_support.h"

namespace v = lkrn_vosil;

namespace {

auto fields(const v::Irf_Values &r) {
    const v::Irf_Ticks &t = r.Ticked;
    return std::tie(r.Title, r.Ireso, t.JOBT, t.PROF, t.WAVE, t.GEOM, t.THRG, t.CTHM, t.RKK, t.ASYM,
                    t.UVW, t.TWOTH, t.TOFRG, t.D2TOF, t.SIGMA, t.GAMMA, t.D2TOT, t.ALFBE, t.ALFBT,
                    r.Job, r.Profile_Code, r.Shape, r.Wave, r.Range, r.Geometry, r.Geometry_Value,
                    r.Cthm, r.Rkk, r.Twoth, r.Asym, r.D2tof, r.Uvw, r.Uvw_Rows, r.Sigma, r.Gamma,
                    r.D2tot, r.Alfbe, r.Alfbt, r.Points, r.Point);
}

// The file's record, as the editor opens it: the IRESO from the 150 columns of its first
// line that a load reads.
bool open(const std::string &file, v::Irf_Values &r) {
    const std::string text = lkrn_fuzz::slurp(file);
    const std::string first = text.substr(0, std::min(text.find('\n'), std::size_t{150}));
    r = {};
    return v::Read_Irf_File(file, v::Irf_Ireso_Of(first), r).ok;
}

void save(const std::string &file, const v::Irf_Values &r) {
    lkrn_fuzz::check(lkrn_runtime::replace_file_text(file, v::Irf_File_Text(r)) == 0,
                     "the .irf written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size > 32768)
        return 0;
    static const bool entered = ::chdir(lkrn_fuzz::scratch().c_str()) == 0;
    lkrn_fuzz::check(entered, "the scratch folder entered");
    std::ofstream("r.irf", std::ios::binary)
        .write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    // The first save may drop what the editor writes only partly (a JOBT box ticked with no
    // job chosen keeps its comment line alone; a blank title leaves a blank before "ireso"):
    // from the file it wrote on, a save changes nothing.
    v::Irf_Values first, second, third;
    if (open("r.irf", first)) {
        save("s.irf", first);
        lkrn_fuzz::check(open("s.irf", second), "the saved .irf opens", lkrn_fuzz::slurp("s.irf"));
        save("t.irf", second);
        const std::string saved = lkrn_fuzz::slurp("t.irf");
        lkrn_fuzz::check(open("t.irf", third), "the saved .irf opens again", saved);
        save("u.irf", third);
        lkrn_fuzz::check(lkrn_fuzz::slurp("u.irf") == saved, "the .irf saved twice the same",
                         saved + "-- then --\n" + lkrn_fuzz::slurp("u.irf"));
        lkrn_fuzz::check(fields(third) == fields(second),
                         "the saved .irf reads back to the same record", saved);
    }
    lkrn_runtime::close_all_units();
    for (const char *f : {"r.irf", "s.irf", "t.irf", "u.irf"})
        std::remove(f);
    return 0;
}

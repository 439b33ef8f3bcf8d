// ks_studio's scene files: the 3D-viewer file (.kst) and the library structure file (.lkf)
// as the viewer reads them, and the scene it read saved and read again.
// Input: the first byte chooses the extension; the rest is the file. A file that reads gives
// a scene that the viewer's own save writes and reads back with as many atoms, the same
// space group, the same cell and the same colours and radii of its atoms (when the coordinates,
// the cell and those fit the saved fields).
//
// LATKERN_FUZZ_SEEDS=DIR makes the harness add to DIR the viewer's own save of each seed there
// that reads (scripts/fuzz seeds the corpus with them).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "library/runtime/units.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/viewer_file.h"

namespace ss = lkrn_studio_scene;
namespace vf = lkrn_viewer_file;

namespace {

// The input's file in the scratch folder, the scene emptied; its name.
std::string scene_file(std::string_view input) {
    static const bool entered = ::chdir(lkrn_fuzz::scratch().c_str()) == 0;
    lkrn_fuzz::check(entered, "the scratch folder entered");
    ss::Studio = ss::Studio_State{};
    const std::string file = input[0] % 2 ? "s.lkf" : "s.kst";
    std::ofstream(file, std::ios::binary) << input.substr(1);
    return file;
}

// The group's operators, in a fixed order.
std::vector<std::string> group_operators() {
    if (!ss::Studio.Scene_Space_Group)
        return {};
    std::vector<std::string> ops = ss::Studio.Scene_Space_Group->SymopSymb;
    std::sort(ops.begin(), ops.end());
    return ops;
}

// The cell's six values, to the saved field's four decimals (F10.4); nothing when there is no
// cell or a value does not fit the field (a length or angle it rounds to zero, which no cell
// has, among them).
std::optional<std::array<long, 6>> saved_cell() {
    if (!ss::Studio.Scene_Cell)
        return std::nullopt;
    std::array<long, 6> c{};
    for (int i = 0; i < 6; ++i) {
        const float v =
            i < 3 ? ss::Studio.Scene_Cell->cell[i] : ss::Studio.Scene_Cell->angles[i - 3];
        if (!(std::fabs(v) < 9999.0f))
            return std::nullopt;
        c[static_cast<std::size_t>(i)] = std::lround(static_cast<double>(v) * 1e4);
        if (c[static_cast<std::size_t>(i)] == 0)
            return std::nullopt;
    }
    return c;
}

// Each atom's colour and radius to the saved fields' three decimals (F6.3); nothing for an atom
// with a value that does not fit its field, or a colour value without the blank before it
// (negative, or 10 and more: the field runs into the one before).
std::vector<std::optional<std::array<long, 5>>> saved_looks() {
    std::vector<std::optional<std::array<long, 5>>> out;
    for (const ss::Scene_Atom &a : ss::Studio.Atoms) {
        const std::array<float, 5> v{a.colour[0], a.colour[1], a.colour[2], a.colour[3], a.radius};
        std::array<long, 5> r{};
        bool fits = true;
        for (std::size_t i = 0; i < v.size(); ++i) {
            fits = fits && (i < 4 ? !std::signbit(v[i]) && v[i] < 9.9995f
                                  : v[i] > -9.9995f && v[i] < 99.9995f);
            r[i] = fits ? std::lround(static_cast<double>(v[i]) * 1e3) : 0;
        }
        out.push_back(fits ? std::optional(r) : std::nullopt);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    lkrn_fuzz::write_seeds_of_writers(
        [](const std::string &seed, const lkrn_fuzz::Seed_Adder &add) {
            std::array<float, 4> view{};
            if (!vf::Read_Studio_File(scene_file(seed), &view, false).empty())
                return;
            vf::Save_Viewer_Scene("saved.kst", view);
            if (!ss::Studio.Save_Error)
                add('\0', "saved.kst");
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1 || size > 65536)
        return 0;
    const std::string file = scene_file(lkrn_fuzz::as_text(data, size));
    const int free_before = lkrn_runtime::free_unit();
    // The save syncs its file to the disk: in memory when the system has a folder for it.
    static const std::string again =
        std::filesystem::is_directory("/dev/shm")
            ? "/dev/shm/latkern-fuzz-" + std::to_string(static_cast<long>(::getpid())) + ".kst"
            : "again.kst";
    std::array<float, 4> view{};
    // The saved line holds a coordinate from -10 to 100 in its field (3F9.5) with a blank
    // before it; the round trip is checked for scenes whose atoms all stand there.
    const auto within_fields = [] {
        return std::all_of(ss::Studio.Atoms.begin(), ss::Studio.Atoms.end(), [](const auto &a) {
            return std::all_of(a.position.begin(), a.position.end(),
                               [](float x) { return x > -9.999f && x < 99.999f; });
        });
    };
    if (vf::Read_Studio_File(file, &view, false).empty() && !ss::Studio.Save_Error &&
        within_fields()) {
        const std::size_t atoms = ss::Studio.Atoms.size();
        const std::vector<std::string> group = group_operators();
        const auto cell = saved_cell();
        const auto looks = saved_looks();
        vf::Save_Viewer_Scene(again, view);
        if (!ss::Studio.Save_Error) {
            ss::Studio = ss::Studio_State{};
            const std::string why = vf::Read_Studio_File(again, &view, false);
            lkrn_fuzz::check(why.empty() || atoms == 0, "the saved scene reads", why);
            lkrn_fuzz::check(ss::Studio.Atoms.size() == atoms, "the saved scene's atoms",
                             std::to_string(atoms) + " atoms read, " +
                                 std::to_string(ss::Studio.Atoms.size()) + " read back");
            lkrn_fuzz::check(group_operators() == group, "the saved scene's space group",
                             std::to_string(group.size()) + " operators read, " +
                                 std::to_string(group_operators().size()) + " read back");
            // A rounded value may fall either side of the last decimal.
            const auto again_cell = saved_cell();
            lkrn_fuzz::check(!cell ||
                                 (again_cell &&
                                  std::equal(cell->begin(), cell->end(), again_cell->begin(),
                                             [](long a, long b) { return std::labs(a - b) <= 1; })),
                             "the saved scene's cell");
            const auto again_looks = saved_looks();
            for (std::size_t i = 0; i < looks.size() && i < again_looks.size(); ++i)
                lkrn_fuzz::check(
                    !looks[i] ||
                        (again_looks[i] &&
                         std::equal(looks[i]->begin(), looks[i]->end(), again_looks[i]->begin(),
                                    [](long a, long b) { return std::labs(a - b) <= 1; })),
                    "the saved scene's colours and radii", "atom " + std::to_string(i + 1));
        }
    }
    lkrn_fuzz::check(lkrn_runtime::free_unit() == free_before, "no unit left open");
    std::remove(file.c_str());
    std::remove(again.c_str());
    return 0;
}

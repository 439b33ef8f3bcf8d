// A control file opened, or a structure imported, after another file in the same session
// saves as it saves in a session of its own: nothing the earlier file left in the model
// reaches the saved file.
#include "editor/shell/file_commands.h"
#include "tests/editor/shell/vosil_test_support.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;

class Session_Leftovers_Test : public Vosil_Test {
protected:
    int placed = 0;
    // The file (a path under the checkout) copied with the files beside it into a folder of
    // its own.
    fs::path place(const std::string &file) {
        const fs::path from = fs::path(lkrn_test_paths::examples_dir()).parent_path() / file;
        const fs::path to = dir / std::to_string(++placed);
        fs::create_directories(to);
        for (const auto &e : fs::directory_iterator(from.parent_path()))
            if (e.is_regular_file())
                fs::copy_file(e.path(), to / e.path().filename());
        return to / from.filename();
    }
    // Opened (a control file) or imported (a CIF or SHELX file), then saved: the saved text,
    // its own folder named alike in every run.
    std::string open_and_save(const fs::path &file) {
        files.push_back(file.string());
        fs::path saved = file;
        if (file.extension() == ".pcr") {
            command(v::Cmd_Open);
        } else {
            press_later(213, 1);
            command(file.extension() == ".cif" ? v::Cmd_Cif : v::Cmd_Shelx);
            saved.replace_extension(".pcr");
        }
        command(v::Cmd_Save);
        std::string text = read_text(saved);
        const std::string folder = file.parent_path().string();
        for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
            text.replace(at, folder.size(), "<folder>");
        return text;
    }
};

TEST_F(Session_Leftovers_Test, TheSecondFileSavesAsItSavesAlone) {
    struct Pair {
        const char *first, *then;
    };
    const Pair pairs[] = {
        {"examples/lamno3n/lamno3n_two_phases.pcr", "examples/pbso4n/pbso4n.pcr"},
        {"examples/pbso4n/pbso4n.pcr", "examples/lamno3n/lamno3n_two_phases.pcr"},
        {"examples/lab6tof/lab6tof.pcr", "examples/pbso4nx/pbso4nx.pcr"},
        {"examples/pbso4nx/pbso4nx.pcr", "examples/lab6tof/lab6tof.pcr"},
        {"tests/data/control_file/two_patterns.pcr", "examples/pbso4x/pbso4x.pcr"},
        {"examples/lamno3n/lamno3n_two_phases.pcr", "examples/pbso4n/PbSO4-Wyckoff.cif"},
        {"examples/lab6tof/lab6tof.pcr", "tests/data/single_crystal/NaCl.res"},
        {"examples/pbso4nx/pbso4nx.pcr", "examples/lamno3n/LaMnO3.cif"},
        {"tests/data/control_file/two_patterns.pcr", "tests/data/structure_files/cif/NAC.cif"},
        {"tests/data/single_crystal/nacl.pcr", "tests/data/single_crystal/NaCl.res"},
    };
    for (const Pair &p : pairs) {
        SCOPED_TRACE(std::string(p.first) + " then " + p.then);
        // Alone: in a session started afresh.
        reset_state();
        start();
        const std::string alone = open_and_save(place(p.then));
        ASSERT_FALSE(alone.empty());
        command(v::Cmd_Close);
        open_and_save(place(p.first));
        EXPECT_EQ(open_and_save(place(p.then)), alone);
        command(v::Cmd_Close);
    }
}

} // namespace

// The Fourier input that kstr writes, read by denscope as a crystallographer gets it from the
// run, and the map that fourier computes from it loaded by the window.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/window/denscope_window.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;

// Follows one refinement through three programs: kstr writes pbso4n.inp, denscope reads it, writes
// it out again and rereads it, and fourier turns it into the map that denscope loads. Each read
// fills the shared ds::input(), so the first result is copied before the second read replaces it.
// Files are named relative to the current directory, where both programs are run as well. The test
// is built only when KSTR_PATH is defined.
class Input_File : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        ds::Install_Message_Boxes();
    }
};

#ifdef KSTR_PATH
// A refinement with the Fourier-file flag writes fourier's input; denscope reads it as a
// crystallographer gets it from the run.
TEST_F(Input_File, ReadsTheInputThatKstrWrites) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "pbso4n";
    // The run rewrites pbso4n.pcr, so it works on copies and leaves the example as it was.
    for (const auto &e : fs::directory_iterator(example))
        fs::copy_file(e.path(), e.path().filename());
    std::string pcr = lkrn_test::read_file("pbso4n.pcr");
    const std::string flags = "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1";
    // The flags line must match to the blank; if it were not found, the replace below would throw
    // instead of giving a clear failure.
    ASSERT_NE(pcr.find(flags), std::string::npos);
    // Only the tenth number changes, from 0 to 4.
    pcr.replace(pcr.find(flags), flags.size(),
                "   0   0   1   0   0   0   1  12   0   4   0  !-> Patt#: 1");
    lkrn_test::write_file("pbso4n.pcr", pcr);
    ASSERT_EQ(lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, fs::current_path()).status, 0);
    const std::string written = lkrn_test::read_file("pbso4n.inp");

    // Starts from an empty record, so that a value the reader fails to set cannot be left over
    // from before.
    ds::input() = ds::Fourier_Input{};
    ds::Read_Fourier_Input_File("pbso4n.inp");
    ASSERT_FALSE(ds::state().Error) << written;
    // A copy, not a reference: ds::input() is reset and read again further down.
    const ds::Fourier_Input first = ds::input();
    EXPECT_EQ(first.Spg_Symbol, "P N M A");
    ASSERT_EQ(first.Atoms.Natoms, 5) << written;
    EXPECT_EQ(first.Atoms.Atom[0].Label, "Pb");
    EXPECT_EQ(first.Fourier_Kind, 1);
    EXPECT_EQ(first.Reflection_File, "pbso4n.fou");
    // The gap at the sixth place counts: 6 belongs to the seventh entry and must not move up.
    EXPECT_EQ(first.Columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
    EXPECT_EQ(first.List_Mode, 2);
    EXPECT_FLOAT_EQ(first.Distances[0], 0.6f);
    EXPECT_FLOAT_EQ(first.Distances[1], 2.6f);
    EXPECT_EQ(first.Peak_Search, 5);
    // The refined cell is the one the run wrote back into its control file.
    const std::string refined = lkrn_test::read_file("pbso4n.pcr");
    for (std::size_t k = 0; k < 3; ++k) {
        // Trimmed because f10.4 pads to ten characters, and the search should depend on the digits
        // alone.
        const std::string a(
            lkrn_text::trim(lkrn_runtime::write_fmt("(f10.4)", {first.Cell_Length[k]})));
        EXPECT_NE(refined.find(a), std::string::npos) << a;
        // The length must also differ from 8.4800, 5.3980 or 6.9580, so a cell still at those
        // values fails even if the control file contains it.
        EXPECT_NE(a, lkrn_runtime::write_fmt("(f6.4)", {std::array{8.48f, 5.398f, 6.958f}[k]}));
    }
    ASSERT_TRUE(ds::Write_Fourier_Input_File("again.inp"));
    ds::input() = ds::Fourier_Input{};
    ds::Read_Fourier_Input_File("again.inp");
    const ds::Fourier_Input &second = ds::input();
    EXPECT_EQ(second.Cell_Length, first.Cell_Length);
    EXPECT_EQ(second.Spg_Symbol, first.Spg_Symbol);
    ASSERT_EQ(second.Atoms.Natoms, 5);
    for (int i = 0; i < 5; ++i) {
        const auto k = static_cast<std::size_t>(i);
        EXPECT_EQ(second.Atoms.Atom[k].Label, first.Atoms.Atom[k].Label);
        // Coordinates and occupancies pass through rounded text and are compared with a tolerance,
        // while the cell lengths above must come back exactly.
        EXPECT_NEAR(second.Atoms.Atom[k].X[0], first.Atoms.Atom[k].X[0], 1e-4);
        EXPECT_NEAR(second.Atoms.Atom[k].Occ, first.Atoms.Atom[k].Occ, 1e-3);
    }
    EXPECT_EQ(second.Columns, first.Columns);
    EXPECT_EQ(second.List_Mode, first.List_Mode);
    EXPECT_EQ(second.Peak_Search, first.Peak_Search);
    EXPECT_EQ(second.Reflection_File, first.Reflection_File);

    // fourier maps the run's reflections; denscope loads the map that fourier wrote.
    ASSERT_EQ(lkrn_test::run_process(lkrn_test_paths::program("fourier"), {"pbso4n.inp"},
                                     fs::current_path())
                  .status,
              0);
    // Load_Binary_Map is not passed a file name, so the source and the file are put in the state
    // before the call.
    ds::state().Source_Kind = 1;
    ds::state().Binary_File = "pbso4n.bin";
    ds::Load_Binary_Map(false);
    ASSERT_FALSE(ds::state().Error);
    const ds::Density_Map_Type &m = ds::density_map();
    EXPECT_EQ(m.version, "04.06");
    EXPECT_EQ(m.spg.Number, 62);
    EXPECT_EQ(m.cell.cell[0], first.Cell_Length[0]);
    EXPECT_EQ(lkrn_text::trimmed(m.reflection_file), "pbso4n.fou");
    EXPECT_EQ(m.kind, 1);
    ASSERT_GT(m.ngrid[0], 0);
    EXPECT_EQ(m.rho_box[0], m.rho[0]);
    // A row of the box has one point more than the grid: the entry at index ngrid[0] is the far
    // edge of the cell and repeats the value at index 0.
    EXPECT_EQ(m.rho_box[static_cast<std::size_t>(m.ngrid[0])], m.rho[0]);
    EXPECT_EQ(m.rho_max, *std::max_element(m.rho.begin(), m.rho.end()));
    EXPECT_EQ(m.npeaks, 5);
    // Loading must leave the map's file unit closed.
    EXPECT_FALSE(lkrn_runtime::unit_opened(ds::Map_Unit));
}
#endif

} // namespace

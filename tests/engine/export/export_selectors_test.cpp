// Which files the end of the run writes for other programs, by the selectors
// of the phases and patterns.
#include "engine/export/export_selectors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/data_files/scattering_species.h"
#include "engine/driver/run_files.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/export/export_files_support.h"
#include "tests/engine/export/export_fixture.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace fx = lkrn_export_test;
namespace ef = lkrn_export_files_test;
namespace fs = std::filesystem;
namespace exs = lkrn_export_selectors;

// Runs the end-of-run writers over a small made-up run and checks only which files appear, not
// what they hold. SetUp fills the engine tables with four one-atom phases under the run code abc;
// a test then sets the selectors, calls the writers and looks for files by relative name. The
// tables are globals shared by the tests, so SetUp clears them before filling them.
class Export_Selectors_Test : public testing::Test {
protected:
    // Built before SetUp and destroyed after TearDown, so it lasts for the whole of a test.
    lkrn_test::Scratch_Dir dir;
    void SetUp() override {
        fx::clear_tables();
        lkrn_run_globals::Run_File_Names[0] = "abc";
        lkrn_run_files::Pattern_Suffix_Mode = false;
        lkrn_run_dimensions::Run_Dimensions.NPATT = 1;
        t::Fou.fill(0);
        ef::install_roles();
        lkrn_runtime::open_text_unit(7);
        const fx::Atom_Fixture fe{"Fe1", "FE", 0.1f, 0.2f, 0.3f};
        for (int ph = 1; ph <= 4; ++ph)
            fx::add_phase(ph, "ph", "P 1", {4, 5, 6}, {90, 90, 90}, "", {fe});
        // add_phase does not set slot 5, the occupancy. With one atom per phase, atom a belongs to
        // phase a, and all four point to species 1, FE.
        for (int a = 1; a <= 4; ++a) {
            t::Atom_Param_Table.value(a, 5) = 1.0f;
            t::Species_Index[0][static_cast<std::size_t>(a - 1)][0] = 1;
        }
        lkrn_scattering_species::Scattering_Species_Tables.symbol(1, 1) = "FE";
        lkrn_phase_setup_tables::Mult[0] = 1;
    }
    void TearDown() override { lkrn_runtime::close_unit(7); }
};

TEST_F(Export_Selectors_Test, PhaseFiles) {
    auto &h = t::Phase_Header;
    h[0].Jbt = 1; // magnetic: the magnetic CIF
    h[1].Jbt = 10;
    h[1].Isy = 2; // a magnetic group: none of these files
    h[1].Jvi = 1;
    h[1].Jdi = 3;
    h[2].Jvi = 2;
    h[2].Jdi = 4;
    h[2].Max_dst = 3.0f;
    h[3].Jbt = 1;
    h[3].Nvk = 3; // more vectors than the CIF in P1 takes
    exs::Write_Phase_Export_Files();
    EXPECT_TRUE(fs::exists("abc1.mcif"));
    EXPECT_FALSE(fs::exists("abc2.mcif"));
    EXPECT_FALSE(fs::exists("abc2.sch"));
    EXPECT_FALSE(fs::exists("abc_2.lkf"));
    EXPECT_TRUE(fs::exists("abc3.sch"));
    EXPECT_TRUE(fs::exists("abc_3.lkf"));
    EXPECT_TRUE(fs::exists("abc_3.dis"));
    EXPECT_FALSE(fs::exists("abc4.mcif"));
    // Jvi 1 gave phase 2 no abc2.sch above but gives it an .atm file here; phase 1, whose Jvi the
    // test never sets, gets none.
    exs::Write_Atom_Coordinate_Files();
    EXPECT_FALSE(fs::exists("abc1.atm"));
    EXPECT_TRUE(fs::exists("abc2.atm"));
    EXPECT_TRUE(fs::exists("abc3.atm"));
}

TEST_F(Export_Selectors_Test, PatternFiles) {
    struct Case {
        int fou;
        const char *file;
    };
    const Case cases[] = {{2, "abc.ins"},     {-2, "abc.ins"}, {7, "abc.spf"},
                          {-7, "edma.input"}, {3, "abc.inp"},  {-6, "abc.inp"}};
    for (const Case &c : cases) {
        t::Fou[0] = c.fou;
        exs::Write_Pattern_Export_Files(1);
        EXPECT_TRUE(fs::exists(c.file)) << c.fou;
        // Cases share file names: without this the abc.ins left by 2 would also satisfy the check
        // for -2.
        for (const auto &e : fs::directory_iterator("."))
            fs::remove(e.path());
    }
    t::Fou[0] = 1;
    // The loop left the directory empty, so a file found here can only come from selector 1.
    exs::Write_Pattern_Export_Files(1);
    EXPECT_TRUE(fs::is_empty("."));
}

} // namespace

// The calculated-intensity file of calculation-only runs: its lines, the
// q filter of flipping ratios only, the phase's own block, the vector layout,
// and the file read back by the integrated-intensity reader.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "engine/structure_factors/calculated_intensity_file.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "sf_support.h"

namespace {

using namespace sf_test;
namespace wa = lkrn_work_arrays;
namespace it = lkrn_integrated_tables;
using lkrn_calculated_intensity_file::Write_Int_File;

// Fixture for writing and reading back `sim.int`. Each test puts its reflections straight into the
// shared work arrays with `refl`, calls `Write_Int_File(phase, pattern)` and compares the lines
// that `file` reads from disk.
class Calc_Int_File : public ::testing::Test {
protected:
    void SetUp() override {
        allocate_arrays();
        auto &ra = wa::Reflection_Arrays;
        // Released first, so that the three arrays get the sizes given here whatever
        // `allocate_arrays` left in them.
        ra.GAM.release();
        ra.GAM.allocate({Max_Refl, 2, 1});
        ra.MLT.release();
        ra.MLT.allocate({Max_Refl, 2, 1});
        ra.extraSXinfo.release();
        ra.extraSXinfo.allocate(Max_Refl, 2);
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = Max_Refl;
        d.MaxPOINT = 2 * Max_Refl;
        lkrn_test::install_capture_roles();
        it::Reset_Integrated_Tables();
        t::Nref_Int = {};
        // The blanks on both sides are deliberate: the expected first line is "Simulated data", so
        // the writer has to trim the title.
        t::Title = "  Simulated data  ";
        lkrn_run_globals::Run_File_Names[0] = "sim";
        for (int ph = 0; ph < 2; ++ph) {
            t::Phase_Header[ph] = {};
            t::Lambda_Int[0][ph] = 0.84f;
            t::Itypdata[0][ph] = 0;
        }
    }
    // Runs before the member `dir_` is destroyed, so unit 15 no longer holds `sim.int` open by
    // then. The tables are global and outlive the fixture, hence the resets.
    void TearDown() override {
        lkrn_runtime::close_unit(15);
        t::Itypdata[0][0] = t::Itypdata[0][1] = 0; // the driver's tests read these
        t::Phase_Header[1].Nvk = 0;
    }
    // Stores reflection j, counted from 1, in row Max_Refl - j: reflection 1 takes the last row
    // and later ones go downwards. `y` goes to CORR and `q` to GAM, the two columns after the code
    // in the file; `iv` is the number of the propagation vector, 0 for none.
    static void refl(int j, int h, int k, int l, float fobs, float y, float q, int ph = 1,
                     int iv = 0) {
        auto &ra = wa::Reflection_Arrays;
        const auto n = static_cast<std::size_t>(Max_Refl - j);
        ra.IREFS(n, 0) = lkrn_packed_hkl::Pack_Hkl(h, k, l, 1, ph);
        ra.IHKL(n, 0) = iv;
        ra.FOBS(n, 0) = fobs;
        ra.CORR(n, 0) = y;
        ra.GAM(n, 0) = q;
    }
    // The writer leaves unit 15 open, so its buffer is flushed before a second stream reads the
    // file. A missing file gives an empty list.
    static std::vector<std::string> file() {
        lkrn_runtime::flush_unit(15);
        std::ifstream in("sim.int");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    lkrn_test::Scratch_Dir dir_;
};

TEST_F(Calc_Int_File, LinesWithoutVectors) {
    t::Nref_Int[0][0] = 0;
    // A phase without reflections still gets its five header lines.
    Write_Int_File(1, 1);
    const std::vector<std::string> header{"Simulated data", "(3i4,2f13.4,i3,4f8.4)",
                                          "!  Lambda  Itypdata  iPow ", "  0.8400       0       0",
                                          "!  h   k   l      Gcalc   pseudo-sig  Cod "
                                          "Extinction(y) q(=sin^2(gam)"};
    EXPECT_EQ(file(), header);

    // Without an orientation matrix q is 1: the reflection is still written.
    t::Nref_Int[0][0] = 2;
    refl(1, 1, -2, 3, 1234.56789f, 0.98765f, 0.5f);
    refl(2, 2, 0, 0, 10.0f, 1.0f, 1.0f);
    // Writing again replaces the file: five header lines and two reflections make 7, not 12.
    Write_Int_File(1, 1);
    auto l = file();
    ASSERT_EQ(l.size(), 7u);
    // 0.98765f is stored just below 0.98765, so four decimals give 0.9876 and not 0.9877.
    EXPECT_EQ(l[5], "   1  -2   3    1234.5679       0.1000  1  0.9876  0.5000");
    EXPECT_EQ(l[6], "   2   0   0      10.0000       0.1000  1  1.0000  1.0000");
    // Flipping ratios leave out q = 0 (a ratio of 1 whatever the moments) and keep q = 1;
    // their header keeps the beam's polarisations, with which they were calculated.
    t::Itypdata[0][0] = 2;
    auto &F = lkrn_integrated_tables::int_file(1, 1);
    F.polarp = 0.95f;
    F.polarm = 0.9f;
    // Three reflections are offered, but the third has q = 0 and is dropped, so the file again has
    // 5 + 2 lines.
    t::Nref_Int[0][0] = 3;
    refl(3, 0, 0, 1, 3.0f, 1.0f, 0.0f);
    Write_Int_File(1, 1);
    l = file();
    ASSERT_EQ(l.size(), 7u);
    EXPECT_EQ(l[2], "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    EXPECT_EQ(l[3], "  0.8400       2       0   0.95000   0.90000    0");
    EXPECT_EQ(l[6], "   2   0   0      10.0000       0.1000  1  1.0000  1.0000");
    F = {};
}

// Reflections of all phases share one list, and a phase's block starts after the counts of the
// phases before it. With one reflection in phase 1, phase 2 starts at reflection 2, and 1 1 1 must
// not appear in its file.
TEST_F(Calc_Int_File, OwnBlockOfTheSecondPhaseAndVectors) {
    t::Nref_Int[0][0] = 1;
    t::Nref_Int[0][1] = 1;
    refl(1, 1, 1, 1, 5.0f, 1.0f, 1.0f);
    refl(2, 2, 2, 0, 7.0f, 0.9f, 1.0f, 2, 1);
    t::Phase_Header[1].Nvk = 1;
    t::Kvec_Param_Table.value(2, 1, 1) = 0.5f;
    t::Kvec_Param_Table.value(2, 1, 2) = 0.0f;
    t::Kvec_Param_Table.value(2, 1, 3) = 0.25f;
    Write_Int_File(2, 1);
    const auto l = file();
    // The vector count and one line for the vector come before the column headings: 4 + 2 + 1 + 1
    // = 8 lines.
    ASSERT_EQ(l.size(), 8u);
    EXPECT_EQ(l[1], "(4i4,2f13.4,i3,4f8.4)");
    EXPECT_EQ(l[4], "    1");
    EXPECT_EQ(l[5], "    1   0.50000   0.00000   0.25000");
    // The last three numbers are the indices with the vector added: 2 + 0.5, 2 + 0 and 0 + 0.25.
    // The fourth integer is the vector's number.
    EXPECT_EQ(l[7], "   2   2   0   1       7.0000       0.1000  1  0.9000  1.0000  2.5000  2.0000"
                    "  0.2500");
}

TEST_F(Calc_Int_File, ReadBackGivesTheCalculatedValues) {
    t::Nref_Int[0][0] = 2;
    refl(1, 1, 1, 1, 1234.56789f, 0.98765f, 1.0f);
    refl(2, 2, 0, 0, 55.5f, 1.0f, 1.0f);
    Write_Int_File(1, 1);
    // The reader opens the same file on the same unit, so the writer's connection has to end
    // first.
    lkrn_runtime::close_unit(15);
    auto roles = lkrn_test::capture_roles();
    // Stands in for the program's own opening of the run files and connects just the file written
    // above.
    roles.Open_Run_Files = [](int, int, int) {
        lkrn_runtime::open_unit(15, "sim.int",
                                {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read});
    };
    lkrn_front_end::install_roles(roles);
    auto &s = lkrn_reflection_tables::phase_symmetry(1);
    s = {};
    // In this primitive cubic group 1 1 1 and 2 0 0 are neither extinct nor equivalent, so both
    // can be expected back.
    lkrn_crystallographic_symmetry::Set_SpaceGroup("P m -3 m", s.SpG);
    lkrn_crystal_metrics::set_crystal_cell({4, 4, 4}, {90, 90, 90}, s.Cell);
    lkrn_runtime::open_unit(7, "listing.out",
                            {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    auto &ra = wa::Reflection_Arrays;
    // Wipes what `refl` and the writer's input left behind; otherwise the checks below could pass
    // without anything having been read.
    ra.FOBS.fill(0.0f);
    ra.ICOD.fill(0);
    t::Nref_Int = {};
    lkrn_integrated_intensity_file::Read_Integrated_Intensities(1, 1);
    lkrn_runtime::close_unit(7);
    EXPECT_EQ(t::Nref_Int[0][0], 2);
    EXPECT_NEAR(ra.FOBS(Max_Refl - 1, 0), 1234.5679f, 1e-3f);
    // 55.5 is exact both in four decimals and in binary, so equality holds; 1234.56789 was rounded
    // in the file and needs a tolerance.
    EXPECT_EQ(ra.FOBS(Max_Refl - 2, 0), 55.5f);
    EXPECT_EQ(ra.SIGM(Max_Refl - 1, 0), 0.1f);
    EXPECT_EQ(ra.ICOD(Max_Refl - 1, 0), 1);
    EXPECT_NEAR(it::int_file(1, 1).Lambda, 0.84f, 1e-6f);
}

} // namespace

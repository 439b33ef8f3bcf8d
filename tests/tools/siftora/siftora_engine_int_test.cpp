// The .int file that siftora writes for NaCl, read back by the refinement engine's
// integrated-intensity reader.
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/tools/siftora/siftora_test_util.h"

namespace {

using namespace siftora_test;
namespace t = lkrn_engine_tables;
namespace wa = lkrn_work_arrays;

// At namespace scope so that the lambda below, which captures nothing, can use it. It must be set
// before that lambda is called.
std::string Int_Path;

TEST(SiftoraIntFile, EngineReadsTheReducedNaClList) {
    Run_Dir dir;
    dir.copy(data("single_crystal/NaCl.hkl"), "NaCl.hkl");
    ASSERT_EQ(dir.red(red_head("NaCl.hkl", Nacl_Items + "HKL_T 0\n")).status, 0);
    Int_Path = (dir.path() / "out.int").string();

    auto roles = lkrn_test::capture_roles();
    // Stands in for the engine's own opening of files: whatever the arguments, unit 15 is
    // connected to siftora's list, and a nonzero result of open_unit sets the error flag.
    roles.Open_Run_Files = [](int, int, int) {
        lkrn_run_globals::Open_Error_Flag =
            lkrn_runtime::open_unit(15, Int_Path,
                                    {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}) != 0;
    };
    lkrn_front_end::install_roles(roles);
    constexpr int MaxR = 1000;
    auto &d = lkrn_run_dimensions::Run_Dimensions;
    // These limits must agree with the array sizes allocated below; 1000 leaves ample room for the
    // 111 reflections.
    d.MaxREFLX = MaxR;
    d.MaxPOINT = MaxR;
    auto &ra = wa::Reflection_Arrays;
    for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
        a->allocate({MaxR, 1, 1});
    for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA})
        a->allocate({MaxR, 1, 1});
    ra.REFS.allocate({MaxR, 6, 1});
    ra.extraSXinfo.allocate(MaxR, 1);
    wa::Point_Arrays.IWW.allocate({MaxR, 1, 1});
    // The tables are global, so counts and phase settings are cleared before the reader fills
    // them.
    lkrn_integrated_tables::Reset_Integrated_Tables();
    t::Nref_Int = {};
    t::Phase_Header[0] = {};
    t::Phase_Pattern[0][0] = {};
    t::Phase_Symmetry[0].MagMat = 0;
    lkrn_reflection_tables::Phase_Pattern[0][0] = {};
    // Phase 1 is element 0 of the bare arrays but number 1 for the accessor functions. Its group
    // and cell are set by hand, as no engine control file is read.
    auto &s = lkrn_reflection_tables::phase_symmetry(1);
    s = {};
    lkrn_crystallographic_symmetry::Set_SpaceGroup("F m -3 m", s.SpG);
    lkrn_crystal_metrics::set_crystal_cell({5.641087f, 5.641087f, 5.641087f}, {90, 90, 90}, s.Cell);
    t::N_Sigma[0][0] = t::N_Sigma[0][1] = 0.0f;
    t::Iwg[0] = 0;
    lkrn_runtime::open_unit(7, (dir.path() / "engine.out").string(),
                            {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});

    std::string stopped;
    // A stop is caught and kept as text, so the test can show its message and still reach the
    // clean-up.
    try {
        lkrn_integrated_intensity_file::Read_Integrated_Intensities(1, 1);
    } catch (const lkrn_runtime::Program_Stop &e) {
        stopped = e.what();
    }
    EXPECT_EQ(stopped, "");
    // Both counters, the one of the file and the one of the pattern and phase, must hold all 111
    // merged reflections.
    EXPECT_EQ(lkrn_integrated_tables::int_file(1, 1).Nref_Read, 111);
    EXPECT_EQ(t::Nref_Int[0][0], 111);

    lkrn_runtime::close_unit(7);
    lkrn_runtime::close_unit(15);
    // The arrays outlive the test unless released. The checks above are EXPECT, not ASSERT, so a
    // failed one does not skip this.
    for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
        a->release();
    for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA, &ra.REFS})
        a->release();
    ra.extraSXinfo.release();
    wa::Point_Arrays.IWW.release();
}

} // namespace

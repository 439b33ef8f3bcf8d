// The set-up pass as a whole: its early returns, its end and the failure it
// leaves for the run driver.
#include <string>

#include "engine/model/run_dimensions.h"
#include "engine/setup/run_setup.h"
#include "library/foundation/string_util.h"
#include "library/scattering_tables/scattering_tables.h"
#include "tests/engine/setup/setup_test_support.h"

namespace lkrn_test {
namespace {

namespace g = lkrn_run_globals;

// Each test runs Run_Conditions_Setup with no phases, so the cases differ by the job, the codes
// and the pattern's data kind.
class Setup_Driver : public Setup_Test {
protected:
    void SetUp() override {
        Setup_Test::SetUp();
        lkrn_run_dimensions::Run_Dimensions.MaxPARAM = 20;
        auto &wa = lkrn_work_arrays::Work_Arrays;
        wa.VALX.allocate({21, 1, 1});
        // The error state is global and the decoding test leaves it non-zero, so it is cleared
        // before each test.
        lkrn_string_utilities::FindFMT_State.error_code = 0;
        lkrn_string_utilities::FindFMT_State.message_lines.line_count = 0;
        t::Nph = 0;
        // Start 10, step 1 and end 20 give (20 - 10) / 1 + 1 = 11 points, the same grid as the
        // header and the eleven intensities of e.dat.
        t::Step[0] = 1.0f;
        t::Thmin[0] = 10.0f;
        t::Thmax[0] = 20.0f;
    }
    void TearDown() override {
        lkrn_work_arrays::Work_Arrays.VALX.release();
        Setup_Test::TearDown();
    }
    // Chem_Info stands for all the scattering tables: it is non-empty until the last steps of a
    // full set-up release them.
    static bool tables_allocated() { return !lkrn_scattering_tables::Chem_Info.empty(); }
};

TEST_F(Setup_Driver, EarlyReturnOnlyForPatternCalculations) {
    // Job 4 (electron refinement) reaches the end-of-set-up steps; Job 2 returns.
    std::string data = "10 1 20\n";
    for (int i = 0; i < 11; ++i)
        data += "5\n";
    write_file("e.dat", data);
    struct Case {
        int job;
        bool freed;
    } cases[] = {{2, false}, {3, false}, {4, true}, {0, true}};
    // Jobs 2 and 3 keep the tables, jobs 4 and 0 free them; the end message is due in both cases,
    // so only the tables tell the two paths apart.
    for (const Case &c : cases) {
        open_listing();
        Captured_Messages.clear();
        g::Run_File_Names[1] = "e";
        t::Job[0] = c.job;
        // Drops the points of the previous round, so that NPTS() counts what this round has read.
        lkrn_powder_data::Reset_Powder_Data_State();
        ASSERT_EQ(stop_of([] { lkrn_run_setup::Run_Conditions_Setup(); }), "") << c.job;
        EXPECT_TRUE(said(" => End of preliminary calculations !")) << c.job;
        EXPECT_EQ(!tables_allocated(), c.freed) << c.job;
        EXPECT_EQ(NPTS(), 11) << c.job;
    }
}

TEST_F(Setup_Driver, SecondDecodingFailureEndsTheSetUp) {
    t::Job[0] = 2;
    t::Pattern_Globals.code(1, 1) = 211.0f; // parameter 21 > MaxPARAM 20
    // An empty string means that no program stop was raised: the set-up returns normally and the
    // failure is seen only in FindFMT_State.
    EXPECT_EQ(stop_of([] { lkrn_run_setup::Run_Conditions_Setup(); }), "");
    // The warning has to be the last message, since nothing more is reported once the decoding has
    // failed.
    EXPECT_EQ(Captured_Messages.back(), " => W A R N I N G : error after modifying codes! ");
    EXPECT_FALSE(said(" => End of preliminary calculations !"));
    EXPECT_NE(lkrn_string_utilities::FindFMT_State.error_code, 0);
    // The return comes before the release, so the tables are still there although the set-up
    // failed.
    EXPECT_TRUE(tables_allocated());
}

// An integrated-intensity pattern gets its own block instead of the
// global parameters and the data of a powder pattern.
TEST_F(Setup_Driver, IntegratedIntensityPatternGetsItsBlock) {
    open_listing();
    t::Job[0] = 2;
    // This value selects the integrated-intensity block; the listing is then checked for a line of
    // that block and for the absence of the powder heading.
    t::Uni[0] = 10;
    EXPECT_EQ(stop_of([] { lkrn_run_setup::Run_Conditions_Setup(); }), "");
    EXPECT_TRUE(has(out(), " => Number of Integrated intensity files to be read:    0"));
    EXPECT_FALSE(has(out(), " => Global parameters and codes ==>"));
}

} // namespace
} // namespace lkrn_test

// The phase-contribution files named and opened by the driver's run files, as
// in kstr.
#include <string>

#include <gtest/gtest.h>

#include "engine/driver/run_files.h"
#include "engine/output/phase_contributions.h"
#include "tests/engine/output/plot_scenario.h"

namespace {

namespace t = lkrn_engine_tables;

TEST(PhaseContributionFiles, RunCodeAndPhaseNumberNameTheFile) {
    lkrn_test::Plot_Scenario sc;
    // The scenario's installed roles are kept and only the file opening is replaced by the
    // driver's own.
    auto roles = lkrn_front_end::installed_roles();
    roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_front_end::install_roles(roles);
    lkrn_run_files::Pattern_Suffix_Mode = false;
    lkrn_run_globals::Run_File_Names[0] = "abc";
    t::Nph = 3;
    t::Phase_Header[2].Name = "Fe2O3 hematite";
    sc.scan(1, 2, 10.0f, 0.05f);
    // The upper limit in the header comes from Thmax, not from the two points scanned. Both limits
    // lose the zero shift: 10 - 0.02 = 9.98 and 120 - 0.02 = 119.98.
    t::Thmax[0] = 120.0f;
    t::Pattern_Globals.value(1, 1) = 0.02f;
    t::Ipr[0] = 2;
    lkrn_phase_contributions::Write_Phase_Contributions(1, 3, false);
    const auto lines = sc.file_lines("abc3.sub");
    ASSERT_EQ(lines.size(), 2u);
    // The phase name is filled with blanks to 30 characters: 14 + 16.
    EXPECT_EQ(lines[0], "    9.9800  0.050000  119.9800   ! Phase No:   3 Fe2O3 hematite" +
                            std::string(16, ' '));
    EXPECT_EQ(lines[1], "       0       0");
}

} // namespace

/*
 * Runs the refinement driver in a scratch directory with a fixed clock and captured messages, and
 * checks what it reports and how it stops. The fixture installs capturing roles but keeps the real
 * file opener, so missing files give their true error texts. One test runs twice over deliberately
 * dirtied global state and expects identical messages; the other shows that the driver's argument
 * picks the control file.
 */
#include "engine/driver/run_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/driver/run_files.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/clock.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace g = lkrn_run_globals;
using lkrn_test::Captured_Messages;

namespace {

class Run_Driver : public testing::Test {
protected:
    void SetUp() override {
        auto roles = lkrn_test::capture_roles();
        // The opener has to be put in before install_roles, which is handed the finished set.
        roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
        lkrn_test::Captured_Messages.clear();
        lkrn_front_end::install_roles(roles);
        g::Run_File_Names = {};
        g::Run_File_Names[0] = "abc";
        g::Run_File_Names[1] = "abc";
        // The fourth field, 0, does not show in the start line: the rest prints as 05/03/2016 and
        // 09:07:02.125.
        lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2016, 3, 5, 0, 9, 7, 2, 125});
    }
    void TearDown() override {
        lkrn_runtime::fix_date_and_time(std::nullopt);
        // Closed here because dir is destroyed only after TearDown, so no channel outlives the
        // directory's object.
        for (int u : {1, 7, 8})
            lkrn_runtime::close_unit(u);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
    static int run() {
        try {
            lkrn_run_driver::Run_Refinement(0);
        } catch (const lkrn_runtime::Program_Stop &s) {
            return s.status;
        }
        // Reached only when the driver returns without a Program_Stop.
        return 0;
    }
    lkrn_test::Scratch_Dir dir;
};

} // namespace

// Runs of one process: the second starts as the first, whatever the first left.
TEST_F(Run_Driver, EachRunStartsClean) {
    // The text ends before any phase name, so reading stops at phase 1 with status 1, after the
    // storage step.
    lkrn_test::write_file("abc.pcr", "title\n   0   7   1\n   0   0   1\n1.54 1.54 0 40 8\n  1\n  "
                                     "0\n 0 0 0 0 0 0 1.54 0 0\n 0\n 0\n");
    lkrn_run_files::Pattern_Suffix_Mode = true;
    g::Extinction_Warning_Flag = true;
    g::Extinction_Warning_Text = " ----> WARNING!: Extinction correction fixed to 1.0";
    // The open error of a run whose file was missing, and a memory figure
    // that arrays allocated outside the count left off.
    lkrn_work_arrays::Allocated_Bytes -= 801600;
    g::Open_Error_Flag = true;
    g::Open_Error_Message = " => Error opening file: abc.new Unit: 1";
    EXPECT_EQ(run(), 1);
    EXPECT_FALSE(lkrn_run_files::Pattern_Suffix_Mode);
    EXPECT_FALSE(g::Extinction_Warning_Flag);
    // A copy, since the captured list is cleared before the second run.
    const std::vector<std::string> first = Captured_Messages;
    EXPECT_EQ(first, (std::vector<std::string>{
                         " ", " => START Date:05/03/2016  Time => 09:07:02.125",
                         " => Reading control file *.PCR ...", " Error reading the PCR file:",
                         " Error reading the phase name in PCR file. Phase:   1",
                         " Program interrupted"}));
    // The reader's storage step ran: the arrays exist at the default size.
    EXPECT_EQ(lkrn_work_arrays::Allocated_Bytes, 110535272);
    Captured_Messages.clear();
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(Captured_Messages, first);
    // The same total, not twice it: the second run does not count its arrays on top of the
    // first's.
    EXPECT_EQ(lkrn_work_arrays::Allocated_Bytes, 110535272);
}

TEST_F(Run_Driver, NewParameterFileWhenAsked) {
    EXPECT_EQ(run(), 1);
    // No control file was written, so argument 0 fails on abc.pcr and argument 1, below, on
    // abc.new.
    EXPECT_EQ(Captured_Messages.back(), " => Error opening file: abc.pcr Unit: 1");
    try {
        lkrn_run_driver::Run_Refinement(1);
    } catch (const lkrn_runtime::Program_Stop &) {
    }
    EXPECT_EQ(Captured_Messages.back(), " => Error opening file: abc.new Unit: 1");
}

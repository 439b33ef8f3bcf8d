// A run for the set-up tests: point columns of a chosen size, the capture
// front end with the real opening of the run files, a scratch directory, and
// the listing (unit 7) and summary (unit 8) in files the test reads back.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data_files/powder_data.h"
#include "engine/driver/run_files.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/setup_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/setup/pattern_setup.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace lkrn_test {

namespace t = lkrn_engine_tables;

// Gives each test a fresh run for one pattern and up to 5000 points, with helpers to fill the
// point columns and read back what a step wrote. The engine keeps its state in globals, so prepare
// resets tables, sizes and arrays before the test body, and TearDown closes the units and releases
// the arrays after it. Tests place points with grid or the column accessors, call a step, perhaps
// through stop_of, and look at out, sum or the captured messages. Points and patterns count from 1
// in these helpers.
class Setup_Test : public testing::Test {
protected:
    void SetUp() override { prepare(5000, 1); }
    void TearDown() override {
        lkrn_powder_data::Reset_Powder_Data_State();
        for (int u : {2, 3, 7, 8})
            lkrn_runtime::close_unit(u);
        auto &p = lkrn_work_arrays::Point_Arrays;
        for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
            a->release();
        p.IWW.release();
        lkrn_work_arrays::Reflection_Arrays.WGHT.release();
        // These two are globals as well; cleared here, a temperature file named in one test cannot
        // reach the next.
        lkrn_setup_tables::Temperature_From_File = false;
        lkrn_setup_tables::Temperature_File.clear();
    }

    void prepare(int max_point, int npatt) {
        install_capture_roles();
        auto roles = capture_roles();
        roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
        lkrn_front_end::install_roles(roles);
        lkrn_powder_data::Reset_Powder_Data_State();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        // Clears every size first, so the two set below must come after it.
        d = {};
        d.MaxPOINT = max_point;
        d.NPATT = npatt;
        lkrn_run_state::Reset_Run_State();
        namespace g = lkrn_run_globals;
        g::Run_File_Names = {};
        g::Run_File_Names[0] = "run";
        g::Data_File_Extension = {};
        g::Integrated_Intensity_Pattern = {};
        g::Open_Error_Flag = false;
        g::Refined_Parameter_Count = 0;
        t::Pattern_Flag.fill(1);
        auto &p = lkrn_work_arrays::Point_Arrays;
        // One row more than max_point and at least two pattern columns, even for a single pattern:
        // the default run gets 5001 by 2.
        const std::size_t rows = static_cast<std::size_t>(max_point) + 1;
        const std::size_t cols = static_cast<std::size_t>(std::max(npatt, 2));
        for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK}) {
            a->allocate({rows, cols, 1});
            a->fill(0.0f);
        }
        p.IWW.allocate({rows, cols, 1});
        lkrn_work_arrays::Reflection_Arrays.WGHT.allocate({80, 1, 1});
        open_listing();
    }

    static void open_listing() {
        // Replace empties both files on each call, which lets a test check a second case without
        // the lines of the first.
        lkrn_runtime::Open_Options w{lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write};
        lkrn_runtime::open_unit(7, "run.out", w);
        lkrn_runtime::open_unit(8, "run.sum", w);
    }

    // The stop text of a step that ended the run, or "" when it returned.
    template <class F> static std::string stop_of(F &&f) {
        // Only Program_Stop is caught; any other exception goes on to the test framework. The text
        // returned is the last message captured so far, or "?" if there is none, so that such a
        // stop is not taken for a normal return.
        try {
            f();
        } catch (const lkrn_runtime::Program_Stop &) {
            return Captured_Messages.empty() ? std::string("?") : Captured_Messages.back();
        }
        return {};
    }

    static std::vector<std::string> lines_of(const std::string &file, int unit) {
        // The unit is still open for writing, so its buffered text must reach the file before the
        // file is read.
        lkrn_runtime::flush_unit(unit);
        std::vector<std::string> lines;
        std::string all = read_file(file), line;
        for (char c : all) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        // Text after the last line end is not returned, while an empty line comes back as an empty
        // string.
        return lines;
    }
    static std::vector<std::string> out() { return lines_of("run.out", 7); }
    static std::vector<std::string> sum() { return lines_of("run.sum", 8); }
    // Matches whole lines exactly, leading and trailing blanks included; part of a line is not
    // enough.
    static bool has(const std::vector<std::string> &lines, const std::string &l) {
        for (const auto &x : lines)
            if (x == l)
                return true;
        return false;
    }
    static bool said(const std::string &m) { return has(Captured_Messages, m); }

    // Returns a reference, so tests can assign to a point as well as read it. Index 0 must not be
    // passed: i - 1 would wrap round to a huge unsigned value.
    static float &TXV(int i, int p = 1) {
        return lkrn_work_arrays::Point_Arrays.TXV(std::size_t(i - 1), std::size_t(p - 1));
    }
    static float &Y(int i, int p = 1) {
        return lkrn_work_arrays::Point_Arrays.Y(std::size_t(i - 1), std::size_t(p - 1));
    }
    static float &VAR(int i, int p = 1) {
        return lkrn_work_arrays::Point_Arrays.VAR(std::size_t(i - 1), std::size_t(p - 1));
    }
    static float &BK(int i, int p = 1) {
        return lkrn_work_arrays::Point_Arrays.BK(std::size_t(i - 1), std::size_t(p - 1));
    }
    static int &NPTS(int p = 1) {
        return lkrn_run_dimensions::Run_Dimensions.NPTS[std::size_t(p - 1)];
    }
    // An equally spaced grid on pattern p.
    static void grid(float lo, float step, float hi, int p = 1) {
        const std::size_t q = std::size_t(p - 1);
        t::Thmin[q] = lo;
        t::Step[q] = step;
        t::Thmax[q] = hi;
        t::Constant_Step[q] = 1;
        // Adds 1 to count both ends and 0.5 to round: from 10 to 30 in steps of 0.05 gives 401.5,
        // cut to 401, even if the quotient falls slightly below 400. The step must not be zero,
        // and the count must fit the allocated rows.
        NPTS(p) = static_cast<int>((hi - lo) / step + 1.5f);
        // Each position is worked out from lo, not from the point before, so rounding errors do
        // not add up along the grid.
        for (int i = 1; i <= NPTS(p); ++i)
            TXV(i, p) = lo + static_cast<float>(i - 1) * step;
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the units are closed
    // before the directory object goes.
    Scratch_Dir dir_;
};

} // namespace lkrn_test

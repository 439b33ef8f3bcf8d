// A run for the pattern-reader tests: point columns of a chosen size, the
// capture front end with the real opening of the run files, a scratch
// directory, and the listing on unit 7 in a file the test can read back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/data_files/powder_data.h"
#include "engine/driver/run_files.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_state.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace lkrn_test {

// Number of times the Open_Run_Files role has been called since the last prepare. It is inline, so
// every source file that includes this header shares one counter.
inline int Open_Count = 0;

class Powder_Test : public testing::Test {
protected:
    void SetUp() override { prepare(70000, 1); }
    // Runs before dir_ is destroyed, so unit 7 lets go of listing.out while the scratch directory
    // object still exists.
    void TearDown() override {
        lkrn_powder_data::Reset_Powder_Data_State();
        lkrn_runtime::close_unit(7);
        auto &p = lkrn_work_arrays::Point_Arrays;
        for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK})
            a->release();
        p.IWW.release();
    }

    // SetUp has already run this once with 70000 points and one pattern; a test that needs another
    // size, or a second reading from a fresh state, calls it again.
    void prepare(int max_point, int npatt) {
        install_capture_roles();
        // A copy of the capture roles in which one entry is replaced: the wrapper counts the call
        // and passes its arguments on unchanged to the real opening.
        auto roles = capture_roles();
        roles.Open_Run_Files = [](int nopf, int p, int q) {
            ++Open_Count;
            lkrn_run_files::Open_Run_Files(nopf, p, q);
        };
        lkrn_front_end::install_roles(roles);
        Open_Count = 0;
        lkrn_powder_data::Reset_Powder_Data_State();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d = {};
        d.MaxPOINT = max_point;
        d.NPATT = npatt;
        lkrn_run_state::Reset_Run_State();
        namespace g = lkrn_run_globals;
        g::Run_File_Names = {};
        g::Data_File_Extension = {};
        g::Integrated_Intensity_Pattern = {};
        auto &p = lkrn_work_arrays::Point_Arrays;
        // One row more than the point limit: 70000 points give 70001 rows.
        const std::size_t rows = static_cast<std::size_t>(max_point) + 1;
        const std::size_t cols = static_cast<std::size_t>(npatt);
        for (auto *a : {&p.TXV, &p.Y, &p.VAR, &p.YC, &p.BK}) {
            a->allocate({rows, cols, 1});
            // The fill is not zero, so a point that the reader fails to set shows up as 7 instead
            // of passing for a genuine zero.
            a->fill(7.0f); // what an earlier pattern left
        }
        p.IWW.allocate({rows, cols, 1});
        p.IWW.fill(3);
        lkrn_runtime::open_unit(7, "listing.out",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    }

    // Pattern p reads file name + ext with instrument code instr.
    static void pattern(int p, int instr, const std::string &name, const std::string &ext) {
        // The name table is indexed by p itself, the other two by p - 1: pattern 1 uses name slot
        // 1 but slot 0 of the extensions and codes.
        lkrn_run_globals::Run_File_Names[static_cast<std::size_t>(p)] = name;
        lkrn_run_globals::Data_File_Extension[static_cast<std::size_t>(p - 1)] = ext;
        lkrn_engine_tables::Ins[static_cast<std::size_t>(p - 1)] = instr;
    }
    // The text of the stop that ended the read, or "" when it returned.
    static std::string read(int p) {
        // Only Program_Stop is caught, so another exception still fails the test. A stop without a
        // captured message gives "?", which keeps it distinct from the empty string of a normal
        // return.
        try {
            lkrn_powder_data::Read_Powder_Data(p);
        } catch (const lkrn_runtime::Program_Stop &) {
            return Captured_Messages.empty() ? std::string("?") : Captured_Messages.back();
        }
        return {};
    }
    static std::vector<std::string> listing_lines() {
        // Lines still held in the unit's buffer would be missing from the file read below.
        lkrn_runtime::flush_unit(7);
        std::vector<std::string> lines;
        std::string all = read_file("listing.out"), line;
        for (char c : all) {
            // A line counts once its line end is seen; text after the last one is dropped.
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
    // Compares whole lines, leading blanks included, and reads the file afresh on each call.
    static bool listed(const std::string &line) {
        for (const std::string &l : listing_lines())
            if (l == line)
                return true;
        return false;
    }

    // Points and patterns count from 1 here and from 0 in the arrays: X(1) reads element (0, 0).
    static float X(int i, int p = 1) { return col(lkrn_work_arrays::Point_Arrays.TXV, i, p); }
    static float Y(int i, int p = 1) { return col(lkrn_work_arrays::Point_Arrays.Y, i, p); }
    static float VAR(int i, int p = 1) { return col(lkrn_work_arrays::Point_Arrays.VAR, i, p); }
    static float YC(int i, int p = 1) { return col(lkrn_work_arrays::Point_Arrays.YC, i, p); }
    static int IWW(int i, int p = 1) {
        return lkrn_work_arrays::Point_Arrays.IWW(std::size_t(i - 1), std::size_t(p - 1));
    }
    static int NPTS(int p = 1) {
        return lkrn_run_dimensions::Run_Dimensions.NPTS[std::size_t(p - 1)];
    }

    Scratch_Dir dir_;

private:
    static float col(lkrn_work_arrays::Work_Array<float> &a, int i, int p) {
        return a(std::size_t(i - 1), std::size_t(p - 1));
    }
};

// LATKERN_TEST_DATA is a macro holding the data directory, to be defined when the tests are built;
// rel is given without a leading slash.
inline std::string data_path(const std::string &rel) {
    return std::string(LATKERN_TEST_DATA) + "/" + rel;
}

} // namespace lkrn_test

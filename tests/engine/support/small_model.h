// A test fixture over the engine's model at small dimensions (three reflections, four points
// a pattern), so that tests can walk every element of every registered table; the tables and
// the run state are left as a fresh process has them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "engine/model/run_dimensions.h"
#include "engine/model/run_state.h"
#include "engine/model/table_registry.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/capture_roles.h"

namespace lkrn_test {

class Small_Model_Test : public testing::Test {
protected:
    void SetUp() override {
        install_capture_roles();
        lkrn_work_arrays::Deallocate_Work_Arrays();
        bytes_before = lkrn_work_arrays::Allocated_Bytes;
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_run_dimensions::Run_Dimensions.MaxREFLX = 3;
        lkrn_run_dimensions::Run_Dimensions.MaxPOINT = 4;
    }
    void TearDown() override {
        lkrn_work_arrays::Deallocate_Work_Arrays();
        // The resizing books the whole-pattern figures, not the arrays' sizes.
        lkrn_work_arrays::Allocated_Bytes = bytes_before;
        lkrn_run_dimensions::Run_Dimensions = {};
        for (const auto &table : lkrn_table_registry::Pattern_Tables())
            table.clear();
        for (const auto &table : lkrn_table_registry::Phase_Tables())
            table.clear();
        lkrn_run_state::Reset_Run_State();
    }
    // Every element of every pattern table stamped with code(table, element).
    template <class Code> static void stamp_pattern_tables(Code code) {
        const auto tables = lkrn_table_registry::Pattern_Tables();
        for (std::size_t k = 0; k < tables.size(); ++k)
            for (std::size_t e = 0; e < tables[k].entries; ++e)
                tables[k].stamp(e, code(k, e));
    }
    std::int64_t bytes_before = 0;
};

} // namespace lkrn_test

// Reads a control-file text through Read_Pcr in a scratch directory, as the
// run driver calls it: the file open on unit 1, the error state cleared.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/read_pcr.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace lkrn_test {

class Pcr_Test : public testing::Test {
protected:
    void SetUp() override { install_capture_roles(); }
    void TearDown() override {
        lkrn_runtime::close_unit(lkrn_pcr_lines::Pcr_Unit);
        lkrn_pcr_lines::Close_Debug_Listing();
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
    // Returns the error code; the file stays open on unit 1.
    int read(const std::string &text) {
        write_file("t.pcr", text);
        lkrn_runtime::Open_Options opt;
        opt.status = lkrn_runtime::Status::Old;
        opt.action = lkrn_runtime::Action::Read;
        EXPECT_EQ(lkrn_runtime::open_unit(lkrn_pcr_lines::Pcr_Unit, "t.pcr", opt), 0);
        auto &st = lkrn_string_utilities::FindFMT_State;
        st.error_code = 0;
        st.message_lines.line_count = 0;
        lkrn_control_file::Read_Pcr();
        return st.error_code;
    }
    static std::vector<std::string> messages() {
        const auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
        std::vector<std::string> out;
        for (int i = 0; i < m.line_count; ++i)
            out.emplace_back(m.lines[static_cast<std::size_t>(i)]);
        return out;
    }
    static std::string last_message() {
        const auto m = messages();
        return m.empty() ? std::string() : m.back();
    }
    Scratch_Dir dir;
};

// The message of the first section that is not read yet: a head read to its end.
inline const char *Head_Read_To_End = " Error reading the phase name in PCR file. Phase:   1";
// The count line and the first pattern's instrumental line.
inline const char *Parameter_Lines = "   0    !Number of refined parameters\n"
                                     " 0 0 0 0 0 0 1.54 0 0\n"
                                     " 0 0 0 0 0 0\n 0 0 0 0 0 0\n";
// A multi-pattern head without its data-file lines.
inline const char *Names_Not_Read = " Error reading the name of the data file of pattern   1";
inline const std::string Cycle_Line =
    " 15 0.1 1.0 1.0 1.0 1.0 10.0 0.02 120.0 0 0\n" + std::string(Parameter_Lines);
// The output-flag, wavelength and cycle lines of a single-pattern file.
inline const std::string Single_Flags =
    "   0   0   1   0   1   0   4   0   0   0   0   0   0   0   0   0   0\n"
    "1.54056 1.54439 0.5 40.0 8.0 0.91 0.0 0.0 0.0 0.0\n" +
    std::string(Cycle_Line);

} // namespace lkrn_test

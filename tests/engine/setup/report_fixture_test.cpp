// Two control files read as a run reads them, then the pattern half of the
// set-up: the listing and the summary must equal the expected files line for
// line (the expected files were written by hand from the report's texts).
#include <filesystem>
#include <string>

#include "engine/control_file/read_pcr.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "tests/engine/setup/setup_test_support.h"

namespace lkrn_test {
namespace {

namespace g = lkrn_run_globals;
namespace fs = std::filesystem;

// Takes input files from a scratch directory through reading and pattern set-up, and checks the
// two listings left behind. A test first copies or writes its input files, then passes their
// common code name to run, which returns an empty string on success and a message when a step
// stops. Only then does it compare setup.out and setup.sum. The steps share global tables, units
// and work arrays, so SetUp resets them and TearDown closes and releases them.
class Report_Fixture : public testing::Test {
protected:
    void SetUp() override {
        install_capture_roles();
        auto roles = capture_roles();
        // The roles are a local copy, so the replaced opening function takes effect only when
        // install_roles hands the copy back.
        roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
        lkrn_front_end::install_roles(roles);
        lkrn_powder_data::Reset_Powder_Data_State();
        lkrn_run_dimensions::Run_Dimensions = {};
        lkrn_run_dimensions::Run_Dimensions.MaxPOINT = 6000;
        lkrn_run_dimensions::Run_Dimensions.MaxREFLX = 2000;
    }
    void TearDown() override {
        for (int u : {1, 2, 3, 4, 7, 8})
            lkrn_runtime::close_unit(u);
        lkrn_work_arrays::Deallocate_Work_Arrays();
        lkrn_powder_data::Reset_Powder_Data_State();
    }

    // Reads code.pcr, then runs the pattern half with fresh listing files.
    static std::string run(const std::string &code) {
        g::Run_File_Names = {};
        g::Run_File_Names[0] = code;
        g::Open_Error_Flag = false;
        auto &st = lkrn_string_utilities::FindFMT_State;
        // This state is global and outlives a run; an error code left from before would make the
        // check after Read_Pcr stop a good run.
        st.error_code = 0;
        st.message_lines.line_count = 0;
        try {
            [&] {
                lkrn_front_end::Open_Run_Files(1, 1, 1);
                lkrn_front_end::Open_Run_Files(2, 1, 1);
                lkrn_control_file::Read_Pcr(std::nullopt);
                // An error the reader only records in the state becomes a Program_Stop here, so it
                // ends the run by the same path as a step that throws.
                if (st.error_code != 0)
                    throw lkrn_runtime::Program_Stop(st.message_lines.lines[0], 1);
                lkrn_runtime::Open_Options w{lkrn_runtime::Status::Replace,
                                             lkrn_runtime::Action::Write};
                // Opening with Replace after the reading means both files hold only what is
                // written from here on.
                lkrn_runtime::open_unit(7, "setup.out", w);
                lkrn_runtime::open_unit(8, "setup.sum", w);
                lkrn_run_setup::Setup_Pattern_Steps();
                lkrn_runtime::close_unit(7);
                lkrn_runtime::close_unit(8);
            }();
        } catch (const lkrn_runtime::Program_Stop &s) {
            // The result is the last captured message, not the text of the exception; "?" keeps a
            // stop without any message distinct from the empty success result.
            return Captured_Messages.empty() ? std::string("?") : Captured_Messages.back();
        }
        return {};
    }
    static void copy(const std::string &name) {
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "setup" / name, name,
                      fs::copy_options::overwrite_existing);
    }
    static void expect_same(const std::string &got, const std::string &expected) {
        const std::string a = read_file(got);
        const std::string b = read_file(fs::path(LATKERN_TEST_DATA) / "setup" / expected);
        EXPECT_EQ(a, b) << got << " differs from " << expected;
    }
    Scratch_Dir dir_;
};

TEST_F(Report_Fixture, NeutronPatternInGsasFileWithPolynomialBackground) {
    copy("neutron.pcr");
    copy("PBSO4.CWN");
    ASSERT_EQ(run("neutron"), "");
    expect_same("setup.out", "neutron.out");
    expect_same("setup.sum", "neutron.sum");
}

TEST_F(Report_Fixture, XrayPatternInFreeFormatWithBackgroundPoints) {
    copy("xray.pcr");
    std::string data = "10.0 0.05 30.0 X-ray test pattern\n";
    // The 401 values match the heading: (30.0 - 10.0) / 0.05 + 1 = 401. They cycle from 100 to
    // 106, ten to a line, so the last one (i = 400, value 101) stands alone and gets its line end
    // from the write below.
    for (int i = 0; i < 401; ++i)
        data += lkrn_runtime::write_fmt("(i6)", {100 + (i % 7)}) + ((i % 10 == 9) ? "\n" : "");
    write_file("xray.dat", data + "\n");
    ASSERT_EQ(run("xray"), "");
    expect_same("setup.out", "xray.out");
    expect_same("setup.sum", "xray.sum");
}

} // namespace
} // namespace lkrn_test

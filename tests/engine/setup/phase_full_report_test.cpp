// The whole "CONDITIONS OF THIS RUN" report of the two PbSO4 fixtures (neutron
// and X-ray, one nuclear Pnma phase): control file read, set-up run, listing
// compared line by line with the expected files.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/control_file/read_pcr.h"
#include "engine/driver/run_files.h"
#include "engine/model/phase_setup_tables.h"
#include "engine/model/run_globals.h"
#include "engine/setup/run_setup.h"
#include "library/foundation/string_util.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/param_names.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> file_lines(const fs::path &p) {
    std::vector<std::string> v;
    std::ifstream in(p);
    std::string l;
    while (std::getline(in, l))
        v.push_back(l);
    return v;
}

// Runs the set-up of the named fixture in the scratch directory; "" or the stop text.
std::string run_fixture(const std::string &code) {
    namespace rt = lkrn_runtime;
    const fs::path src = fs::path(LATKERN_TEST_DATA) / "setup";
    // The X-ray file is the pattern-side fixture with its refined background
    // point moved out of the excluded region: inside it, its code is cleared
    // and its parameter number becomes a hole of the normal matrix.
    const fs::path pcr_dir = code == "xray" ? fs::path(LATKERN_TEST_DATA) / "setup_phase" : src;
    if (code == "xray_hole") {
        fs::copy_file(src / "xray.pcr", code + ".pcr");
    } else {
        fs::copy_file(pcr_dir / (code + ".pcr"), code + ".pcr");
    }
    if (code == "neutron") {
        fs::copy_file(src / "PBSO4.CWN", "PBSO4.CWN");
    } else {
        // The small X-ray pattern of the fixture, as the pattern-side test writes it.
        std::string data = "10.0 0.05 30.0 X-ray test pattern\n";
        for (int i = 0; i < 401; ++i)
            data += lkrn_runtime::write_fmt("(i6)", {100 + (i % 7)}) + ((i % 10 == 9) ? "\n" : "");
        std::ofstream("xray.dat") << data << "\n";
    }
    lkrn_test::install_capture_roles();
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_front_end::install_roles(roles);
    auto &g = lkrn_run_globals::Run_File_Names;
    g = {};
    g[0] = code;
    rt::open_unit(1, code + ".pcr", {rt::Status::Old, rt::Action::Read});
    rt::open_unit(7, code + ".out", {rt::Status::Replace, rt::Action::Write});
    rt::open_unit(8, code + ".sum", {rt::Status::Replace, rt::Action::Write});
    auto &st = lkrn_string_utilities::FindFMT_State;
    st.error_code = 0;
    st.message_lines.line_count = 0;
    std::string stop;
    try {
        lkrn_control_file::Read_Pcr();
        rt::close_unit(1);
        lkrn_run_setup::Run_Conditions_Setup();
    } catch (const rt::Program_Stop &s) {
        stop = s.what();
    }
    for (int u : {1, 7, 8})
        rt::close_unit(u);
    return stop;
}

class Full_Report : public testing::TestWithParam<const char *> {
protected:
    lkrn_test::Scratch_Dir dir;
};

} // namespace

TEST_P(Full_Report, MatchesTheExpectedListing) {
    const std::string code = GetParam();
    const std::string stop = run_fixture(code);
    const auto got = file_lines(code + ".out");
    const fs::path want_file = fs::path(LATKERN_TEST_DATA) / "setup_phase" / (code + "_full.out");
    if (const char *dump = std::getenv("LKRN_DUMP_REPORT"))
        fs::copy_file(code + ".out", fs::path(dump) / (code + "_full.out"),
                      fs::copy_options::overwrite_existing);
    ASSERT_EQ(stop, "");
    const auto want = file_lines(want_file);
    ASSERT_FALSE(want.empty()) << want_file;
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_TRUE(std::find(lkrn_test::Captured_Messages.begin(), lkrn_test::Captured_Messages.end(),
                          " => End of preliminary calculations !") !=
                lkrn_test::Captured_Messages.end());
}

INSTANTIATE_TEST_SUITE_P(PbSO4, Full_Report, testing::Values("neutron", "xray"),
                         lkrn_test_support::Param_Name());

// The phase half of each listing, from the empty line before the data-of-phase
// line to the calculation-mode line, against the file that
// scripts/fixtures/setup_phase_expected.py assembles from the report's texts,
// cctbx and the element tables (not from this program's output).
class Full_Report_Phase_Half : public testing::TestWithParam<const char *> {
protected:
    lkrn_test::Scratch_Dir dir;
};

TEST_P(Full_Report_Phase_Half, MatchesTheHandAssembledFile) {
    const std::string code = GetParam();
    ASSERT_EQ(run_fixture(code), "");
    std::string got;
    {
        std::ifstream in(code + ".out", std::ios::binary);
        got.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string head = "\n =>-------> Data for PHASE: 1\n";
    const auto at = got.find(head);
    ASSERT_NE(at, std::string::npos);
    got.erase(0, at);
    std::string want;
    {
        std::ifstream in(fs::path(LATKERN_TEST_DATA) / "setup_phase" /
                             (code + "_phase_expected.out"),
                         std::ios::binary);
        want.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got, want);
}

INSTANTIATE_TEST_SUITE_P(PbSO4, Full_Report_Phase_Half, testing::Values("neutron", "xray"),
                         lkrn_test_support::Param_Name());

TEST(Full_Report_Hole, BackgroundPointInAnExcludedRegionLeavesAHole) {
    lkrn_test::Scratch_Dir dir;
    EXPECT_EQ(run_fixture("xray_hole"), " Hole(s) in the Normal Matrix ");
}

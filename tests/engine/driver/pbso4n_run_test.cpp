// A whole run of the shipped neutron example (PbSO4, 1.909 A) on a copy in a
// scratch folder: the structure factors reach the profiles and the background
// switches are set, so the normal matrix is regular and the cycles lower Chi2.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/driver/run_driver.h"
#include "engine/driver/run_files.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "tests/engine/support/capture_roles.h"
#include "tests/engine/support/scratch_dir.h"

namespace g = lkrn_run_globals;
namespace fs = std::filesystem;

namespace {

const fs::path Example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4n";

// The Chi2 values the listing gives, cycle by cycle.
std::vector<float> listed_chi2(const fs::path &out) {
    const std::string head = " => Global user-weigthed Chi2 (Bragg contrib.): ";
    std::ifstream in(out);
    std::vector<float> v;
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, head.size(), head) == 0) {
            std::istringstream s(line.substr(head.size()));
            float x = 0.0f;
            if (s >> x)
                v.push_back(x);
        }
    return v;
}

bool contains(const fs::path &file, const std::string &text) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

TEST(Pbso4n_Run, RefinesWithoutSingularMatrix) {
    lkrn_test::Scratch_Dir dir;
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Example / f, dir.path() / f);
    auto roles = lkrn_test::capture_roles();
    roles.Open_Run_Files = lkrn_run_files::Open_Run_Files;
    lkrn_test::Captured_Messages.clear();
    lkrn_front_end::install_roles(roles);
    g::Run_File_Names = {};
    g::Run_File_Names[0] = "pbso4n";
    g::Run_File_Names[1] = "pbso4n";
    int status = 0;
    try {
        lkrn_run_driver::Run_Refinement(0);
    } catch (const lkrn_runtime::Program_Stop &s) {
        status = s.status;
    }
    for (int u : {1, 7, 8})
        lkrn_runtime::close_unit(u);
    lkrn_work_arrays::Deallocate_Work_Arrays();

    EXPECT_EQ(status, 0);
    for (const auto &m : lkrn_test::Captured_Messages)
        EXPECT_EQ(m.find("Singular"), std::string::npos) << m;
    EXPECT_FALSE(contains("pbso4n.out", "Singular matrix"));
    const std::vector<float> chi2 = listed_chi2("pbso4n.out");
    ASSERT_GE(chi2.size(), 2u);
    EXPECT_GT(chi2.front(), 0.0f);
    // From the Wyckoff start the example falls from about 2200 to about 60.
    EXPECT_LT(chi2.back(), 0.1f * chi2.front());
}

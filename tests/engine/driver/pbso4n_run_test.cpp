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
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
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

// The numbers (up to six) after the head on the first line starting with it
// behind the last line starting with after (empty after: from the top).
std::vector<float> numbers_after(const fs::path &file, const std::string &after,
                                 const std::string &head) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::size_t from = 0;
    if (!after.empty())
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].compare(0, after.size(), after) == 0)
                from = i + 1;
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i].compare(0, head.size(), head) != 0)
            continue;
        std::istringstream s(lines[i].substr(head.size()));
        std::vector<float> v;
        for (float x; v.size() < 6 && s >> x;)
            v.push_back(x);
        return v;
    }
    return {};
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

    // Peer values: GSAS-II on the same data (the round-robin data set's README,
    // PbSO4_neutron_GSASII_refined.cif), Rwp 4.62 %.
    const float peer_xyz[5][3] = {{0.18747f, 0.25f, 0.16703f},
                                  {0.0660f, 0.25f, 0.6843f},
                                  {-0.09209f, 0.25f, 0.59528f},
                                  {0.19396f, 0.25f, 0.54336f},
                                  {0.08098f, 0.02715f, 0.80844f}};
    for (int a = 1; a <= 5; ++a)
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(lkrn_engine_tables::Atom_Param_Table.value(a, c), peer_xyz[a - 1][c - 1],
                        2.0e-3f)
                << "atom " << a << " coordinate " << c;
    const std::vector<float> cell = numbers_after("pbso4n.pcr", "!     a          b", "");
    const float peer_cell[3] = {8.46468f, 5.38800f, 6.94678f};
    ASSERT_GE(cell.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(cell[i], peer_cell[i], 1.0e-3f * peer_cell[i]) << "cell " << i;
    // Rwp of the final listing with the background, over all points: 5.7 % with a Gaussian-only
    // shape and no asymmetry; the peers reach 4.6-4.7 %.
    const std::vector<float> r = numbers_after(
        "pbso4n.out", " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS", " => R-Factors:");
    ASSERT_GE(r.size(), 2u);
    EXPECT_LT(r[1], 6.0f);
    EXPECT_GT(r[1], 4.0f);
    // The Bragg R-factors of the last cycle.
    const std::vector<float> rb =
        numbers_after("pbso4n.out", " => ---------> Pattern#", " =>    Bragg R-factor:");
    const std::vector<float> rf =
        numbers_after("pbso4n.out", " => ---------> Pattern#", " =>    RF-factor     :");
    ASSERT_EQ(rb.size(), 1u);
    ASSERT_EQ(rf.size(), 1u);
    EXPECT_NEAR(rb[0], lkrn_engine_tables::R_Bragg[0][0], 0.01f);
    // 7.6 % and 7.0 % with this shape; the intensity factor weighs strong
    // reflections more, so R_B stays above R_F.
    EXPECT_LT(rb[0], 10.0f);
    EXPECT_LT(rf[0], rb[0]);
}

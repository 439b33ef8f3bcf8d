// Joint refinement of the PbSO4 neutron and Cu K-alpha X-ray patterns of the
// shipped examples (tests/data/engine/pbso4_joint.pcr): one phase with shared
// cell and atoms, each pattern its own zero, background, scale and profile,
// the neutron wavelength refined. Every cycle has finite Bragg and RF factors
// for both patterns; each pattern ends within 0.5 % (Rwp) of its own
// refinement alone (4.36 % and 8.60 %), and the atoms within 2e-3 of the
// neutron refinement.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/work_arrays.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// Rwp of pattern p in the last block with all non-excluded points.
float final_rwp_of(const std::string &out, int p) {
    const std::vector<std::string> lines = lkrn_test::lines_of(out);
    const std::string block = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
    float rwp = -1.0f;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].compare(0, block.size(), block) != 0)
            continue;
        if (std::stoi(lines[i].substr(block.size())) != p)
            continue;
        for (std::size_t j = i + 1; j < lines.size(); ++j)
            if (lines[j].compare(0, 14, " => R-Factors:") == 0) {
                std::istringstream s(lines[j].substr(14));
                float rp = 0.0f;
                s >> rp >> rwp;
                break;
            }
    }
    return rwp;
}

// The numbers after head on every line of the listing that holds it.
std::vector<std::string> fields_after(const std::string &out, const std::string &head) {
    std::vector<std::string> v;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const auto at = line.find(head);
        if (at == std::string::npos)
            continue;
        std::istringstream s(line.substr(at + head.size()));
        std::string f;
        s >> f;
        v.push_back(f);
    }
    return v;
}

} // namespace

TEST(Joint_Run, NeutronAndXRayPatternsShareTheStructure) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Examples / "pbso4n" / "PBSO4.CWN", "PBSO4.CWN");
    fs::copy_file(Examples / "pbso4x" / "PBSO4.XRA", "PBSO4.XRA");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "engine" / "pbso4_joint.pcr", "joint.pcr");
    ASSERT_EQ(lkrn_test::run_refinement("joint"), 0);
    bool normal = false;
    for (const auto &m : lkrn_test::Captured_Messages)
        normal = normal || m.find("Normal end") != std::string::npos;
    EXPECT_TRUE(normal);
    for (const char *head : {" =>    Bragg R-factor:", " =>    RF-factor     :"}) {
        const std::vector<std::string> f = fields_after("joint.out", head);
        EXPECT_GE(f.size(), 8u) << head; // two patterns, several cycles
        for (const std::string &x : f) {
            std::istringstream s(x);
            double v = -1;
            EXPECT_TRUE(s >> v && std::isfinite(v) && v > 0.0) << head << x;
        }
    }
    EXPECT_NEAR(final_rwp_of("joint.out", 1), 4.36f, 0.5f);
    EXPECT_NEAR(final_rwp_of("joint.out", 2), 8.60f, 0.5f);
    // Pb, S, O1, O2 (x, z) and O3 (x, y, z) of examples/pbso4n refined alone.
    const double alone[5][3] = {{0.18751, 0.25, 0.16714},
                                {0.06513, 0.25, 0.68359},
                                {-0.09218, 0.25, 0.59523},
                                {0.19416, 0.25, 0.54352},
                                {0.08109, 0.02696, 0.80899}};
    auto &a = lkrn_engine_tables::Atom_Param_Table;
    for (int atom = 1; atom <= 5; ++atom)
        for (int c = 1; c <= 3; ++c)
            EXPECT_NEAR(a.value(atom, c), alone[atom - 1][c - 1], 2.0e-3)
                << "atom " << atom << " coordinate " << c;
    lkrn_work_arrays::Deallocate_Work_Arrays();
}

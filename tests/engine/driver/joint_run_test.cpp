// The shipped joint refinement examples/pbso4nx (the PbSO4 neutron and Cu
// K-alpha X-ray patterns, one phase: one cell and one set of atoms, each
// pattern its own zero, background, scale, widths and asymmetry, the neutron
// wavelength refined), refined by kstr beside the two examples it joins, each
// refined alone. Each pattern ends within 0.5 (Rwp, percentage points) of its
// own refinement, the cell within 0.05 % of the X-ray one's and of GSAS-II's
// X-ray cell, the positions within 0.003 of the neutron one's and of GSAS-II's
// neutron positions, with finite Bragg and RF factors for both patterns every
// cycle.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Joint_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

// Rwp of pattern p in the last block with all non-excluded points.
double final_rwp_of(const std::vector<std::string> &out, int p) {
    const std::string block = " ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS FOR PATTERN:";
    double rwp = -1.0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i].compare(0, block.size(), block) != 0 ||
            std::stoi(out[i].substr(block.size())) != p)
            continue;
        for (std::size_t j = i + 1; j < out.size(); ++j)
            if (out[j].compare(0, 14, " => R-Factors:") == 0) {
                std::istringstream s(out[j].substr(14));
                double rp = 0.0;
                s >> rp >> rwp;
                break;
            }
    }
    return rwp;
}

// The fields after head on every line that holds it.
std::vector<std::string> fields_after(const std::vector<std::string> &out,
                                      const std::string &head) {
    std::vector<std::string> v;
    for (const std::string &line : out) {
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

// The line with its standard deviations in parentheses left out.
std::string without_esds(const std::string &line) {
    std::string s;
    bool in = false;
    for (char c : line) {
        in = in || c == '(';
        s += in ? ' ' : c;
        in = in && c != ')';
    }
    return s;
}

struct Joint_Refined {
    std::vector<std::string> out; // the listing
    double cell[3] = {};          // a, b, c of the first pattern's block
    std::vector<double> xyz;      // x, y, z of each atom in turn
};

// The example's folder copied and refined by kstr; its listing and summary read.
Joint_Refined refine_joint(const std::string &code, const fs::path &where) {
    fs::create_directories(where);
    for (const auto &e : fs::directory_iterator(Joint_Examples / code))
        fs::copy_file(e.path(), where / e.path().filename());
    Joint_Refined r;
    const auto p = lkrn_test::run_process(KSTR_PATH, {code}, where);
    EXPECT_EQ(p.status, 0) << code << ":\n" << p.out;
    EXPECT_NE(p.out.find("Normal end"), std::string::npos) << code;
    r.out = lkrn_test::lines_of(lkrn_test::read_file(where / (code + ".out")));
    const std::vector<std::string> sum =
        lkrn_test::lines_of(lkrn_test::read_file(where / (code + ".sum")));
    for (std::size_t i = 0; i < sum.size(); ++i) {
        if (sum[i] == " ==> ATOM PARAMETERS:")
            for (std::size_t j = i + 3; j < sum.size() && !sum[j].empty(); ++j) {
                std::istringstream s(without_esds(sum[j]));
                std::string name;
                double x = NAN, y = NAN, z = NAN;
                s >> name >> x >> y >> z;
                r.xyz.insert(r.xyz.end(), {x, y, z});
            }
        if (sum[i] == " => Cell parameters      :" && r.cell[0] == 0.0)
            for (int k = 0; k < 3; ++k)
                std::istringstream(sum[i + 1 + static_cast<std::size_t>(k)]) >> r.cell[k];
    }
    return r;
}

} // namespace

TEST(Joint_Run, NeutronAndXRayPatternsShareTheStructure) {
    lkrn_test::Scratch_Dir dir;
    const Joint_Refined joint = refine_joint("pbso4nx", dir.path() / "pbso4nx");
    const Joint_Refined neutron = refine_joint("pbso4n", dir.path() / "pbso4n");
    const Joint_Refined xray = refine_joint("pbso4x", dir.path() / "pbso4x");

    EXPECT_NEAR(final_rwp_of(joint.out, 1), final_rwp_of(neutron.out, 1), 0.5);
    EXPECT_NEAR(final_rwp_of(joint.out, 2), final_rwp_of(xray.out, 1), 0.5);
    for (const char *head : {" =>    Bragg R-factor:", " =>    RF-factor     :"}) {
        const std::vector<std::string> f = fields_after(joint.out, head);
        EXPECT_GE(f.size(), 8u) << head; // two patterns, several cycles
        for (const std::string &x : f) {
            std::istringstream s(x);
            double v = -1;
            EXPECT_TRUE(s >> v && std::isfinite(v) && v > 0.0) << head << x;
        }
    }
    // GSAS-II on the same files (README of the real data): a b c of the X-ray
    // refinement; Pb, S, O1, O2 (x, 1/4, z) and O3 (x, y, z) of the neutron one.
    const double peer_cell[3] = {8.48149, 5.39928, 6.96101};
    const std::vector<double> peer_xyz{0.18747, 0.25,     0.16703, 0.0660,  0.25,
                                       0.6843,  -0.09209, 0.25,    0.59528, 0.19396,
                                       0.25,    0.54336,  0.08098, 0.02715, 0.80844};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(joint.cell[k] / xray.cell[k], 1.0, 5.0e-4) << "cell " << k;
        EXPECT_NEAR(joint.cell[k] / peer_cell[k], 1.0, 5.0e-4) << "cell " << k;
    }
    ASSERT_EQ(joint.xyz.size(), 15u);
    ASSERT_EQ(neutron.xyz.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        EXPECT_NEAR(joint.xyz[i], neutron.xyz[i], 3.0e-3) << "atom " << i / 3 + 1 << ", " << i % 3;
        EXPECT_NEAR(joint.xyz[i], peer_xyz[i], 3.0e-3) << "atom " << i / 3 + 1 << ", " << i % 3;
    }
}

namespace {

// The summary's weight fractions, in per cent, pattern by pattern and phase by phase.
std::vector<double> weight_fractions(const fs::path &sum) {
    std::vector<double> v;
    for (const std::string &f :
         fields_after(lkrn_test::lines_of(lkrn_test::read_file(sum)), "Fract(%):"))
        v.push_back(std::stod(f));
    return v;
}

// DIFC of the time-of-flight pattern in the summary.
double summary_difc(const fs::path &sum) {
    const auto f =
        fields_after(lkrn_test::lines_of(lkrn_test::read_file(sum)), "(    TOFo=dtt1*dsp    ):");
    return f.empty() ? NAN : std::stod(f[0]);
}

} // namespace

// Time of flight and constant wavelength in one refinement: NAC with CaF2 on POWGEN's 1.066 A
// frame (tests/data/engine/nac_tof.pcr) and on the 11-BM cut (11BM_NAC_cut.pcr), one cell and
// one set of B per phase, DIFC refined (scripts/fixtures/make_realdata_runs.py). Each pattern
// fits as when refined alone; the cell is the X-ray one and DIFC takes the ratio of the two
// cells refined alone; each pattern keeps the weight fractions it gives alone (the time of
// flight near GSAS-II's 96.0/4.0 on the same frame; the X-rays give less CaF2).
TEST(Joint_Run, TimeOfFlightAndXRayPatternsShareTheStructure) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    const struct {
        const char *code;
        fs::path pcr;
    } jobs[] = {{"nac_joint", data / "engine" / "nac_joint.pcr"},
                {"nac_tof", data / "engine" / "nac_tof.pcr"},
                {"11BM_NAC_cut", data / "data_files" / "11BM_NAC_cut.pcr"}};
    lkrn_test::Scratch_Dir dir;
    std::vector<std::vector<std::string>> out;
    std::vector<std::vector<double>> cells, fractions;
    for (const auto &j : jobs) {
        SCOPED_TRACE(j.code);
        const fs::path where = dir.path() / j.code;
        fs::create_directories(where);
        fs::copy_file(j.pcr, where / j.pcr.filename());
        for (const char *f : {"PG3_22048.xye", "11BM_NAC_cut.fxye"})
            fs::copy_file(data / "data_files" / f, where / f);
        const auto p = lkrn_test::run_process(KSTR_PATH, {j.code}, where);
        ASSERT_EQ(p.status, 0) << p.out;
        EXPECT_NE(p.out.find("Convergence reached at this CYCLE"), std::string::npos) << p.out;
        out.push_back(
            lkrn_test::lines_of(lkrn_test::read_file(where / (std::string(j.code) + ".out"))));
        const auto sum = where / (std::string(j.code) + ".sum");
        std::vector<double> a;
        for (const std::string &f :
             fields_after(lkrn_test::lines_of(lkrn_test::read_file(sum)), "Vol:"))
            a.push_back(std::cbrt(std::stod(f)));
        cells.push_back(a);
        fractions.push_back(weight_fractions(sum));
    }
    EXPECT_NEAR(final_rwp_of(out[0], 1), final_rwp_of(out[1], 1), 0.1);
    EXPECT_NEAR(final_rwp_of(out[0], 2), final_rwp_of(out[2], 1), 0.1);
    // Cells from the volumes: NAC and CaF2 of each pattern, then of each job alone.
    ASSERT_EQ(cells[0].size(), 4u);
    ASSERT_EQ(cells[1].size(), 2u);
    ASSERT_EQ(cells[2].size(), 2u);
    for (int ph = 0; ph < 2; ++ph) {
        EXPECT_NEAR(cells[0][ph], cells[2][ph], 2.0e-5 * cells[2][ph]) << "phase " << ph + 1;
        EXPECT_EQ(cells[0][ph], cells[0][ph + 2]) << "phase " << ph + 1;
    }
    const double difc = summary_difc(dir.path() / "nac_joint" / "nac_joint.sum");
    EXPECT_NEAR(difc, 22600.248 * cells[1][0] / cells[2][0], 0.5);
    ASSERT_EQ(fractions[0].size(), 4u);
    for (int ph = 0; ph < 2; ++ph) {
        EXPECT_NEAR(fractions[0][ph], fractions[1][ph], 0.2) << "phase " << ph + 1;
        EXPECT_NEAR(fractions[0][ph + 2], fractions[2][ph], 0.2) << "phase " << ph + 1;
    }
    EXPECT_NEAR(fractions[0][1], 4.0, 0.5);
}

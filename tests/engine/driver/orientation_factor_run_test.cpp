// kstr run as a process on the X-ray PbSO4 example with its cell and group replaced by a
// hexagonal, a trigonal or a monoclinic phase and the orientation vector off the axes: the
// CORR of each listed reflection, divided by its CORR without preferred orientation, is the
// March-Dollase mean over the reflection's equivalents (or the exponential factor) that cctbx
// gives (scripts/fixtures/engine_make_orientation_run_fixture.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/engine/support/listed_reflections.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tests/support/number_table.h"

namespace fs = std::filesystem;

namespace {

using Orientation_Key = std::tuple<int, int, int>;

// h k l -> CORR of the first-code reflections of the listing.
std::map<Orientation_Key, double> orientation_listed(const fs::path &out) {
    std::map<Orientation_Key, double> rows;
    for (const lkrn_test::Listed_Reflection &r : lkrn_test::listed_reflections(out))
        if (r.code == 1)
            rows[r.hkl] = r.corr;
    return rows;
}

struct Orientation_Case {
    const char *group, *cell;
    int nor;
    double g1, g2;
    const char *vector;
};

// profile_matching: the phase as a profile matching (Jbt 2) that keeps its atoms.
std::map<Orientation_Key, double> orientation_run(const Orientation_Case &c, bool with,
                                                  bool profile_matching = false) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "pbso4x";
    for (const auto &f : fs::directory_iterator(example))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / "pbso4x.pcr";
    std::string text = lkrn_test::read_file(pcr);
    char nor[64], pref[96], group[64];
    std::snprintf(nor, sizeof nor, "   0   7  -5   1   0%4d", c.nor);
    std::snprintf(pref, sizeof pref, "%9.5f%9.5f  0.00000  0.00000  0.00000  0.00000",
                  with ? c.g1 : 0.0, with ? c.g2 : 0.0);
    std::snprintf(group, sizeof group, "%-25s<--Space", c.group);
    std::vector<std::pair<std::string, std::string>> edits = {
        {" 20  0.10", "  0  0.10"},
        {"      31    !Number of refined parameters", "       0    !Number of refined parameters"},
        {"   0   7  -5   1   0   0", nor},
        {"P n m a                  <--Space", group},
        {"   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000", c.cell},
        {"  0.000  0.000  1.000  1.000", c.vector},
        {"  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000", pref}};
    if (profile_matching)
        edits.push_back({"   5   0   0   0   0   0   0       1213.0400",
                         "   5   0   0   2   0   0   0       1213.0400"});
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"pbso4x"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    return orientation_listed(dir.path() / "pbso4x.out");
}

const char *const hex = "   3.250000   3.250000   5.207000  90.000000  90.000000 120.000000";
const char *const mono = "   5.100000   6.200000   7.300000  90.000000 104.000000  90.000000";

using Reference = std::map<std::pair<int, Orientation_Key>, double>;

Reference reference_factors() {
    Reference reference;
    for (const auto &row : test_support::read_number_table("engine/orientation_run_cctbx.txt"))
        reference[{static_cast<int>(row[0]),
                   {static_cast<int>(row[1]), static_cast<int>(row[2]),
                    static_cast<int>(row[3])}}] = row[4];
    return reference;
}

// Row n of the fixture against the CORR ratios of a run with and without the texture.
void expect_factors(const Reference &reference, int n, const Orientation_Case &c,
                    bool profile_matching) {
    const auto without = orientation_run(c, false, profile_matching),
               with = orientation_run(c, true, profile_matching);
    int checked = 0;
    for (const auto &[hkl, corr] : with) {
        const auto ref = reference.find({n, hkl});
        const auto base = without.find(hkl);
        if (ref == reference.end() || base == without.end())
            continue;
        EXPECT_NEAR(corr / base->second / ref->second, 1.0, 2e-5)
            << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl);
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

} // namespace

TEST(Orientation_Factor_Run, EachReflectionGetsTheMeanOverItsEquivalents) {
    // The rows of the fixture script, in its order.
    const std::vector<Orientation_Case> cases = {
        {"P 63/m m c", hex, 1, 0.75, 0.0, "  1.000  0.000  1.000  1.000"},
        {"P 63/m m c", hex, 1, 1.3, 0.1, "  1.000  1.000  0.000  1.000"},
        {"R -3 m", "   4.900000   4.900000  13.500000  90.000000  90.000000 120.000000", 1, 0.8,
         0.0, "  1.000  0.000  4.000  1.000"},
        {"P 1 21/c 1", mono, 1, 0.8, 0.0, "  1.000  0.000  1.000  1.000"},
        {"P 1 21/c 1", mono, 0, 0.4, 0.1, "  1.000  1.000  1.000  1.000"},
        {"P 63/m m c", hex, 0, -0.3, 0.0, "  1.000  0.000  2.000  1.000"},
    };
    const Reference reference = reference_factors();
    for (std::size_t n = 0; n < cases.size(); ++n) {
        SCOPED_TRACE(std::string(cases[n].group) + ", case " + std::to_string(n));
        expect_factors(reference, static_cast<int>(n), cases[n], false);
    }
}

// A profile-matching phase stopped the run when its pattern had a texture; its reflections
// now carry the same factors as those of a Rietveld phase.
TEST(Orientation_Factor_Run, AProfileMatchingPhaseCarriesTheFactors) {
    const Reference reference = reference_factors();
    const std::vector<std::pair<int, Orientation_Case>> cases = {
        {0, {"P 63/m m c", hex, 1, 0.75, 0.0, "  1.000  0.000  1.000  1.000"}},
        {4, {"P 1 21/c 1", mono, 0, 0.4, 0.1, "  1.000  1.000  1.000  1.000"}},
    };
    for (const auto &[n, c] : cases) {
        SCOPED_TRACE(std::string(c.group) + ", case " + std::to_string(n));
        expect_factors(reference, n, c, true);
    }
}

namespace {

// h k l -> F^2 of the reflection list kstr writes for a time-of-flight profile matching of
// the LaB6 example made tetragonal (a 4.15, c 4.45 A), without atoms, with a March-Dollase
// G1 along [0 0 1].
std::map<Orientation_Key, double> tof_extracted_f2(double g1) {
    lkrn_test::Scratch_Dir dir;
    const fs::path example = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples" / "lab6tof";
    for (const auto &f : fs::directory_iterator(example))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / "lab6tof.pcr";
    std::string text = lkrn_test::read_file(pcr);
    const std::size_t atoms = text.find("!Atom   Typ"), profile = text.find("!-------> Profile");
    EXPECT_TRUE(atoms != std::string::npos && profile != std::string::npos);
    if (atoms == std::string::npos || profile == std::string::npos)
        return {};
    text.erase(atoms, profile - atoms);
    char pref[64];
    std::snprintf(pref, sizeof pref, "%12.6f    0.000000    0.000000    1.053870", g1);
    const std::vector<std::pair<std::string, std::string>> edits = {
        {" 20  0.10", "  0  0.10"},
        {"      10    !Number of refined parameters", "       0    !Number of refined parameters"},
        {"  -1   9  -5   2   0   0", "  -1   9  -5   2   0   1"},
        {"   0   0   1   0   0   0   1  10   0   0   0",
         "   0   0   1   0   0   0   1  10   2   0   0"},
        {"   2   0   0   0   0   0   0       203.7650",
         "   0   0   0   2   0   0   0       203.7650"},
        {"P m -3 m                 <--", "P 4/m m m                <--"},
        {"   100.00000  0.0000", "     0.01000  0.0000"},
        {"   4.150000   4.150000   4.150000", "   4.150000   4.150000   4.450000"},
        {"  101.00000  101.00000  101.00000", "    0.00000    0.00000    0.00000"},
        {"    0.000000    0.000000    0.000000    1.053870", pref}};
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"lab6tof"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.out;
    std::map<Orientation_Key, double> rows;
    std::ifstream in(dir.path() / "lab6tof.hkl");
    std::string line;
    for (int skip = 0; skip < 3 && std::getline(in, line); ++skip) {
    }
    while (std::getline(in, line)) {
        std::istringstream f(line);
        int h, k, l;
        std::vector<std::string> rest;
        std::string w;
        if (!(f >> h >> k >> l))
            continue;
        while (f >> w)
            rest.push_back(w);
        // The last two columns are F^2 and its sigma.
        if (rest.size() >= 2)
            rows[{h, k, l}] = std::stod(rest[rest.size() - 2]);
    }
    return rows;
}

} // namespace

// The time-of-flight member: the intensities extracted from the same pattern are the same,
// so the F^2 without the texture divided by the F^2 with it is the March-Dollase factor,
// by hand here: every equivalent of h k l makes the angle with [0 0 1] that l d / c gives.
TEST(Orientation_Factor_Run, ATimeOfFlightProfileMatchingDividesItsIntensitiesByTheFactors) {
    const double g1 = 0.7, a = 4.15, c = 4.45;
    const auto without = tof_extracted_f2(0.0), with = tof_extracted_f2(g1);
    int checked = 0;
    for (const auto &[hkl, f2] : with) {
        const auto base = without.find(hkl);
        if (base == without.end() || f2 < 100.0 || base->second < 100.0)
            continue;
        const auto [h, k, l] = hkl;
        const double inv_d2 = (h * h + k * k) / (a * a) + l * l / (c * c);
        const double c2 = l * l / (c * c) / inv_d2;
        const double md = std::pow(g1 * g1 * c2 + (1.0 - c2) / g1, -1.5);
        EXPECT_NEAR(base->second / f2 / md, 1.0, 1e-4) << h << " " << k << " " << l;
        ++checked;
    }
    EXPECT_GT(checked, 20);
}

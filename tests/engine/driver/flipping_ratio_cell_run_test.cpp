// kstr on flipping ratios of one structure in groups with and without a centre and lattice
// centring: the extinction of the whole cell's intensities, a coordinate of a centric phase
// refined, the stored nuclear structure factor of the cell, the starting rescale of the
// magnetic scale, the Fourier file of the magnetic structure factors with their phases, and a
// simulation whose flipping-ratio file a refinement reads back. The
// references are numpy sums over gemmi's operators, cctbx's lengths and periodictable's <j0>, <j2>
// (scripts/fixtures/flipping_ratio_cell_references.py).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/driver/flipping_ratio_cell_references.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace flipping_ratio_cell_run {

namespace fs = std::filesystem;
namespace fcr = flipping_ratio_cell_references;

std::string run(const fs::path &dir, const fcr::Case &c) {
    fs::create_directories(dir);
    lkrn_test::write_file(dir / "fr.pcr", c.pcr);
    if (*c.int_file != '\0')
        lkrn_test::write_file(dir / "fr.int", c.int_file);
    const auto r = lkrn_test::run_process(KSTR_PATH, {"fr"}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    return lkrn_test::read_file(dir / "fr.out");
}

// The value of the listing's last line for the refined parameter.
double final_value(const std::string &out, const std::string &name) {
    const std::regex line(" : " + name + R"(\s+(\S+)\()");
    double v = std::nan("");
    for (const std::string &l : lkrn_test::lines_of(out)) {
        std::smatch m;
        if (std::regex_search(l, m, line))
            v = std::stod(m[1].str());
    }
    return v;
}

// The rows of the flipping-ratio table of the listing.
std::vector<std::vector<double>> listed_rows(const std::string &out) {
    std::vector<std::vector<double>> rows;
    const auto lines = lkrn_test::lines_of(out);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].find(" => Flipping Ratios (I+/I-):") == std::string::npos)
        ++i;
    for (i += 2; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (v.size() < 12)
            break;
        rows.push_back(v);
    }
    return rows;
}

// The rows h k l |F| phase (degrees) |F| sigma of the Fourier file, layout 1.
std::vector<std::vector<double>> fourier_rows(const fs::path &file) {
    std::vector<std::vector<double>> rows;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(file))) {
        std::istringstream in(l);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (v.size() == 7)
            rows.push_back(v);
    }
    return rows;
}

// The ratios of a flipping-ratio file written by a simulation, by h k l.
std::map<std::array<int, 3>, double> file_ratios(const fs::path &file) {
    std::map<std::array<int, 3>, double> r;
    for (const std::string &l : lkrn_test::lines_of(lkrn_test::read_file(file))) {
        std::istringstream in(l);
        std::array<int, 3> h{};
        double R = 0, sig = 0;
        if (l.empty() || l[0] == '!' || !(in >> h[0] >> h[1] >> h[2] >> R >> sig))
            continue;
        r[h] = R;
    }
    return r;
}

// Before, the extinction took the intensities of the reduced operator sums (a quarter of the
// cell's in P -1, a sixteenth in I 4/m m m: the extinction came out 160 and 640 for 40), the
// stored nuclear factor was set against the magnetic one of the reduced sums, the derivative
// of a centric phase's coordinate was 0 (a singular matrix), and the starting rescale of the
// scale simulated ratios before the structure factors had the scattering lengths: every ratio
// 1, and a scale 1.8 multiplied by the mean observed ratio went to 5.1; a scale started at -1
// had no derivative (a singular matrix). The Fourier file gave
// every magnetic structure factor the phase 0 (+0.94 for -0.94). A simulation stopped for want
// of the flipping-ratio tables of its reflections, and its file left out every reflection of
// q = 1 and the beam's polarisations.
TEST(Flipping_Ratio_Cell_Run, OneStructureGivesItsRatiosAndParametersInEveryGroup) {
    lkrn_test::Scratch_Dir dir;
    int n = 0;
    for (const fcr::Case &c : fcr::Cases) {
        SCOPED_TRACE(std::string(c.kind) + " in " + c.group);
        const fs::path here = dir.path() / ("case" + std::to_string(++n));
        std::string out = run(here, c);
        if (std::string(c.kind) == "Simulate") {
            const auto ratios = file_ratios(here / "fr.int");
            for (const fcr::Row &e : c.rows) {
                auto at = ratios.find(e.h);
                if (at == ratios.end())
                    at = ratios.find({-e.h[0], -e.h[1], -e.h[2]});
                ASSERT_NE(at, ratios.end()) << e.h[0] << " " << e.h[1] << " " << e.h[2];
                EXPECT_NEAR(at->second, e.R, 1.5e-4 + 3e-4 * e.R);
            }
            lkrn_test::write_file(here / "fr.pcr", c.pcr2);
            const auto r = lkrn_test::run_process(KSTR_PATH, {"fr"}, here);
            EXPECT_EQ(r.status, 0) << r.out;
            out = lkrn_test::read_file(here / "fr.out");
        }
        for (const fcr::Parameter &p : c.expected)
            EXPECT_NEAR(final_value(out, p.name), p.value, 2e-3 * std::abs(p.value)) << p.name;
        if (c.rows.empty() || std::string(c.kind) == "Simulate")
            continue;
        if (std::string(c.kind) == "Fourier") {
            const auto rows = fourier_rows(dir.path() / ("case" + std::to_string(n)) / "fr.fou");
            ASSERT_EQ(rows.size(), c.rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const auto &r = rows[i];
                const auto &e = c.rows[i];
                EXPECT_EQ(r[0], e.h[0]);
                EXPECT_EQ(r[2], e.h[2]);
                const double ph = r[4] * 3.141592653589793 / 180.0;
                EXPECT_NEAR(r[3] * std::cos(ph), e.re, 2e-4) << i;
                EXPECT_NEAR(r[3] * std::sin(ph), e.im, 2e-4) << i;
            }
            continue;
        }
        const auto rows = listed_rows(out);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const auto &r = rows[i];
            const auto &e = c.rows[i];
            SCOPED_TRACE(std::to_string(e.h[0]) + " " + std::to_string(e.h[1]) + " " +
                         std::to_string(e.h[2]));
            EXPECT_EQ(r[0], e.h[0]);
            // (I+/I-)cal: the strongest ratios move most with the last digits of FM.
            EXPECT_NEAR(r[6], e.R, 1.5e-4 + 3e-4 * e.R);
            EXPECT_NEAR(r[8], e.re, 2e-4 + 1e-4 * std::abs(e.re)); // Nucl(A)
            EXPECT_NEAR(r[9], e.im, 2e-4 + 1e-4 * std::abs(e.im)); // Nucl(B)
        }
    }
}

} // namespace flipping_ratio_cell_run

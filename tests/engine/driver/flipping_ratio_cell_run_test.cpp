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

// The listing's last factor of the line that begins with text, after the line's last "=".
double listed_factor(const std::string &out, const std::string &text) {
    const std::size_t at = out.rfind(text);
    if (at == std::string::npos)
        return std::nan("");
    const std::string line = out.substr(at, out.find('\n', at) - at);
    return std::stod(line.substr(line.rfind('=') + 1));
}

// Rule: the flipping ratio of a crystal and magnetic phase holds its magnetic scale, and every
// place that computes it takes it without a further scale, as the least squares do. The
// agreement factors took the scale times the ratio: with the magnetic scale 1.2, RFlip 16.05 for
// the 3.73 of the ratios listed beside it, and a simulation wrote 1.2 times its ratios. Now the
// factors are those of the listed ratios (RFlip = 100 sum |obs - cal| / sum |obs|, Chi2 the
// mean of the squared listed Dif/sig with nothing refined), and a simulated file holds the
// ratios its listing shows, in every group.
TEST(Flipping_Ratio_Cell_Run, TheAgreementFactorsTakeTheRatiosWithoutTheScale) {
    lkrn_test::Scratch_Dir dir;
    int n = 0;
    for (const fcr::Case &c : fcr::Cases) {
        const std::string kind = c.kind;
        if (kind != "Refine" && kind != "Simulate")
            continue;
        SCOPED_TRACE(kind + " in " + c.group);
        fcr::Case scaled = c;
        std::string pcr = c.pcr;
        const std::string one = "   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1\n";
        const std::size_t at = pcr.find("!  Scale Factors\n" + one);
        ASSERT_NE(at, std::string::npos);
        pcr.replace(at + 17, 9, "   1.2000");
        // Nothing refined: Chi2 divides by the number of ratios.
        const std::size_t nref = pcr.find("    !Number of refined parameters");
        ASSERT_NE(nref, std::string::npos);
        pcr.replace(nref - 7, 7, "      0");
        std::string codes;
        for (const std::string &l : lkrn_test::lines_of(pcr)) {
            std::string line = l;
            // Codeword lines: every refinable code 0.
            if (!line.empty() && line.find_first_not_of(" 0123456789.-") == std::string::npos &&
                line.find('.') != std::string::npos && line.rfind("     ", 0) == 0)
                for (std::size_t i = line.find_first_not_of(' '); i < line.size();) {
                    const std::size_t end = std::min(line.find(' ', i), line.size());
                    const std::string w = line.substr(i, end - i);
                    if (w.find('.') != std::string::npos && std::stod(w) != 0.0 &&
                        std::fabs(std::stod(w)) >= 10.0)
                        line.replace(i, w.size(), std::string(w.size() - 4, ' ') + "0.00");
                    i = line.find_first_not_of(' ', end);
                }
            codes += line + "\n";
        }
        scaled.pcr = codes.c_str();
        const fs::path here = dir.path() / ("case" + std::to_string(++n));
        const std::string out = run(here, scaled);
        const auto rows = listed_rows(out);
        ASSERT_GT(rows.size(), 5u);
        if (kind == "Simulate") {
            const auto ratios = file_ratios(here / "fr.int");
            for (const auto &r : rows) {
                const std::array<int, 3> h{static_cast<int>(r[0]), static_cast<int>(r[1]),
                                           static_cast<int>(r[2])};
                ASSERT_EQ(ratios.count(h), 1u);
                EXPECT_NEAR(ratios.at(h), r[6], 1e-4) << h[0] << " " << h[1] << " " << h[2];
            }
            continue;
        }
        double so = 0, sd = 0, chi = 0;
        for (const auto &r : rows) {
            so += std::fabs(r[5]);
            sd += std::fabs(r[5] - r[6]);
            chi += r[7] * r[7];
        }
        EXPECT_NEAR(listed_factor(out, " =>    RFlip-factor"), 100.0 * sd / so,
                    1e-3 * 100.0 * sd / so + 2e-3);
        EXPECT_NEAR(listed_factor(out, " =>    Chi2(I+/I-)"),
                    chi / static_cast<double>(rows.size()),
                    2e-3 * chi / static_cast<double>(rows.size()));
    }
}

} // namespace flipping_ratio_cell_run

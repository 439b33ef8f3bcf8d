// kstr on the Cu K-alpha PbSO4 example with the Gaussian U and V refined as
// well as W. The data drive the Gaussian width towards zero at the top of the
// range; a width shift that would take HG^2 below zero inside the range is
// cut, and the other shifts follow the cut widths. A fit with two more free
// parameters must end at least as well as the shipped one, from the shipped
// start and from the shipped fit's own result.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::lines_of;
using lkrn_test::run_process;

namespace {

const fs::path Width_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::vector<std::string> file_lines(const fs::path &p) {
    return lines_of(lkrn_test::read_file(p));
}

std::vector<double> width_numbers(const std::string &text) {
    std::istringstream s(text);
    std::vector<double> v;
    for (double x; s >> x;)
        v.push_back(x);
    return v;
}

// Rwp of the last block with all non-excluded points.
double final_rwp(const fs::path &out) {
    const auto lines = file_lines(out);
    double rwp = -1.0;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind(" ==> RELIABILITY FACTORS WITH ALL NON-EXCLUDED POINTS", 0) == 0)
            for (std::size_t j = i + 1; j < lines.size(); ++j)
                if (lines[j].rfind(" => R-Factors:", 0) == 0) {
                    const auto v = width_numbers(lines[j].substr(14));
                    rwp = v.size() >= 2 ? v[1] : -1.0;
                    break;
                }
    return rwp;
}

// Value and standard deviation of U, V and W: the three rows after the last
// " => Halfwidth parameters:" of the listing (value, shift, sigma).
std::vector<std::array<double, 2>> final_uvw(const fs::path &out) {
    const auto lines = file_lines(out);
    std::vector<std::array<double, 2>> uvw;
    for (std::size_t i = 0; i + 3 < lines.size(); ++i)
        if (lines[i].rfind(" => Halfwidth parameters:", 0) == 0) {
            uvw.clear();
            for (std::size_t j = 1; j <= 3; ++j) {
                const auto v = width_numbers(lines[i + j]);
                if (v.size() == 3)
                    uvw.push_back({v[0], v[2]});
            }
        }
    return uvw;
}

// The GauSiz of the written-back control file (the sixth number after the
// U V W heading).
double written_gausiz(const fs::path &pcr) {
    const auto lines = file_lines(pcr);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i].rfind("!       U         V          W", 0) == 0) {
            const auto v = width_numbers(lines[i + 1]);
            return v.size() >= 6 ? v[5] : NAN;
        }
    return NAN;
}

// The 2theta of each " ... at 2theta: " line that holds text.
std::vector<double> positions(const fs::path &out, const std::string &text) {
    std::vector<double> at;
    for (const std::string &line : file_lines(out)) {
        if (line.find(text) == std::string::npos)
            continue;
        const std::size_t k = line.find("at 2theta:");
        if (k != std::string::npos)
            at.push_back(width_numbers(line.substr(k + 10, 9)).at(0));
    }
    return at;
}

// Value and sigma by name from the independent width fit
// (scripts/fixtures/make_pbso4x_width_reference.py).
std::array<double, 2> reference(const std::string &name) {
    for (const std::string &line :
         file_lines(fs::path(LATKERN_TEST_DATA) / "kstr_widths" / "width_reference.txt")) {
        if (line.empty() || line[0] == '#' || line.rfind(name + " ", 0) != 0)
            continue;
        const auto v = width_numbers(line.substr(name.size()));
        if (v.size() == 2)
            return {v[0], v[1]};
    }
    ADD_FAILURE() << "no reference for " << name;
    return {NAN, NAN};
}

int cycles(const fs::path &out) {
    int n = 0;
    for (const std::string &line : file_lines(out))
        n += line.rfind(" => CYCLE No.:", 0) == 0;
    return n;
}

void run_kstr(const fs::path &dir, const std::string &code) {
    const auto r = run_process(KSTR_PATH, {code}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.find("Singular"), std::string::npos);
}

// The widths of a finished U, V, W run: no reflection of the range held at
// the floor (the floor lines name only reflections past 160 degrees,
// whose peaks lie beyond the last point), HG^2 from the listed U, V, W and
// the written GauSiz not below zero over the range by more than their six
// printed decimals allow, W positive and U non-negative within two standard
// deviations, and at most one cut line per width parameter and cycle.
void expect_sound_widths(const fs::path &dir, const std::string &code) {
    const fs::path out = dir / (code + ".out");
    for (double at : positions(out, "Fixing to HG"))
        EXPECT_GT(at, 160.0);
    const auto uvw = final_uvw(out);
    ASSERT_EQ(uvw.size(), 3u);
    const double U = uvw[0][0], V = uvw[1][0], W = uvw[2][0];
    const double G = written_gausiz(dir / (code + ".pcr"));
    ASSERT_TRUE(std::isfinite(G));
    EXPECT_GT(W, 0.0);
    EXPECT_GE(U + 2.0 * uvw[0][1], 0.0) << "U " << U << " sigma " << uvw[0][1];
    for (double tt = 10.0; tt <= 160.0; tt += 0.25) {
        const double t = std::tan(tt * M_PI / 360.0);
        const double rounding = 5.0e-7 * (t * t + t + 1.0 + (1.0 + t * t));
        EXPECT_GE(W + (V + U * t) * t + G * (1.0 + t * t), -rounding) << "2theta " << tt;
    }
    const auto cut = positions(out, " WARNING, shift of ");
    EXPECT_LE(cut.size(), 3u * static_cast<std::size_t>(cycles(out)));
    for (double at : cut) {
        EXPECT_GE(at, 10.0);
        EXPECT_LE(at, 160.0);
    }
}

} // namespace

// From the shipped start: the fit with U and V free ends within 8.7 % and no
// worse than the shipped fit that holds them at the instrument file's values
// (it stopped at 8.68 % when the other shifts ignored the cut of the widths and
// the reflections past the range bounded them), its U, V and W those of an
// independent fit.
TEST(Kstr_Widths, UAndVFreeFromTheShippedStartFitAtLeastAsWellAsHeld) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Width_Examples / "pbso4x" / "PBSO4.XRA", dir.path() / "PBSO4.XRA");
    fs::copy_file(Width_Examples / "pbso4x" / "pbso4x.pcr", dir.path() / "pbso4x.pcr");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "kstr_widths" / "pbso4x_uv.pcr",
                  dir.path() / "uv.pcr");
    run_kstr(dir.path(), "pbso4x");
    run_kstr(dir.path(), "uv");
    const double held = final_rwp(dir.path() / "pbso4x.out");
    const double free = final_rwp(dir.path() / "uv.out");
    ASSERT_GT(held, 0.0);
    ASSERT_GT(free, 0.0);
    EXPECT_LE(free, 8.7);
    EXPECT_LE(free, held);
    expect_sound_widths(dir.path(), "uv");
    // U, V and W agree with a fit of the same pattern made without the suite
    // (its own profile code and the peer structure's intensities) within two
    // combined standard deviations: both put U at zero within about 0.001.
    const auto uvw = final_uvw(dir.path() / "uv.out");
    ASSERT_EQ(uvw.size(), 3u);
    const char *names[] = {"U", "V", "W"};
    for (std::size_t j = 0; j < 3; ++j) {
        const auto ref = reference(names[j]);
        EXPECT_NEAR(uvw[j][0], ref[0], 2.0 * std::hypot(uvw[j][1], ref[1])) << names[j];
    }
}

// From the shipped fit's written-back result with U and V then set free: the
// cycles may not take the fit above where it started (8.65 % from 8.61 % when
// the other shifts stayed those of the uncut widths).
TEST(Kstr_Widths, UAndVFreedAfterTheShippedFitDoNotWorsenIt) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Width_Examples / "pbso4x" / "PBSO4.XRA", dir.path() / "PBSO4.XRA");
    fs::copy_file(Width_Examples / "pbso4x" / "pbso4x.pcr", dir.path() / "pbso4x.pcr");
    run_kstr(dir.path(), "pbso4x");
    const double start = final_rwp(dir.path() / "pbso4x.out");
    std::string text = lkrn_test::read_file(dir.path() / "pbso4x.pcr");
    auto set = [&](const std::string &a, const std::string &b) {
        const std::size_t at = text.find(a);
        ASSERT_NE(at, std::string::npos) << a;
        text.replace(at, a.size(), b);
    };
    set("      0.000      0.000    251.000", "    321.000    331.000    251.000");
    set("      31    !Number", "      33    !Number");
    lkrn_test::write_file(dir.path() / "freed.pcr", text);
    run_kstr(dir.path(), "freed");
    const double end = final_rwp(dir.path() / "freed.out");
    ASSERT_GT(start, 0.0);
    ASSERT_GT(end, 0.0);
    EXPECT_LE(end, start);
    expect_sound_widths(dir.path(), "freed");
}

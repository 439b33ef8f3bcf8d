// kstr run as a process with the cylinder absorption of Lobanov and Alte da Veiga: a negative
// muR on a constant-wavelength pattern, Iabscor 4 on the time-of-flight example. The factor
// each reflection gets is checked against the transmission of a cylinder by quadrature over
// its cross-section, at the reflection's own angle (constant wavelength) or at the bank's
// (time of flight).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/engine/support/cylinder_transmission.h"
#include "tests/engine/support/listed_reflections.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/engine/support/two_bank_file.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Cylinder_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

using lkrn_test::Listed_Reflection;
using Reflection_Key = std::tuple<int, int, int>;

// The reflections of the last listing in the .out by h k l.
std::map<Reflection_Key, Listed_Reflection> cylinder_listed(const fs::path &out) {
    std::map<Reflection_Key, Listed_Reflection> rows;
    for (const Listed_Reflection &r : lkrn_test::listed_reflections(out))
        rows[r.hkl] = r;
    return rows;
}

struct Cylinder_Run {
    int status = -1;
    std::string out, pcr_after;
    std::map<Reflection_Key, Listed_Reflection> reflections;
};

Cylinder_Run cylinder_run(const char *example,
                          const std::vector<std::pair<std::string, std::string>> &edits) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &f : fs::directory_iterator(Cylinder_Examples / example))
        fs::copy_file(f.path(), dir.path() / f.path().filename(),
                      fs::copy_options::overwrite_existing);
    const fs::path pcr = dir.path() / (std::string(example) + ".pcr");
    std::string text = lkrn_test::read_file(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
    Cylinder_Run run;
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
    run.status = r.status;
    run.out = r.out;
    run.pcr_after = lkrn_test::read_file(pcr);
    const fs::path out = dir.path() / (std::string(example) + ".out");
    if (fs::exists(out))
        run.reflections = cylinder_listed(out);
    if (run.status == 0) {
        const lkrn_test::Process_Result again =
            lkrn_test::run_process(KSTR_PATH, {example}, dir.path());
        EXPECT_EQ(again.status, 0) << again.out;
    }
    return run;
}

std::string cylinder_mur(double muR) {
    char b[16];
    std::snprintf(b, sizeof b, "%8.4f", muR);
    return b;
}

// One calculation, nothing refined, the wavelength line's muR set.
std::vector<std::pair<std::string, std::string>> cylinder_cw_edits(const char *example,
                                                                   double muR) {
    const std::string wl = std::string(example) == "pbso4x"
                               ? " 1.540500 1.544300  0.50000   80.000 12.0000  0.4286"
                               : " 1.909000 1.909000  0.00000   80.000 12.0000  0.0000";
    return {
        {wl + "  0.0000", wl + cylinder_mur(muR)},
        {std::string(example) == "pbso4x" ? " 20  0.10" : " 30  0.10", "  0  0.10"},
        {"      31    !Number of refined parameters", "       0    !Number of refined parameters"}};
}

} // namespace

// Before, a negative muR stopped every constant-wavelength run with "Cylinder absorption
// (Iabscor 4) of constant-wavelength data is not available"; the time-of-flight factor took
// sin(theta) where its coefficients take sin^2(theta) and came out 9 to 21 % high for muR 1
// to 2 at a 90-degree bank; past muR 3 the factor fell below the cylinder's under 2theta 30
// (0.81 of it at muR 5 and 2theta 16) and below zero at 2theta 10 from muR 8.
TEST(Cylinder_Absorption_Run, EachReflectionGetsTheTransmissionOfTheCylinder) {
    struct Case {
        const char *name, *example;
        double muR;
        double lambda; // 0: time of flight, the bank at 90 degrees
    };
    const std::vector<Case> cases = {
        {"X-ray, muR 0.5", "pbso4x", 0.5, 1.5405},
        {"X-ray, muR 2", "pbso4x", 2.0, 1.5405},
        {"X-ray, muR 3.5: the power branch", "pbso4x", 3.5, 1.5405},
        {"X-ray, muR 6: the power branch at low angles", "pbso4x", 6.0, 1.5405},
        {"neutron, muR 1.2", "pbso4n", 1.2, 1.909},
        {"time of flight, ABSCOR1 0.3", "lab6tof", 0.3, 0.0},
        {"time of flight, ABSCOR1 2: both branches", "lab6tof", 2.0, 0.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const bool tof = c.lambda == 0.0;
        std::vector<std::pair<std::string, std::string>> base, with;
        if (tof) {
            base = {{" 20  0.10", "  0  0.10"}, {"      10    !Number", "       0    !Number"}};
            with = base;
            with.push_back({"   50000.000    8.00     0", "   50000.000    8.00     4"});
            char line[80];
            std::snprintf(line, sizeof line, "%10.5f    0.00   0.00000    0.00            Shape",
                          c.muR);
            with.push_back({"   0.00000    0.00   0.00000    0.00            Shape", line});
        } else {
            base = cylinder_cw_edits(c.example, 0.0);
            with = cylinder_cw_edits(c.example, -c.muR);
        }
        const Cylinder_Run b = cylinder_run(c.example, base), a = cylinder_run(c.example, with);
        ASSERT_EQ(a.status, 0) << a.out;
        ASSERT_EQ(b.status, 0) << b.out;
        int checked = 0, k = 0;
        for (const auto &[hkl, r] : a.reflections) {
            const auto it = b.reflections.find(hkl);
            if (it == b.reflections.end() || (!tof && k++ % 5 != 0))
                continue;
            const Listed_Reflection &r0 = it->second;
            double tth, mu, ratio;
            if (tof) {
                if (r0.icalc < 300 || r.icalc < 300) // four figures of Icalc at least
                    continue;
                tth = 90.0;
                mu = c.muR * r.d * 2.0 * std::sin(3.14159265358979 / 4.0);
                ratio = r.icalc / r0.icalc;
            } else {
                tth = 2.0 * std::asin(c.lambda / (2.0 * r.d)) * 180.0 / 3.14159265358979;
                mu = c.muR;
                ratio = r.corr / r0.corr;
            }
            EXPECT_NEAR(ratio / lkrn_test::cylinder_transmission(mu, tth, 300), 1.0, 0.015)
                << std::get<0>(hkl) << " " << std::get<1>(hkl) << " " << std::get<2>(hkl) << " muR "
                << mu << " 2theta " << tth;
            ++checked;
        }
        EXPECT_GT(checked, 5);
    }
}

// A refinement with the cylinder absorption converges, writes muR back negative (the sign
// that selects the formula) and the file it writes runs again.
TEST(Cylinder_Absorption_Run, ARefinementKeepsTheFormulaInTheFileItWrites) {
    const std::string wl = " 1.909000 1.909000  0.00000   80.000 12.0000  0.0000";
    const Cylinder_Run run = cylinder_run("pbso4n", {{wl + "  0.0000", wl + " -0.3000"}});
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("Convergence reached"), std::string::npos) << run.out;
    EXPECT_NE(run.pcr_after.find(wl + " -0.3000"), std::string::npos) << run.pcr_after;
}

// Two time-of-flight banks in one run, the second moved to 2theta 150 (POWGEN's LaB6 bank cut
// in two, tests/data/data_files/lab6tof_two_banks.pcr), the cylinder absorption (Iabscor 4) of
// each at its own bank angle. Before, the run kept one set of coefficients, that of the last
// bank set up: the first bank took the absorption of 2theta 150 (at ABSCOR1 2 its factor came
// out 1.64 to 1.86 times the cylinder's from d 1.0 to 1.7 A).
TEST(Cylinder_Absorption_Run, EachBankTakesTheAbsorptionOfItsOwnAngle) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "data_files";
    std::map<Reflection_Key, Listed_Reflection> rows[2]; // without, with the absorption
    for (int with = 0; with < 2; ++with) {
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_two_bank_file(dir.path() / "PG3_17541_two.gsa");
        std::string text = lkrn_test::read_file(data / "lab6tof_two_banks.pcr");
        auto replace_all = [&text](const std::string &from, const std::string &to) {
            int n = 0;
            for (std::size_t at = text.find(from); at != std::string::npos;
                 at = text.find(from, at + to.size()), ++n)
                text.replace(at, from.size(), to);
            return n;
        };
        EXPECT_EQ(replace_all(" 20  0.10", "  0  0.10"), 1);
        const std::size_t count = text.find("    !Number of refined parameters");
        ASSERT_NE(count, std::string::npos);
        text.replace(count - 8, 8, "       0");
        EXPECT_EQ(replace_all("0.000    0.00    90.000   0\n!   Background coefficients/codes  "
                              "for Pattern#  2",
                              "0.000    0.00   150.000   0\n!   Background coefficients/codes  "
                              "for Pattern#  2"),
                  1);
        if (with) {
            EXPECT_EQ(replace_all("   50000.000    8.00     0", "   50000.000    8.00     4"), 2);
            EXPECT_EQ(replace_all("   0.00000    0.00   0.00000    0.00            Shape",
                                  "   2.00000    0.00   0.00000    0.00            Shape"),
                      2);
        }
        std::ofstream(dir.path() / "lab6tof_two_banks.pcr") << text;
        const auto r = lkrn_test::run_process(KSTR_PATH, {"lab6tof_two_banks"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        rows[with] = cylinder_listed(dir.path() / "lab6tof_two_banks.out");
    }
    int checked[2] = {0, 0};
    for (const auto &[hkl, r] : rows[1]) {
        const auto it = rows[0].find(hkl);
        if (it == rows[0].end() || r.icalc < 300 || it->second.icalc < 300)
            continue;
        // The banks meet at 40 000 microseconds, d 1.77 A at DIFC 22591.86.
        const int bank = r.d < 40000.0 / 22591.86 ? 0 : 1;
        const double tth = bank == 0 ? 90.0 : 150.0;
        const double mu = 2.0 * r.d * 2.0 * std::sin(tth * 3.14159265358979 / 360.0);
        EXPECT_NEAR(r.icalc / it->second.icalc / lkrn_test::cylinder_transmission(mu, tth, 300),
                    1.0, 0.015)
            << "bank " << bank + 1 << ", " << std::get<0>(hkl) << " " << std::get<1>(hkl) << " "
            << std::get<2>(hkl) << " muR " << mu;
        ++checked[bank];
    }
    EXPECT_GT(checked[0], 5);
    EXPECT_GT(checked[1], 2);
}

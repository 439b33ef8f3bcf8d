// A whole kstr run of a Laue (Uni 10) control file: the 8578 Mo K-alpha F^2 of
// NaCl (Baharis/hikari) as a monochromatic Laue intensity file, with the
// scale, the isotropic extinction and the two B refined by the cycle loop on
// the engine's own structure factor, against the independent weighted least
// squares of scripts/fixtures/nacl_single_crystal_refinement.py (the same
// observations, model and weights) and SHELXL's displacements; the control
// file written back runs again from the refined values.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/engine_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/laue_rfactors.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
namespace t = lkrn_engine_tables;

namespace {

const fs::path Laue_Data = fs::path(LATKERN_TEST_DATA) / "single_crystal";

// The reference fit: s y |F|^2, |F|^2 per cell, y = (1 + g 0.001 lambda^3
// |F|^2 / sin 2theta)^(-1/2), weights 1/sigma^2, 4 parameters.
struct Laue_Reference {
    double scale = 144.833, g = 0.00223006, B_Cl = 1.41241, B_Na = 1.67599;
    double esd_scale = 0.157, esd_g = 0.000745, esd_B_Cl = 0.000831, esd_B_Na = 0.00133;
    double RF2 = 2.75395, RF2w = 4.68964, RF = 1.84717, Chi2 = 1.46428;
};

// The numbers after head on the last line of file starting with it.
std::vector<double> laue_last_numbers(const fs::path &file, const std::string &head) {
    std::vector<double> v;
    for (const std::string &line : lkrn_test::lines_of(file))
        if (line.compare(0, head.size(), head) == 0) {
            v.clear();
            std::istringstream s(line.substr(head.size()));
            for (double x; s >> x;)
                v.push_back(x);
        }
    return v;
}

// The standard deviation of refined parameter n in the final list.
double laue_sigma_of(const fs::path &out, int n) {
    const std::string head = "      ->  Parameter number" + std::string(n < 10 ? "    " : "   ") +
                             std::to_string(n) + " :";
    for (const std::string &line : lkrn_test::lines_of(out)) {
        const auto pm = line.find("+/-");
        if (line.compare(0, head.size(), head) == 0 && pm != std::string::npos)
            return std::stod(line.substr(pm + 3));
    }
    return -1.0;
}

// The count after head in file, -1 when no line starts with it.
int count_after(const fs::path &file, const std::string &head) {
    const auto v = laue_last_numbers(file, head);
    return v.empty() ? -1 : static_cast<int>(v[0]);
}

} // namespace

// The pattern layout (Cry 0) and the one-pattern layout (Cry 1, whose Fourier
// file of Fou 5 is merged at the end: the 8578 observations are the 111
// unique reflections of F m -3 m, as cctbx's merge_equivalents() finds in
// NaCl_merge_reference.txt).
TEST(Laue_Run, NaClRefinesToTheIndependentFitAndRunsAgainFromItsOwnFile) {
    const Laue_Reference ref;
    struct Layout {
        const char *pcr, *code;
        bool merged;
    };
    for (const Layout &l : {Layout{"nacl_laue.pcr", "laue", false},
                            Layout{"nacl_laue_one_pattern.pcr", "laue1", true}}) {
        SCOPED_TRACE(l.pcr);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Laue_Data / l.pcr, dir.path() / (std::string(l.code) + ".pcr"));
        // The intensity file is named in the control file; the one-pattern
        // layout also wants the data file of its code.
        fs::copy_file(Laue_Data / "NaCl_laue.int", dir.path() / "NaCl_laue.int");
        fs::copy_file(Laue_Data / "NaCl_laue.int", dir.path() / (std::string(l.code) + ".int"));
        ASSERT_EQ(lkrn_test::run_refinement(l.code), 0);
        const fs::path out = std::string(l.code) + ".out";
        EXPECT_EQ(lkrn_test::count_lines(out, "Convergence reached at this CYCLE"), 1);

        auto &pt = t::Phase_Param_Table;
        EXPECT_NEAR(pt.value(1, 1, 1), ref.scale, 5e-4 * ref.scale);
        EXPECT_NEAR(pt.value(1, 13, 1), ref.g, 0.02 * ref.g);
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), ref.B_Cl, 2e-4);
        EXPECT_NEAR(t::Atom_Param_Table.value(2, 4), ref.B_Na, 4e-4);
        EXPECT_NEAR(laue_sigma_of(out, 1), ref.esd_scale, 0.01 * ref.esd_scale);
        EXPECT_NEAR(laue_sigma_of(out, 2), ref.esd_B_Cl, 0.01 * ref.esd_B_Cl);
        EXPECT_NEAR(laue_sigma_of(out, 3), ref.esd_B_Na, 0.01 * ref.esd_B_Na);
        EXPECT_NEAR(laue_sigma_of(out, 4), ref.esd_g, 0.01 * ref.esd_g);
        // SHELXL on the merged data (NaCl.res): U 0.01793 and 0.02129, B = 8 pi^2 U,
        // within 5 %.
        const double pi2 = 8.0 * M_PI * M_PI;
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), pi2 * 0.01793, 0.05 * pi2 * 0.01793);
        EXPECT_NEAR(t::Atom_Param_Table.value(2, 4), pi2 * 0.02129, 0.05 * pi2 * 0.02129);

        // Agreement factors of the final report.
        const auto &R = lkrn_laue_rfactors::Last_Laue_Agreement();
        EXPECT_NEAR(R.RF2, ref.RF2, 2e-3);
        EXPECT_NEAR(R.RF2w, ref.RF2w, 2e-3);
        EXPECT_NEAR(R.RF, ref.RF, 2e-3);
        EXPECT_NEAR(R.Chi2, ref.Chi2, 1e-3);
        EXPECT_EQ(lkrn_test::count_lines(
                      out, "     R-Factors and Chi2 for Integrated Intensity Pattern #  1"),
                  1);
        const auto rf2 = laue_last_numbers(out, " =>    RF2 -factor : ");
        ASSERT_EQ(rf2.size(), 1u);
        EXPECT_NEAR(rf2[0], ref.RF2, 0.006);
        // The cycles' global Chi2 is the Laue phase's (one phase, W_PAT 1),
        // so convergence is judged on it.
        const std::vector<float> chi2 = lkrn_test::listed_chi2(out);
        ASSERT_FALSE(chi2.empty());
        EXPECT_NEAR(chi2.back(), ref.Chi2, 0.006);
        EXPECT_GT(chi2.front(), 100.0f * chi2.back());

        const std::string mrg = std::string(l.code) + ".mrg";
        EXPECT_EQ(fs::exists(mrg), l.merged);
        if (l.merged) {
            EXPECT_EQ(count_after(mrg, " => Number of reflections read               : "), 8578);
            EXPECT_EQ(count_after(mrg, " => Number of valid independent   reflections: "), 111);
            EXPECT_EQ(lkrn_test::lines_of(fs::path(std::string(l.code) + ".fou")).size(), 111u);
        }
        const float scale = pt.value(1, 1, 1), b_cl = t::Atom_Param_Table.value(1, 4);
        lkrn_work_arrays::Deallocate_Work_Arrays();

        // The control file written back starts at the refined values and is
        // converged at once.
        ASSERT_EQ(lkrn_test::run_refinement(l.code), 0);
        const auto cycles = laue_last_numbers(out, " => CYCLE No.: ");
        ASSERT_EQ(cycles.size(), 1u);
        EXPECT_LE(cycles[0], 2.0);
        EXPECT_NEAR(pt.value(1, 1, 1), scale, 5e-4 * scale);
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), b_cl, 1e-4);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

namespace {

// The listing without the lines that carry the clock.
std::vector<std::string> laue_listing_without_times(const fs::path &out) {
    std::ifstream in(out);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        if (l.find("Date:") == std::string::npos && l.find("CPU Time") == std::string::npos &&
            l.find("minutes") == std::string::npos)
            lines.push_back(l);
    return lines;
}

} // namespace

// The windowed engine runs one control file after another in one process: a Laue run after a
// powder run took the powder run's reflection count over its own arrays, past their end.
TEST(Laue_Run, ARunAfterAPowderRunInTheSameProcessListsAsAlone) {
    auto laue = [](const lkrn_test::Scratch_Dir &dir) {
        fs::copy_file(Laue_Data / "nacl_laue.pcr", dir.path() / "laue.pcr");
        fs::copy_file(Laue_Data / "NaCl_laue.int", dir.path() / "NaCl_laue.int");
        EXPECT_EQ(lkrn_test::run_refinement("laue"), 0);
        return laue_listing_without_times(dir.path() / "laue.out");
    };
    std::vector<std::string> alone;
    {
        lkrn_test::Scratch_Dir dir;
        alone = laue(dir);
    }
    {
        // A powder run of more reflections than the Laue run's arrays hold: PbSO4 as a
        // P 1 supercell, one cycle.
        lkrn_test::Scratch_Dir dir;
        const fs::path root = fs::path(LATKERN_TEST_DATA);
        fs::copy_file(root / ".." / ".." / "examples" / "pbso4x" / "PBSO4.XRA",
                      dir.path() / "PBSO4.XRA");
        std::ifstream in(root / "pbso4_supercells" / "pbso4x_p1_2x2x2.pcr");
        std::stringstream text;
        text << in.rdbuf();
        std::string pcr = text.str();
        const std::size_t ncy = pcr.find("\n 20  0.10");
        ASSERT_NE(ncy, std::string::npos);
        pcr.replace(ncy, 4, "\n  1");
        std::ofstream("p1.pcr") << pcr;
        std::ofstream("kestrand.dim")
            << "MaxPOINT = 70000 !\nMaxREFLX = 46000 !\nMaxPARAM = 500 !\n"
               "MaxOVERL = 2024 !\n";
        lkrn_test::run_refinement("p1");
        ASSERT_GT(lkrn_reflection_tables::phase_in_pattern(1, 1).NREF_PH, 20000);
    }
    lkrn_test::Scratch_Dir dir;
    const auto after = laue(dir);
    ASSERT_FALSE(alone.empty());
    EXPECT_EQ(after, alone);
}

// The console's counts of the Laue set-up through kstr, against a hand count: of the 115 unique
// reflections of F m -3 m up to sin(theta)/lambda 1.3 (cctbx build_set), the 8578 NaCl records
// measure 111 (cctbx map_to_asu), so four are not measured however often the others were seen;
// keeping only the records of the forms {111} and {200} leaves two measured.
TEST(Laue_Run, ConsoleCountsTheUniqueReflectionsNotMeasured) {
    struct Case {
        const char *name;
        bool only_111_200;
        const char *non_measured, *percent;
    };
    for (const Case &c : {Case{"all records", false, "    4", "   3.478"},
                          Case{"111 and 200 only", true, "  113", "  98.261"}}) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Laue_Data / "nacl_laue.pcr", "laue.pcr");
        int kept = 0;
        {
            std::ofstream out("NaCl_laue.int");
            int n = 0;
            for (const std::string &line : lkrn_test::lines_of(Laue_Data / "NaCl_laue.int")) {
                if (++n > 2 && c.only_111_200) {
                    std::istringstream in(line);
                    int h = 0, k = 0, l = 0;
                    in >> h >> k >> l;
                    const int s = h * h + k * k + l * l;
                    if (s != 3 && s != 4)
                        continue;
                }
                out << line << '\n';
                kept += n > 2 ? 1 : 0;
            }
        }
        const auto r = lkrn_test::run_process(KSTR_PATH, {"laue"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(" => Unasigned    reflections:     0\n"), std::string::npos) << r.out;
        char assigned[64];
        std::snprintf(assigned, sizeof assigned, " => Asigned      reflections: %5d\n", kept);
        EXPECT_NE(r.out.find(assigned), std::string::npos) << assigned;
        EXPECT_NE(r.out.find(std::string(" => Non measured reflections: ") + c.non_measured + "\n"),
                  std::string::npos);
        EXPECT_NE(r.out.find(std::string(" => Non measured reflections% ") + c.percent + "\n"),
                  std::string::npos);
    }
}

// A Laue spot is often listed by its nodal indices, the harmonics before it (F^2 < 0): in
// F m -3 m the spots of the forms {200} and {220} have the forbidden nodes {100} and {110} at
// twice the wavelength, and {300} at 2/3 of it is forbidden too. Such a spot, written with its
// one allowed harmonic 2h at the observation's own wavelength and d, is the same observation:
// the run must end at the independent fit of the plain file, every record counted.
TEST(Laue_Run, ASpotListedByForbiddenNodalIndicesIsFittedThroughItsHarmonic) {
    const Laue_Reference ref;
    struct Case {
        const char *name;
        std::vector<int> forms; // h^2 + k^2 + l^2 of the allowed harmonic
        bool third;             // the forbidden third harmonic as a member too
    };
    for (const Case &c : {Case{"nodes of 200 and 220", {4, 8}, false},
                          Case{"node of 200 with its third harmonic", {4}, true}}) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Laue_Data / "nacl_laue.pcr", "laue.pcr");
        int groups = 0;
        {
            std::ofstream out("NaCl_laue.int");
            int n = 0;
            for (const std::string &line : lkrn_test::lines_of(Laue_Data / "NaCl_laue.int")) {
                std::istringstream in(line);
                int h = 0, k = 0, l = 0, c3 = 0, c5 = 0, nu = 0;
                double f2 = 0, sig = 0, d = 0, lambda = 0;
                const bool record = ++n > 2 && static_cast<bool>(in >> h >> k >> l >> f2 >> sig >>
                                                                 c3 >> d >> c5 >> nu >> lambda);
                const int s = h * h + k * k + l * l;
                if (!record || std::find(c.forms.begin(), c.forms.end(), s) == c.forms.end()) {
                    out << line << '\n';
                    continue;
                }
                char text[160];
                auto row = [&](int f, double value, double dd, double lam) {
                    std::snprintf(text, sizeof text,
                                  "%4d%4d%4d %12.2f %10.2f 0 %9.6f 0 0 %9.6f 0 0\n", f * h / 2,
                                  f * k / 2, f * l / 2, value, sig, dd, lam);
                    out << text;
                };
                if (c.third)
                    row(3, -1.0, 2.0 * d / 3.0, 2.0 * lambda / 3.0);
                row(2, -1.0, d, lambda);
                row(1, f2, 2.0 * d, 2.0 * lambda);
                ++groups;
            }
        }
        EXPECT_GT(groups, 20);
        ASSERT_EQ(lkrn_test::run_refinement("laue"), 0);
        auto &pt = t::Phase_Param_Table;
        EXPECT_NEAR(pt.value(1, 1, 1), ref.scale, 5e-4 * ref.scale);
        EXPECT_NEAR(pt.value(1, 13, 1), ref.g, 0.02 * ref.g);
        EXPECT_NEAR(t::Atom_Param_Table.value(1, 4), ref.B_Cl, 2e-4);
        EXPECT_NEAR(t::Atom_Param_Table.value(2, 4), ref.B_Na, 4e-4);
        EXPECT_NEAR(laue_sigma_of("laue.out", 1), ref.esd_scale, 0.01 * ref.esd_scale);
        const auto &R = lkrn_laue_rfactors::Last_Laue_Agreement();
        EXPECT_NEAR(R.RF2, ref.RF2, 2e-3);
        EXPECT_NEAR(R.Chi2, ref.Chi2, 1e-3);
        EXPECT_EQ(R.Observed, 8578);
        EXPECT_EQ(count_after("laue.out", " -> Nobserv (I>n*sigma): "), 8578);
        lkrn_work_arrays::Deallocate_Work_Arrays();
    }
}

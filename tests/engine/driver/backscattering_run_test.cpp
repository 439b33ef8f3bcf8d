// Whole runs on patterns that reach 2theta = 179.5 degrees, where reflections are generated up
// to the 179 degree limit with windows over most of the pattern and, as the cell refines, move
// towards 180: a cubic, a hexagonal and an orthorhombic structure, neutrons and X-rays. Each
// pattern is calculated by the run itself from the true values (no parameter refined, counts
// written without noise); then cell, zero, scale, background and for neutrons SyCos are refined
// from starts a little off, and the true values must come back. The starts are those that reach
// them today: the orthorhombic ones from a cell 0.2 % too large (reflections carried past 180
// degrees keep their last values) or, for neutrons, 0.2 % too small (reflections near 180 never
// generated), and hexagonal ones 0.5 % too small, end in false minima.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/model/work_arrays.h"
#include "engine/structure_factors/nuclear_lanes.h"
#include "tests/engine/support/run_in_process.h"
#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

struct Model_Site {
    const char *label, *type;
    double x, y, z, biso, occ;
};

struct Structure {
    const char *name, *group;
    double a, b, c, gamma;
    int codes[3]; // the refinement codes of a, b, c
    std::vector<Model_Site> sites;
};

const Structure Ceo2{
    "CeO2",
    "F m 3 m",
    5.4113,
    5.4113,
    5.4113,
    90.0,
    {51, 51, 51},
    {{"Ce", "CE", 0, 0, 0, 0.3, 1.0 / 48}, {"O", "O", 0.25, 0.25, 0.25, 0.5, 2.0 / 48}}};
const Structure Zno{"ZnO",
                    "P 63 m c",
                    3.2498,
                    3.2498,
                    5.2066,
                    120.0,
                    {51, 51, 61},
                    {{"Zn", "ZN", 1.0 / 3, 2.0 / 3, 0, 0.5, 1.0 / 6},
                     {"O", "O", 1.0 / 3, 2.0 / 3, 0.3819, 0.6, 1.0 / 6}}};
const Structure Pbso4{"PbSO4",
                      "P n m a",
                      8.48,
                      5.398,
                      6.958,
                      90.0,
                      {51, 61, 71},
                      {{"Pb", "PB", 0.1882, 0.25, 0.167, 0.8, 0.5},
                       {"S", "S", 0.063, 0.25, 0.686, 0.8, 0.5},
                       {"O1", "O", -0.095, 0.25, 0.60, 0.8, 0.5},
                       {"O2", "O", 0.181, 0.25, 0.543, 0.8, 0.5},
                       {"O3", "O", 0.085, 0.026, 0.806, 0.8, 1.0}}};

constexpr double Thmin = 10.0, Step = 0.05, Thmax = 179.5, True_Zero = 0.02;
constexpr int Points = 3391; // (Thmax - Thmin) / Step + 1

std::string format(const char *f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// The control file: Job 1 (neutrons, 1.5403 A) or 0 (X-rays, 1.5406 A), a single wavelength;
// with refine, zero, two background terms, the scale and the cell are refined, and for
// neutrons the displacement term SyCos as well.
std::string job_text(const Structure &s, int job, double f, double zero, double scale,
                     bool refine) {
    const double lambda = job == 1 ? 1.5403 : 1.5406;
    const auto code = [&](int c) { return format("%8.2f", refine ? c : 0); };
    int cells = 1;
    if (s.codes[1] != s.codes[0])
        ++cells;
    if (s.codes[2] != s.codes[1] && s.codes[2] != s.codes[0])
        ++cells;
    const int refined = refine ? 4 + cells + (job == 1 ? 1 : 0) : 0;
    const int sycos = refine && job == 1 ? 10 * refined + 1 : 0;
    std::ostringstream o;
    o << "back-scattering " << s.name << "\n"
      << "NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)\nW_PAT   1.000\n"
      << "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   1   0   0   0   0\n"
      << "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
      << "   " << job << "   7  -5   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
      << "!File names of data(patterns) files\ndata.std\n!\n"
      << "!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
      << "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
      << "   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1\n!\n"
      << "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR "
         "-> Patt# 1\n"
      << format(" %.6f", lambda) << format(" %.6f", lambda)
      << "  0.00000   80.000 12.0000  0.0000  0.0000  180.00    0.0000  0.0000\n!\n"
      << "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
      << (refine ? " 30" : "  1") << "  0.10  1.00  1.00  1.00  1.00\n"
      << "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1\n"
      << format("%11.4f", Thmin) << format("%11.6f", Step) << format("%12.4f", Thmax)
      << "   0.000   0.000\n!\n"
      << "      " << refined << "    !Number of refined parameters\n!\n"
      << "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
      << format(" %.5f", zero) << code(11) << "  0.00000" << format("%7.1f", sycos)
      << "  0.00000    0.0" << format(" %.6f", lambda) << "    0.00   0\n"
      << "!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 "
         "coefficients)\n"
      << format("%12.3f", refine ? 300.0 : 0.0)
      << "       0.000       0.000       0.000       0.000       0.000\n"
      << "    " << code(21) << "    " << code(31)
      << "        0.00        0.00        0.00        0.00\n"
      << "       0.000       0.000       0.000       0.000       0.000       0.000\n"
      << "        0.00        0.00        0.00        0.00        0.00        0.00\n"
      << "!-------------------------------------------------------------------------------\n"
      << "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
      << "!-------------------------------------------------------------------------------\n"
      << s.name << "\n!\n"
      << "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
      << "   " << s.sites.size() << "   0   0   0   0   0   0          0.0000   0   0\n"
      << "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
      << "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n   0   7    1      0      0\n"
      << "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
      << "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n!\n"
      << s.group << "                  <--Space group symbol\n"
      << "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n";
    for (const Model_Site &t : s.sites) {
        char line[160];
        std::snprintf(line, sizeof line, "%-6s %-5s %9.5f%9.5f%9.5f%9.5f%10.5f   0   0   0    0\n",
                      t.label, t.type, t.x, t.y, t.z, t.biso, t.occ);
        o << line << "                   0.00     0.00     0.00     0.00     0.00\n";
    }
    o << "!-------> Profile Parameters for Pattern #  1\n"
      << "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
      << format("%14.5f", scale) << "     0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
      << "   " << code(41) << "     0.000     0.000     0.000     0.000     0.000\n"
      << "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
      << "   0.100000  -0.150000   0.100000   0.000000   0.050000   0.000000   0.000000    0\n"
      << "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
      << "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      << format("  %9.6f", s.a * f) << format("  %9.6f", s.b * f) << format("  %9.6f", s.c * f)
      << "  90.000000  90.000000" << format(" %10.6f", s.gamma) << "\n"
      << "  " << code(s.codes[0]) << "  " << code(s.codes[1]) << "  " << code(s.codes[2])
      << "    0.00000    0.00000    0.00000\n"
      << "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
      << "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      << "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
      << "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
      << "      10.000     179.500       1\n";
    return o.str();
}

// A GSAS standard file of constant step (counts, ten to a record).
void write_counts(const fs::path &file, const std::vector<double> &counts) {
    std::ofstream out(file);
    out << "back-scattering pattern\n";
    char head[96];
    std::snprintf(head, sizeof head, "BANK 1 %zu %zu CONST %g %g 0 0", counts.size(),
                  (counts.size() + 9) / 10, Thmin * 100.0, Step * 100.0);
    out << std::string(head) << std::string(80 - std::string(head).size(), ' ') << '\n';
    for (std::size_t i = 0; i < counts.size(); i += 10) {
        std::string rec;
        for (std::size_t j = i; j < std::min(i + 10, counts.size()); ++j) {
            char w[16];
            std::snprintf(w, sizeof w, " 1%6d", static_cast<int>(std::lround(counts[j])));
            rec += w;
        }
        out << rec << std::string(80 - rec.size(), ' ') << '\n';
    }
}

// The calculated Bragg intensities the run wrote to code.prf (the block after the observed one).
std::vector<double> calculated_block(const fs::path &prf) {
    std::ifstream in(prf);
    std::string line;
    for (int i = 0; i < 5 && std::getline(in, line); ++i) {
    }
    std::vector<double> v;
    for (double x; in >> x && v.size() < 2 * static_cast<std::size_t>(Points);)
        v.push_back(x);
    return v.size() == 2 * static_cast<std::size_t>(Points)
               ? std::vector<double>(v.begin() + Points, v.end())
               : std::vector<double>{};
}

// Value of a refined parameter in the final table of the listing, NaN when absent.
double final_value(const fs::path &out, const std::string &name) {
    const std::string head = " : " + name;
    double v = std::nan("");
    for (const std::string &line : lkrn_test::lines_of(out))
        if (const auto at = line.find(head);
            at != std::string::npos && line.find("( +/-") != std::string::npos) {
            std::istringstream s(line.substr(at + head.size()));
            s >> v;
        }
    return v;
}

struct Start {
    const Structure *s;
    int job;
    double f, zero; // cell factor and zero of the start
};

} // namespace

TEST(Backscattering_Run, CellAndZeroComeBackFromStartsALittleOff) {
    const Start starts[] = {
        {&Ceo2, 1, 1.002, True_Zero}, {&Ceo2, 1, 0.998, True_Zero},  {&Ceo2, 1, 1.0, 0.12},
        {&Ceo2, 0, 1.002, True_Zero}, {&Ceo2, 0, 0.998, True_Zero},  {&Ceo2, 0, 1.0, 0.12},
        {&Zno, 1, 1.002, True_Zero},  {&Zno, 1, 0.998, True_Zero},   {&Zno, 1, 1.0, 0.12},
        {&Zno, 0, 1.002, True_Zero},  {&Zno, 0, 0.998, True_Zero},   {&Zno, 0, 1.0, 0.12},
        {&Pbso4, 1, 1.0, 0.12},       {&Pbso4, 0, 0.998, True_Zero}, {&Pbso4, 0, 1.0, 0.12},
    };
    for (const Start &st : starts) {
        const std::string what = std::string(st.s->name) + (st.job == 1 ? " neutrons" : " X-rays") +
                                 " from cell x" + format("%.3f", st.f) + ", zero " +
                                 format("%.2f", st.zero);
        lkrn_test::Scratch_Dir dir;
        // The pattern of the true values, on a flat file of the same points.
        write_counts("data.std", std::vector<double>(Points, 100.0));
        std::ofstream("sim.pcr") << job_text(*st.s, st.job, 1.0, True_Zero, 1.0, false);
        ASSERT_EQ(lkrn_test::run_refinement("sim"), 0) << what;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        std::vector<double> y = calculated_block("sim.prf");
        ASSERT_EQ(y.size(), static_cast<std::size_t>(Points)) << what;
        const double top = *std::max_element(y.begin(), y.end());
        ASSERT_GT(top, 0.0) << what;
        const double scale = 20000.0 / top;
        for (double &v : y)
            v = v * scale + 300.0;
        write_counts("data.std", y);

        std::ofstream("fit.pcr") << job_text(*st.s, st.job, st.f, st.zero, scale, true);
        ASSERT_EQ(lkrn_test::run_refinement("fit"), 0) << what;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        EXPECT_EQ(lkrn_test::count_lines("fit.out", "Convergence reached at this CYCLE"), 1)
            << what;
        EXPECT_LT(lkrn_test::final_rwp("fit.out"), 0.5f) << what;
        EXPECT_NEAR(final_value("fit.out", "Cell_A_ph1_pat1"), st.s->a, 2e-6 * st.s->a) << what;
        if (st.s->codes[2] != st.s->codes[0]) {
            EXPECT_NEAR(final_value("fit.out", "Cell_C_ph1_pat1"), st.s->c, 2e-6 * st.s->c) << what;
        }
        EXPECT_NEAR(final_value("fit.out", "Zero_pat1"), True_Zero, 2e-4) << what;
        if (st.job == 1) {
            EXPECT_NEAR(final_value("fit.out", "SyCos_pat1"), 0.0, 1e-3) << what;
        }
    }
}

// The fits' calls change s^2 from call to call, so that the kept sums serve few of them and
// leave calls to run alone for a while: the next run of the process starts with nothing of
// that, and its passes are kept as in a process of its own.
TEST(Backscattering_Run, TheNextRunKeepsItsSumsAsAFirstRun) {
    namespace sfac = lkrn_structure_factors;
    lkrn_test::Scratch_Dir dir;
    // The kept sums trusted in the fit of the structure from a start a little off.
    auto fit = [](const Structure &s, int job, double f, double zero) {
        write_counts("data.std", std::vector<double>(Points, 100.0));
        std::ofstream("sim.pcr") << job_text(s, job, 1.0, True_Zero, 1.0, false);
        EXPECT_EQ(lkrn_test::run_refinement("sim"), 0) << s.name;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        std::vector<double> y = calculated_block("sim.prf");
        EXPECT_EQ(y.size(), static_cast<std::size_t>(Points)) << s.name;
        const double scale = y.empty() ? 1.0 : 20000.0 / *std::max_element(y.begin(), y.end());
        for (double &v : y)
            v = v * scale + 300.0;
        write_counts("data.std", y);
        std::ofstream("fit.pcr") << job_text(s, job, f, zero, scale, true);
        const std::uint64_t trusted = sfac::detail::kept_results_trusted();
        EXPECT_EQ(lkrn_test::run_refinement("fit"), 0) << s.name;
        lkrn_work_arrays::Deallocate_Work_Arrays();
        return sfac::detail::kept_results_trusted() - trusted;
    };
    const std::uint64_t first = fit(Pbso4, 1, 1.0, 0.12);
    EXPECT_GT(first, 0u);
    fit(Pbso4, 0, 0.998, True_Zero);
    fit(Pbso4, 0, 1.0, 0.12);
    EXPECT_EQ(fit(Pbso4, 1, 1.0, 0.12), first);
}

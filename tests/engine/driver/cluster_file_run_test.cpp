// Profile matching writes the overlapped reflections of a phase grouped in clusters (Jvi 11);
// the file is read back by kstr as the integrated intensities of a pattern (Irf 4). The run
// puts each cluster's Lorentz-polarisation factor jLP in its listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace cluster_file_run {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";

std::string edited_example(const std::string &code, const char *jvi = "  11") {
    std::istringstream pcr(lkrn_test::read_file(Examples / code / (code + ".pcr")));
    std::string text, after;
    for (std::string line; std::getline(pcr, line);) {
        if (after == "!Nat")
            line = "   5   0   0   2   0   0   0       1213.0400   0   1\n"
                   "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n" +
                   std::string(jvi) + "   0   0   0   0   0      0";
        else if (after == "!NCY")
            line = "  2  0.10  1.00  1.00  1.00  1.00";
        after = line.substr(0, 4);
        text += line + "\n";
    }
    return text;
}

// The clusters of file as the one pattern of a run with PbSO4's atoms, nothing refined.
std::string cluster_run(const std::string &file, int job, int jtyp) {
    char flags[128], kind[64];
    std::snprintf(flags, sizeof flags, "%4d   0   0   0   0   0   0   0   0   0   0   0   0   1",
                  job);
    std::snprintf(kind, sizeof kind, "   4   0 %4d      0      0", jtyp);
    std::string atoms;
    for (const char *a : {"Pb     Pb       0.18750  0.25000  0.16700  1.40000   0.50000",
                          "S      S        0.06600  0.25000  0.68400  0.50000   0.50000",
                          "O1     O       -0.09200  0.25000  0.59500  1.90000   0.50000",
                          "O2     O        0.19400  0.25000  0.54300  1.50000   0.50000",
                          "O3     O        0.08100  0.02700  0.80800  1.40000   1.00000"})
        atoms += std::string(a) + "   0   0   0    0\n" +
                 "                   0.00     0.00     0.00     0.00     0.00\n";
    return "PbSO4 clusters of profile matching\nNPATT   1   1\nW_PAT   1.000\n"
           "!Nph Dum Ias Nre Cry Opt Aut\n   1   0   0   0   0   0   0\n"
           "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
           std::string(flags) + "  !-> Patt#: 1\n!File names of data(patterns) files\n" + file +
           "\n!\n!Mat Pcr NLI Rpa Sym Sho\n   0   1   0   0   0   0\n"
           "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
           "   0   0   1   0   0   0   0   0   0   0   0  !-> Patt#: 1\n!\n"
           "!NCY  Eps  R_at  R_an  R_pr  R_gl\n  1  0.10  1.00  1.00  1.00  1.00\n"
           "      0    !Number of refined parameters\n"
           "!  Data for PHASE number:   1\nPbSO4\n!\n"
           "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
           "   5   0   0   0   0   0   0          0.0000   0   0\n"
           "!Contributions (0/1) of this phase to the  1 patterns\n 1\n"
           "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n" +
           kind +
           "\n! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
           "  0.000  0.000  1.000  1.000  1.000  0.000  0.000\n!\n"
           "P n m a                  <--Space group symbol\n"
           "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
           atoms +
           "!-------> Scale, Extinction and  Cell Parameters for Pattern #  1\n!  Scale Factors\n"
           "   1.0000   0.0000   0.0000   0.0000   0.0000   0.0000   1\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00\n!  Extinction Parameters\n"
           "   0.0000     0.0000     0.0000     0.0000     0.0000     0.0000     0.0000   0\n"
           "     0.00       0.00       0.00       0.00       0.00       0.00       0.00\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "! x-Lambda/2  +          Not yet used parameters\n"
           "    0.00000     0.00000     0.00000     0.00000     0.00000\n"
           "       0.00        0.00        0.00        0.00        0.00\n";
}

struct Listed {
    int mult;
    double jlp, stl;
};

// The first line of each cluster reflection: h k l ivk Mult Ical Ical(mag) F2cal jLP s ...
std::vector<Listed> listed_factors(const std::string &out) {
    std::vector<Listed> v;
    bool table = false;
    for (const std::string &line : lkrn_test::lines_of(out)) {
        if (line.find("jLP") != std::string::npos && line.find("Sinthet/lamb") != std::string::npos)
            table = true;
        if (!table)
            continue;
        std::istringstream in(line);
        std::vector<double> f;
        for (double x; in >> x;)
            f.push_back(x);
        if (f.size() >= 10)
            v.push_back({static_cast<int>(f[4]), f[8], f[9]});
    }
    return v;
}

// The clusters' value is j LP F^2 with no absorption: the file's muR is 0. Read back, that
// 0 took the default of a beam polarisation, 1, and every cluster was corrected for an
// absorption muR = 1 that no one measured: jLP was 0.20 (low angles) to 0.30 (high) of the
// Lorentz-polarisation factor, and the positions refined from the clusters moved (RF2 9.5 %
// for 6.0 % on the clusters of the converged X-ray structure). The factor is now the textbook
// one, mult (1 + Cthm cos^2 2theta) / (2 sin^2 theta cos theta) (neutrons: Cthm 0), for the
// file as written and for a header without the value; a muR written in it still acts.
TEST(Cluster_File_Run, TheClustersOfProfileMatchingReadBackWithTheirOwnAbsorption) {
    const struct {
        const char *example, *data;
        int job, jtyp;
        double cthm;
    } cases[] = {{"pbso4x", "PBSO4.XRA", 0, 0, 0.4286}, {"pbso4n", "PBSO4.CWN", 1, 1, 0.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Examples / c.example / c.data, c.data);
        lkrn_test::write_file("match.pcr", edited_example(c.example));
        const auto matching = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path());
        ASSERT_EQ(matching.status, 0) << matching.out;
        std::vector<std::string> lines =
            lkrn_test::lines_of(lkrn_test::read_file("match1_cltr.int"));
        ASSERT_GT(lines.size(), 10u);
        std::istringstream third(lines[2]);
        double lambda = 0.0, mur = -1.0;
        int ityp = -1, ipow = -1;
        third >> lambda >> ityp >> ipow >> mur;
        ASSERT_EQ(ipow, 2);
        ASSERT_EQ(mur, 0.0);
        const struct {
            const char *name, *third;
            double mur;
        } variants[] = {{"as written", nullptr, 0.0},
                        {"three values", "  1.54050   0   2", 0.0},
                        {"muR 0.5", "  1.54050   0   2    0.5000", 0.5}};
        for (const auto &v : variants) {
            SCOPED_TRACE(v.name);
            std::vector<std::string> edited = lines;
            if (v.third) {
                edited[2] = v.third;
                edited[2].replace(0, 9, lines[2].substr(0, 9));
            }
            std::string text;
            for (const std::string &l : edited)
                text += l + "\n";
            lkrn_test::write_file("clusters.int", text);
            lkrn_test::write_file("clusters.pcr", cluster_run("clusters.int", c.job, c.jtyp));
            const auto run = lkrn_test::run_process(KSTR_PATH, {"clusters"}, fs::current_path());
            ASSERT_EQ(run.status, 0) << run.out;
            const std::vector<Listed> listed = listed_factors(lkrn_test::read_file("clusters.out"));
            ASSERT_GT(listed.size(), 50u);
            for (const Listed &r : listed) {
                const double u = std::pow(lambda * r.stl, 2.0), c2 = 1.0 - 2.0 * u;
                const double lp =
                    r.mult * (1.0 + c.cthm * c2 * c2) / (2.0 * u * std::sqrt(1.0 - u));
                const double absorption =
                    std::exp(((0.375 * u + 0.0927) * v.mur - (1.7133 - 0.0368 * u)) * v.mur);
                ASSERT_NEAR(r.jlp, lp * absorption, 5e-4 * lp * absorption) << r.stl;
            }
        }
    }
}

// The |F| clusters (Jvi -11) were declared as F^2 (data type 0): read back, every F2obs was
// the modulus itself (0.527 for F 0.527, F^2 0.278). They are declared as F now and the reader
// squares them, for the clusters of a 2theta X-ray and a neutron pattern.
TEST(Cluster_File_Run, ModuliClustersReadBackSquared) {
    const struct {
        const char *example, *data;
        int job, jtyp;
    } cases[] = {{"pbso4x", "PBSO4.XRA", 0, 0}, {"pbso4n", "PBSO4.CWN", 1, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(Examples / c.example / c.data, c.data);
        lkrn_test::write_file("match.pcr", edited_example(c.example, " -11"));
        const auto matching = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path());
        ASSERT_EQ(matching.status, 0) << matching.out;
        const std::string file = lkrn_test::read_file("match1_cltr.int");
        std::vector<double> moduli;
        for (const std::string &line : lkrn_test::lines_of(file)) {
            std::istringstream in(line);
            int h = 0, k = 0, l = 0;
            double f = 0.0;
            if (line.rfind("!", 0) != 0 && line.find('(') == std::string::npos &&
                in >> h >> k >> l >> f && f >= 0.0)
                moduli.push_back(f);
        }
        ASSERT_GT(moduli.size(), 50u);
        fs::copy_file("match1_cltr.int", "clusters.int");
        lkrn_test::write_file("clusters.pcr", cluster_run("clusters.int", c.job, c.jtyp));
        const auto run = lkrn_test::run_process(KSTR_PATH, {"clusters"}, fs::current_path());
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string out = lkrn_test::read_file("clusters.out");
        EXPECT_NE(out.find("F and Sig(F) have been converted to F2, Sig(F2)"), std::string::npos);
        // The second line of each reflection of the table: F2obs F2cal Dif/sig.
        std::vector<double> f2obs;
        bool table = false;
        for (const std::string &line : lkrn_test::lines_of(out)) {
            if (line.find("F2obs") != std::string::npos && line.find("F2cal") != std::string::npos)
                table = !table && f2obs.empty();
            if (!table || line.rfind(std::string(20, ' '), 0) != 0)
                continue;
            std::istringstream in(line);
            std::vector<double> v;
            for (double x; in >> x;)
                v.push_back(x);
            if (v.size() == 3)
                f2obs.push_back(v[0]);
        }
        ASSERT_EQ(f2obs.size(), moduli.size());
        for (std::size_t i = 0; i < f2obs.size(); ++i)
            ASSERT_NEAR(f2obs[i], moduli[i] * moduli[i], 1e-4 + 1e-4 * f2obs[i]) << moduli[i];
    }
}

// Large counts profile-matched under a small fixed scale, one cycle: clusters whose values
// pass 10^10, wider than the 2f16.5 of the file's format line, for a 2theta X-ray pattern
// (PbSO4, counts times 10^5, scale 1e-6: its sigmas) and a time-of-flight one (LaB6, Jtyp -1,
// counts times 10^3, scale 1e-5: F^2 of 10^12). The format line declares fields that hold them,
// every record gives back its numbers, and a refinement reads every cluster of the file.
TEST(Cluster_File_Run, ClustersOfLargeValuesReadBackWhole) {
    const struct {
        const char *example, *data;
        std::vector<std::pair<std::string, std::string>> edits;
        double factor;
        std::size_t header_lines;
        int job, jtyp;
    } cases[] = {
        {"pbso4x",
         "PBSO4.XRA",
         {{"\nPBSO4.XRA\n", "\npbso4.xye\n"},
          {"   0   0   1   0   0   0   1  12   0   0   0  !-> Patt#: 1",
           "   0   0   1   0   0   0   1  10   0   0   0  !-> Patt#: 1"},
          {"   5   0   0   0   0   0   0       1213.0400   0   0",
           "   5   0   0   2   0   0   0       1213.0400   0   1\n"
           "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n  11   0   0   0   0   0      0"},
          {"     1.0000     0.00000   0.00000", "    1.0E-06     0.00000   0.00000"},
          {"   241.00000", "     0.00000"},
          {"      31    !Number", "      30    !Number"},
          {"     150.000       0.000", "  15000000.0       0.000"}},
         1.0e5,
         4,
         0,
         0},
        {"lab6tof",
         "PG3_17541.xye",
         {{"\nPG3_17541.xye\n", "\npbso4.xye\n"},
          {"   2   0   0   0   0   0   0       203.7650   0   0",
           "   2   0   0   2   0   0   0       203.7650   0   1\n"
           "!Jvi Jdi Hel Sol Mom Ter  N_Domains\n  11   0   0   0   0   0      0"},
          {"   100.00000  0.0000", "     1.0E-05  0.0000"},
          {"    71.00000     0.00", "     0.00000     0.00"},
          {"      10    !Number", "       9    !Number"},
          {"      40.000       0.000", "     40000.0       0.000"}},
         1.0e3,
         3,
         1,
         -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.example);
        lkrn_test::Scratch_Dir dir;
        // The data as x y sigma, counts and sigmas times factor (the GSAS file's counts with
        // their square roots).
        std::string xye;
        std::istringstream in(lkrn_test::read_file(Examples / c.example / c.data));
        if (std::string(c.data) == "PBSO4.XRA") {
            std::string line;
            std::getline(in, line);
            std::getline(in, line);
            double x = 10.0;
            for (long n; in >> n; x += 0.025)
                xye += std::to_string(x) + " " + std::to_string(n * c.factor) + " " +
                       std::to_string(std::sqrt(std::max(n, 1L)) * c.factor) + "\n";
        } else {
            for (std::string line; std::getline(in, line);) {
                std::istringstream w(line);
                double x, y, s;
                if (line.rfind("#", 0) != 0 && w >> x >> y >> s)
                    xye += std::to_string(x) + " " + std::to_string(y * c.factor) + " " +
                           std::to_string(s * c.factor) + "\n";
            }
        }
        lkrn_test::write_file("pbso4.xye", xye);
        std::string pcr =
            lkrn_test::read_file(Examples / c.example / (std::string(c.example) + ".pcr"));
        for (const auto &[from, to] :
             std::vector<std::pair<std::string, std::string>>{{"\n 20  0.10", "\n  1  0.10"}}) {
            const std::size_t at = pcr.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            pcr.replace(at, from.size(), to);
        }
        for (const auto &[from, to] : c.edits) {
            const std::size_t at = pcr.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            pcr.replace(at, from.size(), to);
        }
        lkrn_test::write_file("match.pcr", pcr);
        const auto matching = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path());
        ASSERT_EQ(matching.status, 0) << matching.out;

        const std::vector<std::string> lines =
            lkrn_test::lines_of(lkrn_test::read_file("match1_cltr.int"));
        ASSERT_GT(lines.size(), c.header_lines);
        ASSERT_EQ(lines[1].rfind("(3i4,2f", 0), 0u) << lines[1];
        int records = 0;
        double largest = 0.0;
        // After the title, the format and the wavelength (and polarisation) lines, one record a
        // reflection: h k l, Obs, sigma, the code and the reals of the format.
        for (std::size_t i = c.header_lines; i < lines.size(); ++i) {
            std::istringstream w(lines[i]);
            std::vector<double> v;
            for (double x; w >> x;)
                v.push_back(x);
            ASSERT_TRUE(w.eof()) << lines[i];
            ASSERT_EQ(v.size(), 9u) << lines[i];
            largest = std::max({largest, v[3], v[4]});
            ++records;
        }
        ASSERT_GT(records, 50);
        ASSERT_GT(largest, 1.0e10);

        fs::copy_file("match1_cltr.int", "clusters.int");
        lkrn_test::write_file("clusters.pcr", cluster_run("clusters.int", c.job, c.jtyp));
        const auto run = lkrn_test::run_process(KSTR_PATH, {"clusters"}, fs::current_path());
        ASSERT_EQ(run.status, 0) << run.out;
        const std::string out = lkrn_test::read_file("clusters.out");
        const std::size_t at = out.find("Total Number of reflections:");
        ASSERT_NE(at, std::string::npos);
        EXPECT_EQ(std::stoi(out.substr(at + 28, 12)), records);
    }
}

// The pattern of an example as x y sigma with counts and sigmas times factor: the GSAS files'
// counts (for the neutron file, pairs of counters and counts) with their square roots.
std::string scaled_xye(const std::string &example, const std::string &data, double factor) {
    std::string xye;
    std::istringstream in(lkrn_test::read_file(Examples / example / data));
    auto put = [&](double x, double y, double s) {
        xye += std::to_string(x) + " " + std::to_string(y * factor) + " " +
               std::to_string(s * factor) + "\n";
    };
    if (data == "PBSO4.XRA" || data == "PBSO4.CWN") {
        const bool pairs = data == "PBSO4.CWN";
        const double step = pairs ? 0.05 : 0.025;
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        double x = 10.0;
        for (long c = 1, n; (!pairs || in >> c) && in >> n; x += step)
            put(x, static_cast<double>(n), std::sqrt(std::max(n, 1L) / std::max(c, 1L)));
    } else {
        for (std::string line; std::getline(in, line);) {
            std::istringstream w(line);
            double x, y, s;
            if (line.rfind("#", 0) != 0 && w >> x >> y >> s)
                put(x, y, s);
        }
    }
    return xye;
}

// The example's control file as profile matching with clusters (Jvi 11), one cycle, the
// data of pattern.xye, the scale set and nothing refined: every line of refinement codes
// (numbers only, each 0 or a code 10 n + 1) is cleared, so that no parameter moves.
std::string fixed_matching(const std::string &example, const std::string &data,
                           const std::string &scale_line, double scale, double factor) {
    std::istringstream pcr(lkrn_test::read_file(Examples / example / (example + ".pcr")));
    std::string text, after;
    for (std::string line; std::getline(pcr, line);) {
        std::istringstream w(line);
        std::vector<double> v;
        for (double x; w >> x;)
            v.push_back(x);
        const bool numbers = w.eof() && v.size() >= 5;
        const bool codes = numbers && std::all_of(v.begin(), v.end(), [](double x) {
                               const double a = std::fabs(x);
                               return a == 0.0 || (a >= 11.0 && std::fmod(a, 10.0) == 1.0);
                           });
        const std::string was = line;
        if (codes)
            for (char &ch : line)
                if (ch >= '1' && ch <= '9')
                    ch = '0';
        if (line == data)
            line = "pattern.xye";
        else if (line.find("!Number of refined parameters") != std::string::npos)
            line = "       0    !Number of refined parameters";
        else if (after.rfind("!Ipr", 0) == 0)
            line.replace(28, 4, "  10"); // the data as x y sigma
        else if (after.rfind("!NCY", 0) == 0)
            line = "  1" + line.substr(3);
        else if (after.rfind("!Nat", 0) == 0) {
            line.replace(line.size() - 1, 1, "1");
            line.replace(15, 1, "2");
            line += "\n!Jvi Jdi Hel Sol Mom Ter  N_Domains\n  11   0   0   0   0   0      0";
        } else if (after.rfind(scale_line, 0) == 0) {
            char s[32];
            std::snprintf(s, sizeof s, "%11.3E", scale);
            line = s + line.substr(line.find_first_of(' ', line.find_first_not_of(' ')));
        } else if (after.rfind("!   Background", 0) == 0 && factor != 1.0) {
            std::istringstream b(line);
            double b0;
            b >> b0;
            char s[32];
            std::snprintf(s, sizeof s, "%12.1f", b0 * factor);
            line = s + line.substr(line.find_first_of(' ', line.find_first_not_of(' ')));
        }
        after = was;
        text += line + "\n";
    }
    return text;
}

// A cluster's Obs and sigma come from the observed profile and the fixed scale; both are
// real numbers for every scale and count rate a profile can hold (constant-wavelength X-rays
// and neutrons, time of flight; scales 1 to 1e-6, counts times 1 and 10^5). A scale so small
// that they are not (1e-40, below the smallest normal real) wrote NaN into the file that the
// next run reads; the run now stops naming the reflection and the scale, and leaves no file.
TEST(Cluster_File_Run, ClusterValuesAreRealNumbersOrTheRunStops) {
    const struct {
        const char *example, *data, *scale_line;
    } cases[] = {{"pbso4x", "PBSO4.XRA", "!  Scale"},
                 {"pbso4n", "PBSO4.CWN", "!  Scale"},
                 {"lab6tof", "PG3_17541.xye", "!  Scale"}};
    for (const auto &c : cases)
        for (const double factor : {1.0, 1.0e5})
            for (const double scale : {1.0, 1.0e-3, 1.0e-6, 1.0e-40}) {
                SCOPED_TRACE(std::string(c.example) + " counts x" + std::to_string(factor) +
                             " scale " + std::to_string(scale));
                lkrn_test::Scratch_Dir dir;
                if (std::string(c.example) == "lab6tof")
                    fs::copy_file(Examples / c.example / "PGHR_60-2015A.prm", "PGHR_60-2015A.prm");
                lkrn_test::write_file("pattern.xye", scaled_xye(c.example, c.data, factor));
                lkrn_test::write_file(
                    "match.pcr", fixed_matching(c.example, c.data, c.scale_line, scale, factor));
                const auto run = lkrn_test::run_process(KSTR_PATH, {"match"}, fs::current_path());
                if (scale < 1.0e-38) {
                    EXPECT_NE(run.status, 0);
                    EXPECT_NE(run.out.find("has an observed value or sigma beyond the real "
                                           "numbers with the scale factor Scale_ph1_pat1"),
                              std::string::npos)
                        << run.out;
                    EXPECT_FALSE(fs::exists("match1_cltr.int"));
                    continue;
                }
                ASSERT_EQ(run.status, 0) << run.out;
                const std::vector<std::string> lines =
                    lkrn_test::lines_of(lkrn_test::read_file("match1_cltr.int"));
                int records = 0;
                for (const std::string &line : lines) {
                    std::istringstream w(line);
                    int h, k, l;
                    std::string obs, sigma;
                    if (!(w >> h >> k >> l >> obs >> sigma))
                        continue;
                    ++records;
                    EXPECT_TRUE(std::isfinite(std::stod(obs)) && std::isfinite(std::stod(sigma)))
                        << line;
                }
                EXPECT_GT(records, 20);
            }
}

} // namespace cluster_file_run

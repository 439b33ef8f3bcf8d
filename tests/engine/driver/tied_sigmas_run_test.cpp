// kstr run as a process on the shipped examples with codewords shared by several values:
// multipliers 1, 0.5, -1 and -0.5 on positions, B and anisotropic terms, and a cell code
// shared by two phases that start from different cells. The CIF and the distances'
// structure file kstr writes give each value its own value and its own standard deviation
// (|m| times the parameter's), as the summary's tables do; the listing's deviations are those numpy
// finds from the normal matrix of central differences of kstr's own calculated pattern.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

// Named, not anonymous: the tests of a folder are compiled together.
namespace tied_sigmas_run {

const fs::path Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
const fs::path Central_Check = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" / "fixtures" /
                               "central_difference_sigmas.py";
constexpr const char *Python = "/usr/bin/python3";
constexpr double Eight_Pi2 = 78.95683520871486;

std::vector<std::string> lines_of(const fs::path &file) {
    std::ifstream in(file);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}
void write_lines(const fs::path &file, const std::vector<std::string> &lines) {
    std::ofstream out(file);
    for (const auto &l : lines)
        out << l << '\n';
}
std::vector<std::string> words(const std::string &line) {
    std::istringstream s(line);
    std::vector<std::string> w;
    for (std::string x; s >> x;)
        w.push_back(x);
    return w;
}
std::size_t line_starting(const std::vector<std::string> &lines, const std::string &head,
                          std::size_t from = 0) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (lines[i].rfind(head, 0) == 0)
            return i;
    ADD_FAILURE() << "no line starting " << head;
    return lines.size() - 1;
}

// A CIF number with its su in parentheses: 0.08086(14) is 0.08086 and 0.00014.
struct Su_Value {
    double v = 0, su = 0, unit = 1; // unit: that of the last digit
};
Su_Value cif_number(const std::string &t) {
    Su_Value r;
    const std::size_t p = t.find('(');
    const std::string num = t.substr(0, p);
    r.v = std::stod(num);
    if (p != std::string::npos) {
        const std::size_t dot = num.find('.');
        const int decimals = dot == std::string::npos ? 0 : static_cast<int>(num.size() - dot - 1);
        r.unit = std::pow(10.0, -decimals);
        r.su = std::stod(t.substr(p + 1)) * r.unit;
    }
    return r;
}

// The summary's row of an atom: x sx y sy z sz B sB occ socc (deviations in the units the
// table gives them: 1e-5 for positions, 1e-3 for B and occupancy).
std::vector<double> sum_row(const std::vector<std::string> &sum, const std::string &label,
                            std::size_t from) {
    for (std::size_t i = from; i < sum.size(); ++i) {
        const auto w = words(sum[i]);
        if (w.empty() || w[0] != label)
            continue;
        std::string rest = sum[i].substr(sum[i].find(label) + label.size());
        for (char &c : rest)
            if (c == '(' || c == ')')
                c = ' ';
        std::vector<double> v;
        for (const auto &x : words(rest))
            v.push_back(std::stod(x));
        return v;
    }
    ADD_FAILURE() << "no summary row of " << label;
    return {};
}

// Replaces the line after the atom line of label (its codes) and, when given, its atom line.
void set_atom(std::vector<std::string> &pcr, const std::string &label, const std::string &codes,
              const std::string &atom = "", const std::vector<std::string> &betas = {}) {
    const std::size_t i = line_starting(pcr, label + " ");
    if (!atom.empty())
        pcr[i] = atom;
    pcr[i + 1] = codes;
    pcr.insert(pcr.begin() + static_cast<long>(i) + 2, betas.begin(), betas.end());
}
void set_count(std::vector<std::string> &pcr, int n) {
    for (auto &l : pcr)
        if (l.find("!Number of refined parameters") != std::string::npos)
            l = "      " + std::to_string(n) + "    !Number of refined parameters";
}
// Rpa -1 (the CIF) and Mat 1 (the correlation list).
void write_cif(std::vector<std::string> &pcr) {
    pcr[line_starting(pcr, "!Mat Pcr NLI Rpa") + 1] = "   1   1   0  -1   0   0";
}
// Prf 6, the calculated pattern in columns for the central differences.
void profile_columns(std::vector<std::string> &pcr) {
    std::string &l = pcr[line_starting(pcr, "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf") + 1];
    auto w = words(l.substr(0, l.find('!')));
    w[6] = "6";
    l.clear();
    for (const auto &x : w)
        l += "   " + x;
}

// The PbSO4 neutron example with O2's z tied to O1's with -1 and O2's B to O1's, O3's B at
// half O1's shift, the later codes renumbered; aniso: O3 anisotropic instead, its b12 tied
// to b11 with 0.5 and b13 to b33 with -0.5.
std::vector<std::string> tied_pbso4n(bool aniso) {
    auto pcr = lines_of(Examples / "pbso4n" / "pbso4n.pcr");
    set_atom(pcr, "O2", "                   171.00     0.00  -151.00   161.00     0.00");
    if (aniso)
        set_atom(pcr, "O3", "                   181.00   191.00   201.00     0.00     0.00",
                 "O3     O        0.08500  0.02600  0.80600  0.00000   1.00000   0   0   2    0",
                 {"  0.00450  0.01100  0.00670  0.00000  0.00000  0.00000",
                  "   291.00   301.00   311.00   290.50  -310.50     0.00"});
    else
        set_atom(pcr, "O3", "                   181.00   191.00   201.00   160.50     0.00");
    // Scale, U, V, W, Y and the cell follow O3's codes.
    const std::map<std::string, std::string> renumber{
        {"241.00000", "211.00000"}, {"251.000", "221.000"},    {"261.000", "231.000"},
        {"271.000", "241.000"},     {"281.000", "251.000"},    {"291.00000", "261.00000"},
        {"301.00000", "271.00000"}, {"311.00000", "281.00000"}};
    for (auto &l : pcr) {
        if (l.empty() || l[0] == '!')
            continue;
        std::string out;
        bool moved = false;
        for (const auto &w : words(l)) {
            const auto r = renumber.find(w);
            moved = moved || r != renumber.end();
            out += "   " + (r == renumber.end() ? w : r->second);
        }
        if (moved)
            l = out;
    }
    set_count(pcr, aniso ? 31 : 28);
    write_cif(pcr);
    return pcr;
}

void run_kstr(const fs::path &dir, const std::string &code) {
    const auto r = lkrn_test::run_process(KSTR_PATH, {code}, dir);
    ASSERT_EQ(r.status, 0) << r.out;
}

// Every CIF atom row against the summary's row of the atom: positions, Uiso and occupancy
// values and su alike, within the rounding of each.
void expect_atoms_as_summary(const fs::path &cif_file, const fs::path &sum_file) {
    const auto cif = lines_of(cif_file);
    const auto sum = lines_of(sum_file);
    const std::size_t table = line_starting(sum, " ==> ATOM PARAMETERS:");
    int rows = 0;
    for (const auto &l : cif) {
        const auto w = words(l);
        if (w.size() < 8 || (w[6] != "Uiso" && w[6] != "Uani"))
            continue;
        SCOPED_TRACE(l);
        ++rows;
        const auto s = sum_row(sum, w[0], table);
        ASSERT_GE(s.size(), 10u);
        for (int c = 0; c < 3; ++c) {
            const Su_Value x = cif_number(w[1 + static_cast<std::size_t>(c)]);
            EXPECT_NEAR(x.v, s[2 * c], 1e-4);
            EXPECT_NEAR(x.su, s[2 * c + 1] * 1e-5, 0.5 * x.unit + 0.6e-5);
        }
        if (w[6] == "Uiso") {
            const Su_Value u = cif_number(w[4]);
            EXPECT_NEAR(u.v * Eight_Pi2, s[6], 0.01 + 0.6e-3);
            EXPECT_NEAR(u.su, s[7] * 1e-3 / Eight_Pi2, 0.5 * u.unit + 0.6e-3 / Eight_Pi2);
        }
    }
    EXPECT_EQ(rows, 5);
}

TEST(Tied_Sigmas_Run, EachValueOfASharedCodeKeepsItsOwnValueAndSigma) {
    const bool numpy =
        fs::exists(Python) &&
        lkrn_test::run_process(Python, {"-c", "import numpy"}, fs::current_path()).status == 0;
    for (const bool aniso : {false, true}) {
        SCOPED_TRACE(aniso ? "O3 anisotropic" : "O3 isotropic");
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / "pbso4n"))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        auto pcr = tied_pbso4n(aniso);
        profile_columns(pcr);
        // Distances (Jdi 4): the structure file handed to the distance program.
        const std::size_t nat = line_starting(pcr, "!Nat Dis Ang Jbt") + 1;
        pcr[nat] = "   5   0   0   0   0   0   0       1213.0400   0   1";
        pcr.insert(pcr.begin() + static_cast<long>(nat) + 1,
                   {"!Jvi Jdi Hel Sol Mom Ter  N_Domains", "   0   4   0   0   0   0      0"});
        const std::size_t pr = line_starting(pcr, "! Pr1") + 2;
        pcr.insert(pcr.begin() + static_cast<long>(pr),
                   {"!Max_dst(dist) (angles)  Bond-Valence Calc.", "   3.2000    0.0000  NOBVS"});
        write_lines(dir.path() / "pbso4n.pcr", pcr);
        run_kstr(dir.path(), "pbso4n");
        // The shifts shared: z(O2) moved against z(O1) from 0.543 and 0.600.
        const auto sum = lines_of(dir.path() / "pbso4n.sum");
        const std::size_t table = line_starting(sum, " ==> ATOM PARAMETERS:");
        const auto o1 = sum_row(sum, "O1", table), o2 = sum_row(sum, "O2", table),
                   o3 = sum_row(sum, "O3", table);
        EXPECT_NEAR(o2[4] - 0.543, -(o1[4] - 0.600), 2e-5);
        EXPECT_EQ(o2[5], o1[5]);
        EXPECT_EQ(o2[7], o1[7]);
        expect_atoms_as_summary(dir.path() / "pbso4n.cif", dir.path() / "pbso4n.sum");
        const auto cif = lines_of(dir.path() / "pbso4n.cif");
        if (!aniso) {
            // O3's B moved by half O1's shift from the same start, with half its sigma.
            EXPECT_NEAR(o3[6] - 0.790, 0.5 * (o1[6] - 0.790), 1.5e-3);
            EXPECT_NEAR(o3[7], 0.5 * o1[7], 0.6);
            // The same in the structure file of the distances: x y z B occ with their su.
            const auto lkf = lines_of(dir.path() / "pbso4n_1.lkf");
            for (const auto &[label, row] :
                 {std::pair<std::string, std::vector<double>>{"O2", o2}, {"O3", o3}}) {
                SCOPED_TRACE(label);
                const auto w = words(lkf[line_starting(lkf, "Atom " + label + " ")]);
                ASSERT_GE(w.size(), 8u);
                const Su_Value z = cif_number(w[5]), b = cif_number(w[6]);
                EXPECT_NEAR(z.su, row[5] * 1e-5, 0.5 * z.unit + 0.6e-5);
                EXPECT_NEAR(b.v, row[6], 0.5 * b.unit + 0.6e-3);
                EXPECT_NEAR(b.su, row[7] * 1e-3, 0.5 * b.unit + 0.6e-3);
            }
        } else {
            // b12 and b13 with half the deviation of b11 and b33: the summary's betas (x 1e4)
            // against the CIF's U12 and U13, U_ij = b_ij / (2 pi^2 a*_i a*_j).
            const std::size_t b =
                line_starting(sum, " O3  ", line_starting(sum, " =>   Anisotropic Betas"));
            const auto betas = words(sum[b]), sb = words(sum[b + 1]);
            const double sb11 = std::stod(sb[0]), sb33 = std::stod(sb[2]);
            EXPECT_NEAR(std::stod(sb[3]), 0.5 * sb11, 0.06);
            EXPECT_NEAR(std::stod(sb[4]), 0.5 * sb33, 0.06);
            const double a = cif_number(words(cif[line_starting(cif, "_cell_length_a")])[1]).v,
                         bb = cif_number(words(cif[line_starting(cif, "_cell_length_b")])[1]).v,
                         c = cif_number(words(cif[line_starting(cif, "_cell_length_c")])[1]).v;
            const auto u = words(cif[line_starting(
                cif, " O3 ", line_starting(cif, "    _atom_site_aniso_type_symbol"))]);
            const double two_pi2 = 2.0 * M_PI * M_PI;
            const Su_Value u11 = cif_number(u[1]), u12 = cif_number(u[4]), u13 = cif_number(u[5]);
            EXPECT_NEAR(u11.su, sb11 * 1e-4 / (two_pi2 / (a * a)), 0.5 * u11.unit + 1e-6);
            EXPECT_NEAR(u12.su, 0.5 * sb11 * 1e-4 / (two_pi2 / (a * bb)), 0.5 * u12.unit + 1e-6);
            EXPECT_NEAR(u13.su, 0.5 * sb33 * 1e-4 / (two_pi2 / (a * c)), 0.5 * u13.unit + 1e-6);
        }
        if (!numpy)
            continue;
        const auto check = lkrn_test::run_process(
            Python, {Central_Check.string(), KSTR_PATH, dir.path().string(), "pbso4n"}, dir.path());
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

// A cell code shared by the nuclear and the magnetic phase of LaMnO3, the magnetic one
// started 0.03 A longer on a: each phase's CIF block gives its own refined cell, that of its
// summary (both gave the last phase's), and the listing's parameter list gives the code the
// value of phase 1, whose name it carries (it gave phase 2's).
TEST(Tied_Sigmas_Run, ACellCodeSharedByPhasesGivesEachPhaseItsOwnCell) {
    lkrn_test::Scratch_Dir dir;
    for (const auto &e : fs::directory_iterator(Examples / "lamno3n"))
        fs::copy_file(e.path(), dir.path() / e.path().filename());
    const std::string code = "lamno3n_two_phases";
    auto pcr = lines_of(dir.path() / (code + ".pcr"));
    const std::size_t first = line_starting(pcr, "!     a          b         c");
    const std::size_t second = line_starting(pcr, "!     a          b         c", first + 1);
    pcr[second + 1] = "   5.762700   7.673810   5.535440  90.000000  90.000000  90.000000";
    write_cif(pcr);
    write_lines(dir.path() / (code + ".pcr"), pcr);
    run_kstr(dir.path(), code);
    const auto sum = lines_of(dir.path() / (code + ".sum"));
    const auto cif = lines_of(dir.path() / (code + ".cif"));
    std::size_t s = 0, c = 0;
    for (int phase = 0; phase < 2; ++phase) {
        SCOPED_TRACE(phase + 1);
        s = line_starting(sum, " => Cell parameters", s + 1);
        c = line_starting(cif, "_cell_length_a", c + 1);
        for (int k = 0; k < 3; ++k) {
            const auto w = words(sum[s + 1 + static_cast<std::size_t>(k)]);
            const Su_Value x = cif_number(words(cif[c + static_cast<std::size_t>(k)])[1]);
            EXPECT_NEAR(x.v, std::stod(w[0]), 1e-4);
            EXPECT_NEAR(x.su, std::stod(w[1]), 0.6e-4);
        }
    }
    // The parameter list names the code after phase 1, its first value: phase 1's a.
    const auto out = lines_of(dir.path() / (code + ".out"));
    std::string listed;
    for (const auto &l : out)
        if (l.find(": Cell_A_ph1_pat1 ") != std::string::npos)
            listed = l;
    ASSERT_FALSE(listed.empty());
    const auto lw = words(listed.substr(listed.find("Cell_A_ph1_pat1")));
    EXPECT_NEAR(std::stod(lw[1].substr(0, lw[1].find('('))),
                std::stod(words(sum[line_starting(sum, " => Cell parameters") + 1])[0]), 1e-4)
        << listed;
    const double a1 = cif_number(words(cif[line_starting(cif, "_cell_length_a")])[1]).v;
    const double a2 = cif_number(words(cif[c])[1]).v;
    EXPECT_NEAR(a2 - a1, 0.03, 2e-3);
}

} // namespace tied_sigmas_run

namespace tied_sigmas_run {

// Shared codes of other kinds, on the shipped refinements run from their converged files:
// the cubic cell's one code on a, b and c (time of flight, x y sigma data, with the volume's
// deviation), and the scale, profile, cell and Mn's B of LaMnO3 shared by its nuclear and
// magnetic phases (GSAS ESD data). The listing's deviations are numpy's, from central
// differences of kstr's pattern, within 6 %: the single-precision profile leaves the
// differences of the asymmetry and zero terms that much noise.
TEST(Tied_Sigmas_Run, SharedCodesOfOtherKindsHaveTheNormalMatrixSigmas) {
    if (!fs::exists(Python) ||
        lkrn_test::run_process(Python, {"-c", "import numpy"}, fs::current_path()).status != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    struct Case {
        const char *example, *code;
    };
    for (const Case &c : {Case{"lab6tof", "lab6tof"}, Case{"lamno3n", "lamno3n_two_phases"}}) {
        SCOPED_TRACE(c.code);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / c.example))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        const fs::path file = dir.path() / (std::string(c.code) + ".pcr");
        auto pcr = lines_of(file);
        profile_columns(pcr);
        write_lines(file, pcr);
        run_kstr(dir.path(), c.code);
        run_kstr(dir.path(), c.code);
        const auto check = lkrn_test::run_process(
            Python, {Central_Check.string(), KSTR_PATH, dir.path().string(), c.code, "6e-2"},
            dir.path());
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

} // namespace tied_sigmas_run

namespace tied_sigmas_run {

// A parameter whose only values carry negative multipliers (x of Pb coded -81.00, and -80.50)
// is refined like any other; the final list of the listing gives it the value and deviation
// of its value, as the summary does (it gave 0 +/- 0).
TEST(Tied_Sigmas_Run, AParameterOfNegativeMultipliersOnlyIsListedWithItsValue) {
    for (const char *code : {"-81.00", "-80.50"}) {
        SCOPED_TRACE(code);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Examples / "pbso4n"))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        auto pcr = lines_of(dir.path() / "pbso4n.pcr");
        set_atom(pcr, "Pb",
                 std::string("                 ") + code + "     0.00    91.00   101.00     0.00");
        write_lines(dir.path() / "pbso4n.pcr", pcr);
        run_kstr(dir.path(), "pbso4n");
        const auto sum = lines_of(dir.path() / "pbso4n.sum");
        const auto pb = sum_row(sum, "Pb", line_starting(sum, " ==> ATOM PARAMETERS:"));
        std::string listed;
        for (const auto &l : lines_of(dir.path() / "pbso4n.out"))
            if (l.find(": X_Pb_ph1 ") != std::string::npos)
                listed = l;
        ASSERT_FALSE(listed.empty());
        // " ->  Parameter number    8 : X_Pb_ph1    0.18750842E+00( +/-    0.10681917E-03 )"
        const std::size_t at = listed.find("X_Pb_ph1") + 8, pm = listed.find("+/-");
        ASSERT_NE(pm, std::string::npos) << listed;
        const double v = std::stod(listed.substr(at, listed.find('(', at) - at));
        const double s = std::stod(listed.substr(pm + 3));
        EXPECT_NEAR(v, pb[0], 6e-6) << listed;
        EXPECT_NEAR(s, pb[1] * 1e-5, 0.6e-5) << listed;
        EXPECT_GT(s, 0.0) << listed;
    }
}

} // namespace tied_sigmas_run

namespace tied_sigmas_run {

const fs::path Chebyshev_Check = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "scripts" /
                                 "fixtures" / "chebyshev_background_sigmas.py";

// Near-singular sets: the first 4, 5 and 6 Chebyshev background terms refined alone over
// the X-ray PbSO4 pattern cut to 10-60 degrees, a third of their domain (correlations of
// 0.99 to 0.99999, condition 3e5, 3e7 and 3e9). The model is linear in them: numpy's
// sigmas and correlations from the exact derivatives, T_k, against the listing's. The
// single-precision derivatives leave 3e-4 at condition 3e7 and 3 % at 3e9; a matrix kept
// in single precision would be off by a factor of 5.
TEST(Tied_Sigmas_Run, NearSingularBackgroundSetsHaveTheSigmasOfTheirDerivatives) {
    if (!fs::exists(Python) ||
        lkrn_test::run_process(Python, {"-c", "import numpy"}, fs::current_path()).status != 0)
        GTEST_SKIP() << "python3-numpy is not installed";
    struct Case {
        int terms;
        const char *tolerance;
    };
    for (const Case &c : {Case{4, "2e-4"}, Case{5, "2e-3"}, Case{6, "0.1"}}) {
        SCOPED_TRACE(c.terms);
        lkrn_test::Scratch_Dir dir;
        for (const char *f : {"pbso4x.pcr", "PBSO4.XRA"})
            fs::copy_file(Examples / "pbso4x" / f, dir.path() / f);
        const fs::path file = dir.path() / "pbso4x.pcr";
        std::string text;
        for (const auto &l : lines_of(file))
            text += l + '\n';
        std::string bck;
        for (int k = 1; k <= 6; ++k) {
            char field[16];
            std::snprintf(field, sizeof field, "%12.2f", k <= c.terms ? 10.0 * k + 1.0 : 0.0);
            bck += field;
        }
        const std::vector<std::pair<std::string, std::string>> edits = {
            {"!Mat Pcr NLI Rpa Sym Sho\n   0", "!Mat Pcr NLI Rpa Sym Sho\n   1"},
            {"      159.99      180.00", "       60.00      180.00"},
            {"      31    !Number", "       " + std::to_string(c.terms) + "    !Number"},
            {"  0.00000   11.0  0.00000", "  0.00000    0.0  0.00000"},
            {"       21.00       31.00       41.00       51.00       61.00       71.00", bck},
            {"     1.0000     0.00000", "     0.0006     0.00000"},
            {"   241.00000     0.000", "     0.00000     0.000"},
            {"      0.000      0.000    251.000    261.000    271.000",
             "      0.000      0.000      0.000      0.000      0.000"},
            {"  281.00000  291.00000  301.00000", "    0.00000    0.00000    0.00000"},
            {"   311.00   311.00", "     0.00     0.00"},
        };
        for (const auto &[from, to] : edits) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, from.size(), to);
        }
        // The atoms' codes: every code line of the five atoms to zeros.
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        for (const char *atom : {"Pb ", "S  ", "O1 ", "O2 ", "O3 "})
            lines[line_starting(lines, atom) + 1] =
                "                   0.00     0.00     0.00     0.00     0.00";
        write_lines(file, lines);
        run_kstr(dir.path(), "pbso4x");
        const auto check = lkrn_test::run_process(
            Python,
            {Chebyshev_Check.string(), dir.path().string(), "pbso4x", "PBSO4.XRA", c.tolerance},
            dir.path());
        EXPECT_EQ(check.status, 0) << check.out;
    }
}

} // namespace tied_sigmas_run

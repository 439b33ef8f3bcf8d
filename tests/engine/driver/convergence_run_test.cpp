// kstr run as a process on the shipped neutron PbSO4 example and on variants of it
// that a user makes: what the run says about convergence in its console, listing and
// summary, and what a set of linearly dependent parameters does to the fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/engine/support/run_listing.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

const fs::path Convergence_Examples = fs::path(LATKERN_TEST_DATA) / ".." / ".." / "examples";
const fs::path Patterns = fs::path(LATKERN_TEST_DATA) / "diffraction_patterns";

// NIST SRM 660 LaB6 on a laboratory Cu K-alpha diffractometer, profile matching
// from a flat background and rough widths: a guard puts X back every cycle and
// Chi2 stands still at Rwp 25 %, where a good start reaches 5 %.
constexpr const char *Lab6_Profile_Matching =
    R"(LaB6 SRM 660, laboratory Cu K-alpha, profile matching from a flat background
NPATT      1       1 <- Flags for patterns (1:refined, 0: excluded)
W_PAT   1.000
!Nph Dum Ias Nre Cry Opt Aut
   1   1   1   0   0   0   0
!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int
   0   7  -5   0   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1
!
!File names of data(patterns) files
NIST660CBI.gsas
!
!Mat Pcr NLI Rpa Sym Sho
   0   1   0   0   0   0
!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana
   0   0   1   0   4   0   1  12   0   0   0  !-> Patt#: 1
!
! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  2nd-muR -> Patt# 1
 1.540560 1.544390  0.50000   60.000 12.0000  0.0000  0.0000  180.00    0.0000  0.0000
!
!NCY  Eps  R_at  R_an  R_pr  R_gl
 30  0.10  1.00  1.00  1.00  1.00
!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1
    15.0066   0.013130   124.9991   0.000   0.000
!
!
      13    !Number of refined parameters
!
!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1
  0.00000   11.0  0.00000    0.0  0.00000    0.0 1.540560    0.00   0
!
!   Background coefficients/codes  for Pattern#  1  (Chebychev polynomials, up to 24 coefficients)
     1000.000      0.000       0.000       0.000       0.000       0.000
       21.00       31.00       41.00       51.00       61.00       71.00
       0.000       0.000       0.000       0.000       0.000       0.000
        0.00        0.00        0.00        0.00        0.00        0.00
       0.000       0.000       0.000       0.000       0.000       0.000
        0.00        0.00        0.00        0.00        0.00        0.00
       0.000       0.000       0.000       0.000       0.000       0.000
        0.00        0.00        0.00        0.00        0.00        0.00
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     2.04
!-------------------------------------------------------------------------------
LaB6
!
!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More
   0   0   0   2   0   0   0          0.0000   0   0
!Contributions (0/1) of this phase to the  1 patterns
 1
!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1
   0   7    0      0      0
! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1
  0.000  0.000  1.000  1.000  0.000  0.000  0.000
!
!
P m -3 m                 <--Space group symbol
!-------> Profile Parameters for Pattern #  1
!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model
  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0
     0.00000     0.000     0.000     0.000     0.000     0.000
!       U         V          W           X          Y        GauSiz   LorSiz Size-Model
   0.004000  -0.002000   0.002000   0.000000   0.020000   0.000000   0.000000    0
    81.000     91.000    101.000    111.000    121.000      0.000      0.000
!     a          b         c        alpha      beta       gamma      #Cell Info
   4.156950   4.156950   4.156950  90.000000  90.000000  90.000000
  131.00000  131.00000  131.00000    0.00000    0.00000    0.00000
!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L
  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000
     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00
!  2Th1/TOF1    2Th2/TOF2  Pattern to plot
      15.007     124.999       1)";

std::string convergence_text_of(const fs::path &file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The lines of a control file, and the file written from lines.
std::vector<std::string> pcr_lines(const fs::path &pcr) {
    std::vector<std::string> lines;
    std::ifstream in(pcr);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

void write_pcr_lines(const fs::path &pcr, const std::vector<std::string> &lines) {
    std::ofstream out(pcr);
    for (const auto &l : lines)
        out << l << '\n';
}

// The shipped control file with the occupancy of every atom refined beside the
// scale (codes 321 ... 361): the scale and the five occupancies are one set.
void refine_every_occupancy(const fs::path &pcr) {
    std::vector<std::string> lines = pcr_lines(pcr);
    int code = 321;
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        for (const char *atom : {"Pb ", "S  ", "O1 ", "O2 ", "O3 "})
            if (lines[i].rfind(atom, 0) == 0) {
                std::string &codes = lines[i + 1];
                ASSERT_EQ(codes.substr(codes.size() - 4), "0.00") << codes;
                codes = codes.substr(0, codes.size() - 4) + std::to_string(code) + ".00";
                code += 10;
            }
        if (lines[i].find("!Number of refined parameters") != std::string::npos)
            lines[i] = "      36    !Number of refined parameters";
    }
    ASSERT_EQ(code, 371);
    write_pcr_lines(pcr, lines);
}

// The first line of pcr starting with head replaced by line.
void replace_line(const fs::path &pcr, const std::string &head, const std::string &line) {
    std::vector<std::string> lines = pcr_lines(pcr);
    bool done = false;
    for (auto &l : lines)
        if (!done && l.rfind(head, 0) == 0) {
            l = line;
            done = true;
        }
    ASSERT_TRUE(done) << head;
    write_pcr_lines(pcr, lines);
}

// The scale in the written-back file: the first number of the line after
// "!  Scale".
float written_scale(const fs::path &pcr) {
    std::ifstream in(pcr);
    for (std::string l; std::getline(in, l);)
        if (l.rfind("!  Scale", 0) == 0 && std::getline(in, l))
            return std::stof(l);
    return -1.0f;
}

// The first three numbers of the line after the first line of pcr starting with head,
// each times its factor.
void scale_after(const fs::path &pcr, const std::string &head, const float (&factor)[3]) {
    std::vector<std::string> lines = pcr_lines(pcr);
    bool done = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !done; ++i) {
        if (lines[i].rfind(head, 0) != 0)
            continue;
        std::istringstream f(lines[i + 1]);
        std::vector<std::string> words;
        for (std::string w; f >> w;)
            words.push_back(w);
        ASSERT_GE(words.size(), 3u) << lines[i + 1];
        std::string line;
        for (std::size_t k = 0; k < words.size(); ++k) {
            char text[32];
            if (k < 3)
                std::snprintf(text, sizeof text, " %11.6f", std::stod(words[k]) * factor[k]);
            else
                std::snprintf(text, sizeof text, " %s", words[k].c_str());
            line += text;
        }
        lines[i + 1] = line;
        done = true;
    }
    ASSERT_TRUE(done) << head;
    write_pcr_lines(pcr, lines);
}

} // namespace

// A converged run says so in its summary as well as on the console and in the
// listing; a run whose dependent set keeps the test from holding says, in all
// three, that it used up its cycles, and is never called converged.
TEST(Convergence_Run, ConvergenceIsSaidEitherWay) {
    struct Case {
        const char *name;
        bool dependent_set;
    };
    for (const Case &c : {Case{"shipped", false}, Case{"scale and occupancies", true}}) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
            fs::copy_file(Convergence_Examples / "pbso4n" / f, dir.path() / f);
        if (c.dependent_set)
            refine_every_occupancy(dir.path() / "pbso4n.pcr");
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string out = convergence_text_of(dir.path() / "pbso4n.out");
        const std::string sum = convergence_text_of(dir.path() / "pbso4n.sum");
        const std::string not_reached = " => Convergence not reached after 30 cycles";
        if (!c.dependent_set) {
            EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
            EXPECT_NE(sum.find(" => Convergence reached at this CYCLE !!!!: CYCLE No."),
                      std::string::npos)
                << sum;
            for (const std::string *t : {&r.out, &out, &sum})
                EXPECT_EQ(t->find("not reached"), std::string::npos);
            continue;
        }
        EXPECT_NE(r.out.find(" ==> Linearly dependent parameters: Scale_ph1_pat1 Occ_Pb_ph1 "
                             "Occ_S_ph1 Occ_O1_ph1 Occ_O2_ph1 Occ_O3_ph1"),
                  std::string::npos)
            << r.out;
        for (const std::string *t : {&r.out, &out, &sum}) {
            EXPECT_EQ(t->find("Convergence reached"), std::string::npos);
            EXPECT_NE(t->find(not_reached), std::string::npos);
        }
        // The set takes no shift along the direction the data do not see: the fit
        // ends where the shipped one does (4.36 %), the scale where it was.
        EXPECT_LE(lkrn_test::final_rwp(dir.path() / "pbso4n.out"), 4.5f);
        const float scale = written_scale(dir.path() / "pbso4n.pcr");
        EXPECT_GT(scale, 0.1f);
        EXPECT_LT(scale, 10.0f);
    }
}

// Starts a user gets wrong: the cycle whose shifts raise Chi2 has them halved back
// and the refinement reaches the shipped fit, or the run names the divergence, ends
// with status 1 and leaves the control file as it was; never a fit worse than its
// start written back unsaid.
TEST(Convergence_Run, ARiseOfChi2IsHalvedBackOrNamed) {
    struct Case {
        const char *name, *head, *line;
        bool recovers;
    };
    for (const Case &c : {
             // every cell length 1 % long: the zero point runs away without the control
             Case{"cell 1 % off", "   8.480000   5.398000   6.958000",
                  "   8.564800   5.451980   7.027580  90.000000  90.000000  90.000000", true},
             // a negative W: the first shifts put every width out of reach
             Case{"negative W", "   0.196316  -0.421658   0.361319",
                  "   0.196316  -0.421658  -0.361319   0.000000   0.000000   0.000000   "
                  "0.000000    0",
                  false},
         }) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
            fs::copy_file(Convergence_Examples / "pbso4n" / f, dir.path() / f);
        replace_line(dir.path() / "pbso4n.pcr", c.head, c.line);
        const std::string start = convergence_text_of(dir.path() / "pbso4n.pcr");
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
        EXPECT_EQ(r.out.find("NO REFLECTIONS"), std::string::npos) << r.out;
        if (c.recovers) {
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_NE(r.out.find(" => Chi2 rose at cycle"), std::string::npos);
            EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
            EXPECT_NEAR(lkrn_test::final_rwp(dir.path() / "pbso4n.out"), 4.36f, 0.02f);
            continue;
        }
        EXPECT_EQ(r.status, 1);
        const std::string out = convergence_text_of(dir.path() / "pbso4n.out");
        const std::string sum = convergence_text_of(dir.path() / "pbso4n.sum");
        for (const std::string *t : {&r.out, &out, &sum})
            EXPECT_NE(t->find(" => The refinement diverged at cycle "), std::string::npos);
        EXPECT_EQ(r.out.find("Convergence reached"), std::string::npos);
        EXPECT_EQ(convergence_text_of(dir.path() / "pbso4n.pcr"), start);
        EXPECT_FALSE(fs::exists(dir.path() / "pbso4n.new"));
    }
}

// Single-crystal intensities from a start whose B are two to three times too large: the
// first shifts drive the scale below zero, Chi2 rises and the step is halved back, in the
// pattern layout as in the one-pattern layout (Cry 1), for F^2 and Laue data alike; each
// ends at the minimum of the good start (RF2w 4.6905, B of Cl 1.412).
TEST(Convergence_Run, ASingleCrystalRiseOfChi2IsHalvedBackInEitherLayout) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "single_crystal";
    const struct {
        const char *code, *from, *to;
    } layouts[] = {{"nacl", "NaCl.int", "NaCl.int"},
                   {"nacl_one_pattern", "NaCl.int", "nacl_one_pattern.int"},
                   {"nacl_laue", "NaCl_laue.int", "NaCl_laue.int"},
                   {"nacl_laue_one_pattern", "NaCl_laue.int", "NaCl_laue.int"}};
    for (const auto &l : layouts)
        for (const char *b : {"3.00000", "4.00000"}) {
            SCOPED_TRACE(std::string(l.code) + " B " + b);
            lkrn_test::Scratch_Dir dir;
            const fs::path pcr = dir.path() / (std::string(l.code) + ".pcr");
            fs::copy_file(data / (std::string(l.code) + ".pcr"), pcr);
            fs::copy_file(data / l.from, dir.path() / l.to);
            replace_line(pcr, "Cl     Cl",
                         std::string("Cl     Cl       0.00000  0.00000  0.00000  ") + b +
                             "   0.020833  0   0   0    0");
            replace_line(pcr, "Na     Na",
                         std::string("Na     Na       0.50000  0.00000  0.00000  ") + b +
                             "   0.020833  0   0   0    0");
            const lkrn_test::Process_Result r =
                lkrn_test::run_process(KSTR_PATH, {l.code}, dir.path());
            ASSERT_EQ(r.status, 0) << r.out;
            EXPECT_NE(r.out.find(" => Chi2 rose at cycle"), std::string::npos) << r.out;
            EXPECT_NE(r.out.find("Convergence reached at this CYCLE"), std::string::npos);
            const std::string head = " =>    RF2w-factor :";
            const auto at = r.out.rfind(head);
            ASSERT_NE(at, std::string::npos);
            EXPECT_NEAR(std::stod(r.out.substr(at + head.size())), 4.6905, 2e-3);
            const std::string written = convergence_text_of(pcr);
            const auto cl = written.find("\nCl ");
            ASSERT_NE(cl, std::string::npos);
            std::istringstream atom(written.substr(cl + 1));
            std::string name, type;
            double x, y, z, biso;
            atom >> name >> type >> x >> y >> z >> biso;
            EXPECT_NEAR(biso, 1.412, 2e-3);
        }
}

// A profile matching whose X the data pull below 0 stalled while its guard put X back every
// cycle (Chi2 6.37 after 30 cycles, never converged): X is now held at the guard's limit and
// the run converges where it does with X fixed at 0.0001 (Chi2 5.72, Rwp 8.42), in a cycle
// in which no guard put a value back.
TEST(Convergence_Run, ProfileMatchingWhoseGuardHoldsXConvergesAtTheLimit) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Patterns / "NIST660CBI.gsas", dir.path() / "NIST660CBI.gsas");
    {
        std::ofstream out(dir.path() / "lab6.pcr");
        out << Lab6_Profile_Matching << '\n';
    }
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"lab6"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    const std::size_t converged = r.out.find("Convergence reached at this CYCLE");
    ASSERT_NE(converged, std::string::npos) << r.out;
    const std::size_t cycle = r.out.rfind(">>> CYCLE:", converged);
    ASSERT_NE(cycle, std::string::npos);
    EXPECT_EQ(r.out.substr(cycle, converged - cycle).find("fixed to 0.0001"), std::string::npos);
    const std::string line = r.out.substr(r.out.rfind(" => R-Factors:"));
    EXPECT_EQ(line.substr(0, 56), " => R-Factors:   5.88      8.42     Chi2:  5.72     DW-S");
}

namespace {

// The Chi2 of each cycle as the console gives it (five figures).
std::vector<float> console_chi2(const std::string &out) {
    const std::string head = "=> Global user-weigthed Chi2 (Bragg contrib.):";
    std::vector<float> v;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);)
        if (const auto at = l.find(head); at != std::string::npos)
            v.push_back(std::stof(l.substr(at + head.size())));
    return v;
}

// The cycles of pcr, on the line after "!NCY", with every relaxation factor 1.9.
void set_overshooting_cycles(const fs::path &pcr, int ncy) {
    std::vector<std::string> lines = pcr_lines(pcr);
    bool done = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !done; ++i)
        if (lines[i].rfind("!NCY", 0) == 0) {
            lines[i + 1] = " " + std::to_string(ncy) + "  0.10  1.90  1.90  1.90  1.90";
            done = true;
        }
    ASSERT_TRUE(done) << pcr;
    write_pcr_lines(pcr, lines);
}

// The shipped neutron job from its own fit, with B of Pb one above and that of O3 one below
// it, and every relaxation factor 1.9, with ncy cycles: the shifts of cycle 1 overshoot and
// raise Chi2 (16.15 -> 20.50), halved back at 3. The job is prepared in dir, and run when
// run is set.
lkrn_test::Process_Result overshoot_run(const fs::path &dir, int ncy, bool run = true) {
    fs::create_directories(dir);
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        fs::copy_file(Convergence_Examples / "pbso4n" / f, dir / f);
    if (const auto fit = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir); fit.status != 0)
        return fit;
    std::vector<std::string> lines = pcr_lines(dir / "pbso4n.pcr");
    for (std::string &l : lines)
        for (const auto &[atom, shift] : {std::pair{"Pb ", 1.0}, std::pair{"O3 ", -1.0}})
            if (l.rfind(atom, 0) == 0) {
                std::istringstream in(l);
                std::vector<std::string> tokens;
                for (std::string s; in >> s;)
                    tokens.push_back(s);
                tokens[5] = std::to_string(std::stod(tokens[5]) + shift);
                l.clear();
                for (const std::string &s : tokens)
                    l += s + ' ';
            }
    write_pcr_lines(dir / "pbso4n.pcr", lines);
    set_overshooting_cycles(dir / "pbso4n.pcr", ncy);
    // A Chi2 of the fit's run on record would send every file of the job, whose Chi2 lies
    // above 1.2 times it, to the .new file.
    replace_line(dir / "pbso4n.pcr", "! Current global Chi2",
                 "! Current global Chi2 (Bragg contrib.) =   1000.000    ");
    if (!run)
        return {};
    return lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir);
}

// A number of a control file's line: its decimals, to write a value between two.
int decimals(const std::string &token) {
    const auto dot = token.find('.');
    return dot == std::string::npos ? 0 : static_cast<int>(token.size() - dot - 1);
}

// The control file whose every value lies half way between those of a and b.
void write_midpoint(const fs::path &a, const fs::path &b, const fs::path &to) {
    std::ifstream ia(a), ib(b);
    std::ofstream out(to);
    for (std::string la, lb; std::getline(ia, la) && std::getline(ib, lb);) {
        if (la == lb || la[0] == '!') {
            out << la << '\n';
            continue;
        }
        std::istringstream sa(la), sb(lb);
        std::string line, ta, tb;
        while (sa >> ta && sb >> tb) {
            if (ta != tb && ta.find('.') != std::string::npos) {
                const double x = std::stod(ta), y = std::stod(tb);
                std::ostringstream v;
                v.setf(std::ios::fixed);
                v.precision(decimals(ta) + 1);
                v << 0.5 * (x + y);
                ta = v.str();
            }
            line += ' ' + ta;
        }
        out << line << '\n';
    }
}

} // namespace

// The last cycle's shifts are never weighed by a Chi2: a last cycle that stands above the
// best point met (its step still being halved back) ends with the model of that point,
// said on the console, in the listing and in the summary, and written back. A halved step
// lands half way along the step: its Chi2 is that of the values half way between the
// files written back before and after the step, below that of the risen end.
TEST(Convergence_Run, TheLastCycleKeepsTheBestPointAndAHalvedStepIsTheMidpoint) {
    lkrn_test::Scratch_Dir dir;
    // Chi2 rises at cycle 2 of this job and is halved back at 3.
    const lkrn_test::Process_Result last = overshoot_run(dir.path() / "ncy2", 2);
    ASSERT_EQ(last.status, 0) << last.out;
    const std::string kept = " above that of cycle   1:";
    EXPECT_NE(last.out.find(" => Chi2 of cycle   2:"), std::string::npos) << last.out;
    for (const char *f : {"pbso4n.out", "pbso4n.sum"})
        EXPECT_NE(convergence_text_of(dir.path() / "ncy2" / f).find(kept), std::string::npos) << f;
    EXPECT_EQ(last.out.find(" => Chi2 rose at cycle   2"), std::string::npos);
    const float best = console_chi2(last.out).back();
    // The file written back holds that point, and the listing ends with its fit, not the
    // risen one's.
    fs::create_directories(dir.path() / "again");
    for (const char *f : {"PBSO4.CWN", "pbso4n.pcr"})
        fs::copy_file(dir.path() / "ncy2" / f, dir.path() / "again" / f);
    set_overshooting_cycles(dir.path() / "again" / "pbso4n.pcr", 1);
    const lkrn_test::Process_Result again =
        lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path() / "again");
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_NEAR(console_chi2(again.out).front(), best, 2.0e-4f * best);
    EXPECT_NEAR(lkrn_test::final_rwp(dir.path() / "ncy2" / "pbso4n.out"),
                lkrn_test::final_rwp(dir.path() / "again" / "pbso4n.out"), 0.01f);

    // The step of cycle 1, from the job's file and the file written back by 1 cycle.
    overshoot_run(dir.path() / "start", 1, false);
    const lkrn_test::Process_Result after = overshoot_run(dir.path() / "ncy1", 1);
    const lkrn_test::Process_Result whole = overshoot_run(dir.path() / "ncy30", 30);
    for (const auto *r : {&after, &whole})
        ASSERT_EQ(r->status, 0) << r->out;
    const std::vector<float> chi2 = console_chi2(whole.out);
    ASSERT_GE(chi2.size(), 3u);
    const float start = chi2[0], risen = chi2[1], halved = chi2[2];
    ASSERT_GT(risen, 1.001f * start);
    fs::create_directories(dir.path() / "mid");
    fs::copy_file(dir.path() / "start" / "PBSO4.CWN", dir.path() / "mid" / "PBSO4.CWN");
    write_midpoint(dir.path() / "start" / "pbso4n.pcr", dir.path() / "ncy1" / "pbso4n.pcr",
                   dir.path() / "mid" / "pbso4n.pcr");
    const lkrn_test::Process_Result mid =
        lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path() / "mid");
    ASSERT_EQ(mid.status, 0) << mid.out;
    const float by_hand = console_chi2(mid.out).front();
    EXPECT_NEAR(halved, by_hand, 2.0e-4f * by_hand);
    EXPECT_LT(halved, risen);
}

// A phase given twice with both scales refined: the data see their sum, which lies below
// either start, and the free scale's guard puts it at 1.E-10 every cycle. That value, which
// the data never gave, is not written back: the run names it, ends with status 1 and leaves
// the control file as it was.
TEST(Convergence_Run, AScaleItsGuardFixedInADependentSetIsNotWrittenBack) {
    lkrn_test::Scratch_Dir dir;
    fs::copy_file(Convergence_Examples / "pbso4n" / "PBSO4.CWN", dir.path() / "PBSO4.CWN");
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "engine" / "pbso4n_twin_scales.pcr",
                  dir.path() / "pbso4n.pcr");
    const std::string start = convergence_text_of(dir.path() / "pbso4n.pcr");
    const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(" ==> Linearly dependent parameters: Scale_ph1_pat1 Scale_ph2_pat1"),
              std::string::npos);
    EXPECT_NE(r.out.find("fixing SCALE to 1.E-10"), std::string::npos);
    const std::string named = " => Scale_ph1_pat1, of a linearly dependent set, was fixed to "
                              "1.E-10 by its guard: the control file is left as it was";
    for (const char *f : {"pbso4n.out", "pbso4n.sum"})
        EXPECT_NE(convergence_text_of(dir.path() / f).find(named), std::string::npos) << f;
    EXPECT_NE(r.out.find(named), std::string::npos) << r.out;
    EXPECT_EQ(convergence_text_of(dir.path() / "pbso4n.pcr"), start);
    EXPECT_FALSE(fs::exists(dir.path() / "pbso4n.new"));
}

// A run that uses up its cycles with a scale standing at the 1.E-10 its guard put it at, not
// where the fit took it, names it with its guard, ends with status 1 and leaves the control
// file as it was: a next run would find no derivative for anything of its phase. Scales of
// a phase absent from X-ray, neutron and time-of-flight data
// (scripts/fixtures/make_absent_phase_runs.py); the scale of the time-of-flight pattern of
// the joint NAC refinement with DIFC 1 % low, where the matrix turns singular through it and
// the values its guards put stand named. A scale the fit took back above zero, and widths a
// guard holds at their bound (the X-ray pattern of the joint refinement with the cell 0.5 %
// off), are written back: the next run refines on from them.
TEST(Convergence_Run, AValueAGuardPutInPlaceOfTheFitsIsNotWrittenBack) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    const std::string kept = " => Values put by a guard in place of the fit's are not written "
                             "back: the control file is left as it was";
    const std::string singular = " => The matrix is singular with values put by a guard in "
                                 "place of the fit's: the control file is left as it was";
    struct Case {
        const char *name, *code;
        fs::path pcr, example;
        const char *head = nullptr, *line = nullptr; // a line of the file replaced
        std::vector<std::string> named;
        std::string closing;
    };
    const fs::path nac = data / "engine" / "nac_joint.pcr";
    const Case cases[] = {
        {"X-rays, absent phase",
         "pbso4x",
         data / "engine" / "pbso4x_absent_phase.pcr",
         Convergence_Examples / "pbso4x",
         nullptr,
         nullptr,
         {" => Scale_ph2_pat1: Scale factor <0, fixed to 1.E-10 by its guard"},
         kept},
        {"neutrons, absent phase",
         "pbso4n",
         data / "engine" / "pbso4n_absent_phase.pcr",
         Convergence_Examples / "pbso4n",
         nullptr,
         nullptr,
         {" => Scale_ph2_pat1: Scale factor <0, fixed to 1.E-10 by its guard"},
         kept},
        {"time of flight, absent phase",
         "lab6tof",
         data / "engine" / "lab6tof_absent_phase.pcr",
         Convergence_Examples / "lab6tof",
         nullptr,
         nullptr,
         {" => Scale_ph2_pat1: Scale factor <0, fixed to 1.E-10 by its guard"},
         kept},
        {"joint, NAC cell 0.5 % off",
         "nac_joint",
         nac,
         {},
         "  10.251218  10.251218  10.251218",
         "  10.302474  10.302474  10.302474  90.000000  90.000000  90.000000",
         {": Multiplier divided by 2"},
         {}},
        {"joint, DIFC 1 % low",
         "nac_joint",
         nac,
         {},
         "    -8.518    0.00 22600.248",
         "    -8.518    0.00 22374.246  191.00    -0.901    0.00    90.000   0",
         {" => Scale_ph1_pat1: Scale factor <0, fixed to 1.E-10 by its guard"},
         singular},
        {"X-rays, absent phase whose scale the fit took back above zero",
         "pbso4x",
         data / "engine" / "pbso4x_absent_phase_smaller.pcr",
         Convergence_Examples / "pbso4x",
         nullptr,
         nullptr,
         {"fixing SCALE to 1.E-10"},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path pcr = dir.path() / (std::string(c.code) + ".pcr");
        if (c.example.empty()) {
            for (const char *f : {"PG3_22048.xye", "11BM_NAC_cut.fxye"})
                fs::copy_file(data / "data_files" / f, dir.path() / f);
        } else {
            for (const auto &e : fs::directory_iterator(c.example))
                if (e.path().extension() != ".pcr")
                    fs::copy_file(e.path(), dir.path() / e.path().filename());
        }
        fs::copy_file(c.pcr, pcr);
        if (c.head)
            replace_line(pcr, c.head, c.line);
        const std::string start = convergence_text_of(pcr);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        if (c.closing.empty()) {
            EXPECT_EQ(r.status, 0) << r.out;
            for (const std::string &l : c.named)
                EXPECT_NE(r.out.find(l), std::string::npos) << l;
            EXPECT_EQ(r.out.find("by its guard"), std::string::npos) << r.out;
            EXPECT_NE(convergence_text_of(pcr), start);
            continue;
        }
        EXPECT_EQ(r.status, 1) << r.out;
        std::vector<std::string> lines = c.named;
        lines.push_back(" by its guard\n" + c.closing + "\n");
        for (const char *kind : {"", ".out", ".sum"}) {
            const std::string text =
                *kind ? convergence_text_of(dir.path() / (std::string(c.code) + kind)) : r.out;
            for (const std::string &l : lines)
                EXPECT_NE(text.find(l), std::string::npos) << kind << ": " << l;
        }
        EXPECT_EQ(convergence_text_of(pcr), start);
        EXPECT_FALSE(fs::exists(dir.path() / (std::string(c.code) + ".new")));
    }
}

// Starts on which the Gaussian width falls to zero at one angle on the way: there any
// fraction of a step that lowers it takes it below zero, and halving the width shifts
// let U, V and W crawl while the rest settled, a stall the shift test read as a minimum
// (a rerun from the written file went on to the fit). A run called converged stands at
// the shipped fit; those that got there say so.
TEST(Convergence_Run, AWidthThatTouchesZeroIsNoMinimum) {
    struct Case {
        const char *name, *example, *head;
        float factor[3];
        float fit;     // the shipped fit's Rwp
        bool reaches;  // converges at it within its cycles
        float stalled; // where the run stopped and said it converged before
    };
    const char *cell =
        "!     a          b         c        alpha      beta       gamma      #Cell Info";
    const char *widths = "!       U         V          W           X          Y        GauSiz";
    const Case cases[] = {
        {"PbSO4 neutrons, cell 1 % off", "pbso4n", cell, {1.01f, 0.99f, 1.01f}, 4.36f, true, 9.02f},
        {"PbSO4 neutrons, cell 1 % off the other way",
         "pbso4n",
         cell,
         {0.99f, 1.01f, 0.99f},
         4.36f,
         true,
         6.74f},
        {"PbSO4 neutrons, widths a fifth",
         "pbso4n",
         widths,
         {0.2f, 0.2f, 0.2f},
         4.36f,
         false,
         9.21f},
        {"LaMnO3 neutrons, widths a fifth",
         "lamno3n",
         widths,
         {0.2f, 0.2f, 0.2f},
         6.14f,
         true,
         11.3f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const std::string pcr = std::string(c.example) + ".pcr";
        for (const auto &f : fs::directory_iterator(Convergence_Examples / c.example))
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        scale_after(dir.path() / pcr, c.head, c.factor);
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const float rwp = lkrn_test::final_rwp(dir.path() / (std::string(c.example) + ".out"));
        const bool converged = r.out.find("Convergence reached") != std::string::npos;
        if (converged) {
            EXPECT_LE(rwp, c.fit * 1.01f) << "the stall said converged at " << c.stalled;
        }
        EXPECT_LT(rwp, c.stalled);
        if (c.reaches) {
            EXPECT_TRUE(converged);
            EXPECT_NEAR(rwp, c.fit, 0.02f);
        }
    }
}

namespace {

// The two Chi2 of the line that says a last cycle went back to the best point: the last
// point's and the kept one's; both -1 when there is none.
std::pair<float, float> kept_chi2(const std::string &out) {
    const auto at = out.find(" => Chi2 of cycle");
    if (at == std::string::npos)
        return {-1.0f, -1.0f};
    const std::string line = out.substr(at, out.find('\n', at) - at);
    const auto first = line.find(": ");
    const auto second = line.find(": ", line.find(" above that of cycle"));
    return {std::stof(line.substr(first + 2)), std::stof(line.substr(second + 2))};
}

// The cycles of pcr, on the line after "!NCY", as the file was written or read.
void set_ncy(const fs::path &pcr, int ncy) {
    std::vector<std::string> lines = pcr_lines(pcr);
    bool done = false;
    for (std::size_t i = 0; i + 1 < lines.size() && !done; ++i)
        if (lines[i].rfind("!NCY", 0) == 0) {
            lines[i + 1] = " " + std::to_string(ncy) + "  0.10  1.00  1.00  1.00  1.00";
            done = true;
        }
    ASSERT_TRUE(done) << pcr;
    write_pcr_lines(pcr, lines);
}

} // namespace

// A last cycle that goes back to the best point met sums that point as a run started from
// the file it writes back would: with the wavelength refined, the profiles' wavelength is
// the kept point's, not that of the point left, and the peak windows follow its own widths,
// not those of the point left. It said before a Chi2 up to seven times that of its file
// (453 against 61 for the joint neutron and X-ray PbSO4 with the cell 0.3 % short), some
// above the Chi2 of the point it left.
TEST(Convergence_Run, AKeptPointIsSummedAsARunFromItsFileWould) {
    struct Case {
        const char *name, *example;
        bool refine_wavelength; // the neutron wavelength of pbso4n refined beside the cell
        float cell;             // factor of every cell
        int ncy;                // a last cycle that stands above the best point
    };
    const Case cases[] = {
        {"PbSO4 neutrons and X-rays, cell 0.3 % short", "pbso4nx", false, 0.997f, 6},
        {"PbSO4 neutrons and X-rays, cell 0.3 % long", "pbso4nx", false, 1.003f, 5},
        {"PbSO4 neutrons and X-rays, cell 0.7 % long", "pbso4nx", false, 1.007f, 4},
        {"PbSO4 neutrons, wavelength refined, cell 0.7 % short", "pbso4n", true, 0.993f, 5},
        {"PbSO4 neutrons, wavelength refined, cell 1 % long", "pbso4n", true, 1.01f, 5},
    };
    const std::string cell_head = "!     a          b         c        alpha      beta       gamma";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path pcr = dir.path() / (std::string(c.example) + ".pcr");
        for (const auto &f : fs::directory_iterator(Convergence_Examples / c.example))
            fs::copy_file(f.path(), dir.path() / f.path().filename());
        if (c.refine_wavelength) {
            replace_line(pcr, "      31    !Number", "      32    !Number of refined parameters");
            replace_line(pcr, " -0.00100   11.0",
                         " -0.00100   11.0  0.00000    0.0  0.00000    0.0 1.909000  321.00   0");
        }
        // Every pattern's cell line: the joint file gives the one cell twice.
        std::vector<std::string> lines = pcr_lines(pcr);
        int cells = 0;
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].rfind(cell_head, 0) != 0)
                continue;
            std::istringstream f(lines[i + 1]);
            double a = 0, b = 0, cc = 0;
            std::string rest;
            f >> a >> b >> cc;
            std::getline(f, rest);
            char text[64];
            std::snprintf(text, sizeof text, " %11.6f %11.6f %11.6f", a * c.cell, b * c.cell,
                          cc * c.cell);
            lines[i + 1] = text + rest;
            ++cells;
        }
        ASSERT_GT(cells, 0);
        write_pcr_lines(pcr, lines);
        set_ncy(pcr, c.ncy);
        const lkrn_test::Process_Result r =
            lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const auto [left, kept] = kept_chi2(r.out);
        ASSERT_GT(kept, 0.0f) << r.out;
        EXPECT_LT(kept, left);
        // The line says the kept point's Chi2 as its cycle printed it; the listings then give
        // its sums formed again on its own windows, those a run from the file written back
        // starts from.
        const float listed = console_chi2(r.out).back();
        // One cycle from the file written back: its first Chi2 is that of the kept point.
        set_ncy(pcr, 1);
        const lkrn_test::Process_Result again =
            lkrn_test::run_process(KSTR_PATH, {c.example}, dir.path());
        ASSERT_EQ(again.status, 0) << again.out;
        EXPECT_NEAR(console_chi2(again.out).front(), listed, 1.0e-3f * listed);
    }
}

// A reflection that no point of the range reaches keeps the place of the pass that last
// computed it, and the ordering of the next cycle reads that place. One that the start cell
// puts past the end of the range, or that a wild step throws past it, then stayed out of
// the range for good, at its refined place too: the run ended on a Chi2 that its own file
// did not give (PbSO4 X-rays, the cell 0.5 % off, 6.47 against 6.35) or was called
// converged far above the fit (NAC with CaF2 on 11-BM, whose range ends at an excluded
// region: Rwp 11.3 for 9.19).
TEST(Convergence_Run, AReflectionPastTheRangeComesBackIntoIt) {
    const fs::path nac = fs::path(LATKERN_TEST_DATA) / "data_files";
    const struct Case {
        const char *name, *code;
        fs::path pcr, data;
        std::pair<const char *, const char *> cells[2];
        float fit; // Rwp of the good start, 0: a start with a minimum of its own
    } cases[] = {
        {"PbSO4 X-rays, a and c 0.5 % short, b 0.5 % long",
         "pbso4x",
         Convergence_Examples / "pbso4x" / "pbso4x.pcr",
         Convergence_Examples / "pbso4x" / "PBSO4.XRA",
         {{"   8.480000   5.398000   6.958000",
           "   8.437600   5.424990   6.923210  90.000000  90.000000  90.000000"},
          {nullptr, nullptr}},
         0.0f},
        {"NAC 0.3 % long, CaF2 0.3 % short, 11-BM",
         "11BM_NAC_cut",
         nac / "11BM_NAC_cut.pcr",
         nac / "11BM_NAC_cut.fxye",
         {{"  10.251218  10.251218  10.251218",
           "  10.281972  10.281972  10.281972  90.000000  90.000000  90.000000"},
          {"   5.464617   5.464617   5.464617",
           "   5.448223   5.448223   5.448223  90.000000  90.000000  90.000000"}},
         9.19f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path pcr = dir.path() / c.pcr.filename();
        fs::copy_file(c.pcr, pcr);
        fs::copy_file(c.data, dir.path() / c.data.filename());
        for (const auto &[head, line] : c.cells) {
            if (head != nullptr)
                replace_line(pcr, head, line);
        }
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const float last = console_chi2(r.out).back();
        if (c.fit > 0.0f) {
            EXPECT_NEAR(lkrn_test::final_rwp(dir.path() / (std::string(c.code) + ".out")), c.fit,
                        0.05f);
        }
        set_ncy(pcr, 1);
        const lkrn_test::Process_Result again =
            lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        ASSERT_EQ(again.status, 0) << again.out;
        EXPECT_NEAR(console_chi2(again.out).front(), last, 0.005f * last);
    }
}

// Time of flight, from starts on which Sig-2 went below zero: the variance Sig-2 d^4 +
// Sig-1 d^2 + Sig-0 then fell below zero at every peak, each was held at the floor, and
// Sig-2 crawled on without a derivative while Chi2 stood still (the LaB6 example at Rwp
// 20.5 % for 7.6 %, Sig-2 at -323; NAC with CaF2, two phases of measured data, at 11.8 %
// for 5.1 %). The variance shifts are halved so that no variance in the range goes below
// zero: the written widths give a variance above zero over the whole range (d from 0.5 to
// 4.5 A), and the starts the fit is within reach of get there. A width that the example
// does not refine (Sig-1 of LaB6) started five times too wide has its own minimum, near
// the fit; so has Sig-2 of NAC three times too wide, traded against Gam-1.
TEST(Convergence_Run, ATimeOfFlightVarianceIsKeptAboveZero) {
    struct Data {
        fs::path pcr, data;
    };
    const Data lab6{Convergence_Examples / "lab6tof" / "lab6tof.pcr",
                    Convergence_Examples / "lab6tof" / "PG3_17541.xye"};
    const Data nac{fs::path(LATKERN_TEST_DATA) / "engine" / "nac_tof.pcr",
                   fs::path(LATKERN_TEST_DATA) / "data_files" / "PG3_22048.xye"};
    struct Case {
        const char *name;
        const Data *data;
        const char *head;
        float factor[3];
        float above; // the most the run may end above the fit of its start's file, Rwp
    };
    const char *cell = "!     a          b         c        alpha";
    const char *sig = "!     Sig-2      Sig-1";
    const Case cases[] = {
        {"LaB6, cell 0.1 % short", &lab6, cell, {0.999f, 0.999f, 0.999f}, 0.02f},
        {"LaB6, Gam-1 five times", &lab6, "!    Gam-2     Gam-1", {1.0f, 5.0f, 1.0f}, 0.02f},
        {"LaB6, Sig-2 and the fixed Sig-1 five times", &lab6, sig, {5.0f, 5.0f, 5.0f}, 0.4f},
        {"NAC and CaF2, the cell of NAC 0.2 % long", &nac, cell, {1.002f, 1.002f, 1.002f}, 0.02f},
        {"NAC and CaF2, the cell of NAC 0.2 % short", &nac, cell, {0.998f, 0.998f, 0.998f}, 0.02f},
        {"NAC and CaF2, Sig-2 of NAC three times", &nac, sig, {3.0f, 1.0f, 1.0f}, 0.4f},
    };
    lkrn_test::Scratch_Dir dir;
    int k = 0;
    // Each file's fit, refined from itself; then each start.
    const auto run = [&](const Data &d, const Case *c, fs::path &out) {
        out = dir.path() / ("run" + std::to_string(++k));
        fs::create_directories(out);
        fs::copy_file(d.pcr, out / "tof.pcr");
        fs::copy_file(d.data, out / d.data.filename());
        if (c != nullptr)
            scale_after(out / "tof.pcr", c->head, c->factor);
        return lkrn_test::run_process(KSTR_PATH, {"tof"}, out);
    };
    fs::path here;
    ASSERT_EQ(run(lab6, nullptr, here).status, 0);
    const float lab6_fit = lkrn_test::final_rwp(here / "tof.out");
    ASSERT_EQ(run(nac, nullptr, here).status, 0);
    const float nac_fit = lkrn_test::final_rwp(here / "tof.out");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const lkrn_test::Process_Result r = run(*c.data, &c, here);
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("Convergence reached"), std::string::npos);
        const float fit = c.data == &lab6 ? lab6_fit : nac_fit;
        const float rwp = lkrn_test::final_rwp(here / "tof.out");
        EXPECT_LE(rwp, fit + c.above);
        EXPECT_GE(rwp, fit - 0.02f);
        // Every phase's variance.
        std::ifstream in(here / "tof.pcr");
        int phases = 0;
        for (std::string l; std::getline(in, l);) {
            if (l.rfind(sig, 0) != 0 || !std::getline(in, l))
                continue;
            std::istringstream f(l);
            double s2 = 0, s1 = 0, s0 = 0;
            ASSERT_TRUE(f >> s2 >> s1 >> s0) << l;
            ++phases;
            double least = (s2 * 0.25 + s1) * 0.25 + s0;
            for (double d = 0.51; d <= 4.5; d += 0.01)
                least = std::min(least, (s2 * d * d + s1) * d * d + s0);
            EXPECT_GT(least, 0.0) << l;
        }
        EXPECT_EQ(phases, c.data == &lab6 ? 1 : 2);
    }
}

// A time-of-flight Gaussian variance below zero at every reflection from the start (Sig-2
// five times its start, negated) is held at the floor, where the model no longer moves with
// its terms: like a negative W in constant wavelength, the run stops as singular on Sig-2 at
// the first cycle and leaves the control file as it was, where it took 20 cycles without a
// step and wrote the same variance back with status 0.
TEST(Convergence_Run, ATimeOfFlightVarianceBelowZeroEverywhereIsSingular) {
    const fs::path data = fs::path(LATKERN_TEST_DATA);
    const struct {
        const char *name;
        fs::path pcr;
        std::vector<fs::path> files;
    } cases[] = {
        {"LaB6",
         Convergence_Examples / "lab6tof" / "lab6tof.pcr",
         {Convergence_Examples / "lab6tof" / "PG3_17541.xye"}},
        {"NAC and CaF2", data / "engine" / "nac_tof.pcr", {data / "data_files" / "PG3_22048.xye"}},
        {"NAC and CaF2 with the 11-BM pattern",
         data / "engine" / "nac_joint.pcr",
         {data / "data_files" / "PG3_22048.xye", data / "data_files" / "11BM_NAC_cut.fxye"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const fs::path pcr = dir.path() / "tof.pcr";
        fs::copy_file(c.pcr, pcr);
        for (const fs::path &f : c.files)
            fs::copy_file(f, dir.path() / f.filename());
        scale_after(pcr, "!     Sig-2      Sig-1", {-5.0f, 1.0f, 1.0f});
        const std::string start = convergence_text_of(pcr);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"tof"}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.out.find(" ==> Singular matrix!!, problem with Sig-2_ph1_pat1 no.:"),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("CYCLE:       2"), std::string::npos);
        EXPECT_EQ(convergence_text_of(pcr), start);
    }
}

// An atom on a mirror at y = 1/4 made anisotropic with all six betas refined: beta12 and
// beta23, which the mirror holds at zero, have derivatives of rounding noise and took shifts
// of noise over noise (with sigmas as large) until the next cycle diverged. The run now stops
// before the cycles naming both, not the parameter that moved most against its sigma (Y-cos
// of LaMnO3, the scale of PbSO4), and leaves the control file as it was.
TEST(Convergence_Run, BetasTheMirrorHoldsAtZeroAreNamedBeforeTheCycles) {
    struct Case {
        const char *example, *code, *atom, *from, *to, *count_from, *count_to;
    };
    const Case cases[] = {
        {"lamno3n", "lamno3n_two_phases", "O3",
         "O3     O        0.48775  0.25000  0.07436  0.26370   0.50000   0   0   0    0\n"
         "                 131.00     0.00   141.00   151.00     0.00\n",
         "O3     O        0.48775  0.25000  0.07436  0.00000   0.50000   0   0   2    0\n"
         "                 131.00     0.00   141.00     0.00     0.00\n"
         "     0.00100  0.00200  0.00150  0.00000  0.00010   0.00000\n"
         "      151.00   311.00   321.00   331.00   341.00    351.00\n",
         "        30    !Number of refined parameters",
         "        35    !Number of refined parameters"},
        {"pbso4x", "pbso4x", "Pb",
         "Pb     Pb       0.18820  0.25000  0.16700  0.78957   0.50000   0   0   0    0\n"
         "                  81.00     0.00    91.00   101.00     0.00\n",
         "Pb     Pb       0.18820  0.25000  0.16700  0.00000   0.50000   0   0   2    0\n"
         "                  81.00     0.00    91.00     0.00     0.00\n"
         "     0.00200  0.00300  0.00300  0.00000  0.00010   0.00000\n"
         "      101.00   321.00   331.00   341.00   351.00    361.00\n",
         "      31    !Number of refined parameters", "      36    !Number of refined parameters"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.example);
        lkrn_test::Scratch_Dir dir;
        for (const auto &e : fs::directory_iterator(Convergence_Examples / c.example))
            fs::copy_file(e.path(), dir.path() / e.path().filename());
        const fs::path pcr = dir.path() / (std::string(c.code) + ".pcr");
        std::string text = convergence_text_of(pcr);
        for (const auto &[from, to] :
             {std::pair{c.from, c.to}, std::pair{c.count_from, c.count_to}}) {
            const std::size_t at = text.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            text.replace(at, std::string(from).size(), to);
        }
        std::ofstream(pcr) << text;
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {c.code}, dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string suffix = std::string("_") + c.atom + "_ph1";
        EXPECT_NE(r.out.find(std::string("atom ") + c.atom +
                             " sits on a special position whose symmetry fixes its refined bet12" +
                             suffix + " bet23" + suffix + ","),
                  std::string::npos)
            << r.out;
        EXPECT_EQ(r.out.find("CYCLE:"), std::string::npos);
        EXPECT_EQ(convergence_text_of(pcr), text);
    }
}

namespace {

// The text of a control file with each (from, to) replaced once.
void edit_control_file(const fs::path &pcr,
                       const std::vector<std::pair<std::string, std::string>> &edits) {
    std::string text = convergence_text_of(pcr);
    for (const auto &[from, to] : edits) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    std::ofstream(pcr) << text;
}

// The sigma the final list of the listing gives parameter name, or -1.
double final_sigma(const std::string &out, const std::string &name) {
    const std::size_t list = out.rfind("SYMBOLIC NAMES AND FINAL VALUES");
    if (list == std::string::npos)
        return -1.0;
    const std::size_t at = out.find(" : " + name + " ", list);
    if (at == std::string::npos)
        return -1.0;
    const std::size_t pm = out.find("+/-", at);
    return pm == std::string::npos ? -1.0 : std::stod(out.substr(pm + 3, 20));
}

} // namespace

// A member of a dependent set held out of the cycle's solution takes no shift, and the
// sigma of 0 it is listed with is no result: each cycle that holds it names it, beside the
// set, and the final list of refined parameters and the summary, whose tables print that
// sigma, say which were held in the last cycle.
// On time of flight DIFC scales every d-spacing as the cells do, so DIFC beside the cells
// of every phase is free along t = DIFC d; with one cell fixed it refines, and is named
// nowhere. On LaB6 the scale beside both occupancies, and Bover beside both B, are two
// sets, each with a member held.
TEST(Convergence_Run, AParameterHeldFromADependentSetIsNamedAsHeld) {
    const fs::path nac = fs::path(LATKERN_TEST_DATA) / "engine" / "nac_tof.pcr";
    const fs::path nac_data = fs::path(LATKERN_TEST_DATA) / "data_files" / "PG3_22048.xye";
    const std::string calibration = "    -8.518    0.00 22600.248    0.00    -0.901    0.00";
    struct Case {
        const char *name;
        const char *held; // nullptr: nothing held, the calibration refines
        const char *refined;
    };
    const Case cases[] = {
        {"time of flight, Zero, DIFC, DIFA and both cells", "Dtt1_pat1", nullptr},
        {"time of flight, Zero, DIFC, DIFA and the first cell", nullptr, "Dtt1_pat1"},
        {"constant wavelength, scale and every occupancy", "Occ_O3_ph1", nullptr},
        {"time of flight, scale, Bover and every occupancy and B", "Occ_B_ph1 Bover_ph1_pat1",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        std::string code;
        if (std::string(c.name).find("Bover") != std::string::npos) {
            code = "lab6tof";
            for (const char *f : {"lab6tof.pcr", "PG3_17541.xye"})
                fs::copy_file(Convergence_Examples / "lab6tof" / f, dir.path() / f);
            const std::string fixed = "   0.00     0.00     0.00     0.00     0.00";
            edit_control_file(
                dir.path() / "lab6tof.pcr",
                {{"      10    !Number", "      15    !Number"},
                 {fixed, "   0.00     0.00     0.00   131.00   111.00"},
                 {fixed, "   0.00     0.00     0.00   141.00   121.00"},
                 {"    71.00000     0.00     0.00", "    71.00000     0.00   151.00"}});
        } else if (std::string(c.name).rfind("time of flight", 0) == 0) {
            code = "nac_tof";
            fs::copy_file(nac, dir.path() / "nac_tof.pcr");
            fs::copy_file(nac_data, dir.path() / "PG3_22048.xye");
            if (c.held)
                edit_control_file(
                    dir.path() / "nac_tof.pcr",
                    {{"      18    !Number", "      21    !Number"},
                     {calibration, "    -8.518  191.00 22600.248  201.00    -0.901  211.00"}});
            else
                edit_control_file(
                    dir.path() / "nac_tof.pcr",
                    {{"      18    !Number", "      20    !Number"},
                     {calibration, "    -8.518  101.00 22600.248  191.00    -0.901  201.00"},
                     {"  101.00000  101.00000  101.00000", "    0.00000    0.00000    0.00000"}});
        } else {
            code = "pbso4n";
            for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
                fs::copy_file(Convergence_Examples / "pbso4n" / f, dir.path() / f);
            refine_every_occupancy(dir.path() / "pbso4n.pcr");
        }
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::string out = convergence_text_of(dir.path() / (code + ".out"));
        const std::string sum = convergence_text_of(dir.path() / (code + ".sum"));
        if (!c.held) {
            EXPECT_EQ(out.find("Held"), std::string::npos);
            EXPECT_EQ(r.out.find("Held"), std::string::npos);
            EXPECT_EQ(sum.find("Held"), std::string::npos);
            EXPECT_GT(final_sigma(out, c.refined), 0.0) << out;
            continue;
        }
        const std::string cycle =
            std::string(" ==> Held this cycle (no shift, no standard deviation): ") + c.held + "\n";
        EXPECT_NE(r.out.find(cycle), std::string::npos) << r.out;
        // Each under the line of the set it belongs to.
        std::size_t held_lines = 0;
        for (std::size_t at = out.find(cycle); at != std::string::npos;
             at = out.find(cycle, at + 1), ++held_lines) {
            const std::size_t start = out.rfind('\n', at - 1);
            ASSERT_NE(start, std::string::npos);
            EXPECT_EQ(out.compare(out.rfind('\n', start - 1) + 1, 35,
                                  " ==> Linearly dependent parameters:"),
                      0);
        }
        EXPECT_GT(held_lines, 0u);
        const std::string last =
            std::string(" ==> Held in the last cycle as linearly dependent (its sigma is not "
                        "determined): ") +
            c.held + "\n";
        EXPECT_NE(out.find(last), std::string::npos);
        // In the summary once, before the tables of the phases that list the sigma of 0.
        const std::size_t in_sum = sum.find(last);
        EXPECT_NE(in_sum, std::string::npos) << sum;
        EXPECT_EQ(sum.find(last, in_sum + 1), std::string::npos);
        EXPECT_LT(in_sum, sum.find(" => Phase No.  1"));
        std::istringstream names(c.held);
        for (std::string name; names >> name;)
            EXPECT_EQ(final_sigma(out, name), 0.0) << name;
    }
}

namespace {

// The lines of text, each with its newline cut.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// Count of the lines of text that hold part.
int lines_holding(const std::vector<std::string> &lines, const std::string &part) {
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string &l) {
        return l.find(part) != std::string::npos;
    }));
}

} // namespace

// A dependence the model makes exact (a phase's scale beside every occupancy of it, Bover
// beside every B) leaves its pivot at the rounding of single-precision derivatives, of
// either sign and cycle by cycle from 1e-9 to 5e-8: each cycle that solves the equations
// names every such set by itself, whole, and holds one member of each. Missed in a cycle,
// the set was solved free along the direction the data do not see; a missed pivot also
// tied two sets into one, or cut one short, and held a single member for both.
TEST(Convergence_Run, AnExactDependenceIsHeldInEveryCycle) {
    struct Case {
        const char *name;
        const char *code;
        std::vector<const char *> sets; // the set lines' names, one line each
        const char *held;
    };
    const char *pbso4 = "Scale_ph1_pat1 Occ_Pb_ph1 Occ_S_ph1 Occ_O1_ph1 Occ_O2_ph1 Occ_O3_ph1";
    const Case cases[] = {
        {"neutron constant wavelength, scale and every occupancy", "pbso4n", {pbso4}, "Occ_O3_ph1"},
        {"X-ray K-alpha doublet, scale and every occupancy", "pbso4x", {pbso4}, "Occ_O3_ph1"},
        {"time of flight, two phases, each scale and every occupancy",
         "nac_tof",
         {"Scale_ph1_pat1 Occ_Ca1_ph1 Occ_Al1_ph1 Occ_Na1_ph1 Occ_F1_ph1 Occ_F2_ph1 Occ_F3_ph1",
          "Scale_ph2_pat1 Occ_Ca_ph2 Occ_F_ph2"},
         "Occ_F3_ph1 Occ_F_ph2"},
        {"time of flight, scale beside every occupancy and Bover beside every B",
         "lab6tof",
         {"Scale_ph1_pat1 Occ_La_ph1 Occ_B_ph1", "Biso_La_ph1 Biso_B_ph1 Bover_ph1_pat1"},
         "Occ_B_ph1 Bover_ph1_pat1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        lkrn_test::Scratch_Dir dir;
        const std::string code = c.code;
        const fs::path pcr = dir.path() / (code + ".pcr");
        if (code == "nac_tof") {
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "engine" / "nac_tof.pcr", pcr);
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "data_files" / "PG3_22048.xye",
                          dir.path() / "PG3_22048.xye");
            std::vector<std::pair<std::string, std::string>> edits = {
                {"      18    !Number", "      26    !Number"}};
            int occupancy = 191;
            for (const char *biso : {"131.00", "141.00", "151.00", "161.00", "171.00", "181.00"}) {
                edits.push_back({std::string(biso) + "      0.00",
                                 std::string(biso) + "    " + std::to_string(occupancy) + ".00"});
                occupancy += 10;
            }
            for (int i = 0; i < 2; ++i, occupancy += 10)
                edits.push_back(
                    {"     0.00     0.00     0.00      0.00",
                     "     0.00     0.00     0.00    " + std::to_string(occupancy) + ".00"});
            edit_control_file(pcr, edits);
        } else if (code == "lab6tof") {
            for (const char *f : {"lab6tof.pcr", "PG3_17541.xye"})
                fs::copy_file(Convergence_Examples / "lab6tof" / f, dir.path() / f);
            const std::string fixed = "   0.00     0.00     0.00     0.00     0.00";
            edit_control_file(
                pcr, {{"      10    !Number", "      15    !Number"},
                      {fixed, "   0.00     0.00     0.00   131.00   111.00"},
                      {fixed, "   0.00     0.00     0.00   141.00   121.00"},
                      {"    71.00000     0.00     0.00", "    71.00000     0.00   151.00"}});
        } else {
            for (const fs::path &f : fs::directory_iterator(Convergence_Examples / code))
                fs::copy_file(f, dir.path() / f.filename());
            refine_every_occupancy(pcr);
        }
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {code}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        const std::vector<std::string> out =
            lines_of(convergence_text_of(dir.path() / (code + ".out")));
        const std::string set_head = " ==> Linearly dependent parameters: ";
        const std::string held = " ==> Held this cycle (no shift, no standard deviation): ";
        // The sets of each solve, in their order, then the held line.
        std::vector<std::string> group;
        for (const char *s : c.sets)
            group.push_back(set_head + s);
        group.push_back(held + c.held);
        int solves = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i].rfind(set_head, 0) != 0 && out[i].rfind(held, 0) != 0)
                continue;
            ASSERT_LE(i + group.size(), out.size());
            EXPECT_EQ(std::vector<std::string>(out.begin() + static_cast<std::ptrdiff_t>(i),
                                               out.begin() +
                                                   static_cast<std::ptrdiff_t>(i + group.size())),
                      group);
            i += group.size() - 1;
            ++solves;
        }
        // A cycle that halves the step of the one before solves nothing.
        EXPECT_EQ(solves, lines_holding(out, " => CYCLE No.:") -
                              lines_holding(out, "the shifts of the cycle before halved"));
    }
}

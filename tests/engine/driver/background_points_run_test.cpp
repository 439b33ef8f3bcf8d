// kstr run as a process on a pattern without peaks whose background-point heights are
// refined from a flat start: the background is linear in its heights, so the refined
// heights must be numpy's weighted least-squares heights, and the calculated profile
// of the .prf the interpolation through them at every point, the flat ends included.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;

namespace {

// Builds the control file text around the background points: fixed text before and after, with
// nba, the rows from pos and the refined count filled in. The caller keeps the absolute value of
// nba equal to pos.size(), since nba goes into the header as given while the rows come from pos.
// The phase has scale 0 and its refinement codes are 0, so the heights are the only free
// parameters.
std::string points_pcr(int nba, const std::vector<float> &pos) {
    std::ostringstream s;
    s << "Background points refined on a pattern without peaks\n"
         "NPATT      1       1\n"
         "W_PAT   1.000\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n"
         "   1   0   0   0   0   0   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n"
         "   0   7 "
      << nba
      << "   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1\n"
         "!File names of data(patterns) files\n"
         "flat.dat\n"
         "!Mat Pcr NLI Rpa Sym Sho\n"
         "   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   3  12   0   0   0  !-> Patt#: 1\n"
         "! Lambda1  Lambda2    Ratio    Bkpos    Wdt    Cthm     muR   AsyLim   Rpolarz  "
         "2nd-muR -> Patt# 1\n"
         " 1.540500 1.544300  0.50000   40.000 12.0000  0.4286  0.0000  180.00    0.0000  "
         "0.0000\n"
         "!NCY  Eps  R_at  R_an  R_pr  R_gl\n"
         " 20  0.01  1.00  1.00  1.00  1.00\n"
         "!     Thmin       Step       Thmax    PSD    Sent0  -> Patt#: 1\n"
         "    10.0000   0.050000    60.0000   0.000   0.000\n"
         "!2Theta/TOF/E(Kev)   Background  for Pattern#  1\n";
    for (std::size_t k = 0; k < pos.size(); ++k) {
        char line[64];
        // The heights start flat at 1000. The code is ten times the parameter number plus 1: k = 0
        // gives 11.00 for parameter 1 and k = 5 gives 61.00 for parameter 6, so no two heights
        // share a parameter.
        std::snprintf(line, sizeof line, "  %14.4f %14.4f %12.2f\n", pos[k], 1000.0,
                      10.0 * double(k + 1) + 1.0);
        s << line;
    }
    // The excluded region from 62 to 65 lies past Thmax = 60 and takes no point out of the
    // pattern. The refined count must match the codes written above, one per position.
    s << "! Excluded regions (LowT  HighT) for Pattern#  1\n"
         "       62.00       65.00\n"
         "      "
      << pos.size()
      << "    !Number of refined parameters\n"
         "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE ->Patt# 1\n"
         "  0.00000    0.0  0.00000    0.0  0.00000    0.0 1.540500    0.00   0\n"
         "!-------------------------------------------------------------------------------\n"
         "PbSO4\n"
         "!Nat Dis Ang Jbt Isy Str Furth        ATZ     Nvk More\n"
         "   1   0   0   0   0   0   0       1213.0400   0   0\n"
         "!Contributions (0/1) of this phase to the  1 patterns\n"
         " 1\n"
         "!Irf Npr Jtyp  Nsp_Ref Ph_Shift for Pattern#  1\n"
         "   0   7    0      0      0\n"
         "! Pr1    Pr2    Pr3   Brind.   Rmua   Rmub   Rmuc     for Pattern#  1\n"
         "  0.000  0.000  1.000  1.000  0.000  0.000  0.000\n"
         "P n m a                  <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
         "Pb     Pb      0.18812  0.25000  0.16779  0.87274   0.50000   0   0   0    0\n"
         "                  0.00     0.00     0.00     0.00      0.00\n"
         "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
         "  0.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
         "!       U         V          W           X          Y        GauSiz   LorSiz "
         "Size-Model\n"
         "   0.001109  -0.001109   0.003062   0.141789   0.000100   0.000055   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
         "   8.482281   5.399777   6.961757  90.000000  90.000000  90.000000\n"
         "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02953  0.02953\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
         "      10.000      60.000       1\n";
    return s.str();
}

// Reads the heights back from the control file, which the run rewrites with its refined values.
// The result is shorter than n, or empty, when the header or some rows are missing, so callers
// check the size before indexing.
std::vector<float> refined_heights(const fs::path &pcr, std::size_t n) {
    std::ifstream in(pcr);
    std::string line;
    // The empty loop stops with the header line already consumed, so the next getline yields the
    // first point. Only the start of the line is compared; the text after it may vary.
    while (std::getline(in, line) && line.rfind("!2Theta/TOF/E(Kev)", 0) != 0) {
    }
    std::vector<float> h;
    for (std::size_t k = 0; k < n && std::getline(in, line); ++k) {
        std::istringstream s(line);
        float x = 0.0f, y = 0.0f;
        s >> x >> y;
        h.push_back(y);
    }
    return h;
}

} // namespace

// Points past either end of the pattern were refined with the derivative of the sloped
// interval next to them while the background there is flat, and the point at Thmax kept
// the background of the start: the heights stopped short of the least-squares ones by
// up to 0.3 counts and the last point of the .prf showed the start height (1000 for 1399).
TEST(Background_Points_Run, RefinedHeightsAreTheLeastSquaresHeights) {
    if (!lkrn_test::references_installed("numpy", fs::current_path()))
        GTEST_SKIP() << "numpy is not installed";
    // The pattern runs from 10 to 60. In the first two cases the points span 20 to 50, leaving
    // flat stretches on both sides. In the third, the last height sits at 70, where there is no
    // data: on a straight line from 40 to 70 the background at 60 is 1/3 of the height at 40 plus
    // 2/3 of the one at 70, so the data still determine it.
    const struct {
        const char *what;
        int nba;
        std::vector<float> pos;
    } cases[] = {
        {"flat at both ends", 6, {20.0f, 25.0f, 30.0f, 40.0f, 45.0f, 50.0f}},
        {"spline points, refined", -6, {20.0f, 25.0f, 30.0f, 40.0f, 45.0f, 50.0f}},
        {"first at Thmin, last beyond Thmax", 4, {10.0f, 25.0f, 40.0f, 70.0f}},
        {"first before Thmin, last at Thmax", 5, {5.0f, 22.0f, 33.0f, 47.0f, 60.0f}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        lkrn_test::Scratch_Dir dir;
        // Makes the pattern before the run needs it. The script is not told the positions here,
        // only the file to write.
        ASSERT_EQ(lkrn_test::run_fixture_script("background_points_lsq.py", {"data", "flat.dat"},
                                                dir.path())
                      .status,
                  0);
        // The temporary stream is destroyed at the end of the statement, so the file is flushed
        // and closed before the process opens it.
        std::ofstream(dir.path() / "flat.pcr") << points_pcr(c.nba, c.pos);
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"flat"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.out;
        std::vector<std::string> args{"check"};
        for (float p : c.pos)
            args.push_back(std::to_string(p));
        // The "--" ends the list of positions, whose length differs between cases. This call has
        // to follow the run, as it reads the .prf and the rewritten control file.
        args.insert(args.end(), {"--", "flat.pcr", "flat.prf"});
        const lkrn_test::Process_Result ref =
            lkrn_test::run_fixture_script("background_points_lsq.py", args, dir.path());
        ASSERT_EQ(ref.status, 0) << ref.out;
        // The output is read in order from one stream: one height per position, then the deviation
        // of the profile.
        std::istringstream s(ref.out);
        const std::vector<float> h = refined_heights(dir.path() / "flat.pcr", c.pos.size());
        ASSERT_EQ(h.size(), c.pos.size());
        for (std::size_t k = 0; k < c.pos.size(); ++k) {
            float expected = 0.0f;
            s >> expected;
            EXPECT_NEAR(h[k], expected, 0.01f) << "height " << k + 1;
        }
        // Starts above the 0.02 limit, so an output that ends before this number fails the check
        // instead of passing it.
        float profile_deviation = 1.0f;
        s >> profile_deviation;
        EXPECT_LE(profile_deviation, 0.02f); // the .prf has two decimals
    }
}

// Points out of order were interpolated through the wrong heights without a word; the run
// now stops on reading them, naming the point and its line of the control file.
TEST(Background_Points_Run, PointsOutOfOrderAreRefusedNamingTheLine) {
    const struct {
        int nba;
        std::vector<float> pos;
        const char *words;
        int line;
    } cases[] = {
        {6,
         {20.0f, 30.0f, 25.0f, 40.0f, 45.0f, 50.0f},
         "point   3 at     25.0000 comes after     30.0000",
         23},
        {-6,
         {20.0f, 25.0f, 30.0f, 40.0f, 45.0f, 15.0f},
         "point   6 at     15.0000 comes after     45.0000",
         26},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        lkrn_test::Scratch_Dir dir;
        std::ofstream(dir.path() / "flat.pcr") << points_pcr(c.nba, c.pos);
        // An empty data file is enough, because the run is expected to stop while reading the
        // control file.
        std::ofstream(dir.path() / "flat.dat") << "";
        const lkrn_test::Process_Result r = lkrn_test::run_process(KSTR_PATH, {"flat"}, dir.path());
        EXPECT_NE(r.status, 0);
        // The blanks in this message and the next are matched literally, so a change of field
        // width in the program's output fails the test too.
        EXPECT_NE(r.out.find(std::string("Background points of pattern#  1 are not in increasing "
                                         "order: ") +
                             c.words),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find("input file at line:     " + std::to_string(c.line) + " !"),
                  std::string::npos)
            << r.out;
    }
}

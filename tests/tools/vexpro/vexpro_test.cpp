// vexpro as a process: file names, the satellite file, the search on synthetic satellites
// (scripts/fixtures/make_vexpro_satellites.py) and the result file.
#include <cmath>
#include <filesystem>

#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"

namespace fs = std::filesystem;
using lkrn_test::read_file;
using lkrn_test::write_file;

namespace {

#ifdef VEXPRO_PATH

lkrn_test::Process_Result vexpro(const std::vector<std::string> &args, const std::string &in = {}) {
    return lkrn_test::run_process(VEXPRO_PATH, args, fs::current_path(), in);
}

bool has(const std::string &text, const std::string &what) {
    return text.find(what) != std::string::npos;
}

int count(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
        ++n;
    return n;
}

std::string fixture(const std::string &name) {
    return read_file(fs::path(LATKERN_TEST_DATA) / "vexpro" / name);
}

// The k-vectors of the list of best solutions, in order.
std::vector<std::array<float, 4>> best_list(const std::string &kup) {
    std::vector<std::array<float, 4>> out;
    const std::string head = "       Kx          Ky          Kz         R-factor \n";
    std::size_t p = kup.find(head);
    if (p == std::string::npos)
        return out;
    std::istringstream in(kup.substr(p + head.size()));
    for (std::string line; std::getline(in, line) && !line.empty();) {
        std::istringstream v(line);
        std::array<float, 4> r{};
        v >> r[0] >> r[1] >> r[2] >> r[3];
        out.push_back(r);
    }
    return out;
}

constexpr const char *Cell = "CELL 5.1 6.3 7.4 90 90 90\n";

TEST(VexproProgram, FileNames) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::vector<std::string> args;
        std::string input, sat, kup;
    };
    fs::create_directory("run.b");
    const std::vector<Case> cases{
        {{"mnse"}, "", "mnse.sat", "mnse.kup"},
        {{"mnse.dat"}, "", "mnse.dat", "mnse.kup"},
        {{"run.b/mnse"}, "", "run.b/mnse.sat", "run.b/mnse.kup"},
        {{"run.b/mnse.v2.sat"}, "", "run.b/mnse.v2.sat", "run.b/mnse.v2.kup"},
        {{}, "\n\n", "vexpro.sat", "vexpro.kup"},
        {{}, "a.txt\nb.out\n", "a.txt", "b.out"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sat);
        const auto r = vexpro(c.args, c.input);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(has(r.out, " => Warning! ... File: " + c.sat + ", not found! \n"));
        EXPECT_TRUE(has(r.out, "not found! \n => Some errors have been found \n\n => Press <enter> "
                               "to finish "))
            << r.out;
        EXPECT_FALSE(has(r.out, "CPU-Time"));
        ASSERT_TRUE(fs::exists(c.kup));
        EXPECT_EQ(fs::file_size(c.kup), 0u);
    }
}

TEST(VexproReader, HeaderOfTheTwoThetaExample) {
    lkrn_test::Scratch_Dir dir;
    write_file("ex.sat", std::string("title three satellites\n") + "cell 5.1 5.1 8.0 90 90 120\n" +
                             "spgr R -3 m\nnsol 100\n2THETA_LIST 3\n 40.2 1200 30\n 31.5 800 "
                             "30\n 20.1 500 30\nK_COMMENSURATE\n");
    const auto r = vexpro({"ex"});
    const std::string kup = read_file("ex.kup");
    // 2 sin(10.05 deg) = 0.349018, window 0.3 (pi/180) cos(10.05 deg) = 0.0051556.
    for (const std::string s :
         {" => Title: THREE SATELLITES", " => NO. of observations:    3\n",
          " => Angular tolerance (degrees 2theta):  0.3000\n",
          " => Cell parameters\n              a=    5.1000    b=    5.1000      c=    8.0000\n"
          "          alpha=   90.0000 beta=   90.0000  gamma=  120.0000\n"
          "     Wavelength= 1.00000\n\n => Number of solutions to be retained: **\n",
          "     2*Theta      Dstar      Error(Dstar)\n"
          "      20.100     0.3490     0.0052    1\n"
          "      31.500     0.5429     0.0050    2\n"
          "      40.200     0.6873     0.0049    3\n",
          " => Lattice =  2 => Harmonic index =  0\n => Rhombohedral lattice on hexagonal "
          "indices\n"})
        EXPECT_TRUE(has(kup, s)) << s << "\n" << kup;
    EXPECT_FALSE(has(kup, "Propagation vector to be searched"));
    EXPECT_TRUE(has(r.out, " => The expected maximum R-factor for a solution is: "));
    EXPECT_TRUE(has(kup, "\n => List of the best ** solutions for  3 satellites\n") ||
                has(kup, "No solution"));
}

TEST(VexproReader, KeywordsAndErrors) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string text;
        std::string shown; // on the console, or in the result file when it starts with "kup:"
        int line = 0;      // of the file, named on the console with an error
    };
    const std::string list = "D_LIST 2\n4.0\n2.0\n";
    std::string many = "D*_LIST 85\n";
    for (int i = 0; i < 85; ++i)
        many += std::to_string(0.2 + 0.01 * i) + "\n";
    const std::vector<Case> cases{
        {list, " => No unit cell parameters have been provided!"},
        {Cell, " => No list of satellite peak positions has been provided!"},
        {std::string(Cell) + "K_RANGE 0 1 0 1\n" + list,
         " => Error reading the k-vectors range values", 2},
        {std::string(Cell) + "K_DIV 10 10\n" + list,
         " => Error reading number of divisions of k-vector ranges", 2},
        // A fraction reads its numerator and ends the read, the limits after it left at zero.
        {std::string(Cell) + "K_RANGE 0 1/2 0 1/2 0 1/2\n" + list,
         " => Error reading the k-vectors range values", 2},
        {std::string(Cell) + "HARMONIC two\n" + list, " => Error reading the HARMONIC value", 2},
        {"CELL 5 5\n" + list, " => Error reading the cell parameters", 1},
        {std::string(Cell) + "TOF_LIST many\n",
         " => Error reading the number of observation in TOF_LIST", 2},
        {std::string(Cell) + "D_LIST 3\n4.0\n2.0\n",
         " => Error reading the satellite list: 3 values announced, 2 lines follow", 2},
        {std::string(Cell) + "D_LIST 2\n4.0\npeak\n", " => Error reading the satellite list", 4},
        // Counts and values that would size the tables or the grid past any need, or that
        // have no d*: refused at their line before anything is sized.
        {std::string(Cell) + "NSOL 2000000000\n" + list,
         " => Error reading the NSOL value: at most 6000 solutions are kept", 2},
        {std::string(Cell) + "K_DIV 100000 100000 100000\n" + list,
         " => Error reading number of divisions of k-vector ranges: a grid of more than "
         "2147483647 points",
         2},
        {std::string(Cell) + "D*_LIST 2000000000\n0.3\n",
         " => Error reading the satellite list: 2000000000 values announced, 1 lines follow", 2},
        {"CELL nan 5 5 90 90 90\n" + list, " => Error reading the cell parameters", 1},
        {"CELL 5 5 5 90 90 180\n" + list, " => Error reading the cell parameters", 1},
        {"CELL 1e40 5 5 90 90 90\n" + list, " => Error reading the cell parameters", 1},
        {std::string(Cell) + "D_LIST 2\n4.0\n0\n", " => Error reading the satellite list", 2},
        {std::string(Cell) + "D_LIST 2\n4.0\ninf\n", " => Error reading the satellite list", 4},
        {std::string(Cell) + "CWTOL 1.54 nan\n" + list, " => Error reading the CWTOL values", 2},
        // Windows that would hold nothing: a negative tolerance, a 2theta past 180 degrees.
        {std::string(Cell) + "CWTOL 1.54 -0.1\n" + list, " => Error reading the CWTOL values", 2},
        {std::string(Cell) + "TOFTOL 6000 -5\n" + list, " => Error reading the TOFTOL values", 2},
        {std::string(Cell) + "CWTOL 1.54 0.1\n2THETA_LIST 2\n40\n200\n",
         " => Error reading the satellite list", 3},
        {std::string(Cell) + "CWTOL 1.54 0.1\n2THETA_LIST 2\n200\n40\n",
         " => Error reading the satellite list", 3},
        {std::string(Cell) + "CWTOL 1.54056\nK_COMMENSURATE\n" + list,
         "kup:     Wavelength= 1.54056"},
        {std::string(Cell) + "CWTOL 1.54056\nK_COMMENSURATE\n" + list,
         "kup: => Angular tolerance (degrees 2theta):  0.3000"},
        {std::string(Cell) + "CWTOL 2.4 0.2\nTOFTOL 6000\nK_COMMENSURATE\n" + list,
         "kup: => TOF tolerance (micro-seconds):     20.0000"},
        {std::string(Cell) + "SPGR -P 1\nSPGR p 63/m m c\nSPGR -F\nK_COMMENSURATE\n" + list,
         "kup: => Primitive lattice"},
        // d 4.0 then 2.0 keeps its order: d* 0.25, then 0.5.
        {std::string(Cell) + "K_COMMENSURATE\n" + list,
         "kup:      14.362     0.2500     0.0052    1\n      28.955     0.5000     0.0051    2"},
        {std::string(Cell) + "K_COMMENSURATE\nD_LIST 2\n2.0\n4.0\n",
         "kup:      14.362     0.2500     0.0052    1"},
        {std::string(Cell) + "K_COMMENSURATE\n" + many, "kup: => NO. of observations:   85"},
        {std::string(Cell) + "K_COMMENSURATE\nQ_LIST 0\n",
         "kup: => The expected maximum R-factor for a solution is:     0.0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file("k.sat", c.text);
        const auto r = vexpro({"k"});
        const std::string kup = read_file("k.kup");
        if (c.shown.rfind("kup:", 0) == 0) {
            EXPECT_TRUE(has(kup, c.shown.substr(4))) << kup;
        } else {
            const std::string where = c.line > 0 ? ", line " + std::to_string(c.line) : "";
            EXPECT_TRUE(has(r.out, " => k.sat" + where + ": " + c.shown.substr(4) +
                                       "\n => Some errors have been found \n"))
                << r.out;
            EXPECT_EQ(count(r.out, c.shown.substr(4)), 1) << r.out;
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(kup.empty());
            EXPECT_EQ(read_file("k.sat"), c.text);
        }
    }
}

TEST(VexproSearch, MnOIsIndexedBySpecialVectorEight) {
    lkrn_test::Scratch_Dir dir;
    write_file("mno.sat", fixture("mno.sat"));
    const auto r = vexpro({"mno"});
    const std::string kup = read_file("mno.kup");
    EXPECT_TRUE(has(r.out, " => Testing 90 internal k-vectors\n"));
    EXPECT_TRUE(has(kup, "     Solution:        1   k =( 0.5000 0.5000 0.5000)    R-Factor: "))
        << kup;
    EXPECT_TRUE(has(kup, " => Special k-vector solutions found! \n"));
    EXPECT_TRUE(has(kup, "    Try these solutions before others with better R-factors!\n"));
    EXPECT_TRUE(has(kup, "\n => A probable solution is the special kvector ks =(  0.5000  0.5000  "
                         "0.5000)\n => The corresponding R-factor is: "));
    const auto best = best_list(kup);
    ASSERT_FALSE(best.empty());
    EXPECT_LT(best[0][3], 0.01f);
    const std::size_t p = kup.find(" => The corresponding R-factor is: ");
    EXPECT_LT(std::stof(kup.substr(p + 35, 12)), 0.01f);
    EXPECT_TRUE(has(kup, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:"));
    EXPECT_TRUE(has(kup, "                  Total CPU-Time "));
}

TEST(VexproSearch, GridFindsAnIncommensurateVector) {
    lkrn_test::Scratch_Dir dir;
    write_file("o.sat", fixture("ortho.sat"));
    const auto r = vexpro({"o"});
    const std::string kup = read_file("o.kup");
    EXPECT_TRUE(has(r.out, " => End special k-vectors test ... continuing with general k-vectors"));
    EXPECT_TRUE(has(kup,
                    "\n =>  Total number of points in the grid :        2541\n\n"
                    "     I from    0 to       10  for (Kxmin, Kxmax) = (  0.1000  0.1500)\n"
                    "     J from    0 to       10  for (Kymin, Kymax) = (  0.0000  0.0500)\n"
                    "     K from    0 to       20  for (Kzmin, Kzmax) = (  0.2500  0.3500)\n"));
    const auto best = best_list(kup);
    ASSERT_FALSE(best.empty()) << kup;
    EXPECT_LE(std::fabs(best[0][0] - 0.1237f), 0.005f);
    EXPECT_LE(std::fabs(best[0][1] - 0.0f), 0.005f);
    EXPECT_LE(std::fabs(best[0][2] - 0.3f), 0.005f);
    EXPECT_TRUE(has(kup, " =>  Best R-factor:"));
    // Eight satellite lines, one per observation.
    const std::size_t p = kup.find(
        "     ------------------------------------------------------------------------- \n");
    ASSERT_NE(p, std::string::npos);
    std::istringstream in(kup.substr(p));
    std::string line;
    std::getline(in, line);
    int n = 0;
    while (std::getline(in, line) && !line.empty())
        ++n;
    EXPECT_EQ(n, 8);
}

TEST(VexproSearch, CommensurateOnlyWithoutSpecialSolution) {
    lkrn_test::Scratch_Dir dir;
    write_file("c.sat", fixture("ortho_commensurate.sat"));
    const auto r = vexpro({"c"});
    const std::string a = " => No solutions found! for commensurate special k-vectors\n";
    const std::string b = "    Remove the keyword K_COMMENSURATE in the input file and give "
                          "k_range & k_ndiv!\n";
    EXPECT_TRUE(has(r.out, a + b));
    const std::string kup = read_file("c.kup");
    const std::size_t p = kup.find(a + b);
    ASSERT_NE(p, std::string::npos);
    EXPECT_EQ(kup.substr(p + a.size() + b.size(), 35), "\n                  Total CPU-Time \n");
    EXPECT_FALSE(has(kup, "Solution"));
}

// A grid that is not searched as written says so on the console and in the .kup, naming the
// file and the line: a reversed range or a range without divisions is its minimum only, and
// a file without K_RANGE or K_DIV gets the default of what it lacks (a grid of 8 million
// points without both). Points counted by hand: (divisions + 1) for each axis with a range.
TEST(VexproSearch, GridsNotSearchedAsWrittenAreNamed) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string grid;
        std::vector<std::string> notes;
        int points;
    };
    const std::vector<Case> cases{
        {"K_RANGE 0 1 0 1 0 1\nK_DIV 0 0 0\n",
         {" => g.sat, line 3: 0 divisions of the range of kx: only kx =  0.0000 is searched",
          " => g.sat, line 3: 0 divisions of the range of ky: only ky =  0.0000 is searched",
          " => g.sat, line 3: 0 divisions of the range of kz: only kz =  0.0000 is searched"},
         1},
        {"K_RANGE 0.5 0 0 1 0.3 0.3\nK_DIV 2 2 -4\n",
         {" => g.sat, line 2: the range of kx is reversed (kxmax below kxmin): only kx =  0.5000 "
          "is searched"},
         3},
        // The note gives the grid searched: the default of what is missing, the rest as given.
        {"K_RANGE 0 0 0 0 0 0\n",
         {" => No K_DIV in g.sat: the default grid is searched (K_RANGE 0 0 0 0 0 0, K_DIV 200 200 "
          "200)"},
         1},
        {"K_RANGE 0.25,0.5, 0 0  0.5 0.5\n",
         {" => No K_DIV in g.sat: the default grid is searched (K_RANGE 0.25 0.5 0 0 0.5 0.5, "
          "K_DIV "
          "200 200 200)"},
         201},
        {"K_DIV 4 4 4\n",
         {" => No K_RANGE in g.sat: the default grid is searched (K_RANGE 0 1 0 1 0 1, K_DIV 4 4 "
          "4)"},
         125},
        {"K_DIV 3 1 0\n",
         {" => g.sat, line 2: 0 divisions of the range of kz: only kz =  0.0000 is searched",
          " => No K_RANGE in g.sat: the default grid is searched (K_RANGE 0 1 0 1 0 1, K_DIV 3 1 "
          "0)"},
         8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.grid);
        write_file("g.sat", std::string(Cell) + c.grid + "D*_LIST 0\n");
        const auto r = vexpro({"g"});
        EXPECT_EQ(r.status, 0) << r.out;
        const std::string kup = read_file("g.kup");
        for (const std::string &note : c.notes) {
            EXPECT_TRUE(has(r.out, note + "\n")) << r.out;
            EXPECT_TRUE(has(kup, note + "\n")) << kup;
        }
        EXPECT_TRUE(has(kup, " =>  Total number of points in the grid :" +
                                 std::string(12 - std::to_string(c.points).size(), ' ') +
                                 std::to_string(c.points) + "\n"))
            << kup;
    }
}

TEST(VexproSearch, HexagonalSatelliteBeyondTheParentBound) {
    lkrn_test::Scratch_Dir dir;
    write_file("h.sat", fixture("hexa.sat"));
    vexpro({"h"});
    const std::string kup = read_file("h.kup");
    // The last satellite (0,0,11.5) has d* S = 11.5/c: its parent needs l = 12 > S c.
    const std::size_t p = kup.find(" => Calculated H,K,L(MAX) =");
    ASSERT_NE(p, std::string::npos);
    EXPECT_GE(std::stoi(kup.substr(p + 33, 3)), 12);
    EXPECT_TRUE(has(kup, "   k =( 0.0000 0.0000 0.5000)    R-Factor:   0.00")) << kup;
    EXPECT_TRUE(has(kup, "ks =(  0.0000  0.0000  0.5000)"));
}

// Satellites in the order they were picked (scripts/fixtures/make_vexpro_satellites.py):
// the largest stands inside the list, and its parent lies beyond what the last one needs.
// Each list kind, cell, centring and harmonic finds its own k with every satellite indexed.
TEST(VexproSearch, LargestSatelliteInsideAPickedListIsIndexed) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *file, *k;
    };
    for (const Case &c : {Case{"picked_dstar", "(  0.0000  0.2700  0.0000)"},
                          Case{"picked_2theta", "(  0.2000  0.0000  0.3000)"},
                          Case{"picked_d", "(  0.1000  0.1000  0.0000)"},
                          Case{"picked_tof", "(  0.3333  0.3333  0.0000)"},
                          Case{"picked_triclinic", "(  0.2500  0.1000  0.4000)"}}) {
        SCOPED_TRACE(c.file);
        write_file(std::string(c.file) + ".sat", fixture(std::string(c.file) + ".sat"));
        EXPECT_EQ(vexpro({c.file}).status, 0);
        const std::string kup = read_file(std::string(c.file) + ".kup");
        const auto best = best_list(kup);
        if (best.empty()) {
            ADD_FAILURE() << kup;
            continue;
        }
        EXPECT_LT(best[0][3], 0.01f) << kup;
        EXPECT_TRUE(has(kup, " %  for propagation vector: \n"
                             "                                   k  = " +
                                 std::string(c.k)))
            << kup;
        // One satellite line per observation, the largest among them.
        const std::size_t p = kup.find("     H  K  L   n  ");
        ASSERT_NE(p, std::string::npos);
        std::istringstream in(kup.substr(p));
        std::string line;
        std::getline(in, line);
        std::getline(in, line);
        int n = 0;
        while (std::getline(in, line) && !line.empty())
            ++n;
        EXPECT_EQ(n, 6);
    }
}

// One rhombohedral lattice on its two axes (scripts/fixtures/make_vexpro_satellites.py):
// the R centring holds on hexagonal axes, a cell on rhombohedral axes is primitive, and
// each finds the T point in its own indices.
TEST(VexproSearch, RhombohedralLatticeOnEitherAxes) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *file, *lattice, *ks;
    };
    for (const Case &c :
         {Case{"r_hexagonal", " => Rhombohedral lattice on hexagonal indices\n",
               "ks =(  0.0000  0.0000  1.5000)"},
          Case{"r_rhombohedral", " => Primitive lattice\n", "ks =(  0.5000  0.5000  0.5000)"}}) {
        SCOPED_TRACE(c.file);
        write_file(std::string(c.file) + ".sat", fixture(std::string(c.file) + ".sat"));
        EXPECT_EQ(vexpro({c.file}).status, 0);
        const std::string kup = read_file(std::string(c.file) + ".kup");
        EXPECT_TRUE(has(kup, c.lattice)) << kup;
        EXPECT_TRUE(has(kup, " => A probable solution is the special kvector " + std::string(c.ks)))
            << kup;
    }
}

TEST(VexproSearch, OutputLevelsAndOrderOfEqualFactors) {
    lkrn_test::Scratch_Dir dir;
    // No satellites: every vector indexes them with R = 0.
    const std::string base = std::string(Cell) + "K_RANGE 0 1 0 1 0 1\nK_DIV 9 9 9\nD*_LIST 0\n";
    struct Case {
        std::string level, spgr;
        int special, console_grid, kup_grid;
    };
    const std::vector<Case> cases{
        {"SHORT-OUTPUT", "P", 76, 10, 10},
        {"LONG-OUTPUT", "I", 90, 1000, 1000},
        {"NO-OUTPUT", "F", 90, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        write_file("z.sat", "SPGR " + c.spgr + "\n" + c.level + "\n" + base);
        const auto r = vexpro({"z"});
        const std::string kup = read_file("z.kup");
        EXPECT_EQ(count(r.out, "     Solution:"), c.special);
        EXPECT_EQ(count(r.out, "%  S:"), c.console_grid);
        EXPECT_EQ(count(kup, "  Solution: ") - count(kup, "     Solution: "), c.kup_grid);
        // Equal factors on the grid: the last point comes first.
        const auto best = best_list(kup);
        ASSERT_EQ(best.size(), 10u);
        EXPECT_EQ(best[0], (std::array<float, 4>{1, 1, 1, 0}));
        EXPECT_EQ(best[1][1], 1.0f);
        EXPECT_NEAR(best[1][2], 8.0 / 9.0, 1e-6);
    }
    // An empty range and a zero division are one point at the minimum.
    write_file("z.sat", std::string(Cell) +
                            "K_RANGE 0.2 0.2 0 1 0.3 0.4\nK_DIV 5 0 2\nNO-OUTPUT\n" +
                            "D*_LIST 0\n");
    vexpro({"z"});
    const std::string kup = read_file("z.kup");
    EXPECT_TRUE(has(kup, " =>  Total number of points in the grid :           3\n")) << kup;
    EXPECT_EQ(best_list(kup)[0], (std::array<float, 4>{0.2f, 0, 0.4f, 0}));
}

#endif

} // namespace

namespace {

#ifdef VEXPRO_PATH

TEST(VexproSearch, AcceptedSolutionsOutsideTheOrderedList) {
    lkrn_test::Scratch_Dir dir;
    // Every special vector indexes the one satellite with R of 100 % or more, far below the
    // accepted maximum, and none enters the list (it starts at 30 %): no satellite list.
    write_file("a.sat",
               "CELL 10 10 10 90 90 90\nCWTOL 1.0 5.0\nK_COMMENSURATE\nD*_LIST 1\n0.005\n");
    const auto r = vexpro({"a"});
    const std::string kup = read_file("a.kup");
    EXPECT_TRUE(has(kup, " => List of the best 10 solutions for  1 satellites\n")) << kup;
    EXPECT_TRUE(best_list(kup).empty());
    EXPECT_FALSE(has(kup, "List of satellites"));
    EXPECT_FALSE(has(kup, "Best R-factor"));
    EXPECT_FALSE(has(kup, "probable solution"));
    EXPECT_TRUE(has(r.out, " => Press <enter> to finish "));
}

TEST(VexproSearch, HarmonicsOfFiftyThousandParents) {
    lkrn_test::Scratch_Dir dir;
    // Twice 50000 calculated satellites with the harmonics.
    write_file("b.sat", "CELL 30 30 30 90 90 90\nHARMONIC 2\nK_RANGE 0 0.5 0 0 0 0\nK_DIV 1 1 "
                        "1\nNO-OUTPUT\nD*_LIST 2\n0.3\n0.9\n");
    vexpro({"b"});
    const std::string kup = read_file("b.kup");
    EXPECT_TRUE(has(kup, " => Total number of generated parent reflections:    50000\n")) << kup;
    EXPECT_TRUE(has(kup, " =>  Total number of points in the grid :           2\n"));
    // The satellites lie below the parents that the cut kept; the harmonics were computed.
    EXPECT_TRUE(
        has(kup, " => No solution found within the given tolerance: Error <      0.3000\n"));
}

#endif

} // namespace

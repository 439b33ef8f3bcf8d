// The .sat input file and the run header of the .sup file.
#include "tests/tools/supercell/supercell_fixture.h"

namespace supercell_test {

using namespace supercell_var;

TEST_F(Supercell_Test, ObservationsGiveDstarAndTolerance) {
    Supercell_Run r =
        open_run(write("a.sat", "2theta\n1 0.1 5 1 3 2\n4 5 6 90 90 90 1.5406\n30\n"));
    input_data(r);
    // 2theta = 30 and Lambda = 1.5406 give 2 sin(15)/1.5406 = 0.33600.
    EXPECT_NEAR(r.Dstar[0], 0.33600f, 5e-6);
    // The tolerance of 0.1 degrees is on 2theta, so half of it in radians, 0.00087266, times 2
    // cos(15)/1.5406 = 1.25396 gives 0.0010943.
    EXPECT_NEAR(r.Derr[0], 0.0010943f, 5e-8);
    EXPECT_NEAR(r.R_Expected, 100 * 0.0010943f / 0.33600f, 1e-5);
    // Ten tolerances are added above the only d*: 0.33600 + 0.010943 = 0.34694.
    EXPECT_NEAR(r.Dstar_Max, 0.33600f + 10 * 0.0010943f, 1e-5);
    close_run(r);

    Supercell_Run d = open_run(write("b.sat", "d*\n1 0.004 5 2 3 2\n4 5 6 90 90 90 2.0\n0.25\n"));
    input_data(d);
    // The way back from d*: sin(theta) = 0.25 x 2.0 / 2 = 0.25, so theta = 14.4775 and 2theta =
    // 28.955.
    EXPECT_NEAR(d.Tth[0], 28.955f, 5e-4);
    // With d* input the tolerance is already in units of d* and is taken over unchanged, hence the
    // exact comparison.
    EXPECT_EQ(d.Derr[0], d.TOL);
    const std::string sup = close_run(d);
    EXPECT_NE(sup.find(" => Tolerance in 1/d=2sin(theta)/Lambda (1/angstroms):0.004000\n"),
              std::string::npos);
}

TEST_F(Supercell_Test, CommentsSkippedEmptyLineKeepsValues) {
    // The empty line is the IaMax line: no values, so the search bounds stay 0; the comment
    // between two parameter lines is skipped.
    Supercell_Run r = open_run(write("c.sat", "title\n   ! a comment, 1 2 3\n1 0.1 5 1 3 0\n"
                                              "4,5,6,90,90,90,1.5406\n30 17\n\n"));
    input_data(r);
    EXPECT_EQ(r.NOBS, 1);
    EXPECT_EQ(r.Kvt, 0);
    // Commas separate the values of a line as well as blanks do.
    EXPECT_FLOAT_EQ(r.Cell_Par[2], 6.0f);
    EXPECT_FLOAT_EQ(r.Lambda, 1.5406f);
    // The 17 behind the angle neither replaces it nor counts as a second observation.
    EXPECT_FLOAT_EQ(r.Tth[0], 30.0f);
    EXPECT_EQ(r.IaMax, 0);
    EXPECT_EQ(r.NTRIALS, 1);
    close_run(r);
}

// After the maximum indices may come a line of trials and then a line of cell ranges. The number
// of trials takes effect only if the ranges can be read too: "3 4" alone, or followed by "0.1 x",
// leaves one trial, and six good ranges give 3.
TEST_F(Supercell_Test, OptionalLinesOfTheSupercellSearch) {
    struct Case {
        const char *tail;
        int trials;
    } cases[] = {{"2 2 2\n", 1},
                 {"2 2 2\n3 4\n", 1},
                 {"2 2 2\n3 4\n0.1 0.1 0.2 0 0 0\n", 3},
                 {"2 2 2\n3 4\n0.1 x\n", 1}};
    for (const auto &c : cases) {
        Supercell_Run r = open_run(
            write("o.sat", std::string("t\n1 0.1 5 1 3 0\n4 5 6 90 90 90 1.5406\n30\n") + c.tail));
        input_data(r);
        EXPECT_EQ(r.NTRIALS, c.trials) << c.tail;
        EXPECT_EQ(r.IcMax, 2);
        if (c.trials == 3) {
            // The range is taken to both sides of the cell value: c = 6 with 0.2 gives 5.8 to 6.2.
            EXPECT_FLOAT_EQ(r.Cell_Min[2], 5.8f);
            EXPECT_FLOAT_EQ(r.Cell_Max[2], 6.2f);
        }
        close_run(r);
    }
}

// Each stop shows its message, then a line naming the input file, the line read last (none
// when the file ended too soon) and the reason; one wait, status 1, the input untouched.
TEST_F(Supercell_Test, InputErrorsStopAfterMessageAndWait) {
    const std::string obs = "t\n1 0.1 5 1 3 1\n4 5 6 90 90 90 1.5\n30\n1 0\n";
    struct Case {
        std::string text, message;
        int line;
        std::string reason;
    } cases[] = {
        {"", " => Error reading the title: the input file", 1, ""},
        {"t\n", " => Error reading NOBS, Nsol, Idat, Ind & Kvt ... press <enter> to close", 0,
         "Error reading NOBS, Nsol, Idat, Ind & Kvt: the file ends too soon"},
        {"t\n41 0.1 5 1 3 0\n",
         " => Too many lines!, the maximum is: 40   ... press <enter> to close", 2,
         "Too many lines!, the maximum is: 40"},
        {"t\n0 0.1 5 1 3 0\n", " => No observation given (NOBS < 1)!", 2, ""},
        {"t\n1 0.1 5 3 3 0\n", " => Invalid IDAT parameter (1: 2theta, 2: d*)!", 2, ""},
        {"t\n1 0.1 6001 1 3 0\n", " => Too many solutions asked!, the maximum is: 6000", 2, ""},
        {"t\n1 0.1 5 1 3 0\n",
         " => Error reading cell parameters & Wavelength... press <enter> to close", 0, ""},
        {"t\n2 0.1 5 1 3 0\n4 5 6 90 90 90 1.5\n30\n",
         " => Error reading list of input data (2theta/ d*)... press <enter> to close", 0, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 6 90 90 90 1.5\n30\n",
         " => IaMax, IbMax & IcMax... press <enter> to close", 0, ""},
        {"t\n1 0.1 5 1 3 1\n4 5 6 90 90 90 1.5\n30\n",
         " => Error reading lattice and harmonic index... press <enter> to close", 0, ""},
        {obs, " => Error reading conditions on k-vector search... press <enter> to close", 0, ""},
        {obs + "0 0 0 0 0 0 0 1\n", " => Error reading k-vector ranges... press <enter> to close",
         0, ""},
        {obs + "0 0 0 0 0 0 0 1\n0 1 0 1 0 1\n",
         " => Error reading number of divisions of k-vector ranges... press <enter> to close", 0,
         ""},
        {obs + "0 0 0 0 0 0 0 0\n",
         " => Error reading R-max to output solutions... press <enter> to close", 0, ""},
        // Values that give no metric, no d* or no countable search.
        {"t\n1 nan 5 1 3 0\n", " => Error reading NOBS, Nsol, Idat, Ind & Kvt", 2, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 1e40 90 90 90 1.5\n30\n",
         " => Error reading cell parameters & Wavelength", 3, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 -6 90 90 90 1.5\n30\n",
         " => Error reading cell parameters & Wavelength", 3, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 6 90 90 180 1.5\n30\n",
         " => Error reading cell parameters & Wavelength", 3, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 6 90 90 90 0\n30\n",
         " => Error reading cell parameters & Wavelength", 3, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 6 90 90 90 1.5\ninf\n",
         " => Error reading list of input data (2theta/ d*)", 4, ""},
        {"t\n1 0.1 5 2 3 0\n4 5 6 90 90 90 1.5\n0\n",
         " => Error reading list of input data (2theta/ d*)", 4, ""},
        {"t\n1 0.1 5 1 3 0\n4 5 6 90 90 90 1.5\n30\n2000000 2000000 2000000\n",
         " => IaMax, IbMax & IcMax... press <enter> to close", 5,
         "IaMax, IbMax & IcMax: more than 2147483647 cells"},
        {obs + "0 0 0 0 0 0 0 1\n0 1 0 1 0 1\n100000 100000 100000\n",
         " => Error reading number of divisions of k-vector ranges", 8,
         "Error reading number of divisions of k-vector ranges: a grid of more than 2147483647 "
         "points"},
        {obs + "0 0 0 0 0 0 0 1\n0 nan 0 1 0 1\n",
         " => Error reading k-vector ranges... press <enter> to close", 7, ""},
    };
    const std::string sat = (dir / "e.sat").string();
    // The two size cases pass the limit of 2147483647 by far: 2000000 cubed is 8e18 cells and
    // 100000 cubed is 1e15 points. The cell length 1e40 lies beyond the range of a float.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        shown.clear();
        waits = 0;
        write("e.sat", c.text);
        // The name is given without its extension, yet the lines shown must name e.sat in full.
        EXPECT_EQ(run({(dir / "e").string()}), 1);
        // Stops here if fewer than two lines were shown, since size() - 2 would wrap round and
        // index outside the vector.
        ASSERT_GE(shown.size(), 2u);
        EXPECT_EQ(shown[shown.size() - 2].rfind(c.message, 0), 0u) << shown[shown.size() - 2];
        std::string reason = c.reason;
        if (reason.empty()) {
            reason = shown[shown.size() - 2].substr(4);
            reason = reason.substr(0, reason.find("press <enter>"));
            reason.erase(reason.find_last_not_of(" .") + 1);
            if (c.line == 0)
                reason += ": the file ends too soon";
        }
        const std::string where = c.line > 0 ? ", line " + std::to_string(c.line) : "";
        EXPECT_EQ(shown.back(), " => " + sat + where + ": " + reason);
        EXPECT_EQ(waits, 1);
        // A stopped run must not also announce stored results.
        EXPECT_FALSE(shows(" ==> Results stored in the " + (dir / "e").string() +
                           ".sup file ... press <enter> to close"));
        EXPECT_EQ(read(dir / "e.sat"), c.text);
    }
    // Nothing of the header before the observations are all read.
    write("e.sat", "t\n41 0.1 5 1 3 0\n");
    run({(dir / "e").string()});
    EXPECT_EQ(read(dir / "e.sup"), "");
}

// The lines are compared by their place in the file, so a line added to or taken from the header
// shifts every index after it.
TEST_F(Supercell_Test, HeaderLines) {
    run({(dir / "h").string()}); // missing: nothing
    const std::string sat = copy("hand_supercell.sat");
    ASSERT_EQ(run({sat}), 0);
    const auto l = lines(read(dir / "hand_supercell.sup"));
    ASSERT_GT(l.size(), 40u);
    const std::vector<std::string> head = {"", "",
                                           "   *********************************************",
                                           "   *            PROGRAM SUPERCELL              *",
                                           "   *********************************************"};
    EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 5), head);
    EXPECT_EQ(l[8], " => Title: ");
    EXPECT_EQ(l[9], "");
    EXPECT_EQ(l[10], "");
    // The title is padded with blanks to 80 columns: 30 characters and 50 blanks.
    EXPECT_EQ(l[11], "Hand case: peaks of 2a x b x c" + std::string(50, ' '));
    // The Error column is the tolerance turned into d*: for the first peak 2 cos(5.53)/1.5406 x
    // 0.01 x (pi/180)/2 = 0.00011, printed as 0.0001.
    const std::vector<std::string> body = {
        " => NO. of observations:    4", " => Angular tolerance (degrees 2theta):  0.0100",
        " => Cell parameters & Lambda:",
        "              a=    4.0000    b=    5.0000      c=    6.0000",
        "          alpha=   90.0000 beta=   90.0000  gamma=   90.0000", "     Wavelength= 1.54060",
        "", "", " => Number of solutions to be retained:  5",
        " => Input superstructure reflections:", "", "    2*Theta      Dstar      Error",
        "      11.05     0.1250     0.0001    1", "      20.94     0.2359     0.0001    2",
        "      36.86     0.4104     0.0001    3", "      40.66     0.4510     0.0001    4", "",
        " => The R_factor used below is defined as:",
        "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d",
        "    (where the sum is extended to  4 terms)",
        // 100 TOL (pi/180)/2 times the sum of cot(theta) = 0.18715 by hand.
        " => The expected maximum R-factor for a solution is: 0.1872", "",
        " => Maximum cell: 2a x 2b x 2c", "",
        " => The Figure of Merit is defined as:  ", "    F.O.M.  = 100/(R_factor x NRef)",
        "    (where NRef is the total number of generated reflections)", "", "",
        " => Writing partial results ...", ""};
    EXPECT_EQ(std::vector<std::string>(l.begin() + 12, l.begin() + 12 + body.size()), body);
}

} // namespace supercell_test

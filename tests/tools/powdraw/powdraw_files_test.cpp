// Powdraw's input file, template and output files.
#include <cmath>

#include "tests/support/test_paths.h"
#include "tests/tools/powdraw/powdraw_test_support.h"

using namespace lkrn_powdraw;
namespace fs = std::filesystem;

// Write_Template_LKF_File leaves the names it derives in State, and Read_Powder_LKF then reads the
// file named there, so the order write, read, save matters. The fixture makes dir the current
// folder, which is why an absolute path going in and a bare name coming back reach the same file.
TEST_F(PowdrawTest, TemplateWritesItsLinesAndSavesBack) {
    ASSERT_TRUE(Write_Template_LKF_File((dir / "SrTiO3_Template.lkf").string()));
    EXPECT_EQ(State.input_file, "SrTiO3_Template.lkf");
    EXPECT_EQ(State.code, "SrTiO3_Template");
    EXPECT_EQ(State.output_file, "SrTiO3_Template_powdraw.dat");
    const auto t = lines_of("SrTiO3_Template.lkf");
    const std::vector<std::string> expected{
        "Title  Powder diffraction pattern calculation for SrTiO3",
        "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
        "Spgr  P m -3 m",
        "Jobtype   neutrons",
        "Lambda      1.56000",
        "UVWX         0.02000       -0.02000        0.12000        0.00150",
        "Pattern         1.00        0.05      140.00",
        "Backgd       20.000",
        "Size_LG    4900.00   4900.00",
        "POWfile SrTiO3_Template_powdraw.dat",
        "Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000",
        "Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000",
        "Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000"};
    // The whole vector is compared, so a line added, dropped or moved in the template fails here
    // as well as a changed number.
    EXPECT_EQ(t, expected);
    Read_Powder_LKF();
    ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
    // This has to stop the test on failure, because Atom[2] is indexed next.
    ASSERT_EQ(State.atoms.Natoms, 3);
    EXPECT_FLOAT_EQ(State.atoms.Atom[2].Occ, 3.0f); // occupancies go unchanged
    EXPECT_EQ(State.cond.job, 1);
    ASSERT_TRUE(Write_Powder_LKF_File("saved.lkf"));
    const auto s = lines_of("saved.lkf");
    // The saved layout is not the template's: the cell has four decimals and the angles two, so
    // 3.900 in the template comes back as 3.9000.
    EXPECT_NE(std::find(s.begin(), s.end(),
                        "Cell     3.9000    3.9000    3.9000     90.00     90.00     90.00"),
              s.end());
    EXPECT_NE(std::find(s.begin(), s.end(),
                        "Atom Sr        Sr        0.5000        0.5000        0.5000      "
                        "0.4400      1.0000"),
              s.end());
    for (const std::string &l : s)
        EXPECT_FALSE(l.starts_with("SupCel") || l.starts_with("RandomB") ||
                     l.starts_with("Reflist"))
            << l;
    // The pattern name the file gave is saved with it.
    EXPECT_EQ(std::count(s.begin(), s.end(), "POWfile SrTiO3_Template_powdraw.dat"), 1);
    State.supercell = true;
    State.N1 = 2;
    State.N2 = 3;
    State.N3 = 4;
    State.distortion = 0.25f;
    State.save_reflections = true;
    ASSERT_TRUE(Write_Powder_LKF_File("saved.lkf"));
    const auto w = lines_of("saved.lkf");
    EXPECT_NE(std::find(w.begin(), w.end(), "Reflist "), w.end());
    // The closing N is save_atoms, still false here; a Y in that place sets it when the file is
    // read.
    EXPECT_NE(std::find(w.begin(), w.end(), "SupCel    2   3   4    N"), w.end());
    EXPECT_NE(std::find(w.begin(), w.end(), "RandomB        0.250"), w.end());
}

TEST_F(PowdrawTest, SaveWithBlankCodeTakesItFromTheName) {
    ASSERT_TRUE(Write_Template_LKF_File("SrTiO3.lkf"));
    Read_Powder_LKF();
    State.code.clear();
    ASSERT_TRUE(Write_Powder_LKF_File((dir / "other.v2.lkf").string()));
    // Only the last extension is cut, so the inner dot of other.v2 stays, and the folder of the
    // path given is dropped.
    EXPECT_EQ(State.code, "other.v2");
    EXPECT_EQ(State.input_file, "other.v2.lkf");
}

TEST_F(PowdrawTest, KeywordReading) {
    const std::string atoms =
        "Cell 3.9 3.9 3.9 90 90 90\nSpgr P m -3 m\nAtom Sr Sr 0.5 0.5 0.5 0.44 1\n";
    // The keywords are read up to the first line that begins with Atom in either case, so the
    // title and wavelength after it keep their defaults. The unnamed stream closes at the end of
    // the statement, so the file is complete before it is read.
    std::ofstream("a.lkf") << "ATOM marks the end\nTitle  Not read\nLambda  2.0\n" << atoms;
    read_input("a.lkf");
    EXPECT_EQ(State.cond.title, "Default Powder Pattern (neutrons)");
    EXPECT_FLOAT_EQ(State.cond.lambda, 1.56f);
    std::ofstream("b.lkf") << "Title  Mine\nLambda\nSupCel 2 2 2 Y\nJobtype  xrays\n"
                              "Pattern 5 0.02 200\n"
                           << atoms;
    read_input("b.lkf");
    EXPECT_EQ(State.cond.title, "Mine");
    // A keyword without values is no error: Lambda alone leaves the default 1.56.
    EXPECT_FLOAT_EQ(State.cond.lambda, 1.56f);
    EXPECT_TRUE(State.supercell);
    EXPECT_TRUE(State.save_atoms);
    EXPECT_EQ(State.N1 + State.N2 + State.N3, 6);
    EXPECT_EQ(State.cond.job, 0);
    // The reflections are generated to 10 degrees past the maximum: (200 + 10) / 2 = 105 degrees
    // is beyond 90, so the sine is held at 1 and Smax is 1 / 1.56, about 0.641.
    EXPECT_FLOAT_EQ(State.cond.Smax, 1.0f / 1.56f); // sin(90) with 2theta max 200
    // A tab after the keyword or between the values is a blank (it gave the defaults unsaid).
    State = {};
    Set_Powder_Defaults(State);
    std::ofstream("t.lkf")
        << "Title\tMine\nLambda\t2.0\nSupCel\t2 2\t2\tY\nPattern\t5\t0.02 100\t\n"
        << atoms;
    read_input("t.lkf");
    EXPECT_FLOAT_EQ(State.cond.lambda, 2.0f);
    EXPECT_EQ(State.N1 + State.N2 + State.N3, 6);
    // Below the limit the margin shows: (100 + 10) / 2 = 55 degrees, and sin(55) / 2.0 is about
    // 0.410.
    EXPECT_FLOAT_EQ(State.cond.Smax,
                    std::sin(55.0f * 3.14159265f / 180.0f) / 2.0f); // 10 degrees beyond
    // Values written that do not read refuse the file at their line, naming the values.
    for (const auto &[line, said] : std::vector<std::pair<std::string, std::string>>{
             {"Lambda  abc", "Lambda: the values do not read: abc"},
             {"SupCel 2 2", "SupCel: the values do not read: 2 2"},
             {"UVWX      0.02 -0.02 0.12", "UVWX: the values do not read: 0.02 -0.02 0.12"},
             {"Pattern 5 0.02 2x0", "Pattern: the values do not read: 5 0.02 2x0"},
             {"Backgd 2o", "Backgd: the values do not read: 2o"},
             {"RandomB half", "RandomB: the values do not read: half"},
             {"Size_LG 1000 y", "Size_LG: the values do not read: 1000 y"}}) {
        SCOPED_TRACE(line);
        // Each case starts from the defaults, so a status or atom left by the case before cannot
        // decide the result.
        State = {};
        Set_Powder_Defaults(State);
        std::ofstream("r.lkf") << "Title  Refused\n" << line << "\n" << atoms;
        State.input_file = "r.lkf";
        Read_Powder_LKF();
        EXPECT_EQ(State.state, 1);
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors.back(), "r.lkf, line 2: " + said);
        EXPECT_EQ(State.atoms.Natoms, 0); // nothing of the refused file stays
    }
    State = {};
    Set_Powder_Defaults(State);
    std::ofstream("c.lkf") << "Title  Two\nSupCel\n" << atoms;
    read_input("c.lkf");
    // SupCel with nothing after it leaves the supercell off, while SupCel 2 2 above, with one
    // value short, refuses the file.
    EXPECT_FALSE(State.supercell);
    EXPECT_FALSE(State.save_atoms);
    // A bare name with only the .lkf file reads it; a .CIF extension reads as a CIF.
    State.input_file = "c";
    Read_Powder_LKF();
    EXPECT_EQ(State.state, 0);
    EXPECT_EQ(State.input_file, "c.lkf");
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4x" / "PbSO4-Wyckoff.cif",
                  "PBSO4.CIF");
    State.input_file = "PBSO4.CIF";
    Read_Powder_LKF();
    EXPECT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
    EXPECT_EQ(State.atoms.Natoms, 5);
    State.input_file = "x.pcr";
    Read_Powder_LKF();
    EXPECT_EQ(State.state, 1);
    // No x.pcr is written in the folder, yet the message is about the extension, not about a file
    // that is absent.
    EXPECT_EQ(errors.back(), "Extention file unknown!");
}

// A CIF with only anisotropic terms (the AMCSD quartz file): each atom gets the Biso of its
// tensor, 8 pi^2 Ueq with cctbx's Ueq, and the saved file keeps the group of the file's
// operators, whose origin no symbol names (scripts/fixtures/make_cif_operator_fixtures.py).
TEST_F(PowdrawTest, AnisotropicCifGivesEquivalentBisoAndKeepsItsOperators) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators" /
                      "quartz_AMCSD_0000789.cif",
                  "quartz.cif");
    read_input("quartz.cif");
    ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
    ASSERT_EQ(State.atoms.Natoms, 2);
    const double eight_pi2 = 8.0 * M_PI * M_PI;
    // B = 8 pi^2 U with 8 pi^2 about 78.957: 0.007803333 gives about 0.6161, and the second atom's
    // 0.01340333 about 1.0583.
    EXPECT_NEAR(State.atoms.Atom[0].Biso, eight_pi2 * 0.007803333, 2e-4);
    EXPECT_NEAR(State.atoms.Atom[1].Biso, eight_pi2 * 0.01340333, 2e-4);
    EXPECT_EQ(State.atoms.Atom[0].Mult, 3);
    // The group is copied before State is cleared, so the comparison below sets the operators read
    // from the saved file against those of the CIF.
    const auto from_cif = State.spg;
    ASSERT_TRUE(Write_Powder_LKF_File((dir / "quartz.lkf").string()));
    State = {};
    Set_Powder_Defaults(State);
    read_input("quartz.lkf");
    ASSERT_EQ(State.state, 0) << (errors.empty() ? "" : errors[0]);
    EXPECT_TRUE(lkrn_crystallographic_symmetry::same_group_operators(State.spg, from_cif));
    EXPECT_EQ(State.atoms.Atom[0].Mult, 3);
    EXPECT_NEAR(State.atoms.Atom[0].Biso, eight_pi2 * 0.007803333, 2e-4);
}

TEST_F(PowdrawTest, OutputDataNames) {
    // A name without an extension gets .dat, one with an extension is kept, and a blank one falls
    // back to the code with _powdraw.dat.
    EXPECT_EQ(output_data_name("pat", "abc"), "pat.dat");
    EXPECT_EQ(output_data_name("pat.data", "abc"), "pat.data");
    EXPECT_EQ(output_data_name("  ", "abc"), "abc_powdraw.dat");
}

TEST_F(PowdrawTest, PatternFileLayout) {
    ASSERT_TRUE(Write_Template_LKF_File("abc.lkf"));
    Read_Powder_LKF();
    State.cond.Thmin = 20.0f;
    State.cond.step = 0.1f;
    State.cond.Thmax = 30.0f; // 101 points, the first ones far from any peak of SrTiO3
    // Smax was derived from the file's own maximum of 140 when it was read, so it must be computed
    // again once Thmax or the wavelength is changed by hand.
    State.cond.Smax = max_sin_theta_over_lambda(State.cond);
    State.output_file = "abc_powdraw.dat";
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.state, 0);
    const auto p = lines_of("abc_powdraw.dat");
    // Two header lines, then eight values of 16 characters to a line: 101 points fill 12 lines of
    // 128 characters and leave 5 values, 80 characters, on the thirteenth.
    ASSERT_EQ(p.size(), 2u + 13u);
    EXPECT_EQ(p[0],
              "!Powder diffraction pattern calculation for SrTiO3  => neutrons, lambda,Ls,Gs:  "
              "1.5600 4900.0 4900.0");
    EXPECT_EQ(p[1], "   20.0000    0.1000   30.0000");
    for (int i = 2; i < 14; ++i)
        EXPECT_EQ(p[i].size(), 128u);
    EXPECT_EQ(p[14].size(), 80u);
    // The listing is named after State.code, not after the output file.
    const auto listing = lines_of("abc.powder");
    ASSERT_FALSE(listing.empty());
    EXPECT_TRUE(listing.back().starts_with(" => Maximum sin(Theta)/Lambda (for generating "
                                           "reflections): "));
    // With the defaults (1 to 140) the second line; a zero point shows the background.
    State.cond = Powder_Conditions{};
    Set_Powder_Defaults(State);
    State.code = "abc";
    State.output_file = "abc_powdraw.dat";
    // With no occupancy no atom scatters, so every point is the background alone, 20.
    State.atoms.Atom[0].Occ = State.atoms.Atom[1].Occ = State.atoms.Atom[2].Occ = 0.0f;
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.state, 0);
    const auto z = lines_of("abc_powdraw.dat");
    EXPECT_EQ(z[1], "    1.0000    0.0500  140.0000");
    EXPECT_EQ(z[2].substr(0, 16), "         20.0000");
}

TEST_F(PowdrawTest, UnwritableOutputIsReported) {
    ASSERT_TRUE(Write_Template_LKF_File("abc.lkf"));
    Read_Powder_LKF();
    State.cond.Thmax = 40.0f;
    // The folder missing is never created, so the pattern file cannot be opened for writing.
    State.output_file = (dir / "missing" / "p.dat").string();
    Calculate_Powder_Pattern();
    EXPECT_EQ(State.state, 1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].starts_with("Error writing the file " + State.output_file)) << errors[0];
    // A pattern that cannot be written leaves no listing behind either.
    EXPECT_FALSE(fs::exists("abc.powder"));
}

// Without a window to show it, the error still reaches the user, on the console.
TEST_F(PowdrawTest, AnErrorWithoutAMessageWindowGoesToTheConsole) {
    ASSERT_TRUE(Write_Template_LKF_File("abc.lkf"));
    Read_Powder_LKF();
    State.cond.Thmax = 40.0f;
    State.output_file = (dir / "missing" / "p.dat").string();
    // This takes away the recorder that SetUp installed, so errors stays empty here and the text
    // has to be caught from standard output; TearDown resets Messages.
    Messages.error = nullptr;
    ::testing::internal::CaptureStdout();
    Calculate_Powder_Pattern();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(State.state, 1);
    EXPECT_NE(out.find("Error writing the file " + State.output_file), std::string::npos) << out;
}

// The reflection and atom files and the choice of the grid.
#include "tools/fourier/fourier.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/fourier/fourier_test_util.h"

namespace {

using namespace lkrn_fourier;

// One row of the table: the input that differs from case to case and what must come out of it. The
// listing is compared as a whole, so an empty string asserts that the step writes nothing, and a
// case that expects an error must give its exact text.
struct Reflections_Case {
    const char *what;
    std::string commands;    // after the cell and group lines
    std::string reflections; // r.fou
    const char *listing;     // what the step writes to the listing
    // Looks at the settings after both readers have run; nullptr where the message alone is the
    // result.
    std::function<void(const Fourier_Settings &)> check;
};

// Writes its files to the current directory, so the caller must hold a Scratch_Dir for the whole
// call. Both atom files are there in each case, but one matters only when the commands name it
// with "file atom". The commands are read first because they give the cell, the columns and the
// file name that the reflections are read with. Returns the listing's text for the comparison.
std::string run(Fourier_Settings &F, const std::string &cell, const Reflections_Case &c) {
    lkrn_test::write_file("r.fou", c.reflections);
    lkrn_test::write_file("x.atm", "FE1  0.0 0.0 0.0\nO2 0.5 0.5 0.5 0.25\n");
    lkrn_test::write_file("blank.atm", "FE1  0.0 0.0 0.0\n\nO2 0.5 0.5 0.5\n");
    fourier_test::start(F, cell + c.commands);
    Read_Fourier_Commands(F);
    Read_Fourier_Reflections(F);
    return fourier_test::finish(F);
}

TEST(FourierReflections, TableOfFiles) {
    // The short c axis makes the grid rule give different sizes along x and z. The commands of a
    // case come after these lines, so "four fobs msf" follows a "four fobs" already given.
    const std::string p1 = "cell 10 10 3 90 90 90\nspgr P 1\nfour fobs\nfile fou r.fou\n";
    const std::vector<Reflections_Case> cases = {
        {"default columns", "", "1 0 0 12.5 11.9 0.0\n1 0 0 12.5\n2 0 0 3 2 -90\n",
         " => 1 line(s) of the Reflections File with fewer than 5 numbers passed over, the first "
         "on line 2\n",
         [](const Fourier_Settings &F) {
             // The second line has only four numbers and is passed over, which leaves the first
             // and the third.
             ASSERT_EQ(F.NRef, 2);
             const auto &r = F.Reflections[0];
             EXPECT_EQ(r.H, (lkrn_vec3::Vec3i{1, 0, 0}));
             EXPECT_EQ(r.Fo, 12.5f);
             EXPECT_EQ(r.Fc, 11.9f);
             EXPECT_EQ(r.Phase, 0.0f);
             EXPECT_EQ(r.Spare1, 1.0f);
             // S is 1/(2d): for 1 0 0 with a = 10 it is 1/20 = 0.05.
             EXPECT_NEAR(r.S, 0.05f, 1e-6f);
             EXPECT_EQ(r.Mult, 1);
             // Phases are brought into 0 to 360 degrees: -90 + 360 = 270.
             EXPECT_EQ(F.Reflections[1].Phase, 270.0f);
         }},
        {"phases reduced", "", "1 0 0 1 1 725\n0 1 0 1 1 -725\n", "",
         [](const Fourier_Settings &F) {
             // More than one turn is taken off: 725 - 2 * 360 = 5, and -725 + 3 * 360 = 355.
             EXPECT_EQ(F.Reflections[0].Phase, 5.0f);
             EXPECT_EQ(F.Reflections[1].Phase, 355.0f);
         }},
        {"A and B", "form h k l a b\n", "2 0 0 3.0 4.0\n1 0 0 0.0 4.0\n", "",
         [](const Fourier_Settings &F) {
             // The amplitude is sqrt(3 * 3 + 4 * 4) = 5 and the phase atan(4/3) = 53.13 degrees.
             EXPECT_FLOAT_EQ(F.Reflections[0].Fc, 5.0f);
             EXPECT_NEAR(F.Reflections[0].Phase, 53.13f, 0.005f);
             EXPECT_EQ(F.Reflections[1].Fc, 4.0f);
             EXPECT_EQ(F.Reflections[1].Phase, 0.0f);
         }},
        {"signed structure factors", "four fobs msf\n", "1 1 0 -7.5 0 0\n1 0 0 2 9 45\n", "",
         [](const Fourier_Settings &F) {
             // The sign of the one value read becomes the phase: -7.5 gives 7.5 at 180 degrees, in
             // Fo and Fc alike. The 45 in the phase column of the second line has no effect, as
             // its positive value gives 0.
             EXPECT_EQ(F.Reflections[0].Fo, 7.5f);
             EXPECT_EQ(F.Reflections[0].Fc, 7.5f);
             EXPECT_EQ(F.Reflections[0].Phase, 180.0f);
             EXPECT_EQ(F.Reflections[1].Phase, 0.0f);
         }},
        {"000 ends", "", "1 0 0 1 1 0\n0 0 0 1 1 0\n2 0 0 1 1 0\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.NRef, 1); }},
        {"second phase ends after the fifth line", "",
         "! comment\n1 0 0 1 1 0\nPhase 1\n2 0 0 1 1 0\n3 0 0 1 1 0\n4 0 0 1 1 0\n"
         "5 0 0 1 1 0\nPhase 2\n6 0 0 1 1 0\n",
         " => 1 line(s) of the Reflections File with fewer than 5 numbers passed over, the first "
         "on line 3\n",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.NRef, 5); }},
        // Numbers as written: getnum reads "e5" and "." as 0 and "1.2.3" as 1.23.
        {"a number that is none", "", "1 0 0 1 1 0\n2 0 0 e5 1 0\n",
         " => Message Error: In the Reflections File: \"e5\" is not a number\n",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.NRef, 1); }},
        {"a point alone", "", "1 0 0 1 1 0\n2 0 0 3 . 0\n",
         " => Message Error: In the Reflections File: \".\" is not a number\n",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.NRef, 1); }},
        {"two points", "", "1 0 0 1.2.3 1 0\n",
         " => Message Error: In the Reflections File: \"1.2.3\" is not a number\n",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.NRef, 0); }},
        {"a decimal comma", "", "1 0 0 1 1 0\n2 0 0 1,5 1 0\n",
         " => Message Error: In the Reflections File: \"1,5\" is not a number\n",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.NRef, 1); }},
        {"fourth short line", "", "1 0 0 1\n1 0 0 1 1 0\n2 0 0\n3\n\n",
         " => Message Error: In the Reflections File...\n",
         [](const Fourier_Settings &F) {
             // Three short lines are let by and the blank one is the fourth, which stops the
             // reading; the complete line among them is kept.
             EXPECT_EQ(F.NRef, 1);
             EXPECT_EQ(F.nx, 64); // ranges and grid still worked out
         }},
        {"grid by the rule", "", "7 0 0 1 1 0\n0 9 0 1 1 0\n0 0 9 1 1 0\n", "",
         [](const Fourier_Settings &F) {
             // a = 10: 40 > 14 -> 64; c = 3: 12 < 19 -> 32.
             EXPECT_EQ(F.nx, 64);
             EXPECT_EQ(F.nz, 32);
         }},
        {"grid too small", "grid 30 30 30\n", "20 0 0 1 1 0\n",
         " => Modifying your Grid dimensions: Grid > 2 H max\n",
         [](const Fourier_Settings &F) {
             // The 30 asked for is below 41, so the request is dropped on all three axes, not on x
             // alone: z goes by 4 * c = 12 to 16, where 30 would have given 32.
             EXPECT_EQ(F.nx, 64); // 2H + 1 = 41
             EXPECT_EQ(F.ny, 64); // 40
             EXPECT_EQ(F.nz, 16); // 12
         }},
        {"grid raised", "grid 50 50 50\n", "20 0 0 1 1 0\n", "",
         [](const Fourier_Settings &F) {
             // 50 is above 2H = 40, so the request stands and no message is written. The 64 along
             // z shows that it was used, since the cell rule alone would give 16 there.
             EXPECT_EQ(F.nx, 64);
             EXPECT_EQ(F.nz, 64);
         }},
        {"sigma cut alone keeps the data's range", "refl sigm 3\n", "1 0 0 1 1 0\n3 0 0 1 1 0\n",
         "",
         [](const Fourier_Settings &F) {
             // With a = 10, 1 0 0 lies at 1/20 and 3 0 0 at 3/20.
             EXPECT_NEAR(F.smin, 0.05f, 1e-6f);
             EXPECT_NEAR(F.smax, 0.15f, 1e-6f);
         }},
        {"limits clamp to the data", "refl sran 0.1 0.9\n", "1 0 0 1 1 0\n3 0 0 1 1 0\n", "",
         [](const Fourier_Settings &F) {
             // The lower limit lies inside the data's 0.05 to 0.15 and is kept as given; 0.9 lies
             // beyond it and comes down to 0.15.
             EXPECT_EQ(F.smin, 0.1f);
             EXPECT_NEAR(F.smax, 0.15f, 1e-6f);
         }},
        {"empty table", "", "! nothing\n",
         " => Message Error: No reflections read in the Reflections File\n", nullptr},
        {"no hkl column", "form fo fc ph\n", "1 0 0 1 1 0\n",
         " => Message Error: No defined HKL-index\n", nullptr},
        {"atom file", "file atom x.atm\n", "1 0 0 1 1 0\n", "",
         [](const Fourier_Settings &F) {
             ASSERT_EQ(F.Atoms.Natoms, 2);
             EXPECT_EQ(F.Atoms.Atom[0].Label, "FE1");
             // The element comes from the label, without its digit and with the second letter in
             // lower case.
             EXPECT_EQ(F.Atoms.Atom[0].Chem_Symbol, "Fe");
             EXPECT_EQ(F.Atoms.Atom[1].Occ, 1.0f); // the site's share, whatever was given
         }},
        {"blank atom line", "file atom blank.atm\n", "1 0 0 1 1 0\n",
         " => Message Error: In coordinates of the atom\n", nullptr},
    };
    for (const Reflections_Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory and new settings for each case, so that no file, column order or grid of
        // one case reaches the next.
        lkrn_test::Scratch_Dir dir;
        Fourier_Settings F;
        EXPECT_EQ(run(F, p1, c), c.listing);
        if (c.check)
            c.check(F);
    }
}

// Each row adds the command that the row before was reported for, so the table also fixes the
// order in which missing commands are reported: cell, group, synthesis, reflections file.
TEST(FourierReflections, MissingCommands) {
    struct Missing {
        std::string commands;
        const char *message;
    };
    for (const Missing &m :
         {Missing{"! only a comment\n", "You must provide cell parameters"},
          Missing{"cell 5 5 5 90 90 90\n", "You must provide the symbol of the Space Group"},
          Missing{"cell 5 5 5 90 90 90\nspgr P 1\n", "You need give the type of Fourier synthesis"},
          Missing{"cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\n",
                  "You must provide a Reflections File"}}) {
        lkrn_test::Scratch_Dir dir;
        Fourier_Settings F;
        fourier_test::start(F, m.commands);
        Read_Fourier_Commands(F);
        // Called even when a command is missing: the two readers together must leave exactly one
        // message in the listing, with the error flag still set at the end.
        Read_Fourier_Reflections(F);
        EXPECT_EQ(fourier_test::finish(F), std::string(" => Message Error: ") + m.message + "\n");
        EXPECT_EQ(F.Error, -1);
    }
}

} // namespace

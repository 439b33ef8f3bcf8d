// The command file: one table of lines and what they leave in the settings or the listing.
#include "tools/fourier/fourier.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/tools/fourier/fourier_test_util.h"

namespace {

using lkrn_fourier::Fourier_Settings;
using namespace lkrn_fourier;

// One row of the table, run as a program of its own: the loop below writes the commands to a
// command file, lets Read_Fourier_Commands fill a new Fourier_Settings, then compares the error
// state and the listing. The error text must not be null, since its first character is what tells
// a failing row from a good one; "" stands for a run that leaves F.Error at 0 and an empty
// listing. The check may be null and then the message alone is tested.
struct Case {
    const char *what;
    std::string commands;
    const char *error; // expected message, or "" for a run without error
    std::function<void(const Fourier_Settings &)> check;
};

// Put in front of the atom rows, so that a cell and a group are known when the atom line is read.
// P 1 has a single operator, so a site's share in it is 1, the occupancy that "atom label cut"
// expects for Oxygen1. It is a std::string so that + can join it to a literal.
const std::string cell = "cell 5 6 7 90 90 90\nspgr P 1\n";

TEST(FourierCommands, TableOfLines) {
    const std::vector<Case> cases = {
        {"titl alone", "titl\n", "",
         [](const Fourier_Settings &F) {
             // A bare titl is no error: it puts in this default title and still sets the title
             // flag.
             EXPECT_EQ(F.Title, " !****  Fourier Maps Calculations Program ****!");
             EXPECT_EQ(F.Flags[Flag_Titl], 1);
         }},
        {"title lowered", "TITL My Phase\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Title, "my phase"); }},
        {"f000 none", "f000 5 2\nf000\n", "",
         [](const Fourier_Settings &F) {
             // The first line sets F000 to 5 and the scale to 2. The bare second line takes F000
             // back to 0 but leaves the scale alone, hence 2 below.
             EXPECT_EQ(F.F000, 0.0f);
             EXPECT_EQ(F.Scale, 2.0f);
         }},
        {"f000 one", "f000 120\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.F000, 120.0f); }},
        {"f000 two", "f000 120 0.5\n", "",
         [](const Fourier_Settings &F) {
             EXPECT_EQ(F.F000, 120.0f);
             EXPECT_EQ(F.Scale, 0.5f);
         }},
        {"f000 three", "f000 1 2 3\n", "F000 Parameters in Input File", nullptr},
        {"cells and five numbers", "cells 5 6 7 90 90\n", "Cell Parameters in Input File", nullptr},
        // The symbol whole, upper case: its first 12 characters "P 21/N 21/M" are another group.
        {"spgr whole", "spgr P 21/n 21/m 21/a\n", "",
         [](const Fourier_Settings &F) {
             // the full symbol names the table's P n m a
             EXPECT_EQ(F.SpG.HM_Symbol, "P n m a");
             // The Hall symbol is what tells the groups apart here. The first 12 characters of the
             // symbol would also give a group of 8 operators, so the multiplicity checked next
             // could not show a cut symbol.
             EXPECT_EQ(F.SpG.Hall_Symbol, "-P 2ac 2n");
             EXPECT_EQ(F.SpG.Multiplicity, 8);
             EXPECT_EQ(F.Flags[Flag_Spgr], 1);
         }},
        {"spgr comment", "spgr I 41/a m d :2 ! zircon\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.SpG.Hall_Symbol, "-I 4bd 2"); }},
        {"spgr note", "Spgr P 21/c                  <--Space group symbol\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.SpG.Hall_Symbol, "-P 2ybc"); }},
        {"atom two numbers", cell + "atom Fe1 0.1 0.2\n", "Coordinates of the atom are wrong",
         nullptr},
        {"atom numeric label", cell + "atom 12 0 0 0\n", "Name of the atom not found", nullptr},
        {"atom label cut", cell + "atom Oxygen1 0.1 0.2 0.3\natom Fe 0 0 0 0.5\n", "",
         [](const Fourier_Settings &F) {
             // An ASSERT, because the lines below index both atoms. It leaves only this lambda,
             // not the test, so the other rows still run.
             ASSERT_EQ(F.Atoms.Natoms, 2);
             // The label keeps four characters, Oxygen1 becoming Oxyg, and the chemical symbol of
             // the same atom is its first two, Ox.
             EXPECT_EQ(F.Atoms.Atom[0].Label, "Oxyg");
             EXPECT_EQ(F.Atoms.Atom[0].Chem_Symbol, "Ox");
             EXPECT_EQ(F.Atoms.Atom[0].Occ, 1.0f); // 0 becomes the site's share in P 1
             // A fifth value is stored as written; only the atom without one gets the site's
             // share.
             EXPECT_EQ(F.Atoms.Atom[1].Occ, 0.5f);
         }},
        {"form six columns", "form h k l fo fc ph\n", "",
         [](const Fourier_Settings &F) {
             // The array is indexed by quantity, in the order h, k, l, fo, fc, si, ph, a, b, and
             // holds the column of the data line, counted from 1, with 0 for a quantity not in the
             // file. Here si, a and b are missing, so their places are 0.
             EXPECT_EQ(F.Columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
         }},
        {"form reordered", "form fo h k l a b si\n", "",
         [](const Fourier_Settings &F) {
             // With fo in front, h, k and l move to columns 2, 3 and 4, and fo gets 1. The words a
             // and b are columns 5 and 6, si is 7, and fc and ph stay 0.
             EXPECT_EQ(F.Columns, (std::array<int, 9>{2, 3, 4, 1, 0, 7, 0, 5, 6}));
         }},
        {"form unknown word", "form h k l f\n", "In the format instructions", nullptr},
        {"form no word", "form\n", "You are using an incorrect format for reading data...",
         nullptr},
        {"list dist two", "list dist 3.0 1.2\n", "",
         [](const Fourier_Settings &F) {
             // The limits are written larger first, 3.0 then 1.2, and are put in order, so dmin is
             // the smaller whichever comes first.
             EXPECT_EQ(F.dmin, 1.2f);
             EXPECT_EQ(F.dmax, 3.0f);
             EXPECT_EQ(F.Flags[Flag_List_State], 2);
         }},
        {"list dist one", "list dist 1.0\n", "In List Dist values", nullptr},
        // A value that does not read fails as a missing one does, in every command of values;
        // a "!" comment after the values is no value.
        {"list dist words", "list dist a b\n", "In List Dist values", nullptr},
        {"list dist decimal comma", "list dist 1,2 3,0\n", "In List Dist values", nullptr},
        {"list dist bad angle", "list dist 1.2 3.0 x\n", "In List Dist values", nullptr},
        {"list dist comment", "list dist 1.2 3.0 ! bonds\n", "",
         [](const Fourier_Settings &F) {
             // The "!" ends the values. Were it read on, the words after 3.0 would stand where the
             // angle goes and fail as the x of the row above does.
             EXPECT_EQ(F.dmin, 1.2f);
             EXPECT_EQ(F.dmax, 3.0f);
         }},
        {"f000 word", "f000 x\n", "F000 Parameters in Input File", nullptr},
        {"f000 bad scale", "f000 120 O.5\n", "F000 Parameters in Input File", nullptr},
        {"atom bad occupancy", cell + "atom O1 0.1 0.2 0.3 O.5\n",
         "Coordinates of the atom are wrong", nullptr},
        {"atom e5", cell + "atom O1 0.1 e5 0.3\n", "Coordinates of the atom are wrong", nullptr},
        {"cell comment", "cell 5 6 7 90 90 90 ! from the CIF\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Flags[Flag_Cell], 1); }},
        {"cell 1.2.3", "cell 5 6 7.1.2 90 90 90\n", "Cell Parameters in Input File", nullptr},
        {"grid e5", "grid 32 32 e5\n", "In Grid values", nullptr},
        {"scan dot", "scan .\n", "You need indicate the number of peaks to found...", nullptr},
        {"refl smax word", "refl smax O.5\n", "Write the value for Smax", nullptr},
        {"tran matr words", "tran matr a b c\n", "In U transformation matrix", nullptr},
        {"list both", "list dist 1 2 95\nlist atom\n", "",
         [](const Fourier_Settings &F) {
             // A distance request alone leaves 2, as in "list dist two". With list atom after it
             // the state is 3, so the second line adds to the first and does not replace it.
             EXPECT_EQ(F.Flags[Flag_List_State], 3);
             EXPECT_EQ(F.Angle_Limit, 95.0f);
         }},
        {"file atom after atom", cell + "atom O 0 0 0\nfile atom x.atm\n",
         "Atom command incompatible with atoms file", nullptr},
        {"file states fou then atom", "file fou r.fou\nfile atom x.atm\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Flags[Flag_File_State], 3); }},
        {"file states atom then fou", "file atom x.atm\nfile fou r.fou\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Flags[Flag_File_State], 3); }},
        {"file fou without name", "file fou\n", "Opening the HKL - F's Data File:", nullptr},
        {"file atom without name", "file atom\n", "Opening the ATM Data File:", nullptr},
        {"file fou missing", "file fou none.fou\n", "Opening the HKL - F's Data File: none.fou",
         nullptr},
        {"file bin names", "file bin result\n", "",
         [](const Fourier_Settings &F) {
             // A name without an extension gets .bin. The next row shows that a name with one,
             // result.map, is kept as it is.
             EXPECT_EQ(F.Binary_File, "result.bin");
             EXPECT_EQ(F.Flags[Flag_Bin], 1);
         }},
        {"file bin with extension", "file bin result.map\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Binary_File, "result.map"); }},
        {"file bin default", "file bin\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Binary_File, "test.bin"); }},
        {"end stops", "grid 8 8 8\nend\nxxxx\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.nx, 8); }},
        {"ending is no end", "endless\n", "Unknown command name: endl", nullptr},
        {"unknown", "xxxx 1 2\n", "Unknown command name: xxxx", nullptr},
        {"comments and blanks", "! a comment\n\n   \n", "",
         [](const Fourier_Settings &F) {
             for (int f : F.Flags)
                 EXPECT_EQ(f, 0);
         }},
        {"four kinds", "four patt fcsq\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Map_Kind, 5); }},
        {"four patterson wrong", "four patt fo\n", "Patterson type wrong", nullptr},
        {"four wrong", "four fxyz\n", "Fourier Synthesis Type Wrong", nullptr},
        {"four options", "four fobs msf sflist\n", "",
         [](const Fourier_Settings &F) {
             // Several options can follow fobs on one line. Mem stays false because its word was
             // not given, and the next row shows that after fcal the word sflist is passed over
             // without an error.
             EXPECT_TRUE(F.Msf);
             EXPECT_TRUE(F.Sflist);
             EXPECT_FALSE(F.Mem);
         }},
        {"options only with fobs", "four fcal sflist\n", "",
         [](const Fourier_Settings &F) { EXPECT_FALSE(F.Sflist); }},
        {"mem file missing", "four fobs mem map.den\n",
         "File with Maximum Entropy Density doesn't exist!", nullptr},
        {"refl limits", "refl sran 0.5 0.1\nrefl sigm 3\n", "",
         [](const Fourier_Settings &F) {
             // The range is written as 0.5 0.1 and stored in rising order. The refl sigm line that
             // follows sets its own limit and leaves the range as it was.
             EXPECT_EQ(F.smin, 0.1f);
             EXPECT_EQ(F.smax, 0.5f);
             EXPECT_EQ(F.Sigma_Cut, 3.0f);
         }},
        {"refl wrong", "refl sall 1\n", "In reflections limits", nullptr},
        {"refl smax count", "refl smax\n", "Write the value for Smax", nullptr},
        {"grid count", "grid 8 8\n", "In Grid values", nullptr},
        {"scan count", "scan\n", "You need indicate the number of peaks to found...", nullptr},
        {"tran rows", "tran matr 1 0 0\n0 1 0\n0 0 1\n", "",
         [](const Fourier_Settings &F) { EXPECT_EQ(F.Transformation(2, 2), 1.0f); }},
        {"tran short row", "tran matr 1 0 0\n0 1\n", "Invalid format for transformation U matrix",
         nullptr},
        {"tran at the end", "tran matr\n1 0 0\n", "Reading the Matrix...", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each row and before the files, which are written and named in the commands
        // without a path.
        lkrn_test::Scratch_Dir dir;
        lkrn_test::write_file("r.fou", "1 0 0 1 1 0\n");
        // The rows that name r.fou and x.atm need them to exist. The file none.fou is left out on
        // purpose: its row expects the message of a file that cannot be opened.
        lkrn_test::write_file("x.atm", "O 0 0 0\n");
        // New settings for each row, so that no flag or atom of one row reaches the next.
        Fourier_Settings F;
        fourier_test::start(F, c.commands);
        Read_Fourier_Commands(F);
        const std::string listing = fourier_test::finish(F);
        if (*c.error) {
            EXPECT_EQ(F.Error, -1);
            // The whole listing is compared, so a second message or any other output after the
            // first error fails the row too.
            EXPECT_EQ(listing, std::string(" => Message Error: ") + c.error + "\n");
        } else {
            EXPECT_EQ(F.Error, 0);
            EXPECT_EQ(listing, "");
        }
        // A row with nullptr holds an empty std::function, and calling that would throw
        // std::bad_function_call.
        if (c.check)
            c.check(F);
    }
}

} // namespace

// The Fourier input file: the lines denscope writes, what its reader takes, and the contract
// with fourier, whose own reader must take every file denscope writes.
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/functional/process.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/fourier/fourier.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace rt = lkrn_runtime;

// The messages the input file shows, recorded: the window's boxes are not there.
class Input_File : public ::testing::Test {
protected:
    // Filled only by the hook that SetUp installs. The tests compare the whole vector, so an
    // unexpected extra message fails them as surely as a missing one. A test that runs several
    // cases must clear it itself between them.
    std::vector<std::string> shown;
    void SetUp() override {
        // Clears the other hooks first, so that only error is set. The lambda holds a pointer to
        // this fixture, and emplace_back makes a string of the view, so the text need not outlive
        // the call.
        ds::Messages = {};
        ds::Messages.error = [this](std::string_view text) { shown.emplace_back(text); };
    }
    // The error hook still points at this fixture, which gtest destroys after TearDown, so it must
    // be gone by then.
    void TearDown() override { ds::Messages = {}; }
};

// Splits at newlines without keeping them. A final newline adds no empty line, but empty lines
// inside the text are kept: "a\n\nb\n" gives "a", "", "b". Empty text gives an empty vector.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> v;
    std::size_t p = 0;
    while (p < text.size()) {
        // Without a further newline e is npos. The length e - p is then at least what is left, and
        // substr cuts it at the end of the text.
        const std::size_t e = text.find('\n', p);
        v.push_back(text.substr(p, e - p));
        p = e == std::string::npos ? text.size() : e + 1;
    }
    return v;
}

// The match is on the whole line, blanks at both ends included, so a column shifted by one or a
// lost trailing blank counts as a different line.
bool has_line(const std::string &text, const std::string &line) {
    for (const std::string &l : lines_of(text))
        if (l == line)
            return true;
    return false;
}

// Init_Atom gives the remaining fields their starting values. Chem_Symbol is not set here, so the
// symbol that the round trip test finds comes from the reader.
lkrn_atoms::Atom_Type atom(const std::string &label, float x, float y, float z, float occ) {
    lkrn_atoms::Atom_Type a;
    lkrn_atoms::Init_Atom(a);
    a.Label = label;
    a.X = {x, y, z};
    a.Occ = occ;
    return a;
}

// The record the tests start from and alter. Natoms is set by hand and must follow the length of
// Atom. O1 has occupancy 0, which the writer shows by ending its line after the coordinates.
ds::Fourier_Input pbso4() {
    ds::Fourier_Input in;
    in.Title = "PbSO4 Fobs map";
    in.Cell_Length = {8.48f, 5.398f, 6.958f};
    in.Cell_Angle = {90.0f, 90.0f, 90.0f};
    in.Spg_Symbol = "P N M A";
    in.Atoms.Atom = {atom("Pb", 0.1882f, 0.25f, 0.167f, 0.5f), atom("O1", 0.9f, 0.25f, 0.6f, 0)};
    in.Atoms.Natoms = 2;
    // The index stands for the quantity and the value for its column in the reflection file, with
    // 0 for absent. The order is h, k, l, fo, fc, si, two places on from there the phase's
    // neighbours: index 5 is si and index 6 the phase. So {2, 1, 3, 0, 0, 0, 4, 0, 0} is written
    // as "k h l ph".
    in.Columns = {1, 2, 3, 4, 5, 6, 7, 0, 0};
    in.Reflection_File = "PbSO4.fou";
    in.F000 = 0.0f;
    in.Scale = 1.0f;
    return in;
}

// The file name is relative, so the caller keeps a Scratch_Dir alive around the call. The name
// r.inp also appears in the messages the tests expect.
void read_text(const std::string &text) {
    lkrn_test::write_file("r.inp", text);
    ds::Read_Fourier_Input_File("r.inp");
}

// Each case changes a fresh pbso4() record through set, then names whole lines that must or must
// not be in the text. The text is built in memory, so no scratch folder is needed.
TEST_F(Input_File, WritesTheLinesInTheirLayouts) {
    struct Case {
        const char *what;
        std::function<void(ds::Fourier_Input &)> set;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // A null set leaves the record as it is. The absent lists matter where a value means that
    // nothing is written: an Smax of 0.00005 alone must not give a Srange line ending in 0.0001,
    // and naming an atom file takes away the heading of the atom list.
    const std::vector<Case> cases = {
        {"cell, atoms, F000, columns",
         nullptr,
         {" Cell   8.4800  5.3980  6.9580   90.00   90.00   90.00",
          " Atom  Pb    0.1882  0.2500  0.1670   0.500", " Atom  O1    0.9000  0.2500  0.6000",
          " F000     0.0000    1.0000", " Form h k l fo fc si ph", " File fou PbSO4.fou",
          " File bin ", " Spgr P N M A             ", " End "},
         {}},
        {"no columns",
         [](ds::Fourier_Input &in) { in.Columns = {}; },
         {" Form h k l fo fc phase"},
         {}},
        {"columns out of order",
         [](ds::Fourier_Input &in) { in.Columns = {2, 1, 3, 0, 0, 0, 4, 0, 0}; },
         {" Form k h l ph"},
         {}},
        {"grid with a zero",
         [](ds::Fourier_Input &in) {
             // A zero in one direction must keep the line out, even though the other two counts
             // are good. Two spacings are listed because a match on whole lines would miss the
             // line if it were laid out differently.
             in.Grid = {64, 0, 64};
         },
         {},
         {" Grid   64   0  64", " Grid   64  0  64"}},
        {"grid",
         [](ds::Fourier_Input &in) {
             // Each count stands right-aligned in four columns, so 48 takes two blanks before it.
             in.Grid = {48, 48, 64};
         },
         {" Grid   48  48  64"},
         {}},
        {"kind 6 and limits",
         [](ds::Fourier_Input &in) {
             // The limits and the cut are written with four decimals in fields of ten. Smin and
             // Smax share one Srange line, while the cut has a line of its own.
             in.Fourier_Kind = 6;
             in.Smin = 0.1f;
             in.Smax = 0.8f;
             in.Sigma_Cut = 3.0f;
         },
         {" Fourier aabb", " Reflec Srange     0.1000    0.8000", " Reflec Sigma     3.0000"},
         {}},
        {"tiny limits",
         [](ds::Fourier_Input &in) { in.Smax = 0.00005f; },
         {},
         {" Reflec Srange     0.0000    0.0001"}},
        {"lists and peaks",
         [](ds::Fourier_Input &in) {
             // Mode 3 asks for both lists, so it gives a List atom line as well as a List dist
             // line. The distances have three decimals.
             in.List_Mode = 3;
             in.Distances = {0.6f, 2.6f, 2.6f};
             in.Peak_Search = 5;
         },
         {" List atom", " List dist   0.600  2.600  2.600", " Scan      5"},
         {}},
        {"atom file",
         [](ds::Fourier_Input &in) { in.Atom_File = "x.atm"; },
         {" !---- Atoms file ----!", " File atom x.atm"},
         {" !---- Atoms list ----!"}},
    };
    // The record is built anew in each pass, so no case sees what an earlier one changed.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ds::Fourier_Input in = pbso4();
        // Calling an empty std::function throws, so the cases with nullptr skip the call.
        if (c.set)
            c.set(in);
        // The check at the end of the loop relies on the title being the second line. "PbSO4 Fobs
        // map" has 14 characters, so 66 blanks must follow it.
        const std::string text = ds::Fourier_Input_Text(in);
        for (const std::string &l : c.present)
            EXPECT_TRUE(has_line(text, l)) << "[" << l << "]\n" << text;
        for (const std::string &l : c.absent)
            EXPECT_FALSE(has_line(text, l)) << l;
        // The title keeps its 80 characters, trailing blanks included.
        EXPECT_EQ(lines_of(text)[1], " Title  " + lkrn_text::fit(in.Title, 80));
    }
}

// Each text is read into a cleared record, then the error flag, the fields and the messages are
// compared. An empty stopped_at means that no message at all may appear, so a case with error set
// also needs its line here.
TEST_F(Input_File, ReadsKeywordsAndStopsAtABadLine) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        const char *what;
        std::string text;
        bool error;
        std::function<void(const ds::Fourier_Input &)> check;
        // The line where reading stopped, as the message names it after the file.
        std::string stopped_at = {};
    };
    // Keywords are given shortened, lengthened and in either case. An unknown word such as "endx"
    // is passed over without an error, while "end" stops the reading before "scan 9". A "!" opens
    // a remark after a group symbol, but on a line due as a matrix row it belongs to the row, so
    // "! 1 0" is a bad row and not a skipped line.
    const std::vector<Case> cases = {
        {"user kind", "Fourier user\n", false,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Fourier_Kind, 6); }},
        {"patterson", "four patt fcsq\n", false,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Fourier_Kind, 5); }},
        {"sran in either order", "refl sran 0.8 0.1\n", false,
         [](const ds::Fourier_Input &in) {
             // The smaller number becomes Smin whatever the order: "0.8 0.1" gives 0.1 and 0.8.
             EXPECT_FLOAT_EQ(in.Smin, 0.1f);
             EXPECT_FLOAT_EQ(in.Smax, 0.8f);
         }},
        {"five numbers give no occupancy", "atom Pb1 0.1 0.2 0.3 0.5 0.7\natom O 0 0 0 0.25\n",
         false,
         [](const ds::Fourier_Input &in) {
             // The fourth number is the occupancy when it is the last, as 0.25 for O. With a fifth
             // number, 0.5 is not taken and Occ stays 0. The ASSERT guards the indexing below and
             // leaves only this lambda, so the later cases still run.
             ASSERT_EQ(in.Atoms.Natoms, 2);
             EXPECT_EQ(in.Atoms.Atom[0].Occ, 0.0f);
             // The label as written: fourier lists it so.
             EXPECT_EQ(in.Atoms.Atom[0].Label, "Pb1");
             EXPECT_FLOAT_EQ(in.Atoms.Atom[1].Occ, 0.25f);
         }},
        {"label that is a number", "atom 12 0 0 0\n", true, nullptr, "line 1: atom 12 0 0 0"},
        {"list dist with one number", "list dist 1.0\nscan 4\n", true,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Peak_Search, 0); },
         "line 1: list dist 1.0"},
        {"list dist then atom", "list dist 2.5 0.5\nlist atom\n", false,
         [](const ds::Fourier_Input &in) {
             // The second list line adds to the first and does not replace it, which makes mode 3.
             // The two distances are put in rising order.
             EXPECT_EQ(in.List_Mode, 3);
             EXPECT_FLOAT_EQ(in.Distances[0], 0.5f);
             EXPECT_FLOAT_EQ(in.Distances[1], 2.5f);
             // Two numbers: fourier lists no angles.
             EXPECT_FLOAT_EQ(in.Distances[2], 0.0f);
         }},
        {"file bin with a name", "file bin map\n", false,
         [](const ds::Fourier_Input &in) {
             // A name without an extension gets ".bin".
             EXPECT_TRUE(in.Binary_Wanted);
             EXPECT_EQ(in.Binary_File, "map.bin");
         }},
        {"file binx is no bin line", "file binx map\n", false,
         [](const ds::Fourier_Input &in) {
             // The word after "file" must match in full, unlike the keywords, which count on four
             // characters. The line is ignored without an error.
             EXPECT_FALSE(in.Binary_Wanted);
             EXPECT_EQ(in.Binary_File, "");
         }},
        {"file names keep their case", "FILE FOU PbSO4.fou\nfile atom Sites.ATM\n", false,
         [](const ds::Fourier_Input &in) {
             // The keywords are matched in either case, but the names must come through untouched,
             // since file systems may tell the cases apart.
             EXPECT_EQ(in.Reflection_File, "PbSO4.fou");
             EXPECT_EQ(in.Atom_File, "Sites.ATM");
         }},
        {"grid needs three", "title t\n\ngrid 8 8\n", true, nullptr, "line 3: grid 8 8"},
        {"scan needs one", "scan\n", true, nullptr, "line 1: scan"},
        // A count is the integer written: past the 32-bit range getnum's integer wraps
        // (2^31 to -2^31) and 3E9 reads as 3, another grid or search than the one asked.
        {"grid past the integer range", "grid 2147483648 8 8\n", true,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Grid, (std::array<int, 3>{})); },
         "line 1: grid 2147483648 8 8"},
        {"grid in exponent form", "scan 2\ngrid 8 3E9 8\n", true,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Grid, (std::array<int, 3>{})); },
         "line 2: grid 8 3E9 8"},
        {"scan past the integer range", "scan -3000000000\n", true,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Peak_Search, 0); },
         "line 1: scan -3000000000"},
        {"scan in exponent form", "scan 3e9\n", true,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Peak_Search, 0); }, "line 1: scan 3e9"},
        {"counts that fit", "grid 0 -1 2147483647\nscan -2147483648\n", false,
         [](const ds::Fourier_Input &in) {
             // Zero and negative counts are read as written; only the form and the 32-bit range
             // are checked here, and both ends of that range are accepted.
             EXPECT_EQ(in.Grid, (std::array<int, 3>{0, -1, 2147483647}));
             // Written as a difference because 2147483648 does not fit an int, so negating that
             // literal would give a wider type.
             EXPECT_EQ(in.Peak_Search, -2147483647 - 1);
         }},
        {"keywords on four characters", "cells 5 6 7 90 91 92\ntitle A Map\nspgr p 21/c 1 x y\n",
         false,
         [](const ds::Fourier_Input &in) {
             // The title comes back in lower case and the group symbol in upper case, whatever was
             // typed.
             EXPECT_FLOAT_EQ(in.Cell_Angle[2], 92.0f);
             EXPECT_EQ(in.Title, "a map");
             EXPECT_EQ(in.Spg_Symbol, "P 21/C 1 X Y");
         }},
        {"spgr keeps its setting", "spgr I 41/a m d :2 ! zircon\n", false,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Spg_Symbol, "I 41/A M D :2"); }},
        {"matrix rows may begin with !", "tran matr\n! 1 0\n1 0 0\n0 1 0\nscan 3\n", true, nullptr,
         "line 2: ! 1 0"},
        {"matrix rows read as rows", "tran matr 1 0 0\n0 1 0\n0 0 1\nscan 3\n", false,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Peak_Search, 3); }},
        {"end needs a blank", "endx\nscan 2\nend\nscan 9\n", false,
         [](const ds::Fourier_Input &in) { EXPECT_EQ(in.Peak_Search, 2); }},
        {"form words", "form h k l fo fc phase\n", false,
         [](const ds::Fourier_Input &in) {
             // A column's number is the place of its word, so without "si" the phase is the sixth
             // word and index 5 stays 0.
             EXPECT_EQ(in.Columns, (std::array<int, 9>{1, 2, 3, 4, 5, 0, 6, 0, 0}));
         }},
        {"f000 pair and blank", "f000 12.5 0.9\n", false,
         [](const ds::Fourier_Input &in) {
             // The first number is F000 and the second the scale, the order in which the writer
             // puts them.
             EXPECT_FLOAT_EQ(in.F000, 12.5f);
             EXPECT_FLOAT_EQ(in.Scale, 0.9f);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The record and the messages outlive a pass, so both are cleared to keep one case from
        // passing on what another left.
        ds::input() = ds::Fourier_Input{};
        shown.clear();
        read_text(c.text);
        // The loop does not reset the flag, so a false after a failing case also shows that the
        // read clears it.
        EXPECT_EQ(ds::state().Error, c.error);
        // The checks also run after an error, which shows where the reading stopped: after the bad
        // "list dist 1.0" the "scan 4" below it must not have been taken.
        if (c.check)
            c.check(ds::input());
        // A job read only in part is said, naming the file and the line.
        EXPECT_EQ(shown, c.stopped_at.empty()
                             ? std::vector<std::string>{}
                             : std::vector<std::string>{"Error reading the input file r.inp, " +
                                                        c.stopped_at})
            << c.text;
    }
}

// Writes a record, clears it, reads it back and compares, then gives the same file to fourier's
// reader. No number has more decimals than its layout writes, so the values survive the trip
// through text.
TEST_F(Input_File, SavedRecordReadsBackAndFourierReadsIt) {
    lkrn_test::Scratch_Dir dir;
    ds::Fourier_Input in = pbso4();
    // One character longer than the label field of the Atom line, so it comes back as "Pb12".
    in.Atoms.Atom[0].Label = "Pb12x";
    in.Grid = {48, 48, 64};
    in.Fourier_Kind = 3;
    in.Smin = 0.05f;
    in.Smax = 0.6f;
    in.Sigma_Cut = 2.0f;
    in.List_Mode = 2;
    in.Distances = {0.6f, 2.6f, 2.8f};
    in.Peak_Search = 7;
    in.F000 = 11.5f;
    in.Scale = 0.25f;
    ds::input() = in;
    ASSERT_TRUE(ds::Write_Fourier_Input_File("round.inp"));
    // Without this the comparison could succeed on the values just stored, even if the reader took
    // nothing.
    ds::input() = ds::Fourier_Input{};
    ds::Read_Fourier_Input_File("round.inp");
    ASSERT_FALSE(ds::state().Error);
    const ds::Fourier_Input &back = ds::input();
    // The reader lowers the case of the title, so it is not compared with in.Title.
    EXPECT_EQ(back.Title, "pbso4 fobs map");
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(back.Cell_Length[k], in.Cell_Length[k]);
        EXPECT_FLOAT_EQ(back.Cell_Angle[k], in.Cell_Angle[k]);
        EXPECT_FLOAT_EQ(back.Distances[k], in.Distances[k]);
    }
    EXPECT_EQ(back.Spg_Symbol, "P N M A");
    ASSERT_EQ(back.Atoms.Natoms, 2);
    EXPECT_EQ(back.Atoms.Atom[0].Label, "Pb12");
    // The reader derives the symbol from the label, dropping the digits.
    EXPECT_EQ(back.Atoms.Atom[0].Chem_Symbol, "Pb");
    EXPECT_FLOAT_EQ(back.Atoms.Atom[0].X[0], 0.1882f);
    EXPECT_FLOAT_EQ(back.Atoms.Atom[0].Occ, 0.5f);
    // The zero was not written, so this checks that an Atom line without an occupancy reads as 0.
    EXPECT_EQ(back.Atoms.Atom[1].Occ, 0.0f);
    EXPECT_EQ(back.Fourier_Kind, 3);
    EXPECT_EQ(back.Grid, in.Grid);
    EXPECT_FLOAT_EQ(back.F000, 11.5f);
    EXPECT_FLOAT_EQ(back.Scale, 0.25f);
    EXPECT_FLOAT_EQ(back.Smin, 0.05f);
    EXPECT_FLOAT_EQ(back.Smax, 0.6f);
    EXPECT_FLOAT_EQ(back.Sigma_Cut, 2.0f);
    EXPECT_EQ(back.Columns, in.Columns);
    EXPECT_EQ(back.Reflection_File, "PbSO4.fou");
    // pbso4() does not set this field; the bare " File bin " line in the file turns it on.
    EXPECT_TRUE(back.Binary_Wanted);
    EXPECT_EQ(back.List_Mode, 2);
    EXPECT_EQ(back.Peak_Search, 7);

    // fourier's own reader takes the same file.
    lkrn_test::write_file("PbSO4.fou", "1 0 0 10.0 9.0 0.5 0.0\n");
    // The order matters: the settings are initialised, the name is taken, both units are opened
    // and only then are the commands read.
    lkrn_fourier::Fourier_Settings F;
    lkrn_fourier::Init_Fourier(F);
    lkrn_fourier::Fourier_Command_Line(F, {"round"});
    ASSERT_EQ(
        rt::open_unit(lkrn_fourier::Unit_Input, "round.inp", {rt::Status::Old, rt::Action::Read}),
        0);
    ASSERT_EQ(rt::open_unit(lkrn_fourier::Unit_Listing, "round.fout",
                            {rt::Status::Replace, rt::Action::Write}),
              0);
    lkrn_fourier::Read_Fourier_Commands(F);
    // Closed before the listing is read for the failure message, so that what was written to it
    // has reached the file.
    lkrn_fourier::Close_Fourier_Files(F);
    EXPECT_EQ(F.Error, 0) << lkrn_test::read_file("round.fout");
    EXPECT_EQ(F.Map_Kind, 3);
    EXPECT_EQ(F.Atoms.Natoms, 2);
    EXPECT_FLOAT_EQ(F.Cell.cell[0], 8.48f);
    EXPECT_EQ(F.nx, 48);
    EXPECT_EQ(F.nz, 64);
    // Both programs number the columns from 1, so the phase is still in column 7.
    EXPECT_EQ(F.Columns[lkrn_fourier::Col_Phase], 7);
    EXPECT_EQ(F.Peaks_Requested, 7);
    EXPECT_FLOAT_EQ(F.F000, 11.5f);
    EXPECT_TRUE(F.Smax_Given);
    // The file holds "P N M A", while fourier keeps the symbol with lower-case letters. A search
    // is used, so text around the symbol does not matter.
    EXPECT_NE(F.SpG.HM_Symbol.find("P n m a"), std::string::npos) << F.SpG.HM_Symbol;
}

// A group symbol past 12 characters, read from the file kstr writes and saved again, builds in
// fourier the group it names (its first 12 characters, "I 41/A M D :", are refused).
TEST_F(Input_File, LongGroupSymbolReachesFourier) {
    lkrn_test::Scratch_Dir dir;
    // Six values in the order h k l fo fc phase, which is the Form line the writer gives a record
    // without columns.
    lkrn_test::write_file("z.fou", "2 0 0 10.0 9.0 0.0\n");
    read_text("cell 6.607 6.607 5.982 90 90 90\nSpgr I 41/a m d :2\nfour fobs\nfile fou z.fou\n");
    ASSERT_FALSE(ds::state().Error);
    ASSERT_TRUE(ds::Write_Fourier_Input_File("zircon.inp"));
    lkrn_fourier::Fourier_Settings F;
    lkrn_fourier::Init_Fourier(F);
    lkrn_fourier::Fourier_Command_Line(F, {"zircon"});
    ASSERT_EQ(
        rt::open_unit(lkrn_fourier::Unit_Input, "zircon.inp", {rt::Status::Old, rt::Action::Read}),
        0);
    ASSERT_EQ(rt::open_unit(lkrn_fourier::Unit_Listing, "zircon.fout",
                            {rt::Status::Replace, rt::Action::Write}),
              0);
    lkrn_fourier::Read_Fourier_Commands(F);
    lkrn_fourier::Close_Fourier_Files(F);
    EXPECT_EQ(F.Error, 0) << lkrn_test::read_file("zircon.fout");
    // The Hall symbol is compared because it also fixes the origin: both settings of I 41/a m d
    // share that name, but only :2 has this Hall symbol.
    EXPECT_EQ(F.SpG.Hall_Symbol, "-I 4bd 2");
}

// Names with blanks or a dotted folder go through the command file whole: denscope writes
// them, reads them back, and fourier opens the reflection file they name.
TEST_F(Input_File, ReflectionAndMapNamesWithBlanksAndDottedFolders) {
    lkrn_test::Scratch_Dir dir;
    // bin_line takes the place of the bare " File bin " that denscope writes, and binary is the
    // map name expected from it, empty where the line names none.
    struct Case {
        const char *reflections, *bin_line, *binary;
    };
    // The folder "run.v2" has a dot and the map name has none, so ".bin" must still be added:
    // "run.v2/map" becomes "run.v2/map.bin".
    const Case cases[] = {
        {"PbSO4.fou", " File bin ", ""},
        {"pb so4.fou", " File bin ", ""},
        {"run.v2/pb so4.fou", " File bin \"run.v2/the map\"", "run.v2/the map.bin"},
        {"run.v2/pbso4.fou", " File bin run.v2/map", "run.v2/map.bin"}};
    fs::create_directories("run.v2");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reflections);
        ds::Fourier_Input in = pbso4();
        in.Reflection_File = c.reflections;
        ds::input() = in;
        ASSERT_TRUE(ds::Write_Fourier_Input_File("names.inp"));
        std::string text = lkrn_test::read_file("names.inp");
        const std::string name(c.reflections);
        // Quotes are expected only around a name with a blank; a dot or a slash does not call for
        // them.
        const std::string quoted = name.find(' ') == std::string::npos ? name : "\"" + name + "\"";
        EXPECT_NE(text.find(" File fou " + quoted + "\n"), std::string::npos) << text;
        // Only the start of the line is replaced, and its newline stays. For the first two cases
        // the replacement is the same text.
        text.replace(text.find(" File bin "), std::string(" File bin ").size(), c.bin_line);
        lkrn_test::write_file("names.inp", text);
        ds::input() = ds::Fourier_Input{};
        ds::Read_Fourier_Input_File("names.inp");
        ASSERT_FALSE(ds::state().Error);
        // The quotes belong to the file's layout and must be gone from the name.
        EXPECT_EQ(ds::input().Reflection_File, name);
        EXPECT_EQ(ds::input().Binary_File, c.binary);

        // The reflection file is created under the plain name before fourier reads the commands
        // that name it.
        lkrn_test::write_file(name, "1 0 0 10.0 9.0 0.5 0.0\n");
        lkrn_fourier::Fourier_Settings F;
        lkrn_fourier::Init_Fourier(F);
        lkrn_fourier::Fourier_Command_Line(F, {"names"});
        ASSERT_EQ(rt::open_unit(lkrn_fourier::Unit_Input, "names.inp",
                                {rt::Status::Old, rt::Action::Read}),
                  0);
        ASSERT_EQ(rt::open_unit(lkrn_fourier::Unit_Listing, "names.fout",
                                {rt::Status::Replace, rt::Action::Write}),
                  0);
        lkrn_fourier::Read_Fourier_Commands(F);
        lkrn_fourier::Close_Fourier_Files(F);
        EXPECT_EQ(F.Error, 0) << lkrn_test::read_file("names.fout");
        EXPECT_EQ(F.Reflection_File, name);
        // With no map named, the name fourier settles on is not checked.
        if (*c.binary != '\0') {
            EXPECT_EQ(F.Binary_File, c.binary);
        }
    }
}

// Two failures are tried, one when the file is opened and one when it is closed. Both must return
// false and set the error flag.
TEST_F(Input_File, AFailedWriteLeavesTheOldFile) {
    lkrn_test::Scratch_Dir dir;
    ds::input() = pbso4();
    // Cleared first, so that a true afterwards can only come from the write. The same is done
    // before the second attempt.
    ds::state().Error = false;
    EXPECT_FALSE(ds::Write_Fourier_Input_File("no/such/folder/x.inp"));
    EXPECT_TRUE(ds::state().Error);
    // Compared before the second failure, which may add a message of its own.
    EXPECT_EQ(shown, (std::vector<std::string>{"Cannot open the input file"}));

    // A disk that fills up while writing leaves the old file as it was.
    lkrn_test::write_file("keep.inp", " End \n");
    ds::state().Error = false;
    // Set after keep.inp has been written, so that the failing close is the one in the write under
    // test and not the one in the preparation.
    rt::fail_next_close(ENOSPC);
    EXPECT_FALSE(ds::Write_Fourier_Input_File("keep.inp"));
    EXPECT_TRUE(ds::state().Error);
    EXPECT_EQ(lkrn_test::read_file("keep.inp"), " End \n");
    // A single entry means that keep.inp is alone in the folder: neither failed write has left a
    // partial or temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

} // namespace

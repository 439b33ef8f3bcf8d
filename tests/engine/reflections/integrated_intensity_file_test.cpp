// The integrated-intensity reader: the format extension, the stops with their
// texts, the codes, sigmas and places of two phases, flipping ratios with an
// orientation matrix, F to F^2, the extinction coefficients of the phase's
// model, and the NaCl list against numpy and cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/capture_roles.h"
#include "../support/scratch_dir.h"
#include "engine/model/engine_tables.h"
#include "engine/model/integrated_intensity_tables.h"
#include "engine/model/packed_hkl.h"
#include "engine/model/phase_tables.h"
#include "engine/model/reflection_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/reflections/integrated_intensity_file.h"
#include "library/crystal/crystal_metrics.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "library/symmetry/crystallographic_symmetry.h"

namespace {

namespace t = lkrn_engine_tables;
namespace refl = lkrn_reflection_tables;
namespace it = lkrn_integrated_tables;
namespace wa = lkrn_work_arrays;
using lkrn_integrated_intensity_file::Read_Integrated_Intensities;

// Number of rows in the arrays, which the reader fills from the top down: observation 1 is in row
// 8999, observation 2 in row 8998. The NaCl list with its 8578 reflections has to fit.
constexpr int File_Max_Refl = 9000;
// Kept at namespace scope because the role below captures nothing; read() sets it before each
// call, and the tests use it afterwards to build the expected messages.
std::string Int_Path; // what the run-file role opens on unit 15

// Gives the reader two cubic phases, its work arrays and a listing on unit 7. A test passes the
// text of a file to read() and then inspects the arrays, the captured messages or the listing.
// Tables and messages persist between reads within one test, so a test that reads repeatedly
// resets what it depends on.
class Int_Reader : public ::testing::Test {
protected:
    void SetUp() override {
        auto roles = lkrn_test::capture_roles();
        roles.Open_Run_Files = [](int, int, int) {
            // The flag is true when open_unit returns anything but 0; the message is set in either
            // case.
            lkrn_run_globals::Open_Error_Flag =
                lkrn_runtime::open_unit(
                    15, Int_Path, {lkrn_runtime::Status::Old, lkrn_runtime::Action::Read}) != 0;
            lkrn_run_globals::Open_Error_Message = " cannot open " + Int_Path;
        };
        lkrn_front_end::install_roles(roles);
        lkrn_test::Captured_Messages.clear();
        auto &d = lkrn_run_dimensions::Run_Dimensions;
        d.MaxREFLX = File_Max_Refl;
        d.MaxPOINT = File_Max_Refl;
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->allocate({File_Max_Refl, 1, 1});
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA})
            a->allocate({File_Max_Refl, 1, 1});
        // Column 3 receives sin(theta)/lambda. Columns 0 to 2 take the extinction terms, and for
        // flipping ratios column 0 holds the first real after the code and columns 4 and 5 the
        // fourth and fifth.
        ra.REFS.allocate({File_Max_Refl, 6, 1});
        ra.extraSXinfo.allocate(File_Max_Refl, 1);
        wa::Point_Arrays.IWW.allocate({File_Max_Refl, 1, 1});
        it::Reset_Integrated_Tables();
        // The rows of phase 2 start after those counted for phase 1, so a count left by an earlier
        // test must not survive.
        t::Nref_Int = {};
        for (int ph = 0; ph < 2; ++ph) {
            t::Phase_Header[ph] = {};
            t::Phase_Pattern[ph][0] = {};
            t::Phase_Symmetry[ph].MagMat = 0;
            // A different table from the t::Phase_Pattern cleared above, despite the same name;
            // both need the reset.
            refl::Phase_Pattern[ph][0] = {};
            // phase() counts from 1, the arrays above from 0. Both phases get the same group and
            // cell, the cubic edge used in the hand calculations below.
            phase(ph + 1, "F m -3 m", 5.641087f);
        }
        // With a threshold of 0 sigma a positive intensity counts as observed; the NaCl test
        // raises it to 10.
        t::N_Sigma[0][0] = t::N_Sigma[0][1] = 0.0f;
        t::Iwg[0] = 0;
        // Replace starts the listing afresh, so index 0 of listing() is the first line written in
        // the current test.
        lkrn_runtime::open_unit(7, "listing.out",
                                {lkrn_runtime::Status::Replace, lkrn_runtime::Action::Write});
    }
    void TearDown() override {
        lkrn_runtime::close_unit(7);
        // A stop leaves the reader by an exception, so unit 15 is closed here whatever way the
        // last read ended.
        lkrn_runtime::close_unit(15);
        auto &ra = wa::Reflection_Arrays;
        for (auto *a : {&ra.IREFS, &ra.IHKL, &ra.ICOD, &ra.MLT})
            a->release();
        for (auto *a : {&ra.FOBS, &ra.SIGM, &ra.GAM, &ra.ASFA, &ra.BSFA, &ra.REFS})
            a->release();
        ra.extraSXinfo.release();
        wa::Point_Arrays.IWW.release();
    }
    static void phase(int ph, const char *group, float a) {
        auto &s = refl::phase_symmetry(ph);
        // Reset first, so that nothing of a previous group or cell stays in the entry.
        s = {};
        lkrn_crystallographic_symmetry::Set_SpaceGroup(group, s.SpG);
        lkrn_crystal_metrics::set_crystal_cell({a, a, a}, {90, 90, 90}, s.Cell);
    }
    // Writes the file and reads it for the phase; "" when the read returned,
    // else the text of the stop.
    std::string read(const std::string &text, int ph = 1) {
        Int_Path = (dir_.path() / ("p" + std::to_string(ph) + ".int")).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the reader opens it.
        std::ofstream(Int_Path) << text;
        try {
            Read_Integrated_Intensities(1, ph);
        } catch (const lkrn_runtime::Program_Stop &) {
            // Relies on the text of the stop being the last message captured. Earlier warnings
            // stay in the list, where said() can find them.
            return lkrn_test::Captured_Messages.back();
        }
        return {};
    }
    static std::vector<std::string> listing() {
        // Unit 7 is still open for writing, so its buffer must reach the disk before the file is
        // read.
        lkrn_runtime::flush_unit(7);
        std::ifstream in("listing.out");
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }
    static bool said(const std::string &m) {
        // The whole text has to match, leading and trailing blanks included.
        for (const auto &c : lkrn_test::Captured_Messages)
            if (c == m)
                return true;
        return false;
    }
    // Row of the j-th observation of the pattern (1-based, top down).
    static std::size_t row(int j) { return static_cast<std::size_t>(File_Max_Refl - j); }
    lkrn_test::Scratch_Dir dir_;
};

TEST_F(Int_Reader, ShortFormatIsExtendedAndCodesSigmasAreStored) {
    // The given format covers 12 + 16 + 4 = 32 columns; the three f8.0 added to it cover 24 more
    // and make 56.
    ASSERT_EQ(read("title line\n(3i4,2f8.2,i4)\n  1.0  0  0\n"
                   "   1   1   1  100.00   10.00   1\n"
                   "   2   0   0   50.00    0.00  25\n"
                   "   2   2   0   25.00    5.00   3                        extra text\n"),
              "");
    EXPECT_TRUE(said(" WARNING: For integrated intensity data the program expect to read 3 final "
                     "real numbers"));
    EXPECT_TRUE(said(" WARNING: The format has been changed accordingly to: (3i4,2f8.2,i4,3f8.0)"));
    auto &ra = wa::Reflection_Arrays;
    // The reflection excluded by its code is still counted and keeps its row.
    EXPECT_EQ(t::Nref_Int[0][0], 3);
    EXPECT_EQ(ra.ICOD(row(1), 0), 1);
    EXPECT_EQ(ra.ICOD(row(2), 0), 0); // 25 excludes
    EXPECT_EQ(ra.ICOD(row(3), 0), 3);
    // A sigma of 0.00 in the file is stored as 0.001, so dividing by it stays finite.
    EXPECT_EQ(ra.SIGM(row(2), 0), 0.001f);
    EXPECT_EQ(ra.FOBS(row(3), 0), 25.0f);
    const auto u = lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(3), 0));
    EXPECT_EQ(u.h, 2);
    EXPECT_EQ(u.k, 2);
    EXPECT_EQ(u.l, 0);
    EXPECT_EQ(u.component, 1);
    EXPECT_EQ(u.phase, 1);
    // In a cubic cell sin(theta)/lambda is sqrt(h^2 + k^2 + l^2) / (2a), for 1 1 1 about 0.1535.
    EXPECT_NEAR(ra.REFS(row(1), 3, 0), std::sqrt(3.0f) / (2 * 5.641087f), 1e-6f);
    // The tail beyond the 56 columns of the extended format.
    EXPECT_EQ(std::string(lkrn_text::trim(ra.extraSXinfo(row(3), 0))), "extra text");
    const auto l = listing();
    EXPECT_EQ(l.at(0), " => Header of the Integrated Intensity file:");
    EXPECT_EQ(l.at(1), " -> Title: title line");
    EXPECT_EQ(l.at(2), " -> Format of data: (3i4,2f8.2,i4)");
}

// A closing A descriptor, the label the data reduction writes after the numbers, is left out
// of the format: the reals a short format lacks came after it, which no line could read, and
// the list ended at its first line. The label stays the extra information.
TEST_F(Int_Reader, ClosingTextDescriptorLeavesTheLabelAsExtraInformation) {
    struct Case {
        const char *format, *widened; // widened: "" when the format is kept
        bool flipping;
    };
    // The reals after the integer code decide. The first format has 1 + 3 = 4 where a
    // flipping-ratio list takes five, so one f8.0 is added; the second has five, and the third has
    // four where an intensity list needs three, so both are kept.
    const Case cases[] = {
        {"(3i4,2f10.6,i5,f8.5,3f8.2,a)", "(3i4,2f10.6,i5,f8.5,3f8.2,1f8.0)", true},
        {"(3i4,2f10.6,i5,f8.5,4f8.2, A20)", "", true},
        {"(3i4,2f14.4,i5,4f8.2,a)", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        lkrn_test::Captured_Messages.clear();
        // The second header value 2 makes the list one of flipping ratios; the title has no part
        // in it. The sixth value 0 means that no orientation matrix follows.
        const std::string head = std::string(c.flipping ? "flip\n" : "ints\n") + c.format +
                                 (c.flipping ? "\n 1.0 2 0 0.94 0.94 0 0 0\n" : "\n 1.0 0 0\n");
        const std::string line = c.flipping
                                     ? "   1   1   1  1.200000  0.010000    1 0.87500    0.00    "
                                       "0.00    0.00    0.00 ?"
                                     : "   1   1   1      100.0000       10.0000    1    0.00    "
                                       "0.00    0.00    0.00 ?";
        // The same line is given twice, so a count of 2 shows that reading went on past the first.
        ASSERT_EQ(read(head + line + "\n" + line + "\n"), "");
        EXPECT_EQ(t::Nref_Int[0][0], 2);
        auto &ra = wa::Reflection_Arrays;
        EXPECT_FLOAT_EQ(ra.FOBS(row(2), 0), c.flipping ? 1.2f : 100.0f);
        if (c.flipping) {
            EXPECT_FLOAT_EQ(ra.REFS(row(2), 0, 0), 0.875f);
        }
        EXPECT_EQ(std::string(lkrn_text::trim(ra.extraSXinfo(row(2), 0))), "?");
        EXPECT_EQ(
            said(std::string(" WARNING: The format has been changed accordingly to: ") + c.widened),
            *c.widened != '\0');
    }
}

// Where the list ends: a line the format cannot read still ends it, but the reflections after
// it would be lost without a word, so that line is named with the file; the usual ends (the
// end of the file, a 0 0 0 line, a blank line) say nothing.
TEST_F(Int_Reader, UnreadableLineThatEndsTheListIsNamed) {
    const std::string head = "t\n(3i4,2f8.2,i4,3f8.0)\n1.0 0 0\n";
    const std::string one = "   1   1   1  100.00   10.00   1\n",
                      two = "   2   0   0   50.00    5.00   1\n";
    struct Case {
        std::string body;
        int count, line; // line 0: no warning
    };
    const std::vector<Case> cases = {
        {one + "   2   0   0********    5.00   1\n" + two, 1, 5},
        {one + two + "END\n", 2, 6},
        {one + "! a comment\n" + "   3   1   1   12.5O    1.00   1\n" + two, 1, 6},
        {one + two, 2, 0},
        {one + two + "   0   0   0\nEND\n", 2, 0},
        {one + "\n" + two, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        lkrn_test::Captured_Messages.clear();
        ASSERT_EQ(read(head + c.body), "");
        EXPECT_EQ(t::Nref_Int[0][0], c.count);
        const std::string warning =
            " WARNING: line " + std::to_string(c.line) + " of " + Int_Path +
            " cannot be read with the format (3i4,2f8.2,i4,3f8.0): the list "
            "of reflections ends there";
        EXPECT_EQ(said(warning), c.line != 0);
        // Counting by a fragment of the text also catches a warning with another line number,
        // which the exact comparison above would miss.
        int warnings = 0;
        for (const auto &m : lkrn_test::Captured_Messages)
            warnings += m.find(" cannot be read with the format ") != std::string::npos;
        EXPECT_EQ(warnings, c.line != 0 ? 1 : 0);
        // The next case rewrites the same p1.int, so the unit is released first.
        lkrn_runtime::close_unit(15);
    }
}

TEST_F(Int_Reader, FatalConditionsStopWithTheirTexts) {
    // The 0 0 0 line ends the list before anything was stored, and a count of zero is a stop, not
    // an empty result.
    EXPECT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n1.0 0 0\n   0   0   0\n"), " Zero reflections!! ");
    EXPECT_TRUE(said(" No reflection read: Probably the format given in the INT file is wrong"));
    EXPECT_TRUE(said(" The used format is: (3i4,2f8.2,i4,3f8.0)"));
    EXPECT_TRUE(said(" Remember that, even if not given, the program expect to read four real "
                     "numbers after  F^2  & Sigma(F^2)"));
    EXPECT_TRUE(said(" In the case of flipping ratio data, the program expect to read five/six "
                     "real numbers after  F^2  & Sigma(F^2)"));

    // The end of the file inside the header names the file and its last line: an empty file,
    // a reflection list without a format line, a header without its values or its UB rows.
    const std::vector<std::pair<std::string, int>> short_headers = {
        {"", 0},
        {"t\nno format here\n", 2},
        {"   1   1   1 52001.5 1260.87   1\n  -1   1   1 57459.1 1399.88   4\n", 2},
        {"t\n(3i4,2f8.2,i4,3f8.0)\n! only a comment\n", 3},
        {"t\n(3i4,2f8.2,i4,3f8.0)\n1.0 0 0 0 0 1\n1 0 0\n", 4},
    };
    for (const auto &[text, last] : short_headers) {
        SCOPED_TRACE(text);
        lkrn_test::Captured_Messages.clear();
        EXPECT_EQ(read(text), "Error reading the format item in the integrated intensity file");
        EXPECT_TRUE(said(" Integrated intensity file " + Int_Path + ": the file ends after line " +
                         std::to_string(last) +
                         ", before its title, its format line in parentheses and its header "
                         "values"));
        lkrn_runtime::close_unit(15);
    }

    // Powder clusters beyond the sphere of reflection (neutrons: no X-ray line).
    t::Phase_Pattern[0][0].Jtyp = 1;
    // For 10 10 10 sin(theta)/lambda is sqrt(300) / (2 * 5.641087) = 1.535; times the wavelength
    // 3.0 it gives a sine of 4.6, so no angle exists.
    EXPECT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n3.0 0 2\n  10  10  10  100.00   10.00   0\n"),
              " Error in the list of reflections ");
    // The listing names the offending reflection in its last line.
    EXPECT_EQ(listing().back(), " ->   10  10  10");

    // Vectors: the count, and a line naming a vector the phase does not have.
    t::Phase_Header[0].Nvk = 1;
    t::Kvec_Param_Table.value(1, 1, 1) = 0.5f;
    EXPECT_EQ(read("t\n(4i4,2f8.2,i4,3f8.0)\n1.0 0 0\n2\n1 0.5 0 0\n2 0 0.5 0\n"),
              " Wrong number of k-vectors!! ");
    EXPECT_TRUE(
        said(" Integrated intensity file " + Int_Path +
             ", line 4: Wrong number of k-vectors!! (2 in the file, 1 in the control file)"));
    EXPECT_EQ(read("t\n(4i4,2f8.2,i4,3f8.0)\n1.0 0 0\n1\n1 0.5 zero 0\n"),
              " Error reading the k-vectors!! ");
    EXPECT_TRUE(said(" Integrated intensity file " + Int_Path +
                     ", line 5: Error reading the k-vectors!! "));
    EXPECT_EQ(read("t\n(4i4,2f8.2,i4,3f8.0)\n1.0 0 0\n1\n1 0.5 0 0\n"
                   "   1   1   1   1  100.00   10.00   1\n"
                   "   1   1   1   2  100.00   10.00   1\n"),
              " Propagation vector number 2 outside 0..1 in line 7 of file " + Int_Path);
    // An index the packed code cannot hold: 128 spilt into the next index's bits, and
    // -2147483648 wrapped round.
    t::Phase_Header[0].Nvk = 0;
    // 127 is the largest index the packed code holds, so 128 is the first value past the upper
    // end.
    EXPECT_EQ(read("t\n(3i4,2f8.2,i4)\n1.0 0 0\n   1   1   1  100.00   10.00   1\n"
                   "   1 128   1  100.00   10.00   1\n"),
              " Index 128 outside -128..127 in line 5 of file " + Int_Path);
    // Fields of twelve columns are needed here, since the eleven characters of this number do not
    // fit into i4.
    EXPECT_EQ(read("t\n(3i12,2f8.2,i4)\n1.0 0 0\n           1 -2147483648           1  100.00"
                   "   10.00   1\n"),
              " Index -2147483648 outside -128..127 in line 4 of file " + Int_Path);
}

TEST_F(Int_Reader, PeakClustersCountOneAndTwoPhasesStack) {
    t::Phase_Pattern[0][0].Jtyp = 1;
    // The third header value 2 declares peak clusters, which goes with Jtyp 1. The file gives the
    // code 0, yet the stored code is 1.
    ASSERT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n1.5 0 2\n"
                   "   1   1   1  100.00   10.00   0\n   2   0   0   80.00    8.00   0\n"),
              "");
    auto &ra = wa::Reflection_Arrays;
    EXPECT_EQ(ra.ICOD(row(1), 0), 1);
    EXPECT_EQ(ra.MLT(row(1), 0), 8); // {111} in m-3m with Friedel's law
    EXPECT_EQ(ra.MLT(row(2), 0), 6);
    // The second phase continues below the first.
    ASSERT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n1.0 0 0\n   3   1   1   30.00    3.00   1\n", 2), "");
    // The count is kept for each phase on its own, while the rows run on: two rows of phase 1 put
    // this reflection in row(3).
    EXPECT_EQ(t::Nref_Int[0][1], 1);
    EXPECT_EQ(lkrn_packed_hkl::Unpack_Hkl(ra.IREFS(row(3), 0)).phase, 2);
    EXPECT_EQ(ra.FOBS(row(3), 0), 30.0f);
    // Reading phase 2 must leave the rows of phase 1 as they were.
    EXPECT_EQ(ra.FOBS(row(1), 0), 100.0f);
}

TEST_F(Int_Reader, FlippingRatiosWithOrientationMatrix) {
    // The header holds the wavelength, the 2 for flipping ratios, the data type, two polarisation
    // values and a 1 announcing the three rows of the matrix.
    ASSERT_EQ(read("flip\n(3i4,2f8.4,i4,5f8.4)\n0.84 2 0 0.9 0.8 1\n"
                   "0.1 0.0 0.0\n0.0 0.2 0.0\n0.0 0.1 0.3\n"
                   "   1   2   3  1.2000  0.0100   1  0.1000  0.2000  0.3000  0.4000  0.5000\n"),
              "");
    auto &ra = wa::Reflection_Arrays;
    // z = UB (1, 2, 3) = (0.1, 0.4, 1.1).
    EXPECT_NEAR(ra.GAM(row(1), 0), 1.0f - 1.21f / (0.01f + 0.16f + 1.21f), 1e-6f);
    EXPECT_EQ(ra.REFS(row(1), 4, 0), 0.4f);
    EXPECT_EQ(ra.REFS(row(1), 5, 0), 0.5f);
    EXPECT_EQ(it::int_file(1, 1).polarp, 0.9f);
    EXPECT_EQ(listing().at(0), " => Header of the Flipping Ratios file:");
}

TEST_F(Int_Reader, TheDataTypeOfTheHeaderIsKeptForTheStructureFactors) {
    // The third header value: 0 single crystal, 1 powder or twin, 2 and -2
    // peak clusters; flipping ratios are read as 0.
    struct Case {
        const char *header;
        int jtyp, want;
    };
    // Jtyp has to fit the header: 1 goes with type 2 and -1 with type -2. The last case has type 1
    // in a flipping-ratio header and is still stored as 0.
    for (const Case &c : {Case{"1.0 0 0", 0, 0}, Case{"1.0 0 1", 0, 1}, Case{"1.5 0 2", 1, 2},
                          Case{"0.5 0 -2", -1, -2}, Case{"0.84 2 1", 0, 0}}) {
        t::Phase_Pattern[0][0].Jtyp = c.jtyp;
        // A value that no case expects, so a read that leaves the entry untouched fails the
        // comparison.
        t::Int_Data_Type[0][0] = 99;
        // Five reals after the code are enough for either kind of list, so one format and one data
        // line serve the five headers.
        ASSERT_EQ(
            read(std::string("t\n(3i4,2f8.2,i4,5f8.0)\n") + c.header +
                 "\n   1   1   1  100.00   10.00   1     1.0     0.0     0.0     0.0     0.0\n"),
            "")
            << c.header;
        EXPECT_EQ(t::Int_Data_Type[0][0], c.want) << c.header;
    }
}

TEST_F(Int_Reader, AmplitudesBecomeSquaresWhateverTheirSign) {
    // The second header value 1 declares moduli. Sigma becomes 2 |F| sigma(F): 2 * 10 * 1 = 20 and
    // 2 * 3 * 0.5 = 3.
    ASSERT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n1.0 1 0\n"
                   "   1   1   1   10.00    1.00   1\n   2   0   0   -3.00    0.50   1\n"),
              "");
    auto &ra = wa::Reflection_Arrays;
    EXPECT_EQ(ra.FOBS(row(1), 0), 100.0f);
    EXPECT_EQ(ra.SIGM(row(1), 0), 20.0f);
    // The square keeps the sign of the amplitude, -3 giving -9, while its sigma stays positive.
    EXPECT_EQ(ra.FOBS(row(2), 0), -9.0f);
    EXPECT_EQ(ra.SIGM(row(2), 0), 3.0f);
    EXPECT_EQ(it::int_file(1, 1).All.Nobs, 1); // the negative one is below 0 sigma
}

// The Becker-Coppens coefficients follow the phase's model, not the header's.
TEST_F(Int_Reader, ExtinctionTermsOfThePhaseModel) {
    t::Phase_Header[0].Ext_Model = 2; // Gaussian
    // The reals 7, 8 and 9 are there to be replaced: the three columns must hold the computed
    // terms afterwards.
    ASSERT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n0.71073 0 0 0 0 0 0\n"
                   "   2   2   0  100.00   10.00   1  7.0     8.0     9.0\n"),
              "");
    EXPECT_TRUE(said(" WARNING: extinction model 0 of the header of " + Int_Path +
                     " differs from the phase's model 2: the phase's model is used"));
    auto &ra = wa::Reflection_Arrays;
    const double a = 5.641087, s = std::sqrt(8.0) / (2 * a), lam = 0.71073;
    // For 2 2 0 the sine is 0.2507 * 0.71073 = 0.178, so 2 theta is about 20.5 degrees and x about
    // 0.9365.
    const double th = std::asin(s * lam), x = std::fabs(std::cos(2 * th));
    const double V = a * a * a;
    const double a1 = 2000 * lam * lam * lam / (std::sin(2 * th) * V * V);
    // The term is about 0.0635, so the tolerance is taken relative to it.
    EXPECT_NEAR(ra.REFS(row(1), 0, 0), a1, 1e-5 * a1);
    EXPECT_NEAR(ra.REFS(row(1), 1, 0), 0.58 + 0.48 * x + 0.24 * x * x, 1e-5);
    EXPECT_NEAR(ra.REFS(row(1), 2, 0), 0.02 - 0.025 * x, 1e-6);
    // Model 3 (Lorentzian) with the header agreeing: no warning.
    t::Phase_Header[0].Ext_Model = 3;
    // The warning of the first read has to go, or the check for an empty list below would fail.
    // The seventh header value 2 counts as agreeing with phase model 3, so the two numberings are
    // not the same.
    lkrn_test::Captured_Messages.clear();
    ASSERT_EQ(read("t\n(3i4,2f8.2,i4,3f8.0)\n0.71073 0 0 0 0 0 2\n"
                   "   2   2   0  100.00   10.00   1\n"),
              "");
    EXPECT_TRUE(lkrn_test::Captured_Messages.empty());
    EXPECT_NEAR(ra.REFS(row(1), 1, 0), 0.025 + 0.285 * x, 1e-5);
    // With x = 0.9365 this is 0.15 - 0.2 * 0.0348, about 0.143.
    EXPECT_NEAR(ra.REFS(row(1), 2, 0), 0.15 - 0.2 * (0.75 - x) * (0.75 - x), 1e-5);
}

TEST_F(Int_Reader, NaClListAgainstNumpyAndCctbx) {
    const std::string data = std::string(LATKERN_TEST_DATA) + "/single_crystal/";
    std::ifstream src(data + "NaCl.int");
    std::stringstream all;
    all << src.rdbuf();
    // Set before the read, because the reader compares with the threshold while it forms the
    // counts and sums checked below.
    t::N_Sigma[0][0] = 10.0f;
    ASSERT_EQ(read(all.str()), "");
    const auto &F = it::int_file(1, 1);
    EXPECT_EQ(F.Nref_Read, 8578);
    std::ifstream ref(data + "NaCl_int_reference.txt");
    std::string line;
    // Skips the heading of the reference file; the four totals stand on the line after it.
    std::getline(ref, line);
    int nobs = 0;
    double sumf2 = 0, sumf2w = 0, meansig2 = 0;
    ref >> nobs >> sumf2 >> sumf2w >> meansig2;
    EXPECT_EQ(F.All.Nobs, nobs);
    EXPECT_NEAR(F.All.SumF2, sumf2, 2e-5 * sumf2);
    EXPECT_NEAR(F.All.SumF2w, sumf2w, 2e-5 * sumf2w);
    EXPECT_NEAR(F.Mean_Variance, meansig2, 2e-5 * meansig2);
    // The extraction stopped at the end of the totals, so the first call takes the rest of that
    // line and the second the heading of the table.
    std::getline(ref, line);
    std::getline(ref, line);
    int checked = 0, j = 0;
    double s = 0;
    // Each pair is the 1-based observation number and its sin(theta)/lambda; row() turns the
    // number into the array row.
    while (ref >> j >> s) {
        EXPECT_NEAR(wa::Reflection_Arrays.REFS(row(j), 3, 0), s, 1e-5) << j;
        ++checked;
    }
    // Without this a reference table that is missing or cut short would pass, since the loop would
    // compare little or nothing.
    EXPECT_GT(checked, 150);
}

} // namespace

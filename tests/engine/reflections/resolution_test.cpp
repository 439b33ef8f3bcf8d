/*
 * Checks the reader of instrumental resolution files, the functions that turn its tables into
 * widths for one reflection, and the report written to unit 7. A test writes a file, names it for
 * a pattern together with Res and Uni, and calls Read_Resolution_File, which opens unit 13 through
 * the installed Open_Run_Files role and fills the global resolution tables and some of the run's
 * own settings. The value tests fill those tables by hand and look at Reflection_Arrays. Patterns
 * that name one file share its sections, so the order of the reads and the names given to other
 * patterns matter.
 */
#include "engine/reflections/resolution.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/control_file/resolution_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "engine/profiles/shapes/peak_functions.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/engine/support/reflection_run.h"
#include "tests/engine/support/scratch_dir.h"

namespace {

namespace t = lkrn_engine_tables;
namespace resol = lkrn_resolution_tables;
namespace g = lkrn_run_globals;
namespace io = lkrn_runtime;
using namespace lkrn_resolution;

// The stream closes at the end of the statement, before a reader opens the file, and a name used
// again replaces the old text. Names are relative, so the stop texts and reports below show them
// bare.
void write_file(const std::string &name, const std::string &text) {
    std::ofstream(name) << text;
}

// The tables under test are globals, so both SetUp and TearDown reset them. File opening goes
// through a role, and the fixture supplies one that accepts unit 13 and nothing else.
class Resolution : public testing::Test {
protected:
    void SetUp() override {
        lkrn_test::start_small_run(400, 200, 3);
        auto roles = lkrn_test::capture_roles();
        // p counts from 1. A failed open is reported through the flag and the message while the
        // call returns normally, so the reader has to look at the flag. ASSERT_EQ needs a function
        // returning void, which this lambda is.
        roles.Open_Run_Files = [](int code, int p, int) {
            ASSERT_EQ(code, 13);
            const std::string name = g::Irf_File_Name[static_cast<std::size_t>(p - 1)];
            io::Open_Options o;
            o.status = io::Status::Old;
            o.action = io::Action::Read;
            if (io::open_unit(13, name, o) != 0) {
                g::Open_Error_Flag = true;
                g::Open_Error_Message = "Error opening Instrumental Resolution File: " + name;
            }
        };
        lkrn_front_end::install_roles(roles);
        resol::Reset_Resolution_Tables();
        g::Open_Error_Flag = false;
        g::Open_Error_Message.clear();
        for (auto *a : {&t::Res, &t::Uni, &t::Job, &t::Ilo, &t::Npr})
            a->fill(0);
        // Names left from an earlier test would make a pattern seem to share a file with one of
        // this test.
        for (auto &n : g::Irf_File_Name)
            n.clear();
        t::Rpolarz.fill(0.0f);
        t::PSD.fill(0.0f);
        t::Cthm.fill(0.0f);
        t::Nph = 2;
    }
    void TearDown() override {
        io::close_unit(13);
        // The resolution read here would otherwise reach the next test's reflections.
        resol::Reset_Resolution_Tables();
        lkrn_test::end_small_run();
    }
    // Pattern p reads file `name` holding `text` with the given Res and Uni.
    static void pattern(int p, const std::string &name, int res, int uni = 0) {
        const std::size_t q = static_cast<std::size_t>(p - 1);
        g::Irf_File_Name[q] = name;
        t::Res[q] = res;
        t::Uni[q] = uni;
    }
    // Gives an empty string when the reader returns. That includes a file that could not be
    // opened: it sets Open_Error_Flag and is no stop.
    static std::string stop_of(int p) {
        try {
            Read_Resolution_File(p);
        } catch (const io::Program_Stop &s) {
            return s.what();
        }
        return "";
    }
    static float &slot(int ph, int s, int p) { return t::Phase_Param_Table.value(ph, s, p); }
    lkrn_test::Scratch_Dir dir;
};

// Items are counted within the first length characters only. Repeated, leading and trailing
// separators add nothing, so a,b,,c has 3 items. With length 2 the text "a b" is seen as a letter
// and a blank, one item; with 3 both letters count.
TEST_F(Resolution, CountItems) {
    struct Case {
        std::string text;
        char sep;
        int length, n;
    };
    for (const Case &c : std::vector<Case>{{"", ' ', 127, 0},
                                           {"    ", ' ', 127, 0},
                                           {"6000.0 -1.2 3.5", ' ', 127, 3},
                                           {"   6000.0    -1.2   3.5   ", ' ', 127, 3},
                                           {"6000.0,-1.2,3.5", ' ', 127, 1},
                                           {"a,b,,c", ',', 20, 3},
                                           {"a b", ' ', 2, 1},
                                           {"a b", ' ', 3, 2}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Count_Items(c.text, c.sep, c.length), c.n);
    }
}

// The first line is the title, a line starting with ! is skipped, and keywords follow until the
// line of six numbers, U to Z, which belongs to the same section.
TEST_F(Resolution, ConstantWavelengthKeywords) {
    write_file("cw.irf", "My instrument\n"
                         "! comment\n"
                         "JOBT xray\n"
                         "WAVE 1.54 1.544 0.5\n"
                         "THRG 5 0.01 120\n"
                         "TWOTH 90\n"
                         "CTHM 0.8\n"
                         "GEOM sync 0.85\n"
                         "PROF 7 0.1 0.2 0.3\n"
                         "ASYM 0.02 0.01\n"
                         "0.1 -0.2 0.3 0.04 0.05 0.06\n");
    pattern(1, "cw.irf", 1);
    t::Job[0] = 2;
    // A marker: the PROF 7 line also carries three shape values, and this 9 must survive them.
    slot(1, 17, 1) = 9.0f;
    Read_Resolution_File(1);
    EXPECT_FALSE(g::Open_Error_Flag);
    EXPECT_EQ(resol::Irf_Title, "My instrument");
    EXPECT_EQ(t::Job[0], 0); // "xray" turns 2 into 0
    EXPECT_FLOAT_EQ(t::Lambda[0][1], 1.544f);
    EXPECT_FLOAT_EQ(t::Lambda_Weight[0][1], 0.5f);
    EXPECT_FLOAT_EQ(t::Thmax[0], 120.0f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].TwoThetaBank, 90.0f);
    EXPECT_FLOAT_EQ(t::Cthm[0], 0.8f);
    EXPECT_EQ(t::Ilo[0], 3);
    EXPECT_FLOAT_EQ(t::Rpolarz[0], 0.85f);
    EXPECT_EQ(t::Npr[0], 7);
    EXPECT_FLOAT_EQ(slot(1, 17, 1), 9.0f); // PROF 7 leaves the shapes
    const auto &gv = resol::Irf_Given[0];
    EXPECT_TRUE(gv.WAVE && gv.RANGE && gv.CTHM && gv.RPOLARZ && gv.ASYM);
    EXPECT_FALSE(gv.LIST_AB || gv.LIST_SG || gv.LIST_SHIFT);
    EXPECT_FLOAT_EQ(resol::Irf_Table[0].S_L[0], 0.02f);
    // One data line: column 2 is column 1.
    EXPECT_FLOAT_EQ(resol::U_inst[0][0], 0.1f);
    EXPECT_FLOAT_EQ(resol::U_inst[0][1], 0.1f);
    EXPECT_FLOAT_EQ(resol::Z_inst[0][1], 0.06f);
    EXPECT_FALSE(resol::Irf_Unit_Open);
    EXPECT_FALSE(io::unit_opened(13));
}

// In lower case xray, neutron, neuc and xrc give the job codes 0, 1, 3 and 2. In upper case XRAY
// keeps a 2 and NEUT keeps a 3, while XRAY still turns 1 into 0. A word or spelling that is not
// known, such as other or Sync, changes nothing.
TEST_F(Resolution, JobGeometryAndProfileWords) {
    struct Case {
        std::string line;
        int job0;
        int job, ilo;
        float psd, rpol;
        bool rpol_given;
    };
    for (const Case &c : std::vector<Case>{{"JOBT xray", 2, 0, 9, 0, 0, false},
                                           {"JOBT XRAY", 2, 2, 9, 0, 0, false},
                                           {"JOBT XRAY", 1, 0, 9, 0, 0, false},
                                           {"JOBT neutron", 0, 1, 9, 0, 0, false},
                                           {"JOBT NEUT", 3, 3, 9, 0, 0, false},
                                           {"JOBT neuc", 0, 3, 9, 0, 0, false},
                                           {"JOBT xrc", 0, 2, 9, 0, 0, false},
                                           {"JOBT other", 1, 1, 9, 0, 0, false},
                                           {"GEOM sync 0.85", 0, 0, 3, 0, 0.85f, true},
                                           {"GEOM Sync 0.85", 0, 0, 9, 0, 0, false},
                                           {"GEOM trmf 12.5", 0, 0, 4, 12.5f, 0, false},
                                           {"GEOM PSD 7", 0, 0, 1, 7, 0, false},
                                           {"GEOM psd", 0, 0, 1, 0, 0, false},
                                           {"GEOM deby", 0, 0, -2, 0, 0, false},
                                           {"GEOM BRAGG", 0, 0, 0, 0, 0, false}}) {
        SCOPED_TRACE(c.line);
        write_file("w.irf", "title\n" + c.line + "\n1 2 3 4 5 6\n");
        pattern(1, "w.irf", 1);
        t::Job[0] = c.job0;
        // 9 is none of the geometry codes a word is expected to give, so it shows that a line left
        // Ilo alone.
        t::Ilo[0] = 9;
        t::PSD[0] = 0;
        t::Rpolarz[0] = 0;
        Read_Resolution_File(1);
        EXPECT_EQ(t::Job[0], c.job);
        EXPECT_EQ(t::Ilo[0], c.ilo);
        EXPECT_FLOAT_EQ(t::PSD[0], c.psd);
        EXPECT_FLOAT_EQ(t::Rpolarz[0], c.rpol);
        EXPECT_EQ(resol::Irf_Given[0].RPOLARZ, c.rpol_given);
    }
    // PROF with another code sets the shapes of every phase; a line with a
    // missing value is ignored.
    write_file("p.irf", "title\nPROF 5 0.1 0.2 0.3\nPROF 6 0.7\n1 2 3 4 5 6\n");
    pattern(1, "p.irf", 1);
    Read_Resolution_File(1);
    EXPECT_EQ(t::Npr[0], 5);
    // The three PROF values land in slots 17, 15 and 16, in that order, for both phases. The later
    // PROF 6 with one value changes neither the code 5 nor the shapes.
    for (int ph : {1, 2}) {
        EXPECT_FLOAT_EQ(slot(ph, 17, 1), 0.1f);
        EXPECT_FLOAT_EQ(slot(ph, 15, 1), 0.2f);
        EXPECT_FLOAT_EQ(slot(ph, 16, 1), 0.3f);
    }
    // Neutrons end without Cthm, even when the file gave one.
    write_file("n.irf", "title\nJOBT neut\nCTHM 0.8\n1 2 3 4 5 6\n");
    pattern(1, "n.irf", 1);
    Read_Resolution_File(1);
    // Irf_Given.CTHM stays true although the value ends at 0, so the flag tells that the line was
    // present and not that its value is in force.
    EXPECT_EQ(t::Job[0], 1);
    EXPECT_FLOAT_EQ(t::Cthm[0], 0.0f);
    EXPECT_TRUE(resol::Irf_Given[0].CTHM);
}

// Patterns naming one file read consecutive sections; a single data line does
// not take the next pattern's first line; another file is opened anew.
TEST_F(Resolution, SharedFileSections) {
    write_file("shared.irf", "Shared title\n"
                             "1 2 3 4 5 6\n"
                             "WAVE 1.0 1.0 0\n"
                             "7 8 9 10 11 12\n"
                             "13 14 15 16 17 18\n");
    write_file("other.irf", "Other title\n0.5 0.5 0.5 0.5 0.5 0.5\n");
    pattern(1, "shared.irf", 1);
    pattern(2, "shared.irf", 1);
    pattern(3, "other.irf", 1);
    Read_Resolution_File(1);
    // The unit stays open because pattern 2 names the same file, and is closed once the last such
    // pattern is read.
    EXPECT_TRUE(resol::Irf_Unit_Open);
    EXPECT_FLOAT_EQ(resol::U_inst[0][1], 1.0f);
    Read_Resolution_File(2);
    EXPECT_FALSE(resol::Irf_Unit_Open);
    // Pattern 2 starts in the middle of the file and reads no title, so the one read for pattern 1
    // stands.
    EXPECT_EQ(resol::Irf_Title, "Shared title");
    EXPECT_TRUE(resol::Irf_Given[1].WAVE);
    EXPECT_FLOAT_EQ(t::Lambda[1][0], 1.0f);
    EXPECT_FLOAT_EQ(resol::U_inst[1][0], 7.0f);
    EXPECT_FLOAT_EQ(resol::U_inst[1][1], 13.0f);
    Read_Resolution_File(3);
    EXPECT_EQ(resol::Irf_Title, "Other title");
    EXPECT_FLOAT_EQ(resol::W_inst[2][1], 0.5f);
}

// Patterns that name one file read its sections in their order, also when patterns of another
// file stand between them (a joint refinement: a bank, an X-ray scan, the next bank): the file
// opened again goes on after the earlier patterns' sections, or says it has none left.
TEST_F(Resolution, SharedFileSectionsAfterAnotherFile) {
    const std::string banks = "POWGEN, two banks\n"
                              "! bank 1\nNPROF 9\nTOFRG 12000 14 40000\nZD2TOF 1.2 22591.86 0.0\n"
                              "TWOTH 90\nEND\n"
                              "! bank 2\nNPROF 9\nTOFRG 40000 14 100000\nZD2TOF 4.41 22581.63 "
                              "0.0\nTWOTH 90\nEND\n";
    for (const char *f : {"other.irf", "more.irf"})
        write_file(f, "Other title\n0.5 0.5 0.5 0.5 0.5 0.5\n");
    struct Case {
        std::string text;
        std::vector<std::string> files; // of patterns 1, 2, ...: "tof.irf" TOF, the others CW
        float zero, first;              // of the last pattern
        std::string stop;
    };
    // In the first two cases another file comes between the banks, so tof.irf has to be opened a
    // second time and continued behind bank 1. In the third both banks are used up by patterns 1
    // and 2, and only a blank line and a comment are left for pattern 4.
    const Case cases[] = {
        {banks, {"tof.irf", "other.irf", "tof.irf"}, 4.41f, 40000.0f, ""},
        {banks, {"other.irf", "tof.irf", "more.irf", "tof.irf"}, 4.41f, 40000.0f, ""},
        {banks + "\n! none\n",
         {"tof.irf", "tof.irf", "other.irf", "tof.irf"},
         0.0f,
         0.0f,
         " => Instrumental Resolution File tof.irf: no section is left for pattern 4 after "
         "line 13, where the earlier patterns' sections end"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.files.size());
        resol::Reset_Resolution_Tables();
        write_file("tof.irf", c.text);
        const int n = static_cast<int>(c.files.size());
        // All names are set before the first read, because the reader looks at which other
        // patterns share a file.
        for (int p = 1; p <= n; ++p) {
            const std::string &f = c.files[static_cast<std::size_t>(p - 1)];
            pattern(p, f, f == "tof.irf" ? 5 : 1, f == "tof.irf" ? 1 : 0);
        }
        lkrn_run_dimensions::Run_Dimensions.NPATT = n;
        for (int p = 1; p < n; ++p)
            ASSERT_EQ(stop_of(p), "") << p;
        EXPECT_EQ(stop_of(n), c.stop);
        if (!c.stop.empty())
            continue;
        const auto &irf = resol::Irf_Parameters[static_cast<std::size_t>(n - 1)];
        EXPECT_FLOAT_EQ(irf.Zero_i, c.zero);
        EXPECT_FLOAT_EQ(irf.Dtt1_i, 22581.63f);
        EXPECT_FLOAT_EQ(irf.Tof_min_i, c.first);
        EXPECT_FLOAT_EQ(irf.Tof_max_i, 100000.0f);
        // The first time-of-flight pattern keeps its own bank.
        const int first = c.files[0] == "tof.irf" ? 1 : 2;
        EXPECT_FLOAT_EQ(resol::Irf_Parameters[static_cast<std::size_t>(first - 1)].Zero_i, 1.2f);
    }
}

// A file that cannot be opened and a pattern number past 80 both end in Open_Error_Flag with a
// message, not in a stop. The flag is lowered between the two so that the second check stands on
// its own.
TEST_F(Resolution, OpenFailures) {
    pattern(1, "missing.irf", 1);
    Read_Resolution_File(1);
    EXPECT_TRUE(g::Open_Error_Flag);
    EXPECT_EQ(g::Open_Error_Message, "Error opening Instrumental Resolution File: missing.irf");
    g::Open_Error_Flag = false;
    Read_Resolution_File(81);
    EXPECT_TRUE(g::Open_Error_Flag);
    EXPECT_EQ(g::Open_Error_Message,
              "The external instrumental function can be given only for  80 patterns!");
}

// Res 4 and 8 read a count and then that many table entries as free-format numbers. An entry of
// Res 4 is x, HG and HL, and here the second one, 40 0.20 0.04, is split over two lines. Res 8
// takes five numbers an entry, the last going to D_L.
TEST_F(Resolution, TableSections) {
    write_file("t4.irf", "title\n! c\nWAVE 1.2 1.2 0\nS2ENRG 0.03 1e-6 0.1\n2\n"
                         "20 0.10 0.02 40\n0.20 0.04\n");
    pattern(1, "t4.irf", 4, 2);
    Read_Resolution_File(1);
    const auto &tab = resol::Irf_Table[0];
    EXPECT_EQ(tab.N, 2);
    EXPECT_FLOAT_EQ(tab.x[1], 40.0f);
    EXPECT_FLOAT_EQ(tab.HL[1], 0.04f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Dtt1_i, 0.03f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Zero_i, 0.1f);
    EXPECT_TRUE(resol::Irf_Given[0].WAVE);
    write_file("t8.irf", "title\n1\n30 0.1 0.2 0.3 0.4\n");
    pattern(1, "t8.irf", 8);
    Read_Resolution_File(1);
    EXPECT_FLOAT_EQ(resol::Irf_Table[0].D_L[0], 0.4f);
    // Stops: a count outside the table, an unreadable count, entries cut short.
    struct Case {
        std::string text, stop;
    };
    for (const Case &c : std::vector<Case>{
             {"title\n401\n",
              " => Instrumental Resolution File bad.irf, line 2: table count 401 outside 1..400"},
             {"title\n0\n",
              " => Instrumental Resolution File bad.irf, line 2: table count 0 outside 1..400"},
             {"title\nxx\n", " => Error reading the Instrumental Resolution File: bad.irf, line 2"},
             {"title\n2\n1 2 3\n4 5\n",
              " => Error reading the Instrumental Resolution File: bad.irf, line 5 (end of file)"},
             {"", " => Error reading the Instrumental Resolution File: bad.irf, line 1 (end of "
                  "file)"}}) {
        SCOPED_TRACE(c.text);
        write_file("bad.irf", c.text);
        pattern(1, "bad.irf", 4);
        EXPECT_EQ(stop_of(1), c.stop);
        io::close_unit(13);
    }
    // An unreadable first data line of a constant-wavelength section stops too.
    write_file("bad.irf", "title\n1 2 x 4 5 6\n");
    pattern(1, "bad.irf", 1);
    EXPECT_EQ(stop_of(1), " => Error reading the Instrumental Resolution File: bad.irf, line 2");
}

// The order of the numbers differs between keywords: D2TOF is Dtt1, Dtt2, zero, while ZD2TOF puts
// the zero first; SIGMA and GAMMA run from the second-order term down to the constant. The blank
// line and the comment before END are passed over.
TEST_F(Resolution, TimeOfFlightKeywords) {
    write_file("tof.irf", "title\n"
                          "JOBT tof\n"
                          "NPROF 9\n"
                          "D2TOF 6000.0 -1.2 3.5\n"
                          "TOFRG 1000 2.0 20000\n"
                          "ZD2TOT 1 2 3 4 5\n"
                          "TWOTH 90\n"
                          "SIGMA 3 2 1\n"
                          "GAMMA 6 5 4\n"
                          "ALFBE 0.1 0.2 0.3 0.4\n"
                          "ALFBT 1.1 1.2 1.3 1.4\n"
                          "SIGMA 3 2\n"
                          "\n"
                          "! comment\n"
                          "END\n");
    pattern(1, "tof.irf", 5, 1);
    t::Job[0] = -3;
    Read_Resolution_File(1);
    const auto &ip = resol::Irf_Parameters[0];
    EXPECT_EQ(t::Job[0], -1);
    EXPECT_EQ(t::Npr[0], 9);
    EXPECT_FLOAT_EQ(ip.Dtt1_i, 6000.0f);
    EXPECT_FLOAT_EQ(ip.Dtt2_i, -1.2f);
    EXPECT_FLOAT_EQ(ip.Zero_i, 3.5f);
    EXPECT_FLOAT_EQ(ip.Tof_min_i, 1000.0f);
    EXPECT_FLOAT_EQ(ip.Tof_max_i, 20000.0f);
    EXPECT_FLOAT_EQ(t::Thmax[0], 20000.0f);
    EXPECT_TRUE(resol::Irf_Given[0].RANGE);
    EXPECT_FLOAT_EQ(ip.Zerot_i, 1.0f);
    EXPECT_FLOAT_EQ(ip.wcross_i, 5.0f);
    EXPECT_FLOAT_EQ(ip.TwoThetaBank, 90.0f);
    EXPECT_FLOAT_EQ(ip.Sig2_i, 3.0f); // the short SIGMA line is ignored
    EXPECT_FLOAT_EQ(ip.Sig0_i, 1.0f);
    EXPECT_FLOAT_EQ(ip.Gamma0_i, 4.0f);
    EXPECT_FLOAT_EQ(ip.Beta1_i, 0.4f);
    EXPECT_FLOAT_EQ(ip.Beta1t_i, 1.4f);
    // Commas make one item: only Dtt1 and Dtt2.
    write_file("c.irf", "title\nD2TOF 6000.0,-1.2,3.5\nEND\n");
    pattern(1, "c.irf", 5, 1);
    // Cleared because Zero_i still holds 3.5 from the file before, and the check below has to show
    // that the comma line does not set it.
    resol::Irf_Parameters[0] = {};
    Read_Resolution_File(1);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Dtt1_i, 6000.0f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Dtt2_i, -1.2f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Zero_i, 0.0f);
    // Res 6: ZD2TOF without Dtt2; D2TOF makes the code 10.
    write_file("r6.irf", "title\nZD2TOF 1.5 5000 7\nD2TOF 1 2\nEND\n");
    pattern(1, "r6.irf", 6, 1);
    // A value that has to go: with Res 6 the third number of ZD2TOF is not taken as Dtt2, which
    // ends at 0 and neither at 9 nor at 7. The D2TOF line after it leaves Dtt1 at 5000.
    resol::Irf_Parameters[0].Dtt2_i = 9.0f;
    Read_Resolution_File(1);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Zero_i, 1.5f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Dtt1_i, 5000.0f);
    EXPECT_FLOAT_EQ(resol::Irf_Parameters[0].Dtt2_i, 0.0f);
    EXPECT_EQ(t::Npr[0], 10);
    // The code 10 from a line of one number (as the editor writes it) or two; not from none.
    for (const auto &[line, npr] : std::vector<std::pair<std::string, int>>{
             {"D2TOF     15478.13574", 10}, {"D2TOF 1 2", 10}, {"D2TOF", 9}, {"D2TOF x", 9}}) {
        write_file("r6.irf", "title\nNPROF 9\n" + line + "\nEND\n");
        pattern(1, "r6.irf", 6, 1);
        Read_Resolution_File(1);
        EXPECT_EQ(t::Npr[0], npr) << line;
    }
}

// The long keywords have one entry on each line; the short ones read numbers freely across line
// ends. Damage is handled differently too: an unreadable short list only leaves its flag false, a
// long list that ends early stops the run, and so does a LISTSIGGAM count above 400.
TEST_F(Resolution, LookupLists) {
    // The long keyword is read as the long form.
    write_file("l.irf", "title\n"
                        "LIST_SIG_GAM_ALF_BET_SHIFT 2\n"
                        "1.0 10 1 0.1 0.01 2.5\n"
                        "2.0 20 2 0.2 0.02 5.0\n"
                        "END\n");
    pattern(1, "l.irf", 5, 1);
    // With this unit set, the reader echoes the keyword line and then each entry line behind its
    // number, which is right-aligned in a field of 8.
    resol::Irf_Debug_Unit = 31;
    io::open_text_unit(31);
    Read_Resolution_File(1);
    const auto &tab = resol::Irf_Table[0];
    EXPECT_EQ(tab.N, 2);
    EXPECT_FLOAT_EQ(tab.shift[1], 5.0f);
    EXPECT_FLOAT_EQ(tab.beta[1], 0.02f);
    const auto &gv = resol::Irf_Given[0];
    EXPECT_TRUE(gv.LIST_AB && gv.LIST_SG && gv.LIST_SHIFT);
    EXPECT_EQ(io::unit_text(31).value_or(""), "LIST_SIG_GAM_ALF_BET_SHIFT 2\n"
                                              "       1  1.0 10 1 0.1 0.01 2.5\n"
                                              "       2  2.0 20 2 0.2 0.02 5.0\n");
    io::close_unit(31);
    resol::Irf_Debug_Unit = 0;
    // Free-format lists run over lines; a failed one flags nothing. The lists share one
    // column of d-spacings.
    write_file("f.irf", "title\n"
                        "LISTALFBET 3\n1 0.1 0.01 2 0.2\n0.02 3 0.3 0.03\n"
                        "LISTSIGGAM 2\n1 10\nxx\n"
                        "LIST_SHIFT 3\n1 5 2 6 3 7\n"
                        "END\n");
    // LISTALFBET finds its nine numbers on two lines, so the third beta is 0.03. LISTSIGGAM fails
    // at xx, and the reader still recognises LIST_SHIFT after it. The pairs (1, 5), (2, 6), (3, 7)
    // repeat the d-spacings of the first list, as one shared column requires.
    pattern(1, "f.irf", 5, 1);
    Read_Resolution_File(1);
    EXPECT_TRUE(resol::Irf_Given[0].LIST_AB);
    EXPECT_FALSE(resol::Irf_Given[0].LIST_SG);
    EXPECT_TRUE(resol::Irf_Given[0].LIST_SHIFT);
    EXPECT_FLOAT_EQ(resol::Irf_Table[0].beta[2], 0.03f);
    EXPECT_FLOAT_EQ(resol::Irf_Table[0].shift[1], 6.0f);
    EXPECT_FALSE(g::Open_Error_Flag);
    // A one-line-per-entry list that ends early stops the run.
    struct Case {
        std::string key, stop;
    };
    for (const Case &c : std::vector<Case>{
             {"LIST_SIG_GAM_ALF_BET_SHIFT", " => Error reading the LOOKUP table with items: "
                                            "d-spacing, sigma^2, gamma, alpha, beta & Shift"},
             {"LIST_SIG_GAM_ALF_BET", " => Error reading the LOOKUP table with items: "
                                      "d-spacing, sigma^2, gamma, alpha & beta"}}) {
        write_file("e.irf", "title\n" + c.key + " 3\n1 2 3 4 5 6\n2 3 4 5 6 7\n");
        pattern(1, "e.irf", 5, 1);
        io::open_text_unit(7);
        EXPECT_EQ(stop_of(1), c.stop);
        EXPECT_EQ(lkrn_test::unit_contents(7), c.stop + "\n");
        io::close_unit(13);
    }
    write_file("e.irf", "title\nLISTSIGGAM 401\nEND\n");
    pattern(1, "e.irf", 5, 1);
    EXPECT_EQ(
        stop_of(1),
        " => Instrumental Resolution File e.irf, line 2: LISTSIGGAM count 401 outside 1..400");
}

TEST_F(Resolution, ConstantWavelengthValues) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    t::Res[0] = 1;
    resol::W_inst[0] = {0.0025f, 0.0025f};
    // The last three arguments are tan^2, tan and cos of theta. With U and V at 0 only W = 0.0025
    // is left for the squared Gaussian width.
    Resolution_Values_CW(1, 1, 1, 30.0f, 0.07f, 0.27f, 0.96f);
    EXPECT_FLOAT_EQ(ra.GGI(0, 0), 0.0025f);
    EXPECT_FLOAT_EQ(ra.CCI(0, 0), 0.0f);
    // Component 2 reads column 2.
    resol::U_inst[0] = {0.0f, 1.0f};
    Resolution_Values_CW(1, 2, 2, 30.0f, 0.25f, 0.5f, 0.9f);
    // U * tan^2 + W = 1 * 0.25 + 0.0025 = 0.2525; column 1 has U = 0 and would give 0.0025.
    EXPECT_FLOAT_EQ(ra.GGI(1, 0), 0.25f + 0.0025f);
    resol::U_inst[0] = {0.0f, 0.0f};
    // Res 2 and 3: polynomials in s; asymmetry from the ASYM line.
    resol::X_inst[0] = {0.01f, 0.01f};
    resol::Y_inst[0] = {0.1f, 0.1f};
    resol::Irf_Given[0].ASYM = true;
    resol::Irf_Table[0].S_L[0] = 0.03f;
    resol::Irf_Table[0].D_L[0] = 0.02f;
    t::Res[0] = 3;
    resol::V_inst[0] = {0.001f, 0.001f};
    Resolution_Values_CW(1, 1, 1, 10.0f, 0.0f, 0.0f, 1.0f);
    // V * s + W = 0.001 * 10 + 0.0025 = 0.0125, and below X * s^2 + Y * s = 1 + 1 = 2. The
    // polynomials use s itself, so the tangents passed as 0 play no part.
    EXPECT_FLOAT_EQ(ra.GGI(0, 0), 0.001f * 10 + 0.0025f);
    EXPECT_FLOAT_EQ(ra.CCI(0, 0), 0.01f * 100 + 0.1f * 10);
    EXPECT_FLOAT_EQ(ra.SL_I(0, 0), 0.03f);
    EXPECT_FLOAT_EQ(ra.DL_I(0, 0), 0.02f);
    resol::Irf_Given[0].ASYM = false;
    // Res -1: the Voigt widths of the pseudo-Voigt H, eta.
    t::Res[0] = -1;
    resol::V_inst[0] = {0.0f, 0.0f};
    resol::X_inst[0] = {0.3f, 0.3f};
    resol::Y_inst[0] = {0.002f, 0.002f};
    Resolution_Values_CW(1, 1, 1, 50.0f, 0.2f, 0.45f, 0.9f);
    float HG = 0, HL = 0;
    // H is the root of W, sqrt(0.0025) = 0.05, as U and V are 0; eta is X + Y * s = 0.3 + 0.1 =
    // 0.4.
    lkrn_peak_functions::Pv_To_Voigt_Widths(0.05f, 0.3f + 0.002f * 50.0f, HG, HL);
    EXPECT_FLOAT_EQ(ra.GGI(0, 0), HG * HG);
    EXPECT_FLOAT_EQ(ra.CCI(0, 0), HL);
    // Res 4 table: HG interpolated, then squared.
    t::Res[0] = 4;
    auto &tab = resol::Irf_Table[0];
    tab.N = 2;
    tab.x[0] = 20;
    tab.HG[0] = 0.10f;
    tab.HL[0] = 0.02f;
    tab.x[1] = 40;
    tab.HG[1] = 0.20f;
    tab.HL[1] = 0.04f;
    struct Case {
        float s, ggi, cci;
    };
    // 30 lies halfway between the entries 20 and 40, so HG is 0.15 and its square 0.0225; squaring
    // before interpolating would give 0.025. Outside the table the nearer end is used: 10 gives
    // 0.1^2 = 0.01 and 90 gives 0.2^2 = 0.04.
    for (const Case &c : std::vector<Case>{{30.0f, 0.0225f, 0.03f},
                                           {10.0f, 0.01f, 0.02f},
                                           {40.0f, 0.04f, 0.04f},
                                           {90.0f, 0.04f, 0.04f}}) {
        Resolution_Values_CW(1, 1, 1, c.s, 0, 0, 1);
        EXPECT_FLOAT_EQ(ra.GGI(0, 0), c.ggi) << c.s;
        EXPECT_FLOAT_EQ(ra.CCI(0, 0), c.cci) << c.s;
    }
    // With a single entry there is no interval to interpolate in, and that entry, 0.1^2 = 0.01,
    // also serves s = 35.
    tab.N = 1;
    Resolution_Values_CW(1, 1, 1, 35.0f, 0, 0, 1);
    EXPECT_FLOAT_EQ(ra.GGI(0, 0), 0.01f);
    // Res 5-7 on a constant-wavelength pattern write nothing.
    for (int res : {5, 6, 7}) {
        t::Res[0] = res;
        // A marker that a squared width cannot equal; it must still be there after the call.
        ra.GGI(0, 0) = -7.0f;
        Resolution_Values_CW(1, 1, 1, 35.0f, 0, 0, 1);
        EXPECT_EQ(ra.GGI(0, 0), -7.0f);
    }
}

// The table is looked up by d-spacing, and the list flags decide which groups are used. Below the
// first entry the first value holds: d = 0.5 gives alpha 0.1. At d = 1.25, a quarter of the way,
// beta is 0.01 + 0.25 * 0.02 = 0.015 and the shift 2 + 0.25 * 2 = 2.5.
TEST_F(Resolution, TimeOfFlightValues) {
    auto &ra = lkrn_work_arrays::Reflection_Arrays;
    auto &tab = resol::Irf_Table[0];
    tab.N = 2;
    const float x[2] = {1.0f, 2.0f}, hg[2] = {10, 20}, hl[2] = {1, 3}, a[2] = {0.1f, 0.2f},
                b[2] = {0.01f, 0.03f}, sh[2] = {2, 4};
    for (int i = 0; i < 2; ++i) {
        tab.x[i] = x[i];
        tab.HG[i] = hg[i];
        tab.HL[i] = hl[i];
        tab.alpha[i] = a[i];
        tab.beta[i] = b[i];
        tab.shift[i] = sh[i];
    }
    resol::Irf_Given[0].LIST_SG = true;
    Resolution_Values_TOF(1, 1, 1.5f);
    EXPECT_FLOAT_EQ(ra.GGI(0, 0), 15.0f); // a variance, not squared
    EXPECT_FLOAT_EQ(ra.CCI(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(ra.ALFI(0, 0), 0.0f);
    resol::Irf_Given[0] = {};
    resol::Irf_Given[0].LIST_AB = true;
    resol::Irf_Given[0].LIST_SHIFT = true;
    Resolution_Values_TOF(1, 1, 0.5f);
    EXPECT_FLOAT_EQ(ra.ALFI(0, 0), 0.1f);
    EXPECT_FLOAT_EQ(ra.BETI(0, 0), 0.01f);
    // SL_I holds the shift here, while a constant-wavelength pattern keeps the S_L asymmetry in
    // the same array.
    EXPECT_FLOAT_EQ(ra.SL_I(0, 0), 2.0f);
    Resolution_Values_TOF(1, 1, 1.25f);
    EXPECT_FLOAT_EQ(ra.BETI(0, 0), 0.015f);
    EXPECT_FLOAT_EQ(ra.SL_I(0, 0), 2.5f);
}

// The report of a time-of-flight pattern with a sigma/gamma/alpha/beta list:
// the three coefficient blocks with the file's values, then the table; the
// coefficients the list replaces are zero afterwards.
TEST_F(Resolution, ReportOfTimeOfFlightList) {
    write_file("tof.irf", "POWGEN bank\n"
                          "ZD2TOF -8.51764 22600.24792 -0.90092\n"
                          "TWOTH 90\n"
                          "SIGMA 281.38552 -167.42185 56.03190\n"
                          "ALFBE 0 0.11160 0.13250 0.0027273\n"
                          "LIST_SIG_GAM_ALF_BET 2\n"
                          "1.0 100 2 0.1 0.05\n"
                          "2.0 400 4 0.2 0.06\n"
                          "END\n");
    pattern(1, "tof.irf", 5, 1);
    // The file has no NPROF line, so the code is set by hand; with 7, as ReportCases shows, the
    // table would not be listed.
    t::Npr[0] = 9;
    Read_Resolution_File(1);
    io::open_text_unit(7);
    Write_Resolution_Info(1);
    // Values print as the floats they are stored in: 22600.24792 shows as 22600.24805, because
    // floats of that size are about 0.002 apart. The layout is compared to the character,
    // including the line that holds a single blank.
    EXPECT_EQ(lkrn_test::unit_contents(7),
              " => Instrumental Resolution read from file: tof.irf\n"
              " => Title of data: POWGEN bank\n"
              "\n"
              " => The resolution function is IRESOL:   5 for profile function #   9\n"
              "    Input resolution parameters:\n"
              "\n"
              "        Dtt1_i       Dtt2_i     TwoThetaBank      Zero_i\n"
              "   22600.24805      -0.90092      90.00000      -8.51764\n"
              "\n"
              "        Sig2_i        Sig1_i        Sig0_i\n"
              "     281.38553    -167.42184      56.03190\n"
              "\n"
              "      Gamma2_i      Gamma1_i      Gamma0_i\n"
              "       0.00000       0.00000       0.00000\n"
              "\n"
              "      Variation of sigma, gamma, alpha, beta and shift parameters with d-spacing:\n"
              "          d-spacing           Sigma          Gamma           Alpha           Beta"
              "       Shift(us)\n"
              "            1.00000      100.000000        2.000000        0.100000        0.050000"
              "        0.000000\n"
              "            2.00000      400.000000        4.000000        0.200000        0.060000"
              "        0.000000\n"
              " \n"
              "  The instrumental coefficients: sig_i,gamma_i, alpha_i and beta_i have been put to "
              "zero! \n"
              "  The calculation of the instrumental parameters are done by interpolating the "
              "above  values for each reflection\n");
    // The report changes the tables as well as printing them: the coefficients are printed first
    // and zeroed after, so a second call would print zeros. The conversion term Dtt1_i is not
    // replaced by the list and stays.
    const auto &ip = resol::Irf_Parameters[0];
    for (float v : {ip.Sig2_i, ip.Sig1_i, ip.Sig0_i, ip.Gamma2_i, ip.Gamma1_i, ip.Gamma0_i,
                    ip.Alpha0_i, ip.Beta0_i, ip.Alpha1_i, ip.Beta1_i})
        EXPECT_EQ(v, 0.0f);
    EXPECT_FLOAT_EQ(ip.Dtt1_i, 22600.24792f);
}

// Calls the report on tables set by hand; the file names serve as text only and no file is read.
// Later cases carry on with the tables as the earlier ones left them: Alpha0_i = 1 from the first
// case shows up in the Npr 13 report.
TEST_F(Resolution, ReportCases) {
    // With Npr 7 no table is listed, yet the list still replaces the coefficients.
    auto &ip = resol::Irf_Parameters[0];
    pattern(1, "a.irf", 5, 1);
    resol::Irf_Title = "t";
    t::Npr[0] = 7;
    ip.Sig0_i = 5.0f;
    ip.Alpha0_i = 1.0f;
    resol::Irf_Given[0].LIST_SG = true;
    io::open_text_unit(7);
    Write_Resolution_Info(1);
    std::string out = lkrn_test::unit_contents(7);
    EXPECT_EQ(out.find("Variation"), std::string::npos);
    EXPECT_EQ(ip.Sig0_i, 0.0f);
    EXPECT_EQ(ip.Alpha0_i, 1.0f); // no alpha/beta list
    // Npr 13 without a list: the Kappa line, then the Beta1_i header and values;
    // the range line when the file gave TOFRG.
    resol::Irf_Given[0] = {};
    resol::Irf_Given[0].RANGE = true;
    ip.Tof_min_i = 1000.0f;
    ip.Tof_max_i = 20000.0f;
    t::Npr[0] = 13;
    io::open_text_unit(7);
    Write_Resolution_Info(1);
    out = lkrn_test::unit_contents(7);
    const std::string tail = "\n"
                             "      Alpha0_i       Beta0_i       Alpha1_i      Kappa_i\n"
                             "\n"
                             "      Alpha0_i       Beta0_i       Alpha1_i      Beta1_i\n"
                             "       1.00000       0.00000       0.00000       0.00000\n"
                             "\n"
                             "\n"
                             "  => Time of flight limited to the range: [     1000.00 ,     "
                             "20000.00] microseconds\n";
    // Without this a short report would make the start of substr wrap round to a huge number, and
    // substr would throw out_of_range.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    // Constant wavelength, Res 1: two rows of U..Z.
    pattern(1, "cw.irf", 1, 0);
    t::Npr[0] = 7;
    resol::U_inst[0] = {0.1f, 0.1f};
    resol::V_inst[0] = {-0.2f, -0.2f};
    resol::W_inst[0] = {0.3f, 0.3f};
    resol::X_inst[0] = {0.04f, 0.04f};
    resol::Y_inst[0] = {0.05f, 0.05f};
    resol::Z_inst[0] = {0.06f, 0.06f};
    io::open_text_unit(7);
    Write_Resolution_Info(1);
    EXPECT_EQ(lkrn_test::unit_contents(7),
              " => Instrumental Resolution read from file: cw.irf\n"
              " => Title of data: t\n"
              "\n"
              " => The resolution function is IRESOL:   1 for profile function #   7\n"
              "    Input resolution parameters:\n"
              "\n"
              "     U-inst     V-inst     W-inst     X-inst     Y-inst     Z-inst\n"
              "    0.10000   -0.20000    0.30000    0.04000    0.05000    0.06000\n"
              "    0.10000   -0.20000    0.30000    0.04000    0.05000    0.06000\n"
              "\n");
    // Energy dispersive, Res 4: the calibration lines, then the two-column table.
    pattern(1, "e.irf", 4, 2);
    ip.Zero_i = 0.1f;
    ip.Dtt1_i = 0.03f;
    ip.Dtt2_i = 0.0f;
    auto &tab = resol::Irf_Table[0];
    // One entry makes one table row. The title t and Npr 7 in the expected text are left from the
    // cases above.
    tab.N = 1;
    tab.x[0] = 20.0f;
    tab.HG[0] = 0.1f;
    tab.HL[0] = 0.02f;
    io::open_text_unit(7);
    Write_Resolution_Info(1);
    EXPECT_EQ(lkrn_test::unit_contents(7),
              " => Instrumental Resolution read from file: e.irf\n"
              " => Title of data: t\n"
              "\n"
              " => The resolution function is IRESOL:   4 for profile function #   7\n"
              "    Input resolution parameters:\n"
              " => The resolution function is for Energy Dispersive mode\n"
              " =>    Zero-inst:    0.10000 |\n"
              " =>    StE1-inst:    0.03000  > En(k)= Zero-inst + StE1-inst * S + StE2-inst * "
              "S^2\n"
              " =>    StE2-inst:    0.00000 |\n"
              "\n"
              "   2-Theta/Energy    Gaussian-HW   Lorentzian-HW\n"
              "\n"
              "     20.0000        0.100000       0.020000\n"
              " \n");
}

} // namespace

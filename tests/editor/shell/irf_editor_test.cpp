// The resolution-file editor: files typed into its pages and saved, compared byte for byte
// with hand-written texts, loaded back to the same fields and bytes, and read by the engine's
// resolution reader to the values typed.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QPushButton>
#include <QTimer>

#include "editor/shell/irf_editor.h"
#include "engine/control_file/resolution_file.h"
#include "engine/model/engine_tables.h"
#include "engine/model/resolution_tables.h"
#include "engine/model/run_globals.h"
#include "tests/editor/shell/vosil_test_support.h"
#include "tests/functional/process.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace rtab = lkrn_resolution_tables;

class Irf_Editor_Test : public Vosil_Test {
protected:
    void SetUp() override {
        Vosil_Test::SetUp();
        start();
        v::Open_Irf_Dialog();
    }
    void TearDown() override {
        press(v::Irf_Exit);
        Vosil_Test::TearDown();
    }
    bool press(int button) {
        w::Win_Message m;
        m.win = v::Irf_Dialog;
        m.value1 = button;
        return v::Irf_Dialog_Message(w::PushButton, m);
    }
    void changed(int field) {
        w::Win_Message m;
        m.win = v::Irf_Dialog;
        m.value1 = m.value2 = field;
        v::Irf_Dialog_Message(w::FieldChanged, m);
    }
    void head(const std::string &name, const std::string &title, int ireso) {
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, name);
        w::WDialogPutString(v::Irf_Title, title);
        w::WDialogPutInteger(v::Irf_Ireso, ireso);
        changed(v::Irf_Ireso);
    }
    static void tick(int page, int box) {
        w::WDialogSelect(page);
        w::WDialogPutCheckBox(box, 1);
    }
    static void row(int page, int grid, std::vector<float> values, int r = 1) {
        w::WDialogSelect(page);
        for (std::size_t c = 0; c < values.size(); ++c)
            w::WGridPutCellReal(grid, static_cast<int>(c) + 1, r, values[c], "(f12.5)");
    }
    // The engine's reader on the file, as pattern 1 with that Res.
    static void engine_reads(const std::string &file, int res, int uni = 0) {
        rtab::Reset_Resolution_Tables();
        lkrn_run_globals::Irf_File_Name(1) = file;
        t::Res(1) = res;
        t::Uni(1) = uni;
        t::Job(1) = 0;
        lkrn_run_globals::Open_Error_Flag = false;
        lkrn_resolution::Read_Resolution_File(1);
        EXPECT_FALSE(lkrn_run_globals::Open_Error_Flag) << lkrn_run_globals::Open_Error_Message;
        lkrn_runtime::close_unit(13);
        rtab::Irf_Unit_Open = false;
    }
    // A file of one keyword line of three values (six decimals) and a resolution row, loaded
    // and saved through the dialog, then read by the engine.
    void saved_line_reads_back(const char *key, float a, float b, float c) {
        char line[80];
        std::snprintf(line, sizeof line, "%s %.6f %.6f %.6f\n", key, a, b, c);
        write_text("line.irf",
                   std::string("one line ireso 1\n") + line + "0.001 -0.002 0.003 0.0 0.0 0.0\n");
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "line");
        press(v::Irf_Load);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "saved");
        press(v::Irf_Save);
        EXPECT_TRUE(boxes().empty());
        engine_reads("saved.irf", 1);
    }
    // Loaded into the emptied dialog, then saved under another name: the same bytes.
    void reloads_to_the_same_bytes(const std::string &name) {
        const std::string written = read_text(name + ".irf");
        press(v::Irf_Exit);
        v::Open_Irf_Dialog();
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, name);
        press(v::Irf_Load);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, name + "_again");
        press(v::Irf_Save);
        EXPECT_EQ(read_text(name + "_again.irf"), written);
        EXPECT_TRUE(boxes().empty()) << boxes()[0];
    }
};

TEST_F(Irf_Editor_Test, ConstantWavelengthFile) {
    head("cw", "D1B neutron", 1);
    const int p = v::Irf_Page_Cw;
    tick(p, 1501);
    w::WDialogPutOption(1465, 3);
    tick(p, 1467);
    tick(p, 1466);
    row(p, 1469, {1.5406f, 1.5444f, 0.5f});
    tick(p, 1496);
    row(p, 1461, {0.1f, 0.2f, 0.3f});
    w::WDialogSelect(p);
    // Options of the lists by their place: Thompson-Cox-Hastings (10), the PSD (4).
    w::WDialogPutOption(1470, 10);
    w::WDialogPutOption(1499, 4);
    changed(1499);
    w::WDialogSelect(p);
    w::WDialogPutReal(1500, 12.5f);
    tick(p, 1484);
    row(p, 1485, {0.0123f, -0.0456f, 0.0789f, 0.0f, 0.011f, 0.0f});
    press(v::Irf_Save);
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(read_text("cw.irf"),
              "D1B neutron ireso    1\n"
              "!       JOBT\n"
              "JOBT NEUT\n"
              "!      Profile      Shape_1     Shape_2     Shape_3\n"
              "PROF      7         0.0000      0.0000      0.0000\n"
              "!         Lambda_1    Lambda_2    Ratio\n"
              "WAVE     1.540600    1.544400    0.500000\n"
              "!   Geometry Type\n"
              "GEOM PSD      12.5000\n"
              "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n"
              "     0.01230    -0.04560     0.07890     0.00000     0.01100     0.00000\n");
    engine_reads("cw.irf", 1);
    EXPECT_FLOAT_EQ(t::Lambda(1)[0], 1.5406f);
    EXPECT_FLOAT_EQ(t::Lambda(1)[1], 1.5444f);
    EXPECT_FLOAT_EQ(t::Lambda_Weight(1)[1], 0.5f);
    EXPECT_FLOAT_EQ(rtab::U_inst[0][0], 0.0123f);
    EXPECT_FLOAT_EQ(rtab::V_inst[0][0], -0.0456f);
    EXPECT_FLOAT_EQ(rtab::W_inst[0][0], 0.0789f);
    EXPECT_FLOAT_EQ(rtab::Y_inst[0][0], 0.011f);
    EXPECT_EQ(t::Job(1), 1);
    reloads_to_the_same_bytes("cw");
    // The loaded Thompson-Cox-Hastings profile locks its shapes.
    EXPECT_FALSE(w::detail::field_widget(v::Irf_Page_Cw, 1461)->isEnabled());
}

TEST_F(Irf_Editor_Test, TableOfWidths) {
    head("table", "Widths", 4);
    w::WDialogSelect(v::Irf_Page_Table);
    w::WDialogPutInteger(v::Irf_Points, 3);
    changed(v::Irf_Points);
    const float pts[3][3] = {
        {10.0f, 0.1234f, 0.01f}, {60.5f, 0.2345f, 0.02f}, {120.25f, 0.3456f, 0.03f}};
    w::WDialogSelect(v::Irf_Page_Table);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            w::WGridPutCellReal(v::Irf_Table, (k % 2) * 4 + 2 + c, k / 2 + 1, pts[k][c], "(f12.6)");
    press(v::Irf_Save);
    EXPECT_EQ(read_text("table.irf"), "Widths ireso    4\n"
                                      "!   Points\n"
                                      "   3\n"
                                      "!     2-Theta     Gaussian-HW   Lorentzian-HW\n"
                                      "        10.0000       0.123400       0.010000\n"
                                      "        60.5000       0.234500       0.020000\n"
                                      "       120.2500       0.345600       0.030000\n");
    engine_reads("table.irf", 4);
    EXPECT_EQ(rtab::Irf_Table[0].N, 3);
    EXPECT_FLOAT_EQ(rtab::Irf_Table[0].x[2], 120.25f);
    EXPECT_FLOAT_EQ(rtab::Irf_Table[0].HG[1], 0.2345f);
    EXPECT_FLOAT_EQ(rtab::Irf_Table[0].HL[0], 0.01f);
    reloads_to_the_same_bytes("table");
}

TEST_F(Irf_Editor_Test, TimeOfFlightFile) {
    head("tof", "POWGEN bank 2", 5);
    const int p = v::Irf_Page_Tof;
    tick(p, 1472);
    row(p, 1480, {22586.9f, -1.2345f});
    tick(p, 1476);
    row(p, 1482, {12.5f, 30.25f, 0.0f});
    tick(p, 1475);
    w::WDialogSelect(p);
    w::WDialogPutReal(1481, 90.0f);
    press(v::Irf_Save);
    EXPECT_EQ(read_text("tof.irf"), "POWGEN bank 2 ireso    5\n"
                                    "!     TwoThetaBank\n"
                                    "TWOTH       90.00000\n"
                                    "!      Dtt1_i         Dtt2_i\n"
                                    "D2TOF    22586.90039      -1.23450\n"
                                    "!      Sig2_i        Sig1_i        Sig0_i\n"
                                    "SIGMA       12.50000      30.25000       0.00000\n");
    engine_reads("tof.irf", 5, 1);
    const auto &par = rtab::Irf_Parameters[0];
    EXPECT_FLOAT_EQ(par.Dtt1_i, 22586.90039f);
    EXPECT_FLOAT_EQ(par.Dtt2_i, -1.2345f);
    EXPECT_FLOAT_EQ(par.Sig1_i, 30.25f);
    EXPECT_FLOAT_EQ(par.TwoThetaBank, 90.0f);
    reloads_to_the_same_bytes("tof");
}

// A ticked keyword's cell or field that reads as no number is named and no file is written
// (it was written with a 0 in its place), on every page; a second UVW row left empty is no row.
TEST_F(Irf_Editor_Test, ACellThatDoesNotReadIsNamedAndNothingIsWritten) {
    const struct {
        int ireso;
        std::function<void()> type;
        const char *message;
    } cases[] = {
        {1,
         [] {
             tick(v::Irf_Page_Cw, 1466);
             row(v::Irf_Page_Cw, 1469, {1.5406f, 1.5444f, 0.5f});
             w::WGridPutCellString(1469, 2, 1, "abc");
         },
         "WAVE Lambda2: a number is needed"},
        {1,
         [] {
             tick(v::Irf_Page_Cw, 1484);
             row(v::Irf_Page_Cw, 1485, {0.01f, -0.02f, 0.03f, 0.0f, 0.0f, 0.0f});
             row(v::Irf_Page_Cw, 1485, {0.01f, -0.02f, 0.03f, 0.0f, 0.0f, 0.0f}, 2);
             w::WGridPutCellString(1485, 3, 2, "");
         },
         "UVW W_ins (Lambda2): a number is needed"},
        {2,
         [] {
             tick(v::Irf_Page_Cw, 1502);
             row(v::Irf_Page_Cw, 1503, {10.0f, 0.05f, 150.0f});
             w::WGridPutCellString(1503, 2, 1, "0,05");
         },
         "THRG Step: a number is needed"},
        {1,
         [] {
             tick(v::Irf_Page_Cw, 1496);
             w::WDialogPutOption(1499, 4);
             w::WDialogPutString(1500, "12,5");
         },
         "GEOM: a number is needed"},
        {5,
         [] {
             tick(v::Irf_Page_Tof, 1476);
             row(v::Irf_Page_Tof, 1482, {12.5f, 30.25f, 0.0f});
             w::WGridPutCellString(1482, 3, 1, "1e400");
         },
         "SIGMA Sig0_i: a number is needed"},
        {4,
         [] {
             w::WDialogSelect(v::Irf_Page_Table);
             w::WDialogPutInteger(v::Irf_Points, 3);
             for (int k = 0; k < 3; ++k)
                 for (int c = 0; c < 3; ++c)
                     w::WGridPutCellReal(v::Irf_Table, (k % 2) * 4 + 2 + c, k / 2 + 1, 1.0f + k);
             w::WGridPutCellString(v::Irf_Table, 8, 1, "nan");
         },
         "HL(2Th) of point 2: a number is needed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        press(v::Irf_Exit);
        v::Open_Irf_Dialog();
        head("unread", "Unread cell", c.ireso);
        c.type();
        press(v::Irf_Save);
        ASSERT_FALSE(boxes().empty());
        EXPECT_EQ(boxes().back(), std::string("Error Message: ") + c.message);
        EXPECT_FALSE(fs::exists("unread.irf"));
    }
    // The second UVW row emptied whole: one row is written.
    press(v::Irf_Exit);
    v::Open_Irf_Dialog();
    head("uvw", "One UVW row", 1);
    tick(v::Irf_Page_Cw, 1484);
    row(v::Irf_Page_Cw, 1485, {0.01f, -0.02f, 0.03f, 0.0f, 0.0f, 0.0f});
    const std::size_t shown = boxes().size();
    press(v::Irf_Save);
    EXPECT_EQ(boxes().size(), shown);
    EXPECT_EQ(read_text("uvw.irf"),
              "One UVW row ireso    1\n"
              "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n"
              "     0.01000    -0.02000     0.03000     0.00000     0.00000     0.00000\n");
}

TEST_F(Irf_Editor_Test, JobOfTheOtherKindWritesNothing) {
    head("misfit", "Neutron job on a TOF page", 5);
    tick(v::Irf_Page_Tof, 1501);
    w::WDialogPutOption(1465, 3);
    press(v::Irf_Save);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{"Error Message: JOBT and IRESO are incompatibles!"});
    EXPECT_FALSE(fs::exists("misfit.irf"));
}

TEST_F(Irf_Editor_Test, TitleLinesAndNames) {
    const struct {
        const char *title;
        int ireso;
        const char *line;
    } cases[] = {{"Has ireso 3 already", 1, "Has ireso 3 already\n"},
                 {"Upper IRESO only", 2, "Upper IRESO only ireso    2\n"},
                 // The word without its number reads back as no layout: the number follows it.
                 {"Cut at ireso", 2, "Cut at ireso   2\n"},
                 {"An ireso word", 3, "An ireso   3 word\n"},
                 {"An ireso 5 6", 1, "An ireso   1\n"}};
    for (const auto &c : cases) {
        head("title", c.title, c.ireso);
        press(v::Irf_Save);
        EXPECT_EQ(read_text("title.irf"), c.line);
    }
    // A title as long as its field: the line ends within the 150 columns a load reads, so the
    // file opens again with its layout.
    const std::string full(146, 'T');
    for (const std::string &title : {full, full.substr(0, 143) + " ireso", full + " iresoX"}) {
        SCOPED_TRACE(title);
        head("long", title.c_str(), 2);
        press(v::Irf_Save);
        const std::string text = read_text("long.irf");
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string(139, 'T') + " ireso    2");
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutInteger(v::Irf_Ireso, 1);
        changed(v::Irf_Ireso);
        press(v::Irf_Load);
        int ireso = 0;
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogGetInteger(v::Irf_Ireso, ireso);
        EXPECT_EQ(ireso, 2);
    }
    w::WDialogSelect(v::Irf_Dialog);
    w::WDialogPutInteger(v::Irf_Ireso, 0);
    changed(v::Irf_Ireso);
    w::WDialogPutString(v::Irf_Name, "");
    press(v::Irf_Save);
    press(v::Irf_Load);
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Error Message: Zero value is not permitted",
                           "Error Message: You need introduce the name of the IRF file",
                           "Error Message: You need introduce the name of the IRF file"}));
}

// Carriage returns that end the first line are line ends (a CRLF file edited again), not
// title text: a save keeps the title, and a second save writes the same bytes.
TEST_F(Irf_Editor_Test, TheTitleEndsBeforeItsCarriageReturns) {
    for (const char *first : {"cr title ireso 1\r\r", "cr title ireso 1 \r \r\r"}) {
        write_text("cr.irf", std::string(first) + "\n");
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "cr");
        press(v::Irf_Load);
        v::Irf_Values got;
        ASSERT_TRUE(v::Collect_Irf_Values(got));
        EXPECT_EQ(got.Title, "cr title ireso 1") << first;
        press(v::Irf_Save);
        const std::string once = read_text("cr.irf");
        EXPECT_EQ(once.substr(0, once.find('\n') + 1), "cr title ireso 1\n") << first;
        press(v::Irf_Load);
        press(v::Irf_Save);
        EXPECT_EQ(read_text("cr.irf"), once) << first;
    }
}

// Wavelengths of a synchrotron, a high-energy beam line, tubes and a neutron monochromator,
// loaded, shown and saved through the dialog, keep the control file's six decimals: the engine
// reads back what the file held to 5e-7.
TEST_F(Irf_Editor_Test, WavelengthsKeepTheirSixDecimals) {
    const struct {
        float l1, l2, ratio;
    } cases[] = {{0.413909f, 0.413909f, 0.0f},
                 {0.123984f, 0.123984f, 0.0f},
                 {1.540593f, 1.544427f, 0.5f},
                 {2.28976f, 2.29366f, 0.4985f},
                 {1.909f, 0.0f, 0.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.l1);
        saved_line_reads_back("WAVE", c.l1, c.l2, c.ratio);
        EXPECT_NEAR(t::Lambda(1)[0], c.l1, 5e-7f);
        EXPECT_NEAR(t::Lambda(1)[1], c.l2, 5e-7f);
        EXPECT_NEAR(t::Lambda_Weight(1)[1], c.ratio, 5e-7f);
    }
}

// The range of a simulated pattern keeps the steps of position-sensitive detectors and
// synchrotron scans through the dialog, as the engine reads it back.
TEST_F(Irf_Editor_Test, TheRangeKeepsItsStep) {
    const struct {
        float from, step, to;
    } cases[] = {
        {10.0f, 0.013130f, 120.0f}, {0.5f, 0.001f, 49.999f}, {2.0025f, 0.0025f, 159.9975f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        saved_line_reads_back("THRG", c.from, c.step, c.to);
        EXPECT_NEAR(t::Thmin(1), c.from, 5e-7f * c.to);
        EXPECT_NEAR(t::Step(1), c.step, 5e-7f);
        EXPECT_NEAR(t::Thmax(1), c.to, 5e-7f * c.to);
    }
}

TEST_F(Irf_Editor_Test, LoadReadsKeywordsInAnyCaseAndKeepsWhatTheTablesHold) {
    std::string text = "  my file ireso 1\n   wave 1.1 1.2 0.3\n Geom SYNC 45.5\n rkk 0.8\n";
    for (int r = 0; r < 3; ++r)
        text += "0.1 0.2 0.3 0.4 0.5 0.6\n";
    write_text("mixed.irf", text);
    w::WDialogSelect(v::Irf_Dialog);
    w::WDialogPutString(v::Irf_Name, "mixed");
    press(v::Irf_Load);
    EXPECT_EQ(boxes(),
              std::vector<std::string>{
                  "Error Message: mixed.irf: only the first two resolution rows are kept"});
    v::Irf_Values got;
    ASSERT_TRUE(v::Collect_Irf_Values(got));
    EXPECT_EQ(got.Title, "my file ireso 1");
    EXPECT_TRUE(got.Ticked.WAVE);
    EXPECT_FLOAT_EQ(got.Wave[1], 1.2f);
    EXPECT_EQ(got.Geometry, 3);
    EXPECT_FLOAT_EQ(got.Geometry_Value, 45.5f);
    EXPECT_FLOAT_EQ(got.Rkk, 0.8f);
    EXPECT_EQ(got.Uvw_Rows, 2);
    // A table of 61 points: the first 60.
    text = "table ireso 4\n61\n";
    for (int k = 1; k <= 61; ++k)
        text += std::to_string(k) + ".0 0.1 0.01\n";
    write_text("long.irf", text);
    w::WDialogSelect(v::Irf_Dialog);
    w::WDialogPutString(v::Irf_Name, "long");
    press(v::Irf_Load);
    EXPECT_EQ(boxes().back(),
              "Error Message: long.irf: only the first 60 points of the table are kept");
    ASSERT_TRUE(v::Collect_Irf_Values(got));
    EXPECT_EQ(got.Points, 60);
    EXPECT_FLOAT_EQ(got.Point[59][0], 60.0f);
}

// Values are read in free format, as a list-directed read takes them: each is the float
// nearest its text (strtof's), so a file saved and opened again saves to the same bytes,
// whatever the magnitude, through the reader and through the dialog (a value kept by
// summing its digits in float moved its last printed decimal on each save).
TEST_F(Irf_Editor_Test, ValuesReadAsWrittenSaveAgainToTheSameBytes) {
    const char *keys[] = {"TWOTH", "D2TOF", "D2TOF", "SIGMA", "SIGMA", "SIGMA", "ALFBE",
                          "ALFBE", "ALFBE", "ALFBE", "ALFBT", "ALFBT", "ALFBT", "ALFBT"};
    for (int file = 0; file < 12; ++file) {
        SCOPED_TRACE(file);
        std::vector<std::string> texts;
        std::string text = "tof ireso 5\n";
        std::string last;
        for (int k = 0; k < 14; ++k) {
            // Magnitudes from 1e-2 to 1e5, digits spread by the golden ratio.
            const int i = file * 14 + k;
            const double frac = std::fmod(0.6180339887498949 * (i + 1), 1.0);
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.5f",
                          (i % 2 ? -1.0 : 1.0) * std::pow(10.0, i % 8 - 2) * (1.0 + 9.0 * frac));
            texts.push_back(buf);
            if (keys[k] != last)
                text += std::string(last.empty() ? "" : "\n") + keys[k];
            text += std::string(" ") + buf;
            last = keys[k];
        }
        text += "\n";
        // And a table point and a resolution row, scanned for their numbers.
        const std::string point = texts[0] + " " + texts[1] + " " + texts[2];
        text += point + "\n" + point + " " + texts[3] + " " + texts[4] + " " + texts[5] + "\n";
        write_text("tof.irf", text);
        v::Irf_Values r;
        ASSERT_TRUE(v::Read_Irf_File("tof.irf", 5, r).ok);
        const float got[] = {r.Twoth,    r.D2tof[0], r.D2tof[1], r.Sigma[0], r.Sigma[1],
                             r.Sigma[2], r.Alfbe[0], r.Alfbe[1], r.Alfbe[2], r.Alfbe[3],
                             r.Alfbt[0], r.Alfbt[1], r.Alfbt[2], r.Alfbt[3]};
        for (int k = 0; k < 14; ++k)
            EXPECT_EQ(got[k], std::strtof(texts[k].c_str(), nullptr)) << keys[k] << " " << texts[k];
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(r.Uvw[0][static_cast<std::size_t>(k)], got[k]) << texts[k];
            if (k < 3) {
                EXPECT_EQ(r.Point[0][static_cast<std::size_t>(k)], got[k]) << texts[k];
            }
        }
        write_text("a.irf", v::Irf_File_Text(r));
        v::Irf_Values again;
        ASSERT_TRUE(v::Read_Irf_File("a.irf", 5, again).ok);
        EXPECT_EQ(v::Irf_File_Text(again), read_text("a.irf"));
        // And through the dialog: loaded, saved, loaded and saved again.
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "tof");
        press(v::Irf_Load);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "b");
        press(v::Irf_Save);
        reloads_to_the_same_bytes("b");
    }
}

// Every value the engine reads from a file, in one list.
std::vector<float> engine_values(const std::string &file, int res, int uni) {
    rtab::Reset_Resolution_Tables();
    lkrn_run_globals::Irf_File_Name(1) = file;
    t::Res(1) = res;
    t::Uni(1) = uni;
    t::Job(1) = 0;
    t::Cthm(1) = t::Rpolarz(1) = t::PSD(1) = 0.0f;
    t::Ilo(1) = t::Npr(1) = 0;
    lkrn_run_globals::Open_Error_Flag = false;
    lkrn_resolution::Read_Resolution_File(1);
    EXPECT_FALSE(lkrn_run_globals::Open_Error_Flag) << lkrn_run_globals::Open_Error_Message;
    lkrn_runtime::close_unit(13);
    rtab::Irf_Unit_Open = false;
    const auto &a = rtab::Irf_Parameters[0];
    const auto &tab = rtab::Irf_Table[0];
    std::vector<float> got{t::Lambda(1)[0],
                           t::Lambda(1)[1],
                           t::Lambda_Weight(1)[1],
                           t::Thmin(1),
                           t::Step(1),
                           t::Thmax(1),
                           t::Cthm(1),
                           t::Rpolarz(1),
                           t::PSD(1),
                           static_cast<float>(t::Ilo(1)),
                           static_cast<float>(t::Job(1)),
                           static_cast<float>(tab.N),
                           tab.S_L[0],
                           tab.D_L[0],
                           a.TwoThetaBank,
                           a.Dtt1_i,
                           a.Dtt2_i,
                           a.Zero_i,
                           a.Dtt1t_i,
                           a.Dtt2t_i,
                           a.xcross_i,
                           a.wcross_i,
                           a.Sig2_i,
                           a.Sig1_i,
                           a.Sig0_i,
                           a.Gamma2_i,
                           a.Gamma1_i,
                           a.Gamma0_i,
                           a.Alpha0_i,
                           a.Beta0_i,
                           a.Alpha1_i,
                           a.Beta1_i,
                           a.Alpha0t_i,
                           a.Beta0t_i,
                           a.Alpha1t_i,
                           a.Beta1t_i};
    for (const auto *c :
         {&rtab::U_inst, &rtab::V_inst, &rtab::W_inst, &rtab::X_inst, &rtab::Y_inst, &rtab::Z_inst})
        got.insert(got.end(), (*c)[0].begin(), (*c)[0].end());
    for (int k = 0; k < tab.N; ++k)
        got.insert(got.end(),
                   {tab.x[static_cast<std::size_t>(k)], tab.HG[static_cast<std::size_t>(k)],
                    tab.HL[static_cast<std::size_t>(k)]});
    return got;
}

// Files of real instruments, every keyword the dialog edits with the digits their makers give:
// opened in the dialog and saved, each is read by the engine to the floats it read before (the
// pages cut asymmetries, shapes, CTHM, resolution rows, widths of the table and the TOF
// constants to the decimals of their fields: a beta1 of 0.00612345 came back 0.00612).
TEST_F(Irf_Editor_Test, ALoadAndSaveKeepsEveryValueTheEngineReads) {
    const struct {
        const char *name;
        int res, uni;
        const char *text;
    } cases[] = {
        {"tube", 1, 0,
         "Cu tube, Soller slits ireso 1\nJOBT XR\nPROF 12 0.412345 0.0213457 0.0000123\n"
         "WAVE 1.540593 1.544427 0.4985\nGEOM BRAG\nTHRG 5.0 0.016711 120.0\n"
         "CTHM 0.79853\nRKK 0.51234\nASYM 0.021346 0.018765\n"
         "0.00312456 -0.00412378 0.00298765 0.0012345 0.0478912 0.0\n"
         "0.00312456 -0.00412378 0.00298765 0.0012345 0.0478912 0.0\n"},
        {"d2b", 1, 0,
         "D2B, Ge(335) ireso 1\nJOBT NEUT\nWAVE 1.594317 0.0 0.0\nGEOM DEBY\n"
         "0.128765 -0.345678 0.312345 0.0 0.00123456 0.0\n"},
        {"psd", 3, 0,
         "Flat-plate PSD ireso 3\nGEOM PSD 12.34567\nCTHM 0.8009734\n"
         "0.0009876 -0.0003219 0.000145678 0.0 0.0 0.0\n"},
        {"sync", 1, 0,
         "ID22 capillary ireso 1\nWAVE 0.354216 0.354216 0.0\nGEOM SYNC 0.987654\n"
         "0.0000123456 -0.00000345678 0.00000098765 0.0 0.00045678 0.0\n"},
        {"trmf", -1, 0,
         "Transmission ireso -1\nGEOM TRMF 33.1234567\n"
         "0.0123456 -0.0234567 0.0345678 0.456789 0.0012345 0.0\n"},
        {"widths", 4, 0,
         "Table of widths ireso 4\n4\n10.12345 0.0123456 0.00234567\n"
         "40.0 0.0345678 0.00456789\n80.000123 0.0567891 0.0067891\n"
         "150.5 0.123456 0.0098765\n"},
        {"hrpd", 5, 1,
         "HRPD backscattering ireso 5\nJOBT TOF\nTWOTH 168.329\n"
         "TOFRG 30000.0 0.0005 130000.0\nD2TOF 48303.6523 -3.14159\n"
         "SIGMA 0.0 44.56789 0.012345\nGAMMA 0.0 0.0123456 0.0\n"
         "ALFBE 0.0 0.0156932 0.5978412 0.0123491\n"},
        {"gem", 5, 1,
         "GEM bank 5 ireso 5\nTWOTH 91.4012\nD2TOF 10043.2879 -2.19351\n"
         "SIGMA 74.45231 12.04127 0.0\nGAMMA 0.0 1.234567 0.0\n"
         "ALFBE 0.0 0.031826 0.489312 0.00612345\n"},
        {"epi", 6, 1,
         "Epithermal, two regimes ireso 6\nTWOTH 145.1234\nD2TOF 15478.1357\n"
         "D2TOT 15470.1234 -0.0123456 0.876543 0.0123457\n"
         "SIGMA 12.345678 45.678901 0.0\nALFBE 0.0 0.0298765 0.612345 0.0045678\n"
         "ALFBT 0.0123456 0.0287654 0.987654 0.00345678\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write_text(std::string(c.name) + ".irf", c.text);
        const std::vector<float> before = engine_values(std::string(c.name) + ".irf", c.res, c.uni);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, c.name);
        press(v::Irf_Load);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "saved");
        press(v::Irf_Save);
        EXPECT_TRUE(boxes().empty()) << boxes()[0];
        const std::vector<float> after = engine_values("saved.irf", c.res, c.uni);
        // The D2TOF line of a two-regime file, of one number, gives the profile code 10.
        if (c.res == 6) {
            EXPECT_EQ(t::Npr(1), 10);
        }
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(after[k], before[k]) << "value " << k << "\n" << read_text("saved.irf");
        // The shapes are the phases' (the engine keeps them with the phases of a run).
        v::Irf_Values a, b;
        ASSERT_TRUE(v::Read_Irf_File(std::string(c.name) + ".irf", c.res, a).ok);
        ASSERT_TRUE(v::Read_Irf_File("saved.irf", c.res, b).ok);
        EXPECT_EQ(a.Shape, b.Shape);
        reloads_to_the_same_bytes("saved");
    }
}

// The geometry's value after its word, however many blanks part them, as the engine reads it.
TEST_F(Irf_Editor_Test, TheGeometryValueFollowsItsWord) {
    const struct {
        const char *line;
        int geometry;
        float value;
    } cases[] = {{"GEOM SYNC 0.95", 3, 0.95f},
                 {"GEOM   SYNC   0.987654", 3, 0.987654f},
                 {"  GEOM   PSD 12.5", 4, 12.5f},
                 {"GEOM PSD  7.25", 4, 7.25f},
                 {"GEOM TRMF    33.1234567", 6, 33.1234567f},
                 {"GEOM SYNC", 3, 0.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        write_text("geom.irf",
                   std::string("geometry ireso 1\n") + c.line + "\n0.01 0.0 0.0 0.0 0.0 0.0\n");
        v::Irf_Values got;
        ASSERT_TRUE(v::Read_Irf_File("geom.irf", 1, got).ok);
        EXPECT_EQ(got.Geometry, c.geometry);
        EXPECT_EQ(got.Geometry_Value, c.value);
        const std::vector<float> e = engine_values("geom.irf", 1, 0);
        EXPECT_EQ(c.geometry == 3 ? e[7] : e[8], c.value); // Rpolarz, else PSD
        // Opened and saved through the dialog, the engine reads the same.
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "geom");
        press(v::Irf_Load);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "saved");
        press(v::Irf_Save);
        EXPECT_EQ(engine_values("saved.irf", 1, 0), e);
    }
}

// Keywords the engine reads that the page has no place for are named on a load, with their
// lines: a save would leave them out (an energy scan's range and constants, the wavelengths of
// a table of widths, a TOF file's profile, zero terms and lookup list, DIFC DIFA ZERO on one
// line); a file of the page's keywords alone says nothing.
TEST_F(Irf_Editor_Test, ALoadNamesTheLinesASaveLeavesOut) {
    const struct {
        const char *text;
        std::vector<std::string> said;
    } cases[] = {
        {"Energy dispersive ireso 2\nENRG 5.0 0.01 60.0\nS2ENRG 0.0 0.0334 0.0\n! bank\n"
         "TWOTH 12.5\nWAVE 1.0 1.0 0.0\n0.01 0.0 0.0 0.0 0.0 0.0\n",
         {"ENRG", "2", "S2ENRG", "3", "TWOTH", "5"}},
        {"Widths ireso 4\nWAVE 1.5406 1.5444 0.5\n2\n10.0 0.1 0.01\n20.0 0.1 0.01\n",
         {"WAVE", "2"}},
        {"POWGEN ireso 5\nNPROF 9\nZD2TOF -5.9017 22586.6 -1.3128\n"
         "ZD2TOT 0.0 22580.1 -1.5 0.5 0.01\nSIGMA 0.0 30.2 0.0\nLIST_SIG_GAM_ALF_BET 1\n"
         "1.0 30.2 0.0 0.0 0.03\nPROF 10 0.0 0.0 0.0\n",
         {"NPROF", "2", "ZD2TOF", "3", "ZD2TOT", "4", "LIST_SIG_GAM_ALF_BET", "6", "PROF", "8"}},
        {"GEM ireso 5\nD2TOF 10043.2879 -2.19351 1.637\n", {"D2TOF", "2"}},
        {"GEM ireso 5\nD2TOF 10043.2879 -2.19351\nTWOTH 91.4\n", {}},
        // Two banks, one section each: the page holds the first.
        {"POWGEN two banks ireso 5\nTOFRG 12000 14 40000\nTWOTH 90\nEND\n! bank 2\n"
         "TOFRG 40000 14 100000\nTWOTH 150\nEND\n",
         {"sections", "6"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        write_text("left.irf", c.text);
        const std::size_t shown = boxes().size();
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, "left");
        press(v::Irf_Load);
        std::string said;
        for (std::size_t k = 0; k < c.said.size(); k += 2) {
            const std::string &word = c.said[k];
            said += std::string(said.empty() ? "Error Message: " : "\n") + "left.irf, line " +
                    c.said[k + 1] + ": " +
                    (word == "sections"
                         ? "the sections after the first (line 4, the later patterns') have no "
                           "place on the page; a save leaves them out"
                     : word == "D2TOF"
                         ? "the third value of D2TOF (the zero) has no place on the page; a save "
                           "leaves it out"
                         : word + " has no place on the page; a save leaves it out");
        }
        const std::vector<std::string> all = boxes();
        EXPECT_EQ(
            std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(shown), all.end()),
            said.empty() ? std::vector<std::string>{} : std::vector<std::string>{said});
    }
}

// A time-of-flight file of two banks, one section each: loaded and saved, the page keeps the
// first section, the one the engine gives the first pattern, not the last section's values.
TEST_F(Irf_Editor_Test, ASharedFileKeepsItsFirstSection) {
    write_text("banks.irf", "POWGEN two banks ireso 5\nTOFRG 12000 14 40000\nTWOTH 90\n"
                            "SIGMA 0.0 30.2 1.5\nEND\n! bank 2\nTOFRG 40000 14 100000\n"
                            "TWOTH 150\nSIGMA 0.0 80.4 3.5\nEND\n");
    const std::vector<float> first = engine_values("banks.irf", 5, 1);
    w::WDialogSelect(v::Irf_Dialog);
    w::WDialogPutString(v::Irf_Name, "banks");
    press(v::Irf_Load);
    ASSERT_EQ(boxes().size(), 1u);
    w::WDialogSelect(v::Irf_Dialog);
    w::WDialogPutString(v::Irf_Name, "first");
    press(v::Irf_Save);
    EXPECT_EQ(engine_values("first.irf", 5, 1), first) << read_text("first.irf");
    EXPECT_FLOAT_EQ(rtab::Irf_Parameters(1).Tof_max_i, 40000.0f);
    EXPECT_FLOAT_EQ(rtab::Irf_Parameters(1).TwoThetaBank, 90.0f);
}

// kstr refines the PbSO4 neutron pattern with a resolution file and with the same file opened
// in the dialog and saved: the same fit, to the bytes of its profile file.
TEST_F(Irf_Editor_Test, KstrRefinesAlikeWithTheSavedFile) {
    const struct {
        const char *name, *text;
    } cases[] = {{"d1a", "D1A, Ge(115) ireso 1\nJOBT NEUT\n"
                         "0.0123456 -0.0234567 0.0345678 0.0012345 0.0456789 0.0\n"},
                 {"d2b", "D2B ireso 1\nASYM 0.0213457 0.0187654\n"
                         "0.0312456 -0.0412378 0.0298765 0.0 0.0123456 0.0\n"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string pcr =
            read_text(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "pbso4n.pcr");
        const auto edit = [&pcr](const std::string &from, const std::string &to) {
            const auto at = pcr.find(from);
            ASSERT_NE(at, std::string::npos) << from;
            pcr.replace(at, from.size(), to);
        };
        edit("   1   7  -5   1   0   0   0   0   0   0   0   0   0   0  !-> Patt#: 1",
             "   1   7  -5   1   0   0   0   0   1   0   0   0   0   0  !-> Patt#: 1");
        edit("PBSO4.CWN\n!\n", "PBSO4.CWN\n!\n!  Resolution file for Pattern#   1\n" +
                                   std::string(c.name) + ".irf\n");
        edit("\n 30  0.10", "\n  2  0.10");
        for (const fs::path &folder : {dir / "original", dir / "saved"}) {
            copy_example("pbso4n", folder);
            write_text(folder / "run.pcr", pcr);
        }
        write_text(dir / "original" / (std::string(c.name) + ".irf"), c.text);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, (dir / "original" / c.name).string());
        press(v::Irf_Load);
        w::WDialogSelect(v::Irf_Dialog);
        w::WDialogPutString(v::Irf_Name, (dir / "saved" / c.name).string());
        press(v::Irf_Save);
        EXPECT_TRUE(boxes().empty()) << boxes()[0];
        for (const fs::path &folder : {dir / "original", dir / "saved"}) {
            const auto r = lkrn_test::run_process(KSTR_PATH, {"run"}, folder);
            ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
        }
        EXPECT_TRUE(read_text(dir / "saved" / "run.prf") ==
                    read_text(dir / "original" / "run.prf"));
        EXPECT_FALSE(read_text(dir / "saved" / "run.prf").empty());
    }
}

// From the Templates menu of the main window; "Exit" ends the dialog's loop.
TEST_F(Irf_Editor_Test, OpensFromTheTemplatesMenu) {
    press(v::Irf_Exit);
    bool shown = false;
    QTimer::singleShot(50, [&] {
        auto *exit =
            qobject_cast<QPushButton *>(w::detail::field_widget(v::Irf_Dialog, v::Irf_Exit));
        ASSERT_NE(exit, nullptr);
        shown = exit->isVisible();
        exit->click();
    });
    EXPECT_TRUE(command(v::Cmd_Irf_Template));
    EXPECT_TRUE(shown);
    EXPECT_EQ(w::detail::dialog_widget(v::Irf_Dialog), nullptr);
    v::Open_Irf_Dialog();
}

} // namespace

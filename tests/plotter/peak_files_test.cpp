// The peak list and background points written through the Save peaks and Save background
// commands: the plotter's own files and the inputs of the indexing, propagation-vector,
// ITO and TREOR programs, laid out column for column by hand from their formats; the
// dialogs' proposals, the overwrite question, and the failures.
#include "plotter/fitting/peak_files.h"

#include <QPushButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "library/runtime/clock.h"
#include "plotter/operations/auto_search.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"
#include "tests/functional/process.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

// Sets picked peaks or background points in the shared fit state, saves them through a menu
// command or a direct call, and compares the written text with lines laid out by hand. Answers are
// queued in the order the program asks: the file name, the overwrite question if the file exists,
// then whether to run the program. Edits to a parameter dialog are scheduled before the command
// that opens it. The fixture fixes the clock, since some headers carry the date, and releases it
// afterwards. One test also runs the indexing program itself on the files produced.
constexpr int Free_Format = 40010, Save_Background = 40002, Trinac = 40098, Ito = 40160,
              Vexpro = 40177, Treor = 40191;

// Carriage returns are left in place, so one in a written file would make the comparison fail.
std::vector<std::string> peak_file_lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream s(text);
    for (std::string l; std::getline(s, l);)
        out.push_back(l);
    return out;
}

// n must not be negative: the cast would turn it into an enormous length.
std::string blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

class Peak_Files : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        p::Search_Settings = {};
        add_profile(10, 10.0f, 0.1f, "ni.dat");
        auto &pr = p::Profile_List.Profiles[0];
        // The words CELL: and SPGR: are what the propagation-vector dialog splits the title at.
        // The indexing, ITO and TREOR files show its first 30 characters instead, ending at "90
        // 90".
        pr.title = "NiO CELL: 4.17 4.17 4.17 90 90 90 SPGR: F m -3 m";
        pr.instrument_label = "D1B";
        // Returns as the wavelength in the TREOR input and in the CWTOL line of the
        // propagation-vector input.
        pr.conversion[0] = 1.54056f;
        p::Profile_List.ProfileInfos[0].file_folder = "/data/run 1";
        // Gives the stamp " 5/ 3/2026 at  9: 7: 2" without its leading blank; the one-digit hour,
        // minute and second show the padding.
        rt::fix_date_and_time(rt::Date_Time{2026, 3, 5, 0, 9, 7, 2, 0});
    }
    void TearDown() override {
        // Hands the real clock back, or later tests in the same process would go on seeing the
        // fixed time.
        rt::fix_date_and_time(std::nullopt);
        Plotter_Test::TearDown();
    }
    // Peak i lies at 10 + i with intensity 100(i + 1) and background 5 + 0.25i, so the third is
    // 12, 300 and 5.5. n must fit the picked array.
    static void peaks(int n) {
        p::Fit_Model.n_picked = n;
        for (int i = 0; i < n; ++i)
            p::Fit_Model.picked[static_cast<std::size_t>(i)] = {10.0f + i, 100.0f * (i + 1),
                                                                5.0f + 0.25f * i};
    }
    // Queues the name for the next save dialog; where the file already exists, the answer to the
    // overwrite question has to be queued right after it.
    void save_as(const fs::path &f) {
        kit::Kit_Answer a;
        a.path = f.string();
        answers.push_back(a);
    }
    // Presses OK in a parameter dialog once edits have run in it.
    static void ok_in(int dialog, std::function<void()> edits = {}) {
        // Scheduled ahead of the command, since the command blocks while the dialog is open.
        // Variables that edits captures by reference must outlive that command.
        later([dialog, edits] {
            if (edits)
                edits();
            static_cast<QPushButton *>(w::detail::field_widget(dialog, 1))->click();
        });
    }
    // Selects no dialog and reads from the current one, so it belongs inside the edits passed to
    // ok_in.
    static std::string field_text(int field) {
        std::string s;
        w::WDialogGetString(field, s);
        return s;
    }
    // Calls the writer directly instead of through the menu, which makes its message and error
    // flag available to the test.
    static std::string saved(const std::string &format, bool &error) {
        std::string message, written;
        p::Save_Peaks_File(format, error, message, written);
        return message;
    }
};

TEST_F(Peak_Files, FreePeakFileColumnsAsterisksAndOverwrite) {
    peaks(3);
    p::Fit_Model.picked[0] = {10.5f, 1200.0f, 35.25f};
    // Ten digits, the point and five decimals need 16 characters in a column of 15, so the field
    // is filled with asterisks.
    p::Fit_Model.picked[1] = {11.0f, 1234567890.0f, 1.0f};
    p::Fit_Model.picked[2] = {12.0f, 123456789.0f, 1.0f};
    const fs::path out = home / "peak.aps";
    save_as(out);
    command(Free_Format);
    EXPECT_EQ(asked().back().title, "Save Peaks Data File");
    EXPECT_EQ(asked().back().initial, "peak.aps");
    const auto lines = peak_file_lines(read_file(out));
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "! Data file : /data/run 1/ni.dat");
    EXPECT_EQ(lines[1], "! Format    : D1B");
    EXPECT_EQ(lines[2], "! peak_position   peak_intensity    peak_background");
    EXPECT_EQ(lines[3], "       10.50000     1200.00000       35.25000");
    EXPECT_EQ(lines[4].substr(15, 15), std::string(15, '*'));
    // Nine digits fit (the 32-bit real holds 123456792).
    EXPECT_EQ(lines[5].substr(15, 15), "123456792.00000");
    // Three columns of 15 characters; neither the asterisks nor the full-width number may push the
    // next column along.
    for (std::size_t i = 3; i < 6; ++i)
        EXPECT_EQ(lines[i].size(), 45u);

    // No to the overwrite question leaves the file as it was.
    const std::string before = read_file(out);
    // With one peak instead of three a rewrite would change the file, so equal contents prove that
    // nothing was written.
    p::Fit_Model.n_picked = 1;
    save_as(out);
    answer(2);
    bool error = false;
    EXPECT_EQ(saved("FreeFormat", error), "Cancelled");
    EXPECT_TRUE(error);
    EXPECT_EQ(asked().back().title, "Over Write this file?");
    EXPECT_EQ(asked().back().text, "The file exist,\rDo you want overwrite it?");
    EXPECT_EQ(read_file(out), before);
}

TEST_F(Peak_Files, RefusalsAndAFailedWrite) {
    bool error = false;
    // No peaks are set yet, and that is reported before any file name is asked for.
    EXPECT_EQ(saved("FreeFormat", error), "No peaks has been selected");
    EXPECT_TRUE(error);
    peaks(2);
    // With peaks present the refusal can only come from the unknown format name.
    EXPECT_EQ(saved("PeakFormat", error), "File format unknow!");
    EXPECT_TRUE(error);
    // A folder that does not exist: the open message, not success.
    save_as(home / "no-such-folder" / "peak.aps");
    EXPECT_EQ(saved("FreeFormat", error), "Unable to write peaks data file!");
    EXPECT_TRUE(error);
    std::string message;
    p::Save_Background_Points(error, message);
    EXPECT_EQ(message, "No background points has been selected");
    // A successful write names the file.
    save_as(home / "p.aps");
    // On success the message holds the path, so it is the error flag, not an empty message, that
    // tells success from failure.
    EXPECT_EQ(saved("FreeFormat", error), (home / "p.aps").string());
    EXPECT_FALSE(error);
}

TEST_F(Peak_Files, BackgroundPointFile) {
    // The count decides how many entries are written, so it is set together with the two points.
    p::Fit_Model.n_bg_points = 2;
    p::Fit_Model.bg_points[0] = {10.25f, 40.5f};
    p::Fit_Model.bg_points[1] = {80.0f, 12.0f};
    save_as(home / "background.bgr");
    command(Save_Background);
    EXPECT_EQ(asked().back().initial, "background.bgr");
    EXPECT_EQ(asked().back().title, "Save Background Points Data File");
    EXPECT_EQ(peak_file_lines(read_file(home / "background.bgr")),
              (std::vector<std::string>{"! Data file : /data/run 1/ni.dat", "! Format    : D1B",
                                        "! Position      Background_value",
                                        "       10.25000       40.50000",
                                        "       80.00000       12.00000"}));
}

TEST_F(Peak_Files, IndexingInputAndItsRun) {
    // This choice makes the dialog propose 1.78892 and puts 1.79285 beside it in the WAVE line.
    p::Search_Settings.peak_type = 4;
    peaks(12);
    float proposed = 0;
    const fs::path out = home / "ni.qdx";
    ok_in(p::Trinac_Dialog, [&proposed] {
        w::WDialogGetReal(1373, proposed);
        // Asks for 20 lines although 12 peaks are picked; the N written below is the smaller
        // number, 12.
        w::WDialogPutInteger(1384, 20);
    });
    save_as(out);
    answer(1); // run it
    answers.push_back({});
    command(Trinac);
    EXPECT_FLOAT_EQ(proposed, 1.78892f);
    const auto &run = asked().back();
    EXPECT_EQ(run.kind, kit::Ask_Kind::Process);
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"trinac06", out.string()}));
    EXPECT_TRUE(run.wait);
    // The last three entries are the save dialog, the question whether to run, and the process, so
    // the dialog is third from the end.
    EXPECT_EQ(asked()[asked().size() - 3].initial, "ni.qdx");

    const auto lines = peak_file_lines(read_file(out));
    // Ten header lines, then one line per peak.
    ASSERT_EQ(lines.size(), 10u + 12u);
    EXPECT_EQ(lines[0], "# Input file for WTRINAC06");
    EXPECT_EQ(lines[1], "# created by Curvista-2006: 5/ 3/2026 at  9: 7: 2");
    EXPECT_EQ(lines[2], "! DATA FILE: ni.dat");
    // The label "D1B" starts with no number, so the code in front of it is -99.
    EXPECT_EQ(lines[3], "! INSTRM:-99 D1B");
    EXPECT_EQ(lines[4], "! WAVE:   1.78892  1.79285  0.50000");
    EXPECT_EQ(lines[5], " NiO CELL: 4.17 4.17 4.17 90 90");
    EXPECT_EQ(lines[6],
              "  12   2   1   1   1   1   0   0" + blanks(22) + "! N,ITYPE,JC,JT,JH,JO,JM,JTR");
    EXPECT_EQ(lines[7], "  25.0  25.0  25.0      0.0   2500.0  90.0 125.0" + blanks(6) +
                            "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX");
    EXPECT_EQ(lines[8],
              "  1.78892    0.000    0.000    0.000" + blanks(18) + "! WAVE,POIMOL,DENS,DELDEN");
    EXPECT_EQ(lines[9], "    0.030   10.000   0   0   1   0   2" + blanks(16) +
                            "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, "
                            "TRINAC06_OPTION, ISUP");
    EXPECT_EQ(lines[10], "      10.00000         100.000           5.000");

    // 30 peaks with 20 lines used: N is 20 and every peak is written.
    peaks(30);
    ok_in(p::Trinac_Dialog, [] { w::WDialogPutInteger(1384, 20); });
    save_as(out);
    // The file from the first part is still there, so this answer has to come before the one about
    // running.
    answer(1); // overwrite
    answer(2); // do not run
    command(Trinac);
    const auto again = peak_file_lines(read_file(out));
    ASSERT_EQ(again.size(), 10u + 30u);
    EXPECT_EQ(again[6].substr(0, 4), "  20");
    // The question is the last entry, so declining it started no process.
    EXPECT_EQ(asked().back().title, "Running TRINAC06");
}

// The indexing input is read by trinac06, which takes the instrument code from the three
// columns after "! INSTRM:": the code the pattern readers put at the head of their labels,
// or -99 for a label without one, and the NiO cell found from its eight lines.
TEST_F(Peak_Files, IndexingInputReadsInTheIndexingProgram) {
    p::Search_Settings.peak_type = 4; // 1.78892 A
    // Sums h² + k² + l² of the first eight lines of a face-centred cubic cell: 3 is 111, 4 is 200,
    // 8 is 220, up to 20 for 420.
    const std::array hkl2 = {3, 4, 8, 11, 12, 16, 19, 20};
    p::Fit_Model.n_picked = static_cast<int>(hkl2.size());
    for (std::size_t i = 0; i < hkl2.size(); ++i) {
        // Bragg's law with d = a/√N: for N = 3, d is about 2.4076 and 2theta about 43.62 degrees.
        // At N = 20 the sine is about 0.959, still below 1, so all eight lines have an angle.
        const double d = 4.17 / std::sqrt(hkl2[i]);
        p::Fit_Model.picked[i] = {
            static_cast<float>(2 * std::asin(1.78892 / (2 * d)) * 180 / 3.14159265358979), 1000.0f,
            10.0f};
    }
    const struct {
        const char *label;
        int code;
    } cases[] = {{"  0  - Free format", 0},  {" 10  - XYSIGMA", 10}, {"  4  - D1A", 4},
                 {" 13  - PANALYTICAL", 13}, {"D1B", -99},           {"", -99}};
    // Numbers the files so that each case writes a new one and no overwrite question uses up the
    // queued answer.
    int k = 0;
    for (const auto &c : cases) {
        p::Profile_List.Profiles[0].instrument_label = c.label;
        const fs::path out = home / ("ni" + std::to_string(++k) + ".qdx");
        ok_in(p::Trinac_Dialog, [] { w::WDialogPutInteger(1384, 8); });
        save_as(out);
        answer(2); // do not run
        command(Trinac);
        ASSERT_TRUE(fs::exists(out)) << c.label;
        // Here the real program runs, with home as its working directory and a bare file name; its
        // result is then read beside the input with the extension .ucp.
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {out.filename().string()}, home);
        ASSERT_EQ(r.status, 0) << c.label << "\n" << r.out;
        const auto ucp = peak_file_lines(read_file(fs::path(out).replace_extension(".ucp")));
        // Three columns for the code: 0 becomes "  0" and -99 fills them. The whole line has to
        // match, not just a part of it.
        char want[32];
        std::snprintf(want, sizeof want, "   . INSTRM:%3d", c.code);
        EXPECT_NE(std::find(ucp.begin(), ucp.end(), want), ucp.end()) << c.label;
        bool cubic = false;
        // The cell and the word "Cubic" must stand in the same line, since either alone could
        // belong to another solution.
        for (const std::string &l : ucp)
            cubic = cubic || (l.find("Cubic") != std::string::npos &&
                              l.rfind("  4.1700  4.1700  4.1700", 0) == 0);
        EXPECT_TRUE(cubic) << c.label;
    }
}

TEST_F(Peak_Files, PropagationVectorInput) {
    peaks(3);
    auto &pr = p::Profile_List.Profiles[0];
    // With d-space data plotted in q-space the file gets a Q_LIST, and the tolerance field stays
    // empty.
    pr.scattering_variable = "d-space";
    p::Plot_State.xspace = "q-space";
    std::string title, cell, lattice, tolerance;
    ok_in(p::Vexpro_Dialog, [&] {
        title = field_text(1565);
        cell = field_text(1567);
        lattice = field_text(1566);
        tolerance = field_text(1568);
    });
    const fs::path out = home / "vexpro.sat";
    save_as(out);
    answer(1);
    answers.push_back({});
    command(Vexpro);
    // The title ends before CELL:, while the cell and lattice texts keep the blank that followed
    // their word.
    EXPECT_EQ(title, "NiO");
    EXPECT_EQ(cell, " 4.17 4.17 4.17 90 90 90");
    EXPECT_EQ(lattice, " F m -3 m");
    EXPECT_EQ(tolerance, "");
    const auto &run = asked().back();
    EXPECT_EQ(run.arguments,
              (std::vector<std::string>{"xterm", "-e", (suite / "vexpro").string(), out.string()}));
    // Started in a terminal of its own and not waited for, unlike the indexing, ITO and TREOR
    // runs.
    EXPECT_FALSE(run.wait);
    const auto lines = peak_file_lines(read_file(out));
    EXPECT_EQ(lines,
              (std::vector<std::string>{
                  "! Input file for VEXPRO", "! created by Curvista-2006: 5/ 3/2026 at  9: 7: 2",
                  "! Data file : /data/run 1/ni.dat", "TITLE NiO", "SPGR     F m -3 m",
                  "CELL     4.17 4.17 4.17 90 90 90", "SHORT-OUTPUT",
                  "K_RANGE    0.0  0.5    0.0  0.5    0.0  0.5",
                  "K_DIV         100         100         100",
                  "! peak_position  peak_intensity  peak_background", "Q_LIST      3",
                  "       10.00000      100.00000        5.00000",
                  "       11.00000      200.00000        5.25000",
                  "       12.00000      300.00000        5.50000"}));

    // A 2theta profile plotted in 2theta gives the tolerance line; the title without the
    // two words is taken whole with the default cell.
    pr.scattering_variable = "2theta";
    pr.title = "plain title";
    p::Plot_State.xspace = "----";
    ok_in(p::Vexpro_Dialog, [&] {
        cell = field_text(1567);
        lattice = field_text(1566);
        w::WDialogPutCheckBox(1574, 1);
        w::WDialogPutRadioButton(1572);
    });
    save_as(out);
    answer(1); // overwrite
    answer(2);
    command(Vexpro);
    EXPECT_EQ(cell, "   5.5000  5.5000  6.0000   90.0   90.0   90.0");
    EXPECT_EQ(lattice, " P");
    const auto second = peak_file_lines(read_file(out));
    // Two more than the 14 lines of the first file: K_COMMENSURATE and CWTOL are added.
    ASSERT_EQ(second.size(), 16u);
    EXPECT_EQ(second[3], "TITLE plain title");
    EXPECT_EQ(second[6], "LONG-OUTPUT");
    EXPECT_EQ(second[7], "K_COMMENSURATE");
    // The wavelength is the profile's own 1.54056 set in SetUp.
    EXPECT_EQ(second[8], "CWTOL        1.54056    0.300");
    EXPECT_EQ(second[12], "2THETA_LIST      3");
}

TEST_F(Peak_Files, ItoInputControlLineAndItsRun) {
    p::Search_Settings.peak_type = 2;
    peaks(2);
    const fs::path out = home / "ni.ito";
    ok_in(p::Ito_Dialog, [] { w::WDialogPutReal(1602, 0.05f); });
    save_as(out);
    answer(1);
    answers.push_back({});
    command(Ito);
    const auto &run = asked().back();
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"ito15", "ito_inp.dat"}));
    EXPECT_TRUE(run.wait);
    // The program is given a fixed name, so the saved file must also be present in the start
    // folder with the same contents.
    EXPECT_EQ(read_file(start / "ito_inp.dat"), read_file(out));
    // Only the peak positions are listed; intensities and backgrounds do not go into this format.
    // The wavelength 1.54060 follows from the peak type chosen above, not from the profile's
    // 1.54056.
    EXPECT_EQ(peak_file_lines(read_file(out)),
              (std::vector<std::string>{"NiO CELL: 4.17 4.17 4.17 90 90",
                                        "00 4 0 0 0 3.00 4.50   1.54060 000 3 6 6 6 0",
                                        "   0.05000   4.00000  14.00000   0.00000", "  10.00000",
                                        "  11.00000", "0.0 ", "END"}));
    // A wavelength of 0 and a blank title.
    ok_in(p::Ito_Dialog, [] {
        w::WDialogPutReal(1598, 0.0f);
        w::WDialogPutString(1594, "");
    });
    save_as(out);
    answer(1); // overwrite
    answer(2);
    command(Ito);
    const auto lines = peak_file_lines(read_file(out));
    ASSERT_EQ(lines.size(), 7u);
    // An emptied title is replaced by a default text, so the title line is still there and the
    // file keeps its seven lines.
    EXPECT_EQ(lines[0], "ITO input parameters");
    EXPECT_EQ(lines[1], "9");
}

TEST_F(Peak_Files, TreorInputLines) {
    peaks(2);
    const fs::path out = home / "ni.inp";
    ok_in(p::Treor_Dialog, [] {
        // A title of blanks counts as empty and is replaced by the default text in the file.
        w::WDialogPutString(1603, "  ");
        w::WDialogPutRadioButton(1606);
        w::WDialogPutReal(1607, 0.0f);
        // A largest beta angle of 0 leaves the MONO line out; with the proposed value it reads
        // 125.00 below.
        w::WDialogPutReal(1609, 0.0f);
        w::WDialogPutReal(1613, 0.0f);
    });
    save_as(out);
    answer(1);
    answers.push_back({});
    command(Treor);
    EXPECT_EQ(asked().back().arguments, (std::vector<std::string>{"treor90", out.string()}));
    EXPECT_TRUE(asked().back().wait);
    EXPECT_EQ(peak_file_lines(read_file(out)),
              (std::vector<std::string>{
                  "! DATA FILE: ni.dat", "! INSTRM: D1B", "! WAVE:   1.54056  1.54056  1.00000",
                  "Treor input parameters", "      10.00000     100.00000       5.00000",
                  "      11.00000     200.00000       5.25000", " ", "  CHOICE=4,",
                  "  WAVE= 1.54056,", "  VOL=  1500.,", "  CEM=  20.,", "  END*"}));
    // The proposed values write MONO and MERIT.
    ok_in(p::Treor_Dialog);
    save_as(out);
    answer(1); // overwrite
    answer(2);
    command(Treor);
    const auto lines = peak_file_lines(read_file(out));
    // Two more than the 12 lines above, for MONO and MERIT.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[3], "NiO CELL: 4.17 4.17 4.17 90 90");
    EXPECT_EQ(lines[7], "  CHOICE=3,");
    EXPECT_EQ(lines[9], "  MONO=125.00,");
    EXPECT_EQ(lines[12], "  MERIT=  10.,");
}

// A real field of an indexing program's dialog that reads as no number (a decimal comma, a
// letter, emptied) writes no input file, runs nothing and names the field by its label.
TEST_F(Peak_Files, IndexingInputIsRefusedWhereARealFieldDoesNotRead) {
    struct Case {
        int command, dialog, field;
        const char *text, *message;
    };
    const Case cases[] = {
        {Trinac, p::Trinac_Dialog, 1366, "25,0", "Amax: a number is needed"},
        {Trinac, p::Trinac_Dialog, 1373, "", "Wavelength: a number is needed"},
        {Ito, p::Ito_Dialog, 1602, "0,05", "Zero shift: a number is needed"},
        {Ito, p::Ito_Dialog, 1598, "x", "Wavelength: a number is needed"},
        {Treor, p::Treor_Dialog, 1609, "125,0", "Largest beta angle: a number is needed"}};
    // Peaks are present, so the field under test is what causes each refusal.
    peaks(2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // OK is pressed once, so the command coming back shows that the dialog does not stay open
        // after the message.
        ok_in(c.dialog, [c] { w::WDialogPutString(c.field, c.text); });
        answer(1);
        // The record grows from case to case, so the check counts from here instead of expecting a
        // fixed size.
        const std::size_t before = asked().size();
        command(c.command);
        ASSERT_EQ(asked().size(), before + 1); // the message: no file dialog, no run
        EXPECT_EQ(asked().back().text, c.message);
    }
}

} // namespace

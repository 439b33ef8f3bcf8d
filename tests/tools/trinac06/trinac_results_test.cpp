// The end of a run: the solutions table, the cell files for an outside indexing suite, the
// control files and EXPO inputs for every solution, and the settings file.
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/functional/process.h"
#include "tests/tools/trinac06/trinac_test_util.h"

namespace {

using namespace trinac_test;
namespace fs = std::filesystem;

// A .ucp solution line as the review writes it.
std::string solution_line(std::array<float, 6> c, std::string_view label, float volume, float zero,
                          float m, float f, int n, int imp) {
    // The format gives fixed columns: the six cell values take 8 each (1 to 48), the label 53 to
    // 60, the volume 61 to 71, the zero 77 to 84, then the two merits and the two counts, 122
    // characters in all. Tests that feed such a line to Read_Ucp_Solution depend on this layout.
    return rt::write_fmt("(3f8.4,3f8.3,4x,a8,f11.2,5x,f8.4,1x,f10.1,1x,f10.1,2i8)",
                         {c[0], c[1], c[2], c[3], c[4], c[5], label, volume, zero, m, f, n, imp});
}

std::string ucp_text(bool wave, int instrument, const std::vector<std::string> &solutions) {
    std::string t =
        " Trinac CONDENSED RESULTS: \n   . input  file: s.qdx\n   . output file: s.ind\n" +
        rt::write_fmt("(a,i3)", {"   . INSTRM:", instrument}) + "\n";
    if (wave)
        t += "   . WAVE:    1.54060  1.54440  0.50000\n";
    t += "    a(A)    b(A)    c(A)    alfa    beta    gama   symmetry   Volume(A3)  zero_shift "
         "      M(N)       F(N)       N     IMP\n" +
         std::string(125, '-') + "\n";
    for (const std::string &s : solutions)
        t += s + "\n";
    return t;
}

// Shared by many tests. Its zero of 0.0245 comes back with the other sign in the control file, and
// its right angles and "Orthorh." label lead to ORTH and Pmmm in the .cry file.
const std::string ortho = solution_line({8.4834f, 5.399f, 6.9613f, 90, 90, 90}, "Orthorh.", 318.85f,
                                        0.0245f, 35.2f, 80.1f, 20, 0);

// The end-of-run steps on a prepared state, with the console and the keyboard on text units.
struct End_Run {
    Trinac_Run run;
    // Each object opens the same two unit numbers, so a later End_Run starts with an empty console
    // even while an earlier one is alive. Read the console of the first before making the second.
    // An empty keys string means end of input at the first question.
    explicit End_Run(const std::string &keys = {}, bool wave = false) {
        fix_clock();
        rt::open_text_unit(console);
        rt::open_text_unit(keyboard, keys);
        run.console_unit = console;
        run.keyboard_unit = keyboard;
        run.run_code = "s";
        run.in.input_file_name = "s.qdx";
        run.in.wave_line_given = wave;
        run.in.wave_lambda1 = run.in.wave_lambda2 = 1.5406f;
        run.in.wave_ratio = 1;
        // Write_Cell_Summary does nothing when this is off, so it is on by default here; a test of
        // the settings reader can also see it being turned off.
        run.settings.create_CRY_input_file = true;
        // Three observed lines spanning 50 degrees with fourth values 100, 101 and 102. The
        // excluded regions and the default background points expected further down are worked out
        // from these numbers.
        const float pos[3] = {10.0f, 35.0f, 60.0f};
        run.ol.n_read_lines = 3;
        for (int i = 0; i < 3; ++i) {
            run.ol.position_read[i] = pos[i];
            run.ol.line_value4[i] = 100.0f + i;
        }
    }
    // Frees both units for the next object and lets the clock run again, so no fixed date or
    // leftover text reaches another test.
    ~End_Run() {
        rt::close_unit(console);
        rt::close_unit(keyboard);
        rt::fix_date_and_time(std::nullopt);
    }
    std::string console_text() { return rt::unit_text(console).value_or(""); }
    // Runs a step; its status when it ends the run.
    template <class F> int step(F f) {
        try {
            f();
        } catch (const rt::Program_Stop &s) {
            // The status is 0 both for a normal return and for a stop with status 0, so a test
            // that must tell them apart needs the console text as well. Other exceptions pass
            // through and fail the test.
            return s.status;
        }
        return 0;
    }
};

// Prints the table from a .ucp with two solutions and then from one with none. The return value is
// the number of solutions printed, and the solution lines are copied to the console unchanged.
TEST(TrinacResults, CondensedTable) {
    lkrn_test::Scratch_Dir dir;
    // The WAVE line moves the solutions down by one in the file, yet the printed table has to be
    // the same 13 lines in both rounds.
    for (bool wave : {true, false}) {
        lkrn_test::write_file("s.ucp", ucp_text(wave, 0, {ortho, ortho}));
        End_Run e({}, wave);
        EXPECT_EQ(lkrn_trinac::Print_Condensed_Results(e.run), 2);
        const auto lines = lkrn_test::lines_of(e.console_text());
        ASSERT_EQ(lines.size(), 13u);
        EXPECT_EQ(lines[1], std::string(125, '='));
        EXPECT_EQ(lines[3], std::string(20, ' ') + " T R I N A C 0 4    S O L U T I O N (S)");
        EXPECT_EQ(lines[7], ortho);
        EXPECT_EQ(lines[8], ortho);
        EXPECT_EQ(lines[11], std::string(125, '='));
    }
    // A file with headings and no solution is not an error: the count is 0 and a notice replaces
    // the whole table, rules and title included.
    lkrn_test::write_file("s.ucp", ucp_text(false, 0, {}));
    End_Run e;
    EXPECT_EQ(lkrn_trinac::Print_Condensed_Results(e.run), 0);
    EXPECT_EQ(e.console_text(), "\n                ! N O   S O L U T I O N !\n\n");
}

// Follows Write_Cell_Summary through one .ucp: a summary line and a .cry file per solution, the
// names they get, the switch that turns the step off, and the stop on a damaged line. Twelve
// solutions are used so that the number in the names reaches two digits.
TEST(TrinacResults, CellSummaryAndCryFiles) {
    lkrn_test::Scratch_Dir dir;
    std::vector<std::string> sols;
    // The volume 512.35 is deliberately not that of this cell (about 318.8). The 512.350 expected
    // in the summary therefore shows that the value is taken from the solution line and not
    // computed again from the cell.
    sols.push_back(solution_line({8.4834f, 5.399f, 6.9613f, 90, 90, 90}, "Orthorh.", 512.35f, 0,
                                 35.2f, 80, 20, 0));
    for (int i = 2; i <= 11; ++i)
        sols.push_back(solution_line({4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, "Tetrag.", 62.43f, 0,
                                     20, 30, 20, 0));
    sols.push_back(
        solution_line({5.9f, 6.8f, 7.7f, 81, 77, 68}, "Tricl.", 278.2f, 0, 12, 20, 20, 0));
    // The run code has a dot in it on purpose: the summary keeps the full code,
    // x.y_trinac_cell.sum, while the .cry names are cut at the dot, x_1.cry.
    lkrn_test::write_file("x.y.ucp", ucp_text(false, 0, sols));
    End_Run e;
    e.run.in.input_file_name = "x.y.qdx";
    e.run.run_code = "x.y";
    ASSERT_EQ(e.step([&] { lkrn_trinac::Write_Cell_Summary(e.run, "x.y"); }), 0);
    const auto sum = file_lines("x.y_trinac_cell.sum");
    ASSERT_EQ(sum.size(), 12u);
    // N, M(N) and the volume come first, then the time stamp from the fixed clock, then the cell
    // with lengths 9 wide and angles 8 wide: 66 + 27 + 24 gives the 117 characters checked next.
    EXPECT_EQ(sum[0], "20   35.20    512.350  1.00 P    TRINA04C 28/12/26 10:00:00       "
                      "   8.4834   5.3990   6.9613  90.000  90.000  90.000");
    EXPECT_EQ(sum[0].size(), 117u);
    EXPECT_EQ(file_lines("x_1.cry"),
              (std::vector<std::string>{
                  "Trinac04 solution: 1 (Automatic generated CRY file)", "ORTH", "Pmmm",
                  "    8.4834    5.3990    6.9613   90.0000   90.0000   90.0000"}));
    // The crystal system word and the space group follow from the label of the solution line:
    // "Tetrag." gives TETR with P4/mmm, and "Tricl." below gives TRIC with P-1.
    EXPECT_EQ(file_lines("x_2.cry")[1], "TETR");
    EXPECT_EQ(file_lines("x_2.cry")[2], "P4/mmm");
    const auto twelfth = file_lines("x_12.cry");
    EXPECT_EQ(twelfth[0], "Trinac04 solution: 12 (Automatic generated CRY file)");
    EXPECT_EQ(twelfth[1], "TRIC");
    EXPECT_EQ(twelfth[2], "P-1");
    const std::string c = e.console_text();
    EXPECT_NE(c.find("\n ==> x_12.cry file has been created (CELREF format)\n"), std::string::npos);
    EXPECT_NE(
        c.find("\n\n ==> x.y_trinac_cell.sum file has been created (Crysfire summary file)\n\n"),
        std::string::npos);

    // Names from the file-name part cut at its first "."; numbers of 100 and above in full.
    EXPECT_EQ(lkrn_trinac::Solution_File_Name("d/", "my.data", 11, ".pcr"), "d/my_11.pcr");
    EXPECT_EQ(lkrn_trinac::Solution_File_Name("d/", "my.data", 100, ".cry"), "d/my_100.cry");
    EXPECT_EQ(lkrn_trinac::Solution_File_Name("", "sample", 12, "_expo.in"), "sample_12_expo.in");
    // No solution number is passed, so the title takes it from the file name: the digits after the
    // underscore, 100, and not the 2 of "run2".
    lkrn_trinac::Write_Cry_File(e.run, "run2_100.cry");
    EXPECT_EQ(file_lines("run2_100.cry")[0],
              "Trinac04 solution: 100 (Automatic generated CRY file)");

    // Switched off: no file and no message.
    End_Run off;
    // There is no z.ucp in the folder either, so the empty console also shows that the step
    // returns before it looks for its input.
    off.run.settings.create_CRY_input_file = false;
    off.run.run_code = "z";
    lkrn_trinac::Write_Cell_Summary(off.run, "z");
    EXPECT_FALSE(fs::exists("z_trinac_cell.sum"));
    EXPECT_EQ(off.console_text(), "");

    // A solution line that cannot be read names the file and its line.
    lkrn_test::write_file("b.ucp", ucp_text(false, 0, {ortho, "  8.48 garbage"}));
    End_Run bad;
    bad.run.in.input_file_name = "b.qdx";
    EXPECT_EQ(bad.step([&] { lkrn_trinac::Write_Cell_Summary(bad.run, "b"); }), 1);
    EXPECT_NE(bad.console_text().find(" ! ERROR READING THE b.ucp FILE AT LINE  8!"),
              std::string::npos);
}

// Sets an environment variable for the life of the object.
struct Env {
    std::string name;
    // The name is copied because the destructor needs it. Afterwards the variable is unset,
    // whatever it held before, so code that needs it must run within the object's scope.
    Env(const std::string &n, const std::string &v) : name(n) { setenv(n.c_str(), v.c_str(), 1); }
    ~Env() { unsetenv(name.c_str()); }
};

// Two halves: a table of settings files read from the working folder, then the case with no file
// there, where the folder named by KESTRAND is used and a written file is read back.
TEST(TrinacResults, SettingsFile) {
    lkrn_test::Scratch_Dir dir;
    // An IRF name is kept only when such a file exists. This one makes "Inst.IRF" valid, while
    // "inst.irf" in the table comes back empty, which relies on a file system that tells upper
    // from lower case.
    lkrn_test::write_file("Inst.IRF", "title\n");
    struct Case {
        std::string text;
        bool pcr, found, cry, expo;
        std::string irf, structure, group, content;
    };
    // The rows fix these rules: keys ignore case and blanks around "="; a value beginning with y
    // means yes, anything else, even nothing, means no but still counts as found; lines starting
    // with ! or # are skipped; the first of two equal keys wins. The EXPO keys count only when its
    // switch is on: the structure is then cut at the first blank ("my struct" gives "my"), the
    // space group keeps its leading blank, and a missing cell content gets a default.
    const Case cases[] = {
        {"CREATE_PCR_INPUT_FILE=Y\n", true, true, false, false, "", "", "", ""},
        {"create_PCR_input_file=\n", false, true, false, false, "", "", "", ""},
        {"create_pcr_input_file = yes\ncreate_CRY_input_file = no\n", true, true, false, false, "",
         "", "", ""},
        {"create_PCR_input_file=x\ncreate_CRY_input_file=y\n", false, true, true, false, "", "", "",
         ""},
        {"! create_PCR_input_file=y\n  # create_PCR_input_file=y\n", false, false, false, false, "",
         "", "", ""},
        {"create_PCR_input_file=n\ncreate_PCR_input_file=y\n", false, true, false, false, "", "",
         "", ""},
        {"irf_file=Inst.IRF\n", false, false, false, false, "Inst.IRF", "", "", ""},
        {"irf_file=inst.irf\n", false, false, false, false, "", "", "", ""},
        {"create_expo_input_file=y\nspace_group= P 21 21 21\nstructure=my struct\n", false, false,
         false, true, "", "my", " P 21 21 21", "C 4 H 9 O 6 N 1"},
        {"create_expo_input_file=n\nstructure=my\n", false, false, false, false, "", "", "", ""},
    };
    for (const Case &c : cases) {
        lkrn_test::write_file("trinac04.ini", c.text);
        End_Run e;
        lkrn_trinac::Locate_Trinac_Settings(e.run);
        const auto &s = e.run.settings;
        EXPECT_EQ(s.settings_file, "trinac04.ini");
        EXPECT_EQ(s.create_PCR_input_file, c.pcr) << c.text;
        EXPECT_EQ(s.PCR_setting_found, c.found) << c.text;
        // End_Run starts with this switch on, so a false here for files that do not mention the
        // key shows that an existing file turns it off. The default of yes belongs to the case
        // with no file at all.
        EXPECT_EQ(s.create_CRY_input_file, c.cry) << c.text;
        EXPECT_EQ(s.create_expo_input_file, c.expo) << c.text;
        EXPECT_EQ(s.irf_file, c.irf) << c.text;
        EXPECT_EQ(s.structure, c.structure) << c.text;
        EXPECT_EQ(s.space_group, c.group) << c.text;
        EXPECT_EQ(s.cell_content, c.content) << c.text;
    }
    // With the local file gone the search moves on to the KESTRAND folder. Left in place, it would
    // be found first and the suite folder would not be used.
    fs::remove("trinac04.ini");
    fs::create_directory("suite");
    {
        // Nowhere: defaults, and the file is made in the suite folder, written as read back.
        Env k("KESTRAND", (dir.path() / "suite").string() + "/");
        End_Run e;
        lkrn_trinac::Locate_Trinac_Settings(e.run);
        EXPECT_EQ(e.run.settings.settings_file, (dir.path() / "suite" / "trinac04.ini").string());
        EXPECT_TRUE(e.run.settings.create_PCR_input_file);
        EXPECT_TRUE(e.run.settings.create_CRY_input_file);
        // The switch is true by default but not marked as found. That difference makes
        // Create_PCR_Files ask the user instead of going ahead silently.
        EXPECT_FALSE(e.run.settings.PCR_setting_found);
        // With EXPO off its three keys are written as examples behind "!", so reading the file
        // back ignores them. The 13 lines are compared in full, including which separators are a
        // single blank and which are empty.
        lkrn_trinac::Write_Trinac_Settings(e.run);
        EXPECT_EQ(file_lines("suite/trinac04.ini"),
                  (std::vector<std::string>{"! Setting file for Trinac04 (Linux/Windows console)",
                                            " ", "[KESTRAND]", "create_PCR_input_file=y", " ",
                                            "[CRYSFIRE]", "create_CRY_input_file=y", "", "[EXPO]",
                                            "create_expo_input_file=n", "!space_group=P 21 21 21",
                                            "!structure=struct", "!cell_content=C4 H9 O6 N1"}));
        e.run.settings.irf_file = "Inst.IRF";
        e.run.settings.create_expo_input_file = true;
        e.run.settings.create_CRY_input_file = false;
        // The trailing blanks are there to be trimmed: the file must hold "space_group=P 21/c".
        e.run.settings.space_group = "P 21/c  ";
        e.run.settings.structure = "quartz";
        e.run.settings.cell_content = "Si3 O6";
        lkrn_trinac::Write_Trinac_Settings(e.run);
        const auto lines = file_lines("suite/trinac04.ini");
        // The irf_file line is inserted right after the PCR switch and pushes the later lines down
        // by one, so the EXPO keys are checked by counting from the end.
        EXPECT_EQ(lines[4], "irf_file=Inst.IRF");
        EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
                  (std::vector<std::string>{"create_expo_input_file=y", "space_group=P 21/c",
                                            "structure=quartz", "cell_content=Si3 O6"}));
        lkrn_test::write_file("Inst.IRF", "title\n");
        // The settings hold the name without a folder, and the reader drops names it cannot find,
        // so a copy lies both in the working folder and beside the settings file.
        fs::copy_file("Inst.IRF", "suite/Inst.IRF");
        End_Run back;
        lkrn_trinac::Locate_Trinac_Settings(back.run);
        const auto &s = back.run.settings;
        // PCR_setting_found is true this time because the value was read from the file and is no
        // longer the default.
        EXPECT_TRUE(s.create_PCR_input_file && s.PCR_setting_found && s.create_expo_input_file);
        EXPECT_FALSE(s.create_CRY_input_file);
        EXPECT_EQ(s.irf_file, "Inst.IRF");
        EXPECT_EQ(s.space_group, "P 21/c");
        EXPECT_EQ(s.cell_content, "Si3 O6");
    }
}

// Each row is an IRF body placed after a title line. Fields the body does not set must keep what
// they held before the call, so the expected values mix parsed numbers and starting ones.
TEST(TrinacResults, ResolutionFile) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string lines;
        bool ok;
        int job, geometry, npr;
        float geometry_value, p1, x, y;
    };
    const std::string res = "0.01 -0.02 0.03 0.1 0.2 0.0\n";
    // JOBT takes NEUT as 1 and XRC as 0, while "Neutrons" is not recognised and leaves the 7. GEOM
    // ignores case and stores a code and a value; an unknown word leaves the 9. PROF 6 supplies
    // the shape value and also replaces the fourth and fifth resolution numbers, here 0.01 and
    // 0.02 in place of 0.1 and 0.2; PROF 7 replaces neither. Without a line of resolution numbers,
    // as in the last row, the read is not ok.
    const Case cases[] = {
        {"JOBT NEUT\n" + res, true, 1, 9, 0, 0, 0, 0.1f, 0.2f},
        {"JOBT XRC\n" + res, true, 0, 9, 0, 0, 0, 0.1f, 0.2f},
        {"JOBT Neutrons\n" + res, true, 7, 9, 0, 0, 0, 0.1f, 0.2f},
        {"PROF 7 0.1 0.2 0.3\n" + res, true, 7, 9, 7, 0, 0.9f, 0.1f, 0.2f},
        {"PROF 6 0.5 0.01 0.02\n" + res, true, 7, 9, 6, 0, 0.5f, 0.01f, 0.02f},
        {"GEOM PSD 12.5\n" + res, true, 7, 1, 0, 12.5f, 0, 0.1f, 0.2f},
        {"GEOM trmf 3.0\n" + res, true, 7, 4, 0, 3.0f, 0, 0.1f, 0.2f},
        {"GEOM Bragg\n" + res, true, 7, 9, 0, 0, 0, 0.1f, 0.2f},
        {"! a comment\nwave 1.54 1.54 0.5\n" + res, true, 7, 9, 0, 0, 0, 0, 0},
        {"WAVE 1.54 1.54 0.5\n\n" + res, true, 7, 9, 0, 0, 0, 0, 0},
        {"WAVE 1.54 1.54 0.5\n", false, 7, 9, 0, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        lkrn_test::write_file("i.irf", "title\n" + c.lines);
        End_Run e;
        e.run.settings.irf_file = "i.irf";
        auto &d = e.run.out.irf;
        // The marks 7, 9 and 0.9 are none of the values a row is expected to parse for these
        // fields, so finding them afterwards means the reader did not touch the field.
        d.irf_job = 7;
        d.geometry_code = 9;
        d.prof = {0.9f, 0, 0};
        lkrn_trinac::Read_Irf_Resolution(e.run);
        EXPECT_EQ(e.run.out.irf_read_ok, c.ok) << c.lines;
        EXPECT_EQ(d.irf_job, c.job) << c.lines;
        EXPECT_EQ(d.geometry_code, c.geometry) << c.lines;
        EXPECT_EQ(d.prof_npr, c.npr) << c.lines;
        EXPECT_FLOAT_EQ(d.geometry_value, c.geometry_value) << c.lines;
        // Rows without a PROF line have npr 0, and for them the starting 0.9 is expected whatever
        // p1 says.
        EXPECT_FLOAT_EQ(d.prof[0], c.npr == 0 ? 0.9f : c.p1) << c.lines;
        EXPECT_FLOAT_EQ(d.resolution[3], c.x) << c.lines;
        EXPECT_FLOAT_EQ(d.resolution[4], c.y) << c.lines;
    }
    // A file that cannot be opened says so and gives no resolution.
    End_Run e;
    // Unlike a damaged .ucp line, a missing IRF file does not end the run: the call returns, and
    // the caller has to look at irf_read_ok.
    e.run.settings.irf_file = "none.irf";
    lkrn_trinac::Read_Irf_Resolution(e.run);
    EXPECT_FALSE(e.run.out.irf_read_ok);
    EXPECT_EQ(e.console_text(), " => Error opening the IRF file: none.irf\n");
}

// The three width parameters come from the plotter's settings file when the CURVISTA folder has
// one, otherwise from a question on the console.
TEST(TrinacResults, UvwFromTheOlderPlotterOrTheUser) {
    lkrn_test::Scratch_Dir dir;
    fs::create_directory("cv");
    lkrn_test::write_file("cv/curvista.set", "x=1\nMy Resolution Parameters (U,V,W)\n! U V W\n"
                                             "0.011 -0.012 0.013\n");
    {
        // The inner scope matters: once it closes the variable is unset, so the cases below cannot
        // find the file and have to ask. The empty console here proves that no question was put.
        Env v("CURVISTA", (dir.path() / "cv").string() + "/");
        End_Run e;
        lkrn_trinac::Read_Curvista_Resolution(e.run);
        EXPECT_TRUE(e.run.out.uvw_ok);
        EXPECT_FLOAT_EQ(e.run.out.resolution_uvw[2], 0.013f);
        EXPECT_EQ(e.console_text(), "");
    }
    struct Case {
        std::string answer;
        bool ok;
        std::array<float, 3> uvw;
    };
    // A fourth number is ignored. An empty line and the end of input both select 0, 0, 0.02. An
    // answer that breaks off after one number gives not ok with three zeros, and the question is
    // not repeated.
    for (const Case &c : {Case{"0.02 -0.01 0.005 0.1\n", true, {0.02f, -0.01f, 0.005f}},
                          Case{"\n", true, {0, 0, 0.02f}}, Case{"", true, {0, 0, 0.02f}},
                          Case{"0.02 x\n", false, {0, 0, 0}}}) {
        End_Run e(c.answer);
        lkrn_trinac::Read_Curvista_Resolution(e.run);
        EXPECT_EQ(e.run.out.uvw_ok, c.ok) << c.answer;
        EXPECT_EQ(e.run.out.resolution_uvw, c.uvw) << c.answer;
        EXPECT_EQ(e.console_text(), " => Enter U,V,W instrumental resolution parameters: ");
    }
}

// Writes a control file from the present state of the run and returns its lines. The file t.pcr is
// overwritten at each call, so a test can change one field of the run and compare again. A kind of
// -1 selects the values read from an IRF file.
std::vector<std::string> pcr_of(End_Run &e, bool neutron, int kind) {
    lkrn_trinac::Write_Solution_PCR(e.run, "t.pcr", neutron, kind, "trinac");
    return file_lines("t.pcr");
}

// Checks the control file line by line by position, so a line added or removed in the writer moves
// every later index. The run state is filled by hand here, in place of the steps that
// Create_PCR_Files takes before writing.
TEST(TrinacResults, ControlFileLines) {
    lkrn_test::Scratch_Dir dir;
    End_Run e;
    auto &o = e.run.out;
    lkrn_trinac::Read_Ucp_Solution(ortho, o.ucp);
    o.default_space_group = "P m m m";
    o.instrument_code = 0;
    o.background_given = false;
    auto l = pcr_of(e, false, 1);
    ASSERT_EQ(l.size(), 49u);
    EXPECT_EQ(l[0], "COMM WTrinac04 solution (Automatic generated PCR file)");
    // The first number is 0 for X-rays and 1 for neutrons, and the fourth is the count of
    // background points: 0 here, 2 further down and 20 in the PbSO4 run.
    EXPECT_EQ(l[2],
              "   0   5   1   0   2   0   1   1   0   0    1   0   0   0   0   0   0   0   1");
    EXPECT_EQ(l[4].size(), 69u);
    // The eleventh number, characters 41 to 44, is the instrument code: 0 here and 3 in the
    // dialogue test.
    EXPECT_EQ(l[5], "   0   0   1   0   1   0   0   0   0   3   0   0   0  -2   0   0   0");
    // The sixth number is 0.7900 for X-rays of kind 1 with two equal wavelengths. The cases below
    // expect 0.0000 there when the wavelengths differ, for kind 2 and for neutrons.
    EXPECT_EQ(l[8], " 1.540600 1.540600  1.0000 40.0000  7.0000  0.7900  0.0000 30.0000  0.0000");
    EXPECT_EQ(l[11], "  10 0.30 1.00 1.00 1.00 1.00");
    // Observed from 10 to 60: margins of 5.
    EXPECT_EQ(l[16], "        0.00        5.00");
    EXPECT_EQ(l[17], "       65.00      180.00");
    EXPECT_EQ(l[19], "   0          !Number of refined parameters");
    // The solution's zero of 0.0245 is written negated.
    EXPECT_EQ(l[22], " -0.0245    0.0000    0.0000    0.0000    0.0000    0.0000");
    // Without background points two polynomial coefficients are written under their own heading.
    // This block of four lines disappears when points are given.
    EXPECT_EQ(std::vector<std::string>(l.begin() + 23, l.begin() + 27),
              (std::vector<std::string>{"!", "! Background coefficients", "   50.0", "    0.0"}));
    EXPECT_EQ(l[31], "   0   0   0 0.0 0.0 0.0   2   0   0   0   0        0.00   0   5   0");
    // The byte EB is e with diaeresis in ISO 8859-1. Written as UTF-8 it would take two bytes and
    // upset the width of 78 that is checked next for the whole box.
    EXPECT_EQ(l[32],
              "! >>> WARNING: The following space group corresponds to the Lau\xEB group     <<<");
    for (int i = 32; i < 36; ++i)
        EXPECT_EQ(l[i].size(), 78u) << i;
    EXPECT_EQ(l[36], "P m m m" + std::string(25 + 10, ' ') + "<--Space group symbol");
    EXPECT_EQ(l[38], " 0.10000E-03  0.25   0.0000   0.0000   0.0000   0.0000       0");
    EXPECT_EQ(l[41], "  0.0080 -0.0080  0.0090  0.0000  0.0000   0.00000   0.00000   0");
    EXPECT_EQ(l[44], "   8.483400   5.399000   6.961300  90.000000  90.000000  90.000000");
    EXPECT_EQ(l[47], " 1.00000 0.00000 0.00000 0.00000 0.00000 0.00000");

    struct Case {
        bool neutron;
        int kind;
        float lambda2;
        std::string values, scale, uvw;
    };
    // The widths depend on radiation and kind: kind 1 has one set for X-rays and another for
    // neutrons, kind 2 has just a small third value, and kind 5 takes resolution_uvw. The scale
    // and the fifth number of the wavelength line change with the radiation.
    const Case cases[] = {
        {false, 1, 1.5444f, " 1.540600 1.544400  1.0000 40.0000  7.0000  0.0000", " 0.10000E-03",
         "  0.0080 -0.0080  0.0090"},
        {false, 2, 1.5406f, " 1.540600 1.540600  1.0000 40.0000  7.0000  0.0000", " 0.10000E-03",
         "  0.0000  0.0000  0.0020"},
        {true, 1, 1.5406f, " 1.540600 1.540600  1.0000 40.0000  3.0000  0.0000", "  1.0000    ",
         "  0.1130 -0.2080  0.2230"},
        {true, 5, 1.5406f, " 1.540600 1.540600  1.0000 40.0000  3.0000  0.0000", "  1.0000    ",
         "  0.0100  0.0200  0.0300"},
    };
    // Set before all the cases, though only the row of kind 5 may use it; the others must still
    // show their built-in widths.
    o.resolution_uvw = {0.01f, 0.02f, 0.03f};
    for (const Case &c : cases) {
        e.run.in.wave_lambda2 = c.lambda2;
        l = pcr_of(e, c.neutron, c.kind);
        EXPECT_EQ(l[2].substr(0, 8), c.neutron ? "   1   0" : "   0   5");
        EXPECT_EQ(l[8].substr(0, 50), c.values) << c.kind;
        EXPECT_EQ(l[38].substr(0, 12), c.scale) << c.kind;
        EXPECT_EQ(l[41].substr(0, 24), c.uvw) << c.kind;
    }
    // Background points, and positions near both ends of the range.
    e.run.ol.position_read[0] = 3;
    // The span is now 167, so a tenth of it is 16.7 and the margins would end at -13.7 and 186.7.
    // The writer holds them inside the range, which gives the regions 0.00 to 0.10 and 179.90 to
    // 180.00 checked below.
    e.run.ol.position_read[2] = 170;
    o.background_x = {10, 20};
    o.background_y = {101.5f, 99};
    // The count, the two lists and the flag describe the same points and have to be changed
    // together.
    o.n_background = 2;
    o.background_given = true;
    l = pcr_of(e, false, 1);
    EXPECT_EQ(l[2], "   0   5   1   2   2   0   1   1   0   0   1   0   0   0   0   0   0   0   1");
    EXPECT_EQ(l[14], "!  2Theta/TOF   Background");
    EXPECT_EQ(l[15], "       10.000      101.500");
    EXPECT_EQ(l[16], "       20.000       99.000");
    // This line was at index 16 without points. Points add their number plus two lines before it,
    // here 4.
    EXPECT_EQ(l[20], "        0.00        0.10");
    EXPECT_EQ(l[21], "      179.90      180.00");
    EXPECT_EQ(l[26], " -0.0245    0.0000    0.0000    0.0000    0.0000    0.0000");
    // The phase heading follows directly, since the coefficient block is left out. The 4 lines
    // added and the 4 dropped cancel for two points, so the scale and the widths are still at 38
    // and 41 below.
    EXPECT_EQ(l[27], "!");
    EXPECT_EQ(l[28], " phase 1:");
    // A resolution file of profile 5.
    lkrn_test::write_file(
        "p.irf", "title\nJOBT XRAY\nPROF 5 0.3 0 0\nTHRG 5.0 0.02 120.0\n"
                 "WAVE 1.5406 1.5444 0.5\nGEOM psd 11.5\n0.004 -0.003 0.002 0.05 0.01 0\n");
    e.run.settings.irf_file = "p.irf";
    lkrn_trinac::Read_Irf_Resolution(e.run);
    ASSERT_TRUE(o.irf_read_ok);
    // The wavelengths, their ratio, the shape value, the THRG range and the GEOM value now come
    // from the IRF file: the run itself still has 1.5406 as second wavelength, while 1.5444 is
    // expected. The tenth number of the third line turns to 1.
    l = pcr_of(e, false, -1);
    EXPECT_EQ(l[2].substr(0, 40), "   0   5   1   2   2   0   1   1   0   1");
    EXPECT_EQ(l[8], " 1.540600 1.544400  0.5000 40.0000  8.0000  0.0000  0.0000  0.0000  0.0000");
    EXPECT_EQ(l[11], "  10 0.30 1.00 1.00 1.00 1.00    5.0000    0.0200  120.0000     11.50");
    EXPECT_EQ(l[38].substr(0, 18), " 0.10000E-03  0.30");
    EXPECT_EQ(l[41].substr(0, 40), "  0.0040 -0.0030  0.0020  0.0000  0.0100");
}

// Feeds typed answers to the EXPO dialogue: the structure name, whether to accept the space group,
// a new group after a refusal, and the cell content.
TEST(TrinacResults, ExpoInput) {
    lkrn_test::Scratch_Dir dir;
    struct Case {
        std::string keys;
        int kind;
        std::vector<std::string> lines;
    };
    // Empty answers select the defaults and accept the offered group. " n" with a leading blank is
    // a refusal, and an empty group after it gives P 21 21 21. The row of kind -1 takes its
    // wavelength from the IRF data, 1.540000, instead of the run's 1.540600.
    const Case cases[] = {
        {"\n\n\n",
         1,
         {"%struct  expo structure", "%job     expo structure", "%init", "%data",
          "   cont  C4 O6 H9 N1", "   wave   1.540600",
          "   cell     8.483400   5.399000   6.961300  90.000000  90.000000  90.000000",
          "   space P m m m", "   ref2  expo.hkl", "%continue"}},
        {"lead\n n\n\nPb4 S4 O16\n",
         -1,
         {"%struct  lead", "%job     lead", "%init", "%data", "   cont  Pb4 S4 O16",
          "   wave   1.540000",
          "   cell     8.483400   5.399000   6.961300  90.000000  "
          "90.000000  90.000000",
          "   space P 21 21 21", "   ref2  expo.hkl", "%continue"}},
        {"x\nN\nP n m a\n\n", 1, {}},
        {"x\nyes\n\n", 1, {}},
    };
    for (const Case &c : cases) {
        End_Run e(c.keys);
        lkrn_trinac::Read_Ucp_Solution(ortho, e.run.out.ucp);
        e.run.out.default_space_group = "P m m m";
        e.run.out.irf.wave = {1.54f, 1.54f, 0.5f};
        lkrn_trinac::Write_Expo_Input(e.run, "s_12_expo.in", c.kind);
        const auto lines = file_lines("s_12_expo.in");
        // Rows without expected lines check just the space group line. The third character of the
        // keys, right after "x" and its line end, tells whether the offer was refused.
        if (!c.lines.empty())
            EXPECT_EQ(lines, c.lines);
        else if (c.keys[2] == 'N')
            EXPECT_EQ(lines[7], "   space P n m a");
        else
            EXPECT_EQ(lines[7], "   space P m m m");
        EXPECT_EQ(e.run.settings.space_group.substr(0, 1), "P");
        const std::string console = e.console_text();
        // A match at position 0 means that the console starts with this text. The prompts run
        // together because the typed answers are not echoed on that unit.
        EXPECT_EQ(
            console.rfind(" => Creation of an input file for EXPO\n => Name of the structure: "
                          " => The current Space group is: P m m m  accept it? (y/n): ",
                          0),
            0u);
    }
}

// The dialogue of the control files on a .ucp of three solutions.
TEST(TrinacResults, ControlFileDialogue) {
    // Create_PCR_Files takes the folder and the run code as one path. The code "my.data" is cut at
    // its dot for the output, so solution 2 becomes d/my_2.pcr.
    lkrn_test::Scratch_Dir dir;
    fs::create_directory("d");
    const std::string mono =
        solution_line({7.5f, 9.2f, 10.6f, 90, 107.5f, 90}, "Monocl.", 697.7f, 0, 30, 40, 20, 0);
    const std::string hexa =
        solution_line({4.759f, 4.759f, 12.991f, 90, 90, 120}, "Hexag.", 254.8f, 0, 30, 40, 20, 0);
    lkrn_test::write_file("d/my.data.ucp", ucp_text(true, 3, {ortho, mono, hexa}));
    struct Case {
        std::string keys;
        bool pcr_found, pcr_setting;
        int files;
    };
    // A plain "n" refuses, but " n" with a leading blank does not. Options 0 and 10 lie outside
    // the menu and give no files, without ending the run. When the setting was found in the
    // settings file the question is skipped and its value decides, so the last two rows need no
    // typed input.
    const Case cases[] = {
        {" n\n\n", false, false, 3}, {"n\n", false, false, 0},   {"\n0\n", false, false, 0},
        {"\n10\n", false, false, 0}, {"\n4\n", false, false, 3}, {"", true, false, 0},
        {"", true, true, 3},
    };
    for (const Case &c : cases) {
        // Files left by the row before would be counted again, so they are removed first.
        for (int i = 1; i <= 3; ++i)
            fs::remove("d/my_" + std::to_string(i) + ".pcr");
        End_Run e(c.keys, true);
        e.run.settings.PCR_setting_found = c.pcr_found;
        e.run.settings.create_PCR_input_file = c.pcr_setting;
        ASSERT_EQ(e.step([&] { lkrn_trinac::Create_PCR_Files(e.run, "d/my.data"); }), 0) << c.keys;
        int n = 0;
        for (int i = 1; i <= 3; ++i)
            n += fs::exists("d/my_" + std::to_string(i) + ".pcr");
        EXPECT_EQ(n, c.files) << c.keys;
        const std::string console = e.console_text();
        EXPECT_EQ(console.find(" => Create PCR input files") != std::string::npos, !c.pcr_found);
        if (n == 3) {
            EXPECT_NE(console.find("\n ==> my_3.pcr file has been created (Kestrand input file)"),
                      std::string::npos);
            // The 3 comes from the INSTRM line of the .ucp file and not from the option typed, as
            // the row that answers 4 shows.
            EXPECT_EQ(e.run.out.instrument_code, 3);
            EXPECT_EQ(file_lines("d/my_2.pcr")[5].substr(40, 4), "   3");
            // The default space group follows the label of each solution, so a file must not
            // inherit the group of the one written before it. The index is 37 because three
            // background points move the line down from 36 by 5 and the missing coefficients bring
            // it up by 4.
            EXPECT_EQ(file_lines("d/my_2.pcr")[37].substr(0, 8), "P 2/m   ");
            EXPECT_EQ(file_lines("d/my_3.pcr")[37].substr(0, 12), "P 6/m m m   ");
            // One background point per observed line: its position and fourth value.
            EXPECT_EQ(file_lines("d/my_1.pcr")[17], "       60.000      102.000");
        }
        if (c.keys == "\n0\n") {
            EXPECT_NE(console.find(" => Select the option among those below (give a number < 10, "
                                   "<cr>=1 ):\n" +
                                   std::string(10, ' ') +
                                   "1  Conventionnal powder diffractometer\n"),
                      std::string::npos);
            EXPECT_NE(console.find(std::string(10, ' ') + "9  Read IRF file\n => Option:\n"),
                      std::string::npos);
        }
    }
    // Option 9 reads the IRF name; a background file of comments gives no points.
    lkrn_test::write_file("d/i.irf", "title\nJOBT NEUT\nPROF 0 0 0 0\nWAVE 1.9 1.9 0\n"
                                     "0.1 -0.2 0.3 0 0 0\n");
    lkrn_test::write_file("d/my.data_background.xy", "! none\n# none\n");
    End_Run e("\n9\nd/i.irf\n", true);
    ASSERT_EQ(e.step([&] { lkrn_trinac::Create_PCR_Files(e.run, "d/my.data"); }), 0);
    EXPECT_EQ(e.run.settings.irf_file, "d/i.irf");
    // A background file that exists but holds comments alone does not fall back on the observed
    // lines: the fourth number of the control file is 0.
    EXPECT_FALSE(e.run.out.background_given);
    const auto l = file_lines("d/my_1.pcr");
    EXPECT_EQ(l[2].substr(0, 20), "   1   0   1   0   2");
    EXPECT_EQ(l[8].substr(0, 18), " 1.900000 1.900000");
    // A background line without two numbers names the file and the line.
    lkrn_test::write_file("d/my.data_background.xy", "! x y\n10 100\n20\n");
    End_Run bad("\n1\n", true);
    EXPECT_EQ(bad.step([&] { lkrn_trinac::Create_PCR_Files(bad.run, "d/my.data"); }), 1);
    EXPECT_NE(
        bad.console_text().find(" ! ERROR READING THE d/my.data_background.xy FILE AT LINE  3!"),
        std::string::npos);
}

// PbSO4 measured lines: the whole run through the program with the answers on its input.
TEST(TrinacResults, PbSO4RunWritesItsControlFile) {
    lkrn_test::Scratch_Dir dir;
    std::string text = lkrn_test::read_file(data("pbso4.qdx"));
    // The two comment lines put in front carry the name of the pattern and the instrument code for
    // the program.
    text = "! DATA FILE: PBSO4_XRA.xye\n! INSTRM:  0\n" + text;
    lkrn_test::write_file("pbso4.qdx", text);
    fs::create_directory("suite");
    // No settings file exists yet, so the program asks: "y" creates the control files and "1"
    // picks the first instrument option. KESTRAND has no slash at its end here, and the settings
    // file must still land inside the suite folder.
    const auto r = lkrn_test::run_process(TRINAC06_PATH, {"pbso4.qdx"}, dir.path(), "y\n1\n",
                                          {"KESTRAND=" + (dir.path() / "suite").string()});
    ASSERT_EQ(r.status, 0) << r.out;
    const auto ucp = file_lines("pbso4.ucp");
    ASSERT_EQ(ucp.size(), 7u);
    lkrn_trinac::Ucp_Solution s;
    ASSERT_TRUE(lkrn_trinac::Read_Ucp_Solution(ucp[6], s));
    const auto l = file_lines("pbso4_1.pcr");
    // The 49 lines of a file without points, plus 20 points and 2 lines around them, less the 4
    // lines of coefficients, make 67. The same shift explains the other indices: the cell moves
    // from 44 to 62.
    ASSERT_EQ(l.size(), 67u);
    EXPECT_EQ(l[2].substr(0, 20), "   0   5   1  20   2");
    EXPECT_EQ(l[14], "!  2Theta/TOF   Background");
    EXPECT_EQ(l[15], "       16.439        0.000");
    EXPECT_EQ(l[35], "!");
    EXPECT_EQ(l[59].substr(0, 24), "  0.0080 -0.0080  0.0090");
    EXPECT_EQ(l[54], "P m m m" + std::string(35, ' ') + "<--Space group symbol");
    EXPECT_EQ(l[62], rt::write_fmt("(6f11.6)", {s.cell[0], s.cell[1], s.cell[2], s.cell[3],
                                                s.cell[4], s.cell[5]}));
    // The refinement's zero moves the calculated angles: scipy's shift of the lines, negated.
    EXPECT_NEAR(std::stod(l[44].substr(0, 8)), -0.0245, 0.005);
    // Excluded regions from the observed 2theta (16.4394 to 44.515), a tenth of their span out.
    EXPECT_EQ(l[38], "        0.00       13.63");
    // The span is 28.0756, so the margin is 2.81: 16.4394 less that is 13.63, and 44.515 plus that
    // is 47.32.
    EXPECT_EQ(l[39], "       47.32      180.00");
    EXPECT_EQ(file_lines("pbso4_1.cry")[1], "ORTH");
    EXPECT_EQ(file_lines("pbso4_1.cry")[2], "Pmmm");
    EXPECT_TRUE(fs::exists("pbso4_trinac_cell.sum"));
    EXPECT_NE(r.out.find(" ==> pbso4_1.pcr file has been created (Kestrand input file)"),
              std::string::npos);
    EXPECT_NE(r.out.find(" T R I N A C 0 4    S O L U T I O N (S)"), std::string::npos);
    // The answer is remembered in the suite folder's settings file.
    EXPECT_EQ(file_lines("suite/trinac04.ini")[3], "create_PCR_input_file=y");
}

// The zero of each control file, for runs with and without a shift of the lines before the
// search (found or given) and with the refined zero: the refinement adds its zero to the
// calculated angles, so it is the total shift the indexing gave the observed lines, negated;
// that total is scipy's zero on the same lines.
TEST(TrinacResults, ControlFileZeroIsTheRefinementsZero) {
    struct Case {
        const char *file;
        const char *zero_field; // replaces the fifth line when not empty
        double scipy_zero;
    };
    const Case cases[] = {
        {"pbso4.qdx", "", 0.0245},                        // refined zero only
        {"lab6.qdx", "", 0.0811},                         // a shift found before the search
        {"lab6.qdx", "  0.03  10.0  0  0.08  1", 0.0811}, // a shift given
        {"real_pbso4_neutron.qdx", "", 0.1954},           // found, a large refined part too
        {"real_lamno3.qdx", "", 0.0378},                  // refined, neutron, a magnetic line
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.file) + c.zero_field);
        lkrn_test::Scratch_Dir dir;
        std::string text = lkrn_test::read_file(data(c.file));
        if (*c.zero_field) {
            std::size_t at = 0;
            // Four steps past a line end put the position at the start of the fifth line. This has
            // to be done before the two comment lines are added in front, or the wrong line would
            // be replaced.
            for (int i = 0; i < 4; ++i)
                at = text.find('\n', at) + 1;
            text.replace(at, text.find('\n', at) - at, c.zero_field);
        }
        lkrn_test::write_file("x.qdx", "! DATA FILE: x.xye\n! INSTRM:  0\n" + text);
        fs::create_directory("suite");
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"x.qdx"}, dir.path(), "y\n1\n",
                                              {"KESTRAND=" + (dir.path() / "suite").string()});
        ASSERT_EQ(r.status, 0) << r.out;
        const auto l = file_lines("x_1.pcr");
        std::size_t i = 0;
        // The line is searched by its heading because its index changes with the number of
        // background points. The loop stops one short of the end, so a missing heading leaves i at
        // the last line and the assertion after it fails.
        while (i + 1 < l.size() && l[i].rfind("!  Zero   Code", 0) != 0)
            ++i;
        ASSERT_LT(i + 1, l.size());
        EXPECT_NEAR(std::stod(l[i + 1].substr(0, 8)), -c.scipy_zero, 0.01);
    }
}

// A WAVE of 0 (or none) stands for copper's K-alpha1: the control file and the EXPO input take
// 1.540598, which the indexing used, and the refinement program runs the control file; a WAVE
// given is written as given.
TEST(TrinacResults, DefaultWavelengthReachesTheFilesWritten) {
    const struct {
        const char *wave;
        float written;
    } cases[] = {{"  0.0   ", 1.540598f}, {"  0.00001", 1.540598f}, {"  1.5406 ", 1.5406f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wave);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / "PBSO4_XRA.xye",
                      "PBSO4_XRA.xye");
        auto l = file_lines(data("pbso4.qdx"));
        // Makes sure that the wavelength is where the replacement goes. If the data file changed
        // its layout, the test would stop here and not overwrite some other field.
        ASSERT_EQ(l[3].rfind("  1.5406 ", 0), 0u);
        l[3].replace(0, 9, c.wave);
        std::string text = "! DATA FILE: PBSO4_XRA.xye\n! INSTRM: 10\n";
        for (const std::string &line : l)
            text += line + "\n";
        lkrn_test::write_file("x.qdx", text);
        // With the PCR switch already in a local settings file the first question is not asked, so
        // the input starts with the instrument option. The empty lines after it accept the
        // defaults of the EXPO dialogue.
        lkrn_test::write_file("trinac04.ini", "[KESTRAND]\ncreate_PCR_input_file=y\n[EXPO]\n"
                                              "create_expo_input_file=y\n");
        fs::create_directory("suite");
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"x.qdx"}, dir.path(),
                                              "1\n" + std::string(30, '\n'),
                                              {"KESTRAND=" + (dir.path() / "suite").string()});
        ASSERT_EQ(r.status, 0) << r.out;
        const auto pcr = file_lines("x_1.pcr");
        std::size_t i = 0;
        while (i + 1 < pcr.size() && pcr[i].rfind("! lambda1", 0) != 0)
            ++i;
        ASSERT_LT(i + 1, pcr.size());
        // The tolerance is half a unit of the sixth decimal. It is tight enough to tell 1.540598
        // from 1.5406, which differ by 0.000002. Both wavelength fields, 9 characters each, must
        // hold the value.
        EXPECT_NEAR(std::stod(pcr[i + 1].substr(0, 9)), c.written, 5e-7);
        EXPECT_NEAR(std::stod(pcr[i + 1].substr(9, 9)), c.written, 5e-7);
        const auto expo = file_lines("x_1_expo.in");
        ASSERT_GT(expo.size(), 5u);
        // The first 9 characters are the keyword and its blanks; the number follows.
        EXPECT_NEAR(std::stod(expo[5].substr(9)), c.written, 5e-7) << expo[5];
        const auto run = lkrn_test::run_process(KSTR_PATH, {"x_1", "PBSO4_XRA.xye"}, dir.path());
        EXPECT_EQ(run.status, 0) << run.out;
    }
}

// The control file written for the refinement program runs there on its pattern (a fixed
// March-Dollase G1 of 1 is no preferred orientation), and its zero fits the pattern better
// than the same zero of the other sign.
TEST(TrinacResults, KstrRunsTheControlFileOnItsPattern) {
    struct Case {
        const char *file, *pattern, *instrument;
    };
    // The last field is the instrument option typed after "y": 1 for the X-ray pattern and 4 for
    // the neutron one.
    const Case cases[] = {{"pbso4.qdx", "PBSO4_XRA.xye", "1\n"},
                          {"real_pbso4_neutron.qdx", "PBSO4_CWN.xye", "4\n"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        lkrn_test::Scratch_Dir dir;
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "diffraction_patterns" / c.pattern, c.pattern);
        lkrn_test::write_file("x.qdx", "! DATA FILE: " + std::string(c.pattern) +
                                           "\n! INSTRM: 10\n" + lkrn_test::read_file(data(c.file)));
        fs::create_directory("suite");
        const auto r = lkrn_test::run_process(TRINAC06_PATH, {"x.qdx"}, dir.path(),
                                              "y\n" + std::string(c.instrument),
                                              {"KESTRAND=" + (dir.path() / "suite").string()});
        ASSERT_EQ(r.status, 0) << r.out;
        auto l = file_lines("x_1.pcr");
        std::size_t i = 0;
        while (i + 1 < l.size() && l[i].rfind("!  Zero   Code", 0) != 0)
            ++i;
        ASSERT_LT(i + 1, l.size());
        const double zero = std::stod(l[i + 1].substr(0, 8));
        // The new value fills the same 8 characters, so the codes and numbers behind it stay in
        // their columns and the two control files differ in the sign of the zero alone.
        l[i + 1].replace(0, 8, rt::write_fmt("(f8.4)", {static_cast<float>(-zero)}));
        std::string other;
        for (const std::string &line : l)
            other += line + "\n";
        lkrn_test::write_file("y_1.pcr", other);
        double chi2[2] = {};
        for (int k = 0; k < 2; ++k) {
            // The first run uses the file as written and the second the one with the sign turned,
            // so chi2[0] and chi2[1] keep that order for the comparison at the end.
            const std::string code = k == 0 ? "x_1" : "y_1";
            const auto run = lkrn_test::run_process(KSTR_PATH, {code, c.pattern}, dir.path());
            ASSERT_EQ(run.status, 0) << run.out;
            const std::string out = lkrn_test::read_file(code + ".out");
            const std::string head = " => Conventional Rietveld Rp,Rwp,Re and Chi2:";
            // Searching from the back takes the last such line of the output, in case it is
            // printed more than once.
            const std::size_t at = out.rfind(head);
            ASSERT_NE(at, std::string::npos) << code;
            std::istringstream ls(out.substr(at + head.size()));
            double rp, rwp, re;
            // Chi2 is the fourth number after the heading, so the three before it are read just to
            // step over them. A missing or unreadable number sets the stream to failed, which the
            // next line catches.
            ls >> rp >> rwp >> re >> chi2[k];
            ASSERT_TRUE(ls) << code;
        }
        EXPECT_LT(chi2[0], chi2[1]);
    }
}

} // namespace

// absensor's inputs without a window: the command line, the keyword file, the cell text and
// the heads of reflection files, then a whole powder check from kstr's phase reflection file
// against cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>

#include "library/runtime/units.h"
#include <sstream>

#include "tests/support/test_paths.h"
#include "tools/absensor/absensor_check.h"

namespace fs = std::filesystem;
using namespace lkrn_absensor;

namespace {

// Checks how absensor's settings get filled and what the check makes of them. Text from a command
// line, a keyword file, a cell string or a reflection file's head goes into an Absensor_Input, and
// two of the tests pass that struct on to Check_Space_Groups and read back the .spg listing it
// writes. The fixture makes a scratch folder the current directory, because inputs and listings
// are opened by bare names. It also replaces the message handlers, so that a test can compare what
// would have been shown to the user.
class AbsensorInput : public ::testing::Test {
protected:
    fs::path dir, old;
    // One-text messages land in errors; of the two-text ones titled keeps the first text and drops
    // the second. Both grow over a whole test, so a loop over cases has to clear the one it
    // counts.
    std::vector<std::string> errors, titled;
    void SetUp() override {
        old = fs::current_path();
        // The test's name and the process id keep runs that go on at the same time out of each
        // other's in.lkf and .spg files.
        dir = fs::temp_directory_path() /
              ("absensor_in_" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        Messages.error = [this](std::string_view t) { errors.emplace_back(t); };
        Messages.titled = [this](std::string_view t, std::string_view) { titled.emplace_back(t); };
    }
    void TearDown() override {
        // The handlers hold a pointer to this fixture, so they must be gone before it is
        // destroyed.
        Messages = {};
        // Step out of the scratch folder before it is removed, or the process would be left in a
        // directory that no longer exists.
        fs::current_path(old);
        fs::remove_all(dir);
    }
    Absensor_Input read(const std::string &text) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the reader opens the file; a second call in the same test overwrites the first text.
        std::ofstream("in.lkf") << text;
        Absensor_Input s;
        s.cmdline_file = "in.lkf";
        Read_Absensor_Input(s);
        return s;
    }
};

TEST_F(AbsensorInput, CommandLineGivesFolderCodeAndInputFile) {
    fs::create_directories(dir / "w");
    Absensor_Input s;
    Read_Absensor_Command_Line((dir / "w" / "sio2").string(), s);
    EXPECT_EQ(s.work_dir, (dir / "w").string() + "/");
    EXPECT_EQ(s.code, "sio2");
    EXPECT_EQ(s.cmdline_file, "sio2.lkf");
    // Reading the command line also moves the process into the folder part, so later bare names
    // resolve there.
    EXPECT_EQ(fs::current_path(), dir / "w");
    Absensor_Input t;
    Read_Absensor_Command_Line("quartz.v2.lkf", t);
    // The code ends at the first dot, while a name that already has its extension is kept whole as
    // the input file.
    EXPECT_EQ(t.code, "quartz");
    EXPECT_EQ(t.cmdline_file, "quartz.v2.lkf");
}

TEST_F(AbsensorInput, KeywordFile) {
    const Absensor_Input s = read("TITL  Quartz test\n"
                                  "FILE  /data/run/q.hkl\n"
                                  "SYST Orthorhombic\n"
                                  "CENT n\n"
                                  "THRE 5.0\n"
                                  "NSIG 2.5\n"
                                  "HKL_ 1\n"
                                  "WAVE 0.71073\n"
                                  "cell 4.9 4.9 5.4 90 90 120\n"
                                  "ANGM 70\n"
                                  "DFWH 2.0\n"
                                  "NSIG abc\n");
    EXPECT_FALSE(s.input_error);
    EXPECT_EQ(s.title, "Quartz test");
    // The folder of the FILE line is dropped and the bare name kept; the system and centring below
    // are cut to one capital letter.
    EXPECT_EQ(s.hkl_file, "q.hkl");
    EXPECT_EQ(s.crystal_system, 'O');
    EXPECT_EQ(s.centring, 'N');
    EXPECT_FALSE(s.centred_groups);
    EXPECT_FLOAT_EQ(s.threshold, 5.0f);
    EXPECT_FLOAT_EQ(s.nsigma, 2.5f); // the unreadable later line keeps it
    EXPECT_EQ(s.format, 1);
    EXPECT_FLOAT_EQ(s.lambda, 0.71073f);
    EXPECT_FLOAT_EQ(s.cell[2], 5.4f);
    EXPECT_FLOAT_EQ(s.angles[2], 120.0f);
    EXPECT_FLOAT_EQ(s.max_angle, 70.0f);
    EXPECT_FLOAT_EQ(s.nfwhm, 2.0f);
    EXPECT_TRUE(errors.empty() && titled.empty());
}

TEST_F(AbsensorInput, KeywordFileErrors) {
    struct Case {
        std::string text;
        // Empty when the text must be accepted.
        std::string message;
        // Lower-case 'y' is what a file without a CENT line leaves; after a CENT line that does
        // not say n it is 'Y'.
        char centring;
    };
    const Case cases[] = {
        {"SYST x\n", "Illegal crystal system: X", 'y'},
        {"SYST \n", "Crystallographic system was undefined!", 'y'},
        {"SYSTM\nCENT q\n", "", 'Y'},
        {"SYST c\nCENT y\n", "", 'Y'},
    };
    for (const Case &c : cases) {
        titled.clear();
        const Absensor_Input s = read(c.text);
        EXPECT_EQ(s.input_error, !c.message.empty()) << c.text;
        EXPECT_EQ(titled.empty() ? "" : titled[0], c.message) << c.text;
        EXPECT_EQ(s.centring, c.centring) << c.text;
        EXPECT_TRUE(s.centred_groups) << c.text;
    }
    // The value starts right after the four letters of the keyword, so the M of SYSTM is read as
    // the system.
    EXPECT_EQ(read("SYSTM\n").crystal_system, 'M');
    Absensor_Input s;
    s.cmdline_file = "missing.lkf";
    Read_Absensor_Input(s);
    EXPECT_TRUE(s.input_error);
    // errors is not cleared after the cases above, so a count of one also shows that their
    // complaints went to the titled handler alone.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Error opening the file: missing.lkf");
}

TEST_F(AbsensorInput, CellTextNeedsSixNumbers) {
    Absensor_Input s;
    EXPECT_FALSE(Read_Cell_Text("5.0 5.0 5.0 90 90", s));
    EXPECT_TRUE(s.input_error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Bad Cell Parameters!");
    // A fresh input, since s already carries input_error from the refused text.
    Absensor_Input t;
    EXPECT_TRUE(Read_Cell_Text("  5.1 5.2 5.3 90 91 92", t));
    EXPECT_FLOAT_EQ(t.cell[1], 5.2f);
    EXPECT_FLOAT_EQ(t.angles[1], 91.0f);
}

// A loop without the sigma of its intensities gives no list to check: the reader says so,
// with the file, the loop's line and the item, rather than ranking nothing.
TEST_F(AbsensorInput, ShelxEndsAtItsZeroLineAndCifWithoutSigmaItemIsAnError) {
    std::ofstream("a.hkl") << "   1   0   0  100.00    1.00\n   0   0   0    0.00    0.00\n";
    std::ofstream("b.cif") << "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
                              "_refln_F_squared_meas\n   1    0    0    100.00      1.00\n";
    Absensor_Reflections r;
    r.resize(10);
    int nref = 0;
    float imax = 0;
    std::string title;
    // File, format, reflections expected and the reader's result. The count is still 1 from a.hkl
    // when b.cif is read, so the 0 expected there shows that the reader resets it.
    for (const auto &[file, format, expected, read] :
         {std::tuple{"a.hkl", 0, 1, true}, std::tuple{"b.cif", 2, 0, false}}) {
        const int unit = 40;
        lkrn_runtime::Open_Options ro;
        ro.action = lkrn_runtime::Action::Read;
        ASSERT_EQ(lkrn_runtime::open_unit(unit, file, ro), 0);
        EXPECT_EQ(Read_Absensor_Reflections(unit, file, false, format, 0, 0, r, nref, imax, title),
                  read);
        // Both files use unit 40, so it is freed before the next round opens it.
        lkrn_runtime::close_unit(unit);
        EXPECT_EQ(nref, expected) << file;
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The item _refln_F_squared_sigma is missing from the reflection loop at "
                         "line 2 of the file b.cif");
}

// A loop read by its names that cannot give a reflection says where: an unknown intensity, a
// row cut short by the end of the file, an index beyond the columns of the check's lists.
TEST_F(AbsensorInput, CifLoopByNamesNamesTheLineOfABadRow) {
    const std::string head = "data_x\nloop_\n  _refln_index_h\n  _refln_index_k\n  _refln_index_l\n"
                             "  _refln_F_squared_calc\n  _refln_F_squared_meas\n"
                             "  _refln_F_squared_sigma\n  1 0 0 9.5 10.5 1.5\n";
    const struct {
        const char *rows;
        int kept;
        const char *error;
    } cases[] = {
        {"  2 0 0 3 ? 1\n", 1,
         "Unreadable value '?' of the item _refln_F_squared_meas at line 10 of the file c.cif"},
        {"  2 0 0 3 4.5\n", 1,
         "The reflection at line 10 lacks values for the items of the reflection loop at line 2 "
         "of the file c.cif"},
        {"  2 0 0\n  3 4.5 1.25\n 1000 0 0 1 2 3\n", 2,
         "An index beyond 999 in the reflection at line 12 of the file c.cif"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        errors.clear();
        std::ofstream("c.cif") << head << c.rows;
        Absensor_Reflections r;
        r.resize(10);
        int nref = 0;
        float imax = 0;
        std::string title;
        lkrn_runtime::Open_Options ro;
        ro.action = lkrn_runtime::Action::Read;
        ASSERT_EQ(lkrn_runtime::open_unit(40, "c.cif", ro), 0);
        EXPECT_FALSE(Read_Absensor_Reflections(40, "c.cif", false, 2, 0, 0, r, nref, imax, title));
        lkrn_runtime::close_unit(40);
        EXPECT_EQ(nref, c.kept);
        EXPECT_FLOAT_EQ(r.intensity[0], 10.5f);
        EXPECT_FLOAT_EQ(r.sigma[0], 1.5f);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], c.error);
    }
}

TEST_F(AbsensorInput, PowderPhaseFileRanksLikeCctbx) {
    const fs::path hkl = fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4x1.hkl";
    Absensor_Input s;
    s.code = "pbso4";
    const Reflection_Header head = Read_Reflection_Header(hkl.string(), false, s);
    EXPECT_TRUE(s.powder);
    EXPECT_EQ(head.format_entry, 4);
    EXPECT_EQ(head.system_entry, 2);
    ASSERT_TRUE(head.lambda.has_value());
    EXPECT_FLOAT_EQ(*head.lambda, 1.5405f);
    EXPECT_EQ(head.lambda_text, "      1.5405");
    ASSERT_TRUE(head.cell_text.has_value());
    // The head hands the cell over as text; this call turns it into the numbers of s.
    ASSERT_TRUE(Read_Cell_Text(*head.cell_text, s));
    EXPECT_FLOAT_EQ(s.cell[0], 8.4821f);
    s.crystal_system = 'O';
    s.hkl_file = hkl.string();
    s.max_angle = 60.0f;
    s.nfwhm = 1.5f;
    Check_Space_Groups(s);
    EXPECT_TRUE(errors.empty());
    // Every orthorhombic setting that cctbx accepts, each origin choice apart (21, where one
    // setting an IT number listed 13), with the distinct lines of cctbx's build_set.
    std::map<std::string, int> expected; // Hall symbol -> distinct lines
    std::ifstream ref(fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4_ortho_settings_cctbx.txt");
    std::string hall;
    for (int it, lines; ref >> it >> hall >> lines;) {
        // The reference file writes the blanks of a symbol as underscores, so that >> takes it as
        // one word.
        std::replace(hall.begin(), hall.end(), '_', ' ');
        expected[hall] = lines;
    }
    ASSERT_EQ(expected.size(), 21u);
    ASSERT_TRUE(expected.count("-P 2ac 2n"));
    int max_lines = 0;
    for (const auto &[h, n] : expected)
        max_lines = std::max(max_lines, n);
    std::ifstream spg("pbso4.spg");
    std::map<std::string, float> merit;
    int rules = 0, rows = 0;
    for (std::string l; std::getline(spg, l);) {
        if (l.starts_with("     -----")) {
            ++rules;
            continue;
        }
        // Rows of the table come after the second dashed line. The length test keeps substr(66)
        // within the line.
        if (rules >= 2 && l.size() > 66) {
            std::string h = l.substr(51, 15);
            // Trailing blanks go, so that the symbol matches its key; for an all-blank field npos
            // + 1 wraps to 0 and the whole text is erased.
            h.erase(h.find_last_not_of(' ') + 1);
            merit[h] = std::stof(l.substr(66));
            ++rows;
        }
    }
    // rows counts lines and merit distinct symbols; both being 21 shows that no setting is printed
    // twice.
    EXPECT_EQ(rows, 21);
    ASSERT_EQ(merit.size(), expected.size());
    for (const auto &[h, n] : expected) {
        ASSERT_TRUE(merit.count(h)) << h;
        EXPECT_NEAR(merit[h], static_cast<float>(max_lines) / n, 0.006) << h;
    }
}

TEST_F(AbsensorInput, PowderRankingNeedsAWavelengthAndACell) {
    const fs::path hkl = fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4x1.hkl";
    struct Case {
        float lambda;
        Vec3 cell;
        // How the message begins; the rest of it is not compared.
        std::string start;
    };
    // Each case spoils one value and leaves the others usable, so the message can be traced to
    // that value.
    for (const Case &c : {Case{0.0f, {8.48f, 5.4f, 6.96f}, "The wavelength must be positive"},
                          Case{1.5405f, {0.0f, 5.4f, 6.96f}, "Bad Cell Parameters!"},
                          // A wavelength in the wrong unit: no list of the groups holds it.
                          Case{1.5e-5f, {8.48f, 5.4f, 6.96f}, "Too many reflections"}}) {
        errors.clear();
        Absensor_Input s;
        s.code = "pb";
        s.powder = true;
        s.crystal_system = 'O';
        s.hkl_file = hkl.string();
        s.max_angle = 60.0f;
        s.lambda = c.lambda;
        s.cell = c.cell;
        // Set by hand, since this test reads neither a head nor a cell text.
        s.angles = {90.0f, 90.0f, 90.0f};
        Check_Space_Groups(s);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_TRUE(errors[0].starts_with(c.start)) << errors[0];
        // The summary is written, no table of groups.
        std::ifstream spg("pb.spg");
        bool summary = false, table = false;
        for (std::string l; std::getline(spg, l);) {
            summary |= l.starts_with(" => LIST OF POSSIBLE SPACE GROUPS");
            table |= l.starts_with("     Number(IT)");
        }
        // This also proves that the listing could be opened: a missing file gives no lines, and
        // the absence of a table would then mean nothing.
        EXPECT_TRUE(summary);
        EXPECT_FALSE(table);
    }
}

} // namespace

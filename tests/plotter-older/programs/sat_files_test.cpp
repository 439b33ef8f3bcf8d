// The two .sat writers from the menu through the dispatcher: the supercell dialogs driven as
// a user would, the files written and read back by the supercell program's own reader, and
// the keyword file of vexpro with its edit and run questions.
#include "plotter-older/programs/supercell_input.h"
#include "plotter-older/programs/vexpro_input.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/clock.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/dialogs/dialog_fields.h"
#include "plotter-older/programs/launching.h"
#include "plotter-older/result-files/cvl_prf_cif.h"
#include "tests/plotter-older/programs/dialog_filling.h"
#include "tests/support/gui_kit_test.h"
#include "tools/supercell/supercell_var.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
namespace sv = supercell_var;
using Sat_Lines = std::vector<std::string>;
using curvista_dialogs::detail::shown;

// Fixture shared by the tests below. The code under test keeps its state in globals, so SetUp puts
// these in a known state and TearDown resets them. A test sets up a pattern, scripts the dialogs
// with fill(), queues answers for the boxes that follow, sends a command, then checks the requests
// recorded and the file written.
class Sat_Files : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    // Must stay declared before the two references below: members are initialised in declaration
    // order, and both are bound to vectors inside it.
    curvista_programs_test::Dialog_Filler filler;
    std::vector<Sat_Lines> &shown_fields = filler.shown_fields;
    std::vector<std::string> &dialog_titles = filler.dialog_titles;
    // One Fill per dialog, in the order the dialogs open: text edits as (field index, text) pairs
    // counted from 0, then the labels of the buttons to choose, then an optional false that
    // cancels the dialog.
    void fill(std::vector<curvista_programs_test::Fill> steps) { filler.fill(std::move(steps)); }

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        // Empty callbacks replace redrawing and the menu update, so a command can run to its end
        // without a plot window.
        curvista_seam::seam().redraw = [] {};
        curvista_seam::seam().update_menus = [] {};
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        // Stored with a trailing slash, the form in which the directory is compared again after a
        // save.
        cp::working_directory = folder + "/";
        // The modules remember dialog values from one command to the next. Without this reset, the
        // values typed in one test would be proposed in the following one.
        pr::supercell_module = {};
        pr::vexpro_module = {};
        pr::vexpro_file_name.clear();
        pr::hooks() = {};
        app::install_program_hooks();
        // Fixes the clock because the vexpro file carries its creation time: this value is
        // expected there as 07-03-2026 at 09:05:04.
        rt::fix_date_and_time(rt::Date_Time{2026, 3, 7, 0, 9, 5, 4, 0});
    }
    void TearDown() override {
        rt::fix_date_and_time(std::nullopt);
        // Only the vexpro file test allocates these three arrays, but they are freed after every
        // test, so free() is also called on arrays that were not allocated.
        for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic})
            a->free();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }

    // One pattern of 2theta points and, behind it, the points picked.
    void picked(const std::vector<float> &all, const std::vector<float> &chosen) {
        cp::NPAT = 1;
        // The picked points are held as an extra pattern right behind the measured one. With NPAT
        // = 1 they are pattern 2, the number that FileTextEdges passes to sat_file_text().
        cp::nb_extra_patterns = 1;
        cp::nombre_de_points(1) = static_cast<int>(all.size());
        // Point and pattern indices start at 1, hence the shift: all[0] goes to X(1, 1).
        for (std::size_t i = 0; i < all.size(); ++i)
            cp::X(static_cast<int>(i) + 1, 1) = all[i];
        cp::nombre_de_points(2) = static_cast<int>(chosen.size());
        for (std::size_t i = 0; i < chosen.size(); ++i)
            cp::X(static_cast<int>(i) + 1, 2) = chosen[i];
        cp::selected_points_count = static_cast<int>(chosen.size());
        cp::trace_pattern(1) = true;
        cp::first_drawn_pattern = cp::last_drawn_pattern = 1;
        // The first supercell dialog and the vexpro dialog both propose this wavelength, so the
        // expected field lists contain shown(1.5406f).
        cp::longueur_d_onde(1) = 1.5406f;
        // Sets a 2theta axis. A test that wants another x unit must change these two values after
        // calling picked(), which would otherwise overwrite them.
        cp::x_space = 1;
        cp::data_2theta = true;
    }

    // Queues the path for the save dialog. Answers are used up in the order queued, so this call
    // must precede the answer() for the "has been created" box.
    void choose(const std::string &path) {
        kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    // Filters everything asked since the test began, not just since the last command. A test that
    // runs several dialogs has to discount the earlier requests itself.
    std::vector<kit::Kit_Request> of_kind(kit::Ask_Kind k) const {
        std::vector<kit::Kit_Request> out;
        for (const auto &r : asked())
            if (r.kind == k)
                out.push_back(r);
        return out;
    }
    // Runs a menu command by number: 415 leads to the supercell dialogs, 416 to the vexpro one.
    // The result is 1 even when the command is refused or cancelled, so it does not show that a
    // file was written.
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    // A file that cannot be opened gives an empty vector. Tests that index into the result
    // therefore assert its size first.
    static Sat_Lines lines(const std::string &path) {
        std::ifstream in(path);
        Sat_Lines r;
        for (std::string l; std::getline(in, l);)
            r.push_back(l);
        return r;
    }

    // The file through the supercell program's reader.
    sv::Supercell_Run read_back(const std::string &path) {
        sv::Supercell_Run r;
        // The reader's message and wait hooks are replaced by empty ones, so it prints nothing and
        // does not stop for a key.
        r.io.mess = [](std::string_view) {};
        r.io.wait = [] {};
        r.In_File = path;
        r.lun_in = rt::free_unit();
        // The input unit is opened before a second free unit is requested, so that the two numbers
        // differ. EXPECT is used because the ASSERT macros return without a value and cannot
        // compile in a function that returns one.
        EXPECT_EQ(rt::open_unit(r.lun_in, path, {rt::Status::Old, rt::Action::Read}), 0);
        r.lun_out = rt::free_unit();
        // The reader's output goes into the same work folder, so a test that checks for an empty
        // folder cannot call read_back() first.
        EXPECT_EQ(rt::open_unit(r.lun_out, folder + "/back.sup",
                                {rt::Status::Replace, rt::Action::Write}),
                  0);
        // A stop raised by the reader becomes a test failure that names the file. Execution then
        // continues, so both units are closed and the caller gets whatever had been read up to
        // that point.
        try {
            sv::input_data(r);
        } catch (const rt::Program_Stop &e) {
            ADD_FAILURE() << path << ": " << e.what();
        }
        rt::close_unit(r.lun_in);
        rt::close_unit(r.lun_out);
        return r;
    }
};

// Commensurate path from start to end: values proposed, values edited, file text, then the same
// values recovered by the reader.
TEST_F(Sat_Files, CommensurateSearchFromTheMenuReadsBackIntoTheSameValues) {
    picked({20.0f, 25.0f, 30.0f, 35.0f}, {22.1234f, 31.5f, 44.98765f});
    cp::title_text = "PbSO4 superstructure peaks";
    // In the first dialog, fields 4 to 6 are a, b and c, and the blank NSOL in field 3 becomes 5.
    // In the second, fields 0 to 2 are the multiples, the blank NTRIALS in field 3 becomes 1, and
    // field 5 is delta_B.
    fill({{{{0, "Pb run 7"}, {2, "0.05"}, {3, ""}, {4, "4"}, {5, "5"}, {6, "6"}}, {"orthorhombic"}},
          {{{0, "2"}, {1, "1"}, {2, "3"}, {3, ""}, {5, "0.1"}}, {"4: tetragonal"}}});
    const std::string path = folder + "/pb.sat";
    choose(path);
    answer(1);
    EXPECT_EQ(send(415), 1);

    ASSERT_EQ(dialog_titles.size(), 2u);
    EXPECT_EQ(dialog_titles[0], "Input parameters for SuperCell");
    // Title, NOBS, TOL, NSOL, the cell (set to 5 and 90 while zero) and the pattern's
    // wavelength; then the multiples (5 while zero), NTRIALS and the deltas.
    EXPECT_EQ(shown_fields[0], (Sat_Lines{"PbSO4 superstructure peaks", "3", shown(0.3f), "0", "5",
                                          "5", "5", "90", "90", "90", shown(1.5406f)}));
    EXPECT_EQ(shown_fields[1], (Sat_Lines{"5", "5", "5", "0", "0", "0", "0", "0", "0", "0"}));
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "pb.sat has been created");
    EXPECT_EQ(boxes[0].title, "Curvista message:");
    const auto saves = of_kind(kit::Ask_Kind::Save_File);
    ASSERT_EQ(saves.size(), 1u);
    EXPECT_EQ(saves[0].filter, "Save as SuperCell input file|*.sat|");
    // The chosen path is split in two: the directory keeps its final slash and the bare name
    // becomes the current file name.
    EXPECT_EQ(cp::working_directory, folder + "/");
    EXPECT_EQ(cp::current_file_name, "pb.sat");
    // Unlike the vexpro command, this one only writes its file and starts no program.
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Process).empty());

    // The numeric lines as gfortran writes them with the same edit descriptors.
    EXPECT_EQ(
        lines(path),
        (Sat_Lines{"Pb run 7",
                   "! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT",
                   "    3   0.050   5       1                      3                     0",
                   "!    a          b         c         alpha       beta      gamma   Wavelength",
                   "   4.00000    5.00000    6.00000   90.00000   90.00000   90.00000   1.54060",
                   "! 2*theta (deg.)", " 22.12340", " 31.50000", " 44.98765",
                   "!     IAmax   IBmax   ICmax", "       2       1       3",
                   "!     NTRIALS  CSYSTEM", "        1        4",
                   "! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA",
                   "   0.0000   0.1000   0.0000      0.0000      0.0000      0.0000"}));

    const sv::Supercell_Run r = read_back(path);
    EXPECT_EQ(r.Title, "Pb run 7");
    EXPECT_EQ(r.NOBS, 3);
    EXPECT_FLOAT_EQ(r.TOL, 0.05f);
    EXPECT_EQ(r.Nsol, 5);
    EXPECT_EQ(r.Idat, 1);
    EXPECT_EQ(r.Ind, 3);
    EXPECT_EQ(r.Kvt, 0);
    EXPECT_EQ(r.Cell_Par, (std::array<float, 6>{4, 5, 6, 90, 90, 90}));
    EXPECT_FLOAT_EQ(r.Lambda, 1.5406f);
    EXPECT_FLOAT_EQ(r.Obs[0], 22.1234f);
    EXPECT_FLOAT_EQ(r.Obs[2], 44.98765f);
    EXPECT_EQ(r.IaMax, 2);
    EXPECT_EQ(r.IcMax, 3);
    EXPECT_EQ(r.NTRIALS, 1);
    EXPECT_EQ(r.CSYSTEM, 4);
    // The reader turns each delta into a search interval around the cell value: b = 5 with delta_B
    // = 0.1 gives 4.9 to 5.1.
    EXPECT_FLOAT_EQ(r.Cell_Min[1], 4.9f);
    EXPECT_FLOAT_EQ(r.Cell_Max[1], 5.1f);
}

// Two runs in a row on the same module: the first with ICOND set, the second without it, so that
// the second shows which values survive.
TEST_F(Sat_Files, IncommensurateSearchWithAndWithoutRanges) {
    picked({10.0f}, {0.125f, 0.1825f});
    cp::x_space = 5; // 1/d: the second IDAT radio is proposed
    cp::data_2theta = false;
    // The dialog lists the upper bounds together, while the module and file pair each with its
    // lower bound: field 4 is the upper Kx limit, stored in k_ranges[1] and written second on the
    // range line.
    fill({{{}, {"1: incommensurate"}},
          {{{0, "2"}, {1, "0"}, {4, "0.5"}, {6, ""}, {7, "8"}, {8, "x"}, {9, ""}, {10, "x"}},
           {"3. F-centered lattice", "2. K // b*", "Kz = 0.", "Kx = Ky", "ICOND"}}});
    const std::string with = folder + "/k.sat";
    choose(with);
    answer(1);
    EXPECT_EQ(send(415), 1);
    // ILAT 3, harmonic 2, IAXE 2, x=y and z=0; ranges 0-0.5, 0-1, 0-1 (a blank Kz_max
    // counts as 1); divisions 8, then 1 for the unreadable and the blank one; an
    // unreadable R_admis gives 1.
    const Sat_Lines a = lines(with);
    ASSERT_EQ(a.size(), 18u);
    // Column 24, counted from 0, holds Idat. The third line is five characters for the count,
    // eight for TOL, four for Nsol and eight for Idat, which ends at that column.
    EXPECT_EQ(a[2].substr(24, 1), "2");
    EXPECT_EQ(a[5], "! 1/d (A-1)");
    EXPECT_EQ(a[8], "!     Lattice_Type   Harmonics");
    EXPECT_EQ(a[9], "           3           2");
    EXPECT_EQ(a[11], "   2 1 1 0 0 0 0 1");
    EXPECT_EQ(a[13], "    0.00    0.50        0.00    1.00        0.00    1.00");
    EXPECT_EQ(a[15], "       8       1       1");
    EXPECT_EQ(a[16], "! R_admis (max. value)");
    EXPECT_EQ(a[17], "   1.000");
    const sv::Supercell_Run r = read_back(with);
    EXPECT_EQ(r.Idat, 2);
    EXPECT_EQ(r.Kvt, 1);
    EXPECT_EQ(r.Lattice_Type, 3);
    EXPECT_EQ(r.Harmonics, 2);
    // The first entry is the axis and the last is ICOND, which says whether the range and division
    // lines follow. The writer must keep that flag and those lines in step, or the reader would
    // take the wrong lines.
    EXPECT_EQ(r.Kcond, (std::array<int, 8>{2, 1, 1, 0, 0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(r.Kxmax, 0.5f);
    EXPECT_FLOAT_EQ(r.Kzmax, 1.0f);
    EXPECT_EQ(r.ndiv_a, 8);
    EXPECT_EQ(r.ndiv_b, 1);
    EXPECT_EQ(r.ndiv_c, 1);
    EXPECT_FLOAT_EQ(r.R_admis, 1.0f);
    EXPECT_FLOAT_EQ(r.Obs[1], 0.1825f);

    // ICOND clear: edited ranges and divisions are not taken, lines i5-i8 are left out.
    fill({{{}, {"1: incommensurate"}}, {{{4, "0.9"}, {7, "50"}, {10, "0.8"}}, {}}});
    const std::string without = folder + "/k0.sat";
    choose(without);
    answer(1);
    EXPECT_EQ(send(415), 1);
    EXPECT_EQ(pr::supercell_module.k_ranges[1], 0.5f);
    EXPECT_EQ(pr::supercell_module.divisions[0], 8);
    const Sat_Lines b = lines(without);
    // Four lines fewer than the 18 above: the headings and values of the ranges and of the
    // divisions.
    ASSERT_EQ(b.size(), 14u);
    // The axis is back to 1 and the conditions are clear, so the choices of the first run are not
    // carried over.
    EXPECT_EQ(b[11], "   1 0 0 0 0 0 0 0");
    EXPECT_EQ(b[12], "! R_admis (max. value)");
    EXPECT_EQ(b[13], "   0.800");
    const sv::Supercell_Run s = read_back(without);
    EXPECT_EQ(s.Kcond[7], 0);
    EXPECT_FLOAT_EQ(s.R_admis, 0.8f);
}

// Table of single edits to the first dialog, each starting from a fresh module. The expected
// numbers are what the module holds after OK, including the cases that are refused.
TEST_F(Sat_Files, FirstDialogDefaultsAndRefusals) {
    picked({10.0f}, {12.5f});
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::string>> edits;
        // The expected idat follows this value: 1 gives 1 and 3 gives 2, whatever IDAT was seeded
        // with below.
        int x_space;
        bool accepted;
        int nobs, nsol, idat;
        float tol;
        const char *message;
    };
    // Blank fields have their own fallbacks: TOL becomes 0.03, not the proposed 0.3, NSOL becomes
    // 5 and NOBS becomes 1. A negative NOBS is stored as typed. Angles need only be above zero:
    // 0.0001 passes and -90 is refused.
    const Case cases[] = {
        {"blank TOL", {{2, ""}}, 1, true, 1, 7, 1, 0.03f, nullptr},
        {"blank NSOL", {{3, ""}}, 1, true, 1, 5, 1, 0.3f, nullptr},
        {"blank NOBS", {{1, ""}}, 1, true, 1, 7, 1, 0.3f, nullptr},
        {"negative NOBS", {{1, "-2"}}, 1, true, -2, 7, 1, 0.3f, nullptr},
        {"angle 0.0001", {{8, "0.0001"}}, 1, true, 1, 7, 1, 0.3f, nullptr},
        {"x in d", {}, 3, true, 1, 7, 2, 0.3f, nullptr},
        {"a = 0", {{4, "0"}}, 1, false, 1, 7, 1, 0.3f, "! Erroneous A parameter value !"},
        {"gamma negative",
         {{9, "-90"}},
         1,
         false,
         1,
         7,
         1,
         0.3f,
         "! Erroneous Gamma parameter value !"},
        {"wavelength blank", {{10, ""}}, 1, false, 1, 7, 1, 0.3f, "! Erroneous Wavelength value !"},
    };
    for (const Case &c : cases) {
        pr::supercell_module = {};
        pr::supercell_module.IDAT = 2; // kept when no radio is chosen
        pr::supercell_module.NSOL = 7;
        cp::x_space = c.x_space;
        // The modules are reset for each case but the record of requests is not, so the boxes of
        // earlier cases are counted here and cut off below.
        const std::size_t before = of_kind(kit::Ask_Kind::Message_Box).size();
        std::vector<std::pair<int, std::string>> edits = c.edits;
        // The conversion to std::string makes this compare the text; two const char pointers would
        // be compared by address.
        if (c.what != std::string("blank NOBS") && c.what != std::string("negative NOBS"))
            edits.emplace_back(1, "0"); // peaks alone: NOBS shown 0, stored 1
        fill({{edits, {}}});
        // An answer is queued only when a box is expected; a spare one would be left in the queue
        // for a later case.
        if (c.message)
            answer(1);
        // Called directly, without the dispatcher, so neither the second dialog nor the save
        // dialog comes into play.
        pr::dialog_box_supercell();
        EXPECT_EQ(cp::dialog_ok, c.accepted) << c.what;
        EXPECT_EQ(pr::supercell_module.NOBS, c.nobs) << c.what;
        EXPECT_EQ(pr::supercell_module.NSOL, c.nsol) << c.what;
        EXPECT_EQ(pr::supercell_module.IDAT, c.idat) << c.what;
        EXPECT_FLOAT_EQ(pr::supercell_module.TOL, c.tol) << c.what;
        auto boxes = of_kind(kit::Ask_Kind::Message_Box);
        boxes.erase(boxes.begin(), boxes.begin() + static_cast<std::ptrdiff_t>(before));
        if (c.message) {
            ASSERT_EQ(boxes.size(), 1u) << c.what;
            EXPECT_EQ(boxes[0].text, c.message);
            EXPECT_EQ(boxes[0].icon, kit::Box_Icon::Exclamation);
            // The refused cell and wavelength keep what they held.
            EXPECT_FLOAT_EQ(pr::supercell_module.cell[0], 5.0f) << c.what;
            EXPECT_FLOAT_EQ(pr::supercell_module.wavelength, 0.0f) << c.what;
        } else {
            EXPECT_TRUE(boxes.empty()) << c.what;
            EXPECT_FLOAT_EQ(pr::supercell_module.wavelength, 1.5406f) << c.what;
        }
    }
}

// SetUp leaves neither picked points nor peaks, which both commands refuse. One answer is queued
// for each of the two boxes.
TEST_F(Sat_Files, RefusedWithoutPointsAndCancelWritesNothing) {
    answer(1);
    answer(1);
    EXPECT_EQ(send(415), 1);
    EXPECT_EQ(send(416), 1);
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 2u);
    for (const auto &b : boxes) {
        EXPECT_EQ(b.text, "!No selected points !");
        EXPECT_EQ(b.title, "Curvista message:");
        EXPECT_EQ(b.icon, kit::Box_Icon::Exclamation);
    }
    // The check for points comes before the dialogs, so none was opened.
    EXPECT_TRUE(dialog_titles.empty());

    // Cancel in the second dialog: nothing asked or written after it.
    picked({10.0f}, {12.5f});
    // The first dialog is accepted unchanged; the false in the second step presses Cancel there.
    fill({{{}, {}}, {{}, {}, false}});
    EXPECT_EQ(send(415), 1);
    EXPECT_EQ(dialog_titles.size(), 2u);
    EXPECT_FALSE(cp::dialog_ok);
    EXPECT_TRUE(of_kind(kit::Ask_Kind::Save_File).empty());
    EXPECT_TRUE(fs::is_empty(folder));
}

// Checks the text builder alone, with a module filled by hand, so it can use values that the
// dialogs would not normally give.
TEST_F(Sat_Files, FileTextEdges) {
    picked({10.0f}, {12.5f, 18.25f, 30.0f});
    pr::Supercell_Module m;
    m.title = "t";
    m.IDAT = 1;
    m.IND = 1;
    m.NSOL = 5;
    m.NOBS = 7; // more than the three points picked: three are written and counted
    // With three decimals, 1000.000 needs eight characters but the field has seven, so it is
    // filled with asterisks, as Fortran does on overflow.
    m.TOL = 1000.0f;
    m.cell = {4, 5, 6, 90, 90, 90};
    m.wavelength = 1.5406f;
    m.KVT = 2; // neither search: the file ends after the observations
    auto split = [](const std::string &text) {
        std::istringstream s(text);
        Sat_Lines r;
        for (std::string l; std::getline(s, l);)
            r.push_back(l);
        return r;
    };
    const Sat_Lines a = split(pr::sat_file_text(m, 2));
    // Nine lines: title, two headings with their value lines, the observation heading and the
    // three points.
    ASSERT_EQ(a.size(), 9u);
    EXPECT_EQ(a[2], "    3 *******   5       1                      1                     2");
    EXPECT_EQ(a[8], " 30.00000");

    // No observation: line 6 is still written; a blank title gives an empty first line.
    m.NOBS = -1;
    m.title.clear();
    m.TOL = 0.1f;
    m.KVT = 0;
    const Sat_Lines b = split(pr::sat_file_text(m, 2));
    // Six lines up to the observation heading, no points, then the three headings and three value
    // lines of the commensurate search.
    ASSERT_EQ(b.size(), 12u);
    EXPECT_EQ(b[0], "");
    EXPECT_EQ(b[2].substr(0, 14), "    0   0.100 ");
    EXPECT_EQ(b[5], "! 2*theta (deg.)");
    EXPECT_EQ(b[6], "!     IAmax   IBmax   ICmax");
}

TEST_F(Sat_Files, FewerPointsThanNobsStayReadable) {
    // The mended fault: the picked points, not NOBS, bound what is written, so that the
    // supercell program reads every observation line it is told of.
    picked({10.0f, 11.0f, 12.0f, 13.0f}, {21.0f, 33.0f});
    fill({{{{1, "5"}}, {}}, {{}, {}}});
    const std::string path = folder + "/few.sat";
    choose(path);
    answer(1);
    EXPECT_EQ(send(415), 1);
    // The module keeps the 5 that was typed. The limit is applied only when the text is written,
    // so the file says 2.
    EXPECT_EQ(pr::supercell_module.NOBS, 5);
    const sv::Supercell_Run r = read_back(path);
    EXPECT_EQ(r.NOBS, 2);
    EXPECT_FLOAT_EQ(r.Obs[1], 33.0f);
    // The second dialog was accepted unchanged, so the proposed multiple of 5 reaches the file.
    EXPECT_EQ(r.IaMax, 5);
}

TEST_F(Sat_Files, VexproFileThenEditAndRun) {
    picked({10.0f, 20.0f, 30.0f}, {});
    // Undoes the selection made by picked(), leaving the peak list as the source of positions.
    // Peaks alone are enough for the vexpro command to go ahead.
    cp::selected_points_count = 0;
    cp::nb_extra_patterns = 0;
    cp::nb_peaks = 3;
    for (auto *a : {&cp::position_pic, &cp::intensite_pic, &cp::background_pic})
        a->allocate(3);
    for (int i = 1; i <= 3; ++i) {
        // Multiples of ten plus 0.125 are exact in binary, so the printed positions carry no
        // rounding.
        cp::position_pic(i) = 10.0f * static_cast<float>(i) + 0.125f;
        cp::intensite_pic(i) = 100.0f * static_cast<float>(i);
        cp::background_pic(i) = 5.0f;
    }
    // The offset is added to intensity and background alike: 100 + 2.5 gives 102.5 and 5 + 2.5
    // gives 7.5 in the list.
    pr::vexpro_module.intensity_offset = 2.5f;
    cp::prf_file_name = folder + "/mno.prf";
    curvista_result_files::profile_title = "MnO at 10 K";
    curvista_result_files::profile_spgr_text = "F m -3 m";
    curvista_result_files::profile_cell_text = "4.4460 4.4460 4.4460 90 90 90";
    fill({{{{1, "P 1"}, {3, "0.05"}}, {"No ouput of intermediate calculations"}}});
    const std::string path = folder + "/mno.sat";
    choose(path);
    // The answers must follow the order of the questions: created box, edit, run, process start.
    // Buttons count from 1, so 2 means No in a Yes/No box.
    answer(1);             // has been created
    answer(2);             // edit: No
    answer(1);             // run: Yes
    answers.push_back({}); // started
    EXPECT_EQ(send(416), 1);

    ASSERT_EQ(dialog_titles.size(), 1u);
    EXPECT_EQ(dialog_titles[0], "Input parameters for Vexpro");
    EXPECT_EQ(shown_fields[0],
              (Sat_Lines{"MnO at 10 K", "F m -3 m", "4.4460 4.4460 4.4460 90 90 90", "0.3",
                         "0.0  0.5   0.0  0.5   0.0  0.5", "100  100  100", shown(1.5406f)}));
    EXPECT_EQ(
        lines(path),
        (Sat_Lines{"! Input file for Vexpro", "! created by Curvista: 07-03-2026  at 09:05:04",
                   "! PRF data file : " + folder + "/mno.prf", "TITLE MnO at 10 K", "SPGR  P 1",
                   "CELL  4.4460 4.4460 4.4460 90 90 90", "NO-OUTPUT", "K_COMMENSURATE",
                   "CWTOL " + shown(1.5406f) + "    0.05", "K_RANGE 0.0  0.5   0.0  0.5   0.0  0.5",
                   "K_DIV   100  100  100", "! peak_position  peak_intensity  peak_background",
                   "2THETA_LIST     3", "       10.12500      102.50000        7.50000",
                   "       20.12500      202.50000        7.50000",
                   "       30.12500      302.50000        7.50000"}));
    // The edited lattice line is the plotter's copy from now on.
    EXPECT_EQ(curvista_result_files::profile_spgr_text, "P 1");
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "mno.sat has been created");
    EXPECT_EQ(boxes[1].text, "Edit Vexpro input file ?");
    EXPECT_EQ(boxes[1].icon, kit::Box_Icon::Question);
    EXPECT_EQ(boxes[1].buttons, kit::Box_Buttons::Yes_No);
    EXPECT_EQ(boxes[2].text, "Run Vexpro ?");
    const auto runs = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"vexpro", path}));
    // The program is started without waiting for it to end, so the command returns at once.
    EXPECT_FALSE(runs[0].wait);
    EXPECT_EQ(cp::selected_points_count, 0);
}

// Cancelling the save dialog skips the file and its "created" box, but not the two questions that
// follow.
TEST_F(Sat_Files, VexproCancelledSaveStillAsksBoth) {
    picked({10.0f}, {11.0f});
    cp::editor_program = "myeditor";
    fill({{{}, {"Long output"}}});
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel); // the save dialog
    answer(1);                 // edit: Yes
    kit::Kit_Answer started;
    answers.push_back(started); // the editor
    // With No here, the editor is the only process started.
    answer(2);                  // run: No
    EXPECT_EQ(send(416), 1);
    const auto boxes = of_kind(kit::Ask_Kind::Message_Box);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "Edit Vexpro input file ?");
    EXPECT_EQ(boxes[1].text, "Run Vexpro ?");
    const auto runs = of_kind(kit::Ask_Kind::Process);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"myeditor", ""}));
    // The long and short output flags exclude each other: choosing one sets it to 1 and leaves the
    // other at 0.
    EXPECT_EQ(pr::vexpro_module.long_output, 1);
    EXPECT_EQ(pr::vexpro_module.short_output, 0);
    // picked() had selected one point, so this shows that the command clears the selection, even
    // when the save was cancelled.
    EXPECT_EQ(cp::selected_points_count, 0);
    EXPECT_TRUE(fs::is_empty(folder));
}

} // namespace

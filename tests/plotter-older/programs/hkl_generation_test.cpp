// The reflection list of the older plotter from its menu: the dialog answered as a user
// would, both files checked against python3-cctbx's reflections of PbSO4, the list read back
// by the reflections-file reader, and the dialog's corrections as cases.
#include "plotter-older/programs/hkl_generation.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "library/runtime/fixed_text.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/programs/indexing.h"
#include "plotter-older/programs/pcr_reader.h"
#include "plotter-older/programs/space_groups.h"
#include "tests/plotter-older/programs/dialog_filling.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace kit = lkrn_gui_kit;
namespace pr = curvista_programs;
namespace fs = std::filesystem;
using Hkl_Lines = std::vector<std::string>;
using curvista_programs_test::Fill;

// Runs the reflection-list command through the dispatcher and checks the two files it writes. The
// fixture's run() schedules the dialog's answers, sends the command and reports whether the list
// exists; the tests then read the files with lines(). The first test compares the list with
// reference reflections and feeds it to the reflections-file reader. The others cover corrected or
// refused input, a list too large to hold, and the angle formula. Cell and limits live in a module
// that keeps them between runs, so SetUp clears it.
Hkl_Lines lines(const std::string &path) {
    std::ifstream in(path);
    Hkl_Lines r;
    for (std::string l; std::getline(in, l);)
        r.push_back(l);
    return r;
}

class Hkl_Generation : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;
    curvista_programs_test::Dialog_Filler filler;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        curvista_seam::seam().redraw = [] {};
        curvista_seam::seam().update_menus = [] {};
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        cp::working_directory = folder + "/";
        // Back to first-use values, which the test of the first opening relies on. Within one test
        // the module carries over from run to run.
        pr::hkl_gen_module = {};
    }
    void TearDown() override {
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // One run of the command with the dialog filled so; true when the files were written.
    bool run(Fill f, bool message = true) {
        // Has to come before the command: the dialog holds up rw_control until it is closed, and
        // the filler's timer fires while the dialog is waiting.
        filler.fill({f});
        // Removes the list of an earlier run, so that finding the file afterwards proves this run
        // wrote it.
        fs::remove(out());
        // Button 1 for the message box that ends the run. Runs expected to stop without a box pass
        // false, so no answer is queued for them.
        if (message)
            answer(1);
        int a = 0, b = 0, c = 0, id = 1006;
        EXPECT_EQ(app::rw_control(id, a, b, c), 1);
        return fs::exists(folder + "/gen_hkl.out");
    }
    std::string out() const { return folder + "/gen_hkl.out"; }
    std::string txt() const { return folder + "/gen_hkl_out.txt"; }
};

TEST_F(Hkl_Generation, PbSO4AgainstCctbx) {
    const std::string pcr = std::string(lkrn_test_paths::examples_dir()) + "/pbso4n/pbso4n.pcr";
    // Takes the cell, the wavelength and the space group from the control file, one item per call.
    // The dialog should then offer them.
    for (const char *item : {"CELL", "WAVE", "SPACE_GROUP"})
        pr::read_pcr_file(pcr, item);
    // Fields go by position: 0 is the title, 1, 3 and 5 the edges, 2, 4 and 6 the angles, 7 the
    // wavelength, 8 and 9 the 2theta limits.
    ASSERT_TRUE(run({{{0, "PbSO4 D1A"}, {7, "1.909"}, {8, "10"}, {9, "60"}}}));
    // The control file's cell, wavelength and group are offered.
    ASSERT_EQ(filler.shown_fields.size(), 1u);
    // The filler records the fields before it types, so the title is still empty and the limits
    // are 0 and 180, not the 10 and 60 entered above.
    EXPECT_EQ(filler.shown_fields[0],
              (Hkl_Lines{"", "   8.48000", "    90.000", "   5.39800", "    90.000", "   6.95800",
                         "    90.000", "   1.90900", "0", "180"}));
    EXPECT_EQ(lkrn_text::trim_right(filler.combo_shown[0]), " 62. P N M A");

    const Hkl_Lines o = lines(out()), t = lines(txt());
    const Hkl_Lines head{" HKL list generation:",
                         " -------------------",
                         " ",
                         " Title:       PbSO4 D1A                       ",
                         " Wavelength:     1.90900",
                         " 2theta_min:    10.00000",
                         " 2theta_max:    60.00000",
                         " Space group: P n m a" + std::string(13, ' '),
                         " Cell parameters:    8.48000   5.39800   6.95800",
                         " Cell angles:       90.00000  90.00000  90.00000",
                         " ",
                         " > Number of reflexions:     29",
                         " ",
                         "          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)",
                         " "};
    // The header takes 15 rows; without them the iterators and indices below would run past the
    // end.
    ASSERT_GE(o.size(), 15u);
    EXPECT_EQ(Hkl_Lines(o.begin(), o.begin() + 15), head);
    ASSERT_GE(t.size(), 15u);
    for (int i = 0; i < 15; ++i) {
        std::string expected = head[static_cast<std::size_t>(i)];
        // The text file repeats the header with "!" in the first column. Row 13 differs, since
        // this file has fewer columns.
        expected[0] = '!';
        if (i == 13)
            expected = "!         2theta(deg)    h   k   l";
        EXPECT_EQ(t[static_cast<std::size_t>(i)], expected) << i;
    }

    // The reflections by their unsigned indices (they name a reflection of mmm whatever its
    // representative): multiplicity, d and 2theta.
    struct Ref {
        int mult;
        double d, tt;
    };
    std::map<std::tuple<int, int, int>, Ref> cctbx, ours;
    std::ifstream ref(std::string(LATKERN_TEST_DATA) + "/curvista/pbso4_hkl_cctbx.txt");
    for (std::string l; std::getline(ref, l);) {
        if (l.empty() || l[0] == '#')
            continue;
        std::istringstream s(l);
        int h, k, m, mult;
        double d, tt;
        s >> h >> k >> m >> mult >> d >> tt;
        cctbx[{h, k, m}] = {mult, d, tt};
    }
    // One row per reference reflection after the header, so a missing or surplus reflection shows
    // here first.
    ASSERT_EQ(o.size(), 15u + cctbx.size());
    double last_s = 0;
    for (std::size_t i = 15; i < o.size(); ++i) {
        std::istringstream s(o[i]);
        int n, h, k, m, mult;
        double stl, d, tt;
        s >> n >> h >> k >> m >> mult >> stl >> d >> tt;
        // Rows are numbered from 1: the row at index 15 carries 15 - 14 = 1.
        EXPECT_EQ(n, static_cast<int>(i) - 14);
        // Rows run by rising sin(theta)/lambda. Equal values are allowed, as different reflections
        // can share a spacing.
        EXPECT_GE(stl, last_s) << o[i];
        last_s = stl;
        // Signs are dropped, so two equivalent rows would fall on one key. The map would then be
        // smaller than the reference, which the size check after the loop catches.
        ours[{std::abs(h), std::abs(k), std::abs(m)}] = {mult, d, tt};
        EXPECT_EQ(o[i].size(), 66u);
        // The same reflection in the reflections-file form.
        char line[64];
        // For 2theta 20 and indices 1 0 1 this gives " 20.000   (   1   0   1)": seven characters,
        // three blanks, then the bracket at index 10.
        std::snprintf(line, sizeof line, "%7.3f   (%4d%4d%4d)", tt, h, k, m);
        EXPECT_EQ(t[i], line);
    }
    ASSERT_EQ(ours.size(), cctbx.size());
    for (const auto &[hkl, c] : cctbx) {
        const auto it = ours.find(hkl);
        ASSERT_NE(it, ours.end()) << std::get<0>(hkl) << std::get<1>(hkl) << std::get<2>(hkl);
        EXPECT_EQ(it->second.mult, c.mult);
        EXPECT_NEAR(it->second.d, c.d, 2e-5);
        EXPECT_NEAR(it->second.tt, c.tt, 0.001 + 5e-4); // within 0.001 beyond F7.3's rounding
    }

    const auto boxes = [&] {
        std::vector<kit::Kit_Request> b;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                b.push_back(r);
        return b;
    }();
    // One box for the whole run, naming both files.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "hkl list stored in the " + out() + " and " + txt() + " file");
    EXPECT_EQ(cp::working_directory, folder + "/");
    EXPECT_NE(pr::hkl_gen_module.list_window, 0);

    // The list read back by the reflections-file reader: positions and "(h k l)" labels.
    cp::NPAT = 1;
    cp::data_file_name = txt();
    pr::read_reflections_file();
    ASSERT_TRUE(pr::io_ok);
    // The reader puts the reflections in pattern 2, next to the one pattern set above.
    EXPECT_EQ(cp::nombre_de_points(2), static_cast<int>(cctbx.size()));
    // Characters 0 to 6 hold the position, and the label starts at the bracket, index 10.
    EXPECT_FLOAT_EQ(cp::X(1, 2), std::stof(t[15].substr(0, 7)));
    EXPECT_EQ(cp::H_ref(1).hkl_label, t[15].substr(10));
}

TEST_F(Hkl_Generation, DialogCasesAndCellMetrics) {
    // One dialog filling and the header rows expected from it. The fill's combo number counts
    // entries from 1, which here equals the space group number, and 0 keeps the group of the case
    // before. The cell and range texts are left empty where no file is expected.
    struct Case {
        const char *what;
        Fill fill;
        bool written;
        const char *cell, *angles, *range_min, *range_max;
    };
    // The module keeps each run's cell: every case starts from the one before.
    const Case cases[] = {
        {"cubic",
         {{{1, "5"}, {3, "6"}, {5, "7"}}, {}, true, 225},
         true,
         " Cell parameters:    5.00000   5.00000   5.00000",
         " Cell angles:       90.00000  90.00000  90.00000",
         " 2theta_min:     0.00000",
         " 2theta_max:   180.00000"},
        {"hexagonal",
         {{{1, "4"}, {6, "100"}, {8, "-5"}, {9, "0"}}, {}, true, 194},
         true,
         " Cell parameters:    4.00000   4.00000   5.00000",
         " Cell angles:       90.00000  90.00000 120.00000",
         " 2theta_min:     0.00000",
         " 2theta_max:   180.00000"},
        {"monoclinic",
         {{{4, "101.5"}, {8, "100"}, {9, "50"}}, {}, true, 14},
         true,
         " Cell parameters:    4.00000   4.00000   5.00000",
         " Cell angles:       90.00000 101.50000  90.00000",
         " 2theta_min:     0.00000",
         " 2theta_max:   180.00000"},
        {"blank cell field", {{{3, " "}}, {}, true, 0}, false, "", "", "", ""},
        {"cancel", {{{8, "20"}}, {}, false, 0}, false, "", "", "", ""},
        {"unreadable wavelength", {{{7, "x"}}, {}, true, 0}, false, "", "", "", ""},
    };
    // The group forces the cell. Cubic 225 turns edges 5, 6, 7 into 5, 5, 5. Hexagonal 194 copies
    // the new 4 to the second edge, keeps 5 from the cubic run and makes the typed angle of 100
    // into 120. Monoclinic 14 keeps 101.5 and sets that 120 back to 90. Limits of -5 to 0, or 100
    // to 50, give way to 0 to 180.
    for (const Case &c : cases) {
        // Forgets the fields and titles recorded for the case before.
        filler = {};
        const bool written = run(c.fill, c.written);
        EXPECT_EQ(written, c.written) << c.what;
        // Blank, cancelled and unreadable input end here: that no file appeared is the whole
        // check.
        if (!written)
            continue;
        const Hkl_Lines o = lines(out());
        ASSERT_GE(o.size(), 15u);
        EXPECT_EQ(o[8], c.cell) << c.what;
        EXPECT_EQ(o[9], c.angles) << c.what;
        EXPECT_EQ(o[5], c.range_min) << c.what;
        EXPECT_EQ(o[6], c.range_max) << c.what;
    }
}

// A cubic cell of 1000 A edges: more reflections to 180 degrees
// than any machine holds. Said, and nothing written.
TEST_F(Hkl_Generation, AListNoMachineHoldsIsRefused) {
    // The refusal has a message box of its own, which takes the answer queued by run().
    EXPECT_FALSE(run({{{1, "1000"}, {3, "1000"}, {5, "1000"}}, {}, true, 225}));
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text, "Too many reflections between the limits");
}

TEST_F(Hkl_Generation, FirstUseLongCellAndEdges) {
    // The first opening shows the plotter's cell, Cu K-alpha1, 0 to 180 and P 1. An edge of
    // 250 A: d of 100 A and more fills its field with asterisks.
    ASSERT_TRUE(run({{{1, "250"}, {9, "1"}}, {}, true, 1}));
    EXPECT_EQ(filler.shown_fields[0],
              (Hkl_Lines{"", "  10.00000", "    90.000", "  10.00000", "    90.000", "  10.00000",
                         "    90.000", "   1.54060", "0", "180"}));
    EXPECT_EQ(lkrn_text::trim_right(filler.combo_shown[0]), "  1. P 1");
    const Hkl_Lines o = lines(out());
    ASSERT_GT(o.size(), 15u);
    // The first row has the largest spacing, 250 A, so its d column is the one that overflows.
    EXPECT_EQ(o[15].substr(43, 8), "********");

    float tt = 0;
    // The sine of theta is the first argument times the wavelength. Here the product is about 1,
    // the edge of the arcsine's range, and the result has to be exactly 180.
    pr::calcul_2theta(1.0f / 1.5f, 1.5f, tt);
    EXPECT_EQ(tt, 180.0f);
    pr::calcul_2theta(0.25f, 2.0f, tt);
    // 0.25 * 2 = 0.5, so theta is 30 degrees and 2theta 60.
    EXPECT_NEAR(tt, 60.0f, 1e-4);
    pr::calcul_2theta(std::nanf(""), 1.0f, tt);
    // tt held 60 from the call before, so 180 shows that a NaN also sets the result.
    EXPECT_EQ(tt, 180.0f);
}

} // namespace

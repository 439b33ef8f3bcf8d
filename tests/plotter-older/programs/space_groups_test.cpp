// The space groups of the older plotter: the symbol table against the library's own groups,
// the control-file reader on the shipped PbSO4 control file, and the space-group windows
// from the menu, typed into as a user would.
#include "plotter-older/programs/pcr_reader.h"
#include "plotter-older/programs/space_groups.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/crystal/reflections_utilities.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/dispatcher.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "tests/plotter-older/programs/text_window_typing.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace pr = curvista_programs;
namespace rt = lkrn_runtime;
namespace fs = std::filesystem;
namespace cs = lkrn_crystallographic_symmetry;

std::string read(const std::string &path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The operators of a group's listing, sorted.
std::vector<std::string> operators(const std::string &listing) {
    std::vector<std::string> ops;
    std::istringstream in(listing);
    for (std::string l; std::getline(in, l);)
        if (l.rfind(" => SYMM(", 0) == 0) {
            const std::size_t a = l.find("): ") + 3, b = l.find("Symbol");
            ops.push_back(std::string(lkrn_text::trim(l.substr(a, b - a))));
        }
    std::sort(ops.begin(), ops.end());
    return ops;
}

class Space_Groups : public lkrn_test_support::Kit_Test {
protected:
    std::string folder;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::allocate_arrays();
        curvista_defaults::init_param();
        app::install_kit_seam();
        folder = fs::path(scratch("work")).lexically_normal().string();
        fs::create_directories(folder);
        cp::working_directory = folder + "/";
        pr::hkl_gen_module = {};
        pr::spg_result_window = pr::spg_input_window = 0;
        // An earlier test's windows share the titles the checks look windows up by.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible())
                w->close();
        QApplication::processEvents();
    }
    void TearDown() override {
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
    static std::string pbso4() {
        return std::string(lkrn_test_paths::examples_dir()) + "/pbso4n/pbso4n.pcr";
    }
    std::string write(const std::string &name, const std::string &text) {
        std::ofstream(folder + "/" + name) << text;
        return folder + "/" + name;
    }
    // The text of a window of the kit, by its title ("" when there is none).
    static std::string window_text(const std::string &title) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().toStdString() == title)
                if (auto *t = w->findChild<QPlainTextEdit *>())
                    return t->toPlainText().toStdString();
        return "";
    }
    // The result window shares the input window's title.
    static std::string result_text(QWidget *input) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != input && w->isVisible() &&
                w->windowTitle().toStdString() == "Space group infos (sg.out):")
                if (auto *t = w->findChild<QPlainTextEdit *>())
                    return t->toPlainText().toStdString();
        return "";
    }
    // Lines into the input window; what both windows showed before each is kept.
    curvista_programs_test::Typist typist{"Space group infos (sg.out):"};
    std::vector<std::string> seen;
    void type(std::vector<std::optional<std::string>> lines) {
        seen.clear();
        typist.shown.clear();
        typist.before = [this](QWidget *input) { seen.push_back(result_text(input)); };
        typist.type(std::move(lines));
    }
    const std::vector<std::string> &input_text = typist.shown;
};

TEST_F(Space_Groups, SymbolTableBuildsEveryGroupOfItsNumber) {
    pr::definition_space_groups();
    EXPECT_EQ(pr::list_space_groups[0], std::string("P 1") + std::string(29, ' '));
    EXPECT_EQ(lkrn_text::trim_right(pr::list_space_groups[13]), "P 21/C");
    EXPECT_EQ(lkrn_text::trim_right(pr::list_space_groups[229]), "I A 3 D");
    for (int n = 1; n <= 230; ++n) {
        const std::string &s = pr::list_space_groups[n - 1];
        ASSERT_EQ(s.size(), 32u);
        EXPECT_FALSE(lkrn_text::trim(s).empty()) << n;
        EXPECT_EQ(s, lkrn_text::upper(s)) << n;
        // As the hkl generation passes it: the text after the combo entry's ".".
        cs::Space_Group_Type g;
        cs::init_err_symm();
        cs::Set_SpaceGroup(" " + std::string(lkrn_text::trim_right(s)), g);
        EXPECT_FALSE(cs::ERR_Symm) << n << " " << s << ": " << cs::ERR_Symm_Mess;
        EXPECT_EQ(g.Number, n) << s;
    }
}

TEST_F(Space_Groups, ControlFileCellWavelengthAndGroup) {
    pr::read_pcr_file(pbso4(), "CELL");
    EXPECT_EQ(pr::hkl_gen_module.cell_lengths, (std::array<float, 3>{8.48f, 5.398f, 6.958f}));
    EXPECT_EQ(pr::hkl_gen_module.cell_angles, (std::array<float, 3>{90, 90, 90}));
    EXPECT_FLOAT_EQ(cp::cell_b, 5.398f);
    // The suite writes "! Lambda1  Lambda2 ...": the marker is found whatever its case, past
    // the comment line above it that names Lambda1 too.
    pr::read_pcr_file(pbso4(), "WAVE");
    EXPECT_FLOAT_EQ(pr::hkl_gen_module.hkl_wavelength, 1.909f);
    pr::read_pcr_file(pbso4() + "  ", "SPACE_GROUP");
    EXPECT_EQ(pr::hkl_gen_module.spg_text, "P n m a" + std::string(13, ' '));
    EXPECT_EQ(pr::hkl_gen_module.spg_number, 62);
    EXPECT_EQ(pr::hkl_gen_module.hkl_space_group.Number, 62);

    // Two phases: the first counts. A cell comment with other spacing is not the marker: the
    // module takes the plotter's cell as it stands.
    const std::string two =
        write("two.pcr", "P 21/c            <--Space group symbol\n"
                         "!     a          b         c        alpha      beta       gamma\n"
                         "  5.0 6.0\n 7.0 90.0 100.0 90.0\n"
                         "I a -3 d            <--Space group symbol\n"
                         "!     a          b         c        alpha      beta       gamma\n"
                         "  12.0 12.0 12.0 90 90 90\n");
    pr::read_pcr_file(two, "SPACE_GROUP");
    EXPECT_EQ(pr::hkl_gen_module.spg_number, 14);
    pr::read_pcr_file(two, "CELL");
    EXPECT_EQ(pr::hkl_gen_module.cell_lengths, (std::array<float, 3>{5, 6, 7}));
    EXPECT_EQ(pr::hkl_gen_module.cell_angles, (std::array<float, 3>{90, 100, 90}));
    const std::string spaced =
        write("spaced.pcr", "!    a         b         c        alpha      beta       gamma\n"
                            "  1 2 3 90 90 90\n");
    pr::read_pcr_file(spaced, "CELL");
    EXPECT_EQ(pr::hkl_gen_module.cell_lengths, (std::array<float, 3>{5, 6, 7}));

    // More than 20 characters before the tag: the first 20, then left-adjusted.
    const std::string longer =
        write("long.pcr", "   F d -3 m     :1        extra <--Space group symbol\n");
    pr::read_pcr_file(longer, "SPACE_GROUP");
    EXPECT_EQ(pr::hkl_gen_module.spg_text, "F d -3 m     :1     ");
    EXPECT_EQ(pr::hkl_gen_module.spg_number, 227);

    // A name that names no file: nothing changes and no file is made.
    pr::read_pcr_file(folder + "/none.pcr", "WAVE");
    EXPECT_FLOAT_EQ(pr::hkl_gen_module.hkl_wavelength, 1.909f);
    EXPECT_FALSE(fs::exists(folder + "/none.pcr"));
}

TEST_F(Space_Groups, PcrGroupShownFromTheMenu) {
    EXPECT_EQ(send(1004), 1); // no control file read yet: no window
    EXPECT_EQ(pr::spg_result_window, 0);

    pr::read_pcr_file(pbso4(), "SPACE_GROUP");
    EXPECT_EQ(send(1004), 1);
    ASSERT_NE(pr::spg_result_window, 0);
    // sg.out holds the library's full description then its reflection conditions.
    const std::string expected = folder + "/expected.out";
    const int u = rt::free_unit();
    ASSERT_EQ(rt::open_unit(u, expected, {rt::Status::Replace, rt::Action::Write}), 0);
    cs::write_spacegroup(pr::hkl_gen_module.hkl_space_group, u, true);
    lkrn_reflections_utilities::search_extinctions_iunit(pr::hkl_gen_module.hkl_space_group, u);
    rt::close_unit(u);
    const std::string sg = read(folder + "/sg.out");
    EXPECT_EQ(sg, read(expected));
    EXPECT_NE(sg.find("62"), std::string::npos);
    std::string shown = window_text("PCR space group infos:");
    EXPECT_NE(shown.find("P n m a"), std::string::npos);
}

TEST_F(Space_Groups, TypedGroupsThenEmptyLineOrClose) {
    // Number, Hermann-Mauguin and Hall symbols give one group; a refused symbol is said in
    // the input window and the group held stays.
    type({"62", "P n m a", "-P 2ac 2n", "X 9 9", ""});
    EXPECT_EQ(send(1005), 1);
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_FALSE(seen[1].empty());
    // A number and a Hall symbol list the operators in the order of the Hall generators.
    EXPECT_EQ(operators(seen[2]), operators(seen[1]));
    EXPECT_EQ(operators(seen[3]), operators(seen[1]));
    EXPECT_EQ(operators(seen[1]).size(), 8u);
    EXPECT_EQ(pr::hkl_gen_module.spg_number, 62);
    EXPECT_NE(input_text[4].find("X 9 9\n => "), std::string::npos) << input_text[4];
    EXPECT_EQ(seen[4], seen[3]);
    EXPECT_FALSE(fs::exists(folder + "/sg.out"));
    EXPECT_EQ(pr::spg_input_window, 0);
    EXPECT_EQ(pr::spg_result_window, 0);

    // Closing the input window ends the entry too, and removes sg.out.
    type({"F m -3 m", std::nullopt});
    EXPECT_EQ(send(1005), 1);
    EXPECT_EQ(pr::hkl_gen_module.spg_number, 225);
    EXPECT_FALSE(fs::exists(folder + "/sg.out"));
}

} // namespace

// absensor's dialog: Browse fills it from kstr's phase file, Run writes the ranking; a bad cell
// text stops the Run; the cell field shows its six numbers whole.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/gui_kit_test.h"
#include "tools/absensor/window/absensor_dialog.h"

namespace ad = lkrn_absensor_window;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;

namespace {

class AbsensorDialog : public lkrn_test_support::Kit_Test {
protected:
    fs::path old;
    void SetUp() override {
        Kit_Test::SetUp();
        old = fs::current_path();
        // Of this process: the shuffled and comma-locale runs of these tests go at once.
        const std::string dir = scratch("absensor_work." + std::to_string(::getpid()));
        fs::create_directories(dir);
        fs::current_path(dir);
        w::WindowOpen(-1, -1, 0, 0, 0, "absensor");
        ASSERT_TRUE(ad::Absensor_Start({}));
    }
    void TearDown() override {
        w::WDialogUnload(ad::Dialog_Main);
        fs::current_path(old);
        Kit_Test::TearDown();
    }
    static bool press(int button) {
        w::Win_Message m;
        m.value1 = button;
        return ad::Absensor_Handle(w::PushButton, m);
    }
    void browse(const fs::path &file) {
        lkrn_gui_kit::Kit_Answer a;
        a.path = fs::absolute(file).string();
        answers.push_back(a);
        press(ad::F_Browse);
    }
    // The cell as the field draws it: the ink of its text spans the whole text, from a to
    // gamma; a field scrolled to the end of a longer text shows only its tail.
    static void expect_cell_shown_whole(const std::string &what) {
        flush();
        QLineEdit *e = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *f = top->findChild<QLineEdit *>(QString::number(ad::F_Cell));
                f && f->isVisible())
                e = f;
        ASSERT_NE(e, nullptr) << what;
        const QString text = e->text().trimmed();
        ASSERT_FALSE(text.isEmpty()) << what;
        const QImage im = e->grab().toImage();
        int left = im.width(), right = -1;
        for (int y = im.height() / 4; y < 3 * im.height() / 4; ++y)
            for (int x = 3; x < im.width() - 3; ++x)
                if (qGray(im.pixel(x, y)) < 110) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        const int ink = QFontMetrics(e->font()).tightBoundingRect(text).width();
        EXPECT_NEAR(right - left + 1, ink, 3)
            << what << ": \"" << text.toStdString() << "\" in " << e->width() << " px";
    }
};

TEST_F(AbsensorDialog, BrowseThenRunRanksThePowderPhaseFile) {
    const fs::path hkl = fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4x1.hkl";
    fs::copy_file(hkl, "pbso4x1.hkl");
    lkrn_gui_kit::Kit_Answer a;
    a.path = (fs::current_path() / "pbso4x1.hkl").string();
    answers.push_back(a);
    EXPECT_TRUE(press(ad::F_Browse));
    std::string code, lambda;
    w::WDialogGetString(ad::F_Code, code);
    w::WDialogGetString(ad::F_Lambda, lambda);
    EXPECT_EQ(code, "pbso4x1");
    EXPECT_EQ(lambda, "      1.5405");
    int system = 0, format = 0;
    w::WDialogGetMenu(ad::F_System, system);
    w::WDialogGetMenu(ad::F_Format, format);
    EXPECT_EQ(system, 2);
    EXPECT_EQ(format, 4);
    w::WDialogPutReal(ad::F_Max_Angle, 60.0f);
    w::WDialogPutReal(ad::F_Nfwhm, 1.5f);
    w::WDialogPutReal(ad::F_Threshold, 3.0f);
    EXPECT_TRUE(press(ad::F_Run));
    std::ifstream spg("pbso4x1.spg");
    bool pnma = false, total = false;
    int p2221 = 0;
    for (std::string l; std::getline(spg, l);) {
        pnma |= l.starts_with("        62") && l.find("P n m a") != std::string::npos;
        p2221 += l.starts_with("        17");
        total |= l.find("a total of  21 groups are possible") != std::string::npos;
    }
    EXPECT_TRUE(pnma);
    // Every setting the absences allow, as cctbx lists them (the check's own test holds the
    // list): P 2 2 21, P 21 2 2 and P 2 21 2 all fit the Pnma absences of these axes.
    EXPECT_EQ(p2221, 3);
    EXPECT_TRUE(total);
}

// The cell in each form the dialog gets it: kstr's phase file header (six F10.4), a CIF
// (2x,F15.5 and 2x,F8.4) and the keyword file's cell as the dialog writes it.
TEST_F(AbsensorDialog, CellFieldShowsTheWholeCell) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4x1.hkl", "pbso4x1.hkl");
    browse("pbso4x1.hkl");
    expect_cell_shown_whole("phase file");
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "PbSO4-Wyckoff.cif",
                  "pbso4.cif");
    w::WDialogPutString(ad::F_Code, "pbso4");
    browse("pbso4.cif");
    expect_cell_shown_whole("CIF");
    w::WDialogUnload(ad::Dialog_Main);
    std::ofstream("wide.lkf") << "SYST H\nCELL 123.4567 123.4567 234.5678 90 90 120\nFILE x.hkl\n";
    ASSERT_TRUE(ad::Absensor_Start({"wide.lkf"}));
    std::string cell;
    w::WDialogGetString(ad::F_Cell, cell);
    EXPECT_EQ(cell, "123.4567123.4567234.5678  90.000  90.000 120.000");
    expect_cell_shown_whole("keyword file");
}

// The CIF's wavelength as the file gives it: a bare number, one with its su, quoted, or in the
// loop of wavelengths; "?" leaves the field as it was.
TEST_F(AbsensorDialog, CifWavelengthWithOrWithoutItsSu) {
    std::ifstream in(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n" / "PbSO4-Wyckoff.cif");
    const std::string cif{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(cif.empty());
    const struct {
        const char *item, *shown;
    } cases[] = {{"_diffrn_radiation_wavelength 1.540593", "     1.54059"},
                 {"_diffrn_radiation_wavelength 0.6889(1)", "     0.68890"},
                 {"_diffrn_radiation_wavelength 0.413909(12)", "     0.41391"},
                 {"_diffrn_radiation_wavelength '0.71073'", "     0.71073"},
                 {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n"
                  "0.6889(1) 1",
                  "     0.68890"},
                 {"_diffrn_radiation_wavelength ?", "     9.99000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.item);
        std::ofstream("w.cif") << cif << "\n" << c.item << "\n";
        w::WDialogPutString(ad::F_Lambda, "     9.99000");
        browse("w.cif");
        std::string lambda;
        w::WDialogGetString(ad::F_Lambda, lambda);
        EXPECT_EQ(lambda, c.shown);
    }
}

// A free-format list is read as a list-directed read takes it: blank lines (empty, of blanks,
// of a tab) between reflections are passed over and end nothing, in the single-crystal free
// format and in kstr's phase file. The result is that of the file without them.
TEST_F(AbsensorDialog, BlankLinesBetweenFreeFormatReflectionsEndNothing) {
    const auto lines_of = [](const fs::path &p) {
        std::ifstream in(p);
        std::vector<std::string> v;
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    };
    const auto write = [](const std::string &name, const std::vector<std::string> &lines) {
        std::ofstream out(name);
        for (const std::string &l : lines)
            out << l << "\n";
    };
    std::vector<std::string> nacl = lines_of(fs::path(LATKERN_TEST_DATA) / "absensor" / "NaCl.hkl");
    nacl.resize(300);
    const std::vector<std::string> pbso4 =
        lines_of(fs::path(LATKERN_TEST_DATA) / "absensor" / "pbso4x1.hkl");
    const struct {
        std::vector<std::string> lines;
        int format, system;
        const char *cell;
    } cases[] = {{nacl, 2, 6, "5.6411 5.6411 5.6411 90 90 90"},
                 {pbso4, 4, 2, "8.4821 5.3997 6.9614 90 90 90"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<std::string> spg;
        for (int blanks = 0; blanks < 2; ++blanks) {
            std::vector<std::string> lines = c.lines;
            if (blanks == 1) {
                lines.insert(lines.begin() + 40, "\t");
                lines.insert(lines.begin() + 20, "");
                lines.insert(lines.begin() + 10, "     ");
            }
            write("x.hkl", lines);
            w::WDialogPutString(ad::F_Code, "x");
            w::WDialogPutString(ad::F_File, "x.hkl");
            w::WDialogPutString(ad::F_Cell, c.cell);
            w::WDialogPutReal(ad::F_Lambda, 1.5405f);
            w::WDialogPutOption(ad::F_System, c.system);
            w::WDialogPutOption(ad::F_Format, c.format);
            flush();
            w::WDialogPutReal(ad::F_Threshold, 3.0f);
            w::WDialogPutReal(ad::F_Max_Angle, 60.0f);
            w::WDialogPutReal(ad::F_Nfwhm, 1.5f);
            EXPECT_TRUE(press(ad::F_Run));
            EXPECT_TRUE(asked().empty());
            std::vector<std::string> got = lines_of("x.spg");
            ASSERT_GT(got.size(), 40u);
            EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const std::string &l) {
                return l.starts_with(" => LIST OF POSSIBLE SPACE GROUPS");
            }));
            if (blanks == 0)
                spg = got;
            else
                EXPECT_EQ(got, spg);
        }
    }
}

// A reflection CIF is read by its item names: the loops cctbx and gemmi write (F2calc first,
// sigma before F2meas, indented names, a status item) give the ranking of the same reflections
// in free format, as does a loop in the fixed columns of older files; a loop without the sigma
// stops the Run with the file, the loop's line and the item.
TEST_F(AbsensorDialog, CifReflectionLoopIsReadByItemNames) {
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "absensor";
    std::vector<std::string> free;
    {
        std::ifstream in(data / "NaCl.hkl");
        for (std::string l; free.size() < 300 && std::getline(in, l);)
            free.push_back(l);
    }
    const auto run = [&](const std::string &file, int format) {
        w::WDialogPutString(ad::F_Code, "x");
        w::WDialogPutString(ad::F_File, file);
        w::WDialogPutString(ad::F_Cell, "5.6411 5.6411 5.6411 90 90 90");
        w::WDialogPutReal(ad::F_Lambda, 0.7107f);
        w::WDialogPutOption(ad::F_System, 6);
        w::WDialogPutOption(ad::F_Format, format);
        flush();
        w::WDialogPutReal(ad::F_Threshold, 3.0f);
        EXPECT_TRUE(press(ad::F_Run));
        std::ifstream in("x.spg");
        std::vector<std::string> got;
        for (std::string l; std::getline(in, l);)
            got.push_back(l);
        fs::remove("x.spg");
        return got;
    };
    {
        std::ofstream out("free.hkl");
        for (const std::string &l : free)
            out << l << "\n";
        // The fixed columns, I4, 2 x I5, 2 x F9.2, after names that open at column 1; with three
        // decimals an intensity fills its field and touches the index before it.
        std::ofstream cif("fixed.cif");
        cif << "data_x\nloop_\n_refln_index_h\n_refln_index_k\n_refln_index_l\n"
               "_refln_F_squared_meas\n_refln_F_squared_sigma\n";
        for (const std::string &l : free) {
            int h, k, m;
            double i, s;
            std::istringstream(l) >> h >> k >> m >> i >> s;
            char row[64];
            std::snprintf(row, sizeof row, "%4d%5d%5d%9.3f%9.3f\n", h, k, m, i, s);
            cif << row;
        }
    }
    const std::vector<std::string> expected = run("free.hkl", 2);
    ASSERT_TRUE(std::any_of(expected.begin(), expected.end(), [](const std::string &l) {
        return l.starts_with(" => LIST OF POSSIBLE SPACE GROUPS");
    }));
    for (const std::string name :
         {"nacl_cctbx.cif", "nacl_gemmi.cif", "nacl_gemmi_plain.cif", "fixed.cif"}) {
        SCOPED_TRACE(name);
        if (name != "fixed.cif")
            fs::copy_file(data / name, name);
        std::vector<std::string> got = run(name, 3);
        EXPECT_TRUE(asked().empty());
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i].find(name) == std::string::npos)
                EXPECT_EQ(got[i], expected[i]) << "line " << i + 1;
    }
    {
        std::ifstream in(data / "nacl_gemmi.cif");
        std::ofstream out("nosigma.cif");
        for (std::string l; std::getline(in, l);)
            if (l != "_refln_F_squared_sigma")
                out << l << "\n";
    }
    answer(1);
    run("nosigma.cif", 3);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "The item _refln_F_squared_sigma is missing from the reflection "
                               "loop at line 5 of the file nosigma.cif");
}

TEST_F(AbsensorDialog, FiveCellNumbersStopTheRun) {
    w::WDialogPutString(ad::F_Cell, "5 5 5 90 90");
    w::WDialogPutString(ad::F_File, "x.hkl");
    answer(1);
    EXPECT_TRUE(press(ad::F_Run));
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "Bad Cell Parameters!");
    EXPECT_EQ(asked()[0].title, "Error Message");
    EXPECT_FALSE(fs::exists(".spg"));
}

} // namespace

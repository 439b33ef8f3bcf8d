// Powdraw's window: the atoms grid follows the spinner, Pattern Calculation starts the plotter
// on the pattern file with the radiation of the radio buttons (structure factors against
// cctbx), a second Open names the pattern after the new file, View Results shows the listing.
#include <QAction>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/runtime/process.h"
#include "library/structure_files/structure_files.h"
#include "library/symmetry/crystallographic_symmetry.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_paths.h"
#include "tests/support/text_table.h"
#include "tests/tools/powdraw/powdraw_test_support.h"
#include "tools/powdraw/powdraw.h"
#include "tools/powdraw/window/powdraw_window.h"

namespace pw = lkrn_powdraw_window;
namespace w = lkrn_winteracter;
namespace fs = std::filesystem;

namespace {

class PowdrawWindow : public lkrn_test_support::Kit_Test {
protected:
    fs::path old;
    void SetUp() override {
        Kit_Test::SetUp();
        old = fs::current_path();
        const std::string dir = scratch("work");
        fs::create_directories(dir);
        fs::current_path(dir);
        pw::Powdraw_Open_Window();
    }
    void TearDown() override {
        fs::current_path(old);
        Kit_Test::TearDown();
    }
    static bool command(int id) {
        w::Win_Message m;
        m.value1 = id;
        return pw::Powdraw_Handle(w::MenuSelect, m);
    }
    static void changed(int field) {
        w::Win_Message m;
        m.value1 = m.value2 = field;
        pw::Powdraw_Handle(w::FieldChanged, m);
    }
    static QTableWidget *atoms_grid() {
        QWidget *f = w::detail::field_widget(pw::Dialog_Main, pw::F_Atoms);
        if (auto *t = qobject_cast<QTableWidget *>(f))
            return t;
        return f ? f->findChild<QTableWidget *>() : nullptr;
    }
    void answer_path(const std::string &path) {
        lkrn_gui_kit::Kit_Answer a;
        a.path = path;
        answers.push_back(a);
    }
    // A file of the test data copied into the working folder under name, then File > Open.
    void open_data(const char *data, const std::string &name) {
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "powdraw" / data, name,
                      fs::copy_options::overwrite_existing);
        answer_path((fs::current_path() / name).string());
        command(pw::Cmd_Open);
    }
    // Pattern Calculation, the plotter's start answered; the arguments it was started with.
    std::vector<std::string> calculate() {
        answers.push_back(lkrn_gui_kit::Kit_Answer{});
        EXPECT_TRUE(command(pw::Cmd_Calculate));
        if (asked().empty() || asked().back().kind != lkrn_gui_kit::Ask_Kind::Process)
            return {};
        return asked().back().arguments;
    }
    static std::string read_file(const fs::path &p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
};

// h k l F^2 of a cctbx reference of the test data.
std::map<std::array<int, 3>, double> cctbx_f2(const char *name) {
    std::map<std::array<int, 3>, double> ref;
    std::ifstream in(fs::path(LATKERN_TEST_DATA) / "powdraw" / name);
    for (int h, k, l; in >> h >> k >> l;)
        in >> ref[{h, k, l}];
    return ref;
}

TEST_F(PowdrawWindow, AtomRowsFollowTheSpinner) {
    command(pw::Cmd_New);
    w::WDialogPutInteger(pw::F_Natoms, 12);
    changed(pw::F_Natoms);
    QTableWidget *g = atoms_grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rowCount(), 12);
    for (int r = 0; r < 12; ++r)
        EXPECT_TRUE(g->item(r, 0)->flags() & Qt::ItemIsEditable) << r;
    w::WDialogPutInteger(pw::F_Natoms, 3);
    changed(pw::F_Natoms);
    EXPECT_EQ(w::WGridInfoRows(pw::F_Atoms), 9);
    for (int r = 0; r < 9; ++r)
        EXPECT_EQ(bool(g->item(r, 2)->flags() & Qt::ItemIsEditable), r < 3) << r;
}

// The radio button chosen is the radiation computed: the listing's F^2 are cctbx's for
// X-rays (|F(002)| of PbSO4 about 183) and for neutrons (about 3.46), whichever the file said.
TEST_F(PowdrawWindow, RadiationIsTheRadioButtonChosen) {
    open_data("pbso4_xray.lkf", "pbso4.lkf");
    ASSERT_EQ(lkrn_powdraw::State.state, 0);
    auto *xrays =
        qobject_cast<QRadioButton *>(w::detail::field_widget(pw::Dialog_Main, pw::F_Xrays));
    auto *neutrons =
        qobject_cast<QRadioButton *>(w::detail::field_widget(pw::Dialog_Main, pw::F_Neutrons));
    ASSERT_TRUE(xrays && neutrons);
    EXPECT_TRUE(xrays->isChecked());
    const struct {
        QRadioButton *button;
        const char *reference, *title;
        double f002;
    } cases[] = {{neutrons, "pbso4_neutron_f2.txt", "(NEUTRONS)", 3.46},
                 {xrays, "pbso4_xray_f2.txt", "(X-RAYS)", 183.5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        c.button->click();
        ASSERT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "pbso4_powdraw.dat"}));
        const auto ref = cctbx_f2(c.reference);
        EXPECT_NEAR(std::sqrt(ref.at({0, 0, 2})), c.f002, 0.01 * c.f002);
        double f2max = 0;
        for (const auto &[h, v] : ref)
            f2max = std::max(f2max, v);
        const auto rows = listed_f2("pbso4.powder", "LIST OF REFLECTIONS AND STRUCTURE FACTORS" +
                                                        std::string(c.title));
        EXPECT_FALSE(rows.empty()) << "no reflection table of " << c.title;
        int compared = 0;
        for (const auto &[hkl, f2] : rows) {
            const auto it = ref.find(hkl);
            // The neutron reference stops at the lower sin(theta)/lambda of its own wavelength.
            if (it == ref.end() || it->second < 0.01 * f2max)
                continue;
            EXPECT_NEAR(f2, it->second, 1e-4 * it->second + 0.0005) << hkl[0] << hkl[1] << hkl[2];
            ++compared;
        }
        EXPECT_GT(compared, 50);
    }
}

// A second Open names the pattern after the new file: the first file's pattern stays.
TEST_F(PowdrawWindow, SecondOpenNamesThePatternAfterTheNewFile) {
    open_data("pbso4_xray.lkf", "first.lkf");
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "first_powdraw.dat"}));
    const std::string first = read_file("first_powdraw.dat");
    ASSERT_FALSE(first.empty());
    open_data("pbso4_neutron.lkf", "second.lkf");
    std::string shown;
    w::WDialogGetString(pw::F_Output, shown);
    EXPECT_EQ(shown, "second_powdraw.dat");
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "second_powdraw.dat"}));
    EXPECT_TRUE(read_file("first_powdraw.dat") == first) << "the first pattern was overwritten";
    EXPECT_TRUE(fs::exists("second.powder"));
    EXPECT_FALSE(read_file("second_powdraw.dat") == first);
}

// A file chosen in another folder is read from there (not a file of the same name in the
// working folder), and that folder becomes current, so the pattern is written beside it.
TEST_F(PowdrawWindow, OpenReadsTheFileFromTheFolderChosen) {
    const fs::path work = fs::current_path();
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "powdraw" / "pbso4_xray.lkf", work / "same.lkf");
    const fs::path other = work / "other folder";
    fs::create_directories(other);
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "powdraw" / "pbso4_neutron.lkf",
                  other / "same.lkf");
    answer_path((other / "same.lkf").string());
    command(pw::Cmd_Open);
    ASSERT_EQ(lkrn_powdraw::State.state, 0);
    std::string title, shown_folder;
    w::WDialogGetString(pw::F_Title, title);
    EXPECT_EQ(title, "PbSO4 neutron pattern");
    EXPECT_EQ(fs::current_path(), other);
    w::WDialogGetString(pw::F_Work_Dir, shown_folder);
    EXPECT_EQ(fs::path(shown_folder), other);
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "same_powdraw.dat"}));
    EXPECT_TRUE(fs::exists(other / "same_powdraw.dat"));
    EXPECT_FALSE(fs::exists(work / "same_powdraw.dat"));
}

// An Open that fails (an empty file, a file that is no structure) or is cancelled changes
// nothing: the form, the output name and the folder stay those of the last good file, and the
// next Calculate writes that file's pattern under its own name.
TEST_F(PowdrawWindow, FailedOrCancelledOpenChangesNothing) {
    open_data("pbso4_xray.lkf", "first.lkf");
    ASSERT_EQ(lkrn_powdraw::State.state, 0);
    const fs::path work = fs::current_path();
    const fs::path other = work / "elsewhere";
    fs::create_directories(other);
    std::ofstream(other / "empty.lkf").close();
    std::ofstream(other / "notes.lkf") << "These are notes on the sample, not a structure.\n";
    // A wavelength written that does not read refuses the file rather than take 1.56.
    std::string text = read_file(fs::path(LATKERN_TEST_DATA) / "powdraw" / "pbso4_xray.lkf");
    text.replace(text.find("1.54050"), 7, "1.54o50");
    std::ofstream(other / "lambda.lkf") << text;
    for (const char *bad : {"empty.lkf", "notes.lkf", "lambda.lkf", ""}) {
        SCOPED_TRACE(bad);
        if (*bad) {
            answer_path((other / bad).string());
            answers.push_back(lkrn_gui_kit::Kit_Answer{}); // the error box
        } else {
            lkrn_gui_kit::Kit_Answer cancel;
            cancel.cancelled = true;
            answers.push_back(cancel);
        }
        const auto asked_before = asked().size();
        command(pw::Cmd_Open);
        if (*bad) {
            ASSERT_EQ(asked().size(), asked_before + 2);
            EXPECT_EQ(asked().back().kind, lkrn_gui_kit::Ask_Kind::Message_Box);
        }
        std::string title, output;
        w::WDialogGetString(pw::F_Title, title);
        w::WDialogGetString(pw::F_Output, output);
        EXPECT_EQ(title, "PbSO4 X-ray pattern");
        EXPECT_EQ(output, "first_powdraw.dat");
        EXPECT_EQ(fs::current_path(), work);
        EXPECT_EQ(lkrn_powdraw::State.input_file, "first.lkf");
    }
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "first_powdraw.dat"}));
    EXPECT_NE(read_file("first_powdraw.dat").find("PbSO4 X-ray"), std::string::npos);
    EXPECT_FALSE(fs::exists(other / "empty_powdraw.dat"));
    EXPECT_FALSE(fs::exists("empty_powdraw.dat"));
}

// A file without a supercell line: ticking Supercell lets N1 N2 N3 be typed, and the
// calculation takes them.
TEST_F(PowdrawWindow, SupercellCanBeTypedAfterAnOpen) {
    open_data("pbso4_xray.lkf", "cell.lkf");
    ASSERT_EQ(lkrn_powdraw::State.state, 0);
    QWidget *f = w::detail::field_widget(pw::Dialog_Main, pw::F_Supercell_Grid);
    auto *grid = qobject_cast<QTableWidget *>(f);
    if (!grid && f)
        grid = f->findChild<QTableWidget *>();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->rowCount(), 1);
    EXPECT_EQ(grid->columnCount(), 3);
    w::WDialogPutCheckBox(pw::F_Supercell, 1);
    changed(pw::F_Supercell);
    EXPECT_TRUE(grid->isEnabled());
    for (int col = 1; col <= 3; ++col) {
        int n = 0;
        w::WGridGetCellInteger(pw::F_Supercell_Grid, col, 1, n);
        EXPECT_EQ(n, 1) << col;
    }
    w::WGridPutCellInteger(pw::F_Supercell_Grid, 1, 1, 2);
    w::WGridPutCellInteger(pw::F_Supercell_Grid, 3, 1, 3);
    calculate();
    EXPECT_EQ(lkrn_powdraw::State.N1, 2);
    EXPECT_EQ(lkrn_powdraw::State.N2, 1);
    EXPECT_EQ(lkrn_powdraw::State.N3, 3);
    EXPECT_TRUE(lkrn_powdraw::State.supercell);
}

// An Open gives the whole job of its file: after a job with a supercell and five atoms, rutile's
// file shows no supercell and its two atoms alone; its sizes of 10^7 A show as numbers, it
// calculates, and Save writes them back as read.
TEST_F(PowdrawWindow, OpenReplacesTheWholeJobAndLargeSizesCalculateAndSave) {
    open_data("pbso4_xray.lkf", "first.lkf");
    w::WDialogPutCheckBox(pw::F_Supercell, 1);
    changed(pw::F_Supercell);
    w::WGridPutCellInteger(pw::F_Supercell_Grid, 1, 1, 2);
    calculate();
    ASSERT_TRUE(lkrn_powdraw::State.supercell);
    open_data("rutile_xray_area.lkf", "rutile.lkf");
    ASSERT_EQ(lkrn_powdraw::State.state, 0);
    EXPECT_FALSE(lkrn_powdraw::State.supercell);
    int on = 1, n1 = 0, atoms = 0;
    w::WDialogGetCheckBox(pw::F_Supercell, on);
    w::WGridGetCellInteger(pw::F_Supercell_Grid, 1, 1, n1);
    w::WDialogGetInteger(pw::F_Natoms, atoms);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(n1, 1);
    EXPECT_EQ(atoms, 2);
    std::string third;
    w::WGridGetCellString(pw::F_Atoms, 1, 3, third);
    EXPECT_EQ(third, "");
    for (int field : {pw::F_Ls, pw::F_Gs}) {
        std::string shown;
        w::WDialogGetString(field, shown);
        EXPECT_EQ(shown.find('*'), std::string::npos) << shown;
        float size = 0;
        w::WDialogGetReal(field, size);
        EXPECT_FLOAT_EQ(size, 1.0e7f);
    }
    const std::size_t boxes_before = asked().size();
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "rutile_powdraw.dat"}));
    for (std::size_t i = boxes_before; i < asked().size(); ++i)
        EXPECT_NE(asked()[i].kind, lkrn_gui_kit::Ask_Kind::Message_Box) << asked()[i].text;
    command(pw::Cmd_Save);
    std::istringstream saved(read_file("rutile.lkf"));
    bool sizes = false;
    for (std::string line; std::getline(saved, line);)
        if (line.starts_with("Size_LG")) {
            std::istringstream v(line.substr(7));
            double ls = 0, gs = 0;
            v >> ls >> gs;
            EXPECT_DOUBLE_EQ(ls, 1.0e7) << line;
            EXPECT_DOUBLE_EQ(gs, 1.0e7) << line;
            sizes = true;
        }
    EXPECT_TRUE(sizes);
}

// File > Print sends the open file to the printer the print dialog chooses (answered with a
// PDF file, read back by Ghostscript); a cancel prints nothing and says nothing.
TEST_F(PowdrawWindow, PrintOpensThePrintDialogOnTheOpenFile) {
    open_data("pbso4_xray.lkf", "printed.lkf");
    const std::string pdf = (fs::current_path() / "printed.pdf").string();
    answers.push_back(lkrn_test_support::print_to(pdf));
    command(pw::Cmd_Print);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().kind, lkrn_gui_kit::Ask_Kind::Print);
    std::istringstream lines(read_file("printed.lkf"));
    std::string first;
    std::getline(lines, first);
    const std::string text = lkrn_test_support::printed_text(pdf);
    EXPECT_NE(text.find(first.substr(0, 20)), std::string::npos) << first << "\nin\n" << text;
    const std::size_t before = asked().size();
    lkrn_gui_kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    command(pw::Cmd_Print);
    EXPECT_EQ(asked().size(), before + 1) << "no box after a cancel";
}

TEST_F(PowdrawWindow, CalculationStartsThePlotterAndViewShowsTheListing) {
    // Template saved as abc.lkf, read back into the dialog; the calculation reads the fields.
    answer_path((fs::current_path() / "abc.lkf").string());
    command(pw::Cmd_Template);
    EXPECT_EQ(lkrn_powdraw::State.code, "abc");
    int n = 0;
    w::WDialogGetInteger(pw::F_Natoms, n);
    EXPECT_EQ(n, 3);
    w::WGridPutCellReal(pw::F_Range, 3, 1, 60.0f);
    lkrn_gui_kit::Kit_Answer started;
    answers.push_back(started);
    EXPECT_TRUE(command(pw::Cmd_Calculate));
    ASSERT_FALSE(asked().empty());
    const auto &run = asked().back();
    EXPECT_EQ(run.kind, lkrn_gui_kit::Ask_Kind::Process);
    EXPECT_EQ(run.arguments, (std::vector<std::string>{"curvista-2006", "abc_powdraw.dat"}));
    EXPECT_FALSE(run.wait);
    EXPECT_TRUE(fs::exists("abc_powdraw.dat"));
    EXPECT_TRUE(fs::exists("abc.powder"));
    // While the listing is shown, a command of the main window is taken and lost; closing
    // the editor ends View Results.
    bool shown = false;
    later(
        [&] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == "Powdraw Text Editor") {
                    shown = true;
                    w::Win_Message exit;
                    exit.value1 = pw::Cmd_Exit;
                    w::detail::post(w::MenuSelect, exit);
                    top->close();
                }
        },
        50);
    EXPECT_TRUE(command(pw::Cmd_View));
    EXPECT_TRUE(shown);
    flush();
    for (int itype = 1; itype != 0;) {
        w::Win_Message m;
        w::WMessagePeek(itype, m);
        EXPECT_NE(itype, w::MenuSelect) << "a command left after the editor closed";
    }
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(top->isVisible() && top->windowTitle() == "Powdraw Text Editor");
    EXPECT_FALSE(command(pw::Cmd_Exit));
}

// With no plotter on the PATH the start fails as the kit's process call fails (the same
// call made here with that PATH), and Powdraw says so, naming the pattern file it wrote.
TEST_F(PowdrawWindow, SaysSoWhenThePlotterIsNotFound) {
    answer_path((fs::current_path() / "abc.lkf").string());
    command(pw::Cmd_Template);
    const char *kept = std::getenv("PATH");
    const std::string path = kept ? kept : "";
    fs::create_directories("empty_bin");
    qputenv("PATH", (fs::current_path() / "empty_bin").c_str());
    const std::vector<std::string> args{"curvista-2006", "abc_powdraw.dat"};
    const auto started = lkrn_runtime::run_process(args, std::nullopt, false);
    qputenv("PATH", path.c_str());
    ASSERT_NE(started.error, 0);
    lkrn_gui_kit::Kit_Answer not_found;
    not_found.error = started.error;
    not_found.cancelled = true;
    answers.push_back(not_found);
    answer(1); // the message's OK
    EXPECT_TRUE(command(pw::Cmd_Calculate));
    ASSERT_GE(asked().size(), 2u);
    const auto &run = asked()[asked().size() - 2];
    EXPECT_EQ(run.kind, lkrn_gui_kit::Ask_Kind::Process);
    EXPECT_EQ(run.arguments, args);
    const auto &box = asked().back();
    EXPECT_EQ(box.kind, lkrn_gui_kit::Ask_Kind::Message_Box);
    EXPECT_EQ(box.text, "The plotter curvista-2006 could not be started (is it on the PATH?): "
                        "the pattern is in the file abc_powdraw.dat");
    EXPECT_TRUE(fs::exists("abc_powdraw.dat"));
    // Started, nothing more is said.
    answers.push_back(lkrn_gui_kit::Kit_Answer{});
    const std::size_t before = asked().size();
    EXPECT_TRUE(command(pw::Cmd_Calculate));
    ASSERT_EQ(asked().size(), before + 1);
    EXPECT_EQ(asked().back().kind, lkrn_gui_kit::Ask_Kind::Process);
}

TEST_F(PowdrawWindow, ToolbarSendsTheMenuCommands) {
    EXPECT_EQ(w::WInfoToolbar(w::ToolbarMain), pw::Toolbar_Main);
    QToolBar *bar = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *b = top->findChild<QToolBar *>())
            bar = b;
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> tips;
    QAction *exit = nullptr, *save = nullptr;
    for (QAction *a : bar->actions()) {
        tips.push_back(a->isSeparator() ? "|" : a->toolTip().toStdString());
        if (a->toolTip() == "Exit of the program")
            exit = a;
        if (a->toolTip() == "Save file")
            save = a;
    }
    EXPECT_EQ(tips, (std::vector<std::string>{"New File", "Open file", "Close file", "Save file",
                                              "Print file", "|", "Pattern calculation", "|", "Help",
                                              "|", "Exit of the program"}));
    // Closed at start: Save is off on the bar as in the menu.
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    command(pw::Cmd_New);
    EXPECT_TRUE(save->isEnabled());
    ASSERT_NE(exit, nullptr);
    drain();
    exit->trigger();
    int itype = 0;
    w::Win_Message m;
    w::WMessage(itype, m);
    ASSERT_EQ(itype, w::MenuSelect);
    EXPECT_FALSE(pw::Powdraw_Handle(itype, m));
}

// Rule: the group a CIF gives stays the job's group through the window, whatever symbol the
// field shows for it: Pattern Calculation, Save As and the saved file opened again keep the
// file's operators (each site's multiplicity and the group's order as cctbx counts them,
// scripts/fixtures/make_cif_operator_fixtures.py), also where no symbol names the setting
// (the AMCSD quartz's origin, "Unknown" in the field) or the symbol names another origin.
TEST_F(PowdrawWindow, TheGroupOfACifSurvivesCalculationAndSave) {
    std::map<std::string, std::vector<std::pair<std::string, int>>> sites;
    std::map<std::string, int> order;
    for (const auto &row :
         test_support::read_text_table("structure_files/cif_operators/references.txt", '|')) {
        sites[row[0]].emplace_back(row[1], std::stoi(row[2]));
        order[row[0]] = std::stoi(row[3]);
    }
    // The example's structure, its symbol as the file gives it: P n m a, order 8.
    sites["PbSO4-Wyckoff.cif"] = {{"Pb", 4}, {"S", 4}, {"O1", 4}, {"O2", 4}, {"O3", 8}};
    order["PbSO4-Wyckoff.cif"] = 8;
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "structure_files" / "cif_operators";
    for (const char *file :
         {"quartz_AMCSD_0000789.cif", "si_origin1.cif", "anatase_shifted.cif",
          "chalcopyrite_shifted.cif", "catio3_aniso_first.cif", "PbSO4-Wyckoff.cif"}) {
        SCOPED_TRACE(file);
        const fs::path from = std::string(file).starts_with("PbSO4")
                                  ? fs::path(lkrn_test_paths::examples_dir()) / "pbso4x" / file
                                  : data / file;
        fs::copy_file(from, file, fs::copy_options::overwrite_existing);
        const auto expect_group = [&](const char *when) {
            SCOPED_TRACE(when);
            const auto &s = lkrn_powdraw::State;
            ASSERT_EQ(s.state, 0);
            EXPECT_EQ(s.spg.Multiplicity, order[file]);
            ASSERT_EQ(s.atoms.Natoms, static_cast<int>(sites[file].size()));
            for (int i = 0; i < s.atoms.Natoms; ++i) {
                const auto &[label, mult] = sites[file][static_cast<std::size_t>(i)];
                EXPECT_EQ(s.atoms.Atom[i].Label, label);
                EXPECT_EQ(lkrn_crystallographic_symmetry::get_multip_pos(s.atoms.Atom[i].X, s.spg),
                          mult)
                    << label;
            }
        };
        answer_path((fs::current_path() / file).string());
        command(pw::Cmd_Open);
        expect_group("opened");
        const std::size_t before = asked().size();
        const std::string code = fs::path(file).stem().string();
        EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", code + "_powdraw.dat"}));
        for (std::size_t i = before; i < asked().size(); ++i)
            EXPECT_NE(asked()[i].kind, lkrn_gui_kit::Ask_Kind::Message_Box) << asked()[i].text;
        expect_group("calculated");
        answer_path((fs::current_path() / "saved.lkf").string());
        command(pw::Cmd_Save_As);
        answer_path((fs::current_path() / "saved.lkf").string());
        command(pw::Cmd_Open);
        expect_group("saved and opened again");
        for (std::size_t i = before; i < asked().size(); ++i)
            EXPECT_NE(asked()[i].kind, lkrn_gui_kit::Ask_Kind::Message_Box) << asked()[i].text;
    }
}

// The numbers of a file's lines that begin with key, as floats (an atom line from its x).
std::vector<float> numbers_of(const std::string &text, const std::string &key) {
    std::vector<float> v;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
        if (l.rfind(key + " ", 0) == 0) {
            std::istringstream in(l.substr(key.size()));
            std::string t;
            if (key == "Atom")
                in >> t >> t; // label and species
            while (in >> t)
                v.push_back(std::stof(t));
        }
    return v;
}

// A job written by hand with more digits than the fields' formats (a refined cell, a step of
// 0.0125, a wavelength of six decimals, coordinates of 1/3) is computed and saved as written:
// the form shows each value whole, Save As writes numbers that read back as those typed, and
// the pattern has the typed step: (Thmax - Thmin) / step + 1 points from Thmin on.
TEST_F(PowdrawWindow, AJobIsComputedAndSavedWithTheDigitsItHolds) {
    struct Case {
        const char *what, *text;
        double first, step;
        int points;
    };
    const std::string atoms = "Atom Pb        Pb        0.18823        0.25        0.16701      "
                              "0.78961      0.5\n"
                              "Atom S          S        0.06301        0.25        0.68599      "
                              "0.78961      0.5\n"
                              "Atom O1         O       -0.09512        0.25        0.59998      "
                              "1.23456      0.5\n";
    for (const Case c : {
             Case{"step of 0.0125 and a refined cell",
                  "Cell     8.48012    5.39803    6.95799     90.00     90.00     90.00\n"
                  "Spgr P n m a\nJobtype   X-rays\nLambda      1.540598\n"
                  "UVWX         0.051234       -0.031234        0.041234        0.012345\n"
                  "Pattern        10.00        0.0125      20.00\n",
                  10.0, 0.0125, 801},
             Case{"monoclinic angles and a fine start",
                  "Cell     8.48012    5.39803    6.95799     90.00     93.125     90.00\n"
                  "Spgr P 1 21/n 1\nJobtype   Neutrons\nLambda      1.5943\n"
                  "UVWX         0.05       -0.03        0.04        0.01\n"
                  "Pattern        10.005        0.005      11.005\n",
                  10.005, 0.005, 201},
         }) {
        SCOPED_TRACE(c.what);
        const std::string text = "Title  PbSO4 long values\n" + std::string(c.text) +
                                 "Backgd        12.125\nSize_LG    2500.25   3000.00\n" + atoms;
        std::ofstream("hand.lkf") << text;
        answer_path((fs::current_path() / "hand.lkf").string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        answer_path((fs::current_path() / "saved.lkf").string());
        command(pw::Cmd_Save_As);
        const std::string saved = read_file("saved.lkf");
        for (const char *key : {"Cell", "Lambda", "UVWX", "Pattern", "Backgd", "Size_LG", "Atom"}) {
            SCOPED_TRACE(key);
            const auto typed = numbers_of(text, key), kept = numbers_of(saved, key);
            ASSERT_EQ(kept.size(), typed.size()) << saved;
            for (std::size_t i = 0; i < typed.size(); ++i)
                EXPECT_NEAR(kept[i], typed[i], 3e-7 * std::abs(typed[i])) << i;
        }
        // The pattern keeps the name of the file opened.
        EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "hand_powdraw.dat"}));
        // The pattern's points: the second line gives first, step and last; then the counts.
        std::istringstream pattern(read_file("hand_powdraw.dat"));
        std::string title;
        std::getline(pattern, title);
        double first = 0, step = 0, last = 0;
        pattern >> first >> step >> last;
        EXPECT_NEAR(first, c.first, 1e-4);
        EXPECT_NEAR(step, c.step, 1e-4);
        int points = 0;
        for (double y; pattern >> y;)
            ++points;
        EXPECT_EQ(points, c.points);
        EXPECT_NEAR(lkrn_powdraw::State.cond.step, c.step, 1e-7);
        EXPECT_NEAR(lkrn_powdraw::State.cond.Thmin, c.first, 1e-6);
    }
}

// Sizes of a micron and more (Size_LG 10000, or 10^7 for no size broadening) and a background of
// 10^4 counts, through File > Open and Pattern Calculation: the pattern file's title and the
// listing give every number whole and apart from the one before it, as typed.
TEST_F(PowdrawWindow, LargeSizesAndBackgroundShowAsTyped) {
    struct Case {
        const char *sizes, *background, *title_end, *sizes_line, *background_line;
    };
    for (const Case &c : {
             Case{"4900 4900", "20", "lambda,Ls,Gs:  1.5400 4900.0 4900.0",
                  " => Lorentzian and Gaussian sizes:    4900.00   4900.00",
                  " => Background level:   20.00000 counts"},
             Case{"10000 200000", "10000", "lambda,Ls,Gs:  1.5400 10000.0 200000.0",
                  " => Lorentzian and Gaussian sizes:   10000.00 200000.00",
                  " => Background level: 10000.00000 counts"},
             Case{"10000000 10000000", "1000", "lambda,Ls,Gs:  1.5400 10000000.0 10000000.0",
                  " => Lorentzian and Gaussian sizes: 10000000.00 10000000.00",
                  " => Background level: 1000.00000 counts"},
         }) {
        SCOPED_TRACE(c.sizes);
        std::ofstream("sizes.lkf") << "Title  MnO\nCell 4.445 4.445 4.445 90 90 90\n"
                                      "Spgr F m -3 m\nJobtype   Neutrons\nLambda 1.54\n"
                                      "Pattern 10.0 0.05 60.0\nSize_LG "
                                   << c.sizes << "\nBackgd " << c.background
                                   << "\nAtom Mn1 Mn 0 0 0 0.5 0.0208333\n"
                                      "Atom O1 O 0.5 0.5 0.5 0.5 0.0208333\n";
        answer_path((fs::current_path() / "sizes.lkf").string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        ASSERT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "sizes_powdraw.dat"}));
        std::istringstream pattern(read_file("sizes_powdraw.dat"));
        std::string title;
        std::getline(pattern, title);
        EXPECT_EQ(title, std::string("!MnO  => neutrons, ") + c.title_end);
        const std::string listing = read_file("sizes.powder");
        EXPECT_NE(listing.find(std::string(c.sizes_line) + "\n"), std::string::npos) << listing;
        EXPECT_NE(listing.find(std::string(c.background_line) + "\n"), std::string::npos);
    }
}

// The listing of a supercell of platinum without displacements, through File > Open and Pattern
// Calculation: reflection (N h, N k, N l) of N x N x N cells has N^6 times the F^2 of (h, k, l)
// of the cell, past 10^9 for N = 6 and past 10^10 for N = 8, and every row still reads as its
// twelve numbers.
TEST_F(PowdrawWindow, SupercellListingKeepsEveryAmplitude) {
    const std::string head = "Title  Pt\nCell 3.9236 3.9236 3.9236 90 90 90\nSpgr F m -3 m\n"
                             "Jobtype   X-rays\nLambda 1.5405\nPattern 10.0 0.05 32.0\n"
                             "Reflist\n";
    // The site's share of the general position, 4 of 192: a full site.
    const std::string atom = "Atom Pt1 Pt 0.0 0.0 0.0 0.3 0.0208333\n";
    const std::string title = "LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
    // The rows of the listing's table, each split into its numbers, all of them whole.
    const auto table = [&](const std::string &listing) {
        std::vector<std::vector<double>> rows;
        std::istringstream in(read_file(listing));
        bool on = false;
        for (std::string l; std::getline(in, l);) {
            if (l.find(title) != std::string::npos)
                on = true;
            std::istringstream w(l);
            std::vector<std::string> words;
            for (std::string t; w >> t;)
                words.push_back(t);
            if (!on || words.empty() || !std::isdigit(static_cast<unsigned char>(l.back())) ||
                words[0] == "H" || l.find("Number") != std::string::npos)
                continue;
            EXPECT_EQ(words.size(), 12u) << l;
            std::vector<double> v;
            for (const std::string &t : words) {
                std::size_t used = 0;
                v.push_back(std::stod(t, &used));
                EXPECT_EQ(used, t.size()) << t << " in " << l;
            }
            rows.push_back(v);
        }
        return rows;
    };
    std::ofstream("cell.lkf") << head << atom;
    answer_path((fs::current_path() / "cell.lkf").string());
    command(pw::Cmd_Open);
    ASSERT_EQ(lkrn_powdraw::State.state, 0);
    calculate();
    std::map<std::array<int, 3>, double> cell;
    for (const auto &v : table("cell.powder")) {
        std::array<int, 3> h{std::abs(static_cast<int>(v[0])), std::abs(static_cast<int>(v[1])),
                             std::abs(static_cast<int>(v[2]))};
        std::sort(h.begin(), h.end());
        cell[h] = v[10];
    }
    ASSERT_EQ(cell.size(), 1u); // 1 1 1
    for (const int n : {6, 8}) {
        SCOPED_TRACE(n);
        const std::string name = "super" + std::to_string(n) + ".lkf";
        std::ofstream(name) << head << "Supcel " << n << " " << n << " " << n << " N\nRandomB 0.0\n"
                            << atom;
        answer_path((fs::current_path() / name).string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        calculate();
        ASSERT_TRUE(lkrn_powdraw::State.supercell);
        const auto rows = table("super" + std::to_string(n) + ".powder");
        EXPECT_EQ(static_cast<int>(rows.size()), lkrn_powdraw::Work.reflections.NRef);
        int multiples = 0;
        double largest = 0;
        for (const auto &v : rows) {
            std::array<int, 3> h{};
            bool multiple = true;
            for (int i = 0; i < 3; ++i) {
                const int x = static_cast<int>(v[static_cast<std::size_t>(i)]);
                multiple = multiple && x % n == 0;
                h[static_cast<std::size_t>(i)] = std::abs(x / n);
            }
            // |Fc|^2 is the square of the |Fc| column on every row.
            EXPECT_NEAR(v[10], v[6] * v[6], 1e-5 * v[10] + 1e-3)
                << v[0] << " " << v[1] << " " << v[2];
            if (!multiple)
                continue;
            std::sort(h.begin(), h.end());
            // The cell's absences (mixed indices of F m -3 m) stay absent.
            if (!cell.count(h)) {
                EXPECT_LT(v[6], 1.0) << v[0] << " " << v[1] << " " << v[2];
                continue;
            }
            EXPECT_NEAR(v[10], std::pow(n, 6) * cell[h], 1e-5 * v[10])
                << v[0] << " " << v[1] << " " << v[2];
            largest = std::max(largest, v[10]);
            ++multiples;
        }
        EXPECT_EQ(multiples, 4); // (N, N, N) and its images by the axes, Friedel pairs merged
        EXPECT_GT(largest, n == 6 ? 1e9 : 1e10);
    }
}

// A supercell of one cell without displacements is the structure itself in P 1: each image of a
// site holds the site's occupancy, so a shared site (La and Ca), a half-filled special position
// and a site split over two general positions give cctbx's |F|^2 of the structure as its CIF
// gives it, as full sites do.
TEST_F(PowdrawWindow, SupercellImagesKeepTheOccupancyOfTheirSite) {
    if (std::system("/usr/bin/python3 -c 'import iotbx.cif' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-cctbx is not installed (scripts/fixtures/install-references)";
    const std::string atoms_head = "loop_\n_atom_site_label\n_atom_site_type_symbol\n"
                                   "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                                   "_atom_site_occupancy\n_atom_site_U_iso_or_equiv\n";
    std::ofstream("half.cif")
        << "data_half\n_cell_length_a 2.84\n_cell_length_b 2.84\n"
           "_cell_length_c 10.8\n_cell_angle_alpha 90\n_cell_angle_beta 90\n"
           "_cell_angle_gamma 120\n_symmetry_space_group_name_H-M 'P 63/m m c'\n"
        << atoms_head
        << "Co1 Co 0 0 0 1.0 0.005\n"
           "O1 O 0.333333 0.666667 0.09 1.0 0.008\n"
           "Na1 Na 0 0 0.25 0.5 0.02\n";
    std::ofstream("split.cif")
        << "data_split\n_cell_length_a 5.1\n_cell_length_b 7.3\n"
           "_cell_length_c 8.2\n_cell_angle_alpha 90\n_cell_angle_beta 103\n"
           "_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\n"
        << atoms_head
        << "Fe1 Fe 0.12 0.23 0.34 1.0 0.006\n"
           "O1a O 0.31 0.08 0.45 0.6 0.01\n"
           "O1b O 0.33 0.11 0.43 0.4 0.01\n";
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "powdraw" / "LaCaMnO3.cif", "LaCaMnO3.cif");
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4x" / "PbSO4-Wyckoff.cif",
                  "PbSO4-Wyckoff.cif");
    const fs::path script = fs::path(LATKERN_TEST_DATA).parent_path().parent_path() /
                            "scripts/fixtures/powdraw_cif_f2_cctbx.py";
    for (const char *file : {"LaCaMnO3.cif", "half.cif", "split.cif", "PbSO4-Wyckoff.cif"}) {
        SCOPED_TRACE(file);
        answer_path((fs::current_path() / file).string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        w::WDialogPutCheckBox(pw::F_Supercell, 1);
        changed(pw::F_Supercell);
        for (int col = 1; col <= 3; ++col)
            w::WGridPutCellInteger(pw::F_Supercell_Grid, col, 1, 1);
        w::WDialogPutReal(pw::F_Distortion, 0.0f);
        w::WDialogPutCheckBox(pw::F_Save_Reflections, 1);
        changed(pw::F_Save_Reflections);
        const std::string code = fs::path(file).stem().string();
        ASSERT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", code + "_powdraw.dat"}));
        ASSERT_TRUE(lkrn_powdraw::State.supercell);
        const auto rows =
            listed_f2(code + ".powder", "LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
        ASSERT_GT(rows.size(), 100u);
        {
            std::ofstream h("hkl.txt");
            for (const auto &r : rows)
                h << r.hkl[0] << " " << r.hkl[1] << " " << r.hkl[2] << "\n";
        }
        const std::string cmd =
            "/usr/bin/python3 " + script.string() + " " + file + " < hkl.txt > ref.txt";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        std::ifstream ref("ref.txt");
        std::vector<double> f2;
        for (int h, k, l; ref >> h >> k >> l;)
            ref >> f2.emplace_back();
        ASSERT_EQ(f2.size(), rows.size());
        const double f2max = *std::max_element(f2.begin(), f2.end());
        int compared = 0;
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (f2[i] > 0.01 * f2max) {
                // The listing prints three decimals.
                EXPECT_NEAR(rows[i].f2, f2[i], 1e-4 * f2[i] + 0.0005)
                    << rows[i].hkl[0] << " " << rows[i].hkl[1] << " " << rows[i].hkl[2];
                ++compared;
            }
        EXPECT_GT(compared, 50);
    }
}

} // namespace

namespace {

// Each atom of a structure file as the library reads it: label and displacement kind, and
// its tensor (as betas, in the file's cell).
struct Read_Atom {
    std::string what;
    std::array<float, 6> u{};
};
std::vector<Read_Atom> atoms_read(const std::string &file) {
    lkrn_atoms::Cell_Type cell;
    lkrn_atoms::Space_Group_Type spg;
    lkrn_atoms::Atom_List_Type atoms;
    lkrn_structure_files::Read_Structure_File(file, cell, spg, atoms, "LKF");
    EXPECT_FALSE(lkrn_structure_files::ERR_Form) << lkrn_structure_files::ERR_Form_Mess;
    std::vector<Read_Atom> v;
    for (int i = 0; i < atoms.Natoms; ++i) {
        const auto &a = atoms.Atom[i];
        Read_Atom r{a.Label + " " + a.Thermal_Kind + " " + a.U_Kind, {}};
        if (a.Thermal_Kind == "aniso")
            std::copy(a.U.begin(), a.U.begin() + 6, r.u.begin());
        v.push_back(r);
    }
    return v;
}

void expect_same_atoms(const std::vector<Read_Atom> &got, const std::vector<Read_Atom> &want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].what, want[i].what);
        // The cell goes through its field and comes back to a unit of the seventh figure.
        for (std::size_t k = 0; k < 6; ++k)
            EXPECT_NEAR(got[i].u[k], want[i].u[k], 1e-6f * std::abs(want[i].u[k]) + 1e-9f)
                << want[i].what << " " << k;
    }
}

} // namespace

// A file written by hand or by another program, opened and saved or closed: what the form
// shows is written from the form, every other line as the file held it, and each atom's
// tensor line right after that atom's line.
TEST_F(PowdrawWindow, SaveAndCloseKeepTheLinesTheFormDoesNotShow) {
    const std::string text = "Title  Mixed displacements\n"
                             "! cell of the sample at 300 K\n"
                             "Cell   5.4300  7.2100  6.0200  90.00 103.50  90.00\n"
                             "Spgr   P 21/c\n"
                             "Lambda 1.54056\n"
                             "Atom  Ti1  Ti   0.10000  0.20000  0.30000  0.00000  1.00000\n"
                             "U_ij   0.0110  0.0120  0.0130  0.0010  0.0020  0.0030\n"
                             "Atom  O1   O    0.40000  0.10000  0.20000  0.60000  1.00000\n"
                             "Atom  O2   O    0.25000  0.35000  0.45000  0.00000  1.00000\n"
                             "Beta   0.00100 0.00200 0.00300 0.00010 0.00020 0.00030\n"
                             "Atom  Ba1  Ba   0.50000  0.00000  0.50000  0.00000  1.00000\n"
                             "B_ij   0.8000  0.9000  1.0000  0.0500  0.0600  0.0700\n"
                             "BVPARM Ti+4 O-2 1.815 0.37\n"
                             "DISTANCE 3.2\n";
    const std::vector<std::string> kept{"! cell of the sample at 300 K",
                                        "BVPARM Ti+4 O-2 1.815 0.37", "DISTANCE 3.2"};
    for (const int cmd : {pw::Cmd_Save, pw::Cmd_Close}) {
        SCOPED_TRACE(cmd == pw::Cmd_Save ? "Save" : "Close");
        { std::ofstream("hand.lkf") << text; }
        const std::vector<Read_Atom> before = atoms_read("hand.lkf");
        ASSERT_EQ(before.size(), 4u);
        answer_path((fs::current_path() / "hand.lkf").string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        command(cmd);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        expect_same_atoms(atoms_read("hand.lkf"), before);
        // A second Open and Save keeps each line once.
        answer_path((fs::current_path() / "hand.lkf").string());
        command(pw::Cmd_Open);
        command(pw::Cmd_Save);
        expect_same_atoms(atoms_read("hand.lkf"), before);
        std::vector<std::string> lines;
        std::istringstream saved(read_file("hand.lkf"));
        for (std::string l; std::getline(saved, l);)
            lines.push_back(l);
        for (const std::string &l : kept)
            EXPECT_EQ(std::count(lines.begin(), lines.end(), l), 1) << l;
        // Each tensor line right after its atom's line, as written.
        for (const auto &[atom_line, tensor] :
             {std::pair{"Atom Ti1", "U_ij   0.0110  0.0120  0.0130  0.0010  0.0020  0.0030"},
              std::pair{"Atom O2", "Beta   0.00100 0.00200 0.00300 0.00010 0.00020 0.00030"},
              std::pair{"Atom Ba1", "B_ij   0.8000  0.9000  1.0000  0.0500  0.0600  0.0700"}}) {
            const std::string atom = atom_line;
            const auto at = std::find_if(lines.begin(), lines.end(),
                                         [&](const std::string &l) { return l.starts_with(atom); });
            ASSERT_NE(at, lines.end()) << atom;
            ASSERT_NE(at + 1, lines.end()) << atom;
            EXPECT_EQ(*(at + 1), tensor);
        }
    }
}

// Open, Save As, Open the saved file and Save As again, on files of several structures and
// kinds (the shipped example, the test jobs, CIFs, hand files with refined cells, one with its
// own pattern name): the saved file reads as the file opened, it reads the same saved again,
// a third save is the second byte for byte (a cell of 5.43 crept to 5.430001 a float step a
// save), and typing one field moves only that field's line. The saved file names the pattern as
// the job did.
TEST_F(PowdrawWindow, ASavedJobSavedAgainIsTheSameFile) {
    const std::string hand = "Title  Hand cell of silicon\n"
                             "Cell   5.43 5.43 5.43 90 90 90\n"
                             "Spgr   F d -3 m\n"
                             "Lambda 1.54056\n"
                             "POWfile mine.dat\n"
                             "Atom Si Si 0.125 0.125 0.125 0.4 1\n";
    const std::string triclinic = "Title  Low symmetry, refined metric\n"
                                  "Cell   5.535441 7.673812 9.123457 81.37 77.912 63.05\n"
                                  "Spgr   P -1\n"
                                  "Atom C1 C 0.48775 0.29687768 -0.00784 0.2968777 0.5\n"
                                  "Atom N1 N 0.333333 0.666667 0.912345 1.23457 1\n";
    { std::ofstream("hand.txt") << hand; }
    { std::ofstream("triclinic.txt") << triclinic; }
    const fs::path data(LATKERN_TEST_DATA);
    const std::vector<fs::path> files{fs::path(lkrn_test_paths::examples_dir()) / "pbso4sa" /
                                          "pbso4sa.lkf",
                                      data / "powdraw" / "pbso4_neutron.lkf",
                                      data / "powdraw" / "rutile_xray_area.lkf",
                                      data / "powdraw" / "LaCaMnO3.cif",
                                      data / "ks_studio" / "rutile_AMCSD_0019092.cif",
                                      "hand.txt",
                                      "triclinic.txt"};
    const auto open = [&](const std::string &name) {
        answer_path((fs::current_path() / name).string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0) << name;
    };
    const auto save_as = [&](const std::string &name) {
        answer_path((fs::current_path() / name).string());
        command(pw::Cmd_Save_As);
        ASSERT_EQ(lkrn_powdraw::State.state, 0) << name;
    };
    // Cell and atoms as a job holds them; `exact` false allows the few float steps by which
    // a value computed from a CIF (a Biso of its Uiso) is first rounded into the file.
    const auto same_structure = [](const lkrn_powdraw::Powdraw_State &a,
                                   const lkrn_powdraw::Powdraw_State &b, bool exact) {
        const auto same = [exact](float x, float y) {
            if (exact)
                EXPECT_EQ(x, y);
            else
                EXPECT_FLOAT_EQ(x, y);
        };
        for (int k = 0; k < 3; ++k) {
            same(a.cell.cell[k], b.cell.cell[k]);
            same(a.cell.ang[k], b.cell.ang[k]);
        }
        ASSERT_EQ(a.atoms.Natoms, b.atoms.Natoms);
        for (int i = 0; i < a.atoms.Natoms; ++i) {
            SCOPED_TRACE(a.atoms.Atom[i].Label);
            for (int k = 0; k < 3; ++k)
                same(a.atoms.Atom[i].X[k], b.atoms.Atom[i].X[k]);
            same(a.atoms.Atom[i].Biso, b.atoms.Atom[i].Biso);
            same(a.atoms.Atom[i].Occ, b.atoms.Atom[i].Occ);
        }
        // The pattern each job writes.
        EXPECT_EQ(lkrn_powdraw::output_data_name(a.output_file, a.code),
                  lkrn_powdraw::output_data_name(b.output_file, b.code));
    };
    for (const fs::path &file : files) {
        SCOPED_TRACE(file.string());
        const std::string name =
            file.extension() == ".txt" ? file.stem().string() + ".lkf" : file.filename().string();
        fs::copy_file(file, name, fs::copy_options::overwrite_existing);
        open(name);
        const lkrn_powdraw::Powdraw_State first = lkrn_powdraw::State;
        save_as("once.lkf");
        open("once.lkf");
        const lkrn_powdraw::Powdraw_State again = lkrn_powdraw::State;
        same_structure(again, first, file.extension() != ".cif");
        save_as("twice.lkf");
        open("twice.lkf");
        same_structure(lkrn_powdraw::State, again, true);
        save_as("thrice.lkf");
        const std::string twice = read_file("twice.lkf");
        EXPECT_EQ(read_file("thrice.lkf"), twice);
        // Saved again under the name of Save As, unchanged.
        command(pw::Cmd_Save);
        EXPECT_EQ(read_file("thrice.lkf"), twice);
        // One field typed: its line alone moves.
        open("twice.lkf");
        w::WDialogPutString(pw::F_Lambda, "0.7093");
        changed(pw::F_Lambda);
        save_as("typed.lkf");
        std::istringstream a(twice), b(read_file("typed.lkf"));
        std::string la, lb;
        while (std::getline(a, la) && std::getline(b, lb))
            EXPECT_EQ(lb, la.starts_with("Lambda") ? "Lambda      0.70930" : la);
        EXPECT_FALSE(std::getline(a, la) || std::getline(b, lb));
    }
    // The hand file: its cell in the layout's four decimals, its pattern name kept.
    open("hand.lkf");
    save_as("once.lkf");
    const std::string once = read_file("once.lkf");
    EXPECT_NE(once.find("\nCell     5.4300    5.4300    5.4300     90.00     90.00     90.00\n"),
              std::string::npos)
        << once;
    EXPECT_NE(once.find("\nPOWfile mine.dat\n"), std::string::npos) << once;
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "mine.dat"}));
    open("triclinic.lkf");
    w::WDialogPutString(pw::F_Output, "low");
    changed(pw::F_Output);
    command(pw::Cmd_Save);
    open("triclinic.lkf");
    EXPECT_EQ(lkrn_powdraw::State.output_file, "low.dat");
    // The name the file's own name gives is not written, and follows the file; Save As keeps
    // the job's pattern name, in the file too.
    { std::ofstream("plain.lkf") << triclinic; }
    open("plain.lkf");
    command(pw::Cmd_Save);
    EXPECT_EQ(read_file("plain.lkf").find("POWfile"), std::string::npos);
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "plain_powdraw.dat"}));
    save_as("moved.lkf");
    EXPECT_NE(read_file("moved.lkf").find("\nPOWfile plain_powdraw.dat\n"), std::string::npos);
    open("moved.lkf");
    EXPECT_EQ(calculate(), (std::vector<std::string>{"curvista-2006", "plain_powdraw.dat"}));
}

// The cell and the atoms are shown in the figures the file gave, not with the float steps the
// structure reader's digit-by-digit sums hold for them (5.3980 was shown as 5.3980002, 0.1882
// as 0.18820001), and reading the form back holds what opening the file held, on the shipped
// example, a test job and a hand triclinic file.
TEST_F(PowdrawWindow, TheFormShowsTheFileFiguresAndHoldsTheFileValues) {
    {
        std::ofstream("triclinic.lkf") << "Title  Low symmetry\n"
                                          "Cell   5.535441 7.673812 9.123457 81.37 77.912 63.05\n"
                                          "Spgr   P -1\n"
                                          "Atom C1 C 0.48775 0.2968777 -0.00784 0.2968777 0.5\n";
    }
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "powdraw" / "pbso4_xray.lkf", "pbso4_xray.lkf");
    fs::copy_file(fs::path(lkrn_test_paths::examples_dir()) / "pbso4sa" / "pbso4sa.lkf",
                  "pbso4sa.lkf");
    for (const char *name : {"pbso4_xray.lkf", "pbso4sa.lkf", "triclinic.lkf"}) {
        SCOPED_TRACE(name);
        const std::string text = read_file(name);
        answer_path((fs::current_path() / name).string());
        command(pw::Cmd_Open);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        const lkrn_powdraw::Powdraw_State opened = lkrn_powdraw::State;
        const auto cell = numbers_of(text, "Cell");
        ASSERT_EQ(cell.size(), 6u);
        for (int i = 0; i < 6; ++i) {
            std::string shown;
            w::WGridGetCellString(pw::F_Cell, i + 1, 1, shown);
            EXPECT_EQ(std::stof(shown), cell[static_cast<std::size_t>(i)]) << shown;
        }
        // The first atom's x, y, z and B, as the file wrote them.
        std::istringstream atom(text.substr(text.find("Atom")));
        std::string key, label, species;
        atom >> key >> label >> species;
        for (int col = 3; col <= 6; ++col) {
            float given = 0;
            atom >> given;
            std::string shown;
            w::WGridGetCellString(pw::F_Atoms, col, 1, shown);
            EXPECT_EQ(std::stof(shown), given) << shown;
        }
        answer_path((fs::current_path() / "saved.lkf").string());
        command(pw::Cmd_Save_As);
        ASSERT_EQ(lkrn_powdraw::State.state, 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(lkrn_powdraw::State.cell.cell[k], opened.cell.cell[k]);
            EXPECT_EQ(lkrn_powdraw::State.cell.ang[k], opened.cell.ang[k]);
            EXPECT_EQ(lkrn_powdraw::State.atoms.Atom[0].X[k], opened.atoms.Atom[0].X[k]);
        }
        EXPECT_EQ(lkrn_powdraw::State.atoms.Atom[0].Biso, opened.atoms.Atom[0].Biso);
    }
}

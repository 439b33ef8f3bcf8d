// gorbisect's form and shell driven through the kit's seam: the checks before a run, the run
// of orbisect (a stub on PATH) and the view of its listing, and New after a file.
#include <QApplication>
#include <QTableWidget>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui-kit/winteracter.h"
#include "library/runtime/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"
#include "tools/gorbisect/smb_file.h"
#include "tools/gorbisect/window/gorbisect.h"

namespace {

namespace fs = std::filesystem;
namespace gb = lkrn_gorbisect;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

void write_file(const fs::path &p, const std::string &text) {
    std::ofstream(p) << text;
}

class Irreps_Test : public lkrn_test_support::Kit_Test {
protected:
    fs::path dir, back;
    std::string old_path;
    void SetUp() override {
        Kit_Test::SetUp();
        back = fs::current_path();
        dir = scratch("dir");
        fs::create_directories(dir / "bin");
        fs::current_path(dir);
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        const auto stub = dir / "bin" / "orbisect";
        write_file(stub, "#!/bin/sh\necho \"$0 $*\" >> " + (dir / "started").string() +
                             "\necho \"listing of $1\" > \"$1.obr\"\nexit 0\n");
        fs::permissions(stub, fs::perms::owner_all);
        qputenv("PATH", QByteArray::fromStdString(((dir / "bin").string() + ":" + old_path)));
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                if (r.kind == kit::Ask_Kind::Process)
                    return kit::start_program(r);
                if (answers.empty())
                    return std::nullopt;
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        // The window as the program opens it without a file.
        gb::Smb_Data = {};
        gb::Open_Irreps_Window();
        gb::Open_Smb_File();
    }
    void TearDown() override {
        qputenv("PATH", old_path.c_str());
        fs::current_path(back);
        Kit_Test::TearDown();
    }
    // Looked for again until it shows: the run of orbisect waits in an event loop of its own,
    // where a single early look, on a loaded machine, finds nothing yet to close.
    QTimer editor_closer;
    void close_editor_later() {
        QObject::connect(&editor_closer, &QTimer::timeout, &editor_closer, [this] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (top->isVisible() && top->windowTitle() == "Orbisect Text Editor") {
                    top->close();
                    editor_closer.stop();
                }
        });
        editor_closer.start(50);
    }
    void fill_job(int atoms) {
        w::WDialogSelect(gb::Form_Dialog);
        w::WDialogPutString(gb::F_Code, "fe");
        w::WDialogPutString(gb::F_Space_Group, "P 21/c");
        w::WGridPutCellString(gb::F_Kvec_Grid, 1, 1, "0.5");
        w::WDialogPutString(gb::F_Zone_Label, "X");
        w::WDialogPutInteger(gb::F_Atom_Count, atoms);
        gb::Atom_Count_Changed(gb::F_Atom_Count);
        for (int i = 1; i <= atoms; ++i) {
            w::WGridPutCellString(gb::F_Atoms_Grid, 1, i, "Fe" + std::to_string(i));
            for (int c = 2; c <= 4; ++c)
                w::WGridPutCellString(gb::F_Atoms_Grid, c, i, "0.25");
        }
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> t;
        for (const auto &r : asked())
            if (r.kind != kit::Ask_Kind::Process)
                t.push_back(r.text);
        return t;
    }
};

TEST_F(Irreps_Test, RunWithAnEmptyCodeShowsOnlyTheFailedChecks) {
    answer(1);
    answer(1);
    answer(1);
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Run));
    EXPECT_EQ(box_texts(), (std::vector<std::string>{
                               "Codefil isn't defined, please enter a code for files!",
                               "Space Group isn't defined", "Brillouin zone isn't defined"}));
    EXPECT_FALSE(fs::exists(dir / "started"));
    for (const auto &r : asked())
        EXPECT_NE(r.kind, kit::Ask_Kind::Process);
    EXPECT_EQ(gb::Smb_Data.status, -1);
}

// A new window holds a zero k-vector that the user edits: a job saves without opening a file.
TEST_F(Irreps_Test, NewWindowSavesAJobWithItsKVector) {
    std::string k;
    w::WDialogSelect(gb::Form_Dialog);
    w::WGridGetCellString(gb::F_Kvec_Grid, 3, 1, k);
    EXPECT_EQ(k, "  0.00000");
    fill_job(1);
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists("fe.smb"));
    EXPECT_FLOAT_EQ(gb::Smb_Data.kvec[0], 0.5f);
    EXPECT_FLOAT_EQ(gb::Smb_Data.kvec[1], 0.0f);
}

// The k-vector's cells are headed by their components, as the atoms' by their coordinates.
TEST_F(Irreps_Test, KVectorColumnsAreLabelled) {
    QTableWidget *grid = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *g = top->findChild<QTableWidget *>(QString::number(gb::F_Kvec_Grid)))
            grid = g;
    ASSERT_TRUE(grid);
    ASSERT_EQ(grid->columnCount(), 3);
    QStringList heads;
    for (int c = 0; c < 3; ++c)
        heads << grid->horizontalHeaderItem(c)->text();
    EXPECT_EQ(heads, (QStringList{"kx", "ky", "kz"}));
}

// With $KESTRAND unset, the full irreps' data file is looked for where the other programs
// look ($HOME/.kss first), never as /PIR_data.txt; found there, the job takes its block.
TEST_F(Irreps_Test, WithoutASuiteFolderPirDataIsLookedForWhereTheSuiteKeepsIt) {
    const char *k = std::getenv("KESTRAND");
    const std::string saved_k = k ? k : "", saved_h = std::getenv("HOME");
    qunsetenv("KESTRAND");
    qputenv("HOME", dir.c_str());
    gb::Smb_Data = {};
    gb::Open_Irreps_Window();
    fill_job(1);
    w::WDialogPutCheckBox(gb::F_Full_Pir, 1);
    answer(1);
    answer(1);
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
    const std::vector<std::string> boxes = box_texts();
    ASSERT_FALSE(boxes.empty());
    const std::string home_file = (dir / ".kss" / "PIR_data.txt").string();
    EXPECT_NE(boxes.front().find(home_file), std::string::npos) << boxes.front();
    for (const std::string &b : boxes)
        EXPECT_EQ(b.find(" /PIR_data.txt"), std::string::npos) << b;
    fs::create_directories(dir / ".kss");
    fs::copy_file(std::string(LATKERN_TEST_DATA) + "/gorbisect/PIR_data.txt", home_file);
    const std::size_t before = box_texts().size();
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
    EXPECT_EQ(box_texts().size(), before);
    if (k)
        qputenv("KESTRAND", saved_k.c_str());
    qputenv("HOME", saved_h.c_str());
}

TEST_F(Irreps_Test, AnEmptyAtomCellFailsTheCheck) {
    fill_job(3);
    w::WGridPutCellString(gb::F_Atoms_Grid, 2, 2, "");
    answer(1);
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
    EXPECT_EQ(box_texts(),
              std::vector<std::string>{"Maybe some cells on Atoms informations aren't defined"});
    EXPECT_FALSE(fs::exists("fe.smb"));
    // An empty k-vector cell is an error of its own.
    fill_job(0);
    w::WGridPutCellString(gb::F_Kvec_Grid, 2, 1, "");
    answer(1);
    gb::Check_Smb_Fields();
    EXPECT_EQ(box_texts().back(), "K-Vector isn't defined");
}

TEST_F(Irreps_Test, RunSavesStartsOrbisectAndShowsTheListing) {
    fill_job(2);
    close_editor_later();
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Run));
    EXPECT_TRUE(box_texts().empty());
    EXPECT_EQ(lines_of("fe.smb"), (std::vector<std::string>{
                                      "TITLE ", "SPGR  P 21/c", "KVEC   0.5000  0.0000  0.0000 X ",
                                      "BASIR", "ATOM Fe1  Fe1   0.25000  0.25000  0.25000",
                                      "ATOM Fe2  Fe2   0.25000  0.25000  0.25000"}));
    const auto started = lines_of(dir / "started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].ends_with("orbisect fe")) << started[0];
    bool ran = false, shown = false;
    for (const auto &r : asked()) {
        if (r.kind == kit::Ask_Kind::Process) {
            EXPECT_EQ(r.arguments, (std::vector<std::string>{"orbisect", "fe"}));
            EXPECT_TRUE(r.wait);
            ran = true;
        }
    }
    EXPECT_TRUE(ran);
    // The editor window showed the listing the run wrote.
    for (QWidget *top : QApplication::topLevelWidgets())
        shown = shown || top->windowTitle() == "Orbisect Text Editor";
    EXPECT_TRUE(shown);
}

// A code longer than 80 characters (the field takes 150) is saved, run and shown whole:
// orbisect was started on the code cut at 80, which names another job.
TEST_F(Irreps_Test, ALongCodeIsSavedRunAndShownWhole) {
    fill_job(1);
    const std::string code(120, 'c');
    w::WDialogSelect(gb::Form_Dialog);
    w::WDialogPutString(gb::F_Code, code);
    close_editor_later();
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Run));
    EXPECT_TRUE(box_texts().empty());
    EXPECT_TRUE(fs::exists(code + ".smb"));
    const auto started = lines_of(dir / "started");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].ends_with("orbisect " + code)) << started[0];
    EXPECT_TRUE(fs::exists(code + ".obr"));
    bool shown = false;
    for (QWidget *top : QApplication::topLevelWidgets())
        shown = shown || top->windowTitle() == "Orbisect Text Editor";
    EXPECT_TRUE(shown);
}

TEST_F(Irreps_Test, NewAfterAFileKeepsTheFullPirAndSublatticeBoxes) {
    write_file("old.smb", "TITLE old\nSPGR P 1\nFULL_GROUP_IR   2  1\nKVEC 0 0 0 GM\nBASIR\n"
                          "SUBL Fe 1\nAt   0.1 0.2 0.3\n");
    gb::Smb_Data.file_name = "old";
    gb::Open_Smb_File();
    w::WDialogSelect(gb::Form_Dialog);
    std::string title;
    w::WDialogGetString(gb::F_Title, title);
    EXPECT_EQ(title, "old");
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_New));
    int full = 0, subl = 0;
    w::WDialogGetCheckBox(gb::F_Full_Pir, full);
    w::WDialogGetCheckBox(gb::F_Sublattices, subl);
    EXPECT_EQ(full, 1);
    EXPECT_EQ(subl, 1);
    w::WDialogGetString(gb::F_Title, title);
    EXPECT_EQ(title, "");
    EXPECT_EQ(w::WGridInfoRows(gb::F_Atoms_Grid), 3);
}

// An Open of an empty file or of a file of another kind is refused with its reason, and a
// cancelled one says nothing: the job loaded before, its names and the folder stay.
TEST_F(Irreps_Test, OpenOfAFileThatIsNoJobKeepsTheJobLoaded) {
    write_file("old.smb", "TITLE old\nSPGR P 1\nKVEC 0 0 0 GM\nATOM Fe1 Fe 0.1 0.2 0.3\n");
    kit::Kit_Answer pick;
    pick.path = (dir / "old.smb").string();
    answers.push_back(pick);
    ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Open));
    const fs::path other = dir / "other";
    fs::create_directories(other);
    write_file(other / "empty.smb", "");
    write_file(other / "notes.smb", "Notes on the sample\nmeasured in May\n");
    for (const char *bad : {"empty", "notes", ""}) {
        SCOPED_TRACE(bad);
        kit::Kit_Answer a;
        if (*bad) {
            a.path = (other / (std::string(bad) + ".smb")).string();
            answers.push_back(a);
            answers.push_back(kit::Kit_Answer{}); // the error box
        } else {
            a.cancelled = true;
            answers.push_back(a);
        }
        const auto boxes = box_texts().size();
        ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Open));
        EXPECT_TRUE(answers.empty());
        if (*bad) {
            ASSERT_EQ(box_texts().size(), boxes + 2);
            EXPECT_EQ(box_texts().back(), "The file " + (other / bad).string() +
                                              ".smb holds no Orbisect job: none of its lines is "
                                              "a TITL, SPGR, KVEC, BASI, ATOM or SUBL line");
        }
        std::string title, code;
        w::WDialogSelect(gb::Form_Dialog);
        w::WDialogGetString(gb::F_Title, title);
        w::WDialogGetString(gb::F_Code, code);
        EXPECT_EQ(title, "old");
        EXPECT_EQ(code, "old");
        EXPECT_EQ(gb::Smb_Data.code, "old");
        EXPECT_EQ(gb::Smb_Data.natoms, 1);
        EXPECT_EQ(fs::current_path(), dir);
    }
}

TEST_F(Irreps_Test, AtomCounterSizesAndLabelsTheGrid) {
    w::WDialogSelect(gb::Form_Dialog);
    w::WDialogPutInteger(gb::F_Atom_Count, 5);
    gb::Atom_Count_Changed(gb::F_Atom_Count);
    EXPECT_EQ(w::WGridInfoRows(gb::F_Atoms_Grid), 5);
    w::WDialogPutInteger(gb::F_Atom_Count, 0);
    gb::Atom_Count_Changed(gb::F_Atom_Count);
    EXPECT_EQ(w::WGridInfoRows(gb::F_Atoms_Grid), 3);
}

// The program's loop: a change of the atom count sizes the grid, a push of Browse asks for the
// working folder, and Exit ends the program with status 0.
TEST_F(Irreps_Test, TheProgramTakesFieldChangesAndButtonsUntilExit) {
    kit::Kit_Answer cancelled;
    cancelled.cancelled = true;
    answers.push_back(cancelled);
    int rows = 0;
    later(
        [&] {
            w::WDialogSelect(gb::Form_Dialog);
            w::WDialogPutInteger(gb::F_Atom_Count, 5);
            w::Win_Message m;
            m.win = gb::Form_Dialog;
            m.value1 = m.value2 = gb::F_Atom_Count;
            w::WMessagePost(w::FieldChanged, m);
            m.value1 = gb::F_Browse;
            w::WMessagePost(w::PushButton, m);
            later(
                [&] {
                    rows = w::WGridInfoRows(gb::F_Atoms_Grid);
                    w::Win_Message exit;
                    exit.value1 = gb::Cmd_Exit;
                    w::WMessagePost(w::MenuSelect, exit);
                },
                20);
        },
        50);
    EXPECT_EQ(gb::gorbisect_main(), 0);
    EXPECT_EQ(rows, 5);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].kind, kit::Ask_Kind::Select_Folder);
    EXPECT_EQ(asked()[0].title, "Select Working Directory");
}

std::string text_of(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A job written by hand as orbisect reads it opens with every field filled and, saved, gives
// orbisect's own listing of the hand-written file: a KVEC line without a zone label, an atom
// with a Biso after its coordinates, values of more digits than the grids' five decimals, the
// vector kind of a BASIR line as orbisect takes it.
// A line the job cannot take is named with its file and line number.
TEST_F(Irreps_Test, AHandWrittenJobOpensWholeAndRunsAsWritten) {
    fs::remove(dir / "bin" / "orbisect");
    fs::create_symlink(lkrn_test_paths::program("orbisect"), dir / "bin" / "orbisect");
    struct Case {
        const char *what, *text;
        std::array<float, 3> k;
        int atoms;
        const char *told;
    };
    for (const Case c : {
             Case{"a k-vector without a label",
                  "TITLE MnO\nSPGR F m -3 m\nKVEC 0.5 0.5 0.5\nBASIR AXIAL\n"
                  "ATOM Mn1 Mn 0 0 0\n",
                  {0.5f, 0.5f, 0.5f},
                  1,
                  ""},
             Case{"atoms with a Biso",
                  "TITLE hexagonal\nSPGR P 6/m m m\nKVEC 0.333333 0.333333 0 K\nBASIR\n"
                  "ATOM Fe1 Fe 0.333333 0.666667 0.5 0.45\nATOM O1 O 0 0 0 0.5 1.0\n",
                  {0.333333f, 0.333333f, 0},
                  2,
                  ""},
             Case{"an incommensurate k and long coordinates",
                  "TITLE ortho\nSPGR P n m a\nKVEC 0.12345 0 0 SM\nBASIR\n"
                  "ATOM Mn1 Mn 0.123456 0.25 0.987654\n",
                  {0.12345f, 0, 0},
                  1,
                  ""},
             // orbisect takes the vector kind from a BASIR line, AXI anywhere in it.
             Case{"an axial basis asked for by AXI",
                  "TITLE MnO\nSPGR F m -3 m\nKVEC 0.5 0.5 0.5 L\nBASIR AXI\n"
                  "ATOM Mn1 Mn 0 0 0\n",
                  {0.5f, 0.5f, 0.5f},
                  1,
                  ""},
             Case{"a BASIS line, which is no BASIR line",
                  "TITLE MnO\nSPGR F m -3 m\nKVEC 0.5 0.5 0.5 L\nBASIS AXIAL\n"
                  "ATOM Mn1 Mn 0 0 0\n",
                  {0.5f, 0.5f, 0.5f},
                  1,
                  ""},
             // orbisect tells sites apart by five characters of their labels and names.
             Case{"atom labels of five characters",
                  "TITLE ortho\nSPGR P n m a\nKVEC 0 0 0 GM\nBASIR\n"
                  "ATOM Mn12a Mn 0.1 0.25 0.9\nATOM Mn12b Mn 0.3 0.25 0.4\n",
                  {0, 0, 0},
                  2,
                  ""},
             Case{"a sublattice name of five characters",
                  "TITLE ortho\nSPGR P n m a\nKVEC 0 0 0 GM\nBASIR\n"
                  "SUBL Mn12a 2\nAt   0.1 0.25 0.9\nAt   0.9 0.75 0.1\n",
                  {0, 0, 0},
                  2,
                  ""},
             Case{"a coordinate that is no number",
                  "TITLE ortho\nSPGR P n m a\nKVEC 0 0 0 GM\nBASIR\n"
                  "ATOM Mn1 Mn 0.1 0.25 0.9\nATOM Mn2 Mn 1/2 0.25 0.9\n",
                  {0, 0, 0},
                  1,
                  "line 6: the atom Mn2 needs three coordinates (ATOM Mn2 Mn 1/2 0.25 0.9); "
                  "the line is left out"},
         }) {
        SCOPED_TRACE(c.what);
        for (const char *sub : {"hand", "saved"})
            fs::create_directories(dir / sub);
        write_file(dir / "hand" / "job.smb", c.text);
        const std::vector<std::string> args{lkrn_test_paths::program("orbisect"), "job"};
        if (!*c.told) {
            const auto p = lkrn_runtime::run_process(args, (dir / "hand" / "run.log").string(),
                                                     true, (dir / "hand").string());
            ASSERT_EQ(p.exit_status, 0) << text_of(dir / "hand" / "run.log");
        }
        kit::Kit_Answer pick;
        pick.path = (dir / "hand" / "job.smb").string();
        answers.push_back(pick);
        if (*c.told)
            answers.push_back(kit::Kit_Answer{}); // the error box
        const auto boxes = box_texts().size();
        ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Open));
        EXPECT_TRUE(answers.empty());
        if (*c.told) {
            ASSERT_GT(box_texts().size(), boxes);
            EXPECT_EQ(box_texts().back(),
                      "The file " + (dir / "hand" / "job").string() + ".smb, " + c.told);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(gb::Smb_Data.kvec[static_cast<std::size_t>(i)],
                        c.k[static_cast<std::size_t>(i)], 1e-6);
        EXPECT_EQ(gb::Smb_Data.natoms, c.atoms);
        if (*c.told)
            continue;
        // The form asks for a zone label before it saves: the user gives one.
        w::WDialogSelect(gb::Form_Dialog);
        std::string label;
        w::WDialogGetString(gb::F_Zone_Label, label);
        if (label.empty())
            w::WDialogPutString(gb::F_Zone_Label, "T");
        // Save writes the job over the file opened, in its folder.
        ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
        EXPECT_NE(text_of(dir / "hand" / "job.smb"), c.text);
        fs::copy_file(dir / "hand" / "job.smb", dir / "saved" / "job.smb",
                      fs::copy_options::overwrite_existing);
        fs::copy_file(dir / "hand" / "job.obr", dir / "hand.obr",
                      fs::copy_options::overwrite_existing);
        const auto p = lkrn_runtime::run_process(args, (dir / "saved" / "run.log").string(), true,
                                                 (dir / "saved").string());
        ASSERT_EQ(p.exit_status, 0) << text_of(dir / "saved" / "run.log");
        // The listings past their copies of the input lines and the zone label, word by word;
        // numbers to a unit of the sixth figure (a float read from other digits).
        const auto words = [](const std::string &t) {
            std::vector<std::string> v;
            std::istringstream in(t.substr(std::min(t.size(), t.find("Propagation vector"))));
            for (std::string l; std::getline(in, l);)
                // A saved job always has its BASIR line: no warning of a missing one.
                if (l.find("BZ-point labelled as") == std::string::npos &&
                    l.find("Warning no BASIR keyword given") == std::string::npos) {
                    std::istringstream ws(l);
                    for (std::string w; ws >> w;)
                        v.push_back(w);
                }
            return v;
        };
        const auto hand = words(text_of(dir / "hand.obr")),
                   saved = words(text_of(dir / "saved" / "job.obr"));
        ASSERT_GT(hand.size(), 100u);
        ASSERT_EQ(saved.size(), hand.size());
        for (std::size_t i = 0; i < hand.size(); ++i) {
            char *end_h = nullptr, *end_s = nullptr;
            const double h = std::strtod(hand[i].c_str(), &end_h),
                         v = std::strtod(saved[i].c_str(), &end_s);
            // orbisect labels a line without one by its last two characters.
            if (hand[i] == ".5" && saved[i] == "T")
                continue;
            if (*end_h == '\0' && *end_s == '\0' && end_h != hand[i].c_str())
                EXPECT_NEAR(v, h, 2e-6 * std::max(1.0, std::abs(h))) << i << " " << hand[i];
            else
                EXPECT_EQ(saved[i], hand[i]) << i;
        }
    }
}

// A sublattice count written with an exponent opens as the number it is, all its positions
// with it, and the job saved from them is one that orbisect runs.
TEST_F(Irreps_Test, ASublatticeCountWithAnExponentOpensAllItsPositions) {
    for (const char *count : {"0.2E1", "2E0", "2"}) {
        SCOPED_TRACE(count);
        fs::create_directories(dir / "hand");
        write_file(dir / "hand" / "job.smb",
                   std::string("TITLE Fe\nSPGR P 21/c\nKVEC 0.5 0 0.5 X\nBASIR AXIAL\nSUBL Fe ") +
                       count + "\nAt   0.125 0.25 0.0\nAt  -0.125 0.75 0.5\n");
        kit::Kit_Answer pick;
        pick.path = (dir / "hand" / "job.smb").string();
        answers.push_back(pick);
        const auto boxes = box_texts().size();
        ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Open));
        EXPECT_TRUE(answers.empty());
        // The file dialog alone: no error box.
        EXPECT_EQ(box_texts().size(), boxes + 1) << box_texts().back();
        ASSERT_EQ(gb::Smb_Data.natoms, 2);
        EXPECT_EQ(gb::Smb_Data.atoms[1].label, "Fe_2");
        EXPECT_EQ(gb::Smb_Data.atoms[1].x, (std::array<float, 3>{-0.125f, 0.75f, 0.5f}));
        ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
        const auto saved = lines_of(dir / "hand" / "job.smb");
        EXPECT_NE(std::find(saved.begin(), saved.end(), "SUBL Fe       2"), saved.end());
        const std::vector<std::string> args{lkrn_test_paths::program("orbisect"), "job"};
        const auto p = lkrn_runtime::run_process(args, (dir / "hand" / "run.log").string(), true,
                                                 (dir / "hand").string());
        ASSERT_EQ(p.exit_status, 0) << text_of(dir / "hand" / "run.log");
        const std::string obr = text_of(dir / "hand" / "job.obr");
        EXPECT_NE(obr.find("Fe_2"), std::string::npos) << obr;
        EXPECT_EQ(obr.find("ERROR"), std::string::npos) << obr;
    }
}

} // namespace

// A job named on the command line is opened into the record as the program starts it; a
// file without a BASIR line is a job of polar vectors over the positions given, as orbisect
// reads it, and its save says so.
TEST_F(Irreps_Test, AJobOpenedAtStartWithoutBasirIsOfPolarVectors) {
    struct Case {
        const char *what, *basis;
        int polar, cell;
        const char *saved;
    };
    for (const Case c : {Case{"no BASIR line", "", 1, 0, "BASIR"},
                         Case{"BASIR AXIAL", "BASIR AXIAL\n", 0, 0, "BASIR AXIAL"},
                         Case{"BASIR CEL", "BASIR CEL\n", 1, 1, "BASIR CEL"}}) {
        SCOPED_TRACE(c.what);
        write_file(dir / "job.smb", std::string("TITLE MnO\nSPGR F m -3 m\nKVEC 0.5 0.5 0.5 L\n") +
                                        c.basis + "ATOM Mn1 Mn 0 0 0\n");
        // The record as the program starts, then the name its argument gives.
        gb::Smb_Data = {};
        gb::Split_Smb_Name((dir / "job.smb").string(), true, gb::Smb_Data.file_name,
                           gb::Smb_Data.code);
        ASSERT_TRUE(gb::Open_Smb_File());
        EXPECT_EQ(gb::Smb_Data.polar, c.polar);
        EXPECT_EQ(gb::Smb_Data.cell, c.cell);
        ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Save));
        const auto saved = lines_of(dir / "job.smb");
        EXPECT_NE(std::find(saved.begin(), saved.end(), c.saved), saved.end());
    }
}

// The file name is cut at a point of its last component, the first one for the command
// line, the last one for the dialogs: the points of its folders are no extension's.
TEST_F(Irreps_Test, NamesCutAtAPointOfTheirLastComponent) {
    struct Case {
        const char *name;
        bool first;
        const char *file, *code;
    };
    for (const Case c :
         {Case{"dir/a.b.smb", true, "dir/a", "a"}, Case{"dir/a.b.smb", false, "dir/a.b", "a.b"},
          Case{"/x/run.1/a.smb", true, "/x/run.1/a", "a"}, Case{"../a.smb", true, "../a", "a"},
          Case{"./a.smb", true, "./a", "a"}, Case{"run.1/a.b.smb", true, "run.1/a", "a"},
          Case{"run.1/a.symmetry", false, "run.1/a", "a"},
          Case{"run.1/a", false, "run.1/a", "a"}}) {
        SCOPED_TRACE(c.name);
        gb::Smb_Data = {};
        std::string file, code;
        gb::Split_Smb_Name(c.name, c.first, file, code);
        EXPECT_EQ(file, c.file);
        EXPECT_EQ(code, c.code);
    }
}

// A run that does not end well is told as such, with orbisect's own reason, and the listing
// an earlier run left beside the job is not shown as its result: the real orbisect on a group
// it cannot build, then on a job whose program is not there; the LaMnO3 example's job runs.
TEST_F(Irreps_Test, ARunThatStopsShowsWhyAndNotAnEarlierListing) {
    struct Case {
        const char *what, *group, *program;
        bool listed;
        const char *told, *reason;
    };
    for (const Case c : {
             Case{"a group orbisect cannot build", "X q z", "orbisect", false,
                  "Orbisect stopped on the job fe:", "Space group: X q z not determined"},
             Case{"no program", "P n m a", "", false, "The program orbisect could not be started",
                  ""},
             Case{"a sound job", "P n m a", "orbisect", true, "", ""},
         }) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "bin" / "orbisect");
        if (*c.program)
            fs::create_symlink(ORBISECT_PATH, dir / "bin" / "orbisect");
        write_file("fe.obr", "listing of an earlier run\n");
        fill_job(1);
        w::WDialogPutString(gb::F_Space_Group, c.group);
        const std::size_t before = asked().size();
        bool shown = false;
        {
            lkrn_test_support::Window_Closer closer("Orbisect Text Editor");
            if (!c.listed)
                answer(1);
            ASSERT_TRUE(gb::Irreps_Command(gb::Cmd_Run));
            shown = closer.shown();
        }
        EXPECT_EQ(shown, c.listed);
        std::vector<std::string> texts;
        for (std::size_t i = before; i < asked().size(); ++i)
            if (asked()[i].kind != kit::Ask_Kind::Process)
                texts.push_back(asked()[i].text);
        if (c.listed) {
            EXPECT_TRUE(texts.empty()) << texts.front();
            EXPECT_NE(lines_of("fe.obr").front(), "listing of an earlier run");
            continue;
        }
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_TRUE(texts[0].starts_with(c.told)) << texts[0];
        EXPECT_NE(texts[0].find(c.reason), std::string::npos) << texts[0];
        // What the program said was kept only for the box.
        for (const fs::path &folder : {dir, fs::temp_directory_path()})
            for (const auto &e : fs::directory_iterator(folder))
                EXPECT_FALSE(e.path().filename().string().starts_with(".latkern_run")) << e.path();
    }
}

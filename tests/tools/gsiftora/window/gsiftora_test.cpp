// gsiftora's form and shell through the kit's seam: names, Run with a stub siftora, Save of
// an untouched job, the k-vector and domain reactions, Print and the write failure.
#include <QApplication>
#include <QTableWidget>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gui-kit/winteracter.h"
#include "library/runtime/files.h"
#include "library/runtime/process.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_paths.h"
#include "tools/gsiftora/red_job.h"
#include "tools/gsiftora/window/gsiftora.h"

namespace {

namespace fs = std::filesystem;
namespace gsif = lkrn_gsiftora;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

// A file that cannot be opened gives an empty vector, the same as an empty file, so tests check
// the size before they index into the result. Line ends are dropped; blanks at the end of a line
// are kept.
std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// Gives each test a scratch folder as the current folder, a stub siftora found first on PATH, and
// a script that answers the kit's requests from the `answers` queue. Relative names in the tests,
// such as "nacl.red", therefore mean files in `dir` until something moves the current folder.
class Form_Test : public lkrn_test_support::Kit_Test {
protected:
    fs::path dir, back;
    std::string old_path;
    void SetUp() override {
        Kit_Test::SetUp();
        // Read before the current folder changes below; TearDown returns to it.
        back = fs::current_path();
        dir = scratch("dir");
        fs::create_directories(dir / "bin");
        fs::current_path(dir);
        // getenv gives null for a variable that is not set, and a std::string must not be built
        // from null, so that case is stored as an empty text.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        const auto stub = dir / "bin" / "siftora";
        // The stub appends its own path and arguments to `started`, one line a run, and writes
        // "<first argument>.out" in the folder it runs in. For the job "job" it leaves the line
        // ".../bin/siftora job" and a file job.out. The temporary stream closes at the end of the
        // statement, so the script is complete on disk before it is made executable and started.
        std::ofstream(stub) << "#!/bin/sh\necho \"$0 $*\" >> " << (dir / "started").string()
                            << "\necho \"out of $1\" > \"$1.out\"\n";
        fs::permissions(stub, fs::perms::owner_all);
        // The stub's folder goes in front, so the bare name "siftora" finds the stub before an
        // installed program of that name; the old folders stay behind it.
        qputenv("PATH", QByteArray::fromStdString(((dir / "bin").string() + ":" + old_path)));
        // Process requests are really run, here through run_process, and their error and exit
        // status handed back. Every other request takes the next entry of `answers`. With the
        // queue empty there is no answer, and the second function turns the request into a test
        // failure that describes it, so a dialog the test did not expect does not pass unnoticed.
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                if (r.kind == kit::Ask_Kind::Process) {
                    const auto p = lkrn_runtime::run_process(r.arguments, std::nullopt, r.wait);
                    kit::Kit_Answer a;
                    a.error = p.error;
                    a.exit_status = p.exit_status;
                    return a;
                }
                if (answers.empty())
                    return std::nullopt;
                // Copied before the pop, since pop_front destroys the element that front() refers
                // to.
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        // Shell and Red_Data are globals that outlive a test, so both are reset before the window
        // opens and the fields are filled from them.
        gsif::Shell = {};
        gsif::Reset_Red_Job(gsif::Red_Data);
        gsif::Open_Siftora_Window();
        gsif::Put_Red_Fields();
        // The WDialogPut and WDialogGet calls name a field but no dialog: they work on the
        // selected one. Selecting the form here lets a test set fields at once.
        w::WDialogSelect(gsif::Form_Dialog);
    }
    // PATH and the current folder belong to the whole process. Left as they are, the next SetUp
    // would record this test's scratch folder as the one to return to and stack its stub folder
    // into the old PATH.
    void TearDown() override {
        qputenv("PATH", old_path.c_str());
        fs::current_path(back);
        Kit_Test::TearDown();
    }
    // Queues the answer to a file dialog. The queue is first in, first out, so pick and answer
    // calls must stand in the order in which the command asks, and before the Run_Siftora call
    // that asks.
    void pick(const fs::path &p) {
        kit::Kit_Answer a;
        a.path = p.string();
        answers.push_back(a);
    }
    // The tests call this before Run_Siftora, when the editor window is not there yet, so the
    // closing is scheduled for later instead of done at once. The window is found by its exact
    // title, and hidden windows are passed over.
    void close_editor_later() {
        later(
            [] {
                for (QWidget *top : QApplication::topLevelWidgets())
                    if (top->isVisible() && top->windowTitle() == "Siftora Text Editor")
                        top->close();
            },
            50);
    }
    // Rows count from 1 as in the grid calls, while Qt counts header items from 0, hence row - 1.
    // A missing table or header item gives an empty text, the same as a blank label.
    std::string label(int row) {
        auto *t = qobject_cast<QTableWidget *>(
            w::detail::field_widget(gsif::Form_Dialog, gsif::F_Domain_Grid));
        auto *h = t ? t->verticalHeaderItem(row - 1) : nullptr;
        return h ? h->text().toStdString() : std::string();
    }
};

// The code ends at the first dot, so "a.b.red" gives "a", while the file name keeps both dots. The
// folder is stored with a slash at its end, and the process itself moves into it.
TEST_F(Form_Test, NameWithFolderAndTwoDots) {
    fs::create_directories(dir / "folder");
    gsif::Take_Siftora_Name((dir / "folder" / "a.b.red").string());
    EXPECT_EQ(gsif::Shell.working_folder, (dir / "folder").string() + "/");
    EXPECT_EQ(gsif::Red_Data.file_name, "a.b.red");
    EXPECT_EQ(gsif::Red_Data.code, "a");
    EXPECT_EQ(fs::current_path(), dir / "folder");
}

// Wavelength and scale are left alone in the form, yet the saved file must hold both with the
// value one.
TEST_F(Form_Test, UntouchedNewJobSavedGetsWaveAndScaleOfOne) {
    w::WDialogPutString(gsif::F_Code, "nacl");
    w::WDialogPutString(gsif::F_Cell, "5.64 5.64 5.64 90 90 90");
    // The path answers the save dialog that Run_Siftora brings up, so it has to be queued first.
    pick(dir / "nacl.red");
    gsif::Run_Siftora(gsif::Cmd_Save);
    const auto l = lines_of("nacl.red");
    ASSERT_GE(l.size(), 6u);
    // The fourth line is compared to the blank: lengths have six decimals and angles four,
    // whatever was typed, so 5.64 becomes 5.640000 and 90 becomes 90.0000. The size check above
    // keeps the index in range.
    EXPECT_EQ(l[3], "CELL 5.640000    5.640000    5.640000     90.0000     90.0000     90.0000");
    EXPECT_NE(std::find(l.begin(), l.end(), "WAVE 1.00000"), l.end());
    // std::find compares whole lines, so the four blanks after 1.000 are part of what is expected.
    EXPECT_NE(std::find(l.begin(), l.end(), "SCALE    1.000    "), l.end());
    // Save names the outputs: the views then look for nacl.out.
    EXPECT_EQ(gsif::Red_Data.output_code, "nacl");
}

TEST_F(Form_Test, FiveCellNumbersAreRefusedAndNothingIsWritten) {
    w::WDialogPutString(gsif::F_Code, "nacl");
    w::WDialogPutString(gsif::F_Cell, "5.64 5.64 5.64 90 90");
    // Answers the error box. No path is queued, so a save dialog opened in spite of the bad cell
    // would find the queue empty and fail the test.
    answer(1);
    gsif::Run_Siftora(gsif::Cmd_Save);
    EXPECT_EQ(asked().back().text, "Bad Cell Parameters were introduced!");
    EXPECT_FALSE(fs::exists("nacl.red"));
}

TEST_F(Form_Test, RunWithBlankCodeThenWithTheStubWithoutSaving) {
    // The code is blank after the reset in SetUp, so Run must stop at a message box, which this
    // answers. The missing `started` file then shows that the stub was not called.
    answer(1);
    gsif::Run_Siftora(gsif::Cmd_Run);
    EXPECT_EQ(asked().back().text, "The input file passed to Siftora program was empty!");
    EXPECT_FALSE(fs::exists(dir / "started"));

    // The job is named straight in Red_Data and no job.red exists. The stub does not read one, so
    // the run goes through and the test can see that Run itself writes no file.
    gsif::Red_Data.code = "job";
    gsif::Red_Data.output_code = "job";
    close_editor_later();
    gsif::Run_Siftora(gsif::Cmd_Run);
    EXPECT_FALSE(fs::exists("job.red"));
    const auto started = lines_of(dir / "started");
    ASSERT_EQ(started.size(), 1u);
    // The stub logs $0, its full path in the scratch folder, so only the end of the line is
    // compared.
    EXPECT_TRUE(started[0].ends_with("siftora job"));
    bool process = false;
    for (const auto &r : asked())
        if (r.kind == kit::Ask_Kind::Process) {
            process = true;
            // The request carries the bare program name and the job as separate arguments; the
            // folder comes from PATH.
            EXPECT_EQ(r.arguments, (std::vector<std::string>{"siftora", "job"}));
            EXPECT_TRUE(r.wait);
        }
    EXPECT_TRUE(process);
}

// A job named with blanks, quotes or other printable characters reaches siftora as one
// argument: the stub writes "$1.out" from it.
TEST_F(Form_Test, RunPassesTheJobNameWhole) {
    // A shell would split or reinterpret these names if they were pasted into a command line. With
    // "a b" split at the blank, $1 would be "a" and the stub would write a.out instead of "a
    // b.out".
    for (const std::string code : {"a b", "q\"t", "x'y&z;w"}) {
        SCOPED_TRACE(code);
        gsif::Red_Data.code = code;
        gsif::Red_Data.output_code = code;
        close_editor_later();
        gsif::Run_Siftora(gsif::Cmd_Run);
        EXPECT_TRUE(fs::exists(dir / (code + ".out")));
        // asked() keeps the requests of the earlier names too, so the loop runs to the end and
        // keeps the last process request, the one of this name.
        std::vector<std::string> last;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Process)
                last = r.arguments;
        EXPECT_EQ(last, (std::vector<std::string>{"siftora", code}));
    }
}

TEST_F(Form_Test, DomainBoxTurnsOffWhenTheVectorIsIncomplete) {
    // Two of the three components are given, so the vector is incomplete and the box, though
    // ticked, must come back off. The second half repeats the same steps with three numbers, and
    // the tick must stay.
    w::WDialogPutString(gsif::F_Kvec, "0.5 0");
    w::WDialogPutCheckBox(gsif::F_Domain, 1);
    gsif::Red_Field_Changed(gsif::F_Kvec, gsif::F_Domain);
    gsif::Red_Field_Changed(gsif::F_Domain, gsif::F_Domain);
    // Starts at -1, which is neither state of the box, so a read that leaves it alone cannot pass
    // for "off".
    int on = -1;
    w::WDialogGetCheckBox(gsif::F_Domain, on);
    EXPECT_EQ(on, 0);
    w::WDialogPutString(gsif::F_Kvec, "0.5 0 0");
    w::WDialogPutCheckBox(gsif::F_Domain, 1);
    gsif::Red_Field_Changed(gsif::F_Kvec, gsif::F_Domain);
    gsif::Red_Field_Changed(gsif::F_Domain, gsif::F_Domain);
    w::WDialogGetCheckBox(gsif::F_Domain, on);
    EXPECT_EQ(on, 1);
}

// Starts from a twin with two domains and walks the count 3, 4, 3, 2. The rows follow it up and
// down as far as three; at two domains the grid keeps its third row, but disabled and without a
// label.
TEST_F(Form_Test, DomainSpinChangesOneRowAStep) {
    gsif::Red_Data.twin = true;
    gsif::Red_Data.twin_type = 1;
    gsif::Red_Data.n_domains = 2;
    gsif::Put_Red_Fields();
    // Does what a user's step on the spin field does: the new value is put first, then the
    // reaction is called, which has to find that value in the field.
    auto step = [](int m) {
        w::WDialogPutInteger(gsif::F_Domains, m);
        gsif::Red_Field_Changed(gsif::F_Domains, gsif::F_Domains);
    };
    // Looks at the first column as the sign for the row. A cell counts as open only when it is
    // both enabled and editable; a missing table or item counts as closed.
    auto cell_state = [](int row) {
        auto *t = qobject_cast<QTableWidget *>(
            w::detail::field_widget(gsif::Form_Dialog, gsif::F_Domain_Grid));
        auto *i = t ? t->item(row - 1, 0) : nullptr;
        return i && (i->flags() & Qt::ItemIsEnabled) && (i->flags() & Qt::ItemIsEditable);
    };
    EXPECT_FALSE(cell_state(3));
    step(3);
    EXPECT_TRUE(cell_state(3));
    EXPECT_EQ(label(3), "Domain 3");
    EXPECT_EQ(w::WGridInfoRows(gsif::F_Domain_Grid), 3);
    step(4);
    EXPECT_EQ(w::WGridInfoRows(gsif::F_Domain_Grid), 4);
    EXPECT_EQ(label(4), "Domain 4");
    step(3);
    EXPECT_EQ(w::WGridInfoRows(gsif::F_Domain_Grid), 3);
    // Here the row count and the domain count part: two domains, still three rows, so the state of
    // the cell and the label carry the difference.
    step(2);
    EXPECT_EQ(w::WGridInfoRows(gsif::F_Domain_Grid), 3);
    EXPECT_FALSE(cell_state(3));
    EXPECT_EQ(label(3), "");
}

TEST_F(Form_Test, PrintSendsTheStoredFileToThePrinter) {
    // The title stands only in the file on disk, and Red_Data gets no more than the file name.
    // Finding "TITLE stored" in the print therefore shows that the text came from the file and not
    // from the form.
    std::ofstream("job.red") << "TITLE stored\nINPFIL x.hkl\nOUTFIL job\n";
    gsif::Red_Data.file_name = "job.red";
    const std::string pdf = scratch("print.pdf");
    // Answers the print dialog with a PDF file as the target, from which the text is read back
    // below.
    answers.push_back(lkrn_test_support::print_to(pdf));
    gsif::Run_Siftora(gsif::Cmd_Print);
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Print);
    EXPECT_NE(lkrn_test_support::printed_text(pdf).find("TITLE stored"), std::string::npos);
}

TEST_F(Form_Test, AFailedSaveKeepsTheProgramAndTheForm) {
    w::WDialogPutString(gsif::F_Code, "nacl");
    w::WDialogPutString(gsif::F_Cell, "5.64 5.64 5.64 90 90 90");
    w::WDialogPutString(gsif::F_Title, "kept");
    // The save dialog asks first and the error box second, so the path is queued before the answer
    // to the box.
    pick(dir / "nacl.red");
    answer(1);
    // Arms a "no space left" failure for the next write made through the runtime library. It
    // stands right before the save, so that no other write can use it up.
    lkrn_runtime::fail_next_write(ENOSPC);
    gsif::Run_Siftora(gsif::Cmd_Save);
    EXPECT_EQ(gsif::Shell.status, 1);
    EXPECT_TRUE(asked().back().text.starts_with("Save procedure was impossible"));
    std::string title;
    w::WDialogGetString(gsif::F_Title, title);
    EXPECT_EQ(title, "kept");
}

TEST_F(Form_Test, OpenShowsTheJobInTheForm) {
    // The job is built in memory and written by the tool's own writer, so this test covers the way
    // from file to form. The k-vector is complete because the domain box goes with it: an
    // incomplete one turns the box off.
    gsif::Red_Job j;
    j.code = "nacl";
    j.title = "NaCl";
    j.cell_lengths = {5.64f, 5.64f, 5.64f};
    j.cell_angles = {90, 90, 90};
    j.cell_given = true;
    j.kvec = {0.5f, 0, 0};
    j.k_given = true;
    j.domain = true;
    std::string msg;
    ASSERT_EQ(gsif::Write_Red_File("nacl.red", j, msg), 0);
    pick(dir / "nacl.red");
    gsif::Run_Siftora(gsif::Cmd_Open);
    std::string cell, k, code;
    int dom = 0;
    // The field reads below work on the selected dialog, and Open may have left another one
    // selected.
    w::WDialogSelect(gsif::Form_Dialog);
    w::WDialogGetString(gsif::F_Cell, cell);
    w::WDialogGetString(gsif::F_Kvec, k);
    w::WDialogGetString(gsif::F_Code, code);
    w::WDialogGetCheckBox(gsif::F_Domain, dom);
    EXPECT_EQ(code, "nacl");
    // The form shows the numbers in the fixed layout, not as typed: six decimals for lengths and
    // four for angles. In the k-vector below, each number is set to the right in ten columns, so
    // 0.5 becomes four blanks and 0.5000.
    EXPECT_EQ(cell, "5.640000    5.640000    5.640000       90.0000     90.0000     90.0000");
    EXPECT_EQ(k, "    0.5000    0.0000    0.0000");
    EXPECT_EQ(dom, 1);
}

// An Open of an empty file or of a file of another kind is refused with its reason and keeps
// the job loaded before, its code and the folder; Run then runs that job.
TEST_F(Form_Test, OpenOfAFileThatIsNoJobKeepsTheJobLoaded) {
    gsif::Red_Job j;
    j.code = "nacl";
    j.title = "NaCl";
    j.reflection_file = "nacl.hkl";
    std::string msg;
    ASSERT_EQ(gsif::Write_Red_File("nacl.red", j, msg), 0);
    pick(dir / "nacl.red");
    gsif::Run_Siftora(gsif::Cmd_Open);
    // The bad files lie in another folder than the loaded job, so an Open that moved the current
    // folder before it refused the file would show in the last check of the loop.
    const fs::path other = dir / "other";
    fs::create_directories(other);
    std::ofstream(other / "empty.red").close();
    // A file with text that is no job: a heading and one reflection, with no job key at the start
    // of either line. The other bad file is empty.
    std::ofstream(other / "list.red") << "h k l F2 sigma\n1 0 0 12.5 0.3\n";
    for (const char *bad : {"empty.red", "list.red"}) {
        SCOPED_TRACE(bad);
        pick(other / bad);
        answers.push_back(kit::Kit_Answer{}); // the error box
        gsif::Run_Siftora(gsif::Cmd_Open);
        ASSERT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
        EXPECT_EQ(asked().back().text, "The file " + std::string(bad) +
                                           " holds no Siftora job: none of its lines is a TITLE, "
                                           "INPFIL, OUTFIL, CELL, SPGR ... line");
        std::string code, title;
        w::WDialogSelect(gsif::Form_Dialog);
        w::WDialogGetString(gsif::F_Code, code);
        w::WDialogGetString(gsif::F_Title, title);
        EXPECT_EQ(code, "nacl");
        EXPECT_EQ(title, "NaCl");
        // The form and the job in memory are checked apart, since a refused file could have
        // overwritten one and left the other.
        EXPECT_EQ(gsif::Red_Data.code, "nacl");
        EXPECT_EQ(fs::current_path(), dir);
    }
}

// Save writes the job's OUTFIL as the job names it, and the views then look for that name.
TEST_F(Form_Test, SaveKeepsTheOutputNameOfTheJob) {
    // The output name differs from the code "nacl", so a save that put the code in its place would
    // be seen both in the file and in output_code.
    std::ofstream("nacl.red") << "TITLE NaCl\nINPFIL nacl.hkl\nOUTFIL results\n"
                                 "CELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\n";
    pick(dir / "nacl.red");
    gsif::Run_Siftora(gsif::Cmd_Open);
    // Each command asks for its own path. The save goes back to the file just opened.
    pick(dir / "nacl.red");
    gsif::Run_Siftora(gsif::Cmd_Save);
    const auto l = lines_of("nacl.red");
    EXPECT_NE(std::find(l.begin(), l.end(), "OUTFIL results"), l.end());
    EXPECT_EQ(gsif::Red_Data.output_code, "results");
}

// A run that siftora refuses shows siftora's own reason, not a missing listing (the real
// siftora on a job whose reflection file is not there).
TEST_F(Form_Test, ARefusedRunShowsSiftorasReason) {
    // The stub has to go first: create_symlink throws when the name is already taken. The link
    // keeps the name "siftora" in the first PATH folder, so the window starts the program under
    // test without any other change.
    fs::remove(dir / "bin" / "siftora");
    fs::create_symlink(lkrn_test_paths::program("siftora"), dir / "bin" / "siftora");
    // Replaces the script of SetUp. Process requests now go through the kit's own start_program
    // instead of a plain run_process; the other requests still use the queue.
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
    // absent.hkl is not created anywhere, which makes siftora refuse the job. The message must
    // carry siftora's text with that file name.
    std::ofstream("nacl.red") << "TITLE NaCl\nINPFIL absent.hkl\nOUTFIL nacl\n"
                                 "CELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\n";
    gsif::Red_Data.code = "nacl";
    gsif::Red_Data.output_code = "nacl";
    answer(1);
    gsif::Run_Siftora(gsif::Cmd_Run);
    ASSERT_EQ(asked().back().kind, kit::Ask_Kind::Message_Box);
    const std::string text = asked().back().text;
    EXPECT_TRUE(text.starts_with("Siftora stopped on the job nacl:")) << text;
    EXPECT_NE(text.find("absent.hkl"), std::string::npos) << text;
    EXPECT_EQ(text.find("does not exist"), std::string::npos) << text;
    // Nothing of the run is left beside the job, nor in the temporary folder.
    for (const fs::path &folder : {fs::path(dir), fs::temp_directory_path()})
        for (const auto &e : fs::directory_iterator(folder))
            EXPECT_FALSE(e.path().filename().string().starts_with(".latkern_run")) << e.path();
}

// A run of a job with edits not saved asks first: No runs the file as saved, Yes saves the
// edits (the save dialog answered) and runs them; an unchanged job runs without a question.
TEST_F(Form_Test, ARunWithUnsavedEditsAsksToSaveThemFirst) {
    std::ofstream("nacl.red") << "TITLE NaCl\nINPFIL nacl.hkl\nOUTFIL nacl\n"
                                 "CELL 5.64 5.64 5.64 90 90 90\nSPGR F m -3 m\n";
    pick(dir / "nacl.red");
    gsif::Run_Siftora(gsif::Cmd_Open);
    // Counts over the whole record of requests, so the expected numbers below add up over the
    // three runs: 0, then 1, then 2.
    const auto questions = [this] {
        int n = 0;
        for (const auto &r : asked())
            n += r.kind == kit::Ask_Kind::Message_Box &&
                 r.text.starts_with("The job has changes that were not saved");
        return n;
    };
    // No answer is queued for this run, so a question about an unchanged job would also fail as
    // unanswered.
    close_editor_later();
    gsif::Run_Siftora(gsif::Cmd_Run);
    EXPECT_EQ(questions(), 0);
    w::WDialogSelect(gsif::Form_Dialog);
    w::WDialogPutString(gsif::F_Title, "NaCl edited");
    // Button 2 is No: the run goes ahead, the file keeps its old title, and the edit stays in the
    // form for the next run to ask about again.
    answer(2);
    close_editor_later();
    gsif::Run_Siftora(gsif::Cmd_Run);
    EXPECT_EQ(questions(), 1);
    EXPECT_EQ(lines_of("nacl.red").front(), "TITLE NaCl");
    EXPECT_EQ(lines_of(dir / "started").size(), 2u);
    // Button 1 is Yes, and the save dialog follows the question, so its path is queued second.
    // `started` gains one line a run, which makes three by the end.
    answer(1);
    pick(dir / "nacl.red");
    close_editor_later();
    gsif::Run_Siftora(gsif::Cmd_Run);
    EXPECT_EQ(questions(), 2);
    EXPECT_EQ(lines_of("nacl.red").front(), "TITLE NaCl edited");
    EXPECT_EQ(lines_of(dir / "started").size(), 3u);
}

// Reads the whole file with its line ends. A file that cannot be opened gives an empty text, so a
// comparison of two such texts needs a check that one is not empty.
std::string text_of(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The numbers of a line after its key, as floats.
std::vector<float> numbers_after(const std::vector<std::string> &lines, const std::string &key) {
    // Numbers of all lines with this key are put together in file order; a key that does not occur
    // gives an empty vector.
    std::vector<float> v;
    for (const auto &l : lines)
        if (l.rfind(key + " ", 0) == 0) {
            // The line must begin with the key and one blank, so "TWIN" does not match a
            // "TWIN_mat" line, and a key followed by a tab is passed over. std::stof throws on a
            // word that is not a number.
            std::istringstream in(l.substr(key.size()));
            for (std::string t; in >> t;)
                v.push_back(std::stof(t));
        }
    return v;
}

// A job written by hand with values of more digits than the layouts show (a diffractometer's
// UB matrix, an incommensurate k, a refined cell) is shown and saved to the digits it holds:
// every number of the saved job reads back as the number typed, and siftora gives the same
// listing on both files. Values the layouts hold keep their layouts.
TEST_F(Form_Test, SavedNumbersAreTheNumbersOfTheJob) {
    fs::remove(dir / "bin" / "siftora");
    fs::create_symlink(lkrn_test_paths::program("siftora"), dir / "bin" / "siftora");
    const std::string head = "TITLE NaCl long values\nINPFIL NaCl_free.hkl\nOUTFIL nacl\n";
    struct Case {
        const char *what, *items;
        // True when siftora is also run on both files; the other cases compare only the numbers.
        bool run;
    };
    for (const Case c : {
             Case{"cell, wave, scale, epsilon and k",
                  "CELL 5.6401234 5.6401234 5.6401234 90.00123 90.0 90.0\nSPGR F m -3 m\n"
                  "WAVE 0.7093172\nHKL_T 1\nSCALE 0.01234567\nEPSIL 0.00125\n"
                  "KVEC 0.123456 0.0 -0.5\n",
                  true},
             Case{"negative and large values",
                  "CELL 12.3456789 9.876543 23.456789 90 104.56789 90\nSPGR P 21/c\n"
                  "WAVE 1.5405981\nHKL_T 1\nSCALE 0.000123456\nKVEC -0.333333 0.25 0.011111\n",
                  true},
             // Numbers that fill their fields or need wider ones: each stands after a blank.
             Case{"values wider than their fields",
                  "CELL 12345.678 12345.678 23456.789 90 90 120\nSPGR P 63/m\nWAVE 1.5405981\n"
                  "HKL_T 1\nSCALE 12345678.0\nKVEC -1234567.5 10000000 0.5\n"
                  "TRANSF 1234567.5 0 0 0 1 0 0 0 -1234567.5\n",
                  false},
             Case{"a twin with a UB matrix",
                  "CELL 5.6401 5.6401 5.6401 90 90 90\nSPGR F m -3 m\nWAVE 0.71073\nHKL_T 1\n"
                  "TRANSF 0.333333 -0.333333 0 0.666667 0.333333 0 0 0 1\n"
                  "TWIN\nTWIN_nam a twin\nTWIN_typ 1\n"
                  "TWIN_mat 0.999962 -0.008727 0 0.008727 0.999962 0 0 0 1\n"
                  "TWIN_ubm -0.0123456 0.1765432 0.0012345 0.1654321 0.0234567 -0.0056789 "
                  "-0.0045678 0.0067891 -0.1776543\nTWIN_mac D9\nTWIN_end\n",
                  false},
         }) {
        SCOPED_TRACE(c.what);
        const std::string job = head + c.items;
        // The typed job and the saved one get folders of their own, because both are named nacl
        // and their outputs would overwrite each other. The folders stay from case to case, hence
        // the overwriting copy.
        for (const char *sub : {"hand", "saved"}) {
            fs::create_directories(dir / sub);
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "siftora" / "NaCl_free.hkl",
                          dir / sub / "NaCl_free.hkl", fs::copy_options::overwrite_existing);
        }
        std::ofstream(dir / "hand" / "nacl.red") << job;
        pick(dir / "hand" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Open);
        pick(dir / "saved" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Save);
        // Both paths must be used up, or the leftover would answer the first dialog of the next
        // case.
        EXPECT_TRUE(answers.empty());
        std::istringstream typed(job);
        std::vector<std::string> hand;
        for (std::string l; std::getline(typed, l);)
            hand.push_back(l);
        const auto saved = lines_of(dir / "saved" / "nacl.red");
        for (const char *key :
             {"CELL", "WAVE", "SCALE", "EPSIL", "KVEC", "TRANSF", "TWIN_mat", "TWIN_ubm"}) {
            SCOPED_TRACE(key);
            const auto typed = numbers_after(hand, key), kept = numbers_after(saved, key);
            // A key the typed job does not have is skipped, as a save may add lines of its own.
            if (typed.empty())
                continue;
            // Besides guarding kept[i], the count shows numbers that ran together. "-1234567.5"
            // fills the ten columns of a k component, so without a blank it would join its
            // neighbour and the line would read as fewer numbers.
            ASSERT_EQ(kept.size(), typed.size());
            // The form reads a number to within a unit of the float's last place.
            for (std::size_t i = 0; i < typed.size(); ++i)
                EXPECT_NEAR(kept[i], typed[i], 3e-7 * std::abs(typed[i])) << i;
        }
        if (!c.run)
            continue;
        for (const char *sub : {"hand", "saved"}) {
            // The program is given by its full path, and the last argument of run_process is the
            // folder to run in, where siftora finds nacl.red and the reflection file.
            const std::vector<std::string> args{lkrn_test_paths::program("siftora"), "nacl"};
            const auto p = lkrn_runtime::run_process(args, (dir / sub / "run.log").string(), true,
                                                     (dir / sub).string());
            EXPECT_EQ(p.exit_status, 0) << text_of(dir / sub / "run.log");
        }
        for (const char *out : {"nacl.int", "nacl.out"}) {
            SCOPED_TRACE(out);
            const std::string hand_out = text_of(dir / "hand" / out),
                              saved_out = text_of(dir / "saved" / out);
            // The time of the run aside.
            const auto timed = [](const std::string &t) { return t.substr(0, t.find("CPU")); };
            // Two files that could not be read would compare as equal, so one is checked for
            // content first. Where "CPU" does not occur, find gives npos and the whole text is
            // compared.
            EXPECT_FALSE(hand_out.empty());
            EXPECT_EQ(timed(saved_out), timed(hand_out));
        }
    }
}

// The statistics request of a job written by hand (STATI, read by its first five letters in
// any case) has no field in the form; a save keeps it, so siftora weighs the averages' sigmas
// as the user's file asked.
TEST_F(Form_Test, ASavedJobKeepsItsStatisticsRequest) {
    fs::remove(dir / "bin" / "siftora");
    fs::create_symlink(lkrn_test_paths::program("siftora"), dir / "bin" / "siftora");
    const std::string head = "TITLE NaCl statistics\nINPFIL NaCl_free.hkl\nOUTFIL nacl\n"
                             "CELL 5.6401 5.6401 5.6401 90 90 90\nSPGR F m -3 m\nWAVE 0.71073\n"
                             "HKL_T 1\nSCALE 1\n";
    // The request in capitals, in small letters, and indented as a longer word, then before and
    // after a twin block, so that its place in the file is covered as well.
    for (const char *items : {"STATI\n", "stati\n", "  Statistics\nPOWDER\n",
                              "STATI\nTWIN\nTWIN_nam a twin\nTWIN_typ 1\n"
                              "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n",
                              "TWIN\nTWIN_nam a twin\nTWIN_typ 1\n"
                              "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\nSTATI\n"}) {
        SCOPED_TRACE(items);
        const std::string job = head + items;
        for (const char *sub : {"hand", "saved"}) {
            fs::create_directories(dir / sub);
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "siftora" / "NaCl_free.hkl",
                          dir / sub / "NaCl_free.hkl", fs::copy_options::overwrite_existing);
        }
        std::ofstream(dir / "hand" / "nacl.red") << job;
        pick(dir / "hand" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Open);
        pick(dir / "saved" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Save);
        EXPECT_TRUE(answers.empty());
        for (const char *sub : {"hand", "saved"}) {
            const std::vector<std::string> args{lkrn_test_paths::program("siftora"), "nacl"};
            const auto p = lkrn_runtime::run_process(args, (dir / sub / "run.log").string(), true,
                                                     (dir / sub).string());
            EXPECT_EQ(p.exit_status, 0) << text_of(dir / sub / "run.log");
        }
        const std::string hand_out = text_of(dir / "hand" / "nacl.out");
        // Shows that siftora took the request in the typed job. Without this, two listings that
        // both ignored it would agree and prove nothing.
        EXPECT_NE(hand_out.find("Statistical errors are considered"), std::string::npos);
        for (const char *out : {"nacl.int", "nacl.out"}) {
            SCOPED_TRACE(out);
            // The time of the run aside.
            const auto timed = [](const std::string &t) { return t.substr(0, t.find("CPU")); };
            EXPECT_EQ(timed(text_of(dir / "saved" / out)), timed(text_of(dir / "hand" / out)));
        }
    }
}

// The warning threshold of a job written by hand (WARN, past which siftora marks an average
// dubious) has no field in the form; a save keeps it, so siftora marks the averages the
// user's threshold marks, below and above its own 0.25 and far past it.
TEST_F(Form_Test, ASavedJobKeepsItsWarningThreshold) {
    fs::remove(dir / "bin" / "siftora");
    fs::create_symlink(lkrn_test_paths::program("siftora"), dir / "bin" / "siftora");
    const std::string head = "TITLE NaCl threshold\nINPFIL NaCl_free.hkl\nOUTFIL nacl\n"
                             "CELL 5.6401 5.6401 5.6401 90 90 90\nSPGR F m -3 m\nWAVE 0.71073\n"
                             "HKL_T 1\nSCALE 1\n";
    // Counts the marks in a listing. The search goes on one character past each hit, which cannot
    // count a mark twice since the mark does not overlap itself.
    const auto dubious = [](const std::string &t) {
        std::size_t n = 0;
        for (auto at = t.find("<- Dubious"); at != std::string::npos;
             at = t.find("<- Dubious", at + 1))
            ++n;
        return n;
    };
    // Runs the job nacl in the given folder and returns its listing. A bad exit status is recorded
    // with the run's log as the explanation, and the test goes on.
    const auto run = [&](const fs::path &where) {
        const std::vector<std::string> args{lkrn_test_paths::program("siftora"), "nacl"};
        const auto p =
            lkrn_runtime::run_process(args, (where / "run.log").string(), true, where.string());
        EXPECT_EQ(p.exit_status, 0) << text_of(where / "run.log");
        return text_of(where / "nacl.out");
    };
    for (const char *sub : {"plain", "hand", "saved"}) {
        fs::create_directories(dir / sub);
        fs::copy_file(fs::path(LATKERN_TEST_DATA) / "siftora" / "NaCl_free.hkl",
                      dir / sub / "NaCl_free.hkl", fs::copy_options::overwrite_existing);
    }
    // The same job without WARN gives the number of marks siftora sets by its own threshold, the
    // base for the comparison below.
    std::ofstream(dir / "plain" / "nacl.red") << head;
    const std::size_t plain = dubious(run(dir / "plain"));
    for (const char *items : {"WARN 0.01\n", "WARN\t0.9\n", "warn 12.5\nPOWDER\n",
                              "WARN 0.01\nTWIN\nTWIN_nam a twin\nTWIN_typ 1\n"
                              "TWIN_mat 1 0 0 0 1 0 0 0 1\nTWIN_end\n"}) {
        SCOPED_TRACE(items);
        std::ofstream(dir / "hand" / "nacl.red") << head + items;
        pick(dir / "hand" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Open);
        pick(dir / "saved" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Save);
        EXPECT_TRUE(answers.empty());
        const std::string hand_out = run(dir / "hand");
        const std::string saved_out = run(dir / "saved");
        // The typed threshold must change the number of marks. If it gave the same count as the
        // plain job, a save that lost the WARN line could pass the next check.
        EXPECT_NE(dubious(hand_out), plain);
        EXPECT_EQ(dubious(saved_out), dubious(hand_out));
        const auto timed = [](const std::string &t) { return t.substr(0, t.find("CPU")); };
        // Compared as a plain truth value, so a difference prints the short message and not two
        // whole listings.
        EXPECT_TRUE(timed(saved_out) == timed(hand_out)) << "the listings differ";
    }
}

// The four-letter keys of a job written by hand (CELL, SPGR, WAVE, KVEC, WARN) are taken
// whatever character follows them, a tab or a longer word, as siftora takes them: a save
// keeps the cell, group and wavelength of such lines, and siftora reduces both files alike.
TEST_F(Form_Test, FourLetterKeysAreTakenAsSiftoraTakesThem) {
    fs::remove(dir / "bin" / "siftora");
    fs::create_symlink(lkrn_test_paths::program("siftora"), dir / "bin" / "siftora");
    // Cell, group and wavelength are left out here because each case brings its own lines for
    // them.
    const std::string head = "TITLE NaCl keys\nINPFIL NaCl_free.hkl\nOUTFIL nacl\nHKL_T 1\n"
                             "SCALE 1\n";
    struct Case {
        const char *items;
        float a, wave;
        const char *group;
    };
    // A tab after CELL, then tabs after SPGR and WAVE, then a longer word, a colon and small
    // letters. The last case also has other values, 5.64 and 0.7107, so numbers left over from the
    // case before would show.
    for (const Case c : {
             Case{"CELL\t5.6401 5.6401 5.6401 90 90 90\nSPGR F m -3 m\nWAVE 0.71073\n", 5.6401f,
                  0.71073f, "F m -3 m"},
             Case{"CELL 5.6401 5.6401 5.6401 90 90 90\nSPGR\tF m -3 m\nWAVE\t0.71073\n", 5.6401f,
                  0.71073f, "F m -3 m"},
             Case{"CELLS 5.64 5.64 5.64 90 90 90\nSPGR: F m -3 m\nwave: 0.7107\n", 5.64f, 0.7107f,
                  "F m -3 m"},
         }) {
        SCOPED_TRACE(c.items);
        const std::string job = head + c.items;
        for (const char *sub : {"hand", "saved"}) {
            fs::create_directories(dir / sub);
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "siftora" / "NaCl_free.hkl",
                          dir / sub / "NaCl_free.hkl", fs::copy_options::overwrite_existing);
        }
        std::ofstream(dir / "hand" / "nacl.red") << job;
        pick(dir / "hand" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Open);
        // Checked before the save, so a key missed while reading is told apart from a value lost
        // while writing.
        EXPECT_TRUE(gsif::Red_Data.cell_given);
        EXPECT_FLOAT_EQ(gsif::Red_Data.cell_lengths[0], c.a);
        EXPECT_FLOAT_EQ(gsif::Red_Data.wavelength, c.wave);
        EXPECT_EQ(gsif::Red_Data.space_group, c.group);
        pick(dir / "saved" / "nacl.red");
        gsif::Run_Siftora(gsif::Cmd_Save);
        EXPECT_TRUE(answers.empty());
        for (const char *sub : {"hand", "saved"}) {
            const std::vector<std::string> args{lkrn_test_paths::program("siftora"), "nacl"};
            const auto p = lkrn_runtime::run_process(args, (dir / sub / "run.log").string(), true,
                                                     (dir / sub).string());
            EXPECT_EQ(p.exit_status, 0) << text_of(dir / sub / "run.log");
        }
        for (const char *out : {"nacl.int", "nacl.out"}) {
            SCOPED_TRACE(out);
            // The time of the run aside.
            const auto timed = [](const std::string &t) { return t.substr(0, t.find("CPU")); };
            EXPECT_FALSE(text_of(dir / "hand" / out).empty());
            EXPECT_EQ(timed(text_of(dir / "saved" / out)), timed(text_of(dir / "hand" / out)));
        }
    }
}

} // namespace

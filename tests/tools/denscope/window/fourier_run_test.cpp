// Runs of fourier from denscope's Calculations menu, with a stub fourier on PATH that records
// its arguments, and the viewer of the run's listing.
#include <QtGlobal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library/runtime/process.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/printed_pages.h"
#include "tests/support/test_paths.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_map.h"
#include "tools/denscope/map_view.h"
#include "tools/denscope/window/denscope_window.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

// The stub writes one argument a line into args.txt and, unless told otherwise by its
// environment, the map and listing of its input.
constexpr const char *Stub = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > args.txt
[ -n "$STUB_FAIL" ] && exit 3
[ -n "$STUB_NO_MAP" ] && exit 0
stem="${1%.*}"
cp template.bin "$stem.bin"
printf 'listing of %s\n' "$1" > "$stem.fout"
exit 0
)";

// Puts a stub fourier first on PATH, in a scratch directory that is also the working directory,
// and starts denscope there with "my map.inp" as its edited input. Process requests from denscope
// run for real and are noted in started; other requests take the next entry of answers. Tests
// therefore queue answers and window messages before they give a command, then look at denscope's
// state, the boxes asked and the files left behind.
class Fourier_Run : public lkrn_test_support::Kit_Test {
protected:
    lkrn_test::Scratch_Dir dir;
    // The environment belongs to the whole test process, so SetUp keeps the values it replaces
    // here and TearDown puts them back.
    std::string old_path, old_home, old_suite;
    // The argument list of each process denscope asked for, in order, noted before the process
    // runs so that a failing start is recorded too.
    std::vector<std::vector<std::string>> started;

    void SetUp() override {
        Kit_Test::SetUp();
        fs::create_directories(dir.path() / "bin");
        fs::create_directories(dir.path() / "home");
        const fs::path stub = dir.path() / "bin" / "fourier";
        lkrn_test::write_file(stub, Stub);
        // The shell script can be started by its name only with the execute bit set.
        fs::permissions(stub, fs::perms::owner_all);
        // Copied into strings before the variables are set, since the pointer from getenv need not
        // stay valid after that.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
        // The stub's folder goes in front, so it is found before an installed fourier; the old
        // PATH stays behind it because the stub itself needs cp.
        qputenv("PATH",
                QByteArray::fromStdString(((dir.path() / "bin").string() + ":" + old_path)));
        qputenv("HOME", (dir.path() / "home").c_str());
        old_suite = std::getenv("KESTRAND") ? std::getenv("KESTRAND") : "";
        qputenv("KESTRAND", (dir.path() / "home").c_str());
        // Programs really start; boxes take the queued answers.
        kit::script_kit(
            [this](const kit::Kit_Request &r) -> std::optional<kit::Kit_Answer> {
                if (r.kind == kit::Ask_Kind::Process) {
                    started.push_back(r.arguments);
                    const auto p = lkrn_runtime::run_process(r.arguments, std::nullopt, r.wait);
                    kit::Kit_Answer a;
                    // The real outcome goes back to denscope: a stub that ends with status 3 is
                    // reported as exit status 3.
                    a.error = p.error;
                    a.exit_status = p.exit_status;
                    return a;
                }
                // With no answer queued the request goes unanswered, and the second callback turns
                // it into a test failure. A box that a test did not expect is thus noticed.
                if (answers.empty())
                    return std::nullopt;
                // Copied before pop_front, which destroys the element that front refers to.
                auto a = answers.front();
                answers.pop_front();
                return a;
            },
            [](const kit::Kit_Request &r) { ADD_FAILURE() << "unanswered " << kit::describe(r); });
        ds::Denscope_Start({});
        // Relative names depend on this: the input, args.txt and the template.bin that the stub
        // copies are all looked up in the working directory.
        fs::current_path(dir.path());
        ds::state().Input_File = "my map.inp";
        ds::state().Modified = true;
        lkrn_test::write_file("my map.inp", " End \n");
        // The map the stub gives as its run's: a 1 x 1 x 2 cell.
        ds::Density_Map_Type m;
        // Two points need two densities, and the step along z is 1.0 / 2 = 0.5. The larger
        // density, 3.0, is what a test can look for to know that this map was loaded.
        m.ngrid = {1, 1, 2};
        m.rho = {1.0f, 3.0f};
        m.xlim = m.ylim = m.zlim = {0.0f, 1.0f};
        m.step = {1.0f, 1.0f, 0.5f};
        ASSERT_TRUE(ds::Write_Binary_Map_File(m, "template.bin"));
    }
    void TearDown() override {
        // Left set, these would make the stub of a later test in the same process fail or write no
        // map.
        qunsetenv("STUB_FAIL");
        qunsetenv("STUB_NO_MAP");
        qputenv("PATH", old_path.c_str());
        qputenv("HOME", old_home.c_str());
        // An empty old_suite stands for a variable that was not there, so it is removed and not
        // left behind as an empty string.
        if (old_suite.empty())
            qunsetenv("KESTRAND");
        else
            qputenv("KESTRAND", old_suite.c_str());
        Kit_Test::TearDown();
    }
    static bool enabled(int command) { return w::WMenuGetState(command, w::ItemEnabled) == 1; }
    // Collects the texts from the whole log of requests, so the list only grows during a test.
    // Tests with several runs compare its size before and after a run.
    std::vector<std::string> message_texts() const {
        std::vector<std::string> v;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                v.push_back(r.text);
        return v;
    }
};

// The blank in "my map.inp" is the point of the name. It is checked on both sides: in the
// arguments denscope asked for, and in args.txt, where a name split at the blank would give the
// two lines "my" and "map.inp".
TEST_F(Fourier_Run, PassesTheNameAsOneArgumentAndEnablesTheResults) {
    // The map window that the new map opens is left at once.
    w::Win_Message leave;
    leave.value1 = ds::Cmd_Leave_Map;
    // Posted before the command, because the map window opens and takes its messages while the
    // command is still running.
    w::detail::post(w::MenuSelect, leave);
    ds::Denscope_Command(ds::Cmd_Fourier_Program);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"fourier", "my map.inp"}));
    EXPECT_EQ(lkrn_test::read_file("args.txt"), "my map.inp\n");
    EXPECT_TRUE(ds::state().Run_Success);
    EXPECT_FALSE(ds::state().Error);
    // SetUp left Modified set, so it is the run that cleared it.
    EXPECT_FALSE(ds::state().Modified);
    EXPECT_TRUE(enabled(ds::Cmd_Plot));
    EXPECT_TRUE(enabled(ds::Cmd_Output_Fourier));
    // The stub cuts the last extension off its argument and adds .bin: "my map.inp" gives "my
    // map.bin".
    EXPECT_EQ(ds::state().Binary_File, "my map.bin");
    EXPECT_TRUE(message_texts().empty());
    // The larger of the two densities in template.bin, so the map in memory is the one the stub
    // copied.
    EXPECT_EQ(ds::density_map().rho_max, 3.0f);

    // After a run, quitting asks nothing about edits.
    ds::Denscope_Command(ds::Cmd_Quit);
    EXPECT_TRUE(message_texts().empty());
}

// Three ways to fail: the stub exits with 3, it exits with 0 but writes no map, or no fourier is
// found. The second shows that a zero status alone does not make a run good. Each must end with
// one message box, the edits still marked and the listing command disabled.
TEST_F(Fourier_Run, AFailedRunLoadsNothing) {
    struct Case {
        const char *what;
        const char *variable;
    };
    for (const Case c : {Case{"non-zero status", "STUB_FAIL"}, Case{"no new map", "STUB_NO_MAP"},
                         Case{"no program", nullptr}}) {
        SCOPED_TRACE(c.what);
        // A map of an earlier run is there.
        lkrn_test::write_file("my map.bin", "old");
        // Set back an hour, so the file is clearly older than the run and cannot pass for its
        // result, however coarse the file system's times are.
        fs::last_write_time("my map.bin", fs::file_time_type::clock::now() - std::chrono::hours(1));
        // Clears what the case before set, so that each case fails for its own reason only.
        qunsetenv("STUB_FAIL");
        qunsetenv("STUB_NO_MAP");
        std::string path;
        if (c.variable) {
            qputenv(c.variable, "1");
        } else {
            // A non-empty path also marks that PATH was changed and has to be put back after the
            // command.
            path = std::getenv("PATH");
            qputenv("PATH", "/nonexistent");
        }
        // The case before left Error set; without this reset the check below would pass on the old
        // value.
        ds::state().Error = false;
        ds::state().Cancel = false;
        ds::state().Modified = true;
        const std::size_t before = message_texts().size();
        // For the error box. Each case raises exactly one, as the count below demands.
        answer(1);
        ds::Denscope_Command(ds::Cmd_Fourier_Program);
        if (!path.empty())
            qputenv("PATH", path.c_str());
        EXPECT_TRUE(ds::state().Error);
        EXPECT_FALSE(ds::state().Run_Success);
        EXPECT_TRUE(ds::state().Modified);
        EXPECT_FALSE(enabled(ds::Cmd_Output_Fourier));
        ASSERT_EQ(message_texts().size(), before + 1);
        EXPECT_EQ(message_texts().back(), "Error executing Fourier Calculations");
    }
}

// With both listings there, .fout wins; .out is shown only once .fout is gone. While the viewer is
// open a second command keeps its handle, and after a close the handle is -1 until the next view.
TEST_F(Fourier_Run, ListingViewerPrefersFoutAndReusesItsWindow) {
    lkrn_test::write_file("my map.fout", "the fout listing\n");
    lkrn_test::write_file("my map.out", "the out listing\n");
    ds::Denscope_Command(ds::Cmd_Output_Fourier);
    flush();
    const int first = ds::state().Viewer_Handle;
    ASSERT_GT(first, 0);
    EXPECT_EQ(ds::state().Output_File, "my map.fout");
    ASSERT_NE(w::detail::editor(first), nullptr);
    EXPECT_EQ(w::detail::editor(first)->toPlainText().toStdString(), "the fout listing\n");
    EXPECT_EQ(w::detail::editor(first)->window()->windowTitle().toStdString(),
              "View of calculations");

    ds::Denscope_Command(ds::Cmd_Output_Fourier);
    EXPECT_EQ(ds::state().Viewer_Handle, first);

    // The loop closes the window on its close request; the next view opens a new one.
    w::Win_Message m;
    m.win = first;
    ds::Denscope_Message(w::CloseRequest, m);
    EXPECT_EQ(ds::state().Viewer_Handle, -1);
    EXPECT_FALSE(w::WindowExists(first));
    fs::remove("my map.fout");
    ds::Denscope_Command(ds::Cmd_Output_Fourier);
    EXPECT_GT(ds::state().Viewer_Handle, 0);
    // A new handle shows that the window was made anew and the closed one was not brought back.
    EXPECT_NE(ds::state().Viewer_Handle, first);
    EXPECT_EQ(ds::state().Output_File, "my map.out");
    EXPECT_TRUE(message_texts().empty());
}

} // namespace

namespace {

// The two answers are taken in the order denscope asks: first the file to print, then the printer,
// which here writes a PDF whose text is read back.
TEST_F(Fourier_Run, PrintFilePrintsTheChosenTextFile) {
    lkrn_test::write_file("my map.fout", "the fout listing\n");
    const std::string pdf = (dir.path() / "printed.pdf").string();
    kit::Kit_Answer chosen;
    chosen.path = (dir.path() / "my map.fout").string();
    answers.push_back(chosen);
    answers.push_back(lkrn_test_support::print_to(pdf));
    ds::Denscope_Command(ds::Cmd_Print_File);
    ASSERT_EQ(asked().size(), 2u);
    EXPECT_EQ(asked()[0].title, "Print Fourier Files");
    EXPECT_EQ(asked()[0].filter, "Fourier files|*.inp;*.out;*.fout|");
    EXPECT_EQ(asked()[1].kind, kit::Ask_Kind::Print);
    EXPECT_NE(lkrn_test_support::printed_text(pdf).find("the fout listing"), std::string::npos);
    EXPECT_TRUE(message_texts().empty());
}

// A job opened from the File menu and saved again runs as the file written by hand: fourier
// gets the numbers it read (cell, atoms, F000 and scale, limits), not numbers rounded to the
// layouts' decimals (PbSO4's atoms of five decimals move a Pb-O bond across the 2.6 A limit),
// the atom labels as written, and no angle limit where the file gave none; so fourier gives
// the same listing, peaks, structure files and map on both files.
TEST_F(Fourier_Run, ASavedJobRunsAsTheHandWrittenOne) {
    // Replaces the first occurrence of from. A missing from is reported but the text comes back
    // unchanged, since a fatal ASSERT cannot be used in a function that returns a value.
    auto edited = [&](std::string text, const std::string &from, const std::string &to) {
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "fourier";
    // fourier reads 80 columns of a line: a title that fits them.
    const std::string shipped =
        edited(lkrn_test::read_file(data / "pbso4x.inp"),
               "Titl  PbSO4, CPD Rietveld round robin: Cu K-alpha X-ray data, starting model of "
               "Wyckoff",
               "Titl  PbSO4, CPD Rietveld round robin, model of Wyckoff");
    struct Case {
        const char *what;
        std::string text;
    };
    // The first case adds a third number, the angle limit, to the List line and the second leaves
    // it out. The third has more decimals than the shipped lines: a cell edge of 8.482137 saved
    // with four decimals would come back as 8.4821 and change the results.
    const Case cases[] = {
        {"atoms of five decimals, labels as written",
         edited(shipped, "List   dist  0.6  2.6", "List   dist  0.6  2.6  2.6")},
        {"two distance limits and no angle limit", shipped},
        {"a cell and limits of more decimals",
         edited(edited(shipped,
                       "Cell      8.4821    5.3997    6.9615   90.0000   90.0000   90.0000",
                       "Cell 8.482137 5.399712 6.961543 90.0 90.0 90.0\nF000 123.45678 1.234567\n"
                       "Reflec Srange 0.012345 0.456789\nReflec Sigma 0.54321"),
                "List   dist  0.6  2.6", "List dist 0.6123 2.71234 3.0125")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const char *sub : {"hand", "saved"}) {
            // Both folders start empty for each case, so no output of the case before is compared.
            // The reflection file is copied into both because the job names it without a folder.
            fs::remove_all(dir.path() / sub);
            fs::create_directories(dir.path() / sub);
            fs::copy_file(data / "pbso4x.fou", dir.path() / sub / "pbso4x.fou");
        }
        lkrn_test::write_file(dir.path() / "hand" / "pbso4x.inp", c.text);
        kit::Kit_Answer open;
        open.path = (dir.path() / "hand" / "pbso4x.inp").string();
        answers.push_back(open);
        ds::Denscope_Command(ds::Cmd_Open);
        ASSERT_FALSE(ds::state().Error);
        kit::Kit_Answer save;
        save.path = (dir.path() / "saved" / "pbso4x.inp").string();
        answers.push_back(save);
        ds::Denscope_Command(ds::Cmd_Save);
        // Opening and saving took one answer each; one left over would mean that a dialog was
        // never shown.
        EXPECT_TRUE(answers.empty());
        ASSERT_FALSE(ds::state().Error);
        std::map<std::string, std::map<std::string, std::string>> outputs;
        for (const char *sub : {"hand", "saved"}) {
            // The real program, started directly in each folder and not through denscope, so the
            // input file is the only difference between the two runs.
            const std::vector<std::string> args{lkrn_test_paths::program("fourier"), "pbso4x.inp"};
            const auto p = lkrn_runtime::run_process(args, (dir.path() / sub / "run.log").string(),
                                                     true, (dir.path() / sub).string());
            ASSERT_EQ(p.exit_status, 0) << lkrn_test::read_file(dir.path() / sub / "run.log");
            for (const auto &e : fs::directory_iterator(dir.path() / sub)) {
                const std::string name = e.path().filename().string();
                // The two inputs may be laid out differently, and run.log is only the captured
                // output of the process.
                if (name == "pbso4x.inp" || name == "run.log")
                    continue;
                // The listing but for the date and the time of the run.
                std::string kept;
                std::istringstream in(lkrn_test::read_file(e.path()));
                for (std::string l; std::getline(in, l);)
                    if (l.find("Date:") == std::string::npos &&
                        l.find("Cpu Time:") == std::string::npos)
                        kept += l + "\n";
                outputs[sub][name] = kept;
            }
        }
        // The loop below goes over the names of the hand-written job, so an extra file of the
        // saved job shows up only in this count. A file it lacks reads as empty text there and
        // fails the comparison.
        EXPECT_EQ(outputs["saved"].size(), outputs["hand"].size());
        for (const auto &[name, text] : outputs["hand"]) {
            SCOPED_TRACE(name);
            EXPECT_EQ(outputs["saved"][name], text);
        }
    }
}

// A job that names its map ("File bin name") has fourier write the map under that name: the
// run from the Calculations menu finds it there and shows it, and a save keeps the name, so
// the saved job runs alike.
TEST_F(Fourier_Run, AJobThatNamesItsMapRunsAndIsSavedWithTheName) {
    // The real fourier takes the stub's place under the same name on PATH. The stub goes first,
    // since a link cannot be made over an existing file.
    fs::remove(dir.path() / "bin" / "fourier");
    fs::create_symlink(lkrn_test_paths::program("fourier"), dir.path() / "bin" / "fourier");
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "fourier";
    const std::string shipped = lkrn_test::read_file(data / "pbso4x.inp");
    const std::string bin_line = "File   bin";
    // Fatal, because the replace further down would throw if the line were not found.
    ASSERT_NE(shipped.find(bin_line), std::string::npos);
    struct Case {
        const char *line, *map;
    };
    // Without a name the map is called after the input, a name without an extension gets .bin, and
    // a name with one is kept as it is.
    for (const Case c :
         {Case{"File   bin", "pbso4x.bin"}, Case{"File   bin   lead_map", "lead_map.bin"},
          Case{"File bin sulphate.grd", "sulphate.grd"}}) {
        SCOPED_TRACE(c.line);
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(saved ? "saved" : "as written");
            const fs::path job = dir.path() / (saved ? "saved" : "hand");
            // An empty folder each time, so the map found after the run can only come from that
            // run.
            fs::remove_all(job);
            fs::create_directories(job);
            fs::copy_file(data / "pbso4x.fou", job / "pbso4x.fou");
            std::string text = shipped;
            lkrn_test::write_file(job / "pbso4x.inp",
                                  text.replace(text.find(bin_line), bin_line.size(), c.line));
            kit::Kit_Answer open;
            open.path = (job / "pbso4x.inp").string();
            answers.push_back(open);
            ds::Denscope_Command(ds::Cmd_Open);
            ASSERT_FALSE(ds::state().Error);
            if (saved) {
                // The same path again: the job is saved over itself, and the run then reads the
                // file denscope wrote.
                answers.push_back(open);
                ds::Denscope_Command(ds::Cmd_Save);
                ASSERT_FALSE(ds::state().Error);
            }
            const std::size_t boxes = message_texts().size();
            w::Win_Message leave;
            leave.value1 = ds::Cmd_Leave_Map;
            w::detail::post(w::MenuSelect, leave);
            ds::Denscope_Command(ds::Cmd_Fourier_Program);
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(message_texts().size(), boxes);
            EXPECT_TRUE(ds::state().Run_Success);
            EXPECT_FALSE(ds::state().Error);
            EXPECT_TRUE(fs::exists(job / c.map));
            EXPECT_EQ(fs::path(ds::state().Binary_File).filename(), c.map);
            // Far above the 3.0 of the stub's map, so a real map was loaded.
            EXPECT_GT(ds::density_map().rho_max, 100.0f);
        }
    }
}

// A job whose reflection file and map are named by their paths in a deep folder, as the
// dialog's Browse gives them: it runs from the Calculations menu, and a save keeps the names
// whole, so the saved job runs alike.
TEST_F(Fourier_Run, AJobOfADeepFolderRunsAndIsSavedWithItsNames) {
    fs::remove(dir.path() / "bin" / "fourier");
    fs::create_symlink(lkrn_test_paths::program("fourier"), dir.path() / "bin" / "fourier");
    const fs::path data = fs::path(LATKERN_TEST_DATA) / "fourier";
    const std::string shipped = lkrn_test::read_file(data / "pbso4x.inp");
    // Either folder name alone is longer than an 80-column line, yet below the 255 bytes that
    // common file systems allow for one name.
    for (const std::size_t depth : {100u, 170u}) {
        SCOPED_TRACE(depth);
        const fs::path job = dir.path() / std::string(depth, 'd');
        fs::create_directories(job);
        fs::copy_file(data / "pbso4x.fou", job / "pbso4x.fou");
        std::string text = shipped;
        // 20 is the length of the text searched for, and 10 that of "File   bin" below. The second
        // search runs on the text already changed, so the longer first line does not upset its
        // position.
        text.replace(text.find("File  fou pbso4x.fou"), 20,
                     "File  fou " + (job / "pbso4x.fou").string());
        text.replace(text.find("File   bin"), 10, "File   bin " + (job / "lead").string());
        lkrn_test::write_file(job / "pbso4x.inp", text);
        for (const bool saved : {false, true}) {
            SCOPED_TRACE(saved ? "saved" : "as written");
            // The folder is kept for both passes, so the map of the first has to go before the
            // second can prove that it wrote its own. The input is still the hand-written one when
            // the second pass opens it.
            fs::remove(job / "lead.bin");
            kit::Kit_Answer open;
            open.path = (job / "pbso4x.inp").string();
            answers.push_back(open);
            ds::Denscope_Command(ds::Cmd_Open);
            ASSERT_FALSE(ds::state().Error);
            // The whole path must survive reading, at both depths.
            EXPECT_EQ(ds::input().Reflection_File, (job / "pbso4x.fou").string());
            if (saved) {
                answers.push_back(open);
                ds::Denscope_Command(ds::Cmd_Save);
                ASSERT_FALSE(ds::state().Error);
                // Looks in the file just saved over the job for the map's full path, which a
                // shortened name would not match.
                EXPECT_NE(lkrn_test::read_file(job / "pbso4x.inp").find((job / "lead").string()),
                          std::string::npos);
            }
            const std::size_t boxes = message_texts().size();
            w::Win_Message leave;
            leave.value1 = ds::Cmd_Leave_Map;
            w::detail::post(w::MenuSelect, leave);
            ds::Denscope_Command(ds::Cmd_Fourier_Program);
            EXPECT_TRUE(answers.empty());
            EXPECT_EQ(message_texts().size(), boxes);
            EXPECT_TRUE(ds::state().Run_Success);
            EXPECT_TRUE(fs::exists(job / "lead.bin"));
            EXPECT_GT(ds::density_map().rho_max, 100.0f);
        }
    }
}

} // namespace

// The file commands through the menu handlers: open and save of the shipped examples, the
// run of the refinement program, the change check, the views, printing and closing.
#include <QTimer>

#include <cerrno>
#include <chrono>

#include <unistd.h>

#include "editor/shell/file_commands.h"
#include "editor/shell/general_dialog.h"
#include "library/runtime/files.h"
#include "tests/editor/shell/vosil_test_support.h"
#include "tests/engine/support/run_listing.h"
#include "tests/functional/process.h"
#include "tests/support/fortran_reads.h"
#include "tests/support/held_run.h"
#include "tests/support/printed_pages.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

constexpr const char *Changed_Question =
    "Question: The PCR File was modified by external program\r\nRe-load PCR File?";

class File_Commands_Test : public Vosil_Test {
protected:
    // Any message but a command: the loop runs the change check alone.
    void idle() { v::Handle_Message(0, {}); }
    void shift_time(const fs::path &file, int seconds) {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(seconds));
    }
    std::string question_box() const {
        std::string q;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box && r.buttons == kit::Box_Buttons::Yes_No)
                q += "Question: " + r.text;
        return q;
    }
};

// Magnetic domains in a phase's commands, a population refined under a multiplier of minus a
// third: Save from the menu writes the MAGDOM lines so that gfortran reads them back to the
// populations and codewords opened (the codeword came back as -310.33).
TEST_F(File_Commands_Test, SavedDomainLinesReadBackAsOpened) {
    copy_example("lamno3n");
    std::string text = read_text(dir / "lamno3n.pcr");
    const auto put = [&](const std::string &from, const std::string &to) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    put("LaMnO3\n!\n!Nat", "LaMnO3\nCOMMANDS\nMAGDOM u,v,w : 0.25 -310.333333\n"
                           "MAGDOM w,v,u : 0.75 0.0\nEND COMMANDS\n!\n!Nat");
    put("        30    !Number", "        31    !Number");
    write_text(dir / "lamno3n.pcr", text);
    start({"lamno3n"});
    EXPECT_TRUE(command(v::Cmd_Save));
    std::vector<std::string> after_colon;
    for (const std::string &l : lkrn_test::lines_of(read_text(dir / "lamno3n.pcr")))
        if (l.starts_with("MAGDOM"))
            after_colon.push_back(l.substr(l.find(':') + 1));
    ASSERT_EQ(after_colon.size(), 2u);
    if (!lkrn_test::fortran_reads_available())
        GTEST_SKIP() << "gfortran not available";
    const auto read = lkrn_test::fortran_reads(after_colon, {2, 2});
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0].iostat, 0) << after_colon[0];
    EXPECT_EQ(read[0].values, (std::vector<float>{0.25f, -310.333333f})) << after_colon[0];
}

TEST_F(File_Commands_Test, SavedFileRefinesAsTheOriginalAndSavesAgainTheSame) {
    copy_example();
    copy_example("pbso4n", dir / "original");
    start({"pbso4n"});
    EXPECT_TRUE(command(v::Cmd_Save));
    EXPECT_TRUE(v::Shell_State.Saved);
    const std::string saved = read_text("pbso4n.pcr");
    files.push_back((dir / "pbso4n.pcr").string());
    command(v::Cmd_Open);
    EXPECT_FALSE(v::Shell_State.Saved);
    command(v::Cmd_Save);
    EXPECT_EQ(read_text("pbso4n.pcr"), saved);
    EXPECT_TRUE(boxes().empty());
    for (const fs::path &folder : {dir / "original", dir}) {
        const auto r = lkrn_test::run_process(KSTR_PATH, {"pbso4n"}, folder);
        ASSERT_EQ(r.status, 0) << folder << "\n" << r.out;
    }
    const float rwp = lkrn_test::final_rwp(dir / "original" / "pbso4n.out");
    ASSERT_GT(rwp, 0.0f);
    EXPECT_NEAR(lkrn_test::final_rwp(dir / "pbso4n.out"), rwp, 1e-4f * rwp);
}

TEST_F(File_Commands_Test, OpenKeepsTheFolderInTheCodeAndCutsAtTheLastDot) {
    copy_example("pbso4n", dir / "a.b");
    fs::copy_file(dir / "a.b" / "pbso4n.pcr", dir / "a.b" / "my.test.pcr");
    files.push_back((dir / "a.b" / "my.test.pcr").string());
    start();
    command(v::Cmd_Open);
    EXPECT_EQ(v::Shell_State.Current_Code, (dir / "a.b" / "my.test").string());
    EXPECT_EQ(v::Vosil_Settings.Last_Directory, (dir / "a.b").string());
    EXPECT_EQ(fs::current_path(), dir / "a.b");
    EXPECT_EQ(v::Pattern_Count(), 1);
    const auto open = asked_of(kit::Ask_Kind::Open_File);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].filter, "Kestrand Input File|*.pcr|");
    EXPECT_EQ(open[0].title, "Kestrand Files (PCR)");
}

TEST_F(File_Commands_Test, SaveAsWritesUnderTheChosenName) {
    copy_example();
    fs::create_directories(dir / "sub");
    start({"pbso4n"});
    files.push_back((dir / "sub" / "copy.pcr").string());
    command(v::Cmd_Save_As);
    EXPECT_TRUE(fs::exists(dir / "sub" / "copy.pcr"));
    EXPECT_EQ(v::Shell_State.Current_Code, (dir / "sub" / "copy").string());
    EXPECT_EQ(status_part(1), (dir / "sub" / "copy").string());
    EXPECT_FALSE(v::Shell_State.Saved);
    // Its own write is no change of another program.
    idle();
    EXPECT_EQ(question_box(), "");
}

TEST_F(File_Commands_Test, RunSavesFirstThenStartsTheWindowedProgram) {
    copy_example();
    start({"pbso4n"});
    t::Title = "Saved before the run";
    command(v::Cmd_Kestrand);
    const auto started = asked_of(kit::Ask_Kind::Process);
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"wkstr", "pbso4n"}));
    EXPECT_TRUE(started[0].wait);
    // The run left the control file as it was: nothing to reload.
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(read_text("pbso4n.pcr").substr(0, 20), "Saved before the run");
    // Edits after a save go into the file before the next run.
    t::Title = "Edited after the save";
    command(v::Cmd_Kestrand);
    EXPECT_EQ(read_text("pbso4n.pcr").substr(0, 21), "Edited after the save");
}

// The reload is offered only when the run wrote the control file; a No keeps the model and
// the change check stays quiet about the run's own write.
TEST_F(File_Commands_Test, RunOffersTheReloadOnlyForANewControlFile) {
    for (const bool writes : {false, true}) {
        copy_example();
        start({"pbso4n"});
        on_process = [&](const kit::Kit_Request &) {
            if (writes) {
                write_text("pbso4n.pcr", "Refined by the run\n" + read_text("pbso4n.pcr"));
                shift_time("pbso4n.pcr", 5);
            }
            return kit::Kit_Answer{};
        };
        const std::size_t before = boxes().size();
        buttons.push_back(2);
        command(v::Cmd_Kestrand);
        idle();
        const std::vector<std::string> all = boxes();
        const std::vector<std::string> asked_now(all.begin() + static_cast<long>(before),
                                                 all.end());
        EXPECT_EQ(asked_now, writes ? std::vector<std::string>{": Re-load PCR File?"}
                                    : std::vector<std::string>{})
            << writes;
        EXPECT_EQ(t::Title.substr(0, 5), "PbSO4");
        buttons.clear();
        w::WindowClose();
    }
}

TEST_F(File_Commands_Test, RunAsksForTheDataFileOnlyWhenTheJobNeedsOne) {
    const struct {
        int job;
        bool data_file_beside;
        bool asks;
    } cases[] = {{1, false, true},  {0, false, true},   {-1, false, true},
                 {2, false, false}, {-3, false, false}, {1, true, false}};
    for (const auto &c : cases) {
        copy_example();
        fs::remove("pbso4n.dat");
        if (c.data_file_beside)
            write_text("pbso4n.dat", "1\n");
        start({"pbso4n"});
        // The writer keeps the one-pattern layout for a "COMM" title only.
        t::Title = "COMM PbSO4";
        t::Single_Pattern_Layout = true;
        t::Job[0] = c.job;
        const std::size_t before = asked_of(kit::Ask_Kind::Open_File).size();
        files.push_back((dir / "mydata.dat").string());
        command(v::Cmd_Kestrand);
        const auto opened = asked_of(kit::Ask_Kind::Open_File);
        ASSERT_EQ(opened.size(), before + (c.asks ? 1u : 0u))
            << c.job << " " << (boxes().empty() ? "" : boxes()[0]);
        if (c.asks) {
            EXPECT_EQ(opened.back().filter, "Kestrand Data File|*.dat;*.int;*.csv|");
            EXPECT_EQ(opened.back().title, "Kestrand Files (DAT, INT, etc)");
            EXPECT_EQ(asked_of(kit::Ask_Kind::Process).back().arguments,
                      (std::vector<std::string>{"wkstr", "pbso4n", "mydata"}));
        } else {
            files.clear();
            EXPECT_EQ(asked_of(kit::Ask_Kind::Process).back().arguments,
                      (std::vector<std::string>{"wkstr", "pbso4n"}));
        }
        w::WindowClose();
    }
}

TEST_F(File_Commands_Test, ANameWithABlankIsOneArgument) {
    copy_example();
    fs::copy_file("pbso4n.pcr", "my run.pcr");
    write_settings("  Kestrand = refine --quiet\n");
    start({"my run.pcr"});
    command(v::Cmd_Kestrand);
    EXPECT_EQ(asked_of(kit::Ask_Kind::Process).back().arguments,
              (std::vector<std::string>{"refine", "--quiet", "my run"}));
}

// kstr itself, found on PATH under the name the settings give it, refines the file; the
// answer Yes loads the refined file and the Editor menu offers the run's listing.
TEST_F(File_Commands_Test, RunOfTheRefinementProgramOnPath) {
    copy_example();
    fs::create_directories(dir / "bin");
    write_text(dir / "bin" / "refine", "#!/bin/sh\nexec '" + std::string(KSTR_PATH) + "' \"$@\"\n");
    fs::permissions(dir / "bin" / "refine", fs::perms::owner_all);
    const std::string path = ::getenv("PATH");
    on_process = [&](const kit::Kit_Request &r) {
        qputenv("PATH", (dir.string() + "/bin:" + path).c_str());
        const auto p = lkrn_runtime::run_process(r.arguments, (dir / "run.log").string(), r.wait,
                                                 dir.string());
        qputenv("PATH", path.c_str());
        kit::Kit_Answer a;
        a.error = p.error;
        a.exit_status = p.exit_status;
        return a;
    };
    write_settings("  Kestrand = refine\n");
    start({"pbso4n"});
    EXPECT_FALSE(item_enabled(40025));
    const std::string before = read_text("pbso4n.pcr");
    buttons.push_back(1);
    command(v::Cmd_Kestrand);
    ASSERT_TRUE(fs::exists("pbso4n.out")) << read_text(dir / "run.log");
    EXPECT_GT(lkrn_test::final_rwp("pbso4n.out"), 0.0f);
    EXPECT_NE(read_text("pbso4n.pcr"), before);
    EXPECT_TRUE(item_enabled(40025));
    EXPECT_EQ(v::Pattern_Count(), 1);
    // The reload recorded the refined file's stamp: nothing more is asked.
    idle();
    EXPECT_EQ(boxes(), std::vector<std::string>{": Re-load PCR File?"});
}

// While a run (a refinement program that runs until the test lets it end) is waited for, the
// window answers its Exit: the wait ends at once, the run goes on to its end, and the Exit
// waits in the queue for the editor's loop.
TEST_F(File_Commands_Test, ExitAnswersWhileARunIsWaitedFor) {
    copy_example();
    fs::create_directories(dir / "bin");
    write_text(dir / "bin" / "slowrun",
               "#!/bin/sh\n" + lkrn_test_support::held_until("go", ": > ran") + "\n");
    fs::permissions(dir / "bin" / "slowrun", fs::perms::owner_all);
    const std::string path = ::getenv("PATH");
    on_process = [&](const kit::Kit_Request &r) {
        qputenv("PATH", (dir.string() + "/bin:" + path).c_str());
        const kit::Kit_Answer a = kit::start_program(r);
        qputenv("PATH", path.c_str());
        return a;
    };
    write_settings("  Kestrand = slowrun\n");
    start({"pbso4n"});
    QTimer::singleShot(300, [] {
        w::Win_Message m;
        m.value1 = v::Cmd_Exit;
        w::WMessagePost(w::MenuSelect, m);
    });
    command(v::Cmd_Kestrand);
    // The wait ended while the run still goes on.
    EXPECT_FALSE(fs::exists(dir / "ran"));
    bool exit_queued = false;
    for (int itype = 1; itype != 0;) {
        w::Win_Message m;
        w::WMessagePeek(itype, m);
        exit_queued = exit_queued || (itype == w::MenuSelect && m.value1 == v::Cmd_Exit);
    }
    EXPECT_TRUE(exit_queued);
    write_text(dir / "go", "");
    EXPECT_TRUE(lkrn_test_support::settle_until([&] { return fs::exists(dir / "ran"); }));
}

// During a held run, a menu command that only starts a program starts it then, and a section
// button (the Refinement one) says why it cannot open while the run has the file; neither is
// replayed once the run ends.
TEST_F(File_Commands_Test, ClicksDuringARunAreAnsweredThen) {
    copy_example();
    fs::create_directories(dir / "bin");
    write_text(dir / "bin" / "slowrun",
               "#!/bin/sh\n" + lkrn_test_support::held_until("go", ": > ran") + "\n");
    fs::permissions(dir / "bin" / "slowrun", fs::perms::owner_all);
    const std::string path = ::getenv("PATH");
    on_process = [&](const kit::Kit_Request &r) {
        if (r.arguments.front() != "slowrun")
            return kit::Kit_Answer{};
        qputenv("PATH", (dir.string() + "/bin:" + path).c_str());
        const kit::Kit_Answer a = kit::start_program(r);
        qputenv("PATH", path.c_str());
        return a;
    };
    write_settings("  Kestrand = slowrun\n");
    start({"pbso4n"});
    std::size_t starts_during = 0;
    std::vector<std::string> boxes_during;
    QTimer clicks;
    QObject::connect(&clicks, &QTimer::timeout, [&] {
        if (kit::waited_program() != "slowrun" || fs::exists(dir / "go"))
            return;
        w::Win_Message m;
        m.value1 = v::Cmd_Denscope;
        w::detail::post(w::MenuSelect, m);
        m.win = v::Main_Dialog;
        m.value1 = v::Btn_Refinement;
        w::detail::post(w::PushButton, m);
        starts_during = asked_of(kit::Ask_Kind::Process).size();
        boxes_during = boxes();
        write_text(dir / "go", "");
    });
    clicks.start(30);
    command(v::Cmd_Kestrand);
    clicks.stop();
    EXPECT_TRUE(fs::exists(dir / "ran"));
    EXPECT_EQ(starts_during, 2u);
    EXPECT_EQ(asked_of(kit::Ask_Kind::Process).back().arguments,
              std::vector<std::string>{"denscope"});
    EXPECT_EQ(boxes_during,
              std::vector<std::string>{
                  "Information Message: Sorry, this command cannot run while slowrun runs!"});
    for (int itype = 1; itype != 0;) {
        w::Win_Message m;
        w::WMessagePeek(itype, m);
        EXPECT_NE(itype, w::PushButton);
        EXPECT_NE(itype, w::MenuSelect);
    }
}

TEST_F(File_Commands_Test, ChangeCheckAsksOnlyForANewerOrResizedFile) {
    copy_example();
    start({"pbso4n"});
    const fs::path pcr = dir / "pbso4n.pcr";
    // An older time: a file put back from a copy.
    shift_time(pcr, -100);
    idle();
    EXPECT_EQ(question_box(), "");
    // The same time and size: nothing can be told.
    shift_time(pcr, 100);
    std::string text = read_text(pcr);
    text[0] = 'X';
    const auto when = fs::last_write_time(pcr);
    write_text(pcr, text);
    fs::last_write_time(pcr, when);
    idle();
    EXPECT_EQ(question_box(), "");
    // A later time: asked once; No records the stamp.
    shift_time(pcr, 5);
    buttons.push_back(2);
    idle();
    EXPECT_EQ(question_box(), Changed_Question);
    idle();
    EXPECT_EQ(question_box(), Changed_Question);
    // The same time and another size; Yes loads the file again.
    write_text(pcr, read_text(pcr) + "\n");
    fs::last_write_time(pcr, when + std::chrono::seconds(5));
    buttons.push_back(1);
    idle();
    EXPECT_EQ(question_box(), std::string(Changed_Question) + Changed_Question);
    EXPECT_EQ(t::Title.substr(0, 5), "XbSO4");
    // A save of the editor's own is no change.
    command(v::Cmd_Save);
    idle();
    EXPECT_EQ(question_box(), std::string(Changed_Question) + Changed_Question);
}

// Open, New, a template, Exit and the window's close ask before they drop edits: Yes saves them
// first, No drops them, Cancel keeps the editor as it was. A model as loaded goes without a word.
TEST_F(File_Commands_Test, EditsAreNeverDroppedWithoutAQuestion) {
    constexpr int Close_Request = -1;
    const struct {
        int command;
        bool edited;
        int button;
    } cases[] = {{v::Cmd_Open, true, 1},      {v::Cmd_Open, true, 2},   {v::Cmd_Open, true, 3},
                 {v::Cmd_Open, false, 0},     {v::Cmd_New, true, 1},    {v::Cmd_New, true, 3},
                 {v::Cmd_File_Exit, true, 2}, {v::Cmd_Exit, true, 3},   {v::Cmd_Exit, false, 0},
                 {Close_Request, true, 1},    {Close_Request, true, 3}, {v::Cmd_Template, true, 3}};
    for (const auto &c : cases) {
        const std::string label = std::to_string(c.command) + " " + std::to_string(c.edited) + " " +
                                  std::to_string(c.button);
        copy_example();
        std::string other = read_text("pbso4n.pcr");
        write_text("other.pcr", other.replace(0, 5, "Other"));
        start({"pbso4n"});
        const std::string original = read_text("pbso4n.pcr");
        if (c.edited)
            t::Title = "Edited title";
        files.push_back((dir / "other.pcr").string());
        if (c.button)
            buttons.push_back(c.button);
        const std::size_t before = boxes().size();
        const bool still_open = c.command == Close_Request
                                    ? v::Handle_Message(w::CloseRequest, w::Win_Message{})
                                    : command(c.command);
        const std::vector<std::string> all = boxes();
        const std::vector<std::string> asked_now(all.begin() + static_cast<long>(before),
                                                 all.end());
        EXPECT_EQ(asked_now,
                  c.edited ? std::vector<std::string>{"Unsaved changes: The PCR File has changes "
                                                      "that were not saved\r\nSave them first?"}
                           : std::vector<std::string>{})
            << label;
        const bool goes_on = !(c.edited && c.button == 3);
        if (c.edited && c.button == 1)
            EXPECT_EQ(read_text("pbso4n.pcr").substr(0, 12), "Edited title") << label;
        else
            EXPECT_EQ(read_text("pbso4n.pcr"), original) << label;
        if (c.command == v::Cmd_Open)
            EXPECT_EQ(t::Title.substr(0, 5), goes_on ? "Other" : "Edite") << label;
        else if (c.command == v::Cmd_New)
            EXPECT_EQ(t::Title, goes_on ? "COMM " : "Edited title") << label;
        else
            EXPECT_EQ(still_open, !goes_on) << label;
        files.clear();
        buttons.clear();
        w::WindowClose();
    }
}

TEST_F(File_Commands_Test, CloseWritesANeverSavedModelFirst) {
    copy_example();
    start({"pbso4n"});
    t::Title = "Edited in a dialog";
    command(v::Cmd_Close);
    EXPECT_EQ(read_text("pbso4n.pcr").substr(0, 18), "Edited in a dialog");
    EXPECT_EQ(v::Shell_State.Current_Code, "");
    EXPECT_EQ(status_part(1), "");
    EXPECT_EQ(status_part(2), "Profiles:  0");
    EXPECT_FALSE(item_enabled(v::Cmd_Save));
    EXPECT_FALSE(button_enabled(v::Btn_General));
}

TEST_F(File_Commands_Test, FailedLoadDropsTheHalfReadModel) {
    copy_example();
    const std::string good = read_text("pbso4n.pcr");
    std::string bad = good;
    bad.resize(bad.find("!Nph"));
    bad += "!Nph Dum Ias Nre Cry Opt Aut\n   x   y\n";
    write_text("bad.pcr", bad);
    start({"pbso4n"});
    files.push_back((dir / "bad.pcr").string());
    command(v::Cmd_Open);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0].substr(0, 15), "Error Message: ");
    EXPECT_EQ(v::Pattern_Count(), 0);
    EXPECT_FALSE(item_enabled(v::Cmd_Save));
    EXPECT_FALSE(item_enabled(v::Cmd_Close));
    EXPECT_FALSE(item_enabled(v::Cmd_Kestrand));
    EXPECT_FALSE(button_enabled(v::Btn_Phases));
    EXPECT_EQ(read_text("bad.pcr"), bad);
    EXPECT_EQ(read_text("pbso4n.pcr"), good);
}

// A control file cut short, wherever it ends before its last section, is refused with its
// name and the line it ends at, never as a "Non FATAL" end of a unit; the box holds it whole.
TEST_F(File_Commands_Test, AFileCutShortIsRefusedNamingItsLastLine) {
    copy_example();
    const std::string good = read_text("pbso4n.pcr");
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < good.size();) {
        const auto end = good.find('\n', at);
        lines.push_back(good.substr(at, end - at));
        at = end == std::string::npos ? good.size() : end + 1;
    }
    start({"pbso4n"});
    for (const std::size_t kept :
         {std::size_t{3}, std::size_t{20}, std::size_t{60}, lines.size() - 3}) {
        SCOPED_TRACE(kept);
        std::string cut;
        for (std::size_t i = 0; i < kept; ++i)
            cut += lines[i] + "\n";
        write_text("short.pcr", cut);
        const std::size_t before = boxes().size();
        files.push_back((dir / "short.pcr").string());
        command(v::Cmd_Open);
        ASSERT_EQ(boxes().size(), before + 1);
        const std::string box = boxes().back();
        EXPECT_EQ(box.find("Non FATAL"), std::string::npos) << box;
        EXPECT_NE(box.find("The control file " + (dir / "short.pcr").string() + " ends at line " +
                           std::to_string(kept) + ", before all its sections were read"),
                  std::string::npos)
            << box;
        EXPECT_EQ(v::Pattern_Count(), 0);
    }
}

// A file whose data file is not beside it opens, and the box names the data file; saved, it
// opens again the same way (the one-pattern single-crystal file of the tests, alone).
TEST_F(File_Commands_Test, AMissingDataFileIsNamedAndTheFileOpens) {
    fs::copy_file(fs::path(LATKERN_TEST_DATA) / "single_crystal" / "nacl_one_pattern.pcr",
                  dir / "nacl_one_pattern.pcr");
    start({"nacl_one_pattern"});
    EXPECT_EQ(v::Pattern_Count(), 1);
    command(v::Cmd_Save);
    const std::size_t before = boxes().size();
    files.push_back((dir / "nacl_one_pattern.pcr").string());
    command(v::Cmd_Open);
    ASSERT_EQ(boxes().size(), before + 1);
    EXPECT_NE(boxes().back().find("The data file: nacl_one_pattern.int does not exist!"),
              std::string::npos)
        << boxes().back();
    EXPECT_EQ(v::Pattern_Count(), 1);
    EXPECT_EQ(v::Phase_Count(), 1);
    EXPECT_TRUE(item_enabled(v::Cmd_Save));
}

TEST_F(File_Commands_Test, FailedSaveKeepsTheFileAndSaysSo) {
    copy_example();
    start({"pbso4n"});
    const std::string before = read_text("pbso4n.pcr");
    t::Title = "Never written";
    lkrn_runtime::fail_next_write(ENOSPC);
    command(v::Cmd_Save);
    EXPECT_EQ(read_text("pbso4n.pcr"), before);
    EXPECT_FALSE(v::Shell_State.Saved);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_NE(boxes()[0].find("pbso4n.pcr"), std::string::npos) << boxes()[0];
}

// A Save As that fails leaves the chosen name untaken: the box names the file and why, the
// window stays on the file that holds the model, in its folder, and Save writes that file.
TEST_F(File_Commands_Test, FailedSaveAsKeepsTheWindowOnItsFile) {
    const struct {
        const char *label, *name;
        int fail; // a write error of the system, or 0
        const char *reason;
    } cases[] = {
        {"a folder of that name", "taken.pcr", 0, "Is a directory"},
        {"no such folder", "missing/copy.pcr", 0, "Cannot open"},
        {"the disk full", "copy.pcr", ENOSPC, "No space left on device"},
    };
    copy_example();
    fs::create_directories(dir / "taken.pcr");
    start({"pbso4n"});
    const std::string before = read_text("pbso4n.pcr");
    t::Title = "Edited before the save";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t shown = boxes().size();
        files.push_back((dir / c.name).string());
        if (c.fail)
            lkrn_runtime::fail_next_write(c.fail);
        command(v::Cmd_Save_As);
        ASSERT_EQ(boxes().size(), shown + 1);
        const std::string box = boxes().back();
        EXPECT_NE(
            box.find("Error writing the control file " + (dir / c.name).string() + ": " + c.reason),
            std::string::npos)
            << box;
        EXPECT_EQ(box.find("does not read back"), std::string::npos) << box;
        EXPECT_EQ(v::Shell_State.Current_Code, "pbso4n");
        EXPECT_EQ(status_part(1), "pbso4n");
        EXPECT_EQ(fs::current_path(), dir);
        EXPECT_EQ(v::Vosil_Settings.Last_Directory, "");
        EXPECT_TRUE(fs::is_directory(dir / "taken.pcr"));
        EXPECT_FALSE(fs::exists(dir / "copy.pcr"));
        EXPECT_EQ(read_text("pbso4n.pcr"), before);
    }
    EXPECT_TRUE(command(v::Cmd_Save));
    EXPECT_EQ(read_text("pbso4n.pcr").substr(0, 22), "Edited before the save");
}

TEST_F(File_Commands_Test, NewStartsAnEmptyModel) {
    copy_example();
    start({"pbso4n"});
    command(v::Cmd_New);
    EXPECT_EQ(v::Shell_State.Current_Code, "");
    EXPECT_TRUE(v::Shell_State.New_File);
    EXPECT_EQ(t::Title, "COMM ");
    EXPECT_EQ(v::Pattern_Count(), 0);
    EXPECT_EQ(v::Phase_Count(), 0);
    EXPECT_TRUE(button_enabled(v::Btn_Patterns));
    EXPECT_TRUE(item_enabled(v::Cmd_Save_As));
    EXPECT_EQ(status_part(3), "Phases:  0");
}

TEST_F(File_Commands_Test, ViewsInTheSettingsEditorTakeTheFirstMatchingFile) {
    copy_example();
    write_text("pbso4n_2.out", "second\n");
    write_text("pbso4n.out", "first\n");
    write_settings("  Editor = myedit -x\n");
    start({"pbso4n"});
    command(v::Cmd_View_Out);
    command(v::Cmd_Unsaved);
    const auto started = asked_of(kit::Ask_Kind::Process);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].arguments, (std::vector<std::string>{"myedit", "-x", "pbso4n.out"}));
    EXPECT_TRUE(started[0].wait);
    EXPECT_EQ(started[1].arguments, (std::vector<std::string>{"myedit", "-x", "Unsaved.pcr"}));
    EXPECT_FALSE(fs::exists("Unsaved.pcr"));
}

TEST_F(File_Commands_Test, UnsavedFileInTheTextWindowLeavesNothingBehind) {
    copy_example();
    start({"pbso4n"});
    std::string shown, title;
    QTimer::singleShot(50, [&] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "External Vosil Text Editor") {
                title = top->windowTitle().toStdString();
                shown = w::WEditGetText();
                EXPECT_TRUE(fs::exists("Unsaved.pcr"));
                top->close();
            }
    });
    command(v::Cmd_Unsaved);
    EXPECT_EQ(title, "External Vosil Text Editor");
    EXPECT_EQ(shown.substr(0, 5), "PbSO4");
    EXPECT_FALSE(fs::exists("Unsaved.pcr"));
    EXPECT_FALSE(v::Shell_State.Saved);
}

TEST_F(File_Commands_Test, PrintSendsTheChosenFileToThePrinter) {
    copy_example();
    write_text("pbso4n.out", " => the listing\n");
    start({"pbso4n"});
    files.push_back("pbso4n.out");
    files.push_back((dir / "printed.pdf").string()); // the print dialog's choice
    command(v::Cmd_Print);
    const auto open = asked_of(kit::Ask_Kind::Open_File);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].filter, "Kestrand Files|*.pcr;*.out|");
    EXPECT_EQ(open[0].title, "Print Kestrand Files");
    EXPECT_EQ(asked_of(kit::Ask_Kind::Print).size(), 1u);
    ASSERT_TRUE(fs::exists(dir / "printed.pdf"));
    EXPECT_NE(lkrn_test_support::printed_text((dir / "printed.pdf").string()).find("the listing"),
              std::string::npos);
}

} // namespace

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;

std::string main_title() {
    return w::detail::main_window() ? w::detail::main_window()->windowTitle().toStdString()
                                    : "<none>";
}

// A button of the main dialog, as the event loop hands it on.
bool main_button(int button) {
    w::Win_Message m;
    m.win = v::Main_Dialog;
    m.value1 = button;
    return v::Handle_Message(w::PushButton, m);
}

using Window_Marks_Test = Vosil_Test;

// The title bar names the file and marks edits made in a section's dialog until they are
// saved; without a file it is the program's title alone.
TEST_F(Window_Marks_Test, TitleNamesTheFileAndMarksUnsavedEdits) {
    copy_example("pbso4x");
    start({"pbso4x"});
    EXPECT_EQ(main_title(), "pbso4x.pcr - Editor of PCR Files");
    press_later(v::General_Info_Dialog, 1, [] {
        w::WDialogSelect(v::General_Info_Dialog);
        w::WDialogPutString(v::Gen_Title, "PbSO4 edited");
    });
    main_button(v::Btn_General);
    EXPECT_EQ(main_title(), "pbso4x.pcr* - Editor of PCR Files");
    // A dialog closed by Cancel changes nothing: the mark stays as it was.
    press_later(v::General_Info_Dialog, 2);
    main_button(v::Btn_General);
    EXPECT_EQ(main_title(), "pbso4x.pcr* - Editor of PCR Files");
    command(v::Cmd_Save);
    EXPECT_EQ(main_title(), "pbso4x.pcr - Editor of PCR Files");
    files.push_back((dir / "sub" / "copy.pcr").string());
    fs::create_directories(dir / "sub");
    command(v::Cmd_Save_As);
    EXPECT_EQ(main_title(), "copy.pcr - Editor of PCR Files");
    command(v::Cmd_Close);
    EXPECT_EQ(main_title(), "Editor of PCR Files");
    command(v::Cmd_New);
    EXPECT_EQ(main_title(), "Editor of PCR Files");
}

// The console program run from the window would show nothing of the run: an older setting
// that names kstr starts wkstr, from the same folder or from PATH, with the same arguments;
// kstr itself where no wkstr is found.
TEST_F(Window_Marks_Test, ConsoleProgramSettingStartsTheWindowedOne) {
    copy_example("pbso4x");
    for (const char *folder : {"onpath", "suite", "console"}) {
        fs::create_directories(dir / folder);
        for (const char *name : {"kstr", "wkstr"}) {
            if (std::string(folder) == "console" && std::string(name) == "wkstr")
                continue;
            write_text(dir / folder / name, "#!/bin/sh\n");
            fs::permissions(dir / folder / name, fs::perms::owner_all);
        }
    }
    // Relative to the working folder: a settings line holds 80 characters.
    const std::string suite = "./suite", console = "./console";
    const struct {
        std::string path, setting;
        std::vector<std::string> started;
    } cases[] = {
        {(dir / "onpath").string(), "kstr", {"wkstr", "pbso4x"}},
        {(dir / "console").string(), "kstr", {"kstr", "pbso4x"}},
        {(dir / "console").string(), suite + "/kstr", {suite + "/wkstr", "pbso4x"}},
        {(dir / "onpath").string(), console + "/kstr", {console + "/kstr", "pbso4x"}},
        {(dir / "console").string(), "wkstr", {"wkstr", "pbso4x"}},
        {(dir / "onpath").string(), "kstr-1.2 -v", {"kstr-1.2", "-v", "pbso4x"}},
        {(dir / "onpath").string(), suite + "/refine", {suite + "/refine", "pbso4x"}},
    };
    const std::string path = ::getenv("PATH");
    for (const auto &c : cases) {
        write_settings("  Kestrand = " + c.setting + "\n");
        qputenv("PATH", c.path.c_str());
        start({"pbso4x"});
        command(v::Cmd_Kestrand);
        qputenv("PATH", path.c_str());
        ASSERT_FALSE(asked_of(kit::Ask_Kind::Process).empty());
        EXPECT_EQ(asked_of(kit::Ask_Kind::Process).back().arguments, c.started) << c.setting;
        // The setting itself is kept as the user wrote it.
        EXPECT_EQ(v::Vosil_Settings.Kestrand, c.setting);
        w::WindowClose();
    }
}

// A file the reader refuses is named in the box, with the line the reader stopped at.
TEST_F(Window_Marks_Test, RefusedFileIsNamedWithItsLine) {
    copy_example("pbso4x");
    std::string bad = read_text("pbso4x.pcr");
    const std::size_t at = bad.find("!Nph");
    const int line = 1 + static_cast<int>(std::count(bad.begin(), bad.begin() + at, '\n')) + 1;
    bad.resize(at);
    bad += "!Nph Dum Ias Nre Cry Opt Aut\n   x   y\n";
    write_text("bad.pcr", bad);
    start();
    files.push_back((dir / "bad.pcr").string());
    command(v::Cmd_Open);
    ASSERT_EQ(boxes().size(), 1u);
    const std::string box = boxes()[0];
    EXPECT_NE(box.find((dir / "bad.pcr").string()), std::string::npos) << box;
    EXPECT_NE(box.find("line: " + std::string(line < 10 ? "     " : "    ") + std::to_string(line)),
              std::string::npos)
        << box;
    EXPECT_EQ(main_title(), "Editor of PCR Files");
}

} // namespace

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;

// A line without its carriage return and the blanks at its end.
std::string right_trimmed(std::string line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

// A printed file's letters are its letters: UTF-8 where the file is (printed as "Ã…ngstrÃ¶m"
// before), an older file's Latin-1 otherwise.
TEST_F(File_Commands_Test, PrintShowsTheLettersOfTheFile) {
    copy_example();
    start({"pbso4n"});
    const struct {
        const char *bytes, *printed;
    } cases[] = {
        {"PbSO4 \xc3\x85ngstr\xc3\xb6m M\xc3\xa4rz 2026\n",
         "PbSO4 \xc3\x85ngstr\xc3\xb6m M\xc3\xa4rz 2026"},
        {"Gr\xfcn, 1.5406 \xc5\n", "Gr\xc3\xbcn, 1.5406 \xc3\x85"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.printed);
        const std::string name = "letters" + std::to_string(++n);
        write_text(name + ".out", c.bytes);
        files.push_back(name + ".out");
        files.push_back((dir / (name + ".pdf")).string());
        command(v::Cmd_Print);
        ASSERT_TRUE(fs::exists(dir / (name + ".pdf")));
        const std::string text = lkrn_test_support::printed_text((dir / (name + ".pdf")).string());
        EXPECT_NE(text.find(c.printed), std::string::npos) << text;
    }
}

using Printout_Test = Vosil_Test;

// The printout of a control file keeps each line whole, so that its data lines stand under
// their headers: in Ghostscript's text of the first page (a blank for each character cell of
// the monospaced font) every line of the file stands as in the file, one margin to its left,
// and no ink runs off the page.
TEST_F(Printout_Test, ControlFileLinesStayWhole) {
    copy_example("pbso4x");
    start({"pbso4x"});
    const std::string pdf = (dir / "printed.pdf").string();
    files.push_back("pbso4x.pcr");
    files.push_back(pdf);
    command(v::Cmd_Print);
    ASSERT_TRUE(fs::exists(pdf));
    std::vector<std::string> printed, lines;
    {
        std::istringstream text(printed_text(pdf));
        for (std::string line; std::getline(text, line);)
            printed.push_back(right_trimmed(line));
        std::istringstream file(read_text(dir / "pbso4x.pcr"));
        for (std::string line; std::getline(file, line);)
            lines.push_back(right_trimmed(line));
    }
    while (!printed.empty() && printed.back().empty())
        printed.pop_back();
    ASSERT_GT(printed.size(), 20u);
    ASSERT_LE(printed.size(), lines.size());
    // The file's first line begins in its first column: the margin is what stands before it.
    const std::size_t margin = printed[0].find_first_not_of(' ');
    ASSERT_NE(margin, std::string::npos);
    for (std::size_t i = 0; i < printed.size(); ++i)
        ASSERT_EQ(printed[i], lines[i].empty() ? "" : std::string(margin, ' ') + lines[i])
            << "line " << i + 1;
    const QImage page = printed_page(pdf, 100);
    ASSERT_FALSE(page.isNull());
    int right = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = page.width() - 1; x > right; --x)
            if (qGray(page.pixel(x, y)) < 128) {
                right = x;
                break;
            }
    EXPECT_GT(right, page.width() / 2);
    EXPECT_LT(right, page.width() - 10);
}

} // namespace

// The editor's main window: start-up from the command line, the status bar, the states of
// the commands and buttons, the Editor menu, the user tools and the exit.
#include <QTimer>

#include "tests/editor/shell/vosil_test_support.h"
#include "tests/support/held_run.h"

namespace {

using namespace lkrn_test_support;
namespace v = lkrn_vosil;
namespace w = lkrn_winteracter;

// Ids of the main dialog's buttons that are enabled once a model is loaded and disabled without
// one. The two start-up tests walk the same list with opposite expectations, so an id added here
// must follow that rule in both.
constexpr int Section_Buttons[] = {1002, 1004, 1005, 1030, 1457, 1006, 1008};
// Menu commands that need a loaded model, checked both ways like the buttons. 40025 is left out
// because it is disabled in both cases: it needs the result of a run, not just a model.
constexpr int File_Commands[] = {40041, 40008, 40009, 40036, 40022, 40002, 40023, 40013};

class Main_Window_Test : public Vosil_Test {};

TEST_F(Main_Window_Test, StartsOnTheCommandLinesFileFromTheWorkingFolder) {
    copy_example();
    // The clock is fixed before start() so that the first status texts are known. The values run
    // year, month, day, then hour, minute and second after the fourth one: 5 March reads " 5/
    // 3/2026", padded with blanks, and 9, 7, 3 reads " 9:07:03", where only minutes and seconds
    // get a leading zero.
    lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 3, 5, 0, 9, 7, 3, 0});
    // A folder of the argument that does not exist is dropped: the file is the working
    // folder's.
    start({"elsewhere/pbso4n.pcr"});
    EXPECT_EQ(v::Shell_State.Current_Code, "pbso4n");
    EXPECT_EQ(status_part(1), "pbso4n");
    EXPECT_EQ(status_part(2), "Profiles:  1");
    EXPECT_EQ(status_part(3), "Phases:  1");
    EXPECT_EQ(status_part(4), " 5/ 3/2026");
    EXPECT_EQ(status_part(5), " 9:07:03");
    // The clock goes on by itself.
    lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 3, 5, 0, 19, 0, 9, 0});
    // The status bar catches up with the new time a little later, so the test waits for the text
    // instead of comparing at once.
    EXPECT_TRUE(settle_until([] { return status_part(5) == "19:00:09"; })) << status_part(5);
    for (int b : Section_Buttons)
        EXPECT_TRUE(button_enabled(b)) << b;
    for (int c : File_Commands)
        EXPECT_TRUE(item_enabled(c)) << c;
    // The view of the listing waits for a run.
    EXPECT_FALSE(item_enabled(40025));
    EXPECT_TRUE(boxes().empty());
}

// A file named by its whole path, as the desktop names a file it opens: its folder becomes
// the working folder.
TEST_F(Main_Window_Test, StartsOnAFileOfAnotherFolderNamedByItsPath) {
    // The example goes only into "other", not into the working folder, so the model can load only
    // if the folder of the argument is used.
    copy_example("pbso4n", dir / "other");
    start({(dir / "other" / "pbso4n.pcr").string()});
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(status_part(1), "pbso4n");
    EXPECT_EQ(status_part(2), "Profiles:  1");
    // The current path comes back with symbolic links resolved, so the expected folder is resolved
    // too before the two are compared.
    EXPECT_EQ(fs::current_path(), fs::canonical(dir / "other"));
}

TEST_F(Main_Window_Test, StartsWithoutAModelWhenNoFileIsNamed) {
    start();
    EXPECT_EQ(status_part(1), "");
    EXPECT_EQ(status_part(2), "Profiles:  0");
    for (int b : Section_Buttons)
        EXPECT_FALSE(button_enabled(b)) << b;
    for (int c : File_Commands)
        EXPECT_FALSE(item_enabled(c)) << c;
    EXPECT_FALSE(item_enabled(40025));
    // These commands must stay usable with no model, as they do not depend on one.
    for (int c : {40006, 40007, 40015, 40017, 40018, 40045, 40020})
        EXPECT_TRUE(item_enabled(c)) << c;
}

TEST_F(Main_Window_Test, CommandLineCodeDropsTheFolderAndAllFromTheFirstDot) {
    const struct {
        // The order of the two cuts matters. In "/a/b.c/run1.pcr" the folder has to go first, or
        // the dot of "b.c" would end the code too early. "my.test.pcr" shows that the first dot
        // counts, not the last, and "plain" that a name without a dot is kept whole.
        const char *arg, *code;
    } cases[] = {{"my.test.pcr", "my"}, {"/a/b.c/run1.pcr", "run1"}, {"plain", "plain"}};
    for (const auto &c : cases) {
        const std::vector<std::string> args{c.arg};
        v::Get_Command_Line_Code(args);
        EXPECT_EQ(v::Shell_State.Current_Code, c.code) << c.arg;
    }
}

TEST_F(Main_Window_Test, MissingCommandLineFileIsReportedAndStartsWithoutAModel) {
    start({"nothere.pcr"});
    // An ASSERT, because the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "Error Message: The required input file wasn't found\nnothere.pcr");
    EXPECT_EQ(v::Shell_State.Current_Code, "");
    EXPECT_FALSE(button_enabled(1002));
}

TEST_F(Main_Window_Test, EditorMenuEnablesExactlyTheItemsWhoseFilesExist) {
    copy_example();
    // "pbso4n_2.hkl" has a number after the code and still has to enable the hkl item. "other.bac"
    // belongs to another code and must enable nothing.
    for (const char *f : {"pbso4n.out", "pbso4n_2.hkl", "pbso4n.sum", "other.bac"})
        write_text(f, "x\n");
    start({"pbso4n"});
    for (const v::Run_File_Item &it : v::Run_File_Items) {
        const std::string ext = it.extension;
        const bool present = ext == "pcr" || ext == "out" || ext == "hkl" || ext == "sum";
        EXPECT_EQ(item_enabled(it.command), present) << ext;
    }
}

TEST_F(Main_Window_Test, UserToolsGetTheirCommandsAndStartWithoutWaiting) {
    write_settings("! External Programs\n"
                   "  Tools Defined = myplot.exe file.prf Text= Plot\n"
                   "  Tools Defined = second --fast Text= Second\n"
                   "  Tools Defined = \"third tool\" a.txt Text= Third\n");
    start();
    EXPECT_TRUE(item_enabled(40042));
    // The command numbers of the tools are not consecutive: the first has 40043 and the second
    // jumps to 40145. A tool's number can't be had by adding its index to the first.
    EXPECT_EQ(v::Vosil_Settings.Tools[0].Command_Number, 40043);
    EXPECT_EQ(v::Vosil_Settings.Tools[1].Command_Number, 40145);
    EXPECT_EQ(v::Vosil_Settings.Tools[2].Command_Number, 40146);
    EXPECT_EQ(w::WMenuGetString(40043), "Plot");
    EXPECT_EQ(w::WMenuGetString(40145), "Second");
    EXPECT_EQ(w::WMenuGetString(40146), "Third");
    // The quoted "third tool" arrives as one argument without its quotes, and the Text= part is
    // only the menu text and is not passed to the program.
    const struct {
        int command;
        std::vector<std::string> arguments;
    } cases[] = {{40043, {"myplot.exe", "file.prf"}},
                 {40145, {"second", "--fast"}},
                 {40146, {"third tool", "a.txt"}}};
    for (const auto &c : cases) {
        // The requests pile up over the loop, so the count before the command shows that it added
        // exactly one, which is then the last.
        const std::size_t before = asked().size();
        EXPECT_TRUE(command(c.command));
        ASSERT_EQ(asked().size(), before + 1) << c.command;
        const kit::Kit_Request &r = asked().back();
        EXPECT_EQ(r.kind, kit::Ask_Kind::Process);
        EXPECT_EQ(r.arguments, c.arguments);
        EXPECT_FALSE(r.wait);
    }
}

TEST_F(Main_Window_Test, NoToolsDisablesUserDefined) {
    start();
    EXPECT_FALSE(item_enabled(40042));
    EXPECT_EQ(w::WMenuGetString(40043), "Empty");
}

TEST_F(Main_Window_Test, ToolsThatAreNotBuiltAnswerOnlyWithABox) {
    start();
    EXPECT_TRUE(command(40038));
    EXPECT_TRUE(command(40040));
    EXPECT_EQ(boxes(), (std::vector<std::string>{
                           "Information Message: Sorry! This option is under construction!",
                           "Information Message: Sorry! This option is under construction!"}));
    EXPECT_TRUE(command(40039));
    EXPECT_TRUE(command(40102));
    const auto started = asked_of(kit::Ask_Kind::Process);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].arguments, std::vector<std::string>{"gorbisect"});
    EXPECT_EQ(started[1].arguments, std::vector<std::string>{"denscope"});
}

TEST_F(Main_Window_Test, HelpPagesComeFromTheHelpFolderInTheBrowser) {
    write_settings("  Browser = firefox --new-tab\n");
    start();
    command(40020);
    w::Win_Message m;
    m.win = v::Main_Dialog;
    // Value 9 is the main dialog's help button. The message is handed straight to the handler,
    // with no click on a widget.
    m.value1 = 9;
    v::Handle_Message(w::PushButton, m);
    const auto pages = asked_of(kit::Ask_Kind::Help);
    ASSERT_EQ(pages.size(), 2u);
    const std::string folder = home.string() + "/vosil_htman/";
    EXPECT_EQ(pages[0].arguments,
              (std::vector<std::string>{"firefox", "--new-tab", folder + "index.htm"}));
    EXPECT_EQ(pages[1].arguments.back(), folder + "dialog_main.htm");
}

// Help that no viewer can show says so, naming the page and the viewer it tried (the one the
// settings name, else xdg-open), from the menu and from the main dialog's help button; a
// viewer that starts says nothing. The viewer is started for real, from an argument list.
TEST_F(Main_Window_Test, HelpWithNoViewerToStartSaysSo) {
    // Help requests are otherwise only recorded; here they go on to the real starter, so that a
    // missing program really fails.
    on_help = [](const kit::Kit_Request &r) { return kit::start_program(r); };
    const fs::path empty_path = dir / "no-programs";
    fs::create_directories(empty_path);
    // Copied into a string because the pointer from getenv need not stay valid once PATH is
    // changed.
    const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    const struct {
        const char *browser;
        bool path_empty;
        const char *viewer; // blank: it starts
    } cases[] = {{"no-such-viewer --new-tab", false, "no-such-viewer"},
                 {"", true, "xdg-open"},
                 {"true", false, ""}};
    const std::string folder = home.string() + "/vosil_htman/";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.browser);
        write_settings(std::string("  Browser = ") + c.browser + "\n");
        start();
        // PATH is emptied only after start(), so that just the viewer's start sees it, and is put
        // back before the checks, so that an ASSERT that leaves the test cannot leave it changed.
        if (c.path_empty)
            qputenv("PATH", empty_path.c_str());
        const std::size_t before = boxes().size();
        EXPECT_TRUE(command(40020));
        w::Win_Message m;
        m.win = v::Main_Dialog;
        m.value1 = 9;
        v::Handle_Message(w::PushButton, m);
        qputenv("PATH", old_path.c_str());
        std::vector<std::string> shown = boxes();
        shown.erase(shown.begin(), shown.begin() + static_cast<long>(before));
        if (!*c.viewer) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 2u);
            for (int i = 0; i < 2; ++i) {
                const std::string page = folder + (i == 0 ? "index.htm" : "dialog_main.htm");
                // rfind with position 0 tests how the text starts. What follows the bracket is the
                // reason of the failure, which is not compared.
                EXPECT_EQ(shown[static_cast<std::size_t>(i)].rfind(
                              "Error Message: The help page " + page +
                                  " could not be shown: its viewer " + c.viewer +
                                  " could not be started (",
                              0),
                          0u)
                    << shown[static_cast<std::size_t>(i)];
            }
            EXPECT_NE(shown[0].find("The Browser line of " + (home / "vosil.set").string()),
                      std::string::npos)
                << shown[0];
        }
        // The main dialog stays the selected one.
        EXPECT_EQ(w::WInfoDialogSelected(), v::Main_Dialog);
        // Each case starts the editor anew with its own settings, so the window of this one is
        // closed first.
        w::WindowClose();
    }
}

TEST_F(Main_Window_Test, AboutShowsVersionAndDate) {
    start();
    // The About command returns only when its dialog is closed, so the checks are queued
    // beforehand and run inside the dialog's own loop. The reject() at their end lets the command
    // return.
    QTimer::singleShot(0, [] {
        QWidget *l = w::detail::field_widget(v::About_Dialog, 1351);
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->property("text").toString().toStdString(), "Vosil (version 1.00)");
        EXPECT_EQ(w::detail::field_widget(v::About_Dialog, 1312)->property("text").toString(),
                  "Dec-2026");
        w::detail::dialog_widget(v::About_Dialog)->reject();
    });
    EXPECT_TRUE(command(40021));
    EXPECT_EQ(w::WInfoDialogSelected(), v::Main_Dialog);
}

// The whole program: its loop, the File menu's Open by the menu item, and the window's close.
TEST_F(Main_Window_Test, RunsItsLoopFromOpenToTheCloseOfTheWindow) {
    copy_example("pbso4n", dir / "data");
    // The answer for the file selector, queued before the Open item asks for it.
    files.push_back((dir / "data" / "pbso4n.pcr").string());
    int step = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // A tick that falls while a message is still being handled is skipped without counting a
        // step, so the close can't come before the Open has finished.
        if (v::detail::Handling)
            return;
        if (step == 0) {
            for (QAction *a : w::detail::main_window()->findChildren<QAction *>())
                if (a->text() == "&Open ...")
                    a->trigger();
        } else if (step == 1) {
            // Opened from the menu, the code keeps its whole path without the extension, unlike
            // the bare "pbso4n" of a start from the command line.
            EXPECT_EQ(v::Shell_State.Current_Code, (dir / "data" / "pbso4n").string());
            EXPECT_EQ(fs::current_path(), dir / "data");
            w::detail::main_window()->close();
        }
        ++step;
    });
    timer.start(20);
    EXPECT_EQ(v::vosil_main({}), 0);
    timer.stop();
    // The checks above sit in the timer's callback, so a loop that ended early would pass them by.
    // Two steps prove that both the Open and the close were reached.
    EXPECT_GE(step, 2);
    EXPECT_TRUE(fs::exists(home / "vosil.set"));
}

} // namespace

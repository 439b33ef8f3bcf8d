// The seam: every modal and every started program is recorded and answered; an unanswered
// one fails the test at once with what it asked.
#include "gui-kit/kit_seam.h"

#include <gtest/gtest-spi.h>

#include <filesystem>

#include "tests/support/gui_kit_test.h"

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;

using Seam = lkrn_test_support::Kit_Test;

TEST_F(Seam, AnUnansweredModalFailsAtOnceNamingWhatItAsked) {
    EXPECT_NONFATAL_FAILURE(
        {
            std::string name = "old.pcr";
            w::WSelectFile("PCR files|*.pcr;*.new|", w::LoadDialog, name, "Select input PCR file");
            EXPECT_EQ(name, "old.pcr");
            EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);
        },
        "unanswered open file \"Select input PCR file\" filter \"PCR files|*.pcr;*.new|\" "
        "initial \"old.pcr\"");
}

TEST_F(Seam, FileFolderColourAnswersAndWhatWasAsked) {
    kit::Kit_Answer file;
    file.path = "/data/run1.pcr";
    answers.push_back(file);
    std::string name = "run.pcr";
    w::WSelectFile("PCR files|*.pcr;*.new|", w::LoadDialog, name, "Select input PCR file");
    EXPECT_EQ(name, "/data/run1.pcr");
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 1);
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Open_File);
    EXPECT_EQ(asked().back().filter, "PCR files|*.pcr;*.new|");

    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    w::WSelectFile("Data|*.dat|", w::SaveDialog, name, "Save");
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Save_File);
    EXPECT_EQ(name, "/data/run1.pcr");
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);

    kit::Kit_Answer folder;
    folder.path = "/data";
    answers.push_back(folder);
    std::string dir;
    w::WSelectDir(0, dir, "Working folder");
    EXPECT_EQ(dir, "/data");
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Select_Folder);

    kit::Kit_Answer colour;
    colour.colour = kit::rgb(0, 128, 255);
    answers.push_back(colour);
    int c = 255;
    w::WSelectColour(c);
    EXPECT_EQ(c, 0 + 256 * 128 + 65536 * 255);
    EXPECT_EQ(asked().back().colour, 255);
}

TEST_F(Seam, CommandsAreWordListsAndHelpPagesGoToTheBrowser) {
    kit::Kit_Answer done;
    done.exit_status = 3;
    answers.push_back(done);
    EXPECT_EQ(w::IOsCommand("\"/opt/My Editor/ed\" -n \"run 1.pcr\"; rm x", true), 3);
    const kit::Kit_Request &r = asked().back();
    EXPECT_EQ(r.kind, kit::Ask_Kind::Process);
    EXPECT_EQ(r.arguments,
              (std::vector<std::string>{"/opt/My Editor/ed", "-n", "run 1.pcr;", "rm", "x"}));
    EXPECT_TRUE(r.wait);
    EXPECT_EQ(kit::describe(r),
              "process \"\" [\"/opt/My Editor/ed\" \"-n\" \"run 1.pcr;\" \"rm\" \"x\"] waiting");

    answers.push_back({});
    const std::vector<std::string> args = {"vosil", "run1.pcr"};
    EXPECT_EQ(w::IOsCommandArgs(args, false, "/data"), 0);
    EXPECT_FALSE(asked().back().wait);
    EXPECT_EQ(asked().back().working_folder, "/data");

    answers.push_back({});
    w::WHelpFile("/kss/help/dialog_main.htm  ");
    EXPECT_EQ(asked().back().kind, kit::Ask_Kind::Help);
    EXPECT_EQ(asked().back().arguments,
              (std::vector<std::string>{"xdg-open", "/kss/help/dialog_main.htm"}));
    kit::set_help_browser("firefox --new-tab");
    answers.push_back({});
    w::WHelpFile("page.htm");
    EXPECT_EQ(asked().back().arguments,
              (std::vector<std::string>{"firefox", "--new-tab", "page.htm"}));
    kit::set_help_browser("");
}

TEST(Seam_Unscripted, ProcessesRunForReal) {
    // Without a script the seam starts the program itself, with its wait flag and folder.
    kit::unscript_kit();
    const std::string dir = ::testing::TempDir() + "/seam_unscripted." + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::vector<std::string> args = {"/bin/sh", "-c", "pwd > seam_pwd.txt; exit 4"};
    EXPECT_EQ(w::IOsCommandArgs(args, true, dir), 4);
    EXPECT_GT(w::IOsFileSize(dir + "/seam_pwd.txt"), 0);
    EXPECT_EQ(w::IOsCommand("no-such-program-of-latkern", true), -1);
    std::filesystem::remove_all(dir);
}

} // namespace

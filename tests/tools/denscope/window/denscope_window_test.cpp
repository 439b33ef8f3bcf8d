// denscope's start-up, settings file, last directory, exit questions and the run of fourier,
// through the program's own start and command handlers.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include "library/runtime/clock.h"
#include "library/runtime/fixed_text.h"
#include "tests/engine/support/scratch_dir.h"
#include "tests/support/gui_kit_test.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/window/denscope_window.h"

namespace {

namespace fs = std::filesystem;
namespace ds = lkrn_denscope;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;

// Drives denscope through its own start and command handlers, with dialogs answered by the test
// kit and every request recorded. The fixture points HOME and KESTRAND at scratch folders, where
// the tests plant or read back the settings and last-directory files. An answer has to be queued
// before the command that asks for it, and asked() is examined afterwards. ds::state() is shared
// by the whole process, so a test sets or resets the parts it relies on.
std::vector<std::string> lines_of(const fs::path &p) {
    std::ifstream in(p);
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);)
        v.push_back(l);
    return v;
}

// A program start with the suite folder and HOME in a scratch folder of their own.
class Denscope : public lkrn_test_support::Kit_Test {
protected:
    lkrn_test::Scratch_Dir dir;
    fs::path home, suite, start;
    std::string old_home, old_suite;

    void SetUp() override {
        Kit_Test::SetUp();
        home = dir.path() / "home";
        suite = dir.path() / "suite";
        start = dir.path() / "work";
        fs::create_directories(home);
        fs::create_directories(suite);
        fs::create_directories(start);
        // Entering a folder that does not exist throws, so the folders are made first.
        fs::current_path(start);
        // getenv gives null for an unset variable, which must not reach std::string. The text is
        // copied here because the qputenv calls below may invalidate the pointer.
        if (const char *h = std::getenv("HOME"))
            old_home = h;
        if (const char *k = std::getenv("KESTRAND"))
            old_suite = k;
        qputenv("HOME", home.c_str());
        qputenv("KESTRAND", suite.c_str());
        // A fixed clock makes the date in the status bar predictable. It outlives the fixture, so
        // TearDown releases it.
        lkrn_runtime::fix_date_and_time(lkrn_runtime::Date_Time{2026, 6, 5, 0, 10, 0, 0, 0});
    }
    void TearDown() override {
        lkrn_runtime::fix_date_and_time(std::nullopt);
        Kit_Test::TearDown();
        qputenv("HOME", old_home.c_str());
        // An empty old value stands for a variable that was not set, so it is removed again rather
        // than left defined as empty.
        if (old_suite.empty())
            qunsetenv("KESTRAND");
        else
            qputenv("KESTRAND", old_suite.c_str());
    }
    // Parts count from 1 but the list from 0: status(3) reads element 2. The text is fetched as a
    // Qt property, so the widget's class does not matter here.
    static std::string status(int part) {
        return w::detail::status_parts()[static_cast<std::size_t>(part - 1)]
            ->property("text")
            .toString()
            .toStdString();
    }
    static bool enabled(int command) { return w::WMenuGetState(command, w::ItemEnabled) == 1; }
};

TEST_F(Denscope, StartsWithItsTitleCommandsDateAndBanner) {
    ds::Denscope_Start({});
    flush();
    QMainWindow *m = w::detail::main_window();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->windowTitle().toStdString(), "Isodens Program");
    // With no file opened, these commands have to be disabled and those of the next loop enabled.
    for (int c : {40011, 40021, 40022, 40027, 40005, 40008})
        EXPECT_FALSE(enabled(c)) << c;
    for (int c : {40025, 40026, 40024, 40029})
        EXPECT_TRUE(enabled(c)) << c;
    EXPECT_EQ(status(3), "Date:  5- 6-2026");
    // Level 13 of the default palette.
    EXPECT_EQ(ds::state().Palette[209], 255 + 256 * 128);

    ds::Draw_Main_Banner();
    flush();
    const QImage image = w::detail::pane(0)->grab().toImage();
    int blue = 0;
    // The search area is centred at 40% of the height and reaches a quarter of the width to either
    // side and a twentieth of the height up and down, so it stays inside the image.
    const int cx = image.width() / 2, cy = static_cast<int>(image.height() * 0.4);
    for (int y = cy - image.height() / 20; y <= cy + image.height() / 20; ++y)
        for (int x = cx - image.width() / 4; x <= cx + image.width() / 4; ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 1 for each clearly blue pixel and 0 otherwise. The check below
            // asks only for more than 20, since the exact count depends on how the font is drawn.
            blue += c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    EXPECT_GT(blue, 20);
    EXPECT_TRUE(asked().empty());
}

TEST_F(Denscope, MovesToTheLastDirectory) {
    const fs::path launcher_dir = dir.path() / "from-launcher";
    const fs::path own_dir = dir.path() / "from-own-file";
    fs::create_directories(launcher_dir);
    fs::create_directories(own_dir);
    struct Case {
        const char *what;
        std::string tks; // empty: no tks.set
        fs::path expected;
    };
    // A blank entry does not hide a later filled one. Once tks.set exists, the program's own file
    // is not consulted, even if the launcher's value is blank or names a missing folder; both
    // cases stay in start instead of moving to own_dir.
    const std::vector<Case> cases = {
        {"launcher first",
         "LastDirectory =   \nOther = x\nLastDirectory = " + launcher_dir.string() + "\n",
         launcher_dir},
        {"blank launcher value keeps the folder", "LastDirectory =\n", start},
        {"no launcher file", "", own_dir},
        {"a folder that cannot be entered",
         "LastDirectory = " + (dir.path() / "gone").string() + "\n", start},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The round before may have moved the process elsewhere, and the cases that expect start
        // hold only if it begins there.
        fs::current_path(start);
        fs::remove(suite / "tks.set");
        if (!c.tks.empty())
            lkrn_test::write_file(suite / "tks.set", c.tks);
        // Written in every round, so that own_dir is always on offer and only tks.set decides the
        // outcome.
        lkrn_test::write_file(home / ".denscope_dir", own_dir.string() + "\n");
        ds::Denscope_Start({});
        EXPECT_EQ(fs::current_path(), c.expected);
        // Closes this round's window before the next start opens another.
        w::WindowClose();
    }
    EXPECT_TRUE(asked().empty());
}

TEST_F(Denscope, ExitWritesTheDirectoryAndAsksAboutEdits) {
    ds::Denscope_Start({});
    ds::state().Modified = true;
    answer(2); // No, do not save
    ds::Denscope_Command(ds::Cmd_Quit);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].text, "Do you want to save the last modifications?");
    // The directory is written even though the edits were refused.
    EXPECT_EQ(lines_of(home / ".denscope_dir"), std::vector<std::string>{start.string()});

    // A cancelled save keeps the edits marked, so that the question comes again.
    ds::Denscope_Start({});
    ds::state().Modified = true;
    // A cancelled answer to the save dialog must set Cancel and leave Modified as it was.
    kit::Kit_Answer cancel;
    cancel.cancelled = true;
    answers.push_back(cancel);
    ds::Denscope_Command(ds::Cmd_Save);
    EXPECT_TRUE(ds::state().Cancel);
    EXPECT_TRUE(ds::state().Modified);
}

TEST_F(Denscope, SettingsFileLayoutAndReading) {
    ds::Init_Denscope_Globals();
    ds::Load_Default_Palette();
    ds::Denscope_State &st = ds::state();
    st.Background = 16777215;
    st.Foreground = 0;
    st.Colour_Mode = 3;
    // Types cycle through 1 to 4 and widths through 1 to 5, so shifted or swapped columns show up:
    // level index 5 gets colour {5, 10, 15}, type 2 and width 1.
    for (int i = 0; i < ds::Levels; ++i) {
        st.User_Colour[static_cast<std::size_t>(i)] = {i, 2 * i, 3 * i};
        st.Level_Type[static_cast<std::size_t>(i)] = 1 + i % 4;
        st.Level_Width[static_cast<std::size_t>(i)] = 1 + i % 5;
    }
    // Colours are packed as red + 256 * green + 65536 * blue, so this one is written as 255 + 256
    // * 128 = 33023.
    st.User_Colour[0] = {255, 128, 0};
    st.Level_Type[0] = 2;
    st.Level_Width[0] = 3;
    st.Browser = "firefox";
    ASSERT_TRUE(ds::Write_Denscope_Settings());
    const std::vector<std::string> l = lines_of(suite / "denscope.set");
    // Four lines up to the mode, one for each of the 20 levels (l[4] to l[23]), then the three
    // browser lines.
    ASSERT_EQ(l.size(), 27u);
    EXPECT_EQ(l[0], "!---- Background /Foreground ----!");
    EXPECT_EQ(l[1], "            16777215                   0");
    EXPECT_EQ(l[2], "!---- Levels ----!");
    EXPECT_EQ(l[3], "  3");
    EXPECT_EQ(l[4], "          33023    2    3");
    EXPECT_EQ(l[24], "!---- Browser for Linux version ----!");
    EXPECT_EQ(l[25], "  Browser = " + lkrn_text::fit("firefox", 150));
    EXPECT_EQ(l[26], " ");

    // Mode 3 reads back its colours.
    ds::Init_Denscope_Globals();
    // Resetting first makes sure that the values checked below come from the file. st is a
    // reference, so it sees the reset and the reading.
    ds::Load_Default_Palette();
    ds::Read_Denscope_Settings();
    EXPECT_EQ(st.Colour_Mode, 3);
    // Level colours start at palette entry 197, so the last level is entry 216, with {19, 38, 57}
    // from the loop above. Entry 0 takes the background.
    EXPECT_EQ(st.Palette[197], 33023);
    EXPECT_EQ(st.Palette[216], 19 + 256 * 38 + 65536 * 57);
    EXPECT_EQ(st.Palette[0], 16777215);
    EXPECT_EQ(st.Browser, "firefox");

    // Mode 2: the same types and widths, the second palette.
    st.Colour_Mode = 2;
    ASSERT_TRUE(ds::Write_Denscope_Settings());
    // In mode 2 a level line holds only type and width, without the colour column of mode 3.
    EXPECT_EQ(lines_of(suite / "denscope.set")[4], "    2    3");
    // Copies, because the reset below overwrites the originals.
    const auto types = st.Level_Type, widths = st.Level_Width;
    ds::Init_Denscope_Globals();
    ds::Load_Default_Palette();
    // The default colours are in place before the reading, so the second palette found afterwards
    // was brought in by it.
    EXPECT_EQ(st.Palette[209], 255 + 256 * 128);
    ds::Read_Denscope_Settings();
    EXPECT_EQ(st.Colour_Mode, 2);
    EXPECT_EQ(st.Level_Type, types);
    EXPECT_EQ(st.Level_Width, widths);
    for (int i = 0; i < ds::Levels; ++i)
        EXPECT_EQ(st.Palette[static_cast<std::size_t>(197 + i)],
                  ds::Second_Palette()[static_cast<std::size_t>(i)]);
    // A literal value as well, since the loop only compares with the program's own table.
    EXPECT_EQ(st.Palette[197], 68 + 256 * 120 + 65536 * 57);

    // A mode line with two numbers keeps the mode; the level lines are still read.
    std::string text = "! c\n 100 200\n!---- Levels ----!\n 3 1\n";
    // The text ends after the level lines, so this file has no browser section at all.
    for (int i = 0; i < ds::Levels; ++i)
        text += "    4    5\n";
    lkrn_test::write_file(suite / "denscope.set", text);
    ds::Init_Denscope_Globals();
    ds::Read_Denscope_Settings();
    // The reset leaves mode 1, and the line " 3 1" must not change it to 3.
    EXPECT_EQ(st.Colour_Mode, 1);
    EXPECT_EQ(st.Background, 100);
    EXPECT_EQ(st.Foreground, 200);
    EXPECT_EQ(st.Level_Type[19], 4);
    EXPECT_EQ(st.Level_Width[19], 5);
    EXPECT_TRUE(asked().empty());
}

} // namespace

namespace {

TEST_F(Denscope, HelpOpensThePageOfTheSuiteFolderWhenItExists) {
    ds::Denscope_Start({});
    ds::Denscope_Command(ds::Cmd_Help);
    // Without the page the command does nothing visible: no help request and no message box.
    EXPECT_TRUE(asked().empty());
    const fs::path page = suite / "Html" / "fourier.html";
    fs::create_directories(page.parent_path());
    lkrn_test::write_file(page, "<html></html>\n");
    // The help request takes an answer from the queue too, so a default one is supplied.
    answers.push_back(kit::Kit_Answer{});
    ds::Denscope_Command(ds::Cmd_Help);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].kind, kit::Ask_Kind::Help);
    // back() on an empty list is undefined, so the test stops here if no arguments were recorded.
    ASSERT_FALSE(asked()[0].arguments.empty());
    EXPECT_EQ(asked()[0].arguments.back(), page.string());
}

} // namespace

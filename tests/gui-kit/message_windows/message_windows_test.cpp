// The shared message boxes and info window, driven through the kit's seam, echoing to
// in-memory units.
#include "gui-kit/message_windows/message_windows.h"

#include <QPlainTextEdit>

#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace gm = lkrn_gui_messages;
namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace rt = lkrn_runtime;

// Unit 41 is opened before each test body and closed after it, so echoes don't carry over. A
// failed open is fatal in SetUp, and the body is then skipped.
class Message_Windows : public lkrn_test_support::Kit_Test {
protected:
    void SetUp() override {
        Kit_Test::SetUp();
        ASSERT_EQ(rt::open_text_unit(41), 0);
    }
    void TearDown() override {
        // Info_Window_State lives at namespace scope and outlasts the fixture, so a window left
        // open here would be the next test's starting state.
        gm::Close_Info_Window();
        rt::close_unit(41);
        Kit_Test::TearDown();
    }
    // A unit without text reads as "?", which keeps it apart from an open unit that nothing was
    // written to, read as "".
    static std::string echoed() { return rt::unit_text(41).value_or("?"); }
};

TEST_F(Message_Windows, BoxesAndTheirEchoes) {
    struct Case {
        std::function<void()> call;
        const char *title;
        kit::Box_Icon icon;
        std::string echo;
    };
    // The calls are stored, not made, so that each box is asked only after its answer is set.
    // "Done   " shows trailing blanks dropped from both the box and the echo.
    const Case cases[] = {
        {[] { gm::Info_Message("Done", 41); }, "Information Message", kit::Box_Icon::Information,
         "  \n  Done\n  \n"},
        {[] { gm::Warning_Message("Done   ", 41); }, "Warning Message", kit::Box_Icon::Exclamation,
         " ****\n **** WARNING: Done\n ****\n"},
        {[] { gm::Error_Message("Done", 41, "Load"); }, "Error Message", kit::Box_Icon::Exclamation,
         " ****\n **** ERROR: Done\n ****\n  \n **** Subroutine: Load\n"},
        {[] { gm::Error_Message("Done", 41); }, "Error Message", kit::Box_Icon::Exclamation,
         " ****\n **** ERROR: Done\n ****\n  \n"},
        // No unit: the box only, and the fatal flag does not end the program.
        {[] { gm::Error_Message("Done", std::nullopt, "Load", true); }, "Error Message",
         kit::Box_Icon::Exclamation, ""},
        {[] { gm::Info_Message("Done"); }, "Information Message", kit::Box_Icon::Information, ""},
    };
    for (const Case &c : cases) {
        // Reopening empties the unit; otherwise each echo would follow those of the cases before
        // it.
        rt::close_unit(41);
        ASSERT_EQ(rt::open_text_unit(41), 0);
        answer(1);
        const std::size_t before = asked().size();
        c.call();
        // Fatal, because back() below must be this call's request and not an earlier one.
        ASSERT_EQ(asked().size(), before + 1) << c.title;
        const kit::Kit_Request &r = asked().back();
        EXPECT_EQ(r.kind, kit::Ask_Kind::Message_Box);
        EXPECT_EQ(r.title, c.title);
        EXPECT_EQ(r.text, "Done");
        EXPECT_EQ(r.buttons, kit::Box_Buttons::Ok);
        EXPECT_EQ(r.icon, c.icon);
        EXPECT_EQ(echoed(), c.echo) << c.title;
    }
}

TEST_F(Message_Windows, FatalErrorWithAUnitStopsAfterItsEcho) {
    answer(1);
    try {
        gm::Error_Message("Done", 41, "Load", true);
        // Reached only if the call returns instead of throwing.
        FAIL() << "no stop";
    } catch (const rt::Program_Stop &stop) {
        EXPECT_NE(stop.status, 0);
    }
    EXPECT_EQ(echoed(), " ****\n **** ERROR: Done\n ****\n  \n **** Subroutine: Load\n\n"
                        " **** The Program Will Stop Here.\n");
    // Through a program's main, the stop becomes a non-zero status.
    answer(1);
    static char name[] = "prog";
    static char *argv[] = {name, nullptr};
    // The body's return 0 is not reached, so a status of 1 can come only from the stop.
    const int status = kit::kit_main(1, argv, [] {
        gm::Error_Message("Bad file", 41, std::nullopt, true);
        return 0;
    });
    EXPECT_EQ(status, 1);
}

TEST_F(Message_Windows, QuestionTitlesAndTheAnswer) {
    answer(1);
    gm::Question_Message("Save the file?");
    EXPECT_EQ(asked().back().title, "");
    EXPECT_EQ(asked().back().buttons, kit::Box_Buttons::Yes_No);
    EXPECT_EQ(asked().back().icon, kit::Box_Icon::Question);
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 1); // Yes, the first button

    // The title is 85 + 5 = 90 characters and is cut at 80, so neither the last five T's nor ABCDE
    // survive.
    const std::string long_title(85, 'T');
    answer(2);
    gm::Question_Message("Save the file?", long_title + "ABCDE");
    EXPECT_EQ(asked().back().title, std::string(80, 'T'));
    EXPECT_EQ(gm::Info_Window_State.question_title, std::string(80, 'T'));
    EXPECT_EQ(w::WInfoDialog(w::ExitButtonCommon), 2);

    answer(1);
    gm::Titled_Message("Overwrite?", "Kestrand");
    EXPECT_EQ(asked().back().title, "Kestrand");
    EXPECT_EQ(asked().back().icon, kit::Box_Icon::Stop);
    // The state holds the title padded to 80 characters, 8 + 72 blanks, while the box above got it
    // without the padding.
    EXPECT_EQ(gm::Info_Window_State.titled_title, "Kestrand" + std::string(72, ' '));
}

TEST_F(Message_Windows, InfoWindowOpensAppendsAndStartsAfreshAfterAClose) {
    // Closing none only resets the state.
    gm::Info_Window_State.handle = 7;
    gm::Close_Info_Window();
    EXPECT_EQ(gm::Info_Window_State.handle, -1);
    EXPECT_FALSE(gm::Info_Window_State.open);

    gm::Write_Info_Window("First line   ");
    ASSERT_TRUE(gm::Info_Window_State.open);
    // Kept because the close resets the state's handle, and the old number is needed afterwards to
    // see that its window is gone.
    const int h = gm::Info_Window_State.handle;
    ASSERT_TRUE(w::WindowExists(h));
    gm::Write_Info_Window("      ");
    gm::Write_Info_Window("Third", 1);
    flush();
    // Writing leaves window 0 selected. The test must select the info window itself before the
    // WEdit calls, and put 0 back after them.
    EXPECT_EQ(w::WInfoWindowSelected(), 0);
    EXPECT_EQ(w::WInfoWindowWidth(h),
              static_cast<int>(std::lround(w::WInfoScreen(w::ScreenWidth) / 2.0)));
    QWidget *win = w::detail::pane(h)->window();
    EXPECT_EQ(win->windowTitle().toStdString(), "Info Window");
    w::WindowSelect(h);
    EXPECT_EQ(w::WEditGetText(), "First line\r\n\r\nThird\r\n");
    // Each line end counts as two characters: 10 + 2 for the first line, 0 + 2 for the blank one
    // and 5 + 2 for the third make 21.
    EXPECT_EQ(w::WEditTextLength(), 21);
    w::WindowSelect(0);

    gm::Close_Info_Window();
    EXPECT_FALSE(w::WindowExists(h));
    // A mode other than 0 or 1 still gets an editor, and the line is kept.
    gm::Write_Info_Window("Again", 7);
    ASSERT_TRUE(gm::Info_Window_State.open);
    w::WindowSelect(gm::Info_Window_State.handle);
    EXPECT_EQ(w::WEditGetText(), "Again\r\n");
    EXPECT_FALSE(w::detail::editor(gm::Info_Window_State.handle)->isReadOnly());
    w::WindowSelect(0);
}

} // namespace

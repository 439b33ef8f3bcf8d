// The front-end roles of the window program, as the lines and boxes they give.
#include "gui-engine/gui_roles.h"

#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "library/runtime/clock.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace g = lkrn_run_globals;
namespace roles = lkrn_gui_roles;
namespace rt = lkrn_runtime;
namespace w = lkrn_winteracter;
using lkrn_test_support::lines_of;
using lkrn_test_support::pane_lines;

// Message unit of the tests that want a record in a text unit; with unit 6 the message goes to the
// pane.
constexpr int Log = 60;

// Each test starts with the window roles installed behind the front-end calls and an empty text
// pane, which the tests rely on when they compare or count all the pane's lines.
class Gui_Roles : public lkrn_test_support::Wkstr_Test {
protected:
    void SetUp() override {
        Wkstr_Test::SetUp();
        lkrn_front_end::install_roles(roles::Gui_Roles());
        w::WindowOpen(-1, -1, 800, 600, 0, "Kestrand Program");
        const int sizes[] = {1024, 1024};
        w::WindowSplit(sizes);
        w::WindowSelect(roles::Text_Pane);
        w::WEditString(1, "");
    }
    void TearDown() override {
        // The list covers what all the tests open between them, so a test may leave its units
        // open, also when an assertion ends it early.
        for (int u : {Log, 7, 8})
            rt::close_unit(u);
        // Gives up the count fixed by the run-time test, which would otherwise stay for later
        // tests.
        rt::fix_system_clock(std::nullopt);
        Wkstr_Test::TearDown();
    }
    static std::vector<std::string> unit_lines(int unit) {
        return lines_of(rt::unit_text(unit).value_or(""));
    }
};

TEST_F(Gui_Roles, MessageLinesInThePaneAndOnAUnit) {
    struct Case {
        const char *text, *pane, *record;
    };
    // A text whose first character after blanks is "=" stays as it is; others get " =>" in front
    // and lose trailing blanks. Pane and record differ only for a blank text: an empty line
    // against two blanks.
    const std::vector<Case> cases{
        {"", "", "  "},
        {"   ", "", "  "},
        {"=x", "=x", "=x"},
        {" =x", " =x", " =x"},
        {" a", " => a", " => a"},
        {"a  ", " =>a", " =>a"},
        {" Program interrupted", " => Program interrupted", " => Program interrupted"},
        // A title of a UTF-8 editor keeps its bytes in the pane.
        {" Title:PbSO4 \xC3\xA0 25 \xC2\xB0"
         "C",
         " => Title:PbSO4 \xC3\xA0 25 \xC2\xB0"
         "C",
         " => Title:PbSO4 \xC3\xA0 25 \xC2\xB0"
         "C"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        g::Message_Unit = 6;
        lkrn_front_end::Write_Message(c.text);
        EXPECT_EQ(pane_lines().back(), c.pane);
        // Opened anew for each case, so that the unit holds the one line of this case.
        rt::open_text_unit(Log);
        g::Message_Unit = Log;
        lkrn_front_end::Write_Message(c.text);
        EXPECT_EQ(unit_lines(Log), std::vector<std::string>{c.record});
    }
    // One line per case: the messages sent to the Log unit added nothing to the pane.
    EXPECT_EQ(pane_lines().size(), cases.size());
}

TEST_F(Gui_Roles, MessageLinesWithAValue) {
    struct Case {
        const char *text;
        int i;
        float r;
        int kind;
        const char *line;
    };
    // Kind 1 writes the integer, 2 the real, 3 both joined by "and", 4 neither. The integer fills
    // eight columns, so the nine digits of 123456789 become asterisks. A text starting with "="
    // gets three blanks here instead of " =>".
    const std::vector<Case> cases{
        {"Cycles:", 12, 1.5f, 3, " =>Cycles:      12and    1.50000"},
        {"=x", 1, 2.0f, 4, "   =x"},
        {" ===================>>> CYCLE:", 3, 0, 1, "    ===================>>> CYCLE:       3"},
        {" Chi2:", 0, 1.0e7f, 2, " => Chi2:  0.100000E+08"},
        {" Chi2:", 0, -0.05f, 2, " => Chi2: -0.500000E-01"},
        {"W", 123456789, 0.25f, 3, " =>W********and   0.250000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        g::Message_Unit = 6;
        lkrn_front_end::Write_Message_Value(c.text, c.i, c.r, c.kind);
        EXPECT_EQ(pane_lines().back(), c.line);
        rt::open_text_unit(Log);
        g::Message_Unit = Log;
        lkrn_front_end::Write_Message_Value(c.text, c.i, c.r, c.kind);
        EXPECT_EQ(unit_lines(Log), std::vector<std::string>{c.line});
    }
}

TEST_F(Gui_Roles, RunTimeInThePaneListingAndSummary) {
    rt::open_text_unit(7);
    rt::open_text_unit(8);
    // The second value is counts per second: 5,900,000 less 5,000,000 is 900,000 counts, at 10,000
    // a second 90 seconds or 1.5 minutes. Cpu_Time(1) takes the start, Cpu_Time(2) writes the
    // difference.
    rt::fix_system_clock(rt::Clock_Count{5'000'000, 10000});
    lkrn_front_end::Cpu_Time(1);
    rt::fix_system_clock(rt::Clock_Count{5'900'000, 10000});
    lkrn_front_end::Cpu_Time(2);
    const std::string seconds = "              CPU Time:    90.000 seconds";
    const std::string minutes = std::string(23, ' ') + "     1.500 minutes";
    // The pane puts " =>" before each time; units 7 and 8 get the bare lines.
    EXPECT_EQ(pane_lines(), (std::vector<std::string>{"", "", " =>" + seconds, " =>" + minutes}));
    for (int unit : {7, 8})
        EXPECT_EQ(unit_lines(unit), (std::vector<std::string>{"", " ", seconds, minutes}));
}

TEST_F(Gui_Roles, StopWarningBoxConsoleAndErrorBox) {
    lkrn_front_end::Stop_Warning(" just a warning  ", 0);
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0].title, "Stop/Warning Box");
    EXPECT_EQ(asked()[0].text, " just a warning");
    EXPECT_EQ(asked()[0].icon, lkrn_gui_kit::Box_Icon::Stop);
    try {
        // A nonzero second argument shows the box and then throws Program_Stop, while the 0 above
        // returns to the caller.
        lkrn_front_end::Stop_Warning(" Program interrupted", 1);
        ADD_FAILURE() << "a fatal stop returned";
    } catch (const rt::Program_Stop &s) {
        EXPECT_NE(s.status, 0);
    }
    EXPECT_EQ(asked().size(), 2u);
    // Nothing of either reached the pane.
    EXPECT_TRUE(pane_lines().empty());

    // Filled beforehand to show that a failed read also empties the reply.
    std::string reply = "abc";
    EXPECT_FALSE(roles::Read_Console_Line(reply));
    EXPECT_EQ(reply, "");

    roles::Error_Message_Box("! Error opening the x.pcr file !  ");
    roles::Error_Message_Box("text", "My title   ");
    // Boxes 0 and 1 are those of the two stops. Without a title the box is called "Error Message";
    // trailing blanks of title and text are dropped.
    EXPECT_EQ(boxes()[2], "Error Message: ! Error opening the x.pcr file !");
    EXPECT_EQ(boxes()[3], "My title: text");
    EXPECT_EQ(asked()[3].icon, lkrn_gui_kit::Box_Icon::Exclamation);
}

} // namespace

/*
 * Sends messages, run times and the date through the console roles and compares the records they
 * leave with exact text. The fixture installs the roles and points g::Message_Unit at a text unit,
 * so that what would go to the screen can be read back by records(). Clock and date are fixed
 * before a test that depends on them. Message_Unit, the fixed clock and the fixed date are global,
 * so the tear-down must put them back before another test runs.
 */
#include "engine/console/console_front_end.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/run_globals.h"
#include "library/runtime/clock.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace cf = lkrn_console_front_end;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

namespace {

// Has to differ from 7 and 8, which the run-time tests open beside it and compare separately.
constexpr int Capture_Unit = 60;

// Splits a unit's text at the newlines. A newline at the end adds no record, while an empty line
// before it counts as one; a unit without text gives an empty list.
std::vector<std::string> records(int unit) {
    std::vector<std::string> out;
    const std::string text = rt::unit_text(unit).value_or("");
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t end = text.find('\n', from);
        // A last record without a newline runs to the end of the text, and from = end + 1 then
        // ends the loop.
        if (end == std::string::npos)
            end = text.size();
        out.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return out;
}

class Console_Roles : public testing::Test {
protected:
    void SetUp() override {
        lkrn_front_end::install_roles(cf::Console_Roles());
        rt::open_text_unit(Capture_Unit);
        g::Message_Unit = Capture_Unit;
    }
    void TearDown() override {
        g::Message_Unit = g::Screen_Unit;
        // Units 7 and 8 are closed here although just two of the tests open them.
        for (int u : {Capture_Unit, 7, 8})
            rt::close_unit(u);
        rt::fix_system_clock(std::nullopt);
        rt::fix_date_and_time(std::nullopt);
    }
};

} // namespace

TEST_F(Console_Roles, MessageRecords) {
    // Trailing blanks go. A '=' in the first or second column keeps the text as it is; in the
    // third column, as in "  =x", it no longer does and the arrow is put before the text.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"", "  "},
        {"     ", "  "},
        {"abc", " => abc"},
        {"abc   ", " => abc"},
        {"=x", "=x"},
        {" ==> Singular matrix!!, fix some parameters!",
         " ==> Singular matrix!!, fix some parameters!"},
        {"  =x", " =>   =x"},
        {" =x ", " =x"},
    };
    for (const auto &[text, record] : cases) {
        // Opening the unit again empties it, so the comparison sees the record of this case alone.
        rt::open_text_unit(Capture_Unit);
        cf::Write_Message(text);
        EXPECT_EQ(records(Capture_Unit), std::vector<std::string>{record}) << '"' << text << '"';
    }
}

TEST_F(Console_Roles, MessageWithValueRecords) {
    struct Case {
        const char *text;
        int i;
        float r;
        int kind;
        const char *record;
    };
    // Kind 1 adds the integer in eight columns, 2 the real with four decimals, 3 both joined by
    // "and"; 0 and 4 add nothing. A text with '=' in its first two columns gets three blanks where
    // the arrow would stand. The long digits are those of the float: 1.0e13f holds 9999999827968.
    const std::vector<Case> cases{
        {" Calculation for pattern:", 12, 0.0f, 1, " => Calculation for pattern:      12"},
        {"X", 5, 0.25f, 3, " =>X       5and           0.2500"},
        {"=X", 12, 0.0f, 1, "   =X      12"},
        {" ===================>>> CYCLE:", 3, 0.0f, 1, "    ===================>>> CYCLE:       3"},
        {" Chi2:", 0, -1.5f, 2, " => Chi2:         -1.5000"},
        {" plain  ", 1, 1.0f, 0, " => plain"},
        {" plain", 1, 1.0f, 4, " => plain"},
        // A real past the sixteen columns takes a wider field, a blank before it; the
        // integer keeps its eight.
        {"W", 123456789, 1.0e13f, 3, " =>W********and  9999999827968.0000"},
        {" Chi2 (Bragg contrib.): ", 0, 1.5e12f, 2,
         " => Chi2 (Bragg contrib.): 1500000026624.0000"},
        {" Chi2:", 0, 12345678901.0f, 2, " => Chi2: 12345678848.0000"},
    };
    for (const Case &c : cases) {
        rt::open_text_unit(Capture_Unit);
        cf::Write_Message_Value(c.text, c.i, c.r, c.kind);
        EXPECT_EQ(records(Capture_Unit), std::vector<std::string>{c.record}) << c.text;
    }
}

TEST_F(Console_Roles, StopWarningWarnsOrStops) {
    cf::Stop_Warning(" just a warning", 0);
    for (int stop : {1, -1}) {
        try {
            cf::Stop_Warning(" fatal", stop);
            // Reached when no stop was thrown, which fails the test.
            FAIL();
        } catch (const rt::Program_Stop &s) {
            EXPECT_EQ(s.status, 1);
        }
    }
    // The text is written before the stop is thrown, so both fatal calls leave their record.
    EXPECT_EQ(records(Capture_Unit),
              (std::vector<std::string>{" =>  just a warning", " =>  fatal", " =>  fatal"}));
}

TEST_F(Console_Roles, RunTimeOnMessagesListingAndSummary) {
    rt::open_text_unit(7);
    rt::open_text_unit(8);
    // The second number is the ticks per second: 1,750,000 - 1,000,000 = 750,000 ticks at 10,000 a
    // second are 75.000 seconds, or 1.250 minutes.
    rt::fix_system_clock(rt::Clock_Count{1'000'000, 10000});
    cf::Cpu_Time(1);
    rt::fix_system_clock(rt::Clock_Count{1'750'000, 10000});
    cf::Cpu_Time(3); // nothing
    cf::Cpu_Time(0);
    cf::Cpu_Time(2);
    const std::string seconds = "              CPU Time:    75.000 seconds";
    const std::string minutes = std::string(23, ' ') + "     1.250 minutes";
    EXPECT_EQ(records(Capture_Unit),
              (std::vector<std::string>{"  ", "  ", " => " + seconds, " => " + minutes}));
    for (int unit : {7, 8})
        EXPECT_EQ(records(unit), (std::vector<std::string>{"", " ", seconds, minutes}));
}

TEST_F(Console_Roles, RunTimeTooLongForItsColumns) {
    rt::open_text_unit(7);
    rt::open_text_unit(8);
    rt::fix_system_clock(rt::Clock_Count{0, 10000});
    cf::Cpu_Time(1);
    // 1e13 ticks at 10,000 a second are 1e9 seconds, too wide for the ten columns of the number,
    // which fill with asterisks. The product needs 64 bits.
    rt::fix_system_clock(rt::Clock_Count{std::int64_t{10000} * 1'000'000'000, 10000});
    cf::Cpu_Time(2);
    EXPECT_EQ(records(7)[2], "              CPU Time:********** seconds");
}

TEST_F(Console_Roles, DateLine) {
    // Month 3 and day 5 tell the two orders apart: year first in date, day first in the date line.
    // The fourth value, 60, reaches Date_Values but none of the texts.
    rt::fix_date_and_time(rt::Date_Time{2016, 3, 5, 60, 9, 7, 2, 125});
    std::string date, time;
    lkrn_front_end::Write_Run_Date_Time(date, time);
    EXPECT_EQ(date, "20160305  ");
    EXPECT_EQ(time, "090702.125");
    EXPECT_EQ(lkrn_front_end::Run_Date_Line,
              std::string("    Date: 05/03/2016  Time: 09:07:02.125") + std::string(30, ' '));
    EXPECT_EQ(lkrn_front_end::Run_Clock.Date_Values,
              (std::array<int, 8>{2016, 3, 5, 60, 9, 7, 2, 125}));
    EXPECT_EQ(records(Capture_Unit), std::vector<std::string>{}); // writes nothing
}

TEST_F(Console_Roles, HooksChangeNothing) {
    int cycle = 4;
    cf::Check_Stop_Request(cycle);
    cf::Plot_Cycle(1);
    EXPECT_EQ(cycle, 4);
    EXPECT_EQ(records(Capture_Unit), std::vector<std::string>{});
}

// Runs one after another in the same window against kstr's runs of the same inputs, each in a
// process of its own: a sequential series, a normal run, a second series.
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include "gui-engine/sequential_gui.h"
#include "library/runtime/process.h"
#include "tests/gui-engine/wkstr_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace w = lkrn_winteracter;
namespace sgui = lkrn_sequential_gui;
using lkrn_test_support::lines_of;
using lkrn_test_support::menu;
using lkrn_test_support::read_text;
using lkrn_test_support::write_text;

class Wkstr_Series_Then_Run : public lkrn_test_support::Wkstr_Test {};

std::vector<std::string> without_clock(const std::string &text) {
    std::vector<std::string> out;
    for (const std::string &l : lines_of(text))
        if (l.find("Date") == std::string::npos && l.find("Time") == std::string::npos &&
            l.find("minutes") == std::string::npos && l.find("Run finished") == std::string::npos)
            out.push_back(l);
    return out;
}

// Rule: what a series asks of its runs, a temperature file ("-temp") and the calculated
// patterns kept (the fifth option), holds for that series alone, and a series is one of
// several patterns only when it says so. A normal run after a series read its sample
// temperature from the series' file; a series after a normal run of a control file that names
// its data (NPATT) ran as a multi-pattern series and refined the file its control file named,
// not its own. Both series and the run between them write kstr's files.
TEST_F(Wkstr_Series_Then_Run, WhatASeriesAskedIsNotTakenOnByTheRunsAfterIt) {
    const fs::path window = dir / "window", console = dir / "console";
    for (const fs::path &d : {window, console}) {
        fs::create_directories(d);
        for (const auto &e :
             fs::directory_iterator(fs::path(lkrn_test_paths::examples_dir()) / "pbso4n"))
            fs::copy_file(e.path(), d / e.path().filename());
        fs::copy_file(d / "pbso4n.pcr", d / "pb.pcr");
        fs::copy_file(d / "PBSO4.CWN", d / "pb1.CWN");
        fs::copy_file(d / "PBSO4.CWN", d / "pb2.CWN");
        write_text(d / "t.txt", "pb1.CWN TSAMP 10.0\npb2.CWN TSAMP 20.0\nPBSO4.CWN TSAMP 295.0\n");
    }
    const std::vector<std::vector<std::string>> runs{
        {"seq", "pb", "pb.CWN", "1", "1", "yyyyy", "-temp", "t.txt"},
        {"pbso4n"},
        {"seq", "pb", "pb.CWN", "2", "2", "ynnnn"}};
    for (const auto &args : runs) {
        std::vector<std::string> kstr{KSTR_PATH};
        kstr.insert(kstr.end(), args.begin(), args.end());
        const lkrn_runtime::Process_Result r =
            lkrn_runtime::run_process(kstr, (dir / "screen.txt").string(), true, console.string());
        ASSERT_EQ(r.exit_status, 0) << args[0];
    }

    fs::current_path(window);
    std::vector<std::function<void()>> steps{
        [&] {
            menu("Normal");
            answer_file((window / "pbso4n.pcr").string());
            menu("Load");
        },
        [&] {
            menu("Sequential");
            // The second series through the options dialog: PRF kept, nothing else.
            QTimer::singleShot(0, [] {
                auto text = [](int field, const char *value) {
                    static_cast<QLineEdit *>(w::detail::field_widget(sgui::Options_Dialog, field))
                        ->setText(value);
                };
                text(sgui::Field_Pcr_Code, "pb");
                text(sgui::Field_Data_Code, "pb");
                text(sgui::Field_Extension, "CWN");
                for (int field : {sgui::Field_First, sgui::Field_Last})
                    static_cast<QSpinBox *>(w::detail::field_widget(sgui::Options_Dialog, field))
                        ->setValue(2);
                QTest::mouseClick(
                    w::detail::field_widget(sgui::Options_Dialog, sgui::Field_Save_Prf),
                    Qt::LeftButton);
                QTest::mouseClick(
                    static_cast<QPushButton *>(w::detail::field_widget(sgui::Options_Dialog, 1)),
                    Qt::LeftButton);
            });
            menu("Load");
        },
        [&] { menu("Exit"); }};
    EXPECT_EQ(run_wkstr(runs[0], steps), 0);
    fs::current_path(dir);

    // The series' logs are the window's own (its message forms); every other file is kstr's.
    for (const auto &e : fs::directory_iterator(console)) {
        const std::string f = e.path().filename().string();
        if (f.ends_with(".log"))
            continue;
        SCOPED_TRACE(f);
        EXPECT_EQ(without_clock(read_text(window / f)), without_clock(read_text(e.path())));
    }
    for (const auto &e : fs::directory_iterator(window)) {
        const std::string f = e.path().filename().string();
        EXPECT_TRUE(fs::exists(console / f) || f == "pb_init_save.pcr") << f;
    }
    // The first series did read its temperatures.
    EXPECT_NE(read_text(console / "pb1.prf").find("TEMP:     10.00"), std::string::npos);
}

} // namespace

// Raw multi-detector files opened through the File menu: detectors by extension, titles,
// shifts, the efficiency correction and the refusals.
#include "plotter/dialogs/raw_data_open.h"

#include <QPushButton>

#include <sstream>

#include "plotter/menus/close_profiles.h"
#include "plotter/state/profile_records.h"
#include "plotter_test.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
using lkrn_test_support::Plotter_Test;

constexpr int Open_Raw = 40157;
constexpr char Raw_CR = '\r';

// A raw file of n detectors: efficiencies and shifts of line 4 and 5 as given (or d-based),
// angles 10, 10.1, ... and counts 100 d + point.
std::string raw(int n, int points, const std::string &eff = "", const std::string &shift = "") {
    std::ostringstream s;
    s << "raw file\nrun lambda : 1.594\nline 3\n";
    if (eff.empty())
        for (int d = 1; d <= n; ++d)
            s << 2.0 << (d < n ? " " : "\n");
    else
        s << eff << "\n";
    // By default detector d is shifted by 0.05 (d - 1): 0 for the first, 0.05 for the second, 0.95
    // for the twentieth.
    if (shift.empty())
        for (int d = 1; d <= n; ++d)
            s << 0.05 * (d - 1) << (d < n ? " " : "\n");
    else
        s << shift << "\n";
    s << "0.3\n10000\n0.0\n300\nowner\nline 11\ndescriptors\n";
    for (int i = 0; i < points; ++i) {
        // The value tells where it came from: 201 is detector 2 at its second point. One more
        // column follows the last detector's count.
        s << 10.0 + 0.1 * i;
        for (int d = 1; d <= n; ++d)
            s << ' ' << 100 * d + i;
        s << " 300\n";
        if (i == 0)
            s << "\n"; // blank lines are no points
    }
    return s.str();
}

class Raw_Data : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
    }
    // The File menu's raw-data command on a file, dialog 158 answered.
    void open(const fs::path &f, bool correct, int boxes = 0) {
        // Everything the command will ask for is queued before it is sent: first the path, then
        // one answer for each expected message box, then the click in the efficiency dialog.
        kit::Kit_Answer a;
        a.path = f.string();
        answers.push_back(a);
        for (int i = 0; i < boxes; ++i)
            answer(1);
        later([correct] {
            // With correct false the radio button is left as it stands and is not switched off, so
            // a correction chosen earlier can show through.
            if (correct)
                w::WDialogPutRadioButton(1525);
            static_cast<QPushButton *>(w::detail::field_widget(p::Raw_Efficiency_Dialog, 1))
                ->click();
        });
        command(Open_Raw);
        flush();
    }
    fs::path file(const std::string &name, const std::string &text) {
        const fs::path f = home / name;
        write_file(f, text);
        return f;
    }
    // Profiles are numbered from 1 here. With one profile loaded beforehand, detector d is prof(1
    // + d).
    static const lkrn_patterns::Diffraction_Pattern &prof(int k) {
        return p::Profile_List.Profiles[k - 1];
    }
};

TEST_F(Raw_Data, DetectorsByExtensionTitlesAndShifts) {
    struct Case {
        std::string name;
        int detectors;
    };
    const Case cases[] = {{"run.tq2o", 20}, {"run.hq4", 70}, {"run.tq2", 50}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the detectors of the previous case, so the count below is again the one added
        // profile plus this file's.
        p::Close_All_Profiles();
        add_profile(3, 10, 0.1f);
        p::Plot_State.xspace = "2theta";
        open(file(c.name, raw(c.detectors, 4)), false);
        ASSERT_EQ(p::Profile_List.nperfiles, 1 + c.detectors);
        EXPECT_EQ(prof(2).title, "Detector No.      1 of " + c.name);
        // The number is right-aligned in six places: detector 20 gets four spaces in front,
        // detector 1 gets five.
        EXPECT_EQ(prof(1 + c.detectors).title,
                  "Detector No. " + std::string(6 - std::to_string(c.detectors).size(), ' ') +
                      std::to_string(c.detectors) + " of " + c.name);
        EXPECT_EQ(prof(2).npts, 4);
        EXPECT_EQ(p::Profile_List.ProfileInfos[1].kind, "RAW");
        EXPECT_EQ(p::Profile_List.ProfileInfos[1].file_folder, home.string());
        EXPECT_FLOAT_EQ(prof(2).conversion[0], 1.594f);
        // Detector 2 is shifted by 0.05: 10.00 gives 9.95; no correction: raw counts.
        EXPECT_FLOAT_EQ(prof(3).x[0], 9.95f);
        // The fourth and last angle is 10.3, less the shift of 0.05.
        EXPECT_FLOAT_EQ(prof(3).x_max, 10.25f);
        EXPECT_FLOAT_EQ(prof(3).y[1], 201.0f);
    }
}

TEST_F(Raw_Data, TheCorrectionStaysUntilAllProfilesAreClosed) {
    const fs::path f = file("run.tq2o", raw(20, 3));
    open(f, true);
    EXPECT_FLOAT_EQ(prof(1).y[0], 50.0f); // 100 / 2
    open(f, false);
    // The second opening appends to the first twenty, so prof(21) is detector 1 again. It is still
    // halved although no correction was asked for this time.
    EXPECT_FLOAT_EQ(prof(21).y[0], 50.0f);
    p::Close_All_Profiles();
    open(f, false);
    // Closing all profiles has dropped the correction, so the raw count of 100 is back.
    EXPECT_FLOAT_EQ(prof(1).y[0], 100.0f);
    // Efficiencies of 0 and -2 are 1; a text in line 4 makes them all 1.
    p::Close_All_Profiles();
    std::string eff = "0 -2";
    for (int d = 3; d <= 20; ++d)
        eff += " 4";
    // The correction is asked for again because the closing above cleared it. Detector 3 then
    // gives 300 / 4 = 75, while the first two are divided by 1.
    open(file("e.tq2o", raw(20, 3, eff)), true);
    EXPECT_FLOAT_EQ(prof(1).y[0], 100.0f);
    EXPECT_FLOAT_EQ(prof(2).y[0], 200.0f);
    EXPECT_FLOAT_EQ(prof(3).y[0], 75.0f);
    open(file("t.tq2o", raw(20, 3, "no numbers here")), true);
    // The twenty profiles of the previous file are still loaded, so prof(23) is detector 3 of this
    // one: 300 / 1.
    EXPECT_FLOAT_EQ(prof(23).y[0], 300.0f);
}

TEST_F(Raw_Data, RefusalsAddNoProfile) {
    std::string cut;
    {
        std::istringstream s(raw(20, 3));
        std::string l;
        for (int k = 0; k < 8 && std::getline(s, l); ++k)
            cut += l + "\n";
    }
    std::string short_line = raw(20, 3);
    short_line += "10.9 1 2 3\n"; // line 17: no count for most detectors
    struct Case {
        std::string name, text, message;
        int preloaded;
    };
    const Case cases[] = {
        {"a.tq2o", cut, "ERROR: Reading line #9: sample temperature", 0},
        {"b.tq2o", raw(20, 0), std::string("ERROR Opening file: b.tq2o") + Raw_CR + "npts<1", 0},
        {"c.tq2o", short_line, "ERROR: Reading data line #17", 0},
        {"d.tq2o", raw(20, 3), "The maximum number of profiles has been attained!", 1990},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        p::Close_All_Profiles();
        // Only the count is raised and no profiles are made. With 1990 taken, the twenty detectors
        // no longer fit.
        p::Profile_List.nperfiles = c.preloaded;
        open(file(c.name, c.text), false, 1);
        EXPECT_EQ(asked().back().text, c.message);
        // In the third case the rows before the bad one are valid, yet no detector may be left in
        // the list.
        EXPECT_EQ(p::Profile_List.nperfiles, c.preloaded);
    }
    // Another scattering variable loaded: the check refuses, nothing of the file stays.
    p::Close_All_Profiles();
    add_profile(3, 1000, 10);
    p::Profile_List.Profiles[0].scattering_variable = "TOF";
    p::Plot_State.xspace = "TOF";
    open(file("e.tq2o", raw(20, 3)), false, 1);
    // rfind with position 0 tests for a prefix, so only the start of the message is fixed here.
    EXPECT_EQ(asked().back().text.rfind("Present space: TOF, file in 2theta,", 0), 0u);
    EXPECT_EQ(p::Profile_List.nperfiles, 1);
}

} // namespace

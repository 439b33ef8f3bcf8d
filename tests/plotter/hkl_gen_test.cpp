// The HKL generation window: reflection marks of a cell and a space group against hand values
// and cctbx (scripts/fixtures/make_hklgen_fixture.py), the same reflections in every x-space,
// the set-up refusals, and window 156 driven from the Tools menu.
#include "plotter/window/hkl_gen.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <QPushButton>

#include "plotter/drawing/plot_engine.h"
#include "plotter_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace p = lkrn_plotter;
namespace w = lkrn_winteracter;
using lkrn_test_support::Plotter_Test;

// Each test drives the set-up dialog and the generation window through their field numbers and
// button messages, then reads the marks back from the plot state. The profile list, plot state,
// generator state and kit message are globals, so what one step leaves there is what the next one
// starts from. A profile has to be in place before the window is opened, because the set-up
// refuses an x-space it cannot use. The cell is typed after that, and the start button makes the
// marks. The refusal tests also call the set-up and the generation directly, to get the failure
// flag and its text.
class Hkl_Gen : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        // The generator state is global and outlives a test, so it is emptied here; otherwise a
        // cell, base or divisor left by the test before would carry over.
        p::HKLGen_State = {};
        start_plotter();
    }

    // Profile 1: x from x0 to x1 in 101 points, y = 1 + point number, in the x-space given.
    static void profile(const std::string &space, float x0, float x1, float c1, float c2 = 0) {
        auto &l = p::Profile_List;
        auto &pat = l.Profiles[0];
        lkrn_patterns::Allocate_Diffraction_Pattern(pat, 101);
        for (int j = 0; j <= 100; ++j) {
            // 101 points make 100 equal steps, so both ends are hit: from 10 to 60 the step is
            // 0.5, and point 25 has x = 22.5 and y = 26.
            pat.x[j] = x0 + (x1 - x0) * j / 100;
            pat.y[j] = 1.0f + j;
        }
        pat.scattering_variable = space;
        pat.conversion[0] = c1;
        pat.conversion[1] = c2;
        l.ProfileInfos[0].file_name = "one.dat";
        l.nperfiles = 1;
        // The plot window is set to span exactly the data. Tests that need a window wider than the
        // data, or an empty one, change the limits after this call.
        p::Plot_State.xspace = space;
        p::Plot_State.Xmin = x0;
        p::Plot_State.Xmax = x1;
    }

    // The Tools menu's "HKL Gen", answering dialog 157 with the symbol and, when given, the
    // wavelength.
    void open_window(const std::string &symbol, float lambda = -1) {
        // The answer is queued before the command is sent, since its click has to land while the
        // set-up dialog is up. A negative lambda leaves the wavelength field as the dialog filled
        // it.
        later([symbol, lambda] {
            w::WDialogPutString(1424, symbol);
            if (lambda >= 0)
                w::WDialogPutReal(1421, lambda);
            static_cast<QPushButton *>(w::detail::field_widget(p::HklGen_Setup, 1))->click();
        });
        command(40154);
    }

    // Hands one message straight to the window's handler, without the event loop. The global
    // message is cleared first so that no value of the previous one remains. A button goes in v1
    // alone, a changed field in both v1 and v2.
    static void message(int kind, int v1, int v2 = 0) {
        p::Kit_Message.kind = kind;
        p::Kit_Message.message = {};
        p::Kit_Message.message.win = p::HklGen_Dialog;
        p::Kit_Message.message.value1 = v1;
        p::Kit_Message.message.value2 = v2;
        p::HKLGen_Dialog_Handler();
    }

    // Start with the cell typed into the window.
    static void start(const std::array<float, 6> &cell) {
        // The fields stand in the order of the cell array: a, b, c, then the three angles.
        const int fields[6] = {1423, 1425, 1427, 1429, 1432, 1433};
        for (int k = 0; k < 6; ++k)
            w::WDialogPutReal(fields[k], cell[k]);
        message(w::PushButton, 1437);
    }

    // Only the first HklMarkCount entries belong to the current marks. They are sorted so that a
    // comparison does not depend on the order in which the marks were made.
    static std::vector<std::string> labels() {
        const auto &s = p::Plot_State;
        std::vector<std::string> v(s.HklLabels.begin(), s.HklLabels.begin() + s.HklMarkCount);
        std::sort(v.begin(), v.end());
        return v;
    }
};

// By hand, for 1 0 0 with a = 4: sin(theta) = 1.54056 / 8 = 0.19257, so 2theta = 22.2056. On the
// profile's 0.5 grid that is 24.4 steps past 10, so point 24 gives the height 25.
TEST_F(Hkl_Gen, CubicMarkFromTheToolsMenu) {
    profile("2theta", 10, 60, 1.54056f);
    open_window("P m -3 m", 1.54056f);
    ASSERT_TRUE(p::Plot_State.HklDialogOpen);
    EXPECT_EQ(p::Plot_State.MouseEditMode, 4);
    EXPECT_EQ(p::HKLGen_State.crystal_system, "Cubic");
    start({4, 4, 4, 90, 90, 90});
    const auto &s = p::Plot_State;
    ASSERT_GE(s.HklMarkCount, 1);
    EXPECT_EQ(s.HklLabels[0], " 1 0 0");
    EXPECT_NEAR(s.HklMarks[0].x, 22.2056, 1e-3);
    EXPECT_NEAR(s.HklMarks[0].x, 2 * std::asin(1.54056 / 8.0) * 180 / M_PI, 1e-4);
    // The data point at or below the mark gives its height: x(j) = 10 + j/2.
    EXPECT_FLOAT_EQ(s.HklMarks[0].y, 1.0f + std::floor((s.HklMarks[0].x - 10) * 2));

    // Only a's track bar is free in a cubic cell.
    int state = -1;
    w::WDialogGetFieldState(1426, state);
    EXPECT_EQ(state, w::Enabled);
    for (int bar : {1428, 1430, 1431, 1434, 1436}) {
        w::WDialogGetFieldState(bar, state);
        EXPECT_NE(state, w::Enabled) << bar;
    }
    // +20 with divisor 200: a = 1.1 base, b = c = a, the marks following.
    w::WDialogPutTrackBar(1426, 20);
    // The new cell edge is (20 / 200 + 1) * 4 = 4.4, which moves the first mark down from 22.21 to
    // about 20.16 degrees.
    message(w::FieldChanged, 1426, 1426);
    const auto &h = p::HKLGen_State;
    EXPECT_FLOAT_EQ(h.a, (20.0f / 200.0f + 1.0f) * 4.0f);
    EXPECT_FLOAT_EQ(h.b, h.a);
    EXPECT_FLOAT_EQ(h.c, h.a);
    int pos = 0;
    w::WDialogGetTrackBar(1430, pos);
    EXPECT_EQ(pos, 20);
    EXPECT_NEAR(s.HklMarks[0].x, 2 * std::asin(1.54056 / (2 * h.a)) * 180 / M_PI, 1e-4);
    // a's "Fine" box: its labels and divisor only.
    w::WDialogPutCheckBox(1507, 1);
    // The fine divisor of 10000 makes a position of 100 worth 1%. The base becomes the current a,
    // 4.4, so fine moves start from where the coarse one ended, and the last parameter's divisor
    // stays at 200.
    message(w::FieldChanged, 1507, 1507);
    std::string left, right;
    w::WDialogGetString(1513, left);
    w::WDialogGetString(1524, right);
    EXPECT_EQ(left, "-1%");
    EXPECT_EQ(right, "+1%");
    EXPECT_FLOAT_EQ(h.divisor[0], 10000.0f);
    EXPECT_FLOAT_EQ(h.divisor[5], 200.0f);
    EXPECT_FLOAT_EQ(h.base[0], h.a);
    // A move whose regeneration fails shows nothing and keeps the marks.
    const int count = s.HklMarkCount;
    const float first = s.HklMarks[0].x;
    const std::size_t boxes = asked().size();
    // Equal limits leave no window to generate in, which forces the failure; the number of boxes
    // asked so far shows whether a message appeared.
    p::Plot_State.Xmin = p::Plot_State.Xmax = 0;
    w::WDialogPutTrackBar(1426, -10);
    message(w::FieldChanged, 1426, 1426);
    EXPECT_EQ(asked().size(), boxes);
    EXPECT_EQ(s.HklMarkCount, count);
    EXPECT_FLOAT_EQ(s.HklMarks[0].x, first);
    // Close: back to mouse mode 0.
    message(w::PushButton, 2);
    EXPECT_FALSE(s.HklDialogOpen);
    EXPECT_EQ(s.MouseEditMode, 0);
}

// The same range of d is shown in four x-spaces, and the x of each mark is turned back into d, so
// one reference list serves them all.
TEST_F(Hkl_Gen, PbSO4MarksAgreeWithCctbxInEveryXspace) {
    std::ifstream in(std::string(LATKERN_TEST_DATA) + "/curvista/pbso4_hkl_d.txt");
    std::vector<double> ref;
    std::vector<std::string> ref_labels;
    double d = 0;
    int hh = 0, kk = 0, ll = 0;
    // Reading stops at the first item that does not fit, so the count of 55 also catches a file
    // that is absent or cut short. The label repeats the marks' own form, with a space before each
    // index.
    while (in >> d >> hh >> kk >> ll) {
        ref.push_back(d);
        ref_labels.push_back(" " + std::to_string(hh) + " " + std::to_string(kk) + " " +
                             std::to_string(ll));
    }
    ASSERT_EQ(ref.size(), 55u);
    std::sort(ref_labels.begin(), ref_labels.end());
    const float lambda = 1.5405f;
    // The limits are those of 10 and 60 degrees in 2theta: d runs from 1.5405 to about 8.838. In q
    // and s the largest d gives the lower limit, so the two change places.
    const double dmax = lambda / (2 * std::sin(5 * M_PI / 180)),
                 dmin = lambda / (2 * std::sin(30 * M_PI / 180));
    struct Space {
        const char *name;
        float lo, hi;
    };
    const std::vector<Space> spaces = {
        {"2theta", 10, 60},
        {"d-space", static_cast<float>(dmin), static_cast<float>(dmax)},
        {"q-space", static_cast<float>(2 * M_PI / dmax), static_cast<float>(2 * M_PI / dmin)},
        {"s-space", static_cast<float>(1 / dmax), static_cast<float>(1 / dmin)},
    };
    for (const Space &sp : spaces) {
        SCOPED_TRACE(sp.name);
        profile(sp.name, sp.lo, sp.hi, lambda);
        // The first space opens the window and it stays open for the others, so the later passes
        // test that generation follows a change of x-space.
        if (!p::Plot_State.HklDialogOpen)
            open_window("P n m a", std::string(sp.name) == "2theta" ? lambda : -1);
        else
            p::Plot_State.xspace = sp.name;
        ASSERT_EQ(p::HKLGen_State.crystal_system, "Orthorhombic");
        message(w::PushButton, 1438); // Stop, so that the cell can be typed
        start({8.480f, 5.398f, 6.958f, 90, 90, 90});
        const auto &s = p::Plot_State;
        std::vector<double> ds;
        for (int i = 0; i < s.HklMarkCount; ++i) {
            const double x = s.HklMarks[i].x;
            const std::string n = sp.name;
            ds.push_back(n == "2theta"    ? lambda / (2 * std::sin(x / 2 * M_PI / 180))
                         : n == "d-space" ? x
                         : n == "q-space" ? 2 * M_PI / x
                                          : 1 / x);
        }
        // Marks may run up or down in d depending on the space, so the values are put in
        // descending order. The reference distances are compared as read, so the file has to list
        // them from the largest down.
        std::sort(ds.rbegin(), ds.rend());
        ASSERT_EQ(ds.size(), ref.size());
        for (std::size_t i = 0; i < ds.size(); ++i)
            EXPECT_NEAR(ds[i], ref[i], 1e-4) << i;
        EXPECT_EQ(labels(), ref_labels);
    }
}

TEST_F(Hkl_Gen, RefusalsOfTheSetupAndTheGeneration) {
    // No profile: refused before the dialog, shown by the menu command.
    answer(1);
    command(40154);
    EXPECT_EQ(asked().back().text, "xspace not permitted for this operation");
    EXPECT_FALSE(p::Plot_State.HklDialogOpen);

    // c1 is typed into both the wavelength and the dtt1 field, c2 into dtt2; the space decides
    // which one matters. An empty text means that the set-up must accept the input, as for TOF
    // with dtt1 = 0 and dtt2 = -1.
    struct Case {
        const char *space, *symbol;
        float c1, c2;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"2theta", "P m -3 m", 0, 0, "Bad wavelength"},
        {"TOF", "P m -3 m", 0, 0, "Error: if dtt2=0 then dtt1 must be > 0"},
        {"TOF", "P m -3 m", 0, -1, ""},
        {"2theta", "X 9 9", 1.5f, 0, "Bad SPGR, unknow CrystalSys"},
        {"2theta", "   ", 1.5f, 0, "Empty SPGR field"},
    };
    for (const Case &c : cases) {
        // The profile starts with zero constants, so a case can pass only on what is typed.
        profile(c.space, 10, 60, 0);
        later([c] {
            w::WDialogPutString(1424, c.symbol);
            w::WDialogPutReal(1421, c.c1);
            w::WDialogPutReal(1422, c.c1);
            w::WDialogPutReal(1435, c.c2);
            static_cast<QPushButton *>(w::detail::field_widget(p::HklGen_Setup, 1))->click();
        });
        bool failed = false;
        std::string text;
        p::HKLGen_Setup_Dialog(failed, text);
        EXPECT_EQ(failed, !c.text.empty()) << c.symbol;
        EXPECT_EQ(text, c.text);
    }

    // Generation: a q window of 0-0.01, and a TOF limit past the quadratic's vertex.
    profile("2theta", 10, 60, 1.5f);
    open_window("P m -3 m", 1.5f);
    start({4, 4, 4, 90, 90, 90});
    const int before = p::Plot_State.HklMarkCount;
    ASSERT_GT(before, 0);
    struct Window {
        const char *space;
        float lo, hi, c1, c2;
        std::string text;
    };
    // For TOF, 1000 d - d * d peaks at d = 500 with 250000, so the limit 1e6 is never reached. The
    // tiny wavelength puts the smallest d near 1.5e-10, which lets in far too many reflections.
    const std::vector<Window> windows = {
        {"q-space", 0, 0.01f, 1.5f, 0, "Error liminf*limsup < 0.0001"},
        {"TOF", 1000, 1e6f, 1000, -1, "Bad window limits"},
        {"Energy", 1, 2, 1, 0, "xspace not permited"},
        {"2theta", 10, 60, 1.5e-10f, 0, "Too many reflections within the window limits"},
    };
    for (const Window &win : windows) {
        profile(win.space, win.lo, win.hi, win.c1, win.c2);
        bool failed = false;
        std::string text;
        p::HKLGen_Generate(failed, text);
        EXPECT_TRUE(failed);
        EXPECT_EQ(text, win.text);
        EXPECT_EQ(p::Plot_State.HklMarkCount, before);
    }
    // A mark past the last point takes the last point's height.
    profile("2theta", 10, 20, 1.5f);
    // The data end at 20 while the window runs to 60, so the last marks have no data point above
    // them and take the height 1 + 100.
    p::Plot_State.Xmax = 60;
    bool failed = true;
    std::string text;
    p::HKLGen_Generate(failed, text);
    ASSERT_FALSE(failed);
    const auto &s = p::Plot_State;
    EXPECT_GT(s.HklMarks[s.HklMarkCount - 1].x, 20);
    EXPECT_FLOAT_EQ(s.HklMarks[s.HklMarkCount - 1].y, 101);
}

// A constant or a cell parameter typed so that it reads as no number (a decimal comma, a
// letter, emptied) is named; the profile keeps its constants and no mark is made.
TEST_F(Hkl_Gen, AFieldThatDoesNotReadIsNamed) {
    struct Case {
        const char *space;
        int field;
        const char *text, *message;
    };
    const Case cases[] = {{"2theta", 1421, "1,54", "Wavelength: a number is needed"},
                          {"TOF", 1422, "", "dtt1: a number is needed"},
                          {"TOF", 1435, "0,5", "dtt2: a number is needed"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // The constants 1.5 and 0.25 are set beforehand so that a refused dialog that still wrote
        // to the profile would be noticed.
        profile(c.space, 10, 60, 1.5f, 0.25f);
        later([c] {
            w::WDialogPutString(1424, "P m -3 m");
            w::WDialogPutString(c.field, c.text);
            static_cast<QPushButton *>(w::detail::field_widget(p::HklGen_Setup, 1))->click();
        });
        bool failed = false;
        std::string text;
        p::HKLGen_Setup_Dialog(failed, text);
        EXPECT_TRUE(failed);
        EXPECT_EQ(text, c.message);
        EXPECT_FLOAT_EQ(p::Profile_List.Profiles[0].conversion[0], 1.5f);
        EXPECT_FLOAT_EQ(p::Profile_List.Profiles[0].conversion[1], 0.25f);
    }
    // The cell of an orthorhombic group: each free parameter refused by its name.
    profile("2theta", 10, 60, 1.5f);
    open_window("P n m a", 1.5f);
    start({8.5f, 5.4f, 6.9f, 90, 90, 90});
    const int before = p::Plot_State.HklMarkCount;
    ASSERT_GT(before, 0);
    for (const auto &[field, name] : {std::pair{1423, "a"}, {1425, "b"}, {1427, "c"}}) {
        w::WDialogSelect(p::HklGen_Dialog);
        w::WDialogPutString(field, "5,5");
        bool failed = false;
        std::string text;
        p::HKLGen_Generate(failed, text);
        EXPECT_TRUE(failed);
        EXPECT_EQ(text, std::string(name) + ": a number is needed");
        EXPECT_EQ(p::Plot_State.HklMarkCount, before);
        EXPECT_FLOAT_EQ(p::HKLGen_State.a, 8.5f);
        // The good value is put back so that the next pass is refused for its own field and not
        // for this one.
        w::WDialogPutReal(field, field == 1423 ? 8.5f : field == 1425 ? 5.4f : 6.9f);
    }
}

} // namespace

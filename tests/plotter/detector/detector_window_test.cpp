// The 2D-detector mode through its windows: entered from the main window's command, an
// instrument chosen, the data directory answered, numors read, the panel, the status bar
// and the picture checked, a zone dragged into the 3D view, and the mode left back to the
// plotter's main window.
#include "tests/plotter/detector/detector_test.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "gui-kit/w3d_detail.h"
#include "plotter/plot_preferences.h"

namespace lkrn_test_support {
namespace {

class Detector_Window_Test : public Plotter_Test {
protected:
    void SetUp() override {
        Plotter_Test::SetUp();
        start_plotter();
        det::Detector_View = {};
        det::Plot_Limits = det::Zone_Limits = {};
        raw::Instrm_Dir.clear();
        raw::ERR_Numor = false;
        lkrn_plotter::Routines.Graphics_2D_Mode = &det::Graphics_2D_Mode;
    }
    void TearDown() override {
        det::Detector_View = {};
        Plotter_Test::TearDown();
    }

    void schedule(std::vector<std::function<void()>> steps, std::size_t k) {
        if (k >= steps.size())
            return;
        later(
            [this, steps, k] {
                steps[k]();
                schedule(steps, k + 1);
            },
            40);
    }
    static void click(int field) {
        QTest::mouseClick(
            qobject_cast<QPushButton *>(w::detail::field_widget(det::Panel_Dialog, field)),
            Qt::LeftButton);
    }
    static void post(int itype, int win, int value1, float gx = 0, float gy = 0) {
        w::Win_Message m;
        m.win = win;
        m.value1 = value1;
        m.gx = gx;
        m.gy = gy;
        w::detail::post(itype, m);
    }
    // The fixture's numors in a folder of their own, with no data tree for the instrument.
    fs::path numor_folder() {
        const fs::path folder = home / "numors";
        fs::create_directories(folder);
        for (const char *n : {"1000", "1002", "1003", "notes.txt"})
            fs::copy_file(fs::path(LATKERN_TEST_DATA) / "plotter" / "detector" / "data" / n,
                          folder / n);
        raw::Numor_Data_Dir = (home / "nowhere").string() + "/";
        return folder;
    }
    // Q2 chosen in the combo box (the missing folder answered), the folder chosen in the
    // directory dialog, and the panel's "Read" clicked.
    std::vector<std::function<void()>> read_steps(const fs::path &folder) {
        return {[this] {
                    answer(1); // the missing folder
                    auto *list = qobject_cast<QComboBox *>(
                        w::detail::field_widget(det::Panel_Dialog, det::ID_Instrument));
                    list->setCurrentIndex(2); // "Q2 (single crystal)"
                    w::Win_Message m;
                    m.win = det::Panel_Dialog;
                    m.value1 = m.value2 = det::ID_Instrument;
                    w::detail::post(w::FieldChanged, m);
                },
                [this, folder] {
                    lkrn_gui_kit::Kit_Answer a;
                    a.path = folder.string();
                    answers.push_back(a);
                    click(det::ID_Data_Dir_Button);
                },
                [] { click(det::ID_Read); }};
    }
    static QString text_of(int field) {
        std::string t;
        w::WDialogSelect(det::Panel_Dialog);
        w::WDialogGetString(field, t);
        return QString::fromStdString(t);
    }
};

TEST_F(Detector_Window_Test, ReadsNumorsAndShowsTheHottestPixel) {
    // No data tree for the instrument: the box names its folder.
    const fs::path folder = numor_folder();
    auto &pref = lkrn_plotter::Plot_Preferences;
    pref.contour_type = 4;
    pref.contour_zmin = 16711680;
    pref.contour_zmax = 255;
    const auto page_before =
        std::array<float, 4>{lkrn_plotter::Plot_State.PageXmax, lkrn_plotter::Plot_State.PageYmax,
                             lkrn_plotter::Plot_State.AreaXlow, lkrn_plotter::Plot_State.AreaXhigh};
    auto &v = det::Detector_View;
    std::string title, header, panel_title, status;
    int frames = 0, hottest = -1, mark = -1;
    bool toolbar = false;
    auto steps = read_steps(folder);
    steps.insert(steps.begin(), [&] {
        title = w::detail::pane(v.Draw_Pane) ? "pane" : "";
        title += "|" + w::detail::pane(v.Draw_Pane)->window()->windowTitle().toStdString();
    });
    steps.insert(steps.end(),
                 {[&] {
                      header = text_of(det::ID_Header).toStdString();
                      panel_title = text_of(det::ID_Title).toStdString();
                      w::WDialogGetInteger(det::ID_N_Frames, frames);
                      auto *label = w::detail::field_widget(det::Panel_Dialog, det::ID_Read_Mark);
                      mark = static_cast<int>(label->palette().color(QPalette::Window).rgb() &
                                              0xffffff);
                      toolbar = w::detail::child_toolbar(v.Mode_Window) != nullptr;
                      w::Win_Message m;
                      m.win = v.Draw_Pane;
                      m.gx = 20.3f;
                      m.gy = 10.6f;
                      w::detail::post(w::MouseMove, m);
                  },
                  [&] {
                      status = qobject_cast<QLabel *>(w::detail::status_parts(v.Mode_Window)[2])
                                   ->text()
                                   .toStdString();
                      const QImage image = w::detail::pane(v.Draw_Pane)->grab().toImage();
                      int ix = 0, iy = 0;
                      w::IGrSelect(w::DrawWin, v.Draw_Pane);
                      w::IGrUnitsToPixels(20.0f, 11.0f, ix, iy);
                      hottest = static_cast<int>(image.pixel(ix, iy) & 0xffffff);
                      answer(1); // " Leaving 2D mode"
                      w::Win_Message m;
                      m.win = v.Mode_Window;
                      w::detail::post(w::CloseRequest, m);
                  }});
    schedule(steps, 0);
    command(40169);
    EXPECT_EQ(title, "pane|Graphics in 2D");
    EXPECT_EQ(v.Cur_Frame, 5);
    EXPECT_EQ(header.substr(0, 10), "UserName01");
    EXPECT_EQ(panel_title, "Spot on a 32 x 32 detector");
    EXPECT_EQ(frames, 8);
    EXPECT_EQ(mark, 0x00ff00);
    EXPECT_TRUE(toolbar);
    EXPECT_EQ(status, " X=    20.3000");
    // The maximum-Z colour (red in the kit's numbers is 0xff0000 on screen).
    EXPECT_EQ(hottest, 0xff0000);
    bool error_box = false, leaving = false;
    for (const auto &r : asked()) {
        error_box =
            error_box || r.text.find("An instrument file should be given!") != std::string::npos;
        leaving = leaving || r.text == " Leaving 2D mode";
    }
    EXPECT_TRUE(error_box);
    EXPECT_TRUE(leaving);
    EXPECT_TRUE(lkrn_plotter::Plot_State.DetectorModeUsed);
    EXPECT_FALSE(w::WindowExists(v.Mode_Window));
    const auto page_after =
        std::array<float, 4>{lkrn_plotter::Plot_State.PageXmax, lkrn_plotter::Plot_State.PageYmax,
                             lkrn_plotter::Plot_State.AreaXlow, lkrn_plotter::Plot_State.AreaXhigh};
    EXPECT_EQ(page_after, page_before);
}

TEST_F(Detector_Window_Test, DraggedZoneShowsInTheThreeDWindow) {
    const fs::path folder = numor_folder();
    auto &v = det::Detector_View;
    const auto &model = w::detail::w3d_model();
    QImage frame;
    int window = 0;
    std::size_t vertices = 0, facets = 0;
    float spot = 0;
    auto steps = read_steps(folder);
    steps.insert(steps.end(), {// On the log scale the spot does not dwarf the rest of the zone.
                               [&] { post(w::MenuSelect, v.Mode_Window, det::Cmd_Log_Scale); },
                               [&] { post(w::MenuSelect, v.Mode_Window, det::Cmd_3D_Plot); },
                               // A zone of 5 x 5 pixels around the spot at (20, 11) of frame 5.
                               [&] {
                                   post(w::MouseButDown, v.Draw_Pane, 1, 17.6f, 8.6f);
                                   post(w::MouseMove, v.Draw_Pane, 0, 20, 11);
                               },
                               [&] { post(w::MouseButUp, v.Draw_Pane, 1, 22.4f, 13.4f); },
                               [&] {
                                   // The 3D view's own loop runs now: the mode's loop waits under
                                   // it.
                                   window = v.View3D_Window;
                                   frame = w::detail::w3d_picture();
                                   vertices = model.vertices.size();
                                   facets = model.facets.size();
                                   for (const auto &p : model.vertices)
                                       if (p[0] == 20 && p[1] == 11)
                                           spot = p[2];
                                   post(w::CloseRequest, v.View3D_Window, 0);
                               },
                               [&] {
                                   answer(1); // " Leaving 2D mode"
                                   post(w::CloseRequest, v.Mode_Window, 0);
                               }});
    schedule(steps, 0);
    command(40169);
    EXPECT_GT(window, 0);
    EXPECT_EQ(v.View3D_Window, -1);
    EXPECT_TRUE(w::detail::w3d_picture().isNull()); // the OpenGL target released
    EXPECT_EQ(vertices, 25u);
    EXPECT_EQ(facets, 16u);
    // The pixel's count in frame 5 as the reader gave it.
    ASSERT_NE(v.current_numor(), nullptr);
    EXPECT_EQ(v.Cur_Frame, 5);
    EXPECT_FLOAT_EQ(spot, std::log(v.current_numor()->counts(10 * 32 + 19, 4)));
    ASSERT_FALSE(frame.isNull());
    frame.save("/tmp/zonewire-zone.png");
    int blue = 0;
    for (int y = frame.height() / 3; y < 2 * frame.height() / 3; ++y)
        for (int x = frame.width() / 3; x < 2 * frame.width() / 3; ++x) {
            const QColor c = frame.pixelColor(x, y);
            blue += c.red() < 40 && c.green() < 40 && c.blue() > 60;
        }
    EXPECT_GT(blue, 100);
    const QColor corner = frame.pixelColor(1, 1);
    EXPECT_FALSE(corner.red() < 40 && corner.green() < 40 && corner.blue() > 60);
}

} // namespace
} // namespace lkrn_test_support

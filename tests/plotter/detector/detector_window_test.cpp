// The 2D-detector mode through its windows: entered from the main window's command, an
// instrument chosen, the data directory answered, numors read, the panel, the status bar
// and the picture checked, a zone dragged into the 3D view, and the mode left back to the
// plotter's main window.
#include "tests/plotter/detector/detector_test.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "gui-kit/w3d_detail.h"
#include "plotter/state/plot_preferences.h"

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
        lkrn_plotter::Detector_Mode_Hook = &det::Graphics_2D_Mode;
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
        m.value2 = itype == w::FieldChanged ? value1 : 0; // a change inside one field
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
        // The mode reads the data folder from QVRDATA when it starts.
        qputenv("QVRDATA", (home / "nowhere").c_str());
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
    // Pressed near its left end, where a radio button has its mark.
    static void click_in(int dialog, int field) {
        auto *b = qobject_cast<QAbstractButton *>(w::detail::field_widget(dialog, field));
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
    // The maximum-Z colour on the spot's pixel (red in the kit's numbers is 0xff0000 on screen).
    static void red_spot() {
        auto &pref = lkrn_plotter::Plot_Preferences;
        pref.contour_type = 4;
        pref.contour_zmin = 16711680;
        pref.contour_zmax = 255;
    }
    static QImage &canvas() { return w::detail::pane(det::Detector_View.Draw_Pane)->canvas(); }
    // The drawing's colour at (x, y) in the pane's present graphics units.
    static int colour_at(float x, float y) {
        int ix = 0, iy = 0;
        w::IGrSelect(w::DrawWin, det::Detector_View.Draw_Pane);
        w::IGrUnitsToPixels(x, y, ix, iy);
        return static_cast<int>(canvas().pixel(ix, iy) & 0xffffff);
    }
    static int mark_colour() {
        auto *label = w::detail::field_widget(det::Panel_Dialog, det::ID_Read_Mark);
        return static_cast<int>(label->palette().color(QPalette::Window).rgb() & 0xffffff);
    }
    void leave() {
        answer(1); // " Leaving 2D mode"
        post(w::CloseRequest, det::Detector_View.Mode_Window, 0);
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

// The shipped example as its note says: only QVRDATA set, the program's own start folders
// (no numor dialog of the main window opened first), File > Curvista 2D, "Q2" chosen and
// Read pressed: no box, the frame of the spot drawn. The window stays on the screen, its
// panel whole without a horizontal scroll bar, its status bar inside the screen.
TEST_F(Detector_Window_Test, ShippedExampleReadsWithOnlyTheEnvironmentSet) {
    const fs::path example = fs::path(lkrn_test_paths::examples_dir()) / "detector2d";
    qputenv("QVRDATA", example.c_str());
    raw::Numor_Data_Dir = "c:/diffraction_Windows/qvrdata/";
    auto &v = det::Detector_View;
    std::string data_dir;
    int read_state = -1, spot = -1;
    bool scroll_bar = true, on_screen = false, status_on_screen = false;
    QRect window_frame, screen_area;
    red_spot();
    std::size_t before = 0;
    std::vector<std::function<void()>> steps = {
        [&] {
            before = asked().size();
            auto *list = qobject_cast<QComboBox *>(
                w::detail::field_widget(det::Panel_Dialog, det::ID_Instrument));
            list->setCurrentIndex(2); // "Q2 (single crystal)"
            w::Win_Message m;
            m.win = det::Panel_Dialog;
            m.value1 = m.value2 = det::ID_Instrument;
            w::detail::post(w::FieldChanged, m);
        },
        [&] {
            data_dir = text_of(det::ID_Data_Dir).toStdString();
            w::WDialogGetFieldState(det::ID_Read, read_state);
            click(det::ID_Read);
        },
        [] {}, // the window's last resize drawn
        [&] {
            spot = colour_at(20, 11);
            QWidget *panel = w::detail::pane(v.Panel_Pane);
            QWidget *top = panel->window();
            for (auto *area : panel->findChildren<QScrollArea *>())
                scroll_bar = area->horizontalScrollBar()->isVisible();
            window_frame = top->frameGeometry();
            screen_area = top->screen()->availableGeometry();
            on_screen = screen_area.contains(window_frame);
            QWidget *status = w::detail::status_parts(v.Mode_Window)[0];
            status_on_screen =
                status->isVisible() &&
                screen_area.contains(QRect(status->mapToGlobal(QPoint(0, 0)), status->size()));
            leave();
        }};
    schedule(steps, 0);
    command(40169);
    EXPECT_EQ(data_dir, (example / "data" / "Q2").string() + "/");
    EXPECT_EQ(read_state, w::Enabled);
    std::string boxes;
    for (std::size_t i = before; i < asked().size(); ++i)
        if (asked()[i].kind == lkrn_gui_kit::Ask_Kind::Message_Box &&
            asked()[i].text != " Leaving 2D mode")
            boxes += asked()[i].text + "\n";
    EXPECT_EQ(boxes, "");
    EXPECT_EQ(v.Cur_Numor, 1000);
    EXPECT_EQ(v.Cur_Frame, 5);
    EXPECT_EQ(spot, 0xff0000) << "the spot of frame 5 in the maximum-Z colour";
    EXPECT_FALSE(scroll_bar) << "the panel needs a horizontal scroll bar";
    EXPECT_TRUE(on_screen) << "window " << window_frame.x() << "," << window_frame.y() << " "
                           << window_frame.width() << "x" << window_frame.height();
    EXPECT_TRUE(status_on_screen);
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

// Before any frame the start texts stand on the light-grey background; once a frame is
// shown, an expose and a resize both draw it again within the zoomed limits.
TEST_F(Detector_Window_Test, ExposeAndResizeRepaintThePane) {
    const fs::path folder = numor_folder();
    red_spot();
    auto &v = det::Detector_View;
    int background = -1, hot_exposed = -1, hot_resized = -1;
    qsizetype blue = 0;
    det::Limits zoom{}, exposed{}, resized{};
    std::vector<std::function<void()>> steps = {
        [&] {
            canvas().fill(Qt::white);
            post(w::Expose, v.Draw_Pane, 0);
        },
        [&] {
            background = static_cast<int>(canvas().pixel(2, 2) & 0xffffff);
            for (int y = 0; y < canvas().height(); ++y)
                for (int x = 0; x < canvas().width(); ++x)
                    blue += (canvas().pixel(x, y) & 0xffffff) == 0x0000ff;
        }};
    for (auto &s : read_steps(folder))
        steps.push_back(s);
    steps.insert(steps.end(), {[&] {
                                   post(w::MouseButDown, v.Draw_Pane, 1, 15, 6);
                                   post(w::MouseMove, v.Draw_Pane, 4, 20, 11);
                               },
                               [&] { post(w::MouseButUp, v.Draw_Pane, 1, 25, 16); },
                               [&] {
                                   zoom = det::Plot_Limits;
                                   canvas().fill(Qt::black);
                                   post(w::Expose, v.Draw_Pane, 0);
                               },
                               [&] {
                                   hot_exposed = colour_at(20, 11);
                                   exposed = det::Plot_Limits;
                                   canvas().fill(Qt::black);
                                   QWidget *top = w::detail::pane(v.Draw_Pane)->window();
                                   top->resize(top->width() + 120, top->height() + 80);
                               },
                               [&] {
                                   hot_resized = colour_at(20, 11);
                                   resized = det::Plot_Limits;
                                   leave();
                               }});
    schedule(steps, 0);
    command(40169);
    EXPECT_EQ(background, 0xc0c0c0);
    EXPECT_GT(blue, 100); // the texts in "Blue"
    EXPECT_EQ(zoom, (det::Limits{15, 25, 6, 16}));
    EXPECT_EQ(hot_exposed, 0xff0000);
    EXPECT_EQ(exposed, zoom);
    EXPECT_EQ(hot_resized, 0xff0000);
    EXPECT_EQ(resized, zoom);
}

TEST_F(Detector_Window_Test, AcceptViewTakesTheSectionAxis) {
    const fs::path folder = numor_folder();
    auto &v = det::Detector_View;
    int frames_field = 0;
    auto steps = read_steps(folder);
    steps.insert(steps.end(), {[] {
                                   auto *list = qobject_cast<QComboBox *>(w::detail::field_widget(
                                       det::Panel_Dialog, det::ID_View_List));
                                   list->setCurrentIndex(1); // "Reciprocal Space"
                                   post(w::FieldChanged, det::Panel_Dialog, det::ID_View_List);
                               },
                               [] { click_in(det::Panel_Dialog, det::ID_K_View); },
                               [] { click_in(det::Panel_Dialog, det::ID_Accept_View); },
                               [&] {
                                   w::WDialogSelect(det::Panel_Dialog);
                                   w::WDialogGetInteger(det::ID_N_Frames, frames_field);
                                   leave();
                               }});
    schedule(steps, 0);
    command(40169);
    ASSERT_TRUE(v.Recip_View);
    EXPECT_TRUE(v.View_Along_K);
    EXPECT_FALSE(v.View_Along_L || v.View_Along_H);
    EXPECT_EQ(v.N_Frames, v.NK);
    EXPECT_EQ(frames_field, v.NK);
    EXPECT_EQ(v.Cur_Frame, 1);
    // Along K the section is h across and l upwards, drawn over the whole of both axes.
    EXPECT_EQ(v.Detector_Image.rows(), static_cast<std::size_t>(v.NH));
    EXPECT_EQ(v.Detector_Image.cols(), static_cast<std::size_t>(v.NL));
    EXPECT_EQ(det::Plot_Limits, (det::Limits{v.H_Values.front(), v.H_Values.back(),
                                             v.L_Values.front(), v.L_Values.back()}));
}

// The preferences open in the contour mode, the frame is drawn again when they close, and the
// panel still hears its field changes afterwards.
TEST_F(Detector_Window_Test, PreferencesOpenInTheContourMode) {
    const fs::path folder = numor_folder();
    red_spot();
    std::string mode;
    bool shown = false;
    int hot = -1, mark = -1;
    auto steps = read_steps(folder);
    steps.insert(steps.end(), {[] {
                                   canvas().fill(Qt::black);
                                   click_in(det::Panel_Dialog, det::ID_Preferences);
                               },
                               [&] {
                                   // The dialog's own loop runs now: the mode's loop waits under
                                   // it.
                                   mode = lkrn_plotter::Plot_State.PlotMode;
                                   QWidget *dialog = w::detail::dialog_widget(115);
                                   shown = dialog && dialog->isVisible();
                                   click_in(115, 2); // "Exit"
                               },
                               [&] {
                                   hot = colour_at(20, 11);
                                   w::WDialogSelect(det::Panel_Dialog);
                                   w::WDialogPutInteger(det::ID_Read_To, 1002);
                                   post(w::FieldChanged, det::Panel_Dialog, det::ID_Read_To);
                               },
                               [&] {
                                   mark = mark_colour();
                                   leave();
                               }});
    schedule(steps, 0);
    command(40169);
    EXPECT_EQ(mode, "graph_2dcontour     ");
    EXPECT_TRUE(shown);
    EXPECT_EQ(hot, 0xff0000);
    EXPECT_EQ(mark, 0xff0000); // the range changed: red again
}

} // namespace
} // namespace lkrn_test_support

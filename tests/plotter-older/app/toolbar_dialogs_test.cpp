// Every button of the powder tool bar, each dialog it opens left by Escape, each box and file
// dialog answered No or Cancel: the plot of the pattern shown stays as it was.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "gui-kit/kit_detail.h"
#include "gui-kit/kit_seam.h"
#include "gui-kit/realwin_detail.h"
#include "plotter-older/app/curvista_app.h"
#include "plotter-older/app/menus.h"
#include "plotter-older/app/reading_box.h"
#include "plotter-older/app/toolbars.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "plotter-older/dialogs/curvista_dialogs.h"
#include "tests/plotter-older/app/curvista_window.h"
#include "tests/plotter-older/app/plot_layout.h"
#include "tests/support/gui_kit_test.h"
#include "tests/support/test_paths.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace rw = lkrn_realwin;
namespace kit = lkrn_gui_kit;

class Toolbar_Dialogs : public lkrn_test_support::Kit_Test {
protected:
    std::vector<std::string> dialogs; // the titles of the dialogs left by Escape

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Points = 7000;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        curvista_defaults::init_param();
        cp::sigma_arrays = false;
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        app::install_kit_seam();
        curvista_dialogs::dessin = app::dessin;
        curvista_dialogs::reset_kept_states();
        lkrn_test_support::fresh_plot_state();
        cp::data_tof = false;
        cp::data_2theta = true;
    }
    void TearDown() override {
        if (rw::window_exists(app::main_window))
            rw::destroy_window(app::main_window);
        curvista_dialogs::dessin = nullptr;
        curvista_dialogs::reset_kept_states();
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        Kit_Test::TearDown();
    }
    // What a user who leaves everything answers: No or Cancel to every box and dialog of the
    // kit, and a program asked to start is started (a test starts none for real).
    // picked: the file the first open dialog takes (blank: cancelled as the others).
    static void decline_everything(const std::string &picked = {}) {
        kit::script_kit(
            [picked, left = !picked.empty()](
                const kit::Kit_Request &r) mutable -> std::optional<kit::Kit_Answer> {
                kit::Kit_Answer a;
                if (left && r.kind == kit::Ask_Kind::Open_File) {
                    left = false;
                    a.path = picked;
                    a.paths = {picked};
                    return a;
                }
                a.cancelled = true;
                a.button = r.buttons == kit::Box_Buttons::Ok ? 1 : 2;
                a.colour = -1;
                if (r.kind == kit::Ask_Kind::Process || r.kind == kit::Ask_Kind::Help)
                    a.cancelled = false;
                return a;
            },
            [](const kit::Kit_Request &) {});
    }
    // Escape on every dialog of the window that comes up, until stopped.
    void escape_dialogs(QTimer &timer) {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!d || qobject_cast<QMessageBox *>(d) || qobject_cast<QFileDialog *>(d))
                return;
            dialogs.push_back(d->windowTitle().toStdString());
            QTest::keyClick(d, Qt::Key_Escape);
        });
        timer.start(20);
    }
    static QImage plot() {
        auto *x = rw::detail::win(app::main_window);
        EXPECT_NE(x, nullptr);
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        return x && x->pane ? x->pane->canvas().copy() : QImage();
    }
    static QAction *button(int id) {
        for (const auto &[item, action] : rw::detail::st().tool_actions)
            if (item->command_id == id)
                return action;
        return nullptr;
    }
};

TEST_F(Toolbar_Dialogs, LeavingAnyButtonsDialogKeepsThePlot) {
    ASSERT_NE(lkrn_test_support::open_curvista_window(), nullptr);
    // The shown buttons of the powder bar but those whose work is to change the plot: the
    // frame width, Reset.
    const int ids[] = {101,  129,  130,  201,  202,  904,  927, 928, 929,  917,
                       2017, 2020, 2021, 2022, 948,  918,  919, 920, 921,  922,
                       923,  2024, 2025, 2026, 2027, 2028, 901, 902, 16385};
    struct Case {
        int id;
        std::string picked; // the file its first dialog takes
        bool escaped;       // a dialog of the window came and was left by Escape
    };
    const std::string folder = scratch("runs");
    std::filesystem::create_directories(folder);
    for (const char *f : {"pbso4n.pcr", "PBSO4.CWN"})
        std::filesystem::copy_file(std::string(lkrn_test_paths::examples_dir()) + "/pbso4n/" + f,
                                   folder + "/" + f,
                                   std::filesystem::copy_options::overwrite_existing);
    std::vector<Case> cases;
    for (int id : ids)
        cases.push_back({id, "", false});
    // A control file chosen, then the dialog of the series' arguments left by Escape.
    cases.push_back({918, folder + "/pbso4n.pcr", true});
    for (const Case &c : cases) {
        const int id = c.id;
        SCOPED_TRACE(id);
        SCOPED_TRACE(c.picked);
        kit::unscript_kit();
        cp::NPAT = 0;
        cp::data_file_name = std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye";
        cp::current_format = 1;
        curvista_data_files::lecture_fichier();
        ASSERT_TRUE(cp::success_flag);
        cp::trace_pattern(1) = true;
        app::dessin();
        const QImage shown = plot();
        ASSERT_FALSE(shown.isNull());

        decline_everything(c.picked);
        QTimer escape;
        escape_dialogs(escape);
        QAction *a = button(id);
        ASSERT_NE(a, nullptr);
        dialogs.clear();
        a->trigger();
        escape.stop();
        EXPECT_EQ(cp::NPAT, 1);
        EXPECT_TRUE(plot() == shown) << (dialogs.empty() ? "" : dialogs.front());
        if (c.escaped) {
            EXPECT_FALSE(dialogs.empty());
        }
        ASSERT_TRUE(rw::window_exists(app::main_window));
    }
}

} // namespace

// The pattern operations reached from curvista's menus: the x-space entries, the
// calculations and the wavelength change, on the real PbSO4 pattern read by the program's
// own reader; dialogs answered through the core's seam, boxes through the kit's.
#include "plotter-older/core/app/dispatcher.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cmath>
#include <deque>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "plotter-older/core/app/curvista_app.h"
#include "plotter-older/core/curvista_params.h"
#include "plotter-older/core/defaults.h"
#include "plotter-older/core/seam.h"
#include "plotter-older/data-files/cvl_file.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace app = curvista_app;
namespace seam = curvista_seam;
namespace fs = std::filesystem;

// Drives the pattern commands by their menu numbers through rw_control on a real PbSO4 pattern,
// then checks the global plot store. SetUp allocates the store, fills in the defaults and puts a
// scripted dialog in the seam; a test reads the pattern, queues its answers in typed and sends the
// command, which takes them in order. Answers have to be queued before the command is sent,
// because an empty queue cancels the dialog. The last test brings the kit's own dialogs back and
// works them with mouse and keys.
class Operations_Menu : public lkrn_test_support::Kit_Test {
protected:
    struct Typed {
        bool ok = true;
        std::vector<std::string> fields;
        // Zero leaves the dialog's own choice untouched, so a radio answer counts from 1.
        int radio = 0;
    };
    std::deque<Typed> typed;
    std::vector<std::string> dialog_titles;
    std::string data;

    void SetUp() override {
        Kit_Test::SetUp();
        cp::Max_Patterns = 6;
        cp::Max_Points = 6100;
        cp::allocate_arrays();
        cp::allocate_tmp_arrays();
        // Comes after the allocation, since it writes start values into the per-pattern arrays.
        curvista_defaults::init_param();
        cp::sigY.allocate(cp::Max_Points, 1, 0.0f);
        cp::sigma.allocate(cp::Max_Patterns, false);
        cp::raw_sigma.allocate(cp::Max_Patterns, false);
        cp::NPAT = cp::nb_extra_patterns = 0;
        cp::command_line_mode = true;
        app::install_kit_seam();
        app::services() = {};
        app::services().transf_x_space = curvista_data_files::transf_x_space;
        // Set after install_kit_seam, which binds the kit's dialogs and would otherwise replace
        // this scripted one.
        seam::seam().dialog_box = [this](std::span<seam::Dialog_Item> items,
                                         std::string_view title) {
            dialog_titles.emplace_back(title);
            if (typed.empty())
                return seam::Dialog_Cancel;
            const Typed t = typed.front();
            typed.pop_front();
            if (!t.ok)
                return seam::Dialog_Cancel;
            std::size_t f = 0;
            // Typed texts go to the edit items in order, whatever other items lie between them;
            // edit items beyond the last text keep what the command put there.
            for (auto &it : items) {
                if (it.kind == seam::Item_Kind::Edit && f < t.fields.size())
                    *it.buffer = t.fields[f++];
                if (it.kind == seam::Item_Kind::Radio && t.radio)
                    *it.value = t.radio;
            }
            return seam::Dialog_Ok;
        };
        // The pattern is copied to a scratch folder because the wavelength change writes its .NWL
        // file beside the data.
        const std::string folder = scratch("data");
        fs::create_directories(folder);
        data = folder + "/PBSO4_XRA.xye";
        fs::copy_file(std::string(LATKERN_TEST_DATA) + "/diffraction_patterns/PBSO4_XRA.xye", data);
    }
    void TearDown() override {
        app::services() = {};
        curvista_defaults::init_param();
        cp::deallocate_arrays();
        cp::wave[0] = 1.540598f;
        Kit_Test::TearDown();
    }
    // Each call adds one more pattern to the store, so calling it twice gives two identical
    // curves. A failed ASSERT here leaves only this helper, not the test that called it.
    void read_pbso4() {
        cp::wave[0] = 1.5406f;
        cp::data_file_name = data;
        cp::current_format = 1;
        curvista_data_files::lecture_fichier();
        ASSERT_TRUE(cp::success_flag);
    }
    static int send(int id) {
        int a = 0, b = 0, c = 0;
        return app::rw_control(id, a, b, c);
    }
};

TEST_F(Operations_Menu, XSpaceEntriesConvertAndSetTheSpace) {
    read_pbso4();
    const float x1 = cp::X(1, 1);
    EXPECT_EQ(send(503), 1);
    EXPECT_EQ(cp::x_space, 2);
    EXPECT_EQ(cp::x_legend_text, cp::legend_q);
    // X starts as 2theta in degrees, so pi / 360 gives theta in radians. For the first point at 10
    // degrees, Q = 4 pi sin(5 deg) / 1.5406, about 0.711.
    EXPECT_NEAR(cp::X(1, 1), 4 * std::numbers::pi * std::sin(x1 * std::numbers::pi / 360) / 1.5406,
                1e-5 * cp::X(1, 1));
    send(504);
    EXPECT_EQ(cp::x_space, 3);
    send(506);
    EXPECT_EQ(cp::x_space, 5);
    send(502);
    EXPECT_EQ(cp::x_space, 1);
    EXPECT_NEAR(cp::X(1, 1), x1, 1e-4);

    // Without a wavelength the question comes; refused, the plot stays in 2theta.
    cp::longueur_d_onde(1) = 0.0f;
    const float kept = cp::X(1, 1);
    // The false makes the scripted dialog return Cancel, and the x value must then stay exactly as
    // it was.
    typed.push_back({false, {}, 0});
    send(503);
    EXPECT_EQ(cp::x_space, 1);
    EXPECT_EQ(cp::X(1, 1), kept);
}

TEST_F(Operations_Menu, ZeroShiftEntry) {
    read_pbso4();
    // Only the first of the three fields shifts anything here. The first point goes from 10 to
    // 9.9, and point 6000, at 10 + 5999 * 0.025 = 159.975, goes to 159.875.
    typed.push_back({true, {"0.1", "0", "0"}});
    send(203);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 9.9f);
    EXPECT_FLOAT_EQ(cp::X(6000, 1), 159.875f);
}

TEST_F(Operations_Menu, CalculationsMenu) {
    // The same file read twice makes the expected results simple: the sum is 2 * y1, the average
    // y1 and the difference 0. Each result lands in slot 3, the first after the two read patterns,
    // replacing the one before.
    read_pbso4();
    read_pbso4();
    ASSERT_EQ(cp::NPAT, 2);
    const float y1 = cp::Y(1, 1);
    send(601);
    ASSERT_EQ(cp::nb_extra_patterns, 1);
    EXPECT_EQ(cp::Y(1, 3), 2 * y1);
    send(603);
    EXPECT_EQ(cp::Y(1, 3), y1);
    EXPECT_EQ(cp::data_file(3).name, "averaged_curve");
    typed.push_back({true, {}, 2});
    send(602);
    EXPECT_EQ(dialog_titles.back(), "- Difference curve -");
    EXPECT_EQ(cp::nombre_de_points(3), 6000);
    EXPECT_EQ(cp::Y(100, 3), 0.0f);
    // The first answer doubles x and triples y of pattern 1, so x goes from 10 to 20. The two
    // answers of ones have to be used up by 604 as well, or 608 would take one of them instead of
    // "100".
    typed.push_back({true, {"2", "3"}});
    typed.push_back({true, {"1", "1"}});
    typed.push_back({true, {"1", "1"}});
    send(604);
    EXPECT_FLOAT_EQ(cp::X(1, 1), 20.0f);
    EXPECT_EQ(cp::Y(1, 1), 3 * y1);
    typed.push_back({true, {"100"}});
    send(608);
    float top = 0;
    for (int i = 1; i <= 6000; ++i)
        top = std::max(top, cp::Y(i, 2));
    EXPECT_FLOAT_EQ(top, 100.0f);
}

TEST_F(Operations_Menu, WavelengthChangeAddsAPatternAndItsFile) {
    read_pbso4();
    cp::selected_pattern = 1;
    typed.push_back({true, {"0.70926"}});
    answer(1); // "... has been created"
    send(512);
    EXPECT_EQ(cp::NPAT, 2);
    EXPECT_FALSE(cp::new_wavelength_mode);
    // replace_extension works on a temporary path, so data itself keeps its .xye name.
    EXPECT_TRUE(fs::exists(fs::path(data).replace_extension(".NWL")));
    ASSERT_FALSE(asked().empty());
    EXPECT_EQ(asked().back().text,
              fs::path(data).replace_extension(".NWL").string() + " has been created");
}

QDialog *open_dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = dynamic_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void press(QDialog *d, const char *button) {
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button)
            QTest::mouseClick(b, Qt::LeftButton);
}

// The dialogs on the kit itself: the radio buttons and edit fields bound as the seam says.
TEST_F(Operations_Menu, KitDialogsCarryTheChoiceAndTheTypedText) {
    // Replaces the scripted dialog of SetUp, so real Qt dialogs open from here on.
    app::install_kit_seam();
    read_pbso4();
    read_pbso4();
    cp::data_file(2).name = "copy.xye";
    // One count more in the copy gives the difference a sign: copy minus original is 1, the other
    // way round -1.
    for (int i = 1; i <= 6000; ++i)
        cp::Y(i, 2) += 1.0f;
    // Scheduled before the command is sent, because send returns only once the dialog has been
    // closed.
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        for (QRadioButton *r : d->findChildren<QRadioButton *>())
            if (r->text() == "copy.xye - PBSO4_XRA.xye")
                QTest::mouseClick(r, Qt::LeftButton);
        press(d, "OK");
    });
    send(602);
    EXPECT_EQ(cp::computed_curve_title, "copy.xye - PBSO4_XRA.xye");
    EXPECT_EQ(cp::Y(1, 3), 1.0f);

    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        auto *e = d->findChild<QLineEdit *>();
        EXPECT_EQ(e->text().toStdString(), "100");
        // The field opens with "100" in it; without clearing, the typed 50 would be added to that
        // text.
        e->clear();
        QTest::keyClicks(e, "50");
        press(d, "OK");
    });
    send(608);
    float top = 0;
    for (int i = 1; i <= 6000; ++i)
        top = std::max(top, cp::Y(i, 1));
    EXPECT_FLOAT_EQ(top, 50.0f);
}

} // namespace

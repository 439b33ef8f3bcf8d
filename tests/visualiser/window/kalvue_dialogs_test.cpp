// Kalvue's dialogs under Xvfb, opened from their menu commands: the dynamic cell dialog with
// its sliders and "Fine" boxes, the plane angles with "Calculate Cell", the reciprocal-cell
// settings, the resolution circles, the modal ones (zone axis, space group, resolution, cells,
// limits), and the profile window of the right click.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>

#include <map>
#include <set>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tests/visualiser/window/kalvue_window_fixture.h"

namespace {

using namespace lkrn_test_kalvue;

template <class T> T *field(int dialog, int id) {
    auto *f = qobject_cast<T *>(w::detail::field_widget(dialog, id));
    EXPECT_NE(f, nullptr) << dialog << " " << id;
    return f;
}

class Kalvue_Dialogs : public Kalvue_Window {
protected:
    static void slide(int id, int position) {
        field<QSlider>(kal::Dynamic_Dialog, id)->setValue(position);
        pump();
    }
    static void click(int dialog, int id) {
        field<QAbstractButton>(dialog, id)->click();
        pump();
    }
    static std::string text(int dialog, int id) {
        auto *l = field<QLabel>(dialog, id);
        return l ? l->text().toStdString() : "";
    }
    static kv::Vec3 edges() { return kv::Vis_Data.cells[0].cell; }
    // Runs f once the modal dialog of the next command waits.
    static void then(std::function<void()> f) { later(std::move(f)); }
    static void type(int dialog, int id, const char *t) {
        field<QLineEdit>(dialog, id)->setText(t);
    }
    static void ok(int dialog) { field<QPushButton>(dialog, 1)->click(); }
    void tetragonal() {
        lkrn_test::write_file(work / "tetra.lkf",
                              "Title tetragonal\nCell 4 4 6 90 90 90\nSpgr P 4/m m m\n");
        start();
        kit::Kit_Answer a;
        a.path = (work / "tetra.lkf").string();
        answers.push_back(a);
        run(kal::Cmd_Open);
        ASSERT_FALSE(kv::Vis_Data.data_error);
    }
    std::vector<std::string> boxes() const {
        std::vector<std::string> t;
        for (const auto &r : asked())
            if (r.kind == kit::Ask_Kind::Message_Box)
                t.push_back(r.text);
        return t;
    }
};

constexpr int A_Slider = 1057, B_Slider = 1058, C_Slider = 1059, Beta_Slider = 1061;

TEST_F(Kalvue_Dialogs, CubicSlidersMoveTheThreeLengthsAndTheViewFollows) {
    start();
    open_nacl();
    run(kal::Cmd_3D);
    ASSERT_TRUE(kv::Vis_View.view_3d);
    run(kal::Cmd_Dynamic_Cell);
    const int D = kal::Dynamic_Dialog;
    ASSERT_NE(w::detail::dialog_widget(D), nullptr);
    EXPECT_EQ(text(D, 1513), "-100%");
    EXPECT_EQ(text(D, 1519), "+100%");
    for (int box : {1507, 1508, 1509, 1510, 1511, 1512})
        EXPECT_FALSE(field<QCheckBox>(D, box)->isChecked());
    EXPECT_EQ(field<QLineEdit>(D, 1050)->text().toStdString(), "F m -3 m");
    EXPECT_EQ(field<QLineEdit>(D, 1051)->text().toStdString(), "      5.6411");
    EXPECT_TRUE(field<QSlider>(D, A_Slider)->isEnabled());
    EXPECT_FALSE(field<QSlider>(D, B_Slider)->isEnabled());
    EXPECT_FALSE(field<QLineEdit>(D, 1052)->isEnabled() &&
                 !field<QLineEdit>(D, 1052)->isReadOnly());

    const float a0 = 5.641087f;
    slide(A_Slider, 50);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(edges()[static_cast<std::size_t>(i)], 1.5f * a0, 1e-4f) << i;
    EXPECT_EQ(field<QSlider>(D, B_Slider)->value(), 50);
    EXPECT_EQ(field<QSlider>(D, C_Slider)->value(), 50);
    EXPECT_EQ(status(2), "      8.4616      8.4616      8.4616   90.00   90.00   90.00");
    // The view's axes of cell 1 follow the new cell.
    EXPECT_NEAR(kv::Vis_View.cell_axes[0][3], 1.0f / (1.5f * a0), 1e-5f);
    slide(A_Slider, -50);
    EXPECT_NEAR(edges()[0], 0.5f * a0, 1e-4f);
    EXPECT_NEAR(edges()[2], 0.5f * a0, 1e-4f);

    // "Fine": the slider back to 0, the value kept, a reach of 5 %.
    click(D, 1507);
    EXPECT_EQ(field<QSlider>(D, A_Slider)->value(), 0);
    EXPECT_NEAR(edges()[0], 0.5f * a0, 1e-4f);
    EXPECT_EQ(text(D, 1513), "-10%");
    EXPECT_EQ(text(D, 1524), "+10%");
    EXPECT_EQ(text(D, 1514), "-100%"); // only its own row
    slide(A_Slider, 50);
    EXPECT_NEAR(edges()[0], 1.05f * 0.5f * a0, 1e-4f);
    click(D, 1507);
    EXPECT_EQ(text(D, 1513), "-100%");
    EXPECT_NEAR(edges()[0], 1.05f * 0.5f * a0, 1e-4f);
    EXPECT_TRUE(asked().size() == 1u); // the file dialog alone

    click(D, 2);
    EXPECT_EQ(w::detail::dialog_widget(D), nullptr);
}

TEST_F(Kalvue_Dialogs, TetragonalSliderAndATypedSymbolAtTheNextMove) {
    tetragonal();
    run(kal::Cmd_Dynamic_Cell);
    const int D = kal::Dynamic_Dialog;
    slide(A_Slider, 25);
    EXPECT_FLOAT_EQ(edges()[0], 5.0f);
    EXPECT_FLOAT_EQ(edges()[1], 5.0f);
    EXPECT_FLOAT_EQ(edges()[2], 6.0f);
    EXPECT_EQ(field<QSlider>(D, B_Slider)->value(), 25);
    EXPECT_EQ(kv::Vis_Data.cells[0].ang, (kv::Vec3{90, 90, 90}));
    EXPECT_FALSE(field<QSlider>(D, Beta_Slider)->isEnabled());

    // A symbol typed is taken at the next slider move.
    type(D, 1050, "P m m m");
    pump();
    EXPECT_EQ(lkrn_text::trimmed(kv::Vis_Data.space_group.HM_Symbol), "P 4/m m m");
    slide(C_Slider, 50);
    EXPECT_EQ(lkrn_text::trimmed(kv::Vis_Data.space_group.HM_Symbol), "P m m m");
    EXPECT_FLOAT_EQ(edges()[2], 9.0f);

    // A rejected one: the library's message, the group kept.
    answer(1);
    type(D, 1050, "Q 7 z");
    slide(C_Slider, 0);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_FALSE(boxes()[0].empty());
    EXPECT_EQ(lkrn_text::trimmed(kv::Vis_Data.space_group.HM_Symbol), "P m m m");
    EXPECT_FLOAT_EQ(edges()[2], 6.0f);

    // A field that reads no number keeps its value; the others go on.
    type(D, 1050, "P m m m");
    type(D, 1053, "abc");
    slide(A_Slider, 0);
    EXPECT_FLOAT_EQ(edges()[0], 4.0f);
    EXPECT_FLOAT_EQ(edges()[2], 6.0f);
}

// The PbSO4 tilt series: dialog 112 lists the planes, "UnCheck all except plane #" keeps one,
// "Check All" brings them back, "Calculate Cell" indexes them and writes their zone axes, and
// the search on a single plane fails with its message.
TEST_F(Kalvue_Dialogs, PlaneAnglesAndCalculateCell) {
    start();
    open_data({"pbso4_ed.lkf", "pbso4_eld.txt"});
    const auto &d = kv::Vis_Data;
    ASSERT_GE(d.n_ed_planes, 6);
    run(kal::Cmd_ED_Angles);
    const int D = kal::ED_Angles_Dialog;
    auto *grid = field<QTableWidget>(D, 1043);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->item(0, 0)->text().toStdString(), lkrn_text::trimmed_right(d.plane_labels[0]));
    const auto &p0 = d.ed_planes[0];
    EXPECT_EQ(grid->item(0, 1)->text().toStdString(),
              lkrn_runtime::write_fmt("(2f8.4,f8.2)", {p0.u1_module, p0.u2_module, p0.angle}));
    EXPECT_EQ(grid->item(0, 2)->checkState() == Qt::Checked, p0.selected);

    const int all_spots = d.n_spots;
    type(D, 1049, "3");
    click(D, 1048);
    for (int i = 0; i < d.n_ed_planes; ++i)
        EXPECT_EQ(d.ed_planes[static_cast<std::size_t>(i)].selected, i == 2) << i;
    // Only the points of plane 3 are left.
    EXPECT_GT(d.n_spots, 0);
    EXPECT_LT(d.n_spots, all_spots);

    answer(1);
    click(D, 1066);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], " Problem! The unit cell has not been determined!");

    click(D, 1047);
    EXPECT_FALSE(field<QCheckBox>(D, 1048)->isChecked());
    for (int i = 0; i < d.n_ed_planes; ++i)
        EXPECT_TRUE(d.ed_planes[static_cast<std::size_t>(i)].selected) << i;
    EXPECT_EQ(d.n_spots, all_spots);
    click(D, 1066);
    EXPECT_EQ(boxes().size(), 1u);
    auto sorted = edges();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 5.39928f, 0.005f * 5.39928f);
    EXPECT_NEAR(sorted[2], 8.48149f, 0.005f * 8.48149f);
    int written = 0;
    for (int i = 0; i < d.n_ed_planes; ++i) {
        const auto &z = d.plane_uvw[static_cast<std::size_t>(i)];
        QTableWidgetItem *zone = grid->item(i, 5);
        if (!zone || zone->text().isEmpty())
            continue;
        ++written;
        EXPECT_EQ(zone->text().toStdString(),
                  "[" + lkrn_runtime::write_fmt("(3i4)", {z[0], z[1], z[2]}) + "]");
        const auto &h1 = d.ed_planes[static_cast<std::size_t>(i)].basis1_hkl;
        EXPECT_EQ(grid->item(i, 4)->text().toStdString().substr(0, 16),
                  "(" + lkrn_runtime::write_fmt("(3i4)", {h1[0], h1[1], h1[2]}) + ")  ");
    }
    EXPECT_GE(written, 6);

    // An angle typed in: the plane is turned when the cell is left.
    grid->item(1, 3)->setText("12.5");
    grid->setCurrentCell(1, 3);
    grid->setCurrentCell(2, 3);
    pump();
    EXPECT_FLOAT_EQ(d.ed_planes[1].ref_angle, 12.5f);

    click(D, 1037);
    EXPECT_EQ(w::detail::dialog_widget(D), nullptr);
}

TEST_F(Kalvue_Dialogs, ReciprocalCellSettingsAndTheirExit) {
    start();
    open_nacl();
    run(kal::Cmd_3D);
    run(kal::Cmd_Cell_Grid);
    const int D = kal::Cells_Dialog;
    ASSERT_NE(w::detail::dialog_widget(D), nullptr);
    EXPECT_TRUE(kv::Vis_View.cell_shown[0]);
    auto *shown = field<QTableWidget>(D, 1035);
    EXPECT_EQ(shown->item(0, 0)->checkState(), Qt::Checked);
    auto *ranges = field<QTableWidget>(D, 1046);
    auto *spin = qobject_cast<QSpinBox *>(ranges->cellWidget(1, 0));
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->value(), 3);
    spin->setValue(1);
    ranges->setCurrentCell(0, 0);
    ranges->setCurrentCell(2, 1);
    pump();
    EXPECT_EQ(kv::Vis_View.cell_range[0][1], 1);
    EXPECT_EQ(kv::Vis_View.cell_range[0][0], -3);

    // Moving switched off for cell 1, then Exit makes every cell movable again.
    shown = field<QTableWidget>(D, 1036);
    shown->item(0, 0)->setCheckState(Qt::Unchecked);
    pump();
    EXPECT_FALSE(kv::Vis_View.cell_moving[0]);
    click(D, 1037);
    EXPECT_EQ(w::detail::dialog_widget(D), nullptr);
    EXPECT_TRUE(kv::Vis_View.cell_moving[0]);
    EXPECT_FALSE(kv::Vis_View.show_cell_grid);
    EXPECT_FALSE(checked(kal::Cmd_Cell_Grid));
}

// Circle 2 of four unchecked, circle 1 recoloured and d_min lowered: three circles in table
// order with their colours, and the plane list rebuilt.
TEST_F(Kalvue_Dialogs, ResolutionCirclesRenumberInTableOrder) {
    start();
    open_nacl();
    auto &v = kv::Vis_View;
    v.n_circles = 4;
    v.circle_d = {2.0f, 1.5f, 1.2f, 1.1f};
    v.circle_colour = {255, 65280, 16711680, 65535, 0, 0, 0, 0, 0, 0};
    const int before = kv::Vis_Data.plane_reflections.NRef;
    kit::Kit_Answer colour;
    colour.colour = 16776960;
    answers.push_back(colour);
    then([] {
        const int D = kal::Circles_Dialog;
        auto *grid = field<QTableWidget>(D, 1009);
        EXPECT_EQ(grid->item(3, 2)->text().toStdString(), "    1.10");
        EXPECT_EQ(grid->item(0, 5)->text().toStdString(), " 6");
        grid->item(1, 1)->setCheckState(Qt::Unchecked);
        grid->item(0, 4)->setCheckState(Qt::Checked);
        type(D, 1005, "0.8");
        later([] { ok(kal::Circles_Dialog); });
    });
    run(kal::Cmd_Circles);
    EXPECT_EQ(v.n_circles, 3);
    EXPECT_FLOAT_EQ(v.circle_d[0], 2.0f);
    EXPECT_FLOAT_EQ(v.circle_d[1], 1.2f);
    EXPECT_FLOAT_EQ(v.circle_d[2], 1.1f);
    EXPECT_EQ(v.circle_colour[0], 16776960);
    EXPECT_EQ(v.circle_colour[1], 16711680);
    EXPECT_EQ(v.circle_colour[2], 65535);
    EXPECT_FLOAT_EQ(kv::Vis_Data.d_min, 0.8f);
    EXPECT_GT(kv::Vis_Data.plane_reflections.NRef, before);
    EXPECT_EQ(w::detail::dialog_widget(kal::Circles_Dialog), nullptr);
}

TEST_F(Kalvue_Dialogs, ModalDialogsOfTheSettingsMenu) {
    start();
    open_nacl();
    auto &d = kv::Vis_Data;

    // Unit cells: five numbers are refused; three lines with 1044 checked give three cells.
    answer(1);
    then([] {
        type(kal::Unit_Cells_Dialog_Number, 1042, "4 4 4 90 90");
        ok(kal::Unit_Cells_Dialog_Number);
    });
    run(kal::Cmd_Unit_Cells);
    ASSERT_EQ(boxes().size(), 1u);
    EXPECT_EQ(boxes()[0], "6 real numbers should be given for the cell parameters");
    EXPECT_NEAR(edges()[0], 5.641087f, 1e-5f);
    then([] {
        const int D = kal::Unit_Cells_Dialog_Number;
        EXPECT_EQ(field<QLineEdit>(D, 1042)->text().toStdString(),
                  "    5.64109    5.64109    5.64109    90.000    90.000    90.000");
        type(D, 1042, "4 5 6 90 100 90");
        type(D, 1043, "3 3 3 90 90 90");
        type(D, 1045, "not six numbers");
        field<QCheckBox>(D, 1044)->setChecked(true);
        ok(D);
    });
    run(kal::Cmd_Unit_Cells);
    EXPECT_EQ(edges(), (kv::Vec3{4, 5, 6}));
    EXPECT_EQ(d.n_cells, 2);
    EXPECT_EQ(d.cells[1].cell, (kv::Vec3{3, 3, 3}));
    EXPECT_EQ(status(2), "      4.0000      5.0000      6.0000   90.00  100.00   90.00");

    // Space group: a rejected symbol keeps the old group and its status text.
    answer(1);
    then([] {
        EXPECT_EQ(field<QLineEdit>(kal::Group_Dialog, 1039)->text().toStdString(), "F m -3 m");
        type(kal::Group_Dialog, 1039, "Z 9 9 9");
        ok(kal::Group_Dialog);
    });
    run(kal::Cmd_Space_Group);
    EXPECT_EQ(boxes().size(), 2u);
    EXPECT_EQ(lkrn_text::trimmed(d.space_group.HM_Symbol), "F m -3 m");
    EXPECT_EQ(status(4), "F m -3 m");
    then([] {
        type(kal::Group_Dialog, 1039, "P 2/m");
        ok(kal::Group_Dialog);
    });
    run(kal::Cmd_Space_Group);
    EXPECT_EQ(lkrn_text::trimmed(d.space_group.Crystal_System), "Monoclinic");

    // Resolution: a lower d_min widens the limits, a higher one keeps them.
    d.xyz_min = {-0.5f, -0.5f, -0.5f};
    d.xyz_max = {0.5f, 0.5f, 0.5f};
    then([] {
        type(kal::Resolution_Dialog, 1040, "0.5");
        ok(kal::Resolution_Dialog);
    });
    run(kal::Cmd_D_Min);
    EXPECT_FLOAT_EQ(d.d_min, 0.5f);
    EXPECT_FLOAT_EQ(d.xyz_min[1], -2.0f);
    EXPECT_FLOAT_EQ(d.xyz_max[2], 2.0f);
    then([] {
        type(kal::Resolution_Dialog, 1040, "1.25");
        ok(kal::Resolution_Dialog);
    });
    run(kal::Cmd_D_Min);
    EXPECT_FLOAT_EQ(d.d_min, 1.25f);
    EXPECT_FLOAT_EQ(d.xyz_max[0], 2.0f);
    // No positive d_min: the message, the old one kept.
    answer(1);
    then([] {
        type(kal::Resolution_Dialog, 1040, "0");
        ok(kal::Resolution_Dialog);
    });
    run(kal::Cmd_D_Min);
    EXPECT_EQ(boxes().back(), "The resolution limit d_min must be positive");
    EXPECT_FLOAT_EQ(d.d_min, 1.25f);
    // A d_max or wavelength that reads as no number: named, the old one kept.
    struct Unread {
        int field;
        const char *text, *message;
    };
    for (const Unread u : {Unread{1065, "10,5", "D_Max (Angstroms): a number is needed"},
                           Unread{1041, "", "Wavelength: a number is needed"},
                           Unread{1041, "1,54", "Wavelength: a number is needed"}}) {
        SCOPED_TRACE(u.message);
        const float d_max = d.d_max, wavelength = d.wavelength;
        answer(1);
        then([u] {
            type(kal::Resolution_Dialog, u.field, u.text);
            ok(kal::Resolution_Dialog);
        });
        run(kal::Cmd_D_Min);
        EXPECT_EQ(boxes().back(), u.message);
        EXPECT_FLOAT_EQ(d.d_max, d_max);
        EXPECT_FLOAT_EQ(d.wavelength, wavelength);
        EXPECT_FLOAT_EQ(d.d_min, 1.25f);
    }

    // XYZ limits: the grid read back, or the defaults.
    then([] {
        auto *g = field<QTableWidget>(kal::Limits_Dialog, 1063);
        g->item(0, 0)->setText("-0.3");
        ok(kal::Limits_Dialog);
    });
    run(kal::Cmd_XYZ_Limits);
    EXPECT_FLOAT_EQ(d.xyz_min[0], -0.3f);
    EXPECT_FLOAT_EQ(d.xyz_max[0], 2.0f);
    // A limit that reads as no number is named and keeps its value (it became -999); the
    // others are read.
    const struct {
        int row, column;
        const char *text, *message;
    } limits[] = {{0, 1, "2,5", "Maximum X: a number is needed"},
                  {2, 0, "", "Minimum Z: a number is needed"},
                  {1, 1, "1e400", "Maximum Y: a number is needed"}};
    for (const auto &u : limits) {
        const float held =
            u.column == 0 ? d.xyz_min[std::size_t(u.row)] : d.xyz_max[std::size_t(u.row)];
        answer(1);
        then([u] {
            auto *g = field<QTableWidget>(kal::Limits_Dialog, 1063);
            g->item(0, 0)->setText(" -0.25 ");
            g->item(u.row, u.column)->setText(u.text);
            ok(kal::Limits_Dialog);
        });
        run(kal::Cmd_XYZ_Limits);
        EXPECT_EQ(boxes().back(), u.message);
        EXPECT_EQ(u.column == 0 ? d.xyz_min[std::size_t(u.row)] : d.xyz_max[std::size_t(u.row)],
                  held)
            << u.text;
        EXPECT_FLOAT_EQ(d.xyz_min[0], -0.25f) << u.text;
    }
    then([] {
        field<QCheckBox>(kal::Limits_Dialog, 1064)->setChecked(true);
        ok(kal::Limits_Dialog);
    });
    run(kal::Cmd_XYZ_Limits);
    EXPECT_FLOAT_EQ(d.xyz_min[0], -0.8f);

    // Zone axis [0 0 1]: the user plane, Up and Down disabled.
    then([] {
        type(kal::Zone_Dialog, 1034, "0 0 1");
        ok(kal::Zone_Dialog);
    });
    run(kal::Cmd_View_User);
    EXPECT_EQ(kv::Vis_View.section_kind, 4);
    EXPECT_EQ(kv::Vis_View.zone_uvw, (kv::Vec3i{0, 0, 1}));
    EXPECT_FALSE(enabled(kal::Cmd_Up));
    EXPECT_FALSE(enabled(kal::Cmd_Down));
    EXPECT_TRUE(checked(kal::Cmd_View_User));
    // A second choice goes back to c*; then a cancelled dialog keeps the c* plane.
    run(kal::Cmd_View_User);
    EXPECT_EQ(kv::Vis_View.section_kind, 3);
    EXPECT_TRUE(checked(kal::Cmd_View_C));
    then([] { field<QPushButton>(kal::Zone_Dialog, 2)->click(); });
    run(kal::Cmd_View_User);
    EXPECT_EQ(kv::Vis_View.section_kind, 3);
    EXPECT_TRUE(checked(kal::Cmd_View_User));
}

// A right click in the plane view plots the profile of the reflection picked with the left
// button; a drag in the window turns its surface; the user plane opens it empty.
TEST_F(Kalvue_Dialogs, ProfileWindowOfTheRightClick) {
    std::string pts;
    for (int i = -4; i <= 4; ++i)
        for (int j = -4; j <= 4; ++j) {
            const float h = 1.0f + 0.1f * static_cast<float>(i);
            const float l = 2.0f + 0.1f * static_cast<float>(j);
            pts += lkrn_runtime::write_fmt("(3f8.3,f10.2)",
                                           {h, 0.0f, l, 100.0f / (1.0f + i * i + j * j)}) +
                   "\n";
        }
    pts += "   1.000   0.050   2.000      5.00\n   1.000   0.0501  2.000      5.00\n";
    lkrn_test::write_file(work / "points.txt", pts);
    lkrn_test::write_file(work / "nacl.lkf",
                          lkrn_test::read_file(work / "nacl.lkf") + "REFFIL points.txt\n");
    start();
    open_nacl();
    ASSERT_EQ(kv::Vis_Data.n_obs, 83);
    run(kal::Cmd_View_B);
    ASSERT_EQ(kv::Vis_View.section_kind, 2);

    QWidget *pane = w::detail::pane(0);
    auto press = [](QWidget *target, QPoint at, Qt::MouseButton b) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)), b, b,
                      Qt::NoModifier);
        QApplication::sendEvent(target, &e);
        pump();
    };
    press(pane, pixel_of(1, 0, 2), Qt::LeftButton);
    EXPECT_EQ(kv::Vis_View.selected_hkl, (kv::Vec3i{1, 0, 2}));
    press(pane, pixel_of(1, 0, 2), Qt::RightButton);
    const int handle = kv::Vis_View.profile_window;
    ASSERT_GT(handle, 0);
    QWidget *profile = w::detail::pane(handle);
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->window()->windowTitle().toStdString(), "HKL 1  0  2");
    EXPECT_EQ(kal::Profile_Gathered().n, 82);
    flush();
    const QImage contours = profile->grab().toImage();
    int lit = 0;
    for (int y = 0; y < contours.height(); y += 2)
        for (int x = 0; x < contours.width(); x += 2)
            lit += rgb_of(contours.pixelColor(x, y)) != Black;
    EXPECT_GT(lit, 20);

    // A drag in the window: 2 degrees a move.
    press(profile, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(kv::Vis_View.dragging);
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 60), profile->mapToGlobal(QPointF(140, 60)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(profile, &move);
    pump();
    EXPECT_FLOAT_EQ(kv::Vis_View.profile_azimuth, 2.0f);
    EXPECT_FLOAT_EQ(kv::Vis_View.profile_elevation, 24.5f);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(140, 60),
                   profile->mapToGlobal(QPointF(140, 60)), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(profile, &up);
    pump();
    EXPECT_FALSE(kv::Vis_View.dragging);

    // The user plane: the titled window without data.
    then([] {
        type(kal::Zone_Dialog, 1034, "0 0 1");
        ok(kal::Zone_Dialog);
    });
    run(kal::Cmd_View_User);
    ASSERT_EQ(kv::Vis_View.section_kind, 4);
    kv::Vis_View.selected_hkl = {1, 0, 2};
    press(pane, {3, 3}, Qt::RightButton);
    EXPECT_EQ(kv::Vis_View.profile_window, handle);
    EXPECT_EQ(kal::Profile_Gathered().n, 0);
    EXPECT_EQ(profile->window()->windowTitle().toStdString(), "HKL 1  0  2");
    flush();
    const QImage empty = profile->grab().toImage();
    EXPECT_EQ(rgb_of(empty.pixelColor(empty.width() / 2, empty.height() / 2)), Black);

    // Its close request closes only it.
    w::Win_Message m;
    m.win = handle;
    kal::Kalvue_Message(w::CloseRequest, m);
    EXPECT_EQ(kv::Vis_View.profile_window, -1);
    EXPECT_NE(w::detail::main_window(), nullptr);
}

// The reciprocal metric of a cell worked out here: the inverse of the direct metric.
std::array<std::array<double, 3>, 3> reciprocal_metric(const std::array<double, 6> &c) {
    const double r = 3.14159265358979323846 / 180.0;
    const double ca = std::cos(c[3] * r), cb = std::cos(c[4] * r), cg = std::cos(c[5] * r);
    const double g[3][3] = {{c[0] * c[0], c[0] * c[1] * cg, c[0] * c[2] * cb},
                            {c[0] * c[1] * cg, c[1] * c[1], c[1] * c[2] * ca},
                            {c[0] * c[2] * cb, c[1] * c[2] * ca, c[2] * c[2]}};
    std::array<std::array<double, 3>, 3> inv{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int i1 = (j + 1) % 3, i2 = (j + 2) % 3, j1 = (i + 1) % 3, j2 = (i + 2) % 3;
            inv[i][j] = g[i1][j1] * g[i2][j2] - g[i1][j2] * g[i2][j1];
        }
    const double det = g[0][0] * inv[0][0] + g[0][1] * inv[1][0] + g[0][2] * inv[2][0];
    for (auto &row : inv)
        for (double &x : row)
            x /= det;
    return inv;
}

// Views of oblique cells (hexagonal, monoclinic, triclinic, gamma 60) along the axes and
// along zone axes typed in, and the lattice list of the 3D view, at a resolution that reaches
// high indices: each holds every reflection within d_min (of the zone, for a plane), as a
// search of a box far larger than any index they reach finds them. Electron-diffraction
// planes of oblique bases: every spot of the net within d_min.
TEST_F(Kalvue_Dialogs, ViewsHoldEveryReflectionWithinTheResolution) {
    struct Case {
        std::array<double, 6> cell;
        const char *dmin;
        int view;          // a view command, or 0 for the zone axis typed in
        kv::Vec3i zone;    // the indices every point of the plane is normal to
        const char *typed; // the zone axis typed in
    };
    const Case cases[] = {
        {{15, 15, 8, 90, 90, 120}, "0.9", kal::Cmd_View_C, {0, 0, 1}, ""},
        {{15, 15, 8, 90, 90, 120}, "0.9", kal::Cmd_View_A, {1, 0, 0}, ""},
        {{15, 15, 8, 90, 90, 120}, "0.9", 0, {1, 1, 0}, "1 1 0"},
        {{12, 9, 14, 90, 118, 90}, "0.8", kal::Cmd_View_B, {0, 1, 0}, ""},
        {{12, 9, 14, 90, 118, 90}, "0.8", 0, {1, 0, 1}, "1 0 1"},
        {{6.1, 7.3, 8.2, 104, 111, 97}, "0.45", kal::Cmd_View_C, {0, 0, 1}, ""},
        {{6.1, 7.3, 8.2, 104, 111, 97}, "0.45", 0, {1, 1, 1}, "1 1 1"},
        {{6.1, 7.3, 8.2, 104, 111, 97}, "0.45", 0, {2, -1, 3}, "2 -1 3"},
        {{10, 10, 5, 90, 90, 60}, "0.6", kal::Cmd_View_C, {0, 0, 1}, ""},
        {{10, 10, 5, 90, 90, 60}, "0.6", 0, {0, 0, 0}, ""}, // the 3D lattice
    };
    start();
    int file = 0;
    for (const Case &c : cases) {
        const std::string name = "oblique" + std::to_string(++file) + ".lkf";
        SCOPED_TRACE(name + " " + c.typed);
        std::string cell = "Cell";
        for (double v : c.cell)
            cell += " " + std::to_string(v);
        lkrn_test::write_file(work / name, "Title oblique\n" + cell + "\nSpgr P 1\nDMIN " + c.dmin +
                                               "\nWAVE 0.71073\n");
        kit::Kit_Answer a;
        a.path = (work / name).string();
        answers.push_back(a);
        run(kal::Cmd_Open);
        ASSERT_FALSE(kv::Vis_Data.data_error);
        const bool lattice = c.zone == kv::Vec3i{0, 0, 0};
        if (lattice) {
            run(kal::Cmd_3D);
        } else if (c.view != 0) {
            run(c.view);
        } else {
            const std::string typed = c.typed;
            then([typed] {
                type(kal::Zone_Dialog, 1034, typed.c_str());
                ok(kal::Zone_Dialog);
            });
            run(kal::Cmd_View_User);
            ASSERT_EQ(kv::Vis_View.section_kind, 4);
        }
        const auto G = reciprocal_metric(c.cell);
        const double s2 = 1.0 / (std::stod(c.dmin) * std::stod(c.dmin));
        std::set<std::array<int, 3>> want;
        if (!lattice)
            want.insert({0, 0, 0});
        constexpr int Box = 45;
        for (int h = -Box; h <= Box; ++h)
            for (int k = -Box; k <= Box; ++k)
                for (int l = -Box; l <= Box; ++l) {
                    if ((h == 0 && k == 0 && l == 0) ||
                        h * c.zone[0] + k * c.zone[1] + l * c.zone[2] != 0)
                        continue;
                    const int v[3] = {h, k, l};
                    double q = 0;
                    for (int i = 0; i < 3; ++i)
                        for (int j = 0; j < 3; ++j)
                            q += v[i] * G[i][j] * v[j];
                    // Clear of the limit by more than single precision can tell.
                    if (std::fabs(q - s2) < 1e-5 * s2) {
                        want.clear();
                        break;
                    }
                    if (q <= s2)
                        want.insert({h, k, l});
                }
        ASSERT_FALSE(want.empty()) << "a reflection lies on the limit";
        const auto &list = kv::Vis_Data.plane_reflections;
        std::set<std::array<int, 3>> got;
        for (int i = 0; i < list.NRef; ++i)
            got.insert(std::array<int, 3>{list.Ref[static_cast<std::size_t>(i)].H[0],
                                          list.Ref[static_cast<std::size_t>(i)].H[1],
                                          list.Ref[static_cast<std::size_t>(i)].H[2]});
        EXPECT_EQ(got.size(), static_cast<std::size_t>(list.NRef));
        EXPECT_EQ(got, want) << got.size() << " of " << want.size();
    }

    // Nets of modules 0.07 and 0.09 at 60, 120 and 75 degrees, d_min 0.9: each plane has as
    // many spots as the net has points within 1/0.9 but its origin.
    lkrn_test::write_file(work / "nets.txt", "camera_constant 1.0\nreciprocal_bases\n"
                                             "  0.07  0.09  60.0  0.0 P ! sixty\n"
                                             "  0.07  0.09 120.0 30.0 P ! one hundred twenty\n"
                                             "  0.07  0.09  75.0 60.0 P ! seventy-five\n"
                                             "end_reciprocal_bases\n");
    lkrn_test::write_file(work / "nets.lkf", "Title nets\nCell 5 5 5 90 90 90\nSpgr P 1\n"
                                             "DMIN 0.9\nELDFIL nets.txt\n");
    kit::Kit_Answer a;
    a.path = (work / "nets.lkf").string();
    answers.push_back(a);
    run(kal::Cmd_Open);
    ASSERT_FALSE(kv::Vis_Data.data_error);
    const auto &d = kv::Vis_Data;
    ASSERT_EQ(d.n_ed_planes, 3);
    std::map<int, int> spots;
    for (int i = 0; i < d.n_spots; ++i)
        ++spots[static_cast<int>(std::lround(d.spots[static_cast<std::size_t>(i)][3] / 10.0))];
    const double s = 1.0 / 0.9;
    for (int p = 0; p < 3; ++p) {
        const auto &pl = d.ed_planes[static_cast<std::size_t>(p)];
        const double r = pl.angle * 3.14159265358979323846 / 180.0;
        int want = 0;
        for (int i = -60; i <= 60; ++i)
            for (int j = -60; j <= 60; ++j) {
                const double x = i * pl.u1_module + j * pl.u2_module * std::cos(r);
                const double y = j * pl.u2_module * std::sin(r);
                want += (i != 0 || j != 0) && x * x + y * y <= s * s;
            }
        EXPECT_EQ(spots[p + 1], want) << "plane " << p + 1 << " at " << pl.angle;
    }
}

} // namespace

// The zoom dialog: its rows into the plot state by hand values, and the dialog itself driven
// with QTest from the Plot menu's command.
#include "tests/plotter-older/render/render_test.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>
#include <vector>

#include "plotter-older/core/seam.h"
#include "tests/support/gui_kit_test.h"

namespace {

namespace cp = curvista_params;
namespace r = curvista_render;
using namespace curvista_render_test;

// Row numbers shared by the text, box and label arrays of Zoom_Fields and by the dialog's line
// edits in the order findChildren returns them. A new or moved row has to keep all of these in
// step.
enum {
    Xmin,
    Xmax,
    X_Major,
    X_First,
    X_Last,
    Ymin,
    Ymax,
    Y_Major,
    Y_First,
    Y_Last,
    X_Minor,
    Y_Minor
};

// Every test starts from a drawn plot of two points, which gives the window 10 ... 20 by 0 ... 100
// that the expected values rest on. The plot state is global, so blocks within one test build on
// what the previous block accepted.
class Zoom_Dialog : public lkrn_test_support::Kit_Test {
protected:
    std::vector<std::string> boxes;
    void SetUp() override {
        Kit_Test::SetUp();
        fresh_store();
        add_pattern({10, 20}, {0, 100});
        r::dessin();
        curvista_seam::Seam s;
        // The lambda holds this, so TearDown takes the seam away first, before the rest of the
        // fixture goes.
        s.message_box = [this](std::string_view text, std::string_view title, int) {
            boxes.push_back(std::string(title) + "|" + std::string(text));
            return curvista_seam::IDOK;
        };
        curvista_seam::install(s);
    }
    void TearDown() override {
        curvista_seam::install({});
        Kit_Test::TearDown();
    }
};

// The labels carry the current bounds in brackets, and the texts hold what would be accepted
// unchanged. A box of 1 on a graduation row means automatic.
TEST_F(Zoom_Dialog, RowsShowThePlotState) {
    const r::Zoom_Fields f = r::zoom_dialog_fields();
    EXPECT_EQ(f.label[Xmin], "Xmin (10) :");
    EXPECT_EQ(f.label[Ymax], "Ymax (100) :");
    EXPECT_EQ(f.text[Xmax], "20");
    EXPECT_EQ(f.text[X_Minor], "5");
    EXPECT_EQ(f.box[Xmin], 1);
    EXPECT_EQ(f.box[X_First], 1);
}

TEST_F(Zoom_Dialog, AcceptedRowsAgainstHandValues) {
    struct Case {
        const char *what;
        std::vector<std::pair<int, std::string>> texts;
        std::vector<std::pair<int, int>> boxes;
        std::string message;
    };
    // Each case starts from the fields of a 10 ... 20 by 0 ... 100 plot.
    r::Zoom_Fields f = r::zoom_dialog_fields();
    // A blank bound is no error: Xmin stays at 10, and accepting still switches the zoom on.
    f.text[Xmin] = "  ";
    ASSERT_TRUE(r::accept_zoom_dialog(f));
    EXPECT_FLOAT_EQ(cp::x_min_ref, 10);
    EXPECT_TRUE(cp::zoom_active);

    f = r::zoom_dialog_fields();
    f.text[X_Major] = "0";
    f.box[X_Major] = 0;
    ASSERT_TRUE(r::accept_zoom_dialog(f));
    // Automatic: the redraw then counts the intervals itself.
    EXPECT_TRUE(cp::x_grad_auto);
    EXPECT_EQ(cp::nb_x_grad, 10);

    f = r::zoom_dialog_fields();
    f.text[Xmin] = "12";
    f.text[X_First] = "10";
    f.box[X_First] = 0;
    f.text[X_Major] = "0"; // read again for a given graduation: 0 becomes 5
    ASSERT_TRUE(r::accept_zoom_dialog(f));
    // The given first graduation, 10, lies below the typed Xmin of 12, so the user window opens at
    // 10 while the reference bound keeps the 12.
    EXPECT_FLOAT_EQ(cp::x_min_user, 10);
    EXPECT_FLOAT_EQ(cp::x_min_ref, 12);
    EXPECT_FLOAT_EQ(r::x_grad_min_user, 10);
    EXPECT_FALSE(cp::x_grad_min_auto);
    EXPECT_EQ(cp::nb_x_grad, 5);
    EXPECT_FALSE(cp::x_grad_auto);

    for (const char *minor : {"2.7", "0", "abc"}) {
        f = r::zoom_dialog_fields();
        // The first graduation given in the block above is still in the plot state, so it is set
        // back to automatic before the minor intervals are tried.
        f.text[X_First] = "0", f.box[X_First] = 1;
        f.text[X_Minor] = minor;
        ASSERT_TRUE(r::accept_zoom_dialog(f));
        // 2.7 is cut to 2, while 0 and unreadable text both become 1. None of the three is
        // refused, unlike a 2.5 for the major intervals, which the next test expects to stop with
        // a message.
        EXPECT_EQ(cp::nb_minor_x_intervals, std::string(minor) == "2.7" ? 2 : 1) << minor;
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Zoom_Dialog, RefusalsStopWithTheirMessage) {
    struct Case {
        int row;
        std::string text;
        std::string message;
    };
    // The messages are compared to the letter, including the one for the X intervals, which ends
    // without an exclamation mark.
    const Case cases[] = {
        {Xmin, "abc", " ! Erroneous value for Xmin !"},
        {Ymax, "1..2", " ! Erroneous value for Ymax !"},
        {X_Major, "2.5", " ! Erroneous value for the number of X intervals"},
        {Y_Major, "x", " ! Erroneous value for the number of Y intervals !"},
        {X_First, "", " ! Erroneous value for the first X graduation !"},
        {Y_Last, "?", " ! Erroneous value for the last Y graduation !"},
    };
    for (const Case &c : cases) {
        boxes.clear();
        r::Zoom_Fields f = r::zoom_dialog_fields();
        f.text[c.row] = c.text;
        // With its box at 0 a graduation counts as given, so its text is read and even an empty
        // one is refused. A blank Xmin, by contrast, is accepted.
        f.box[c.row] = 0;
        // Cleared before each call, so that the check below shows whether a refusal switched the
        // zoom on.
        cp::zoom_active = false;
        EXPECT_FALSE(r::accept_zoom_dialog(f)) << c.text;
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0], "Curvista message:|" + c.message);
        EXPECT_FALSE(cp::zoom_active);
    }
    // Graduations 10 and 10.05 on a 10 ... 20 window are "identical" on X; the same
    // proportion passes on Y.
    boxes.clear();
    r::Zoom_Fields f = r::zoom_dialog_fields();
    f.text[X_First] = "10", f.box[X_First] = 0;
    // The gap is 0.05 on a width of 10, or 0.5 %. The Y pair further down, 0 and 0.5 on a height
    // of 100, has the same 0.5 % and is accepted.
    f.text[X_Last] = "10.05", f.box[X_Last] = 0;
    EXPECT_FALSE(r::accept_zoom_dialog(f));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "Curvista message:| ! Warning: First and last X graduations are identical !");
    boxes.clear();
    f = r::zoom_dialog_fields();
    // The X graduations go back to automatic, so that only the Y pair can decide the result.
    f.text[X_First] = "0", f.box[X_First] = 1;
    f.text[X_Last] = "0", f.box[X_Last] = 1;
    f.text[Y_First] = "0", f.box[Y_First] = 0;
    f.text[Y_Last] = "0.5", f.box[Y_Last] = 0;
    EXPECT_TRUE(r::accept_zoom_dialog(f));
    EXPECT_TRUE(boxes.empty());
    // An unreadable Ymin after valid X rows keeps the new X values, without redraw.
    f = r::zoom_dialog_fields();
    f.text[Xmin] = "11";
    f.text[Xmax] = "19";
    f.text[Ymin] = "low";
    cp::zoom_active = false;
    r::x_scale = -7;
    // The rows are stored as they are read, X before Y, so a false result does not mean that the
    // plot state is unchanged.
    EXPECT_FALSE(r::accept_zoom_dialog(f));
    EXPECT_FLOAT_EQ(cp::x_min_user, 11);
    EXPECT_FLOAT_EQ(cp::x_max_ref, 19);
    EXPECT_FLOAT_EQ(r::x_scale, -7);
}

// Returns the first visible top-level dialog, or null when there is none. Hidden dialogs are
// passed over, so one left from an earlier call is not picked up.
QDialog *open_dialog() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// The text must match the button's exactly. With no match nothing is clicked and the dialog stays
// open.
void press(QDialog *d, const char *button) {
    for (QPushButton *b : d->findChildren<QPushButton *>())
        if (b->text() == button)
            QTest::mouseClick(b, Qt::LeftButton);
}

TEST_F(Zoom_Dialog, TheDialogZoomsAndItsCancelClearsTheZoom) {
    // Queued before the command, because new_dialog_box_zoom returns only when the dialog has been
    // closed, and these steps have to run while it is open.
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), "Select plot extrema and graduations:");
        const auto edits = d->findChildren<QLineEdit *>();
        ASSERT_EQ(edits.size(), 12);
        edits[Xmin]->setText("12");
        edits[Xmax]->setText("18");
        press(d, "OK");
    });
    r::new_dialog_box_zoom();
    EXPECT_TRUE(cp::zoom_active);
    EXPECT_FLOAT_EQ(cp::x_min_user, 12);
    EXPECT_FLOAT_EQ(cp::x_max_user, 18);
    later([] {
        QDialog *d = open_dialog();
        ASSERT_NE(d, nullptr);
        d->findChildren<QLineEdit *>()[Xmin]->setText("15");
        press(d, "Cancel");
    });
    r::new_dialog_box_zoom();
    EXPECT_FALSE(cp::zoom_active);
    // Cancel drops the typed 15 and switches the zoom flag off, but the window keeps the 12
    // accepted before.
    EXPECT_FLOAT_EQ(cp::x_min_user, 12);
}

} // namespace

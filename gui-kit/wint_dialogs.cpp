// Dialogs by number: built from their registered tables, shown modal or semi-modeless, their
// fields and grids read and written by number; the kit's error state of a field read.
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <limits>
#include <map>

#include "gui-kit/kit_app.h"
#include "gui-kit/wint_detail.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_winteracter {

namespace kit = lkrn_gui_kit;
namespace kd = lkrn_gui_kit::detail;
namespace rt = lkrn_runtime;

namespace {

// Zero while no read has failed. set_error puts a code here and a later good read leaves it
// standing, so a program may read several fields and ask WInfoError once at the end.
int error_state = 0;

// What is kept of one field beside its widget. lo and hi count only when ranged is set. They limit
// what the getters return, while the text typed in a line edit stays as it is. The widget belongs
// to its Qt parent, so a Field can be dropped without deleting anything.
struct Field {
    int id = 0;
    Field_Kind kind = Field_Kind::Label;
    QWidget *w = nullptr;
    std::string format;
    double lo = 0, hi = 0;
    bool ranged = false;
    // Dialog numbers of the pages, in the order of the tabs: pages[i] is the page under tab i. A
    // page without a registered table gets neither a tab nor an entry, which keeps the two in
    // step.
    std::vector<int> pages;               // tab fields
    // The item numbers given to the program are places in this list plus 1. The tree widget owns
    // the items, so the list must be emptied whenever the tree is.
    std::vector<QTreeWidgetItem *> items; // tree views
};

// The check state a grid cell last had, so that only a user's toggle posts a message.
constexpr int Check_Role = Qt::UserRole + 7;

// The columns, column_state and menus lists run parallel, one entry per table column, and have to
// be resized together with the table's column count. They are indexed from 0, while the program
// counts columns and rows from 1.
struct Grid {
    QTableWidget *table = nullptr;
    std::vector<kit::Grid_Column> columns;
    std::vector<int> column_state;
    std::vector<std::vector<std::string>> menus;
    // The most rows WGridRows will set; 0 means no limit.
    int max_rows = 0;
    int dialog = 0, field = 0; // where its messages come from
};

// A grid asks the layout for room for all its columns and for its rows up to Grid_Rows_Shown
// (at least one), so that a dialog opens showing what the grids hold; past that it scrolls.
// Room beyond what the fields ask for goes to the grids by their rows, none to an empty one.
constexpr int Grid_Rows_Shown = 12;

// The size hints are worked out from the rows and columns as they stand, so a change in either
// must call updateGeometry, or the layout would go on using the old hint. It declares no Q_OBJECT,
// and is therefore told apart with dynamic_cast and not qobject_cast.
class Kit_Grid : public QTableWidget {
public:
    Kit_Grid() {
        // The four signals have the same signature, which lets one loop connect them. A change of
        // rows alters both the size asked for and the grid's share of spare room.
        for (auto signal :
             {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved,
              &QAbstractItemModel::columnsInserted, &QAbstractItemModel::columnsRemoved})
            QObject::connect(model(), signal, this, [this] {
                updateGeometry();
                stretch();
            });
        // A column that widens, by hand or because a long text was put in it, changes the width
        // asked for.
        QObject::connect(horizontalHeader(), &QHeaderView::sectionResized, this,
                         [this] { updateGeometry(); });
    }
    // The form's row that holds the grid.
    void place(QGridLayout *form, int row) {
        // Until this is called form_ is null and stretch does nothing. The row must be the one the
        // grid is then added at, since the stretch is set on the form's row and not on the grid.
        form_ = form;
        row_ = row;
        stretch();
    }
    // Example: 5 rows ask for the height of 5, and 40 rows ask for 12 and the width of a scroll
    // bar.
    QSize sizeHint() const override { return wanted(Grid_Rows_Shown); }
    QSize minimumSizeHint() const override {
        // At the least three rows stay in sight, or fewer when the grid has fewer. The width may
        // shrink to twelve digits, because a grid with many columns can scroll sideways, and its
        // full width as a minimum would force the dialog that wide.
        const QSize all = wanted(3);
        return {std::min(all.width(), 12 * fontMetrics().horizontalAdvance('0')), all.height()};
    }

private:
    QGridLayout *form_ = nullptr;
    int row_ = 0;

    // Spare height is shared in proportion to these numbers: of two grids with 3 and 9 rows, the
    // second gets three times as much. The cap keeps a grid of 500 rows from counting for more
    // than one of 12.
    void stretch() {
        if (form_)
            form_->setRowStretch(row_, std::min(rowCount(), Grid_Rows_Shown));
    }
    QSize wanted(int rows_shown) const {
        // The frame, and a pixel of the headers' borders each way.
        const int frame = 2 * frameWidth() + 1;
        // Headers shown once the grid is (before, isVisible is false for every child).
        const QHeaderView *left = verticalHeader(), *top = horizontalHeader();
        // isVisibleTo asks whether the header would show if the grid did, which is already right
        // while the dialog is being built.
        int width = frame + (left->isVisibleTo(this) ? left->sizeHint().width() : 0);
        for (int c = 0; c < columnCount(); ++c)
            width += isColumnHidden(c) ? 0 : columnWidth(c);
        int height = frame + (top->isVisibleTo(this) ? top->sizeHint().height() : 0);
        // An empty grid still asks for one row. That row does not exist yet, so the loop below
        // takes the default row height for it.
        const int rows = std::clamp(rowCount(), 1, rows_shown);
        for (int r = 0; r < rows; ++r)
            height += r < rowCount() ? rowHeight(r) : verticalHeader()->defaultSectionSize();
        // Rows beyond those shown bring a vertical scroll bar; without its width added here it
        // would cover part of the last column and call up a horizontal one too.
        if (rowCount() > rows_shown)
            width += verticalScrollBar()->sizeHint().width();
        return {width, height};
    }
};

// The model's text as the fields show it: UTF-8, as the getters give it back, so that a text
// put and read again keeps its bytes (decoded as Latin-1, an "\u00c5" came back as four bytes).
// Bytes that are no UTF-8 are shown as Latin-1.
QString field_text(std::string_view text) {
    // Trailing blanks are dropped, as texts may come padded to a fixed length.
    const auto n = static_cast<qsizetype>(lkrn_text::len_trim(text));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The result has to be a QString and not auto: decode hands back a lazy object and the bytes
    // are converted when it becomes a string. hasError says nothing useful before that.
    QString t = utf8.decode(QByteArrayView(text.data(), n));
    return utf8.hasError() ? QString::fromLatin1(text.data(), n) : t;
}

// A column as wide as its characters, and never narrower than its heading.
int column_width(const QTableWidget &t, const kit::Grid_Column &c) {
    const QFontMetrics m = t.fontMetrics();
    const int heading = QFontMetrics(t.horizontalHeader()->font())
                            .horizontalAdvance(QString::fromStdString(c.heading));
    // Example: a column of width 8 gets the room of 9 digits, unless its heading with two average
    // characters beside it needs more.
    return std::max(m.horizontalAdvance('0') * (c.width + 1), heading + 2 * m.averageCharWidth());
}

class Kit_Dialog;

// One loaded dialog or tab page. Both kinds live in the same map under their own numbers; a page
// has an owner and no dialog pointer, a top dialog has owner 0 and a dialog pointer. Field and
// grid numbers are looked up within one entry, so a page and its owner may use the same ones.
struct Loaded {
    int number = 0;
    QWidget *widget = nullptr; // the dialog, or a tab page inside its owner
    Kit_Dialog *dialog = nullptr;
    int owner = 0; // for a tab page, the dialog that holds it
    std::map<int, Field> fields;
    std::map<int, Grid> grids;
    std::map<QWidget *, int> ids; // widget to field, for the focus changes
    // Set only while WDialogShow waits in its loop, and points to a local variable there. Null
    // means that buttons and close requests are posted as messages instead of ending a wait.
    QEventLoop *modal = nullptr;
    int exit_button = 0;
    QSize asked_size;          // WDialogSize's, the least it opens at
    QWidget *holder = nullptr; // the scroll area of a dialog shown inside the main window
};

// A std::map on purpose of its references: building a dialog adds entries for its pages while a
// reference to the owner's entry is in use, which a vector or a hash table with open addressing
// would not survive.
std::map<int, Loaded> loaded;
// The entry that the field and grid calls work on; 0 for none. It may name a page as well as a top
// dialog.
int selected = 0;
// Numbers may stay here after their dialog was unloaded, so a reader has to look them up in loaded
// first.
std::vector<int> in_window; // dialogs shown inside the main window
// Shared by the modal dialogs: the button that ended the latest wait, still readable once that
// dialog is unloaded.
int last_exit = 0;

// Null when nothing is selected. The pointer holds until that dialog is unloaded, so it must not
// be kept across a call that runs an event loop.
Loaded *current() {
    auto it = loaded.find(selected);
    return it == loaded.end() ? nullptr : &it->second;
}

// Looks in the selected entry alone: a field on a tab page is not found while its owner is
// selected. An unknown number gives null, which the public calls treat as nothing to do or as a
// failed read.
Field *field(int id) {
    Loaded *d = current();
    if (!d)
        return nullptr;
    auto it = d->fields.find(id);
    return it == d->fields.end() ? nullptr : &it->second;
}

// Same lookup for the grid's own record. A grid has a Field entry too, and both point to the same
// table.
Grid *grid(int id) {
    Loaded *d = current();
    if (!d)
        return nullptr;
    auto it = d->grids.find(id);
    return it == d->grids.end() ? nullptr : &it->second;
}

// The dialog a page belongs to: the one whose loop and messages it shares.
int top_of(int number) {
    // Climbs from page to owner. Example: page 210 in dialog 200 gives 200, and 200 gives itself.
    // A number that is not loaded comes back unchanged, so a late signal still yields a message
    // with a number in it.
    auto it = loaded.find(number);
    while (it != loaded.end() && it->second.owner != 0)
        it = loaded.find(it->second.owner);
    return it == loaded.end() ? number : it->first;
}

// Where push buttons and F1 end up. A button on a tab page must end the wait of the dialog around
// it, hence the climb to the top first. During a modal wait the button is recorded and the loop
// told to stop, and no message is queued; otherwise the program learns of it through PushButton.
void button_pressed(int dialog, int id) {
    const int top = top_of(dialog);
    auto it = loaded.find(top);
    if (it != loaded.end() && it->second.modal) {
        it->second.exit_button = id;
        last_exit = id;
        // quit does not return to WDialogShow here; the loop ends once this signal handler is
        // done. The exit button must therefore be stored by now, as it is what the program asks
        // for next.
        it->second.modal->quit();
        return;
    }
    Win_Message m;
    m.win = top;
    m.value1 = id;
    detail::post(PushButton, m);
}

// Keeps Qt from closing the dialog by itself. The close box arrives through closeEvent and the
// Escape key through reject, and both become a request that the waiting call or the program
// answers.
class Kit_Dialog : public QDialog {
public:
    int number = 0;

protected:
    void closeEvent(QCloseEvent *e) override {
        // An accepted event would hide the window at once, behind the back of a program that may
        // want to keep it open.
        e->ignore();
        request_close();
    }
    void reject() override { request_close(); }

private:
    void request_close() {
        auto it = loaded.find(number);
        if (it != loaded.end() && it->second.modal) {
            // Closing counts as button 2, so a program that tests WInfoDialog sees no difference
            // between the two.
            it->second.exit_button = 2;
            last_exit = 2;
            it->second.modal->quit();
            return;
        }
        // Without a modal wait the dialog stays on screen until the program hides or unloads it.
        Win_Message m;
        m.win = number;
        detail::post(CloseRequest, m);
    }
};

// A number read from a field: one item, in list-directed form; anything else is none. The
// values go to single-precision reals and integers: one beyond the reals' range ("1e400",
// "Inf") is none too, so that no infinity reaches a file.
bool read_number(const QString &text, double &value) {
    const std::string s = text.trimmed().toStdString();
    // Blanks, commas, slashes and stars have meanings of their own in list-directed input: they
    // part items, end the list or repeat a value. "1 2", "1,5" and "3*7" would otherwise be read
    // in part, and are refused instead.
    if (s.empty() || s.find_first_of(" ,/*\t") != std::string::npos)
        return false;
    // Starts as NaN so that a read which reports success but sets nothing fails the isfinite test
    // below.
    double v = NAN;
    if (rt::read_list(s, {v}) != 0 || !std::isfinite(v) ||
        std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    value = v;
    return true;
}

// A whole number within the integers' range.
bool read_integer(const QString &text, double &value) {
    double v = 0;
    // The value is still a double here, which holds every int exactly: 16777217 keeps its last
    // digit, as it would not in single precision. "2.5" fails the floor test, and 2147483648 fails
    // the upper bound before a caller can cast it to int, which would be undefined.
    if (!read_number(text, v) || v != std::floor(v) ||
        v < static_cast<double>(std::numeric_limits<int>::min()) ||
        v > static_cast<double>(std::numeric_limits<int>::max()))
        return false;
    value = v;
    return true;
}

// A real without a format of its own: the fewest digits that read back as the same single-
// precision value, in fixed point from 1E-4 up to 1E7 and in exponent form beyond, so that
// 0.02 shows as 0.02 and not as the 1.99999996E-02 that nine digits give.
std::string shortest_text(float value) {
    // Zero and the non-finite values are settled first, since the search below looks for a decimal
    // exponent that they do not have.
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? "0.0" : std::string(lkrn_text::trim(rt::list_directed(value)));
    // Nine significant digits are enough to tell any two single-precision values apart, so the
    // loop need not go further. It stops at the first count of digits that reads back as the same
    // value.
    for (int digits = 1; digits <= 9; ++digits) {
        // 0.d...dE+x: the first digit stands for 10^(x-1), the last for 10^(x-digits).
        const std::string e(
            lkrn_text::trim(rt::write_fmt("(e20." + rt::int_text(digits) + ")", {value})));
        float back = 0;
        if (rt::read_list(e, {back}) != 0 || back != value)
            continue;
        // The exponent is read from the text itself, so rounding that carries into a new digit is
        // already in it. A sign stays part of what is read, and only a bare E is skipped: "E-01"
        // gives "-01".
        int exponent = 0;
        const std::size_t at = e.find_last_of("E+-");
        if (at == std::string::npos || at == 0 ||
            rt::read_list(e.substr(e[at] == 'E' ? at + 1 : at), {exponent}) != 0)
            break;
        // Exponent -3 is the form 0.1E-03, which is 1E-4, and 7 reaches just below 1E7. Values
        // outside keep the exponent form that was tested.
        if (exponent < -3 || exponent > 7)
            return e;
        // Example: 0.02 is 0.2E-01 with one digit, so 1 - (-1) = 2 decimals give 0.02. 1234.5
        // needs five digits with exponent 4, and gets one decimal. 150 would come to 2 - 3 = -1
        // decimals, and the max makes it 150.0.
        const int decimals = std::max(1, digits - exponent);
        return std::string(
            lkrn_text::trim(rt::write_fmt("(f40." + rt::int_text(decimals) + ")", {value})));
    }
    // Reached when no count of digits read back equal or the exponent could not be found.
    return std::string(lkrn_text::trim(rt::list_directed(value)));
}

std::string real_text(float value, const std::string &format) {
    if (format.empty())
        return shortest_text(value);
    // A format that the run time cannot use must not stop the program while it fills a field, so
    // the value is shown in its shortest form.
    try {
        return rt::write_fmt(format, {value});
    } catch (const rt::Format_Error &) {
        return shortest_text(value);
    }
}

// A real put in a field or cell: through its edit format, but a value too wide for it is
// shown with the digits it needs, so that the field reads back the value and not stars.
std::string shown_text(float value, const std::string &format) {
    std::string t = real_text(value, format);
    // Stars mark a number wider than its format. Example: 12345.678 through "(f6.2)" needs eight
    // places, so the field shows 12345.678 instead. Values that are not finite keep what the
    // format gave.
    if (t.find('*') != std::string::npos && std::isfinite(value))
        t = shortest_text(value);
    return t;
}

// Null when the table registers no format for the field; the pointer reaches into the dialog's
// resource and is no copy.
const std::string *registered_format(const kit::Dialog_Resource &r, int id) {
    for (const auto &f : r.companion.formats)
        if (f.field == id)
            return &f.format;
    return nullptr;
}

// Called for focus changes anywhere in the application. Dialogs are searched in the order of their
// numbers, and the first one in which the new widget is found settles the matter.
void on_focus_change(QWidget *old, QWidget *now) {
    if (!detail::message_enabled(FieldChanged) || !now)
        return;
    for (auto &[n, d] : loaded) {
        // The focus may sit on a widget inside a field, such as the editor that a grid opens in a
        // cell, so the search goes up through the parents until it meets a field. Zero means that
        // no field of this dialog holds the widget.
        auto find = [&d = d](QWidget *w) {
            for (; w; w = w->parentWidget())
                if (auto it = d.ids.find(w); it != d.ids.end())
                    return it->second;
            return 0;
        };
        const int to = find(now);
        if (to == 0)
            continue;
        Win_Message m;
        m.win = top_of(n);
        m.value1 = find(old);
        // value1 is the field left, 0 when the focus came from outside this dialog, and value2 the
        // one entered.
        m.value2 = to;
        // Moves within one field are no change. Grids are left out because their own cell signal
        // reports the cells left and entered, which this message could not.
        if (m.value1 != m.value2 && !d.grids.count(to))
            detail::post(FieldChanged, m);
        return;
    }
}

// The same field in both values tells the program that the content changed, and not that the focus
// moved on.
void field_changed_here(int dialog, int id) {
    Win_Message m;
    m.win = top_of(dialog);
    m.value1 = m.value2 = id;
    detail::post(FieldChanged, m);
}

// Declared ahead because make_field and build call each other: a tab field builds its pages, and
// each page makes its fields.
Loaded &build(const kit::Dialog_Resource &r, int owner);

// Makes one widget, wires its signals and applies what the dialog's table registers for that
// number. The widget has no parent yet; build gives it one by adding it to a layout. The signal
// handlers hold numbers and not references, since widgets can outlive their entry in loaded.
QWidget *make_field(Loaded &d, const kit::Field_Resource &f, const kit::Dialog_Resource &r) {
    const int num = d.number, id = f.id;
    const QString text = QString::fromStdString(f.text);
    Field fs;
    fs.id = id;
    fs.kind = f.kind;
    QWidget *w = nullptr;
    switch (f.kind) {
    case Field_Kind::Label:
        w = new QLabel(text);
        break;
    case Field_Kind::String:
    case Field_Kind::Real:
    case Field_Kind::Integer: {
        auto *e = new QLineEdit();
        for (const auto &l : r.companion.lengths)
            if (l.field == id)
                e->setMaxLength(l.length);
        w = e;
        break;
    }
    case Field_Kind::Text:
        w = new QPlainTextEdit();
        break;
    case Field_Kind::Check_Box: {
        auto *c = new QCheckBox(text);
        QObject::connect(c, &QCheckBox::toggled, [num, id]() { field_changed_here(num, id); });
        w = c;
        break;
    }
    case Field_Kind::Radio: {
        auto *b = new QRadioButton(text);
        // toggled comes from the button going off as well as from the one going on; the test
        // leaves one message per choice.
        QObject::connect(b, &QRadioButton::toggled, [num, id](bool on) {
            if (on)
                field_changed_here(num, id);
        });
        w = b;
        break;
    }
    case Field_Kind::Combo:
    case Field_Kind::List: {
        auto *c = new QComboBox();
        // activated is sent for a choice by the user and not when the program sets the index, so
        // filling a menu posts nothing through here.
        QObject::connect(c, &QComboBox::activated, [num, id]() { field_changed_here(num, id); });
        w = c;
        break;
    }
    case Field_Kind::Track_Bar: {
        auto *s = new QSlider(Qt::Horizontal);
        // valueChanged is also sent when the program moves the slider, which is why the track bar
        // setters block signals.
        QObject::connect(s, &QSlider::valueChanged, [num, id]() { field_changed_here(num, id); });
        w = s;
        break;
    }
    case Field_Kind::Progress_Bar:
        w = new QProgressBar();
        break;
    case Field_Kind::Spin: {
        auto *s = new QSpinBox();
        // Without this a QSpinBox holds 0 to 99 and would cut larger values short. A registered
        // range replaces it further down.
        s->setRange(-2147483647, 2147483647);
        w = s;
        break;
    }
    case Field_Kind::Push_Button: {
        auto *b = new QPushButton(text);
        // In a QDialog push buttons are auto-default, and Enter could press whichever has the
        // focus. Now Enter goes to the registered default button.
        b->setAutoDefault(false);
        b->setDefault(id == r.companion.default_button);
        QObject::connect(b, &QPushButton::clicked, [num, id]() { button_pressed(num, id); });
        w = b;
        break;
    }
    case Field_Kind::Grid: {
        auto *t = new Kit_Grid();
        Grid g;
        g.table = t;
        for (const auto &gr : r.companion.grids)
            if (gr.field == id) {
                g.columns = gr.columns;
                g.max_rows = gr.max_rows;
                g.dialog = num;
                g.field = id;
                t->verticalHeader()->setVisible(gr.label_width > 0);
                for (std::size_t i = 0; i < gr.row_labels.size(); ++i)
                    if (static_cast<int>(i) < t->rowCount())
                        t->setVerticalHeaderItem(
                            static_cast<int>(i),
                            new QTableWidgetItem(QString::fromStdString(gr.row_labels[i])));
            }
        t->setColumnCount(static_cast<int>(g.columns.size()));
        QStringList heads;
        for (std::size_t c = 0; c < g.columns.size(); ++c) {
            heads << QString::fromStdString(g.columns[c].heading);
            t->setColumnWidth(static_cast<int>(c), column_width(*t, g.columns[c]));
        }
        t->setHorizontalHeaderLabels(heads);
        // The states and menus get their entries here, so that cells made later can index them by
        // column.
        g.column_state.assign(g.columns.size(), Enabled);
        g.menus.resize(g.columns.size());
        QObject::connect(t, &QTableWidget::currentCellChanged,
                         [num, id](int row, int col, int prow, int pcol) {
                             Win_Message m;
                             m.win = top_of(num);
                             m.value1 = m.value2 = id;
                             // Qt counts from 0 and names the row first; Grid_Cell takes the
                             // column first and counts from 1. Row 0, column 2 becomes
                             // Grid_Cell(3, 1). Qt gives -1 where there is no cell, and the
                             // message then carries 0.
                             m.value3 = prow >= 0 && pcol >= 0 ? Grid_Cell(pcol + 1, prow + 1) : 0;
                             m.value4 = row >= 0 && col >= 0 ? Grid_Cell(col + 1, row + 1) : 0;
                             detail::post(FieldChanged, m);
                         });
        // A box ticked by hand is a change inside one cell: left and entered are the same.
        QObject::connect(t, &QTableWidget::itemChanged, [num, id](QTableWidgetItem *it) {
            if (!(it->flags() & Qt::ItemIsUserCheckable))
                return;
            // itemChanged is sent for text, colour and flags too. Comparing with the state last
            // noted tells a real toggle from those; a cell with nothing noted counts as unticked.
            const int now = it->checkState() == Qt::Checked ? 1 : 0;
            if (it->data(Check_Role).toInt() == now)
                return;
            // This sends itemChanged again from inside the handler. The nested call finds the
            // noted state equal and returns, so the new state has to be stored in this form before
            // the message goes out.
            it->setData(Check_Role, now);
            Win_Message m;
            m.win = top_of(num);
            m.value1 = m.value2 = id;
            m.value3 = m.value4 = Grid_Cell(it->column() + 1, it->row() + 1);
            detail::post(FieldChanged, m);
        });
        d.grids[id] = std::move(g);
        // Row labels come with the rows (WGridRows); keep them.
        w = t;
        break;
    }
    case Field_Kind::Tab: {
        auto *tw = new QTabWidget();
        for (const auto &tp : r.companion.tabs)
            if (tp.field == id) {
                for (std::size_t i = 0; i < tp.pages.size(); ++i) {
                    const kit::Dialog_Resource *pr = kit::find_dialog(tp.pages[i]);
                    if (!pr)
                        continue;
                    // The page gets an entry of its own in loaded, with this dialog as owner. The
                    // reference d stays usable through it, as map entries do not move.
                    Loaded &page = build(*pr, num);
                    const QString cap = i < tp.captions.size()
                                            ? QString::fromStdString(tp.captions[i])
                                            : QString::fromStdString(pr->caption);
                    tw->addTab(page.widget, cap);
                    fs.pages.push_back(tp.pages[i]);
                }
            }
        // Connected after the pages are in, because adding the first tab makes it current and
        // would post a message while the dialog is still being built.
        QObject::connect(tw, &QTabWidget::currentChanged, [num, id, tw](int index) {
            // The tab widget can still send this after its dialog was unloaded, as it is deleted
            // later than its entry.
            auto it = loaded.find(num);
            if (it == loaded.end())
                return;
            const auto &pages = it->second.fields[id].pages;
            Win_Message m;
            m.win = top_of(num);
            m.value1 = id;
            m.value2 = index >= 0 && index < static_cast<int>(pages.size()) ? pages[index] : 0;
            (void)tw;
            detail::post(TabChanged, m);
        });
        w = tw;
        break;
    }
    case Field_Kind::Picture: {
        auto *l = new QLabel();
        l->setMinimumSize(32, 32);
        w = l;
        break;
    }
    case Field_Kind::Tree_View: {
        auto *t = new QTreeWidget();
        t->setHeaderHidden(true);
        w = t;
        break;
    }
    }
    if (const std::string *fmt = registered_format(r, id))
        fs.format = *fmt;
    // The limits are kept for the getters, which clamp what was typed. A spin box enforces them
    // itself, in whole numbers.
    for (const auto &rg : r.companion.ranges)
        if (rg.field == id) {
            fs.lo = rg.lo;
            fs.hi = rg.hi;
            fs.ranged = true;
            if (auto *s = qobject_cast<QSpinBox *>(w))
                s->setRange(static_cast<int>(rg.lo), static_cast<int>(rg.hi));
        }
    for (const auto &c : r.companion.checks)
        if (c.field == id)
            if (auto *cb = qobject_cast<QCheckBox *>(w))
                cb->setChecked(c.state != 0);
    for (const auto &m : r.companion.menus)
        if (m.field == id)
            if (auto *cb = qobject_cast<QComboBox *>(w))
                for (const auto &e : m.entries)
                    cb->addItem(QString::fromStdString(e));
    for (int fixed : r.companion.fixed_pitch)
        if (fixed == id)
            w->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    for (const auto &pic : r.companion.pictures)
        if (auto *b = qobject_cast<QPushButton *>(w); b && pic.field == id && pic.picture)
            b->setIcon(QIcon(QPixmap(pic.picture)));
    w->setObjectName(QString::number(id));
    fs.w = w;
    d.ids[w] = id;
    // Fields that share a number overwrite each other here: calls by number reach the one made
    // last, while the earlier widgets remain on the dialog.
    d.fields[id] = std::move(fs);
    return w;
}

// Turns a dialog's table into widgets, for a top dialog (owner 0) or for a tab page. It replaces
// the entry without deleting the widgets of an earlier one, so WDialogLoad unloads first.
Loaded &build(const kit::Dialog_Resource &r, int owner) {
    Loaded &d = loaded[r.number];
    d = Loaded{};
    d.number = r.number;
    d.owner = owner;
    QWidget *w;
    if (owner == 0) {
        d.dialog = new Kit_Dialog();
        d.dialog->number = r.number;
        d.dialog->setWindowTitle(QString::fromStdString(r.caption));
        auto *help = new QShortcut(QKeySequence(Qt::Key_F1), d.dialog);
        const int num = r.number;
        // F1 is handled as a push of button 9, whether or not the dialog has such a button.
        QObject::connect(help, &QShortcut::activated, [num]() { button_pressed(num, 9); });
        w = d.dialog;
    } else {
        // A page is a plain widget: addTab takes it over, and it goes when the owner's widgets go.
        w = new QWidget();
    }
    d.widget = w;
    auto *outer = new QVBoxLayout(w);
    auto *form = new QGridLayout();
    auto *buttons = new QHBoxLayout();
    // Both layouts join the outer one before they are filled, so that a widget added to them
    // becomes a child of w straight away. setTabOrder further down needs its two widgets in the
    // same window.
    outer->addLayout(form);
    outer->addLayout(buttons);
    int row = 0;
    QWidget *previous = nullptr;
    bool label_open = false, grows = false;
    // From field number to the registered row it shares with others. These fields stand side by
    // side in one box, at the place where the first of them comes up.
    std::map<int, std::size_t> row_of;
    for (std::size_t i = 0; i < r.companion.rows.size(); ++i)
        for (int id : r.companion.rows[i].fields)
            row_of[id] = i;
    std::map<std::size_t, QHBoxLayout *> row_boxes;
    // Each run of radio buttons is a group of its own, not every radio button of the dialog.
    QButtonGroup *radios = nullptr;
    // The form has two columns: a label takes the left one and holds its row open for the next
    // field, which goes to its right. Label, String, Label, Label, Real gives row 0 with a label
    // and the string, row 1 with a lone label, and row 2 with a label and the real.
    for (const kit::Field_Resource &f : r.fields) {
        QWidget *fw = make_field(d, f, r);
        if (f.kind != Field_Kind::Radio) {
            radios = nullptr;
        } else {
            // A button group is exclusive, so choosing one button clears the others of its run.
            // Without groups Qt would treat the radio buttons under one parent as a single choice.
            if (!radios)
                radios = new QButtonGroup(w);
            radios->addButton(static_cast<QRadioButton *>(fw));
        }
        // Fields numbered 0 cannot be told apart, so they take no part in shared rows.
        const auto in_row = f.id != 0 ? row_of.find(f.id) : row_of.end();
        if (in_row != row_of.end()) {
            QHBoxLayout *&box = row_boxes[in_row->second];
            if (!box) {
                if (label_open)
                    ++row;
                label_open = false;
                box = new QHBoxLayout();
                form->addLayout(box, row++, 0, 1, 2);
            }
            box->addWidget(fw);
        } else if (f.kind == Field_Kind::Push_Button) {
            // Buttons go to the strip at the bottom and leave an open label waiting for the next
            // field.
            buttons->addWidget(fw);
        } else if (f.kind == Field_Kind::Label) {
            if (label_open)
                ++row;
            form->addWidget(fw, row, 0);
            label_open = true;
        } else if (f.kind == Field_Kind::Grid || f.kind == Field_Kind::Tab ||
                   f.kind == Field_Kind::Tree_View || f.kind == Field_Kind::Text) {
            if (label_open)
                ++row;
            if (auto *grid = dynamic_cast<Kit_Grid *>(fw))
                grid->place(form, row);
            form->addWidget(fw, row++, 0, 1, 2);
            label_open = false;
        } else {
            // After a label the field takes the right column; with none before it, it spans both.
            form->addWidget(fw, row++, label_open ? 1 : 0, 1, label_open ? 1 : 2);
            label_open = false;
        }
        // The Tab key follows the order of the table, wherever the layout put the fields.
        if (f.kind != Field_Kind::Label) {
            if (previous)
                QWidget::setTabOrder(previous, fw);
            previous = fw;
        }
        grows = grows || f.kind == Field_Kind::Grid || f.kind == Field_Kind::Tab ||
                f.kind == Field_Kind::Tree_View || f.kind == Field_Kind::Text;
    }
    // Room beyond what the fields ask for goes below them, not between their rows, unless a
    // grid, a tab, a tree or a text takes it.
    if (!grows)
        outer->insertStretch(1, 1);
    static bool focus_hooked = false;
    // Hooked once for the whole run. A connection for each dialog built would post every focus
    // change several times.
    if (!focus_hooked) {
        focus_hooked = true;
        QObject::connect(qApp, &QApplication::focusChanged, on_focus_change);
    }
    return d;
}

// Drops a dialog and its pages; a number that is not loaded is ignored. The entry goes at once,
// while the widgets wait for the event loop.
void unload(int number) {
    auto it = loaded.find(number);
    if (it == loaded.end())
        return;
    // The numbers are gathered first, because each nested call erases from the map being walked.
    std::vector<int> pages;
    for (auto &[n, d] : loaded)
        if (d.owner == number)
            pages.push_back(n);
    for (int p : pages)
        unload(p);
    it = loaded.find(number);
    // A page's widget belongs to the tab of its owner and is deleted with it. The dialog itself is
    // hidden now and deleted later, since the call may come from a signal of one of its own
    // widgets.
    if (it->second.owner == 0 && it->second.widget) {
        it->second.widget->hide();
        it->second.widget->deleteLater();
    }
    if (it->second.holder)
        it->second.holder->deleteLater();
    loaded.erase(it);
}

// Column and row count from 1. With create set, a row past the end makes the table grow and an
// empty cell gets an item; without it the grid is left as it is, so that reading cannot add rows.
// Null comes back for a place outside the columns or for an item that is not there.
QTableWidgetItem *cell(Grid &g, int column, int row, bool create = true) {
    if (column < 1 || row < 1 || column > g.table->columnCount())
        return nullptr;
    if (row > g.table->rowCount()) {
        if (!create)
            return nullptr;
        g.table->setRowCount(row);
    }
    QTableWidgetItem *it = g.table->item(row - 1, column - 1);
    if (!it && create) {
        it = new QTableWidgetItem();
        // A new item takes the state its column was last given, so WGridState also holds for cells
        // filled afterwards. Example: a check box cell in a read-only column can be selected but
        // neither ticked nor edited.
        const int state = g.column_state[column - 1];
        Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
        if (g.columns[column - 1].kind == Field_Kind::Check_Box)
            fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable;
        if (state == Disabled)
            fl &= ~Qt::ItemIsEnabled;
        if (state != Enabled)
            fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
        it->setFlags(fl);
        g.table->setItem(row - 1, column - 1, it);
    }
    return it;
}

void set_cell_state(Grid &g, int column, int row, int state) {
    // Makes the item if need be, so that a state set on an empty cell is remembered.
    QTableWidgetItem *it = cell(g, column, row);
    if (!it)
        return;
    const bool check = g.columns[column - 1].kind == Field_Kind::Check_Box;
    // The flags are built anew instead of changed, so that going back to Enabled restores the
    // right to edit or tick.
    Qt::ItemFlags fl = Qt::ItemIsSelectable | Qt::ItemIsEnabled |
                       (check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
    if (state == Disabled)
        fl &= ~Qt::ItemIsEnabled;
    if (state != Enabled)
        fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    it->setFlags(fl);
    // Menus and spin boxes lie over the item as widgets and do not follow its flags. They have no
    // read-only look here: in states other than Enabled they are greyed.
    if (QWidget *cw = g.table->cellWidget(row - 1, column - 1))
        cw->setEnabled(state == Enabled);
}

// Returns the menu of a cell and makes it on first use, from the entries the column has at that
// moment. Later changes of the entries reach it through WGridPutMenu.
QComboBox *menu_cell(Grid &g, int column, int row) {
    if (column < 1 || column > static_cast<int>(g.columns.size()) || row < 1)
        return nullptr;
    if (row > g.table->rowCount())
        g.table->setRowCount(row);
    auto *c = qobject_cast<QComboBox *>(g.table->cellWidget(row - 1, column - 1));
    if (!c) {
        c = new QComboBox();
        for (const auto &e : g.menus[column - 1])
            c->addItem(QString::fromStdString(e));
        c->setEnabled(g.column_state[column - 1] == Enabled);
        // An entry chosen by hand is a change inside one cell.
        QObject::connect(c, &QComboBox::activated,
                         [num = g.dialog, id = g.field, cell = Grid_Cell(column, row)]() {
                             Win_Message m;
                             m.win = top_of(num);
                             m.value1 = m.value2 = id;
                             m.value3 = m.value4 = cell;
                             detail::post(FieldChanged, m);
                         });
        g.table->setCellWidget(row - 1, column - 1, c);
    }
    return c;
}

// Like menu_cell, but the caller has checked the column, which is used here to index the column
// list. Turning the number by hand posts no message.
QSpinBox *spin_cell(Grid &g, int column, int row) {
    if (row > g.table->rowCount())
        g.table->setRowCount(row);
    auto *s = qobject_cast<QSpinBox *>(g.table->cellWidget(row - 1, column - 1));
    if (!s) {
        s = new QSpinBox();
        s->setRange(g.columns[column - 1].spin_lo, g.columns[column - 1].spin_hi);
        s->setEnabled(g.column_state[column - 1] == Enabled);
        g.table->setCellWidget(row - 1, column - 1, s);
    }
    return s;
}

void set_error() {
    error_state = ErrNoNumber;
}

} // namespace

namespace detail {

void unload_window_dialogs() {
    // unload does not touch in_window, so the loop may run over it; the list is emptied
    // afterwards.
    for (int n : in_window)
        if (auto it = loaded.find(n); it != loaded.end() && it->second.dialog) {
            // Taken out of the scroll area first, so that the dialog does not go down with the
            // window around it while its own deletion is pending.
            it->second.dialog->setParent(nullptr);
            unload(n);
        }
    in_window.clear();
    if (!loaded.count(selected))
        selected = 0;
}

// Null for a tab page too, as that has a widget but no dialog.
QDialog *dialog_widget(int dialog) {
    auto it = loaded.find(dialog);
    return it == loaded.end() ? nullptr : it->second.dialog;
}

QWidget *field_widget(int dialog, int id) {
    auto it = loaded.find(dialog);
    if (it == loaded.end())
        return nullptr;
    auto f = it->second.fields.find(id);
    return f == it->second.fields.end() ? nullptr : f->second.w;
}

} // namespace detail

void WDialogLoad(int dialog) {
    // An unregistered number changes nothing: the dialog selected before stays loaded and
    // selected.
    const kit::Dialog_Resource *r = kit::find_dialog(dialog);
    if (!r)
        return;
    // Loading again starts afresh, and what the fields held is lost.
    unload(dialog);
    build(*r, 0);
    selected = dialog;
}

void WDialogSelect(int dialog) {
    // Pages can be selected by their own numbers once their dialog is loaded, which is how the
    // field calls reach the fields on them. An unknown number keeps the present choice.
    if (loaded.count(dialog))
        selected = dialog;
}

int WInfoDialogSelected() {
    return loaded.count(selected) ? selected : 0;
}

namespace {

// A dialog opens showing its fields and its whole title, and at least at the size the
// program asked for.
void open_size(Loaded &d) {
    d.dialog->resize(kd::opening_size(d.dialog, d.asked_size));
}

} // namespace

// Shows the dialog that holds the selection, even when a page is selected. Modal waits here until
// a button or a close request ends the loop; the other types return at once and the program hears
// of buttons through messages. The dialog stays loaded in both cases, so its fields can be read
// afterwards.
void WDialogShow(int ix, int iy, int ifocus, int itype) {
    auto it = loaded.find(top_of(selected));
    if (it == loaded.end() || !it->second.dialog)
        return;
    Loaded &d = it->second;
    Kit_Dialog *dlg = d.dialog;
    // The size has to be settled first, because placing uses it.
    open_size(d);
    // A negative coordinate leaves the place to the window system.
    if (ix >= 0 && iy >= 0)
        kd::place_window(dlg, dlg->size(), ix, iy);
    if (QWidget *f = ifocus > 0 ? detail::field_widget(d.number, ifocus) : nullptr)
        f->setFocus();
    if (itype == Modal) {
        // Qt takes up a change of modality when a window is shown, so this comes before show.
        dlg->setWindowModality(Qt::ApplicationModal);
        dlg->show();
        QEventLoop loop;
        // From here on button_pressed and request_close end this loop instead of posting messages.
        d.modal = &loop;
        d.exit_button = 0;
        const int number = d.number;
        kd::run_loop(loop);
        // Handlers that ran during the wait may have unloaded the dialog, so d and dlg are not
        // used again and the entry is looked up by number. The modal pointer must be cleared, as
        // it points to a loop about to go out of scope.
        auto again = loaded.find(number);
        if (again != loaded.end()) {
            again->second.modal = nullptr;
            again->second.dialog->hide();
        }
    } else {
        // SemiModeless blocks the application's other windows just as Modal does, but without a
        // wait in this call.
        dlg->setWindowModality(itype == SemiModeless ? Qt::ApplicationModal : Qt::NonModal);
        dlg->show();
        dlg->raise();
    }
}

void WDialogShowInWindow(int window) {
    Loaded *d = current();
    kd::Pane *p = detail::pane(window);
    if (!d || !d->dialog || !p)
        return;
    // Turns the dialog from a window into an ordinary child. Changing the flags hides a widget, so
    // it has to be shown again below.
    d->dialog->setWindowFlags(Qt::Widget);
    auto *lay = qobject_cast<QVBoxLayout *>(p->layout());
    if (!lay) {
        lay = new QVBoxLayout(p);
        lay->setContentsMargins(0, 0, 0, 0);
    }
    // Scrolled when the screen cannot show it whole, so that the window stays inside it.
    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area becomes the dialog's parent; unload deletes it through holder.
    scroll->setWidget(d->dialog);
    d->holder = scroll;
    lay->addWidget(scroll);
    in_window.push_back(d->number);
    // The window's file lies below this one: it learns here what to unload before it closes.
    detail::before_main_window_closes() = detail::unload_window_dialogs;
    d->dialog->show();
    // The window grows to show the dialog whole, as far as the screen allows.
    if (QWidget *top = p->window(); top && top->isWindow()) {
        // Brings the layout up to date, so that the size hint read next counts the fields as they
        // are now.
        if (d->dialog->layout())
            d->dialog->layout()->activate();
        // Wide enough for the dialog and a vertical scroll bar beside it, should the height
        // not fit.
        const QSize want =
            d->dialog->sizeHint() + QSize(scroll->verticalScrollBar()->sizeHint().width(), 0);
        // Only what is lacking is added. Example: wanted 500 by 300 in a pane of 400 by 350 gives
        // 100 by 0, and the window grows by 100 in width.
        const QSize more = (want - p->size()).expandedTo(QSize(0, 0));
        if (more.width() > 0 || more.height() > 0) {
            const QSize size = (top->size() + more).boundedTo(kd::largest_window());
            kd::place_window(top, size, top->x(), top->y());
            if (top->layout())
                top->layout()->activate();
        }
        // A pane of a split window keeps the dialog's width (a split shares out a grown
        // window by its proportions, which left the dialog scrolled sideways), up to three
        // quarters of the screen; a wider window widens the other panes.
        if (auto *split = qobject_cast<QSplitter *>(p->parentWidget())) {
            p->setMinimumWidth(std::min(want.width(), kd::largest_window().width() * 3 / 4));
            const int i = split->indexOf(p);
            for (int k = 0; k < split->count(); ++k)
                split->setStretchFactor(k, k == i ? 0 : 1);
        }
    }
}

void WDialogHide() {
    // Hidden is not unloaded: the fields keep their values and can still be read or shown again.
    if (QDialog *d = detail::dialog_widget(top_of(selected)))
        d->hide();
}

void WDialogUnload(int dialog) {
    // Zero stands for the dialog that holds the selection. If the selected dialog or page went
    // with it, nothing is selected afterwards.
    const int n = dialog == 0 ? top_of(selected) : dialog;
    unload(n);
    if (!loaded.count(selected))
        selected = 0;
}

void WDialogTitle(std::string_view title) {
    if (Loaded *d = current())
        if (d->dialog)
            d->dialog->setWindowTitle(
                QString::fromStdString(std::string(lkrn_text::trim_right(title))));
}

void WDialogSize(int width, int height) {
    if (Loaded *d = current()) {
        // Kept as well as applied, because WDialogShow sizes the dialog anew when it opens.
        d->asked_size = QSize(width, height);
        d->widget->resize(QSize(width, height).boundedTo(kd::largest_window()));
    }
}

int WInfoDialog(int what) {
    // Message boxes and file dialogs keep their button apart from that of the numbered dialogs;
    // other values of what give the latter.
    if (what == ExitButtonCommon)
        return detail::common_exit_button();
    return last_exit;
}

void WDialogFieldState(int id, int state) {
    if (Field *f = field(id)) {
        f->w->setEnabled(state != Disabled);
        if (auto *e = qobject_cast<QLineEdit *>(f->w))
            e->setReadOnly(state == ReadOnly);
        if (auto *t = qobject_cast<QTableWidget *>(f->w))
            t->setEditTriggers(state == Enabled ? QAbstractItemView::AllEditTriggers
                                                : QAbstractItemView::NoEditTriggers);
        // A read-only slider or check box is shown but cannot be changed by the user.
        if (qobject_cast<QSlider *>(f->w) || qobject_cast<QCheckBox *>(f->w)) {
            // Qt has no read-only mode for these two. Mouse events pass through and the focus is
            // refused, which shuts out the keyboard, and the property lets WDialogGetFieldState
            // tell the state again.
            f->w->setAttribute(Qt::WA_TransparentForMouseEvents, state == ReadOnly);
            f->w->setFocusPolicy(state == ReadOnly ? Qt::NoFocus : Qt::StrongFocus);
            f->w->setProperty("kit_read_only", state == ReadOnly);
        }
    }
}

void WDialogGetFieldState(int id, int &state) {
    // The answer for a number that is not there.
    state = Disabled;
    if (Field *f = field(id)) {
        auto *e = qobject_cast<QLineEdit *>(f->w);
        const bool read_only = (e && e->isReadOnly()) || f->w->property("kit_read_only").toBool();
        // isEnabled also counts the parents, so a field in a disabled page reads as Disabled.
        state = !f->w->isEnabled() ? Disabled : read_only ? ReadOnly : Enabled;
    }
}

void WDialogPutCheckBox(int id, int state) {
    if (Field *f = field(id))
        if (auto *c = qobject_cast<QCheckBox *>(f->w)) {
            // Keeps toggled from posting a FieldChanged for a change the program made itself.
            const QSignalBlocker quiet(c);
            c->setChecked(state != 0);
        }
}

void WDialogGetCheckBox(int id, int &state) {
    state = 0;
    if (Field *f = field(id))
        if (auto *c = qobject_cast<QCheckBox *>(f->w))
            state = c->isChecked() ? 1 : 0;
}

void WDialogPutRadioButton(int id) {
    if (Field *f = field(id))
        if (auto *b = qobject_cast<QRadioButton *>(f->w)) {
            // The button that goes off in exchange is not blocked, but its handler ignores being
            // turned off.
            const QSignalBlocker quiet(b);
            b->setChecked(true);
        }
}

void WDialogGetRadioButton(int id, int &which) {
    // Stays the answer when no button of the group is set.
    which = id;
    Loaded *d = current();
    Field *f = field(id);
    if (!d || !f)
        return;
    // The group: the run of radio buttons the field belongs to, in field order.
    const kit::Dialog_Resource *r = kit::find_dialog(d->number);
    if (!r)
        return;
    // Walks the table as build did, where a field of another kind ends a group. With radios 11 and
    // 12, a label and radio 13, asking for 12 stops at the label with 11 and 12; asking for 13
    // drops those two at the label and keeps 13.
    std::vector<int> run;
    bool found = false;
    for (const auto &fr : r->fields) {
        if (fr.kind == Field_Kind::Radio) {
            run.push_back(fr.id);
            found = found || fr.id == id;
        } else if (found) {
            break;
        } else {
            run.clear();
        }
    }
    for (int r_id : run)
        if (auto *b = qobject_cast<QRadioButton *>(d->fields[r_id].w); b && b->isChecked())
            which = r_id;
}

void WDialogPutInteger(int id, int value) {
    if (Field *f = field(id)) {
        if (auto *s = qobject_cast<QSpinBox *>(f->w))
            s->setValue(value);
        else if (auto *e = qobject_cast<QLineEdit *>(f->w))
            e->setText(QString::fromStdString(rt::int_text(value)));
    }
}

void WDialogGetInteger(int id, int &value) {
    // A read that fails gives -999 and sets the error state. As -999 may also be typed, WInfoError
    // is what tells the two apart.
    Field *f = field(id);
    if (!f)
        return;
    if (auto *s = qobject_cast<QSpinBox *>(f->w)) {
        value = s->value();
        return;
    }
    auto *e = qobject_cast<QLineEdit *>(f->w);
    double v = 0;
    if (!e || !read_integer(e->text(), v)) {
        set_error();
        value = -999;
        return;
    }
    // A number outside the range is brought to its nearest end without an error: with 1 to 10,
    // "25" reads as 10 while the field goes on showing 25.
    if (f->ranged)
        v = std::clamp(v, f->lo, f->hi);
    value = static_cast<int>(v);
}

void WDialogRangeInteger(int id, int lo, int hi) {
    if (Field *f = field(id)) {
        f->lo = lo;
        f->hi = hi;
        f->ranged = true;
        // A spin box takes the limits at once and moves its present value inside them; a line edit
        // is clamped when it is read.
        if (auto *s = qobject_cast<QSpinBox *>(f->w))
            s->setRange(lo, hi);
    }
}

void WDialogRangeTrackBar(int id, int lo, int hi) {
    Field *f = field(id);
    if (auto *s = f ? qobject_cast<QSlider *>(f->w) : nullptr) {
        // A new range can push the slider's value along, which would otherwise look like a move by
        // the user.
        const QSignalBlocker quiet(s);
        s->setRange(lo, hi);
    }
}

void WDialogPutTrackBar(int id, int value) {
    Field *f = field(id);
    if (auto *s = f ? qobject_cast<QSlider *>(f->w) : nullptr) {
        const QSignalBlocker quiet(s);
        s->setValue(value);
    }
}

void WDialogGetTrackBar(int id, int &value) {
    Field *f = field(id);
    if (auto *s = f ? qobject_cast<QSlider *>(f->w) : nullptr)
        value = s->value();
}

void WDialogRangeProgressBar(int id, int lo, int hi) {
    Field *f = field(id);
    if (auto *b = f ? qobject_cast<QProgressBar *>(f->w) : nullptr)
        b->setRange(lo, hi);
}

void WDialogPutProgressBar(int id, int value) {
    Field *f = field(id);
    if (auto *b = f ? qobject_cast<QProgressBar *>(f->w) : nullptr)
        b->setValue(value);
}

void WDialogPutReal(int id, float value, std::string_view format) {
    // A format passed in goes before the one registered for the field; with neither, the shortest
    // text is shown.
    if (Field *f = field(id))
        if (auto *e = qobject_cast<QLineEdit *>(f->w))
            e->setText(QString::fromStdString(
                shown_text(value, format.empty() ? f->format : std::string(format))));
}

void WDialogGetReal(int id, float &value) {
    Field *f = field(id);
    auto *e = f ? qobject_cast<QLineEdit *>(f->w) : nullptr;
    double v = 0;
    // Empty text counts as no number, as does a field that is not a line edit.
    if (!e || !read_number(e->text(), v)) {
        set_error();
        value = -999.0f;
        return;
    }
    if (f->ranged)
        v = std::clamp(v, f->lo, f->hi);
    value = static_cast<float>(v);
}

void WDialogRangeReal(int id, float lo, float hi) {
    if (Field *f = field(id)) {
        f->lo = lo;
        f->hi = hi;
        f->ranged = true;
    }
}

void WDialogPutString(int id, std::string_view text) {
    Field *f = field(id);
    if (!f)
        return;
    // Trailing blanks are gone after this, and reading the field back does not restore them.
    const QString t = field_text(text);
    if (auto *e = qobject_cast<QLineEdit *>(f->w))
        e->setText(t);
    else if (auto *l = qobject_cast<QLabel *>(f->w))
        l->setText(t);
    else if (auto *b = qobject_cast<QAbstractButton *>(f->w))
        b->setText(t);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(f->w))
        p->setPlainText(t);
}

void WDialogGetString(int id, std::string &text) {
    // Cleared first, so that an unknown field or one without text gives an empty string and not
    // the caller's old one.
    text.clear();
    Field *f = field(id);
    if (!f)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(f->w))
        text = e->text().toStdString();
    else if (auto *l = qobject_cast<QLabel *>(f->w))
        text = l->text().toStdString();
    else if (auto *p = qobject_cast<QPlainTextEdit *>(f->w))
        text = p->toPlainText().toStdString();
    else if (auto *c = qobject_cast<QComboBox *>(f->w))
        text = c->currentText().toStdString();
}

void WDialogColour(int id, int foreground, int background) {
    if (Field *f = field(id)) {
        QPalette p = f->w->palette();
        p.setColor(QPalette::Text, kd::colour_of(foreground));
        p.setColor(QPalette::WindowText, kd::colour_of(foreground));
        p.setColor(QPalette::Base, kd::colour_of(background));
        // A label shows the background as a patch of colour.
        if (qobject_cast<QLabel *>(f->w)) {
            p.setColor(QPalette::Window, kd::colour_of(background));
            f->w->setAutoFillBackground(true);
        }
        f->w->setPalette(p);
    }
}

void WDialogClearField(int id) {
    Field *f = field(id);
    if (!f)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(f->w))
        e->clear();
    else if (auto *c = qobject_cast<QComboBox *>(f->w))
        c->clear();
    else if (auto *t = qobject_cast<QTableWidget *>(f->w))
        t->clearContents();
    else if (auto *tr = qobject_cast<QTreeWidget *>(f->w)) {
        tr->clear();
        // The tree has just deleted these items, so the pointers must go too. Item numbers start
        // from 1 again.
        f->items.clear();
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(f->w))
        p->clear();
}

void WDialogPutMenu(int id, std::span<const std::string> entries, int n, int choice) {
    Field *f = field(id);
    auto *c = f ? qobject_cast<QComboBox *>(f->w) : nullptr;
    if (!c)
        return;
    const QSignalBlocker quiet(c);
    c->clear();
    // Stops at the shorter of n and the entries there are.
    for (int i = 0; i < n && i < static_cast<int>(entries.size()); ++i)
        c->addItem(QString::fromStdString(std::string(lkrn_text::trim_right(entries[i]))));
    // Choices count from 1. A choice of 0 becomes index -1, which Qt shows as nothing chosen.
    c->setCurrentIndex(choice - 1);
}

void WDialogPutOption(int id, int choice) {
    Field *f = field(id);
    if (auto *c = f ? qobject_cast<QComboBox *>(f->w) : nullptr) {
        const QSignalBlocker quiet(c);
        c->setCurrentIndex(choice - 1);
    }
}

void WDialogGetMenu(int id, int &choice) {
    std::string unused;
    WDialogGetMenu(id, choice, unused);
}

void WDialogGetMenu(int id, int &choice, std::string &text) {
    choice = 0;
    Field *f = field(id);
    if (auto *c = f ? qobject_cast<QComboBox *>(f->w) : nullptr) {
        // With nothing chosen the index is -1, so choice comes out as 0.
        choice = c->currentIndex() + 1;
        text = c->currentText().toStdString();
    }
}

void WDialogPutImage(int id, std::string_view file) {
    Field *f = field(id);
    if (auto *l = f ? qobject_cast<QLabel *>(f->w) : nullptr) {
        QPixmap p(QString::fromStdString(std::string(lkrn_text::trim(file))));
        // A file that gives no picture leaves the present one. The label may still be tiny before
        // its first layout, so at least 64 by 64 is assumed, and the proportions are kept.
        if (!p.isNull())
            l->setPixmap(p.scaled(l->size().expandedTo(QSize(64, 64)), Qt::KeepAspectRatio));
    }
}

void WDialogPutBitmap(int id, int bitmap) {
    Field *f = field(id);
    const QImage *image = detail::bitmap_image(bitmap);
    if (auto *l = f ? qobject_cast<QLabel *>(f->w) : nullptr; l && image) {
        l->setPixmap(QPixmap::fromImage(*image));
        // The picture is shown at its own size, and the label may not shrink below it and cut it.
        l->setMinimumSize(image->size());
    }
}

void WDialogGetTab(int id, int &page) {
    page = 0;
    Field *f = field(id);
    if (auto *t = f ? qobject_cast<QTabWidget *>(f->w) : nullptr) {
        const int i = t->currentIndex();
        // The answer is the dialog number of the page, not its place among the tabs; 0 when there
        // is none.
        if (i >= 0 && i < static_cast<int>(f->pages.size()))
            page = f->pages[i];
    }
}

void WDialogSetTab(int id, int page) {
    Field *f = field(id);
    if (auto *t = f ? qobject_cast<QTabWidget *>(f->w) : nullptr)
        for (std::size_t i = 0; i < f->pages.size(); ++i)
            if (f->pages[i] == page)
                t->setCurrentIndex(static_cast<int>(i));
}

void WDialogTabState(int id, int page, int state) {
    Field *f = field(id);
    if (auto *t = f ? qobject_cast<QTabWidget *>(f->w) : nullptr)
        for (std::size_t i = 0; i < f->pages.size(); ++i)
            if (f->pages[i] == page)
                t->setTabEnabled(static_cast<int>(i), state != Disabled);
}

void WDialogInsertTreeViewItem(int id, int parent, std::string_view text, int &item) {
    Field *f = field(id);
    auto *t = f ? qobject_cast<QTreeWidget *>(f->w) : nullptr;
    if (!t)
        return;
    QTreeWidgetItem *it;
    // A parent outside the items made so far, such as 0, puts the new item at the top level.
    if (parent >= 1 && parent <= static_cast<int>(f->items.size()))
        it = new QTreeWidgetItem(f->items[parent - 1]);
    else
        it = new QTreeWidgetItem(t);
    it->setText(0, QString::fromStdString(std::string(text)));
    it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
    it->setCheckState(0, Qt::Unchecked);
    // Numbers follow the order of insertion, whatever the place in the tree, so an item keeps its
    // number when others are added above it.
    f->items.push_back(it);
    item = static_cast<int>(f->items.size());
}

void WDialogGetTreeView(int id, int &item) {
    item = 0;
    Field *f = field(id);
    auto *t = f ? qobject_cast<QTreeWidget *>(f->w) : nullptr;
    if (!t)
        return;
    // With no current item nothing matches, and item stays 0.
    for (std::size_t i = 0; i < f->items.size(); ++i)
        if (f->items[i] == t->currentItem())
            item = static_cast<int>(i) + 1;
}

void WDialogSetTreeViewString(int id, int item, std::string_view text) {
    Field *f = field(id);
    if (f && item >= 1 && item <= static_cast<int>(f->items.size()))
        f->items[item - 1]->setText(0, QString::fromStdString(std::string(text)));
}

void WDialogGetTreeViewState(int id, int item, int &checked) {
    checked = 0;
    Field *f = field(id);
    if (f && item >= 1 && item <= static_cast<int>(f->items.size()))
        checked = f->items[item - 1]->checkState(0) == Qt::Checked ? 1 : 0;
}

void WDialogSetTreeViewState(int id, int item, int checked) {
    Field *f = field(id);
    if (f && item >= 1 && item <= static_cast<int>(f->items.size()))
        f->items[item - 1]->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

// ---- Grids --------------------------------------------------------------------------------

void WGridColumns(int id, int ncols, std::span<const kit::Grid_Column> columns) {
    Grid *g = grid(id);
    if (!g)
        return;
    g->columns.assign(columns.begin(),
                      columns.begin() + std::min<std::size_t>(ncols, columns.size()));
    // States and menus start over with the new columns, so WGridState and WGridPutMenu have to be
    // called after this.
    g->column_state.assign(g->columns.size(), Enabled);
    g->menus.assign(g->columns.size(), {});
    g->table->setColumnCount(static_cast<int>(g->columns.size()));
    for (std::size_t c = 0; c < g->columns.size(); ++c) {
        g->table->setHorizontalHeaderItem(
            static_cast<int>(c),
            new QTableWidgetItem(QString::fromStdString(g->columns[c].heading)));
        g->table->setColumnWidth(static_cast<int>(c), column_width(*g->table, g->columns[c]));
    }
}

void WGridRows(int id, int nrows) {
    Grid *g = grid(id);
    if (!g)
        return;
    // Example: with a limit of 50, asking for 80 rows gives 50. A negative count gives an empty
    // grid.
    if (g->max_rows > 0)
        nrows = std::min(nrows, g->max_rows);
    g->table->setRowCount(std::max(0, nrows));
    Loaded *d = current();
    const kit::Dialog_Resource *r = d ? kit::find_dialog(d->number) : nullptr;
    // Rows that were just added have no labels, so the registered ones are put in again for the
    // rows there now. On those rows they replace what WGridLabelRow had set.
    if (r)
        for (const auto &gr : r->companion.grids)
            if (gr.field == id)
                for (std::size_t i = 0; i < gr.row_labels.size() && static_cast<int>(i) < nrows;
                     ++i)
                    g->table->setVerticalHeaderItem(
                        static_cast<int>(i),
                        new QTableWidgetItem(QString::fromStdString(gr.row_labels[i])));
}

void WGridLabelColumn(int id, int column, std::string_view text) {
    Grid *g = grid(id);
    if (g && column >= 1 && column <= g->table->columnCount())
        g->table->setHorizontalHeaderItem(
            column - 1,
            new QTableWidgetItem(QString::fromStdString(std::string(lkrn_text::trim_right(text)))));
}

void WGridLabelRow(int id, int row, std::string_view text) {
    Grid *g = grid(id);
    if (!g || row < 1)
        return;
    if (row > g->table->rowCount())
        g->table->setRowCount(row);
    // A grid registered without room for labels has this header hidden, and the text would not be
    // seen.
    g->table->verticalHeader()->setVisible(true);
    g->table->setVerticalHeaderItem(row - 1, new QTableWidgetItem(QString::fromStdString(
                                                 std::string(lkrn_text::trim_right(text)))));
}

void WGridState(int id, int column, int state) {
    Grid *g = grid(id);
    if (!g || column < 1 || column > static_cast<int>(g->columns.size()))
        return;
    // Noted for cells still to be made; the loop below brings the existing ones into line and
    // passes over empty cells instead of filling the grid with items.
    g->column_state[column - 1] = state;
    for (int r = 1; r <= g->table->rowCount(); ++r)
        if (g->table->item(r - 1, column - 1) || g->table->cellWidget(r - 1, column - 1))
            set_cell_state(*g, column, r, state);
}

void WGridStateCell(int id, int column, int row, int state) {
    if (Grid *g = grid(id); g && column >= 1 && column <= static_cast<int>(g->columns.size()))
        set_cell_state(*g, column, row, state);
}

void WGridColourCell(int id, int column, int row, int foreground, int background) {
    Grid *g = grid(id);
    QTableWidgetItem *it = g ? cell(*g, column, row) : nullptr;
    if (!it)
        return;
    // A negative colour leaves that side as it is.
    if (foreground >= 0)
        it->setForeground(kd::colour_of(foreground));
    if (background >= 0)
        it->setBackground(kd::colour_of(background));
}

void WGridPutCellReal(int id, int column, int row, float value, std::string_view format) {
    Grid *g = grid(id);
    QTableWidgetItem *it = g ? cell(*g, column, row) : nullptr;
    if (!it)
        return;
    // A cell falls back on its column's format, as a field does on its own.
    const std::string &fmt = format.empty() ? g->columns[column - 1].format : std::string(format);
    it->setText(QString::fromStdString(shown_text(value, fmt)));
}

void WGridGetCellReal(int id, int column, int row, float &value) {
    Grid *g = grid(id);
    QTableWidgetItem *it = g ? cell(*g, column, row, false) : nullptr;
    double v = 0;
    // A cell never filled counts as a failed read, like one with text that is no number.
    if (!it || !read_number(it->text(), v)) {
        set_error();
        value = -999.0f;
        return;
    }
    value = static_cast<float>(v);
}

void WGridPutCellInteger(int id, int column, int row, int value) {
    Grid *g = grid(id);
    if (!g || column < 1 || column > static_cast<int>(g->columns.size()))
        return;
    if (g->columns[column - 1].kind == Field_Kind::Spin) {
        spin_cell(*g, column, row)->setValue(value);
        return;
    }
    if (QTableWidgetItem *it = cell(*g, column, row))
        it->setText(QString::fromStdString(rt::int_text(value)));
}

void WGridGetCellInteger(int id, int column, int row, int &value) {
    Grid *g = grid(id);
    if (g && column >= 1 && column <= static_cast<int>(g->columns.size()) &&
        g->columns[column - 1].kind == Field_Kind::Spin) {
        // A spin cell not yet made has no widget; the read then goes on to the item and fails
        // there if that is missing too.
        if (auto *s = qobject_cast<QSpinBox *>(g->table->cellWidget(row - 1, column - 1))) {
            value = s->value();
            return;
        }
    }
    QTableWidgetItem *it = g ? cell(*g, column, row, false) : nullptr;
    double v = 0;
    if (!it || !read_integer(it->text(), v)) {
        set_error();
        value = -999;
        return;
    }
    value = static_cast<int>(v);
}

void WGridPutCellString(int id, int column, int row, std::string_view text) {
    Grid *g = grid(id);
    QTableWidgetItem *it = g ? cell(*g, column, row) : nullptr;
    if (!it)
        return;
    const QString shown = field_text(text);
    it->setText(shown);
    // A column sized in digits cuts a text of wide capitals ("MMN3" in four characters): it
    // widens to the text put in it.
    const QFontMetrics m = g->table->fontMetrics();
    // Room for the text and two digits more. Columns are widened and not narrowed here, so a
    // shorter text put later leaves the width alone.
    const int needed = m.horizontalAdvance(shown) + 2 * m.horizontalAdvance('0');
    if (needed > g->table->columnWidth(column - 1))
        g->table->setColumnWidth(column - 1, needed);
}

void WGridGetCellString(int id, int column, int row, std::string &text) {
    Grid *g = grid(id);
    QTableWidgetItem *it = g ? cell(*g, column, row, false) : nullptr;
    text = it ? it->text().toStdString() : std::string();
}

void WGridPutCellCheckBox(int id, int column, int row, int state) {
    Grid *g = grid(id);
    if (QTableWidgetItem *it = g ? cell(*g, column, row) : nullptr) {
        // Set by the program: no message (each of the two changes alone looks like a tick).
        const QSignalBlocker quiet(g->table);
        // The noted state has to match the tick. If it lagged behind, the next change of text or
        // colour in the cell would be taken for a toggle by the user.
        it->setData(Check_Role, state ? 1 : 0);
        it->setCheckState(state ? Qt::Checked : Qt::Unchecked);
    }
}

void WGridGetCellCheckBox(int id, int column, int row, int &state) {
    Grid *g = grid(id);
    QTableWidgetItem *it = g ? cell(*g, column, row, false) : nullptr;
    // A cell without an item reads as unticked, without an error.
    state = it && it->checkState() == Qt::Checked ? 1 : 0;
}

void WGridPutMenu(int id, int column, std::span<const std::string> entries, int n) {
    Grid *g = grid(id);
    if (!g || column < 1 || column > static_cast<int>(g->columns.size()))
        return;
    auto &m = g->menus[column - 1];
    m.clear();
    for (int i = 0; i < n && i < static_cast<int>(entries.size()); ++i)
        m.push_back(std::string(lkrn_text::trim_right(entries[i])));
    for (int r = 0; r < g->table->rowCount(); ++r)
        if (auto *c = qobject_cast<QComboBox *>(g->table->cellWidget(r, column - 1))) {
            // Refilling a menu loses its choice, so the place in the list is put back. It is the
            // place that is kept, not the text; past the end of a shorter list nothing is chosen.
            const int keep = c->currentIndex();
            c->clear();
            for (const auto &e : m)
                c->addItem(QString::fromStdString(e));
            c->setCurrentIndex(keep);
        }
}

void WGridPutCellOption(int id, int column, int row, int choice) {
    Grid *g = grid(id);
    if (QComboBox *c = g ? menu_cell(*g, column, row) : nullptr)
        c->setCurrentIndex(choice - 1);
}

void WGridGetCellMenu(int id, int column, int row, int &choice) {
    choice = 0;
    Grid *g = grid(id);
    if (!g || column < 1 || column > g->table->columnCount() || row < 1 ||
        row > g->table->rowCount())
        return;
    // Reading makes no menu: a cell without one gives 0.
    if (auto *c = qobject_cast<QComboBox *>(g->table->cellWidget(row - 1, column - 1)))
        choice = c->currentIndex() + 1;
}

int WGridInfoColumns(int id) {
    Grid *g = grid(id);
    return g ? g->table->columnCount() : 0;
}

int WGridInfoRows(int id) {
    Grid *g = grid(id);
    return g ? g->table->rowCount() : 0;
}

// ---- Error state and number texts --------------------------------------------------------

int WInfoError(int) {
    // Asking clears the state, so a second call right after gives 0.
    const int e = error_state;
    error_state = 0;
    return e;
}

std::string IRealToString(float value, std::string_view format) {
    // Goes through real_text and not shown_text, so a value too wide for its format comes back as
    // stars here.
    return real_text(value, std::string(format));
}

float INextReal(std::string &text) {
    // Takes the next number off the front of the text and blanks it out in place. From "12.5, 7"
    // the first call returns 12.5 and leaves "    , 7", and the second returns 7. When nothing is
    // left, the error state is set.
    std::size_t i = text.find_first_not_of(" ,\t");
    if (i == std::string::npos) {
        set_error();
        return -999.0f;
    }
    std::size_t j = text.find_first_of(" ,\t", i);
    if (j == std::string::npos)
        j = text.size();
    double v = 0;
    if (!read_number(QString::fromStdString(text.substr(i, j - i)), v)) {
        // The item that failed is not blanked, so another call with the same text stops at it
        // again.
        set_error();
        return -999.0f;
    }
    for (std::size_t k = i; k < j; ++k)
        text[k] = ' ';
    return static_cast<float>(v);
}

} // namespace lkrn_winteracter

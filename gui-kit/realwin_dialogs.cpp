// Item dialogs, message boxes and file dialogs of the records-and-callbacks face.
#include "gui-kit/realwin.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_detail.h"
#include "gui-kit/realwin_detail.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_realwin {

using namespace detail;

// ---- Dialogs ------------------------------------------------------------------------------

void set_dialog_item(Dialog_Item_Type &item, Item_Kind kind, std::string_view text,
                     std::string *buffer, int *value, int id, int width) {
    // Fields not assigned here, such as the place, the entries and the callback, keep what the
    // record held before, so a record used again carries them over.
    item.kind = kind;
    item.text = std::string(text);
    item.buffer = buffer;
    item.value = value;
    // OK and Cancel get fixed ids whatever the caller passes; dialog_box relies on 2 meaning that
    // nothing is copied back. For a radio the id is the value its variable takes when it is
    // chosen.
    item.id = kind == Item_Kind::Ok ? IDOK : kind == Item_Kind::Cancel ? 2 : id;
    item.width = width;
    // Cleared so that a reused record does not keep an earlier callback or spin setting. The
    // setters below call this function first and fill in their own fields afterwards; the other
    // order would lose them.
    item.proc = nullptr;
    item.spin = false;
}

void set_scroll_bar_item(Dialog_Item_Type &item, int *value, int low, int high, int increment,
                         Dialog_Proc proc, int width) {
    set_dialog_item(item, Item_Kind::Scroll_Bar, {}, nullptr, value, 0, width);
    item.low = low;
    item.high = high;
    item.increment = increment;
    // The position is the live value that callbacks read; the caller's variable changes only when
    // the dialog is accepted.
    item.position = value ? *value : low;
    item.proc = std::move(proc);
}

namespace {
// The number a spin field starts from (0 when its text holds none).
double spin_value(const std::string &text) {
    return qt_text(text).trimmed().toDouble();
}
} // namespace

void set_spin_field(Dialog_Item_Type &item, std::string *buffer, double low, double high,
                    double step, int decimals, int width) {
    // The bounds, step and current number are not reconciled here; dialog_box hands them to the
    // spin box, which rounds to the decimals and clamps to the range.
    set_dialog_item(item, Item_Kind::Edit, {}, buffer, nullptr, 0, width);
    item.spin = true;
    item.spin_low = low;
    item.spin_high = high;
    item.spin_step = step;
    item.decimals = decimals;
}

// Pushes the current content of one item record into its widget, typically from a callback that
// has just changed the record. A closed dialog, an index outside either list or an item without a
// widget makes it a silent no-op.
void update_dialog_item(Window dialog, std::span<Dialog_Item_Type> items, int index) {
    const auto open = st().dialog_widgets.find(dialog);
    if (open == st().dialog_widgets.end() || index < 0 ||
        static_cast<std::size_t>(index) >= open->second.size() ||
        static_cast<std::size_t>(index) >= items.size() || !open->second[index])
        return;
    QWidget *w = open->second[index];
    const Dialog_Item_Type &it = items[index];
    // The widget's actual class decides which field of the record is the source: the text for a
    // label, the buffer for an entry field, the variable for a check box or radio, the position
    // for a scroll bar.
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(qt_text(it.text));
    } else if (auto *n = qobject_cast<QDoubleSpinBox *>(w)) {
        if (it.buffer)
            n->setValue(spin_value(*it.buffer));
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (it.buffer)
            e->setText(qs(*it.buffer));
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        if (it.value)
            c->setChecked(*it.value != 0);
    } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
        if (it.value)
            r->setChecked(*it.value == it.id);
    } else if (auto *b = qobject_cast<QScrollBar *>(w)) {
        // Without the blocker setValue would emit valueChanged, and the handler from dialog_box
        // would call the item's callback again, possibly from within that same callback.
        const QSignalBlocker quiet(b);
        b->setValue(it.position);
    }
}

namespace {

// The items given a place move to a grid of their own, below the flowed ones and above the
// button row: one grid row for each y used and one column for each x, in order.
void place_items(std::span<Dialog_Item_Type> items, const std::vector<QWidget *> &widgets,
                 QVBoxLayout *lay) {
    // Sorted sets turn arbitrary coordinates into consecutive cells: with x values 10, 200 and 10
    // the set is {10, 200}, so the items land in columns 0, 1 and 0. Only the order of the
    // coordinates counts, not their distance.
    std::set<int> xs, ys;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (widgets[i] && items[i].x >= 0 && items[i].y >= 0) {
            xs.insert(items[i].x);
            ys.insert(items[i].y);
        }
    // With no placed item the dialog keeps its plain flow and gets no empty grid.
    if (xs.empty())
        return;
    const auto index = [](const std::set<int> &s, int v) {
        // The find always succeeds, because the coordinates looked up passed the same test as
        // those collected above.
        return static_cast<int>(std::distance(s.begin(), s.find(v)));
    };
    auto *grid = new QGridLayout();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QWidget *w = widgets[i];
        if (!w || items[i].x < 0 || items[i].y < 0)
            continue;
        // The widget already sits in the form or the button row, and a widget may be in one layout
        // only, so it is taken out there before the grid receives it.
        for (int l = 0; l < lay->count(); ++l)
            if (QLayout *sub = lay->itemAt(l)->layout())
                sub->removeWidget(w);
        grid->addWidget(w, index(ys, items[i].y), index(xs, items[i].x));
    }
    // The outer layout holds the form at 0 and the button row at 1, so inserting at 1 puts the
    // grid between them.
    lay->insertLayout(1, grid);
}

} // namespace

// Builds one widget per item, remembers in store how to copy each field back, then either shows
// the dialog and returns 0 or waits and returns the chosen id. The handlers keep the items span
// and the raw buffer and value pointers, so for a non-modal dialog the caller's records and
// variables must live until it closes.
int dialog_box(std::span<Dialog_Item_Type> items, std::string_view title, bool modal,
               Window *window) {
    auto *dlg = new QDialog();
    dlg->setWindowTitle(qs(title));
    auto *lay = new QVBoxLayout(dlg);
    auto *form = new QGridLayout();
    auto *buttons = new QHBoxLayout();
    lay->addLayout(form);
    lay->addLayout(buttons);
    // Callbacks name the dialog by this handle while it is open.
    const Window handle = st().next++;
    // References into a std::map stay valid when other entries are added, so filling this one is
    // not disturbed by other dialogs. Its size matches items, which lets an item index serve for
    // both.
    std::vector<QWidget *> &widgets = st().dialog_widgets[handle];
    widgets.assign(items.size(), nullptr);
    std::vector<std::function<void()>> store; // copies the fields into their variables
    // The radios bound to one variable are one group, apart from the other groups.
    std::map<int *, QButtonGroup *> radio_groups;
    int row = 0;
    int text_column = 0; // 2 for the value text beside a scroll bar
    // Shared because the handlers of a non-modal dialog run after this function has returned. It
    // stays 0 when the dialog is closed without a button, for instance with Escape.
    auto result = std::make_shared<int>(0);
    // The result is set before done, since done emits finished and the handler of a non-modal
    // dialog reads the result there.
    auto finish = [dlg, result](int id) {
        *result = id;
        dlg->done(id);
    };
    // Yields no kind after the last item, so the comparisons with it below are simply false there.
    const auto next_kind = [items](std::size_t i) {
        return i + 1 < items.size() ? std::optional<Item_Kind>(items[i + 1].kind) : std::nullopt;
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        Dialog_Item_Type &it = items[i];
        const QString text = qt_text(it.text);
        const auto next = next_kind(i);
        switch (it.kind) {
        case Item_Kind::Text:
        case Item_Kind::Bold_Text: {
            auto *l = new QLabel(text);
            if (it.kind == Item_Kind::Bold_Text) {
                QFont f = l->font();
                f.setBold(true);
                l->setFont(f);
            }
            widgets[i] = l;
            form->addWidget(l, row, text_column);
            // A label holds its row open when a field follows. For Text, Scroll_Bar, Text the
            // three land in columns 0, 1 and 2 of one row, and only the last advances the row. The
            // test needs the old text_column, so the reset comes after it.
            const bool field_beside =
                text_column == 0 && (next == Item_Kind::Edit || next == Item_Kind::Scroll_Bar ||
                                     next == Item_Kind::Combo);
            text_column = 0;
            if (!field_beside)
                ++row;
            break;
        }
        case Item_Kind::Edit: {
            if (it.spin) {
                auto *n = new QDoubleSpinBox();
                // The C locale makes cleanText produce a decimal point, so the stored text can be
                // read again by spin_value.
                n->setLocale(QLocale::c());
                // Decimals come first because the range and the value are rounded to the precision
                // in force, and the range precedes the value because setValue clamps to it. With
                // the default range a start value of 250 would be cut down.
                n->setDecimals(it.decimals);
                n->setRange(it.spin_low, it.spin_high);
                n->setSingleStep(it.spin_step);
                if (it.buffer)
                    n->setValue(spin_value(*it.buffer));
                n->setMinimumWidth(n->fontMetrics().horizontalAdvance('0') * (it.width + 4));
                widgets[i] = n;
                form->addWidget(n, row++, 1);
                std::string *b = it.buffer;
                // The buffer receives the number with its fixed decimals: 1.5 with two decimals is
                // stored as "1.50".
                store.push_back([n, b] {
                    if (b)
                        *b = n->cleanText().toStdString();
                });
                break;
            }
            auto *e = new QLineEdit();
            e->setObjectName("edit");
            if (it.buffer)
                e->setText(qs(*it.buffer));
            e->setMinimumWidth(e->fontMetrics().horizontalAdvance('0') * (it.width + 1));
            widgets[i] = e;
            form->addWidget(e, row, 1);
            // A button with a callback stands beside its field.
            if (!(next == Item_Kind::Button && items[i + 1].proc))
                ++row;
            std::string *b = it.buffer;
            // The buffer pointer is captured, not the record, so a later change of the record's
            // buffer does not redirect the copy.
            store.push_back([e, b] {
                if (b)
                    *b = e->text().toStdString();
            });
            break;
        }
        case Item_Kind::Scroll_Bar: {
            auto *bar = new QScrollBar(Qt::Horizontal);
            // The range must be set before the value, which is clamped to it.
            bar->setRange(it.low, it.high);
            bar->setSingleStep(it.increment);
            bar->setPageStep(it.increment);
            if (it.value)
                it.position = *it.value;
            bar->setValue(it.position);
            // Reading the position back records the clamped value: with a range of 0 to 10 and a
            // variable holding 15, the position becomes 10.
            it.position = bar->value();
            bar->setMinimumWidth(bar->fontMetrics().horizontalAdvance('0') * (it.width + 1));
            widgets[i] = bar;
            form->addWidget(bar, row, 1);
            if (next == Item_Kind::Text || next == Item_Kind::Bold_Text)
                text_column = 2;
            else
                ++row;
            // Connected only after the initial setValue, so building the dialog does not run the
            // callback. The position is updated first, so the callback sees the new value and can
            // refresh a neighbouring label through update_dialog_item with the same handle and
            // items.
            QObject::connect(bar, &QScrollBar::valueChanged, [items, i, handle](int v) {
                items[i].position = v;
                if (items[i].proc)
                    items[i].proc(handle, items, static_cast<int>(i));
            });
            int *v = it.value;
            store.push_back([bar, v] {
                if (v)
                    *v = bar->value();
            });
            break;
        }
        case Item_Kind::Combo: {
            auto *c = new QComboBox();
            for (const std::string &e : it.entries)
                c->addItem(qt_text(e));
            // Choices count from 1 in the caller's variable and from 0 in Qt. A value outside the
            // list leaves Qt's initial selection, the first entry if there is one.
            if (it.value && *it.value >= 1 && *it.value <= c->count())
                c->setCurrentIndex(*it.value - 1);
            form->addWidget(c, row++, 1);
            int *v = it.value;
            std::string *b = it.buffer;
            // The entries are copied into the closure, so the text written to the buffer matches
            // what was shown even if the record changes meanwhile. An empty combo has index -1 and
            // stores 0 and an empty text.
            store.push_back([c, v, b, entries = it.entries] {
                if (v)
                    *v = c->currentIndex() + 1;
                if (b) {
                    const int i = c->currentIndex();
                    *b = i >= 0 && i < static_cast<int>(entries.size()) ? entries[i] : "";
                }
            });
            break;
        }
        case Item_Kind::Check_Box: {
            auto *c = new QCheckBox(text);
            // Any nonzero value shows as checked and comes back as 1, so a variable holding 5 is
            // normalised when the dialog is accepted.
            if (it.value)
                c->setChecked(*it.value != 0);
            widgets[i] = c;
            form->addWidget(c, row++, 0, 1, 2);
            int *v = it.value;
            store.push_back([c, v] {
                if (v)
                    *v = c->isChecked() ? 1 : 0;
            });
            break;
        }
        case Item_Kind::Radio: {
            auto *r = new QRadioButton(text);
            r->setAutoExclusive(true);
            if (it.value) {
                // The first radio of a variable finds a null pointer and creates the group; later
                // ones with the same variable join it. The dialog owns the groups.
                QButtonGroup *&g = radio_groups[it.value];
                if (!g)
                    g = new QButtonGroup(dlg);
                g->addButton(r);
                r->setChecked(*it.value == it.id);
            }
            widgets[i] = r;
            form->addWidget(r, row++, 0, 1, 2);
            int *v = it.value;
            const int id = it.id;
            // Only the checked radio writes its id, so the order of the copies within a group does
            // not matter, and a group with nothing chosen leaves its variable as it was.
            store.push_back([r, v, id] {
                if (v && r->isChecked())
                    *v = id;
            });
            break;
        }
        case Item_Kind::List: {
            auto *l = new QListWidget();
            l->setObjectName("list");
            l->setFont(QFont("Courier New", 10));
            if (it.choices)
                for (const std::string &c : *it.choices)
                    l->addItem(qt_text(c));
            if (it.value && *it.value >= 1 && *it.value <= l->count())
                l->setCurrentRow(*it.value - 1);
            form->addWidget(l, row++, 0, 1, 2);
            int *v = it.value;
            // Without a current row the variable keeps its old value, whereas a combo without a
            // selection stores 0.
            store.push_back([l, v] {
                if (v && l->currentRow() >= 0)
                    *v = l->currentRow() + 1;
            });
            break;
        }
        case Item_Kind::Ok:
        case Item_Kind::Cancel:
        case Item_Kind::Button: {
            auto *b = new QPushButton(text.isEmpty() ? (it.kind == Item_Kind::Ok ? "OK" : "Cancel")
                                                     : text);
            // Push buttons in a dialog are auto-default unless told otherwise; limiting this to OK
            // keeps Enter from pressing another button.
            b->setAutoDefault(it.kind == Item_Kind::Ok);
            widgets[i] = b;
            // A button with a proc works inside the form and leaves the dialog open. The remaining
            // buttons go to the bottom row, where a callback replaces closing and otherwise the
            // click ends the dialog with the item's id.
            if (it.kind == Item_Kind::Button && it.proc) {
                b->setAutoDefault(false);
                // A plain edit field before such a button has left its row open, so column 2 puts
                // the button right of the field.
                const bool beside = i > 0 && items[i - 1].kind == Item_Kind::Edit;
                form->addWidget(b, row++, beside ? 2 : 0);
                QObject::connect(b, &QPushButton::clicked, [items, i, handle] {
                    if (items[i].proc)
                        items[i].proc(handle, items, static_cast<int>(i));
                });
                break;
            }
            buttons->addWidget(b);
            const int id = it.id;
            if (it.callback)
                QObject::connect(b, &QPushButton::clicked, [cb = it.callback] { cb(); });
            else
                QObject::connect(b, &QPushButton::clicked, [finish, id] { finish(id); });
            break;
        }
        }
    }
    // Runs after the loop because it moves widgets that already have a layout, and before the
    // opening size is computed from the final arrangement.
    place_items(items, widgets, lay);
    // Holds its own copy of store, because a non-modal dialog closes long after the local vector
    // is gone.
    auto write_back = [store] {
        for (const auto &s : store)
            s();
    };
    if (!modal) {
        // The window record ties the handle to the dialog, as for other windows; a modal dialog
        // gets no such record.
        Win &rec = st().windows[handle];
        rec.top = dlg;
        if (window)
            *window = handle;
        // Copying back reads the widgets, so it comes before the window is destroyed. Results 2
        // and 0, cancelled and closed without a choice, leave the caller's variables untouched.
        QObject::connect(dlg, &QDialog::finished, [handle, write_back, result](int) {
            if (*result != 2 && *result != 0)
                write_back();
            st().dialog_widgets.erase(handle);
            destroy_window(handle);
        });
        dlg->resize(kd::opening_size(dlg));
        dlg->show();
        // No choice exists yet, so 0 says only that the dialog was opened.
        return 0;
    }
    QEventLoop loop;
    QObject::connect(dlg, &QDialog::finished, &loop, &QEventLoop::quit);
    // Modality has to be set before show to take effect. Input to the application's other windows
    // is blocked while the local loop below runs.
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->resize(kd::opening_size(dlg));
    dlg->show();
    kd::run_loop(loop);
    // The dialog is hidden by now but its widgets still exist, so their contents can be read;
    // deletion is requested only afterwards.
    if (*result != 2 && *result != 0)
        write_back();
    st().dialog_widgets.erase(handle);
    dlg->deleteLater();
    // Closing without a button counts as Cancel, so a modal caller does not get 0.
    return *result == 0 ? 2 : *result;
}

// Handles events for about the given time; callbacks of open windows can therefore run before it
// returns. A negative time is treated as 0.
void serve_events(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(std::max(0, milliseconds), &loop, &QEventLoop::quit);
    kd::run_loop(loop);
}

int message_box(std::string_view text, std::string_view title, int style) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Message_Box;
    r.title = std::string(lkrn_text::trim_right(title));
    r.text = std::string(lkrn_text::trim_right(text));
    // The low four bits of the style choose the buttons and the next four the icon. Button sets
    // other than yes-no are shown with a single OK.
    const bool yes_no = (style & 0xF) == MB_YESNO;
    r.buttons = yes_no ? kit::Box_Buttons::Yes_No : kit::Box_Buttons::Ok;
    switch (style & 0xF0) {
    case MB_ICONSTOP:
        r.icon = kit::Box_Icon::Stop;
        break;
    case MB_ICONQUESTION:
        r.icon = kit::Box_Icon::Question;
        break;
    case MB_ICONEXCLAMATION:
        r.icon = kit::Box_Icon::Exclamation;
        break;
    case MB_ICONINFORMATION:
        r.icon = kit::Box_Icon::Information;
        break;
    default:
        r.icon = kit::Box_Icon::None;
    }
    const int b = kit::kit_ask(r).button;
    // For a yes-no box only button 1 gives IDYES, and any other answer counts as no. The
    // single-button box returns IDOK whatever the answer.
    return yes_no ? (b == 1 ? IDYES : IDNO) : IDOK;
}

int get_open_file_name(std::string &name, std::string_view title, std::string_view folder,
                       std::span<const File_Filter> filters, int flags) {
    return file_dialog(kit::Ask_Kind::Open_File, name, title, folder, filters, flags);
}

int get_save_file_name(std::string &name, std::string_view title, std::string_view folder,
                       std::span<const File_Filter> filters, int flags) {
    return file_dialog(kit::Ask_Kind::Save_File, name, title, folder, filters, flags);
}

// Returns -1 on cancel, a value that draw_text in turn takes as no background.
int choose_color(int initial) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Colour;
    r.colour = initial;
    const kit::Kit_Answer a = kit::kit_ask(r);
    return a.cancelled ? -1 : a.colour;
}

bool choose_font(Font_Data &font, std::string_view title) {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Font;
    r.title = title;
    // Filled by position, with bold directly after the points, unlike the order create_font uses
    // for Font_Data. Reordering either list would silently swap the styles.
    r.font = {font.typeface,  font.points,    font.bold, font.italic,
              font.underline, font.strikeout, 0};
    const kit::Kit_Answer a = kit::kit_ask(r);
    // On cancel the caller's font is left entirely unchanged. On success the rotation is still
    // kept, since the dialog result is not copied into it.
    if (a.cancelled)
        return false;
    font.typeface = a.font.typeface;
    font.points = a.font.points;
    font.bold = a.font.bold;
    font.italic = a.font.italic;
    font.underline = a.font.underline;
    font.strikeout = a.font.strikeout;
    return true;
}

} // namespace lkrn_realwin

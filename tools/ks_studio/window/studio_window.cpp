/*
 * Runs the main window of a crystal and magnetic structure viewer: menus, tool bars, an OpenGL
 * view and dialogs over one scene shared by the whole program. Menu and tool-bar clicks reach one
 * command switch, dialog buttons another; both change the scene, mostly inside a helper that makes
 * the view's context current and then asks for a repaint. Data flows back through refresh and show
 * methods, which fill the fields while a flag keeps the field handlers silent. A 100 ms timer
 * renews the status line and, when asked, rereads a changed file.
 */
#include "tools/ks_studio/window/studio_window.h"

#include <GL/gl.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "gui-kit/kit_app.h"
#include "gui-kit/kit_seam.h"
#include "library/runtime/file_names.h"
#include "library/runtime/files.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/ks_studio/studio_dialogs.h"
#include "tools/ks_studio/studio_render.h"
#include "tools/ks_studio/studio_scene.h"
#include "tools/ks_studio/viewer_file.h"
#include "tools/ks_studio/window/studio_icons.h"

namespace lkrn_ks_studio_window {

namespace fs = std::filesystem;
namespace kit = lkrn_gui_kit;
namespace sdlg = lkrn_studio_dialogs;
namespace sr = lkrn_studio_render;
namespace ss = lkrn_studio_scene;
using ss::Studio;
using ss::Vec3;

// Turns a command-line argument into a scene file name. A quote at either end becomes a space and
// is trimmed with the rest, so "my run" in quotes gives my run.kst. The extension test uses the
// upper-case copy, so run.lkf and run.LKF both keep their names. An empty argument or a bare pair
// of quotes gives an empty string, which the window takes as no file.
std::string Scene_File_Argument(const std::string &argument) {
    std::string name = argument;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (!upper.empty() && upper.front() == '"')
        name.front() = ' ';
    const auto last = upper.find_last_not_of(' ');
    if (last != std::string::npos && upper[last] == '"')
        name[last] = ' ';
    const auto first = name.find_first_not_of(' ');
    name = first == std::string::npos ? "" : name.substr(first);
    name.erase(name.find_last_not_of(' ') + 1);
    // The kind is the file's own: a folder's name (my.lkfs/, run.kst.d/) is no extension.
    if (!name.empty() && lkrn_runtime::find_in_own_name(upper, ".KST") == std::string::npos &&
        lkrn_runtime::find_in_own_name(upper, ".LKF") == std::string::npos)
        name += ".kst";
    return name;
}

namespace {

struct Command_Entry {
    int id;
    const char *text;
};

// The order here is the order on the bar. build_menus turns an entry into an action whose number
// goes to command and, through Tool_Icon, picks the picture.
const Command_Entry File_Tools[] = {
    {Cmd_New_File, "New File"},   {Cmd_Open_File, "Open File"},      {Cmd_Reload, "Reload File"},
    {Cmd_Save_File, "Save File"}, {Cmd_Save_As_File, "Save as ..."}, {Cmd_Edit, "Edit *.kst file"}};
// 0: a separator.
const Command_Entry Display_Tools[] = {{Cmd_Background, "Background color"},
                                       {0, ""},
                                       {Cmd_Hide_Cell, "Hide Cell"},
                                       {Cmd_Single_Cell, "Display single cell"},
                                       {Cmd_Multiple_Cells, "Display multiple cells"},
                                       {Cmd_Change_Cell_Colour, "Change cell color"},
                                       {0, ""},
                                       {Cmd_Hide_Axes, "Hide axes"},
                                       {Cmd_Display_Axes, "Display axes"},
                                       {0, ""},
                                       {Cmd_Hide_Atoms, "Hide atoms"},
                                       {Cmd_Display_Atoms, "Display atoms"},
                                       {Cmd_Display_H, "Display H atoms"},
                                       {Cmd_Hide_H, "Hide H atoms"},
                                       {0, ""},
                                       {Cmd_Hide_Bonds, "Hide bonds"},
                                       {Cmd_Display_Bonds, "Display bonds"},
                                       {0, ""},
                                       {Cmd_Hide_Moments, "Hide moments"},
                                       {Cmd_Display_Moments, "Display moments"}};

// Maps a colour byte to 0 .. 0.99609375: 128 gives exactly 0.5, and 255 stays just under 1.
constexpr float Colour_Step = 0.00390625f; // 1/256

// A text file's lines; nothing when it cannot be read.
std::optional<std::string> file_text(const std::string &file) {
    namespace rt = lkrn_runtime;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) != 0)
        return std::nullopt;
    std::string text, record;
    // A line end is added after each record, the last one included, so the text ends in a newline
    // even if the file did not; save_text takes the empty line this makes off again.
    while (rt::read_record(unit, record) == 0)
        text += record + "\n";
    rt::close_unit(unit);
    return text;
}

// A real field with a small step for the arrows and a large one for Page Up and Page Down
// (and the arrows with Ctrl), which step by ten.
class Spin_Field final : public QDoubleSpinBox {
public:
    Spin_Field(QWidget *parent, double small, double large)
        : QDoubleSpinBox(parent), large_(large) {
        setSingleStep(small);
    }
    void stepBy(int steps) override {
        // Qt calls stepBy with 10 or -10 for Page Up and Page Down; here that becomes one large
        // step instead of ten small ones. With steps of 0.1 and 0.5, Page Up from 1.00 gives 1.50,
        // not 2.00. setValue keeps the result within the range.
        if (steps == 10 || steps == -10)
            setValue(value() + (steps > 0 ? large_ : -large_));
        else
            QDoubleSpinBox::stepBy(steps);
    }

private:
    double large_;
};

// Writes an edited text over its file through write-then-replace; a failure is reported.
void save_text(const std::string &file, const QString &text) {
    namespace rt = lkrn_runtime;
    QStringList lines = text.split('\n');
    // Splitting a text of two lines that ends in a newline gives three strings, the last one
    // empty; kept, it would add a blank record at each save. An empty text ends up with no records
    // at all.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    const int unit = rt::free_unit();
    bool ok = unit >= 0 && rt::open_unit_replacing(unit, file) == 0;
    if (ok) {
        for (const QString &l : lines)
            ok = ok && rt::write_record(unit, l.toStdString()) == 0;
        // After a failed record the remaining ones are skipped, but the unit is still closed:
        // close_unit stands left of the &&, and it is told through ok whether the whole text was
        // written.
        ok = rt::close_unit(unit, ok) == 0 && ok;
    }
    if (!ok) {
        kit::Kit_Request r;
        r.kind = kit::Ask_Kind::Message_Box;
        r.title = "Save";
        r.text = " Error writing the file " + file;
        r.icon = kit::Box_Icon::Stop;
        kit::kit_ask(r);
    }
}

} // namespace

// Runs f with the view's OpenGL context current, then asks for a repaint, which comes with a later
// paint event. Calls must not be nested: the inner doneCurrent would leave the rest of the outer f
// without a context. That is one reason why the field handlers that call this are held back by
// filling_ when show_selected_atom runs inside f.
template <class F> void Studio_Window::in_context(F &&f) {
    view_->makeCurrent();
    f();
    view_->doneCurrent();
    view_->update();
}

// The order of steps matters. The scene is emptied before the widgets are filled, since
// refresh_dialogs reads it. The drawing is made by on_init, so the window must be shown and its
// events handled before a file is read. The timer starts last, so that idle_pass cannot run during
// the splash loop or before the first read.
Studio_Window::Studio_Window(const std::string &scene_file) : scene_file_(scene_file) {
    // One scene per program: a new window starts from an empty one.
    Studio = ss::Studio_State{};
    sr::Reset_Scene_Drawing();
    setWindowTitle("KsStudio Ver-2.0");
    build_menus();
    build_view();
    build_dialogs();
    refresh_dialogs();

    if (Splash_Milliseconds > 0) {
        QLabel splash("KsStudio Ver-2.0");
        splash.setWindowFlags(Qt::SplashScreen);
        splash.setAlignment(Qt::AlignCenter);
        splash.resize(483, 427);
        splash.move((kit::screen_width() - 483) / 2, (kit::screen_height() - 427) / 2 + 42);
        splash.show();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < Splash_Milliseconds)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    resize(800, 640);
    show();
    // The context exists once the view is shown; the scene's lists need it.
    QApplication::processEvents();
    init_view();
    if (!scene_file_.empty()) {
        // A name that does not read names no scene.
        const std::string given = std::exchange(scene_file_, std::string());
        // scene_file_ was emptied first because read_scene keeps the name of a failed file when it
        // equals scene_file_; this way a name that cannot be read leaves the window without a
        // file. The true takes the orientation from the file.
        read_or_say(given, true);
        show_file_status();
        refresh_dialogs();
    }
    connect(&idle_, &QTimer::timeout, this, [this] { idle_pass(); });
    idle_.start(100);
}

// The scene is cleared while the context is current and the drawing still installed, since calls
// on the drawing need both. The drawing is uninstalled before it is destroyed, so that no pointer
// to a dead object stays behind. The text windows have no parent that would delete them, so it is
// done here. Resetting the shared state last lets a later window start clean.
Studio_Window::~Studio_Window() {
    idle_.stop();
    for (QPlainTextEdit *t : texts_)
        delete t;
    view_->makeCurrent();
    ss::Clear_Scene_Atoms();
    ss::Clear_Bond_Sets();
    ss::Clear_Magnetic_Atoms();
    sr::Clear_Polyhedra();
    lkrn_studio_draw::Install_Drawing(nullptr);
    drawing_.reset();
    view_->doneCurrent();
    Studio = ss::Studio_State{};
    sr::Reset_Scene_Drawing();
}

void Studio_Window::build_menus() {
    // The inner lambda copies id because the connection lives on after add has returned. The
    // action is given back so that a caller can change it, as is done to disable Polyhedra.
    auto add = [this](QMenu *menu, int id, const char *text) {
        QAction *a = menu->addAction(text);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id] { command(id); });
        return a;
    };
    QMenu *file = menuBar()->addMenu("&File");
    add(file, Cmd_New, "&New");
    add(file, Cmd_Open, "&Open");
    add(file, Cmd_Close, "&Close");
    add(file, Cmd_Save, "&Save");
    add(file, Cmd_Save_As, "S&ave as");
    add(file, Cmd_Export_Graphics, "Export Graphics");
    add(file, Cmd_Exit, "E&xit");
    QMenu *crystal = menuBar()->addMenu("Crystal Structure");
    add(crystal, Cmd_Symmetry, "Symmetry");
    add(crystal, Cmd_Cell, "Lattice parameters");
    add(crystal, Cmd_Atoms, "Atoms");
    add(crystal, Cmd_Bonds, "Bonds");
    add(crystal, Cmd_Polyhedra, "Polyhedra")->setEnabled(false);
    QMenu *magnetic = menuBar()->addMenu("Magnetic structure");
    add(magnetic, Cmd_Kvectors, "Lattice and K vectors");
    add(magnetic, Cmd_Magnetic_Operators, "Magnetic Operators");
    add(magnetic, Cmd_Magnetic_Atoms, "Magnetic atoms");
    add(magnetic, Cmd_List_Moments, "List magnetic moments");
    QMenu *options = menuBar()->addMenu("Options");
    QMenu *general = options->addMenu("General");
    add(general, Cmd_Graphics, "Graphics");
    add(general, Cmd_Lamp, "Lamp");
    add(options, Cmd_Box_Limits, "Box limits");
    add(options, Cmd_Axes, "Axes");
    add(options, Cmd_Moment_Settings, "Magnetic moment");
    QMenu *help = menuBar()->addMenu("Help");
    add(help, Cmd_Manual, "Manual");
    add(help, Cmd_About, "&About");

    auto toolbar = [this](const char *name, const auto &entries) {
        QToolBar *bar = addToolBar(name);
        bar->setObjectName(name);
        bar->setIconSize(QSize(Tool_Icon_Size, Tool_Icon_Size));
        for (const Command_Entry &e : entries) {
            if (e.id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction *a = bar->addAction(Tool_Icon(e.id), e.text);
            a->setToolTip(e.text);
            a->setData(e.id);
            const int id = e.id;
            connect(a, &QAction::triggered, this, [this, id] { command(id); });
        }
    };
    toolbar("30102", File_Tools);
    toolbar("30101", Display_Tools);
}

// Builds the view, the row of mouse modes and the status line. Objects are named by number; the
// names 1002 to 1005 and 1208 are also the numbers under which Tool_Icon finds the pictures. Mouse
// events of the view go to eventFilter, and its painting goes through render.
void Studio_Window::build_view() {
    auto *body = new QWidget(this);
    body->setObjectName("101");
    auto *layout = new QVBoxLayout(body);
    view_ = new kit::Gl_View(body);
    view_->setObjectName("1001");
    view_->setMinimumSize(371, 252);
    view_->installEventFilter(this);
    view_->on_init = [this](QOpenGLFunctions &) {
        drawing_ = std::make_unique<Gl_Drawing>();
        lkrn_studio_draw::Install_Drawing(drawing_.get());
    };
    view_->on_paint = [this](QOpenGLFunctions &) {
        // glViewport counts device pixels while Qt's width and height count logical ones: a view
        // of 800 by 400 at a ratio of 1.5 is rendered at 1200 by 600.
        const qreal r = view_->devicePixelRatio();
        render(static_cast<int>(view_->width() * r), static_cast<int>(view_->height() * r));
    };
    layout->addWidget(view_, 1);
    auto *row = new QHBoxLayout();
    const char *modes[] = {"Rotate", "Zoom", "Pan"};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(modes[i], body);
        b->setObjectName(QString::number(1002 + i));
        b->setIcon(Tool_Icon(1002 + i));
        b->setChecked(i == 0);
        // toggled comes from the button switched off as well as from the one switched on, so the
        // test picks the latter: Rotate sets 1, Zoom 2, Pan 3. The first button is checked before
        // this connection is made, so building the row leaves Mouse_Mode as it is.
        connect(b, &QRadioButton::toggled, this, [i](bool on) {
            if (on)
                sr::View.Mouse_Mode = i + 1;
        });
        row->addWidget(b);
    }
    auto *centre = new QPushButton("Centre", body);
    centre->setObjectName("1005");
    centre->setIcon(Tool_Icon(1005));
    connect(centre, &QPushButton::clicked, this, [this] { recentre(); });
    row->addWidget(centre);
    continuous_ = new QCheckBox("READ CONTINUOUS", body);
    continuous_->setObjectName("1208");
    continuous_->setIcon(Tool_Icon(1208));
    connect(continuous_, &QCheckBox::toggled, this, [this](bool) { show_file_status(); });
    row->addWidget(continuous_);
    row->addStretch(1);
    layout->addLayout(row);
    status_ = new QLineEdit(body);
    status_->setObjectName("1006");
    status_->setReadOnly(true);
    QFont f("Arial", 8);
    f.setBold(true);
    status_->setFont(f);
    status_->setStyleSheet("color: darkblue");
    layout->addWidget(status_);
    setCentralWidget(body);
}

// Creates the dialogs once, hidden; command shows them and Cancel hides them, so the fields keep
// their contents between showings. Other methods rely on the fields existing from the start:
// refresh_dialogs fills them, and idle_pass reads the box limits even if that dialog was never
// opened.
void Studio_Window::build_dialogs() {
    symmetry_ = new QDialog(this);
    symmetry_->setObjectName("102");
    symmetry_->setWindowTitle("Symmetry...");
    auto *sl = new QFormLayout(symmetry_);
    by_group_symbol_ = new QRadioButton("Symbol", symmetry_);
    by_group_symbol_->setObjectName("1009");
    by_group_symbol_->setChecked(true);
    auto *by_generators = new QRadioButton("Generators", symmetry_);
    by_generators->setObjectName("1010");
    sl->addRow(by_group_symbol_, by_generators);
    // One connection serves both radios: they exclude each other, so choosing Generators switches
    // this one off, which emits toggled too.
    connect(by_group_symbol_, &QRadioButton::toggled, this, [this] { enable_symmetry_fields(); });
    auto *symbol_label = new QLabel("Space group symbol :", symmetry_);
    symbol_label->setObjectName("1007");
    symbol_label_ = symbol_label;
    symbol_ = new QLineEdit("P 1", symmetry_);
    symbol_->setObjectName("1008");
    sl->addRow(symbol_label, symbol_);
    auto *box = new QGroupBox(" Generators", symmetry_);
    box->setObjectName("1011");
    generator_box_ = box;
    auto *gl = new QVBoxLayout(box);
    generators_ = new QTableWidget(0, 1, box);
    generators_->setObjectName("1012");
    generators_->horizontalHeader()->hide();
    generators_->horizontalHeader()->setStretchLastSection(true);
    gl->addWidget(generators_);
    sl->addRow(box);
    enable_symmetry_fields();
    auto read_only = [&](const char *name, const char *label) {
        auto *e = new QLineEdit(symmetry_);
        e->setObjectName(name);
        e->setReadOnly(true);
        sl->addRow(label, e);
        return e;
    };
    hm_ = read_only("1061", "Herman-Mauguin Symbol :");
    hall_ = read_only("1057", "Hall Symbol :");
    system_ = read_only("1059", "System :");
    dialog_buttons(symmetry_, sl, 102);

    box_ = new QDialog(this);
    box_->setObjectName("103");
    box_->setWindowTitle("Box limits");
    auto *bl = new QFormLayout(box_);
    const char *names[] = {"x min", "x max", "y min", "y max", "z min", "z max"};
    for (int i = 0; i < 6; ++i) {
        auto *s = new Spin_Field(box_, 0.1, 0.5);
        s->setObjectName(QString::number(1015 + 2 * i));
        s->setRange(-50, 50);
        s->setDecimals(2);
        box_fields_[static_cast<std::size_t>(i)] = s;
        bl->addRow(names[i], s);
        // A change of one field applies all six limits, by the same path as OK. While
        // refresh_dialogs sets the fields one after another, filling_ keeps a mixture of old and
        // new limits from reaching the scene.
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!filling_)
                push_button(103, 1);
        });
    }
    dialog_buttons(box_, bl, 103);
    build_atom_dialog();
    build_kvector_dialog();
    build_bond_dialog();
    build_graphics_dialog();
    build_cell_lamp_moment_dialogs();
    build_axes_operator_dialogs();
    // Enter means OK, which acts only in the symmetry, box, cell and lamp dialogs: elsewhere
    // it must not press Insert or Delete.
    for (QDialog *d : {axes_, atoms_, kvectors_, operators_, bonds_, graphics_, moments_})
        for (QPushButton *b : d->findChildren<QPushButton *>())
            b->setAutoDefault(false);
}

// OK (1) of the dialogs where it acts (number 0: none), Cancel (2) that hides the dialog, and
// Help (9).
void Studio_Window::dialog_buttons(QDialog *d, QLayout *l, int number) {
    auto *b = new QDialogButtonBox(QDialogButtonBox::Cancel | QDialogButtonBox::Help, d);
    if (number != 0) {
        b->addButton(QDialogButtonBox::Ok);
        connect(b, &QDialogButtonBox::accepted, this, [this, number] { push_button(number, 1); });
    }
    // Cancel takes nothing back: values already applied stay in force, and what was typed stays in
    // the fields. OK, in turn, applies the values but leaves the dialog open.
    connect(b, &QDialogButtonBox::rejected, d, &QDialog::hide);
    connect(b, &QDialogButtonBox::helpRequested, this, [this] { help(); });
    l->addWidget(b);
}

// The number is the dialog's object name. About (108) is not among them, as it exists only while
// about runs. An unknown number gives null, so a caller has to test the result.
QDialog *Studio_Window::dialog(int number) const {
    switch (number) {
    case 102:
        return symmetry_;
    case 103:
        return box_;
    case 107:
        return atoms_;
    case 112:
        return bonds_;
    case 110:
        return kvectors_;
    case 106:
        return axes_;
    case 111:
        return operators_;
    case 105:
        return cell_;
    case 117:
        return graphics_;
    case 118:
        return lamp_;
    case 120:
        return moments_;
    default:
        return nullptr;
    }
}

namespace {

QSlider *trackbar(QWidget *parent, const char *name, int hi) {
    auto *t = new QSlider(Qt::Horizontal, parent);
    t->setObjectName(name);
    t->setRange(0, hi);
    return t;
}

} // namespace

// The fields act in two ways: label, symbol and position reach the scene only through Insert,
// while radius, Show atom and the colour change the selected atom at once. The handlers number
// atoms from 1, as list row + 1. With no row selected currentRow is -1, which gives 0 and is
// refused; a row past the last atom is refused too.
void Studio_Window::build_atom_dialog() {
    atoms_ = new QDialog(this);
    atoms_->setObjectName("107");
    atoms_->setWindowTitle("Atoms...");
    auto *l = new QVBoxLayout(atoms_);
    atom_list_ = new QListWidget(atoms_);
    atom_list_->setObjectName("1069");
    atom_list_->setStyleSheet("background-color: rgb(210, 249, 251)");
    connect(atom_list_, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_)
            show_selected_atom();
    });
    l->addWidget(atom_list_);
    auto *tabs = new QTabWidget(atoms_);
    tabs->setObjectName("1072");
    auto *general = new QWidget(tabs);
    general->setObjectName("109");
    auto *gl = new QFormLayout(general);
    atom_label_ = new QLineEdit(general);
    atom_label_->setObjectName("1080");
    atom_label_->setMaxLength(10);
    gl->addRow("Label:", atom_label_);
    atom_symbol_ = new QLineEdit(general);
    atom_symbol_->setObjectName("1081");
    atom_symbol_->setMaxLength(2);
    gl->addRow("Symbol :", atom_symbol_);
    const char *xyz[] = {"x", "y", "z"};
    for (std::size_t i = 0; i < 3; ++i) {
        atom_xyz_[i] = new QDoubleSpinBox(general);
        atom_xyz_[i]->setObjectName(QString::number(1082 + static_cast<int>(i)));
        atom_xyz_[i]->setRange(-100, 100);
        // A spin box rounds what it is given to its decimals: 0.333333 becomes 0.33333, and Insert
        // passes on that value.
        atom_xyz_[i]->setDecimals(5);
        gl->addRow(xyz[i], atom_xyz_[i]);
    }
    multiplicity_ = new QLineEdit(general);
    multiplicity_->setObjectName("1085");
    multiplicity_->setEnabled(false);
    gl->addRow("Multiplicity :", multiplicity_);
    tabs->addTab(general, "General");
    auto *display = new QWidget(tabs);
    display->setObjectName("114");
    auto *dl = new QFormLayout(display);
    show_atom_ = new QCheckBox("Show atom", display);
    show_atom_->setObjectName("1101");
    dl->addRow(show_atom_);
    atom_radius_ = new Spin_Field(display, 0.1, 0.5);
    atom_radius_->setObjectName("1103");
    atom_radius_->setRange(0, 1e6);
    dl->addRow("Radius", atom_radius_);
    connect(atom_radius_, &QDoubleSpinBox::valueChanged, this, [this](double r) {
        const int n = atom_list_->currentRow() + 1;
        if (filling_ || n < 1 || n > static_cast<int>(Studio.Atoms.size()))
            return;
        ss::Scene_Atom_Changes c;
        c.radius = static_cast<float>(r);
        in_context([&] { ss::Modify_Scene_Atom(n, c); });
    });
    from_table_ = new QRadioButton("From table", display);
    from_table_->setObjectName("1107");
    from_table_->setChecked(true);
    user_colour_ = new QRadioButton("User defined", display);
    user_colour_->setObjectName("1108");
    dl->addRow(from_table_, user_colour_);
    const char *names[] = {"1124", "1125", "1126", "1105"};
    const char *labels[] = {"Red", "Green", "Blue", "Transparency"};
    const char *label_names[] = {"1121", "1122", "1123", "1104"};
    for (std::size_t i = 0; i < 4; ++i) {
        atom_bars_[i] = trackbar(display, names[i], 100);
        atom_bars_[i]->setEnabled(false);
        auto *label = new QLabel(labels[i], display);
        label->setObjectName(label_names[i]);
        label->setEnabled(false);
        atom_bar_labels_[i] = label;
        dl->addRow(label, atom_bars_[i]);
        // One handler does for the four bars, since atom_colour_changed reads them together. They
        // start disabled because From table starts checked.
        connect(atom_bars_[i], &QSlider::valueChanged, this, [this] {
            if (!filling_)
                atom_colour_changed();
        });
    }
    connect(show_atom_, &QCheckBox::toggled, this, [this](bool on) {
        const int n = atom_list_->currentRow() + 1;
        if (filling_ || n < 1 || n > static_cast<int>(Studio.Atoms.size()))
            return;
        ss::Scene_Atom_Changes c;
        c.nodisplay = !on;
        in_context([&] { ss::Modify_Scene_Atom(n, c); });
    });
    // Only this radio needs a handler, as user_colour_ is its exclusive partner. Switching it on
    // asks for the table colour at once and refills the bars, which also sets whether they are
    // enabled. Switching it off merely enables them: nothing is sent to the atom until a bar is
    // moved.
    connect(from_table_, &QRadioButton::toggled, this, [this](bool on) {
        if (filling_)
            return;
        if (on) {
            const int n = atom_list_->currentRow() + 1;
            if (n >= 1 && n <= static_cast<int>(Studio.Atoms.size())) {
                ss::Scene_Atom_Changes c;
                c.from_table = true;
                in_context([&] { ss::Modify_Scene_Atom(n, c); });
            }
            show_selected_atom();
        } else {
            for (std::size_t i = 0; i < 4; ++i) {
                atom_bars_[i]->setEnabled(true);
                atom_bar_labels_[i]->setEnabled(true);
            }
        }
    });
    tabs->addTab(display, "Display");
    // Thermal parameters: shown, never filled.
    auto *thermal = new QWidget(tabs);
    thermal->setObjectName("113");
    auto *tl = new QFormLayout(thermal);
    auto *iso = new QRadioButton("Isotropic", thermal);
    iso->setObjectName("1086");
    auto *aniso = new QRadioButton("Anisotropic", thermal);
    aniso->setObjectName("1087");
    tl->addRow(iso, aniso);
    const char *u_names[] = {"U11", "U22", "U33", "U12", "U13", "U23"};
    for (int i = 0; i < 6; ++i) {
        auto *u = new QLineEdit(thermal);
        u->setObjectName(QString::number(1090 + 2 * i));
        tl->addRow(u_names[i], u);
    }
    for (QWidget *w : thermal->findChildren<QWidget *>())
        w->setEnabled(false);
    tabs->addTab(thermal, "Thermal par.");
    l->addWidget(tabs);
    auto *row = new QHBoxLayout();
    auto *insert = new QPushButton("Insert", atoms_);
    insert->setObjectName("1070");
    connect(insert, &QPushButton::clicked, this, [this] { push_button(107, 1070); });
    auto *remove = new QPushButton("Delete", atoms_);
    remove->setObjectName("1071");
    connect(remove, &QPushButton::clicked, this, [this] { push_button(107, 1071); });
    row->addWidget(insert);
    row->addWidget(remove);
    l->addLayout(row);
    dialog_buttons(atoms_, l, 0);
}

// In contrast to the atom dialog, the fields of a bond have no handlers: push_button gathers them
// when Insert is pressed. Choosing another row does act at once, but it only reads that bond set
// into the fields.
void Studio_Window::build_bond_dialog() {
    bonds_ = new QDialog(this);
    bonds_->setObjectName("112");
    bonds_->setWindowTitle("Bonds...");
    auto *l = new QVBoxLayout(bonds_);
    bond_list_ = new QListWidget(bonds_);
    bond_list_->setObjectName("1139");
    bond_list_->setStyleSheet("background-color: rgb(255, 193, 193)");
    connect(bond_list_, &QListWidget::currentRowChanged, this, [this] {
        if (!filling_)
            show_selected_bond();
    });
    l->addWidget(bond_list_);
    auto *tabs = new QTabWidget(bonds_);
    tabs->setObjectName("1141");
    auto *general = new QWidget(tabs);
    general->setObjectName("115");
    auto *gl = new QFormLayout(general);
    by_symbol_ = new QRadioButton("Symbol", general);
    by_symbol_->setObjectName("1144");
    by_symbol_->setChecked(true);
    by_label_ = new QRadioButton("Label", general);
    by_label_->setObjectName("1145");
    gl->addRow(by_symbol_, by_label_);
    bond_name1_ = new QLineEdit(general);
    bond_name1_->setObjectName("1168");
    bond_name1_->setMaxLength(10);
    bond_name2_ = new QLineEdit(general);
    bond_name2_->setObjectName("1169");
    bond_name2_->setMaxLength(10);
    auto *pair = new QGridLayout();
    pair->addWidget(new QLabel("Atom 1", general), 0, 0);
    pair->addWidget(new QLabel("Atom 2", general), 0, 2);
    pair->addWidget(bond_name1_, 1, 0);
    pair->addWidget(new QLabel("----", general), 1, 1);
    pair->addWidget(bond_name2_, 1, 2);
    gl->addRow(pair);
    auto spin = [](QWidget *parent, const char *name, double start) {
        auto *f = new QDoubleSpinBox(parent);
        f->setObjectName(name);
        f->setRange(0, 20);
        f->setDecimals(4);
        f->setValue(start);
        return f;
    };
    dmin_ = spin(general, "1149", 0);
    dmax_ = spin(general, "1150", 2);
    gl->addRow("Min distance", dmin_);
    gl->addRow("Max distance", dmax_);
    tabs->addTab(general, "General");
    auto *display = new QWidget(tabs);
    display->setObjectName("116");
    auto *dl = new QFormLayout(display);
    show_bond_ = new QCheckBox("Show bond", display);
    show_bond_->setObjectName("1154");
    show_bond_->setChecked(true);
    dl->addRow(show_bond_);
    bond_radius_ = new Spin_Field(display, 0.1, 0.3);
    bond_radius_->setObjectName("1156");
    bond_radius_->setRange(0, 1e6);
    bond_radius_->setDecimals(4);
    bond_radius_->setValue(1);
    dl->addRow("Radius", bond_radius_);
    from_atoms_ = new QRadioButton("From atoms", display);
    from_atoms_->setObjectName("1157");
    from_atoms_->setChecked(true);
    bond_colour_ = new QRadioButton("User defined", display);
    bond_colour_->setObjectName("1158");
    dl->addRow(from_atoms_, bond_colour_);
    // The colour is shown only: the page's fields act through Insert alone.
    const char *names[] = {"1163", "1164", "1165", "1166"};
    const char *labels[] = {"Red", "Green", "Blue", "Transparency"};
    for (std::size_t i = 0; i < 4; ++i) {
        bond_bars_[i] = trackbar(display, names[i], 100);
        auto *label = new QLabel(labels[i], display);
        bond_bar_labels_[i] = label;
        bond_bars_[i]->setEnabled(false);
        label->setEnabled(false);
        dl->addRow(label, bond_bars_[i]);
    }
    tabs->addTab(display, "Display");
    l->addWidget(tabs);
    auto *row = new QHBoxLayout();
    auto *insert = new QPushButton("Insert", bonds_);
    insert->setObjectName("1142");
    connect(insert, &QPushButton::clicked, this, [this] { push_button(112, 1142); });
    auto *remove = new QPushButton("Delete", bonds_);
    remove->setObjectName("1140");
    connect(remove, &QPushButton::clicked, this, [this] { push_button(112, 1140); });
    row->addWidget(insert);
    row->addWidget(remove);
    l->addLayout(row);
    dialog_buttons(bonds_, l, 0);
}

// Rebuilds the list from the scene. clear, addItem and setCurrentRow can each change the current
// row, and filling_ keeps those changes from reading bond sets while the list is half built. The
// one read that is wanted comes at the end, with the flag down.
void Studio_Window::refill_bonds() {
    filling_ = true;
    int count = 0;
    const std::vector<std::string> names = ss::Bond_Set_Names(count);
    bond_list_->clear();
    for (const std::string &n : names)
        bond_list_->addItem(QString::fromStdString(n));
    // The row is count - 2, but not below 0: a count of 4 gives row 2, and 0, 1 or 2 give row 0.
    // In an empty list nothing is selected and currentRow stays -1.
    bond_list_->setCurrentRow(std::max(0, count - 2));
    filling_ = false;
    show_selected_bond();
}

// Bond sets are numbered from 1, hence row + 1; an empty list asks for 0. The bars and their
// labels are enabled when the set has its own colour. filling_ is lowered on leaving, so this must
// not be called in the middle of another fill.
void Studio_Window::show_selected_bond() {
    const ss::Bond_Set_Fields b = ss::Get_Bond_Set(bond_list_->currentRow() + 1);
    filling_ = true;
    (b.is_conn ? by_symbol_ : by_label_)->setChecked(true);
    bond_name1_->setText(QString::fromStdString(b.name1).trimmed());
    bond_name2_->setText(QString::fromStdString(b.name2).trimmed());
    dmin_->setValue(b.dmin);
    dmax_->setValue(b.dmax);
    show_bond_->setChecked(!b.nodisplay);
    bond_radius_->setValue(b.radius);
    const auto bars = sdlg::Colour_Trackbars(b.colour);
    for (std::size_t i = 0; i < 4; ++i) {
        bond_bars_[i]->setValue(bars[i]);
        bond_bars_[i]->setEnabled(b.own_colour);
        bond_bar_labels_[i]->setEnabled(b.own_colour);
    }
    (b.own_colour ? bond_colour_ : from_atoms_)->setChecked(true);
    filling_ = false;
}

void Studio_Window::build_kvector_dialog() {
    kvectors_ = new QDialog(this);
    kvectors_->setObjectName("110");
    kvectors_->setWindowTitle("Magnetic phase...");
    auto *l = new QFormLayout(kvectors_);
    // The lattice is shown only; choosing another changes nothing.
    lattice_ = new QComboBox(kvectors_);
    lattice_->setObjectName("1110");
    for (const char *item : sdlg::Lattice_Items)
        lattice_->addItem(item);
    l->addRow("Lattice type :", lattice_);
    kvector_list_ = new QListWidget(kvectors_);
    kvector_list_->setObjectName("1113");
    kvector_list_->setFont(QFont("Monospace", 9));
    connect(kvector_list_, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto &k = Studio.Magnetic.Magnetic_KVectors;
        // Choosing a vector copies it into the three fields. Magnetic_KVectors may hold nothing,
        // so it is tested before use, and the row is checked against its size. refresh_kvectors
        // holds this handler back, so after Insert or Delete the fields keep what was typed.
        if (filling_ || !k || row < 0 || row >= static_cast<int>(k->size()))
            return;
        for (std::size_t i = 0; i < 3; ++i)
            k_fields_[i]->setValue((*k)[static_cast<std::size_t>(row)][i]);
    });
    l->addRow("Propagation vectors", kvector_list_);
    const char *names[] = {"1117", "1118", "1119"};
    const char *labels[] = {"kx :", "ky :", "kz :"};
    for (std::size_t i = 0; i < 3; ++i) {
        k_fields_[i] = new QDoubleSpinBox(kvectors_);
        k_fields_[i]->setObjectName(names[i]);
        k_fields_[i]->setRange(-10, 10);
        k_fields_[i]->setDecimals(4);
        l->addRow(labels[i], k_fields_[i]);
    }
    auto *insert = new QPushButton("Insert", kvectors_);
    insert->setObjectName("1120");
    connect(insert, &QPushButton::clicked, this, [this] { push_button(110, 1120); });
    auto *remove = new QPushButton("Delete", kvectors_);
    remove->setObjectName("1112");
    connect(remove, &QPushButton::clicked, this, [this] { push_button(110, 1112); });
    l->addRow(insert, remove);
    dialog_buttons(kvectors_, l, 0);
}

void Studio_Window::build_graphics_dialog() {
    graphics_ = new QDialog(this);
    graphics_->setObjectName("117");
    graphics_->setWindowTitle("Graphics...");
    auto *l = new QFormLayout(graphics_);
    // The shininess bar ends at 128 because OpenGL accepts 0 to 128 for GL_SHININESS.
    quality_ = trackbar(graphics_, "1171", 60);
    shininess_ = trackbar(graphics_, "1175", 128);
    l->addRow("Graphic quality", quality_);
    l->addRow("Shininess", shininess_);
    // Set_Graphic_Quality is run with the context current. Shininess and the specular colour are
    // plain numbers that render hands to OpenGL with the next frame, so for them a repaint is
    // enough.
    connect(quality_, &QSlider::valueChanged, this, [this](int v) {
        if (!filling_)
            in_context([v] { sr::Set_Graphic_Quality(v); });
    });
    connect(shininess_, &QSlider::valueChanged, this, [this](int v) {
        if (!filling_) {
            sr::View.Shininess = v;
            view_->update();
        }
    });
    const char *names[] = {"1181", "1182", "1183"};
    const char *labels[] = {"Specular color: red", "green", "blue"};
    for (std::size_t i = 0; i < 3; ++i) {
        specular_bars_[i] = trackbar(graphics_, names[i], 100);
        l->addRow(labels[i], specular_bars_[i]);
        connect(specular_bars_[i], &QSlider::valueChanged, this, [this, i](int v) {
            if (!filling_) {
                sr::View.Specular_Colour[i] = static_cast<float>(v) / 100.0f;
                view_->update();
            }
        });
    }
    dialog_buttons(graphics_, l, 0);
}

// Dialogs that are shown but act on nothing: the axes (106) and the magnetic operators (111).
void Studio_Window::build_axes_operator_dialogs() {
    axes_ = new QDialog(this);
    axes_->setObjectName("106");
    axes_->setWindowTitle("Axes...");
    auto *al = new QFormLayout(axes_);
    const char *names[] = {"1041", "1043", "1062"};
    const char *xyz[] = {"x", "y", "z"};
    for (std::size_t i = 0; i < 3; ++i) {
        auto *f = new QDoubleSpinBox(axes_);
        f->setObjectName(names[i]);
        f->setRange(-50, 50);
        f->setDecimals(2);
        f->setValue(-0.30);
        al->addRow(xyz[i], f);
    }
    auto *labels = new QCheckBox("Show labels", axes_);
    labels->setObjectName("1064");
    al->addRow(labels);
    auto *rgb = new QRadioButton("RGB", axes_);
    rgb->setObjectName("1066");
    rgb->setChecked(true);
    auto *single = new QRadioButton("Single", axes_);
    single->setObjectName("1067");
    al->addRow(rgb, single);
    auto *change = new QPushButton("Change", axes_);
    change->setObjectName("1068");
    al->addRow(change);
    dialog_buttons(axes_, al, 0);

    operators_ = new QDialog(this);
    operators_->setObjectName("111");
    operators_->setWindowTitle("Magnetic symmetry operators ...");
    auto *ol = new QVBoxLayout(operators_);
    auto group = [this, ol](const char *title, int list, int field, const char *label) {
        auto *g = new QGroupBox(title, operators_);
        auto *gl = new QFormLayout(g);
        auto *items = new QListWidget(g);
        items->setObjectName(QString::number(list));
        gl->addRow(items);
        auto *edit = new QLineEdit(g);
        edit->setObjectName(QString::number(field));
        gl->addRow(label, edit);
        auto *insert = new QPushButton("Insert", g);
        insert->setObjectName(QString::number(field + 1));
        auto *remove = new QPushButton("Delete", g);
        remove->setObjectName(QString::number(field + 2));
        gl->addRow(insert, remove);
        ol->addWidget(g);
    };
    group("SYMM", 1127, 1130, "SYMM :");
    group("MSYM", 1134, 1136, "MSYM :");
    dialog_buttons(operators_, ol, 0);
}

// A modal box on the stack: exec returns once it is closed, and the box is gone before the window
// that is its parent could delete it. The other dialogs are kept and shown again instead.
void Studio_Window::about() {
    QDialog box(this);
    box.setObjectName("108");
    box.setWindowTitle("About...");
    auto *l = new QVBoxLayout(&box);
    for (const char *line : {"KsStudio Ver-2.0", "Crystal and magnetic structure viewer",
                             "Part of the Kestrand suite"}) {
        auto *t = new QLabel(line, &box);
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
    }
    auto *b = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
    connect(b, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    l->addWidget(b);
    box.exec();
}

// The cell takes effect with OK, all six values at once, whereas the lamp and moment fields act on
// each change.
void Studio_Window::build_cell_lamp_moment_dialogs() {
    auto spin = [](QWidget *parent, const QString &name, double lo, double hi) {
        auto *f = new QDoubleSpinBox(parent);
        f->setObjectName(name);
        f->setRange(lo, hi);
        f->setDecimals(4);
        return f;
    };
    cell_ = new QDialog(this);
    cell_->setObjectName("105");
    cell_->setWindowTitle("Cell parameters...");
    auto *cl = new QFormLayout(cell_);
    const char *cell_labels[] = {"a", "b", "c", "\u03b1", "\u03b2", "\u03b3"};
    for (int i = 0; i < 6; ++i) {
        // Fields 0 to 2 hold the lengths and 3 to 5 the angles; refresh_dialogs and push_button
        // rely on that split.
        cell_fields_[static_cast<std::size_t>(i)] =
            spin(cell_, QString::number(1029 + 2 * i), 0, 1000);
        cl->addRow(cell_labels[i], cell_fields_[static_cast<std::size_t>(i)]);
    }
    dialog_buttons(cell_, cl, 105);

    lamp_ = new QDialog(this);
    lamp_->setObjectName("118");
    lamp_->setWindowTitle("Lamp...");
    auto *ll = new QFormLayout(lamp_);
    const char *xyz[] = {"X", "Y", "Z"};
    const char *rgb[] = {"Red", "Green", "Blue"};
    for (std::size_t i = 0; i < 3; ++i) {
        lamp_fields_[i] = spin(lamp_, QString::number(1189 + static_cast<int>(i)), -1000, 1000);
        ll->addRow(xyz[i], lamp_fields_[i]);
        connect(lamp_fields_[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
            if (!filling_) {
                sr::View.Lamp_Position[i] = static_cast<float>(v);
                view_->update();
            }
        });
    }
    const char *bar_names[] = {"1196", "1197", "1198"};
    for (std::size_t i = 0; i < 3; ++i) {
        lamp_bars_[i] = trackbar(lamp_, bar_names[i], 100);
        ll->addRow(rgb[i], lamp_bars_[i]);
        connect(lamp_bars_[i], &QSlider::valueChanged, this, [this, i](int v) {
            if (!filling_) {
                sr::View.Lamp_Colour[i] = static_cast<float>(v) / 100.0f;
                view_->update();
            }
        });
    }
    dialog_buttons(lamp_, ll, 118);

    moments_ = new QDialog(this);
    moments_->setObjectName("120");
    moments_->setWindowTitle("Magnetic moment...");
    auto *ml = new QFormLayout(moments_);
    const char *names[] = {"1202", "1203", "1207"};
    const char *labels[] = {"Arrow length", "Arrow width", "Moment radius"};
    for (std::size_t i = 0; i < 3; ++i) {
        moment_bars_[i] = trackbar(moments_, names[i], 100);
        ml->addRow(labels[i], moment_bars_[i]);
        connect(moment_bars_[i], &QSlider::valueChanged, this, [this, i](int v) {
            if (filling_)
                return;
            // i picks the setter, so the order of the names and labels above must match this chain
            // and the order in which refresh_dialogs fills the bars. These setters run with the
            // context current, unlike the lamp handlers, which store a number and ask for a
            // repaint.
            in_context([i, v] {
                if (i == 0)
                    sr::Set_Arrow_Length(v);
                else if (i == 1)
                    sr::Set_Arrow_Width(v);
                else
                    sr::Set_Moment_Radius(v);
            });
        });
    }
    dialog_buttons(moments_, ml, 0);
}

// Carries out a button of a dialog. The two numbers are joined as number * 10000 + button: dialog
// 107 with button 1070 gives 1071070, and OK of dialog 102 gives 1020001, so button numbers must
// stay below 10000. A pair without a case does nothing. Fields are read at the moment of the
// press.
void Studio_Window::push_button(int number, int button) {
    switch (number * 10000 + button) {
    case 1020001:
        enable_symmetry_fields();
        // The symbol is applied first and the fields are then filled from the scene, so they show
        // the group the scene holds rather than what was typed. The selected atom is read again as
        // well, which renews its multiplicity.
        in_context([this] {
            sdlg::Apply_Symmetry(symbol_->text().toStdString());
            fill_symmetry();
            show_selected_atom();
        });
        break;
    case 1030001:
        in_context([this] {
            ss::Set_Scene_Box(static_cast<float>(box_fields_[0]->value()),
                              static_cast<float>(box_fields_[1]->value()),
                              static_cast<float>(box_fields_[2]->value()),
                              static_cast<float>(box_fields_[3]->value()),
                              static_cast<float>(box_fields_[4]->value()),
                              static_cast<float>(box_fields_[5]->value()));
        });
        break;
    case 1071070:
    case 1071071: {
        const int row = atom_list_->currentRow();
        // The text of the row goes along with its number to Atom_Insert. Without a selection they
        // are an empty string and 0.
        const std::string item =
            row >= 0 ? atom_list_->item(row)->text().toStdString() : std::string();
        in_context([&] {
            if (button == 1070) {
                sdlg::Atom_Page p;
                p.label = atom_label_->text().toStdString();
                p.symbol = atom_symbol_->text().toStdString();
                for (std::size_t i = 0; i < 3; ++i)
                    p.position[i] = static_cast<float>(atom_xyz_[i]->value());
                p.radius = static_cast<float>(atom_radius_->value());
                p.shown = show_atom_->isChecked();
                p.from_table = from_table_->isChecked();
                sdlg::Atom_Insert(row + 1, item, p);
            } else {
                sdlg::Atom_Delete(row + 1);
            }
        });
        refill_atoms();
        break;
    }
    case 1121142:
    case 1121140: {
        const int row = bond_list_->currentRow();
        const std::string item =
            row >= 0 ? bond_list_->item(row)->text().toStdString() : std::string();
        in_context([&] {
            if (button == 1142) {
                sdlg::Bond_Page p;
                p.by_symbol = by_symbol_->isChecked();
                p.name1 = bond_name1_->text().toStdString();
                p.name2 = bond_name2_->text().toStdString();
                p.dmin = static_cast<float>(dmin_->value());
                p.dmax = static_cast<float>(dmax_->value());
                p.radius = static_cast<float>(bond_radius_->value());
                p.shown = show_bond_->isChecked();
                sdlg::Bond_Insert(item, p);
            } else {
                sdlg::Bond_Delete(row + 1);
            }
        });
        refill_bonds();
        break;
    }
    case 1050001: {
        Vec3 lengths{}, angles{};
        for (std::size_t i = 0; i < 3; ++i) {
            lengths[i] = static_cast<float>(cell_fields_[i]->value());
            angles[i] = static_cast<float>(cell_fields_[i + 3]->value());
        }
        in_context([&] { ss::Set_Scene_Cell(lengths, angles); });
        break;
    }
    case 1180001:
        for (std::size_t i = 0; i < 3; ++i)
            sr::View.Lamp_Position[i] = static_cast<float>(lamp_fields_[i]->value());
        view_->update();
        break;
    case 1101120:
    case 1101112: {
        const int row = kvector_list_->currentRow();
        const std::string item =
            row >= 0 ? kvector_list_->item(row)->text().toStdString() : std::string();
        if (button == 1120)
            sdlg::Kvector_Insert(row + 1, item,
                                 {static_cast<float>(k_fields_[0]->value()),
                                  static_cast<float>(k_fields_[1]->value()),
                                  static_cast<float>(k_fields_[2]->value())});
        else
            sdlg::Kvector_Delete(row + 1, item);
        refresh_kvectors();
        break;
    }
    default:
        break;
    }
}

// Must run after the window was shown, because makeCurrent needs an existing context, and before
// the first file is read: read_scene sets View_Matrix from that file, and a reset of the matrices
// afterwards would undo it.
void Studio_Window::init_view() {
    view_->makeCurrent();
    glDrawBuffer(GL_BACK);
    glReadBuffer(GL_BACK);
    sr::Reset_View_Matrices();
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    view_->doneCurrent();
}

// Draws one frame of width by height device pixels into the framebuffer that is bound: on_paint
// uses it for the window, export_graphics for its bitmap. The caller must have the context
// current. Both matrices are built up from the identity, so nothing of the frame before carries
// over.
void Studio_Window::render(int width, int height) {
    const auto &bg = Studio.Background_Colour;
    glClearColor(bg[0], bg[1], bg[2], bg[3]);
    // The view's own set-up, again for each frame: the widget's framebuffer may be new.
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_BLEND);
    glEnable(GL_NORMALIZE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const auto &v = sr::View;
    glMaterialfv(GL_FRONT, GL_SPECULAR, v.Specular_Colour.data());
    glMateriali(GL_FRONT, GL_SHININESS, v.Shininess);
    // The viewport is a square and the projection uses the same half width both ways, so the scene
    // is not stretched when the view is wider than high.
    const sr::Viewport port = sr::View_Port(width, height);
    glViewport(port.x, port.y, port.side, port.side);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The test of l further down is written so that a NaN stops there too, along with 0, for which
    // glOrtho would report an error.
    const double l = sr::Projection_Half_Width();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // glClear is not limited by the viewport, so the background also fills what lies outside the
    // square. It has to come before the early return, or an empty scene would leave the old
    // picture standing.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Before a scene exists the box is empty: the background alone.
    if (!(l > 0))
        return;
    glMatrixMode(GL_PROJECTION);
    // The depth range is ten times the half width to either side: with l = 5, what lies between
    // -50 and 50 is kept, so a long scene turned towards the viewer is not cut off early.
    glOrtho(-l, l, -l, l, -10 * l, 10 * l);
    glMatrixMode(GL_MODELVIEW);
    const GLfloat ambient[] = {0.05f, 0.05f, 0.05f, 1.0f};
    glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, v.Lamp_Colour.data());
    // OpenGL transforms a light's position by the modelview matrix in force at this call. Here
    // that is still the identity, so the lamp stays fixed to the viewer while the scene turns; set
    // after the rotation below, it would turn with the scene.
    glLightfv(GL_LIGHT0, GL_POSITION, v.Lamp_Position.data());
    const auto &c = Studio.Scene_Centre;
    // Together the calls give T(-c) T(c) M T(-c) = M T(-c), so a point p ends at M (p - c). With M
    // a rotation the scene turns about its own centre, and that centre lands at the origin, the
    // middle of the viewport.
    glTranslatef(-c[0], -c[1], -c[2]);
    glPushMatrix();
    glTranslatef(c[0], c[1], c[2]);
    glMultMatrixf(v.View_Matrix.data());
    glTranslatef(-c[0], -c[1], -c[2]);
    sr::Draw_Scene_Objects();
    glPopMatrix();
}

QImage Studio_Window::picture() {
    return view_->picture();
}

std::string Studio_Window::status_text() const {
    return status_->text().toStdString();
}

std::string Studio_Window::symmetry_text() const {
    return symbol_->text().toStdString();
}

// Notes the time and size that idle_pass compares with, so scene_file_ must be set before the
// call. If the time cannot be read it is left unset, which idle_pass takes as a change: the file
// is read again as soon as it can be queried.
void Studio_Window::remember_file_state() {
    std::error_code ec;
    read_time_ = fs::last_write_time(scene_file_, ec);
    if (ec)
        read_time_.reset();
    const auto size = fs::file_size(scene_file_, ec);
    read_size_ = ec ? 0 : size;
}

// Returns an empty string on success and the reason otherwise. With set_view the view takes the
// orientation found in the scene after the read; reload and the continuous reread pass false,
// which leaves View_Matrix as the user turned it.
std::string Studio_Window::read_scene(const std::string &file, bool set_view, bool retry) {
    std::string why;
    in_context([&] {
        std::array<float, 4> q = Studio.View_Quaternion;
        why = lkrn_viewer_file::Read_Studio_File(file, set_view ? &q : nullptr, retry);
        if (why.empty() && set_view)
            sr::View.View_Matrix = ss::Quaternion_To_Matrix(Studio.View_Quaternion);
    });
    // A failed read of another file leaves scene_file_ on the old one. A failed reread of the same
    // file is still remembered by time and size, so idle_pass does not try the same content ten
    // times a second but waits for the next change.
    if (why.empty() || file == scene_file_) {
        scene_file_ = file;
        remember_file_state();
    }
    return why;
}

// Wraps read_scene with messages. A read that succeeds but passed over some lines still counts as
// a success and returns true after a warning. The reason of a failure is worded to follow "it" in
// the message.
bool Studio_Window::read_or_say(const std::string &file, bool set_view) {
    const std::string why = read_scene(file, set_view, false);
    if (why.empty()) {
        // The scene is shown; what the file asked for and did not get is said, not left to be
        // noticed in the picture.
        const std::vector<std::string> &skipped = lkrn_viewer_file::Lines_Not_Read();
        if (!skipped.empty()) {
            // The list in the box is cut at ten: 13 skipped lines show ten and then "and 3 more
            // lines".
            constexpr std::size_t shown = 10;
            std::string text = " The file " + file +
                               " was read, but these lines do not read: they make no atom or"
                               " bond set, or give the default cell or box.";
            for (std::size_t i = 0; i < std::min(skipped.size(), shown); ++i)
                text += "\n " + skipped[i];
            if (skipped.size() > shown)
                text += "\n and " +
                        lkrn_runtime::int_text(static_cast<long long>(skipped.size() - shown)) +
                        " more lines";
            kit::Kit_Request r;
            r.kind = kit::Ask_Kind::Message_Box;
            r.title = "Open";
            r.text = text;
            r.icon = kit::Box_Icon::Exclamation;
            kit::kit_ask(r);
        }
        return true;
    }
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Message_Box;
    r.title = "Open";
    r.text = " Error reading the file " + file + ": it " + why;
    r.icon = kit::Box_Icon::Stop;
    kit::kit_ask(r);
    return false;
}

// Fills the dialogs from the scene and the view settings. filling_ is up during this part because
// setValue emits valueChanged, and the handlers would write rounded or cut field values back into
// the scene or apply a box that is only half filled.
void Studio_Window::refresh_dialogs() {
    filling_ = true;
    fill_symmetry();
    if (Studio.Scene_Box) {
        const ss::Scene_Box_Type &b = *Studio.Scene_Box;
        const float values[] = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
        for (int i = 0; i < 6; ++i)
            box_fields_[static_cast<std::size_t>(i)]->setValue(values[i]);
    }
    if (Studio.Scene_Cell)
        for (std::size_t i = 0; i < 3; ++i) {
            cell_fields_[i]->setValue(Studio.Scene_Cell->cell[i]);
            cell_fields_[i + 3]->setValue(Studio.Scene_Cell->angles[i]);
        }
    for (std::size_t i = 0; i < 3; ++i) {
        lamp_fields_[i]->setValue(sr::View.Lamp_Position[i]);
        // The cast cuts towards zero: a colour of 0.255 sets the bar to 25, which the handler
        // would store as 0.25 if it were not held back.
        lamp_bars_[i]->setValue(static_cast<int>(sr::View.Lamp_Colour[i] * 100));
    }
    // The bar shows what the shaft leaves of a length of 1: a shaft of 0.75 gives 25.
    moment_bars_[0]->setValue(static_cast<int>((1 - sr::Primitives.shaft_length) * 100));
    moment_bars_[1]->setValue(static_cast<int>(sr::Primitives.head_radius * 100));
    moment_bars_[2]->setValue(static_cast<int>(sr::Primitives.shaft_radius * 100));
    quality_->setValue(sr::Primitives.sphere_slices);
    shininess_->setValue(sr::View.Shininess);
    for (std::size_t i = 0; i < 3; ++i)
        specular_bars_[i]->setValue(static_cast<int>(sr::View.Specular_Colour[i] * 100));
    if (const auto item = sdlg::Lattice_Item())
        lattice_->setCurrentIndex(*item);
    filling_ = false;
    // The refills come after the flag is lowered because they raise and lower it themselves. It is
    // a plain bool and does not count, so calling one of them earlier would set the handlers loose
    // for the fields still to be filled.
    refill_atoms();
    refill_bonds();
    refresh_kvectors();
}

// Shows the scene's space group. It leaves filling_ alone, so it can be called with the flag up or
// down: the one handler it can set off, enable_symmetry_fields, only enables widgets.
void Studio_Window::fill_symmetry() {
    const sdlg::Symmetry_Fields f = sdlg::Fill_Symmetry();
    symbol_->setText(QString::fromStdString(f.symbol));
    hm_->setText(QString::fromStdString(f.hm));
    hall_->setText(QString::fromStdString(f.hall));
    system_->setText(QString::fromStdString(f.system));
    generators_->setRowCount(static_cast<int>(f.rows.size()));
    QStringList labels;
    for (std::size_t i = 0; i < f.rows.size(); ++i) {
        generators_->setItem(static_cast<int>(i), 0,
                             new QTableWidgetItem(QString::fromStdString(f.rows[i])));
        labels << QString::fromStdString(
            lkrn_runtime::write_fmt("(i3)", {static_cast<int>(i) + 1}));
    }
    generators_->setVerticalHeaderLabels(labels);
    if (Studio.Scene_Space_Group && Studio.Scene_Space_Group->Multiplicity != 0) {
        by_group_symbol_->setChecked(true);
        generators_->setEnabled(false);
    }
}

// The symbol or the generators, as the radios choose; the generators are never read.
void Studio_Window::enable_symmetry_fields() {
    const bool by_symbol = by_group_symbol_->isChecked();
    symbol_label_->setEnabled(by_symbol);
    symbol_->setEnabled(by_symbol);
    generator_box_->setEnabled(!by_symbol);
    generators_->setEnabled(!by_symbol);
}

// Works as refill_bonds does: the list is rebuilt silently and one atom is read at the end. A
// count of 5 selects row 3, and 2 or fewer select row 0. It is needed after atoms were added or
// removed, since the handlers derive the atom number from the row.
void Studio_Window::refill_atoms() {
    filling_ = true;
    int count = 0;
    const std::vector<std::string> names = ss::Atom_Names(count);
    atom_list_->clear();
    for (const std::string &n : names)
        atom_list_->addItem(QString::fromStdString(n));
    atom_list_->setCurrentRow(std::max(0, count - 2));
    filling_ = false;
    show_selected_atom();
}

// Reads the selected atom into the fields with the handlers held back. The radius field has two
// decimals, so a radius of 1.234 is shown as 1.23, and without filling_ merely selecting the atom
// would write the rounded value back. As no handler runs, this can also be called inside
// in_context, as push_button does.
void Studio_Window::show_selected_atom() {
    const int n = atom_list_->currentRow() + 1;
    const ss::Scene_Atom_Fields a = ss::Get_Scene_Atom(n);
    filling_ = true;
    atom_label_->setText(QString::fromStdString(a.label).trimmed());
    atom_symbol_->setText(QString::fromStdString(a.symbol).trimmed());
    for (std::size_t i = 0; i < 3; ++i)
        atom_xyz_[i]->setValue(a.position[i]);
    multiplicity_->setText(QString::number(a.count));
    atom_radius_->setValue(a.radius);
    show_atom_->setChecked(!a.nodisplay);
    const auto bars = sdlg::Colour_Trackbars(a.colour);
    for (std::size_t i = 0; i < 4; ++i) {
        atom_bars_[i]->setValue(bars[i]);
        atom_bars_[i]->setEnabled(!a.colour_from_table);
        atom_bar_labels_[i]->setEnabled(!a.colour_from_table);
    }
    (a.colour_from_table ? from_table_ : user_colour_)->setChecked(true);
    filling_ = false;
}

void Studio_Window::atom_colour_changed() {
    const int n = atom_list_->currentRow() + 1;
    if (n < 1 || n > static_cast<int>(Studio.Atoms.size()))
        return;
    ss::Scene_Atom_Changes c;
    // The four values are sent together, so moving one bar also sends the other three, which
    // show_selected_atom had filled from the atom's colour.
    c.colour = sdlg::Trackbar_Colour({atom_bars_[0]->value(), atom_bars_[1]->value(),
                                      atom_bars_[2]->value(), atom_bars_[3]->value()});
    in_context([&] { ss::Modify_Scene_Atom(n, c); });
}

void Studio_Window::refresh_kvectors() {
    filling_ = true;
    kvector_list_->clear();
    for (const std::string &item : sdlg::Kvector_Items())
        kvector_list_->addItem(QString::fromStdString(item));
    // Selects the last vector; in an empty list count() - 1 is -1, which means no row.
    kvector_list_->setCurrentRow(kvector_list_->count() - 1);
    filling_ = false;
}

void Studio_Window::show_file_status() {
    status_->setText(continuous_->isChecked() ? QString("READ CONTINUOUS")
                                              : QString::fromStdString(scene_file_));
}

// Called by the timer. Without READ CONTINUOUS it only renews the status line, which so follows
// scene_file_ soon after whatever changed it. Otherwise a file that differs from what
// remember_file_state noted is read again, with the orientation kept. A failure brings up no box,
// as one could otherwise appear for a file caught half written.
void Studio_Window::idle_pass() {
    if (!continuous_->isChecked()) {
        show_file_status();
        return;
    }
    status_->setText("READ CONTINUOUS");
    if (scene_file_.empty())
        return;
    std::error_code ec;
    const auto t = fs::last_write_time(scene_file_, ec);
    // A file that is missing for the moment, as while another program replaces it, is left for the
    // next pass, and the scene stays as it was.
    if (ec)
        return;
    const auto size = fs::file_size(scene_file_, ec);
    // The size is compared along with the time, so a rewrite within the resolution of the file
    // clock is still noticed when the length differs.
    if (ec || (read_time_ && *read_time_ == t && read_size_ == size))
        return;
    if (!read_scene(scene_file_, false, true).empty())
        return;
    // The limits in the fields are put over those the file has just given. refresh_dialogs must
    // not come before this: it would load the scene's new limits into the fields, and the ones the
    // user had set would be lost.
    in_context([&] {
        ss::Set_Scene_Box(static_cast<float>(box_fields_[0]->value()),
                          static_cast<float>(box_fields_[1]->value()),
                          static_cast<float>(box_fields_[2]->value()),
                          static_cast<float>(box_fields_[3]->value()),
                          static_cast<float>(box_fields_[4]->value()),
                          static_cast<float>(box_fields_[5]->value()));
    });
}

void Studio_Window::recentre() {
    sr::View.Pan_Offset = {0, 0};
    view_->update();
}

std::optional<std::array<float, 3>> Studio_Window::choose_colour() {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Colour;
    r.title = "Colour";
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.cancelled || a.colour < 0)
        return std::nullopt;
    // Red is in the lowest byte, then green, then blue: 33023 (0x80FF) splits into 255, 128 and 0,
    // which gives 0.99609375, 0.5 and 0.
    const int c = a.colour;
    return std::array<float, 3>{static_cast<float>(c & 255) * Colour_Step,
                                static_cast<float>((c >> 8) & 255) * Colour_Step,
                                static_cast<float>((c >> 16) & 255) * Colour_Step};
}

// The common entry for menus and tool bars; some pairs of numbers share a case, such as Cmd_Save
// and Cmd_Save_File. Settings that are plain data are changed directly and followed by update,
// while scene functions run through in_context, which asks for the repaint itself.
void Studio_Window::command(int id) {
    switch (id) {
    case Cmd_Open:
    case Cmd_Open_File:
        open_file();
        break;
    case Cmd_Reload:
        // Reload keeps the orientation on screen, hence the false, and refills the dialogs only
        // after a good read.
        if (!scene_file_.empty() && read_or_say(scene_file_, false))
            refresh_dialogs();
        break;
    case Cmd_Save:
    case Cmd_Save_File:
        save(scene_file_.empty());
        break;
    case Cmd_Save_As:
    case Cmd_Save_As_File:
        save(true);
        break;
    case Cmd_Close:
        close_scene();
        break;
    case Cmd_Export_Graphics:
        export_graphics();
        break;
    case Cmd_Exit:
        close();
        break;
    case Cmd_Symmetry:
        symmetry_->show();
        break;
    case Cmd_Box_Limits:
        box_->show();
        break;
    case Cmd_Atoms:
        atoms_->show();
        break;
    case Cmd_Bonds:
        bonds_->show();
        break;
    case Cmd_Kvectors:
        kvectors_->show();
        break;
    case Cmd_Magnetic_Operators:
        operators_->show();
        break;
    case Cmd_Axes:
        axes_->show();
        break;
    case Cmd_About:
        about();
        break;
    case Cmd_Graphics:
        graphics_->show();
        break;
    case Cmd_Cell:
        cell_->show();
        break;
    case Cmd_Lamp:
        lamp_->show();
        break;
    case Cmd_Moment_Settings:
        moments_->show();
        break;
    case Cmd_List_Moments:
        list_moments();
        break;
    case Cmd_Manual:
        help();
        break;
    case Cmd_Edit:
        edit_file();
        break;
    case Cmd_Background:
        if (const auto c = choose_colour()) {
            Studio.Background_Colour = {(*c)[0], (*c)[1], (*c)[2], 1.0f};
            view_->update();
        }
        break;
    case Cmd_Change_Cell_Colour:
        if (Studio.Scene_Cell)
            if (const auto c = choose_colour()) {
                Studio.Scene_Cell->colour = {(*c)[0], (*c)[1], (*c)[2], 1.0f};
                view_->update();
            }
        break;
    case Cmd_Hide_Cell:
    case Cmd_Single_Cell:
    case Cmd_Multiple_Cells:
        if (Studio.Scene_Cell) {
            Studio.Scene_Cell->nodisplay = id == Cmd_Hide_Cell;
            // Hiding leaves multiple as it was; the other two commands show the cell again and
            // then choose between one and several.
            if (id != Cmd_Hide_Cell)
                Studio.Scene_Cell->multiple = id == Cmd_Multiple_Cells;
        }
        view_->update();
        break;
    case Cmd_Hide_Axes:
    case Cmd_Display_Axes:
        if (Studio.Scene_Axes)
            Studio.Scene_Axes->hide = id == Cmd_Hide_Axes;
        view_->update();
        break;
    case Cmd_Hide_Atoms:
    case Cmd_Display_Atoms:
        in_context([&] { ss::Set_Atoms_Nodisplay(id == Cmd_Hide_Atoms); });
        // The command changes atoms without going through the dialog, so the Show atom box is read
        // again to match.
        show_selected_atom();
        break;
    case Cmd_Hide_H:
    case Cmd_Display_H:
        in_context([&] { ss::Set_H_Atoms_Nodisplay(id == Cmd_Hide_H); });
        show_selected_atom();
        break;
    case Cmd_Hide_Bonds:
    case Cmd_Display_Bonds:
        in_context([&] { ss::Set_Bonds_Nodisplay(id == Cmd_Hide_Bonds); });
        show_selected_bond();
        break;
    case Cmd_Hide_Moments:
    case Cmd_Display_Moments:
        in_context([&] { ss::Set_Moments_Nodisplay(id == Cmd_Hide_Moments); });
        break;
    default:
        break; // New, Polyhedra, Magnetic atoms and the rest do nothing
    }
}

void Studio_Window::open_file() {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Open_File;
    r.title = "Open KsStudio files";
    r.filter = "KsStudio Input File (*.kst or *.lkf))|*.kst;*.lkf|";
    r.initial = scene_file_;
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.cancelled || a.path.empty() || !read_or_say(a.path, true))
        return;
    refresh_dialogs();
    show_file_status();
}

// Writes the scene to scene_file_, asking for a name first if told to. A cancelled or empty answer
// leaves both the name and the file untouched. Save_Viewer_Scene reports a refusal through
// Studio.Save_Error and Save_Message, which is why the flag is looked at afterwards.
void Studio_Window::save(bool ask_name) {
    if (ask_name) {
        kit::Kit_Request r;
        r.kind = kit::Ask_Kind::Save_File;
        r.title = "Save KsStudio files";
        r.filter = "KsStudio Input File|*.kst;*.lkf|";
        r.initial = scene_file_;
        const kit::Kit_Answer a = kit::kit_ask(r);
        if (a.cancelled || a.path.empty())
            return;
        scene_file_ = a.path;
        show_file_status();
    }
    // The flag only ever goes up: a save after a refused one must not report it again.
    Studio.Save_Error = false;
    lkrn_viewer_file::Save_Viewer_Scene(scene_file_, Studio.View_Quaternion);
    if (Studio.Save_Error) {
        kit::Kit_Request r;
        r.kind = kit::Ask_Kind::Message_Box;
        r.title = "Save";
        r.text = Studio.Save_Message;
        r.icon = kit::Box_Icon::Stop;
        kit::kit_ask(r);
    }
}

void Studio_Window::close_scene() {
    if (scene_file_.empty())
        return;
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Message_Box;
    r.title = "Save";
    r.text = "Do you want to save the changes ?";
    r.buttons = kit::Box_Buttons::Yes_No;
    r.icon = kit::Box_Icon::Question;
    if (kit::kit_ask(r).button == 1)
        save(false);
    in_context([] {
        ss::Reset_Scene_Box();
        ss::Reset_Scene_Space_Group();
        ss::Clear_Scene_Atoms();
        ss::Clear_Bond_Sets();
        ss::Clear_Magnetic_Atoms();
    });
    editor_open_ = false;
    Studio.Edited_File.clear();
    refresh_dialogs();
}

void Studio_Window::export_graphics() {
    kit::Kit_Request r;
    r.kind = kit::Ask_Kind::Save_File;
    r.title = "Save as Bitmap";
    r.filter = "Bitmap file|*.bmp|";
    const kit::Kit_Answer a = kit::kit_ask(r);
    if (a.cancelled || a.path.empty())
        return;
    QImage image;
    view_->makeCurrent();
    {
        // The depth attachment is needed for the depth test; without it objects would cover each
        // other in the order they are drawn. The inner block ends the life of target before
        // doneCurrent, because its OpenGL objects have to be released while the context is
        // current. The size is fixed, whatever that of the window.
        QOpenGLFramebufferObject target(600, 480, QOpenGLFramebufferObject::CombinedDepthStencil);
        target.bind();
        // The frame is drawn into the bitmap before it is saved.
        render(600, 480);
        glFinish();
        image = target.toImage();
        target.release();
    }
    view_->doneCurrent();
    // RGB32 drops the alpha that blending leaves in the framebuffer. A null image and a failed
    // save end in the same message.
    if (image.isNull() ||
        !image.convertToFormat(QImage::Format_RGB32).save(QString::fromStdString(a.path), "BMP")) {
        kit::Kit_Request m;
        m.kind = kit::Ask_Kind::Message_Box;
        m.title = "Export Graphics";
        m.text = " Error writing the file " + a.path;
        m.icon = kit::Box_Icon::Stop;
        kit::kit_ask(m);
    }
    view_->update();
}

// Opens a free-standing window. It has no parent, and closing only hides it, since delete-on-close
// is not set. The pointers in texts_ therefore stay valid until the destructor deletes them, and
// each window opened stays in memory until then.
QPlainTextEdit *Studio_Window::text_window(const std::string &title, const QString &text,
                                           bool read_only) {
    auto *t = new QPlainTextEdit();
    t->setWindowTitle(QString::fromStdString(title));
    t->setReadOnly(read_only);
    t->setFont(QFont("Monospace", 9));
    t->setPlainText(text);
    t->resize(640, 480);
    t->show();
    texts_.push_back(t);
    return t;
}

void Studio_Window::list_moments() {
    namespace rt = lkrn_runtime;
    const int unit = rt::free_unit();
    // The name is relative, so the list is written to the current directory; if that fails, no
    // window opens.
    if (unit < 0 || rt::open_unit_replacing(unit, "temp.dat") != 0)
        return;
    lkrn_viewer_file::Show_Magnetic_Structure(unit);
    // The unit must be closed before the file is read back, and after a failed close the list may
    // be incomplete, so it is not shown.
    if (rt::close_unit(unit) != 0)
        return;
    if (const auto text = file_text("temp.dat"))
        text_window("Ks-Studio Magnetic list", QString::fromStdString(*text), true);
}

// One editor at a time: editor_open_ blocks a second until eventFilter has seen the first one
// close. The text window is made editable by the false, and its closing is watched from here on.
void Studio_Window::edit_file() {
    if (scene_file_.empty() || editor_open_)
        return;
    const auto text = file_text(scene_file_);
    if (!text)
        return;
    QPlainTextEdit *t =
        text_window("Edition of file: " + scene_file_, QString::fromStdString(*text), false);
    editor_open_ = true;
    editor_ = t;
    t->installEventFilter(this);
    // The editor's accelerator: Ctrl+S writes the text back, whole or not at all.
    auto *save = new QAction("Save", t);
    save->setShortcut(QKeySequence::Save);
    // Limits the shortcut to the editor's own window, so Ctrl+S pressed elsewhere does not write
    // the text.
    save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // A copy, so Ctrl+S keeps writing the file that was opened here even if scene_file_ has since
    // become another.
    const std::string file = scene_file_;
    connect(save, &QAction::triggered, t, [t, file] { save_text(file, t->toPlainText()); });
    t->addAction(save);
    std::error_code ec;
    // The canonical path brings different spellings of one file, such as run.kst and ./run.kst, to
    // the same form; if it cannot be worked out, the name as given serves.
    const fs::path canonical = fs::weakly_canonical(scene_file_, ec);
    Studio.Edited_File = ec ? scene_file_ : canonical.string();
}

// Does nothing, without a message, when KESTRAND is unset or empty or the page does not exist. The
// null test must come first, because getenv returns null for an unset variable.
void Studio_Window::help() {
    const char *suite = std::getenv("KESTRAND");
    if (!suite || !*suite)
        return;
    const fs::path page = fs::path(suite) / "Html" / "ksstudio.html";
    if (!fs::exists(page))
        return;
    kit::show_help_page(page.string());
}

bool Studio_Window::eventFilter(QObject *watched, QEvent *event) {
    // Closing the editor's window lets the file be saved, and edited again.
    if (watched == editor_ && event->type() == QEvent::Close) {
        editor_open_ = false;
        editor_ = nullptr;
        Studio.Edited_File.clear();
        // false lets the close go on; true would swallow the event and keep the window open.
        return false;
    }
    if (watched != view_)
        return QMainWindow::eventFilter(watched, event);
    // Logical pixels, the same unit as the event's position, in contrast to the device pixels that
    // render gets.
    const int w = view_->width(), h = view_->height();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *m = static_cast<QMouseEvent *>(event);
        const QPoint p = m->position().toPoint();
        in_context([&] { sr::Mouse_Press(p.x(), p.y(), w, h); });
        dragging_ = true;
        return true;
    }
    case QEvent::MouseMove:
        // A move counts only between a press and a release seen here, though it is consumed either
        // way. It changes the view without the context, so asking for a repaint is enough.
        if (dragging_) {
            const QPoint p = static_cast<QMouseEvent *>(event)->position().toPoint();
            sr::Mouse_Move(p.x(), p.y(), w, h);
            view_->update();
        }
        return true;
    case QEvent::MouseButtonRelease:
        dragging_ = false;
        in_context([] { sr::Mouse_Release(); });
        return true;
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// The text windows have no parent, so open ones would outlive this window and keep
// QApplication::exec running, which by default ends when the last window closes. They are closed
// here, which also lets eventFilter clear the editor's state, and deleted in the destructor. With
// the timer stopped no further pass reads the file.
void Studio_Window::closeEvent(QCloseEvent *event) {
    idle_.stop();
    for (QPlainTextEdit *t : texts_)
        t->close();
    event->accept();
}

int ks_studio_main(int argc, char **argv) {
    return kit::kit_main(argc, argv, [argc, argv] {
        kit::kit_start(argc, argv);
        std::vector<std::string> arguments(argv + 1, argv + argc);
        // "--screenshots FOLDER [FILE]": a picture of the window on the file, then the end.
        if (arguments.size() >= 2 && arguments[0] == "--screenshots") {
            // This and the scripted answers must come before the window is made: its constructor
            // shows the splash and may read a file, and a message box would otherwise wait for a
            // user who is not there.
            Splash_Milliseconds = 0;
            kit::script_kit([](const kit::Kit_Request &) { return kit::Kit_Answer{}; },
                            [](const kit::Kit_Request &) {});
            Studio_Window window(arguments.size() >= 3 ? Scene_File_Argument(arguments[2]) : "");
            window.view()->update();
            QApplication::processEvents();
            const int written = kit::save_window_pictures(arguments[1], "ks_studio");
            // The exit status is 0 if at least one picture was written and 1 if none was.
            return written > 0 ? 0 : 1;
        }
        Studio_Window window(arguments.empty() ? std::string() : Scene_File_Argument(arguments[0]));
        return QApplication::exec();
    });
}

} // namespace lkrn_ks_studio_window

// The viewer's main window: the view (dialog 101 with its OpenGL area 1001), menus and
// tool bars, the symmetry and box dialogs that the main window fills, the idle re-read of
// READ CONTINUOUS, and the program's entry.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui-kit/gl_view.h"
#include "tools/ks_studio/window/gl_drawing.h"

namespace lkrn_ks_studio_window {

// Menu and tool-bar commands.
enum Command : int {
    Cmd_New = 40002,
    Cmd_Open = 40003,
    Cmd_Save = 40004,
    Cmd_Save_As = 40005,
    Cmd_Close = 40006,
    Cmd_Exit = 40007,
    Cmd_About = 40009,
    Cmd_Kvectors = 40012,
    Cmd_Magnetic_Operators = 40019,
    Cmd_Axes = 40023,
    Cmd_Atoms = 40015,
    Cmd_Graphics = 40029,
    Cmd_Cell = 40021,
    Cmd_Bonds = 40016,
    Cmd_Lamp = 40026,
    Cmd_Moment_Settings = 40014,
    Cmd_Symmetry = 40013,
    Cmd_List_Moments = 40017,
    Cmd_Polyhedra = 40018,
    Cmd_Magnetic_Atoms = 40020,
    Cmd_Manual = 40024,
    Cmd_Box_Limits = 40025,
    Cmd_Export_Graphics = 40028,
    Cmd_Change_Cell_Colour = 40101,
    Cmd_Multiple_Cells = 40102,
    Cmd_Hide_Cell = 40103,
    Cmd_Single_Cell = 40104,
    Cmd_Display_Axes = 40105,
    Cmd_Hide_Atoms = 40106,
    Cmd_Hide_Axes = 40107,
    Cmd_Background = 40108,
    Cmd_Hide_Bonds = 40109,
    Cmd_Display_Atoms = 40110,
    Cmd_Hide_H = 40111,
    Cmd_Display_Bonds = 40112,
    Cmd_Display_Moments = 40113,
    Cmd_Hide_Moments = 40114,
    Cmd_New_File = 40115,
    Cmd_Display_H = 40116,
    Cmd_Open_File = 40117,
    Cmd_Reload = 40118,
    Cmd_Save_File = 40119,
    Cmd_Save_As_File = 40120,
    Cmd_Edit = 40121
};

// The name the command line gives: quotes blanked, left-adjusted, ".kst" added when the
// name holds neither ".KST" nor ".LKF" in any case.
std::string Scene_File_Argument(const std::string &argument);

// How long the splash stays, in milliseconds (tests set 0).
inline int Splash_Milliseconds = 2000;

class Studio_Window : public QMainWindow {
public:
    // Opens the window and reads the file when the name is not blank.
    explicit Studio_Window(const std::string &scene_file);
    ~Studio_Window() override;
    Studio_Window(const Studio_Window &) = delete;
    Studio_Window &operator=(const Studio_Window &) = delete;

    void command(int id);
    // Push button 1005: the view back to the centre.
    void recentre();
    // One idle pass of READ CONTINUOUS.
    void idle_pass();
    // Draws a frame of the view and returns it.
    QImage picture();

    lkrn_gui_kit::Gl_View *view() const { return view_; }
    const std::string &scene_file() const { return scene_file_; }
    std::string status_text() const;
    std::string symmetry_text() const;
    QCheckBox *read_continuous_box() const { return continuous_; }
    // Fields 1015 .. 1025 of the box dialog: xmin, xmax, ymin, ymax, zmin, zmax.
    QDoubleSpinBox *box_field(int i) const { return box_fields_[static_cast<std::size_t>(i)]; }
    // The dialogs by number (102 symmetry, 103 box, 105 cell, 106 axes, 107 atoms, 110
    // propagation vectors, 111 magnetic operators, 112 bonds, 117 graphics, 118 lamp, 120
    // moments), their fields by number as object names. The About box (108) is modal and
    // lives only while it is shown.
    QDialog *dialog(int number) const;
    // Push buttons of the dialogs: OK (1) of a dialog, Insert and Delete of the atom and
    // k-vector lists (1070, 1071, 1120, 1112).
    void push_button(int dialog, int button);
    // The child text windows opened so far (magnetic list, editor).
    const std::vector<QPlainTextEdit *> &text_windows() const { return texts_; }
    bool editor_open() const { return editor_open_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    lkrn_gui_kit::Gl_View *view_ = nullptr;
    std::unique_ptr<Gl_Drawing> drawing_;
    QLineEdit *status_ = nullptr;     // 1006
    QCheckBox *continuous_ = nullptr; // 1208
    QDialog *symmetry_ = nullptr;     // 102
    QLineEdit *symbol_ = nullptr;     // 1008
    QDialog *box_ = nullptr;          // 103
    std::array<QDoubleSpinBox *, 6> box_fields_{};
    QLineEdit *hm_ = nullptr, *hall_ = nullptr, *system_ = nullptr; // 1061, 1057, 1059
    QTableWidget *generators_ = nullptr;                            // 1012
    QWidget *symbol_label_ = nullptr, *generator_box_ = nullptr;    // 1007, 1011
    QRadioButton *by_group_symbol_ = nullptr;                       // 1009
    QDialog *atoms_ = nullptr;                                      // 107
    QListWidget *atom_list_ = nullptr;                              // 1069
    QCheckBox *show_atom_ = nullptr;                                // 1101
    QLineEdit *atom_label_ = nullptr, *atom_symbol_ = nullptr;      // 1080, 1081
    std::array<QDoubleSpinBox *, 3> atom_xyz_{};                    // 1082-1084
    QLineEdit *multiplicity_ = nullptr;                             // 1085
    QDoubleSpinBox *atom_radius_ = nullptr;                         // 1103
    QDialog *bonds_ = nullptr;                                      // 112
    QListWidget *bond_list_ = nullptr;                              // 1139
    QRadioButton *by_symbol_ = nullptr, *by_label_ = nullptr;       // 1144, 1145
    QLineEdit *bond_name1_ = nullptr, *bond_name2_ = nullptr;       // 1168, 1169
    QDoubleSpinBox *dmin_ = nullptr, *dmax_ = nullptr;              // 1149, 1150
    QCheckBox *show_bond_ = nullptr;                                // 1154
    QDoubleSpinBox *bond_radius_ = nullptr;                         // 1156
    QRadioButton *from_table_ = nullptr, *user_colour_ = nullptr;   // 1107, 1108
    std::array<QSlider *, 4> atom_bars_{};                          // 1124-1126, 1105
    std::array<QWidget *, 4> atom_bar_labels_{};                    // 1121-1123, 1104
    std::array<QSlider *, 4> bond_bars_{};                          // 1163-1166
    std::array<QWidget *, 4> bond_bar_labels_{};
    QRadioButton *from_atoms_ = nullptr, *bond_colour_ = nullptr; // 1157, 1158
    QDialog *kvectors_ = nullptr;                                 // 110
    QComboBox *lattice_ = nullptr;                                // 1110
    QDialog *axes_ = nullptr;                                     // 106
    QDialog *operators_ = nullptr;                                // 111
    QListWidget *kvector_list_ = nullptr;                         // 1113
    std::array<QDoubleSpinBox *, 3> k_fields_{};                  // 1117-1119
    QDialog *graphics_ = nullptr;                                 // 117
    QSlider *quality_ = nullptr, *shininess_ = nullptr;           // 1171, 1175
    std::array<QSlider *, 3> specular_bars_{};                    // 1181-1183
    QDialog *cell_ = nullptr;                                     // 105
    std::array<QDoubleSpinBox *, 6> cell_fields_{};               // 1029 .. 1039
    QDialog *lamp_ = nullptr;                                     // 118
    std::array<QDoubleSpinBox *, 3> lamp_fields_{};               // 1189-1191
    std::array<QSlider *, 3> lamp_bars_{};                        // 1196-1198
    QDialog *moments_ = nullptr;                                  // 120
    std::array<QSlider *, 3> moment_bars_{};                      // 1202, 1203, 1207
    bool filling_ = false;
    QTimer idle_;
    std::vector<QPlainTextEdit *> texts_;
    std::string scene_file_;
    bool editor_open_ = false;
    QPlainTextEdit *editor_ = nullptr;
    bool dragging_ = false;
    // What the last read saw of the file, so that an idle pass re-reads only a change.
    std::optional<std::filesystem::file_time_type> read_time_;
    std::uintmax_t read_size_ = 0;

    void build_menus();
    void build_view();
    void build_dialogs();
    void init_view();
    void render(int width, int height);
    // Runs a scene change with the view's context current, then redraws.
    template <class F> void in_context(F &&f);
    // Reads the file into the scene; after a read (or any try of the scene's own file) it is
    // the scene file. The result says why a file left the scene as it was, empty after a read.
    std::string read_scene(const std::string &file, bool set_view, bool retry);
    // The box of a file that did not read; false then.
    bool read_or_say(const std::string &file, bool set_view);
    void refresh_dialogs();
    void build_atom_dialog();
    void build_kvector_dialog();
    void build_bond_dialog();
    void refill_bonds();
    void show_selected_bond();
    void build_graphics_dialog();
    void build_cell_lamp_moment_dialogs();
    void build_axes_operator_dialogs();
    void dialog_buttons(QDialog *d, QLayout *l, int number);
    void about();
    void fill_symmetry();
    void enable_symmetry_fields();
    void refill_atoms();
    void show_selected_atom();
    void atom_colour_changed();
    void refresh_kvectors();
    void show_file_status();
    void open_file();
    void save(bool ask_name);
    void close_scene();
    void export_graphics();
    void list_moments();
    void edit_file();
    void help();
    std::optional<std::array<float, 3>> choose_colour();
    QPlainTextEdit *text_window(const std::string &title, const QString &text, bool read_only);
    void remember_file_state();
};

// The program: builds the application and the main window.
int ks_studio_main(int argc, char **argv);

} // namespace lkrn_ks_studio_window

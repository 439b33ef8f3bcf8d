// Symcalix's window: dialog 102, the event loop, and the actions of its buttons.
#include "tools/symcalix/window/symcalix_window.h"

#include "gui-kit/dialog_resources.h"
#include "gui-kit/form_shell.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "tools/symcalix/symcalix.h"

namespace lkrn_symcalix {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
using kit::Field_Kind;
using lkrn_text::trim_right;

namespace {

// The largest general multiplicity of a space group, so a full operator list fits the grid.
constexpr int Max_Grid_Rows = 192;

// Reads from the dialog currently selected, so WDialogSelect has to come first, as it does in
// Symmetry_Actions.
std::string get_text(int field) {
    std::string s;
    w::WDialogGetString(field, s);
    return s;
}

// The displays hold their text to Output_Text_Length, 65500, so the limit of 65535 here does not
// shorten it further.
void put_output() {
    const std::string_view t = trim_right(Symcalix.output_text);
    w::WDialogPutString(F_Output, t.substr(0, std::min<std::size_t>(t.size(), 65535)));
}

// Applies the setting of field 1043 to the group or the cell; a blank field is given the
// standard text.
template <class Apply> void apply_setting(Apply apply) {
    std::string field = get_text(F_Setting);
    // Since apply edits the string in place, this copy is the only way to tell whether the field
    // has to be written back.
    const std::string typed = field;
    apply(field);
    if (field != typed)
        w::WDialogPutString(F_Setting, field);
}

// Installed as Show_Box, so that the actions can report errors without knowing the window.
void show_box(Box_Kind kind, const std::string &text) {
    if (kind == Box_Kind::Error)
        lkrn_gui_messages::Error_Message(text);
    else
        lkrn_gui_messages::Info_Message(text);
}

} // namespace

// Describes the dialog as data: first the fields with their kinds and captions, then in the
// companion their limits, grid and layout. A new field needs its entry here and, if it is to stand
// in a layout row, its number there as well.
void Register_Symcalix_Dialog() {
    kit::Dialog_Resource d;
    d.number = Symcalix_Dialog;
    auto add = [&d](int id, Field_Kind k, std::string text = {}) {
        d.fields.push_back({id, k, std::move(text)});
    };
    add(1038, Field_Kind::Label, "Space Group Information");
    add(1007, Field_Kind::Label, "Space Group:");
    add(F_Symbol, Field_Kind::String);
    add(B_Go, Field_Kind::Push_Button, "Go!");
    add(1012, Field_Kind::Label, "(Hermman-Mauguin, Hall, IT Number)   Setting:");
    add(F_Setting, Field_Kind::String);
    add(F_Generators, Field_Kind::String);
    add(B_Generators, Field_Kind::Push_Button, "SG from Generators");
    add(1010, Field_Kind::Label, "General Information");
    add(1013, Field_Kind::Label, "Number of Sp.Group:");
    add(F_Number, Field_Kind::Integer);
    add(1014, Field_Kind::Label, "Hermann-Mauguin:");
    add(F_HM_Symbol, Field_Kind::String);
    add(1015, Field_Kind::Label, "Hall Symbol:");
    add(F_Hall_Symbol, Field_Kind::String);
    add(1035, Field_Kind::Label, "General Symbol:");
    add(F_General_Symbol, Field_Kind::String);
    add(1016, Field_Kind::Label, "Crystal System:");
    add(F_Crystal_System, Field_Kind::String);
    add(1017, Field_Kind::Label, "Laue class:");
    add(F_Laue_Class, Field_Kind::String);
    add(1018, Field_Kind::Label, "Point group:");
    add(F_Point_Group, Field_Kind::String);
    add(1019, Field_Kind::Label, "Bravais Lattice:");
    add(F_Lattice, Field_Kind::String);
    add(1021, Field_Kind::Label, "Reduced # of S.O.:");
    add(F_Reduced_Ops, Field_Kind::Integer);
    add(1020, Field_Kind::Label, "General multiplicity:");
    add(F_Multiplicity, Field_Kind::Integer);
    add(1022, Field_Kind::Label, "Centrosymmetry:");
    add(F_Centre, Field_Kind::String);
    add(1049, Field_Kind::Label, "Cell axes");
    add(F_Cell_Axes, Field_Kind::String);
    add(1050, Field_Kind::Label, "Cell angles");
    add(F_Cell_Angles, Field_Kind::String);
    add(1011, Field_Kind::Label, "Symmetry Operators");
    add(R_Full_List, Field_Kind::Radio, "Full List");
    add(R_Reduced_Set, Field_Kind::Radio, "Reduced set");
    add(R_No_Centring, Field_Kind::Radio, "No centring");
    add(G_Operators, Field_Kind::Grid);
    add(1003, Field_Kind::Label, "Calculations");
    add(B_Symbol_Operators, Field_Kind::Push_Button, "Symbol Operators");
    add(B_Metrics, Field_Kind::Push_Button, "Metrics Data");
    add(B_Wyckoff, Field_Kind::Push_Button, "Wyckoff positions");
    add(B_Extinctions, Field_Kind::Push_Button, "Systematic Extinctions");
    add(B_Orbit, Field_Kind::Push_Button, "Orbit of an Atom");
    add(1041, Field_Kind::Label, "(x, y, z)");
    add(F_Point, Field_Kind::String);
    add(1033, Field_Kind::Label, "Other Information");
    add(F_Output, Field_Kind::Text);
    auto &c = d.companion;
    // The lower limit 0 admits the zeros shown before a group is built. There are 230 space group
    // types, and 48 is the highest order of a crystallographic point group.
    c.ranges = {{F_Number, 0, 230}, {F_Reduced_Ops, 0, 48}, {F_Multiplicity, 0, 2147483647.0}};
    // The 90 characters of F_Point match what Show_Atom_Orbit reads from it.
    c.lengths = {{F_Symbol, 60}, {F_Setting, 90}, {F_Generators, 512}, {F_Point, 90}};
    // One text column of 50 characters, the width to which Show_Group_Information fits each
    // operator.
    c.grids = {{G_Operators, Max_Grid_Rows, {{Field_Kind::String, 50, "", ""}}, 4, {}}};
    // The displays line up their columns with blanks, which only works in a fixed-pitch font.
    c.fixed_pitch = {F_Output};
    c.default_button = B_Go;
    // Each inner list holds the fields that share a row, from top to bottom. The operator grid and
    // the output text are in none of them.
    c.rows = {{{1038}},
              {{1007, F_Symbol, B_Go}},
              {{1012, F_Setting}},
              {{F_Generators, B_Generators}},
              {{1010}},
              {{1013, F_Number, 1014, F_HM_Symbol}},
              {{1015, F_Hall_Symbol, 1035, F_General_Symbol}},
              {{1016, F_Crystal_System, 1017, F_Laue_Class}},
              {{1018, F_Point_Group, 1019, F_Lattice}},
              {{1021, F_Reduced_Ops, 1020, F_Multiplicity}},
              {{1022, F_Centre}},
              {{1049, F_Cell_Axes, 1050, F_Cell_Angles}},
              {{1011, R_Full_List, R_Reduced_Set, R_No_Centring}},
              {{1003, B_Symbol_Operators, B_Metrics, B_Wyckoff, B_Extinctions, B_Orbit}},
              {{1041, F_Point}},
              {{1033}}};
    kit::register_dialog(std::move(d));
}

// The dialog is registered first because the window refers to it by number only. The function
// passed to open_form_window gives the fields their first contents and makes the result fields
// read-only.
void Open_Symcalix_Window() {
    Register_Symcalix_Dialog();
    kit::Form_Window window;
    window.x = 20;
    window.y = 125;
    window.width = 1040;
    window.height = 860;
    window.title = "Symcalix";
    window.dialog = Symcalix_Dialog;
    kit::open_form_window(window, [] {
        // The standard setting, spaced out for reading. A field that is blanked later gets the
        // compact Standard_Setting instead.
        w::WDialogPutString(F_Setting, "a,b,c ;  0,0,0");
        // This prompt holds no numbers, so the orbit button reports an error until coordinates
        // replace it.
        w::WDialogPutString(F_Point, "Enter coordinates in this field");
        for (int f : {F_Number, F_Reduced_Ops, F_Multiplicity}) {
            w::WDialogPutInteger(f, 0);
            w::WDialogFieldState(f, w::ReadOnly);
        }
        for (int f : {F_HM_Symbol, F_Hall_Symbol, F_General_Symbol, F_Crystal_System, F_Laue_Class,
                      F_Point_Group, F_Lattice, F_Centre, F_Output})
            w::WDialogFieldState(f, w::ReadOnly);
        w::WDialogPutRadioButton(R_Full_List);
    });
    // Boxes asked for before this point are dropped; symcalix_main takes the function out again
    // when the loop ends.
    Show_Box = show_box;
}

// The radio button passed in only names its group; the number that comes back is that of the
// selected button. If it is none of the three, the result is No_List, which lists no operators.
int List_Option() {
    int which = 0;
    w::WDialogGetRadioButton(R_Full_List, which);
    switch (which) {
    case R_Full_List:
        return Full_List;
    case R_Reduced_Set:
        return Reduced_Set;
    case R_No_Centring:
        return No_Centring;
    default:
        return No_List;
    }
}

// Works from the stored group without building it again, so a change of list option can call it
// alone. It also replaces the output text, whichever display stood there.
void Put_Group_Information() {
    const Group_Fields f = Show_Group_Information(List_Option());
    w::WDialogSelect(Symcalix_Dialog);
    w::WDialogPutInteger(F_Number, f.number);
    w::WDialogPutString(F_HM_Symbol, f.hm_symbol);
    w::WDialogPutString(F_Hall_Symbol, f.hall_symbol);
    w::WDialogPutString(F_General_Symbol, f.general_symbol);
    w::WDialogPutString(F_Crystal_System, f.crystal_system);
    w::WDialogPutString(F_Laue_Class, f.laue_class);
    w::WDialogPutString(F_Point_Group, f.point_group);
    w::WDialogPutString(F_Lattice, f.lattice);
    w::WDialogPutInteger(F_Reduced_Ops, f.reduced_ops);
    w::WDialogPutInteger(F_Multiplicity, f.multiplicity);
    w::WDialogPutString(F_Centre, f.centre);
    const int rows = static_cast<int>(f.rows.size());
    // The row count is set before the cells are filled, so that rows 1 to f.rows.size() exist; it
    // is at least 6.
    w::WGridRows(G_Operators, rows);
    for (int i = 1; i <= rows; ++i) {
        const Operator_Row &r = f.rows[i - 1];
        w::WGridLabelRow(G_Operators, i, r.label);
        w::WGridPutCellString(G_Operators, 1, i, r.text);
        // The state is set for each row on every call, because a row that held an operator may be
        // padding for the next group, and the reverse.
        w::WGridStateCell(G_Operators, 1, i, r.editable ? w::Enabled : w::ReadOnly);
    }
    put_output();
}

// Each case reads its fields, stops early if they cannot be used, and otherwise runs one display
// and copies its text to the window. Stopping early leaves the earlier results on screen. The
// operator, Wyckoff, extinction and orbit buttons use the stored group and do not read the symbol
// field again.
void Symmetry_Actions(int button) {
    w::WDialogSelect(Symcalix_Dialog);
    switch (button) {
    case B_Go:
        if (!Group_From_Symbol(get_text(F_Symbol)))
            return;
        // Has to come after the group is built, because the setting acts on that group, and before
        // the information is shown.
        apply_setting(Apply_Group_Setting);
        Put_Group_Information();
        return;
    case B_Generators:
        Group_From_Generators(get_text(F_Generators));
        // Group_From_Generators returns nothing, so this member is the only sign of failure and is
        // tested before the group is used.
        if (Symcalix.generator_failure != 0)
            return;
        apply_setting(Apply_Group_Setting);
        Put_Group_Information();
        return;
    case B_Metrics:
        if (!Read_Cell(get_text(F_Cell_Axes), get_text(F_Cell_Angles)))
            return;
        apply_setting(Apply_Cell_Setting);
        Show_Cell_Metrics();
        put_output();
        return;
    case B_Symbol_Operators:
        Show_Symmetry_Operators(List_Option());
        put_output();
        return;
    case B_Wyckoff:
        Show_Wyckoff_Positions();
        put_output();
        return;
    case B_Extinctions:
        Show_Systematic_Extinctions();
        put_output();
        return;
    case B_Orbit:
        // On failure the output text has not changed, so there is nothing to copy.
        if (Show_Atom_Orbit(get_text(F_Point)))
            put_output();
        return;
    default:
        return;
    }
}

// Returns false for a close request alone; messages it does not handle return true like the
// handled ones.
bool Symcalix_Message(int itype, const w::Win_Message &message) {
    switch (itype) {
    case w::PushButton:
        Symmetry_Actions(message.value1);
        return true;
    case w::FieldChanged:
        // Winteracter passes the field left and the field entered. Equal numbers mean that the
        // field itself changed, so merely moving between the radio buttons does not rebuild the
        // list.
        if (message.value1 == message.value2 &&
            (message.value1 == R_Full_List || message.value1 == R_Reduced_Set ||
             message.value1 == R_No_Centring))
            Put_Group_Information();
        return true;
    case w::CloseRequest:
        return false;
    default:
        return true;
    }
}

int symcalix_main() {
    // Set before the window opens, so that every text a button builds uses the line ending of the
    // platform.
    Symcalix.line_break = w::IOsOpSystem() == w::OsWindows ? "\r\n" : "\n";
    Open_Symcalix_Window();
    Symcalix.generator_failure = 0;
    const int status = kit::run_form_window(Symcalix_Message);
    // The status is kept in a variable so that the box function can be removed before returning;
    // it should not outlast the window.
    Show_Box = nullptr;
    return status;
}

} // namespace lkrn_symcalix

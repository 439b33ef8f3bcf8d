/*
 * Builds the input dialog, moves values between its pages and the job's record, and runs the
 * message loop until OK or Cancel. Each page has one handler, which selects its own page and
 * branches on the first letter of the action; the Pages table ties dialog number, caption and
 * handler together. The loop stores the changed field in Changed_Field before it calls a handler
 * with "modify". On OK the title is read first, then the pages into input() and state() until one
 * of them raises state().Error; in that case the dialog stays open and the flag is cleared.
 */
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/symmetry_tables/sym_table.h"
#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_messages.h"
#include "tools/denscope/window/denscope_window.h"

namespace lkrn_denscope {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace tx = lkrn_text;
namespace st_ = lkrn_symmetry_tables;
using K = kit::Field_Kind;

namespace {

// The field a "modify" reacts to.
int Changed_Field = 0;

// Leading blanks and letter case don't matter, so " Write" gives w. An empty action gives a blank,
// which matches no branch of the handlers.
char action_letter(std::string_view action) {
    const std::string a(tx::trim_left(action));
    return a.empty() ? ' ' : tx::lower(a[0]);
}

// Asking for the error also resets it. The "read" branches call WInfoError(1) before their first
// field, to drop an error left from earlier, and test here afterwards, so one test covers the
// fields in between.
bool kit_failed() {
    return w::WInfoError(1) != 0;
}

void states(std::initializer_list<int> fields, int state) {
    for (int f : fields)
        w::WDialogFieldState(f, state);
}

bool radio_on(int field) {
    int which = 0;
    w::WDialogGetRadioButton(field, which);
    return which == field;
}

bool checked(int field) {
    int s = 0;
    w::WDialogGetCheckBox(field, s);
    return s != 0;
}

float get_real(int field) {
    float v = 0;
    w::WDialogGetReal(field, v);
    return v;
}

int get_int(int field) {
    int v = 0;
    w::WDialogGetInteger(field, v);
    return v;
}

std::string get_text(int field) {
    std::string s;
    w::WDialogGetString(field, s);
    return std::string(tx::trim(s));
}

bool fail(std::string_view message) {
    Error_Message(message);
    state().Error = true;
    return false;
}

// The position is the link: entry q goes with Columns[q] of the record, with the label names[q] in
// Register_Input_Dialog and with the q-th initial value. The numbers aren't ascending, so sorting
// them would mix up the columns: entry 5 is 1140 and belongs to SFo, entry 6 is 1131 and belongs
// to Ph.
constexpr std::array<int, 9> Column_Fields = {1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
constexpr std::array<int, 3> Limit_Fields = {1077, 1149, 1150};

struct Setting_Lists {
    std::vector<std::string> hm, hall;
};

// The Hermann-Mauguin (12 characters) and Hall (16) symbols of the settings, in table order.
const Setting_Lists &setting_lists() {
    static Setting_Lists l;
    // The lists outlive a call, while the "read" of Space_Group_Tab drops the table, so an empty
    // table is loaded again here. Callers can therefore index Spgr_Info right after this call.
    if (st_::Spgr_Info.empty())
        st_::set_spgr_info();
    // Positions in both lists equal positions in the table, so menu choice i stands for
    // Spgr_Info[i - 1]. The size is the test for a rebuild, which relies on a table of the same
    // length having the same contents.
    if (l.hm.size() != st_::Spgr_Info.size()) {
        l.hm.clear();
        l.hall.clear();
        for (const auto &s : st_::Spgr_Info) {
            l.hm.push_back(tx::fit(s.HM_Symbol, 12));
            l.hall.push_back(tx::fit(s.Hall_Symbol, 16));
        }
    }
    return l;
}

// Both lists choosing one setting (0: none).
void choose_setting(int i) {
    const Setting_Lists &l = setting_lists();
    const int n = static_cast<int>(l.hm.size());
    w::WDialogPutMenu(1017, l.hm, n, i);
    w::WDialogPutMenu(1018, l.hall, n, i);
}

void load_space_group_lists() {
    // The current choices are read before the menus are filled again, since WDialogPutMenu sets
    // the choice along with the list; otherwise a call of Space_Group_Tab would undo what the user
    // picked.
    int c17 = 0, c18 = 0;
    w::WDialogGetMenu(1017, c17);
    w::WDialogGetMenu(1018, c18);
    const Setting_Lists &l = setting_lists();
    const int n = static_cast<int>(l.hm.size());
    w::WDialogPutMenu(1017, l.hm, n, c17);
    w::WDialogPutMenu(1018, l.hall, n, c18);
}

// The index (1-based) of the first setting of a number; 0 when none.
int first_setting(int number) {
    // Several settings can share one number and the first in table order wins, so the others are
    // reached through the symbol lists and not by number.
    for (std::size_t i = 0; i < st_::Spgr_Info.size(); ++i)
        if (st_::Spgr_Info[i].IT_Num == number)
            return static_cast<int>(i) + 1;
    return 0;
}

void grid_rows(int n) {
    // The grid keeps at least three rows. With n = 1, rows 2 and 3 have an empty label and
    // read-only cells; with n = 5 there are five rows, all open to input.
    const int rows = std::max(n, 3);
    w::WGridRows(1007, rows);
    for (int r = 1; r <= rows; ++r) {
        w::WGridLabelRow(1007, r, r <= n ? "Atom " + lkrn_runtime::int_text(r) : "");
        for (int c = 1; c <= 6; ++c)
            w::WGridStateCell(1007, c, r, r <= n ? w::Enabled : w::ReadOnly);
    }
}

} // namespace

void Data_Files_Tab(std::string_view action) {
    w::WDialogSelect(102);
    Denscope_State &st = state();
    switch (action_letter(action)) {
    case 'i':
        for (int f : {1028, 1078, 1049})
            w::WDialogClearField(f);
        w::WDialogPutCheckBox(1063, 0);
        break;
    case 'w':
        w::WDialogPutString(1028, tx::trim(st.Code));
        w::WDialogPutCheckBox(1063, input().Binary_Wanted ? 1 : 0);
        w::WDialogPutString(1078, tx::trim(st.Working_Directory));
        w::WDialogPutString(1049, tx::trim(st.Output_File));
        break;
    case 'r':
        w::WInfoError(1);
        st.Code = get_text(1028);
        st.Working_Directory = get_text(1078);
        input().Binary_Wanted = checked(1063);
        st.Output_File = get_text(1049);
        // kit_failed stands first so that the kit's error is reset even when the code is empty.
        if (kit_failed() || st.Code.empty())
            fail("Some fields are undefined on Data File Dialog");
        break;
    case 'b': {
        // The chosen folder goes to the field alone. state() takes it over at the next "read", and
        // until then the Browse buttons start from the folder held there.
        std::string folder(tx::trim(st.Working_Directory));
        w::WSelectDir(64, folder, "Working Directory");
        if (w::WInfoDialog(w::ExitButtonCommon) == 1)
            w::WDialogPutString(1078, folder);
        break;
    }
    default:
        break;
    }
}

// There is no "modify" branch, and the loop in Input_Dialog skips page 103 for that action; adding
// a branch here means changing that test as well.
void Cell_Tab(std::string_view action) {
    w::WDialogSelect(103);
    Fourier_Input &in = input();
    constexpr std::array<int, 3> len = {1008, 1009, 1010}, ang = {1011, 1012, 1013};
    switch (action_letter(action)) {
    case 'i':
        for (int f : {1008, 1009, 1010, 1011, 1012, 1013})
            w::WDialogClearField(f);
        break;
    case 'w':
        for (std::size_t k = 0; k < 3; ++k) {
            w::WDialogPutReal(len[k], in.Cell_Length[k], "(f8.4)");
            w::WDialogPutReal(ang[k], in.Cell_Angle[k], "(f8.3)");
        }
        break;
    case 'r':
        w::WInfoError(1);
        for (std::size_t k = 0; k < 3; ++k) {
            in.Cell_Length[k] = get_real(len[k]);
            in.Cell_Angle[k] = get_real(ang[k]);
        }
        if (kit_failed())
            fail("Some fields are undefined on Cell parameters");
        break;
    default:
        break;
    }
}

void Space_Group_Tab(std::string_view action) {
    w::WDialogSelect(104);
    // This runs for every action, "init" included: it fills both menus and makes sure the settings
    // table is loaded before the branches index it.
    load_space_group_lists();
    Fourier_Input &in = input();
    switch (action_letter(action)) {
    case 'i':
        w::WDialogPutRadioButton(1021);
        states({1017, 1018}, w::Disabled);
        break;
    case 'w': {
        w::WDialogPutRadioButton(1022);
        states({1020, 1018}, w::Disabled);
        // The symbol in the record itself is turned to upper case. It is then brought to the same
        // 12 characters as the list entries, because find compares whole strings.
        in.Spg_Symbol = tx::upper(in.Spg_Symbol);
        const std::string want = tx::fit(in.Spg_Symbol, 12);
        const auto &hm = setting_lists().hm;
        // Counted from 1 like the menus. A symbol that isn't in the list gives size + 1, for
        // example 4 with three settings, and so fails the next test.
        const int found = static_cast<int>(std::find(hm.begin(), hm.end(), want) - hm.begin()) + 1;
        if (found <= static_cast<int>(hm.size())) {
            w::WDialogPutInteger(1020, st_::Spgr_Info[static_cast<std::size_t>(found - 1)].IT_Num);
            choose_setting(found);
        } else {
            Info_Message("Space Group undetermined");
        }
        break;
    }
    case 'm': {
        if (Changed_Field == 1021 || Changed_Field == 1022 || Changed_Field == 1023) {
            w::WDialogFieldState(1020, radio_on(1021) ? w::Enabled : w::Disabled);
            w::WDialogFieldState(1017, radio_on(1022) ? w::Enabled : w::Disabled);
            w::WDialogFieldState(1018, radio_on(1023) ? w::Enabled : w::Disabled);
        } else if (Changed_Field == 1020) {
            choose_setting(first_setting(get_int(1020)));
        } else if (Changed_Field == 1017 || Changed_Field == 1018) {
            // A choice in one symbol list moves the other list and the number to the same setting.
            // The "read" branch depends on this: it looks at list 1017 even when the Hall button
            // is set.
            int i = 0;
            w::WDialogGetMenu(Changed_Field, i);
            w::WDialogPutInteger(
                1020, i > 0 ? st_::Spgr_Info[static_cast<std::size_t>(i - 1)].IT_Num : 0);
            choose_setting(i);
        }
        break;
    }
    case 'r': {
        w::WInfoError(1);
        in.Spg_Symbol.clear();
        if (radio_on(1021)) {
            const int i = first_setting(get_int(1020));
            if (i > 0)
                in.Spg_Symbol =
                    std::string(st_::Spgr_Info[static_cast<std::size_t>(i - 1)].HM_Symbol);
        } else {
            int i = 0;
            w::WDialogGetMenu(1017, i);
            if (i > 0)
                in.Spg_Symbol =
                    std::string(st_::Spgr_Info[static_cast<std::size_t>(i - 1)].HM_Symbol);
        }
        // The symbol has been copied into the record by now, so the table can go; it must not be
        // dropped before the lookups above, which index it. The next call of this handler loads it
        // again.
        const bool bad = kit_failed() || tx::trim(in.Spg_Symbol).empty();
        st_::remove_spgr_info();
        if (bad)
            fail("The SpaceGroup Information is undefined");
        break;
    }
    default:
        break;
    }
}

void Fourier_Tab(std::string_view action) {
    w::WDialogSelect(106);
    Fourier_Input &in = input();
    // Fourier_Kind is the position in this list counted from 1, so "Fobs Patterson" is 4.
    // Reordering the texts would change the meaning of the values in the record.
    static const std::vector<std::string> kinds = {"Fobs Synthesis",     "Fcal Synthesis",
                                                   "(Fo-Fc) Difference", "Fobs Patterson",
                                                   "Fcal Patterson",     "A,B User defined"};
    switch (action_letter(action)) {
    case 'i':
        w::WDialogPutMenu(1016, kinds, 6, 1);
        w::WDialogPutRadioButton(1019);
        states({1025, 1026, 1027}, w::Disabled);
        break;
    case 'w':
        // The clamp keeps the choice inside the six entries: a record value of 0 shows the first
        // kind, 9 the last. The record keeps its own value until the next "read".
        w::WDialogPutMenu(1016, kinds, 6, std::clamp(in.Fourier_Kind, 1, 6));
        w::WDialogPutReal(1014, in.F000);
        w::WDialogPutReal(1015, in.Scale);
        // Grid[0] alone decides, 0 standing for an automatic grid. "read" keeps to this by zeroing
        // the grid first and filling it only when the user-defined button is set.
        if (in.Grid[0] == 0) {
            w::WDialogPutRadioButton(1019);
            states({1025, 1026, 1027}, w::Disabled);
        } else {
            w::WDialogPutRadioButton(1024);
            states({1025, 1026, 1027}, w::Enabled);
            w::WDialogPutInteger(1025, in.Grid[0]);
            w::WDialogPutInteger(1026, in.Grid[1]);
            w::WDialogPutInteger(1027, in.Grid[2]);
        }
        break;
    case 'm':
        states({1025, 1026, 1027}, radio_on(1024) ? w::Enabled : w::Disabled);
        break;
    case 'r': {
        w::WInfoError(1);
        in.Grid = {};
        int kind = 1;
        w::WDialogGetMenu(1016, kind);
        in.Fourier_Kind = kind;
        in.F000 = get_real(1014);
        in.Scale = get_real(1015);
        if (radio_on(1024))
            in.Grid = {get_int(1025), get_int(1026), get_int(1027)};
        if (kit_failed())
            fail("Some fields on Fourier FFT are undefined");
        break;
    }
    default:
        break;
    }
}

void Atoms_Tab(std::string_view action) {
    w::WDialogSelect(118);
    Fourier_Input &in = input();
    const auto grid_state = [](int s) { w::WDialogFieldState(1007, s); };
    switch (action_letter(action)) {
    case 'i':
        states({1006, 1271, 1268}, w::Disabled);
        break;
    case 'w':
        if (in.Atoms.Natoms <= 0) {
            w::WDialogPutRadioButton(1003);
            states({1006, 1271, 1268}, w::Disabled);
            grid_state(w::Disabled);
        } else if (!tx::trim(in.Atom_File).empty()) {
            states({1268}, w::Disabled);
            grid_state(w::Disabled);
            w::WDialogPutRadioButton(1004);
            w::WDialogPutString(1006, tx::trim(in.Atom_File));
        } else {
            states({1006, 1271}, w::Disabled);
            w::WDialogPutRadioButton(1005);
            w::WDialogPutInteger(1268, in.Atoms.Natoms);
            grid_state(w::Enabled);
            // The rows are made before the cells are filled; row r shows Atom[r - 1].
            grid_rows(in.Atoms.Natoms);
            for (int r = 1; r <= in.Atoms.Natoms; ++r) {
                const auto &a = in.Atoms.Atom[static_cast<std::size_t>(r - 1)];
                w::WGridPutCellString(1007, 1, r, a.Label);
                w::WGridPutCellReal(1007, 2, r, a.X[0], "(f8.4)");
                w::WGridPutCellReal(1007, 3, r, a.X[1], "(f8.4)");
                w::WGridPutCellReal(1007, 4, r, a.X[2], "(f8.4)");
                w::WGridPutCellReal(1007, 5, r, a.Occ, "(f8.4)");
                w::WGridPutCellReal(1007, 6, r, a.Biso, "(f8.4)");
            }
        }
        break;
    case 'm':
        // A new count resizes the grid at once. At 0 the grid is disabled and its rows are left
        // alone.
        if (Changed_Field == 1268) {
            const int n = get_int(1268);
            grid_state(n > 0 ? w::Enabled : w::Disabled);
            if (n > 0)
                grid_rows(n);
        } else if (radio_on(1003)) {
            states({1006, 1271, 1268}, w::Disabled);
            grid_state(w::Disabled);
        } else if (radio_on(1004)) {
            states({1006, 1271}, w::Enabled);
            states({1268}, w::Disabled);
            grid_state(w::Disabled);
        } else if (radio_on(1005)) {
            states({1006, 1271}, w::Disabled);
            states({1268}, w::Enabled);
            grid_state(get_int(1268) > 0 ? w::Enabled : w::Disabled);
        }
        break;
    case 'b': {
        std::string sep(tx::trim(state().Working_Directory));
        // Without a working directory the name stays empty; a separator on its own would point to
        // a root folder.
        std::string name = sep.empty() ? std::string() : sep + state().Separator;
        w::WSelectFile("Fourier Atoms File|*.atm|", w::LoadDialog, name, "Load Atoms File");
        if (w::WInfoDialog(w::ExitButtonCommon) == 1)
            w::WDialogPutString(1006, name);
        break;
    }
    case 'r': {
        w::WInfoError(1);
        if (radio_on(1004)) {
            in.Atom_File = get_text(1006);
            if (in.Atom_File.empty())
                fail("Some fields on Atoms informations are undefined");
        } else if (radio_on(1005)) {
            const int n = get_int(1268);
            if (n <= 0) {
                in.Atoms = {};
            } else {
                // The list is fitted to the count before the cells are read. Going from 2 to 5
                // atoms keeps the first two and initialises indices 2, 3 and 4; going from 5 to 2
                // cuts the list and the loop does nothing. Init_Atom is needed because the grid
                // supplies just Label, X, Occ and Biso, so whatever else a new atom holds has to
                // be set there.
                if (in.Atoms.Natoms != n) {
                    in.Atoms.Atom.resize(static_cast<std::size_t>(n));
                    for (int i = in.Atoms.Natoms; i < n; ++i)
                        lkrn_atoms::Init_Atom(in.Atoms.Atom[static_cast<std::size_t>(i)]);
                    in.Atoms.Natoms = n;
                }
                for (int r = 1; r <= n; ++r) {
                    auto &a = in.Atoms.Atom[static_cast<std::size_t>(r - 1)];
                    std::string label;
                    w::WGridGetCellString(1007, 1, r, label);
                    a.Label = std::string(tx::trim(label)).substr(0, 20);
                    float v = 0;
                    for (int c = 0; c < 3; ++c) {
                        w::WGridGetCellReal(1007, 2 + c, r, v);
                        a.X[static_cast<std::size_t>(c)] = v;
                    }
                    w::WGridGetCellReal(1007, 5, r, a.Occ);
                    w::WGridGetCellReal(1007, 6, r, a.Biso);
                }
            }
            if (kit_failed())
                fail("Some fields on Atoms informations are undefined");
        }
        break;
    }
    default:
        break;
    }
}

void Reflections_Tab(std::string_view action) {
    w::WDialogSelect(115);
    Fourier_Input &in = input();
    switch (action_letter(action)) {
    case 'i':
        // After "init" the columns and limits stay closed until a file has been chosen; the
        // "button" branch opens them.
        for (int f : Column_Fields)
            w::WDialogFieldState(f, w::Disabled);
        for (int f : Limit_Fields)
            w::WDialogFieldState(f, w::Disabled);
        break;
    case 'w':
        w::WDialogPutString(1050, tx::trim(in.Reflection_File));
        w::WDialogPutReal(1077, in.Smin, "(f8.3)");
        w::WDialogPutReal(1149, in.Smax, "(f8.3)");
        w::WDialogPutReal(1150, in.Sigma_Cut, "(f8.3)");
        for (std::size_t q = 0; q < Column_Fields.size(); ++q)
            w::WDialogPutInteger(Column_Fields[q], in.Columns[q]);
        break;
    case 'b': {
        std::string sep(tx::trim(state().Working_Directory));
        std::string name = sep.empty() ? std::string() : sep + state().Separator;
        w::WSelectFile("Fourier Reflections File|*.fou|", w::LoadDialog, name,
                       "Load Reflections File");
        if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
            w::WDialogPutString(1050, name);
            for (int f : Column_Fields)
                w::WDialogFieldState(f, w::Enabled);
            for (int f : Limit_Fields)
                w::WDialogFieldState(f, w::Enabled);
        }
        break;
    }
    case 'r':
        w::WInfoError(1);
        in.Reflection_File = get_text(1050);
        // Without a file the branch ends here, so the limits and columns in the record keep their
        // former values and the user gets one message for the page.
        if (in.Reflection_File.empty()) {
            fail("You need select a reflection file");
            break;
        }
        in.Smin = get_real(1077);
        in.Smax = get_real(1149);
        in.Sigma_Cut = get_real(1150);
        for (std::size_t q = 0; q < Column_Fields.size(); ++q)
            in.Columns[q] = get_int(Column_Fields[q]);
        if (kit_failed())
            fail("Some fields are undefined on Reflections Information");
        break;
    default:
        break;
    }
}

void Peaks_Tab(std::string_view action) {
    w::WDialogSelect(109);
    Fourier_Input &in = input();
    switch (action_letter(action)) {
    case 'i':
        w::WDialogFieldState(1030, w::Disabled);
        break;
    case 'w':
        // 0 means no search and another value is the number of peaks to look for, so the record
        // needs no separate flag.
        if (in.Peak_Search == 0) {
            w::WDialogPutCheckBox(1031, 0);
        } else {
            w::WDialogPutCheckBox(1031, 1);
            w::WDialogPutInteger(1030, in.Peak_Search);
            w::WDialogPutString(1123, std::string(tx::trim(state().Code)) + ".pks");
        }
        break;
    case 'm':
        if (Changed_Field == 1031) {
            const bool on = checked(1031);
            w::WDialogFieldState(1030, on ? w::Enabled : w::Disabled);
            w::WDialogPutString(1123, on ? "codefil.pks" : " ");
        }
        break;
    case 'r':
        w::WInfoError(1);
        in.Peak_Search = 0;
        if (checked(1031))
            in.Peak_Search = get_int(1030);
        if (kit_failed())
            fail("Some fields are undefined on Peaks Dialog");
        break;
    default:
        break;
    }
}

void List_Tab(std::string_view action) {
    w::WDialogSelect(105);
    Fourier_Input &in = input();
    switch (action_letter(action)) {
    case 'i':
        states({1119, 1122, 1126}, w::Disabled);
        break;
    case 'w':
        // List_Mode is the sum of two switches, 1 for the atom list and 2 for the geometric
        // calculations: 3 ticks both boxes, 2 the second alone.
        w::WDialogPutCheckBox(1064, in.List_Mode == 1 || in.List_Mode == 3);
        w::WDialogPutCheckBox(1118, in.List_Mode >= 2);
        if (in.List_Mode >= 2) {
            states({1119, 1122, 1126}, w::Enabled);
            w::WDialogPutReal(1119, in.Distances[0], "(f8.3)");
            w::WDialogPutReal(1122, in.Distances[1], "(f8.3)");
            w::WDialogPutReal(1126, in.Distances[2], "(f8.3)");
        } else {
            states({1119, 1122, 1126}, w::Disabled);
        }
        break;
    case 'm':
        if (Changed_Field == 1118)
            states({1119, 1122, 1126}, checked(1118) ? w::Enabled : w::Disabled);
        break;
    case 'r':
        w::WInfoError(1);
        // Both boxes ticked give 1 + 2 = 3. The distances are read when the second is ticked and
        // otherwise keep their values, so switching the calculations off doesn't lose them.
        in.List_Mode = (checked(1064) ? 1 : 0) + (checked(1118) ? 2 : 0);
        if (checked(1118))
            in.Distances = {get_real(1119), get_real(1122), get_real(1126)};
        if (kit_failed())
            fail("Some fields are undefined on List Information");
        break;
    default:
        break;
    }
}

namespace {

using Handler = void (*)(std::string_view);
struct Page {
    int dialog;
    const char *caption;
    Handler handler;
};
// The tabs are set up, and the pages filled and read, in this order, so it also decides which
// rejected page is reported first.
constexpr std::array<Page, 8> Pages = {{{102, "Data Files", Data_Files_Tab},
                                        {103, "Cell Parameters", Cell_Tab},
                                        {104, "Space Group", Space_Group_Tab},
                                        {106, "Fourier Calculations", Fourier_Tab},
                                        {118, "Atoms List", Atoms_Tab},
                                        {115, "Reflections", Reflections_Tab},
                                        {109, "Search Peaks", Peaks_Tab},
                                        {105, "Output Information", List_Tab}}};

void run_all(std::string_view action) {
    for (const Page &p : Pages)
        p.handler(action);
}

bool read_all() {
    for (const Page &p : Pages) {
        p.handler("read");
        // The flag has to be clear on entry, or the pass would stop at the first page even if its
        // values are good. Pages before the rejected one have already written theirs to the
        // record.
        if (state().Error)
            return false;
    }
    return true;
}

void page(int number, std::vector<kit::Field_Resource> fields, kit::Dialog_Companion c = {}) {
    kit::Dialog_Resource d;
    d.number = number;
    d.fields = std::move(fields);
    d.companion = std::move(c);
    kit::register_dialog(d);
}

} // namespace

// The field numbers are the ones the handlers use as literals, so a change has to be made in both
// places. Labels have number 0, as no handler refers to them.
void Register_Input_Dialog() {
    page(102, {{0, K::Label, "Codefile:"},
               {1028, K::String, ""},
               {0, K::Label, "Work Directory:"},
               {1078, K::String, ""},
               {1082, K::Push_Button, "Change..."},
               {0, K::Label, "Output file:"},
               {1049, K::String, ""},
               {1063, K::Check_Box, "Binary file"}});
    kit::Dialog_Companion cell;
    cell.ranges = {{1008, 0, 200}, {1009, 0, 200}, {1010, 0, 200},
                   {1011, 0, 150}, {1012, 0, 150}, {1013, 0, 150}};
    cell.formats = {{1008, "(f8.4)"}, {1009, "(f8.4)"}, {1010, "(f8.4)"},
                    {1011, "(f8.3)"}, {1012, "(f8.3)"}, {1013, "(f8.3)"}};
    page(103,
         {{0, K::Label, "a"},
          {1008, K::Real, ""},
          {0, K::Label, "b"},
          {1009, K::Real, ""},
          {0, K::Label, "c"},
          {1010, K::Real, ""},
          {0, K::Label, "alpha"},
          {1011, K::Real, ""},
          {0, K::Label, "beta"},
          {1012, K::Real, ""},
          {0, K::Label, "gamma"},
          {1013, K::Real, ""}},
         cell);
    kit::Dialog_Companion sg;
    // 230 is the number of space-group types in the International Tables; 0 leaves the group open.
    sg.ranges = {{1020, 0, 230}};
    page(104,
         {{1021, K::Radio, "Number on International Tables:"},
          {1022, K::Radio, "Hermann-Mauguin Symbol:"},
          {1023, K::Radio, "Hall Symbol:"},
          {1020, K::Spin, ""},
          {1017, K::Combo, ""},
          {1018, K::Combo, ""}},
         sg);
    kit::Dialog_Companion four;
    four.ranges = {{1025, 0, 1000}, {1026, 0, 1000}, {1027, 0, 1000}};
    page(106,
         {{1016, K::Combo, ""},
          {0, K::Label, "F000:"},
          {1014, K::Real, ""},
          {0, K::Label, "Scale:"},
          {1015, K::Real, ""},
          {0, K::Label, "Grid Dimensions"},
          {1019, K::Radio, "Automatic"},
          {1024, K::Radio, "User defined"},
          {0, K::Label, "Nx:"},
          {1025, K::Spin, ""},
          {0, K::Label, "Ny:"},
          {1026, K::Spin, ""},
          {0, K::Label, "Nz:"},
          {1027, K::Spin, ""}},
         four);
    kit::Dialog_Companion atoms;
    atoms.ranges = {{1268, 0, Max_Atoms}};
    // Max_Atoms bounds the count field as well as the grid, so a count the field accepts has its
    // row in the grid.
    atoms.grids = {{1007,
                    Max_Atoms,
                    {{K::String, 6, "Label", ""},
                     {K::Real, 8, "x/a", "(f8.4)"},
                     {K::Real, 8, "y/b", "(f8.4)"},
                     {K::Real, 8, "z/c", "(f8.4)"},
                     {K::Real, 8, "Occ", "(f8.4)"},
                     {K::Real, 8, "B", "(f8.4)"}},
                    8,
                    {}}};
    atoms.lengths = {{1006, 150}};
    page(118,
         {{1003, K::Radio, "Not using atoms"},
          {1004, K::Radio, "Atoms in a file"},
          {1005, K::Radio, "Atoms list"},
          {1006, K::String, ""},
          {1271, K::Push_Button, "Browse"},
          {0, K::Label, "Number of Atoms:"},
          {1268, K::Spin, ""},
          {1007, K::Grid, ""}},
         atoms);
    // Button 1271 has the same number on the atoms page, which is why Input_Dialog asks which page
    // is in front before it acts on it.
    std::vector<kit::Field_Resource> refl = {{0, K::Label, "Reflection file:"},
                                             {1050, K::String, ""},
                                             {1271, K::Push_Button, "Browse"},
                                             {0, K::Label, "Column Sort"}};
    constexpr std::array<const char *, 9> names = {"h",   "k",  "l", "Fo", "Fc",
                                                   "SFo", "Ph", "A", "B"};
    kit::Dialog_Companion rc;
    // Label and spin field are added in pairs so that a caption stands before its own field: q = 3
    // adds "Fo" and then 1134. The range has to include 0, the initial value of A and B.
    for (std::size_t q = 0; q < Column_Fields.size(); ++q) {
        refl.push_back({0, K::Label, names[q]});
        refl.push_back({Column_Fields[q], K::Spin, ""});
        rc.ranges.push_back({Column_Fields[q], 0, 10});
    }
    refl.push_back({0, K::Label, "Limits"});
    refl.push_back({0, K::Label, "S min:"});
    refl.push_back({1077, K::Real, ""});
    refl.push_back({0, K::Label, "S max:"});
    refl.push_back({1149, K::Real, ""});
    refl.push_back({0, K::Label, "Sigma:"});
    refl.push_back({1150, K::Real, ""});
    page(115, refl, rc);
    page(109, {{1031, K::Check_Box, "Active search procedure"},
               {0, K::Label, "Numer of peaks to found:"},
               {1030, K::Spin, ""},
               {0, K::Label, "Peaks File:"},
               {1123, K::String, ""}});
    page(105, {{1064, K::Check_Box, "List atoms on Unit cell"},
               {1118, K::Check_Box, "Geometric Calculations"},
               {1119, K::Real, ""},
               {1122, K::Real, ""},
               {1126, K::Real, ""}});

    kit::Dialog_Resource d;
    d.number = Input_Dialog_Number;
    d.caption = "Input Data";
    d.fields = {{0, K::Label, "Title"},
                {1147, K::String, ""},
                {1002, K::Tab, ""},
                {1, K::Push_Button, "OK"},
                {2, K::Push_Button, "Cancel"}};
    kit::Tab_Pages tabs;
    tabs.field = 1002;
    for (const Page &p : Pages) {
        tabs.pages.push_back(p.dialog);
        tabs.captions.push_back(p.caption);
    }
    d.companion.tabs = {tabs};
    d.companion.lengths = {{1147, 80}};
    kit::register_dialog(d);
}

namespace {

// The initial column values of the Reflections page.
void initial_columns() {
    w::WDialogSelect(115);
    // h to Ph start as columns 1 to 7, A and B as 0. The "write" of the Reflections page replaces
    // these with the record's values, so this has to run before run_all; "init" leaves them
    // standing.
    constexpr std::array<int, 9> initial = {1, 2, 3, 4, 5, 6, 7, 0, 0};
    for (std::size_t q = 0; q < Column_Fields.size(); ++q)
        w::WDialogPutInteger(Column_Fields[q], initial[q]);
}

int selected_page() {
    int p = 0;
    // WDialogGetTab works on the selected dialog and the handlers leave their own page selected,
    // so the frame dialog is selected first. Callers compare the result with the pages' dialog
    // numbers.
    w::WDialogSelect(Input_Dialog_Number);
    w::WDialogGetTab(1002, p);
    return p;
}

} // namespace

void Input_Dialog(int tab) {
    Denscope_State &st = state();
    // Tab 0 leaves Modified as it is, here and after OK, and gives the pages their initial state
    // in place of the record's values.
    if (tab != 0)
        st.Modified = false;
    const int shown = tab < 0 ? 0 : tab;
    Register_Input_Dialog();
    w::WDialogLoad(Input_Dialog_Number);
    initial_columns();
    if (tab != 0)
        run_all("write");
    else
        run_all("init");
    w::WDialogSelect(Input_Dialog_Number);
    if (shown > 0) {
        w::WDialogPutString(1147, tx::trim(input().Title));
        w::WDialogSetTab(1002, shown);
    }
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Switched on after the pages are filled, so that setting the fields doesn't come back as
    // changes by the user. Both ways out of the dialog switch it off again.
    w::WMessageEnable(w::FieldChanged, 1);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        w::WMessage(itype, m);
        // Messages of other windows are dropped, but a field change passes whatever its window,
        // because the field may lie on a page, which is a dialog of its own.
        if (m.win != Input_Dialog_Number && itype != w::FieldChanged)
            continue;
        if (itype == w::PushButton) {
            const int page_now = selected_page();
            if (m.value1 == 1082 && page_now == 102) {
                Data_Files_Tab("button");
            } else if (m.value1 == 1271) {
                if (page_now == 118)
                    Atoms_Tab("button");
                else if (page_now == 115)
                    Reflections_Tab("button");
            } else if (m.value1 == 2) {
                st.Cancel = true;
                w::WMessageEnable(w::FieldChanged, 0);
                w::WDialogUnload(Input_Dialog_Number);
                return;
            } else if (m.value1 == 1) {
                // The title is read while the frame dialog is selected, before read_all selects
                // the pages one after another. Trailing blanks are removed, leading ones stay.
                w::WDialogSelect(Input_Dialog_Number);
                std::string title;
                w::WDialogGetString(1147, title);
                input().Title = std::string(tx::trim_right(title));
                // The break leaves the message loop. After a rejected page the dialog stays open,
                // and Error is cleared because read_all would otherwise stop at the first page on
                // the next OK.
                if (read_all())
                    break;
                st.Error = false;
            }
        } else if (itype == w::FieldChanged) {
            // value2 counts when it is set, else value1: the pair 1021, 1022 gives 1022, and 1268,
            // 0 gives 1268.
            Changed_Field = m.value2 != 0 ? m.value2 : m.value1;
            const int page_now = selected_page();
            // Just the page in front is told of the change. The field may not be one of its own,
            // such as the title, so a handler has to compare Changed_Field or go by the state of
            // its buttons.
            for (const Page &p : Pages)
                if (p.dialog == page_now && page_now != 103)
                    p.handler("modify");
        }
    }
    if (tab != 0)
        st.Modified = true;
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Input_Dialog_Number);
}

} // namespace lkrn_denscope

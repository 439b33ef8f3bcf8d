// Dialog 102: the job shown in the form, taken back and checked, and the reactions to its
// fields.
#include <algorithm>
#include <array>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "tools/gsiftora/red_job.h"
#include "tools/gsiftora/window/gsiftora.h"

namespace lkrn_gsiftora {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;
using kit::Field_Kind;
using lkrn_text::trim;

namespace {

// The position in this list is the job's hkl_format, except that the menu counts from 1 and the
// job from 0: the first entry is format 0 and the last is 9. Moving or inserting an entry changes
// which format a stored number selects, and the count of 10 handed to WDialogPutMenu has to follow
// the list.
const std::vector<std::string> Format_Entries{
    "h, k, l, F^2, sigma(F^2) (Shelx Format, HKL_T=0)",
    "h, k, l, Int, Sigma (Free Format, HKL_T=1)",
    "Numor, h, k, l, Int, Sigma, Gamma, Nu, Phi, two lines (Normal beam, HKL_T=2)",
    "h, k, l, Int, Sigma, Code, 2Theta, Omega, Chi, Phi (Kestrand,HKL_T=3)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi, integer hkl (Four-circle, HKL_T=4)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi, real hkl (Four-circle, HKL_T=5)",
    "Numor, h, k, l, Int, Sigma, Theta, Omega, Chi, Phi (Second instrument, HKL_T=6)",
    "h, k, l, F^2, Sigma(F^2), Code, Lambda, 2Theta, Absorpt, Tbar (Laue, HKL_T=7)",
    "Flipping ratios (Polarised neutrons, HKL_T=8)",
    "Numor, h, k, l, F2, SF2, Gamma, Omega, Chi, Phi (Lifting counter, HKL_T=9)"};
// Here the job keeps the menu's own numbering, so "Type 2" is twin_type 2 with no shift.
const std::vector<std::string> Type_Entries{"Type 1", "Type 2", "Type 3"};

// Labels and inputs that are switched together with the Twin box. F_Twin itself is left out, since
// it must stay live for the twin to be turned on again.
constexpr int Twin_Fields[] = {1026,          1033,        1029,
                               1031,          1035,        1040,
                               1041,          F_Twin_Name, F_Diffractometer,
                               F_Twin_Type,   F_Twin_Spg,  F_Domains,
                               F_Domain_Grid, F_UB,        F_UB_Trf};

// The grid is in the list too, so enabling the twin fields also enables the grid; Put_Red_Fields
// therefore disables it again afterwards when there are no domains.
void twin_fields(int state) {
    for (int f : Twin_Fields)
        w::WDialogFieldState(f, state);
}

// Cuts to the length first and trims afterwards, so leading blanks count towards the limit. The
// cut is capped at the text's size, which lets a short or empty text through whole.
std::string get(int field, std::size_t length) {
    std::string s;
    w::WDialogGetString(field, s);
    return std::string(trim(std::string_view(s).substr(0, std::min(length, s.size()))));
}

// The numbers of a text, as getnum splits it; their count.
int split(const std::string &text, std::array<float, 30> &v) {
    std::array<int, 30> iv{};
    int n = 0;
    lkrn_string_utilities::getnum(text, v, iv, n);
    // The words getnum takes, each read to the nearest float as siftora reads it: a job saved
    // from the form then holds the digits typed.
    std::size_t at = 0;
    // Walks the blank-separated words in step with getnum's count. In "5.64 90" the first word
    // starts at 0 and ends at 4, the second starts at 5; no blank follows it, so find gives npos
    // and the min turns that into the text's end, 7.
    for (int i = 0; i < n; ++i) {
        const std::size_t b = text.find_first_not_of(' ', at);
        if (b == std::string::npos)
            break;
        at = std::min(text.find(' ', b), text.size());
        rt::read_number_field(std::string_view(text).substr(b, at - b),
                              v[static_cast<std::size_t>(i)]);
    }
    return n;
}

// Fills the matrix row by row, so the fourth number lands in m[1][0]. With a count other than nine
// it returns false before touching m, and the caller's old matrix survives.
bool matrix_of(const std::string &text, Matrix &m) {
    std::array<float, 30> v{};
    if (split(text, v) != 9)
        return false;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = v[3 * i + j];
    return true;
}

// A real field: the value and whether it held a number.
bool real_of(int field, float &value) {
    // The first call discards an error left by earlier window calls; without it the second call
    // could blame this field for something that happened before.
    w::WInfoError();
    w::WDialogGetReal(field, value);
    return w::WInfoError() == 0;
}

// Raised by Red_Lines_Of_Form while it reads the form, so that a half-typed field does not bring
// up a message box.
bool quiet_checks = false;

// The status is set even when the message is held back, because that is how Red_Lines_Of_Form
// learns that a check failed.
void fail(const std::string &message) {
    if (!quiet_checks)
        lkrn_gui_messages::Error_Message(message);
    Shell.status = 1;
}

// Brings the grid in line with n domains. The grid keeps at least three rows, so with n = 2 row 3
// is disabled and loses its label; from n = 3 upwards the second loop has nothing to do.
void label_domain_rows(int n) {
    for (int j = 1; j <= n; ++j) {
        w::WGridStateCell(F_Domain_Grid, 1, j, w::Enabled);
        w::WGridLabelRow(F_Domain_Grid, j, "Domain " + rt::int_text(j));
    }
    for (int j = n + 1; j <= 3; ++j) {
        w::WGridStateCell(F_Domain_Grid, 1, j, w::Disabled);
        w::WGridLabelRow(F_Domain_Grid, j, "");
    }
}

} // namespace

// Builds the two dialogs as data and hands them to the kit. The form has to be registered before
// the other functions here can select it by number.
void Register_Siftora_Dialogs() {
    kit::Dialog_Resource d;
    d.number = Form_Dialog;
    // Holds d by reference, so it can be used only until d is moved into register_dialog; the same
    // goes for c further down.
    auto add = [&d](int id, Field_Kind k, std::string text = {}) {
        d.fields.push_back({id, k, std::move(text)});
    };
    add(1003, Field_Kind::Label, "CodeFile");
    add(F_Code, Field_Kind::String);
    add(F_Powder, Field_Kind::Check_Box,
        "Create Output File for Powder Pattern Simulation in Kestrand");
    add(1001, Field_Kind::Label, "Title:");
    add(F_Title, Field_Kind::String);
    add(1005, Field_Kind::Label, "Cell Parameters:");
    add(F_Cell, Field_Kind::String);
    add(1007, Field_Kind::Label, "Space Group:");
    add(F_Space_Group, Field_Kind::String);
    add(1015, Field_Kind::Label, "Wavelength:");
    add(F_Wave, Field_Kind::Real);
    add(1010, Field_Kind::Label, "File:");
    add(F_Reflection_File, Field_Kind::String);
    add(F_Browse, Field_Kind::Push_Button, "Browse...");
    add(1013, Field_Kind::Label, "Format:");
    add(F_Format, Field_Kind::Combo);
    add(1018, Field_Kind::Label, "Transf. Matrix:");
    add(F_Transf, Field_Kind::String);
    add(F_Friedel, Field_Kind::Check_Box, "Friedel Law is satisfied");
    add(1044, Field_Kind::Label, "Scale Factor:");
    add(F_Scale, Field_Kind::Real);
    add(1020, Field_Kind::Label, "K-vector:");
    add(F_Kvec, Field_Kind::String);
    add(F_Domain, Field_Kind::Check_Box, "Average K-domains");
    add(F_Twin, Field_Kind::Check_Box, "Twin");
    add(1026, Field_Kind::Label, "Name:");
    add(F_Twin_Name, Field_Kind::String);
    add(1033, Field_Kind::Label, "Diffractometer:");
    add(F_Diffractometer, Field_Kind::String);
    add(1029, Field_Kind::Label, "Type:");
    add(F_Twin_Type, Field_Kind::Combo);
    add(1031, Field_Kind::Label, "Space Group:");
    add(F_Twin_Spg, Field_Kind::String);
    add(1035, Field_Kind::Label, "N. Domains:");
    add(F_Domains, Field_Kind::Spin, "0");
    add(F_Domain_Grid, Field_Kind::Grid);
    add(1040, Field_Kind::Label, "UB-Matrix:");
    add(F_UB, Field_Kind::String);
    add(1041, Field_Kind::Label, "UB-Matrix Transformation:");
    add(F_UB_Trf, Field_Kind::String);
    auto &c = d.companion;
    c.checks = {{F_Friedel, 1}};
    c.menus = {{F_Format, Format_Entries}, {F_Twin_Type, Type_Entries}};
    c.ranges = {{F_Domains, 0, Max_Domains}};
    // These limits repeat the lengths Check_Red_Fields passes to get for the same fields. If a
    // limit here grew alone, the extra characters could be typed but would be cut when the form is
    // read.
    c.lengths = {{F_Code, 40},
                 {F_Title, 80},
                 {F_Cell, 120},
                 {F_Space_Group, 60},
                 {F_Reflection_File, 256},
                 {F_Twin_Name, 80},
                 {F_Diffractometer, 20},
                 {F_Twin_Spg, 40}};
    c.formats = {{F_Wave, "(f12.5)"}, {F_Scale, "(g12.4)"}};
    c.grids = {{F_Domain_Grid, Max_Domains, {{Field_Kind::String, 60, "Matrix", ""}}, 10, {}}};
    c.rows = {{{1003, F_Code, F_Powder}},
              {{1001, F_Title}},
              {{1005, F_Cell, 1007, F_Space_Group}},
              {{1015, F_Wave, 1044, F_Scale, F_Friedel}},
              {{1010, F_Reflection_File, F_Browse}},
              {{1013, F_Format}},
              {{1018, F_Transf}},
              {{1020, F_Kvec, F_Domain}},
              {{F_Twin, 1026, F_Twin_Name, 1033, F_Diffractometer}},
              {{1029, F_Twin_Type, 1031, F_Twin_Spg, 1035, F_Domains}},
              {{1040, F_UB}},
              {{1041, F_UB_Trf}}};
    kit::register_dialog(std::move(d));

    kit::Dialog_Resource about;
    about.number = About_Dialog;
    about.caption = "About...";
    about.fields = {{1001, Field_Kind::Label, "GUI Siftora Program"},
                    {1046, Field_Kind::Label, "Authors:"},
                    {1048, Field_Kind::Label, "The developers of the Latkern suite"},
                    {1047, Field_Kind::Label, "Version: Feb-2007"},
                    {1, Field_Kind::Push_Button, "OK"}};
    kit::register_dialog(std::move(about));
}

// Copies Red_Data into the form, the reverse of Check_Red_Fields. Values whose "given" flag is off
// appear as an empty field, apart from wavelength and scale, which show 1.
void Put_Red_Fields() {
    const Red_Job &j = Red_Data;
    w::WDialogSelect(Form_Dialog);
    w::WDialogPutString(F_Code, trim(j.code));
    w::WDialogPutString(F_Title, trim(j.title));
    w::WDialogPutCheckBox(F_Powder, j.powder ? 1 : 0);
    // Lengths and angles are joined into one text of six numbers, the count Check_Red_Fields
    // insists on when it reads the field back.
    w::WDialogPutString(F_Cell, j.cell_given
                                    ? std::string(trim(Values_Text(j.cell_lengths, "f12.6") + "  " +
                                                       Values_Text(j.cell_angles, "f12.4")))
                                    : std::string());
    w::WDialogPutString(F_Space_Group, trim(j.space_group));
    const float wave = j.wave_given ? j.wavelength : 1.0f;
    w::WDialogPutString(F_Wave, trim(Values_Text({&wave, 1}, "f12.5")));
    w::WDialogPutString(F_Reflection_File, trim(j.reflection_file));
    w::WDialogPutMenu(F_Format, Format_Entries, 10, j.hkl_format + 1);
    w::WDialogPutString(F_Transf, j.transf_given ? Matrix_Text(j.transf, "f12.4") : "");
    w::WDialogPutCheckBox(F_Friedel, j.friedel ? 1 : 0);
    const float scale = j.scale_given ? j.scale : 1.0f;
    w::WDialogPutString(F_Scale, trim(Values_Text({&scale, 1}, "g12.4")));
    w::WDialogPutString(F_Kvec, j.k_given ? Values_Text(j.kvec, "f10.4") : "");
    // With domain set but no k-vector neither branch runs, and the box keeps the state it had.
    if (!j.domain)
        w::WDialogPutCheckBox(F_Domain, 0);
    else if (j.k_given)
        w::WDialogPutCheckBox(F_Domain, 1);
    // At least three rows are kept because label_domain_rows addresses rows up to 3 whatever the
    // number of domains.
    w::WGridRows(F_Domain_Grid, std::max(3, j.n_domains));
    // Without a twin the fields are only disabled: the function returns before writing to them, so
    // their earlier text stays on show.
    if (!j.twin) {
        w::WDialogPutCheckBox(F_Twin, 0);
        twin_fields(w::Disabled);
        return;
    }
    w::WDialogPutCheckBox(F_Twin, 1);
    twin_fields(w::Enabled);
    w::WDialogPutString(F_Twin_Name, trim(j.twin_name));
    w::WDialogPutString(F_Diffractometer, trim(j.diffractometer));
    w::WDialogPutMenu(F_Twin_Type, Type_Entries, 3, j.twin_type);
    w::WDialogPutString(F_Twin_Spg, j.twin_spg_given ? std::string(trim(j.twin_spg)) : "");
    w::WDialogPutString(F_UB, j.ub_given ? Matrix_Text(j.ub, "f10.4") : "");
    w::WDialogPutString(F_UB_Trf, j.twin_trf_given ? Matrix_Text(j.twin_trf, "f10.4") : "");
    w::WDialogPutInteger(F_Domains, j.n_domains);
    // Has to come after twin_fields, which has just enabled the grid along with the rest.
    if (j.n_domains == 0) {
        w::WDialogFieldState(F_Domain_Grid, w::Disabled);
        return;
    }
    w::WDialogFieldState(F_Domain_Grid, w::Enabled);
    for (int d = 1; d <= j.n_domains; ++d)
        w::WGridPutCellString(F_Domain_Grid, 1, d, Matrix_Text(j.domains[d - 1], "f10.4"));
    label_domain_rows(j.n_domains);
    // Runs after label_domain_rows, which left these spare rows disabled, and makes them read-only
    // instead. With one domain that is rows 2 and 3.
    for (int d = j.n_domains + 1; d <= 3; ++d)
        w::WGridStateCell(F_Domain_Grid, 1, d, w::ReadOnly);
}

// Reads the form into Red_Data field by field and stops at the first bad one through fail. Fields
// read before that point are already stored and later ones keep their old values, so a caller that
// needs the former job must save it first, as Red_Lines_Of_Form does.
void Check_Red_Fields() {
    Red_Job &j = Red_Data;
    w::WDialogSelect(Form_Dialog);
    j.code = get(F_Code, 40);
    j.title = get(F_Title, 80);
    int on = 0;
    w::WDialogGetCheckBox(F_Powder, on);
    j.powder = on != 0;
    std::array<float, 30> v{};
    if (split(get(F_Cell, 120), v) != 6) {
        j.cell_given = false;
        return fail("Bad Cell Parameters were introduced!");
    }
    j.cell_lengths = {v[0], v[1], v[2]};
    j.cell_angles = {v[3], v[4], v[5]};
    j.cell_given = true;
    j.space_group = get(F_Space_Group, 60);
    // A wavelength that cannot be read is not an error here; it just leaves wave_given false. The
    // scale factor is treated the same way.
    j.wave_given = real_of(F_Wave, j.wavelength);
    j.reflection_file = get(F_Reflection_File, 256);
    int choice = 0;
    w::WDialogGetMenu(F_Format, choice);
    // Back from the menu's 1 to 10 to the job's 0 to 9.
    j.hkl_format = choice - 1;
    const std::string transf = get(F_Transf, 132);
    // Cleared before the check, so an empty or a faulty matrix both leave the flag off; only the
    // faulty one stops the reading.
    j.transf_given = false;
    if (!transf.empty()) {
        if (!matrix_of(transf, j.transf))
            return fail("Incorrect Transformation Matrix!");
        j.transf_given = true;
    }
    w::WDialogGetCheckBox(F_Friedel, on);
    j.friedel = on != 0;
    j.scale_given = real_of(F_Scale, j.scale);
    const std::string k = get(F_Kvec, 120);
    if (k.empty()) {
        j.k_given = false;
    } else {
        if (split(k, v) != 3) {
            j.k_given = false;
            return fail("Incorrect Propagation Vector!");
        }
        j.kvec = {v[0], v[1], v[2]};
        j.k_given = true;
        // The box is read only when there is a valid vector; with an empty field j.domain stays as
        // it was.
        w::WDialogGetCheckBox(F_Domain, on);
        j.domain = on != 0;
    }
    w::WDialogGetCheckBox(F_Twin, on);
    if (on == 0) {
        j.twin = false;
        return;
    }
    j.twin_name = get(F_Twin_Name, 80);
    j.diffractometer = get(F_Diffractometer, 20);
    j.twin_spg = get(F_Twin_Spg, 40);
    j.twin_spg_given = !j.twin_spg.empty();
    w::WDialogGetMenu(F_Twin_Type, j.twin_type);
    w::WDialogGetInteger(F_Domains, j.n_domains);
    // The count indexes j.domains and the grid rows in the loop below, so it is held to 0 to
    // Max_Domains first.
    j.n_domains = std::clamp(j.n_domains, 0, Max_Domains);
    for (int d = 1; d <= j.n_domains; ++d) {
        std::string cell;
        w::WGridGetCellString(F_Domain_Grid, 1, d, cell);
        cell = std::string(trim(cell.substr(0, std::min<std::size_t>(120, cell.size()))));
        // An empty cell is accepted and stored as a zero matrix; a text that does not give nine
        // numbers ends the reading.
        if (cell.empty())
            j.domains[d - 1] = Matrix{};
        else if (!matrix_of(cell, j.domains[d - 1]))
            return fail("Bad TWIN Matrix parameters!");
    }
    // Empty text counts as success, with a zeroed matrix and given false. False is returned only
    // for text that is not nine numbers, after fail has reported it, so the caller just has to
    // leave.
    auto optional_matrix = [&](int field, Matrix &m, bool &given, const char *message) {
        given = false;
        const std::string t = get(field, 132);
        if (t.empty()) {
            m = Matrix{};
            return true;
        }
        if (!matrix_of(t, m)) {
            fail(message);
            return false;
        }
        given = true;
        return true;
    };
    if (!optional_matrix(F_UB, j.ub, j.ub_given, "Bad UB Matrix parameters!"))
        return;
    if (!optional_matrix(F_UB_Trf, j.twin_trf, j.twin_trf_given, "Bad UB-Tranf Vector parameters!"))
        return;
    // Set last, once the twin's fields have passed; a failure above leaves the flag as it was.
    j.twin = true;
}

// Takes the field left and the field entered. Leaving the k-vector is handled for either case,
// whereas the switch runs only when both are the same field, that is, when a value changed in
// place.
void Red_Field_Changed(int left, int entered) {
    Red_Job &j = Red_Data;
    w::WDialogSelect(Form_Dialog);
    // k_given is refreshed here because the F_Domain case relies on it before Check_Red_Fields has
    // run.
    if (left == F_Kvec) {
        std::array<float, 30> v{};
        j.k_given = split(get(F_Kvec, 120), v) == 3;
    }
    w::WMenuSetState(Cmd_Save, w::ItemEnabled, 1);
    w::WMenuSetState(Cmd_Run, w::ItemEnabled, 1);
    if (left != entered)
        return;
    int on = 0;
    switch (left) {
    case F_Domain:
        w::WDialogGetCheckBox(F_Domain, on);
        // Averaging over K-domains needs a vector, so the tick is taken back when there is none.
        if (on != 0 && !j.k_given)
            w::WDialogPutCheckBox(F_Domain, 0);
        break;
    case F_Twin:
        w::WDialogGetCheckBox(F_Twin, on);
        if (on == 0) {
            twin_fields(w::Disabled);
        } else {
            twin_fields(w::Enabled);
            // Enabling the grid as a whole says nothing about single rows, so they are set again
            // from the stored count.
            label_domain_rows(j.n_domains);
        }
        break;
    case F_Domains: {
        int m = 0;
        w::WDialogGetInteger(F_Domains, m);
        const int n = j.n_domains;
        // n is the count before the change and m the new one. From 4 to 3 the grid is shortened to
        // 3 rows; from 3 to 2 it keeps its three rows, and row 3 is emptied, disabled and
        // unlabelled.
        if (m < n) {
            if (m >= 3) {
                w::WGridRows(F_Domain_Grid, m);
            } else {
                w::WGridPutCellString(F_Domain_Grid, 1, n, "");
                w::WGridStateCell(F_Domain_Grid, 1, n, w::Disabled);
                w::WGridLabelRow(F_Domain_Grid, n, "");
            }
        } else if (m > n || (m == n && m > 0)) {
            // Rows 1 to 3 already exist and need only enabling, while a fourth domain needs the
            // grid lengthened before its row can be labelled.
            if (m <= 3)
                w::WGridStateCell(F_Domain_Grid, 1, m, w::Enabled);
            else
                w::WGridRows(F_Domain_Grid, m);
            w::WGridLabelRow(F_Domain_Grid, m, "Domain " + rt::int_text(m));
        }
        // Remembered so that the next change has a count to compare with. The matrices themselves
        // are not read until Check_Red_Fields.
        j.n_domains = m;
        break;
    }
    default:
        break;
    }
}

// Gives the job's lines as the form stands now, leaving Red_Data and the status as they were.
// Check_Red_Fields writes straight into Red_Data, hence the copy taken first.
bool Red_Lines_Of_Form(std::vector<std::string> &lines) {
    const Red_Job kept = Red_Data;
    const int status = Shell.status;
    quiet_checks = true;
    Check_Red_Fields();
    quiet_checks = false;
    const bool read = Shell.status == 0;
    // The lines must be made before the kept job is put back. After a failed check they mix the
    // fields read so far with the former values of the rest.
    lines = Red_File_Lines(Red_Data);
    Red_Data = kept;
    Shell.status = status;
    return read;
}

} // namespace lkrn_gsiftora

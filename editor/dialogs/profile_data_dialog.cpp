/*
 * Edits one pattern's data file, format, job, wavelengths, peak shape and range in a dialog with
 * three tab pages. Opening records the pattern, looks for a default extension and fills the pages;
 * field-change messages then keep dependent fields in step. OK collects the pages into a
 * Profile_Data and hands it to the model, while Cancel writes nothing. Each page is a dialog of
 * its own and must be selected before its fields are touched. The state sits in file-level
 * variables, so one such dialog can be open at a time.
 */
#include "editor/dialogs/profile_data_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/profile_data.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_globals.h"
#include "gui-kit/dialog_resources.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/scattering_tables/scattering_tables.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
using kit::Field_Kind;

// The order carries meaning: the place in the list, counted from 1, is the model's format number.
// Format 3 ticks radio 1102, and a ticked 1142 is stored as 4. Reordering the entries would change
// what is stored.
constexpr std::array<int, 16> Format_Radios = {1145, 1100, 1102, 1142, 1149, 1146, 1101, 1143,
                                               1144, 1148, 1152, 1151, 1147, 1170, 1171, 1150};
// Follows the same rule as the formats: Pd_Xray is job 1 and Pd_Calc_Tof is job 6.
constexpr std::array<int, 6> Job_Radios = {Pd_Xray,      Pd_Neutron,      Pd_Neutron_Tof,
                                           Pd_Calc_Xray, Pd_Calc_Neutron, Pd_Calc_Tof};
// Gives 1 for 2Theta, 2 for T.O.F. and 3 for energy; fill tests for these numbers directly, so the
// two must agree.
constexpr std::array<int, 3> Variable_Radios = {Pd_Two_Theta, Pd_Tof, Pd_Energy};
// Menu entry of "Numerical profile", counted from 1; it has to move along with the shape menu in
// register_dialogs.
constexpr int Numerical_Profile = 5;
constexpr int Wavelength_Fields[] = {Pd_Lambda1, Pd_Lambda2, Pd_Ratio, Pd_Anode};
// Fields that share one permitted range, which depends on the scattering variable.
constexpr int Range_Fields[] = {Pd_Min, Pd_Max, Pd_Step, Pd_Wdt, Pd_Psd};

// Set on opening, before anything is loaded, and used as the index into the pattern tables.
int pattern = 0;
// Extension of the first data file found under the run's name, or empty when there is none.
std::string default_extension;

// What the fill left in the choices whose model value has none (0 where it has one): OK keeps
// such a value unless another choice is made.
struct Unshown_Choices {
    // The first three hold radio ids and shape holds a menu entry, in each case as read back from
    // the control and not as a model number.
    int format = 0, job = 0, variable = 0, shape = 0;
};
Unshown_Choices unshown;

// Turns a radio id back into the model's number, the reverse of indexing the table with number -
// 1. An id that is not listed gives 0, the same value the model uses for no choice.
template <std::size_t N> int position(const std::array<int, N> &values, int value) {
    const auto *at = std::find(values.begin(), values.end(), value);
    return at == values.end() ? 0 : static_cast<int>(at - values.begin()) + 1;
}

// Describes the three pages first and then the dialog whose tab control joins them by number.
void register_dialogs() {
    kit::Dialog_Resource file;
    file.number = Pd_File_Page;
    file.caption = "Data File / Format";
    file.fields = {{1057, Field_Kind::Label, "Data File:"},
                   {Pd_File, Field_Kind::String, ""},
                   {Pd_Browse, Field_Kind::Push_Button, "Browse..."},
                   {1128, Field_Kind::Label, "Format"},
                   {1145, Field_Kind::Radio, "Free Format (2thetaI, step, 2ThetaF)"},
                   {1100, Field_Kind::Radio, "Two-axis diffractometer A (old layout)"},
                   {1102, Field_Kind::Radio, "Multidetector diffractometer B (old layout)"},
                   {1142, Field_Kind::Radio, "Multidetector diffractometer B"},
                   {1149, Field_Kind::Radio, "Synchroton (Brookhaven)"},
                   {1146, Field_Kind::Radio, "Two-axis diffractometer E"},
                   {1101, Field_Kind::Radio, "Two-axis diffractometer A"},
                   {1143, Field_Kind::Radio, "Multidetector diffractometer C"},
                   {1144, Field_Kind::Radio, "Multidetector diffractometer D"},
                   {1148, Field_Kind::Radio, "Socabim Software"},
                   {1152, Field_Kind::Radio, "X,Y,SIGMA (XYDATA)"},
                   {1151, Field_Kind::Radio, "Variable Time X-ray Data"},
                   {1147, Field_Kind::Radio, "GSAS Format"},
                   {1170, Field_Kind::Radio, "X'Celerator (PANalytical)"},
                   {1171, Field_Kind::Radio, "ISIS multi-bank normalized"},
                   {1150, Field_Kind::Radio, "Synchroton (DBWS Software)"}};
    file.companion.checks = {{Pd_Free_Format, 1}};
    file.companion.lengths = {{Pd_File, 255}};
    file.companion.rows = {{{1057, Pd_File, Pd_Browse}}, {{1128}}};
    kit::register_dialog(file);

    kit::Dialog_Resource job;
    job.number = Pd_Job_Page;
    job.caption = "Refinement / Simulation";
    job.fields = {{1079, Field_Kind::Label, "Simulation / Refinement Data"},
                  {Pd_Xray, Field_Kind::Radio, "X-Ray"},
                  {Pd_Neutron, Field_Kind::Radio, "Neutron - CW (Nuclear and Magnetic)"},
                  {Pd_Neutron_Tof, Field_Kind::Radio, "Neutron - T.O.F (Nuclear and Magnetic)"},
                  {Pd_Calc_Xray, Field_Kind::Radio, "Pattern Calculation (X-Ray)"},
                  {Pd_Calc_Neutron, Field_Kind::Radio, "Pattern Calculation (Neutron - CW)"},
                  {Pd_Calc_Tof, Field_Kind::Radio, "Pattern Calculation (Neutron - T.O.F.)"},
                  {1015, Field_Kind::Label, "Wavelength"},
                  {Pd_Anode, Field_Kind::Combo, ""},
                  {1021, Field_Kind::Label, "Lambda1:"},
                  {Pd_Lambda1, Field_Kind::Real, ""},
                  {1012, Field_Kind::Label, "Lambda2:"},
                  {Pd_Lambda2, Field_Kind::Real, ""},
                  {1013, Field_Kind::Label, "Ratio:"},
                  {Pd_Ratio, Field_Kind::Real, ""}};
    job.companion.checks = {{Pd_Xray, 1}};
    // Entry 1 keeps the user's wavelengths; the entries from Cr on are looked up in
    // Anode_Wavelengths by position, so both lists must keep the same order.
    job.companion.menus = {{Pd_Anode, {"User Defined", "Cr", "Fe", "Cu", "Mo", "Ag", "Co", "Ni"}}};
    job.companion.formats = {{Pd_Lambda1, "(f9.6)"}, {Pd_Lambda2, "(f9.6)"}, {Pd_Ratio, "(f8.4)"}};
    job.companion.rows = {
        {{1079}}, {{1015}}, {{1021, Pd_Lambda1}}, {{1012, Pd_Lambda2}}, {{1013, Pd_Ratio}}};
    kit::register_dialog(job);

    kit::Dialog_Resource shape;
    shape.number = Pd_Shape_Page;
    shape.caption = "Pattern Calculation/Peak Shape";
    shape.fields = {
        {1097, Field_Kind::Label, "Peak Shape"},
        {Pd_Shape, Field_Kind::Combo, ""},
        {Pd_Codefil, Field_Kind::Radio, "Codefil.SHP"},
        {Pd_Global, Field_Kind::Radio, "Global.SHP"},
        {1087, Field_Kind::Label, "Scattering Variable"},
        {Pd_Two_Theta, Field_Kind::Radio, "2Theta"},
        {Pd_Tof, Field_Kind::Radio, "T.O.F. (microseconds)"},
        {Pd_Energy, Field_Kind::Radio, "Energy (keV)"},
        {1128, Field_Kind::Label, "Range"},
        {Pd_Min_Label, Field_Kind::Label, "Theta_min:"},
        {Pd_Min, Field_Kind::Real, ""},
        {Pd_Max_Label, Field_Kind::Label, "Theta_max:"},
        {Pd_Max, Field_Kind::Real, ""},
        {1024, Field_Kind::Label, "Step:"},
        {Pd_Step, Field_Kind::Real, ""},
        {1033, Field_Kind::Label, "Range of calculation of a single reflection in units of FWHM:"},
        {Pd_Wdt, Field_Kind::Real, ""},
        {1044, Field_Kind::Label, "Incident beam angle at sample surface (º):"},
        {Pd_Psd, Field_Kind::Real, ""}};
    // Names the button ticked at first in each radio group. Where the model has no value, fill
    // leaves this tick in place and records it in unshown.
    shape.companion.checks = {{Pd_Codefil, 1}, {Pd_Two_Theta, 1}};
    shape.companion.menus = {
        {Pd_Shape,
         {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian", "Modified 2 Lorentzian",
          "Numerical profile", "Pearson VII", "Pseudo-Voigt",
          "Pseudo-Voigt * Axial divergence asymmetry", "Split pseudo-Voigt",
          "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry", "Tripled pseudo-Voigt",
          "T.O.F. p-Voigt * B-t-B exponential",
          "T.O.F. p-Voigt * B-t-B exponential (tof vs d-sp Varnholt)",
          "T.O.F. Ikeda-Carpenter * pVoigt"}}};
    shape.companion.rows = {{{1097}},
                            {{1087}},
                            {{1128}},
                            {{Pd_Codefil, Pd_Global}},
                            {{Pd_Min_Label, Pd_Min}},
                            {{Pd_Max_Label, Pd_Max}},
                            {{1024, Pd_Step}},
                            {{1033, Pd_Wdt}},
                            {{1044, Pd_Psd}}};
    kit::register_dialog(shape);

    kit::Dialog_Resource d;
    d.number = Profile_Data_Dialog_Number;
    d.caption = "Profile Data Information";
    d.fields = {{Pd_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    d.companion.tabs = {
        {Pd_Tabs,
         {Pd_File_Page, Pd_Job_Page, Pd_Shape_Page},
         {"Data File / Format", "Refinement / Simulation", "Pattern Calculation/Peak Shape"}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Any member identifies the group; the answer is the id of its ticked button. The page holding the
// group must be the selected one.
int ticked(int any_radio_of_group) {
    int which = 0;
    w::WDialogGetRadioButton(any_radio_of_group, which);
    return which;
}

// Empty when the field does not read as a number.
std::optional<float> real_of(int field) {
    float v = 0;
    // Drops an older error, so that the test after the read speaks for this field.
    w::WInfoError();
    w::WDialogGetReal(field, v);
    return w::WInfoError() == 0 ? std::optional<float>(v) : std::nullopt;
}

std::string code() {
    return lkrn_text::trimmed(g::Run_File_Names[0]);
}

// Tries the run's name with each extension in order and stops at the first hit: if both .dat and
// .csv exist, .dat wins.
void find_default_extension() {
    default_extension.clear();
    for (const char *ext : {".dat", ".csv", ".xrdml"})
        if (lkrn_runtime::file_exists(code() + ext)) {
            default_extension = ext;
            return;
        }
}

// Acts on the selected dialog, so callers select the shape page first. Angles are limited to 360,
// while times and energies get a bound that is practically open.
void ranges(bool two_theta) {
    for (int f : Range_Fields)
        w::WDialogRangeReal(f, 0.0f, two_theta ? 360.0f : 1.0e16f);
}

// The labels and states that follow the scattering variable, on pages 109 and 303.
void variable_chosen(int radio) {
    // The labels and range fields are on the shape page and the wavelengths on the job page, hence
    // the two selections. The job page is still selected at the end, and the message handler
    // selects the parent again.
    w::WDialogSelect(Pd_Shape_Page);
    const bool two_theta = radio == Pd_Two_Theta;
    w::WDialogPutString(Pd_Min_Label, two_theta         ? "Theta_min:"
                                      : radio == Pd_Tof ? "TOF_min:"
                                                        : "E_min:");
    w::WDialogPutString(Pd_Max_Label, two_theta         ? "Theta_max:"
                                      : radio == Pd_Tof ? "TOF_max:"
                                                        : "E_max:");
    set_state(Pd_Psd, two_theta);
    ranges(two_theta);
    w::WDialogSelect(Pd_Job_Page);
    // Wavelengths can be edited for a 2Theta pattern with Cry equal to 0, the same condition that
    // fill uses.
    for (int f : Wavelength_Fields)
        set_state(f, two_theta && t::Cry == 0);
}

void put_wavelengths(float l1, float l2, float ratio) {
    w::WDialogPutReal(Pd_Lambda1, l1, "(f9.6)");
    w::WDialogPutReal(Pd_Lambda2, l2, "(f9.6)");
    // The field shows the ratio without its sign; store compares with the absolute value too, so a
    // negative ratio in the model does not look like an edit.
    w::WDialogPutReal(Pd_Ratio, std::fabs(ratio), "(f8.4)");
}

void anode_chosen() {
    int e = 0;
    w::WDialogSelect(Pd_Job_Page);
    w::WDialogGetMenu(Pd_Anode, e);
    if (e == 1) {
        // Choosing the user's own entry brings back the model's wavelengths and replaces whatever
        // an anode entry or the user had put in the fields.
        put_wavelengths(t::Lambda(pattern)[0], t::Lambda(pattern)[1], t::Lambda_Weight(pattern)[1]);
    } else if (e >= 2 && e <= 8) {
        // Entries 2 to 8 map to table places 0 to 6: Cu is entry 4 and takes place 2. The ratio is
        // set to 0.5 for each of these anodes.
        const auto &a = lkrn_scattering_tables::Anode_Wavelengths[static_cast<std::size_t>(e - 2)];
        put_wavelengths(a.Kalpha1, a.Kalpha2, 0.5f);
    }
}

void shape_chosen() {
    int e = 0;
    w::WDialogSelect(Pd_Shape_Page);
    w::WDialogGetMenu(Pd_Shape, e);
    // The two file choices concern a numerical profile alone, so every other shape locks them.
    set_state(Pd_Codefil, e == Numerical_Profile);
    set_state(Pd_Global, e == Numerical_Profile);
}

void fill() {
    // The extension must already have been looked up, because it is passed on for loading the file
    // name.
    const Profile_Data d = Load_Profile_Data(pattern, default_extension);
    w::WDialogSelect(Pd_File_Page);
    w::WDialogPutString(Pd_File, d.file);
    // A format of 0 has no radio button, and using it here would index place -1; the page's
    // initial tick stays instead.
    if (d.format != 0)
        w::WDialogPutRadioButton(Format_Radios[static_cast<std::size_t>(d.format - 1)]);

    w::WDialogSelect(Pd_Job_Page);
    w::WDialogRangeReal(Pd_Lambda1, 0.0f, 50.0f);
    w::WDialogRangeReal(Pd_Lambda2, 0.0f, 50.0f);
    w::WDialogRangeReal(Pd_Ratio, 0.0f, 10.0f);
    if (d.job != 0)
        w::WDialogPutRadioButton(Job_Radios[static_cast<std::size_t>(d.job - 1)]);
    const bool two_theta = d.variable == 1;
    // The wavelength values are dereferenced under exactly this condition, so Load_Profile_Data
    // has to supply them whenever it holds.
    if (t::Cry == 0 && two_theta) {
        put_wavelengths(*d.lambda1, *d.lambda2, *d.ratio);
        // Picks the anode entry from the first wavelength alone.
        w::WDialogPutOption(Pd_Anode, Anode_Entry_For(*d.lambda1));
    } else {
        for (int f : Wavelength_Fields)
            set_state(f, false);
    }

    w::WDialogSelect(Pd_Shape_Page);
    ranges(two_theta);
    // The labels are not set here, because the page is registered with the Theta texts. A variable
    // of 0 matches neither branch and leaves the initial tick and labels.
    if (two_theta) {
        w::WDialogPutRadioButton(Pd_Two_Theta);
        w::WDialogPutReal(Pd_Psd, *d.psd, "(f8.3)");
    } else if (d.variable == 2 || d.variable == 3) {
        const bool tof = d.variable == 2;
        w::WDialogPutRadioButton(tof ? Pd_Tof : Pd_Energy);
        w::WDialogPutString(Pd_Min_Label, tof ? "TOF_min:" : "E_min:");
        w::WDialogPutString(Pd_Max_Label, tof ? "TOF_max:" : "E_max:");
        set_state(Pd_Psd, false);
    }
    w::WDialogPutReal(Pd_Min, *d.min, "(f11.4)");
    w::WDialogPutReal(Pd_Max, *d.max, "(f11.4)");
    w::WDialogPutReal(Pd_Step, *d.step, "(f11.4)");
    if (t::Cry == 0)
        w::WDialogPutReal(Pd_Wdt, *d.wdt, "(f8.4)");
    else
        set_state(Pd_Wdt, false);
    // Both choices are locked by default and released below for a numerical profile, so the order
    // of these steps matters.
    set_state(Pd_Codefil, false);
    set_state(Pd_Global, false);
    if (d.shape != 0)
        w::WDialogPutOption(Pd_Shape, d.shape);
    if (d.shape == Numerical_Profile) {
        set_state(Pd_Codefil, true);
        set_state(Pd_Global, true);
        // Prefers the shape file named after the run when it exists and otherwise ticks the global
        // one.
        w::WDialogPutRadioButton(lkrn_runtime::file_exists(code() + ".shp") ? Pd_Codefil
                                                                            : Pd_Global);
    }
    // Taken after the controls have been filled, so it records what they really show. If the model
    // has format 0 and the free-format button 1145 is ticked by default, unshown.format becomes
    // 1145; OK with that tick stores 0 again, whereas ticking 1102 stores 3.
    unshown = {};
    if (d.shape == 0)
        w::WDialogGetMenu(Pd_Shape, unshown.shape);
    if (d.variable == 0)
        unshown.variable = ticked(Pd_Two_Theta);
    w::WDialogSelect(Pd_Job_Page);
    if (d.job == 0)
        unshown.job = ticked(Pd_Xray);
    // The file page is handled last and so remains selected when the fill ends.
    w::WDialogSelect(Pd_File_Page);
    if (d.format == 0)
        unshown.format = ticked(Pd_Free_Format);
}

void browse() {
    w::WDialogSelect(Pd_File_Page);
    std::string name;
    w::WDialogGetString(Pd_File, name);
    w::WSelectFile("Name of Profile Data|*.dat;*.csv;*.xrdml|", w::LoadDialog, name,
                   "Kestrand Input Files");
    // Leaving the file selector without a choice keeps the name already in the field.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || name.empty())
        return;
    // A name typed without an extension gets the one found for this run. If none was found, the
    // extension is empty and the name stays as typed.
    if (!Data_File_Has_Extension(name))
        name += default_extension;
    // Selects the page again, as the file selector has run since the name was read.
    w::WDialogSelect(Pd_File_Page);
    w::WDialogPutString(Pd_File, name);
}

// The value typed, or the model's where the field still shows it in its format: the digits
// the field does not show are kept.
std::optional<float> typed_or_held(int field, float held, const char *format) {
    // An unreadable field gives an empty result, which is passed on to Store_Profile_Data instead
    // of being refused here. Otherwise a held 1.5405981 shown as 1.540598 comes back as 1.5405981
    // unless the text was changed.
    const std::optional<float> v = real_of(field);
    return v ? std::optional<float>(Unedited_Value(*v, held, format)) : v;
}

// Collects the three pages without changing the model until the last call. There is no failure
// result, so the dialog closes after OK whatever was typed.
void store() {
    const int p = pattern;
    Profile_Data d;
    w::WDialogSelect(Pd_File_Page);
    w::WDialogGetString(Pd_File, d.file);
    const int format = ticked(Pd_Free_Format);
    // A tick that is still the one fill found for a missing value goes back as 0, not as the
    // number of that button.
    d.format =
        unshown.format != 0 && format == unshown.format ? 0 : position(Format_Radios, format);

    // The scattering variable is on the shape page but decides whether the wavelengths on the job
    // page are read, so the shape page is visited before and after the job page.
    w::WDialogSelect(Pd_Shape_Page);
    const int variable = ticked(Pd_Two_Theta);
    const bool variable_kept = unshown.variable != 0 && variable == unshown.variable;
    w::WDialogSelect(Pd_Job_Page);
    const int job = ticked(Pd_Xray);
    d.job = unshown.job != 0 && job == unshown.job ? 0 : position(Job_Radios, job);
    // The wavelengths are read when the variable is a real 2Theta choice and Cry is 0. In other
    // cases these members stay as Profile_Data starts them, so nothing is taken from locked fields
    // or from a tick the model never had.
    if (t::Cry == 0 && variable == Pd_Two_Theta && !variable_kept) {
        d.lambda1 = typed_or_held(Pd_Lambda1, t::Lambda(p)[0], "(f9.6)");
        d.lambda2 = typed_or_held(Pd_Lambda2, t::Lambda(p)[1], "(f9.6)");
        d.ratio = typed_or_held(Pd_Ratio, std::fabs(t::Lambda_Weight(p)[1]), "(f8.4)");
    }

    w::WDialogSelect(Pd_Shape_Page);
    d.variable = variable_kept ? 0 : position(Variable_Radios, variable);
    // The angle field follows the same rule as the wavelengths, but without regard to Cry.
    if (variable == Pd_Two_Theta && !variable_kept)
        d.psd = typed_or_held(Pd_Psd, t::PSD(p), "(f8.3)");
    d.min = typed_or_held(Pd_Min, t::Thmin(p), "(f11.4)");
    d.max = typed_or_held(Pd_Max, t::Thmax(p), "(f11.4)");
    d.step = typed_or_held(Pd_Step, t::Step(p), "(f11.4)");
    d.wdt = typed_or_held(Pd_Wdt, t::Wdt(p), "(f8.4)");
    w::WDialogGetMenu(Pd_Shape, d.shape);
    // The same treatment as for the radio groups, with a menu entry compared instead of a button
    // id.
    if (unshown.shape != 0 && d.shape == unshown.shape)
        d.shape = 0;
    Store_Profile_Data(p, d);
}

} // namespace

void Open_Profile_Data_Dialog(int p) {
    // Everything below reads this variable, so it is set before the dialog is registered and
    // filled.
    pattern = p;
    register_dialogs();
    w::WDialogLoad(Profile_Data_Dialog_Number);
    w::WDialogTitle("Profile Data Information: Pattern " + lkrn_runtime::int_text(p));
    // Must come before fill, which hands the extension to the loading step.
    find_default_extension();
    fill();
    // fill ends on the file page, so the parent is selected again before it is shown.
    w::WDialogSelect(Profile_Data_Dialog_Number);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Switched on after the fill, so the handlers start from complete pages; OK and Cancel both
    // switch the messages off.
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Profile_Data_Message(int itype, const w::Win_Message &m) {
    // Changes of fields on the tab pages are handled under the parent's number, so the page
    // numbers are not tested here.
    if (m.win != Profile_Data_Dialog_Number)
        return true;
    if (itype == w::FieldChanged) {
        switch (m.value1) {
        case Pd_Two_Theta:
        case Pd_Tof:
        case Pd_Energy:
            variable_chosen(m.value1);
            break;
        case Pd_Anode:
            anode_chosen();
            break;
        case Pd_Shape:
            shape_chosen();
            break;
        default:
            break;
        }
        // The handlers above leave one of the pages selected, so later calls would go to the wrong
        // dialog without this.
        w::WDialogSelect(Profile_Data_Dialog_Number);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Pd_Browse:
        browse();
        w::WDialogSelect(Profile_Data_Dialog_Number);
        return true;
    case 9:
        Show_Dialog_Help("dialog_patdatafile.htm");
        return true;
    case 1:
        // Has to run before the unload below, because it reads the controls; Cancel enters one
        // step later and leaves the model alone.
        store();
        [[fallthrough]];
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Profile_Data_Dialog_Number);
        // Reports the dialog as closed. The caller selects its own dialog again, as nothing is
        // selected here after the unload.
        return false;
    default:
        return true;
    }
}

void Profile_Data_Dialog(int p) {
    Open_Profile_Data_Dialog(p);
    Run_Dialog_Messages(Profile_Data_Message);
}

} // namespace lkrn_vosil

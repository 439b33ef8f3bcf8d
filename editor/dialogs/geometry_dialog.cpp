/*
 * Edits the diffraction geometry of one pattern: the geometry kind on the parent dialog, the
 * resolution function and its file on one page, the intensity corrections on another. Opening
 * registers all three, loads the parent and fills the fields, closing those that do not apply to
 * the pattern. Radio and combo choices become model codes, and codes become choices, through the
 * tables at the top. Field calls act on the current dialog, so the functions switch between the
 * three and the handler returns to the parent. OK lays the choices over the stored geometry and
 * saves the result.
 */
#include "editor/dialogs/geometry_dialog.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/geometry.h"
#include "engine/model/engine_tables.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
using kit::Field_Kind;

// One format per real field. fill shows the value with it and store must pass the same one to
// read_into, or an untouched field would not be recognised.
constexpr const char *Sent0_Format = "(f8.3)", *Cthm_Format = "(f8.4)", *Rpolarz_Format = "(f9.4)",
                     *MuR_Format = "(f8.4)", *AsyLim_Format = "(f8.2)";
// Indexed by the entry of Geo_Kind less one: entry 3 is Ilo -1 and entry 5 is Ilo 3.
constexpr std::array<int, 5> Kind_Ilo = {0, 1, -1, 2, 3};
// Parallel to Res_Values, index by index: Geo_Ireso_Minus1 pairs with -1 and Geo_Tof with 5.
// Reorder both together.
constexpr std::array<int, 8> Res_Radios = {Geo_None,   Geo_Ireso1,      Geo_Ireso2,
                                           Geo_Ireso3, Geo_Ireso4,      Geo_Ireso_Minus1,
                                           Geo_Tof,    Geo_Tof_Varnholt};
constexpr std::array<int, 8> Res_Values = {0, 1, 2, 3, 4, -1, 5, 6};
// Here the index is itself the model code, as in Nor_Radios: 1291 stands for 0 and 1293 for 2. The
// ids must therefore stay in the order of their codes.
constexpr std::array<int, 3> Cor_Radios = {1291, 1292, 1293};
constexpr std::array<int, 4> Nor_Radios = {1110, 1187, 1188, 1189};
constexpr int Absorption_Entries = 4; // entry 5 stands for no Iabscor
// Counted from 1; it is the entry whose Ilo is 3, for which the polarization field gets another
// label.
constexpr int Synchrotron_Entry = 5;

int pattern = 0;

// One-based place in the table, or 0 when value is absent: position(Kind_Ilo, -1) is 3. Callers
// take 0 as nothing to select or store.
template <std::size_t N> int position(const std::array<int, N> &values, int value) {
    const auto *at = std::find(values.begin(), values.end(), value);
    return at == values.end() ? 0 : static_cast<int>(at - values.begin()) + 1;
}

// Registers the two pages and the parent whose tab field names them. Ids are reused between the
// pages, 1017 being a label on each, so the right page has to be current before a field is
// addressed.
void register_dialogs() {
    kit::Dialog_Resource irf;
    irf.number = Geo_Irf_Page;
    irf.caption = "IRF";
    irf.fields = {
        {1017, Field_Kind::Label, "Instrumental Resolution Function"},
        {Geo_None, Field_Kind::Radio, "None"},
        {Geo_Ireso1, Field_Kind::Radio, "Ireso1"},
        {Geo_Ireso2, Field_Kind::Radio, "Ireso2"},
        {Geo_Ireso3, Field_Kind::Radio, "Ireso3"},
        {Geo_Ireso4, Field_Kind::Radio, "Ireso4"},
        {Geo_Ireso_Minus1, Field_Kind::Radio, "Ireso -1"},
        {Geo_Tof, Field_Kind::Radio, "T.O.F. p-Voigt * B-to-b exponentials (or * Ikeda-Carpenter)"},
        {Geo_Tof_Varnholt, Field_Kind::Radio, "As above, but TOF versus d-Spacing (Varnholt)"},
        {1014, Field_Kind::Label, "Name of IRF file:"},
        {Geo_Irf_Name, Field_Kind::String, ""},
        {Geo_Browse, Field_Kind::Push_Button, "Browse..."}};
    irf.companion.checks = {{Geo_None, 1}};
    irf.companion.lengths = {{Geo_Irf_Name, 255}};
    irf.companion.rows = {{{1017}}, {{1014, Geo_Irf_Name, Geo_Browse}}};
    kit::register_dialog(irf);

    kit::Dialog_Resource cor;
    cor.number = Geo_Corrections_Page;
    cor.caption = "Corrections";
    cor.fields = {
        {1079, Field_Kind::Label, "External Correction of Integrated/Profile Intensities"},
        {1291, Field_Kind::Radio, "None"},
        {1292, Field_Kind::Radio, "Linear Interpolation"},
        {1293, Field_Kind::Radio, "Empirical Function"},
        {1017, Field_Kind::Label, "Preferred Orientation"},
        {1110, Field_Kind::Radio, "Rietveld-Toraya (Exponential Function)"},
        {1187, Field_Kind::Radio, "Modified March's Function"},
        {1188, Field_Kind::Radio, "March-Dollase Multiaxial Function"},
        {1189, Field_Kind::Radio, "March-Dollase Numeric Multiaxial Function"},
        {1025, Field_Kind::Label, "Others"},
        {1013, Field_Kind::Label, "Correction for iluminated area exceeding the Sample surface:"},
        {Geo_Sent0, Field_Kind::Real, ""},
        {1011, Field_Kind::Label, "Monochromator Polarization Correction (cos^2ThetaMon):"},
        {Geo_Cthm, Field_Kind::Real, ""},
        {Geo_Rpolarz_Label, Field_Kind::Label, "Fraction of mosaic-crystal (transmission):"},
        {Geo_Rpolarz, Field_Kind::Real, ""},
        {1012, Field_Kind::Label, "Absorption Correction Coefficient (muR):"},
        {Geo_MuR, Field_Kind::Real, ""},
        {1056, Field_Kind::Label, "Peaks below this 2Theta limit are corrected for asymmetry:"},
        {Geo_AsyLim, Field_Kind::Real, ""},
        {1050, Field_Kind::Label, "Absorption correction (T.O.F.)"},
        {Geo_Absorption, Field_Kind::Combo, ""}};
    cor.companion.checks = {{1291, 1}, {1110, 1}};
    // The entry less one is the Iabscor code for the first four texts, so their order is fixed by
    // the model.
    cor.companion.menus = {
        {Geo_Absorption,
         {"None", "Flat plate perpendicular to the incident beam", "Cylindrical sample (Hewat)",
          "Exponential correction", "Cylindrical  sample (Lobanov)"}}};
    cor.companion.formats = {{Geo_Sent0, Sent0_Format},
                             {Geo_Cthm, Cthm_Format},
                             {Geo_Rpolarz, Rpolarz_Format},
                             {Geo_MuR, MuR_Format},
                             {Geo_AsyLim, AsyLim_Format}};
    cor.companion.rows = {{{1079}},
                          {{1017}},
                          {{1025}},
                          {{1013, Geo_Sent0}},
                          {{1011, Geo_Cthm}},
                          {{Geo_Rpolarz_Label, Geo_Rpolarz}},
                          {{1012, Geo_MuR}},
                          {{1056, Geo_AsyLim}},
                          {{1050}}};
    kit::register_dialog(cor);

    kit::Dialog_Resource d;
    d.number = Geometry_Info_Dialog;
    d.caption = "Pattern Diffraction Geometry";
    d.fields = {{1015, Field_Kind::Label, "Diffraction Geometry"},
                {Geo_Kind, Field_Kind::Combo, ""},
                {Geo_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    // The order of these texts has to match Kind_Ilo, which is looked up by entry.
    d.companion.menus = {
        {Geo_Kind,
         {"Bragg-Brentano or Debye-Scherrer  Geometry", "Flat Plate PSD Geometry",
          "Lorent Polarization NOT perfomed", "Transmission Geometry (Stoe Geometry)",
          "Special Polarization Correction (Synchrotron)"}}};
    d.companion.tabs = {{Geo_Tabs, {Geo_Irf_Page, Geo_Corrections_Page}, {"IRF", "Corrections"}}};
    d.companion.rows = {{{1015}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Any button of a group will do for asking; the answer is the id of the one that is set, which
// callers turn into a code with position.
int ticked(int any_radio_of_group) {
    int which = 0;
    w::WDialogGetRadioButton(any_radio_of_group, which);
    return which;
}

int entry_of(int combo) {
    int e = 0;
    w::WDialogGetMenu(combo, e);
    return e;
}

// A field that does not read as a number keeps the value stored, and so does one showing it
// unedited: the file may hold more decimals than the field shows.
void read_into(int field, float &value, const char *format) {
    float v = 0;
    // Drops an error left by an earlier call, so that the test after the read concerns this field
    // alone.
    w::WInfoError();
    w::WDialogGetReal(field, v);
    if (w::WInfoError() == 0)
        value = Unedited_Value(v, value, format);
}

// Shows the stored geometry in the parent and both pages, and leaves the corrections page current.
// A code with no matching choice leaves its combo or radio group as registered.
void fill() {
    const int c = pattern;
    const Pattern_Geometry now = Load_Geometry(c);
    w::WDialogSelect(Geometry_Info_Dialog);
    if (const int e = position(Kind_Ilo, now.ilo); e != 0)
        w::WDialogPutOption(Geo_Kind, e);

    w::WDialogSelect(Geo_Irf_Page);
    if (const int r = position(Res_Values, now.res); r != 0)
        w::WDialogPutRadioButton(Res_Radios[static_cast<std::size_t>(r - 1)]);
    // Without a resolution function there is no file to name, so the name and Browse are closed.
    // field_changed applies the same rule when a button is clicked.
    if (now.res == 0) {
        set_state(Geo_Irf_Name, false);
        set_state(Geo_Browse, false);
    } else if (position(Res_Values, now.res) != 0) {
        w::WDialogPutString(Geo_Irf_Name, now.irf_name);
    }
    // Uni 0 closes both T.O.F. functions. For other Uni values, Npr 9 closes the Varnholt one and
    // Npr 10 the plain one, and with a further Npr both stay open.
    if (t::Uni(c) == 0) {
        set_state(Geo_Tof, false);
        set_state(Geo_Tof_Varnholt, false);
    } else if (t::Npr(c) == 9) {
        set_state(Geo_Tof_Varnholt, false);
    } else if (t::Npr(c) == 10) {
        set_state(Geo_Tof, false);
    }

    w::WDialogSelect(Geo_Corrections_Page);
    w::WDialogRangeReal(Geo_Sent0, 0.0f, 360.0f);
    w::WDialogRangeReal(Geo_AsyLim, 0.0f, 360.0f);
    // The code is used as an index, so the range is tested first; a value outside it ticks
    // nothing.
    if (now.cor >= 0 && now.cor <= 2)
        w::WDialogPutRadioButton(Cor_Radios[static_cast<std::size_t>(now.cor)]);
    if (now.nor >= 0 && now.nor <= 3)
        w::WDialogPutRadioButton(Nor_Radios[static_cast<std::size_t>(now.nor)]);
    // Open for Uni 0 alone, while the absorption combo at the end is open for the other values, so
    // the two are never offered together.
    if (t::Uni(c) == 0)
        w::WDialogPutReal(Geo_Sent0, now.sent0, Sent0_Format);
    else
        set_state(Geo_Sent0, false);
    if (t::Cry == 0) {
        // The fraction applies to two kinds: Ilo 2 shows it under the registered label and Ilo 3
        // under a polarisation label. Other kinds close the field.
        if (now.ilo == 2) {
            w::WDialogPutReal(Geo_Rpolarz, now.rpolarz, Rpolarz_Format);
        } else if (now.ilo == 3) {
            w::WDialogPutString(Geo_Rpolarz_Label, "Polarisation factor (Synchroton):");
            w::WDialogPutReal(Geo_Rpolarz, now.rpolarz, Rpolarz_Format);
        } else {
            set_state(Geo_Rpolarz, false);
        }
        w::WDialogPutReal(Geo_Cthm, now.cthm, Cthm_Format);
        w::WDialogPutReal(Geo_MuR, now.mur, MuR_Format);
        w::WDialogPutReal(Geo_AsyLim, now.asylim, AsyLim_Format);
    } else {
        // With Cry other than 0 none of these four is filled, and all are closed.
        for (int f : {Geo_Rpolarz, Geo_Cthm, Geo_MuR, Geo_AsyLim})
            set_state(f, false);
    }
    if (t::Uni(c) != 0) {
        if (now.iabscor >= 0 && now.iabscor < Absorption_Entries)
            w::WDialogPutOption(Geo_Absorption, now.iabscor + 1);
    } else {
        set_state(Geo_Absorption, false);
    }
}

void browse() {
    std::string name;
    w::WSelectFile("Instrumental Resolution File|*.irf|", w::LoadDialog, name,
                   "Kestrand Input Files");
    // Leaving the file dialog without a choice changes nothing, so the name already in the field
    // stays.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || name.empty())
        return;
    // The dot is looked for after the last slash, so one in a folder name does not count as an
    // extension: /runs.2/inst becomes /runs.2/inst.irf, while inst.dat is kept as it is.
    const std::size_t slash = name.rfind('/');
    if (name.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos)
        name += ".irf";
    w::WDialogSelect(Geo_Irf_Page);
    w::WDialogPutString(Geo_Irf_Name, name);
}

// False, and nothing stored, when a resolution function has no file name.
bool store() {
    const int c = pattern;
    // Beginning with the stored geometry means that a choice without a code, or a field that
    // cannot be read, keeps its present value.
    Pattern_Geometry typed = Load_Geometry(c);
    w::WDialogSelect(Geometry_Info_Dialog);
    const int kind = entry_of(Geo_Kind);
    w::WDialogSelect(Geo_Irf_Page);
    if (const int r = position(Res_Radios, ticked(Geo_None)); r != 0)
        typed.res = Res_Values[static_cast<std::size_t>(r - 1)];
    std::string name;
    w::WDialogGetString(Geo_Irf_Name, name);
    // Cut to the 255 characters the field was registered with, then trimmed, so a name of blanks
    // counts as empty.
    typed.irf_name = lkrn_text::trimmed(name.substr(0, std::min<std::size_t>(name.size(), 255)));
    if (kind >= 1 && kind <= static_cast<int>(Kind_Ilo.size()))
        typed.ilo = Kind_Ilo[static_cast<std::size_t>(kind - 1)];

    w::WDialogSelect(Geo_Corrections_Page);
    // position is one-based and the codes start at 0, hence the subtraction: 1292 is found at 2
    // and stored as 1.
    if (const int r = position(Cor_Radios, ticked(Cor_Radios[0])); r != 0)
        typed.cor = r - 1;
    if (const int r = position(Nor_Radios, ticked(Nor_Radios[0])); r != 0)
        typed.nor = r - 1;
    read_into(Geo_Sent0, typed.sent0, Sent0_Format);
    read_into(Geo_Rpolarz, typed.rpolarz, Rpolarz_Format);
    read_into(Geo_Cthm, typed.cthm, Cthm_Format);
    read_into(Geo_MuR, typed.mur, MuR_Format);
    read_into(Geo_AsyLim, typed.asylim, AsyLim_Format);
    // Entry 4 gives Iabscor 3. Entry 5 and no entry at all fail the test and keep the stored code.
    if (const int e = entry_of(Geo_Absorption); e >= 1 && e <= Absorption_Entries)
        typed.iabscor = e - 1;
    std::vector<std::string> messages;
    // Dialog_New_Model is tested before it is called, so when none is set the argument is simply
    // false.
    if (!Store_Geometry(c, typed, Dialog_New_Model && Dialog_New_Model(), messages)) {
        lkrn_gui_messages::Error_Message("Filename for IRF is neccessary");
        return false;
    }
    // These come from a store that succeeded, so they are shown one by one and do not keep the
    // dialog open.
    for (const auto &text : messages)
        lkrn_gui_messages::Error_Message(text);
    return true;
}

// May leave one of the pages current, so the caller selects the parent again.
void field_changed(int id) {
    if (position(Res_Radios, id) != 0) {
        w::WDialogSelect(Geo_Irf_Page);
        // Asking through Geo_None returns the button that is set, so the two are equal exactly
        // when no function is chosen.
        const bool file = ticked(Geo_None) != Geo_None;
        set_state(Geo_Irf_Name, file);
        set_state(Geo_Browse, file);
    } else if (id == Geo_Kind && t::Cry == 0) {
        w::WDialogSelect(Geometry_Info_Dialog);
        const int e = entry_of(Geo_Kind);
        if (e >= 1 && e <= static_cast<int>(Kind_Ilo.size()))
            t::Ilo(pattern) = Kind_Ilo[static_cast<std::size_t>(e - 1)];
        w::WDialogSelect(Geo_Corrections_Page);
        // Keeps the label in step with the kind now chosen, since fill sets it for the stored kind
        // only.
        w::WDialogPutString(Geo_Rpolarz_Label, e == Synchrotron_Entry
                                                   ? "Polarisation factor (Synchroton):"
                                                   : "Fraction of mosaic-crystal(transmission):");
    }
}

} // namespace

void Open_Geometry_Dialog(int p) {
    pattern = p;
    register_dialogs();
    w::WDialogLoad(Geometry_Info_Dialog);
    w::WDialogTitle("Pattern Diffraction Geometry Information: Pattern " + rt::int_text(p));
    fill();
    // fill ends on the corrections page; the parent must be current again for the calls that show
    // and size it.
    w::WDialogSelect(Geometry_Info_Dialog);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    // Wide enough for the long labels and their values on one line.
    w::WDialogSize(620, 600);
    // Enabled after filling, so that the handler is asked to react to changes made once the dialog
    // is up.
    w::WMessageEnable(w::FieldChanged, 1);
}

// Returns false only when the dialog has been unloaded, on OK with a successful store or on
// Cancel, which ends the message loop.
bool Geometry_Message(int itype, const w::Win_Message &m) {
    if (m.win != Geometry_Info_Dialog)
        return true;
    if (itype == w::FieldChanged) {
        field_changed(m.value1);
        w::WDialogSelect(Geometry_Info_Dialog);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Geo_Browse:
        browse();
        // browse can leave the resolution page current, so the parent is selected again.
        w::WDialogSelect(Geometry_Info_Dialog);
        return true;
    case 9:
        Show_Dialog_Help("dialog_patgeometry.htm");
        return true;
    case 1:
        if (!store()) {
            // store moves to the pages while reading, so after a refusal the parent is made
            // current and the dialog stays open for the missing file name.
            w::WDialogSelect(Geometry_Info_Dialog);
            return true;
        }
        [[fallthrough]];
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Geometry_Info_Dialog);
        return false;
    default:
        return true;
    }
}

void Geometry_Dialog(int p) {
    Open_Geometry_Dialog(p);
    Run_Dialog_Messages(Geometry_Message);
}

} // namespace lkrn_vosil

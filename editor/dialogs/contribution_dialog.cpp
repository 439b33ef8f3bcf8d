/*
 * Edits the type of pattern, peak shape, reflection list and overlap terms of one phase, pattern
 * by pattern. Opening registers and loads a parent dialog with its tab pages but fills just one
 * page; when the tab changes, the message handler stores the page being left and fills the one
 * chosen. The pages share their field ids, so a field call acts on whichever dialog is current:
 * the code selects a page before touching its fields and the parent again afterwards. Phase, shown
 * pattern and the set of filled pages live in file-level variables, so one such dialog works at a
 * time.
 */
#include "editor/dialogs/contribution_dialog.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <string>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/editor_model.h"
#include "editor/model/sections/contribution.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

// Serves both to show the reals and to recognise an unedited field, so the two uses must keep one
// format: 0.1234 is shown as 0.123, and 0.123 read back has to match it.
constexpr const char *Term_Format = "(f7.3)";

constexpr int Pages = lkrn_editor_model::Editor_Pattern_Limit;
// Parallel to Type_Jtyp: the button at an index stands for the Jtyp at the same index, so Co_Tof
// pairs with -1. Reorder both together.
constexpr std::array<int, 6> Type_Radios = {Co_Xray,      Co_Neutron,      Co_Tof,
                                            Co_Calc_Xray, Co_Calc_Neutron, Co_Calc_Tof};
constexpr std::array<int, 6> Type_Jtyp = {0, 1, -1, 2, 3, -3};
// Entries 1-13 of the peak-shape combo; entry 14 stands for no Npr here.
constexpr std::array<int, 13> Shape_Npr = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// Indexed by the reflection-list entry less one, so entry 3 is Irf 1.
constexpr std::array<int, 6> List_Irf = {0, -1, 1, 2, 3, 4};
// Combo entries counted from 1, not model codes: shape entry 5 is Npr 8 and list entry 6 is Irf 4.
constexpr int Numerical_Profile = 5, Integrated_Intensities = 6;
// Switched on and off as a block with Co_Contributes, which is left out because it must stay
// usable to bring the page back.
constexpr int Page_Fields[] = {Co_Xray,     Co_Neutron, Co_Tof,     Co_Calc_Xray, Co_Calc_Neutron,
                               Co_Calc_Tof, Co_Shape,   Co_Codefil, Co_Global,    Co_List,
                               Co_Brindley, Co_Rmua,    Co_Rmub,    Co_Rmuc};

int phase = 0;
int shown_pattern = 0;
// Patterns whose page has been filled since the dialog opened. OK reads these alone: an unvisited
// page still holds the defaults of its resource, which would overwrite stored values.
std::set<int> filled;

kit::Dialog_Resource page(int p) {
    kit::Dialog_Resource d;
    d.number = First_Contribution_Page - 1 + p;
    d.caption = "Pattern " + lkrn_runtime::int_text(p);
    d.fields = {
        {Co_Contributes, Field_Kind::Check_Box, "Current Phase contributes to the pattern"},
        {1079, Field_Kind::Label, "Type of Pattern"},
        {Co_Xray, Field_Kind::Radio, "X-Ray"},
        {Co_Neutron, Field_Kind::Radio, "Neutron (Constant Wavelength)"},
        {Co_Tof, Field_Kind::Radio, "Neutron (T.O.F)"},
        {Co_Calc_Xray, Field_Kind::Radio, "Pattern Calculation (X-Ray)"},
        {Co_Calc_Neutron, Field_Kind::Radio, "Pattern Calculation (Neutron - Constant Wavelength)"},
        {Co_Calc_Tof, Field_Kind::Radio, "Pattern Calculation (Neutron - T.O.F.)"},
        // Under the two neutron buttons; after the run of radio buttons, which is one group.
        {1021, Field_Kind::Label, "Nuclear and Magnetic"},
        {1057, Field_Kind::Label, "Nuclear and Magnetic"},
        {1097, Field_Kind::Label, "Peak Shape"},
        {Co_Shape, Field_Kind::Combo, ""},
        {Co_Codefil, Field_Kind::Radio, "Codefil.shp"},
        {Co_Global, Field_Kind::Radio, "Global.shp"},
        {1015, Field_Kind::Label, "Intensities"},
        {1012, Field_Kind::Label, "Reflection list:"},
        {Co_List, Field_Kind::Combo, ""},
        {Co_Special, Field_Kind::Check_Box,
         "Use special control of parameters for peak overlap, rejected reflections for current "
         "phase"},
        {1013, Field_Kind::Label, "Brindley coefficient:"},
        {Co_Brindley, Field_Kind::Real, ""},
        {1316, Field_Kind::Label,
         "Global weight of the integrated intensity data vs profile data:"},
        {Co_Rmua, Field_Kind::Real, ""},
        {Co_Rmub_Label, Field_Kind::Label,
         "Factor for excluding reflections [  I < Factor * Sigma(I) ]:"},
        {Co_Rmub, Field_Kind::Real, ""},
        {Co_Rmuc_Label, Field_Kind::Label,
         "Weights are divided by reduced Chi**2 of precedent cycle:"},
        {Co_Rmuc, Field_Kind::Real, ""}};
    // Shape_Npr and List_Irf are looked up by entry position, so a text moved here needs its code
    // moved there.
    d.companion.menus = {
        {Co_Shape,
         {"Cauchy (Lorentzian)", "Gaussian", "Modified 1 Lorentzian", "Modified 2 Lorentzian",
          "Numerical profile", "Pearson VII", "Pseudo-Voigt",
          "Pseudo-Voigt * Axial divergence asymmetry", "Split pseudo-Voigt",
          "Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry", "Tripled pseudo-Voigt",
          "T.O.F. p-Voigt * B-t-B exponentials",
          "T.O.F. p-Voigt * B-t-B exponentials (tof vs d, Varnholt)",
          "T.O.F. Ikeda-Carpenter * p-Voigt"}},
        {Co_List,
         {"Automatically generated from the Space Group symbol",
          "Satellite reflections are generated automatically from Space group symbol",
          "H,K,L,Mult (read from CODFILn.HKL)", "H,K,L,Mult,Intensity (read from CODFILn.HKL)",
          "H,K,L,Mult, Freal, Fimag (read from CODFILn.HKL)", "Integrated Intensities"}}};
    d.companion.checks = {{Co_Xray, 1}, {Co_Codefil, 1}};
    d.companion.formats = {{Co_Brindley, Term_Format},
                           {Co_Rmua, Term_Format},
                           {Co_Rmub, Term_Format},
                           {Co_Rmuc, Term_Format}};
    d.companion.rows = {{{1079}}, {{1021, 1057}}, {{1097}}, {{Co_Codefil, Co_Global}}, {{1015}}};
    return d;
}

void register_dialogs() {
    kit::Dialog_Resource d;
    d.number = Contribution_Info_Dialog;
    d.caption = "Pattern Contribution Information";
    d.fields = {{Contribution_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"}};
    // Pages and captions are filled in step, one pair for each tab.
    kit::Tab_Pages tabs{Contribution_Tabs, {}, {}};
    for (int p = 1; p <= Pages; ++p) {
        kit::register_dialog(page(p));
        tabs.pages.push_back(First_Contribution_Page - 1 + p);
        tabs.captions.push_back("Pattern " + lkrn_runtime::int_text(p));
    }
    d.companion.tabs = {tabs};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

int entry_of(int field) {
    int e = 0;
    w::WDialogGetMenu(field, e);
    return e;
}

bool ticked(int field) {
    int on = 0;
    w::WDialogGetCheckBox(field, on);
    return on != 0;
}

// One-based place of value in the table, or 0 when it is absent, so a result can serve directly as
// a combo entry: position(Shape_Npr, 5) is 7. Callers subtract 1 to index a table and skip 0,
// which leaves the field or the model value as it was.
template <std::size_t N> int position(const std::array<int, N> &values, int value) {
    const auto *at = std::find(values.begin(), values.end(), value);
    return at == values.end() ? 0 : static_cast<int>(at - values.begin()) + 1;
}

// Needs the page to be current and phase already set. Phases that fail the test keep the labels
// they have.
void cluster_labels() {
    const auto &h = t::Phase_Header(phase);
    if (h.Jvi == 11 && h.Jbt == 2) {
        w::WDialogPutString(Co_Rmub_Label, " Reflections on same cluster: Condition I");
        w::WDialogPutString(Co_Rmuc_Label, " Reflections on same cluster: Condition II");
    }
}

// Co_Rmua is open just for integrated intensities with the special box ticked. That list also
// rewrites both labels, because cluster_labels may have replaced them.
void list_changed() {
    if (entry_of(Co_List) == Integrated_Intensities) {
        set_state(Co_Rmua, ticked(Co_Special));
        w::WDialogPutString(Co_Rmub_Label,
                            "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
        w::WDialogPutString(Co_Rmuc_Label,
                            "Weights are divide by reduced Chi**2 of precedent cycle: ");
    } else {
        set_state(Co_Rmua, false);
        cluster_labels();
    }
}

void shape_changed() {
    const bool numerical = entry_of(Co_Shape) == Numerical_Profile;
    set_state(Co_Codefil, numerical);
    set_state(Co_Global, numerical);
}

// Opens or closes the fields that depend on the one changed, on the current page; the model is not
// touched until the page is read back.
void field_changed(int id) {
    if (id == Co_Contributes) {
        const bool on = ticked(Co_Contributes);
        for (int f : Page_Fields)
            set_state(f, on);
        // The loop above opened the whole block, so the narrower rules have to run after it or
        // they would be undone: shape files by peak shape, Co_Rmua by list, then all four terms
        // closed when the special box is off.
        if (on) {
            shape_changed();
            list_changed();
            if (!ticked(Co_Special))
                for (int f : {Co_Brindley, Co_Rmua, Co_Rmub, Co_Rmuc})
                    set_state(f, false);
        }
    } else if (id == Co_Shape) {
        shape_changed();
    } else if (id == Co_List) {
        list_changed();
    } else if (id == Co_Special) {
        if (!ticked(Co_Special)) {
            lkrn_gui_messages::Info_Message(
                "Disabling this option could be affect other options. See the manual");
            for (int f : {Co_Brindley, Co_Rmua, Co_Rmub, Co_Rmuc})
                set_state(f, false);
        } else {
            for (int f : {Co_Brindley, Co_Rmub, Co_Rmuc})
                set_state(f, true);
            // Handled apart from the other three terms, since it depends on the reflection list as
            // well as on the special box.
            set_state(Co_Rmua, entry_of(Co_List) == Integrated_Intensities);
        }
    }
}

// A field showing the value held unedited keeps the four decimals of the file it shows three of.
void read_real(int field, float &value) {
    float v = 0;
    // Discards an error left by an earlier call, so that the test after the read speaks of this
    // field alone. When the read fails, value keeps what it held.
    w::WInfoError();
    w::WDialogGetReal(field, v);
    if (w::WInfoError() == 0)
        value = Unedited_Value(v, value, Term_Format);
}

int page_of(int p) {
    return First_Contribution_Page - 1 + p;
}

// Recording p in filled makes OK read this page, and shown_pattern tells the next tab change which
// page to store.
void fill(int p) {
    w::WDialogSelect(page_of(p));
    Fill_Contribution_Page(phase, p);
    filled.insert(p);
    shown_pattern = p;
    w::WDialogSelect(Contribution_Info_Dialog);
}

void read_back(int p) {
    w::WDialogSelect(page_of(p));
    Read_Contribution_Page(phase, p);
    w::WDialogSelect(Contribution_Info_Dialog);
}

} // namespace

// Expects the page of pattern p to be current. The block of fields is opened first and then closed
// case by case, so a refill also reopens what an earlier fill had closed.
void Fill_Contribution_Page(int ph, int p) {
    const Phase_Contribution pp = Load_Contribution(ph, p);
    // Set before anything else uses it, as cluster_labels looks up the phase header through this
    // variable.
    phase = ph;
    if (!pp.contributes) {
        w::WDialogPutCheckBox(Co_Contributes, 0);
        for (int f : Page_Fields)
            set_state(f, false);
        return;
    }
    w::WDialogPutCheckBox(Co_Contributes, 1);
    for (int f : Page_Fields)
        set_state(f, true);
    if (const int r = position(Type_Jtyp, pp.jtyp); r != 0)
        w::WDialogPutRadioButton(Type_Radios[static_cast<std::size_t>(r - 1)]);
    set_state(Co_Codefil, false);
    set_state(Co_Global, false);
    if (const int e = position(Shape_Npr, pp.npr); e != 0)
        w::WDialogPutOption(Co_Shape, e);
    if (pp.npr == 8) {
        set_state(Co_Codefil, true);
        set_state(Co_Global, true);
    }
    // Irf -4 is not in List_Irf, so it is mapped by hand to the entry that 4 has.
    if (const int e = pp.irf == -4 ? Integrated_Intensities : position(List_Irf, pp.irf); e != 0)
        w::WDialogPutOption(Co_List, e);
    if (!pp.special) {
        w::WDialogPutCheckBox(Co_Special, 0);
        for (int f : {Co_Brindley, Co_Rmua, Co_Rmub, Co_Rmuc})
            set_state(f, false);
        return;
    }
    w::WDialogPutCheckBox(Co_Special, 1);
    w::WDialogPutReal(Co_Brindley, pp.brind, Term_Format);
    if (std::abs(pp.irf) == 4) {
        w::WDialogPutReal(Co_Rmua, pp.rmua, Term_Format);
    } else {
        set_state(Co_Rmua, false);
        cluster_labels();
    }
    w::WDialogPutReal(Co_Rmub, pp.rmub, Term_Format);
    w::WDialogPutReal(Co_Rmuc, pp.rmuc, Term_Format);
}

// Starts from the stored record and overwrites what the page supplies. For a phase that does not
// contribute, that is the flag alone, so its other settings survive.
void Read_Contribution_Page(int ph, int p) {
    Phase_Contribution typed = Load_Contribution(ph, p);
    typed.contributes = ticked(Co_Contributes);
    if (typed.contributes) {
        int radio = 0;
        w::WDialogGetRadioButton(Co_Xray, radio);
        if (const int r = position(Type_Radios, radio); r != 0)
            typed.jtyp = Type_Jtyp[static_cast<std::size_t>(r - 1)];
        // Entry 14 lies past the 13 codes and 0 means nothing chosen; both keep the stored Npr.
        // Entry 7 becomes Shape_Npr[6], which is 5.
        if (const int e = entry_of(Co_Shape); e >= 1 && e <= static_cast<int>(Shape_Npr.size()))
            typed.npr = Shape_Npr[static_cast<std::size_t>(e - 1)];
        if (const int e = entry_of(Co_List); e >= 1 && e <= static_cast<int>(List_Irf.size()))
            typed.irf = List_Irf[static_cast<std::size_t>(e - 1)];
        typed.special = ticked(Co_Special);
        if (typed.special) {
            read_real(Co_Brindley, typed.brind);
            // Irf was taken from the combo just above, so this follows the list now chosen, not
            // the one stored.
            if (typed.irf == 4)
                read_real(Co_Rmua, typed.rmua);
            read_real(Co_Rmub, typed.rmub);
            read_real(Co_Rmuc, typed.rmuc);
        }
    }
    Store_Contribution(ph, p, typed);
}

void Open_Contribution_Dialog(int ph) {
    phase = ph;
    // Pages filled in an earlier opening must not be read back for this one.
    filled.clear();
    register_dialogs();
    w::WDialogLoad(Contribution_Info_Dialog);
    w::WDialogTitle("Pattern Contribution Information for Phase " +
                    lkrn_runtime::write_fmt("(i3)", {ph}));
    // Held to the number of pages, so that the loops below address registered pages only.
    const int npatt = std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, Pages);
    for (int p = npatt + 1; p <= Pages; ++p)
        w::WDialogTabState(Contribution_Tabs, page_of(p), w::Disabled);
    int first = 1;
    // Counts down so that the lowest contributing pattern is assigned last: with 2 and 4 of 5
    // contributing, first becomes 4, then 2. With none it stays 1.
    for (int p = npatt; p >= 1; --p)
        if (Load_Contribution(ph, p).contributes)
            first = p;
    w::WDialogSetTab(Contribution_Tabs, page_of(first));
    fill(first);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
    w::WMessageEnable(w::TabChanged, 1);
}

// Returns false to end the message loop, which only OK and Cancel do. Messages are accepted from
// the parent and from its pages.
bool Contribution_Message(int itype, const w::Win_Message &m) {
    const bool on_page =
        m.win >= First_Contribution_Page && m.win < First_Contribution_Page + Pages;
    if (m.win != Contribution_Info_Dialog && !on_page)
        return true;
    if (itype == w::TabChanged) {
        // value2 holds the dialog number of the tab chosen: 218 gives pattern 3.
        const int p = m.value2 - First_Contribution_Page + 1;
        if (p >= 1 && p <= Pages && p != shown_pattern) {
            // Stored first because fill moves shown_pattern on. Since fill loads from the model,
            // this is also what brings typed values back when the user returns to the page.
            read_back(shown_pattern);
            fill(p);
        }
        return true;
    }
    if (itype == w::FieldChanged) {
        w::WDialogSelect(page_of(shown_pattern));
        field_changed(m.value1);
        w::WDialogSelect(Contribution_Info_Dialog);
        return true;
    }
    if (itype != w::PushButton)
        return true;
    w::WDialogSelect(Contribution_Info_Dialog);
    switch (m.value1) {
    case 9:
        Show_Dialog_Help("dialog_phapatcontrib.htm");
        return true;
    case 1:
        for (int p : filled)
            read_back(p);
        [[fallthrough]];
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WMessageEnable(w::TabChanged, 0);
        w::WDialogUnload(Contribution_Info_Dialog);
        return false;
    default:
        return true;
    }
}

void Contribution_Dialog(int ph) {
    Open_Contribution_Dialog(ph);
    Run_Dialog_Messages(Contribution_Message);
}

} // namespace lkrn_vosil

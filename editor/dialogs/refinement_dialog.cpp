/*
 * Runs the dialog for the settings of a refinement and is the hub from which the sub-dialogs of
 * patterns and phases are opened. Opening loads the settings into the main fields, fills the pages
 * of the patterns in use and the page of the first phase; later tab changes refill the page that
 * comes up. The file-level current_pattern, current_phase and chosen_pattern tell the button
 * handlers what a sub-dialog is to work on. OK collects the main fields and the pattern pages into
 * one Refinement_Settings and stores it if its five real factors could be read.
 */
#include "editor/dialogs/refinement_dialog.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "editor/dialogs/atoms_dialog.h"
#include "editor/dialogs/background_definition_dialog.h"
#include "editor/dialogs/background_dialog.h"
#include "editor/dialogs/background_points_dialog.h"
#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/conical_atoms_dialog.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/dialogs/further_parameters_dialog.h"
#include "editor/dialogs/instrumental_dialog.h"
#include "editor/dialogs/integrated_intensities_dialog.h"
#include "editor/dialogs/magnetic_atoms_dialog.h"
#include "editor/dialogs/magnetic_sets_atoms_dialog.h"
#include "editor/dialogs/microstructure_dialog.h"
#include "editor/dialogs/nuclear_magnetic_atoms_dialog.h"
#include "editor/dialogs/profile_parameters_dialog.h"
#include "editor/dialogs/rigid_body_atoms_dialog.h"
#include "editor/dialogs/shift_parameters_dialog.h"
#include "editor/dialogs/symmetry_modes_atoms_dialog.h"
#include "editor/dialogs/vector_dialogs.h"
#include "editor/model/sections/phases.h"
#include "editor/model/sections/refinement.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "gui-kit/dialog_resources.h"
#include "library/runtime/format.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
namespace t = lkrn_engine_tables;
using kit::Field_Kind;

// Number of tab pages laid out in advance. The page tables Refinement_Pattern_Pages and
// Refinement_Phase_Pages are indexed up to these counts, so they have to grow together.
constexpr int Pattern_Pages = 7, Phase_Pages = 8;
// Used both to show the factors and, in store(), to tell an untouched factor from an edited one;
// the two uses must agree.
constexpr const char *Factor_Format = "(f5.2)";

// Numbers count from 1, and 0 in the first two means that there is no pattern or phase.
// chosen_pattern is the one marked by the radio buttons of the phase page, independent of the
// pattern tab in front.
int current_pattern = 0, current_phase = 0, chosen_pattern = 1;

// Patterns past the seventh get no page: a run with 9 is handled here as 7, in filling as well as
// in storing.
int npatt() {
    return std::clamp(lkrn_run_dimensions::Run_Dimensions.NPATT, 0, Pattern_Pages);
}
int nph_shown() {
    return std::clamp(t::Nph, 0, Phase_Pages);
}

// The pages differ only in their number and share the same field numbers, so a field is ambiguous
// until its page has been selected.
kit::Dialog_Resource pattern_page(int number) {
    kit::Dialog_Resource d;
    d.number = number;
    d.caption = "Pattern";
    d.fields = {{1901, Field_Kind::Label, "Refinement weighting model"},
                {Ref_Least_Squares, Field_Kind::Radio, "Least Squares"},
                {Ref_Max_Likelihood, Field_Kind::Radio, "Maximum Likelihood"},
                {Ref_Unit_Weights, Field_Kind::Radio, "Unit Weights"},
                {1902, Field_Kind::Label, "Reduction factor of number of data points:"},
                {Ref_Reduction, Field_Kind::Spin, ""},
                {Ref_Background, Field_Kind::Push_Button, "Background"},
                {Ref_Instrumental, Field_Kind::Push_Button, "Instrumental"},
                {Ref_Microabsorption, Field_Kind::Push_Button, "Micro-Absorption"}};
    d.companion.ranges = {{Ref_Reduction, 0, 1000}};
    d.companion.rows = {{{1901}},
                        {{1902, Ref_Reduction}},
                        {{Ref_Background, Ref_Instrumental, Ref_Microabsorption}}};
    return d;
}

kit::Dialog_Resource phase_page(int number) {
    kit::Dialog_Resource d;
    d.number = number;
    d.caption = "Phase";
    d.fields = {{Ref_Atoms, Field_Kind::Push_Button, "Atoms"},
                {Ref_Kvectors, Field_Kind::Push_Button, "Prop. Vectors"},
                {Ref_Profile, Field_Kind::Push_Button, "Profile"},
                {Ref_Microstructure, Field_Kind::Push_Button, "Micro-Structure"},
                {Ref_Hkl_Shifts, Field_Kind::Push_Button, "HKL Shifts"},
                {Ref_Further, Field_Kind::Push_Button, "Further Parameters"},
                {1901, Field_Kind::Label, "Patterns"}};
    std::vector<int> radios;
    // The radio buttons have consecutive numbers, the one for pattern p being Ref_Pattern_Radio +
    // p - 1. read_chosen_pattern turns this around.
    for (int p = 1; p <= Pattern_Pages; ++p) {
        d.fields.push_back(
            {Ref_Pattern_Radio + p - 1, Field_Kind::Radio, lkrn_runtime::int_text(p)});
        radios.push_back(Ref_Pattern_Radio + p - 1);
    }
    d.companion.rows = {{{Ref_Atoms, Ref_Kvectors, Ref_Profile}},
                        {{Ref_Microstructure, Ref_Hkl_Shifts, Ref_Further}},
                        {{1901}},
                        {radios}};
    return d;
}

// Registers the full set of pages whatever the run contains; Open_Refinement_Dialog then disables
// the tabs that have no pattern or phase.
void register_dialogs() {
    kit::Tab_Pages patterns{Ref_Pattern_Tabs, {}, {}}, phases{Ref_Phase_Tabs, {}, {}};
    for (int p = 1; p <= Pattern_Pages; ++p) {
        kit::register_dialog(pattern_page(Refinement_Pattern_Pages[p - 1]));
        patterns.pages.push_back(Refinement_Pattern_Pages[p - 1]);
        patterns.captions.push_back("Pattern " + lkrn_runtime::int_text(p));
    }
    for (int ph = 1; ph <= Phase_Pages; ++ph) {
        kit::register_dialog(phase_page(Refinement_Phase_Pages[ph - 1]));
        phases.pages.push_back(Refinement_Phase_Pages[ph - 1]);
        phases.captions.push_back("Phase " + lkrn_runtime::int_text(ph));
    }
    kit::Dialog_Resource d;
    d.number = Refinement_Info_Dialog;
    d.caption = "Refinement Information";
    d.fields = {{1801, Field_Kind::Label, "Cycles of Refinement:"},
                {Ref_Cycles, Field_Kind::Spin, ""},
                {1802, Field_Kind::Label, "Forced Termination when  shifts <"},
                {Ref_Eps, Field_Kind::Real, ""},
                {1803, Field_Kind::Label, " x  E.S.D."},
                {1804, Field_Kind::Label, "Stop Criterium of Covergence"},
                {1805, Field_Kind::Label, "Others:"},
                {Ref_Stop, Field_Kind::Combo, ""},
                {Ref_Bragg_Excl, Field_Kind::Check_Box,
                 "Bragg R-Factor excluding  reflections limiting excluded regions"},
                {1806, Field_Kind::Label, "Relaxation Factors for Shifts"},
                {1807, Field_Kind::Label, "Atomic"},
                {Ref_R_at, Field_Kind::Real, ""},
                {1808, Field_Kind::Label, "Anisotropic"},
                {Ref_R_an, Field_Kind::Real, ""},
                {1810, Field_Kind::Label, "Profile"},
                {Ref_R_pr, Field_Kind::Real, ""},
                {1811, Field_Kind::Label, "Global"},
                {Ref_R_gl, Field_Kind::Real, ""},
                {1812, Field_Kind::Label, "Reflections ordering"},
                {Ref_Order_First, Field_Kind::Radio, "Only at the first cycle"},
                {Ref_Order_Each, Field_Kind::Radio, "Each cycle"},
                {Ref_Pattern_Tabs, Field_Kind::Tab, ""},
                {Ref_Phase_Tabs, Field_Kind::Tab, ""},
                {1, Field_Kind::Push_Button, "OK"},
                {2, Field_Kind::Push_Button, "Cancel"},
                {9, Field_Kind::Push_Button, "Help"}};
    // The position of a text in this list is the option number exchanged with
    // Refinement_Settings::stop, so reordering the texts would change the meaning of stored
    // values.
    d.companion.menus = {
        {Ref_Stop,
         {"None", "Criterion of Convergence is NOT applied (Profile Matching Mode)",
          "Local Divergence (Increase Chi**2)"}}};
    d.companion.ranges = {{Ref_Cycles, 0, 100000}};
    d.companion.formats = {{Ref_Eps, Factor_Format},
                           {Ref_R_at, Factor_Format},
                           {Ref_R_an, Factor_Format},
                           {Ref_R_pr, Factor_Format},
                           {Ref_R_gl, Factor_Format}};
    d.companion.tabs = {patterns, phases};
    d.companion.rows = {{{1801, Ref_Cycles, 1802, Ref_Eps, 1803}},
                        {{1804}},
                        {{1805, Ref_Stop}},
                        {{1806}},
                        {{1807, Ref_R_at, 1808, Ref_R_an, 1810, Ref_R_pr, 1811, Ref_R_gl}},
                        {{1812}}};
    kit::register_dialog(d);
}

// Acts on the dialog selected at the moment, so callers select the page first.
void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Out-of-range numbers are pulled to the nearest page; 0, for no pattern, gives the first one,
// which is then shown greyed.
int page_of_pattern(int p) {
    return Refinement_Pattern_Pages[std::clamp(p, 1, Pattern_Pages) - 1];
}
int page_of_phase(int ph) {
    return Refinement_Phase_Pages[std::clamp(ph, 1, Phase_Pages) - 1];
}

// Takes a pattern from 1 to npatt(); the number is not looked at when the run has no pattern, and
// the first page is then greyed. Either way the main dialog is selected again on return.
void fill_pattern_page(int p) {
    if (npatt() == 0) {
        w::WDialogSelect(Refinement_Pattern_Pages[0]);
        for (int f : {Ref_Background, Ref_Instrumental, Ref_Microabsorption, Ref_Reduction,
                      Ref_Least_Squares, Ref_Max_Likelihood, Ref_Unit_Weights})
            set_state(f, false);
        w::WDialogSelect(Refinement_Info_Dialog);
        return;
    }
    const auto shown = Load_Refinement().patterns[static_cast<std::size_t>(p - 1)];
    w::WDialogSelect(page_of_pattern(p));
    w::WDialogRangeInteger(Ref_Reduction, 0, 1000);
    w::WDialogPutInteger(Ref_Reduction, *shown.reduction);
    // The weighting is an offset from the first of three radio buttons, so their numbers must stay
    // consecutive and in this order: 0 marks Least Squares, 1 the next one. store() subtracts the
    // same base.
    w::WDialogPutRadioButton(Ref_Least_Squares + shown.weighting);
    const int job = t::Job(p);
    const bool crystal = t::Cry != 0;
    // The button is open only if pattern_button would find a dialog to open for the same number.
    set_state(Ref_Background, !crystal && Background_Dialog_For(Signed_Nba(p)) != 0);
    set_state(Ref_Instrumental, !crystal);
    set_state(Ref_Microabsorption, !crystal && (job == 0 || job == 2) && t::Ilo(p) == 0);
    w::WDialogSelect(Refinement_Info_Dialog);
}

// Gives the lowest pattern the phase contributes to, or 0 if there is none; callers must test for
// 0 before using it as an index.
int first_contribution(int ph) {
    for (int p = 1; p <= npatt(); ++p)
        if (t::Phase_Pattern(ph, p).Contr != 0)
            return p;
    return 0;
}

// Opens the buttons that make sense for the phase. It also marks the first contributing pattern,
// so a caller that relies on chosen_pattern has to call read_chosen_pattern afterwards.
void fill_phase_page(int ph) {
    if (t::Nph <= 0) {
        w::WDialogSelect(Refinement_Phase_Pages[0]);
        for (int f : {Ref_Atoms, Ref_Kvectors, Ref_Profile, Ref_Microstructure, Ref_Hkl_Shifts,
                      Ref_Further})
            set_state(f, false);
        for (int p = 1; p <= Pattern_Pages; ++p)
            set_state(Ref_Pattern_Radio + p - 1, false);
        w::WDialogSelect(Refinement_Info_Dialog);
        return;
    }
    w::WDialogSelect(page_of_phase(ph));
    for (int p = 1; p <= Pattern_Pages; ++p)
        set_state(Ref_Pattern_Radio + p - 1, p <= npatt() && t::Phase_Pattern(ph, p).Contr != 0);
    const int first = first_contribution(ph);
    // The test for first > 0 must stay in front, since it keeps 0 from being used as a pattern
    // number.
    const bool intensities = first > 0 && std::abs(t::Phase_Pattern(ph, first).Irf) == 4;
    if (first > 0)
        w::WDialogPutRadioButton(Ref_Pattern_Radio + first - 1);
    w::WDialogPutString(Ref_Profile, intensities ? "Intensities" : "Profile");
    // These dialogs work on a phase within a pattern, so without a contributing pattern there is
    // nothing for them to open. Atoms and propagation vectors belong to the phase alone and do not
    // depend on it.
    set_state(Ref_Profile, first > 0);
    set_state(Ref_Microstructure, first > 0 && !intensities);
    set_state(Ref_Hkl_Shifts, first > 0);
    set_state(Ref_Further, first > 0);
    const int jbt = std::abs(t::Phase_Header(ph).Jbt);
    set_state(Ref_Atoms, jbt != 2 && jbt != 3);
    set_state(Ref_Kvectors, true);
    w::WDialogSelect(Refinement_Info_Dialog);
}

// The kit returns the number of the marked button, so Ref_Pattern_Radio + 2 becomes pattern 3. If
// the answer lies outside the group, or there is no phase, the previous choice stands.
int read_chosen_pattern() {
    if (current_phase < 1)
        return chosen_pattern;
    w::WDialogSelect(page_of_phase(current_phase));
    int which = 0;
    w::WDialogGetRadioButton(Ref_Pattern_Radio, which);
    w::WDialogSelect(Refinement_Info_Dialog);
    if (which >= Ref_Pattern_Radio && which < Ref_Pattern_Radio + Pattern_Pages)
        chosen_pattern = which - Ref_Pattern_Radio + 1;
    return chosen_pattern;
}

void open_atoms(int ph) {
    // The sign is dropped, so a negative Jbt opens the same dialog as the positive one.
    switch (std::abs(t::Phase_Header(ph).Jbt)) {
    case 0:
    case 2:
        Atoms_Dialog(ph);
        break;
    case 1:
        Magnetic_Atoms_Dialog(ph);
        break;
    case 4:
        Rigid_Body_Atoms_Dialog(ph);
        break;
    case 5:
        Conical_Atoms_Dialog(ph);
        break;
    case 10:
        Nuclear_Magnetic_Atoms_Dialog(ph);
        break;
    case 15:
        Magnetic_Sets_Atoms_Dialog(ph);
        break;
    case 6:
        Symmetry_Modes_Atoms_Dialog(ph);
        break;
    default:
        // The other atom models have their own dialogs; any other value opens none.
        break;
    }
}

std::optional<float> real_of(int field) {
    float v = 0;
    // The first call clears an error left by earlier work, so that the second one reports on this
    // read alone. An empty result therefore means an unreadable field, which a typed 0 does not.
    w::WInfoError();
    w::WDialogGetReal(field, v);
    return w::WInfoError() == 0 ? std::optional<float>(v) : std::nullopt;
}

std::optional<int> integer_of(int field) {
    int v = 0;
    w::WInfoError();
    w::WDialogGetInteger(field, v);
    return w::WInfoError() == 0 ? std::optional<int>(v) : std::nullopt;
}

// Expects the main dialog to be selected, as Refinement_Message does. Returns false, with nothing
// stored, if one of the five real fields could not be read.
bool store() {
    Refinement_Settings s;
    s.cycles = integer_of(Ref_Cycles);
    s.eps = real_of(Ref_Eps);
    s.r_at = real_of(Ref_R_at);
    s.r_an = real_of(Ref_R_an);
    s.r_pr = real_of(Ref_R_pr);
    s.r_gl = real_of(Ref_R_gl);
    // The fields show two decimals of factors the file may hold to four.
    const Refinement_Settings held = Load_Refinement();
    // The pairs hold pointers into s, so the assignment changes the settings themselves. A held
    // 0.8765 is shown as 0.88; if 0.88 comes back, the held number is kept. A field that could not
    // be read stays empty and is refused further down.
    for (auto [typed, was] :
         {std::pair{&s.eps, held.eps}, std::pair{&s.r_at, held.r_at}, std::pair{&s.r_an, held.r_an},
          std::pair{&s.r_pr, held.r_pr}, std::pair{&s.r_gl, held.r_gl}})
        if (*typed && was)
            *typed = Unedited_Value(**typed, *was, Factor_Format);
    int order = 0;
    w::WDialogGetRadioButton(Ref_Order_First, order);
    s.each_cycle = order == Ref_Order_Each;
    int excl = 0;
    w::WDialogGetCheckBox(Ref_Bragg_Excl, excl);
    s.bragg_excluded = excl != 0;
    w::WDialogGetMenu(Ref_Stop, s.stop);
    // Every page was filled on opening, so each holds its pattern's values or the user's.
    for (int p = 1; p <= npatt(); ++p) {
        w::WDialogSelect(page_of_pattern(p));
        Refinement_Settings::Pattern typed;
        typed.reduction = integer_of(Ref_Reduction);
        int radio = 0;
        w::WDialogGetRadioButton(Ref_Least_Squares, radio);
        if (radio >= Ref_Least_Squares && radio <= Ref_Unit_Weights)
            typed.weighting = radio - Ref_Least_Squares;
        // Pushed in pattern order, so entry p - 1 belongs to pattern p, the same indexing that
        // fill_pattern_page uses.
        s.patterns.push_back(typed);
    }
    w::WDialogSelect(Refinement_Info_Dialog);
    const std::pair<const std::optional<float> &, const char *> reals[] = {
        {s.eps, "Forced Termination when  shifts <"},
        {s.r_at, "Relaxation Factors for Shifts, Atomic"},
        {s.r_an, "Relaxation Factors for Shifts, Anisotropic"},
        {s.r_pr, "Relaxation Factors for Shifts, Profile"},
        {s.r_gl, "Relaxation Factors for Shifts, Global"}};
    // Stops at the first empty factor, so the user gets one message at a time. The integers are
    // not tested here and may reach Store_Refinement empty.
    for (const auto &[value, caption] : reals)
        if (!value) {
            Refuse_Unread_Field(Refinement_Info_Dialog, caption);
            return false;
        }
    Store_Refinement(s);
    return true;
}

// Both message kinds are switched off on OK and on Cancel, undoing what opening and run_sub
// switched on.
void close() {
    w::WMessageEnable(w::FieldChanged, 0);
    w::WMessageEnable(w::TabChanged, 0);
    w::WDialogUnload(Refinement_Info_Dialog);
}

// A sub-dialog runs its own loop; this one is current again afterwards.
template <class Sub> void run_sub(Sub sub) {
    sub();
    w::WDialogSelect(Refinement_Info_Dialog);
    w::WMessageEnable(w::FieldChanged, 1);
    w::WMessageEnable(w::TabChanged, 1);
}

// Returns true in all cases, as a button on a pattern page never ends the dialog.
bool pattern_button(int button) {
    const int p = current_pattern;
    if (p < 1)
        return true;
    switch (button) {
    case Ref_Background: {
        // Worked out at the time of the click, so it follows the value the model has now. A result
        // of 0 opens nothing.
        const int dialog = Background_Dialog_For(Signed_Nba(p));
        if (dialog == Background_Points_Info_Dialog)
            run_sub([p] { Background_Points_Dialog(p); });
        else if (dialog == Background_Definition_Info_Dialog)
            run_sub([p] { Background_Definition_Dialog(p); });
        return true;
    }
    case Ref_Instrumental:
        run_sub([p] { Instrumental_Dialog(p); });
        return true;
    case Ref_Microabsorption:
        run_sub([p] { Microabsorption_Dialog(p); });
        return true;
    default:
        return true;
    }
}

// Like pattern_button, never ends the dialog. The sub-dialogs that work on a single pattern take
// the one marked on the phase page, read at the moment of the click.
bool phase_button(int button) {
    const int ph = current_phase;
    if (ph < 1)
        return true;
    switch (button) {
    case Ref_Atoms:
        run_sub([ph] { open_atoms(ph); });
        return true;
    case Ref_Kvectors:
        run_sub([ph] { Propagation_Vectors_Dialog(ph); });
        return true;
    case Ref_Profile: {
        const int p = read_chosen_pattern();
        // Decided by the pattern chosen now; fill_phase_page set the button's caption from the
        // first contributing one.
        if (std::abs(t::Phase_Pattern(ph, p).Irf) != 4)
            run_sub([ph, p] { Profile_Parameters_Dialog(ph, p); });
        else
            run_sub([ph, p] { Integrated_Intensities_Dialog(ph, p); });
        return true;
    }
    case Ref_Further: {
        const int p = read_chosen_pattern();
        run_sub([ph, p] { Further_Parameters_Dialog(ph, p); });
        return true;
    }
    case Ref_Microstructure: {
        const int p = read_chosen_pattern();
        run_sub([ph, p] { Microstructure_Dialog(ph, p); });
        return true;
    }
    case Ref_Hkl_Shifts: {
        const int p = read_chosen_pattern();
        run_sub([ph, p] { Shift_Parameters_Dialog(ph, p); });
        return true;
    }
    default:
        return true;
    }
}

} // namespace

// The first test wins where both would match: 12 gives the points dialog, 1 the definition dialog.
// A number that neither test takes gives 0, which disables the Background button.
int Background_Dialog_For(int nba) {
    if (nba >= 2 || nba <= -Min_Spline_Points)
        return Background_Points_Info_Dialog;
    if (nba >= -5 && nba <= 1 && nba != -2)
        return Background_Definition_Info_Dialog;
    return 0;
}

void Open_Refinement_Dialog() {
    register_dialogs();
    w::WDialogLoad(Refinement_Info_Dialog);
    Single_Contribution();
    // With two patterns this disables tabs 3 to 7; with none it disables all seven.
    for (int p = npatt() + 1; p <= Pattern_Pages; ++p)
        w::WDialogTabState(Ref_Pattern_Tabs, page_of_pattern(p), w::Disabled);
    for (int ph = nph_shown() + 1; ph <= Phase_Pages; ++ph)
        w::WDialogTabState(Ref_Phase_Tabs, page_of_phase(ph), w::Disabled);
    const Refinement_Settings s = Load_Refinement();
    // The optionals are read without a test, so Load_Refinement has to supply the cycles and the
    // five factors.
    w::WDialogRangeInteger(Ref_Cycles, 0, 100000);
    w::WDialogPutInteger(Ref_Cycles, *s.cycles);
    w::WDialogPutReal(Ref_Eps, *s.eps, Factor_Format);
    w::WDialogPutReal(Ref_R_at, *s.r_at, Factor_Format);
    w::WDialogPutReal(Ref_R_an, *s.r_an, Factor_Format);
    w::WDialogPutReal(Ref_R_pr, *s.r_pr, Factor_Format);
    w::WDialogPutReal(Ref_R_gl, *s.r_gl, Factor_Format);
    // The stop criterion and this check box exclude each other; Refinement_Message keeps the same
    // rule while the dialog is open.
    if (s.bragg_excluded) {
        set_state(Ref_Stop, false);
        w::WDialogPutCheckBox(Ref_Bragg_Excl, 1);
    } else {
        w::WDialogPutOption(Ref_Stop, s.stop);
    }
    w::WDialogPutRadioButton(s.each_cycle ? Ref_Order_Each : Ref_Order_First);
    // Set anew at each opening, because the variables outlive the dialog and could point at a
    // pattern or phase of an earlier run.
    current_pattern = npatt() > 0 ? 1 : 0;
    current_phase = t::Nph > 0 ? 1 : 0;
    chosen_pattern = 1;
    // Each pattern page holds its values from the start: OK reads them all.
    for (int p = npatt(); p >= 1; --p)
        fill_pattern_page(p);
    if (npatt() == 0)
        fill_pattern_page(0);
    w::WDialogSetTab(Ref_Pattern_Tabs, page_of_pattern(std::max(current_pattern, 1)));
    // One phase page is enough at the start: store() reads nothing from these pages, and the
    // others are filled when their tab is chosen.
    fill_phase_page(current_phase);
    w::WDialogSetTab(Ref_Phase_Tabs, page_of_phase(std::max(current_phase, 1)));
    // The fill may have marked a pattern other than 1, for example 2 if the phase does not
    // contribute to the first.
    if (current_phase > 0)
        read_chosen_pattern();
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
    w::WMessageEnable(w::TabChanged, 1);
}

// Returns false once the dialog has been closed and true to go on. Messages from windows other
// than the main dialog and its pages are passed over.
bool Refinement_Message(int itype, const w::Win_Message &m) {
    const int *pp =
        std::find(std::begin(Refinement_Pattern_Pages), std::end(Refinement_Pattern_Pages), m.win);
    const int *php =
        std::find(std::begin(Refinement_Phase_Pages), std::end(Refinement_Phase_Pages), m.win);
    const bool on_pattern_page = pp != std::end(Refinement_Pattern_Pages);
    const bool on_phase_page = php != std::end(Refinement_Phase_Pages);
    if (m.win != Refinement_Info_Dialog && !on_pattern_page && !on_phase_page)
        return true;
    w::WDialogSelect(Refinement_Info_Dialog);
    if (itype == w::TabChanged) {
        // Both tab sets send the same kind of message, so the page now in front, in value2, is
        // looked up in both tables. Its position gives the number: the third entry of the pattern
        // table is pattern 3.
        const int *pat = std::find(std::begin(Refinement_Pattern_Pages),
                                   std::end(Refinement_Pattern_Pages), m.value2);
        const int *pha = std::find(std::begin(Refinement_Phase_Pages),
                                   std::end(Refinement_Phase_Pages), m.value2);
        if (pat != std::end(Refinement_Pattern_Pages)) {
            current_pattern = static_cast<int>(pat - Refinement_Pattern_Pages) + 1;
            fill_pattern_page(current_pattern);
        } else if (pha != std::end(Refinement_Phase_Pages)) {
            current_phase = static_cast<int>(pha - Refinement_Phase_Pages) + 1;
            fill_phase_page(current_phase);
            // Must follow the fill, which may have moved the mark to this phase's first
            // contributing pattern; otherwise the phase buttons would work on the pattern chosen
            // for the previous phase.
            read_chosen_pattern();
        }
        return true;
    }
    if (itype == w::FieldChanged) {
        // The check box may be the field being left or the one being entered, so both are tested.
        // The state is then read from the box itself.
        if (m.value1 == Ref_Bragg_Excl || m.value2 == Ref_Bragg_Excl) {
            int excl = 0;
            w::WDialogGetCheckBox(Ref_Bragg_Excl, excl);
            set_state(Ref_Stop, excl == 0);
        }
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Ref_Background:
    case Ref_Instrumental:
    case Ref_Microabsorption:
        return pattern_button(m.value1);
    case Ref_Atoms:
    case Ref_Kvectors:
    case Ref_Profile:
    case Ref_Microstructure:
    case Ref_Hkl_Shifts:
    case Ref_Further:
        return phase_button(m.value1);
    case 9:
        Show_Dialog_Help("dialog_refinement.htm");
        return true;
    case 1:
        // After a refusal the dialog stays open with what the user typed.
        if (!store())
            return true;
        close();
        return false;
    // Drops what was typed in this dialog. Values a sub-dialog stored on its own OK, such as the
    // profile parameters, are already in the model and stay there.
    case 2:
        close();
        return false;
    default:
        return true;
    }
}

// Returns to the caller when Refinement_Message has answered false, after a successful OK or a
// Cancel.
void Refinement_Dialog_Loop() {
    Open_Refinement_Dialog();
    Run_Dialog_Messages(Refinement_Message);
}

} // namespace lkrn_vosil

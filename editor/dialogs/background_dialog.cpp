/*
 * Lets the user pick the kind of background for one pattern, with the polynomial's origin and the
 * Fourier filter's window, and stores the choice on OK. The kind travels as Nba, as
 * Background_Mode and as a radio button: opening goes from Nba to button, storing goes back the
 * other way. The ticked button also decides which of the window, file name and browse fields are
 * enabled. The message function returns false once the dialog is unloaded.
 */
#include "editor/dialogs/background_dialog.h"

#include <array>
#include <optional>
#include <string>

#include "editor/dialogs/code_cells.h"
#include "editor/dialogs/dialog_help.h"
#include "editor/dialogs/dialog_messages.h"
#include "editor/model/sections/background.h"
#include "gui-kit/dialog_resources.h"

namespace lkrn_vosil {

namespace {

namespace kit = lkrn_gui_kit;
namespace w = lkrn_winteracter;
using kit::Field_Kind;

// Used both to show a value and to tell whether it was edited. The two uses must share one format,
// or an untouched field would pass for a new value.
constexpr const char *Origin_Format = "(f10.3)", *Window_Format = "(f10.2)";

// Set on opening, so that store() knows which pattern to write.
int pattern = 0;

// The radio button of each kind, in the order of the kinds.
constexpr std::array<int, 9> Radio_Of_Mode = {Bkg_Poly6,       Bkg_Poly12,  Bkg_Debye,
                                              Bkg_Fourier_Cos, Bkg_Filter,  Bkg_File,
                                              Bkg_Linear,      Bkg_Splines, Bkg_Chebyshev};
// The enum value is the index into the table, so both must keep the same order: mode 4 gives
// Bkg_Filter, and mode_of turns Bkg_Filter back into 4.
int radio_for(int nba) {
    return Radio_Of_Mode[static_cast<std::size_t>(Background_Mode_For(nba))];
}
// A number that is not in the table, such as the 0 ticked() starts from, counts as the
// six-coefficient polynomial.
Background_Mode mode_of(int radio) {
    for (std::size_t k = 0; k < Radio_Of_Mode.size(); ++k)
        if (Radio_Of_Mode[k] == radio)
            return static_cast<Background_Mode>(k);
    return Background_Mode::Polynomial_6;
}

void register_dialog() {
    kit::Dialog_Resource d;
    d.number = Background_Info_Dialog;
    d.caption = "Background Information";
    d.fields = {
        {1015, Field_Kind::Label, "Background Mode"},
        {Bkg_Poly6, Field_Kind::Radio, " 6-Coefficients polynomial function"},
        {Bkg_Poly12, Field_Kind::Radio, "12-Coefficients polynomial function"},
        {Bkg_Debye, Field_Kind::Radio, "Debye-like (12-coeff.)+ polynomial functions (6-coeff)"},
        {Bkg_Fourier_Cos, Field_Kind::Radio, "12-Coefficients Fourier-cosine series"},
        {Bkg_Chebyshev, Field_Kind::Radio, "24-Coefficients Chebyshev polynomials"},
        {Bkg_Filter, Field_Kind::Radio, "Fourier Filtering"},
        {Bkg_File, Field_Kind::Radio, "Background File transformed by 4-coefficients expression"},
        {Bkg_Linear, Field_Kind::Radio,
         "Linear Interpolation between a set background points with refinable heights"},
        {Bkg_Splines, Field_Kind::Radio, "Interpolation by cubic splines"},
        {1014, Field_Kind::Label, "Origin of the polynomial:"},
        {Bkg_Origin, Field_Kind::Real, ""},
        {1013, Field_Kind::Label, "Number of points taken for Fourier Filter:"},
        {Bkg_Window, Field_Kind::Real, ""},
        {Bkg_File_Name, Field_Kind::String, ""},
        {Bkg_Browse, Field_Kind::Push_Button, "Browse..."},
        {1, Field_Kind::Push_Button, "OK"},
        {2, Field_Kind::Push_Button, "Cancel"}};
    // Only a starting state: opening ticks the button of the pattern's own kind afterwards.
    d.companion.checks = {{Bkg_Poly6, 1}};
    d.companion.formats = {{Bkg_Origin, Origin_Format}, {Bkg_Window, Window_Format}};
    d.companion.lengths = {{Bkg_File_Name, 255}};
    d.companion.rows = {
        {{1015}}, {{1014, Bkg_Origin}}, {{1013, Bkg_Window}}, {{Bkg_File_Name, Bkg_Browse}}};
    kit::register_dialog(d);
}

void set_state(int field, bool on) {
    w::WDialogFieldState(field, on ? w::Enabled : w::Disabled);
}

// Passing 0, which is no button's number, disables all three fields.
void radio_states(int radio) {
    set_state(Bkg_Window, radio == Bkg_Filter);
    set_state(Bkg_File_Name, radio == Bkg_File);
    set_state(Bkg_Browse, radio == Bkg_File);
}

// Bkg_Poly6 stands for the whole radio group here; the call reports whichever of its buttons is
// set.
int ticked() {
    int which = 0;
    w::WDialogGetRadioButton(Bkg_Poly6, which);
    return which;
}

void browse() {
    std::string name;
    w::WSelectFile("Name of Background Data File|*.bac|", w::LoadDialog, name,
                   "Kestrand Input Files");
    // Leaving the file selector without a choice keeps the name already in the field.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || name.empty())
        return;
    // The dot is looked for only after the last slash, so a dot in a folder name does not count:
    // "run.1/data" becomes "run.1/data.bac", while "data.txt" stays as it is.
    const std::size_t sep = name.rfind('/');
    if (name.find('.', sep == std::string::npos ? 0 : sep) == std::string::npos)
        name += ".bac";
    w::WDialogPutString(Bkg_File_Name, name);
}

// Empty when the field does not read as a number.
std::optional<float> read_real(int field) {
    float v = 0;
    // Clears an error left by an earlier call, so that the test below judges this read alone.
    w::WInfoError();
    w::WDialogGetReal(field, v);
    return w::WInfoError() == 0 ? std::optional<float>(v) : std::nullopt;
}

// Returns false, with nothing stored, when the origin is not a number; the caller then leaves the
// dialog open.
bool store() {
    Background_Kind typed;
    // The fields show fewer decimals than the file may hold: unedited, they keep its value.
    const Background_Kind held = Load_Background(pattern);
    // With an origin of 10.1234 the field shows 10.123; reading 10.123 back keeps 10.1234, while
    // 10.125 replaces it.
    typed.origin = read_real(Bkg_Origin);
    if (typed.origin && held.origin)
        typed.origin = Unedited_Value(*typed.origin, *held.origin, Origin_Format);
    const int radio = ticked();
    // The present Nba goes in along with the kind, as the new one may depend on both.
    typed.nba = Background_Nba_For(mode_of(radio), Signed_Nba(pattern));
    // For other kinds the window field is disabled, so its text is not read.
    if (radio == Bkg_Filter) {
        typed.window = read_real(Bkg_Window);
        if (typed.window && held.window)
            typed.window = Unedited_Value(*typed.window, *held.window, Window_Format);
    }
    if (!typed.origin) {
        Refuse_Unread_Field(Background_Info_Dialog, "Origin of the polynomial");
        return false;
    }
    Store_Background(pattern, typed);
    return true;
}

} // namespace

void Open_Background_Dialog(int p) {
    pattern = p;
    register_dialog();
    w::WDialogLoad(Background_Info_Dialog);
    w::WDialogRangeReal(Bkg_Window, 0.0f, 100000.0f);
    // Everything that depends on the kind starts disabled until the pattern's button is known.
    radio_states(0);
    const Background_Kind now = Load_Background(p);
    // Relies on Load_Background giving an origin, and further down a window for the filter kind.
    w::WDialogPutReal(Bkg_Origin, *now.origin, Origin_Format);
    const int radio = radio_for(now.nba);
    w::WDialogPutRadioButton(radio);
    radio_states(radio);
    if (radio == Bkg_Filter)
        w::WDialogPutReal(Bkg_Window, *now.window, Window_Format);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    w::WMessageEnable(w::FieldChanged, 1);
}

bool Background_Message(int itype, const w::Win_Message &m) {
    if (m.win != Background_Info_Dialog)
        return true;
    w::WDialogSelect(Background_Info_Dialog);
    if (itype == w::FieldChanged) {
        // Run for a change in any field: the states depend only on the ticked button, so repeating
        // this does no harm.
        radio_states(ticked());
        return true;
    }
    if (itype != w::PushButton)
        return true;
    switch (m.value1) {
    case Bkg_Browse:
        browse();
        return true;
    case 9:
        Show_Dialog_Help("dialog_patbackground.htm");
        return true;
    case 1:
        if (!store())
            return true;
        // After a successful store, OK closes the dialog by the same steps as Cancel.
        [[fallthrough]];
    case 2:
        w::WMessageEnable(w::FieldChanged, 0);
        w::WDialogUnload(Background_Info_Dialog);
        return false;
    default:
        return true;
    }
}

void Pattern_Background_Dialog(int p) {
    Open_Background_Dialog(p);
    Run_Dialog_Messages(Background_Message);
}

} // namespace lkrn_vosil

/*
 * Writes the picked peaks of the fit as text input for several peak-indexing and k-vector search
 * programs or as a plain list, and the background points as a list of their own. Save_Peaks_File
 * turns a format word into one of five writers that share one signature. Apart from the plain
 * list, a writer fills a parameter dialog with defaults, reads it back while it is still loaded,
 * asks for a file name, builds the whole text in memory and writes it in one go. The shared
 * message carries the reason after a failure or a cancel, and the written name after success. The
 * dialogs have to be registered before those writers can load them.
 */
#include "plotter/fitting/peak_files.h"

#include <filesystem>
#include <initializer_list>
#include <utility>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/winteracter.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/operations/auto_search.h"
#include "plotter/state/fit_model.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_state.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace rt = lkrn_runtime;

namespace {

constexpr char CR = '\r';
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr const char *Cancelled = "Cancelled";
constexpr const char *Peaks_Open_Message = "Unable to write peaks data file!";

// Dialog 150.
constexpr int Tr_Title = 1386, Tr_Lines = 1384;
constexpr int Tr_Theta = 1020, Tr_2theta = 1021, Tr_Dspacing = 1023, Tr_Q = 1022;
// The six crystal systems are addressed as Tr_Cubic + k, so their numbers must stay consecutive
// and in the order cubic, tetragonal, hexagonal, orthorhombic, monoclinic, triclinic.
constexpr int Tr_Cubic = 1360; // to 1365
constexpr int Tr_Amax = 1366, Tr_Bmax = 1367, Tr_Cmax = 1368, Tr_Bemin = 1369, Tr_Bemax = 1370;
constexpr int Tr_Volmin = 1371, Tr_Volmax = 1372, Tr_Wave = 1373, Tr_Poimol = 1374;
constexpr int Tr_Dens = 1375, Tr_Delden = 1376, Tr_Eps = 1377, Tr_Fom = 1378, Tr_Nimp = 1379;
constexpr int Tr_Zero_Search = 1380, Tr_Zero_Refine = 1381, Tr_Option06 = 1593;
// Dialog 164.
constexpr int Vx_Title = 1565, Vx_Lattice = 1566, Vx_Cell = 1567, Vx_Tolerance = 1568;
constexpr int Vx_Krange = 1569, Vx_Kdiv = 1570, Vx_Wave = 1575;
constexpr int Vx_Short = 1571, Vx_Long = 1572, Vx_None = 1573, Vx_Special = 1574;
// Dialog 167.
constexpr int Ito_Title = 1594, Ito_Wave = 1598, Ito_Zero = 1602;
// Dialog 168.
constexpr int Trr_Title = 1603, Trr_Theta = 1604, Trr_2theta = 1605, Trr_Dspacing = 1606;
constexpr int Trr_Edge = 1607, Trr_Volume = 1608, Trr_Beta = 1609, Trr_Zero = 1610;
constexpr int Trr_Wave = 1611, Trr_Merit = 1613;

std::string trim_right(std::string_view s) {
    return lkrn_text::trimmed_right(s);
}

// Cuts first and trims afterwards, because the cut itself can leave blanks at the end: "ab  cd"
// with n = 3 becomes "ab " and then "ab". The result can therefore be shorter than n.
std::string first_chars(const std::string &s, std::size_t n) {
    return trim_right(std::string_view(s).substr(0, std::min(n, s.size())));
}

// The writers describe the first pattern of the list, whichever others are loaded, so Profiles and
// ProfileInfos must both have an entry 0 when they are called.
const Diffraction_Pattern &profile1() {
    return Profile_List.Profiles[0];
}
const Profile_Info &info1() {
    return Profile_List.ProfileInfos[0];
}

// Ends without a line break; callers put one in front of whatever follows.
std::string data_file_line() {
    return "! Data file : " + trim_right(info1().file_folder) + Plot_Config.PathSeparator +
           trim_right(info1().file_name);
}

// The first and second wavelength and their ratio for the search's peak type.
struct Waves {
    float first, second, ratio;
};
// Type 1 takes the wavelength of the pattern itself for both values with ratio 1. Types 2 to 4 are
// fixed pairs with ratio 0.5 that do not look at the pattern, and any other type gives a single
// wavelength with the second value and the ratio at zero.
Waves peak_type_waves() {
    switch (Search_Settings.peak_type) {
    case 1: {
        const float l = profile1().conversion[0];
        return {l, l, 1.0f};
    }
    case 2:
        return {1.540599f, 1.54439f, 0.5f};
    case 3:
        return {0.70926f, 0.71354f, 0.5f};
    case 4:
        return {1.78892f, 1.79285f, 0.5f};
    default:
        return {1.540599f, 0.0f, 0.0f};
    }
}

// trinac06 takes the instrument code from the three columns after the colon. The pattern
// readers' labels start with their code in three columns ("  0  - Free format"), which
// therefore follows the colon directly; any other label goes after -99, the unknown code.
std::string instrument_line(const std::string &label) {
    const std::string text = trim_right(label);
    const std::string head = text.substr(0, 3);
    int code = 0;
    // Both tests are needed. "  0  - Free format" has the head "  0", which holds a digit and
    // reads as an integer, so the label follows the colon unchanged. A head such as "D2B" has a
    // digit but does not read as i3 and gets -99. A blank head would read as 0 under Fortran
    // rules, and the digit test keeps it from passing for code 0.
    if (head.find_first_of("0123456789") != std::string::npos &&
        rt::read_fmt(head, "(i3)", {code}) == 0)
        return "! INSTRM:" + text;
    return text.empty() ? "! INSTRM:-99" : "! INSTRM:-99 " + text;
}

// Three fields of eight columns with a blank before each; peak type 2 gives 1.54060, 1.54439 and
// 0.50000. There is no line break at the end.
std::string wave_line(const Waves &v) {
    return rt::write_fmt("(a,3(1x,f8.5))", {"! WAVE: ", v.first, v.second, v.ratio});
}

// The save dialog and the overwrite question; false with "Cancelled" when the user
// declines either.
bool choose_file(std::string_view filter, std::string_view title, std::string proposed,
                 std::string &name, std::string &message) {
    // The proposal goes in through name, and the selection dialog replaces it with the user's
    // choice in the same variable.
    name = std::move(proposed);
    w::WSelectFile(filter, w::SaveDialog, name, title);
    name = trim_right(name);
    // The exit button belongs to the common dialog closed last, so it has to be read before
    // another one opens. An empty name counts as a cancel even when the dialog was left with OK.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || name.empty()) {
        message = Cancelled;
        return false;
    }
    // Answering no does not lead back to the file selection; it ends the whole save as cancelled,
    // and the parameters typed before are gone.
    if (std::filesystem::exists(name)) {
        w::WMessageBox(w::YesNo, w::QuestionIcon, 2,
                       std::string("The file exist,") + CR + "Do you want overwrite it?",
                       "Over Write this file?");
        if (w::WInfoDialog(w::ExitButtonCommon) != 1) {
            message = Cancelled;
            return false;
        }
    }
    return true;
}

// Writes the whole text at once; a write that cannot be completed leaves the old file.
bool write_text(const std::string &name, const std::string &text, const char *open_message,
                std::string &message) {
    // A result other than zero means the text was not written, and the caller's own wording is
    // then reported.
    if (rt::replace_file_text(name, text) != 0) {
        message = open_message;
        return false;
    }
    // After success the message is the file name, cut to 200 characters. Save_Peaks_File passes it
    // on as the written file, so it must not be replaced by a phrase.
    message = name.substr(0, std::min<std::size_t>(name.size(), 200));
    return true;
}

// The first real field read since the dialog closed that read as no number (0: none).
int unread_field = 0;

// Runs the dialog that is currently loaded. After OK it stays loaded so that its fields can be
// read, and the caller must unload it; after any other exit it is unloaded here and the message is
// set.
bool show_modal(int dialog, std::string &message) {
    w::WDialogShow(-1, -1, 0, w::Modal);
    const bool ok = w::WInfoDialog(w::ExitButton) == Ok_Button;
    // Forgets a field noted during an earlier dialog, which would otherwise make refused_unread
    // reject this one.
    unread_field = 0;
    if (!ok) {
        w::WDialogUnload(dialog);
        message = Cancelled;
    }
    return ok;
}

std::string get_string(int field, std::size_t width) {
    std::string s;
    w::WDialogGetString(field, s);
    return s.substr(0, std::min(width, s.size()));
}
// A field that does not read as a number yields 0 and is noted in unread_field, the first one
// winning. Since that 0 looks like a typed zero, callers read all their real fields and then ask
// refused_unread before using any value.
float get_real(int field) {
    const auto v = detail::read_real_field(field);
    if (!v && unread_field == 0)
        unread_field = field;
    return v.value_or(0.0f);
}
// True when a real field of the dialog did not read: no file is written, the message names
// the field by its label and the dialog is unloaded.
bool refused_unread(int dialog, std::string &message) {
    // Takes the noted field and clears the note in one step, so one bad entry is reported once.
    const int field = std::exchange(unread_field, 0);
    if (field == 0)
        return false;
    std::string caption;
    // The label of a field has the field's number plus 1000, as Register_Peak_File_Resources sets
    // it up: the wavelength 1373 has its label at 2373. The caption must be fetched before the
    // dialog is unloaded.
    w::WDialogGetString(field + 1000, caption);
    w::WDialogUnload(dialog);
    message = detail::unread_field_message(caption);
    return true;
}
int get_integer(int field) {
    int v = 0;
    w::WDialogGetInteger(field, v);
    return v;
}
// Reduces the state to 0 or 1, because the TriNac writer prints it as an integer flag in narrow
// columns.
int get_check(int field) {
    int v = 0;
    w::WDialogGetCheckBox(field, v);
    return v != 0 ? 1 : 0;
}
// The position (1-based) of the chosen button of a group; with none on, the kit names the
// first.
int radio_position(std::initializer_list<int> group) {
    // The position comes from the order of the list and not from the field numbers. In {Tr_Theta,
    // Tr_2theta, Tr_Dspacing, Tr_Q} the button Q is number 1022 and d-spacing 1023, yet Q gives 4
    // and d-spacing 3. Reordering a list at a call changes the code written to the file.
    int which = 0;
    w::WDialogGetRadioButton(*group.begin(), which);
    int pos = 1;
    for (int id : group) {
        if (id == which)
            return pos;
        ++pos;
    }
    return 1;
}

// The format must take three reals, in the order position, intensity, background; the line break
// is added here.
void peak_line(std::string &text, const char *fmt, const Picked_Peak &p) {
    rt::write_fmt_append(text, fmt, {p.position, p.intensity, p.background});
    text += '\n';
}

// ---- The formats ----------------------------------------------------------------------

bool free_format(std::string &name, std::string &message) {
    // The plain list has no parameters, so the file selection is its one dialog.
    if (!choose_file("Peaks data file (*.*)|*.*|", "Save Peaks Data File", "peak.aps", name,
                     message))
        return false;
    std::string text = data_file_line() +
                       "\n! Format    : " + trim_right(profile1().instrument_label) +
                       "\n! peak_position   peak_intensity    peak_background\n";
    for (int i = 0; i < Fit_Model.n_picked; ++i)
        peak_line(text, "(3f15.5)", Fit_Model.picked[static_cast<std::size_t>(i)]);
    return write_text(name, text, Peaks_Open_Message, message);
}

// Writes the TriNac input: comment lines, the title, four parameter lines in fixed columns, then
// the peaks. The dialog values are copied into locals and the dialog is unloaded before the file
// name is asked for.
bool trinac_format(std::string &name, std::string &message) {
    const Waves waves = peak_type_waves();
    const std::string var = trim_right(profile1().scattering_variable);
    w::WDialogLoad(Trinac_Dialog);
    w::WDialogPutString(Tr_Title, trim_right(profile1().title));
    // Proposes all picked peaks; a smaller number typed here lowers the count on the first
    // parameter line.
    w::WDialogPutInteger(Tr_Lines, Fit_Model.n_picked);
    w::WDialogFieldState(Tr_Theta, w::Disabled);
    w::WDialogFieldState(Tr_Q, w::Disabled);
    if (var == "2theta")
        w::WDialogPutRadioButton(Tr_2theta);
    else if (var == "TOF")
        w::WDialogPutRadioButton(Tr_Q);
    // The first four systems start checked; monoclinic and triclinic have to be switched on by the
    // user.
    for (int k = 0; k < 6; ++k)
        w::WDialogPutCheckBox(Tr_Cubic + k, k < 4 ? 1 : 0);
    // The explicit std::pair in the first entry fixes the element type for the whole list, so the
    // entries after it can be bare braces. The values must stay floats for the types to match.
    for (const auto &[field, value] : {std::pair{Tr_Amax, 25.0f},
                                       {Tr_Bmax, 25.0f},
                                       {Tr_Cmax, 25.0f},
                                       {Tr_Bemin, 90.0f},
                                       {Tr_Bemax, 125.0f},
                                       {Tr_Volmin, 0.0f},
                                       {Tr_Volmax, 2500.0f},
                                       {Tr_Wave, waves.first},
                                       {Tr_Poimol, 0.0f},
                                       {Tr_Dens, 0.0f},
                                       {Tr_Delden, 0.0f},
                                       {Tr_Eps, 0.03f},
                                       {Tr_Fom, 10.0f}})
        w::WDialogPutReal(field, value);
    w::WDialogPutInteger(Tr_Nimp, 0);
    w::WDialogPutCheckBox(Tr_Zero_Search, 0);
    w::WDialogPutCheckBox(Tr_Zero_Refine, 1);
    w::WDialogPutCheckBox(Tr_Option06, 0);
    if (!show_modal(Trinac_Dialog, message))
        return false;
    const std::string title = first_chars(get_string(Tr_Title, 30), 30);
    const int lines = get_integer(Tr_Lines);
    const int itype = radio_position({Tr_Theta, Tr_2theta, Tr_Dspacing, Tr_Q});
    int systems[6];
    for (int k = 0; k < 6; ++k)
        systems[k] = get_check(Tr_Cubic + k);
    const float amax = get_real(Tr_Amax), bmax = get_real(Tr_Bmax), cmax = get_real(Tr_Cmax);
    const float bemin = get_real(Tr_Bemin), bemax = get_real(Tr_Bemax);
    const float volmin = get_real(Tr_Volmin), volmax = get_real(Tr_Volmax);
    const float wave = get_real(Tr_Wave), poimol = get_real(Tr_Poimol);
    const float dens = get_real(Tr_Dens), delden = get_real(Tr_Delden);
    const float eps = get_real(Tr_Eps), fom = get_real(Tr_Fom);
    const int nimp = get_integer(Tr_Nimp);
    const int zsearch = get_check(Tr_Zero_Search), zrefine = get_check(Tr_Zero_Refine);
    const int option06 = get_check(Tr_Option06);
    // Comes after the last get_real, so that a bad entry in any of the fields is caught, and
    // before the unload, since the caption is still needed.
    if (refused_unread(Trinac_Dialog, message))
        return false;
    w::WDialogUnload(Trinac_Dialog);

    if (!choose_file("TriNac06 data file (*.qdx)|*.qdx;*.qdx04;*.qdx06|", "TriNac06 Data File",
                     Name_With_Ending(info1().file_name, ".qdx"), name, message))
        return false;
    // The WAVE comment line shows the wavelengths that belong to the peak type. A wavelength
    // edited in the dialog appears on the third parameter line instead.
    std::string text = "# Input file for WTRINAC06\n# created by Curvista-2006:" +
                       trim_right(Peak_File_Date_Text()) +
                       "\n! DATA FILE: " + trim_right(info1().file_name) + "\n" +
                       instrument_line(profile1().instrument_label) + "\n" + wave_line(waves) +
                       "\n " + title + "\n";
    // The count is limited to the number of peaks there are. With 30 picked, 20 typed gives 20 and
    // 50 typed gives 30.
    const int n = std::min(Fit_Model.n_picked, lines);
    // The eight numbers take 8 x 4 = 32 columns and the gap 22, so the legend starts in column 55.
    // The other three parameter lines add up to the same 54 columns; a changed field width needs
    // its gap changed too.
    rt::write_fmt_append(text, "(8(1x,i3),22x,a)",
                         {n, itype, systems[0], systems[1], systems[2], systems[3], systems[4],
                          systems[5], "! N,ITYPE,JC,JT,JH,JO,JM,JTR"});
    text += '\n';
    // The volume limits stand before the beta limits here, unlike the order of the dialog fields.
    // The widths are 18 + 18 + 12 + 6 = 54 columns.
    rt::write_fmt_append(text, "(3f6.1,2f9.1,2f6.1,6x,a)",
                         {amax, bmax, cmax, volmin, volmax, bemin, bemax,
                          "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"});
    text += '\n';
    rt::write_fmt_append(text, "(1x,f8.5,3(1x,f8.3),18x,a)",
                         {wave, poimol, dens, delden, "! WAVE,POIMOL,DENS,DELDEN"});
    text += '\n';
    rt::write_fmt_append(text, "(1x,f8.3,1x,f8.3,5i4,16x,a)",
                         {eps, fom, nimp, zsearch, zrefine, option06, 2,
                          "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, TRINAC06_OPTION, ISUP"});
    text += '\n';
    // All picked peaks are written even when the count above is smaller.
    for (int i = 0; i < Fit_Model.n_picked; ++i)
        peak_line(text, "(f14.5,2f16.3)", Fit_Model.picked[static_cast<std::size_t>(i)]);
    return write_text(name, text, Peaks_Open_Message, message);
}

// The title, lattice and cell texts that a profile title of the form
// "name CELL: a b c al be ga SPGR: symbol" proposes.
struct Vexpro_Texts {
    std::string title, lattice = " P", cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
};
// For "MnO CELL: 5 5 6 90 90 120 SPGR: P" the title is "MnO", the cell is the text between the two
// marks and the lattice is " P". A part whose mark is missing keeps its default, and without CELL:
// the title is the whole text.
Vexpro_Texts vexpro_texts(const std::string &title200) {
    Vexpro_Texts t;
    const auto cell = title200.find("CELL:");
    const auto spgr = title200.find("SPGR:");
    t.title = trim_right(cell == std::string::npos ? title200 : title200.substr(0, cell));
    if (spgr != std::string::npos)
        t.lattice = trim_right(title200.substr(spgr + 5));
    if (cell != std::string::npos) {
        // Both marks are five characters long, hence the + 5. With SPGR: after it the cell ends
        // there; with SPGR: before it the cell is left empty; without SPGR: at most 60 characters
        // are taken.
        const std::size_t from = cell + 5;
        if (spgr != std::string::npos && spgr > cell)
            t.cell = title200.substr(from, spgr - from);
        else if (spgr != std::string::npos)
            t.cell.clear();
        else
            t.cell = title200.substr(from, 60);
    }
    return t;
}

// Writes the VEXPRO input as keyword lines followed by the peaks. The dialog fields are plain
// texts copied into the file as typed, up to 80 characters each, so a mistyped number is not
// noticed here.
bool vexpro_format(std::string &name, std::string &message) {
    const std::string var = trim_right(profile1().scattering_variable);
    const Vexpro_Texts t = vexpro_texts(profile1().title.substr(0, 200));
    w::WDialogLoad(Vexpro_Dialog);
    w::WDialogPutString(Vx_Title, t.title);
    w::WDialogPutString(Vx_Lattice, t.lattice);
    w::WDialogPutString(Vx_Cell, t.cell);
    // The tolerance depends on the scattering variable of the pattern; for a variable other than
    // 2theta and TOF the field starts empty.
    w::WDialogPutString(Vx_Tolerance, var == "2theta" ? "  0.300 "
                                      : var == "TOF"  ? " 2000.00 "
                                                      : "");
    w::WDialogPutString(Vx_Krange, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
    w::WDialogPutString(Vx_Kdiv, "      100         100         100 ");
    w::WDialogPutString(Vx_Wave, trim_right(rt::write_fmt("(f14.5)", {profile1().conversion[0]})));
    // A group without a chosen button would leave the output line out unseen.
    w::WDialogPutRadioButton(Vx_Short);
    if (!show_modal(Vexpro_Dialog, message))
        return false;
    const auto text80 = [](int field) { return first_chars(get_string(field, 80), 80); };
    const std::string title = text80(Vx_Title), lattice = text80(Vx_Lattice);
    const std::string cell = text80(Vx_Cell), tolerance = text80(Vx_Tolerance);
    const std::string krange = text80(Vx_Krange), kdiv = text80(Vx_Kdiv);
    const std::string wave = text80(Vx_Wave);
    const int output = radio_position({Vx_Short, Vx_Long, Vx_None});
    const int special = get_check(Vx_Special);
    w::WDialogUnload(Vexpro_Dialog);

    if (!choose_file("vexpro data file (*.sat)|*.sat|", "Save Satellites Data File", "vexpro.sat",
                     name, message))
        return false;
    std::string text =
        "! Input file for VEXPRO\n! created by Curvista-2006:" + trim_right(Peak_File_Date_Text()) +
        "\n" + data_file_line() + "\nTITLE " + title + "\nSPGR    " + lattice + "\nCELL    " +
        cell + "\n";
    // The order must match the group given to radio_position, whose result 1 to 3 is the index
    // plus one. "No output" also writes a line, with its own keyword.
    static constexpr const char *outputs[] = {"SHORT-OUTPUT", "LONG-OUTPUT", "NO-OUTPUT"};
    if (output > 0)
        text += std::string(outputs[output - 1]) + "\n";
    if (special)
        text += "K_COMMENSURATE\n";
    // The wavelength field goes into the file on the tolerance line. For any other scattering
    // variable neither of the two is written.
    if (var == "2theta")
        text += "CWTOL " + wave + "  " + tolerance + "\n";
    else if (var == "TOF")
        text += "TOFTOL " + wave + "  " + tolerance + "\n";
    text += "K_RANGE " + krange + "\nK_DIV   " + kdiv +
            "\n! peak_position  peak_intensity  peak_background\n";
    // The list keyword follows the horizontal axis of the current plot, whereas the tolerance line
    // follows the variable of the pattern, so the two can differ. "----" is treated as 2theta, and
    // an axis that is not listed leaves out the keyword line with the peak count.
    const std::string xs = trim_right(Plot_State.xspace);
    const char *keyword = xs == "2theta" || xs == "----" ? "2THETA_LIST  "
                          : xs == "TOF"                  ? "TOF_LIST  "
                          : xs == "d-space"              ? "D_LIST  "
                          : xs == "q-space"              ? "Q_LIST  "
                          : xs == "s-space"              ? "D*_LIST  "
                                                         : nullptr;
    if (keyword) {
        rt::write_fmt_append(text, "(a,i5)", {keyword, Fit_Model.n_picked});
        text += '\n';
    }
    for (int i = 0; i < Fit_Model.n_picked; ++i)
        peak_line(text, "(3f15.5)", Fit_Model.picked[static_cast<std::size_t>(i)]);
    return write_text(name, text, "Unable to write Satellites data file!", message);
}

// Writes the ITO input: title, two parameter lines and the peak positions alone, without intensity
// or background.
bool ito_format(std::string &name, std::string &message) {
    float wave = 1.540599f;
    // This table is separate from peak_type_waves, so a change there does not reach this format.
    // Type 2 and unlisted types keep the initial value.
    switch (Search_Settings.peak_type) {
    case 1:
        wave = profile1().conversion[0];
        break;
    case 3:
        wave = 0.71354f;
        break;
    case 4:
        wave = 1.79278f;
        break;
    default:
        break;
    }
    w::WDialogLoad(Ito_Dialog);
    w::WDialogPutString(Ito_Title, trim_right(profile1().title));
    w::WDialogPutReal(Ito_Wave, wave);
    w::WDialogPutReal(Ito_Zero, 0.0f);
    if (!show_modal(Ito_Dialog, message))
        return false;
    std::string title = first_chars(get_string(Ito_Title, 30), 30);
    // The title is the first line of the file, so an empty one is replaced to keep that line
    // filled.
    if (title.empty())
        title = "ITO input parameters";
    wave = get_real(Ito_Wave);
    const float zero = get_real(Ito_Zero);
    if (refused_unread(Ito_Dialog, message))
        return false;
    w::WDialogUnload(Ito_Dialog);

    if (!choose_file("Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File",
                     Name_With_Ending(info1().file_name, ".ito"), name, message))
        return false;
    std::string text = title + "\n";
    // A wavelength below 0.001 writes a line with just "9" in place of the parameters. Otherwise
    // the columns are fixed: 1 + 2 + 1 + 6 + 10 = 20 columns come first, so the wavelength stands
    // in columns 21 to 30.
    if (wave < 0.001f)
        text += "9";
    else
        rt::write_fmt_append(text, "(i1,2a1,i1,3i2,2f5.2,f10.5,i2,2i1,8i2,2f10.5,f8.4,i2)",
                             {0, "0", " ", 4, 0, 0, 0, 3.0f, 4.5f, wave, 0, 0, 0, 3, 6, 6, 6, 0});
    text += '\n';
    rt::write_fmt_append(text, "(4f10.5)", {zero, 4.0f, 14.0f, 0.0f});
    text += '\n';
    for (int i = 0; i < Fit_Model.n_picked; ++i) {
        rt::write_fmt_append(text, "(f10.5)",
                             {Fit_Model.picked[static_cast<std::size_t>(i)].position});
        text += '\n';
    }
    // The number of peaks is not written anywhere; the 0.0 line and END close the list.
    text += "0.0 \nEND\n";
    return write_text(name, text, Peaks_Open_Message, message);
}

// Writes the TREOR input: comment lines, title, peaks, a blank line, then keywords that end with
// END*.
bool treor_format(std::string &name, std::string &message) {
    const Waves waves = peak_type_waves();
    w::WDialogLoad(Treor_Dialog);
    w::WDialogPutString(Trr_Title, trim_right(profile1().title));
    w::WDialogPutRadioButton(Trr_2theta);
    for (const auto &[field, value] : {std::pair{Trr_Edge, 20.0f},
                                       {Trr_Volume, 1500.0f},
                                       {Trr_Beta, 125.0f},
                                       {Trr_Wave, waves.first},
                                       {Trr_Zero, 0.0f},
                                       {Trr_Merit, 10.0f}})
        w::WDialogPutReal(field, value);
    if (!show_modal(Treor_Dialog, message))
        return false;
    std::string title = first_chars(get_string(Trr_Title, 30), 30);
    if (title.empty())
        title = "Treor input parameters";
    const int choice = radio_position({Trr_Theta, Trr_2theta, Trr_Dspacing});
    float edge = get_real(Trr_Edge);
    const float volume = get_real(Trr_Volume), beta = get_real(Trr_Beta);
    const float wave = get_real(Trr_Wave), merit = get_real(Trr_Merit);
    if (refused_unread(Treor_Dialog, message))
        return false;
    w::WDialogUnload(Treor_Dialog);

    if (!choose_file("Treor90 data file (*.inp)|*.inp|", "Treor90 Data File",
                     Name_With_Ending(info1().file_name, ".inp"), name, message))
        return false;
    std::string text = "! DATA FILE: " + trim_right(info1().file_name) +
                       "\n! INSTRM: " + trim_right(profile1().instrument_label) + "\n" +
                       wave_line(waves) + "\n" + title + "\n";
    for (int i = 0; i < Fit_Model.n_picked; ++i)
        peak_line(text, "(3(2x,f12.5))", Fit_Model.picked[static_cast<std::size_t>(i)]);
    // Separates the peaks from the keywords, so it has to stay between the two blocks.
    text += " \n";
    // The file's code is one above the button position: theta gives 2, 2-theta 3 and d-spacing 4.
    rt::write_fmt_append(text, "(2x,a,i1,a)", {"CHOICE=", choice + 1, ","});
    text += '\n';
    // Writes one keyword per line, indented by two blanks and closed by a comma; a volume of 1500
    // gives "VOL=  1500.,". The value keeps the leading blanks of its format.
    const auto item = [&text](const char *key, const char *fmt, float value) {
        text += "  ";
        text += key;
        rt::write_fmt_append(text, fmt, {value});
        text += ",\n";
    };
    item("WAVE=", "(f8.5)", wave);
    // A beta of zero or less leaves the MONO line out altogether.
    if (beta > 0.0f)
        item("MONO=", "(f6.2)", beta);
    item("VOL=", "(f7.0)", volume);
    // An edge of practically zero falls back to the dialog's default of 20, so CEM is written in
    // every case. MERIT below is treated differently and is left out when it is that small.
    if (edge <= 0.001f)
        edge = 20.0f;
    item("CEM=", "(f5.0)", edge);
    if (merit > 0.001f)
        item("MERIT=", "(f5.0)", merit);
    text += "  END*\n";
    return write_text(name, text, Peaks_Open_Message, message);
}

} // namespace

// Numbers are padded with blanks and not zeros, so minute 7 comes out as " 7". The text ends with
// a blank, which the writers trim off.
std::string Peak_File_Date_Text() {
    const rt::Date_Time t = rt::date_and_time();
    return rt::write_fmt("(i2,a,i2,a,i4,a,3(i2,a))", {t.day, "/", t.month, "/", t.year, " at ",
                                                      t.hour, ":", t.minute, ":", t.second, " "});
}

// Replaces what follows the last dot: "run.01.dat" with ".qdx" gives "run.01.qdx", and "run" gives
// "run.qdx". The whole text is searched, so a name with a folder must not be passed: "data.1/run"
// would be cut to "data".
std::string Name_With_Ending(std::string_view name, std::string_view ext) {
    const std::string n = trim_right(name);
    const auto dot = n.rfind('.');
    return (dot == std::string::npos ? n : n.substr(0, dot)) + std::string(ext);
}

void Save_Peaks_File(const std::string &format, bool &error, std::string &message,
                     std::string &written) {
    // Failure is assumed from the start and withdrawn only after a writer has succeeded, so each
    // early return reports an error together with its message. A cancel by the user is reported
    // the same way, with "Cancelled".
    error = true;
    written.clear();
    if (Fit_Model.n_picked <= 0) {
        message = "No peaks has been selected";
        return;
    }
    const std::string word = trim_right(format);
    // Stays null for a word that is not listed. A new format needs a function with this signature
    // and a branch here; the words are compared exactly, including upper and lower case.
    bool (*writer)(std::string &, std::string &) = nullptr;
    if (word == "FreeFormat")
        writer = &free_format;
    else if (word == "vexproFormat")
        writer = &vexpro_format;
    else if (word == "TrinacFormat")
        writer = &trinac_format;
    else if (word == "ItoFormat")
        writer = &ito_format;
    else if (word == "TreorFormat")
        writer = &treor_format;
    if (!writer) {
        message = "File format unknow!";
        return;
    }
    std::string name;
    if (!writer(name, message))
        return;
    error = false;
    // The writer has left the file name in message, cut to 200 characters.
    written = message;
}

// Needs no parameter dialog. After success the message holds the name of the written file, as
// there is no separate parameter for it.
void Save_Background_Points(bool &error, std::string &message) {
    error = true;
    if (Fit_Model.n_bg_points <= 0) {
        message = "No background points has been selected";
        return;
    }
    std::string name;
    if (!choose_file("Background points data file (*.bgr)|*.bgr|",
                     "Save Background Points Data File", "background.bgr", name, message))
        return;
    std::string text = data_file_line() +
                       "\n! Format    : " + trim_right(profile1().instrument_label) +
                       "\n! Position      Background_value\n";
    for (int i = 0; i < Fit_Model.n_bg_points; ++i) {
        const Fit_Point &p = Fit_Model.bg_points[static_cast<std::size_t>(i)];
        rt::write_fmt_append(text, "(2f15.5)", {p.x, p.y});
        text += '\n';
    }
    error = !write_text(name, text, "Unable to write background points data file!", message);
}

// Describes the four parameter dialogs to the kit under the numbers that the writers load. The
// field kinds must agree with the calls that fill and read them.
void Register_Peak_File_Resources() {
    using K = kit::Field_Kind;
    // The offset of 1000 is relied on by refused_unread, which finds a field's caption through it.
    const auto label = [](int id, const char *text) {
        return kit::Field_Resource{id + 1000, K::Label, text};
    };
    // All four dialogs share these two buttons, and show_modal recognises acceptance by the number
    // of OK.
    const kit::Field_Resource ok{Ok_Button, K::Push_Button, "OK"};
    const kit::Field_Resource cancel{Cancel_Button, K::Push_Button, "Cancel"};

    kit::Dialog_Resource tr;
    tr.number = Trinac_Dialog;
    tr.caption = "Input parameters for Trinac";
    tr.fields = {label(Tr_Title, "Title"),
                 {Tr_Title, K::String, ""},
                 label(Tr_Lines, "Number of lines used"),
                 {Tr_Lines, K::Integer, ""},
                 {Tr_Theta, K::Radio, "theta"},
                 {Tr_2theta, K::Radio, "2-theta"},
                 {Tr_Dspacing, K::Radio, "d-spacing"},
                 {Tr_Q, K::Radio, "Q"},
                 {Tr_Cubic, K::Check_Box, "Cubic"},
                 {Tr_Cubic + 1, K::Check_Box, "Tetragonal"},
                 {Tr_Cubic + 2, K::Check_Box, "Hexagonal"},
                 {Tr_Cubic + 3, K::Check_Box, "Orthorhombic"},
                 {Tr_Cubic + 4, K::Check_Box, "Monoclinic"},
                 {Tr_Cubic + 5, K::Check_Box, "Triclinic"}};
    // The captions are also what the user sees in the message about an unreadable field, so a real
    // field without its label would have no name there.
    for (const auto &[id, text] : {std::pair{Tr_Amax, "Amax"},
                                   {Tr_Bmax, "Bmax"},
                                   {Tr_Cmax, "Cmax"},
                                   {Tr_Bemin, "BEmin"},
                                   {Tr_Bemax, "BEmax"},
                                   {Tr_Volmin, "VOLmin"},
                                   {Tr_Volmax, "VOLmax"},
                                   {Tr_Wave, "Wavelength"},
                                   {Tr_Poimol, "Molecular weight"},
                                   {Tr_Dens, "Density"},
                                   {Tr_Delden, "Density error"},
                                   {Tr_Eps, "EPS"},
                                   {Tr_Fom, "FOM"}}) {
        tr.fields.push_back(label(id, text));
        tr.fields.push_back({id, K::Real, ""});
    }
    tr.fields.push_back(label(Tr_Nimp, "Max. impurity lines"));
    tr.fields.push_back({Tr_Nimp, K::Integer, ""});
    tr.fields.push_back({Tr_Zero_Search, K::Check_Box, "A priori search of zero shift"});
    tr.fields.push_back({Tr_Zero_Refine, K::Check_Box, "Zero shift refinement"});
    tr.fields.push_back({Tr_Option06, K::Check_Box, "TRINAC06 option"});
    tr.fields.push_back(ok);
    tr.fields.push_back(cancel);
    // The wavelength is shown with five decimals and EPS with three, the same number of decimals
    // as in the written file.
    tr.companion.formats = {{Tr_Wave, "(f10.5)"}, {Tr_Eps, "(f8.3)"}};
    kit::register_dialog(tr);

    kit::Dialog_Resource vx;
    vx.number = Vexpro_Dialog;
    vx.caption = "Input parameters for VEXPRO";
    // These fields are strings because several of them hold more than one number, such as the six
    // cell parameters or the k range.
    for (const auto &[id, text] : {std::pair{Vx_Title, "Title"},
                                   {Vx_Lattice, "Lattice type"},
                                   {Vx_Cell, "Cell parameters"},
                                   {Vx_Tolerance, "Tolerance"},
                                   {Vx_Krange, "k range"},
                                   {Vx_Kdiv, "Points along a*, b*, c*"},
                                   {Vx_Wave, "Wavelength / Dtt1"}}) {
        vx.fields.push_back(label(id, text));
        vx.fields.push_back({id, K::String, ""});
    }
    vx.fields.push_back({Vx_Short, K::Radio, "Short output"});
    vx.fields.push_back({Vx_Long, K::Radio, "Long output"});
    vx.fields.push_back({Vx_None, K::Radio, "No output"});
    vx.fields.push_back({Vx_Special, K::Check_Box, "Only special k-vectors"});
    vx.fields.push_back(ok);
    vx.fields.push_back(cancel);
    kit::register_dialog(vx);

    kit::Dialog_Resource ito;
    ito.number = Ito_Dialog;
    ito.caption = "Input parameters for ITO";
    ito.fields = {label(Ito_Title, "Title"),
                  {Ito_Title, K::String, ""},
                  label(Ito_Wave, "Wavelength"),
                  {Ito_Wave, K::Real, ""},
                  label(Ito_Zero, "Zero shift"),
                  {Ito_Zero, K::Real, ""},
                  ok,
                  cancel};
    // Six decimals show a default such as 1.540599 in full; the file itself gets five, which makes
    // it 1.54060.
    ito.companion.formats = {{Ito_Wave, "(f10.6)"}};
    kit::register_dialog(ito);

    kit::Dialog_Resource treor;
    treor.number = Treor_Dialog;
    treor.caption = "Input paramaters for TREOR";
    treor.fields = {label(Trr_Title, "Title"),
                    {Trr_Title, K::String, ""},
                    {Trr_Theta, K::Radio, "theta"},
                    {Trr_2theta, K::Radio, "2-theta"},
                    {Trr_Dspacing, K::Radio, "d-spacing"}};
    for (const auto &[id, text] : {std::pair{Trr_Edge, "Largest cell edge"},
                                   {Trr_Volume, "Largest volume"},
                                   {Trr_Beta, "Largest beta angle"},
                                   {Trr_Wave, "Wavelength"},
                                   {Trr_Zero, "Zero shift"},
                                   {Trr_Merit, "Figure of merit"}}) {
        treor.fields.push_back(label(id, text));
        treor.fields.push_back({id, K::Real, ""});
    }
    treor.fields.push_back(ok);
    treor.fields.push_back(cancel);
    treor.companion.formats = {{Trr_Wave, "(f10.6)"}};
    kit::register_dialog(treor);
}

} // namespace lkrn_plotter

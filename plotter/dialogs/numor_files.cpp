/*
 * Turns picked or numbered run files into the profiles of Profile_List, or their headers into one
 * text for the viewer. The two loading commands share one path: settle folder and instrument,
 * expand a compressed numor into a temporary copy, read it, remove the copy, test the reader's
 * error flag, then let add_numor build and check the profile. The profile count is reset once the
 * choice is made, so a cancelled dialog leaves the loaded profiles alone. Both dialogs are driven
 * by message loops over field numbers that must agree with the resources registered at the end.
 */
#include "plotter/dialogs/numor_files.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <span>
#include <system_error>
#include <vector>

#include "gui-kit/dialog_resources.h"
#include "gui-kit/message_windows/message_windows.h"
#include "gui-kit/winteracter.h"
#include "library/raw_data/raw_data.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/process.h"
#include "library/runtime/units.h"
#include "plotter/dialogs/dialog_messages.h"
#include "plotter/dialogs/xspace_dialogs.h"
#include "plotter/files/xspace.h"
#include "plotter/menus/recent_files_menu.h"
#include "plotter/state/plot_config.h"
#include "plotter/state/plot_preferences.h"
#include "plotter/state/profile_records.h"

namespace lkrn_plotter {

namespace w = lkrn_winteracter;
namespace kit = lkrn_gui_kit;
namespace fs = std::filesystem;
namespace raw = lkrn_raw_data;
namespace rt = lkrn_runtime;
using lkrn_gui_messages::Error_Message;
using lkrn_gui_messages::Info_Message;
using lkrn_text::trimmed;
using lkrn_text::trimmed_right;

namespace {

// Breaks the lines inside the texts of message boxes; it is not used for lines in files.
constexpr char CR = '\r';
// Both dialogs use these two button numbers, so each message loop must first be sure that the
// message belongs to its own dialog, which wait_dialog_message does.
constexpr int Ok_Button = 1, Cancel_Button = 2;
constexpr int Group_List = 1642, Type_List = 1643, Name_List = 1644;
// These numbers tie the loop of Get_Numor_Options to the fields of Register_Numor_Resources. The
// radio buttons are also compared as values: a group is read through its first button and answers
// with the number of the chosen one.
constexpr int Opt_Instrument = 1664, Opt_Folder = 1659, Opt_Browse = 1660, Opt_First = 1661,
              Opt_Last = 1662, Opt_Plain = 1663, Opt_Compressed = 1021, Opt_Only = 1680,
              Opt_Write = 1667, Opt_File = 1670, Opt_Out_Label = 1679, Opt_Out_Browse = 1678,
              Opt_Monitor = 1668, Opt_Xys = 1669, Opt_Inst5 = 1023, Opt_Code_Check = 1675,
              Opt_Code = 1676, Opt_Temperature = 1677, Opt_Each = 1673, Opt_Blocks = 1682,
              Opt_Single = 1683, Opt_Range = 1684, Opt_Block_Size = 1671, Opt_Interval = 1672;

// Only a name here: it forms the default input file name and appears in the message, while the
// program itself is not started by this code.
constexpr const char *Extraction_Program = "numextract";
// Counts directory entries of any kind, not just numors, so that a huge folder cannot hold up the
// dialog.
constexpr std::size_t Max_Scanned = 90000;

// One line of the type list, with the names that the third list shows when it is chosen.
struct Instrument_Type {
    const char *name;
    std::vector<std::string> instruments;
};
// The position of a group, and of a type within it, is what the lists hand back as a one-based
// number, so reordering the tables changes the lists and the lookup together.
struct Instrument_Group {
    const char *name;
    std::vector<Instrument_Type> types;
};

// The readers of the library know the first five powder and three single-crystal names.
const std::vector<std::string> &powder_instruments() {
    // Built at the first call, which lets instrument_groups use it without depending on the order
    // in which globals are initialised.
    static const std::vector<std::string> v = {"R5K", "R5M", "R6K", "T8", "R92", "R5KO"};
    return v;
}

// Every group holds exactly two types, and Select_Instrument_Dialog relies on it when it limits
// the chosen type to 1 or 2. A group with another number of types needs that limit changed too.
const std::vector<Instrument_Group> &instrument_groups() {
    static const std::vector<std::string> tas = {"TA1", "TA2", "TA3", "TA4", "TA5", "TA6"};
    static const std::vector<Instrument_Group> g = {
        {"Diffraction (DIF)",
         {{"Powder Diffractometers", powder_instruments()},
          {"Single-crystal Diffractometers",
           {"Q2", "Q13", "Q47", "Q58", "Q4", "Q9", "Q10", "Q15", "Q19"}}}},
        {"Large Scale Structures (LSS)",
         {{"Large-scale structure Diffractometers", {"L11", "L16", "L22", "L33"}},
          {"Reflectometers", {"RF1", "RF2", "RF3"}}}},
        {"Time of Flight (TOF / HR)",
         {{"Time of Flight Spectrometers", {"TF4", "TF5", "TF6", "TF7", "TF10"}},
          {"High-resolution Spectometers", {"HR1", "HR2", "HR3", "HR4", "HR5"}}}},
        {"Triple Axis (TAS)", {{"Three-axis Spectrometers", tas}, {" ", tas}}}};
    return g;
}

// Collects one text per element through f, in the order of v, so that position i in a list field
// stands for element i - 1 of the table.
template <class T, class F> std::vector<std::string> names_of(const std::vector<T> &v, F f) {
    std::vector<std::string> out;
    for (const T &t : v)
        out.emplace_back(f(t));
    return out;
}

// Replaces the whole content of the list and puts the selection on entry 1, so a list refilled
// after a change does not keep a position from the old content.
void put_list(int field, const std::vector<std::string> &entries) {
    w::WDialogPutMenu(field, entries, static_cast<int>(entries.size()), 1);
}

// Changes the letters a to z only and leaves every other byte as it is, whatever the locale.
std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// An integer read from the whole of a text (no blanks, no other characters).
bool read_int(std::string_view s, int &n) {
    if (s.empty())
        return false;
    // from_chars takes neither leading blanks nor a plus sign, and reports a number too large for
    // int through ec. The pointer test refuses a leftover: "012345" gives 12345, while "12ab"
    // stops after 12 and is refused.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), n);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A ".Z" numor copied into the temporary folder and expanded there by the compression
// program; the copies are removed once the numor has been read.
struct Expansion {
    // Both stay empty until expand fills them, which makes remove harmless for a numor that was
    // not compressed.
    std::string copy, expanded;
    void remove() const {
        // Errors are taken into ec and dropped: a copy that is already gone must not stop the
        // loading.
        std::error_code ec;
        if (!expanded.empty())
            fs::remove(expanded, ec);
        if (!copy.empty()) {
            // A copied file takes over the permissions of its source, and Windows does not delete
            // a read-only file, so the write permission is added before the copy is removed.
            fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, ec);
            fs::remove(copy, ec);
        }
    }
};

// False when the name is to be skipped (no temporary folder and skip asked); path becomes
// the expanded file.
bool expand(std::string &path, const std::string &short_name, bool skip_without_temp,
            Expansion &e) {
    // The folder is joined to the names below without a separator, so the setting has to end with
    // one.
    const std::string temp = trimmed_right(raw::Numor_Temp_Dir);
    // Without a temporary folder the caller decides: with skip_without_temp the numor is passed
    // over and e stays empty, otherwise the work goes on in the current folder.
    if (temp.empty()) {
        Info_Message("No temporary directory was found in your system");
        if (skip_without_temp)
            return false;
    }
    // Recorded before the copy is attempted, so that Expansion::remove also clears away a partial
    // copy.
    e.copy = temp + short_name;
    std::error_code ec;
    fs::copy_file(path, e.copy, fs::copy_options::overwrite_existing, ec);
    // The program and its options from the setting, the short name its last argument; no
    // shell reads any of it.
    std::vector<std::string> args = rt::command_words(trimmed(Plot_Preferences.compression));
    args.push_back(short_name);
    // Run in the folder that holds the copy, which is why the short name is enough as argument.
    w::IOsCommandArgs(args, true, temp.empty() ? std::string_view(".") : std::string_view(temp));
    std::string plain = short_name;
    // The expanded file is expected under the name without its ending: "012345.Z" becomes
    // "012345".
    if (const auto z = plain.rfind(".Z"); z != std::string::npos)
        plain.resize(z);
    // The caller's path is redirected to the expected file. A result of true says that path was
    // changed, not that the expansion succeeded.
    path = e.expanded = temp + plain;
    return true;
}

// Adds the numor just read as the next profile; false at the profile limit.
bool add_numor(const raw::Powder_Numor_Type &numor, const std::string &path,
               const std::string &name, const std::string &recent) {
    // A result of true also covers a numor that was refused with a message, so the caller goes on
    // with the next one; only a full list ends its loop.
    auto &l = Profile_List;
    if (l.nperfiles >= Max_Profiles) {
        Info_Message(Max_Profiles_Message);
        return false;
    }
    // k counts from 1 while the arrays count from 0. The count is raised first and lowered again
    // on a refusal, so the next numor reuses the same slot.
    const int k = ++l.nperfiles;
    Diffraction_Pattern &p = l.Profiles[k - 1];
    Clear_Profile(p);
    p = Diffraction_Pattern{};
    // A single numor is handed over as a sum of one, with its only entry switched on.
    const bool active[] = {true};
    raw::Powder_Numors_To_Pattern(std::span(&numor, 1), 1, active, p);
    std::string why;
    // The order of the tests matters: the last one reads x[0] and x[npts - 1], which exist only
    // once npts is known to be at least 1. It also refuses a profile of a single point, whose
    // first and last x are the same.
    if (p.x_min >= p.x_max)
        why = "ERROR Opening file: " + path + CR + "xmin value >= xmax value";
    else if (p.npts < 1)
        why = "ERROR in file: " + path + CR + "npts<1";
    else if (p.x[0] >= p.x[static_cast<std::size_t>(p.npts) - 1])
        why = "ERROR Opening file: " + path + CR + "x(1)>=x(npts)";
    if (!why.empty()) {
        Error_Message(why);
        --l.nperfiles;
        return true;
    }
    // Brings the arrays to exactly npts points when the conversion left them with another size.
    if (static_cast<int>(p.x.size()) != p.npts)
        Resize_Profile_Arrays(p);
    Profile_Info &info = l.ProfileInfos[k - 1];
    Clear_Profile_Info(info);
    info.file_name = name.substr(0, 250);
    info.file_folder.clear();
    info.kind = "DATA";
    info.format_name = numor.instrument;
    // Starts odd, so a check that left flag untouched would count as a refusal. An even value
    // accepts the profile, with no message shown.
    int flag = -1;
    std::string message;
    Check_Profile_Xspace(p, info, flag, message, 200);
    if (flag % 2 != 0) {
        Error_Message(trimmed_right(message));
        --l.nperfiles;
        return true;
    }
    // Reached only by accepted numors, so a refused one does not enter the recent files.
    Add_Recent_File(recent);
    Update_Recent_Files_Menu();
    return true;
}

// Closes a loading run, whether the list of numors was used up or the profile limit cut it short.
// The last profile is looked up by the count, hence the test for an empty list.
void end_step() {
    auto &l = Profile_List;
    if (l.nperfiles > 0)
        lkrn_patterns::Deallocate_Diffraction_Pattern(l.Profiles[l.nperfiles - 1],
                                                      l.nperfiles <= 20 ? "RIETV" : "DATA");
    l.ProfilesUniform = true;
}

// Tests the flag the library's readers leave behind and shows their message. It must be asked
// right after a read, before another read can change the flag.
bool reader_failed() {
    if (!raw::ERR_Numor)
        return false;
    Error_Message(trimmed_right(raw::ERR_Numor_Mess.substr(0, 150)));
    return true;
}

// The numor dialog's choice: folder, names and the instrument; false when it ends here.
bool choose_numors(std::string &folder, std::vector<std::string> &names, std::string &instrument) {
    // One selection yields a single folder and any number of names in it.
    w::WSelectFiles("Numor Data File |*.*;*.Z|", folder, names, "Select Numors to open");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1 || names.empty())
        return false;
    folder = trimmed_right(folder);
    // The first name is enough: all the chosen files lie in the same folder, so the data tree
    // names one instrument for them all. The user is asked only when the path tells nothing.
    instrument = Instrument_From_Path(folder + Plot_Config.PathSeparator + names.front());
    if (instrument.empty())
        instrument = Select_Instrument_Dialog(4);
    return !instrument.empty();
}

// The extraction program's command line from the options dialog's fields.
std::string extraction_command(const std::string &instrument, const std::string &folder, int first,
                               int last) {
    // Blanks at the ends are trimmed but those between the two numbers stay: runs 12 and 345 give
    // "-num 12     345". The folder is quoted because it may contain blanks.
    std::string c = "-ins " + instrument + " -dir \"" + trimmed_right(folder) + "\" -num " +
                    trimmed(rt::write_fmt("(2i8)", {first, last}));
    float monitor = 0;
    w::WDialogGetReal(Opt_Monitor, monitor);
    // A monitor of 99 or less leaves the option out. The dialog's preset of 10000 gives " -nor
    // 10000.00".
    if (monitor > 99)
        c += " -nor " + trimmed(rt::write_fmt("(f12.2)", {monitor}));
    int format = Opt_Xys;
    w::WDialogGetRadioButton(Opt_Xys, format);
    c += format == Opt_Xys ? " -fmt 1" : " -fmt 2";
    int on = 0;
    w::WDialogGetCheckBox(Opt_Code_Check, on);
    if (on != 0) {
        std::string code;
        w::WDialogGetString(Opt_Code, code);
        c += " -cod \"" + trimmed_right(code) + "\"";
    }
    w::WDialogGetCheckBox(Opt_Temperature, on);
    if (on != 0)
        c += " -lab T";
    int adding = Opt_Each;
    // Exactly one way of adding applies. Saving each numor independently matches none of the
    // branches and adds nothing to the line.
    w::WDialogGetRadioButton(Opt_Each, adding);
    if (adding == Opt_Blocks) {
        int n = 0;
        w::WDialogGetInteger(Opt_Block_Size, n);
        c += " -add N " + trimmed(rt::write_fmt("(i4)", {n}));
    } else if (adding == Opt_Single) {
        c += " -add ";
    } else if (adding == Opt_Range) {
        float dt = 0;
        w::WDialogGetReal(Opt_Interval, dt);
        // An interval of 0.5 is written as " -add T 0.500".
        c += " -add T " + trimmed(rt::write_fmt("(f8.3)", {dt}));
    }
    return c;
}

// The caption of a real option that the command line would take and that reads as no number;
// empty when none.
std::string unread_option() {
    // Tests whether a number was read, not its value, so a monitor of 0 is accepted here.
    if (!detail::read_real_field(Opt_Monitor))
        return "Monitor for normalisation in numextract";
    int adding = Opt_Each;
    w::WDialogGetRadioButton(Opt_Each, adding);
    // The interval enters the command line only for the temperature range, so an unreadable text
    // in it does not matter for the other choices.
    if (adding == Opt_Range && !detail::read_real_field(Opt_Interval))
        return "Temperature interval to add numors (in K)";
    return {};
}

// Reads the file name from the options dialog, which must therefore still be loaded.
void write_input_file(const std::string &command, const std::string &out_folder) {
    std::string name;
    w::WDialogGetString(Opt_File, name);
    name = trimmed(name);
    const std::string out = trimmed_right(out_folder);
    // With no output folder chosen the bare name is used, and the file lands in the current
    // folder. That is the data folder once one has been browsed to, since the dialog changes
    // directory then.
    const std::string file = out.empty() ? name : out + Plot_Config.PathSeparator + name;
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    const int unit = rt::free_unit();
    // The steps run in this order and stop at the first that fails, so any failure to open, write
    // or close ends in the one message below.
    if (unit < 0 || rt::open_unit(unit, file, o) != 0 ||
        rt::write_record(unit, trimmed_right(command)) != 0 || rt::close_unit(unit) != 0) {
        Error_Message("Unable to write file: " + file);
        return;
    }
    std::string text =
        std::string("Input File for ") + Extraction_Program + ": " + name + " has been created ";
    if (!out.empty())
        text += CR + std::string("The directory to store data files is: ") + CR + out;
    text += CR + std::string("The written command line is: ") + CR + trimmed_right(command);
    Info_Message(text);
}

// Scans a folder for numbered files; first and last take the smallest and largest run.
void scan_folder(const std::string &folder, int &first, int &last) {
    std::error_code ec;
    std::size_t seen = 0;
    // The forms with an error code do not throw: a folder that cannot be read leaves first and
    // last as they were.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (++seen > Max_Scanned)
            break;
        const std::string name = it->path().filename().string().substr(0, 10);
        int n = 0;
        // Only the first six characters have to be digits, so "012345" and "012345.Z" both count
        // as run 12345, while "12345" is too short and "0123ab" is no number.
        if (name.size() >= 6 && read_int(std::string_view(name).substr(0, 6), n)) {
            first = std::min(first, n);
            last = std::max(last, n);
        }
    }
}

} // namespace

// Walks the folders from the left and takes the one after the first that marks a data tree:
// "/x/231/T8/012345" gives "T8", since "x" is no mark and "231" is a positive three-digit number.
std::string Instrument_From_Path(const std::string &given) {
    // Keeps only what stands before a null character; without one, find returns npos and the whole
    // path is kept.
    std::string path = given.substr(0, given.find('\0'));
    const char sep = Plot_Config.PathSeparator;
    std::vector<std::size_t> seps;
    for (std::size_t i = 0; i < path.size() && seps.size() < 30; ++i)
        if (path[i] == sep)
            seps.push_back(i);
    // Component i is the text after separator i, up to the next separator or the end of the path.
    // Text before the first separator, such as a drive letter, belongs to no component.
    auto component = [&](std::size_t i) {
        const std::size_t b = seps[i] + 1;
        const std::size_t e = i + 1 < seps.size() ? seps[i + 1] : path.size();
        return path.substr(b, e - b);
    };
    for (std::size_t i = 0; i < seps.size(); ++i) {
        // Cut to six characters before the comparison, so "data-12" counts as "data-1", but
        // "database" does not count as "data".
        const std::string c = component(i).substr(0, 6);
        int n = 0;
        const bool marks =
            c == "data" || c == "data-1" || (c.size() == 3 && read_int(c, n) && n > 0);
        if (!marks)
            continue;
        // The mark is the last component and nothing follows it that could name an instrument.
        if (i + 1 >= seps.size())
            return {};
        return trimmed(component(i + 1).substr(0, 4));
    }
    return {};
}

// Three lists that depend on each other: a new group refills types and names, a new type refills
// the names. Name stays empty unless OK is pressed, and that is how callers recognise a cancel.
std::string Select_Instrument_Dialog(std::size_t length) {
    const auto &groups = instrument_groups();
    auto type_names = [](const Instrument_Group &g) {
        return names_of(g.types, [](const Instrument_Type &t) { return std::string(t.name); });
    };
    w::WDialogLoad(Instrument_Dialog);
    put_list(Group_List,
             names_of(groups, [](const Instrument_Group &g) { return std::string(g.name); }));
    put_list(Type_List, type_names(groups[0]));
    put_list(Name_List, groups[0].types[0].instruments);
    // The refilling below depends on these messages. They are switched off again after the loop,
    // which every way out of the dialog passes through.
    w::WMessageEnable(w::FieldChanged, 1);
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    std::string name;
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Instrument_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button))
            break;
        int group = 1, type = 1;
        w::WDialogGetMenu(Group_List, group);
        w::WDialogGetMenu(Type_List, type);
        // A list without a selection may give 0; the first group is taken then, so that the index
        // cannot fall below the table.
        const Instrument_Group &g = groups[static_cast<std::size_t>(std::max(group, 1)) - 1];
        if (itype == w::FieldChanged && m.value1 == Group_List) {
            // The first type becomes the selected one, so the names must be those of types[0],
            // whatever type was chosen in the previous group.
            put_list(Type_List, type_names(g));
            put_list(Name_List, g.types[0].instruments);
        } else if (itype == w::FieldChanged && m.value1 == Type_List) {
            put_list(Name_List,
                     g.types[static_cast<std::size_t>(std::clamp(type, 1, 2)) - 1].instruments);
        } else if (itype == w::PushButton && m.value1 == Ok_Button) {
            int choice = 0;
            w::WDialogGetMenu(Name_List, choice, name);
            // Blanks go first, so that they do not use up the permitted length.
            name = trimmed(name).substr(0, length);
            break;
        }
    }
    w::WMessageEnable(w::FieldChanged, 0);
    w::WDialogUnload(Instrument_Dialog);
    return name;
}

void Get_Numor_Options(std::string &instrument, std::string &folder, int &first, int &last,
                       bool &compressed, bool &file_only) {
    // The results are cleared before the dialog appears, so a cancel needs no clearing of its own:
    // the blank instrument makes Load_Numors_By_Options stop.
    instrument.clear();
    folder.clear();
    // Starting values for the minimum and maximum in scan_folder: any six-digit run replaces them.
    // If no numbered file is found, last stays below first and OK reports that there are no
    // numors.
    first = 999999;
    last = 0;
    compressed = file_only = false;
    std::string out_folder;
    w::WDialogLoad(Numor_Options_Dialog);
    put_list(Opt_Instrument, powder_instruments());
    w::WDialogPutInteger(Opt_First, 0);
    w::WDialogPutInteger(Opt_Last, 0);
    w::WDialogPutRadioButton(Opt_Plain);
    w::WDialogPutRadioButton(Opt_Xys);
    w::WDialogPutRadioButton(Opt_Each);
    w::WDialogPutReal(Opt_Monitor, 10000.0f, "(f14.2)");
    w::WDialogPutReal(Opt_Interval, 0.5f, "(f8.3)");
    w::WDialogPutInteger(Opt_Block_Size, 0);
    w::WDialogPutString(Opt_File, std::string(Extraction_Program) + ".inp");
    w::WDialogShow(-1, -1, 0, w::SemiModeless);
    for (;;) {
        int itype = 0;
        w::Win_Message m;
        detail::wait_dialog_message(Numor_Options_Dialog, itype, m);
        if (itype == w::CloseRequest || (itype == w::PushButton && m.value1 == Cancel_Button))
            break;
        // Only buttons act here; the other fields are read when OK is pressed.
        if (itype != w::PushButton)
            continue;
        if (m.value1 == Opt_Out_Browse) {
            std::string chosen;
            w::WDialogGetString(Opt_Out_Label, chosen);
            w::WSelectDir(0, chosen, "Select Directory for the output files");
            if (w::WInfoDialog(w::ExitButtonCommon) == 1) {
                // Taken over only after the folder dialog was confirmed, so cancelling it keeps
                // the earlier output folder.
                out_folder = trimmed_right(chosen).substr(0, 512);
                w::WDialogPutString(Opt_Out_Label, out_folder);
            }
        } else if (m.value1 == Opt_Browse) {
            std::string chosen;
            w::WDialogGetString(Opt_Folder, chosen);
            w::WSelectDir(0, chosen, "Select Data Directory");
            if (w::WInfoDialog(w::ExitButtonCommon) != 1)
                continue;
            chosen = trimmed_right(chosen).substr(0, 512);
            w::WDialogPutString(Opt_Folder, chosen);
            w::IOsDirChange(chosen);
            scan_folder(chosen, first, last);
            w::WDialogPutInteger(Opt_First, first);
            w::WDialogPutInteger(Opt_Last, last);
        } else if (m.value1 == Ok_Button) {
            int writes = 0, only_file = 0;
            w::WDialogGetCheckBox(Opt_Write, writes);
            w::WDialogGetCheckBox(Opt_Only, only_file);
            // Either box leads to a written command line, so its real fields must be readable.
            // Nothing has been taken from the dialog yet, and it stays open for a correction.
            if (writes != 0 || only_file != 0) {
                const std::string unread = unread_option();
                if (!unread.empty()) {
                    Error_Message(detail::unread_field_message(unread));
                    w::WDialogSelect(Numor_Options_Dialog);
                    continue;
                }
            }
            int choice = 0;
            w::WDialogGetMenu(Opt_Instrument, choice, instrument);
            instrument = trimmed(instrument).substr(0, 4);
            w::WDialogGetString(Opt_Folder, folder);
            folder = trimmed_right(folder).substr(0, 512);
            w::WDialogGetInteger(Opt_First, first);
            w::WDialogGetInteger(Opt_Last, last);
            // Equal numbers are a valid range of one numor. After this message the dialog closes,
            // and the caller's loop from first to last finds nothing to read.
            if (last < first) {
                Info_Message("No Numors for allocating are present!!!");
                break;
            }
            int radio = Opt_Plain;
            w::WDialogGetRadioButton(Opt_Plain, radio);
            compressed = radio == Opt_Compressed;
            int only = 0, save = 0;
            w::WDialogGetCheckBox(Opt_Only, only);
            // Writing only the file implies writing it, so the other box is ticked before it is
            // read below.
            if (only != 0) {
                file_only = true;
                w::WDialogPutCheckBox(Opt_Write, 1);
            }
            w::WDialogGetCheckBox(Opt_Write, save);
            // Must come before the dialog is unloaded, because both functions still read their
            // options from its fields.
            if (save != 0)
                write_input_file(extraction_command(instrument, folder, first, last), out_folder);
            break;
        }
    }
    w::WDialogUnload(Numor_Options_Dialog);
}

void Open_Numor_Files() {
    raw::Set_Default_Data_Dirs();
    std::string folder, instrument;
    std::vector<std::string> names;
    if (!choose_numors(folder, names, instrument))
        return;
    // From here on the profiles loaded before no longer count; the new ones fill the slots from
    // the start.
    Profile_List.nperfiles = 0;
    for (const std::string &given : names) {
        const std::string name = trimmed_right(given).substr(0, 60);
        std::string path = folder + Plot_Config.PathSeparator + name;
        Expansion e;
        if (path.find(".Z") != std::string::npos && !expand(path, name, true, e))
            continue;
        raw::Powder_Numor_Type numor;
        raw::Read_Powder_Numor(path, instrument, numor);
        // The copies go before the error test, so that the early return leaves none behind. The
        // numor is already in memory.
        e.remove();
        if (reader_failed())
            return;
        if (!add_numor(numor, path, name, name))
            break;
    }
    end_step();
}

void Load_Numors_By_Options() {
    raw::Set_Default_Data_Dirs();
    std::string instrument, folder;
    int first = 0, last = 0;
    bool compressed = false, file_only = false;
    Get_Numor_Options(instrument, folder, first, last, compressed, file_only);
    // With file_only the input file was the whole purpose, and the loaded profiles stay.
    if (trimmed(instrument).empty() || file_only)
        return;
    Profile_List.nperfiles = 0;
    for (int n = first; n <= last; ++n) {
        // Run numbers are filled with zeros to six digits: 1234 becomes "001234", or "001234.Z"
        // when compressed.
        const std::string name =
            rt::write_fmt("(i6.6)", {n}) + (compressed ? std::string(".Z") : std::string());
        std::string path = trimmed_right(folder) + Plot_Config.PathSeparator + name;
        // Kept before expand redirects path to the temporary copy, so that the profile and the
        // recent files name the original numor.
        const std::string listed = path.substr(0, 250);
        Expansion e;
        // Asks for no skipping: without a temporary folder the expansion is tried in the current
        // one, and the result of the call carries no decision.
        if (compressed)
            expand(path, name, false, e);
        raw::Powder_Numor_Type numor;
        raw::Read_Powder_Numor(path, instrument, numor);
        e.remove();
        if (reader_failed())
            return;
        if (!add_numor(numor, path, listed, listed))
            break;
    }
    end_step();
}

void Show_Numor_Headers() {
    raw::Set_Default_Data_Dirs();
    std::string folder, instrument;
    std::vector<std::string> names;
    if (!choose_numors(folder, names, instrument))
        return;
    // Joined without a separator, so the folder setting has to end with one. The one file collects
    // the headers of all the chosen numors.
    const std::string header_file = trimmed_right(Plot_Config.NumorFolder) + "headerinfo.tmp";
    rt::Open_Options o;
    o.status = rt::Status::Replace;
    o.action = rt::Action::Write;
    const int unit = rt::free_unit();
    if (unit < 0 || rt::open_unit(unit, header_file, o) != 0) {
        Error_Message("Unable to write file: " + header_file);
        return;
    }
    // Upper case serves only to choose the reader; the reader itself gets the name as it was found
    // or chosen.
    const std::string kind = upper(instrument);
    const bool powder =
        kind == "R5K" || kind == "R5M" || kind == "R6K" || kind == "T8" || kind == "R92";
    const bool sxtal = kind == "Q2" || kind == "Q13" || kind == "Q47";
    for (const std::string &given : names) {
        const std::string name = trimmed_right(given).substr(0, 60);
        std::string path = folder + Plot_Config.PathSeparator + name;
        Expansion e;
        if (path.find(".Z") != std::string::npos && !expand(path, name, true, e))
            continue;
        if (powder) {
            raw::Powder_Numor_Type numor;
            raw::Read_Powder_Numor(path, instrument, numor);
            // A failed read writes no header; its message comes from reader_failed, after the
            // copies have been removed.
            if (!raw::ERR_Numor)
                raw::Write_Numor_Header(numor, unit);
        } else if (sxtal) {
            raw::SXTAL_Numor_Type numor;
            raw::Read_SXTAL_Numor(path, instrument, numor);
            if (!raw::ERR_Numor)
                raw::Write_SXTAL_Numor_Info(numor, unit);
        } else {
            // The break skips the common removal below, so the copies are removed here. Headers
            // cannot have been written before this point, since all the names share one
            // instrument.
            e.remove();
            Info_Message("Impossible to read Numor of Instrument " + instrument);
            break;
        }
        e.remove();
        // One unreadable numor ends the command without opening the viewer, even if earlier
        // headers were already written.
        if (reader_failed()) {
            rt::close_unit(unit, false);
            return;
        }
    }
    rt::close_unit(unit);
    // The viewer holds the text once shown, so that the file can go at once.
    w::WEditFile(header_file, 1, "Internal Viewer Window");
    std::error_code ec;
    fs::remove(header_file, ec);
}

// Describes both dialogs under the numbers that their functions load, so this has to run before
// either is opened.
void Register_Numor_Resources() {
    using K = kit::Field_Kind;
    kit::Dialog_Resource r;
    r.number = Instrument_Dialog;
    r.caption = "Select the Instrument";
    r.fields = {{Group_List, K::List, "Instrument Group:"},
                {Type_List, K::List, "Instrument Type:"},
                {Name_List, K::List, "Instrument Name:"},
                {Ok_Button, K::Push_Button, "OK"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    kit::register_dialog(r);

    kit::Dialog_Resource o;
    o.number = Numor_Options_Dialog;
    o.caption = "Numor options";
    // The three radio groups begin with the buttons that Get_Numor_Options presets, and they are
    // read back through those same first buttons.
    o.fields = {{Opt_Instrument, K::List, "Instrument Name:"},
                {Opt_Folder, K::String, "Data Directory"},
                {Opt_Browse, K::Push_Button, ".Browse..."},
                {Opt_First, K::Integer, "Initial Numor"},
                {Opt_Last, K::Integer, "Final Numor"},
                {Opt_Plain, K::Radio, "Un-Compressed"},
                {Opt_Compressed, K::Radio, "Compressed"},
                {Opt_Only, K::Check_Box, "Only write the input file of numextract"},
                {Opt_Write, K::Check_Box, "Write the input file of numextract     File Name:"},
                {Opt_File, K::String, ""},
                {Opt_Out_Label, K::String, "Folder of the numextract input file and data files:"},
                {Opt_Out_Browse, K::Push_Button, ".Browse.."},
                {Opt_Monitor, K::Real, "Monitor for normalisation in numextract:"},
                {Opt_Xys, K::Radio, "X,Y, Sigma"},
                {Opt_Inst5, K::Radio, "Inst=5 Format"},
                {Opt_Code_Check, K::Check_Box, "Prepend a CodeFile to names     Codefile:"},
                {Opt_Code, K::String, ""},
                {Opt_Temperature, K::Check_Box,
                 "Append the Temperature (in 0.01K) to the name of the files"},
                {Opt_Each, K::Radio, "Save each Numor independently"},
                {Opt_Blocks, K::Radio, "Add blocks of N Numors"},
                {Opt_Single, K::Radio, "Add Numors into a single file"},
                {Opt_Range, K::Radio, "Adds Numors with temperatures within a range of +/- dT"},
                {Opt_Block_Size, K::Integer, "Number of numors in each block to be added:"},
                {Opt_Interval, K::Real, "Temperature interval to add numors (in K)"},
                {Ok_Button, K::Push_Button, "OK"},
                {Cancel_Button, K::Push_Button, "Cancel"}};
    // Run numbers may not be negative; the upper end is the largest value of a 32-bit int.
    o.companion.ranges = {{Opt_First, 0, 2147483647}, {Opt_Last, 0, 2147483647}};
    o.companion.lengths = {{Opt_File, 40}, {Opt_Code, 20}};
    // The same layouts with which Get_Numor_Options puts the presets, so a value keeps its look;
    // change them in both places.
    o.companion.formats = {{Opt_Monitor, "(f14.2)"}, {Opt_Interval, "(f8.3)"}};
    kit::register_dialog(o);
}

} // namespace lkrn_plotter

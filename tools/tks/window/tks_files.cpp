/*
 * Keeps track of the file the user works on and shows it, with folder, type and date, in the
 * status bar. Both selection dialogs end in take_chosen_file, which updates Toolbar_State, moves
 * the process to the file's folder and redraws the bar. Set_File_Menu_States enables a menu item
 * when at least one file of its kind exists; selecting a file does not call it, so that is left to
 * the caller.
 */
#include "tools/tks/window/tks.h"

#include <filesystem>
#include <string_view>

#include "gui-kit/winteracter.h"
#include "library/runtime/clock.h"
#include "library/runtime/files.h"

namespace lkrn_tks {

namespace w = lkrn_winteracter;

namespace {

// The extension must be in lower case and without its dot, because Count_Kind folds the file name
// but not the extension.
struct File_Kind {
    int item;
    const char *extension;
};

constexpr File_Kind File_Kinds[] = {
    {40029, "atm"}, {40027, "int"},  {40040, "rej"}, {40017, "bac"}, {40020, "irf"},
    {40065, "sat"}, {40032, "obr"},  {40023, "mic"}, {40021, "shp"}, {40036, "bvs"},
    {40057, "mrg"}, {40033, "smb"},  {40035, "lkf"}, {40024, "out"}, {40026, "sub"},
    {40034, "cif"}, {40018, "pcr"},  {40025, "sum"}, {40039, "col"}, {40056, "pks"},
    {40066, "sup"}, {40022, "cor"},  {40052, "prf"}, {40028, "sym"}, {40019, "dat"},
    {40037, "red"}, {40131, "tpcr"}, {40126, "qdx"}, {40030, "dis"}, {40048, "stkf"},
    {40059, "xys"}, {40042, "fou"},  {40041, "fsq"}, {40051, "kst"}, {40038, "hkl"},
    {40031, "inp"},
};
// Adding or removing a row means changing this number too.
static_assert(std::size(File_Kinds) == 36);

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upper(std::string s) {
    for (char &c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}

// Makes path the current file: its folder the working directory and the current folder, its
// name split at the first or the last dot.
void take_chosen_file(const std::string &path, bool at_last_dot) {
    auto &st = Toolbar_State;
    const auto sep = path.rfind('/');
    // A path without a folder part is ignored and the current file stays as it was.
    if (sep == std::string::npos)
        return;
    st.working_directory = path.substr(0, sep + 1);
    std::error_code ec;
    // The error_code form keeps a folder that cannot be entered from throwing.
    std::filesystem::current_path(st.working_directory, ec);
    st.current_file = path.substr(sep + 1);
    // For "abc.def.pcr" the last dot gives code "abc.def" and type "PCR"; the first dot gives code
    // "abc" and type "DEF.P", as the type is cut to five characters.
    const auto dot = at_last_dot ? st.current_file.rfind('.') : st.current_file.find('.');
    if (dot == std::string::npos) {
        st.code_file = st.current_file;
        st.type.clear();
    } else {
        st.code_file = st.current_file.substr(0, dot);
        st.type = upper(st.current_file.substr(dot + 1, 5));
    }
    Show_Status();
}

} // namespace

int Count_Kind(const std::string &extension) {
    // Instrument files often carry capital extensions: the count ignores case.
    int n = 0;
    for (const std::string &name : lkrn_runtime::files_matching("", "*")) {
        // The length test comes first so that the index cannot go below zero. For "pcr", "a.PCR"
        // has its dot at index 1 and counts, while "run.tpcr" has "t" at index 4 and does not.
        if (name.size() < extension.size() + 1 || name[name.size() - extension.size() - 1] != '.')
            continue;
        bool same = true;
        for (std::size_t i = 0; i < extension.size() && same; ++i)
            same = lower(name[name.size() - extension.size() + i]) == extension[i];
        n += same ? 1 : 0;
    }
    return n;
}

void Set_File_Menu_States() {
    // Each row lists the folder afresh through Count_Kind.
    for (const File_Kind &k : File_Kinds)
        w::WMenuSetState(k.item, w::ItemEnabled, Count_Kind(k.extension) > 0 ? 1 : 0);
}

std::string Shown_Folder(const std::string &folder) {
    if (folder.size() <= 75)
        return folder;
    // 5 + 3 + 67 makes exactly 75 characters, and the end is favoured because it names the
    // innermost folders. A folder of 80 characters loses the 8 after its first five.
    return folder.substr(0, 5) + "..." + folder.substr(folder.size() - 67);
}

void Show_Status() {
    const auto &st = Toolbar_State;
    const lkrn_runtime::Date_Time d = lkrn_runtime::date_and_time();
    // Pads to two digits, so 7 gives "07"; the year is passed as two halves because just the last
    // two digits of a number are kept.
    auto two = [](int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); };
    const std::string date =
        two(d.day) + "/" + two(d.month) + "/" + two(d.year / 100) + two(d.year % 100);
    // Odd panes hold captions and even panes values; Clear_Code_File relies on 4 being the code
    // file and 6 the type.
    w::WindowOutStatusBar(1, "Working Directory:");
    w::WindowOutStatusBar(2, Shown_Folder(st.working_directory));
    w::WindowOutStatusBar(3, "Code File:");
    w::WindowOutStatusBar(4, st.code_file);
    w::WindowOutStatusBar(5, "Type:");
    w::WindowOutStatusBar(6, st.type);
    w::WindowOutStatusBar(7, "Date:");
    w::WindowOutStatusBar(8, date);
}

void Select_Suite_File() {
    std::string path;
    // The filter alternates a description and its pattern, separated by "|".
    w::WSelectFile("Input Control Files (*.pcr)|*.pcr|Stackfel Input Files (*.stkf)|*.stkf|"
                   "General Input Files (*.lkf)|*.lkf|Cristallographic Information Files "
                   "(*.cif)|*.cif|Input Orbisect Files (*.smb)|*.smb|Fourier Input Files "
                   "(*.inp)|*.inp|General Output Information (*.out)|*.out|",
                   w::LoadDialog, path, "Select Kestrand Suite Files");
    // Any exit other than button 1 leaves the current file and folder unchanged.
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    if (path.size() > 1024)
        path.resize(1024);
    take_chosen_file(path, true);
}

void Select_Typed_File(const std::string &filter) {
    std::string path;
    w::WSelectFile(filter, w::LoadDialog, path, "Select Kestrand Suite Files");
    if (w::WInfoDialog(w::ExitButtonCommon) != 1)
        return;
    if (path.size() > 255)
        path.resize(255);
    // Splits at the first dot, unlike Select_Suite_File, so the code file never contains a dot
    // here.
    take_chosen_file(path, false);
}

// The working directory and current_file are kept; just the code name, the type and their panes
// are emptied.
void Clear_Code_File() {
    Toolbar_State.code_file.clear();
    Toolbar_State.type.clear();
    w::WindowOutStatusBar(4, "");
    w::WindowOutStatusBar(6, "");
}

} // namespace lkrn_tks

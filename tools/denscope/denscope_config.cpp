/*
 * Holds the state and input records shared by the whole program, the contour palettes, the
 * start-up reset and the memory of the last folder. state() and input() return references to
 * single static objects, and Init_Denscope_Globals assigns into those objects, so a reference
 * taken earlier stays valid but sees new values. Read_Denscope_Last_Directory gets its paths
 * through Read_Text_Lines and moves the whole process to another folder, so relative file names
 * opened afterwards resolve differently.
 */
#include <filesystem>
#include <string>
#include <system_error>

#include "library/foundation/settings_value.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"
#include "tools/denscope/denscope.h"

namespace lkrn_denscope {

namespace rt = lkrn_runtime;
namespace tx = lkrn_text;
namespace fs = std::filesystem;

Denscope_State &state() {
    static Denscope_State s;
    return s;
}

Fourier_Input &input() {
    static Fourier_Input in;
    return in;
}

namespace {
// Red sits in the low byte: rgb(255, 128, 0) is 255 + 256 * 128 = 33023. A component above 255
// would carry into the next colour.
constexpr int rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}
} // namespace

const std::array<int, Levels> &Default_Palette() {
    static const std::array<int, Levels> p = {
        rgb(128, 255, 255), rgb(55, 255, 255), rgb(0, 255, 255),   rgb(181, 218, 255),
        rgb(77, 166, 255),  rgb(6, 131, 255),  rgb(153, 153, 255), rgb(94, 94, 255),
        rgb(0, 0, 249),     rgb(0, 0, 170),    rgb(231, 81, 16),   rgb(241, 107, 50),
        rgb(255, 128, 0),   rgb(255, 152, 49), rgb(230, 169, 9),   rgb(247, 189, 36),
        rgb(249, 205, 89),  rgb(206, 191, 2),  rgb(251, 232, 2),   rgb(254, 240, 73)};
    return p;
}

const std::array<int, Levels> &Second_Palette() {
    static const std::array<int, Levels> p = {
        rgb(68, 120, 57),   rgb(73, 150, 57),  rgb(76, 186, 54),  rgb(44, 252, 3),
        rgb(166, 163, 72),  rgb(199, 194, 55), rgb(224, 218, 33), rgb(250, 242, 0),
        rgb(120, 48, 6),    rgb(158, 67, 14),  rgb(214, 91, 19),  rgb(250, 144, 82),
        rgb(238, 167, 242), rgb(223, 99, 230), rgb(226, 50, 235), rgb(242, 3, 255),
        rgb(31, 95, 115),   rgb(37, 132, 161), rgb(18, 161, 204), rgb(3, 204, 255)};
    return p;
}

void Load_Default_Palette() {
    // The loop counts from 0 and the levels from 1, so level 1 lands in entry 197 and level 20 in
    // entry 216. Other entries, background and foreground included, are left alone.
    for (int i = 0; i < Levels; ++i)
        state().Palette[static_cast<std::size_t>(197 + i)] =
            Default_Palette()[static_cast<std::size_t>(i)];
}

void Init_Denscope_Globals(bool keep_configuration) {
    Denscope_State &st = state();
    // A field that is not copied below falls back to its default, which is how file names and the
    // error flags are cleared. A new configuration field must join the list, or opening a file
    // would reset it.
    Denscope_State fresh;
    if (keep_configuration) {
        fresh.Suite_Folder = st.Suite_Folder;
        fresh.Settings_File = st.Settings_File;
        fresh.Last_Directory_File = st.Last_Directory_File;
        fresh.Launcher_Settings = st.Launcher_Settings;
        fresh.Browser = st.Browser;
        fresh.Background = st.Background;
        fresh.Foreground = st.Foreground;
        fresh.Colour_Mode = st.Colour_Mode;
        fresh.Level_Type = st.Level_Type;
        fresh.Level_Width = st.Level_Width;
        fresh.User_Colour = st.User_Colour;
        fresh.Palette = st.Palette;
        fresh.Settings_Changed = st.Settings_Changed;
        fresh.Viewer_Handle = st.Viewer_Handle;
    }
    st = std::move(fresh);
    // These two come from the runtime on each reset, so they are set after the assignment, which
    // would overwrite them with the defaults.
    st.Os_Tag = std::string(rt::Os_Tag);
    st.Separator = rt::Path_Separator;
    input() = Fourier_Input{};
}

std::optional<std::vector<std::string>> Read_Text_Lines(std::string_view file) {
    const int unit = rt::free_unit();
    if (rt::open_unit(unit, file, {rt::Status::Old, rt::Action::Read}) != 0)
        return std::nullopt;
    std::vector<std::string> lines;
    std::string rec;
    // Any nonzero status ends the loop, so a read error keeps the lines got so far, as the end of
    // the file does. An empty file gives an empty list, not nullopt.
    while (rt::read_record(unit, rec) == 0)
        lines.push_back(rec);
    rt::close_unit(unit);
    return lines;
}

std::string Status_Date(int year, int month, int day) {
    // Day 5, month 3 of 2024 gives "Date:  5- 3-2024".
    return rt::write_fmt("(a,i2,a,i2,a,i4)", {"Date: ", day, "-", month, "-", year});
}

namespace {

// The launcher's choice of folder: the first "LastD" line with a value. nullopt when the
// launcher has no settings file, a blank text when none of its lines has a value.
std::optional<std::string> launcher_directory(const std::string &file) {
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec))
        return std::nullopt;
    const auto lines = Read_Text_Lines(file);
    if (!lines)
        return std::nullopt;
    for (const std::string &line : *lines) {
        if (line.find("LastD") == std::string::npos)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        // tks writes a folder that a line cannot carry plainly in its quoted form.
        const std::string value =
            lkrn_settings_value::settings_name_read(tx::trim(line.substr(eq + 1)));
        if (!value.empty())
            return value;
    }
    // Distinct from nullopt: the caller takes a blank answer as final and does not turn to
    // denscope's own file.
    return std::string();
}

} // namespace

void Read_Denscope_Last_Directory(std::string_view mode) {
    Denscope_State &st = state();
    const auto home = rt::home_folder();
    // Without a home folder neither path below is set and the current directory stays as it is.
    if (!home)
        return;
    const std::string sep(1, st.Separator);
    st.Last_Directory_File = std::string(tx::trim(*home)) + sep + ".denscope_dir";
    if (const auto k = rt::suite_folder())
        st.Launcher_Settings = std::string(tx::trim(*k)) + sep + "tks.set";
    else
        st.Launcher_Settings = std::string(tx::trim(*home)) + sep + ".kss" + sep + "tks.set";

    const std::string m(tx::trim_left(mode));
    // Only the first non-blank letter counts, in either case, so " Write" also selects writing.
    if (!m.empty() && tx::lower(m[0]) == 'w') {
        std::error_code ec;
        const std::string here = fs::current_path(ec).string();
        rt::replace_file_text(st.Last_Directory_File, here + "\n");
        return;
    }

    std::string folder;
    if (const auto launcher = launcher_directory(st.Launcher_Settings)) {
        folder = *launcher;
    } else {
        const auto lines = Read_Text_Lines(st.Last_Directory_File);
        if (lines && !lines->empty())
            folder = std::string(tx::trim(lines->front()));
    }
    if (folder.empty())
        return;
    std::error_code ec;
    // The error_code form does not throw: a folder that has since gone leaves both the current
    // directory and Working_Directory unchanged. On success the path is read back, so a relative
    // name is stored as an absolute one.
    fs::current_path(folder, ec);
    if (!ec)
        st.Working_Directory = fs::current_path(ec).string();
}

} // namespace lkrn_denscope

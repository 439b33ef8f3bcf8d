// The dimension file: where it is looked for, and how its four lines are read.
#include "engine/model/run_dimensions.h"

#include <optional>
#include <string>

#include "engine/front_end/front_end.h"
#include "engine/model/run_globals.h"
#include "library/runtime/environment.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_run_dimensions {

namespace {

constexpr int Dimension_Unit = 99;
constexpr std::size_t Line_Width = 80;
constexpr const char *File_Name = "kestrand.dim";

struct Capacity {
    int *value;
    int fallback;
    const char *padded_name; // as the warning spells it
    const char *name;
};

void set_defaults() {
    auto &d = Run_Dimensions;
    d.MaxPOINT = Default_MaxPOINT;
    d.MaxREFLX = Default_MaxREFLX;
    d.MaxPARAM = Default_MaxPARAM;
    d.MaxOVERL = Default_MaxOVERL;
}

std::optional<std::string> locate() {
    if (lkrn_runtime::file_exists(File_Name))
        return std::string(File_Name);
    const std::optional<std::string> folder =
        Dimension_File_Folder == Dimension_Folder::Suite_Folder
            ? lkrn_runtime::settings_folder()
            : lkrn_runtime::get_environment("KESTRAND");
    if (!folder)
        return std::nullopt;
    std::string path(lkrn_text::trim(*folder));
    const char sep = lkrn_run_globals::Os_Tag == "WIN" ? '\\' : '/';
    if (path.empty() || path.back() != sep)
        path += sep;
    path += File_Name;
    if (path.size() > 256 || !lkrn_runtime::file_exists(path))
        return std::nullopt;
    return path;
}

// The value between the first "=" and the first "!" of the first 80 columns.
std::optional<int> value_of(std::string line) {
    if (line.size() > Line_Width)
        line.resize(Line_Width);
    const std::size_t bang = line.find('!');
    if (bang == std::string::npos)
        return std::nullopt;
    const std::size_t eq = line.find('=');
    const std::size_t from = eq == std::string::npos ? 0 : eq + 1;
    if (from > bang)
        return std::nullopt;
    const std::string text = line.substr(from, bang - from);
    int v = 0;
    if (lkrn_runtime::read_list(text, {v}) != 0)
        return std::nullopt;
    return v;
}

void warn(const Capacity &c) {
    *c.value = c.fallback;
    lkrn_front_end::Write_Message(std::string("=>       WARNING: error reading ") + c.padded_name +
                                  " in file kestrand.dim");
    lkrn_front_end::Write_Message(
        lkrn_runtime::write_fmt("(a,a,a,i0,a)", {"                  Standard value ", c.name, " = ",
                                                 c.fallback, " adopted"}));
}

} // namespace

void Read_Dimension_File() {
    const std::optional<std::string> path = locate();
    set_defaults();
    if (!path)
        return;
    const lkrn_runtime::Open_Options opt{lkrn_runtime::Status::Old, lkrn_runtime::Action::Read,
                                         lkrn_runtime::Position::Rewind};
    if (lkrn_runtime::open_unit(Dimension_Unit, *path, opt) != 0) {
        lkrn_front_end::Write_Message("=>       WARNING: error opening file kestrand.dim");
        lkrn_front_end::Write_Message("                  Standard dimensions are adopted");
        return;
    }
    auto &d = Run_Dimensions;
    const std::array<Capacity, 4> lines{{
        {&d.MaxPOINT, Default_MaxPOINT, "MaxPOINT", "MaxPOINT"},
        {&d.MaxREFLX, Default_MaxREFLX, "MaxREFLX ", "MaxREFLX"},
        {&d.MaxPARAM, Default_MaxPARAM, "MaxPARAM ", "MaxPARAM"},
        {&d.MaxOVERL, Default_MaxOVERL, "MaxOVERL ", "MaxOVERL"},
    }};
    std::string line;
    for (const Capacity &c : lines) {
        // A missing line counts as an unreadable one. A capacity below 1 would
        // give empty arrays, and MaxREFLX beyond its bound overflows the
        // reflection-range code of a point: both take the default.
        std::optional<int> v;
        if (lkrn_runtime::read_record(Dimension_Unit, line) == 0)
            v = value_of(line);
        if (!v || *v < 1 || (c.value == &d.MaxREFLX && *v > Largest_MaxREFLX))
            warn(c);
        else
            *c.value = *v;
    }
    // The background tail and the point rows of the reflections need at least
    // as many points as reflections; the default MaxPOINT always has them.
    if (d.MaxPOINT < d.MaxREFLX)
        warn(lines[0]);
    lkrn_runtime::close_unit(Dimension_Unit);
}

} // namespace lkrn_run_dimensions

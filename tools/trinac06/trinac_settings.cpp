// The settings file trinac04.ini: located and read at the start of a run, written back from
// the values then in force at its end.
#include "tools/trinac06/trinac06.h"

#include <optional>
#include <string>
#include <vector>

#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/program_stop.h"
#include "library/runtime/units.h"

namespace lkrn_trinac {

namespace rt = lkrn_runtime;

namespace {

// Finds the run's settings file, turns its key=value lines into run.settings and writes those
// settings out again. Locate_Trinac_Settings chooses the path and has to come first, because
// reading and writing both use the settings_file it leaves behind. Each key gets its own pass over
// the open unit; the text after the equals sign is then taken whole or cut to its first item.
// Missing keys fall back to a default, while a failed write ends the run.
constexpr int settings_unit = 23;
constexpr std::string_view settings_name = "trinac04.ini";

// The text after the first "=" up to its last non-blank character; none when there is no
// "=" or nothing follows it.
std::optional<std::string> value_of(const std::string &line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    // Leading blanks stay, and a second equals sign belongs to the value: "a=b=c " gives "b=c".
    const std::string v(lkrn_text::trim_right(std::string_view(line).substr(eq + 1)));
    if (lkrn_text::trim(v).empty())
        return std::nullopt;
    return v;
}

// The first item of a value read in free format as a text.
std::optional<std::string> first_item(const std::string &value) {
    std::string item;
    if (rt::read_list(value, {item}) != 0)
        return std::nullopt;
    return item;
}

// The rewind lets the keys stand in any order in the file; without it, a key placed above the
// previous match would be missed.
std::optional<std::string> lookup(std::string_view key) {
    if (rt::rewind_unit(settings_unit) != 0)
        return std::nullopt;
    std::string line;
    if (!Find_Key_Line(settings_unit, key, line))
        return std::nullopt;
    return line;
}

// The first letter alone decides, so "y" and "Yes" both give true. An absent key, a blank value
// and an unreadable one give false; found is set once the line exists, so a caller can tell an
// absent key from a no.
bool read_switch(std::string_view key, bool *found = nullptr) {
    const auto line = lookup(key);
    if (found)
        *found = line.has_value();
    if (!line)
        return false;
    const auto value = value_of(*line);
    if (!value)
        return false;
    const auto item = first_item(*value);
    return item && !item->empty() && (item->front() == 'y' || item->front() == 'Y');
}

// With whole set, blanks inside the value survive: "P 21 21 21" stays complete, where the first
// item alone would be "P".
std::string read_text(std::string_view key, std::string_view fallback, bool whole) {
    const auto line = lookup(key);
    if (!line)
        return std::string(fallback);
    const auto value = value_of(*line);
    if (!value)
        return std::string(fallback);
    if (whole)
        return *value;
    const auto item = first_item(*value);
    return item ? *item : std::string(fallback);
}

} // namespace

// The key may stand anywhere in the record, not just before the equals sign, and the first record
// holding it wins. The unit is read on from its present position, and line is left unchanged when
// nothing matches.
bool Find_Key_Line(int unit, std::string_view key, std::string &line) {
    const std::string k = lkrn_text::lower(lkrn_text::trim(key.substr(0, 32)));
    std::string record;
    while (rt::read_record(unit, record) == 0) {
        record = std::string(lkrn_text::trim_left(std::string_view(record).substr(0, 256)));
        if (!record.empty() && (record[0] == '!' || record[0] == '#'))
            continue;
        if (lkrn_text::lower(record).find(k) != std::string::npos) {
            line = record;
            return true;
        }
    }
    return false;
}

// The current folder takes precedence over the suite folder. When neither holds the file,
// settings_file still names the last place tried, and Write_Trinac_Settings writes there.
void Locate_Trinac_Settings(Trinac_Run &run) {
    Trinac_Settings &s = run.settings;
    s.settings_file = std::string(settings_name);
    if (rt::file_exists(s.settings_file)) {
        Read_Trinac_Settings(run);
        return;
    }
    if (auto folder = rt::suite_folder()) {
        // One trailing separator is dropped so that the join below does not double it.
        std::string f(lkrn_text::trim_right(*folder));
        if (!f.empty() && f.back() == rt::Path_Separator)
            f.pop_back();
        s.settings_file = f + rt::Path_Separator + std::string(settings_name);
    }
    if (rt::file_exists(s.settings_file)) {
        Read_Trinac_Settings(run);
        return;
    }
    // Without a file the PCR and CRY outputs are on, whereas a file lacking those keys turns them
    // off through read_switch.
    s.irf_file.clear();
    s.PCR_setting_found = false;
    s.create_PCR_input_file = true;
    s.create_CRY_input_file = true;
    s.create_expo_input_file = false;
}

// Keys are matched in any case and values keep the case they have in the file, so that
// an IRF named Inst.IRF is found on a system whose file names keep their case.
void Read_Trinac_Settings(Trinac_Run &run) {
    Trinac_Settings &s = run.settings;
    if (rt::open_unit(settings_unit, s.settings_file, {rt::Status::Old, rt::Action::Read}) != 0)
        return;
    s.create_PCR_input_file = read_switch("create_PCR_input_file", &s.PCR_setting_found);
    s.irf_file.clear();
    if (const auto line = lookup("irf_file")) {
        if (const auto value = value_of(*line)) {
            if (const auto item = first_item(*value))
                s.irf_file = *item;
            // A name whose file does not exist is cleared, and Write_Trinac_Settings then leaves
            // out the irf_file line.
            if (!rt::file_exists(s.irf_file))
                s.irf_file.clear();
        }
    }
    s.create_CRY_input_file = read_switch("create_CRY_input_file");
    s.create_expo_input_file = read_switch("create_expo_input_file");
    if (s.create_expo_input_file) {
        s.structure = read_text("structure", "struct", false);
        s.cell_content = read_text("cell_content", "C 4 H 9 O 6 N 1", true);
        s.space_group = read_text("space_group", "", true);
    }
    rt::close_unit(settings_unit);
}

void Write_Trinac_Settings(Trinac_Run &run) {
    const Trinac_Settings &s = run.settings;
    auto yn = [](bool b) { return b ? "y" : "n"; };
    auto trimmed = [](const std::string &t) { return std::string(lkrn_text::trim_right(t)); };
    std::vector<std::string> lines{
        "! Setting file for Trinac04 (Linux/Windows console)", " ", "[KESTRAND]",
        std::string("create_PCR_input_file=") + yn(s.create_PCR_input_file)};
    if (!lkrn_text::trim(s.irf_file).empty())
        lines.push_back("irf_file=" + trimmed(s.irf_file));
    lines.insert(lines.end(), {" ", "[CRYSFIRE]",
                               std::string("create_CRY_input_file=") + yn(s.create_CRY_input_file),
                               "", "[EXPO]"});
    // With the switch off, the three texts go out as "!" lines, which Find_Key_Line skips, so they
    // are not read back as values.
    if (s.create_expo_input_file)
        lines.insert(lines.end(),
                     {"create_expo_input_file=y", "space_group=" + trimmed(s.space_group),
                      "structure=" + trimmed(s.structure),
                      "cell_content=" + trimmed(s.cell_content)});
    else
        lines.insert(lines.end(), {"create_expo_input_file=n", "!space_group=P 21 21 21",
                                   "!structure=struct", "!cell_content=C4 H9 O6 N1"});
    // A failed write keeps the settings file the run started from.
    int status = rt::open_unit_replacing(settings_unit, s.settings_file);
    for (const std::string &l : lines)
        if (status == 0)
            status = rt::write_record(settings_unit, l);
    // The close is told whether all went well so far, and its own status counts only then, so the
    // message reports the first failure.
    const int closed = rt::close_unit(settings_unit, status == 0);
    if (status == 0)
        status = closed;
    if (status != 0) {
        const std::string msg =
            " ! ERROR WRITING THE " + s.settings_file + " FILE: " + rt::iostat_message(status);
        Write_Console_Line(run, msg);
        throw rt::Program_Stop(msg, 1);
    }
}

// A failed read, such as end of input, gives the same empty answer as a blank line.
std::string Read_Answer(Trinac_Run &run) {
    std::string answer;
    if (rt::read_record(run.keyboard_unit, answer) != 0)
        answer.clear();
    return answer.substr(0, 256);
}

} // namespace lkrn_trinac

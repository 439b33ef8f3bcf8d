#include "editor/control_file/editor_save.h"
#include "editor/control_file/read_back.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include <signal.h>
#include <unistd.h>

#include "engine/codes/codewords.h"
#include "engine/codes/symmetry_constraints.h"
#include "engine/control_file/pcr_comments.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_phase_header.h"
#include "engine/control_file/pcr_records.h"
#include "engine/control_file/write_pcr.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/model_copy.h"
#include "engine/model/phase_tables.h"
#include "engine/model/restraint_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/work_arrays.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_editor_save {

namespace {
namespace t = lkrn_engine_tables;
namespace su = lkrn_string_utilities;
namespace cwords = lkrn_codewords;
namespace rt = lkrn_runtime;

constexpr const char *Unsaved_File = "Unsaved.pcr";

void clear_status() {
    su::FindFMT_State.error_code = 0;
    su::FindFMT_State.message_lines.line_count = 0;
}

std::vector<std::string> status_lines() {
    std::vector<std::string> out;
    const auto &m = su::FindFMT_State.message_lines;
    for (int i = 0; i < std::min(m.line_count, static_cast<int>(m.lines.size())); ++i)
        out.emplace_back(lkrn_text::trim_right(m.lines[static_cast<std::size_t>(i)]));
    return out;
}

Save_Outcome status_outcome() {
    return {su::FindFMT_State.error_code, status_lines()};
}

// The composed codes of the tables that carry parameter numbers, in the layout of their number
// tables.
struct Composed_Codes {
    std::vector<float> pattern, phase, atom, kvec;
};

Composed_Codes composed_codes() {
    return {t::Pattern_Globals.codes, t::Phase_Param_Table.codes, t::Atom_Param_Table.codes,
            t::Kvec_Param_Table.codes};
}

// The number each parameter number of the composed codes has after the decoding.
std::map<int, int> renumbering(const Composed_Codes &before) {
    std::map<int, int> to;
    auto pair_up = [&](const std::vector<float> &codes, const std::vector<int> &numbers) {
        for (std::size_t i = 0; i < std::min(codes.size(), numbers.size()); ++i) {
            const int old = cwords::Split_Codeword(codes[i]).n;
            if (old > 0 && numbers[i] > 0 && old != cwords::Out_Of_Range_Number)
                to.emplace(old, numbers[i]);
        }
    };
    pair_up(before.pattern, t::Pattern_Param_Numbers);
    pair_up(before.phase, t::Phase_Param_Numbers);
    pair_up(before.atom, t::Atom_Param_Table.param_numbers);
    pair_up(before.kvec, t::Kvec_Param_Table.param_numbers);
    return to;
}

// The limit lines and the linear restraints name their parameters by number: when the
// decoding closes holes in the numbering (51 and 61 becoming 4 and 3), they follow.
void follow_renumbering(const std::map<int, int> &to) {
    if (std::all_of(to.begin(), to.end(), [](const auto &p) { return p.first == p.second; }))
        return;
    auto &w = lkrn_work_arrays::Work_Arrays;
    auto moved = [&](int n) {
        const auto f = to.find(n);
        return f == to.end() ? n : f->second;
    };
    const std::size_t lines = std::min<std::size_t>(std::max(t::Nre, 0), w.ILI.size());
    struct Limits {
        float low, high;
        int flag;
        std::string name;
    };
    std::vector<Limits> held(lines);
    auto in_range = [&](int n) {
        return n >= 1 && static_cast<std::size_t>(n) <= w.VLIM1.size() &&
               static_cast<std::size_t>(n) <= w.VLIM2.size() &&
               static_cast<std::size_t>(n) <= w.NUMPAR.size() &&
               static_cast<std::size_t>(n) <= w.NAMPAR.size();
    };
    for (std::size_t m = 0; m < lines; ++m) {
        const int n = w.ILI(m);
        if (!in_range(n))
            continue;
        const auto i = static_cast<std::size_t>(n - 1);
        held[m] = {w.VLIM1(i), w.VLIM2(i), w.NUMPAR(i), std::string(w.NAMPAR(i))};
        // The number may now be another parameter's, which has no limits of its own.
        w.NUMPAR(i) = 0;
    }
    for (std::size_t m = 0; m < lines; ++m) {
        const int n = moved(w.ILI(m));
        if (!in_range(w.ILI(m)) || !in_range(n))
            continue;
        w.ILI(m) = n;
        const auto i = static_cast<std::size_t>(n - 1);
        w.VLIM1(i) = held[m].low;
        w.VLIM2(i) = held[m].high;
        w.NUMPAR(i) = held[m].flag;
        w.NAMPAR.set(i, held[m].name);
    }
    for (int r = 1; r <= std::min(t::NLI, t::Max_Linear_Restraints); ++r)
        for (int &p : t::Linear_Restraint_Table[static_cast<std::size_t>(r - 1)].LR_Param)
            if (p > 0)
                p = moved(p);
}

// Decode_Codewords with the limit lines and linear restraints following the numbers.
void decode_codewords() {
    const Composed_Codes before = composed_codes();
    cwords::Decode_Codewords();
    if (su::FindFMT_State.error_code == 0 && cwords::Codes_Decoded)
        follow_renumbering(renumbering(before));
}

// The model's Aut while a step runs with another.
struct Aut_During {
    explicit Aut_During(bool aut) : held(t::Aut) { t::Aut = aut; }
    ~Aut_During() { t::Aut = held; }
    Aut_During(const Aut_During &) = delete;
    Aut_During &operator=(const Aut_During &) = delete;
    bool held;
};

struct Editor_Write {
    Editor_Write() { lkrn_pcr_records::Editor_Save = true; }
    ~Editor_Write() { lkrn_pcr_records::Editor_Save = false; }
    Editor_Write(const Editor_Write &) = delete;
    Editor_Write &operator=(const Editor_Write &) = delete;
};

// The reader's messages for the text code.pcr, empty when it reads.
std::string read_report(const std::string &code) {
    const auto out = lkrn_editor_read::Read_Control_File(code, false);
    if (out.open_error)
        return out.open_message + "\n";
    std::string report;
    if (out.error_code != 0)
        for (const auto &m : out.messages)
            report += m + "\n";
    return report;
}

// Whether the codes read leave numbers unused up to the count of refined parameters, which a
// file with Aut 0 may not.
bool numbering_has_holes() {
    const Composed_Codes codes = composed_codes();
    std::set<int> used;
    for (const auto *table : {&codes.pattern, &codes.phase, &codes.atom, &codes.kvec})
        for (float c : *table)
            if (const int n = cwords::Split_Codeword(c).n; n > 0)
                used.insert(n);
    const int n = lkrn_run_globals::Refined_Parameter_Count;
    return static_cast<int>(used.size()) != n || (!used.empty() && *used.rbegin() != n);
}

std::string renumber_report(const std::string &code, const std::string &renumbered) {
    // The names the text was written with: read from the scratch file, the one-pattern layout
    // would name it as the data and control file of its "! Files =>" line.
    const auto names = lkrn_run_globals::Run_File_Names;
    const auto extensions = lkrn_run_globals::Data_File_Extension;
    std::string report = read_report(code);
    if (!report.empty() || !numbering_has_holes())
        return report;
    lkrn_run_globals::Run_File_Names = names;
    lkrn_run_globals::Data_File_Extension = extensions;
    t::Aut = true;
    decode_codewords();
    {
        const Editor_Write editor;
        const Aut_During file_aut(false);
        lkrn_write_pcr::Write_Pcr(renumbered + ".pcr", true);
    }
    for (const std::string &m : status_lines())
        report += m + "\n";
    return report.empty() ? read_report(renumbered) : report;
}

// The items of the control-file, codeword and editor layers that a read or a numbering
// changes, held with the model's.
void hold_reader_state(lkrn_model_copy::Held_Model &held) {
    namespace sc = lkrn_symmetry_constraints;
    namespace pl = lkrn_pcr_lines;
    namespace records = lkrn_pcr_records;
    held.also(lkrn_editor_read::File_Aut, cwords::Codes_Decoded, cwords::Maximum_Lcode,
              cwords::Phase_Excluded, cwords::No_Atom_Derivatives, sc::Dlim,
              sc::Phase_Magnetic_Symmetry, sc::ERR_SymCtr, sc::ERR_SymCtr_Mess,
              pl::Named_Files_Checked, pl::Wavelengths_Checked, pl::Print_Pcr_Flag, pl::Debug_Unit,
              lkrn_pcr_phase_header::Mark_Mode_Names, records::Editor_Save, records::First_Refusal,
              su::FindFMT_State, su::ERR_String, su::ERR_String_Mess,
              lkrn_pcr_comments::Kept_Input_Lines());
}

// The front-end roles while a step runs with others.
struct Roles_During {
    explicit Roles_During(lkrn_front_end::Front_End_Roles roles)
        : held(lkrn_front_end::installed_roles()) {
        lkrn_front_end::install_roles(std::move(roles));
    }
    ~Roles_During() { lkrn_front_end::install_roles(held); }
    Roles_During(const Roles_During &) = delete;
    Roles_During &operator=(const Roles_During &) = delete;
    lkrn_front_end::Front_End_Roles held;
};

} // namespace

namespace detail {

// Reads the saved text code.pcr as a load reads it (but for the files it names, which the
// folder may not hold yet), the model and the reader's state held aside meanwhile and given
// back whole, so that the model stays as it is whatever the file holds. Empty when it reads;
// otherwise the reader's messages. With renumbered: a file that gives its codes itself (Aut 0)
// must number them without holes, and the model may hold numbered codes that no line writes;
// where the text read has holes, its codes are numbered again and the text written to
// renumbered.pcr, which is read back in its turn.
std::vector<std::string> Read_Back(const std::string &code, const std::string &renumbered) {
    std::string report;
    {
        lkrn_model_copy::Held_Model held;
        hold_reader_state(held);
        // A program that saves with roles of its own (the structure converter) reads with
        // the editor's.
        const Roles_During roles(lkrn_editor_read::Editor_Front_End_Roles());
        try {
            report = renumbered.empty() ? read_report(code) : renumber_report(code, renumbered);
        } catch (...) {
            report = " => The reader stopped\n";
        }
    }
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < report.size();) {
        const std::size_t nl = report.find('\n', from);
        lines.push_back(report.substr(from, nl - from));
        from = nl == std::string::npos ? report.size() : nl + 1;
    }
    return lines;
}

} // namespace detail

namespace {

// The text of a file, records joined by line ends.
std::string text_of(const std::string &file) {
    const int unit = rt::free_unit(20);
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    std::string text;
    if (unit < 0 || rt::open_unit(unit, file, opt) != 0)
        return text;
    for (std::string line; rt::read_record(unit, line) == 0;)
        text += line + "\n";
    rt::close_unit(unit);
    return text;
}

} // namespace

lkrn_editor_read::Read_Outcome Load_Control_File(const std::string &file_code) {
    lkrn_editor_read::Read_Outcome out = lkrn_editor_read::Read_Control_File(file_code);
    // A data file that is not there stops the reader at its name; the file is read again
    // without the check, and the missing file named.
    if (!out.open_error && out.error_code == 100 && !out.messages.empty() &&
        out.messages.front().rfind(" The data file: ", 0) == 0) {
        const std::string missing = out.messages.front();
        out = lkrn_editor_read::Read_Control_File(file_code, false);
        if (!out.open_error && out.error_code == 0)
            out.missing_data_file = missing;
        // Only the data files may be missing: a resolution file the file names must be there,
        // as when its data files are, so that the file opens or not whatever the folder holds
        // of its data.
        namespace g = lkrn_run_globals;
        for (int p = 1; out.error_code == 0 && p <= lkrn_run_dimensions::Run_Dimensions.NPATT;
             ++p) {
            const std::size_t q = static_cast<std::size_t>(p - 1);
            const std::string irf(lkrn_text::trim_right(g::Irf_File_Name[q]));
            if (t::Res[q] != 0 && !rt::file_exists(irf)) {
                out.error_code = 100;
                out.missing_data_file.clear();
                out.messages = {" The IRF file: " + irf + " does not exist! -> Pattern#" +
                                rt::write_fmt("(i3)", {p})};
            }
        }
    }
    if (out.open_error || out.error_code != 0)
        return out;
    clear_status();
    decode_codewords();
    if (su::FindFMT_State.error_code != 0) {
        out.error_code = su::FindFMT_State.error_code;
        out.messages = status_lines();
        return out;
    }
    cwords::Compose_Codewords();
    lkrn_editor_read::File_Aut = t::Aut;
    t::Aut = true;
    return out;
}

namespace {

// The target named from the working folder when it lies in it or below, so that the
// writer's message lines, which hold 132 characters, name the new file beside it whole and
// give the reason after it.
std::string beside_name(const std::string &target) {
    namespace fs = std::filesystem;
    const fs::path file(std::string(lkrn_text::trim_right(target)));
    std::error_code ec;
    const fs::path here = fs::current_path(ec);
    if (ec || file.is_relative())
        return file.string();
    const fs::path inside = file.lexically_relative(here);
    if (inside.empty() || *inside.begin() == "..")
        return file.string();
    return inside.string();
}

// The room for TARGET in a scratch name of the folder with the given tag.
std::size_t scratch_room(const std::filesystem::path &folder, std::size_t tag) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return static_cast<std::size_t>(limit > 0 ? limit : 255) - tag - 6;
}

// The scratch beside the target, ".TARGET.savingPID" (+ "n" + ".pcr"), its TARGET cut so
// that the name fits the folder's limit as the target's own does. Hidden: what a save
// killed on its way leaves does not stand among the user's control files.
std::string scratch_name(const std::string &target) {
    namespace fs = std::filesystem;
    const fs::path beside(beside_name(target));
    const fs::path folder = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    const std::string tag = ".saving" + rt::int_text(static_cast<long long>(::getpid()));
    const std::size_t room = scratch_room(folder, tag.size());
    std::string name = beside.filename().string();
    if (name.size() > room)
        name.resize(room);
    return (beside.parent_path() / ("." + name)).string() + tag;
}

// Removes the scratch files of saves of target whose process no longer runs (killed on their
// way), in either form, hidden or not (as earlier saves named them); those of a save running
// in another process stay.
void remove_dead_scratch(const std::string &target) {
    namespace fs = std::filesystem;
    const fs::path beside(beside_name(target));
    const fs::path folder = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    const std::string name = beside.filename().string();
    constexpr std::string_view mark = ".saving";
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string f = it->path().filename().string();
        if (!f.ends_with(".pcr"))
            continue;
        std::string_view rest(f);
        rest.remove_suffix(4);
        if (rest.ends_with('n'))
            rest.remove_suffix(1);
        std::size_t digits = 0;
        while (digits < rest.size() && rest[rest.size() - 1 - digits] >= '0' &&
               rest[rest.size() - 1 - digits] <= '9')
            ++digits;
        if (digits == 0 || digits > 9 || rest.size() < digits + mark.size() ||
            rest.substr(rest.size() - digits - mark.size(), mark.size()) != mark)
            continue;
        long pid = 0;
        for (const char d : rest.substr(rest.size() - digits))
            pid = pid * 10 + (d - '0');
        std::string_view of = rest.substr(0, rest.size() - digits - mark.size());
        if (of.starts_with('.'))
            of.remove_prefix(1);
        // A name at the folder's limit had its TARGET cut.
        const bool mine = of == name || (!of.empty() && name.starts_with(of) &&
                                         of.size() >= scratch_room(folder, mark.size() + digits));
        if (!mine || pid == static_cast<long>(::getpid()) ||
            ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (it->is_regular_file(ec))
            fs::remove(it->path(), ec);
    }
}

// The save on target, or with text_only the text it would write, target left as it is.
Save_Outcome save(const std::string &target, std::string *text_only) {
    clear_status();
    t::Pcr = 1;
    const int npatt = std::min(lkrn_run_dimensions::Run_Dimensions.NPATT, t::Max_Patterns);
    // The model holds the background counts as magnitudes; the file carries the signs.
    const auto held_nba = t::Nba;
    for (int p = 0; p < npatt; ++p)
        if (t::Background_Sign[static_cast<std::size_t>(p)] == -1)
            t::Nba[static_cast<std::size_t>(p)] = -std::abs(t::Nba[static_cast<std::size_t>(p)]);
    // The symmetry pass adds the opposites of the given vectors again; a refused
    // pass leaves them halved, so the counts are restored.
    std::array<int, t::Max_Phases> held_nvk{};
    for (int j = 0; j < std::min(t::Nph, t::Max_Phases); ++j) {
        held_nvk[static_cast<std::size_t>(j)] = t::Phase_Header[static_cast<std::size_t>(j)].Nvk;
        auto &h = t::Phase_Header[static_cast<std::size_t>(j)];
        if (h.Nvk_Mark == 'Y' && h.Nvk > 0)
            h.Nvk /= 2;
    }
    {
        const Aut_During file_aut(lkrn_editor_read::File_Aut);
        lkrn_symmetry_constraints::Symmetry_Constraints(false);
    }
    if (lkrn_symmetry_constraints::ERR_SymCtr) {
        t::Nba = held_nba;
        for (int j = 0; j < std::min(t::Nph, t::Max_Phases); ++j)
            t::Phase_Header[static_cast<std::size_t>(j)].Nvk =
                held_nvk[static_cast<std::size_t>(j)];
        return {100,
                {lkrn_symmetry_constraints::ERR_SymCtr_Mess,
                 " => The control file was not written: " + target}};
    }
    if (!cwords::Codes_Decoded) {
        decode_codewords();
        if (su::FindFMT_State.error_code != 0) {
            t::Nba = held_nba;
            return status_outcome();
        }
    }
    // Written beside the target and read back before it replaces the target.
    remove_dead_scratch(target);
    rt::remove_stale_replacements(target);
    const std::string saving = scratch_name(target);
    {
        const Editor_Write editor;
        const Aut_During file_aut(lkrn_editor_read::File_Aut);
        lkrn_write_pcr::Write_Pcr(saving + ".pcr", true);
    }
    t::Nba = held_nba;
    Save_Outcome written = status_outcome();
    std::error_code ec;
    if (written.error_code != 0) {
        std::filesystem::remove(saving + ".pcr", ec);
        rt::rename_write_failures(saving + ".pcr", target);
        // The writer names the file it wrote: the user's is the target.
        for (std::string &m : written.messages)
            if (const auto at = m.find(saving + ".pcr"); at != std::string::npos)
                m.replace(at, saving.size() + 4, target);
        return written;
    }
    const std::string renumbered = lkrn_editor_read::File_Aut ? std::string() : saving + "n";
    std::vector<std::string> failure = detail::Read_Back(saving, renumbered);
    const bool renumbered_written = !renumbered.empty() && rt::file_exists(renumbered + ".pcr");
    const std::string text = text_of((renumbered_written ? renumbered : saving) + ".pcr");
    // The text read back but could not take the target's place (the target a folder, the disk
    // full): the target is as it was, and the box says why, as the writer says it.
    int replace_status = 0;
    if (text_only)
        *text_only = failure.empty() ? text : std::string();
    else if (failure.empty())
        replace_status = rt::replace_file_text(target, text);
    std::filesystem::remove(saving + ".pcr", ec);
    rt::rename_write_failures(saving + ".pcr", target);
    if (!renumbered.empty()) {
        std::filesystem::remove(renumbered + ".pcr", ec);
        rt::rename_write_failures(renumbered + ".pcr", target);
    }
    if (replace_status != 0)
        return {100,
                {" => Error writing the control file " + target + ": " +
                 rt::iostat_message(replace_status) + " (the file is unchanged)"}};
    if (!failure.empty()) {
        failure.insert(failure.begin(), " => The saved text does not read back:");
        failure.push_back(" => The control file was not written: " + target);
        return {100, failure};
    }
    return written;
}

} // namespace

Save_Outcome Save_Control_File(const std::string &target) {
    return save(target, nullptr);
}

Save_Outcome Saved_Text(const std::string &target, std::string &text) {
    text.clear();
    return save(target, &text);
}

Save_Outcome View_Unsaved(const std::function<void(const std::string &path)> &view) {
    const Save_Outcome out = Save_Control_File(Unsaved_File);
    if (out.error_code == 0)
        view(Unsaved_File);
    std::error_code ec;
    std::filesystem::remove(Unsaved_File, ec);
    return out;
}

} // namespace lkrn_editor_save

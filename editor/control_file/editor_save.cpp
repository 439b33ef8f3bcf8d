#include "editor/control_file/editor_save.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <system_error>

#include "engine/codes/codewords.h"
#include "engine/codes/symmetry_constraints.h"
#include "engine/control_file/write_pcr.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "library/foundation/string_util.h"
#include "library/runtime/fixed_text.h"

namespace lkrn_editor_save {

namespace {
namespace t = lkrn_engine_tables;
namespace su = lkrn_string_utilities;
namespace cwords = lkrn_codewords;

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

} // namespace

lkrn_editor_read::Read_Outcome Load_Control_File(const std::string &file_code) {
    lkrn_editor_read::Read_Outcome out = lkrn_editor_read::Read_Control_File(file_code);
    if (out.open_error || out.error_code != 0)
        return out;
    clear_status();
    cwords::Decode_Codewords();
    if (su::FindFMT_State.error_code != 0) {
        out.error_code = su::FindFMT_State.error_code;
        out.messages = status_lines();
        return out;
    }
    cwords::Compose_Codewords();
    t::Aut = true;
    return out;
}

Save_Outcome Save_Control_File(const std::string &target) {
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
    lkrn_symmetry_constraints::Symmetry_Constraints(false);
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
        cwords::Decode_Codewords();
        if (su::FindFMT_State.error_code != 0) {
            t::Nba = held_nba;
            return status_outcome();
        }
    }
    lkrn_write_pcr::Write_Pcr(target);
    t::Nba = held_nba;
    return status_outcome();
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

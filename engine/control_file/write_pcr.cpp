// The order of work of the writer: the target file, the layout, the signs and
// codewords, then the sections in the order the reader reads them. The text
// goes to a new file beside the target, which replaces the target only after
// every record and the close succeeded.
#include "engine/control_file/write_pcr.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/codes/codewords.h"
#include "engine/control_file/pcr_atom_lines.h"
#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_background.h"
#include "engine/control_file/pcr_comments.h"
#include "engine/control_file/pcr_files.h"
#include "engine/control_file/pcr_header.h"
#include "engine/control_file/pcr_limits.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_pattern_params.h"
#include "engine/control_file/pcr_phase_header.h"
#include "engine/control_file/pcr_phase_params.h"
#include "engine/control_file/pcr_ranges.h"
#include "engine/control_file/pcr_records.h"
#include "engine/control_file/pcr_restraints.h"
#include "engine/control_file/pcr_wavelengths.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/model/run_status.h"
#include "library/foundation/string_util.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/text_units.h"
#include "library/runtime/units.h"

namespace lkrn_write_pcr {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;

int npatt() {
    return lkrn_run_dimensions::Run_Dimensions.NPATT;
}

// A write-back that did not happen leaves the run without its results.
void fail(const std::string &text, const std::string &second = {}) {
    lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
    if (!second.empty()) {
        auto &m = lkrn_string_utilities::FindFMT_State.message_lines;
        m.lines[1] = second.substr(0, 132);
        m.line_count = 2;
    }
    g::Run_Failed = true;
}

// The atom lines of a phase are there when the reader reads them.
bool phase_has_atom_block(int j) {
    const auto &h = t::Phase_Header(j);
    const int kind = std::abs(h.Jbt);
    return kind != 3 && (kind != 2 || h.Nat != 0);
}

void write_parameter_block(int unit) {
    lkrn_pcr_pattern_params::Write_Pcr_Parameter_Count(unit);
    // The reader has pattern groups only when Cry is 0, and none for patterns
    // of integrated intensities.
    if (t::Cry == 0)
        for (int p = 1; p <= npatt(); ++p) {
            if (g::Integrated_Intensity_Pattern(p))
                continue;
            lkrn_pcr_pattern_params::Write_Pcr_Pattern_Params(unit, p);
            lkrn_pcr_background::Write_Pcr_Background(unit, p);
        }
    // Shape and multipolar records are numbered again in file order.
    lkrn_pcr_atoms::Restart_Record_Counters();
    for (int j = 1; j <= std::min(t::Nph, t::Max_Phases); ++j) {
        lkrn_pcr_phase_header::Write_Pcr_Phase_Header(unit, j);
        if (phase_has_atom_block(j)) {
            lkrn_pcr_atoms::Write_Pcr_Atoms(unit, j);
            lkrn_pcr_atoms::Write_Pcr_Cell_Transformation(unit, j);
        }
        lkrn_pcr_phase_params::Write_Pcr_Phase_Params(unit, j);
        lkrn_pcr_restraints::Write_Pcr_Soft_Restraints(unit, j);
    }
}

// After the last phase: limits, the search or single-crystal conditions, the
// linear restraints.
void write_closing_sections(int unit) {
    lkrn_pcr_limits::Write_Pcr_Limits(unit);
    lkrn_pcr_limits::Write_Pcr_Search_Conditions(unit);
    if (t::Cry == 4)
        lkrn_pcr_restraints::Write_Pcr_Sxtal_Conditions(unit);
    lkrn_pcr_restraints::Write_Pcr_Linear_Restraints(unit);
}

// The last two lines of the file: the range of the pattern to plot.
void write_plot_range(int unit) {
    const int k = t::Plot_Pattern;
    if (k < 1 || k > npatt())
        return;
    if (t::Rpa != 2 && std::abs(t::Ls2(k)) != 4)
        return;
    lkrn_pcr_records::Write_Text(unit, "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot");
    lkrn_pcr_records::Write_Record(unit, "(2f12.3,i8)",
                                   {t::Plot_Range(k)[0], t::Plot_Range(k)[1], k});
}

void write_sections(int unit) {
    // A single-pattern file keeps its layout when its title says "COMM", and when it calculates
    // intensities to the limit of its cycle line: the multi-pattern layout has no range line
    // for an integrated-intensity pattern, and the next run would compute to another limit.
    // A refinement reads its reflections from the data file, which only that layout names.
    const bool range_kept_only_here = t::Single_Pattern_Layout && t::Cry == 4 && t::Uni[0] != 10;
    // A powder pattern calculation has no data file, which the multi-pattern layout names and
    // a run of it then looks for.
    const int job = t::Job[0];
    const bool no_data_file =
        t::Single_Pattern_Layout && t::Cry == 0 && std::abs(job) >= 2 && job != 4;
    if (npatt() == 1 && t::Title.compare(0, 4, "COMM") != 0 && !range_kept_only_here &&
        !no_data_file)
        t::Single_Pattern_Layout = false;
    lkrn_pcr_header::Write_Pcr_Header(unit);
    for (int p = 1; p <= npatt(); ++p)
        if (t::Background_Sign(p) == -1)
            t::Nba(p) = -std::abs(t::Nba(p));
    if (lkrn_codewords::Codes_Decoded)
        lkrn_codewords::Compose_Codewords();
    lkrn_pcr_files::Write_Pcr_Files(unit);
    lkrn_pcr_wavelengths::Write_Pcr_Wavelengths(unit);
    lkrn_pcr_ranges::Write_Pcr_Ranges(unit);
    lkrn_pcr_ranges::Write_Pcr_Scattering_Factors(unit);
    write_parameter_block(unit);
    write_closing_sections(unit);
    write_plot_range(unit);
}

// The sections are built in memory first: the user's comment lines of the file read go back
// between the records written. Returns the first failed transfer's iostat, or 0.
int write_with_user_comments(int unit) {
    const int text_unit = rt::free_unit(20);
    int ios = text_unit < 0 ? rt::IOSTAT_BAD_UNIT : rt::open_text_unit(text_unit);
    if (ios != 0)
        return ios;
    write_sections(text_unit);
    const std::string text = rt::unit_text(text_unit).value_or(std::string());
    ios = rt::close_unit(text_unit);
    if (ios != 0)
        return ios;
    std::vector<std::string> written;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t end = std::min(text.find('\n', i), text.size());
        written.push_back(text.substr(i, end - i));
        i = end + 1;
    }
    for (const std::string &line : lkrn_pcr_comments::With_User_Comments(written))
        rt::write_record(unit, line);
    return 0;
}

} // namespace

void Write_Pcr() {
    const std::string code(lkrn_text::trim(g::Run_File_Names[0]));
    Write_Pcr(code + (t::Pcr == 1 ? ".pcr" : ".new"));
}

void Write_Pcr(const std::string &target, bool scratch) {
    // A file replaced in place keeps its old text on a failure; a new one has none.
    const bool in_place = target.size() < 4 || target.compare(target.size() - 4, 4, ".new") != 0;
    // Unit 1 keeps the old file open for the final output: the new text goes
    // to a unit of its own that replaces the file on closing.
    const int unit = rt::free_unit(20);
    rt::Open_Options direct;
    direct.status = rt::Status::Replace;
    direct.action = rt::Action::Write;
    direct.in_place = true;
    int ios = unit < 0  ? rt::IOSTAT_BAD_UNIT
              : scratch ? rt::open_unit(unit, target, direct)
                        : rt::open_unit_replacing(unit, target);
    if (ios != 0) {
        fail(in_place ? " => Error writing the control file " + target + ": " +
                            rt::iostat_message(ios) + " (the file is unchanged)"
                      : "Error opening file: " + target);
        return;
    }
    lkrn_pcr_records::Clear_Refusal();
    const int built = write_with_user_comments(unit);
    if (lkrn_pcr_records::First_Refusal.refused) {
        rt::close_unit(unit, false);
        fail(lkrn_pcr_records::Refusal_Text(lkrn_pcr_records::First_Refusal),
             in_place ? " => The control file " + target + " is unchanged"
                      : " => Nothing was written to " + target);
        return;
    }
    ios = built != 0 ? built : rt::close_unit(unit);
    if (built != 0)
        rt::close_unit(unit, false);
    if (ios != 0)
        fail(" => Error writing the control file " + target + ": " + rt::iostat_message(ios) +
             (in_place ? " (the file is unchanged)" : " (nothing written)"));
}

} // namespace lkrn_write_pcr

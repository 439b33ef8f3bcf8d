/*
 * Reads the parameter block strictly in file order: parameter count, pattern groups, then for each
 * phase its header, atoms, parameters and soft restraints, and last the limits and closing
 * conditions. The first step that fails ends the reading, and tables filled before it keep their
 * contents. Some readers return false on failure, while the void ones are judged by the error code
 * they share in FindFMT_State. A second routine loads the points of a profile-intensity file,
 * which the block asks for when Cry is 3.
 */
#include "engine/control_file/pcr_parameters.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/control_file/pcr_atoms.h"
#include "engine/control_file/pcr_background.h"
#include "engine/control_file/pcr_limits.h"
#include "engine/control_file/pcr_lines.h"
#include "engine/control_file/pcr_pattern_params.h"
#include "engine/control_file/pcr_phase_header.h"
#include "engine/control_file/pcr_phase_params.h"
#include "engine/control_file/pcr_restraints.h"
#include "engine/model/engine_tables.h"
#include "engine/model/phase_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "library/foundation/string_util.h"
#include "library/runtime/file_names.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_parameters {

namespace {

namespace t = lkrn_engine_tables;
namespace rt = lkrn_runtime;
namespace su = lkrn_string_utilities;

// Needed after each void reader and before the next one, which would otherwise go on from the
// wrong line.
bool failed() {
    return su::FindFMT_State.error_code != 0;
}

} // namespace

void Read_Pcr_Parameters() {
    bool groups = false;
    if (!lkrn_pcr_pattern_params::Read_Pcr_Parameter_Count(groups))
        return;
    // The count reader sets groups to true just when Cry is 0; otherwise reading goes straight on
    // to the phases.
    if (groups)
        for (int p = 1; p <= lkrn_run_dimensions::Run_Dimensions.NPATT; ++p) {
            // Integrated-intensity patterns are passed over for both the parameters and the
            // background.
            if (lkrn_run_globals::Integrated_Intensity_Pattern(p))
                continue;
            if (!lkrn_pcr_pattern_params::Read_Pcr_Pattern_Params(p) ||
                !lkrn_pcr_background::Read_Pcr_Background(p))
                return;
        }
    t::Restraints_Present = false;
    t::Phase_Reserved_Table.fill(0);
    t::Irf4_Flag = 0;
    for (int j = 1; j <= t::Nph; ++j) {
        t::Phase_Mark(j) = 0;
        int nat = 0;
        lkrn_pcr_phase_header::Read_Pcr_Phase_Header(j, nat);
        if (failed())
            return;
        const auto &h = t::Phase_Header(j);
        const int kind = std::abs(h.Jbt);
        // Kind 3 has no atom lines, and kind 2 has them just when the header gives atoms: Jbt -2
        // with Nat 0 skips the call, Jbt 2 with Nat 4 makes it.
        if (kind != 3 && (kind != 2 || h.Nat != 0)) {
            lkrn_pcr_atoms::Read_Pcr_Atoms(j, nat);
            if (failed())
                return;
        }
        lkrn_pcr_phase_params::Read_Pcr_Phase_Params(j);
        if (failed())
            return;
        lkrn_pcr_restraints::Read_Pcr_Soft_Restraints(j);
        if (failed())
            return;
    }
    if (!lkrn_pcr_limits::Read_Pcr_Limits() || !lkrn_pcr_limits::Read_Pcr_Search_Conditions())
        return;
    if (t::Cry == 3) {
        const int ipr = t::Ipr[0];
        if (ipr == -1 || ipr == -2) {
            Read_Profile_Intensity_File(1);
            if (failed())
                return;
        }
    }
    if (t::Cry == 4 && !lkrn_pcr_restraints::Read_Pcr_Sxtal_Conditions())
        return;
    lkrn_pcr_restraints::Read_Pcr_Linear_Restraints();
}

// Expects a skipped first record, a record with point count, reflection count and X unit, two more
// skipped records, then the points. Failures go through Set_Pcr_Failure, so the caller has to test
// the error state.
void Read_Profile_Intensity_File(int p) {
    auto &d = t::Profile_Point_Data;
    std::string name(lkrn_text::trim(t::Spr_File_Name(p)));
    // A name without an extension gets one: "run1" opens "run1.spr", while "run1.dat" is used as
    // it stands.
    if (rt::extension_point(name) == std::string::npos)
        name += ".spr";
    const int lun = rt::free_unit();
    rt::Open_Options opt;
    opt.status = rt::Status::Old;
    opt.action = rt::Action::Read;
    if (lun < 0 || rt::open_unit(lun, name, opt) != 0) {
        lkrn_pcr_lines::Set_Pcr_Failure(" Error reading the profile intensity file: " + name, 0);
        return;
    }
    // For failures once the unit is open: it is closed before the message is set, so no error path
    // leaves it occupied.
    auto fail = [&](const std::string &text) {
        rt::close_unit(lun);
        lkrn_pcr_lines::Set_Pcr_Failure(text, 0);
    };
    std::string line;
    // The first record's status is not looked at; a file too short for it also fails the next
    // read, which is tested.
    rt::read_record(lun, line);
    if (rt::read_record(lun, line) != 0) {
        fail(" Error reading the profile intensity file: " + name);
        return;
    }
    line = lkrn_text::fit(line, 80);
    int count = 0;
    rt::read_list(line, {count, d.Num_Ref_From_File});
    d.Point_Count = count;
    // A reflection count already known is kept; the file's own count fills in when there is none.
    if (t::Num_Ref == 0)
        t::Num_Ref = d.Num_Ref_From_File;
    // The X unit is the last blank-separated word of the record, held to six characters.
    const std::string_view trimmed = lkrn_text::trim_right(line);
    const auto blank = trimmed.rfind(' ');
    d.X_Unit = lkrn_text::fit(
        lkrn_text::trim_left(blank == std::string_view::npos ? trimmed : trimmed.substr(blank + 1)),
        6);
    d.X_Unit = lkrn_text::trim_right(d.X_Unit);
    // A count of zero or less gives an empty table, and the point loop then does not run.
    d.points.assign(static_cast<std::size_t>(std::max(count, 0)), t::Profile_Point_Type{});
    rt::read_record(lun, line);
    rt::read_record(lun, line);
    d.Sum_Yobs = 0.0f;
    float sum_sigma2 = 0.0f;
    const int max_reflx = lkrn_run_dimensions::Run_Dimensions.MaxREFLX;
    for (int i = 1; i <= count; ++i) {
        auto &pt = d.points[static_cast<std::size_t>(i - 1)];
        float skip1 = 0, skip2 = 0;
        int nref1 = 0, nref2 = 0;
        const std::string where = rt::write_fmt("(a,i0,a,a)", {" => Point ", i, " of ", name});
        // A point line that cannot be read, or a reflection range that runs
        // backwards, has no valid contributions: stop instead of guessing.
        if (rt::read_record(lun, line) != 0 ||
            rt::read_list(line, {skip1, skip2, nref1, nref2, pt.yobs, pt.sigma2, pt.ycal, pt.backg,
                                 pt.X}) != 0) {
            fail(where + ": unreadable point line");
            return;
        }
        if (nref2 < nref1) {
            fail(where + ": the last reflection is before the first");
            return;
        }
        pt.N_Contrib = nref2 - nref1 + 1;
        pt.Contrib.assign(static_cast<std::size_t>(pt.N_Contrib), 0.0f);
        // Reflection numbers are turned round to count down from MaxREFLX. With MaxREFLX 1000, a
        // range of 3 to 5 gives three contributions, Last_Ref_Index 996 and First_Ref_Index 998.
        // Results below 1 are raised to 1.
        pt.Last_Ref_Index = std::max(max_reflx - nref2 + 1, 1);
        pt.First_Ref_Index = std::max(max_reflx - nref1 + 1, 1);
        sum_sigma2 += pt.sigma2;
        // The first point that reaches past the known reflections ends the list: if that is point
        // 41, Point_Count becomes 40.
        if (nref2 > t::Num_Ref) {
            d.Point_Count = i - 1;
            break;
        }
        d.Sum_Yobs += pt.yobs;
        // Contributions come eight to a record after 24 skipped columns, so 19 of them take three
        // records of 8, 8 and 3.
        for (int k = 0; k < pt.N_Contrib; k += 8) {
            const int n = std::min(pt.N_Contrib - k, 8);
            if (rt::read_record(lun, line) != 0 ||
                rt::read_fmt(
                    line, "(24x,8f12.4)",
                    {std::span<float>(pt.Contrib.data() + k, static_cast<std::size_t>(n))}) != 0) {
                fail(where + ": unreadable contribution line");
                return;
            }
        }
    }
    d.Mean_Sigma2 = count > 0 ? sum_sigma2 / static_cast<float>(count) : 0.0f;
    rt::close_unit(lun);
}

} // namespace lkrn_pcr_parameters

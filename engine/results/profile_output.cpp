// The choice of the pattern file at the end of a run. Unit 17 is opened and
// closed here around the profile-file writers; the writers only write.
#include "engine/results/profile_output.h"

#include <string>
#include <string_view>

#include "engine/data_files/agreement_factors.h"
#include "engine/front_end/front_end.h"
#include "engine/model/engine_tables.h"
#include "engine/model/run_dimensions.h"
#include "engine/model/run_globals.h"
#include "engine/output/grace_file.h"
#include "engine/output/igor_file.h"
#include "engine/output/pl_files.h"
#include "engine/output/prf_fixed.h"
#include "engine/output/prf_tabbed.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_profile_output {

namespace {

namespace t = lkrn_engine_tables;
namespace g = lkrn_run_globals;

constexpr int Prf_Unit = 17;
constexpr int Prf_Option = 11;

// The run code and the pattern suffix of a multi-pattern run, as the plot and
// export files of the pattern are named.
std::string pattern_file(int pattern, std::string_view extension) {
    std::string name = g::Run_File_Names[0];
    if (lkrn_run_dimensions::Run_Dimensions.NPATT > 1)
        name += "_" + lkrn_runtime::int_text(pattern);
    name += extension;
    return name;
}

// One line for the user and the same line in the run listing.
void tell(const std::string &text) {
    lkrn_front_end::Write_Message(text);
    if (lkrn_runtime::unit_opened(g::Listing_Unit))
        lkrn_runtime::write_unit(g::Listing_Unit, "(a)", {text});
}

// Opens unit 17 on the pattern's .prf; an open failure ends the run.
void open_prf(int pattern) {
    g::Open_Error_Flag = false;
    g::Open_Error_Message.clear();
    lkrn_front_end::Open_Run_Files(Prf_Option, pattern, 1);
    if (g::Open_Error_Flag)
        lkrn_front_end::Stop_Warning(g::Open_Error_Message, 1);
}

// Closes unit 17; a write that failed on the way (a full disk) is reported,
// naming the file, so that a lost profile never passes for a written one.
void close_prf(int pattern) {
    const std::string name =
        lkrn_runtime::unit_file(Prf_Unit).value_or(pattern_file(pattern, ".prf"));
    const int iostat = lkrn_runtime::close_unit(Prf_Unit);
    if (iostat != 0)
        tell(" => Error writing file: " + name + " (" + lkrn_runtime::iostat_message(iostat) + ")");
}

} // namespace

void Profile_Output(int pattern, int nref_total, int nvk_total, float zero, float ymin, float ymax,
                    int npts) {
    if (pattern < 1 || pattern > t::Max_Patterns)
        return;
    const int code = t::Prf(pattern);
    if (code == 0 || t::Cry != 0 || g::Integrated_Intensity_Pattern(pattern))
        return;
    switch (code) {
    case 1:
        open_prf(pattern);
        lkrn_prf_fixed::Write_Prf_File(pattern, nvk_total, nref_total, zero, ymax);
        close_prf(pattern);
        return;
    case 3:
    case -3:
        open_prf(pattern);
        lkrn_prf_tabbed::Write_Pattern_Columns(pattern, nref_total, nvk_total, ymin, ymax);
        close_prf(pattern);
        return;
    case 2:
        open_prf(pattern);
        lkrn_igor_file::Write_Igor_File(pattern, nref_total, t::Nph, npts,
                                        lkrn_agreement_factors::agreement_of(pattern).All.Chi2);
        close_prf(pattern);
        return;
    case 4:
        lkrn_pl_files::Write_Pl_Files_Code4(pattern, nref_total, ymin, ymax);
        return;
    case 5:
        lkrn_pl_files::Write_Pl_Files_Code5(pattern, nref_total, ymin, ymax);
        return;
    case 6:
        lkrn_pl_files::Write_Pl_Files_Code6(pattern, nref_total, ymin, ymax);
        return;
    case 7:
        lkrn_grace_file::Write_Pattern_Export(pattern, nref_total, ymax, npts);
        return;
    default:
        // A code that no writer takes leaves an empty profile file.
        open_prf(pattern);
        close_prf(pattern);
        return;
    }
}

} // namespace lkrn_profile_output

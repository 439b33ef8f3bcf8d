/*
 * Opens the control file on unit 1 and a resolution file on unit 13, and turns a failed open into
 * a false result plus the error pair in the run globals. A successful open leaves that pair as it
 * was, so callers should go by the result.
 */
#include "engine/control_file/pcr_openings.h"

#include <cstddef>

#include "engine/model/run_globals.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_openings {

namespace {
namespace g = lkrn_run_globals;
namespace rt = lkrn_runtime;
} // namespace

void Set_Open_Error(std::string_view text) {
    g::Open_Error_Flag = true;
    // Cut first and trimmed after, so blanks left at the cut go too.
    g::Open_Error_Message.assign(
        lkrn_text::trim_right(text.substr(0, g::Open_Error_Message_Length)));
}

bool Open_Control_File(const std::string &name, bool fresh) {
    const rt::Open_Options opt =
        fresh ? rt::Open_Options{rt::Status::Replace, rt::Action::ReadWrite, rt::Position::Rewind}
              : rt::Open_Options{rt::Status::Old, rt::Action::Read, rt::Position::Rewind};
    if (rt::open_unit(1, name, opt) == 0)
        return true;
    Set_Open_Error(" => Error opening file: " + std::string(lkrn_text::trim(name)) + " Unit: 1");
    return false;
}

// A pattern number outside 1..Max_Patterns gives an empty name instead of an index outside the
// table.
bool Open_Resolution_File(int p) {
    const std::string res(p >= 1 && p <= g::Max_Patterns
                              ? lkrn_text::trim(g::Irf_File_Name[static_cast<std::size_t>(p - 1)])
                              : std::string_view());
    if (rt::open_unit(13, res, {rt::Status::Old, rt::Action::Read, rt::Position::Rewind}) == 0)
        return true;
    Set_Open_Error("Error opening Instrumental Resolution File: " + res);
    return false;
}

} // namespace lkrn_pcr_openings

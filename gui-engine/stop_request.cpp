#include "gui-engine/stop_request.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "gui-engine/gui_roles.h"
#include "library/runtime/environment.h"
#include "library/runtime/files.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_stop_request {

namespace {
constexpr int Stop_Unit = 66;
}

void Check_Stop_Request(int &cycle) {
    const std::string file = lkrn_runtime::stop_request_file();
    if (!lkrn_runtime::file_exists(file))
        return;
    const lkrn_runtime::Open_Options opt{lkrn_runtime::Status::Old, lkrn_runtime::Action::Read,
                                         lkrn_runtime::Position::Rewind};
    // A file that cannot be read, or whose first line cannot, is no request.
    if (lkrn_runtime::open_unit(Stop_Unit, file, opt) != 0)
        return;
    std::string line;
    if (lkrn_runtime::read_record(Stop_Unit, line) != 0)
        line.clear();
    lkrn_runtime::close_unit(Stop_Unit);
    line.resize(std::min<std::size_t>(line.size(), 256));
    const std::string_view text = lkrn_text::trim(line);
    if (text.empty())
        return;
    if (text == Stop_Text) {
        // The stop button means stop: the run ends after this cycle with its final output,
        // as a finish request does. The request is answered in the file, so that the waiting
        // plotter's box closes and the next run is not stopped by the same press.
        lkrn_gui_roles::Stop_Warning(Interrupted_Text, 0);
        lkrn_runtime::replace_file_text(file, std::string(Interrupted_Text) + "\n");
        cycle = lkrn_engine_tables::NCY + 1;
    } else if (text == Finish_Text) {
        cycle = lkrn_engine_tables::NCY + 1;
    }
}

} // namespace lkrn_stop_request

#include "gui-engine/stop_request.h"

#include <algorithm>

#include "engine/model/engine_tables.h"
#include "gui-engine/gui_roles.h"
#include "library/runtime/environment.h"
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
    if (text == Stop_Text)
        lkrn_gui_roles::Stop_Warning("KESTRAND INTERRUPTED", 0);
    else if (text == Finish_Text)
        cycle = lkrn_engine_tables::NCY + 1;
}

} // namespace lkrn_stop_request

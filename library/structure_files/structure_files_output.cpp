/*
 * Opens a unit for writing and sends records to it, keeping the first failure. open_for_writing
 * yields a unit number, or -1 with the error set; Record_Writer puts records on its own unit and,
 * once one fails, drops the later ones. A caller can therefore test only the result of close,
 * which covers the puts before it.
 */
#include "library/structure_files/structure_files_detail.h"

#include <algorithm>

#include "library/runtime/fixed_text.h"
#include "library/runtime/format.h"
#include "library/runtime/units.h"

namespace lkrn_structure_files::detail {

namespace rt = lkrn_runtime;

int open_for_writing(std::string_view filename, int fallback) {
    const std::string name(lkrn_text::trim_right(filename));
    int unit = -1;
    // A file already open in the process is written anew on its own unit.
    for (int u = 1; u <= 499 && unit < 0; ++u) {
        const std::optional<std::string> f = rt::unit_file(u);
        if (f && *f == name)
            unit = u;
    }
    // A unit found by name is closed so that it can be reopened; otherwise fallback serves, unless
    // it is already in use.
    if (unit > 0)
        rt::close_unit(unit);
    else
        unit = rt::unit_opened(fallback) ? rt::free_unit() : fallback;
    if (unit < 0) {
        set_error(" => No free unit to write the file " + name, 0, "open");
        return -1;
    }
    rt::Open_Options opt;
    opt.status = rt::Status::Unknown;
    opt.action = rt::Action::Write;
    opt.position = rt::Position::Rewind;
    if (rt::open_unit(unit, name, opt) != 0) {
        set_error(" => The file " + name + " cannot be opened for writing", 0, "open");
        ERR_Form_Place.file = name;
        return -1;
    }
    return unit;
}

bool Record_Writer::put(std::string_view record) {
    if (failed)
        return false;
    if (rt::write_record(unit, record) != 0) {
        failed = true;
        set_error(" => Error writing on unit " + rt::int_text(unit), 0, "write");
        return false;
    }
    return true;
}

bool Record_Writer::close() {
    // The close is tried even after a failed put, whose message is then kept.
    const int ios = rt::close_unit(unit);
    if (ios != 0 && !failed) {
        failed = true;
        set_error(" => Error writing on unit " + rt::int_text(unit), 0, "close");
    }
    return !failed;
}

} // namespace lkrn_structure_files::detail

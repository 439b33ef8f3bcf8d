// Private to library/runtime/: one entry of the unit table.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "library/runtime/units.h"

namespace lkrn_runtime::detail {

struct Unit {
    std::FILE *f = nullptr;
    std::string name;
    Open_Options opt;
    bool is_std = false;     // preconnected standard stream: never closed or cut
    long pos = 0;            // byte offset of the next transfer
    bool last_write = false; // a record was written since the unit last moved
    bool last_dir_write = false;
    bool past_endfile = false; // an end of file was reported and not backed over
    bool open_record = false;  // the last record read had no line end
    std::string scratch;       // reused buffers of formatted writes
    std::vector<std::size_t> ends;
    std::string records[2]; // reused record buffers of formatted and list-directed reads
};

Unit *find_unit(int unit);
int prepare(Unit &u, bool writing);

} // namespace lkrn_runtime::detail

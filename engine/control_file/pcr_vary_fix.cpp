#include "engine/control_file/pcr_vary_fix.h"

#include <string>

#include "engine/control_file/pcr_lines.h"
#include "engine/model/engine_tables.h"
#include "library/runtime/fixed_text.h"
#include "library/runtime/units.h"

namespace lkrn_pcr_vary_fix {

namespace {

// The next line that is not a comment, when it holds the keyword (exact case).
bool take_keyword_line(const char *keyword, std::string &kept) {
    std::string line;
    while (true) {
        // These lines do not go to the debug listing.
        if (lkrn_pcr_lines::Read_Raw_Line(line, false) != 0)
            return false;
        if (!line.empty() && line[0] == '!')
            continue;
        if (line.find(keyword) != std::string::npos) {
            kept = line;
            return true;
        }
        lkrn_pcr_lines::Give_Back_Line();
        return false;
    }
}

} // namespace

void Read_Vary_Fix(int p) {
    auto &v = lkrn_engine_tables::Vary_Fix_Lines(p);
    if (take_keyword_line("VARY", v.vary_line))
        v.vary = true;
    if (take_keyword_line("FIX", v.fix_line))
        v.fix = true;
}

void Write_Vary_Fix(int unit, int p) {
    const auto &v = lkrn_engine_tables::Vary_Fix_Lines(p);
    if (v.vary) {
        lkrn_runtime::write_record(unit, "!");
        lkrn_runtime::write_record(unit, lkrn_text::trim(v.vary_line));
    }
    if (v.fix)
        lkrn_runtime::write_record(unit, lkrn_text::trim(v.fix_line));
}

} // namespace lkrn_pcr_vary_fix

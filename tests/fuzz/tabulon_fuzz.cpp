// Tabulon's answers: the text typed at its prompts, through the principal menu and every
// sub-menu, and the structure files an answer names (a line "@@ name" starts one). The end of
// the answers is the end of the keyboard, which ends the run.
#include <string>

#include "library/runtime/text_units.h"
#include "tests/fuzz/tool_fuzz_support.h"
#include "tools/tabulon/tabulon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    return lkrn_fuzz::fuzz_tool(data, size, 16384, "answers.txt", [] {
        // A run starts with nothing kept of the one before.
        lkrn_tabulon::Current_Structure = {};
        lkrn_tabulon::Current_Cell = {};
        lkrn_tabulon::Current_Cell_Given = false;
        lkrn_runtime::open_text_unit(5, lkrn_fuzz::slurp("answers.txt"));
        lkrn_tabulon::tabulon_main();
    });
}

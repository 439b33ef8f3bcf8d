// The save's check that a written text reads back, apart for the tests that give it texts of
// their own.
#pragma once

#include <string>
#include <vector>

namespace lkrn_editor_save::detail {

// Reads code.pcr as a load reads it (the files it names need not exist), the model and the
// reader's state given back whole afterwards. Empty when the text reads; else the reader's
// messages. With renumbered not empty, a text whose codes leave holes in their numbering is
// numbered again, written to renumbered.pcr and read back in its turn.
std::vector<std::string> Read_Back(const std::string &code, const std::string &renumbered);

} // namespace lkrn_editor_save::detail

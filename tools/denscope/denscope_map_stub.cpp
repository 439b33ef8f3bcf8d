#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_window.h"

// The map window comes with the section views; until then it does not open.
namespace lkrn_denscope {

void Map_Window() {}

} // namespace lkrn_denscope

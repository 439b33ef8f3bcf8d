#include "tools/denscope/denscope.h"
#include "tools/denscope/denscope_window.h"

// The density map, its loading and its window come with the map part of the program; until
// then a map loads as nothing and the window does not open.
namespace lkrn_denscope {

void Load_Binary_Map(bool) {}

void Map_Window() {}

} // namespace lkrn_denscope

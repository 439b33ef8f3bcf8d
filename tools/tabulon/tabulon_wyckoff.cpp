// Wyckoff positions derived from the operators of a group (filled in below).
#include "tools/tabulon/tabulon.h"

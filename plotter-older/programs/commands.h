// The menu commands that start other programs (commands.cpp).
#pragma once

namespace curvista_programs {

// True when the id is one of these commands (also after a cancel or a refusal).
bool programs_command(int id);

} // namespace curvista_programs

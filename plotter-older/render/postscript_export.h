// The fixed text of the plot's PostScript file (postscript_export.cpp).
#pragma once

#include <span>
#include <string_view>

namespace curvista_render {

// The prolog that follows the file's header comments, a line of the file each: ReEncodeSmall,
// which re-encodes a font with the accented letters of symbolvec (\301 Aring, \302 eacute,
// \303 egrave, \304 agrave), and the four Times-Roman-Symbol fonts made with it.
std::span<const std::string_view> postscript_prolog();

} // namespace curvista_render

// File names on a system where their case is kept, for names that come from systems where it
// is not (files.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lkrn_runtime {

// `base` followed by `extension` when that name exists; else the regular file of that name
// whose extension differs from `extension` only in case (NaCl.RES for ".res", run.cif for
// ".CIF"), the first by name, as a system where file names ignore case would open it;
// std::nullopt when there is none.
std::optional<std::string> file_of_extension_any_case(std::string_view base,
                                                      std::string_view extension);

// The extension of the data file `root` + `extension` as a run keeps it, for a field of
// `width` characters: the extension whole when it fits, when that file exists, or when its
// first `width` characters name none (an error then names the file given); else those first
// characters, the file such a name always opened.
std::string data_file_extension(std::string_view root, std::string_view extension,
                                std::size_t width);

// The point that divides a file name into its root and its extension: the first one of the
// name's last component, so that the points of its folders (../, ./, run.1/) are kept in the
// root; std::string_view::npos when that component has none.
inline std::size_t extension_point(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    return name.find('.', slash == std::string_view::npos ? 0 : slash + 1);
}

// Where `text` first stands in the name's last component, for the kinds a program reads from
// a text held anywhere in a file's name (".int", ".lkf"): a folder's name (run.int/, my.lkfs/)
// names no kind; std::string_view::npos when that component does not hold it.
inline std::size_t find_in_own_name(std::string_view name, std::string_view text) {
    const std::size_t slash = name.find_last_of("/\\");
    return name.find(text, slash == std::string_view::npos ? 0 : slash + 1);
}

// The last point of the name's last component, for the programs that take the extension
// from there (lab6.tof.gsa: .gsa); std::string_view::npos when that component has none.
inline std::size_t last_extension_point(std::string_view name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)
               ? std::string_view::npos
               : dot;
}

} // namespace lkrn_runtime

// Environment variables of the process: the suite folder, the home folder and the places
// that follow from them (environment.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lkrn_runtime {

// The value of an environment variable; std::nullopt when it is unset or blank,
// as the suite's programs treat both alike.
std::optional<std::string> get_environment(std::string_view name);

// The suite folder (KESTRAND) and the home folder (HOME), as get_environment gives them.
std::optional<std::string> suite_folder();
std::optional<std::string> home_folder();

// The folder of the GUI programs' settings files: $KESTRAND when set, else $HOME/.kss,
// created (with its parents) on first use; ending with the separator. std::nullopt when
// neither variable is set or the folder cannot be created.
std::optional<std::string> settings_folder();

// Where a data file of the suite is, looked for in this order:
//   the suite folder ($KESTRAND, else $HOME/.kss), in suite_subfolder when one is given;
//   the installation's share folder, PREFIX/share/latkern/: for a program outside its build
//     tree first the one beside its own bin folder (the prefix it was installed to), then
//     that of the install prefix the suite was built for;
//   for a program that runs from its build tree, the source tree's source_folder (relative to
//     the source root), when one is given.
// The full name of the first that exists, or std::nullopt; tried, when given, receives every
// name looked at, in that order, for the message of a file that is nowhere.
std::optional<std::string> find_data_file(std::string_view name, std::string_view suite_subfolder,
                                          std::string_view source_folder,
                                          std::vector<std::string> *tried = nullptr);

// The stop-request file every program shares: kestrand.tmp in $KESTRAND when it is set,
// else "kestrand.tmp" in the working folder.
std::string stop_request_file();

// What the programs report of the platform: the path separator, the system's word as the
// engine reads it ("LIN") and the programs' tag of it ("UNIX").
inline constexpr char Path_Separator = '/';
inline constexpr std::string_view Os_Word = "LIN";
inline constexpr std::string_view Os_Tag = "UNIX";

} // namespace lkrn_runtime

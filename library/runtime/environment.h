// Environment variables of the process: the suite folder, the home folder and the places
// that follow from them (environment.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// The stop-request file every program shares: kestrand.tmp in $KESTRAND when it is set,
// else "kestrand.tmp" in the working folder.
std::string stop_request_file();

// What the programs report of the platform: the path separator, the system's word as the
// engine reads it ("LIN") and the programs' tag of it ("UNIX").
inline constexpr char Path_Separator = '/';
inline constexpr std::string_view Os_Word = "LIN";
inline constexpr std::string_view Os_Tag = "UNIX";

} // namespace lkrn_runtime

// Environment variables of the process: the suite folder and the home folder (environment.cpp).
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

} // namespace lkrn_runtime

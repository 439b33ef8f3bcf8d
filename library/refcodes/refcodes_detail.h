// Helpers shared by the source files of the refinement-code module.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_refcodes::detail {

void set_error(std::string_view text);
// Text cut to n characters, trailing blanks removed.
std::string cut_trim(std::string_view text, std::size_t n);
// Code-name text (trimmed) joined to the trimmed label, cut to 20 characters.
std::string param_name(std::string_view code_name, std::string_view label);
// True when the word is read as exactly one number.
bool is_number_word(std::string_view word, float *value = nullptr, int *ivalue = nullptr);

} // namespace lkrn_refcodes::detail

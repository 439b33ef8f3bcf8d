// Small operations on fixed-length texts for the PDF program's own parsing: words at
// chosen delimiters with backslash escapes, blank squeezing and stripping, case changes
// that leave quoted parts alone, substring removal, numbers read and written through
// texts with a status code, and bracket matching.
//
// A text argument changed in place keeps its length (its declared length): what no
// longer fits is cut, freed positions on the right become blanks. Blank and tab are
// codes 32 and 9; codes below 32 other than tab are control characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lkrn_pdf_text {

// Status codes of the number readers besides the read's own iostat.
inline constexpr int Status_Dangling_Exponent = 3;
inline constexpr int Status_Out_Of_Range = 15;

// Words of the squeezed text cut at any character of delimiters; words[k] receives
// word k + 1 cut to word_length and trimmed (words are blanked first, never more than
// words holds); n counts every word found.
void Split_Words(std::string_view text, std::string_view delimiters, std::span<std::string> words,
                 int &n, std::size_t word_length = std::string::npos);
// Squeezes text and takes its first word off it (backslashes kept in before); found
// receives the delimiter met, a blank when none. A blank text leaves before unchanged.
void Take_Word_Before_Delimiter(std::string &text, std::string_view delimiters, std::string &before,
                                char *found = nullptr);
void Drop_Escape_Backslashes(std::string &text);
void Squeeze_Blanks(std::string &text);
void Strip_All_Blanks(std::string &text);
void Keep_Letters(std::string &text);
// Copies of the text's trimmed part with the letters of unquoted parts changed.
std::string Upper_Case_Unquoted(std::string_view text);
std::string Lower_Case_Unquoted(std::string_view text);
// sub is searched with its full length and removed over its trimmed length.
void Remove_First_Substring(std::string &text, std::string_view sub);
void Remove_All_Substrings(std::string &text, std::string_view sub);
void Shift_Text_By(std::string &text, int n);
void Insert_Text_At(std::string &text, std::string_view ins, int pos);
// pos and match are 1-based; match is left unchanged when no bracket matches.
void Find_Matching_Bracket(std::string_view text, int pos, int &match);
// The next line of the unit that is not empty once its "!" comment is removed.
void Read_Command_Line(int unit, std::string &line, int &status);

void Read_Real8_Text(std::string_view text, double &value, int &status);
void Read_Real4_Text(std::string_view text, float &value, int &status);
void Read_Int8_Text(std::string_view text, std::int64_t &value, int &status);
void Read_Int4_Text(std::string_view text, int &value, int &status);

// The value under the format "(" + edit + ")", left-adjusted.
void Write_Real8_Text(double value, std::string &text, std::string_view edit);
void Write_Real4_Text(float value, std::string &text, std::string_view edit);
void Write_Int8_Text(std::int64_t value, std::string &text, std::string_view edit);
void Write_Int4_Text(int value, std::string &text, std::string_view edit);

// One line " name = number" on the unit, the number without its trailing zeros.
void Write_Named_Real8(int unit, std::string_view name, double value, std::string_view edit);
void Write_Named_Real4(int unit, std::string_view name, float value, std::string_view edit);
void Write_Named_Int8(int unit, std::string_view name, std::int64_t value, std::string_view edit);
void Write_Named_Int4(int unit, std::string_view name, int value, std::string_view edit);

void Strip_Trailing_Zeros(std::string &text);

bool Char_Is_Letter(char c);
bool Char_Is_Digit(char c);

} // namespace lkrn_pdf_text

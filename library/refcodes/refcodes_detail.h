// Helpers shared by the source files of the refinement-code module.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "library/refcodes/refcodes.h"

namespace lkrn_refcodes::detail {

void set_error(std::string_view text);
// Text cut to n characters, trailing blanks removed.
std::string cut_trim(std::string_view text, std::size_t n);
// Code-name text (trimmed) joined to the trimmed label, cut to 20 characters.
std::string param_name(std::string_view code_name, std::string_view label);
// True when the word is read as exactly one number.
bool is_number_word(std::string_view word, float *value = nullptr, int *ivalue = nullptr);

// The first 132 characters of a line.
std::string first132(std::string_view s);
// Splits into words cut to 20 characters; more words than w holds is refused.
bool split_words(std::string_view text, std::span<std::string> w, int &nw, std::string_view what);
// Numbers of a text read by getnum (count; six or more count as too many).
int read_numbers(std::string_view text, std::array<float, 5> &v, std::array<int, 5> &iv);
// Label part of a word (six characters after the first "_", or its first six) in
// upper case, trailing blanks removed.
std::string label_key(std::string_view word);
// True when the record's label (20 characters) equals the key of label_key.
bool label_is(std::string_view label, const std::string &key);
// Appends an entry; 0 (with the error pair set) when the vector is full.
int append_entry(float value, const std::string &name, float low, float high, float step,
                 int condition, int owner);
// First non-blank letter of a copy mode, 's' when absent.
char mode_letter(std::optional<std::string_view> mode);

// The VARY steps of a free atom's coordinate i (0..2), anisotropic term j (0..5)
// and of its six terms at once, with the site-symmetry ties.
void free_atom_coordinate(lkrn_atoms::Atom_Type &a, int owner, int i, const Space_Group_Type &SpG,
                          float low, float high, float step, int condition);
void free_atom_term(lkrn_atoms::Atom_Type &a, int owner, int j, const Space_Group_Type &SpG,
                    float low, float high, float step, int condition);
void free_atom_block(lkrn_atoms::Atom_Type &a, int owner, const Space_Group_Type &SpG, float low,
                     float high, float step, int condition);

// Bounds, step and condition of a FIX or VARY word: one number sets both
// bounds, the second the upper one, then the step and the condition.
struct Directive_Values {
    float low = 0.0f, high = 0.0f, step = 0.0f;
    int cond = 0;
};
// The grammar of a FIX or VARY directive: an empty text gives every target
// zero values (all), numbers alone (one to four, else the error
// numbers_error) give every target those; otherwise each label or code-name
// word takes the numbers that follow it (one), which returns false to stop
// (its error set).
void parse_directive(std::string_view text, std::string_view what, const std::string &numbers_error,
                     const std::function<void(const Directive_Values &)> &all,
                     const std::function<bool(const std::string &, const Directive_Values &)> &one);

// Keeps the first failure of lines whose failure does not stop a reader, so that
// later lines clearing the state cannot hide it.
struct Kept_Failure {
    bool kept = false;
    std::string text;
    void note();
    void finish() const;
};

} // namespace lkrn_refcodes::detail

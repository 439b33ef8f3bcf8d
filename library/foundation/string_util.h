// The string module: text utilities, number formatting and parsing, line files,
// keyword lines and the free-format field reader through which the suite's
// control, intensity and structure files are read.
//
// Texts follow the suite's blank rules: only the blank (code 32) is blank, the
// trimmed length is the position of the last non-blank character. Text results
// are returned trimmed unless a routine keeps the length of its argument.
// Character positions in results (separator and substring positions, columns of
// FindFMT) are 1-based, as users and messages count them.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lkrn_string_utilities {

// ---------------------------------------------------------------------------
// Module error state: string_util_text.cpp
// ---------------------------------------------------------------------------
inline bool ERR_String = false;
inline std::string ERR_String_Mess;

void init_err_string();

// ---------------------------------------------------------------------------
// Text utilities: string_util_text.cpp
// ---------------------------------------------------------------------------
std::string u_case(std::string_view text);
std::string l_case(std::string_view text);
void ucase(std::string &line);
void lcase(std::string &line);

// The non-blank characters of string, in their order.
std::string pack_string(std::string_view string);

// Occurrences of the trimmed substr in the trimmed string; two occurrences may
// share one character. A blank substr counts 0.
int string_count(std::string_view string, std::string_view substr);

// The part of string before the last occurrence of the trimmed to_strip.
std::string strip_string(std::string_view string, std::string_view to_strip);

// True when the first count1 texts of text1 all occur among the first count2
// texts of text2 (trailing blanks ignored; multiplicity is not counted).
bool equal_sets_text(std::span<const std::string> text1, int count1,
                     std::span<const std::string> text2, int count2);

// Takes the first blank-separated word off line1 into line2 (length nlong2);
// line1 keeps the rest, left-adjusted and trimmed, its length in nlong1.
void cutst(std::string &line1, int *nlong1 = nullptr, std::string *line2 = nullptr,
           int *nlong2 = nullptr);

// Splits line into blank-separated or double-quoted words, dire[0..iwrd-1].
// More words than dire holds: iwrd = dire.size() and the error pair is set.
void getword(std::string_view line, std::span<std::string> dire, int &iwrd);

// A file name as a command line of blank-separated words holds it: between double quotes
// when it holds a blank, bare otherwise. first_name_word reads it back: the text of a
// double-quoted group that starts s, else its first blank-separated word.
std::string name_word(std::string_view name);
std::string first_name_word(std::string_view s);

// 1-based positions of car outside double-quoted groups. More hits than pos
// holds: ncar = pos.size() and the error pair is set.
void get_separator_pos(std::string_view line, char car, std::span<int> pos, int &ncar);

// Every 1-based start of the trimmed substr in string (overlaps included).
// More hits than pos holds: nsubs = pos.size() and the error pair is set.
void get_substring_positions(std::string_view string, std::string_view substr, std::span<int> pos,
                             int &nsubs);

// Replaces every occurrence of substr (with its full length) by repl.
void sstring_replace(std::string &string, std::string_view substr, std::string_view repl,
                     std::string &warning);

void get_basename(std::string_view filename, std::string_view separator, std::string &basename);
// Only the backslash separates here.
void get_dirname(std::string_view filename, std::string &dirname);
void get_extension(std::string_view filename, std::string &extension, bool dotinc = true);

// ---------------------------------------------------------------------------
// Number and fraction formatting: string_util_format.cpp
// ---------------------------------------------------------------------------
// Value with its standard deviation in parentheses, as " 1.2346(12)".
void setnum_std(float value, float sigma, std::string &line);
// setnum_std's text for files that other programs read: a value without a deviation keeps
// the digits that give it back (five decimals at least, kept where they are within a float
// step of it), where setnum_std's five decimals would drop a figure of a position, a U term
// or a small moment. A file the suite reads back with a reader of its own (`file_reader`)
// gets the digits that reader gives back as the value (lkrn_runtime::write_values_kept).
std::string value_text_kept(float value, float sigma,
                            float (*file_reader)(const std::string &) = nullptr);
void get_fraction_1dig(float v, std::string &fracc);
void get_fraction_2dig(float v, std::string &fracc);
// Translation triple as "(1/2,0,-1/4)".
void frac_trans_1dig(const std::array<float, 3> &v, std::string &text);
void frac_trans_2dig(const std::array<float, 3> &v, std::string &text);
// The same four as values. The triples take any three-float vector (Vec3, std::array).
std::string get_fraction_1dig(float v);
std::string get_fraction_2dig(float v);
template <class V>
requires requires(const V &v) {
    static_cast<float>(v[2]);
}
std::string frac_trans_1dig(const V &v) {
    std::string text;
    frac_trans_1dig(std::array<float, 3>{static_cast<float>(v[0]), static_cast<float>(v[1]),
                                         static_cast<float>(v[2])},
                    text);
    return text;
}
template <class V>
requires requires(const V &v) {
    static_cast<float>(v[2]);
}
std::string frac_trans_2dig(const V &v) {
    std::string text;
    frac_trans_2dig(std::array<float, 3>{static_cast<float>(v[0]), static_cast<float>(v[1]),
                                         static_cast<float>(v[2])},
                    text);
    return text;
}
// value in a field of width w (3 to 40), fixed or exponent form by magnitude;
// the result is the field itself, w characters.
std::string real_to_string(float value, int w);

// ---------------------------------------------------------------------------
// Parsing of numbers, fractions and symbolic expressions: string_util_parse.cpp
// ---------------------------------------------------------------------------
// Reads every blank-separated word of line: vet[k] its value, ivet[k] the
// signed integer part of its mantissa, iv the count. vet and ivet are zeroed.
void getnum(std::string_view line, std::span<float> vet, std::span<int> ivet, int &iv);
// The first of the iv words of line whose integer ivet[k] of getnum is not the whole part of
// the number written (past the 32-bit range, where ivet wraps, or with an exponent, as 3E9 read
// as 3); empty when each word's integer is the one written. Counts read with getnum ask here.
std::string first_unheld_integer(std::string_view line, std::span<const int> ivet, int iv);
// The integer part of the first word of line as written (10 for 1E1, 26 for 26.9), for a number
// getnum read that names a table entry or counts lines: its integer is the digits before the
// point (1 for 1E1) and its real may fall short (0.194E3 below 194). 0 when iv is 0, ivet[0]
// when the word is no number in list-directed syntax, and 0, which names nothing, past a million.
int first_integer_part(std::string_view line, std::span<const int> ivet, int iv);
// Values with optional standard deviations, as 1.234(5) or 123(4).
void getnum_std(std::string_view line, std::span<float> value, std::span<float> std, int &ic);
// A number or a fraction such as -3/4; blank and "+" give 1, "-" gives -1.
void read_fract(std::string_view str, float &valor);
// Coefficients of the three code letters in one component, as "x-y" or "-a+b".
void get_num_string(std::string_view string, std::array<float, 3> &v, std::string_view codes);
// mat[k][j]: coefficient of code letter j in component k of a triple "x-y,x,z".
void get_mat_from_symb(std::string_view symb, std::array<std::array<float, 3>, 3> &mat,
                       std::string_view codes);
// Setting change "a-b,a+b,c;1/2,0,0": new axes (rows of mat) and origin shift v.
// codes: three letters and the separator.
void get_transf(std::string_view str, std::array<std::array<float, 3>, 3> &mat,
                std::array<float, 3> &v, std::string_view codes = "abc;");

// ---------------------------------------------------------------------------
// Line files and keyword lines: string_util_files.cpp
// ---------------------------------------------------------------------------
// Lowest unit from 1 to 499 that is not open, or -1.
void get_logunit(int &lun);
// Lines of the file, or the lines before the first one that starts (ignoring
// case and leading blanks) with input_string.
void number_lines(std::string_view filename, int &n,
                  std::optional<std::string_view> input_string = std::nullopt);
// filevar[0..nlines-1] = the first nlines lines of the file.
void reading_lines(std::string_view filename, int nlines, std::span<std::string> filevar);

// Keyword readers: search filevar lines nline_ini..nline_end (1-based) for the
// first line holding keyword (case-blind) that is not blank or a comment ("!"
// or the comment character), and take what follows the keyword's word.
void read_key_str(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                  std::string_view keyword, std::string &string, char comment = ' ');
// The numbers are read when iv is given with non-empty vet and ivet.
void read_key_strval(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                     std::string_view keyword, std::string &string, std::span<float> vet = {},
                     std::span<int> ivet = {}, int *iv = nullptr, char comment = ' ');
void read_key_value(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                    std::string_view keyword, std::span<float> vet, std::span<int> ivet, int &iv,
                    char comment = ' ', std::string *line_key = nullptr);
void read_key_valuestd(std::span<const std::string> filevar, int &nline_ini, int nline_end,
                       std::string_view keyword, std::span<float> vet1, std::span<float> vet2,
                       int &iv, char comment = ' ');

// ---------------------------------------------------------------------------
// Free-format field reader: string_util_findfmt.cpp
// ---------------------------------------------------------------------------
struct FindFMT_Message_Lines {
    int line_count = 0;
    std::array<std::string, 5> lines; // at most 132 characters each
};

struct FindFMT_State_Type {
    int error_code = 0;
    int line_number = 0;
    FindFMT_Message_Lines message_lines;
};

inline FindFMT_State_Type FindFMT_State;

// Declared length of the format text when the caller names none.
inline constexpr int FindFMT_Format_Length = 512;

// Decodes the next data line (read from unit when unit > 0, else the line given)
// against the field template and builds its fixed-column format text, such as
// "(a3,f7.0,f5.0,i4)". The outcome is in FindFMT_State.error_code (0 = done).
void FindFMT(int unit, std::string &line, std::string_view templ, std::string &fmt,
             std::optional<int> echo_unit = std::nullopt, int fmt_length = FindFMT_Format_Length);
void init_findfmt(std::optional<int> nline = std::nullopt);
void inc_linenum(int n);
// Message lines of the current error code; p is the 1-based column (0: none).
void findfmt_err(std::string_view line, int p);

// Steps of FindFMT; positions and columns are 1-based, 0 = before the start.
void sgetftmfield(int &code, std::string_view templ, int &position, int templ_length);
void treatnumerfield(int code, std::string &line, int line_length, int &position, int &width);
void treatmcharfield(int &code, std::string_view line, int line_length, int &position, int &width);
// fmt is the format text with its declared length (its size).
void buildfmt(int code, int width, int &fmt_position, std::string &fmt);

// Columns described by a numeric format text such as "(3F10.4,2X,I5)" (37).
void NumCol_from_NumFmt(std::string_view fmt, int &columns);

} // namespace lkrn_string_utilities

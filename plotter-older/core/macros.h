// The older plotter's small text, number-formatting and file routines, which every reader,
// writer and dialog uses (macros.cpp). Texts come and go without trailing blanks; results
// that the routines report go to the store's success_flag, as their callers expect.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace macros {

// Blank-separated columns of a data line (a quoted label counts as one), and the "-NaN"
// check of each column; success_flag 0 on a blank line or a "-NaN" column.
void nombre_de_colonnes(std::string_view line, int &nb_columns);
// Every leading c stripped, the rest left-adjusted after each.
void remove_character_left(char c, std::string &string);
// The next line of the unit not beginning with "!", left-adjusted; success_flag 0 at the end
// of the file.
void get_texte(int unit, std::string &text);
// The value in free format, left-adjusted, at most 16 characters.
void chaine_caractere(float value, std::string &text);
// The decimals the value needs, up to max_decimals.
void determ_format(float value, int &nb_decimals, int max_decimals = 8);
// The shortest integer or fixed-point edit descriptor, as "(I3)" or "(F7.3)".
void format_ecriture(float value, int nb_decimals, std::string &format);
// The value in its shortest form, as dialog fields show it.
void transf_variable_text_formate(float value, std::string &text);
// A window wholly outside the data extrema becomes the data's; an empty one is widened.
void test_min_max(float &x_min, float &x_max, float &y_min, float &y_max);
// A path split at its last "/": the folder keeps the "/" (blank when there is none).
void get_name_directory(std::string_view path, std::string &file_name, std::string &directory);
// Reads the unit until a line holds the keyword (case-blind); found 0 at the end of the file
// or when the keyword is first met on a "!" or "#" line. keyword and line come back
// lower-cased.
void recherche(int unit, std::string &keyword, int &found, std::string &line);
// The first point of the selected pattern beyond x; index unchanged when there is none.
void determine_indice(float x, int &index);
void lower_case(std::string &string);
void upper_case(std::string &string);
std::string l_case(std::string_view string);
std::string u_case(std::string_view string);
// One character deleted at each place where the substring occurs.
void without_car(std::string &string, std::string_view substring);
// A copy with every occurrence of the substring removed (a blank removes every blank).
std::string remove_car(std::string_view string, std::string_view substring);
// Every occurrence of old replaced by new.
void replace_car(std::string &string, std::string_view old_text, std::string_view new_text);
// The text with each undelimited word that holds a "/" put in double quotes, so that a
// free-format read takes a path (sub/a.xy, /data/a.xy) as one name: unquoted, the "/" ends the
// read, and the name was cut at its first folder or came back blank.
std::string quoted_paths(std::string_view text);
// A busy wait.
void wait(float seconds);
// The extension appended when the name holds no ".".
void test_extension(std::string &file_name, std::string_view extension);
void test_alpha_character(char c, int &ok);
// "RGB(r,g,b)" (any text around the three components) to r + 256 g + 65536 b; ok 0 and
// colour unchanged at the first component that does not read or lies outside 0 to 255.
void decode_rgb_color(std::string_view text, int &colour, int &ok);
// The colour as "RGB(rrr,ggg,bbb)", each component in three columns.
void get_rgb_color(int colour, std::string &text);
void verif_logical_item(int flag, char &c);
// The report of a failed file operation, driven by the store's ios.
void gestion_des_erreurs(std::string_view file_name,
                         std::optional<std::string_view> message = std::nullopt);
// "1.2345(12)" to 1.2345 and 0.0012; success_flag 0 when it does not read or the brackets
// are empty.
void get_value_esd(std::string_view text, float &value, float &esd);

} // namespace macros

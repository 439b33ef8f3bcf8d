// What the atom branches of every phase kind share: the checks of an atom
// line, the value-and-codeword line pairs, the beta and shape lines, the
// write factors of a layered phase and the record counters of the writer.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace lkrn_pcr_atoms {

inline std::size_t ix(int n) {
    return static_cast<std::size_t>(n - 1);
}

// prefix + label of atom a (6 characters) + suffix, 80 characters, through
// Write_Message.
void Atom_Warning(std::string_view prefix, int a, std::string_view suffix);
// Sets a reading failure with code 100 and the text as its one line.
bool Atom_Failure(const std::string &text);
// The line from its first "#" past the label and the type becomes the atom's comment (80
// characters).
void Keep_Atom_Comment(int a, const std::string &line);
// The coordinate (unless skipped: a layered phase), Biso and Occ warnings of
// an atom line; word is "coordidate" or "coordinate".
void Check_Atom_Line(int a, bool check_coordinates, std::string_view word);
// Moments above 14 muB among slots from..to.
void Check_Moments(int a, int from, int to);
// Betas above 0.5 among slots from..to.
void Check_Betas(int a, int from, int to);
// Reads the values of the slots listed (in line order), then their codewords
// on the next line with the same template; missing fields read 0.
bool Read_Value_Code_Lines(int a, const int *slots, int n, std::string_view templ);
// Consecutive slots from..to.
bool Read_Slot_Pair(int a, int from, int to, std::string_view templ);
// The six betas (slots 13-18) with their warnings, then their codewords.
bool Read_Betas(int a);
// The shape lines of a "SASH" atom: a new shape record numbered in Spc.
bool Read_Shape(int a);
// The lines the atom's N_t asks for after a nuclear (or ordinary) atom line.
bool Read_Extra_Lines(int a);

// 1.0 per slot 1-5, the cell length for the layer axis of phase j.
std::array<float, 5> Write_Factors(int j);
// Both record counters start again at 0 (before the first phase is written).
void Restart_Record_Counters();
// The next shape record to write; the shape lines of atom a with it.
void Write_Shape(int unit, int a);
// The form-factor, shape and beta lines of an atom with N_t 4, -4, 5 or -5
// (nothing for another N_t).
void Write_Form_Factor_Lines(int unit, int a);
// The records of the crystal+magnetic and modulated phases: the atom record
// (Atom, Typ, Mag, Vek, slots 1-5 with the write factors, N_t, last, the
// comment) and its codeword record.
void Write_Atom_Record(int unit, int j, int a, int last);
// Slots from..to (at most seven) and their codewords, indent blanks before
// each record, mark (if any) after the values. Values have room for a sign
// and three integer digits (an angle of -180 fills no field).
void Write_Value_Code_Pair(int unit, int a, int from, int to, const char *mark, int indent);
// The six betas and their codewords, " <-Betas" after the values.
void Write_Beta_Pair(int unit, int a, int indent);
// The two form-factor pairs (slots 19-25 marked " <-FormFactor", 26-32).
void Write_Form_Factor_Pairs(int unit, int a);
// The next multipolar record, 1-based.
int Next_Multipole_Record();

} // namespace lkrn_pcr_atoms

// Printable names of the refinable parameters: every value of the atom,
// propagation-vector, domain, phase and pattern tables has a name of at most
// 20 characters (base, index, then "_ph"/"_pat" and the numbers), and the
// refined parameters take the name of the first value that uses their number.
// A name that does not fit keeps what was written before the item that did not
// fit, trimmed, followed by " ..?".
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_param_names {

inline constexpr std::size_t Name_Length = 20;

// Names of parameters 1..N in NAMPAR; entries no value uses keep their text.
void Get_Param_Name(int &N);

// The values whose parameter number exceeds N, each with its number and its name
// (trimmed), in the order of the names above.
struct Numbered_Name {
    int number = 0;
    std::string name;
};
std::vector<Numbered_Name> Names_Beyond(int N);

// Composers; name is set to `length` characters, blank padded.
void Atom_Param_Name(int atom, int kind, int phase, std::string &name,
                     std::size_t length = Name_Length);
void Kvec_Param_Name(int phase, int vector, int component, std::string &name,
                     std::size_t length = Name_Length);
void MagDom_Param_Name(int phase, int kind, int domain, std::string &name,
                       std::size_t length = Name_Length);
void Phase_Param_Name(int phase, int slot, int pattern, std::string &name);
void Pattern_Param_Name(int slot, int pattern, std::string &name);

// Run-time format for a name with two numbers i, j; untouched for i <= 0.
void Pair_Index_Format(int i, int j, std::string &format);

// What a parameter name designates. kind: 1 pattern parameter (slot: global
// slot), 2 atom parameter (slot: atom parameter kind, atom: index in the run's
// atom list), 3 phase parameter (slot: phase slot), 4 propagation-vector
// component (slot: 1-3, vector: its number), 0 not decoded.
struct Param_Identity {
    int kind = 0, slot = 0, atom = 0, vector = 0, phase = 0, pattern = 0;
};
// Decodes a name built by the composers above (leading blanks ignored, base
// names compared without regard to case). error: 0 decoded, 1 nothing
// matched (every field 0), otherwise the status of a failed number reading.
Param_Identity Refcode_Name(std::string_view name, int &error);

// Names (30 characters) of every parameter of the run, refined or not: the
// patterns' global slots up to their background, the atoms and propagation
// vectors of every phase, then each pattern's phase slots up to the last one
// that can carry a name (97, the further parameters, the special
// reflections); with Cry >= 1 only the atoms and phase slots 1-19 of pattern
// 1. Built on demand, sized by what the run holds.
std::vector<std::string> All_Param_Names();

} // namespace lkrn_param_names

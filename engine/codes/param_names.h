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
#include <vector>

#include "engine/model/engine_tables.h"

namespace lkrn_param_names {

inline constexpr std::size_t Name_Length = 20;

// User names of the further phase parameters, per phase (index ph - 1) and
// slot (98 upward at index slot - 98); 14 characters each. Empty until the
// reader of the further parameters fills it.
inline std::array<std::vector<std::string>, lkrn_engine_tables::Max_Phases> Further_Param_Names;

// Names of parameters 1..N in NAMPAR; entries no value uses keep their text.
void Get_Param_Name(int &N);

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

} // namespace lkrn_param_names

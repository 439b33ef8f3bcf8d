// Label tests of the control file's atom lines and the format that writes a number with just
// its digits after a text.
#pragma once

#include <string>
#include <string_view>

namespace lkrn_pcr_labels {

// True when no character up to the last non-blank one is a digit 1-9.
bool Only_Zero_Digits(std::string_view text);
// True when the number after the first one or two characters is 1 (C1, C01).
bool Label_Number_Is_One(std::string_view label);
// What an atom of a rigid-body phase is: a free atom, the head (first atom) of a group, or a
// member of the group of the last head.
enum class Rigid_Atom_Kind { Ordinary, Head, Member };
// Values of lkrn_engine_tables::Rigid_Role.
inline constexpr int Rigid_Role_By_Label = 0, Rigid_Role_Ordinary = 1, Rigid_Role_Head = 2,
                     Rigid_Role_Member = 3;
// The label alone: no digit 1-9 a free atom, number 1 a head, any other number a member.
Rigid_Atom_Kind Rigid_Kind_Of_Label(std::string_view label);
// Atom a (1-based) as the control-file reader found it, else by its label.
Rigid_Atom_Kind Rigid_Kind_Of_Atom(int a);
// True for the head of a group built on three points (option 3), whose columns 9-11 hold
// the second point (fractional), not internal coordinates.
bool Frame_Point_Head(int a);

// "(a,iK)" with K the digits of n; a number below 1 takes its digits plus the
// sign (0: one digit), so that the text and the number join without blanks.
void Integer_Format(int n, std::string &format, int *width = nullptr);

} // namespace lkrn_pcr_labels
